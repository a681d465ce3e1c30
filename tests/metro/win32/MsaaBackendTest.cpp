// What the accessibility backend does beyond the contract, against the test sign-in
// application: focus moves across processes arrive in their order, a window that disappears
// without a word still counts as closed, a password box never hands out its value, and the
// agent's choice of backend under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "metro/MetroTestSupport.h"
#include "metro/win32/MsaaAutomation.h"
#include "metro/win32/PlatformAutomation.h"
#include "metro/win32/SignInAppProcess.h"
#include "support/CapturingTraceListener.h"
#include "support/win32/MessagePump.h"
#include "util/ScopeExit.h"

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

// A gate a handler waits at, standing for a handler stuck in a call into an application that
// hangs. It is opened only once the test has shown what it shows.
class TGate {
 public:
  void Wait() {
    std::unique_lock lock(FLock);
    ++FWaiting;
    FChanged.notify_all();
    FChanged.wait(lock, [this] { return FOpen; });
  }
  void Open() {
    std::lock_guard lock(FLock);
    FOpen = true;
    FChanged.notify_all();
  }
  int Waiting() {
    std::lock_guard lock(FLock);
    return FWaiting;
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  int FWaiting = 0;
  bool FOpen = false;
};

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
  ASSERT_TRUE(kw::test::PumpMessagesUntil([&] { return session->EventCounts().Received >= before + typings; }));
  EXPECT_GE(session->EventCounts().Dropped, 200u);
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

TEST(PlatformAutomation, UnderWineTheAgentTakesTheAccessibilityBackendAndSaysWhy) {
  const TComInitialization com(COINIT_MULTITHREADED);
  kw::test::TCapturingTraceListener capture(u"Backend");
  const auto automation = CreatePlatformAutomation();
  EXPECT_NE(dynamic_cast<TMsaaAutomation*>(automation.get()), nullptr);
  // REGDB_E_CLASSNOTREG: Wine registers no UI Automation client.
  const auto lines = TraceLines(capture);
  EXPECT_TRUE(ContainsInOrder(
      lines, {u"Automation backend: MSAA and WinEvents (UI Automation not created: 2147746132)"}))
      << Joined(lines);
}

}  // namespace
}  // namespace kw::metro::test
