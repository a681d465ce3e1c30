#include "transport/win32/TransportSystemID.h"

#include <atomic>

namespace kw::transport {

namespace {
std::atomic<uint32_t> CurrentTransportSystemID{0};
}  // namespace

uint32_t TransportSystemID() { return CurrentTransportSystemID.load(std::memory_order_acquire); }

void SetTransportSystemID(uint32_t AID) { CurrentTransportSystemID.store(AID, std::memory_order_release); }

}  // namespace kw::transport
