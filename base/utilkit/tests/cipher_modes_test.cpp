// The cipher kinds through the dispatcher: round trips, the mode and tail
// rules, contexts, results, and frozen outputs of every kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cipher_test_util.h"
#include "utilkit/cipher.h"
#include "utilkit/cipher_consts.h"
#include "utilkit/cipher_prims.h"

using cipher_test::Hex;
using cipher_test::ToHex;
using namespace utilkit;

namespace {

std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t seed = 1) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 37 + (i >> 3));
  return v;
}

const std::string kKey1 = "Quorvik key one";
const std::string kKey2 = "second";

// A non-null address also for empty data.
std::uint8_t* At(std::vector<std::uint8_t>& v) {
  static std::uint8_t none;
  return v.empty() ? &none : v.data();
}

std::vector<std::uint8_t> Enc(std::uint32_t kind, std::vector<std::uint8_t> data, const std::string& k1 = kKey1,
                              const std::string& k2 = kKey2) {
  EXPECT_EQ(0u, CipherEncrypt(kind, At(data), static_cast<std::uint32_t>(data.size()),
                              static_cast<std::uint32_t>(k1.size()), k1.data(), static_cast<std::uint32_t>(k2.size()),
                              k2.data()));
  return data;
}

std::vector<std::uint8_t> Dec(std::uint32_t kind, std::vector<std::uint8_t> data, const std::string& k1 = kKey1,
                              const std::string& k2 = kKey2) {
  EXPECT_EQ(0u, CipherDecrypt(kind, At(data), static_cast<std::uint32_t>(data.size()),
                              static_cast<std::uint32_t>(k1.size()), k1.data(), static_cast<std::uint32_t>(k2.size()),
                              k2.data()));
  return data;
}

}  // namespace

TEST(CipherModes, EveryKindRoundTripsEveryLengthUpTo40) {
  for (std::uint32_t kind = 1; kind <= 14; ++kind) {
    for (std::size_t len = 0; len <= 40; ++len) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " length " + std::to_string(len));
      auto plain = Pattern(len, static_cast<std::uint8_t>(kind));
      auto cipher = Enc(kind, plain);
      ASSERT_EQ(cipher.size(), len);
      if (len >= 4) {
        EXPECT_NE(cipher, plain);
      }
      EXPECT_EQ(Dec(kind, cipher), plain);
    }
  }
}

TEST(CipherModes, EveryKindRoundTripsAcrossBlockBoundariesThroughContexts) {
  // Pieces that split blocks; deciphering uses the same piece sizes.
  const std::size_t pieces[] = {5, 16, 3, 8, 24, 1, 33};
  for (std::uint32_t kind = 1; kind <= 14; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    std::size_t total = 0;
    for (auto p : pieces) total += p;
    auto plain = Pattern(total, 9);
    auto data = plain;
    TCipherContext* e = CipherOpen(true, kind, 15, kKey1.data(), 6, kKey2.data());
    TCipherContext* d = CipherOpen(false, kind, 15, kKey1.data(), 6, kKey2.data());
    ASSERT_NE(e, nullptr);
    ASSERT_NE(d, nullptr);
    std::size_t at = 0;
    for (auto p : pieces) {
      ASSERT_EQ(0u, CipherEncryptWith(data.data() + at, static_cast<std::uint32_t>(p), e));
      at += p;
    }
    EXPECT_NE(data, plain);
    at = 0;
    for (auto p : pieces) {
      ASSERT_EQ(0u, CipherDecryptWith(data.data() + at, static_cast<std::uint32_t>(p), d));
      at += p;
    }
    EXPECT_EQ(data, plain);
    CipherClose(e);
    CipherClose(d);
    EXPECT_EQ(e, nullptr);
  }
}

