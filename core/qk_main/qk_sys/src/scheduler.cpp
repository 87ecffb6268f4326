// The scheduler: timing of data sections, preparation and action of its
// activations, backups, archive and alarm passes, alarm event
// notifications and the time-step brackets.
#include "qk_sys/scheduler.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_bckp/storage.h"
#include "qk_comp/compiler.h"
#include "qk_core/core.h"
#include "qk_data/alarm.h"
#include "qk_data/channel.h"
#include "qk_data/expression.h"
#include "qk_db/server.h"
#include "qk_err/status.h"
#include "qk_main/log.h"
#include "qk_sys/due_scan.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"

namespace qk_sys {

using qk_data::kNeverDue;
using qk_expr::CDataElement;
using qk_expr::CDataElementSection;
using qk_expr::TTime64;

namespace {

// Decides when data elements, backups and alarm notifications are due, and runs them. Timing
// starts with RegisterSection and StartTiming, which write the next times. Prepare then collects
// what is due into EvaluationQueue and BackupQueue and finds the nearest next time, and Action
// works the queues off and arms the kernel for that time. The two share dueAt_, a stored next tick
// per listed element, so that Prepare need not ask elements whose tick hasn't come. A change to
// the section list or to the timing must therefore set relist_ or move the section's revision.
const char* const kBackupOpenFailed = "Chyba při otevření zálohy: "_cz;
const char* const kBackupWriteFailed = "Chyba při zálohování: "_cz;
const char* const kBackupCloseFailed = "Chyba při uzavření zálohy: "_cz;
constexpr DWORD kMessageHigh = 511;
// Section kind bits.
constexpr DWORD kScheduledSectionKind = qk_data::dkScheduled;
constexpr DWORD kChannelSectionKind = qk_data::dkChannel;
constexpr DWORD kArchivedSectionKind = qk_expr::dkArchived;
constexpr DWORD kAlarmedSectionKind = qk_expr::dkAlarmed;

// Two different values both stand for "no period", so a test against only one of them would time
// sections that have no backup.
bool HasBackupPeriod(const CDataElementSection* s) {
  return s->BackupPeriod != kNoPeriodA && s->BackupPeriod != kNoPeriodB;
}

// The data elements of a section in index order.
template <class F>
void ForEachElement(qk_expr::CIdSection* s, F f) {
  for (DWORD i = 0; i < s->NumberOfElements(); ++i) {
    qk_expr::CIdTreeElem* e = s->Slot(i);
    // Slots may be empty or hold identifiers that are no data elements. The kind test must come
    // before the static_cast, which checks nothing itself.
    if (e == nullptr || !(e->GetIdKind() & qk_expr::ikDataElement)) continue;
    f(static_cast<CDataElement*>(e));
  }
}

// The preparation and the action ask thousands of elements that lie apart
// in memory. Asking for the lines of the elements a few places ahead hides
// most of the memory's latency; it changes nothing. Only the lines the due
// path reads are asked for (more would fill the processor's miss queue):
// the head (virtual table, engine, section, kind) and the tail from the
// data element's bound events word to the end of the scheduled
// expression's members (flags, sequences, condition, period, next time).
constexpr std::size_t kPrefetchAhead = 4;
constexpr std::size_t kCacheLine = 64;

inline void PrefetchDueElement(const CDataElement* e) {
  const char* base = reinterpret_cast<const char*>(e);
  __builtin_prefetch(base);
  __builtin_prefetch(&e->Kind);
  const char* tail = reinterpret_cast<const char*>(&e->BoundEvents);
  const char* end = base + sizeof(qk_data::CScheduledExpression) - 1;
  // Stepping from an unaligned start can jump over the last line, which is why the end is asked
  // for separately. With the object on a line boundary, a tail at byte 120 and an end at 200, the
  // steps touch 120 and 184, and byte 200 lies in the line from 192 on.
  for (; tail < end; tail += kCacheLine) __builtin_prefetch(tail);
  __builtin_prefetch(end);
}

// The timing of one period of an element: with an offset on the kernel
// timer's grid shifted by B, without one from T0; with useNow the first
// grid point after now (the first period corrected by one period either
// way so that it lies in (now, now + P]).
LONGLONG FirstNextTime(LONGLONG t, LONGLONG period, LONGLONG now, bool useNow, bool first) {
  if (!useNow || period <= 0) return t;
  // With t 1000, period 100 and now 1250, the quotient is 2 and t becomes 1300. If now is exactly
  // 1300 the result is 1400, as a grid point equal to now counts as past.
  const LONGLONG q = (now - t) / period;  // truncated toward zero
  t += (q + 1) * period;
  if (first) {
    // Truncation toward zero overshoots when t lies after now. With t 1000, period 100 and now
    // 950, the quotient is 0 and t becomes 1100; one period back gives 1000, which lies in (950,
    // 1050].
    if (t > now + period) t -= period;
    if (t <= now) t += period;
  }
  return t;
}

// Finds the grid point in (a, a + period] on the day clock, then adds b to turn it into a tick.
// With a 1050, period 100 and offset 30, v is 1150 and the result 1130. With offset 80 the first
// try is 1180, beyond v, so it goes back to 1080. An offset above the period counts by its
// remainder.
LONGLONG OffsetGridTime(LONGLONG a, LONGLONG b, LONGLONG period, LONGLONG offset) {
  const LONGLONG o = offset % period;
  const LONGLONG v = a + period;
  LONGLONG t = v - (v % period) + o;
  if (t > v) t -= period;
  return t + b;
}

// The prefix followed by the storage's text of the code.
void BackupFailureText(const char* prefix, DWORD code, char (&text)[kMessageHigh + 1]) {
  // The fixed array size in the parameter makes the compiler refuse a shorter buffer, so
  // kMessageHigh fits as the bound for both string calls.
  rtbase::StrAssign(kMessageHigh, text, DWORD(std::strlen(prefix)), prefix);
  char detail[kMessageHigh + 1] = "";
  qk_err::GetErrorMessage(code, kMessageHigh, detail);
  rtbase::StrAppend(kMessageHigh, text, kMessageHigh, detail);
}

void ReportBackupFailure(CScheduler& s, const char* prefix, DWORD code) {
  char text[kMessageHigh + 1] = "";
  BackupFailureText(prefix, code, text);
  qk_main::RuntimeError(s.PCompiler, sizeof s.Name.Text - 1, s.Name.Text, kMessageHigh, text);
}

// A close that could not write the backup file on the error list, with the
// scheduler's name as a run-time error has it; the run goes on.
void LogBackupCloseFailure(CScheduler& s, DWORD code) {
  char text[kMessageHigh + 1] = "";
  BackupFailureText(kBackupCloseFailed, code, text);
  rtbase::StrAppend(kMessageHigh, text, 2, ", ");
  rtbase::StrAppend(kMessageHigh, text, sizeof s.Name.Text - 1, s.Name.Text);
  qk_main::AddLogError(1, kMessageHigh, text);
}

// Errors of the storage: its own error codes and the system's (a file that
// cannot be read or written).
bool Failed(DWORD code) { return qk_err::IsError(code); }

}  // namespace

// These four tests answer false for null, so a section can be passed on without a check of its
// own.
bool IsScheduledSection(const qk_expr::CIdSection* s) { return s && (s->Kind & kScheduledSectionKind); }
bool IsChannelSection(const qk_expr::CIdSection* s) { return s && (s->Kind & kChannelSectionKind); }
bool IsRemoteSection(const qk_expr::CIdSection* s) { return s && (s->StateFlags & qk_expr::sfRemoteSection); }
bool IsPassiveSection(const qk_expr::CIdSection* s) { return s && (s->RTFlags & qk_expr::rtfPassive); }

namespace {
// The sections whose elements the scheduler may time: scheduled sections,
// and channel sections in data-driven operation.
bool MayTimeElements(const qk_expr::CIdSection* s) { return IsScheduledSection(s) || IsChannelSection(s); }
}  // namespace

// --- The kernel core's timing ------------------------------------------------------------------

LONGLONG CCoreKernelTiming::StartTick() { return core_->RunStartTime; }
LONGLONG CCoreKernelTiming::StartDayClock() { return core_->RunStartDayTime; }
LONGLONG CCoreKernelTiming::StepTime() { return core_->StepTime; }
LONGLONG CCoreKernelTiming::FirstCorrection() { return core_->RCorrection; }
LONGLONG CCoreKernelTiming::SecondCorrection() { return core_->ACorrection; }
void CCoreKernelTiming::ActivateAfter(DWORD index, DWORD delayMs, DWORD reasons) {
  core_->ActivateInstrumentAfter(index, delayMs, reasons, false);
}
void CCoreKernelTiming::WakeUp() { core_->WakeUp(false, false, true); }

// --- The receiver ----------------------------------------------------------------------------

void CSchedulerReceiver::StartDENotifying(qk_expr::TDENotifyKind kind, bool immediate, void* data) {
  Scheduler->StartDENotifying(kind, immediate, data);
}
void CSchedulerReceiver::DENotify(qk_expr::TDENotifyKind kind, CDataElement* element, void* data) {
  Scheduler->DENotifyData(kind, element, data);
}
void CSchedulerReceiver::DENotified(qk_expr::TDENotifyKind kind) { Scheduler->DENotified(kind); }

// --- Lifecycle -------------------------------------------------------------------------------

CScheduler::CScheduler() {
  // The lists use separate chain selectors, so a section can stand in Registered and in
  // BackupQueue at the same time without one list disturbing the other's links.
  StateFlags |= sfSchedulerInstrument;
  Registered.Selector = kRegisteredChain;
  BackupQueue.Selector = kBackupQueueChain;
  AlarmEventQueue.Selector = kAlarmEventChain;
}

CScheduler::~CScheduler() = default;

void CScheduler::InitInstrument() {
  if (PCompiler) PNotifier = &PCompiler->Notifier;
  PushStackFrame(false);
  stackFramePushed_ = true;
}

// The order matters: the receivers and the compiler's pointer to this scheduler are withdrawn
// first, so that the compiler holds no way back to it when the base class shuts down. The flag
// keeps the stack frame's push and pop paired when InitInstrument did not run or Done runs twice.
void CScheduler::Done() {
  if (stackFramePushed_) PopStackFrame();
  stackFramePushed_ = false;
  for (qk_expr::TReceiverHandle& r : Receivers)
    if (r != qk_expr::kNoReceiver && PCompiler) PCompiler->ForgetDENReceiver(r);
  for (auto& r : HistoryReceivers)
    if (PCompiler) PCompiler->ForgetDENReceiver(r.second);
  HistoryReceivers.clear();
  if (PCompiler && PCompiler->PScheduler == this) PCompiler->PScheduler = nullptr;
  Merger.Done();
  CInstrument::Done();
}

qk_bckp::CBackupStorage* CScheduler::BackupStorage() const {
  return PCompiler ? static_cast<qk_bckp::CBackupStorage*>(PCompiler->PBackupStorage) : nullptr;
}

LONGLONG CScheduler::TickNow() { return LONGLONG(rtbase::TickCount64()); }

// --- Sections --------------------------------------------------------------------------------

void CScheduler::RegisterSection(qk_expr::CIdSection* section) {
  auto* s = dynamic_cast<CDataElementSection*>(section);
  // Remote sections are refused here, so Registered holds none; StartTiming reaches their elements
  // through the compiler's section search instead.
  if (s == nullptr || IsRemoteSection(s)) return;
  // A backup period alone is not enough: with an empty BackupChain there is nothing to store, and
  // the section is then listed only if its elements are timed.
  bool timed = HasBackupPeriod(s) && !s->BackupChain.Empty();
  if (!DataDriven())
    timed = timed || IsScheduledSection(s);
  else
    timed = timed || IsScheduledSection(s) || IsChannelSection(s);
  if (timed) {
    Registered.Queue(s);
    relist_ = true;
  }
}

void CScheduler::QueueEvaluatedElement(CDataElement* element) {
  if (element == nullptr) return;
  // Only the part not yet worked off is searched. An element that Action has already evaluated in
  // this run can be queued again, while one still waiting is not doubled.
  const auto pending = EvaluationQueue.begin() + std::ptrdiff_t(evaluated_);
  if (std::find(pending, EvaluationQueue.end(), element) == EvaluationQueue.end()) EvaluationQueue.push_back(element);
}

// --- Timing ----------------------------------------------------------------------------------

void CScheduler::RunTimingOfSection(IKernelTiming* kernel, CDataElementSection* s, bool restart, bool useNow) {
  const LONGLONG t0 = kernel->StartTick();
  const LONGLONG a = kernel->StartDayClock();
  // The distance between the tick counter and the day clock at the start. Offsets are laid out on
  // the day clock, and adding this brings the result back to ticks.
  const LONGLONG b = t0 - a;
  const LONGLONG now = useNow ? TickNow() : t0;
  // A restart keeps the backup time already running; only the first start sets it to one period
  // after T0 or to "never due".
  if (!restart) s->NextBackupTime = HasBackupPeriod(s) ? qk::ULONGLONG(t0 + s->BackupPeriod) : qk::ULONGLONG(kNeverDue);
  const bool timedElements = IsScheduledSection(s) || (DataDriven() && IsChannelSection(s));
  if (!timedElements) return;
  ForEachElement(s, [&](CDataElement* e) {
    for (int which = 0; which < 2; ++which) {
      DWORD period = kNoPeriodB, offset = kNoOffset;
      const bool has = which == 0 ? e->GetPeriod1(period, offset) : e->GetPeriod2(period, offset);
      if (!has) {
        // An element with the evaluate-once value has no recurring time, so it goes straight into
        // the queue. Doing this on a restart too would evaluate it a second time.
        if (which == 0 && !restart && period == kEvaluateOnce) QueueEvaluatedElement(e);
        continue;
      }
      LONGLONG t = 0;
      if (offset != kNoOffset && period > 0) {
        t = FirstNextTime(OffsetGridTime(a, b, period, offset), period, now, useNow, which == 0);
      } else if (!restart) {
        t = FirstNextTime(t0, period, now, useNow, which == 0);
      } else {
        // A changed clock moves only the timings tied to it by an offset; a plain period goes on
        // from its own next time.
        continue;
      }
      if (which == 0)
        e->SetNextTime1(TTime64(t));
      else
        e->SetNextTime2(TTime64(t));
    }
  });
}

// With a section given, only that one is timed, and only if it is a scheduled one; with null, all
// registered sections are. The kernel is remembered in Kernel, so it must outlive the scheduler's
// later Prepare and Action calls.
void CScheduler::InitializeElementsTiming(IKernelTiming* kernel, CDataElementSection* section, bool restart,
                                          bool useNow) {
  if (kernel == nullptr) return;
  Kernel = kernel;
  relist_ = true;  // next times written: every element is asked again
  if (section) {
    if (IsScheduledSection(section)) RunTimingOfSection(kernel, section, restart, useNow);
  } else {
    CDataElementSection* s = nullptr;
    for (bool more = Registered.GetFirst(s, false); more; more = Registered.GetNext(s, s, false))
      RunTimingOfSection(kernel, s, restart, useNow);
  }
  // The next times have changed under a delay armed earlier, so an activation is requested at once
  // to let Prepare work out the nearest time again.
  if (restart || useNow) kernel->ActivateAfter(DWORD(RuntimeIndex), kArmNow, srInstrument);
}

void CScheduler::StartTiming(IKernelTiming* kernel) {
  InitializeElementsTiming(kernel, nullptr, false, false);
  if (PCompiler == nullptr || kernel == nullptr) return;
  // The elements of remote sections read on their own period.
  const LONGLONG t0 = kernel->StartTick();
  qk_expr::TSectionParseData pd;
  qk_expr::CIdSection* s = nullptr;
  for (bool more = PCompiler->GetFirstSectionOfKind(pd, qk_expr::ssGlobalTree, kRemoteTimingKind,
                                                    kRemoteTimingAny, 0, kRemoteTimingAll, s);
       more; more = PCompiler->GetNextSectionOfKind(pd, s)) {
    if (!IsRemoteSection(s)) continue;
    ForEachElement(s, [&](CDataElement* e) {
      DWORD period = 0, offset = 0;
      if (e->GetPeriod1(period, offset)) e->SetNextTime1(TTime64(t0 + LONGLONG(period)));
    });
  }
}

void CScheduler::ChangeTime(IKernelTiming* kernel) { InitializeElementsTiming(kernel, nullptr, true, false); }

void CScheduler::StartTiming(qk_core::CCore* core) {
  if (core == nullptr) return;
  // Kernel will point at CoreTiming, which reads through Core, so Core has to be set before the
  // timing starts.
  CoreTiming.Core = core;
  StartTiming(&CoreTiming);
}

void CScheduler::ChangeTime(qk_core::CCore* core) {
  if (core == nullptr) return;
  CoreTiming.Core = core;
  ChangeTime(&CoreTiming);
}

// --- The core's timing ---------------------------------------------------------------------

LONGLONG CKernelTiming::StartTick() { return Core->RunStartTime; }
LONGLONG CKernelTiming::StartDayClock() { return Core->RunStartDayTime; }
LONGLONG CKernelTiming::StepTime() { return Core->StepTime; }

LONGLONG CKernelTiming::FirstCorrection() {
  // The value is copied to a local between the two calls, so the lock is released again before
  // returning.
  Core->LockFlags();
  const LONGLONG c = Core->RCorrection;
  Core->UnlockFlags();
  return c;
}

LONGLONG CKernelTiming::SecondCorrection() {
  Core->LockFlags();
  const LONGLONG c = Core->ACorrection;
  Core->UnlockFlags();
  return c;
}

void CKernelTiming::ActivateAfter(DWORD index, DWORD delayMs, DWORD reasons) {
  Core->ActivateInstrumentAfter(index, delayMs, reasons, false);
}

void CKernelTiming::WakeUp() { Core->WakeUp(false, false, true); }

// --- Preparation and action ------------------------------------------------------------------

void CScheduler::ListTimedSections(LONGLONG firstCorrection, LONGLONG secondCorrection) {
  bool listed = !relist_;
  std::size_t k = 0;
  CDataElementSection* s = nullptr;
  for (bool more = Registered.GetFirst(s, false); more && listed; more = Registered.GetNext(s, s, false)) {
    if (!MayTimeElements(s)) continue;
    listed = k < timedSections_.size() && timedSections_[k].Section == s &&
             timedSections_[k].ListRevision == s->ListRevision;
    // Counted so that the comparison after the loop also notices a section that dropped off the
    // end of the registered list.
    ++k;
  }
  listed = listed && k == timedSections_.size();
  const bool sameCorrections = listedCorrections_[0] == firstCorrection && listedCorrections_[1] == secondCorrection;
  listedCorrections_[0] = firstCorrection;
  listedCorrections_[1] = secondCorrection;
  relist_ = false;
  if (listed) {
    // A tick holds the correction it was answered with.
    if (!sameCorrections) std::fill(dueAt_.begin(), dueAt_.end(), qk_expr::TTime64(0));
    return;
  }
  timedSections_.clear();
  timed_.clear();
  for (bool more = Registered.GetFirst(s, false); more; more = Registered.GetNext(s, s, false)) {
    if (!MayTimeElements(s)) continue;
    TTimedSection& t = timedSections_.emplace_back();
    t.Section = s;
    t.First = timed_.size();
    t.ListRevision = s->ListRevision;
    t.TimingRevision = s->TimingRevision;
    ForEachElement(s, [&](CDataElement* e) { timed_.push_back(e); });
    t.Count = timed_.size() - t.First;
  }
  dueAt_.assign(timed_.size(), qk_expr::TTime64(0));
}

void CScheduler::ClearStoredDueMarks(std::size_t first, std::size_t end) {
  for (std::size_t i = first; i < end; ++i) {
    CDataElement* e = timed_[i];
    if (e->Kind & qk_expr::dkExpression) static_cast<qk_data::CExpression*>(e)->ClearStoredDueMarks();
  }
}

void CScheduler::Prepare(DWORD reasons) {
  StateFlags &= ~qk_vinst::sfPrepared;
  // Only marks the scheduler as prepared; the queues, the next times and the due marks stay
  // untouched.
  if (reasons & srPrepareOnly) {
    StateFlags |= qk_vinst::sfPrepared;
    return;
  }
  // In a timer activation the step's own time is used, so that what is due is judged by the step
  // and not by how late this code runs.
  const LONGLONG now = (reasons & srTimer) && Kernel ? Kernel->StepTime() : TickNow();
  const TTime64 nowTick = TTime64(now);
  TTime64 earliest = TTime64(kNeverDue);
  BackupQueue.DequeueAll();
  AlarmEventQueue.DequeueAll();
  const LONGLONG firstCorrection = Kernel ? Kernel->FirstCorrection() : 0;
  const LONGLONG secondCorrection = Kernel ? Kernel->SecondCorrection() : 0;
  const bool differentCorrections = firstCorrection != secondCorrection;
  ListTimedSections(firstCorrection, secondCorrection);
  // Elements queued before this preparation (by the timing's start or a
  // preparation whose action has not run) are looked up before queueing
  // again; otherwise each element is asked once and queued at most once.
  std::vector<CDataElement*> held;
  if (!EvaluationQueue.empty()) {
    // Sorted so that QueueDue can use a binary search. Nothing is taken out of the queue here, so
    // elements whose action hasn't run yet are kept for the next one.
    held.assign(EvaluationQueue.begin() + std::ptrdiff_t(evaluated_), EvaluationQueue.end());
    std::sort(held.begin(), held.end());
  }
  auto QueueDue = [&](CDataElement* e) {
    if (held.empty() || !std::binary_search(held.begin(), held.end(), e)) EvaluationQueue.push_back(e);
  };
  char msg[kMessageHigh + 1] = "";
  // One element whose tick has come: a channel's data time-out, or the due
  // checks and advances of an element's timings, its due marks and its
  // queueing. due receives the element's next tick; preparation is the
  // count of preparations of the element's section.
  auto PrepareElement = [&](CDataElement* e, TTime64& due, DWORD preparation) {
    const DWORD kind = e->Kind;
    if (kind & qk_data::dkChannel) {
      // A channel's first timing is its data time-out.
      if (!e->IsNextTimeLE1(nowTick, 0, due)) return;
      qk::BYTE marked = 0;
      if (e->IsArray()) {
        INT low = 0, high = -1;
        e->GetArrayRange(low, high);
        e->MarkArrayErrorString(kMessageHigh, msg, low, high, kTimeoutErrorKind, marked);
      } else {
        e->MarkErrorString(kMessageHigh, msg, 0, kTimeoutErrorKind, marked);
      }
      e->IncrementNextTime1(nowTick, 0, due, false);
      return;
    }
    auto* x = (kind & qk_expr::dkExpression) ? static_cast<qk_data::CExpression*>(e) : nullptr;
    const DWORD flags = x ? x->ExpressionFlags : 0;
    DWORD marks = 0;
    // One timing (0: the first, 1: the second): its due check, its mark and
    // its advance; an element with the error-marking option is marked at
    // its first due timing only.
    auto timing = [&](int which) {
      // The correction of a timing with an offset is the second one; the
      // period is only asked for when the two differ.
      LONGLONG correction = firstCorrection;
      // Asking for the period costs a virtual call per element, so it is skipped while both
      // corrections are equal and the choice between them makes no difference.
      if (differentCorrections) {
        DWORD period = kNoPeriodB, offset = kNoOffset;
        const bool has = which == 0 ? e->GetPeriod1(period, offset) : e->GetPeriod2(period, offset);
        if (has && offset != kNoOffset) correction = secondCorrection;
      }
      const bool isDue = which == 0 ? e->IsNextTimeLE1(nowTick, TTime64(correction), due)
                                    : e->IsNextTimeLE2(nowTick, TTime64(correction), due);
      if (!isDue) return;
      // Marks is still 0 only at the first due timing, so an element due in both timings gets its
      // error mark once.
      if ((flags & qk_data::xfCommunicated) && marks == 0) {
        qk::BYTE marked = 0;
        e->MarkErrorString(kMessageHigh, msg, 0, kTimeoutErrorKind, marked);
      }
      marks |= which == 0 ? qk_data::xfDue1 : qk_data::xfDue2;
      const bool catchUp = (flags & (which == 0 ? qk_data::xfCatchUp1 : qk_data::xfCatchUp2)) != 0;
      if (which == 0)
        e->IncrementNextTime1(nowTick, TTime64(correction), due, catchUp);
      else
        e->IncrementNextTime2(nowTick, TTime64(correction), due, catchUp);
    };
    timing(0);
    // Kind bit 11 marks the expression classes; only alarmed expressions
    // (kind bit 22) have a second timing, the others answer the base's
    // "never due" and are not asked.
    if (kind & qk_expr::dkAlarmed) timing(1);
    // A stored tick may come before the element is really due, for example after it was reset to
    // 0. Such an element has only reported its next tick and is not queued.
    if (marks == 0) return;
    if (x) x->SetDueMarks(marks, preparation);
    QueueDue(e);
  };
  std::size_t listed = 0;
  CDataElementSection* s = nullptr;
  for (bool more = Registered.GetFirst(s, false); more; more = Registered.GetNext(s, s, false)) {
    // The index must advance before the passive test below, because ListTimedSections lists
    // passive sections too. Skipping one without counting it would pair the following sections
    // with the wrong entries.
    TTimedSection* t = MayTimeElements(s) ? &timedSections_[listed++] : nullptr;
    if (IsPassiveSection(s)) continue;
    if (HasBackupPeriod(s)) {
      if (LONGLONG(s->NextBackupTime) <= now) {
        BackupQueue.Queue(s);
        // Advances by one period from the planned time and not from now, so the backup rhythm
        // doesn't drift. With period 100, a plan of 1000 and now 1250, the next time is 1100; it
        // is already past, so the next preparation queues the section again.
        s->NextBackupTime = qk::ULONGLONG(qk_data::AddSaturated(LONGLONG(s->NextBackupTime), s->BackupPeriod));
      }
      qk_data::LowerNearest(earliest, LONGLONG(s->NextBackupTime));
    }
    if (t == nullptr || !(IsScheduledSection(s) || DataDriven())) continue;
    const std::size_t end = t->First + t->Count;
    // The elements' timing changed since the last pass, so the stored ticks of this section alone
    // are dropped and its elements asked afresh.
    if (t->TimingRevision != s->TimingRevision) {
      std::fill(dueAt_.begin() + std::ptrdiff_t(t->First), dueAt_.begin() + std::ptrdiff_t(end), TTime64(0));
      t->TimingRevision = s->TimingRevision;
    }
    // The due marks of every element are cleared by moving the section's
    // count of preparations (an element's marks count only when set at the
    // current count); once in 2^32 preparations the count wraps and the
    // stored marks are cleared, so that no old mark is taken for a current
    // one. Then the entries whose tick has come are visited in slot order.
    if (++s->DuePreparation == 0) ClearStoredDueMarks(t->First, end);
    if (visits_.size() < t->Count + kDueScanSlack) visits_.resize(t->Count + kDueScanSlack);
    std::uint32_t* const visit = visits_.data();
    // Passes over the stored ticks only and writes the places of the entries that have come due;
    // the elements of the others are not touched in this pass.
    const std::size_t visits = CollectDue(dueAt_.data(), t->First, end, nowTick, visit, earliest);
    for (std::size_t j = 0; j < visits; ++j) {
      if (j + kPrefetchAhead < visits) PrefetchDueElement(timed_[visit[j + kPrefetchAhead]]);
      const std::uint32_t i = visit[j];
      TTime64 due = TTime64(kNeverDue);
      PrepareElement(timed_[i], due, s->DuePreparation);
      // The element's new tick replaces the stored one, so it is skipped until then. An element
      // without a further time keeps kNeverDue.
      dueAt_[i] = due;
      if (due < earliest) earliest = due;
    }
  }
  if (earliest == TTime64(kNeverDue)) {
    NextTime = kNeverDue;
    // With no time ahead there can still be work in data-driven operation: changes waiting in the
    // notifier need Action to pass them on.
    if (DataDriven() && PNotifier && !PNotifier->ChangeChain.Empty()) StateFlags |= qk_vinst::sfPrepared;
    return;
  }
  NextTime = LONGLONG(earliest);
  StateFlags |= qk_vinst::sfPrepared;
}

// Works in a fixed order: due elements, queued backups, notification of instruments on data
// changes, then arming. Queues are worked off only for timer and instrument activations; the
// notification and the arming follow in the other cases too.
void CScheduler::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (reasons & (srTimer | srInstrument)) {
    evaluated_ = 0;
    // Indexed and checked against the size on every turn, because evaluating an element can append
    // to the queue through QueueEvaluatedElement, and growth would invalidate iterators.
    while (evaluated_ < EvaluationQueue.size()) {
      if (evaluated_ + kPrefetchAhead < EvaluationQueue.size())
        PrefetchDueElement(EvaluationQueue[evaluated_ + kPrefetchAhead]);
      // The position moves on before the element runs, so an element that queues itself while
      // being evaluated is found missing from the pending part and gets a new entry.
      CDataElement* e = EvaluationQueue[evaluated_++];
      auto* x = (e->Kind & qk_expr::dkExpression) ? static_cast<qk_data::CExpression*>(e) : nullptr;
      const DWORD flags = x ? x->DueFlags() : 0;
      // The activation event goes out before Evaluate and tells which of the two periods has come
      // due, both bits being set when both have.
      if (e->Kind & qk_data::dkScheduled) {
        DWORD mode = reasons & kActivationModeMask;
        if (flags & qk_data::xfDue1) mode |= kFirstPeriodDueMode;
        if (flags & qk_data::xfDue2) mode |= kSecondPeriodDueMode;
        e->NotifyDataEvent(qk_expr::decActivate, qk_expr::kWholeElement, false, false, mode, false);
      }
      if (x) x->Evaluate(flags & kEvaluationFlagsMask);
    }
    EvaluationQueue.clear();
    evaluated_ = 0;
    if (BackupStorage() && !BackupQueue.Empty()) {
      DWORD handle = qk_bckp::kNoBackup;
      CDataElementSection* s = nullptr;
      // The first section is only looked at here to open the backup and stays queued; the loop on
      // the next line takes it out again for writing. A section therefore leaves the queue before
      // it is stored, and StoreBackupData sees an empty queue at the last one.
      bool ok = BackupQueue.GetFirst(s, false) && RealizeBackupOfSection(true, false, false, s, nullptr, -1, handle);
      while (ok && BackupQueue.GetFirst(s, true)) ok = RealizeBackupOfSection(false, true, false, s, nullptr, -1, handle);
      if (ok) RealizeBackupOfSection(false, false, true, nullptr, nullptr, -1, handle);
      // After a failure the remaining sections are dropped, not retried at once; Prepare has
      // already advanced their times, so they come up again with a later period.
      BackupQueue.DequeueAll();
    }
  }
  if (DataDriven() && PNotifier) PNotifier->ActivateInstruments();
  ArmTimedActivation();
}

