// Time-step trackers and the data communicator base: marking values,
// issuing requests, collecting finalized values into their elements, time
// time-outs, notifications from data source threads and pushed updates.
#include "qk_core/communicator.h"

#include "qk/cp1250.h"

#include <atomic>
#include <string>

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

// The source name and text of a run-time error caused by a data source
// that wrote beyond the memory it was given.
const char* OverwriteText() { return "Chyba komunikace -- nepřípustná alokace paměti"_cz; }

// The value a list field or link names, in either form.
CCommunicatedValue* ResolveValueLink(std::uintptr_t link, bool indexed) {
  if (!indexed) return reinterpret_cast<CCommunicatedValue*>(link);
  if (link == kNoIndex) return nullptr;
  CElementServices* s = ElementServices();
  return s ? s->ValueMemGetC2(static_cast<DWORD>(link)) : nullptr;
}

std::uintptr_t LinkOf(CCommunicatedValue* v) { return reinterpret_cast<std::uintptr_t>(v); }
CCommunicatedValue* ValueOf(std::uintptr_t link) { return reinterpret_cast<CCommunicatedValue*>(link); }

class CListGuard {
 public:
  CListGuard(w32::CRITICAL_SECTION* cs, bool take) : cs_(take ? cs : nullptr) {
    if (cs_) w32::EnterCriticalSection(cs_);
  }
  ~CListGuard() {
    if (cs_) w32::LeaveCriticalSection(cs_);
  }
  CListGuard(const CListGuard&) = delete;
  CListGuard& operator=(const CListGuard&) = delete;

 private:
  w32::CRITICAL_SECTION* cs_;
};

// Releases what a local copy of a value owns (strings); a buffer block
// stays with the communicated value it was copied from.
void ReleaseLocal(qk_def::TValue& v) {
  if (v.Type == qk_def::vtString || v.Type == qk_def::vtData) qk_def::DoneValue(&v);
}

}  // namespace

void SetElementServices(CElementServices* services) { gServices.store(services); }
CElementServices* ElementServices() { return gServices.load(); }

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

CCommunicatedValue* CDataCommunicator::FirstInput() { return ResolveValueLink(InputHead, Status.load() & csInputIndexed); }
CCommunicatedValue* CDataCommunicator::FirstOutput() {
  return ResolveValueLink(OutputHead, Status.load() & csOutputIndexed);
}
CCommunicatedValue* CDataCommunicator::NextInputOf(const CCommunicatedValue* v) {
  return ResolveValueLink(v->NextInput, Status.load() & csInputIndexed);
}
CCommunicatedValue* CDataCommunicator::NextOutputOf(const CCommunicatedValue* v) {
  return ResolveValueLink(v->NextOutput, Status.load() & csOutputIndexed);
}

