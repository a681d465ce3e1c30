#pragma once

#include <windows.h>

namespace kw::shell {

// Makes AWindow the foreground window even when this process is not in the foreground:
// restores it when minimised, then brings it forward with this thread's input attached to
// the foreground thread, and when the system still refuses, once more with the foreground
// lock time-out briefly set to 0. A handle that is not a window is ignored.
void ForceForegroundWindow(HWND AWindow);

}  // namespace kw::shell
