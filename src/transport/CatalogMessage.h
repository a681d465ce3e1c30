#pragma once

#include <cstdint>

#include "transport/TransportSystem.h"

// The base of the shared message catalog and of the trace-configuration request. The Metro
// messages have a base of the same name in their own module; the two are different classes.
namespace kw::transport {

// Sent and waited for, up to 13 seconds, without processing window messages meanwhile.
class TkwmCustomMessage : public TtsCustomMessage {
 public:
  TtsDispatchMethod DispatchMethod() const override { return TtsDispatchMethod::tdmSend; }
  uint32_t SendTimeout() const override { return 13000; }
};

}  // namespace kw::transport
