// The project manager proper: the one object that owns a project's
// elements. It keeps them in an identifier tree of three sections ("l i"
// local modules, "r i" remote modules, "r ds" remote sections; a local
// section goes into its owning module), orders them for the compile
// automaton (local elements in creation order, then remote ones), prepares
// the servers of imported sections and modules, finds elements by
// identifier for the stream manager's clients and for the application, and
// is the event handler whose hidden peer window receives every message
// that other threads, timers and network callbacks post to the project.
//
// Ownership: the manager owns the element tree (which owns the elements),
// its lock and events; it is made with utilkit::StorageNew and Done frees
// it. Threads: all operations run on the thread that called Init (the GUI
// thread); the lock guards only what worker threads touch. Errors: status
// codes of qk_err (0 success).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qk_attr/attributes.h"
#include "qk_comp/settings.h"
#include "qk_expr/idtree.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/records.h"
#include "qk_main/automaton.h"
#include "qk_main/elements.h"
#include "qk_main/log.h"
#include "qk_main/project.h"
#include "qk_main/work_queues.h"
#include "qk_net/lwarray.h"
#include "qk_tray/icon_tray.h"
#include "views/view.h"
#include "views/vmenu.h"
#include "w32/module.h"
#include "w32/sync.h"

namespace qk_adp {
class CADPStreamManager;
}
namespace vnet {
class CAuthorizeData;
class CConnection;
struct TAuthorizeData;
}
namespace qk_expr {
class CSourceTextBuffer;
class CServerListElem;
class CFQDNServerListElem;
class CAccessListElem;
}

