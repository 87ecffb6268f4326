// The project's work queues: remote calls, history requests and alarm
// notifications, filled on any thread and emptied on the GUI thread.
#include "qk_main/work_queues.h"

#include <algorithm>

#include "qk_comp/compiler.h"
#include "qk_data/alarm.h"
#include "qk_data/alarm_info.h"
#include "qk_data/simple.h"
#include "qk_expr/convert.h"
#include "utilkit/storage_new.h"
#include "qk_err/codes.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/section.h"
#include "qk_main/client_stubs.h"
#include "qk_main/elements.h"
#include "qk_main/local_section.h"
#include "qk_main/profiling.h"
#include "qk_main/project_manager.h"
#include "qk_net/adpdata.h"
#include "qk_vinst/instrument.h"

namespace qk_main {

namespace {

// Messages of call errors (not shown).
constexpr DWORD kCallMessageHigh = 255;

// Messages of the reference resolver (not shown).
constexpr DWORD kResolveMessageHigh = 255;

// The plain value a by-reference value stands for: what its element holds.
bool ResolveReference(const qk_def::TValue& reference, qk_def::TValue* plain) {
  qk_expr::CDataElement* element = nullptr;
  qk::INT index = 0;
  if (!qk_expr::GetValueDataElement(reference, element, index) || element == nullptr) return false;
  char message[kResolveMessageHigh + 1] = {};
  return element->GetValueErrorString(kResolveMessageHigh, message, *plain, index);
}

bool InMask(DWORD mask, DWORD kind) { return kind < 32 && (mask >> kind) & 1u; }
bool HeldForRemap(DWORD kind) { return kind == rpcAfterRemap4 || kind == rpcRemoteElementEvent; }

// The owner of the stop-watches that the engines run (their stop names none).
constexpr DWORD kEngineMeasuring = 1;

}  // namespace

// A parameter stub with the descriptor of the reference to it.
struct CWorkQueues::TParameterStub {
  qk_expr::TParameter Parameter;
  qk_data::CRPCParameterStub* Stub = nullptr;
};

CWorkQueues::CWorkQueues() : gui_(std::this_thread::get_id()) {
  // The answers of calls send the values behind references.
  qk_clnt::SetByReferenceResolver(&ResolveReference);
}

CWorkQueues::~CWorkQueues() {
  DoneProcessData();
  FreeParameterStubs();
}

void CWorkQueues::FreeParameterStubs() {
  for (TParameterStub* s : stubs_) {
    s->Stub->Done();
    qk_expr::StorageDelete(s->Stub);
    delete s;
  }
  stubs_.clear();
  stubsUsed_ = 0;
}

// --- The engines' link ---------------------------------------------------------------------
void CEngineLink::RegisterRPC(DWORD kind, void* module, qk_expr::CDataElementSection* section, DWORD flags,
                              DWORD methodId, DWORD count, qk_def::TValue* arguments) {
  queues_->RegisterRPC(kind, static_cast<CLocalModule*>(module), section, static_cast<qk::INT>(flags), methodId, count,
                       arguments);
}

void CEngineLink::StartSingleMeasuring(DWORD measurement, qk_expr::CDataElement*) {
  qk_main::StartSingleMeasuring(measurement, kEngineMeasuring);
}

void CEngineLink::StopSingleMeasuring(DWORD measurement, bool success) {
  qk_main::StopSingleMeasuring(success, measurement, kEngineMeasuring);
}

void CWorkQueues::Init(TPost post) {
  post_ = std::move(post);
  gui_ = std::this_thread::get_id();
}

// --- Calls -------------------------------------------------------------------------------
void CWorkQueues::RegisterRPC(DWORD kind, CLocalModule* module, qk_expr::CDataElementSection* section,
                              qk::INT handle, DWORD procedure, DWORD countWord, const qk_def::TValue* parameters) {
  auto* call = new CRPCServerStackElem();
  call->Init(kind, module, section, nullptr, 0, handle, procedure, countWord);
  call->State = rcsParametersStored;
  for (DWORD i = 0; parameters != nullptr && i < call->Count(); ++i)
    qk_def::CopyValue(&call->Parameters[i], parameters[i]);
  RegisterRPCElem(kind, call);
}

void CWorkQueues::RegisterRPCElem(DWORD kind, CRPCServerStackElem* call) {
  if (call == nullptr) return;
  call->Kind = kind;
  bool wake = false;
  const bool held = HeldForRemap(kind) && !Remapped.load();
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    call->State = rcsQueued;
    if (kind == rpcModuleCall)
      calls_.push_front(call);
    else
      calls_.push_back(call);
    // One wake-up a batch of flushable calls, whatever else waits queued.
    if (!held && !callWakeUpPending_) {
      callWakeUpPending_ = true;
      wake = true;
    }
  }
  if (held) return;
  if (OnGuiThread()) {
    FlushRPCStack(kFlushNow);
  } else if (wake && post_) {
    post_(kMsgFlushRPCStack, 0, 0);
  }
}

