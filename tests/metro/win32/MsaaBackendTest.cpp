// What the accessibility backend does beyond the contract, against the test sign-in
// application: focus moves across processes arrive in their order, a window that disappears
// without a word still counts as closed, a password box never hands out its value, and the
// agent's choice of backend under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "metro/MetroTestSupport.h"
#include "metro/win32/MsaaAutomation.h"
#include "metro/win32/PlatformAutomation.h"
#include "metro/win32/SignInAppProcess.h"
#include "support/CapturingTraceListener.h"
#include "support/Gate.h"
#include "support/win32/MessagePump.h"
#include "util/ScopeExit.h"
#include "util/win32/UniqueHandle.h"

namespace kw::metro::test {
namespace {

using namespace kw::signin;

class TSenders final : public IAutomationEventHandler, public IFocusChangedEventHandler {
 public:
  void HandleAutomationEvent(const TElement& ASender, TEventId) noexcept override {
    std::lock_guard lock(FLock);
    FWindows.push_back(MsaaElementWindow(ASender));
  }
  void HandleFocusChangedEvent(const TElement& ASender) noexcept override {
    HandleAutomationEvent(ASender, {});
  }
  std::vector<HWND> Windows() {
    std::lock_guard lock(FLock);
    return FWindows;
  }

 private:
  std::mutex FLock;
  std::vector<HWND> FWindows;
};

class MsaaBackend : public testing::Test {
 protected:
  TComInitialization FCom{COINIT_MULTITHREADED};
  TSignInAppProcess FApplication;
  std::shared_ptr<TMsaaAutomation> FSession = std::make_shared<TMsaaAutomation>(FApplication.ProcessId());
};

TEST_F(MsaaBackend, FocusMovesInAnotherProcessArriveInTheirOrder) {
  auto senders = std::make_shared<TSenders>();
  ASSERT_TRUE(FSession->AddFocusChangedEventHandler({}, senders));
  const int moves[] = {IdLogin, IdPassword, IdRemember, IdSubmit, IdLogin, IdPassword};
  std::vector<HWND> expected;
  for (int id : moves) {
    FApplication.Focus(id);
    expected.push_back(FApplication.Control(id));
  }
  ASSERT_TRUE(FSession->FlushEvents(kw::test::kTestDeadlineMs));
  EXPECT_EQ(senders->Windows(), expected);
}

TEST_F(MsaaBackend, AWindowThatDisappearsWithoutAWordIsClosed) {
  auto senders = std::make_shared<TSenders>();
  const TElement window = FSession->ElementFromWindow(FApplication.Window());
  ASSERT_TRUE(FSession->AddAutomationEventHandler(TEventId::WindowWindowClosed, window, TTreeScope::Element,
                                                  {}, senders));
  // Ended from outside, the application raises nothing: the backend sees the window gone.
  FApplication.Kill();
  EXPECT_TRUE(kw::test::PumpMessagesUntil([&] { return !senders->Windows().empty(); }));
  ASSERT_TRUE(FSession->FlushEvents(kw::test::kTestDeadlineMs));
  EXPECT_EQ(senders->Windows(), std::vector<HWND>{FApplication.Window()});
}

TEST_F(MsaaBackend, APasswordBoxTakesAValueButNeverHandsOneOut) {
  const TElement password = FSession->ElementFromWindow(FApplication.Control(IdPassword));
  const TElement login = FSession->ElementFromWindow(FApplication.Control(IdLogin));
  FApplication.Type(IdPassword, u"correct horse");
  FApplication.Type(IdLogin, u"alice");
  EXPECT_EQ(ValueAs<bool>(password->GetCurrentPropertyValue(TPropertyId::IsPassword)), true);
  EXPECT_EQ(password->GetCurrentPropertyValue(TPropertyId::ValueValue), std::nullopt);
  EXPECT_EQ(password->GetCurrentPropertyValue(TPropertyId::LegacyIAccessibleValue), std::nullopt);
  auto pattern = password->GetCurrentPattern(TPatternId::Value);
  ASSERT_TRUE(pattern);
  EXPECT_EQ(pattern->GetCurrentPropertyValue(TPropertyId::ValueValue), std::nullopt);
  EXPECT_EQ(ValueAs<std::u16string>(login->GetCurrentPropertyValue(TPropertyId::ValueValue)), u"alice");
  EXPECT_EQ(ValueAs<bool>(login->GetCurrentPropertyValue(TPropertyId::IsPassword)), false);
}

// A box with sunken edges, as dialogs make them: its bounding rectangle is its window's,
// edges included, as UI Automation reports a Win32 control's, not its client area.
TEST(MsaaBackendRectangles, AControlsBoundingRectangleIsItsWindowRectangleWithItsEdges) {
  const unique_hwnd window(::CreateWindowExW(0, L"Static", L"Sunken", WS_POPUP | WS_VISIBLE, 100, 100, 400,
                                             200, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(window);
  const unique_hwnd box(::CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | WS_VISIBLE, 20, 30, 200,
                                          24, window.Get(), nullptr, nullptr, nullptr));
  ASSERT_TRUE(box);
  RECT windowRect{}, clientRect{};
  ::GetWindowRect(box.Get(), &windowRect);
  ::GetClientRect(box.Get(), &clientRect);
  ASSERT_LT(clientRect.right - clientRect.left, windowRect.right - windowRect.left) << "the edges take room";
  TMsaaAutomation session(::GetCurrentProcessId());
  // Read without asking the window's thread, which is this one and answers no message now.
  const TElement element = session.ElementFromWindow(box.Get(), {TPropertyId::BoundingRectangle});
  ASSERT_TRUE(element);
  EXPECT_EQ(ValueAs<TRect>(element->GetCachedPropertyValue(TPropertyId::BoundingRectangle)),
            (TRect{windowRect.left, windowRect.top, windowRect.right, windowRect.bottom}));
  EXPECT_EQ(ValueAs<TRect>(element->GetCurrentPropertyValue(TPropertyId::BoundingRectangle)),
            (TRect{windowRect.left, windowRect.top, windowRect.right, windowRect.bottom}));
}

// A handler held at the gate stands for one stuck in a call into an application that hangs.
using kw::test::TGate;

// Stops at the gate for the events of the window it is told, and notes the others' windows.
class TStoppingHandler final : public IAutomationEventHandler, public IFocusChangedEventHandler {
 public:
  TStoppingHandler(TGate& AGate, HWND AStopAt) : FGate(AGate), FStopAt(AStopAt) {}
  void HandleAutomationEvent(const TElement& ASender, TEventId) noexcept override { Take(ASender); }
  void HandleFocusChangedEvent(const TElement& ASender) noexcept override { Take(ASender); }
  std::vector<HWND> Windows() {
    std::lock_guard lock(FLock);
    return FWindows;
  }

 private:
  void Take(const TElement& ASender) {
    const HWND window = MsaaElementWindow(ASender);
    if (window == FStopAt) FGate.Wait();
    std::lock_guard lock(FLock);
    FWindows.push_back(window);
  }

  TGate& FGate;
  HWND FStopAt;
  std::mutex FLock;
  std::vector<HWND> FWindows;
};

TEST(MsaaBackendDelivery, AHandlerHeldUpInOneApplicationHoldsUpNoOtherApplicationsEvents) {
  const TComInitialization com(COINIT_MULTITHREADED);
  TSignInAppProcess mail, news;
  TGate gate;
  auto open = ScopeExit([&]() noexcept { gate.Open(); });
  // Every process's events, as the agent watches them.
  auto session = std::make_shared<TMsaaAutomation>();
  auto held = std::make_shared<TStoppingHandler>(gate, mail.Control(IdLogin));
  auto noted = std::make_shared<TStoppingHandler>(gate, nullptr);
  ASSERT_TRUE(session->AddAutomationEventHandler(TEventId::TextTextChanged,
                                                 session->ElementFromWindow(mail.Control(IdLogin)),
                                                 TTreeScope::Element, {}, held));
  ASSERT_TRUE(session->AddAutomationEventHandler(TEventId::TextTextChanged,
                                                 session->ElementFromWindow(news.Control(IdLogin)),
                                                 TTreeScope::Element, {}, noted));
  auto focus = std::make_shared<TSenders>();
  ASSERT_TRUE(session->AddFocusChangedEventHandler({}, focus));
  mail.Type(IdLogin, u"alice");
  ASSERT_TRUE(kw::test::PumpMessagesUntil([&] { return gate.Waiting() == 1; }));
  // The mail application's handler is held; the news application's events come meanwhile,
  // and the focus moves in both, in their order.
  for (const char16_t* text : {u"b", u"bo", u"bob"}) news.Type(IdLogin, text);
  news.Focus(IdPassword);
  mail.Focus(IdPassword);
  const std::vector<HWND> newsLogin(3, news.Control(IdLogin));
  EXPECT_TRUE(kw::test::PumpMessagesUntil([&] { return noted->Windows() == newsLogin; }));
  const std::vector<HWND> passwords = {news.Control(IdPassword), mail.Control(IdPassword)};
  EXPECT_TRUE(kw::test::PumpMessagesUntil([&] {
    const auto windows = focus->Windows();
    return std::search(windows.begin(), windows.end(), passwords.begin(), passwords.end()) != windows.end();
  })) << "the focus moves arrive in their order while a handler is held";
  EXPECT_TRUE(held->Windows().empty());
  gate.Open();
  EXPECT_TRUE(session->FlushEvents(kw::test::kTestDeadlineMs));
  EXPECT_EQ(held->Windows(), std::vector<HWND>{mail.Control(IdLogin)});
  EXPECT_TRUE(session->RemoveAllEventHandlers());
  EXPECT_TRUE(session->StopEventDelivery(kw::test::kTestDeadlineMs));
}

TEST(MsaaBackendDelivery, WhatTheFullQueueDropsIsTracedOnceAndLaterEventsComeAgain) {
  const TComInitialization com(COINIT_MULTITHREADED);
  TSignInAppProcess application;
  TGate gate;
  auto open = ScopeExit([&]() noexcept { gate.Open(); });
  auto session = std::make_shared<TMsaaAutomation>(application.ProcessId());
  // The focus handler holds the routing up, so that what the hooks receive waits.
  auto routing = std::make_shared<TStoppingHandler>(gate, application.Control(IdLogin));
  ASSERT_TRUE(session->AddFocusChangedEventHandler({}, routing));
  auto typed = std::make_shared<TSenders>();
  ASSERT_TRUE(session->AddAutomationEventHandler(TEventId::TextTextChanged,
                                                 session->ElementFromWindow(application.Control(IdPassword)),
                                                 TTreeScope::Element, {}, typed));
  kw::test::TCapturingTraceListener capture(u"Overflow");
  application.Focus(IdLogin);
  ASSERT_TRUE(kw::test::PumpMessagesUntil([&] { return gate.Waiting() == 1; }));
  const uint64_t before = session->EventCounts().Received;
  constexpr size_t typings = TWinEventSource::Capacity + 200;
  for (size_t i = 0; i < typings; ++i) application.Type(IdPassword, (i % 2) ? u"a" : u"b");
  // Every change has reached the hooks before the routing goes on.
  ASSERT_TRUE(
      kw::test::PumpMessagesUntil([&] { return session->EventCounts().Received >= before + typings; }));
  EXPECT_GT(session->EventCounts().Dropped, 100u) << "what the full queue could not take";
  gate.Open();
  EXPECT_TRUE(session->FlushEvents(kw::test::kTestDeadlineMs));
  const size_t delivered = typed->Windows().size();
  EXPECT_GT(delivered, 0u);
  EXPECT_EQ(delivered + session->EventCounts().Dropped, typings) << "what was not dropped was delivered";
  application.Type(IdPassword, u"after");
  EXPECT_TRUE(session->FlushEvents(kw::test::kTestDeadlineMs));
  EXPECT_EQ(typed->Windows().size(), delivered + 1) << "the queue takes events again";
  const auto lines = TraceLines(capture);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), u"WinEvent queue is full: events are dropped"), 1)
      << Joined(lines);
}