namespace qk_main {

// Names of the element tree's sections and the prefix of a local module's
// qualified identifier.
inline constexpr char kwLocalInstrument[] = "l i";
inline constexpr char kwDLocalInstrument[] = "l i.";
inline constexpr char kwRemoteInstrument[] = "r i";
inline constexpr char kwRemoteDataSection[] = "r ds";

// Further bits of the manager's state word.
inline constexpr DWORD pmResolvingNames = 1u << 18;    // host-name resolutions outstanding
inline constexpr DWORD pmScanning = 1u << 20;          // servers are looked for on the network
inline constexpr DWORD pmRemoteBeyondLocal = 1u << 26;  // a server lies outside the local network
inline constexpr DWORD pmScanRunning = 1u << 22;
inline constexpr DWORD pmScanSkipped = 1u << 23;       // an on-demand scan was skipped once
inline constexpr DWORD pmScanResults = 1u << 24;       // scan results wait for the remote elements
inline constexpr DWORD pmScanChanged = 1u << 25;       // the last scan changed the servers found
inline constexpr DWORD pmCompiling = 1u << 13;
inline constexpr DWORD pmCompiled = 1u << 14;

// Messages of the manager's window.
inline constexpr qk::UINT kMsgNameResolved = 1209;  // wParam the resolver's status, lParam the server
inline constexpr qk::UINT kMsgBrowserNotify = 1542;
inline constexpr qk::UINT kMsgStartPolling = 1552;    // lParam the element (0: the global timer)
inline constexpr qk::UINT kMsgSyncSetActive = 1553;   // lParam the section
inline constexpr qk::UINT kMsgSyncSetPassive = 1554;  // lParam the section
inline constexpr qk::UINT kMsgFlushRPCStack = 1556;
inline constexpr qk::UINT kMsgGetDBData = 1557;
inline constexpr qk::UINT kMsgDBClientNotify = 1558;
inline constexpr qk::UINT kMsgSchedulerAlarms = 1559;
inline constexpr qk::UINT kMsgFlushAlarms = 1560;
inline constexpr qk::UINT kMsgSectionRequest = 1561;  // wParam the record's id, lParam the section handle
inline constexpr qk::UINT kMsgServiceLost = 1562;     // the connection to the service is gone
// A synchronised section turned passive away from the GUI thread: its
// module's clients are closed there (lParam the data section).
inline constexpr qk::UINT kMsgCloseStandbyModuleClients = 1563;
// A synchronised section's passive copy reached the serving copy: its
// service hears it at once, by a keep-alive answer (lParam the data section).
inline constexpr qk::UINT kMsgPassiveCopyReads = 1564;
// Kinds of kMsgBrowserNotify (wParam): a name found (two ways), a name not
// found, a scan finished unchanged, a scan finished with changes.
inline constexpr qk::WPARAM kBrowserNameFound = 1;
inline constexpr qk::WPARAM kBrowserNameFoundAgain = 2;
inline constexpr qk::WPARAM kBrowserNameNotFound = 3;
inline constexpr qk::WPARAM kBrowserScanUnchanged = 4;
inline constexpr qk::WPARAM kBrowserScanChanged = 5;
inline constexpr qk::WPARAM kBrowserServerFetched = 10;

// Events of NotifyEvent beyond the run states (the synchronised sections'
// own, 19 to 23, are TSyncEvent of qk_main/local_section.h).
enum TNotifyEvent : DWORD {
  neServerListens = 12,     // object: the data server's port
  neServerStopped = 13,     // object: the port
  neSectionPublished = 14,  // object: the data section
  neSectionWithdrawn = 15,  // object: the data section
  neModulePublished = 16,   // object: the local module
  neModuleWithdrawn = 17,   // object: the local module
  neSyncCheck = 18,         // object: a synchronised data section
  neKeepAliveAnswered = 24, // object: the data section
  neLoginChanged = 25,      // value: TLoginHintCode; object: qk_serv::TLoginEvent or 0
};
// The access bits of a module's scope (its settings' module scope).
inline constexpr DWORD kModuleAccessBits = 0x60007000;
// Sections and modules that are served to other computers.
inline constexpr DWORD kServedScope = qk_attr::sfScopeShared | qk_attr::sfScopeExtra1;

// Element flag of a server list entry whose host name was answered (by
// the resolver or the network browser, positively or not).
inline constexpr DWORD lfServerAnswered = 1u << 2;

// The global polling timer of the manager's window (an element's is
// kElementTimerBase + its index).
inline constexpr DWORD kGlobalPollingTimerId = 129;
// An element's polling delay that is not given: the top module's applies.
inline constexpr DWORD kDelayNotGiven = 0xFFFFFFFE;
// What the polling interval keeps above the recover delay (ms).
inline constexpr DWORD kRecoverMarginMs = 100;
// The shortest wait for a poll whose last look-up took its whole period.
inline constexpr DWORD kLeastPollingIntervalMs = 10;
// A module's polling or recover delay as it applies: one still not given
// (the application has no settings block, and only reading one fills in
// the defaults) takes the default a settings block gives.
inline constexpr DWORD RemoteDelayOrDefault(DWORD delay) {
  return delay == qk_comp::kTimeNotGiven ? qk_comp::kDefaultRemoteDelay : delay;
}
// The debug channel of the scan and polling traces.
inline constexpr DWORD kScanDebugChannel = 6;

// What a remote client opens (OpenLocalServer).
inline constexpr DWORD kOpenSection = 1;
inline constexpr DWORD kOpenModule = 2;
// The longest name a client opens.
inline constexpr DWORD kOpenNameHigh = 128;

class CRunProjectWindow;
class CProjectStreamManager;

// A search key of the element tree that selects names by a wildcard
// pattern ("?" one character, "*" any run; letter case counts): a name
// (its first 63 characters) that the pattern matches compares equal, and
// then, with a module filter, the filter decides against the candidate's
// section; any other name orders against the pattern as the tree does.
class CMatchingSearchHelper : public qk_expr::CSearchHelperIdTreeElem {
 public:
  qk_expr::CIdSection* ModuleFilter = nullptr;  // null: any section
  INT Compare(vtree::CAVLTreeElem* node) override;
};

// The stream manager of a compile, made and initialised with its owner
// (status of its Init; on failure nothing is left), and its end. They live
// beside the stream manager (qk_main/stream_manager.h), whose network
// header stays out of the element's translation units.
DWORD NewProjectStreamManager(CProjectManager* owner, CProjectStreamManager*& out);
void EndProjectStreamManager(CProjectStreamManager*& manager);
// The network layer's stream manager it is (for the project's network
// clients).
qk_adp::CADPStreamManager* ProjectStreamManagerBase(CProjectStreamManager* manager);
// The identity the stream manager announces (undefined without one).
qk_ipc::TUniqueId ProjectStreamIdentity(CProjectStreamManager* manager);
void StopProjectStreamListening(CProjectStreamManager* manager);
// Starts listening on the port (0: the default data port): 0 or the error.
DWORD StartProjectStreamListening(CProjectStreamManager* manager, DWORD port);
// The port it listens on (0: none).
DWORD ProjectStreamListenPort(CProjectStreamManager* manager);

class CMainProjectManager;

// Commands of the tray icon's menu.
enum TTrayCommand : DWORD {
  kTrayAbout = 900,
  kTrayStop = 901,
  kTrayLogin = 902,
  kTrayLogWindow = 903,
  // The timing window of a local module: this plus the module's element
  // index.
  kTrayTimingFirst = 904,
};

// The manager's client of the process's tray icon: always willing, kept by
// its owner, and it takes both mouse buttons to the owner's menu.
class CQKTrayIcon : public qk_tray::CTrayIcon {
 public:
  CMainProjectManager* Owner = nullptr;
  bool Activate() override { return true; }
  bool FREEAllowed() override { return false; }
  bool QueryIfCommand(qk::UINT message) override;
  void ProcessCommand(qk::UINT message) override;
};

class CMainProjectManager : public CProjectManager, public view::CEventHandler, public qk_ipc::CSectionRequestReceiver {
 public:
  CQKTrayIcon TrayClient;
  w32::CRITICAL_SECTION* Lock = nullptr;
  // Calls, history requests and alarm notifications for this thread.
  CWorkQueues Queues;
  qk_expr::CIdTree ElementTree;
  DWORD ElementCount = 0;
  INT WalkIndex = 0;
  qk_def::CLWArray Runnable;  // element pointers in compile and run order
  qk_expr::CIdSection* LocalModules = nullptr;
  qk_expr::CIdSection* RemoteModules = nullptr;
  qk_expr::CIdSection* RemoteSections = nullptr;
  DWORD PollingTimer = 0;
  DWORD KeepAliveTimer = 0;
  w32::HANDLE RunRequestEvent = nullptr;
  w32::HANDLE ContinueEvent = nullptr;
  w32::HANDLE HistoryIdleEvent = nullptr;
  CProjectElement* TopElement = nullptr;
  CProjectElement* CurrentElement = nullptr;
  DWORD Phase = 0;
  DWORD ErrorCount = 0;
  // Start, run and stop.
  // Atomic: a run-time error of another thread ends a start-up.
  std::atomic<DWORD> AutomatonState{cpsStart};
  CRunProjectWindow* RunWindow = nullptr;
  CProjectStreamManager* StreamManager = nullptr;
  DWORD LastPumpTime = 0;           // vcore::GetTimeMS of the last pumping of a compile
  DWORD DeferredMode = smNormal;    // the arguments of a deferred stop
  bool DeferredAfterError = false;
  bool DeferredPartial = false;
  w32::HMODULE KeytrapLibrary = nullptr;
  void* KeytrapControl = nullptr;
  // The first run-time error of a run, shown in the box after the stop.
  char RuntimeErrorName[kRuntimeNameHigh + 1] = {};
  char RuntimeErrorText[kLogTextHigh + 1] = {};
  // The last summary of a failed start ("Rozběh ukončen uživatelem" or the
  // error count), as the development environment shows it.
  char CompileMessage[kLogTextHigh + 1] = {};
  // The development environment's main text view (the environment sets and
  // clears it, qk_main/ide.h).
  view::CView* MainTextView = nullptr;
  vlist::CList LogQueue;  // entries of other threads; the lock guards it
  // The compile start's log line waits for the application's log settings
  // (written by WritePendingStartLine, once per start).
  bool StartLinePending = false;

