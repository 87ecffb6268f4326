// Synchronisation of redundant servers: a synchronised section runs on
// several computers, one copy active and the others passive. The peer
// controller of every administration server agrees with the controllers of
// the other computers (TCP, the synchronisation port) which copy is active,
// by rank (primary, sibling, backup) and then by random numbers; it tells
// the local instance to make its copy active or passive (records 40, 39),
// watches the instance with keep-alives (51, 52) and hands activity over when
// the active copy or its computer fails. A peer whose service is lost
// (its connection ended) is not taken for a failed copy while the local
// copy still takes its values from a serving copy over its own connection
// (the keep-alive answer says so): the takeover waits until that
// connection is lost too, and then for the stall time while the service
// asks the peer's again (every connection between the computers may have
// been reset at once): a peer that answers tells its state. A peer
// without a connection is tried every stall time, a connect given up
// after it, so that copies whose link came back meet within seconds; an
// active copy's records come with a notice of how long it has been active,
// so that two active copies that meet journal the true length of their
// double activity. A copy given up for its silence is
// asked on and taken back into the pair when it answers; an active copy
// keeps its role against a copy that joins, and of two active copies that
// meet (a pair that was split) the one that turned active without word of
// its peer gives way to the one active before; the service's journal says
// when a pair has no backup.
//
// Threads: records from peers, connection changes and the timer ticks run
// on the controller's thread; NotifySyncEvent is called from the server's
// thread. Every entry point takes the server's table lock and then the
// controller's own lock (in that order, never the other), so sections,
// pairings and peer entries change under both.
//
// Ownership: the controller belongs to the server (CServer::Init makes it,
// CServer::Finalize ends it). Peer entries and pairings belong to the
// controller; sections and peer servers to the server's table, and a
// section leaves every list and pairing here (event 44, 49 or 50) before
// the server drops it; one already stopped is told again, so that it leaves
// the list of copies given up.
//
// Input: peers are untrusted. A record whose length is not its kind's ends
// the peer connection; names are read up to 63 units, terminated or not.
// Only peers that a local instance named have pairings: a connection from
// any other address gets an entry without pairings and changes nothing. A
// pair's peer is the one its copy's server list names, reached at that
// address or through the relay the service's settings name for it
// (QK_SYNC_RELAYS); any other process whose records name a section of this
// computer is refused: it gets no answer, changes no state, and the journal
// says so once for its address and the section.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ipclink/connection.h"
#include "qk/types.h"
#include "qk_ipc/module.h"
#include "qk_ipc/server.h"
#include "qk_ipc/streams.h"

