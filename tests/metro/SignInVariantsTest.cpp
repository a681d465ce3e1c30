// The hub on sign-in forms beyond the plain page, from the focus to the reports, the fill and
// the submit: a password box right below a browser's page element, a prompt for the password
// of whoever is signed in, a login box without a Value pattern, and sign-in content that a
// process the application started puts into its window.
#include <gtest/gtest.h>

#include "metro/HubFixture.h"
#include "metro/sim/SimScenario.h"
#include "support/CapturingTraceListener.h"

namespace kw::metro {
namespace {

using test::THub;

// The lines the log got, none of which may hold ASecret.
void ExpectNotLogged(const std::vector<std::u16string>& ALines, std::u16string_view ASecret) {
  for (const auto& line : ALines) {
    EXPECT_EQ(line.find(ASecret), std::u16string::npos) << test::Narrow(line);
  }
}

TEST(SignInVariants, APasswordBoxRightBelowThePageElementNeverGivesTheLink) {
  THub hub(THub::AgentProcessId, "web-content.json");
  // The second page is in no Metro-style window: examined all the same.
  hub.FMetro.SetMetroStyleAppsFiltered(false);
  kw::test::TCapturingTraceListener capture(u"WebLink");
  const std::u16string page = test::FormID(*hub.FDesktop, "ie3-server");
  const std::u16string address = u"https://webmail.example/sign-in";
  hub.Focus("ie3-password");
  ASSERT_EQ(hub.FPeers.Briefs(),
            (std::vector<std::u16string>{u"PasswordSelected " + page, u"Detected " + page}));
  for (const auto& report : hub.FPeers.Reports()) {
    EXPECT_EQ(test::Narrow(report.Link), test::Narrow(address));
    EXPECT_EQ(test::Narrow(report.Name), "Webmail sign-in");
  }
  hub.Pass();
  ASSERT_TRUE(hub.FDesktop->Type("ie3-login", u"alice"));
  hub.FDesktop->Invoke("ie3-submit");
  hub.Handle();
  EXPECT_EQ(hub.FPeers.Briefs().back(), u"Submitted " + page + u" alice:correct horse");
  EXPECT_EQ(hub.FPeers.Reports().back().Link, address);

  // A page element that gives no address leaves no Link: no form, and the box's value is not
  // taken for one.
  hub.Focus("ie4-password");
  EXPECT_EQ(hub.FPeers.Briefs().back(), u"LostFocus " + page + u" -> ");
  EXPECT_EQ(hub.FMetro.AuthForms().Count(), 1);

  const auto lines = test::TraceLines(capture);
  EXPECT_TRUE(test::ContainsInOrder(
      lines, {u"FormID: " + page + u", Link: [" + address + u"]", u"Name: [Router sign-in], Link: []"}))
      << test::Joined(lines);
  ExpectNotLogged(lines, u"correct horse");
  ExpectNotLogged(lines, u"battery staple");
}

TEST(SignInVariants, APromptForThePasswordAgainKeepsItsReadOnlyLoginAndReportsIt) {
  THub hub(THub::AgentProcessId, "re-authentication.json");
  const std::u16string bank = test::FormID(*hub.FDesktop, "bank");
  const std::u16string link = u"C:\\Program Files\\WindowsApps\\Contoso.Bank\\Bank.exe";
  hub.Focus("prompt-password");
  ASSERT_EQ(hub.FPeers.Briefs(),
            (std::vector<std::u16string>{u"PasswordSelected " + bank, u"Detected " + bank}));
  hub.Pass();
  kw::test::TCapturingTraceListener capture(u"Prompt");
  hub.FPeers.QueueFill(bank, link, u"alice@contoso.example", u"correct horse", false);
  hub.Pass();
  EXPECT_EQ(hub.FDesktop->Value("signed-in"), u"alice@contoso.example");
  EXPECT_EQ(hub.FDesktop->Value("prompt-password"), u"correct horse");
  EXPECT_TRUE(test::ContainsInOrder(test::TraceLines(capture), {u"FillAuthForm: FormID: " + bank +
                                                                u", Link: [" + link + u"], Result: True"}));
  hub.FDesktop->Invoke("prompt-submit");
  hub.Handle();
  EXPECT_EQ(hub.FPeers.Briefs().back(), u"Submitted " + bank + u" alice@contoso.example:correct horse");
}

TEST(SignInVariants, ALoginBoxWithoutAValuePatternIsSubmittedWithAnEmptyLogin) {
  THub hub;
  hub.FDesktop->Replace("mail-login", ParseElementSpec(R"({"id": "mail-login", "type": "Edit",
      "name": "Email address", "rect": [433, 300, 933, 332]})"));
  hub.Focus("mail-password");
  hub.Pass();
  ASSERT_TRUE(hub.FDesktop->Type("mail-password", u"correct horse"));
  kw::test::TCapturingTraceListener capture(u"NoPattern");
  hub.FDesktop->Invoke("mail-submit");
  hub.Handle();
  EXPECT_EQ(hub.FPeers.Briefs().back(), u"Submitted " + hub.FMail + u" :correct horse");
  EXPECT_TRUE(test::ContainsInOrder(test::TraceLines(capture), {u"FormID: " + hub.FMail + u", Link: [" +
                                                                THub::MailLink + u"], Login: []"}));
}

TEST(SignInVariants, ContentThatAProcessTheApplicationStartedPutsIntoItsWindowIsItsForm) {
  THub hub(THub::AgentProcessId, "other-processes.json");
  const std::u16string reader = test::FormID(*hub.FDesktop, "reader");
  const std::u16string link = u"C:\\Program Files\\WindowsApps\\Adatum.Reader\\Reader.exe";
  hub.Focus("reader-submit");
  ASSERT_EQ(hub.FPeers.Briefs(), std::vector<std::u16string>{u"Detected " + reader});
  EXPECT_EQ(hub.FPeers.Reports().back().Link, link);
  hub.Pass();
  hub.FPeers.QueueFill(reader, link, u"alice", u"correct horse", false);
  hub.Pass();
  EXPECT_EQ(hub.FDesktop->Value("reader-login"), u"alice");
  EXPECT_EQ(hub.FDesktop->Value("reader-password"), u"correct horse");

  // An unrelated process's content in another application's window stays no form.
  hub.Focus("plugin-password");
  EXPECT_EQ(hub.FPeers.Briefs().back(), u"LostFocus " + reader + u" -> ");
  EXPECT_EQ(hub.FMetro.AuthForms().Count(), 1);
}

}  // namespace
}  // namespace kw::metro