void CWorkQueues::RemapDone() {
  Remapped = true;
  FlushRPCStack(kFlushAfterRemap);
}

void CWorkQueues::FlushRPCStack(DWORD mask) {
  if (Remapped.load()) mask |= kFlushAfterRemap;
  for (;;) {
    CRPCServerStackElem* call = nullptr;
    {
      std::lock_guard<std::recursive_mutex> g(lock_);
      if (mask & kFlushNow) callWakeUpPending_ = false;
      // The first call of a kind in the mask; the others keep their places.
      // A call held for the end of phase 7 (a remote element's connection
      // event) is not thrown away by a flush that comes before it: a
      // remote call arriving during the start would otherwise lose the
      // application's event procedure without a word.
      auto it = std::find_if(calls_.begin(), calls_.end(),
                             [mask](CRPCServerStackElem* c) { return InMask(mask, c->Kind); });
      if (it == calls_.end()) return;
      call = *it;
      calls_.erase(it);
    }
    if (call->Kind == rpcModuleCall) {
      CLocalModule* module = call->Module;
      if (module != nullptr && module->LookupClient(call->Handler)) {
        if (const DWORD refusal = module->StandbyRefusal()) {
          // Queued while the copy served, and it serves no longer (it
          // turned passive, stood still or lost its service): the other
          // copy may serve meanwhile, so the call never runs here.
          module->PerformCall(call, refusal);
        } else if (module->CallMayBeGivenUp(*call)) {
          // Its caller may have been told it failed: it never runs.
          module->PerformCall(call, qk_err::ecCallDiscardedByServer);
        } else {
          const DWORD stubs = WrapVarParameters(call);
          DWORD code = PerformCall(call);
          // What the call changed reaches the passive copy before the
          // caller hears it ran. A copy that stopped serving meanwhile (the
          // kernel's thread found it stood still) may not have handed it
          // over: its caller is told neither that it was done nor that it
          // failed (it ran), but that its outcome is unknown.
          module->HandCallToPassiveCopies();
          if (code == 0 && module->StandbyRefusal() != 0) code = qk_err::ecCallOutcomeUnknown;
          module->PerformCall(call, code);
          ReleaseVarParameters(stubs);
        }
      }
    } else {
      PerformCall(call);
    }
    FreeRPCServerStackElem(call);
  }
}

DWORD CWorkQueues::WrapVarParameters(CRPCServerStackElem* call) {
  DWORD taken = 0;
  for (DWORD i = 0; i < call->Count(); ++i) {
    qk_def::TValue& v = call->Parameters[i];
    if (!(v.Type & qk_clnt::wvFromReference)) continue;
    v.Type &= qk_expr::kByRefTypeMask;
    if (stubsUsed_ == stubs_.size()) {
      for (DWORD k = 0; k < kParameterStubsGrowth; ++k) {
        auto* s = new TParameterStub();
        s->Stub = utilkit::StorageNew<qk_data::CRPCParameterStub>();
        s->Parameter.Flag = qk_expr::pfVarDataElement;
        s->Parameter.DataElement = s->Stub;
        stubs_.push_back(s);
      }
    }
    TParameterStub* s = stubs_[stubsUsed_++];
    ++taken;
    s->Stub->Init(v);
    qk_expr::SetValueDataElement(&v, &s->Parameter);
  }
  return taken;
}

void CWorkQueues::ReleaseVarParameters(DWORD count) { stubsUsed_ -= count < stubsUsed_ ? count : stubsUsed_; }