namespace qk_srv {

using qk::DWORD;

// --- States of a synchronised section (TSyncState) --------------------------------------------
inline constexpr DWORD ssNone = 0;            // N_None
inline constexpr DWORD lsStarting = 1;        // L_Starting
inline constexpr DWORD lsStarted = 2;         // L_Started
inline constexpr DWORD nsNegotiate1 = 3;      // N_Negotiate_1
inline constexpr DWORD nsWaitNack1 = 4;       // N_Wait_NACK_1
inline constexpr DWORD nsPreActive = 5;       // N_PRE_Active
// 6 nsRequestedActive and 7 nsActive: server.h
inline constexpr DWORD nsPrePassive = 8;      // N_PRE_Passive
inline constexpr DWORD nsRequestedPassive = 9;  // N_REQ_Passive
inline constexpr DWORD nsPassive = 10;        // N_***_Passive
inline constexpr DWORD lsStopped = 11;        // L_Stopped
inline constexpr DWORD nsNegotiate2 = 12;     // N_Negotiate_2
inline constexpr DWORD nsWaitNack2 = 13;      // N_Wait_NACK_2
inline constexpr DWORD rsIsolated = 14;       // R_Isolated
inline constexpr DWORD rsDeny = 15;           // R_Deny
inline constexpr DWORD rsAllow = 16;          // R_Allow
inline constexpr DWORD rsSelf = 17;           // R_Self
inline constexpr DWORD rsAgain = 18;          // R_Again
inline constexpr DWORD kSyncStateCount = 19;
inline constexpr DWORD kStateNameWidth = 64;
extern const char stateNames[kSyncStateCount][kStateNameWidth];
// The name of a state; "?" outside the table.
const char* StateName(DWORD state);

// Rank bits of a section's attributes.
inline constexpr DWORD saPrimary = 1u << 26;
inline constexpr DWORD saSibling = 1u << 27;
inline constexpr DWORD saBackup = 1u << 28;

// The service's mark in the attributes its synchronisation records give for
// a section (never the instance's own attributes): the copy turned active
// while its pair may have been split (activeInSplit).
inline constexpr DWORD saActiveInSplit = 1u << 29;

// A countdown or setting that is switched off.
inline constexpr DWORD kSwitchedOff = 0xFFFFFFFF;

// --- Synchronisation records (TSyncData) -------------------------------------------------------
inline constexpr DWORD skNegotiationRequest = 0;
inline constexpr DWORD skStateNotification = 1;
inline constexpr DWORD skStateNotificationNamed = 2;
inline constexpr DWORD skNegotiationAnswer = 3;
// A record of the length of any other kind, which a service that does not
// know it reads and ignores: sent by a service whose copy is active just
// before a record of kinds 0 to 3 about it, on the same connection, with
// that record's cookie, the copy's negotiation number and state, and for
// how long the copy has been active (so that two active copies that meet
// tell on both sides for how long both were).
inline constexpr DWORD skActivityNotice = 4;

inline constexpr DWORD kSyncKindOffset = 0;
inline constexpr DWORD kSyncCookieOffset = 4;
inline constexpr DWORD kSyncNumberOffset = 8;
inline constexpr DWORD kSyncStateOffset = 12;
inline constexpr DWORD kSyncAttributesOffset = 16;
inline constexpr DWORD kSyncActiveForOffset = 16;  // kind 4, in place of the attributes
inline constexpr DWORD kSyncAddresseeOwnerOffset = 20;
inline constexpr DWORD kSyncResultOffset = 20;
inline constexpr DWORD kSyncAnswerNumberOffset = 24;
inline constexpr DWORD kSyncAddresseeNameOffset = 148;
inline constexpr DWORD kSyncSenderOwnerOffset = 276;
inline constexpr DWORD kSyncSenderNameOffset = 404;
inline constexpr DWORD kSyncLongLength = 532;   // kinds 0 and 2
inline constexpr DWORD kSyncNotifyLength = 276;  // kind 1
inline constexpr DWORD kSyncAnswerLength = 28;   // kind 3
inline constexpr DWORD kSyncOtherLength = 20;    // any other kind

DWORD GetSyncDataLen(DWORD kind);

struct TSyncData {
  DWORD kind = skNegotiationRequest;
  DWORD cookie = 0;  // kinds 1, 2: the value that identifies the sender's section
  DWORD number = 0;
  DWORD state = 0;
  DWORD attributes = 0;
  DWORD result = 0;        // kind 3
  DWORD answerNumber = 0;  // kind 3
  DWORD activeFor = 0;     // kind 4: ms, at most kLongestActiveFor
  std::u16string addresseeOwner, addresseeName;  // kinds 0, 1, 2
  std::u16string senderOwner, senderName;        // kinds 0, 2
};
inline constexpr DWORD kLongestActiveFor = 0xFFFFFFFE;
// Writes GetSyncDataLen(d.kind) bytes (names cut to 63 units).
void BuildSyncData(const TSyncData& d, std::uint8_t* record);
// False when length is not the kind's length.
bool ParseSyncData(const std::uint8_t* record, DWORD length, TSyncData& d);

// --- Settings (section "Service" of the machine settings) ----------------------------------------
inline constexpr DWORD kDefaultTickPeriod = 500;
inline constexpr DWORD kMinTickPeriod = 100;
inline constexpr DWORD kDefaultNegotiationTimeout = 4;
inline constexpr DWORD kDefaultSoftFailure = 3;
inline constexpr DWORD kDefaultCriticalFailure = 27;
inline constexpr DWORD kDefaultResume = 120;
inline constexpr DWORD kDefaultSyncDebug = 1;
extern const char regSyncTimerTick[];
extern const char regTimeoutTicks[];
extern const char regSoftThreshold[];
extern const char regCriticalThreshold[];
extern const char regResumeThreshold[];
extern const char regDebugInfo[];

struct TSyncSettings {
  DWORD tickPeriod = kDefaultTickPeriod;  // ms
  DWORD negotiationTimeout = kDefaultNegotiationTimeout;  // ticks; kSwitchedOff
  DWORD softFailure = kDefaultSoftFailure;
  DWORD criticalFailure = kDefaultCriticalFailure;
  DWORD resume = kDefaultResume;
  DWORD debugFlags = kDefaultSyncDebug;
};
// Reads the settings; `line` gets one "SYNC: CFG ..." line for each but the
// debug flags.
TSyncSettings ReadSyncSettings(const std::function<void(const std::string&)>& line);
// Ticks without an answer that a section's keep-alive forgives before it
// counts the soft-failure ticks down.
inline constexpr DWORD kKeepAliveGraceTicks = 2;
// The shortest silence of an instance (ms) after which its service may
// count it failed and hand the active role to a peer; kSwitchedOff when
// the soft failure is switched off.
inline DWORD KeepAliveFailureMs(const TSyncSettings& s) {
  if (s.softFailure == kSwitchedOff) return kSwitchedOff;
  return (kKeepAliveGraceTicks + s.softFailure - 1) * s.tickPeriod;
}
// The ticks for which a passive copy's service tries a lost peer service
// again before the copy takes over: the silence it forgives its copy (of
// the default soft failure where that is switched off).
inline DWORD PeerRetryTicks(const TSyncSettings& s) {
  return kKeepAliveGraceTicks + (s.softFailure == kSwitchedOff ? kDefaultSoftFailure : s.softFailure) - 1;
}
// The ticks between two rounds of connects to the peers without a
// connection (their services lost or never heard): the resume ticks, but
// at most PeerRetryTicks, so that copies whose link came back meet within
// seconds; kSwitchedOff with the resume.
inline DWORD PeerReconnectTicks(const TSyncSettings& s) {
  return s.resume == kSwitchedOff ? kSwitchedOff : std::min(s.resume, PeerRetryTicks(s));
}

// --- Rank decision ------------------------------------------------------------------------------------
struct TRankDecision {
  DWORD result = rsDeny;  // rsAgain, rsDeny or rsAllow
  bool forsake = false;   // the own copy gives up activity
};
// Of two active copies (a pair that was split) the one that was active
// before keeps the role: one marked saActiveInSplit gives way to one that is
// not, whatever their ranks. Otherwise the ranks decide, and where they are
// equal the peer's state counts: an active copy keeps the role against one
// that is not, and of two active copies the larger number keeps it.
TRankDecision DecideRank(DWORD ownAttributes, DWORD ownState, DWORD ownNumber, DWORD peerState, DWORD peerNumber,
                         DWORD peerAttributes);

// Of two copies whose services refuse each other's link (another release,
// another site key), which serves, by a rule both apply without talking:
// the copy of the older release (an older release serves beside what it
// cannot understand, the newer one holds back), of one release the pair's
// primary by the section's server list (role: kSyncRoleOffset); beside a
// peer that sent no hello of the site (no site key) a copy holds back.
// refusedPeer: vnet::TRefusedPeer. True: this copy holds back.
bool HoldsBackBesideRefusingPeer(std::uint8_t refusedPeer, DWORD role);
// The journal's text of such a peer (after "peer: ADDRESS "): why the
// link is refused, which copy serves, and what mends it (windowed: the
// upgrade window names the peer).
std::string RefusingPeerText(std::uint8_t refusedPeer, DWORD role, bool windowed = false);

// --- The controller -------------------------------------------------------------------------------
class CPeerController;
class CPeerConnection;
inline constexpr vnet::TStreamClass kPeerStreamClass = 8;
inline constexpr qk::UINT kSyncTimerId = 558;
// Private message of the controller's window: connect the peers asked for.
inline constexpr qk::UINT cmConnectPeers = 1297;

// Events of NotifySyncEvent.
inline constexpr DWORD seRegistered = qk_ipc::aiSectionRegistered;           // 38
inline constexpr DWORD sePassiveAcknowledged = qk_ipc::aiPassiveAcknowledged;  // 41
inline constexpr DWORD seActiveAcknowledged = qk_ipc::aiActiveAcknowledged;    // 42
inline constexpr DWORD seStarted = qk_ipc::aiSectionStarted;                 // 43
inline constexpr DWORD seStopped = qk_ipc::aiSectionStopped;                 // 44
inline constexpr DWORD seAttach = qk_ipc::aiPeerAttached;                    // 45
inline constexpr DWORD seDetach = qk_ipc::aiPeerDetached;                    // 46
inline constexpr DWORD seSyncError = qk_ipc::aiSyncError;                    // 47
inline constexpr DWORD seFailure = qk_ipc::aiSyncFailure;                    // 48
inline constexpr DWORD seCriticalFailure = qk_ipc::aiSyncCriticalFailure;    // 49
inline constexpr DWORD seCriticalError = qk_ipc::aiSyncCriticalError;        // 50
inline constexpr DWORD seKeepAlive = qk_ipc::aiKeepAlive;                    // 51
inline constexpr DWORD seKeepAliveAnswer = qk_ipc::aiKeepAliveAnswer;        // 52

// The value of a keep-alive answer (52): bit 0 while the copy is passive
// and connected to a serving copy, whose values it takes; bit 1 once it has
// taken a serving copy's values since it started (its connection's
// elements were matched). A passive copy also answers, unasked, as its
// connection to the serving copy comes up.
inline constexpr DWORD kaReadsServingCopy = 1;
inline constexpr DWORD kaTookServingValues = 2;

// A pairing: a published section and one of its peer servers.
struct CSyncServerCRListElem {
  CProjectElementListElem* section = nullptr;
  CSyncServerListElem* server = nullptr;
  DWORD cookie = 0;  // unique and not 0
  CPeerConnection* referenced = nullptr;  // the connection this pairing holds a reference of
};

// The peer entry of one remote computer.
struct CIPTreeElem {
  std::uint32_t address = 0xFFFFFFFF;  // network order
  CPeerConnection* connection = nullptr;
  CPeerConnection* second = nullptr;  // the incoming one for this computer, else the same
  std::vector<CSyncServerCRListElem*> pairings;
};

class CPeerConnection : public vnet::CConnection {
 public:
  CPeerController* controller = nullptr;  // set when made, before the connection runs
  CIPTreeElem* entry = nullptr;  // under the controller's locks
  bool incoming = false;

