#include "metro_ui/win32/KeyboardNavigation.h"

#include <algorithm>
#include <vector>

namespace kw::metro_ui {

namespace {

struct TThreadDialogs {
  HHOOK Hook = nullptr;
  std::vector<HWND> Dialogs;
};

// Held through a pointer: MinGW's threads may free a thread-local object before its
// destructor runs. Made with the first dialog, freed with the last.
thread_local TThreadDialogs* Registered = nullptr;

LRESULT CALLBACK GetMessageHook(int ACode, WPARAM AWParam, LPARAM ALParam) {
  auto* message = reinterpret_cast<MSG*>(ALParam);
  // Only a message taken from the queue, and only keys: everything else reaches the
  // dialogs as it would without the hook.
  if (ACode == HC_ACTION && AWParam == PM_REMOVE && message->message >= WM_KEYFIRST &&
      message->message <= WM_KEYLAST && message->hwnd) {
    // A copy: IsDialogMessage may end a dialog, and with it the registration.
    const std::vector<HWND> dialogs = Registered ? Registered->Dialogs : std::vector<HWND>();
    for (HWND dialog : dialogs) {
      if (message->hwnd != dialog && !::IsChild(dialog, message->hwnd)) continue;
      if (::IsDialogMessageW(dialog, message)) {
        // Handled and dispatched: the loop that took it finds nothing to do.
        message->message = WM_NULL;
        message->wParam = 0;
        message->lParam = 0;
      }
      break;
    }
  }
  return ::CallNextHookEx(nullptr, ACode, AWParam, ALParam);
}

}  // namespace

void RegisterDialogKeyboard(HWND ADialog) {
  if (!Registered) Registered = new TThreadDialogs;
  if (!Registered->Hook) {
    Registered->Hook = ::SetWindowsHookExW(WH_GETMESSAGE, GetMessageHook, nullptr, ::GetCurrentThreadId());
  }
  auto& dialogs = Registered->Dialogs;
  if (std::find(dialogs.begin(), dialogs.end(), ADialog) == dialogs.end()) dialogs.push_back(ADialog);
}

void UnregisterDialogKeyboard(HWND ADialog) {
  if (!Registered) return;
  std::erase(Registered->Dialogs, ADialog);
  if (!Registered->Dialogs.empty()) return;
  if (Registered->Hook) ::UnhookWindowsHookEx(Registered->Hook);
  delete Registered;
  Registered = nullptr;
}

bool DialogKeyboardHooked() { return Registered && Registered->Hook; }

}  // namespace kw::metro_ui
