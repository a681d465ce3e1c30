#include "metro/MetroEventHub.h"

#include <gtest/gtest.h>

#include <functional>

#include "metro/HubFixture.h"
#include "metro/sim/SimScenario.h"
#include "support/CapturingTraceListener.h"
#include "util/Exceptions.h"

namespace kw::metro {
namespace {

using test::HubFixture;

class MetroEventHub : public HubFixture {};

TEST_F(MetroEventHub, TheFocusesWayThroughTheFormsIsReportedInOrder) {
  const std::u16string M = FMail;
  const std::u16string N = FNews;
  struct Step {
    const char* What;
    std::function<void()> Do;
    std::vector<std::u16string> Reports;
  };
  const Step steps[] = {
      {"onto a new form's password box: selected, then detected",
       [&] { Focus("mail-password"); },
       {u"PasswordSelected " + M, u"Detected " + M}},
      {"within the form", [&] { Focus("mail-login"); }, {}},
      {"back onto its password box: once per visit", [&] { Focus("mail-password"); }, {}},
      {"onto another form: the first one loses the focus",
       [&] { Focus("news-login"); },
       {u"LostFocus " + M + u" -> " + N, u"Detected " + N}},
      {"onto its password box", [&] { Focus("news-password"); }, {u"PasswordSelected " + N}},
      {"out of every form", [&] { Focus("search"); }, {u"LostFocus " + N + u" -> "}},
      {"elsewhere again: no form had the focus", [&] { Focus("search"); }, {}},
      {"back onto a known form's password box: its next visit",
       [&] { Focus("mail-password"); },
       {u"PasswordSelected " + M}},
      {"the pass registers the forms' handlers", [&] { Pass(); }, {}},
      {"typing and signing in",
       [&] {
         FDesktop->Type("mail-login", u"alice@contoso.example");
         FDesktop->Type("mail-password", u"correct horse");
         FDesktop->Invoke("mail-submit");
         Handle();
       },
       {u"Submitted " + M + u" alice@contoso.example:correct horse"}},
  };
  size_t seen = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.What);
    step.Do();
    const auto briefs = FPeers.Briefs();
    EXPECT_EQ(std::vector<std::u16string>(briefs.begin() + static_cast<ptrdiff_t>(seen), briefs.end()),
              step.Reports);
    seen = briefs.size();
  }
}

TEST_F(MetroEventHub, ReportsCarryTheFormAndItsPasswordBox) {
  Focus("mail-password");
  Pass();
  FDesktop->Type("mail-login", u"alice");
  FDesktop->Type("mail-password", u"secret");
  FDesktop->Invoke("mail-submit");
  Handle();
  Focus("search");
  const auto reports = FPeers.Reports();
  ASSERT_EQ(reports.size(), 4u);
  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reports[i].Class, u"TkwmTryToFillAccountInfo");
    EXPECT_EQ(reports[i].ID, FMail);
    EXPECT_EQ(reports[i].Link, MailLink);
    EXPECT_EQ(reports[i].Name, u"Contoso Mail");
    EXPECT_EQ(reports[i].Rect, (TRect{433, 350, 933, 382}));
    // Published before each of the two reports was sent.
    EXPECT_EQ(reports[i].Published, i + 1);
  }
  EXPECT_TRUE(reports[0].ShowChooseLoginDialogOnly);
  EXPECT_FALSE(reports[1].ShowChooseLoginDialogOnly);
  EXPECT_EQ(reports[2].Class, u"TkwmMetroInvokedEvent");
  EXPECT_EQ(reports[2].Link, MailLink);
  EXPECT_EQ(reports[2].Name, u"Contoso Mail");
  EXPECT_EQ(reports[2].Login, u"alice");
  EXPECT_EQ(reports[2].Password, u"secret");
  EXPECT_EQ(reports[2].Published, 2) << "a submit publishes nothing";
  EXPECT_EQ(reports[3].Class, u"TkwmMetroFormLostFocusNotifyEvent");
  EXPECT_EQ(reports[3].OldAuthFormID, FMail);
  EXPECT_EQ(reports[3].NewAuthFormID, u"") << "sent with an empty new form";
}

TEST_F(MetroEventHub, ASubmitReportsWhatTheBoxesHeldThenEvenWhenTheyAreClearedBeforeTheAgentGetsToIt) {
  Focus("mail-password");
  Pass();
  FDesktop->Type("mail-login", u"alice");
  FDesktop->Type("mail-password", u"secret");
  FDesktop->Invoke("mail-submit");
  FDesktop->WaitForEvents();
  // The application moves on and empties its page before the agent thread looks.
  FDesktop->Type("mail-password", u"");
  FDesktop->Type("mail-login", u"");
  Handle();
  EXPECT_EQ(FPeers.Briefs().back(), u"Submitted " + FMail + u" alice:secret");
}

