#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "metro/AgentCommands.h"
#include "metro/AutomationBackend.h"
#include "metro/sim/SimDesktop.h"
#include "metro_ui/MetroMessages.h"
#include "transport/MemoryTransport.h"
#include "util/Types.h"

// The agent's two peers in memory: the main process and this process's own main thread, each
// a listener that records the Metro messages it receives, with the dispatchers the agent
// reports through; and the agent's commands, where the main thread gives the fills.
namespace kw::metro::test {

// The Links of the scenario two-sign-ins.json's applications.
inline constexpr const char16_t* MailLink =
    u"C:\\Program Files\\WindowsApps\\Contoso.Mail_1.0.0.0_x64__8wekyb3d8bbwe\\Mail.exe";
inline constexpr const char16_t* NewsLink =
    u"C:\\Program Files\\WindowsApps\\Fabrikam.News_2.1.0.0_x64__8wekyb3d8bbwe\\News.exe";

// One received message, with the properties of its class.
struct TReport {
  std::u16string Class;
  std::u16string ID;
  std::u16string Link;
  std::u16string Name;
  TRect Rect;
  bool ShowChooseLoginDialogOnly = false;
  std::u16string Login;
  std::u16string Password;
  std::u16string OldAuthFormID;
  std::u16string NewAuthFormID;
  // What the hook that publishes this process's identifier had been called for by then.
  int Published = 0;
};

// The report in a line a table can hold: "Detected <ID>", "PasswordSelected <ID>",
// "Submitted <ID> <Login>:<Password>", "LostFocus <Old> -> <New>".
std::u16string Brief(const TReport& AReport);

class TPeers {
 public:
  TPeers();
  ~TPeers();

  transport::TtsCustomDispatcher& MainProcessDispatcher() { return FToMainProcess; }
  transport::TtsCustomDispatcher& OwnProcessDispatcher() { return FToOwnProcess; }
  // Where the main thread gives the agent its fills.
  const std::shared_ptr<TAgentCommands>& Commands() { return FCommands; }
  // The hook that publishes this process's identifier.
  void PublishProcessId();
  int Published();

  // Every message received by either peer, in the order received.
  std::vector<TReport> Reports();
  std::vector<std::u16string> Briefs();
  // Waits until ACount messages have been received; false when they did not come within a
  // generous bound (a hung agent must fail the test, not hang it).
  bool WaitForReports(size_t ACount);

  // The main thread's fill command, given to the agent's commands as the notification layer
  // gives it.
  void QueueFill(std::u16string_view AID, std::u16string_view ALink, std::u16string_view ALogin,
                 std::u16string_view APassword, bool AAutoSubmit = true);
  bool FillQueued();

 private:
  void ehTryToFillAccountInfo(metro_ui::TkwmTryToFillAccountInfo& AMessage);
  void ehMetroInvokedEvent(metro_ui::TkwmMetroInvokedEvent& AMessage);
  void ehFormLostFocus(metro_ui::TkwmMetroFormLostFocusNotifyEvent& AMessage);
  void Record(TReport AReport);

  transport::test::TMemoryListener FMainProcess;
  transport::test::TMemoryListener FOwnProcess;
  transport::test::TMemoryDispatcher FToMainProcess{FMainProcess};
  transport::test::TMemoryDispatcher FToOwnProcess{FOwnProcess};
  std::shared_ptr<TAgentCommands> FCommands = std::make_shared<TAgentCommands>();
  std::mutex FLock;
  std::condition_variable FReceived;
  std::vector<TReport> FReports;
  int FPublished = 0;
};

// What the agent asked of its backend, shared between the test and the backend the agent
// owns, and the failures the backend is still to give.
struct TBackendLog {
  std::mutex Lock;
  std::condition_variable Changed;
  // Failures still to come; -1: always.
  int FailJoins = 0;
  int FailSessions = 0;
  int RaiseSessions = 0;
  int Joined = 0;
  int Left = 0;
  int SessionsAsked = 0;
  bool AskedOutsideTheApartment = false;
  bool SessionAliveWhenLeft = false;
  std::weak_ptr<TAutomation> Session;
  // The thread the agent joined the apartment on, and the one its last session ended on.
  std::thread::id AgentThread;
  std::thread::id SessionEndThread;
  int SessionsEnded = 0;
  // Called on the agent thread, without the lock, as it leaves the apartment: its last step.
  std::function<void()> OnLeave;

  template <class TPredicate>
  bool WaitUntil(TPredicate APredicate) {
    std::unique_lock guard(Lock);
    return Changed.wait_for(guard, std::chrono::seconds(30), APredicate);
  }
};

// The agent's backend on the scripted desktop, which tells its log what it is asked.
class TSimBackend final : public TAutomationBackend {
 public:
  TSimBackend(TSimDesktop& ADesktop, std::shared_ptr<TBackendLog> ALog)
      : FDesktop(ADesktop), FLog(std::move(ALog)) {}

  bool JoinApartment() override;
  void LeaveApartment() override;
  std::shared_ptr<TAutomation> CreateAutomationSession() override;

 private:
  TSimDesktop& FDesktop;
  std::shared_ptr<TBackendLog> FLog;
};

// The form identifier the hub gives the form whose root is AKey: its runtime identifier.
std::u16string FormID(TSimDesktop& ADesktop, std::string_view AKey);

}  // namespace kw::metro::test
