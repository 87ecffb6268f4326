// Published test vectors of the cipher primitives and their mapped forms for
// the kinds that read 16-bit words little-endian.
#include <gtest/gtest.h>

#include <cstring>

#include "cipher_test_util.h"
#include "utilkit/cipher_prims.h"

using cipher_test::Hex;
using cipher_test::ToHex;
using namespace utilkit;

namespace {

// Exchanges the two bytes of every 16-bit word.
std::vector<std::uint8_t> Swap16(std::vector<std::uint8_t> v) {
  for (std::size_t i = 0; i + 1 < v.size(); i += 2) std::swap(v[i], v[i + 1]);
  return v;
}

struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};

template <class Key, class SetKey, class Enc, class Dec>
void CheckVectors(const std::vector<Vector>& vectors, SetKey setKey, Enc enc, Dec dec) {
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.key);
    Key ks{};
    auto key = Hex(v.key);
    setKey(ks, key);
    auto block = Hex(v.plain);
    enc(ks, block.data());
    EXPECT_EQ(ToHex(block), v.cipher);
    dec(ks, block.data());
    EXPECT_EQ(ToHex(block), v.plain);
  }
}

}  // namespace

TEST(CipherVectors, Des) {
  // FIPS 81 / classic DES validation values.
  std::vector<Vector> vectors = {
      {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
      {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
      {"0000000000000000", "0000000000000000", "8ca64de9c1b123a7"},
      {"ffffffffffffffff", "ffffffffffffffff", "7359b2163e4edc58"},
      {"3000000000000000", "1000000000000001", "958e6e627a05557b"},
      {"0123456789abcdef", "1111111111111111", "17668dfc7292532d"},
      {"fedcba9876543210", "0123456789abcdef", "ed39d950fa74bcc4"},
  };
  CheckVectors<TDesKey>(
      vectors, [](TDesKey& k, const std::vector<std::uint8_t>& key) { DesSetKey(k, key.data()); },
      DesEncryptBlock, DesDecryptBlock);
}

TEST(CipherVectors, DesIteratedChain) {
  // x(i+1) = E(x(i)) keyed by x(i) for even i, D for odd i; 16 steps from
  // 9474B8E8C73BCA7D reach 1B1A2DDB4C642438 (Rivest's DES test).
  auto x = Hex("9474b8e8c73bca7d");
  for (int i = 0; i < 16; ++i) {
    TDesKey k;
    DesSetKey(k, x.data());
    if (i % 2 == 0) {
      DesEncryptBlock(k, x.data());
    } else {
      DesDecryptBlock(k, x.data());
    }
  }
  EXPECT_EQ(ToHex(x), "1b1a2ddb4c642438");
}

TEST(CipherVectors, Rc5) {
  std::vector<Vector> vectors = {
      {"00000000000000000000000000000000", "0000000000000000", "21a5dbee154b8f6d"},
      {"915f4619be41b2516355a50110a9ce91", "21a5dbee154b8f6d", "f7c013ac5b2b8952"},
      {"783348e75aeb0f2fd7b169bb8dc16787", "f7c013ac5b2b8952", "2f42b3b70369fc92"},
      {"dc49db1375a5584f6485b413b5f12baf", "2f42b3b70369fc92", "65c178b284d197cc"},
      {"5269f149d41ba0152497574d7f153125", "65c178b284d197cc", "eb44e415da319824"},
  };
  CheckVectors<TRc5Key>(
      vectors, [](TRc5Key& k, const std::vector<std::uint8_t>& key) { Rc5SetKey(k, key.data()); }, Rc5EncryptBlock,
      Rc5DecryptBlock);
}

TEST(CipherVectors, Rc4WithSixteenByteKey) {
  // RFC 6229, key 0102...10: keystream bytes 0 to 31.
  auto key = Hex("0102030405060708090a0b0c0d0e0f10");
  TRc4State st;
  Rc4SetKey(st, key.data(), key.size());
  std::vector<std::uint8_t> data(32, 0);
  Rc4Crypt(st, data.data(), 10);  // in two pieces: the state carries over
  Rc4Crypt(st, data.data() + 10, 22);
  EXPECT_EQ(ToHex(data), "9ac7cc9a609d1ef7b2932899cde41b975248c4959014126a6e8a84f11d1a9e1c");
}

TEST(CipherVectors, Cast128) {
  std::vector<Vector> vectors = {
      {"0123456712345678234567893456789a", "0123456789abcdef", "238b4fe5847e44b2"},
  };
  CheckVectors<TCast128Key>(
      vectors, [](TCast128Key& k, const std::vector<std::uint8_t>& key) { Cast128SetKey(k, key.data()); },
      Cast128EncryptBlock, Cast128DecryptBlock);
}

TEST(CipherVectors, SLOW_Cast128MaintenanceTest) {
  // RFC 2144 B.2, with 1,000,000 iterations: exercises all eight boxes.
  auto a = Hex("0123456712345678234567893456789a");
  auto b = a;
  for (int i = 0; i < 1000000; ++i) {
    TCast128Key kb, ka;
    Cast128SetKey(kb, b.data());
    Cast128EncryptBlock(kb, a.data());
    Cast128EncryptBlock(kb, a.data() + 8);
    Cast128SetKey(ka, a.data());
    Cast128EncryptBlock(ka, b.data());
    Cast128EncryptBlock(ka, b.data() + 8);
  }
  EXPECT_EQ(ToHex(a), "eea9d0a249fd3ba6b3436fb89d6dca92");
  EXPECT_EQ(ToHex(b), "b2c95eb00c31ad7180ac05b8e83d696e");
}

TEST(CipherVectors, TwofishWith256BitKeys) {
  std::vector<Vector> vectors = {
      {"0000000000000000000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
       "57ff739d4dc92c1bd7fc01700cc8216f"},
      {"0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff", "00000000000000000000000000000000",
       "37527be0052334b89f0cfccae87cfa20"},
  };
  CheckVectors<TTwofishKey>(
      vectors,
      [](TTwofishKey& k, const std::vector<std::uint8_t>& key) { TwofishSetKey(k, key.data(), key.size()); },
      TwofishEncryptBlock, TwofishDecryptBlock);
}

TEST(CipherVectors, TwofishIterated256) {
  // The published iteration for 256-bit keys: 49 steps from zero key and
  // block, each step's key the two previous ciphertexts.
  std::vector<std::uint8_t> key(32, 0), pt(16, 0), prev(16, 0);
  std::vector<std::uint8_t> ct;
  for (int i = 0; i < 49; ++i) {
    TTwofishKey k;
    TwofishSetKey(k, key.data(), 32);
    ct = pt;
    TwofishEncryptBlock(k, ct.data());
    // next key: previous plaintext then the key's first half moved down
    std::vector<std::uint8_t> nk(32);
    for (int j = 0; j < 16; ++j) nk[16 + j] = key[j];
    for (int j = 0; j < 16; ++j) nk[j] = pt[j];
    key = nk;
    pt = ct;
  }
  EXPECT_EQ(ToHex(ct), "37fe26ff1cf66175f5ddf4c33b97a205");
}

TEST(CipherVectors, Rc6) {
  std::vector<Vector> vectors = {
      {"00000000000000000000000000000000", "00000000000000000000000000000000", "8fc3a53656b1f778c129df4e9848a41e"},
      {"0123456789abcdef0112233445566778", "02132435465768798a9bacbdcedfe0f1", "524e192f4715c6231f51f6367ea43f18"},
      {"0000000000000000000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
       "8f5fbd0510d15fa893fa3fda6e857ec2"},
      {"0123456789abcdef0112233445566778899aabbccddeeff01032547698badcfe", "02132435465768798a9bacbdcedfe0f1",
       "c8241816f0d7e48920ad16a1674e5d48"},
  };
  CheckVectors<TRc6Key>(
      vectors, [](TRc6Key& k, const std::vector<std::uint8_t>& key) { Rc6SetKey(k, key.data(), key.size()); },
      Rc6EncryptBlock, Rc6DecryptBlock);
}

TEST(CipherVectors, Rc6EmptyKeyIsOneZeroWord) {
  TRc6Key empty, zeroWord;
  std::uint8_t zeros[4] = {};
  Rc6SetKey(empty, nullptr, 0);
  Rc6SetKey(zeroWord, zeros, 4);
  EXPECT_EQ(0, std::memcmp(empty.s, zeroWord.s, sizeof empty.s));
}

TEST(CipherVectors, Rc2) {
  // RFC 2268 section 5: key, effective bits, plaintext, ciphertext. The
  // cipher kinds use 1024 effective bits; these check the key expansion and
  // PITABLE at the published effective sizes.
  struct Rc2Vector {
    const char* key;
    unsigned bits;
    const char* plain;
    const char* cipher;
  };
  const Rc2Vector vectors[] = {
      {"0000000000000000", 63, "0000000000000000", "ebb773f993278eff"},
      {"ffffffffffffffff", 64, "ffffffffffffffff", "278b27e42e2f0d49"},
      {"3000000000000000", 64, "1000000000000001", "30649edf9be7d2c2"},
      {"88", 64, "0000000000000000", "61a8a244adacccf0"},
      {"88bca90e90875a", 64, "0000000000000000", "6ccf4308974c267f"},
      {"88bca90e90875a7f0f79c384627bafb2", 64, "0000000000000000", "1a807d272bbe5db1"},
      {"88bca90e90875a7f0f79c384627bafb2", 128, "0000000000000000", "2269552ab0f85ca6"},
      {"88bca90e90875a7f0f79c384627bafb216f80a6f85920584c42fceb0be255daf1e", 129, "0000000000000000",
       "5b78d3a43dfff1f1"},
  };
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.key);
    auto key = Hex(v.key);
    TRc2Key k;
    Rc2SetKey(k, key.data(), key.size(), v.bits);
    auto block = Hex(v.plain);
    Rc2EncryptBlock(k, block.data());
    EXPECT_EQ(ToHex(block), v.cipher);
    Rc2DecryptBlock(k, block.data());
    EXPECT_EQ(ToHex(block), v.plain);
  }
}

