#pragma once

#include <cstdint>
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

}  // namespace kw::metro
