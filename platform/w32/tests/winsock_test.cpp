#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testkit/time_scale.h"
#include "w32/sync.h"
#include "w32/thread.h"
#include "w32/window.h"
#include "w32/winsock.h"
#include "window_pump.h"

using namespace w32;
using std::chrono::milliseconds;

namespace {

constexpr UINT kSockMsg = WM_USER + 10;
constexpr UINT kOtherMsg = WM_USER + 11;
constexpr UINT kMarkerMsg = WM_USER + 12;
// ms for something that must arrive, times the suite's time scale
const int kWait = testkit::ScaledMs(5000);
constexpr int kQuiet = 200;  // ms in which something must not arrive

struct Note {
  UINT msg;
  SOCKET s;
  WORD event;
  WORD error;
  static Note From(UINT msg, WPARAM wParam, LPARAM lParam) {
    return Note{msg, static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam)};
  }
};

// The window of a worker thread, with the socket notifications it got.
class Pump : public WindowPump<Note> {
 public:
  // Removes and returns the first recorded note that matches, waiting up to ms.
  std::optional<Note> Take(const std::function<bool(const Note&)>& match, int ms = kWait) {
    return Find(match, ms, true);
  }
  // The next note of socket s (any event), in arrival order.
  std::optional<Note> Next(SOCKET s, int ms = kWait) {
    return Take([s](const Note& n) { return n.msg == kSockMsg && n.s == s; }, ms);
  }
  std::optional<Note> NextEvent(SOCKET s, WORD event, int ms = kWait) {
    return Take([s, event](const Note& n) { return n.msg == kSockMsg && n.s == s && n.event == event; }, ms);
  }
  bool WaitCount(const std::function<bool(const Note&)>& match, std::size_t n, int ms = kWait) {
    return WindowPump<Note>::WaitCount(match, n, ms);
  }
};

sockaddr_in Loopback(u_short port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

const sockaddr* Sa(const sockaddr_in& a) { return reinterpret_cast<const sockaddr*>(&a); }
sockaddr* Sa(sockaddr_in& a) { return reinterpret_cast<sockaddr*>(&a); }

u_short PortOf(SOCKET s) {
  sockaddr_in a{};
  int len = sizeof(a);
  EXPECT_EQ(getsockname(s, Sa(a), &len), 0);
  return ntohs(a.sin_port);
}

class Winsock : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  }
  void TearDown() override {
    for (SOCKET s : open_) closesocket(s);
    EXPECT_EQ(WSACleanup(), 0);
  }
  SOCKET Track(SOCKET s) {
    EXPECT_NE(s, INVALID_SOCKET) << WSAGetLastError();
    open_.push_back(s);
    return s;
  }
  void Close(SOCKET s) {
    EXPECT_EQ(closesocket(s), 0);
    std::erase(open_, s);
  }
  SOCKET Listener() {
    SOCKET l = Track(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in a = Loopback(0);
    EXPECT_EQ(bind(l, Sa(a), sizeof(a)), 0);
    EXPECT_EQ(listen(l, SOMAXCONN), 0);
    return l;
  }
  // A port on which nothing listens.
  u_short FreePort() {
    SOCKET t = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    EXPECT_EQ(bind(t, Sa(a), sizeof(a)), 0);
    u_short port = PortOf(t);
    closesocket(t);
    return port;
  }
  std::vector<SOCKET> open_;
};

// --- Start-up ---------------------------------------------------------------------

TEST(WinsockStartup, CallsBeforeStartupAndVersions) {
  EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSANOTINITIALISED));
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSANOTINITIALISED));
  char name[256];
  EXPECT_EQ(w32::gethostname(name, sizeof(name)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSANOTINITIALISED));

  struct Case {
    WORD requested;
    int result;
    WORD version;
  };
  const Case cases[] = {
      {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
      {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
      {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)},
      {MAKEWORD(1, 0), static_cast<int>(WSAVERNOTSUPPORTED), MAKEWORD(2, 2)},
  };
  for (const Case& c : cases) {
    WSADATA data;
    EXPECT_EQ(WSAStartup(c.requested, &data), c.result) << std::hex << c.requested;
    EXPECT_EQ(data.wVersion, c.version) << std::hex << c.requested;
    EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
  }
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), nullptr), static_cast<int>(WSAEFAULT));
  // Three successful starts need three clean-ups.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSACleanup(), 0);
  }
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

// --- Address text and byte order ----------------------------------------------------