TEST(CipherVectors, IdeaAfterWordByteExchange) {
  // Published: key 0001 0002 ... 0008, plaintext 0000 0001 0002 0003,
  // ciphertext 11FB ED2B 0198 6DE5; here every 16-bit word is little-endian.
  auto key = Swap16(Hex("00010002000300040005000600070008"));
  auto block = Swap16(Hex("0000000100020003"));
  TIdeaKey ek, dk;
  IdeaSetEncryptKey(ek, key.data());
  IdeaSetDecryptKey(dk, ek);
  IdeaCryptBlock(ek, block.data());
  EXPECT_EQ(ToHex(block), ToHex(Swap16(Hex("11fbed2b01986de5"))));
  IdeaCryptBlock(dk, block.data());
  EXPECT_EQ(ToHex(block), ToHex(Swap16(Hex("0000000100020003"))));

  // With the bytes as given, the published vector does not come out.
  auto raw = Hex("0000000100020003");
  IdeaSetEncryptKey(ek, Hex("00010002000300040005000600070008").data());
  IdeaCryptBlock(ek, raw.data());
  EXPECT_NE(ToHex(raw), "11fbed2b01986de5");
}

TEST(CipherVectors, SkipjackAfterWordByteExchange) {
  // Published: key 00 99 88 77 66 55 44 33 22 11, plaintext 33221100ddccbbaa,
  // ciphertext 2587cae27a12d300; the block words are little-endian here.
  auto key = Hex("00998877665544332211");
  TSkipjackKey k;
  SkipjackSetKey(k, key.data());
  auto block = Swap16(Hex("33221100ddccbbaa"));
  SkipjackEncryptBlock(k, block.data());
  EXPECT_EQ(ToHex(block), ToHex(Swap16(Hex("2587cae27a12d300"))));
  SkipjackDecryptBlock(k, block.data());
  EXPECT_EQ(ToHex(block), ToHex(Swap16(Hex("33221100ddccbbaa"))));
}

