// The notification layer's rules against fake dialogs, a main process and an agent in
// memory, on a clock of the test's own.
#include "metro_ui/MetroLocalNotification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "metro_ui/AccountValues.h"
#include "metro_ui/NotificationFakes.h"
#include "security/CpxProvider.h"
#include "support/CapturingTraceListener.h"
#include "support/TestClock.h"
#include "util/TextConversion.h"

namespace kw::metro_ui {
namespace {

using test::TAccountValues;
using test::TFakeAgent;
using test::TFakeDialogs;
using test::TFakeMainProcess;

const TAccountValues ThreeLogins{
    u"acc-3", u"app://mail",
    u"Mail",  u"L3",
    false,    {{u"L1", u"alice", u"pw-1"}, {u"L2", u"bob", u"pw-2"}, {u"L3", u"carol", u"pw-3"}},
};
// One login, which AutoSubmitLoginID does not name.
const TAccountValues OneLogin{u"acc-1", u"app://news", u"News", u"L9", false, {{u"L1", u"dave", u"pw-d"}}};
// One login, which AutoSubmitLoginID names.
const TAccountValues OneChosenLogin{u"acc-1", u"app://news", u"News",
                                    u"L1",    false,         {{u"L1", u"dave", u"pw-d"}}};
const TAccountValues NoLogins{u"acc-0", u"app://none", u"None", u"", false, {}};

constexpr TRect PasswordBox{500, 280, 800, 300};
constexpr std::u16string_view Form = u"42.7";

// The layer with its fakes, the clock well past the start of the tick count.
class TScene {
 public:
  TScene() {
    security::RegisterCpxSecurityProvider();
    auto dialogs = std::make_unique<TFakeDialogs>();
    Dialogs = dialogs.get();
    Layer = std::make_unique<TMetroLocalNotification>(std::move(dialogs));
    Layer->SetMainProcess(&Main.Dispatcher());
    Layer->SetOwnProcess(Agent.Factory(), 4242);
  }

  bool Choose(const TAccountValues& AAccount, std::u16string_view ALoginID = u"",
              const TRect& ARect = PasswordBox) {
    return Layer->ChooseLogin(Form, *test::MakeAccount(AAccount), ARect, ALoginID);
  }
  bool AddAccount(TAddMetroAccountMode AMode = amAddLogin) {
    return Layer->AddNewAccount(AMode, Form, u"app://mail", u"Mail", u"erin", u"typed-pw");
  }
  std::vector<std::u16string> FilledLogins() const {
    std::vector<std::u16string> logins;
    for (const auto& fill : Agent.Fills) logins.push_back(fill.Login);
    return logins;
  }
  // Which dialogs exist, in the order choose-login, add-account, master-password.
  std::string Open() const {
    std::string open;
    const auto add = [&](bool AExists, const char* AName) {
      if (!AExists) return;
      if (!open.empty()) open += " ";
      open += AName;
    };
    add(Layer->ChooseLoginDialog() != nullptr, "choose-login");
    add(Layer->AddAccountDialog() != nullptr, "add-account");
    add(Layer->MasterPasswordDialog() != nullptr, "master-password");
    return open;
  }