TEST(WinsockText, InetAddrForms) {
  struct Case {
    const char* text;
    w32::u_long host;  // INADDR_NONE for refused text
  };
  const Case cases[] = {
      {"127.0.0.1", 0x7F000001},
      {"192.168.1.200", 0xC0A801C8},
      {"1.2.3", 0x01020003},
      {"10.65535", 0x0A00FFFF},
      {"3232235777", 0xC0A80101},
      {"0x7f.0.0.1", 0x7F000001},
      {"010.0.0.1", 0x08000001},
      {"1.2.3.4 trailing", 0x01020304},
      {"256.1.1.1", INADDR_NONE},
      {"1.2.3.4.5", INADDR_NONE},
      {"1..2.3", INADDR_NONE},
      {"1.2.3.", INADDR_NONE},
      {"09.1.1.1", INADDR_NONE},
      {"abc", INADDR_NONE},
      {"1.2.3.4x", INADDR_NONE},
      {"", INADDR_NONE},
      {"4294967296", INADDR_NONE},
  };
  for (const Case& c : cases) {
    w32::u_long want = c.host == INADDR_NONE ? INADDR_NONE : htonl(c.host);
    EXPECT_EQ(inet_addr(c.text), want) << c.text;
  }
  EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);

  in_addr a;
  a.s_addr = htonl(0xC0A80001);
  EXPECT_STREQ(inet_ntoa(a), "192.168.0.1");
  EXPECT_EQ(htons(0x1234), 0x3412);
  EXPECT_EQ(ntohl(htonl(0x01020304)), 0x01020304u);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&a.s_addr);
  EXPECT_EQ(bytes[0], 192);  // network order in memory
}

// --- Blocking stream sockets ----------------------------------------------------------

TEST_F(Winsock, StreamPairTransfersAndReportsWsaErrors) {
  SOCKET l = Listener();
  u_short port = PortOf(l);
  ASSERT_NE(port, 0);

  SOCKET c = Track(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  sockaddr_in to = Loopback(port);
  ASSERT_EQ(connect(c, Sa(to), sizeof(to)), 0) << WSAGetLastError();
  sockaddr_in peer{};
  int peerLen = sizeof(peer);
  SOCKET s = Track(accept(l, Sa(peer), &peerLen));
  EXPECT_EQ(peerLen, static_cast<int>(sizeof(peer)));
  EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  EXPECT_EQ(ntohs(peer.sin_port), PortOf(c));

  sockaddr_in cpeer{};
  int cpeerLen = sizeof(cpeer);
  ASSERT_EQ(getpeername(c, Sa(cpeer), &cpeerLen), 0);
  EXPECT_EQ(ntohs(cpeer.sin_port), port);

  EXPECT_EQ(send(c, "hello", 5, 0), 5);
  char buf[16] = {};
  // FIONREAD tells what recv can take.
  w32::u_long avail = 0;
  testkit::PollUntil([&] { return ioctlsocket(s, FIONREAD, &avail) != 0 || avail >= 5; }, kWait, 5);
  EXPECT_EQ(avail, 5u);
  EXPECT_EQ(recv(s, buf, 3, MSG_PEEK), 3);
  EXPECT_EQ(recv(s, buf, sizeof(buf), 0), 5);
  EXPECT_EQ(std::string(buf, 5), "hello");

  // Non-blocking: nothing there is WSAEWOULDBLOCK, not an errno value.
  w32::u_long on = 1;
  ASSERT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
  EXPECT_EQ(recv(s, buf, sizeof(buf), 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEWOULDBLOCK));

  // The peer's orderly close reads as 0.
  ASSERT_EQ(shutdown(c, SD_SEND), 0);
  int n = SOCKET_ERROR;
  testkit::PollUntil([&] { return (n = recv(s, buf, sizeof(buf), 0)) != SOCKET_ERROR; }, kWait, 5);
  EXPECT_EQ(n, 0);

  // Sending to a closed peer fails with a WSA number and raises no signal.
  Close(c);
  int r = 0;
  testkit::PollUntil([&] { return (r = send(s, "x", 1, 0)) == SOCKET_ERROR; }, kWait, 5);
  EXPECT_EQ(r, SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAECONNRESET));
}

TEST_F(Winsock, CallErrorsAreWsaNumbers) {
  SOCKET l = Listener();
  u_short port = PortOf(l);

  // Another listener on a port that has a live listener.
  SOCKET t = Track(socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in same = Loopback(port);
  EXPECT_EQ(bind(t, Sa(same), sizeof(same)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEADDRINUSE));

  // listen before bind, short address, unknown family, bad flags.
  SOCKET u = Track(socket(AF_INET, SOCK_STREAM, 0));
  EXPECT_EQ(listen(u, 5), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEINVAL));
  sockaddr_in a = Loopback(0);
  EXPECT_EQ(bind(u, Sa(a), 8), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEFAULT));
  EXPECT_EQ(getsockname(u, Sa(a), nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEFAULT));
  int len = sizeof(a);
  EXPECT_EQ(getsockname(u, Sa(a), &len), SOCKET_ERROR);  // not bound
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEINVAL));
  EXPECT_EQ(socket(17, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEAFNOSUPPORT));
  EXPECT_EQ(send(u, "x", 1, 0x100), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEOPNOTSUPP));
  EXPECT_EQ(recv(u, nullptr, 4, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEFAULT));
  char b[4];
  EXPECT_EQ(recv(u, b, sizeof(b), 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAENOTCONN));

  // A refused blocking connect.
  SOCKET c = Track(socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in nobody = Loopback(FreePort());
  EXPECT_EQ(connect(c, Sa(nobody), sizeof(nobody)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAECONNREFUSED));

  // A closed socket, and a descriptor that is no socket, are not sockets.
  Close(u);
  EXPECT_EQ(closesocket(u), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAENOTSOCK));
  EXPECT_EQ(closesocket(0), SOCKET_ERROR);  // standard input stays open
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAENOTSOCK));
  EXPECT_EQ(closesocket(INVALID_SOCKET), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAENOTSOCK));
}