  CMainProjectManager() = default;
  ~CMainProjectManager() override;

  // The peer window, the lock and the three events; false when the window
  // cannot be made.
  bool Init();
  // Releases everything and frees the object itself.
  void Done() override;

  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  w32::HWND ElementWindow() override { return GetHWnd(); }

  // Makes the three element sections (a compile does this first).
  bool CreateElementSections();

  virtual CProjectElement* GetProjectElement(DWORD value, DWORD high1, const char* text1, DWORD high2,
                                             const char* text2);
  // The local module of the file (one per module name); 0x6120143E for a
  // path without a module name.
  virtual DWORD CreateLocalModule(CProjectElement* owner, qk_expr::CDataElementSection* section, DWORD high,
                                  const char* path, CLocalModule*& module);
  // The remote module of an imported module.
  virtual CRemoteModule* CreateModule(CProjectElement* owner, qk_expr::CDataElementSection* section);
  // The elements of a section by its scope bits; the one made last (null: none).
  virtual CProjectElement* CreateSection(CProjectElement* owner, qk_expr::CDataElementSection* section);
  virtual void RemoveElement(CProjectElement* owner, qk_expr::CDataElementSection* section);
  virtual void RemoveModule(CProjectElement* owner, qk_expr::CDataElementSection* section);
  virtual void RemoveSection(CProjectElement* owner, qk_expr::CDataElementSection* section);
  virtual void GetFQDNsAndRunServers(CProjectElement* owner, qk_expr::CDataElementSection* section,
                                     vlist::CList* servers);
  virtual void ReleaseFQDNsAndStopServers(CProjectElement* owner, qk_expr::CDataElementSection* section,
                                          vlist::CList* servers);
  // By "name" or "qualifier.name" and a kind mask (0 and 1: any kind).
  virtual DWORD IdentifyProjectElement(DWORD high, const char* id, DWORD mask, CProjectElement*& element);
  // A remote client opens a local section (kind kOpenSection) or module.
  virtual DWORD OpenLocalServer(DWORD kind, const qk_expr::TStr128_& name, DWORD argument,
                                CLogInADPHandler* client, CLocalElement** element);
  virtual void SetLocalModuleFilePath(CLocalModule* module, DWORD high, const char* path);
  // The source text of a local module's compiler (the module's own text);
  // false for any other element, or without a compiler or text.
  virtual bool GetSourceTextBuffer(CProjectElement* element, qk_expr::CSourceTextBuffer*& buffer);
  // Adds a named element to the tree's current section and to the
  // runnable list; false (nothing changed) when the tree refuses it.
  bool AddRunnableElement(CProjectElement* element);

