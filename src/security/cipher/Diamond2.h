#pragma once

#include <cstdint>
#include <vector>

#include "security/cipher/BlockCipher.h"

namespace kw::security::cipher {

// The Diamond2 block cipher (M. P. Johnson, 1995), from its author's published
// description: 128-bit blocks; each round substitutes every byte through a key-dependent
// permutation of its own and then spreads the bits of each byte over eight bytes; the
// last round only substitutes. The substitution boxes are drawn from the key with a
// CRC-32 driven generator. Keys of 1 to 256 bytes (an empty key is taken as the single
// byte 0); 10 rounds unless told otherwise (5 to 15).
class TDiamond2 final : public TBlockCipher {
 public:
  // Diamond2 draws each box with the previous box folding the key bytes; the original
  // Diamond drew them from the key bytes alone. The original is kept because the only
  // published validation data (for the boxes, permutation and rounds) was made with it.
  enum TKeySchedule { ksDiamond2, ksDiamond };

  explicit TDiamond2(unsigned ARounds = 10, TKeySchedule ASchedule = ksDiamond2);
  ~TDiamond2() override;

  size_t BlockSize() const override { return 16; }
  size_t MaxKeySize() const override { return 256; }
  void SetKey(const uint8_t* AKey, size_t ASize) override;
  void EncryptBlock(const uint8_t* AIn, uint8_t* AOut) override;
  void DecryptBlock(const uint8_t* AIn, uint8_t* AOut) override;

 private:
  // The box for byte AByte of round ARound, and its inverse.
  uint8_t* Box(unsigned ARound, unsigned AByte) { return FBoxes.data() + 4096 * ARound + 256 * AByte; }
  uint8_t* InverseBox(unsigned ARound, unsigned AByte) {
    return FInverseBoxes.data() + 4096 * ARound + 256 * AByte;
  }

  unsigned FRounds;
  TKeySchedule FSchedule;
  std::vector<uint8_t> FBoxes;
  std::vector<uint8_t> FInverseBoxes;
};

}  // namespace kw::security::cipher
