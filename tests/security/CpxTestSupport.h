#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "security/HexBytes.h"
#include "security/CpxProvider.h"

namespace kw::test {

// The registered "Keyward" provider, registering it first if needed.
inline security::TkwCustomSecurityProvider& CpxProvider() {
  security::RegisterCpxSecurityProvider();
  security::TkwCustomSecurityProvider* provider = nullptr;
  security::SecurityProviders().Find(security::CpxSecurityProviderName, provider);
  return *provider;
}

// A new cipher of the provider, keyed from APassword unless it is null.
inline std::unique_ptr<security::TkwCustomCipher> CpxCipher(uint32_t ACipherType, const char16_t* APassword) {
  std::unique_ptr<security::TkwCustomCipher> cipher;
  CpxProvider().CreateCipher(ACipherType, cipher);
  if (APassword) cipher->InitializeCipher(APassword, 0, 0);
  return cipher;
}

// UTF-16 code units made of little-endian byte pairs, as EncodeString returns them.
inline std::u16string UnitsFromHex(std::string_view AHex) {
  const std::vector<uint8_t> bytes = Hex(AHex);
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
  return units;
}

}  // namespace kw::test
