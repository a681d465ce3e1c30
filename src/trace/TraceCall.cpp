#include "trace/TraceCall.h"

#include "trace/TraceSystem.h"

namespace kw::trace {

TtsTraceSource* CallSiteSource(std::u16string_view AName) noexcept {
  try {
    return &TraceSource(AName);
  } catch (...) {
    // No trace system (it has gone at program end) or no memory for the source: the call
    // site stays silent.
    return &TtsTraceSource::Off();
  }
}

}  // namespace kw::trace
