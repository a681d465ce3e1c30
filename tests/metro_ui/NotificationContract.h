#pragma once

// The notification layer over one kind of dialogs, worked by a user of that kind: the same
// cases hold for the fakes that the layer's own tests use and for the real windows, so that
// what those tests show of the layer holds for the program. The cases are where the two could
// differ: when a dialog ends for the layer, what the user's close does while a request of the
// dialog waits, what the dialogs show and hand back.
//
// TUser makes the dialogs and works them as a user would:
//   std::unique_ptr<IMetroDialogs> MakeDialogs();
//   void PressLaunch(int32_t AIndex);          the choose-login dialog's row AIndex
//   void CloseChooseLogin();
//   void FocusChooseLogin();                   the dialog becomes the foreground window
//   void FocusAnotherApplication();            another program's window becomes it
//   void EnterMasterPassword(std::u16string_view);   types it and presses Unlock
//   void CloseMasterPassword();                Cancel
//   std::u16string MasterPasswordError();      the error the dialog shows
//   void TypeLogin(std::u16string_view);       into the add-account dialog's login box
//   void PressSave();
//   void CloseAddAccount();                    Cancel
//   bool Shown(TDialogKind);                   a dialog of that kind is on the screen
//   void Settle();                             the dialogs take what they were asked to do
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "metro_ui/AccountValues.h"
#include "metro_ui/MetroLocalNotification.h"
#include "metro_ui/NotificationFakes.h"
#include "security/CpxProvider.h"
#include "support/CapturingTraceListener.h"
#include "support/TestClock.h"

namespace kw::metro_ui::test {

enum class TDialogKind { ChooseLogin, AddAccount, MasterPassword };

template <class TUser>
class NotificationContract : public testing::Test {
 protected:
  static constexpr TRect PasswordBox{500, 280, 800, 300};
  static constexpr std::u16string_view Form = u"42.7";
  static constexpr std::u16string_view WrongPassword = u"The master password is not correct";

  NotificationContract() {
    security::RegisterCpxSecurityProvider();
    Layer = std::make_unique<TMetroLocalNotification>(User.MakeDialogs());
    Layer->SetMainProcess(&Main.Dispatcher());
    Layer->SetOwnProcess(Agent.Factory(), 4242);
  }
  ~NotificationContract() override {
    Layer.reset();
    User.Settle();
  }

  static TAccountValues ThreeLogins() {
    return {u"acc-3", u"app://mail",
            u"Mail",  u"L3",
            false,    {{u"L1", u"alice", u"pw-1"}, {u"L2", u"bob", u"pw-2"}, {u"L3", u"carol", u"pw-3"}}};
  }
  bool Choose() { return Layer->ChooseLogin(Form, *MakeAccount(ThreeLogins()), PasswordBox, u""); }
  bool AddLogin() {
    return Layer->AddNewAccount(amAddLogin, Form, u"app://mail", u"Mail", u"erin", u"typed-pw");
  }
  // How often the layer heard of a dialog's end, from its trace.
  size_t DestroyTraces(std::u16string_view AHandler) {
    const std::u16string line = u"!!!!!!!!!!!!!! " + std::u16string(AHandler) + u" !!!!!!!!!!!!!!!!!!";
    size_t count = 0;
    for (const std::u16string& each : kw::test::AgentTraceLines(Trace)) count += each == line ? 1 : 0;
    return count;
  }

