// The shared stream manager.

#include "order.h"
#include "qk_ipc/streams.h"

#include <cstdint>
#include <vector>

#include "ipclink/auth.h"
#include "ipclink/dbgout.h"
#include "ipclink/netstatus.h"
#include "qk_ipc/module.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace qk_ipc {

namespace {


// A lookup key that matches live elements only.
class CLiveProbe : public CStreamTreeElem {};

DWORD Low32(const void* p) { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p)); }

void Debug(const char* text, const vnet::CConnection* stream, DWORD address, DWORD port) {
  DWORD n = 0;
  while (text[n] != 0) ++n;
  if (stream != nullptr)
    vwthread::DbgOutSHHHA(n, text, Low32(stream), address, port);
  else
    vwthread::DbgOutSHHA(n, text, address, port);
}

}  // namespace

// --- Elements -------------------------------------------------------------------------------------

qk::INT CStreamTreeElem::Compare(vtree::CAVLTreeElem* other) {
  auto* o = static_cast<CStreamTreeElem*>(other);
  if (qk::INT c = Order(address, o->address)) return c;
  if (qk::INT c = Order(port, o->port)) return c;
  if (qk::INT c = Order(closing != 0, o->closing != 0)) return c;
  if (closing == 0) return 0;
  // Closing elements of one endpoint stay apart, so that each can be taken
  // out of the table by itself.
  return Order(reinterpret_cast<std::uintptr_t>(this), reinterpret_cast<std::uintptr_t>(o));
}

void CStreamTreeElem::Done() {
  vnet::CConnection* s = stream;
  stream = nullptr;
  if (s == nullptr) return;
  // The manager hears nothing more of a stream it let go.
  s->AssignConnectionManager(nullptr);
  if (ended) {
    // Its own end's report let go of it, which may come from inside its
    // set-up (an accepted connection that failed there): the connection
    // then goes once the set-up is over.
    s->DelayedDone();
    return;
  }
  // A stream that never joined a dispatcher has nobody to release it later.
  s->DelayedDoneAndFree(false, s->dispatcher.load() == nullptr);
}

// --- Manager ---------------------------------------------------------------------------------------

DWORD CStreamManager::Init(const TUniqueId& owner, vnet::TStreamClass sc) {
  ownerId = owner;
  streamClass = sc;
  DWORD r = AllocateAuthorizer(authorizer);
  if (r != 0) return r;
  table.InitLock(nullptr);
  return vnet::CConnectionCreator::Init(0);
}

void CStreamManager::Done() {
  if (flags.load() & vwthread::wfDone) return;
  // From here on no stream is given out and releases are ignored.
  Finalize();
  if (table.lock != nullptr) {
    // The elements leave the table first: a release already under way (a
    // stream's termination report) no longer finds or frees them.
    std::vector<CStreamTreeElem*> elements;
    Enter();
    vtree::CAVLTreeElem* first = nullptr;
    while (table.GetFirst(first) && first != nullptr) {
      vtree::CAVLTreeElem* out = nullptr;
      if (!table.Remove(first, out) || out == nullptr) break;
      elements.push_back(static_cast<CStreamTreeElem*>(out));
    }
    Leave();
    // Each stream leaves its thread before the manager lets go of it: that
    // waits for a termination report running there, and a stream still open
    // is taken down and reports now, to a manager that is still whole. No
    // report comes later, so none reaches the manager once it is released.
    // The lock is not held here, as a report takes it.
    for (CStreamTreeElem* e : elements) {
      if (e->stream != nullptr) e->stream->Finalize();
    }
    for (CStreamTreeElem* e : elements) Dispose(e);
    // A stream let go of before (its element disposed, also from inside its
    // own report) may still be reporting here, with the table and the
    // authorizer.
    WaitForReports();
    table.DoneLock();
  }
  // The streams' ends are all told: what was folded of their peers'
  // warnings is written.
  vnet::FlushPeerWarnings();
  if (authorizer != nullptr) {
    authorizer->Done();
    authorizer->~CAuthorizer();
    rtbase::StorageFree(authorizer);
  }
  vnet::CConnectionCreator::Done();
}