TEST_F(Winsock, OptionsUseWin32NumbersAndLayouts) {
  SOCKET t = Track(socket(AF_INET, SOCK_STREAM, 0));
  SOCKET d = Track(socket(AF_INET, SOCK_DGRAM, 0));
  struct Case {
    SOCKET s;
    int level;
    int name;
  };
  const Case booleans[] = {
      {t, SOL_SOCKET, SO_REUSEADDR},
      {t, SOL_SOCKET, SO_KEEPALIVE},
      {t, IPPROTO_TCP, TCP_NODELAY},
      {d, SOL_SOCKET, SO_BROADCAST},
  };
  for (const Case& c : booleans) {
    for (int v : {1, 0, 7}) {
      ASSERT_EQ(setsockopt(c.s, c.level, c.name, reinterpret_cast<const char*>(&v), sizeof(v)), 0)
          << c.name << " " << WSAGetLastError();
      int got = -1;
      int len = sizeof(got);
      ASSERT_EQ(getsockopt(c.s, c.level, c.name, reinterpret_cast<char*>(&got), &len), 0) << c.name;
      EXPECT_EQ(len, static_cast<int>(sizeof(int)));
      EXPECT_EQ(got, v != 0 ? 1 : 0) << c.name;
    }
  }

  int size = 65536;
  ASSERT_EQ(setsockopt(t, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof(size)), 0);
  int got = 0;
  int len = sizeof(got);
  ASSERT_EQ(getsockopt(t, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&got), &len), 0);
  EXPECT_GE(got, size);

  LINGER lg{1, 5};
  ASSERT_EQ(setsockopt(t, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&lg), sizeof(lg)), 0);
  LINGER back{0, 0};
  len = sizeof(back);
  ASSERT_EQ(getsockopt(t, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&back), &len), 0);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(back.l_onoff, 1);
  EXPECT_EQ(back.l_linger, 5);

  int type = 0;
  len = sizeof(type);
  ASSERT_EQ(getsockopt(d, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &len), 0);
  EXPECT_EQ(type, SOCK_DGRAM);

  int v = 1;
  EXPECT_EQ(setsockopt(t, SOL_SOCKET, 0x4242, reinterpret_cast<const char*>(&v), sizeof(v)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAENOPROTOOPT));
  EXPECT_EQ(setsockopt(t, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&v), 2), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEFAULT));
  EXPECT_EQ(setsockopt(t, 1, SO_KEEPALIVE, reinterpret_cast<const char*>(&v), sizeof(v)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEINVAL));
  len = 2;
  EXPECT_EQ(getsockopt(t, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&got), &len), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEFAULT));
}

// --- Datagrams -------------------------------------------------------------------------

