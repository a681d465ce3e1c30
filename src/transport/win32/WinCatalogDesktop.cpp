#include "transport/win32/WinCatalogDesktop.h"

#include "transport/CatalogClasses.h"
#include "transport/win32/CatalogWindowMessages.h"
#include "transport/win32/ProcessExchangeRecords.h"
#include "util/win32/HandleValue.h"
#include "util/win32/UniqueHandle.h"
#include "util/win32/WaitForEvent.h"

namespace kw::transport {

bool WaitForPasswordAssistantClosed(uint32_t ATimeoutMs, std::u16string_view AEventName) {
  unique_event closed;
  try {
    closed = unique_event::Create(TEventReset::Auto, AEventName);
    closed.ResetEvent();
  } catch (const EOSError&) {
    return false;
  }
  return WaitForEvent(closed.Get(), ATimeoutMs, true);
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
