#pragma once

#include <windows.h>

#include "metro_ui/win32/ChildWindow.h"

// The choose-login dialog's list box: the rows stacked from its top, at most five of them in
// view; with more a vertical scroll bar, the mouse wheel and the focus moving to a row
// bring the others in.
namespace kw::metro_ui {

class TLoginScrollBox final : public TChildWindow {
 public:
  // A row asks to be brought into view with this message; lParam is the row's window.
  static constexpr UINT WM_ENSUREVISIBLE = WM_APP + 0x4B1;

  // Raises EOSError.
  TLoginScrollBox(HWND AParent, int AId);

  // Places ARows (the rows' windows, first at the top) of ARowHeight each in the box, which
  // shows AVisibleHeight of them, back at the top.
  void LayOutRows(const HWND* ARows, int ACount, int ARowWidth, int ARowHeight, int AVisibleHeight);
  int Offset() const { return FOffset; }
  // Whether the box scrolls, and the width its scroll bar takes from the rows.
  bool Scrolls() const { return FContentHeight > FVisibleHeight; }
  static int ScrollBarWidth(int ADpi);

 private:
  LRESULT WndProc(UINT AMessage, WPARAM AWParam, LPARAM ALParam) override;
  void ScrollTo(int AOffset);

  int FContentHeight = 0;
  int FVisibleHeight = 0;
  int FRowHeight = 0;
  int FOffset = 0;
};

}  // namespace kw::metro_ui