TEST(CipherModes, Results) {
  std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(1u, CipherEncrypt(0, nullptr, 8, 0, nullptr, 0, nullptr));  // null checked before the kind
  EXPECT_EQ(8u, CipherEncrypt(0, data, 8, 0, nullptr, 0, nullptr));
  EXPECT_EQ(8u, CipherDecrypt(15, data, 8, 0, nullptr, 0, nullptr));
  EXPECT_EQ(ToHex(data, 8), "0102030405060708");
  EXPECT_EQ(0u, CipherEncrypt(8, data, 0, 3, "abc", 0, nullptr));
  EXPECT_EQ(ToHex(data, 8), "0102030405060708");
  EXPECT_EQ(nullptr, CipherOpen(true, 15, 0, nullptr, 0, nullptr));
  TCipherContext* ctx = CipherOpen(true, 2, 3, "abc", 0, nullptr);
  EXPECT_EQ(1u, CipherEncryptWith(nullptr, 8, ctx));
  EXPECT_EQ(1u, CipherDecryptWith(data, 8, nullptr));
  CipherClose(ctx);
  TCipherContext* none = nullptr;
  CipherClose(none);  // a null variable is left alone
  EXPECT_EQ(none, nullptr);
}

TEST(CipherModes, SameArgumentsSameOutput) {
  for (std::uint32_t kind = 1; kind <= 14; ++kind) {
    auto plain = Pattern(29);
    EXPECT_EQ(Enc(kind, plain), Enc(kind, plain)) << "kind " << kind;
  }
}

TEST(CipherModes, ConstantPadTailOfDes) {
  // 10 bytes with kind 2: bytes 0 to 7 are one chained block (zero start, so
  // plain DES); bytes 8 and 9 are XORed with the first two bytes of E(B),
  // B = P[2], P[3], then bytes 2 to 7 of the first ciphertext block.
  const std::uint8_t key[8] = {'s', 'e', 'c', 'r', 'e', 't', '!', '8'};
  auto plain = Pattern(10);
  auto data = plain;
  ASSERT_EQ(0u, CipherEncrypt(2, data.data(), 10, 8, key, 0, nullptr));
  TDesKey ks;
  DesSetKey(ks, key);
  std::uint8_t first[8];
  std::memcpy(first, plain.data(), 8);
  DesEncryptBlock(ks, first);
  EXPECT_EQ(ToHex(data.data(), 8), ToHex(first, 8));
  const std::uint8_t* p = ChainConstB + 1;
  std::uint8_t b[8] = {p[2], p[3], first[2], first[3], first[4], first[5], first[6], first[7]};
  DesEncryptBlock(ks, b);
  EXPECT_EQ(data[8], plain[8] ^ b[0]);
  EXPECT_EQ(data[9], plain[9] ^ b[1]);
}

TEST(CipherModes, ContextPiecesAndOneCall) {
  auto plain = Pattern(16);
  auto whole = Enc(2, plain);
  auto split = [&](std::uint32_t kind, std::size_t first) {
    auto data = plain;
    TCipherContext* ctx = CipherOpen(true, kind, static_cast<std::uint32_t>(kKey1.size()), kKey1.data(), 0, nullptr);
    CipherEncryptWith(data.data(), static_cast<std::uint32_t>(first), ctx);
    CipherEncryptWith(data.data() + first, static_cast<std::uint32_t>(16 - first), ctx);
    CipherClose(ctx);
    return data;
  };
  EXPECT_EQ(split(2, 8), whole);   // whole blocks chain on
  EXPECT_NE(split(2, 5), whole);   // a piece ending in a partial block has its own tail
  EXPECT_NE(split(1, 8), Enc(1, plain));  // kind 1: substitution sets follow the piece
}

TEST(CipherModes, GostSubstitutionSetFollowsBlocksToTheEnd) {
  // The same first block in calls of different lengths: 1 block uses set 1,
  // 2 blocks use set 2 for their first block.
  auto one = Enc(1, Pattern(8));
  auto two = Enc(1, Pattern(16));
  EXPECT_NE(ToHex(one.data(), 8), ToHex(two.data(), 8));
  auto nine = Enc(1, Pattern(72));
  EXPECT_EQ(ToHex(one.data(), 8), ToHex(nine.data(), 8));  // 9 mod 8 = 1
  EXPECT_EQ(Dec(1, two), Pattern(16));
}

