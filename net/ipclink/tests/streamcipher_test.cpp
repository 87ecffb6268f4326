// The default stream cipher: keystream step, keying from the two ports,
// piecewise use and the match between one end's send and the other's
// receive state; the key exchange of a site key.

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

namespace {

// Two ends of one connection with a site key: each starts its exchange and
// takes the other's hello; answers whether both are keyed.
bool Exchange(CDefaultCipherer& client, CDefaultCipherer& server, const char* clientKey, const char* serverKey) {
  if (!client.StartSiteKeyExchange(clientKey, true) || !server.StartSiteKeyExchange(serverKey, false)) return false;
  const std::uint8_t* ch = nullptr;
  const std::uint8_t* sh = nullptr;
  if (client.OwnHello(ch) != vnet::kLinkHelloSize || server.OwnHello(sh) != vnet::kLinkHelloSize) return false;
  // The server's hello in two pieces, as a receive may cut it.
  return server.TakePeerHello(ch, vnet::kLinkHelloSize) == vnet::kLinkHelloSize &&
         client.TakePeerHello(sh, 10) == 10 &&
         client.TakePeerHello(sh + 10, vnet::kLinkHelloSize - 10) == vnet::kLinkHelloSize - 10 &&
         !client.AwaitsPeerHello() && !server.AwaitsPeerHello();
}

std::vector<std::uint8_t> Keystream(CDefaultCipherer& c, bool send, std::size_t n) {
  std::vector<std::uint8_t> bytes(n, 0);
  c.ApplyCipher(send, bytes.data(), bytes.data(), static_cast<qk::DWORD>(n));
  return bytes;
}

std::size_t SameBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::size_t same = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) same += a[i] == b[i] ? 1 : 0;
  return same;
}

}  // namespace

// With one site key the ends of a connection understand each other both
// ways, whatever ports each sees (the ports play no part); every
// connection, and each direction of one, has a keystream of its own; a
// peer of another key reads noise.
TEST(StreamCipher, ASiteKeyGivesEachConnectionAndDirectionItsOwnKeystreamThatOnlyItsPeerReads) {
  CDefaultCipherer client, server, client2, server2;
  ASSERT_TRUE(Exchange(client, server, "alpha site", "alpha site"));
  ASSERT_TRUE(Exchange(client2, server2, "alpha site", "alpha site"));
  const std::uint8_t text[12] = {'l', 'o', 'g', 'i', 'n', ' ', 'r', 'o', 'o', 't', ':', 'x'};
  std::uint8_t wire[12], back[12];
  client.CipherAndStore(text, wire, 12);
  EXPECT_NE(0, std::memcmp(text, wire, 12));
  server.DecryptInPlace(wire, 12);
  EXPECT_EQ(0, std::memcmp(text, wire, 12));
  server.CipherAndStore(text, back, 12);
  client.DecryptInPlace(back, 12);
  EXPECT_EQ(0, std::memcmp(text, back, 12));

  constexpr std::size_t kBytes = 4096;
  const auto up = Keystream(client, true, kBytes), down = Keystream(server, true, kBytes);
  const auto up2 = Keystream(client2, true, kBytes), down2 = Keystream(server2, true, kBytes);
  // Independent streams agree in about one byte of 256.
  constexpr std::size_t kChance = 3 * kBytes / 256;
  EXPECT_LT(SameBytes(up, down), kChance) << "the two directions";
  EXPECT_LT(SameBytes(up, up2), kChance) << "two connections";
  EXPECT_LT(SameBytes(down, down2), kChance) << "two connections";
  EXPECT_LT(SameBytes(up, down2), kChance);

  CDefaultCipherer alpha, beta;
  ASSERT_TRUE(Exchange(alpha, beta, "alpha site", "beta site"));
  alpha.CipherAndStore(text, wire, 12);
  beta.DecryptInPlace(wire, 12);
  EXPECT_NE(0, std::memcmp(text, wire, 12));
}

// A peer that does not open with a hello (one that speaks the wire
// protocol without a site key) is refused: everything it sends is taken
// and dropped, and nothing this end enciphers carries its text.
TEST(StreamCipher, APeerWithoutAHelloIsRefusedAndGetsOnlyNoise) {
  CDefaultCipherer server;
  ASSERT_TRUE(server.StartSiteKeyExchange("alpha site", false));
  std::uint8_t code0[41] = {0x81, 36};
  EXPECT_EQ(sizeof code0, server.TakePeerHello(code0, sizeof code0));
  EXPECT_TRUE(server.AwaitsPeerHello());
  EXPECT_EQ(7u, server.TakePeerHello(code0, 7)) << "later bytes are dropped too";
  const std::uint8_t* hello = nullptr;
  EXPECT_EQ(0u, server.OwnHello(hello));
  const std::uint8_t text[16] = "the plant's key";
  std::uint8_t wire[16], again[16];
  server.CipherAndStore(text, wire, 16);
  server.CipherAndStore(text, again, 16);
  EXPECT_NE(0, std::memcmp(text, wire, 16));
  EXPECT_NE(0, std::memcmp(wire, again, 16));
}

// A connection's cipher takes the site key from the setting QK_LINK_KEY
// where it is set and not empty (it then opens with its hello), else the
// ports. Each case runs in a process of its own that starts with its
// setting.
struct TSiteKeyCase {
  const char* Name;
  std::optional<std::string> Setting;
  bool Keyed;  // a hello and the exchange; false: the ports
};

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
  if (GetParam().Keyed) {
    ASSERT_EQ(vnet::kLinkHelloSize, c.OwnHello(hello));
    EXPECT_EQ(0, std::memcmp(hello, vnet::kLinkHelloMagic, vnet::kLinkHelloMagicSize));
    EXPECT_TRUE(c.AwaitsPeerHello());
    return;
  }
  EXPECT_EQ(0u, c.OwnHello(hello));
  EXPECT_FALSE(c.AwaitsPeerHello());
  Ports(expected, 51234, 9034);
  EXPECT_EQ(0, std::memcmp(&expected.sendState, &c.sendState, sizeof c.sendState));
  EXPECT_EQ(0, std::memcmp(&expected.receiveState, &c.receiveState, sizeof c.receiveState));
}

INSTANTIATE_TEST_SUITE_P(Settings, StreamCipherSetting,
                         ::testing::Values(TSiteKeyCase{"Absent", std::nullopt, false},
                                           TSiteKeyCase{"Empty", std::string(), false},
                                           TSiteKeyCase{"Alpha", std::string("alpha site"), true}),
                         [](const ::testing::TestParamInfo<TSiteKeyCase>& i) { return std::string(i.param.Name); });