using TSteadyClock = std::chrono::steady_clock;

// The application stops answering for good; the test ends it when the bound has been shown.
class MsaaBackendHang : public testing::Test {
 protected:
  void TearDown() override { FMail.Kill(); }

  TComInitialization FCom{COINIT_MULTITHREADED};
  TSignInAppProcess FMail;
  TSignInAppProcess FNews;
  std::shared_ptr<TCallInterruption> FInterruption = std::make_shared<TCallInterruption>();
  std::shared_ptr<TMsaaAutomation> FSession = [this] {
    TBoundedCalls::TSettings calls;
    calls.Interruption = FInterruption;
    return std::make_shared<TMsaaAutomation>(0, calls);
  }();
};

TEST_F(MsaaBackendHang, AnApplicationThatStopsAnsweringCostsOneBoundAndTheOthersAreServed) {
  const TElement mail = FSession->ElementFromWindow(FMail.Control(IdPassword));
  const TElement mailLogin = FSession->ElementFromWindow(FMail.Control(IdLogin));
  const TElement news = FSession->ElementFromWindow(FNews.Control(IdPassword));
  ASSERT_TRUE(mail && mailLogin && news);
  ASSERT_TRUE(FMail.Hang());
  const auto start = TSteadyClock::now();
  EXPECT_EQ(mail->GetCurrentPropertyValue(TPropertyId::Name), std::nullopt);
  const auto first = TSteadyClock::now() - start;
  EXPECT_GE(first, std::chrono::milliseconds(TBoundedCalls::DefaultTimeoutMs - 100));
  EXPECT_LT(first, std::chrono::milliseconds(TBoundedCalls::DefaultTimeoutMs + 1500));
  // Left alone from now on: every further look at its windows gives nothing at once.
  const auto skipped = TSteadyClock::now();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(mailLogin->GetCurrentPropertyValue(TPropertyId::Name), std::nullopt);
    EXPECT_EQ(mail->GetCurrentPattern(TPatternId::Value), nullptr);
    EXPECT_EQ(FSession->ElementFromWindow(FMail.Window()), nullptr);
  }
  EXPECT_LT(TSteadyClock::now() - skipped, std::chrono::milliseconds(1000));
  // The other application answers as ever.
  EXPECT_EQ(ValueAs<std::u16string>(news->GetCurrentPropertyValue(TPropertyId::Name)), u"Password");
  auto value = FSession->ElementFromWindow(FNews.Control(IdLogin))->GetCurrentPattern(TPatternId::Value);
  ASSERT_TRUE(value);
  EXPECT_TRUE(value->SetValue(u"bob"));
  EXPECT_EQ(FNews.Value(IdLogin), u"bob");
  EXPECT_EQ(FSession->BoundedCalls().Counts().TimedOut, 1u);
  // A search of the desktop leaves the application that does not answer out.
  const auto found = FSession->GetRootElement()->FindAll(
      TTreeScope::Children, TCondition::Property(TPropertyId::ClassName, std::u16string(u"KwSignInWindow")));
  ASSERT_TRUE(found);
  std::vector<HWND> windows;
  for (const auto& element : *found) windows.push_back(MsaaElementWindow(element));
  EXPECT_NE(std::find(windows.begin(), windows.end(), FNews.Window()), windows.end());
  EXPECT_EQ(std::find(windows.begin(), windows.end(), FMail.Window()), windows.end());
}

