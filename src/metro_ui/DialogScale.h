#pragma once

#include <cstdint>

// The dialogs' measures are stated in pixels at 96 dots per inch and scaled to the dots per
// inch of the monitor a dialog is on.
namespace kw::metro_ui {

inline constexpr int DesignDpi = 96;

// AValue * ANumerator / ADenominator rounded to the nearest integer, halves away from zero,
// as the system's MulDiv rounds; 0 for a zero denominator.
constexpr int MulDivRounded(int AValue, int ANumerator, int ADenominator) {
  if (ADenominator == 0) return 0;
  int64_t product = static_cast<int64_t>(AValue) * ANumerator;
  int64_t divisor = ADenominator;
  if (divisor < 0) {
    product = -product;
    divisor = -divisor;
  }
  // Division truncates toward zero, so half the divisor moves a half away from it.
  return static_cast<int>((product < 0 ? product - divisor / 2 : product + divisor / 2) / divisor);
}

// A design measure at ADpi.
constexpr int ScaleToDpi(int AValue, int ADpi) { return MulDivRounded(AValue, ADpi, DesignDpi); }

// The cell height of a font of APoints points at ADpi (a font's height is stated negative to
// the system: a character height without the internal leading).
constexpr int PointsToPixels(int APoints, int ADpi) { return MulDivRounded(APoints, ADpi, 72); }

}  // namespace kw::metro_ui
