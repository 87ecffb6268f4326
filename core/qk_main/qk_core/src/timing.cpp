// The core's timing thread: when a time step is due and which kind it is,
// firing the instruments' timers, watching the I/O waits of the GUI
// thread, and the orderly end of the run. It talks to the GUI thread only
// through messages posted to the core's window and manual-reset events.
#include <initializer_list>

#include "dbgcon/dbgcon.h"
#include "qk_core/core.h"
#include "rtbase/timing.h"
#include "w32/message.h"
#include "w32/msgbox.h"
#include "w32/sync.h"
#include "w32/thread.h"

namespace qk_core {

namespace {

// A step goes out through one of the three tlsSendTimeIsOn states, is awaited in an ACK state,
// then passes tlsWaitNextTimeStep, which picks the next send. SYNC looks through the timers first,
// ASYN only runs what is already queued, and TERM clears timers and queue for the end of the run.
enum TTimingState {
  tlsStart,
  tlsWaitRun,
  tlsFirstTimeStep,
  tlsSendTimeIsOn_SYNC,
  tlsSendTimeIsOn_ASYN,
  tlsSendTimeIsOn_TERM,
  tlsFirstTimeIsOnACKState,
  tlsTimeIsOnACKState,
  tlsWaitIOFinalized,
  tlsWaitIdle,
  tlsWaitNextTimeStep,
  tlsTerminated,
  tlsExit,
};

// Reasons and queue bits a start or termination instrument's record keeps.
constexpr DWORD kKeepForSpecial = 0xFFF8F3E0;
constexpr DWORD kStartReasons = 0x80000041;      // queued, reasons 0 and 6
constexpr DWORD kTerminateReasons = 0x80000081;  // queued, reasons 0 and 7
// Comes to 0x27F8F3E0: the mask above without bits 27, 28, 30 and 31, so a timer cut off by the
// end of the run also loses its queued bit.
constexpr DWORD kTerminatedTimerKeep = kKeepForSpecial & 0x27FFFFFF;
// Clears bits 22, 23 and 30 and keeps the rest.
constexpr DWORD kLeaveTimedList = 0xBF3FFFFF;
constexpr DWORD kStopMask = cfStopRequested | cfStopping | cfStopped;
// How long the watch of a step's input and output waits before it looks
// again whether a stop was asked for.
constexpr DWORD kStopWatchSliceMs = 100;

DWORD TimingThreadProc(void* core) { return static_cast<CCore*>(core)->TimingLoop(); }

LONGLONG Now() { return static_cast<LONGLONG>(rtbase::TickCount64()); }

// Index of the signalled handle, or the wait's failure or time-out result.
DWORD WaitAny(std::initializer_list<w32::HANDLE> handles, DWORD timeoutMs) {
  // When several handles are signalled the lowest index is returned, so the order of the list is a
  // priority. The callers put StopEvent first for that reason.
  return w32::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.begin(), 0, timeoutMs);
}

// Only the low 32 bits are written, so a correction of -5 is handed on as 4294967291.
void TimingTrace(const char* text, LONGLONG value) {
  dbgcon::WriteStr(text);
  dbgcon::WriteStr(": ");
  dbgcon::WriteCard(static_cast<DWORD>(value));
  dbgcon::WriteLn();
}

}  // namespace

// IdleEvent is reset before the thread exists because the thread's first act is to wait for it; an
// old signal would let it through too early. On failure neither TimingThread nor cfThreadStarted
// is touched.
bool CCore::StartTimingThread() {
  w32::ResetEvent(view::IdleEvent);
  w32::HANDLE thread = w32::CreateThread(nullptr, 0, &TimingThreadProc, this, 0, nullptr);
  if (!thread) return false;
  TimingThread = thread;
  w32::SetThreadPriority(thread, w32::THREAD_PRIORITY_ABOVE_NORMAL);  // kept normal where refused
  ChangeFlags(cfThreadStarted, 0);
  return true;
}

