#include "support/CapturingTraceListener.h"

namespace kw::test {

TCapturingTraceListener::TCapturingTraceListener(std::u16string_view AName, bool APriority, trace::TTraceSystem& ASystem)
    : trace::TtsCustomTraceListener(AName) {
  ASystem.AddListener(this, APriority);
}

TCapturingTraceListener::~TCapturingTraceListener() { Unregister(); }

std::vector<TCapturedTrace> TCapturingTraceListener::Traces() {
  std::lock_guard lock(FLock);
  return FTraces;
}

int TCapturingTraceListener::Flushes() {
  std::lock_guard lock(FLock);
  return FFlushes;
}

void TCapturingTraceListener::DoTrace(trace::TTraceObject& ATraceObject) {
  TCapturedTrace trace{ATraceObject.SourceName(), ATraceObject.EventType(), ATraceObject.EventID(),
                       ATraceObject.ActivityID(), ATraceObject.Message(), {}, ATraceObject.TimeStamp()};
  for (const auto& arg : ATraceObject.Arguments()) {
    trace.Args.push_back(arg->Name() + u"=" + std::u16string(arg->GetClassName()) + u":" + arg->AsString());
  }
  std::lock_guard lock(FLock);
  FTraces.push_back(std::move(trace));
}

void TCapturingTraceListener::DoFlush() {
  std::lock_guard lock(FLock);
  ++FFlushes;
}

}  // namespace kw::test
