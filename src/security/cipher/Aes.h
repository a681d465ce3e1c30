#pragma once

#include <cstdint>

#include "security/cipher/BlockCipher.h"

namespace kw::security::cipher {

// AES (FIPS-197): 128-bit blocks, keys of 16, 24 or 32 bytes. Other key lengths are padded
// with zero bytes to the next of those sizes, so that the 40-byte key material of the
// provider, cut to 32 bytes, selects AES-256. A byte-oriented, table-based implementation:
// it protects a value on a local channel, where its speed and cache profile do not matter.
class TAes final : public TBlockCipher {
 public:
  ~TAes() override;

  size_t BlockSize() const override { return 16; }
  size_t MaxKeySize() const override { return 32; }
  void SetKey(const uint8_t* AKey, size_t ASize) override;
  void EncryptBlock(const uint8_t* AIn, uint8_t* AOut) override;
  void DecryptBlock(const uint8_t* AIn, uint8_t* AOut) override;

  // 10, 12 or 14 after SetKey.
  int Rounds() const { return FRounds; }

 private:
  uint8_t FRoundKeys[16 * 15] = {};
  int FRounds = 0;
};

}  // namespace kw::security::cipher