TEST_F(MetroEventHub, TheFocusHandlersLinesFrameItsStepsAndTheAnnouncementFollows) {
  kw::test::TCapturingTraceListener capture(u"Hub");
  Focus("mail-password");
  Focus("search");
  const auto lines = test::TraceLines(capture);
  const std::u16string link = std::u16string(u"Link: [") + MailLink + u"]";
  EXPECT_TRUE(test::ContainsInOrder(lines,
                                    {
                                        u"HandleFocusChangedEvent >> ",
                                        u"IsMetroStyleApps: True",
                                        u"Focused element:  - ElementInfo: ID: 42.5, Name: [Password]",
                                        u"GetFormInfo >>>",
                                        u"MetroAnalyzator.Analyze BEGIN >>>",
                                        u"LastAuthFormID: , AuthForm.GetID: " + FMail,
                                        u"---------- ehPasswordControlSelected ----------",
                                        u"FormID: " + FMail + u", " + link,
                                        u"HandleFocusChangedEvent << ",
                                        u"---------- AuthFormDetected ----------",
                                        u"FormID: " + FMail + u", " + link,
                                        u"HandleFocusChangedEvent >> ",
                                        u"AuthForm = nil",
                                        u" ---------- AuthFormLostFocus ---------- ",
                                        u"OLD: " + FMail + u", NEW: ",
                                        u"HandleFocusChangedEvent << ",
                                    }))
      << test::Joined(lines);
}

TEST_F(MetroEventHub, NoPasswordReachesTheLog) {
  kw::test::TCapturingTraceListener capture(u"Secrets");
  Focus("mail-password");
  Pass();
  FDesktop->Type("mail-login", u"alice");
  FDesktop->Type("mail-password", u"correct horse");
  FDesktop->Invoke("mail-submit");
  Handle();
  FPeers.QueueFill(FMail, MailLink, u"bob", u"battery staple");
  Pass();
  ASSERT_EQ(FDesktop->Value("mail-password"), u"battery staple");
  const auto lines = test::TraceLines(capture);
  EXPECT_TRUE(
      test::ContainsInOrder(lines, {u" ---------- ehSubmitInvoked ---------- ",
                                    u"FormID: " + FMail + u", Link: [" + MailLink + u"], Login: [alice]"}));
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(u"correct horse"), std::u16string::npos) << test::Narrow(line);
    EXPECT_EQ(line.find(u"battery staple"), std::u16string::npos) << test::Narrow(line);
  }
}

TEST_F(MetroEventHub, OnlyMetroStyleWindowsAreExaminedUnlessTheFilterIsOff) {
  Focus("notes-password");
  EXPECT_TRUE(FPeers.Briefs().empty());
  EXPECT_EQ(FMetro.AuthForms().Count(), 0);
  FMetro.SetMetroStyleAppsFiltered(false);
  Focus("notes-password");
  const std::u16string notes = test::FormID(*FDesktop, "notes");
  EXPECT_EQ(FPeers.Briefs(),
            (std::vector<std::u16string>{u"PasswordSelected " + notes, u"Detected " + notes}));
}

class MetroEventHubInItsOwnProcess : public HubFixture {
 protected:
  // The taskbar's process plays the agent's own: its boxes are the agent's dialogs.
  MetroEventHubInItsOwnProcess() : HubFixture(1200) {}
};

TEST_F(MetroEventHubInItsOwnProcess, TheAgentsOwnDialogsAreNeitherExaminedNorLeavingAForm) {
  Focus("mail-password");
  const size_t reports = FPeers.Reports().size();
  kw::test::TCapturingTraceListener capture(u"Own");
  Focus("search");
  EXPECT_TRUE(test::TraceLines(capture).empty()) << test::Joined(test::TraceLines(capture));
  EXPECT_EQ(FPeers.Reports().size(), reports);
  EXPECT_EQ(FMetro.LastAuthFormID(), FMail);
  // Back from the dialog into the form: still the same visit.
  Focus("mail-password");
  EXPECT_EQ(FPeers.Reports().size(), reports);
}

