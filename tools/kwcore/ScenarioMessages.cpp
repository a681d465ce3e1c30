#include "ScenarioMessages.h"

#include <array>
#include <deque>
#include <utility>

#include "util/Exceptions.h"
#include "util/TextConversion.h"

namespace kw::kwcore {

namespace {

// The registry's factories take no arguments, so each declared class gets a factory of
// its own: one per slot, each reading its class from the slot.
constexpr size_t SlotCount = 64;

std::deque<TScenarioMessageClass>& Classes() {
  static std::deque<TScenarioMessageClass> classes;
  return classes;
}

template <size_t ASlot>
std::unique_ptr<transport::TtsCustomMessage> CreateInSlot() {
  const TScenarioMessageClass& messageClass = Classes().at(ASlot);
  if (messageClass.Queued) return std::make_unique<TQueuedScenarioMessage>(messageClass);
  return std::make_unique<THandledScenarioMessage>(messageClass);
}

template <size_t... ASlots>
constexpr std::array<transport::TtsMessageClasses::TFactory, SlotCount> MakeFactories(
    std::index_sequence<ASlots...>) {
  return {&CreateInSlot<ASlots>...};
}

constexpr auto Factories = MakeFactories(std::make_index_sequence<SlotCount>());

}  // namespace

bool TScenarioMessageClass::IsSecret(std::u16string_view APropertyName) const {
  for (const auto& secret : Secrets) {
    if (SameText(secret, APropertyName)) return true;
  }
  return false;
}

void RegisterScenarioMessageClasses(const std::vector<TScenarioMessageClass>& AClasses) {
  for (const TScenarioMessageClass& messageClass : AClasses) {
    if (FindScenarioMessageClass(messageClass.Name)) continue;
    if (Classes().size() == SlotCount) throw Exception(u"Too many message classes in the scenario");
    const size_t slot = Classes().size();
    Classes().push_back(messageClass);
    transport::RegisterMessageClass(Classes().back().Name, Factories[slot]);
  }
}

const TScenarioMessageClass* FindScenarioMessageClass(std::u16string_view AName) {
  for (const auto& messageClass : Classes()) {
    if (SameText(messageClass.Name, AName)) return &messageClass;
  }
  return nullptr;
}

std::unique_ptr<TScenarioMessage> CreateScenarioMessage(std::u16string_view AName) {
  const TScenarioMessageClass* messageClass = FindScenarioMessageClass(AName);
  if (!messageClass) throw Exception(u"No message class \"" + std::u16string(AName) + u"\" in the scenario");
  if (messageClass->Queued) return std::make_unique<TQueuedScenarioMessage>(*messageClass);
  return std::make_unique<THandledScenarioMessage>(*messageClass);
}

}  // namespace kw::kwcore
