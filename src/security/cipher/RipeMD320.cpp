#include "security/cipher/RipeMD320.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "util/ByteOrder.h"
#include "util/SecureZero.h"

namespace kw::security::cipher {

namespace {

// Message word order and rotation amounts of the left and right lines, round by round,
// from the RIPEMD-160 description.
constexpr uint8_t R[80] = {0, 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15,  //
                           7, 4,  13, 1,  10, 6,  15, 3,  12, 0, 9,  5,  2,  14, 11, 8,   //
                           3, 10, 14, 4,  9,  15, 8,  1,  2,  7, 0,  6,  13, 11, 5,  12,  //
                           1, 9,  11, 10, 0,  8,  12, 4,  13, 3, 7,  15, 14, 5,  6,  2,   //
                           4, 0,  5,  9,  7,  12, 2,  10, 14, 1, 3,  8,  11, 6,  15, 13};
constexpr uint8_t RP[80] = {5,  14, 7,  0, 9, 2,  11, 4,  13, 6,  15, 8,  1,  10, 3,  12,  //
                            6,  11, 3,  7, 0, 13, 5,  10, 14, 15, 8,  12, 4,  9,  1,  2,   //
                            15, 5,  1,  3, 7, 14, 6,  9,  11, 8,  12, 2,  10, 0,  4,  13,  //
                            8,  6,  4,  1, 3, 11, 15, 0,  5,  12, 2,  13, 9,  7,  10, 14,  //
                            12, 15, 10, 4, 1, 5,  8,  7,  6,  2,  13, 14, 0,  3,  9,  11};
constexpr uint8_t S[80] = {11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,   //
                           7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15, 9,  11, 7,  13, 12,  //
                           11, 13, 6,  7,  14, 9,  13, 15, 14, 8,  13, 6,  5,  12, 7,  5,   //
                           11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,  8,  6,  5,  12,  //
                           9,  15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
constexpr uint8_t SP[80] = {8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6,   //
                            9,  13, 15, 7,  12, 8,  9,  11, 7,  7,  12, 7,  6,  15, 13, 11,  //
                            9,  7,  15, 11, 8,  6,  6,  14, 12, 13, 5,  14, 13, 13, 7,  5,   //
                            15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,  12, 5,  15, 8,   //
                            8,  5,  12, 9,  12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11};
constexpr uint32_t K[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
constexpr uint32_t KP[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000};

// The five boolean functions; the left line uses them in order 1..5, the right 5..1.
uint32_t F(int AIndex, uint32_t X, uint32_t Y, uint32_t Z) {
  switch (AIndex) {
    case 0:
      return X ^ Y ^ Z;
    case 1:
      return (X & Y) | (~X & Z);
    case 2:
      return (X | ~Y) ^ Z;
    case 3:
      return (X & Z) | (Y & ~Z);
    default:
      return X ^ (Y | ~Z);
  }
}

}  // namespace

TRipeMD320::~TRipeMD320() { Wipe(); }

void TRipeMD320::Wipe() {
  SecureZero(FState, sizeof FState);
  SecureZero(FBuffer, sizeof FBuffer);
  FBuffered = 0;
  FLength = 0;
}

void TRipeMD320::Init() {
  Wipe();
  constexpr uint32_t initial[10] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0,
                                    0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567, 0x3C2D1E0F};
  std::memcpy(FState, initial, sizeof FState);
}

void TRipeMD320::Compress(const uint8_t* ABlock) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian<uint32_t>(ABlock + 4 * i);
  // a..e are the left line, ap..ep the right one.
  uint32_t a = FState[0], b = FState[1], c = FState[2], d = FState[3], e = FState[4];
  uint32_t ap = FState[5], bp = FState[6], cp = FState[7], dp = FState[8], ep = FState[9];
  for (int j = 0; j < 80; ++j) {
    const int round = j / 16;
    uint32_t t = std::rotl(a + F(round, b, c, d) + x[R[j]] + K[round], S[j]) + e;
    a = e;
    e = d;
    d = std::rotl(c, 10);
    c = b;
    b = t;
    t = std::rotl(ap + F(4 - round, bp, cp, dp) + x[RP[j]] + KP[round], SP[j]) + ep;
    ap = ep;
    ep = dp;
    dp = std::rotl(cp, 10);
    cp = bp;
    bp = t;
    // After each round the lines exchange one word: B, D, A, C and E in turn. (The
    // reference code names the variables that hold them A to E; its names rotate by one
    // place per round against the roles used here.)
    if (j % 16 == 15) {
      switch (round) {
        case 0:
          std::swap(b, bp);
          break;
        case 1:
          std::swap(d, dp);
          break;
        case 2:
          std::swap(a, ap);
          break;
        case 3:
          std::swap(c, cp);
          break;
        case 4:
          std::swap(e, ep);
          break;
      }
    }
  }
  FState[0] += a;
  FState[1] += b;
  FState[2] += c;
  FState[3] += d;
  FState[4] += e;
  FState[5] += ap;
  FState[6] += bp;
  FState[7] += cp;
  FState[8] += dp;
  FState[9] += ep;
  SecureZero(x, sizeof x);
}

void TRipeMD320::Update(const void* AData, size_t ASize) {
  const auto* in = static_cast<const uint8_t*>(AData);
  FLength += ASize;
  while (ASize > 0) {
    const size_t chunk = std::min(ASize, sizeof FBuffer - FBuffered);
    std::memcpy(FBuffer + FBuffered, in, chunk);
    FBuffered += chunk;
    in += chunk;
    ASize -= chunk;
    if (FBuffered == sizeof FBuffer) {
      Compress(FBuffer);
      FBuffered = 0;
    }
  }
}

void TRipeMD320::Final(uint8_t (&ADigest)[DigestSize]) {
  const uint64_t bits = FLength * 8;
  // MD4-style padding: a one bit, zeros up to 56 bytes mod 64, the bit length little-endian.
  uint8_t padding[64] = {0x80};
  const size_t padLength = (FBuffered < 56 ? 56 : 120) - FBuffered;
  uint8_t length[8];
  StoreLittleEndian(length, bits);
  Update(padding, padLength);
  Update(length, sizeof length);
  for (int i = 0; i < 10; ++i) StoreLittleEndian<uint32_t>(ADigest + 4 * i, FState[i]);
  Init();
}

}  // namespace kw::security::cipher
