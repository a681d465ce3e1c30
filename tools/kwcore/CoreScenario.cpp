#include "CoreScenario.h"

#include <filesystem>
#include <fstream>

#include "PropertyJson.h"
#include "transport/win32/ExchangeRecordSections.h"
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

json TraceItems(const json& AItems) {
  json items = json::array();
  for (const json& item : AItems) {
    items.push_back({{"class", "TcfgItem"},
                     {"name", item.at("name")},
                     {"value", json::array({{{"class", "TtsBooleanProperty"},
                                             {"name", "Enabled"},
                                             {"value", item.at("enabled").get<bool>()}}})}});
  }
  return {{"class", "TcfgItems"}, {"value", std::move(items)}};
}

// The answer to the trace configuration request: a rule after those of "answers", and for
// a hung answer the class queued, so that the sender waits on for its result.
void ParseTraceConfiguration(const json& AConfiguration, TScenario& AScenario) {
  TAnswerRule rule;
  rule.ClassName = u"TkwmTraceConfiguration";
  json sources = TraceItems(AConfiguration.value("traceSources", json::array()));
  sources["name"] = "TraceSources";
  json listeners = TraceItems(AConfiguration.value("listeners", json::array()));
  listeners["name"] = "Listeners";
  rule.Result = {sources, listeners};
  if (AConfiguration.contains("logsPath")) {
    // An empty folder travels too.
    rule.Result.push_back({{"class", "TtsStringProperty"},
                           {"name", "LogsPath"},
                           {"value", AConfiguration.at("logsPath")},
                           {"modified", true}});
  }
  const std::string answer = AConfiguration.value("answer", "full");
  if (answer == "none") {
    rule.Result = json::array();
  } else if (answer == "hung") {
    rule.Never = true;
    TScenarioMessageClass queued;
    queued.Name = rule.ClassName;
    queued.Queued = true;
    AScenario.Messages.push_back(queued);
  } else if (answer == "exit") {
    rule.Exit = true;
  } else if (answer != "full") {
    rule.Malformed = answer;
  }
  AScenario.Answers.push_back(std::move(rule));
}

}  // namespace

const TAnswerRule* TScenario::FindAnswer(std::u16string_view AClassName, const json& AProperties) const {
  for (const TAnswerRule& rule : Answers) {
    if (SameText(rule.ClassName, AClassName) && Matches(rule.When, AProperties)) return &rule;
  }
  return nullptr;
}

const json& TScenario::FindAccount(std::string_view AID) const {
  for (const json& account : Accounts) {
    if (account.value("ID", "") == AID) return account;
  }
  throw Exception(u"No account \"" + FromUtf8(AID) + u"\" in the scenario");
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
  if (AScenario.contains("traceConfiguration"))
    ParseTraceConfiguration(AScenario.at("traceConfiguration"), scenario);
  scenario.CaptionButtonSection = FromUtf8(AScenario.value(
      "captionButtonSection", ToUtf8(transport::TCaptionButtonInfoMappedObject::SectionName)));
  if (AScenario.contains("masterPassword"))
    scenario.MasterPassword = FromUtf8(AScenario.at("masterPassword").get<std::string>());
  scenario.UnlockErrorString =
      FromUtf8(AScenario.value("unlockErrorString", "The master password is not correct"));
  scenario.Accounts = AScenario.value("accounts", json::array());
  if (AScenario.contains("loop")) {
    scenario.Loop = AScenario.at("loop");
    if (!scenario.Loop.is_object()) throw Exception(u"\"loop\" is an object");
  }
  return scenario;
}

TScenario LoadScenario(const std::u16string& APath) {
  std::ifstream file{std::filesystem::path(APath)};
  if (!file) throw Exception(u"The scenario " + APath + u" cannot be read");
  return ParseScenario(json::parse(file));
}

}  // namespace kw::kwcore
