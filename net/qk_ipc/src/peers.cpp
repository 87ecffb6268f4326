// The peer controller of the administration server: peer entries and
// pairings, negotiation, requests to the instance, keep-alives, takeover,
// and the connections between the controllers of the computers.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>

#include "ipclink/cipherer.h"
#include "ipclink/dbgout.h"
#include "ipclink/ipserver.h"
#include "qk_ipc/module.h"
#include "qk_ipc/records.h"
#include "qk_ipc/refusals.h"
#include "qk_ipc/sync.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "qk/cp1250.h"
#include "w32/clock.h"
#include "w32/codepage.h"
#include "w32/message.h"
#include "w32/timer.h"
#include "w32/winsock.h"

namespace qk_srv {

using namespace qk_ipc;

namespace {

// Streams belong to the stream manager, which lets go of them once they
// ended: the controller ends one with a reason that does not release it.
constexpr DWORD kEndStream = vnet::foClose;
// Two notices of a peer's turn to active this close to each other tell of
// one turn (they differ by their records' ways), ms.
constexpr std::uint64_t kSameTurnMs = 1000;
// The end of the journal line of a copy that serves on alone.
constexpr char kNoBackup[] = ": the pair has no backup";
// Whether a relay or a tunnel's far end on this computer may hand on
// connections from the address: it connects from the loopback address
// (127.0.0.1), from an address of the computer's network interfaces or
// from the service's own address. Another address of the loopback network
// is another copy's, not a relay's.
bool IsRelayAddressOfThisComputer(std::uint32_t address) {
  if (address == w32::htonl(w32::INADDR_LOOPBACK)) return true;
  const qk_ipc::TServiceSettings& settings = qk_ipc::ServiceSettings();
  if (settings.addressSet && address == settings.address.s_addr) return true;
  return (w32::ntohl(address) >> 24) != 127 && IsThisComputerAddress(address);
}

// The journal's line of a peer whose service refuses the link.
constexpr char kPeerRefusesLink[] =
    "refuses the link (another release or another site key, see the link's line): this copy does not turn active "
    "beside its copy";

// A record of a wrong length ends the peer connection (ERROR_INVALID_DATA).
constexpr DWORD stBadSyncRecord = 13;
constexpr DWORD kNoConnection = 10057;  // WSAENOTCONN
// The strangers whose refusal is journaled: beyond these, refusals are
// silent (a flood of addresses does not fill the journal or the memory).
constexpr std::size_t kMaxRefusedStrangers = 256;
// No kind of record: what a refused record is handled as.
constexpr DWORD kRefusedKind = 0xFFFFFFFF;
// The attach error that refuses an incoming connection from a computer
// whose connection is kept (a connection is already open, WSAEALREADY).
constexpr DWORD stDuplicateConnection = kFirstAttachError | stAlreadyOpen;

// Cookies of pairings and keys of sections: unique in the process, never 0.
std::atomic<DWORD> g_nextCookie{0};
DWORD NewCookie() {
  DWORD c = 0;
  while (c == 0) c = g_nextCookie.fetch_add(1) + 1;
  return c;
}

bool IsActive(DWORD state) { return state == nsRequestedActive || state == nsActive; }
bool IsPassive(DWORD state) { return state == nsRequestedPassive || state == nsPassive; }
// Whether every peer of the section is known to run no copy: stopped,
// lost, or never heard from.
bool PeersGone(const CProjectElementListElem* s) {
  for (vlist::CListElem* i = s->servers.first; i != nullptr; i = i->next) {
    const DWORD state = static_cast<CSyncServerListElem*>(i)->state;
    if (state != ssNone && state != lsStopped) return false;
  }
  return true;
}
// Whether a peer of the section has lost its service: its copy may still
// be serving.
bool PeerUnreached(const CProjectElementListElem* s) {
  for (vlist::CListElem* i = s->servers.first; i != nullptr; i = i->next)
    if (static_cast<CSyncServerListElem*>(i)->unreached) return true;
  return false;
}
// A peer that speaks again tells its state itself: true when the own
// service was trying it again before a takeover.
bool PeerReached(CProjectElementListElem* s, CSyncServerListElem* peer) {
  peer->unreached = false;
  peer->heard = true;
  peer->refusesLink = false;
  s->takeoverWaits = false;
  s->backupLost[0] = '\0';
  const bool tried = s->retryCountdown != kSwitchedOff;
  s->retryCountdown = kSwitchedOff;
  return tried;
}
// Whether a peer's service was reached but refused the link, and its copy
// is the one that serves of the two that cannot talk: this copy holds
// back beside it, unseen.
bool HeldBackByRefusingPeer(const CProjectElementListElem* s) {
  for (vlist::CListElem* i = s->servers.first; i != nullptr; i = i->next) {
    const auto* peer = static_cast<CSyncServerListElem*>(i);
    if (peer->refusesLink && HoldsBackBesideRefusingPeer(peer->refusedPeer, peer->role)) return true;
  }
  return false;
}
// Whether a peer's copy may have served values this copy has not taken:
// its service was heard, refused the link or was lost.
bool PeerMayHaveServed(const CProjectElementListElem* s) {
  for (vlist::CListElem* i = s->servers.first; i != nullptr; i = i->next) {
    const auto* peer = static_cast<CSyncServerListElem*>(i);
    if (peer->heard || peer->refusesLink || peer->lostAt != 0) return true;
  }
  return false;
}
bool IsNegotiatingState(DWORD state) {
  return state == nsNegotiate1 || state == nsWaitNack1 || state == nsNegotiate2 ||
         state == nsWaitNack2;
}

std::string Hex(DWORD v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

std::string Utf8(const TWStr63& name) { return w32::Utf16ToUtf8(NameOf(name)); }

bool SameNames(const CProjectElementListElem* s, const std::u16string& name,
               const std::u16string& owner) {
  return NameOf(s->name) == name && NameOf(s->ownerName) == owner;
}

// This computer's address toward a peer: the service address, else the
// local end of the connection the entry holds once it is connected; 0 when
// neither is known.
std::uint32_t OwnAddressToward(const CIPTreeElem* e) {
  const TServiceSettings& st = ServiceSettings();
  if (st.addressSet) return st.address.s_addr;
  if (e->connection != nullptr && e->connection->CStatusRequired(vnet::csConnected))
    return e->connection->localAddress.sin_addr.s_addr;
  return 0;
}

// Two computers that connect to each other at once keep the connection the
// lower address opened.
bool OpensKeptConnection(std::uint32_t own, const CIPTreeElem* e) {
  return w32::ntohl(own) < w32::ntohl(e->address);
}

}  // namespace

// --- Connections ----------------------------------------------------------------------------------

DWORD CPeerConnection::CreateSocket() {
  DWORD r = vnet::CConnection::CreateSocket();
  if (r != 0) return r;
  // With a service address set (tests on one machine) the connection leaves
  // from it, so the peer recognises this service by its address.
  const TServiceSettings& settings = ServiceSettings();
  if (!settings.addressSet) return 0;
  w32::sockaddr_in from{};
  from.sin_family = w32::AF_INET;
  from.sin_addr = settings.address;
  Enter();
  const w32::SOCKET s = socket;
  Leave();
  if (w32::bind(s, reinterpret_cast<const w32::sockaddr*>(&from), sizeof from) != 0)
    return static_cast<DWORD>(w32::WSAGetLastError());
  return 0;
}

bool CPeerConnection::GetTimerDuration(DWORD timer, DWORD& milliseconds) {
  // A connect given up after the stall time is tried anew at the next
  // round: over a link that dropped its first tries, the kernel sends
  // their SYN again only after a growing back-off (half a minute and more),
  // a new try's at once.
  const bool known = vnet::CConnection::GetTimerDuration(timer, milliseconds);
  if (known && timer == vnet::tiConnect && controller != nullptr)
    milliseconds = std::min(milliseconds, PeerRetryTicks(controller->settings) * controller->settings.tickPeriod);
  return known;
}

DWORD CPeerConnection::InitFinished() {
  const DWORD r = vnet::CConnection::InitFinished();
  bool given = false;
  {
    std::lock_guard<std::mutex> guard(heldLock_);
    ready_ = true;
    given = given_;
  }
  // What was said before the connection came up may be stale by now (a
  // connect that went through only once a cut link came back, long after
  // its copies changed their roles): the controller says it anew.
  if (given && controller != nullptr) controller->ConnectionReady(this);
  return r;
}

void CPeerConnection::SendRecord(const std::uint8_t* record, DWORD length) {
  {
    std::lock_guard<std::mutex> guard(heldLock_);
    if (!ready_) {
      given_ = true;
      return;
    }
  }
  Send(record, length, 0, true);
}

DWORD CPeerConnection::DataReceived(const std::uint8_t* data, DWORD length, DWORD remainder,
                                    DWORD& consumed) {
  consumed = 0;
  if (remainder > kSyncLongLength) return stBadSyncRecord;
  if (remainder == 0 || length < remainder) return vnet::stNeedMore;
  TSyncData record;
  if (!ParseSyncData(data, remainder, record)) return stBadSyncRecord;
  consumed = remainder;
  if (controller != nullptr) controller->ProcessRemoteEvent(this, record);
  return vnet::stProcessed;
}

void CPeerConnection::NoticeActivity(CProjectElementListElem* section, DWORD cookie, DWORD state) {
  if (!IsActive(state) || section->activeSince == 0) return;
  TSyncData d;
  d.kind = skActivityNotice;
  d.cookie = cookie;
  d.number = section->negotiationNumber;
  d.state = state;
  d.activeFor = static_cast<DWORD>(
      std::min<std::uint64_t>(w32::GetTickCount64() - section->activeSince, kLongestActiveFor));
  controller->SendToPeer(this, d);
}

void CPeerConnection::Notify(bool request, CProjectElementListElem* section,
                             CSyncServerListElem* server, DWORD cookie, bool named) {
  NoticeActivity(section, cookie, section->negotiationState);
  TSyncData d;
  d.kind = request ? skNegotiationRequest
                   : (named || section->negotiationResult == rsIsolated ? skStateNotificationNamed
                                                                         : skStateNotification);
  d.cookie = cookie;
  d.number = section->negotiationNumber;
  d.state = section->negotiationState;
  d.attributes = CPeerController::RecordAttributes(section);
  d.addresseeOwner = NameOf(server->ownerName);
  d.addresseeName = NameOf(server->name);
  d.senderOwner = NameOf(section->ownerName);
  d.senderName = NameOf(section->name);
  controller->SendToPeer(this, d);
}

void CPeerConnection::Response(CProjectElementListElem* section, DWORD cookie, DWORD number,
                               DWORD result, DWORD state) {
  TSyncData d;
  d.kind = skNegotiationAnswer;
  d.cookie = cookie;
  d.number = number;
  d.result = result;
  if (section != nullptr) {
    NoticeActivity(section, cookie, state);
    d.state = state;
    d.attributes = CPeerController::RecordAttributes(section);
    d.answerNumber = section->negotiationNumber;
  }
  controller->SendToPeer(this, d);
}

// --- Start and stop ----------------------------------------------------------------------------------

DWORD CPeerController::Init(CServer* owner) {
  server = owner;
  settings = ReadSyncSettings([this](const std::string& line) { LogOutput(line); });
  relays = ServiceSettings().syncRelays;
  resumeCountdown = PeerReconnectTicks(settings);
  if (listenPort == 0) listenPort = SyncPort();
  if (peerPort == 0) peerPort = SyncPeerPort();
  DWORD r = CStreamManager::Init(undefUniqueId, kPeerStreamClass);
  if (r != 0) return r;
  return ipclink::RegisterIPServerPort(listenPort, vnet::lsStream, this, 0, nullptr);
}

void CPeerController::Done() {
  if (flags.load() & vwthread::wfDone) return;
  ipclink::ForgetIPServerPort(listenPort, vnet::lsStream);
  DisposePeers();
  CStreamManager::Done();
}

CPeerController::~CPeerController() { DisposePeers(); }

void CPeerController::DisposePeers() {
  Lock();
  negotiating_.clear();
  running_.clear();
  givenUp_.clear();
  for (auto& [address, e] : peers_) {
    for (CSyncServerCRListElem* p : e->pairings) {
      if (p->server != nullptr) p->server->peer = nullptr;
      delete p;
    }
    if (e->connection != nullptr) e->connection->entry = nullptr;
    if (e->second != nullptr) e->second->entry = nullptr;
    delete e;
  }
  peers_.clear();
  Unlock();
}

void CPeerController::ThreadInitialize() {
  CStreamManager::ThreadInitialize();
  timer_ = w32::SetTimer(Hwnd(), kSyncTimerId, settings.tickPeriod, nullptr);
}

void CPeerController::ThreadFinalize() {
  if (timer_ != 0) w32::KillTimer(Hwnd(), kSyncTimerId);
  timer_ = 0;
  CStreamManager::ThreadFinalize();
}

bool CPeerController::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam,
                                 qk::LRESULT& result) {
  if (msg == w32::WM_TIMER && wParam == kSyncTimerId) {
    Tick();
    result = 0;
    return true;
  }
  if (msg == cmConnectPeers) {
    std::vector<std::pair<DWORD, std::uint32_t>> connects;
    {
      std::lock_guard<std::mutex> guard(connectLock_);
      connects.swap(connects_);
    }
    for (const auto& [key, address] : connects) ConnectPeer(key, address);
    result = 0;
    return true;
  }
  return CStreamManager::ReceiveMsg(msg, wParam, lParam, result);
}

void CPeerController::Lock() {
  if (server != nullptr) server->table.Lock();
  lock_.lock();
}

void CPeerController::Unlock() {
  lock_.unlock();
  if (server != nullptr) server->table.Unlock();
}

// --- Output ---------------------------------------------------------------------------------------------

void CPeerController::SendToInstance(CProjectElementListElem* s, DWORD adminId, DWORD value) {
  if (s->owner == nullptr || s->owner->connection == nullptr) return;
  std::uint8_t r[kMaxFixedLength] = {};
  BuildHeader(r, adminId, s->owner->id);
  PutU32(r, kSectionHandleOffset, s->handle);
  if (DataIdToSendLen(adminId) > kPublishStatusOffset) PutU32(r, kPublishStatusOffset, value);
  s->owner->connection->Send(r, DataIdToSendLen(adminId), 0, true);
}

void CPeerController::SendToPeer(CPeerConnection* connection, const TSyncData& record) {
  std::uint8_t data[kSyncLongLength];
  BuildSyncData(record, data);
  connection->SendRecord(data, GetSyncDataLen(record.kind));
}

void CPeerController::ConnectPeer(DWORD key, std::uint32_t address) {
  vnet::CConnection* c = nullptr;
  GetStream(key, true, undefUniqueId, address, peerPort, c);
}

void CPeerController::RequestConnect(DWORD key, std::uint32_t address) {
  {
    std::lock_guard<std::mutex> guard(connectLock_);
    connects_.push_back({key, address});
  }
  PostMessageA(cmConnectPeers, 0, 0);
}

CIPTreeElem* CPeerController::PeerEntry(std::uint32_t address) {
  Lock();
  CIPTreeElem* e = EntryOf(address, false);
  Unlock();
  return e;
}

bool CPeerController::FindOwnSection(const std::u16string& name, const std::u16string& ownerName,
                                     CProjectElementListElem*& s) {
  s = nullptr;
  return server != nullptr && server->SearchSection(skSection, name, ownerName, s);
}

DWORD CPeerController::NewNegotiationNumber() {
  // The platform's random source: two copies never draw the same sequence.
  static std::random_device source;
  static std::mutex sourceLock;
  std::lock_guard<std::mutex> guard(sourceLock);
  return static_cast<DWORD>(source());
}

void CPeerController::LogOutput(const std::string& line) {
  vwthread::DbgOutSA(static_cast<DWORD>(line.size()), line.c_str());
}

void CPeerController::LogJournal(const std::string& line) { ServiceWarning(line); }

void CPeerController::LogSection(CProjectElementListElem* s, const std::string& text, DWORD state) {
  LogOutput(SectionLine(s, text, state));
}

std::string CPeerController::SectionLine(CProjectElementListElem* s, const std::string& text, DWORD state) {
  std::string line = "SYNC: ";
  if (s->owner != nullptr) line += Utf8(s->owner->appName);
  line += '[';
  line += Hex(s->handle) + "]." + Utf8(s->ownerName) + "." + Utf8(s->name) + "[" + StateName(s->lifeState) + "/" +
          StateName(s->negotiationState) + "] " + text;
  if (state != kSwitchedOff) line += std::string(" ") + StateName(state);
  return line;
}

void CPeerController::LogPeer(CProjectElementListElem* s, CSyncServerListElem* peer,
                              const std::string& text, DWORD state) {
  std::string t = "peer: " + Utf8(peer->ownerName) + "." + Utf8(peer->name) + "@" +
                  DottedAddress(peer->address) + " " + text;
  LogSection(s, t, state);
}

void CPeerController::LogWithoutBackup(CProjectElementListElem* s, CSyncServerListElem* peer,
                                       const std::string& why) {
  const std::string loss =
      "peer: " + Utf8(peer->ownerName) + "." + Utf8(peer->name) + "@" + DottedAddress(peer->address) + " " + why;
  if (!IsActive(s->negotiationState)) {
    // Said when this copy takes over, if it does before the peer is back.
    if (s->backupLost[0] == '\0')
      rtbase::StrAssign(sizeof s->backupLost - 1, s->backupLost, DWORD(loss.size()), loss.c_str());
    return;
  }
  s->backupLost[0] = '\0';
  LogJournal(SectionLine(s, loss + kNoBackup));
}

void CPeerController::LogTwoActive(CProjectElementListElem* s, CSyncServerListElem* peer, DWORD previous,
                                  DWORD peerState) {
  if (!IsActive(s->negotiationState) || !IsActive(peerState) || IsActive(previous)) return;
  // Once for each turn of the peer to active that its notices tell: the
  // records of the two connections between the services may come in
  // another order than they were sent (a stale one telling the peer's
  // activity after one that told it gave way).
  const auto sameTurn = [](std::uint64_t a, std::uint64_t b) {
    return (a > b ? a - b : b - a) < kSameTurnMs;
  };
  if (peer->activeSince != 0 && sameTurn(peer->activeSince, peer->toldActiveSince)) return;
  peer->toldActiveSince = peer->activeSince;
  // Both served from the later of the two copies' turns to active; where
  // the peer's service did not tell its copy's, from the later of the own
  // copy's turn and the peer's loss.
  const std::uint64_t now = w32::GetTickCount64(),
                      since = std::max(s->activeSince, peer->activeSince != 0 ? peer->activeSince : peer->lostAt);
  const std::uint64_t seconds = since != 0 && now > since ? (now - since + 500) / 1000 : 0;
  LogJournal(w32::Utf16ToUtf8(w32::Cp1250ToUtf16("Synchronizovaná sekce měla dvě aktivní kopie: "_cz)) +
             (s->owner != nullptr ? Utf8(s->owner->appName) + "." : std::string()) + Utf8(s->ownerName) + "." +
             Utf8(s->name) + ", " + Utf8(peer->ownerName) + "." + Utf8(peer->name) + "@" +
             DottedAddress(peer->address) + ", " + std::to_string(seconds) + " s");
}

// --- Lists and entries ------------------------------------------------------------------------------

void CPeerController::RegisterSyncTimeout(CProjectElementListElem* s) {
  s->negotiationCountdown = settings.negotiationTimeout;
  if (!IsNegotiating(s)) negotiating_.push_back(s);
}

DWORD CPeerController::RecordAttributes(const CProjectElementListElem* s) {
  return s->attributes | (s->activeInSplit ? saActiveInSplit : 0);
}

bool CPeerController::PeerUnknown(const CProjectElementListElem* s) {
  for (vlist::CListElem* i = s->servers.first; i != nullptr; i = i->next) {
    const auto* peer = static_cast<const CSyncServerListElem*>(i);
    if (peer->unreached || !peer->heard) return true;
  }
  return false;
}

void CPeerController::SplitOverIfWhole(CProjectElementListElem* s) {
  if (!s->activeInSplit || PeerUnknown(s)) return;
  for (vlist::CListElem* i = s->servers.first; i != nullptr; i = i->next)
    if (IsActive(static_cast<CSyncServerListElem*>(i)->state)) return;
  s->activeInSplit = false;
}

void CPeerController::RegisterRunningSection(CProjectElementListElem* s) {
  if (!IsRunning(s)) running_.push_back(s);
}

void CPeerController::ForgetRunningSection(CProjectElementListElem* s) {
  running_.erase(std::remove(running_.begin(), running_.end(), s), running_.end());
}

bool CPeerController::IsNegotiating(CProjectElementListElem* s) {
  return std::find(negotiating_.begin(), negotiating_.end(), s) != negotiating_.end();
}

bool CPeerController::WaitsForSilentPeer(CProjectElementListElem* s) {
  const DWORD forgiven = KeepAliveFailureMs(settings);
  if (s->pendingAnswers == 0 || forgiven == kSwitchedOff || settings.negotiationTimeout == kSwitchedOff) return false;
  // A negotiation's time past that silence: the copy of a silent service
  // has given its role up by then.
  const std::uint64_t limit =
      2 * std::uint64_t{forgiven} + std::uint64_t{settings.negotiationTimeout} * settings.tickPeriod;
  if (w32::GetTickCount64() - s->negotiationSince >= limit) return false;
  for (auto& [address, e] : peers_) {
    if (e->connection == nullptr || !e->connection->CStatusRequired(vnet::csReady)) continue;
    for (CSyncServerCRListElem* p : e->pairings)
      if (p->section == s) return true;
  }
  return false;
}

bool CPeerController::IsRunning(CProjectElementListElem* s) {
  return std::find(running_.begin(), running_.end(), s) != running_.end();
}

void CPeerController::GiveUp(CProjectElementListElem* s) {
  if (!IsGivenUp(s)) givenUp_.push_back(s);
  LogJournal(SectionLine(s, "keep alive critical failure: the copy is given up and the pair has no backup "
                            "until it answers again"));
}

bool CPeerController::IsGivenUp(CProjectElementListElem* s) {
  return std::find(givenUp_.begin(), givenUp_.end(), s) != givenUp_.end();
}

void CPeerController::ForgetGivenUp(CProjectElementListElem* s) {
  givenUp_.erase(std::remove(givenUp_.begin(), givenUp_.end(), s), givenUp_.end());
}

void CPeerController::TakeBack(CProjectElementListElem* s) {
  ForgetGivenUp(s);
  LogSection(s, "keep alive answer, trying to recover");
  LogJournal(SectionLine(s, "keep alive answer: the copy is taken back into the pair"));
  // The instance runs: once negotiated, it is told its role at once. A
  // copy that comes back finds an active peer keeping its role, and turns
  // passive.
  RegisterSection(s);
  s->lifeState = lsStarted;
}

CSyncServerCRListElem* CPeerController::FindPairing(DWORD cookie) {
  for (auto& [address, e] : peers_)
    for (CSyncServerCRListElem* p : e->pairings)
      if (p->cookie == cookie) return p;
  return nullptr;
}

bool CPeerController::IsThisComputer(std::uint32_t address) const {
  return IsServiceComputerAddress(address);
}

bool CPeerController::IsRelayOf(std::uint32_t address, std::uint32_t peer) const {
  return std::any_of(relays.begin(), relays.end(), [&](const qk_ipc::TSyncRelay& r) {
    return r.from == address && PeerAddressOf(r.peer) == peer;
  });
}

std::uint32_t CPeerController::PeerAddressOf(std::uint32_t published) const {
  if (!IsThisComputer(published)) return published;
  const TServiceSettings& st = ServiceSettings();
  return st.addressSet ? st.address.s_addr : w32::htonl(w32::INADDR_LOOPBACK);
}

CIPTreeElem* CPeerController::EntryOf(std::uint32_t address, bool create) {
  auto it = peers_.find(address);
  if (it != peers_.end()) return it->second;
  if (!create) return nullptr;
  auto* e = new CIPTreeElem;
  e->address = address;
  peers_[address] = e;
  return e;
}

void CPeerController::DropEntryIfUnused(CIPTreeElem* e) {
  if (!e->pairings.empty() || e->connection != nullptr || e->second != nullptr) return;
  peers_.erase(e->address);
  delete e;
}

// --- Stream manager ------------------------------------------------------------------------------------

DWORD CPeerController::AllocateStream(vnet::CConnection*& connection) {
  auto* c = utilkit::StorageNew<CPeerConnection>();
  c->controller = this;
  connection = c;
  return 0;
}

DWORD CPeerController::AttachAction(DWORD key, bool isNew, bool connectNow, const TUniqueId&,
                                    vnet::CConnection* connection) {
  auto* c = static_cast<CPeerConnection*>(connection);
  if (isNew && connectNow) {
    const DWORD r = c->Init(nullptr, kPeerStreamClass, kStreamParameter, 0, nullptr, nullptr,
                            kStreamSetOptions, kStreamClearOptions, nullptr, authorizer);
    if (r >= kFirstAttachError) return r;
  }
  Lock();
  // The controller was set when the stream was made: the connection's own
  // thread reads it as records arrive.
  if (isNew) c->incoming = !connectNow;
  CIPTreeElem* e = c->entry != nullptr ? c->entry : EntryOf(c->remoteAddress.sin_addr.s_addr, false);
  if (e == nullptr) {
    // A peer that no instance named: an entry without pairings.
    if (!connectNow) {
      e = EntryOf(c->remoteAddress.sin_addr.s_addr, true);
      e->connection = e->second = c;
      c->entry = e;
    }
    Unlock();
    return 0;
  }
  const bool local = IsThisComputer(e->address);
  CPeerConnection* replaced = nullptr;
  if (connectNow) {
    if (e->connection == nullptr) {
      e->connection = c;
      if (!local) e->second = c;
    } else if (!local && e->connection != c && e->connection->incoming) {
      // The peer's connection came first, but this one is the one both keep
      // (this computer has the lower address): the peer ends its own when
      // this one arrives, so the records go out on this one from now on.
      // The peer's stays linked until then, and what it still brings is
      // handled.
      const std::uint32_t own = OwnAddressToward(e);
      if (own != 0 && OpensKeptConnection(own, e)) e->connection = e->second = c;
    }
  } else {
    if (e->connection == nullptr) {
      e->connection = c;
    } else if (!local && e->connection != c) {
      // Two computers that connect to each other at once must keep the same
      // one of the two connections: the one the lower address opened.
      // Without an own address, a connection that is up stays.
      const std::uint32_t own = OwnAddressToward(e);
      const bool keepOld = own != 0 ? OpensKeptConnection(own, e)
                                    : e->connection->CStatusRequired(vnet::csReady);
      if (keepOld) {
        // Refused before it is set up: the stream manager drops the new
        // stream and the IP server closes its socket. Ending it here
        // instead would let it release itself at the end of its set-up
        // while the manager still holds it.
        Unlock();
        return stDuplicateConnection;
      }
      replaced = e->connection;
      replaced->entry = nullptr;
      e->connection = c;
    }
    e->second = c;
  }
  c->entry = e;
  for (CSyncServerCRListElem* p : std::vector<CSyncServerCRListElem*>(e->pairings)) {
    if (!(key == 0 || isNew || p->section->syncKey == key)) continue;
    if (p->referenced == nullptr) {
      c->AddRef();
      p->referenced = c;
    }
    LogPeer(p->section, p->server, "attach");
    // A section that connects (or joins a connection) asks its peer, on the
    // connection both computers keep: a question sent on the one that ends
    // is never answered. The connection that replaces the one an earlier
    // question went on asks again.
    if (connectNow || replaced != nullptr)
      (local ? c : e->connection)->Notify(true, p->section, p->server, p->cookie);
  }
  Unlock();
  if (replaced != nullptr) replaced->Terminate(kEndStream, false);
  return 0;
}

void CPeerController::ConnectionReady(CPeerConnection* c) {
  Lock();
  CIPTreeElem* e = c->entry;
  // Only on a connection the entry keeps: a question on one that ends is
  // never answered.
  if (e != nullptr && (e->connection == c || e->second == c))
    for (CSyncServerCRListElem* p : e->pairings) c->Notify(true, p->section, p->server, p->cookie);
  Unlock();
}

DWORD CPeerController::DetachAction(DWORD key, bool lastUser, bool, vnet::CConnection* connection) {
  auto* c = static_cast<CPeerConnection*>(connection);
  Lock();
  CIPTreeElem* e = c->entry;
  if (e == nullptr) {
    Unlock();
    return kNoConnection;
  }
  // Of two connections opened at once, the one the entry does not hold
  // ends without the peer: the peer is still reached through the other.
  const bool reachedOtherwise = e->connection != nullptr && e->connection != c && e->second != c;
  for (CSyncServerCRListElem* p : std::vector<CSyncServerCRListElem*>(e->pairings)) {
    if (!(key == 0 || p->section->syncKey == key)) continue;
    // A peer that refused the link and is not reached at all now (its
    // service ended, with its copy as may be): this copy takes over as
    // after a loss, not only at its next takeover check.
    bool refusalEnded = false;
    // A service that answers with a link this one cannot understand (of
    // another release, or another key) is there: its copy may serve. Known
    // before the negotiation it answers for ends; said once each time it
    // turns so, with the copy that serves of the two.
    if (key == 0 && !reachedOtherwise) {
      const std::uint8_t how = c->linkRefused.load() ? c->refusedPeer.load() : std::uint8_t{vnet::kRefusedNone};
      const bool refuses = how != vnet::kRefusedNone;
      // The upgrade window names the peer: its next connection speaks the
      // link its hello named, and the two copies talk.
      const bool windowed = vnet::UpgradeWindowNames(p->server->address);
      refusalEnded = p->server->refusesLink && !refuses;
      if (refuses && (!p->server->refusesLink || p->server->refusedPeer != how))
        LogJournal(SectionLine(p->section, "peer: " + DottedAddress(p->server->address) + " " +
                                               RefusingPeerText(how, p->server->role, windowed)));
      p->server->refusesLink = refuses;
      p->server->refusedPeer = how;
      // An active copy beside the copy that serves unseen gives way.
      if (refuses && !windowed && IsActive(p->section->negotiationState) && HeldBackByRefusingPeer(p->section)) {
        LogJournal(SectionLine(p->section, "gives way to the copy that serves beside it unseen: this copy turns "
                                           "passive, and what it holds, the writes it confirmed included, is not on "
                                           "that copy"));
        ForsakeActiveState(p->section, nsRequestedPassive);
        NotifyState(p->section);
      }
    }
    // A lost connection answers for its peer; one whose peer is still
    // reached through the other answers for nobody (the peer's own answer
    // comes on the kept one).
    if (key == 0 && !reachedOtherwise && IsNegotiating(p->section)) ServerNegotiationDone(p);
    if (p->referenced == c) {
      p->referenced = nullptr;
      c->Release();
    }
    LogPeer(p->section, p->server, "detach");
    // The peer is lost when its connection ends, whichever side opened it
    // (two computers keep one connection between them). Its last known
    // state goes with it: a lost peer that was passive with the better rank
    // must not keep this copy passive at every later takeover check, or no
    // copy would ever be active again. A peer that comes back tells its
    // state anew. Only its service is known to be gone: its copy may run on.
    if (!reachedOtherwise && (c->incoming || key == 0)) {
      const DWORD previous = p->server->state;
      if (key == 0) {
        // Lost when it was reached: a try that fails later (a connection
        // that does not come up) is no new loss.
        if (!p->server->unreached) p->server->lostAt = w32::GetTickCount64();
        p->server->state = ssNone;
        p->server->unreached = true;
        p->server->activeSince = 0;
      }
      CheckAndUndertakeIfNeeded(p->section, previous, refusalEnded ? nullptr : p->server);
      if (previous != ssNone && previous != lsStopped) LogWithoutBackup(p->section, p->server, "lost");
    }
  }
  // A connection that ends, or loses its last user (a connect that failed),
  // leaves the entry: the stream manager lets go of it next.
  if (key == 0 || lastUser) {
    if (key == 0)
      while (!c->IsEmpty()) c->Release();
    if (e->connection == c) e->connection = nullptr;
    if (e->second == c) e->second = nullptr;
    c->entry = nullptr;
    if (c->incoming && e->pairings.empty()) DropEntryIfUnused(e);
  }
  Unlock();
  return 0;
}

// --- Events ------------------------------------------------------------------------------------------------

void CPeerController::RegisterSection(CProjectElementListElem* s) {
  LogSection(s, "registered");
  s->lifeState = lsStarting;
  s->readServingCopy = false;
  if (s->syncKey == 0) s->syncKey = NewCookie();
  s->grace = kKeepAliveGraceTicks;
  s->softCountdown = settings.softFailure;
  s->criticalCountdown = settings.criticalFailure;
  s->resumeCountdown = settings.resume;
  StartNegotiate(s, nsNegotiate1, false);
  std::vector<CIPTreeElem*> entries;
  for (vlist::CListElem* i = s->servers.first; i != nullptr; i = i->next) {
    auto* peer = static_cast<CSyncServerListElem*>(i);
    CIPTreeElem* e = EntryOf(PeerAddressOf(peer->address), true);
    peer->peer = e;
    auto* p = new CSyncServerCRListElem;
    p->section = s;
    p->server = peer;
    p->cookie = NewCookie();
    e->pairings.push_back(p);
    if (std::find(entries.begin(), entries.end(), e) == entries.end()) entries.push_back(e);
  }
  for (CIPTreeElem* e : entries) {
    if (e->connection != nullptr) {
      AttachAction(s->syncKey, false, true, undefUniqueId, e->connection);
    } else {
      RequestConnect(s->syncKey, e->address);
    }
  }
  RefuseKeptStrangers(s);
}

void CPeerController::StopSection(CProjectElementListElem* s, DWORD event, DWORD value) {
  ForsakeActiveState(s, ssNone);
  ForgetRunningSection(s);
  negotiating_.erase(std::remove(negotiating_.begin(), negotiating_.end(), s), negotiating_.end());
  s->candidate = false;
  s->lifeState = lsStopped;
  s->negotiationState = ssNone;
  s->activeInSplit = false;
  s->retryCountdown = kSwitchedOff;
  // The peers learn that this copy stopped (a passive copy too), so one of
  // them can take over.
  NotifyState(s);
  LogSection(s, event == seStopped ? "stopped"
                : event == seCriticalFailure ? "critical failure"
                                             : "critical error");
  if (event == seCriticalError) {
    SendToInstance(s, aiSyncCriticalError, value);
    LogSection(s, "REQ to process notify message sent");
  }
  // The section's pairings go, and with them its use of the connections;
  // an entry left without pairings goes unless its connection is up.
  for (auto it = peers_.begin(); it != peers_.end();) {
    CIPTreeElem* e = it->second;
    ++it;
    for (auto p = e->pairings.begin(); p != e->pairings.end();) {
      if ((*p)->section != s) {
        ++p;
        continue;
      }
      if ((*p)->server != nullptr) (*p)->server->peer = nullptr;
      if ((*p)->referenced != nullptr) (*p)->referenced->Release();
      delete *p;
      p = e->pairings.erase(p);
    }
    if (e->pairings.empty() && (e->connection == nullptr || !e->connection->CStatusRequired(vnet::csReady))) {
      if (e->connection != nullptr) e->connection->entry = nullptr;
      if (e->second != nullptr) e->second->entry = nullptr;
      e->connection = e->second = nullptr;
      DropEntryIfUnused(e);
    }
  }
}

void CPeerController::NotifySyncEvent(DWORD event, CProjectElementListElem* s, DWORD value) {
  if (s == nullptr) return;
  Lock();
  switch (event) {
    case seRegistered:
      RegisterSection(s);
      break;
    case sePassiveAcknowledged:
      if (s->negotiationState == nsRequestedPassive) {
        s->resumeCountdown = settings.resume;
        s->negotiationState = nsPassive;
        LogSection(s, "ACK received");
        NotifyState(s);
        RegisterRunningSection(s);
        // The candidate flag follows the peers as they are now: a copy that
        // became passive while its peer was already active stands ready.
        // A copy that yielded in its negotiation to a peer that stopped
        // before the negotiation ended is passive beside no copy at all:
        // with every peer gone it takes over now, not at its next takeover
        // check (a minute by default).
        if (PeersGone(s)) {
          CheckAndUndertakeIfNeeded(s, ssNone, nullptr);
        } else {
          bool takeover = false, candidate = false;
          CountTakeoverAndCandidateFlag(s, takeover, candidate);
        }
      }
      break;
    case seActiveAcknowledged:
      if (s->negotiationState == nsRequestedActive) {
        s->negotiationState = nsActive;
        LogSection(s, "ACK received");
        NotifyState(s);
        RegisterRunningSection(s);
      }
      break;
    case seStarted:
      LogSection(s, "started");
      s->lifeState = lsStarted;
      if (s->negotiationState == nsPreActive || s->negotiationState == nsPrePassive)
        SendSyncRequest(s);
      break;
    case seStopped:
    case seCriticalFailure:
    case seCriticalError:
      // A copy given up before it ends is forgotten.
      if (s->lifeState != lsStopped)
        StopSection(s, event, value);
      else
        ForgetGivenUp(s);
      break;
    case seSyncError:
      SendToInstance(s, aiSyncError, value);
      break;
    case seFailure:
      LogSection(s, "failure, trying to recover");
      ForsakeActiveState(s, nsRequestedPassive);
      NotifyState(s);
      break;
    case seKeepAliveAnswer:
      if (IsGivenUp(s)) TakeBack(s);
      // A takeover that waited for the loss of the copy's own connection
      // to the serving copy goes on once it is lost.
      s->readsServingCopy = (value & kaReadsServingCopy) != 0;
      s->readServingCopy = s->readServingCopy || (value & (kaReadsServingCopy | kaTookServingValues)) != 0;
      if (s->takeoverWaits && !s->readsServingCopy) {
        s->takeoverWaits = false;
        LogSection(s, "the connection to the serving copy is lost too");
        CheckAndUndertakeIfNeeded(s, ssNone, nullptr);
      }
      s->grace = kKeepAliveGraceTicks;
      s->softCountdown = settings.softFailure;
      s->criticalCountdown = settings.criticalFailure;
      break;
    default:
      break;
  }
  Unlock();
}

// --- Negotiation ---------------------------------------------------------------------------------------------

void CPeerController::StartNegotiate(CProjectElementListElem* s, DWORD state, bool sendNow) {
  Lock();
  if (state != 0) s->negotiationState = state;
  s->negotiationResult = rsAllow;
  s->negotiationNumber = NewNegotiationNumber();
  s->negotiationSince = w32::GetTickCount64();
  s->pendingAnswers = s->servers.count;
  s->candidate = true;
  LogSection(s, "candidate flag initialized, set");
  RegisterSyncTimeout(s);
  if (sendNow) {
    for (auto& [address, e] : peers_) {
      if (e->connection == nullptr) continue;
      for (CSyncServerCRListElem* p : e->pairings)
        if (p->section == s) e->connection->Notify(true, s, p->server, p->cookie);
    }
  }
  Unlock();
}

void CPeerController::ServerNegotiationDone(CSyncServerCRListElem* pairing) {
  CProjectElementListElem* s = pairing->section;
  if (s->pendingAnswers == 0) {
    NegotiationDone(s, pairing, false, false);
  } else if (s->pendingAnswers == 1) {
    s->pendingAnswers = 0;
    NegotiationDone(s, nullptr, false, true);
  } else {
    --s->pendingAnswers;
  }
}

void CPeerController::NegotiationDone(CProjectElementListElem* s, CSyncServerCRListElem* pairing,
                                      bool timeout, bool removeFromList) {
  Lock();
  if (removeFromList)
    negotiating_.erase(std::remove(negotiating_.begin(), negotiating_.end(), s), negotiating_.end());
  const DWORD result = s->negotiationResult;
  const DWORD state = s->negotiationState;
  if (s->lifeState < lsStarted) {
    s->negotiationState = result == rsAllow ? nsPreActive : nsPrePassive;
    LogSection(s, "negotiated, wait");
  } else if (s->lifeState == lsStarted) {
    if (result == rsAllow && IsNegotiatingState(state)) {
      s->negotiationState = nsRequestedActive;
      LogSection(s, "negotiated, change state");
      SendSyncRequest(s);
    } else if (result == rsDeny && IsNegotiatingState(state)) {
      s->negotiationState = nsRequestedPassive;
      LogSection(s, "negotiated, change state");
      SendSyncRequest(s);
    } else if (result == rsDeny && IsActive(state)) {
      if (pairing != nullptr)
        LogPeer(s, pairing->server,
                timeout ? "negotiation failure (timeout), trying to recover"
                        : "negotiation failure (reestablish of connection), trying to recover");
      else
        LogSection(s, "timeout negotiation failure, trying to recover");
      ForsakeActiveState(s, nsRequestedPassive);
      NotifyState(s);
    }
  }
  s->negotiationResult = ssNone;
  Unlock();
}

void CPeerController::SendSyncRequest(CProjectElementListElem* s) {
  DWORD state = s->negotiationState;
  // Never active beside a peer's copy that serves unseen: passive.
  if ((state == nsPreActive || state == nsRequestedActive) && HeldBackByRefusingPeer(s))
    state = s->negotiationState = nsRequestedPassive;
  if (state == nsPreActive || state == nsRequestedActive) {
    s->candidate = false;
    LogSection(s, "candidate flag reset");
    s->negotiationState = nsRequestedActive;
    s->activeSince = w32::GetTickCount64();
    s->retryCountdown = kSwitchedOff;
    // Active without word of every peer: the pair may be split, and a copy
    // active before may serve on.
    s->activeInSplit = PeerUnknown(s);
    SendToInstance(s, aiBecomeActive, 0);
  } else if (state == nsPrePassive || state == nsRequestedPassive) {
    s->negotiationState = nsRequestedPassive;
    s->activeInSplit = false;
    SendToInstance(s, aiBecomePassive, 0);
  } else {
    return;
  }
  LogSection(s, "REQ sent");
}

void CPeerController::NotifyState(CProjectElementListElem* s) {
  for (auto& [address, e] : peers_) {
    if (e->connection == nullptr) continue;
    for (CSyncServerCRListElem* p : e->pairings)
      if (p->section == s) e->connection->Notify(false, s, p->server, s->syncKey);
  }
}

DWORD CPeerController::CheckAndForsakeIfNeeded(bool doNotForsake, CProjectElementListElem* s, DWORD peerState,
                                               DWORD peerNumber, DWORD peerAttributes) {
  const TRankDecision d = DecideRank(RecordAttributes(s), s->negotiationState, s->negotiationNumber, peerState,
                                     peerNumber, peerAttributes);
  if (d.forsake && !doNotForsake) ForsakeActiveState(s, nsRequestedPassive);
  return d.result;
}

void CPeerController::ForsakeActiveState(CProjectElementListElem* s, DWORD newState) {
  if (!IsActive(s->negotiationState)) return;
  LogSection(s, "forsake request");
  s->negotiationState = newState;
  bool takeover = false, candidate = false;
  CountTakeoverAndCandidateFlag(s, takeover, candidate);
  SendSyncRequest(s);
}

void CPeerController::CountTakeoverAndCandidateFlag(CProjectElementListElem* s, bool& takeover,
                                                    bool& candidate) {
  candidate = false;
  takeover = true;
  if (!IsPassive(s->negotiationState)) {
    takeover = false;
    s->candidate = candidate;
    return;
  }
  LogSection(s, "candidate flag initialized, reset");
  for (vlist::CListElem* i = s->servers.first; i != nullptr; i = i->next) {
    auto* peer = static_cast<CSyncServerListElem*>(i);
    if (IsActive(peer->state)) {
      takeover = false;
      LogPeer(s, peer, "candidate flag allowed");
    } else if (IsPassive(peer->state)) {
      if (CheckAndForsakeIfNeeded(true, s, peer->state, peer->negotiation, peer->attributes) == rsAllow) {
        takeover = false;
        candidate = false;
        LogPeer(s, peer, "candidate flag prepared, denied");
        s->candidate = candidate;
        return;
      }
      LogPeer(s, peer, "candidate flag allowed");
    }
  }
  candidate = true;
  s->candidate = candidate;
  LogSection(s, "candidate flag prepared, allowed");
}

void CPeerController::CheckAndUndertakeIfNeeded(CProjectElementListElem* s, DWORD peerPreviousState,
                                                CSyncServerListElem* peer) {
  if (IsActive(s->negotiationState)) return;
  bool takeover = false, candidate = false;
  if (peer == nullptr) {
    CountTakeoverAndCandidateFlag(s, takeover, candidate);
  } else if (peerPreviousState == nsActive && s->candidate) {
    LogPeer(s, peer, "candidate flag used");
    takeover = true;
  } else {
    CountTakeoverAndCandidateFlag(s, takeover, candidate);
    takeover = false;
  }
  // A peer whose service is lost may still run its copy as the serving
  // one: while this copy takes that copy's values over its own connection,
  // it is not made active beside it.
  if (takeover && s->readsServingCopy && PeerUnreached(s)) {
    if (!s->takeoverWaits) LogSection(s, "peer service lost while its copy serves: the takeover waits");
    s->takeoverWaits = true;
    takeover = false;
  }
  // A peer service lost with the serving copy may only have lost its
  // connections for a moment (every connection between the computers
  // reset at once) while its copy serves on: this service asks it again,
  // for as long as it forgives its own copy a silence, and the copy takes
  // over only when no answer came by then (an answer tells the peer's
  // state, and the takeover is decided on it).
  if (takeover && PeerUnreached(s) && s->retryCountdown != 0) {
    if (s->retryCountdown == kSwitchedOff) {
      s->retryCountdown = PeerRetryTicks(settings);
      LogSection(s, "peer service lost with the serving copy: asking it again before the takeover");
      TryLostPeersAgain(s, true);
    }
    takeover = false;
  }
  // Beside the copy that serves unseen it holds back.
  if (takeover && HeldBackByRefusingPeer(s)) takeover = false;
  if (takeover) {
    // Said only of a takeover that is made.
    if (peer == nullptr) LogSection(s, "activity undertaken automatically");
    s->takeoverWaits = false;
    s->retryCountdown = kSwitchedOff;
    s->negotiationState = nsRequestedActive;
    if (s->backupLost[0] != '\0') {
      LogJournal(SectionLine(s, s->backupLost + std::string(kNoBackup)));
      s->backupLost[0] = '\0';
    }
    // Said before the copy serves: it goes on from its own values.
    if (!s->readServingCopy && PeerMayHaveServed(s))
      LogJournal(SectionLine(s, "takes over without the values of its partner's copy, which it has not taken since it "
                                "started: what that copy held, and the writes it confirmed, are not on this copy"));
    SendSyncRequest(s);
  }
}

// --- Peer records ------------------------------------------------------------------------------------------

DWORD CPeerController::ProcessRemoteEvent(CPeerConnection* connection, const TSyncData& r) {
  DWORD status = 0;
  Lock();
  CIPTreeElem* e = connection != nullptr ? connection->entry : nullptr;
  if (e == nullptr) {
    status = stNoPeerEntry;
    if (r.kind == skNegotiationRequest && connection != nullptr)
      connection->Response(nullptr, r.cookie, r.number, rsAllow, ssNone);
  } else {
    if (r.kind == skNegotiationRequest || r.kind == skStateNotificationNamed) JoinNamedPeer(connection, r);
    // A stranger's record about a section of this computer changes nothing.
    const bool refused = r.kind != skNegotiationAnswer && connection->entry->pairings.empty() &&
                         RefuseStranger(connection->entry->address, r);
    switch (refused ? DWORD{kRefusedKind} : r.kind) {
      case skNegotiationRequest:
        ProcessRequest(connection, r);
        break;
      case skNegotiationAnswer:
        ProcessAnswer(connection, r, status);
        break;
      case skActivityNotice: {
        // Told of the record that follows it on this connection.
        const std::uint64_t now = w32::GetTickCount64();
        connection->noticedNumber = r.number;
        connection->noticedActiveSince = now - std::min<std::uint64_t>(r.activeFor, now);
        break;
      }
      case skStateNotification:
      case skStateNotificationNamed:
        ProcessNotification(connection, r);
        break;
      default:
        break;  // other kinds, and refused records, are ignored
    }
  }
  Unlock();
  return status;
}

void CPeerController::JoinNamedPeer(CPeerConnection* c, const TSyncData& r) {
  CIPTreeElem* from = c->entry;
  if (from == nullptr || !from->pairings.empty()) return;
  CIPTreeElem* named = nullptr;
  for (auto& [address, e] : peers_) {
    if (e == from) continue;
    for (CSyncServerCRListElem* p : e->pairings) {
      if (!SameNames(p->section, r.addresseeName, r.addresseeOwner) || p->server == nullptr ||
          NameOf(p->server->name) != r.senderName || NameOf(p->server->ownerName) != r.senderOwner)
        continue;
      // Two peers of those names: nothing tells which one speaks.
      if (named != nullptr && named != e) return;
      named = e;
    }
  }
  // Only the relay the settings name for the peer hands on its connections:
  // another process that names the peer is not it.
  if (named == nullptr || !IsRelayOf(from->address, named->address)) return;
  if (from->connection == c) from->connection = nullptr;
  if (from->second == c) from->second = nullptr;
  DropEntryIfUnused(from);
  c->entry = named;
  // The peer's records come on it; this computer's go on the connection
  // it opened itself while that one is up, else on this one.
  if (named->connection == nullptr) named->connection = c;
  if (named->second == nullptr) named->second = c;
  LogOutput("SYNC: peer " + DottedAddress(named->address) + " known by its records on a connection from " +
            DottedAddress(c->remoteAddress.sin_addr.s_addr));
  // The connection this computer opened to the peer may reach it from an
  // address it does not know either (its records came before its section
  // was paired): each section paired with the peer names itself on it.
  if (named->connection != c)
    for (CSyncServerCRListElem* p : named->pairings)
      named->connection->Notify(false, p->section, p->server, p->section->syncKey, true);
}

bool CPeerController::RefuseStranger(std::uint32_t address, const TSyncData& r) {
  CProjectElementListElem* own = nullptr;
  // A section not registered yet has no pairings: its peer's connection
  // may come before them. The record is kept, so that the section's
  // registration refuses it then, whichever copy started first.
  if (!FindOwnSection(r.addresseeName, r.addresseeOwner, own)) {
    KeepBeforeRegistration(address, r);
    return false;
  }
  if (!(own->attributes & saSynchronised) || (own->lifeState != lsStarting && own->lifeState != lsStarted))
    return false;
  // A named relay's connection may carry a peer's records before the peer
  // named itself on it: refused, but not journaled as a stranger's.
  const bool relay = std::any_of(relays.begin(), relays.end(),
                                 [&](const qk_ipc::TSyncRelay& x) { return x.from == address; });
  const auto key = std::make_tuple(address, r.addresseeOwner, r.addresseeName);
  if (relay || refused_.size() >= kMaxRefusedStrangers || !refused_.insert(key).second) return true;
  std::string who = "a process at " + DottedAddress(address);
  if (r.kind != skStateNotification)
    who += " naming the copy " + w32::Utf16ToUtf8(r.senderOwner) + "." + w32::Utf16ToUtf8(r.senderName);
  std::string line = who + " refused: not the pair's partner (neither at the address its server list names nor "
                           "through a relay the settings name for it)";
  // From this computer in the partner's name: a tunnel's far end or a
  // relay that the settings do not name (a pair set up before the setting
  // existed). A plain state notice names no sender: it speaks for the
  // section's partner when the section has one alone (a pair). The line
  // is journaled once, whichever record comes first.
  const CSyncServerListElem* partner = nullptr;
  for (vlist::CListElem* i = own->servers.first; i != nullptr && IsRelayAddressOfThisComputer(address);
       i = i->next) {
    const auto* peer = static_cast<const CSyncServerListElem*>(i);
    const bool speaksFor = r.kind == skStateNotification
                               ? own->servers.count == 1
                               : NameOf(peer->name) == r.senderName && NameOf(peer->ownerName) == r.senderOwner;
    if (speaksFor) {
      partner = peer;
      break;
    }
  }
  if (partner != nullptr)
    line += "; where a tunnel or a relay of this computer hands on the partner's connections, the service's "
            "settings name it: " + std::string(kSyncRelaysSetting) + "=" + DottedAddress(partner->address) + "=" +
            DottedAddress(address);
  LogJournal(SectionLine(own, line));
  return true;
}

void CPeerController::KeepBeforeRegistration(std::uint32_t address, const TSyncData& r) {
  for (auto& [from, kept] : beforeRegistration_)
    if (from == address && kept.addresseeOwner == r.addresseeOwner && kept.addresseeName == r.addresseeName) {
      // A record that names its sender says more than a plain notice.
      if (r.kind != skStateNotification) kept = r;
      return;
    }
  if (beforeRegistration_.size() < kMaxRefusedStrangers) beforeRegistration_.emplace_back(address, r);
}

void CPeerController::RefuseKeptStrangers(CProjectElementListElem* s) {
  std::vector<std::pair<std::uint32_t, TSyncData>> kept;
  for (auto& [address, r] : beforeRegistration_) {
    if (!SameNames(s, r.addresseeName, r.addresseeOwner)) {
      kept.emplace_back(address, r);
      continue;
    }
    // An address the section's servers name is the partner's, not a stranger's.
    const CIPTreeElem* e = EntryOf(address, false);
    if (e == nullptr || e->pairings.empty()) RefuseStranger(address, r);
  }
  beforeRegistration_ = std::move(kept);
}

void CPeerController::ProcessRequest(CPeerConnection* c, const TSyncData& r) {
  CProjectElementListElem* own = nullptr;
  if (!FindOwnSection(r.addresseeName, r.addresseeOwner, own)) {
    // No copy here (not started yet, or stopped): the asking copy need
    // not wait for one.
    c->Response(nullptr, r.cookie, r.number, rsAllow, ssNone);
    return;
  }
  bool named = false;
  for (vlist::CListElem* i = own->servers.first; i != nullptr && !named; i = i->next) {
    auto* peer = static_cast<CSyncServerListElem*>(i);
    named = NameOf(peer->name) == r.senderName && NameOf(peer->ownerName) == r.senderOwner;
  }
  if (!(own->attributes & saSynchronised) || !named) {
    c->Response(nullptr, r.cookie, r.number, rsIsolated, ssNone);
    return;
  }
  const bool thisComputer = IsThisComputer(c->entry->address);
  bool paired = false;
  for (CSyncServerCRListElem* p : std::vector<CSyncServerCRListElem*>(c->entry->pairings)) {
    CProjectElementListElem* s = p->section;
    if (!SameNames(s, r.addresseeName, r.addresseeOwner)) continue;
    paired = true;
    DWORD result = rsSelf;
    // The answer tells the state the copy had when the request came: a
    // copy that gives way to an active one tells the peer it was active.
    const DWORD stateAtRequest = s->negotiationState;
    bool tried = false;
    if (!(thisComputer && r.cookie == p->cookie)) {
      p->server->activeSince = IsActive(r.state) ? NoticedActiveSince(c, r.number) : 0;
      LogTwoActive(s, p->server, p->server->state, r.state);
      // An active copy keeps its role against a copy that comes into the
      // pair, whatever their ranks: the one coming has not taken the
      // values the active one serves. Ranks decide between copies of
      // which none is active yet, or two that both are.
      if (IsActive(s->negotiationState) && !IsActive(r.state))
        result = rsDeny;
      else
        result = CheckAndForsakeIfNeeded(false, s, r.state, r.number, r.attributes);
      // A copy that lets its peer be active yields in its own negotiation
      // too, even when the peer's answer to it never comes.
      if (result == rsAllow && IsNegotiating(s)) s->negotiationResult = rsDeny;
      tried = PeerReached(s, p->server);
      p->server->state = r.state;
      p->server->negotiation = r.number;
      p->server->attributes = r.attributes;
      SplitOverIfWhole(s);
    }
    LogPeer(s, p->server, "negotiation request", result);
    c->Response(s, r.cookie, r.number, result, stateAtRequest);
    AfterPeerTried(s, tried);
  }
  // A copy that is in the server but not yet registered here (or stopped)
  // has no pairing yet: it is no copy of the pair, as one not found. Left
  // unanswered, the asking copy would wait out its negotiation while this
  // one, registered meanwhile and seeing no active copy, took over.
  if (!paired && own->lifeState != lsStarting && own->lifeState != lsStarted)
    c->Response(nullptr, r.cookie, r.number, rsAllow, ssNone);
}

void CPeerController::ProcessAnswer(CPeerConnection* c, const TSyncData& r, DWORD& status) {
  CIPTreeElem* e = c->entry;
  // Only the peer a pairing names answers for it.
  CSyncServerCRListElem* p = FindPairing(r.cookie);
  if (p == nullptr || std::find(e->pairings.begin(), e->pairings.end(), p) == e->pairings.end()) {
    status = stNoPendingNegotiation;
    return;
  }
  CProjectElementListElem* s = p->section;
  if (r.number != s->negotiationNumber) return;  // an answer to an earlier negotiation
  LogPeer(s, p->server, "negotiation response", r.result);
  bool tried = false;
  if (r.result != rsSelf) {
    p->server->activeSince = IsActive(r.state) ? NoticedActiveSince(c, r.answerNumber) : 0;
    LogTwoActive(s, p->server, p->server->state, r.state);
    tried = PeerReached(s, p->server);
    p->server->state = r.state;
    p->server->negotiation = r.answerNumber;
    p->server->attributes = r.attributes;
    SplitOverIfWhole(s);
  }
  switch (r.result) {
    case rsIsolated:
      NotifySyncEvent(seSyncError, s, stSectionIsolated);
      break;
    case rsDeny:
      s->negotiationResult = rsDeny;
      if (!IsActive(r.state)) {
        s->candidate = false;
        LogPeer(s, p->server, "candidate flag denied, reset");
      } else {
        LogPeer(s, p->server, "candidate flag allowed, unchanged");
        // Two active copies that meet: the peer keeps the role by the
        // ranks, this copy gives way and takes its values, whether or not
        // it asked in a negotiation (a request on a connection that came
        // back asks none).
        if (IsActive(s->negotiationState) && !IsNegotiating(s)) {
          LogPeer(s, p->server, "two active copies: the peer keeps the role, giving way");
          ForsakeActiveState(s, nsRequestedPassive);
        }
      }
      break;
    case rsAgain:
      StartNegotiate(s, 0, true);
      return;
    default:
      break;
  }
  // An answer counts only while its negotiation runs.
  if (IsNegotiating(s)) ServerNegotiationDone(p);
  AfterPeerTried(s, tried);
}

void CPeerController::ProcessNotification(CPeerConnection* c, const TSyncData& r) {
  const bool thisComputer = IsThisComputer(c->entry->address);
  for (CSyncServerCRListElem* p : std::vector<CSyncServerCRListElem*>(c->entry->pairings)) {
    CProjectElementListElem* s = p->section;
    if (!SameNames(s, r.addresseeName, r.addresseeOwner)) continue;
    if (thisComputer && r.cookie == s->syncKey) continue;  // our own, come back
    const DWORD previous = p->server->state;
    p->server->activeSince = IsActive(r.state) ? NoticedActiveSince(c, r.number) : 0;
    LogTwoActive(s, p->server, previous, r.state);
    const bool tried = PeerReached(s, p->server);
    p->server->state = r.state;
    p->server->negotiation = r.number;
    p->server->attributes = r.attributes;
    SplitOverIfWhole(s);
    LogPeer(s, p->server, "notification of state", r.state);
    switch (r.state) {
      case ssNone:
      case nsRequestedPassive:
      case nsPassive:
      case lsStopped:
        CheckAndUndertakeIfNeeded(s, previous, p->server);
        if (r.state == ssNone || r.state == lsStopped) LogWithoutBackup(s, p->server, "stopped");
        break;
      case nsRequestedActive:
      case nsActive:
        if (!IsActive(s->negotiationState)) {
          bool takeover = false, candidate = false;
          CountTakeoverAndCandidateFlag(s, takeover, candidate);
        } else if (CheckAndForsakeIfNeeded(true, s, r.state, r.number, r.attributes) == rsAllow) {
          // Of two active copies the ranks decide, alike on both sides:
          // only the one that gives way forsakes its role.
          LogPeer(s, p->server, "notify collision/reestablish of connection, trying to recover");
          ForsakeActiveState(s, nsRequestedPassive);
        }
        break;
      default:
        break;
    }
    AfterPeerTried(s, tried);
  }
}

// --- Timer ----------------------------------------------------------------------------------------------------

void CPeerController::KeepAliveTick(CProjectElementListElem* s) {
  SendToInstance(s, aiKeepAlive, 0);
  if (s->softCountdown == 0) {
    s->softCountdown = kSwitchedOff;
    LogSection(s, "keep alive soft failure");
    NotifySyncEvent(seFailure, s, 0);
  } else if (s->softCountdown == kSwitchedOff) {
    if (s->criticalCountdown == 0) {
      LogSection(s, "keep alive critical failure");
      NotifySyncEvent(seCriticalFailure, s, 0);
      GiveUp(s);
    } else if (s->criticalCountdown != kSwitchedOff) {
      --s->criticalCountdown;
    }
  } else {
    if (s->grace == 0) {
      --s->softCountdown;
    } else if (s->grace == 1) {
      s->grace = 0;
      --s->softCountdown;
    } else {
      --s->grace;
    }
    if (s->negotiationState == nsPassive) {
      if (s->resumeCountdown == 0) {
        s->resumeCountdown = settings.resume;
        LogSection(s, "check takeover");
        CheckAndUndertakeIfNeeded(s, ssNone, nullptr);
      } else if (s->resumeCountdown != kSwitchedOff) {
        --s->resumeCountdown;
      }
    }
  }
}

void CPeerController::TryLostPeersAgain(CProjectElementListElem* s, bool ask) {
  for (vlist::CListElem* i = s->servers.first; i != nullptr; i = i->next) {
    auto* peer = static_cast<CSyncServerListElem*>(i);
    auto* e = static_cast<CIPTreeElem*>(peer->peer);
    if (!peer->unreached || e == nullptr) continue;
    if (e->connection == nullptr) {
      RequestConnect(s->syncKey, e->address);
    } else if (ask && e->connection->CStatusRequired(vnet::csReady)) {
      // A connection that came up meanwhile (the peer's) is asked on.
      for (CSyncServerCRListElem* p : e->pairings)
        if (p->section == s && p->server == peer) e->connection->Notify(true, s, peer, p->cookie);
    }
  }
}

void CPeerController::RetryTick(CProjectElementListElem* s) {
  if (s->retryCountdown == kSwitchedOff || s->retryCountdown == 0) return;
  if (--s->retryCountdown != 0) {
    // A connection that failed is tried again; one that is coming up is
    // waited for.
    TryLostPeersAgain(s, false);
    return;
  }
  LogSection(s, "the lost peer service did not answer in time");
  CheckAndUndertakeIfNeeded(s, ssNone, nullptr);
}

std::uint64_t CPeerController::NoticedActiveSince(const CPeerConnection* c, DWORD number) {
  return c != nullptr && c->noticedActiveSince != 0 && c->noticedNumber == number ? c->noticedActiveSince : 0;
}

void CPeerController::AfterPeerTried(CProjectElementListElem* s, bool tried) {
  if (tried && !IsActive(s->negotiationState)) CheckAndUndertakeIfNeeded(s, ssNone, nullptr);
}

void CPeerController::Tick() {
  Lock();
  for (CProjectElementListElem* s : std::vector<CProjectElementListElem*>(negotiating_)) {
    if (!IsNegotiating(s) || s->negotiationCountdown == kSwitchedOff) continue;
    if (s->negotiationCountdown > 0) --s->negotiationCountdown;
    if (s->negotiationCountdown == 0 && WaitsForSilentPeer(s)) {
      // A slow peer service is not a lost one: a copy that turned active
      // without its answer could serve beside the peer's.
      LogSection(s, "negotiation timeout, a connected peer is silent: waiting on");
      s->negotiationCountdown = settings.negotiationTimeout;
    } else if (s->negotiationCountdown == 0) {
      LogSection(s, "negotiation timeout");
      NegotiationDone(s, nullptr, true, true);
    }
  }
  // A copy given up in this tick is asked again from the next one on.
  const std::vector<CProjectElementListElem*> givenUp = givenUp_;
  for (CProjectElementListElem* s : std::vector<CProjectElementListElem*>(running_))
    if (IsRunning(s)) KeepAliveTick(s);
  for (CProjectElementListElem* s : std::vector<CProjectElementListElem*>(running_))
    if (IsRunning(s)) RetryTick(s);
  for (CProjectElementListElem* s : givenUp)
    if (IsGivenUp(s)) SendToInstance(s, aiKeepAlive, 0);
  if (resumeCountdown != kSwitchedOff) {
    if (resumeCountdown == 0) {
      resumeCountdown = PeerReconnectTicks(settings);
      std::vector<std::uint32_t> idle;
      for (auto& [address, e] : peers_)
        if (e->connection == nullptr && e->second == nullptr) idle.push_back(address);
      for (std::uint32_t a : idle) RequestConnect(0, a);
    } else {
      --resumeCountdown;
    }
  }
  Unlock();
}

}  // namespace qk_srv
