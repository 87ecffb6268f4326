// The network browser: start and end, address events from the service or
// the discovery browser, user addresses and host names, notifications,
// server entries and the locality tests.
#include "qk_net/netbrowser.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "ipclink/dbgout.h"
#include "ipclink/ipserver.h"
#include "ipclink/libserv.h"
#include "ipclink/resolve.h"
#include "ipclink/sockstart.h"
#include "qk_ipc/module.h"
#include "qk_net/adpstream.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "w32/message.h"

namespace qk_net {

namespace {

// Waits of Finalize for a fetch that is being taken down.
constexpr DWORD kFetcherStopWaitMs = 10000;
constexpr DWORD kFetcherStopPollMs = 2;
// A resolution given to AddScannedFQDN with synchronous set has no time limit.
constexpr DWORD kNoTimeLimit = 0xFFFFFFFF;

template <class T>
void FreeEntry(T* e) {
  e->Done();
  void* p = e;
  rtbase::StorageFree(p);
}

}  // namespace

// --- Server entries and sections ---------------------------------------------------------------------
void CNetServer::AddSection(CNetSection* section) {
  section->nextSection = nullptr;
  if (lastSection != nullptr) {
    lastSection->nextSection = section;
  } else {
    firstSection = section;
  }
  lastSection = section;
  ++sectionCount;
}

void CNetServer::Done() {
  if (lookedUpName != nullptr) rtbase::StorageFree(reinterpret_cast<void*&>(lookedUpName));
  lookedUpName = nullptr;
  qk_clnt::CServerListElem::Done();
}

std::u16string CNetServer::GetId() const {
  if (browser != nullptr) browser->Lock();
  std::u16string id = qk_clnt::WideOf(wideName);
  if (browser != nullptr) browser->Unlock();
  return id;
}

bool CNetServer::GetFirstSection(DWORD kinds, DWORD attributes, CNetSection*& out) {
  kindMask = kinds;
  attributeMask = attributes;
  for (CNetSection* s = firstSection; s != nullptr; s = s->nextSection) {
    if ((s->attributes & attributes) == attributes || (s->kind < 32 && (kinds & (1u << s->kind)))) {
      out = s;
      return true;
    }
  }
  out = nullptr;
  return false;
}

bool CNetServer::Release() {
  if (refCount == 0) {
    static constexpr char kLine[] = "(INTEGER )RefCount > 0";
    vwthread::DbgOutSA(sizeof kLine - 1, kLine);
    return false;
  }
  return --refCount == 0;
}

std::u16string CNetSection::GetLongId() const {
  const std::u16string owner = qk_clnt::WideOf(ownerName);
  const std::u16string own = qk_clnt::WideOf(name);
  return owner.empty() ? own : owner + u"." + own;
}

bool CNetSection::GetNextSection(CNetSection*& out) {
  auto* s = server != nullptr ? static_cast<CNetServer*>(server) : nullptr;
  const DWORD kinds = s != nullptr ? s->kindMask : 0, attributes = s != nullptr ? s->attributeMask : 0;
  for (CNetSection* n = nextSection; n != nullptr; n = n->nextSection) {
    if ((n->attributes & attributes) == attributes || (n->kind < 32 && (kinds & (1u << n->kind)))) {
      out = n;
      return true;
    }
  }
  out = nullptr;
  return false;
}

// --- Administration friend ------------------------------------------------------------------------------
void CBrowserAdminFriend::InitFinished(vnet::CBatchConnection*) {
  CNetworkBrowser* b = browser;
  if (b == nullptr) return;
  b->Lock();
  const DWORD before = b->state.fetch_or(nfServiceReady);
  if (!(before & nfServiceReady) && (before & nfFetchListWhenReady)) b->FetchServers();
  b->Unlock();
}

void CBrowserAdminFriend::DataReceived(vnet::CBatchConnection*, std::uint8_t* record) {
  CNetworkBrowser* b = browser;
  if (b == nullptr || qk_ipc::GetAdminId(record) != qk_ipc::aiFoundAddress) return;
  if (!(qk_ipc::GetUniqueId(record, qk_ipc::kRequesterIdOffset) == b->browseId)) return;
  qk_ipc::CIPAddressListElem report;
  std::memcpy(&report.address, record + qk_ipc::kFoundAddressOffset, sizeof report.address);  // network order
  report.flags = qk_ipc::GetU32(record, qk_ipc::kFoundFlagsOffset);
  b->Lock();
  if (report.address == kEndOfList) {
    b->IPAddressEvent(false, qk_ipc::beEnded, &report);
  } else if (report.flags & (efKind2 | efKind1)) {
    b->IPAddressEvent(false, qk_ipc::beFound, &report);
  } else if (report.flags & efLost) {
    b->IPAddressEvent(false, qk_ipc::beLost, &report);
  }
  b->Unlock();
}

void CBrowserAdminFriend::ConnectionClosed(vnet::CBatchConnection*) {
  // The channel is gone: the browser forgets the friend there and the
  // connection, and the next address list comes by discovery. An own
  // connection is not ended from its own report: Finalize frees it.
  CNetworkBrowser* b = browser;
  if (b == nullptr) return;
  b->Lock();
  qk_ipc::CSingleConnection* closed = b->admin;
  b->admin = nullptr;
  b->state.fetch_and(~nfServiceReady);
  if (closed != nullptr && (b->state.load() & nfOwnConnection)) b->closedAdmin_ = closed;
  b->Unlock();
  if (closed != nullptr) closed->ForgetFriend(this);
}

// --- Start and end -------------------------------------------------------------------------------------------
DWORD CNetworkBrowser::Init(DWORD options, qk_ipc::CSingleConnection* connection, qk_ipc::CBroadcastBrowser* browser) {
  options_ = options;
  DWORD r = vwthread::CWorker::Init(nullptr, vwthread::wfLargeThread);
  if (r != 0) return r;
  if (!csReady_) {
    w32::InitializeCriticalSection(&cs);
    csReady_ = true;
  }
  qk_ipc::CreateRandomUniqueId(&browseId);
  servers.InitLock(&cs);
  receivers.InitLock(&cs);
  sections.InitLock(&cs);
  r = AllocateAndInitStreamManager(streamManager);
  if (r != 0) return r;
  DWORD set = 0;
  if (options & noLookUpNames) set |= nfLookUpNames;
  if (options & noAlwaysFetch) set |= nfAlwaysFetch;
  if (options & noFetchListAtOnce) set |= nfFetchListWhenReady;
  state.fetch_or(set);
  broadcast = browser;

  r = stNotSupported;  // the service is not used
  if (options & noUseService) {
    adminFriend = utilkit::StorageNew<CBrowserAdminFriend>();
    adminFriend->browser = this;
    if (connection != nullptr) {
      if (connection->HasConnection()) {
        admin = connection;
        admin->RegisterFriend(adminFriend);
        Lock();
        state.fetch_or(nfServiceReady);
        if (state.load() & nfFetchListWhenReady) FetchServers();
        Unlock();
        r = 0;
      } else {
        r = stServiceNotLive;
      }
    } else {
      state.fetch_or(nfOwnConnection);
      admin = utilkit::StorageNew<qk_ipc::CSingleConnection>();
      // The handler's window lives in a dispatcher thread: the caller need
      // not run a message loop.
      r = admin->Init(false, qk_ipc::undefUniqueId, qk_ipc::scBrowsingClient, nullptr, true, false);
      if (r == 0) {
        // Registered once the handler has its friend list; a channel that
        // became ready before is taken as ready now.
        admin->RegisterFriend(adminFriend);
        if (admin->HasConnection()) adminFriend->InitFinished(nullptr);
      } else {
        admin->Done();
        vwthread::ReleaseStorage(admin);
        admin = nullptr;
        state.fetch_and(~nfOwnConnection);
      }
    }
  }
  if (r == 0) {
    state.fetch_or(nfFromService);
  } else if (options & noUseBroadcast) {
    BroadcastMode((options & noFetchListAtOnce) != 0);
  }
  state.fetch_or(nfBusy);
  return r;
}

void CNetworkBrowser::BroadcastMode(bool browseNow) {
  state.fetch_and(~nfFromService);
  if (broadcast == nullptr) {
    broadcast = utilkit::StorageNew<qk_ipc::CBroadcastBrowser>();
    state.fetch_or(nfOwnBroadcast);
    broadcast->Init(false, false, 0, false, installationId);
  }
  broadcast->RegisterBrowserClient(Hwnd(), cmBrowserEvent, browseNow);
}

void CNetworkBrowser::Finalize() {
  if (finalizing_.exchange(true)) return;
  // Taken under the lock, which a closing connection's report takes too;
  // the friend is forgotten outside it (the report holds the friends'
  // lock while it waits for the browser's).
  if (csReady_) Lock();
  qk_ipc::CSingleConnection* connection = admin;
  qk_ipc::CSingleConnection* closed = closedAdmin_;
  admin = nullptr;
  closedAdmin_ = nullptr;
  if (csReady_) Unlock();
  for (qk_ipc::CSingleConnection* c : {connection, closed}) {
    if (c == nullptr) continue;
    if (adminFriend != nullptr) c->ForgetFriend(adminFriend);
    if (state.load() & nfOwnConnection) {
      c->Done();
      vwthread::ReleaseStorage(c);
    }
  }
  if (broadcast != nullptr) {
    broadcast->ForgetBrowserClient(Hwnd(), cmBrowserEvent);
    if (state.load() & nfOwnBroadcast) {
      broadcast->Done();
      vwthread::ReleaseStorage(broadcast);
    }
    broadcast = nullptr;
  }
  // The fetches under way are taken down; each reports once more, then no
  // longer.
  Lock();
  for (const TFetch& f : fetchers_) f.fetcher->Terminate(vnet::foUser, false);
  bool fetching = !fetchers_.empty();
  Unlock();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFetcherStopWaitMs);
  while (fetching && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kFetcherStopPollMs));
    Lock();
    fetching = !fetchers_.empty();
    Unlock();
  }
  vnet::KillPendingRequests(this);
  vwthread::CWorker::Finalize();
  if (!csReady_) return;
  Lock();
  sections.DisposeTree();
  for (vlist::CList* list : {static_cast<vlist::CList*>(&servers), &retired}) {
    vlist::CListElem* e = list->first;
    while (e != nullptr) {
      vlist::CListElem* next = e->next;
      FreeEntry(static_cast<CNetServer*>(e));
      e = next;
    }
    list->Reset();
  }
  receivers.DisposeList();
  Unlock();
  if (adminFriend != nullptr) {
    void* p = adminFriend;
    rtbase::StorageFree(p);
    adminFriend = nullptr;
  }
  if (streamManager != nullptr) {
    streamManager->Done();
    vwthread::ReleaseStorage(streamManager);
    streamManager = nullptr;
  }
}

