#include "StartupProbe.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "support/win32/TestProcess.h"
#include "util/TextConversion.h"
#include "util/TextFormat.h"

namespace kw::transport::test {

std::optional<TStartupProbeResult> RunStartupProbe(std::u16string_view ASection,
                                                   const std::u16string& AFolder) {
  kw::test::TTestProcess probe(kw::test::TestProgramPath(u"startup_probe.exe"),
                               Format(u"\"/captionbutton:%s\" \"/folder:%s\"", {ASection, AFolder}));
  if (probe.WaitForExit() != 0u) return std::nullopt;
  std::ifstream file{std::filesystem::path(AFolder + u"\\probe.json")};
  if (!file) return std::nullopt;
  const nlohmann::json result = nlohmann::json::parse(file);
  return TStartupProbeResult{Utf8ToUtf16(result.at("logsPath").get<std::string>()).value(),
                             Utf8ToUtf16(result.at("logFile").get<std::string>()).value(),
                             result.at("programSource").get<bool>(), result.at("otherSource").get<bool>(),
                             result.at("logListener").get<bool>()};
}

bool LogHasProbeLine(const std::u16string& APath) {
  std::ifstream file(std::filesystem::path(APath), std::ios::binary);
  if (!file) return false;
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                    static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  }
  return text.find(u"probe: started") != std::u16string::npos;
}

}  // namespace kw::transport::test