DWORD CWorkQueues::PerformCall(CRPCServerStackElem* call) {
  call->State = rcsPerforming;
  DWORD code = 0;
  char message[kCallMessageHigh + 1] = {};
  if (call->MethodId == qk_expr::kNoHandle) {
    code = qk_err::ecGenericInvokeFailure;
  } else if (call->ReceiverHandle != 0 && call->ReceiverHandle != kNoInstrumentHandle) {
    qk_vinst::CInstrument* instrument =
        call->Module != nullptr ? call->Module->InstrumentOf(call->ReceiverHandle) : nullptr;
    if (instrument == nullptr) {
      code = qk_err::ecUnknownCalledInstrument;
    } else {
      code = instrument->Invoke2(call->MethodId, call->CountWord, call->Parameters, call->Result, kCallMessageHigh,
                                 message);
    }
  } else if (auto* section = static_cast<qk_expr::CDataElementSection*>(call->Section)) {
    DWORD method = call->MethodId;
    if (call->Kind == rpcRemoteElementEvent) {
      if (method == kConnectedEventProcedure)
        method = section->EventMethodIds[qk_expr::seServerConnect];
      else if (method == kDisconnectedEventProcedure)
        method = section->EventMethodIds[qk_expr::seServerDisconnect];
      else
        code = qk_err::ecGenericInvokeFailure;
    }
    if (code == 0 && method != qk_expr::kNoHandle) {
      qk_def::TValue result{};
      if (!section->Invoke(method, call->Count() != 0 ? call->Parameters : nullptr, result))
        code = qk_err::ecGenericInvokeFailure;
      qk_def::DoneValue(&result);
    }
  } else {
    code = qk_err::ecUnknownCalledInstrument;
  }
  call->State = rcsPerformed;
  return code;
}

DWORD CWorkQueues::QueuedCalls() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return static_cast<DWORD>(calls_.size());
}

// --- History requests --------------------------------------------------------------------
void CWorkQueues::RegisterGetDBData(CGetDBDataServerElem* request) {
  if (request == nullptr) return;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    // A number the database gives back; 0 is never used.
    do {
      request->Number = nextNumber_++;
    } while (request->Number == 0 || numbers_.count(request->Number) != 0);
    numbers_[request->Number] = request;
    history_.push_back(request);
  }
  if (post_) post_(kMsgGetDBData, kProcessNewRequests, 0);
}

void CWorkQueues::dbServerNotify(qk_expr::TDENotifyKind kind, DWORD code, DWORD number, const qk_def::CUTC&,
                                 const qk_def::CUTC&, qk_expr::CDataElement*) {
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    auto it = numbers_.find(number);
    if (it == numbers_.end()) return;  // finished, or never a request
    CGetDBDataServerElem* r = it->second;
    if (r->State != drsWaiting) return;
    r->Result = code;
    r->State = (code != 0 && code != qk_err::ecDBNoData) ? drsAnsweredError : drsAnswered;
  }
  if (post_) post_(kMsgGetDBData, kind, number);
}

void CWorkQueues::ProcessGetDBData(DWORD kind, DWORD number) {
  CGetDBDataServerElem* last = nullptr;
  bool retry = false;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (history_.empty()) return;
    last = history_.back();
    std::lock_guard<std::mutex> i(idleLock_);
    processing_ = true;
  }
  for (bool done = false; !done;) {
    CGetDBDataServerElem* r = nullptr;
    {
      std::lock_guard<std::recursive_mutex> g(lock_);
      if (history_.empty()) break;
      if (number != 0) {
        auto it = std::find_if(history_.begin(), history_.end(),
                               [number](CGetDBDataServerElem* q) { return q->Number == number; });
        if (it == history_.end()) break;
        r = *it;
        history_.erase(it);
        done = true;
      } else {
        r = history_.front();
        history_.pop_front();
        done = r == last;
      }
    }
    bool finished = false;
    bool busy = false;
    {
      // The client's connection lock before its history lock, by trying
      // only: a connection's thread holds the connection's lock when it
      // hands over the client's leaving, which takes the history lock and
      // waits for this walk. A busy connection is tried again later.
      w32::CRITICAL_SECTION* sendLock = r->Stub != nullptr ? r->Stub->SendLock() : nullptr;
      busy = sendLock != nullptr && !w32::TryEnterCriticalSection(sendLock);
      if (!busy) {
        w32::CRITICAL_SECTION* clientLock = r->Stub != nullptr ? r->Stub->HistoryLock : nullptr;
        if (clientLock != nullptr) w32::EnterCriticalSection(clientLock);
        finished = ServeHistoryRequest(r, kind);
        if (clientLock != nullptr) w32::LeaveCriticalSection(clientLock);
        if (sendLock != nullptr) w32::LeaveCriticalSection(sendLock);
      }
    }
    if (busy) {
      {
        std::lock_guard<std::recursive_mutex> g(lock_);
        history_.push_back(r);
      }
      retry = true;
      continue;
    }
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (finished) {
      numbers_.erase(r->Number);
      FinishHistoryRequest(r);
    } else {
      history_.push_back(r);
    }
  }
  {
    std::lock_guard<std::mutex> i(idleLock_);
    processing_ = false;
  }
  idle_.notify_all();
  // A request whose connection was busy waits for the next message.
  if (retry && post_) post_(kMsgGetDBData, kind, number);
}

