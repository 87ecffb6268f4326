// Name resolution through the shared resolver.
#include "ipclink/resolve.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ipclink/sockstart.h"
#include "rtbase/storage.h"
#include "testkit/time_scale.h"
#include "utilkit/storage_new.h"
#include "w32/sync.h"
#include "w32/thread.h"

using namespace vnet;

namespace {

// A window in the test's thread that records the messages it gets.
class Recorder : public vwthread::CMessageHandler {
 public:
  struct Got {
    qk::UINT msg;
    qk::WPARAM wParam;
    qk::LPARAM lParam;
  };
  std::vector<Got> got;
  bool ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override {
    if (msg < 1100) return vwthread::CMessageHandler::ReceiveMsg(msg, wParam, lParam, result);
    got.push_back({msg, wParam, lParam});
    result = 0;
    return true;
  }
  // Pumps the test thread's queue until n messages arrived or ms (scaled)
  // passed.
  bool Pump(size_t n, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(ms));
    while (got.size() < n && std::chrono::steady_clock::now() < end) {
      w32::MSG m;
      while (w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_REMOVE)) w32::DispatchMessageW(&m);
      if (got.size() < n) w32::Sleep(1);
    }
    return got.size() >= n;
  }
};

std::string Text(vdstr::TDStringA* s) { return s == nullptr ? std::string() : std::string(s->Chars(), s->length); }

class ResolveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(StartupSockets(), 0u); }
  static void TearDownTestSuite() { CleanupSockets(); }
};

TEST_F(ResolveTest, DottedAddressesNeedNoLookup) {
  w32::in_addr a{};
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(GetAddressOfNameSyncA(9, "127.0.0.1", &a, 0), 0u);  // no time to wait for anything
  EXPECT_LT(std::chrono::steady_clock::now() - t0, testkit::Scaled(std::chrono::milliseconds(100)));
  EXPECT_EQ(w32::ntohl(a.s_addr), 0x7F000001u);
  EXPECT_EQ(GetAddressOfNameSyncW(15, u"10.1.2.255", &a, 0), 0u);
  EXPECT_EQ(w32::ntohl(a.s_addr), 0x0A0102FFu);
  EXPECT_EQ(GetAddressOfNameSyncA(9, "127.0.0.1", nullptr, 0), 87u);

  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"1.2.3.4", true}, {"255.255.255.255", true}, {"1.2.3", false}, {"1.2.3.4.5", false},
               {"256.1.1.1", false}, {"1..2.3", false}, {"localhost", false}, {"1.2.3.4 ", false}};
  for (const Case& c : cases) {
    w32::in_addr out{};
    EXPECT_EQ(ParseDottedAddress(c.text, static_cast<DWORD>(std::strlen(c.text)), out), c.ok) << c.text;
  }
}

TEST_F(ResolveTest, SynchronousLookupsBothWays) {
  w32::in_addr a{};
  EXPECT_EQ(GetAddressOfNameSyncA(8, "localhost", &a, 5000), 0u);
  EXPECT_EQ(w32::ntohl(a.s_addr), 0x7F000001u);

  a.s_addr = 0x12345678;
  EXPECT_NE(GetAddressOfNameSyncA(30, "nothing-here.invalid", &a, 5000), 0u);
  EXPECT_EQ(a.s_addr, 0u);

  vdstr::TDStringA* name = nullptr;
  EXPECT_EQ(GetLocalNameSync(&name, 5000), 0u);
  EXPECT_FALSE(Text(name).empty());
  vdstr::TDStringW* wide = nullptr;
  EXPECT_EQ(GetNameOfAddressSyncW(w32::in_addr{w32::htonl(0x7F000001)}, &wide, 5000), 0u);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->length, name->length);
  for (DWORD i = 0; i < wide->length; ++i) EXPECT_EQ(wide->Chars()[i], static_cast<char16_t>(name->Chars()[i]));
  void* p = name;
  rtbase::StorageFree(p);
  p = wide;
  rtbase::StorageFree(p);
  EXPECT_EQ(GetRemoteNameSync(w32::INVALID_SOCKET, &name, 100), 10038u);
}

TEST_F(ResolveTest, AsynchronousAnswersArriveAsMessages) {
  Recorder rec;
  rec.Init();
  ASSERT_NE(rec.Hwnd(), nullptr);
  w32::in_addr a{};
  vdstr::TDStringA* name = nullptr;
  GetNameOfAddressAsyncA(w32::in_addr{w32::htonl(0x7F000001)}, &rec, nullptr, rec.Hwnd(), 1300, 77, nullptr);
  GetAddressOfNameAsyncA(8, "localhost", &rec, nullptr, rec.Hwnd(), 1301, 78, &a);
  GetNameOfAddressAsyncA(w32::in_addr{w32::htonl(0x7F000001)}, &rec, nullptr, rec.Hwnd(), 1302, 79, &name);
  GetRemoteNameAsync(w32::INVALID_SOCKET, &rec, nullptr, rec.Hwnd(), 1303, 80, &name);
  ASSERT_TRUE(rec.Pump(4));
  for (const auto& g : rec.got) {
    switch (g.msg) {
      case 1300: EXPECT_EQ(g.wParam, 87u); EXPECT_EQ(g.lParam, 77); break;
      case 1301: EXPECT_EQ(g.wParam, 0u); EXPECT_EQ(g.lParam, 78); break;
      case 1302: EXPECT_EQ(g.wParam, 0u); EXPECT_EQ(g.lParam, 79); break;
      case 1303: EXPECT_EQ(g.wParam, 10038u); EXPECT_EQ(g.lParam, 80); break;
      default: ADD_FAILURE() << g.msg;
    }
  }
  EXPECT_EQ(w32::ntohl(a.s_addr), 0x7F000001u);
  EXPECT_FALSE(Text(name).empty());
  void* p = name;
  rtbase::StorageFree(p);
  rec.Done();
}

