// The recording relay and the replay of a recorded client (see
// testkit/session_relay.h).
#include "testkit/session_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "testkit/time_scale.h"

namespace testkit {

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting thread looks whether the relay stops.
constexpr int kStopCheckMs = 50;
constexpr std::size_t kReadBytes = 64 * 1024;
constexpr int kListenBacklog = 16;

// A stream socket bound to the address and port (0: any), connected to
// the target; -1 when either fails.
int ConnectFrom(const std::string& from, unsigned fromPort, const std::string& target, unsigned port) {
  sockaddr_in local{}, remote{};
  if (!ToSocketAddress(from, fromPort, local) || !ToSocketAddress(target, port, remote)) return -1;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Appends bytes one side sent to the session: to its last turn while that
// side still speaks, else as a new turn.
void Record(TRecordedSession& s, bool fromClient, const std::uint8_t* p, std::size_t n) {
  if (s.Turns.empty() || s.Turns.back().FromClient != fromClient) s.Turns.push_back({fromClient, {}});
  s.Turns.back().Bytes.insert(s.Turns.back().Bytes.end(), p, p + n);
}

std::vector<std::uint8_t> BytesOf(const TRecordedSession& s, bool fromClient) {
  std::vector<std::uint8_t> all;
  for (const TSessionTurn& t : s.Turns)
    if (t.FromClient == fromClient) all.insert(all.end(), t.Bytes.begin(), t.Bytes.end());
  return all;
}

// A site key's link: its hello, then records of a 5-byte header (type,
// version, 2-byte length) and a body.
constexpr std::uint8_t kLinkHello[] = {'Q', 'K', 'L', 'I', 'N', 'K'};
constexpr std::size_t kLinkHelloSize = 8;
constexpr std::size_t kRecordHeader = 5;

// One side of a session as the relay forwards it.
struct TSide {
  enum class TKind { kUnknown, kRaw, kLink } Kind = TKind::kUnknown;
  std::vector<std::uint8_t> Pending;  // bytes of a record not whole yet
  std::size_t HelloLeft = kLinkHelloSize;
};

}  // namespace

bool ToSocketAddress(const std::string& dotted, unsigned port, sockaddr_in& address) {
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return ::inet_pton(AF_INET, dotted.c_str(), &address.sin_addr) == 1;
}

bool SendAllBytes(int fd, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t w = ::send(fd, bytes, count, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes += w;
    count -= static_cast<std::size_t>(w);
  }
  return true;
}

std::vector<std::uint8_t> TRecordedSession::ClientBytes() const { return BytesOf(*this, true); }
std::vector<std::uint8_t> TRecordedSession::ServerBytes() const { return BytesOf(*this, false); }

struct CRecordingRelay::TState {
  std::string Target, From;
  std::vector<std::pair<int, unsigned>> Listeners;  // socket, port
  std::atomic<bool> Stopping{false};
  std::thread Acceptor;
  mutable std::mutex Lock;  // guards Sockets, Pumps and Recorded
  std::vector<int> Sockets;
  std::vector<std::thread> Pumps;
  std::vector<TRecordedSession> Recorded;
  std::string Error;
  // The armed fault of each side (client's 0, server's 1), the faults done
  // and the last record each side sent, with its session.
  bool Armed[2] = {false, false};
  TTamper Fault[2] = {TTamper::kFlipBit, TTamper::kFlipBit};
  unsigned FaultPort[2] = {0, 0};
  int Done = 0;
  std::map<std::size_t, std::vector<std::uint8_t>> LastRecord[2];  // by session

