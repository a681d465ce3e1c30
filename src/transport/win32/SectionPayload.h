#pragma once

#include <cstdint>

#include "transport/TransportSystem.h"

// What a section carries of a message: in a dispatcher section the class name and then the
// property block, in a result section the block alone; modified properties only. The
// payload is measured first, so that the section is made at its exact size and the message
// written straight into it, with no copy of it anywhere else (a copy in the heap would be
// one more place a password lies about).
namespace kw::transport {

enum class TPayloadKind : uint8_t { WithClassName, PropertiesOnly };

// The payload's size in bytes; raises an error when it exceeds what a section can hold.
uint32_t MessagePayloadSize(TtsCustomMessage& AMessage, TPayloadKind AKind);

// Writes the payload into the ASize bytes at AAt; raises an error when the message wrote
// other than ASize bytes (it changed since it was measured).
void WriteMessagePayload(TtsCustomMessage& AMessage, TPayloadKind AKind, uint8_t* AAt, uint32_t ASize);

}  // namespace kw::transport
