#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "util/win32/UniqueHandle.h"

// A framed one-line text box of the Metro dialogs: a one-pixel border in the styler's
// border colour around the edit control on the styler's edit colour, a cue text while it is
// empty, and for a password a masked text with a show-password button at its right end that
// shows the text in clear only while it is held down. The edit and the button are children
// of the dialog; the frame around them is painted by the dialog through Paint.
//
// A password box keeps its text where the typing put it: Text() reads it into a buffer the
// caller wipes, the control's buffers are made large enough at the start for typing not to
// move them, and Wipe() overwrites them before the dialog goes.
namespace kw::metro_ui {

class TframeMetroEditControl {
 public:
  // Design measures, pixels at 96 dots per inch.
  static constexpr int DesignWidth = 320;
  static constexpr int DesignHeight = 32;
  // The password box's text, also its buffers' size from the start.
  static constexpr int PasswordCapacity = 256;

  // AEditId names the edit control; ARevealId the show-password button, which only a
  // password box has.
  TframeMetroEditControl(HWND AParent, int AEditId, std::u16string_view ACueText, bool APassword,
                         int ARevealId);
  ~TframeMetroEditControl();
  TframeMetroEditControl(const TframeMetroEditControl&) = delete;
  TframeMetroEditControl& operator=(const TframeMetroEditControl&) = delete;

  HWND Edit() const { return FEdit; }
  HWND RevealButton() const { return FReveal; }
  bool Password() const { return FPassword; }

  // For a password the caller wipes the result.
  std::u16string Text() const;
  size_t TextLength() const;
  void SetText(std::u16string_view AText);

  // The frame's place in the dialog at ADpi, the edit's font.
  void SetBounds(const RECT& ABounds, int ADpi, HFONT AFont);
  const RECT& Bounds() const { return FBounds; }
  void SetVisible(bool AVisible);
  bool Visible() const { return FVisible; }
  void Focus() const;
  void Paint(HDC ADC) const;
  bool DrawItem(const DRAWITEMSTRUCT& AItem) const;
  // The dialog passes on its WM_COMMAND for the edit: the cue text follows the text.
  void EditCommand(int ACode) const;

  // Shows the password in clear while AShown; masked otherwise.
  void SetRevealed(bool AShown);
  bool Revealed() const { return FRevealed; }
  // Overwrites the control's text, its undo copy and their buffers, then empties it.
  void Wipe();

 private:
  static LRESULT CALLBACK EditProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam, UINT_PTR,
                                   DWORD_PTR AData);
  static LRESULT CALLBACK RevealProc(HWND AWindow, UINT AMessage, WPARAM AWParam, LPARAM ALParam, UINT_PTR,
                                     DWORD_PTR AData);
  void PaintCueText() const;
  // Replaces the whole text twice, each time as a change that can be undone, with AFiller
  // repeated ALength times: the text and the undo copy then both hold nothing else.
  void Overwrite(size_t ALength);

  HWND FEdit = nullptr;
  HWND FReveal = nullptr;
  const std::u16string FCueText;
  const bool FPassword;
  wchar_t FMask = L'*';
  bool FRevealed = false;
  bool FVisible = true;
  int FDpi = 96;
  RECT FBounds{};
};

}  // namespace kw::metro_ui
