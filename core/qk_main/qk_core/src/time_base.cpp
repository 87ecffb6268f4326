// The process's time base: the day clock, the drift estimator that runs on
// a worker's timer, the published correction and the time-change broadcast.
#include "qk_core/time_base.h"

#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "qk_core/core.h"
#include "qk_ipc/registry.h"
#include "rtbase/timing.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "w32/timer.h"
#include "w32/window.h"

namespace qk_core {

// Set by CreateTimeDriftAdjuster after Init has succeeded and cleared by DisposeTimeDriftAdjuster
// before the object is freed, so readers have to allow for null.
std::atomic<CTimeDriftAdjuster*> PTimeDriftAdjuster{nullptr};

namespace {

constexpr char kTdaSection[] = "Core";
constexpr char kTdaDebugInfo[] = "Debug Info";
constexpr DWORD kTdaTraceEnabled = 1u << 0;

constexpr LONGLONG kDayMs = 86400000;
constexpr double kSecondsPerDay = 86400;
// Estimator: samples before the first estimate, the ticks to wait at
// least, and the drift (ms) the first wait lets grow.
constexpr double kFirstEstimateSamples = 32;
constexpr DWORD kMinFirstWaitTicks = 15;
constexpr double kFirstWaitDriftMs = 220;
constexpr DWORD kStartTicks = 5;
// The running average: its weight, the weight kept after the first
// estimate, the share of the sum kept then, and the sample limits.
constexpr double kAverageWeight = 512;
// This is 512 / 5, matching the divisor below: a full sum of 512 samples cut to a fifth and
// divided by 102.4 gives the same average, but new samples then weigh five times as much.
constexpr double kRestartWeight = 102.4;
constexpr double kRestartDivisor = 5;
constexpr double kLimitJump = 2500;
constexpr double kLimitRestart = 250;
// Corrections: the drift (ms) between two, and the bounds of the wait.
constexpr double kCheckDriftMs = 1100;
constexpr double kEarlyWeight = 128;
constexpr DWORD kMaxEarlyCheckMs = 64 * kEstimateTickMs;
constexpr DWORD kMaxCheckMs = 640 * kEstimateTickMs;
constexpr DWORD kMinCheckMs = 2 * kEstimateTickMs;
constexpr std::size_t kTdaTraceHigh = 511;

// trunc(|value|) as an unsigned count within [low, high]; values beyond
// (an infinite or undefined quotient of a zero average) give fallback.
DWORD ClampedCount(double value, double low, double high, DWORD fallback) {
  const double a = std::fabs(value);
  // Tested before the comparisons because a NaN fails both of them and would reach the cast, which
  // is undefined for such values.
  if (!std::isfinite(a)) return fallback;
  if (a < low) return static_cast<DWORD>(low);
  if (a > high) return static_cast<DWORD>(high);
  return static_cast<DWORD>(a);
}

}  // namespace

TTimeBaseClocks SystemClocks() {
  TTimeBaseClocks c;
  c.TickCount = [] { return rtbase::TickCount64(); };
  c.Counter = [] { return rtbase::ReadCounter(); };
  c.CounterSeconds = [](LONGLONG ticks) { return rtbase::CounterToSeconds(ticks); };
  c.TimeOfDayMs = [] { return static_cast<DWORD>(vcore::GetTimeMS()); };
  // The time base is reset before the windows re-align to it, as the
  // project manager does on WM_TIMECHANGE.
  c.BroadcastTimeChange = [] {
    // With broadcast false this call takes the adjuster's Lock, which is not recursive, so the
    // callback must run with that lock free.
    if (CTimeDriftAdjuster* t = PTimeDriftAdjuster.load()) t->ResetTimeBase(false, true, false);
    w32::PostMessageW(w32::HWND_BROADCAST, WM_TIMECHANGE, 0, 0);
  };
  return c;
}

CTimeDriftAdjuster::CTimeDriftAdjuster(TTimeBaseClocks clocks) : clocks_(std::move(clocks)) {}

DWORD CTimeDriftAdjuster::Init() {
  DWORD debug = 0;
  // TraceFlags takes the registry value when its lowest bit is set; otherwise the other bits have
  // no effect either.
  if (qk_ipc::GetCURdkRegistryData(sizeof kTdaSection - 1, kTdaSection, sizeof kTdaDebugInfo - 1, kTdaDebugInfo,
                                   qk_ipc::rdkCardinal4, &debug) &&
      (debug & kTdaTraceEnabled))
    TraceFlags = debug;
  return vwthread::CWorker::Init(nullptr, vwthread::wfLargeThread);
}

void CTimeDriftAdjuster::Done() { vwthread::CWorker::Done(); }

void CTimeDriftAdjuster::ThreadInitialize() {
  const w32::HWND h = Hwnd();
  // The exchange hands the old id to one caller and leaves 0 behind, so a timer is not killed
  // twice and a repeated initialization does not leave an earlier one running.
  if (const qk::UINT_PTR id = TimerId.exchange(0)) w32::KillTimer(h, id);
  TimerId.store(w32::SetTimer(h, kTimeBaseTimerId, kEstimateTickMs, nullptr));
  vwthread::CWorker::ThreadInitialize();
}

void CTimeDriftAdjuster::ThreadFinalize() {
  if (const qk::UINT_PTR id = TimerId.exchange(0)) w32::KillTimer(Hwnd(), id);
  vwthread::CWorker::ThreadFinalize();
}

bool CTimeDriftAdjuster::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  if (vwthread::CWorker::ReceiveMsg(msg, wParam, lParam, result)) return true;
  // The test for 0 matters while no timer is set: TimerId is then 0 too, and a message with a zero
  // id would match it.
  if (msg != w32::WM_TIMER || wParam == 0 || wParam != TimerId.load()) return false;
  Tick();
  result = 0;
  return true;
}

