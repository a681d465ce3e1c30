#include "trace/TraceListener.h"

#include "trace/TraceSystem.h"

namespace kw::trace {

void TtsCustomTraceListener::Unregister() {
  if (TTraceSystem* system = FTraceSystem.load()) system->RemoveListener(this);
}

bool TtsCustomTraceListener::MayTake(std::u16string_view ASourceName, TtsEventType AEventType,
                                     int32_t AEventID) const {
  if (!Enabled()) return false;
  const TtsCustomTraceFilter* filter = TraceFilter();
  return !filter || filter->MayAccept(ASourceName, AEventType, AEventID);
}

// A listener that fails loses this event for itself alone: the other listeners still get
// it, and the tracing thread (or the listener thread) goes on.
void TtsCustomTraceListener::Trace(TTraceObject& ATraceObject) {
  TLockGuard guard(*this);
  try {
    TtsCustomTraceFilter* filter = TraceFilter();
    if (Enabled() && (!filter || filter->Accepts(ATraceObject))) DoTrace(ATraceObject);
  } catch (...) {
  }
}

void TtsCustomTraceListener::Flush() {
  TLockGuard guard(*this);
  try {
    if (Enabled()) DoFlush();
  } catch (...) {
  }
}

}  // namespace kw::trace
