// The four kinds of project elements as the project manager makes them:
// local modules and local sections (served to remote clients), remote
// modules and remote sections (mirrors of elements served elsewhere). This
// file gives each kind its flags, its kind number and what the manager
// stores in it; serving, opening and mirroring are added by their own
// modules.
//
// Ownership: the manager's element tree owns the elements (made with
// utilkit::StorageNew, ended by Done). A local module owns its compiler.
// Threads: the manager's window thread. Errors: status codes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "qk_expr/runtime_links.h"
#include "qk_main/project.h"
#include "qk_net/lwarray.h"
#include "w32/sync.h"

namespace qk_vinst {
class CInstrument;
}
namespace qk_clnt {
class CCommonStream;
class CChunkedStream;
class CValueArrayStream;
class CADPHandler;
}
namespace qk_expr {
class CServerListElem;
}

namespace qk_main {

// One step of a remote element's opening on the manager's window: wParam
// the opening state, lParam the element.
inline constexpr qk::UINT kMsgOpeningStep = 1539;

// The client of a remote-data connection that opens a local element.
class CLogInADPHandler;
class CRPCNameSerializer;
class CRPCServerValueSerializer;
class CRPCServerStackElem;
class CClientCodeStub;
class CGrantedMethods;

// Hint kind of a login hint (DataHint) and its codes.
inline constexpr DWORD kLoginHintKind = 1;
enum TLoginHintCode : DWORD {
  lhCurrentUser = 1,
  lhLoggedIn = 2,
  lhLoginFailed = 3,
  lhLoggedOut = 4,
};
// Verdict of an access check that refuses (also a refused connection kind).
inline constexpr DWORD kAccessDenied = 5;
// Bits of the access flags word (a module's scope, a section's scope).
inline constexpr DWORD afSynchronizedSection = 1u << 25;
inline constexpr DWORD afRemoteInProcessClients = 1u << 14;  // kind 10 from elsewhere
inline constexpr DWORD afRemoteBrowsingClients = 1u << 30;   // kind 12 from elsewhere
// Connection kinds (the stream class of the client's connection).
inline constexpr DWORD kConnectionProject = 10;
inline constexpr DWORD kConnectionBrowsing = 12;
inline constexpr DWORD kConnectionRefused = 13;

// The user manager's check of a client's name and password: the user's
// level, or kNoUserLevel for a name the list does not hold or a wrong
// password. The user manager installs it while it exists (null: there is
// none); may be called from network threads. The previous one is returned.
using TUserValidator = DWORD (*)(const char* name, const char* password);
// A client the data server refused: a line of the error list with its
// address (network order), the user name it gave (never a password) and
// why; refusals of one address are folded into a line a minute. Any thread.
void LogClientRefusal(std::uint32_t address, const char* user, const char* why);
// A client's login that the guess brake held and that was never checked
// (the client left first, or answered again meanwhile): counted with the
// refusals of its address, as held. Any thread.
void LogClientHeldLogin(std::uint32_t address, const char* user);
// Writes the counts of the refusals folded so far (the data server stops).
void FlushClientRefusals();
inline constexpr const char* kRefusedLogin = "unknown user or wrong password";
inline constexpr const char* kHeldLogin = "login held while guesses are slowed, never checked";
TUserValidator SetUserValidator(TUserValidator validator);
TUserValidator GetUserValidator();
// The user list changed for these names ("root": the administrator's
// password): every network client of the served elements that logged in
// as one of them is validated again with the name and password it gave,
// and one the list no longer admits (removed, or its password changed) is
// closed with qk_err::resIN_Denied and a line in the error list. GUI
// thread.
void RecheckClientLogins(const std::vector<std::string>& names);

class CLocalElement;

// Connection locks held together for one walk of an element's clients;
// let go when this ends. Not shared between threads.
class CHeldConnections {
 public:
  CHeldConnections() = default;
  CHeldConnections(const CHeldConnections&) = delete;
  CHeldConnections& operator=(const CHeldConnections&) = delete;
  ~CHeldConnections() { Release(); }
  void Release();

