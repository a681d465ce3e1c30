#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// Loads and stores of fixed-size values in a fixed byte order at any address, aligned or
// not, independent of the host's order: how every wire format, shared record and cipher
// block reads its fields. Floating-point values travel as the bits of their IEEE form.
namespace kw {

template <class T>
concept TByteOrderValue = (std::integral<T> || std::floating_point<T> || std::is_enum_v<T>) &&
                          (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

namespace byte_order {

template <size_t ASize>
using TBits = std::conditional_t<ASize == 1, uint8_t,
              std::conditional_t<ASize == 2, uint16_t, std::conditional_t<ASize == 4, uint32_t, uint64_t>>>;

template <TByteOrderValue T>
constexpr T FromBits(TBits<sizeof(T)> ABits) noexcept {
  if constexpr (std::is_enum_v<T>) {
    return static_cast<T>(ABits);
  } else {
    return std::bit_cast<T>(ABits);
  }
}

template <TByteOrderValue T>
constexpr TBits<sizeof(T)> ToBits(T AValue) noexcept {
  if constexpr (std::is_enum_v<T>) {
    return static_cast<TBits<sizeof(T)>>(AValue);
  } else {
    return std::bit_cast<TBits<sizeof(T)>>(AValue);
  }
}

}  // namespace byte_order

template <TByteOrderValue T>
constexpr T LoadLittleEndian(const uint8_t* AAt) noexcept {
  byte_order::TBits<sizeof(T)> bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<decltype(bits)>(AAt[i]) << (8 * i);
  return byte_order::FromBits<T>(bits);
}

template <TByteOrderValue T>
constexpr void StoreLittleEndian(uint8_t* AAt, T AValue) noexcept {
  const auto bits = byte_order::ToBits(AValue);
  for (size_t i = 0; i < sizeof(T); ++i) AAt[i] = static_cast<uint8_t>(bits >> (8 * i));
}

template <TByteOrderValue T>
constexpr T LoadBigEndian(const uint8_t* AAt) noexcept {
  byte_order::TBits<sizeof(T)> bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits = static_cast<decltype(bits)>(bits << 8 | AAt[i]);
  return byte_order::FromBits<T>(bits);
}

template <TByteOrderValue T>
constexpr void StoreBigEndian(uint8_t* AAt, T AValue) noexcept {
  const auto bits = byte_order::ToBits(AValue);
  for (size_t i = 0; i < sizeof(T); ++i) AAt[i] = static_cast<uint8_t>(bits >> (8 * (sizeof(T) - 1 - i)));
}

}  // namespace kw

namespace kw {

// AText's code units as little-endian byte pairs, 2 * AText.size() bytes at AAt: how the
// wire formats, hashes and ciphers see UTF-16 text.
inline void StoreUtf16LittleEndian(uint8_t* AAt, std::u16string_view AText) noexcept {
  for (const char16_t unit : AText) {
    StoreLittleEndian(AAt, unit);
    AAt += 2;
  }
}

// Code units that were read as little-endian byte pairs straight into AText, put into the
// host's order (nothing to do on a little-endian host).
inline void LittleEndianUnitsToHost(std::u16string& AText) noexcept {
  if constexpr (std::endian::native != std::endian::little) {
    for (char16_t& unit : AText) unit = LoadLittleEndian<char16_t>(reinterpret_cast<const uint8_t*>(&unit));
  }
}

}  // namespace kw
