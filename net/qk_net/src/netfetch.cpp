// Section fetching: the fetcher connection, the round in which the browser
// fetches every server to fetch at once, fetched instances and sections,
// sections that are no longer reported, scans, and the section and module
// queries.
#include <algorithm>
#include <cstring>
#include <string>

#include "ipclink/dbgout.h"
#include "qk_ipc/module.h"
#include "qk_ipc/server.h"
#include "qk_net/netbrowser.h"
#include "utilkit/storage_new.h"
#include "w32/clock.h"
#include "w32/codepage.h"

namespace qk_net {

namespace {

constexpr DWORD kDebugFetch = qk_ipc::dbgNetworkBrowser;  // 5
// Record fields of 12, 13 and 14.
constexpr DWORD kBracketValueOffset = qk_srv::kBracketOffset;
constexpr DWORD kInstancePortOffset = qk_srv::kAppKeyOffset;  // 12
constexpr DWORD kInstanceIdOffset = qk_srv::kAppIdOffset;     // 16
constexpr DWORD kNameUnits = qk_srv::kNameUnits;              // 64-unit fields, names up to 63
constexpr DWORD kNameChars = 63;
// 127.0.0.x
constexpr std::uint32_t kLoopbackNet = 0x7F000000;
constexpr std::uint32_t kLastOctetMask = 0xFFFFFF00;

void FetchDebug(const std::string& line) {
  if (qk_ipc::IfDebugEnabled(kDebugFetch)) vwthread::DbgOutSA(static_cast<DWORD>(line.size()), line.c_str());
}

std::u16string FieldName(const std::uint8_t* record, DWORD offset) {
  std::u16string n = qk_ipc::GetWStr(record, offset, kNameUnits);
  if (n.size() > kNameChars) n.resize(kNameChars);
  return n;
}

void AssignWide(vdstr::TDStringW*& var, const std::u16string& text) {
  utilkit::WDStrAssignChars(var, text.data(), static_cast<DWORD>(text.size()));
}

bool OnLoopbackNet(const qk_clnt::CServerListElem* server) {
  return server != nullptr && (w32::ntohl(server->address) & kLastOctetMask) == kLoopbackNet;
}

std::u16string WideMask(DWORD high, const char* mask) {
  if (mask == nullptr) return std::u16string();
  DWORD n = 0;
  while (n <= high && mask[n] != '\0') ++n;
  return w32::Cp1250ToUtf16(std::string_view(mask, n));
}

}  // namespace

// --- Fetcher ------------------------------------------------------------------------------------------------
DWORD CSectionFetcher::Init(CNetworkBrowser* owner, DWORD lookUpMs) {
  browser = owner;
  timerMs_ = std::clamp(lookUpMs, kShortestLookUpMs, kLongestLookUpMs) / 2;
  const DWORD r = vnet::CConnection::Init(nullptr, kFetchStreamClass, kFetchStreamParameter, 0, nullptr, nullptr,
                                          kFetchSetOptions, 0, nullptr, nullptr);
  return r < qk_ipc::kFirstAttachError ? 0 : r;
}

DWORD CSectionFetcher::StartFetching(CNetServer* server) {
  if (entry != nullptr) return stRoundRunning;
  entry = server;
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_port = w32::htons(static_cast<w32::u_short>(qk_ipc::AdminPort()));
  a.sin_addr.s_addr = server->address;
  const DWORD r = Connect(nullptr, &a, 0, false, false);
  if (r != 0 && r != qk_clnt::stConnecting) {
    CheckDone(r);
    Terminate(vnet::foUser, false);
  }
  return r;
}

DWORD CSectionFetcher::InitFinished() {
  const DWORD r = vnet::CConnection::InitFinished();
  if (r != 0) {
    CheckDone(r);
    return r;
  }
  std::uint8_t record[qk_ipc::kMaxFixedLength] = {};
  qk_ipc::BuildHeader(record, qk_ipc::aiEnumerateSections,
                      browser != nullptr ? browser->browseId : qk_ipc::undefUniqueId);
  qk_ipc::PutU32(record, qk_srv::kKindMaskOffset, kFetchKindMask);
  return Send(record, qk_ipc::DataIdToSendLen(qk_ipc::aiEnumerateSections), 0, true);
}

DWORD CSectionFetcher::DataReceived(const std::uint8_t* data, DWORD length, DWORD remainder, DWORD& consumed) {
  consumed = 0;
  if (length < 4) return remainder < 4 ? vnet::stBadFrame : vnet::stNeedMore;
  const DWORD id = qk_ipc::GetAdminId(data);
  const DWORD needed = qk_ipc::DataIdToSendLen(id);
  // Every record comes in a frame of its own, of exactly its fixed length;
  // an unknown record ends the fetch as a bad one does.
  if (id > qk_ipc::kHighestAdminId || remainder != needed) return vnet::stBadFrame;
  if (length < needed) return vnet::stNeedMore;
  consumed = needed;
  if (done_.load() || browser == nullptr) return vnet::stProcessed;
  switch (id) {
    case qk_ipc::aiEnumerationBracket:
      if (qk_ipc::GetU32(data, kBracketValueOffset) == qk_srv::kBracketEnd) {
        CheckDone(0);
        Terminate(vnet::foUser, false);
      }
      break;
    case qk_ipc::aiInstanceFound:
      browser->NewFetchedQKServer(entry, data, instance);
      break;
    case qk_ipc::aiSectionFound:
      browser->AddFetchedSection(instance, data);
      break;
    default:
      break;  // other records are not part of a fetch
  }
  return vnet::stProcessed;
}

bool CSectionFetcher::GetTimerDuration(DWORD timer, DWORD& milliseconds) {
  if (timer == vnet::tiValidation || timer == vnet::tiConnect || timer == vnet::tiWatchDog) {
    milliseconds = timerMs_;
    return true;
  }
  return vnet::CConnection::GetTimerDuration(timer, milliseconds);
}

DWORD CSectionFetcher::Timeout(DWORD timer) {
  FetchDebug("  timeout: " + std::to_string(timer));
  return vnet::CConnection::Timeout(timer);
}

DWORD CSectionFetcher::TerminateConnection(DWORD operation, DWORD code, bool report, bool sameThread) {
  const DWORD r = vnet::CConnection::TerminateConnection(operation, code, report, sameThread);
  if (operation == vnet::foReconnect) return r;
  if (report) {
    CheckDone(code != 0 ? code : vnet::stTerminatedError);
  } else {
    CheckDone(0);
  }
  return r;
}

void CSectionFetcher::CheckDone(DWORD status) {
  if (done_.exchange(true)) return;
  CNetServer* e = entry;
  if (e != nullptr)
    FetchDebug("NSCN fetched: " + qk_ipc::DottedAddress(e->address) + " " + std::to_string(status));
  if (browser != nullptr) browser->SectionFetcherCheckDone(this, e, status);
}

// --- The round ----------------------------------------------------------------------------------------------
DWORD CNetworkBrowser::FetchesUnderWay(const CNetServer* entry) const {
  return static_cast<DWORD>(
      std::count_if(fetchers_.begin(), fetchers_.end(), [entry](const TFetch& f) { return f.entry == entry; }));
}

bool CNetworkBrowser::Fetching(const CNetServer* entry) const {
  return FetchesUnderWay(entry) != 0 ||
         std::any_of(queued_.begin(), queued_.end(), [entry](const TQueuedFetch& q) { return q.entry == entry; });
}

bool CNetworkBrowser::QueueFetch(CNetServer* entry, bool beside, DWORD lookUpMs) {
  if (entry == nullptr) return false;
  const DWORD now = w32::GetTickCount();
  if (!Fetching(entry)) {
    entry->fetchEnded = false;
  } else {
    if (!beside || FetchesUnderWay(entry) >= kMostFetchesOfAServer) return false;
    if (std::any_of(queued_.begin(), queued_.end(), [entry](const TQueuedFetch& q) { return q.entry == entry; }))
      return false;
    for (const TFetch& f : fetchers_)
      if (f.entry == entry && now - f.began < kLeastFetchSpacingMs) return false;
  }
  // The fetcher is made on the browser's thread, without the lock: placing
  // a worker waits for its thread, whose current worker may be waiting for
  // the lock.
  if (queued_.empty()) PostMessageA(cmStartFetch, 0, 0);
  queued_.push_back({entry, lookUpMs, now});
  roundOpen_ = true;
  return true;
}

DWORD CNetworkBrowser::FetchAgain(std::uint32_t address, std::uint32_t mask, DWORD lookUpMs) {
  if (address == 0) return 0;
  Lock();
  DWORD asked = 0;
  if (!finalizing_.load())
    for (auto* e = static_cast<CNetServer*>(servers.first); e != nullptr; e = static_cast<CNetServer*>(e->next))
      if ((e->address & mask) == (address & mask) && QueueFetch(e, true, lookUpMs)) ++asked;
  Unlock();
  return asked;
}

void CNetworkBrowser::QueueFlaggedFetches() {
  for (auto* e = static_cast<CNetServer*>(servers.first); e != nullptr; e = static_cast<CNetServer*>(e->next))
    if (e->flags & efToFetch) QueueFetch(e);
}

void CNetworkBrowser::EndRoundWhenIdle() {
  if (!roundOpen_ || !fetchers_.empty() || !queued_.empty()) return;
  roundOpen_ = false;
  EndRound();
}

DWORD CNetworkBrowser::FetchSections(CNetServer* entry) {
  Lock();
  if (finalizing_.load()) {
    Unlock();
    return stRoundRunning;
  }
  if ((state.load() & nfAlwaysFetch) && !(state.load() & (nfFetchRequest1 | nfFetchRequest2)))
    state.fetch_or(nfFetchRequest1 | nfFetchRequest2);
  if (entry != nullptr) {
    const DWORD r = QueueFetch(entry) ? 0 : stRoundRunning;
    Unlock();
    return r;
  }
  listAwaited_ = false;
  if (servers.count == 0 && !roundOpen_) {
    SetFlags(nfScanFinished, nfBusy | nfListArriving | nfFetchRequest1 | nfFetchRequest2);
    Notify(neScanFinished, nullptr, 0);
    Unlock();
    return 0;
  }
  for (auto* e = static_cast<CNetServer*>(servers.first); e != nullptr; e = static_cast<CNetServer*>(e->next)) {
    if (e->flags & efUserAdded) e->flags |= efToFetch;
  }
  // A scan fetches the first entry in any case.
  if (auto* first = static_cast<CNetServer*>(servers.first); first != nullptr && (state.load() & nfScanning))
    first->flags |= efToFetch;
  const bool running = roundOpen_;
  QueueFlaggedFetches();
  if (!running && !roundOpen_) EndRound();
  Unlock();
  return running ? stRoundRunning : 0;
}

void CNetworkBrowser::StartQueuedFetches() {
  for (;;) {
    Lock();
    if (queued_.empty() || finalizing_.load()) {
      queued_.clear();
      EndRoundWhenIdle();
      Unlock();
      return;
    }
    // The entry stays queued while its fetcher is made: it is fetching.
    const TQueuedFetch next = queued_.front();
    CNetServer* entry = next.entry;
    const bool go = InList(entry);
    const DWORD lookUpMs = next.lookUpMs != 0 ? next.lookUpMs : lookUpMs_;
    Unlock();
    CSectionFetcher* f = nullptr;
    DWORD r = 0;
    if (go) {
      f = utilkit::StorageNew<CSectionFetcher>();
      r = f->Init(this, lookUpMs);
    }
    Lock();
    if (f == nullptr || r != 0 || finalizing_.load() || !InList(entry)) {
      queued_.erase(queued_.begin());
      Unlock();
      if (f != nullptr) {
        f->Done();
        vwthread::ReleaseStorage(f);
      }
      continue;
    }
    queued_.erase(queued_.begin());
    // A fetch beside others of its server leaves its sections as the last
    // end of those told them.
    if (FetchesUnderWay(entry) == 0)
      for (CNetSection* s = entry->firstSection; s != nullptr; s = s->nextSection)
        s->SetStateFlag(qk_clnt::kStateUnconfirmed);
    fetchers_.push_back({f, entry, ++fetchNumber_, w32::GetTickCount()});
    Unlock();
    f->StartFetching(entry);
  }
}

void CNetworkBrowser::SetFlags(DWORD set, DWORD clear) {
  state.fetch_and(~clear);
  state.fetch_or(set);
}

void CNetworkBrowser::EndRound() { NotifyScanFinish(); }

void CNetworkBrowser::NotifyScanFinish() {
  Lock();
  listAwaited_ = false;
  state.fetch_and(~nfScanning);
  if (state.load() & nfChanged) {
    SetFlags(nfScanFinished, nfBusy | nfListArriving | nfChanged | nfFetchRequest1 | nfFetchRequest2);
    Notify(neScanChanged, nullptr, 0);
  } else {
    SetFlags(nfScanFinished, nfBusy | nfListArriving | nfFetchRequest1 | nfFetchRequest2);
    Notify(neScanFinished, nullptr, 0);
  }
  Unlock();
}

void CNetworkBrowser::NewFetchedQKServer(CNetServer* entry, const std::uint8_t* record, TFetchedInstance& instance) {
  Lock();
  instance.descriptor.known = 1;
  instance.descriptor.id = qk_ipc::GetUniqueId(record, kInstanceIdOffset);
  instance.descriptor.port = qk_ipc::GetU32(record, kInstancePortOffset);
  instance.server = entry;
  FetchDebug("NSCN **  server: " + std::to_string(instance.descriptor.port));
  Unlock();
}

void CNetworkBrowser::AddFetchedSection(const TFetchedInstance& instance, const std::uint8_t* record) {
  CNetServer* fetchedServer = instance.server;
  const qk_clnt::TQKServerDescriptor& current = instance.descriptor;
  Lock();
  if (fetchedServer == nullptr || !current.known || !InList(fetchedServer)) {
    // A section before its instance cannot be reached: it is not taken.
    Unlock();
    return;
  }
  const DWORD kind = qk_ipc::GetU32(record, qk_srv::kSectionKindOffset);
  const std::u16string name = FieldName(record, qk_srv::kSectionNameOffset);
  const std::u16string owner = FieldName(record, qk_srv::kSectionOwnerOffset);
  CNetSection key;
  key.kind = kind;
  key.server = fetchedServer;
  AssignWide(key.name, name);
  AssignWide(key.ownerName, owner);
  vtree::CAVLTreeElem* found = nullptr;
  CNetSection* s = nullptr;
  if (sections.Find(&key, found)) {
    s = static_cast<CNetSection*>(found);
  } else {
    AllocateSection(s);
    s->server = fetchedServer;
    s->attributes = qk_ipc::GetU32(record, qk_srv::kSectionAttributesOffset);
    s->kind = kind;
    s->sectionValue = qk_ipc::GetU32(record, qk_srv::kSectionValueOffset);
    AssignWide(s->ownerName, owner);
    AssignWide(s->name, name);
    sections.Insert(s);
    fetchedServer->AddSection(s);
  }
  key.CSectionTreeElem::Done();
  FetchDebug(std::string(kind == qk_clnt::skModule ? "NSCN ** module: " : "NSCN ** section: ") +
             w32::Utf16ToCp1250(name));
  s->SetStateFlag(qk_clnt::kStateFound);
  ++s->fetchCount;
  if (!s->descriptor.known || !(s->descriptor.id == current.id)) {
    s->descriptor = current;
    state.fetch_or(nfChanged);
    Notify(neSectionFound, s, 0);
  }
  Unlock();
}

void CNetworkBrowser::LoseSectionsOf(CNetServer* entry, bool all) {
  for (CNetSection* s = entry->firstSection; s != nullptr; s = s->nextSection) {
    const DWORD fetchState = s->state & qk_clnt::ssFetchMask;
    if (!all && !(fetchState & qk_clnt::ssUnconfirmed)) continue;
    if (fetchState == qk_clnt::ssLost) continue;
    s->SetStateFlag(qk_clnt::kStateLost);
    if (all) s->descriptor = qk_clnt::undefQKServerDesc;
    Notify(neSectionLost, s, 0);
  }
}

void CNetworkBrowser::SectionFetcherCheckDone(CSectionFetcher* f, CNetServer* entry, DWORD status) {
  Lock();
  const auto ended = std::find_if(fetchers_.begin(), fetchers_.end(), [f](const TFetch& p) { return p.fetcher == f; });
  const std::uint64_t number = ended != fetchers_.end() ? ended->number : 0;
  if (ended != fetchers_.end()) fetchers_.erase(ended);
  if (finalizing_.load()) {
    Unlock();
    return;
  }
  if (entry == nullptr || !InList(entry)) {
    EndRoundWhenIdle();
    Unlock();
    return;
  }
  entry->fetchEnded = true;
  // A fetch that began before the last one the server answered tells
  // nothing of it when it fails.
  const bool stale = status != 0 && number < entry->answeredFetch;
  if (status == 0) entry->answeredFetch = std::max(entry->answeredFetch, number);
  if (status != 0 && !stale) {
    qk_ipc::CIPAddressListElem report;
    report.address = entry->address;
    report.flags = (entry->flags & (efMine | efKind1)) | efLost;
    IPAddressEvent(false, qk_ipc::beLost, &report);
  }
  // All of them when this fetch failed; an entry lost before (a user's
  // address that once failed) whose fetch now succeeds keeps the sections
  // it reported.
  if (!stale) LoseSectionsOf(entry, status != 0);
  if (entry->flags & efFetchOnce) {
    RetireServer(entry);
  } else {
    entry->flags &= ~efToFetch;
  }
  Notify(neServerFetched, entry, status);
  // Entries that came to be fetched while the round ran join it.
  if (roundOpen_) QueueFlaggedFetches();
  EndRoundWhenIdle();
  Unlock();
}

bool CNetworkBrowser::LookUpPending(std::uint32_t address, std::uint32_t mask) {
  if (address == 0) return false;
  Lock();
  bool pending = listAwaited_;
  for (auto* e = static_cast<CNetServer*>(servers.first); e != nullptr && !pending;
       e = static_cast<CNetServer*>(e->next))
    pending = (e->address & mask) == (address & mask) && !(Fetching(e) && e->fetchEnded) &&
              (Fetching(e) || (roundOpen_ && (e->flags & efToFetch)));
  Unlock();
  return pending;
}

// --- Scans ----------------------------------------------------------------------------------------------------
DWORD CNetworkBrowser::StartScan(bool request1, bool request2, bool local, DWORD lookUpMs) {
  Lock();
  state.fetch_or(nfScanning);
  lookUpMs_ = lookUpMs;
  if (state.load() & (nfFetchRequest1 | nfFetchRequest2)) {
    Unlock();
    return stRoundRunning;
  }
  if (request1) state.fetch_or(nfFetchRequest1);
  if (request2) state.fetch_or(nfFetchRequest2);
  DWORD r = 0;
  if (local) {
    // The round's fetches follow the address list.
    listAwaited_ = true;
    StartScanLocalNetwork();
  } else {
    r = FetchSections(nullptr);
  }
  Unlock();
  return r;
}

void CNetworkBrowser::StartScanLocalNetwork() {
  if (state.load() & nfFromService) {
    FetchServers();
  } else if (broadcast != nullptr) {
    broadcast->BrowseNow();
  }
}

DWORD CNetworkBrowser::StartScanIP(std::uint32_t address, bool, bool keep) {
  Lock();
  CNetServer* e = FindServer(address);
  if (e == nullptr) {
    e = NewServer(address, efMadeForAddress | efUserAdded);
  } else {
    e->AddRef();
    e->flags |= efUserAdded;
  }
  e->flags |= keep ? efToFetch : efFetchOnce;
  state.fetch_or(nfScanning);
  const DWORD r = FetchSections(e);
  Unlock();
  return r;
}

// --- Queries ----------------------------------------------------------------------------------------------------
bool CNetworkBrowser::MatchingCompare(TSectionQuery& q, CNetSection* s) {
  if (s->kind != q.kind) return false;
  const std::u16string name = qk_clnt::WideOf(s->name);
  if (!name.empty() && !qk_clnt::NameMatches(name, q.nameMask)) return false;
  const DWORD wanted = q.module ? 0 : (q.value & kQueryValueMask);
  if ((s->sectionValue & kQueryValueMask) != wanted) {
    if (!q.module) q.remembered = stOtherProperties;
    return false;
  }
  const std::u16string owner = qk_clnt::WideOf(s->ownerName);
  if (!owner.empty() && !qk_clnt::NameMatches(owner, q.ownerMask)) return true;
  const DWORD fetchState = s->state & qk_clnt::ssFetchMask;
  if ((fetchState & (qk_clnt::ssUnconfirmed | qk_clnt::ssLost)) && !q.acceptUnconfirmed) return true;
  if (q.address != 0 && s->server != nullptr && (s->server->address & q.mask) != (q.address & q.mask)) return true;
  CNetSection* best = q.best;
  const bool bestLocal = best != nullptr && OnLoopbackNet(best->server);
  if (best == nullptr) {
    q.best = s;
  } else if (q.preferLocal && bestLocal) {
    // A section of this computer stays chosen.
  } else if (q.preferLocal && OnLoopbackNet(s->server)) {
    q.best = s;
  } else if (q.preferMostFetched) {
    if (best->fetchCount < s->fetchCount) q.best = s;
  } else {
    q.best = s;
  }
  return true;
}

DWORD CNetworkBrowser::Query(TSectionQuery& q, CNetSection*& out) {
  out = nullptr;
  // A query of one server's address waits for the fetch of that server
  // in the round under way, and for nothing else; one of any address for
  // the address list.
  if (q.address != 0 ? LookUpPending(q.address, q.mask) : (state.load() & nfListArriving) != 0)
    return stListArriving;
  Lock();
  // Every section of the kind is considered: the tree is ordered by exact
  // names, so the matches of a wildcard or case-blind mask need not lie
  // side by side.
  vtree::CAVLTreeElem* t = nullptr;
  for (bool ok = sections.GetFirst(t); ok; ok = sections.GetNext(t, t)) MatchingCompare(q, static_cast<CNetSection*>(t));
  out = q.best;
  Unlock();
  if (out != nullptr) return 0;
  return q.remembered != 0 ? q.remembered : stNoMatch;
}

DWORD CNetworkBrowser::QuerySection(std::uint32_t address, std::uint32_t mask, DWORD value, DWORD ownerHigh,
                                    const char* ownerMask, DWORD nameHigh, const char* nameMask, CNetSection*& out,
                                    bool, bool preferLocal, bool preferMostFetched, bool acceptUnconfirmed) {
  TSectionQuery q;
  q.address = address;
  q.mask = mask;
  q.value = value;
  q.kind = qk_clnt::skSection;
  q.ownerMask = WideMask(ownerHigh, ownerMask);
  q.nameMask = WideMask(nameHigh, nameMask);
  q.preferLocal = preferLocal;
  q.preferMostFetched = preferMostFetched;
  q.acceptUnconfirmed = acceptUnconfirmed;
  return Query(q, out);
}

DWORD CNetworkBrowser::QueryModule(std::uint32_t address, std::uint32_t mask, DWORD nameHigh, const char* nameMask,
                                   CNetSection*& out, bool, bool preferLocal, bool preferMostFetched,
                                   bool acceptUnconfirmed) {
  TSectionQuery q;
  q.address = address;
  q.mask = mask;
  q.kind = qk_clnt::skModule;
  q.module = true;
  q.nameMask = WideMask(nameHigh, nameMask);
  q.ownerMask = q.nameMask;
  q.preferLocal = preferLocal;
  q.preferMostFetched = preferMostFetched;
  q.acceptUnconfirmed = acceptUnconfirmed;
  return Query(q, out);
}

}  // namespace qk_net
