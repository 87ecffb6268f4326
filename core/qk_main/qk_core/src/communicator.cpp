// Time-step trackers and the data communicator base: marking values,
// issuing requests, collecting finalized values into their elements, time
// time-outs, notifications from data source threads and pushed updates.
#include "qk_core/communicator.h"

#include "qk/cp1250.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "qk_core/core.h"
#include "qk_core/host.h"
#include "qk_err/codes.h"
#include "qk_main/log.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "w32/message.h"

namespace qk_core {

namespace {

std::atomic<CElementServices*> gServices{nullptr};

CElementServices* Services() { return gServices.load(std::memory_order_acquire); }

// The source name and text of a run-time error caused by a data source
// that wrote beyond the memory it was given.
const char* OverwriteText() { return "Chyba komunikace -- nepřípustná alokace paměti"_cz; }

// The value a list field or link of the communicator names, in either
// form: an index names a record of the communicator's own value memory.
CCommunicatedValue* ResolveValueLink(const CDataCommunicator& c, std::uintptr_t link, bool indexed) {
  if (!indexed) return reinterpret_cast<CCommunicatedValue*>(link);
  if (link == kNoIndex) return nullptr;
  CElementServices* s = Services();
  return s ? s->ValueMemGetC2Of(c.ValueMemory, static_cast<DWORD>(link)) : nullptr;
}

std::uintptr_t LinkOf(CCommunicatedValue* v) { return reinterpret_cast<std::uintptr_t>(v); }
CCommunicatedValue* ValueOf(std::uintptr_t link) { return reinterpret_cast<CCommunicatedValue*>(link); }

// Holds a list lock from when it is taken to the end of the scope.
class CListGuard {
 public:
  CListGuard(w32::CRITICAL_SECTION* cs, bool take) : cs_(cs) {
    if (take) Take();
  }
  ~CListGuard() {
    if (held_) w32::LeaveCriticalSection(cs_);
  }
  CListGuard(const CListGuard&) = delete;
  CListGuard& operator=(const CListGuard&) = delete;

  // Takes the lock unless it is held already.
  void Take() {
    if (held_) return;
    w32::EnterCriticalSection(cs_);
    held_ = true;
  }

 private:
  w32::CRITICAL_SECTION* cs_;
  bool held_ = false;
};

// Releases what a local copy of a value owns (strings); a buffer block
// stays with the communicated value it was copied from.
void ReleaseLocal(qk_def::TValue& v) {
  if (v.Type == qk_def::vtString || v.Type == qk_def::vtData) qk_def::DoneValue(&v);
}

// --- The two directions ---------------------------------------------------------------
// Input and output run the same passes over their own list with their own
// value bits, tracker bits and counters; a direction names them.

struct TDirection {
  bool Input;
  // The list.
  std::uintptr_t CDataCommunicator::*Head;
  std::uintptr_t CDataCommunicator::*Tail;
  std::uintptr_t CCommunicatedValue::*Next;
  // VStatus bits.
  DWORD Marked, Requested, Sent, TimedOut, OK, Failed, InList;
  // Status bits, the Options bits that send the requests and fetch the
  // results, and the core's Flags bits while values are pending and while
  // it waits for this direction.
  DWORD Indexed, CycleMarked, ListFull, Posted, Again;
  DWORD SendOption, FetchOption;
  DWORD CorePending, CoreWaits;
  // Counters.
  ULONGLONG CDataCommunicator::*InTime;
  ULONGLONG CDataCommunicator::*Errors;
  LONGLONG CDataCommunicator::*LastDone;
  LONGLONG CDataCommunicator::*Time;
  ULONGLONG CDataCommunicator::*Done;
  DWORD CDataCommunicator::*LastError;
  CCommunicatedValue* CDataCommunicator::*LastErrorValue;
  // The data source's completion query, the core's list of communicators
  // with marked values, the core's end of the direction,
  // the notification message and the trace of a collecting pass.
  bool (CDataCommunicator::*Finalized)(CCommunicatedValue*, DWORD&);
  void (CCore::*LinkCommunicator)(CDataCommunicator*);
  bool (CCore::*CommunicatorDone)(CDataCommunicator*, bool);
  UINT FinalizedMessage;
  const char* CollectTrace;
};

constexpr TDirection kInput{
    true,
    &CDataCommunicator::InputHead, &CDataCommunicator::InputTail, &CCommunicatedValue::NextInput,
    vsInputMarked, vsInputRequested, vsInputSent, vsInputTimedOut, vsInputOK, vsInputFailed, vsInInputList,
    csInputIndexed, csInputMarked, csInputListFull, csInputPosted, csInputAgain,
    coSendInput, coFetchInput,
    cfInputPending, cfWaitInput,
    &CDataCommunicator::InputsInTime, &CDataCommunicator::InputErrors,
    &CDataCommunicator::LastInputDone, &CDataCommunicator::InputTime, &CDataCommunicator::InputsDone,
    &CDataCommunicator::LastInputError, &CDataCommunicator::LastInputErrorValue,
    &CDataCommunicator::InputFinalized, &CCore::LinkInputCommunicator, &CCore::CommunicatorInputDone,
    WM_INPUTFINALIZED, "CORE C WM_INPUTFINALIZED process"};

constexpr TDirection kOutput{
    false,
    &CDataCommunicator::OutputHead, &CDataCommunicator::OutputTail, &CCommunicatedValue::NextOutput,
    vsOutputMarked, vsOutputRequested, vsOutputSent, vsOutputTimedOut, vsOutputOK, vsOutputFailed, vsInOutputList,
    csOutputIndexed, csOutputMarked, csOutputListFull, csOutputPosted, csOutputAgain,
    coSendOutput, 0,
    cfOutputPending, cfWaitOutput,
    &CDataCommunicator::OutputsInTime, &CDataCommunicator::OutputErrors,
    &CDataCommunicator::LastOutputDone, &CDataCommunicator::OutputTime, &CDataCommunicator::OutputsDone,
    &CDataCommunicator::LastOutputError, &CDataCommunicator::LastOutputErrorValue,
    &CDataCommunicator::OutputFinalized, &CCore::LinkOutputCommunicator, &CCore::CommunicatorOutputDone,
    WM_OUTPUTFINALIZED, "CORE C WM_OUTPUTFINALIZED process"};

// The counter stamp of calls into the data source. Every call is bracketed
// (iIncrementStatistics); calls made one after another share their stamps.
// A collecting pass lets the calls of a run of values share one bracket:
// reading the counter costs more than collecting a value, the tracker's
// totals stay exact, and a value's completion stamp is the one read at the
// start of its run.
class CCallStamp {
 public:
  // Values collected under one bracket by a collecting pass.
  static constexpr DWORD kPassRun = 128;