 private:
  friend class CLocalElement;
  std::vector<w32::CRITICAL_SECTION*> locks_;
};

// Milliseconds a walk of the clients pauses when a client's connection is
// busy (its thread may be waiting for the element's lock).
inline constexpr DWORD kBusyConnectionBackOff = 1;

// An element served by this process: it keeps the clients that opened it
// (in admission order, under its lock), admits them, closes and
// disconnects them and passes login hints.
//
// Threads: Open, Close, Disconnect, DataHint and LookupClient may run on
// network threads; every other operation on the GUI thread. The client
// list is read and changed only under the lock (Enter/Leave); the
// callbacks of Close, Disconnect and CloseAllClients run with it held, but
// CloseAllClients ends the clients it took off the list only after it let
// the lock go (ending waits for a connection's call into the client).
// Lock order: the expression engine's data-area lock before this lock;
// a connection's call into a client (its stream's call lock) before it. A
// connection's thread holds the connection's lock while it hands a
// client's request to the element, so sends to every client that start
// under this lock take the clients' connection locks together first, by
// trying only (TryHoldClientConnections), and back off when one is busy.
class CLocalElement : public CProjectElement {
 public:
  qk_def::CLWArray Clients;  // CLogInADPHandler*, guarded by Lock
  w32::CRITICAL_SECTION* Lock = nullptr;

  CLocalElement() { ElementFlags |= efLocal; }
  // The project element part, the compiler, and the lock when none exists.
  void Init(CProjectManager* manager, CProjectElement* module, qk_expr::CDataElementSection* section,
            qk_comp::CCompiler* compiler);
  // Closes every client with code 0, deletes the lock, ends the element.
  void Done() override;
  qk_comp::CCompiler* GetCompiler() override { return PCompiler; }
  // Closes every client with code 0; 0.
  DWORD Stop(bool afterError) override;

  // Admits a client (argument: what the client sent, passed to its
  // authorise callback). 0, vnet::stAskAuthorization (the client was asked
  // to log in), qk_err::ecClientAlreadyExists, or the refusing verdict
  // (the client is then closed, and a network client freed).
  virtual DWORD Open(DWORD argument, CLogInADPHandler* client);
  // Removes the client and ends it (cbClosed, Done, and a network client
  // is freed); qk_err::ecUnknownClient for one that is not a client unless
  // byServer.
  virtual DWORD Close(CLogInADPHandler* client, bool byServer, DWORD code, bool flag1, bool flag2);
  // A hint from a client: only login hints are read; 0.
  virtual DWORD DataHint(CLogInADPHandler* client, DWORD kind, const qk::BYTE* data, DWORD length);
  // The client's disconnect: its cbDisconnected result, or
  // qk_err::ecUnknownClient. The client stays listed until closed.
  virtual DWORD Disconnect(CLogInADPHandler* client);
  // No connected client remains.
  virtual void rhmLastClientDisconnected() {}

  // 0 allowed, kAccessDenied, or ecUnableToConnectPassiveSynchronizedSection;
  // a refusal's reason in why, when given (a text for the log).
  DWORD CheckAccessToSection(CLogInADPHandler* client, DWORD accessFlags, bool& needLogin,
                             const char** why = nullptr);
  // Whether the handler is a client (under the lock).
  bool LookupClient(CLogInADPHandler* client);
  void CloseAllClients(DWORD code);
  // RecheckClientLogins for this element's clients.
  void RecheckLogins(const std::vector<std::string>& names, TUserValidator validator);
  // Sends a login hint (code, name) to the target, or to every client.
  // Takes the lock itself; never called with it held.
  void NotifyClientsAboutLogin(DWORD hintCode, CLogInADPHandler* target, const char* name);
  // With the lock held: tries the connection lock of every network client
  // (the lock its answers are sent under; a client of this process has
  // none) and keeps them in held. False, with none held, when one is busy:
  // the caller lets go of its own locks for kBusyConnectionBackOff and
  // tries again.
  bool TryHoldClientConnections(CHeldConnections& held);
  void Enter();
  void Leave();

 protected:
  // The access flags of the element: the module's scope for a module,
  // else the section's scope.
  virtual DWORD AccessFlags();
  // Whether a synchronised section is active (a local section answers).
  virtual bool SynchronizationActive() { return true; }
  // The client list without the lock (the caller holds it).
  bool IsClientLocked(CLogInADPHandler* client) const;

