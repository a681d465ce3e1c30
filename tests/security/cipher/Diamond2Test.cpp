#include "security/cipher/Diamond2.h"

#include <gtest/gtest.h>

#include "security/cipher/BlockCipherKat.h"

namespace kw::security::cipher {
namespace {

TEST(Diamond2, BoxesPermutationAndRoundsMatchThePublishedValidationData) {
  // The validation data distributed with Crypto++ 1.1 (diamond.dat, 16-byte blocks, 9 and
  // 15 rounds). It was made with the original Diamond key schedule, before the Diamond2
  // change that folds the key through the previous box; it checks everything else.
  test::CheckBlockKats<TDiamond2>(
      {{"5310e1aaad0e4bb0ec167b770239a1bafb7ba009c0986cff5dced2b9a708", "6aaaba305e9d60e437fadb7730883744",
        "4e8e8a32804c2da248dd1621a2df5a59"},
       {"1c5d3ef1daa3c5c8", "f329ef6a9492bcf8ea471b605dee2718", "6c4c87c3c745fd514842a6ca979d26e3"}},
      9u, TDiamond2::ksDiamond);
  test::CheckBlockKats<TDiamond2>(
      {{"b46c3a84c229322f38e0", "b05b9b1923a5154f901016264497fc10", "1a8f6cf4526045afcc95ad377593797d"}}, 15u,
      TDiamond2::ksDiamond);
}

TEST(Diamond2, PreviousBoxChangesTheKeySchedule) {
  const std::vector<uint8_t> key = test::Hex("1c5d3ef1daa3c5c8"),
                             plain = test::Hex("f329ef6a9492bcf8ea471b605dee2718");
  TDiamond2 diamond2(9), diamond(9, TDiamond2::ksDiamond);
  diamond2.SetKey(key.data(), key.size());
  diamond.SetKey(key.data(), key.size());
  uint8_t a[16], b[16];
  diamond2.EncryptBlock(plain.data(), a);
  diamond.EncryptBlock(plain.data(), b);
  EXPECT_NE(test::ToHex(a, 16), test::ToHex(b, 16));
}

TEST(Diamond2, DecryptionInvertsEncryption) {
  TDiamond2 cipher;
  const std::vector<uint8_t> key = test::Hex("000102030405060708090a0b0c0d0e0f1011121314151617");
  cipher.SetKey(key.data(), key.size());
  uint8_t block[16] = {}, out[16], back[16];
  for (int n = 0; n < 64; ++n) {
    block[n % 16] = static_cast<uint8_t>(block[n % 16] * 31 + n);
    cipher.EncryptBlock(block, out);
    cipher.DecryptBlock(out, back);
    ASSERT_EQ(test::ToHex(back, 16), test::ToHex(block, 16));
  }
}

}  // namespace
}  // namespace kw::security::cipher