  // The local and remote elements made for a section (null: none).
  CProjectElement* LocalElementOf(qk_expr::CDataElementSection* section);
  CProjectElement* RemoteElementOf(qk_expr::CDataElementSection* section);
  qk_comp::IModuleLink* ModuleLinkOf(qk_expr::CDataElementSection* module) override;
  CProjectElement* RunnableAt(DWORD index) const;

  // CProjectManager
  void AddCompileWarning(CProjectElement* element, INT position, DWORD code, DWORD labelHigh, const char* label,
                         DWORD messageHigh, const char* message) override;
  void AddCompileError(CProjectElement* element, INT position, DWORD code, DWORD labelHigh, const char* label,
                       DWORD messageHigh, const char* message) override;
  bool GetTopElement(CProjectElement*& element) override;
  bool GetTopCompiler(qk_comp::CCompiler*& compiler) override;
  bool CompileShouldStop() override;
  bool CheckStopRequest() override;
  void ProgressBarInit(DWORD titleHigh, const char* title, DWORD textHigh, const char* text, DWORD totalHigh,
                       const char* totalText, DWORD total) override;
  void ProgressBarUpdate(DWORD position) override;
  void ProgressBarDone() override;
  DWORD SystemSettingsCompiled() override;
  void RuntimeError(qk_expr::CExpressionEngine* engine, DWORD nameHigh, const char* name, DWORD textHigh,
                    const char* text) override;
  void NotifyAsynchronousError(CProjectElement* element, DWORD code) override;

