// The runtime core of a running application: qk_core::CCore.
//
// The core lives on the GUI thread as an event handler with its own window.
// A timing thread decides when a time step is due and posts the step
// messages to that window; the core's handler then runs the state machine
// of the step: it writes the outputs left from the previous step, lets the
// queued instruments prepare (marking the values they read), asks the data
// communicators to request the marked inputs, waits for them, activates
// the instruments one by one and writes the step's outputs. The handler
// never waits: an unfinished input or output cycle hands its time-out to
// the timing thread (StartWait) and returns to the message loop; the step
// goes on when a completion (1284, 1285) or time-out (1288) message comes.
//
// Ownership: the core owns its window, locks, events, tracker array and
// activation table. It does not own its host (the compiler), the trackers
// or the instruments; trackers are forgotten before the core's Done.
//
// Threads: the state machine, the instruments' PrepareActivate and
// Activate and every tracker call run on the GUI thread. Other threads
// (drivers, communicator workers, the timing thread) reach the core only
// through ActivateInstrument, WakeUp, ChangeFlags, the communicators'
// notifications and the events. IOLock guards the communicators'
// notification bits and the core's communicator lists, ActivationLock the
// activation records' reasons and the queue, FlagsLock changes of Flags
// from other threads (Flags itself is atomic, so reads need no lock).
//
// Errors: run-time errors go to the project manager (qk_main::RuntimeError,
// qk_main::AddLogError); Initialize answers false with a Czech text.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "qk/types.h"
#include "qk_core/communicator.h"
#include "qk_core/host.h"
#include "qk_net/utc.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "w32/handle.h"
#include "w32/sync.h"

