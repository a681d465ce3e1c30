#include <gtest/gtest.h>

#include <string>

#include "security/CpxTestSupport.h"
#include "support/TestStreams.h"
#include "util/TextConversion.h"
#include "util/SecuredMemoryStream.h"

namespace kw::security {
namespace {

using test::CpxCipher;

constexpr const char16_t* SharedPassword = u"shared cipher password";

// Built by tests/security/cipher/cts_vectors.py from openssl AES-256 block encryptions:
// the key is the first 32 bytes of RIPEMD-320 over the UTF-16LE bytes of SharedPassword,
// 0c2195bd...f29bbbb7 (RIPEMD-320 is checked against its published vectors in
// RipeMD320Test); the data are the UTF-16LE bytes of the value (34 bytes: two blocks and
// a two-byte tail).
constexpr const char* MasterPasswordEncrypted =
    "851ec0851a5426630447b1a3b235dd2856d8f8b54fe12d2631e307c2f50c737db919";

TEST(CpxCipher, EncodeStringMatchesTheOpensslBuiltValue) {
  const auto encoder = CpxCipher(0, SharedPassword);
  EXPECT_EQ(encoder->EncodeString(u"Master password 1"), test::UnitsFromHex(MasterPasswordEncrypted));
  const auto decoder = CpxCipher(0, SharedPassword);
  EXPECT_EQ(decoder->DecodeString(test::UnitsFromHex(MasterPasswordEncrypted)), u"Master password 1");
}

TEST(CpxCipher, DefaultCipherEnciphersLikeAesType0) {
  RegisterCpxSecurityProvider();
  const auto cipher = kwCreateDefaultCipher();
  cipher->InitializeCipher(SharedPassword, 0, 0);
  EXPECT_EQ(cipher->EncodeString(u"Master password 1"), test::UnitsFromHex(MasterPasswordEncrypted));
}

TEST(CpxCipher, ConsecutiveEncodeBufferCallsFormOneStream) {
  // cts_vectors.py with the same key: 20 bytes, then 12 more on the same cipher.
  const auto cipher = CpxCipher(0, SharedPassword);
  std::vector<uint8_t> first = test::Hex("4b6579776172642074696c65206167656e742121"),
                       second = test::Hex("000102030405060708090a0b");
  int32_t size = 20;
  ASSERT_TRUE(cipher->EncodeBuffer(first.data(), first.data(), 20, size, false));
  size = 12;
  ASSERT_TRUE(cipher->EncodeBuffer(second.data(), second.data(), 12, size, true));
  EXPECT_EQ(test::ToHex(first), "9e69c8f2898c4884e25649b6ae945cf255db7fde");
  EXPECT_EQ(test::ToHex(second), "4b5ccbe7fd3be20eaa82b4d8");
}

TEST(CpxCipher, EmptyPasswordAndUninitialisedCiphersCopyUnchanged) {
  const std::u16string text = u"Some text \u20AC\U0001F600";
  for (const char16_t* password : {u"", static_cast<const char16_t*>(nullptr)}) {
    SCOPED_TRACE(password ? "empty password" : "uninitialised");
    const auto cipher = CpxCipher(0, password);
    EXPECT_EQ(cipher->EncodeString(text), text);
    EXPECT_EQ(cipher->DecodeString(text), text);
    EXPECT_EQ(cipher->EncodeStringA("bytes"), "bytes");
    EXPECT_EQ(cipher->DecodeStringA("bytes"), "bytes");
  }
}

TEST(CpxCipher, EveryCipherTypeRoundTripsWithOutputAsLongAsInput) {
  struct Case {
    uint32_t type;
    int32_t blockLength;
  };
  const Case cases[] = {{0, 16}, {1, 8}, {2, 16}, {3, 8}, {4, 1}, {5, 16}, {6, 16}, {7, 4}};
  const std::u16string text = u"A master password of some length, 41 chars";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const auto encoder = CpxCipher(c.type, SharedPassword);
    EXPECT_EQ(encoder->BlockLength(), c.blockLength);
    const std::u16string encrypted = encoder->EncodeString(text);
    EXPECT_EQ(encrypted.size(), text.size());
    EXPECT_NE(encrypted, text);
    // A fixed initialisation vector: every new cipher gives the same output.
    EXPECT_EQ(CpxCipher(c.type, SharedPassword)->EncodeString(text), encrypted);
    EXPECT_EQ(CpxCipher(c.type, SharedPassword)->DecodeString(encrypted), text);
    EXPECT_NE(CpxCipher(c.type, u"another password")->EncodeString(text), encrypted);
    // Twenty bytes: a full block (or several) and a tail.
    const std::string twenty = "twenty bytes of data";
    const std::string encrypted20 = CpxCipher(c.type, SharedPassword)->EncodeStringA(twenty);
    EXPECT_EQ(encrypted20.size(), 20u);
    EXPECT_EQ(CpxCipher(c.type, SharedPassword)->DecodeStringA(encrypted20), twenty);
  }
}

TEST(CpxCipher, AKeyOfAnUnknownCipherTypeEnciphersWithAes) {
  const auto key = test::CpxProvider().CreateCipherKey();
  key->InitializeKey(SharedPassword, 9, 0, 256);
  const auto cipher = CpxCipher(0, nullptr);
  cipher->InitializeCipher(key.get());
  EXPECT_FALSE(cipher->FreeKey());
  EXPECT_EQ(cipher->BlockLength(), 16);
  EXPECT_EQ(cipher->EncodeString(u"Master password 1"), test::UnitsFromHex(MasterPasswordEncrypted));
}

TEST(CpxCipher, EncodeBufferReportsTheSizeItNeeds) {
  const auto cipher = CpxCipher(0, SharedPassword);
  uint8_t source[20] = {1, 2, 3}, dest[20] = {};
  int32_t destSize = 19;
  EXPECT_FALSE(cipher->EncodeBuffer(source, dest, 20, destSize, true));
  EXPECT_EQ(destSize, 20);
  destSize = 20;
  EXPECT_FALSE(cipher->EncodeBuffer(nullptr, dest, 20, destSize, true));
  EXPECT_FALSE(cipher->EncodeBuffer(source, nullptr, 20, destSize, true));
  EXPECT_EQ(destSize, 20);
  destSize = 64;
  EXPECT_TRUE(cipher->EncodeBuffer(source, dest, 20, destSize, true));
  EXPECT_EQ(destSize, 20);
  int32_t dataSize = 20;
  uint8_t plain[20] = {};
  cipher->DecodeBuffer(dest, nullptr, dataSize, true);
  EXPECT_EQ(dataSize, 20);
  CpxCipher(0, SharedPassword)->DecodeBuffer(dest, plain, dataSize, true);
  EXPECT_EQ(test::ToHex(plain, 20), test::ToHex(source, 20));
}

TEST(CpxCipher, StreamsRoundTripAndWriteAtTheTargetPosition) {
  TMemoryStream plain, encrypted, decrypted;
  test::Fill(plain, test::Hex("000102030405060708090a0b0c0d0e0f1011121314"));
  plain.SetPosition(7);  // read from the start all the same
  encrypted.WriteBuffer("hdr", 3);
  CpxCipher(0, SharedPassword)->EncodeStream(&plain, &encrypted);
  ASSERT_EQ(encrypted.GetSize(), 3 + 21);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(encrypted.Memory()), 3), "hdr");

  TMemoryStream body;
  body.WriteBuffer(encrypted.Memory() + 3, 21);
  test::TPlainStream plainTarget;
  CpxCipher(0, SharedPassword)->DecodeStream(&body, &plainTarget);
  plainTarget.SetPosition(0);
  std::vector<uint8_t> back(21);
  plainTarget.ReadBuffer(back.data(), 21);
  EXPECT_EQ(test::ToHex(back), test::ToHex(test::Bytes(plain)));

  CpxCipher(0, SharedPassword)->EncodeStream(nullptr, &decrypted);
  CpxCipher(0, SharedPassword)->DecodeStream(&body, nullptr);
  EXPECT_EQ(decrypted.GetSize(), 0);
}

