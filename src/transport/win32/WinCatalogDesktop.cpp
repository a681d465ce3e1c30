#include "transport/win32/WinCatalogDesktop.h"

#include "transport/CatalogClasses.h"
#include "transport/win32/CatalogWindowMessages.h"
#include "transport/win32/ProcessExchangeRecords.h"
#include "util/Clock.h"
#include "util/win32/HandleValue.h"
#include "util/win32/UniqueHandle.h"

namespace kw::transport {

namespace {

// Dispatches what is in the calling thread's queue; false when WM_QUIT was among it, which
// is posted again.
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

bool WaitForPasswordAssistantClosed(uint32_t ATimeoutMs, std::u16string_view AEventName) {
  unique_event closed;
  try {
    closed = unique_event::Create(TEventReset::Auto, AEventName);
    closed.ResetEvent();
  } catch (const EOSError&) {
    return false;
  }
  const HANDLE handle = closed.Get();
  const uint32_t start = TickCount();
  for (;;) {
    const uint32_t elapsed = TickCount() - start;
    const DWORD remaining = elapsed >= ATimeoutMs ? 0 : ATimeoutMs - elapsed;
    // MWMO_INPUTAVAILABLE: messages that arrived before the wait began count as well.
    switch (::MsgWaitForMultipleObjectsEx(1, &handle, remaining, QS_ALLINPUT, MWMO_INPUTAVAILABLE)) {
      case WAIT_OBJECT_0:
        return true;
      case WAIT_OBJECT_0 + 1:
        if (!DispatchQueuedMessages()) return false;
        // Messages that never stop coming do not stretch the bound.
        if (TickCount() - start >= ATimeoutMs) return closed.Wait(0);
        break;
      default:
        return false;
    }
  }
}

HWND ApplicationWindowOf(HWND AWindow) {
  if (!AWindow || !::IsWindow(AWindow)) return nullptr;
  return ::GetAncestor(AWindow, GA_ROOTOWNER);
}

uint32_t TWinCatalogDesktop::ApplicationWindowOf(uint32_t AWindow) {
  return HandleToUInt32(transport::ApplicationWindowOf(WindowFromUInt32(AWindow)));
}

bool TWinCatalogDesktop::IsVirtualKeyboardShowed() { return transport::IsVirtualKeyboardShowed(); }

void TWinCatalogDesktop::HideVirtualKeyboardBalloon(uint32_t AWindow) {
  transport::HideVirtualKeyboardBalloon(WindowFromUInt32(AWindow));
}

bool TWinCatalogDesktop::WaitForPasswordAssistantClosed() {
  return transport::WaitForPasswordAssistantClosed();
}

void InitializeSharedCatalog() {
  RegisterCatalogWindowMessages();
  RegisterCatalogClasses();
  CatalogDesktop().SetClass<TWinCatalogDesktop>();
}

}  // namespace kw::transport