CNetworkBrowser::~CNetworkBrowser() {
  if (csReady_) w32::DeleteCriticalSection(&cs);
}

DWORD CNetworkBrowser::AllocateServer(CNetServer*& entry) {
  entry = utilkit::StorageNew<CNetServer>();
  entry->browser = this;
  return 0;
}

DWORD CNetworkBrowser::AllocateSection(CNetSection*& entry) {
  entry = utilkit::StorageNew<CNetSection>();
  return 0;
}

DWORD CNetworkBrowser::AllocateAndInitStreamManager(qk_adp::CADPStreamManager*& manager) {
  manager = utilkit::StorageNew<qk_adp::CADPStreamManager>();
  const DWORD r = manager->Init(qk_ipc::undefUniqueId, kBrowserStreamClass);
  if (r != 0) {
    manager->Done();
    vwthread::ReleaseStorage(manager);
    manager = nullptr;
  }
  return r;
}

// --- Messages ---------------------------------------------------------------------------------------------------
bool CNetworkBrowser::ReceiveMsg(UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  if (vwthread::CWorker::ReceiveMsg(msg, wParam, lParam, result)) return true;
  if (msg == cmStartFetch) {
    result = 0;
    StartQueuedFetches();
    return true;
  }
  if (msg != cmBrowserEvent && msg != cmNameAdded && msg != cmNameRemoved && msg != cmNameOfAddress) return false;
  result = 0;
  if (flags.load() & vwthread::wfFinalized) return true;
  Lock();
  if (msg == cmBrowserEvent) {
    qk_ipc::CIPAddressListElem report;
    if (auto* e = reinterpret_cast<qk_ipc::CIPAddressListElem*>(lParam); e != nullptr && broadcast != nullptr) {
      w32::EnterCriticalSection(&broadcast->cs);
      report.address = e->address;
      report.flags = e->flags;
      w32::LeaveCriticalSection(&broadcast->cs);
    }
    IPAddressEvent(false, static_cast<DWORD>(wParam), &report);
  } else if (servers.count != 0) {
    auto* entry = reinterpret_cast<CNetServer*>(lParam);
    const DWORD status = static_cast<DWORD>(wParam);
    if (msg == cmNameAdded && InList(entry)) {
      if (status != 0) {
        Notify(neNameFailed, entry, status);
        RetireServer(entry);
      } else {
        CNetServer* other = nullptr;
        for (auto* e = static_cast<CNetServer*>(servers.first); e != nullptr; e = static_cast<CNetServer*>(e->next)) {
          if (e != entry && e->address == entry->resolved.s_addr) other = e;
        }
        if (other != nullptr) {
          Notify(neDuplicate, entry, 0);
          other->AddRef();
          other->flags |= efMadeForAddress | (entry->flags & (efUserAdded | efToFetch));
          RetireServer(entry);
          Notify(neNameResolved, other, 0);
        } else {
          entry->address = entry->resolved.s_addr;
          entry->AddRef();
          entry->flags |= efMadeForAddress;
          Notify(neNameResolved, entry, 0);
        }
      }
    } else if (msg == cmNameOfAddress && InList(entry)) {
      NameOfAddressKnown(entry, status);
    } else if (msg == cmNameRemoved && entry != nullptr) {
      // The temporary entry is among the retired ones from the start.
      if (status != 0) {
        Notify(neNameFailed, entry, status);
      } else {
        CNetServer* known = FindServer(entry->resolved.s_addr);
        if (known != nullptr) {
          Notify(neDuplicate, entry, 0);
          Notify(neNameResolved, known, 0);
          RemoveScannedIP(entry->resolved.s_addr);
        } else {
          Notify(neNameResolved, entry, 0);
        }
      }
    }
  }
  Unlock();
  return true;
}

