#include "shell/win32/ForegroundWindow.h"

#include <cstdint>

namespace kw::shell {

namespace {

void BringForward(HWND AWindow) {
  ::BringWindowToTop(AWindow);
  ::SetForegroundWindow(AWindow);
}

void SetForegroundLockTimeout(DWORD AMilliseconds) {
  ::SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                          reinterpret_cast<void*>(static_cast<uintptr_t>(AMilliseconds)), SPIF_SENDCHANGE);
}

}  // namespace

void ForceForegroundWindow(HWND AWindow) {
  if (!::IsWindow(AWindow)) return;
  if (::IsIconic(AWindow)) ::ShowWindow(AWindow, SW_RESTORE);
  const HWND foreground = ::GetForegroundWindow();
  if (foreground == AWindow) return;

  // The system lets the thread that owns the foreground window hand it on.
  const DWORD ownThread = ::GetCurrentThreadId();
  const DWORD foregroundThread = foreground ? ::GetWindowThreadProcessId(foreground, nullptr) : 0;
  const bool attached = foregroundThread != 0 && foregroundThread != ownThread &&
                        ::AttachThreadInput(ownThread, foregroundThread, TRUE);
  BringForward(AWindow);
  if (attached) ::AttachThreadInput(ownThread, foregroundThread, FALSE);
  if (::GetForegroundWindow() == AWindow) return;

  DWORD lockTimeout = 0;
  ::SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &lockTimeout, 0);
  SetForegroundLockTimeout(0);
  BringForward(AWindow);
  SetForegroundLockTimeout(lockTimeout);
}

}  // namespace kw::shell