  // stamp: the counter at the start of the first call, moved to the end of
  // the last; run: the calls of one bracket (1: every call its own).
  CCallStamp(CTimeStepTracker& tracker, LONGLONG& stamp, DWORD run) : tracker_(tracker), stamp_(stamp), run_(run) {}
  ~CCallStamp() { Close(); }
  CCallStamp(const CCallStamp&) = delete;
  CCallStamp& operator=(const CCallStamp&) = delete;

  // The stamp of the current call.
  LONGLONG Now() const { return stamp_; }
  // A call has ended.
  void Ended() {
    if (++pending_ >= run_) Close();
  }
  // Accounts the calls not yet accounted.
  void Close() {
    if (!pending_) return;
    pending_ = 0;
    tracker_.iIncrementStatistics(stamp_);
  }

 private:
  CTimeStepTracker& tracker_;
  LONGLONG& stamp_;
  const DWORD run_;
  DWORD pending_ = 0;
};

// A list pass learns where a record is only from the record before it, so
// each record would wait for the memory of its own. The values of a list
// mostly lie in value memory one after another at an even distance (an
// element's values, or elements marked in order): the marking and request
// passes guess the record kPrefetchLinks links on from the last link they
// followed and start fetching the fields they use of it. A wrong guess only
// fetches memory for nothing (a prefetch never faults), so the guess is
// computed on plain integers. The collecting pass reads whole records and
// does enough work on each for the processor's own stride prefetcher to
// keep ahead of it; fetching its records by hand measured slower.
constexpr std::uintptr_t kPrefetchLinks = 8;

std::uintptr_t GuessAhead(const CCommunicatedValue* v, const CCommunicatedValue* next) {
  const auto a = reinterpret_cast<std::uintptr_t>(v);
  const auto b = reinterpret_cast<std::uintptr_t>(next);
  return b + kPrefetchLinks * (b - a);
}

// The fields at the given offsets.
template <std::size_t... Offsets>
void PrefetchFieldsAhead(const CCommunicatedValue* v, const CCommunicatedValue* next) {
  const std::uintptr_t guess = GuessAhead(v, next);
  (__builtin_prefetch(reinterpret_cast<const void*>(guess + Offsets), 1), ...);
}

// Has the core take the communicator into its list of those with values
// marked in a direction. Marking calls it for every value: the core's own
// test of whether it has nothing to do is made here first, without the call.
template <const TDirection& D>
void LinkToCore(CDataCommunicator& c) {
  CCore* core = c.Core;
  if (!core) return;
  constexpr DWORD both = D.CycleMarked | D.ListFull;
  if ((core->Flags.load() & D.CorePending) && (c.Status.load() & both) == both) return;
  (core->*D.LinkCommunicator)(&c);
}

// Appends a value to a direction's list (the caller holds ListLock and has
// checked that it is not in the list).
template <const TDirection& D>
void AppendToList(CDataCommunicator& c, CCommunicatedValue* v, DWORD memIndex, bool indexed) {
  v->VStatus |= D.InList;
  if (indexed) {
    v->*D.Next = kNoIndex;
    if (c.*D.Head == kNoIndex) c.*D.Head = memIndex;
    else if (CCommunicatedValue* tail = ResolveValueLink(c, c.*D.Tail, true)) tail->*D.Next = memIndex;
    c.*D.Tail = memIndex;
  } else {
    v->*D.Next = 0;
    if (!(c.*D.Head)) c.*D.Head = LinkOf(v);
    else ValueOf(c.*D.Tail)->*D.Next = LinkOf(v);
    c.*D.Tail = LinkOf(v);
  }
}

// Sends the request of a value to the data source.
template <const TDirection& D>
void SendRequest(CDataCommunicator& c, CCommunicatedValue* v) {
  if constexpr (D.Input) {
    c.InputRequest(v);
  } else {
    CCore* core = c.Core;
    if (core) core->GetStepUTCStamp(v->TimeStamp);
    DWORD error = 0;
    if (!c.OutputRequest(error, v, false) && error == qk_err::ecDriverOverwrittenString) {
      qk_main::RuntimeError(core && core->Compiler ? core->Compiler->Engine() : nullptr, 0xFFFFFFFF, kCoreSourceName,
                            0xFFFFFFFF, OverwriteText());
    }
  }
}

// Issues the requests of the values marked in a direction.
template <const TDirection& D>
void IssueRequests(CDataCommunicator& c, bool started) {
  if (c.Status.load() & D.Indexed) return;
  const bool send = started && (c.Options & D.SendOption);
  const LONGLONG start = rtbase::ReadCounter();  // the cycle's requests start together
  for (CCommunicatedValue* v = ValueOf(c.*D.Head), *next; v; v = next) {
    next = ValueOf(v->*D.Next);
    // The fields this pass reads and writes.
    if (next)
      PrefetchFieldsAhead<offsetof(CCommunicatedValue, VStatus), offsetof(CCommunicatedValue, RequestStart)>(v, next);
    const DWORD status = v->VStatus;
    if (!(status & D.Marked) || (status & D.TimedOut)) continue;
    if (!send || (status & vsStartValid)) {
      v->VStatus = (status & ~D.Marked) | D.Requested | D.Sent;
    } else {
      v->VStatus = (status & ~D.Marked) | D.Requested | D.Sent | vsStartValid;
      v->RequestStart = start;
    }
    if (send) SendRequest<D>(c, v);
  }
}

// The statistics of the requests a pass completes. A value's own counters
// are counted at once; the communicator's totals are added up over the pass
// and written when it ends (the end of the scope), so that the
// data source's calls between the values do not make each addition wait
// for the one before it to reach memory. Whether the core waits for the
// direction is read once: only the core's own messages, handled on this
// thread and not while the pass runs, change it.
template <const TDirection& D>
class CCompletionCounts {
 public:
  explicit CCompletionCounts(CDataCommunicator& c) : c_(c) {
    CCore* core = c.Core;
    coreWaits_ = core && (core->Flags.load() & D.CoreWaits);
  }
  ~CCompletionCounts() {
    if (!counted_) return;
    c_.*D.LastDone = lastDone_;
    c_.*D.Done += done_;
    c_.*D.Time += time_;
    c_.*D.InTime += inTime_;
  }
  CCompletionCounts(const CCompletionCounts&) = delete;
  CCompletionCounts& operator=(const CCompletionCounts&) = delete;

