#pragma once

#include <cstdint>
#include <string>

#include "util/ByteOrder.h"
#include "util/Exceptions.h"
#include "util/Streams.h"
#include "util/Types.h"

namespace kw {

// Typed reads and writes with one fixed little-endian encoding per type over a stream it
// does not own; every binary format of the transport goes through it. Reads raise
// EReadError when the stream holds fewer bytes than a value needs; writes raise
// EWriteError when the stream takes fewer bytes than given.
class ThStream {
 public:
  explicit ThStream(TStream& AStream) : FStream(AStream) {}

  TStream& Stream() const { return FStream; }
  int64_t Size() const { return FStream.GetSize(); }
  void SetSize(int64_t ASize) { FStream.SetSize(ASize); }
  int64_t Position() const { return FStream.Position(); }
  void SetPosition(int64_t APosition) { FStream.SetPosition(APosition); }

  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) { return FStream.Seek(AOffset, AOrigin); }
  void GoBack(int64_t ABytes) { SetPosition(Position() - ABytes); }
  void GoForward(int64_t ABytes) { SetPosition(Position() + ABytes); }
  // Empties the stream; a memory stream also releases its buffer.
  void Clear();

  // One call of the stream's Read or Write, as ReadBuffer and WriteBuffer make for counts of
  // this size, without their loop: these carry every small value.
  void Read(void* ABuffer, int32_t ACount) {
    if (ACount != 0 && FStream.Read(ABuffer, ACount) != ACount) throw EReadError();
  }
  void Write(const void* ABuffer, int32_t ACount) {
    if (ACount != 0 && FStream.Write(ABuffer, ACount) != ACount) throw EWriteError();
  }

  uint8_t ReadByte() { return ReadFixed<uint8_t>(); }
  bool ReadBoolean() { return ReadFixed<uint8_t>() != 0; }
  uint16_t ReadWord() { return ReadFixed<uint16_t>(); }
  int16_t ReadSmallInt() { return ReadFixed<int16_t>(); }
  uint32_t ReadDWORD() { return ReadFixed<uint32_t>(); }
  int32_t ReadInteger() { return ReadFixed<int32_t>(); }
  int64_t ReadInt64() { return ReadFixed<int64_t>(); }
  double ReadDouble() { return ReadFixed<double>(); }
  TDateTime ReadDateTime() { return ReadFixed<double>(); }

  void WriteByte(uint8_t AValue) { WriteFixed(AValue); }
  void WriteBoolean(bool AValue) { WriteFixed<uint8_t>(AValue ? 1 : 0); }
  void WriteWord(uint16_t AValue) { WriteFixed(AValue); }
  void WriteSmallInt(int16_t AValue) { WriteFixed(AValue); }
  void WriteDWORD(uint32_t AValue) { WriteFixed(AValue); }
  void WriteInteger(int32_t AValue) { WriteFixed(AValue); }
  void WriteInt64(int64_t AValue) { WriteFixed(AValue); }
  void WriteDouble(double AValue) { WriteFixed(AValue); }
  void WriteDateTime(TDateTime AValue) { WriteFixed(AValue); }

  // A 32-bit byte count, then the bytes. A count of zero or less reads as empty.
  std::string ReadString();
  void WriteString(std::string_view AValue);
  // A 32-bit count of UTF-16 code units, then the units little-endian.
  std::u16string ReadWideString();
  void WriteWideString(std::u16string_view AValue);
  // A 32-bit byte count, then UTF-8 that carries every code unit (see TextConversion.h).
  // Bytes that are not such UTF-8 read as an empty string.
  std::u16string ReadWideStringInUTF8();
  // The same into AValue, reusing its buffer.
  void ReadWideStringInUTF8(std::u16string& AValue);
  void WriteWideStringInUTF8(std::u16string_view AValue);
  // Steps over a ReadWideStringInUTF8 value; AStringLength receives its byte count.
  void SkipWideStringInUTF8(int32_t& AStringLength);
  void SkipWideStringInUTF8();

  // Lists: a 32-bit line count, then each line. ReadStrings and WriteStrings carry the
  // lines in the system ANSI code page. A null list is neither read nor written.
  void ReadStrings(TStringList* ADestination);
  void WriteStrings(const TStringList* AValue);
  void ReadWideStrings(TStringList* ADestination);
  void WriteWideStrings(const TStringList* AValue);

  // A 32-bit byte count, then the stream's content. A content kept in one block is written
  // from it directly, and a growable memory stream is read into its buffer directly,
  // leaving it at position 0; any other stream is read from its start and written at its
  // position. A null stream is neither read nor written.
  void ReadStream(TStream* ADestination);
  void WriteStream(TStream* AValue);

 private:
  template <TByteOrderValue T>
  T ReadFixed() {
    uint8_t bytes[sizeof(T)];
    Read(bytes, sizeof(T));
    return LoadLittleEndian<T>(bytes);
  }
  template <TByteOrderValue T>
  void WriteFixed(T AValue) {
    uint8_t bytes[sizeof(T)];
    StoreLittleEndian(bytes, AValue);
    Write(bytes, sizeof(T));
  }

  // Reads a length and checks that the stream still holds AUnitSize times as many bytes,
  // so that no hostile length makes a large allocation. Returns 0 for lengths below 1.
  int32_t ReadLength(int64_t AUnitSize);

  TStream& FStream;
};

// A stream over a fixed block of memory it does not own, in practice the payload area of a
// shared-memory section: a received message is read in place and nothing is ever written
// beyond the block.
class ThCustomMappedStream : public TCustomMemoryStream {
 public:
  ThCustomMappedStream(void* AMappingMemory, uint32_t AMappingSize) {
    SetPointer(static_cast<uint8_t*>(AMappingMemory), AMappingSize);
  }

  // Writes all of ABuffer at the position when it fits in the block, otherwise nothing.
  int32_t Write(const void* ABuffer, int32_t ACount) override;
};

}  // namespace kw
