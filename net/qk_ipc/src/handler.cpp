// The protocol handler: notifications of batch connections turned into
// calls per record, with the friends that listen to a handler.

#include <algorithm>
#include <cstring>

#include "check.h"
#include "ipclink/netstatus.h"
#include "qk_ipc/handler.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "w32/message.h"
#include "w32/thread.h"
#include "w32/window.h"

namespace qk_ipc {

namespace {

bool CarriesData(DWORD adminId) {
  return adminId == aiRegistryDataBlock || adminId == aiReserved56;
}

}  // namespace

// --- Friends ----------------------------------------------------------------------------------

void CQKAdminProtocolFriend::Connected(vnet::CBatchConnection*) {}
void CQKAdminProtocolFriend::InitFinished(vnet::CBatchConnection*) {}
void CQKAdminProtocolFriend::DataReceived(vnet::CBatchConnection*, std::uint8_t*) {}
void CQKAdminProtocolFriend::ConnectionClosed(vnet::CBatchConnection*) {}

// --- Handler --------------------------------------------------------------------------------------

DWORD CQKAdminProtocolHandler::Init(bool callerThread) {
  friends.InitLock(nullptr);
  receiveBuffer = utilkit::StorageNew<vnet::CCradleBuffer>();
  return vnet::CConnectionCreator::Init(callerThread ? vwthread::wfCallerThread : 0);
}

void CQKAdminProtocolHandler::Done() {
  if (flags.load() & vwthread::wfDone) return;
  // Out of the thread first: no message is being handled once this returns.
  Finalize();
  if (receiveBuffer != nullptr) {
    receiveBuffer->Done();
    vnet::CCradleBuffer* b = receiveBuffer;
    receiveBuffer = nullptr;
    b->~CCradleBuffer();
    rtbase::StorageFree(b);
  }
  pending_.clear();
  bufferOwner_ = nullptr;
  if (friends.lock != nullptr) {
    friends.DisposeList();
    friends.DoneLock();
  }
  vnet::CConnectionCreator::Done();
}

void CQKAdminProtocolHandler::ThreadFinalize() {
  // Connections post from their own threads: only once none of them can
  // post any more is the queue drained for good.
  StopNotifications();
  w32::MSG m;
  while (w32::PeekMessageW(&m, Hwnd(), vnet::cmBatchNotify, vnet::cmBatchNotify, w32::PM_REMOVE)) {
    auto* n = reinterpret_cast<vnet::CNotifyData*>(m.lParam);
    if (n != nullptr) rtbase::StorageFree(n);
  }
  vnet::CConnectionCreator::ThreadFinalize();
}

void CQKAdminProtocolHandler::StopNotifications() {}

DWORD CQKAdminProtocolHandler::CreateConnection(DWORD, DWORD, const w32::sockaddr_in&,
                                                vnet::CConnection*& connection, DWORD&, DWORD&,
                                                DWORD&, vnet::CCipherer*&, vnet::CAuthorizer*&) {
  connection = nullptr;
  return kNoConnectionCreated;
}

void CQKAdminProtocolHandler::Connected(vnet::CBatchConnection*) {}
void CQKAdminProtocolHandler::InitFinished(vnet::CBatchConnection*) {}
void CQKAdminProtocolHandler::DataReceived(vnet::CBatchConnection*, std::uint8_t*, DWORD&) {}
void CQKAdminProtocolHandler::ConnectionClosed(vnet::CBatchConnection*) {}

void CQKAdminProtocolHandler::RegisterFriend(CQKAdminProtocolFriend* f) {
  if (f == nullptr) return;
  friends.Lock();
  const bool known = friends.Locate(f);
  QK_IPC_CHECK("qk_ipc", !known);
  if (!known) friends.Append(f);
  friends.Unlock();
}

void CQKAdminProtocolHandler::ForgetFriend(CQKAdminProtocolFriend* f) {
  if (f == nullptr || friends.lock == nullptr) return;
  friends.Lock();
  if (friends.Locate(f)) friends.Remove();
  friends.Unlock();
}

bool CQKAdminProtocolHandler::InHandlerThread() const {
  const w32::HWND w = Hwnd();
  return w != nullptr && w32::GetWindowThreadProcessId(w, nullptr) == w32::GetCurrentThreadId();
}

bool CQKAdminProtocolHandler::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam,
                                         qk::LRESULT& result) {
  if (vnet::CConnectionCreator::ReceiveMsg(msg, wParam, lParam, result)) return true;
  if (msg != vnet::cmBatchNotify) return false;
  auto* n = reinterpret_cast<vnet::CNotifyData*>(lParam);
  if (n == nullptr) return false;
  vnet::CBatchConnection* c = n->connection;
  const TPendingInput* known = FindPending(c, false);
  const bool refused = known != nullptr && known->refused;
  switch (n->event) {
    case vnet::neConnected:
      if (refused) break;
      Connected(c);
      // The handler may have refused it: then its friends heard its end.
      if (!Refused(c)) EachFriend([c](CQKAdminProtocolFriend* f) { f->Connected(c); });
      break;
    case vnet::neReady:
      if (refused) break;
      InitFinished(c);
      if (!Refused(c)) EachFriend([c](CQKAdminProtocolFriend* f) { f->InitFinished(c); });
      break;
    case vnet::neReceived:
      ReceiveRecords(c, n->value);
      break;
    case vnet::neTerminated:
      // A refused connection's end was told when it was refused.
      if (refused) break;
      ForgetInput(c);
      Ended(c);
      break;
    case vnet::neDone:
      // Posted by Refuse behind every report of the connection: none of
      // them is left, so the connection is forgotten for good.
      if (refused) ForgetInput(c);
      break;
    default:
      break;
  }
  rtbase::StorageFree(n);
  result = 0;
  return true;
}

