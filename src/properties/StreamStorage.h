#pragma once

#include "properties/CustomStorage.h"
#include "util/Streams.h"

namespace kw::properties {

// A storage over a byte stream it does not own, in a compact little-endian layout without
// attribute names: a whole tree is the concatenation of its records in the order they are
// saved, since every child's storage writes to and reads from the same stream.
//
//   Integer 4 bytes, Int64 8, Extended 10 (see EncodeExtended), Currency 8 (ten-thousandths),
//   TDateTime 8 (IEEE double), Boolean 1, Char and Word 2, AnsiChar and Byte 1;
//   String: a 4-byte count of UTF-16 code units, then the units; AnsiString: a 4-byte
//   byte count, then the bytes; Stream: a 4-byte byte count, then the bytes.
//
// Reads past the end raise EReadError; so does a length that claims more than
// the rest of the stream holds, before anything is allocated for it.
class TkwStreamStorage : public TkwCustomStorage {
 public:
  explicit TkwStreamStorage(TStream& AStream) : FStream(&AStream) {}

  TStream& Stream() const { return *FStream; }

  int64_t GetCurrentPosition() override { return FStream->Position(); }
  void SetCurrentPosition(int64_t AValue) override { FStream->SetPosition(AValue); }

  bool ReadPropertyName(std::u16string_view ADefault, std::u16string& AValue) override;
  bool ReadPropertyType(std::u16string_view ADefault, std::u16string& AValue) override;

  int32_t ReadInteger(std::u16string_view AAttributeName) override;
  int64_t ReadInt64(std::u16string_view AAttributeName) override;
  TExtended ReadExtended(std::u16string_view AAttributeName) override;
  TCurrency ReadCurrency(std::u16string_view AAttributeName) override;
  TDateTime ReadDateTime(std::u16string_view AAttributeName) override;
  bool ReadBoolean(std::u16string_view AAttributeName) override;
  char16_t ReadChar(std::u16string_view AAttributeName) override;
  // A count below 1 reads as empty.
  std::u16string ReadString(std::u16string_view AAttributeName) override;
  char ReadAnsiChar(std::u16string_view AAttributeName) override;
  std::string ReadAnsiString(std::u16string_view AAttributeName) override;
  uint8_t ReadByte(std::u16string_view AAttributeName) override;
  uint16_t ReadWord(std::u16string_view AAttributeName) override;
  // A plain memory stream gets exactly the stored bytes, read into its buffer; any other
  // stream gets them written at its position. For nullptr the value is stepped over.
  void ReadStream(std::u16string_view AAttributeName, TStream* AStream) override;

  void WriteInteger(std::u16string_view AAttributeName, int32_t AValue) override;
  void WriteInt64(std::u16string_view AAttributeName, int64_t AValue) override;
  void WriteExtended(std::u16string_view AAttributeName, TExtended AValue) override;
  void WriteCurrency(std::u16string_view AAttributeName, TCurrency AValue) override;
  void WriteDateTime(std::u16string_view AAttributeName, TDateTime AValue) override;
  void WriteBoolean(std::u16string_view AAttributeName, bool AValue) override;
  void WriteChar(std::u16string_view AAttributeName, char16_t AValue) override;
  void WriteString(std::u16string_view AAttributeName, std::u16string_view AValue) override;
  void WriteAnsiChar(std::u16string_view AAttributeName, char AValue) override;
  void WriteAnsiString(std::u16string_view AAttributeName, std::string_view AValue) override;
  void WriteByte(std::u16string_view AAttributeName, uint8_t AValue) override;
  void WriteWord(std::u16string_view AAttributeName, uint16_t AValue) override;
  // All of AStream from its start, which leaves it at its end; nullptr as an empty stream.
  void WriteStream(std::u16string_view AAttributeName, TStream* AStream) override;

  // This storage itself: children read and write the same stream.
  TkwStorageRef GetStorage(std::u16string_view AName) override;
  TkwStorageRef GetStorage(int32_t AIndex) override;

 protected:
  // For storages that move from stream to stream, such as between memory banks.
  void SetStream(TStream& AStream) { FStream = &AStream; }

 private:
  int64_t Remaining() const;
  // Reads a String value into AValue, reusing its buffer.
  void ReadStringTo(std::u16string& AValue);
  // ReadStringTo, or ADefault when the stream holds no string any more.
  bool ReadStringOr(std::u16string_view ADefault, std::u16string& AValue);

  TStream* FStream;
};

}  // namespace kw::properties
