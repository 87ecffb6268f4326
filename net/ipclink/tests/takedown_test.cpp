// The end of accepted connections on loopback: peers that reset at once,
// owners that close while the server still sets a connection up or while
// its name look-up is pending, an owner and a peer closing together, and a
// server whose process runs out of descriptors.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "ipc_testutil.h"
#include "ipclink/resolve.h"
#include "testkit/time_scale.h"
#include "w32/timer.h"

extern char** environ;

namespace {

using namespace ipctest;
using vnet::CBatchConnection;

// Makes batch connections that report their end to this creator, numbered
// by their user data, and hands them to the test in the order made.
class EndCountingCreator : public vnet::CConnectionCreator {
 public:
  bool selfRelease = false;
  std::mutex m;
  DWORD made = 0;
  std::map<DWORD, int> ends;               // connection number -> termination reports
  std::map<DWORD, DWORD> reasons;          // connection number -> reason of its report
  std::deque<CBatchConnection*> handed;    // not yet taken by the test (owned ones)

  DWORD CreateConnection(DWORD, DWORD, const w32::sockaddr_in&, vnet::CConnection*& connection,
                         DWORD& set, DWORD& clear, DWORD& streamParameter, vnet::CCipherer*& cipherer,
                         vnet::CAuthorizer*& authorizer) override {
    auto* c = utilkit::StorageNew<CBatchConnection>();
    c->AssignConnectionManager(this);
    set = vnet::coNotifyManager;
    clear = selfRelease ? 0 : vnet::coSelfRelease;
    streamParameter = 0;
    cipherer = nullptr;
    authorizer = nullptr;
    std::lock_guard<std::mutex> g(m);
    c->SetUserData(++made);
    if (!selfRelease) handed.push_back(c);
    connection = c;
    return 0;
  }
  void ConnectionTerminated(vnet::CConnection* c, DWORD reason, DWORD, bool) override {
    std::lock_guard<std::mutex> g(m);
    ++ends[c->GetUserData2()];
    reasons[c->GetUserData2()] = reason;
  }

  DWORD Made() {
    std::lock_guard<std::mutex> g(m);
    return made;
  }
  DWORD Reported() {
    std::lock_guard<std::mutex> g(m);
    return static_cast<DWORD>(ends.size());
  }
  int EndsWith(DWORD reason) {
    std::lock_guard<std::mutex> g(m);
    int n = 0;
    for (auto& [number, r] : reasons) n += r == reason ? 1 : 0;
    return n;
  }
  int EndsOf(DWORD number) {
    std::lock_guard<std::mutex> g(m);
    auto it = ends.find(number);
    return it == ends.end() ? 0 : it->second;
  }
  CBatchConnection* Take() {
    std::lock_guard<std::mutex> g(m);
    if (handed.empty()) return nullptr;
    CBatchConnection* c = handed.front();
    handed.pop_front();
    return c;
  }
  // Numbers reported more than once, or made and never reported.
  std::vector<DWORD> Faults() {
    std::lock_guard<std::mutex> g(m);
    std::vector<DWORD> v;
    for (DWORD n = 1; n <= made; ++n) {
      auto it = ends.find(n);
      if (it == ends.end() || it->second != 1) v.push_back(n);
    }
    return v;
  }
};

// A peer that connects and stays silent (INVALID_SOCKET when it could not).
w32::SOCKET SilentPeer(DWORD port) {
  w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  if (s == w32::INVALID_SOCKET) return s;
  w32::sockaddr_in a = Loopback(port);
  if (w32::connect(s, reinterpret_cast<w32::sockaddr*>(&a), sizeof a) != 0) {
    w32::closesocket(s);
    return w32::INVALID_SOCKET;
  }
  return s;
}

// A peer that connects and resets the connection at once.
bool ResettingPeer(DWORD port) {
  w32::SOCKET s = SilentPeer(port);
  if (s == w32::INVALID_SOCKET) return false;
  w32::linger l{1, 0};
  w32::setsockopt(s, w32::SOL_SOCKET, w32::SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
  w32::closesocket(s);
  return true;
}

// A resolver whose answers arrive up to 20 ms late: a connection's name
// look-up, which its owner asks for at once, stays pending while the owner
// closes it.
class LateResolver : public vnet::CResolver {
 public:
  static constexpr qk::UINT_PTR kTick = 1;
  std::atomic<int> delivered{0};

  bool ReceiveMsg(qk::UINT msg, qk::WPARAM w, qk::LPARAM l, qk::LRESULT& result) override {
    if (msg == vnet::kResolverAnswer) {
      held.push_back({w, l, std::chrono::steady_clock::now() + std::chrono::milliseconds(rng() % 20)});
      if (!ticking) ticking = w32::SetTimer(Hwnd(), kTick, 2, nullptr) != 0;
      result = 0;
      return true;
    }
    if (msg == vnet::WM_TIMER_ && w == kTick) {
      const auto now = std::chrono::steady_clock::now();
      std::vector<Held> due;
      for (auto it = held.begin(); it != held.end();) {
        if (it->due <= now) {
          due.push_back(*it);
          it = held.erase(it);
        } else {
          ++it;
        }
      }
      for (const Held& h : due) {
        qk::LRESULT r = 0;
        CResolver::ReceiveMsg(vnet::kResolverAnswer, h.w, h.l, r);
        ++delivered;
      }
      if (held.empty()) {
        w32::KillTimer(Hwnd(), kTick);
        ticking = false;
      }
      result = 0;
      return true;
    }
    return CResolver::ReceiveMsg(msg, w, l, result);
  }

 private:
  struct Held {
    qk::WPARAM w;
    qk::LPARAM l;
    std::chrono::steady_clock::time_point due;
  };
  std::vector<Held> held;  // the resolver's thread only
  std::minstd_rand rng{7};
  bool ticking = false;
};

class TakeDown : public ::testing::Test {
 protected:
  EndCountingCreator* creator = nullptr;
  DWORD port = 0;

  void SetUp() override {
    ASSERT_EQ(0u, vnet::StartupSockets());
    vnet::SetListenAddress(w32::in_addr{w32::htonl(w32::INADDR_LOOPBACK)});
    creator = utilkit::StorageNew<EndCountingCreator>();
    ASSERT_EQ(0u, creator->Init(0));
    w32::SOCKET s = w32::INVALID_SOCKET;
    ASSERT_EQ(0u, ipclink::RegisterIPServerPort(0, vnet::lsStream, creator, 0, &s));
    vnet::CIPServer* server = nullptr;
    ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &server));
    port = server->PortOfSocket(s);
    ASSERT_NE(0u, port);
  }

