// The compile automaton: a project's start-up (phases 1 to 7) and stop
// (phases 8 to 10), one step per message of the manager's window, with the
// run-project window showing where it is; the compile messages, the
// progress display and the compile's stop request.
#include <string>

#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_log/log_window.h"
#include "qk_main/browser_link.h"
#include "qk_main/core.h"
#include "qk_main/ide.h"
#include "qk_main/log.h"
#include "qk_main/project_manager.h"
#include "qk_main/run_window.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vview.h"
#include "w32/errors.h"
#include "w32/message.h"
#include "w32/sync.h"

namespace qk_main {

using namespace qk::literals;

namespace {

constexpr DWORD kAuLastStartPhase = phRun;
constexpr DWORD kAuLastStopPhase = phFinalize;
// Least milliseconds between two pumpings of the window during a compile.
constexpr DWORD kPumpIntervalMs = 149;
const char* const kCancelledByUser = "Rozběh ukončen uživatelem"_cz;

// The compile message: the status code's text (when there is a code),
// then the name and the detail behind their separators.
std::string AuCompileMessageText(DWORD code, DWORD labelHigh, const char* label, DWORD messageHigh,
                               const char* message, const char* detailSeparator) {
  char text[kLogTextHigh + 1] = {};
  if (code != 0) qk_err::GetErrorMessage(code, kLogTextHigh - 1, text);
  std::string out = text;
  const DWORD labelLength = label != nullptr ? rtbase::StrLength(labelHigh, label) : 0;
  const DWORD messageLength = message != nullptr ? rtbase::StrLength(messageHigh, message) : 0;
  if (labelLength != 0) out += std::string(kCompileObjectSeparator) + std::string(label, labelLength);
  if (messageLength != 0) out += std::string(detailSeparator) + std::string(message, messageLength);
  // Without a code the message begins with the name or the detail itself.
  if (code == 0 && out.size() > 2 && out.compare(0, 2, ", ") == 0) {
    out.erase(0, out.find(": ") + 2);
  }
  if (out.size() > kLogTextHigh) out.resize(kLogTextHigh);
  return out;
}

}  // namespace

// --- Compile messages ----------------------------------------------------------------------------

void CMainProjectManager::AddCompileWarning(CProjectElement* element, INT position, DWORD code, DWORD labelHigh,
                                            const char* label, DWORD messageHigh, const char* message) {
  if (element == nullptr) element = CurrentElement;
  if (PIDE != nullptr) {
    PIDE->AddCompileWarningInternal(false, code, element, position, 0, kCompileObjectSeparator, labelHigh, label,
                                    kCompileWarningSeparator, messageHigh, message);
    return;
  }
  const std::string text = AuCompileMessageText(code, labelHigh, label, messageHigh, message, kCompileWarningSeparator);
  AddLogMessage(0, static_cast<DWORD>(text.size()), text.c_str());
}

void CMainProjectManager::AddCompileError(CProjectElement* element, INT position, DWORD code, DWORD labelHigh,
                                          const char* label, DWORD messageHigh, const char* message) {
  if (element == nullptr) element = CurrentElement;
  if ((State & kPmRunning) != 0) {
    RuntimeErrorPE2(element, labelHigh, label != nullptr ? label : "", code);
    return;
  }
  ++ErrorCount;
  if (PIDE != nullptr) {
    PIDE->AddCompileWarningInternal(true, code, element, position, 0, kCompileObjectSeparator, labelHigh, label,
                                    kCompileErrorSeparator, messageHigh, message);
    return;
  }
  const std::string text = AuCompileMessageText(code, labelHigh, label, messageHigh, message, kCompileErrorSeparator);
  AddLogError(0, static_cast<DWORD>(text.size()), text.c_str());
}

void CMainProjectManager::NotifyAsynchronousError(CProjectElement* element, DWORD code) {
  if ((State & kPmRunning) == 0) AddCompileError(element, -1, code, 0, "", 0, "");
  w32::PostMessageW(GetHWnd(), kMsgAsynchronousError, code, reinterpret_cast<qk::LPARAM>(element));
}

void CMainProjectManager::ProceedWithAutomaton(DWORD code) {
  if (code == 0)
    w32::PostMessageW(GetHWnd(), kMsgAutomatonStep, 0, 0);
  else
    NotifyAsynchronousError(nullptr, code);
}

// --- The run-project window ----------------------------------------------------------------------

CRunProjectWindow* CMainProjectManager::OpenRunWindow(DWORD firstPhase, const char* path) {
  auto* window = new CRunProjectWindow;
  window->Init(this, firstPhase);
  window->SetTitleFile(path);
  RunWindow = window;
  return window;
}

void CMainProjectManager::CloseRunWindow() {
  if (RunWindow == nullptr) return;
  CRunProjectWindow* window = RunWindow;
  RunWindow = nullptr;
  window->Done();
  delete window;
}

bool CMainProjectManager::RunWindowModally() {
  if (ContinueEvent != nullptr) w32::SetEvent(ContinueEvent);
  State |= pmWindowModal;
  view::CNodeView* background = PBackground != nullptr ? PBackground : view::PBackground;
  // Stop pressed already (the start was given up): nothing is waited for.
  const bool stopped = (State & pmStopPressed) != 0 || RunWindow == nullptr ||
                       RunWindow->RunModal(background) == kRunWindowStopped;
  CloseRunWindow();
  State &= ~pmWindowModal;
  if (ContinueEvent != nullptr) w32::ResetEvent(ContinueEvent);
  return stopped;
}

void CMainProjectManager::SetWindowStatus(DWORD status, CProjectElement* element) {
  ShowPhaseStep(Phase, status, element);
}

void CMainProjectManager::ShowPhaseStep(DWORD phase, DWORD status, CProjectElement* element) {
  if (RunWindow != nullptr) RunWindow->SetPhaseStatus(phase, status, element);
}

// --- CompileProject ------------------------------------------------------------------------------

DWORD CMainProjectManager::CompileProject(DWORD flags, DWORD pathHigh, const char* path) {
  if ((State & pmCompiling) != 0) {
    // The running compile is failed and stops what it made once its window
    // returns; this call leaves its state alone.
    AddCompileError(nullptr, -1, qk_err::ecCompileProjectAlreadyRunning, 0, "", 0, "");
    SwitchToState(cpsFailed);
    w32::PostMessageW(GetHWnd(), kMsgAutomatonStep, 0, 0);
    return qk_err::ecCompileProjectAlreadyRunning;
  }
  char file[CLocalModule::kPathHigh + 1] = {};
  AssignText(CLocalModule::kPathHigh, file, pathHigh, path != nullptr ? path : "");
  DWORD result = 0;
  bool earlyError = false;
  bool runAfter = false;
  CompileMessage[0] = 0;
  if (!CreateElementSections()) {
    result = qk_err::ecGenericCompileError;
  } else if (StreamManager == nullptr) {
    result = NewProjectStreamManager(this, StreamManager);
  }
  LastPumpTime = vcore::GetTimeMS();
  ErrorCount = 0;
  if (result == 0) {
    if (Runnable.count == 0) ElementCount = 0;
    State |= pmCompiling;
    State &= ~(pmKeepAlive | pmNetworkBits);
    NotifyEvent(1, 0, flags, 0);
    CLocalModule* top = nullptr;
    result = CreateLocalModule(nullptr, nullptr, CLocalModule::kPathHigh, file, top);
    if (result == 0) TopElement = top;
  }
  if (result != 0) {
    earlyError = true;
    State |= pmCompiling;
    SwitchToState(cpsFailed);
  } else {
    if (RunWindow == nullptr) OpenRunWindow(phCompileData, file);
    runAfter = RunRequestEvent != nullptr && w32::WaitForSingleObject(RunRequestEvent, 0) == w32::WAIT_OBJECT_0;
    if (RunRequestEvent != nullptr) w32::ResetEvent(RunRequestEvent);
    if ((flags & cfWaitForBrowser) != 0)
      State |= pmWaitForBrowser;
    else
      State &= ~pmWaitForBrowser;
    SwitchToState(cpsStart);
    w32::PostMessageW(GetHWnd(), kMsgAutomatonStep, 0, 0);
    if (RunWindowModally()) SwitchToState(cpsCancelled);
    if (AutomatonState == cpsFailed || AutomatonState == cpsCancelled) result = qk_err::ecGenericCompileError;
  }

  if (result == 0) {
    State |= pmCompiled;
    NotifyEvent(3, 0, 0, 0);
    if (runAfter) result = RunProject();
  } else {
    if (earlyError) AddCompileError(nullptr, -1, result, 0, "", 0, "");
    if (AutomatonState == cpsCancelled) {
      NotifyEvent(2, 2, 0, 0);
      AssignText(kLogTextHigh, CompileMessage, kLogTextHigh, kCancelledByUser);
    } else {
      NotifyEvent(2, 1, 0, 0);
      CompileMessage[0] = 0;
      qk_err::FillErrorStringWithCount(ErrorCount, kLogTextHigh - 1, CompileMessage);
    }
    StopProject(smImmediate, true, false);
    if (PIDE != nullptr) {
      // The summary goes to the environment's record and its box.
      PIDE->LastError = qk_vinst::TErrorRecord{};
      rtbase::StrAssign(qk_vinst::kErrorTextHigh - 1, PIDE->LastError.Message, kLogTextHigh, CompileMessage);
      PIDE->CompileError(nullptr, PIDE->LastError, false, false, false);
    }
  }
  State &= ~pmCompiling;
  return result;
}

// --- The automaton ---------------------------------------------------------------------------------

CProjectElement* CMainProjectManager::FirstElement() {
  WalkIndex = -1;
  return NextElement();
}

CProjectElement* CMainProjectManager::NextElement() {
  const bool partial = (State & pmPartialStop) != 0;
  for (;;) {
    ++WalkIndex;
    CProjectElement* e = RunnableAt(static_cast<DWORD>(WalkIndex));
    if (e == nullptr) return nullptr;
    if (partial && (e->ElementFlags & efStopRequested) == 0) continue;
    return e;
  }
}

DWORD CMainProjectManager::NameResolutionCheck() {
  const DWORD state = State;
  if ((state & (pmResolvingNames | pmScanning)) == 0) return 0;
  if ((state & pmResolvingNames) != 0 && (state & pmNamesResolved) == 0) return qk_err::ecCompileProjectWait;
  if (!((state & pmScanning) != 0 && (state & pmScanFinished) == 0)) return 0;
  const DWORD status = NetworkScanStart(nullptr, true);
  if (status != 0) return status;
  return (State & pmScanFinished) == 0 ? qk_err::ecCompileProjectWait : 0;
}

bool CMainProjectManager::BrowserReady() { return NetworkBrowserIsReady(); }

DWORD CMainProjectManager::AfterConfirm() {
  if (Phase == phCompileData) {
    // The data are compiled, the settings blocks with them: the start line
    // waits no longer, and stands before anything the application logs
    // while it is initialised and started (its start-up procedures).
    WritePendingStartLine();
    // Synchronised local sections are checked against their partners.
    for (DWORD i = 0;; ++i) {
      CProjectElement* e = RunnableAt(i);
      if (e == nullptr) break;
      if (e->GetKind() != pekLocalSection || e->PSection == nullptr) continue;
      if ((e->PSection->Scope & qk_attr::sfImportance) != 0)
        NotifyEvent(neSyncCheck, 0, reinterpret_cast<std::uintptr_t>(e->PSection), 0);
    }
  }
  // The calls held until the procedures were remapped run now.
  if (Phase == phRun) Queues.RemapDone();
  return 0;
}

TCompileProjectAutomatonResult CMainProjectManager::CompileProjectAutomaton() {
  switch (AutomatonState) {
    case cpsStart:
      Phase = phCompileData;
      SwitchToState(cpsWaitForBrowser);
      return carContinue;
    case cpsWaitForBrowser:
      if (!BrowserReady() && (State & pmWaitForBrowser) != 0) {
        SetWindowStatus(psNetworkInit, nullptr);
        return carWait;
      }
      SwitchToState(cpsBeginPhase);
      return carContinue;
    case cpsStartStop:
      Phase = phPrepareStop;
      SwitchToState(cpsBeginPhase);
      return carContinue;
    case cpsFailed: return carFailed;
    case cpsCancelled: return carContinue;
    case cpsFinishedEarly: return carFinished;
    case cpsBeginPhase:
      SetWindowStatus(psInitializing, nullptr);
      CurrentElement = FirstElement();
      SwitchToState(CurrentElement == nullptr ? cpsFinishedEarly : cpsRealize);
      return carContinue;
    case cpsRealize: {
      CProjectElement* e = CurrentElement;
      DWORD r = 0;
      if (e != nullptr && (e->PhaseState & phases[Phase].Begun) == 0) {
        SetWindowStatus(psPreparing, e);
        e->PhaseState |= phases[Phase].InProgress;
        r = e->RealizePhase(Phase);
      }
      if (r != 0) {
        SwitchToState(cpsFailed);
        return carContinue;
      }
      // An error met inside the phase (a nested loop) has switched already.
      if (AutomatonState != cpsRealize) return carContinue;
      CurrentElement = NextElement();
      if (CurrentElement == nullptr) {
        SetWindowStatus(psWaitingForRemote, nullptr);
        SwitchToState(cpsAfterRealize);
      }
      return carContinue;
    }
    case cpsAfterRealize:
      if (Phase == phCompileData && (State & (pmResolvingNames | pmScanning)) == 0)
        State &= ~(pmKeepAlive | pmNetworkBits);
      SwitchToState(cpsWaitBeforeConfirm);
      return carContinue;
    case cpsWaitBeforeConfirm: {
      const DWORD r = Phase == phCompileData ? NameResolutionCheck() : 0;
      if (r == qk_err::ecCompileProjectWait) return carWait;
      SwitchToState(r != 0 ? cpsFailed : phases[Phase].Poll != 0 ? cpsConfirmPoll : cpsConfirmWait);
      return carContinue;
    }
    case cpsConfirmWait:
    case cpsConfirmPoll: {
      CProjectElement* e = FirstElement();
      if (e == nullptr) {
        CurrentElement = nullptr;
        SwitchToState(cpsFinishedEarly);
        return carContinue;
      }
      bool all = true;
      for (; e != nullptr; e = NextElement()) {
        if ((e->PhaseState & phases[Phase].Done) != 0) continue;
        const DWORD r = e->PhaseFinished(Phase);
        if (AutomatonState != cpsConfirmWait && AutomatonState != cpsConfirmPoll) return carContinue;
        if (r == 0) {
          e->PhaseState = (e->PhaseState | phases[Phase].Done) & ~phases[Phase].InProgress;
        } else if (r == qk_err::ecCompileProjectWait) {
          all = false;
        } else {
          SwitchToState(cpsFailed);
          return carContinue;
        }
      }
      if (all) {
        SetWindowStatus(psWaitingForRemote, nullptr);
        SwitchToState(cpsAfterConfirm);
        return carContinue;
      }
      return AutomatonState == cpsConfirmWait ? carWait : carContinue;
    }
    case cpsAfterConfirm: {
      const DWORD r = AfterConfirm();
      if (r == qk_err::ecCompileProjectWait) return carWait;
      if (r != 0) {
        SwitchToState(cpsFailed);
        return carContinue;
      }
      SetWindowStatus(psSucceeded, nullptr);
      SwitchToState(cpsNextPhase);
      return carContinue;
    }
    case cpsNextPhase:
      if (Phase == kAuLastStartPhase || Phase >= kAuLastStopPhase) {
        SwitchToState(cpsFinished);
      } else {
        ++Phase;
        SwitchToState(cpsBeginPhase);
      }
      return carContinue;
    case cpsFinished:
    default: return carFinished;
  }
}

void CMainProjectManager::AutomatonStep() {
  if ((State & pmStepRunning) != 0) {
    // A nested loop inside a phase: the step is remembered, not run.
    State |= pmStepRequested;
    return;
  }
  State &= ~pmStepRequested;
  if ((State & (pmWindowModal | pmCompiling | pmStopRunning)) == 0) return;
  State |= pmStepRunning;
  const TCompileProjectAutomatonResult r = CompileProjectAutomaton();
  if (r == carContinue) {
    w32::PostMessageW(GetHWnd(), kMsgAutomatonStep, 0, 0);
  } else if (r == carFinished || r == carFailed) {
    if (RunWindow != nullptr) RunWindow->Finish();
  } else if ((State & pmStepRequested) != 0) {
    w32::PostMessageW(GetHWnd(), kMsgAutomatonStep, 0, 0);
  }
  State &= ~pmStepRunning;
}

// --- Settings, progress and the stop request of a compile ------------------------------------------

DWORD CMainProjectManager::SystemSettingsCompiled() {
  if ((State & pmCompiling) == 0) return 0;
  qk_comp::CCompiler* compiler = CurrentElement != nullptr ? CurrentElement->GetCompiler() : nullptr;
  if (compiler != nullptr) TidyBitmaps = compiler->SettingsRecord.TidyBitmaps;
  if (StreamManager != nullptr && CurrentElement == TopElement && compiler != nullptr) {
    // A data server that cannot listen where the settings say fails the
    // compile: its clients would never find the application. An address
    // of QK_DATA_ADDRESS that no server of this computer can take keeps
    // only the data server from listening: the warning says so, and the
    // application is compiled and started without it.
    const DWORD status = StartProjectStreamListening(StreamManager, compiler->SettingsRecord.ServerPort);
    if (status == w32::WSAEADDRNOTAVAIL) {
      compiler->AddCompileWarningCode(-1, status);
    } else if (status != 0) {
      compiler->AddCompileErrorCode(-1, status);
      return status;
    } else {
      // The service lists the application from now on, with its port.
      announcedServerPort_ = ProjectStreamListenPort(StreamManager);
      NotifyEvent(neServerListens, 0, announcedServerPort_, 0);
    }
  }
  // The application's log settings, from the top module's settings.
  if (compiler != nullptr && CurrentElement == TopElement && qk_log::PLogWindow != nullptr) {
    qk_log::CLogWindow* log = qk_log::PLogWindow;
    const qk_comp::TSettingsRecord& settings = compiler->SettingsRecord;
    log->SetOptions(settings.LogWindowHistory, settings.IgnoreSameMessage != 0, settings.IgnoreTimeInterval,
                    settings.LogFileSize);
    if (settings.ClearLogOnStart != 0) {
      log->ClearErrorList();
      log->ClearMessageList();
      log->ClearDebugList();
    }
    // The start line of the compile start, after the lists were cleared.
    WritePendingStartLine();
    if (log->Disabled && settings.LogWindowEnabled != 0) {
      log->Disabled = false;
      log->InvalidateView();
    } else if (!log->Disabled && settings.LogWindowEnabled == 0) {
      log->Disabled = true;
    }
  }
  return 0;
}

void CMainProjectManager::ProgressBarInit(DWORD titleHigh, const char* title, DWORD textHigh, const char* text,
                                          DWORD totalHigh, const char* totalText, DWORD total) {
  if (RunWindow != nullptr)
    RunWindow->BarInit(totalHigh, totalText, total);
  else if (PIDE != nullptr)
    PIDE->IDEBarInit(total, titleHigh, title, textHigh, text, totalHigh, totalText);
}

void CMainProjectManager::ProgressBarUpdate(DWORD position) {
  if (CurrentElement != nullptr) {
    if (CurrentElement->GetKind() != pekLocalModule) return;
    // Positions inside an included text are not the module's own.
    qk_comp::CCompiler* compiler = CurrentElement->GetCompiler();
    if (compiler != nullptr && compiler->SourceDepth() != 1) return;
  }
  if (RunWindow != nullptr)
    RunWindow->BarUpdate(position);
  else if (PIDE != nullptr)
    PIDE->IDEBarUpdate(position);
}

void CMainProjectManager::ProgressBarDone() {
  if (RunWindow != nullptr)
    RunWindow->BarDone();
  else if (PIDE != nullptr)
    PIDE->IDEBarDone();
}

bool CMainProjectManager::CompileShouldStop() {
  if (ContinueEvent != nullptr && w32::WaitForSingleObject(ContinueEvent, 0) != w32::WAIT_OBJECT_0) return true;
  const DWORD now = vcore::GetTimeMS();
  if (RunWindow == nullptr || now - LastPumpTime <= kPumpIntervalMs) return false;
  LastPumpTime = now;
  // The window answers its events (Stop, Escape) while the compile goes on.
  view::EnterDispatchLoop();
  vcore::TEvent ev;
  while (RunWindow != nullptr && vcore::PeekEventQueue(ev)) {
    if ((ev.Kind & vcore::evPositional) != 0) {
      std::int32_t x = 0, y = 0;
      RunWindow->ConvertToAbs(x, y);
      ev.Code = static_cast<std::uint32_t>(ev.X() - x);
      ev.Y -= y;
    }
    ev.Target = RunWindow;
    RunWindow->ReceiveEvent(&ev);
  }
  view::LeaveDispatchLoop();
  return false;
}

}  // namespace qk_main
