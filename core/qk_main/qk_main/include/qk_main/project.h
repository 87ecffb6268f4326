// The project manager as the compiler and the kernel reach it: compile
// messages filed under a module's project element, the project's top
// element and its compiler, the progress display, stop requests, run-time
// errors and the manager's state word.
//
// The project manager proper derives from CProjectManager and installs
// itself with SetProjectManager; until one is installed GetProjectManager
// answers null and the callers fall back to the core's log sink (qk_main/log.h) and
// progress sink (qk_main/session.h). A project element is the manager's
// record of one module or section of the project: the compiler only asks
// it for its file path; the compile automaton drives it through ten phases,
// each started by one operation and polled to completion by another.
//
// Ownership: the installer owns the manager and the elements; uninstall
// (SetProjectManager(nullptr)) before ending it. Threads: the compile
// operations and the progress display run on the GUI thread; RuntimeError
// and the log may be called from any thread, so a manager's RuntimeError
// must be safe there. Errors: operations that can fail answer false.
#pragma once

#include <atomic>
#include <cstdint>

#include "qk/types.h"
#include "qk_expr/section.h"
#include "utilkit/list.h"
#include "utilkit/shared_bits.h"
#include "w32/window.h"

namespace qk_comp {
class CCompiler;
class IModuleLink;
}
namespace qk_expr {
class CExpressionEngine;
}

namespace qk_main {

using qk::DWORD;
using qk::INT;

// Bits of the manager's state word.
inline constexpr DWORD kPmStopping = (1u << 8) | (1u << 9);  // while it stops the application
inline constexpr DWORD kPmRunning = 1u << 29;                // the application runs

// Capacities of the progress display's texts (highest indices).
inline constexpr DWORD kProgressTitleHigh = 259;
inline constexpr DWORD kProgressTotalHigh = 79;

class CProjectManager;
class CProjectElement;
class CWorkQueues;

// Kinds of project elements (GetKind); a kind mask has bit k for kind k.
enum TProjectElementKind : DWORD {
  pekNone = 0,
  pekLocalModule = 1,
  pekRemoteModule = 2,
  pekLocalSection = 3,
  pekRemoteSection = 4,
};
inline constexpr DWORD KindMask(TProjectElementKind kind) { return 1u << kind; }

// The phases, in the order the compile automaton advances through them.
enum TPhase : DWORD {
  phCompileData = 1,
  phRemapData = 2,
  phCompileCode = 3,
  phRemapCode = 4,
  phRemapRPC = 5,
  phInitialize = 6,
  phRun = 7,
  phPrepareStop = 8,
  phStop = 9,
  phFinalize = 10,
};
inline constexpr DWORD kPhaseCount = 10;

// How the compile automaton treats one phase, as masks over an element's
// phase state: an element with any Begun bit is not started on the phase
// again; InProgress is set just before the start and cleared when the
// phase is confirmed; Done is set on confirmation (an element with any of
// them is not asked again). Poll 1: the automaton polls the completion by
// posting its step message again; 0: it waits for a message that wakes it.
struct TPhasesDescription {
  DWORD Begun;
  DWORD InProgress;
  DWORD Done;
  qk::BYTE Poll;
};
// Indexed by phase; entry 0 is used by no phase.
extern const TPhasesDescription phases[kPhaseCount + 1];
// Phase-state bit of a remote element: its stored logon was offered.
inline constexpr DWORD psLogonOffered = 1u << 20;

// Element flags.
inline constexpr DWORD efLocal = 1u << 0;
inline constexpr DWORD efRemote = 1u << 1;
inline constexpr DWORD efStopRequested = 1u << 2;
inline constexpr DWORD efWaitingForScan = 1u << 3;
inline constexpr DWORD efPollingTimer = 1u << 4;
inline constexpr DWORD efConnectInRemapCode = 1u << 7;
inline constexpr DWORD efQueryFailed = 1u << 9;
inline constexpr DWORD efMatchFailed = 1u << 10;

// Section kind bit that marks a project element.
inline constexpr DWORD skProjectElement = 1u << 31;
// An element's polling timer id is this plus its index.
inline constexpr DWORD kElementTimerBase = 130;
// Stop flag of the manager: the running stop follows an error.
inline constexpr DWORD sfStopAfterError = 1u << 19;

// Messages an element posts to its manager's window from any thread: a
// network error, wParam the code, lParam the element. The number is
// kMsgNetworkError + 2 * (closed by the server) + (terminated).
inline constexpr qk::UINT kMsgNetworkError = 1543;
inline constexpr qk::UINT kMsgNetworkErrorClosedTerminated = 1546;

// One entry of an element's dependency list.
class CDependencyElem final : public vlist::CListElem {
 public:
  CProjectElement* Element = nullptr;
};

// One module or section of the project. It is an entry of the manager's
// element tree (so trees end it by Done, without its destructor). Every
// phase operation answers 0 (done), qk_err::ecCompileProjectWait (a
// completion poll that is not done yet) or an error code; in this base all
// of them answer 0.
//
// Threads: the manager's window thread, except NotifyAsynchronousNetworkError
// (any thread; it only posts) and ElementFlags, whose bits a connection's
// thread sets and clears (a remote module's query marks) while the window
// thread reads the others: every change is one atomic operation.
class CProjectElement : public qk_expr::CDataElementSection {
 public:
  utilkit::TSharedBits ElementFlags = 0u;  // ef...
  CProjectManager* Manager = nullptr;
  DWORD PhaseState = 0;    // phases[] bits
  DWORD ElementIndex = 0;
  DWORD PollingTimer = 0;  // running timer id on the manager's window, 0 none
  CProjectElement* OwnerModule = nullptr;  // the declaring module, null for a top module
  qk_expr::CDataElementSection* PSection = nullptr;
  INT DeclarationPosition = -1;
  vlist::CList Dependencies;  // of CDependencyElem, owned
  qk_comp::CCompiler* PCompiler = nullptr;

