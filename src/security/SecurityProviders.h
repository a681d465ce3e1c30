#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "security/Cipher.h"
#include "security/CipherKey.h"
#include "security/SecurityObjects.h"
#include "util/LockableObjects.h"

namespace kw::security {

// Makes a cipher of a provider's cipher class for a cipher type.
using TkwCipherClass = std::unique_ptr<TkwCustomCipher> (*)(TkwCustomSecurityProvider* AProvider,
                                                            uint32_t ACipherType);

// A source of ciphers, keys and a hash: a numbered set of cipher types, one of them the
// provider's default.
class TkwCustomSecurityProvider {
 public:
  explicit TkwCustomSecurityProvider(std::u16string AName) : FName(std::move(AName)) {}
  virtual ~TkwCustomSecurityProvider() = default;
  TkwCustomSecurityProvider(const TkwCustomSecurityProvider&) = delete;
  TkwCustomSecurityProvider& operator=(const TkwCustomSecurityProvider&) = delete;

  const std::u16string& Name() const { return FName; }
  int32_t CipherInfoCount() const { return static_cast<int32_t>(FCipherInfoList.size()); }
  // True when Name is the default provider name, letter case included.
  bool IsDefault() const;
  virtual bool IsSupported() const { return true; }
  uint32_t DefaultCipherType() const { return FDefaultCipherType; }

  virtual TkwCipherClass CipherClass() const = 0;
  virtual std::unique_ptr<TkwCustomCipherKey> CreateCipherKey() = 0;
  virtual std::unique_ptr<TkwCustomHash> CreateHash() = 0;

  // Makes this provider's name the default provider name.
  void SetAsDefault();
  // Appends the info (the provider owns it) and returns it.
  TkwCipherInfo* AddCipherInfo(std::unique_ptr<TkwCipherInfo> AItem);
  // nullptr for an index out of range.
  TkwCipherInfo* GetCipherInfo(int32_t AIndex) const;
  // The first info of that type.
  bool FindCipherInfo(uint32_t ACipherType, TkwCipherInfo*& ACipherInfo) const;
  bool HasCipherInfo(uint32_t ACipherType) const;
  // A new, unkeyed cipher of that type with the info's name and key length; false and
  // nothing when the provider has no such type.
  bool CreateCipher(uint32_t ACipherType, std::unique_ptr<TkwCustomCipher>& ACipher);

 protected:
  void SetDefaultCipherType(uint32_t AValue) { FDefaultCipherType = AValue; }

 private:
  std::u16string FName;
  std::vector<std::unique_ptr<TkwCipherInfo>> FCipherInfoList;
  uint32_t FDefaultCipherType = 0;
};

// The providers of the process, in registration order; the list owns them.
class TkwSecurityProviderList : private TInvisibleLockableObject {
 public:
  // Appends the provider, which the list then owns, and returns it.
  TkwCustomSecurityProvider* AddProvider(std::unique_ptr<TkwCustomSecurityProvider> AProvider);
  // The first provider whose name equals AProviderName ignoring letter case.
  bool Find(std::u16string_view AProviderName, TkwCustomSecurityProvider*& AProvider);
  // nullptr for an index out of range.
  TkwCustomSecurityProvider* GetProvider(int32_t AIndex);
  int32_t ProviderCount();

 private:
  std::vector<std::unique_ptr<TkwCustomSecurityProvider>> FList;
};

// The one provider list of the process, made on first use and freed at program end.
TkwSecurityProviderList& SecurityProviders();

// The name of the default provider; empty until a provider is made the default.
std::u16string DefaultProviderName();
void SetDefaultProviderName(std::u16string_view AName);

// A new cipher, owned by the caller and not yet keyed, of the default provider's default
// type. Raises EkwSecurity when there is no such provider or cipher type.
std::unique_ptr<TkwCustomCipher> kwCreateDefaultCipher();

}  // namespace kw::security
