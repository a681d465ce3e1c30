#pragma once

#include <cstdint>

#include "security/cipher/BlockCipher.h"

namespace kw::security::cipher {

// Twofish (Schneier, Kelsey, Whiting, Wagner, Hall, Ferguson; AES submission, 1998):
// 128-bit blocks, keys of 16, 24 or 32 bytes; other lengths are padded with zero bytes to
// the next of those sizes, as the algorithm's description allows. The key-dependent
// S-boxes are computed in full when the key is set.
class TTwofish final : public TBlockCipher {
 public:
  ~TTwofish() override;

  size_t BlockSize() const override { return 16; }
  size_t MaxKeySize() const override { return 32; }
  void SetKey(const uint8_t* AKey, size_t ASize) override;
  void EncryptBlock(const uint8_t* AIn, uint8_t* AOut) override;
  void DecryptBlock(const uint8_t* AIn, uint8_t* AOut) override;

 private:
  uint32_t G(uint32_t AValue) const;

  uint32_t FKeys[40] = {};
  // The function g with the key folded in: byte i of the input selects FBoxes[i].
  uint32_t FBoxes[4][256] = {};
};

}  // namespace kw::security::cipher
