// Keyed codes of buffers and files, and file ciphering.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rtbase/file.h"
#include "utilkit/cipher.h"
#include "utilkit/cipher_consts.h"
#include "utilkit/filecipher.h"

using namespace utilkit;

namespace {

const std::string kKey = "table password";

std::vector<std::uint8_t> CipherPattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 11 + (i >> 7));
  return v;
}

std::uint32_t Mac(std::uint32_t kind, const std::vector<std::uint8_t>& d, const std::string& key = kKey) {
  return CipherMac(kind, d.empty() ? nullptr : d.data(), static_cast<std::uint32_t>(d.size()),
                   static_cast<std::uint32_t>(key.size()), key.data(), 0, nullptr);
}

std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct CipherDir {
  std::string path;
  CipherDir() {
    char tmpl[] = "/tmp/qk_filecipher_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~CipherDir() { std::system(("chmod -R u+w '" + path + "'; rm -rf '" + path + "'").c_str()); }
  std::string Name(const std::string& n) const { return path + "/" + n; }
};

void WriteFile(const std::string& name, const std::vector<std::uint8_t>& data) {
  std::ofstream f(name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::vector<std::uint8_t> ReadFile(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

bool Exists(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0;
}

std::uint32_t EncFile(std::uint32_t kind, const std::string& src, const std::string& dst, bool inPlace) {
  return CipherEncryptFile(kind, static_cast<std::uint32_t>(kKey.size()), kKey.data(), 3, "two",
                           static_cast<std::uint32_t>(src.size()), src.c_str(), static_cast<std::uint32_t>(dst.size()),
                           dst.c_str(), inPlace);
}

std::uint32_t DecFile(std::uint32_t kind, const std::string& src, const std::string& dst, bool inPlace) {
  return CipherDecryptFile(kind, static_cast<std::uint32_t>(kKey.size()), kKey.data(), 3, "two",
                           static_cast<std::uint32_t>(src.size()), src.c_str(), static_cast<std::uint32_t>(dst.size()),
                           dst.c_str(), inPlace);
}

}  // namespace

TEST(CipherCodes, EdgeCases) {
  EXPECT_EQ(Mac(2, {}), 0u);
  EXPECT_EQ(Mac(4, {}), Le32(ChainConstA));  // the Blowfish start block's first four bytes
  // Fewer bytes than a block are folded in without any encryption.
  EXPECT_EQ(Mac(2, {0x41, 0x42, 0x43}), 0x41434241u);
  // Kind 5 does not use the remaining bytes.
  auto nine = CipherPattern(9);
  EXPECT_EQ(Mac(5, nine), Mac(5, std::vector<std::uint8_t>(nine.begin(), nine.end() - 1)));
  // 16-byte kinds fold the remaining bytes once, without repeating them.
  std::vector<std::uint8_t> three = {1, 2, 3};
  EXPECT_EQ(Mac(12, three), 0x00030201u);
  for (std::uint32_t kind : {3u, 6u, 8u, 0u, 15u}) EXPECT_EQ(Mac(kind, CipherPattern(16)), 0u) << kind;
}

TEST(CipherCodes, WholeBlocksEqualTheLastEncipheredBlock) {
  // A CBC-MAC over whole blocks is the last block of enciphering the same
  // data in one call (kind 1's substitution sets included).
  for (std::uint32_t kind : {1u, 2u, 4u, 5u, 7u, 9u, 10u, 11u, 12u, 13u, 14u}) {
    std::size_t b = (kind >= 11 && kind <= 13) ? 16 : 8;
    auto data = CipherPattern(3 * b);
    auto enc = data;
    CipherEncrypt(kind, enc.data(), static_cast<std::uint32_t>(enc.size()), static_cast<std::uint32_t>(kKey.size()),
                  kKey.data(), 0, nullptr);
    EXPECT_EQ(Mac(kind, data), Le32(enc.data() + 2 * b)) << "kind " << kind;
  }
  // "ABCABCAB" is one whole block: the code is its DES encryption's start.
  std::vector<std::uint8_t> abc = {0x41, 0x42, 0x43, 0x41, 0x42, 0x43, 0x41, 0x42};
  auto enc = abc;
  CipherEncrypt(2, enc.data(), 8, static_cast<std::uint32_t>(kKey.size()), kKey.data(), 0, nullptr);
  EXPECT_EQ(Mac(2, abc), Le32(enc.data()));
}

TEST(CipherCodes, StepsWithAContextContinueOneCode) {
  auto data = CipherPattern(40);
  TCipherContext* ctx = CipherOpen(true, 9, static_cast<std::uint32_t>(kKey.size()), kKey.data(), 0, nullptr);
  CipherMacWith(data.data(), 16, ctx);
  std::uint32_t code = CipherMacWith(data.data() + 16, 24, ctx);
  EXPECT_EQ(code, Mac(9, data));
  EXPECT_EQ(CipherMacWith(nullptr, 8, ctx), 1u);
  EXPECT_EQ(CipherMacWith(data.data(), 8, nullptr), 1u);
  CipherClose(ctx);
  ctx = CipherOpen(true, 8, 3, "abc", 0, nullptr);
  EXPECT_EQ(CipherMacWith(data.data(), 8, ctx), 0u);
  CipherClose(ctx);
}

TEST(CipherCodes, Files) {
  CipherDir dir;
  auto data = CipherPattern(20480 * 2 + 13);
  std::string name = dir.Name("codes.bin");
  WriteFile(name, data);
  std::uint32_t error = 99;
  std::uint32_t code = CipherMacFile(9, static_cast<std::uint32_t>(name.size()), name.c_str(),
                                     static_cast<std::uint32_t>(kKey.size()), kKey.data(), 0, nullptr, error);
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(code, Mac(9, data));
  EXPECT_EQ(CipherMacFile(8, static_cast<std::uint32_t>(name.size()), name.c_str(), 3, "abc", 0, nullptr, error), 0u);
  EXPECT_EQ(error, 8u);
  std::string missing = dir.Name("missing");
  EXPECT_EQ(CipherMacFile(2, static_cast<std::uint32_t>(missing.size()), missing.c_str(), 3, "abc", 0, nullptr, error),
            0u);
  EXPECT_EQ(error, 5u);
}

TEST(FileCipher, CopyRoundTripEqualsOneCall) {
  CipherDir dir;
  for (std::uint32_t kind : {2u, 3u, 8u, 12u, 1u}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    auto data = CipherPattern(20480 * 2 + 77);
    std::string src = dir.Name("plain"), enc = dir.Name("enc"), dec = dir.Name("dec");
    WriteFile(src, data);
    ASSERT_EQ(EncFile(kind, src, enc, false), 0u);
    auto once = data;
    CipherEncrypt(kind, once.data(), static_cast<std::uint32_t>(once.size()), static_cast<std::uint32_t>(kKey.size()),
                  kKey.data(), 3, "two");
    if (kind != 1) {
      EXPECT_EQ(ReadFile(enc), once);  // kind 1's substitution sets follow the pieces
    }
    ASSERT_EQ(DecFile(kind, enc, dec, false), 0u);
    EXPECT_EQ(ReadFile(dec), data);
    EXPECT_EQ(ReadFile(src), data);
  }
}

TEST(FileCipher, InPlaceKeepsReadOnlyAttributeAndTime) {
  CipherDir dir;
  std::string name = dir.Name("inplace");
  auto data = CipherPattern(30000);
  WriteFile(name, data);
  std::uint32_t n = static_cast<std::uint32_t>(name.size());
  // An old last-write time, then read-only.
  rtbase::HFILE h = rtbase::FileOpen(n, name.c_str(), 0);
  ASSERT_NE(h, rtbase::INVALID_FILE);
  rtbase::FileSetDateTime(h, 2001, 2, 3, 4, 5, 6, 0);
  rtbase::FileClose(h);
  ASSERT_TRUE(rtbase::FileSetAttr(n, name.c_str(), rtbase::FILE_ATTR_READONLY));
  std::uint32_t attrBefore = rtbase::FileGetAttr(n, name.c_str());

  ASSERT_EQ(EncFile(9, name, "", true), 0u);
  EXPECT_NE(ReadFile(name), data);
  EXPECT_EQ(rtbase::FileGetAttr(n, name.c_str()), attrBefore);
  h = rtbase::FileOpenRead(n, name.c_str(), 1);
  qk::INT y, mo, d, hh, mi, s, ms;
  rtbase::FileGetDateTime(h, y, mo, d, hh, mi, s, ms);
  rtbase::FileClose(h);
  EXPECT_EQ(y, 2001);
  EXPECT_EQ(mo, 2);
  EXPECT_EQ(d, 3);
  EXPECT_EQ(hh, 4);
  EXPECT_EQ(mi, 5);
  EXPECT_EQ(s, 6);

  ASSERT_EQ(DecFile(9, name, "", true), 0u);
  EXPECT_EQ(ReadFile(name), data);
  EXPECT_EQ(rtbase::FileGetAttr(n, name.c_str()), attrBefore);
}

TEST(FileCipher, Failures) {
  CipherDir dir;
  auto data = CipherPattern(1000);
  std::string src = dir.Name("src");
  WriteFile(src, data);
  // Kind outside 1 to 14: nothing opened or written.
  std::string target = dir.Name("t15");
  EXPECT_EQ(EncFile(15, src, target, false), 8u);
  EXPECT_FALSE(Exists(target));
  // Missing source.
  EXPECT_EQ(EncFile(2, dir.Name("none"), dir.Name("t"), false), 1u);
  EXPECT_FALSE(Exists(dir.Name("t")));
  EXPECT_EQ(EncFile(2, dir.Name("none"), "", true), 1u);
  // A target that cannot be created leaves the source unchanged: in a
  // missing folder, and the source itself (held without sharing).
  EXPECT_EQ(EncFile(2, src, dir.Name("no/such/dir/t"), false), 2u);
  EXPECT_EQ(EncFile(2, src, src, false), 2u);
  EXPECT_EQ(ReadFile(src), data);
  // An empty source gives an empty target.
  std::string empty = dir.Name("empty"), out = dir.Name("empty.out");
  WriteFile(empty, {});
  EXPECT_EQ(EncFile(4, empty, out, false), 0u);
  EXPECT_TRUE(Exists(out));
  EXPECT_TRUE(ReadFile(out).empty());
}