TEST_F(ResolveTest, KillPendingRequestsNotifiesOnlyThatRequestor) {
  CResolver* r = SharedResolver();
  ASSERT_NE(r, nullptr);
  int mine = 0, other = 0;
  w32::HANDLE e1 = w32::CreateEventW(nullptr, 1, 0, nullptr);
  w32::HANDLE e2 = w32::CreateEventW(nullptr, 1, 0, nullptr);
  w32::HANDLE e3 = w32::CreateEventW(nullptr, 1, 0, nullptr);
  w32::in_addr a1{}, a2{}, a3{};
  Recorder rec;
  rec.Init();
  // While the list is locked here, no answer can be taken out of it.
  r->requests.Lock();
  GetAddressOfNameAsyncA(8, "localhost", &mine, e1, rec.Hwnd(), 1310, 1, &a1);
  GetAddressOfNameAsyncA(8, "localhost", &mine, e2, rec.Hwnd(), 1310, 2, &a2);
  GetAddressOfNameAsyncA(8, "localhost", &other, e3, rec.Hwnd(), 1311, 3, &a3);
  EXPECT_EQ(r->PendingCount(), 3u);
  KillPendingRequests(&mine);
  EXPECT_EQ(r->PendingCount(), 1u);
  EXPECT_EQ(w32::WaitForSingleObject(e1, 0), w32::WAIT_OBJECT_0);
  EXPECT_EQ(w32::WaitForSingleObject(e2, 0), w32::WAIT_OBJECT_0);
  EXPECT_EQ(w32::WaitForSingleObject(e3, 0), w32::WAIT_TIMEOUT);
  r->requests.Unlock();
  ASSERT_TRUE(rec.Pump(3));
  int killed = 0;
  for (const auto& g : rec.got) {
    if (g.msg == 1310) {
      EXPECT_EQ(g.wParam, 0u);
      ++killed;
    }
  }
  EXPECT_EQ(killed, 2);
  EXPECT_EQ(a1.s_addr, 0u);  // withdrawn requests never write their result
  EXPECT_EQ(a2.s_addr, 0u);
  EXPECT_EQ(w32::ntohl(a3.s_addr), 0x7F000001u);
  EXPECT_EQ(r->PendingCount(), 0u);
  for (auto e : {e1, e2, e3}) w32::CloseHandle(e);
  rec.Done();
}

// A thread other than the requestor's reads result places under the lock
// the answers are written under: while it reads, no answer can be stored,
// and the lock is free again afterwards.
TEST_F(ResolveTest, ResultPlacesAreReadUnderTheLockAnswersAreWrittenUnder) {
  CResolver* r = SharedResolver();
  ASSERT_NE(r, nullptr);
  auto freeForAnotherThread = [r] {
    bool free = false;
    std::thread other([&] {
      free = w32::TryEnterCriticalSection(r->requests.lock) != 0;
      if (free) w32::LeaveCriticalSection(r->requests.lock);
    });
    other.join();
    return free;
  };
  bool freeWhileReading = true;
  int reads = 0;
  auto read = [&] {
    ++reads;
    freeWhileReading = freeForAnotherThread();
  };
  ReadResultPlaces(read);
  EXPECT_EQ(reads, 1);
  EXPECT_FALSE(freeWhileReading);
  EXPECT_TRUE(freeForAnotherThread());
}

// A resolver whose own thread can be held busy: message 1234 waits for the
// release event, whichever thread the dispatcher placed the resolver in.
class BusyResolver : public CResolver {
 public:
  w32::HANDLE release = w32::CreateEventW(nullptr, 1, 0, nullptr);
  ~BusyResolver() override { w32::CloseHandle(release); }
  bool ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override {
    if (msg != 1234) return CResolver::ReceiveMsg(msg, wParam, lParam, result);
    w32::WaitForSingleObject(release, 10000);
    result = 0;
    return true;
  }
};

TEST_F(ResolveTest, SynchronousTimeOutWithdrawsTheRequest) {
  // A resolver whose thread is held busy cannot take its answer in time.
  auto* r = utilkit::StorageNew<BusyResolver>();
  ASSERT_EQ(r->Init(), 0u);
  ASSERT_TRUE(r->PostMessageA(1234, 0, 0));
  w32::in_addr a{0x01010101};
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(r->StartGetAddressOfName(8, "localhost", nullptr, true, 150, nullptr, nullptr, 0, 0, &a), 10060u);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(140));
  EXPECT_EQ(r->PendingCount(), 0u);
  w32::SetEvent(r->release);
  w32::Sleep(50);  // a late answer, if any, is ignored
  EXPECT_EQ(a.s_addr, 0x01010101u);
  r->DelayedDoneAndFree(false, true);
}

