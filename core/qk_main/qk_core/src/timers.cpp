// Instrument timers (delayed activations, repeating and day-aligned
// timers, the reference record), blinking, the start of timing, system
// time changes and the stop request.
#include <algorithm>
#include <atomic>
#include <ctime>
#include <string>

#include "qk/cp1250.h"
#include "qk_core/core.h"
#include "qk_ipc/registry.h"
#include "rtbase/timing.h"
#include "views/vcore.h"
#include "w32/message.h"
#include "w32/sync.h"
#include "w32/timer.h"

namespace qk_core {

namespace {

// While this is null, CCore uses the local wall clock and a constant correction of 0.
std::atomic<CTimeBase*> gTimeBase{nullptr};

constexpr char kTimingSection[] = "Core";
constexpr char kTimingInfoPeriod[] = "Timing Info Period";
constexpr DWORD kDefaultTimingInfoPeriod = 2000;

// Blink timer interval of a rate (ms).
DWORD BlinkIntervalOf(DWORD rate) {
  switch (rate) {
    case 1: return 1000;
    case 2: return 500;
    case 3: return 250;
    default: return 0;
  }
}

// Bit r: rate r changes its state in this phase; bit r + 16: to on.
DWORD BlinkPhaseMask(DWORD phase) {
  // A phase is a quarter of a second. Phase 0 turns rates 1 to 3 on; 2 and 6 turn rate 2 off and
  // rate 3 on; 4 turns rate 1 off and rates 2 and 3 on; odd phases turn rate 3 off. Rate 1 thus
  // changes every fourth phase, rate 2 every second and rate 3 in each.
  switch (phase & 7) {
    case 0: return 0xE000E;
    case 2:
    case 6: return 0x8000C;
    case 4: return 0xC000E;
    default: return 0x8;
  }
}

// The first instant after dayTime whose offset within the period is
// offset (a whole period later when dayTime lies on it), on the tick clock.
LONGLONG AlignedDue(LONGLONG dayTime, LONGLONG dayOffset, LONGLONG period, LONGLONG offset) {
  // Needs period > 0 and 0 <= offset < period. For dayTime 10500 and period 1000, u is 11500:
  // offset 200 gives 11200, while offset 700 gives 11700, which lies past u and is taken back to
  // 10700. For dayTime 10200 and offset 200 the result is 11200.
  const LONGLONG u = dayTime + period;
  LONGLONG next = u - (u % period) + offset;
  if (next > u) next -= period;
  return next + dayOffset;
}

// The timed list is linked through record indexes and ends with -1. A record already on it must
// not be appended again: resetting its TimedNext would cut off everything behind it, so callers
// check the flags first.
void AppendTimed(CCore& core, std::int32_t index) {
  core.Records[index].TimedNext = -1;
  if (core.TimedHead == -1) core.TimedHead = index;
  else core.Records[core.TimedTail].TimedNext = index;
  core.TimedTail = index;
}

// One word holds both the index of the next blinking record, in the low bits, and the rate with
// its leaving mark, in the top byte. A link equal to the mask ends the list, so changing one part
// has to write the other back.
DWORD BlinkLink(const TActivationRecord& r) { return r.BlinkLinkRate & kBlinkLinkMask; }
DWORD BlinkRateByte(const TActivationRecord& r) { return r.BlinkLinkRate >> 24; }
void SetBlink(TActivationRecord& r, DWORD link, DWORD rateByte) { r.BlinkLinkRate = (rateByte << 24) | link; }

}  // namespace

void SetTimeBase(CTimeBase* timeBase) { gTimeBase.store(timeBase); }
CTimeBase* TimeBase() { return gTimeBase.load(); }

LONGLONG CCore::DayClock() {
  if (CTimeBase* b = TimeBase()) return b->DayClock();
  // Local wall-clock milliseconds, aligned to local midnights.
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  const time_t secs = ts.tv_sec;
  localtime_r(&secs, &local);
  // Adding the zone offset makes local midnight a multiple of 86400000, so periods that divide a
  // day fall on round local times.
  return (static_cast<LONGLONG>(secs) + local.tm_gmtoff) * 1000 + ts.tv_nsec / 1000000;
}

bool CCore::GetCorrection(DWORD& version, LONGLONG& correction) {
  if (CTimeBase* b = TimeBase()) return b->GetCorrection(version, correction);
  // A caller starting with 0xFFFFFFFF gets the zero correction once, and false from then on.
  if (version != 0xFFFFFFFF) return false;  // never changes
  version = 0;
  correction = 0;
  return true;
}

// --- Delayed activations and repeating timers -----------------------------------------------

// What a record keeps when its delayed activation is dropped or fired at
// once: the delay bit (28) and bit 23 go.
constexpr DWORD kDropDelayedActivation = 0xEF7FFFFF;

// Schedules a single activation after delayMs; 0 activates at once and kNoLimit cancels a pending
// one. With locked set, the caller already holds the flag lock. That lock is taken before
// ActivationLock, an order to keep in new code.
void CCore::ActivateInstrumentAfter(DWORD index, DWORD delayMs, DWORD reasons, bool locked) {
  if (!Records || index >= InstrumentCount) return;
  if (!locked) LockFlags();
  TActivationRecord& r = Records[index];
  w32::EnterCriticalSection(&ActivationLock);
  r.AReasons = (reasons & arReasonMask) | arDelayedReason;
  if (delayMs == 0) {
    r.Flags &= kDropDelayedActivation;
    const DWORD areasons = r.AReasons;
    // The reasons are taken out of the record before ActivationLock is left, so they are passed on
    // once, and the activation itself runs outside that lock.
    r.AReasons = 0;
    w32::LeaveCriticalSection(&ActivationLock);
    ActivateInstrument(index, areasons, false);
    if (!locked) UnlockFlags();
    return;
  }
  if (delayMs == kNoLimit) {
    r.Flags &= kDropDelayedActivation;  // a pending delayed activation is dropped
    w32::LeaveCriticalSection(&ActivationLock);
    if (!locked) UnlockFlags();
    return;
  }
  // Read before the bits are set, because arTimed tells whether the record is already on the timed
  // list. Cancelling leaves that bit, so a later delay reuses the old place.
  const bool wasTimed = r.Flags & arTimed;
  r.Flags |= arDelayed | arTimed;
  r.APeriod = delayMs;
  r.ARepeat = 0;
  // Counting from AfterBase keeps the time in calling out of the delay: base 10000 and delay 50
  // give 10050, whenever the call is made.
  const LONGLONG base = (reasons & arAfterBase) ? AfterBase : static_cast<LONGLONG>(rtbase::TickCount64());
  r.ANext = base + delayMs;
  w32::LeaveCriticalSection(&ActivationLock);
  if (!wasTimed) AppendTimed(*this, static_cast<std::int32_t>(index));
  EarliestDue = EarlierTime(EarliestDue, r.ANext);
  Flags.fetch_or(cfDueChanged);
  if (!locked) {
    UnlockFlags();
    // Done after the flag lock is released; with locked set no wake-up is sent from here.
    WakeUp(false, false, false);
  }
}

void CCore::SetTimerStep(DWORD index, DWORD period, DWORD offset, bool locked) {
  if (!Records || index >= InstrumentCount) return;
  const DWORD f = Flags.load();
  // Outside a run the call has no effect. InitStepTiming asks each timed instrument for its step
  // when timing starts.
  if (!(f & cfRunning) || (f & (cfStopRequested | cfStopping | cfStopped))) return;
  if (!locked) LockFlags();
  // SetRepeatTiming takes the flag lock again while it is held here, so LockFlags has to stay
  // re-entrant.
  SetRepeatTiming(index, Records[index], static_cast<LONGLONG>(rtbase::TickCount64()), DayClock(), DayOffset, period,
                  offset);
  UpdateReferenceRecord(period == kNoLimitToo ? -1 : static_cast<std::int32_t>(index));
  if (!locked) UnlockFlags();
}

void CCore::StopTimerStep(DWORD index, bool locked) { SetTimerStep(index, kNoLimitToo, kNoLimitToo, locked); }

// Returns false and leaves both outputs untouched when the record is not repeating. A relative
// timer reports kNoLimitToo as its offset, the same value that selects it in SetTimerStep.
bool CCore::GetTimerStep(DWORD index, DWORD& period, DWORD& offset) {
  if (!Records || index >= InstrumentCount) return false;
  LockFlags();
  const TActivationRecord& r = Records[index];
  const bool on = (r.Flags & arRepeating) != 0;
  if (on) {
    period = r.RPeriod == kNever ? kNoLimit : static_cast<DWORD>(r.RPeriod);
    offset = r.ROffset == kNever ? kNoLimitToo : static_cast<DWORD>(r.ROffset);
  }
  UnlockFlags();
  return on;
}

// Sets a record's repetition from period and offset. Period 0 means every step, kNoLimitToo
// switches repetition off, and kNoLimit activates once, now. For other periods, offset kNoLimitToo
// gives a relative timer that is first due now, and any other offset a timer aligned to the day
// clock.
void CCore::SetRepeatTiming(DWORD index, TActivationRecord& r, LONGLONG now, LONGLONG dayTime, LONGLONG dayOffset,
                            DWORD period, DWORD offset) {
  // Noted before the append below, since it decides on the wake-up at the end.
  const bool timedListEmpty = TimedHead == -1;
  w32::EnterCriticalSection(&ActivationLock);
  const DWORD before = r.Flags;
  r.Flags &= ~arEveryStep;
  bool activateNow = false;
  if (period == 0) {
    r.RPeriod = 0;
    r.RNext = now;
    r.ROffset = kNever;
    r.Flags |= arEveryStep | arRepeating | arTimed;
  } else if (period == kNoLimitToo) {
    r.Flags &= ~arRepeating;
  } else if (period == kNoLimit) {
    r.RPeriod = kNever;
    r.RNext = now;
    activateNow = true;
    r.Flags &= ~arRepeating;
  } else if (offset == kNoLimitToo) {
    r.RPeriod = period;
    r.RNext = now;
    r.ROffset = kNever;  // a relative timer
    r.Flags |= arRepeating | arTimed;
  } else {
    // AlignedDue needs an offset below the period: 1200 in a period of 1000 becomes 200.
    r.ROffset = offset % period;
    r.RPeriod = period;
    r.RNext = AlignedDue(dayTime, dayOffset, period, r.ROffset);
    r.Flags |= arRepeating | arTimed;
  }
  // A record that had one of these bits before counts as being on the timed list already, so it is
  // not linked a second time.
  const bool append = !(before & (arRepeating | arDelayed | arTimed)) && (r.Flags & arRepeating);
  w32::LeaveCriticalSection(&ActivationLock);
  // Postponed until ActivationLock has been left, so the activation does not run inside it.
  if (activateNow) ActivateInstrument(index, arReasonTimer, false);  // once, by timer
  if (append) AppendTimed(*this, static_cast<std::int32_t>(index));
  LockFlags();
  EarliestDue = EarlierTime(EarliestDue, r.RNext);
  Flags.fetch_or(cfDueChanged);
  UnlockFlags();
  if (timedListEmpty) WakeUp(true, false, false);
}

void CCore::UpdateReferenceRecord(std::int32_t index) {
  // A period no shorter than the reference's cannot take its place, so the scan is spared: with a
  // reference of 100, a new 250 returns here and a new 50 goes on.
  if (index != -1 && ReferenceRecord != -1 && Records[index].RPeriod >= 0 &&
      Records[index].RPeriod >= Records[ReferenceRecord].RPeriod)
    return;
  std::int32_t best = -1;
  for (std::int32_t i = TimedHead; i != -1; i = Records[i].TimedNext) {
    const LONGLONG p = Records[i].RPeriod;
    // Negative periods are passed over. On a tie the record nearer the head wins, and a period of
    // 0 beats the others.
    if (p >= 0 && (best == -1 || p < Records[best].RPeriod)) best = i;
  }
  if (best != -1) ReferenceRecord = best;
}

// --- Blinking ------------------------------------------------------------------------------------

bool CCore::RegisterBlinkRecord(DWORD index, std::uint8_t rate) {
  if (!Records || index >= InstrumentCount) return false;
  TActivationRecord& r = Records[index];
  const auto i = static_cast<std::int32_t>(index);
  DWORD link = BlinkLink(r);
  // A record already on the list keeps its link and merely changes its rate; a new one goes to the
  // tail. Writing the rate without the leaving mark also takes back an earlier ForgetBlinkRecord
  // that BlinkTick has not yet carried out.
  if (!(r.Flags & arBlinking)) {
    link = kBlinkLinkMask;
    if (BlinkHead == -1) BlinkHead = i;
    else SetBlink(Records[BlinkTail], index, BlinkRateByte(Records[BlinkTail]));
    BlinkTail = i;
    w32::EnterCriticalSection(&ActivationLock);
    r.Flags |= arBlinking;
    w32::LeaveCriticalSection(&ActivationLock);
  }
  SetBlink(r, link, rate & ~kBlinkLeaving);
  const DWORD interval = BlinkIntervalOf(rate);
  // A running timer that is fast enough serves slower rates too: at 250 ms, a rate of 1000 ms is
  // handled by the phase mask. A faster rate replaces the timer.
  if ((Flags.load() & cfBlinkTimer) && interval >= BlinkInterval) return true;
  if (BlinkTimerId != -1) w32::KillTimer(GetHWnd(), static_cast<qk::UINT_PTR>(BlinkTimerId));
  BlinkInterval = interval;
  BlinkTimerId = static_cast<std::int32_t>(w32::SetTimer(GetHWnd(), kBlinkTimerId, interval, nullptr));
  if (!(Flags.load() & cfBlinkTimer)) {
    // The phase restarts only with a stopped timer; speeding up a running one leaves the other
    // records in step.
    BlinkPhase = 0;
    Flags.fetch_or(cfBlinkTimer);
  }
  return true;
}

void CCore::ForgetBlinkRecord(DWORD index) {
  if (!Records || index >= InstrumentCount) return;
  TActivationRecord& r = Records[index];
  // The record is just marked here. BlinkTick unlinks it at a phase that turns its rate off, so
  // the instrument does not stay lit.
  SetBlink(r, BlinkLink(r), BlinkRateByte(r) | kBlinkLeaving);
}

bool CCore::GetBlinkRate(DWORD index, DWORD& rate) {
  if (!Records || index >= InstrumentCount || !(Records[index].Flags & arBlinking)) return false;
  rate = BlinkRateByte(Records[index]);
  return true;
}

void CCore::BlinkTick() {
  const DWORD mask = BlinkPhaseMask(BlinkPhase);
  // Keeps phases at 250 ms whatever the timer interval: at 1000 ms it goes 0, 4, 0, and at 500 ms
  // 0, 2, 4, 6.
  const DWORD advance = BlinkInterval == 1000 ? 4 : BlinkInterval == 500 ? 2 : 1;
  BlinkPhase = (BlinkPhase + advance) & 7;
  if (BlinkHead == -1) return;
  LONGLONG stamp = rtbase::ReadCounter();
  // Rates are seven bits wide here, so 0xFF cannot be a real one and still means after the loop
  // that no record stayed.
  DWORD minRate = 0xFF;
  std::int32_t prev = -1;
  for (std::int32_t i = BlinkHead; i != -1;) {
    TActivationRecord& r = Records[i];
    const DWORD link = BlinkLink(r);
    // Read before the record may be unlinked, which overwrites its link.
    const std::int32_t next = link == kBlinkLinkMask ? -1 : static_cast<std::int32_t>(link);
    const DWORD byte = BlinkRateByte(r);
    const DWORD rate = byte & 0x7F;
    CKernelInstrument* inst = r.Instrument;
    bool stays = true;
    if (mask & (1u << rate)) {
      const bool on = mask & (1u << (rate + 16));
      // A leaving record waits for a phase that switches its rate off. At rate 1 that is phase 4,
      // so it may stay on the list for several ticks.
      if ((byte & kBlinkLeaving) && !on) {
        if (inst && (inst->KernelStateFlags() & isfBlinkOn)) inst->Blink(false);
        // The predecessor takes over the link but keeps its own rate byte. Head and tail are
        // corrected as well, so that the next registration appends at a valid place.
        if (prev == -1) BlinkHead = next;
        else SetBlink(Records[prev], link, BlinkRateByte(Records[prev]));
        if (BlinkTail == i) BlinkTail = prev;
        SetBlink(r, kBlinkLinkMask, rate);
        w32::EnterCriticalSection(&ActivationLock);
        r.Flags &= ~arBlinking;
        w32::LeaveCriticalSection(&ActivationLock);
        stays = false;
      } else if (!(byte & kBlinkLeaving) && inst && ((inst->KernelStateFlags() & isfBlinkOn) != 0) != on) {
        LONGLONG t = rtbase::ReadCounter();
        inst->Blink(on);
        const LONGLONG d = Elapsed(t);
        InstrumentTime += d;
        r.ActionTime += d;
      }
    }
    if (stays) {
      minRate = std::min(minRate, rate);
      prev = i;
    }
    i = next;
  }
  if (minRate == 0xFF) {
    if (BlinkTimerId != -1) w32::KillTimer(GetHWnd(), static_cast<qk::UINT_PTR>(BlinkTimerId));
    BlinkTimerId = -1;
    // With the flag cleared, the next RegisterBlinkRecord sets a new timer and starts from phase
    // 0.
    Flags.fetch_and(~cfBlinkTimer);
  } else if (BlinkIntervalOf(minRate) < BlinkInterval) {
    if (BlinkTimerId != -1) w32::KillTimer(GetHWnd(), static_cast<qk::UINT_PTR>(BlinkTimerId));
    BlinkInterval = BlinkIntervalOf(minRate);
    BlinkTimerId = static_cast<std::int32_t>(w32::SetTimer(GetHWnd(), kBlinkTimerId, BlinkInterval, nullptr));
  }
  BetweenStepsTime += Elapsed(stamp);
}

// --- Start of timing -------------------------------------------------------------------------

void CCore::StartTimingRun() {
  if (Compiler && Compiler->CoreSettings().ShowTimingInfo) {
    DWORD period = kDefaultTimingInfoPeriod;
    if (!qk_ipc::GetCURdkRegistryData(sizeof kTimingSection - 1, kTimingSection, sizeof kTimingInfoPeriod - 1,
                                      kTimingInfoPeriod, qk_ipc::rdkCardinal4, &period))
      period = kDefaultTimingInfoPeriod;
    view::RegisterTimer(this, period);
  }
  bool containsScheduler = false;
  // Comes before the notifications below, so that bases and due times are set when communicators
  // hear of their data.
  InitStepTiming(containsScheduler);
  for (DWORD i = 0; i < TrackerCount; ++i) {
    CTimeStepTracker* t = Trackers[i];
    if (!(t->Status.load() & csOOBPosted)) continue;
    // Cleared before the notification, so a post made while it runs is not wiped out. Trackers
    // that are not communicators just lose the flag.
    t->Status.fetch_and(~csOOBPosted);
    if (t->Options & coCommunicator) static_cast<CDataCommunicator*>(t)->NotifyOOBData();
  }
  if (Compiler) Compiler->StartSystemTiming(this, containsScheduler);
  // Set last: until then SetTimerStep returns without doing anything.
  ChangeFlags(cfRunning, 0);
}

void CCore::InitStepTiming(bool& containsScheduler) {
  ReferenceRecord = -1;
  containsScheduler = false;
  RunStartTime = static_cast<LONGLONG>(rtbase::TickCount64());
  RunStartDayTime = DayClock();
  BaseTime = RunStartTime;
  BaseDayTime = RunStartDayTime;
  // Adding this converts day time to the tick clock. With ticks 5000000 and day time 36000000 it
  // is -31000000, so a due time of 36001000 on the day clock becomes tick 5001000.
  DayOffset = BaseTime - BaseDayTime;
  // Differs from the version held by the time base in normal use, so that GetCorrection fills in
  // the current value.
  DWORD version = 0xFFFFFFFF;
  LONGLONG correction = 0;
  GetCorrection(version, correction);
  BaseCorrection = correction;
  CorrectionVersion = version;
  CurrentCorrection = BaseCorrection;
  OnTimeMoment = RunStartTime;
  for (std::int32_t i = TimedHead; i != -1;) {
    TActivationRecord& r = Records[i];
    // Saved first because the calls below may change the links of the timed list.
    const std::int32_t next = r.TimedNext;
    CKernelInstrument* inst = r.Instrument;
    if (inst) {
      SetRepeatTiming(static_cast<DWORD>(i), r, BaseTime, BaseDayTime, DayOffset, inst->TimerStep(),
                      inst->TimerStep2());
      inst->StartTiming(this);
      containsScheduler = containsScheduler || inst->IsScheduler();
    }
    // Finds the shortest non-negative period in the same pass; the first record found wins a tie.
    if (r.RPeriod >= 0 && (ReferenceRecord == -1 || r.RPeriod < Records[ReferenceRecord].RPeriod))
      ReferenceRecord = i;
    i = next;
  }
}

// --- System time change ------------------------------------------------------------------------

void CCore::TimeChanged() {
  if (!InstrumentCount || !Records) return;
  BaseTime = static_cast<LONGLONG>(rtbase::TickCount64());
  BaseDayTime = DayClock();
  DayOffset = BaseTime - BaseDayTime;
  DWORD version = 0xFFFFFFFF;
  LONGLONG correction = 0;
  GetCorrection(version, correction);
  BaseCorrection = correction;
  CorrectionVersion = version;
  CurrentCorrection = BaseCorrection;
  RCorrection = ACorrection = 0;
  EarliestDue = kNever;
  for (DWORD i = 0; i < InstrumentCount; ++i) {
    TActivationRecord& r = Records[i];
    CKernelInstrument* inst = r.Instrument;
    if (!inst) continue;
    LONGLONG t = rtbase::ReadCounter();
    inst->ChangeTime(this);
    InstrumentTime += Elapsed(t);
    // Instruments are told of the change even outside a run, but only running, repeating timers
    // are realigned.
    if (!(Flags.load() & cfRunning) || (r.Flags & (arRepeating | arTimed)) != (arRepeating | arTimed)) continue;
    const DWORD step = inst->TimerStep();
    const DWORD step2 = inst->TimerStep2();
    // Also keeps a step of 0, meaning every step, away from the modulo below.
    if (step == 0 || step >= kNoLimitToo || step2 == kNoLimitToo) continue;  // relative timers keep their times
    r.ROffset = step2 % step;
    r.RPeriod = step;
    r.RNext = AlignedDue(BaseDayTime, DayOffset, step, r.ROffset);
    LockFlags();
    EarliestDue = EarlierTime(EarliestDue, r.RNext);
    Flags.fetch_or(cfDueChanged);
    UnlockFlags();
  }
  if (EarliestDue != kNever) WakeUp(true, false, false);
}

// --- Stop request ---------------------------------------------------------------------------------

void CCore::RequestStop() {
  if (Flags.load() & (cfStopRequested | cfStopping | cfStopped)) return;
  if (!TimingThread) {
    ChangeFlags(cfStopped, 0);
  } else {
    ChangeFlags(cfStopRequested, 0);
    WakeUp(true, true, true);
    // The timing thread passes through its I/O watch once; a step that
    // waits for input or output (e.g. from a server whose connection the
    // stop has closed, which answers nothing more) has its wait timed out
    // now, else the timing thread would watch it for ever and the stop
    // would never end.
    if (State == clsDataMeasured || (Flags.load() & (cfWaitInput | cfWaitOutput))) {
      StepStamp.store(rtbase::ReadCounter());
      w32::SetEvent(WaitIOEvent);
    }
    std::string title = "ukončení modulu - "_cz;
    if (Compiler && Compiler->FilePath()) title += Compiler->FilePath();
    const char* text = "Vyčkejte do ukončení aplikace nebo stiskněte klávesy Ctrl a End."_cz;
    bool shown = false;
    auto show = [&] {
      if (Compiler) Compiler->ShowBusyInfo(title.c_str(), text);
      // Set even without a Compiler, so the box is asked for once and the later uses test both
      // conditions.
      shown = true;
    };
    // With this flag the box appears immediately; otherwise it waits for kBusyBoxDelayMs, so a
    // quick stop shows none.
    if (Flags.load() & cfHasTerminate) show();
    view::EnterDispatchLoop();
    const DWORD start = rtbase::TickCount();
    while (!(Flags.load() & cfStopped)) {
      bool any = false;
      w32::MSG msg{};
      while (view::PeekMessageA(&msg, nullptr, 0, 0, w32::PM_REMOVE)) {
        view::DispatchMessageA(&msg);
        any = true;
      }
      vcore::TEvent ev;
      if (vcore::PeekEventQueue(ev)) {
        any = true;
        // Leaves the loop even if cfStopped is not set yet; the code below still leaves the
        // dispatch loop and closes the box.
        if (ev.Kind == kStopLoopEventKind && ev.Code == kStopLoopEventCode) break;
        if (ev.Target) ev.Target->ReceiveEvent(&ev);
      }
      if (!any) {
        w32::SetEvent(view::IdleEvent);  // the timing thread may go on
        // Waits on no handles, just for input or 10 ms, so cfStopped is looked at again soon
        // without spinning.
        w32::MsgWaitForMultipleObjects(0, nullptr, 0, 10, w32::QS_ALLINPUT);
      }
      if (!shown && rtbase::TickCount() - start > kBusyBoxDelayMs) show();
      if (shown && Compiler) Compiler->UpdateBusyInfo();
    }
    view::LeaveDispatchLoop();
    if (shown && Compiler) Compiler->CloseBusyInfo();
  }
  if (!Records) return;
  for (DWORD i = 0; i < InstrumentCount; ++i) {
    CKernelInstrument* inst = Records[i].Instrument;
    // The pointers are dropped but the records stay, which is why the loops above test Instrument
    // for null. Top-level timers keep theirs.
    if (inst && !inst->IsTopLevelTimer()) Records[i].Instrument = nullptr;
  }
}

}  // namespace qk_core
