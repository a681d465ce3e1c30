// Passwords held by records and messages are overwritten before their memory goes back.
// The program looks into every block that is released while a case runs, through the test
// allocation hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "metro_ui/AccountRecords.h"
#include "metro_ui/MetroMessages.h"
#include "security/CpxProvider.h"
#include "support/AllocationHooks.h"
#include "util/Exceptions.h"
#include "util/SecureZero.h"
#include "util/SecuredMemoryStream.h"

namespace {

// What the released blocks are searched for while a case runs, and how often it was found.
const uint8_t* Needle = nullptr;
size_t NeedleSize = 0;
int Found = 0;

void Search(const uint8_t* ABlock, size_t ASize) {
  if (std::search(ABlock, ABlock + ASize, Needle, Needle + NeedleSize) != ABlock + ASize) ++Found;
}

// Searches every block released until it goes for the first ASize bytes at ANeedle.
class TSearch {
 public:
  TSearch(const void* ANeedle, size_t ASize) {
    Found = 0;
    Needle = static_cast<const uint8_t*>(ANeedle);
    NeedleSize = ASize;
    kw::test::SetReleaseObserver(&Search);
  }
  ~TSearch() { kw::test::SetReleaseObserver(nullptr); }
  TSearch(const TSearch&) = delete;
  TSearch& operator=(const TSearch&) = delete;
};

}  // namespace

namespace kw::metro_ui {
namespace {

// Long enough for the heap; never released while cases run.
const std::u16string Secret = u"S3cret-Passw0rd that lives on the heap";
const std::u16string Other = u"another password, longer than the secret one, to make it grow";

std::unique_ptr<TMetroAccount> SecretAccount() {
  auto account = std::make_unique<TMetroAccount>();
  account->SetID(u"acc");
  for (int i = 0; i < 3; ++i) {
    auto login = std::make_unique<TMetroLogin>();
    login->SetID(u"L");
    login->SetLogin(u"user");
    login->SetPassword(Secret);
    account->AddLogin(std::move(login));
  }
  return account;
}

// The record of SecretAccount, in a stream that wipes itself.
std::unique_ptr<ThSecuredMemoryStream> SecretRecord() {
  auto record = std::make_unique<ThSecuredMemoryStream>();
  SecretAccount()->SaveToStream(*record);
  record->SetPosition(0);
  return record;
}

TEST(SecretWipe, NoReleasedBlockHoldsAPassword) {
  security::RegisterCpxSecurityProvider();
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"a login freed", [] { TMetroLogin().SetPassword(Secret); }},
      {"a password replaced by a longer one",
       [] {
         TMetroLogin login;
         login.SetPassword(Secret);
         login.SetPassword(Other);
       }},
      {"a password replaced by a shorter one",
       [] {
         TMetroLogin login;
         login.SetPassword(Secret);
         login.SetPassword(u"short");
       }},
      {"an account freed with its logins", [] { SecretAccount(); }},
      {"an account loaded over its logins",
       [] {
         const auto account = SecretAccount();
         TMetroAccount empty;
         ThSecuredMemoryStream record;
         empty.SaveToStream(record);
         record.SetPosition(0);
         account->LoadFromStream(record);
       }},
      {"an account loaded from a record, cloned and assigned",
       [] {
         const auto record = SecretRecord();
         TMetroAccount account;
         account.LoadFromStream(*record);
         account.Clone();
         TMetroAccount assigned;
         assigned.Assign(account);
       }},
      {"a record that ends inside a login",
       [] {
         const auto record = SecretRecord();
         record->SetSize(record->GetSize() - 4);
         TMetroAccount account;
         EXPECT_THROW(account.LoadFromStream(*record), EReadError);
       }},
      {"a choose-login message with its decoded account",
       [] {
         TkwmChooseLogin message;
         message.SetAccount(SecretAccount().get());
         message.Account();
         message.SetAccount(SecretAccount().get());
         message.Account();
       }},
      {"a choose-login message whose record does not decode",
       [] {
         TkwmChooseLogin message;
         message.SetAccount(SecretAccount().get());
         auto& record =
             dynamic_cast<transport::TtsStreamProperty&>(*message.Properties().GetProperty(u"Account"));
         record.Value().SetSize(record.Value().GetSize() - 4);
         EXPECT_THROW(message.Account(), EReadError);
       }},
      {"a report's password",
       [] {
         TkwmMetroInvokedEvent message;
         message.SetPassword(Secret);
       }},
      {"the unlock password, set and read back",
       [] {
         TkwmMetroUnlockMessage message;
         message.SetPassword(Secret);
         std::u16string read = message.Password();
         EXPECT_EQ(read, Secret);
         SecureClear(read);
       }},
  };
  // Part of the secret is enough to give it away.
  const auto* secretBytes = reinterpret_cast<const uint8_t*>(Secret.data());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      const TSearch search(secretBytes, 12);
      c.run();
    }
    EXPECT_EQ(Found, 0);
  }
}

TEST(SecretWipe, TheSearchFindsAPasswordLeftInAReleasedBlock) {
  {
    const TSearch search(Secret.data(), 12);
    const std::u16string copy = Secret;
  }
  EXPECT_EQ(Found, 1);
}

}  // namespace
}  // namespace kw::metro_ui