void CNetworkBrowser::Notify(DWORD event, void* object, DWORD) {
  receivers.Lock();
  for (vlist::CListElem* e = receivers.first; e != nullptr; e = e->next) {
    auto* r = static_cast<qk_ipc::CNotifyElem*>(e);
    if (r->window != nullptr)
      w32::PostMessageW(r->window, r->message, event, reinterpret_cast<qk::LPARAM>(object));
  }
  receivers.Unlock();
}

void CNetworkBrowser::RegisterNotifyReceiver(w32::HWND window, UINT message) {
  receivers.Lock();
  bool known = false;
  for (vlist::CListElem* e = receivers.first; e != nullptr && !known; e = e->next) {
    auto* r = static_cast<qk_ipc::CNotifyElem*>(e);
    known = r->window == window && r->message == message;
  }
  if (known) {
    static constexpr char kLine[] = "NSCN receiver registered twice";
    vwthread::DbgOutSA(sizeof kLine - 1, kLine);
  } else {
    auto* r = utilkit::StorageNew<qk_ipc::CNotifyElem>();
    r->window = window;
    r->message = message;
    receivers.Append(r);
  }
  receivers.Unlock();
}

void CNetworkBrowser::ForgetNotifyReceiver(w32::HWND window, UINT message) {
  receivers.Lock();
  vlist::CListElem* e = nullptr;
  for (bool ok = receivers.GetFirst(e); ok; ok = receivers.GetNext(e)) {
    auto* r = static_cast<qk_ipc::CNotifyElem*>(e);
    if (r->window == window && r->message == message) {
      receivers.Remove();
      rtbase::StorageFree(reinterpret_cast<void*&>(e));
      break;
    }
  }
  receivers.Unlock();
}

