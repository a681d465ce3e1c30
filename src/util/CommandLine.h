#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// The program's command-line switches are written "/name" or "-name", with an optional
// value after ":" or "=" ("/debugfilter:ChooseLogin"). Each query has a form over a given
// command-line text and a form over the process's own command line, read afresh each time.

// Tokens of a raw command line: blanks and control characters separate them except inside
// double quotes, and the quotes themselves are dropped. Token 0 is the program as written.
std::vector<std::u16string> CmdLineTokens(std::u16string_view ACommandLine);

bool CmdLineSwitchPresent(std::u16string_view ACommandLine, std::u16string_view AName);
// The value with its case kept; empty when the switch is absent or has no value.
std::u16string CmdLineSwitchValue(std::u16string_view ACommandLine, std::u16string_view AName);
// Parameter AIndex (from 1), empty beyond the last.
std::u16string CmdLineParam(std::u16string_view ACommandLine, int AIndex);

// The process's command line, or the text SetCommandLineOverride installed.
std::u16string ProcessCommandLine();

bool CmdLineSwitchPresent(std::u16string_view AName);
std::u16string CmdLineSwitchValue(std::u16string_view AName);
// For an index of 0 or less, the executable's path.
std::u16string CmdLineParam(int AIndex);

// Makes the queries above read ACommandLine instead of the process's own command line;
// nullopt restores it. Tests use it to run code under switches.
void SetCommandLineOverride(std::optional<std::u16string> ACommandLine);

// Changes with every SetCommandLineOverride. The process's own command line never changes,
// so what a caller read of the command line holds for as long as this stays the same.
uint64_t CommandLineVersion();

}  // namespace kw