  // A request of v completed, stamped t.
  void Completed(CCommunicatedValue* v, LONGLONG t) {
    counted_ = true;
    lastDone_ = t;
    v->LastDone = t;
    if (v->VStatus & vsStartValid) {
      v->VStatus &= ~vsStartValid;
      v->Completions += 1;
      done_ += 1;
      LONGLONG d = t - v->RequestStart;
      if (d < 0) d = 0;
      v->TotalTime += d;
      time_ += d;
      v->RecentCompletions += 1;
      v->RecentTime += d;
    }
    if (coreWaits_ && !(v->VStatus & D.TimedOut)) {
      v->InTime += 1;
      inTime_ += 1;
    }
  }

 private:
  CDataCommunicator& c_;
  bool coreWaits_ = false;
  bool counted_ = false;
  LONGLONG lastDone_ = 0;
  ULONGLONG done_ = 0;
  LONGLONG time_ = 0;
  ULONGLONG inTime_ = 0;
};

// The error lines of one collecting pass (or of one value collected
// alone): logged at once, or, for a communicator that tallies them, one
// line a code handed to it when the pass ends.
class CErrorLines {
 public:
  explicit CErrorLines(CDataCommunicator& c) : c_(c), tally_((c.Options & coTalliesErrorLines) != 0) {}
  ~CErrorLines() {
    if (codes_.empty()) return;
    std::vector<TCommErrorLine> lines;
    for (TCode& code : codes_)
      lines.push_back({code.Code, code.Values.front(), static_cast<DWORD>(code.Values.size()), code.Values.data()});
    c_.LogCommErrors(lines.data(), static_cast<DWORD>(lines.size()));
  }
  CErrorLines(const CErrorLines&) = delete;
  CErrorLines& operator=(const CErrorLines&) = delete;

  // The value failed with the code (0: recovered).
  void Add(CCommunicatedValue* v, DWORD code) {
    if (!tally_) {
      c_.LogCommError(v, code);
      return;
    }
    for (TCode& line : codes_)
      if (line.Code == code) {
        line.Values.push_back(v);
        return;
      }
    codes_.push_back({code, {v}});
  }

 private:
  struct TCode {
    DWORD Code;
    std::vector<CCommunicatedValue*> Values;
  };
  CDataCommunicator& c_;
  const bool tally_;
  std::vector<TCode> codes_;
};

// A failed request: the value's bits, the error line once per code and the
// error counters. A write whose outcome its data source cannot know (it
// went out, and no confirmation came) is not a failure, which would say
// that nothing took effect: it ends unknown, with the data source's code.
template <const TDirection& D>
void CountFailure(CDataCommunicator& c, CCommunicatedValue* v, DWORD error, CErrorLines& lines) {
  const DWORD end = !D.Input && qk_err::IsOutcomeUnknown(error) ? vsOutputUnknown : D.Failed;
  v->VStatus = (v->VStatus & ~(D.Requested | D.TimedOut | D.OK | D.Sent)) | end;
  if constexpr (D.Input) v->ChangeMark = 0;
  if (!(v->VStatus & vsErrorLogged) || error != v->LastError) {
    v->VStatus |= vsErrorLogged;
    v->LastError = error;
    lines.Add(v, error);
  }
  c.*D.Errors += 1;
  c.*D.LastError = v->LastError;
  c.*D.LastErrorValue = v;
}

// The engine that a communicator's run-time errors are reported for.
qk_expr::CExpressionEngine* EngineOf(CDataCommunicator& c) {
  CCore* core = c.Core;
  return core && core->Compiler ? core->Compiler->Engine() : nullptr;
}

// A read the data source failed: counted and logged.
[[gnu::cold, gnu::noinline]] void ReadFailed(CDataCommunicator& c, CCommunicatedValue* v, DWORD error,
                                             CErrorLines& lines) {
  if (error == qk_err::ecDriverOverwrittenString || error == qk_err::ecDriverOverwrittenBuffer) {
    qk_main::RuntimeError(EngineOf(c), 0xFFFFFFFF, kCoreSourceName, 0xFFFFFFFF, OverwriteText());
  }
  CountFailure<kInput>(c, v, error, lines);
}

// Asks the data source for a finalized input: in.Value is the value read
// (for a string value the copy starts without text) and in.Read is set
// when it answered. A failed read is counted and logged here.
inline bool ReadFromSource(CDataCommunicator& c, TCollectedInput& in, CErrorLines& lines) {
  CCommunicatedValue* v = in.Record;
  v->TimeStamp = qk_def::TUTCStamp{qk_def::kNoTime, 0, 0, 0};
  in.Value = v->Value;
  if (in.Value.Type == qk_def::vtString || in.Value.Type == qk_def::vtData) in.Value.String = nullptr;
  DWORD error = 0;
  in.Read = c.GetInput(error, in.Value, v);
  if (!in.Read) ReadFailed(c, v, error, lines);
  return in.Read;
}

// The finalized inputs of a collecting pass, fetched one by one from their
// data source as they are collected; their values are stored and their
// events raised a run at a time, by one call of the element services, in
// the order they were collected. A value is read from its source (when
// the communicator fetches), then stored; a value its element refuses
// stops the application with the element's message and still has its
// events; then data event 8, data event 4 when it changed, and the
// recovery line of a value whose error was logged and that was read.
class CInputRun {
 public:
  static constexpr DWORD kRun = 64;

