#include "properties/ExtendedFloat.h"

#include <cmath>
#include <limits>

#include "util/ByteOrder.h"

namespace kw::properties {

namespace {

constexpr int ExponentBias = 16383;
constexpr uint16_t MaxExponent = 0x7FFF;
constexpr uint64_t IntegerBit = uint64_t{1} << 63;
// A subnormal's significand counts units of 2^-16445: the smallest normal exponent, 1 - 16383,
// less the 63 fraction bits.
constexpr int SubnormalScale = ExponentBias - 1 + 63;

void Store(uint64_t ASignificand, uint16_t ASignAndExponent, uint8_t (&ABytes)[ExtendedSize]) {
  StoreLittleEndian(ABytes, ASignificand);
  StoreLittleEndian(ABytes + 8, ASignAndExponent);
}

}  // namespace

void EncodeExtended(TExtended AValue, uint8_t (&ABytes)[ExtendedSize]) {
  const uint16_t sign = std::signbit(AValue) ? 0x8000 : 0;
  if (std::isnan(AValue)) return Store(IntegerBit | (IntegerBit >> 1), MaxExponent, ABytes);
  if (std::isinf(AValue)) return Store(IntegerBit, sign | MaxExponent, ABytes);
  const TExtended magnitude = std::fabs(AValue);
  if (magnitude == 0) return Store(0, sign, ABytes);
  int exponent = 0;
  // magnitude = fraction * 2^exponent with fraction in [0.5, 1): 64 significand bits hold
  // fraction * 2^64 exactly.
  const TExtended fraction = std::frexp(magnitude, &exponent);
  const int biased = exponent - 1 + ExponentBias;
  if (biased >= MaxExponent) return Store(IntegerBit, sign | MaxExponent, ABytes);
  if (biased <= 0) {
    const auto significand = static_cast<uint64_t>(std::ldexp(magnitude, SubnormalScale));
    return Store(significand, sign, ABytes);
  }
  const auto significand = static_cast<uint64_t>(std::ldexp(fraction, 64));
  Store(significand, static_cast<uint16_t>(sign | biased), ABytes);
}

TExtended DecodeExtended(const uint8_t (&ABytes)[ExtendedSize]) {
  const auto significand = LoadLittleEndian<uint64_t>(ABytes);
  const auto signAndExponent = LoadLittleEndian<uint16_t>(ABytes + 8);
  const bool negative = (signAndExponent & 0x8000) != 0;
  const int exponent = signAndExponent & MaxExponent;
  TExtended magnitude;
  if (exponent == MaxExponent) {
    magnitude = (significand << 1) == 0 ? std::numeric_limits<TExtended>::infinity()
                                        : std::numeric_limits<TExtended>::quiet_NaN();
  } else if (exponent == 0) {
    magnitude = std::ldexp(static_cast<TExtended>(significand), -SubnormalScale);
  } else {
    // Bytes without the integer bit (which x87 itself rejects) still read as the number
    // their bits describe.
    magnitude = std::ldexp(static_cast<TExtended>(significand), exponent - ExponentBias - 63);
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace kw::properties