void CDataCommunicator::ResolveLists() {
  CListGuard guard(&ListLock, true);
  auto resolve = [](std::uintptr_t& head, std::uintptr_t& tail, std::uintptr_t CCommunicatedValue::*next) {
    if (head == kNoIndex) {
      head = tail = 0;
      return;
    }
    CCommunicatedValue* v = ResolveValueLink(head, true);
    head = LinkOf(v);
    tail = LinkOf(ResolveValueLink(tail, true));
    while (v) {
      CCommunicatedValue* n = ResolveValueLink(v->*next, true);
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
  const bool indexed = Status.load() & csInputIndexed;
  if (!value) {
    if (memIndex == kNoIndex) return false;  // "MemIndex != 4294967295"
    value = ResolveValueLink(memIndex, true);
    if (!value) return false;
  } else if (indexed && memIndex == kNoIndex) {
    return false;  // an index list needs the value's index
  }
  const DWORD step = CurrentSequenceNumber();
  if (!force) {
    if ((value->VStatus & vsFixed) || value->Sequence == step) return false;
    if (value->VStatus & vsInputRequested) {
      value->VStatus |= vsMarkedWhileRunning;
      return false;
    }
  }
  if (wakeCore && Core) Core.load()->LinkInputCommunicator(this);
  if (value->VStatus & vsInputMarked) return false;
  value->VStatus = (value->VStatus | vsInputMarked) & ~vsInputMarkClears;
  CListGuard guard(&ListLock, !locked);
  value->Requests += 1;
  InputMarks += 1;
  value->Sequence = step;
  if (!(value->VStatus & vsInInputList)) {
    value->VStatus |= vsInInputList;
    if (indexed) {
      value->NextInput = kNoIndex;
      if (InputHead == kNoIndex) InputHead = memIndex;
      else if (CCommunicatedValue* tail = ResolveValueLink(InputTail, true)) tail->NextInput = memIndex;
      InputTail = memIndex;
    } else {
      value->NextInput = 0;
      if (!InputHead) InputHead = LinkOf(value);
      else ValueOf(InputTail)->NextInput = LinkOf(value);
      InputTail = LinkOf(value);
    }
  }
  return true;
}

bool CDataCommunicator::MarkOutput(CCommunicatedValue* value, DWORD memIndex, bool wakeCore, bool locked) {
  const bool indexed = Status.load() & csOutputIndexed;
  if (!value) {
    if (memIndex == kNoIndex) return false;  // "MemIndex != 4294967295"
    value = ResolveValueLink(memIndex, true);
    if (!value) return false;
  } else if (indexed && memIndex == kNoIndex) {
    return false;
  }
  if (value->VStatus & vsFixed) return false;
  if (wakeCore && Core) Core.load()->LinkOutputCommunicator(this);
  if (value->VStatus & vsOutputMarked) return false;
  value->VStatus = (value->VStatus | vsOutputMarked) & ~vsOutputMarkClears;
  CListGuard guard(&ListLock, !locked);
  value->Requests += 1;
  OutputMarks += 1;
  if (!(value->VStatus & vsInOutputList)) {
    value->VStatus |= vsInOutputList;
    if (indexed) {
      value->NextOutput = kNoIndex;
      if (OutputHead == kNoIndex) OutputHead = memIndex;
      else if (CCommunicatedValue* tail = ResolveValueLink(OutputTail, true)) tail->NextOutput = memIndex;
      OutputTail = memIndex;
    } else {
      value->NextOutput = 0;
      if (!OutputHead) OutputHead = LinkOf(value);
      else ValueOf(OutputTail)->NextOutput = LinkOf(value);
      OutputTail = LinkOf(value);
    }
  }
  return true;
}

// --- Requests -------------------------------------------------------------------------------------
// The request and collection operations run on resolved lists only; a
// communicator still in index form has had no request issued.

void CDataCommunicator::IssueInputRequests(bool started) {
  if (Status.load() & csInputIndexed) return;
  const bool send = started && (Options & coSendInput);
  const LONGLONG start = rtbase::ReadCounter();  // the cycle's requests start together
  for (CCommunicatedValue* v = ValueOf(InputHead); v; v = ValueOf(v->NextInput)) {
    if (!(v->VStatus & vsInputMarked) || (v->VStatus & vsInputTimedOut)) continue;
    if (!send || (v->VStatus & vsStartValid)) {
      v->VStatus = (v->VStatus & ~vsInputMarked) | vsInputRequested | vsInputSent;
    } else {
      v->VStatus = (v->VStatus & ~vsInputMarked) | vsInputRequested | vsInputSent | vsStartValid;
      v->RequestStart = start;
    }
    if (send) InputRequest(v);
  }
}

void CDataCommunicator::IssueOutputRequests(bool started) {
  if (Status.load() & csOutputIndexed) return;
  const bool send = started && (Options & coSendOutput);
  const LONGLONG start = rtbase::ReadCounter();  // the cycle's requests start together
  for (CCommunicatedValue* v = ValueOf(OutputHead); v; v = ValueOf(v->NextOutput)) {
    if (!(v->VStatus & vsOutputMarked) || (v->VStatus & vsOutputTimedOut)) continue;
    if (!send || (v->VStatus & vsStartValid)) {
      v->VStatus = (v->VStatus & ~vsOutputMarked) | vsOutputRequested | vsOutputSent;
    } else {
      v->VStatus = (v->VStatus & ~vsOutputMarked) | vsOutputRequested | vsOutputSent | vsStartValid;
      v->RequestStart = start;
    }
    if (!send) continue;
    if (Core) Core.load()->GetStepUTCStamp(v->TimeStamp);
    DWORD error = 0;
    if (!OutputRequest(error, v, false) && error == qk_err::ecDriverOverwrittenString) {
      qk_main::RuntimeError(Core && Core.load()->Compiler ? Core.load()->Compiler->Engine() : nullptr, 0xFFFFFFFF,
                            kCoreSourceName, 0xFFFFFFFF, OverwriteText());
    }
  }
}

// --- Collecting ---------------------------------------------------------------------------------------

bool CDataCommunicator::ProcessInputFinalized(bool duringRequest, bool collectRequested, DWORD& minTimeout,
                                              DWORD& maxTimeout) {
  minTimeout = 0xFFFFFFFF;
  maxTimeout = 0;
  bool all = true;
  if (InputHead && !(Status.load() & csInputIndexed)) {
    if (Core && Core.load()->Tracing(tfIO)) {
      char name[kCommNameHigh + 1];
      GetNameString(name);
      Core.load()->CoreTraceNamed("CORE C WM_INPUTFINALIZED process", name);
    }
    CCommunicatedValue* prev = nullptr;
    LONGLONG t = rtbase::ReadCounter();
    for (CCommunicatedValue* v = ValueOf(InputHead); v;) {
      CCommunicatedValue* next = ValueOf(v->NextInput);
      const bool take = (v->VStatus & vsInputSent) || (collectRequested && (v->VStatus & vsInputRequested));
      if (take && FinalizeInputValue(v, t)) {
        if (v->VStatus & vsInputMarked) {
          prev = v;
        } else {
          CListGuard guard(&ListLock, true);
          v->VStatus &= ~vsInInputList;
          if (prev) prev->NextInput = LinkOf(next);
          else InputHead = LinkOf(next);
          if (InputTail == LinkOf(v)) InputTail = LinkOf(prev);
          v->NextInput = 0;
          if (!InputHead) Status.fetch_and(~csInputListFull);
        }
      } else {
        if (!collectRequested && (v->VStatus & vsInputSent)) {
          all = false;
          if (v->TimeoutMS < minTimeout) minTimeout = v->TimeoutMS;
          if (v->TimeoutMS > maxTimeout) maxTimeout = v->TimeoutMS;
        }
        prev = v;
      }
      v = next;
    }
  }
  if (!all) return false;
  if (duringRequest && Core) return Core.load()->CommunicatorInputDone(this, true);
  return true;
}

bool CDataCommunicator::ProcessOutputFinalized(bool duringRequest, bool collectRequested, DWORD& minTimeout,
                                               DWORD& maxTimeout) {
  minTimeout = 0xFFFFFFFF;
  maxTimeout = 0;
  bool all = true;
  if (OutputHead && !(Status.load() & csOutputIndexed)) {
    if (Core && Core.load()->Tracing(tfIO)) {
      char name[kCommNameHigh + 1];
      GetNameString(name);
      Core.load()->CoreTraceNamed("CORE C WM_OUTPUTFINALIZED process", name);
    }
    CCommunicatedValue* prev = nullptr;
    LONGLONG t = rtbase::ReadCounter();
    for (CCommunicatedValue* v = ValueOf(OutputHead); v;) {
      CCommunicatedValue* next = ValueOf(v->NextOutput);
      const bool take = (v->VStatus & vsOutputSent) || (collectRequested && (v->VStatus & vsOutputRequested));
      if (take && FinalizeOutputValue(v, t)) {
        if (v->VStatus & vsOutputMarked) {
          prev = v;
        } else {
          CListGuard guard(&ListLock, true);
          v->VStatus &= ~vsInOutputList;
          if (prev) prev->NextOutput = LinkOf(next);
          else OutputHead = LinkOf(next);
          if (OutputTail == LinkOf(v)) OutputTail = LinkOf(prev);
          v->NextOutput = 0;
          if (!OutputHead) Status.fetch_and(~csOutputListFull);
        }
      } else {
        if (!collectRequested && (v->VStatus & vsOutputSent)) {
          all = false;
          if (v->TimeoutMS < minTimeout) minTimeout = v->TimeoutMS;
          if (v->TimeoutMS > maxTimeout) maxTimeout = v->TimeoutMS;
        }
        prev = v;
      }
      v = next;
    }
  }
  if (!all) return false;
  if (duringRequest && Core) return Core.load()->CommunicatorOutputDone(this, true);
  return true;
}

bool CDataCommunicator::FinalizeInputValue(CCommunicatedValue* v, LONGLONG& t) {
  DWORD error = 0;
  const bool done = InputFinalized(v, error);
  // A successful input that is fetched next is timed with the fetch: one
  // bracket for both calls into the data source.
  if (!done || error != 0 || !(Options & coFetchInput)) iIncrementStatistics(t);
  if (!done) return false;
  LastInputDone = t;
  v->LastDone = t;
  if (v->VStatus & vsStartValid) {
    v->VStatus &= ~vsStartValid;
    v->Completions += 1;
    InputsDone += 1;
    LONGLONG d = t - v->RequestStart;
    if (d < 0) d = 0;
    v->TotalTime += d;
    InputTime += d;
    v->RecentCompletions += 1;
    v->RecentTime += d;
  }
  if (Core && (Core.load()->Flags.load() & cfWaitInput) && !(v->VStatus & vsInputTimedOut)) {
    v->InTime += 1;
    InputsInTime += 1;
  }
  if (error == 0) {
    v->VStatus = (v->VStatus & ~(vsInputRequested | vsInputTimedOut | vsInputFailed | vsInputSent)) | vsInputOK;
    GetInputValue(v, t);
  } else {
    MarkInputError(v, error);
    if (CElementServices* s = ElementServices()) s->NotifyDataEvent(v->Element, deCommunicated, v->Index, error);
  }
  return true;
}

void CDataCommunicator::GetInputValue(CCommunicatedValue* v) {
  LONGLONG t = rtbase::ReadCounter();
  GetInputValue(v, t);
}

void CDataCommunicator::GetInputValue(CCommunicatedValue* v, LONGLONG& t) {
  bool ok = true;
  if (Options & coFetchInput) {
    ok = ReadInput(v);
    iIncrementStatistics(t);
  }
  CElementServices* s = ElementServices();
  if (s) s->NotifyDataEvent(v->Element, deCommunicated, v->Index, 0);
  if (v->VStatus & vsChanged) {
    v->VStatus &= ~vsChanged;
    if (s) s->NotifyDataEvent(v->Element, deChange, v->Index, 0);
  }
  if (ok && (v->VStatus & vsErrorLogged)) {
    v->VStatus &= ~vsErrorLogged;
    LogCommError(v, 0);
  }
}

bool CDataCommunicator::ReadInput(CCommunicatedValue* v) {
  v->TimeStamp = qk_def::TUTCStamp{qk_def::kNoTime, 0, 0, 0};
  const DWORD mark = v->ChangeMark;
  qk_def::TValue local = v->Value;
  if (local.Type == qk_def::vtString || local.Type == qk_def::vtData) local.String = nullptr;
  DWORD error = 0;
  const bool ok = GetInput(error, local, v);
  qk_expr::CExpressionEngine* engine = Core && Core.load()->Compiler ? Core.load()->Compiler->Engine() : nullptr;
  if (ok) {
    char text[kErrorTextHigh + 1] = {};
    CElementServices* s = ElementServices();
    if (s && !s->StoreValue(v->Element, v->Index, local, kErrorTextHigh, text)) {
      s->AppendSpaceAndName(v->Element, kErrorTextHigh, text);
      qk_main::RuntimeError(engine, 0xFFFFFFFF, kCoreSourceName, kErrorTextHigh, text);
    } else if (v->ChangeMark != mark) {
      v->VStatus |= vsChanged;
    }
  } else {
    if (error == qk_err::ecDriverOverwrittenString || error == qk_err::ecDriverOverwrittenBuffer) {
      qk_main::RuntimeError(engine, 0xFFFFFFFF, kCoreSourceName, 0xFFFFFFFF, OverwriteText());
    }
    MarkInputError(v, error);
  }
  ReleaseLocal(local);
  return ok;
}

void CDataCommunicator::MarkInputError(CCommunicatedValue* v, DWORD error) {
  v->VStatus = (v->VStatus & ~(vsInputRequested | vsInputTimedOut | vsInputOK | vsInputSent)) | vsInputFailed;
  v->ChangeMark = 0;
  if (!(v->VStatus & vsErrorLogged) || error != v->LastError) {
    v->VStatus |= vsErrorLogged;
    v->LastError = error;
    LogCommError(v, error);
  }
  InputErrors += 1;
  LastInputError = v->LastError;
  LastInputErrorValue = v;
}

bool CDataCommunicator::FinalizeOutputValue(CCommunicatedValue* v, LONGLONG& t) {
  DWORD error = 0;
  const bool done = OutputFinalized(v, error);
  iIncrementStatistics(t);
  if (!done) return false;
  LastOutputDone = t;
  v->LastDone = t;
  if (v->VStatus & vsStartValid) {
    v->VStatus &= ~vsStartValid;
    v->Completions += 1;
    OutputsDone += 1;
    LONGLONG d = t - v->RequestStart;
    if (d < 0) d = 0;
    v->TotalTime += d;
    OutputTime += d;
    v->RecentCompletions += 1;
    v->RecentTime += d;
  }
  if (Core && (Core.load()->Flags.load() & cfWaitOutput) && !(v->VStatus & vsOutputTimedOut)) {
    v->InTime += 1;
    OutputsInTime += 1;
  }
  CElementServices* s = ElementServices();
  if (error == 0) {
    v->VStatus =
        (v->VStatus & ~(vsOutputRequested | vsOutputTimedOut | vsOutputFailed | vsOutputSent)) | vsOutputOK;
    if (s) s->NotifyDataEvent(v->Element, deCommunicated, v->Index, 0);
    if (v->VStatus & vsErrorLogged) {
      v->VStatus &= ~vsErrorLogged;
      LogCommError(v, 0);
    }
  } else {
    v->VStatus =
        (v->VStatus & ~(vsOutputRequested | vsOutputTimedOut | vsOutputOK | vsOutputSent)) | vsOutputFailed;
    if (!(v->VStatus & vsErrorLogged) || error != v->LastError) {
      v->VStatus |= vsErrorLogged;
      v->LastError = error;
      LogCommError(v, error);
    }
    OutputErrors += 1;
    LastOutputError = v->LastError;
    LastOutputErrorValue = v;
    if (s) s->NotifyDataEvent(v->Element, deCommunicated, v->Index, error);
  }
  return true;
}

// --- Time-outs --------------------------------------------------------------------------------------------
// A timed-out value keeps its requested bit: a late answer is still
// collected the next time the list is collected.

void CDataCommunicator::InputTimedOut() {
  CElementServices* s = ElementServices();
  if (!(Status.load() & csInputIndexed)) {
    for (CCommunicatedValue* v = ValueOf(InputHead); v; v = ValueOf(v->NextInput)) {
      if (!(v->VStatus & vsInputSent)) continue;
      v->VStatus = (v->VStatus | vsInputTimedOut) & ~vsInputSent;
      if (s) s->NotifyDataEvent(v->Element, deTimeout, v->Index, 0);
    }
  }
  if (Core) Core.load()->CommunicatorInputDone(this, false);
}

void CDataCommunicator::OutputTimedOut() {
  CElementServices* s = ElementServices();
  if (!(Status.load() & csOutputIndexed)) {
    for (CCommunicatedValue* v = ValueOf(OutputHead); v; v = ValueOf(v->NextOutput)) {
      if (!(v->VStatus & vsOutputSent)) continue;
      v->VStatus = (v->VStatus | vsOutputTimedOut) & ~vsOutputSent;
      if (s) s->NotifyDataEvent(v->Element, deTimeout, v->Index, 0);
    }
  }
  if (Core) Core.load()->CommunicatorOutputDone(this, false);
}

// --- Out-of-band input ---------------------------------------------------------------------------------------

void CDataCommunicator::ProcessOOBData() {
  qk_expr::CIdSection* section = nullptr;
  const bool haveSection = GetCorrespondingSection(section) && section;
  CElementServices* s = ElementServices();
  DWORD position = 0;
  DWORD channel = 0;
  while (InputOOBDataQuery(position, channel)) {
    if (!haveSection || !s) continue;
    if (CCommunicatedValue* v = s->FindReadableChannel(section, channel)) GetInputValue(v);
  }
}

// --- Notifications from data source threads ------------------------------------------------------------------

void CDataCommunicator::NotifyInputFinalized() {
  CCore* core = Core;
  if (!core) return;
  w32::EnterCriticalSection(&core->IOLock);
  const DWORD st = Status.load();
  if (st & csInputPosted) {
    Status.fetch_or(csInputAgain);
  } else if ((st & csInputListFull) && (core->Flags.load() & cfRunning)) {
    Status.fetch_or(csInputPosted);
    w32::PostMessageW(core->GetHWnd(), WM_INPUTFINALIZED, 0, reinterpret_cast<LPARAM>(this));
  }
  w32::LeaveCriticalSection(&core->IOLock);
}

void CDataCommunicator::NotifyOutputFinalized() {
  CCore* core = Core;
  if (!core) return;
  w32::EnterCriticalSection(&core->IOLock);
  const DWORD st = Status.load();
  if (st & csOutputPosted) {
    Status.fetch_or(csOutputAgain);
  } else if ((st & csOutputListFull) && (core->Flags.load() & cfRunning)) {
    Status.fetch_or(csOutputPosted);
    w32::PostMessageW(core->GetHWnd(), WM_OUTPUTFINALIZED, 0, reinterpret_cast<LPARAM>(this));
  }
  w32::LeaveCriticalSection(&core->IOLock);
}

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

void CDataCommunicator::LogCommError(CCommunicatedValue* value, DWORD error) {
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
  if (line.size() > kLineHigh) line.resize(kLineHigh);
  qk_main::AddLogError(0, kLineHigh, line.c_str());
}

}  // namespace qk_core
