#include "security/cipher/Diamond2.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "util/SecureZero.h"

namespace kw::security::cipher {

namespace {

// The CRC-32 of the description (reflected polynomial 0xEDB88320), one byte at a time.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ 0xEDB88320 : value >> 1;
    table[i] = value;
  }
  return table;
}

constexpr std::array<uint32_t, 256> CrcTable = MakeCrcTable();

uint32_t Crc32(uint32_t ACrc, uint8_t AByte) { return (ACrc >> 8) ^ CrcTable[(ACrc ^ AByte) & 0xFF]; }

// The key schedule's pseudorandom source: key bytes, seen through the previous box once
// there is one, are folded into a CRC-32 accumulator; the key length enters at each wrap.
class TKeyRandom {
 public:
  TKeyRandom(const uint8_t* AKey, size_t ASize) : FKey(AKey), FSize(ASize) {}
  ~TKeyRandom() {
    SecureZero(&FAccumulator, sizeof FAccumulator);
    SecureZero(&FIndex, sizeof FIndex);
  }
  TKeyRandom(const TKeyRandom&) = delete;
  TKeyRandom& operator=(const TKeyRandom&) = delete;

  // A value from 0 to AMax, uniformly distributed but for a negligible bias.
  unsigned Next(unsigned AMax, const uint8_t* APreviousBox) {
    if (AMax == 0) return 0;
    unsigned mask = 0;
    for (unsigned i = AMax; i > 0; i >>= 1) mask = (mask << 1) | 1;
    unsigned value;
    int tries = 0;
    do {
      const uint8_t keyByte = FKey[FIndex++];
      FAccumulator = Crc32(FAccumulator, APreviousBox ? APreviousBox[keyByte] : keyByte);
      if (FIndex >= FSize) {
        FIndex = 0;
        FAccumulator = Crc32(FAccumulator, static_cast<uint8_t>(FSize & 0xFF));
        FAccumulator = Crc32(FAccumulator, static_cast<uint8_t>((FSize >> 8) & 0xFF));
      }
      value = FAccumulator & mask;
      if (++tries > 97 && value > AMax) value -= AMax;
    } while (value > AMax);
    return value;
  }

 private:
  const uint8_t* FKey;
  size_t FSize;
  size_t FIndex = 0;
  uint32_t FAccumulator = 0xFFFFFFFF;
};

// Output bit b of byte i comes from bit b of input byte i + b (mod 16).
void Permute(const uint8_t* AIn, uint8_t* AOut) {
  for (int i = 0; i < 16; ++i) {
    uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit) value |= AIn[(i + bit) % 16] & (1u << bit);
    AOut[i] = value;
  }
}

void InversePermute(const uint8_t* AIn, uint8_t* AOut) {
  for (int i = 0; i < 16; ++i) {
    uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit) value |= AIn[(i + 16 - bit) % 16] & (1u << bit);
    AOut[i] = value;
  }
}

}  // namespace

TDiamond2::TDiamond2(unsigned ARounds, TKeySchedule ASchedule)
    : FRounds(std::clamp(ARounds, 5u, 15u)), FSchedule(ASchedule) {}

TDiamond2::~TDiamond2() {
  SecureZero(FBoxes.data(), FBoxes.size());
  SecureZero(FInverseBoxes.data(), FInverseBoxes.size());
}

void TDiamond2::SetKey(const uint8_t* AKey, size_t ASize) {
  static const uint8_t zero = 0;
  if (ASize == 0) {
    AKey = &zero;
    ASize = 1;
  }
  ASize = std::min<size_t>(ASize, 256);
  FBoxes.assign(4096 * FRounds, 0);
  FInverseBoxes.assign(4096 * FRounds, 0);
  TKeyRandom random(AKey, ASize);
  const uint8_t* previous = nullptr;
  for (unsigned round = 0; round < FRounds; ++round) {
    for (unsigned byte = 0; byte < 16; ++byte) {
      uint8_t* box = Box(round, byte);
      // Each value n, from 255 down, goes to the position-th still empty place of the box.
      bool filled[256] = {};
      for (int n = 255; n >= 0; --n) {
        unsigned position = random.Next(static_cast<unsigned>(n), previous);
        unsigned p = 0;
        while (filled[p]) ++p;
        for (; position > 0; --position) {
          ++p;
          while (filled[p]) ++p;
        }
        box[p] = static_cast<uint8_t>(n);
        filled[p] = true;
      }
      if (FSchedule == ksDiamond2) previous = box;
      uint8_t* inverse = InverseBox(round, byte);
      for (int x = 0; x < 256; ++x) inverse[box[x]] = static_cast<uint8_t>(x);
    }
  }
}

void TDiamond2::EncryptBlock(const uint8_t* AIn, uint8_t* AOut) {
  uint8_t y[16], z[16];
  for (unsigned i = 0; i < 16; ++i) y[i] = Box(0, i)[AIn[i]];
  for (unsigned round = 1; round < FRounds; ++round) {
    Permute(y, z);
    for (unsigned i = 0; i < 16; ++i) y[i] = Box(round, i)[z[i]];
  }
  std::memcpy(AOut, y, 16);
  // The states between the rounds would help to recover the boxes.
  SecureZero(y, sizeof y);
  SecureZero(z, sizeof z);
}

void TDiamond2::DecryptBlock(const uint8_t* AIn, uint8_t* AOut) {
  uint8_t y[16], z[16];
  for (unsigned i = 0; i < 16; ++i) y[i] = InverseBox(FRounds - 1, i)[AIn[i]];
  for (unsigned round = FRounds - 1; round-- > 0;) {
    InversePermute(y, z);
    for (unsigned i = 0; i < 16; ++i) y[i] = InverseBox(round, i)[z[i]];
  }
  std::memcpy(AOut, y, 16);
  SecureZero(y, sizeof y);
  SecureZero(z, sizeof z);
}

}  // namespace kw::security::cipher