bool CWorkQueues::ServeHistoryRequest(CGetDBDataServerElem* r, DWORD kind) {
  qk_clnt::CADPHandler* client = r->Stub;
  if (client == nullptr) return true;
  const bool range = (r->Flags & kHistoryTimeRange) != 0;
  // A request waiting for the database is served again only once its
  // answer has come.
  const bool turn = r->State != drsWaiting &&
                    ((kind == kProcessNewRequests && r->State == drsNew) ||
                     (kind == kHistoryRangeNotify && range) || (kind == kHistoryValuesNotify && !range));
  if (!turn) return false;
  if (r->State == drsAnsweredError) {
    if (range)
      client->cbdbTimeRangeGot(r->RequestId, r->Result, r->Flags, qk_def::CUTC{}, qk_def::CUTC{});
    else
      client->cbdbGetTableValueResponseDone(r->RequestId, r->Result);
    return true;
  }
  return range ? ServeTimeRange(r) : ServeTable(r);
}

namespace {

// What the database reads of a window's flags.
constexpr DWORD kReadRequestBits = 0x1FF;

bool IsFailure(DWORD code) { return code != 0 && code != qk_err::ecDBNoData && code != stHistoryPending; }

// The element's history: values, or alarm events of an alarmed element
// (of the second sort for kind 3). The request number travels as the hint
// the database gives back with its notification.
DWORD ReadHistory(CGetDBDataServerElem* r, DWORD request, const qk_def::CUTC& time, qk_expr::TSequentialState* state,
                  qk_def::TValue& value, qk_data::CAlarmValueInfo& info) {
  info.Done();
  qk_def::DoneValue(&value);
  value = qk_def::TValue{};
  DWORD hint = r->Number;
  request &= kReadRequestBits;
  if (r->Kind == hkValues) return r->Element->GetHistoricalValueInternal(&value, r->ArrayIndex, request, time, state, hint, &info);
  if (!(r->Element->Kind & qk_expr::dkAlarmed)) return qk_err::ecDBGenericError;
  auto* alarmed = static_cast<qk_data::CAlarmedExpression*>(r->Element);
  // Kind 3 reads the second sort of alarm events.
  if (r->Kind == hkAlarms)
    request |= qk_data::hvrAlarmReserved2;
  else
    request &= ~qk_data::hvrAlarmReserved2;
  return alarmed->GetAlarmEventInternal(request, time, state, hint, &info);
}

// How a pass over a window ended.
enum TPassEnd { peWindowEnd, peLimit, peNoData, pePending, peFailed };

// One pass of a window: the values from the cursor on, up (forward) or
// down, each added to the client's answer at its place.
struct THistoryPass {
  CGetDBDataServerElem* R;
  CDBDataSerializer* Out;
  bool Forward;
  // The database has answered the read this pass waited for.
  bool ReadAnswered = false;
  DWORD Code = 0;  // the failure of peFailed

