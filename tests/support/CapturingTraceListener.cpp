#include "support/CapturingTraceListener.h"

#include "trace/TraceText.h"
#include "util/TextConversion.h"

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

std::vector<std::u16string> AgentTraceLines(TCapturingTraceListener& AListener) {
  std::vector<std::u16string> lines;
  for (const auto& trace : AListener.Traces()) {
    if (trace.EventID != 911) continue;
    // Arguments arrive as "name=class:text".
    std::vector<std::u16string> args;
    for (const auto& arg : trace.Args) args.push_back(arg.substr(arg.find(u':') + 1));
    lines.push_back(trace::FillArguments(trace.Message, args));
  }
  return lines;
}

bool ContainsInOrder(const std::vector<std::u16string>& ALines,
                     const std::vector<std::u16string>& AExpected) {
  size_t next = 0;
  for (const auto& line : ALines) {
    if (next < AExpected.size() && line == AExpected[next]) ++next;
  }
  return next == AExpected.size();
}

std::string Joined(const std::vector<std::u16string>& ALines) {
  std::string text;
  for (const auto& line : ALines) text += "\n  [" + Utf16ToUtf8(line) + "]";
  return text;
}

}  // namespace kw::test
