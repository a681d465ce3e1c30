#include "shell/win32/Program.h"

#include <memory>

#include "shell/win32/GeneralForm.h"
#include "shell/win32/MessageLoop.h"
#include "metro/win32/PlatformBackend.h"
#include "transport/win32/KeywardDispatcher.h"
#include "transport/win32/ProcessExchangeRecords.h"
#include "util/CommandLine.h"

namespace kw::shell {

bool ProcessHaltSwitch(ThOneInstance& AOneInstance) {
  if (!CmdLineSwitchPresent(u"halt")) return true;
  AOneInstance.Halt();
  return false;
}

int RunProgram(const TProgramModules& AModules) {
  if (!AModules.WindowsVersionFlag()) return 0;
  ThOneInstance& oneInstance = OneInstance();
  if (!ProcessHaltSwitch(oneInstance)) return 0;
  if (oneInstance.Execute()) return 0;

  TfrmGeneral::TSettings settings;
  settings.Backend = std::make_unique<metro::TPlatformBackend>();
  settings.MainProcess = &transport::KeywardDispatcher();
  settings.PublishProcessId = [] { transport::PublishTileAgentPID(); };
  settings.OneInstance = &oneInstance;
  // Never shown, so there is no taskbar button to avoid and nothing to show when the loop starts.
  TfrmGeneral form(std::move(settings));
  return RunMessageLoop();
}

}  // namespace kw::shell
