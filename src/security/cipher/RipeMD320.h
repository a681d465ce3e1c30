#pragma once

#include <cstddef>
#include <cstdint>

namespace kw::security::cipher {

// RIPEMD-320, the double-width extension of RIPEMD-160 by Dobbertin, Bosselaers and
// Preneel: both lines of RIPEMD-160 kept apart, one chaining word exchanged between them
// after each round. The state, including buffered input, is wiped on Final and on
// destruction, since the provider hashes passwords with it.
class TRipeMD320 {
 public:
  static constexpr size_t DigestSize = 40;

  TRipeMD320() { Init(); }
  ~TRipeMD320();
  TRipeMD320(const TRipeMD320&) = delete;
  TRipeMD320& operator=(const TRipeMD320&) = delete;

  void Init();
  void Update(const void* AData, size_t ASize);
  // Writes the digest and starts a new computation.
  void Final(uint8_t (&ADigest)[DigestSize]);

 private:
  void Compress(const uint8_t* ABlock);
  void Wipe();

  uint32_t FState[10] = {};
  uint8_t FBuffer[64] = {};
  size_t FBuffered = 0;
  uint64_t FLength = 0;
};

}  // namespace kw::security::cipher
