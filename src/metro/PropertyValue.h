#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "util/Types.h"

namespace kw::metro {

// A property's value as the platform gives it: Booleans, integers (control types, process
// identifiers), texts, rectangles and the runtime identifier's integers.
using TPropertyValue = std::variant<bool, int32_t, std::u16string, TRect, std::vector<int32_t>>;

// The value as T; nothing when there is none or it is of another type.
template <class T>
std::optional<T> ValueAs(std::optional<TPropertyValue> AValue) {
  if (!AValue) return std::nullopt;
  if (T* value = std::get_if<T>(&*AValue)) return std::move(*value);
  return std::nullopt;
}

// A rectangle as UI Automation gives one, left, top, width and height as doubles another
// process chose: nothing unless every edge is a finite number within 32 bits, so that no
// conversion or addition leaves the integers' range. Fractions are cut off toward zero.
inline std::optional<TRect> RectFromExtent(double ALeft, double ATop, double AWidth, double AHeight) {
  const double right = ALeft + AWidth;
  const double bottom = ATop + AHeight;
  for (double edge : {ALeft, ATop, right, bottom}) {
    if (!std::isfinite(edge) || edge < std::numeric_limits<int32_t>::min() ||
        edge > std::numeric_limits<int32_t>::max())
      return std::nullopt;
  }
  return TRect{static_cast<int32_t>(ALeft), static_cast<int32_t>(ATop), static_cast<int32_t>(right),
               static_cast<int32_t>(bottom)};
}

}  // namespace kw::metro
