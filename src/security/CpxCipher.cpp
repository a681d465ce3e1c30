#include <algorithm>
#include <cstring>

#include "security/CpxProvider.h"
#include "security/cipher/Aes.h"
#include "security/cipher/Blowfish.h"
#include "security/cipher/Diamond2.h"
#include "security/cipher/Frog.h"
#include "security/cipher/Gost.h"
#include "security/cipher/Sapphire.h"
#include "security/cipher/Scop.h"
#include "security/cipher/Twofish.h"

namespace kw::security {

namespace {

std::unique_ptr<cipher::TBlockCipher> CreatePrimitive(uint32_t ACipherType) {
  switch (ACipherType) {
    case 1:
      return std::make_unique<cipher::TBlowfish>();
    case 2:
      return std::make_unique<cipher::TTwofish>();
    case 3:
      return std::make_unique<cipher::TGost>();
    case 4:
      return std::make_unique<cipher::TSapphire>();
    case 5:
      return std::make_unique<cipher::TDiamond2>();
    case 6:
      return std::make_unique<cipher::TFrog>();
    case 7:
      return std::make_unique<cipher::TScop>();
    default:
      return std::make_unique<cipher::TAes>();
  }
}

}  // namespace

std::unique_ptr<cipher::TLibraryCipher> CreateCpxLibraryCipher(uint32_t ACipherType) {
  return std::make_unique<cipher::TLibraryCipher>(CreatePrimitive(ACipherType));
}

void TkwCpxCipher::ReleaseCipher() {
  FCipher.reset();
  TkwCustomCipher::ReleaseCipher();
}

void TkwCpxCipher::InitializeCipher(TkwCustomCipherKey* AKey) {
  auto* key = dynamic_cast<TkwCpxCipherKey*>(AKey);
  // Any other key has no material this cipher could read: it would pass data in the clear.
  if (AKey && !key) throw EkwSecurity(u"Error in InitializeCipher(). The key is not one of this provider's.");
  TkwCustomCipher::InitializeCipher(AKey);
  if (!key) return;
  FCipher = CreateCpxLibraryCipher(key->CipherType());
  SetBlockLength(static_cast<int32_t>(FCipher->BlockSize()));
  // The library's key set-up: key the cipher with as much material as the algorithm takes,
  // encrypt a copy of all of it, then return the register to the initialisation vector.
  const auto size = static_cast<size_t>(key->DigestKeySize());
  ThSecuredMemoryStream material;
  material.SetSize(static_cast<int64_t>(size));
  if (size > 0) std::memcpy(material.Memory(), key->DigestKey(), size);
  FCipher->Init(material.Memory(), std::min(FCipher->MaxKeySize(), size));
  if (size > 0) FCipher->Encode(material.Memory(), material.Memory(), size);
  FCipher->Done();
}

bool TkwCpxCipher::Enciphers() const { return FCipher && Key() && !Key()->PasswordEmpty(); }

bool TkwCpxCipher::EncodeBuffer(const void* ASource, void* ADest, int32_t ASourceSize, int32_t& ADestSize,
                                bool /*AIsFinal*/) {
  if (ASourceSize < 0) return false;
  if (ADestSize < ASourceSize) {
    ADestSize = ASourceSize;
    return false;
  }
  if (!ASource || !ADest) return false;
  const auto* source = static_cast<const uint8_t*>(ASource);
  auto* dest = static_cast<uint8_t*>(ADest);
  if (Enciphers()) {
    FCipher->Encode(source, dest, static_cast<size_t>(ASourceSize));
  } else if (source != dest) {
    std::memmove(dest, source, static_cast<size_t>(ASourceSize));
  }
  ADestSize = ASourceSize;
  return true;
}

void TkwCpxCipher::DecodeBuffer(const void* ASource, void* ADest, int32_t& ADataSize, bool /*AIsFinal*/) {
  if (!ASource || !ADest || ADataSize <= 0) return;
  const auto* source = static_cast<const uint8_t*>(ASource);
  auto* dest = static_cast<uint8_t*>(ADest);
  if (Enciphers()) {
    FCipher->Decode(source, dest, static_cast<size_t>(ADataSize));
  } else if (source != dest) {
    std::memmove(dest, source, static_cast<size_t>(ADataSize));
  }
}

}  // namespace kw::security
