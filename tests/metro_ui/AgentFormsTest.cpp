// What the agent notes of its forms for the notification layer: a choose-login command fills
// a form without asking the user only as the answer to the agent's report of that form, one
// answer a report, none once the focus has left the form; and the dialog of a form that has
// gone closes.
#include "metro_ui/AgentForms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "metro_ui/AccountValues.h"
#include "metro_ui/MetroLocalNotification.h"
#include "metro_ui/NotificationFakes.h"
#include "security/CpxProvider.h"
#include "support/CapturingTraceListener.h"
#include "support/TestClock.h"
#include "util/TextConversion.h"

namespace kw::metro_ui {
namespace {

using test::TAccountValues;

const TAccountValues ThreeLogins{
    u"acc-3", u"app://mail",
    u"Mail",  u"L3",
    false,    {{u"L1", u"alice", u"pw-1"}, {u"L2", u"bob", u"pw-2"}, {u"L3", u"carol", u"pw-3"}}};
// One login, which AutoSubmitLoginID names: filled without asking when it is an answer.
const TAccountValues OneChosenLogin{u"acc-1", u"app://news", u"News",
                                    u"L1",    false,         {{u"L1", u"dave", u"pw-d"}}};
constexpr TRect PasswordBox{500, 280, 800, 300};

class TScene {
 public:
  TScene() {
    security::RegisterCpxSecurityProvider();
    auto dialogs = std::make_unique<test::TFakeDialogs>();
    Dialogs = dialogs.get();
    Layer = std::make_unique<TMetroLocalNotification>(std::move(dialogs));
    Layer->SetOwnProcess(Agent.Factory(), 4242);
    Layer->SetAgentForms(Forms);
  }
  bool Choose(std::u16string_view AFormID, const TAccountValues& AAccount, std::u16string_view ALoginID) {
    // Each command well apart from the last dialog: the interval plays no part here.
    Clock.Advance(5000);
    return Layer->ChooseLogin(AFormID, *test::MakeAccount(AAccount), PasswordBox, ALoginID);
  }
  std::vector<std::u16string> Filled() const {
    std::vector<std::u16string> logins;
    for (const auto& fill : Agent.Fills) logins.push_back(fill.Login);
    return logins;
  }
  // The dialog asks the user; it is closed again so that the next command finds none.
  bool Asked() {
    auto* dialog = Dialogs->LastChooseLogin();
    if (!dialog || dialog->Ended()) return false;
    dialog->UserClose();
    return true;
  }

