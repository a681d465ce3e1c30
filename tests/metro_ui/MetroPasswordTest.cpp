#include "metro_ui/MetroPassword.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "metro_ui/MessageWire.h"
#include "metro_ui/MetroMessages.h"
#include "security/CpxProvider.h"
#include "security/SecurityProviders.h"
#include "util/ScopeExit.h"

namespace kw::metro_ui {
namespace {

using security::EkwSecurity;
using security::TkwCustomSecurityProvider;

// A cipher that counts its instances, of a provider whose keys cannot be derived.
class TCountingCipher final : public security::TkwCustomCipher {
 public:
  TCountingCipher(TkwCustomSecurityProvider* AProvider, uint32_t ACipherType)
      : TkwCustomCipher(AProvider, ACipherType) {
    ++Alive;
  }
  ~TCountingCipher() override { --Alive; }
  bool EncodeBuffer(const void*, void*, int32_t, int32_t&, bool) override { return false; }
  void DecodeBuffer(const void*, void*, int32_t&, bool) override {}
  static inline int Alive = 0;
};

class TFailingKey final : public security::TkwCustomCipherKey {
 public:
  using TkwCustomCipherKey::TkwCustomCipherKey;
  void SaveToStream(TStream&) const override {}

 protected:
  void DeriveKey(std::u16string_view, uint32_t) override { throw EkwSecurity(u"no key today"); }
  void ReadKey(TStream&) override {}
  std::unique_ptr<TkwCustomCipherKey> CreateInstance() const override {
    return std::make_unique<TFailingKey>(Provider());
  }
};

class TFailingKeyProvider final : public TkwCustomSecurityProvider {
 public:
  explicit TFailingKeyProvider(std::u16string AName) : TkwCustomSecurityProvider(std::move(AName)) {
    AddCipherInfo(std::make_unique<security::TkwCipherInfo>(this, 0));
  }
  security::TkwCipherClass CipherClass() const override {
    return [](TkwCustomSecurityProvider* AProvider,
              uint32_t AType) -> std::unique_ptr<security::TkwCustomCipher> {
      return std::make_unique<TCountingCipher>(AProvider, AType);
    };
  }
  std::unique_ptr<security::TkwCustomCipherKey> CreateCipherKey() override {
    return std::make_unique<TFailingKey>(this);
  }
  std::unique_ptr<security::TkwCustomHash> CreateHash() override { return nullptr; }
};

// A provider without the cipher type it names as its default.
class TNoCipherProvider final : public TkwCustomSecurityProvider {
 public:
  using TkwCustomSecurityProvider::TkwCustomSecurityProvider;
  security::TkwCipherClass CipherClass() const override { return nullptr; }
  std::unique_ptr<security::TkwCustomCipherKey> CreateCipherKey() override { return nullptr; }
  std::unique_ptr<security::TkwCustomHash> CreateHash() override { return nullptr; }
};

// Makes the provider of that name the default, adding it first when it is not there yet.
template <class TProvider>
void UseProvider(std::u16string_view AName) {
  TkwCustomSecurityProvider* provider = nullptr;
  if (!security::SecurityProviders().Find(AName, provider)) {
    provider = security::SecurityProviders().AddProvider(std::make_unique<TProvider>(std::u16string(AName)));
  }
  provider->SetAsDefault();
}

class MetroPassword : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterMetroMessages();
    security::RegisterCpxSecurityProvider();
  }
  void TearDown() override { security::SetDefaultProviderName(security::CpxSecurityProviderName); }
};

TEST_F(MetroPassword, TheSettingIsABracedGuid) {
  const std::u16string_view password = MetroCipherPassword();
  ASSERT_EQ(password.size(), 38u);
  EXPECT_EQ(password.front(), u'{');
  EXPECT_EQ(password.back(), u'}');
  for (size_t i : {9u, 14u, 19u, 24u}) EXPECT_EQ(password[i], u'-') << i;
}

