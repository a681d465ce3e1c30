#pragma once

// Before the headers that declare GetClassName, which <windows.h> renames.
#include <windows.h>

#include <memory>
#include <string_view>
#include <vector>

#include "PropertyJson.h"
#include "ScenarioMessages.h"
#include "transport/TransportSystem.h"

// Every message class the reference main process knows: the product's own, as the agent
// builds them (the trace configuration request, the shared catalog, the Metro messages),
// and the classes its scenario declares by name.
namespace kw::kwcore {

// Registers the product's classes, then the scenario's. A scenario entry that names a
// product class declares no class: it only sets that class's options ("queue", more
// "secrets"). Call once, before the listener exists.
void RegisterCoreMessageClasses(const std::vector<TScenarioMessageClass>& AScenarioClasses);

// A new message of any class kwcore knows, to send; raises an error for an unknown name.
std::unique_ptr<transport::TtsCustomMessage> CreateCoreMessage(std::u16string_view AName);

// Which properties of AMessage are logged only as length and fingerprint: those its
// scenario class names, and every "Password" of a product class.
TIsSecret SecretsOf(const transport::TtsCustomMessage& AMessage);

// The product classes the listener handles as they arrive: all but those the scenario queues.
std::vector<transport::TtsCustomMessageClass> HandledProductClasses();

}  // namespace kw::kwcore
