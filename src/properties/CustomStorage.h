#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "util/Streams.h"
#include "util/Types.h"

namespace kw::properties {

// The 80-bit extended float where the platform has it (both targets do).
using TExtended = long double;

// Money as a signed count of ten-thousandths, so that sums are exact.
struct TCurrency {
  int64_t Value = 0;

  friend bool operator==(const TCurrency&, const TCurrency&) = default;
};

class TkwStorageRef;

// What a property reads its value from and writes it to. Every value operation names the
// attribute it stands for; a storage may ignore the name.
class TkwCustomStorage {
 public:
  virtual ~TkwCustomStorage() = default;

  virtual int64_t GetCurrentPosition() { return 0; }
  virtual void SetCurrentPosition(int64_t /*AValue*/) {}

  // The child count, name and class name of a property list's record; ADefault when the
  // storage cannot read it. Name and class name go into AValue, whose buffer a list reuses
  // from child to child; the result says whether they came from the storage.
  virtual int32_t ReadPropertyCount(int32_t ADefault);
  virtual bool ReadPropertyName(std::u16string_view ADefault, std::u16string& AValue);
  virtual bool ReadPropertyType(std::u16string_view ADefault, std::u16string& AValue);

  virtual int32_t ReadInteger(std::u16string_view AAttributeName) = 0;
  virtual int64_t ReadInt64(std::u16string_view AAttributeName) = 0;
  virtual TExtended ReadExtended(std::u16string_view AAttributeName) = 0;
  virtual TCurrency ReadCurrency(std::u16string_view AAttributeName) = 0;
  virtual TDateTime ReadDateTime(std::u16string_view AAttributeName) = 0;
  virtual bool ReadBoolean(std::u16string_view AAttributeName) = 0;
  virtual char16_t ReadChar(std::u16string_view AAttributeName) = 0;
  virtual std::u16string ReadString(std::u16string_view AAttributeName) = 0;
  virtual char ReadAnsiChar(std::u16string_view AAttributeName) = 0;
  virtual std::string ReadAnsiString(std::u16string_view AAttributeName) = 0;
  virtual uint8_t ReadByte(std::u16string_view AAttributeName) = 0;
  virtual uint16_t ReadWord(std::u16string_view AAttributeName) = 0;
  // Fills AStream with the stored bytes.
  virtual void ReadStream(std::u16string_view AAttributeName, TStream* AStream) = 0;

  virtual void WritePropertyCount(int32_t AValue);
  virtual void WritePropertyName(std::u16string_view AValue);
  virtual void WritePropertyType(std::u16string_view AValue);

  virtual void WriteInteger(std::u16string_view AAttributeName, int32_t AValue) = 0;
  virtual void WriteInt64(std::u16string_view AAttributeName, int64_t AValue) = 0;
  virtual void WriteExtended(std::u16string_view AAttributeName, TExtended AValue) = 0;
  virtual void WriteCurrency(std::u16string_view AAttributeName, TCurrency AValue) = 0;
  virtual void WriteDateTime(std::u16string_view AAttributeName, TDateTime AValue) = 0;
  virtual void WriteBoolean(std::u16string_view AAttributeName, bool AValue) = 0;
  virtual void WriteChar(std::u16string_view AAttributeName, char16_t AValue) = 0;
  virtual void WriteString(std::u16string_view AAttributeName, std::u16string_view AValue) = 0;
  virtual void WriteAnsiChar(std::u16string_view AAttributeName, char AValue) = 0;
  virtual void WriteAnsiString(std::u16string_view AAttributeName, std::string_view AValue) = 0;
  virtual void WriteByte(std::u16string_view AAttributeName, uint8_t AValue) = 0;
  virtual void WriteWord(std::u16string_view AAttributeName, uint16_t AValue) = 0;
  // Writes all of AStream's content.
  virtual void WriteStream(std::u16string_view AAttributeName, TStream* AStream) = 0;

  // The storage of the named child, positioned for it.
  virtual TkwStorageRef GetStorage(std::u16string_view AName) = 0;
  // The storage of the child at AIndex; the base asks for one with an empty name.
  virtual TkwStorageRef GetStorage(int32_t AIndex);
};

// A child storage as GetStorage hands it out: either one made for the child and owned by
// the reference, or the parent itself, for storages whose children need no state of their
// own (a stream storage writes every child to the same stream), so that saving and loading
// a tree makes no allocation per child.
class TkwStorageRef {
 public:
  explicit TkwStorageRef(std::unique_ptr<TkwCustomStorage> AStorage)
      : FOwned(std::move(AStorage)), FStorage(FOwned.get()) {}

  static TkwStorageRef Borrowed(TkwCustomStorage& AStorage) { return TkwStorageRef(AStorage); }

  TkwCustomStorage& operator*() const { return *FStorage; }
  TkwCustomStorage* operator->() const { return FStorage; }
  explicit operator bool() const { return FStorage != nullptr; }

 private:
  explicit TkwStorageRef(TkwCustomStorage& AStorage) : FStorage(&AStorage) {}

  std::unique_ptr<TkwCustomStorage> FOwned;
  TkwCustomStorage* FStorage;
};

}  // namespace kw::properties
