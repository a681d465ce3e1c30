// Any text as the command line, UTF-16 from the input's byte pairs. Tokens hold no quotes
// and, quoted each, make a command line of the same tokens; parameters are the tokens; the
// switch queries ignore case and take the first value, for the program's two switches and
// for one the text names.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "util/CommandLine.h"
#include "util/TextConversion.h"

namespace kw::fuzz {
namespace {

std::u16string Quoted(const std::vector<std::u16string>& ATokens) {
  std::u16string text;
  for (const auto& token : ATokens) text += u" \"" + token + u'"';
  return text;
}

// The switch AName as the queries see it in ACommandLine, and as they see it once the
// command line ends in one more parameter naming it: present then, with its first value.
void CheckSwitch(std::u16string_view ACommandLine, const std::vector<std::u16string>& ATokens,
                 std::u16string_view AName) {
  const bool present = CmdLineSwitchPresent(ACommandLine, AName);
  const std::u16string value = CmdLineSwitchValue(ACommandLine, AName);
  Require(value.empty() || present, "a switch with a value is present");
  Require(CmdLineSwitchPresent(ACommandLine, LowerCase(AName)) == present &&
              CmdLineSwitchValue(ACommandLine, LowerCase(AName)) == value,
          "switch names ignore letter case");
  // Appended after an open quote it would be part of the last token, and without a program
  // token it would be the program.
  const bool closed = std::count(ACommandLine.begin(), ACommandLine.end(), u'"') % 2 == 0;
  if (AName.empty() || ATokens.empty() || !closed) return;
  const std::u16string longer =
      std::u16string(ACommandLine) + u" \"-" + std::u16string(AName) + u"=appended\"";
  Require(CmdLineSwitchPresent(longer, AName), "an appended switch is present");
  Require(CmdLineSwitchValue(longer, AName) == (present ? value : u"appended"), "the first value counts");
}

}  // namespace
}  // namespace kw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace kw;
  using namespace kw::fuzz;
  std::u16string text;
  for (size_t i = 0; i + 1 < ASize; i += 2) text += static_cast<char16_t>(AData[i] | AData[i + 1] << 8);

  const std::vector<std::u16string> tokens = CmdLineTokens(text);
  for (const auto& token : tokens) Require(token.find(u'"') == token.npos, "tokens hold no quotes");
  Require(CmdLineTokens(Quoted(tokens)) == tokens, "quoted tokens make the same tokens");
  // Each query reads the whole text again: a few indices, at both ends and beyond them.
  const int count = static_cast<int>(tokens.size());
  for (const int i : {-1, 0, 1, count / 2, count - 1, count}) {
    const bool parameter = i >= 1 && i < count;
    Require(CmdLineParam(text, i) == (parameter ? tokens[i] : u""),
            "parameters are the tokens after the first");
  }

  CheckSwitch(text, tokens, u"halt");
  CheckSwitch(text, tokens, u"debugfilter");
  // A switch the text itself names.
  if (tokens.size() > 1 && !tokens[1].empty()) {
    const std::u16string_view name = std::u16string_view(tokens[1]).substr(1);
    CheckSwitch(text, tokens, name.substr(0, name.find_first_of(u":=")));
  }

  // The process's forms read the same text once it stands in for the process's command line.
  SetCommandLineOverride(text);
  Require(CmdLineSwitchPresent(u"debugfilter") == CmdLineSwitchPresent(text, u"debugfilter") &&
              CmdLineSwitchValue(u"debugfilter") == CmdLineSwitchValue(text, u"debugfilter") &&
              CmdLineParam(1) == CmdLineParam(text, 1),
          "the process's command line is read like any other");
  SetCommandLineOverride(std::nullopt);
  return 0;
}