// Asks the kernel for the next activation from the NextTime that Prepare left. Nothing registered
// or nothing timed disarms it, a time already reached asks for an instrument activation at once,
// and a later one for a timer activation after the difference.
void CScheduler::ArmTimedActivation() {
  if (Kernel == nullptr) return;
  const DWORD index = DWORD(RuntimeIndex);
  if (Registered.Empty() || NextTime == kNeverDue) {
    Kernel->ActivateAfter(index, kArmNever, srInstrument);
    return;
  }
  const LONGLONG now = TickNow();
  if (NextTime <= now) {
    Kernel->ActivateAfter(index, kArmNow, srInstrument);
  } else {
    const LONGLONG delay = NextTime - now;
    // kArmNever is itself a delay value that means "not at all", so a longer wait is cut to one
    // less. The scheduler then wakes early, finds nothing due and arms itself for the rest.
    Kernel->ActivateAfter(index, delay >= LONGLONG(kArmNever) ? kArmNever - 1 : DWORD(delay), srTimer);
  }
}

// --- Step brackets ---------------------------------------------------------------------------

void CScheduler::TimeStepBegin() {
  if (PCompiler == nullptr) return;
  if (qk_db::PDBServer) qk_db::PDBServer->BeginStep();
  for (DWORD kind : kStepNotifyKinds) PCompiler->StartDENotifying(kind, false, nullptr);
}

