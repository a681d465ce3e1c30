// kwcore.exe playing the main process's side of the loop, with this process as the agent,
// each a real process under Wine: the reports and submits this process sends get the
// commands the scenario's store calls for, the unlock comes first when the store is
// locked, and what the user saves is stored.
// Before the headers that declare GetClassName, which <windows.h> renames.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "metro_ui/AccountValues.h"
#include "metro_ui/MetroLocalNotification.h"
#include "metro_ui/MetroMessages.h"
#include "metro_ui/NotificationFakes.h"
#include "security/CpxProvider.h"
#include "support/win32/MessagePump.h"
#include "support/win32/ReferenceMainProcess.h"
#include "support/win32/TestExchangeRecords.h"
#include "transport/win32/KeywardDispatcher.h"
#include "transport/win32/WinTransportFixture.h"
#include "util/TextConversion.h"

namespace kw::metro_ui {
namespace {

using kw::test::TReferenceMainProcess;
using nlohmann::json;
using transport::KeywardDispatcher;

constexpr TRect PasswordBox{433, 350, 933, 382};

// The scenario's store: the mail application's account with two logins.
json MailAccount() {
  return {{"ID", "acc-mail"},
          {"Link", "C:\\Apps\\Mail.exe"},
          {"Name", "Mail"},
          {"AutoSubmitLoginID", "L1"},
          {"Logins", json::array({{{"ID", "L1"}, {"Login", "alice"}, {"Password", "alice-pw"}},
                                  {{"ID", "L2"}, {"Login", "bob"}, {"Password", "bob-pw"}}})}};
}

// The commands the main process sends to this process, each in one line.
class TCommands {
 public:
  explicit TCommands(transport::TtsCustomListener& AListener) : FListener(AListener) {
    FListener.Subscribe<TkwmChooseLogin>(
        transport::TtsMessageEvent<TkwmChooseLogin>::Bind<&TCommands::ehChooseLogin>(this));
    FListener.Subscribe<TkwmAddMetroAccount>(
        transport::TtsMessageEvent<TkwmAddMetroAccount>::Bind<&TCommands::ehAddMetroAccount>(this));
    FListener.Subscribe<TkwmMetroUnlockRequestMessage>(
        transport::TtsMessageEvent<TkwmMetroUnlockRequestMessage>::Bind<&TCommands::ehUnlockRequest>(this));
  }
  ~TCommands() { FListener.UnsubscribeAll(); }

  // Waits until ACount commands have come.
  bool WaitFor(size_t ACount) {
    return kw::test::PumpMessagesUntil([&] { return Lines.size() >= ACount; });
  }

  std::vector<std::u16string> Lines;
  // The last choose-login's account.
  test::TAccountValues Account;

 private:
  static std::u16string RectText(const TRect& ARect) {
    return Utf8ToUtf16(std::to_string(ARect.Left) + "," + std::to_string(ARect.Top) + "," +
                       std::to_string(ARect.Right) + "," + std::to_string(ARect.Bottom))
        .value_or(u"");
  }
  void ehChooseLogin(TkwmChooseLogin& AMessage) {
    Account = test::ValuesOf(AMessage.Account());
    Lines.push_back(u"ChooseLogin " + AMessage.ID() + u" " + RectText(AMessage.ControlRect()) + u" " +
                    Account.ID + u" [" + AMessage.LoginID() + u"]");
  }
  void ehAddMetroAccount(TkwmAddMetroAccount& AMessage) {
    const TAddMetroAccountMode mode = AMessage.AddMetroAccountMode().value_or(amChangePassword);
    Lines.push_back(std::u16string(mode == amAddAccount ? u"AddAccount " : u"AddLogin ") + AMessage.ID() +
                    u" " + AMessage.Link() + u" " + AMessage.Name() + u" " + AMessage.Login() + u":" +
                    AMessage.Password());
  }
  void ehUnlockRequest(TkwmMetroUnlockRequestMessage& AMessage) {
    Lines.push_back(AMessage.ShowDialog() ? u"UnlockRequest open" : u"UnlockRequest close");
  }

  transport::TtsCustomListener& FListener;
};

class MetroLoop : public transport::test::TWinTransportTest {
 protected:
  MetroLoop() {
    security::RegisterCpxSecurityProvider();
    RegisterMetroMessages();
  }

