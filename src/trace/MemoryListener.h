#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "trace/TraceBanks.h"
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

  TtsBankManager FBankManager;

 private:
  TDebugFilter FDebugFilter;
};

}  // namespace kw::trace
