// The general form in this process: its window, what its creation switches on and starts,
// and how its destruction stops the agent. The agent watches the scripted desktop and
// reports to the main process in memory; the commands reach the form through the real
// window transport, as they do in the program.
#include "shell/win32/GeneralForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "metro/AgentTestSupport.h"
#include "metro/MetroTestSupport.h"
#include "metro_ui/AccountValues.h"
#include "metro_ui/MetroMessages.h"
#include "metro_ui/NotificationFakes.h"
#include "support/CapturingTraceListener.h"
#include "support/TestClock.h"
#include "support/win32/MessagePump.h"
#include "support/win32/UniqueNames.h"
#include "transport/win32/TransportStartup.h"
#include "transport/win32/WinDispatcher.h"

namespace kw::shell {
namespace {

using metro::TSimDesktop;
using metro::test::TBackendLog;
using metro::test::TSimBackend;

bool Traced(kw::test::TCapturingTraceListener& AListener, std::u16string_view AMessage) {
  const auto traces = AListener.Traces();
  return std::any_of(traces.begin(), traces.end(),
                     [&](const kw::test::TCapturedTrace& ATrace) { return ATrace.Message == AMessage; });
}

// Whether the thread's message loop was asked to end: dispatches what comes before the
// WM_QUIT, which it takes out of the queue.
bool WaitForQuit() {
  const ULONGLONG deadline = ::GetTickCount64() + kw::test::kTestDeadlineMs;
  do {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return true;
      ::DispatchMessageW(&message);
    }
    ::MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  } while (::GetTickCount64() < deadline);
  return false;
}

// The form on the scripted desktop with two sign-in applications.
class GeneralForm : public testing::Test {
 protected:
  void SetUp() override {
    transport::InitializeWindowTransport();
    metro_ui::RegisterMetroMessages();
    // The layer as the program makes it, with dialogs that a test would press.
    metro_ui::SetMetroNotificationClass([]() -> std::unique_ptr<metro_ui::TMetroNotification> {
      return std::make_unique<metro_ui::TMetroLocalNotification>(
          std::make_unique<metro_ui::test::TFakeDialogs>());
    });
  }
  void TearDown() override {
    metro_ui::FreeMetroNotification();
    metro_ui::SetMetroNotificationClass(nullptr);
  }

  TfrmGeneral::TSettings Settings() {
    TfrmGeneral::TSettings settings;
    settings.Backend = std::make_unique<TSimBackend>(*FDesktop, FLog);
    settings.MainProcess = &FPeers.MainProcessDispatcher();
    settings.PublishProcessId = [this] { FPeers.PublishProcessId(); };
    return settings;
  }
  // Posts AMessage to this process's transport window, as another thread or process would.
  static bool Post(transport::TtsCustomMessage& AMessage) {
    auto dispatcher = transport::TtsGlobalProcessWindowDispatcher::CreateFromPID(::GetCurrentProcessId());
    return dispatcher.Dispatch(&AMessage);
  }
  bool WaitUntilReady() {
    return kw::test::PumpMessagesUntil([&] { return Traced(FTraces, u"TTileAgent: watching the desktop"); });
  }

