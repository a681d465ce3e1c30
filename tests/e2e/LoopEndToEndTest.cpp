// The loop the scene plays, a step at a time, among real processes under Wine: kwcore.exe
// plays the main process's side from the store in LoopStore.h, TileAgent.exe shows its real
// dialogs, and the test is the user, working the sign-in application and the dialogs through
// their controls. Every test ends every process and checks its exit code.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AgentDialogs.h"
#include "AgentScene.h"
#include "LoopStore.h"
#include "PropertyJson.h"
#include "metro_ui/win32/AddAccountDialog.h"
#include "metro_ui/win32/ChooseLoginDialog.h"
#include "metro_ui/win32/MasterPasswordDialog.h"

namespace kw::e2e {
namespace {

using nlohmann::json;
using signin::IdLogin;
using signin::IdPassword;
using signin::IdSubmit;
using TAddAccount = metro_ui::TfrmMetroAddAccount;
using TChooseLogin = metro_ui::TfrmMetroChooseLogin;
using TMasterPassword = metro_ui::TfrmMetroMasterPasswordDialog;
using TStore = TLoopStore;

class LoopEndToEnd : public testing::Test {
 protected:
  void Start(bool ALocked) {
    FScene = std::make_unique<TAgentScene>(u"", LoopScenario(ALocked));
    FDialogs = std::make_unique<TAgentDialogs>(FScene->Agent().Pid());
    FScene->StartSignInApp();
  }

  // The user clicks into the password box; the agent reports the form, whose identifier and
  // password box come back.
  void Detect() {
    ClickInto(App(), IdPassword);
    const auto selected = FScene->WaitForReceived("TkwmTryToFillAccountInfo");
    const auto detected = FScene->WaitForReceived("TkwmTryToFillAccountInfo");
    ASSERT_TRUE(selected && detected);
    FFormID = kwcore::FromUtf8(PropertyValue(*detected, "ID")->get<std::string>());
    FPasswordBox = *PropertyValue(*detected, "Rect");
  }
  std::optional<json> Rule(std::string_view ARule) {
    return FScene->MainProcess().WaitFor([&](const json& ALine) {
      return ALine.value("event", "") == "loop" && ALine.value("rule", "") == ARule;
    });
  }
  std::u16string FillLine() const {
    return u"FillAuthForm: FormID: " + FFormID + u", Link: [" + metro::test::TSignInAppProcess::ImagePath() +
           u"], Result: True";
  }
  // The choose-login dialog the main process's answer opens.
  HWND ChooseLoginDialog() {
    EXPECT_TRUE(Rule("chooseLogin"));
    return FDialogs->WaitShown(TChooseLogin::WindowClassName);
  }
  // Launch on the second login, and the agent's fill of the form.
  void ChooseTheSecondLogin() {
    const HWND dialog = ChooseLoginDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(FDialogs->PressLaunch(dialog, 1));
    ASSERT_TRUE(FScene->AgentLog().WaitFor(FillLine()));
  }
  // kwcore.exe sends the agent a choose-login for the form, as the test gives it.
  void SendChooseLogin(const json& AAccount, std::string_view ALoginID = {}) {
    json properties =
        json::array({{{"class", "TtsStringProperty"}, {"name", "ID"}, {"value", kwcore::ToUtf8(FFormID)}},
                     {{"class", "TtsRectProperty"}, {"name", "Rect"}, {"value", FPasswordBox}}});
    if (!ALoginID.empty()) {
      properties.push_back({{"class", "TtsStringProperty"}, {"name", "LoginID"}, {"value", ALoginID}});
    }
    FScene->MainProcess().Command({{"command", "send"},
                                   {"class", "TkwmChooseLogin"},
                                   {"account", AAccount},
                                   {"properties", properties}});
  }
  // The application closed, the agent halted, kwcore.exe stopped: each with exit code 0.
  void ExpectEveryProcessEndsWithExitCode0() { EXPECT_TRUE(FScene->End()); }
  metro::test::TSignInAppProcess& App() { return FScene->SignInApp(); }

