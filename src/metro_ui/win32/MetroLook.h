#pragma once

#include <windows.h>

#include <string_view>

#include "metro_ui/MetroStyler.h"
#include "util/win32/UniqueHandle.h"

// The styler's Win32 side and the painted parts of the Metro look: colours resolved for
// painting, the dialogs' fonts ("Tahoma", with ClearType while the system smooths fonts),
// and how panels, labels and buttons are drawn.
namespace kw::metro_ui {

// The system colour for a colour with the system-colour mark, otherwise the colour itself.
COLORREF ColorToRGB(TColor AColor);

// Whether the system smooths the edges of screen fonts (SPI_GETFONTSMOOTHING).
bool FontSmoothingOn();

// A "Tahoma" font APixels high at 96 dots per inch, scaled to ADpi.
unique_hfont CreateMetroFont(int APixels, int ADpi, int AWeight = FW_NORMAL);
// The same for a size in points.
unique_hfont CreateMetroPointFont(int APoints, int ADpi, int AWeight = FW_NORMAL);

// The fonts of the add-account and master-password dialogs at one dots per inch: the base
// font of the buttons ("Tahoma" 11 pixels at 96 dots per inch), the title's, and the
// styler's EditFontSize for the text boxes and the labels about them.
struct TDialogFonts {
  unique_hfont Base;
  unique_hfont Header;
  unique_hfont Edit;

  void Make(int ADpi);
};

// The colours of the painted parts, which the dialogs take from no styler.
struct TMetroColors {
  static constexpr COLORREF Caption = RGB(0x2B, 0x57, 0x9A);
  static constexpr COLORREF CaptionText = RGB(0xFF, 0xFF, 0xFF);
  static constexpr COLORREF CaptionClosePressed = RGB(0xC4, 0x2B, 0x1C);
  static constexpr COLORREF Header = RGB(0x2B, 0x57, 0x9A);
  static constexpr COLORREF HeaderShadow = RGB(0xD8, 0xE2, 0xEF);
  static constexpr COLORREF Highlight = RGB(0x2B, 0x57, 0x9A);
  static constexpr COLORREF HighlightPressed = RGB(0x1E, 0x3F, 0x70);
  static constexpr COLORREF HighlightText = RGB(0xFF, 0xFF, 0xFF);
  static constexpr COLORREF Button = RGB(0xE5, 0xE5, 0xE5);
  static constexpr COLORREF ButtonPressed = RGB(0xCC, 0xCC, 0xCC);
  static constexpr COLORREF ButtonBorder = RGB(0xAD, 0xAD, 0xAD);
  static constexpr COLORREF ButtonText = RGB(0x20, 0x20, 0x20);
  static constexpr COLORREF Disabled = RGB(0xD9, 0xD9, 0xD9);
  static constexpr COLORREF DisabledText = RGB(0x8A, 0x8A, 0x8A);
  static constexpr COLORREF Text = RGB(0x20, 0x20, 0x20);
};

// Fills ARect with AFill and frames it with ABorderWidth pixels of ABorder (none for 0).
void PaintPanel(HDC ADC, const RECT& ARect, COLORREF AFill, COLORREF ABorder, int ABorderWidth);

enum class TMetroButtonKind : uint8_t {
  // The dialog's main action (Save, Unlock).
  Highlight,
  // Every other push button (Cancel, Launch).
  Normal,
  // The close box on the caption.
  CaptionClose,
  // The show-password button inside a password box.
  Reveal,
};

// Draws an owner-drawn button of AKind: its state from AItem, its caption (with its access
// key underlined unless the window's keyboard cues are hidden), a drop-down arrow at its
// right end when ADropDown.
void PaintMetroButton(const DRAWITEMSTRUCT& AItem, TMetroButtonKind AKind, HFONT AFont, int ADpi,
                      bool ADropDown = false);

// How an owner-drawn label draws its text.
enum class TLabelFormat : uint8_t {
  // One line, vertically centred, cut with an ellipsis at its end.
  SingleLine,
  // Centred and wrapped.
  CentredWrapped,
  // Centred and wrapped, with the header's shadow.
  Header,
};

void PaintMetroLabel(const DRAWITEMSTRUCT& AItem, TLabelFormat AFormat, HFONT AFont, COLORREF AText,
                     COLORREF ABackground, int ADpi);

// Places the error panel's label for AText (its text set already) between ALeft and ARight
// from ATop in AWindow, at ADpi; the panel's rectangle, empty when there is no text (the label
// is hidden then).
RECT LayOutErrorPanel(HWND AWindow, HWND ALabel, HFONT AFont, std::u16string_view AText, int ALeft,
                      int ARight, int ATop, int ADpi);

// The height of AText wrapped to AWidth in AFont.
int WrappedTextHeight(HWND AWindow, HFONT AFont, std::u16string_view AText, int AWidth);
// The width of AText on one line in AFont, access-key marks left out.
int TextWidth(HWND AWindow, HFONT AFont, std::u16string_view AText);

}  // namespace kw::metro_ui