  CInputRun(CDataCommunicator& c, CErrorLines& lines) : c_(c), lines_(lines) {}
  ~CInputRun() { Flush(); }
  CInputRun(const CInputRun&) = delete;
  CInputRun& operator=(const CInputRun&) = delete;

  // A finalized input joins the run (read from its source now).
  void Fetch(CCommunicatedValue* v, CCallStamp& stamp) {
    TCollectedInput& in = run_[count_];
    in.Record = v;
    failed_[count_] = false;
    if (c_.Options & coFetchInput) {
      failed_[count_] = !ReadFromSource(c_, in, lines_);
      stamp.Ended();
    } else {
      in.Value = qk_def::TValue{};
      in.Read = false;
    }
    if (++count_ == kRun) Flush();
  }

  // Stores the run and raises its events.
  void Flush() {
    if (!count_) return;
    const DWORD count = count_;
    count_ = 0;
    if (CElementServices* s = Services()) {
      char text[kErrorTextHigh + 1];
      for (DWORD done = 0; done < count;) {
        done += s->StoreInputs(run_ + done, count - done, kErrorTextHigh, text);
        if (done == count) break;
        // Refused by its element: reported, then its events alone.
        s->AppendSpaceAndName(run_[done].Record->Element, kErrorTextHigh, text);
        qk_main::RuntimeError(EngineOf(c_), 0xFFFFFFFF, kCoreSourceName, kErrorTextHigh, text);
        run_[done].Read = false;
      }
    } else {
      for (DWORD i = 0; i < count; ++i) run_[i].Record->VStatus &= ~vsChanged;
    }
    for (DWORD i = 0; i < count; ++i) {
      ReleaseLocal(run_[i].Value);
      CCommunicatedValue* v = run_[i].Record;
      if (!failed_[i] && (v->VStatus & vsErrorLogged)) {
        v->VStatus &= ~vsErrorLogged;
        lines_.Add(v, 0);
      }
    }
  }

  // The error lines of the pass the run belongs to.
  CErrorLines& Lines() { return lines_; }

 private:
  CDataCommunicator& c_;
  CErrorLines& lines_;
  TCollectedInput run_[kRun];
  bool failed_[kRun];  // the data source failed the read
  DWORD count_ = 0;
};

// Collects one finalized value; false when the data source has not
// finished it. A successful input joins inputs. Inlined into the
// collecting pass: the call per value measured a twentieth of the step.
template <const TDirection& D>
[[gnu::always_inline]] inline bool FinalizeValue(CDataCommunicator& c, CCommunicatedValue* v, CCallStamp& stamp,
                                                CCompletionCounts<D>& counts, CInputRun& inputs) {
  DWORD error = 0;
  const bool done = (c.*D.Finalized)(v, error);
  // A successful input that is fetched next is timed with the fetch: one
  // bracket for both calls into the data source.
  if (!done || error != 0 || !(c.Options & D.FetchOption)) stamp.Ended();
  if (!done) return false;
  counts.Completed(v, stamp.Now());
  if (error == 0) {
    v->VStatus = (v->VStatus & ~(D.Requested | D.TimedOut | D.Failed | D.Sent)) | D.OK;
    if constexpr (D.Input) {
      inputs.Fetch(v, stamp);
    } else {
      if (CElementServices* s = Services()) s->NotifyDataEvent(v->Element, deCommunicated, v->Index, 0);
      if (v->VStatus & vsErrorLogged) {
        v->VStatus &= ~vsErrorLogged;
        inputs.Lines().Add(v, 0);
      }
    }
  } else {
    CountFailure<D>(c, v, error, inputs.Lines());
    if (CElementServices* s = Services()) s->NotifyDataEvent(v->Element, deCommunicated, v->Index, error);
  }
  return true;
}

// The values a collecting pass takes out of its list. They leave in runs
// of consecutive values, under one ListLock each: a value stays when it
// was marked or requested anew after it was collected (before the run left
// its list), and it is then kept where it stands. The run is kept as an
// array of its values: unlinking then reads them without following the
// links once more.
template <const TDirection& D>
class CListRemoval {
 public:
  static constexpr DWORD kRun = 64;

  // inputs: the pass's inputs, stored (their events raised) before values
  // leave the list.
  CListRemoval(CDataCommunicator& c, CInputRun& inputs) : c_(c), inputs_(inputs) {}
  ~CListRemoval() { Flush(); }
  CListRemoval(const CListRemoval&) = delete;
  CListRemoval& operator=(const CListRemoval&) = delete;