  TPassEnd Run(bool haveCurrent, qk_def::TValue& value, qk_data::CAlarmValueInfo& info) {
    R->WorkFlags = (R->WorkFlags & kHistoryWindowKept) | (Forward ? kHistoryNext : kHistoryPrevious);
    Out->SetKind(R->Kind);
    Code = Out->StartStoring(R->RequestId, (R->Flags & ~(kHistoryUp | kHistoryDown)) | (Forward ? kHistoryUp : kHistoryDown),
                             static_cast<DWORD>(R->StartIndex));
    if (Code != 0) return peFailed;
    for (;;) {
      if (!haveCurrent) {
        // From a time, the database's previous and next values are those
        // beside the value found at the time, which skips a value when the
        // time lies between two or outside the history; the first value of
        // the pass is therefore the nearest one on its side of the time.
        const bool fromTime = !R->CursorValid;
        const qk_def::CUTC from = R->Cursor;
        const DWORD mode = fromTime ? (R->WorkFlags & ~kHistoryRequestBits) |
                                          (Forward ? kHistoryAtOrAfter : kHistoryAtOrBefore)
                                    : R->WorkFlags;
        qk_expr::TSequentialState state = R->CursorState;
        const DWORD read =
            ReadHistory(R, mode, fromTime ? from : qk_def::CUTC{}, fromTime ? nullptr : &state, value, info);
        // A read from a time that the database has answered and still
        // cannot give found nothing there: asking again would only read
        // the same rows again, for ever.
        if (read == stHistoryPending && fromTime && ReadAnswered) return peNoData;
        ReadAnswered = false;
        if (read == stHistoryPending) return pePending;
        if (read == qk_err::ecDBNoData) return peNoData;
        if (read != 0) {
          Code = read;
          return peFailed;
        }
        R->Cursor = info.UTC;
        R->CursorState = info.SequentialState;
        R->CursorValid = true;
        // The value at the time itself lies neither before nor after it.
        if (fromTime && info.UTC.Equal(from)) continue;
      }
      haveCurrent = false;
      if (Forward ? (!R->RangeEnd.Empty() && info.UTC.GreaterOrEqual(R->RangeEnd))
                  : (!R->RangeStart.Empty() && info.UTC.LessOrEqual(R->RangeStart)))
        return peLimit;
      DWORD added = 0;
      if (R->Kind == hkValues)
        added = Out->AddValue(info, value);
      else if (R->Kind == hkSingleEventAlarms)
        added = Out->AddSingleEventAlarm(info);
      else
        added = Out->AddAlarm(info);
      if (added != 0) {
        Code = added;
        return peFailed;
      }
      R->StartIndex += Forward ? 1 : -1;
      if (--R->Remaining == 0) return peWindowEnd;
    }
  }
};

// The part of a window around a time that lies before it: from the value
// found for the time, down.
void RestartBackward(CGetDBDataServerElem* r) {
  const DWORD before = std::min(kHistoryValuesBefore, r->Count);
  r->Window = hwBeforeTime;
  r->WorkFlags = (r->WorkFlags & kHistoryWindowKept & ~kHistoryUp) | kHistoryDown;
  r->StartIndex = static_cast<qk::INT>(before) - 1;
  r->Remaining = before;
  r->Cursor = r->SavedValid ? r->SavedCursor : r->Time;
  r->CursorState = r->SavedState;
  r->CursorValid = r->SavedValid;
}

}  // namespace

bool CWorkQueues::ServeTimeRange(CGetDBDataServerElem* r) {
  qk_data::CAlarmValueInfo info;
  qk_def::TValue value{};
  const DWORD code = r->Element != nullptr
                         ? ReadHistory(r, qk_expr::hrRange, qk_def::CUTC{}, nullptr, value, info)
                         : qk_err::ecDBGenericError;
  qk_def::DoneValue(&value);
  if (code == stHistoryPending) {
    r->State = drsWaiting;
    return false;
  }
  r->Stub->cbdbTimeRangeGot(r->RequestId, code, r->Flags, info.PrevUTC, info.NextUTC);
  return true;
}