  // --- The compile automaton (automaton.cpp) ------------------------------------------------
  // Creates the top module of the file and the run-project window and
  // drives the elements through phases 1 to 7; then, with the run flag,
  // runs the project. Failure stops what exists.
  virtual DWORD CompileProject(DWORD flags, DWORD pathHigh, const char* path);
  // One step of the automaton (what message kMsgAutomatonStep runs).
  TCompileProjectAutomatonResult CompileProjectAutomaton();
  void SwitchToState(DWORD state) { AutomatonState = state; }
  // 0: posts the step message; another code is an asynchronous error.
  void ProceedWithAutomaton(DWORD code);
  virtual bool BeQuiet() { return false; }
  // The run-project window's line of a phase shows a step (TPhaseStatus of
  // qk_main/run_window.h) for an element; nothing without the window.
  void ShowPhaseStep(DWORD phase, DWORD status, CProjectElement* element);

  // --- Running and stopping (run_stop.cpp) -------------------------------------------------
  virtual DWORD RunProject();
  virtual bool IsRunning() { return (State & kPmRunning) != 0; }
  virtual bool StopProjectAllowed(bool ask);
  virtual void StopProject(DWORD mode, bool afterError, bool partial);
  virtual void StopLocalModule(bool afterError, CProjectElement* module);
  // Posts the delayed stop of a run-time error (once until it is handled).
  void DelayedStop(bool withBox, DWORD argument, CProjectElement* element, void* source);
  virtual void ChangeTime();
  // A deferred stop runs on the idle event at the top level; every event
  // goes on to the framework.
  void ReceiveEvent(vcore::TEvent* event) override;
  // What the project tells the administration service, the log and the
  // development environment (event, value, object, further value).
  void NotifyEvent(DWORD event, DWORD value, std::uintptr_t object, DWORD further) override;
  CWorkQueues* GetWorkQueues() override { return &Queues; }
  // A service-control report of a section or a project element: a warning
  // is logged as the code's text, " -- " and the object's name; an error
  // goes to the element (a data section's own project element) as an
  // asynchronous error.
  virtual void ServiceControlWarning(qk_expr::CDataElementSection* object, DWORD code);
  virtual void ServiceControlError(qk_expr::CDataElementSection* object, DWORD code);
  // The 32-bit handle by which administration records name an object
  // (given on first use), the object of a handle (0: none), and the end of
  // a handle when its object is withdrawn.
  DWORD AdminHandleOf(std::uintptr_t object);
  std::uintptr_t AdminObjectOf(DWORD handle) const;
  void ReleaseAdminHandle(std::uintptr_t object);
  // Writes the compile start's log line when it still waits.
  void WritePendingStartLine();

