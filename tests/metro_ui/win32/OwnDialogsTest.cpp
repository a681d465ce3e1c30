// The agent never examines its own windows: with the accessibility backend watching this
// very process, focusing a dialog's password box reaches the agent's event hub, which drops
// it unseen. The same focus with the hub told another process identifier is examined like
// any application's, which shows that the events do arrive.
#include <gtest/gtest.h>

#include <objbase.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "metro/AgentTestSupport.h"
#include "metro/TileAgent.h"
#include "metro/win32/MsaaAutomation.h"
#include "metro_ui/MetroStyler.h"
#include "metro_ui/win32/AddAccountDialog.h"
#include "metro_ui/win32/DialogTestSupport.h"
#include "metro_ui/win32/MasterPasswordDialog.h"
#include "support/CapturingTraceListener.h"

namespace kw::metro_ui {
namespace {

// The accessibility backend on this process's windows alone, so that other programs'
// windows running beside the test reach nothing.
class TOwnWindowsBackend final : public metro::TAutomationBackend {
 public:
  explicit TOwnWindowsBackend(std::shared_ptr<std::shared_ptr<metro::TMsaaAutomation>> ASession)
      : FSession(std::move(ASession)) {}
  bool JoinApartment() override { return SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)); }
  void LeaveApartment() override { ::CoUninitialize(); }
  std::shared_ptr<metro::TAutomation> CreateAutomationSession() override {
    auto session = std::make_shared<metro::TMsaaAutomation>(::GetCurrentProcessId());
    *FSession = session;
    return session;
  }

 private:
  std::shared_ptr<std::shared_ptr<metro::TMsaaAutomation>> FSession;
};

class OwnDialogs : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterKWMetroStyler(); }

  void StartAgent(uint32_t AOwnProcessId) {
    metro::TTileAgent::TSettings settings;
    settings.Backend = std::make_unique<TOwnWindowsBackend>(FSession);
    settings.MainProcess = &FPeers.MainProcessDispatcher();
    settings.OwnProcess = &FPeers.OwnProcessDispatcher();
    settings.Commands = FPeers.Commands();
    settings.OwnProcessId = AOwnProcessId;
    settings.OnReady = [this] { FReady = true; };
    settings.OnPass = [this] { ++FPasses; };
    settings.WaitWhileStopping = [](uint32_t) { test::Pump(); };
    FAgent = std::make_unique<metro::TTileAgent>(std::move(settings));
    ASSERT_TRUE(test::PumpUntil([this] { return FReady.load(); }));
  }

  // Waits, dispatching this thread's messages (the dialogs answer the backend's questions
  // here), until the focus events so far have been delivered and the agent has handled them.
  void Settle() {
    auto flushed = std::async(std::launch::async, [this] { return (*FSession)->FlushEvents(30000); });
    ASSERT_TRUE(test::PumpUntil(
        [&] { return flushed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    ASSERT_TRUE(flushed.get());
    for (int pass = 0; pass < 2; ++pass) {
      const int before = FPasses;
      FAgent->Poll();
      ASSERT_TRUE(test::PumpUntil([&] { return FPasses > before; }));
    }
  }

  bool Examined() {
    for (const auto& trace : FTraces.Traces()) {
      if (trace.Message.starts_with(u"HandleFocusChangedEvent")) return true;
    }
    return false;
  }

  void TearDown() override {
    // The session goes with the agent, on its thread.
    FSession->reset();
    if (FAgent) FAgent->Stop();
    FAgent.reset();
  }

  kw::test::TCapturingTraceListener FTraces{u"OwnDialogs"};
  metro::test::TPeers FPeers;
  std::shared_ptr<std::shared_ptr<metro::TMsaaAutomation>> FSession =
      std::make_shared<std::shared_ptr<metro::TMsaaAutomation>>();
  std::atomic<bool> FReady{false};
  std::atomic<int> FPasses{0};
  std::unique_ptr<metro::TTileAgent> FAgent;
  test::TDialogWatch FWatch;
  test::TFreeAtEnd FFree{FWatch};
};

TEST_F(OwnDialogs, FocusingTheMasterPasswordBoxReportsNothing) {
  StartAgent(::GetCurrentProcessId());
  TfrmMetroMasterPasswordDialog* dialog = FWatch.Watch(TfrmMetroMasterPasswordDialog::Create());
  dialog->Show();
  ::SetFocus(test::Item(*dialog, TfrmMetroMasterPasswordDialog::IdUnlock));
  ::SetFocus(test::Item(*dialog, TfrmMetroMasterPasswordDialog::IdPassword));
  Settle();
  EXPECT_TRUE(FPeers.Reports().empty());
  EXPECT_FALSE(Examined());
}

TEST_F(OwnDialogs, TheAddAccountDialogsBoxesAreNotExaminedEither) {
  StartAgent(::GetCurrentProcessId());
  TfrmMetroAddAccount* dialog = FWatch.Watch(TfrmMetroAddAccount::Create());
  dialog->SetLogin(u"alice");
  dialog->Show();
  ::SetFocus(test::Item(*dialog, TfrmMetroAddAccount::IdLogin));
  ::SetFocus(test::Item(*dialog, TfrmMetroAddAccount::IdPassword));
  Settle();
  EXPECT_TRUE(FPeers.Reports().empty());
  EXPECT_FALSE(Examined());
}

TEST_F(OwnDialogs, TheSameFocusOfAnotherProcessWouldBeExamined) {
  StartAgent(::GetCurrentProcessId() + 4);
  TfrmMetroMasterPasswordDialog* dialog = FWatch.Watch(TfrmMetroMasterPasswordDialog::Create());
  dialog->Show();
  ::SetFocus(test::Item(*dialog, TfrmMetroMasterPasswordDialog::IdUnlock));
  ::SetFocus(test::Item(*dialog, TfrmMetroMasterPasswordDialog::IdPassword));
  Settle();
  EXPECT_TRUE(Examined());
}

}  // namespace
}  // namespace kw::metro_ui