bool CStreamManager::ShuttingDown() const {
  return (flags.load() & vwthread::wfFinalized) != 0;
}

CStreamTreeElem* CStreamManager::FindLive(DWORD address, DWORD port) {
  CLiveProbe probe;
  probe.address = address;
  probe.port = w32::htons(static_cast<w32::u_short>(port));
  vtree::CAVLTreeElem* found = nullptr;
  if (!table.Find(&probe, found)) return nullptr;
  return static_cast<CStreamTreeElem*>(found);
}

DWORD CStreamManager::AllocateAuthorizer(vnet::CAuthorizer*& auth) {
  auth = nullptr;
  return 0;
}

DWORD CStreamManager::AllocateStream(vnet::CConnection*& connection) {
  connection = utilkit::StorageNew<vnet::CConnection>();
  return 0;
}

DWORD CStreamManager::AttachAction(DWORD, bool isNew, bool connectNow, const TUniqueId&,
                                   vnet::CConnection* connection) {
  if (!isNew || !connectNow) return 0;
  const DWORD r = connection->Init(nullptr, kDefaultStreamClass, kStreamParameter, 0, nullptr,
                                   nullptr, kStreamSetOptions, kStreamClearOptions, nullptr,
                                   authorizer);
  return r >= kFirstAttachError ? r : 0;
}

DWORD CStreamManager::DetachAction(DWORD, bool, bool, vnet::CConnection*) { return 0; }

DWORD CStreamManager::GetStream(DWORD key, bool connectNow, const TUniqueId& owner, DWORD address,
                                DWORD port, vnet::CConnection*& connection) {
  connection = nullptr;
  if (ShuttingDown()) return stShuttingDown;
  Enter();
  CStreamTreeElem* e = FindLive(address, port);
  const bool isNew = e == nullptr;
  if (isNew) {
    vnet::CConnection* s = nullptr;
    const DWORD r = AllocateStream(s);
    if (r != 0 || s == nullptr) {
      Leave();
      return r;
    }
    s->AssignConnectionManager(this);
    s->localVersion.words[vnet::kVersionStreamClass] = streamClass;
    s->remoteAddress.sin_family = w32::AF_INET;
    s->remoteAddress.sin_addr.s_addr = address;
    s->remoteAddress.sin_port = w32::htons(static_cast<w32::u_short>(port));
    e = utilkit::StorageNew<CStreamTreeElem>();
    e->stream = s;
    e->address = address;
    e->port = s->remoteAddress.sin_port;
    // In use from the start: a connect that fails in the stream's thread may
    // report before GetStream returns, and that report must end the stream.
    e->inUse = 1;
    table.Insert(e);
    if (IfDebugEnabled(dbgSharedStreams))
      Debug(connectNow ? "ADPS GET L " : "ADPS GET R ", s, address, port);
  }
  vnet::CConnection* stream = e->stream;
  ++e->busy;
  Leave();

  DWORD r = AttachAction(key, isNew, connectNow, owner, stream);
  if (r < kFirstAttachError) r = 0;
  if (isNew && connectNow && r == 0) {
    const w32::sockaddr_in to = stream->remoteAddress;
    r = stream->Connect(nullptr, &to, 0, false, false);
  }
  if (vnet::IsError(r) && r != stConnectPending) {
    Debug("ADPS FORCED", nullptr, address, port);
    DetachAction(key, isNew, false, stream);
    // A new stream goes, and so does one that the stream's own report closed
    // meanwhile and left to this call.
    Enter();
    const bool drop = TakeOut(e, isNew || (e->closing && stream->IsEmpty()));
    Leave();
    if (drop) Dispose(e);
    return r;
  }
  Enter();
  --e->busy;
  Leave();
  connection = stream;
  return 0;
}

