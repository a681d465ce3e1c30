#include <gtest/gtest.h>

#include <cctype>

#include "security/CpxTestSupport.h"
#include "support/TestStreams.h"
#include "util/Exceptions.h"
#include "util/TextConversion.h"

namespace kw::security {
namespace {

// RIPEMD-320 of the UTF-16LE bytes of u"shared cipher password".
constexpr const char* SharedPasswordDigest =
    "0c2195bd96f8cb82529faf2c9c9cb28c28a252bd68c4a8df2cf7ba0af29bbbb7963107798da41438";

std::unique_ptr<TkwCustomCipherKey> Key(std::u16string_view APassword, uint32_t ACipherType = 0,
                                        uint32_t AFlags = 0) {
  auto key = test::CpxProvider().CreateCipherKey();
  key->InitializeKey(APassword, ACipherType, AFlags, 256);
  return key;
}

std::vector<uint8_t> Saved(const TkwCustomCipherKey& AKey) {
  TMemoryStream stream;
  AKey.SaveToStream(stream);
  return test::Bytes(stream);
}

TEST(CpxCipherKey, DerivedKeyIsTheDigestOfTheUtf16Password) {
  const auto key = Key(u"shared cipher password");
  EXPECT_FALSE(key->PasswordEmpty());
  EXPECT_FALSE(key->IsObsoleteKey());
  EXPECT_TRUE(key->PasswordHash().empty());
  EXPECT_EQ(key->CipherType(), 0u);
  EXPECT_EQ(key->CipherKeyLength(), 256);
  // Saved as a 4-byte little-endian length and the 40 bytes of material.
  const std::vector<uint8_t> saved = Saved(*key);
  ASSERT_EQ(saved.size(), 4u + 40u);
  EXPECT_EQ(test::ToHex(saved), std::string("28000000") + SharedPasswordDigest);
  // The key hash is the provider's hash over exactly those bytes.
  EXPECT_EQ(key->KeyHash(), TkwCpxHash(nullptr).CalcBuffer(saved.data(), static_cast<int32_t>(saved.size())));
}

TEST(CpxCipherKey, EmptyPasswordGivesTheDigestOfNothing) {
  const auto key = Key(u"");
  EXPECT_TRUE(key->PasswordEmpty());
  EXPECT_EQ(test::ToHex(Saved(*key)),
            "2800000022d65d5661536cdc75c1fdf5c6de7b41b9f27325ebc61e8557177d705a0ec880151c3a32a00899b8");
}

TEST(CpxCipherKey, LoadedKeyComparesByKeyHash) {
  const auto original = Key(u"shared cipher password");
  TMemoryStream stream;
  original->SaveToStream(stream);
  stream.SetPosition(0);
  auto loaded = test::CpxProvider().CreateCipherKey();
  loaded->LoadFromStream(stream);
  EXPECT_EQ(loaded->KeyHash(), original->KeyHash());
  EXPECT_FALSE(loaded->PasswordEmpty());
  EXPECT_EQ(Saved(*loaded), Saved(*original));
  // Material alone is equal; the descriptive fields (here the key length) are not.
  EXPECT_FALSE(loaded->Compare(original.get()));
  loaded->SetCipherKeyLength(256);
  EXPECT_TRUE(loaded->Compare(original.get()));
}

TEST(CpxCipherKey, ComparesEqualOnlyForTheSamePasswordAndType) {
  const auto key = Key(u"password one");
  EXPECT_TRUE(key->Compare(Key(u"password one").get()));
  EXPECT_FALSE(key->Compare(Key(u"password two").get()));
  EXPECT_FALSE(key->Compare(Key(u"password one", 1).get()));
  EXPECT_FALSE(key->Compare(Key(u"password one", 0, ckfObsoleteAnsiKey).get()));
  EXPECT_FALSE(key->Compare(nullptr));
}

TEST(CpxCipherKey, CloneComparesEqualAndHoldsTheSameMaterial) {
  for (const uint32_t flags : {0u, ckfObsoleteAnsiKey}) {
    SCOPED_TRACE(flags);
    const auto key = Key(u"password one", 5, flags);
    const auto clone = key->Clone();
    EXPECT_TRUE(clone->Compare(key.get()));
    EXPECT_TRUE(key->Compare(clone.get()));
    EXPECT_EQ(Saved(*clone), Saved(*key));
    EXPECT_EQ(clone->CipherType(), 5u);
    EXPECT_NE(dynamic_cast<TkwCpxCipherKey*>(clone.get()), nullptr);
  }
}

TEST(CpxCipherKey, ObsoleteFormHashesTheAnsiPassword) {
  const std::u16string password = u"caf\u00e9 password";
  const auto key = Key(password, 0, ckfObsoleteAnsiKey);
  EXPECT_TRUE(key->IsObsoleteKey());
  const std::string ansi = UnicodeToAnsi(password);
  TkwCpxHash hash(nullptr);
  EXPECT_EQ(key->PasswordHash(), hash.CalcStringHashA(ansi));
  // The material is that same digest.
  const std::vector<uint8_t> saved = Saved(*key);
  std::string digest = key->PasswordHash();
  for (char& ch : digest) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_EQ(test::ToHex(saved.data() + 4, 40), digest);
  EXPECT_NE(key->KeyHash(), Key(password)->KeyHash());
}

TEST(CpxCipherKey, ClearKeyEmptiesAKeyAndIsHarmlessOnAnEmptyOne) {
  auto fresh = test::CpxProvider().CreateCipherKey();
  fresh->ClearKey();
  EXPECT_TRUE(fresh->KeyHash().empty());
  EXPECT_EQ(test::ToHex(Saved(*fresh)), "00000000");

  const auto key = Key(u"password", 0, ckfObsoleteAnsiKey);
  key->ClearKey();
  EXPECT_TRUE(key->KeyHash().empty());
  EXPECT_TRUE(key->PasswordHash().empty());
  EXPECT_EQ(test::ToHex(Saved(*key)), "00000000");
}

TEST(CpxCipherKey, LoadFromStreamRejectsDamagedKeys) {
  struct Case {
    const char* name;
    const char* bytes;
  };
  const Case cases[] = {
      {"no length", "2800"},
      {"truncated material", "28000000 0102030405"},
      {"negative length", "ffffffff 01020304"},
      {"huge length", "ffffff7f 01020304"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream stream;
    test::Fill(stream, test::Hex(c.bytes));
    auto key = test::CpxProvider().CreateCipherKey();
    EXPECT_THROW(key->LoadFromStream(stream), EReadError);
    EXPECT_EQ(test::ToHex(Saved(*key)), "00000000");
  }
}

TEST(CpxCipherKey, KeyWithoutProviderHasNoKeyHash) {
  TkwCpxCipherKey key(nullptr);
  key.InitializeKey(u"password", 0, 0, 256);
  EXPECT_TRUE(key.KeyHash().empty());
  EXPECT_EQ(Saved(key).size(), 44u);
}

}  // namespace
}  // namespace kw::security
