#include "CoreScenario.h"

#include <filesystem>
#include <fstream>

#include "PropertyJson.h"
#include "transport/win32/TransportSystemID.h"
#include "util/Exceptions.h"
#include "util/TextConversion.h"

namespace kw::kwcore {

using nlohmann::json;

namespace {

TScenarioMessageClass ParseMessageClass(const json& AClass) {
  TScenarioMessageClass messageClass;
  messageClass.Name = FromUtf8(AClass.at("class").get<std::string>());
  const std::string method = AClass.value("method", "send");
  if (method != "send" && method != "post") throw Exception(u"A method is \"send\" or \"post\"");
  messageClass.Method =
      method == "post" ? transport::TtsDispatchMethod::tdmPost : transport::TtsDispatchMethod::tdmSend;
  messageClass.TimeoutMs = AClass.value("timeoutMs", 13000u);
  messageClass.NonBlocking = AClass.value("nonBlocking", false);
  messageClass.Queued = AClass.value("queue", false);
  for (const json& secret : AClass.value("secrets", json::array())) {
    messageClass.Secrets.push_back(FromUtf8(secret.get<std::string>()));
  }
  return messageClass;
}

TAnswerRule ParseAnswer(const json& AAnswer) {
  TAnswerRule rule;
  rule.ClassName = FromUtf8(AAnswer.at("class").get<std::string>());
  rule.When = AAnswer.value("when", json::object());
  rule.Send = AAnswer.value("send", json::array());
  rule.DelayMs = AAnswer.value("delayMs", 0u);
  rule.Result = AAnswer.value("result", json::array());
  rule.Never = AAnswer.value("never", false);
  rule.Exit = AAnswer.value("exit", false);
  rule.Malformed = AAnswer.value("malformed", "");
  return rule;
}

bool Matches(const json& AWhen, const json& AProperties) {
  for (const auto& [name, expected] : AWhen.items()) {
    bool found = false;
    for (const json& entry : AProperties) {
      if (entry.at("name") == name && entry.contains("value") && entry.at("value") == expected) found = true;
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace

const TAnswerRule* TScenario::FindAnswer(const TScenarioMessage& AMessage) const {
  const TScenarioMessageClass& messageClass = AMessage.Class();
  const json properties = PropertiesToJson(
      AMessage.Properties(), [&](std::u16string_view AName) { return messageClass.IsSecret(AName); });
  for (const TAnswerRule& rule : Answers) {
    if (SameText(rule.ClassName, AMessage.GetClassName()) && Matches(rule.When, properties)) return &rule;
  }
  return nullptr;
}

TScenario ParseScenario(const json& AScenario) {
  TScenario scenario;
  scenario.TransportSystemID = AScenario.value("transportSystemID", transport::KeywardTransportSystemID);
  scenario.QueueEnabled = AScenario.value("queue", true);
  for (const json& messageClass : AScenario.value("messages", json::array())) {
    scenario.Messages.push_back(ParseMessageClass(messageClass));
  }
  for (const json& answer : AScenario.value("answers", json::array()))
    scenario.Answers.push_back(ParseAnswer(answer));
  return scenario;
}

TScenario LoadScenario(const std::u16string& APath) {
  std::ifstream file{std::filesystem::path(APath)};
  if (!file) throw Exception(u"The scenario " + APath + u" cannot be read");
  return ParseScenario(json::parse(file));
}

}  // namespace kw::kwcore