namespace qk_core {

using qk::LPARAM;
using qk::LRESULT;
using qk::UINT;
using qk::WPARAM;

// "none" of the 64-bit times.
inline constexpr LONGLONG kNever = 0x7FFFFFFFFFFFFFFFLL;

// a + b, or kNever when either is kNever or the sum overflows.
inline LONGLONG AddTimes(LONGLONG a, LONGLONG b) {
  LONGLONG r = 0;
  if (a == kNever || b == kNever || __builtin_add_overflow(a, b, &r)) return kNever;
  return r;
}
inline LONGLONG EarlierTime(LONGLONG a, LONGLONG b) { return a < b ? a : b; }

// --- Window messages ------------------------------------------------------------
using w32::WM_TIMECHANGE;
using w32::WM_TIMER;
inline constexpr UINT WM_FIRSTTIMEISON = 1281;
inline constexpr UINT WM_TIMEISON = 1282;
inline constexpr UINT WM_TERMINATETIMEISON = 1283;
inline constexpr UINT WM_INPUTFINALIZED = 1284;
inline constexpr UINT WM_OUTPUTFINALIZED = 1285;
inline constexpr UINT WM_INPUTOOBDATA = 1286;
inline constexpr UINT WM_IOTIMEOUT = 1288;
inline constexpr UINT WM_TIMINGDONE = 1289;
inline constexpr UINT WM_WAKEUP = 1290;
inline constexpr UINT WM_ISALIVERESULT = 1291;

// --- States -----------------------------------------------------------------------
inline constexpr std::int32_t clsIdle = 1;
inline constexpr std::int32_t clsFirstTimeStep = 4;
inline constexpr std::int32_t clsTimeStep = 5;
inline constexpr std::int32_t clsPrepareActivate = 6;
inline constexpr std::int32_t clsDataPrepared = 7;
inline constexpr std::int32_t clsInputRequest = 8;
inline constexpr std::int32_t clsDataMeasured = 9;
inline constexpr std::int32_t clsActivate = 11;
inline constexpr std::int32_t clsOutputRequest = 12;
inline constexpr std::int32_t clsDataWritten = 13;
inline constexpr std::int32_t clsTimeStepFinished = 14;

// --- Flags bits ---------------------------------------------------------------------
inline constexpr DWORD cfOutputPending = 1u << 0;
inline constexpr DWORD cfWaitOutput = 1u << 1;
inline constexpr DWORD cfInputPending = 1u << 2;
inline constexpr DWORD cfWaitInput = 1u << 3;
inline constexpr DWORD cfOutputTimedOut = 1u << 4;
inline constexpr DWORD cfInputTimedOut = 1u << 7;
inline constexpr DWORD cfLate = 1u << 8;
inline constexpr DWORD cfHasStartup = 1u << 12;
inline constexpr DWORD cfHasTerminate = 1u << 13;
inline constexpr DWORD cfBlinkTimer = 1u << 14;
inline constexpr DWORD cfResolveLater = 1u << 18;
inline constexpr DWORD cfClockAnomaly = 1u << 19;
inline constexpr DWORD cfWakeAsync = 1u << 20;
inline constexpr DWORD cfStepOut = 1u << 21;       // a time-step message is out
inline constexpr DWORD cfDueChanged = 1u << 22;    // EarliestDue changed
inline constexpr DWORD cfIdleWait = 1u << 23;      // the timing thread waits for the next step
inline constexpr DWORD cfWakeUpPosted = 1u << 24;
inline constexpr DWORD cfWakePending = 1u << 25;
inline constexpr DWORD cfStopRequested = 1u << 26;
inline constexpr DWORD cfStopping = 1u << 27;
inline constexpr DWORD cfStopped = 1u << 28;
inline constexpr DWORD cfStopThread = 1u << 29;
inline constexpr DWORD cfThreadStarted = 1u << 30;
inline constexpr DWORD cfRunning = 1u << 31;
inline constexpr DWORD kCoreInitialFlags = cfResolveLater;

// --- Options bits ---------------------------------------------------------------------
inline constexpr DWORD ooSoftRealTime = 1u << 0;  // hard_real_time is off
inline constexpr DWORD ooCatchUp = 1u << 1;  // run every time step (core.AllTimeSteps switches it)
inline constexpr DWORD ooSkipInitOutputs = 1u << 2;
inline constexpr DWORD ooDataDriven = 1u << 3;
inline constexpr DWORD ooTimeErrorLimit = 1u << 4;
inline constexpr DWORD ooDecimalCodes = 1u << 5;
inline constexpr DWORD kCoreInitialOptions = 0x80000007;

// --- TraceFlags bits -------------------------------------------------------------------
inline constexpr DWORD tfEnabled = 1u << 0;       // "Debug Info" counts only with this bit
inline constexpr DWORD tfInstruments = 1u << 1;
inline constexpr DWORD tfStates = 1u << 2;
inline constexpr DWORD tfIO = 1u << 3;

// --- Activation record flags --------------------------------------------------------------
inline constexpr DWORD arReasonMask = 0x70C1F;
inline constexpr DWORD arReasonTimer = 1u << 0;
inline constexpr DWORD arReasonInstrument = 1u << 1;
inline constexpr DWORD arReasonDriverException = 1u << 2;
inline constexpr DWORD arReasonContinuation = 1u << 3;
inline constexpr DWORD arReasonData = 1u << 4;
inline constexpr DWORD arLagging = 1u << 5;
inline constexpr DWORD arDelayedReason = 1u << 16;
inline constexpr DWORD arPriority = 1u << 17;
inline constexpr DWORD arAfterBase = 1u << 18;
inline constexpr DWORD arOverTimeLimit = 1u << 19;
inline constexpr DWORD arPrepared = 1u << 20;
inline constexpr DWORD arStarted = 1u << 21;
inline constexpr DWORD arEveryStep = 1u << 22;
inline constexpr DWORD arRepeating = 1u << 27;
inline constexpr DWORD arDelayed = 1u << 28;
inline constexpr DWORD arBlinking = 1u << 29;
inline constexpr DWORD arTimed = 1u << 30;
inline constexpr DWORD arQueued = 1u << 31;
// The reasons handed to an instrument: the record's bits under this mask
// and the core's late bit.
inline constexpr DWORD arHandedReasons = 0x6FF;
// What an instrument done for the step keeps (prepared pass) and what a
// finished activation keeps (the queued bit goes too).
inline constexpr DWORD arKeepAfterPrepare = 0xFFC8F320;
inline constexpr DWORD arKeepAfterActivate = 0x7FC8F320;

// Limits of Initialize.
inline constexpr DWORD kMaxTrackers = 17318416;
inline constexpr DWORD kMaxInstruments = 33554431;

// The framework event the timing-error box sends to the core when closed.
inline constexpr std::uint32_t kCommandEvent = 4096;
inline constexpr std::uint32_t kTimingBoxClosed = 18171;
// The status window refresh timer's event.
inline constexpr std::uint32_t kTimerEvent = 0x8000;

// A blink link or rate of a record that is in no blink list.
inline constexpr DWORD kNoBlink = 0xFFFFFFFF;
inline constexpr DWORD kBlinkLinkMask = 0xFFFFFF;  // the link; kBlinkLinkMask itself: the end
inline constexpr DWORD kBlinkLeaving = 0x80;       // in the rate byte: leaves at its next off phase
// The window timer of blinking.
inline constexpr qk::UINT_PTR kBlinkTimerId = 14;

// Options bits of the time base's corrections.
inline constexpr DWORD ooApplyRCorrection = 1u << 30;
inline constexpr DWORD ooApplyACorrection = 1u << 31;

// Record flags set on termination; the instrument's timer flag that skips
// missed periods.
inline constexpr DWORD arTerminated = 1u << 9;
inline constexpr DWORD arDelayedFired = 1u << 11;
inline constexpr DWORD tifSkipMissed = 1u << 2;

// The framework event that ends the stop request's dispatch loop.
inline constexpr std::uint32_t kStopLoopEventKind = 1;
inline constexpr std::uint32_t kStopLoopEventCode = 140032;
// The busy box of a stopping application shows after this many ms.
inline constexpr DWORD kBusyBoxDelayMs = 5000;

// One activation record per instrument.
struct TActivationRecord {
  DWORD Flags = 0;
  DWORD PendingReasons = 0;
  DWORD AReasons = 0;
  CKernelInstrument* Instrument = nullptr;
  ULONGLONG PreparedCount = 0;
  LONGLONG ActionTime = 0;
  LONGLONG PaintTime = 0;
  ULONGLONG ActivationCount = 0;
  ULONGLONG LagCount = 0;
  LONGLONG LagTime = 0;
  DWORD LastExceptionStep = 0xFFFFFFFF;
  LONGLONG RNext = kNever;
  LONGLONG ANext = kNever;
  LONGLONG ROffset = kNever;
  LONGLONG RPeriod = kNever;
  DWORD ARepeat = 0;
  LONGLONG APeriod = kNever;
  std::int32_t TimedNext = -1;
  std::int32_t QueuePrev = -1;
  std::int32_t QueueNext = -1;
  DWORD BlinkLinkRate = kNoBlink;  // link in the low 24 bits, rate in the high byte
};

class CCore;
class CKernelStatusWindow;

// The timing-error message box: the framework's box left open (modeless),
// three lines, the exclamation icon; headless its text goes to the log.
// Its buttons hide it and queue the closing event to the core (event 4096,
// code 18171), which then deletes it outside the box's own event handling.
class CTimingErrorBox : public vwin::CMessageBox {
 public:
  // Builds the box with the texts; single: one button (set 1), else set 3.
  void Init(const char* title, const char* line1, const char* line2, const char* line3, bool single,
            CCore* core);
  // Shows the box in front of the application's windows.
  void Show() override;
  // A command event with code 4, 5 or 6 (its buttons) closes the box;
  // every other event goes to the framework's box.
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t ButtonSet() const { return buttons_; }
  const char* Title() const { return title_.c_str(); }
  const char* Line(int i) const { return lines_[i].c_str(); }