// Runs one estimator step per timer message. Once there are enough samples, NextCheck is counted
// down by one interval per tick, and a new correction is computed when less than one interval is
// left.
void CTimeDriftAdjuster::Tick() {
  bool broadcast = false;
  {
    std::lock_guard<std::mutex> guard(Lock);
    if (EstimateStep()) {
      if (NextCheck >= kEstimateTickMs) NextCheck -= kEstimateTickMs;
      else ComputeCorrection();
    }
    // The request is taken and cleared under the lock, so one outlier leads to one broadcast.
    broadcast = broadcastPending_;
    broadcastPending_ = false;
  }
  // Outside the lock: the receivers reset the time base.
  if (broadcast) ResetTimeBase(true, true, false);
}

// Turns the time of day, which falls back to 0 at midnight, into a clock that keeps growing. From
// 86399000 to 500 the step is 500 - 86399000 + 86400000 = 1500 ms. A smaller reading counts as one
// midnight, so calls must come at least daily and a clock that is set back needs a reset. The
// caller holds Lock.
LONGLONG CTimeDriftAdjuster::DayClockLocked() {
  const DWORD a = clocks_.TimeOfDayMs();
  const LONGLONG step = a < LastDayMs ? static_cast<LONGLONG>(a) - LastDayMs + kDayMs : a - LastDayMs;
  DayClock_ += step;
  LastDayMs = a;
  return DayClock_;
}

LONGLONG CTimeDriftAdjuster::DayClock() {
  std::lock_guard<std::mutex> guard(Lock);
  return DayClockLocked();
}

bool CTimeDriftAdjuster::GetCorrection(DWORD& version, LONGLONG& correction) {
  // This check spares callers the lock while nothing has changed. The version is read again under
  // the lock, where it is also raised, so the version and the correction handed out belong
  // together.
  if (version == Version.load()) return false;
  std::lock_guard<std::mutex> guard(Lock);
  version = Version.load();
  correction = Correction;
  return true;
}

// With broadcast set, the other two arguments are not used: the state changes when the callback
// comes back with broadcast false. It must be called without Lock held on either path.
void CTimeDriftAdjuster::ResetTimeBase(bool broadcast, bool reset, bool clearAverage) {
  if (broadcast) {
    if (clocks_.BroadcastTimeChange) clocks_.BroadcastTimeChange();
    return;
  }
  std::lock_guard<std::mutex> guard(Lock);
  ResetLocked(reset, clearAverage);
}

void CTimeDriftAdjuster::ResetLocked(bool reset, bool clearAverage) {
  if (reset) {
    TraceSigned(tdaEvents, "TDA: time reset", 0);
    // With both values at 0, the next DayClockLocked returns the plain time of day, which is what
    // ResetOffset was taken against. Drift therefore starts from zero after a reset.
    LastDayMs = 0;
    DayClock_ = 0;
    ElapsedSeconds = 0;
    ResetOffset = static_cast<LONGLONG>(clocks_.TickCount()) - clocks_.TimeOfDayMs();
    ResetStamp = clocks_.Counter();
    Correction = 0;
    // The estimator skips the start ticks and goes on with choosing its wait. The average survives
    // unless clearAverage is set, so a time change does not discard the learned rate.
    State = 2;
  }
  if (clearAverage) {
    DriftSum = 0;
    SampleCount = 0;
  }
  // Raised even when nothing was cleared, so that each holder of an older version fetches the
  // correction again.
  Version.fetch_add(1);
}

