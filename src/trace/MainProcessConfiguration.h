#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "trace/TraceConfiguration.h"

namespace kw::trace {

// What the main process answered when asked for the trace configuration: which trace
// sources and listeners it switches on or off, and the folder for log files.
struct TtsConfigurationAnswer {
  struct TItem {
    std::u16string Name;
    bool Enabled = false;
  };

  std::vector<TItem> TraceSources;
  std::vector<TItem> Listeners;
  // Empty when the answer names no folder.
  std::u16string LogsPath;
};

// The trace configuration of the main process's answer, asked for once at start-up (the
// transport asks; see LoadTraceConfiguration). Sources and listeners the answer does not
// name stay enabled. Without an answer everything stays enabled and the logs folder stays
// unknown, and so does the folder of an answer that names none (an empty text, or
// delimiters alone): the log then lies in the current folder, never at the root of a drive.
class TtsTraceConfiguration final : public TtsCustomConfiguration {
 private:
  friend class TtsCustomConfiguration;

  explicit TtsTraceConfiguration(std::optional<TtsConfigurationAnswer> AAnswer)
      : FAnswer(std::move(AAnswer)) {}
  void Load() override;

  std::optional<TtsConfigurationAnswer> FAnswer;
};

}  // namespace kw::trace