  // --- Network scan, polling and keep-alive (network_scan.cpp) -------------------------------
  // Starts (or by the top module's scan policy skips) a scan for the
  // element or the start-up; pending while one runs. The scan waits for a
  // silent server the polling period of paced (null: of the element, else
  // of the top module): a look-up keeps the pace at which it is polled.
  virtual DWORD NetworkScanStart(CProjectElement* element, bool reset, CProjectElement* paced = nullptr);
  // The resolver (kMsgNameResolved) answered the host name of a server
  // entry or of a client access item; an entry that is no longer in a
  // runnable element's server list or a local module's access list is
  // ignored. When every name is answered the start-up goes on.
  void NameAnswered(qk_expr::CFQDNServerListElem* answered, bool positive);
  // The network browser (kMsgBrowserNotify kinds 1 to 3) answered a host
  // name the project looks for: entry is the browser's own server entry,
  // and every not yet answered server of the project with that host name
  // is answered (positively: with the entry's address). An object that is
  // none of the browser's entries is ignored. When every name is answered
  // the start-up goes on once a phase has begun and no scan runs.
  void BrowserNameAnswered(const void* entry, bool positive);
  // Starts the resolution of a client access item given by host name (its
  // answer comes as kMsgNameResolved); any other item is left as it is.
  void ResolveAccessItemName(qk_expr::CAccessListElem* item);
  // A scan ended (kMsgBrowserNotify kinds 4 and 5): 0.
  DWORD NetworkScanned(bool changed);
  // One server's fetch of the round ended: the elements that wait for the
  // scan look again, each at what its own servers answered.
  void ServerFetched();
  // The elements that wait for the scan go on with their openings.
  void ProceedWaitingForScan();
  void NetworkScanResultsProcessed() { State &= ~pmScanResults; }
  // Starts the polling timer of the element (null: the global one); not
  // now: posts kMsgStartPolling. 0 or the system's error. A remote
  // element's next poll comes a period after its last poll began, so
  // that a look-up that waited for a silent server does not slow the pace.
  DWORD StartPolling(bool now, CProjectElement* element);
  // The polling delay that applies to the element (null: the top
  // module's), at least the recover delay and its margin (ms).
  DWORD PollingPeriod(CProjectElement* element);
  // How long a look-up of the element's servers waits for a silent server
  // (ms): its polling period, or a remote element's input time-out where
  // that is longer, so that a server behind a slow link that answers
  // within the time-out is found; the polls still come at the period.
  DWORD LookUpWait(CProjectElement* element);
  // Ends the polling timer of the element, if it has one.
  void StopPolling(CProjectElement* element);
  // A polling timer ticked: 0. A remote element's tick that comes before
  // the run begins is kept for it (ResumeHeldPolls).
  DWORD DoPolling(DWORD timerId);
  // The run began: every remote element whose poll ticked during the start
  // polls again, a period after that tick.
  void ResumeHeldPolls();
  // Every kKeepAlivePeriodMs while running: one credit of every
  // synchronised local section; at none left the section turns passive.
  void CheckSyncKeepAlive();
  // The local sections of the run that are synchronised, in run order.
  std::vector<CLocalSection*> SynchronisedSections();
  // A remote element's stop waits for its server's answer to the close:
  // the wait is watched (kStopCloseTimerId), and when it ends every remote
  // element still waiting leaves its connection and the stop goes on.
  void WatchStopClose();
  void StopCloseWaited();
  // A remote element's opening waits for a network server's answer: the
  // wait is watched (kOpeningWatchTimerId), and every element whose server
  // left it unanswered too long leaves that server (the timer stops once
  // none waits).
  void WatchOpenings();
  void OpeningsWatched();
  // Asks the kernel of the section's compiler whether it is alive (it
  // answers with IsAliveResult on its own window; nothing without one).
  void IsAlive(qk_expr::CDataElementSection* section);
  // The administration asks a synchronised section to turn active or
  // passive: posted, so any thread may ask (kMsgSyncSetActive/Passive).
  void SyncSetActiveRequest(qk_expr::CDataElementSection* section);
  void SyncSetPassiveRequest(qk_expr::CDataElementSection* section);
  // The kernel's answer to an is-alive check of the section.
  void IsAliveResult(qk_expr::CDataElementSection* section);
  // The passive copy of the section reached the serving copy: posted, so
  // any thread may tell it (kMsgPassiveCopyReads).
  void PassiveCopyReads(qk_expr::CDataElementSection* section);
  // The service asks a synchronised section (by the handle it was
  // published with) to turn passive, active or to show that it is alive
  // (connection thread): posted as kMsgSectionRequest, and on the window
  // SectionRequest carries it out through SyncSetPassiveRequest,
  // SyncSetActiveRequest or IsAlive. A handle of no local section of this
  // run is ignored.
  void SectionRequested(DWORD adminId, DWORD sectionHandle) override;
  void SectionRequest(DWORD adminId, DWORD sectionHandle);
  // The connection to the service is gone (connection thread): posted as
  // kMsgServiceLost. On the window, ServiceConnectionLost turns every
  // active synchronised section passive at once (without its service it
  // cannot know that no other copy took over, so it confirms no write
  // more) and opens the connection again every kServiceRetryMs; once it is
  // open, AnnounceToService tells the new service all the first one knew.
  void ServiceLost() override;
  void ServiceConnectionLost();
  void RenewServiceConnection();
  // Ends the retries (a compile that found the service publishes what it
  // compiles in its own course).
  void StopServiceRetry();
  // The instance's state, its data server, its published modules and
  // sections, and its synchronised sections registered and started anew.
  void AnnounceToService();
  // A network error of an element at one of its report points, with the
  // server concerned (or null) and a text (highest index, pointer; may be
  // null): a compile warning of the element's module while compiling,
  // else a log message. Code 0 reports nothing.
  void ReportNetworkError(CProjectElement* element, DWORD code, qk_expr::CServerListElem* server, DWORD point,
                          DWORD textHigh, const char* text);
  // The log line that the element reaches the server (or null) again after
  // a reported loss.
  void ReportServerBack(CProjectElement* element, qk_expr::CServerListElem* server);