double CTimeDriftAdjuster::GetDriftPerDay() {
  std::lock_guard<std::mutex> guard(Lock);
  // The average is in ms of drift per second, so 0.01 gives 864 ms per day.
  return SampleCount != 0 ? DriftSum / SampleCount * kSecondsPerDay : 0;
}

void CTimeDriftAdjuster::SetTimerResolution(DWORD mode, bool hardRealTime) {
  // The kernel timer resolution cannot be asked for here: the saved and
  // current resolutions stay unknown (0).
  (void)mode;
  (void)hardRealTime;
}

void CTimeDriftAdjuster::RestoreTimerResolution() {}

// A state machine advanced once per tick, with Lock held: 0 clears the average, 1 lets the start
// ticks pass and resets the time base, 2 chooses a wait, 3 counts it down and 4 takes a sample per
// tick. It returns true in state 4 alone, once the average holds more than 32 samples; from an
// empty average that is the 33rd.
bool CTimeDriftAdjuster::EstimateStep() {
  if (State != 4) TraceUnsigned(tdaStates, "TDA: state", State);
  switch (State) {
    case 0:
      ResetLocked(false, true);
      Counter = 0;
      State = 1;
      return false;
    case 1:
      if (++Counter >= kStartTicks) {
        std::this_thread::yield();
        ResetLocked(true, false);
      }
      return false;
    case 2:
      if (SampleCount < kFirstEstimateSamples) {
        Counter = kMinFirstWaitTicks;
      } else {
        const double x = DriftSum / SampleCount;
        // A larger average drift gives a shorter wait, but not less than 15 ticks; a zero average
        // makes the quotient infinite and falls back to 15.
        Counter = ClampedCount(kFirstWaitDriftMs / x / kEstimateTickMs, kMinFirstWaitTicks, 0xFFFFFFFF,
                               kMinFirstWaitTicks);
        SampleCount = kRestartWeight;
        DriftSum = DriftSum / kRestartDivisor;
      }
      State = 3;
      TraceUnsigned(tdaEvents, "TDA: WaitGetFirstEstimate with", Counter);
      return false;
    case 3:
      // A count of 0 is tested first because decrementing it would wrap the unsigned counter to
      // its maximum.
      if (Counter == 0 || --Counter == 0) State = 4;
      return false;
    default:
      break;
  }
  const LONGLONG t = static_cast<LONGLONG>(clocks_.TickCount());
  const LONGLONG d = DayClockLocked();
  ElapsedSeconds = clocks_.CounterSeconds(clocks_.Counter() - ResetStamp);
  // No time since the reset: no rate to sample yet.
  if (!(ElapsedSeconds > 0)) return SampleCount > kFirstEstimateSamples;
  // Drift rate since the reset in ms per second. With ticks 5000000 and time of day 36000000 at
  // the reset, the offset is -31000000; ten seconds later, ticks 5010000 and day clock 36010020
  // give -20 / 10 = -2.
  double dC = static_cast<double>(t - d - ResetOffset) / ElapsedSeconds;
  if (SampleCount > 0) TraceReal(tdaStates, "TDA: AV", DriftSum / SampleCount);
  TraceReal(tdaStates, "TDA: dC", dC);
  if (SampleCount >= kAverageWeight) {
    // From here to the multiplication by 511, DriftSum holds the average itself, and both limits
    // are relative to it: for an average of 0.01 they are 25 and 2.5 ms per second.
    DriftSum = DriftSum / kAverageWeight;
    if (std::fabs(dC) > std::fabs(kLimitJump * DriftSum)) {
      TraceSigned(tdaEvents, "TDA: dCorrection over limit 1", 0);
      broadcastPending_ = true;
      // The outlier is replaced by the average, so 511 shares plus this one leave the average as
      // it was.
      dC = DriftSum;
    } else if (std::fabs(dC) > std::fabs(kLimitRestart * DriftSum)) {
      dC = DriftSum;
      TraceSigned(tdaEvents, "TDA: dCorrection over limit 2", 0);
      State = 2;
    }
    // Drops one average share to make room for the new sample, which keeps the weight at 512 and
    // lets old samples fade.
    DriftSum = DriftSum * (kAverageWeight - 1);
  } else {
    SampleCount += 1;
  }
  DriftSum += dC;
  return SampleCount > kFirstEstimateSamples;
}