  std::unique_ptr<TAgentScene> FScene;
  std::unique_ptr<TAgentDialogs> FDialogs;
  std::u16string FFormID;
  json FPasswordBox;
};

TEST_F(LoopEndToEnd, AWrongMasterPasswordShowsTheMainProcesssErrorAndTheRightOneUnlocksAndClosesTheDialog) {
  Start(true);
  Detect();
  ASSERT_TRUE(Rule("unlockRequest"));
  const HWND dialog = FDialogs->WaitShown(TMasterPassword::WindowClassName);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(FDialogs->Text(dialog, TMasterPassword::IdError), u"");

  ASSERT_TRUE(FDialogs->Type(dialog, TMasterPassword::IdPassword, TStore::WrongMasterPassword));
  ASSERT_TRUE(FDialogs->Press(dialog, TMasterPassword::IdUnlock));
  EXPECT_TRUE(FDialogs->WaitText(dialog, TMasterPassword::IdError, TStore::UnlockError));
  EXPECT_EQ(FDialogs->Shown(TMasterPassword::WindowClassName), dialog) << "a wrong password keeps it open";

  ASSERT_TRUE(FDialogs->Type(dialog, TMasterPassword::IdPassword, TStore::MasterPassword));
  ASSERT_TRUE(FDialogs->Press(dialog, TMasterPassword::IdUnlock));
  EXPECT_TRUE(Rule("unlocked"));
  // The main process closes the dialog while the agent's request still waits for its answer.
  EXPECT_TRUE(FDialogs->WaitGone(TMasterPassword::WindowClassName));
  EXPECT_EQ(FScene->AgentLog().Count(u"<Incoming message>: kwmMetroUnlockRequestMessage"), 2u);
  EXPECT_EQ(FScene->AgentLog().Count(u"!!!!!!!!!!!!!! ehMasterPasswordDialogDestroy !!!!!!!!!!!!!!!!!!"), 1u);
  // The report that came while the store was locked is answered now.
  EXPECT_TRUE(ChooseLoginDialog());
  ExpectEveryProcessEndsWithExitCode0();
}

TEST_F(LoopEndToEnd, LaunchOnTheSecondLoginFillsTheFormTheDialogWasOpenedFor) {
  Start(false);
  Detect();
  const HWND dialog = ChooseLoginDialog();
  ASSERT_TRUE(dialog);
  RECT placed{};
  ::GetWindowRect(dialog, &placed);
  EXPECT_EQ(placed.left, FPasswordBox[0].get<int>() - 20);
  EXPECT_EQ(placed.top, FPasswordBox[3].get<int>() + 20);
  std::vector<std::u16string> logins;
  for (const TLoopLogin& login : TStore::Logins) logins.emplace_back(login.Login);
  EXPECT_EQ(FDialogs->Logins(dialog), logins);
  EXPECT_EQ(App().Value(IdLogin), u"") << "nothing is filled before the user chooses";

  ASSERT_TRUE(FDialogs->PressLaunch(dialog, 1));
  EXPECT_TRUE(FScene->AgentLog().WaitFor(FillLine()));
  EXPECT_TRUE(FDialogs->WaitGone(TChooseLogin::WindowClassName));
  EXPECT_EQ(App().Value(IdLogin), TStore::Logins[1].Login);
  EXPECT_EQ(App().Value(IdPassword), TStore::Logins[1].Password);
  EXPECT_EQ(FScene->AgentLog().Count(FillLine()), 1u);
  ExpectEveryProcessEndsWithExitCode0();
}

TEST_F(LoopEndToEnd, TheChooseLoginDialogClosesWhenTheFocusMovesToAnotherApplication) {
  TAnotherApplication other;
  Start(false);
  Detect();
  ASSERT_TRUE(ChooseLoginDialog());
  // Back into the form the dialog belongs to: it stays.
  const size_t handled = FScene->AgentLog().Count(u"HandleFocusChangedEvent << ");
  ClickInto(App(), IdLogin);
  ASSERT_TRUE(kw::test::PumpMessagesUntil(
      [&] { return FScene->AgentLog().Count(u"HandleFocusChangedEvent << ") > handled; }));
  // Whatever the agent's main thread does with it has been done by then.
  kw::test::PumpMessagesUntil([] { return false; }, 300);
  EXPECT_TRUE(FDialogs->Shown(TChooseLogin::WindowClassName));

  other.Activate();
  EXPECT_TRUE(FScene->AgentLog().WaitFor(u"OLD: " + FFormID + u", NEW: "));
  EXPECT_TRUE(FDialogs->WaitGone(TChooseLogin::WindowClassName));
  EXPECT_EQ(FDialogs->VisibleWindows(), 0);
  EXPECT_EQ(App().Value(IdLogin), u"") << "nothing was chosen, nothing is filled";
  ExpectEveryProcessEndsWithExitCode0();
}

TEST_F(LoopEndToEnd, AChangedLoginIsOfferedAsANewLoginOfTheAccountAndStored) {
  Start(false);
  Detect();
  ChooseTheSecondLogin();
  const std::u16string changed = u"bob.work@contoso.com";
  const std::u16string typed = u"bob-W0rk-Pa55";
  App().Type(IdLogin, changed);
  App().Invoke(IdSubmit);
  const auto asked = Rule("addMetroAccount");
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->value("mode", -1), static_cast<int>(metro_ui::amAddLogin));
  const HWND dialog = FDialogs->WaitShown(TAddAccount::WindowClassName);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(FDialogs->Text(dialog, TAddAccount::IdTitle), u"Do you want to add new login for this account?");
  EXPECT_EQ(FDialogs->Text(dialog, TAddAccount::IdAccountNameLabel), TStore::AccountName);
  EXPECT_EQ(FDialogs->Text(dialog, TAddAccount::IdLogin), changed);

