#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Scenarios for the reference main process in the window transport's tests.
namespace kw::transport::test {

inline nlohmann::json Entry(const char* AClass, const char* AName, nlohmann::json AValue) {
  return {{"class", AClass}, {"name", AName}, {"value", std::move(AValue)}};
}

inline nlohmann::json UrlIs(const char* AUrl) { return {{"Url", AUrl}}; }

// Every test message, handled as it arrives unless AQueued names it. A TWinTestRequest or
// TWinShortRequest gets Answer 42 and Url "answered" unless its Url says otherwise:
// "none" (no change), "exit" (the process ends), or a way to spoil the answer.
inline nlohmann::json StandardScenario(const std::string& AQueued = "", uint32_t ALaterMs = 200) {
  using nlohmann::json;
  const auto message = [&](const char* AName, json AExtra = json::object()) {
    AExtra["class"] = AName;
    if (AQueued == AName) AExtra["queue"] = true;
    return AExtra;
  };
  const json answer =
      json::array({Entry("TtsDWORDProperty", "Answer", 42), Entry("TtsStringProperty", "Url", "answered")});
  json answers = json::array();
  for (const char* spoilt : {"signature", "version", "size", "missing", "truncated"}) {
    answers.push_back(
        {{"class", "TWinTestRequest"}, {"when", UrlIs(spoilt)}, {"result", answer}, {"malformed", spoilt}});
  }
  answers.push_back({{"class", "TWinTestRequest"}, {"when", UrlIs("none")}});
  answers.push_back({{"class", "TWinTestRequest"}, {"when", UrlIs("exit")}, {"exit", true}});
  answers.push_back({{"class", "TWinTestRequest"}, {"when", UrlIs("never")}, {"never", true}});
  // Queued, the answer comes from another thread of the main process ALaterMs later.
  answers.push_back({{"class", "TWinTestRequest"},
                     {"result", answer},
                     {"delayMs", AQueued == "TWinTestRequest" ? ALaterMs : 0}});
  answers.push_back({{"class", "TWinShortRequest"}, {"when", UrlIs("never")}, {"never", true}});
  answers.push_back({{"class", "TWinShortRequest"}, {"result", answer}});
  // While it answers, it sends the agent a request, which the agent can take only if it
  // keeps pumping while it waits.
  answers.push_back(
      {{"class", "TWinNonBlockingRequest"},
       {"send",
        json::array({{{"command", "send"},
                      {"class", "TWinTestRequest"},
                      {"properties", json::array({Entry("TtsStringProperty", "Url", "from core")})}}})},
       {"result", answer}});
  answers.push_back({{"class", "TWinSecretRequest"},
                     {"result", json::array({Entry("TtsStringProperty", "Password", "s3cret-back")})}});
  return {
      {"messages", json::array({message("TWinTestRequest"), message("TWinShortRequest", {{"timeoutMs", 400}}),
                                message("TWinNonBlockingRequest", {{"nonBlocking", true}}),
                                message("TWinTestNotice", {{"method", "post"}}),
                                message("TWinSecretRequest", {{"secrets", json::array({"Password"})}})})},
      {"answers", answers}};
}

}  // namespace kw::transport::test
