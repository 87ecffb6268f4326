// The remote module: matching a served module's instruments and
// procedures, remote calls with their request ids and answers, and the
// code callbacks of its connection (see qk_main/remote_module.h).
#include "qk_main/remote_module.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/server_lists.h"
#include "qk_expr/tree.h"
#include "qk_main/client_stubs.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_main/project_manager.h"
#include "qk_main/stream_manager.h"
#include "qk_net/netbrowser.h"
#include "qk_net/netclient.h"
#include "qk_rcomm/serialize.h"
#include "qk_serv/instrument_manager.h"
#include "rtbase/str.h"
#include "ipclink/frame.h"
#include "w32/sync.h"

namespace qk_main {

namespace {

using qk_comp::CInstrumentsTreeElem;
using qk_sys::CMethodTreeElem;

// The first answer word of an item that names nothing.
constexpr DWORD kNotFound = kNoItem;
// A handle of a method part the server did not find.
constexpr DWORD kNoHandle = 0xFFFFFFFF;

std::uint64_t MethodKey(DWORD instrument, DWORD method) { return (std::uint64_t{instrument} << 32) | method; }

// The items of a received name chunk after its header (kind, length,
// number of its first item); false when the chunk is missing or its length
// lies outside what was received.
bool ChunkItems(qk_clnt::CChunkedStream* stream, DWORD& first, const std::uint8_t*& pos, const std::uint8_t*& end) {
  if (stream == nullptr || stream->Bytes() == nullptr) return false;
  const DWORD length = stream->Length();
  if (length < qk_clnt::kChunkHeader || length > stream->Capacity()) return false;
  first = vnet::GetLE32(stream->Bytes() + qk_clnt::kStreamHeader);
  pos = stream->Bytes() + qk_clnt::kChunkHeader;
  end = stream->Bytes() + length;
  return true;
}

bool Read32(const std::uint8_t*& pos, const std::uint8_t* end, DWORD& v) {
  if (end - pos < 4) return false;
  v = vnet::GetLE32(pos);
  pos += 4;
  return true;
}

// The plain value a by-reference argument stands for: the element's value
// (or attribute, or array item) it names.
bool ResolveByReference(const qk_def::TValue& reference, qk_def::TValue* plain) {
  if (!qk_expr::IsByReference(reference.Type)) return false;
  auto* p = static_cast<qk_expr::TParameter*>(reference.BufBlock);
  if (p == nullptr || p->DataElement == nullptr) return false;
  const DWORD marker = reference.Type & ~qk_expr::kByRefTypeMask;
  if (marker == qk_expr::kByRefElement && p->Flag == qk_expr::pfVarDataElement) {
    p->DataElement->GetValueIndex(*plain, p->Index, p->Attribute, nullptr);
    return true;
  }
  if (marker == qk_expr::kByRefArray && p->Flag == qk_expr::pfArray) {
    p->DataElement->GetValueIExpr(*plain, p->IndexExpression, p->Attribute, nullptr, nullptr);
    return true;
  }
  return false;
}

}  // namespace

// --- Call records and their ids ---------------------------------------------------------------
void CRPCClientStackElem::Init(DWORD instrument, DWORD method, DWORD count, qk_def::TValue* parameters,
                               qk_def::TValue* result) {
  InstrumentHandle = instrument;
  MethodHandle = method;
  ParameterCount = count & kCallCountMask;
  Parameters = parameters;
  PReturnValue = result;
  Buffers.assign(ParameterCount, qk_def::TValue{});
  HasBuffer.assign(ParameterCount, 0);
  Event = w32::CreateEventW(nullptr, false, false, nullptr);
  State = ccsNew;
  Result = 0;
}

void CRPCClientStackElem::Done() {
  for (qk_def::TValue& b : Buffers) qk_def::DoneValue(&b);
  std::vector<qk_def::TValue>().swap(Buffers);
  std::vector<std::uint8_t>().swap(HasBuffer);
  if (Event != nullptr) {
    w32::SetEvent(Event);
    w32::CloseHandle(Event);
    Event = nullptr;
  }
}

bool CRPCCallTable::Add(CRPCClientStackElem* call, DWORD& id) {
  std::lock_guard<std::mutex> g(lock_);
  // Ids wrap; one still listed is skipped, so a pending call's id is
  // never given twice.
  for (std::uint64_t tries = 0; tries <= 0xFFFFFFFFull; ++tries) {
    const DWORD candidate = next_++;
    if (candidate == 0 || calls_.count(candidate) != 0) continue;
    calls_.emplace(candidate, call);
    id = candidate;
    return true;
  }
  return false;
}

CRPCClientStackElem* CRPCCallTable::Take(DWORD id) {
  std::lock_guard<std::mutex> g(lock_);
  auto it = calls_.find(id);
  if (it == calls_.end()) return nullptr;
  CRPCClientStackElem* call = it->second;
  calls_.erase(it);
  return call;
}

DWORD CRPCCallTable::Pending() const {
  std::lock_guard<std::mutex> g(lock_);
  return static_cast<DWORD>(calls_.size());
}

// --- The instruments ---------------------------------------------------------------------------
void CRemoteInstrumentAdministrator::Entries(std::vector<CInstrumentsTreeElem*>& out) {
  out.clear();
  vtree::CAVLTreeElem* it = nullptr;
  for (bool more = tree_.GetFirst(it); more; more = tree_.GetNext(it, it)) {
    auto* e = static_cast<CInstrumentsTreeElem*>(it);
    if ((e->Flags & qk_comp::efRemote) != 0) out.push_back(e);
  }
}

void CRemoteInstrumentAdministrator::Exception(qk::INT handle, qk_vinst::CInstrument*, DWORD reasons, DWORD delayMs,
                                               bool) {
  qk_comp::CInstrumentsTreeElem* e = EntryOf(handle);
  auto* module = dynamic_cast<CRemoteModule*>(PSelfModule);
  if (e == nullptr || (e->Flags & qk_comp::efRemote) == 0 || module == nullptr) {
    qk_expr::AssertionFailed("FALSE");
    return;
  }
  const qk::INT remote = e->RemoteHandle;
  if (remote == -1) return;
  module->cliException(static_cast<DWORD>(remote), reasons, delayMs);
}

// --- The callback interface ---------------------------------------------------------------------
void CClientCallbackCodeInterface::Done() {
  Module = nullptr;
  qk_clnt::CADPCallbackInterface::Done();
}

DWORD CClientCallbackCodeInterface::cbOpened(DWORD, DWORD, DWORD) {
  return Module != nullptr ? Module->cbOpened(nullptr, nullptr) : 0;
}
DWORD CClientCallbackCodeInterface::cbClosed(qk::BYTE flag, bool release, DWORD reason) {
  return Module != nullptr ? Module->cbClosed(flag != 0, release, reason) : 0;
}
DWORD CClientCallbackCodeInterface::cbConnected(DWORD result, DWORD state) {
  return Module != nullptr ? Module->cbConnected(result, state) : 0;
}
DWORD CClientCallbackCodeInterface::cbDisconnected(qk::BYTE, DWORD) {
  return Module != nullptr ? Module->cbDisconnected() : 0;
}
DWORD CClientCallbackCodeInterface::cbiStartQueryInstrumentsResponse(DWORD) {
  return Module != nullptr ? Module->cbiStartQueryResponse() : 0;
}
DWORD CClientCallbackCodeInterface::cbiQueryInstrumentsResponse(qk_clnt::CChunkedStream* results) {
  return Module != nullptr ? Module->cbiQueryInstrumentsResponse(results) : 0;
}
DWORD CClientCallbackCodeInterface::cbiQueryInstrumentsResponseDone(DWORD result) {
  return Module != nullptr ? Module->cbiQueryInstrumentsResponseDone(result) : 0;
}
DWORD CClientCallbackCodeInterface::cbiStartQueryMethodsResponse(DWORD) {
  return Module != nullptr ? Module->cbiStartQueryResponse() : 0;
}
DWORD CClientCallbackCodeInterface::cbiQueryMethodsResponse(qk_clnt::CChunkedStream* results) {
  return Module != nullptr ? Module->cbiQueryMethodsResponse(results) : 0;
}
DWORD CClientCallbackCodeInterface::cbiQueryMethodsResponseDone(DWORD result) {
  return Module != nullptr ? Module->cbiQueryMethodsResponseDone(result) : 0;
}
DWORD CClientCallbackCodeInterface::cbiCall(DWORD callId, DWORD result) {
  return Module != nullptr ? Module->cbiFinishCall(callId, result) : 0;
}
DWORD CClientCallbackCodeInterface::cbiStartCall(DWORD) { return 0; }
DWORD CClientCallbackCodeInterface::cbiStoreCallParameters(DWORD callId, qk_clnt::CValueArrayStream* values,
                                                           qk_clnt::CCommonStream* blob) {
  return Module != nullptr ? Module->cbiStoreCallParameters(callId, values, blob) : 0;
}
DWORD CClientCallbackCodeInterface::cbiFinishCall(DWORD callId, DWORD result) {
  return Module != nullptr ? Module->cbiFinishCall(callId, result) : 0;
}
DWORD CClientCallbackCodeInterface::cbDataHint(DWORD kind, const qk::BYTE* bytes, DWORD count) {
  return Module != nullptr ? Module->cbDataHint(kind, bytes, count) : 0;
}

// --- The module ---------------------------------------------------------------------------------
CModuleSectionLink::CModuleSectionLink(CRemoteModule* module) : CRemoteElementLink(module) {}

qk_comp::CInstrumentAdministrator* CModuleSectionLink::GetInstruments() {
  return static_cast<CRemoteModule*>(Owner)->Instruments;
}

void CRemoteModule::Init(CProjectManager* manager, CProjectElement* owner, qk_expr::CDataElementSection* section) {
  CRemoteElement::Init(manager, owner, section);
  if (section != nullptr) section->PRemoteSection = &Link;
  Callback = new CClientCallbackCodeInterface;
  Callback->Init(this);
  Instruments = new CRemoteInstrumentAdministrator;
  Instruments->PCompiler = PCompiler;
  Instruments->PSelfModule = this;
  qk_vinst::CInstrument* made = nullptr;
  if (qk_vinst::IInstrumentManager* im = qk_vinst::GetInstrumentManager(); im != nullptr) {
    DWORD classFlags = 0;
    made = im->MakeInstrument(static_cast<qk::INT>(scRemoteCallHandler), PCompiler, classFlags);
  }
  CallHandler = dynamic_cast<qk_sys::CRemoteCallHandler*>(made);
  if (CallHandler == nullptr) {
    if (made != nullptr) qk_vinst::DestroyInstrument(made);
    CallHandler = new qk_sys::CRemoteCallHandler;
    CallHandler->PCompiler = PCompiler;
  }
  CallHandler->Init(this);
  Names = new CRPCNameSerializer;
  Values = new CRPCClientValueSerializer;
  Calls = new CRPCCallTable;
  wantsLock_ = new std::mutex;
  wantsResult_ = new std::unordered_map<std::uint64_t, bool>;
  // By-reference arguments travel as the values they name.
  qk_clnt::SetByReferenceResolver(ResolveByReference);
}

void CRemoteModule::Done() {
  if (PSection != nullptr && PSection->PRemoteSection == &Link) PSection->PRemoteSection = nullptr;
  // The server lets go of a stub of this process before it is freed.
  clClose();
  if (Callback != nullptr) Callback->Done();
  ReleaseWaitingCalls();
  // The handler goes first: nothing may answer into the parts below.
  CRemoteElement::Done();
  delete Callback;
  Callback = nullptr;
  delete Calls;
  Calls = nullptr;
  if (Names != nullptr) Names->Done();
  delete Names;
  Names = nullptr;
  if (Values != nullptr) Values->Done();
  delete Values;
  Values = nullptr;
  if (CallHandler != nullptr) qk_vinst::DestroyInstrument(CallHandler);
  CallHandler = nullptr;
  if (Instruments != nullptr) Instruments->DoneData();
  delete Instruments;
  Instruments = nullptr;
  delete wantsResult_;
  wantsResult_ = nullptr;
  delete wantsLock_;
  wantsLock_ = nullptr;
  std::vector<CInstrumentsTreeElem*>().swap(sentInstruments_);
  std::vector<CMethodTreeElem*>().swap(sentMethods_);
  std::vector<std::string>().swap(matchFailuresTold_);
}

DWORD CRemoteModule::NumberOfElements() {
  if (Instruments == nullptr) return 0;
  std::vector<CInstrumentsTreeElem*> entries;
  Instruments->Entries(entries);
  return static_cast<DWORD>(entries.size());
}

void CRemoteModule::GetModuleId(DWORD high, char* buf) { GetId(high, buf); }

DWORD CRemoteModule::AddMethod(DWORD high, const char* name) {
  // The administrator names the instrument the compiler registers the
  // method for as the handler's current receiver.
  if (CallHandler == nullptr) return qk_err::ecQueryMethodsMethodUnknown;
  CInstrumentsTreeElem* entry = qk_comp::CInstrumentAdministrator::EntryOf(CallHandler->ClassElement);
  if (entry == nullptr) return qk_err::ecQueryMethodsMethodUnknown;
  CallHandler->AddMethod(entry, high, name);
  return 0;
}

// --- Opening ---------------------------------------------------------------------------------------
DWORD CRemoteModule::rhmCreateClient(DWORD kind, qk_clnt::CADPHandler*& handler) {
  // The callback interface of an ended handler let go of the module.
  if (Callback != nullptr) Callback->Init(this);
  if (kind == qk_clnt::afModule) {
    auto* stub = handler != nullptr ? dynamic_cast<CClientCodeStub*>(handler) : new CClientCodeStub;
    if (stub == nullptr) return qk_err::ecUnsupportedClientType;
    stub->Init(qk_clnt::afModule, nullptr, nullptr, Callback);
    handler = stub;
    return 0;
  }
  if (kind == qk_clnt::afNetworkClient) {
    auto* pm = dynamic_cast<CMainProjectManager*>(Manager);
    if (pm == nullptr || pm->StreamManager == nullptr) return qk_err::ecUnsupportedClientType;
    auto* client = handler != nullptr ? dynamic_cast<qk_clnt::CNetworkClient*>(handler) : new qk_clnt::CNetworkClient;
    if (client == nullptr) return qk_err::ecUnsupportedClientType;
    client->Init(pm->StreamManager, true, nullptr, Callback);
    handler = client;
    return 0;
  }
  return CRemoteElement::rhmCreateClient(kind, handler);
}

DWORD CRemoteModule::rhmQuerySection(std::uint32_t address, std::uint32_t mask, const char* module, const char*,
                                     void*& remoteObject) {
  remoteObject = nullptr;
  if (PQK_IPC_Browser == nullptr) return qk_err::ecNoNextServerAvailable;
  qk_net::CNetSection* found = nullptr;
  const DWORD r = PQK_IPC_Browser->QueryModule(address, mask, rtbase::StrLength(kOpenNameHigh, module), module, found,
                                               false, true, false, false);
  remoteObject = found;
  return r;
}

DWORD CRemoteModule::rhmOpenLocalServer() {
  auto* stub = dynamic_cast<CClientCodeStub*>(Handler);
  auto* pm = dynamic_cast<CMainProjectManager*>(Manager);
  if (pm == nullptr || stub == nullptr || PCurrentServer == nullptr) return qk_err::ecUnsupportedClientType;
  qk_expr::TStr128_ name{};
  PCurrentServer->GetModuleId(kOpenNameHigh, name.Text, false, false);
  // The stub's requests go to the module that admitted it.
  CLocalElement* opened = nullptr;
  const DWORD r = pm->OpenLocalServer(kOpenModule, name, 0, stub, &opened);
  auto* module = r == 0 ? dynamic_cast<CLocalModule*>(opened) : nullptr;
  stub->OwningServer = module;
  stub->OwnRequest.SetServer(module);
  return r;
}

DWORD CRemoteModule::rhmServerOpened() {
  CRemoteElement::rhmServerOpened();
  ProceedWithOpening(0, 0, 0, 0);
  return 0;
}

bool CRemoteModule::rhmIsOpened() { return Handler != nullptr && (Handler->state.load() & qk_clnt::asOpened) != 0; }

DWORD CRemoteModule::rhmServerConnected(DWORD, DWORD kind) {
  if (kind != qk_clnt::kConnectedState || Handler == nullptr) return 0;
  clockKnown_.store(false);
  qk::BYTE question[kCallClockQuestionBytes];
  vnet::PutLE32(question, ccQuestion);
  // A server that does not know the hint leaves it unanswered: its calls
  // then go without a deadline.
  Handler->clDataHint(kCallClockHintKind, question, kCallClockQuestionBytes);
  return 0;
}

DWORD CRemoteModule::cbDataHint(DWORD kind, const qk::BYTE* data, DWORD length) {
  if (kind != kCallClockHintKind || data == nullptr || length < kServerClockBytes ||
      vnet::GetLE32(data) != ccServerClock)
    return 0;
  const DWORD offset = vnet::GetLE32(data + 4) - Now();
  // The answer that spent least time on its way gives the closest bound.
  if (!clockKnown_.load() || static_cast<std::int32_t>(offset - clockOffset_.load()) > 0) clockOffset_.store(offset);
  clockKnown_.store(true);
  return 0;
}

void CRemoteModule::SendDeadline(DWORD id, DWORD sentAt) {
  if (!clockKnown_.load() || Handler == nullptr) return;
  qk::BYTE hint[kCallDeadlineBytes];
  vnet::PutLE32(hint, ccDeadline);
  vnet::PutLE32(hint + 4, id);
  vnet::PutLE32(hint + 8, sentAt + clockOffset_.load() + kCallTimeoutMs);
  // A deadline that could not go out leaves the call without one; the
  // call's own sending tells whether the connection is there.
  Handler->clDataHint(kCallClockHintKind, hint, kCallDeadlineBytes);
}

DWORD CRemoteModule::rhmDisconnected(bool closedByServer, bool terminated, DWORD code) {
  ReleaseWaitingCalls();
  return CRemoteElement::rhmDisconnected(closedByServer, terminated, code);
}

DWORD CRemoteModule::rhmClosed(bool, bool, DWORD) {
  ReleaseWaitingCalls();
  return 0;
}

void CRemoteModule::ReportMatchFailure(DWORD kind, DWORD code, const char* name) {
  auto* pm = dynamic_cast<CMainProjectManager*>(Manager);
  if (pm == nullptr) return;
  const DWORD length = rtbase::StrLength(kMethodAnswerHigh, name);
  if ((pm->State & pmCompiling) == 0) {
    // Each poll matches again: the same failure is told once.
    const std::string told = std::to_string(reinterpret_cast<std::uintptr_t>(PCurrentServer)) + " " +
                             std::to_string(kind) + " " + std::to_string(code) + " " + std::string(name, length);
    if (std::find(matchFailuresTold_.begin(), matchFailuresTold_.end(), told) != matchFailuresTold_.end()) return;
    matchFailuresTold_.push_back(told);
  }
  pm->ReportNetworkError(this, code, PCurrentServer, kind, length, name);
}

// --- Matching ---------------------------------------------------------------------------------------
DWORD CRemoteModule::DoRemapInstruments() {
  if (!rhmIsOpened()) return qk_err::ecClientNotOpened;
  Instruments->Entries(sentInstruments_);
  DWORD r = Names->StartStoring(ssClient, false, Handler, static_cast<DWORD>(sentInstruments_.size()));
  for (CInstrumentsTreeElem* e : sentInstruments_) {
    if (r != 0) break;
    char name[qk_comp::kQualifiedNameHigh + 1] = {};
    e->GetName(false, qk_comp::kQualifiedNameHigh, name);
    r = Names->AddInstrumentName(name, rtbase::StrLength(qk_comp::kQualifiedNameHigh, name));
  }
  return r != 0 ? r : Names->Stop(0);
}

DWORD CRemoteModule::cbiStartQueryResponse() {
  ElementFlags &= ~(efQueryFailed | efMatchFailed);
  return 0;
}

DWORD CRemoteModule::cbiQueryInstrumentsResponse(qk_clnt::CChunkedStream* stream) {
  HeardFromServer();
  DWORD first = 0;
  const std::uint8_t* pos = nullptr;
  const std::uint8_t* end = nullptr;
  if (stream == nullptr) return qk_err::ecQueryMatchError;
  if (!ChunkItems(stream, first, pos, end)) {
    ElementFlags |= efQueryFailed;
    return qk_err::ecQueryInstrumentsError;
  }
  // Every answer names an instrument this module sent.
  for (std::uint64_t item = first; pos < end; ++item) {
    DWORD handle = 0;
    if (item >= sentInstruments_.size() || !Read32(pos, end, handle)) {
      ElementFlags |= efQueryFailed;
      return qk_err::ecQueryInstrumentsError;
    }
    CInstrumentsTreeElem* e = sentInstruments_[item];
    if (handle == kNotFound) {
      DWORD code = 0;
      if (!Read32(pos, end, code)) {
        ElementFlags |= efQueryFailed;
        return qk_err::ecQueryInstrumentsError;
      }
      ElementFlags |= efMatchFailed;
      e->RemoteHandle = -1;
      char name[qk_comp::kQualifiedNameHigh + 1] = {};
      e->GetName(false, qk_comp::kQualifiedNameHigh, name);
      ReportMatchFailure(kReportInstrumentMatch, code, name);
      continue;
    }
    e->RemoteHandle = static_cast<qk::INT>(handle);
    e->Flags |= kInstrumentMatched;
  }
  return 0;
}

DWORD CRemoteModule::cbiQueryInstrumentsResponseDone(DWORD result) {
  if (result == 0 && (ElementFlags & efQueryFailed) != 0) {
    for (CInstrumentsTreeElem* e : sentInstruments_) e->RemoteHandle = -1;
    result = qk_err::ecQueryInstrumentsError;
  } else if (result == 0 && (ElementFlags & efMatchFailed) != 0) {
    result = qk_err::ecQueryInstrumentsError;
  }
  if (result == qk_err::ecQueryMatchBadNumberOfInstruments) ElementFlags |= efQueryFailed;
  if ((ElementFlags & (efQueryFailed | efMatchFailed)) != 0) {
    NotifyAsynchronousNetworkError(result, false, false);
    return 0;
  }
  if (result == 0) result = DoRemapRPC();
  if (result != 0) ProceedWithOpening(0, 0, 0, result);
  return result;
}

DWORD CRemoteModule::DoRemapRPC() {
  if (!rhmIsOpened()) return qk_err::ecClientNotOpened;
  sentMethods_.clear();
  for (qk::INT i = 0; CallHandler != nullptr && i <= CallHandler->LastIndex; ++i)
    if (CMethodTreeElem* m = CallHandler->MethodAt(i); m != nullptr) sentMethods_.push_back(m);
  {
    std::lock_guard<std::mutex> g(*wantsLock_);
    wantsResult_->clear();
  }
  if (sentMethods_.empty()) return cbConnected(0, qk_clnt::kConnectedState);
  DWORD r = Names->StartStoring(ssClient, true, Handler, static_cast<DWORD>(sentMethods_.size()));
  for (CMethodTreeElem* m : sentMethods_) {
    if (r != 0) break;
    const DWORD handle = m->RemoteInstrument != nullptr ? static_cast<DWORD>(m->RemoteInstrument->RemoteHandle)
                                                        : kNoHandle;
    r = Names->AddMethodName(handle, m->MethodName.c_str(), static_cast<DWORD>(m->MethodName.size()));
  }
  return r != 0 ? r : Names->Stop(0);
}

DWORD CRemoteModule::cbiQueryMethodsResponse(qk_clnt::CChunkedStream* stream) {
  HeardFromServer();
  methodsAnswered_ = true;
  DWORD first = 0;
  const std::uint8_t* pos = nullptr;
  const std::uint8_t* end = nullptr;
  if (stream == nullptr) return qk_err::ecQueryMatchError;
  auto refuse = [this] {
    ElementFlags |= efQueryFailed;
    return qk_err::ecQueryMethodsError;
  };
  if (!ChunkItems(stream, first, pos, end)) return refuse();
  for (std::uint64_t item = first; pos < end; ++item) {
    DWORD count = 0;
    if (item >= sentMethods_.size() || !Read32(pos, end, count)) return refuse();
    CMethodTreeElem* m = sentMethods_[item];
    if (count == kNotFound) {
      ElementFlags |= efMatchFailed;
      char instrument[qk_comp::kQualifiedNameHigh + 1] = {};
      if (m->RemoteInstrument != nullptr) m->RemoteInstrument->GetName(false, qk_comp::kQualifiedNameHigh, instrument);
      const std::string text = std::string(instrument) + "." + m->MethodName;
      ReportMatchFailure(kReportMethodMatch, qk_err::ecQueryMethodsMethodUnknown, text.c_str());
      continue;
    }
    char text[kMethodAnswerHigh + 1] = {};
    if (!qk_rcomm::DeserializeString(Handler, pos, end, kMethodAnswerHigh, text)) return refuse();
    // Four parts between three separators; each part that is not empty
    // takes the next handle of the answer.
    std::string parts[kMethodParts];
    DWORD part = 0;
    for (const char* c = text; *c != 0; ++c) {
      if (*c == kMethodPartSeparator) {
        if (++part >= kMethodParts) return refuse();
      } else {
        parts[part] += *c;
      }
    }
    if (part != kMethodParts - 1) return refuse();
    DWORD consumed = 0;
    for (const std::string& p : parts) consumed += p.empty() ? 0 : 1;
    if (consumed != count || static_cast<std::uint64_t>(end - pos) < std::uint64_t{count} * 4) return refuse();
    m->ClearMethodTypes();
    const DWORD instrument = m->RemoteInstrument != nullptr ? static_cast<DWORD>(m->RemoteInstrument->RemoteHandle)
                                                            : kNoHandle;
    for (DWORD k = 0; k < kMethodParts; ++k) {
      if (parts[k].empty()) continue;
      DWORD handle = 0;
      Read32(pos, end, handle);
      const std::string name = parts[k] == kMethodPartNoName ? std::string() : parts[k].substr(0, kRemoteNameHigh);
      m->SetMethodType(k, name.c_str(), handle);
      std::lock_guard<std::mutex> g(*wantsLock_);
      (*wantsResult_)[MethodKey(instrument, handle)] = k != qk_sys::rkNoResult;
    }
  }
  return 0;
}

DWORD CRemoteModule::cbiQueryMethodsResponseDone(DWORD result) {
  if (result == 0 && (ElementFlags & efQueryFailed) != 0) {
    for (CMethodTreeElem* m : sentMethods_) m->ClearMethodTypes();
    result = qk_err::ecQueryMethodsError;
  } else if (result == 0 && (ElementFlags & efMatchFailed) != 0) {
    result = qk_err::ecQueryMethodsError;
  }
  if ((ElementFlags & (efQueryFailed | efMatchFailed)) != 0) {
    NotifyAsynchronousNetworkError(result, false, false);
    return 0;
  }
  // Matched: a failure that comes back later is told again.
  matchFailuresTold_.clear();
  if (result == 0) result = Handler != nullptr ? Handler->clConnect(0) : qk_err::ecClientNotOpened;
  if (result != 0) ProceedWithOpening(0, 0, 0, result);
  return result;
}

bool CRemoteModule::BindsBeforeItsServer() { return !methodsAnswered_ && MayRunWithoutServer(); }

DWORD CRemoteModule::UnmatchedCallCode() {
  // A failed remote call: the expression fails, the application runs on.
  MarkRemoteCall(true);
  if (Handler == nullptr || HandlerIs(qk_clnt::afSection)) return qk_err::ecNoNextServerAvailable;
  if (Handler->request == nullptr) return kCallNotConnected;
  return qk_err::ecQueryMethodsMethodUnknown;
}

// --- Calls ---------------------------------------------------------------------------------------------
DWORD CRemoteModule::cliException(DWORD code, DWORD flags, DWORD detail) {
  return Handler != nullptr ? Handler->cliException(code, flags, detail) : qk_err::ecClientNotOpened;
}

DWORD CRemoteModule::cliCall(qk::INT remoteInstrumentId, DWORD remoteMethodId, DWORD argumentCount,
                             qk_def::TValue* arguments, qk_def::TValue& result) {
  const DWORD instrument = static_cast<DWORD>(remoteInstrumentId);
  bool matched = false, wants = false;
  {
    std::lock_guard<std::mutex> g(*wantsLock_);
    auto it = wantsResult_->find(MethodKey(instrument, remoteMethodId));
    matched = it != wantsResult_->end();
    wants = matched && it->second;
  }
  // A procedure the present connection has not matched (a reopen is
  // matching the procedures again) is not called: its handle may be the
  // last server's, and its result unknown. The call fails unsent.
  const DWORD code =
      matched ? cliCall(instrument, remoteMethodId, argumentCount, arguments, wants ? &result : nullptr)
              : kCallNotConnected;
  MarkRemoteCall(code != 0);
  return code;
}

bool CRemoteModule::SendParameters(CRPCClientStackElem& call, DWORD id, DWORD& result) {
  const DWORD count = call.Count();
  result = Values->StartCall(Handler, id, call.InstrumentHandle, call.MethodHandle, count, call.PReturnValue != nullptr);
  for (DWORD i = 0; result == 0 && i < count; ++i) {
    if (qk_expr::IsByReference(call.Parameters[i].Type)) {
      // Under the table's lock: an answer may already be writing.
      Calls->With(id, [&](CRPCClientStackElem& c) {
        qk_def::InitValue(&c.Buffers[i]);
        c.HasBuffer[i] = 1;
      });
    }
    result = Values->AddValue(call.Parameters[i]);
  }
  if (result != 0) {
    Values->SetHandler(nullptr);
    return false;
  }
  result = Values->Stop(0);
  return result == 0;
}

DWORD CRemoteModule::cliCall(DWORD instrument, DWORD method, DWORD count, qk_def::TValue* parameters,
                             qk_def::TValue* result) {
  if (Handler == nullptr || Calls == nullptr) return qk_err::ecClientNotOpened;
  // A bare handler stands for no server at all (none could be opened, or
  // the one there was is lost): nothing to send the call to.
  if (HandlerIs(qk_clnt::afSection)) return qk_err::ecNoNextServerAvailable;
  // A handler that lost its connection keeps no way to the server until
  // the opening finds one again.
  if (Handler->request == nullptr) return kCallNotConnected;
  const DWORD sentAt = Now();
  const std::uint64_t answersAtSend = answers_.load();
  auto* call = new CRPCClientStackElem;
  call->Init(instrument, method, count, parameters, result);
  call->State = ccsWaiting;
  DWORD id = 0;
  if (!Calls->Add(call, id)) {
    call->Done();
    delete call;
    return qk_err::ecCallDiscardedByServer;
  }
  DWORD sent = 0;
  {
    // The deadline and the call's messages leave in one write.
    qk_adp::CSendTogether together(*Handler);
    SendDeadline(id, sentAt);
    if (call->Count() != 0)
      SendParameters(*call, id, sent);
    else
      sent = Handler->cliCall(id, instrument, method, result != nullptr ? 1 : 0);
  }
  if (sent == 0 && w32::WaitForSingleObject(call->Event, kCallTimeoutMs) == w32::WAIT_TIMEOUT) {
    // Given up under the table's lock: an answer that came first counts,
    // one that comes after finds the record abandoned.
    Calls->With(id, [](CRPCClientStackElem& c) {
      if (c.State == ccsWaiting) c.State = ccsAbandoned;
    });
  }
  // The answer may still be writing; once the record is out of the table
  // no answer reaches it.
  if (Calls->Take(id) == nullptr) return 0;
  DWORD code = sent;
  bool silent = false;
  if (sent == 0 && call->State == ccsAnswered) {
    // A server that answers with its code did not run the call (but for
    // the code of an unknown outcome).
    code = call->Result;
    for (DWORD i = 0; code == 0 && i < call->Count(); ++i)
      if (call->HasBuffer[i] != 0) qk_expr::AssignValueEx(&parameters[i], call->Buffers[i], nullptr);
  } else if (sent == 0 && call->State == ccsLost) {
    // The call went out, and the connection ended before its answer: it
    // may have run.
    code = qk_err::ecCallOutcomeUnknown;
  } else if (sent == 0) {
    // No answer in time: the caller gets no result that was never given,
    // and is told that the call may have run or not (on a slow link its
    // answer may be on its way).
    code = qk_err::ecCallOutcomeUnknown;
    silent = SilentSince(sentAt, answersAtSend);
  }
  call->Done();
  delete call;
  // A server silent for the input time-out (stopped, or a link that
  // carries nothing) is left: the next call goes to the next server of the
  // list once the opening found it, instead of waiting out each call here.
  if (silent) LeaveConnection(qk_err::resTI_Timeout);
  return code;
}

bool CRemoteModule::SilentSince(DWORD sentAt, std::uint64_t answersAtSend) {
  const DWORD timeout = InputTimeout();
  if (timeout == 0 || timeout >= qk_expr::kUndefinedTime) return false;
  // It answered another call meanwhile: no silence.
  if (answers_.load() != answersAtSend) return false;
  if (silenceAnswers_.load() != answersAtSend) {
    silenceAnswers_.store(answersAtSend);
    silenceSince_.store(sentAt);
  }
  if (Now() - silenceSince_.load() < timeout) return false;
  silenceAnswers_.store(kNoSilence);
  return true;
}

void CRemoteModule::ReleaseWaitingCalls() {
  clockKnown_.store(false);
  if (Calls == nullptr) return;
  Calls->ForEach([](CRPCClientStackElem& c) {
    if (c.State != ccsWaiting) return;
    c.State = ccsLost;
    w32::SetEvent(c.Event);
  });
}

DWORD CRemoteModule::cbiStoreCallParameters(DWORD callId, qk_clnt::CValueArrayStream* stream,
                                            qk_clnt::CCommonStream* blob) {
  if (stream == nullptr || (stream->Kind() & qk_clnt::skValueArray) != qk_clnt::skValueArray ||
      stream->Length() < qk_clnt::kChunkHeader || stream->Length() > stream->Capacity())
    return qk_err::ecGenericCompileError;
  DWORD r = 0;
  const std::uint8_t* blobBytes = blob != nullptr ? blob->Bytes() : nullptr;
  const DWORD blobLength = blob != nullptr ? blob->Length() : 0;
  Calls->With(callId, [&](CRPCClientStackElem& call) {
    if (call.State != ccsWaiting) return;
    const DWORD first = vnet::GetLE32(stream->Bytes() + qk_clnt::kStreamHeader);
    const DWORD items = stream->GetNumberOfItems();
    for (DWORD i = 0; r == 0 && i < items; ++i) {
      const std::uint64_t number = std::uint64_t{first} + i;
      if (number > call.Count()) {
        r = qk_err::ecBadNumberOfParametersReceived;
        break;
      }
      qk_def::TValue decoded{};
      bool byReference = false;
      r = qk_rcomm::DeserializeStringValue(Handler, stream->ValueOfItem(i), blobBytes, blobLength, decoded,
                                           byReference);
      if (r == 0) {
        if (number == call.Count()) {
          if (call.PReturnValue != nullptr) qk_def::CopyValue(call.PReturnValue, decoded);
        } else if (call.HasBuffer[number] != 0) {
          // A by-reference parameter takes only what the server sent
          // back as one.
          if (byReference) qk_def::CopyValue(&call.Buffers[number], decoded);
        } else if (!qk_expr::IsByReference(call.Parameters[number].Type)) {
          qk_def::CopyValue(&call.Parameters[number], decoded);
        }
      }
      qk_def::DoneValue(&decoded);
    }
  });
  return r;
}

DWORD CRemoteModule::cbiFinishCall(DWORD callId, DWORD result) {
  answers_.fetch_add(1);
  Calls->With(callId, [&](CRPCClientStackElem& call) {
    if (call.State != ccsWaiting) return;
    call.Result = result;
    call.State = ccsAnswered;
    w32::SetEvent(call.Event);
  });
  return 0;
}

}  // namespace qk_main
