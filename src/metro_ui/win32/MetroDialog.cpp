#include "metro_ui/win32/MetroDialog.h"

#include "metro_ui/DialogScale.h"
#include "metro_ui/win32/DpiAwareness.h"
#include "metro_ui/win32/KeyboardNavigation.h"
#include "trace/MetroTrace.h"
#include "util/win32/Win32Error.h"

namespace kw::metro_ui {

namespace {

// Posted by Close (and by a free that had to wait): the window is destroyed when it is taken.
constexpr UINT WM_RELEASE = WM_APP + 0x4B0;

void RegisterDialogClass(const wchar_t* AClassName, WNDPROC AProcedure) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  if (::GetClassInfoExW(instance, AClassName, &windowClass)) return;
  windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = AProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = AClassName;
  Win32Check(::RegisterClassExW(&windowClass), u"RegisterClassExW");
}

}  // namespace

void TMetroDialog::CreateHandle(const TWindowSettings& ASettings) {
  RegisterDialogClass(ASettings.ClassName, &TMetroDialog::StaticWndProc);
  FStayOnTop = ASettings.StayOnTop;
  const std::u16string caption(ASettings.Caption);
  const DWORD exStyle = ASettings.ExStyle | (FStayOnTop ? WS_EX_TOPMOST : 0);
  // Made off the screen's corner and hidden; the dialog places itself before it shows.
  const HWND window = ::CreateWindowExW(
      exStyle, ASettings.ClassName, reinterpret_cast<const wchar_t*>(caption.c_str()),
      ASettings.Style & ~WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
  if (!window) RaiseLastOSError(u"CreateWindowExW");
  FCreated = true;
  FDpi = WindowDpi(window);
  RegisterDialogKeyboard(window);
}

void TMetroDialog::ShowDialog() {
  if (!FWindow) return;
  // Access keys and focus rectangles appear once the keyboard is used, as in a dialog.
  ::SendMessageW(FWindow, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, 0), 0);
  ::ShowWindow(FWindow, SW_SHOW);
  ::SetForegroundWindow(FWindow);
  ::RedrawWindow(FWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TMetroDialog::UseDpi(int ADpi) {
  if (ADpi <= 0 || ADpi == FDpi) return;
  FDpi = ADpi;
  DpiChanged();
}

int TMetroDialog::Scaled(int AValue) const { return ScaleToDpi(AValue, FDpi); }

void TMetroDialog::SetClientSize(int AWidth, int AHeight) {
  const RECT client{0, 0, AWidth, AHeight};
  const RECT window = WindowRectForClient(client, static_cast<DWORD>(::GetWindowLongW(FWindow, GWL_STYLE)),
                                          static_cast<DWORD>(::GetWindowLongW(FWindow, GWL_EXSTYLE)), FDpi);
  ::SetWindowPos(FWindow, nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMetroDialog::MoveTo(int ALeft, int ATop) {
  ::SetWindowPos(FWindow, nullptr, ALeft, ATop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMetroDialog::CenterOnScreen() {
  const HWND application = ::GetForegroundWindow();
  RECT area = WorkAreaOf(application);
  UseDpi(MonitorDpiAt({(area.left + area.right) / 2, (area.top + area.bottom) / 2}));
  area = WorkAreaOf(application);
  RECT window{};
  ::GetWindowRect(FWindow, &window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  MoveTo(area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2);
}

void TMetroDialog::Close() {
  if (!FWindow || FEnding) return;
  if (!FormCloseQuery()) return;
  FEnding = true;
  ::ShowWindow(FWindow, SW_HIDE);
  PostRelease();
}

void TMetroDialog::Free() {
  if (!FWindow) return;
  if (FCallDepth > 0) {
    FEnding = true;
    FReleasePending = true;
    ::ShowWindow(FWindow, SW_HIDE);
    return;
  }
  // The object is gone once this returns.
  ::DestroyWindow(FWindow);
}

void TMetroDialog::PostRelease() {
  if (!::PostMessageW(FWindow, WM_RELEASE, 0, 0)) {
    // A full queue: ended at the next chance instead.
    FReleasePending = true;
  }
}

void TMetroDialog::LeaveCallOut() noexcept {
  if (--FCallDepth > 0 || !FReleasePending || !FWindow) return;
  FReleasePending = false;
  PostRelease();
}

HBRUSH TMetroDialog::ControlBrush(HWND, HDC ADC) {
  if (!FBackground) FBackground.Reset(::CreateSolidBrush(BackgroundColor()));
  ::SetBkColor(ADC, BackgroundColor());
  return FBackground.Get();
}

bool TMetroDialog::HandleMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

void TMetroDialog::WindowPosChanged() {
  if (!FStayOnTop || FRestoringTopmost || !FWindow) return;
  // Back into the topmost band after every move, size, order or visibility change, without
  // taking the focus; the change this makes comes here again and is let through.
  FRestoringTopmost = true;
  auto restored = ScopeExit([this]() noexcept { FRestoringTopmost = false; });
  ::SetWindowPos(FWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

LRESULT TMetroDialog::WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  LRESULT result = 0;
  if (HandleMessage(AMessage, AWParam, ALParam, result)) return result;
  switch (AMessage) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_COMMAND: {
      const int id = LOWORD(AWParam);
      if (Command(id, HIWORD(AWParam), reinterpret_cast<HWND>(ALParam))) return 0;
      if (id == IDCANCEL) Close();
      return 0;
    }
    case DM_GETDEFID:
      if (const int id = DefaultButtonId()) return MAKELRESULT(id, DC_HASDEFID);
      return 0;
    case WM_DRAWITEM:
      return DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(ALParam)) ? TRUE : FALSE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(
          ControlBrush(reinterpret_cast<HWND>(ALParam), reinterpret_cast<HDC>(AWParam)));
    case WM_ERASEBKGND:
      // Painted whole in WM_PAINT.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = ::BeginPaint(FWindow, &paint);
      RECT client{};
      ::GetClientRect(FWindow, &client);
      unique_hbrush background(::CreateSolidBrush(BackgroundColor()));
      ::FillRect(dc, &client, background.Get());
      Paint(dc);
      ::EndPaint(FWindow, &paint);
      return 0;
    }
    case WM_WINDOWPOSCHANGED:
      result = ::DefWindowProcW(FWindow, AMessage, AWParam, ALParam);
      WindowPosChanged();
      return result;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(ALParam);
      UseDpi(HIWORD(AWParam));
      MoveTo(suggested->left, suggested->top);
      return 0;
    }
    case WM_UPDATEUISTATE:
      // The access keys and focus rectangles of the painted buttons follow the window's cues.
      result = ::DefWindowProcW(FWindow, AMessage, AWParam, ALParam);
      ::RedrawWindow(FWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
      return result;
    case WM_RELEASE:
      if (FCallDepth > 0) {
        FReleasePending = true;
        return 0;
      }
      // The object is gone once this returns.
      ::DestroyWindow(FWindow);
      return 0;
    case WM_DESTROY:
      UnregisterDialogKeyboard(FWindow);
      FormDestroy();
      return 0;
  }
  return ::DefWindowProcW(FWindow, AMessage, AWParam, ALParam);
}

void TMetroDialog::Destroyed() noexcept {
  ::SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
  FWindow = nullptr;
  // A window that failed while it was being made leaves the object to its maker.
  if (!FCreated) return;
  try {
    if (FOnDestroy) FOnDestroy(*this);
  } catch (...) {
    trace::TraceCurrentException();
  }
  delete this;
}

LRESULT CALLBACK TMetroDialog::StaticWndProc(HWND AWindow, UINT AMessage, WPARAM AWParam,
                                             LPARAM ALParam) noexcept {
  if (AMessage == WM_NCCREATE) {
    auto* created =
        static_cast<TMetroDialog*>(reinterpret_cast<const CREATESTRUCTW*>(ALParam)->lpCreateParams);
    created->FWindow = AWindow;
    ::SetWindowLongPtrW(AWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* self = reinterpret_cast<TMetroDialog*>(::GetWindowLongPtrW(AWindow, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  if (AMessage == WM_NCDESTROY) {
    const LRESULT result = ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
    self->Destroyed();
    return result;
  }
  try {
    return self->WndProc(AMessage, AWParam, ALParam);
  } catch (...) {
    trace::TraceCurrentException();
    return ::DefWindowProcW(AWindow, AMessage, AWParam, ALParam);
  }
}

}  // namespace kw::metro_ui
