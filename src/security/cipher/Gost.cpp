#include "security/cipher/Gost.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "util/ByteOrder.h"
#include "util/SecureZero.h"

namespace kw::security::cipher {

namespace {

// pi'_0 .. pi'_7 of RFC 8891 section 4.1; pi'_i substitutes the i-th nibble, counted from
// the least significant one.
constexpr uint8_t Pi[8][16] = {
    {12, 4, 6, 2, 10, 5, 11, 9, 14, 8, 13, 7, 0, 3, 15, 1},
    {6, 8, 2, 3, 9, 10, 5, 12, 1, 14, 4, 7, 11, 13, 0, 15},
    {11, 3, 5, 8, 2, 15, 10, 13, 14, 1, 7, 4, 12, 9, 6, 0},
    {12, 8, 2, 1, 13, 4, 15, 6, 7, 0, 10, 5, 3, 14, 9, 11},
    {7, 15, 5, 10, 8, 1, 6, 13, 0, 9, 3, 14, 11, 4, 2, 12},
    {5, 13, 15, 6, 9, 2, 12, 10, 11, 7, 8, 1, 4, 3, 14, 0},
    {8, 14, 2, 5, 6, 9, 1, 12, 15, 4, 11, 0, 13, 10, 3, 7},
    {1, 7, 14, 13, 0, 5, 8, 3, 4, 15, 10, 6, 9, 12, 11, 2},
};

}  // namespace

TGost::~TGost() { SecureZero(FKeys, sizeof FKeys); }

uint32_t TGost::T(uint32_t AValue) {
  uint32_t result = 0;
  for (int i = 0; i < 8; ++i) result |= uint32_t{Pi[i][(AValue >> (4 * i)) & 0xF]} << (4 * i);
  return result;
}

uint32_t TGost::G(uint32_t AKey, uint32_t AValue) { return std::rotl(T(AValue + AKey), 11); }

void TGost::SetKey(const uint8_t* AKey, size_t ASize) {
  uint8_t key[32] = {};
  if (ASize > 0) std::memcpy(key, AKey, std::min<size_t>(ASize, 32));
  for (int i = 0; i < 8; ++i) FKeys[i] = LoadBigEndian<uint32_t>(key + 4 * i);
  SecureZero(key, sizeof key);
}

void TGost::Crypt(const uint8_t* AIn, uint8_t* AOut, bool ADecrypt) const {
  // The block is a1 || a0; rounds 1 to 24 take K1..K8 three times, rounds 25 to 32 take
  // K8..K1 (decryption the reverse), and the last round does not exchange the halves.
  uint32_t a1 = LoadBigEndian<uint32_t>(AIn), a0 = LoadBigEndian<uint32_t>(AIn + 4);
  for (int round = 0; round < 32; ++round) {
    const int step = ADecrypt ? 31 - round : round;
    const uint32_t key = FKeys[step < 24 ? step % 8 : 31 - step];
    const uint32_t next = G(key, a0) ^ a1;
    if (round == 31) {
      a1 = next;
    } else {
      a1 = a0;
      a0 = next;
    }
  }
  StoreBigEndian<uint32_t>(AOut, a1);
  StoreBigEndian<uint32_t>(AOut + 4, a0);
}

void TGost::EncryptBlock(const uint8_t* AIn, uint8_t* AOut) { Crypt(AIn, AOut, false); }

void TGost::DecryptBlock(const uint8_t* AIn, uint8_t* AOut) { Crypt(AIn, AOut, true); }

}  // namespace kw::security::cipher
