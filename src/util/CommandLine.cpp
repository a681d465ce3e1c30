#include "util/CommandLine.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "util/FileLocations.h"
#include "util/PlatformServices.h"
#include "util/TextConversion.h"

namespace kw {

namespace {

struct TSwitch {
  std::u16string_view Name;
  std::u16string_view Value;
};

// A parameter without a leading "/" or "-" is no switch and has an empty name.
TSwitch SplitParameter(std::u16string_view AParameter) {
  if (AParameter.empty() || (AParameter[0] != u'/' && AParameter[0] != u'-')) return {};
  const std::u16string_view rest = AParameter.substr(1);
  const size_t separator = rest.find_first_of(u":=");
  if (separator == std::u16string_view::npos) return {rest, {}};
  return {rest.substr(0, separator), rest.substr(separator + 1)};
}

// The first parameter whose switch name equals AName ignoring case. The views point into
// ATokens.
std::optional<TSwitch> FindSwitch(const std::vector<std::u16string>& ATokens, std::u16string_view AName) {
  for (size_t i = 1; i < ATokens.size(); ++i) {
    const TSwitch parsed = SplitParameter(ATokens[i]);
    if (!parsed.Name.empty() && SameText(parsed.Name, AName)) return parsed;
  }
  return std::nullopt;
}

std::mutex OverrideLock;
std::optional<std::u16string> Override;
std::atomic<uint64_t> Version{0};

}  // namespace

std::vector<std::u16string> CmdLineTokens(std::u16string_view ACommandLine) {
  std::vector<std::u16string> tokens;
  size_t i = 0;
  while (true) {
    while (i < ACommandLine.size() && ACommandLine[i] < 33) ++i;
    if (i >= ACommandLine.size()) break;
    std::u16string token;
    bool quoted = false;
    for (; i < ACommandLine.size() && (quoted || ACommandLine[i] >= 33); ++i) {
      if (ACommandLine[i] == u'"') {
        quoted = !quoted;
      } else {
        token += ACommandLine[i];
      }
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

bool CmdLineSwitchPresent(std::u16string_view ACommandLine, std::u16string_view AName) {
  // Without parameters there is no switch. (Searching the raw text instead could only ever
  // match inside the program's own path: a folder named "x-halt" would halt every start.)
  return FindSwitch(CmdLineTokens(ACommandLine), AName).has_value();
}

std::u16string CmdLineSwitchValue(std::u16string_view ACommandLine, std::u16string_view AName) {
  const auto tokens = CmdLineTokens(ACommandLine);
  const auto found = FindSwitch(tokens, AName);
  return found ? std::u16string(found->Value) : std::u16string();
}

std::u16string CmdLineParam(std::u16string_view ACommandLine, int AIndex) {
  const auto tokens = CmdLineTokens(ACommandLine);
  if (AIndex < 1 || static_cast<size_t>(AIndex) >= tokens.size()) return {};
  return tokens[AIndex];
}

bool CmdLineSwitchPresent(std::u16string_view AName) {
  return CmdLineSwitchPresent(ProcessCommandLine(), AName);
}

std::u16string CmdLineSwitchValue(std::u16string_view AName) {
  return CmdLineSwitchValue(ProcessCommandLine(), AName);
}

std::u16string CmdLineParam(int AIndex) {
  if (AIndex <= 0) return ExecutablePath();
  return CmdLineParam(ProcessCommandLine(), AIndex);
}

std::u16string ProcessCommandLine() {
  {
    std::lock_guard lock(OverrideLock);
    if (Override) return *Override;
  }
  return platform::CommandLine();
}

void SetCommandLineOverride(std::optional<std::u16string> ACommandLine) {
  std::lock_guard lock(OverrideLock);
  Override = std::move(ACommandLine);
  Version.fetch_add(1, std::memory_order_release);
}

uint64_t CommandLineVersion() { return Version.load(std::memory_order_acquire); }

}  // namespace kw