// --- Server list ------------------------------------------------------------------------------------------------------
CNetServer* CNetworkBrowser::FindServer(std::uint32_t address) {
  for (auto* e = static_cast<CNetServer*>(servers.first); e != nullptr; e = static_cast<CNetServer*>(e->next)) {
    if (e->address == address) return e;
  }
  return nullptr;
}

bool CNetworkBrowser::InList(CNetServer* entry) {
  for (vlist::CListElem* e = servers.first; e != nullptr; e = e->next) {
    if (e == entry) return true;
  }
  return false;
}

CNetServer* CNetworkBrowser::NewServer(std::uint32_t address, DWORD entryFlags) {
  CNetServer* e = nullptr;
  AllocateServer(e);
  e->refCount = 1;
  e->address = address;
  e->flags = entryFlags;
  e->SetNameFromAddress(address);
  servers.Append(e);
  return e;
}

void CNetworkBrowser::LookUpName(CNetServer* entry) {
  if (!(state.load() & nfLookUpNames)) return;
  w32::in_addr a{};
  a.s_addr = entry->address;
  vnet::GetNameOfAddressAsyncA(a, this, nullptr, Hwnd(), cmNameOfAddress, reinterpret_cast<qk::LPARAM>(entry),
                               &entry->lookedUpName);
}

