#include "properties/StreamStorage.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "StorageBytes.h"
#include "properties/ExtendedFloat.h"
#include "properties/PropertyMemoryStream.h"
#include "properties/Properties.h"
#include "support/TestStreams.h"
#include "util/Exceptions.h"

namespace kw::properties {
namespace {

using kw::test::Bytes;
using kw::test::Fill;
using test::TStorageBytes;

std::u16string NameOf(TkwCustomStorage& AStorage, std::u16string_view ADefault) {
  std::u16string name = u"stale";
  AStorage.ReadPropertyName(ADefault, name);
  return name;
}

std::u16string TypeOf(TkwCustomStorage& AStorage, std::u16string_view ADefault) {
  std::u16string type = u"stale";
  AStorage.ReadPropertyType(ADefault, type);
  return type;
}

class StreamStorage : public testing::Test {
 protected:
  TMemoryStream FStream;
  TkwStreamStorage FStorage{FStream};
};

TEST_F(StreamStorage, WritesEachValueInItsLayoutAndReadsItBack) {
  struct Case {
    const char* name;
    std::function<void(TkwCustomStorage&)> write;
    std::function<bool(TkwCustomStorage&)> readsBack;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"Integer",
       [](auto& s) { s.WriteInteger(u"Value", -2); },
       [](auto& s) { return s.ReadInteger(u"Value") == -2; },
       {0xFE, 0xFF, 0xFF, 0xFF}},
      {"Int64",
       [](auto& s) { s.WriteInt64(u"Value", 0x0102030405060708); },
       [](auto& s) { return s.ReadInt64(u"Value") == 0x0102030405060708; },
       {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
      {"Extended",
       [](auto& s) { s.WriteExtended(u"Value", 1.0L); },
       [](auto& s) { return s.ReadExtended(u"Value") == 1.0L; },
       {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      // 1.5 is 15000 ten-thousandths.
      {"Currency",
       [](auto& s) { s.WriteCurrency(u"Value", TCurrency{15000}); },
       [](auto& s) { return s.ReadCurrency(u"Value") == TCurrency{15000}; },
       {0x98, 0x3A, 0, 0, 0, 0, 0, 0}},
      {"DateTime",
       [](auto& s) { s.WriteDateTime(u"Value", 2.5); },
       [](auto& s) { return s.ReadDateTime(u"Value") == 2.5; },
       {0, 0, 0, 0, 0, 0, 0x04, 0x40}},
      {"Boolean",
       [](auto& s) { s.WriteBoolean(u"Value", true); },
       [](auto& s) { return s.ReadBoolean(u"Value"); },
       {1}},
      {"Char",
       [](auto& s) { s.WriteChar(u"Value", u'\u20AC'); },
       [](auto& s) { return s.ReadChar(u"Value") == u'\u20AC'; },
       {0xAC, 0x20}},
      {"Word",
       [](auto& s) { s.WriteWord(u"Value", 0xBEEF); },
       [](auto& s) { return s.ReadWord(u"Value") == 0xBEEF; },
       {0xEF, 0xBE}},
      {"AnsiChar",
       [](auto& s) { s.WriteAnsiChar(u"Value", '\x80'); },
       [](auto& s) { return s.ReadAnsiChar(u"Value") == '\x80'; },
       {0x80}},
      {"Byte",
       [](auto& s) { s.WriteByte(u"Value", 200); },
       [](auto& s) { return s.ReadByte(u"Value") == 200; },
       {200}},
      {"empty String",
       [](auto& s) { s.WriteString(u"Value", u""); },
       [](auto& s) { return s.ReadString(u"Value").empty(); },
       {0, 0, 0, 0}},
      {"String Ab",
       [](auto& s) { s.WriteString(u"Value", u"Ab"); },
       [](auto& s) { return s.ReadString(u"Value") == u"Ab"; },
       {2, 0, 0, 0, 0x41, 0, 0x62, 0}},
      {"AnsiString",
       [](auto& s) { s.WriteAnsiString(u"Value", "Ab"); },
       [](auto& s) { return s.ReadAnsiString(u"Value") == "Ab"; },
       {2, 0, 0, 0, 0x41, 0x62}},
      {"empty AnsiString",
       [](auto& s) { s.WriteAnsiString(u"Value", ""); },
       [](auto& s) { return s.ReadAnsiString(u"Value").empty(); },
       {0, 0, 0, 0}},
      {"property name and type",
       [](auto& s) { s.WritePropertyName(u"A"), s.WritePropertyType(u"T"); },
       [](auto& s) { return NameOf(s, u"") == u"A" && TypeOf(s, u"") == u"T"; },
       {1, 0, 0, 0, 'A', 0, 1, 0, 0, 0, 'T', 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FStream.Clear();
    c.write(FStorage);
    EXPECT_EQ(kw::test::Bytes(FStream), c.bytes);
    FStorage.SetCurrentPosition(0);
    EXPECT_TRUE(c.readsBack(FStorage));
    EXPECT_EQ(FStorage.GetCurrentPosition(), static_cast<int64_t>(c.bytes.size()));
  }
}

TEST_F(StreamStorage, ReadsNegativeLengthsAsEmpty) {
  kw::test::Fill(FStream, TStorageBytes().Int(-1).Int(-5).Bytes());
  EXPECT_EQ(FStorage.ReadString(u"Value"), u"");
  EXPECT_EQ(FStorage.ReadAnsiString(u"Value"), "");
  EXPECT_EQ(FStorage.GetCurrentPosition(), 8);
}

TEST_F(StreamStorage, RefusesLengthsBeyondTheStreamBeforeAllocating) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::function<void(TkwCustomStorage&)> read;
  };
  TMemoryStream target;
  const Case cases[] = {
      // Two code units claimed, three bytes there.
      {"String", TStorageBytes().Int(2).Raw({'A', 0, 'b'}).Bytes(), [](auto& s) { s.ReadString(u"Value"); }},
      {"huge String", TStorageBytes().Int(0x7FFFFFFF).Bytes(), [](auto& s) { s.ReadString(u"Value"); }},
      {"AnsiString", TStorageBytes().Int(4).Raw({'A', 'b', 'c'}).Bytes(),
       [](auto& s) { s.ReadAnsiString(u"Value"); }},
      {"Stream", TStorageBytes().Int(0x7FFFFFFF).Raw({1, 2}).Bytes(),
       [&](auto& s) { s.ReadStream(u"Value", &target); }},
      {"Stream stepped over", TStorageBytes().Int(3).Raw({1, 2}).Bytes(),
       [](auto& s) { s.ReadStream(u"Value", nullptr); }},
      {"Extended", {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF}, [](auto& s) { s.ReadExtended(u"Value"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kw::test::Fill(FStream, c.bytes);
    EXPECT_THROW(c.read(FStorage), EReadError);
  }
  EXPECT_EQ(target.GetSize(), 0);
  EXPECT_EQ(target.Capacity(), 0u);
}

TEST_F(StreamStorage, ExhaustedStreamYieldsTheDefaultsOfARecord) {
  EXPECT_EQ(FStorage.ReadPropertyCount(7), 7);
  EXPECT_EQ(NameOf(FStorage, u"Args"), u"Args");
  EXPECT_EQ(TypeOf(FStorage, u"TkwProperties"), u"TkwProperties");
  kw::test::Fill(FStream, TStorageBytes().Int(5).Raw({'A', 0}).Bytes());
  EXPECT_EQ(NameOf(FStorage, u"Args"), u"Args") << "a name longer than the stream";
  // Value reads are no bookkeeping: they fail.
  EXPECT_THROW(FStorage.ReadInteger(u"Value"), EReadError);
  EXPECT_THROW(FStorage.ReadString(u"Value"), EReadError);
}

// The stream storage with the base class's reading of names and class names, which goes
// through ReadString.
class TBaseNamesStorage final : public TkwStreamStorage {
 public:
  using TkwStreamStorage::TkwStreamStorage;
  bool ReadPropertyName(std::u16string_view ADefault, std::u16string& AValue) override {
    return TkwCustomStorage::ReadPropertyName(ADefault, AValue);
  }
  bool ReadPropertyType(std::u16string_view ADefault, std::u16string& AValue) override {
    return TkwCustomStorage::ReadPropertyType(ADefault, AValue);
  }
};

TEST(CustomStorage, ReadsBookkeepingAsValuesAndDefaultsOnAnyError) {
  TMemoryStream stream;
  kw::test::Fill(stream, TStorageBytes().Int(1).Str(u"Name").Str(u"Type").Int(9).Bytes());
  TBaseNamesStorage storage(stream);
  std::u16string name, type;
  EXPECT_EQ(storage.ReadPropertyCount(5), 1);
  EXPECT_TRUE(storage.ReadPropertyName(u"default", name));
  EXPECT_TRUE(storage.ReadPropertyType(u"default", type));
  EXPECT_EQ(name + type, u"NameType");
  EXPECT_FALSE(storage.ReadPropertyName(u"Default name", name)) << "a length beyond the stream";
  EXPECT_FALSE(storage.ReadPropertyType(u"Default type", type)) << "the stream is dry";
  EXPECT_EQ(name + type, u"Default nameDefault type");
  EXPECT_EQ(storage.ReadPropertyCount(5), 5);
}

TEST_F(StreamStorage, WritesThePropertyCount) {
  FStorage.WritePropertyCount(2);
  EXPECT_EQ(kw::test::Bytes(FStream), (std::vector<uint8_t>{2, 0, 0, 0}));
  FStorage.SetCurrentPosition(0);
  EXPECT_EQ(FStorage.ReadPropertyCount(0), 2);
}

TEST_F(StreamStorage, ReadsAStreamValueIntoEachKindOfTarget) {
  const auto stored = TStorageBytes().Int(3).Raw({7, 8, 9}).Byte(0xAA).Bytes();
  {
    SCOPED_TRACE("plain memory stream: exactly the stored bytes");
    TMemoryStream target;
    kw::test::Fill(target, {1, 2, 3, 4, 5});
    kw::test::Fill(FStream, stored);
    FStorage.ReadStream(u"Value", &target);
    EXPECT_EQ(kw::test::Bytes(target), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(FStorage.ReadByte(u"Value"), 0xAA);
  }
  {
    SCOPED_TRACE("other stream: written at its position");
    TkwMemoryStream target;
    target.WriteBuffer("\x01\x02\x03\x04\x05", 5);
    target.SetPosition(1);
    kw::test::Fill(FStream, stored);
    FStorage.ReadStream(u"Value", &target);
    EXPECT_EQ(std::vector<uint8_t>(target.Memory(), target.Memory() + target.Size()),
              (std::vector<uint8_t>{1, 7, 8, 9, 5}));
    EXPECT_EQ(FStorage.ReadByte(u"Value"), 0xAA);
  }
  {
    SCOPED_TRACE("no stream: the value is stepped over");
    kw::test::Fill(FStream, stored);
    FStorage.ReadStream(u"Value", nullptr);
    EXPECT_EQ(FStorage.ReadByte(u"Value"), 0xAA);
  }
}

TEST_F(StreamStorage, WritesAllOfASourceStreamAndLeavesItAtItsEnd) {
  const std::vector<uint8_t> content(5000, 0x5A);  // more than one copy chunk
  kw::test::TPlainStream plain;
  plain.WriteBuffer(content.data(), static_cast<int64_t>(content.size()));
  plain.SetPosition(17);
  TMemoryStream memory;
  kw::test::Fill(memory, content);
  memory.SetPosition(3);
  const auto expected = TStorageBytes().Int(5000).Raw(content).Bytes();
  for (TStream* source : {static_cast<TStream*>(&plain), static_cast<TStream*>(&memory)}) {
    FStream.Clear();
    FStorage.WriteStream(u"Value", source);
    EXPECT_EQ(kw::test::Bytes(FStream), expected);
    EXPECT_EQ(source->Position(), 5000);
  }
  FStream.Clear();
  FStorage.WriteStream(u"Value", nullptr);
  EXPECT_EQ(kw::test::Bytes(FStream), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(StreamStorage, ChildStoragesShareTheStream) {
  TkwStorageRef child = FStorage.GetStorage(u"Child");
  child->WriteInteger(u"Value", 5);
  FStorage.GetStorage(0)->WriteByte(u"Value", 6);
  EXPECT_EQ(kw::test::Bytes(FStream), (std::vector<uint8_t>{5, 0, 0, 0, 6}));
}

TEST_F(StreamStorage, FailedWritesRaiseTheWriteError) {
  kw::test::TFailingStream stream(3);
  TkwStreamStorage storage(stream);
  EXPECT_THROW(storage.WriteInteger(u"Value", 1), EWriteError);
}

TEST(Extended, EncodesTheX87Bytes) {
  struct Case {
    TExtended value;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {-0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
      {1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {-2.5L, {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}},
      // pi rounded to 64 bits: 4000 C90FDAA2 2168C235, the value x87's FLDPI loads.
      {3.14159265358979323846264338327950288L, {0x35, 0xC2, 0x68, 0x21, 0xA2, 0xDA, 0x0F, 0xC9, 0x00, 0x40}},
      {std::numeric_limits<TExtended>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
      {-std::numeric_limits<TExtended>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}},
      {std::numeric_limits<TExtended>::quiet_NaN(), {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F}},
      {LDBL_MAX, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F}},
      {LDBL_MIN, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00}},
      {LDBL_TRUE_MIN, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    uint8_t bytes[ExtendedSize];
    EncodeExtended(c.value, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + ExtendedSize), c.bytes);
    uint8_t stored[ExtendedSize];
    std::copy(c.bytes.begin(), c.bytes.end(), stored);
    const TExtended back = DecodeExtended(stored);
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(back));
    } else {
      EXPECT_EQ(back, c.value);
      EXPECT_EQ(std::signbit(back), std::signbit(c.value));
    }
  }
}

TEST(Extended, AgreesWithTheMemoryOfTheCompilersLongDouble) {
  if (LDBL_MANT_DIG != 64) GTEST_SKIP() << "long double is not the x87 format here";
  std::mt19937_64 random(42);
  for (int i = 0; i < 2000; ++i) {
    // Random significands and exponents over the whole range, normals and subnormals.
    const auto significand = static_cast<TExtended>(random() | (uint64_t{1} << 63));
    const int exponent = static_cast<int>(random() % 32760) - 16380 - 63 - 64;
    TExtended value = std::ldexp(significand, exponent);
    if (random() & 1) value = -value;
    uint8_t bytes[ExtendedSize];
    EncodeExtended(value, bytes);
    SCOPED_TRACE(static_cast<double>(value));
    EXPECT_EQ(std::memcmp(bytes, &value, ExtendedSize), 0);
    EXPECT_EQ(DecodeExtended(bytes), value);
  }
}

}  // namespace
}  // namespace kw::properties
