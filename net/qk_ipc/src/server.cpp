// The administration server: connections and their classes, records,
// publication, enumeration, address requests, relays and registry writes.
#include "qk_ipc/server.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "ipclink/batch.h"
#include "ipclink/dbgout.h"
#include "ipclink/libserv.h"
#include "qk_ipc/module.h"
#include "qk_ipc/refusals.h"
#include "qk_ipc/registry.h"
#include "qk_ipc/sync.h"
#include "qk_ipc/userlist.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "w32/codepage.h"
#include "w32/registry.h"

namespace qk_srv {

using namespace qk_ipc;

namespace {

// Counts every call of Init_, not only the one that did the work.
std::atomic<DWORD> g_initCalls{0};

constexpr DWORD kWarningLow = 0x00008000;
constexpr DWORD kWarningHigh = 0x7FFFFFFF;

// Tells whether a publication still goes into the table despite its status. Statuses from 0x8000
// to 0x7FFFFFFF are warnings: the instance is told, but its section is entered. One of 0x80000000
// or above keeps the section out.
bool PublishStatusAllows(DWORD status) {
  return status == stAdminSuccess || (status >= kWarningLow && status <= kWarningHigh);
}

void Debug(const std::string& line) {
  vwthread::DbgOutSA(static_cast<DWORD>(line.size()), line.c_str());
}

// A local user as the refusal log names it.
std::string UserText(std::uint32_t user) {
  return user == kUnknownPeerUser ? std::string("of unknown user") : "uid " + std::to_string(user);
}

// Folds only the letters A to Z, 'A' (65) becoming 'a' (97); other characters compare as they are.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Guards the shift by kind in EnumerateSection: shifting a 32-bit value by 32 or more is
// undefined.
bool IsWithinDword(DWORD kind) { return kind < 32; }

// The watchdog of a connection looks once every this many keep-alive
// rounds, as the connection's own periods do (30 s and 60 s).
constexpr DWORD kKeepAliveRoundsPerWatchDog = 2;

// Options of an accepted connection: enciphered, and probed and watched so
// that a peer that stops answering, whatever it was in the middle of
// (a frame, a record, the handshake), is ended and costs nothing more.
constexpr DWORD kAcceptedOptions = vnet::coCipher | vnet::coKeepAlive | vnet::coTimeouts;

// A connection of the administration port: its keep-alive and watchdog
// periods follow the service's keep-alive setting.
class CAdminPortConnection : public vnet::CBatchConnection {
 public:
  // With a setting of 30000 ms the probe runs every 30000 ms and the watchdog every 60000 ms, so a
  // full probing round fits between two looks. Other timers keep the periods of the base class.
  bool GetTimerDuration(DWORD timer, DWORD& milliseconds) override {
    if (timer == vnet::tiKeepAlive) {
      milliseconds = AdminKeepAlive();
      return true;
    }
    if (timer == vnet::tiWatchDog) {
      milliseconds = AdminKeepAlive() * kKeepAliveRoundsPerWatchDog;
      return true;
    }
    return vnet::CBatchConnection::GetTimerDuration(timer, milliseconds);
  }
};

}  // namespace

// Cuts the text to kNameUnits - 1 units and fills the rest with zeros, so the field is always
// terminated and no remains of a longer earlier name are left in it.
void SetName(TWStr63& field, const std::u16string& text) {
  const std::size_t n = std::min<std::size_t>(text.size(), kNameUnits - 1);
  std::copy(text.begin(), text.begin() + n, field);
  std::fill(field + n, field + kNameUnits, u'\0');
}

std::u16string NameOf(const TWStr63& field) {
  std::size_t n = 0;
  while (n < kNameUnits - 1 && field[n] != 0) ++n;
  return std::u16string(field, n);
}

// Compares without regard to the case of A to Z. The final test wants the path to end or a
// backslash to follow: for a root "R", both "r" and "R\X" pass, but "RX", a sibling that merely
// begins alike, does not.
bool IsSystemRegistryPath(const std::u16string& path) {
  const std::u16string root = kRegistryRoot;
  if (path.size() < root.size()) return false;
  for (std::size_t i = 0; i < root.size(); ++i)
    if (Lower(path[i]) != Lower(root[i])) return false;
  return path.size() == root.size() || path[root.size()] == u'\\';
}

// --- Items -----------------------------------------------------------------------------------

void CProjectElementListElem::Done() {
  // Frees the synchronisation peers that belong to the section. The section element itself is left
  // to the caller, as UnpublishSection shows.
  vlist::CListElem* e = nullptr;
  while (servers.GetFirst(e)) {
    servers.Remove();
    rtbase::StorageFree(e);
  }
}

void CQuorvikLabServerElem::PublishSection(DWORD attributes, DWORD kind, DWORD value,
                                           DWORD handle, const std::u16string& name,
                                           const std::u16string& ownerName) {
  // A section is identified by kind, name and owner name. Publishing it again replaces attributes
  // and handle in the existing element, so its synchronisation peers and states survive.
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* s = static_cast<CProjectElementListElem*>(e);
    if (s->kind == kind && NameOf(s->name) == name && NameOf(s->ownerName) == ownerName) {
      s->attributes = attributes;
      s->handle = handle;
      return;
    }
  }
  auto* s = utilkit::StorageNew<CProjectElementListElem>();
  s->owner = this;
  s->attributes = attributes;
  s->kind = kind;
  s->value = value;
  s->handle = handle;
  SetName(s->name, name);
  SetName(s->ownerName, ownerName);
  items.Append(s);
}

// Handles are looked up within this instance only. On a miss section is null, so callers may test
// either the result or the pointer.
bool CQuorvikLabServerElem::GetSection(DWORD handle, CProjectElementListElem*& section) {
  section = nullptr;
  for (vlist::CListElem* e = items.first; e != nullptr && section == nullptr; e = e->next) {
    auto* s = static_cast<CProjectElementListElem*>(e);
    if (s->handle == handle) section = s;
  }
  return section != nullptr;
}

