#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "metro_ui/WireBytes.h"
#include "support/TestStreams.h"
#include "transport/TransportSystem.h"
#include "util/BinaryStream.h"
#include "util/SecuredMemoryStream.h"

// Messages through the bytes the transport carries, without a transport: the class name
// and the block of modified properties one way, the receiver's changes the other way.
namespace kw::metro_ui::test {

// The block the message sends: its modified properties.
inline Bytes Sent(transport::TtsCustomMessage& AMessage) {
  TMemoryStream stream;
  AMessage.SaveToStream(&stream);
  return kw::test::Bytes(stream);
}

// The block of all its properties, whether modified or not.
inline Bytes AllProperties(transport::TtsCustomMessage& AMessage) {
  TMemoryStream stream;
  AMessage.Properties().SaveToStream(&stream, false);
  return kw::test::Bytes(stream);
}

// Merges a block into the message, as a receiver and a sender taking a reply do.
inline void Load(transport::TtsCustomMessage& AMessage, const Bytes& ABlock) {
  TMemoryStream stream;
  kw::test::Fill(stream, ABlock);
  AMessage.LoadFromStream(&stream);
}

// The message a receiver makes of AMessage: the class registered under the name it gives,
// with the block it sends. Null when the class is not registered.
inline std::unique_ptr<transport::TtsCustomMessage> Received(transport::TtsCustomMessage& AMessage) {
  ThSecuredMemoryStream payload;
  ThStream(payload).WriteWideStringInUTF8(AMessage.GetClassName());
  AMessage.SaveToStream(&payload);
  payload.SetPosition(0);
  const std::u16string className = ThStream(payload).ReadWideStringInUTF8();
  const auto* classes = transport::MessageClasses();
  const auto* entry = classes ? classes->GetClassByName(className) : nullptr;
  if (!entry) return nullptr;
  std::unique_ptr<transport::TtsCustomMessage> received = entry->Create();
  received->LoadFromStream(&payload);
  EXPECT_EQ(payload.Position(), payload.GetSize()) << "the receiver reads the whole block";
  return received;
}

template <class TMessage>
std::unique_ptr<TMessage> ReceivedAs(TMessage& AMessage) {
  std::unique_ptr<transport::TtsCustomMessage> received = Received(AMessage);
  if (!received || !dynamic_cast<TMessage*>(received.get())) {
    ADD_FAILURE() << "not received as its own class";
    return nullptr;
  }
  return std::unique_ptr<TMessage>(static_cast<TMessage*>(received.release()));
}

// The reply of a sent request: what the receiver changed, merged into the sender's message.
inline void Reply(transport::TtsCustomMessage& AReceived, transport::TtsCustomMessage& ASender) {
  Load(ASender, Sent(AReceived));
}

}  // namespace kw::metro_ui::test