TEST_F(MsaaBackendHang, TheInterruptionEndsACallUnderWayInTheApplicationAtOnce) {
  const TElement mail = FSession->ElementFromWindow(FMail.Control(IdPassword));
  ASSERT_TRUE(mail);
  ASSERT_TRUE(FMail.Hang());
  std::atomic<bool> returned{false};
  std::thread caller([&] {
    EXPECT_EQ(mail->GetCurrentPropertyValue(TPropertyId::Name), std::nullopt);
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(returned) << "still in the call";
  const auto interrupted = TSteadyClock::now();
  FInterruption->Interrupt();
  caller.join();
  EXPECT_LT(TSteadyClock::now() - interrupted, std::chrono::milliseconds(500));
  // The session can still remove its registrations and stop.
  EXPECT_TRUE(FSession->RemoveAllEventHandlers());
  EXPECT_TRUE(FSession->StopEventDelivery(1000));
}

TEST(PlatformAutomation, UnderWineTheAgentTakesTheAccessibilityBackendAndSaysWhy) {
  const TComInitialization com(COINIT_MULTITHREADED);
  kw::test::TCapturingTraceListener capture(u"Backend");
  const auto automation = CreatePlatformAutomation();
  EXPECT_NE(dynamic_cast<TMsaaAutomation*>(automation.get()), nullptr);
  // REGDB_E_CLASSNOTREG: Wine registers no UI Automation client. The choice is the system's,
  // and the line says so as a fact, with the result as the system's documentation writes it.
  const auto lines = TraceLines(capture);
  EXPECT_TRUE(ContainsInOrder(lines, {u"Automation backend: MSAA and WinEvents, as this system offers no UI "
                                      u"Automation client (0x80040154)"}))
      << Joined(lines);
}

}  // namespace
}  // namespace kw::metro::test
