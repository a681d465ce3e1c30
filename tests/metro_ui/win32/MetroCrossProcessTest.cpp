// The Metro messages between this process, as the agent, and kwcore.exe, the reference
// main process, each a real process under Wine: every class crosses both ways whole, the
// main process deciphers the master password, and the agent's two requests get their
// answers while the main process's commands to the agent are served during the wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "MetroSide.h"
#include "PropertyJson.h"
#include "metro_ui/AccountValues.h"
#include "metro_ui/MessageWire.h"
#include "metro_ui/MetroMessages.h"
#include "security/CpxProvider.h"
#include "support/win32/MessagePump.h"
#include "support/win32/ReferenceMainProcess.h"
#include "support/win32/TestExchangeRecords.h"
#include "transport/FillProperties.h"
#include "transport/win32/KeywardDispatcher.h"
#include "transport/win32/WinTransportFixture.h"
#include "util/TextConversion.h"
#include "util/win32/HandleValue.h"

namespace kw::metro_ui {
namespace {

using kw::test::FindProperty;
using kw::test::TReferenceMainProcess;
using nlohmann::json;
using test::TAccountValues;
using transport::KeywardDispatcher;
using transport::TtsCustomMessage;

json Entry(const char* AClass, const char* AName, json AValue) {
  return {{"class", AClass}, {"name", AName}, {"value", std::move(AValue)}};
}

bool IsPassword(std::u16string_view AName) { return SameText(AName, u"Password"); }

const TAccountValues Account = {
    u"acc-1",
    u"app://mail",
    u"Mail \U0001F4E7",
    u"login-2",
    true,
    {{u"login-1", u"alice", u"alice's password"}, {u"login-2", u"bob", u"b\U0001F512b"}}};

// Every property set away from its default, the account and the enciphered password
// included.
void FillEveryProperty(TtsCustomMessage& AMessage) {
  transport::test::FillEveryProperty(AMessage.Properties());
  if (auto* chooseLogin = dynamic_cast<TkwmChooseLogin*>(&AMessage)) chooseLogin->SetAccount(test::MakeAccount(Account).get());
  if (auto* unlock = dynamic_cast<TkwmMetroUnlockMessage*>(&AMessage)) unlock->SetPassword(u"correct horse \U0001F40E");
}

// A send command of kwcore that makes the same message. The enciphered password is no text
// JSON holds: kwcore enciphers the clear text again.
json SendCommand(TtsCustomMessage& AMessage) {
  json command = kw::test::SendCommandFor(AMessage);
  if (auto* unlock = dynamic_cast<TkwmMetroUnlockMessage*>(&AMessage)) {
    json& entries = command.at("properties");
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const json& AEntry) { return AEntry.at("name") == "Password"; }),
                  entries.end());
    command["password"] = Utf16ToUtf8(unlock->Password());
  }
  return command;
}

// An account as a scenario of kwcore gives it, passwords in clear.
json AccountJson(const TAccountValues& AAccount) {
  json logins = json::array();
  for (const auto& login : AAccount.Logins) {
    logins.push_back({{"ID", Utf16ToUtf8(login.ID)},
                      {"Login", Utf16ToUtf8(login.Login)},
                      {"Password", Utf16ToUtf8(login.Password)}});
  }
  return {
      {"ID", Utf16ToUtf8(AAccount.ID)},     {"Link", Utf16ToUtf8(AAccount.Link)},
      {"Name", Utf16ToUtf8(AAccount.Name)}, {"AutoSubmitLoginID", Utf16ToUtf8(AAccount.AutoSubmitLoginID)},
      {"AutoSubmit", AAccount.AutoSubmit},  {"Logins", logins}};
}

// The agent's side: takes every Metro class as this process's listener receives it, keeps
// a copy of each, and answers the main process's add-account command.
class TAgent {
 public:
  explicit TAgent(transport::TtsCustomListener& AListener) : FListener(AListener) { SubscribeAll(TAll()); }
  ~TAgent() { UnsubscribeAll(TAll()); }
  TAgent(const TAgent&) = delete;
  TAgent& operator=(const TAgent&) = delete;