 private:
  // Enter, holding every client's connection lock too (tried, and tried
  // again after a back-off while one is busy).
  void EnterHoldingClientConnections(CHeldConnections& held);
  // Ends clients taken off the list, after the lock was let go.
  void EndClosedClients(const std::vector<CLogInADPHandler*>& closed);
};

// States of a remote element's opening automaton.
enum TRemoteElementOpeningState : DWORD {
  reosStart = 0,
  reosRestart = 1,
  reosReopen = 2,
  reosRetry = 3,
  reosRetryPassive = 4,
  reosFailed = 5,
  reosSelectServer = 6,
  reosQueryServer = 7,
  reosOpenLocalServer = 8,
  reosOpenRemoteServer = 9,
  reosWaitOpened = 11,
  reosPolling = 12,
  reosOpened = 13,
  reosConnect = 14,
  reosWaitConnected = 15,
  reosNoServer = 16,
  reosConnected = 17,
};

// Connection marks of a remote element, kept in StateFlags of the element
// and, identically, of its section. Both words are written on the
// manager's window thread only: a connection's thread hands its marks over
// (MarkFromConnection) and the window thread sets them.
inline constexpr DWORD cmOpened = 1u << 0;     // the server's element list is known
inline constexpr DWORD cmConnected = 1u << 1;  // connected to the server
// Phase-state bits a remote element reads: its remote calls are remapped,
// it runs.
inline constexpr DWORD psRPCRemapped = 1u << 9;
inline constexpr DWORD psRunning = 1u << 11;
// Characters of a name in a login hint (without its final 0).
inline constexpr DWORD kLoginHintNameMax = 63;
// The least time an opening waits for a network server that does not
// answer (ms).
inline constexpr DWORD kLeastOpeningWaitMs = 2000;
// The longest time the application's start waits for the look-up and the
// opening of a section that is not required (ms): a service that takes
// the look-up's connection and never answers holds the look-up for many
// seconds, a data server that does so the opening for its input time-out.
inline constexpr DWORD kStartLookUpWaitMs = 1000;
// A server that refuses the login a section gives refuses it at every
// poll (a level its access list refuses stays so): each refusal in a row
// doubles the wait of the section's next poll, up to this many times its
// polling delay.
inline constexpr DWORD kMostRefusedLoginSlowing = 8;

// An element mirrored from a server elsewhere: it chooses a server from
// its section's server list, opens it (in this process or through the
// network browser), connects, keeps one connection handler and reopens
// after a loss. Everything is one state machine, the opening automaton;
// the phases only start and poll it. Subclasses give the concrete steps
// (the rhm... operations).
//
// Ownership: the handler is owned; the server list is the section's and
// the compiler the owning module's. Threads: the automaton, the phases and
// ProcessAsynchronousNetworkError run on the manager's window thread; the
// cb... callbacks may come from network threads and only run rhm steps,
// hand marks over and post. Errors: status codes (0, qk_err::ecCompileProjectWait pending, or
// an error).
class CRemoteElement : public CProjectElement {
 public:
  TRemoteElementOpeningState OpeningState = reosStart;
  qk_expr::CServerListElem* PCurrentServer = nullptr;
  qk_clnt::CADPHandler* Handler = nullptr;  // owned (new/delete)

  CRemoteElement() { ElementFlags |= efRemote | efConnectInRemapCode; }

  // The base Init, the section's kind bits 15 to 26, the owning module's
  // compiler and the section's server list.
  void Init(CProjectManager* manager, CProjectElement* owner, qk_expr::CDataElementSection* section);
  // Ends and frees the handler, then the base Done.
  void Done() override;
  qk_comp::CCompiler* GetCompiler() override { return PCompiler; }
  DWORD DataCompiled() override;
  DWORD RemapCode() override;
  DWORD CodeSatisfied() override;
  // Closes the connection; the stop is prepared once the server answered
  // the close (or nothing was open), or once the manager's wait for the
  // answer ended (LeaveUnansweredClose).
  DWORD PrepareStop(bool afterError) override;
  DWORD IsStopPrepared() override;
  // The stop's close is still unanswered when the wait for it ends: the
  // connection is left without the answer (a silent server gives none).
  void LeaveUnansweredClose();
  // A network server left as one whose connection ended, with the code
  // (any thread that serves the run): the handler forgets its opening and
  // connection, and the manager's thread marks the server failed and opens
  // the next one of the list. Nothing for any other handler.
  void LeaveConnection(DWORD code);
  void ProcessAsynchronousNetworkError(DWORD code, bool closedByServer, bool terminated) override;