// Called with Lock held and more than 32 samples, so the division is by a nonzero count. The
// correction is the average rate times the time since the reset: 0.01 over 1270 s is 12.7, and
// adding 0.5 before truncation gives 13.
void CTimeDriftAdjuster::ComputeCorrection() {
  Version.fetch_add(1);
  const double x = DriftSum / SampleCount;
  const double c = std::trunc(x * ElapsedSeconds + 0.5);
  Correction = std::isfinite(c) ? static_cast<LONGLONG>(c) : 0;
  TraceSigned(tdaEvents, "TDA: new correction", Correction);
  // A young average gets the shorter upper bound, so its correction is renewed sooner. A zero
  // average makes the quotient below infinite and takes this bound as well.
  const double high = SampleCount < kEarlyWeight ? kMaxEarlyCheckMs : kMaxCheckMs;
  NextCheck = ClampedCount(kCheckDriftMs / x, kMinCheckMs, high, static_cast<DWORD>(high));
  TraceUnsigned(tdaEvents, "TDA: next check after", NextCheck);
}

CTimeDriftAdjuster::TSnapshot CTimeDriftAdjuster::Snapshot() {
  std::lock_guard<std::mutex> guard(Lock);
  return {State, Counter, DriftSum, SampleCount, NextCheck, Correction, Version.load()};
}

// Overwrites the estimator's state but leaves Version and Correction alone, so readers notice
// nothing until the next correction or reset.
void CTimeDriftAdjuster::SetEstimate(DWORD state, DWORD counter, double driftSum, double sampleCount) {
  std::lock_guard<std::mutex> guard(Lock);
  State = state;
  Counter = counter;
  DriftSum = driftSum;
  SampleCount = sampleCount;
}

void CTimeDriftAdjuster::Trace(const char* text, const char* number) {
  char line[kTdaTraceHigh + 1];
  // A longer text is cut to 511 characters and still terminated.
  std::snprintf(line, sizeof line, "%s: %s", text, number);
  dbgcon::WriteStr(line);
  dbgcon::WriteLn();
}

void CTimeDriftAdjuster::TraceSigned(DWORD bit, const char* text, long long value) {
  if (!(TraceFlags & bit)) return;
  char n[32];
  std::snprintf(n, sizeof n, "%lld", value);
  Trace(text, n);
}

void CTimeDriftAdjuster::TraceUnsigned(DWORD bit, const char* text, DWORD value) {
  if (!(TraceFlags & bit)) return;
  char n[16];
  std::snprintf(n, sizeof n, "%u", value);
  Trace(text, n);
}

void CTimeDriftAdjuster::TraceReal(DWORD bit, const char* text, double value) {
  if (!(TraceFlags & bit)) return;
  char n[40];
  std::snprintf(n, sizeof n, "%.15g", value);
  Trace(text, n);
}

// --- The process's time base -------------------------------------------------------------

namespace {
std::mutex gCreateLock;
}

CTimeDriftAdjuster* CreateTimeDriftAdjuster() { return CreateTimeDriftAdjuster(SystemClocks()); }

// The lock lets concurrent callers end up with one instance. If one exists it is returned and the
// clocks passed in are ignored. Null means that Init failed; nothing has been published then.
CTimeDriftAdjuster* CreateTimeDriftAdjuster(TTimeBaseClocks clocks) {
  std::lock_guard<std::mutex> guard(gCreateLock);
  if (CTimeDriftAdjuster* t = PTimeDriftAdjuster.load()) return t;
  auto* t = utilkit::StorageNew<CTimeDriftAdjuster>(std::move(clocks));
  if (t->Init() != 0) {
    t->DelayedDoneAndFree(true, true);
    return nullptr;
  }
  PTimeDriftAdjuster.store(t);
  SetTimeBase(t);
  return t;
}

void DisposeTimeDriftAdjuster() {
  std::lock_guard<std::mutex> guard(gCreateLock);
  // Both published pointers are withdrawn before the object is released. The time base is cleared
  // only if it is still this object, so one set by someone else stays.
  CTimeDriftAdjuster* t = PTimeDriftAdjuster.exchange(nullptr);
  if (!t) return;
  if (TimeBase() == t) SetTimeBase(nullptr);
  t->DelayedDoneAndFree(true, true);
}

}  // namespace qk_core
