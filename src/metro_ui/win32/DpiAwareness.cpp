#include "metro_ui/win32/DpiAwareness.h"

namespace kw::metro_ui {

namespace {

// Looked up at run time: the program runs on Windows 8, which has neither.
using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
// shcore's GetDpiForMonitor, from Windows 8.1; 0 is MDT_EFFECTIVE_DPI.
using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

template <class T>
T User32Routine(const char* AName) {
  return reinterpret_cast<T>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), AName)));
}

TGetDpiForMonitor GetDpiForMonitorRoutine() {
  static const TGetDpiForMonitor routine = [] {
    const HMODULE shcore = ::LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return shcore ? reinterpret_cast<TGetDpiForMonitor>(
                        reinterpret_cast<void*>(::GetProcAddress(shcore, "GetDpiForMonitor")))
                  : nullptr;
  }();
  return routine;
}

int DesktopDpi() {
  const HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

int WindowDpi(HWND AWindow) {
  static const auto getDpiForWindow = User32Routine<TGetDpiForWindow>("GetDpiForWindow");
  if (getDpiForWindow && AWindow) {
    if (const UINT dpi = getDpiForWindow(AWindow)) return static_cast<int>(dpi);
  }
  return DesktopDpi();
}

int MonitorDpiAt(POINT APoint) {
  if (const auto getDpiForMonitor = GetDpiForMonitorRoutine()) {
    UINT x = 0, y = 0;
    if (getDpiForMonitor(::MonitorFromPoint(APoint, MONITOR_DEFAULTTONEAREST), 0, &x, &y) == S_OK && y)
      return static_cast<int>(y);
  }
  return DesktopDpi();
}

RECT WindowRectForClient(const RECT& AClient, DWORD AStyle, DWORD AExStyle, int ADpi) {
  static const auto adjustForDpi = User32Routine<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
  RECT rect = AClient;
  if (!adjustForDpi || !adjustForDpi(&rect, AStyle, FALSE, AExStyle, static_cast<UINT>(ADpi))) {
    rect = AClient;
    ::AdjustWindowRectEx(&rect, AStyle, FALSE, AExStyle);
  }
  return rect;
}

RECT WorkAreaOf(HWND AWindow) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  const HMONITOR monitor = ::MonitorFromWindow(AWindow, MONITOR_DEFAULTTOPRIMARY);
  if (::GetMonitorInfoW(monitor, &info)) return info.rcWork;
  RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  return area;
}

}  // namespace kw::metro_ui