void CQuorvikLabServerElem::UnpublishSection(DWORD handle) {
  CProjectElementListElem* s = nullptr;
  // Locate makes the section the current element of the list, which is the one Remove takes out.
  // An unknown handle is ignored.
  if (!GetSection(handle, s) || !items.Locate(s)) return;
  items.Remove();
  // The element's own list of peers has to be freed before the storage that holds its head.
  s->Done();
  rtbase::StorageFree(s);
}

bool CQuorvikLabServerElem::PublishSynchronizedSectionServer(DWORD handle, std::uint32_t address,
                                                             const std::u16string& name,
                                                             const std::u16string& ownerName, DWORD role) {
  CProjectElementListElem* s = nullptr;
  if (!GetSection(handle, s)) return false;
  auto* peer = utilkit::StorageNew<CSyncServerListElem>();
  peer->address = address;
  // The role comes from a received record; a number beyond the last known role is stored as not
  // told.
  peer->role = role <= kSyncOtherIsPrimary ? role : kSyncRoleNotTold;
  SetName(peer->name, name);
  SetName(peer->ownerName, ownerName);
  s->servers.Append(peer);
  return true;
}

// --- Start and stop ---------------------------------------------------------------------------

DWORD CServer::Init(bool flag) {
  // Each step returns its own error and leaves what was already made in place. Finalize tests
  // every member before releasing it, so it copes with a start that broke off halfway.
  DWORD r = CConnectionManager::Init(flag);
  if (r != 0) return r;
  // Finalize takes a non-null lock as the sign that this list was set up.
  fetching.InitLock(nullptr);
  browser = utilkit::StorageNew<CBroadcastBrowser>();
  r = browser->Init(true, false, 0, true, undefUniqueId);
  if (r != 0) return r;
  // The server's window registers for the browser's events on its thread
  // (ReceiveMsg, cmRegisterWithBrowser), once the window exists.
  PostMessageA(cmRegisterWithBrowser, 0, 0);
  launcher.Init();
  peers = utilkit::StorageNew<CPeerController>();
  r = peers->Init(this);
  if (r != 0) return r;
  syncDebug = peers->settings.debugFlags;
  // The port is opened last, because handlers such as DataReceived use the browser without testing
  // it, and a connection may arrive as soon as the port is registered.
  return ipclink::RegisterIPServerPort(AdminPort(), vnet::lsStream, this, 0, nullptr);
}

void CServer::Finalize() {
  // New connections are cut off first, so none arrives while the members are being released.
  ipclink::ForgetIPServerPort(AdminPort(), vnet::lsStream);
  // Out of the thread before the peer controller goes: an instance
  // connection that closes meanwhile is handled on that thread and tells
  // the controller that its sections failed.
  CConnectionManager::Finalize();
  if (peers != nullptr) {
    peers->Done();
    vwthread::ReleaseStorage(peers);
    peers = nullptr;
  }
  if (fetching.lock != nullptr) {
    fetching.Lock();
    fetching.DisposeList();
    fetching.Unlock();
    fetching.DoneLock();
  }
  if (browser != nullptr) {
    browser->Done();
    vwthread::ReleaseStorage(browser);
    browser = nullptr;
  }
  registry.Reset();
  // Gives back the room that a registry write reserved for its blocks.
  registry.data.shrink_to_fit();
}

void CServer::Done() { CConnectionManager::Done(); }

DWORD CreateServer(bool flag, vnet::CIPServer*& ipServer, CServer*& server) {
  // Both results are null until made, so DoneServer can be called after a failure at any step.
  ipServer = nullptr;
  server = nullptr;
  // With a service address set the sockets listen there only.
  const TServiceSettings& settings = ServiceSettings();
  // Has to come before RunIPCServer, which brings up the listening side.
  if (settings.addressSet) vnet::SetListenAddress(settings.address);
  const DWORD r = ipclink::RunIPCServer(true, 0, &ipServer);
  if (r != 0) return r;
  // The store the service writes for the machine holds the user list: its
  // files are closed to other users, an older list (passwords under a key)
  // is written again with hashes, and then the machine's key, which only
  // such a list needs, is closed to the store's group.
  w32::TightenMachineStore();
  if (qk_ipc::HashMachineUserLists()) w32::CloseMachineStoreKey();
  server = utilkit::StorageNew<CServer>();
  // The server is handed out even when its Init fails; the caller still has to end it through
  // DoneServer.
  return server->Init(flag);
}

void DoneServer(CServer*& server) {
  qk_ipc::ServiceRefusals().Flush();
  if (server != nullptr) {
    // The server goes before the IPC layer stops, since its Finalize still has to take its port
    // back from that layer.
    server->Done();
    vwthread::ReleaseStorage(server);
    server = nullptr;
  }
  ipclink::StopIPCServer();
  vnet::FlushPeerWarnings();
  ipclink::UserDone();
}

bool IsServiceComputerAddress(std::uint32_t address) {
  const TServiceSettings& settings = ServiceSettings();
  // With a configured service address only that one counts, even if the computer has others. Both
  // sides are in network order, so they compare without conversion.
  if (settings.addressSet) return address == settings.address.s_addr;
  return IsThisComputerAddress(address);
}

void Init_() {
  // fetch_add returns the count before the call, so just one caller sees 0 and initialises, even
  // when several threads come at once.
  if (g_initCalls.fetch_add(1) == 0) qk_ipc::Init_();
}

DWORD InitCallCount() { return g_initCalls.load(); }

// --- Connections -------------------------------------------------------------------------------

bool CServer::IsPeerLocal(vnet::CBatchConnection* connection) {
  // Local is an address of this computer or one the browser counts as local. The browser is
  // missing early in the start and late in the stop, so it is tested.
  if (connection == nullptr) return false;
  const std::uint32_t a = connection->remoteAddress.sin_addr.s_addr;
  return IsThisComputerAddress(a) || (browser != nullptr && browser->IsAddressLocal(a));
}

