#include "metro/AgentReporting.h"

#include <gtest/gtest.h>

#include <functional>

#include "metro/AgentTestSupport.h"
#include "metro/MetroTestSupport.h"
#include "metro_ui/MetroMessages.h"
#include "support/CapturingTraceListener.h"
#include "util/Exceptions.h"

namespace kw::metro {
namespace {

const TRect PasswordRect{433, 350, 933, 382};

struct Case {
  const char* What;
  std::function<void(TAgentReporting&)> Report;
  std::vector<std::u16string> Lines;
  std::u16string Brief;
  bool Publishes;
};

std::vector<Case> Cases() {
  return {
      {"detected",
       [](TAgentReporting& A) { A.AuthFormDetected(u"42.2", u"C:\\Mail.exe", u"Mail", PasswordRect); },
       {u"---------- AuthFormDetected ----------", u"FormID: 42.2, Link: [C:\\Mail.exe]"},
       u"Detected 42.2",
       true},
      {"password selected",
       [](TAgentReporting& A) {
         A.ehPasswordControlSelected(u"42.2", u"C:\\Mail.exe", u"Mail", PasswordRect);
       },
       {u"---------- ehPasswordControlSelected ----------", u"FormID: 42.2, Link: [C:\\Mail.exe]"},
       u"PasswordSelected 42.2",
       true},
      {"submitted",
       [](TAgentReporting& A) { A.ehSubmitInvoked(u"42.2", u"C:\\Mail.exe", u"Mail", u"alice", u"secret"); },
       {u" ---------- ehSubmitInvoked ---------- ", u"FormID: 42.2, Link: [C:\\Mail.exe], Login: [alice]"},
       u"Submitted 42.2 alice:secret",
       false},
      {"lost focus",
       [](TAgentReporting& A) { A.AuthFormLostFocus(u"42.2", u""); },
       {u" ---------- AuthFormLostFocus ---------- ", u"OLD: 42.2, NEW: "},
       u"LostFocus 42.2 -> ",
       false},
  };
}

TEST(AgentReporting, EachEventIsTracedAndSentAsItsMessage) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.What);
    test::TPeers peers;
    TAgentReporting reporting(&peers.MainProcessDispatcher(), &peers.OwnProcessDispatcher(),
                              [&] { peers.PublishProcessId(); });
    kw::test::TCapturingTraceListener capture(u"Reporting");
    c.Report(reporting);
    const auto lines = test::TraceLines(capture);
    EXPECT_TRUE(test::ContainsInOrder(lines, c.Lines)) << test::Joined(lines);
    for (const auto& line : lines) EXPECT_EQ(line.find(u"secret"), std::u16string::npos);
    EXPECT_EQ(peers.Briefs(), std::vector<std::u16string>{c.Brief});
    ASSERT_EQ(peers.Reports().size(), 1u);
    // The identifier is out before the report that needs it arrives.
    EXPECT_EQ(peers.Reports()[0].Published, c.Publishes ? 1 : 0);
  }
}

struct TRefusing {
  void ehRefuse(transport::TtsCustomMessage&) { throw Exception(u"peer refused"); }
};

TEST(AgentReporting, AMissingPeerOrAFailingDispatchStopsNoEvent) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.What);
    {
      // No dispatchers at all: the lines are still written.
      TAgentReporting reporting(nullptr, nullptr, nullptr);
      kw::test::TCapturingTraceListener capture(u"Missing");
      c.Report(reporting);
      EXPECT_TRUE(test::ContainsInOrder(test::TraceLines(capture), c.Lines));
    }
    // A peer whose handler fails, and a publishing hook that fails.
    transport::test::TMemoryListener failing;
    TRefusing refusing;
    metro_ui::RegisterMetroMessages();
    for (auto messageClass : {transport::MessageClassOf<metro_ui::TkwmTryToFillAccountInfo>(),
                              transport::MessageClassOf<metro_ui::TkwmMetroInvokedEvent>(),
                              transport::MessageClassOf<metro_ui::TkwmMetroFormLostFocusNotifyEvent>()}) {
      failing.Subscribe(messageClass, transport::TtsMsgReceivedEvent::Bind<&TRefusing::ehRefuse>(&refusing));
    }
    transport::test::TMemoryDispatcher dispatcher(failing);
    TAgentReporting reporting(&dispatcher, &dispatcher, [] { throw Exception(u"record not mapped"); });
    kw::test::TCapturingTraceListener capture(u"Failing");
    c.Report(reporting);
    const auto lines = test::TraceLines(capture);
    EXPECT_EQ(test::ContainsInOrder(lines, {u"EXCEPTION !!!: record not mapped"}), c.Publishes);
    EXPECT_TRUE(test::ContainsInOrder(lines, {u"EXCEPTION !!!: peer refused"})) << test::Joined(lines);
    failing.UnsubscribeAll();
  }
}