  void TearDown() override {
    ipclink::StopIPCServer();
    if (creator != nullptr) {
      while (CBatchConnection* c = creator->Take()) ipclink::CloseIPCChannel(0, c);
      // Self-releasing connections report from their own threads.
      EXPECT_TRUE(PumpUntil([&] { return creator->Reported() == creator->Made(); }));
      creator->DelayedDoneAndFree(true, true);
      creator = nullptr;
    }
    vnet::CleanupSockets();
  }

  CBatchConnection* WaitHanded() {
    CBatchConnection* c = nullptr;
    PumpUntil([&] { return (c = creator->Take()) != nullptr; });
    return c;
  }
};

TEST_F(TakeDown, ResettingPeersAmongClientsEachEndReportedOnce) {
  constexpr int kResets = 3000;
  constexpr int kClientEvery = 100;
  creator->selfRelease = true;
  w32::HANDLE ev = w32::CreateEventW(nullptr, 0, 0, nullptr);
  int clients = 0;
  for (int i = 1; i <= kResets; ++i) {
    ASSERT_TRUE(ResettingPeer(port)) << i;
    if (i % kClientEvery != 0) continue;
    // A well-formed client between them is served to the end of its
    // handshake.
    CBatchConnection* ch = nullptr;
    ASSERT_EQ(0u, ipclink::OpenLocalIPCChannel(0, 1, 0, port, nullptr, nullptr, nullptr, 0, ev, ch));
    vnet::CNotifyData d;
    EXPECT_TRUE(WaitQueued(ch, ev, vnet::neReady, d)) << "client " << clients;
    ipclink::CloseIPCChannel(0, ch);
    ++clients;
  }
  w32::CloseHandle(ev);
  // Every peer is accepted and handed to the creator; each connection made
  // reports its end exactly once.
  EXPECT_TRUE(PumpUntil([&] { return creator->Made() == DWORD(kResets + clients); }, 30000))
      << creator->Made();
  EXPECT_TRUE(PumpUntil([&] { return creator->Reported() == creator->Made(); }, 30000))
      << creator->Reported() << " of " << creator->Made();
  EXPECT_TRUE(creator->Faults().empty()) << creator->Faults().size() << " faulty, first "
                                         << creator->Faults().front();
  // Each reset was seen as such, none waited for the validation time-out.
  EXPECT_EQ(0, creator->EndsWith(vnet::foValidationTimeout));
}

