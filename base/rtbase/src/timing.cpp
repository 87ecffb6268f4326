// Waiting on handles and messages, millisecond and high-resolution clocks.
#include "rtbase/timing.h"

#include <atomic>
#if defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

#include "w32/clock.h"
#include "w32/message.h"
#include "w32/sync.h"

namespace rtbase {

DWORD WindowsPlatform = 0;

namespace timing_detail {

namespace {

TTickExtender& Ticks() {
  static TTickExtender* t = new TTickExtender;  // lives to the end of the process
  return *t;
}

LONGLONG g_frequency = 1000;
bool g_hasCounter = false;
// Interval stamps are time-stamp counter readings (set once at start-up).
bool g_tscStamps = false;

#if defined(__x86_64__)
// The processor's time-stamp counter runs at a constant rate in every
// power state (the invariant counter of CPUID 0x80000007).
bool InvariantTsc() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(0x80000000, &a, &b, &c, &d) || a < 0x80000007) return false;
  __get_cpuid(0x80000007, &a, &b, &c, &d);
  return (d & (1u << 8)) != 0;
}

LONGLONG ReadTsc() { return static_cast<LONGLONG>(__rdtsc()); }

// The rate of the time-stamp counter against the counter: measured over at
// least kShortestBaseMs, at first use, and again once it is a second old, so
// that it follows a counter that drifts or jumps.
class CTscRate {
 public:
  // Counter ticks of tscTicks time-stamp ticks; now: the time-stamp counter.
  LONGLONG Convert(LONGLONG tscTicks, LONGLONG now) {
    double rate = rate_.load(std::memory_order_acquire);
    if (rate == 0 || now >= renew_.load(std::memory_order_relaxed)) rate = Renew(rate == 0);
    return static_cast<LONGLONG>(static_cast<double>(tscTicks) * rate + 0.5);
  }

  // The first point of the measurement.
  void Start() {
    std::lock_guard<std::mutex> guard(lock_);
    ReadPair(baseTsc_, baseCounter_);
  }

 private:
  // Reads both counters at nearly one moment: the time-stamp counter halfway
  // through the shortest of a few reads of the counter (an interrupted read
  // is long).
  static void ReadPair(LONGLONG& tsc, LONGLONG& counter) {
    LONGLONG shortest = 0;
    for (int i = 0; i < kPairReads; ++i) {
      const LONGLONG before = ReadTsc();
      const LONGLONG c = ReadCounter();
      const LONGLONG after = ReadTsc();
      if (i == 0 || after - before < shortest) {
        shortest = after - before;
        tsc = before + shortest / 2;
        counter = c;
      }
    }
  }

  // Measures the rate since the last point; must: wait until there is one.
  double Renew(bool must) {
    std::unique_lock<std::mutex> guard(lock_, std::defer_lock);
    if (must) guard.lock();
    else if (!guard.try_lock()) return rate_.load(std::memory_order_acquire);  // another thread renews it
    double rate = rate_.load(std::memory_order_acquire);
    if (rate != 0 && !must && ReadTsc() < renew_.load(std::memory_order_relaxed)) return rate;
    const LONGLONG shortestBase = g_frequency / 1000 * kShortestBaseMs;
    for (;;) {
      LONGLONG tsc = 0, counter = 0;
      ReadPair(tsc, counter);
      const LONGLONG dc = counter - baseCounter_;
      const LONGLONG dt = tsc - baseTsc_;
      if (dt <= 0 || dc < 0) {
        // The time-stamp counter jumped: start the measurement again.
        baseTsc_ = tsc;
        baseCounter_ = counter;
        if (rate != 0) break;
        continue;
      }
      if (dc < shortestBase) {
        if (rate != 0) break;
        continue;  // the first measurement: wait for a long enough base
      }
      rate = static_cast<double>(dc) / static_cast<double>(dt);
      baseTsc_ = tsc;
      baseCounter_ = counter;
      renew_.store(tsc + static_cast<LONGLONG>(static_cast<double>(g_frequency) / rate), std::memory_order_relaxed);
      rate_.store(rate, std::memory_order_release);
      break;
    }
    return rate;
  }

