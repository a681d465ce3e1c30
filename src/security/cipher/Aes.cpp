#include "security/cipher/Aes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "util/SecureZero.h"

namespace kw::security::cipher {

namespace {

constexpr uint8_t Mul(uint8_t AValue, uint8_t AFactor) {
  uint8_t product = 0;
  while (AFactor != 0) {
    if (AFactor & 1) product ^= AValue;
    AValue = static_cast<uint8_t>((AValue << 1) ^ ((AValue & 0x80) ? 0x1B : 0));
    AFactor >>= 1;
  }
  return product;
}

constexpr uint8_t Rotl8(uint8_t AValue, int AShift) {
  return static_cast<uint8_t>((AValue << AShift) | (AValue >> (8 - AShift)));
}

constexpr uint8_t Affine(uint8_t AValue) {
  return static_cast<uint8_t>(AValue ^ Rotl8(AValue, 1) ^ Rotl8(AValue, 2) ^ Rotl8(AValue, 3) ^
                              Rotl8(AValue, 4) ^ 0x63);
}

// The S-box as FIPS-197 section 5.1.1 defines it: the multiplicative inverse in GF(2^8)
// followed by the affine transformation, built at compile time. 3 generates the field's
// multiplicative group, so walking x through the powers of 3 while y walks through the
// powers of its inverse 0xF6 meets every non-zero element beside its inverse in 255 steps,
// few enough for any compiler's constant evaluation.
constexpr std::array<uint8_t, 256> MakeSBox() {
  std::array<uint8_t, 256> box{};
  box[0] = Affine(0);
  uint8_t x = 1, y = 1;
  do {
    x = Mul(x, 3);
    y = Mul(y, 0xF6);
    box[x] = Affine(y);
  } while (x != 1);
  return box;
}

constexpr std::array<uint8_t, 256> MakeInverse(const std::array<uint8_t, 256>& ABox) {
  std::array<uint8_t, 256> inverse{};
  for (int x = 0; x < 256; ++x) inverse[ABox[x]] = static_cast<uint8_t>(x);
  return inverse;
}

constexpr std::array<uint8_t, 256> SBox = MakeSBox();
constexpr std::array<uint8_t, 256> InvSBox = MakeInverse(SBox);
// FIPS-197 section 5.1.1, figure 7.
static_assert(SBox[0x00] == 0x63 && SBox[0x53] == 0xED && SBox[0xFF] == 0x16 && InvSBox[0xED] == 0x53);

// Products with the coefficients of MixColumns and InvMixColumns (1, 2, 3, 9, 11, 13, 14),
// indexed by coefficient, then byte.
constexpr std::array<std::array<uint8_t, 256>, 15> MakeProducts() {
  std::array<std::array<uint8_t, 256>, 15> products{};
  for (int factor = 0; factor < 15; ++factor) {
    for (int x = 0; x < 256; ++x)
      products[factor][x] = Mul(static_cast<uint8_t>(x), static_cast<uint8_t>(factor));
  }
  return products;
}

constexpr std::array<std::array<uint8_t, 256>, 15> Products = MakeProducts();

// The state is column-major as in FIPS-197: byte r of column c at index r + 4c.
void AddRoundKey(uint8_t* AState, const uint8_t* AKey) {
  for (int i = 0; i < 16; ++i) AState[i] ^= AKey[i];
}

void SubBytes(uint8_t* AState, const std::array<uint8_t, 256>& ABox) {
  for (int i = 0; i < 16; ++i) AState[i] = ABox[AState[i]];
}

// Row r moves r columns to the left (AInverse: to the right). ACopy receives a copy of the
// state; it belongs to the block operation, which wipes it once per block.
void ShiftRows(uint8_t* AState, uint8_t* ACopy, bool AInverse) {
  std::memcpy(ACopy, AState, 16);
  for (int r = 1; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const int from = AInverse ? (c + 4 - r) % 4 : (c + r) % 4;
      AState[r + 4 * c] = ACopy[r + 4 * from];
    }
  }
}

// The column goes into four locals, not a buffer: wiping them would force them into memory
// on every column at a clear cost, and what the compiler spills of them is wiped with the
// rest of the stack after each library cipher operation.
void MixColumns(uint8_t* AState, const uint8_t (&AMatrix)[4]) {
  for (int c = 0; c < 4; ++c) {
    uint8_t* column = AState + 4 * c;
    const uint8_t a[4] = {column[0], column[1], column[2], column[3]};
    for (int r = 0; r < 4; ++r) {
      column[r] =
          static_cast<uint8_t>(Products[AMatrix[(4 - r) % 4]][a[0]] ^ Products[AMatrix[(5 - r) % 4]][a[1]] ^
                               Products[AMatrix[(6 - r) % 4]][a[2]] ^ Products[AMatrix[(7 - r) % 4]][a[3]]);
    }
  }
}

// First rows of the circulant matrices of MixColumns and InvMixColumns.
constexpr uint8_t MixRow[4] = {2, 3, 1, 1};
constexpr uint8_t InvMixRow[4] = {14, 11, 13, 9};

}  // namespace