  struct TReceived {
    std::u16string ClassName;
    test::Bytes Properties;
    std::unique_ptr<TAccountValues> Account;
    std::u16string Password;
  };
  std::vector<TReceived> Received;

 private:
  template <class... TMessages>
  struct TClasses {};
  using TAll = TClasses<TkwmTryToFillAccountInfo, TkwmMetroInvokedEvent, TkwmChooseLogin,
                        TkwmMetroFormLostFocusNotifyEvent, TkwmFill, TkwmAddMetroAccount,
                        TkwmMetroUnlockRequestMessage, TkwmMetroUnlockMessage>;
  template <class... TMessages>
  void SubscribeAll(TClasses<TMessages...>) {
    (FListener.Subscribe<TMessages>(Event<TMessages>()), ...);
  }
  template <class... TMessages>
  void UnsubscribeAll(TClasses<TMessages...>) {
    (FListener.Unsubscribe<TMessages>(Event<TMessages>()), ...);
  }
  template <class TMessage>
  transport::TtsMessageEvent<TMessage> Event() {
    return transport::TtsMessageEvent<TMessage>::template Bind<&TAgent::Handle<TMessage>>(this);
  }

  template <class TMessage>
  void Handle(TMessage& AMessage) {
    TReceived received{std::u16string(AMessage.GetClassName()), test::AllProperties(AMessage), nullptr, u""};
    if constexpr (std::is_same_v<TMessage, TkwmChooseLogin>) {
      received.Account = std::make_unique<TAccountValues>(test::ValuesOf(AMessage.Account()));
    }
    if constexpr (std::is_same_v<TMessage, TkwmMetroUnlockMessage>) received.Password = AMessage.Password();
    Received.push_back(std::move(received));
    // As the agent's add-account dialog would answer, were it a request.
    if constexpr (std::is_same_v<TMessage, TkwmAddMetroAccount>) {
      AMessage.SetAddMetroAccountResult(arAccessDenied);
      AMessage.SetAddMetroAccountErrorString(u"denied by the agent");
    }
  }

  transport::TtsCustomListener& FListener;
};

class MetroCrossProcess : public transport::test::TWinTransportTest {
 protected:
  MetroCrossProcess() {
    security::RegisterCpxSecurityProvider();
    RegisterMetroMessages();
  }

  json Scenario(json AScenario = json::object()) const {
    AScenario["captionButtonSection"] = Utf16ToUtf8(FRecords.CaptionButtonName);
    return AScenario;
  }
  static json Received(TReferenceMainProcess& ACore, std::u16string_view AClass) {
    return ACore
        .WaitFor([&](const json& ALine) {
          return ALine.value("event", "") == "received" && ALine.value("class", "") == Utf16ToUtf8(AClass);
        })
        .value_or(json());
  }

  const kw::test::TTestExchangeRecords FRecords;
};

struct ClassCase {
  std::u16string_view name;
  std::function<std::unique_ptr<TtsCustomMessage>()> make;
  // Whether the main process sends it too. No main process sends a fill: the agent's come
  // from its own process, and one from outside is dropped.
  bool fromMainProcess = true;
};

template <class TMessage>
ClassCase Class(bool AFromMainProcess = true) {
  return {TMessage::ClassName, [] { return std::make_unique<TMessage>(); }, AFromMainProcess};
}

