#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "security/cipher/BlockCipher.h"

namespace kw::security::cipher {

// A cipher primitive with its initialisation vector and feedback register, run in the
// cipher library's default mode: a cipher-text-stealing variant without padding whose
// output is exactly as long as its input. With E the block encryption and F the register
// (starting as the initialisation vector):
//   full block P:      C = E(P xor F), then F = C xor F
//   final n < b bytes: K = E(F), C = P xor K[0..n), then F = K xor F
// Decryption mirrors both rules. The register runs on across calls, so consecutive calls
// form one continuous stream until Done resets it. This is what the main process
// deciphers: it must not change.
class TLibraryCipher {
 public:
  static constexpr size_t MaxBlockSize = 16;

  explicit TLibraryCipher(std::unique_ptr<TBlockCipher> ACipher);
  ~TLibraryCipher();
  TLibraryCipher(const TLibraryCipher&) = delete;
  TLibraryCipher& operator=(const TLibraryCipher&) = delete;

  size_t BlockSize() const { return FBlockSize; }
  size_t MaxKeySize() const { return FCipher->MaxKeySize(); }

  // Keys the primitive with ASize bytes (at most MaxKeySize are used) and, with no
  // explicit vector, makes the encryption of a block of 0xFF bytes the initialisation
  // vector; the register starts there.
  void Init(const uint8_t* AKey, size_t ASize);
  // ASource and ADest may be the same buffer.
  void Encode(const uint8_t* ASource, uint8_t* ADest, size_t ASize);
  void Decode(const uint8_t* ASource, uint8_t* ADest, size_t ASize);
  // Returns the register to the initialisation vector.
  void Done();

  const uint8_t* Vector() const { return FVector; }

 private:
  std::unique_ptr<TBlockCipher> FCipher;
  size_t FBlockSize;
  uint8_t FVector[MaxBlockSize] = {};
  uint8_t FFeedback[MaxBlockSize] = {};
};

}  // namespace kw::security::cipher