  DWORD CreateSocket() override;
  // A connect waits at most the controller's stall time.
  bool GetTimerDuration(DWORD timer, DWORD& milliseconds) override;
  // Records given before the handshake is over are not sent: once it is,
  // the controller asks anew (ConnectionReady).
  DWORD InitFinished() override;
  void SendRecord(const std::uint8_t* record, DWORD length);
  DWORD DataReceived(const std::uint8_t* data, DWORD length, DWORD remainder,
                     DWORD& consumed) override;
  // Kinds 0, 1 and 2 (1 or 2 by the section's result, 2 always when named)
  // about the section to the peer server; kind 3 in answer to a request.
  void Notify(bool request, CProjectElementListElem* section, CSyncServerListElem* server,
              DWORD cookie, bool named = false);
  // The answer tells the section's state; a copy that gives way to the
  // request tells the state it had when the request came (state).
  void Response(CProjectElementListElem* section, DWORD cookie, DWORD number, DWORD result, DWORD state);

  // The last activity notice (kind 4) that came on this connection, under
  // the controller's locks: the sender's negotiation number, and when its
  // copy turned active by this computer's clock (0: none came).
  DWORD noticedNumber = 0;
  std::uint64_t noticedActiveSince = 0;

 private:
  // Kind 4 before a record about the section that tells its copy active
  // (state).
  void NoticeActivity(CProjectElementListElem* section, DWORD cookie, DWORD state);
  std::mutex heldLock_;
  bool ready_ = false;
  bool given_ = false;  // a record came before the handshake was over
};

class CPeerController : public qk_ipc::CStreamManager {
 public:
  CServer* server = nullptr;
  TSyncSettings settings;
  // Ticks to the next round of connects to the peers without a connection
  // (PeerReconnectTicks).
  DWORD resumeCountdown = kDefaultResume;
  // The port this controller listens on and the port of its peers: the
  // synchronisation port, unless set before Init.
  DWORD listenPort = 0;
  DWORD peerPort = 0;
  // The relays of the peers (the service's settings, taken by Init).
  std::vector<qk_ipc::TSyncRelay> relays;

