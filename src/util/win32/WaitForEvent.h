#pragma once

#include <windows.h>

#include <cstdint>

namespace kw {

// Waits until AEvent is signalled, for at most ATimeoutMs of real time; false for a null
// event and when the time ran out. With AProcessMessages the calling thread's messages are
// dispatched meanwhile, every queued one at each wake-up, against one deadline however
// many arrive. A WM_QUIT met on the way is posted again for the thread's own loop and ends
// the wait as failed.
bool WaitForEvent(HANDLE AEvent, uint32_t ATimeoutMs, bool AProcessMessages);

}  // namespace kw
