#include "metro_ui/win32/LoginScrollBox.h"

#include <algorithm>

#include "metro_ui/ChooseLoginModel.h"
#include "metro_ui/MetroStyler.h"
#include "metro_ui/win32/AccessibleControl.h"
#include "metro_ui/win32/MetroLook.h"

namespace kw::metro_ui {

TLoginScrollBox::TLoginScrollBox(HWND AParent, int AId) {
  CreateHandle(L"TkwLoginScrollBox", AParent, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, AId);
  SetAccessibility(Handle(), {ROLE_SYSTEM_LIST, TChooseLoginTexts::Logins});
}

int TLoginScrollBox::ScrollBarWidth(int ADpi) {
  using TGetSystemMetricsForDpi = int(WINAPI*)(int, UINT);
  static const auto forDpi = reinterpret_cast<TGetSystemMetricsForDpi>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
  return forDpi ? forDpi(SM_CXVSCROLL, static_cast<UINT>(ADpi)) : ::GetSystemMetrics(SM_CXVSCROLL);
}

void TLoginScrollBox::LayOutRows(const HWND* ARows, int ACount, int ARowWidth, int ARowHeight,
                                 int AVisibleHeight) {
  FRowHeight = ARowHeight;
  FContentHeight = ARowHeight * ACount;
  FVisibleHeight = AVisibleHeight;
  FOffset = 0;
  for (int index = 0; index < ACount; ++index) {
    ::SetWindowPos(ARows[index], nullptr, 0, index * ARowHeight, ARowWidth, ARowHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMax = Scrolls() ? FContentHeight - 1 : 0;
  info.nPage = static_cast<UINT>(Scrolls() ? FVisibleHeight : 0);
  ::SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
  ::ShowScrollBar(Handle(), SB_VERT, Scrolls());
}

void TLoginScrollBox::ScrollTo(int AOffset) {
  const int offset = std::clamp(AOffset, 0, std::max(0, FContentHeight - FVisibleHeight));
  if (offset == FOffset) return;
  ::ScrollWindowEx(Handle(), 0, FOffset - offset, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  FOffset = offset;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  info.nPos = FOffset;
  ::SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
}

LRESULT TLoginScrollBox::WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
  switch (AMessage) {
    case WM_VSCROLL: {
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = SIF_TRACKPOS;
      ::GetScrollInfo(Handle(), SB_VERT, &info);
      switch (LOWORD(AWParam)) {
        case SB_LINEUP:
          ScrollTo(FOffset - FRowHeight);
          break;
        case SB_LINEDOWN:
          ScrollTo(FOffset + FRowHeight);
          break;
        case SB_PAGEUP:
          ScrollTo(FOffset - FVisibleHeight);
          break;
        case SB_PAGEDOWN:
          ScrollTo(FOffset + FVisibleHeight);
          break;
        case SB_TOP:
          ScrollTo(0);
          break;
        case SB_BOTTOM:
          ScrollTo(FContentHeight);
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          ScrollTo(info.nTrackPos);
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // One row for each notch.
      ScrollTo(FOffset - GET_WHEEL_DELTA_WPARAM(AWParam) * FRowHeight / WHEEL_DELTA);
      return 0;
    case WM_ENSUREVISIBLE: {
      RECT row{};
      ::GetWindowRect(reinterpret_cast<HWND>(ALParam), &row);
      ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&row), 2);
      if (row.top < 0) {
        ScrollTo(FOffset + row.top);
      } else if (row.bottom > FVisibleHeight) {
        ScrollTo(FOffset + row.bottom - FVisibleHeight);
      }
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT client{};
      ::GetClientRect(Handle(), &client);
      PaintPanel(reinterpret_cast<HDC>(AWParam), client, ColorToRGB(MetroStyler().EditColor()), 0, 0);
      return 1;
    }
  }
  return TChildWindow::WndProc(AMessage, AWParam, ALParam);
}

}  // namespace kw::metro_ui