  ~CPeerController() override;
  // Server may be null (a controller driven directly).
  DWORD Init(CServer* owner);
  void Done() override;
  void ThreadInitialize() override;
  void ThreadFinalize() override;
  bool ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam,
                  qk::LRESULT& result) override;

  DWORD AllocateStream(vnet::CConnection*& connection) override;
  DWORD AttachAction(DWORD key, bool isNew, bool connectNow, const qk_ipc::TUniqueId& owner,
                     vnet::CConnection* connection) override;
  DWORD DetachAction(DWORD key, bool lastUser, bool notify, vnet::CConnection* connection) override;
  // A connection came up after records were given to it: instead of them
  // (which may be stale), each section paired with its peer asks anew.
  void ConnectionReady(CPeerConnection* connection);

  // An event of the instance (or of this controller) about a section.
  void NotifySyncEvent(DWORD event, CProjectElementListElem* section, DWORD value);
  // A record of a peer; 0 or the status (stNoPeerEntry, stNoPendingNegotiation).
  DWORD ProcessRemoteEvent(CPeerConnection* connection, const TSyncData& record);
  // One timer tick.
  void Tick();

  // The decision steps (public for their tests).
  void StartNegotiate(CProjectElementListElem* s, DWORD state, bool sendNow);
  void NegotiationDone(CProjectElementListElem* s, CSyncServerCRListElem* pairing, bool timeout,
                       bool removeFromList);
  void ServerNegotiationDone(CSyncServerCRListElem* pairing);
  void SendSyncRequest(CProjectElementListElem* s);
  void NotifyState(CProjectElementListElem* s);
  void CountTakeoverAndCandidateFlag(CProjectElementListElem* s, bool& takeover, bool& candidate);
  void CheckAndUndertakeIfNeeded(CProjectElementListElem* s, DWORD peerPreviousState,
                                 CSyncServerListElem* peer);
  DWORD CheckAndForsakeIfNeeded(bool doNotForsake, CProjectElementListElem* s, DWORD peerState, DWORD peerNumber,
                                DWORD peerAttributes);
  void ForsakeActiveState(CProjectElementListElem* s, DWORD newState);
  void RegisterRunningSection(CProjectElementListElem* s);
  void ForgetRunningSection(CProjectElementListElem* s);
  bool IsNegotiating(CProjectElementListElem* s);
  // Whether the negotiation of the section, timed out, waits on for a peer
  // whose service is connected and has not answered: its copy may serve,
  // and gives the role up by itself only after twice the silence a service
  // forgives it.
  bool WaitsForSilentPeer(CProjectElementListElem* s);
  bool IsRunning(CProjectElementListElem* s);
  CSyncServerCRListElem* FindPairing(DWORD cookie);
  // The entry of a peer address (network order), or null.
  CIPTreeElem* PeerEntry(std::uint32_t address);
  // Takes the server's table lock (when there is a server), then the own lock.
  void Lock();
  void Unlock();