void CScheduler::TimeStepEnd() {
  if (PCompiler == nullptr) return;
  for (DWORD kind : kStepNotifyKinds) PCompiler->DENotified(kind);
  if (qk_db::PDBServer) {
    qk_db::PDBServer->EndStep(); // the step's rows, before its reads
    qk_db::PDBServer->ExecuteReadRequests(true);
  }
}

// --- Backup ----------------------------------------------------------------------------------

bool CScheduler::StoreBackupData(CDataElementSection* section, CDataElement* element, INT index, DWORD handle) {
  qk_bckp::CBackupStorage* storage = BackupStorage();
  DWORD r = storage->StartStoringData(handle, section->BackupPosition);
  const DWORD stamp = section->UpdateMode;
  char msg[kMessageHigh + 1] = "";
  auto store = [&](CDataElement* d) -> DWORD {
    if (!d->IsArray()) {
      if (!d->CheckUpdateV(true, 0, stamp)) return 0;
      qk_def::TValue v{};
      d->GetValueErrorString(kMessageHigh, msg, v, 0);
      const DWORD s = storage->StoreData(DWORD(d->BackupIndex), v);
      // The fetched value is released before the store's result is looked at, so a failed write
      // doesn't leave its contents behind.
      qk_def::DoneValue(&v);
      return s;
    }
    // An array is stored under its own descriptor. The section's storing is stopped for it and
    // started again afterwards, so that the scalar elements that follow in the chain land under
    // the section's position again.
    if (DWORD s = storage->StopStoringData(false)) return s;
    DWORD descriptor = 0;
    d->FetchBackupArraySectionDescriptor(descriptor);
    if (DWORD s = storage->StartStoringData(handle, descriptor)) return s;
    INT low = 0, high = -1;
    d->GetArrayRange(low, high);
    const INT from = index == -1 ? low : index, to = index == -1 ? high : index;
    // The counter is wider than INT, so the loop also ends when the upper bound is the largest
    // INT, where an INT counter would overflow.
    for (std::int64_t i = from; i <= to; ++i) {
      if (!d->CheckUpdateVIndex(false, INT(i), stamp)) continue;
      qk_def::TValue v{};
      d->GetValueErrorString(kMessageHigh, msg, v, INT(i));
      // Items are stored counted from zero: in an array from 5 to 9, index 7 is stored at 2.
      const DWORD s = storage->StoreData(DWORD(i - low), v);
      qk_def::DoneValue(&v);
      if (s) return s;
    }
    if (DWORD s = storage->StopStoringData(false)) return s;
    return storage->StartStoringData(handle, section->BackupPosition);
  };
  if (r == 0) {
    if (element) {
      r = store(element);
    } else {
      CDataElement* d = nullptr;
      for (bool more = section->BackupChain.GetFirst(d, false); more && r == 0;
           more = section->BackupChain.GetNext(d, d, false))
        r = store(d);
    }
  }
  // Runs after a failed store too, so the storage is not left in the middle of a section. The
  // earlier error is the one reported.
  const DWORD stop = storage->StopStoringData(BackupQueue.Empty());
  if (r == 0) r = stop;
  if (r != 0) {
    ReportBackupFailure(*this, kBackupWriteFailed, r);
    return false;
  }
  // Only a complete, successful pass moves the stamp. Storing a single element leaves it alone,
  // since the section's other changed elements have not been written yet.
  if (element == nullptr) section->UpdateMode = section->ChangeCounter;
  return true;
}