  // One step of the opening automaton: check (a completion poll), then the
  // requested state (0: go on from the current one).
  virtual DWORD OpeningAutomaton(DWORD check, DWORD state);
  // Continues the opening on the manager's thread (any thread): an error
  // goes to NotifyAsynchronousError; otherwise a scan is asked for when a
  // rescan flag is set, and kMsgOpeningStep is posted with the state and
  // this element.
  virtual void ProceedWithOpening(DWORD state, DWORD rescanAll, DWORD rescanThis, DWORD error);

  // Phase 4: connect (when the element has elements) / wait for it.
  DWORD StartConnect();
  DWORD IsConnected();

  // The connection (the handler's requests).
  DWORD clClose();
  DWORD clDisconnect();
  // Callbacks of the connection.
  DWORD cbOpened(void* first, void* second);
  DWORD cbConnected(DWORD result, DWORD kind);
  DWORD cbClosed(bool closedByServer, bool terminated, DWORD code);
  DWORD cbDisconnected() { return 0; }

  // Sends the server a login hint (kind: TLoginHintCode). The password
  // goes into the hint only for lhLoggedIn; it is never logged.
  DWORD NotifyServerAboutLogin(DWORD loginKind, DWORD userHigh, const char* user, DWORD passwordHigh,
                               const char* password);

  // Server choice: 0 with PCurrentServer chosen, ecNoServerDefined,
  // ecAutomaticSelectionDisabledAndNoServerIsPrepared or
  // ecNoNextServerAvailable.
  DWORD GetNextSource(DWORD selectionTime);
  // Makes the next selection take the current server again.
  void GetBackSelectedSource(DWORD selectionTime);
  // The 1-based position of the current server in the list.
  bool GetCurrentServerItem(DWORD& position);

  bool IsMarkedConnected() const { return (StateFlags & cmConnected) != 0; }
  // The opening waits for a network server (states 11 and 15) and the
  // server has not answered for OpeningWaitLimit (any thread).
  bool OpeningOverdue();
  bool OpeningWaits() const { return openingWaits_.load(); }
  // The server left the opening unanswered: it is left as one whose
  // connection ended by a time-out, and the next server of the list is
  // opened (window thread).
  void LeaveSilentOpening();
  // The start waits for the look-up or the opening of a section that is
  // not required, and has waited kStartLookUpWaitMs for both; such a
  // section then counts as connected without a server (an opening whose
  // server has answered nothing of it is left as a silent one; one that
  // answered goes on by its own time-out) and is looked for by polling
  // (window thread).
  bool StartLookUpOverdue();
  bool StartLookUpWaits() const { return startLookUpWaits_; }
  void StartWithoutServer();
  // A poll of the element begins (window thread): the next one is timed
  // from now, however long this poll's look-up waits.
  void PollBegins();
  // How long ago the last poll began, once for each poll (false when none
  // began since the last question).
  bool TakePollAge(DWORD& ms);
  // A poll ticked before the run began (window thread): it counts as begun
  // then, and the run polls a period after it. TakeHeldPoll: whether one
  // was held, once.
  void HoldPoll();
  bool TakeHeldPoll() { return std::exchange(pollHeld_, false); }
  // The start left the section for the run's polls while its look-up
  // still waited for a silent service (StartWithoutServer): the look-up's
  // end answers as a poll would, not the next poll a polling delay later.
  // Once (window thread).
  bool TakeLeftLookUp() { return std::exchange(lookUpLeft_, false); }
  // The input time-out in ms (the application's input_timeout;
  // qk_expr::kUndefinedTime or 0: none).
  virtual DWORD InputTimeout();
  // A poll that came while a scan runs: each network server of the list
  // is fetched again beside its look-ups under way (window thread).
  void LookUpAgain();
  // Application events waiting for the run.
  DWORD PendingEventCount() const { return pendingCount_; }