bool CServer::MayWriteMachineStore(vnet::CBatchConnection* connection) {
  if (!IsPeerLocal(connection)) return false;
  // The machine store holds what every instance of the computer relies on:
  // only root and the service's own user (the instances it starts among
  // them) change it.
  std::uint32_t user = 0;
  return HasMachineRights(connection, user);
}

bool CServer::PeerUserOf(vnet::CBatchConnection* connection, std::uint32_t& user, std::uint64_t* inode) {
  // Both addresses are copied while the connection is held, so they form a matching pair, and the
  // lookup runs after it is let go. Address and port of the two ends together identify the peer's
  // socket.
  w32::sockaddr_in peer{}, own{};
  connection->Enter();
  peer = connection->remoteAddress;
  own = connection->localAddress;
  connection->Leave();
  return LocalPeerUser(peer.sin_addr.s_addr, peer.sin_port, own.sin_addr.s_addr, own.sin_port, user, inode);
}

bool CServer::HasMachineRights(vnet::CBatchConnection* connection, std::uint32_t& user) {
  // A socket of root's or of the service's user may be a tunnel's end that
  // carries a client of another computer: their rights go only with a
  // process of the install's own programs.
  std::uint64_t inode = 0;
  // The steps depend on each other: the first supplies the user and the socket inode that the next
  // two judge. User stays filled in when a later step fails, and MayChangeInstance relies on that.
  return PeerUserOf(connection, user, &inode) && MayChangeMachine(user) && SocketOfOwnProgram(inode, user);
}

std::uint32_t CServer::PeerAddressOf(vnet::CBatchConnection* connection) {
  connection->Enter();
  const std::uint32_t address = connection->remoteAddress.sin_addr.s_addr;
  connection->Leave();
  return address;
}

bool CServer::MayChangeInstance(vnet::CBatchConnection* requester, vnet::CBatchConnection* instance,
                                std::uint32_t& user) {
  user = kUnknownPeerUser;
  if (HasMachineRights(requester, user)) return true;
  // Reached when machine rights were denied. A user who may change the machine but whose socket is
  // not held by one of the install's programs ends here, and is not compared with the instance's
  // owner.
  if (user == kUnknownPeerUser || MayChangeMachine(user)) return false;
  std::uint32_t owner = kUnknownPeerUser;
  // An ordinary user may change only instances of the same user: uid 1000 reaches an instance of
  // uid 1000, while uid 1001 is refused.
  return PeerUserOf(instance, owner) && owner == user;
}

CServerElem* CServer::EntryOf(vnet::CBatchConnection* connection) {
  table.Lock();
  CConnectionElem* e = nullptr;
  FindConnection(connection, e);
  table.Unlock();
  return static_cast<CServerElem*>(e);
}

CQuorvikLabServerElem* CServer::InstanceOf(vnet::CBatchConnection* connection, const TUniqueId& id) {
  table.Lock();
  CConnectionElem* e = nullptr;
  FindConnectionId(id, e);
  table.Unlock();
  // Knowing an id is not enough: the record must come over the connection that registered it. The
  // class test also guards the cast, because only instance entries have the larger type.
  if (e == nullptr || e->connectionClass != ccInstance || e->connection != connection) return nullptr;
  return static_cast<CQuorvikLabServerElem*>(e);
}

DWORD CServer::CreateConnection(DWORD, DWORD, const w32::sockaddr_in&,
                                vnet::CConnection*& connection, DWORD& setOptions,
                                DWORD& clearOptions, DWORD& streamParameter,
                                vnet::CCipherer*& cipherer, vnet::CAuthorizer*& authorizer) {
  vnet::CBatchConnection* c = utilkit::StorageNew<CAdminPortConnection>();
  c->SetNotifyParameters(vnet::NotifyBit(vnet::neReady) | vnet::NotifyBit(vnet::neReceived) |
                             vnet::NotifyBit(vnet::neTerminated),
                         Hwnd(), vnet::cmBatchNotify, nullptr);
  // Every connection starts with a plain entry of unknown class. InitFinished gives tools and
  // browsing clients their class, while HandleStateRecord replaces the entry of an instance with
  // the larger element once its id is known.
  auto* entry = utilkit::StorageNew<CServerElem>();
  entry->Init(this);
  entry->connection = c;
  table.Insert(entry);
  connection = c;
  setOptions = kAcceptedOptions;
  // The table entry points to the connection, so the connection must not release itself behind the
  // table's back.
  clearOptions = vnet::coSelfRelease;
  streamParameter = kAdminStreamParameter;
  cipherer = nullptr;
  authorizer = nullptr;
  return 0;
}

void CServer::InitFinished(vnet::CBatchConnection* connection) {
  CServerElem* entry = EntryOf(connection);
  if (entry == nullptr) return;
  if (connection->localVersion.words[vnet::kVersionStreamParameter] < kMinStreamParameter) {
    Debug("IP " + DottedAddress(connection->remoteAddress.sin_addr.s_addr) +
          " killed due to bad version");
    Refuse(connection);
    return;
  }
  bool accepted = false;
  switch (PeerStreamClass(connection)) {
    case scAdminTool:
      entry->connectionClass = ccAdminTool;
      // Tools receive the notifications of every instance.
      entry->srvFlags |= 1;
      accepted = true;
      break;
    case scInstance:
      // An instance runs on this computer; it becomes class 4 with state 1.
      accepted = IsPeerLocal(connection);
      break;
    case scBrowsingClient:
      // Browsing clients of other computers are let in only when the scope setting allows them;
      // local ones always are.
      accepted = GetAllowedScopeInfo() == kAllowedScope || IsPeerLocal(connection);
      if (accepted) entry->connectionClass = ccBrowsingClient;
      break;
    default:
      break;
  }
  if (!accepted) Refuse(connection);
}

