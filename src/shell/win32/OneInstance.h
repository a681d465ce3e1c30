#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "util/MethodEvent.h"
#include "util/win32/UniqueHandle.h"

namespace kw::shell {

// The registered messages a later instance sends to the running one, registered on first
// use. A failure to register UM_APPLICATION_ACTIVATE raises EOSError; UM_APPLICATION_HALT
// then reads 0 and is never recognised.
UINT UM_APPLICATION_ACTIVATE();
UINT UM_APPLICATION_HALT();

// The reply by which a running instance acknowledges UM_APPLICATION_ACTIVATE.
inline LRESULT ActivateReply() { return static_cast<LRESULT>(UM_APPLICATION_ACTIVATE() | 0x24A9u); }

// "ThOneInstance:" + the executable's full path, then ProductName, InternalName (both
// without leading and trailing blanks) and the suffix, all lower-cased and with every "\"
// removed: one block per installed executable, whatever the letter case of its path.
std::u16string OneInstanceBlockName(std::u16string_view AExecutablePath, std::u16string_view AProductName,
                                    std::u16string_view AInternalName, std::u16string_view AInstanceSuffix);

// Makes sure that one installed executable runs once. The first instance publishes a
// hidden "STATIC" window in a named 4-byte block; a later instance finds that window
// there and sends it UM_APPLICATION_ACTIVATE (come forward) or UM_APPLICATION_HALT (end).
// Used on one thread, the one whose message loop serves the window.
class ThOneInstance {
 public:
  using TNotifyEvent = TMethodEvent<ThOneInstance&>;

  explicit ThOneInstance(std::u16string AInstanceSuffix = {});
  // Gives the block up when this is the first instance.
  ~ThOneInstance();
  ThOneInstance(const ThOneInstance&) = delete;
  ThOneInstance& operator=(const ThOneInstance&) = delete;

  // Is a live first instance published in the block? Opens the block on first use and
  // raises EOSError when it cannot be created or mapped.
  bool Exists();
  // True when another instance runs and this process should end; false when this process
  // has become the first instance. AFirstInstanceActivated tells whether the running
  // instance acknowledged the activation.
  bool Execute(bool& AFirstInstanceActivated);
  bool Execute();
  // Asks a running instance to end, waiting at most HaltTimeout ms and not at all for a
  // hung one.
  void Halt();

  static constexpr UINT HaltTimeout = 6666;

  // Called instead of the default handling: OnActivate instead of bringing the
  // application forward, OnHalt instead of ending the thread's message loop.
  void SetOnActivate(TNotifyEvent AEvent) { FOnActivate = AEvent; }
  void SetOnHalt(TNotifyEvent AEvent) { FOnHalt = AEvent; }
  const TNotifyEvent& OnActivate() const { return FOnActivate; }
  const TNotifyEvent& OnHalt() const { return FOnHalt; }
  // The window the default activation brings forward; without one it does nothing, as a
  // program that shows no window has nothing to bring forward.
  void SetApplicationWindow(HWND AWindow) { FApplicationWindow = AWindow; }

  // The guard window, in the first instance only.
  HWND Window() const { return FWindow.Get(); }
  std::u16string BlockName() const;

 private:
  void OpenBlock();
  HWND PublishedWindow();
  // Publishes FWindow in place of AExpected, atomically; false when another process
  // changed the block first.
  bool ClaimBlock(HWND AExpected);
  // Clears the block when it still names this instance's window.
  void GiveUpClaim();
  void CreateGuardWindow();
  void ReleaseGuardWindow();
  void DefaultActivate();

  static LRESULT CALLBACK GuardWindowProc(HWND AWindow, UINT AMessage, WPARAM AWParam,
                                          LPARAM ALParam) noexcept;
  LRESULT WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam);

  std::u16string FInstanceSuffix;
  TNotifyEvent FOnActivate;
  unique_handle FhOneInstanceInfoMapping;
  unique_view FlpOneInstanceInfo;
  WNDPROC FNewWndProc = nullptr;
  WNDPROC FOldWndProc = nullptr;
  unique_hwnd FWindow;
  TNotifyEvent FOnHalt;
  HWND FApplicationWindow = nullptr;
  UINT FActivateMessage;
  UINT FHaltMessage;
  // Set once asked to end: the instance no longer answers for the installation.
  bool FHalted = false;
};

// The process-wide guard, made on first use with no suffix and freed at process end.
ThOneInstance& OneInstance();

}  // namespace kw::shell