  // The login name of the current server's entry as the application gave
  // it (window thread). The entry's LoginName also shows who is logged in
  // at the server, which the opening and the server's login hints write:
  // every login answers with the name kept when the entry was first
  // chosen.
  std::string GivenLoginName() const;
  // The element answered its server's login question (true), or the
  // server granted or refused it (false). While the verdict is awaited the
  // opening waits for the server the longest hold of the server's guess
  // brake beyond its own limit (any thread).
  void AwaitLoginVerdict(bool awaited);
  // The element answered its current server's login question with the
  // user (window thread): the verdict is awaited, and a refusal names that
  // server and user even where the connection's end came before it.
  void LoginAnswered(const std::string& user);
  // The polling delay (ms) slowed for the logins the server refused in a
  // row (kMostRefusedLoginSlowing); the delay itself while none was.
  DWORD SlowedPollingDelay(DWORD delay) const;
  // The server answered a step of the opening (any thread): the opening's
  // wait for it counts from now, not from its start.
  void OpeningAnswered() { HeardFromServer(); }

 protected:
  // The steps of the opening. rhmCreateClient: handler is null for a new
  // handler of the kind, or a handler of that kind ended after a loss,
  // which is set up again in place.
  virtual DWORD rhmCreateClient(DWORD kind, qk_clnt::CADPHandler*& handler);
  virtual DWORD rhmQuerySection(std::uint32_t address, std::uint32_t mask, const char* module, const char* section,
                                void*& remoteObject);
  virtual DWORD rhmOpenLocalServer();
  virtual DWORD rhmOpenRemoteServer();
  virtual DWORD rhmServerOpened();
  virtual bool rhmIsOpened() { return false; }
  virtual DWORD rhmOpened() { return 0; }
  virtual DWORD rhmConnect() { return 0; }
  virtual DWORD rhmServerConnected(DWORD result, DWORD kind);
  virtual bool rhmIsConnected() { return IsMarkedConnected(); }
  virtual DWORD rhmConnected();
  virtual DWORD rhmDisconnected(bool closedByServer, bool terminated, DWORD code);
  virtual DWORD rhmClosed(bool, bool, DWORD) { return 0; }

  // The compiled application's minimum time between two choices of one
  // server (the owning module's recover_delay, else the top module's).
  virtual DWORD MinimumRetryInterval();
  // The longest silence of a network server while the opening waits for
  // it (ms): the input time-out, never under kLeastOpeningWaitMs, which
  // also holds without a time-out (an opening step takes a few round
  // trips of the link, and a server that accepts and never answers must
  // not hold the opening).
  DWORD OpeningWaitLimit();
  // The current tick count (rtbase::TickCount).
  virtual DWORD Now();
  // Whether the section is synchronised and, then, passive.
  virtual bool IsSynchronized();
  virtual bool IsPassive() { return false; }
  // The application's event of a server connection or loss (index
  // seServerConnect / seServerDisconnect) with its parameters: invoked at
  // once when the remote calls are remapped, else queued until the run.
  virtual void ServerEvent(DWORD eventIndex, DWORD count, const qk_def::TValue* params);
  // Sets or clears marks on element and section (window thread).
  void SetMarks(DWORD marks, bool on);
  // A connection callback's marks (any thread): set at once on the window
  // thread, otherwise kept until the window thread takes them
  // (TakeArrivedMarks) at its next step, which the callback posts.
  void MarkFromConnection(DWORD marks);
  // Sets the marks that connection callbacks handed over (window thread).
  void TakeArrivedMarks();
  // Whether the handler is one of the kind (qk_clnt::TADPFlags).
  bool HandlerIs(DWORD kind) const;
  // Whether the section may run without a server: not required and not a
  // copy of a synchronised pair.
  bool MayRunWithoutServer();
  // An answer of the server came (any thread): the opening's wait for it
  // counts from now.
  void HeardFromServer() {
    openingHeard_.store(Now());
    openingUnanswered_.store(false);
  }

