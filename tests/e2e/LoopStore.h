#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

// The password store the loop is played with, as kwcore.exe keeps it for the scene, the
// tests and the timing program alike: the sign-in application's account with three logins,
// and the master password that unlocks it.
namespace kw::e2e {

struct TLoopLogin {
  std::u16string_view ID;
  std::u16string_view Login;
  std::u16string_view Password;
};

struct TLoopStore {
  static constexpr std::u16string_view MasterPassword = u"correct horse battery staple";
  static constexpr std::u16string_view WrongMasterPassword = u"correct horse";
  static constexpr std::u16string_view UnlockError = u"The master password is not correct";
  static constexpr std::u16string_view AccountID = u"contoso-mail";
  static constexpr std::u16string_view AccountName = u"Contoso Mail";
  static constexpr TLoopLogin Logins[] = {
      {u"L1", u"alice@contoso.com", u"alice-Pa55"},
      {u"L2", u"bob@contoso.com", u"bob-Pa55"},
      {u"L3", u"carol@contoso.com", u"carol-Pa55"},
  };
};

// kwcore.exe's scenario: the store above for the sign-in application's Link, played as the
// main process's side of the loop; ALocked starts it locked.
nlohmann::json LoopScenario(bool ALocked);

}  // namespace kw::e2e
