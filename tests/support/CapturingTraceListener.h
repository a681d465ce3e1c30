#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "trace/TraceObject.h"
#include "trace/TraceSystem.h"

namespace kw::test {

// What one traced event looked like when it reached a listener.
struct TCapturedTrace {
  std::u16string SourceName;
  int32_t EventType = 0;
  int32_t EventID = 0;
  std::u16string ActivityID;
  std::u16string Message;
  // Each argument as "name=class:text", in order.
  std::vector<std::u16string> Args;
  TDateTime TimeStamp = 0;
};

// Records every trace object it receives; registered with ASystem for its lifetime.
class TCapturingTraceListener : public trace::TtsCustomTraceListener {
 public:
  TCapturingTraceListener(std::u16string_view AName, bool APriority = true, trace::TTraceSystem& ASystem = trace::TraceSystem());
  ~TCapturingTraceListener() override;

  std::vector<TCapturedTrace> Traces();
  int Flushes();

 protected:
  void DoTrace(trace::TTraceObject& ATraceObject) override;
  void DoFlush() override;

 private:
  std::mutex FLock;
  std::vector<TCapturedTrace> FTraces;
  int FFlushes = 0;
};

// The agent's lines (event 911) as the log writes them, each message with its arguments
// filled in; the other lines are left out.
std::vector<std::u16string> AgentTraceLines(TCapturingTraceListener& AListener);
// Whether AExpected occurs in ALines in order, other lines between them allowed.
bool ContainsInOrder(const std::vector<std::u16string>& ALines, const std::vector<std::u16string>& AExpected);
// The lines one per line, for a failure's message.
std::string Joined(const std::vector<std::u16string>& ALines);

}  // namespace kw::test
