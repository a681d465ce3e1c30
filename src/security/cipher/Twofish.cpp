#include "security/cipher/Twofish.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "util/ByteOrder.h"
#include "util/SecureZero.h"

namespace kw::security::cipher {

namespace {

using TNibbles = std::array<uint8_t, 16>;

constexpr uint8_t Ror4(uint8_t AValue) { return static_cast<uint8_t>(((AValue >> 1) | (AValue << 3)) & 0xF); }

// The permutations q0 and q1, built from their four 4-bit tables as the Twofish paper
// (section 4.3.5) describes.
constexpr std::array<uint8_t, 256> MakeQ(const TNibbles& T0, const TNibbles& T1, const TNibbles& T2,
                                         const TNibbles& T3) {
  std::array<uint8_t, 256> q{};
  for (int x = 0; x < 256; ++x) {
    uint8_t a = static_cast<uint8_t>(x >> 4), b = static_cast<uint8_t>(x & 0xF);
    uint8_t a1 = a ^ b, b1 = static_cast<uint8_t>((a ^ Ror4(b) ^ (8 * a)) & 0xF);
    a = T0[a1];
    b = T1[b1];
    a1 = a ^ b;
    b1 = static_cast<uint8_t>((a ^ Ror4(b) ^ (8 * a)) & 0xF);
    q[x] = static_cast<uint8_t>(T3[b1] << 4 | T2[a1]);
  }
  return q;
}

constexpr std::array<uint8_t, 256> Q0 =
    MakeQ({0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
          {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
          {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
          {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA});
constexpr std::array<uint8_t, 256> Q1 =
    MakeQ({0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
          {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
          {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
          {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA});

// Multiplication in GF(2^8) modulo APolynomial (with its x^8 term).
constexpr uint8_t GfMul(uint8_t A, uint8_t B, unsigned APolynomial) {
  unsigned a = A, product = 0;
  while (B != 0) {
    if (B & 1) product ^= a;
    a <<= 1;
    if (a & 0x100) a ^= APolynomial;
    B >>= 1;
  }
  return static_cast<uint8_t>(product);
}

constexpr unsigned MdsPolynomial = 0x169;  // x^8 + x^6 + x^5 + x^3 + 1
constexpr unsigned RsPolynomial = 0x14D;   // x^8 + x^6 + x^3 + x^2 + 1

constexpr uint8_t Mds[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B}, {0x5B, 0xEF, 0xEF, 0x01}, {0xEF, 0x5B, 0x01, 0xEF}, {0xEF, 0x01, 0xEF, 0x5B}};
constexpr uint8_t Rs[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                              {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                              {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                              {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};

// Column AColumn of the MDS matrix times AByte, as a little-endian word.
uint32_t MdsColumn(int AColumn, uint8_t AByte) {
  uint32_t word = 0;
  for (int row = 0; row < 4; ++row)
    word |= uint32_t{GfMul(Mds[row][AColumn], AByte, MdsPolynomial)} << (8 * row);
  return word;
}

uint8_t Byte(uint32_t AWord, int AIndex) { return static_cast<uint8_t>(AWord >> (8 * AIndex)); }

// The q-box chain of h for byte AIndex of the input, with the key words AList[0..AWords).
uint8_t HByte(int AIndex, uint8_t AValue, const uint32_t* AList, size_t AWords) {
  // Which permutation each stage applies to each byte position, from the last key word
  // (stage 4, used with 256-bit keys) to the first.
  static constexpr const std::array<uint8_t, 256>* stages[5][4] = {
      {&Q1, &Q0, &Q1, &Q0},  // final stage, after key word 0
      {&Q0, &Q0, &Q1, &Q1},  // after key word 1
      {&Q0, &Q1, &Q0, &Q1},  // after key word 2
      {&Q1, &Q1, &Q0, &Q0},  // after key word 3
      {&Q1, &Q0, &Q0, &Q1},  // first stage for 256-bit keys
  };
  uint8_t y = AValue;
  for (size_t word = AWords; word-- > 0;) y = (*stages[word + 1][AIndex])[y] ^ Byte(AList[word], AIndex);
  return (*stages[0][AIndex])[y];
}

uint32_t H(uint32_t AValue, const uint32_t* AList, size_t AWords) {
  uint32_t result = 0;
  for (int i = 0; i < 4; ++i) result ^= MdsColumn(i, HByte(i, Byte(AValue, i), AList, AWords));
  return result;
}

}  // namespace

TTwofish::~TTwofish() {
  SecureZero(FKeys, sizeof FKeys);
  SecureZero(FBoxes, sizeof FBoxes);
}

void TTwofish::SetKey(const uint8_t* AKey, size_t ASize) {
  ASize = std::min<size_t>(ASize, 32);
  const size_t words = ASize <= 16 ? 2 : (ASize <= 24 ? 3 : 4);  // k, in 64-bit units
  uint8_t key[32] = {};
  if (ASize > 0) std::memcpy(key, AKey, ASize);

  uint32_t even[4] = {}, odd[4] = {}, sbox[4] = {};
  for (size_t i = 0; i < words; ++i) {
    even[i] = LoadLittleEndian<uint32_t>(key + 8 * i);
    odd[i] = LoadLittleEndian<uint32_t>(key + 8 * i + 4);
    // The S-box key words come from the Reed-Solomon code, in reverse order.
    uint32_t s = 0;
    for (int row = 0; row < 4; ++row) {
      uint8_t value = 0;
      for (int column = 0; column < 8; ++column)
        value ^= GfMul(Rs[row][column], key[8 * i + column], RsPolynomial);
      s |= uint32_t{value} << (8 * row);
    }
    sbox[words - 1 - i] = s;
  }

  constexpr uint32_t rho = 0x01010101;
  for (uint32_t i = 0; i < 20; ++i) {
    const uint32_t a = H(2 * i * rho, even, words);
    const uint32_t b = std::rotl(H((2 * i + 1) * rho, odd, words), 8);
    FKeys[2 * i] = a + b;
    FKeys[2 * i + 1] = std::rotl(a + 2 * b, 9);
  }
  for (int i = 0; i < 4; ++i) {
    for (int x = 0; x < 256; ++x) FBoxes[i][x] = MdsColumn(i, HByte(i, static_cast<uint8_t>(x), sbox, words));
  }
  SecureZero(key, sizeof key);
  SecureZero(even, sizeof even);
  SecureZero(odd, sizeof odd);
  SecureZero(sbox, sizeof sbox);
}

uint32_t TTwofish::G(uint32_t AValue) const {
  return FBoxes[0][Byte(AValue, 0)] ^ FBoxes[1][Byte(AValue, 1)] ^ FBoxes[2][Byte(AValue, 2)] ^
         FBoxes[3][Byte(AValue, 3)];
}

void TTwofish::EncryptBlock(const uint8_t* AIn, uint8_t* AOut) {
  uint32_t r[4];
  for (int i = 0; i < 4; ++i) r[i] = LoadLittleEndian<uint32_t>(AIn + 4 * i) ^ FKeys[i];
  for (int round = 0; round < 16; ++round) {
    const uint32_t t0 = G(r[0]);
    const uint32_t t1 = G(std::rotl(r[1], 8));
    const uint32_t f0 = t0 + t1 + FKeys[2 * round + 8];
    const uint32_t f1 = t0 + 2 * t1 + FKeys[2 * round + 9];
    const uint32_t n0 = std::rotr(r[2] ^ f0, 1);
    const uint32_t n1 = std::rotl(r[3], 1) ^ f1;
    r[2] = r[0];
    r[3] = r[1];
    r[0] = n0;
    r[1] = n1;
  }
  // The last exchange of halves is undone by the output whitening's order.
  for (int i = 0; i < 4; ++i) StoreLittleEndian<uint32_t>(AOut + 4 * i, r[(i + 2) % 4] ^ FKeys[i + 4]);
  // The words before the output whitening would give away the whitening key.
  SecureZero(r, sizeof r);
}

void TTwofish::DecryptBlock(const uint8_t* AIn, uint8_t* AOut) {
  uint32_t r[4];
  for (int i = 0; i < 4; ++i) r[(i + 2) % 4] = LoadLittleEndian<uint32_t>(AIn + 4 * i) ^ FKeys[i + 4];
  for (int round = 15; round >= 0; --round) {
    // r holds the state after this round; recover the state before it.
    const uint32_t p0 = r[2], p1 = r[3];
    const uint32_t t0 = G(p0);
    const uint32_t t1 = G(std::rotl(p1, 8));
    const uint32_t f0 = t0 + t1 + FKeys[2 * round + 8];
    const uint32_t f1 = t0 + 2 * t1 + FKeys[2 * round + 9];
    const uint32_t p2 = std::rotl(r[0], 1) ^ f0;
    const uint32_t p3 = std::rotr(r[1] ^ f1, 1);
    r[0] = p0;
    r[1] = p1;
    r[2] = p2;
    r[3] = p3;
  }
  for (int i = 0; i < 4; ++i) StoreLittleEndian<uint32_t>(AOut + 4 * i, r[i] ^ FKeys[i]);
  SecureZero(r, sizeof r);
}

}  // namespace kw::security::cipher