void CServer::ConnectionClosed(vnet::CBatchConnection* connection) {
  // Waiting address requests of this connection go first, since AnswerFetching would otherwise
  // send to a connection that has ended.
  fetching.Lock();
  vlist::CListElem* e = nullptr;
  bool more = fetching.GetFirst(e);
  while (more) {
    if (static_cast<CFetchConnectionListElem*>(e)->connection == connection) {
      fetching.Remove();
      rtbase::StorageFree(e);
      // Remove leaves the following element as the current one, so GetCurrent carries on with it;
      // GetNext would skip it.
      more = fetching.GetCurrent(e);
    } else {
      more = fetching.GetNext(e);
    }
  }
  fetching.Unlock();
  if (CServerElem* entry = EntryOf(connection)) {
    // The synchronised sections of an instance that went fail critically
    // (the controller forgets those it stopped before).
    if (entry->connectionClass == ccInstance && peers != nullptr) {
      table.Lock();
      auto* instance = static_cast<CQuorvikLabServerElem*>(entry);
      for (vlist::CListElem* i = instance->items.first; i != nullptr; i = i->next) {
        auto* s = static_cast<CProjectElementListElem*>(i);
        if ((s->attributes & saSynchronised) && s->lifeState != ssNone)
          peers->NotifySyncEvent(seCriticalFailure, s, 0);
      }
      table.Unlock();
    }
    entry->state = kClosedState;
    // An entry without an id never registered as an instance, so there is nothing to tell the
    // tools.
    if (IsDefined(entry->id)) {
      // The tools are told before the id leaves their lists, because a tool that follows only
      // certain ids is found through its list.
      NotifyAdmins(nullptr, entry->id, kClosedState);
      RemoveIdFromAdmins(entry->id);
    }
  }
  // The base class comes last, since the steps above still need the table entry.
  CConnectionManager::ConnectionClosed(connection);
}

// --- Records --------------------------------------------------------------------------------------

void CServer::Send(vnet::CBatchConnection* connection, const std::uint8_t* record, DWORD length) {
  if (connection != nullptr) connection->Send(record, length, 0, false);
}

void CServer::SendImmediate(vnet::CBatchConnection* connection, const std::uint8_t* record,
                            DWORD length) {
  if (connection != nullptr) connection->Send(record, length, 0, true);
}

// The admin id encodes both a state and whether it is a request or a report. An instance reports
// its own state, and the first report registers it; a request from a local peer is passed to the
// instance after a check of its user. Reports then go on to the tools.
void CServer::HandleStateRecord(vnet::CBatchConnection* connection, std::uint8_t* record) {
  const TUniqueId id = GetSystemId(record);
  TQuorvikLabState state = 0;
  bool setRequest = false;
  AdminIdToState(GetAdminId(record), state, setRequest);
  if (!IsDefined(id)) Debug("state record without an instance id");
  // Tested by stream class and not by the entry's class, because an instance is classed only by
  // the record handled here.
  if (PeerStreamClass(connection) == scInstance) {
    table.Lock();
    CConnectionElem* own = nullptr;
    CConnectionElem* named = nullptr;
    FindConnection(connection, own);
    FindConnectionId(id, named);
    if (state == kFirstState && IsDefined(id) && !setRequest && named != nullptr && named->connection != nullptr &&
        named->connection != connection) {
      // An id belongs to the connection that registered it until that
      // connection ends: another peer that claims it is refused and let go.
      table.Unlock();
      Debug("instance id already registered by another connection: " + std::to_string(stAlreadyOpen));
      Refuse(connection);
      return;
    }
    if (state == kFirstState && IsDefined(id) && !setRequest) {
      // The table finds entries by connection and by id, so an element is taken out before either
      // changes and put back afterwards. Changing them in place would break the order of the tree.
      vtree::CAVLTreeElem2* out = nullptr;
      if (own != nullptr && own != named) {
        table.Extract2(own, out);
        own->connection = nullptr;  // the connection stays
        own->Done();
        rtbase::StorageFree(own);
      }
      if (named != nullptr) {
        // An entry known under this id is reused with its published sections. At this point it has
        // either no connection or this very one, as the case of another connection was refused
        // above.
        table.Extract1(named, out);
      } else {
        named = utilkit::StorageNew<CQuorvikLabServerElem>();
        named->Init(this);
        named->id = id;
      }
      named->connection = connection;
      named->connectionClass = ccInstance;
      named->state = state;
      table.Insert(named);
    } else if (named != nullptr && named->connection == connection) {
      named->state = state;
    } else if (!setRequest) {
      // An instance reports only its own state.
      table.Unlock();
      return;
    }
    table.Unlock();
  } else if (setRequest && IsPeerLocal(connection)) {
    // State changes of instances come only from this computer, and there
    // only from root, the service's own user or the instance's own user.
    table.Lock();
    CConnectionElem* target = nullptr;
    // An unknown id or an entry without a connection leaves this null: nothing is sent and no
    // refusal is recorded.
    vnet::CBatchConnection* instance = FindConnectionId(id, target) ? target->connection : nullptr;
    std::uint32_t requester = kUnknownPeerUser;
    const bool allowed = instance != nullptr && MayChangeInstance(connection, instance, requester);
    // This passes the request on and leaves the table's state alone; the new state is entered when
    // the instance reports it.
    if (allowed) SetQuorvikLabState(instance, id, state);
    table.Unlock();
    if (instance != nullptr && !allowed)
      qk_ipc::ServiceRefusals().Refused(PeerAddressOf(connection), UserText(requester),
                                        "state change of an instance of another user");
  } else if (setRequest) {
    qk_ipc::ServiceRefusals().Refused(PeerAddressOf(connection), "", "state change from another computer");
  }
  if (!setRequest) NotifyAdmins(record, id, state);
}

