// The network side of the project manager: scans of the network for the
// servers of imported sections by the top module's scan policy, the
// polling timers with which remote elements retry an unreachable server,
// the keep-alive of synchronised sections, and the way back to an
// administration service that went: the instance opens it again and tells
// it everything the service knew of it.
#include <algorithm>
#include <string>
#include <vector>

#include "qk/cp1250.h"

#include "ipclink/dbgout.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_comp/settings.h"
#include "qk_core/core.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_expr/server_lists.h"
#include "qk_net/adphandler.h"
#include "qk_ipc/module.h"
#include "qk_ipc/sync.h"
#include "qk_main/browser_link.h"
#include "qk_main/core.h"
#include "qk_main/elements.h"
#include "qk_main/local_section.h"
#include "qk_main/log.h"
#include "qk_main/project_manager.h"
#include "qk_main/remote_section.h"
#include "rtbase/random.h"
#include "rtbase/str.h"
#include "w32/message.h"
#include "w32/errors.h"
#include "w32/timer.h"

namespace qk_main {

using namespace qk::literals;

namespace {

const char* const kNetworkErrorPrefix = "Správa modulů - "_cz;
// The line's end when an element reaches a server again after its loss.
const char* const kServerBack = ": server je opět dostupný"_cz;
// The longest element identifier and server text of a network error.
constexpr DWORD kReportIdHigh = 127;
constexpr DWORD kReportServerHigh = 255;

constexpr char kTraceRunNow[] = "QKCL SCAN: run now";
constexpr char kTraceRunDelayed[] = "QKCL SCAN: run delayed";
constexpr char kTraceSkip[] = "QKCL SCAN: skip";
constexpr char kTraceChanged[] = "QKCL SCAN: changed";
constexpr char kTraceUnchanged[] = "QKCL SCSN: unchanged";
constexpr char kTraceFetched[] = "QKCL SCAN: server fetched";
constexpr char kTracePollStart[] = "QKCL POLL: start of ";
constexpr char kTraceTick[] = "QKCL POLL: tick received";
constexpr char kTracePollKill[] = "QKCL POLL: kill of ";

// Longest element identifier in a trace.
constexpr DWORD kTraceIdHigh = 127;

// The opening state a polling tick continues a remote element in.
constexpr DWORD kOpeningAfterPolling = 3;

// The compiler whose settings apply to an element: a local module's own,
// else the declaring module's.
qk_comp::CCompiler* SettingsCompilerOf(CProjectElement* e) {
  if (e->GetKind() == pekLocalModule) return e->GetCompiler();
  return e->OwnerModule != nullptr ? e->OwnerModule->GetCompiler() : nullptr;
}

}  // namespace

DWORD CMainProjectManager::ScanPolicy() {
  qk_comp::CCompiler* top = nullptr;
  if (!GetTopCompiler(top) || top == nullptr) return qk_comp::kSectionScanDefault;
  // A settings block compiled to be run turns the default into on demand;
  // a top module without a settings block keeps the default, which runs
  // as on demand too (else its imported sections would wait for a scan
  // that never starts).
  const DWORD policy = top->SettingsRecord.SectionScan;
  return policy == qk_comp::kSectionScanDefault ? qk_comp::kSectionScanOnDemand : policy;
}

DWORD CMainProjectManager::StartBrowserScan(bool ranges, bool& reports) {
  reports = NetworkBrowserExists();
  return BrowserStartScan(ranges, scanLookUpMs_);
}

qk::UINT_PTR CMainProjectManager::SetWindowTimer(DWORD id, DWORD interval) {
  return w32::SetTimer(GetHWnd(), id, interval, nullptr);
}

void CMainProjectManager::ScanTrace(const char* text, CProjectElement* element) {
  if (!qk_ipc::IfDebugEnabled(kScanDebugChannel)) return;
  std::string line(text);
  if (element != nullptr) {
    char id[kTraceIdHigh + 1] = {};
    element->GetLongId(kTraceIdHigh, id);
    line += id;
  }
  vwthread::DbgOutSA(static_cast<DWORD>(line.size()), line.c_str());
}

DWORD CMainProjectManager::NetworkScanStart(CProjectElement* element, bool reset, CProjectElement* paced) {
  if (element != nullptr) element->ElementFlags |= efWaitingForScan;
  if ((State & pmScanRunning) != 0) return qk_err::ecCompileProjectWait;
  if (reset && (State & pmScanResults) != 0) State &= ~(pmScanResults | pmScanChanged);
  const char* trace = kTraceRunNow;
  switch (ScanPolicy()) {
    case qk_comp::kSectionScanAlways: break;
    case qk_comp::kSectionScanOnDemand:
      if ((State & pmScanResults) != 0) return qk_err::ecNoNextServerAvailable;
      if ((State & pmScanSkipped) == 0) {
        State &= ~(pmScanning | pmScanRunning | pmScanResults | pmScanChanged);
        State |= pmScanFinished | pmScanSkipped;
        ScanTrace(kTraceSkip, nullptr);
        return 0;
      }
      trace = kTraceRunDelayed;
      break;
    case qk_comp::kSectionScanNever:
      State &= ~(pmScanning | pmScanRunning | pmScanChanged);
      State |= pmScanFinished | pmScanResults;
      return 0;
    default: return 0;
  }
  ScanTrace(trace, nullptr);
  State &= ~(pmScanSkipped | pmScanChanged);
  State |= pmScanRunning;
  scanLookUpMs_ = LookUpWait(paced != nullptr ? paced : element);
  bool reports = false;
  const DWORD status = StartBrowserScan((State & pmRemoteBeyondLocal) != 0, reports);
  // A round the browser has under way already (WSAEWOULDBLOCK) reports its
  // end like one started now. A scan the browser refused never reports its
  // end.
  if (status != kBrowserPending && qk_err::IsError(status)) {
    State &= ~pmScanRunning;
    return status;
  }
  // Without a browser nothing is looked for: the scan ends at once.
  if (!reports) NetworkScanned(false);
  return 0;
}

// The lists whose entries may wait for a host name: the server list of
// every runnable element and the client access list of every local
// module's compiler (resolved when its data was compiled).
static std::vector<vlist::CList*> ListsWaitingForNames(const CMainProjectManager& manager) {
  std::vector<vlist::CList*> lists;
  for (DWORD i = 0;; ++i) {
    CProjectElement* e = manager.RunnableAt(i);
    if (e == nullptr) break;
    if (e->PSection != nullptr && e->PSection->Servers != nullptr) lists.push_back(e->PSection->Servers);
    qk_comp::CCompiler* compiler = e->GetKind() == pekLocalModule ? e->GetCompiler() : nullptr;
    if (compiler != nullptr && compiler->SettingsRecord.ClientAccess != nullptr)
      lists.push_back(compiler->SettingsRecord.ClientAccess);
  }
  return lists;
}

void CMainProjectManager::NameAnswered(qk_expr::CFQDNServerListElem* answered, bool positive) {
  // The answer names an entry by its address: it is used only while the
  // entry is still in a list of the project.
  bool known = false;
  for (vlist::CList* list : ListsWaitingForNames(*this))
    for (vlist::CListElem* l = list->first; l != nullptr && !known; l = l->next) known = l == answered;
  if (!known) return;
  const bool named = (answered->flags & (qk_expr::lfServerItem | qk_expr::lfAccessItem)) != 0;
  const vdstr::TDStringA* nameText = named ? answered->AddressText : nullptr;
  const std::string name = nameText != nullptr ? std::string(nameText->Chars(), nameText->length) : std::string();
  // The resolver wrote the address into the answered entry itself.
  if (positive) answered->AddressValid = true;
  ApplyNameAnswer(name, positive, answered->address, answered, false);
}

void CMainProjectManager::BrowserNameAnswered(const void* entry, bool positive) {
  // The browser names its own entry, which stays valid while the browser
  // lives; anything else is not an answer.
  std::string name;
  std::uint32_t address = 0;
  if (!BrowserEntryName(entry, name, address)) return;
  ApplyNameAnswer(name, positive && address != 0, address, nullptr, true);
}

void CMainProjectManager::ApplyNameAnswer(const std::string& name, bool positive, std::uint32_t address,
                                          qk_expr::CFQDNServerListElem* own, bool byBrowser) {
  bool all = true;
  for (vlist::CList* list : ListsWaitingForNames(*this)) {
    for (vlist::CListElem* l = list->first; l != nullptr; l = l->next) {
      auto* entry = static_cast<qk_expr::CFQDNServerListElem*>(l);
      if ((entry->flags & qk_expr::lfAccessItem) != 0) {
        // An access item waits only when its address comes from a name.
        if (entry->AddressValid || entry->AddressText == nullptr || entry->AddressText->length == 0)
          entry->flags |= lfServerAnswered;
      } else if ((entry->flags & qk_expr::lfServerItem) == 0) {
        continue;
      } else if ((static_cast<qk_expr::CServerListElem*>(entry)->ServerFlags & qk_attr::sfScopeRemote) == 0) {
        entry->flags |= lfServerAnswered;
        continue;
      }
      if ((entry->flags & lfServerAnswered) != 0) continue;
      const vdstr::TDStringA* host = entry->AddressText;
      if (!name.empty() && host != nullptr && name == std::string(host->Chars(), host->length)) {
        entry->flags |= lfServerAnswered;
        if (positive && entry != own) {
          entry->address = address;
          entry->AddressValid = true;
        }
        continue;
      }
      all = false;
    }
  }
  if (!all || (State & pmResolvingNames) == 0) return;
  if (byBrowser && (Phase == 0 || (State & pmScanRunning) != 0)) return;
  State = (State & ~pmResolvingNames) | pmNamesResolved;
  ProceedWithAutomaton(0);
}

DWORD CMainProjectManager::NetworkScanned(bool changed) {
  ScanTrace(changed ? kTraceChanged : kTraceUnchanged, nullptr);
  if ((State & pmScanRunning) != 0) {
    State &= ~(pmScanning | pmScanFinished | pmScanRunning | pmScanResults | pmScanChanged);
    State |= pmScanFinished | pmScanResults | (changed ? pmScanChanged : 0);
  }
  if (AutomatonState == cpsWaitForBrowser || Phase == phCompileData) {
    ProceedWithAutomaton(0);
    return 0;
  }
  ProceedWaitingForScan();
  return 0;
}

void CMainProjectManager::ProceedWaitingForScan() {
  const bool running = (State & kPmRunning) != 0;
  for (DWORD i = 0;; ++i) {
    CProjectElement* e = RunnableAt(i);
    if (e == nullptr) break;
    if ((e->ElementFlags & efWaitingForScan) == 0) continue;
    e->ElementFlags &= ~efWaitingForScan;
    if ((e->ElementFlags & efRemote) == 0) continue;
    auto* remote = static_cast<CRemoteElement*>(e);
    // A look-up the start left for the run's polls ends as the poll it
    // stands for: the section takes what it found now, within the
    // look-up's own bound, not a polling delay after the start.
    remote->ProceedWithOpening(running && remote->TakeLeftLookUp() ? kOpeningAfterPolling : 0, 0, 0, 0);
  }
}

void CMainProjectManager::ServerFetched() {
  // An element whose servers are still fetched finds its look-up pending
  // and waits on; the others go on with what their servers answered (in
  // the browser's own rounds as in the scans asked for).
  ScanTrace(kTraceFetched, nullptr);
  if (AutomatonState == cpsWaitForBrowser || Phase == phCompileData) {
    ProceedWithAutomaton(0);
    return;
  }
  ProceedWaitingForScan();
}

DWORD CMainProjectManager::StartPolling(bool now, CProjectElement* element) {
  if (!now) {
    if (!w32::PostMessageW(GetHWnd(), kMsgStartPolling, 0, reinterpret_cast<qk::LPARAM>(element)))
      return w32::GetLastError();
    return 0;
  }
  if (element != nullptr) {
    if ((element->ElementFlags & efPollingTimer) != 0) return 0;
    element->ElementFlags |= efPollingTimer;
  } else if (PollingTimer != 0) {
    return 0;
  }
  DWORD delay = 0, least = 0;
  PollingDelays(element, delay, least);
  if (element != nullptr && (element->ElementFlags & efRemote) != 0)
    delay = static_cast<CRemoteElement*>(element)->SlowedPollingDelay(delay);
  // A jitter of up to a tenth of the delay either way keeps the retries of
  // many elements apart (none for a delay under ten milliseconds).
  const DWORD spread = delay / 10;
  const DWORD jitter = spread != 0 ? rtbase::Random(spread) : 0;
  const DWORD jittered = rtbase::Random(2) == 0 ? delay - jitter : delay + jitter;
  DWORD interval = jittered > least ? jittered : least;
  // The time the last poll's look-up took counts: a silent server's wait
  // does not add to the pace.
  DWORD age = 0;
  if (element != nullptr && (element->ElementFlags & efRemote) != 0 &&
      static_cast<CRemoteElement*>(element)->TakePollAge(age))
    interval = age < interval ? std::max(interval - age, kLeastPollingIntervalMs) : kLeastPollingIntervalMs;
  const DWORD id = element != nullptr ? kElementTimerBase + element->ElementIndex : kGlobalPollingTimerId;
  if (SetWindowTimer(id, interval) == 0) {
    if (element != nullptr) element->ElementFlags &= ~efPollingTimer;
    return w32::GetLastError();
  }
  if (element != nullptr) {
    element->PollingTimer = id;
    ScanTrace(kTracePollStart, element);
  } else {
    PollingTimer = id;
  }
  return 0;
}

void CMainProjectManager::PollingDelays(CProjectElement* element, DWORD& delay, DWORD& least) {
  qk_comp::CCompiler* top = nullptr;
  if (!GetTopCompiler(top)) top = nullptr;
  qk_comp::CCompiler* module = top;
  delay = kDelayNotGiven;
  if (element != nullptr) {
    if (qk_comp::CCompiler* own = SettingsCompilerOf(element); own != nullptr) module = own;
    delay = module != nullptr ? module->SettingsRecord.PollingDelay : kDelayNotGiven;
    if (delay == kDelayNotGiven && top != nullptr) delay = top->SettingsRecord.PollingDelay;
  } else if (top != nullptr) {
    delay = top->SettingsRecord.PollingDelay;
  }
  delay = RemoteDelayOrDefault(delay);
  const DWORD recover = module != nullptr ? RemoteDelayOrDefault(module->SettingsRecord.RecoverDelay) : 0;
  least = recover + kRecoverMarginMs;
}

DWORD CMainProjectManager::PollingPeriod(CProjectElement* element) {
  DWORD delay = 0, least = 0;
  PollingDelays(element, delay, least);
  return std::max(delay, least);
}

DWORD CMainProjectManager::LookUpWait(CProjectElement* element) {
  const DWORD period = PollingPeriod(element);
  if (element == nullptr || (element->ElementFlags & efRemote) == 0) return period;
  const DWORD timeout = static_cast<CRemoteElement*>(element)->InputTimeout();
  if (timeout == 0 || timeout >= qk_expr::kUndefinedTime) return period;
  return std::max(period, timeout);
}

void CMainProjectManager::ResumeHeldPolls() {
  for (DWORD i = 0;; ++i) {
    CProjectElement* e = RunnableAt(i);
    if (e == nullptr) break;
    if ((e->ElementFlags & efRemote) != 0 && static_cast<CRemoteElement*>(e)->TakeHeldPoll()) StartPolling(true, e);
  }
}

void CMainProjectManager::StopPolling(CProjectElement* element) {
  if (element != nullptr && (element->ElementFlags & efRemote) != 0)
    static_cast<CRemoteElement*>(element)->TakeHeldPoll();
  if (element == nullptr || (element->ElementFlags & efPollingTimer) == 0) return;
  w32::KillTimer(GetHWnd(), element->PollingTimer);
  element->ElementFlags &= ~efPollingTimer;
  element->PollingTimer = 0;
}

DWORD CMainProjectManager::DoPolling(DWORD timerId) {
  w32::KillTimer(GetHWnd(), timerId);
  if (timerId == kGlobalPollingTimerId) {
    PollingTimer = 0;
    return 0;
  }
  ScanTrace(kTraceTick, nullptr);
  const bool running = (State & kPmRunning) != 0;
  std::vector<CProjectElement*> ticked;
  for (DWORD i = 0;; ++i) {
    CProjectElement* e = RunnableAt(i);
    if (e == nullptr) break;
    if ((e->ElementFlags & efPollingTimer) != 0 && e->PollingTimer == timerId) ticked.push_back(e);
  }
  // The scan's fetches wait for a silent server as long as the polled
  // element's look-up does. A poll that comes while a scan runs (a slow
  // server's fetch may wait longer than the pace) looks its servers up
  // again beside the fetches under way.
  const DWORD scan =
      running ? NetworkScanStart(nullptr, true, ticked.empty() ? nullptr : ticked.front()) : 0;
  for (CProjectElement* e : ticked) {
    ScanTrace(kTracePollKill, e);
    e->ElementFlags &= ~efPollingTimer;
    e->PollingTimer = 0;
    if ((e->ElementFlags & efRemote) == 0) continue;
    auto* remote = static_cast<CRemoteElement*>(e);
    // A section the start gave up for now polls from the run on: its tick
    // is not lost, else it would never look for its server again.
    if (!running) {
      if ((State & (kPmStopping | pmStopRunning)) == 0) remote->HoldPoll();
      continue;
    }
    if (scan == qk_err::ecCompileProjectWait) remote->LookUpAgain();
    remote->PollBegins();
    remote->ProceedWithOpening(kOpeningAfterPolling, 0, 0, 0);
  }
  return 0;
}

std::vector<CLocalSection*> CMainProjectManager::SynchronisedSections() {
  std::vector<CLocalSection*> sections;
  for (DWORD i = 0;; ++i) {
    CProjectElement* e = RunnableAt(i);
    if (e == nullptr) break;
    if (e->GetKind() != pekLocalSection || e->PSection == nullptr) continue;
    if ((e->PSection->Scope & qk_attr::sfImportance) != 0) sections.push_back(static_cast<CLocalSection*>(e));
  }
  return sections;
}

void CMainProjectManager::CheckSyncKeepAlive() {
  for (CLocalSection* section : SynchronisedSections()) {
    if (section->KeepAliveCounter > 0)
      --section->KeepAliveCounter;
    else
      section->SyncSetPassive(qk_err::ecPassiveSetDueToKeepAliveFailure);
  }
}

void CMainProjectManager::ServiceLost() { w32::PostMessageW(GetHWnd(), kMsgServiceLost, 0, 0); }

void CMainProjectManager::ServiceConnectionLost() {
  if (PQK_IPC_Client == nullptr || PQK_IPC_Client->HasConnection()) return;
  for (CLocalSection* section : SynchronisedSections())
    if ((section->SyncFlags & syncActive) != 0) section->SyncSetPassive(qk_err::ecPassiveSetDueToKeepAliveFailure);
  if (serviceRetryTimer_ == 0 && SetWindowTimer(kServiceRetryTimerId, kServiceRetryMs) != 0)
    serviceRetryTimer_ = kServiceRetryTimerId;
}

void CMainProjectManager::RenewServiceConnection() {
  if (PQK_IPC_Client == nullptr) return;
  PQK_IPC_Client->CheckAndRenewConnection();
  if (!PQK_IPC_Client->HasConnection()) return;
  StopServiceRetry();
  AnnounceToService();
}

void CMainProjectManager::StopServiceRetry() {
  if (serviceRetryTimer_ != 0) w32::KillTimer(GetHWnd(), serviceRetryTimer_);
  serviceRetryTimer_ = 0;
}

void CMainProjectManager::AnnounceToService() {
  PQK_IPC_Client->NotifyState(nullptr, qk_ipc::kFirstState);
  if (reportedState_ != 0) PQK_IPC_Client->NotifyState(nullptr, reportedState_);
  if (announcedServerPort_ != 0) NotifyAdministration(neServerListens, 0, announcedServerPort_, 0);
  const bool running = (State & kPmRunning) != 0;
  for (DWORD i = 0;; ++i) {
    CProjectElement* e = RunnableAt(i);
    if (e == nullptr) break;
    if (e->GetKind() == pekLocalModule && (e->ElementFlags & kServedScope) != 0)
      NotifyAdministration(neModulePublished, 0, reinterpret_cast<std::uintptr_t>(e), 0);
    if (e->GetKind() != pekLocalSection || e->PSection == nullptr) continue;
    const auto section = reinterpret_cast<std::uintptr_t>(e->PSection);
    if ((e->PSection->Scope & kServedScope) != 0) NotifyAdministration(neSectionPublished, 0, section, 0);
    // A synchronised section is registered and, in a run, started: the
    // service negotiates its role with the peers anew.
    if ((e->PSection->Scope & qk_attr::sfImportance) == 0) continue;
    NotifyAdministration(neSyncCheck, 0, section, 0);
    if (running) NotifyAdministration(seSyncRun, 0, section, 0);
  }
}

void CMainProjectManager::IsAlive(qk_expr::CDataElementSection* section) {
  if (section == nullptr) return;
  qk_comp::CCompiler* compiler = section->PExpressionEngine;
  if (compiler == nullptr || compiler->PCore == nullptr || compiler->PCore->GetHWnd() == nullptr) return;
  w32::PostMessageW(compiler->PCore->GetHWnd(), qk_core::WM_ISALIVERESULT, 0, reinterpret_cast<qk::LPARAM>(section));
}

void CMainProjectManager::SyncSetActiveRequest(qk_expr::CDataElementSection* section) {
  w32::PostMessageW(GetHWnd(), kMsgSyncSetActive, 0, reinterpret_cast<qk::LPARAM>(section));
}

void CMainProjectManager::PassiveCopyReads(qk_expr::CDataElementSection* section) {
  w32::PostMessageW(GetHWnd(), kMsgPassiveCopyReads, 0, reinterpret_cast<qk::LPARAM>(section));
}

void CMainProjectManager::SyncSetPassiveRequest(qk_expr::CDataElementSection* section) {
  w32::PostMessageW(GetHWnd(), kMsgSyncSetPassive, 0, reinterpret_cast<qk::LPARAM>(section));
}

void CMainProjectManager::SectionRequested(DWORD adminId, DWORD sectionHandle) {
  w32::PostMessageW(GetHWnd(), kMsgSectionRequest, adminId, static_cast<qk::LPARAM>(sectionHandle));
}

void CMainProjectManager::SectionRequest(DWORD adminId, DWORD sectionHandle) {
  auto* section = reinterpret_cast<qk_expr::CDataElementSection*>(AdminObjectOf(sectionHandle));
  CProjectElement* e = section != nullptr ? LocalElementOf(section) : nullptr;
  if (e == nullptr || e->GetKind() != pekLocalSection) return;
  switch (adminId) {
    case qk_ipc::aiBecomeActive: SyncSetActiveRequest(section); break;
    case qk_ipc::aiBecomePassive: SyncSetPassiveRequest(section); break;
    case qk_ipc::aiKeepAlive:
      static_cast<CLocalSection*>(e)->ServiceAskedAlive();
      IsAlive(section);
      break;
    default: break;
  }
}

void CMainProjectManager::IsAliveResult(qk_expr::CDataElementSection* section) {
  CProjectElement* e = LocalElementOf(section);
  if (e == nullptr || e->GetKind() != pekLocalSection) return;
  auto* local = static_cast<CLocalSection*>(e);
  local->KeepAliveCounter = 1;
  // The answer tells the service whether this copy, passive, still takes
  // the values of a serving copy over its own connection: the service then
  // does not make it active beside that copy when only the peer service is
  // lost.
  const CRemoteElement* remote = local->Remote;
  const bool reads = (local->SyncFlags & syncPassive) != 0 && remote != nullptr && remote->IsMarkedConnected() &&
                     remote->Handler != nullptr && (remote->Handler->state.load() & qk_clnt::asConnected) != 0;
  const auto* remoteSection = dynamic_cast<const CRemoteSection*>(remote);
  const bool took = remoteSection != nullptr && remoteSection->OpenedOnce();
  NotifyEvent(neKeepAliveAnswered, (reads ? qk_srv::kaReadsServingCopy : 0) | (took ? qk_srv::kaTookServingValues : 0),
              reinterpret_cast<std::uintptr_t>(section), 0);
}

// The head of a network report line: the prefix outside a compile, the
// element's identifier and the server shown in brackets.
static std::string NetworkReportHead(CProjectElement* element, qk_expr::CServerListElem* server, bool compiling) {
  std::string message = compiling ? "" : kNetworkErrorPrefix;
  char id[kReportIdHigh + 1] = {};
  element->GetLongId(kReportIdHigh, id);
  message += id;
  if (server != nullptr) {
    char display[kReportServerHigh + 1] = {};
    server->GetDisplayString(kReportServerHigh, display, true, element->GetKind() == pekRemoteSection);
    message += std::string("[") + display + "]";
  }
  return message;
}

void CMainProjectManager::ReportNetworkError(CProjectElement* element, DWORD code, qk_expr::CServerListElem* server,
                                             DWORD point, DWORD textHigh, const char* text) {
  if (code == 0 || element == nullptr) return;
  const bool compiling = (State & pmCompiling) != 0;
  std::string message = NetworkReportHead(element, server, compiling);
  char codeText[kLogTextHigh + 1] = {};
  qk_err::GetErrorMessage(code, kLogTextHigh, codeText);
  message += '(';
  message += std::to_string(point);
  message += "): ";
  message += codeText;
  const DWORD textLength = text != nullptr ? rtbase::StrLength(textHigh, text) : 0;
  if (textLength != 0) message += " (" + std::string(text, textLength) + ")";
  if (message.size() > kLogTextHigh) message.resize(kLogTextHigh);
  if (compiling) {
    CProjectElement* module = element->OwnerModule != nullptr ? element->OwnerModule : element;
    const INT position = server != nullptr ? server->SourcePosition : element->DeclarationPosition;
    AddCompileWarning(module, position, 0, 0, nullptr, static_cast<DWORD>(message.size()), message.c_str());
  } else {
    AddLogMessage(1, static_cast<DWORD>(message.size()), message.c_str());
  }
}

void CMainProjectManager::ReportServerBack(CProjectElement* element, qk_expr::CServerListElem* server) {
  if (element == nullptr) return;
  std::string message = NetworkReportHead(element, server, false) + kServerBack;
  if (message.size() > kLogTextHigh) message.resize(kLogTextHigh);
  AddLogMessage(1, static_cast<DWORD>(message.size()), message.c_str());
}

}  // namespace qk_main