 private:
  CCore* core_ = nullptr;
  std::string title_;
  std::string lines_[3];
};

class CCore : public view::CEventHandler {
 public:
  CCoreHost* Compiler = nullptr;
  std::int32_t State = clsIdle;
  std::atomic<DWORD> Flags{0};
  std::atomic<DWORD> Options{0};  // SetCatchUp may change it while the timing thread reads it
  DWORD TraceFlags = 0;
  DWORD TrackerCount = 0;
  DWORD TrackerCapacity = 0;
  DWORD InstrumentCount = 0;
  DWORD TimedCount = 0;
  DWORD RecordCapacity = 0;
  CTimeStepTracker** Trackers = nullptr;
  TActivationRecord* Records = nullptr;
  CDataCommunicator* InputListHead = nullptr;
  CDataCommunicator* InputListTail = nullptr;
  CDataCommunicator* OutputListHead = nullptr;
  CDataCommunicator* OutputListTail = nullptr;
  std::int32_t TimedHead = -1, TimedTail = -1;
  std::int32_t QueueHead = -1, QueueTail = -1;
  std::int32_t PassEnd = -1;
  std::int32_t SpecialA = -1, SpecialB = -1;
  std::int32_t ReferenceRecord = -1;
  std::int32_t BlinkHead = -1, BlinkTail = -1;
  DWORD BlinkInterval = 0xFFFFFFFF;
  std::int32_t BlinkTimerId = -1;
  DWORD BlinkPhase = 0;
  CTimingErrorBox* TimingErrorBox = nullptr;
  CKernelStatusWindow* StatusWindow = nullptr;
  qk_def::TUTCStamp StepUTCStamp{qk_def::kNoTime, 0, 0, 0};
  TStepTimeVariables StepVars{};
  DWORD DateStep = 0xFFFFFFFF;
  LONGLONG RunStartTime = kNever, RunStartDayTime = kNever, BaseTime = kNever, BaseDayTime = kNever;
  LONGLONG DayOffset = kNever, BaseCorrection = 0, CurrentCorrection = 0;
  DWORD CorrectionVersion = 0xFFFFFFFF;
  LONGLONG RCorrection = 0, ACorrection = 0;
  LONGLONG StepTime = kNever;
  LONGLONG NextStepTime = kNever, AfterBase = kNever;
  LONGLONG OnTimeMoment = kNever, Lateness = kNever;
  DWORD PaintTimeLimit = 0xFFFFFFFF;
  LONGLONG InstrumentTimeLimit = 0xFFFFFFFF;
  DWORD WaitTimeoutMS = 0;
  LONGLONG InstrumentStepTime = 0;
  LONGLONG EarliestDue = kNever;
  std::int32_t ActivatedIndex = -1;
  std::atomic<ULONGLONG> SequenceNumber{0};
  // Tracker and idle work time are added by the GUI thread, the timing
  // thread and the data sources' threads (a remote client's finished
  // requests): atomic counters.
  std::atomic<LONGLONG> IdleWorkTime{0}, TrackerTime{0};
  // The status window reads the statistics on the GUI thread while the
  // timing thread adds to them (and both threads add to the latency and
  // the idle-wait time): the ones the timing thread touches are atomic.
  LONGLONG InstrumentTime = 0, BetweenStepsTime = 0;
  std::atomic<LONGLONG> WaitTime{0}, MessageLatency{0};
  std::atomic<LONGLONG> StepStamp{0};
  std::atomic<LONGLONG> WindowsEventTime{0}, StepLengthSum{0};
  std::atomic<LONGLONG> StepReserveSum{0};
  std::atomic<LONGLONG> RecentStepLength{0};
  std::atomic<LONGLONG> RecentStepReserve{0};
  std::atomic<ULONGLONG> RecentStepCount{0};
  LONGLONG InputStart = 0, OutputStart = 0;
  w32::CRITICAL_SECTION FlagsLock{}, IOLock{}, ActivationLock{};
  w32::HANDLE TimingThread = nullptr;
  w32::HANDLE StopEvent = nullptr, WaitIOEvent = nullptr, InputDoneEvent = nullptr, OutputDoneEvent = nullptr;
  std::atomic<w32::HANDLE> WaitEvent{nullptr};
  w32::HANDLE WakeEvent = nullptr, StepFinishedEvent = nullptr;