  // The submitted password arrives empty under Wine: the user types it.
  ASSERT_TRUE(FDialogs->Type(dialog, TAddAccount::IdPassword, typed));
  ASSERT_TRUE(FDialogs->Press(dialog, TAddAccount::IdSave));
  const auto stored = Rule("stored");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->value("account", ""), kwcore::ToUtf8(TStore::AccountID));
  EXPECT_EQ(stored->value("login", ""), kwcore::ToUtf8(changed));
  EXPECT_EQ(stored->at("password"),
            (json{{"length", typed.size()}, {"fingerprint", kwcore::Fingerprint(typed)}}));
  EXPECT_TRUE(FDialogs->WaitGone(TAddAccount::WindowClassName)) << "the main process answered arOk";
  ExpectEveryProcessEndsWithExitCode0();
}

TEST_F(LoopEndToEnd, ClosingTheApplicationClosesTheDialogOpenForItsFormEvenWhenTheDialogHasTheForeground) {
  // kwcore.exe plays no loop here: the test gives its commands.
  FScene = std::make_unique<TAgentScene>(u"", json::object());
  FDialogs = std::make_unique<TAgentDialogs>(FScene->Agent().Pid());
  FScene->StartSignInApp();
  Detect();
  // The answer to the report, for another application's form, is carried out in a pass of the
  // agent's and fills nothing; that pass registers what the form needs to notice its window
  // going.
  ASSERT_FALSE(FScene->Fill(FFormID, u"C:\\Other\\App.exe", u"", u""));
  SendChooseLogin(LoopScenario(false).at("accounts").at(0));
  ASSERT_TRUE(FDialogs->WaitShown(TChooseLogin::WindowClassName));
  ::SetForegroundWindow(App().Window());
  App().Close();
  EXPECT_EQ(App().Process().WaitForExit(), 0u);
  // With no other window about, the system may hand the foreground to the dialog, which a
  // focus moving on would leave open, as the user works in it; its form has gone, though.
  EXPECT_TRUE(FScene->AgentLog().WaitFor(u"OLD: " + FFormID + u", NEW: "));
  EXPECT_TRUE(FDialogs->WaitGone(TChooseLogin::WindowClassName));
  EXPECT_EQ(FDialogs->VisibleWindows(), 0);
  ExpectEveryProcessEndsWithExitCode0();
}

