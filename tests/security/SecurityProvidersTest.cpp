#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "security/CpxTestSupport.h"
#include "util/TextConversion.h"

namespace kw::security {
namespace {

TEST(CpxSecurityProvider, RegistersAsTheDefaultWithItsCipherTable) {
  TkwCustomSecurityProvider& provider = test::CpxProvider();
  EXPECT_EQ(provider.Name(), u"Keyward");
  EXPECT_TRUE(provider.IsSupported());
  EXPECT_EQ(provider.DefaultCipherType(), 0u);
  struct Row {
    std::u16string_view name;
    int32_t keyLength;
  };
  const Row rows[] = {{u"AES (Rijndael)", 256}, {u"Blowfish", 448},    {u"Twofish", 256}, {u"Gost", 256},
                      {u"Sapphire II", 8192},   {u"Diamond II", 2048}, {u"FROG", 1000},   {u"SCOP", 384}};
  ASSERT_EQ(provider.CipherInfoCount(), 8);
  for (int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const TkwCipherInfo* info = provider.GetCipherInfo(i);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->CipherType(), static_cast<uint32_t>(i));
    EXPECT_EQ(info->Name(), rows[i].name);
    EXPECT_EQ(info->KeyLength(), rows[i].keyLength);
    EXPECT_EQ(info->IsDefault(), i == 0);
    EXPECT_EQ(info->Provider(), &provider);
  }
  EXPECT_EQ(provider.GetCipherInfo(8), nullptr);
  EXPECT_EQ(provider.GetCipherInfo(-1), nullptr);
  // Registering again adds nothing.
  const int32_t count = SecurityProviders().ProviderCount();
  RegisterCpxSecurityProvider();
  EXPECT_EQ(SecurityProviders().ProviderCount(), count);
}

TEST(CpxSecurityProvider, LookupIgnoresCaseWhileIsDefaultIsExact) {
  TkwCustomSecurityProvider& registered = test::CpxProvider();
  TkwCustomSecurityProvider* found = nullptr;
  ASSERT_TRUE(SecurityProviders().Find(u"KEYWARD", found));
  EXPECT_EQ(found, &registered);
  EXPECT_FALSE(SecurityProviders().Find(u"Keyward2", found));
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(registered.IsDefault());
  EXPECT_FALSE(TkwCpxSecurityProvider(u"KEYWARD").IsDefault());
}

TEST(CpxSecurityProvider, CreatesCiphersOfItsTypesOnly) {
  TkwCustomSecurityProvider& provider = test::CpxProvider();
  std::unique_ptr<TkwCustomCipher> cipher;
  ASSERT_TRUE(provider.CreateCipher(6, cipher));
  EXPECT_EQ(cipher->Name(), u"FROG");
  EXPECT_EQ(cipher->KeyLength(), 1000);
  EXPECT_EQ(cipher->CipherType(), 6u);
  EXPECT_EQ(cipher->Key(), nullptr);
  EXPECT_FALSE(provider.CreateCipher(8, cipher));
  EXPECT_EQ(cipher, nullptr);
  EXPECT_TRUE(provider.HasCipherInfo(7));
  EXPECT_FALSE(provider.HasCipherInfo(8));
}

TEST(CpxSecurityProvider, DefaultCipherIsAnUnkeyedAes) {
  test::CpxProvider();
  const auto cipher = kwCreateDefaultCipher();
  EXPECT_EQ(cipher->Name(), u"AES (Rijndael)");
  EXPECT_EQ(cipher->KeyLength(), 256);
  EXPECT_EQ(cipher->CipherType(), 0u);
  EXPECT_EQ(cipher->Key(), nullptr);
  EXPECT_NE(dynamic_cast<TkwCpxCipher*>(cipher.get()), nullptr);
  // Keyed from a password with key length 0, the key takes the cipher's 256 bits.
  cipher->InitializeCipher(u"password", 0, 0);
  EXPECT_EQ(cipher->Key()->CipherKeyLength(), 256);
}

// A provider with no cipher types at all.
class TEmptyProvider : public TkwCustomSecurityProvider {
 public:
  using TkwCustomSecurityProvider::TkwCustomSecurityProvider;
  TkwCipherClass CipherClass() const override { return nullptr; }
  std::unique_ptr<TkwCustomCipherKey> CreateCipherKey() override { return nullptr; }
  std::unique_ptr<TkwCustomHash> CreateHash() override { return nullptr; }
};

class DefaultCipherErrors : public testing::Test {
 protected:
  void TearDown() override { test::CpxProvider().SetAsDefault(); }
};

TEST_F(DefaultCipherErrors, NoProviderOfTheDefaultName) {
  test::CpxProvider();
  SetDefaultProviderName(u"Nowhere");
  try {
    kwCreateDefaultCipher();
    FAIL() << "no exception";
  } catch (const EkwSecurity& e) {
    EXPECT_EQ(e.Message(),
              u"Error in kwCreateDefaultCipher(). Cann't find default security provider <Nowhere>.");
  }
}

TEST_F(DefaultCipherErrors, DefaultProviderWithoutItsDefaultCipherType) {
  constexpr std::u16string_view name = u"Empty test provider";
  TkwCustomSecurityProvider* provider = nullptr;
  if (!SecurityProviders().Find(name, provider)) {
    provider = SecurityProviders().AddProvider(std::make_unique<TEmptyProvider>(std::u16string(name)));
  }
  provider->SetAsDefault();
  try {
    kwCreateDefaultCipher();
    FAIL() << "no exception";
  } catch (const EkwSecurity& e) {
    EXPECT_EQ(e.Message(),
              u"Error in kwCreateDefaultCipher(). Cann't create default cipher #0 of provider <Empty test "
              u"provider>.");
  }
}

TEST(SecurityProviderList, OwnsItsProvidersInOrder) {
  TkwSecurityProviderList list;
  EXPECT_EQ(list.ProviderCount(), 0);
  TkwCustomSecurityProvider* first = list.AddProvider(std::make_unique<TEmptyProvider>(u"First"));
  TkwCustomSecurityProvider* second = list.AddProvider(std::make_unique<TEmptyProvider>(u"first"));
  EXPECT_EQ(list.AddProvider(nullptr), nullptr);
  EXPECT_EQ(list.ProviderCount(), 2);
  EXPECT_EQ(list.GetProvider(0), first);
  EXPECT_EQ(list.GetProvider(1), second);
  EXPECT_EQ(list.GetProvider(2), nullptr);
  TkwCustomSecurityProvider* found = nullptr;
  ASSERT_TRUE(list.Find(u"FIRST", found));
  EXPECT_EQ(found, first);  // the first match in registration order
}

TEST(CpxHash, GivesRipeMd320AsUpperCaseHex) {
  TkwCpxHash hash(nullptr);
  EXPECT_EQ(hash.Name(), u"RipeMD-320");
  EXPECT_EQ(hash.KeyLength(), 40);
  // RIPEMD-320 of "abc", from its authors' published vectors.
  EXPECT_EQ(hash.CalcStringHashA("abc"),
            "DE4C01B3054F8930A79D09AE738E92301E5A17085BEFFDC1B8D116713E74F82FA942D64CDBC4682D");
  EXPECT_EQ(hash.CalcStringHashW(u"abc"), hash.CalcStringHashA(std::string("a\0b\0c\0", 6)));
  EXPECT_EQ(hash.CalcStringHashW(u"\u20AC"), hash.CalcStringHashA("\xAC\x20"));
  EXPECT_EQ(hash.CalcBuffer(nullptr, 0), hash.CalcStringHashA(""));
  EXPECT_THROW(hash.CalcBuffer(nullptr, 1), EkwSecurity);
}

TEST(CpxHash, HashesAFilesContent) {
  // Unique names: other runs of this test may share the temporary folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string unique = std::to_string(std::random_device{}());
  const std::filesystem::path file = dir / ("kw_security_hash_" + unique + ".txt");
  const std::filesystem::path empty = dir / ("kw_security_empty_" + unique + ".txt");
  std::ofstream(file, std::ios::binary) << "message digest";
  std::ofstream(empty, std::ios::binary).close();
  TkwCpxHash hash(nullptr);
  EXPECT_EQ(hash.CalcFileHashW(file.u16string()),
            "3A8E28502ED45D422F68844F9DD316E7B98533FA3F2A91D29F84D425C88D6B4EFF727DF66A7C0197");
  // An empty file has no hash, as a missing one, not the digest of no bytes.
  EXPECT_EQ(hash.CalcFileHashW(empty.u16string()), "");
  EXPECT_NE(hash.CalcStringHashA(""), "");
  EXPECT_EQ(hash.CalcFileHashW((dir / "kw_security_no_such_file.txt").u16string()), "");
  EXPECT_EQ(hash.CalcFileHashW(dir.u16string()), "");
  std::filesystem::remove(file);
  std::filesystem::remove(empty);
}

}  // namespace
}  // namespace kw::security
