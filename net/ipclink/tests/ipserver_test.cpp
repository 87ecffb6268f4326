// The process's IP server: registration of listening ports, lifetimes and
// datagrams. Sockets listen on the loopback interface only.
#include "ipclink/ipserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "ipclink/sockstart.h"
#include "testkit/time_scale.h"
#include "utilkit/storage_new.h"
#include "w32/thread.h"

using namespace vnet;

namespace {

// Stands in as the creator behind the tests' ports and notes what the server reports. The fields
// are atomic because the test polls them while the server may be calling back.
class RecordingCreator : public CConnectionCreator {
 public:
  std::atomic<int> closed{0};
  std::atomic<DWORD> closedPort{0}, closedType{0};
  std::atomic<w32::SOCKET> closedSocket{0};
  std::atomic<int> datagrams{0};
  std::atomic<DWORD> datagramPort{0};

  void SocketClosed(DWORD port, DWORD type, w32::SOCKET socket) override {
    closedPort = port;
    closedType = type;
    closedSocket = socket;
    // Counted last: a test that sees closed == 1 then finds the port, type and socket already
    // stored.
    ++closed;
  }
  DWORD DatagramReceived(DWORD port, w32::SOCKET socket) override {
    datagramPort = port;
    ++datagrams;
    // Recording only adds to the base class's handling, whose result goes back to the caller.
    return CConnectionCreator::DatagramReceived(port, socket);
  }
};

template <class P>
bool WaitFor(P pred, int ms = 5000) {
  return testkit::WaitUntil(pred, ms, 2);
}

class IPServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetListenAddress(w32::in_addr{w32::htonl(w32::INADDR_LOOPBACK)});
    creator = utilkit::StorageNew<RecordingCreator>();
    ASSERT_EQ(creator->Init(0), 0u);
    ASSERT_EQ(ipclink::RunIPCServer(true, 0, &server), 0u);
    ASSERT_NE(server, nullptr);
  }
  void TearDown() override {
    // The server stops first, because ports a test leaves registered still refer to the creator.
    // The creator is then released through its own call, not with delete.
    ipclink::StopIPCServer();
    creator->DelayedDoneAndFree(false, true);
  }
  RecordingCreator* creator = nullptr;
  CIPServer* server = nullptr;
};

TEST_F(IPServerTest, PortZeroAndDuplicateRegistrations) {
  w32::SOCKET s = w32::INVALID_SOCKET;
  // Port 0 lets the system pick a free port, so the number has to be read back through the socket.
  ASSERT_EQ(ipclink::RegisterIPServerPort(0, lsStream, creator, 0, &s), 0u);
  DWORD port = server->PortOfSocket(s);
  ASSERT_NE(port, 0u);
  // 10048 is WSAEADDRINUSE: the same port and type are already registered.
  EXPECT_EQ(ipclink::RegisterIPServerPort(port, lsStream, creator, 0, nullptr), 10048u);
  w32::SOCKET d = w32::INVALID_SOCKET;
  // Stream and datagram ports are separate number spaces, so the same number is free for the other
  // type.
  EXPECT_EQ(ipclink::RegisterIPServerPort(port, lsDatagram, creator, 0, &d), 0u);
  EXPECT_NE(d, s);

  // Forgotten, the port can be registered again.
  ipclink::ForgetIPServerPort(port, lsStream);
  // PortOfSocket gives 0 for a socket the server doesn't list; the wait allows for a removal that
  // ends after the call returns.
  EXPECT_TRUE(WaitFor([&] { return server->PortOfSocket(s) == 0; }));
  EXPECT_EQ(ipclink::RegisterIPServerPort(port, lsStream, nullptr, 0, nullptr), 0u);
}

TEST_F(IPServerTest, FailedRegistrationLeavesNothingBehind) {
  // A port held by a socket outside the server.
  w32::SOCKET other = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  // sin_port is still zero here, so bind picks a free port and getsockname below fetches it.
  ASSERT_EQ(w32::bind(other, reinterpret_cast<w32::sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(w32::listen(other, 1), 0);
  int len = sizeof a;
  w32::getsockname(other, reinterpret_cast<w32::sockaddr*>(&a), &len);
  DWORD port = w32::ntohs(a.sin_port);
  // The platform reports the port in use (its number happens to equal the
  // one for a port registered here); nothing stays registered.
  DWORD first = ipclink::RegisterIPServerPort(port, lsStream, creator, 0, nullptr);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(ipclink::RegisterIPServerPort(port, lsStream, creator, 0, nullptr), first);
  // Equal error numbers can't tell a leftover entry from the foreign socket, so the list itself is
  // searched, under its lock.
  w32::EnterCriticalSection(&server->listLock);
  CListenSocket* ls = nullptr;
  EXPECT_FALSE(server->SearchListenSocket(w32::INVALID_SOCKET, port, lsStream, ls));
  w32::LeaveCriticalSection(&server->listLock);
  // Once the other socket is gone the port can be had.
  w32::closesocket(other);
  EXPECT_EQ(ipclink::RegisterIPServerPort(port, lsStream, creator, 0, nullptr), 0u);
}

TEST_F(IPServerTest, LifetimeEndsTheListeningSocket) {
  w32::SOCKET s = w32::INVALID_SOCKET;
  // Taken before the registration, so the measured time can't come out shorter than the socket's
  // real life.
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(ipclink::RegisterIPServerPort(0, lsStream, creator, 200, &s), 0u);
  // Read while the socket lives; once its 200 ms are over the lookup gives 0.
  DWORD port = server->PortOfSocket(s);
  ASSERT_TRUE(WaitFor([&] { return creator->closed.load() == 1; }));
  // 20 ms below the lifetime, as slack for coarse timers.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(180));
  EXPECT_EQ(creator->closedPort.load(), port);
  EXPECT_EQ(creator->closedType.load(), lsStream);
  EXPECT_EQ(creator->closedSocket.load(), s);
  // Checked without a wait: the entry must be gone once the close has been reported.
  EXPECT_EQ(server->PortOfSocket(s), 0u);
  w32::EnterCriticalSection(&server->listLock);
  CListenSocket* ls = nullptr;
  EXPECT_FALSE(server->SearchListenSocket(w32::INVALID_SOCKET, port, lsStream, ls));
  w32::LeaveCriticalSection(&server->listLock);
}

TEST_F(IPServerTest, DatagramsGoToTheCreator) {
  w32::SOCKET s = w32::INVALID_SOCKET;
  ASSERT_EQ(ipclink::RegisterIPServerPort(0, lsDatagram, creator, 0, &s), 0u);
  DWORD port = server->PortOfSocket(s);
  w32::SOCKET u = w32::socket(w32::AF_INET, w32::SOCK_DGRAM, 0);
  w32::sockaddr_in to{};
  to.sin_family = w32::AF_INET;
  // PortOfSocket answers in host order, while the address needs network order.
  to.sin_port = w32::htons(static_cast<w32::u_short>(port));
  to.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  ASSERT_EQ(w32::sendto(u, "hello", 5, 0, reinterpret_cast<w32::sockaddr*>(&to), sizeof to), 5);
  EXPECT_TRUE(WaitFor([&] { return creator->datagrams.load() == 1; }));
  EXPECT_EQ(creator->datagramPort.load(), port);
  // The test owns only the sending socket; the listening one is left to the server's stop in
  // TearDown.
  w32::closesocket(u);
}

}  // namespace
