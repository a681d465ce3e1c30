#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ScenarioMessages.h"

// What the reference main process does, read from a scenario file (README.md has the format).
namespace kw::kwcore {

// How a received message is answered. The first rule of the message's class whose "when"
// values all equal the message's applies; without one, a message is handled and left as
// it came, so that no result goes back.
struct TAnswerRule {
  std::u16string ClassName;
  // Property name to value, as the log writes values.
  nlohmann::json When = nlohmann::json::object();
  // Commands run before the answer, as if read from standard input.
  nlohmann::json Send = nlohmann::json::array();
  // How long the answer takes: on the window's thread for handled classes, which then
  // answers nothing else meanwhile; on the answering thread for queued ones.
  uint32_t DelayMs = 0;
  // Entries set in the message, which the sender then reads back.
  nlohmann::json Result = nlohmann::json::array();
  // Queued classes: left in the queue, never answered.
  bool Never = false;
  // The process ends while it handles the message, as if killed in the middle of a request.
  bool Exit = false;
  // Handled classes of blocking sends: the answer is spoilt after it was written.
  // "signature", "version", "size" (1 to 9), "missing" (no such section), "truncated".
  std::string Malformed;
};

struct TScenario {
  uint32_t TransportSystemID;
  bool QueueEnabled = true;
  std::vector<TScenarioMessageClass> Messages;
  std::vector<TAnswerRule> Answers;
  // The section of the caption-button record, in which kwcore publishes its window and
  // process identifier: the product's unless the scenario names another, as tests do so
  // that test programs running side by side share none.
  std::u16string CaptionButtonSection;
  // What unlock requests are checked against; without one only rules answer them.
  std::optional<std::u16string> MasterPassword;
  // The error text of an unlock request whose password is not the master password.
  std::u16string UnlockErrorString;
  // Accounts a send command may name by ID, in the form README.md gives; the loop's store.
  nlohmann::json Accounts = nlohmann::json::array();
  // The main process's side of the loop with the agent (README.md): an object when kwcore
  // plays it, null otherwise.
  nlohmann::json Loop = nullptr;

  // Null when no rule applies. AProperties: the message's properties as the log writes them.
  const TAnswerRule* FindAnswer(std::u16string_view AClassName, const nlohmann::json& AProperties) const;
  // The account of that ID; raises an error when the scenario has none.
  const nlohmann::json& FindAccount(std::string_view AID) const;
};

// Raises an error for a file that cannot be read or is no scenario.
TScenario LoadScenario(const std::u16string& APath);
TScenario ParseScenario(const nlohmann::json& AScenario);

}  // namespace kw::kwcore