void CServer::DataReceived(vnet::CBatchConnection* connection, std::uint8_t* record,
                           DWORD& consumed) {
  // Set before anything else, so a record that is ignored or refused is still skipped by its full
  // length.
  consumed = RequestToSendLen(record);
  const DWORD adminId = GetAdminId(record);
  if (adminId >= aiSetState4 && adminId <= aiNotifyState10) {
    HandleStateRecord(connection, record);
    return;
  }
  CServerElem* entry = EntryOf(connection);
  const DWORD cls = entry != nullptr ? entry->connectionClass : ccUnknown;
  // Only classed connections may browse, fetch or enumerate. An instance belongs to them once its
  // first state record has been handled.
  const bool reader = cls == ccAdminTool || cls == ccInstance || cls == ccBrowsingClient;
  const TUniqueId id = GetSystemId(record);
  switch (adminId) {
    case aiBrowseNow:
      if (reader) browser->BrowseNow();
      break;
    case aiFetchFoundAddresses: {
      if (!reader) break;
      const TUniqueId requester = GetUniqueId(record, kRequesterIdOffset);
      const DWORD flags = GetU32(record, kFetchFlagsOffset);
      if (flags & (ffAfterPass | ffSubscribe)) {
        // The request is parked before the pass is started, so it is already in the list when the
        // pass ends and AnswerFetching runs. Without either flag the addresses found so far are
        // sent at once.
        RegisterPendingFetching(connection, requester, flags);
        browser->BrowseNow();
      } else {
        browser->FetchFoundIPs(connection, requester, (flags & ffReachableOnly) != 0);
      }
      break;
    }
    case aiEnumerateSections:
      if (reader) EnumerateSection(connection, GetU32(record, kKindMaskOffset));
      break;
    case aiRelayMessage: {
      if (!IsPeerLocal(connection)) break;
      table.Lock();
      CConnectionElem* target = nullptr;
      // The record is forwarded unchanged, and under the lock, so the target entry cannot leave
      // the table between lookup and sending.
      if (FindConnectionId(id, target)) Send(target->connection, record, consumed);
      table.Unlock();
      break;
    }
    case aiNotification:
      NotifyAdmins(record, id, 0);
      break;
    case aiApplicationInfo:
      if (CQuorvikLabServerElem* i = InstanceOf(connection, id)) {
        // EnumerateSection passes over instances whose key is 0, so this record is what makes an
        // instance and its sections visible.
        i->appKey = GetU32(record, kAppKeyOffset);
        i->appId = GetUniqueId(record, kAppIdOffset);
        SetName(i->appName, GetWStr(record, kAppNameOffset, kNameUnits));
      }
      break;
    case aiApplicationGone:
      if (CQuorvikLabServerElem* i = InstanceOf(connection, id))
        if (i->appKey == GetU32(record, kAppKeyOffset)) i->appKey = 0;
      break;
    case aiPublishSection: {
      const DWORD attributes = GetU32(record, kSectionAttributesOffset);
      const DWORD kind = GetU32(record, kSectionKindOffset);
      const DWORD value = GetU32(record, kSectionValueOffset);
      const std::u16string name = GetWStr(record, kSectionNameOffset, kNameUnits);
      const std::u16string owner = GetWStr(record, kSectionOwnerOffset, kNameUnits);
      // In this record the handle lies at an offset of its own; the error answer carries it back
      // at the usual place.
      const DWORD handle = GetU32(record, kPublishHandleOffset);
      // Held over check and entry together, so no other publication of the same name can come in
      // between.
      table.Lock();
      DWORD status = stAdminSuccess;
      // The instance is told of warnings as well as errors. Whether the section is entered all the
      // same is decided below by PublishStatusAllows.
      if (CheckPublishSectionError(attributes, kind, value, name, owner, status)) {
        std::uint8_t answer[kMaxFixedLength] = {};
        BuildHeader(answer, aiPublishError, id);
        PutU32(answer, kSectionHandleOffset, handle);
        PutU32(answer, kPublishStatusOffset, status);
        SendImmediate(connection, answer, DataIdToSendLen(aiPublishError));
      }
      CConnectionElem* e = nullptr;
      if (FindConnectionId(id, e) && e->connectionClass == ccInstance && e->connection == connection &&
          PublishStatusAllows(status))
        static_cast<CQuorvikLabServerElem*>(e)->PublishSection(attributes, kind, value, handle,
                                                               name, owner);
      table.Unlock();
      break;
    }
    case aiUnpublishSection: {
      table.Lock();
      CConnectionElem* e = nullptr;
      if (FindConnectionId(id, e) && e->connectionClass == ccInstance && e->connection == connection) {
        auto* instance = static_cast<CQuorvikLabServerElem*>(e);
        const DWORD handle = GetU32(record, kSectionHandleOffset);
        // A synchronised section stops before it goes (the controller
        // forgets one it stopped before).
        CProjectElementListElem* s = nullptr;
        if (peers != nullptr && instance->GetSection(handle, s) && s->lifeState != ssNone)
          peers->NotifySyncEvent(seStopped, s, 0);
        instance->UnpublishSection(handle);
      }
      table.Unlock();
      break;
    }
    case aiPublishSyncServer: {
      const DWORD handle = GetU32(record, kSectionHandleOffset);
      std::uint32_t address = 0;
      // Copied byte by byte to keep network order, because the address is later compared with
      // s_addr values.
      std::memcpy(&address, record + kSyncAddressOffset, sizeof address);  // network order
      const std::u16string name = GetWStr(record, kSyncNameOffset, kNameUnits);
      const std::u16string owner = GetWStr(record, kSyncOwnerOffset, kNameUnits);
      const DWORD role = GetU32(record, kSyncRoleOffset);
      table.Lock();
      CConnectionElem* e = nullptr;
      if (FindConnectionId(id, e) && e->connectionClass == ccInstance && e->connection == connection) {
        auto* instance = static_cast<CQuorvikLabServerElem*>(e);
        DWORD status = stAdminSuccess;
        // Unlike a section, a peer is not entered once there is any status to report; warnings get
        // no exception here.
        if (CheckPublishSyncServerError(instance, handle, address, name, owner, status)) {
          std::uint8_t answer[kMaxFixedLength] = {};
          BuildHeader(answer, aiPublishError, id);
          PutU32(answer, kSectionHandleOffset, handle);
          PutU32(answer, kPublishStatusOffset, status);
          SendImmediate(connection, answer, DataIdToSendLen(aiPublishError));
        } else {
          instance->PublishSynchronizedSectionServer(handle, address, name, owner, role);
        }
      }
      table.Unlock();
      break;
    }
    case aiSectionRegistered:
    case aiPassiveAcknowledged:
    case aiActiveAcknowledged:
    case aiSectionStarted:
    case aiSectionStopped:
    case aiSyncError:
    case aiSyncFailure:
    case aiSyncCriticalFailure:
    case aiSyncCriticalError:
    case aiKeepAlive:
    case aiKeepAliveAnswer:
      HandleSyncRecord(connection, record);
      break;
    case aiRegistrySetBegin:
    case aiRegistryDataBlock:
    case aiRegistrySetCommit:
    case aiRegistryDeleteValue:
    case aiRegistryCreateKey:
    case aiRegistryDeleteKey:
      HandleRegistryRecord(connection, record, consumed);
      break;
    default:
      break;  // 6 is not served; others are skipped by their length
  }
}