 private:
  DWORD SelectServer(DWORD& result, DWORD selectionTime);
  DWORD QueryServer(DWORD selectionTime);
  DWORD GiveUpForNow(DWORD result);
  // Whether the scan under way may still find one of the section's
  // network servers (its fetch, or the round's address list, is awaited).
  bool ServersLookedUpInScan();
  // Waiting for its look-up in a run, the element keeps its polling
  // timer (window thread).
  void KeepPaceWhileLookingUp();
  bool Running() const { return (PhaseState & psRunning) != 0; }
  void EndHandler();
  // Lets the handler go without freeing it at once (retiredHandler_).
  void RetireHandler();
  void Trace(const char* text);
  DWORD lastResult_ = 0;
  DWORD selectionTime_ = 0;
  // The handler was ended after a loss: it is set up again before reuse.
  bool handlerEnded_ = false;
  // The last handler let go for a bare one (owned, ended).
  qk_clnt::CADPHandler* retiredHandler_ = nullptr;
  // Marks handed over by connection threads, not yet set.
  std::atomic<DWORD> arrivedMarks_{0};
  // The opening waits for a network server's answer (states 11 and 15),
  // and the tick count of the wait's start or of the server's latest
  // answer (set on the window thread, renewed by connection callbacks).
  std::atomic<bool> openingWaits_{false};
  std::atomic<DWORD> openingHeard_{0};
  // The server has answered nothing since the wait began.
  std::atomic<bool> openingUnanswered_{false};
  // Starts watching the opening's wait for the network server.
  void WatchOpening();
  // The start waits for the look-up of this section, since the tick count
  // (window thread).
  bool startLookUpWaits_ = false;
  DWORD startLookUpSince_ = 0;
  bool pollBegun_ = false;
  DWORD pollSince_ = 0;
  bool pollHeld_ = false;
  bool lookUpLeft_ = false;
  // The start connects the element (phase 4 began): an opening that ends
  // from now on connects at once, as in the run (window thread).
  bool connectAsked_ = false;
  // The server answered the stop's close (connection thread). The handler
  // marks itself closed only after the answer's callbacks, which post the
  // stop's next step: that step reads this, not the handler's state.
  std::atomic<bool> closeAnswered_{false};
  // The login names of the entries chosen so far, as they were given
  // (window thread; an entry is only compared, never read through).
  std::vector<std::pair<const qk_expr::CServerListElem*, std::string>> givenLoginNames_;
  void KeepGivenLoginName();
  // What the log told of the servers (window thread): each server is
  // logged once when it is lost or not found, and once when the element
  // connects to it again; that no server could be reached, once until a
  // server connects (a compile's warnings count for nothing here). The
  // entries are only compared, never read through.
  std::vector<const qk_expr::CServerListElem*> lossLogged_;
  bool noServerLogged_ = false;
  // Logs the fault at the point, the server shown, unless the log told the
  // server's loss already (anyServer or without a server: that no server
  // could be reached).
  // The detail, when given, follows the message in brackets.
  void ReportServerFault(DWORD code, qk_expr::CServerListElem* server, DWORD point, bool anyServer,
                         const std::string& detail = std::string());
  // The element connected to its current server: the log tells it when it
  // told that server's loss or that no server could be reached.
  void ReportServerBack();
  std::atomic<bool> loginVerdictAwaited_{false};
  // The server entry and the user of the last login answered (the entry
  // only compared, never read through unless it is in the list), and the
  // logins refused in a row since the element last connected.
  const qk_expr::CServerListElem* answeredServer_ = nullptr;
  std::string answeredUser_;
  DWORD refusedLogins_ = 0;
  // Application events that waited for the run (eventIndex, parameters).
  struct TPendingEvent {
    DWORD EventIndex;
    DWORD Count;
    qk_def::TValue Params[4];
  };
  TPendingEvent pending_[2] = {};
  DWORD pendingCount_ = 0;

 public:
  // Runs the events that waited for the run (phase 7).
  DWORD Run() override;
};

// A data section's record of the remote element that mirrors it: the
// connection's state and its server; no history of its own (the remote
// section's record answers its elements' history).
//
// Ownership: the remote element owns its record and outlives its
// section's pointer to it (it takes the pointer back when it ends).
class CRemoteElementLink : public qk_expr::CRemoteSectionLink {
 public:
  explicit CRemoteElementLink(CRemoteElement* owner) : Owner(owner) {}
  CRemoteElement* Owner;

  bool IsConnected() override { return Owner->IsMarkedConnected(); }
  qk::INT CurrentServerItem() override;
  bool CurrentServer(qk_expr::TServerDescription& server) override;
  // No data.
  DWORD dbGetHistoricalValue(qk_expr::CDataElement* element, qk_def::TValue* value, qk::INT index, DWORD request,
                             const qk_def::CUTC& time, qk_expr::TSequentialState* state, DWORD& count,
                             qk_expr::CHistoricalValueInfo* info) override;
};

class CStallWatch;
class CLocalSection;

// The synchronised sections of a local module: the copy of a pair that the
// module is part of. A module with such sections serves its clients and
// runs their calls only while each of them may confirm a write
// (CLocalSection::WriteRefusal): a passive copy, or an active one that
// stood still or lost its service, runs no call.
//
// Ownership: shared by the module and each of those sections, so that
// either may end first; a section takes itself out as it ends. The
// sections are only compared and asked, never owned. Threads: any; the
// list is guarded by its own lock, which no other lock is taken under.
class CPairedSections {
 public:
  void Add(CLocalSection* section);
  void Remove(CLocalSection* section);
  bool Empty() const;
  // 0 while every section may confirm a write, else the refusal of the
  // first that may not.
  DWORD Refusal() const;
  // The sections now (the caller's thread must keep them alive: the GUI
  // thread, which ends them).
  std::vector<CLocalSection*> Sections() const;

