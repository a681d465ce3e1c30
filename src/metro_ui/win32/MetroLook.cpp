#include "metro_ui/win32/MetroLook.h"

#include <string>

#include "metro_ui/DialogScale.h"
#include "metro_ui/ErrorPanel.h"
#include "metro_ui/win32/DialogControls.h"

namespace kw::metro_ui {

namespace {

constexpr wchar_t FontFace[] = L"Tahoma";

const wchar_t* Wide(std::u16string_view AText) { return reinterpret_cast<const wchar_t*>(AText.data()); }

unique_hfont CreateFontOfHeight(int AHeight, int AWeight) {
  LOGFONTW font{};
  // Negative: the character height, as a size in points states it.
  font.lfHeight = -AHeight;
  font.lfWeight = AWeight;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = FontSmoothingOn() ? CLEARTYPE_QUALITY : DEFAULT_QUALITY;
  wcscpy_s(font.lfFaceName, FontFace);
  return unique_hfont(::CreateFontIndirectW(&font));
}

// The keyboard cues of the window's top-level window: access keys and focus rectangles are
// shown only once the keyboard is used, as in the system's dialogs.
LRESULT UiState(HWND AControl) {
  return ::SendMessageW(::GetAncestor(AControl, GA_ROOT), WM_QUERYUISTATE, 0, 0);
}

void DrawDropDownArrow(HDC ADC, const RECT& ARect, COLORREF AColor, int ADpi) {
  const int half = ScaleToDpi(4, ADpi);
  const int x = ARect.right - ScaleToDpi(12, ADpi);
  const int y = (ARect.top + ARect.bottom) / 2 - half / 2;
  const POINT points[] = {{x - half, y}, {x + half, y}, {x, y + half}};
  unique_hbrush brush(::CreateSolidBrush(AColor));
  unique_hpen pen(::CreatePen(PS_SOLID, 1, AColor));
  const HGDIOBJ oldBrush = ::SelectObject(ADC, brush.Get());
  const HGDIOBJ oldPen = ::SelectObject(ADC, pen.Get());
  ::Polygon(ADC, points, 3);
  ::SelectObject(ADC, oldPen);
  ::SelectObject(ADC, oldBrush);
}

void DrawCloseGlyph(HDC ADC, const RECT& ARect, COLORREF AColor, int ADpi) {
  const int half = ScaleToDpi(5, ADpi);
  const int cx = (ARect.left + ARect.right) / 2;
  const int cy = (ARect.top + ARect.bottom) / 2;
  unique_hpen pen(::CreatePen(PS_SOLID, ScaleToDpi(2, ADpi) - 1 > 0 ? ScaleToDpi(2, ADpi) - 1 : 1, AColor));
  const HGDIOBJ old = ::SelectObject(ADC, pen.Get());
  ::MoveToEx(ADC, cx - half, cy - half, nullptr);
  ::LineTo(ADC, cx + half + 1, cy + half + 1);
  ::MoveToEx(ADC, cx + half, cy - half, nullptr);
  ::LineTo(ADC, cx - half - 1, cy + half + 1);
  ::SelectObject(ADC, old);
}

// An eye: the outline of the lids and the pupil.
void DrawRevealGlyph(HDC ADC, const RECT& ARect, COLORREF AColor, int ADpi) {
  const int cx = (ARect.left + ARect.right) / 2;
  const int cy = (ARect.top + ARect.bottom) / 2;
  const int rx = ScaleToDpi(7, ADpi);
  const int ry = ScaleToDpi(4, ADpi);
  const int pupil = ScaleToDpi(2, ADpi);
  unique_hpen pen(::CreatePen(PS_SOLID, 1, AColor));
  unique_hbrush brush(::CreateSolidBrush(AColor));
  const HGDIOBJ oldPen = ::SelectObject(ADC, pen.Get());
  const HGDIOBJ oldBrush = ::SelectObject(ADC, ::GetStockObject(NULL_BRUSH));
  ::Ellipse(ADC, cx - rx, cy - ry, cx + rx + 1, cy + ry + 1);
  ::SelectObject(ADC, brush.Get());
  ::Ellipse(ADC, cx - pupil, cy - pupil, cx + pupil + 1, cy + pupil + 1);
  ::SelectObject(ADC, oldBrush);
  ::SelectObject(ADC, oldPen);
}

}  // namespace

COLORREF ColorToRGB(TColor AColor) {
  if (IsSystemColor(AColor)) return ::GetSysColor(SystemColorIndex(AColor));
  return static_cast<COLORREF>(AColor & 0x00FFFFFF);
}

bool FontSmoothingOn() {
  BOOL smoothing = FALSE;
  return ::SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &smoothing, 0) && smoothing;
}

