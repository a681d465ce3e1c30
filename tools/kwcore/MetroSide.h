#pragma once

// Before the headers that declare GetClassName, which <windows.h> renames.
#include <windows.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "CoreScenario.h"
#include "metro_ui/AccountRecords.h"
#include "transport/TransportSystem.h"

// The reference main process's side of the Metro messages, beyond what every message gets:
// what it decodes of them for its log, its own answer to the unlock request, and the values
// a send command gives them that are no plain properties.
namespace kw::kwcore {

// What the log adds to a received Metro message's line: for TkwmChooseLogin "account", the
// decoded record (or "accountError"); for TkwmMetroUnlockMessage "unlock", the deciphered
// password as length and fingerprint and whether it is the scenario's master password.
// Nothing for other classes. Never raises.
void DescribeMetroMessage(transport::TtsCustomMessage& AMessage, const TScenario& AScenario,
                          nlohmann::json& ALine);

// Answers an unlock request by the scenario's master password: aprOk when the deciphered
// password is it, otherwise aprError with the scenario's error text. Nothing for other
// classes or without a master password.
void AnswerMetroMessage(transport::TtsCustomMessage& AMessage, const TScenario& AScenario);

// Sets what a send command gives besides its properties: "account" (an account object, or
// the ID of one of the scenario's) for TkwmChooseLogin, "password" (clear text, enciphered
// here) for TkwmMetroUnlockMessage. Raises an error for one the class does not take.
void PrepareMetroMessage(transport::TtsCustomMessage& AMessage, const nlohmann::json& ACommand,
                         const TScenario& AScenario);

// The account of its JSON form: {"ID", "Link", "Name", "AutoSubmitLoginID", "AutoSubmit",
// "Logins": [{"ID", "Login", "Password"}]}, any member left out empty or false.
std::unique_ptr<metro_ui::TMetroAccount> AccountFromJson(const nlohmann::json& AAccount);
// The JSON form of an account as the log writes it: each password as "secret", its length
// and fingerprint.
nlohmann::json AccountToJson(const metro_ui::TMetroAccount& AAccount);

}  // namespace kw::kwcore
