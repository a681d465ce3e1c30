#include "CoreLoop.h"

#include <utility>

#include "MetroSide.h"
#include "PropertyJson.h"
#include "util/TextConversion.h"

namespace kw::kwcore {

using nlohmann::json;
using namespace kw::metro_ui;

namespace {

template <class TMessage>
using THandler = transport::TtsMessageEvent<TMessage>;

json Entry(const char* AClass, const char* AName, json AValue) {
  return {{"class", AClass}, {"name", AName}, {"value", std::move(AValue)}};
}

json Text(const char* AName, std::u16string_view AValue) {
  return Entry("TtsStringProperty", AName, ToUtf8(AValue));
}

json Secret(std::u16string_view AText) {
  return {{"length", AText.size()}, {"fingerprint", Fingerprint(AText)}};
}

}  // namespace

TCoreLoop::TCoreLoop(const TScenario& AScenario, TCoreLog& ALog, transport::TtsCustomListener& AListener,
                     TRunCommand ASend)
    : FLog(ALog),
      FListener(AListener),
      FSend(std::move(ASend)),
      FAccounts(AScenario.Accounts),
      FChooseLoginID(FromUtf8(AScenario.Loop.value("chooseLoginID", ""))),
      FLocked(AScenario.Loop.value("locked", false)) {
  FListener.Subscribe<TkwmTryToFillAccountInfo>(
      THandler<TkwmTryToFillAccountInfo>::Bind<&TCoreLoop::ehTryToFillAccountInfo>(this));
  FListener.Subscribe<TkwmMetroInvokedEvent>(
      THandler<TkwmMetroInvokedEvent>::Bind<&TCoreLoop::ehMetroInvokedEvent>(this));
  FListener.Subscribe<TkwmAddMetroAccount>(
      THandler<TkwmAddMetroAccount>::Bind<&TCoreLoop::ehAddMetroAccount>(this));
  FListener.Subscribe<TkwmMetroUnlockMessage>(
      THandler<TkwmMetroUnlockMessage>::Bind<&TCoreLoop::ehMetroUnlock>(this));
}

TCoreLoop::~TCoreLoop() {
  FListener.Unsubscribe<TkwmTryToFillAccountInfo>(
      THandler<TkwmTryToFillAccountInfo>::Bind<&TCoreLoop::ehTryToFillAccountInfo>(this));
  FListener.Unsubscribe<TkwmMetroInvokedEvent>(
      THandler<TkwmMetroInvokedEvent>::Bind<&TCoreLoop::ehMetroInvokedEvent>(this));
  FListener.Unsubscribe<TkwmAddMetroAccount>(
      THandler<TkwmAddMetroAccount>::Bind<&TCoreLoop::ehAddMetroAccount>(this));
  FListener.Unsubscribe<TkwmMetroUnlockMessage>(
      THandler<TkwmMetroUnlockMessage>::Bind<&TCoreLoop::ehMetroUnlock>(this));
}

void TCoreLoop::Rule(const char* AName, json AEntry) {
  AEntry["rule"] = AName;
  FLog.Write("loop", std::move(AEntry));
}

json* TCoreLoop::FindAccount(std::u16string_view ALink) {
  for (json& account : FAccounts) {
    if (SameText(FromUtf8(account.value("Link", "")), ALink)) return &account;
  }
  return nullptr;
}

void TCoreLoop::ehTryToFillAccountInfo(TkwmTryToFillAccountInfo& AMessage) {
  const TReport report{AMessage.ID(), AMessage.Link(), AMessage.ControlRect()};
  if (FLocked) {
    FPending = report;
    if (FUnlockAsked) return;
    FUnlockAsked = true;
    SendUnlockRequest(true);
    return;
  }
  // The "detected" report that follows a "password selected" one asks for nothing new.
  if (!AMessage.ShowChooseLoginDialogOnly() && FAnswered.count(report.ID) > 0) return;
  OfferLogins(report);
}

void TCoreLoop::OfferLogins(const TReport& AReport) {
  const json* account = FindAccount(AReport.Link);
  if (!account) return;
  FAnswered.insert(AReport.ID);
  json properties = json::array(
      {Text("ID", AReport.ID),
       Entry("TtsRectProperty", "Rect",
             json::array({AReport.Rect.Left, AReport.Rect.Top, AReport.Rect.Right, AReport.Rect.Bottom}))});
  if (!FChooseLoginID.empty()) properties.push_back(Text("LoginID", FChooseLoginID));
  Rule("chooseLogin", {{"form", ToUtf8(AReport.ID)}, {"account", account->value("ID", "")}});
  FSend(
      {{"command", "send"}, {"class", "TkwmChooseLogin"}, {"account", *account}, {"properties", properties}});
}

void TCoreLoop::ehMetroInvokedEvent(TkwmMetroInvokedEvent& AMessage) {
  if (FLocked) return;
  const json* account = FindAccount(AMessage.Link());
  if (!account) {
    AskToSave(amAddAccount, AMessage, AMessage.Name());
    return;
  }
  const std::string login = ToUtf8(AMessage.Login());
  for (const json& known : account->value("Logins", json::array())) {
    if (known.value("Login", "") == login) return;
  }
  AskToSave(amAddLogin, AMessage, FromUtf8(account->value("Name", "")));
}

void TCoreLoop::AskToSave(TAddMetroAccountMode AMode, const TkwmMetroInvokedEvent& ASubmit,
                          std::u16string_view AName) {
  Rule("addMetroAccount",
       {{"mode", AMode}, {"form", ToUtf8(ASubmit.ID())}, {"login", ToUtf8(ASubmit.Login())}});
  FSend({{"command", "send"},
         {"class", "TkwmAddMetroAccount"},
         {"properties",
          json::array({Entry("TtsDWORDProperty", "AddMetroAccountMode", AMode), Text("ID", ASubmit.ID()),
                       Text("Link", ASubmit.Link()), Text("Name", AName), Text("Login", ASubmit.Login()),
                       Text("Password", ASubmit.Password())})}});
}

void TCoreLoop::ehAddMetroAccount(TkwmAddMetroAccount& AMessage) {
  if (FLocked) {
    AMessage.SetAddMetroAccountResult(arFail);
    AMessage.SetAddMetroAccountErrorString(u"The store is locked");
    return;
  }
  json* account = FindAccount(AMessage.Link());
  if (!account) {
    FAccounts.push_back({{"ID", "stored-" + std::to_string(++FStored)},
                         {"Link", ToUtf8(AMessage.Link())},
                         {"Name", ToUtf8(AMessage.Name())},
                         {"Logins", json::array()}});
    account = &FAccounts.back();
  }
  const std::string loginID = "stored-login-" + std::to_string(++FStored);
  (*account)["Logins"].push_back(
      {{"ID", loginID}, {"Login", ToUtf8(AMessage.Login())}, {"Password", ToUtf8(AMessage.Password())}});
  if (account->value("AutoSubmitLoginID", "").empty()) (*account)["AutoSubmitLoginID"] = loginID;
  Rule("stored", {{"account", account->value("ID", "")},
                  {"login", ToUtf8(AMessage.Login())},
                  {"password", Secret(AMessage.Password())}});
  AMessage.SetAddMetroAccountResult(arOk);
  // Sent back even when the request came with success as its result already.
  AMessage.Properties().GetProperty(u"AddMetroAccountResult")->SetModified(true);
}

void TCoreLoop::ehMetroUnlock(TkwmMetroUnlockMessage& AMessage) {
  // The listener's own handler checked the password against the master password first.
  if (!FLocked || AMessage.ApplyPasswordResult() != aprOk) return;
  FLocked = false;
  Rule("unlocked", json::object());
  SendUnlockRequest(false);
  if (const std::optional<TReport> pending = std::exchange(FPending, std::nullopt)) OfferLogins(*pending);
}

void TCoreLoop::SendUnlockRequest(bool AShowDialog) {
  Rule("unlockRequest", {{"showDialog", AShowDialog}});
  FSend({{"command", "send"},
         {"class", "TkwmMetroUnlockRequestMessage"},
         {"properties", json::array({Entry("TtsBooleanProperty", "ShowDialog", AShowDialog)})}});
}

}  // namespace kw::kwcore