TEST_F(ResolveTest, TakingTheResolverDownWhileOthersAskAnswersEveryRequestOnce) {
  // Threads keep asking while the shared resolver is taken down and made
  // again: every request is answered, refused or withdrawn exactly once,
  // and none is left behind in a resolver that is gone (the leak checker
  // of the sanitizer build sees those).
  constexpr int kRounds = 20;
  constexpr int kAskers = 3;
  std::atomic<bool> stop{false};
  std::atomic<int> unanswered{0};
  std::vector<std::thread> askers;
  for (int t = 0; t < kAskers; ++t) {
    askers.emplace_back([&stop, &unanswered] {
      w32::HANDLE e = w32::CreateEventW(nullptr, 1, 0, nullptr);
      for (int i = 0; i < 2000 && !stop.load(); ++i) {
        vdstr::TDStringA* name = nullptr;
        w32::ResetEvent(e);
        GetNameOfAddressAsyncA(w32::in_addr{w32::htonl(0x7F000001)}, &name, e, nullptr, 0, 0, &name);
        if (w32::WaitForSingleObject(e, 10000) != w32::WAIT_OBJECT_0) {
          ++unanswered;
          KillPendingRequests(&name);
        }
        void* p = name;
        if (p != nullptr) rtbase::StorageFree(p);
      }
      w32::CloseHandle(e);
    });
  }
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_EQ(StartupSockets(), 0u);
    w32::Sleep(1);
    CleanupSockets();
  }
  stop = true;
  for (auto& t : askers) t.join();
  EXPECT_EQ(unanswered.load(), 0);
}

// A worker on the default dispatcher that asks for a name from its own
// thread when told to, the way a connection does while it is set up.
class AskingWorker : public vwthread::CWorker {
 public:
  static constexpr qk::UINT kAsk = 2100;
  w32::HANDLE answered = w32::CreateEventW(nullptr, 1, 0, nullptr);
  vdstr::TDStringA* name = nullptr;
  ~AskingWorker() override {
    w32::CloseHandle(answered);
    FreeName();
  }
  void FreeName() {
    void* p = name;
    if (p != nullptr) rtbase::StorageFree(p);
    name = nullptr;
  }
  bool ReceiveMsg(qk::UINT msg, qk::WPARAM w, qk::LPARAM l, qk::LRESULT& result) override {
    if (vwthread::CWorker::ReceiveMsg(msg, w, l, result)) return true;
    if (msg != kAsk) return false;
    GetNameOfAddressAsyncA(w32::in_addr{w32::htonl(0x7F000001)}, this, answered, nullptr, 0, 0, &name);
    result = 0;
    return true;
  }
};

TEST_F(ResolveTest, ADispatcherThreadMayAskWhileAnotherThreadMakesTheResolver) {
  // Making the shared resolver attaches its worker to a dispatcher thread
  // and waits for it; that thread asking for the resolver at the same
  // moment must neither wait for the maker nor be refused.
  auto* worker = utilkit::StorageNew<AskingWorker>();
  ASSERT_EQ(worker->Init(nullptr, vwthread::wfLargeThread), 0u);
  constexpr int kRounds = 100;
  int answeredBoth = 0;
  for (int round = 0; round < kRounds; ++round) {
    CleanupSockets();  // takes the shared resolver down: the next look-up makes it
    ASSERT_EQ(StartupSockets(), 0u);
    w32::ResetEvent(worker->answered);
    worker->FreeName();
    ASSERT_NE(w32::PostMessageW(worker->Hwnd(), AskingWorker::kAsk, 0, 0), 0);
    std::atomic<bool> mainDone{false};
    DWORD mainResult = 1;
    std::thread asker([&] {
      vdstr::TDStringA* name = nullptr;
      mainResult = GetNameOfAddressSyncA(w32::in_addr{w32::htonl(0x7F000001)}, &name, 10000);
      void* p = name;
      if (p != nullptr) rtbase::StorageFree(p);
      mainDone = true;
    });
    const bool workerAnswered =
        w32::WaitForSingleObject(worker->answered, static_cast<DWORD>(testkit::ScaledMs(15000))) ==
        w32::WAIT_OBJECT_0;
    testkit::WaitUntil([&] { return mainDone.load(); }, 15000, 1);
    if (!workerAnswered || !mainDone.load()) {
      // Stuck: the threads wait for each other; nothing can be cleaned up.
      ADD_FAILURE() << "round " << round << " did not end";
      asker.detach();
      return;
    }
    asker.join();
    EXPECT_EQ(mainResult, 0u);
    if (Text(worker->name) != "") ++answeredBoth;
  }
  EXPECT_EQ(answeredBoth, kRounds);
  worker->DelayedDoneAndFree(true, true);
}

}  // namespace
