#pragma once

#include <cstdint>

#include "security/cipher/BlockCipher.h"

namespace kw::security::cipher {

// FROG (Georgoudis, Leroux, Chaves; TecApro's AES submission, 1998), from the reference
// description with 16-byte blocks: eight iterations, each with a key-dependent xor
// block, a byte substitution and a "bomb" permutation that spreads each byte to two
// others. The internal key is produced by FROG itself from the user key. Keys of 5 to
// 125 bytes; shorter ones are padded with zero bytes to 5.
class TFrog final : public TBlockCipher {
 public:
  static constexpr size_t Block = 16;
  static constexpr size_t Iterations = 8;
  // One iteration's part of the internal key: xor block, substitution, bomb permutation.
  struct TIterationKey {
    uint8_t Xor[Block];
    uint8_t Substitution[256];
    uint8_t Bomb[Block];
  };
  struct TInternalKey {
    TIterationKey Iteration[Iterations];
  };

  ~TFrog() override;

  size_t BlockSize() const override { return Block; }
  size_t MaxKeySize() const override { return 125; }
  void SetKey(const uint8_t* AKey, size_t ASize) override;
  void EncryptBlock(const uint8_t* AIn, uint8_t* AOut) override;
  void DecryptBlock(const uint8_t* AIn, uint8_t* AOut) override;

  // The encryption key after SetKey, for checks of its structure.
  const TInternalKey& InternalKey() const { return FKey; }

 private:
  TInternalKey FKey = {};
  uint8_t FInverse[Iterations][256] = {};
};

}  // namespace kw::security::cipher
