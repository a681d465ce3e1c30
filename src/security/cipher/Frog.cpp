#include "security/cipher/Frog.h"

#include <algorithm>
#include <cstring>

#include "util/SecureZero.h"

namespace kw::security::cipher {

namespace {

static_assert(sizeof(TFrog::TInternalKey) == TFrog::Iterations * (2 * TFrog::Block + 256));

// The first 251 groups of the RAND tables of random digits, modulo 256, as the reference
// description gives them.
constexpr uint8_t RandomSeed[251] = {
    113, 21,  232, 18,  113, 92,  63,  157, 124, 193, 166, 197, 126, 56,  229, 229, 156, 162, 54,  17,  230,
    89,  189, 87,  169, 0,   81,  204, 8,   70,  203, 225, 160, 59,  167, 189, 100, 157, 84,  11,  7,   130,
    29,  51,  32,  45,  135, 237, 139, 33,  17,  221, 24,  50,  89,  74,  21,  205, 191, 242, 84,  53,  3,
    230, 231, 118, 15,  15,  107, 4,   21,  34,  3,   156, 57,  66,  93,  255, 191, 3,   85,  135, 205, 200,
    185, 204, 52,  37,  35,  24,  68,  185, 201, 10,  224, 234, 7,   120, 201, 115, 216, 103, 57,  255, 93,
    110, 42,  249, 68,  14,  29,  55,  128, 84,  37,  152, 221, 137, 39,  11,  252, 50,  144, 35,  178, 190,
    43,  162, 103, 249, 109, 8,   235, 33,  158, 111, 252, 205, 169, 54,  10,  20,  221, 201, 178, 224, 89,
    184, 182, 65,  201, 10,  60,  6,   191, 174, 79,  98,  26,  160, 252, 51,  63,  79,  6,   102, 123, 173,
    49,  3,   110, 233, 90,  158, 228, 210, 209, 237, 30,  95,  28,  179, 204, 220, 72,  163, 77,  166, 192,
    98,  165, 25,  145, 162, 91,  212, 41,  230, 110, 6,   107, 187, 127, 38,  82,  98,  30,  67,  225, 80,
    208, 134, 60,  250, 153, 87,  148, 60,  66,  165, 72,  29,  165, 82,  211, 207, 0,   177, 206, 13,  6,
    14,  92,  248, 60,  201, 132, 95,  35,  215, 118, 177, 121, 180, 27,  83,  131, 26,  39,  46,  12};

// Turns ALast + 1 arbitrary bytes into a permutation of 0..ALast: each byte picks, by its
// value, one of the numbers not yet used.
void MakePermutation(uint8_t* APermutation, unsigned ALast) {
  uint8_t unused[256];
  for (unsigned i = 0; i <= ALast; ++i) unused[i] = static_cast<uint8_t>(i);
  unsigned last = ALast, j = 0;
  for (unsigned i = 0; i < ALast; ++i) {
    j = (j + APermutation[i]) % (last + 1);
    APermutation[i] = unused[j];
    if (j < last) std::memmove(unused + j, unused + j + 1, last - j);
    --last;
    if (j > last) j = 0;
  }
  APermutation[ALast] = unused[0];
  // What is left of the list is part of the key's permutation.
  SecureZero(unused, sizeof unused);
}

// Makes arbitrary bytes a valid internal key: substitutions become permutations, and each
// bomb permutation one single cycle that never points to the next byte.
void MakeInternalKey(TFrog::TInternalKey& AKey) {
  constexpr unsigned size = TFrog::Block;
  for (auto& iteration : AKey.Iteration) {
    MakePermutation(iteration.Substitution, 255);
    uint8_t* bomb = iteration.Bomb;
    MakePermutation(bomb, size - 1);
    bool used[size] = {};
    unsigned j = 0;
    for (unsigned i = 0; i + 1 < size; ++i) {
      if (bomb[j] == 0) {
        // A cycle closed early: link it to the first unused byte and cut the cycle there.
        unsigned k = j;
        do {
          k = (k + 1) % size;
        } while (used[k]);
        bomb[j] = static_cast<uint8_t>(k);
        unsigned l = k;
        while (bomb[l] != k) l = bomb[l];
        bomb[l] = 0;
      }
      used[j] = true;
      j = bomb[j];
    }
    for (unsigned i = 0; i < size; ++i) {
      if (bomb[i] == (i + 1) % size) bomb[i] = static_cast<uint8_t>((i + 2) % size);
    }
    SecureZero(used, sizeof used);
  }
}

void Encrypt(const TFrog::TInternalKey& AKey, uint8_t* ABlock) {
  constexpr unsigned size = TFrog::Block;
  for (const auto& iteration : AKey.Iteration) {
    for (unsigned i = 0; i < size; ++i) {
      ABlock[i] = iteration.Substitution[ABlock[i] ^ iteration.Xor[i]];
      ABlock[(i + 1) % size] ^= ABlock[i];
      ABlock[iteration.Bomb[i]] ^= ABlock[i];
    }
  }
}

}  // namespace

TFrog::~TFrog() {
  SecureZero(&FKey, sizeof FKey);
  SecureZero(FInverse, sizeof FInverse);
}

void TFrog::SetKey(const uint8_t* AKey, size_t ASize) {
  uint8_t key[125] = {};
  ASize = std::min<size_t>(ASize, sizeof key);
  if (ASize > 0) std::memcpy(key, AKey, ASize);
  ASize = std::max<size_t>(ASize, 5);

  // A first, simple internal key: the seed with the key bytes folded in, both repeated.
  TInternalKey simple;
  auto* bytes = reinterpret_cast<uint8_t*>(&simple);
  for (size_t i = 0, seed = 0, k = 0; i < sizeof simple; ++i) {
    bytes[i] = RandomSeed[seed] ^ key[k];
    seed = seed < 250 ? seed + 1 : 0;
    k = k + 1 < ASize ? k + 1 : 0;
  }
  MakeInternalKey(simple);

  // The real internal key is what that key produces, in CBC mode, from a block holding
  // the start of the user key with its length in the first byte.
  uint8_t buffer[Block] = {};
  std::memcpy(buffer, key, std::min<size_t>(ASize, Block));
  buffer[0] ^= static_cast<uint8_t>(ASize);
  auto* out = reinterpret_cast<uint8_t*>(&FKey);
  for (size_t i = 0; i < sizeof FKey; i += Block) {
    Encrypt(simple, buffer);
    std::memcpy(out + i, buffer, std::min<size_t>(Block, sizeof FKey - i));
  }
  MakeInternalKey(FKey);
  for (size_t i = 0; i < Iterations; ++i) {
    for (int x = 0; x < 256; ++x) FInverse[i][FKey.Iteration[i].Substitution[x]] = static_cast<uint8_t>(x);
  }
  SecureZero(&simple, sizeof simple);
  SecureZero(buffer, sizeof buffer);
  SecureZero(key, sizeof key);
}

void TFrog::EncryptBlock(const uint8_t* AIn, uint8_t* AOut) {
  uint8_t block[Block];
  std::memcpy(block, AIn, Block);
  Encrypt(FKey, block);
  std::memcpy(AOut, block, Block);
  // The block is transformed in place; earlier states would help to recover the key.
  SecureZero(block, sizeof block);
}

void TFrog::DecryptBlock(const uint8_t* AIn, uint8_t* AOut) {
  constexpr unsigned size = Block;
  uint8_t block[Block];
  std::memcpy(block, AIn, Block);
  for (size_t n = Iterations; n-- > 0;) {
    const TIterationKey& iteration = FKey.Iteration[n];
    for (unsigned i = size; i-- > 0;) {
      block[iteration.Bomb[i]] ^= block[i];
      block[(i + 1) % size] ^= block[i];
      block[i] = FInverse[n][block[i]] ^ iteration.Xor[i];
    }
  }
  std::memcpy(AOut, block, Block);
  SecureZero(block, sizeof block);
}

}  // namespace kw::security::cipher