TEST(CipherModes, TwofishShortKeyIsZeroPaddedTo256Bits) {
  std::string k16 = "0123456789abcdef";
  std::string k32 = k16 + std::string(16, '\0');
  auto plain = Pattern(37);
  EXPECT_EQ(Enc(12, plain, k16), Enc(12, plain, k32));
  // and not the 128-bit cipher
  TTwofishKey ks;
  TwofishSetKey(ks, reinterpret_cast<const std::uint8_t*>(k16.data()), 16);
  auto block = Pattern(16);
  auto viaKind = Enc(12, block, k16);
  TwofishEncryptBlock(ks, block.data());
  EXPECT_EQ(ToHex(viaKind), ToHex(block));
  // The published vectors of the zero key on the zero block: one whole block
  // with a zero start is the bare cipher, so a 16-byte zero key must give the
  // 256-bit answer, never the 128-bit one.
  const std::string zeroKey(16, '\0');
  const std::string viaZero = ToHex(Enc(12, std::vector<std::uint8_t>(16), zeroKey));
  EXPECT_EQ(viaZero, "57ff739d4dc92c1bd7fc01700cc8216f");
  EXPECT_NE(viaZero, "9f589f5cf6122c32b6bfec2f2ae8c35a");
  // The same for the key above: 256-bit Twofish of it with zero bytes
  // appended, not 128-bit Twofish of it (both worked out with libgcrypt).
  const std::string viaK16 = ToHex(Enc(12, std::vector<std::uint8_t>(16), k16));
  EXPECT_EQ(viaK16, "e47e183be7c687d7c1ace736f1234dca");
  EXPECT_NE(viaK16, "8072c8f9bd7084e306e428d0710b8e8a");
  // Empty key: the all-zero 256-bit key.
  EXPECT_EQ(Enc(12, plain, ""), Enc(12, plain, std::string(32, '\0')));
}

TEST(CipherModes, IdeaContextServesOnlyItsDirection) {
  auto plain = Pattern(16);
  auto cipher = Enc(5, plain);
  auto data = cipher;
  TCipherContext* ctx = CipherOpen(true, 5, static_cast<std::uint32_t>(kKey1.size()), kKey1.data(), 0, nullptr);
  CipherDecryptWith(data.data(), 16, ctx);
  CipherClose(ctx);
  EXPECT_NE(data, plain);
  data = cipher;
  ctx = CipherOpen(false, 5, static_cast<std::uint32_t>(kKey1.size()), kKey1.data(), 0, nullptr);
  CipherDecryptWith(data.data(), 16, ctx);
  CipherClose(ctx);
  EXPECT_EQ(data, plain);
}

TEST(CipherModes, TwoKeyKindsUseTheSecondKey) {
  auto plain = Pattern(21);
  EXPECT_NE(Enc(3, plain, kKey1, "a"), Enc(3, plain, kKey1, "b"));
  EXPECT_NE(Enc(6, plain, kKey1, "a"), Enc(6, plain, kKey1, "b"));
  EXPECT_EQ(Enc(2, plain, kKey1, "a"), Enc(2, plain, kKey1, "b"));
  // With equal keys, DES E-D-E is single DES.
  EXPECT_EQ(Enc(3, plain, kKey1, kKey1), Enc(2, plain, kKey1));
}

TEST(CipherModes, Rc4ContextContinuesTheKeystream) {
  auto plain = Pattern(50);
  auto whole = Enc(8, plain);
  auto data = plain;
  TCipherContext* ctx = CipherOpen(true, 8, static_cast<std::uint32_t>(kKey1.size()), kKey1.data(), 0, nullptr);
  CipherEncryptWith(data.data(), 13, ctx);
  CipherEncryptWith(data.data() + 13, 37, ctx);
  CipherClose(ctx);
  EXPECT_EQ(data, whole);
}

