#include "security/cipher/LibraryCipher.h"

#include <algorithm>
#include <cstring>

#include "util/SecureZero.h"

namespace kw::security::cipher {

namespace {

// Wipes ADepth bytes of stack below the caller's frame, where the primitive's frames lay.
// The compiler leaves copies of round keys and states there (spilled registers, bytes taken
// out of vector registers) that wiping the named buffers does not reach. Run once per
// operation, not per block.
template <size_t ADepth>
[[gnu::noinline]] void BurnStack() {
  uint8_t area[ADepth];
  SecureZero(area, sizeof area);
}

// A block operation's frame is a few hundred bytes; the largest key set-up (FROG's) takes
// some kilobytes.
constexpr size_t BlockDepth = 2048;
constexpr size_t KeySetUpDepth = 8192;

}  // namespace

TLibraryCipher::TLibraryCipher(std::unique_ptr<TBlockCipher> ACipher)
    : FCipher(std::move(ACipher)), FBlockSize(std::min(FCipher->BlockSize(), MaxBlockSize)) {}

TLibraryCipher::~TLibraryCipher() {
  SecureZero(FVector, sizeof FVector);
  SecureZero(FFeedback, sizeof FFeedback);
}

void TLibraryCipher::Init(const uint8_t* AKey, size_t ASize) {
  FCipher->SetKey(AKey, std::min(ASize, FCipher->MaxKeySize()));
  std::memset(FVector, 0xFF, FBlockSize);
  FCipher->EncryptBlock(FVector, FVector);
  Done();
  BurnStack<KeySetUpDepth>();
}

void TLibraryCipher::Done() { std::memcpy(FFeedback, FVector, FBlockSize); }

void TLibraryCipher::Encode(const uint8_t* ASource, uint8_t* ADest, size_t ASize) {
  uint8_t block[MaxBlockSize];
  for (; ASize >= FBlockSize; ASize -= FBlockSize, ASource += FBlockSize, ADest += FBlockSize) {
    for (size_t i = 0; i < FBlockSize; ++i) block[i] = ASource[i] ^ FFeedback[i];
    FCipher->EncryptBlock(block, block);
    for (size_t i = 0; i < FBlockSize; ++i) {
      ADest[i] = block[i];
      FFeedback[i] ^= block[i];
    }
  }
  if (ASize > 0) {
    FCipher->EncryptBlock(FFeedback, block);
    for (size_t i = 0; i < ASize; ++i) ADest[i] = ASource[i] ^ block[i];
    for (size_t i = 0; i < FBlockSize; ++i) FFeedback[i] ^= block[i];
  }
  SecureZero(block, sizeof block);
  BurnStack<BlockDepth>();
}

void TLibraryCipher::Decode(const uint8_t* ASource, uint8_t* ADest, size_t ASize) {
  uint8_t block[MaxBlockSize];
  for (; ASize >= FBlockSize; ASize -= FBlockSize, ASource += FBlockSize, ADest += FBlockSize) {
    // The cipher text feeds the register; it is read before an in-place write replaces it.
    FCipher->DecryptBlock(ASource, block);
    for (size_t i = 0; i < FBlockSize; ++i) {
      const uint8_t cipherByte = ASource[i];
      ADest[i] = block[i] ^ FFeedback[i];
      FFeedback[i] ^= cipherByte;
    }
  }
  if (ASize > 0) {
    FCipher->EncryptBlock(FFeedback, block);
    for (size_t i = 0; i < ASize; ++i) ADest[i] = ASource[i] ^ block[i];
    for (size_t i = 0; i < FBlockSize; ++i) FFeedback[i] ^= block[i];
  }
  SecureZero(block, sizeof block);
  BurnStack<BlockDepth>();
}

}  // namespace kw::security::cipher