  kw::test::TTestClock Clock{1000000};
  test::TFakeAgent Agent;
  std::shared_ptr<TAgentForms> Forms = std::make_shared<TAgentForms>();
  test::TFakeDialogs* Dialogs;
  std::unique_ptr<TMetroLocalNotification> Layer;
};

TEST(AgentForms, AChooseLoginFillsWithoutAskingOnlyAsTheAnswerToAReportOfItsForm) {
  struct TCommand {
    std::u16string_view FormID;
    const TAccountValues* Account;
    std::u16string_view LoginID;
    std::vector<std::u16string> Filled;
    bool Asked;
    // The command would have filled unasked, had it answered a report: it says so.
    bool Unanswered;
  };
  struct Case {
    const char* What;
    std::function<void(TAgentForms&)> Reports;
    std::vector<TCommand> Commands;
  };
  const Case cases[] = {
      {"a LoginID with no report: the user is asked", {}, {{u"42.7", &ThreeLogins, u"L2", {}, true, true}}},
      {"one login with no report: the user is asked", {}, {{u"42.7", &OneChosenLogin, u"", {}, true, true}}},
      {"the answer to a report fills, a second command asks",
       [](TAgentForms& R) { R.NoteReported(u"42.7"); },
       {{u"42.7", &ThreeLogins, u"L2", {u"bob"}, false, false},
        {u"42.7", &ThreeLogins, u"L1", {}, true, true}}},
      {"one login, as the answer to a report",
       [](TAgentForms& R) { R.NoteReported(u"42.7"); },
       {{u"42.7", &OneChosenLogin, u"", {u"dave"}, false, false}}},
      {"two reports of one form get one answer",
       [](TAgentForms& R) {
         R.NoteReported(u"42.7");
         R.NoteReported(u"42.7");
       },
       {{u"42.7", &ThreeLogins, u"L3", {u"carol"}, false, false},
        {u"42.7", &ThreeLogins, u"L3", {}, true, true}}},
      {"a dialog the main process asked for is its answer",
       [](TAgentForms& R) { R.NoteReported(u"42.7"); },
       {{u"42.7", &ThreeLogins, u"", {}, true, false}, {u"42.7", &ThreeLogins, u"L2", {}, true, true}}},
      {"the report of another form answers nothing here",
       [](TAgentForms& R) { R.NoteReported(u"42.8"); },
       {{u"42.7", &ThreeLogins, u"L2", {}, true, true},
        {u"42.8", &ThreeLogins, u"L2", {u"bob"}, false, false}}},
      {"a form's identifier in another letter case is that form",
       [](TAgentForms& R) { R.NoteReported(u"Form-A"); },
       {{u"FORM-a", &ThreeLogins, u"L1", {u"alice"}, false, false}}},
      {"a report forgotten as the focus left its form",
       [](TAgentForms& R) {
         R.NoteReported(u"42.7");
         R.ForgetReport(u"42.7");
       },
       {{u"42.7", &ThreeLogins, u"L2", {}, true, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TScene scene;
    if (c.Reports) c.Reports(*scene.Forms);
    for (const TCommand& command : c.Commands) {
      SCOPED_TRACE(testing::PrintToString(command.LoginID));
      scene.Agent.Fills.clear();
      kw::test::TCapturingTraceListener capture(u"Answers");
      scene.Choose(command.FormID, *command.Account, command.LoginID);
      EXPECT_EQ(scene.Filled(), command.Filled);
      EXPECT_EQ(scene.Asked(), command.Asked);
      const auto lines = kw::test::AgentTraceLines(capture);
      const std::u16string unanswered =
          u"No report of form " + std::u16string(command.FormID) + u" awaits an answer: the user chooses";
      const bool traced = std::find(lines.begin(), lines.end(), unanswered) != lines.end();
      EXPECT_EQ(traced, command.Unanswered) << kw::test::Joined(lines);
    }
  }
}

TEST(AgentForms, TheChooseLoginDialogOfAFormThatIsGoneClosesAlsoInTheForeground) {
  TScene scene;
  scene.Forms->NoteReported(u"42.7");
  ASSERT_TRUE(scene.Choose(u"42.7", ThreeLogins, u""));
  auto* dialog = scene.Dialogs->LastChooseLogin();
  scene.Dialogs->Foreground = ChooseLoginDialogClassName;
  EXPECT_TRUE(scene.Layer->CloseGUI(u"42.7", u""));
  EXPECT_FALSE(dialog->Ended()) << "the user works in the dialog";
  scene.Forms->NoteGone(u"42.8");
  EXPECT_TRUE(scene.Layer->CloseGUI(u"42.7", u""));
  EXPECT_FALSE(dialog->Ended()) << "another form went";
  scene.Forms->NoteGone(u"42.7");
  EXPECT_TRUE(scene.Layer->CloseGUI(u"42.7", u""));
  EXPECT_TRUE(dialog->Ended()) << "its form went";
}

TEST(AgentForms, AFormIsNotedOnceAndTakenOnce) {
  TAgentForms forms;
  EXPECT_FALSE(forms.TakeAnswer(u"42.7"));
  forms.NoteReported(u"");
  EXPECT_FALSE(forms.TakeAnswer(u"")) << "a report without a form awaits nothing";
  forms.NoteReported(u"42.7");
  forms.NoteReported(u"42.8");
  EXPECT_TRUE(forms.TakeAnswer(u"42.7"));
  EXPECT_FALSE(forms.TakeAnswer(u"42.7"));
  forms.ForgetReport(u"42.8");
  EXPECT_FALSE(forms.TakeAnswer(u"42.8"));
}

TEST(AgentForms, AGoneFormIsKeptUntilItIsReportedAgainOrTheLatestOnesCrowdItOut) {
  TAgentForms forms;
  forms.NoteReported(u"Form-A");
  forms.NoteGone(u"form-a");
  EXPECT_TRUE(forms.IsGone(u"FORM-A"));
  EXPECT_FALSE(forms.TakeAnswer(u"Form-A")) << "its report went with it";
  forms.NoteReported(u"Form-A");
  EXPECT_FALSE(forms.IsGone(u"Form-A"));
  for (size_t index = 0; index <= TAgentForms::GoneKept; ++index)
    forms.NoteGone(u"f" + Utf8ToUtf16(std::to_string(index)).value());
  EXPECT_FALSE(forms.IsGone(u"f0"));
  EXPECT_TRUE(forms.IsGone(u"f1"));
  EXPECT_TRUE(forms.IsGone(u"f" + Utf8ToUtf16(std::to_string(TAgentForms::GoneKept)).value()));
}

}  // namespace
}  // namespace kw::metro_ui
