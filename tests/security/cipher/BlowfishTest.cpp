#include "security/cipher/Blowfish.h"

#include <gtest/gtest.h>

#include "security/cipher/BlockCipherKat.h"

namespace kw::security::cipher {
namespace {

TEST(Blowfish, MatchesEricYoungsTestVectors) {
  // Eric Young's Blowfish test data as published with the algorithm (vectors.txt):
  // a selection of the ECB table.
  test::CheckBlockKats<TBlowfish>({
      {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
      {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
      {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
      {"1111111111111111", "1111111111111111", "2466dd878b963c9d"},
      {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
      {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
      {"0101010101010101", "0123456789abcdef", "fa34ec4847b268b2"},
      {"e0fee0fef1fef1fe", "0123456789abcdef", "c39e072d9fac631d"},
      {"0000000000000000", "ffffffffffffffff", "014933e0cdaff6e4"},
      {"ffffffffffffffff", "0000000000000000", "f21e9a77b71c49bc"},
      {"0123456789abcdef", "0000000000000000", "245946885754369a"},
      {"fedcba9876543210", "ffffffffffffffff", "6b5c5a9c5d9e0a5a"},
  });
}

TEST(Blowfish, MatchesEricYoungsVariableKeyLengthVectors) {
  // The same source, "set_key test data": prefixes of one 24-byte key, data FEDCBA9876543210.
  const char* key = "f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677";
  const char* expected[] = {"f9ad597c49db005e", "e91d21c1d961a6d6", "e9c2b70a1bc65cf3", "be1e639408640f05",
                            "b39e44481bdb1e6e", "9457aa83b1928c0d", "8bb77032f960629d", "e87a244e2cc85e82",
                            "15750e7a4f4ec577", "122ba70b3ab64ae0", "3a833c9affc537f6", "9409da87a90f6bf2",
                            "884f80625060b8b4", "1f85031c19e11968", "79d9373a714ca34f", "93142887ee3be15c",
                            "03429e838ce2d14b", "a4299e27469ff67b", "afd5aed1c1bc96a8", "10851c0e3858da9f",
                            "e6f51ed79b9db21f", "64a6e14afd36b46f", "80c7d7d45a5479ad", "05044b62fa52d080"};
  std::vector<test::TBlockKat> cases;
  std::vector<std::string> keys;
  keys.reserve(24);
  for (size_t length = 1; length <= 24; ++length) keys.emplace_back(key, 2 * length);
  for (size_t i = 0; i < 24; ++i) cases.push_back({keys[i].c_str(), "fedcba9876543210", expected[i]});
  test::CheckBlockKats<TBlowfish>(cases);
}

TEST(Blowfish, TakesAnEmptyKeyAsTheZeroByte) {
  TBlowfish empty, zero;
  const uint8_t nothing = 0xAA, zeroByte = 0;
  empty.SetKey(&nothing, 0);
  zero.SetKey(&zeroByte, 1);
  const uint8_t plain[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t a[8], b[8];
  empty.EncryptBlock(plain, a);
  zero.EncryptBlock(plain, b);
  EXPECT_EQ(test::ToHex(a, 8), test::ToHex(b, 8));
}

}  // namespace
}  // namespace kw::security::cipher