unique_hfont CreateMetroFont(int APixels, int ADpi, int AWeight) {
  return CreateFontOfHeight(ScaleToDpi(APixels, ADpi), AWeight);
}

unique_hfont CreateMetroPointFont(int APoints, int ADpi, int AWeight) {
  return CreateFontOfHeight(PointsToPixels(APoints, ADpi), AWeight);
}

void TDialogFonts::Make(int ADpi) {
  // Pixels at 96 dots per inch.
  constexpr int BasePixels = 11;
  constexpr int HeaderPixels = 16;
  Base = CreateMetroFont(BasePixels, ADpi);
  Header = CreateMetroFont(HeaderPixels, ADpi, FW_BOLD);
  Edit = CreateMetroPointFont(MetroStyler().EditFontSize(), ADpi);
}

RECT LayOutErrorPanel(HWND AWindow, HWND ALabel, HFONT AFont, std::u16string_view AText, int ALeft,
                      int ARight, int ATop, int ADpi) {
  ShowControl(ALabel, !AText.empty());
  if (AText.empty()) return {};
  const int padding = ScaleToDpi(TErrorPanel::TextPadding, ADpi);
  const int textHeight = WrappedTextHeight(AWindow, AFont, AText, ARight - ALeft - 2 * padding);
  const int height = TErrorPanel::Height(textHeight, ScaleToDpi(TErrorPanel::DesignHeight, ADpi), padding);
  PlaceControl(ALabel, {ALeft + padding, ATop + padding, ARight - padding, ATop + height - padding});
  return {ALeft, ATop, ARight, ATop + height};
}

void PaintPanel(HDC ADC, const RECT& ARect, COLORREF AFill, COLORREF ABorder, int ABorderWidth) {
  unique_hbrush fill(::CreateSolidBrush(AFill));
  if (ABorderWidth <= 0) {
    ::FillRect(ADC, &ARect, fill.Get());
    return;
  }
  unique_hbrush border(::CreateSolidBrush(ABorder));
  ::FillRect(ADC, &ARect, border.Get());
  RECT inner = ARect;
  ::InflateRect(&inner, -ABorderWidth, -ABorderWidth);
  if (inner.right > inner.left && inner.bottom > inner.top) ::FillRect(ADC, &inner, fill.Get());
}

void PaintMetroButton(const DRAWITEMSTRUCT& AItem, TMetroButtonKind AKind, HFONT AFont, int ADpi,
                      bool ADropDown) {
  const HDC dc = AItem.hDC;
  const RECT& rect = AItem.rcItem;
  const bool pressed = (AItem.itemState & ODS_SELECTED) != 0;
  const bool disabled = (AItem.itemState & ODS_DISABLED) != 0;
  const LRESULT cues = UiState(AItem.hwndItem);
  const bool hideAccel = (AItem.itemState & ODS_NOACCEL) || (cues & UISF_HIDEACCEL);
  const bool hideFocus = (AItem.itemState & ODS_NOFOCUSRECT) || (cues & UISF_HIDEFOCUS);

  COLORREF fill = TMetroColors::Button, text = TMetroColors::ButtonText, border = TMetroColors::ButtonBorder;
  int borderWidth = 1;
  switch (AKind) {
    case TMetroButtonKind::Highlight:
      fill = pressed ? TMetroColors::HighlightPressed : TMetroColors::Highlight;
      text = TMetroColors::HighlightText;
      border = fill;
      break;
    case TMetroButtonKind::Normal:
      fill = pressed ? TMetroColors::ButtonPressed : TMetroColors::Button;
      break;
    case TMetroButtonKind::CaptionClose:
      fill = pressed ? TMetroColors::CaptionClosePressed : TMetroColors::Caption;
      text = TMetroColors::CaptionText;
      borderWidth = 0;
      break;
    case TMetroButtonKind::Reveal:
      fill = pressed ? TMetroColors::ButtonPressed : ::GetSysColor(COLOR_WINDOW);
      text = TMetroColors::Text;
      borderWidth = 0;
      break;
  }
  if (disabled && AKind != TMetroButtonKind::CaptionClose) {
    fill = TMetroColors::Disabled;
    border = TMetroColors::Disabled;
    text = TMetroColors::DisabledText;
  }
  PaintPanel(dc, rect, fill, border, borderWidth);

  if (AKind == TMetroButtonKind::CaptionClose) {
    DrawCloseGlyph(dc, rect, text, ADpi);
  } else if (AKind == TMetroButtonKind::Reveal) {
    DrawRevealGlyph(dc, rect, text, ADpi);
  } else {
    wchar_t caption[128] = {};
    const int length = ::GetWindowTextW(AItem.hwndItem, caption, static_cast<int>(std::size(caption)));
    RECT textRect = rect;
    if (ADropDown) textRect.right -= ScaleToDpi(16, ADpi);
    const HGDIOBJ oldFont = ::SelectObject(dc, AFont);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, text);
    ::DrawTextW(dc, caption, length, &textRect,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | (hideAccel ? DT_HIDEPREFIX : 0));
    ::SelectObject(dc, oldFont);
    if (ADropDown) DrawDropDownArrow(dc, rect, text, ADpi);
  }
  if ((AItem.itemState & ODS_FOCUS) && !hideFocus && AKind != TMetroButtonKind::CaptionClose) {
    RECT focus = rect;
    ::InflateRect(&focus, -ScaleToDpi(3, ADpi), -ScaleToDpi(3, ADpi));
    ::SetTextColor(dc, text);
    ::SetBkColor(dc, fill);
    ::DrawFocusRect(dc, &focus);
  }
}

