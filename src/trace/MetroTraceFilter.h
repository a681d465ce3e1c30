#pragma once

#include <cstdint>

#include "trace/TraceListener.h"

namespace kw::trace {

// Lets only the agent's own events (identifier 911) through.
class TtsMetroTraceFilter : public TtsCustomTraceFilter {
 public:
  static constexpr int32_t MetroEventID = 911;
  bool Accepts(const TTraceObject& ATraceObject) override;
};

}  // namespace kw::trace
