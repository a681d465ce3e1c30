#pragma once

#include "shell/win32/OneInstance.h"
#include "shell/win32/ProgramModules.h"

namespace kw::shell {

// False after asking a running instance to end, which the "halt" switch asks for; true
// when the switch is absent.
bool ProcessHaltSwitch(ThOneInstance& AOneInstance);

// The program entry, once the modules are made: ends at once on a system older than
// Windows 8, after a halt request, or when another instance runs (which is asked to come
// forward); otherwise makes the general form and runs the main thread's message loop until
// the form closes. Returns the process's exit code.
int RunProgram(const TProgramModules& AModules);

}  // namespace kw::shell
