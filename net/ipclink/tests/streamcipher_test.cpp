// The default stream cipher: keystream step, keying from the two ports,
// piecewise use and the match between one end's send and the other's
// receive state; the site key's setting.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ipclink/cipherer.h"
#include "ipclink/connection.h"
#include "ipclink/linkkey.h"
#include "ipclink/wthread.h"
#include "testkit/own_process.h"
#include "utilkit/storage_new.h"

namespace {

using vnet::CDefaultCipherer;

// Classic RC4 key schedule, to check the keystream step against the
// published test vectors.
void Rc4Schedule(vnet::TStreamCipherState& s, const char* key) {
  const std::size_t n = std::strlen(key);
  for (int k = 0; k < 256; ++k) s.S[k] = static_cast<std::uint8_t>(k);
  std::uint8_t j = 0;
  for (int k = 0; k < 256; ++k) {
    j = static_cast<std::uint8_t>(j + s.S[k] + static_cast<std::uint8_t>(key[k % n]));
    std::swap(s.S[k], s.S[j]);
  }
  s.i = 0;
  s.j = 0;
}

void Ports(CDefaultCipherer& c, std::uint16_t local, std::uint16_t remote) {
  // Port fields as they lie in an address: network byte order.
  const std::uint8_t l[2] = {static_cast<std::uint8_t>(local >> 8), static_cast<std::uint8_t>(local)};
  const std::uint8_t r[2] = {static_cast<std::uint8_t>(remote >> 8), static_cast<std::uint8_t>(remote)};
  c.KeyFromPortFields(l, r);
}

TEST(StreamCipher, KeystreamStepMatchesPublishedVectors) {
  struct Case {
    const char* key;
    const char* plain;
    std::vector<std::uint8_t> cipher;
  } cases[] = {
      {"Key", "Plaintext", {0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}},
      {"Secret", "Attack at dawn",
       {0x45, 0xA0, 0x1F, 0x64, 0x5F, 0xC3, 0x5B, 0x38, 0x35, 0x52, 0x54, 0x4B, 0x9B, 0xF5}},
  };
  for (const auto& c : cases) {
    CDefaultCipherer cip;
    Rc4Schedule(cip.sendState, c.key);
    std::vector<std::uint8_t> out(c.cipher.size());
    cip.CipherAndStore(c.plain, out.data(), static_cast<qk::DWORD>(out.size()));
    EXPECT_EQ(out, c.cipher) << c.key;
  }
}

TEST(StreamCipher, BothEndsKeyAlikeAndPeerReceiveDeciphers) {
  CDefaultCipherer client, server;
  Ports(client, 51234, 9037);  // client: local ephemeral, remote server port
  Ports(server, 9037, 51234);
  EXPECT_EQ(0, std::memcmp(&client.sendState, &server.receiveState, sizeof client.sendState));
  EXPECT_EQ(0, std::memcmp(&client.sendState, &client.receiveState, sizeof client.sendState));

  const std::uint8_t plain[10] = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'i', 'r', 'e'};
  std::uint8_t wire[10];
  client.CipherAndStore(plain, wire, 10);
  EXPECT_NE(0, std::memcmp(plain, wire, 10));
  server.DecryptInPlace(wire, 10);
  EXPECT_EQ(0, std::memcmp(plain, wire, 10));

  // And the other way, continuing the same streams.
  std::uint8_t back[10];
  server.CipherAndStore(plain, back, 10);
  client.DecryptInPlace(back, 10);
  EXPECT_EQ(0, std::memcmp(plain, back, 10));
}

TEST(StreamCipher, PiecewiseEqualsWhole) {
  CDefaultCipherer a, b;
  Ports(a, 40000, 1234);
  Ports(b, 40000, 1234);
  std::uint8_t plain[10];
  for (int k = 0; k < 10; ++k) plain[k] = static_cast<std::uint8_t>(k * 7);
  std::uint8_t whole[10], parts[10];
  a.CipherAndStore(plain, whole, 10);
  b.CipherAndStore(plain, parts, 3);
  b.CipherAndStore(plain + 3, parts + 3, 7);
  EXPECT_EQ(0, std::memcmp(whole, parts, 10));
  // In place (source == target) gives the same bytes.
  CDefaultCipherer c;
  Ports(c, 40000, 1234);
  std::uint8_t inplace[10];
  std::memcpy(inplace, plain, 10);
  c.CipherAndStore(inplace, inplace, 10);
  EXPECT_EQ(0, std::memcmp(whole, inplace, 10));
}

TEST(StreamCipher, KeyDependsOnThePortsAndTheTable) {
  CDefaultCipherer a, b;
  Ports(a, 40000, 1234);
  Ports(b, 40001, 1234);
  EXPECT_NE(0, std::memcmp(a.sendState.S, b.sendState.S, 256));
  EXPECT_EQ(vnet::kStreamStartI, a.sendState.i);
  EXPECT_EQ(vnet::kStreamStartJ, a.sendState.j);
  // The table was mixed, not copied through.
  EXPECT_NE(0, std::memcmp(a.sendState.S, vnet::kStreamKeyTable, vnet::kStreamKeyTableSize));
}

