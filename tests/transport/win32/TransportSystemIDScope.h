#pragma once

#include <cstdint>

#include "transport/win32/TransportSystemID.h"
#include "util/ScopeExit.h"

namespace kw::transport::test {

// Sets the process's transport system identifier until the returned guard goes, which
// puts the previous one back.
[[nodiscard]] inline auto TransportSystemIDScope(uint32_t AID) {
  auto restore = ScopeExit([APrevious = TransportSystemID()] { SetTransportSystemID(APrevious); });
  SetTransportSystemID(AID);
  return restore;
}

}  // namespace kw::transport::test
