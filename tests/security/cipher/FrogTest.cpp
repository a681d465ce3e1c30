// FROG: the reference description's test files were not found, so the tests hold the
// rules the description gives for a valid internal key, and inversion.
#include "security/cipher/Frog.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "security/HexBytes.h"
#include "security/cipher/BlockCipherKat.h"

namespace kw::security::cipher {
namespace {

TEST(Frog, InternalKeyFollowsTheDescriptionsRules) {
  for (size_t length : {0u, 5u, 16u, 17u, 40u, 125u}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> key(length);
    for (size_t i = 0; i < length; ++i) key[i] = static_cast<uint8_t>(i + 1);
    TFrog frog;
    frog.SetKey(key.data(), key.size());
    for (const TFrog::TIterationKey& iteration : frog.InternalKey().Iteration) {
      // Each substitution is a permutation of the 256 byte values.
      EXPECT_EQ(
          std::set<uint8_t>(std::begin(iteration.Substitution), std::end(iteration.Substitution)).size(),
          256u);
      // No bomb entry points to its own byte or to the next one.
      for (size_t i = 0; i < TFrog::Block; ++i) {
        EXPECT_LT(iteration.Bomb[i], TFrog::Block);
        EXPECT_NE(iteration.Bomb[i], i);
        EXPECT_NE(iteration.Bomb[i], (i + 1) % TFrog::Block);
      }
    }
  }
}

TEST(Frog, DecryptionInvertsEncryptionAndKeysMatter) {
  const std::vector<uint8_t> key1 = test::Hex("0102030405060708090a0b0c0d0e0f10"),
                             key2 = test::Hex("0102030405060708090a0b0c0d0e0f11");
  TFrog a, b;
  a.SetKey(key1.data(), key1.size());
  b.SetKey(key2.data(), key2.size());
  uint8_t plain[16] = {}, ca[16], cb[16], back[16];
  for (int n = 0; n < 32; ++n) {
    plain[n % 16] = static_cast<uint8_t>(plain[n % 16] + 17 * n + 1);
    a.EncryptBlock(plain, ca);
    b.EncryptBlock(plain, cb);
    EXPECT_NE(test::ToHex(ca, 16), test::ToHex(cb, 16));
    a.DecryptBlock(ca, back);
    ASSERT_EQ(test::ToHex(back, 16), test::ToHex(plain, 16));
  }
}

TEST(Frog, PadsKeysShorterThanFiveBytes) { test::CheckKeyPadding<TFrog>("abcd", "abcd000000"); }

}  // namespace
}  // namespace kw::security::cipher
