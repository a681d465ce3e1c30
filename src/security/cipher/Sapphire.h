#pragma once

#include <cstdint>

#include "security/cipher/BlockCipher.h"

namespace kw::security::cipher {

// The Sapphire II stream cipher (M. P. Johnson, 2 January 1995), from its author's
// description: a 256-byte permutation ("cards") shuffled by the key, five index bytes,
// and an output that feeds back both plain and cipher text. It runs here as a cipher of
// one-byte blocks. Keys of 1 to 255 bytes; an empty key gives the description's keyless
// (hash) initial state.
class TSapphire final : public TBlockCipher {
 public:
  ~TSapphire() override;

  size_t BlockSize() const override { return 1; }
  size_t MaxKeySize() const override { return 255; }
  void SetKey(const uint8_t* AKey, size_t ASize) override;
  void EncryptBlock(const uint8_t* AIn, uint8_t* AOut) override { *AOut = Encrypt(*AIn); }
  void DecryptBlock(const uint8_t* AIn, uint8_t* AOut) override { *AOut = Decrypt(*AIn); }

  uint8_t Encrypt(uint8_t APlain);
  uint8_t Decrypt(uint8_t ACipher);

 private:
  uint8_t KeyRand(unsigned ALimit, const uint8_t* AKey, size_t ASize, uint8_t& ASum, size_t& APosition) const;
  // Moves four cards and returns the byte that masks the data.
  uint8_t Shuffle();

  uint8_t FCards[256] = {};
  uint8_t FRotor = 0, FRatchet = 0, FAvalanche = 0, FLastPlain = 0, FLastCipher = 0;
};

}  // namespace kw::security::cipher
