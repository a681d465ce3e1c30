#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "metro/AgentCommands.h"
#include "metro/AutomationBackend.h"
#include "metro/TileAgent.h"
#include "shell/win32/MessageLoop.h"
#include "shell/win32/OneInstance.h"
#include "shell/win32/ProcessListener.h"
#include "transport/TransportSystem.h"
#include "transport/win32/WinDispatcher.h"
#include "util/win32/UniqueHandle.h"

namespace kw::shell {

// The program's main form: a window of the main thread that is never shown. It owns the
// agent thread, which it starts when it is made and stops when it goes, and it wires the
// process-wide notification layer (MetroNotification) to the listener, where the commands
// that reach this process arrive on the main thread, to the main process and to the agent.
class TfrmGeneral {
 public:
  struct TSettings {
    // The agent's way to the platform.
    std::unique_ptr<metro::TAutomationBackend> Backend;
    // Where the agent's reports and the notification layer's requests to the main process
    // go; not owned, outlives the form.
    transport::TtsCustomDispatcher* MainProcess = nullptr;
    // Makes this process's identifier known to the main process; called on the agent thread.
    std::function<void()> PublishProcessId;
    // The guard whose halt request closes the form; not owned, outlives the form. Null: none.
    ThOneInstance* OneInstance = nullptr;
  };

  // Creates the window and runs FormCreate; on the thread that runs the message loop, which
  // is the thread of the process's transport window too (made here when it is not yet).
  explicit TfrmGeneral(TSettings ASettings);
  // Runs FormDestroy: the agent is stopped and waited for while this thread goes on
  // dispatching its messages.
  ~TfrmGeneral();
  TfrmGeneral(const TfrmGeneral&) = delete;
  TfrmGeneral& operator=(const TfrmGeneral&) = delete;

  HWND Handle() const { return FWindow.Get(); }
  // Ends the thread's message loop; the form's owner then frees it.
  void Close();

  static constexpr const wchar_t* WindowClassName = L"TfrmGeneral";

 private:
  void FormCreate();
  void FormDestroy() noexcept;
  void DoOneInstanceHalt(ThOneInstance& ASender);
  void AgentReady();

  static LRESULT CALLBACK WindowProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam) noexcept;
  LRESULT WndProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam);

  TSettings FSettings;
  TProcessListener& FListener;
  unique_hwnd FWindow;
  // The agent's reports to this process's main thread go to the transport window.
  std::optional<transport::TtsGlobalProcessWindowDispatcher> FOwnProcess;
  // Where the notification layer gives the agent the fills the user chose, in memory.
  std::shared_ptr<metro::TAgentCommands> FCommands;
  TMessagePump FStopPump;
  std::unique_ptr<metro::TTileAgent> FWin8Manager;
};

}  // namespace kw::shell