  void Accept();
  void Pump(std::size_t session, int client, int server);
  // Forwards what one side sent to the other: raw, or record by record on
  // a link; false when the far socket fails.
  bool Forward(std::size_t session, int side, TSide& from, const std::uint8_t* p, std::size_t n, int to);
};

bool CRecordingRelay::TState::Forward(std::size_t session, int side, TSide& from, const std::uint8_t* p,
                                      std::size_t n, int to) {
  if (from.Kind == TSide::TKind::kUnknown) {
    from.Pending.insert(from.Pending.end(), p, p + n);
    if (from.Pending.size() < sizeof kLinkHello &&
        std::memcmp(from.Pending.data(), kLinkHello, from.Pending.size()) == 0)
      return true;
    const bool link = from.Pending.size() >= sizeof kLinkHello &&
                      std::memcmp(from.Pending.data(), kLinkHello, sizeof kLinkHello) == 0;
    from.Kind = link ? TSide::TKind::kLink : TSide::TKind::kRaw;
    std::vector<std::uint8_t> first;
    first.swap(from.Pending);
    return Forward(session, side, from, first.data(), first.size(), to);
  }
  if (from.Kind == TSide::TKind::kRaw) return SendAllBytes(to, p, n);
  const std::size_t hello = std::min(n, from.HelloLeft);
  if (hello != 0 && !SendAllBytes(to, p, hello)) return false;
  from.HelloLeft -= hello;
  from.Pending.insert(from.Pending.end(), p + hello, p + n);
  while (from.Pending.size() >= kRecordHeader) {
    const std::size_t size = kRecordHeader + ((std::size_t(from.Pending[3]) << 8) | from.Pending[4]);
    if (from.Pending.size() < size) break;
    std::vector<std::uint8_t> record(from.Pending.begin(), from.Pending.begin() + long(size));
    from.Pending.erase(from.Pending.begin(), from.Pending.begin() + long(size));
    std::vector<std::vector<std::uint8_t>> out{record};
    {
      std::lock_guard<std::mutex> hold(Lock);
      auto other = LastRecord[side].begin();
      while (other != LastRecord[side].end() && other->first == session) ++other;
      const bool port = FaultPort[side] == 0 || Recorded[session].Port == FaultPort[side];
      if (Armed[side] && port && (Fault[side] != TTamper::kSplice || other != LastRecord[side].end())) {
        Armed[side] = false;
        ++Done;
        switch (Fault[side]) {
          case TTamper::kFlipBit: out[0][kRecordHeader + (size - kRecordHeader) / 2] ^= 0x80; break;
          case TTamper::kRepeat: out.push_back(record); break;
          case TTamper::kDrop: out.clear(); break;
          case TTamper::kSplice: out[0] = other->second; break;
        }
      }
      LastRecord[side][session] = record;
    }
    for (const auto& r : out)
      if (!SendAllBytes(to, r.data(), r.size())) return false;
  }
  return true;
}

void CRecordingRelay::TState::Accept() {
  std::vector<pollfd> fds;
  for (const auto& [fd, port] : Listeners) fds.push_back({fd, POLLIN, 0});
  while (!Stopping.load()) {
    if (::poll(fds.data(), fds.size(), kStopCheckMs) <= 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      sockaddr_in peer{};
      socklen_t size = sizeof peer;
      const int client = ::accept4(fds[i].fd, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
      if (client < 0) continue;
      const unsigned port = Listeners[i].second;
      const unsigned clientPort = ntohs(peer.sin_port);
      // From the client's own port, so that the far end sees the ports the
      // client sees; any port when that one is taken there.
      int server = ConnectFrom(From, clientPort, Target, port);
      if (server < 0) server = ConnectFrom(From, 0, Target, port);
      if (server < 0) {
        ::close(client);
        continue;
      }
      const int on = 1;
      ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      std::lock_guard<std::mutex> hold(Lock);
      Sockets.push_back(client);
      Sockets.push_back(server);
      Recorded.push_back({port, clientPort, {}});
      Pumps.emplace_back([this, session = Recorded.size() - 1, client, server] { Pump(session, client, server); });
    }
  }
}

void CRecordingRelay::TState::Pump(std::size_t session, int client, int server) {
  // One thread both ways, so that the turns are recorded in the order the
  // relay saw them.
  pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
  TSide sides[2];
  std::vector<std::uint8_t> buffer(kReadBytes);
  while (!Stopping.load()) {
    if (::poll(fds, 2, kStopCheckMs) <= 0) continue;
    bool ended = false;
    for (int side = 0; side < 2 && !ended; ++side) {
      if ((fds[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = ::recv(fds[side].fd, buffer.data(), buffer.size(), 0);
      if (n <= 0) {
        ended = true;
        break;
      }
      {
        std::lock_guard<std::mutex> hold(Lock);
        Record(Recorded[session], side == 0, buffer.data(), static_cast<std::size_t>(n));
      }
      if (!Forward(session, side, sides[side], buffer.data(), static_cast<std::size_t>(n), fds[1 - side].fd))
        ended = true;
    }
    if (ended) break;
  }
  // Each side learns of the other's end.
  ::shutdown(client, SHUT_RDWR);
  ::shutdown(server, SHUT_RDWR);
}

CRecordingRelay::CRecordingRelay() : state_(std::make_unique<TState>()) {}

CRecordingRelay::~CRecordingRelay() { Stop(); }

bool CRecordingRelay::Start(const std::string& listenAddress, const std::string& targetAddress,
                            const std::string& fromAddress, const std::vector<unsigned>& ports) {
  Stop();
  state_ = std::make_unique<TState>();
  state_->Target = targetAddress;
  state_->From = fromAddress;
  for (unsigned port : ports) {
    sockaddr_in a{};
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || !ToSocketAddress(listenAddress, port, a) ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, kListenBacklog) != 0) {
      state_->Error = listenAddress + ":" + std::to_string(port) + ": " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
      Stop();
      return false;
    }
    state_->Listeners.push_back({fd, port});
  }
  state_->Acceptor = std::thread([s = state_.get()] { s->Accept(); });
  return true;
}

void CRecordingRelay::Stop() {
  if (state_ == nullptr) return;
  state_->Stopping.store(true);
  if (state_->Acceptor.joinable()) state_->Acceptor.join();
  std::vector<std::thread> pumps;
  {
    std::lock_guard<std::mutex> hold(state_->Lock);
    pumps.swap(state_->Pumps);
  }
  for (std::thread& t : pumps) t.join();
  for (int fd : state_->Sockets) ::close(fd);
  state_->Sockets.clear();
  for (const auto& [fd, port] : state_->Listeners) ::close(fd);
  state_->Listeners.clear();
}

std::string CRecordingRelay::Error() const { return state_->Error; }

void CRecordingRelay::Tamper(TTamper what, bool fromClient, unsigned port) {
  std::lock_guard<std::mutex> hold(state_->Lock);
  const int side = fromClient ? 0 : 1;
  state_->Armed[side] = true;
  state_->Fault[side] = what;
  state_->FaultPort[side] = port;
}

int CRecordingRelay::Tampered() const {
  std::lock_guard<std::mutex> hold(state_->Lock);
  return state_->Done;
}

std::vector<TRecordedSession> CRecordingRelay::Sessions() const {
  std::lock_guard<std::mutex> hold(state_->Lock);
  return state_->Recorded;
}

TReplay ReplayClient(const TRecordedSession& session, const std::string& fromAddress, unsigned fromPort,
                     const std::string& targetAddress, unsigned targetPort, std::chrono::milliseconds quiet) {
  TReplay r;
  const int fd = ConnectFrom(fromAddress, fromPort, targetAddress, targetPort);
  if (fd < 0) return r;
  r.Connected = true;
  std::vector<std::uint8_t> buffer(kReadBytes);
  bool closed = false;
  // Reads what the target sends until it has sent wanted bytes in all, or
  // has been quiet for the quiet time, or has closed; whether it sent them.
  const auto readUntil = [&](std::size_t wanted) {
    auto last = Clock::now();
    while (!closed && r.Received.size() < wanted) {
      const auto limit = Scaled(quiet);
      const auto silent = Clock::now() - last;
      if (silent >= limit) return false;
      pollfd p{fd, POLLIN, 0};
      const int waitMs =
          int(std::chrono::duration_cast<std::chrono::milliseconds>(limit - silent).count()) + 1;
      if (::poll(&p, 1, std::min(waitMs, kStopCheckMs)) <= 0) continue;
      const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (n <= 0) {
        closed = true;
        break;
      }
      r.Received.insert(r.Received.end(), buffer.data(), buffer.data() + n);
      last = Clock::now();
    }
    return r.Received.size() >= wanted;
  };
  std::size_t answered = 0;  // the target's bytes before the turn in the recording
  bool behind = false;
  for (const TSessionTurn& turn : session.Turns) {
    if (!turn.FromClient) {
      answered += turn.Bytes.size();
      continue;
    }
    if (!behind) behind = !readUntil(answered);
    if (closed || !SendAllBytes(fd, turn.Bytes.data(), turn.Bytes.size())) break;
  }
  // What the target still sends.
  readUntil(SIZE_MAX);
  ::close(fd);
  return r;
}

}  // namespace testkit
