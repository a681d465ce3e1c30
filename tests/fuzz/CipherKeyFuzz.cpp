// A saved key of the "Keyward" provider loaded from a stream: the first input byte is the
// cipher type of the key, a saved key follows, and whatever follows the key is data. A key
// that loads saves as the bytes it came from, clones equal, and keys every cipher type so
// that deciphering what it enciphered gives the data back; a key that does not load is left
// empty.

#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "security/Cipher.h"
#include "security/CipherKey.h"
#include "security/CpxProvider.h"
#include "util/Exceptions.h"

namespace kw::fuzz {
namespace {

using namespace security;

std::vector<uint8_t> Saved(const TkwCustomCipherKey& AKey) {
  TMemoryStream stream;
  AKey.SaveToStream(stream);
  return Content(stream);
}

TkwCpxSecurityProvider& Provider() {
  static TkwCpxSecurityProvider provider{std::u16string(CpxSecurityProviderName)};
  return provider;
}

// ACipher's output for AData, as a value is enciphered: the whole of it in one final call.
std::vector<uint8_t> Encoded(TkwCustomCipher& ACipher, const std::vector<uint8_t>& AData) {
  std::vector<uint8_t> out(AData.size());
  auto size = static_cast<int32_t>(out.size());
  Require(ACipher.EncodeBuffer(AData.data(), out.data(), static_cast<int32_t>(AData.size()), size, true),
          "a buffer of the data's size takes its encoding");
  Require(size == static_cast<int32_t>(AData.size()), "the encoding is as long as the data");
  return out;
}

std::vector<uint8_t> Decoded(TkwCustomCipher& ACipher, const std::vector<uint8_t>& AData) {
  std::vector<uint8_t> out(AData.size());
  auto size = static_cast<int32_t>(AData.size());
  ACipher.DecodeBuffer(AData.data(), out.data(), size, true);
  Require(size == static_cast<int32_t>(AData.size()), "the decoding is as long as the data");
  return out;
}

}  // namespace
}  // namespace kw::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace kw::fuzz;
  if (ASize == 0) return 0;
  const uint32_t cipherType = AData[0];
  TInput input(AData + 1, ASize - 1);
  const std::unique_ptr<TkwCustomCipherKey> key = Provider().CreateCipherKey();
  // Loading replaces the material of a derived key and keeps its cipher type.
  key->InitializeKey(u"replaced", cipherType, 0, 0);
  try {
    key->LoadFromStream(input.Stream());
  } catch (const kw::EReadError&) {
    Require(Saved(*key) == std::vector<uint8_t>(4, 0), "a key that does not load is empty");
    return 0;
  }
  const int64_t end = input.Stream().Position();
  const std::vector<uint8_t>& bytes = input.Bytes();
  const std::vector<uint8_t> saved = Saved(*key);
  Require(saved == std::vector<uint8_t>(bytes.begin(), bytes.begin() + end), "a loaded key saves as read");
  Require(!key->PasswordEmpty() && key->CipherType() == cipherType, "a loaded key keeps its cipher type");

  const std::unique_ptr<TkwCustomCipherKey> clone = key->Clone();
  Require(clone->Compare(key.get()) && Saved(*clone) == saved, "a clone equals its key");

  TkwCpxCipher encoder(&Provider(), cipherType);
  encoder.InitializeCipher(key.get());
  TkwCpxCipher decoder(&Provider(), cipherType);
  decoder.InitializeCipher(clone.get());
  const std::vector<uint8_t> data(bytes.begin() + end, bytes.end());
  // No data, no buffer: the cipher would rightly refuse it.
  if (data.empty()) return 0;
  Require(Decoded(decoder, Encoded(encoder, data)) == data, "what a key enciphers its clone deciphers");
  return 0;
}
