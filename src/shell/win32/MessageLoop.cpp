#include "shell/win32/MessageLoop.h"

namespace kw::shell {

int RunMessageLoop() {
  MSG message;
  for (;;) {
    const BOOL result = ::GetMessageW(&message, nullptr, 0, 0);
    // -1: the call itself failed, which it does only for arguments this loop never passes.
    if (result == 0 || result == -1) break;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

TMessagePump::~TMessagePump() {
  if (FQuit) ::PostQuitMessage(FExitCode);
}

void TMessagePump::operator()(uint32_t AMilliseconds) {
  ::MsgWaitForMultipleObjectsEx(0, nullptr, AMilliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Taken out of the queue, where every further wait would find it at once.
      FQuit = true;
      FExitCode = static_cast<int>(message.wParam);
      continue;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

}  // namespace kw::shell
