#include "metro_ui/ChooseLoginModel.h"

#include <gtest/gtest.h>

#include <limits>

namespace kw::metro_ui {
namespace {

TEST(ChooseLoginList, ShowsUpToFiveRowsAndScrollsBeyond) {
  struct Case {
    int Logins, ItemHeight, Height;
    bool Scrolls;
  };
  const Case cases[] = {
      {0, 36, 0, false},
      {1, 36, 36, false},
      {3, 36, 108, false},
      {5, 36, 180, false},
      {6, 36, 180, true},
      {7, 36, 180, true},
      {100, 36, 180, true},
      // The rows' height at 144 dots per inch.
      {3, 54, 162, false},
      {-1, 36, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Logins << " logins");
    EXPECT_EQ(LoginListHeight(c.ItemHeight, c.Logins), c.Height);
    EXPECT_EQ(LoginListScrolls(c.Logins), c.Scrolls);
  }
}

TEST(ChooseLoginPlacement, TheDialogGoesBelowAndLeftOfThePasswordBox) {
  constexpr int32_t min = std::numeric_limits<int32_t>::min();
  constexpr int32_t max = std::numeric_limits<int32_t>::max();
  struct Case {
    TRect Control;
    int Offset;
    TDialogOrigin Origin;
  };
  const Case cases[] = {
      {{500, 268, 800, 300}, 20, {480, 320}},
      // Nothing moves it into the work area.
      {{0, 0, 10, 10}, 20, {-20, 30}},
      {{-1900, 1000, -1800, 1040}, 30, {-1930, 1070}},
      // A rectangle from another process at the ends of the range.
      {{min, 0, 0, max}, 20, {min, max}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Control.Left << ", " << c.Control.Bottom);
    EXPECT_EQ(ChooseLoginOrigin(c.Control, c.Offset), c.Origin);
  }
}

}  // namespace
}  // namespace kw::metro_ui
