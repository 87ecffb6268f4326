#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testkit/time_scale.h"
#include "w32/clock.h"
#include "w32/handle.h"
#include "w32/interlocked.h"
#include "w32/sync.h"
#include "w32/thread.h"

using namespace w32;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

long ElapsedMs(steady_clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<milliseconds>(steady_clock::now() - since).count());
}

struct Handles {
  std::vector<HANDLE> v;
  ~Handles() {
    for (HANDLE h : v) CloseHandle(h);
  }
  HANDLE Add(HANDLE h) {
    EXPECT_NE(h, nullptr);
    v.push_back(h);
    return h;
  }
};

}  // namespace

TEST(Events, AutoResetReleasesOneWaiterManualStaysSignalled) {
  Handles hs;
  HANDLE aut = hs.Add(CreateEventW(nullptr, 0, 0, nullptr));
  HANDLE man = hs.Add(CreateEventW(nullptr, 1, 0, nullptr));

  EXPECT_EQ(WaitForSingleObject(aut, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(aut));
  EXPECT_EQ(WaitForSingleObject(aut, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(aut, 0), WAIT_TIMEOUT) << "auto-reset event must reset on release";

  ASSERT_TRUE(SetEvent(man));
  EXPECT_EQ(WaitForSingleObject(man, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(man, 0), WAIT_OBJECT_0);
  ASSERT_TRUE(ResetEvent(man));
  EXPECT_EQ(WaitForSingleObject(man, 0), WAIT_TIMEOUT);

  // Two threads wait on the auto-reset event: one SetEvent wakes exactly one.
  std::atomic<int> woke{0};
  std::vector<std::thread> ts;
  for (int i = 0; i < 2; ++i)
    ts.emplace_back([&] {
      if (WaitForSingleObject(aut, static_cast<DWORD>(testkit::ScaledMs(400))) == WAIT_OBJECT_0) ++woke;
    });
  std::this_thread::sleep_for(milliseconds(50));
  SetEvent(aut);
  for (auto& t : ts) t.join();
  EXPECT_EQ(woke.load(), 1);
}

TEST(Waits, TimeoutIsHonoured) {
  Handles hs;
  HANDLE e = hs.Add(CreateEventW(nullptr, 1, 0, nullptr));
  auto t0 = steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(e, 60), WAIT_TIMEOUT);
  long ms = ElapsedMs(t0);
  EXPECT_GE(ms, 59);
  EXPECT_LT(ms, 5000);  // bounded, with room for a loaded machine
}

TEST(Waits, AnyReportsLowestSignalledIndexAndAllIsAtomic) {
  Handles hs;
  HANDLE a = hs.Add(CreateEventW(nullptr, 0, 0, nullptr));
  HANDLE b = hs.Add(CreateEventW(nullptr, 0, 0, nullptr));
  HANDLE c = hs.Add(CreateEventW(nullptr, 0, 0, nullptr));
  HANDLE arr[3] = {a, b, c};

  SetEvent(c);
  SetEvent(b);
  EXPECT_EQ(WaitForMultipleObjects(3, arr, 0, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, arr, 0, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, arr, 0, 0), WAIT_TIMEOUT);

  // Wait-all takes nothing until every object is signalled.
  SetEvent(a);
  SetEvent(b);
  EXPECT_EQ(WaitForMultipleObjects(3, arr, 1, 20), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0) << "a partial wait-all must not consume a";
  SetEvent(a);

  std::thread setter([&] {
    std::this_thread::sleep_for(milliseconds(30));
    SetEvent(c);
  });
  EXPECT_EQ(WaitForMultipleObjects(3, arr, 1, 2000), WAIT_OBJECT_0);
  setter.join();
  EXPECT_EQ(WaitForMultipleObjects(3, arr, 0, 0), WAIT_TIMEOUT) << "wait-all consumes every auto-reset event";

  HANDLE dup[2] = {a, a};
  EXPECT_EQ(WaitForMultipleObjects(2, dup, 1, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WaitForMultipleObjects(0, arr, 0, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Waits, MoreHandlesThanWin32AllowsInOneCall) {
  // A wait thread holds a stop event plus up to 190 handles.
  Handles hs;
  std::vector<HANDLE> arr;
  for (int i = 0; i < 191; ++i) arr.push_back(hs.Add(CreateEventW(nullptr, 0, 0, nullptr)));
  std::thread setter([&] {
    std::this_thread::sleep_for(milliseconds(20));
    SetEvent(arr[190]);
  });
  EXPECT_EQ(WaitForMultipleObjects(191, arr.data(), 0, 2000), WAIT_OBJECT_0 + 190);
  setter.join();
  SetEvent(arr[77]);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(191, arr.data(), 0, 0, 0), WAIT_OBJECT_0 + 77);

  std::vector<HANDLE> tooMany(MAXIMUM_WAIT_HANDLES + 1, arr[0]);
  EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(tooMany.size()), tooMany.data(), 0, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Mutexes, RecursiveOwnershipAndRelease) {
  Handles hs;
  HANDLE m = hs.Add(CreateMutexW(nullptr, 1, nullptr));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // owner takes it again

  std::atomic<DWORD> other{0};
  auto tryOther = [&] {
    std::thread t([&] {
      other = WaitForSingleObject(m, 0);
      if (other == WAIT_OBJECT_0) ReleaseMutex(m);
    });
    t.join();
    return other.load();
  };
  std::thread notOwner([&] {
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  });
  notOwner.join();

  EXPECT_EQ(tryOther(), WAIT_TIMEOUT);
  ASSERT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(tryOther(), WAIT_TIMEOUT) << "one release of two acquisitions keeps it owned";
  ASSERT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(tryOther(), WAIT_OBJECT_0);
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
}

TEST(Mutexes, OwnerEndingAbandonsMutex) {
  Handles hs;
  HANDLE m = hs.Add(CreateMutexW(nullptr, 0, nullptr));
  HANDLE other = hs.Add(CreateEventW(nullptr, 1, 0, nullptr));
  std::thread owner([&] { EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); });
  owner.join();
  HANDLE arr[2] = {other, m};
  EXPECT_EQ(WaitForMultipleObjects(2, arr, 0, 1000), WAIT_ABANDONED_0 + 1);
  // The abandoned state is reported once; the mutex now belongs to us.
  ASSERT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  ReleaseMutex(m);

  // A thread of CreateThread abandons it too, seen by a wait-all.
  HANDLE t = hs.Add(CreateThread(
      nullptr, 0, [](void* p) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(p), 0); }, m, 0, nullptr));
  ASSERT_EQ(WaitForSingleObject(t, 2000), WAIT_OBJECT_0);
  SetEvent(other);
  EXPECT_EQ(WaitForMultipleObjects(2, arr, 1, 1000), WAIT_ABANDONED_0 + 1);
  ReleaseMutex(m);
}

TEST(Semaphores, CountsAndMaximum) {
  Handles hs;
  EXPECT_EQ(CreateSemaphoreW(nullptr, 3, 2, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  HANDLE s = hs.Add(CreateSemaphoreW(nullptr, 2, 3, nullptr));
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  qk::LONG prev = -1;
  ASSERT_TRUE(ReleaseSemaphore(s, 2, &prev));
  EXPECT_EQ(prev, 0);
  EXPECT_FALSE(ReleaseSemaphore(s, 2, &prev));
  EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
  ASSERT_TRUE(ReleaseSemaphore(s, 1, &prev));
  EXPECT_EQ(prev, 2);

  // Three waiters take the three units, a fourth times out.
  std::atomic<int> got{0};
  std::vector<std::thread> ts;
  for (int i = 0; i < 4; ++i)
    ts.emplace_back([&] {
      if (WaitForSingleObject(s, 100) == WAIT_OBJECT_0) ++got;
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(got.load(), 3);
}

TEST(Threads, HandleSignalledAtEndWithExitCodeAndId) {
  static std::atomic<DWORD> seenId{0};
  HANDLE go = CreateEventW(nullptr, 1, 0, nullptr);
  DWORD tid = 0;
  HANDLE t = CreateThread(
      nullptr, 64 * 1024,
      [](void* p) -> DWORD {
        seenId = GetCurrentThreadId();
        WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
        return 42;
      },
      go, 0, &tid);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(tid, 0u);
  EXPECT_NE(tid, GetCurrentThreadId());
  EXPECT_EQ(GetThreadId(t), tid);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(t, 30), WAIT_TIMEOUT);
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(t, 2000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0) << "a thread handle stays signalled";
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(seenId.load(), tid);
  CloseHandle(t);
  CloseHandle(go);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Handles, MisuseGivesInvalidHandle) {
  HANDLE e = CreateEventW(nullptr, 1, 0, nullptr);
  HANDLE m = CreateMutexW(nullptr, 0, nullptr);
  ASSERT_TRUE(CloseHandle(e));
  // The freed slot is reused: the old value must still be refused.
  HANDLE e2 = CreateEventW(nullptr, 1, 1, nullptr);
  EXPECT_NE(e2, e);

  struct Case {
    const char* what;
    HANDLE h;
  };
  const Case bad[] = {{"closed", e},
                      {"null", nullptr},
                      {"INVALID_HANDLE_VALUE", INVALID_HANDLE_VALUE},
                      {"made up", reinterpret_cast<HANDLE>(std::uintptr_t{0x12345678})},
                      {"odd", reinterpret_cast<HANDLE>(reinterpret_cast<std::uintptr_t>(e2) + 1)}};
  for (const Case& c : bad) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(c.h, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(SetEvent(c.h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(c.h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  // One bad handle among good ones fails the whole wait.
  HANDLE arr[2] = {e2, e};
  EXPECT_EQ(WaitForMultipleObjects(2, arr, 0, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // Objects of the wrong kind are refused the same way.
  EXPECT_FALSE(SetEvent(m));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(ReleaseMutex(e2));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(ReleaseSemaphore(m, 1, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(e2);
  CloseHandle(m);
}

// One round: runs wait() in a thread and close() once the thread is (very
// likely) inside the wait; answers the wait's result. A thread held up so
// long that it began waiting only after the close gets WAIT_FAILED; the
// callers then repeat the round with fresh objects, as such a round says
// nothing about closing during a wait.
DWORD CloseDuringWait(const std::function<DWORD()>& wait, const std::function<void()>& close) {
  std::atomic<bool> started{false};
  std::atomic<DWORD> result{12345};
  std::thread waiter([&] {
    started = true;
    result = wait();
  });
  while (!started) std::this_thread::yield();
  std::this_thread::sleep_for(milliseconds(30));
  close();
  waiter.join();
  return result.load();
}

TEST(Handles, ClosingWhileAnotherThreadWaitsIsSafe) {
  // The waiter keeps the object alive; it is signalled through a duplicate.
  DWORD r = WAIT_FAILED;
  for (int round = 0; round < 20 && r == WAIT_FAILED; ++round) {
    HANDLE e = CreateEventW(nullptr, 0, 0, nullptr);
    HANDLE dup = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), e, GetCurrentProcess(), &dup, 0, 0, DUPLICATE_SAME_ACCESS));
    ASSERT_NE(dup, e);
    r = CloseDuringWait([&] { return WaitForSingleObject(e, 5000); },
                        [&] {
                          EXPECT_TRUE(CloseHandle(e));
                          EXPECT_TRUE(SetEvent(dup));
                        });
    EXPECT_TRUE(CloseHandle(dup));
  }
  EXPECT_EQ(r, WAIT_OBJECT_0);

  // Closing the last handle while waiting: the wait simply times out.
  r = WAIT_FAILED;
  for (int round = 0; round < 20 && r == WAIT_FAILED; ++round) {
    HANDLE lone = CreateEventW(nullptr, 0, 0, nullptr);
    r = CloseDuringWait([&] { return WaitForSingleObject(lone, 300); }, [&] { EXPECT_TRUE(CloseHandle(lone)); });
  }
  EXPECT_EQ(r, WAIT_TIMEOUT);
}

TEST(Handles, NamedObjectsAreSharedWithinTheProcess) {
  // Named events reach the user's other processes: the name is this run's own.
  const std::string n = "QkTestEvent-" + std::to_string(getpid());
  const std::u16string name(n.begin(), n.end());
  HANDLE a = CreateEventW(nullptr, 1, 0, name.c_str());
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE b = CreateEventW(nullptr, 1, 0, name.c_str());
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  ASSERT_NE(a, b);
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  EXPECT_EQ(CreateMutexW(nullptr, 0, name.c_str()), nullptr) << "name taken by another kind";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(a);
  CloseHandle(b);
  // With every handle closed the name is free again: a new, unsignalled event.
  HANDLE c = CreateEventW(nullptr, 1, 0, name.c_str());
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_TIMEOUT);
  CloseHandle(c);
}

namespace {
// A waitable kind defined outside the layer, as process handles are.
class FinishObject : public SignalObject {};
}  // namespace

TEST(Handles, NewWaitableKindSignalledFromAnotherThread) {
  auto obj = std::make_shared<FinishObject>();
  HANDLE h = AllocHandle(obj);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(ReferenceHandleAs<FinishObject>(h));
  HANDLE e = CreateEventW(nullptr, 0, 0, nullptr);
  HANDLE arr[2] = {e, h};
  std::thread t([obj] {
    std::this_thread::sleep_for(milliseconds(20));
    obj->SetSignaled(true);
  });
  EXPECT_EQ(WaitForMultipleObjects(2, arr, 0, 2000), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0) << "a manual signal stays set";
  t.join();
  EXPECT_FALSE(ReferenceHandleAs<FinishObject>(e));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(h);
  CloseHandle(e);
}

TEST(CriticalSections, RecursiveAndExclusive) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));  // recursive
  std::thread t([&] { EXPECT_FALSE(TryEnterCriticalSection(&cs)); });
  t.join();
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);

  long counter = 0;  // guarded by cs only
  std::vector<std::thread> ts;
  for (int i = 0; i < 4; ++i)
    ts.emplace_back([&] {
      for (int k = 0; k < 2000; ++k) {
        EnterCriticalSection(&cs);
        ++counter;
        LeaveCriticalSection(&cs);
      }
    });
  for (auto& x : ts) x.join();
  EXPECT_EQ(counter, 8000);
  DeleteCriticalSection(&cs);
}

TEST(Interlocked, OperationsAreAtomicAndReturnWin32Values) {
  volatile qk::LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12);  // no match: unchanged
  EXPECT_EQ(v, 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
  EXPECT_EQ(v, 1);

  volatile qk::LONG shared = 0;
  std::vector<std::thread> ts;
  for (int i = 0; i < 4; ++i)
    ts.emplace_back([&] {
      for (int k = 0; k < 10000; ++k) InterlockedIncrement(&shared);
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(shared, 40000);

  int a = 0, b = 0;
  void* volatile p = &a;
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, &a), &a);
  EXPECT_EQ(p, &b);
  EXPECT_EQ(InterlockedExchangePointer(&p, nullptr), &b);
}

TEST(Clock, TicksAndCounterAdvanceWithSleep) {
  LARGE_INTEGER f, c0, c1;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  EXPECT_GT(f.QuadPart, 1000);
  QueryPerformanceCounter(&c0);
  qk::ULONGLONG t0 = GetTickCount64();
  Sleep(30);
  QueryPerformanceCounter(&c1);
  qk::ULONGLONG t1 = GetTickCount64();
  long long ms = (c1.QuadPart - c0.QuadPart) * 1000 / f.QuadPart;
  EXPECT_GE(ms, 29);
  EXPECT_LT(ms, 5000);  // bounded, with room for a loaded machine
  EXPECT_GE(t1 - t0, 28u);
  EXPECT_LE(static_cast<DWORD>(GetTickCount() - static_cast<DWORD>(t1)), 5000u) << "32-bit ticks are the low word";
  Sleep(0);  // yields, returns
}