TEST_F(LoopEndToEnd, AChooseLoginThatAnswersNoReportFillsNothingUnaskedAndAsksTheUser) {
  // kwcore.exe plays no loop here: the test gives its commands, as any local process could.
  FScene = std::make_unique<TAgentScene>(u"", json::object());
  FDialogs = std::make_unique<TAgentDialogs>(FScene->Agent().Pid());
  FScene->StartSignInApp();
  Detect();
  const std::u16string link = metro::test::TSignInAppProcess::ImagePath();
  ASSERT_TRUE(FScene->Fill(FFormID, link, u"bob@contoso.com", u"bob-Pa55")) << "the answer to the report";
  const json account = {
      {"ID", "other"},
      {"Link", kwcore::ToUtf8(link)},
      {"Name", "Someone else's"},
      {"Logins", json::array({{{"ID", "M1"}, {"Login", "mallory"}, {"Password", "not-yours"}}})}};
  SendChooseLogin(account, "M1");
  EXPECT_TRUE(
      FScene->AgentLog().WaitFor(u"No report of form " + FFormID + u" awaits an answer: the user chooses"));
  const HWND dialog = FDialogs->WaitShown(TChooseLogin::WindowClassName);
  ASSERT_TRUE(dialog) << "the user is asked";
  EXPECT_EQ(FDialogs->Logins(dialog), std::vector<std::u16string>{u"mallory"});
  EXPECT_EQ(App().Value(IdLogin), u"bob@contoso.com") << "nothing written unasked";
  EXPECT_EQ(App().Value(IdPassword), u"bob-Pa55");
  ::SendMessageTimeoutW(dialog, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 2000, nullptr);
  EXPECT_TRUE(FDialogs->WaitGone(TChooseLogin::WindowClassName));
  ExpectEveryProcessEndsWithExitCode0();
}

TEST_F(LoopEndToEnd, NoPasswordOfTheWholeLoopIsInEitherLogBeyondLengthAndFingerprint) {
  Start(true);
  Detect();
  const HWND unlock = FDialogs->WaitShown(TMasterPassword::WindowClassName);
  ASSERT_TRUE(unlock);
  FDialogs->Type(unlock, TMasterPassword::IdPassword, TStore::WrongMasterPassword);
  FDialogs->Press(unlock, TMasterPassword::IdUnlock);
  ASSERT_TRUE(FDialogs->WaitText(unlock, TMasterPassword::IdError, TStore::UnlockError));
  FDialogs->Type(unlock, TMasterPassword::IdPassword, TStore::MasterPassword);
  FDialogs->Press(unlock, TMasterPassword::IdUnlock);
  ChooseTheSecondLogin();
  const std::u16string typed = u"typed-in-the-dialog";
  App().Type(IdLogin, u"new.login@contoso.com");
  App().Invoke(IdSubmit);
  const HWND save = FDialogs->WaitShown(TAddAccount::WindowClassName);
  ASSERT_TRUE(save);
  FDialogs->Type(save, TAddAccount::IdPassword, typed);
  FDialogs->Press(save, TAddAccount::IdSave);
  ASSERT_TRUE(Rule("stored"));

  // Read while kwcore.exe, whose log goes with it, still runs.
  const std::u16string agentLog = FScene->AgentLog().Text();
  const std::string mainLog =
      ReadWholeFile(reinterpret_cast<const wchar_t*>(FScene->MainProcess().LogPath().c_str()));
  ASSERT_NE(agentLog.find(u"FillAuthForm"), std::u16string::npos) << "the agent's log has the loop in it";
  std::vector<std::u16string_view> secrets = {TStore::MasterPassword, TStore::WrongMasterPassword, typed};
  for (const TLoopLogin& login : TStore::Logins) secrets.push_back(login.Password);
  for (const std::u16string_view secret : secrets) {
    SCOPED_TRACE(kwcore::ToUtf8(secret));
    EXPECT_EQ(agentLog.find(secret), std::u16string::npos);
    EXPECT_EQ(mainLog.find(kwcore::ToUtf8(secret)), std::string::npos);
  }
  // The main process's log has them as length and fingerprint.
  for (const std::u16string_view secret : {TStore::MasterPassword, std::u16string_view(typed)}) {
    EXPECT_NE(mainLog.find(kwcore::Fingerprint(secret)), std::string::npos) << kwcore::ToUtf8(secret);
  }
  ExpectEveryProcessEndsWithExitCode0();
}

}  // namespace
}  // namespace kw::e2e
