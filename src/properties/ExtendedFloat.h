#pragma once

#include <cstdint>

#include "properties/CustomStorage.h"

namespace kw::properties {

constexpr int ExtendedSize = 10;

// The 80-bit extended float as x87 keeps it in memory: the 64-bit significand with its
// explicit integer bit, then the sign bit and the 15-bit exponent biased by 16383, all
// little-endian. Computed from the value's parts, so that the bytes are the same whatever
// the compiler makes of long double; a NaN is stored as the quiet NaN without payload.
void EncodeExtended(TExtended AValue, uint8_t (&ABytes)[ExtendedSize]);
TExtended DecodeExtended(const uint8_t (&ABytes)[ExtendedSize]);

}  // namespace kw::properties
