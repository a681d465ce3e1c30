#include "security/cipher/RipeMD320.h"

#include <gtest/gtest.h>

#include <string>

#include "security/HexBytes.h"

namespace kw::security::cipher {
namespace {

std::string Digest(const std::string& AMessage) {
  TRipeMD320 hash;
  hash.Update(AMessage.data(), AMessage.size());
  uint8_t digest[TRipeMD320::DigestSize];
  hash.Final(digest);
  return test::ToHex(digest, sizeof digest);
}

TEST(RipeMD320, MatchesTheAuthorsTestVectors) {
  // The RIPEMD-320 vectors published by its authors on the RIPEMD-160 page
  // (A. Bosselaers, homes.esat.kuleuven.be/~bosselae/ripemd160.html).
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "22d65d5661536cdc75c1fdf5c6de7b41b9f27325ebc61e8557177d705a0ec880151c3a32a00899b8"},
      {"a", "ce78850638f92658a5a585097579926dda667a5716562cfcf6fbe77f63542f99b04705d6970dff5d"},
      {"abc", "de4c01b3054f8930a79d09ae738e92301e5a17085beffdc1b8d116713e74f82fa942d64cdbc4682d"},
      {"message digest", "3a8e28502ed45d422f68844f9dd316e7b98533fa3f2a91d29f84d425c88d6b4eff727df66a7c0197"},
      {"abcdefghijklmnopqrstuvwxyz",
       "cabdb1810b92470a2093aa6bce05952c28348cf43ff60841975166bb40ed234004b8824463e6b009"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "d034a7950cf722021ba4b84df769a5de2060e259df4c9bb4a4268c0e935bbc7470a969c9d072a1ac"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "ed544940c86d67f250d232c30b7b3e5770e0c60c8cb9a4cafe3b11388af9920e1b99230b843c86a4"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "557888af5f6d8ed62ab66945c6d2a0a47ecd5341e915eb8fea1d0524955f825dc717e4a008ab2d42"},
      {std::string(1000000, 'a'),
       "bdee37f4371e20646b8b0d862dda16292ae36f40965e8c8509e63d1dbddecc503e2b63eb9245bb66"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 20));
    EXPECT_EQ(Digest(c.message), c.digest);
  }
}

TEST(RipeMD320, GivesTheSameDigestForAnySplitOfTheInput) {
  // Lengths around the 56- and 64-byte padding boundaries, fed in pieces of every size.
  for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 200u}) {
    std::string message(length, '\0');
    for (size_t i = 0; i < length; ++i) message[i] = static_cast<char>(i * 7 + 3);
    const std::string whole = Digest(message);
    for (size_t piece = 1; piece <= length; piece += 13) {
      SCOPED_TRACE(testing::Message() << "length " << length << " piece " << piece);
      TRipeMD320 hash;
      for (size_t at = 0; at < length; at += piece)
        hash.Update(message.data() + at, std::min(piece, length - at));
      uint8_t digest[TRipeMD320::DigestSize];
      hash.Final(digest);
      EXPECT_EQ(test::ToHex(digest, sizeof digest), whole);
    }
  }
}

TEST(RipeMD320, StartsAgainAfterFinal) {
  TRipeMD320 hash;
  hash.Update("abc", 3);
  uint8_t first[TRipeMD320::DigestSize], second[TRipeMD320::DigestSize];
  hash.Final(first);
  hash.Update("abc", 3);
  hash.Final(second);
  EXPECT_EQ(test::ToHex(first, 40), test::ToHex(second, 40));
}

}  // namespace
}  // namespace kw::security::cipher
