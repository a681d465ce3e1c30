#include "security/SecurityProviders.h"

#include <algorithm>

#include "util/TextConversion.h"
#include "util/TextFormat.h"

namespace kw::security {

namespace {

// Process-wide state, touched only under the singleton lock.
std::u16string& DefaultName() {
  static std::u16string name;
  return name;
}

}  // namespace

bool TkwCustomSecurityProvider::IsDefault() const { return FName == DefaultProviderName(); }

void TkwCustomSecurityProvider::SetAsDefault() { SetDefaultProviderName(FName); }

TkwCipherInfo* TkwCustomSecurityProvider::AddCipherInfo(std::unique_ptr<TkwCipherInfo> AItem) {
  if (!AItem) return nullptr;
  FCipherInfoList.push_back(std::move(AItem));
  return FCipherInfoList.back().get();
}

TkwCipherInfo* TkwCustomSecurityProvider::GetCipherInfo(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= CipherInfoCount()) return nullptr;
  return FCipherInfoList[static_cast<size_t>(AIndex)].get();
}

bool TkwCustomSecurityProvider::FindCipherInfo(uint32_t ACipherType, TkwCipherInfo*& ACipherInfo) const {
  for (const auto& info : FCipherInfoList) {
    if (info->CipherType() == ACipherType) {
      ACipherInfo = info.get();
      return true;
    }
  }
  ACipherInfo = nullptr;
  return false;
}

bool TkwCustomSecurityProvider::HasCipherInfo(uint32_t ACipherType) const {
  TkwCipherInfo* info = nullptr;
  return FindCipherInfo(ACipherType, info);
}

bool TkwCustomSecurityProvider::CreateCipher(uint32_t ACipherType,
                                             std::unique_ptr<TkwCustomCipher>& ACipher) {
  TkwCipherInfo* info = nullptr;
  const TkwCipherClass cipherClass = CipherClass();
  if (!FindCipherInfo(ACipherType, info) || !cipherClass) {
    ACipher.reset();
    return false;
  }
  ACipher = cipherClass(this, ACipherType);
  ACipher->Assign(info);
  return true;
}

TkwCustomSecurityProvider* TkwSecurityProviderList::AddProvider(
    std::unique_ptr<TkwCustomSecurityProvider> AProvider) {
  TLockGuard guard(*this);
  if (!AProvider) return nullptr;
  FList.push_back(std::move(AProvider));
  return FList.back().get();
}

bool TkwSecurityProviderList::Find(std::u16string_view AProviderName, TkwCustomSecurityProvider*& AProvider) {
  TLockGuard guard(*this);
  for (const auto& provider : FList) {
    if (SameText(provider->Name(), AProviderName)) {
      AProvider = provider.get();
      return true;
    }
  }
  AProvider = nullptr;
  return false;
}

TkwCustomSecurityProvider* TkwSecurityProviderList::GetProvider(int32_t AIndex) {
  TLockGuard guard(*this);
  if (AIndex < 0 || static_cast<size_t>(AIndex) >= FList.size()) return nullptr;
  return FList[static_cast<size_t>(AIndex)].get();
}

int32_t TkwSecurityProviderList::ProviderCount() {
  TLockGuard guard(*this);
  return static_cast<int32_t>(FList.size());
}

TkwSecurityProviderList& SecurityProviders() {
  static std::unique_ptr<TkwSecurityProviderList> list;
  TLockableObject::TLockGuard guard(SingletonLock());
  if (!list) list = std::make_unique<TkwSecurityProviderList>();
  return *list;
}

std::u16string DefaultProviderName() {
  TLockableObject::TLockGuard guard(SingletonLock());
  return DefaultName();
}

void SetDefaultProviderName(std::u16string_view AName) {
  TLockableObject::TLockGuard guard(SingletonLock());
  DefaultName() = AName;
}

std::unique_ptr<TkwCustomCipher> kwCreateDefaultCipher() {
  const std::u16string name = DefaultProviderName();
  TkwCustomSecurityProvider* provider = nullptr;
  if (!SecurityProviders().Find(name, provider)) {
    throw EkwSecurity(
        Format(u"Error in kwCreateDefaultCipher(). Cann't find default security provider <%s>.", {name}));
  }
  std::unique_ptr<TkwCustomCipher> cipher;
  if (!provider->CreateCipher(provider->DefaultCipherType(), cipher)) {
    throw EkwSecurity(
        Format(u"Error in kwCreateDefaultCipher(). Cann't create default cipher #%d of provider <%s>.",
               {provider->DefaultCipherType(), provider->Name()}));
  }
  return cipher;
}

}  // namespace kw::security