// A table request is answered by a window of values in one or two passes:
// a window around a time sends the values from the time up first (closed
// with stHistoryMoreLater) and then those before it, down. A pass that
// meets a read the database has still to do closes with stHistoryMoreLater
// and the request waits; its answer resumes the pass in the same direction
// at the same place.
bool CWorkQueues::ServeTable(CGetDBDataServerElem* r) {
  CClientDataStub* client = r->Stub;
  auto answer = [&](DWORD code) {
    client->cbdbGetTableValueResponseDone(r->RequestId, code);
    return true;
  };
  if (r->Count == 0) return answer(stHistoryNothingAsked);
  if (r->Element == nullptr || client->History == nullptr) return answer(qk_err::ecDBGenericError);
  qk_def::TValue value{};
  qk_data::CAlarmValueInfo info;
  struct TValueGuard {
    qk_def::TValue& V;
    ~TValueGuard() { qk_def::DoneValue(&V); }
  } guard{value};
  bool haveCurrent = false;
  const bool answeredNoData = r->State == drsAnswered && r->Result == qk_err::ecDBNoData;
  bool answeredRead = r->Window != hwNone && r->State == drsAnswered && r->Result == 0;
  r->State = drsAnswered;

  if (r->Window == hwNone) {
    // A new request: its window from its flags.
    if (r->WorkFlags & kHistoryAtTime) {
      DWORD read = qk_err::ecDBNoData;
      if (!answeredNoData) {
        // The value for the time, not yet added: the cursor of the window.
        r->Cursor = r->Time;
        read = ReadHistory(r, r->WorkFlags, r->Time, nullptr, value, info);
        if (read == stHistoryPending) {
          r->State = drsWaiting;
          return false;
        }
        if (IsFailure(read)) return answer(read);
      }
      haveCurrent = read == 0;
      r->SavedValid = r->CursorValid = haveCurrent;
      r->SavedCursor = haveCurrent ? info.UTC : r->Time;
      if (haveCurrent) r->SavedState = r->CursorState = info.SequentialState;
      if (r->WorkFlags & kHistoryDown) {
        RestartBackward(r);
        haveCurrent = false;
      } else {
        const DWORD before = std::min(kHistoryValuesBefore, r->Count);
        r->Window = hwAroundTime;
        r->WorkFlags = (r->WorkFlags & ~kHistoryRequestBits) | kHistoryUp;
        r->StartIndex = static_cast<qk::INT>(before);
        r->Remaining = r->Count - before;
        // Nothing at or after the time, or no room for it: only the part before.
        if (!haveCurrent || r->Remaining == 0) {
          RestartBackward(r);
          haveCurrent = false;
        }
      }
    } else if (r->WorkFlags & (kHistoryPrevious | kHistoryNext)) {
      const bool down = (r->WorkFlags & kHistoryPrevious) != 0;
      r->Window = down ? hwBackward : hwForward;
      r->StartIndex = down ? static_cast<qk::INT>(r->Count) - 1 : 0;
      r->Remaining = r->Count;
      r->Cursor = r->Time;
      r->CursorValid = false;
    } else {
      return answer(qk_err::ecDBGenericError);
    }
  } else if (answeredNoData) {
    // The read a pass waited for found nothing.
    if (r->WorkFlags & kHistoryDown) return answer(stHistoryNoData);
    if (!(r->WorkFlags & kHistoryUp)) return answer(stHistoryNoData);
    RestartBackward(r);
  }

  for (;;) {
    const bool forward = r->Window == hwAroundTime || r->Window == hwForward;
    // A window around a time goes on down once its upper part ends.
    const bool goesOn = forward && (r->WorkFlags & kHistoryUp) != 0;
    THistoryPass pass{r, client->History, forward, answeredRead};
    answeredRead = false;
    const TPassEnd end = pass.Run(haveCurrent, value, info);
    haveCurrent = false;
    switch (end) {
      case pePending:
        client->History->Stop(stHistoryMoreLater);
        r->State = drsWaiting;
        return false;
      case peFailed:
        client->History->Stop(pass.Code);
        return true;
      case peNoData:
        client->History->Stop(goesOn ? stHistoryMoreLater : stHistoryNoData);
        break;
      case peLimit:
        client->History->Stop(goesOn ? stHistoryMoreLater : stHistoryRangeEnd);
        break;
      case peWindowEnd:
        client->History->Stop(goesOn ? stHistoryMoreLater : forward ? stHistoryRangeEnd : 0);
        break;
    }
    if (!goesOn) return true;
    RestartBackward(r);
  }
}

// --- History answers of remote sections ----------------------------------------------------
qk_expr::TDENotifyKind FinishHistoryBuffer(THistoryBufferAnswer& b, qk_expr::THistoryNotify& record) {
  const bool range = (b.Status & kHistoryTimeRange) != 0;
  const qk_expr::TDENotifyKind kind = range ? kHistoryRangeNotify : kHistoryValuesNotify;
  // An empty answer of the server is "no data"; a request that failed
  // (the connection ended, the server's error) keeps its error.
  const bool answered = b.Result == 0 || b.Result == stHistoryMoreLater || b.Result == stHistoryRangeEnd ||
                        b.Result == stHistoryNothingAsked || b.Result == stHistoryNoData;
  if (!range && b.Count == 0) {
    if (answered) b.Result = qk_err::ecDBNoData;
    b.First.Clear();
    b.Last.Clear();
  }
  DWORD code = b.Result;
  if (code == stHistoryRangeEnd || code == stHistoryNothingAsked) {
    code = 0;
  } else if (code == stHistoryNoData) {
    code = 0;
    b.Status |= (b.Status & kHistoryUp) ? kBufferDataEndAfter : kBufferDataEndBefore;
  }
  b.Status &= ~kBufferOutstanding;
  record = qk_expr::THistoryNotify{};
  record.RequestKind = kind;
  record.Result = code;
  record.Hint = b.RequestValue;
  record.From = b.First;
  record.To = b.Last;
  return kind;
}

