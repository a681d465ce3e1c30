#include "util/BinaryStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "support/TestStreams.h"
#include "util/Exceptions.h"
#include "util/TextConversion.h"
#include "util/SecuredMemoryStream.h"

namespace kw {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes with AWrite into a fresh stream and returns the bytes.
Bytes Written(const std::function<void(ThStream&)>& AWrite) {
  TMemoryStream stream;
  ThStream writer(stream);
  AWrite(writer);
  return test::Bytes(stream);
}

TEST(hStream, WritesEachTypeInItsFixedEncoding) {
  struct Case {
    const char* name;
    std::function<void(ThStream&)> write;
    Bytes bytes;
  };
  const TStringList lines = {u"ab", u""};
  const Case cases[] = {
      {"Byte", [](ThStream& s) { s.WriteByte(0xFE); }, {0xFE}},
      {"Boolean true", [](ThStream& s) { s.WriteBoolean(true); }, {1}},
      {"Boolean false", [](ThStream& s) { s.WriteBoolean(false); }, {0}},
      {"Word", [](ThStream& s) { s.WriteWord(0x1234); }, {0x34, 0x12}},
      {"SmallInt", [](ThStream& s) { s.WriteSmallInt(-2); }, {0xFE, 0xFF}},
      {"DWORD", [](ThStream& s) { s.WriteDWORD(0x89ABCDEF); }, {0xEF, 0xCD, 0xAB, 0x89}},
      {"Integer", [](ThStream& s) { s.WriteInteger(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"Int64", [](ThStream& s) { s.WriteInt64(0x0102030405060708); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"Double", [](ThStream& s) { s.WriteDouble(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"DateTime", [](ThStream& s) { s.WriteDateTime(2.5); }, {0, 0, 0, 0, 0, 0, 4, 0x40}},
      {"String", [](ThStream& s) { s.WriteString("abc"); }, {3, 0, 0, 0, 'a', 'b', 'c'}},
      {"empty String", [](ThStream& s) { s.WriteString(""); }, {0, 0, 0, 0}},
      {"WideString", [](ThStream& s) { s.WriteWideString(u"abc"); }, {3, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0}},
      {"WideStringInUTF8", [](ThStream& s) { s.WriteWideStringInUTF8(u"abc"); }, {3, 0, 0, 0, 'a', 'b', 'c'}},
      {"empty WideStringInUTF8", [](ThStream& s) { s.WriteWideStringInUTF8(u""); }, {0, 0, 0, 0}},
      {"WideStringInUTF8 pair", [](ThStream& s) { s.WriteWideStringInUTF8(u"\U0001F600"); },
       {4, 0, 0, 0, 0xF0, 0x9F, 0x98, 0x80}},
      {"WideStringInUTF8 lone surrogate", [](ThStream& s) { s.WriteWideStringInUTF8(u"\xD800"); },
       {3, 0, 0, 0, 0xED, 0xA0, 0x80}},
      {"Strings", [&](ThStream& s) { s.WriteStrings(&lines); }, {2, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0}},
      {"Strings ANSI", [](ThStream& s) { TStringList l{u"\u20AC\u65E5"}; s.WriteStrings(&l); },
       {1, 0, 0, 0, 2, 0, 0, 0, 0x80, '?'}},
      {"null Strings", [](ThStream& s) { s.WriteStrings(nullptr); }, {}},
      {"WideStrings", [&](ThStream& s) { s.WriteWideStrings(&lines); },
       {2, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 'b', 0, 0, 0, 0, 0}},
      {"null WideStrings", [](ThStream& s) { s.WriteWideStrings(nullptr); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Written(c.write), c.bytes);
  }
}

TEST(hStream, ReadsBackWhatItWrote) {
  const TStringList ansi = {u"caf\u00E9", u"", u"x"};
  const TStringList wide = {u"\u65E5\u672C", u"\xDC00"};
  const std::u16string arbitrary = {0xD800, u'a', 0xDFFF, 0xDBFF, 0xDC00, 0, 0xFFFF};
  TMemoryStream stream;
  ThStream s(stream);
  s.WriteByte(7);
  s.WriteBoolean(true);
  s.WriteWord(65535);
  s.WriteSmallInt(-32768);
  s.WriteDWORD(4000000000u);
  s.WriteInteger(std::numeric_limits<int32_t>::min());
  s.WriteInt64(-5);
  s.WriteDouble(-0.125);
  s.WriteDateTime(45658.75);
  s.WriteString(std::string("a\0b", 3));
  s.WriteWideString(u"\u00E9t\u00E9");
  s.WriteWideStringInUTF8(arbitrary);
  s.WriteStrings(&ansi);
  s.WriteWideStrings(&wide);

  s.SetPosition(0);
  EXPECT_EQ(s.ReadByte(), 7);
  EXPECT_TRUE(s.ReadBoolean());
  EXPECT_EQ(s.ReadWord(), 65535);
  EXPECT_EQ(s.ReadSmallInt(), -32768);
  EXPECT_EQ(s.ReadDWORD(), 4000000000u);
  EXPECT_EQ(s.ReadInteger(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(s.ReadInt64(), -5);
  EXPECT_EQ(s.ReadDouble(), -0.125);
  EXPECT_EQ(s.ReadDateTime(), 45658.75);
  EXPECT_EQ(s.ReadString(), std::string("a\0b", 3));
  EXPECT_EQ(s.ReadWideString(), u"\u00E9t\u00E9");
  EXPECT_EQ(s.ReadWideStringInUTF8(), arbitrary);
  TStringList lines{u"stale"};
  s.ReadStrings(&lines);
  EXPECT_EQ(lines, ansi);
  s.ReadWideStrings(&lines);
  EXPECT_EQ(lines, wide);
  EXPECT_EQ(s.Position(), s.Size());
}

TEST(hStream, AnyNonZeroByteReadsAsTrue) {
  TMemoryStream stream;
  test::Fill(stream, {0x80});
  EXPECT_TRUE(ThStream(stream).ReadBoolean());
}

TEST(hStream, CharactersOutsideTheCodePageSurviveOnlyUtf8) {
  const std::u16string text = u"\u041A\u0438\u0440";  // Cyrillic: not in Windows-1252
  TMemoryStream stream;
  ThStream s(stream);
  const TStringList lines = {text};
  s.WriteWideStringInUTF8(text);
  s.WriteStrings(&lines);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadWideStringInUTF8(), text);
  TStringList read;
  s.ReadStrings(&read);
  EXPECT_EQ(read, TStringList{u"???"});
}

TEST(hStream, Utf8StringsOfEveryLengthAndKindReadBackIntoAnyString) {
  // Short ASCII text takes a path of its own; the rest is converted.
  for (const size_t length : {0, 1, 255, 256, 257, 1000}) {
    for (const char16_t unit : {u'a', u'\u00E9', u'\xD800'}) {
      std::u16string text(length, unit);
      if (length > 0) text.back() = u'z';
      SCOPED_TRACE(testing::Message() << length << " x U+" << std::hex << static_cast<int>(unit));
      TMemoryStream stream;
      ThStream s(stream);
      s.WriteWideStringInUTF8(text);
      const std::string utf8 = Utf16ToUtf8(text);
      Bytes expected = {static_cast<uint8_t>(utf8.size()), static_cast<uint8_t>(utf8.size() >> 8), 0, 0};
      expected.insert(expected.end(), utf8.begin(), utf8.end());
      EXPECT_EQ(test::Bytes(stream), expected);
      s.SetPosition(0);
      std::u16string read(2000, u'#');  // longer stale content is replaced
      s.ReadWideStringInUTF8(read);
      EXPECT_EQ(read, text);
    }
  }
}

TEST(hStream, NegativeLengthsReadAsEmptyConsumingOnlyTheLength) {
  const std::function<std::u16string(ThStream&)> readers[] = {
      [](ThStream& s) { return AnsiToUnicode(s.ReadString()); },
      [](ThStream& s) { return s.ReadWideString(); },
      [](ThStream& s) { return s.ReadWideStringInUTF8(); },
  };
  for (const auto& read : readers) {
    TMemoryStream stream;
    test::Fill(stream, {0xFF, 0xFF, 0xFF, 0xFF, 'x'});
    ThStream s(stream);
    EXPECT_EQ(read(s), u"");
    EXPECT_EQ(s.Position(), 4);
  }
  TMemoryStream stream;
  test::Fill(stream, {0xFF, 0xFF, 0xFF, 0xFF});
  TStringList lines{u"stale"};
  ThStream(stream).ReadStrings(&lines);
  EXPECT_TRUE(lines.empty());
}

TEST(hStream, BytesThatAreNotUtf8ReadAsAnEmptyString) {
  TMemoryStream stream;
  test::Fill(stream, {2, 0, 0, 0, 0xC3, 0x28, 'z'});
  ThStream s(stream);
  EXPECT_EQ(s.ReadWideStringInUTF8(), u"");
  EXPECT_EQ(s.Position(), 6);
}

TEST(hStream, LengthsBeyondTheRemainingBytesRaiseBeforeAllocating) {
  const Bytes lengths[] = {
      {5, 0, 0, 0, 'a', 'b'},
      {0xFF, 0xFF, 0xFF, 0x7F, 'a'},  // 0x7FFFFFFF: must not try to allocate 2 GiB
  };
  struct Reader {
    const char* name;
    Bytes prefix;  // what comes before the length
    std::function<void(ThStream&)> read;
  };
  const Reader readers[] = {
      {"String", {}, [](ThStream& s) { s.ReadString(); }},
      {"WideString", {}, [](ThStream& s) { s.ReadWideString(); }},
      {"WideStringInUTF8", {}, [](ThStream& s) { s.ReadWideStringInUTF8(); }},
      {"Stream into memory", {}, [](ThStream& s) { TMemoryStream m; s.ReadStream(&m); }},
      {"Stream into other", {}, [](ThStream& s) { test::TPlainStream p; s.ReadStream(&p); }},
      {"Strings", {1, 0, 0, 0}, [](ThStream& s) { TStringList l; s.ReadStrings(&l); }},
      {"WideStrings", {1, 0, 0, 0}, [](ThStream& s) { TStringList l; s.ReadWideStrings(&l); }},
  };
  for (const auto& length : lengths) {
    for (const auto& reader : readers) {
      SCOPED_TRACE(reader.name);
      Bytes block = reader.prefix;
      block.insert(block.end(), length.begin(), length.end());
      TMemoryStream stream;
      test::Fill(stream, block);
      ThStream s(stream);
      EXPECT_THROW(reader.read(s), EReadError);
    }
  }
  // A wide string counts code units: two bytes each.
  TMemoryStream stream;
  test::Fill(stream, {2, 0, 0, 0, 'a', 0, 'b'});
  EXPECT_THROW(ThStream(stream).ReadWideString(), EReadError);
}

TEST(hStream, ShortFixedReadsAndWritesRaise) {
  TMemoryStream stream;
  test::Fill(stream, {1, 2, 3});
  EXPECT_THROW(ThStream(stream).ReadInteger(), EReadError);

  test::TFailingStream full(6);
  ThStream s(full);
  s.WriteInteger(1);
  EXPECT_THROW(s.WriteInteger(2), EWriteError);
  EXPECT_THROW(s.WriteString("abc"), EWriteError);
}

TEST(hStream, NullListsAndStreamsReadNothing) {
  TMemoryStream stream;
  test::Fill(stream, {1, 0, 0, 0, 0, 0, 0, 0});
  ThStream s(stream);
  s.ReadStrings(nullptr);
  s.ReadWideStrings(nullptr);
  s.ReadStream(nullptr);
  EXPECT_EQ(s.Position(), 0);
  s.WriteStream(nullptr);
  EXPECT_EQ(s.Size(), 8);
}

TEST(hStream, SkipsUtf8Strings) {
  TMemoryStream stream;
  test::Fill(stream, {3, 0, 0, 0, 'a', 'b', 'c', 0xFE, 0xFF, 0xFF, 0xFF, 9});
  ThStream s(stream);
  int32_t length = 0;
  s.SkipWideStringInUTF8(length);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(s.Position(), 7);
  s.SkipWideStringInUTF8(length);  // a negative length moves on by its four bytes only
  EXPECT_EQ(length, -2);
  EXPECT_EQ(s.ReadByte(), 9);
}

TEST(hStream, CopiesStreamsWithTheirCount) {
  const Bytes content = {10, 20, 30, 40, 50};
  for (bool memorySource : {true, false}) {
    for (bool memoryTarget : {true, false}) {
      SCOPED_TRACE(testing::Message() << memorySource << memoryTarget);
      ThSecuredMemoryStream memory;
      test::TPlainStream plain;
      TStream& source = memorySource ? static_cast<TStream&>(memory) : plain;
      source.WriteBuffer(content.data(), 5);
      source.SetPosition(2);

      TMemoryStream wire;
      ThStream s(wire);
      s.WriteStream(&source);
      EXPECT_EQ(source.Position(), 5);  // left at its end
      Bytes expected = {5, 0, 0, 0};
      expected.insert(expected.end(), content.begin(), content.end());
      EXPECT_EQ(test::Bytes(wire), expected);

      TMemoryStream memoryOut;
      test::TPlainStream plainOut;
      TStream& target = memoryTarget ? static_cast<TStream&>(memoryOut) : plainOut;
      target.WriteBuffer("stale content", 13);
      s.SetPosition(0);
      s.ReadStream(&target);
      EXPECT_EQ(s.Position(), 9);
      EXPECT_EQ(target.GetSize(), 5);
      // A memory stream is left at its start, any other stream after what was written.
      EXPECT_EQ(target.Position(), memoryTarget ? 0 : 5);
      Bytes read(5);
      target.SetPosition(0);
      target.ReadBuffer(read.data(), 5);
      EXPECT_EQ(read, content);
    }
  }
}

TEST(hStream, EmptyStreamsTravelAsTheirCountAlone) {
  TMemoryStream empty, wire;
  ThStream s(wire);
  s.WriteStream(&empty);
  EXPECT_EQ(test::Bytes(wire), (Bytes{0, 0, 0, 0}));
  s.SetPosition(0);
  TMemoryStream target;
  s.ReadStream(&target);
  EXPECT_EQ(target.GetSize(), 0);
}

TEST(hStream, NegativeStreamLengthRaises) {
  TMemoryStream wire, target;
  test::Fill(wire, {0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_THROW(ThStream(wire).ReadStream(&target), EReadError);
}

// Claims a size beyond what a signed 32-bit count can hold, without holding the bytes.
class THugeStream final : public TStream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
  int64_t GetSize() override { return int64_t{1} << 31; }
};

TEST(hStream, AStreamTooLargeForItsCountIsNotWritten) {
  THugeStream huge;
  TMemoryStream wire;
  EXPECT_THROW(ThStream(wire).WriteStream(&huge), EWriteError);
  EXPECT_EQ(wire.GetSize(), 0);
}

TEST(hStream, ClearEmptiesTheStream) {
  TMemoryStream memory;
  test::TPlainStream plain;
  for (TStream* stream : {static_cast<TStream*>(&memory), static_cast<TStream*>(&plain)}) {
    ThStream s(*stream);
    s.WriteInteger(5);
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
  }
  EXPECT_EQ(memory.Capacity(), 0u);
}

TEST(hStream, MovesThePosition) {
  TMemoryStream stream;
  test::Fill(stream, Bytes(10));
  ThStream s(stream);
  s.GoForward(7);
  s.GoBack(3);
  EXPECT_EQ(s.Position(), 4);
  EXPECT_EQ(s.Seek(-1, TSeekOrigin::soEnd), 9);
}

TEST(CustomMappedStream, NeverWritesBeyondItsBlock) {
  uint8_t block[12] = {};
  block[10] = block[11] = 0xEE;  // guard bytes behind the 10-byte block
  ThCustomMappedStream stream(block, 10);
  const Bytes ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const Bytes eleven = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};

  EXPECT_EQ(stream.Write(eleven.data(), 11), 0);
  EXPECT_EQ(block[0], 0);  // nothing copied
  EXPECT_THROW(stream.WriteBuffer(eleven.data(), 11), EWriteError);

  EXPECT_EQ(stream.Write(ten.data(), 10), 10);
  EXPECT_EQ(Bytes(block, block + 10), ten);
  EXPECT_EQ(stream.Position(), 10);
  EXPECT_EQ(stream.Write(ten.data(), 1), 0);  // the block is full

  stream.SetPosition(-1);
  EXPECT_EQ(stream.Write(ten.data(), 1), 0);
  stream.SetPosition(0);
  EXPECT_EQ(stream.Write(ten.data(), 0), 0);  // nothing to write at position 0
  EXPECT_EQ(stream.Write(ten.data(), -1), 0);
  EXPECT_EQ(block[10], 0xEE);
  EXPECT_EQ(block[11], 0xEE);

  // Received messages are read in place.
  ThStream reader(stream);
  EXPECT_EQ(reader.ReadDWORD(), 0x04030201u);
  EXPECT_EQ(stream.GetSize(), 10);
}

TEST(CustomMappedStream, TakesAnEmptyWriteWithoutABuffer) {
  uint8_t block[4] = {1, 2, 3, 4};
  ThCustomMappedStream stream(block, 4);
  for (const int64_t position : {1, 4}) {
    SCOPED_TRACE(position);
    stream.SetPosition(position);
    EXPECT_EQ(stream.Write(nullptr, 0), 0);
    EXPECT_EQ(stream.Position(), position);
  }
  EXPECT_EQ(Bytes(block, block + 4), (Bytes{1, 2, 3, 4}));
}

}  // namespace
}  // namespace kw
