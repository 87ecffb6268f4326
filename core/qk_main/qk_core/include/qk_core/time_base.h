// The process's time base: a monotonic day clock built from the wall-clock
// time of day, an estimator of the tick count's drift against it, and the
// correction in ms that the core adds to day-aligned due times.
//
// Ownership: one object a process, made by CreateTimeDriftAdjuster (the
// core's set-up calls it when no time base is installed) and released by
// DisposeTimeDriftAdjuster; PTimeDriftAdjuster refers to it in between.
// Threads: the estimator runs on the worker's thread (a timer of its hidden
// window on the default dispatcher, every kEstimateTickMs); DayClock,
// GetCorrection, ResetTimeBase and GetDriftPerDay may be called on any
// thread. All fields are guarded by one lock, taken for a few instructions.
// Errors: none; the resolution operations do nothing on this platform (the
// native kernel timer calls do not exist here).
#pragma once

#include <functional>
#include <mutex>

#include "ipclink/wthread.h"
#include "qk_core/host.h"

namespace qk_core {

using qk::ULONGLONG;

// The estimator's timer: identifier and period (ms).
inline constexpr qk::UINT_PTR kTimeBaseTimerId = 2279;
inline constexpr DWORD kEstimateTickMs = 1567;

// Trace bits of the "Debug Info" value the time base uses.
inline constexpr DWORD tdaEvents = 1u << 7;
inline constexpr DWORD tdaStates = 1u << 8;

// The clocks the time base reads; tests replace them.
struct TTimeBaseClocks {
  std::function<ULONGLONG()> TickCount;             // ms, monotonic
  std::function<LONGLONG()> Counter;                // high-resolution counter
  std::function<double(LONGLONG)> CounterSeconds;   // counter ticks in seconds
  std::function<DWORD()> TimeOfDayMs;               // local ms since midnight
  // Delivers WM_TIMECHANGE to the process's windows that handle it.
  std::function<void()> BroadcastTimeChange;
};

// The platform's clocks; the broadcast resets the time base and posts
// WM_TIMECHANGE to every top-level window of the process (the cores' among
// them), as the platform does when the wall clock is set.
TTimeBaseClocks SystemClocks();

class CTimeDriftAdjuster : public vwthread::CWorker, public CTimeBase {
 public:
  explicit CTimeDriftAdjuster(TTimeBaseClocks clocks);

  // Reads the trace flags and starts the worker (and with it the
  // estimator's timer) on the default dispatcher; 0 or the worker's status.
  DWORD Init();
  void Done() override;
  bool ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  void ThreadInitialize() override;
  void ThreadFinalize() override;

  // CTimeBase.
  LONGLONG DayClock() override;
  bool GetCorrection(DWORD& version, LONGLONG& correction) override;

  // broadcast: only announce a time change. Otherwise reset restarts the
  // day clock, the correction and the estimate (state 2); clearAverage
  // drops the drift average. Both count a new version.
  void ResetTimeBase(bool broadcast, bool reset, bool clearAverage);
  // The average drift in ms a day (0 without samples).
  double GetDriftPerDay();
  // Kernel timer resolution for a run: nothing to set on this platform.
  void SetTimerResolution(DWORD mode, bool hardRealTime);
  void RestoreTimerResolution();

  // One tick of the estimator's timer: what WM_TIMER runs on the worker's
  // thread (open so that tests drive the estimator without waiting).
  void Tick();

  // Estimator state, for the status window and tests.
  struct TSnapshot {
    DWORD State;
    DWORD Counter;
    double DriftSum;
    double SampleCount;
    DWORD NextCheck;
    LONGLONG Correction;
    DWORD Version;
  };
  TSnapshot Snapshot();
  // Sets the estimator's state (tests start it in a chosen state).
  void SetEstimate(DWORD state, DWORD counter, double driftSum, double sampleCount);

 private:
  bool EstimateStep();
  void ComputeCorrection();
  void ResetLocked(bool reset, bool clearAverage);
  LONGLONG DayClockLocked();
  void Trace(const char* text, const char* number);
  void TraceSigned(DWORD bit, const char* text, long long value);
  void TraceUnsigned(DWORD bit, const char* text, DWORD value);
  void TraceReal(DWORD bit, const char* text, double value);

  TTimeBaseClocks clocks_;
  std::mutex Lock;
  DWORD TraceFlags = 0;
  DWORD CurrentResolution = 0;
  DWORD SavedResolution = 0;
  LONGLONG DayClock_ = 0;
  DWORD LastDayMs = 0;
  DWORD State = 0;
  DWORD Counter = 0;
  LONGLONG ResetOffset = 0;
  LONGLONG ResetStamp = 0;
  double ElapsedSeconds = 0;
  double DriftSum = 0;
  double SampleCount = 0;
  DWORD NextCheck = 0;
  std::atomic<qk::UINT_PTR> TimerId{0};
  LONGLONG Correction = 0;
  std::atomic<DWORD> Version{0};
  bool broadcastPending_ = false;  // a time change to announce once the lock is free
};

// The process's time base (null before creation and after disposal).
extern std::atomic<CTimeDriftAdjuster*> PTimeDriftAdjuster;
// Creates and starts the process's time base with the given clocks (the
// system's when none are given) and installs it as the core's time base;
// an existing one is kept.
CTimeDriftAdjuster* CreateTimeDriftAdjuster();
CTimeDriftAdjuster* CreateTimeDriftAdjuster(TTimeBaseClocks clocks);
// Uninstalls and releases it.
void DisposeTimeDriftAdjuster();

}  // namespace qk_core