void CWorkQueues::dbClientNotify(qk_expr::CDataElement* element, qk_expr::TDENotifyKind kind,
                                 qk_expr::THistoryNotify& record) {
  qk_comp::CCompiler* engine = element != nullptr ? element->PExpressionEngine : nullptr;
  if (engine == nullptr) return;
  engine->StartDENotifyingInternal(true, kind, false, nullptr);
  engine->DENotifyInternal(true, kind, element, &record);
  engine->DENotifiedInternal(true, kind);
}

void CWorkQueues::FinishHistoryRequest(CGetDBDataServerElem* request) {
  request->State = drsFinished;
  delete request;
}

void CWorkQueues::CancelHistoryOf(CClientDataStub* stub) {
  std::vector<CGetDBDataServerElem*> taken;
  {
    w32::CRITICAL_SECTION* clientLock = stub != nullptr ? stub->HistoryLock : nullptr;
    if (clientLock != nullptr) w32::EnterCriticalSection(clientLock);
    {
      std::lock_guard<std::recursive_mutex> g(lock_);
      for (auto it = history_.begin(); it != history_.end();) {
        if ((*it)->Stub == stub) {
          numbers_.erase((*it)->Number);
          taken.push_back(*it);
          it = history_.erase(it);
        } else {
          ++it;
        }
      }
    }
    if (clientLock != nullptr) w32::LeaveCriticalSection(clientLock);
  }
  {
    std::unique_lock<std::mutex> i(idleLock_);
    idle_.wait(i, [this] { return !processing_; });
  }
  for (CGetDBDataServerElem* r : taken) FinishHistoryRequest(r);
}

DWORD CWorkQueues::QueuedHistoryRequests() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  return static_cast<DWORD>(history_.size());
}

// --- Alarm notifications -------------------------------------------------------------------
void CWorkQueues::RegisterAlarmNotification(CAlarmNotification* notification) {
  if (notification == nullptr) return;
  bool wake = false;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    alarms_.push_back(notification);
    if (!alarmWakeUpPending_) {
      alarmWakeUpPending_ = true;
      wake = true;
    }
  }
  if (OnGuiThread())
    FlushAlarmNotification();
  else if (wake && post_)
    post_(kMsgFlushAlarms, 0, 0);
}

void CWorkQueues::FlushAlarmNotification() {
  for (;;) {
    CAlarmNotification* n = nullptr;
    {
      std::lock_guard<std::recursive_mutex> g(lock_);
      alarmWakeUpPending_ = false;
      if (alarms_.empty()) return;
      n = alarms_.front();
      alarms_.pop_front();
    }
    DeliverAlarmNotification(n);
    delete n;
  }
}

void CWorkQueues::DeliverAlarmNotification(CAlarmNotification* n) {
  qk_comp::CCompiler* engine = n->Compiler;
  if (engine == nullptr) return;
  if (n->Start) {
    engine->StartDENotifyingInternal(true, n->Kind, false, nullptr);
    return;
  }
  if (n->End) {
    engine->DENotifiedInternal(true, n->Kind);
    return;
  }
  if (n->Section == nullptr || n->Data.size() < qk_clnt::kStreamHeader) return;
  if (n->Kind == kAlarmEventsNotification) {
    DeliverAlarmEvents(engine, n);
    return;
  }
  if (n->Kind != kAlarmConfirmNotification) return;
  qk_clnt::CUTCStream stream(n->Data.data(), static_cast<DWORD>(n->Data.size()));
  char user[kUserNameHigh + kPeerNameHigh + 2] = {};
  if (n->Stub != nullptr) n->Stub->GetDisplayUserName(sizeof user - 1, user);
  for (DWORD i = 0, count = stream.GetNumberOfItems(); i < count; ++i) {
    qk_clnt::TUTCData item;
    if (!stream.GetItem(i, item)) continue;
    if (item.element >= n->Section->NumberOfElements()) continue;  // names nothing in the section
    qk_expr::CIdTreeElem* elem = nullptr;
    if (!n->Section->GetIndex(item.element, elem) || elem == nullptr) continue;
    qk_expr::TAlarmConfirmationRequest record;
    record.Alarm = static_cast<qk_expr::TAlarmEvent>(item.code);
    record.SetConfirmationUTC(item.stamp);
    record.UserName = user;
    engine->DENotifyInternal(true, qk_expr::denkAlarm, static_cast<qk_expr::CDataElement*>(elem), &record);
  }
}

