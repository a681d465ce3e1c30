// TileAgent.exe: the agent that brings the password manager's form filling to full-screen
// Store applications. Runs beside the main process, without a window of its own.
//
//   TileAgent.exe [/halt] [/debugfilter:EXPRESSION]
#include <windows.h>

#include "trace/MetroTrace.h"
#include "shell/win32/Program.h"
#include "shell/win32/ProgramModules.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    kw::shell::TProgramModules modules;
    try {
      return kw::shell::RunProgram(modules);
    } catch (...) {
      // A step of the start-up the program cannot go on without: the log says which.
      kw::trace::TraceCurrentException();
      return 1;
    }
  } catch (...) {
    return 1;
  }
}
