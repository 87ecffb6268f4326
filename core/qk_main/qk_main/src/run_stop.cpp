// Running and stopping the project: the run mode of the process, the stop
// modes with the deferral of a stop to the top-level loop (the open boxes
// and menus closing as their cancel), the delayed stop
// of run-time errors, the permission to stop, the stop request of long
// operations, and what the project tells the administration service and the
// log on the way (NotifyEvent).
#include <sys/resource.h>

#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/acl.h"
#include "qk_comp/compiler.h"
#include "qk_core/core.h"
#include "qk_core/time_base.h"
#include "qk_err/codes.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/records.h"
#include "qk_log/log_window.h"
#include "qk_main/core.h"
#include "qk_main/ide.h"
#include "qk_main/log.h"
#include "qk_main/project_manager.h"
#include "qk_main/run_window.h"
#include "qk_main/session.h"
#include "qk_serv/users.h"
#include "qk_serv/wave_player.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vmsg.h"
#include "views/view.h"
#include "views/vview.h"
#include "w32/message.h"
#include "w32/module.h"
#include "w32/sync.h"
#include "w32/thread.h"
#include "w32/timer.h"

namespace qk_main {

using namespace qk::literals;

namespace {

// The keyboard-hook library of a run with task switching suppressed, and
// its control function (1 suppress, 0 allow).
const char* const kKeytrapLibrary = "keytrap.dll";
const char* const kKeytrapControl = "KeytrapControl";
using TKeytrapControl = void (*)(DWORD);
constexpr DWORD kKeytrapSuppress = 1;
constexpr DWORD kKeytrapAllow = 0;

// Scheduling priorities (nice values) of the process priority classes.
constexpr int kNiceIdle = 19;
constexpr int kNiceNormal = 0;
constexpr int kNiceHigh = -10;

// Messages CheckStopRequest leaves queued: the kernel's timing messages.
constexpr qk::UINT kKernelTimingFirst = 1280;
constexpr qk::UINT kKernelTimingLast = 1290;

// Runtime states reported to the administration service.
constexpr DWORD kStateCompileStarted = 3;
constexpr DWORD kStateCompiled = 4;
constexpr DWORD kStateRunStarted = 5;
constexpr DWORD kStateRunning = 6;
constexpr DWORD kStateStopStarted = 7;
constexpr DWORD kStateStopped = 8;
constexpr DWORD kStateProgramEnds = 9;

// Notification events of NotifyEvent.
enum : DWORD {
  neCompileStart = 1,
  neCompileFailed = 2,
  neCompiled = 3,
  neRunStart = 4,
  neRunning = 5,
  neStopStart = 10,
  neStopped = 11,
};
// Value of neCompileFailed when the user gave up.
constexpr DWORD kFailedByUser = 2;

const char* const kNoPermissionTitle = "Upozornění"_cz;
const char* const kNoPermission = "Nemáte oprávnění k provedení této akce"_cz;
const char* const kLogCompileStart = "Správa modulů - spuštění projektu"_cz;
const char* const kLogCompileFailed = "Správa modulů - chyba během spouštění projektu"_cz;
const char* const kLogCancelled = "Rozběh ukončen uživatelem"_cz;
const char* const kLogRunning = "Správa modulů - projekt je úspěšně spuštěn"_cz;
const char* const kLogStopStart = "Správa modulů - zastavení projektu"_cz;

void RsLogText(DWORD kind, const char* text) {
  const DWORD n = static_cast<DWORD>(std::strlen(text));
  if (kind == lkError)
    AddLogError(1, n, text);
  else
    AddLogMessage(1, n, text);
}

void SetProcessPriority(DWORD priority) {
  const int nice = priority == qk_comp::kPriorityIdle   ? kNiceIdle
                   : priority == qk_comp::kPriorityHigh ? kNiceHigh
                                                        : kNiceNormal;
  // Raising the priority needs privileges: refused, the run goes on.
  (void)setpriority(PRIO_PROCESS, 0, nice);
}

}  // namespace

// --- Running -------------------------------------------------------------------------------------

void CMainProjectManager::SetTaskSwitching(bool suppress) {
  if (suppress) {
    if (KeytrapLibrary == nullptr) {
      KeytrapLibrary = w32::LoadLibraryExA(kKeytrapLibrary, nullptr, w32::LOAD_WITH_ALTERED_SEARCH_PATH);
      if (KeytrapLibrary == nullptr) return;  // task switching stays allowed
      KeytrapControl = reinterpret_cast<void*>(w32::GetProcAddress(KeytrapLibrary, kKeytrapControl));
      if (KeytrapControl == nullptr) {
        w32::FreeLibrary(KeytrapLibrary);
        KeytrapLibrary = nullptr;
        return;
      }
    }
    reinterpret_cast<TKeytrapControl>(KeytrapControl)(kKeytrapSuppress);
    return;
  }
  if (KeytrapLibrary == nullptr) return;
  if (KeytrapControl != nullptr) reinterpret_cast<TKeytrapControl>(KeytrapControl)(kKeytrapAllow);
  w32::FreeLibrary(KeytrapLibrary);
  KeytrapLibrary = nullptr;
  KeytrapControl = nullptr;
}

DWORD CMainProjectManager::RunProject() {
  if ((State & pmCompiled) == 0) return qk_err::ecUnableToRunProjectNotCompiled;
  NotifyEvent(neRunStart, 0, 0, 0);
  qk_comp::CCompiler* compiler = nullptr;
  if (GetTopCompiler(compiler)) {
    const qk_comp::TSettingsRecord& settings = compiler->SettingsRecord;
    SetProcessPriority(settings.ProcessPriority);
    if (qk_core::CTimeDriftAdjuster* timing = qk_core::PTimeDriftAdjuster.load())
      timing->SetTimerResolution(settings.KernelTimerResolution, settings.HardRealTime != 0);
    if (settings.SuppressTaskSwitch != 0) {
      State |= pmTaskSwitchSuppressed;
      SetTaskSwitching(true);
    }
  }
  if ((State & pmKeepAlive) != 0 && w32::SetTimer(GetHWnd(), kKeepAliveTimerId, kKeepAlivePeriodMs, nullptr) != 0)
    KeepAliveTimer = kKeepAliveTimerId;
  else
    KeepAliveTimer = 0;
  if (RunRequestEvent != nullptr) w32::SetEvent(RunRequestEvent);
  w32::Sleep(0);
  NotifyEvent(neRunning, 0, 0, 0);
  NotifyEvent(neLoginChanged, lhCurrentUser, 0, 0);
  State |= kPmRunning;
  ResumeHeldPolls();
  return 0;
}

// --- Permission ----------------------------------------------------------------------------------

bool CMainProjectManager::StopProjectAllowed(bool ask) {
  if (LoginLevel == kAdministratorLevel) return true;
  qk_comp::CCompiler* compiler = nullptr;
  if (GetTopCompiler(compiler) && compiler->SettingsRecord.StopAccess != nullptr &&
      qk_comp::EvaluateAccess(compiler->SettingsRecord.StopAccess, compiler->SettingsRecord.StopAccessCount,
                              LoginLevel))
    return true;
  if (vcore::TerminateSignalized()) return true;
  if (ask) vdlg::DoMessageBox(PBackground, kNoPermissionTitle, kNoPermission, nullptr, nullptr, vdlg::mbOK,
                              vdlg::miExclamation);
  return false;
}

// --- Stopping ------------------------------------------------------------------------------------

void CMainProjectManager::FinishAllElementsAtOnce(bool afterError) {
  // An element's end may wait in a loop of its own (a database closing),
  // which would run the stop's queued automaton step on the same elements
  // meanwhile: the step is only remembered while they end here, and
  // dropped afterwards, as the stop is over.
  const DWORD stepping = State & pmStepRunning;
  State |= pmStepRunning;
  for (DWORD i = 0;; ++i) {
    CProjectElement* e = RunnableAt(i);
    if (e == nullptr) break;
    e->PrepareStop(afterError);
    e->Stop(afterError);
    e->Finalize(afterError);
  }
  State &= ~(pmStepRunning | pmStepRequested);
  State |= stepping;
}

void CMainProjectManager::StopProject(DWORD mode, bool afterError, bool partial) {
  if ((State & pmStopRunning) != 0) return;
  if (view::DispatchingOnTopLevel()) {
    view::ForgetException(this);
  } else if (mode != smImmediate) {
    // Inside a nested loop (an element's own, a dialog's, a menu's, a held
    // button's): the stop waits for the top level, and every box, menu and
    // tracking a person holds open ends as its cancel, so that the top
    // level comes at once: a box left open never holds up the stop.
    view::EndNestedLoops();
    if ((State & pmStopDeferred) != 0) return;
    State |= pmStopDeferred;
    DeferredMode = mode;
    DeferredAfterError = afterError;
    DeferredPartial = partial;
    view::RegisterException(this);
    return;
  }
  if (partial) State |= pmPartialStop;
  State |= pmStopRunning;
  const DWORD kind = partial ? (afterError ? skPartialAfterError : skPartial) : (afterError ? skFullAfterError : skFull);
  if (!partial && afterError) StopFlags |= sfStopAfterError;
  const auto top = reinterpret_cast<std::uintptr_t>(TopElement);
  NotifyEvent(neStopStart, kind, top, 0);
  if (StreamManager != nullptr) StopProjectStreamListening(StreamManager);
  if (RunWindow == nullptr) {
    char path[CLocalModule::kPathHigh + 1] = {};
    if (TopElement != nullptr) TopElement->GetFilePath(CLocalModule::kPathHigh - 1, path);
    OpenRunWindow(phPrepareStop, path);
  }
  if (!partial) {
    State &= ~(pmCompiled | kPmRunning);
    if ((State & pmTaskSwitchSuppressed) != 0) {
      State &= ~pmTaskSwitchSuppressed;
      SetTaskSwitching(false);
    }
    if (qk_core::CTimeDriftAdjuster* timing = qk_core::PTimeDriftAdjuster.load()) timing->RestoreTimerResolution();
    SetProcessPriority(qk_comp::kPriorityNormal);
  }
  SwitchToState(cpsStartStop);
  w32::PostMessageW(GetHWnd(), kMsgAutomatonStep, 0, 0);
  const bool cancelled = RunWindowModally();

  if (partial) {
    for (DWORD i = 0; i < Runnable.count;) {
      CProjectElement* e = RunnableAt(i);
      if (e == nullptr || (e->ElementFlags & efStopRequested) == 0) {
        ++i;
        continue;
      }
      const bool wasTop = e == TopElement;
      Forget(e);
      if (wasTop) TopElement = RunnableAt(i);
    }
  } else {
    if ((State & pmKeepAlive) != 0 && KeepAliveTimer != 0) w32::KillTimer(GetHWnd(), KeepAliveTimer);
    KeepAliveTimer = 0;
    // The login window and its user list belong to the run: the next
    // compile's login settings make them again.
    qk_serv::ForgetUserManager();
    if (PLog != nullptr) PLog->ShowAfterRun();
    if (WavePlayer != nullptr) WavePlayer->StopWave();
    if (cancelled) FinishAllElementsAtOnce(afterError);
    // Queued work names the elements: released before they go.
    Queues.DoneProcessData();
    Runnable.Done();
    Runnable.Init(0);
    ElementCount = 0;
    ElementTree.DisposeTree();
    LocalModules = RemoteModules = RemoteSections = nullptr;
    sectionElements_.clear();
    TopElement = CurrentElement = nullptr;
    State &= ~(pmKeepAlive | pmNetworkBits);
    if (StreamManager != nullptr) {
      NotifyEvent(neServerStopped, 0, announcedServerPort_, 0);
      announcedServerPort_ = 0;
      EndProjectStreamManager(StreamManager);
    }
  }
  if (partial) State &= ~pmPartialStop;
  State &= ~(pmStopDeferred | pmStopPressed | pmStopRunning);
  StopFlags &= ~sfStopAfterError;
  NotifyEvent(neStopped, kind, top, mode);
  if (!partial) vcore::ForceTerminateQK(true);
}

void CMainProjectManager::StopLocalModule(bool afterError, CProjectElement* module) {
  for (DWORD i = 0;; ++i) {
    CProjectElement* e = RunnableAt(i);
    if (e == nullptr) break;
    if (e->IsDependedOn(module))
      e->ElementFlags |= efStopRequested;
    else
      e->ElementFlags &= ~efStopRequested;
  }
  StopProject(smNormal, afterError, false);
}

void CMainProjectManager::DelayedStop(bool withBox, DWORD argument, CProjectElement* element, void* source) {
  // One delayed stop at a time: later requests are dropped until it runs.
  if ((State.fetch_or(pmDelayedStopPosted) & pmDelayedStopPosted) != 0) return;
  const qk::UINT msg =
      kMsgDelayedStop + (withBox ? kDelayedStopWithBox : 0) + (element != nullptr ? kDelayedStopElement : 0);
  const qk::LPARAM l = element != nullptr ? reinterpret_cast<qk::LPARAM>(element) : reinterpret_cast<qk::LPARAM>(source);
  w32::PostMessageW(GetHWnd(), msg, argument, l);
}

void CMainProjectManager::ReceiveEvent(vcore::TEvent* event) {
  const bool idle = event->Kind == vcore::evException;
  view::CEventHandler::ReceiveEvent(event);
  if (idle && (State & pmStopDeferred) != 0 && view::DispatchingOnTopLevel())
    StopProject(DeferredMode, DeferredAfterError, DeferredPartial);
}

bool CMainProjectManager::CheckStopRequest() {
  if ((State & (pmStopDeferred | pmStopPressed)) != 0) return true;
  view::EnterDispatchLoop();
  for (bool any = true; any;) {
    any = false;
    vcore::TEvent ev;
    while (vcore::PeekEventQueue(ev)) {
      any = true;
      view::CEventHandler* target = ev.Target != nullptr ? ev.Target : PBackground;
      if (target != nullptr) target->ReceiveEvent(&ev);
    }
    w32::MSG m{};
    while (view::PeekMessageA(&m, nullptr, 0, kKernelTimingFirst - 1, w32::PM_REMOVE) ||
           view::PeekMessageA(&m, nullptr, kKernelTimingLast + 1, 0xFFFFFFFFu, w32::PM_REMOVE)) {
      any = true;
      view::DispatchMessageA(&m);
    }
  }
  view::LeaveDispatchLoop();
  return (State & pmStopDeferred) != 0;
}

void CMainProjectManager::ChangeTime() {
  // The kernel's time base first: the cores re-align to it.
  if (qk_core::CTimeDriftAdjuster* timeBase = qk_core::PTimeDriftAdjuster.load())
    timeBase->ResetTimeBase(false, true, false);
  for (DWORD i = 0;; ++i) {
    CProjectElement* e = RunnableAt(i);
    if (e == nullptr) break;
    if (e->GetKind() != pekLocalModule) continue;
    qk_comp::CCompiler* compiler = e->GetCompiler();
    if (compiler != nullptr && compiler->PCore != nullptr) compiler->PCore->TimeChanged();
  }
}

// --- What the project tells others ---------------------------------------------------------------

void CMainProjectManager::ReportState(DWORD state) {
  reportedState_ = state;
  if (PQK_IPC_Client != nullptr) PQK_IPC_Client->NotifyState(nullptr, state);
}

void CMainProjectManager::SendNotification(DWORD flags, DWORD code, DWORD value) {
  if (PQK_IPC_Client == nullptr) return;
  std::uint8_t record[qk_ipc::kMaxFixedLength] = {};
  qk_ipc::BuildHeader(record, qk_ipc::aiNotification, qk_ipc::undefUniqueId);
  qk_ipc::PutU32(record, qk_ipc::kNotificationCodeOffset, flags);
  qk_ipc::PutU32(record, qk_ipc::kNotificationValueOffset, code);
  qk_ipc::PutU32(record, qk_ipc::kNotificationValue2Offset, value);
  PQK_IPC_Client->SendAdminRequest(record);
}

void CMainProjectManager::WritePendingStartLine() {
  if (!StartLinePending) return;
  StartLinePending = false;
  RsLogText(lkMessage, kLogCompileStart);
}

void CMainProjectManager::NotifyEvent(DWORD event, DWORD value, std::uintptr_t object, DWORD further) {
  switch (event) {
    case neCompileStart:
      // With a log window the line waits for the application's log
      // settings (they may clear the lists first); it is written once.
      StartLinePending = true;
      if (qk_log::PLogWindow == nullptr) WritePendingStartLine();
      if (PQK_IPC_Client != nullptr) {
        PQK_IPC_Client->CheckAndRenewConnection();
        if (PQK_IPC_Client->HasConnection()) StopServiceRetry();
      }
      ReportState(kStateCompileStarted);
      break;
    case neCompileFailed:
      WritePendingStartLine();
      RsLogText(lkError, value == kFailedByUser ? kLogCancelled : kLogCompileFailed);
      SendNotification(kStartFailedNotification, qk_err::ecGenericCompileError, value);
      break;
    case neCompiled: {
      WritePendingStartLine();
      ReportState(kStateCompiled);
      std::string tip = vmsg::__CommonName;
      if (TopElement != nullptr) {
        char id[kOpenNameHigh + 1] = {};
        TopElement->GetId(kOpenNameHigh, id);
        tip = tip + " (" + id + ")";
      }
      TrayClient.SetTip(static_cast<DWORD>(tip.size()), tip.c_str());
      break;
    }
    case neRunStart: ReportState(kStateRunStarted); break;
    case neRunning:
      WritePendingStartLine();
      RsLogText(lkMessage, kLogRunning);
      ReportState(kStateRunning);
      break;
    case neStopStart:
      RsLogText(lkMessage, kLogStopStart);
      ReportState(kStateStopStarted);
      TrayClient.SetTip(static_cast<DWORD>(std::strlen(vmsg::__CommonName)), vmsg::__CommonName);
      break;
    case neStopped:
      ReportState(kStateStopped);
      if (further == smRaiseEvent) {
        MakeEvent(kStoppedEventKind, kStoppedEventCode);
      } else if (further == smEndProgram) {
        ReportState(kStateStopped);
        ReportState(kStateProgramEnds);
        vcore::ForceTerminateQK(false);
      }
      break;
    case neLoginChanged: NotifyLogin(value, object); break;
    default: NotifyAdministration(event, value, object, further); break;
  }
  // The log window follows the start and the end of a run.
  if (qk_log::PLogWindow != nullptr && (event == neCompileFailed || event == neRunning || event == neStopped))
    qk_log::PLogWindow->SetRunState(event == neRunning, event);
  if (PIDE != nullptr) PIDE->NotifyEvent(event, value, object, further);
}


// --- The stop's closes -------------------------------------------------------------------------

void CMainProjectManager::WatchStopClose() { w32::SetTimer(GetHWnd(), kStopCloseTimerId, kStopCloseWaitMs, nullptr); }

void CMainProjectManager::StopCloseWaited() {
  w32::KillTimer(GetHWnd(), kStopCloseTimerId);
  for (DWORD i = 0;; ++i) {
    CProjectElement* e = RunnableAt(i);
    if (e == nullptr) break;
    if ((e->ElementFlags & efRemote) != 0) static_cast<CRemoteElement*>(e)->LeaveUnansweredClose();
  }
  w32::PostMessageW(GetHWnd(), kMsgAutomatonStep, 0, 0);
}

}  // namespace qk_main