  // v, the value after the last one passed, leaves the list.
  void Remove(CCommunicatedValue* v) {
    run_[count_] = v;
    if (++count_ == kRun) Flush();
  }
  // v, the value after the last one passed, stays in the list.
  void Keep(CCommunicatedValue* v) {
    Flush();
    kept_ = v;
  }

  void Flush() {
    if (!count_) return;
    inputs_.Flush();
    CListGuard guard(&c_.ListLock, true);
    for (DWORD i = 0; i < count_; ++i) {
      // The values of a run are consecutive in the list: marking only
      // appends, and a value still in the list is not appended again.
      CCommunicatedValue* v = run_[i];
      CCommunicatedValue* next = ValueOf(v->*D.Next);
      if (v->VStatus & (D.Marked | D.Requested | D.Sent)) {
        kept_ = v;
      } else {
        v->VStatus &= ~D.InList;
        if (kept_) kept_->*D.Next = LinkOf(next);
        else c_.*D.Head = LinkOf(next);
        if (c_.*D.Tail == LinkOf(v)) c_.*D.Tail = LinkOf(kept_);
        v->*D.Next = 0;
        if (!(c_.*D.Head)) c_.Status.fetch_and(~D.ListFull);
      }
    }
    count_ = 0;
  }

 private:
  CDataCommunicator& c_;
  CInputRun& inputs_;
  CCommunicatedValue* kept_ = nullptr;  // the last value kept (null: the head)
  CCommunicatedValue* run_[kRun];
  DWORD count_ = 0;
};

// Collects the finalized values of a direction; see ProcessInputFinalized.
template <const TDirection& D>
bool ProcessFinalized(CDataCommunicator& c, bool duringRequest, bool collectRequested, DWORD& minTimeout,
                      DWORD& maxTimeout) {
  minTimeout = 0xFFFFFFFF;
  maxTimeout = 0;
  bool all = true;
  if (c.*D.Head && !(c.Status.load() & D.Indexed)) {
    if (CCore* core = c.Core; core && core->Tracing(tfIO)) {
      char name[kCommNameHigh + 1];
      c.GetNameString(name);
      core->CoreTraceNamed(D.CollectTrace, name);
    }
    LONGLONG t = rtbase::ReadCounter();
    CCallStamp stamp(c, t, CCallStamp::kPassRun);
    CCompletionCounts<D> counts(c);
    CErrorLines lines(c);  // logged once the inputs are stored
    CInputRun inputs(c, lines);
    CListRemoval<D> removal(c, inputs);
    const DWORD take = collectRequested ? D.Sent | D.Requested : D.Sent;
    for (CCommunicatedValue* v = ValueOf(c.*D.Head); v;) {
      CCommunicatedValue* next = ValueOf(v->*D.Next);
      if ((v->VStatus & take) && FinalizeValue<D>(c, v, stamp, counts, inputs)) {
        if (v->VStatus & D.Marked) removal.Keep(v);
        else removal.Remove(v);
      } else {
        // A value still sent and not finalized keeps the direction open,
        // also in a pass that collects requested values: a notice left
        // over from the previous step would otherwise end the wait before
        // the source has answered, and the value's read would be lost. A
        // communicator that keeps its pace leaves it in the list only: its
        // source's notice collects it later.
        if ((v->VStatus & D.Sent) && !(c.Options & coKeepsPace)) {
          all = false;
          if (!collectRequested) {
            if (v->TimeoutMS < minTimeout) minTimeout = v->TimeoutMS;
            if (v->TimeoutMS > maxTimeout) maxTimeout = v->TimeoutMS;
          }
        }
        removal.Keep(v);
      }
      v = next;
    }
  }
  if (!all) return false;
  CCore* core = c.Core;
  if (duringRequest && core) return (core->*D.CommunicatorDone)(&c, true);
  return true;
}

// Ends the requests of a direction that were still sent when its wait
// timed out.
template <const TDirection& D>
void TimedOut(CDataCommunicator& c) {
  CElementServices* s = Services();
  if (!(c.Status.load() & D.Indexed)) {
    for (CCommunicatedValue* v = ValueOf(c.*D.Head); v; v = ValueOf(v->*D.Next)) {
      if (!(v->VStatus & D.Sent)) continue;
      v->VStatus = (v->VStatus | D.TimedOut) & ~D.Sent;
      if (s) s->NotifyDataEvent(v->Element, deTimeout, v->Index, 0);
    }
  }
  if (CCore* core = c.Core) (core->*D.CommunicatorDone)(&c, false);
}

// A data source's notice that requests of a direction are finalized: one
// message to the core's window at a time, "again" while one is queued.
template <const TDirection& D>
void NotifyFinalized(CDataCommunicator& c) {
  CCore* core = c.Core;
  if (!core) return;
  w32::EnterCriticalSection(&core->IOLock);
  const DWORD st = c.Status.load();
  if (st & D.Posted) {
    c.Status.fetch_or(D.Again);
  } else if ((st & D.ListFull) && (core->Flags.load() & cfRunning)) {
    c.Status.fetch_or(D.Posted);
    w32::PostMessageW(core->GetHWnd(), D.FinalizedMessage, 0, reinterpret_cast<LPARAM>(&c));
  }
  w32::LeaveCriticalSection(&core->IOLock);
}

}  // namespace

DWORD CElementServices::StoreInputs(TCollectedInput* run, DWORD count, DWORD errHigh, char* err) {
  return StoreInputRun(*this, run, count, errHigh, err);
}

void SetElementServices(CElementServices* services) { gServices.store(services, std::memory_order_release); }
CElementServices* ElementServices() { return Services(); }

// --- Tracker -------------------------------------------------------------------------

DWORD CTimeStepTracker::Init(bool threaded) {
  return CWorker::Init(nullptr, threaded ? kTrackerThreaded : kTrackerCallerThread);
}

void CTimeStepTracker::Done() { CWorker::Done(); }

void CTimeStepTracker::WakeUp(bool recheck, bool async) {
  if (Core) Core.load()->WakeUp(false, recheck, async);
}

DWORD CTimeStepTracker::CurrentSequenceNumber() {
  return Core ? static_cast<DWORD>(Core.load()->SequenceNumber.load()) : 0;
}

void CTimeStepTracker::iIncrementStatistics(LONGLONG& stamp) {
  if (!Core.load()) {
    UsedTime += rtbase::CounterElapsed(stamp);
    return;
  }
  CCore* core = Core.load();
  const LONGLONG d = core->Elapsed(stamp);
  UsedTime += d;
  core->TrackerTime += d;
  if (core->Flags.load() & cfIdleWait) core->IdleWorkTime += d;
}

// --- Communicator: life ------------------------------------------------------------------

CDataCommunicator::CDataCommunicator() {
  Status.store(kCommunicatorInitialStatus);
  Options = kCommunicatorInitialOptions;
}

CDataCommunicator::~CDataCommunicator() = default;

DWORD CDataCommunicator::Init(bool ownDataLock, w32::CRITICAL_SECTION* sharedLock) {
  const DWORD status = CTimeStepTracker::Init(false);
  w32::InitializeCriticalSection(&ListLock);
  if (ownDataLock) {
    Options |= coOwnDataLock;
    DataLock = new w32::CRITICAL_SECTION{};
    w32::InitializeCriticalSection(DataLock);
  } else {
    DataLock = sharedLock;
  }
  return status;
}

void CDataCommunicator::Done() {
  while (ExceptionHead) {
    TExceptionNode* n = ExceptionHead;
    ExceptionHead = n->Next;
    delete n;
  }
  ExceptionTail = nullptr;
  w32::DeleteCriticalSection(&ListLock);
  if ((Options & coOwnDataLock) && DataLock) {
    w32::DeleteCriticalSection(DataLock);
    delete DataLock;
    Options &= ~coOwnDataLock;
  }
  DataLock = nullptr;
  CTimeStepTracker::Done();
}

bool CDataCommunicator::ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (CTimeStepTracker::ReceiveMsg(msg, wParam, lParam, result)) return true;
  DWORD minT = 0, maxT = 0;
  if (msg == WM_INPUTFINALIZED) {
    Status.fetch_and(~csInputPosted);
    ProcessInputFinalized(false, true, minT, maxT);
    result = 0;
    return true;
  }
  if (msg == WM_OUTPUTFINALIZED) {
    Status.fetch_and(~csOutputPosted);
    ProcessOutputFinalized(false, true, minT, maxT);
    result = 0;
    return true;
  }
  return false;
}