void CServer::HandleSyncRecord(vnet::CBatchConnection* connection, const std::uint8_t* record) {
  if (peers == nullptr) return;
  const DWORD adminId = GetAdminId(record);
  table.Lock();
  // Only the instance itself, on its own connection, speaks for its sections.
  CConnectionElem* e = nullptr;
  CProjectElementListElem* s = nullptr;
  if (FindConnectionId(GetSystemId(record), e) && e->connectionClass == ccInstance &&
      e->connection == connection &&
      static_cast<CQuorvikLabServerElem*>(e)->GetSection(GetU32(record, kSectionHandleOffset), s) &&
      (s->attributes & saSynchronised)) {
    // Some of these records end before the status field. For them the value is 0, and nothing
    // beyond the record is read.
    const DWORD value =
        DataIdToSendLen(adminId) > kPublishStatusOffset ? GetU32(record, kPublishStatusOffset) : 0;
    // Called with the table locked, so the section cannot be unpublished while the controller
    // works on it.
    peers->NotifySyncEvent(adminId, s, value);
  }
  table.Unlock();
}

// --- Registry ----------------------------------------------------------------------------------------

void CServer::HandleRegistryRecord(vnet::CBatchConnection* connection,
                                   const std::uint8_t* record, DWORD length) {
  // A value is written in three stages: a begin record names key, value and type, data blocks
  // follow, and the commit stores the whole and is answered. One such write is gathered at a time
  // for the whole server. Deleting and creating take a single record each.
  const DWORD adminId = GetAdminId(record);
  const TUniqueId id = GetSystemId(record);
  const bool local = MayWriteMachineStore(connection);
  // Answers carry the id of the request, so the sender can match them.
  auto answer = [&](DWORD answerId, DWORD status) {
    std::uint8_t a[kMaxFixedLength] = {};
    BuildRegistryAnswer(a, answerId, id, status);
    SendImmediate(connection, a, DataIdToSendLen(answerId));
  };
  switch (adminId) {
    case aiRegistrySetBegin: {
      const std::u16string path = GetWStr(record, kRegKeyPathOffset, kRegKeyPathUnits);
      if (!local || !IsSystemRegistryPath(path)) {
        // The commit will fail; a refused write leaves another's alone.
        if (registry.owner == connection) registry.Reset();
        return;
      }
      // An accepted begin replaces whatever write was being gathered; the owner then ties blocks
      // and commit to this connection.
      registry.Reset();
      registry.owner = connection;
      registry.path = path;
      registry.name = GetWStr(record, kRegNameOffset, kRegNameUnits);
      registry.type = GetU32(record, kRegValueTypeOffset);
      registry.data.reserve(kRegistryBlock);
      registry.pending = true;
      return;
    }
    case aiRegistryDataBlock: {
      if (!registry.pending || registry.owner != connection) return;
      const DWORD block = GetU32(record, kBlockNumberOffset);
      const DWORD count = GetU32(record, kBlockCountOffset);
      // Blocks run 1, 2, 3 ... within the received record and the bound.
      if (block != registry.nextBlock || count > kRegistryBlock ||
          kBlockDataOffset + count > length || registry.data.size() + count > kMaxRegistryValue) {
        registry.Reset();
        return;
      }
      registry.data.insert(registry.data.end(), record + kBlockDataOffset,
                           record + kBlockDataOffset + count);
      ++registry.nextBlock;
      return;
    }
    case aiRegistrySetCommit: {
      DWORD status = stRegistryFailed;
      if (registry.owner != connection) {
        answer(aiRegistrySetResult, status);  // another connection's write goes on
        return;
      }
      // Without a complete write the status keeps its initial failure value, so a commit is
      // answered even after a dropped or missing begin.
      if (registry.pending) {
        std::vector<std::uint8_t> data = registry.data;
        // Only these two types are converted; data of other types is stored byte for byte.
        if (registry.type == w32::REG_SZ || registry.type == w32::REG_MULTI_SZ) {
          std::u16string text;
          // Units arrive low byte first: 0x41 0x00 becomes 0x0041, 'A'. The bound i + 1 leaves out
          // an odd last byte. Zero units are appended like others, so the separators inside a
          // REG_MULTI_SZ stay in the text.
          for (std::size_t i = 0; i + 1 < data.size(); i += 2)
            text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
          const std::string ansi = w32::Utf16ToCp1250(text);
          // The size passed on is that of the converted text: "A" with its terminator shrinks from
          // 4 bytes to 2.
          data.assign(ansi.begin(), ansi.end());
        }
        const std::string path = w32::Utf16ToCp1250(registry.path);
        const std::string name = w32::Utf16ToCp1250(registry.name);
        status = SetLMRawRegistryData(static_cast<DWORD>(path.size()), path.c_str(),
                                      static_cast<DWORD>(name.size()), name.c_str(),
                                      registry.type, data.data(),
                                      static_cast<DWORD>(data.size()));
      }
      registry.Reset();
      answer(aiRegistrySetResult, status);
      return;
    }
    default: {
      const std::u16string path16 = GetWStr(record, kRegKeyPathOffset, kRegKeyPathUnits);
      const std::string path = w32::Utf16ToCp1250(path16);
      const std::string name =
          w32::Utf16ToCp1250(GetWStr(record, kRegNameOffset, kRegNameUnits));
      // A refused request is answered with the same status as a failed one, so the sender always
      // gets a reply but not the reason.
      const bool allowed = local && IsSystemRegistryPath(path16);
      const auto n = [](const std::string& s) { return static_cast<DWORD>(s.size()); };
      if (adminId == aiRegistryDeleteValue) {
        answer(aiRegistryDeleteValueResult,
               allowed ? DeleteLMRawRegistryData(n(path), path.c_str(), n(name), name.c_str())
                       : stRegistryFailed);
      } else if (adminId == aiRegistryCreateKey) {
        answer(aiRegistryCreateKeyResult,
               allowed ? CreateLMRawRegistryKey(n(path), path.c_str(), n(name), name.c_str())
                       : stRegistryFailed);
      } else {
        answer(aiRegistryDeleteKeyResult,
               allowed ? DeleteLMRawRegistryKey(n(path), path.c_str(), n(name), name.c_str())
                       : stRegistryFailed);
      }
      return;
    }
  }
}