void CNetworkBrowser::NameOfAddressKnown(CNetServer* entry, DWORD status) {
  if (status != 0 || entry->lookedUpName == nullptr || entry->lookedUpName->length == 0) return;
  const std::string name(entry->lookedUpName->Chars(), entry->lookedUpName->length);
  entry->SetFQDN(qk_clnt::kHostNameHigh, name.c_str(), (entry->flags & efWideName) != 0);
  Notify(neNameResolved, entry, 0);
}

void CNetworkBrowser::RetireServer(CNetServer* entry) {
  if (servers.Locate(entry)) servers.Remove();
  entry->next = nullptr;
  retired.Append(entry);
}

void CNetworkBrowser::IPAddressEvent(bool fromUser, DWORD event, const qk_ipc::CIPAddressListElem* report) {
  Lock();
  switch (event) {
    case qk_ipc::beStarted:
      state.fetch_or(nfListArriving);
      listAwaited_ = true;
      state.fetch_and(~nfChanged);
      ++discoveryCount;
      break;
    case qk_ipc::beFound:
    case qk_ipc::beLost: {
      if (report == nullptr) break;
      CNetServer* e = FindServer(report->address);
      if (e != nullptr) {
        e->flags = (e->flags & ~efMine) | (report->flags & efMine);
        if (event == qk_ipc::beFound) {
          if (!((e->flags & efKind2) && !(e->flags & efLost))) {
            e->flags = (e->flags & ~qk_ipc::afThisPass) | (report->flags & (efKind2 | efKind1));
            state.fetch_or(nfChanged);
            Notify(neServerFound, e, 0);
          }
          ++e->discoveryCount;
          e->flags |= efToFetch;
        } else if (!((e->flags & efLost) && !(e->flags & efKind2))) {
          e->flags = (e->flags & ~qk_ipc::afThisPass) | (report->flags & (efKind1 | efLost));
          state.fetch_or(nfChanged);
          Notify(neServerLost, e, 0);
        }
      } else {
        e = NewServer(report->address, efMadeForAddress | (report->flags & (efMine | efKind2 | efKind1)) | efToFetch |
                                           (fromUser ? efUserAdded : efAnswered));
        LookUpName(e);
        state.fetch_or(nfChanged);
        Notify(neServerFound, e, 0);
        ++e->discoveryCount;
      }
      break;
    }
    case qk_ipc::beEnded:
      if (state.load() & nfWalking) {
        state.fetch_or(nfAdjustPostponed);
      } else {
        AdjustDeadServers();
      }
      if (state.load() & (nfAlwaysFetch | nfFetchRequest1 | nfFetchRequest2)) {
        FetchSections(nullptr);
      } else {
        NotifyScanFinish();
      }
      break;
    default:
      break;
  }
  Unlock();
}