TEST(AgentReporting, AReportThatReachesTheMainProcessNotesItsFormUntilTheFocusLeavesItOrItGoes) {
  test::TPeers peers;
  const auto forms = std::make_shared<metro_ui::TAgentForms>();
  TAgentReporting reporting(&peers.MainProcessDispatcher(), &peers.OwnProcessDispatcher(), nullptr, forms);
  reporting.ehPasswordControlSelected(u"42.2", u"C:\\Mail.exe", u"Mail", PasswordRect);
  reporting.AuthFormDetected(u"42.2", u"C:\\Mail.exe", u"Mail", PasswordRect);
  EXPECT_TRUE(forms->TakeAnswer(u"42.2"));
  EXPECT_FALSE(forms->TakeAnswer(u"42.2")) << "two reports of a form await one answer";

  reporting.AuthFormDetected(u"42.3", u"C:\\Mail.exe", u"Mail", PasswordRect);
  reporting.AuthFormLostFocus(u"42.3", u"42.4");
  EXPECT_FALSE(forms->TakeAnswer(u"42.3"));
  reporting.ehSubmitInvoked(u"42.4", u"C:\\Mail.exe", u"Mail", u"alice", u"secret");
  EXPECT_FALSE(forms->TakeAnswer(u"42.4")) << "a submit asks for no choice of login";

  // A form dropped is gone until it is reported again; nothing is sent for it.
  const size_t sent = peers.Briefs().size();
  reporting.AuthFormDetected(u"42.7", u"C:\\Mail.exe", u"Mail", PasswordRect);
  reporting.AuthFormDropped(u"42.7");
  EXPECT_TRUE(forms->IsGone(u"42.7"));
  EXPECT_FALSE(forms->TakeAnswer(u"42.7")) << "a gone form's report is answered no more";
  EXPECT_EQ(peers.Briefs().size(), sent + 1);
  reporting.AuthFormDetected(u"42.7", u"C:\\Mail.exe", u"Mail", PasswordRect);
  EXPECT_FALSE(forms->IsGone(u"42.7"));

  // A report that did not reach the main process awaits nothing.
  TAgentReporting unreachable(nullptr, nullptr, nullptr, forms);
  unreachable.AuthFormDetected(u"42.5", u"C:\\Mail.exe", u"Mail", PasswordRect);
  EXPECT_FALSE(forms->TakeAnswer(u"42.5"));
  transport::test::TMemoryListener failing;
  TRefusing refusing;
  metro_ui::RegisterMetroMessages();
  failing.Subscribe(transport::MessageClassOf<metro_ui::TkwmTryToFillAccountInfo>(),
                    transport::TtsMsgReceivedEvent::Bind<&TRefusing::ehRefuse>(&refusing));
  transport::test::TMemoryDispatcher dispatcher(failing);
  TAgentReporting refused(&dispatcher, &dispatcher, nullptr, forms);
  refused.AuthFormDetected(u"42.6", u"C:\\Mail.exe", u"Mail", PasswordRect);
  EXPECT_FALSE(forms->TakeAnswer(u"42.6"));
  failing.UnsubscribeAll();
}

}  // namespace
}  // namespace kw::metro
