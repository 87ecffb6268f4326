// The network browser: the runtime's picture of the computers that run an
// administration service, the sections and modules they publish and on
// which instance and port. Addresses come from the local administration
// service (records 9 and 10) or from a discovery browser; the user adds
// addresses and host names. A round of section fetchers connects to every
// server to fetch at once, each on the server's administration port, and
// enumerates its sections (records 11 to 14): a server silent for the
// look-up time the scan was asked with is given up as failed, and holds
// the fetch of no other server. A poll may fetch a server again while its
// earlier fetch still waits (FetchAgain): an answer to any of them counts,
// and a failure of a fetch older than the last answer tells nothing. The
// end of each fetch is told (neServerFetched), the end of the round too. Registered windows are told about
// every change by posted messages (wParam the event, lParam the entry).
// Queries choose the server of a remote section or module by name masks.
//
// Threads: the browser is a worker; its posted messages (address events of
// the discovery browser, resolved host names) arrive on its thread; the
// fetchers report from their connections' threads; records of the
// administration connection arrive on that handler's thread; callers'
// operations may come from any thread. The server list, the entries'
// fields (their host names included), the section tree and the receiver
// list share the browser's lock, which every operation takes and which a
// reader of an entry takes too. The resolver writes only the entries'
// result places, read on the browser's thread after its answer.
//
// Ownership: the browser is made from the storage service, ended with Done
// and released with vwthread::ReleaseStorage. Server entries and sections
// are made from the storage service; an entry taken out of the list is
// kept among the retired entries until Finalize, so that an entry pointer
// posted in a notification stays valid while the browser lives.
//
// Input: records from the service and from fetched servers are checked
// field by field; a fetched record that is not of its fixed length, or of
// a kind the fetch does not expect, ends that fetch as failed.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "ipclink/connection.h"
#include "ipclink/wthread.h"
#include "qk/types.h"
#include "qk_ipc/browser.h"
#include "qk_ipc/handler.h"
#include "qk_net/netclient.h"
#include "utilkit/locked.h"
#include "w32/sync.h"