void CStreamManager::ReleaseStream(DWORD key, DWORD address, DWORD port, bool notify) {
  if (ShuttingDown()) return;
  Enter();
  CStreamTreeElem* e = FindLive(address, port);
  if (e == nullptr || !e->inUse) {
    Leave();
    return;
  }
  if (key == 0 && !e->closing) {
    // Its place in the table changes with the flag.
    vtree::CAVLTreeElem* out = nullptr;
    table.Remove(e, out);
    e->closing = 1;
    table.Insert(e);
    Debug("ADPS REL ALL CLOSED ", nullptr, address, port);
  }
  vnet::CConnection* s = e->stream;
  const bool last = key == 0 || s->RefCount.load() == 1;
  ++e->busy;
  Leave();

  DetachAction(key, last, notify, s);

  Enter();
  // A stream that still has users or data stays, and so does one that
  // another call is still working with (the last of them decides). A closing
  // element is never found again, so it goes here once it is empty.
  if (!TakeOut(e, s->IsEmpty())) {
    Debug("ADPS REL T ", s, address, port);
    Leave();
    return;
  }
  Leave();
  if (IfDebugEnabled(dbgSharedStreams)) Debug(notify ? "ADPS REL N " : "ADPS REL L ", s, address, port);
  Dispose(e);
}

bool CStreamManager::TakeOut(CStreamTreeElem* e, bool unwanted) {
  if (--e->busy != 0 || !unwanted) return false;
  vtree::CAVLTreeElem* out = nullptr;
  return table.Remove(e, out) && out == e;
}

void CStreamManager::Dispose(CStreamTreeElem* e) {
  e->Done();
  rtbase::StorageFree(e);
}

bool CStreamManager::StreamExists(DWORD address, DWORD port) {
  if (ShuttingDown()) return false;
  Enter();
  const bool found = FindLive(address, port) != nullptr;
  Leave();
  return found;
}

DWORD CStreamManager::CreateConnection(DWORD, DWORD peerPort, const w32::sockaddr_in& peerAddress,
                                       vnet::CConnection*& connection, DWORD& setOptions,
                                       DWORD& clearOptions, DWORD& streamParameter,
                                       vnet::CCipherer*& cipherer, vnet::CAuthorizer*& auth) {
  connection = nullptr;
  const DWORD address = peerAddress.sin_addr.s_addr;
  if (StreamExists(address, peerPort)) return stAlreadyOpen;
  const DWORD r = GetStream(0, false, ownerId, address, peerPort, connection);
  if (r != 0) return r;
  setOptions = kStreamSetOptions;
  clearOptions = kStreamClearOptions;
  streamParameter = kStreamParameter;
  cipherer = nullptr;
  auth = authorizer;
  return 0;
}

void CStreamManager::ConnectionTerminated(vnet::CConnection* connection, DWORD, DWORD, bool) {
  if (connection == nullptr || ShuttingDown()) return;
  // The endpoint the stream's element was made for: an accepted connection
  // whose set-up failed (a peer that reset it at once) no longer knows its
  // peer's address.
  DWORD address = connection->remoteAddress.sin_addr.s_addr;
  qk::WORD port = connection->remoteAddress.sin_port;
  Enter();
  if (CStreamTreeElem* e = ElementOf(connection)) {
    address = e->address;
    port = e->port;
    e->ended = 1;
  }
  Leave();
  ReleaseStream(0, address, w32::ntohs(port), true);
}

CStreamTreeElem* CStreamManager::ElementOf(vnet::CConnection* connection) {
  CStreamTreeElem* live = FindLive(connection->remoteAddress.sin_addr.s_addr, w32::ntohs(connection->remoteAddress.sin_port));
  if (live != nullptr && live->stream == connection) return live;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool more = table.GetFirst(e); more && e != nullptr; more = table.GetNext(e, e)) {
    auto* x = static_cast<CStreamTreeElem*>(e);
    if (x->stream == connection && !x->closing) return x;
  }
  return nullptr;
}

}  // namespace qk_ipc
