#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "security/SecurityObjects.h"
#include "util/Streams.h"

namespace kw::security {

// Cipher key flag: derive the key from the password's system ANSI bytes instead of its
// UTF-16LE bytes (the obsolete key form).
constexpr uint32_t ckfObsoleteAnsiKey = 2;

// Key material derived from a password for one cipher type, with descriptive hashes that
// let two keys be compared without comparing their material. Subclasses hold the
// material and wipe it when cleared or destroyed.
class TkwCustomCipherKey {
 public:
  explicit TkwCustomCipherKey(TkwCustomSecurityProvider* AProvider) : FProvider(AProvider) {}
  virtual ~TkwCustomCipherKey();
  TkwCustomCipherKey(const TkwCustomCipherKey&) = delete;
  TkwCustomCipherKey& operator=(const TkwCustomCipherKey&) = delete;

  TkwCustomSecurityProvider* Provider() const { return FProvider; }
  bool PasswordEmpty() const { return FPasswordEmpty; }
  const std::string& PasswordHash() const { return FPasswordHash; }
  const std::string& KeyHash() const { return FKeyHash; }
  bool IsObsoleteKey() const { return FIsObsoleteKey; }
  uint32_t CipherType() const { return FCipherType; }
  int32_t CipherKeyLength() const { return FCipherKeyLength; }
  void SetCipherKeyLength(int32_t AValue) { FCipherKeyLength = AValue; }

  // Replaces whatever the key held by material derived from APassword.
  void InitializeKey(std::u16string_view APassword, uint32_t ACipherType, uint32_t ACipherKeyFlags,
                     int32_t ACipherKeyLength);
  // Replaces the material by what SaveToStream wrote; the key then counts as one from a
  // non-empty password. Raises EReadError for a truncated or malformed key.
  void LoadFromStream(TStream& AStream);
  virtual void SaveToStream(TStream& AStream) const = 0;

  // Copies the seven descriptive fields (not the material); nothing for nothing.
  void Assign(const TkwCustomCipherKey* ASource);
  // A key of the same class, provider and cipher type with the same material and fields.
  std::unique_ptr<TkwCustomCipherKey> Clone() const;
  // True when ADestination is given and all descriptive fields are equal.
  bool Compare(const TkwCustomCipherKey* ADestination) const;

  // The provider's hash (nothing without a provider).
  virtual std::unique_ptr<TkwCustomHash> CreateKeyHash() const;
  // Wipes the hash texts; subclasses also release their material.
  virtual void ClearKey();

 protected:
  virtual void DeriveKey(std::u16string_view APassword, uint32_t ACipherKeyFlags) = 0;
  virtual void BeforeLoad() {}
  virtual void ReadKey(TStream& AStream) = 0;
  // An empty key of the same class and provider.
  virtual std::unique_ptr<TkwCustomCipherKey> CreateInstance() const = 0;

  void SetPasswordHash(std::string AHash) { FPasswordHash = std::move(AHash); }
  void SetObsoleteKey(bool AValue) { FIsObsoleteKey = AValue; }

 private:
  void UpdateKeyHash();

  TkwCustomSecurityProvider* FProvider;
  bool FPasswordEmpty = true;
  std::string FPasswordHash;
  std::string FKeyHash;
  bool FIsObsoleteKey = false;
  uint32_t FCipherType = 0;
  int32_t FCipherKeyLength = 0;
};

}  // namespace kw::security
