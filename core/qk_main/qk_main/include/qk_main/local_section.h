// The server side of a data section of this application: a local section
// serves its elements to the clients of other sections (remote sections of
// other processes through the remote-data server, remote sections of this
// project through in-process stubs). It answers element queries and
// matching, connects elements and attributes, pushes changed values at the
// end of each time step, marks elements in data-driven mode, writes values
// the clients send with their confirmations, and takes history requests.
// Beside it: the time-step tracker that makes it update its clients and the
// notifier that brings it history answers and alarm events.
//
// Ownership: the project manager's element tree owns the section; the
// section owns its tracker and notifier; the clients are the local
// element's (qk_main/elements.h).
// Threads: requests arrive on the threads that deliver them (network
// threads, or the caller of an in-process stub); time steps, phases and
// redundancy switches run on the GUI thread. Every request and every walk
// over the clients holds the engine's data-area lock and then the client
// list's lock, in that order, so that a client cannot be closed and freed
// under a running update.
// Errors: status codes of qk_err and of the remote-data protocol.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "qk_core/communicator.h"
#include "qk_expr/element.h"
#include "qk_expr/notifier.h"
#include "qk_expr/notify.h"
#include "qk_ipc/sync.h"
#include "qk_main/client_stubs.h"
#include "qk_main/stall_watch.h"
#include "qk_main/elements.h"
#include "qk_main/serializers.h"

namespace qk_expr {
class CDataElement;
}