  kw::test::TTestClock Clock{1000000};
  TFakeMainProcess Main;
  TFakeAgent Agent;
  TFakeDialogs* Dialogs;
  std::unique_ptr<TMetroLocalNotification> Layer;
};

TEST(NotificationLayerCases, EveryRuleOfTheCommands) {
  struct Case {
    const char* What;
    // What happened before the command; the trace is captured from the command on.
    std::function<void(TScene&)> Before;
    std::function<bool(TScene&)> Command;
    bool Result;
    std::vector<std::u16string> Filled;
    std::string Open;
    // Lines the command traced, in this order among others; empty: it traced nothing at all.
    std::vector<std::u16string> Traced;
  };
  const Case cases[] = {
      {"an account without logins",
       {},
       [](TScene& S) { return S.Choose(NoLogins, u"L1"); },
       false,
       {},
       "",
       {}},
      {"a LoginID that names one of three logins",
       {},
       [](TScene& S) { return S.Choose(ThreeLogins, u"L2"); },
       true,
       {u"bob"},
       "",
       {u"ChooseLogin >>", u"ChooseLoginNotify >>", u"GetCurrentProcessId: 4242, Login: [bob]",
        u"DispatchResult: True", u"ChooseLoginNotify <<", u"ChooseLogin << Result: True"}},
      {"a LoginID in another letter case names no login",
       {},
       [](TScene& S) { return S.Choose(ThreeLogins, u"l2"); },
       true,
       {},
       "choose-login",
       {u"ChooseLogin >>", u"ChooseLogin << Result: True"}},
      {"one login whose ID differs from AutoSubmitLoginID",
       {},
       [](TScene& S) { return S.Choose(OneLogin); },
       false,
       {},
       "",
       {u"ChooseLogin >>", u"ChooseLoginNotify >>", u"not AAccount.FindLogin", u"ChooseLoginNotify <<",
        u"ChooseLogin << Result: False"}},
      {"one login that AutoSubmitLoginID names",
       {},
       [](TScene& S) { return S.Choose(OneChosenLogin); },
       false,
       {u"dave"},
       "",
       {u"ChooseLogin >>", u"DispatchResult: True", u"ChooseLogin << Result: False"}},
      {"three logins and no LoginID",
       {},
       [](TScene& S) { return S.Choose(ThreeLogins); },
       true,
       {},
       "choose-login",
       {u"ChooseLogin >>", u"ChooseLogin << Result: True"}},
      {"a second choose-login 1 s later",
       [](TScene& S) {
         S.Choose(ThreeLogins);
         S.Clock.Advance(1000);
       },
       [](TScene& S) { return S.Choose(ThreeLogins); },
       false,
       {},
       "choose-login",
       {u"ChooseLogin << Result: False"}},
      {"one 3 s later with the dialog still open",
       [](TScene& S) {
         S.Choose(ThreeLogins);
         S.Clock.Advance(3000);
       },
       [](TScene& S) { return S.Choose(ThreeLogins); },
       false,
       {},
       "choose-login",
       {u"ChooseLogin << Result: False"}},
      {"a zero-width rectangle",
       {},
       [](TScene& S) {
         return S.Choose(ThreeLogins, u"", TRect{500, 280, 500, 300});
       },
       false,
       {},
       "",
       {u"ChooseLogin << Result: False"}},
      {"a zero-width rectangle restarts the interval",
       [](TScene& S) {
         S.Choose(ThreeLogins, u"", TRect{500, 280, 500, 300});
         S.Clock.Advance(1999);
       },
       [](TScene& S) { return S.Choose(ThreeLogins); },
       false,
       {},
       "",
       {u"ChooseLogin << Result: False"}},
      {"a good rectangle after the interval",
       [](TScene& S) {
         S.Choose(ThreeLogins, u"", TRect{500, 300, 800, 300});
         S.Clock.Advance(2000);
       },
       [](TScene& S) { return S.Choose(ThreeLogins); },
       true,
       {},
       "choose-login",
       {u"ChooseLogin << Result: True"}},
      {"within 2 s of the user closing the dialog",
       [](TScene& S) {
         S.Choose(ThreeLogins);
         S.Clock.Advance(5000);
         S.Dialogs->LastChooseLogin()->UserClose();
         S.Clock.Advance(1500);
       },
       [](TScene& S) { return S.Choose(ThreeLogins); },
       false,
       {},
       "",
       {u"ChooseLogin << Result: False"}},
      {"while the add-account dialog is open",
       [](TScene& S) {
         S.AddAccount();
         S.Clock.Advance(5000);
       },
       [](TScene& S) { return S.Choose(ThreeLogins); },
       false,
       {},
       "add-account",
       {u"ChooseLogin << Result: False"}},
      {"CloseGUI for the dialog's own form",
       [](TScene& S) { S.Choose(ThreeLogins); },
       [](TScene& S) { return S.Layer->CloseGUI(u"41.1", Form); },
       false,
       {},
       "choose-login",
       {}},
      {"CloseGUI with an empty new ID while another application is in the foreground",
       [](TScene& S) { S.Choose(ThreeLogins); },
       [](TScene& S) { return S.Layer->CloseGUI(Form, u""); },
       true,
       {},
       "",
       {u"!!!!!!!!!!!!!! ehChooseLoginDialogDestroy !!!!!!!!!!!!!!!!!!"}},
      {"CloseGUI while the dialog itself is in the foreground",
       [](TScene& S) {
         S.Choose(ThreeLogins);
         S.Dialogs->Foreground = std::u16string(ChooseLoginDialogClassName);
       },
       [](TScene& S) { return S.Layer->CloseGUI(Form, u"43.1"); },
       true,
       {},
       "choose-login",
       {}},
      {"CloseGUI with no dialog open",
       [](TScene& S) { S.AddAccount(); },
       [](TScene& S) { return S.Layer->CloseGUI(Form, u""); },
       false,
       {},
       "add-account",
       {}},
      {"an add-account command",
       {},
       [](TScene& S) { return S.AddAccount(); },
       true,
       {},
       "add-account",
       {u"DoAddNewAccount >>", u"..............Show.............", u"...............................",
        u"DoAddNewAccount <<"}},
      {"a second add-account command while the dialog is open",
       [](TScene& S) { S.AddAccount(); },
       [](TScene& S) { return S.AddAccount(amAddAccount); },
       false,
       {},
       "add-account",
       {}},
      {"an add-account command while the choose-login dialog is open",
       [](TScene& S) { S.Choose(ThreeLogins); },
       [](TScene& S) { return S.AddAccount(); },
       true,
       {},
       "choose-login add-account",
       {u"DoAddNewAccount >>", u"DoAddNewAccount <<"}},
      {"the master password asked for",
       {},
       [](TScene& S) { return S.Layer->ShowMasterPasswordDialog(true); },
       true,
       {},
       "master-password",
       {}},
      {"the master password after the user's cancel",
       [](TScene& S) {
         S.Layer->ShowMasterPasswordDialog(true);
         S.Dialogs->LastMasterPassword()->UserClose();
       },
       [](TScene& S) { return S.Layer->ShowMasterPasswordDialog(true); },
       false,
       {},
       "",
       {}},
      {"the master password after the user's cancel and a choose-login command",
       [](TScene& S) {
         S.Layer->ShowMasterPasswordDialog(true);
         S.Dialogs->LastMasterPassword()->UserClose();
         S.Choose(ThreeLogins, u"L1");
       },
       [](TScene& S) { return S.Layer->ShowMasterPasswordDialog(true); },
       true,
       {},
       "master-password",
       {}},
      {"the master password after the user's cancel and an add-account command",
       [](TScene& S) {
         S.Layer->ShowMasterPasswordDialog(true);
         S.Dialogs->LastMasterPassword()->UserClose();
         S.AddAccount();
       },
       [](TScene& S) { return S.Layer->ShowMasterPasswordDialog(true); },
       true,
       {},
       "add-account master-password",
       {}},
      {"the master password closed by the main process",
       [](TScene& S) { S.Layer->ShowMasterPasswordDialog(true); },
       [](TScene& S) { return S.Layer->ShowMasterPasswordDialog(false); },
       true,
       {},
       "",
       {u"!!!!!!!!!!!!!! ehMasterPasswordDialogDestroy !!!!!!!!!!!!!!!!!!"}},
      {"the master password closed with no dialog open",
       {},
       [](TScene& S) { return S.Layer->ShowMasterPasswordDialog(false); },
       false,
       {},
       "",
       {}},
      {"the master password asked for again while it is open",
       [](TScene& S) { S.Layer->ShowMasterPasswordDialog(true); },
       [](TScene& S) {
         const bool shown = S.Layer->ShowMasterPasswordDialog(true);
         EXPECT_EQ(S.Dialogs->MasterPassword.size(), 1u) << "shown again, not made again";
         EXPECT_EQ(S.Dialogs->LastMasterPassword()->ShownCount(), 2);
         return shown;
       },
       true,
       {},
       "master-password",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TScene scene;
    if (c.Before) c.Before(scene);
    scene.Agent.Fills.clear();
    kw::test::TCapturingTraceListener capture(u"Notification");
    EXPECT_EQ(c.Command(scene), c.Result);
    EXPECT_EQ(scene.FilledLogins(), c.Filled);
    EXPECT_EQ(scene.Open(), c.Open);
    const std::vector<std::u16string> lines = kw::test::AgentTraceLines(capture);
    if (c.Traced.empty()) {
      EXPECT_TRUE(lines.empty()) << kw::test::Joined(lines);
    } else {
      EXPECT_TRUE(kw::test::ContainsInOrder(lines, c.Traced)) << kw::test::Joined(lines);
    }
  }
}

class NotificationLayer : public testing::Test, public TScene {};

TEST_F(NotificationLayer, AFillCarriesTheChosenLoginForTheFormAndSubmitsIt) {
  ASSERT_TRUE(Choose(ThreeLogins, u"L3"));
  ASSERT_EQ(Agent.Fills.size(), 1u);
  const TFakeAgent::TFill& fill = Agent.Fills[0];
  EXPECT_EQ(fill.ID, Form);
  EXPECT_EQ(fill.Link, u"app://mail");
  EXPECT_EQ(fill.Name, u"");
  EXPECT_EQ(fill.Login, u"carol");
  EXPECT_EQ(fill.Password, u"pw-3");
  EXPECT_TRUE(fill.AutoSubmit) << "whatever the account says";
  ASSERT_TRUE(Choose(ThreeLogins, u"L1"));
  EXPECT_EQ(Agent.DispatchersMade, 2) << "one dispatcher for each fill";
}

TEST_F(NotificationLayer,
       TheChooseLoginDialogShowsTheAccountBelowThePasswordBoxAndLaunchFillsTheChosenLogin) {
  const auto account = test::MakeAccount(ThreeLogins);
  ASSERT_TRUE(Layer->ChooseLogin(Form, *account, PasswordBox, u""));
  auto* dialog = Dialogs->LastChooseLogin();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Form, Form);
  EXPECT_EQ(dialog->ShownAt, PasswordBox);
  ASSERT_NE(dialog->Account, nullptr);
  EXPECT_EQ(test::ValuesOf(*dialog->Account), ThreeLogins);
  EXPECT_NE(dialog->Account.get(), account.get()) << "a copy of its own";

  dialog->PressLaunch(1);
  EXPECT_EQ(FilledLogins(), (std::vector<std::u16string>{u"bob"}));
  EXPECT_TRUE(dialog->Ended());
  EXPECT_EQ(Layer->ChooseLoginDialog(), nullptr);
  // The dialog's end restarts the interval.
  Clock.Advance(1999);
  EXPECT_FALSE(Choose(ThreeLogins));
  Clock.Advance(2000);
  EXPECT_TRUE(Choose(ThreeLogins));
}

TEST(NotificationLayerInterval, HoldsAcrossTheTickCountsWrap) {
  struct Case {
    uint32_t After;
    bool Opens;
  };
  for (const Case c : {Case{1500, false}, Case{1999, false}, Case{2000, true}, Case{4000, true}}) {
    SCOPED_TRACE(c.After);
    TScene scene;
    scene.Clock.SetTickCount(0xFFFFFFFFu - 700);
    EXPECT_FALSE(scene.Choose(ThreeLogins, u"", TRect{0, 0, 0, 0}));
    scene.Clock.Advance(c.After);
    EXPECT_EQ(scene.Choose(ThreeLogins), c.Opens);
  }
}

TEST(NotificationLayerFailures, AChooseLoginDialogThatCannotBeSetUpIsGoneAndTheFailureNotTraced) {
  struct Case {
    const char* What;
    bool FailCreate;
    bool FailSetAccount;
  };
  for (const Case c : {Case{"not made", true, false}, Case{"made, but refusing the account", false, true}}) {
    SCOPED_TRACE(c.What);
    TScene scene;
    scene.Dialogs->FailCreate = c.FailCreate;
    scene.Dialogs->FailSetAccount = c.FailSetAccount;
    kw::test::TCapturingTraceListener capture(u"ChooseLoginFails");
    EXPECT_FALSE(scene.Choose(ThreeLogins));
    EXPECT_EQ(scene.Open(), "");
    if (auto* dialog = scene.Dialogs->LastChooseLogin()) {
      EXPECT_TRUE(dialog->Ended());
    }
    EXPECT_EQ(kw::test::AgentTraceLines(capture),
              (std::vector<std::u16string>{u"ChooseLogin >>", u"ChooseLogin << Result: False"}));
  }
}

TEST_F(NotificationLayer, AnAddAccountDialogThatCannotBeShownIsTracedAndGone) {
  kw::test::TCapturingTraceListener capture(u"AddAccountFails");
  Dialogs->FailCreate = true;
  EXPECT_FALSE(AddAccount());
  EXPECT_EQ(Layer->AddAccountDialog(), nullptr);
  EXPECT_TRUE(kw::test::ContainsInOrder(
      kw::test::AgentTraceLines(capture),
      {u"DoAddNewAccount >>", u" ---------- !!! EXEPTION !!! ---------", u" E: no dialog today",
       u" -------------------------------------", u"DoAddNewAccount <<"}))
      << kw::test::Joined(kw::test::AgentTraceLines(capture));
}

TEST_F(NotificationLayer, TheAddAccountDialogGetsTheCommandsValuesAndSaveSendsWhatTheUserLeft) {
  ASSERT_TRUE(Layer->AddNewAccount(amAddAccount, Form, u"app://mail", u"Mail", u"erin", u"typed-pw"));
  auto* dialog = Dialogs->LastAddAccount();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->Shown());
  EXPECT_EQ(dialog->Values.Mode, amAddAccount);
  EXPECT_EQ(dialog->Values.FormID, Form);
  EXPECT_EQ(dialog->Values.FormName, u"Mail");
  EXPECT_EQ(dialog->Values.Link, u"app://mail");
  EXPECT_EQ(dialog->Values.Login, u"erin");
  EXPECT_EQ(dialog->Values.Password, u"typed-pw");