void PaintMetroLabel(const DRAWITEMSTRUCT& AItem, TLabelFormat AFormat, HFONT AFont, COLORREF AText,
                     COLORREF ABackground, int ADpi) {
  const HDC dc = AItem.hDC;
  PaintPanel(dc, AItem.rcItem, ABackground, 0, 0);
  const int length = ::GetWindowTextLengthW(AItem.hwndItem);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(AItem.hwndItem, text.data(), length + 1)));
  const HGDIOBJ oldFont = ::SelectObject(dc, AFont);
  ::SetBkMode(dc, TRANSPARENT);
  RECT rect = AItem.rcItem;
  // Labels show texts as they are: an ampersand in a login or an error is no access key.
  UINT format = DT_NOPREFIX;
  if (AFormat == TLabelFormat::SingleLine) {
    format |= DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_LEFT;
  } else {
    format |= DT_CENTER | DT_WORDBREAK;
    // Vertically centred within the label.
    RECT measure = rect;
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure, format | DT_CALCRECT);
    const int height = measure.bottom - measure.top;
    if (height < rect.bottom - rect.top) rect.top += (rect.bottom - rect.top - height) / 2;
  }
  if (AFormat == TLabelFormat::Header) {
    RECT shadow = rect;
    ::OffsetRect(&shadow, ScaleToDpi(1, ADpi), ScaleToDpi(1, ADpi));
    ::SetTextColor(dc, TMetroColors::HeaderShadow);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &shadow, format);
  }
  ::SetTextColor(dc, AText);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
  ::SelectObject(dc, oldFont);
}

int WrappedTextHeight(HWND AWindow, HFONT AFont, std::u16string_view AText, int AWidth) {
  const HDC dc = ::GetDC(AWindow);
  const HGDIOBJ old = ::SelectObject(dc, AFont);
  RECT rect{0, 0, AWidth, 0};
  ::DrawTextW(dc, Wide(AText), static_cast<int>(AText.size()), &rect,
              DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  if (AText.empty()) {
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    rect.bottom = metrics.tmHeight;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(AWindow, dc);
  return rect.bottom - rect.top;
}

int TextWidth(HWND AWindow, HFONT AFont, std::u16string_view AText) {
  const HDC dc = ::GetDC(AWindow);
  const HGDIOBJ old = ::SelectObject(dc, AFont);
  RECT rect{0, 0, 0, 0};
  ::DrawTextW(dc, Wide(AText), static_cast<int>(AText.size()), &rect, DT_SINGLELINE | DT_CALCRECT);
  ::SelectObject(dc, old);
  ::ReleaseDC(AWindow, dc);
  return rect.right - rect.left;
}

}  // namespace kw::metro_ui