namespace qk_main {

class CLocalSection;

// Synchronisation flags of a section and the names of its states.
inline constexpr DWORD syncPassive = 1u << 6;
inline constexpr DWORD syncActive = 1u << 7;
inline constexpr DWORD syncPassiveMark = 1u << 8;
inline constexpr char kSyncStateActive[] = "active";
inline constexpr char kSyncStatePassive[] = "passive";
inline constexpr char kSyncStateStarting[] = "starting";
// Events of the project that the redundancy reports.
enum TSyncEvent : DWORD {
  seSyncRun = 19,
  seSyncActive = 20,
  seSyncPassive = 21,
  seSyncStop = 22,
  seSyncForsake = 23,
};
// The opening state from which a passive section's remote section connects.
inline constexpr DWORD kPassiveOpeningState = 4;
// The event kind of an alarm event that forces the element's new value out.
inline constexpr DWORD kForcingAlarmEvent = qk_expr::aeConfirm;

// Kinds of the history notifications of the section's elements.
inline constexpr qk_expr::TDENotifyKind kHistoryValuesNotify = 2;
inline constexpr qk_expr::TDENotifyKind kHistoryRangeNotify = 3;

// Modes of UpdateClients (bits) and the modes its callers use.
inline constexpr DWORD umSendUnasked = 1u << 1;      // send without waiting for the client's request
inline constexpr DWORD umEmptyAnswer = 1u << 2;      // answer an empty update
inline constexpr DWORD umAllConnected = 1u << 3;     // every connected element
inline constexpr DWORD umEveryValue = 1u << 6;       // every value, changed or not
inline constexpr DWORD umNotYetConnected = 1u << 7;  // also a client still connecting
inline constexpr DWORD umClientAsked = 1u << 8;      // a client's request: answered even when no update starts
inline constexpr DWORD kUpdateAtConnect = 202;
inline constexpr DWORD kUpdateAtTimeStep = 49;
inline constexpr DWORD kUpdateOnCheck = 42 | umClientAsked;
inline constexpr DWORD kUpdateOfElements = 50;
// The requests of one client that wait for the end of the server's step
// at most; a flood beyond it is answered at once with an empty answer.
inline constexpr std::size_t kDeferredUpdatesHigh = 64;
inline constexpr DWORD kUpdateOnNotify = 4;

// Option and state bits of a client of a section (its handler's state word).
inline constexpr DWORD coServerDriven = 1u << 0;
inline constexpr DWORD coMarkingOn = 1u << 2;   // marking mode: this bit set ...
inline constexpr DWORD coMarkingOff = 1u << 4;  // ... and this one clear
inline constexpr DWORD coSectionAttributes = 1u << 5;
inline constexpr DWORD coAttributesFollow = 1u << 6;
inline constexpr DWORD coAlarms = 1u << 7;
inline constexpr DWORD csForcedUpdate = 1u << 16;

// Kind bits of the data section served (its Kind).
inline constexpr DWORD dskConstant = 1u << 8;
inline constexpr DWORD dskScheduled = 1u << 20;
inline constexpr DWORD dskArchive = 1u << 21;
inline constexpr DWORD dskAlarm = 1u << 22;
inline constexpr DWORD dskMarkable = 1u << 29;
// The section's scope bit that the section clears while it has no client.
inline constexpr DWORD kScopeHasClients = 1u << 2;
// The data-flow bit of a server-driven section.
inline constexpr DWORD kDataFlowServerDriven = 1u << 1;

// Options a client is opened with.
inline constexpr DWORD kOpenMarkable = 4;
inline constexpr DWORD kOpenScheduled = 8;
// The opened hint of a scheduled section: its schedule word.
inline constexpr DWORD kScheduleHintKind = 1;
// The longest name of the user of this computer in the opening hint.
inline constexpr DWORD kOpeningUserHigh = 31;

// Stages of cbConnected.
enum TConnectStage : DWORD {
  ccsElements = 1,
  ccsAttributesSent = 2,
  ccsFirstUpdate = 3,
  ccsAttributeStart = 4,
  ccsAttributesDone = 5,
  ccsConnected = 6,
};

// Kind bits of the streams a client sends.
inline constexpr DWORD kBitStreamKind = 1u << 1;  // connected sets
// A stream of written values: numbered values (with their confirmation ids).
inline constexpr DWORD kWrittenValuesKind = qk_clnt::skIndex | qk_clnt::skValues;
// Kind and type bits two elements must share to match.
inline constexpr DWORD kMatchKindMask = 0x047D8F00;
// The remote-use bits of an element a client connects (value, attributes),
// set on the element's RemoteUse word beside RTFlags (the element then
// stamps its changes of value and attributes).
inline constexpr DWORD kRemoteUseValue = qk_expr::rtfStoreChanges | qk_expr::rtfFlowWrites;
inline constexpr DWORD kRemoteUseAttributes = qk_expr::rtfTrackAttributes;

// Codes the section answers beyond qk_err's.
inline constexpr DWORD stNoChange = 0x61201471;       // end code of an empty update
inline constexpr DWORD stHistoryPending = 0x61201403;  // a history request was accepted

// The section's own attributes sent at connect, in this order, and the
// attributes never served to a client.
inline constexpr DWORD kSectionAttributesSent[] = {71, 72, 74, 75, 76, 77, 88, 89, 90, 91, 92, 93, 99, 100};
inline constexpr DWORD kPasswordAttribute = 77;
inline constexpr DWORD kArchivePasswordAttribute = 93;
inline constexpr DWORD kDsnAttribute = 75;
inline constexpr DWORD kUserNameAttribute = 76;
inline constexpr DWORD kArchiveDsnAttribute = 91;
inline constexpr DWORD kArchiveUserNameAttribute = 92;
inline constexpr DWORD kAttributesNeverServed[] = {22,  27,  28,  29,  42,  47,  66,  69,  70,  86,  87, 95,
                                                   96,  115, 116, 117, 118, 119, 120, 121, 122, 132};

// Ties a section to the kernel's time steps: at the end of each step the
// section sends the changed values to its clients.
class CCoreTracker : public qk_core::CTimeStepTracker {
 public:
  CLocalSection* Section = nullptr;
  // Stores the section and registers with the kernel of the section's
  // module (when it has one).
  void Init(CLocalSection* section);
  // Forgets the kernel, then ends the tracker.
  void Done() override;
  // Before the step: an active synchronised section that stood still
  // gives up its role first (CLocalSection::CheckActivityAfterStall).
  void TimeStepBegin() override;
  void TimeStepEnd() override;
  // Asks the kernel for a time step (marking mode); false without a kernel.
  bool RequestTimeStep();

 private:
  qk_core::CCore* core_ = nullptr;
};

// Receives the history answers and alarm events of the section's own
// elements and hands each to the section.
class CServerDENotifier : public qk_expr::CDataElementNotifyReceiver {
 public:
  CLocalSection* Section = nullptr;
  qk_expr::TReceiverHandle HistoryValues = qk_expr::kNoReceiver;  // kind 2
  qk_expr::TReceiverHandle HistoryRanges = qk_expr::kNoReceiver;  // kind 3
  qk_expr::TReceiverHandle AlarmEvents = qk_expr::kNoReceiver;    // kind 4

  void StartDENotifying(qk_expr::TDENotifyKind kind, bool immediate, void* data) override;
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement* element, void* data) override;
  void DENotified(qk_expr::TDENotifyKind kind) override;
};

