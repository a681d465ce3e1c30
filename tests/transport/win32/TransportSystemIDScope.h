#pragma once

#include <cstdint>

#include "transport/win32/TransportSystemID.h"

namespace kw::transport::test {

// Sets the process's transport system identifier for a scope and puts the previous one back.
class TTransportSystemIDScope {
 public:
  explicit TTransportSystemIDScope(uint32_t AID) : FPrevious(TransportSystemID()) { SetTransportSystemID(AID); }
  ~TTransportSystemIDScope() { SetTransportSystemID(FPrevious); }
  TTransportSystemIDScope(const TTransportSystemIDScope&) = delete;
  TTransportSystemIDScope& operator=(const TTransportSystemIDScope&) = delete;

 private:
  uint32_t FPrevious;
};

}  // namespace kw::transport::test
