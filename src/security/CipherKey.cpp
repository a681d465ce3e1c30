#include "security/CipherKey.h"

#include "security/SecurityProviders.h"
#include "util/SecureZero.h"
#include "util/SecuredMemoryStream.h"

namespace kw::security {

TkwCustomCipherKey::~TkwCustomCipherKey() {
  // Subclasses wipe their own material; the texts are this class's.
  TkwCustomCipherKey::ClearKey();
}

void TkwCustomCipherKey::ClearKey() {
  SecureClear(FKeyHash);
  SecureClear(FPasswordHash);
}

std::unique_ptr<TkwCustomHash> TkwCustomCipherKey::CreateKeyHash() const {
  return FProvider ? FProvider->CreateHash() : nullptr;
}

void TkwCustomCipherKey::UpdateKeyHash() {
  SecureClear(FKeyHash);
  const std::unique_ptr<TkwCustomHash> hash = CreateKeyHash();
  if (!hash) return;
  ThSecuredMemoryStream stream;
  SaveToStream(stream);
  FKeyHash = hash->CalcBuffer(stream.Memory(), static_cast<int32_t>(stream.GetSize()));
}

void TkwCustomCipherKey::InitializeKey(std::u16string_view APassword, uint32_t ACipherType,
                                       uint32_t ACipherKeyFlags, int32_t ACipherKeyLength) {
  ClearKey();
  FPasswordEmpty = APassword.empty();
  SecureClear(FPasswordHash);
  FIsObsoleteKey = false;
  FCipherType = ACipherType;
  FCipherKeyLength = ACipherKeyLength;
  DeriveKey(APassword, ACipherKeyFlags);
  UpdateKeyHash();
}

void TkwCustomCipherKey::LoadFromStream(TStream& AStream) {
  BeforeLoad();
  ClearKey();
  ReadKey(AStream);
  FPasswordEmpty = false;
  SecureClear(FPasswordHash);
  UpdateKeyHash();
  FIsObsoleteKey = false;
}

void TkwCustomCipherKey::Assign(const TkwCustomCipherKey* ASource) {
  if (!ASource || ASource == this) return;
  FProvider = ASource->FProvider;
  FPasswordEmpty = ASource->FPasswordEmpty;
  FPasswordHash = ASource->FPasswordHash;
  FKeyHash = ASource->FKeyHash;
  FIsObsoleteKey = ASource->FIsObsoleteKey;
  FCipherType = ASource->FCipherType;
  FCipherKeyLength = ASource->FCipherKeyLength;
}

std::unique_ptr<TkwCustomCipherKey> TkwCustomCipherKey::Clone() const {
  std::unique_ptr<TkwCustomCipherKey> clone = CreateInstance();
  clone->FCipherType = FCipherType;
  ThSecuredMemoryStream stream;
  SaveToStream(stream);
  stream.SetPosition(0);
  clone->LoadFromStream(stream);
  clone->Assign(this);
  return clone;
}

bool TkwCustomCipherKey::Compare(const TkwCustomCipherKey* ADestination) const {
  return ADestination && FProvider == ADestination->FProvider &&
         FPasswordEmpty == ADestination->FPasswordEmpty && FPasswordHash == ADestination->FPasswordHash &&
         FKeyHash == ADestination->FKeyHash && FIsObsoleteKey == ADestination->FIsObsoleteKey &&
         FCipherType == ADestination->FCipherType && FCipherKeyLength == ADestination->FCipherKeyLength;
}

}  // namespace kw::security
