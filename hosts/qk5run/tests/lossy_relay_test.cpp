// The tests' slow and lossy relay: a round trip through it takes the two
// one-way delays, and a stream with many lost segments still arrives
// whole and in order, later by the stalls of its retransmissions; held, it
// passes no byte and no new connection, and mended it passes what it held
// in order; made to reset, it carries a client's turns before the one it
// resets; reset at once, it ends the connections it carries and carries
// the next.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "lossy_relay.h"
#include "testkit/time_scale.h"

namespace {

using Clock = std::chrono::steady_clock;
using qk5run_test::CLossyRelay;
using qk5run_test::TLinkModel;

// An echo server on 127.0.0.1 at a free port: one connection after the
// other, everything it reads goes back.
class CEcho {
 public:
  CEcho() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    ::listen(listen_, 1);
    thread_ = std::thread([this] {
      for (int c; (c = ::accept(listen_, nullptr, nullptr)) >= 0;) {
        std::vector<std::uint8_t> b(8192);
        for (ssize_t r; (r = ::recv(c, b.data(), b.size(), 0)) > 0;)
          if (::send(c, b.data(), static_cast<size_t>(r), MSG_NOSIGNAL) != r) break;
        ::close(c);
      }
    });
  }
  ~CEcho() {
    ::shutdown(listen_, SHUT_RDWR);
    thread_.join();
    ::close(listen_);
  }
  int Port() const { return port_; }

 private:
  int listen_ = -1, port_ = 0;
  std::thread thread_;
};

int ConnectTo(const char* address, int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, address, &a.sin_addr);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

// Reads n bytes (false when the stream ended first).
bool ReadAll(int s, std::vector<std::uint8_t>& into, size_t n) {
  into.clear();
  std::vector<std::uint8_t> b(8192);
  while (into.size() < n) {
    const ssize_t r = ::recv(s, b.data(), std::min(b.size(), n - into.size()), 0);
    if (r <= 0) return false;
    into.insert(into.end(), b.begin(), b.begin() + r);
  }
  return true;
}

