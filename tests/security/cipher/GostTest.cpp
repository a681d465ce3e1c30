#include "security/cipher/Gost.h"

#include <gtest/gtest.h>

#include "security/cipher/BlockCipherKat.h"

namespace kw::security::cipher {
namespace {

TEST(Gost, SubstitutionAndRoundFunctionMatchRfc8891Examples) {
  // RFC 8891, appendix A.1 (t) and A.2 (g).
  EXPECT_EQ(TGost::T(0xfdb97531), 0x2a196f34u);
  EXPECT_EQ(TGost::T(0x2a196f34), 0xebd9f03au);
  EXPECT_EQ(TGost::T(0xebd9f03a), 0xb039bb3du);
  EXPECT_EQ(TGost::T(0xb039bb3d), 0x68695433u);
  EXPECT_EQ(TGost::G(0x87654321, 0xfedcba98), 0xfdcbc20cu);
  EXPECT_EQ(TGost::G(0xfdcbc20c, 0x87654321), 0x7e791a4bu);
  EXPECT_EQ(TGost::G(0x7e791a4b, 0xfdcbc20c), 0xc76549ecu);
  EXPECT_EQ(TGost::G(0xc76549ec, 0x7e791a4b), 0x9791c849u);
}

TEST(Gost, MatchesTheRfc8891BlockExample) {
  // RFC 8891, appendix A.3 (encryption and decryption of one block).
  test::CheckBlockKats<TGost>({{"ffeeddccbbaa99887766554433221100f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
                                "fedcba9876543210", "4ee901e5c2d8ca3d"}});
}

}  // namespace
}  // namespace kw::security::cipher
