#include "CoreMessages.h"

#include <deque>

#include "metro_ui/MetroMessages.h"
#include "transport/TraceConfigurationMessage.h"
#include "transport/win32/WinCatalogDesktop.h"
#include "util/Exceptions.h"
#include "util/TextConversion.h"

namespace kw::kwcore {

using namespace kw::transport;

namespace {

struct TProductClass {
  std::u16string Name;
  TtsCustomMessageClass Type;
  TtsMessageClasses::TFactory Create;
  // The scenario's options for it; Secrets beyond "Password".
  TScenarioMessageClass Options;
};

std::deque<TProductClass>& ProductClasses() {
  static std::deque<TProductClass> classes;
  return classes;
}

TProductClass* FindProductClass(std::u16string_view AName) {
  for (TProductClass& productClass : ProductClasses()) {
    if (SameText(productClass.Name, AName)) return &productClass;
  }
  return nullptr;
}

}  // namespace

void RegisterCoreMessageClasses(const std::vector<TScenarioMessageClass>& AScenarioClasses) {
  RegisterTraceConfigurationClasses();
  InitializeSharedCatalog();
  metro_ui::RegisterMetroMessages();
  if (ProductClasses().empty()) {
    for (const auto& entry : MessageClasses()->Entries()) {
      const std::unique_ptr<TtsCustomMessage> sample = entry.Create();
      ProductClasses().push_back(
          {std::u16string(entry.ClassName), MessageClassOf(*sample), entry.Create, {}});
    }
  }
  std::vector<TScenarioMessageClass> declared;
  for (const TScenarioMessageClass& messageClass : AScenarioClasses) {
    if (TProductClass* productClass = FindProductClass(messageClass.Name)) {
      productClass->Options = messageClass;
    } else {
      declared.push_back(messageClass);
    }
  }
  RegisterScenarioMessageClasses(declared);
}

std::unique_ptr<TtsCustomMessage> CreateCoreMessage(std::u16string_view AName) {
  if (const TProductClass* productClass = FindProductClass(AName)) return productClass->Create();
  return CreateScenarioMessage(AName);
}

TIsSecret SecretsOf(const TtsCustomMessage& AMessage) {
  if (auto* message = dynamic_cast<const TScenarioMessage*>(&AMessage)) {
    return [&messageClass = message->Class()](std::u16string_view AName) {
      return messageClass.IsSecret(AName);
    };
  }
  const TProductClass* productClass = FindProductClass(AMessage.GetClassName());
  return [productClass](std::u16string_view AName) {
    return SameText(AName, u"Password") || (productClass && productClass->Options.IsSecret(AName));
  };
}

std::vector<TtsCustomMessageClass> HandledProductClasses() {
  std::vector<TtsCustomMessageClass> classes;
  for (const TProductClass& productClass : ProductClasses()) {
    if (!productClass.Options.Queued) classes.push_back(productClass.Type);
  }
  return classes;
}

}  // namespace kw::kwcore