TEST(CipherVectors, BlowfishInitialWordsArePi) {
  // The variant does not reproduce the published vectors, so the table of
  // pi words is checked here through a plain published Blowfish built from
  // it: zero key and block give 4EF997456198DD78.
  std::uint32_t p[18], s[4][256];
  for (int i = 0; i < 18; ++i) p[i] = kBlowfishPi[i];
  for (int b = 0; b < 4; ++b)
    for (int i = 0; i < 256; ++i) s[b][i] = kBlowfishPi[18 + 256 * b + i];
  auto f = [&](std::uint32_t x) {
    return ((s[0][x >> 24] + s[1][(x >> 16) & 255]) ^ s[2][(x >> 8) & 255]) + s[3][x & 255];
  };
  auto enc = [&](std::uint32_t& l, std::uint32_t& r) {
    for (int i = 0; i < 16; ++i) {
      l ^= p[i];
      r ^= f(l);
      std::swap(l, r);
    }
    std::swap(l, r);
    r ^= p[16];
    l ^= p[17];
  };
  std::uint32_t l = 0, r = 0;  // a zero key leaves p unchanged
  for (int i = 0; i < 18; i += 2) {
    enc(l, r);
    p[i] = l;
    p[i + 1] = r;
  }
  for (int b = 0; b < 4; ++b)
    for (int i = 0; i < 256; i += 2) {
      enc(l, r);
      s[b][i] = l;
      s[b][i + 1] = r;
    }
  l = r = 0;
  enc(l, r);
  EXPECT_EQ(l, 0x4EF99745u);
  EXPECT_EQ(r, 0x6198DD78u);
}

TEST(CipherVectors, VariantCiphersDepartFromPublishedForms) {
  // Blowfish variant with the published zero-key vector's key and block.
  TBlowfishKey bf;
  std::uint8_t zeroKey[16] = {};
  BlowfishSetKey(bf, zeroKey, 16);
  std::uint8_t block[8] = {};
  BlowfishEncryptBlock(bf, block);
  EXPECT_NE(ToHex(block, 8), "4ef997456198dd78");
  BlowfishDecryptBlock(bf, block);
  EXPECT_EQ(ToHex(block, 8), "0000000000000000");

  // CAST-256 variant with RFC 2612's first vector.
  auto key = Hex("2342bb9efa38542c0af75647f29f615d");
  TCast256Key c;
  Cast256SetKey(c, key.data(), key.size());
  std::uint8_t b16[16] = {};
  Cast256EncryptBlock(c, b16);
  EXPECT_NE(ToHex(b16, 16), "c842a08972b43d20836c91d1b7530f6b");
  Cast256DecryptBlock(c, b16);
  EXPECT_EQ(ToHex(b16, 16), std::string(32, '0'));
}