// One function for the three phases, so that several sections can share a backup: open for the
// first, write for each and close at the end, with handle carried between the calls. Without a
// storage, or for a section that isn't backed up, is passive or has no position, it reports
// success and does nothing.
bool CScheduler::RealizeBackupOfSection(bool open, bool write, bool close, CDataElementSection* section,
                                        CDataElement* element, INT index, DWORD& handle) {
  qk_bckp::CBackupStorage* storage = BackupStorage();
  if (storage == nullptr) return true;
  if (section && (!section->IsBackuped() || IsPassiveSection(section) || section->BackupPosition == qk_expr::kNoBackupWord))
    return true;
  if (open) {
    if (const DWORD r = storage->OpenBackup(kBackupOpenId, kBackupOpenMode, 0, kBackupOpenPeriod, nullptr, handle)) {
      // OpenBackup can return a nonzero code that is no error; the backup then goes on with the
      // handle.
      if (Failed(r)) {
        ReportBackupFailure(*this, kBackupOpenFailed, r);
        return false;
      }
    }
  }
  if (write && section && !StoreBackupData(section, element, index, handle)) return false;
  if (close) {
    const DWORD r = storage->CloseBackup(handle, true);
    if (Failed(r)) {
      // A repeated failure is logged only when its code changes. The codes 5, 5 and 7 in a row
      // make two entries, and a successful close resets the memory to 0, so a new 5 is logged
      // again.
      if (r != backupCloseFailure_) LogBackupCloseFailure(*this, r);
      backupCloseFailure_ = r;
      return false;
    }
    backupCloseFailure_ = 0;
  }
  return true;
}

