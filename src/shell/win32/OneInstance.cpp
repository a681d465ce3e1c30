#include "shell/win32/OneInstance.h"

#include <memory>

#include "shell/win32/ForegroundWindow.h"
#include "shell/win32/VersionStrings.h"
#include "util/FileLocations.h"
#include "util/LockableObjects.h"
#include "util/TextConversion.h"
#include "util/win32/HandleValue.h"
#include "util/win32/Win32Error.h"

namespace kw::shell {

namespace {

std::u16string_view TrimBlanks(std::u16string_view AText) {
  while (!AText.empty() && AText.front() <= u' ') AText.remove_prefix(1);
  while (!AText.empty() && AText.back() <= u' ') AText.remove_suffix(1);
  return AText;
}

bool IsStaticWindow(HWND AWindow) {
  if (!AWindow || !::IsWindow(AWindow)) return false;
  // Room for the longest class name, so that a longer name is never cut down to "STATIC".
  wchar_t className[257];
  const int length = ::GetClassNameW(AWindow, className, 257);
  return length > 0 &&
         SameText(std::u16string_view(reinterpret_cast<const char16_t*>(className), length), u"STATIC");
}

}  // namespace

UINT UM_APPLICATION_ACTIVATE() {
  static const UINT message = Win32Check(::RegisterWindowMessageW(L"ThOneInstance:UM_APPLICATION_ACTIVATE"),
                                         u"RegisterWindowMessageW");
  return message;
}

UINT UM_APPLICATION_HALT() {
  // Only the activation message's registration raises: a failure here gives 0, and the
  // guard then never recognises the message.
  static const UINT message = ::RegisterWindowMessageW(L"ThOneInstance:UM_APPLICATION_HALT");
  return message;
}

std::u16string OneInstanceBlockName(std::u16string_view AExecutablePath, std::u16string_view AProductName,
                                    std::u16string_view AInternalName, std::u16string_view AInstanceSuffix) {
  std::u16string text = std::u16string(TrimBlanks(AProductName)) + std::u16string(TrimBlanks(AInternalName)) +
                        std::u16string(AInstanceSuffix);
  text = LowerCase(AExecutablePath) + LowerCase(text);
  std::erase(text, u'\\');
  return u"ThOneInstance:" + text;
}

ThOneInstance::ThOneInstance(std::u16string AInstanceSuffix)
    : FInstanceSuffix(std::move(AInstanceSuffix)),
      FActivateMessage(UM_APPLICATION_ACTIVATE()),
      FHaltMessage(UM_APPLICATION_HALT()) {}

ThOneInstance::~ThOneInstance() { ReleaseGuardWindow(); }

std::u16string ThOneInstance::BlockName() const {
  const std::u16string path = ExecutablePath();
  const TVersionStrings version = ReadVersionStrings(path);
  return OneInstanceBlockName(path, version.ProductName, version.InternalName, FInstanceSuffix);
}

void ThOneInstance::OpenBlock() {
  if (!FhOneInstanceInfoMapping) {
    const std::u16string name = BlockName();
    FhOneInstanceInfoMapping =
        Win32Check(unique_handle(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4,
                                                      reinterpret_cast<const wchar_t*>(name.c_str()))),
                   u"CreateFileMappingW");
  }
  if (!FlpOneInstanceInfo) {
    FlpOneInstanceInfo =
        Win32Check(unique_view(::MapViewOfFile(FhOneInstanceInfoMapping.Get(), FILE_MAP_ALL_ACCESS, 0, 0, 0)),
                   u"MapViewOfFile");
  }
}

// The block is the 4-byte Window field at the start of a page-aligned view, so the
// interlocked operations see it whole in every process.
HWND ThOneInstance::PublishedWindow() {
  OpenBlock();
  auto* field = static_cast<volatile LONG*>(FlpOneInstanceInfo.Get());
  return WindowFromUInt32(static_cast<uint32_t>(::InterlockedCompareExchange(field, 0, 0)));
}

bool ThOneInstance::ClaimBlock(HWND AExpected) {
  auto* field = static_cast<volatile LONG*>(FlpOneInstanceInfo.Get());
  const auto expected = static_cast<LONG>(HandleToUInt32(AExpected));
  const auto own = static_cast<LONG>(HandleToUInt32(FWindow.Get()));
  return ::InterlockedCompareExchange(field, own, expected) == expected;
}

bool ThOneInstance::Exists() { return IsStaticWindow(PublishedWindow()); }