  json Scenario(json ALoop) const {
    return {{"captionButtonSection", Utf16ToUtf8(FRecords.CaptionButtonName)},
            {"masterPassword", "correct horse"},
            {"accounts", json::array({MailAccount()})},
            {"loop", std::move(ALoop)}};
  }
  static void Report(std::u16string_view AID, std::u16string_view ALink, bool APasswordSelected) {
    TkwmTryToFillAccountInfo report;
    report.SetID(AID);
    report.SetLink(ALink);
    report.SetName(u"Sign in");
    report.SetControlRect(PasswordBox);
    report.SetShowChooseLoginDialogOnly(APasswordSelected);
    ASSERT_TRUE(KeywardDispatcher().Dispatch(&report));
  }
  static void Submit(std::u16string_view AID, std::u16string_view ALink, std::u16string_view ALogin) {
    TkwmMetroInvokedEvent submit;
    submit.SetID(AID);
    submit.SetLink(ALink);
    submit.SetName(u"Sign in");
    submit.SetLogin(ALogin);
    submit.SetPassword(u"typed-pw");
    ASSERT_TRUE(KeywardDispatcher().Dispatch(&submit));
  }
  // As the notification layer sends it: the result preset to a failure.
  static std::unique_ptr<TkwmAddMetroAccount> Save(std::u16string_view ALink, std::u16string_view ALogin) {
    auto request = std::make_unique<TkwmAddMetroAccount>();
    request->SetID(u"form-9");
    request->SetLink(ALink);
    request->SetName(u"My news");
    request->SetLogin(ALogin);
    request->SetPassword(u"saved-pw");
    request->SetAddMetroAccountResult(arFail);
    EXPECT_TRUE(KeywardDispatcher().Dispatch(request.get()));
    return request;
  }
  static TMetroApplyPasswordResult Unlock(std::u16string_view APassword, std::u16string* AError = nullptr) {
    TkwmMetroUnlockMessage request;
    request.SetPassword(APassword);
    request.SetApplyPasswordResult(aprFatalError);
    EXPECT_TRUE(KeywardDispatcher().Dispatch(&request));
    if (AError) *AError = request.ErrorString();
    return request.ApplyPasswordResult();
  }