TEST(StreamCipher, WireCompatibilityPin) {
  // The first keystream bytes for one port pair. They depend on the
  // built-in table, the start indices and the mixing cipher; any change to
  // them breaks connections to programs built before, so this pin must
  // only change together with a deliberate protocol change.
  CDefaultCipherer c;
  Ports(c, 9037, 50000);
  std::uint8_t zeros[8] = {};
  c.CipherAndStore(zeros, zeros, 8);
  const std::uint8_t expected[8] = {0x84, 0x77, 0xAC, 0x31, 0xA8, 0xB6, 0xE0, 0xB7};
  EXPECT_EQ(0, std::memcmp(zeros, expected, 8));
}

TEST(StreamCipher, InitializeWithoutSocketLeavesTheStatesZero) {
  CDefaultCipherer c;
  c.Initialize(nullptr);
  auto* conn = utilkit::StorageNew<vnet::CConnection>();  // socket -1
  conn->localAddress.sin_port = 0x1234;
  conn->remoteAddress.sin_port = 0x5678;
  c.Initialize(conn);
  const vnet::TStreamCipherState zero{};
  EXPECT_EQ(0, std::memcmp(&c.sendState, &zero, sizeof zero));
  EXPECT_EQ(0, std::memcmp(&c.receiveState, &zero, sizeof zero));
  conn->Done();
  vwthread::ReleaseStorage(conn);
}

TEST(StreamCipher, BaseCiphererLeavesDataAlone) {
  vnet::CCipherer base;
  std::uint8_t d[4] = {1, 2, 3, 4};
  std::uint8_t t[4] = {9, 9, 9, 9};
  base.CipherAndStore(d, t, 4);
  base.DecryptInPlace(d, 4);
  const std::uint8_t same[4] = {1, 2, 3, 4};
  EXPECT_EQ(0, std::memcmp(d, same, 4));
  const std::uint8_t untouched[4] = {9, 9, 9, 9};
  EXPECT_EQ(0, std::memcmp(t, untouched, 4));
}

}  // namespace

// A connection's cipher takes the site key from the setting QK_LINK_KEY
// where it is set and not empty (it then seals, and opens with its hello),
// else the ports. Each case runs in a process of its own that starts with its
// setting.
struct TSiteKeyCase {
  const char* Name;
  std::optional<std::string> Setting;
  bool Keyed;  // a hello and the exchange; false: the ports
};

constexpr char kAlphaKey[] = "m0h+M9MXKBNCHBexw2qqiH1bdAtQOkRdou5IUvPpjfE=";

class StreamCipherSetting : public ::testing::TestWithParam<TSiteKeyCase> {};

TEST_P(StreamCipherSetting, InitializeTakesTheSiteKeyOfTheSetting) {
  if (!testkit::RunInOwnProcess({{"QK_LINK_KEY", GetParam().Setting}})) return;
  CDefaultCipherer c, expected;
  auto* conn = utilkit::StorageNew<vnet::CConnection>();
  conn->socket = 3;  // any open socket: only the addresses are read
  conn->localAddress.sin_port = w32::htons(51234);
  conn->remoteAddress.sin_port = w32::htons(9034);
  c.Initialize(conn);
  conn->socket = w32::INVALID_SOCKET;
  conn->Done();
  vwthread::ReleaseStorage(conn);
  const std::uint8_t* hello = nullptr;
  EXPECT_EQ(GetParam().Keyed, c.Seals());
  if (GetParam().Keyed) {
    ASSERT_GE(c.SealedOutput(hello), vnet::kLinkHelloSize);
    EXPECT_EQ(0, std::memcmp(hello, vnet::kLinkHello, vnet::kLinkHelloSize));
    EXPECT_TRUE(c.AwaitsPeerHello());
    return;
  }
  EXPECT_EQ(0u, c.SealedOutput(hello));
  EXPECT_FALSE(c.AwaitsPeerHello());
  Ports(expected, 51234, 9034);
  EXPECT_EQ(0, std::memcmp(&expected.sendState, &c.sendState, sizeof c.sendState));
  EXPECT_EQ(0, std::memcmp(&expected.receiveState, &c.receiveState, sizeof c.receiveState));
}

INSTANTIATE_TEST_SUITE_P(Settings, StreamCipherSetting,
                         ::testing::Values(TSiteKeyCase{"Absent", std::nullopt, false},
                                           TSiteKeyCase{"Empty", std::string(), false},
                                           TSiteKeyCase{"Alpha", std::string(kAlphaKey), true}),
                         [](const ::testing::TestParamInfo<TSiteKeyCase>& i) { return std::string(i.param.Name); });