bool ThOneInstance::Execute(bool& AFirstInstanceActivated) {
  AFirstInstanceActivated = true;
  // Test and claim are one compare-exchange: of two processes starting together, the one
  // that loses the claim finds the winner on its next look and activates it.
  for (;;) {
    const HWND published = PublishedWindow();
    if (FWindow && published == FWindow.Get()) return false;
    if (IsStaticWindow(published)) {
      ReleaseGuardWindow();
      const LRESULT reply = ::SendMessageW(published, FActivateMessage, 0, 0);
      AFirstInstanceActivated = reply == ActivateReply();
      // An instance that was ending gave the block up before it stopped answering: look
      // again rather than end with nobody running.
      if (!AFirstInstanceActivated && PublishedWindow() != published) continue;
      return true;
    }
    if (!FWindow) CreateGuardWindow();
    // A 0 or a handle that names no live "STATIC" window any more is free to take.
    if (ClaimBlock(published)) return false;
  }
}

bool ThOneInstance::Execute() {
  bool activated = false;
  return Execute(activated);
}

void ThOneInstance::Halt() {
  const HWND running = PublishedWindow();
  if (!IsStaticWindow(running)) return;
  DWORD_PTR reply = 0;
  ::SendMessageTimeoutW(running, FHaltMessage, 0, 0, SMTO_ABORTIFHUNG, HaltTimeout, &reply);
}

void ThOneInstance::CreateGuardWindow() {
  FWindow = Win32Check(unique_hwnd(::CreateWindowExW(0, L"STATIC", L" ", 0, 0, 0, 0, 0, nullptr, nullptr,
                                                     ::GetModuleHandleW(nullptr), nullptr)),
                       u"CreateWindowExW");
  // A system class: the object travels in the window's user data, which STATIC leaves alone.
  ::SetWindowLongPtrW(FWindow.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  FNewWndProc = &ThOneInstance::GuardWindowProc;
  FOldWndProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(FWindow.Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FNewWndProc)));
}

void ThOneInstance::GiveUpClaim() {
  // Only a block that still names this window is cleared: a process that took over a
  // stale handle keeps its claim.
  if (!FWindow || !FlpOneInstanceInfo) return;
  auto* field = static_cast<volatile LONG*>(FlpOneInstanceInfo.Get());
  ::InterlockedCompareExchange(field, 0, static_cast<LONG>(HandleToUInt32(FWindow.Get())));
}

void ThOneInstance::ReleaseGuardWindow() {
  if (!FWindow) return;
  // The block first: a start from now on becomes the first instance instead of asking a
  // window that is about to stop answering.
  GiveUpClaim();
  const HWND window = FWindow.Get();
  ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOldWndProc));
  ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  FNewWndProc = nullptr;
  FOldWndProc = nullptr;
  FWindow.Reset();
}

void ThOneInstance::DefaultActivate() {
  const HWND application = FApplicationWindow;
  if (!::IsWindow(application)) return;
  if (::IsIconic(application)) ::ShowWindow(application, SW_RESTORE);
  ForceForegroundWindow(application);
  ::BringWindowToTop(application);
}

LRESULT CALLBACK ThOneInstance::GuardWindowProc(HWND AWindow, UINT AMessage, WPARAM AWParam,
                                                LPARAM ALParam) noexcept {
  auto* self = reinterpret_cast<ThOneInstance*>(::GetWindowLongPtrW(AWindow, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  try {
    return self->WndProc(AMessage, AWParam, ALParam);
  } catch (...) {
    // An event handler that fails leaves the sender with the reply it would have had.
    return AMessage == self->FActivateMessage ? ActivateReply() : 0;
  }
}

LRESULT ThOneInstance::WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  // An ending instance does not acknowledge: the starting one then looks again and, finding
  // the block given up, becomes the first instance.
  if (AMessage == FActivateMessage && FHalted) return 0;
  if (AMessage == FActivateMessage) {
    if (FOnActivate) {
      FOnActivate(*this);
    } else {
      DefaultActivate();
    }
    return ActivateReply();
  }
  if (AMessage == FHaltMessage && FHaltMessage != 0) {
    FHalted = true;
    GiveUpClaim();
    if (FOnHalt) {
      FOnHalt(*this);
    } else {
      ::PostQuitMessage(0);
    }
    return 0;
  }
  return ::CallWindowProcW(FOldWndProc, FWindow.Get(), AMessage, AWParam, ALParam);
}

ThOneInstance& OneInstance() {
  static std::unique_ptr<ThOneInstance> instance;
  TLockableObject::TLockGuard guard(SingletonLock());
  if (!instance) instance = std::make_unique<ThOneInstance>();
  return *instance;
}

}  // namespace kw::shell
