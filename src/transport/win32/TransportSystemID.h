#pragma once

#include <cstdint>

namespace kw::transport {

// The identifier of the product's transport system, which its start-up code sets.
inline constexpr uint32_t KeywardTransportSystemID = 401763950;

// The process-wide transport system identifier: 0 until the start-up code sets it, before
// the first dispatch or listener. Every dispatcher header carries it, every receiver
// compares it, and it is part of the name of the process's global window section.
uint32_t TransportSystemID();
void SetTransportSystemID(uint32_t AID);

}  // namespace kw::transport