long MsSince(Clock::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// The relay listens on an address of its own at the echo's port.
constexpr char kRelayAddress[] = "127.0.0.6";

// A link without delays or losses.
TLinkModel Immediate() {
  TLinkModel link;
  link.OneWayMs = 0;
  link.JitterMs = 0;
  link.LossRate = 0;
  return link;
}

TEST(LossyRelay, ARoundTripTakesBothDelaysAndALossyStreamArrivesWholeAndInOrderButLater) {
  CEcho echo;
  {
    // Without losses: a round trip is two one-way delays give or take
    // their jitter (the upper bound leaves room for a loaded machine).
    TLinkModel link;
    link.LossRate = 0;
    CLossyRelay relay;
    ASSERT_TRUE(relay.Start(kRelayAddress, "127.0.0.1", {echo.Port()}, link)) << relay.Error();
    const int s = ConnectTo(kRelayAddress, echo.Port());
    ASSERT_GE(s, 0);
    const std::vector<std::uint8_t> ping = {1, 2, 3};
    std::vector<std::uint8_t> back;
    for (int i = 0; i < 3; ++i) {
      const auto sent = Clock::now();
      ASSERT_EQ(3, ::send(s, ping.data(), ping.size(), MSG_NOSIGNAL));
      ASSERT_TRUE(ReadAll(s, back, ping.size()));
      const long ms = MsSince(sent);
      EXPECT_EQ(ping, back);
      EXPECT_GE(ms, 2 * (link.OneWayMs - link.JitterMs));
      EXPECT_LT(ms, 2 * (link.OneWayMs + link.JitterMs) + 500);
    }
    ::close(s);
    EXPECT_EQ(0u, relay.Losses());
  }
  // With a third of the segments lost: every byte back, in order; the
  // stream took at least its round trip and one retransmission stall.
  CEcho lossyEcho;
  TLinkModel lossy;
  lossy.OneWayMs = 10;
  lossy.JitterMs = 5;
  lossy.LossRate = 0.3;
  lossy.RetransmitMs = 100;
  CLossyRelay relay;
  ASSERT_TRUE(relay.Start(kRelayAddress, "127.0.0.1", {lossyEcho.Port()}, lossy)) << relay.Error();
  const int s = ConnectTo(kRelayAddress, lossyEcho.Port());
  ASSERT_GE(s, 0);
  std::vector<std::uint8_t> data(200 * 1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  const auto sent = Clock::now();
  std::thread writer([&] { ::send(s, data.data(), data.size(), MSG_NOSIGNAL); });
  std::vector<std::uint8_t> back;
  const bool whole = ReadAll(s, back, data.size());
  const long ms = MsSince(sent);
  writer.join();
  ::close(s);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(back == data) << "bytes lost or out of order";
  EXPECT_GT(relay.Losses(), 0u);
  EXPECT_GE(ms, 2 * (lossy.OneWayMs - lossy.JitterMs) + lossy.RetransmitMs);
}

// Whether anything can be read from s within ms (a hold that lets a byte
// through shows it at once; the wait only bounds the look).
bool ReadableWithin(int s, int ms) {
  pollfd p{s, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}

TEST(LossyRelay, AHeldLinkPassesNothingUntilMendedAndThenWhatItHeldInOrder) {
  // Long enough for a byte that passes a hold to come back; what was held
  // passes within the second limit once mended.
  constexpr int kLookMs = 500, kPassWithinMs = 5000;
  CEcho echo;
  TLinkModel link = Immediate();
  CLossyRelay relay;
  ASSERT_TRUE(relay.Start(kRelayAddress, "127.0.0.1", {echo.Port()}, link)) << relay.Error();
  const int s = ConnectTo(kRelayAddress, echo.Port());
  ASSERT_GE(s, 0);
  std::vector<std::uint8_t> back;
  const std::vector<std::uint8_t> first = {1, 2, 3}, held = {4, 5, 6, 7};
  ASSERT_EQ(3, ::send(s, first.data(), first.size(), MSG_NOSIGNAL));
  ASSERT_TRUE(ReadAll(s, back, first.size()));
  EXPECT_EQ(first, back);
  EXPECT_EQ(1u, relay.Connections(echo.Port()));

  relay.Hold();
  // Bytes sent while held do not come back, the connection does not end,
  // and a new connection reaches nothing.
  ASSERT_EQ(4, ::send(s, held.data(), held.size(), MSG_NOSIGNAL));
  const int later = ConnectTo(kRelayAddress, echo.Port());
  ASSERT_GE(later, 0) << "the connection waits for the relay, it is not refused";
  EXPECT_FALSE(ReadableWithin(s, kLookMs)) << "a byte passed the hold";
  EXPECT_EQ(1u, relay.Connections(echo.Port()));

  relay.Mend();
  ASSERT_TRUE(ReadAll(s, back, held.size()));
  EXPECT_EQ(held, back);
  EXPECT_TRUE(testkit::WaitUntil([&] { return relay.Connections(echo.Port()) == 2; }, kPassWithinMs));
  ::close(later);
  ::close(s);
}

TEST(LossyRelay, AResettingRelayCarriesTheTurnsBeforeTheOneItResets) {
  CEcho echo;
  TLinkModel link = Immediate();
  link.ResetAtClientTurn = 2;
  link.ResetConnections = 1;
  CLossyRelay relay;
  ASSERT_TRUE(relay.Start(kRelayAddress, "127.0.0.1", {echo.Port()}, link)) << relay.Error();
  const int s = ConnectTo(kRelayAddress, echo.Port());
  ASSERT_GE(s, 0);
  const std::vector<std::uint8_t> first = {1, 2, 3}, second = {4};
  std::vector<std::uint8_t> back;
  ASSERT_EQ(3, ::send(s, first.data(), first.size(), MSG_NOSIGNAL));
  ASSERT_TRUE(ReadAll(s, back, first.size()));
  EXPECT_EQ(first, back);
  EXPECT_EQ(0u, relay.Resets());
  ASSERT_EQ(1, ::send(s, second.data(), second.size(), MSG_NOSIGNAL));
  std::uint8_t c = 0;
  EXPECT_EQ(-1, ::recv(s, &c, 1, 0));
  EXPECT_EQ(ECONNRESET, errno);
  // The relay counts the reset once its sockets are reset, which the
  // client may hear first.
  constexpr int kCountedWithinMs = 5000;
  EXPECT_TRUE(testkit::WaitUntil([&] { return relay.Resets() == 1u; }, kCountedWithinMs)) << relay.Resets();
  ::close(s);
}

TEST(LossyRelay, ResetAtOnceItEndsTheConnectionsItCarriesAndCarriesTheNext) {
  CEcho echo;
  TLinkModel link = Immediate();
  CLossyRelay relay;
  ASSERT_TRUE(relay.Start(kRelayAddress, "127.0.0.1", {echo.Port()}, link)) << relay.Error();
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  std::vector<std::uint8_t> back;
  const int s = ConnectTo(kRelayAddress, echo.Port());
  ASSERT_GE(s, 0);
  ASSERT_EQ(3, ::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL));
  ASSERT_TRUE(ReadAll(s, back, bytes.size()));
  relay.ResetAll();
  std::uint8_t c = 0;
  EXPECT_EQ(-1, ::recv(s, &c, 1, 0));
  EXPECT_EQ(ECONNRESET, errno);
  ::close(s);
  // Counted once its sockets are reset, which the client may hear first.
  constexpr int kCountedWithinMs = 5000;
  EXPECT_TRUE(testkit::WaitUntil([&] { return relay.Resets() == 1u; }, kCountedWithinMs)) << relay.Resets();
  const int t = ConnectTo(kRelayAddress, echo.Port());
  ASSERT_GE(t, 0);
  ASSERT_EQ(3, ::send(t, bytes.data(), bytes.size(), MSG_NOSIGNAL));
  ASSERT_TRUE(ReadAll(t, back, bytes.size()));
  EXPECT_EQ(bytes, back);
  ::close(t);
}

}  // namespace