TEST_F(TakeDown, OwnerClosesDuringSetUpAndPendingLookUp) {
  auto* resolver = utilkit::StorageNew<LateResolver>();
  ASSERT_EQ(0u, resolver->Init());
  vnet::CResolver* previous = vnet::ExchangeSharedResolver(resolver);
  if (previous != nullptr) previous->DelayedDoneAndFree(true, true);

  std::minstd_rand rng(11);
  std::vector<w32::SOCKET> peers;
  constexpr int kPeers = 300;
  for (int i = 0; i < kPeers; ++i) {
    // Every third peer resets at once; the others stay silent.
    if (i % 3 == 0) {
      ASSERT_TRUE(ResettingPeer(port));
    } else {
      w32::SOCKET s = SilentPeer(port);
      ASSERT_NE(w32::INVALID_SOCKET, s);
      peers.push_back(s);
    }
    // The connection is taken as soon as the creator has made it, while the
    // server's thread initialises it, and closed at once or after a pause
    // that may end during its name look-up.
    CBatchConnection* c = nullptr;
    const auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(kWait));
    while ((c = creator->Take()) == nullptr && std::chrono::steady_clock::now() < end)
      std::this_thread::yield();
    ASSERT_NE(nullptr, c) << "peer " << i << " was not accepted";
    // Its owner asks for the peer's name, as a server asks for a client's.
    c->LookUpPeerName();
    switch (rng() % 4) {
      case 0: break;
      case 1: std::this_thread::yield(); break;
      case 2: std::this_thread::sleep_for(std::chrono::microseconds(rng() % 500)); break;
      default: std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 20)); break;
    }
    const DWORD number = c->GetUserData2();
    ipclink::CloseIPCChannel(0, c);
    // Closed by its owner, the connection has reported its end once.
    ASSERT_EQ(1, creator->EndsOf(number)) << "connection " << number;
  }
  for (w32::SOCKET s : peers) w32::closesocket(s);
  // Late answers kept coming for connections already gone.
  EXPECT_TRUE(PumpUntil([&] { return resolver->PendingCount() == 0; }));
  EXPECT_GT(resolver->delivered.load(), 0);
  EXPECT_EQ(resolver, vnet::ExchangeSharedResolver(nullptr));
  resolver->DelayedDoneAndFree(true, true);
}

TEST_F(TakeDown, OwnerAndPeerClosingTogetherEndOnce) {
  w32::HANDLE ev = w32::CreateEventW(nullptr, 0, 0, nullptr);
  for (int round = 0; round < 40; ++round) {
    CBatchConnection* client = nullptr;
    ASSERT_EQ(0u, ipclink::OpenLocalIPCChannel(0, 1, 0, port, nullptr, nullptr, nullptr, 0, ev, client));
    vnet::CNotifyData d;
    ASSERT_TRUE(WaitQueued(client, ev, vnet::neReady, d));
    CBatchConnection* server = WaitHanded();
    ASSERT_NE(nullptr, server);
    ASSERT_TRUE(PumpUntil([&] { return server->CStatusRequired(vnet::csReady); }));
    const DWORD number = server->GetUserData2();
    // The peer's close reaches the server's connection while its owner
    // closes it from this thread.
    std::atomic<bool> go{false};
    std::thread peer([&] {
      while (!go.load()) std::this_thread::yield();
      ipclink::CloseIPCChannel(0, client);
    });
    go.store(true);
    if (round % 2 == 1) std::this_thread::yield();
    ipclink::CloseIPCChannel(0, server);
    peer.join();
    EXPECT_EQ(1, creator->EndsOf(number)) << "round " << round;
  }
  w32::CloseHandle(ev);
}

// --- An owner's last ends as the library stops --------------------------------------

std::atomic<int> g_destroyedConnections{0};

// A batch connection that counts its destruction.
class CountedConnection : public CBatchConnection {
 public:
  ~CountedConnection() override { ++g_destroyedConnections; }
};

// Hands each accepted connection to the test; the test ends it with
// foUser (the connection destroys itself) and forgets it.
class ForgettingCreator : public vnet::CConnectionCreator {
 public:
  std::mutex m;
  CBatchConnection* last = nullptr;

  DWORD CreateConnection(DWORD, DWORD, const w32::sockaddr_in&, vnet::CConnection*& connection,
                         DWORD& set, DWORD& clear, DWORD& streamParameter, vnet::CCipherer*& cipherer,
                         vnet::CAuthorizer*& authorizer) override {
    auto* c = utilkit::StorageNew<CountedConnection>();
    set = 0;
    clear = vnet::coSelfRelease;
    streamParameter = 0;
    cipherer = nullptr;
    authorizer = nullptr;
    std::lock_guard<std::mutex> g(m);
    last = c;
    connection = c;
    return 0;
  }
  CBatchConnection* Take() {
    std::lock_guard<std::mutex> g(m);
    CBatchConnection* c = last;
    last = nullptr;
    return c;
  }
};

