// The recording relay and the replay: a session carried both ways is kept
// in its turns, the far end sees the client's own port, and a replay sends
// the client's turns again in order, each after the answer it waited for,
// and keeps what came back.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "testkit/port_claim.h"
#include "testkit/session_relay.h"

namespace {

// A server on 127.0.0.1 that answers each line "x\n" with "X\n" and
// notes the port each connection came from.
class CUpperServer {
 public:
  unsigned Port = testkit::ServerPort();
  std::vector<unsigned> Peers;
  CUpperServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(Port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listener_, 4) == 0;
    thread_ = std::thread([this] { Serve(); });
  }
  ~CUpperServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  bool Ok() const { return ok_; }

 private:
  int listener_ = -1;
  bool ok_ = false;
  std::thread thread_;
  void Serve() {
    for (;;) {
      sockaddr_in peer{};
      socklen_t size = sizeof peer;
      const int c = ::accept(listener_, reinterpret_cast<sockaddr*>(&peer), &size);
      if (c < 0) return;
      Peers.push_back(ntohs(peer.sin_port));
      char ch = 0;
      while (::recv(c, &ch, 1, 0) == 1) {
        const char up = ch == '\n' ? '\n' : static_cast<char>(ch - 'a' + 'A');
        if (::send(c, &up, 1, MSG_NOSIGNAL) != 1) break;
      }
      ::close(c);
    }
  }
};

// Sends each line and reads its answer.
std::string Talk(unsigned port, const std::vector<std::string>& lines, unsigned& localPort) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
  std::string answers;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    sockaddr_in self{};
    socklen_t size = sizeof self;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &size);
    localPort = ntohs(self.sin_port);
    for (const std::string& line : lines) {
      ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
      char ch = 0;
      while (::recv(fd, &ch, 1, 0) == 1) {
        answers += ch;
        if (ch == '\n') break;
      }
    }
  }
  ::close(fd);
  return answers;
}

TEST(SessionRelay, ASessionIsKeptInItsTurnsFromTheClientsPortAndItsClientSideSentAgain) {
  CUpperServer server;
  ASSERT_TRUE(server.Ok());
  testkit::CRecordingRelay relay;
  ASSERT_TRUE(relay.Start("127.0.0.2", "127.0.0.1", "127.0.0.3", {server.Port})) << relay.Error();
  unsigned clientPort = 0;
  EXPECT_EQ("AB\nC\n", Talk(server.Port, {"ab\n", "c\n"}, clientPort));
  relay.Stop();
  const std::vector<testkit::TRecordedSession> sessions = relay.Sessions();
  ASSERT_EQ(1u, sessions.size());
  const testkit::TRecordedSession& s = sessions[0];
  EXPECT_EQ(server.Port, s.Port);
  EXPECT_EQ(clientPort, s.ClientPort);
  ASSERT_EQ(1u, server.Peers.size());
  EXPECT_EQ(clientPort, server.Peers[0]) << "the far end sees the client's port";
  ASSERT_EQ(4u, s.Turns.size());
  EXPECT_TRUE(s.Turns[0].FromClient);
  EXPECT_FALSE(s.Turns[1].FromClient);
  const std::vector<std::uint8_t> sent = s.ClientBytes(), answered = s.ServerBytes();
  EXPECT_EQ("ab\nc\n", std::string(sent.begin(), sent.end()));
  EXPECT_EQ("AB\nC\n", std::string(answered.begin(), answered.end()));

  const testkit::TReplay again = testkit::ReplayClient(s, "127.0.0.4", 0, "127.0.0.1", server.Port,
                                                       std::chrono::milliseconds(300));
  ASSERT_TRUE(again.Connected);
  EXPECT_EQ("AB\nC\n", std::string(again.Received.begin(), again.Received.end()));
}

}  // namespace
