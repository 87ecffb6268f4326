// Key-byte operations, the 8-byte key maker and the DES scrambler.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cipher_test_util.h"
#include "utilkit/cipher_consts.h"
#include "utilkit/cipher_prims.h"
#include "utilkit/keybytes.h"

using cipher_test::Hex;
using cipher_test::ToHex;
using namespace utilkit;

TEST(KeyBytes, CombineFromAStartIndex) {
  const std::uint8_t key[3] = {1, 2, 3};
  std::uint8_t buf[7] = {};
  AddKeyBytes(buf, key, 2, 7, 3);
  EXPECT_EQ(ToHex(buf, 7), "03010203010203");  // key bytes 2, 0, 1, 2, ...
  SubtractKeyBytes(buf, key, 2, 7, 3);
  EXPECT_EQ(ToHex(buf, 7), "00000000000000");
  std::uint8_t x[4] = {0xF0, 0xF0, 0xF0, 0xF0};
  XorKeyBytes(x, key, 0, 3, 3);
  EXPECT_EQ(ToHex(x, 4), "f1f2f3f0");  // the count limits the bytes
  XorKeyBytes(x, key, 0, 0, 3);
  EXPECT_EQ(ToHex(x, 4), "f1f2f3f0");
  XorKeyBytes(x, key, 0, 4, 0);  // no key: nothing
  EXPECT_EQ(ToHex(x, 4), "f1f2f3f0");
}

TEST(KeyBytes, MakeKey8) {
  std::uint8_t out[8];
  const std::uint8_t two[2] = {0x03, 0x80};
  MakeKey8(2, two, 2, out);
  // the two bytes, then each rotated right by one, two and three bits
  EXPECT_EQ(ToHex(out, 8), "03808140c0206010");
  std::uint8_t k16[16];
  for (int i = 0; i < 16; ++i) k16[i] = static_cast<std::uint8_t>(i);
  MakeKey8(16, k16, 16, out);
  EXPECT_EQ(ToHex(out, 8), "00020406080a0c0e");
  MakeKey8(8, k16, 8, out);
  EXPECT_EQ(ToHex(out, 8), "0001020304050607");
  MakeKey8(0, nullptr, 0, out);
  EXPECT_EQ(0, std::memcmp(out, DefaultKey8, 8));
}

TEST(KeyBytes, DesXorOfOneBlockIsDesThenKeyXor) {
  const std::uint8_t key[8] = {0x13, 0x34, 0x57, 0x79, 0x9b, 0xbc, 0xdf, 0xf1};
  auto data = Hex("0123456789abcdef");
  ASSERT_EQ(0u, DesXorEncrypt(8, data.data(), 8, key));
  TDesKey ks;
  DesSetKey(ks, key);
  auto expect = Hex("0123456789abcdef");
  DesEncryptBlock(ks, expect.data());
  for (int i = 0; i < 8; ++i) expect[i] ^= key[i];
  EXPECT_EQ(ToHex(data), ToHex(expect));
  EXPECT_EQ(1u, DesXorEncrypt(8, nullptr, 8, key));
}

TEST(KeyBytes, DesXorRoundTrips) {
  const std::string keys[] = {"k", "password", "a longer pass phrase"};
  const std::uint32_t lengths[] = {0, 1, 7, 8, 9, 23, 16384, 16385, 16391, 40000, 49152};
  for (const auto& key : keys) {
    for (auto len : lengths) {
      SCOPED_TRACE(key + " " + std::to_string(len));
      std::vector<std::uint8_t> plain(len + 1);
      for (std::uint32_t i = 0; i < len; ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
      auto data = plain;
      ASSERT_EQ(0u, DesXorEncrypt(len, data.data(), static_cast<std::uint32_t>(key.size()), key.data()));
      if (len >= 8) {
        EXPECT_NE(data, plain);
      }
      ASSERT_EQ(0u, DesXorDecrypt(len, data.data(), static_cast<std::uint32_t>(key.size()), key.data()));
      EXPECT_EQ(data, plain);
    }
  }
}

TEST(KeyBytes, DesXorFrozenOutput) {
  // Several pieces and a tail; stored texts depend on it. Worked out apart
  // from this code by tests/data/cipher_reader.py: the key made to 8 bytes,
  // the pieces, rotations and tail from their definitions over OpenSSL's DES.
  std::vector<std::uint8_t> data(16384 + 21);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13 + 5);
  ASSERT_EQ(0u, DesXorEncrypt(static_cast<std::uint32_t>(data.size()), data.data(), 5, "Kl1c!"));
  EXPECT_EQ(ToHex(data.data(), 16), "3d904898a01980fc06bc467abdaf54cf");
  EXPECT_EQ(ToHex(data.data() + 16384 - 8, 29), "2727612609b2acd7de6837f22ec33faf0f333408ffbe0fe64883405341");
}