  dialog->Values.FormName = u"My mail";
  dialog->Values.Login = u"erin@mail";
  TAddMetroAccountMode modeSeen = amChangePassword;
  std::u16string nameSeen;
  Main.OnAddAccount = [&](TkwmAddMetroAccount& ARequest) {
    modeSeen = ARequest.AddMetroAccountMode().value_or(amChangePassword);
    nameSeen = ARequest.Name();
    ARequest.SetAddMetroAccountResult(arOk);
  };
  EXPECT_EQ(dialog->PressSave(), arOk);
  EXPECT_EQ(Main.LastLogin, u"erin@mail");
  EXPECT_EQ(nameSeen, u"My mail");
  EXPECT_EQ(modeSeen, amAddAccount) << "the mode does not travel: the receiver sees 0";
  EXPECT_TRUE(dialog->Ended());
  EXPECT_EQ(Layer->AddAccountDialog(), nullptr);
}

// A reply whose result property is untouched is a failure: the property's default would read
// as success.
TEST_F(NotificationLayer, ARequestWhoseReplyLeavesTheResultUntouchedFails) {
  struct Case {
    const char* What;
    bool MainProcess;
    std::function<void(TkwmAddMetroAccount&)> AddAccount;
    std::function<void(TkwmMetroUnlockMessage&)> Unlock;
    TAddMetroAccountResult AddResult;
    TMetroApplyPasswordResult UnlockResult;
    std::u16string Error;
  };
  const Case cases[] = {
      {"no main process", false, {}, {}, arFail, aprFatalError, u""},
      {"a reply that changes nothing", true, {}, {}, arFail, aprFatalError, u""},
      {"a reply with an error text alone", true,
       [](TkwmAddMetroAccount& A) { A.SetAddMetroAccountErrorString(u"no result"); },
       [](TkwmMetroUnlockMessage& A) { A.SetErrorString(u"no result"); }, arFail, aprFatalError,
       u"no result"},
      {"a reply of success", true, [](TkwmAddMetroAccount& A) { A.SetAddMetroAccountResult(arOk); },
       [](TkwmMetroUnlockMessage& A) { A.SetApplyPasswordResult(aprOk); }, arOk, aprOk, u""},
      {"a refusal with a reason", true,
       [](TkwmAddMetroAccount& A) {
         A.SetAddMetroAccountResult(arAccessDenied);
         A.SetAddMetroAccountErrorString(u"read-only store");
       },
       [](TkwmMetroUnlockMessage& A) {
         A.SetApplyPasswordResult(aprError);
         A.SetErrorString(u"read-only store");
       },
       arAccessDenied, aprError, u"read-only store"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TScene scene;
    if (!c.MainProcess) scene.Layer->SetMainProcess(nullptr);
    scene.Main.OnAddAccount = c.AddAccount;
    scene.Main.OnUnlock = c.Unlock;
    ASSERT_TRUE(scene.AddAccount());
    std::u16string error = u"stale";
    EXPECT_EQ(scene.Dialogs->LastAddAccount()->PressSave(&error), c.AddResult);
    EXPECT_EQ(error, c.Error);
    ASSERT_TRUE(scene.Layer->ShowMasterPasswordDialog(true));
    auto* unlock = scene.Dialogs->LastMasterPassword();
    EXPECT_EQ(unlock->PressUnlock(u"master"), c.UnlockResult);
    EXPECT_EQ(unlock->ErrorShown, c.UnlockResult == aprError ? c.Error : u"");
    if (c.MainProcess) {
      EXPECT_EQ(scene.Main.LastPassword, u"master") << "deciphered as sent";
    }
  }
}

TEST_F(NotificationLayer, TheMainProcessClosingTheMasterPasswordDialogDuringItsRequestWaitsForTheReply) {
  ASSERT_TRUE(Layer->ShowMasterPasswordDialog(true));
  auto* dialog = Dialogs->LastMasterPassword();
  bool endedDuringTheWait = true;
  Main.OnUnlock = [&](TkwmMetroUnlockMessage& ARequest) {
    // The main process unlocks and closes the dialog before its reply is in.
    EXPECT_TRUE(Layer->ShowMasterPasswordDialog(false));
    endedDuringTheWait = dialog->Ended();
    EXPECT_EQ(Layer->MasterPasswordDialog(), dialog) << "still the open dialog";
    EXPECT_TRUE(Layer->ShowMasterPasswordDialog(true)) << "shown again, not made again";
    EXPECT_TRUE(Layer->ShowMasterPasswordDialog(false));
    ARequest.SetApplyPasswordResult(aprOk);
  };
  EXPECT_EQ(dialog->PressUnlock(u"master"), aprOk);
  EXPECT_FALSE(endedDuringTheWait);
  EXPECT_TRUE(dialog->Ended()) << "ended once the reply was in";
  EXPECT_EQ(Layer->MasterPasswordDialog(), nullptr);
  EXPECT_EQ(Dialogs->MasterPassword.size(), 1u);
  EXPECT_FALSE(Layer->ShowMasterPasswordDialog(false));
}

TEST_F(NotificationLayer, TheMainProcessReopeningTheMasterPasswordDialogDuringItsRequestKeepsIt) {
  ASSERT_TRUE(Layer->ShowMasterPasswordDialog(true));
  auto* dialog = Dialogs->LastMasterPassword();
  Main.OnUnlock = [&](TkwmMetroUnlockMessage& ARequest) {
    EXPECT_TRUE(Layer->ShowMasterPasswordDialog(false));
    EXPECT_TRUE(Layer->ShowMasterPasswordDialog(true));
    ARequest.SetApplyPasswordResult(aprError);
    ARequest.SetErrorString(u"wrong");
  };
  EXPECT_EQ(dialog->PressUnlock(u"guess"), aprError);
  EXPECT_FALSE(dialog->Ended());
  EXPECT_EQ(dialog->ErrorShown, u"wrong");
  EXPECT_EQ(Layer->MasterPasswordDialog(), dialog);
}

TEST_F(NotificationLayer, AUsersCloseOrACloseGUIDuringAnAddAccountSaveWaitsForTheReply) {
  struct Case {
    const char* What;
    TAddMetroAccountResult Reply;
  };
  for (const Case c : {Case{"a failed save", arFail}, Case{"a save that succeeded", arOk}}) {
    SCOPED_TRACE(c.What);
    TScene scene;
    ASSERT_TRUE(scene.Choose(ThreeLogins));
    ASSERT_TRUE(scene.AddAccount());
    auto* dialog = scene.Dialogs->LastAddAccount();
    bool refused = false;
    bool endedDuringTheWait = true;
    scene.Main.OnAddAccount = [&](TkwmAddMetroAccount& ARequest) {
      // Focus moves on and the user closes the dialog, both while the main process answers.
      EXPECT_TRUE(scene.Layer->CloseGUI(Form, u""));
      refused = !dialog->UserClose();
      endedDuringTheWait = dialog->Ended();
      ARequest.SetAddMetroAccountResult(c.Reply);
    };
    EXPECT_EQ(dialog->PressSave(), c.Reply);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(endedDuringTheWait);
    EXPECT_TRUE(dialog->Ended()) << "the close was carried out once the reply was in";
    EXPECT_EQ(scene.Open(), "");
    EXPECT_TRUE(scene.Dialogs->LastChooseLogin()->Ended()) << "the focus moving on closed the other dialog";
  }
}

TEST_F(NotificationLayer, AUsersCloseOutsideASaveClosesTheAddAccountDialogAtOnce) {
  ASSERT_TRUE(AddAccount());
  EXPECT_TRUE(Dialogs->LastAddAccount()->UserClose());
  EXPECT_EQ(Layer->AddAccountDialog(), nullptr);
  EXPECT_EQ(Main.AddAccountRequests, 0) << "nothing is sent";
}

TEST_F(NotificationLayer, DestructionEndsTheDialogsChooseLoginThenMasterPasswordThenAddAccount) {
  ASSERT_TRUE(Choose(ThreeLogins));
  ASSERT_TRUE(AddAccount());
  ASSERT_TRUE(Layer->ShowMasterPasswordDialog(true));
  const auto journal = Dialogs->Journal;
  journal->clear();
  Layer.reset();
  EXPECT_EQ(*journal,
            (std::vector<std::string>{"choose-login ended", "master-password ended", "add-account ended"}));
}

TEST(NotificationClass, TheAccessorRaisesWithoutAClassAndMakesOneInstance) {
  FreeMetroNotification();
  SetMetroNotificationClass(nullptr);
  try {
    MetroNotification();
    ADD_FAILURE() << "no class, yet an instance";
  } catch (const EMetroNotification& error) {
    EXPECT_EQ(error.Message(), u"MetroNotification class not specified");
  }
  SetMetroNotificationClass([]() -> std::unique_ptr<TMetroNotification> {
    return std::make_unique<TMetroLocalNotification>(std::make_unique<TFakeDialogs>());
  });
  TMetroNotification& first = MetroNotification();
  EXPECT_EQ(&MetroNotification(), &first);
  EXPECT_NE(dynamic_cast<TMetroLocalNotification*>(&first), nullptr);
  FreeMetroNotification();
  SetMetroNotificationClass(nullptr);
}

}  // namespace
}  // namespace kw::metro_ui
