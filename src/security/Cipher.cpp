#include "security/Cipher.h"

#include <algorithm>
#include <limits>

#include "security/SecurityProviders.h"
#include "util/ByteOrder.h"
#include "util/SecureZero.h"
#include "util/TextConversion.h"

namespace kw::security {

namespace {

constexpr int32_t MaxBufferSize = std::numeric_limits<int32_t>::max();

int32_t ByteCount(size_t AUnits, size_t AUnitSize) {
  if (AUnits > static_cast<size_t>(MaxBufferSize) / AUnitSize)
    throw EkwSecurity(u"Data too long for the cipher");
  return static_cast<int32_t>(AUnits * AUnitSize);
}

void WriteUtf16LE(std::u16string_view AText, ThSecuredMemoryStream& AStream) {
  AStream.SetSize(ByteCount(AText.size(), 2));
  StoreUtf16LittleEndian(AStream.Memory(), AText);
}

// An odd last byte becomes a code unit of its own, its high byte zero.
std::u16string ReadUtf16LE(const uint8_t* ABytes, size_t ASize) {
  std::u16string text((ASize + 1) / 2, u'\0');
  for (size_t i = 0; i < ASize; ++i) {
    text[i / 2] = static_cast<char16_t>(text[i / 2] | (char16_t{ABytes[i]} << (8 * (i % 2))));
  }
  return text;
}

void LoadAll(TStream& ASource, ThSecuredMemoryStream& AData) {
  AData.LoadFromStream(ASource);
  if (AData.GetSize() > MaxBufferSize) throw EkwSecurity(u"Data too long for the cipher");
}

}  // namespace

TkwCustomCipher::~TkwCustomCipher() { TkwCustomCipher::ReleaseCipher(); }

void TkwCustomCipher::ReleaseCipher() {
  FKey = nullptr;
  FOwnedKey.reset();
  FBlockLength = 0;
}

void TkwCustomCipher::InitializeCipher(TkwCustomCipherKey* AKey) {
  // Re-keying with the key the cipher already owns keeps it alive.
  std::unique_ptr<TkwCustomCipherKey> kept;
  if (AKey && AKey == FOwnedKey.get()) kept = std::move(FOwnedKey);
  ReleaseCipher();
  FKey = AKey;
  FOwnedKey = std::move(kept);
}

void TkwCustomCipher::InitializeCipher(std::u16string_view APassword, int32_t ACipherKeyLength,
                                       uint32_t ACipherKeyFlags) {
  std::unique_ptr<TkwCustomCipherKey> key = Provider() ? Provider()->CreateCipherKey() : nullptr;
  // A cipher that silently stayed unkeyed would pass the data on in the clear.
  if (!key) throw EkwSecurity(u"Error in InitializeCipher(). The cipher has no security provider.");
  key->InitializeKey(APassword, CipherType(), ACipherKeyFlags,
                     ACipherKeyLength == 0 ? KeyLength() : ACipherKeyLength);
  try {
    InitializeCipher(key.get());
  } catch (...) {
    ReleaseCipher();
    throw;
  }
  FOwnedKey = std::move(key);
}

void TkwCustomCipher::Encode(const uint8_t* AData, int32_t ASize, ThSecuredMemoryStream& AResult) {
  int32_t destSize = ASize;
  EncodeBuffer(nullptr, nullptr, ASize, destSize, true);
  AResult.SetSize(std::max(destSize, 0));
  if (destSize <= 0) return;
  int32_t written = destSize;
  if (!EncodeBuffer(AData, AResult.Memory(), ASize, written, true)) {
    throw EkwSecurity(u"Error in EncodeBuffer(). The data could not be enciphered.");
  }
  AResult.SetSize(std::clamp(written, 0, destSize));
}

std::u16string TkwCustomCipher::EncodeString(std::u16string_view AValue) {
  ThSecuredMemoryStream plain, encrypted;
  WriteUtf16LE(AValue, plain);
  Encode(plain.Memory(), static_cast<int32_t>(plain.GetSize()), encrypted);
  return ReadUtf16LE(encrypted.Memory(), static_cast<size_t>(encrypted.GetSize()));
}

std::u16string TkwCustomCipher::DecodeString(std::u16string_view AValue) {
  ThSecuredMemoryStream encrypted, plain;
  WriteUtf16LE(AValue, encrypted);
  int32_t size = static_cast<int32_t>(encrypted.GetSize());
  plain.SetSize(size);
  if (size > 0) DecodeBuffer(encrypted.Memory(), plain.Memory(), size, true);
  size = std::clamp<int32_t>(size, 0, static_cast<int32_t>(plain.GetSize()));
  return ReadUtf16LE(plain.Memory(), static_cast<size_t>(size) & ~size_t{1});
}

std::string TkwCustomCipher::EncodeStringA(std::string_view AValue) {
  ThSecuredMemoryStream encrypted;
  Encode(reinterpret_cast<const uint8_t*>(AValue.data()), ByteCount(AValue.size(), 1), encrypted);
  return {reinterpret_cast<const char*>(encrypted.Memory()), static_cast<size_t>(encrypted.GetSize())};
}

std::string TkwCustomCipher::DecodeStringA(std::string_view AValue) {
  int32_t size = ByteCount(AValue.size(), 1);
  ThSecuredMemoryStream plain;
  plain.SetSize(size);
  if (size > 0) DecodeBuffer(AValue.data(), plain.Memory(), size, true);
  size = std::clamp<int32_t>(size, 0, static_cast<int32_t>(plain.GetSize()));
  return {reinterpret_cast<const char*>(plain.Memory()), static_cast<size_t>(size)};
}

std::u16string TkwCustomCipher::DecodeStringAsAnsi(std::u16string_view AValue) {
  std::string ansi = UnicodeToAnsi(AValue);
  std::string plain = DecodeStringA(ansi);
  std::u16string result = AnsiToUnicode(plain);
  SecureClear(ansi);
  SecureClear(plain);
  return result;
}

void TkwCustomCipher::EncodeStream(TStream* AStream, TStream* AEncryptedStream) {
  if (!AStream || !AEncryptedStream) return;
  ThSecuredMemoryStream plain, encrypted;
  LoadAll(*AStream, plain);
  Encode(plain.Memory(), static_cast<int32_t>(plain.GetSize()), encrypted);
  AEncryptedStream->WriteBuffer(encrypted.Memory(), encrypted.GetSize());
}

void TkwCustomCipher::DecodeStream(TStream* AEncryptedStream, TStream* AStream) {
  if (!AEncryptedStream || !AStream) return;
  ThSecuredMemoryStream encrypted, plain;
  LoadAll(*AEncryptedStream, encrypted);
  int32_t size = static_cast<int32_t>(encrypted.GetSize());
  plain.SetSize(size);
  if (size > 0) DecodeBuffer(encrypted.Memory(), plain.Memory(), size, true);
  size = std::clamp<int32_t>(size, 0, static_cast<int32_t>(plain.GetSize()));
  AStream->WriteBuffer(plain.Memory(), size);
}

}  // namespace kw::security
