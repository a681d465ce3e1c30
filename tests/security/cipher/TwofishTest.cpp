#include "security/cipher/Twofish.h"

#include <gtest/gtest.h>

#include "security/cipher/BlockCipherKat.h"

namespace kw::security::cipher {
namespace {

TEST(Twofish, MatchesThePublishedKnownAnswerTests) {
  test::CheckBlockKats<TTwofish>({
      // The Twofish paper (Schneier et al., 1998), appendix "Test Vectors", and the
      // submission's ecb_tbl.txt: the first iterations for each key size.
      {"00000000000000000000000000000000", "00000000000000000000000000000000",
       "9f589f5cf6122c32b6bfec2f2ae8c35a"},
      {"00000000000000000000000000000000", "9f589f5cf6122c32b6bfec2f2ae8c35a",
       "d491db16e7b1c39e86cb086b789f5419"},
      {"9f589f5cf6122c32b6bfec2f2ae8c35a", "d491db16e7b1c39e86cb086b789f5419",
       "019f9809de1711858faac3a3ba20fbc3"},
      {"000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
       "efa71f788965bd4453f860178fc19101"},
      {"88b2b2706b105e36b446bb6d731a1e88efa71f788965bd44", "39da69d6ba4997d585b6dc073ca341b2",
       "182b02d81497ea45f9daacdc29193a65"},
      {"0000000000000000000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
       "57ff739d4dc92c1bd7fc01700cc8216f"},
      {"0000000000000000000000000000000000000000000000000000000000000000", "57ff739d4dc92c1bd7fc01700cc8216f",
       "d43bb7556ea32e46f2a282b7d45b4e0d"},
      {"57ff739d4dc92c1bd7fc01700cc8216f00000000000000000000000000000000", "d43bb7556ea32e46f2a282b7d45b4e0d",
       "90afe91bb288544f2c32dc239b2635e6"},
      {"d43bb7556ea32e46f2a282b7d45b4e0d57ff739d4dc92c1bd7fc01700cc8216f", "90afe91bb288544f2c32dc239b2635e6",
       "6cb4561c40bf0a9705931cb6d408e7fa"},
      // The paper's ecb_ival.txt keys with a zero block.
      {"0123456789abcdeffedcba98765432100011223344556677", "00000000000000000000000000000000",
       "cfd1d2e5a9be9cdf501f13b892bd2248"},
      {"0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff", "00000000000000000000000000000000",
       "37527be0052334b89f0cfccae87cfa20"},
  });
}

TEST(Twofish, PadsShortKeysWithZeros) {
  test::CheckKeyPadding<TTwofish>("0123456789", "01234567890000000000000000000000");
}

}  // namespace
}  // namespace kw::security::cipher
