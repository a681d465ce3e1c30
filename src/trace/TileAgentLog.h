#pragma once

#include <memory>
#include <string_view>

#include "trace/FileListener.h"
#include "trace/MetroTraceFilter.h"

namespace kw::trace {

// The program's log: the file listener "TAFileListener" writing "taLog.log" in the logs
// folder of the trace configuration, on the tracing thread (a priority listener with bank
// size 0), behind the Metro filter. Made once the configuration is attached; registered for
// as long as it lives.
class TTileAgentLog {
 public:
  static constexpr std::u16string_view ListenerName = u"TAFileListener";
  static constexpr std::u16string_view LogFileName = u"taLog.log";

  TTileAgentLog();
  TTileAgentLog(const TTileAgentLog&) = delete;
  TTileAgentLog& operator=(const TTileAgentLog&) = delete;

  TtsFileListener& Listener() { return *FListener; }

 private:
  // In this order: the listener goes first and unregisters before its filter is freed.
  TtsMetroTraceFilter FFilter;
  std::unique_ptr<TtsFileListener> FListener;
};

}  // namespace kw::trace