 protected:
  // A record to the section's instance (39, 40, 47, 50, 51); the section
  // handle at 12, the value at 16 for the 20-byte ones.
  virtual void SendToInstance(CProjectElementListElem* s, DWORD adminId, DWORD value);
  // The own section of kind 1 with the names (among all instances).
  virtual bool FindOwnSection(const std::u16string& name, const std::u16string& ownerName,
                              CProjectElementListElem*& s);
  // A record to a peer controller (queued immediate).
  virtual void SendToPeer(CPeerConnection* connection, const TSyncData& record);
  // Gets (and connects) the stream to a peer address for the section key
  // (0: every pairing of the address). Runs on the controller's thread with
  // no lock held: a new connection joins a worker thread, which may be
  // waiting for these locks.
  virtual void ConnectPeer(DWORD key, std::uint32_t address);
  // Asks the controller's thread to connect (any thread, locks held or not).
  void RequestConnect(DWORD key, std::uint32_t address);
  // The random number of a negotiation.
  virtual DWORD NewNegotiationNumber();
  // A debug line (written with QK_DEBUG).
  virtual void LogOutput(const std::string& line);
  // A line of the service's event log (warning): what leaves a pair
  // without its backup and what gives it back.
  virtual void LogJournal(const std::string& line);

 private:
  friend class CPeerConnection;
  void LogSection(CProjectElementListElem* s, const std::string& text, DWORD state = kSwitchedOff);
  void LogPeer(CProjectElementListElem* s, CSyncServerListElem* peer, const std::string& text,
               DWORD state = kSwitchedOff);
  void StopSection(CProjectElementListElem* s, DWORD event, DWORD value);
  void RegisterSection(CProjectElementListElem* s);
  void RegisterSyncTimeout(CProjectElementListElem* s);
  // The section's attributes as its records give them (saActiveInSplit).
  static DWORD RecordAttributes(const CProjectElementListElem* s);
  // Whether a peer's service of the section is lost or was never heard.
  static bool PeerUnknown(const CProjectElementListElem* s);
  // An active copy whose every peer speaks and none is active serves the
  // whole pair again: activeInSplit ends.
  static void SplitOverIfWhole(CProjectElementListElem* s);
  void ProcessRequest(CPeerConnection* c, const TSyncData& r);
  void ProcessAnswer(CPeerConnection* c, const TSyncData& r, DWORD& status);
  void ProcessNotification(CPeerConnection* c, const TSyncData& r);
  // A connection from an address no instance named joins the entry of the
  // peer its record names (the one whose pairing pairs the addressed
  // section with the sender) only when it comes from the relay the
  // settings name for that peer; every other stays a stranger's.
  void JoinNamedPeer(CPeerConnection* c, const TSyncData& r);
  // Whether a record of a stranger's connection (from the address) names a
  // registered synchronised section of this computer, and is then refused:
  // left unanswered, journaled once for the address and the section. A
  // record of a section not registered yet is kept for its registration.
  bool RefuseStranger(std::uint32_t address, const TSyncData& r);
  void KeepBeforeRegistration(std::uint32_t address, const TSyncData& r);
  // The section registered: the strangers' records kept for it are refused
  // now (journaled as if they came now).
  void RefuseKeptStrangers(CProjectElementListElem* s);
  void KeepAliveTick(CProjectElementListElem* s);
  // Connects to the section's lost peer services that have no connection;
  // with ask, asks again on one that is up.
  void TryLostPeersAgain(CProjectElementListElem* s, bool ask);
  // A tick of a try of the lost peer services under way: asked again while
  // no connection is up, and once the try's time is over without an
  // answer, the takeover goes on.
  void RetryTick(CProjectElementListElem* s);
  // The record from the connection about the peer's copy with the
  // negotiation number: when that copy turned active, as its activity
  // notice told (0: not told).
  static std::uint64_t NoticedActiveSince(const CPeerConnection* c, DWORD number);
  // After a try of a lost peer service that the peer answered: a passive
  // copy whose peer is not active decides as at a takeover check.
  void AfterPeerTried(CProjectElementListElem* s, bool tried);
  // A copy whose instance stopped answering keep-alives: the section is
  // stopped, but its instance is still asked every tick, and the first
  // answer takes it back into the pair (negotiated anew, as at its start).
  void GiveUp(CProjectElementListElem* s);
  bool IsGivenUp(CProjectElementListElem* s);
  void ForgetGivenUp(CProjectElementListElem* s);
  void TakeBack(CProjectElementListElem* s);
  // The journal's line when the own copy serves without its peer.
  void LogWithoutBackup(CProjectElementListElem* s, CSyncServerListElem* peer, const std::string& why);
  // The journal's line, once a meeting, when the own copy is active and the
  // peer, last known otherwise, tells it is active too (a pair that was
  // split): for how long both were, as far as this service can tell.
  void LogTwoActive(CProjectElementListElem* s, CSyncServerListElem* peer, DWORD previous, DWORD peerState);
  std::string SectionLine(CProjectElementListElem* s, const std::string& text, DWORD state = kSwitchedOff);
  CIPTreeElem* EntryOf(std::uint32_t address, bool create);
  std::uint32_t PeerAddressOf(std::uint32_t published) const;
  bool IsThisComputer(std::uint32_t address) const;
  // Whether the settings name the address (network order) as the relay of
  // the peer at the address peer.
  bool IsRelayOf(std::uint32_t address, std::uint32_t peer) const;
  void DropEntryIfUnused(CIPTreeElem* e);
  // Drops every peer entry and pairing and empties the lists.
  void DisposePeers();

  std::recursive_mutex lock_;
  std::mutex connectLock_;
  std::vector<std::pair<DWORD, std::uint32_t>> connects_;  // under connectLock_
  std::map<std::uint32_t, CIPTreeElem*> peers_;  // by address, network order
  std::vector<CProjectElementListElem*> negotiating_, running_, givenUp_;
  // The strangers refused so far: their address and the section's owner
  // and name, each journaled once (at most kMaxRefusedStrangers of them).
  std::set<std::tuple<std::uint32_t, std::u16string, std::u16string>> refused_;
  // Strangers' records of sections not registered yet, one a stranger and
  // section (at most kMaxRefusedStrangers of them).
  std::vector<std::pair<std::uint32_t, TSyncData>> beforeRegistration_;
  qk::UINT_PTR timer_ = 0;
};

}  // namespace qk_srv
