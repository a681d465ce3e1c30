#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "security/Cipher.h"
#include "security/CipherKey.h"
#include "security/SecurityObjects.h"
#include "security/SecurityProviders.h"
#include "security/cipher/LibraryCipher.h"
#include "util/SecuredMemoryStream.h"

// The provider the program registers: ciphers of the cipher library, keys derived from
// passwords with RIPEMD-320, and RIPEMD-320 as its hash.
namespace kw::security {

// The name under which the provider registers itself and becomes the default.
inline constexpr std::u16string_view CpxSecurityProviderName = u"Keyward";

// One row of the cipher table: the type's name and descriptive key length in bits.
struct TkwCpxCipherInfoItem {
  std::u16string_view Name;
  int32_t KeyLength;
};

// The row of ACipherType; any type outside 1 to 7 is AES, row 0.
const TkwCpxCipherInfoItem& CpxCipherInfoItem(uint32_t ACipherType);

// The library cipher of ACipherType, unkeyed; any type outside 1 to 7 gives AES.
std::unique_ptr<cipher::TLibraryCipher> CreateCpxLibraryCipher(uint32_t ACipherType);

// RIPEMD-320; digests as 80 upper-case hexadecimal digits.
class TkwCpxHash : public TkwCustomHash {
 public:
  explicit TkwCpxHash(TkwCustomSecurityProvider* AProvider);

  std::string CalcBuffer(const void* ABuffer, int32_t ABufferSize) override;
};

// Key material: the RIPEMD-320 digest of the password (40 bytes), or whatever a loaded
// key held. Saved as a signed 32-bit little-endian length and the bytes.
class TkwCpxCipherKey : public TkwCustomCipherKey {
 public:
  using TkwCustomCipherKey::TkwCustomCipherKey;
  ~TkwCpxCipherKey() override;

  const uint8_t* DigestKey() const { return FDigestKey.Memory(); }
  int32_t DigestKeySize() const { return FDigestKeySize; }

  void SaveToStream(TStream& AStream) const override;
  void ClearKey() override;

 protected:
  void DeriveKey(std::u16string_view APassword, uint32_t ACipherKeyFlags) override;
  void ReadKey(TStream& AStream) override;
  std::unique_ptr<TkwCustomCipherKey> CreateInstance() const override;

 private:
  // Zeroed before its memory is released.
  ThSecuredMemoryStream FDigestKey;
  int32_t FDigestKeySize = 0;
};

// A cipher type of the table, named and sized from its row.
class TkwCpxCipherInfo : public TkwCipherInfo {
 public:
  TkwCpxCipherInfo(TkwCustomSecurityProvider* AProvider, uint32_t ACipherType);
};

// A cipher of the library. Uninitialised, or keyed from an empty password, it copies data
// unchanged in both directions.
class TkwCpxCipher : public TkwCustomCipher {
 public:
  using TkwCustomCipher::InitializeCipher;
  using TkwCustomCipher::TkwCustomCipher;

  void ReleaseCipher() override;
  // Raises EkwSecurity for a key that is not one of this provider's.
  void InitializeCipher(TkwCustomCipherKey* AKey) override;
  bool EncodeBuffer(const void* ASource, void* ADest, int32_t ASourceSize, int32_t& ADestSize,
                    bool AIsFinal) override;
  void DecodeBuffer(const void* ASource, void* ADest, int32_t& ADataSize, bool AIsFinal) override;

 private:
  bool Enciphers() const;

  std::unique_ptr<cipher::TLibraryCipher> FCipher;
};

class TkwCpxSecurityProvider : public TkwCustomSecurityProvider {
 public:
  // With infos for the types 0 to 7; the default type is 0, AES.
  explicit TkwCpxSecurityProvider(std::u16string AName);

  TkwCipherClass CipherClass() const override;
  std::unique_ptr<TkwCustomCipherKey> CreateCipherKey() override;
  std::unique_ptr<TkwCustomHash> CreateHash() override;
};

// Registers the provider as "Keyward" and makes it the default, as the program's
// start-up does once the provider list exists. Calling it again changes nothing.
void RegisterCpxSecurityProvider();

}  // namespace kw::security