// Broadcast on loopback: the receiver is bound to every address and the
// sender sends to the loopback network's broadcast address
// 127.255.255.255, which needs SO_BROADCAST like any broadcast.
TEST_F(Winsock, DatagramsAndLoopbackBroadcast) {
  SOCKET r = Track(socket(AF_INET, SOCK_DGRAM, 0));
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(bind(r, Sa(any), sizeof(any)), 0);
  u_short port = PortOf(r);

  SOCKET s = Track(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  sockaddr_in from = Loopback(0);
  ASSERT_EQ(bind(s, Sa(from), sizeof(from)), 0);
  u_short sport = PortOf(s);

  sockaddr_in bcast{};
  bcast.sin_family = AF_INET;
  bcast.sin_port = htons(port);
  bcast.sin_addr.s_addr = inet_addr("127.255.255.255");
  EXPECT_EQ(sendto(s, "b", 1, 0, Sa(bcast), sizeof(bcast)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEACCES));
  BOOL on = 1;
  ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof(on)), 0);
  ASSERT_EQ(sendto(s, "broadcast", 9, 0, Sa(bcast), sizeof(bcast)), 9) << WSAGetLastError();

  char buf[64] = {};
  sockaddr_in peer{};
  int peerLen = sizeof(peer);
  ASSERT_EQ(recvfrom(r, buf, sizeof(buf), 0, Sa(peer), &peerLen), 9) << WSAGetLastError();
  EXPECT_EQ(std::string(buf, 9), "broadcast");
  EXPECT_EQ(ntohs(peer.sin_port), sport);
  EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));

  // A datagram longer than the buffer fills it and fails with WSAEMSGSIZE.
  sockaddr_in to = Loopback(port);
  ASSERT_EQ(sendto(s, "0123456789", 10, 0, Sa(to), sizeof(to)), 10);
  std::memset(buf, 0, sizeof(buf));
  EXPECT_EQ(recvfrom(r, buf, 4, 0, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEMSGSIZE));
  EXPECT_EQ(std::string(buf), "0123");
  // The rest of it is gone: the next datagram comes whole.
  ASSERT_EQ(sendto(s, "next", 4, 0, Sa(to), sizeof(to)), 4);
  EXPECT_EQ(recv(r, buf, sizeof(buf), 0), 4);
  EXPECT_EQ(std::string(buf, 4), "next");

  peerLen = 4;
  EXPECT_EQ(recvfrom(r, buf, sizeof(buf), 0, Sa(peer), &peerLen), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEFAULT));
}

// --- Asynchronous selection ----------------------------------------------------------------

// A connected pair whose notifications go to a pumping window thread.
class AsyncPair : public Winsock {
 protected:
  void SetUp() override {
    Winsock::SetUp();
    listener = Listener();
    // FD_READ is passed on to accepted sockets (it means nothing to a listener).
    ASSERT_EQ(WSAAsyncSelect(listener, pump.hwnd(), kSockMsg, FD_ACCEPT | FD_READ), 0);
    client = Track(socket(AF_INET, SOCK_STREAM, 0));
    ASSERT_EQ(WSAAsyncSelect(client, pump.hwnd(), kSockMsg, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE), 0);
    sockaddr_in to = Loopback(PortOf(listener));
    ASSERT_EQ(connect(client, Sa(to), sizeof(to)), SOCKET_ERROR);
    ASSERT_EQ(WSAGetLastError(), static_cast<int>(WSAEWOULDBLOCK));
  }
  void ExpectEvent(SOCKET s, WORD event, WORD error = 0) {
    auto n = pump.Next(s);
    ASSERT_TRUE(n.has_value()) << "no notification, expected event " << event;
    EXPECT_EQ(n->event, event);
    EXPECT_EQ(n->error, error);
  }
  void ExpectQuiet(SOCKET s, WORD event) {
    auto n = pump.NextEvent(s, event, kQuiet);
    EXPECT_FALSE(n.has_value()) << "unexpected event " << event;
  }
  // Accepts the client and registers the server side.
  SOCKET AcceptServerSide() {
    SOCKET s = Track(accept(listener, nullptr, nullptr));
    EXPECT_EQ(WSAAsyncSelect(s, pump.hwnd(), kSockMsg, FD_READ | FD_WRITE | FD_CLOSE), 0);
    return s;
  }
  std::string RecvAll(SOCKET s, int len) {
    std::string out(static_cast<std::size_t>(len), '\0');
    int n = recv(s, out.data(), len, 0);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
  }

  Pump pump;
  SOCKET listener = INVALID_SOCKET;
  SOCKET client = INVALID_SOCKET;
};

TEST_F(AsyncPair, ResetBeforeRegistrationStillReportsTheClose) {
  ExpectEvent(client, static_cast<WORD>(FD_CONNECT));
  SOCKET s = Track(accept(listener, nullptr, nullptr));
  linger l{1, 0};
  ASSERT_EQ(setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l), 0);
  Close(client);
  // Reset: the accepted socket has no peer when it asks for its events.
  sockaddr_in peer{};
  int len = sizeof peer;
  const auto end = std::chrono::steady_clock::now() + milliseconds(kWait);
  while (getpeername(s, Sa(peer), &len) == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(milliseconds(1));
    len = sizeof peer;
  }
  ASSERT_EQ(WSAAsyncSelect(s, pump.hwnd(), kSockMsg, FD_READ | FD_WRITE | FD_CLOSE), 0);
  auto n = pump.NextEvent(s, static_cast<WORD>(FD_CLOSE));
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->error, static_cast<WORD>(WSAECONNRESET));
}

