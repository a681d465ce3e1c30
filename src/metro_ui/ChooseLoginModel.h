#pragma once

#include <cstdint>
#include <string_view>

#include "util/Types.h"

// The rules of the choose-login dialog, apart from its window: how many rows the list shows
// at once, and where the dialog goes beside the form's password box.
namespace kw::metro_ui {

struct TChooseLoginTexts {
  static constexpr std::u16string_view Launch = u"Launch";
  // The accessible name of the list of rows.
  static constexpr std::u16string_view Logins = u"Logins";
};

// Pixels at 96 dots per inch.
struct TChooseLoginMeasures {
  static constexpr int Padding = 18;
  static constexpr int AccountRowHeight = 24;
  static constexpr int AccountRowMargin = 18;
  static constexpr int RowWidth = 320;
  static constexpr int RowHeight = 36;
  static constexpr int LabelMargin = 8;
  static constexpr int LaunchWidth = 100;
  static constexpr int LaunchHeight = 28;
  static constexpr int LaunchMargin = 4;
  // The dialog's corner from the password box's bottom-left corner.
  static constexpr int PlacementOffset = 20;
};

// At most five rows are visible at once; with more the list scrolls.
inline constexpr int MaxVisibleLogins = 5;

// The list's height: AItemHeight for each login up to five.
inline int LoginListHeight(int AItemHeight, int ALoginsCount) {
  if (ALoginsCount <= 0) return 0;
  return AItemHeight * (ALoginsCount < MaxVisibleLogins ? ALoginsCount : MaxVisibleLogins);
}

inline bool LoginListScrolls(int ALoginsCount) { return ALoginsCount > MaxVisibleLogins; }

struct TDialogOrigin {
  int32_t Left = 0;
  int32_t Top = 0;
  friend bool operator==(const TDialogOrigin&, const TDialogOrigin&) = default;
};

// The dialog's top-left corner in screen pixels: AOffset left of the password box's left
// edge and AOffset below its bottom edge, kept where it falls (no move into the work area).
// The rectangle comes from another process: coordinates at the ends of the range stay there.
TDialogOrigin ChooseLoginOrigin(const TRect& AControlRect, int AOffset);

}  // namespace kw::metro_ui