// --- Defaults of the concrete operations ----------------------------------------------------

void CDataCommunicator::GetName(DWORD high, char* buffer) {
  rtbase::StrAssign(high, buffer, 0xFFFFFFFF, "<abstract communicator>");
}
bool CDataCommunicator::GetCorrespondingSection(qk_expr::CIdSection*&) { return false; }
bool CDataCommunicator::GetErrorCodeText(DWORD, DWORD, char*) { return false; }
bool CDataCommunicator::InputFinalized(CCommunicatedValue*, DWORD&) { return true; }
bool CDataCommunicator::InputOOBDataQuery(DWORD&, DWORD&) { return false; }
bool CDataCommunicator::GetInput(DWORD&, qk_def::TValue&, CCommunicatedValue*) { return true; }
bool CDataCommunicator::OutputRequest(DWORD&, CCommunicatedValue*, bool) { return true; }
bool CDataCommunicator::OutputFinalized(CCommunicatedValue*, DWORD&) { return true; }

void CDataCommunicator::GetNameString(char (&name)[kCommNameHigh + 1]) {
  name[0] = 0;
  GetName(kCommNameHigh, name);
  name[kCommNameHigh] = 0;
}

// --- Lists -------------------------------------------------------------------------------------

CCommunicatedValue* CDataCommunicator::FirstInput() {
  return ResolveValueLink(*this, InputHead, Status.load() & csInputIndexed);
}
CCommunicatedValue* CDataCommunicator::FirstOutput() {
  return ResolveValueLink(*this, OutputHead, Status.load() & csOutputIndexed);
}
CCommunicatedValue* CDataCommunicator::NextInputOf(const CCommunicatedValue* v) {
  return ResolveValueLink(*this, v->NextInput, Status.load() & csInputIndexed);
}
CCommunicatedValue* CDataCommunicator::NextOutputOf(const CCommunicatedValue* v) {
  return ResolveValueLink(*this, v->NextOutput, Status.load() & csOutputIndexed);
}

void CDataCommunicator::ResolveLists() {
  CListGuard guard(&ListLock, true);
  auto resolve = [this](std::uintptr_t& head, std::uintptr_t& tail, std::uintptr_t CCommunicatedValue::*next) {
    if (head == kNoIndex) {
      head = tail = 0;
      return;
    }
    CCommunicatedValue* v = ResolveValueLink(*this, head, true);
    head = LinkOf(v);
    tail = LinkOf(ResolveValueLink(*this, tail, true));
    while (v) {
      CCommunicatedValue* n = ResolveValueLink(*this, v->*next, true);
      v->*next = LinkOf(n);
      v = n;
    }
  };
  if (Status.load() & csInputIndexed) {
    Status.fetch_and(~csInputIndexed);
    resolve(InputHead, InputTail, &CCommunicatedValue::NextInput);
  }
  if (Status.load() & csOutputIndexed) {
    Status.fetch_and(~csOutputIndexed);
    resolve(OutputHead, OutputTail, &CCommunicatedValue::NextOutput);
  }
}

// --- Marking ----------------------------------------------------------------------------------

bool CDataCommunicator::MarkInput(CCommunicatedValue* value, DWORD memIndex, bool locked) {
  return MarkInputOrQueueNotify(value, memIndex, true, false, locked);
}

