// The project's work queues: remote calls, history requests and alarm
// notifications, filled on any thread and emptied on the GUI thread.
#include "qk_main/work_queues.h"

#include <algorithm>

#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "qk_main/client_stubs.h"
#include "qk_main/elements.h"
#include "qk_main/local_section.h"
#include "qk_main/project_manager.h"
#include "qk_net/adpdata.h"
#include "qk_vinst/instrument.h"

namespace qk_main {

namespace {

// Messages of call errors (not shown).
constexpr DWORD kCallMessageHigh = 255;

bool InMask(DWORD mask, DWORD kind) { return kind < 32 && (mask >> kind) & 1u; }
bool HeldForRemap(DWORD kind) { return kind == rpcAfterRemap4 || kind == rpcRemoteElementEvent; }

}  // namespace

CWorkQueues::CWorkQueues() : gui_(std::this_thread::get_id()) {}

CWorkQueues::~CWorkQueues() { DoneProcessData(); }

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
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    call->State = rcsQueued;
    if (kind == rpcModuleCall)
      calls_.push_front(call);
    else
      calls_.push_back(call);
    // One wake-up a batch of flushable calls, whatever else waits queued.
    if (!HeldForRemap(kind) && !callWakeUpPending_) {
      callWakeUpPending_ = true;
      wake = true;
    }
  }
  if (HeldForRemap(kind)) return;
  if (OnGuiThread()) {
    FlushRPCStack(kFlushNow);
  } else if (wake && post_) {
    post_(kMsgFlushRPCStack, 0, 0);
  }
}

void CWorkQueues::FlushRPCStack(DWORD mask) {
  for (;;) {
    CRPCServerStackElem* call = nullptr;
    {
      std::lock_guard<std::recursive_mutex> g(lock_);
      if (mask & kFlushNow) callWakeUpPending_ = false;
      // The first call of a kind in the mask; the others keep their places.
      auto it = std::find_if(calls_.begin(), calls_.end(),
                             [mask](CRPCServerStackElem* c) { return InMask(mask, c->Kind); });
      if (it == calls_.end()) return;
      call = *it;
      calls_.erase(it);
    }
    if (call->Kind == rpcModuleCall) {
      CLocalModule* module = call->Module;
      if (module != nullptr && module->LookupClient(call->Handler)) module->PerformCall(call, PerformCall(call));
    } else {
      PerformCall(call);
    }
    FreeRPCServerStackElem(call);
  }
}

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
    {
      w32::CRITICAL_SECTION* clientLock = r->Stub != nullptr ? r->Stub->HistoryLock : nullptr;
      if (clientLock != nullptr) w32::EnterCriticalSection(clientLock);
      finished = ServeHistoryRequest(r, kind);
      if (clientLock != nullptr) w32::LeaveCriticalSection(clientLock);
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
}

bool CWorkQueues::ServeHistoryRequest(CGetDBDataServerElem* r, DWORD kind) {
  qk_clnt::CADPHandler* client = r->Stub;
  const bool range = (r->Flags & kHistoryTimeRange) != 0;
  const bool turn = (kind == kProcessNewRequests && r->State == drsNew) ||
                    (kind == kHistoryRangeNotify && range) || (kind == kHistoryValuesNotify && !range);
  if (!turn || client == nullptr) return client == nullptr;
  if (r->State == drsAnsweredError) {
    if (range)
      client->cbdbTimeRangeGot(r->RequestId, r->Result, r->Flags, qk_def::CUTC{}, qk_def::CUTC{});
    else
      client->cbdbGetTableValueResponseDone(r->RequestId, r->Result);
    return true;
  }
  if (!range && r->Count == 0) {
    client->cbdbGetTableValueResponseDone(r->RequestId, stHistoryNothingAsked);
    return true;
  }
  if (range && r->Kind == hkValues && r->Element != nullptr) {
    DWORD count = 0;
    qk_expr::CHistoricalValueInfo info;
    const DWORD code = r->Element->GetRangeOfHistoricalValuesIndex(r->ArrayIndex, count, info, nullptr);
    if (code == qk_err::ecCompileProjectWait) {
      r->State = drsWaiting;
      return false;
    }
    client->cbdbTimeRangeGot(r->RequestId, code, r->Flags, info.PrevUTC, info.NextUTC);
    return true;
  }
  // Reading windows of values and alarm events is not served yet.
  if (range)
    client->cbdbTimeRangeGot(r->RequestId, qk_clnt::stNotImplemented, r->Flags, qk_def::CUTC{}, qk_def::CUTC{});
  else
    client->cbdbGetTableValueResponseDone(r->RequestId, qk_clnt::stNotImplemented);
  return true;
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
  if (n->Kind != kAlarmConfirmNotification || n->Section == nullptr || n->Data.size() < qk_clnt::kStreamHeader) return;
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
  }
  for (CGetDBDataServerElem* r : history) FinishHistoryRequest(r);
  for (CAlarmNotification* n : alarms) delete n;
  for (CRPCServerStackElem* c : calls) {
    if (c->Kind == rpcModuleCall && c->Handler != nullptr) c->Handler->cbiCall(c->RequestId, qk_err::ecCallDiscardedByServer);
    FreeRPCServerStackElem(c);
  }
}

}  // namespace qk_main
