#include "metro_ui/win32/MetroForm.h"

#include <windowsx.h>

#include "metro_ui/win32/DialogControls.h"
#include "metro_ui/win32/MetroLook.h"

namespace kw::metro_ui {

namespace {

// Pixels at 96 dots per inch.
constexpr int DesignCaptionHeight = 30;
constexpr int DesignCaptionTextLeft = 10;
constexpr int DesignCaptionFont = 12;

}  // namespace

TMetroDialog::TWindowSettings TkwCustomMetroForm::MetroWindowSettings(const wchar_t* AClassName) {
  TWindowSettings settings;
  settings.ClassName = AClassName;
  // A pop-up whose frame and caption are painted here; the system menu lets Alt+F4 and the
  // taskbar close it as any window.
  settings.Style = WS_POPUP | WS_SYSMENU | WS_CLIPCHILDREN;
  settings.ExStyle = WS_EX_CONTROLPARENT;
  settings.Caption = MetroFormCaption;
  settings.StayOnTop = true;
  return settings;
}

void TkwCustomMetroForm::CreateFrame() {
  // Not a tab stop: the keyboard closes with Escape.
  FCloseBox = CreateButton(Handle(), u"Close", IdCloseBox, false);
}

int TkwCustomMetroForm::CaptionHeight() const { return Scaled(DesignCaptionHeight); }

int TkwCustomMetroForm::FrameWidth() const { return Scaled(1); }

void TkwCustomMetroForm::LayOutFrame(int AWidth) {
  FCaptionFont = CreateMetroFont(DesignCaptionFont, Dpi(), FW_BOLD);
  const int size = CaptionHeight();
  PlaceControl(FCloseBox, {AWidth - FrameWidth() - size, FrameWidth(), AWidth - FrameWidth(), size});
}

bool TkwCustomMetroForm::FrameCommand(int AId, int ACode) {
  if (AId != IdCloseBox || ACode != BN_CLICKED) return false;
  Close();
  return true;
}

bool TkwCustomMetroForm::FrameDrawItem(const DRAWITEMSTRUCT& AItem) {
  if (AItem.hwndItem != FCloseBox) return false;
  PaintMetroButton(AItem, TMetroButtonKind::CaptionClose, FCaptionFont.Get(), Dpi());
  return true;
}

void TkwCustomMetroForm::PaintFrame(HDC ADC) {
  RECT client{};
  ::GetClientRect(Handle(), &client);
  // The frame, then the caption strip inside it.
  PaintPanel(ADC, client, BackgroundColor(), TMetroColors::Caption, FrameWidth());
  RECT caption{client.left, client.top, client.right, client.top + CaptionHeight()};
  PaintPanel(ADC, caption, TMetroColors::Caption, 0, 0);
  caption.left += Scaled(DesignCaptionTextLeft);
  caption.right -= CaptionHeight();
  const std::u16string text = WindowText(Handle());
  const HGDIOBJ old = ::SelectObject(ADC, FCaptionFont.Get());
  ::SetBkMode(ADC, TRANSPARENT);
  ::SetTextColor(ADC, TMetroColors::CaptionText);
  ::DrawTextW(ADC, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()), &caption,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  ::SelectObject(ADC, old);
}

bool TkwCustomMetroForm::HandleMessage(UINT AMessage, WPARAM AWParam, LPARAM ALParam, LRESULT& AResult) {
  if (AMessage != WM_NCHITTEST) return TMetroDialog::HandleMessage(AMessage, AWParam, ALParam, AResult);
  // The caption strip moves the window as a caption does.
  POINT point{GET_X_LPARAM(ALParam), GET_Y_LPARAM(ALParam)};
  ::ScreenToClient(Handle(), &point);
  AResult = point.y >= 0 && point.y < CaptionHeight() ? HTCAPTION : HTCLIENT;
  return true;
}

}  // namespace kw::metro_ui
