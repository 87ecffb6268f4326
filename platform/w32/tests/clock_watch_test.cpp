// Broadcasts to top-level windows, and WM_TIMECHANGE when the wall clock is set.
#include <gtest/gtest.h>
#include <sys/timex.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "w32/message.h"
#include "w32/sync.h"
#include "w32/window.h"

using namespace w32;

namespace {

constexpr UINT kMsgClockPing = WM_APP + 41;
constexpr DWORD kWaitMs = 10000;

// What a window received, each message counted apart: a clock set by
// another program (tests run side by side) reaches every top-level window
// with WM_TIMECHANGE at any time, and must not count as the broadcast.
struct TClockCounts {
  std::atomic<int> Pings{0};
  std::atomic<int> TimeChanges{0};
};

LRESULT ClockWatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* counts = reinterpret_cast<TClockCounts*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    return 1;
  }
  if (counts != nullptr && msg == kMsgClockPing) ++counts->Pings;
  if (counts != nullptr && msg == WM_TIMECHANGE) ++counts->TimeChanges;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const char16_t* ClockWatchClass() {
  static const char16_t* name = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ClockWatchProc;
    wc.lpszClassName = u"QkClockWatchTest";
    EXPECT_NE(RegisterClassW(&wc), 0);
    return u"QkClockWatchTest";
  }();
  return name;
}

HWND MakeClockWatchWindow(HWND parent, TClockCounts* counts) {
  return CreateWindowExW(0, ClockWatchClass(), u"", 0, 0, 0, 0, 0, parent, nullptr, nullptr, counts);
}

// Dispatches the calling thread's messages until pred holds or the time is up.
template <class P>
bool PumpClockWatch(P pred, DWORD ms = kWaitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, 0, 50, QS_ALLINPUT);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  return true;
}

}  // namespace

TEST(ClockWatch, BroadcastReachesTopLevelWindowsOfEveryThreadOnly) {
  TClockCounts mine, messageOnly, child, other, gone;
  HWND top = MakeClockWatchWindow(nullptr, &mine);
  HWND quiet = MakeClockWatchWindow(HWND_MESSAGE, &messageOnly);
  HWND inner = MakeClockWatchWindow(top, &child);
  HWND destroyed = MakeClockWatchWindow(nullptr, &gone);
  ASSERT_TRUE(top && quiet && inner && destroyed);
  ASSERT_TRUE(DestroyWindow(destroyed));

  HANDLE made = CreateEventW(nullptr, 1, 0, nullptr);
  std::atomic<bool> stop{false};
  std::thread t([&] {
    HWND w = MakeClockWatchWindow(nullptr, &other);
    SetEvent(made);
    PumpClockWatch([&] { return stop.load(); });
    DestroyWindow(w);
  });
  ASSERT_EQ(WaitForSingleObject(made, kWaitMs), WAIT_OBJECT_0);

  EXPECT_TRUE(PostMessageW(HWND_BROADCAST, kMsgClockPing, 0, 0));
  EXPECT_TRUE(PumpClockWatch([&] { return mine.Pings.load() == 1 && other.Pings.load() == 1; }));
  stop = true;
  t.join();
  EXPECT_EQ(messageOnly.Pings.load(), 0);
  EXPECT_EQ(child.Pings.load(), 0);
  EXPECT_EQ(gone.Pings.load(), 0);
  DestroyWindow(inner);
  DestroyWindow(quiet);
  DestroyWindow(top);
  CloseHandle(made);
}

// Setting the clock needs the right to do so: the clock is moved one
// nanosecond forward, which the kernel reports to the watch like any set.
TEST(ClockWatch, SettingTheWallClockPostsTimeChangeToTopLevelWindows) {
  TClockCounts top, messageOnly;
  HWND w = MakeClockWatchWindow(nullptr, &top);
  HWND quiet = MakeClockWatchWindow(HWND_MESSAGE, &messageOnly);
  ASSERT_TRUE(w && quiet);
  // The watch arms its timer on its own thread: set the clock until the
  // change is seen (each set moves it by one nanosecond only).
  bool seen = false;
  for (int attempt = 0; attempt < 20 && !seen; ++attempt) {
    timex tx{};
    tx.modes = ADJ_SETOFFSET | ADJ_NANO;
    tx.time.tv_usec = 1;  // nanoseconds with ADJ_NANO
    if (clock_adjtime(CLOCK_REALTIME, &tx) < 0) {
      DestroyWindow(quiet);
      DestroyWindow(w);
      if (errno == EPERM) GTEST_SKIP() << "no right to set the clock";
      FAIL() << "clock_adjtime failed: " << errno;
    }
    seen = PumpClockWatch([&] { return top.TimeChanges.load() > 0; }, kWaitMs / 20);
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ(messageOnly.TimeChanges.load(), 0);
  DestroyWindow(quiet);
  DestroyWindow(w);
}
