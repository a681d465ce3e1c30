#pragma once

#include <cstdint>

#include "security/cipher/BlockCipher.h"

namespace kw::security::cipher {

// GOST 28147-89: 64-bit blocks, 256-bit keys, 32 Feistel rounds. The standard leaves the
// substitution boxes to the user; this one uses the set fixed by GOST R 34.12-2015
// ("Magma", RFC 8891) and that document's byte order (block and key read as big-endian
// numbers), so that its published examples check the implementation. Shorter keys are
// padded with zero bytes.
class TGost final : public TBlockCipher {
 public:
  ~TGost() override;

  size_t BlockSize() const override { return 8; }
  size_t MaxKeySize() const override { return 32; }
  void SetKey(const uint8_t* AKey, size_t ASize) override;
  void EncryptBlock(const uint8_t* AIn, uint8_t* AOut) override;
  void DecryptBlock(const uint8_t* AIn, uint8_t* AOut) override;

  // The round function g[k](a) = (t(a + k)) <<< 11, open for the published examples.
  static uint32_t G(uint32_t AKey, uint32_t AValue);
  // The substitution t alone.
  static uint32_t T(uint32_t AValue);

 private:
  void Crypt(const uint8_t* AIn, uint8_t* AOut, bool ADecrypt) const;

  uint32_t FKeys[8] = {};
};

}  // namespace kw::security::cipher