class CLocalSection : public CLocalElement {
 public:
  CElementSerializer Elements;  // answers queries and matching (one at a time, under the locks)
  // The keep-alive credit of a synchronised section: the manager's check
  // every kKeepAlivePeriodMs takes one, an is-alive answer sets it to 1.
  DWORD KeepAliveCounter = 1;
  CCoreTracker* Tracker = nullptr;      // owned; none for a constant section
  CServerDENotifier* Notifier = nullptr;  // owned; made by the first history or alarm client
  std::atomic<bool> HasConnectedClients{false};
  // The kernel's step runs (StepBegins to StepEnds; written under the lock).
  std::atomic<bool> StepRuns{false};
  // The data section's data-flow word as the engine gives it (bit 1:
  // server-driven).
  DWORD DataFlow = 0;

  // Redundancy of a synchronised section: the synchronisation flags
  // (sync... bits; neither active nor passive: starting), the reason of
  // the last switch to passive, and the mirror of the passive flag.
  std::atomic<DWORD> SyncFlags{0};  // read by the connections' threads too
  DWORD PassiveReason = 0;
  bool Passive = false;
  // Set while the section holds the active role (from SyncSetActive until
  // SyncSetPassive begins), read on the threads that deliver writes.
  std::atomic<bool> ActiveRole{false};
  // Watches the process while the section is active.
  CStallWatch Stall;
  // The tick count of the service's latest keep-alive request for the
  // section (or of the switch to active), set on the manager's window
  // thread and read on the kernel's; and the longest silence of the
  // service that the active role outlasts (twice what the service forgives
  // the section; qk_srv::kSwitchedOff: any).
  std::atomic<DWORD> ServiceAsked{0};
  std::atomic<DWORD> ServiceSilenceLimitMs{qk_srv::kSwitchedOff};
  // The active section logged that its passive copy stopped taking the
  // values, and has not heard it take them again; the passive copy's
  // connection that connected last (compared, never followed).
  std::atomic<bool> PassiveCopyMissing{false};
  std::atomic<const CClientDataStub*> PassiveCopyStub{nullptr};
  // The synchronised sections of the module, this one among them, when
  // this section is synchronised (shared with the module; let go by Done).
  std::shared_ptr<CPairedSections> ModulePair;
  // The writes of clients this copy confirmed, active, while no passive
  // copy took its values, and when the first of them was (time_t; 0: none
  // since the copy turned active or a passive copy took the values).
  std::atomic<DWORD> AloneWrites{0};
  std::atomic<std::int64_t> AloneSince{0};
  // The remote section that takes the data from the active peer while this
  // one is passive (the manager's remote element of the same data
  // section), null when there is none.
  CRemoteElement* Remote = nullptr;

