#pragma once

#include <optional>
#include <string>
#include <string_view>

// Runs startup_probe.exe, the other process of the start-up configuration tests, and reads
// what it found.
namespace kw::transport::test {

// What the probe's trace configuration came to.
struct TStartupProbeResult {
  std::u16string LogsPath;
  // The log file's name as the log listener has it.
  std::u16string LogFile;
  bool ProgramSource = false;
  bool OtherSource = false;
  bool LogListener = false;
};

// Starts the probe in AFolder with the caption-button record ASection and waits until it
// has ended; nullopt when it did not end well within the test deadline.
std::optional<TStartupProbeResult> RunStartupProbe(std::u16string_view ASection,
                                                   const std::u16string& AFolder);

// Whether the log file at APath exists and holds the probe's line.
bool LogHasProbeLine(const std::u16string& APath);

}  // namespace kw::transport::test
