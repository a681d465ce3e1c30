#pragma once

#include <cstdint>
#include <string_view>

#include "trace/TraceListener.h"

namespace kw::trace {

// Lets only the agent's own events (identifier 911) through.
class TtsMetroTraceFilter : public TtsCustomTraceFilter {
 public:
  static constexpr int32_t MetroEventID = 911;
  // The identifier alone decides, so every other event is refused before it is built.
  bool MayAccept(std::u16string_view /*ASourceName*/, TtsEventType /*AEventType*/,
                 int32_t AEventID) const override {
    return AEventID == MetroEventID;
  }
  bool Accepts(const TTraceObject& ATraceObject) override;
};

}  // namespace kw::trace