// Each turn of the loop runs one state, which names its successor. The locals carry a step from
// state to state: t is its time and next the earliest due time, both in milliseconds, while stamp
// and ioStamp are counter readings and must not be mixed with them.
DWORD CCore::TimingLoop() {
  constexpr DWORD kTraceTiming = 1u << 4;
  const bool trace = TraceFlags & kTraceTiming;
  TTimingState state = tlsStart;
  // The state that awaits the end of the step now out. It has to be chosen before post runs, and
  // the watch of an I/O wait returns to it as well.
  TTimingState ackState = tlsTimeIsOnACKState;
  bool hasCounter = false;
  LONGLONG t = 0;
  LONGLONG next = kNever;
  UINT message = WM_TIMEISON;
  LONGLONG paintDeadline = kNever;
  // Ends of the queue set aside while the startup instrument runs alone; -1 when nothing is set
  // aside.
  std::int32_t savedHead = -1, savedTail = -1;
  LONGLONG stamp = 0;
  LONGLONG ioStamp = 0;
  // The part of the watched wait's time limit already spent in slices.
  DWORD ioWaited = 0;

  // The stamp and the flags are set before the message is posted, since the GUI thread may handle
  // it at once and would otherwise meet the values of the step before.
  auto post = [&](UINT msg) {
    StepStamp.store(rtbase::ReadCounter());
    ChangeFlags(cfStepOut, 0);
    if (Compiler) Compiler->SetStepUnderWay(true);
    w32::PostMessageW(GetHWnd(), msg, 0, 0);
    state = ackState;
  };
  // Fixes the present tail as the last record of this step. Whatever is queued behind it
  // afterwards waits for the next step, so an instrument that activates another cannot prolong the
  // step without end.
  auto passEnd = [&] {
    w32::EnterCriticalSection(&ActivationLock);
    PassEnd = QueueHead == -1 ? -1 : QueueTail;
    w32::LeaveCriticalSection(&ActivationLock);
  };
  // Called with the flags locked, and before next is replaced by kNever, which would make no step
  // late.
  auto setLate = [&] {
    if (next < t) Flags.fetch_or(cfLate);
    else Flags.fetch_and(~cfLate);
  };
  // Advances a due time that fired: to the first boundary after t, or by
  // one period (the record is late while it stays behind t).
  auto advance = [&](TActivationRecord& r, LONGLONG& due, LONGLONG period, bool skip) {
    // Without a usable period the due time becomes the step's own time.
    if (period <= 0 || period == kNever) {
      due = t;
    } else if (skip) {
      // With due 100, period 30 and t 175 this adds (75 / 30 + 1) * 30 = 90 and gives 190. At t
      // 160 it gives 190 too: a boundary equal to t counts as passed.
      due += ((t - due) / period + 1) * period;
      r.Flags &= ~arLagging;
    } else {
      // With the same 100, 30 and 175 the due time becomes 130, still behind t, so the record lags
      // and the missed periods fire one by one in later steps.
      due += period;
      if (due < t) r.Flags |= arLagging;
      else r.Flags &= ~arLagging;
    }
  };

  for (;;) {
    switch (state) {
      case tlsStart: {
        w32::MSG msg{};
        w32::PeekMessageW(&msg, nullptr, 0, 0, w32::PM_NOREMOVE);  // this thread's queue
        hasCounter = rtbase::HasPerfCounter();
        stamp = rtbase::ReadCounter();
        if (WaitAny({StopEvent, view::IdleEvent}, w32::INFINITE) == w32::WAIT_OBJECT_0) {
          state = tlsExit;
          break;
        }
        // The wait for the first idle moment is booked twice, as time of Windows events and as
        // idle work.
        const LONGLONG d = Elapsed(stamp);
        WindowsEventTime += d;
        IdleWorkTime += d;
        state = tlsWaitRun;
        break;
      }
      case tlsWaitRun: {
        ChangeFlags(0, cfWakePending);
        w32::HANDLE run = Compiler ? Compiler->RunEvent() : nullptr;
        // The preset value equals the index of the run event in the wait below, so both cases
        // share the last branch.
        DWORD r = w32::WAIT_OBJECT_0 + 2;  // without a run event the run starts at once
        if (run) r = WaitAny({StopEvent, WakeEvent, run}, w32::INFINITE);
        if (r == w32::WAIT_OBJECT_0) {
          state = tlsExit;
        } else if (r == w32::WAIT_OBJECT_0 + 1) {
          // The event is manual-reset; left set, it would make this state spin. A wake-up alone
          // does not start the run: the state is entered again unless a stop was requested, which
          // ends the run before any step.
          w32::ResetEvent(WakeEvent);
          ChangeFlags(0, cfWakePending);
          MessageLatency += Elapsed(StepStamp);
          if (Flags.load() & cfStopRequested) state = tlsTerminated;
        } else {
          StartTimingRun();
          state = tlsFirstTimeStep;
        }
        break;
      }
      case tlsFirstTimeStep:
        // SYNC works next out anew, but a startup step leaves it alone. The wait after that step
        // then finds the start time reached and sends the first timer step.
        next = RunStartTime;
        paintDeadline = PaintTimeLimit < kNoLimitToo ? Now() + PaintTimeLimit : kNever;
        message = WM_FIRSTTIMEISON;
        if (Flags.load() & cfHasStartup) {
          const std::int32_t i = SpecialA;
          w32::EnterCriticalSection(&ActivationLock);
          // Taken out before the ends are saved, so that the startup instrument is not in the
          // saved chain as well as alone in the new queue.
          UnqueueActivation(static_cast<DWORD>(i));
          savedHead = QueueHead;
          savedTail = QueueTail;
          QueueHead = QueueTail = PassEnd = i;
          Records[i].Flags = (Records[i].Flags & kKeepForSpecial) | kStartReasons;
          Records[i].QueuePrev = Records[i].QueueNext = -1;
          w32::LeaveCriticalSection(&ActivationLock);
          state = tlsSendTimeIsOn_ASYN;
          ackState = tlsFirstTimeIsOnACKState;
        } else {
          state = tlsSendTimeIsOn_SYNC;
          ackState = tlsTimeIsOnACKState;
        }
        t = Now();
        StepTime = t;
        stamp = rtbase::ReadCounter();
        break;

      case tlsSendTimeIsOn_SYNC: {
        // Built up again from the records that stay in the timed list.
        next = kNever;
        if (trace) TimingTrace("CORE T tlsSendTimeIsOn_SYNC", t);
        LockFlags();
        // Both corrections are the distance from BaseCorrection: with a base of 200 and a current
        // value of 250 they become 50. If GetCorrection yields nothing, the earlier ones stay in
        // force.
        if (Options & (ooApplyRCorrection | ooApplyACorrection)) {
          DWORD version = CorrectionVersion;
          LONGLONG correction = 0;
          if (GetCorrection(version, correction)) {
            CurrentCorrection = correction;
            CorrectionVersion = version;
            if (Options & ooApplyRCorrection) {
              RCorrection = CurrentCorrection - BaseCorrection;
              if (trace) TimingTrace("CORE T tlsSendTimeIsOn_SYNC, R/correction", RCorrection);
            }
            if (Options & ooApplyACorrection) {
              ACorrection = CurrentCorrection - BaseCorrection;
              if (trace) TimingTrace("CORE T tlsSendTimeIsOn_SYNC, A/correction", ACorrection);
            }
          }
        }
        // Where this loop holds both locks, the flags are locked first and the activation lock is
        // taken inside. Keep that order in new code, or two threads can block each other.
        w32::EnterCriticalSection(&ActivationLock);
        // Missed periods are made up only with ooCatchUp set and ooDataDriven clear; an instrument
        // with tifSkipMissed skips them even then.
        const bool catchUp = (Options & (ooCatchUp | ooDataDriven)) == ooCatchUp;
        std::int32_t prev = -1;
        for (std::int32_t i = TimedHead; i != -1;) {
          TActivationRecord& r = Records[i];
          // Neither repeating nor delayed any more: the record is unlinked here. The list is
          // linked one way only, hence prev, which stays where it is on removal. If the only
          // record goes, head and tail both become -1.
          if (!(r.Flags & (arRepeating | arDelayed))) {
            r.Flags &= kLeaveTimedList;
            const std::int32_t after = r.TimedNext;
            if (prev == -1) TimedHead = after;
            else Records[prev].TimedNext = after;
            if (TimedTail == i) TimedTail = prev == -1 ? TimedHead : prev;
            r.Flags &= ~arLagging;
            r.TimedNext = -1;
            i = after;
            continue;
          }
          CKernelInstrument* inst = r.Instrument;
          const bool skipMissed = inst && (inst->TimerFlags() & tifSkipMissed);
          const LONGLONG corrR = r.ROffset != kNever ? ACorrection : RCorrection;
          if (r.Flags & arRepeating) {
            if (r.Flags & arEveryStep) {
              r.Flags |= arReasonTimer;
              // With no correction this puts next at the present step, so another step is due as
              // soon as this one is done.
              r.RNext = t;
            } else if (AddTimes(r.RNext, corrR) <= t) {
              r.Flags |= arReasonTimer;
              advance(r, r.RNext, r.RPeriod, skipMissed || !catchUp);
            }
            next = EarlierTime(next, AddTimes(r.RNext, corrR));
          }
          // A delayed activation fires once: its stored reasons are added and arDelayed is
          // cleared. A record that was not repeating as well then leaves the list on the next
          // turn.
          if (r.Flags & arDelayed) {
            if (AddTimes(r.ANext, RCorrection) <= t) {
              r.Flags |= arDelayedFired | arDelayedReason | r.AReasons;
              advance(r, r.ANext, r.APeriod, skipMissed || !catchUp);
              r.ARepeat = 0;
              r.Flags &= ~arDelayed;
            } else {
              next = EarlierTime(next, AddTimes(r.ANext, RCorrection));
            }
          }
          if (r.Flags & (arReasonTimer | arDelayedFired)) QueueActivation(static_cast<DWORD>(i));
          if (r.Flags & (arRepeating | arDelayed)) {
            prev = i;
            i = r.TimedNext;
          }  // otherwise the record is looked at again and leaves the list
        }
        w32::LeaveCriticalSection(&ActivationLock);
        StepTime = t;
        if (next == kNever) {
          NextStepTime = kNever;
          AfterBase = t;
        } else {
          NextStepTime = AfterBase = next;
        }
        setLate();
        // Comes after the timers were queued, so that the records fired above belong to this step.
        passEnd();
        UnlockFlags();
        post(message);
        break;
      }
      // Timers are not looked at and next keeps its value, so an asynchronous step does not shift
      // the schedule.
      case tlsSendTimeIsOn_ASYN:
        if (trace) TimingTrace("CORE T tlsSendTimeIsOn_ASYN", t);
        LockFlags();
        StepTime = t;
        setLate();
        UnlockFlags();
        passEnd();
        post(message);
        break;

      case tlsSendTimeIsOn_TERM: {
        if (trace) TimingTrace("CORE T tlsSendTimeIsOn_TERM", t);
        message = WM_TERMINATETIMEISON;
        LockFlags();
        StepTime = t;
        setLate();
        w32::EnterCriticalSection(&ActivationLock);
        for (std::int32_t i = TimedHead; i != -1; i = Records[i].TimedNext)
          Records[i].Flags = (Records[i].Flags & kTerminatedTimerKeep) | arTerminated;
        TimedHead = TimedTail = -1;
        // With the timed list empty nothing is due any more; later steps of the ending run come
        // from the queue or from newly reported due times.
        next = kNever;
        // Records left in the queue are no longer queued.
        for (std::int32_t i = QueueHead; i != -1;) {
          // Read first, because the links are cleared two lines on.
          const std::int32_t after = Records[i].QueueNext;
          Records[i].Flags &= ~arQueued;
          Records[i].QueuePrev = Records[i].QueueNext = -1;
          i = after;
        }
        if (Flags.load() & cfHasTerminate) {
          const std::int32_t i = SpecialB;
          QueueHead = QueueTail = PassEnd = i;
          Records[i].Flags = (Records[i].Flags & kKeepForSpecial) | kTerminateReasons;
          Records[i].QueuePrev = Records[i].QueueNext = -1;
        } else {
          QueueHead = QueueTail = PassEnd = -1;
        }
        // Pending input or output is enough for a terminating step, even without a termination
        // instrument. With nothing at all to do the run ends without one.
        const bool work = QueueHead != -1 || InputListHead || OutputListHead;
        w32::LeaveCriticalSection(&ActivationLock);
        UnlockFlags();
        // The request is turned into cfStopping before the message goes out. If it stayed set,
        // tlsWaitNextTimeStep would choose the terminating step again and again.
        ChangeFlags(cfStopping, cfStopRequested);
        if (work) post(message);
        else state = tlsTerminated;
        break;
      }
      case tlsFirstTimeIsOnACKState:
      case tlsTimeIsOnACKState: {
        // If a wait was marked and the step has finished too, the wait is handled first. A failed
        // wait ends in tlsExit like StopEvent.
        const DWORD r = WaitAny({StopEvent, WaitIOEvent, StepFinishedEvent}, w32::INFINITE);
        if (r == w32::WAIT_OBJECT_0 + 1) {
          w32::ResetEvent(WaitIOEvent);
          MessageLatency += Elapsed(StepStamp);
          ioStamp = StepStamp.load();
          state = tlsWaitIOFinalized;
        } else if (r == w32::WAIT_OBJECT_0 + 2) {
          w32::ResetEvent(StepFinishedEvent);
          ChangeFlags(0, cfStepOut);
          if (Compiler) Compiler->SetStepUnderWay(false);
          MessageLatency += Elapsed(StepStamp);
          // The saved records go in front of those queued during the startup step: saved 2, 5 and
          // queued 3 give 2, 5, 3. The tail changes only if the queue was empty.
          if (state == tlsFirstTimeIsOnACKState && savedHead != -1) {
            w32::EnterCriticalSection(&ActivationLock);
            if (QueueHead == -1) {
              QueueHead = savedHead;
              QueueTail = savedTail;
            } else {
              Records[savedTail].QueueNext = QueueHead;
              Records[QueueHead].QueuePrev = savedTail;
              QueueHead = savedHead;
            }
            w32::LeaveCriticalSection(&ActivationLock);
            savedHead = savedTail = -1;
          }
          ackState = tlsTimeIsOnACKState;
          if (hasCounter) {
            stamp = rtbase::ReadCounter();
          } else {
            t = Now();
            stamp = t;
          }
          if (Options & ooSoftRealTime) {
            state = tlsWaitIdle;
          } else {
            if (hasCounter) t = Now();
            // Keeps steps in quick succession from starving painting. With a limit of 200 and a
            // deadline renewed at 1000, steps ending before 1200 go straight on; the first one at
            // or after 1200 waits for the GUI thread to be idle.
            if (t < paintDeadline) {
              state = tlsWaitNextTimeStep;
            } else {
              paintDeadline = AddTimes(t, PaintTimeLimit);
              state = tlsWaitIdle;
            }
          }
        } else {
          state = tlsExit;
        }
        break;
      }
      case tlsWaitIOFinalized: {
        if (trace) TimingTrace("CORE T tlsWaitIOFinalized for", WaitTimeoutMS);
        LONGLONG waitStart = rtbase::ReadCounter();
        // Once a stop is asked for, a wait not finished yet is not waited
        // for (a server whose connection the stop closed answers nothing
        // more); the terminating step's own waits come after the request.
        // The wait goes in slices, so that a stop asked for while it runs
        // ends it even when the request came before the step marked its
        // wait (and so set no event for it).
        const bool stopAsked = (Flags.load() & cfStopRequested) != 0;
        // A limit of 250 is spent in slices of 100, 100 and 50. The last slice equals what
        // remains, so its time-out counts as the real one. An infinite limit is never used up.
        const DWORD remaining = WaitTimeoutMS == w32::INFINITE ? w32::INFINITE : WaitTimeoutMS - ioWaited;
        const DWORD timeout = stopAsked ? 0 : (remaining < kStopWatchSliceMs ? remaining : kStopWatchSliceMs);
        const DWORD r = WaitAny({StopEvent, WaitEvent.load(), WaitIOEvent}, timeout);
        if (r == w32::WAIT_TIMEOUT && !stopAsked && timeout < remaining) {
          // Not over yet: watch on.
          if (remaining != w32::INFINITE) ioWaited += timeout;
          WaitTime += Elapsed(waitStart);
          break;
        }
        // The watched wait is over in one way or another; a new one gets the full limit.
        ioWaited = 0;
        if (r == w32::WAIT_OBJECT_0) {
          state = tlsExit;
        } else if (r == w32::WAIT_OBJECT_0 + 1) {
          if (trace) TimingTrace("  T finalized, go to tls*TimeIsOnACKState", 0);
          WaitTime += Elapsed(waitStart);
          MessageLatency += Elapsed(StepStamp);
          state = ackState;
        } else if (r == w32::WAIT_OBJECT_0 + 2 && !(Flags.load() & cfStopRequested)) {
          // A new wait began after the watched one had ended: watch it.
          w32::ResetEvent(WaitIOEvent);
          WaitTime += Elapsed(waitStart);
          MessageLatency += Elapsed(StepStamp);
          ioStamp = StepStamp.load();
        } else {
          // Timed out, or a stop asked to end the wait.
          if (r == w32::WAIT_OBJECT_0 + 2) w32::ResetEvent(WaitIOEvent);
          if (trace) TimingTrace("  T timeout, send WM_IOTIMEOUT", 0);
          WaitTime += Elapsed(waitStart);
          // StepStamp may have moved on during the watch, so the value read when the wait was
          // noticed is put back before the message goes out.
          StepStamp.store(ioStamp);
          w32::PostMessageW(GetHWnd(), WM_IOTIMEOUT, 0, 0);
          // The time-out does not end the step; StepFinishedEvent still has to come.
          state = ackState;
        }
        break;
      }
      case tlsWaitIdle: {
        LONGLONG waitStart = rtbase::ReadCounter();
        if (WaitAny({StopEvent, view::IdleEvent}, w32::INFINITE) == w32::WAIT_OBJECT_0) {
          state = tlsExit;
          break;
        }
        // Manual-reset: without this the next idle wait would return at once on the old signal.
        w32::ResetEvent(view::IdleEvent);
        WindowsEventTime += Elapsed(waitStart);
        state = tlsWaitNextTimeStep;
        break;
      }
      case tlsWaitNextTimeStep: {
        LockFlags();
        // Read, merged and cleared under one lock, so that a due time reported meanwhile is not
        // wiped out unseen. The wait below does the same after a wake-up.
        if (Flags.load() & cfDueChanged) {
          Flags.fetch_and(~cfDueChanged);
          next = EarlierTime(next, EarliestDue);
          EarliestDue = kNever;
        }
        UnlockFlags();
        // Once a stop is under way, ordinary steps also go out as terminating ones.
        message = (Flags.load() & kStopMask) ? WM_TERMINATETIMEISON : WM_TIMEISON;
        const ULONGLONG sequence = SequenceNumber.fetch_add(1) + 1;
        if (Compiler) Compiler->SetStepCounter(static_cast<DWORD>(2 * sequence));
        // Time since the previous step was reported finished, including a wait for the idle GUI
        // thread.
        const LONGLONG slip = rtbase::ReadCounter() - stamp;
        StepLengthSum += slip;
        RecentStepLength += slip;
        RecentStepCount += 1;
        t = Now();
        if (trace) CoreTraceTimes("CORE T tlsWaitNextTimeStep, ATime", static_cast<DWORD>(t), "NTime",
                                  static_cast<DWORD>(next));
        w32::EnterCriticalSection(&ActivationLock);
        const bool queued = QueueHead != -1;
        const bool timers = TimedHead != -1;
        w32::LeaveCriticalSection(&ActivationLock);
        // The order of these tests matters. A stop comes before everything; a due timer comes
        // before queued work because the SYNC step takes the whole queue along; and a stopping run
        // ends only when both queue and timed list are empty.
        if (Flags.load() & cfStopRequested) {
          if (trace) TimingTrace("  T TerminateRequest detected, slip is", slip);
          state = tlsSendTimeIsOn_TERM;
        } else if (t >= next) {
          if (trace) TimingTrace("  T no wait -- SLIP is", slip);
          state = tlsSendTimeIsOn_SYNC;
        } else if (queued) {
          if (trace) TimingTrace("  T no wait -- SEND, slip is", slip);
          state = tlsSendTimeIsOn_ASYN;
        } else if ((Flags.load() & cfStopping) && !timers) {
          if (trace) TimingTrace("  T TERMINATE", slip);
          state = tlsTerminated;
        } else {
          DWORD waitMs = w32::INFINITE;
          if (next == kNever) {
            // An open-ended wait has no measurable reserve. Once kNever, the sums are no longer
            // added to here.
            StepReserveSum = RecentStepReserve = kNever;
          } else {
            const LONGLONG ahead = next - t;
            // Capped one below INFINITE, so that a far but finite due time is not taken for an
            // endless wait.
            waitMs = ahead >= w32::INFINITE ? w32::INFINITE - 1 : static_cast<DWORD>(ahead);
            if (StepReserveSum != kNever) StepReserveSum += ahead * 1000;
            if (RecentStepReserve != kNever) RecentStepReserve += ahead * 1000;
          }
          if (trace) TimingTrace("  T wait for", waitMs);
          // While this is set, instrument time is also booked as idle work.
          ChangeFlags(cfIdleWait, 0);
          for (bool waiting = true; waiting;) {
            ChangeFlags(0, cfWakePending);
            const DWORD r = WaitAny({StopEvent, WakeEvent}, waitMs);
            if (r == w32::WAIT_OBJECT_0) {
              state = tlsExit;
              break;
            }
            if (r == w32::WAIT_TIMEOUT) {
              state = tlsSendTimeIsOn_SYNC;
              // Due at 2000 and woken at 2003, the step still runs as 2000, so lateness in waking
              // does not creep into due times set from t.
              t = next;  // the step carries its scheduled time
              break;
            }
            if (r != w32::WAIT_OBJECT_0 + 1) continue;
            w32::ResetEvent(WakeEvent);
            ChangeFlags(0, cfWakePending);
            MessageLatency += Elapsed(StepStamp);
            if (trace) TimingTrace("  T Waked Up", 0);
            if (Flags.load() & cfStopRequested) {
              if (trace) TimingTrace("    -- TerminateRequest detected", 0);
              t = Now();
              state = tlsSendTimeIsOn_TERM;
              break;
            }
            LockFlags();
            w32::EnterCriticalSection(&ActivationLock);
            const bool work = (Flags.load() & cfWakeAsync) || QueueHead != -1 || InputListHead || OutputListHead;
            w32::LeaveCriticalSection(&ActivationLock);
            if (work) {
              Flags.fetch_and(~cfWakeAsync);
              t = Now();
              state = tlsSendTimeIsOn_ASYN;
              // Ends the loop by the flag and not by break, because the flags are locked here and
              // must reach UnlockFlags below. The breaks above come before the lock.
              waiting = false;
            } else {
              if (Flags.load() & cfDueChanged) {
                Flags.fetch_and(~cfDueChanged);
                next = EarlierTime(next, EarliestDue);
                EarliestDue = kNever;
                // Any finite value will do: it only marks that there is a due time now, and the
                // real wait is worked out below.
                if (next != kNever) waitMs = 0;
              }
              if (waitMs != w32::INFINITE) {
                t = Now();
                if (t >= next) {
                  state = tlsSendTimeIsOn_SYNC;
                  waiting = false;
                } else {
                  const LONGLONG ahead = next - t;
                  waitMs = ahead >= w32::INFINITE ? w32::INFINITE - 1 : static_cast<DWORD>(ahead);
                }
              }
            }
            UnlockFlags();
          }
          ChangeFlags(0, cfIdleWait);
        }
        stamp = hasCounter ? rtbase::ReadCounter() : t;
        break;
      }
      case tlsTerminated:
        if (trace) TimingTrace("  TERMINATED", 0);
        // The flags change before WM_TIMINGDONE is posted, so its handler finds the run stopped.
        // The thread then stays until StopEvent.
        ChangeFlags(cfStopped, cfStopping | cfRunning);
        w32::PostMessageW(GetHWnd(), WM_TIMINGDONE, 0, 0);
        WaitAny({StopEvent}, w32::INFINITE);
        state = tlsExit;
        break;

      case tlsExit:
        // The one regular way out. cfStopThread must be set before StopEvent is, since an exit
        // without it, a failed wait included, shows the message and ends the whole process.
        if (Flags.load() & cfStopThread) return 0;
        w32::MessageBoxA(nullptr, "Unexpected timing thread exit", "Critical Error", w32::MB_ICONEXCLAMATION);
        w32::ExitProcess(static_cast<qk::UINT>(-1));
    }
  }
}

}  // namespace qk_core
