#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// Pieces of property blocks for byte-exact fixtures.
namespace kw::transport::test {

inline std::vector<uint8_t> Le32(uint32_t AValue) {
  return {static_cast<uint8_t>(AValue), static_cast<uint8_t>(AValue >> 8), static_cast<uint8_t>(AValue >> 16),
          static_cast<uint8_t>(AValue >> 24)};
}

// Byte by byte: GCC 12 at -O2 reports false array-bounds errors for range copies into
// vectors built from the pieces.
inline void Append(std::vector<uint8_t>& ABytes, const uint8_t* AFrom, size_t ACount) {
  for (size_t i = 0; i < ACount; ++i) ABytes.push_back(AFrom[i]);
}

// A UTF-8 string as the block writes it: its byte count, then the bytes.
inline std::vector<uint8_t> Str(std::string_view AUtf8) {
  std::vector<uint8_t> bytes = Le32(static_cast<uint32_t>(AUtf8.size()));
  Append(bytes, reinterpret_cast<const uint8_t*>(AUtf8.data()), AUtf8.size());
  return bytes;
}

inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> AParts) {
  std::vector<uint8_t> bytes;
  for (const auto& part : AParts) Append(bytes, part.data(), part.size());
  return bytes;
}

// One entry of a block: class name, name, value bytes.
inline std::vector<uint8_t> Entry(std::string_view AClassName, std::string_view AName,
                                  const std::vector<uint8_t>& AValue) {
  return Cat({Str(AClassName), Str(AName), AValue});
}

}  // namespace kw::transport::test