namespace qk_net {

using qk::DWORD;
using qk::UINT;

// --- Browser flags ---------------------------------------------------------------------
inline constexpr DWORD nfBusy = 1u << 0;
inline constexpr DWORD nfScanFinished = 1u << 1;
inline constexpr DWORD nfFromService = 1u << 2;
inline constexpr DWORD nfServiceReady = 1u << 3;
inline constexpr DWORD nfFetchListWhenReady = 1u << 4;
inline constexpr DWORD nfLookUpNames = 1u << 5;
inline constexpr DWORD nfAlwaysFetch = 1u << 6;
inline constexpr DWORD nfListArriving = 1u << 7;
inline constexpr DWORD nfWalking = 1u << 8;
inline constexpr DWORD nfAdjustPostponed = 1u << 9;
inline constexpr DWORD nfChanged = 1u << 10;
inline constexpr DWORD nfFetchRequest1 = 1u << 11;
inline constexpr DWORD nfFetchRequest2 = 1u << 12;
inline constexpr DWORD nfScanning = 1u << 13;
inline constexpr DWORD nfOwnConnection = 1u << 14;
inline constexpr DWORD nfOwnBroadcast = 1u << 15;

// --- Init options -------------------------------------------------------------------------
inline constexpr DWORD noUseService = 0x1;
inline constexpr DWORD noUseBroadcast = 0x2;
inline constexpr DWORD noFetchListAtOnce = 0x4;
inline constexpr DWORD noAlwaysFetch = 0x8;
inline constexpr DWORD noLookUpNames = 0x20;

// --- Server entry flags ----------------------------------------------------------------------
inline constexpr DWORD efAnswered = qk_ipc::afAnswered;  // 0
inline constexpr DWORD efUserAdded = 0x2;
inline constexpr DWORD efMadeForAddress = 0x4;
inline constexpr DWORD efMine = qk_ipc::afMine;          // 3
inline constexpr DWORD efFetchOnce = 0x10;
inline constexpr DWORD efWideName = 0x100;
inline constexpr DWORD efKind2 = qk_ipc::afKind2;        // 9
inline constexpr DWORD efKind1 = qk_ipc::afKind1;        // 10
inline constexpr DWORD efLost = qk_ipc::afLost;          // 11
inline constexpr DWORD efToFetch = 0x1000;

// --- Notify events ---------------------------------------------------------------------------
inline constexpr DWORD neNameResolved = 1;
inline constexpr DWORD neDuplicate = 2;
inline constexpr DWORD neNameFailed = 3;
inline constexpr DWORD neScanFinished = 4;
inline constexpr DWORD neScanChanged = 5;
inline constexpr DWORD neServerFound = 6;
inline constexpr DWORD neServerLost = 7;
inline constexpr DWORD neSectionFound = 8;
inline constexpr DWORD neSectionLost = 9;
inline constexpr DWORD neServerFetched = 10;  // lParam the entry: its fetch ended

// --- Window messages of the browser ------------------------------------------------------------
inline constexpr UINT cmNameAdded = 1209;     // wParam status, lParam entry
inline constexpr UINT cmNameRemoved = 1210;   // wParam status, lParam entry
inline constexpr UINT cmNameOfAddress = 1218;
inline constexpr UINT cmStartFetch = 1297;    // private: start the queued fetch
using qk_ipc::cmBrowserEvent;                 // 1293: wParam event, lParam entry

// --- Status codes ---------------------------------------------------------------------------------
inline constexpr DWORD stServiceNotLive = 0xE1201003;
inline constexpr DWORD stStillDiscovered = 0x6120100A;
inline constexpr DWORD stOnlyDiscovered = 0xE120100B;
inline constexpr DWORD stRoundRunning = 10035;
inline constexpr DWORD stListArriving = 0x61200C0A;
inline constexpr DWORD stNoMatch = 0x61200C0B;
inline constexpr DWORD stOtherProperties = 0xE1200C0C;
inline constexpr DWORD stNotSupported = 0xFFFFFFFF;

// --- Wire values ------------------------------------------------------------------------------------
// Record 9: answer after a fresh discovery pass and stay subscribed.
inline constexpr DWORD kFetchListFlags = qk_ipc::ffAfterPass | qk_ipc::ffSubscribe;  // 5
// Record 11: sections and modules.
inline constexpr DWORD kFetchKindMask = (1u << qk_clnt::skSection) | (1u << qk_clnt::skModule);  // 6
inline constexpr DWORD kFetchStreamClass = qk_ipc::scBrowsingClient;  // 5
inline constexpr DWORD kFetchStreamParameter = 3;
inline constexpr DWORD kFetchSetOptions = vnet::coCipher | vnet::coTimeouts;  // 0x401
inline constexpr DWORD kFetchTimerMs = 5000;
// How long a fetch waits for a silent server before it is given up: two
// periods of its watchdog. A scan's asker gives its own look-up time
// within these bounds (a section's polling pace); a fetch the browser
// starts by itself waits the longest.
inline constexpr DWORD kLongestLookUpMs = 2 * kFetchTimerMs;
inline constexpr DWORD kShortestLookUpMs = 1000;
// The fetches of one server under way at once, and the least time between
// the starts of two of them: a poll at the fastest pace waiting the
// longest keeps no more than these under way.
inline constexpr DWORD kMostFetchesOfAServer = kLongestLookUpMs / kShortestLookUpMs;
inline constexpr DWORD kLeastFetchSpacingMs = kShortestLookUpMs / 2;
// Section-value bits a query compares.
inline constexpr DWORD kQueryValueMask = 0x780F00;
// Stream class of the browser's remote-data streams.
inline constexpr vnet::TStreamClass kBrowserStreamClass = 10;
// The end of an address list in record 10.
inline constexpr std::uint32_t kEndOfList = qk_ipc::kEndOfFoundList;

class CNetworkBrowser;
class CNetSection;

class CNetServer : public qk_clnt::CServerListElem {
 public:
  CNetworkBrowser* browser = nullptr;
  DWORD refCount = 0;
  CNetSection* firstSection = nullptr;
  CNetSection* lastSection = nullptr;
  DWORD sectionCount = 0;
  DWORD kindMask = 0, attributeMask = 0;
  w32::in_addr resolved{};  // result place of a host-name look-up
  // Under the browser's lock: whether a fetch of the entry ended since its
  // fetches began from none under way (a query then answers from that end
  // and waits for no later fetch), and the number of the latest begun
  // fetch that the server answered.
  bool fetchEnded = false;
  std::uint64_t answeredFetch = 0;
  // Result place of the look-up of the address's host name: written by the
  // resolver, read on the browser's thread once the answer (1218) is
  // there, which sets the host name from it under the browser's lock.
  vdstr::TDStringA* lookedUpName = nullptr;

