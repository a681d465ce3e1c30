// The four commands on a listener, as they reach the program's: each reaches its operation
// of the notification layer with the values it carries, with its trace lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "metro_ui/AccountValues.h"
#include "metro_ui/MetroNotification.h"
#include "support/CapturingTraceListener.h"
#include "transport/MemoryTransport.h"
#include "util/TextConversion.h"

namespace kw::metro_ui {
namespace {

using transport::test::TMemoryDispatcher;
using transport::test::TMemoryListener;

// Records each call of the four operations.
class TRecordingNotification final : public TMetroNotification {
 public:
  std::vector<std::u16string> Calls;
  bool MustOpenMasterPasswordDialog() const { return FMustOpenMasterPasswordDialog; }
  // As the user's close of the master-password dialog does.
  void UserClosedMasterPasswordDialog() { FMustOpenMasterPasswordDialog = false; }

 protected:
  bool DoAddNewAccount(TAddMetroAccountMode AMode, std::u16string_view AFormID, std::u16string_view ALink,
                       std::u16string_view AName, std::u16string_view ALogin,
                       std::u16string_view APassword) override {
    Calls.push_back(u"AddNewAccount " + std::u16string(1, static_cast<char16_t>(u'0' + AMode)) + u" " +
                    std::u16string(AFormID) + u" " + std::u16string(ALink) + u" " + std::u16string(AName) +
                    u" " + std::u16string(ALogin) + u" " + std::u16string(APassword));
    return true;
  }
  bool ShowChooseLoginDialog(std::u16string_view AFormID, const TMetroAccount& AAccount,
                             const TRect& AControlRect) override {
    Calls.push_back(u"ChooseLoginDialog " + std::u16string(AFormID) + u" " + AAccount.ID() + u" " +
                    Utf8ToUtf16(std::to_string(AControlRect.Left) + "," + std::to_string(AControlRect.Bottom))
                        .value_or(u""));
    return true;
  }
  bool DoCloseGUI(std::u16string_view AOldFormID, std::u16string_view ANewFormID) override {
    Calls.push_back(u"CloseGUI [" + std::u16string(AOldFormID) + u"] [" + std::u16string(ANewFormID) + u"]");
    return true;
  }
  bool DoShowMasterPasswordDialog() override {
    Calls.push_back(u"ShowMasterPasswordDialog");
    return true;
  }
  bool DoCloseMasterPasswordDialog() override {
    Calls.push_back(u"CloseMasterPasswordDialog");
    return true;
  }
};

class CommandRouting : public testing::Test {
 protected:
  CommandRouting() {
    RegisterMetroMessages();
    FListener.SetQueueEnabled(true);
    FNotification.SubscribeCommands(FListener);
  }
  void Send(transport::TtsCustomMessage& AMessage) {
    TMemoryDispatcher dispatcher(FListener);
    dispatcher.Dispatch(&AMessage);
  }

