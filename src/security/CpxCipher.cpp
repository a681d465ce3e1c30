#include <algorithm>
#include <cstring>

#include "security/cipher/Aes.h"
#include "security/cipher/Blowfish.h"
#include "security/cipher/Diamond2.h"
#include "security/cipher/Frog.h"
#include "security/cipher/Gost.h"
#include "security/cipher/Sapphire.h"
#include "security/cipher/Scop.h"
#include "security/cipher/Twofish.h"
#include "security/CpxProvider.h"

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

bool TkwCpxCipher::EncodeBuffer(const void* lpSource, void* lpDest, int32_t SourceSize, int32_t& DestSize,
                                bool /*IsFinal*/) {
  if (SourceSize < 0) return false;
  if (DestSize < SourceSize) {
    DestSize = SourceSize;
    return false;
  }
  if (!lpSource || !lpDest) return false;
  const auto* source = static_cast<const uint8_t*>(lpSource);
  auto* dest = static_cast<uint8_t*>(lpDest);
  if (Enciphers()) {
    FCipher->Encode(source, dest, static_cast<size_t>(SourceSize));
  } else if (source != dest) {
    std::memmove(dest, source, static_cast<size_t>(SourceSize));
  }
  DestSize = SourceSize;
  return true;
}

void TkwCpxCipher::DecodeBuffer(const void* lpSource, void* lpDest, int32_t& DataSize, bool /*IsFinal*/) {
  if (!lpSource || !lpDest || DataSize <= 0) return;
  const auto* source = static_cast<const uint8_t*>(lpSource);
  auto* dest = static_cast<uint8_t*>(lpDest);
  if (Enciphers()) {
    FCipher->Decode(source, dest, static_cast<size_t>(DataSize));
  } else if (source != dest) {
    std::memmove(dest, source, static_cast<size_t>(DataSize));
  }
}

}  // namespace kw::security
