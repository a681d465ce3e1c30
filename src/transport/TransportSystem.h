#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <typeindex>

#include "transport/TransportProperties.h"
#include "util/ClassRegistry.h"
#include "util/Streams.h"

namespace kw::transport {

enum class TtsDispatchMethod : uint8_t {
  // The sender waits until the receiver has handled the message and reads its changes back.
  tdmSend = 0,
  // The sender hands the message over and returns at once, without a result.
  tdmPost = 1,
};

class TtsCustomDispatcher;

// A message: its state is one property group, and its class says how it is dispatched.
// Like properties, every concrete class states its class name as ClassName and through
// GetClassName; the name travels on the wire.
class TtsCustomMessage {
 public:
  TtsCustomMessage() : FProperties(u"") {}
  virtual ~TtsCustomMessage() = default;
  TtsCustomMessage(const TtsCustomMessage&) = delete;
  TtsCustomMessage& operator=(const TtsCustomMessage&) = delete;

  virtual std::u16string_view GetClassName() const = 0;

  // Called by Dispatch before anything else happens to the message.
  virtual void BeforeDispatch(TtsCustomDispatcher& /*ADispatcher*/) {}
  // Called by Dispatch when the dispatch is over, also when it failed with an error; a
  // message may dispatch a follow-up through the same dispatcher here.
  virtual void AfterDispatch(TtsCustomDispatcher& /*ADispatcher*/) {}
  virtual TtsDispatchMethod DispatchMethod() const = 0;
  // Whether a tdmSend sender keeps processing its thread's window messages while it waits.
  virtual bool SendNonBlocking() const { return false; }
  // Milliseconds a tdmSend sender may wait for the result.
  virtual uint32_t SendTimeout() const = 0;
  // Whether the message's properties hold a secret (a password, an account's logins): a
  // transport then wipes its copies of the bytes as soon as it has read them.
  virtual bool CarriesSecrets() const { return false; }

  // Merges a property block into the message (see TtsProperties).
  void LoadFromStream(TStream* AStream) { FProperties.LoadFromStream(AStream); }
  // Only modified properties are written, in either direction of a dispatch.
  void SaveToStream(TStream* AStream) { FProperties.SaveToStream(AStream, true); }

  TtsProperties& Properties() { return FProperties; }
  const TtsProperties& Properties() const { return FProperties; }

 protected:
  TtsProperties FProperties;
};

// Identifies a message class exactly: a subclass is another class.
using TtsCustomMessageClass = std::type_index;

template <class TMessage>
TtsCustomMessageClass MessageClassOf() {
  return typeid(TMessage);
}

inline TtsCustomMessageClass MessageClassOf(const TtsCustomMessage& AMessage) { return typeid(AMessage); }

using TtsMessageClasses = TClassRegistry<TtsCustomMessage>;

// The process-wide registry of message classes, made on first use; null once the program
// has finished with it.
TtsMessageClasses* MessageClasses();

// Registers with the process-wide registry; does nothing once that is gone.
void RegisterMessageClass(std::u16string_view AClassName, TtsMessageClasses::TFactory ACreate);

template <class TMessage>
void RegisterMessageClass() {
  if (auto* classes = MessageClasses()) classes->RegisterClass<TMessage>();
}

// What one dispatch carries between its steps; each concrete dispatcher derives its own.
class TtsCustomDispatchMessageContext {
 public:
  virtual ~TtsCustomDispatchMessageContext() = default;
};

// Sends one message to one destination through a fixed sequence of steps that a concrete
// dispatcher fills in. The caller owns the message before and after.
class TtsCustomDispatcher {
 public:
  virtual ~TtsCustomDispatcher() = default;

  // False for a null message and for a dispatch that did not go through. After a
  // successful tdmSend the message holds the receiver's changes. Errors raised by the
  // steps reach the caller after the message's AfterDispatch.
  bool Dispatch(TtsCustomMessage* AMessage);

 protected:
  virtual void PrepareDispatch(TtsCustomMessage& /*AMessage*/) {}
  // Serialises the message into a new context, or returns null.
  virtual std::unique_ptr<TtsCustomDispatchMessageContext> CreateDispatchContext(
      TtsCustomMessage& AMessage) = 0;
  // Delivers a tdmSend message and waits as the message asks.
  virtual bool SendData(TtsCustomMessage& AMessage, TtsCustomDispatchMessageContext& AContext) = 0;
  // Reads the receiver's result back into the message.
  virtual bool ProcessSendResult(TtsCustomMessage& AMessage, TtsCustomDispatchMessageContext& AContext) = 0;
  // Delivers a tdmPost message.
  virtual bool PostData(TtsCustomDispatchMessageContext& AContext) = 0;

 private:
  bool Send(TtsCustomMessage& AMessage);
  bool Post(TtsCustomMessage& AMessage);
};

}  // namespace kw::transport
