#include "util/BinaryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "util/ByteOrder.h"
#include "util/Exceptions.h"
#include "util/SecureZero.h"
#include "util/SecuredMemoryStream.h"
#include "util/TextConversion.h"

namespace kw {

void ThStream::Clear() {
  if (TMemoryStream* memory = FStream.GrowableMemory()) {
    memory->Clear();
  } else {
    FStream.SetSize(0);
  }
}

int32_t ThStream::ReadLength(int64_t AUnitSize) {
  const int32_t length = ReadInteger();
  if (length <= 0) return 0;
  if (length * AUnitSize > Size() - Position()) throw EReadError();
  return length;
}

std::string ThStream::ReadString() {
  const int32_t length = ReadLength(1);
  std::string value(length, '\0');
  // A stream that delivers less than it claimed leaves part of the text: wiped, not just freed.
  auto wipe = ClearOnExit(value);
  if (length > 0) Read(value.data(), length);
  wipe.Release();
  return value;
}

void ThStream::WriteString(std::string_view AValue) {
  if (AValue.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw EWriteError();
  const auto length = static_cast<int32_t>(AValue.size());
  WriteInteger(length);
  if (length > 0) Write(AValue.data(), length);
}

std::u16string ThStream::ReadWideString() {
  const int32_t length = ReadLength(2);
  std::u16string value(length, u'\0');
  auto wipe = ClearOnExit(value);
  if (length > 0) {
    Read(value.data(), length * 2);
    LittleEndianUnitsToHost(value);
  }
  wipe.Release();
  return value;
}

void ThStream::WriteWideString(std::u16string_view AValue) {
  if (AValue.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) throw EWriteError();
  const auto length = static_cast<int32_t>(AValue.size());
  WriteInteger(length);
  if (length == 0) return;
  if constexpr (std::endian::native == std::endian::little) {
    Write(AValue.data(), length * 2);
  } else {
    for (char16_t unit : AValue) WriteWord(unit);
  }
}

namespace {

// Short ASCII text, which names and most values are, is its own UTF-8 and goes through a
// buffer on the stack instead of a converted copy.
constexpr int32_t ShortText = 256;

// Texts may be passwords: every copy made on the way is zeroed before it is released, and
// so is the old buffer of a string that has to grow. A buffer inside the string object,
// which short strings use, is not released.
void ResizeZeroing(std::u16string& AValue, size_t ALength) {
  static const size_t inside = std::u16string().capacity();
  if (ALength > AValue.capacity() && AValue.capacity() > inside) SecureClear(AValue);
  AValue.resize(ALength);
}

// A buffer on the stack for a short text, zeroed as far as it was used when it goes, also by
// an error: in blocks of a size the compiler knows, so that the few bytes most texts take
// cost two stores instead of a call.
template <size_t ASize>
class TTextBuffer {
  static constexpr size_t Block = 32;

 public:
  explicit TTextBuffer(size_t AUsed) : FUsed(AUsed) {}
  ~TTextBuffer() {
    for (size_t i = 0; i < FUsed; i += Block) SecureZero(FBytes + i, Block);
  }
  TTextBuffer(const TTextBuffer&) = delete;
  TTextBuffer& operator=(const TTextBuffer&) = delete;

  uint8_t* Bytes() { return FBytes; }

 private:
  uint8_t FBytes[(ASize + Block - 1) / Block * Block];
  size_t FUsed;
};

// Replaces AValue with the text of ABytes, or with "" when they are not such UTF-8.
void DecodeZeroing(std::string_view ABytes, std::u16string& AValue) {
  ResizeZeroing(AValue, ABytes.size());
  if (!Utf8ToUtf16(ABytes, AValue)) SecureClear(AValue);
}

}  // namespace

std::u16string ThStream::ReadWideStringInUTF8() {
  std::u16string value;
  ReadWideStringInUTF8(value);
  return value;
}

void ThStream::ReadWideStringInUTF8(std::u16string& AValue) {
  const int32_t length = ReadLength(1);
  if (length > ShortText) {
    std::string bytes(length, '\0');
    const auto clear = ClearOnExit(bytes);
    Read(bytes.data(), length);
    DecodeZeroing(bytes, AValue);
    return;
  }
  TTextBuffer<ShortText> buffer(length);
  uint8_t* bytes = buffer.Bytes();
  if (length > 0) Read(bytes, length);
  ResizeZeroing(AValue, length);
  char16_t* out = AValue.data();
  uint8_t any = 0;
  for (int32_t i = 0; i < length; ++i) {
    any |= bytes[i];
    out[i] = bytes[i];
  }
  if (any >= 0x80) DecodeZeroing(std::string_view(reinterpret_cast<const char*>(bytes), length), AValue);
}

void ThStream::WriteWideStringInUTF8(std::u16string_view AValue) {
  if (AValue.size() <= static_cast<size_t>(ShortText)) {
    const auto length = static_cast<int32_t>(AValue.size());
    // Count and text in one write.
    TTextBuffer<4 + ShortText> buffer(4 + length);
    uint8_t* bytes = buffer.Bytes();
    StoreLittleEndian(bytes, length);
    char16_t any = 0;
    for (int32_t i = 0; i < length; ++i) {
      any |= AValue[i];
      bytes[4 + i] = static_cast<uint8_t>(AValue[i]);
    }
    if (any < 0x80) {
      Write(bytes, 4 + length);
      return;
    }
  }
  std::string text = Utf16ToUtf8(AValue);
  const auto clear = ClearOnExit(text);
  WriteString(text);
}

void ThStream::SkipWideStringInUTF8(int32_t& AStringLength) {
  AStringLength = ReadInteger();
  if (AStringLength > 0) GoForward(AStringLength);
}

void ThStream::SkipWideStringInUTF8() {
  int32_t length;
  SkipWideStringInUTF8(length);
}

void ThStream::ReadStrings(TStringList* ADestination) {
  if (!ADestination) return;
  ADestination->clear();
  // Each line takes at least its 4-byte count, so a hostile count ends at the stream's end.
  for (int32_t i = 0, count = ReadInteger(); i < count; ++i) {
    ADestination->push_back(AnsiToUnicode(ReadString()));
  }
}

void ThStream::WriteStrings(const TStringList* AValue) {
  if (!AValue) return;
  if (AValue->size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw EWriteError();
  WriteInteger(static_cast<int32_t>(AValue->size()));
  for (const auto& line : *AValue) WriteString(UnicodeToAnsi(line));
}

void ThStream::ReadWideStrings(TStringList* ADestination) {
  if (!ADestination) return;
  ADestination->clear();
  for (int32_t i = 0, count = ReadInteger(); i < count; ++i) {
    ADestination->push_back(ReadWideString());
  }
}

void ThStream::WriteWideStrings(const TStringList* AValue) {
  if (!AValue) return;
  if (AValue->size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw EWriteError();
  WriteInteger(static_cast<int32_t>(AValue->size()));
  for (const auto& line : *AValue) WriteWideString(line);
}

void ThStream::WriteStream(TStream* AValue) {
  if (!AValue) return;
  const int64_t size = AValue->GetSize();
  // A count that does not fit the signed 32-bit field would describe other bytes than follow.
  if (size < 0 || size > std::numeric_limits<int32_t>::max()) throw EWriteError();
  const auto length = static_cast<int32_t>(size);
  WriteInteger(length);
  if (length == 0) return;
  if (const uint8_t* content = AValue->ContiguousContent()) {
    Write(content, length);
    AValue->Seek(0, TSeekOrigin::soEnd);
    return;
  }
  // The content may be secret: the one temporary copy is zeroed when it is released.
  ThSecuredMemoryStream buffer;
  buffer.SetSize(length);
  AValue->SetPosition(0);
  AValue->ReadBuffer(buffer.Memory(), length);
  Write(buffer.Memory(), length);
}

void ThStream::ReadStream(TStream* ADestination) {
  if (!ADestination) return;
  const int32_t length = ReadInteger();
  if (length < 0 || length > Size() - Position()) throw EReadError();
  if (TMemoryStream* memory = ADestination->GrowableMemory()) {
    memory->SetSize(length);
    if (length > 0) Read(memory->Memory(), length);
    memory->SetPosition(0);
    return;
  }
  ADestination->SetSize(0);
  if (length == 0) return;
  ThSecuredMemoryStream buffer;
  buffer.SetSize(length);
  Read(buffer.Memory(), length);
  ADestination->WriteBuffer(buffer.Memory(), length);
}

int32_t ThCustomMappedStream::Write(const void* ABuffer, int32_t ACount) {
  if (FPosition < 0 || ACount < 0) return 0;
  const int64_t end = FPosition + ACount;
  if (end <= 0 || end > GetSize()) return 0;
  // An empty write may come without a buffer, which memcpy must not be given.
  if (ACount > 0) std::memcpy(Memory() + FPosition, ABuffer, ACount);
  FPosition = end;
  return ACount;
}

}  // namespace kw