bool CDataCommunicator::MarkInputOrQueueNotify(CCommunicatedValue* value, DWORD memIndex, bool wakeCore, bool force,
                                               bool locked) {
  if (!value) {
    if (memIndex == kNoIndex) return false;  // "MemIndex != 4294967295"
    value = ResolveValueLink(*this, memIndex, true);
    if (!value) return false;
  }
  return MarkInputs(&value, memIndex, 1, wakeCore, force, locked) != 0;
}

DWORD CDataCommunicator::MarkInputs(CCommunicatedValue* const* values, DWORD firstMemIndex, DWORD count,
                                    bool wakeCore, bool force, bool locked) {
  const bool indexed = Status.load() & csInputIndexed;
  if (indexed && firstMemIndex == kNoIndex) return 0;  // an index list needs the values' indexes
  const DWORD step = CurrentSequenceNumber();
  CListGuard guard(&ListLock, false);
  DWORD marked = 0;
  // The core learns of the communicator at the first value that passes
  // the tests below; its list then holds it for the rest of the run.
  bool linkToCore = wakeCore;
  for (DWORD i = 0; i < count; ++i) {
    // The run names the records ahead: their marking fields are fetched
    // while the values before them are marked.
    if (i + kPrefetchLinks < count && values[i + kPrefetchLinks])
      __builtin_prefetch(&values[i + kPrefetchLinks]->VStatus, 1);
    CCommunicatedValue* value = values[i];
    if (!value) continue;
    if (!force) {
      if ((value->VStatus & vsFixed) || value->Sequence == step) continue;
      if (value->VStatus & vsInputRequested) {
        value->VStatus |= vsMarkedWhileRunning;
        continue;
      }
    }
    if (linkToCore) {
      LinkToCore<kInput>(*this);
      linkToCore = false;
    }
    if (value->VStatus & vsInputMarked) continue;
    value->VStatus = (value->VStatus | vsInputMarked) & ~vsInputMarkClears;
    if (!locked) guard.Take();
    value->Requests += 1;
    value->Sequence = step;
    if (!(value->VStatus & vsInInputList)) AppendToList<kInput>(*this, value, firstMemIndex + i, indexed);
    ++marked;
  }
  if (marked) InputMarks += marked;  // under the list lock still
  return marked;
}

bool CDataCommunicator::MarkOutput(CCommunicatedValue* value, DWORD memIndex, bool wakeCore, bool locked) {
  const bool indexed = Status.load() & csOutputIndexed;
  if (!value) {
    if (memIndex == kNoIndex) return false;  // "MemIndex != 4294967295"
    value = ResolveValueLink(*this, memIndex, true);
    if (!value) return false;
  } else if (indexed && memIndex == kNoIndex) {
    return false;
  }
  if (value->VStatus & vsFixed) return false;
  if (wakeCore) LinkToCore<kOutput>(*this);
  if (value->VStatus & vsOutputMarked) return false;
  value->VStatus = (value->VStatus | vsOutputMarked) & ~vsOutputMarkClears;
  CListGuard guard(&ListLock, !locked);
  value->Requests += 1;
  OutputMarks += 1;
  if (!(value->VStatus & vsInOutputList)) AppendToList<kOutput>(*this, value, memIndex, indexed);
  return true;
}

// --- Requests -------------------------------------------------------------------------------------
// The request and collection operations run on resolved lists only; a
// communicator still in index form has had no request issued.

void CDataCommunicator::IssueInputRequests(bool started) { IssueRequests<kInput>(*this, started); }

void CDataCommunicator::IssueOutputRequests(bool started) { IssueRequests<kOutput>(*this, started); }

// --- Collecting ---------------------------------------------------------------------------------------

bool CDataCommunicator::ProcessInputFinalized(bool duringRequest, bool collectRequested, DWORD& minTimeout,
                                              DWORD& maxTimeout) {
  return ProcessFinalized<kInput>(*this, duringRequest, collectRequested, minTimeout, maxTimeout);
}

bool CDataCommunicator::ProcessOutputFinalized(bool duringRequest, bool collectRequested, DWORD& minTimeout,
                                               DWORD& maxTimeout) {
  return ProcessFinalized<kOutput>(*this, duringRequest, collectRequested, minTimeout, maxTimeout);
}

bool CDataCommunicator::FinalizeInputValue(CCommunicatedValue* v, LONGLONG& t) {
  CCallStamp stamp(*this, t, 1);
  CCompletionCounts<kInput> counts(*this);
  CErrorLines lines(*this);
  CInputRun inputs(*this, lines);
  return FinalizeValue<kInput>(*this, v, stamp, counts, inputs);
}

void CDataCommunicator::GetInputValue(CCommunicatedValue* v) {
  LONGLONG t = rtbase::ReadCounter();
  GetInputValue(v, t);
}

void CDataCommunicator::GetInputValue(CCommunicatedValue* v, LONGLONG& t) {
  CCallStamp stamp(*this, t, 1);
  CErrorLines lines(*this);
  CInputRun inputs(*this, lines);
  inputs.Fetch(v, stamp);
}

void CDataCommunicator::MarkInputError(CCommunicatedValue* v, DWORD error) {
  CErrorLines lines(*this);
  CountFailure<kInput>(*this, v, error, lines);
}

bool CDataCommunicator::FinalizeOutputValue(CCommunicatedValue* v, LONGLONG& t) {
  CCallStamp stamp(*this, t, 1);
  CCompletionCounts<kOutput> counts(*this);
  CErrorLines lines(*this);
  CInputRun none(*this, lines);
  return FinalizeValue<kOutput>(*this, v, stamp, counts, none);
}

