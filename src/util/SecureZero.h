#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "util/ScopeExit.h"

namespace kw {

// Overwrites ASize bytes at AData with zeros in a way the compiler cannot drop, for memory
// that held secrets and is about to be released.
inline void SecureZero(void* AData, size_t ASize) noexcept {
  if (ASize == 0) return;
  std::memset(AData, 0, ASize);
  asm volatile("" : : "r"(AData) : "memory");
}

// Empties a string that held a secret after overwriting every character its buffer can
// hold, also the spare capacity an earlier, longer value may have left behind.
template <class TChar>
void SecureClear(std::basic_string<TChar>& AText) noexcept {
  AText.resize(AText.capacity());
  SecureZero(AText.data(), AText.size() * sizeof(TChar));
  AText.clear();
}

// SecureClear of a string when its scope ends, also when an error leaves it.
//
//   const auto clear = ClearOnExit(text);
template <class TChar>
[[nodiscard]] auto ClearOnExit(std::basic_string<TChar>& AText) noexcept {
  return ScopeExit([&AText]() noexcept { SecureClear(AText); });
}

}  // namespace kw
