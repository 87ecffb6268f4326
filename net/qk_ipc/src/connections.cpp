// The administration connections: the single connection of a client, the
// client connection with its registry operations through the service, the
// connection of an administration tool, and the connection manager.

#include <cstring>
#include <cstdio>

#include "check.h"
#include "ipclink/ipc.h"
#include "ipclink/netstatus.h"
#include "order.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/module.h"
#include "qk_ipc/registry.h"
#include "qk_ipc/server.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "w32/codepage.h"
#include "w32/registry.h"
#include "w32/sync.h"

namespace qk_ipc {

namespace {

// Open-flag bit that registers a server port (it only acts with bit 1).
constexpr DWORD kOpenServerBit = ipclink::ocServer;

bool IsAnswer(DWORD adminId) {
  return adminId == aiRegistrySetResult || adminId == aiRegistryDeleteValueResult ||
         adminId == aiRegistryCreateKeyResult || adminId == aiRegistryDeleteKeyResult;
}

bool IsStringType(DWORD type) { return type == w32::REG_SZ || type == w32::REG_MULTI_SZ; }

// A bounded ANSI text as UTF-16, cut to `units` characters.
std::u16string Wide(DWORD n, const char* s, DWORD units) {
  std::u16string w;
  if (s == nullptr) return w;
  const DWORD length = rtbase::StrLength(n, s);
  w = w32::Cp1250ToUtf16(std::string_view(s, length));
  if (w.size() > units) w.resize(units);
  return w;
}


}  // namespace

// --- Single connection ----------------------------------------------------------------------------

DWORD CSingleConnection::Init(bool callerThread, TUniqueId id, vnet::TStreamClass sc,
                              const w32::sockaddr_in* addr, bool blocking, bool serverBit) {
  DWORD r = CQKAdminProtocolHandler::Init(callerThread);
  if (r != 0) return r;
  if (IsDefined(id))
    ownId = id;
  else
    CreateRandomUniqueId(&ownId);
  streamClass = sc;
  address = addr != nullptr ? *addr : LocalServiceAddress();
  openFlags = blocking ? kOpenBlocking : kOpenAsynchronous;
  if (!serverBit) openFlags &= ~kOpenServerBit;
  return Open();
}

DWORD CSingleConnection::Open() {
  vnet::CBatchConnection* c = nullptr;
  const DWORD r = ipclink::OpenIPCChannel(openFlags, streamClass, kAdminStreamParameter, address,
                                          nullptr, nullptr, Hwnd(), vnet::cmBatchNotify, nullptr,
                                          c);
  {
    std::lock_guard<std::mutex> g(connectionLock_);
    connection_ = c;
  }
  ChannelChanged();
  return r;
}

void CSingleConnection::Done() {
  if (flags.load() & vwthread::wfDone) return;
  // The window goes first: no notification of the channel is handled
  // while it is taken apart.
  Finalize();
  vnet::CBatchConnection* c;
  {
    std::lock_guard<std::mutex> g(connectionLock_);
    c = connection_;
    connection_ = nullptr;
  }
  ipclink::CloseIPCChannel(0, c);
  CQKAdminProtocolHandler::Done();
}

void CSingleConnection::StopNotifications() {
  // The connection's lock, taken by SetNotifyParameters, waits for a post
  // under way; none follows it.
  std::lock_guard<std::mutex> g(connectionLock_);
  if (connection_ != nullptr) connection_->SetNotifyParameters(0, nullptr, 0, nullptr);
}

void CSingleConnection::InitFinished(vnet::CBatchConnection* c) {
  std::lock_guard<std::mutex> g(connectionLock_);
  if (c == nullptr || c != connection_) return;
  // The queue may have been declared drained while these records were held
  // for the handshake; marking it pending makes the kick send them.
  c->SetFlowStatus(vnet::foSend, vnet::faPending);
  c->SetFlowStatus(vnet::foSend, vnet::faKick);
}

void CSingleConnection::DataReceived(vnet::CBatchConnection*, std::uint8_t* record,
                                     DWORD& consumed) {
  ReceiveAdminRequest(record, consumed);
}

void CSingleConnection::ConnectionClosed(vnet::CBatchConnection* c) {
  {
    std::lock_guard<std::mutex> g(connectionLock_);
    if (c == nullptr || c != connection_) return;
    connection_ = nullptr;
    // Terminated by the user, the channel destroys itself.
    c->Terminate(vnet::foUser, false, false);
  }
  ChannelChanged();
}

bool CSingleConnection::HasConnection() {
  std::lock_guard<std::mutex> g(connectionLock_);
  return connection_ != nullptr;
}

DWORD CSingleConnection::SendRaw(const std::uint8_t* data, DWORD length) {
  std::lock_guard<std::mutex> g(connectionLock_);
  if (connection_ == nullptr) return stNoConnection;
  return connection_->Send(data, length, 0, false);
}

DWORD CSingleConnection::SendAdminRequest(std::uint8_t* record) {
  PutUniqueId(record, kSystemIdOffset, ownId);
  return SendRaw(record, DataIdToSendLen(GetAdminId(record)));
}

DWORD CSingleConnection::ReceiveAdminRequest(std::uint8_t* record, DWORD& consumed) {
  consumed = DataIdToSendLen(GetAdminId(record));
  return 0;
}

DWORD CSingleConnection::CheckAndRenewConnection() {
  if (HasConnection()) return stAlreadyOpen;
  return Open();
}

void CSingleConnection::SetState(const TUniqueId* id, TQuorvikLabState state) {
  const TUniqueId target = id != nullptr && IsDefined(*id) ? *id : ownId;
  std::lock_guard<std::mutex> g(connectionLock_);
  SetQuorvikLabState(connection_, target, state);
}

void CSingleConnection::NotifyState(const TUniqueId* id, TQuorvikLabState state) {
  const TUniqueId target = id != nullptr && IsDefined(*id) ? *id : ownId;
  std::lock_guard<std::mutex> g(connectionLock_);
  NotifyQuorvikLabState(connection_, target, state);
}

// --- Client connection ------------------------------------------------------------------------------

void CClientConnection::ChannelChanged() {
  {
    // A new or a closed channel owes no answers of earlier operations.
    std::lock_guard<std::mutex> g(answerLock_);
    owedAnswers_ = 0;
  }
  // Only a channel that was there and ended is a lost service; an open
  // that failed changes nothing.
  const bool connected = HasConnection();
  const bool had = hadChannel_.exchange(connected);
  if (!had || connected) return;
  std::lock_guard<std::mutex> g(receiverLock_);
  if (sectionReceiver_ != nullptr) sectionReceiver_->ServiceLost();
}

template <class Send>
DWORD CClientConnection::RunOperation(DWORD answer, Send send) {
  const bool ownThread = InHandlerThread();
  QK_IPC_CHECK("qk_ipc", !ownThread);
  if (ownThread) return stWrongThread;
  std::lock_guard<std::mutex> turn(operationLock_);
  if (!HasConnection()) return stNoConnection;
  w32::HANDLE done = w32::CreateEventW(nullptr, 1, 0, nullptr);
  {
    std::lock_guard<std::mutex> g(answerLock_);
    registryBuffer.doneEvent = done;
    registryBuffer.result = 0;
    expectedAnswer_ = answer;
    answered_ = false;
  }
  DWORD result = send();
  const bool sent = !vnet::IsError(result);
  const DWORD wait = sent ? w32::WaitForSingleObject(done, kRegistryAnswerTimeout) : 0;
  {
    std::lock_guard<std::mutex> g(answerLock_);
    if (sent) {
      if (answered_) {
        result = registryBuffer.result;
      } else {
        // Its answer may still come: it must not end a later operation.
        result = wait;
        ++owedAnswers_;
      }
    }
    registryBuffer.doneEvent = nullptr;
    expectedAnswer_ = 0;
    answered_ = false;
  }
  w32::CloseHandle(done);
  return result;
}

void CClientConnection::SetSectionRequestReceiver(CSectionRequestReceiver* receiver) {
  std::lock_guard<std::mutex> g(receiverLock_);
  sectionReceiver_ = receiver;
}

DWORD CClientConnection::ReceiveAdminRequest(std::uint8_t* record, DWORD& consumed) {
  const DWORD id = GetAdminId(record);
  if (id == aiBecomePassive || id == aiBecomeActive || id == aiKeepAlive) {
    consumed = DataIdToSendLen(id);
    std::lock_guard<std::mutex> g(receiverLock_);
    if (sectionReceiver_ != nullptr) sectionReceiver_->SectionRequested(id, GetU32(record, qk_srv::kSectionHandleOffset));
    return 0;
  }
  if (!IsAnswer(id) && id != aiReserved59) return CSingleConnection::ReceiveAdminRequest(record, consumed);
  consumed = DataIdToSendLen(id);
  if (id == aiReserved59) return 0;
  std::lock_guard<std::mutex> g(answerLock_);
  if (owedAnswers_ > 0) {
    --owedAnswers_;  // the late answer of an operation that gave up
    return 0;
  }
  if (registryBuffer.doneEvent != nullptr && id == expectedAnswer_ && !answered_) {
    registryBuffer.result = GetU32(record, kResultStatusOffset);
    answered_ = true;
    w32::SetEvent(registryBuffer.doneEvent);
  }
  return 0;
}

DWORD CClientConnection::CreateLMRegistryKeyInternal(const std::u16string& path,
                                                     const std::u16string& name) {
  return RunOperation(aiRegistryCreateKeyResult, [&] {
    std::uint8_t record[kMaxFixedLength];
    BuildRegistryKeyRecord(record, aiRegistryCreateKey, ownId, path, name);
    return SendAdminRequest(record);
  });
}

DWORD CClientConnection::DeleteLMRegistrySTInternal(DWORD adminId, const std::u16string& path,
                                                    const std::u16string& name) {
  const DWORD answer =
      adminId == aiRegistryDeleteKey ? aiRegistryDeleteKeyResult : aiRegistryDeleteValueResult;
  return RunOperation(answer, [&] {
    std::uint8_t record[kMaxFixedLength];
    BuildRegistryKeyRecord(record, adminId, ownId, path, name);
    return SendAdminRequest(record);
  });
}

DWORD CClientConnection::TestIfExistsLMRegistryKeyInternal(const std::u16string&,
                                                           const std::u16string&) {
  return stNotImplemented;
}

DWORD CClientConnection::GetLMRegistryDataInternal(const std::u16string&, const std::u16string&,
                                                   DWORD&, void*, DWORD&) {
  return stNotImplemented;
}

DWORD CClientConnection::SetLMRegistryDataInternal(const std::u16string& path,
                                                   const std::u16string& name, DWORD type,
                                                   const std::uint8_t* data, DWORD size) {
  return RunOperation(aiRegistrySetResult, [&]() -> DWORD {
    std::uint8_t record[kMaxFixedLength];
    BuildRegistrySetBegin(record, ownId, path, name, type);
    DWORD r = SendAdminRequest(record);
    if (vnet::IsError(r)) return r;
    DWORD block = 1;
    for (DWORD offset = 0; offset < size; offset += kMaxBlockData, ++block) {
      const DWORD count = std::min(size - offset, kMaxBlockData);
      BuildRegistryDataBlock(record, ownId, block, count, data + offset);
      r = SendRaw(record, RequestToSendLen(record));
      if (vnet::IsError(r)) return r;
    }
    BuildRegistrySetCommit(record, ownId);
    return SendAdminRequest(record);
  });
}

DWORD CClientConnection::CreateLMRegistryKey(DWORD nPath, const char* path, DWORD nName,
                                             const char* name) {
  return CreateLMRegistryKeyInternal(Wide(nPath, path, kRegKeyPathUnits - 1),
                                     Wide(nName, name, kRegNameUnits - 1));
}

DWORD CClientConnection::DeleteLMRegistryKey(DWORD nPath, const char* path, DWORD nName,
                                             const char* name) {
  return DeleteLMRegistrySTInternal(aiRegistryDeleteKey, Wide(nPath, path, kRegKeyPathUnits - 1),
                                    Wide(nName, name, kRegNameUnits - 1));
}

DWORD CClientConnection::DeleteLMRegistryData(DWORD nPath, const char* path, DWORD nName,
                                              const char* name) {
  return DeleteLMRegistrySTInternal(aiRegistryDeleteValue,
                                    Wide(nPath, path, kRegKeyPathUnits - 1),
                                    Wide(nName, name, kRegNameUnits - 1));
}

DWORD CClientConnection::TestIfExistsLMRegistryKey(DWORD nPath, const char* path, DWORD nName,
                                                   const char* name) {
  return TestIfExistsLMRawRegistryKey(nPath, path, nName, name);
}

DWORD CClientConnection::GetLMRegistryData(DWORD nPath, const char* path, DWORD nName,
                                           const char* name, DWORD& type, void* data,
                                           DWORD& size) {
  return GetLMRawRegistryData(nPath, path, nName, name, type, data, size);
}

DWORD CClientConnection::SetLMRegistryData(DWORD nPath, const char* path, DWORD nName,
                                           const char* name, DWORD type, const void* data,
                                           DWORD size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (IsStringType(type) && size > 0 && data != nullptr) {
    // size ANSI bytes become size UTF-16 units.
    std::vector<std::uint8_t> wide(std::size_t{size} * 2);
    std::u16string w = w32::Cp1250ToUtf16(std::string_view(static_cast<const char*>(data), size));
    for (std::size_t i = 0; i < w.size() && i < size; ++i) {
      wide[2 * i] = static_cast<std::uint8_t>(w[i]);
      wide[2 * i + 1] = static_cast<std::uint8_t>(w[i] >> 8);
    }
    return SetLMRegistryDataInternal(Wide(nPath, path, kRegKeyPathUnits - 1),
                                     Wide(nName, name, kRegNameUnits - 1), type, wide.data(),
                                     size * 2);
  }
  return SetLMRegistryDataInternal(Wide(nPath, path, kRegKeyPathUnits - 1),
                                   Wide(nName, name, kRegNameUnits - 1), type, bytes,
                                   bytes != nullptr ? size : 0);
}

// --- Connection table -------------------------------------------------------------------------------

qk::INT CUniqueIdElem::Compare1(vtree::CAVLTreeElem2* other) {
  auto* o = static_cast<CUniqueIdElem*>(other);
  if (!IsDefined(id) && !IsDefined(o->id)) return Compare2(other);
  return Order(UniqueIdValue(id), UniqueIdValue(o->id));
}

qk::INT CUniqueIdElem::Compare2(vtree::CAVLTreeElem2* other) {
  return Order(reinterpret_cast<std::uintptr_t>(this), reinterpret_cast<std::uintptr_t>(other));
}

qk::INT CConnectionElem::Compare2(vtree::CAVLTreeElem2* other) {
  auto* o = static_cast<CConnectionElem*>(other);
  if (connection != nullptr && o->connection != nullptr)
    return Order(reinterpret_cast<std::uintptr_t>(connection),
                 reinterpret_cast<std::uintptr_t>(o->connection));
  return CUniqueIdElem::Compare2(other);
}

void CConnectionElem::Done() {
  if (connection != nullptr) {
    connection->Terminate(vnet::foUser, false, false);
    connection = nullptr;
  }
  vlist::CListElem* e = nullptr;
  while (items.GetFirst(e)) {
    items.Remove();
    static_cast<CDataListElem*>(e)->Done();
    rtbase::StorageFree(e);
  }
}

DWORD CConnectionManager::Init(bool callerThread) {
  const DWORD r = CQKAdminProtocolHandler::Init(callerThread);
  table.InitLock(nullptr);
  return r;
}

void CConnectionManager::Done() {
  if (flags.load() & vwthread::wfDone) return;
  // Out of the thread first, so no notification is handled meanwhile.
  Finalize();
  if (table.lock != nullptr) {
    table.DisposeTree();
    table.DoneLock();
  }
  CQKAdminProtocolHandler::Done();
}

void CConnectionManager::StopNotifications() {
  if (table.lock == nullptr) return;
  table.Lock();
  vtree::CAVLTreeElem2* e = nullptr;
  for (bool ok = table.GetFirst1(e); ok; ok = table.GetNext1(e, e)) {
    vnet::CBatchConnection* c = static_cast<CConnectionElem*>(e)->connection;
    if (c != nullptr) c->SetNotifyParameters(0, nullptr, 0, nullptr);
  }
  table.Unlock();
}

bool CConnectionManager::FindConnectionId(const TUniqueId& id, CConnectionElem*& entry) {
  entry = nullptr;
  if (!IsDefined(id)) return false;
  CUniqueIdElem probe;
  probe.id = id;
  vtree::CAVLTreeElem2* found = nullptr;
  if (!table.Find1(&probe, found)) return false;
  entry = static_cast<CConnectionElem*>(found);
  return true;
}

bool CConnectionManager::FindConnection(vnet::CBatchConnection* connection,
                                        CConnectionElem*& entry) {
  entry = nullptr;
  if (connection == nullptr) return false;
  CConnectionElem probe;
  probe.connection = connection;
  vtree::CAVLTreeElem2* found = nullptr;
  if (!table.Find2(&probe, found)) return false;
  entry = static_cast<CConnectionElem*>(found);
  return true;
}

void CConnectionManager::ConnectionClosed(vnet::CBatchConnection* connection) {
  if (connection == nullptr) return;
  table.Lock();
  CConnectionElem* entry = nullptr;
  vtree::CAVLTreeElem2* out = nullptr;
  if (FindConnection(connection, entry)) table.Extract2(entry, out);
  table.Unlock();
  if (entry != nullptr) {
    if (connection->options & vnet::coSelfRelease) entry->connection = nullptr;
    entry->Done();
    rtbase::StorageFree(entry);
  } else if (!(connection->options & vnet::coSelfRelease)) {
    connection->Terminate(vnet::foUser, false, false);
  }
}

}  // namespace qk_ipc

