#include "security/cipher/Blowfish.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "security/cipher/BlowfishTables.h"
#include "util/ByteOrder.h"
#include "util/SecureZero.h"

namespace kw::security::cipher {

TBlowfish::~TBlowfish() {
  SecureZero(FP, sizeof FP);
  SecureZero(FS, sizeof FS);
}

uint32_t TBlowfish::Round(uint32_t AValue) const {
  return ((FS[0][AValue >> 24] + FS[1][(AValue >> 16) & 0xFF]) ^ FS[2][(AValue >> 8) & 0xFF]) +
         FS[3][AValue & 0xFF];
}

void TBlowfish::Encrypt(uint32_t& ALeft, uint32_t& ARight) const {
  uint32_t left = ALeft, right = ARight;
  for (int i = 0; i < 16; ++i) {
    left ^= FP[i];
    right ^= Round(left);
    std::swap(left, right);
  }
  std::swap(left, right);
  right ^= FP[16];
  left ^= FP[17];
  ALeft = left;
  ARight = right;
}

void TBlowfish::SetKey(const uint8_t* AKey, size_t ASize) {
  static const uint8_t zero = 0;
  if (ASize == 0) {
    AKey = &zero;
    ASize = 1;
  }
  ASize = std::min<size_t>(ASize, 56);
  std::memcpy(FP, BlowfishPiWords, sizeof FP);
  std::memcpy(FS, BlowfishPiWords + 18, sizeof FS);
  // The key bytes, repeated as needed, are folded into the P-array 32 bits at a time.
  size_t position = 0;
  for (uint32_t& p : FP) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
      word = (word << 8) | AKey[position];
      position = (position + 1) % ASize;
    }
    p ^= word;
  }
  // The all-zero block, encrypted again and again, replaces P and then the S-boxes.
  uint32_t left = 0, right = 0;
  for (int i = 0; i < 18; i += 2) {
    Encrypt(left, right);
    FP[i] = left;
    FP[i + 1] = right;
  }
  for (auto& box : FS) {
    for (int i = 0; i < 256; i += 2) {
      Encrypt(left, right);
      box[i] = left;
      box[i + 1] = right;
    }
  }
}

void TBlowfish::EncryptBlock(const uint8_t* AIn, uint8_t* AOut) {
  uint32_t left = LoadBigEndian<uint32_t>(AIn), right = LoadBigEndian<uint32_t>(AIn + 4);
  Encrypt(left, right);
  StoreBigEndian<uint32_t>(AOut, left);
  StoreBigEndian<uint32_t>(AOut + 4, right);
}

void TBlowfish::DecryptBlock(const uint8_t* AIn, uint8_t* AOut) {
  uint32_t left = LoadBigEndian<uint32_t>(AIn), right = LoadBigEndian<uint32_t>(AIn + 4);
  for (int i = 17; i > 1; --i) {
    left ^= FP[i];
    right ^= Round(left);
    std::swap(left, right);
  }
  std::swap(left, right);
  right ^= FP[1];
  left ^= FP[0];
  StoreBigEndian<uint32_t>(AOut, left);
  StoreBigEndian<uint32_t>(AOut + 4, right);
}

}  // namespace kw::security::cipher
