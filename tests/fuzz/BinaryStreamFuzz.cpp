// The typed reads of ThStream, driven by the input as a sequence of steps (see
// BinaryStreamSteps.h). Each value read is written back with its writer: fixed values,
// counted strings and streams give back the bytes they came from, lists and UTF-8 text
// read back as the same value, and any UTF-16 text survives UTF-8 both ways.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/BinaryStreamSteps.h"
#include "fuzz/FuzzSupport.h"
#include "util/BinaryStream.h"
#include "util/ByteOrder.h"
#include "util/Exceptions.h"
#include "util/TextConversion.h"
#include "util/Types.h"

namespace kw::fuzz {
namespace {

using TBytes = std::vector<uint8_t>;

template <class TWrite>
TBytes Written(TWrite&& AWrite) {
  TMemoryStream stream;
  ThStream writer(stream);
  AWrite(writer);
  return Content(stream);
}

// What ARead makes of ABytes; it must take all of them.
template <class TRead>
auto ReadBack(const TBytes& ABytes, TRead&& ARead) {
  TMemoryStream stream;
  stream.WriteBuffer(ABytes.data(), static_cast<int64_t>(ABytes.size()));
  stream.SetPosition(0);
  ThStream reader(stream);
  auto value = ARead(reader);
  Require(reader.Position() == reader.Size(), "a value reads back to its last byte");
  return value;
}

class TSteps {
 public:
  TSteps(const uint8_t* AData, size_t ASize) : FInput(AData, ASize), FReader(FInput.Stream()) {}

  void Run() {
    try {
      while (FReader.Position() < FReader.Size()) Step(static_cast<TStep>(FReader.ReadByte() % StepCount));
    } catch (const EReadError&) {
      // The input ended inside a value, or a count claimed more than it holds.
    }
  }

 private:
  TBytes Span(int64_t AFrom, int64_t ATo) const {
    const auto& bytes = FInput.Bytes();
    return TBytes(bytes.begin() + AFrom, bytes.begin() + ATo);
  }
  // The count a successful read found at AAt.
  int32_t CountAt(int64_t AAt) const { return LoadLittleEndian<int32_t>(FInput.Bytes().data() + AAt); }

  template <class T>
  void Fixed(T (ThStream::*ARead)(), void (ThStream::*AWrite)(T)) {
    const int64_t start = FReader.Position();
    const T value = (FReader.*ARead)();
    Require(Written([&](ThStream& AWriter) { (AWriter.*AWrite)(value); }) == Span(start, FReader.Position()),
            "a fixed value writes back as the bytes it was read from");
  }

  void Step(TStep AStep) {
    const int64_t start = FReader.Position();
    switch (AStep) {
      case TStep::Byte:
        return Fixed(&ThStream::ReadByte, &ThStream::WriteByte);
      case TStep::Boolean: {
        const bool value = FReader.ReadBoolean();
        Require(value == (FInput.Bytes()[start] != 0), "any byte but 0 reads as true");
        Require(Written([&](ThStream& AWriter) { AWriter.WriteBoolean(value); }) == TBytes{value},
                "a Boolean writes as 0 or 1");
        return;
      }
      case TStep::Word:
        return Fixed(&ThStream::ReadWord, &ThStream::WriteWord);
      case TStep::SmallInt:
        return Fixed(&ThStream::ReadSmallInt, &ThStream::WriteSmallInt);
      case TStep::DWORD:
        return Fixed(&ThStream::ReadDWORD, &ThStream::WriteDWORD);
      case TStep::Integer:
        return Fixed(&ThStream::ReadInteger, &ThStream::WriteInteger);
      case TStep::Int64:
        return Fixed(&ThStream::ReadInt64, &ThStream::WriteInt64);
      case TStep::Double:
        return Fixed(&ThStream::ReadDouble, &ThStream::WriteDouble);
      case TStep::DateTime:
        return Fixed(&ThStream::ReadDateTime, &ThStream::WriteDateTime);
      case TStep::String:
        return String(start);
      case TStep::WideString:
        return WideString(start);
      case TStep::WideStringInUTF8:
        return WideStringInUTF8(start);
      case TStep::SkipWideStringInUTF8: {
        int32_t length = 0;
        FReader.SkipWideStringInUTF8(length);
        Require(length == CountAt(start), "the skipped length is the count");
        Require(FReader.Position() == start + 4 + std::max(length, 0), "a skip steps over count and bytes");
        return;
      }
      case TStep::Strings:
        return Strings(start);
      case TStep::WideStrings:
        return WideStrings();
      case TStep::StreamIntoMemory:
        return StreamIntoMemory(start);
      case TStep::StreamIntoPlain:
        return StreamIntoPlain(start);
      case TStep::TextRoundTrip:
        return TextRoundTrip();
      case TStep::MappedWrite:
        return MappedWrite();
    }
  }

  void String(int64_t AStart) {
    const std::string value = FReader.ReadString();
    const int32_t count = CountAt(AStart);
    Require(FReader.Position() == AStart + 4 + std::max(count, 0), "a string takes its count and bytes");
    if (count <= 0) return Require(value.empty(), "a count below 1 reads as empty");
    Require(
        Written([&](ThStream& AWriter) { AWriter.WriteString(value); }) == Span(AStart, FReader.Position()),
        "a string writes back as read");
  }

  void WideString(int64_t AStart) {
    const std::u16string value = FReader.ReadWideString();
    const int32_t count = CountAt(AStart);
    Require(FReader.Position() == AStart + 4 + 2 * int64_t{std::max(count, 0)},
            "a wide string takes its count and two bytes a unit");
    if (count <= 0) return Require(value.empty(), "a count below 1 reads as empty");
    Require(Written([&](ThStream& AWriter) { AWriter.WriteWideString(value); }) ==
                Span(AStart, FReader.Position()),
            "a wide string writes back as read");
  }

