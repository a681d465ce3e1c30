#pragma once

#include <cstdint>

#include "security/cipher/BlockCipher.h"

namespace kw::security::cipher {

// The SCOP stream cipher (S. Maltchev, P. Antonov, 1997), from its authors' demonstration
// program: a polynomial generator ("GP8") expands the key into a table of 384 words, of
// which 256 change as the keystream is drawn; each keystream word is added to a 32-bit
// little-endian data word (subtracted when decrypting). It runs here as a cipher of
// four-byte blocks. Keys of 1 to 48 bytes; an empty key is taken as the single byte 0.
class TScop final : public TBlockCipher {
 public:
  ~TScop() override;

  size_t BlockSize() const override { return 4; }
  size_t MaxKeySize() const override { return 48; }
  void SetKey(const uint8_t* AKey, size_t ASize) override;
  void EncryptBlock(const uint8_t* AIn, uint8_t* AOut) override;
  void DecryptBlock(const uint8_t* AIn, uint8_t* AOut) override;

  // The next keystream word.
  uint32_t NextWord();

 private:
  uint32_t FTable[384] = {};
  uint8_t FI = 0, FJ = 0;
  uint32_t FT3 = 0;
};

}  // namespace kw::security::cipher
