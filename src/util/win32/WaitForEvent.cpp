#include "util/win32/WaitForEvent.h"

namespace kw {

namespace {

// Dispatches every queued message; false when one was WM_QUIT, which is posted again.
bool DispatchQueuedMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return true;
}

}  // namespace

bool WaitForEvent(HANDLE AEvent, uint32_t ATimeoutMs, bool AProcessMessages) {
  if (!AEvent) return false;
  if (!AProcessMessages) return ::WaitForSingleObject(AEvent, ATimeoutMs) == WAIT_OBJECT_0;
  const ULONGLONG deadline = ::GetTickCount64() + ATimeoutMs;
  for (;;) {
    const ULONGLONG now = ::GetTickCount64();
    const DWORD remaining = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    // MWMO_INPUTAVAILABLE: input that arrived before the wait, already seen by an earlier
    // look at the queue, still wakes it.
    const DWORD result =
        ::MsgWaitForMultipleObjectsEx(1, &AEvent, remaining, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (result == WAIT_OBJECT_0) return true;
    if (result != WAIT_OBJECT_0 + 1) return false;
    if (!DispatchQueuedMessages()) return false;
    // Messages that keep coming must not hold the wait past its deadline.
    if (remaining == 0) return ::WaitForSingleObject(AEvent, 0) == WAIT_OBJECT_0;
  }
}

}  // namespace kw
