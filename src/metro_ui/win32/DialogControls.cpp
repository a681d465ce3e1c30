#include "metro_ui/win32/DialogControls.h"

#include "util/win32/Win32Error.h"

namespace kw::metro_ui {

HWND CreateControl(HWND AParent, const wchar_t* AClass, std::u16string_view AText, DWORD AStyle, int AId,
                   const TAccessibility& AAccessibility, DWORD AExStyle) {
  const std::u16string text(AText);
  const HWND control = ::CreateWindowExW(AExStyle, AClass, reinterpret_cast<const wchar_t*>(text.c_str()),
                                         WS_CHILD | WS_VISIBLE | AStyle, 0, 0, 0, 0, AParent,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(AId)),
                                         ::GetModuleHandleW(nullptr), nullptr);
  if (!control) RaiseLastOSError(u"CreateWindowExW");
  SetAccessibility(control, AAccessibility);
  return control;
}

HWND CreateButton(HWND AParent, std::u16string_view ACaption, int AId, bool ATabStop) {
  return CreateControl(AParent, L"Button", ACaption, BS_OWNERDRAW | (ATabStop ? WS_TABSTOP : 0), AId,
                       {ROLE_SYSTEM_PUSHBUTTON});
}

HWND CreateLabel(HWND AParent, std::u16string_view AText, int AId) {
  return CreateControl(AParent, L"Static", AText, SS_OWNERDRAW | SS_NOPREFIX, AId, {ROLE_SYSTEM_STATICTEXT});
}

std::u16string WindowText(HWND AWindow) {
  const int length = ::GetWindowTextLengthW(AWindow);
  if (length <= 0) return {};
  // Sized once: a secret is never copied into a second buffer on the way.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  const int copied = ::GetWindowTextW(AWindow, reinterpret_cast<wchar_t*>(text.data()), length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

void SetControlText(HWND AWindow, std::u16string_view AText) {
  const std::u16string text(AText);
  ::SetWindowTextW(AWindow, reinterpret_cast<const wchar_t*>(text.c_str()));
}

void PlaceControl(HWND AWindow, const RECT& ARect) {
  ::SetWindowPos(AWindow, nullptr, ARect.left, ARect.top, ARect.right - ARect.left, ARect.bottom - ARect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowControl(HWND AWindow, bool AVisible) { ::ShowWindow(AWindow, AVisible ? SW_SHOWNA : SW_HIDE); }

void SetControlFont(HWND AWindow, HFONT AFont) {
  ::SendMessageW(AWindow, WM_SETFONT, reinterpret_cast<WPARAM>(AFont), TRUE);
}

}  // namespace kw::metro_ui
