#include "metro_ui/ChooseLoginModel.h"

#include <algorithm>
#include <limits>

namespace kw::metro_ui {

namespace {

int32_t Clamped(int64_t AValue) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(AValue, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

TDialogOrigin ChooseLoginOrigin(const TRect& AControlRect, int AOffset) {
  return {Clamped(static_cast<int64_t>(AControlRect.Left) - AOffset),
          Clamped(static_cast<int64_t>(AControlRect.Bottom) + AOffset)};
}

}  // namespace kw::metro_ui
