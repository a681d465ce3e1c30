#include "properties/StreamStorage.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "properties/ExtendedFloat.h"
#include "util/BinaryStream.h"
#include "util/ByteOrder.h"
#include "util/Exceptions.h"
#include "util/ScopeExit.h"
#include "util/SecureZero.h"

namespace kw::properties {

namespace {

constexpr int32_t CopyBufferSize = 4096;

// Moves ACount bytes from ASource to ADestination through a buffer on the stack, which is
// zeroed afterwards: the bytes may be anything a caller stored.
void CopyBytes(TStream& ASource, TStream& ADestination, int64_t ACount) {
  uint8_t buffer[CopyBufferSize];
  const auto zero = ScopeExit([&buffer]() noexcept { SecureZero(buffer, sizeof buffer); });
  while (ACount > 0) {
    const auto chunk = static_cast<int32_t>(std::min<int64_t>(ACount, CopyBufferSize));
    ASource.ReadBuffer(buffer, chunk);
    ADestination.WriteBuffer(buffer, chunk);
    ACount -= chunk;
  }
}

}  // namespace

int64_t TkwStreamStorage::Remaining() const { return FStream->GetSize() - FStream->Position(); }

int32_t TkwStreamStorage::ReadInteger(std::u16string_view) { return ThStream(*FStream).ReadInteger(); }
int64_t TkwStreamStorage::ReadInt64(std::u16string_view) { return ThStream(*FStream).ReadInt64(); }

TExtended TkwStreamStorage::ReadExtended(std::u16string_view) {
  uint8_t bytes[ExtendedSize];
  FStream->ReadBuffer(bytes, ExtendedSize);
  return DecodeExtended(bytes);
}

TCurrency TkwStreamStorage::ReadCurrency(std::u16string_view) { return {ThStream(*FStream).ReadInt64()}; }
TDateTime TkwStreamStorage::ReadDateTime(std::u16string_view) { return ThStream(*FStream).ReadDateTime(); }
bool TkwStreamStorage::ReadBoolean(std::u16string_view) { return ThStream(*FStream).ReadBoolean(); }
char16_t TkwStreamStorage::ReadChar(std::u16string_view) { return ThStream(*FStream).ReadWord(); }
void TkwStreamStorage::ReadStringTo(std::u16string& AValue) {
  const int32_t length = ThStream(*FStream).ReadInteger();
  if (length <= 0) {
    AValue.clear();
    return;
  }
  if (length > Remaining() / 2) throw EReadError();
  AValue.resize(static_cast<size_t>(length));
  FStream->ReadBuffer(AValue.data(), int64_t{length} * 2);
  LittleEndianUnitsToHost(AValue);
}

bool TkwStreamStorage::ReadStringOr(std::u16string_view ADefault, std::u16string& AValue) {
  try {
    ReadStringTo(AValue);
    return true;
  } catch (const EStreamError&) {
    AValue = ADefault;
    return false;
  }
}

bool TkwStreamStorage::ReadPropertyName(std::u16string_view ADefault, std::u16string& AValue) {
  return ReadStringOr(ADefault, AValue);
}

bool TkwStreamStorage::ReadPropertyType(std::u16string_view ADefault, std::u16string& AValue) {
  return ReadStringOr(ADefault, AValue);
}

std::u16string TkwStreamStorage::ReadString(std::u16string_view) {
  std::u16string value;
  ReadStringTo(value);
  return value;
}
char TkwStreamStorage::ReadAnsiChar(std::u16string_view) {
  return static_cast<char>(ThStream(*FStream).ReadByte());
}
std::string TkwStreamStorage::ReadAnsiString(std::u16string_view) { return ThStream(*FStream).ReadString(); }
uint8_t TkwStreamStorage::ReadByte(std::u16string_view) { return ThStream(*FStream).ReadByte(); }
uint16_t TkwStreamStorage::ReadWord(std::u16string_view) { return ThStream(*FStream).ReadWord(); }

void TkwStreamStorage::ReadStream(std::u16string_view, TStream* AStream) {
  const int32_t count = ThStream(*FStream).ReadInteger();
  if (count > Remaining()) throw EReadError();
  if (!AStream) {
    // The bytes are stepped over, so that what follows them still reads.
    if (count > 0) FStream->Seek(count, TSeekOrigin::soCurrent);
    return;
  }
  if (TMemoryStream* memory = AStream->GrowableMemory()) {
    memory->SetSize(std::max(count, 0));
    if (count > 0) FStream->ReadBuffer(memory->Memory(), count);
    return;
  }
  CopyBytes(*FStream, *AStream, count);
}

void TkwStreamStorage::WriteInteger(std::u16string_view, int32_t AValue) {
  ThStream(*FStream).WriteInteger(AValue);
}
void TkwStreamStorage::WriteInt64(std::u16string_view, int64_t AValue) {
  ThStream(*FStream).WriteInt64(AValue);
}

void TkwStreamStorage::WriteExtended(std::u16string_view, TExtended AValue) {
  uint8_t bytes[ExtendedSize];
  EncodeExtended(AValue, bytes);
  FStream->WriteBuffer(bytes, ExtendedSize);
}

void TkwStreamStorage::WriteCurrency(std::u16string_view, TCurrency AValue) {
  ThStream(*FStream).WriteInt64(AValue.Value);
}
void TkwStreamStorage::WriteDateTime(std::u16string_view, TDateTime AValue) {
  ThStream(*FStream).WriteDateTime(AValue);
}
void TkwStreamStorage::WriteBoolean(std::u16string_view, bool AValue) {
  ThStream(*FStream).WriteBoolean(AValue);
}
void TkwStreamStorage::WriteChar(std::u16string_view, char16_t AValue) {
  ThStream(*FStream).WriteWord(AValue);
}
void TkwStreamStorage::WriteString(std::u16string_view, std::u16string_view AValue) {
  ThStream(*FStream).WriteWideString(AValue);
}
void TkwStreamStorage::WriteAnsiChar(std::u16string_view, char AValue) {
  ThStream(*FStream).WriteByte(static_cast<uint8_t>(AValue));
}
void TkwStreamStorage::WriteAnsiString(std::u16string_view, std::string_view AValue) {
  ThStream(*FStream).WriteString(AValue);
}
void TkwStreamStorage::WriteByte(std::u16string_view, uint8_t AValue) {
  ThStream(*FStream).WriteByte(AValue);
}
void TkwStreamStorage::WriteWord(std::u16string_view, uint16_t AValue) {
  ThStream(*FStream).WriteWord(AValue);
}

void TkwStreamStorage::WriteStream(std::u16string_view, TStream* AStream) {
  ThStream values(*FStream);
  if (!AStream) {
    // An absent stream still leaves a count, so that the values after it stay in place.
    values.WriteInteger(0);
    return;
  }
  const int64_t size = AStream->GetSize();
  if (size < 0 || size > std::numeric_limits<int32_t>::max()) throw EWriteError();
  values.WriteInteger(static_cast<int32_t>(size));
  if (size == 0) return;
  if (const uint8_t* content = AStream->ContiguousContent()) {
    FStream->WriteBuffer(content, size);
    AStream->Seek(0, TSeekOrigin::soEnd);
    return;
  }
  AStream->SetPosition(0);
  CopyBytes(*AStream, *FStream, size);
}

TkwStorageRef TkwStreamStorage::GetStorage(std::u16string_view) { return TkwStorageRef::Borrowed(*this); }
TkwStorageRef TkwStreamStorage::GetStorage(int32_t) { return TkwStorageRef::Borrowed(*this); }

}  // namespace kw::properties