  CProjectElement();
  ~CProjectElement() override;

  // Stores the three pointers; with a section also its position and its
  // identifier kind bits.
  void Init(CProjectManager* manager, CProjectElement* owner, qk_expr::CDataElementSection* section);
  // Kills the polling timer, frees the dependency list, ends the section part.
  void Done() override;

  // The phase's start operation / completion poll; a phase outside 1 to 10
  // reports a failed assertion and answers 0.
  DWORD RealizePhase(DWORD phase);
  DWORD PhaseFinished(DWORD phase);
  // Adds an element this one depends on.
  void AddDependency(CProjectElement* element);

  // The section's identifier when there is a section, else the element's own.
  void GetId(DWORD high, char* buf) override;
  // "module.id" with an owning module of non-empty identifier, else GetId.
  void GetLongId(DWORD high, char* buf) override;
  // Phase 6 start.
  DWORD Initialize() override;

  virtual DWORD NumberOfElements();
  virtual TProjectElementKind GetKind();
  // True for this element and for every element reachable through the
  // dependency lists (the graph is acyclic).
  virtual bool IsDependedOn(CProjectElement* element);
  // The full path of the module's source file ("" when it has none).
  virtual void GetFilePath(DWORD high, char* buf);
  // The compiler of the module, null when it has none.
  virtual qk_comp::CCompiler* GetCompiler();
  virtual void* GetInstruments();
  virtual DWORD CompileData();
  virtual DWORD DataCompiled();
  virtual DWORD RemapData();
  virtual DWORD DataSatisfied();
  virtual DWORD CompileCode();
  virtual DWORD CodeCompiled();
  virtual DWORD RemapCode();
  virtual DWORD CodeSatisfied();
  virtual DWORD RemapRPC();
  virtual DWORD RPCSatisfied();
  virtual DWORD IsInitialized();
  virtual DWORD Run();
  virtual DWORD IsRunning();
  virtual DWORD PrepareStop(bool afterError);
  virtual DWORD IsStopPrepared();
  virtual DWORD Stop(bool afterError);
  virtual DWORD IsStopped();
  virtual DWORD Finalize(bool afterError);
  virtual DWORD IsFinalized();
  // Hands an error to the manager's NotifyAsynchronousError.
  virtual void NotifyAsynchronousError(DWORD code);
  // Posts kMsgNetworkError + 2 * closedByServer + terminated to the
  // manager's window (any thread); false when it could not be posted.
  virtual bool NotifyAsynchronousNetworkError(DWORD code, bool closedByServer, bool terminated);
  // The manager's answer to that message on its thread; nothing here.
  virtual void ProcessAsynchronousNetworkError(DWORD code, bool closedByServer, bool terminated);
  // The message text of the code.
  virtual void GetErrorMessage(DWORD code, DWORD high, char* buf);