  // Turns the section active: the remote client closed, data flow local,
  // event 20, the state-change procedure. Active already: event 20 only.
  virtual void SyncSetActive();
  // Turns it passive (reason 0 asked for, else the keep-alive's failure):
  // clients closed with ecCloseDuringSetPassive, the module's clients too
  // (their calls go to the active copy), data flow from the peer,
  // the remote section opening, event 21, the state-change procedure.
  // Passive already: event 21 only.
  virtual void SyncSetPassive(DWORD reason);
  // Gives up the active role (event 23 with the code).
  void SyncForsake(DWORD code);
  // Before a time step of an active section: when this process stood still
  // longer than its service forgives a silence (the service may have
  // handed the role to the peer meanwhile), or its service has asked
  // nothing for longer than ServiceSilenceLimitMs (a service that hangs
  // cannot tell it whether the peer took over), the section turns passive
  // and gives the role up, before it runs a step as active; the service
  // then negotiates again. Nothing otherwise.
  void CheckActivityAfterStall();
  // The service asked whether the section is alive (window thread).
  void ServiceAskedAlive();
  // 0 when the section may apply and confirm a client's write (any
  // thread), else the error each write fails with: a section that is not
  // synchronised always may; a synchronised one only while it holds the
  // active role (else ecUnableToConnectPassiveSynchronizedSection) and has
  // neither stood still nor been left unasked by its service beyond what
  // the role outlasts (else ecPassiveSetDueToKeepAliveFailure: the checks
  // of CheckActivityAfterStall, which ends the role at the next step). A
  // copy that resumes after a stall thus applies none of the writes
  // waiting in its clients' connections: their writers were told they
  // failed, and the other copy may serve meanwhile.
  DWORD WriteRefusal() const;
  // The passive copy of the pair, a server-driven client of this section
  // while it holds the active role, stopped taking the values (its
  // connection left the keep-alive unanswered, or ended) or takes them
  // again (it answers again, or connected anew: PassiveCopyConnected):
  // each change is one line of the log, the section and the client named.
  // Only the copy's connection that connected last counts: an earlier one
  // whose end or silence comes after the copy connected anew (a link that
  // came back, where the old connection's end comes late) says nothing.
  // Any thread; the stub's own state and atomics only, no lock.
  void PassiveCopyLost(CClientDataStub* stub);
  void PassiveCopyBack(CClientDataStub* stub);
  void PassiveCopyConnected(CClientDataStub* stub);
  // A passive copy's module clients are closed with
  // ecCloseDuringSetPassive, so that their calls go to the active copy: at
  // once on the GUI thread (where the module's calls run), else posted
  // there (kMsgCloseStandbyModuleClients). Nothing while the section holds
  // the active role, or when it is not synchronised.
  void CloseModuleClients();
  // The active copy hands what changed to its passive copy (the
  // server-driven clients) now, not at the step's end: before a writer or
  // a caller hears that its write or call is done, the update has left the
  // process (it is sent on the calling thread). Nothing without such a
  // client. Any thread but one holding the section's or a connection's
  // locks.
  void HandChangesToPassiveCopy();
  // A client's writes the section confirmed (count), on the connection's
  // thread with the section's guard held: a synchronised section counts
  // those no passive copy takes. A copy that turns passive from active
  // says in one line of the log how many it confirmed so and since when:
  // the copy it then takes the values from overwrites them.
  void WritesConfirmed(DWORD count);
  // A client's alarm confirmation in three steps, each queued with the
  // manager; the middle one needs a time-stamp stream (else
  // ecGenericCompileError, nothing queued).
  DWORD clAlarmStartConfirmation(CClientDataStub* stub, DWORD requestId);
  DWORD clAlarmConfirm(CClientDataStub* stub, DWORD requestId, qk_clnt::CUTCStream* stamps);
  DWORD clAlarmConfirmed(CClientDataStub* stub, DWORD requestId);
  // An alarmed expression's element is sent again to its alarm clients.
  void PrepareForcedUpdateOfAlarmedExpression(qk_expr::CDataElement* element);

  // The local element with the module's compiler; the tracker unless the
  // data section is a constant section.
  void Init(CProjectManager* manager, CProjectElement* module, qk_expr::CDataElementSection* section,
            qk_comp::CCompiler* compiler);
  void Done() override;
  TProjectElementKind GetKind() override { return pekLocalSection; }
  bool SynchronizationActive() override { return (SyncFlags & syncActive) != 0; }
  DWORD RemapData() override;
  DWORD DataSatisfied() override { return 0; }
  DWORD Run() override;
  DWORD Stop(bool afterError) override;
  DWORD Open(DWORD argument, CLogInADPHandler* client) override;
  DWORD Disconnect(CLogInADPHandler* client) override;
  // Cancels the client's queued history requests, then the element's Close
  // (which frees a network client).
  DWORD Close(CLogInADPHandler* client, bool byServer, DWORD code, bool flag1, bool flag2) override;
  void rhmLastClientDisconnected() override;
  // The number of clients, listed and connected now, that asked for the
  // server-driven data flow (any thread; takes the client list's lock).
  DWORD ServerDrivenClients();

  // --- Requests of a client (the stub first; 0 or an error) -----------------------
  DWORD QueryElements(CClientDataStub* stub);
  DWORD StartQueryAndMatchElements(CClientDataStub* stub, DWORD count, bool exact);
  DWORD QueryAndMatchElements(CClientDataStub* stub, qk_clnt::CChunkedStream* stream);
  DWORD QueryAndMatchElementsDone(CClientDataStub* stub, DWORD code);
  DWORD Connect(CClientDataStub* stub, DWORD options);
  DWORD StartConnectElements(CClientDataStub* stub, DWORD options);
  DWORD ConnectElements(CClientDataStub* stub, qk_clnt::CBitStream* bits);
  DWORD ConnectElementsDone(CClientDataStub* stub);
  DWORD StartConnectAttributes(CClientDataStub* stub, const qk_clnt::TAttributeSet& mask);
  DWORD ConnectAttributes(CClientDataStub* stub, qk_clnt::CBitStream* bits);
  DWORD ConnectAttributesDone(CClientDataStub* stub);
  DWORD UpdateRequestNotify(CClientDataStub* stub);
  DWORD CheckUpdates(CClientDataStub* stub, DWORD requestId);
  DWORD StartCheckUpdatesOfElements(CClientDataStub* stub, DWORD requestId);
  DWORD CheckUpdatesOfElements(CClientDataStub* stub, DWORD requestId, qk_clnt::C2IndexStream* indexes);
  DWORD CheckUpdatesOfElementsDone(CClientDataStub* stub, DWORD requestId);
  DWORD StartUpdatingChangedData(CClientDataStub* stub, DWORD requestId);
  DWORD UpdateChangedData(CClientDataStub* stub, DWORD requestId, qk_clnt::CValueStream* values,
                          qk_clnt::CCommonStream* strings);
  DWORD ChangedDataUpdated(CClientDataStub* stub, DWORD requestId, DWORD code);
  // A history request: ecBadElementIndex for an element or array index
  // outside the section, else queued with the manager and stHistoryPending.
  DWORD cldbGetTableValue(CClientDataStub* stub, DWORD requestId, DWORD elementIndex, qk::INT arrayIndex,
                          const qk_def::CUTC& time, const qk_def::CUTC& rangeStart, const qk_def::CUTC& rangeEnd,
                          DWORD count, DWORD flags);