// --- Time-outs --------------------------------------------------------------------------------------------
// A timed-out value keeps its requested bit: a late answer is still
// collected the next time the list is collected.

void CDataCommunicator::InputTimedOut() { TimedOut<kInput>(*this); }

void CDataCommunicator::OutputTimedOut() { TimedOut<kOutput>(*this); }

// --- Out-of-band input ---------------------------------------------------------------------------------------

void CDataCommunicator::ProcessOOBData() {
  qk_expr::CIdSection* section = nullptr;
  const bool haveSection = GetCorrespondingSection(section) && section;
  CElementServices* s = Services();
  DWORD position = 0;
  DWORD channel = 0;
  while (InputOOBDataQuery(position, channel)) {
    if (!haveSection || !s) continue;
    if (CCommunicatedValue* v = s->FindReadableChannel(section, channel)) GetInputValue(v);
  }
}

// --- Notifications from data source threads ------------------------------------------------------------------

void CDataCommunicator::NotifyInputFinalized() { NotifyFinalized<kInput>(*this); }

void CDataCommunicator::NotifyOutputFinalized() { NotifyFinalized<kOutput>(*this); }

bool CDataCommunicator::NotifyOOBData() {
  CCore* core = Core;
  if (!core) return false;
  bool posted = false;
  w32::EnterCriticalSection(&core->IOLock);
  if ((Options & coOutOfBand) && !(Status.load() & csOOBPosted)) {
    Status.fetch_or(csOOBPosted);
    w32::PostMessageW(core->GetHWnd(), WM_INPUTOOBDATA, 0, reinterpret_cast<LPARAM>(this));
    posted = true;
  }
  w32::LeaveCriticalSection(&core->IOLock);
  return posted;
}

bool CDataCommunicator::DriverException() {
  CCore* core = Core;
  if (!core) return false;
  const DWORD flags = core->Flags.load();
  if (!(flags & (cfThreadStarted | cfRunning)) || (flags & cfStopped)) return false;
  if (ExceptionHead) {
    w32::EnterCriticalSection(&core->ActivationLock);
    for (TExceptionNode* n = ExceptionHead; n; n = n->Next)
      core->ActivateInstrument(n->InstrumentIndex, arReasonDriverException, true);
    w32::LeaveCriticalSection(&core->ActivationLock);
    core->WakeUp(true, false, false);
  }
  return true;
}

void CDataCommunicator::RegisterExceptionInstrument(DWORD instrumentIndex) {
  auto* n = new TExceptionNode{nullptr, instrumentIndex};
  if (ExceptionTail) ExceptionTail->Next = n;
  else ExceptionHead = n;
  ExceptionTail = n;
}

// --- Pushed updates of remote sections ----------------------------------------------------------------------------

void CDataCommunicator::RepeatInputRequests(bool locked) {
  CListGuard guard(&ListLock, !locked);
  LONGLONG t = rtbase::ReadCounter();
  if (!(Status.load() & csInputIndexed)) {
    for (CCommunicatedValue* v = ValueOf(InputHead); v; v = ValueOf(v->NextInput))
      if (v->VStatus & vsInputRequested) InputRequest(v);
  }
  iIncrementStatistics(t);
}

void CDataCommunicator::BeginPushedUpdate() {
  Status.fetch_or(csPushedUpdate);
  Status.fetch_and(~csPushedQueued);
}

bool CDataCommunicator::QueuePushedValue(CCommunicatedValue* value) {
  // The connection's thread stores a pushed update while the kernel takes
  // collected values out of the input list: the append and the status
  // written after it are done under the list lock, taken here (the store
  // holds the element's data area; the kernel never takes a data area
  // while it holds the list, so the order is the same everywhere).
  CListGuard guard(&ListLock, true);
  if (!MarkInputOrQueueNotify(value, static_cast<DWORD>(kNoIndex), false, true, true)) return false;
  Status.fetch_or(csPushedQueued);
  value->VStatus = (value->VStatus & ~vsInputMarked) | vsInputRequested | vsInputSent | vsPushed;
  return true;
}

void CDataCommunicator::EndPushedUpdate() {
  if (Status.load() & csPushedQueued) {
    Status.fetch_and(~(csInputMarked | csPushedUpdate | csPushedQueued));
    Status.fetch_or(csInputRequested | csInputListFull);
  } else {
    Status.fetch_and(~csPushedUpdate);
  }
}

// --- Error lines ---------------------------------------------------------------------------------------------------

void CDataCommunicator::LogCommErrors(const TCommErrorLine* lines, DWORD count) {
  for (DWORD i = 0; i < count; ++i) LogCommError(lines[i].Value, lines[i].Code, lines[i].Items);
}

void CDataCommunicator::LogCommError(CCommunicatedValue* value, DWORD error, DWORD items) {
  constexpr DWORD kLineHigh = 511;
  char name[kCommNameHigh + 1];
  GetNameString(name);
  char driverText[kLineHigh + 1] = {};
  const bool haveText = error > 0xFFFF && GetErrorCodeText(error, kLineHigh, driverText);
  const bool decimal = Core && (Core.load()->Options & ooDecimalCodes);
  char status[kLineHigh + 1] = {};
  if (haveText) rtbase::StrAssign(kLineHigh, status, kLineHigh, driverText);
  FormatElementStatus(true, value->Element, value->Index, error, haveText, decimal, kLineHigh, status);
  std::string line = "Chyba komunikace: ";
  line += name;
  line += ", ";
  line += status;
  if (items > 1) line += ", počet položek: "_cz + std::to_string(items);
  if (line.size() > kLineHigh) line.resize(kLineHigh);
  // A recovery is news, not an error.
  if (error == 0)
    qk_main::AddLogMessage(0, kLineHigh, line.c_str());
  else
    qk_main::AddLogError(0, kLineHigh, line.c_str());
}

}  // namespace qk_core
