#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "trace/TraceBanks.h"
#include "trace/TraceLineFormat.h"
#include "trace/TraceListener.h"
#include "trace/TraceText.h"

namespace kw::trace {

// Keeps recent trace lines in memory, as records in two banks; only lines in which the
// "debugfilter" expression finds a match are kept while that switch is given.
class TtsMemoryListener : public TtsCustomTraceListener {
 public:
  TtsMemoryListener(std::u16string_view AName, int64_t AMinSize);
  ~TtsMemoryListener() override;

  // All buffered lines, oldest first, separated by CR LF.
  std::u16string ExportToText();

 protected:
  void DoTrace(TTraceObject& ATraceObject) override;
  void DoFlush() override {}

  // Whether the command line carries the "debugfilter" switch.
  bool DebugFilterGiven();
  // Whether ALine may be kept: the switch is not given, or its expression finds a match.
  bool DebugFilterKeeps(std::u16string_view ALine);

  TtsBankManager FBankManager;
  // Formats the lines under the listener's lock.
  TTraceLineFormatter FFormatter;

 private:
  // Reads the switch again when the command line has changed since it was last read.
  void ReadDebugSwitch();

  TDebugFilter FDebugFilter;
  // The switch as last read, and the command line's version then.
  uint64_t FDebugSwitchVersion = 0;
  bool FDebugSwitchRead = false;
  bool FDebugSwitchGiven = false;
  std::u16string FDebugExpression;
};

}  // namespace kw::trace