// The owner ends an accepted connection from its own thread (the request
// travels to the connection's thread) and stops the library at once, as a
// service does when it is stopped: whether the request was taken before the
// threads stopped or not, the connection is destroyed, never lost.
TEST(LibraryStop, ConnectionsEndedJustBeforeTheStopAreDestroyed) {
  constexpr int kRounds = 25;
  w32::HANDLE ev = w32::CreateEventW(nullptr, 0, 0, nullptr);
  g_destroyedConnections = 0;
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_EQ(0u, vnet::StartupSockets());
    vnet::SetListenAddress(w32::in_addr{w32::htonl(w32::INADDR_LOOPBACK)});
    auto* creator = utilkit::StorageNew<ForgettingCreator>();
    ASSERT_EQ(0u, creator->Init(0));
    w32::SOCKET s = w32::INVALID_SOCKET;
    ASSERT_EQ(0u, ipclink::RegisterIPServerPort(0, vnet::lsStream, creator, 0, &s));
    vnet::CIPServer* server = nullptr;
    ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &server));
    const DWORD port = server->PortOfSocket(s);
    CBatchConnection* client = nullptr;
    ASSERT_EQ(0u, ipclink::OpenLocalIPCChannel(0, 1, 0, port, nullptr, nullptr, nullptr, 0, ev, client));
    vnet::CNotifyData d;
    ASSERT_TRUE(WaitQueued(client, ev, vnet::neReady, d));
    CBatchConnection* accepted = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (accepted = creator->Take()) != nullptr; }));
    ASSERT_TRUE(PumpUntil([&] { return accepted->CStatusRequired(vnet::csReady); }));

    accepted->Terminate(vnet::foUser, false, false);
    ipclink::StopIPCServer();
    ipclink::UserDone();
    EXPECT_EQ(round + 1, g_destroyedConnections.load()) << "round " << round;

    ipclink::CloseIPCChannel(0, client);
    creator->DelayedDoneAndFree(true, true);
    vnet::CleanupSockets();
  }
  w32::CloseHandle(ev);
}

// --- Out of descriptors -------------------------------------------------------------

struct TExhaustion {
  std::int32_t stage = 0;      // how far the child got (kDone at the end)
  std::int64_t cpuMicroseconds = -1;
  std::int64_t againMilliseconds = -1;
  std::int32_t madeWhenFull = 0;
};
constexpr std::int32_t kDone = 4;
constexpr int kRoom = 40;      // descriptors the server may take
constexpr int kReserve = 4;    // held back, then given back
constexpr int kPeers = kRoom + 40;
constexpr int kMeasureSeconds = 5;

std::int64_t CpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

