// A program that starts as the agent does, as far as the trace configuration goes, and
// traces one line: the other process of the start-up configuration tests.
//   startup_probe /captionbutton:SECTION /folder:FOLDER
// Runs in FOLDER, finds the main process through the caption-button record SECTION and
// writes what the configuration came to into FOLDER\probe.json.
#include <windows.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/win32/TestExchangeRecords.h"
#include "support/win32/UniqueNames.h"
#include "trace/TileAgentLog.h"
#include "trace/TraceCall.h"
#include "trace/TraceSystem.h"
#include "transport/win32/TransportStartup.h"
#include "transport/win32/WinCatalogDesktop.h"
#include "util/CommandLine.h"
#include "util/TextConversion.h"

int main() {
  using namespace kw;
  const std::u16string captionButton = CmdLineSwitchValue(u"captionbutton");
  const std::u16string folder = CmdLineSwitchValue(u"folder");
  if (captionButton.empty() || folder.empty()) return 64;
  if (!::SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(folder.c_str()))) return 65;

  transport::InitializeWindowTransport();
  transport::InitializeSharedCatalog();
  const test::TTestExchangeRecords records(captionButton, test::UniqueObjectName(u"kwAutofillInfo"));
  const transport::TMainProcessTraceConfiguration configuration;
  trace::TTileAgentLog log;
  KW_TRACE(trace::etInfo, 911, u"probe: started");

  const trace::TtsTraceConfiguration& answered = configuration.Configuration();
  const nlohmann::json result = {
      {"logsPath", Utf16ToUtf8(answered.LogsPath())},
      {"logFile", Utf16ToUtf8(log.Listener().FileName())},
      {"programSource", trace::TraceSource(trace::ProgramSourceName).Enabled()},
      {"otherSource", trace::TraceSource(u"OtherSource").Enabled()},
      {"logListener", log.Listener().Enabled()},
  };
  std::ofstream(std::filesystem::path(folder + u"\\probe.json")) << result.dump() << "\n";
  return 0;
}
