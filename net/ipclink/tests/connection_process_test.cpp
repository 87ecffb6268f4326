// Two processes: this test program starts itself again as the client peer,
// which connects to a server of the parent over loopback and sends
// messages of every size; the parent checks that they arrive intact and in
// order, then that the child's orderly end reaches it as the peer's close.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "ipclink/connection.h"
#include "ipclink/creator.h"
#include "ipclink/ipserver.h"
#include "ipclink/sockstart.h"
#include "utilkit/storage_new.h"
#include "testkit/time_scale.h"
#include "w32/thread.h"

extern char** environ;

using namespace vnet;
using Bytes = std::vector<std::uint8_t>;

namespace {

const size_t kSizes[] = {0, 1, 255, 256, 65535, 65536, 1000000};

Bytes ChildPattern(size_t n, unsigned seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 17 + seed * 29 + (i >> 9)) & 0xFF);
  return b;
}

struct Shared {
  std::mutex m;
  std::condition_variable cv;
  std::vector<Bytes> messages;
  Bytes partial;
  bool terminated = false;
  DWORD reason = 0;
};
Shared g_shared;

class Receiver : public CConnection {
 public:
  DWORD DataReceived(const std::uint8_t* data, DWORD length, DWORD remainder, DWORD& consumed) override {
    consumed = length;
    std::lock_guard<std::mutex> l(g_shared.m);
    g_shared.partial.insert(g_shared.partial.end(), data, data + length);
    if (length == remainder) {
      g_shared.messages.push_back(std::move(g_shared.partial));
      g_shared.partial.clear();
      g_shared.cv.notify_all();
    }
    return stProcessed;
  }
  DWORD TerminateConnection(DWORD reason, DWORD error, bool afterError, bool sameThread) override {
    DWORD r = CConnection::TerminateConnection(reason, error, afterError, sameThread);
    std::lock_guard<std::mutex> l(g_shared.m);
    if (!g_shared.terminated) {
      g_shared.terminated = true;
      g_shared.reason = reason;
    }
    g_shared.cv.notify_all();
    return r;
  }
};

class ReceiverCreator : public CConnectionCreator {
 public:
  DWORD CreateConnection(DWORD, DWORD, const w32::sockaddr_in&, CConnection*& connection, DWORD& set,
                         DWORD& clear, DWORD& param, CCipherer*& cipherer, CAuthorizer*& authorizer) override {
    connection = utilkit::StorageNew<Receiver>();
    set = 0;
    clear = 0;
    param = 0;
    cipherer = nullptr;
    authorizer = nullptr;
    return 0;
  }
};

class ReadyClient : public CConnection {
 public:
  std::atomic<bool> ready{false};
  DWORD InitFinished() override {
    DWORD r = CConnection::InitFinished();
    ready = true;
    return r;
  }
};

// The child's part: run only when the parent starts this program with the
// peer's port in QK_IPCLINK_PEER_PORT.
TEST(TwoProcesses, ClientPeer) {
  const char* portText = std::getenv("QK_IPCLINK_PEER_PORT");
  if (portText == nullptr) GTEST_SKIP() << "runs as the child of ServerReceivesFromAnotherProcess";
  ASSERT_EQ(StartupSockets(), 0u);
  auto* c = utilkit::StorageNew<ReadyClient>();
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_port = w32::htons(static_cast<w32::u_short>(std::atoi(portText)));
  a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  ASSERT_EQ(c->Init(nullptr, 0, 0, ifConnect, nullptr, &a, 0, coSelfRelease, nullptr, nullptr), 0u);
  auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::seconds(10));
  while (!c->ready && std::chrono::steady_clock::now() < end) w32::Sleep(1);
  ASSERT_TRUE(c->ready);
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    Bytes m = ChildPattern(kSizes[i], static_cast<unsigned>(i));
    DWORD r;
    while ((r = c->Send(m.data(), static_cast<DWORD>(m.size()), static_cast<DWORD>(m.size()), false)) ==
               stQueueFull &&
           std::chrono::steady_clock::now() < end) {
      w32::Sleep(1);
    }
    ASSERT_EQ(r, 0u);
  }
  // Everything sent, then an orderly end.
  while ((c->status.load() & (csSendPending | csSendDelay)) != 0 && std::chrono::steady_clock::now() < end) {
    w32::Sleep(1);
  }
  c->Terminate(foUser, false);
  w32::Sleep(50);
}

TEST(TwoProcesses, ServerReceivesFromAnotherProcess) {
  if (std::getenv("QK_IPCLINK_PEER_PORT") != nullptr) GTEST_SKIP();
  ASSERT_EQ(StartupSockets(), 0u);
  SetListenAddress(w32::in_addr{w32::htonl(w32::INADDR_LOOPBACK)});
  auto* creator = utilkit::StorageNew<ReceiverCreator>();
  ASSERT_EQ(creator->Init(0), 0u);
  w32::SOCKET ls;
  ASSERT_EQ(ipclink::RegisterIPServerPort(0, lsStream, creator, 0, &ls), 0u);
  CIPServer* server = nullptr;
  ipclink::RunIPCServer(true, 0, &server);
  DWORD port = server->PortOfSocket(ls);
  ASSERT_NE(port, 0u);

  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=TwoProcesses.ClientPeer";
  char* argv[] = {self.data(), filter.data(), nullptr};
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
  envText.push_back("QK_IPCLINK_PEER_PORT=" + std::to_string(port));
  std::vector<char*> envp;
  for (auto& t : envText) envp.push_back(t.data());
  envp.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);

  {
    std::unique_lock<std::mutex> l(g_shared.m);
    bool all = g_shared.cv.wait_for(l, testkit::Scaled(std::chrono::seconds(20)),
                                    [] { return g_shared.messages.size() >= std::size(kSizes); });
    EXPECT_TRUE(all);
    for (size_t i = 0; i < g_shared.messages.size() && i < std::size(kSizes); ++i) {
      EXPECT_EQ(g_shared.messages[i], ChildPattern(kSizes[i], static_cast<unsigned>(i))) << kSizes[i];
    }
    EXPECT_TRUE(g_shared.cv.wait_for(l, testkit::Scaled(std::chrono::seconds(20)), [] { return g_shared.terminated; }));
    EXPECT_EQ(g_shared.reason, static_cast<DWORD>(foClose));
  }
  int status = 0;
  testkit::WaitFor("the child's end", [&] { return waitpid(child, &status, WNOHANG) != 0; }, 20000, {}, 10);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ipclink::StopIPCServer();
  creator->DelayedDoneAndFree(false, true);
}

}  // namespace
