#include "LoopStore.h"

#include "PropertyJson.h"
#include "metro/win32/SignInAppProcess.h"

namespace kw::e2e {

using nlohmann::json;

json LoopScenario(bool ALocked) {
  json logins = json::array();
  for (const TLoopLogin& login : TLoopStore::Logins) {
    logins.push_back({{"ID", kwcore::ToUtf8(login.ID)},
                      {"Login", kwcore::ToUtf8(login.Login)},
                      {"Password", kwcore::ToUtf8(login.Password)}});
  }
  return {{"masterPassword", kwcore::ToUtf8(TLoopStore::MasterPassword)},
          {"unlockErrorString", kwcore::ToUtf8(TLoopStore::UnlockError)},
          {"accounts", json::array({{{"ID", kwcore::ToUtf8(TLoopStore::AccountID)},
                                     {"Link", kwcore::ToUtf8(metro::test::TSignInAppProcess::ImagePath())},
                                     {"Name", kwcore::ToUtf8(TLoopStore::AccountName)},
                                     {"AutoSubmitLoginID", "L1"},
                                     {"Logins", logins}}})},
          {"loop", {{"locked", ALocked}}}};
}

}  // namespace kw::e2e
