// The slow and lossy relay of the tests (see lossy_relay.h): listening,
// the hand-over of each connection, the two pumps of a connection that
// hold each segment for its delay and its retransmissions, the hold of a
// link cut without a word, the reset of a server that fails, and the
// reset of every connection at once.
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

bool ToAddress(const std::string& dotted, int port, sockaddr_in& a) {
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  return ::inet_pton(AF_INET, dotted.c_str(), &a.sin_addr) == 1;
}

void NoDelay(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool SendAll(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

struct CLossyRelay::TState {
  TLinkModel Model;
  std::string Target;
  std::vector<std::pair<int, int>> Listeners;  // socket, port
  std::vector<std::atomic<std::uint64_t>> Accepted;  // by listener
  std::atomic<bool> Stopping{false};
  // Held: no thread reads, sends or accepts until mended.
  std::atomic<bool> Holding{false};
  std::thread Acceptor;
  std::mutex Lock;  // guards Sockets, Pumps and Draws
  std::vector<int> Sockets;
  std::vector<std::thread> Pumps;
  std::uint32_t Draws = 0;  // pumps started: each draws from its own seed
  std::atomic<std::uint64_t> SegmentCount{0}, LossCount{0}, ResetCount{0};
  // How often every connection was reset at once: a connection whose pumps
  // started before the last time resets itself.
  std::atomic<std::uint64_t> ResetsOfAll{0};
  std::string Error;

  // The turns of a connection's client: a turn is what it sends between
  // two answers of the server, however it comes in reads.
  struct TTurns {
    std::atomic<bool> Answered{true};
    int Count = 0;  // the client's pump's
    // The client's pump resets the connection once the server's pump,
    // told to end, has left both sockets.
    std::atomic<bool> Ending{false}, ServerLeft{false};
  };

  // One direction of a connection: from's bytes reach to after their
  // delays, in order; the end of from ends to's sending side. The client's
  // direction counts its turns and ends both with a reset, instead of
  // carrying it, at turn resetAt (0: never); the server's tells each
  // answer.
  void Pump(int from, int to, std::uint32_t seed, bool client, int resetAt, const std::shared_ptr<TTurns>& turns) {
    const std::uint64_t resetsOfAll = ResetsOfAll.load();
    // The client's pump resets the connection, once the server's pump has
    // left both sockets: disconnected in place (the sockets stay the
    // relay's until it stops), the kernel resets an open connection.
    const auto reset = [&] {
      turns->Ending.store(true);
      while (!turns->ServerLeft.load() && !Stopping.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopCheckMs / 10));
      sockaddr none{};
      none.sa_family = AF_UNSPEC;
      for (const int fd : {from, to}) ::connect(fd, &none, sizeof none);
      ResetCount.fetch_add(1);
    };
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
    while (!Stopping.load()) {
      if (!client && (turns->Ending.load() || ResetsOfAll.load() != resetsOfAll)) return;
      if (client && ResetsOfAll.load() != resetsOfAll) {
        reset();
        return;
      }
      if (Holding.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopCheckMs));
        continue;
      }
      const auto now = Clock::now();
      // Every segment whose time came goes over.
      while (!held.empty() && held.front().Due <= now) {
        if (!SendAll(to, held.front().Bytes.data(), held.front().Bytes.size())) {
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
      if (Holding.load()) continue;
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
      if (Holding.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopCheckMs));
        continue;
      }
      // Held while it waited: the connection waits unaccepted.
      if (::poll(polls.data(), polls.size(), kStopCheckMs) <= 0 || Holding.load()) continue;
      for (std::size_t i = 0; i < polls.size(); ++i) {
        if ((polls[i].revents & POLLIN) == 0) continue;
        const int near = ::accept4(polls[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (near < 0) continue;
        sockaddr_in to{};
        ToAddress(Target, Listeners[i].second, to);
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
        Pumps.emplace_back([this, near, far, seed, resetAt, turns] { Pump(near, far, seed, true, resetAt, turns); });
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
  state_->Target = targetAddress;
  for (const int port : ports) {
    sockaddr_in a{};
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || !ToAddress(listenAddress, port, a) || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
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
  for (const auto& [fd, port] : state_->Listeners) ::close(fd);
  state_->Listeners.clear();
}

void CLossyRelay::ResetAll() { state_->ResetsOfAll.fetch_add(1); }

void CLossyRelay::Hold() { state_->Holding.store(true); }
void CLossyRelay::Mend() { state_->Holding.store(false); }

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