void CNetworkBrowser::AdjustDeadServers() {
  Lock();
  for (auto* e = static_cast<CNetServer*>(servers.first); e != nullptr; e = static_cast<CNetServer*>(e->next)) {
    if (e->flags & efLost) {
      state.fetch_or(nfChanged);
      Notify(neServerLost, e, 0);
      vtree::CAVLTreeElem* t = nullptr;
      for (bool ok = sections.GetFirst(t); ok; ok = sections.GetNext(t, t)) {
        auto* s = static_cast<CNetSection*>(t);
        if (s->server == nullptr || s->server->address != e->address) continue;
        s->SetStateFlag(qk_clnt::kStateLost);
        s->descriptor = qk_clnt::undefQKServerDesc;
        Notify(neSectionLost, s, 0);
      }
    }
    if (e->flags & efKind2) e->flags |= efToFetch;
  }
  Unlock();
}

void CNetworkBrowser::FetchServers() {
  Lock();
  if (admin == nullptr || !admin->HasConnection()) {
    BroadcastMode(true);
  } else if (state.load() & nfServiceReady) {
    IPAddressEvent(false, qk_ipc::beStarted, nullptr);
    std::uint8_t r[qk_ipc::kMaxFixedLength] = {};
    qk_ipc::BuildHeader(r, qk_ipc::aiFetchFoundAddresses, qk_ipc::undefUniqueId);
    qk_ipc::PutUniqueId(r, qk_ipc::kRequesterIdOffset, browseId);
    qk_ipc::PutU32(r, qk_ipc::kFetchFlagsOffset, kFetchListFlags);
    admin->SendAdminRequest(r);
  }
  Unlock();
}

// --- User addresses --------------------------------------------------------------------------------------------------
void CNetworkBrowser::AddScannedIP(std::uint32_t address, bool) {
  Lock();
  CNetServer* e = FindServer(address);
  if (e == nullptr) {
    e = NewServer(address, efMadeForAddress | efToFetch);
    LookUpName(e);
  } else {
    e->AddRef();
  }
  e->flags |= efUserAdded;
  Unlock();
}

void CNetworkBrowser::AddScannedIPs(const std::uint32_t* addresses, DWORD count, bool flag) {
  for (DWORD i = 0; i < count; ++i) AddScannedIP(addresses[i], flag);
}

DWORD CNetworkBrowser::AddScannedFQDN(DWORD high, const char* name, bool flag, bool synchronous) {
  if (synchronous) {
    w32::in_addr a{};
    const DWORD r = vnet::GetAddressOfNameSyncA(high, name, &a, kNoTimeLimit);
    if (r == 0) AddScannedIP(a.s_addr, flag);
    return r;
  }
  Lock();
  CNetServer* e = nullptr;
  AllocateServer(e);
  e->flags = efUserAdded | efToFetch | (flag ? efWideName : 0);
  e->SetFQDN(high, name, flag);
  servers.Append(e);
  vnet::GetAddressOfNameAsyncA(high, name, this, nullptr, Hwnd(), cmNameAdded, reinterpret_cast<qk::LPARAM>(e),
                               &e->resolved);
  Unlock();
  return qk_clnt::stConnecting;
}

bool CNetworkBrowser::IsScannedIP(std::uint32_t address) {
  Lock();
  const bool known = FindServer(address) != nullptr;
  Unlock();
  return known;
}