// --- Archive and alarms ----------------------------------------------------------------------

bool CScheduler::RealizeArchiveOfSection(CDataElementSection* section, CDataElement* element) {
  if (section == nullptr || !(section->Kind & kArchivedSectionKind) || IsPassiveSection(section)) return false;
  // The extra bits force the evaluation even if no period is due; a section that is alarmed as
  // well has its alarms handled in the same pass. False is returned only for a section that is
  // null, not archived or passive.
  const DWORD extra = (section->Kind & kAlarmedSectionKind) ? kArchiveAndAlarmNow : kEvaluateNow;
  auto evaluate = [&](CDataElement* e) {
    if (auto* x = dynamic_cast<qk_data::CExpression*>(e)) x->Evaluate((x->DueFlags() & kEvaluationFlagsMask) | extra);
  };
  if (element)
    evaluate(element);
  else
    ForEachElement(section, evaluate);
  if (qk_db::PDBServer) qk_db::PDBServer->WriteToDatabase();
  return true;
}

bool CScheduler::RealizeEvaluationOfAlarmsOfSection(CDataElementSection* section, CDataElement* element) {
  if (section == nullptr || !(section->Kind & kAlarmedSectionKind) || IsPassiveSection(section)) return false;
  auto evaluate = [&](CDataElement* e) {
    if (auto* x = dynamic_cast<qk_data::CExpression*>(e))
      x->Evaluate((x->DueFlags() & kEvaluationFlagsMask) | kEvaluateNow);
  };
  if (element)
    evaluate(element);
  else
    ForEachElement(section, evaluate);
  if (qk_db::PDBServer) qk_db::PDBServer->WriteToDatabase();
  // The alarms were evaluated outside the timed run, so the kernel is woken and need not reach its
  // next timer before it goes on.
  if (Kernel) Kernel->WakeUp();
  return true;
}

