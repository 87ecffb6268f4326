// The slow and lossy relay of the tests (see lossy_relay.h): listening,
// the hand-over of each connection, the two pumps of a connection that
// hold each segment for its delay and its retransmissions, the hold of a
// link cut without a word (both ways or one), and the resets of a server
// that fails and of every connection at once.
#include "lossy_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "testkit/session_relay.h"

namespace qk5run_test {

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting thread looks whether the relay stops.
constexpr int kStopCheckMs = 50;
// What one read takes at most; it is cut into segments.
constexpr std::size_t kReadBytes = 64 * 1024;
// A segment lost this often in a row is not lost again (TCP gives the
// connection up long before).
constexpr int kMostLossesInARow = 6;
constexpr int kListenBacklog = 16;
// The ways a hold stops (bits of TState::Held).
constexpr unsigned kHeldToTarget = 1, kHeldFromTarget = 2, kHeldBothWays = kHeldToTarget | kHeldFromTarget;

// Disconnected in place (the socket stays the relay's until it stops): the
// kernel resets an open connection.
void ResetSocket(int fd) {
  sockaddr none{};
  none.sa_family = AF_UNSPEC;
  ::connect(fd, &none, sizeof none);
}

void NoDelay(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

struct CLossyRelay::TState {
  TLinkModel Model;
  std::string ListenAddress, Target;
  std::vector<std::pair<int, int>> Listeners;  // socket, port
  std::vector<std::atomic<std::uint64_t>> Accepted;  // by listener
  std::atomic<bool> Stopping{false};
  // The ways held (kHeld...): a held way's pumps neither read nor send,
  // and while any way is held no connection is accepted, until mended.
  std::atomic<unsigned> Held{0};
  std::thread Acceptor;
  std::mutex Lock;  // guards Sockets, Carried, Plugs, Pumps and Draws
  std::vector<int> Sockets;
  std::vector<std::thread> Pumps;
  std::uint32_t Draws = 0;  // pumps started: each draws from its own seed
  std::atomic<std::uint64_t> SegmentCount{0}, LossCount{0}, ResetCount{0};
  std::string Error;

  // The turns of a connection's client: a turn is what it sends between
  // two answers of the server, however it comes in reads.
  struct TTurns {
    std::atomic<bool> Answered{true};
    int Count = 0;  // the client's pump's
    // The client's pump resets the connection once the server's pump,
    // told to end, has left both sockets.
    std::atomic<bool> Ending{false}, ServerLeft{false}, ClientLeft{false};
    // A reset of the connection is asked for (ResetAll), and was made
    // (counted once): by the client's pump, which alone touches both
    // sockets then.
    std::atomic<bool> ResetAsked{false}, Reset{false};
  };
  // A connection relayed: the client's socket and the target's.
  struct TCarried {
    int Near, Far;
    std::shared_ptr<TTurns> Turns;
  };
  std::vector<TCarried> Carried;
  // While the link is held one way, the queue of each listening socket is
  // kept full by a plug, a connection of the relay's own: the kernel then
  // drops every SYN, and a client's connect waits, sending its SYN again
  // at its own pace, as over a link that carries one way. Once mended, a
  // plug's connection is taken from the queue (known by the address it
  // comes from) and closed.
  struct TPlug {
    int Fd;  // -1 once mended
    sockaddr_in From;
  };
  std::vector<TPlug> Plugs;

  // Under Lock.
  void PlugListeners() {
    if (!Plugs.empty()) return;
    for (const auto& [fd, port] : Listeners) {
      ::listen(fd, 0);
      sockaddr_in to{};
      testkit::ToSocketAddress(ListenAddress, port, to);
      const int plug = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (plug < 0) continue;
      // Into the queue at once (or the queue was full already).
      ::connect(plug, reinterpret_cast<sockaddr*>(&to), sizeof to);
      TPlug p{plug, {}};
      socklen_t n = sizeof p.From;
      ::getsockname(plug, reinterpret_cast<sockaddr*>(&p.From), &n);
      Plugs.push_back(p);
    }
  }
  // Under Lock: the queues take connections again; a plug that never got
  // into its queue is forgotten.
  void Unplug() {
    for (const auto& [fd, port] : Listeners) ::listen(fd, kListenBacklog);
    for (auto p = Plugs.begin(); p != Plugs.end();) {
      sockaddr_in peer{};
      socklen_t n = sizeof peer;
      const bool queued = p->Fd >= 0 && ::getpeername(p->Fd, reinterpret_cast<sockaddr*>(&peer), &n) == 0;
      if (p->Fd >= 0) ::close(p->Fd);
      p->Fd = -1;
      p = queued ? p + 1 : Plugs.erase(p);
    }
  }
  // Under Lock: whether a connection from the address is a plug's (then
  // forgotten).
  bool TakePlug(const sockaddr_in& from) {
    for (auto p = Plugs.begin(); p != Plugs.end(); ++p)
      if (p->From.sin_addr.s_addr == from.sin_addr.s_addr && p->From.sin_port == from.sin_port) {
        if (p->Fd >= 0) ::close(p->Fd);
        Plugs.erase(p);
        return true;
      }
    return false;
  }

  // One direction of a connection: from's bytes reach to after their
  // delays, in order; the end of from ends to's sending side. The client's
  // direction counts its turns and ends both with a reset, instead of
  // carrying it, at turn resetAt (0: never); the server's tells each
  // answer.
  void Pump(int from, int to, std::uint32_t seed, bool client, int resetAt, const std::shared_ptr<TTurns>& turns) {
    std::mt19937 draw(seed);
    std::uniform_int_distribution<int> jitter(-Model.JitterMs, Model.JitterMs);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    struct TSegment {
      Clock::time_point Due;
      std::vector<std::uint8_t> Bytes;
    };
    std::deque<TSegment> held;
    Clock::time_point lastDue = Clock::now();
    std::vector<std::uint8_t> buffer(kReadBytes);
    bool ended = false;
    const unsigned own = client ? kHeldToTarget : kHeldFromTarget, back = kHeldBothWays & ~own;
    // The client's pump ends the connection with a reset both ways once the
    // server's pump, told to end, has left both sockets.
    const auto reset = [&] {
      turns->Ending.store(true);
      while (!turns->ServerLeft.load() && !Stopping.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopCheckMs / 10));
      for (const int fd : {from, to}) ResetSocket(fd);
      if (!turns->Reset.exchange(true)) ResetCount.fetch_add(1);
    };
    while (!Stopping.load()) {
      if (!client && turns->Ending.load()) return;
      if (client && turns->ResetAsked.load()) {
        reset();
        return;
      }
      if (Held.load() & own) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopCheckMs));
        continue;
      }
      const auto now = Clock::now();
      // Every segment whose time came goes over.
      while (!held.empty() && held.front().Due <= now) {
        if (!testkit::SendAllBytes(to, held.front().Bytes.data(), held.front().Bytes.size())) {
          // The far side's end goes back the other way: held there, the
          // near side learns it once mended.
          while ((Held.load() & back) && !Stopping.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(kStopCheckMs));
          ::shutdown(from, SHUT_RDWR);
          ::shutdown(to, SHUT_RDWR);
          return;
        }
        held.pop_front();
      }
      if (ended && held.empty()) {
        ::shutdown(to, SHUT_WR);
        return;
      }
      int wait = kStopCheckMs;
      if (!held.empty())
        wait = std::clamp(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               held.front().Due - now).count()) + 1,
                          0, kStopCheckMs);
      pollfd p{from, POLLIN, 0};
      if (ended || ::poll(&p, 1, wait) <= 0) {
        if (ended) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        continue;
      }
      // Held while it waited: the bytes stay in the socket.
      if (Held.load() & own) continue;
      const ssize_t n = ::recv(from, buffer.data(), buffer.size(), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ended = true;
        continue;
      }
      if (!client) {
        turns->Answered.store(true);
      } else if (turns->Answered.exchange(false) && ++turns->Count == resetAt) {
        reset();
        return;
      }
      const auto read = Clock::now();
      for (ssize_t at = 0; at < n; at += Model.SegmentBytes) {
        const ssize_t size = std::min<ssize_t>(Model.SegmentBytes, n - at);
        auto due = read + std::chrono::milliseconds(Model.OneWayMs + jitter(draw));
        // Lost: sent again after the time-out, which doubles at each loss.
        for (int losses = 0; losses < kMostLossesInARow && chance(draw) < Model.LossRate; ++losses) {
          due += std::chrono::milliseconds(Model.RetransmitMs << losses);
          LossCount.fetch_add(1);
        }
        // Handed over in order: none overtakes the one before it.
        due = std::max(due, lastDue);
        lastDue = due;
        held.push_back({due, std::vector<std::uint8_t>(buffer.begin() + at, buffer.begin() + at + size)});
        SegmentCount.fetch_add(1);
      }
    }
  }

  // Takes the connections of the listening sockets, each to the target's
  // same port.
  void Accept() {
    std::vector<pollfd> polls;
    for (const auto& [fd, port] : Listeners) polls.push_back({fd, POLLIN, 0});
    while (!Stopping.load()) {
      if (Held.load() != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopCheckMs));
        continue;
      }
      // Held while it waited: the connection waits unaccepted.
      if (::poll(polls.data(), polls.size(), kStopCheckMs) <= 0 || Held.load() != 0) continue;
      for (std::size_t i = 0; i < polls.size(); ++i) {
        if ((polls[i].revents & POLLIN) == 0) continue;
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const int near = ::accept4(polls[i].fd, reinterpret_cast<sockaddr*>(&from), &fromSize, SOCK_CLOEXEC);
        if (near < 0) continue;
        {
          std::lock_guard<std::mutex> g(Lock);
          if (TakePlug(from)) {
            ::close(near);
            continue;
          }
        }
        sockaddr_in to{};
        testkit::ToSocketAddress(Target, Listeners[i].second, to);
        const int far = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (far < 0 || ::connect(far, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
          if (far >= 0) ::close(far);
          ::close(near);
          continue;
        }
        NoDelay(near);
        NoDelay(far);
        Accepted[i].fetch_add(1);
        std::lock_guard<std::mutex> g(Lock);
        Sockets.push_back(near);
        Sockets.push_back(far);
        const int resetAt = Draws < static_cast<std::uint32_t>(Model.ResetConnections) ? Model.ResetAtClientTurn : 0;
        const std::uint32_t seed = Model.Seed + 2 * Draws++;
        auto turns = std::make_shared<TTurns>();
        Carried.push_back({near, far, turns});
        Pumps.emplace_back([this, near, far, seed, resetAt, turns] {
          Pump(near, far, seed, true, resetAt, turns);
          turns->ClientLeft.store(true);
        });
        Pumps.emplace_back([this, near, far, seed, turns] {
          Pump(far, near, seed + 1, false, 0, turns);
          turns->ServerLeft.store(true);
        });
      }
    }
  }
};

