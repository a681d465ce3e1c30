#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// Pieces of account records and property blocks for byte-exact fixtures.
namespace kw::metro_ui::test {

using Bytes = std::vector<uint8_t>;

inline Bytes Le32(int32_t AValue) {
  const auto value = static_cast<uint32_t>(AValue);
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

// A text item: its count of code units, then the units little-endian.
inline Bytes Wide(std::u16string_view AText) {
  Bytes bytes = Le32(static_cast<int32_t>(AText.size()));
  for (char16_t unit : AText) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

// Byte by byte: GCC 12 at -O2 reports false array-bounds errors for range copies into
// vectors built from the pieces.
inline Bytes Cat(std::initializer_list<Bytes> AParts) {
  Bytes bytes;
  for (const auto& part : AParts) {
    for (uint8_t b : part) bytes.push_back(b);
  }
  return bytes;
}

// A login record: ID, Login, Password.
inline Bytes LoginRecord(std::u16string_view AID, std::u16string_view ALogin, std::u16string_view APassword) {
  return Cat({Wide(AID), Wide(ALogin), Wide(APassword)});
}

// A UTF-8 string as a property block writes it: its byte count, then the bytes.
inline Bytes Str(std::string_view AUtf8) {
  Bytes bytes = Le32(static_cast<int32_t>(AUtf8.size()));
  for (char c : AUtf8) bytes.push_back(static_cast<uint8_t>(c));
  return bytes;
}

// One entry of a property block: class name, name, value bytes.
inline Bytes Entry(std::string_view AClassName, std::string_view AName, const Bytes& AValue) {
  return Cat({Str(AClassName), Str(AName), AValue});
}

// A property block of the entries.
inline Bytes Block(std::initializer_list<Bytes> AEntries) {
  Bytes bytes = Le32(static_cast<int32_t>(AEntries.size()));
  for (const auto& entry : AEntries) {
    for (uint8_t b : entry) bytes.push_back(b);
  }
  return bytes;
}

}  // namespace kw::metro_ui::test
