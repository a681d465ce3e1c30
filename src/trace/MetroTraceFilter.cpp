#include "trace/MetroTraceFilter.h"

#include "trace/TraceObject.h"

namespace kw::trace {

bool TtsMetroTraceFilter::Accepts(const TTraceObject& ATraceObject) {
  return ATraceObject.EventID() == MetroEventID;
}

}  // namespace kw::trace
