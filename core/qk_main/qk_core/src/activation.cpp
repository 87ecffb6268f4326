// Activation requests and the activation queue, waking the timing thread,
// flag changes from other threads, counter differences, instrument time,
// the step's date and time, the tables' room and the timing-error box.
#include <algorithm>
#include <cstring>

#include "dbgcon/dbgcon.h"
#include "qk_core/core.h"
#include "rtbase/timing.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "w32/message.h"
#include "w32/thread.h"

namespace qk_core {

// --- Activation queue (the caller holds ActivationLock) -------------------------------------

bool CCore::ActivateInstrument(DWORD index, DWORD reasons, bool locked) {
  // The index is checked before the lock is taken, so a request for an instrument without a record
  // returns false and leaves the queue untouched.
  if (!Records || index >= InstrumentCount) return false;
  if (!locked) w32::EnterCriticalSection(&ActivationLock);
  TActivationRecord& r = Records[index];
  r.PendingReasons |= reasons & arReasonMask;
  QueueActivation(index);
  // A continuation resumes work already counted, so it adds its reasons without raising
  // ActivationCount.
  if (!(reasons & arReasonContinuation)) r.ActivationCount += 1;
  if (!locked) {
    // The lock is released before WakeUp. A caller passing locked gets no wake-up here and must
    // make its own after leaving the lock, as DriverException does once for its whole list.
    w32::LeaveCriticalSection(&ActivationLock);
    WakeUp(false, false, false);
  }
  return true;
}

namespace {

// Links are record indexes, with -1 ending the list. Appending 7 to the queue 3, 5 sets
// Records[5].QueueNext to 7 and QueueTail to 7. The caller sets arQueued.
void AppendToQueue(CCore& core, std::int32_t index) {
  TActivationRecord& r = core.Records[index];
  r.QueueNext = -1;
  if (core.QueueHead == -1) {
    r.QueuePrev = -1;
    core.QueueHead = index;
  } else {
    r.QueuePrev = core.QueueTail;
    core.Records[core.QueueTail].QueueNext = index;
  }
  core.QueueTail = index;
}

}  // namespace

// In PendingReasons arPriority is a request; in Flags it records that the request was granted. A
// record is queued at most once: a repeated plain request only adds reasons, while a first
// priority request may move a record that is already queued.
void CCore::QueueActivation(DWORD index) {
  TActivationRecord& r = Records[index];
  const auto i = static_cast<std::int32_t>(index);
  if (r.PendingReasons & arPriority) {
    if (r.Flags & arPriority) return;
    r.Flags |= arPriority;
    r.PendingReasons &= ~arPriority;
    if (!(r.Flags & arQueued)) {
      if (QueueHead == -1) {
        r.QueuePrev = r.QueueNext = -1;
        QueueHead = QueueTail = i;
      } else {
        InsertPriorityActivation(index);
      }
    } else if (QueueHead != i) {
      // Unlinking comes first because the insertion overwrites both links, which would leave the
      // old neighbours pointing at this record.
      UnqueueActivation(index);
      InsertPriorityActivation(index);
    }
  } else {
    if (r.Flags & arQueued) return;
    AppendToQueue(*this, i);
  }
  // Set on the common path because UnqueueActivation clears it when a record is moved.
  r.Flags |= arQueued;
}

// Places the record after PassEnd and the started records that follow it. With the queue 2, 4, 6,
// 8, PassEnd 4 and record 6 started, record 9 goes between 6 and 8.
void CCore::InsertPriorityActivation(DWORD index) {
  const auto i = static_cast<std::int32_t>(index);
  std::int32_t j = PassEnd == -1 ? -1 : Records[PassEnd].QueueNext;
  while (j != -1 && (Records[j].Flags & arStarted)) j = Records[j].QueueNext;
  if (j == -1) {
    AppendToQueue(*this, i);
    return;
  }
  TActivationRecord& r = Records[index];
  const std::int32_t prev = Records[j].QueuePrev;
  r.QueueNext = j;
  r.QueuePrev = prev;
  Records[j].QueuePrev = i;
  if (prev == -1) QueueHead = i;
  else Records[prev].QueueNext = i;
}

void CCore::UnqueueActivation(DWORD index) {
  TActivationRecord& r = Records[index];
  if (!(r.Flags & arQueued)) return;
  const auto i = static_cast<std::int32_t>(index);
  // PassEnd must name a queued record, since InsertPriorityActivation follows its QueueNext; it
  // therefore steps back to the predecessor before the links are cleared.
  if (i == PassEnd) PassEnd = r.QueuePrev;
  if (r.QueuePrev != -1) Records[r.QueuePrev].QueueNext = r.QueueNext;
  else QueueHead = r.QueueNext;
  if (r.QueueNext != -1) Records[r.QueueNext].QueuePrev = r.QueuePrev;
  else QueueTail = r.QueuePrev;
  r.QueuePrev = r.QueueNext = -1;
  r.Flags &= ~arQueued;
}

// --- Waking the timing thread ---------------------------------------------------------------

void CCore::WakeUp(bool direct, bool recheck, bool async) {
  const DWORD f = Flags.load();
  if (f & cfStopped) return;
  // Before the core runs, the event is signalled directly and no window message is used.
  if (!(f & cfRunning)) direct = true;
  // One posted WM_WAKEUP stands for all indirect requests made until its flag is cleared.
  if (!direct && (f & cfWakeUpPosted)) return;
  bool post = false;
  if (f & (cfStepOut | cfWakePending)) {
    if (async && direct) {
      // The flag is set before the event, so the woken thread already finds it.
      ChangeFlags(cfWakeAsync, 0);
      w32::SetEvent(WakeEvent);
      return;
    }
    if (async) {
      post = true;
    } else if (!recheck) {
      // A step is already out or pending, and without recheck that is enough.
      return;
    } else if (direct) {
      w32::SetEvent(WakeEvent);
      return;
    } else {
      post = true;
    }
  } else if (direct) {
    // The pending flag and the step's start stamp are both stored before the event lets the timing
    // thread go on.
    ChangeFlags(cfWakePending | (async ? cfWakeAsync : 0), 0);
    StepStamp.store(rtbase::ReadCounter());
    w32::SetEvent(WakeEvent);
    w32::Sleep(0);
    return;
  } else {
    post = true;
  }
  if (post) {
    ChangeFlags(cfWakeUpPosted, 0);
    w32::PostMessageW(GetHWnd(), WM_WAKEUP, recheck ? 1 : 0, async ? 1 : 0);
  }
}

// Bits in both masks end up set: old 6, set 1 and clear 2 give 5. A failed exchange reloads old,
// so the next try starts from the current bits.
void CCore::ChangeFlags(DWORD set, DWORD clear) {
  w32::EnterCriticalSection(&FlagsLock);
  DWORD old = Flags.load();
  // The GUI thread changes bits of its own without the lock: keep them.
  while (!Flags.compare_exchange_weak(old, set | (old & ~clear))) {
  }
  w32::LeaveCriticalSection(&FlagsLock);
}

// --- Counter differences and instrument time ---------------------------------------------------

LONGLONG CCore::Elapsed(LONGLONG& stamp) {
  const LONGLONG now = rtbase::ReadCounter();
  LONGLONG d = now - stamp;
  // The stamp moves to this reading, so successive calls measure adjoining spans without gap or
  // overlap.
  stamp = now;
  if (d < 0 && !(Flags.load() & cfClockAnomaly)) {
    d = 0;
    Flags.fetch_or(cfClockAnomaly);
  }
  return d;
}

// The load and the store are separate operations, so a stamp must have one writer at a time.
LONGLONG CCore::Elapsed(std::atomic<LONGLONG>& stamp) {
  LONGLONG s = stamp.load();
  const LONGLONG d = Elapsed(s);
  stamp.store(s);
  return d;
}

LONGLONG CCore::StepStampNow() { return rtbase::ReadCounter(); }

void CCore::AccountInstrumentTime(DWORD index, DWORD kind, LONGLONG& stamp) {
  // Nothing is counted before the timing thread starts, and the stamp stays where it was.
  if (!(Flags.load() & cfThreadStarted)) return;
  const LONGLONG d = Elapsed(stamp);
  InstrumentTime += d;
  const DWORD f = Flags.load();
  if (f & cfIdleWait) {
    IdleWorkTime += d;
  } else if (!(f & cfStepOut) && (Options & ooSoftRealTime)) {
    IdleWorkTime += d;
    // Painting outside a step is moved from window-event time to idle work, so that it is not
    // counted in both.
    if (kind == 0) WindowsEventTime -= d;
  }
  if (!Records || index >= InstrumentCount) return;
  TActivationRecord& r = Records[index];
  // The timing thread changes the record's flags under the lock.
  w32::EnterCriticalSection(&ActivationLock);
  if (kind == 0) {
    r.PaintTime += d;
  } else {
    r.ActionTime += d;
    // LagTime is a part of ActionTime, not an addition to it.
    if (r.Flags & arLagging) r.LagTime += d;
  }
  w32::LeaveCriticalSection(&ActivationLock);
}

// --- The step's date and time ---------------------------------------------------------------------

void CCore::UpdateStepDateTime() {
  const auto step = static_cast<DWORD>(SequenceNumber.load());
  // Later calls in the same step keep the first call's values, so outputs sent in one step carry
  // the same UTC stamp.
  if (step == DateStep) return;
  DateStep = step;
  if (StepVars.StepTime && StepTime != kNever && StepTime > *StepVars.StepTime) *StepVars.StepTime = StepTime;
  qk_def::TDateTime utc{};
  qk_def::GetCurrentUTCDateTime(utc);
  if (StepVars.StepUTC) *StepVars.StepUTC = utc;
  qk_def::DateTimeToUTCStamp(utc, StepUTCStamp);
  const double jd = qk_def::DateTimeToJD(utc);
  if (StepVars.StepJD) *StepVars.StepJD = jd;
  if (StepVars.StepZonal)
    qk_def::JDToZonalDateTime(jd, *StepVars.StepZonal, qk_def::GetZonalUTCBias(), qk_def::GetCurrentDSTBias());
}

void CCore::GetStepUTCStamp(qk_def::TUTCStamp& stamp) {
  UpdateStepDateTime();
  stamp = StepUTCStamp;
}

// --- Room in the tables -------------------------------------------------------------------------------

void CCore::ReserveTrackers(DWORD count) {
  if (TrackerCapacity >= count) return;
  // Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
  const DWORD capacity = (count + 3) & ~3u;
  auto* trackers = new CTimeStepTracker*[capacity]();
  if (Trackers) std::copy(Trackers, Trackers + TrackerCount, trackers);
  delete[] Trackers;
  Trackers = trackers;
  TrackerCapacity = capacity;
}

void CCore::ReserveRecords(DWORD count) {
  if (RecordCapacity >= count) return;
  // Grows by at least half: from capacity 8, a count of 9 gives 12 and a count of 20 gives 20. The
  // product is formed in 64 bits so that it cannot overflow.
  const DWORD capacity = std::max(count, static_cast<DWORD>(static_cast<ULONGLONG>(RecordCapacity) * 3 / 2));
  auto* records = new TActivationRecord[capacity];
  if (Records) std::copy(Records, Records + RecordCapacity, records);
  // References to records are invalid from here on; the queue survives the move because it links
  // by index.
  delete[] Records;
  Records = records;
  RecordCapacity = capacity;
}

void SetCatchUp(CCore* core, bool on) {
  if (!core) return;
  if (on) core->Options |= ooCatchUp;
  else core->Options &= ~ooCatchUp;
}

// --- Timing-error box -------------------------------------------------------------------------------------

namespace {

// Command events of buttons come as either command kind.
constexpr std::uint32_t kButtonCommandEvent = 0x2000;
// Command codes of the box's buttons.
constexpr std::uint32_t kButtonFirst = 4;
constexpr std::uint32_t kButtonLast = 6;
// Button sets of the framework box: one button, or three.
constexpr std::uint32_t kButtonSetSingle = 1;
constexpr std::uint32_t kButtonSetThree = 3;
}  // namespace

void CTimingErrorBox::Init(const char* title, const char* line1, const char* line2, const char* line3, bool single,
                           CCore* core) {
  core_ = core;
  title_ = title ? title : "";
  lines_[0] = line1 ? line1 : "";
  lines_[1] = line2 ? line2 : "";
  lines_[2] = line3 ? line3 : "";
  view::Init_();  // the box is built of the framework's views
  vstock::Init_();
  vwin::CMessageBox::Init(vcore::TRect{}, title, line1, line2, line3, single ? kButtonSetSingle : kButtonSetThree,
                          vstock::iconEMark);
  // Centred on the background view (the screen, before there is one).
  const std::int32_t width = view::PBackground ? view::PBackground->Rect.w : vcore::ScreenWidth;
  const std::int32_t height = view::PBackground ? view::PBackground->Rect.h : vcore::ScreenDepth;
  // Done after the base Init, which gives the box its size. A 400 by 200 box on 1024 by 768 lands
  // at 312, 284.
  NewRect(vcore::TRect{(width - Rect.w) / 2, (height - Rect.h) / 2, Rect.w, Rect.h});
}

void CTimingErrorBox::Show() {
  if (view::PBackground) view::PBackground->RegisterFirst(this);
  vwin::CMessageBox::Show();
}

// Button codes 4 to 6 close the box, whichever command kind brings them; other events, and a null
// one, go to the framework box.
void CTimingErrorBox::ReceiveEvent(vcore::TEvent* event) {
  const bool command = event && (event->Kind == kCommandEvent || event->Kind == kButtonCommandEvent);
  if (!command || event->Code < kButtonFirst || event->Code > kButtonLast || !core_) {
    vwin::CMessageBox::ReceiveEvent(event);
    return;
  }
  StopEvent(event);
  Hide();
  vcore::TEvent closed;
  closed.Kind = kCommandEvent;
  closed.Code = kTimingBoxClosed;
  closed.Data = this;
  // Deletion is left to the core because this method is still running on the box.
  core_->MakeEvent(closed);  // the core deletes the box when it gets this
}

}  // namespace qk_core
