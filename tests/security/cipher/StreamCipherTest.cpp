// Sapphire II and SCOP: no known-answer vectors were published with their descriptions,
// so these tests hold the properties the descriptions state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "security/HexBytes.h"
#include "security/cipher/Sapphire.h"
#include "security/cipher/Scop.h"

namespace kw::security::cipher {
namespace {

std::vector<uint8_t> Bytes(const std::string& AText) { return {AText.begin(), AText.end()}; }

template <class TCipher>
std::vector<uint8_t> Encrypt(const std::vector<uint8_t>& AKey, const std::vector<uint8_t>& APlain) {
  TCipher cipher;
  cipher.SetKey(AKey.data(), AKey.size());
  std::vector<uint8_t> out(APlain.size());
  for (size_t i = 0; i < APlain.size(); i += cipher.BlockSize()) cipher.EncryptBlock(&APlain[i], &out[i]);
  return out;
}

template <class TCipher>
std::vector<uint8_t> Decrypt(const std::vector<uint8_t>& AKey, const std::vector<uint8_t>& ACipher) {
  TCipher cipher;
  cipher.SetKey(AKey.data(), AKey.size());
  std::vector<uint8_t> out(ACipher.size());
  for (size_t i = 0; i < ACipher.size(); i += cipher.BlockSize()) cipher.DecryptBlock(&ACipher[i], &out[i]);
  return out;
}

TEST(Sapphire, DecryptionFollowsEncryptionByteForByte) {
  const std::vector<uint8_t> plain = Bytes("The plain text of several dozen bytes, all different....");
  for (const std::string& key :
       {std::string(""), std::string("k"), std::string("a secret key of some length")}) {
    SCOPED_TRACE(key);
    const std::vector<uint8_t> cipher = Encrypt<TSapphire>(Bytes(key), plain);
    EXPECT_NE(cipher, plain);
    EXPECT_EQ(Decrypt<TSapphire>(Bytes(key), cipher), plain);
  }
}

TEST(Sapphire, KeyLengthEntersTheShuffle) {
  // The description: the key length is used "so that a key like "abcd" will not result in
  // the same permutation as a key like "abcdabcd"".
  const std::vector<uint8_t> zeros(32, 0);
  EXPECT_NE(Encrypt<TSapphire>(Bytes("abcd"), zeros), Encrypt<TSapphire>(Bytes("abcdabcd"), zeros));
  EXPECT_NE(Encrypt<TSapphire>(Bytes("abcd"), zeros), Encrypt<TSapphire>(Bytes("abce"), zeros));
}

TEST(Sapphire, OutputDependsOnEarlierPlainText) {
  // Plain and cipher text feed back into the state: a change in one byte changes the rest.
  std::vector<uint8_t> a(32, 0), b(32, 0);
  b[0] = 1;
  const std::vector<uint8_t> ca = Encrypt<TSapphire>(Bytes("key"), a),
                             cb = Encrypt<TSapphire>(Bytes("key"), b);
  EXPECT_NE(std::vector<uint8_t>(ca.begin() + 1, ca.end()), std::vector<uint8_t>(cb.begin() + 1, cb.end()));
}

TEST(Scop, AddsTheKeystreamToLittleEndianWords) {
  // Encryption adds a keystream word to each 32-bit data word; the keystream does not
  // depend on the data, so the difference of two cipher texts is the difference of the
  // plain texts.
  const std::vector<uint8_t> key = Bytes("a SCOP key");
  const std::vector<uint8_t> zeros(16, 0), plain = test::Hex("01000000 ffffffff 00000080 78563412");
  const std::vector<uint8_t> keystream = Encrypt<TScop>(key, zeros), cipher = Encrypt<TScop>(key, plain);
  for (size_t i = 0; i < 16; i += 4) {
    const auto word = [](const std::vector<uint8_t>& v, size_t at) {
      return uint32_t{v[at]} | uint32_t{v[at + 1]} << 8 | uint32_t{v[at + 2]} << 16 |
             uint32_t{v[at + 3]} << 24;
    };
    EXPECT_EQ(word(cipher, i) - word(keystream, i), word(plain, i));
  }
  EXPECT_EQ(Decrypt<TScop>(key, cipher), plain);
}

TEST(Scop, DifferentKeysGiveDifferentKeystreams) {
  const std::vector<uint8_t> zeros(64, 0);
  const std::vector<uint8_t> a = Encrypt<TScop>(Bytes("key one"), zeros),
                             b = Encrypt<TScop>(Bytes("key two"), zeros);
  EXPECT_NE(a, b);
  EXPECT_NE(a, zeros);
  // Forty-eight bytes are the longest key; the forty-ninth is not used.
  const std::vector<uint8_t> long1(48, 7);
  std::vector<uint8_t> long2 = long1;
  long2.push_back(9);
  EXPECT_EQ(Encrypt<TScop>(long1, zeros), Encrypt<TScop>(long2, zeros));
}

}  // namespace
}  // namespace kw::security::cipher
