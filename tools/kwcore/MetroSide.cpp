#include "MetroSide.h"

#include <exception>
#include <string>

#include "PropertyJson.h"
#include "metro_ui/MetroMessages.h"
#include "util/Exceptions.h"
#include "util/ScopeExit.h"
#include "util/SecureZero.h"

namespace kw::kwcore {

using nlohmann::json;
using namespace kw::metro_ui;

namespace {

json Secret(std::u16string_view AText) {
  return {{"length", AText.size()}, {"fingerprint", Fingerprint(AText)}};
}

std::u16string Text(const json& AObject, const char* AName) {
  return FromUtf8(AObject.value(AName, std::string()));
}

json DescribeUnlock(const TkwmMetroUnlockMessage& AMessage, const TScenario& AScenario) {
  try {
    std::u16string password = AMessage.Password();
    const auto clear = ClearOnExit(password);
    json unlock = {{"deciphered", true}, {"password", Secret(password)}};
    if (AScenario.MasterPassword) unlock["matches"] = password == *AScenario.MasterPassword;
    return unlock;
  } catch (const std::exception& e) {
    return {{"deciphered", false}, {"error", e.what()}};
  }
}

}  // namespace

std::unique_ptr<TMetroAccount> AccountFromJson(const json& AAccount) {
  auto account = std::make_unique<TMetroAccount>();
  account->SetID(Text(AAccount, "ID"));
  account->SetLink(Text(AAccount, "Link"));
  account->SetName(Text(AAccount, "Name"));
  account->SetAutoSubmitLoginID(Text(AAccount, "AutoSubmitLoginID"));
  account->SetAutoSubmit(AAccount.value("AutoSubmit", false));
  for (const json& entry : AAccount.value("Logins", json::array())) {
    auto login = std::make_unique<TMetroLogin>();
    login->SetID(Text(entry, "ID"));
    login->SetLogin(Text(entry, "Login"));
    std::u16string password = Text(entry, "Password");
    const auto clear = ClearOnExit(password);
    login->SetPassword(password);
    account->AddLogin(std::move(login));
  }
  return account;
}

json AccountToJson(const TMetroAccount& AAccount) {
  json logins = json::array();
  for (int32_t i = 0; i < AAccount.LoginsCount(); ++i) {
    const TMetroLogin& login = AAccount.Logins(i);
    logins.push_back(
        {{"ID", ToUtf8(login.ID())}, {"Login", ToUtf8(login.Login())}, {"secret", Secret(login.Password())}});
  }
  return {{"ID", ToUtf8(AAccount.ID())},         {"Link", ToUtf8(AAccount.Link())},
          {"Name", ToUtf8(AAccount.Name())},     {"AutoSubmitLoginID", ToUtf8(AAccount.AutoSubmitLoginID())},
          {"AutoSubmit", AAccount.AutoSubmit()}, {"Logins", std::move(logins)}};
}

void DescribeMetroMessage(transport::TtsCustomMessage& AMessage, const TScenario& AScenario, json& ALine) {
  if (auto* chooseLogin = dynamic_cast<TkwmChooseLogin*>(&AMessage)) {
    try {
      ALine["account"] = AccountToJson(chooseLogin->Account());
    } catch (const std::exception& e) {
      ALine["accountError"] = e.what();
    }
  } else if (auto* unlock = dynamic_cast<const TkwmMetroUnlockMessage*>(&AMessage)) {
    ALine["unlock"] = DescribeUnlock(*unlock, AScenario);
  }
}

void AnswerMetroMessage(transport::TtsCustomMessage& AMessage, const TScenario& AScenario) {
  auto* unlock = dynamic_cast<TkwmMetroUnlockMessage*>(&AMessage);
  if (!unlock || !AScenario.MasterPassword) return;
  bool matches = false;
  try {
    std::u16string password = unlock->Password();
    const auto clear = ClearOnExit(password);
    matches = password == *AScenario.MasterPassword;
  } catch (const std::exception&) {
    // A password that does not decipher is no master password.
  }
  unlock->SetApplyPasswordResult(matches ? aprOk : aprError);
  if (!matches) unlock->SetErrorString(AScenario.UnlockErrorString);
}

void PrepareMetroMessage(transport::TtsCustomMessage& AMessage, const json& ACommand,
                         const TScenario& AScenario) {
  if (ACommand.contains("account")) {
    auto* chooseLogin = dynamic_cast<TkwmChooseLogin*>(&AMessage);
    if (!chooseLogin) throw Exception(u"Only TkwmChooseLogin takes an account");
    const json& account = ACommand.at("account");
    chooseLogin->SetAccount(
        AccountFromJson(account.is_string() ? AScenario.FindAccount(account.get<std::string>()) : account)
            .get());
  }
  if (ACommand.contains("password")) {
    auto* unlock = dynamic_cast<TkwmMetroUnlockMessage*>(&AMessage);
    if (!unlock) throw Exception(u"Only TkwmMetroUnlockMessage takes a password to encipher");
    std::u16string password = FromUtf8(ACommand.at("password").get<std::string>());
    const auto clear = ClearOnExit(password);
    unlock->SetPassword(password);
  }
}

}  // namespace kw::kwcore