template <class Call>
void CQKAdminProtocolHandler::EachFriend(Call call) {
  // Each friend's call happens under the list's lock, so a friend is not
  // forgotten and released in the middle of its call.
  friends.Lock();
  std::vector<CQKAdminProtocolFriend*> list;
  vlist::CListElem* e = nullptr;
  for (bool ok = friends.GetFirst(e); ok; ok = friends.GetNext(e))
    list.push_back(static_cast<CQKAdminProtocolFriend*>(e));
  for (auto* f : list) call(f);
  friends.Unlock();
}

void CQKAdminProtocolHandler::Ended(vnet::CBatchConnection* c) {
  ConnectionClosed(c);
  EachFriend([c](CQKAdminProtocolFriend* f) { f->ConnectionClosed(c); });
}

// --- Input ----------------------------------------------------------------------------------------

CQKAdminProtocolHandler::TPendingInput* CQKAdminProtocolHandler::FindPending(
    vnet::CBatchConnection* connection, bool create) {
  for (auto& p : pending_)
    if (p.connection == connection) return &p;
  if (!create) return nullptr;
  pending_.push_back(TPendingInput{connection, {}, false});
  return &pending_.back();
}

bool CQKAdminProtocolHandler::Refused(vnet::CBatchConnection* connection) {
  const TPendingInput* p = FindPending(connection, false);
  return p != nullptr && p->refused;
}

void CQKAdminProtocolHandler::ForgetInput(vnet::CBatchConnection* connection) {
  if (bufferOwner_ == connection) {
    if (receiveBuffer != nullptr) receiveBuffer->Clear();
    bufferOwner_ = nullptr;
  }
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [connection](const TPendingInput& p) {
                                  return p.connection == connection;
                                }),
                 pending_.end());
}

