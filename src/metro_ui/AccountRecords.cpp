#include "metro_ui/AccountRecords.h"

#include "util/BinaryStream.h"
#include "util/SecureZero.h"
#include "util/SecuredMemoryStream.h"
#include "util/TextFormat.h"

namespace kw::metro_ui {

namespace {

// Replaces a secret text, overwriting the old one first. The new value is copied before
// the old one goes, as AValue may be part of it.
void ReplaceSecret(std::u16string& ATarget, std::u16string_view AValue) {
  std::u16string value(AValue);
  const auto clearValue = ClearOnExit(value);
  SecureClear(ATarget);
  ATarget = value;
}

}  // namespace

TMetroLogin::~TMetroLogin() { SecureClear(FPassword); }

void TMetroLogin::SetPassword(std::u16string_view AValue) { ReplaceSecret(FPassword, AValue); }

void TMetroLogin::SaveToStream(TStream& AStream) const {
  ThStream stream(AStream);
  stream.WriteWideString(FID);
  stream.WriteWideString(FLogin);
  stream.WriteWideString(FPassword);
}

void TMetroLogin::LoadFromStream(TStream& AStream) {
  ThStream stream(AStream);
  FID = stream.ReadWideString();
  FLogin = stream.ReadWideString();
  std::u16string password = stream.ReadWideString();
  const auto clearPassword = ClearOnExit(password);
  ReplaceSecret(FPassword, password);
}

int32_t TMetroAccount::AddLogin(std::unique_ptr<TMetroLogin> ALogin) {
  if (!ALogin) throw Exception(u"TMetroAccount.AddLogin: no login given");
  FLogins.push_back(std::move(ALogin));
  return LoginsCount() - 1;
}

const TMetroLogin& TMetroAccount::Logins(int32_t AIndex) const { return *FLogins[CheckedIndex(AIndex)]; }

TMetroLogin& TMetroAccount::Logins(int32_t AIndex) { return *FLogins[CheckedIndex(AIndex)]; }

size_t TMetroAccount::CheckedIndex(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= LoginsCount())
    throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  return static_cast<size_t>(AIndex);
}

bool TMetroAccount::FindLogin(std::u16string_view AID, const TMetroLogin*& ALogin) const {
  for (const auto& login : FLogins) {
    if (login->ID() == AID) {
      ALogin = login.get();
      return true;
    }
  }
  ALogin = nullptr;
  return false;
}

void TMetroAccount::SaveToStream(TStream& AStream) const {
  ThStream stream(AStream);
  stream.WriteWideString(FID);
  stream.WriteWideString(FLink);
  stream.WriteWideString(FName);
  stream.WriteWideString(FAutoSubmitLoginID);
  stream.WriteBoolean(FAutoSubmit);
  stream.WriteInteger(LoginsCount());
  for (const auto& login : FLogins) login->SaveToStream(AStream);
}

void TMetroAccount::LoadFromStream(TStream& AStream) {
  FLogins.clear();
  ThStream stream(AStream);
  FID = stream.ReadWideString();
  FLink = stream.ReadWideString();
  FName = stream.ReadWideString();
  FAutoSubmitLoginID = stream.ReadWideString();
  FAutoSubmit = stream.ReadBoolean();
  // The count comes from another process: logins are appended as they are read, so a
  // count the stream cannot hold costs nothing before the read error.
  const int32_t count = stream.ReadInteger();
  for (int32_t i = 0; i < count; ++i) {
    auto login = std::make_unique<TMetroLogin>();
    login->LoadFromStream(AStream);
    AddLogin(std::move(login));
  }
}

void TMetroAccount::Assign(const TMetroAccount& ASource) {
  ThSecuredMemoryStream record;
  ASource.SaveToStream(record);
  record.SetPosition(0);
  LoadFromStream(record);
}

std::unique_ptr<TMetroAccount> TMetroAccount::Clone() const {
  auto clone = std::make_unique<TMetroAccount>();
  clone->Assign(*this);
  return clone;
}

}  // namespace kw::metro_ui
