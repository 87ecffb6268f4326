// Start and stop of the network library: the run-once initialisers, and
// UserDone, after which no thread of the network layers is left.

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ipc_testutil.h"
#include "ipclink/libserv.h"
#include "testkit/time_scale.h"
#include "w32/thread.h"

namespace {

using namespace ipctest;

// The threads of the process but the platform layer's own helper threads
// (the socket notifier, name-lookup threads and the like, which stay for a
// while after they were last needed, as an operating system's would).
int ThreadCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
      std::string name;
      std::getline(comm, name);
      if (!comm) continue;  // the thread ended while the folder was read
      n += name.rfind(w32::kHelperThreadPrefix, 0) != 0;
    }
    closedir(d);
  }
  return n;
}

// Waits until at most `target` threads run; the bound only keeps a broken
// take-down from hanging the run.
bool WaitThreads(int target) {
  return testkit::WaitFor(
      "at most " + std::to_string(target) + " threads", [&] { return ThreadCount() <= target; }, 60000,
      [] { return std::to_string(ThreadCount()) + " threads"; }, 5);
}

// The thread count once it has not changed for 300 ms (threads that are
// ending have ended).
int SettledThreadCount() {
  int last = ThreadCount();
  for (int quiet = 0, rounds = 0; quiet < 30 && rounds < 1000; ++rounds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int now = ThreadCount();
    quiet = now == last ? quiet + 1 : 0;
    last = now;
  }
  return last;
}

// One session of the network layers: a channel to a listening port of the
// process's IP server, whose accepted connection the test closes itself;
// then everything is closed and UserDone called. Answers the thread count
// while the session ran.
int Session() {
  int during = 0;
  ipclink::Init_();
  EXPECT_EQ(0u, vnet::StartupSockets());
  w32::in_addr lo;
  lo.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  vnet::SetListenAddress(lo);
  w32::HANDLE ev = w32::CreateEventW(nullptr, 0, 0, nullptr);
  auto* creator = utilkit::StorageNew<ipctest::TestCreator>();
  creator->event = ev;
  EXPECT_EQ(0u, creator->Init(0));
  w32::SOCKET s = w32::INVALID_SOCKET;
  EXPECT_EQ(0u, ipclink::RegisterIPServerPort(0, vnet::lsStream, creator, 0, &s));
  vnet::CIPServer* server = nullptr;
  ipclink::RunIPCServer(true, 0, &server);
  const DWORD port = server != nullptr ? server->PortOfSocket(s) : 0;

  vnet::CBatchConnection* ch = nullptr;
  EXPECT_EQ(0u, ipclink::OpenLocalIPCChannel(0, 1, 0, port, nullptr, nullptr, nullptr, 0, ev, ch));
  if (ch != nullptr) {
    vnet::CNotifyData d;
    EXPECT_TRUE(WaitQueued(ch, ev, vnet::neReady, d));
    during = ThreadCount();
  }
  EXPECT_EQ(0u, ipclink::CloseIPCChannel(ipclink::ccStopServer, ch));
  EXPECT_EQ(nullptr, ch);
  std::vector<vnet::CBatchConnection*> accepted;
  {
    std::lock_guard<std::mutex> g(creator->m);
    accepted.swap(creator->accepted);
  }
  for (auto* c : accepted) ipclink::CloseIPCChannel(0, c);
  creator->DelayedDoneAndFree(true, true);
  vnet::CleanupSockets();
  ipclink::UserDone();
  w32::CloseHandle(ev);
  return during;
}

TEST(LibraryStop, UserDoneLeavesNoThreadOfTheNetworkLayers) {
  // A first session sets up what the library keeps for the process; the
  // second one then starts from the count the test compares with.
  Session();
  const int baseline = SettledThreadCount();
  const int during = Session();
  EXPECT_GT(during, baseline);  // the session did run threads of its own
  EXPECT_TRUE(WaitThreads(baseline)) << ThreadCount() << " threads, " << baseline << " before";
  EXPECT_FALSE(vwthread::DefaultDispatcherExists());
}

TEST(LibraryStart, InitialisersRunOnce) {
  ipclink::Init_();
  const DWORD calls = ipclink::InitCallCount();
  const DWORD vnetCalls = vnet::InitCallCount();
  EXPECT_GE(vnetCalls, 1u);  // the first ipclink::Init_ ran it
  ipclink::Init_();
  ipclink::Init_();
  EXPECT_EQ(calls + 2, ipclink::InitCallCount());
  EXPECT_EQ(vnetCalls, vnet::InitCallCount());  // later calls only count themselves
}

}  // namespace
