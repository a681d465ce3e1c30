#include "security/cipher/LibraryCipher.h"

#include <gtest/gtest.h>

#include <memory>

#include "security/HexBytes.h"
#include "security/cipher/Aes.h"

namespace kw::security::cipher {
namespace {

// Every expected value here was built by cts_vectors.py beside this file, which applies
// the mode's rules to single-block AES-256 encryptions done by the openssl command line
// ("openssl enc -aes-256-ecb -nopad -K <key>"), an AES independent of ours:
//   cts_vectors.py 000102...1f <data>...
constexpr const char* Key = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

std::unique_ptr<TLibraryCipher> KeyedCipher() {
  auto cipher = std::make_unique<TLibraryCipher>(std::make_unique<TAes>());
  const std::vector<uint8_t> key = test::Hex(Key);
  cipher->Init(key.data(), key.size());
  return cipher;
}

std::string Encode(TLibraryCipher& ACipher, const char* APlainHex) {
  std::vector<uint8_t> data = test::Hex(APlainHex);
  ACipher.Encode(data.data(), data.data(), data.size());
  return test::ToHex(data);
}

std::string Decode(TLibraryCipher& ACipher, const char* ACipherHex) {
  const std::vector<uint8_t> data = test::Hex(ACipherHex);
  std::vector<uint8_t> out(data.size());
  ACipher.Decode(data.data(), out.data(), data.size());
  return test::ToHex(out);
}

TEST(LibraryCipher, InitialisationVectorIsTheEncryptionOfAllOnes) {
  // openssl: sixteen 0xFF bytes under the key.
  EXPECT_EQ(test::ToHex(KeyedCipher()->Vector(), 16), "e999e41d4ca770da5387117b5d8f57ee");
}

TEST(LibraryCipher, MatchesOpensslBuiltVectorsInBothDirections) {
  struct Case {
    const char* name;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"two full blocks", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "b7402dd8266cb2c573240b1ca1eff11416183ee225fe6923a7a9e58dcb77220e"},
      {"one block and a four-byte tail", "4b6579776172642074696c65206167656e742121",
       "7dac63d8fba9974740279f0b5992583ffdfacbf2"},
      {"a tail only", "48656c6c6f", "203800cff4"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Encode(*KeyedCipher(), c.plain), c.cipher);
    EXPECT_EQ(Decode(*KeyedCipher(), c.cipher), c.plain);
  }
}

TEST(LibraryCipher, ConsecutiveCallsFormOneStream) {
  // The 20 bytes above, then 12 more on the same cipher: the register runs on.
  const auto encoder = KeyedCipher();
  EXPECT_EQ(Encode(*encoder, "4b6579776172642074696c65206167656e742121"),
            "7dac63d8fba9974740279f0b5992583ffdfacbf2");
  EXPECT_EQ(Encode(*encoder, "000102030405060708090a0b"), "3e2720567681cc74a9230ed8");
  const auto decoder = KeyedCipher();
  EXPECT_EQ(Decode(*decoder, "7dac63d8fba9974740279f0b5992583ffdfacbf2"),
            "4b6579776172642074696c65206167656e742121");
  EXPECT_EQ(Decode(*decoder, "3e2720567681cc74a9230ed8"), "000102030405060708090a0b");
}

TEST(LibraryCipher, DoneReturnsTheRegisterToTheVector) {
  const auto cipher = KeyedCipher();
  Encode(*cipher, "4b6579776172642074696c65206167656e742121");
  cipher->Done();
  EXPECT_EQ(Encode(*cipher, "48656c6c6f"), "203800cff4");
}

TEST(LibraryCipher, DecodesInPlace) {
  const auto cipher = KeyedCipher();
  std::vector<uint8_t> data = test::Hex("b7402dd8266cb2c573240b1ca1eff11416183ee225fe6923a7a9e58dcb77220e");
  cipher->Decode(data.data(), data.data(), data.size());
  EXPECT_EQ(test::ToHex(data), "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
}

}  // namespace
}  // namespace kw::security::cipher
