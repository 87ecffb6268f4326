// The link between two services that the pair tests cut: it carries both
// ways from the other machine's address, and a cut ends what it carries and
// refuses what comes, until it is mended. The mute port that stands for a
// hanging service: it takes every connection and answers none.
#include "service_link.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "child_program.h"

namespace qk5run_test {

namespace {

sockaddr_in AddressOf(const std::string& address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
  return a;
}

// Polls wait this long, so that a cut and the end are seen soon.
constexpr int kPollMs = 20;

}  // namespace

struct CServiceLink::TState {
  int ServicePort = 0;
  std::vector<std::pair<int, TEnd>> Listeners;
  std::vector<std::pair<int, int>> Carried;  // the link's thread's
  std::atomic<bool> Cut{false}, Done{false};
  std::atomic<size_t> CarriedCount{0}, EndedCount{0};
  std::thread Thread;

  void Accept(int listener, const TEnd& end) {
    const int in = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (in < 0) return;
    if (Cut) {
      ::close(in);
      return;
    }
    const int out = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in from = AddressOf(end.From, 0), to = AddressOf(end.Address, ServicePort);
    if (out < 0 || ::bind(out, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(out, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
      ::close(in);
      if (out >= 0) ::close(out);
      return;
    }
    Carried.push_back({in, out});
    ++CarriedCount;
  }
  void CloseCarried() {
    EndedCount += Carried.size();
    for (const auto& [a, b] : Carried) {
      ::close(a);
      ::close(b);
    }
    Carried.clear();
  }
  void Run() {
    while (!Done) {
      if (Cut) CloseCarried();
      std::vector<pollfd> fds;
      for (const auto& l : Listeners) fds.push_back({l.first, POLLIN, 0});
      for (const auto& [a, b] : Carried) {
        fds.push_back({a, POLLIN, 0});
        fds.push_back({b, POLLIN, 0});
      }
      if (::poll(fds.data(), fds.size(), kPollMs) <= 0) continue;
      for (size_t i = 0; i < Listeners.size(); ++i)
        if (fds[i].revents & POLLIN) Accept(Listeners[i].first, Listeners[i].second);
      std::vector<std::pair<int, int>> kept;
      // Connections accepted in this round are polled from the next one.
      const size_t polled = (fds.size() - Listeners.size()) / 2;
      for (size_t c = 0; c < Carried.size(); ++c) {
        bool open = true;
        for (int side = 0; c < polled && side < 2 && open; ++side) {
          const pollfd& f = fds[Listeners.size() + 2 * c + side];
          if ((f.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
          const int from = side == 0 ? Carried[c].first : Carried[c].second;
          const int to = side == 0 ? Carried[c].second : Carried[c].first;
          char buffer[4096];
          const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
          open = n > 0 && ::send(to, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
        }
        if (open) {
          kept.push_back(Carried[c]);
        } else {
          ::close(Carried[c].first);
          ::close(Carried[c].second);
        }
      }
      Carried = std::move(kept);
    }
    CloseCarried();
  }
};

CServiceLink::CServiceLink(const std::vector<TEnd>& ends, int port, int servicePort)
    : state_(std::make_unique<TState>()) {
  state_->ServicePort = servicePort;
  for (const TEnd& end : ends) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (s >= 0) ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in a = AddressOf(end.Address, port);
    if (s < 0 || ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 8) != 0) {
      ADD_FAILURE() << "the link cannot listen on " << end.Address << ":" << port;
      if (s >= 0) ::close(s);
      continue;
    }
    state_->Listeners.push_back({s, end});
  }
  state_->Thread = std::thread([s = state_.get()] { s->Run(); });
}

CServiceLink::~CServiceLink() {
  state_->Done = true;
  if (state_->Thread.joinable()) state_->Thread.join();
  for (const auto& l : state_->Listeners) ::close(l.first);
}

void CServiceLink::Cut() { state_->Cut = true; }
void CServiceLink::Mend() { state_->Cut = false; }
size_t CServiceLink::Carried() const { return state_->CarriedCount.load(); }
size_t CServiceLink::Ended() const { return state_->EndedCount.load(); }

struct CMutePort::TState {
  int Listener = -1;
  std::vector<int> Held;  // the port's thread's
  std::atomic<bool> Done{false};
  std::atomic<size_t> AcceptedCount{0};
  std::atomic<size_t> EndedCount{0};
  bool CloseAtOnce = false;
  std::thread Thread;

  void Run() {
    while (!Done) {
      std::vector<pollfd> fds{{Listener, POLLIN, 0}};
      for (int c : Held) fds.push_back({c, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), kPollMs) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        if (const int c = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC); c >= 0) {
          ++AcceptedCount;
          if (CloseAtOnce) ::close(c);
          else Held.push_back(c);
        }
      }
      // What comes is read and dropped; a connection its peer ended is closed.
      std::vector<int> kept;
      for (size_t i = 1; i < fds.size(); ++i) {
        const int c = Held[i - 1];
        bool open = true;
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
          char buffer[4096];
          open = ::recv(c, buffer, sizeof buffer, 0) > 0;
        }
        if (open) {
          kept.push_back(c);
        } else {
          ::close(c);
          ++EndedCount;
        }
      }
      for (size_t i = fds.size() - 1; i < Held.size(); ++i) kept.push_back(Held[i]);
      Held = std::move(kept);
    }
    for (int c : Held) ::close(c);
  }
};

CMutePort::CMutePort(const std::string& address, int port, bool closeAtOnce) : state_(std::make_unique<TState>()) {
  state_->CloseAtOnce = closeAtOnce;
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int on = 1;
  if (s >= 0) ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in a = AddressOf(address, port);
  if (s < 0 || ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(s, 64) != 0) {
    ADD_FAILURE() << "the mute port cannot listen on " << address << ":" << port;
    if (s >= 0) ::close(s);
    return;
  }
  state_->Listener = s;
  state_->Thread = std::thread([st = state_.get()] { st->Run(); });
}

CMutePort::~CMutePort() {
  state_->Done = true;
  if (state_->Thread.joinable()) state_->Thread.join();
  if (state_->Listener >= 0) ::close(state_->Listener);
}

size_t CMutePort::Accepted() const { return state_->AcceptedCount.load(); }
size_t CMutePort::Ended() const { return state_->EndedCount.load(); }

namespace {

// A listener on the address and port: the first connection it accepts
// answers with where it came from and echoes what it gets.
class CEchoService {
 public:
  CEchoService(const std::string& address, int port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in a = AddressOf(address, port);
    listening_ = ::bind(listener_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 && ::listen(listener_, 4) == 0;
    thread_ = std::thread([this] { Run(); });
  }
  ~CEchoService() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  bool Listening() const { return listening_; }

 private:
  void Run() {
    for (;;) {
      sockaddr_in from{};
      socklen_t n = sizeof from;
      const int c = ::accept(listener_, reinterpret_cast<sockaddr*>(&from), &n);
      if (c < 0) return;
      char text[INET_ADDRSTRLEN] = {};
      ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
      const std::string hello = std::string(text) + "\n";
      ::send(c, hello.data(), hello.size(), MSG_NOSIGNAL);
      char buffer[256];
      for (ssize_t got; (got = ::recv(c, buffer, sizeof buffer, 0)) > 0;)
        ::send(c, buffer, static_cast<size_t>(got), MSG_NOSIGNAL);
      ::close(c);
    }
  }
  int listener_ = -1;
  bool listening_ = false;
  std::thread thread_;
};

// Connects to the address and port; -1 when refused.
int ConnectTo(const std::string& address, int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in a = AddressOf(address, port);
  if (::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  timeval limit{testkit::ScaledMs(5000) / 1000, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return s;
}

// What comes on the socket up to its end or the first line's end.
std::string Line(int s) {
  std::string line;
  char c = 0;
  while (::recv(s, &c, 1, 0) == 1 && c != '\n') line += c;
  return line;
}

TEST(ServiceLink, CarriesFromTheOtherAddressAndEndsWhatItCarriesWhenCut) {
  const int servicePort = FreeLoopbackPort(), port = FreeLoopbackPort(servicePort);
  CEchoService service("127.0.0.3", servicePort);
  ASSERT_TRUE(service.Listening());
  CServiceLink link({{"127.0.0.3", "127.0.0.2"}}, port, servicePort);

  const int carried = ConnectTo("127.0.0.3", port);
  ASSERT_GE(carried, 0);
  EXPECT_EQ("127.0.0.2", Line(carried));
  ASSERT_EQ(6, ::send(carried, "hello\n", 6, MSG_NOSIGNAL));
  EXPECT_EQ("hello", Line(carried));
  EXPECT_EQ(1u, link.Carried());
  EXPECT_EQ(0u, link.Ended());

  // Cut: the carried connection ends (counted), and a new one ends at once
  // (never carried, not counted).
  link.Cut();
  char c = 0;
  EXPECT_EQ(0, ::recv(carried, &c, 1, 0));
  ::close(carried);
  const int refused = ConnectTo("127.0.0.3", port);
  ASSERT_GE(refused, 0);
  EXPECT_EQ(0, ::recv(refused, &c, 1, 0));
  ::close(refused);
  EXPECT_EQ(1u, link.Carried());
  EXPECT_EQ(1u, link.Ended());

  // Mended: carried again.
  link.Mend();
  const int again = ConnectTo("127.0.0.3", port);
  ASSERT_GE(again, 0);
  EXPECT_EQ("127.0.0.2", Line(again));
  ::close(again);
  EXPECT_EQ(2u, link.Carried());
}

TEST(MutePort, TakesEveryConnectionAndAnswersNone) {
  const int port = FreeLoopbackPort();
  CMutePort mute("127.0.0.4", port);
  const int first = ConnectTo("127.0.0.4", port);
  ASSERT_GE(first, 0);
  ASSERT_EQ(6, ::send(first, "hello\n", 6, MSG_NOSIGNAL));
  const int second = ConnectTo("127.0.0.4", port);
  ASSERT_GE(second, 0);
  EXPECT_TRUE(testkit::WaitUntil([&] { return mute.Accepted() == 2; }, 5000, 2));
  // Nothing comes back, and the connection stays open.
  timeval shortly{0, 300 * 1000};
  ::setsockopt(first, SOL_SOCKET, SO_RCVTIMEO, &shortly, sizeof shortly);
  char c = 0;
  EXPECT_EQ(-1, ::recv(first, &c, 1, 0));
  EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
  ::close(first);
  ::close(second);
}

}  // namespace

}  // namespace qk5run_test