TEST_F(MetroEventHub, AFormWhosePasswordBoxWasReplacedIsAnalysedAgainAndAnnouncedAgain) {
  Focus("mail-password");
  Pass();
  ASSERT_EQ(FDesktop->SubscriptionCount(), 5u) << "the focus handler and the form's four";
  FDesktop->Replace("mail-password",
                    ParseElementSpec(R"({"id": "mail-password", "type": "Edit", "password": true,
                                                          "name": "New password box", "rect": [433, 350, 933, 382],
                                                          "value": ""})"));
  Focus("mail-login");
  auto form = FMetro.AuthForms().GetAuthForms(0);
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->GetState().Contains(fsRefreshing));
  EXPECT_EQ(FPeers.Briefs().size(), 2u) << "nothing until the pass";
  Pass();
  EXPECT_EQ(FPeers.Briefs(), (std::vector<std::u16string>{u"PasswordSelected " + FMail, u"Detected " + FMail,
                                                          u"Detected " + FMail}))
      << "announced again";
  EXPECT_EQ(FMetro.AuthForms().Count(), 1);
  EXPECT_EQ(FMetro.AuthForms().GetAuthForms(0), form);
  EXPECT_TRUE(form->GetState().Empty()) << "registered again in the same pass";
  EXPECT_EQ(FDesktop->SubscriptionCount(), 5u) << "the earlier registrations went first";
  FDesktop->Type("mail-login", u"alice");
  FDesktop->Type("mail-password", u"typed into the new box");
  FDesktop->Invoke("mail-submit");
  Handle();
  EXPECT_EQ(FPeers.Briefs().back(), u"Submitted " + FMail + u" alice:typed into the new box");
}

TEST_F(MetroEventHub, AClosedFormIsDroppedAndTakesTheFocusAlongOnlyWhenItHadIt) {
  Focus("mail-password");
  Focus("news-password");
  Pass();
  ASSERT_EQ(FMetro.AuthForms().Count(), 2);
  const size_t before = FPeers.Briefs().size();

  // The mail window closes while the news form has the focus: its dialogs stay open.
  FDesktop->Close("mail");
  Pass();
  EXPECT_EQ(FMetro.AuthForms().Count(), 1);
  EXPECT_EQ(FPeers.Briefs().size(), before) << test::Narrow(FPeers.Briefs().back());
  EXPECT_EQ(FMetro.LastAuthFormID(), FNews);
  EXPECT_TRUE(FForms->IsGone(FMail)) << "a dialog still open for it is closed";
  EXPECT_FALSE(FForms->IsGone(FNews));
  Focus("news-login");
  EXPECT_EQ(FPeers.Briefs().size(), before) << "still the same visit";

  // The window with the focus closes: the focus goes with it.
  FDesktop->Close("news");
  Pass();
  EXPECT_EQ(FMetro.AuthForms().Count(), 0);
  EXPECT_EQ(FPeers.Briefs().back(), u"LostFocus " + FNews + u" -> ");
  EXPECT_TRUE(FForms->IsGone(FNews));
  EXPECT_EQ(FMetro.LastAuthFormID(), u"");
  EXPECT_EQ(FDesktop->SubscriptionCount(), 1u) << "only the focus handler is left";
}

TEST_F(MetroEventHub, AFormWhoseWindowClosedBeforeItsHandlersWereRegisteredIsDroppedToo) {
  Focus("mail-password");
  ASSERT_EQ(FMetro.AuthForms().Count(), 1);
  // Gone before the pass that registers the form's handlers: no closed event can come.
  FDesktop->Close("mail");
  Pass();
  Pass();
  EXPECT_EQ(FMetro.AuthForms().Count(), 0);
  EXPECT_EQ(FPeers.Briefs().back(), u"LostFocus " + FMail + u" -> ");
  EXPECT_TRUE(FForms->IsGone(FMail));
  EXPECT_EQ(FDesktop->SubscriptionCount(), 1u) << "only the focus handler is left";
}

struct TThrowing {
  void ehSelected(std::u16string_view, std::u16string_view, std::u16string_view, const TRect&) {
    throw Exception(u"report refused");
  }
};

TEST_F(MetroEventHub, AFailingStepStillClosesTheHandlerAndTheNewFormIsAnnounced) {
  TThrowing throwing;
  FMetro.SetOnPasswordControlSelected(TMetroNotifyEvent::Bind<&TThrowing::ehSelected>(&throwing));
  kw::test::TCapturingTraceListener capture(u"Failing");
  Focus("mail-password");
  EXPECT_TRUE(test::ContainsInOrder(test::TraceLines(capture),
                                    {u"EXCEPTION !!!: report refused", u"HandleFocusChangedEvent << "}));
  EXPECT_EQ(FPeers.Briefs(), (std::vector<std::u16string>{u"Detected " + FMail}));
  EXPECT_EQ(FMetro.AuthForms().Count(), 1);
}

}  // namespace
}  // namespace kw::metro
