// Thread priorities: a raised priority becomes the thread's nice value,
// or is refused and leaves the thread as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "w32/errors.h"
#include "w32/sync.h"
#include "w32/thread.h"

namespace w32_thread_priority_test {

using namespace w32;

struct TProbe {
  HANDLE go = CreateEventW(nullptr, 1, 0, nullptr);
  std::atomic<int> nice{100};
};

DWORD Probe(void* p) {
  auto* probe = static_cast<TProbe*>(p);
  WaitForSingleObject(probe->go, INFINITE);
  errno = 0;
  probe->nice = getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
  return 0;
}

TEST(ThreadPriority, AboveNormalRaisesTheThreadOrIsRefused) {
  TProbe probe;
  HANDLE t = CreateThread(nullptr, 0, &Probe, &probe, 0, nullptr);
  ASSERT_NE(nullptr, t);
  const int before = getpriority(PRIO_PROCESS, 0);
  const BOOL ok = SetThreadPriority(t, THREAD_PRIORITY_ABOVE_NORMAL);
  SetEvent(probe.go);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t, 10000));
  if (!ok) {
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  }
  if (GetThreadPriority(t) == THREAD_PRIORITY_ABOVE_NORMAL) {
    EXPECT_TRUE(ok);
    EXPECT_EQ(-5, probe.nice.load());
  } else {  // refused (set before or after the thread began): as it was
    EXPECT_EQ(THREAD_PRIORITY_NORMAL, GetThreadPriority(t));
    EXPECT_EQ(before, probe.nice.load());
  }
  EXPECT_EQ(before, getpriority(PRIO_PROCESS, 0));  // the calling thread is untouched
  CloseHandle(t);
  CloseHandle(probe.go);

  HANDLE event = CreateEventW(nullptr, 1, 0, nullptr);
  EXPECT_FALSE(SetThreadPriority(event, THREAD_PRIORITY_ABOVE_NORMAL));  // not a thread
  CloseHandle(event);
}

}  // namespace w32_thread_priority_test