TEST_F(MetroCrossProcess, EveryClassCrossesToTheMainProcessAndEachItSendsBackWhole) {
  TAgent agent(Listener());
  TReferenceMainProcess core(Scenario());
  const ClassCase cases[] = {
      Class<TkwmTryToFillAccountInfo>(),
      Class<TkwmMetroInvokedEvent>(),
      Class<TkwmChooseLogin>(),
      Class<TkwmMetroFormLostFocusNotifyEvent>(),
      Class<TkwmFill>(false),
      Class<TkwmAddMetroAccount>(),
      Class<TkwmMetroUnlockRequestMessage>(),
      Class<TkwmMetroUnlockMessage>(),
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.name)));
    const std::unique_ptr<TtsCustomMessage> message = c.make();
    FillEveryProperty(*message);
    const test::Bytes properties = test::AllProperties(*message);
    ASSERT_TRUE(KeywardDispatcher().Dispatch(message.get()));
    // The main process got every property, in order, secrets only as length and fingerprint.
    const json received = Received(core, c.name);
    ASSERT_FALSE(received.is_null());
    EXPECT_EQ(received.at("properties"), kwcore::PropertiesToJson(message->Properties(), &IsPassword));
    // Nothing came back that the main process did not change.
    EXPECT_EQ(test::AllProperties(*message), properties);
    if (!c.fromMainProcess) continue;

    agent.Received.clear();
    const std::vector<json> lines = core.Command(SendCommand(*message));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[lines.size() - 2].value("ok", false)) << lines[lines.size() - 2];
    ASSERT_TRUE(kw::test::PumpMessagesUntil([&] { return !agent.Received.empty(); }));
    ASSERT_EQ(agent.Received.size(), 1u);
    EXPECT_EQ(agent.Received[0].ClassName, c.name);
    EXPECT_EQ(agent.Received[0].Properties, properties);
  }
  // What the two requests' handler answered reached the main process.
  bool answered = false;
  for (const json& line : core.Lines()) {
    if (line.value("event", "") != "sent" || line.value("class", "") != "TkwmAddMetroAccount") continue;
    EXPECT_EQ(*FindProperty(line.at("properties"), "AddMetroAccountResult"),
              Entry("TtsDWORDProperty", "AddMetroAccountResult", arAccessDenied));
    EXPECT_EQ(*FindProperty(line.at("properties"), "AddMetroAccounterrorString"),
              Entry("TtsStringProperty", "AddMetroAccounterrorString", "denied by the agent"));
    answered = true;
  }
  EXPECT_TRUE(answered);
}

TEST_F(MetroCrossProcess, TheMainProcessDecodesTheAccountAndDeciphersTheMasterPassword) {
  TReferenceMainProcess core(Scenario({{"masterPassword", "correct horse \U0001F40E"}}));
  TkwmChooseLogin chooseLogin;
  chooseLogin.SetAccount(test::MakeAccount(Account).get());
  ASSERT_TRUE(KeywardDispatcher().Dispatch(&chooseLogin));
  const json account = Received(core, TkwmChooseLogin::ClassName).at("account");
  EXPECT_EQ(account, kwcore::AccountToJson(*test::MakeAccount(Account)));
  EXPECT_EQ(account.at("Logins").at(1).at("secret"),
            json({{"length", 4}, {"fingerprint", kwcore::Fingerprint(u"b\U0001F512b")}}));

  struct Case {
    const char16_t* password;
    bool matches;
  };
  for (const Case& c : {Case{u"correct horse \U0001F40E", true}, Case{u"Correct horse \U0001F40E", false}}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.password)));
    TkwmMetroUnlockMessage unlock;
    unlock.SetPassword(c.password);
    ASSERT_TRUE(KeywardDispatcher().Dispatch(&unlock));
    const json received = Received(core, TkwmMetroUnlockMessage::ClassName);
    const std::u16string password(c.password);
    EXPECT_EQ(
        received.at("unlock"),
        json({{"deciphered", true},
              {"password", {{"length", password.size()}, {"fingerprint", kwcore::Fingerprint(password)}}},
              {"matches", c.matches}}));
    // What travelled was not the password.
    const json* raw = FindProperty(received.at("properties"), "Password");
    ASSERT_NE(raw, nullptr);
    EXPECT_NE(raw->at("secret").at("fingerprint"), kwcore::Fingerprint(password));
    EXPECT_EQ(unlock.ApplyPasswordResult(), c.matches ? aprOk : aprError);
    EXPECT_EQ(unlock.ErrorString(), c.matches ? u"" : u"The master password is not correct");
  }
  for (const json& line : core.Lines()) {
    for (const char* clear : {"alice's password", "correct horse"}) {
      EXPECT_EQ(line.dump().find(clear), std::string::npos) << line;
    }
  }
}