void CScheduler::QueueAlarmEvents(CDataElement* alarmed) {
  // An element can be linked into this chain only once, so one already waiting is left in its
  // place.
  if (alarmed && !alarmed->IsChained(kAlarmEventChain)) AlarmEventQueue.Queue(alarmed);
}

namespace {

// The limits in the order of the record's entries: low alarm, low warning,
// high warning, high alarm.
constexpr DWORD kEventLimitOrder[qk_data::kAlarmLimitCount] = {qk_data::alLoAlarm, qk_data::alLoWarning,
                                                                qk_data::alHiWarning, qk_data::alHiAlarm};

}  // namespace

// Builds the record from the flags of the four limits, in the order of kEventLimitOrder, and
// answers false when no limit has an event. If a limit has both risen and finished, it is entered
// as set off only, with LastSetOff as the event time.
bool CScheduler::AlarmEventRecord(qk_data::CAlarmedExpression* e, qk_expr::TAlarmEventNotify& n) {
  n = qk_expr::TAlarmEventNotify{};
  for (DWORD g : kEventLimitOrder) {
    const bool risen = (e->AlarmFlags & qk_data::AlarmRisen(g)) != 0;
    const bool finished = (e->AlarmFlags & qk_data::AlarmFinished(g)) != 0;
    if (!risen && !finished) continue;
    if (n.Count >= qk_expr::kAlarmEventNotifyMax) break;
    qk_expr::TAlarmEventRecord& r = n.Events[n.Count++];
    // A set-off carries the expression's own stamp, a finish the step's
    // unique one.
    r.Event = risen ? qk_expr::aeSetOff : qk_expr::aeFinish;
    r.EventTime = risen ? e->LastSetOff[g] : e->PExpressionEngine->GetCurrentStepUniqueUTC();
    r.SetOffTime = e->LastSetOff[g];
    r.Limit = qk_data::kLimitIndexOf[g];
  }
  return n.Count > 0;
}