// Code units from the hexadecimal form of their UTF-16LE bytes.
std::u16string UnitsFromHex(std::string_view AHex) {
  std::u16string units;
  for (size_t i = 0; i + 4 <= AHex.size(); i += 4) {
    const auto low = std::stoi(std::string(AHex.substr(i, 2)), nullptr, 16);
    const auto high = std::stoi(std::string(AHex.substr(i + 2, 2)), nullptr, 16);
    units.push_back(static_cast<char16_t>(low | high << 8));
  }
  return units;
}

TEST_F(MetroPassword, TheDefaultSettingEnciphersAsTheMainProcessDeciphers) {
  if (MetroCipherPassword() != u"{BD2935A4-E02A-4D8F-95EF-8C6FE48BB691}") GTEST_SKIP() << "another setting";
  // Built by tests/security/cipher/cts_vectors.py from openssl AES-256 block encryptions:
  // the key is the first 32 bytes of RIPEMD-320 over the UTF-16LE bytes of the setting,
  // 7e1c0dc6...51fe21c4; the data are the UTF-16LE bytes of the text.
  const std::u16string enciphered =
      UnitsFromHex("843ffde2d702a8317d29d1bea56ff5d2576af05638b3ef9f0caacd7a73395db026a3");
  EXPECT_EQ(EncodeMetroPassword(u"Master password 1"), enciphered);
  EXPECT_EQ(DecodeMetroPassword(enciphered), u"Master password 1");
  TkwmMetroUnlockMessage message;
  message.SetPassword(u"Master password 1");
  EXPECT_EQ(
      dynamic_cast<transport::TtsStringProperty&>(*message.Properties().GetProperty(u"Password")).Value(),
      enciphered);
}

TEST_F(MetroPassword, TheUnlockPasswordDiffersOnTheWireAndReadsBackAsTyped) {
  for (const std::u16string& text : {std::u16string(u"Master password 1"), std::u16string(u"x"),
                                     std::u16string(u"\U0001F511 \xD800"), std::u16string(40, u'a')}) {
    SCOPED_TRACE(testing::PrintToString(text));
    TkwmMetroUnlockMessage message;
    message.SetPassword(text);
    const auto& raw =
        dynamic_cast<transport::TtsStringProperty&>(*message.Properties().GetProperty(u"Password"));
    EXPECT_NE(raw.Value(), text);
    EXPECT_EQ(raw.Value().size(), text.size());
    EXPECT_EQ(message.Password(), text);
    const auto received = test::ReceivedAs(message);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->Password(), text);
  }
}

TEST_F(MetroPassword, AnEmptyPasswordStaysEmptyAndUntouched) {
  TkwmMetroUnlockMessage message;
  message.SetPassword(u"");
  EXPECT_EQ(message.Password(), u"");
  EXPECT_EQ(test::Sent(message), test::Block({}));
}

TEST_F(MetroPassword, AFailedCipherSetUpRaisesAndLeavesNothingBehind) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"no provider of the default name", [] { security::SetDefaultProviderName(u"Nowhere"); }},
      {"the default provider lacks its default cipher",
       [] { UseProvider<TNoCipherProvider>(u"Metro no cipher"); }},
      {"the key cannot be derived", [] { UseProvider<TFailingKeyProvider>(u"Metro failing key"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TkwmMetroUnlockMessage message;
    message.SetPassword(u"first");
    const std::u16string raw = EncodeMetroPassword(u"first");
    message.Properties().GetProperty(u"Password")->SetModified(false);

    c.arrange();
    const auto restore =
        ScopeExit([] { security::SetDefaultProviderName(security::CpxSecurityProviderName); });
    EXPECT_THROW(message.SetPassword(u"second"), EkwSecurity);
    EXPECT_THROW(message.Password(), EkwSecurity);
    EXPECT_THROW(EncodeMetroPassword(u"x"), EkwSecurity);
    EXPECT_THROW(DecodeMetroPassword(u"x"), EkwSecurity);
    EXPECT_EQ(TCountingCipher::Alive, 0);
    // The property holds what it held, and nothing of the new text travels.
    EXPECT_EQ(
        dynamic_cast<transport::TtsStringProperty&>(*message.Properties().GetProperty(u"Password")).Value(),
        raw);
    EXPECT_EQ(test::Sent(message), test::Block({}));
  }
}

}  // namespace
}  // namespace kw::metro_ui