  CCore();
  ~CCore() override;

  // --- Set-up, registration, shutdown --------------------------------------------------
  void Init(CCoreHost* compiler);
  // Prepares the run; false with a message in errText.
  bool Initialize(DWORD errHigh, char* errText);
  void RegisterTimeStepTracker(CTimeStepTracker* tracker);
  void RegisterDataCommunicator(CDataCommunicator* communicator);
  void ForgetTimeStepTracker(CTimeStepTracker* tracker);
  void ResolveAllLists();
  void DropInitialOutputs();
  DWORD FillActivationRecords();
  // Creates and shows the status window when show_timing_info is on.
  void OpenStatusWindow();
  // Refreshes the status window with the run's start, the application
  // time and the achieved time (the status timer's tick).
  void RefreshStatusWindow();
  void Done() override;

  // --- Framework entries ---------------------------------------------------------------
  qk::BOOL ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool KernelDispatchMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void ReceiveEvent(vcore::TEvent* event) override;

  // --- Operations for trackers, instruments and other threads --------------------------
  bool ActivateInstrument(DWORD index, DWORD reasons, bool locked);
  void QueueActivation(DWORD index);
  void UnqueueActivation(DWORD index);
  void InsertPriorityActivation(DWORD index);
  void WakeUp(bool direct, bool recheck, bool async);
  void ChangeFlags(DWORD set, DWORD clear);
  void LockFlags() { w32::EnterCriticalSection(&FlagsLock); }
  void UnlockFlags() { w32::LeaveCriticalSection(&FlagsLock); }
  // Counter ticks since stamp (stamp := now); a negative difference gives 0
  // and sets the clock anomaly bit once, after which nothing is checked.
  LONGLONG Elapsed(LONGLONG& stamp);
  LONGLONG Elapsed(std::atomic<LONGLONG>& stamp);
  LONGLONG StepStampNow();
  // Instrument time of record index; kind 0 painting, 1 activation.
  void AccountInstrumentTime(DWORD index, DWORD kind, LONGLONG& stamp);
  void UpdateStepDateTime();
  void GetStepUTCStamp(qk_def::TUTCStamp& stamp);
  // Whether the kernel is inside a time step: a step message is out or a
  // wake-up is pending (any thread).
  bool StepUnderWay() const { return (Flags.load() & (cfStepOut | cfWakePending)) != 0; }
  // Whether the GUI thread is inside the step under way: it has begun (the
  // step's date and time taken, the trackers told) and not finished. A
  // step message that waits in the queue is not begun yet, so what the
  // GUI thread does before it (an operator's command) belongs to no step.
  // GUI thread.
  bool InsideStep() const { return State != clsIdle && StepUnderWay(); }
  void ReserveTrackers(DWORD count);
  void ReserveRecords(DWORD count);

