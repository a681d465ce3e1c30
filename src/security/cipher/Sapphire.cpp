#include "security/cipher/Sapphire.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "util/SecureZero.h"

namespace kw::security::cipher {

TSapphire::~TSapphire() {
  SecureZero(FCards, sizeof FCards);
  // Plain assignments in a destructor are dead stores the compiler drops.
  for (uint8_t* index : {&FRotor, &FRatchet, &FAvalanche, &FLastPlain, &FLastCipher}) SecureZero(index, 1);
}

// A value from 0 to ALimit drawn from the key, the cards and a running sum; the key's
// length enters the sum at each wrap so that "abcd" and "abcdabcd" differ.
uint8_t TSapphire::KeyRand(unsigned ALimit, const uint8_t* AKey, size_t ASize, uint8_t& ASum,
                           size_t& APosition) const {
  if (ALimit == 0) return 0;
  unsigned mask = 1;
  while (mask < ALimit) mask = (mask << 1) + 1;
  unsigned value;
  int retries = 0;
  do {
    ASum = static_cast<uint8_t>(FCards[ASum] + AKey[APosition++]);
    if (APosition >= ASize) {
      APosition = 0;
      ASum = static_cast<uint8_t>(ASum + ASize);
    }
    value = mask & ASum;
    // Rare long runs end with a slightly biased value instead of looping on.
    if (++retries > 11) value %= ALimit;
  } while (value > ALimit);
  return static_cast<uint8_t>(value);
}

void TSapphire::SetKey(const uint8_t* AKey, size_t ASize) {
  ASize = std::min<size_t>(ASize, 255);
  if (ASize == 0) {
    FRotor = 1;
    FRatchet = 3;
    FAvalanche = 5;
    FLastPlain = 7;
    FLastCipher = 11;
    for (int i = 0; i < 256; ++i) FCards[i] = static_cast<uint8_t>(255 - i);
    return;
  }
  for (int i = 0; i < 256; ++i) FCards[i] = static_cast<uint8_t>(i);
  uint8_t sum = 0;
  size_t position = 0;
  for (int i = 255; i >= 0; --i) {
    const uint8_t other = KeyRand(static_cast<unsigned>(i), AKey, ASize, sum, position);
    std::swap(FCards[i], FCards[other]);
  }
  FRotor = FCards[1];
  FRatchet = FCards[3];
  FAvalanche = FCards[5];
  FLastPlain = FCards[7];
  FLastCipher = FCards[sum];
  SecureZero(&sum, sizeof sum);
  SecureZero(&position, sizeof position);
}

uint8_t TSapphire::Shuffle() {
  FRatchet = static_cast<uint8_t>(FRatchet + FCards[FRotor++]);
  const uint8_t swap = FCards[FLastCipher];
  FCards[FLastCipher] = FCards[FRatchet];
  FCards[FRatchet] = FCards[FLastPlain];
  FCards[FLastPlain] = FCards[FRotor];
  FCards[FRotor] = swap;
  FAvalanche = static_cast<uint8_t>(FAvalanche + FCards[swap]);
  return static_cast<uint8_t>(
      FCards[static_cast<uint8_t>(FCards[FRatchet] + FCards[FRotor])] ^
      FCards[FCards[static_cast<uint8_t>(FCards[FLastPlain] + FCards[FLastCipher] + FCards[FAvalanche])]]);
}

uint8_t TSapphire::Encrypt(uint8_t APlain) {
  FLastCipher = APlain ^ Shuffle();
  FLastPlain = APlain;
  return FLastCipher;
}

uint8_t TSapphire::Decrypt(uint8_t ACipher) {
  FLastPlain = ACipher ^ Shuffle();
  FLastCipher = ACipher;
  return FLastPlain;
}

}  // namespace kw::security::cipher