  void WideStringInUTF8(int64_t AStart) {
    const std::u16string value = FReader.ReadWideStringInUTF8();
    const int64_t end = FReader.Position();
    const int32_t count = CountAt(AStart);
    Require(end == AStart + 4 + std::max(count, 0), "UTF-8 text takes its count and bytes");
    const TBytes raw = Span(AStart + 4, end);
    const std::optional<std::u16string> decoded =
        Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
    Require(value == decoded.value_or(u""), "the text is its bytes decoded, or empty when they are no UTF-8");
    // Again into the buffer an earlier step left, of whatever size and content.
    FReader.SetPosition(AStart);
    FReader.ReadWideStringInUTF8(FReused);
    Require(FReused == value && FReader.Position() == end, "reading into a used buffer reads the same");
    const TBytes written = Written([&](ThStream& AWriter) { AWriter.WriteWideStringInUTF8(value); });
    Require(ReadBack(written, [](ThStream& AReader) { return AReader.ReadWideStringInUTF8(); }) == value,
            "UTF-8 text reads back as written");
  }

  void Strings(int64_t AStart) {
    FReader.ReadStrings(nullptr);
    Require(FReader.Position() == AStart, "a null list reads nothing");
    TStringList lines{u"stale"};
    FReader.ReadStrings(&lines);
    if (CountAt(AStart) <= 0) Require(lines.empty(), "a count below 1 reads as an empty list");
    const TBytes written = Written([&](ThStream& AWriter) { AWriter.WriteStrings(&lines); });
    Require(ReadBack(written,
                     [](ThStream& AReader) {
                       TStringList again;
                       AReader.ReadStrings(&again);
                       return again;
                     }) == lines,
            "lines through the ANSI code page read back as written");
  }

  void WideStrings() {
    TStringList lines{u"stale"};
    FReader.ReadWideStrings(&lines);
    const TBytes written = Written([&](ThStream& AWriter) { AWriter.WriteWideStrings(&lines); });
    Require(ReadBack(written,
                     [](ThStream& AReader) {
                       TStringList again;
                       AReader.ReadWideStrings(&again);
                       return again;
                     }) == lines,
            "wide lines read back as written");
  }

  void StreamIntoMemory(int64_t AStart) {
    FReader.ReadStream(nullptr);
    Require(FReader.Position() == AStart, "a null stream reads nothing");
    TMemoryStream target;
    target.WriteBuffer("stale content", 13);
    FReader.ReadStream(&target);
    const int64_t end = FReader.Position();
    Require(target.Position() == 0, "a memory stream is left at its start");
    Require(Content(target) == Span(AStart + 4, end), "a memory stream receives exactly the bytes");
    Require(Written([&](ThStream& AWriter) { AWriter.WriteStream(&target); }) == Span(AStart, end),
            "a memory stream writes back as read");
  }

  void StreamIntoPlain(int64_t AStart) {
    TPlainStream target;
    target.WriteBuffer("stale content", 13);
    FReader.ReadStream(&target);
    const int64_t end = FReader.Position();
    Require(target.Content() == Span(AStart + 4, end), "another stream receives exactly the bytes");
    Require(target.Position() == end - AStart - 4, "another stream is left after them");
    Require(Written([&](ThStream& AWriter) { AWriter.WriteStream(&target); }) == Span(AStart, end),
            "another stream writes back as read");
  }

  void TextRoundTrip() {
    const std::u16string text = FReader.ReadWideString();
    Require(Utf8ToUtf16(Utf16ToUtf8(text)) == text, "any code units survive UTF-8 both ways");
    const TBytes written = Written([&](ThStream& AWriter) { AWriter.WriteWideStringInUTF8(text); });
    Require(written == Written([&](ThStream& AWriter) { AWriter.WriteString(Utf16ToUtf8(text)); }),
            "the writer's short-text path writes what the converter makes");
    Require(ReadBack(written, [](ThStream& AReader) { return AReader.ReadWideStringInUTF8(); }) == text,
            "any code units survive the stream's UTF-8");
    Require(ReadBack(written,
                     [this](ThStream& AReader) {
                       AReader.ReadWideStringInUTF8(FReused);
                       return FReused;
                     }) == text,
            "also into a used buffer");
  }

  void MappedWrite() {
    constexpr int64_t BlockSize = 16;
    const auto position = static_cast<int8_t>(FReader.ReadByte());
    const uint8_t count = FReader.ReadByte();
    TBytes block(BlockSize, 0);
    ThCustomMappedStream mapped(block.data(), BlockSize);
    mapped.SetPosition(position);
    const TBytes source(count, 0xA5);
    const int32_t written = mapped.Write(source.data(), count);
    const int64_t end = position + count;
    const bool fits = position >= 0 && end > 0 && end <= BlockSize;
    Require(written == (fits ? count : 0), "a mapped block takes a write whole or not at all");
    for (int64_t i = 0; i < BlockSize; ++i) {
      Require(block[i] == (fits && i >= position && i < end ? 0xA5 : 0), "a mapped write stays in its place");
    }
    Require(mapped.Position() == (fits ? end : position), "a refused write leaves the position");
  }

  TInput FInput;
  ThStream FReader;
  std::u16string FReused;
};

}  // namespace
}  // namespace kw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  kw::fuzz::TSteps(AData, ASize).Run();
  return 0;
}