  static constexpr int kPairReads = 5;
  static constexpr LONGLONG kShortestBaseMs = 1;

  std::mutex lock_;
  std::atomic<double> rate_{0};        // counter ticks per time-stamp tick; 0: not measured
  std::atomic<LONGLONG> renew_{0};     // time-stamp counter when it is measured again
  LONGLONG baseTsc_ = 0;               // the last point (under lock_)
  LONGLONG baseCounter_ = 0;
};

CTscRate& TscRate() {
  static CTscRate* rate = new CTscRate;  // lives to the end of the process
  return *rate;
}
#endif

}  // namespace

ULONGLONG TTickExtender::Extend(DWORD tick) {
  std::lock_guard<std::mutex> guard(lock_);
  return ExtendLocked(tick);
}

ULONGLONG TTickExtender::ExtendNow(DWORD (*readTick)()) {
  std::lock_guard<std::mutex> guard(lock_);
  return ExtendLocked(readTick());
}

ULONGLONG TTickExtender::ExtendLocked(DWORD tick) {
  DWORD before = low_;
  low_ += tick - last_;  // modulo 2^32
  if (low_ < before) ++high_;
  last_ = tick;
  return (ULONGLONG(high_) << 32) | low_;
}

LONGLONG TicksToMs(LONGLONG ticks, LONGLONG frequency) {
  if (frequency <= 0) return 0;
  __int128 v = static_cast<__int128>(ticks) * 1000 / frequency;
  return static_cast<LONGLONG>(v);
}

void InitClocks() {
  WindowsPlatform = 2;
  w32::LARGE_INTEGER f{};
  if (w32::QueryPerformanceFrequency(&f) && f.QuadPart > 0) {
    g_frequency = f.QuadPart;
    g_hasCounter = true;
  } else {
    g_frequency = 1000;
    g_hasCounter = false;
  }
  Ticks();
#if defined(__x86_64__)
  g_tscStamps = g_hasCounter && InvariantTsc();
  if (g_tscStamps) TscRate().Start();
#endif
}

}  // namespace timing_detail

using namespace timing_detail;

DWORD MsgWait(DWORD count, const w32::HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
              DWORD flags) {
  return w32::MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask, flags);
}

BOOL QueueEmpty() {
  if (w32::GetQueueStatus(w32::QS_ALLINPUT) & 0xFFFF) return 0;
  w32::MSG msg{};
  if (w32::PeekMessageW(&msg, nullptr, 0, 0, w32::PM_NOREMOVE)) return 0;
  return 1;
}

DWORD TickCount() { return w32::GetTickCount(); }

ULONGLONG TickCount64() {
  return Ticks().ExtendNow([]() -> DWORD { return w32::GetTickCount(); });
}

BOOL HasPerfCounter() { return g_hasCounter ? 1 : 0; }

LONGLONG CounterFrequency() { return g_frequency; }

LONGLONG ReadCounter() {
  if (g_hasCounter) {
    w32::LARGE_INTEGER c{};
    if (w32::QueryPerformanceCounter(&c)) return c.QuadPart;
  }
  return static_cast<LONGLONG>(TickCount64());
}

LONGLONG CounterElapsed(LONGLONG& stamp) {
  LONGLONG now = ReadCounter();
  LONGLONG d = now - stamp;
  stamp = now;
  return d;
}

LONGLONG ReadIntervalStamp() {
#if defined(__x86_64__)
  if (g_tscStamps) return ReadTsc();
#endif
  return ReadCounter();
}

LONGLONG IntervalTicks(LONGLONG start, LONGLONG end) {
  const LONGLONG d = end - start;
  if (d <= 0) return 0;
#if defined(__x86_64__)
  if (g_tscStamps) return TscRate().Convert(d, end);
#endif
  return d;
}

LONGLONG CounterToMs(LONGLONG ticks) { return TicksToMs(ticks, g_frequency); }

double CounterToMsReal(LONGLONG ticks) { return static_cast<double>(ticks) * 1000.0 / g_frequency; }

double CounterToSeconds(LONGLONG ticks) { return static_cast<double>(ticks) / g_frequency; }

}  // namespace rtbase