CLossyRelay::CLossyRelay() : state_(std::make_unique<TState>()) {}
CLossyRelay::~CLossyRelay() { Stop(); }

bool CLossyRelay::Start(const std::string& listenAddress, const std::string& targetAddress,
                        const std::vector<int>& ports, const TLinkModel& model) {
  state_->Model = model;
  state_->ListenAddress = listenAddress;
  state_->Target = targetAddress;
  for (const int port : ports) {
    sockaddr_in a{};
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || !testkit::ToSocketAddress(listenAddress, port, a) || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(fd, kListenBacklog) != 0) {
      state_->Error = listenAddress + ":" + std::to_string(port) + ": " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
      Stop();
      return false;
    }
    state_->Listeners.push_back({fd, port});
  }
  state_->Accepted = std::vector<std::atomic<std::uint64_t>>(state_->Listeners.size());
  state_->Acceptor = std::thread([this] { state_->Accept(); });
  return true;
}

void CLossyRelay::Stop() {
  state_->Stopping.store(true);
  if (state_->Acceptor.joinable()) state_->Acceptor.join();
  std::vector<std::thread> pumps;
  {
    std::lock_guard<std::mutex> g(state_->Lock);
    for (const int fd : state_->Sockets) ::shutdown(fd, SHUT_RDWR);
    pumps.swap(state_->Pumps);
  }
  for (std::thread& t : pumps) t.join();
  for (const int fd : state_->Sockets) ::close(fd);
  state_->Sockets.clear();
  state_->Carried.clear();
  for (const TState::TPlug& p : state_->Plugs)
    if (p.Fd >= 0) ::close(p.Fd);
  state_->Plugs.clear();
  for (const auto& [fd, port] : state_->Listeners) ::close(fd);
  state_->Listeners.clear();
}