TEST_F(AsyncPair, AcceptOutOfDescriptorsStaysQuietUntilTriedAgain) {
  ExpectEvent(listener, static_cast<WORD>(FD_ACCEPT));
  // Every descriptor the limit allows is taken.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  int highest = 0;
  for (int fd = 0; fd < 65536; ++fd)
    if (fcntl(fd, F_GETFD) != -1) highest = fd;
  rlimit low = saved;
  low.rlim_cur = static_cast<rlim_t>(highest + 1);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> fillers;
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);
  EXPECT_EQ(accept(listener, nullptr, nullptr), INVALID_SOCKET);
  const int error = WSAGetLastError();
  for (int fd : fillers) close(fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(error, static_cast<int>(WSAEMFILE));
  // The client still waits, but is not reported again until accept is
  // called once more.
  ExpectQuiet(listener, static_cast<WORD>(FD_ACCEPT));
  Track(accept(listener, nullptr, nullptr));
  SOCKET second = Track(socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in to = Loopback(PortOf(listener));
  ASSERT_EQ(connect(second, Sa(to), sizeof(to)), 0);
  ExpectEvent(listener, static_cast<WORD>(FD_ACCEPT));
}

TEST_F(AsyncPair, ConnectAcceptAndFirstWrite) {
  ExpectEvent(client, static_cast<WORD>(FD_CONNECT));
  ExpectEvent(client, static_cast<WORD>(FD_WRITE));
  ExpectEvent(listener, static_cast<WORD>(FD_ACCEPT));

  // A second client waiting: FD_ACCEPT comes again only after accept.
  SOCKET second = Track(socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in to = Loopback(PortOf(listener));
  ASSERT_EQ(connect(second, Sa(to), sizeof(to)), 0);
  ExpectQuiet(listener, static_cast<WORD>(FD_ACCEPT));
  SOCKET s = Track(accept(listener, nullptr, nullptr));
  ExpectEvent(listener, static_cast<WORD>(FD_ACCEPT));

  // The accepted socket has the listener's registration.
  ASSERT_EQ(send(client, "x", 1, 0), 1);
  ExpectEvent(s, static_cast<WORD>(FD_READ));
  // Its own registration: writable at once, and the unread data again.
  ASSERT_EQ(WSAAsyncSelect(s, pump.hwnd(), kSockMsg, FD_READ | FD_WRITE | FD_CLOSE), 0);
  ASSERT_TRUE(pump.NextEvent(s, static_cast<WORD>(FD_WRITE)).has_value());
  ASSERT_TRUE(pump.NextEvent(s, static_cast<WORD>(FD_READ)).has_value());
  char x;
  EXPECT_EQ(recv(s, &x, 1, 0), 1);

  // The accepted socket took over the listener's non-blocking mode.
  char b[4];
  EXPECT_EQ(recv(s, b, sizeof(b), 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEWOULDBLOCK));
  // As on Win32 a registered socket cannot be made blocking.
  w32::u_long off = 0;
  EXPECT_EQ(ioctlsocket(s, FIONBIO, &off), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEINVAL));
}

TEST_F(AsyncPair, ReadIsReenabledByRecvAndCloseFollowsTheData) {
  ExpectEvent(client, static_cast<WORD>(FD_CONNECT));
  ExpectEvent(client, static_cast<WORD>(FD_WRITE));
  SOCKET s = AcceptServerSide();
  ExpectEvent(s, static_cast<WORD>(FD_WRITE));

  ASSERT_EQ(send(client, "abc", 3, 0), 3);
  ExpectEvent(s, static_cast<WORD>(FD_READ));
  // More data, but no recv yet: no second FD_READ.
  ASSERT_EQ(send(client, "def", 3, 0), 3);
  ExpectQuiet(s, static_cast<WORD>(FD_READ));
  // A partial recv re-enables it and data remain: it comes again.
  EXPECT_EQ(RecvAll(s, 2), "ab");
  ExpectEvent(s, static_cast<WORD>(FD_READ));
  EXPECT_EQ(RecvAll(s, 100), "cdef");
  ExpectQuiet(s, static_cast<WORD>(FD_READ));

  // The peer sends a last piece and closes: FD_READ for the data, and
  // FD_CLOSE only after the data were read, once.
  ASSERT_EQ(send(client, "tail", 4, 0), 4);
  ASSERT_EQ(closesocket(client), 0);
  std::erase(open_, client);
  ExpectEvent(s, static_cast<WORD>(FD_READ));
  ExpectQuiet(s, static_cast<WORD>(FD_CLOSE));
  EXPECT_EQ(RecvAll(s, 100), "tail");
  ExpectEvent(s, static_cast<WORD>(FD_CLOSE));
  char b[4];
  EXPECT_EQ(recv(s, b, sizeof(b), 0), 0);
  ExpectQuiet(s, static_cast<WORD>(FD_CLOSE));
  EXPECT_FALSE(pump.Next(s, kQuiet).has_value());
}

// A reader that takes data with recv before the notification arrives must
// still hear of the data that comes next: the notifier, woken by data that
// are gone by the time it looks, keeps listening.
TEST_F(AsyncPair, DataTakenBeforeItsNotificationDoesNotSilenceLaterReads) {
  ExpectEvent(client, static_cast<WORD>(FD_CONNECT));
  ExpectEvent(client, static_cast<WORD>(FD_WRITE));
  SOCKET s = AcceptServerSide();
  ExpectEvent(s, static_cast<WORD>(FD_WRITE));
  auto isRead = [s](const Note& n) { return n.msg == kSockMsg && n.s == s && n.event == FD_READ; };
  for (int round = 0; round < 50; ++round) {
    ASSERT_EQ(send(client, "a", 1, 0), 1);
    char c = 0;
    auto until = std::chrono::steady_clock::now() + milliseconds(kWait);
    int n = SOCKET_ERROR;
    while (n != 1 && std::chrono::steady_clock::now() < until) n = recv(s, &c, 1, 0);
    ASSERT_EQ(n, 1) << "round " << round;
    // Let every notification of the first byte reach the window, then forget them.
    ASSERT_TRUE(PostMessageW(pump.hwnd(), kMarkerMsg, 0, 0));
    ASSERT_TRUE(pump.Take([](const Note& m) { return m.msg == kMarkerMsg; }).has_value());
    while (pump.Take(isRead, 0).has_value()) {
    }
    ASSERT_EQ(send(client, "b", 1, 0), 1);
    ASSERT_TRUE(pump.Take(isRead).has_value()) << "no FD_READ for new data in round " << round;
    ASSERT_EQ(recv(s, &c, 1, 0), 1);
    EXPECT_EQ(c, 'b');
  }
}

TEST_F(AsyncPair, ResetPeerGivesCloseWithConnReset) {
  ExpectEvent(client, static_cast<WORD>(FD_CONNECT));
  ExpectEvent(client, static_cast<WORD>(FD_WRITE));
  SOCKET s = AcceptServerSide();
  ExpectEvent(s, static_cast<WORD>(FD_WRITE));
  // Linger on with time 0: the close resets the connection.
  LINGER abortive{1, 0};
  ASSERT_EQ(setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive), sizeof(abortive)),
            0);
  Close(client);
  ExpectEvent(s, static_cast<WORD>(FD_CLOSE), static_cast<WORD>(WSAECONNRESET));
  EXPECT_FALSE(pump.Next(s, kQuiet).has_value());
}