 private:
  mutable std::mutex lock_;
  std::vector<CLocalSection*> sections_;
};

// A module of this process, compiled from its application file, that
// serves its instruments and procedures to remote modules (queries by
// name, remote calls). Its phases take its compiler through data, code,
// remapping, initialisation and the run, with the source the development
// environment loads (qk_main::PIDE); the data phase publishes the module's
// shared sections to the project and the last phase withdraws them. Stop
// stops the compiler and closes the clients.
//
// Threads: the phases on the GUI thread; client requests on the threads
// that deliver them; calls are performed on the GUI thread through the
// manager's call queue. Handles and procedure ids from a client are looked
// up, never used as indexes; a client calls only procedures the module
// matched for it. The module of a pair's copy (one with synchronised
// sections) refuses clients and calls while the copy does not serve, and
// its clients are closed when the copy turns passive, so that they go to
// the active copy.
class CLocalModule : public CLocalElement {
 public:
  static constexpr DWORD kPathHigh = 259;
  char FilePath[kPathHigh + 1] = {};
  CRPCServerValueSerializer* ValueSerializer = nullptr;  // owned
  CGrantedMethods* Granted = nullptr;                    // owned: what clients may call
  w32::CRITICAL_SECTION* RequestLock = nullptr;          // owned: serialises the answers of calls
  // Owned: watches, while the module is served, for standstills of the
  // process that a call may have waited through unseen.
  CStallWatch* Standstills = nullptr;
  // The module's synchronised sections (made by Init, shared with them,
  // let go by Done).
  std::shared_ptr<CPairedSections> Paired;

  // The compiler becomes the module's; the call serializer is made.
  void Init(CProjectManager* manager, CProjectElement* owner, qk_expr::CDataElementSection* section,
            qk_comp::CCompiler* compiler);
  // Closes the clients, frees the compiler and the serializers, then ends
  // the element.
  void Done() override;
  TProjectElementKind GetKind() override { return pekLocalModule; }
  void GetFilePath(DWORD high, char* buf) override;
  void* GetInstruments() override;
  void SetFilePath(DWORD high, const char* path);
  // Both paths cut to 259 characters and upper-cased are equal.
  bool SamePath(const char* path) const;

  // --- Phases (module_phases.cpp): 0, or an error code;
  // qk_err::ecGenericCompileError when the compiler has reported it. -----
  // Loads the source through the environment, compiles the data part and
  // publishes the sections.
  DWORD CompileData() override;
  DWORD RemapData() override;
  DWORD DataSatisfied() override;
  DWORD CompileCode() override;
  DWORD RemapCode() override;
  DWORD RemapRPC() override;
  DWORD Initialize() override;
  // Starts the compiler's run; a run that cannot start is reported as a
  // compile error of the module.
  DWORD Run() override;
  // 0 once the compiler runs, else qk_err::ecCompileProjectWait.
  DWORD IsRunning() override;
  // The compiler's stop, then every client closed.
  DWORD Stop(bool afterError) override;
  // Withdraws the sections, ends the compiler's run data, then the element.
  DWORD Finalize(bool afterError) override;
  // The module's sections shared with the project become project elements
  // (the manager's CreateSection); UnpublishSections removes them again.
  void PublishSections();
  void UnpublishSections(bool afterError);

  // Admits the client, then its opened callback.
  DWORD Open(DWORD argument, CLogInADPHandler* client) override;
  DWORD Connect(CLogInADPHandler* client, DWORD options);
  // The call clock's hints of a client (qk_main/remote_calls.h): a
  // deadline is kept for the client's next call, and a question or a
  // deadline is answered with this computer's clock (a network client's
  // deadline in the write of its call's answer); other kinds go to the
  // element. Connection's thread.
  DWORD DataHint(CLogInADPHandler* client, DWORD kind, const qk::BYTE* data, DWORD length) override;
  // Sends the client this computer's clock (ClockNow).
  void AnswerClock(CClientCodeStub& stub);