void CLossyRelay::Hold() { state_->Held.store(kHeldBothWays); }
void CLossyRelay::Mend() {
  std::lock_guard<std::mutex> g(state_->Lock);
  state_->Unplug();
  state_->Held.store(0);
}
void CLossyRelay::HoldOneWay(TWay way) {
  std::lock_guard<std::mutex> g(state_->Lock);
  state_->Held.fetch_or(way == TWay::ToTarget ? kHeldToTarget : kHeldFromTarget);
  state_->PlugListeners();
}

void CLossyRelay::ResetAll() {
  // A reset takes a pump's turn: at most the time it looks whether to stop,
  // and the server's pump's leaving.
  constexpr int kResetWithinMs = 5000;
  std::vector<std::shared_ptr<TState::TTurns>> asked;
  {
    std::lock_guard<std::mutex> g(state_->Lock);
    for (const TState::TCarried& c : state_->Carried)
      if (!c.Turns->ClientLeft.load() && !c.Turns->Reset.load()) {
        c.Turns->ResetAsked.store(true);
        asked.push_back(c.Turns);
      }
  }
  const auto until = Clock::now() + std::chrono::milliseconds(kResetWithinMs);
  for (const auto& t : asked)
    while (!t->Reset.load() && !t->ClientLeft.load() && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(kStopCheckMs / 10));
}

std::string CLossyRelay::Error() const { return state_->Error; }
std::uint64_t CLossyRelay::Segments() const { return state_->SegmentCount.load(); }
std::uint64_t CLossyRelay::Losses() const { return state_->LossCount.load(); }
std::uint64_t CLossyRelay::Resets() const { return state_->ResetCount.load(); }
std::uint64_t CLossyRelay::Connections(int port) const {
  for (std::size_t i = 0; i < state_->Listeners.size(); ++i)
    if (state_->Listeners[i].second == port) return state_->Accepted[i].load();
  return 0;
}

}  // namespace qk5run_test
