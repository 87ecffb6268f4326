#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "testkit/time_scale.h"
#include "w32/clock.h"
#include "w32/message.h"
#include "w32/sync.h"
#include "w32/thread.h"
#include "w32/timer.h"
#include "w32/window.h"

using namespace w32;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

std::atomic<int> g_ticks{0};

LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    ++g_ticks;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeWindow() {
  static bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = u"QkTimerTestWindow";
    return RegisterClassW(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExW(0, u"QkTimerTestWindow", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// Runs the queue for ms milliseconds with GetMessageW-style waiting;
// returns the WM_TIMER messages seen for (hwnd, id).
int PumpFor(int ms, HWND hwnd, UINT_PTR id) {
  int n = 0;
  auto end = steady_clock::now() + milliseconds(ms);
  MSG m;
  for (;;) {
    auto left = std::chrono::duration_cast<milliseconds>(end - steady_clock::now()).count();
    if (left <= 0) break;
    if (MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left), QS_ALLINPUT, 0) != WAIT_OBJECT_0)
      continue;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id) ++n;
      DispatchMessageW(&m);
    }
  }
  return n;
}

}  // namespace

TEST(Timers, FireAtTheirPeriodAndStopWhenKilled) {
  HWND w = MakeWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(SetTimer(w, 7, 25, nullptr), 7u);
  // Never faster than the period (about 16 in 400 ms; fewer when this
  // thread is starved, as late ticks are merged), and it keeps repeating:
  // ten ticks come within a generous time, never before nine periods.
  int n = PumpFor(400, w, 7);
  EXPECT_GE(n, 1);
  EXPECT_LE(n, 17);
  const auto start = steady_clock::now();
  int more = 0;
  while (more < 10 && steady_clock::now() - start < std::chrono::seconds(20)) more += PumpFor(50, w, 7);
  const auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start).count();
  EXPECT_GE(more, 10);
  EXPECT_GE(took, 9 * 25 - 5) << more << " ticks";
  ASSERT_TRUE(KillTimer(w, 7));
  EXPECT_EQ(PumpFor(100, w, 7), 0);
  EXPECT_FALSE(KillTimer(w, 7));

  // GetMessageW waits for a timer too; the procedure gets WM_TIMER.
  g_ticks = 0;
  SetTimer(w, 8, 20, nullptr);
  MSG m;
  auto t0 = steady_clock::now();
  ASSERT_GT(GetMessageW(&m, nullptr, 0, 0), 0);
  auto waited = std::chrono::duration_cast<milliseconds>(steady_clock::now() - t0).count();
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 8u);
  EXPECT_GE(waited, 15);
  DispatchMessageW(&m);
  EXPECT_EQ(g_ticks.load(), 1);
  DestroyWindow(w);  // takes its timers along
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  Sleep(40);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(SetTimer(w, 1, 10, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(Timers, CoalescedAndAfterPostedMessages) {
  HWND w = MakeWindow();
  SetTimer(w, 1, 10, nullptr);
  Sleep(120);  // many periods pass unread
  PostMessageW(w, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER) << "posted messages come before timers";
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  // One WM_TIMER however late the read: draining the queue finds that one,
  // and at most one more for each period that passes while it drains (a
  // loaded machine may hold the thread up between two reads).
  const auto drainStart = steady_clock::now();
  int drainedTimers = 0;
  for (int i = 0; i < 1000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) drainedTimers += m.message == WM_TIMER;
  const auto drainMs = std::chrono::duration_cast<milliseconds>(steady_clock::now() - drainStart).count();
  EXPECT_GE(drainedTimers, 1);
  EXPECT_LE(drainedTimers, 2 + drainMs / 10) << "one WM_TIMER however late the read";
  // Resetting an id replaces the timer instead of adding one.
  SetTimer(w, 1, 10, nullptr);
  SetTimer(w, 1, 10, nullptr);
  Sleep(30);
  int timers = 0;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) timers += m.message == WM_TIMER;
  EXPECT_EQ(timers, 1);
  DestroyWindow(w);
}

namespace {
std::atomic<int> g_procCalls{0};
std::atomic<UINT_PTR> g_procId{0};
void OnTimer(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
  if (hwnd == nullptr && msg == WM_TIMER) {
    ++g_procCalls;
    g_procId = id;
  }
}
}  // namespace

TEST(Timers, ThreadTimersWithProcedure) {
  UINT_PTR a = SetTimer(nullptr, 0, 10, OnTimer);
  UINT_PTR b = SetTimer(nullptr, 0, 10000, nullptr);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  MSG m;
  ASSERT_GT(GetMessageW(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(m.wParam, a);
  DispatchMessageW(&m);
  EXPECT_EQ(g_procCalls.load(), 1);
  EXPECT_EQ(g_procId.load(), a);
  KillTimer(nullptr, a);
  KillTimer(nullptr, b);

  // A forged WM_TIMER naming a procedure no timer was set with calls nothing.
  MSG forged{};
  forged.message = WM_TIMER;
  forged.wParam = a;
  forged.lParam = reinterpret_cast<LPARAM>(&OnTimer);
  DispatchMessageW(&forged);
  EXPECT_EQ(g_procCalls.load(), 1);
}

TEST(Timers, WakeHookCalledWhenTimerBecomesDue) {
  std::atomic<int> wakes{0};
  HANDLE done = CreateEventW(nullptr, 1, 0, nullptr);
  HANDLE kick = CreateEventW(nullptr, 0, 0, nullptr);
  std::atomic<int> timers{0}, passes{0};
  std::thread owner([&] {
    MSG m;
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
    SetQueueWakeHook(GetCurrentThreadId(), [&] {
      ++wakes;
      SetEvent(kick);
    });
    UINT_PTR id = SetTimer(nullptr, 0, 30, nullptr);
    // Sleeps in a plain wait: only the hook can tell it the timer is due.
    HANDLE hs[2] = {done, kick};
    while (WaitForMultipleObjects(2, hs, 0, 2000) == WAIT_OBJECT_0 + 1) {
      ++passes;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message == WM_TIMER) ++timers;
    }
    KillTimer(nullptr, id);
    SetQueueWakeHook(GetCurrentThreadId(), nullptr);
  });
  testkit::WaitFor("three timer messages", [&] { return timers.load() >= 3; }, 10000,
                   [&] { return std::to_string(timers.load()); }, 5);
  SetEvent(done);
  owner.join();
  // Every pass of the loop began with a kick from the hook. (A thread held
  // up may find a timer already due when it reads its queue, so there may
  // be fewer hook calls than ticks.)
  EXPECT_GE(timers.load(), 3);
  EXPECT_GE(passes.load(), 1);
  EXPECT_GE(wakes.load(), passes.load());
  CloseHandle(done);
  CloseHandle(kick);
}

TEST(Timers, TimerInMsgWaitWithoutInputAvailableFlag) {
  // The dispatcher form with the thread's stop event; a timer ends the wait
  // as queue input (QS_TIMER), and not when the mask leaves it out.
  HANDLE stop = CreateEventW(nullptr, 0, 0, nullptr);
  UINT_PTR id = SetTimer(nullptr, 0, 20, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &stop, 15, QS_POSTMESSAGE, 0), WAIT_TIMEOUT);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &stop, 2000, QS_TIMER, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(GetQueueStatus(QS_TIMER), (QS_TIMER << 16) | QS_TIMER);
  EXPECT_EQ(GetQueueStatus(QS_TIMER), QS_TIMER << 16) << "the new-input bit is cleared once reported";
  KillTimer(nullptr, id);
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "killing removes the pending WM_TIMER";
  CloseHandle(stop);
}