// With an element given, its own engine is used and the notification is immediate. Without one,
// the whole queue is emptied between a single start and end, so the receivers get the events as
// one batch.
void CScheduler::RealizeNotificationOfAlarmEvents(CDataElement* alarmed) {
  qk_comp::CCompiler* engine = PCompiler;
  auto notify = [&](qk_data::CAlarmedExpression* e) {
    if (e == nullptr || e->PExpressionEngine == nullptr) return;
    qk_expr::TAlarmEventNotify n;
    if (!AlarmEventRecord(e, n)) return;
    // The element's event procedures run before the other receivers hear of the event.
    e->CallEventProceduresOnNotify(n);
    e->PExpressionEngine->DENotify(qk_expr::denkAlarmEvents, e, &n);
  };
  if (alarmed) {
    auto* e = dynamic_cast<qk_data::CAlarmedExpression*>(alarmed);
    if (e == nullptr || e->PExpressionEngine == nullptr) return;
    e->PExpressionEngine->StartDENotifying(qk_expr::denkAlarmEvents, true, nullptr);
    notify(e);
    e->PExpressionEngine->DENotified(qk_expr::denkAlarmEvents);
    return;
  }
  if (engine == nullptr) return;
  engine->StartDENotifying(qk_expr::denkAlarmEvents, false, nullptr);
  CDataElement* e = nullptr;
  while (AlarmEventQueue.GetFirst(e, true)) notify(dynamic_cast<qk_data::CAlarmedExpression*>(e));
  engine->DENotified(qk_expr::denkAlarmEvents);
}

