#pragma once

#include <cstdint>

// Word loads and stores in a fixed byte order, independent of the host's.
namespace kw::security::cipher {

inline uint32_t LoadLE32(const uint8_t* ABytes) {
  return uint32_t{ABytes[0]} | uint32_t{ABytes[1]} << 8 | uint32_t{ABytes[2]} << 16 |
         uint32_t{ABytes[3]} << 24;
}

inline uint32_t LoadBE32(const uint8_t* ABytes) {
  return uint32_t{ABytes[0]} << 24 | uint32_t{ABytes[1]} << 16 | uint32_t{ABytes[2]} << 8 |
         uint32_t{ABytes[3]};
}

inline void StoreLE32(uint32_t AValue, uint8_t* ABytes) {
  for (int i = 0; i < 4; ++i) ABytes[i] = static_cast<uint8_t>(AValue >> (8 * i));
}

inline void StoreBE32(uint32_t AValue, uint8_t* ABytes) {
  for (int i = 0; i < 4; ++i) ABytes[i] = static_cast<uint8_t>(AValue >> (24 - 8 * i));
}

}  // namespace kw::security::cipher