TEST_F(AsyncPair, UrgentDataGivesOobReenabledByOobRecv) {
  ExpectEvent(client, static_cast<WORD>(FD_CONNECT));
  ExpectEvent(client, static_cast<WORD>(FD_WRITE));
  SOCKET s = Track(accept(listener, nullptr, nullptr));
  ASSERT_EQ(WSAAsyncSelect(s, pump.hwnd(), kSockMsg, FD_OOB), 0);
  ASSERT_EQ(send(client, "u", 1, MSG_OOB), 1);
  ExpectEvent(s, static_cast<WORD>(FD_OOB));
  ASSERT_EQ(send(client, "v", 1, MSG_OOB), 1);
  ExpectQuiet(s, static_cast<WORD>(FD_OOB));
  char c = 0;
  EXPECT_EQ(recv(s, &c, 1, MSG_OOB), 1);
  EXPECT_EQ(c, 'v');
}

// Lasting conditions that have been reported (unread data, a closed peer,
// a reset, a failed connect) must not keep the notifier busy.
TEST_F(AsyncPair, LastingConditionsLeaveTheNotifierIdle) {
  ExpectEvent(client, static_cast<WORD>(FD_CONNECT));
  ExpectEvent(client, static_cast<WORD>(FD_WRITE));
  SOCKET s = AcceptServerSide();
  ExpectEvent(s, static_cast<WORD>(FD_WRITE));
  // Unread data on the server side.
  ASSERT_EQ(send(client, "data", 4, 0), 4);
  ExpectEvent(s, static_cast<WORD>(FD_READ));
  // A second pair whose peer closed, reported and drained.
  SOCKET c2 = Track(socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in to = Loopback(PortOf(listener));
  ASSERT_EQ(connect(c2, Sa(to), sizeof(to)), 0);
  ASSERT_TRUE(pump.NextEvent(listener, static_cast<WORD>(FD_ACCEPT)).has_value());
  SOCKET s2 = AcceptServerSide();
  Close(c2);
  ExpectEvent(s2, static_cast<WORD>(FD_WRITE));
  ExpectEvent(s2, static_cast<WORD>(FD_CLOSE));
  // A failed connect.
  SOCKET f = Track(socket(AF_INET, SOCK_STREAM, 0));
  ASSERT_EQ(WSAAsyncSelect(f, pump.hwnd(), kSockMsg, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE), 0);
  sockaddr_in nobody = Loopback(FreePort());
  ASSERT_EQ(connect(f, Sa(nobody), sizeof(nobody)), SOCKET_ERROR);
  ExpectEvent(f, static_cast<WORD>(FD_CONNECT), static_cast<WORD>(WSAECONNREFUSED));

  std::clock_t before = std::clock();
  std::this_thread::sleep_for(milliseconds(400));
  double busyMs = 1000.0 * static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
  EXPECT_LT(busyMs, 100.0) << "processor time used while nothing happened";
  for (SOCKET x : {s, s2, f}) EXPECT_FALSE(pump.Next(x, 0).has_value()) << "socket " << x;
}

TEST_F(AsyncPair, WriteComesAgainOnlyAfterWouldBlock) {
  ExpectEvent(client, static_cast<WORD>(FD_CONNECT));
  ExpectEvent(client, static_cast<WORD>(FD_WRITE));
  SOCKET s = AcceptServerSide();
  ExpectEvent(s, static_cast<WORD>(FD_WRITE));

  // Successful sends do not bring FD_WRITE back.
  ASSERT_EQ(send(client, "x", 1, 0), 1);
  ExpectQuiet(client, static_cast<WORD>(FD_WRITE));

  // Fill the connection until send would block.
  std::vector<char> chunk(65536, 'w');
  long sent = 0;
  int r = 0;
  for (int i = 0; i < 10000; ++i) {
    r = send(client, chunk.data(), static_cast<int>(chunk.size()), 0);
    if (r == SOCKET_ERROR) break;
    sent += r;
  }
  ASSERT_EQ(r, SOCKET_ERROR);
  ASSERT_EQ(WSAGetLastError(), static_cast<int>(WSAEWOULDBLOCK));
  ExpectQuiet(client, static_cast<WORD>(FD_WRITE));

  // The reader drains; once there is room FD_WRITE comes, once.
  long got = 0;
  std::vector<char> in(65536);
  auto deadline = std::chrono::steady_clock::now() + milliseconds(kWait);
  while (got < sent + 1 && std::chrono::steady_clock::now() < deadline) {
    int n = recv(s, in.data(), static_cast<int>(in.size()), 0);
    if (n > 0) {
      got += n;
    } else {
      Sleep(1);
    }
  }
  EXPECT_EQ(got, sent + 1);
  ExpectEvent(client, static_cast<WORD>(FD_WRITE));
  ExpectQuiet(client, static_cast<WORD>(FD_WRITE));
}

TEST_F(Winsock, RefusedConnectIsReportedByFdConnect) {
  Pump pump;
  SOCKET c = Track(socket(AF_INET, SOCK_STREAM, 0));
  ASSERT_EQ(WSAAsyncSelect(c, pump.hwnd(), kSockMsg, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE), 0);
  sockaddr_in nobody = Loopback(FreePort());
  ASSERT_EQ(connect(c, Sa(nobody), sizeof(nobody)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEWOULDBLOCK));
  auto n = pump.Next(c);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->event, FD_CONNECT);
  EXPECT_EQ(n->error, WSAECONNREFUSED);
  // Nothing else follows for the failed socket.
  EXPECT_FALSE(pump.Next(c, kQuiet).has_value());
}