void CScheduler::DENotifyData(DWORD kind, CDataElement* element, void* data) {
  CInstrument::DENotify(kind, element, data);
  auto* e = dynamic_cast<qk_data::CAlarmedExpression*>(element);
  if (e == nullptr || data == nullptr) return;
  if (kind != qk_expr::denkAlarmServer && kind != qk_expr::denkAlarmEvents) return;
  const auto& n = *static_cast<const qk_expr::TAlarmEventNotify*>(data);
  // Set-off and finish events already had their procedures called in
  // RealizeNotificationOfAlarmEvents. Only confirmations, or anything from the alarm server, lead
  // to a call here; otherwise the procedures would run twice.
  bool call = kind == qk_expr::denkAlarmServer;
  for (DWORD i = 0; i < n.Count && i < qk_expr::kAlarmEventNotifyMax && !call; ++i)
    call = n.Events[i].Event == qk_expr::aeConfirm || n.Events[i].Event == qk_expr::aeConfirmAll;
  if (call) e->CallEventProceduresOnNotify(n);
}

bool CScheduler::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  (void)state, (void)errHigh, (void)errBuf;
  if (PCompiler == nullptr) return true;
  // After compile errors no receivers are registered, but the sections are still initialized.
  if (PCompiler->CompileErrorCount == 0) {
    Receivers[0] = PCompiler->RegisterDENReceiver(qk_expr::denkAlarm, &Receiver, false, nullptr, nullptr, nullptr,
                                                  kAlarmedElementMask, 0, kAlarmedKindBits);
    Receivers[1] = PCompiler->RegisterDENReceiver(qk_expr::denkAlarmEvents, &Receiver, false, nullptr, nullptr,
                                                  nullptr, kAlarmedElementMask, 0, kAlarmedKindBits);
  }
  qk_expr::CIdSection& root = PCompiler->GlobalTree.RootSection;
  for (DWORD i = 0; i < root.NumberOfElements(); ++i) {
    auto* s = dynamic_cast<CDataElementSection*>(root.Slot(i));
    // Sections done before are remembered, so a repeated call initializes only those that have
    // been added since.
    if (s == nullptr || std::find(initialized_.begin(), initialized_.end(), s) != initialized_.end()) continue;
    s->Initialize();
    initialized_.push_back(s);
  }
  return true;
}

}  // namespace qk_sys