DWORD CNetworkBrowser::RemoveScannedIP(std::uint32_t address) {
  Lock();
  DWORD r = 0;
  CNetServer* e = FindServer(address);
  if (e != nullptr) {
    if ((e->flags & efAnswered) && e->refCount == 1) {
      r = stOnlyDiscovered;
    } else if (e->Release()) {
      // Sections and posted notifications may still name the entry.
      RetireServer(e);
    } else if (e->refCount == 1 && (e->flags & efAnswered)) {
      e->flags &= ~efUserAdded;
      r = stStillDiscovered;
    }
  }
  Unlock();
  return r;
}

DWORD CNetworkBrowser::RemoveScannedFQDN(DWORD high, const char* name, bool synchronous) {
  if (synchronous) {
    w32::in_addr a{};
    const DWORD r = vnet::GetAddressOfNameSyncA(high, name, &a, kNoTimeLimit);
    return r == 0 ? RemoveScannedIP(a.s_addr) : r;
  }
  Lock();
  CNetServer* e = nullptr;
  AllocateServer(e);
  e->SetFQDN(high, name, false);
  retired.Append(e);
  vnet::GetAddressOfNameAsyncA(high, name, this, nullptr, Hwnd(), cmNameRemoved, reinterpret_cast<qk::LPARAM>(e),
                               &e->resolved);
  Unlock();
  return qk_clnt::stConnecting;
}

bool CNetworkBrowser::GetFirstServer(CNetServer*& out) {
  Lock();
  out = static_cast<CNetServer*>(servers.first);
  if (out != nullptr) state.fetch_or(nfWalking);
  Unlock();
  return out != nullptr;
}

bool CNetworkBrowser::GetNextServer(CNetServer* server, CNetServer*& out) {
  Lock();
  out = server != nullptr && InList(server) ? static_cast<CNetServer*>(server->next) : nullptr;
  if (out == nullptr) {
    state.fetch_and(~nfWalking);
    if (state.load() & nfAdjustPostponed) {
      state.fetch_and(~nfAdjustPostponed);
      AdjustDeadServers();
    }
  }
  Unlock();
  return out != nullptr;
}

bool CNetworkBrowser::IsAddressLocal(std::uint32_t address) {
  if (address == w32::htonl(w32::INADDR_LOOPBACK)) return true;
  Lock();
  bool local = false;
  for (auto* e = static_cast<CNetServer*>(servers.first); e != nullptr && !local; e = static_cast<CNetServer*>(e->next))
    local = (e->flags & efMine) && e->address == address;
  Unlock();
  return local;
}

bool CNetworkBrowser::IsRangeLocal(std::uint32_t network, std::uint32_t mask) {
  Lock();
  bool local = false;
  for (auto* e = static_cast<CNetServer*>(servers.first); e != nullptr && !local; e = static_cast<CNetServer*>(e->next))
    local = (e->flags & efMine) && (e->address & mask) == network;
  Unlock();
  return local;
}

bool CNetworkBrowser::IsConnectionLocal(vnet::CConnection* connection) {
  return connection != nullptr && IsAddressLocal(connection->remoteAddress.sin_addr.s_addr);
}

// --- Module functions --------------------------------------------------------------------------------------------------
void Initialize() { vnet::StartupSockets(); }

void Cleanup() {
  ipclink::StopIPCServer();
  vnet::CleanupSockets();
}

void __INIT() { qk_ipc::__INIT(false); }

void __DONE() {
  qk_ipc::__DONE();
  ipclink::StopIPCServer();
}

void Init_() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  ipclink::Init_();
  vnet::Init_();
  vwthread::Init_();
  qk_adp::Init_();
  qk_ipc::Init_();
  qk_clnt::Init_();
}

}  // namespace qk_net

namespace qk_clnt {

void Init_() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  ipclink::Init_();
  vnet::Init_();
  qk_adp::Init_();
  qk_ipc::Init_();
}

}  // namespace qk_clnt
