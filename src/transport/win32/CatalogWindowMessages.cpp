#include "transport/win32/CatalogWindowMessages.h"

#include <string>

namespace kw::transport {

namespace {

using TChangeWindowMessageFilter = BOOL(WINAPI*)(UINT, DWORD);

// Looked up rather than imported: user32 has it from Windows Vista on.
TChangeWindowMessageFilter ChangeWindowMessageFilterEntry() {
  static const TChangeWindowMessageFilter entry = [] {
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    const FARPROC found = user32 ? ::GetProcAddress(user32, "ChangeWindowMessageFilter") : nullptr;
    // Through the generic function type, which any function pointer converts to and from.
    return reinterpret_cast<TChangeWindowMessageFilter>(reinterpret_cast<void (*)()>(found));
  }();
  return entry;
}

}  // namespace

bool AdmitWindowMessage(UINT AMessage) {
  const TChangeWindowMessageFilter filter = ChangeWindowMessageFilterEntry();
  return !filter || filter(AMessage, MSGFLT_ADD) != FALSE;
}

UINT CatalogWindowMessage(std::u16string_view AName) {
  const std::u16string name(AName);
  return ::RegisterWindowMessageW(reinterpret_cast<const wchar_t*>(name.c_str()));
}

void RegisterCatalogWindowMessages() {
  for (const std::u16string_view name : CatalogWindowMessageNames) {
    if (const UINT message = CatalogWindowMessage(name)) AdmitWindowMessage(message);
  }
  AdmitWindowMessage(WM_COPYDATA);
}

bool HideVirtualKeyboardBalloon(HWND AWindow) {
  const UINT message = CatalogWindowMessage(u"KWM_VirtualKeyboardBalloonHide");
  DWORD_PTR result = 0;
  return message != 0 && ::SendMessageTimeoutW(AWindow, message, 0, 0, SMTO_ABORTIFHUNG, 6767, &result) != 0;
}

}  // namespace kw::transport