  kw::test::TTestClock Clock{1000000};
  kw::test::TCapturingTraceListener Trace{u"NotificationContract"};
  TUser User;
  TFakeMainProcess Main;
  TFakeAgent Agent;
  // Last, so that it goes first: the dialogs end before the user that works them.
  std::unique_ptr<TMetroLocalNotification> Layer;
};

TYPED_TEST_SUITE_P(NotificationContract);

TYPED_TEST_P(NotificationContract, LaunchOnTheSecondLoginFillsItAndTheDialogHasEndedWhenThePressReturns) {
  ASSERT_TRUE(this->Choose());
  EXPECT_TRUE(this->User.Shown(TDialogKind::ChooseLogin));
  this->User.PressLaunch(1);
  EXPECT_EQ(this->Layer->ChooseLoginDialog(), nullptr);
  EXPECT_EQ(this->DestroyTraces(u"ehChooseLoginDialogDestroy"), 1u);
  ASSERT_EQ(this->Agent.Fills.size(), 1u);
  EXPECT_EQ(this->Agent.Fills[0].ID, this->Form);
  EXPECT_EQ(this->Agent.Fills[0].Login, u"bob");
  EXPECT_EQ(this->Agent.Fills[0].Password, u"pw-2");
  this->User.Settle();
  EXPECT_FALSE(this->User.Shown(TDialogKind::ChooseLogin));
  // The interval counts from the dialog's end.
  this->Clock.Advance(1999);
  EXPECT_FALSE(this->Choose());
  this->Clock.Advance(2000);
  EXPECT_TRUE(this->Choose());
}

TYPED_TEST_P(NotificationContract, TheUsersCloseEndsTheChooseLoginDialogAtOnceAndFillsNothing) {
  ASSERT_TRUE(this->Choose());
  this->User.CloseChooseLogin();
  EXPECT_EQ(this->Layer->ChooseLoginDialog(), nullptr);
  EXPECT_EQ(this->DestroyTraces(u"ehChooseLoginDialogDestroy"), 1u);
  EXPECT_TRUE(this->Agent.Fills.empty());
  this->User.Settle();
  EXPECT_FALSE(this->User.Shown(TDialogKind::ChooseLogin));
}

TYPED_TEST_P(NotificationContract,
             TheChooseLoginDialogStaysInTheForegroundAndClosesWhenAnotherApplicationHasIt) {
  ASSERT_TRUE(this->Choose());
  this->User.FocusChooseLogin();
  EXPECT_TRUE(this->Layer->CloseGUI(this->Form, u""));
  EXPECT_FALSE(this->Layer->CloseGUI(this->Form, this->Form));
  EXPECT_NE(this->Layer->ChooseLoginDialog(), nullptr) << "the user works in the dialog";
  this->User.FocusAnotherApplication();
  EXPECT_TRUE(this->Layer->CloseGUI(this->Form, u""));
  EXPECT_EQ(this->Layer->ChooseLoginDialog(), nullptr);
  this->User.Settle();
  EXPECT_FALSE(this->User.Shown(TDialogKind::ChooseLogin));
}

TYPED_TEST_P(NotificationContract,
             AWrongMasterPasswordShowsTheErrorAndTheMainProcessClosesTheDialogAfterTheRightOnesReply) {
  ASSERT_TRUE(this->Layer->ShowMasterPasswordDialog(true));
  EXPECT_TRUE(this->User.Shown(TDialogKind::MasterPassword));
  this->Main.OnUnlock = [this](TkwmMetroUnlockMessage& ARequest) {
    ARequest.SetApplyPasswordResult(aprError);
    ARequest.SetErrorString(this->WrongPassword);
  };
  this->User.EnterMasterPassword(u"guess");
  EXPECT_EQ(this->User.MasterPasswordError(), this->WrongPassword);
  EXPECT_EQ(this->Main.LastPassword, u"guess");

  bool shownDuringTheWait = false;
  this->Main.OnUnlock = [&](TkwmMetroUnlockMessage& ARequest) {
    // The main process closes the dialog before its reply is in, and the wait goes on.
    EXPECT_TRUE(this->Layer->ShowMasterPasswordDialog(false));
    this->User.Settle();
    shownDuringTheWait = this->User.Shown(TDialogKind::MasterPassword);
    EXPECT_EQ(this->DestroyTraces(u"ehMasterPasswordDialogDestroy"), 0u);
    ARequest.SetApplyPasswordResult(aprOk);
  };
  this->User.EnterMasterPassword(u"correct horse");
  EXPECT_TRUE(shownDuringTheWait);
  EXPECT_EQ(this->Layer->MasterPasswordDialog(), nullptr);
  EXPECT_EQ(this->DestroyTraces(u"ehMasterPasswordDialogDestroy"), 1u) << "ended as the press returned";
  this->User.Settle();
  EXPECT_FALSE(this->User.Shown(TDialogKind::MasterPassword));
  EXPECT_TRUE(this->Layer->ShowMasterPasswordDialog(true)) << "the main process closed it, not the user";
}

TYPED_TEST_P(NotificationContract, TheUsersCloseDuringAnUnlockIsCarriedOutOnceTheReplyIsIn) {
  ASSERT_TRUE(this->Layer->ShowMasterPasswordDialog(true));
  bool shownDuringTheWait = false;
  this->Main.OnUnlock = [&](TkwmMetroUnlockMessage& ARequest) {
    this->User.CloseMasterPassword();
    this->User.Settle();
    shownDuringTheWait = this->User.Shown(TDialogKind::MasterPassword);
    ARequest.SetApplyPasswordResult(aprError);
    ARequest.SetErrorString(this->WrongPassword);
  };
  this->User.EnterMasterPassword(u"guess");
  EXPECT_TRUE(shownDuringTheWait);
  EXPECT_EQ(this->Layer->MasterPasswordDialog(), nullptr);
  this->User.Settle();
  EXPECT_FALSE(this->User.Shown(TDialogKind::MasterPassword));
  EXPECT_FALSE(this->Layer->ShowMasterPasswordDialog(true)) << "the user closed it";
}

TYPED_TEST_P(NotificationContract, TheAddAccountDialogSavesWhatTheUserLeftAndEndsOnSuccess) {
  ASSERT_TRUE(this->AddLogin());
  EXPECT_TRUE(this->User.Shown(TDialogKind::AddAccount));
  this->User.TypeLogin(u"erin.new");
  this->Main.OnAddAccount = [](TkwmAddMetroAccount& ARequest) { ARequest.SetAddMetroAccountResult(arOk); };
  this->User.PressSave();
  EXPECT_EQ(this->Main.AddAccountRequests, 1);
  EXPECT_EQ(this->Main.LastLogin, u"erin.new");
  EXPECT_EQ(this->Main.LastPassword, u"typed-pw");
  EXPECT_EQ(this->Main.LastName, u"Mail");
  EXPECT_EQ(this->Layer->AddAccountDialog(), nullptr);
  EXPECT_EQ(this->DestroyTraces(u"ehAddAccountFormDestroy"), 1u);
  this->User.Settle();
  EXPECT_FALSE(this->User.Shown(TDialogKind::AddAccount));
}

TYPED_TEST_P(NotificationContract,
             TheUsersCloseDuringASaveIsCarriedOutOnceTheReplyIsInAndTheFocusMovingOnLeavesIt) {
  for (const TAddMetroAccountResult reply : {arFail, arOk}) {
    SCOPED_TRACE(reply == arFail ? "a failed save" : "a save that succeeded");
    this->Clock.Advance(5000);
    ASSERT_TRUE(this->Choose());
    ASSERT_TRUE(this->AddLogin());
    this->User.FocusAnotherApplication();
    bool shownDuringTheWait = false;
    this->Main.OnAddAccount = [&](TkwmAddMetroAccount& ARequest) {
      EXPECT_TRUE(this->Layer->CloseGUI(this->Form, u""));
      this->User.CloseAddAccount();
      this->User.Settle();
      shownDuringTheWait = this->User.Shown(TDialogKind::AddAccount);
      ARequest.SetAddMetroAccountResult(reply);
    };
    this->User.PressSave();
    EXPECT_TRUE(shownDuringTheWait);
    EXPECT_EQ(this->Layer->AddAccountDialog(), nullptr);
    EXPECT_EQ(this->Layer->ChooseLoginDialog(), nullptr) << "the focus moving on closed the other dialog";
    this->User.Settle();
    EXPECT_FALSE(this->User.Shown(TDialogKind::AddAccount));
    EXPECT_FALSE(this->User.Shown(TDialogKind::ChooseLogin));
  }
}

TYPED_TEST_P(NotificationContract, TheLayersEndEndsEveryDialog) {
  ASSERT_TRUE(this->Choose());
  ASSERT_TRUE(this->AddLogin());
  ASSERT_TRUE(this->Layer->ShowMasterPasswordDialog(true));
  this->Layer.reset();
  this->User.Settle();
  for (const TDialogKind kind :
       {TDialogKind::ChooseLogin, TDialogKind::AddAccount, TDialogKind::MasterPassword}) {
    EXPECT_FALSE(this->User.Shown(kind)) << static_cast<int>(kind);
  }
}

REGISTER_TYPED_TEST_SUITE_P(
    NotificationContract, LaunchOnTheSecondLoginFillsItAndTheDialogHasEndedWhenThePressReturns,
    TheUsersCloseEndsTheChooseLoginDialogAtOnceAndFillsNothing,
    TheChooseLoginDialogStaysInTheForegroundAndClosesWhenAnotherApplicationHasIt,
    AWrongMasterPasswordShowsTheErrorAndTheMainProcessClosesTheDialogAfterTheRightOnesReply,
    TheUsersCloseDuringAnUnlockIsCarriedOutOnceTheReplyIsIn,
    TheAddAccountDialogSavesWhatTheUserLeftAndEndsOnSuccess,
    TheUsersCloseDuringASaveIsCarriedOutOnceTheReplyIsInAndTheFocusMovingOnLeavesIt,
    TheLayersEndEndsEveryDialog);

}  // namespace kw::metro_ui::test