  // Requests of clients (the stub first).
  virtual DWORD StartQueryAndMatchInstruments(CClientCodeStub* stub, DWORD count);
  virtual DWORD QueryAndMatchInstruments(CClientCodeStub* stub, qk_clnt::CChunkedStream* names);
  virtual DWORD QueryAndMatchInstrumentsDone(CClientCodeStub* stub, DWORD code);
  virtual DWORD StartQueryAndMatchMethods(CClientCodeStub* stub, DWORD more);
  virtual DWORD QueryAndMatchMethods(CClientCodeStub* stub, qk_clnt::CChunkedStream* names);
  virtual DWORD QueryAndMatchMethodsDone(CClientCodeStub* stub, DWORD code);
  virtual DWORD Exception(CClientCodeStub* stub, DWORD code, DWORD flags, DWORD detail);
  virtual DWORD Call(CClientCodeStub* stub, DWORD requestId, DWORD handle, DWORD method, bool hasResult);
  virtual DWORD StartCall(CClientCodeStub* stub, DWORD requestId, DWORD handle, DWORD method, DWORD countWord);
  virtual DWORD StoreCallParameters(CClientCodeStub* stub, DWORD requestId, qk_clnt::CValueArrayStream* stream,
                                    qk_clnt::CCommonStream* blob);
  virtual DWORD FinishCall(CClientCodeStub* stub, DWORD requestId);
  // Answers a call the manager performed with its result code.
  void PerformCall(CRPCServerStackElem* call, DWORD result);
  // 0 when the call's values fit the declaration its procedure was
  // granted with (CallMismatch); else the code its caller is told, and
  // the first such call of a client is logged with the client's name.
  // Connection's thread.
  DWORD DeclarationRefusal(CClientCodeStub* stub, const CRPCServerStackElem& call);
  // 0 while the module may admit a client and run a call: it has no
  // synchronised section, or each of them may confirm a write; else the
  // error the client's opening or the call fails with
  // (ecUnableToConnectPassiveSynchronizedSection on a copy that is not
  // active). Any thread.
  DWORD StandbyRefusal() const;
  // After a call ran, before its caller hears the answer: what the call
  // changed in the synchronised sections goes to their passive copies, so
  // that an answered call's effect is on both copies, whichever serves
  // next. GUI thread.
  void HandCallToPassiveCopies();
  // Whether the call's caller may have given it up by now, or will before
  // it could have its answer (see qk_main/remote_calls.h): such a call is
  // answered with ecCallDiscardedByServer instead of running. GUI thread.
  bool CallMayBeGivenUp(const CRPCServerStackElem& call) const;
  // The tick count the call clock gives callers and their deadlines are
  // counted in (rtbase::TickCount).
  virtual DWORD ClockNow() const;

  // What the module serves of its instruments (the compiler's
  // administrator): their number, the handle of a name, the name of a
  // handle, and the instrument of a handle (null when unknown).
  virtual DWORD InstrumentCount();
  virtual bool FindInstrument(const char* name, qk::INT& handle);
  virtual void InstrumentName(qk::INT handle, DWORD high, char* buf);
  virtual qk_vinst::CInstrument* InstrumentOf(qk::INT handle);
  // The id of a procedure of the instrument matched by name and
  // signature, with its declared signature; qk_vinst's kNoMethod when none.
  virtual DWORD ProcedureId(qk_vinst::CInstrument* instrument, const char* name, DWORD sigHigh, char* signature);

 protected:
  DWORD AccessFlags() override;
  // The manager's call queue (RegisterRPCElem, kind 2): false when there
  // is none; the call is then answered with ecCallDiscardedByServer.
  virtual bool QueueCall(CRPCServerStackElem* call);
  // A module of a pair is refused as a synchronised section is while the
  // copy does not serve.
  bool SynchronizationActive() override { return StandbyRefusal() == 0; }
};

// Served data sections: qk_main/local_section.h.
class CLocalSection;

// Modules served elsewhere: qk_main/remote_module.h.
class CRemoteModule;

// Imported data sections: qk_main/remote_section.h.
class CRemoteSection;

}  // namespace qk_main