TEST(CpxCipher, DecodeStringAsAnsiDeciphersAValueCarriedAsAnsiText) {
  const std::string plain = "ansi secret";
  const std::string encrypted = CpxCipher(0, SharedPassword)->EncodeStringA(plain);
  const std::u16string carried = AnsiToUnicode(encrypted);
  ASSERT_EQ(UnicodeToAnsi(carried), encrypted);  // the code page carries every byte
  EXPECT_EQ(CpxCipher(0, SharedPassword)->DecodeStringAsAnsi(carried), u"ansi secret");
}

TEST(CpxCipher, ReleaseCipherForgetsTheKey) {
  const auto cipher = CpxCipher(0, SharedPassword);
  EXPECT_TRUE(cipher->FreeKey());
  ASSERT_NE(cipher->Key(), nullptr);
  cipher->ReleaseCipher();
  EXPECT_EQ(cipher->Key(), nullptr);
  EXPECT_FALSE(cipher->FreeKey());
  EXPECT_EQ(cipher->BlockLength(), 0);
  EXPECT_EQ(cipher->EncodeString(u"plain"), u"plain");
}

TEST(CpxCipher, ReKeyingReplacesTheOwnedKey) {
  const auto cipher = CpxCipher(0, u"first password");
  cipher->InitializeCipher(SharedPassword, 0, 0);
  EXPECT_EQ(cipher->EncodeString(u"Master password 1"), test::UnitsFromHex(MasterPasswordEncrypted));
  // Re-keying with its own key keeps that key alive.
  cipher->InitializeCipher(cipher->Key());
  EXPECT_TRUE(cipher->FreeKey());
  EXPECT_EQ(cipher->EncodeString(u"Master password 1"), test::UnitsFromHex(MasterPasswordEncrypted));
}

class TForeignKey : public TkwCustomCipherKey {
 public:
  using TkwCustomCipherKey::TkwCustomCipherKey;
  void SaveToStream(TStream&) const override {}

 protected:
  void DeriveKey(std::u16string_view, uint32_t) override {}
  void ReadKey(TStream&) override {}
  std::unique_ptr<TkwCustomCipherKey> CreateInstance() const override {
    return std::make_unique<TForeignKey>(nullptr);
  }
};

TEST(CpxCipher, RefusesAKeyOfAnotherProvider) {
  TForeignKey key(nullptr);
  key.InitializeKey(u"password", 0, 0, 256);
  const auto cipher = CpxCipher(0, nullptr);
  EXPECT_THROW(cipher->InitializeCipher(&key), EkwSecurity);
  EXPECT_EQ(cipher->Key(), nullptr);
}

}  // namespace
}  // namespace kw::security