  TMemoryListener FListener;
  TRecordingNotification FNotification;
};

TEST_F(CommandRouting, EachCommandReachesItsOperationWithItsValuesAndTraces) {
  struct Case {
    const char* What;
    std::function<std::unique_ptr<transport::TtsCustomMessage>()> Make;
    std::vector<std::u16string> Calls;
    std::vector<std::u16string> Traced;
  };
  const Case cases[] = {
      {"choose-login",
       [] {
         auto message = std::make_unique<TkwmChooseLogin>();
         message->SetID(u"42.7");
         message->SetControlRect({500, 280, 800, 300});
         message->SetAccount(test::MakeAccount({u"acc-3",
                                                u"app://mail",
                                                u"Mail",
                                                u"",
                                                false,
                                                {{u"L1", u"alice", u"pw-1"}, {u"L2", u"bob", u"pw-2"}}})
                                 .get());
         return message;
       },
       {u"ChooseLoginDialog 42.7 acc-3 500,300"},
       {u"<Incoming message>: kwmChooseLogin", u"ID: [42.7], Account: [acc-3], LoginID: []",
        u"ChooseLogin >>", u"ChooseLogin << Result: True"}},
      {"focus left every form: the empty new ID reaches CloseGUI",
       [] {
         auto message = std::make_unique<TkwmMetroFormLostFocusNotifyEvent>();
         message->SetOldAuthFormID(u"42.7");
         return message;
       },
       {u"CloseGUI [42.7] []"},
       {u"<Incoming message>: kwmMetroFormLostFocusNotifyEvent"}},
      {"add-account",
       [] {
         auto message = std::make_unique<TkwmAddMetroAccount>();
         message->SetAddMetroAccountMode(amAddLogin);
         message->SetID(u"42.7");
         message->SetLink(u"app://mail");
         message->SetName(u"Mail");
         message->SetLogin(u"erin");
         message->SetPassword(u"typed-pw");
         return message;
       },
       {u"AddNewAccount 1 42.7 app://mail Mail erin typed-pw"},
       {u"<Incoming message>: kwmAddMetroAccount",
        u"Mode: 1, ID: [42.7], Link: [app://mail], Name: [Mail], Login: [erin]"}},
      {"add-account with a mode this program does not know",
       [] {
         auto message = std::make_unique<TkwmAddMetroAccount>();
         message->SetAddMetroAccountMode(static_cast<TAddMetroAccountMode>(7));
         message->SetLogin(u"erin");
         return message;
       },
       {},
       {u"<Incoming message>: kwmAddMetroAccount",
        u"TkwmAddMetroAccount.AddMetroAccountMode: unknown value 7",
        u"Mode: -1, ID: [], Link: [], Name: [], Login: [erin]",
        u"AddMetroAccountMode unknown: no dialog is opened"}},
      {"unlock request, open",
       [] { return std::make_unique<TkwmMetroUnlockRequestMessage>(); },
       {u"ShowMasterPasswordDialog"},
       {u"<Incoming message>: kwmMetroUnlockRequestMessage"}},
      {"unlock request, close",
       [] {
         auto message = std::make_unique<TkwmMetroUnlockRequestMessage>();
         message->SetShowDialog(false);
         return message;
       },
       {u"CloseMasterPasswordDialog"},
       {u"<Incoming message>: kwmMetroUnlockRequestMessage"}},
      {"a choose-login whose account does not decode",
       [] {
         auto message = std::make_unique<TkwmChooseLogin>();
         message->SetID(u"42.7");
         return message;
       },
       {},
       {u"<Incoming message>: kwmChooseLogin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    FNotification.Calls.clear();
    kw::test::TCapturingTraceListener capture(u"Routing");
    auto message = c.Make();
    Send(*message);
    EXPECT_EQ(FNotification.Calls, c.Calls);
    const auto lines = kw::test::AgentTraceLines(capture);
    ASSERT_GE(lines.size(), c.Traced.size());
    EXPECT_EQ(std::vector<std::u16string>(lines.begin(), lines.begin() + c.Traced.size()), c.Traced);
    EXPECT_EQ(FListener.Queued, 0) << "handled, not queued";
  }
}

TEST_F(CommandRouting, AnAddAccountCommandWithAnUnknownModeIsNoCommandForTheMasterPasswordRule) {
  FNotification.UserClosedMasterPasswordDialog();
  TkwmAddMetroAccount unknown;
  unknown.SetAddMetroAccountMode(static_cast<TAddMetroAccountMode>(3));
  Send(unknown);
  EXPECT_TRUE(FNotification.Calls.empty());
  EXPECT_FALSE(FNotification.MustOpenMasterPasswordDialog()) << "an ignored command asks for nothing";
  TkwmAddMetroAccount known;
  known.SetAddMetroAccountMode(amChangePassword);
  Send(known);
  EXPECT_TRUE(FNotification.MustOpenMasterPasswordDialog());
}

TEST_F(CommandRouting, AFillReachesNoneOfTheHandlers) {
  TkwmFill fill;
  fill.SetID(u"42.7");
  fill.SetLogin(u"mallory");
  Send(fill);
  EXPECT_TRUE(FNotification.Calls.empty());
  EXPECT_EQ(FListener.Queued, 1) << "nobody here handles it";
}

TEST_F(CommandRouting, UnsubscribedTheCommandsReachNothing) {
  FNotification.UnsubscribeCommands();
  TkwmMetroUnlockRequestMessage unlock;
  Send(unlock);
  EXPECT_TRUE(FNotification.Calls.empty());
  FNotification.SubscribeCommands(FListener);
  FNotification.SubscribeCommands(FListener);  // once is all
  Send(unlock);
  EXPECT_EQ(FNotification.Calls, (std::vector<std::u16string>{u"ShowMasterPasswordDialog"}));
}

}  // namespace
}  // namespace kw::metro_ui