TEST_F(Winsock, RegistrationBeforeListenReportsAccept) {
  Pump pump;
  SOCKET l = Track(socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in a = Loopback(0);
  ASSERT_EQ(bind(l, Sa(a), sizeof(a)), 0);
  ASSERT_EQ(WSAAsyncSelect(l, pump.hwnd(), kSockMsg, FD_ACCEPT), 0);
  ASSERT_EQ(listen(l, 5), 0);
  SOCKET c = Track(socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in to = Loopback(PortOf(l));
  ASSERT_EQ(connect(c, Sa(to), sizeof(to)), 0);
  auto n = pump.Next(l);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->event, FD_ACCEPT);
}

TEST_F(Winsock, RegistrationIsReplacedAndWithdrawn) {
  Pump pump;
  SOCKET r = Track(socket(AF_INET, SOCK_DGRAM, 0));
  sockaddr_in a = Loopback(0);
  ASSERT_EQ(bind(r, Sa(a), sizeof(a)), 0);
  sockaddr_in to = Loopback(PortOf(r));
  SOCKET s = Track(socket(AF_INET, SOCK_DGRAM, 0));

  // Datagram sockets are writable at once; data bring FD_READ.
  ASSERT_EQ(WSAAsyncSelect(r, pump.hwnd(), kSockMsg, FD_READ | FD_WRITE), 0);
  auto n = pump.Next(r);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->event, FD_WRITE);
  ASSERT_EQ(sendto(s, "1", 1, 0, Sa(to), sizeof(to)), 1);
  n = pump.Next(r);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->event, FD_READ);

  // A new registration replaces the old one: the waiting datagram is
  // reported at once under the new message number.
  ASSERT_EQ(WSAAsyncSelect(r, pump.hwnd(), kOtherMsg, FD_READ), 0);
  auto m = pump.Take([r](const Note& x) { return x.msg == kOtherMsg && x.s == r; });
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->event, FD_READ);
  char b[8];
  EXPECT_EQ(recv(r, b, sizeof(b), 0), 1);

  // Events 0 withdraws it; the socket stays non-blocking.
  ASSERT_EQ(WSAAsyncSelect(r, pump.hwnd(), 0, 0), 0);
  ASSERT_EQ(sendto(s, "2", 1, 0, Sa(to), sizeof(to)), 1);
  EXPECT_FALSE(pump.Take([r](const Note& x) { return x.s == r; }, kQuiet).has_value());
  EXPECT_EQ(recv(r, b, sizeof(b), 0), 1);
  EXPECT_EQ(recv(r, b, sizeof(b), 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEWOULDBLOCK));

  EXPECT_EQ(WSAAsyncSelect(r, pump.hwnd(), kSockMsg, 0x40), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEINVAL));
  EXPECT_EQ(WSAAsyncSelect(r, nullptr, kSockMsg, FD_READ), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAEINVAL));
  EXPECT_EQ(WSAAsyncSelect(0, pump.hwnd(), kSockMsg, FD_READ), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), static_cast<int>(WSAENOTSOCK));
}