 private:
  bool StopAfterError() const;
  void FreeDependencies();
};

class CProjectManager {
 public:
  virtual ~CProjectManager() = default;

  // kPm... bits; atomic: run-time errors and delayed stops of other
  // threads set their bits.
  std::atomic<DWORD> State{0};
  DWORD StopFlags = 0;  // sf... bits

  // The window the elements post their asynchronous messages to (null:
  // none, the message is dropped).
  virtual w32::HWND ElementWindow() { return nullptr; }
  // An event of the project for the administration and the redundancy
  // logic (run, stop, synchronisation states); nothing here.
  virtual void NotifyEvent(DWORD event, DWORD value, std::uintptr_t object, DWORD further) {
    (void)event, (void)value, (void)object, (void)further;
  }
  // The queues that bring remote calls, history requests and alarm
  // notifications to the manager's thread (qk_main/work_queues.h); null
  // when there are none.
  virtual CWorkQueues* GetWorkQueues() { return nullptr; }
  // An error that arose outside the manager's thread, handed over on it.
  virtual void NotifyAsynchronousError(CProjectElement* element, DWORD code) {
    (void)element;
    (void)code;
  }

  // Files a compile message under the element (null: the project itself).
  // code 0: the label and message are given; else the status code alone.
  virtual void AddCompileWarning(CProjectElement* element, INT position, DWORD code, DWORD labelHigh,
                                 const char* label, DWORD messageHigh, const char* message) = 0;
  virtual void AddCompileError(CProjectElement* element, INT position, DWORD code, DWORD labelHigh,
                               const char* label, DWORD messageHigh, const char* message) = 0;
  // The link of the module that an import block declared as the section
  // (its remote instruments and calls); null when the project has none.
  virtual qk_comp::IModuleLink* ModuleLinkOf(qk_expr::CDataElementSection* module) {
    (void)module;
    return nullptr;
  }
  // The project's top element; false when there is none.
  virtual bool GetTopElement(CProjectElement*& element) = 0;
  // The top element's compiler; false without a top element or compiler.
  virtual bool GetTopCompiler(qk_comp::CCompiler*& compiler) = 0;
  // True when a compile should stop (the manager's go-on event is reset).
  virtual bool CompileShouldStop() = 0;
  // Dispatches pending messages; true when a stop was requested.
  virtual bool CheckStopRequest() = 0;
  // The progress display.
  virtual void ProgressBarInit(DWORD titleHigh, const char* title, DWORD textHigh, const char* text,
                               DWORD totalHigh, const char* totalText, DWORD total) = 0;
  virtual void ProgressBarUpdate(DWORD position) = 0;
  virtual void ProgressBarDone() = 0;
  // The main module's settings block was compiled to be run: the manager
  // takes the settings of the top compiler and starts the data server; a
  // failing status (also reported by the manager) is returned.
  virtual DWORD SystemSettingsCompiled() = 0;
  // A fatal run-time error of a running application: logged (unless the
  // text is "system.StopApplication") and the application stopped.
  virtual void RuntimeError(qk_expr::CExpressionEngine* engine, DWORD nameHigh, const char* name,
                            DWORD textHigh, const char* text) = 0;
  // A log entry of a kind (0 message, 1 error, 2 system, 3 debug) from any
  // thread; flushFirst: entries queued by other threads go first. The base
  // writes to the core's log sink (qk_main/log.h).
  virtual void RegisterLogMessage(bool flushFirst, DWORD kind, bool withTime, DWORD high, const char* text);
  // A fatal run-time error of an element or a source object (either may be
  // null) with a name and a text or a status code, from any thread. The
  // base logs it in the core's log sink and counts a stop request.
  virtual void RegisterRuntimeError(CProjectElement* element, void* source, DWORD nameHigh, const char* name,
                                    DWORD textHigh, const char* text, DWORD code);
};

// The installed manager, null when none is (safe from any thread).
CProjectManager* GetProjectManager();
void SetProjectManager(CProjectManager* manager);

}  // namespace qk_main
