#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "metro_ui/AccountRecords.h"

// An account's fields as plain values, to build accounts from and to compare them with.
namespace kw::metro_ui::test {

struct TLoginValues {
  std::u16string ID, Login, Password;
  friend bool operator==(const TLoginValues&, const TLoginValues&) = default;
};

struct TAccountValues {
  std::u16string ID, Link, Name, AutoSubmitLoginID;
  bool AutoSubmit = false;
  std::vector<TLoginValues> Logins;
  friend bool operator==(const TAccountValues&, const TAccountValues&) = default;
};

inline void PrintTo(const TAccountValues& AValues, std::ostream* AOut) {
  *AOut << "account " << testing::PrintToString(AValues.ID) << " with " << AValues.Logins.size() << " logins";
}

inline std::unique_ptr<TMetroLogin> MakeLogin(const TLoginValues& AValues) {
  auto login = std::make_unique<TMetroLogin>();
  login->SetID(AValues.ID);
  login->SetLogin(AValues.Login);
  login->SetPassword(AValues.Password);
  return login;
}

inline std::unique_ptr<TMetroAccount> MakeAccount(const TAccountValues& AValues) {
  auto account = std::make_unique<TMetroAccount>();
  account->SetID(AValues.ID);
  account->SetLink(AValues.Link);
  account->SetName(AValues.Name);
  account->SetAutoSubmitLoginID(AValues.AutoSubmitLoginID);
  account->SetAutoSubmit(AValues.AutoSubmit);
  for (const auto& login : AValues.Logins) account->AddLogin(MakeLogin(login));
  return account;
}

inline TAccountValues ValuesOf(const TMetroAccount& AAccount) {
  TAccountValues values{AAccount.ID(),         AAccount.Link(),
                        AAccount.Name(),       AAccount.AutoSubmitLoginID(),
                        AAccount.AutoSubmit(), {}};
  for (int32_t i = 0; i < AAccount.LoginsCount(); ++i) {
    const TMetroLogin& login = AAccount.Logins(i);
    values.Logins.push_back({login.ID(), login.Login(), login.Password()});
  }
  return values;
}

}  // namespace kw::metro_ui::test
