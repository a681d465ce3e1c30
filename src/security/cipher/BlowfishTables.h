#pragma once

#include <cstddef>
#include <cstdint>

namespace kw::security::cipher {

constexpr size_t BlowfishPiWordCount = 18 + 4 * 256;
extern const uint32_t BlowfishPiWords[BlowfishPiWordCount];

}  // namespace kw::security::cipher
