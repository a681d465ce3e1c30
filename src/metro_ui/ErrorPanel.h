#pragma once

#include <string>
#include <string_view>

// The error panel of the add-account and master-password dialogs: a text on a cream
// background, shown exactly while there is a text. It sits between the boxes it is about
// and the buttons.
namespace kw::metro_ui {

class TErrorPanel {
 public:
  // Pixels at 96 dots per inch: the panel's least height, and the space above and below its
  // text when the text needs more.
  static constexpr int DesignHeight = 40;
  static constexpr int TextPadding = 8;

  const std::u16string& Text() const { return FText; }
  void SetText(std::u16string_view AText) { FText = AText; }
  bool Visible() const { return !FText.empty(); }

  // The panel's height for a text ATextHeight pixels high; both at the same dots per inch,
  // whose design measures AMinimum and APadding are.
  static int Height(int ATextHeight, int AMinimum, int APadding) {
    const int needed = ATextHeight + 2 * APadding;
    return needed > AMinimum ? needed : AMinimum;
  }

 private:
  std::u16string FText;
};

}  // namespace kw::metro_ui
