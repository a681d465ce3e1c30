#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "transport/TransportSystem.h"

// The messages the reference main process knows: whatever classes its scenario declares,
// by name, with how each is dispatched. It knows no message class of the product's code,
// so that one program serves every test; a received message has no properties until its
// block is read, and then holds exactly the block's, in wire order.
namespace kw::kwcore {

struct TScenarioMessageClass {
  std::u16string Name;
  transport::TtsDispatchMethod Method = transport::TtsDispatchMethod::tdmSend;
  uint32_t TimeoutMs = 13000;
  bool NonBlocking = false;
  // Received messages of this class go to the queue and are answered from another thread
  // (or never); all others are handled on the window's thread as they arrive.
  bool Queued = false;
  // Property names (any letter case, at any depth) whose values are logged only as length
  // and fingerprint.
  std::vector<std::u16string> Secrets;

  bool IsSecret(std::u16string_view APropertyName) const;
};

class TScenarioMessage : public transport::TtsCustomMessage {
 public:
  explicit TScenarioMessage(const TScenarioMessageClass& AClass) : FClass(AClass) {}

  std::u16string_view GetClassName() const override { return FClass.Name; }
  transport::TtsDispatchMethod DispatchMethod() const override { return FClass.Method; }
  bool SendNonBlocking() const override { return FClass.NonBlocking; }
  uint32_t SendTimeout() const override { return FClass.TimeoutMs; }
  bool CarriesSecrets() const override { return !FClass.Secrets.empty(); }

  const TScenarioMessageClass& Class() const { return FClass; }

 private:
  const TScenarioMessageClass& FClass;
};

// What the listener handles as it arrives.
class THandledScenarioMessage final : public TScenarioMessage {
 public:
  using TScenarioMessage::TScenarioMessage;
};

// What nobody handles, so that the listener queues it.
class TQueuedScenarioMessage final : public TScenarioMessage {
 public:
  using TScenarioMessage::TScenarioMessage;
};

// Registers every class with the message class registry, each rebuilt as one of the two
// kinds above. Classes are kept for the rest of the run; raises an error when there are
// more than the program has room for.
void RegisterScenarioMessageClasses(const std::vector<TScenarioMessageClass>& AClasses);

// The registered class of that name (any letter case), or null.
const TScenarioMessageClass* FindScenarioMessageClass(std::u16string_view AName);

// A new message of a registered class, to send; raises an error for an unknown name.
std::unique_ptr<TScenarioMessage> CreateScenarioMessage(std::u16string_view AName);

}  // namespace kw::kwcore