  void Done() override;
  void AddSection(CNetSection* section);
  void RemoveSection(CNetSection* section);
  // The host name's wide form, read under the browser's lock.
  std::u16string GetId() const;
  bool GetFirstSection(DWORD kinds, DWORD attributes, CNetSection*& out);
  void AddRef() { ++refCount; }
  // True when the count reaches 0.
  bool Release();
};

class CNetSection : public qk_clnt::CSection {
 public:
  CNetSection* nextSection = nullptr;

  std::u16string GetId() const { return qk_clnt::WideOf(name); }
  // Owner name, ".", name (the name alone without an owner name).
  std::u16string GetLongId() const;
  bool GetNextSection(CNetSection*& out);
};

class CNetElement : public qk_clnt::CElement {
 public:
  std::u16string GetId() const { return qk_clnt::WideOf(name); }
  DWORD GetAttribute() { return qk_clnt::stNotImplemented; }
  DWORD GetOPCAttribute() { return qk_clnt::stNotImplemented; }
  bool GetNextElement(CNetElement*&) { return false; }
};

// Receives records 10 of the browser's administration connection.
class CBrowserAdminFriend : public qk_ipc::CQKAdminProtocolFriend {
 public:
  CNetworkBrowser* browser = nullptr;
  void InitFinished(vnet::CBatchConnection* connection) override;
  void DataReceived(vnet::CBatchConnection* connection, std::uint8_t* record) override;
  void ConnectionClosed(vnet::CBatchConnection* connection) override;
};

// The instance a fetch reported (record 13) on its server: the sections
// the fetch reports after it (records 14) are reached through it.
struct TFetchedInstance {
  CNetServer* server = nullptr;
  qk_clnt::TQKServerDescriptor descriptor = qk_clnt::undefQKServerDesc;
};

// One fetch: connect to a server's administration port, enumerate its
// sections and modules, close. Releases itself after its end. A server
// that stays silent for the look-up time (its connection, or its answer)
// ends the fetch as failed.
class CSectionFetcher : public vnet::CConnection {
 public:
  CNetworkBrowser* browser = nullptr;
  CNetServer* entry = nullptr;
  // What this fetch was told so far (the connection's thread).
  TFetchedInstance instance;

  DWORD Init(CNetworkBrowser* owner, DWORD lookUpMs = kLongestLookUpMs);
  DWORD StartFetching(CNetServer* server);
  DWORD InitFinished() override;
  DWORD Timeout(DWORD timer) override;
  DWORD DataReceived(const std::uint8_t* data, DWORD length, DWORD remainder, DWORD& consumed) override;
  DWORD TerminateConnection(DWORD operation, DWORD code, bool report, bool sameThread) override;
  bool GetTimerDuration(DWORD timer, DWORD& milliseconds) override;

 private:
  void CheckDone(DWORD status);
  std::atomic<bool> done_{false};
  // A period of the watchdog: half the look-up time.
  DWORD timerMs_ = kFetchTimerMs;
};

// The arguments of a query.
struct TSectionQuery {
  std::uint32_t address = 0;  // network order; 0: any
  std::uint32_t mask = 0;
  DWORD value = 0;
  DWORD kind = qk_clnt::skSection;
  std::u16string ownerMask, nameMask;
  bool module = false;  // the one name mask matches name or owner name
  bool preferLocal = false, preferMostFetched = false, acceptUnconfirmed = false;
  CNetSection* best = nullptr;
  DWORD remembered = 0;
};

class CNetworkBrowser : public vwthread::CWorker {
 public:
  std::atomic<DWORD> state{0};
  w32::CRITICAL_SECTION cs{};
  qk_ipc::TUniqueId browseId = qk_ipc::undefUniqueId;
  qk_ipc::CBroadcastBrowser* broadcast = nullptr;
  CBrowserAdminFriend* adminFriend = nullptr;
  qk_ipc::CSingleConnection* admin = nullptr;
  DWORD discoveryCount = 0;
  vlist::CList retired;          // CNetServer
  vlist::CLockedList receivers;  // qk_ipc::CNotifyElem
  vlist::CLockedList servers;    // CNetServer
  vtree::CLockedAVLTree sections;  // CNetSection
  qk_adp::CADPStreamManager* streamManager = nullptr;
  // The installation id an own discovery browser announces.
  qk_ipc::TUniqueId installationId = qk_ipc::undefUniqueId;

