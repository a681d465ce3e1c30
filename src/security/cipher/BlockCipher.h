#pragma once

#include <cstddef>
#include <cstdint>

namespace kw::security::cipher {

// One cipher primitive as the chaining mode drives it: keyed once, then transforming one
// block at a time. The two stream ciphers present themselves as ciphers of a small block
// (one byte, one 32-bit word) whose transforms advance their state; the mode calls them
// in the same order on both sides, so that decryption follows encryption.
class TBlockCipher {
 public:
  virtual ~TBlockCipher() = default;

  virtual size_t BlockSize() const = 0;
  // The longest key the algorithm takes, in bytes; SetKey uses no more than that.
  virtual size_t MaxKeySize() const = 0;
  // Keys the cipher. A key shorter than the algorithm needs is padded as each cipher's
  // header states; an empty key is accepted.
  virtual void SetKey(const uint8_t* AKey, size_t ASize) = 0;
  // AIn and AOut are BlockSize() bytes and may be the same buffer.
  virtual void EncryptBlock(const uint8_t* AIn, uint8_t* AOut) = 0;
  virtual void DecryptBlock(const uint8_t* AIn, uint8_t* AOut) = 0;
};

}  // namespace kw::security::cipher