// The agent's two requests wait for their answers while they go on processing window
// messages: a command the main process sends while it answers is served during the wait,
// and commands it posts meanwhile reach the agent in their order.
TEST_F(MetroCrossProcess, RequestsGetTheirAnswersWhileCommandsFromTheMainProcessAreServed) {
  TAgent agent(Listener());
  const json addAccountCommand = {
      {"command", "send"},
      {"class", "TkwmAddMetroAccount"},
      {"properties", json::array({Entry("TtsDWORDProperty", "AddMetroAccountMode", amAddLogin),
                                  Entry("TtsStringProperty", "Login", "carol")})}};
  TReferenceMainProcess core(Scenario(
      {{"masterPassword", "correct horse"},
       {"unlockErrorString", "Wrong \U0001F511"},
       {"accounts", json::array({AccountJson(Account)})},
       {"answers",
        json::array(
            {{{"class", "TkwmAddMetroAccount"},
              {"send",
               json::array({{{"command", "send"},
                             {"class", "TkwmMetroUnlockRequestMessage"},
                             {"properties", json::array({Entry("TtsBooleanProperty", "ShowDialog", false)})}},
                            {{"command", "send"},
                             {"class", "TkwmChooseLogin"},
                             {"account", "acc-1"},
                             {"properties", json::array({Entry("TtsStringProperty", "ID", "form-7")})}}})},
              {"result", json::array({Entry("TtsDWORDProperty", "AddMetroAccountResult", arAccessDenied),
                                      Entry("TtsStringProperty", "AddMetroAccounterrorString",
                                            "No access \U0001F6AB")})}},
             {{"class", "TkwmMetroUnlockMessage"}, {"send", json::array({addAccountCommand})}}})}}));

  TkwmAddMetroAccount request;
  request.SetLogin(u"alice");
  request.SetPassword(u"new password");
  ASSERT_TRUE(KeywardDispatcher().Dispatch(&request));
  EXPECT_EQ(request.AddMetroAccountResult(), arAccessDenied);
  EXPECT_EQ(request.AddMetroAccountErrorString(), u"No access \U0001F6AB");
  // Both commands arrive in the order they went. They are posts: the answer may come back
  // before the agent's queue hands them out, so they are waited for.
  ASSERT_TRUE(kw::test::PumpMessagesUntil([&] { return agent.Received.size() >= 2; }));
  ASSERT_EQ(agent.Received.size(), 2u);
  EXPECT_EQ(agent.Received[0].ClassName, TkwmMetroUnlockRequestMessage::ClassName);
  EXPECT_EQ(agent.Received[1].ClassName, TkwmChooseLogin::ClassName);
  ASSERT_NE(agent.Received[1].Account, nullptr);
  EXPECT_EQ(*agent.Received[1].Account, Account);

  agent.Received.clear();
  TkwmMetroUnlockMessage unlock;
  unlock.SetPassword(u"wrong horse");
  ASSERT_TRUE(KeywardDispatcher().Dispatch(&unlock));
  EXPECT_EQ(unlock.ApplyPasswordResult(), aprError);
  EXPECT_EQ(unlock.ErrorString(), u"Wrong \U0001F511");
  // The main process's add-account command was served, and answered, during the wait.
  ASSERT_EQ(agent.Received.size(), 1u);
  EXPECT_EQ(agent.Received[0].ClassName, TkwmAddMetroAccount::ClassName);
  const std::optional<json> sent = core.WaitFor([](const json& ALine) {
    return ALine.value("event", "") == "sent" && ALine.value("class", "") == "TkwmAddMetroAccount";
  });
  ASSERT_TRUE(sent);
  EXPECT_TRUE(sent->value("ok", false));
  EXPECT_EQ(*FindProperty(sent->at("properties"), "AddMetroAccountResult"),
            Entry("TtsDWORDProperty", "AddMetroAccountResult", arAccessDenied));
}

}  // namespace
}  // namespace kw::metro_ui