// The receive buffer holds the unparsed bytes of one connection at a time:
// the bytes of another are kept aside until it sends again.
void CQKAdminProtocolHandler::SwitchBufferTo(vnet::CBatchConnection* connection) {
  if (bufferOwner_ == connection) return;
  std::uint8_t* place = nullptr;
  DWORD count = 0;
  if (bufferOwner_ != nullptr && receiveBuffer->Get(place, count)) {
    TPendingInput* p = FindPending(bufferOwner_, true);
    p->bytes.assign(place, place + count);
  }
  receiveBuffer->Clear();
  bufferOwner_ = connection;
  TPendingInput* p = FindPending(connection, false);
  if (p != nullptr && !p->bytes.empty()) {
    // Never more than one record's worth: it fits.
    const DWORD n = static_cast<DWORD>(p->bytes.size());
    if (receiveBuffer->Allocate(n, place)) std::memcpy(place, p->bytes.data(), n);
    p->bytes.clear();
  }
}

void CQKAdminProtocolHandler::ReceiveRecords(vnet::CBatchConnection* connection, DWORD waiting) {
  if (connection == nullptr || receiveBuffer == nullptr) return;
  const TPendingInput* known = FindPending(connection, false);
  if (known != nullptr && known->refused) return;  // it is ending; its input is not read
  SwitchBufferTo(connection);
  while (waiting > 0) {
    const DWORD room = receiveBuffer->capacity - receiveBuffer->Occupied();
    const DWORD n = std::min(room, waiting);
    std::uint8_t* place = nullptr;
    if (n == 0 || !receiveBuffer->Allocate(n, place)) break;
    DWORD got = 0;
    connection->GetReceivedData(place, n, got);
    if (got < n) receiveBuffer->Free(n - got);
    if (got == 0) break;
    waiting -= got;
    if (!ParseBuffer(connection)) return;
  }
}

bool CQKAdminProtocolHandler::ParseBuffer(vnet::CBatchConnection* connection) {
  for (;;) {
    std::uint8_t* p = nullptr;
    DWORD available = 0;
    if (!receiveBuffer->Get(p, available) || available < sizeof(DWORD)) return true;
    const DWORD id = GetAdminId(p);
    DWORD length = DataIdToSendLen(id);
    if (CarriesData(id)) {
      if (available < kBlockDataOffset) return true;
      const DWORD count = GetU32(p, kBlockCountOffset);
      if (count > kMaxBlockData) {
        Refuse(connection);
        return false;
      }
      length += count;
    }
    if (available < length) return true;
    HandOver(connection, p, length);
    // The consumer may have ended the handler's input meanwhile.
    if (bufferOwner_ != connection) return false;
    receiveBuffer->Remove(length);
  }
}

void CQKAdminProtocolHandler::HandOver(vnet::CBatchConnection* connection, std::uint8_t* record,
                                       DWORD length) {
  // Every friend gets the record as it arrived, whatever the handler or
  // an earlier friend did to its copy.
  std::uint8_t original[kMaxFixedLength];
  std::memcpy(original, record, length);
  DWORD consumed = length;
  DataReceived(connection, record, consumed);
  // A record that made the handler refuse the connection goes no further.
  if (Refused(connection)) return;
  std::uint8_t copy[kMaxFixedLength];
  EachFriend([&](CQKAdminProtocolFriend* f) {
    std::memcpy(copy, original, length);
    f->DataReceived(connection, copy);
  });
}

// A refused peer loses its connection. Its reports stop at once, its end is
// told here, and the handler reads nothing more of it; reports already
// queued for it are passed over until the marker posted behind them
// arrives.
void CQKAdminProtocolHandler::Refuse(vnet::CBatchConnection* connection) {
  if (bufferOwner_ == connection) {
    receiveBuffer->Clear();
    bufferOwner_ = nullptr;
  }
  TPendingInput* p = FindPending(connection, true);
  p->bytes.clear();
  p->refused = true;
  connection->SetNotifyParameters(0, nullptr, 0, nullptr);
  connection->Terminate(vnet::foReceive, false, false);
  Ended(connection);
  auto* marker = utilkit::StorageNew<vnet::CNotifyData>();
  marker->connection = connection;
  marker->event = vnet::neDone;
  if (!PostMessageA(vnet::cmBatchNotify, 0, reinterpret_cast<qk::LPARAM>(marker)))
    rtbase::StorageFree(marker);
}

}  // namespace qk_ipc
