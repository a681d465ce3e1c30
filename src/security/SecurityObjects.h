#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/Exceptions.h"

namespace kw::security {

class TkwCustomSecurityProvider;

// Raised by the security framework, among others by kwCreateDefaultCipher.
class EkwSecurity : public Exception {
 public:
  using Exception::Exception;
};

// What hashes, cipher infos and ciphers share: the provider that made them (not owned),
// a name and a key length (in bytes for hashes, in bits for ciphers).
class TkwCustomSecurityObject {
 public:
  explicit TkwCustomSecurityObject(TkwCustomSecurityProvider* AProvider) : FProvider(AProvider) {}
  virtual ~TkwCustomSecurityObject() = default;
  TkwCustomSecurityObject(const TkwCustomSecurityObject&) = delete;
  TkwCustomSecurityObject& operator=(const TkwCustomSecurityObject&) = delete;

  TkwCustomSecurityProvider* Provider() const { return FProvider; }
  const std::u16string& Name() const { return FName; }
  int32_t KeyLength() const { return FKeyLength; }

  // Copies provider, name and key length; nothing for nothing.
  virtual void Assign(const TkwCustomSecurityObject* ASource);

 protected:
  void SetName(std::u16string_view AName) { FName = AName; }
  void SetKeyLength(int32_t AKeyLength) { FKeyLength = AKeyLength; }

 private:
  TkwCustomSecurityProvider* FProvider;
  std::u16string FName;
  int32_t FKeyLength = 0;
};

// A hash function whose digest comes back as text.
class TkwCustomHash : public TkwCustomSecurityObject {
 public:
  using TkwCustomSecurityObject::TkwCustomSecurityObject;

  virtual std::string CalcBuffer(const void* ABuffer, int32_t ABufferSize) = 0;

  std::string CalcStringHashA(std::string_view AStr);
  // Over the UTF-16LE bytes of AStr, two per character.
  std::string CalcStringHashW(std::u16string_view AStr);
  // Over the whole content of the file; empty when the file cannot be read or is empty.
  std::string CalcFileHashW(std::u16string_view AFileName);
};

// One cipher type of a provider: its number, name and key length in bits.
class TkwCipherInfo : public TkwCustomSecurityObject {
 public:
  explicit TkwCipherInfo(TkwCustomSecurityProvider* AProvider, uint32_t ACipherType = 0)
      : TkwCustomSecurityObject(AProvider), FCipherType(ACipherType) {}

  uint32_t CipherType() const { return FCipherType; }
  // True when this is the provider's default cipher type.
  bool IsDefault() const;

 private:
  uint32_t FCipherType;
};

}  // namespace kw::security
