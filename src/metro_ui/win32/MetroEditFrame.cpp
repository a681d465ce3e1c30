#include "metro_ui/win32/MetroEditFrame.h"

#include <commctrl.h>

#include "metro_ui/DialogScale.h"
#include "metro_ui/MetroStyler.h"
#include "metro_ui/win32/DialogControls.h"
#include "metro_ui/win32/MetroLook.h"

namespace kw::metro_ui {

namespace {

constexpr UINT_PTR EditSubclassId = 0x4B574544;    // "KWED"
constexpr UINT_PTR RevealSubclassId = 0x4B575256;  // "KWRV"
// Pixels at 96 dots per inch: the edit's margins in the frame, the show-password button.
constexpr int MarginX = 4;
constexpr int MarginY = 6;
constexpr int RevealWidth = 26;
constexpr int RevealMargin = 3;

// A filled circle when the font has one, else the system's usual mask.
wchar_t MaskFor(HWND AEdit, HFONT AFont) {
  const HDC dc = ::GetDC(AEdit);
  const HGDIOBJ old = ::SelectObject(dc, AFont);
  WORD glyph = 0xFFFF;
  const wchar_t circle = 0x25CF;
  ::GetGlyphIndicesW(dc, &circle, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);
  ::SelectObject(dc, old);
  ::ReleaseDC(AEdit, dc);
  return glyph != 0xFFFF ? circle : L'*';
}

}  // namespace

TframeMetroEditControl::TframeMetroEditControl(HWND AParent, int AEditId, std::u16string_view ACueText,
                                               bool APassword, int ARevealId)
    : FCueText(ACueText), FPassword(APassword) {
  FEdit = CreateControl(AParent, L"Edit", u"", WS_TABSTOP | ES_AUTOHSCROLL | (APassword ? ES_PASSWORD : 0),
                        AEditId, {ROLE_SYSTEM_TEXT, FCueText, APassword});
  ::SetWindowSubclass(FEdit, EditProc, EditSubclassId, reinterpret_cast<DWORD_PTR>(this));
  if (!APassword) return;
  // Typing within the capacity then never moves the text or its undo copy to a new buffer,
  // which would leave the old one behind unwiped.
  Overwrite(PasswordCapacity);
  ::SendMessageW(FEdit, EM_SETLIMITTEXT, PasswordCapacity, 0);
  FReveal = CreateButton(AParent, u"Show password", ARevealId, false);
  ::SetWindowSubclass(FReveal, RevealProc, RevealSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

TframeMetroEditControl::~TframeMetroEditControl() {
  if (::IsWindow(FEdit)) ::RemoveWindowSubclass(FEdit, EditProc, EditSubclassId);
  if (FReveal && ::IsWindow(FReveal)) ::RemoveWindowSubclass(FReveal, RevealProc, RevealSubclassId);
}

std::u16string TframeMetroEditControl::Text() const { return WindowText(FEdit); }

size_t TframeMetroEditControl::TextLength() const {
  const int length = ::GetWindowTextLengthW(FEdit);
  return length > 0 ? static_cast<size_t>(length) : 0;
}

void TframeMetroEditControl::SetText(std::u16string_view AText) { SetControlText(FEdit, AText); }

void TframeMetroEditControl::SetBounds(const RECT& ABounds, int ADpi, HFONT AFont) {
  FBounds = ABounds;
  FDpi = ADpi;
  SetControlFont(FEdit, AFont);
  RECT edit = ABounds;
  edit.left += ScaleToDpi(MarginX, ADpi);
  edit.right -= ScaleToDpi(MarginX, ADpi);
  edit.top += ScaleToDpi(MarginY, ADpi);
  edit.bottom -= ScaleToDpi(MarginY, ADpi);
  if (FReveal) {
    const int margin = ScaleToDpi(RevealMargin, ADpi);
    const RECT reveal{ABounds.right - margin - ScaleToDpi(RevealWidth, ADpi), ABounds.top + margin,
                      ABounds.right - margin, ABounds.bottom - margin};
    PlaceControl(FReveal, reveal);
    edit.right = reveal.left - ScaleToDpi(MarginX, ADpi);
    FMask = MaskFor(FEdit, AFont);
    if (!FRevealed) ::SendMessageW(FEdit, EM_SETPASSWORDCHAR, FMask, 0);
  }
  PlaceControl(FEdit, edit);
}

void TframeMetroEditControl::SetVisible(bool AVisible) {
  FVisible = AVisible;
  ShowControl(FEdit, AVisible);
  if (FReveal) ShowControl(FReveal, AVisible);
}

void TframeMetroEditControl::Focus() const { ::SetFocus(FEdit); }

void TframeMetroEditControl::Paint(HDC ADC) const {
  if (!FVisible) return;
  const TkwCustomMetroStyler& styler = MetroStyler();
  PaintPanel(ADC, FBounds, ColorToRGB(styler.EditColor()), ColorToRGB(styler.ControlsBorderColor()),
             ScaleToDpi(1, FDpi));
}

bool TframeMetroEditControl::DrawItem(const DRAWITEMSTRUCT& AItem) const {
  if (!FReveal || AItem.hwndItem != FReveal) return false;
  PaintMetroButton(AItem, TMetroButtonKind::Reveal, nullptr, FDpi);
  return true;
}

void TframeMetroEditControl::EditCommand(int ACode) const {
  // The edit repaints only what a change touched; the cue text comes or goes as a whole.
  if (ACode == EN_CHANGE) ::InvalidateRect(FEdit, nullptr, TRUE);
}

void TframeMetroEditControl::SetRevealed(bool AShown) {
  if (!FPassword || FRevealed == AShown) return;
  FRevealed = AShown;
  ::SendMessageW(FEdit, EM_SETPASSWORDCHAR, AShown ? 0 : FMask, 0);
  ::InvalidateRect(FEdit, nullptr, TRUE);
}

void TframeMetroEditControl::Overwrite(size_t ALength) {
  const std::wstring filler(ALength, L'x');
  for (int pass = 0; pass < 2; ++pass) {
    ::SendMessageW(FEdit, EM_SETSEL, 0, -1);
    ::SendMessageW(FEdit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(filler.c_str()));
  }
  ::SendMessageW(FEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  ::SendMessageW(FEdit, EM_EMPTYUNDOBUFFER, 0, 0);
}

void TframeMetroEditControl::Wipe() {
  if (!::IsWindow(FEdit)) return;
  SetRevealed(false);
  // The whole buffer, also what was typed and deleted again beyond the text's end.
  ::SendMessageW(FEdit, EM_SETLIMITTEXT, 0, 0);
  Overwrite(FPassword ? PasswordCapacity : TextLength());
}

void TframeMetroEditControl::PaintCueText() const {
  if (::GetWindowTextLengthW(FEdit) > 0 || FCueText.empty()) return;
  RECT rect{};
  ::SendMessageW(FEdit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
  const HDC dc = ::GetDC(FEdit);
  const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(FEdit, WM_GETFONT, 0, 0)));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
  ::DrawTextW(dc, reinterpret_cast<const wchar_t*>(FCueText.c_str()), static_cast<int>(FCueText.size()),
              &rect, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  ::SelectObject(dc, old);
  ::ReleaseDC(FEdit, dc);
}

LRESULT CALLBACK TframeMetroEditControl::EditProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam,
                                                  UINT_PTR, DWORD_PTR AData) {
  auto* frame = reinterpret_cast<TframeMetroEditControl*>(AData);
  if (AMessage == WM_NCDESTROY) ::RemoveWindowSubclass(AWindow, EditProc, EditSubclassId);
  const LRESULT result = ::DefSubclassProc(AWindow, AMessage, AWParam, ALParam);
  if (AMessage == WM_PAINT) {
    frame->PaintCueText();
  } else if ((AMessage == WM_SETFOCUS || AMessage == WM_KILLFOCUS) && ::GetWindowTextLengthW(AWindow) == 0) {
    // A one-line edit repaints itself at once when the focus comes or goes, without a
    // WM_PAINT: one is asked for, which draws the cue text again.
    ::InvalidateRect(AWindow, nullptr, TRUE);
  }
  return result;
}

LRESULT CALLBACK TframeMetroEditControl::RevealProc(HWND AWindow, UINT AMessage, WPARAM AWParam,
                                                    LPARAM ALParam, UINT_PTR, DWORD_PTR AData) {
  auto* frame = reinterpret_cast<TframeMetroEditControl*>(AData);
  switch (AMessage) {
    case BM_SETSTATE:
      // Pushed while the mouse button or the space bar holds it down, released otherwise.
      frame->SetRevealed(AWParam != FALSE);
      break;
    case WM_CAPTURECHANGED:
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
      frame->SetRevealed(false);
      break;
    case WM_LBUTTONUP: {
      // The press took the focus from the box; it goes back there.
      const LRESULT result = ::DefSubclassProc(AWindow, AMessage, AWParam, ALParam);
      if (::GetFocus() == AWindow) ::SetFocus(frame->FEdit);
      return result;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(AWindow, RevealProc, RevealSubclassId);
      break;
  }
  return ::DefSubclassProc(AWindow, AMessage, AWParam, ALParam);
}

}  // namespace kw::metro_ui
