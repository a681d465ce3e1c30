#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/Exceptions.h"
#include "util/Streams.h"

// The account the main process sends when the user is to pick one of its logins, and its
// binary record. The main process writes the record and this program reads it (and writes
// it when it builds the same message), so the format is fixed to the byte: text items are
// a signed 32-bit count of UTF-16 code units and the units, little-endian throughout, with
// no magic, version or overall length, so a record may be followed by other data.
namespace kw::metro_ui {

// An index outside a list's items.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

// One login of an account. Its record is ID, Login, Password, in that order.
class TMetroLogin {
 public:
  TMetroLogin() = default;
  // The password is overwritten before its memory is released.
  ~TMetroLogin();
  TMetroLogin(const TMetroLogin&) = delete;
  TMetroLogin& operator=(const TMetroLogin&) = delete;

  // Opaque to this program and compared exactly.
  const std::u16string& ID() const { return FID; }
  void SetID(std::u16string_view AValue) { FID = AValue; }
  // In clear text. A password that is replaced is overwritten first.
  const std::u16string& Password() const { return FPassword; }
  void SetPassword(std::u16string_view AValue);
  const std::u16string& Login() const { return FLogin; }
  void SetLogin(std::u16string_view AValue) { FLogin = AValue; }

  // At the stream's position; reading raises EReadError when the stream ends inside the
  // record.
  void SaveToStream(TStream& AStream) const;
  void LoadFromStream(TStream& AStream);

 private:
  std::u16string FID;
  std::u16string FPassword;
  std::u16string FLogin;
};

// An account with its logins, which it owns, in the order received. The record is ID,
// Link, Name, AutoSubmitLoginID, AutoSubmit (one byte), the login count and the logins.
// Nothing else is checked: empty identifiers, logins sharing an ID and an
// AutoSubmitLoginID that names no login are all kept as they are.
class TMetroAccount {
 public:
  TMetroAccount() = default;
  TMetroAccount(const TMetroAccount&) = delete;
  TMetroAccount& operator=(const TMetroAccount&) = delete;

  // Appends the login, which the account then owns, and returns its index. A null login
  // raises an error.
  int32_t AddLogin(std::unique_ptr<TMetroLogin> ALogin);
  // Raises EListError for an index outside 0 to LoginsCount - 1.
  const TMetroLogin& Logins(int32_t AIndex) const;
  TMetroLogin& Logins(int32_t AIndex);
  int32_t LoginsCount() const { return static_cast<int32_t>(FLogins.size()); }
  // The first login, from index 0 up, whose ID equals AID exactly (letter case and length
  // included); false and a null ALogin when there is none.
  bool FindLogin(std::u16string_view AID, const TMetroLogin*& ALogin) const;

  const std::u16string& Link() const { return FLink; }
  void SetLink(std::u16string_view AValue) { FLink = AValue; }
  bool AutoSubmit() const { return FAutoSubmit; }
  void SetAutoSubmit(bool AValue) { FAutoSubmit = AValue; }
  const std::u16string& ID() const { return FID; }
  void SetID(std::u16string_view AValue) { FID = AValue; }
  // The login to use when no other choice is made.
  const std::u16string& AutoSubmitLoginID() const { return FAutoSubmitLoginID; }
  void SetAutoSubmitLoginID(std::u16string_view AValue) { FAutoSubmitLoginID = AValue; }
  // Shown in the choose-login dialog.
  const std::u16string& Name() const { return FName; }
  void SetName(std::u16string_view AValue) { FName = AValue; }

  // Writes the record at the stream's position.
  void SaveToStream(TStream& AStream) const;
  // Frees the logins, then reads one record at the stream's position over every field. A
  // login count of zero or less reads as no logins. A stream that ends inside the record
  // raises EReadError; the account then keeps the fields and whole logins read before.
  void LoadFromStream(TStream& AStream);

  // A deep copy through the record; a failed read passes its error on.
  void Assign(const TMetroAccount& ASource);
  // A new account with Assign(*this): its logins are objects of its own.
  std::unique_ptr<TMetroAccount> Clone() const;

 private:
  size_t CheckedIndex(int32_t AIndex) const;

  std::vector<std::unique_ptr<TMetroLogin>> FLogins;
  std::u16string FLink;
  bool FAutoSubmit = false;
  std::u16string FID;
  std::u16string FAutoSubmitLoginID;
  std::u16string FName;
};

}  // namespace kw::metro_ui
