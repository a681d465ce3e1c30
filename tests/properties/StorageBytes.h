#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kw::properties::test {

// Expected stream-storage bytes, spelled field by field in the storage's layout.
class TStorageBytes {
 public:
  TStorageBytes& Int(int32_t AValue) { return Little(static_cast<uint32_t>(AValue), 4); }
  TStorageBytes& Int64(int64_t AValue) { return Little(static_cast<uint64_t>(AValue), 8); }
  TStorageBytes& Word(uint16_t AValue) { return Little(AValue, 2); }
  TStorageBytes& Byte(uint8_t AValue) { return Little(AValue, 1); }
  TStorageBytes& Double(double AValue) {
    uint64_t bits;
    std::memcpy(&bits, &AValue, 8);
    return Little(bits, 8);
  }
  TStorageBytes& Str(std::u16string_view AText) {
    Int(static_cast<int32_t>(AText.size()));
    for (char16_t unit : AText) Word(unit);
    return *this;
  }
  TStorageBytes& Ansi(std::string_view AText) {
    Int(static_cast<int32_t>(AText.size()));
    for (char c : AText) Byte(static_cast<uint8_t>(c));
    return *this;
  }
  TStorageBytes& Raw(const std::vector<uint8_t>& ABytes) {
    // Byte by byte: GCC 12 at -O2 takes a range insert here for an overflow (a false alarm).
    for (uint8_t b : ABytes) FBytes.push_back(b);
    return *this;
  }
  // The name and class name that open a child's record.
  TStorageBytes& Child(std::u16string_view AName, std::u16string_view AClassName) {
    return Str(AName).Str(AClassName);
  }

  const std::vector<uint8_t>& Bytes() const { return FBytes; }

 private:
  TStorageBytes& Little(uint64_t AValue, int ASize) {
    for (int i = 0; i < ASize; ++i) FBytes.push_back(static_cast<uint8_t>(AValue >> (8 * i)));
    return *this;
  }

  std::vector<uint8_t> FBytes;
};

}  // namespace kw::properties::test