// Sockets closed while data stream in and the notifier is busy with them:
// nothing of a socket is posted after its closesocket has returned (a
// marker posted right after the close comes after every notification of
// that socket).
TEST_F(Winsock, CloseWhileNotifierPollsPostsNothingAfterwards) {
  Pump pump;
  constexpr int kSockets = 16;
  std::vector<SOCKET> receivers;
  std::vector<sockaddr_in> addrs;
  for (int i = 0; i < kSockets; ++i) {
    SOCKET r = Track(socket(AF_INET, SOCK_DGRAM, 0));
    sockaddr_in a = Loopback(0);
    ASSERT_EQ(bind(r, Sa(a), sizeof(a)), 0);
    ASSERT_EQ(WSAAsyncSelect(r, pump.hwnd(), kSockMsg, FD_READ), 0);
    receivers.push_back(r);
    addrs.push_back(Loopback(PortOf(r)));
  }
  SOCKET sender = Track(socket(AF_INET, SOCK_DGRAM, 0));
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  std::thread feeder([&] {
    while (!stop.load()) {
      for (const sockaddr_in& a : addrs) sendto(sender, "d", 1, 0, Sa(a), sizeof(a));
      rounds.fetch_add(1);
    }
  });
  std::thread reader([&] {
    // Keeps FD_READ re-enabled on the sockets not closed yet.
    char b[8];
    for (int round = 0; round < 200 && !stop.load(); ++round) {
      for (int i = kSockets / 2; i < kSockets; ++i) recv(receivers[static_cast<std::size_t>(i)], b, sizeof(b), 0);
    }
  });
  EXPECT_TRUE(testkit::PollUntil([&] { return rounds.load() >= 20; }, kWait, 1));
  for (int i = 0; i < kSockets / 2; ++i) {
    SOCKET r = receivers[static_cast<std::size_t>(i)];
    char b[8];
    recv(r, b, sizeof(b), 0);  // re-enable, so a notification may be on its way
    ASSERT_EQ(closesocket(r), 0);
    std::erase(open_, r);
    PostMessageW(pump.hwnd(), kMarkerMsg, r, 0);
  }
  stop.store(true);
  feeder.join();
  reader.join();
  ASSERT_TRUE(pump.WaitCount([](const Note& x) { return x.msg == kMarkerMsg; }, kSockets / 2));
  Sleep(kQuiet);  // anything posted late would be in the record by now
  std::vector<Note> all = pump.All();
  for (int i = 0; i < kSockets / 2; ++i) {
    SOCKET r = receivers[static_cast<std::size_t>(i)];
    bool closed = false;
    for (const Note& x : all) {
      if (x.s != r) continue;
      if (x.msg == kMarkerMsg) closed = true;
      if (x.msg == kSockMsg) {
        EXPECT_FALSE(closed) << "notification for socket " << r << " after its close";
      }
    }
    EXPECT_TRUE(closed);
  }
  // The sockets left open are still served.
  for (int i = kSockets / 2; i < kSockets; ++i) {
    SOCKET r = receivers[static_cast<std::size_t>(i)];
    char b[8];
    recv(r, b, sizeof(b), 0);
    sendto(sender, "e", 1, 0, Sa(addrs[static_cast<std::size_t>(i)]), sizeof(sockaddr_in));
    EXPECT_TRUE(pump.NextEvent(r, static_cast<WORD>(FD_READ)).has_value());
  }
}

}  // namespace
