#include "security/cipher/Scop.h"

#include <algorithm>
#include <cstring>

#include "util/ByteOrder.h"
#include "util/SecureZero.h"

namespace kw::security::cipher {

namespace {

// The key expansion generator: eight polynomials of degree four with byte coefficients,
// evaluated on the 16-bit halves of four state words.
class TGp8 {
 public:
  // Fills the 48 bytes of coefficients and state from the key, extending a short key by
  // sums of neighbouring bytes; no coefficient stays zero.
  TGp8(const uint8_t* AKey, size_t ASize) {
    uint8_t bytes[48] = {};
    std::memcpy(bytes, AKey, ASize);
    for (size_t i = ASize; i < sizeof bytes; ++i) {
      bytes[i] = static_cast<uint8_t>(bytes[i - ASize] + bytes[i - ASize + 1]);
    }
    uint8_t counter = 1;
    for (size_t i = 0; i < 32; ++i) {
      if (bytes[i] == 0) bytes[i] = counter++;
    }
    std::memcpy(FCoefficients, bytes, 32);
    for (int i = 0; i < 4; ++i) FState[i] = LoadLittleEndian<uint32_t>(bytes + 32 + 4 * i);
    SecureZero(bytes, sizeof bytes);
  }
  ~TGp8() {
    SecureZero(FCoefficients, sizeof FCoefficients);
    SecureZero(FState, sizeof FState);
  }
  TGp8(const TGp8&) = delete;
  TGp8& operator=(const TGp8&) = delete;

  // Writes four words to AOut and advances the state.
  void Next(uint32_t* AOut) {
    uint32_t next[4];
    for (int i = 0; i < 4; ++i) {
      const uint32_t y1 = Polynomial(FCoefficients + 8 * i, FState[i] >> 16);
      const uint32_t y2 = Polynomial(FCoefficients + 8 * i + 4, FState[i] & 0xFFFF);
      AOut[i] = (y1 << 16) | (y2 & 0xFFFF);
      next[i] = (y1 & 0xFFFF0000) | (y2 >> 16);
    }
    FState[0] = (next[0] >> 16) | (next[3] << 16);
    FState[1] = (next[0] << 16) | (next[1] >> 16);
    FState[2] = (next[1] << 16) | (next[2] >> 16);
    FState[3] = (next[2] << 16) | (next[3] >> 16);
    SecureZero(next, sizeof next);
  }

 private:
  // c0 x^4 + c1 x^3 + c2 x^2 + c3 x + 1, modulo 2^32.
  static uint32_t Polynomial(const uint8_t* ACoefficients, uint32_t X) {
    const uint32_t x2 = X * X, x3 = x2 * X, x4 = x3 * X;
    return ACoefficients[0] * x4 + ACoefficients[1] * x3 + ACoefficients[2] * x2 + ACoefficients[3] * X + 1;
  }

  uint8_t FCoefficients[32];
  uint32_t FState[4];
};

}  // namespace

TScop::~TScop() {
  SecureZero(FTable, sizeof FTable);
  // Plain assignments in a destructor are dead stores the compiler drops.
  SecureZero(&FI, sizeof FI);
  SecureZero(&FJ, sizeof FJ);
  SecureZero(&FT3, sizeof FT3);
}

void TScop::SetKey(const uint8_t* AKey, size_t ASize) {
  static const uint8_t zero = 0;
  if (ASize == 0) {
    AKey = &zero;
    ASize = 1;
  }
  TGp8 generator(AKey, std::min<size_t>(ASize, 48));
  uint32_t spare[4];
  for (int i = 0; i < 8; ++i) generator.Next(spare);
  for (int i = 0; i < 12; ++i) {
    for (int j = 0; j < 8; ++j) generator.Next(FTable + 32 * i + 4 * j);
    generator.Next(spare);
  }
  generator.Next(spare);
  FI = static_cast<uint8_t>(spare[3] >> 24);
  FJ = static_cast<uint8_t>(spare[3] >> 16);
  FT3 = static_cast<uint8_t>(spare[3] >> 8);
  // At least one odd word keeps the additive generator from degenerating.
  FTable[spare[3] & 0x7F] |= 1;
  SecureZero(spare, sizeof spare);
}

uint32_t TScop::NextWord() {
  const uint32_t t1 = FTable[128 + FJ];
  FJ = static_cast<uint8_t>(FJ + FT3);
  const uint32_t t = FTable[FI];
  const uint32_t t2 = FTable[128 + FJ];
  ++FI;
  FT3 = t2 + t;
  FTable[128 + FJ] = FT3;
  FJ = static_cast<uint8_t>(FJ + t2);
  return t1 + t2;
}

void TScop::EncryptBlock(const uint8_t* AIn, uint8_t* AOut) {
  StoreLittleEndian<uint32_t>(AOut, LoadLittleEndian<uint32_t>(AIn) + NextWord());
}

void TScop::DecryptBlock(const uint8_t* AIn, uint8_t* AOut) {
  StoreLittleEndian<uint32_t>(AOut, LoadLittleEndian<uint32_t>(AIn) - NextWord());
}

}  // namespace kw::security::cipher