  // --- Timers, blinking and the run (timers.cpp) ------------------------------------------
  void ActivateInstrumentAfter(DWORD index, DWORD delayMs, DWORD reasons, bool locked);
  void SetTimerStep(DWORD index, DWORD period, DWORD offset, bool locked);
  void StopTimerStep(DWORD index, bool locked);
  // The repeating timer of record index as it runs: its period and day
  // offset in ms (kNoLimit: an infinite period, kNoLimitToo: no offset);
  // false when the record has none switched on.
  bool GetTimerStep(DWORD index, DWORD& period, DWORD& offset);
  void SetRepeatTiming(DWORD index, TActivationRecord& r, LONGLONG now, LONGLONG dayTime, LONGLONG dayOffset,
                       DWORD period, DWORD offset);
  void UpdateReferenceRecord(std::int32_t index);
  bool RegisterBlinkRecord(DWORD index, std::uint8_t rate);
  void ForgetBlinkRecord(DWORD index);
  bool GetBlinkRate(DWORD index, DWORD& rate);
  void BlinkTick();
  void StartTimingRun();
  void InitStepTiming(bool& containsScheduler);
  // Re-bases the timers after a system time change.
  void TimeChanged();
  // The compiler's stop request: waits (dispatching) until the run has ended.
  void RequestStop();
  // The time base's day clock and correction (the process's time base, or
  // the local time of day without correction).
  LONGLONG DayClock();
  bool GetCorrection(DWORD& version, LONGLONG& correction);

  // --- The timing thread (timing.cpp) ---------------------------------------------------------
  bool StartTimingThread();
  // The thread's loop; its result is the thread's exit code.
  DWORD TimingLoop();

  // --- Communicator lists ----------------------------------------------------------------
  void LinkInputCommunicator(CDataCommunicator* c);
  void LinkOutputCommunicator(CDataCommunicator* c);
  bool CommunicatorInputDone(CDataCommunicator* c, bool checkAll);
  bool CommunicatorOutputDone(CDataCommunicator* c, bool checkAll);
  // Takes a communicator out of the core's two lists (it is being forgotten).
  void UnlinkCommunicator(CDataCommunicator* c);
  // True when the pointer is a registered tracker.
  bool IsRegistered(const void* tracker);

  // --- Trace lines ----------------------------------------------------------------------
  void CoreTrace(const char* text);
  void CoreTraceNamed(const char* text, const char* name);
  void CoreTraceActivation(const char* text, const char* name, const char* label, DWORD reasons);
  void CoreTraceTimes(const char* text, LONGLONG a, const char* label, LONGLONG b);
  bool Tracing(DWORD bits) const { return (TraceFlags & bits) != 0; }

  // Opens the timing-error box (overridable where a framework box exists).
  virtual CTimingErrorBox* OpenTimingErrorBox();

 private:
  bool ready_ = false;  // Init has made the locks, events and window
  void RunStateLoop();
  void BeginStep(bool first);
  void StrictRealTimeCheck(LONGLONG t);
  void PreparePass();
  void ActivateHead();
  bool OutputCycle();  // true: waiting
  bool InputCycle();
  void InputTimedOut();
  void OutputTimedOut();
  bool AllInputFinalized(DWORD& minTimeout, DWORD& maxTimeout);
  bool AllOutputFinalized(DWORD& minTimeout, DWORD& maxTimeout);
  void StartWait(w32::HANDLE event, DWORD timeoutMS);
  void FinishStep();
  void OnInputFinalized(CDataCommunicator* c);
  void OnOutputFinalized(CDataCommunicator* c);
  void OnIOTimeout();
  void ReportRuntimeError(const char* name, const char* text);
};

// Catch-up of missed timer periods on or off.
void SetCatchUp(CCore* core, bool on);

}  // namespace qk_core
