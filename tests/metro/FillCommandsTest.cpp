#include <gtest/gtest.h>

#include <functional>

#include "metro/HubFixture.h"
#include "metro/sim/SimScenario.h"
#include "support/CapturingTraceListener.h"

namespace kw::metro {
namespace {

// The hub with the mail form detected and registered.
class TMailHub : public test::THub {
 public:
  TMailHub() {
    Focus("mail-password");
    Pass();
  }
  std::shared_ptr<IMetroAuthForm> MailForm() { return FMetro.AuthForms().FindAuthForm(FMail); }
};

class FillCommands : public testing::Test, public TMailHub {
 protected:
  void SetUp() override { ASSERT_TRUE(MailForm()); }
};

TEST(FillCommandCases, AFillIsWrittenOnlyIntoTheFormItNamesWhileThatFormStillStands) {
  struct Case {
    const char* What;
    std::function<void(TMailHub&)> Change;
    std::u16string ID;  // empty: the mail form's
    std::u16string Link;
    bool Filled;
  };
  const Case cases[] = {
      {"the form as it was detected", {}, {}, TMailHub::MailLink, true},
      {"the Link in another letter case",
       {},
       {},
       u"c:\\program files\\windowsapps\\contoso.mail_1.0.0.0_x64__8wekyb3d8bbwe\\mail.exe",
       true},
      {"another application's Link", {}, {}, TMailHub::NewsLink, false},
      {"no Link", {}, {}, u"", false},
      {"a form that was never detected", {}, u"42.99", TMailHub::MailLink, false},
      {"a form marked for analysis",
       [](TMailHub& A) { A.MailForm()->MarkRefreshing(); },
       {},
       TMailHub::MailLink,
       false},
      {"a form being deleted",
       [](TMailHub& A) { A.MailForm()->MarkDeleting(); },
       {},
       TMailHub::MailLink,
       false},
      {"a window that has closed",
       [](TMailHub& A) {
         A.FDesktop->PauseEvents();  // the pass has not yet seen it
         A.FDesktop->Close("mail");
       },
       {},
       TMailHub::MailLink,
       false},
      {"a password box replaced by another",
       [](TMailHub& A) {
         A.FDesktop->Replace("mail-password", ParseElementSpec(R"({"id": "mail-password", "type": "Edit",
             "password": true, "rect": [433, 350, 933, 382], "value": ""})"));
       },
       {},
       TMailHub::MailLink,
       false},
      {"a second password box beside it",
       [](TMailHub& A) {
         A.FDesktop->AddElement("mail-panel", ParseElementSpec(R"({"id": "confirm", "type": "Edit",
             "password": true, "rect": [433, 390, 933, 412], "value": ""})"));
       },
       {},
       TMailHub::MailLink,
       false},
      {"a password box that was disabled",
       [](TMailHub& A) { A.FDesktop->SetEnabled("mail-password", false); },
       {},
       TMailHub::MailLink,
       false},
      {"a login box that became a password box",
       [](TMailHub& A) {
         // Disabled, so that the window still holds a single enabled password box.
         A.FDesktop->SetPassword("mail-login", true);
         A.FDesktop->SetEnabled("mail-login", false);
       },
       {},
       TMailHub::MailLink,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case on a desktop and hub of its own.
    TMailHub fixture;
    ASSERT_TRUE(fixture.MailForm());
    if (c.Change) c.Change(fixture);
    kw::test::TCapturingTraceListener capture(u"Fill");
    fixture.FPeers.QueueFill(c.ID.empty() ? fixture.FMail : c.ID, c.Link, u"alice", u"secret");
    ASSERT_TRUE(fixture.FPeers.FillQueued());
    fixture.FMetro.ProcessQueuedMessages();
    EXPECT_FALSE(fixture.FPeers.FillQueued()) << "taken either way";
    if (fixture.FDesktop->Exists("mail-login")) {
      EXPECT_EQ(fixture.FDesktop->Value("mail-login"), c.Filled ? u"alice" : u"");
      EXPECT_EQ(fixture.FDesktop->Value("mail-password"), c.Filled ? u"secret" : u"");
    }
    const std::u16string result = c.Filled ? u"True" : u"False";
    EXPECT_TRUE(test::ContainsInOrder(test::TraceLines(capture),
                                      {u"FillAuthForm: FormID: " + (c.ID.empty() ? fixture.FMail : c.ID) +
                                       u", Link: [" + c.Link + u"], Result: " + result}))
        << test::Joined(test::TraceLines(capture));
    fixture.FDesktop->ResumeEvents();
  }
}

TEST_F(FillCommands, APageThatWentElsewhereIsNotFilled) {
  Focus("page-password");
  const std::u16string page = test::FormID(*FDesktop, "page");
  ASSERT_TRUE(FMetro.AuthForms().FindAuthForm(page));
  // The document now shows another site under the same element.
  ASSERT_TRUE(FDesktop->Type("page", u"https://elsewhere.example/sign-in"));
  EXPECT_FALSE(FMetro.FillAuthForm(page, u"https://bank.example/sign-in", u"1234567", false, u"2468"));
  EXPECT_EQ(FDesktop->Value("page-login"), u"");
  EXPECT_EQ(FDesktop->Value("page-password"), u"");
  ASSERT_TRUE(FDesktop->Type("page", u"https://bank.example/sign-in"));
  EXPECT_TRUE(FMetro.FillAuthForm(page, u"https://bank.example/sign-in", u"1234567", false, u"2468"));
  EXPECT_EQ(FDesktop->Value("page-password"), u"2468");
}

TEST_F(FillCommands, EveryCommandGivenIsCarriedOutInOnePassOldestFirst) {
  kw::test::TCapturingTraceListener capture(u"Fills");
  FPeers.QueueFill(FMail, MailLink, u"first", u"one");
  FPeers.QueueFill(u"42.99", MailLink, u"elsewhere", u"none");
  FPeers.QueueFill(FMail, MailLink, u"second", u"two");
  FMetro.ProcessQueuedMessages();
  EXPECT_EQ(FDesktop->Value("mail-login"), u"second");
  EXPECT_EQ(FDesktop->Value("mail-password"), u"two");
  EXPECT_FALSE(FPeers.FillQueued());
  const std::u16string mail =
      u"FillAuthForm: FormID: " + FMail + u", Link: [" + MailLink + u"], Result: True";
  EXPECT_TRUE(test::ContainsInOrder(
      test::TraceLines(capture),
      {mail, u"FillAuthForm: FormID: 42.99, Link: [" + std::u16string(MailLink) + u"], Result: False", mail}))
      << test::Joined(test::TraceLines(capture));
  FMetro.ProcessQueuedMessages();  // nothing queued: nothing happens
  EXPECT_EQ(FDesktop->Value("mail-login"), u"second");
}

TEST_F(FillCommands, TheHubWithoutCommandsTakesNone) {
  TMetro metro(FSession, EventCacheRequest(), FEvents, nullptr, AgentProcessId);
  FPeers.QueueFill(FMail, MailLink, u"alice", u"secret");
  metro.ProcessQueuedMessages();
  EXPECT_TRUE(FPeers.FillQueued());
}

}  // namespace
}  // namespace kw::metro