// --- Tools, address requests, enumeration ---------------------------------------------------------------

void CServer::NotifyAdmins(const std::uint8_t* record, const TUniqueId& id, DWORD state) {
  // Works in two ways: a given record is forwarded as it is, and a null record makes a state
  // notification from id and state. ConnectionClosed uses the second, as it has no record to pass
  // on.
  const TUniqueId target = record != nullptr ? GetSystemId(record) : id;
  table.Lock();
  vtree::CAVLTreeElem2* e = nullptr;
  for (bool ok = table.GetFirst1(e); ok; ok = table.GetNext1(e, e)) {
    auto* entry = static_cast<CServerElem*>(e);
    if (entry->connectionClass != ccAdminTool) continue;
    bool wanted = (entry->srvFlags & 1) != 0;
    // Without the flag for everything, a tool gets only notifications of ids in its own list.
    for (vlist::CListElem* i = entry->items.first; i != nullptr && !wanted; i = i->next)
      wanted = static_cast<CUniqueIdElem*>(i)->id == target;
    if (!wanted) continue;
    if (record != nullptr) {
      Send(entry->connection, record, DataIdToSendLen(GetAdminId(record)));
    } else {
      NotifyQuorvikLabState(entry->connection, target, state);
    }
  }
  table.Unlock();
}

void CServer::RemoveIdFromAdmins(const TUniqueId& id) {
  table.Lock();
  vtree::CAVLTreeElem2* e = nullptr;
  for (bool ok = table.GetFirst1(e); ok; ok = table.GetNext1(e, e)) {
    auto* entry = static_cast<CServerElem*>(e);
    if (entry->connectionClass != ccAdminTool) continue;
    vlist::CListElem* i = nullptr;
    bool more = entry->items.GetFirst(i);
    while (more) {
      if (static_cast<CUniqueIdElem*>(i)->id == id) {
        entry->items.Remove();
        rtbase::StorageFree(i);
        // After Remove the next element is current, so two equal ids in a row are both taken out.
        more = entry->items.GetCurrent(i);
      } else {
        more = entry->items.GetNext(i);
      }
    }
  }
  table.Unlock();
}

void CServer::RegisterPendingFetching(vnet::CBatchConnection* connection,
                                      const TUniqueId& requester, DWORD flags) {
  fetching.Lock();
  bool known = false;
  // One waiting request for each requester: a repeated one changes neither the flags nor the
  // connection of the first, and the requester is not answered twice for one pass.
  for (vlist::CListElem* e = fetching.first; e != nullptr && !known; e = e->next)
    known = static_cast<CFetchConnectionListElem*>(e)->requester == requester;
  if (!known) {
    auto* f = utilkit::StorageNew<CFetchConnectionListElem>();
    f->connection = connection;
    f->requester = requester;
    f->flags = flags;
    fetching.Append(f);
  }
  fetching.Unlock();
}

void CServer::AnswerFetching() {
  fetching.Lock();
  vlist::CListElem* e = nullptr;
  bool more = fetching.GetFirst(e);
  while (more) {
    auto* f = static_cast<CFetchConnectionListElem*>(e);
    browser->FetchFoundIPs(f->connection, f->requester, (f->flags & ffReachableOnly) != 0);
    // A subscriber stays in the list and is answered after each pass; any other request is
    // answered once and removed.
    if (!(f->flags & ffSubscribe)) {
      fetching.Remove();
      rtbase::StorageFree(e);
      more = fetching.GetCurrent(e);
    } else {
      more = fetching.GetNext(e);
    }
  }
  fetching.Unlock();
}

bool CServer::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam,
                         qk::LRESULT& result) {
  if (msg == cmRegisterWithBrowser) {
    // Init posts this message to itself, so the registration runs on the server's thread, where
    // Hwnd() already names a window.
    if (browser != nullptr) browser->RegisterBrowserClient(Hwnd(), cmBrowserEvent, false);
    result = 0;
    return true;
  }
  if (msg == cmBrowserEvent) {
    // Only the end of a pass matters; the other browser events are taken from the queue without
    // further action.
    if (wParam == beEnded && browser != nullptr) AnswerFetching();
    result = 0;
    return true;
  }
  return CConnectionManager::ReceiveMsg(msg, wParam, lParam, result);
}