  std::unique_ptr<TSimDesktop> FDesktop = metro::test::LoadNamedScenario("two-sign-ins.json", 1);
  const std::u16string FMail = metro::test::FormID(*FDesktop, "mail");
  metro::test::TPeers FPeers;
  std::shared_ptr<TBackendLog> FLog = std::make_shared<TBackendLog>();
  kw::test::TCapturingTraceListener FTraces{u"GeneralFormTest"};
};

TEST_F(GeneralForm, IsAHiddenTopLevelWindowOfThisThreadWithoutTaskbarButton) {
  TfrmGeneral form(Settings());
  const HWND window = form.Handle();
  ASSERT_TRUE(::IsWindow(window));
  EXPECT_FALSE(::IsWindowVisible(window));
  EXPECT_EQ(::GetAncestor(window, GA_PARENT), ::GetDesktopWindow()) << "a top-level window";
  EXPECT_EQ(::GetWindow(window, GW_OWNER), nullptr);
  EXPECT_EQ(::GetWindowThreadProcessId(window, nullptr), ::GetCurrentThreadId());
  const auto extended = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
  EXPECT_TRUE(extended & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(extended & WS_EX_APPWINDOW);
  wchar_t className[64] = {};
  ASSERT_GT(::GetClassNameW(window, className, 64), 0);
  EXPECT_STREQ(className, TfrmGeneral::WindowClassName);
}

TEST_F(GeneralForm, CreationSwitchesTheQueueOnTakesTheLostFocusNoticeAndStartsTheAgent) {
  TProcessListener& listener = ProcessListener();
  listener.SetQueueEnabled(false);
  {
    TfrmGeneral form(Settings());
    EXPECT_TRUE(listener.QueueEnabled());
    ASSERT_TRUE(WaitUntilReady());
    {
      std::lock_guard guard(FLog->Lock);
      EXPECT_EQ(FLog->Joined, 1);
      EXPECT_EQ(FLog->SessionsAsked, 1);
    }
    EXPECT_EQ(FDesktop->SubscriptionCount(), 1u) << "the focus handler";

    // Focus left every form: the new identifier is empty, and the notice is handled all the same.
    metro_ui::TkwmMetroFormLostFocusNotifyEvent lostFocus;
    lostFocus.SetOldAuthFormID(FMail);
    ASSERT_TRUE(Post(lostFocus));
    EXPECT_TRUE(kw::test::PumpMessagesUntil(
        [&] { return Traced(FTraces, u"<Incoming message>: kwmMetroFormLostFocusNotifyEvent"); }));
    EXPECT_FALSE(
        listener.IsMessageQueued(transport::MessageClassOf<metro_ui::TkwmMetroFormLostFocusNotifyEvent>()));
  }
  std::lock_guard guard(FLog->Lock);
  EXPECT_EQ(FLog->Left, 1) << "the agent has ended with the form";
  EXPECT_EQ(FDesktop->SubscriptionCount(), 0u);
}

TEST_F(GeneralForm, AChooseLoginWithALoginIDFillsTheFormAtOnceNotAtTheNextPass) {
  // The clock stands still: no pass ever comes due, so only the fill given wakes one.
  kw::test::TTestClock clock;
  TfrmGeneral form(Settings());
  ASSERT_TRUE(WaitUntilReady());
  FDesktop->Focus("mail-password");
  ASSERT_TRUE(FPeers.WaitForReports(2));
  EXPECT_EQ(FPeers.Briefs(),
            (std::vector<std::u16string>{u"PasswordSelected " + FMail, u"Detected " + FMail}));

  metro_ui::TkwmChooseLogin chooseLogin;
  chooseLogin.SetID(FMail);
  chooseLogin.SetControlRect({433, 350, 933, 382});
  chooseLogin.SetAccount(
      metro_ui::test::MakeAccount({u"acc-1",
                                   metro::test::MailLink,
                                   u"Mail",
                                   u"",
                                   false,
                                   {{u"L1", u"alice", u"secret"}, {u"L2", u"bob", u"other"}}})
          .get());
  chooseLogin.SetLoginID(u"L1");
  ASSERT_TRUE(Post(chooseLogin));
  EXPECT_TRUE(kw::test::PumpMessagesUntil([&] { return FDesktop->Value("mail-password") == u"secret"; }));
  EXPECT_EQ(FDesktop->Value("mail-login"), u"alice");
  EXPECT_TRUE(Traced(FTraces, u"<Incoming message>: kwmChooseLogin"));
}

TEST_F(GeneralForm, AFillPostedToTheWindowFillsNothing) {
  TProcessListener& listener = ProcessListener();
  TfrmGeneral form(Settings());
  ASSERT_TRUE(WaitUntilReady());
  FDesktop->Focus("mail-password");
  ASSERT_TRUE(FPeers.WaitForReports(2));

  // As a fake main process would send it: every fill reaches the agent in memory, so one at
  // the window came from another process.
  metro_ui::TkwmFill fill;
  fill.SetID(FMail);
  fill.SetLink(metro::test::MailLink);
  fill.SetLogin(u"mallory");
  fill.SetPassword(u"not-yours");
  ASSERT_TRUE(Post(fill));
  EXPECT_TRUE(kw::test::PumpMessagesUntil(
      [&] { return Traced(FTraces, u"<Incoming message>: kwmFill from another process, dropped"); }));
  EXPECT_FALSE(listener.IsMessageQueued(transport::MessageClassOf<metro_ui::TkwmFill>()))
      << "not even queued";
  // Two passes come and go; nothing is written.
  EXPECT_FALSE(kw::test::PumpMessagesUntil([&] { return !FDesktop->Value("mail-login").empty(); }, 2500));
  EXPECT_EQ(FDesktop->Value("mail-password"), u"");
}

TEST_F(GeneralForm, ItsDestructionWaitsForTheAgentWhileTheMainThreadAnswersItsWindows) {
  // The agent's last step needs a window of the main thread, as a platform call may: a main
  // thread that only waited would leave it hanging until the time-out.
  const HWND mainThreadWindow = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                                  ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(mainThreadWindow);
  std::atomic<bool> answered = false;
  FLog->OnLeave = [&] {
    DWORD_PTR result = 0;
    answered = ::SendMessageTimeoutW(mainThreadWindow, WM_NULL, 0, 0, SMTO_BLOCK, kw::test::kTestDeadlineMs,
                                     &result) != 0;
  };
  {
    TfrmGeneral form(Settings());
    ASSERT_TRUE(WaitUntilReady());
  }
  EXPECT_TRUE(answered);
  ::DestroyWindow(mainThreadWindow);
}

TEST_F(GeneralForm, TheGuardsHaltRequestEndsTheMessageLoopWhileTheFormLives) {
  ThOneInstance guard(kw::test::UniqueObjectName(u"form"));
  ASSERT_FALSE(guard.Execute());
  {
    auto settings = Settings();
    settings.OneInstance = &guard;
    TfrmGeneral form(std::move(settings));
    EXPECT_TRUE(guard.OnHalt());
    ::SendMessageW(guard.Window(), UM_APPLICATION_HALT(), 0, 0);
    EXPECT_TRUE(WaitForQuit());
  }
  EXPECT_FALSE(guard.OnHalt()) << "the guard outlives the form";
}

TEST_F(GeneralForm, ACloseRequestEndsTheMessageLoop) {
  TfrmGeneral form(Settings());
  ::SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(form.Handle())) << "the window goes with the form";
  EXPECT_TRUE(WaitForQuit());
}

}  // namespace
}  // namespace kw::shell