bool WriteAll(int fd, const void* data, size_t n) {
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t k = write(fd, p, n);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

// Reads n bytes; on a non-blocking descriptor it gives up after ms (scaled).
bool ReadAll(int fd, void* data, size_t n, int ms = 60000) {
  const auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(ms));
  auto* p = static_cast<char*>(data);
  while (n > 0) {
    ssize_t k = read(fd, p, n);
    if (k < 0 && errno == EAGAIN && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

bool DescriptorsExhausted() {
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return false;
  }
  return errno == EMFILE;
}

// The server's side, run in a child process: it serves with a lowered
// descriptor limit while the parent's silent peers take every descriptor.
TExhaustion ServeOutOfDescriptors(int toParent, int fromParent) {
  TExhaustion result;
  if (vnet::StartupSockets() != 0) return result;
  vnet::SetListenAddress(w32::in_addr{w32::htonl(w32::INADDR_LOOPBACK)});
  auto* creator = utilkit::StorageNew<EndCountingCreator>();
  creator->selfRelease = true;
  if (creator->Init(0) != 0) return result;
  w32::SOCKET s = w32::INVALID_SOCKET;
  if (ipclink::RegisterIPServerPort(0, vnet::lsStream, creator, 0, &s) != 0) return result;
  vnet::CIPServer* server = nullptr;
  ipclink::RunIPCServer(true, 0, &server);
  const std::uint32_t port = server->PortOfSocket(s);
  result.stage = 1;

  // The limit lies above the highest descriptor open now; every free one
  // below it but kRoom is taken here, kReserve of them to be given back.
  int highest = 0;
  for (int fd = 0; fd < 65536; ++fd)
    if (fcntl(fd, F_GETFD) != -1) highest = fd;
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = static_cast<rlim_t>(highest + 1 + kRoom + kReserve);
  if (setrlimit(RLIMIT_NOFILE, &lim) != 0) return result;
  std::vector<int> taken;
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  if (taken.size() < static_cast<size_t>(kRoom + kReserve)) return result;
  for (int k = 0; k < kRoom; ++k) {
    close(taken.back());
    taken.pop_back();
  }
  std::vector<int> reserve(taken.end() - kReserve, taken.end());
  if (!WriteAll(toParent, &port, sizeof port)) return result;
  char go = 0;
  if (!ReadAll(fromParent, &go, 1)) return result;
  result.stage = 2;

  // The peers have taken every descriptor, and more of them wait.
  if (!testkit::WaitUntil([] { return DescriptorsExhausted(); }, 20000)) return result;
  w32::Sleep(100);  // the server meets the limit at its next accept
  result.madeWhenFull = static_cast<std::int32_t>(creator->Made());
  result.stage = 3;

  const std::int64_t before = CpuMicroseconds();
  std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
  result.cpuMicroseconds = CpuMicroseconds() - before;

  // Descriptors come back: the server accepts again.
  const DWORD made = creator->Made();
  const auto back = std::chrono::steady_clock::now();
  for (int fd : reserve) close(fd);
  testkit::WaitUntil([&] { return creator->Made() != made; }, 5000, 1);
  if (creator->Made() != made) {
    result.againMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - back)
                                   .count();
  }
  result.stage = kDone;
  return result;
}

// The child's side: the test program runs again with the pipes' ends in
// QK_IPCLINK_DESCRIPTOR_PIPES ("to-parent,from-parent"), so that the limit
// and the server's threads are its own.
TEST(OutOfDescriptors, ServerSide) {
  const char* pipes = std::getenv("QK_IPCLINK_DESCRIPTOR_PIPES");
  if (pipes == nullptr) GTEST_SKIP() << "run by ServerWaitsQuietlyAndAcceptsAgain";
  int toParent = -1, fromParent = -1;
  ASSERT_EQ(2, std::sscanf(pipes, "%d,%d", &toParent, &fromParent));
  TExhaustion r = ServeOutOfDescriptors(toParent, fromParent);
  WriteAll(toParent, &r, sizeof r);
  _exit(0);  // the server's threads and connections end with the process
}

TEST(OutOfDescriptors, ServerWaitsQuietlyAndAcceptsAgain) {
  if (std::getenv("QK_IPCLINK_DESCRIPTOR_PIPES") != nullptr) GTEST_SKIP();
  int up[2], down[2];
  ASSERT_EQ(0, pipe(up));
  ASSERT_EQ(0, pipe(down));
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=OutOfDescriptors.ServerSide";
  char* argv[] = {self.data(), filter.data(), nullptr};
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
  envText.push_back("QK_IPCLINK_DESCRIPTOR_PIPES=" + std::to_string(up[1]) + "," +
                    std::to_string(down[0]));
  std::vector<char*> envp;
  for (auto& t : envText) envp.push_back(t.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(0, posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()));
  close(up[1]);
  close(down[0]);
  fcntl(up[0], F_SETFL, fcntl(up[0], F_GETFL) | O_NONBLOCK);  // reads end by themselves
  std::uint32_t port = 0;
  bool started = ReadAll(up[0], &port, sizeof port);
  std::vector<w32::SOCKET> peers;
  if (started) {
    EXPECT_EQ(0u, vnet::StartupSockets());
    for (int i = 0; i < kPeers; ++i) {
      w32::SOCKET s = SilentPeer(port);
      if (s != w32::INVALID_SOCKET) peers.push_back(s);
    }
    char go = 1;
    WriteAll(down[1], &go, 1);
  }
  TExhaustion r;
  const bool reported = ReadAll(up[0], &r, sizeof r);
  for (w32::SOCKET s : peers) w32::closesocket(s);
  if (started) vnet::CleanupSockets();
  close(up[0]);
  close(down[1]);
  if (!reported) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(started) << "the child's server did not start";
  ASSERT_TRUE(reported);
  EXPECT_EQ(kPeers, static_cast<int>(peers.size()));
  ASSERT_EQ(kDone, r.stage);
  EXPECT_LT(r.madeWhenFull, kPeers) << "peers were left waiting";
  EXPECT_LT(r.cpuMicroseconds, 500000) << "CPU time over " << kMeasureSeconds << " s";
  EXPECT_GE(r.againMilliseconds, 0) << "no accept after descriptors came back";
  EXPECT_LT(r.againMilliseconds, testkit::ScaledMs(1000));
}

}  // namespace
