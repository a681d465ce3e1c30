#include "metro/PropertyValue.h"

#include <gtest/gtest.h>

#include <limits>

namespace kw::metro {
namespace {

TEST(RectFromExtent, ARectangleFromAnotherProcessIsTakenOnlyWhenEveryEdgeFitsThirtyTwoBits) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double max = std::numeric_limits<int32_t>::max();
  constexpr double min = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* What;
    double Left, Top, Width, Height;
    std::optional<TRect> Rect;
  };
  const Case cases[] = {
      {"a box", 433, 350, 500, 32, TRect{433, 350, 933, 382}},
      {"fractions cut toward zero", 10.75, -3.5, 0.5, 2.25, TRect{10, -3, 11, -1}},
      {"off the screen to the left", -1366, 0, 1366, 768, TRect{-1366, 0, 0, 768}},
      {"the largest edges", min, min, max - min, max - min,
       TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
      {"a left edge beyond 32 bits", 3e9, 0, 10, 10, std::nullopt},
      {"a right edge beyond 32 bits", max - 5, 0, 10, 10, std::nullopt},
      {"a bottom edge below 32 bits", 0, min + 5, 10, -10, std::nullopt},
      {"an infinite width", 0, 0, inf, 10, std::nullopt},
      {"a negative infinite top", 0, -inf, 10, 10, std::nullopt},
      {"edges that are no number", nan, 0, 10, 10, std::nullopt},
      {"a height that is no number", 0, 0, 10, nan, std::nullopt},
      {"infinities that cancel", inf, 0, -inf, 10, std::nullopt},
      {"UI Automation's empty rectangle", 0, 0, 0, 0, TRect{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(RectFromExtent(c.Left, c.Top, c.Width, c.Height), c.Rect);
  }
}

}  // namespace
}  // namespace kw::metro
