// What the accessibility backend does beyond the contract, against the test sign-in
// application: focus moves across processes arrive in their order, a window that disappears
// without a word still counts as closed, a password box never hands out its value, and the
// agent's choice of backend under Wine.
#include <gtest/gtest.h>

#include <mutex>

#include "metro/MetroTestSupport.h"
#include "metro/win32/MsaaAutomation.h"
#include "metro/win32/PlatformAutomation.h"
#include "metro/win32/SignInAppProcess.h"
#include "support/CapturingTraceListener.h"
#include "support/win32/MessagePump.h"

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