  // --- Server side ---------------------------------------------------------------------
  // The section's attributes to a client that asked for them (option bit 5).
  void UpdateSectionAttributes(CClientDataStub* stub);
  // Sends changes to one client (stub) or to every client (null); see the
  // um... bits. lock: take the data-area lock (the client list's is always
  // taken).
  void UpdateClients(bool lock, CClientDataStub* stub, DWORD requestId, DWORD mode);
  // The kernel's step begins and ends (kernel thread): while it runs, an
  // update a client asks for waits for the step's end, so that no update
  // carries values of a step half done. The end sends those updates, then
  // the step's changes to every client.
  void StepBegins();
  void StepEnds();
  DWORD FinishConnecting(CClientDataStub* stub, DWORD code);
  // A history notification of the notifier (kinds 2 and 3), for the
  // manager's queue.
  void dbServerNotify(qk_expr::TDENotifyKind kind, DWORD code, DWORD request, const qk_def::CUTC& first,
                      const qk_def::CUTC& last, qk_expr::CDataElement* element);
  // Alarm notifications of the notifier (kind 4), for the alarm clients
  // (a failing add stops the forwarding and is returned).
  void cbAlarmStartNotification();
  DWORD cbAlarmNotify(qk_expr::CDataElement* element, const qk_expr::TAlarmEventNotify* notify);
  void cbAlarmNotified();
  // Index width of update and write streams: 1, 2 or 4 bytes, and the
  // matching stream kind bits.
  DWORD GetStreamItemSize();
  DWORD GetStreamItemSizeKind();
  // The element of a section index, null beyond the section.
  qk_expr::CDataElement* ElementAt(DWORD index);

 protected:
  // Holds the data-area lock (when asked) and the client list's lock.
  class CGuard {
   public:
    CGuard(CLocalSection* section, bool dataArea);
    ~CGuard();
    CGuard(const CGuard&) = delete;
    CGuard& operator=(const CGuard&) = delete;

   private:
    CLocalSection* section_;
    w32::CRITICAL_SECTION* dataArea_ = nullptr;
  };
  w32::CRITICAL_SECTION* DataAreaLock();
  // The stub when it is a client of this section (the caller holds the
  // lock), else null.
  CClientDataStub* Listed(CClientDataStub* stub);
  bool IsMarkingMode(const CClientDataStub* stub) const;
  bool IsServerDrivenSection() const { return (DataFlow & kDataFlowServerDriven) != 0; }
  DWORD SectionKind() const;
  void ConnectBits(CClientDataStub* stub, qk_clnt::CBitStream* bits, bool attributes);
  // Prepares a client for an update; true when its update started.
  bool PrepareUpdate(CClientDataStub* stub, DWORD requestId, DWORD mode);
  // The answer that carries no values: nothing changed.
  static void AnswerEmpty(CClientDataStub* stub, DWORD requestId);
  // UpdateClients' work, with the section's locks (and for every client,
  // the clients' connection locks) held.
  void SendUpdates(CClientDataStub* stub, DWORD requestId, DWORD mode);
  // Runs send with the section's locks and every client's connection lock
  // held (trying the connection locks, and letting go a moment while one
  // is busy).
  template <class TSend>
  void WithClientConnections(TSend send);
  void SendElement(CClientDataStub* stub, qk_expr::CDataElement* element, DWORD index, DWORD mode);
  bool MarkConnected(CClientDataStub* stub);
};

}  // namespace qk_main