TAes::~TAes() { SecureZero(FRoundKeys, sizeof FRoundKeys); }

void TAes::SetKey(const uint8_t* AKey, size_t ASize) {
  ASize = std::min<size_t>(ASize, 32);
  const size_t keyWords = ASize <= 16 ? 4 : (ASize <= 24 ? 6 : 8);
  FRounds = static_cast<int>(keyWords) + 6;
  const size_t totalWords = 4 * (FRounds + 1);

  std::memset(FRoundKeys, 0, sizeof FRoundKeys);
  if (ASize > 0) std::memcpy(FRoundKeys, AKey, ASize);
  uint8_t rcon = 1;
  for (size_t i = keyWords; i < totalWords; ++i) {
    uint8_t temp[4];
    std::memcpy(temp, FRoundKeys + 4 * (i - 1), 4);
    if (i % keyWords == 0) {
      const uint8_t first = temp[0];
      temp[0] = static_cast<uint8_t>(SBox[temp[1]] ^ rcon);
      temp[1] = SBox[temp[2]];
      temp[2] = SBox[temp[3]];
      temp[3] = SBox[first];
      rcon = Mul(rcon, 2);
    } else if (keyWords > 6 && i % keyWords == 4) {
      for (uint8_t& b : temp) b = SBox[b];
    }
    for (int j = 0; j < 4; ++j) FRoundKeys[4 * i + j] = FRoundKeys[4 * (i - keyWords) + j] ^ temp[j];
    SecureZero(temp, sizeof temp);
  }
}

// The intermediate states would give the round keys away: they are wiped before returning.
void TAes::EncryptBlock(const uint8_t* AIn, uint8_t* AOut) {
  uint8_t state[16], copy[16];
  std::memcpy(state, AIn, 16);
  AddRoundKey(state, FRoundKeys);
  for (int round = 1; round <= FRounds; ++round) {
    SubBytes(state, SBox);
    ShiftRows(state, copy, false);
    if (round != FRounds) MixColumns(state, MixRow);
    AddRoundKey(state, FRoundKeys + 16 * round);
  }
  std::memcpy(AOut, state, 16);
  SecureZero(state, sizeof state);
  SecureZero(copy, sizeof copy);
}

void TAes::DecryptBlock(const uint8_t* AIn, uint8_t* AOut) {
  uint8_t state[16], copy[16];
  std::memcpy(state, AIn, 16);
  AddRoundKey(state, FRoundKeys + 16 * FRounds);
  for (int round = FRounds - 1; round >= 0; --round) {
    ShiftRows(state, copy, true);
    SubBytes(state, InvSBox);
    AddRoundKey(state, FRoundKeys + 16 * round);
    if (round != 0) MixColumns(state, InvMixRow);
  }
  std::memcpy(AOut, state, 16);
  SecureZero(state, sizeof state);
  SecureZero(copy, sizeof copy);
}

}  // namespace kw::security::cipher
