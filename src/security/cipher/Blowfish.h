#pragma once

#include <cstdint>

#include "security/cipher/BlockCipher.h"

namespace kw::security::cipher {

// Blowfish (Schneier, 1993): 64-bit blocks, keys of 1 to 56 bytes, words big-endian as in
// the published test vectors. An empty key is taken as the single byte 0.
class TBlowfish final : public TBlockCipher {
 public:
  ~TBlowfish() override;

  size_t BlockSize() const override { return 8; }
  size_t MaxKeySize() const override { return 56; }
  void SetKey(const uint8_t* AKey, size_t ASize) override;
  void EncryptBlock(const uint8_t* AIn, uint8_t* AOut) override;
  void DecryptBlock(const uint8_t* AIn, uint8_t* AOut) override;

 private:
  uint32_t Round(uint32_t AValue) const;
  void Encrypt(uint32_t& ALeft, uint32_t& ARight) const;

  uint32_t FP[18] = {};
  uint32_t FS[4][256] = {};
};

}  // namespace kw::security::cipher
