#include "security/cipher/Aes.h"

#include <gtest/gtest.h>

#include "security/cipher/BlockCipherKat.h"

namespace kw::security::cipher {
namespace {

using test::TBlockKat;

TEST(Aes, MatchesTheFips197ExampleVectors) {
  // FIPS-197, Appendix C.1 to C.3 (AES-128, AES-192, AES-256).
  test::CheckBlockKats<TAes>({
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
       "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
       "8ea2b7ca516745bfeafc49904b496089"},
  });
}

TEST(Aes, MatchesTheFips197CipherExample) {
  // FIPS-197, Appendix B: key 2b7e1516..., input 3243f6a8..., output 3925841d....
  test::CheckBlockKats<TAes>({{"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
                               "3925841d02dc09fbdc118597196a0b32"}});
}

TEST(Aes, PadsShortKeysWithZerosToTheNextSize) {
  struct Case {
    size_t keySize;
    int rounds;
  };
  const Case cases[] = {{0, 10}, {5, 10}, {16, 10}, {17, 12}, {24, 12}, {25, 14}, {32, 14}, {40, 14}};
  const std::vector<uint8_t> full =
      test::Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keySize);
    std::vector<uint8_t> key(c.keySize);
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i);
    TAes shortKey, padded;
    shortKey.SetKey(key.data(), key.size());
    EXPECT_EQ(shortKey.Rounds(), c.rounds);
    std::vector<uint8_t> paddedKey(static_cast<size_t>(c.rounds - 6) * 4, 0);
    std::copy_n(key.begin(), std::min(key.size(), paddedKey.size()), paddedKey.begin());
    padded.SetKey(paddedKey.data(), paddedKey.size());
    uint8_t a[16], b[16];
    shortKey.EncryptBlock(full.data(), a);
    padded.EncryptBlock(full.data(), b);
    EXPECT_EQ(test::ToHex(a, 16), test::ToHex(b, 16));
  }
}

TEST(Aes, EncryptsInPlace) {
  const std::vector<uint8_t> key =
      test::Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  std::vector<uint8_t> block = test::Hex("00112233445566778899aabbccddeeff");
  TAes aes;
  aes.SetKey(key.data(), key.size());
  aes.EncryptBlock(block.data(), block.data());
  EXPECT_EQ(test::ToHex(block), "8ea2b7ca516745bfeafc49904b496089");
  aes.DecryptBlock(block.data(), block.data());
  EXPECT_EQ(test::ToHex(block), "00112233445566778899aabbccddeeff");
}

}  // namespace
}  // namespace kw::security::cipher
