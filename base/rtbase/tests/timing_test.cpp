#include "rtbase/timing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "w32/message.h"
#include "w32/sync.h"
#include "w32/thread.h"

namespace {

using rtbase::timing_detail::TicksToMs;
using rtbase::timing_detail::TTickExtender;

TEST(Clocks, TickCount64ContinuesAcrossTheWrap) {
  TTickExtender t;
  EXPECT_EQ(t.Extend(0xFFFFFFF0u), 0xFFFFFFF0ull);
  EXPECT_EQ(t.Extend(0xFFFFFFFFu), 0xFFFFFFFFull);
  EXPECT_EQ(t.Extend(0x00000010u), 0x100000010ull);  // wrapped: high word counts on
  EXPECT_EQ(t.Extend(0x00000010u), 0x100000010ull);
  EXPECT_EQ(t.Extend(0xFFFFFFF0u), 0x1FFFFFFF0ull);
  EXPECT_EQ(t.Extend(0x00000005u), 0x200000005ull);
}

// Threads that read the 64-bit count at the same time see it move forward
// smoothly: a thread must not fold an older tick in after a newer one (the
// count would take that for a wrap and leap 2^32 ms ahead).
TEST(Clocks, TickCount64FromManyThreadsNeverLeaps) {
  const auto start = rtbase::TickCount64();
  std::atomic<unsigned long long> highest{start};
  std::vector<std::thread> threads;
  for (int k = 0; k < 8; ++k)
    threads.emplace_back([&] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
      while (std::chrono::steady_clock::now() < until) {
        const auto v = rtbase::TickCount64();
        auto h = highest.load();
        while (v > h && !highest.compare_exchange_weak(h, v)) {
        }
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_LT(highest.load() - start, 60000u);
  EXPECT_LT(rtbase::TickCount64() - start, 60000u);
}

TEST(Clocks, CounterConversions) {
  // Without a high-resolution counter the frequency is 1000: ticks are ms.
  EXPECT_EQ(TicksToMs(123456789, 1000), 123456789);
  EXPECT_EQ(TicksToMs(-5, 1000), -5);
  // Nanosecond ticks of long uptimes do not overflow.
  EXPECT_EQ(TicksToMs(9000000000000000000LL, 1000000000LL), 9000000000000LL);
  EXPECT_EQ(TicksToMs(1999999, 1000000000LL), 1);  // truncated

  ASSERT_TRUE(rtbase::HasPerfCounter());
  EXPECT_GT(rtbase::CounterFrequency(), 1000);
  EXPECT_DOUBLE_EQ(rtbase::CounterToSeconds(rtbase::CounterFrequency() * 3), 3.0);
  EXPECT_DOUBLE_EQ(rtbase::CounterToMsReal(rtbase::CounterFrequency() / 2), 500.0);
  EXPECT_EQ(rtbase::CounterToMs(rtbase::CounterFrequency() * 2), 2000);
}

TEST(Clocks, RunOnTheSystemClocks) {
  EXPECT_EQ(rtbase::WindowsPlatform, 2u);
  rtbase::LONGLONG stamp = rtbase::ReadCounter();
  auto t0 = rtbase::TickCount64();
  auto c0 = rtbase::TickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  rtbase::LONGLONG before = stamp;
  rtbase::LONGLONG elapsed = rtbase::CounterElapsed(stamp);
  EXPECT_EQ(stamp, before + elapsed);
  EXPECT_GE(rtbase::CounterToMs(elapsed), 25);
  EXPECT_LT(rtbase::CounterToMs(elapsed), 5000);
  auto t1 = rtbase::TickCount64();
  EXPECT_GE(t1 - t0, 25u);
  EXPECT_LT(t1 - t0, 5000u);
  EXPECT_GE(rtbase::TickCount() - c0, 25u);
}

TEST(Clocks, IntervalStampsMeasureCounterTicks) {
  // Threads measure at once (the first measurement of the rate among
  // them): an interval lies within the counter's interval around it, and
  // within a percent of it.
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  std::atomic<int> bad{0};
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&bad] {
      const rtbase::LONGLONG c0 = rtbase::ReadCounter();
      const rtbase::LONGLONG s0 = rtbase::ReadIntervalStamp();
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      const rtbase::LONGLONG s1 = rtbase::ReadIntervalStamp();
      const rtbase::LONGLONG c1 = rtbase::ReadCounter();
      const rtbase::LONGLONG ticks = rtbase::IntervalTicks(s0, s1);
      const double outer = static_cast<double>(c1 - c0);
      if (rtbase::CounterToMsReal(ticks) < 30 * 0.99 || static_cast<double>(ticks) > outer * 1.01) bad.fetch_add(1);
      if (rtbase::IntervalTicks(s1, s0) != 0 || rtbase::IntervalTicks(s0, s0) != 0) bad.fetch_add(1);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST(Waiting, HandlesMessagesAndTheQueue) {
  using namespace w32;
  HANDLE ev = CreateEventW(nullptr, 1, 0, nullptr);
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(rtbase::MsgWait(1, &ev, 10, QS_ALLINPUT, 0), WAIT_TIMEOUT);
  SetEvent(ev);
  EXPECT_EQ(rtbase::MsgWait(1, &ev, 1000, QS_ALLINPUT, 0), WAIT_OBJECT_0);
  ResetEvent(ev);

  MSG m{};
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  EXPECT_TRUE(rtbase::QueueEmpty());
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER + 7, 1, 2));
  EXPECT_EQ(rtbase::MsgWait(1, &ev, 1000, QS_ALLINPUT, 0), WAIT_OBJECT_0 + 1);  // message input
  EXPECT_FALSE(rtbase::QueueEmpty());
  // Already waiting input counts only with flag 4 (input available).
  EXPECT_EQ(rtbase::MsgWait(1, &ev, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE), WAIT_OBJECT_0 + 1);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 7u);
  EXPECT_TRUE(rtbase::QueueEmpty());
  CloseHandle(ev);
}

}  // namespace
