#include "metro_ui/win32/ChildWindow.h"

#include "trace/MetroTrace.h"
#include "util/win32/Win32Error.h"

namespace kw::metro_ui {

TChildWindow::~TChildWindow() {
  if (FWindow) {
    const HWND window = FWindow;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    FWindow = nullptr;
    ::DestroyWindow(window);
  }
}

void TChildWindow::CreateHandle(const wchar_t* AClassName, HWND AParent, DWORD AStyle, DWORD AExStyle,
                                int AId) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  if (!::GetClassInfoExW(instance, AClassName, &windowClass)) {
    windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &TChildWindow::StaticWndProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = AClassName;
    Win32Check(::RegisterClassExW(&windowClass), u"RegisterClassExW");
  }
  if (!::CreateWindowExW(AExStyle, AClassName, L"", WS_CHILD | WS_VISIBLE | AStyle, 0, 0, 0, 0, AParent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(AId)), instance, this)) {
    RaiseLastOSError(u"CreateWindowExW");
  }
}

LRESULT TChildWindow::WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  return ::DefWindowProcW(FWindow, AMessage, AWParam, ALParam);
}

LRESULT CALLBACK TChildWindow::StaticWndProc(HWND AWindow, UINT AMessage, WPARAM AWParam,
                                             LPARAM ALParam) noexcept {
  if (AMessage == WM_NCCREATE) {
    auto* created =
        static_cast<TChildWindow*>(reinterpret_cast<const CREATESTRUCTW*>(ALParam)->lpCreateParams);
    created->FWindow = AWindow;
    ::SetWindowLongPtrW(AWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<TChildWindow*>(::GetWindowLongPtrW(AWindow, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  if (AMessage == WM_NCDESTROY) {
    // Gone with its parent: the object stays, without a window, until its owner frees it.
    ::SetWindowLongPtrW(AWindow, GWLP_USERDATA, 0);
    self->FWindow = nullptr;
    return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  }
  try {
    return self->WndProc(AMessage, AWParam, ALParam);
  } catch (...) {
    trace::TraceCurrentException();
    return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  }
}

}  // namespace kw::metro_ui