TEST(CipherModes, KeyFitting) {
  // Sampling: 11 bytes to 8 take bytes 0, 1, 2, 4, 5, 6, 8, 9.
  const std::uint8_t k11[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::uint8_t out[8];
  FitKey(k11, 11, out, 8);
  EXPECT_EQ(ToHex(out, 8), "0001020405060809");
  // Padding is a fixed function of the key.
  std::uint8_t a[16], b[16], c[16];
  FitKey(nullptr, 0, a, 16);
  FitKey(nullptr, 0, b, 16);
  EXPECT_EQ(ToHex(a, 16), ToHex(b, 16));
  const std::uint8_t zero = 0;
  FitKey(&zero, 1, c, 16);
  EXPECT_NE(ToHex(a, 16), ToHex(c, 16));
  EXPECT_EQ(c[0], 0);
  // A key of exactly the size is copied.
  std::uint8_t same[8];
  FitKey(k11, 8, same, 8);
  EXPECT_EQ(ToHex(same, 8), "0001020304050607");
}

TEST(CipherModes, FrozenOutputs) {
  // Outputs of every kind for one key pair and 37 bytes (whole blocks and a
  // tail): stored files depend on them. Every line was worked out apart from
  // this code, by a reader (tests/data/cipher_reader.py) that fits the keys,
  // chains the blocks and treats the tails from their definitions over the
  // block ciphers of OpenSSL (DES, IDEA with its words' bytes exchanged,
  // CAST-128, RC4, RC2) and libgcrypt (Twofish), and over RC5, RC6, Skipjack
  // and the variant ciphers of kinds 1, 4 and 11 written from their
  // definitions on the published tables (the DES S-boxes, the digits of pi,
  // the Skipjack F-table, the CAST S-boxes).
  struct Golden {
    std::uint32_t kind;
    const char* hex;
  };
  const Golden goldens[] = {
      {1, "61663aa155e564b07f68c9bc688ecab9cb3c2c197ec5aa2dd844ca4f9a7a9424b4ad192555"},
      {2, "74d4607c7f8e5d3767d13c7873ae63ea4337f649beaa51fbc141595a1a2126e07b3db5aef8"},
      {3, "761797f4c58c7197f52d29d61424dffcd6ad6b4910c7a88efd13808006e7333ba452a83bb7"},
      {4, "ed5bc2770deaacd150ed1c50eee0075ee29356b7e4e22052c3008d703146c70d69bef3bb03"},
      {5, "fbdee1611b16c66b8e20ed242a88c4ee1d61765c97715b2de6711cea1816c38b83f596c637"},
      {6, "9ef818f4051511c85b254554976d0e2bd16f57abf1328910fbc4b92d5ec98782568efcc415"},
      {7, "9149fe9fe027a31e9219e876b6f6395a33cec8d4372e6e26342859cc78c82f7f1d9dbb0b62"},
      {8, "e3ff8744896e1f7b2741508804e466752a479768ff1a4ee0c363a30ecada47c585f50a21cd"},
      {9, "522b8722b3f14690addb280b82bd21158cb8456ecd854c47b36e191db9ecfd362a83766114"},
      {10, "dd2f2da2689101fe5f818221fd2988e7c807959bc1d73cc73a406c33b43a2f787aee6babe0"},
      {11, "37d820579c52987d0de671a1c09c54a0229b7b79092d35a64e9196cf5ef1f1bed21c46a084"},
      {12, "8a270751a9b39de7c69c31b85276e422f84874f846297a747787fba0d7062f0fcbd6ed1a1a"},
      {13, "0b58d0323612c91d2b7a882926911328449f5614f2901f78e2b4b9768cbfd79c7fcc82f177"},
      {14, "4b46748bbc668699ae818ca290c7c43a655a59e3af91eca8d654b7da47414d89172a5b9caf"},
  };
  auto plain = Pattern(37);
  for (const auto& g : goldens) {
    EXPECT_EQ(ToHex(Enc(g.kind, plain)), g.hex) << "kind " << g.kind;
  }
  // Keys fitted from nothing too.
  EXPECT_EQ(ToHex(Enc(4, Pattern(11), "")), "a3f6e777b539098488d8e4");
  // The empty key padded from the start value alone (kinds 2 and 9), and
  // taken as the all-zero key (kind 12), by the same reader.
  EXPECT_EQ(ToHex(Enc(2, Pattern(11), "")), "13c902b64ab6bba38060df");
  EXPECT_EQ(ToHex(Enc(9, Pattern(11), "")), "5495bb50fc5dfcd8c43890");
  EXPECT_EQ(ToHex(Enc(12, Pattern(21), "")), "5616d27f000285c67077fc6c05bd90e5a70ad6ecd4");
}