  // --- The tray icon's menu (tray_menu.cpp) ---------------------------------------------------
  // A click on the tray icon: the menu is built, shown above the mouse and
  // its choice carried out.
  virtual void ProcessTrayIconCommand(qk::UINT message);
  // The items: About; when compiled also log-in (disabled without a user
  // manager), stop (disabled while stopping is not allowed), where offered
  // the log window with its check mark, and the submenu of the timing
  // windows of the local modules that show timing information, each
  // checked while its window is enabled.
  void BuildTrayMenu(view::CAbstractMenu& menu);
  // Carries out a command of the menu (0 or an unknown one: nothing).
  void DoTrayCommand(DWORD command);
  bool LogWindowOffered();
  // The local module of a timing command (kTrayTimingFirst + its element
  // index) that shows timing information; null for any other command.
  CProjectElement* TimingModuleOf(DWORD command);

  // --- Credentials remote servers ask for (remote_login.cpp) ---------------------------------
  // A message of the project streams' authoriser (vnet::cmAuthorizationRequested,
  // Granted or Refused) with its pending record. A request is answered for
  // the remote element whose connection it concerns: the credentials of
  // the element's current server the first time, then, where the server
  // allows an interactive login, what the user types in the remote login
  // dialog; otherwise, or without such an element, it is refused. A
  // refusal reaches the element as the network error "Chyba autorizace".
  // The record is released in every case.
  void AuthorizationMessage(qk::UINT msg, vnet::CAuthorizeData* record);
  // The remote module or section whose connection handler the data names
  // (its item) on the data's connection; null when none is. With answered,
  // also the element whose request on that connection was answered, even
  // when the connection has let its handler go since (a refusal arrives
  // just before the server closes).
  CRemoteElement* RemoteElementOfAuthorization(const vnet::TAuthorizeData& data, bool answered = false);
  // The connection each handler's last answered login request came on (by
  // the handler's handle), until the server grants or refuses it.
  std::map<DWORD, vnet::CConnection*> AnsweredLogins;

  // --- Log and run-time errors (log.cpp) -------------------------------------------------
  void RegisterLogMessage(bool flushFirst, DWORD kind, bool withTime, DWORD high, const char* text) override;
  void FlushLogMessageList();
  void RegisterRuntimeError(CProjectElement* element, void* source, DWORD nameHigh, const char* name,
                            DWORD textHigh, const char* text, DWORD code) override;

