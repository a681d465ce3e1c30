#include "util/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace kw {
namespace {

TEST(ByteOrder, StoresAndLoadsEachWidthInBothOrdersAtAnyAddress) {
  // One byte in front, so that every multi-byte value sits at an odd address.
  uint8_t buffer[9] = {};
  uint8_t* at = buffer + 1;

  StoreLittleEndian<uint32_t>(at, 0x11223344u);
  EXPECT_EQ(std::vector<uint8_t>(at, at + 4), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(LoadLittleEndian<uint32_t>(at), 0x11223344u);
  EXPECT_EQ(LoadBigEndian<uint32_t>(at), 0x44332211u);

  StoreBigEndian<uint16_t>(at, 0xA1B2);
  EXPECT_EQ(at[0], 0xA1);
  EXPECT_EQ(at[1], 0xB2);

  StoreLittleEndian<int16_t>(at, -2);
  EXPECT_EQ(LoadLittleEndian<int16_t>(at), -2);
  EXPECT_EQ(LoadLittleEndian<uint16_t>(at), 0xFFFE);

  StoreLittleEndian<int64_t>(at, -0x0102030405060708);
  EXPECT_EQ(LoadLittleEndian<int64_t>(at), -0x0102030405060708);
  EXPECT_EQ(at[0], 0xF8);
  EXPECT_EQ(at[7], 0xFE);
}

TEST(ByteOrder, FloatingPointValuesTravelAsTheirIeeeBits) {
  uint8_t bytes[8];
  StoreLittleEndian(bytes, 1.0);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  EXPECT_EQ(LoadLittleEndian<double>(bytes), 1.0);
  StoreBigEndian(bytes, -2.5f);
  EXPECT_EQ(LoadBigEndian<float>(bytes), -2.5f);
  EXPECT_EQ(bytes[0], 0xC0);
}

TEST(ByteOrder, Utf16TextIsStoredAsLittleEndianPairs) {
  const std::u16string_view text = u"A\u20AC\xD800";  // a lone surrogate travels like any unit
  std::vector<uint8_t> bytes(2 * text.size());
  StoreUtf16LittleEndian(bytes.data(), text);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x41, 0, 0xAC, 0x20, 0x00, 0xD8}));
}

}  // namespace
}  // namespace kw
