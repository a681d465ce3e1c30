#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "security/CipherKey.h"
#include "security/SecurityObjects.h"
#include "util/SecuredMemoryStream.h"
#include "util/Streams.h"

namespace kw::security {

// A cipher of one type, keyed by a password or a key. Subclasses implement the buffer
// operations; the string and stream operations are built on them. Not for sharing
// between threads.
class TkwCustomCipher : public TkwCipherInfo {
 public:
  explicit TkwCustomCipher(TkwCustomSecurityProvider* AProvider, uint32_t ACipherType = 0)
      : TkwCipherInfo(AProvider, ACipherType) {}
  ~TkwCustomCipher() override;

  int32_t BlockLength() const { return FBlockLength; }
  TkwCustomCipherKey* Key() const { return FKey; }
  // True when the cipher owns its key (it made it from a password).
  bool FreeKey() const { return FOwnedKey != nullptr; }

  // Forgets the key (freeing it when owned); the cipher then copies data unchanged.
  virtual void ReleaseCipher();
  // Keys the cipher with AKey, which it does not own and which must outlive it or the
  // next InitializeCipher. A key held before is released first.
  virtual void InitializeCipher(TkwCustomCipherKey* AKey);
  // Keys the cipher with a key of its own, derived from APassword; a key length of 0
  // means this cipher's KeyLength. Raises EkwSecurity for a cipher without a provider.
  void InitializeCipher(std::u16string_view APassword, int32_t ACipherKeyLength = 0,
                        uint32_t ACipherKeyFlags = 0);

  // When ADestSize is smaller than the output needs: sets it to the needed size and
  // returns false. Otherwise, with both buffers given, enciphers ASourceSize bytes from
  // ASource into ADest, sets ADestSize and returns true; false when a buffer is missing.
  virtual bool EncodeBuffer(const void* ASource, void* ADest, int32_t ASourceSize, int32_t& ADestSize,
                            bool AIsFinal) = 0;
  // Deciphers ADataSize bytes and leaves the number of plain bytes in ADataSize.
  virtual void DecodeBuffer(const void* ASource, void* ADest, int32_t& ADataSize, bool AIsFinal) = 0;

  // Over the UTF-16LE bytes of the text; the result holds the output bytes as code units.
  std::u16string EncodeString(std::u16string_view AValue);
  std::u16string DecodeString(std::u16string_view AValue);
  std::string EncodeStringA(std::string_view AValue);
  std::string DecodeStringA(std::string_view AValue);
  // Deciphers a value that travelled as system ANSI text.
  std::u16string DecodeStringAsAnsi(std::u16string_view AValue);

  // Enciphers all of AStream (from its start) and writes the result to AEncryptedStream
  // at its position. Nothing happens unless both streams are given.
  void EncodeStream(TStream* AStream, TStream* AEncryptedStream);
  void DecodeStream(TStream* AEncryptedStream, TStream* AStream);

 protected:
  void SetBlockLength(int32_t AValue) { FBlockLength = AValue; }

 private:
  // The output bytes of enciphering ASize bytes at AData; both copies are secured.
  void Encode(const uint8_t* AData, int32_t ASize, ThSecuredMemoryStream& AResult);

  TkwCustomCipherKey* FKey = nullptr;
  std::unique_ptr<TkwCustomCipherKey> FOwnedKey;
  int32_t FBlockLength = 0;
};

}  // namespace kw::security