namespace qk_srv {

using qk_ipc::TUniqueId;

void CAdmin::StateOfIdChanged(const TUniqueId&, DWORD, DWORD) {}
void CAdmin::StateChanged(DWORD, DWORD state) { ownState = state; }
void CAdmin::NotificationOfIdOccurred(const TUniqueId&, DWORD, DWORD, DWORD) {}
void CAdmin::NotificationOccurred(DWORD, DWORD, DWORD) {}

DWORD CAdmin::ReceiveAdminRequest(std::uint8_t* record, DWORD& consumed) {
  const DWORD id = qk_ipc::GetAdminId(record);
  consumed = qk_ipc::DataIdToSendLen(id);
  const TUniqueId who = qk_ipc::GetSystemId(record);
  qk_ipc::TQuorvikLabState state = 0;
  bool setRequest = false;
  if (qk_ipc::AdminIdToState(id, state, setRequest)) {
    if (setRequest) return 0;
    const DWORD previous = ownState;
    StateOfIdChanged(who, previous, state);
    if (state != previous && who == ownId) StateChanged(previous, state);
  } else if (id == qk_ipc::aiNotification) {
    const DWORD code = qk_ipc::GetU32(record, qk_ipc::kNotificationCodeOffset);
    const DWORD value = qk_ipc::GetU32(record, qk_ipc::kNotificationValueOffset);
    const DWORD value2 = qk_ipc::GetU32(record, qk_ipc::kNotificationValue2Offset);
    NotificationOfIdOccurred(who, code, value, value2);
    if (who == ownId) NotificationOccurred(code, value, value2);
  }
  return 0;
}

bool CreateAdmin(bool, CAdmin*& connection) {
  connection = utilkit::StorageNew<CAdmin>();
  return true;
}

void DoneAdmin(CAdmin*& connection) {
  if (connection == nullptr) return;
  connection->Done();
  vwthread::ReleaseStorage(connection);
  connection = nullptr;
}

}  // namespace qk_srv