void CServer::EnumerateSection(vnet::CBatchConnection* connection, DWORD kindMask) {
  CServerElem* requester = EntryOf(connection);
  if (requester == nullptr) return;
  const DWORD cls = requester->connectionClass;
  const bool local = IsPeerLocal(connection);
  const bool wide = GetAllowedScopeInfo() == kAllowedScope;
  std::uint8_t r[kMaxFixedLength];
  auto bracket = [&](DWORD which) {
    std::memset(r, 0, DataIdToSendLen(aiEnumerationBracket));
    BuildHeader(r, aiEnumerationBracket, undefUniqueId);
    PutU32(r, kBracketOffset, which);
    Send(connection, r, DataIdToSendLen(aiEnumerationBracket));
  };
  // The begin and end brackets are sent even to a peer that may see nothing, so it can tell an
  // empty result from a missing answer.
  bracket(kBracketBegin);
  const bool seesInstances =
      cls == ccAdminTool || cls == ccInstance || (cls == ccBrowsingClient && (wide || local));
  table.Lock();
  vtree::CAVLTreeElem2* e = nullptr;
  for (bool ok = table.GetFirst1(e); ok && seesInstances; ok = table.GetNext1(e, e)) {
    auto* entry = static_cast<CServerElem*>(e);
    if (entry->connectionClass != ccInstance) continue;
    auto* instance = static_cast<CQuorvikLabServerElem*>(entry);
    if (instance->appKey == 0) continue;
    std::memset(r, 0, DataIdToSendLen(aiInstanceFound));
    BuildHeader(r, aiInstanceFound, instance->id);
    PutU32(r, kAppKeyOffset, instance->appKey);
    PutUniqueId(r, kAppIdOffset, instance->appId);
    PutWStr(r, kAppNameOffset, kNameUnits, NameOf(instance->appName));
    Send(connection, r, DataIdToSendLen(aiInstanceFound));
    for (vlist::CListElem* i = instance->items.first; i != nullptr; i = i->next) {
      auto* s = static_cast<CProjectElementListElem*>(i);
      const bool shared = (s->attributes & saShared) != 0;
      const bool remote = (s->attributes & (saRemote | saRemoteEnumerated)) != 0;
      // A tool sees every section, an instance only shared ones. A local browsing client sees all;
      // one from another computer needs the wide scope and a section that is both shared and
      // remote. A section with saShared alone is thus hidden from it.
      bool shown = cls == ccAdminTool || (cls == ccInstance && shared) ||
                   (cls == ccBrowsingClient && (local || (wide && shared && remote)));
      // A synchronised section is shown only where it is active or about to be, so the passive
      // side does not appear as a second one. This holds for tools as well.
      if ((s->attributes & saSynchronised) && s->negotiationState != nsRequestedActive &&
          s->negotiationState != nsActive)
        shown = false;
      // The mask has one bit for each kind: kind 3 needs bit 0x8, so a mask of 0x9 lets kinds 0
      // and 3 through. Kinds from 32 up are not listed.
      if (!IsWithinDword(s->kind) || !(kindMask & (1u << s->kind))) shown = false;
      if (!shown) continue;
      std::memset(r, 0, DataIdToSendLen(aiSectionFound));
      BuildHeader(r, aiSectionFound, instance->id);
      PutU32(r, kSectionAttributesOffset, s->attributes);
      PutU32(r, kSectionKindOffset, s->kind);
      PutU32(r, kSectionValueOffset, s->value);
      PutWStr(r, kSectionNameOffset, kNameUnits, NameOf(s->name));
      PutWStr(r, kSectionOwnerOffset, kNameUnits, NameOf(s->ownerName));
      Send(connection, r, DataIdToSendLen(aiSectionFound));
    }
  }
  table.Unlock();
  bracket(kBracketEnd);
}

bool CServer::SearchSection(DWORD kind, const std::u16string& name,
                            const std::u16string& ownerName, CProjectElementListElem*& section) {
  section = nullptr;
  // The publishing case of DataReceived already holds this lock when it gets here, so the lock
  // must admit the same thread again.
  table.Lock();
  vtree::CAVLTreeElem2* e = nullptr;
  for (bool ok = table.GetFirst1(e); ok && section == nullptr; ok = table.GetNext1(e, e)) {
    auto* entry = static_cast<CServerElem*>(e);
    if (entry->connectionClass != ccInstance) continue;
    for (vlist::CListElem* i = entry->items.first; i != nullptr; i = i->next) {
      auto* s = static_cast<CProjectElementListElem*>(i);
      if (s->kind == kind && NameOf(s->name) == name && NameOf(s->ownerName) == ownerName) {
        section = s;
        break;
      }
    }
  }
  table.Unlock();
  return section != nullptr;
}

bool CServer::CheckPublishSectionError(DWORD attributes, DWORD kind, DWORD,
                                       const std::u16string& name,
                                       const std::u16string& ownerName, DWORD& status) {
  status = stAdminSuccess;
  CProjectElementListElem* existing = nullptr;
  // The search covers all instances, the sender included, so publishing one's own section again is
  // reported too. True means there is a status to report, not that the publication is refused.
  if (!SearchSection(kind, name, ownerName, existing)) return false;
  if (attributes & saSynchronised) {
    status = stSyncSectionPublished;
  } else {
    status = kind == skModule ? stModulePublished : stSectionPublished;
  }
  return true;
}

bool CServer::CheckPublishSyncServerError(CQuorvikLabServerElem* instance, DWORD,
                                          std::uint32_t address, const std::u16string& name,
                                          const std::u16string& ownerName, DWORD& status) {
  status = stAdminSuccess;
  // An address of another computer is the normal case for a synchronisation peer and passes at
  // once.
  if (!IsServiceComputerAddress(address) &&
      (browser == nullptr || !browser->IsAddressLocal(address)))
    return false;
  // With this debug bit two instances on one computer may be each other's peers. Only a peer that
  // names a section of the publishing instance itself is still reported: if it has section X of
  // owner Y, then X of Y on this computer is an error.
  if (syncDebug & 1) {
    bool own = false;
    for (vlist::CListElem* i = instance->items.first; i != nullptr && !own; i = i->next) {
      auto* s = static_cast<CProjectElementListElem*>(i);
      own = s->kind == skSection && NameOf(s->name) == name && NameOf(s->ownerName) == ownerName;
    }
    if (!own) return false;
  }
  status = stPeerIsThisComputer;
  return true;
}

}  // namespace qk_srv