void CWorkQueues::DeliverAlarmEvents(qk_comp::CCompiler* engine, CAlarmNotification* n) {
  qk_clnt::CAlarmEventStream stream(n->Data.data(), static_cast<DWORD>(n->Data.size()));
  const char* user = n->User.empty() ? kNoAlarmUser : n->User.c_str();
  qk_expr::TAlarmEventNotify batch;
  qk_expr::CDataElement* batchElement = nullptr;
  auto deliver = [&] {
    if (batch.Count != 0) engine->DENotify(qk_expr::denkAlarmEvents, batchElement, &batch);
    batch = qk_expr::TAlarmEventNotify{};
    batchElement = nullptr;
  };
  for (DWORD i = 0, count = stream.GetNumberOfItems(); i < count; ++i) {
    qk_clnt::TAlarmEventRecord item;
    if (!stream.GetItem(i, item)) continue;
    qk_expr::CIdTreeElem* elem = nullptr;
    if (item.element >= n->Section->NumberOfElements() || !n->Section->GetIndex(item.element, elem) || elem == nullptr)
      continue;  // names nothing in the section
    auto* element = static_cast<qk_expr::CDataElement*>(elem);
    qk_expr::TAlarmEvent event = qk_expr::aeNoLimit;
    DWORD second = 0;
    qk_expr::UnpackAlarmEventNotify(item.events, &event, &second);
    qk_expr::TAlarmEventRecord record;
    record.EventTime = item.stamp;
    record.UserName = user;
    record.Event = event;
    record.SetOffTime.Sequence = item.record[0];
    record.Limit = item.record[1] <= qk_expr::aeHighAlarm ? static_cast<qk_expr::TAlarmEvent>(item.record[1])
                                                           : qk_expr::aeNoLimit;
    if (event == qk_expr::aeSetOff || event == qk_expr::aeFinish) {
      if (batchElement != element || batch.Count == qk_expr::kAlarmEventNotifyMax) deliver();
      batchElement = element;
      batch.Events[batch.Count++] = record;
    } else if (event == qk_expr::aeConfirm || event == qk_expr::aeConfirmAll) {
      // Alone, after the batch; as a batch of one entry, since every
      // receiver of this notice kind reads a batch.
      deliver();
      if (event == qk_expr::aeConfirmAll) record.EventTime.Clear();
      qk_expr::TAlarmEventNotify alone;
      alone.Count = 1;
      alone.Events[0] = record;
      engine->DENotifyInternal(true, qk_expr::denkAlarmServer, element, &alone);
    }
  }
  deliver();
}

// --- Release ---------------------------------------------------------------------------------
void CWorkQueues::DoneProcessData() {
  std::deque<CGetDBDataServerElem*> history;
  std::deque<CAlarmNotification*> alarms;
  std::deque<CRPCServerStackElem*> calls;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    history.swap(history_);
    numbers_.clear();
    alarms.swap(alarms_);
    calls.swap(calls_);
    callWakeUpPending_ = alarmWakeUpPending_ = false;
    Remapped = false;
  }
  for (CGetDBDataServerElem* r : history) FinishHistoryRequest(r);
  for (CAlarmNotification* n : alarms) delete n;
  // A module call is answered through its module, which answers only a
  // caller that is still its client: the module's stop closed and freed
  // the clients of its connections before the queues are released.
  for (CRPCServerStackElem* c : calls) {
    if (c->Kind == rpcModuleCall && c->Module != nullptr) c->Module->PerformCall(c, qk_err::ecCallDiscardedByServer);
    FreeRPCServerStackElem(c);
  }
  // The parameter stubs, unless a call being performed still holds them
  // (a full stop from inside a procedure): they go with the queues then.
  if (stubsUsed_ == 0) FreeParameterStubs();
}

}  // namespace qk_main