 protected:
  // The top module's scan policy (qk_comp kSectionScan...; default
  // without a top compiler).
  virtual DWORD ScanPolicy();
  // Asks the network browser for a scan; with ranges, also the address
  // ranges of the configured servers. The browser's status; reports: the
  // browser will announce the end (kMsgBrowserNotify), false without one.
  virtual DWORD StartBrowserScan(bool ranges, bool& reports);
  // How long the scan asked now waits for a silent server (ms).
  DWORD ScanLookUpMs() const { return scanLookUpMs_; }
  // Sets a timer of the manager's window (w32::SetTimer): 0 on failure.
  virtual qk::UINT_PTR SetWindowTimer(DWORD id, DWORD interval);
  // A scan or polling trace on the browser's debug channel.
  virtual void ScanTrace(const char* text, CProjectElement* element);
  // Whether the network browser has finished starting.
  virtual bool BrowserReady();
  // A runtime state for the administration service (nothing without a
  // connection).
  virtual void ReportState(DWORD state);
  // Administration request 31 (notification): flags, code and value.
  virtual void SendNotification(DWORD flags, DWORD code, DWORD value);
  // Any other administration record (nothing without a connection).
  virtual void SendAdminRecord(std::uint8_t* record);
  // The error box after a stop that followed a run-time error.
  virtual void ShowRuntimeErrorBox(const char* name, const char* text);
  // The core's network browser as the servers of imported sections use
  // it: a host name to look for (false when nothing looks for it, so that
  // no answer will come), one no longer looked for, an address (network
  // order) to look at and one no longer looked at, and whether an address
  // range is the local network.
  virtual bool ScanName(DWORD high, const char* name);
  virtual void ForgetScannedName(DWORD high, const char* name);
  virtual void ScanAddress(std::uint32_t address);
  virtual void ForgetScannedAddress(std::uint32_t address);
  virtual bool RangeIsLocal(std::uint32_t network, std::uint32_t mask);

 private:
  void AutomatonStep();
  void DelayedStopMessage(qk::UINT msg, qk::WPARAM argument, qk::LPARAM lParam);
  CRunProjectWindow* OpenRunWindow(DWORD firstPhase, const char* path);
  void CloseRunWindow();
  // Runs the window modally with flag 12 and the continue event; true when
  // the user pressed Stop.
  bool RunWindowModally();
  void SetWindowStatus(DWORD status, CProjectElement* element);
  CProjectElement* FirstElement();
  CProjectElement* NextElement();
  DWORD NameResolutionCheck();
  DWORD AfterConfirm();
  void FinishAllElementsAtOnce(bool afterError);
  void SetTaskSwitching(bool suppress);
  // Names the element and adds it (AddRunnableElement).
  // False: the element was refused and is ended.
  bool AddNamed(CProjectElement* element, DWORD high, const char* name);
  bool NameByNumber(CProjectElement* element);
  void Forget(CProjectElement* element);
  // Clears the data section's link when it names this remote section.
  void UnlinkRemoteSection(qk_expr::CDataElementSection* section, CProjectElement* remote);
  // network_scan.cpp: a host name was answered (with the address, network
  // order, when positive); own is the answered list entry of the resolver
  // (null for the browser's answers).
  void ApplyNameAnswer(const std::string& name, bool positive, std::uint32_t address,
                       qk_expr::CFQDNServerListElem* own, bool byBrowser);
  // notifications.cpp: the events 12 to 24 and 25.
  void NotifyAdministration(DWORD event, DWORD value, std::uintptr_t object, DWORD further);
  void NotifyLogin(DWORD value, std::uintptr_t object);
  void CheckSynchronizedSection(qk_expr::CDataElementSection* section);
  void SendHandleRecord(DWORD adminId, std::uintptr_t object, bool withValue, DWORD value);
  void SendPublishRecord(std::uintptr_t object, DWORD attributes, DWORD kind, DWORD value,
                         const std::u16string& name, const std::u16string& owner);
  std::map<qk_expr::CDataElementSection*, std::pair<CProjectElement*, CProjectElement*>> sectionElements_;
  std::map<std::uintptr_t, DWORD> adminHandles_;
  DWORD lastAdminHandle_ = 0;
  // The data server's port told to the service (events 12 and 13); 0 while
  // it does not listen.
  DWORD announcedServerPort_ = 0;
  // The last state told to the service (ReportState), told again to a
  // service that comes back.
  DWORD reportedState_ = 0;
  // The retry timer while the service is gone (kServiceRetryTimerId), 0 when none runs.
  DWORD serviceRetryTimer_ = 0;
  // Set by NetworkScanStart for the scan it asks for.
  DWORD scanLookUpMs_ = 0;
  // The polling delay of the element (null: the top module's) and the
  // least interval its recover delay leaves (ms).
  void PollingDelays(CProjectElement* element, DWORD& delay, DWORD& least);
};

}  // namespace qk_main
