#pragma once

#include <windows.h>

#include <string_view>

#include "metro_ui/win32/MetroDialog.h"
#include "util/win32/UniqueHandle.h"

// The base of the add-account and choose-login dialogs: a window of the Metro look that
// paints its own frame, a caption strip with the product's name and a close box, and stays
// in the topmost band.
namespace kw::metro_ui {

// The caption in place of the product-name placeholder: the product's name.
inline constexpr std::u16string_view MetroFormCaption = u"Keyward";

class TkwCustomMetroForm : public TMetroDialog {
 public:
  // The close box's control identifier.
  static constexpr int IdCloseBox = 0x7001;

  HWND CloseBox() const { return FCloseBox; }

 protected:
  TkwCustomMetroForm() = default;

  // The window settings of a skinned dialog of that class.
  static TWindowSettings MetroWindowSettings(const wchar_t* AClassName);
  // Makes the close box; the dialog's FormCreate calls it first.
  void CreateFrame();
  // The caption strip's height and the frame's width at the dialog's dots per inch: the
  // dialog's own content starts below the strip and inside the frame.
  int CaptionHeight() const;
  int FrameWidth() const;
  // The frame's fonts and the close box's place for a client area AWidth wide.
  void LayOutFrame(int AWidth);

  // Called by the dialogs' own handlers first.
  bool FrameCommand(int AId, int ACode);
  bool FrameDrawItem(const DRAWITEMSTRUCT& AItem);
  void PaintFrame(HDC ADC);
  bool HandleMessage(UINT AMessage, WPARAM AWParam, LPARAM ALParam, LRESULT& AResult) override;

 private:
  HWND FCloseBox = nullptr;
  unique_hfont FCaptionFont;
};

}  // namespace kw::metro_ui