  ~CNetworkBrowser() override;
  void Lock() { w32::EnterCriticalSection(&cs); }
  void Unlock() { w32::LeaveCriticalSection(&cs); }

  // --- Start and end ------------------------------------------------------------------
  DWORD Init(DWORD options, qk_ipc::CSingleConnection* connection, qk_ipc::CBroadcastBrowser* browser);
  bool ReceiveMsg(UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  void Finalize() override;
  virtual void Notify(DWORD event, void* object, DWORD value);
  virtual DWORD AllocateServer(CNetServer*& entry);
  virtual DWORD AllocateSection(CNetSection*& entry);
  virtual DWORD AllocateAndInitStreamManager(qk_adp::CADPStreamManager*& manager);

  // --- Addresses ----------------------------------------------------------------------
  void AddScannedIP(std::uint32_t address, bool flag);
  void AddScannedIPs(const std::uint32_t* addresses, DWORD count, bool flag);
  DWORD AddScannedFQDN(DWORD high, const char* name, bool flag, bool synchronous);
  bool IsScannedIP(std::uint32_t address);
  DWORD RemoveScannedIP(std::uint32_t address);
  DWORD RemoveScannedFQDN(DWORD high, const char* name, bool synchronous);
  void RegisterNotifyReceiver(w32::HWND window, UINT message);
  void ForgetNotifyReceiver(w32::HWND window, UINT message);
  bool GetFirstServer(CNetServer*& out);
  bool GetNextServer(CNetServer* server, CNetServer*& out);
  bool IsAddressLocal(std::uint32_t address);
  bool IsRangeLocal(std::uint32_t network, std::uint32_t mask);
  bool IsConnectionLocal(vnet::CConnection* connection);
  // An address event: of a list (begins, found, lost, ends).
  void IPAddressEvent(bool fromUser, DWORD event, const qk_ipc::CIPAddressListElem* report);
  void FetchServers();
  void AdjustDeadServers();

  // --- Scans and fetches ------------------------------------------------------------------
  // A round of fetches, all under way at once; lookUpMs is how long each
  // fetch waits for a silent server (kShortestLookUpMs to
  // kLongestLookUpMs), from this scan on, the fetches of the browser's own
  // rounds too (the fetches under way keep their time). A scan asked while
  // a round runs joins it: stRoundRunning.
  DWORD StartScan(bool request1, bool request2, bool local, DWORD lookUpMs = kLongestLookUpMs);
  void StartScanLocalNetwork();
  DWORD StartScanIP(std::uint32_t address, bool request, bool keep);
  DWORD StartScanFQDN() { return stNotSupported; }
  // Fetches the entry (null: every entry to fetch, a new round unless one
  // runs, which it joins: stRoundRunning). An entry whose fetch is under
  // way already is not fetched twice (stRoundRunning).
  DWORD FetchSections(CNetServer* entry);
  // A poll's look-up: another fetch of each entry of the address and mask
  // (network order; 0 fetches nothing), beside the fetches of it under
  // way, each waiting lookUpMs for a silent server; it joins the round
  // under way or opens one. Not for an entry whose fetch waits to start
  // or began less than kLeastFetchSpacingMs ago, nor past
  // kMostFetchesOfAServer under way. The count of fetches asked for.
  DWORD FetchAgain(std::uint32_t address, std::uint32_t mask, DWORD lookUpMs);
  void NotifyScanFinish();
  // Record 13 of a fetch of entry, kept in the fetch's instance; record 14
  // of the same fetch, of that instance.
  void NewFetchedQKServer(CNetServer* entry, const std::uint8_t* record, TFetchedInstance& instance);
  void AddFetchedSection(const TFetchedInstance& instance, const std::uint8_t* record);
  void SectionFetcherCheckDone(CSectionFetcher* f, CNetServer* entry, DWORD status);
  // Whether what a query of the address and mask (network order) finds may
  // still change in the round under way: the address list of the round is
  // awaited, or a server in the range is still to be fetched and none of
  // its fetches ended since they began. A query of any address (0) waits
  // for nothing.
  bool LookUpPending(std::uint32_t address, std::uint32_t mask);

  // --- Queries ----------------------------------------------------------------------------
  DWORD QuerySection(std::uint32_t address, std::uint32_t mask, DWORD value, DWORD ownerHigh, const char* ownerMask,
                     DWORD nameHigh, const char* nameMask, CNetSection*& out, bool unused, bool preferLocal,
                     bool preferMostFetched, bool acceptUnconfirmed);
  DWORD QueryModule(std::uint32_t address, std::uint32_t mask, DWORD nameHigh, const char* nameMask,
                    CNetSection*& out, bool unused, bool preferLocal, bool preferMostFetched, bool acceptUnconfirmed);
  bool MatchingCompare(TSectionQuery& query, CNetSection* section);

 private:
  bool csReady_ = false;
  std::atomic<bool> finalizing_{false};
  DWORD lookUpMs_ = kLongestLookUpMs;  // lock: the last scan's look-up time
  // Under the lock: the fetches under way; the entries whose fetch waits
  // for the browser's thread, where fetchers are made; whether a round
  // runs (its end is told once), and whether its address list is awaited
  // from the service or the discovery browser.
  struct TFetch {
    CSectionFetcher* fetcher = nullptr;
    CNetServer* entry = nullptr;
    std::uint64_t number = 0;  // in the order the fetches began
    DWORD began = 0;           // tick count
  };
  struct TQueuedFetch {
    CNetServer* entry = nullptr;
    DWORD lookUpMs = 0;  // 0: the last scan's
    DWORD queued = 0;    // tick count
  };
  std::vector<TFetch> fetchers_;
  std::vector<TQueuedFetch> queued_;
  std::uint64_t fetchNumber_ = 0;
  bool roundOpen_ = false;
  bool listAwaited_ = false;
  // Starts the fetches that wait (the browser's thread).
  void StartQueuedFetches();
  // Queues a fetch of the entry unless one is under way or waits; beside
  // (FetchAgain's) also while others run, within their bounds.
  bool QueueFetch(CNetServer* entry, bool beside = false, DWORD lookUpMs = 0);
  DWORD FetchesUnderWay(const CNetServer* entry) const;
  // Queues every entry to fetch whose fetch neither runs nor waits.
  void QueueFlaggedFetches();
  // The round ends once no fetch runs or waits (told once).
  void EndRoundWhenIdle();
  bool Fetching(const CNetServer* entry) const;
  DWORD options_ = 0;
  void SetFlags(DWORD set, DWORD clear);
  CNetServer* FindServer(std::uint32_t address);
  bool InList(CNetServer* entry);
  CNetServer* NewServer(std::uint32_t address, DWORD flags);
  // With nfLookUpNames: asks for the host name of a new entry's address.
  void LookUpName(CNetServer* entry);
  // The answer of LookUpName (message 1218).
  void NameOfAddressKnown(CNetServer* entry, DWORD status);
  // An own administration connection that closed: freed at Finalize.
  qk_ipc::CSingleConnection* closedAdmin_ = nullptr;
  friend class CBrowserAdminFriend;
  void RetireServer(CNetServer* entry);
  void LoseSectionsOf(CNetServer* entry, bool all);
  void BroadcastMode(bool browseNow);
  DWORD Query(TSectionQuery& q, CNetSection*& out);
  void EndRound();
};

// --- Module functions --------------------------------------------------------------------------
void Initialize();
void Cleanup();
void __INIT();
void __DONE();
void Init_();

}  // namespace qk_net

namespace qk_clnt {
void Init_();
}