  const kw::test::TTestExchangeRecords FRecords;
  TCommands FCommands{Listener()};
};

TEST_F(MetroLoop, AReportOfAStoredAccountsFormAnswersOnceWithTheAccountAndTheReportsRectangle) {
  TReferenceMainProcess core(Scenario(json::object()));
  Report(u"form-1", u"C:\\Apps\\Other.exe", true);  // no such account
  Report(u"form-2", u"c:\\apps\\mail.exe", true);   // the Link in another letter case
  Report(u"form-2", u"C:\\Apps\\Mail.exe", false);  // the same form detected: asked already
  Report(u"form-3", u"C:\\Apps\\Mail.exe", false);
  ASSERT_TRUE(FCommands.WaitFor(2));
  EXPECT_EQ(FCommands.Lines,
            (std::vector<std::u16string>{u"ChooseLogin form-2 433,350,933,382 acc-mail []",
                                         u"ChooseLogin form-3 433,350,933,382 acc-mail []"}));
  EXPECT_EQ(FCommands.Account,
            (test::TAccountValues{u"acc-mail",
                                  u"C:\\Apps\\Mail.exe",
                                  u"Mail",
                                  u"L1",
                                  false,
                                  {{u"L1", u"alice", u"alice-pw"}, {u"L2", u"bob", u"bob-pw"}}}));
  // The password box selected again is asked again.
  Report(u"form-3", u"C:\\Apps\\Mail.exe", true);
  ASSERT_TRUE(FCommands.WaitFor(3));
}

TEST_F(MetroLoop, TheLoginToUseTravelsWhenTheScenarioNamesOne) {
  TReferenceMainProcess core(Scenario({{"chooseLoginID", "L2"}}));
  Report(u"form-2", u"C:\\Apps\\Mail.exe", true);
  ASSERT_TRUE(FCommands.WaitFor(1));
  EXPECT_EQ(FCommands.Lines[0], u"ChooseLogin form-2 433,350,933,382 acc-mail [L2]");
}

TEST_F(MetroLoop, ASubmitTheStoreDoesNotKnowAsksToSaveItAndTheSaveIsStored) {
  TReferenceMainProcess core(Scenario(json::object()));
  Submit(u"form-7", u"C:\\Apps\\News.exe", u"erin");
  Submit(u"form-2", u"C:\\Apps\\Mail.exe", u"zed");
  Submit(u"form-2", u"C:\\Apps\\Mail.exe", u"alice");  // a login the account has
  Report(u"form-2", u"C:\\Apps\\Mail.exe", true);      // the last command to come
  ASSERT_TRUE(FCommands.WaitFor(3));
  EXPECT_EQ(FCommands.Lines,
            (std::vector<std::u16string>{u"AddAccount form-7 C:\\Apps\\News.exe Sign in erin:typed-pw",
                                         u"AddLogin form-2 C:\\Apps\\Mail.exe Mail zed:typed-pw",
                                         u"ChooseLogin form-2 433,350,933,382 acc-mail []"}));

  const auto saved = Save(u"C:\\Apps\\News.exe", u"erin");
  EXPECT_EQ(saved->AddMetroAccountResult(), arOk);
  EXPECT_EQ(saved->AddMetroAccountErrorString(), u"");
  FCommands.Lines.clear();
  // Known now: the same submit asks for nothing, and the application's form gets the new
  // account, its only login the one to use.
  Submit(u"form-7", u"C:\\Apps\\News.exe", u"erin");
  Report(u"form-8", u"C:\\Apps\\News.exe", false);
  ASSERT_TRUE(FCommands.WaitFor(1));
  ASSERT_EQ(FCommands.Lines.size(), 1u);
  EXPECT_EQ(FCommands.Account.Name, u"My news");
  ASSERT_EQ(FCommands.Account.Logins.size(), 1u);
  EXPECT_EQ(FCommands.Account.Logins[0].Login, u"erin");
  EXPECT_EQ(FCommands.Account.Logins[0].Password, u"saved-pw");
  EXPECT_EQ(FCommands.Account.AutoSubmitLoginID, FCommands.Account.Logins[0].ID);
  // What kwcore logged holds the passwords only as length and fingerprint.
  for (const json& line : core.Lines()) {
    for (const char* clear : {"typed-pw", "saved-pw", "alice-pw"}) {
      EXPECT_EQ(line.dump().find(clear), std::string::npos) << line;
    }
  }
}

TEST_F(MetroLoop, ALockedStoreAsksForTheMasterPasswordFirstAndAnswersTheLastReportOnceUnlocked) {
  TReferenceMainProcess core(Scenario({{"locked", true}}));
  Report(u"form-2", u"C:\\Apps\\Mail.exe", true);
  Report(u"form-3", u"C:\\Apps\\Mail.exe", false);   // asked already
  Submit(u"form-3", u"C:\\Apps\\Mail.exe", u"zed");  // the store cannot tell
  ASSERT_TRUE(FCommands.WaitFor(1));
  EXPECT_EQ(FCommands.Lines, (std::vector<std::u16string>{u"UnlockRequest open"}));
  const auto refused = Save(u"C:\\Apps\\News.exe", u"erin");
  EXPECT_EQ(refused->AddMetroAccountResult(), arFail);
  EXPECT_EQ(refused->AddMetroAccountErrorString(), u"The store is locked");

  std::u16string error;
  EXPECT_EQ(Unlock(u"wrong horse", &error), aprError);
  EXPECT_EQ(error, u"The master password is not correct");
  EXPECT_EQ(Unlock(u"correct horse"), aprOk);
  ASSERT_TRUE(FCommands.WaitFor(3));
  EXPECT_EQ(FCommands.Lines,
            (std::vector<std::u16string>{u"UnlockRequest open", u"UnlockRequest close",
                                         u"ChooseLogin form-3 433,350,933,382 acc-mail []"}));
  // Open: a second right password changes nothing.
  EXPECT_EQ(Unlock(u"correct horse"), aprOk);
  Report(u"form-4", u"C:\\Apps\\Mail.exe", true);
  ASSERT_TRUE(FCommands.WaitFor(4));
  EXPECT_EQ(FCommands.Lines.back(), u"ChooseLogin form-4 433,350,933,382 acc-mail []");
}

// The notification layer with dialogs a test presses, against kwcore: the unlock request
// waits while this thread goes on serving the main process's commands, the main process
// closes the dialog during that wait, and the choose-login that follows fills the form.
TEST_F(MetroLoop, TheNotificationLayerPlaysTheUnlockAndTheChoiceAgainstTheMainProcess) {
  TReferenceMainProcess core(Scenario({{"locked", true}}));
  auto dialogs = std::make_unique<test::TFakeDialogs>();
  test::TFakeDialogs& fakes = *dialogs;
  test::TFakeAgent agent;
  TMetroLocalNotification layer(std::move(dialogs));
  layer.SetMainProcess(&KeywardDispatcher());
  layer.SetOwnProcess(agent.Factory(), ::GetCurrentProcessId());
  layer.SubscribeCommands(Listener());

  Report(u"form-2", u"C:\\Apps\\Mail.exe", true);
  ASSERT_TRUE(kw::test::PumpMessagesUntil([&] { return layer.MasterPasswordDialog() != nullptr; }));
  test::TFakeMasterPasswordDialog& unlock = *fakes.LastMasterPassword();
  EXPECT_EQ(unlock.PressUnlock(u"wrong horse"), aprError);
  EXPECT_EQ(unlock.ErrorShown, u"The master password is not correct");
  EXPECT_FALSE(unlock.Ended());
  EXPECT_EQ(unlock.PressUnlock(u"correct horse"), aprOk);
  ASSERT_TRUE(kw::test::PumpMessagesUntil([&] { return unlock.Ended(); })) << "closed by the main process";
  EXPECT_EQ(layer.MasterPasswordDialog(), nullptr);

  ASSERT_TRUE(kw::test::PumpMessagesUntil([&] { return layer.ChooseLoginDialog() != nullptr; }));
  test::TFakeChooseLoginDialog& choose = *fakes.LastChooseLogin();
  EXPECT_EQ(choose.Form, u"form-2");
  EXPECT_EQ(choose.ShownAt, PasswordBox);
  choose.PressLaunch(1);
  ASSERT_EQ(agent.Fills.size(), 1u);
  EXPECT_EQ(agent.Fills[0].ID, u"form-2");
  EXPECT_EQ(agent.Fills[0].Login, u"bob");
  EXPECT_EQ(agent.Fills[0].Password, u"bob-pw");
  layer.UnsubscribeCommands();
}

}  // namespace
}  // namespace kw::metro_ui
