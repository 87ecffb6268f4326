// The remote element: the opening automaton that chooses a server from the
// section's server list, opens it in this process or through the network
// browser, connects and reopens after a loss; the phases that start and
// poll it; the callbacks of its connection; and the login hints it sends.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "ipclink/auth.h"
#include "ipclink/dbgout.h"
#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_expr/handles.h"
#include "qk_expr/server_lists.h"
#include "qk_expr/tree.h"
#include "qk_ipc/module.h"
#include "qk_main/elements.h"
#include "qk_main/log.h"
#include "qk_main/automaton.h"
#include "qk_main/browser_link.h"
#include "qk_main/project_manager.h"
#include "qk_net/adphandler.h"
#include "qk_net/netclient.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "utilkit/dstring.h"
#include "w32/message.h"
#include "w32/thread.h"
#include "w32/timer.h"
#include "w32/window.h"

namespace qk_main {

using namespace qk::literals;

namespace {

// Debug channels of the traces: server choice and polling, connection loss.
constexpr DWORD kSelectionDebugChannel = 6;
constexpr DWORD kLossDebugChannel = 3;
// Report points of ReportNetworkError.
constexpr DWORD kReportLoss = 1;
constexpr DWORD kReportGiveUp = 7;
constexpr DWORD kReportQuery = 8;
constexpr DWORD kReportNoServer = 9;
// The least spacing of two choices of one server entry (ms): one selection
// round takes every entry at most once.
constexpr DWORD kLeastRetryTicks = 1;
// Longest identifiers in traces and compile messages.
constexpr DWORD kIdHigh = 63;
constexpr DWORD kLongIdHigh = 255;
constexpr DWORD kDisplayHigh = 255;
// The socket operation is under way (an opening that goes on).
constexpr DWORD kWouldBlock = 10035;
// Kind bits of a section that a remote element takes over (15 to 26).
constexpr DWORD kCopiedKindBits = 0x07FF8000;
// Close flag of clClose.
constexpr qk::BYTE kCloseFlag = 1;
// The user name of a server that did not name one.
constexpr char kNoUserName[] = "none";
// The doublings of a polling delay that reach kMostRefusedLoginSlowing.
constexpr DWORD kBitsOfSlowing = 3;
static_assert(DWORD{1} << kBitsOfSlowing == kMostRefusedLoginSlowing);
// The detail of a refused login's line: the user whose login was refused.
const char* const kRefusedUserHead = "uživatel \""_cz;

constexpr char kTraceConnected[] = "QKCL ** Connected **";
constexpr char kTraceScanSkipped[] = "QKCL SCAN: skipped";
constexpr char kTraceScanPending[] = "QKCL SCAN: pending";
constexpr char kTraceQueryFound[] = "QKCL Query -- found";
constexpr char kTraceQueryPending[] = "QKCL Query -- pending";
constexpr char kTraceQueryNotFound[] = "QKCL Query -- not found";
constexpr char kTraceQueryNextTime[] = "QKCL Query -- set next time";
constexpr char kTracePollingA[] = "QKCL SCAN: done, start polling A";
constexpr char kTracePollingB[] = "QKCL SCAN: done, start polling B";
constexpr char kTraceLoss[] = "ADPS A cbClose ";

// The server entry of a list element; null for an access entry (those
// share the list and are skipped) and for the entry of a synchronised
// copy that names this very copy (it was reported at compile time and is
// never a server of its own).
qk_expr::CServerListElem* ServerEntry(vlist::CListElem* l) {
  auto* s = dynamic_cast<qk_expr::CServerListElem*>(l);
  if (s == nullptr || (s->flags & qk_expr::lfAccessItem) != 0) return nullptr;
  return (s->ServerFlags & qk_expr::svLocalSelf) == 0 ? s : nullptr;
}

// Whether a tick count lies before another (wrapping).
bool TickBefore(DWORD a, DWORD b) { return static_cast<qk::INT>(a - b) < 0; }

bool InList(vlist::CList* list, qk_expr::CServerListElem* entry) {
  if (list == nullptr || entry == nullptr) return false;
  for (vlist::CListElem* l = list->first; l != nullptr; l = l->next)
    if (l == entry) return true;
  return false;
}

}  // namespace

// --- Life --------------------------------------------------------------------------------------

void CRemoteElement::Init(CProjectManager* manager, CProjectElement* owner, qk_expr::CDataElementSection* section) {
  CProjectElement::Init(manager, owner, section);
  if (section != nullptr) SectionKind |= section->SectionKind & kCopiedKindBits;
  PCompiler = owner != nullptr ? owner->GetCompiler() : nullptr;
  connectAsked_ = false;
}

void CRemoteElement::Done() {
  if (Handler != nullptr) {
    Handler->Done(false);
    delete Handler;
    Handler = nullptr;
  }
  delete retiredHandler_;
  retiredHandler_ = nullptr;
  PCurrentServer = nullptr;
  // The element's storage is freed without its destructor.
  std::vector<std::pair<const qk_expr::CServerListElem*, std::string>>().swap(givenLoginNames_);
  std::vector<const qk_expr::CServerListElem*>().swap(lossLogged_);
  std::string().swap(answeredUser_);
  answeredServer_ = nullptr;
  PCompiler = nullptr;
  CProjectElement::Done();
}

// --- Helpers -----------------------------------------------------------------------------------

DWORD CRemoteElement::Now() { return rtbase::TickCount(); }

DWORD CRemoteElement::MinimumRetryInterval() {
  qk_comp::CCompiler* compiler = PCompiler;
  if (compiler == nullptr && Manager != nullptr) Manager->GetTopCompiler(compiler);
  if (compiler == nullptr) return 0;
  const DWORD delay = RemoteDelayOrDefault(compiler->SettingsRecord.RecoverDelay);
  return delay == qk_comp::kTimeInfinite ? 0 : delay;
}

DWORD CRemoteElement::InputTimeout() {
  return PCompiler != nullptr ? PCompiler->DefaultInputTimeout : qk_expr::kUndefinedTime;
}

DWORD CRemoteElement::OpeningWaitLimit() {
  const DWORD timeout = InputTimeout();
  if (timeout == 0 || timeout >= qk_expr::kUndefinedTime) return kLeastOpeningWaitMs;
  return std::max(timeout, kLeastOpeningWaitMs);
}

void CRemoteElement::WatchOpening() {
  if (!HandlerIs(qk_clnt::afNetworkClient)) return;
  HeardFromServer();
  openingUnanswered_.store(true);
  openingWaits_.store(true);
  // The start waits for a section that is not required a moment only, its
  // opening as its look-up: a server that accepts and never answers would
  // hold it for the whole input time-out.
  if (!Running() && MayRunWithoutServer() && !startLookUpWaits_) {
    startLookUpWaits_ = true;
    startLookUpSince_ = Now();
  }
  if (auto* pm = dynamic_cast<CMainProjectManager*>(Manager); pm != nullptr) pm->WatchOpenings();
}

bool CRemoteElement::OpeningOverdue() {
  // A login answer may be held by the server's guess brake before it is
  // checked: the server is not silent while it holds it.
  const DWORD limit = OpeningWaitLimit() + (loginVerdictAwaited_.load() ? vnet::kMostGuessDelayMs : 0);
  return openingWaits_.load() && Now() - openingHeard_.load() >= limit;
}

void CRemoteElement::AwaitLoginVerdict(bool awaited) {
  loginVerdictAwaited_.store(awaited);
  HeardFromServer();
}

void CRemoteElement::LoginAnswered(const std::string& user) {
  answeredServer_ = PCurrentServer;
  answeredUser_ = user;
  AwaitLoginVerdict(true);
}

DWORD CRemoteElement::SlowedPollingDelay(DWORD delay) const {
  if (refusedLogins_ == 0) return delay;
  const DWORD doublings = std::min<DWORD>(refusedLogins_, kBitsOfSlowing);
  const std::uint64_t slowed = std::uint64_t{delay} << doublings;
  return static_cast<DWORD>(std::min<std::uint64_t>(slowed, std::uint64_t{delay} * kMostRefusedLoginSlowing));
}

// --- The login it was given ----------------------------------------------------------------

void CRemoteElement::KeepGivenLoginName() {
  const qk_expr::CServerListElem* server = PCurrentServer;
  if (server == nullptr) return;
  for (const auto& [entry, name] : givenLoginNames_)
    if (entry == server) return;
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(server->LoginName, chars, length);
  givenLoginNames_.emplace_back(server, chars != nullptr ? std::string(chars, length) : std::string());
}

std::string CRemoteElement::GivenLoginName() const {
  for (const auto& [entry, name] : givenLoginNames_)
    if (entry == PCurrentServer) return name;
  return std::string();
}

void CRemoteElement::LeaveSilentOpening() {
  if (!openingWaits_.exchange(false)) return;
  if (dynamic_cast<qk_clnt::CNetworkClient*>(Handler) == nullptr) return;
  // Left as a server whose connection ended by the time-out: the loss
  // marks it failed and opens the next server of the list.
  cbClosed(false, true, qk_err::resTI_Timeout);
}

bool CRemoteElement::MayRunWithoutServer() {
  const DWORD scope = PSection != nullptr ? PSection->Scope.load() : 0;
  return !IsSynchronized() && (scope & qk_attr::kRequiredBits) == 0;
}

bool CRemoteElement::StartLookUpOverdue() {
  return startLookUpWaits_ && Now() - startLookUpSince_ >= kStartLookUpWaitMs;
}

void CRemoteElement::StartWithoutServer() {
  startLookUpWaits_ = false;
  if (Running()) return;
  // An opening its server has answered nothing of (it accepted the
  // connection and stays silent) is left as a silent one: the run polls it
  // again with the whole input time-out. A server that answers, slowly
  // (a loaded machine) or while it holds a login's verdict, is waited for
  // by the opening's own time-out.
  if (openingWaits_.load() && openingUnanswered_.load() && !loginVerdictAwaited_.load() &&
      (OpeningState == reosWaitOpened || OpeningState == reosWaitConnected)) {
    LeaveSilentOpening();
    return;
  }
  // Only while the start still waits for the look-up: once it ended, the
  // opening went on with what it found.
  if (OpeningState != reosRestart || (ElementFlags & efWaitingForScan) == 0) return;
  lookUpLeft_ = true;
  GiveUpForNow(qk_err::ecQuerySectionPending);
  ProceedWithOpening(0, 0, 0, 0);
}

void CRemoteElement::PollBegins() {
  pollBegun_ = true;
  pollSince_ = Now();
}

void CRemoteElement::HoldPoll() {
  pollHeld_ = true;
  PollBegins();
}

bool CRemoteElement::TakePollAge(DWORD& ms) {
  if (!std::exchange(pollBegun_, false)) return false;
  ms = Now() - pollSince_;
  return true;
}

void CRemoteElement::KeepPaceWhileLookingUp() {
  // In a run the polls go on at their pace while the look-up waits for a
  // slow server: each looks again beside it.
  auto* pm = dynamic_cast<CMainProjectManager*>(Manager);
  if (Running() && OpeningState == reosPolling && pm != nullptr) pm->StartPolling(true, this);
}

void CRemoteElement::LookUpAgain() {
  auto* pm = dynamic_cast<CMainProjectManager*>(Manager);
  vlist::CList* list = PSection != nullptr ? PSection->Servers : nullptr;
  if (pm == nullptr || list == nullptr) return;
  const DWORD wait = pm->LookUpWait(this);
  for (vlist::CListElem* l = list->first; l != nullptr; l = l->next) {
    qk_expr::CServerListElem* s = ServerEntry(l);
    if (s == nullptr || (s->ServerFlags & qk_attr::sfScopeRemote) == 0) continue;
    if (s->address != 0 && s->AddressValid) BrowserFetchAgain(s->address, s->Mask.s_addr, wait);
  }
}

bool CRemoteElement::IsSynchronized() {
  return PSection != nullptr && (PSection->Scope & qk_attr::sfImportance) != 0;
}

void CRemoteElement::SetMarks(DWORD marks, bool on) {
  if (on) {
    StateFlags |= marks;
    if (PSection != nullptr) PSection->StateFlags |= marks;
  } else {
    StateFlags &= ~marks;
    if (PSection != nullptr) PSection->StateFlags &= ~marks;
  }
}

void CRemoteElement::MarkFromConnection(DWORD marks) {
  w32::HWND window = Manager != nullptr ? Manager->ElementWindow() : nullptr;
  if (window == nullptr || w32::GetWindowThreadProcessId(window, nullptr) == w32::GetCurrentThreadId()) {
    SetMarks(marks, true);
    return;
  }
  arrivedMarks_.fetch_or(marks);
}

void CRemoteElement::TakeArrivedMarks() {
  if (const DWORD marks = arrivedMarks_.exchange(0); marks != 0) SetMarks(marks, true);
}

bool CRemoteElement::HandlerIs(DWORD kind) const {
  return Handler != nullptr && (Handler->state.load() & (1u << kind)) != 0;
}

void CRemoteElement::EndHandler() {
  if (Handler == nullptr) return;
  Handler->Done(false);
  delete Handler;
  Handler = nullptr;
  handlerEnded_ = false;
}

void CRemoteElement::RetireHandler() {
  if (!handlerEnded_) Handler->Done(true);
  // A network thread may still be leaving the ended handler: it is freed
  // with the next one retired, or with the element.
  delete retiredHandler_;
  retiredHandler_ = Handler;
  Handler = nullptr;
  handlerEnded_ = false;
}

void CRemoteElement::Trace(const char* text) {
  if (!qk_ipc::IfDebugEnabled(kSelectionDebugChannel)) return;
  vwthread::DbgOutSA(static_cast<DWORD>(std::strlen(text)), text);
}

// --- Server choice -----------------------------------------------------------------------------

DWORD CRemoteElement::GetNextSource(DWORD selectionTime) {
  vlist::CList* list = PSection != nullptr ? PSection->Servers : nullptr;
  bool any = false;
  if (list != nullptr)
    for (vlist::CListElem* l = list->first; l != nullptr && !any; l = l->next) any = ServerEntry(l) != nullptr;
  if (!any) return qk_err::ecNoServerDefined;
  if ((PSection->Scope & qk_expr::scSelectServerAutomatically) == 0)
    return qk_err::ecAutomaticSelectionDisabledAndNoServerIsPrepared;
  qk_expr::CServerListElem* old = InList(list, PCurrentServer) ? PCurrentServer : nullptr;
  vlist::CListElem* start = old != nullptr ? old->next : list->first;
  if (start == nullptr) start = old != nullptr ? list->first : nullptr;
  // Every entry once, the old current server last.
  vlist::CListElem* l = start;
  while (l != nullptr) {
    qk_expr::CServerListElem* s = ServerEntry(l);
    if (s != nullptr && (s->ServerFlags & qk_expr::svFailed) == 0 &&
        !TickBefore(selectionTime, s->NextAllowedTime)) {
      // At least one tick on: with no retry interval set, an entry whose
      // query found nothing would otherwise be taken again at the same
      // selection time, and the selection would never end.
      s->NextAllowedTime = selectionTime + std::max(MinimumRetryInterval(), kLeastRetryTicks);
      PCurrentServer = s;
      return 0;
    }
    if (l == old) break;
    l = l->next;
    if (l == nullptr && old != nullptr) l = list->first;
  }
  PCurrentServer = nullptr;
  return qk_err::ecNoNextServerAvailable;
}

void CRemoteElement::GetBackSelectedSource(DWORD selectionTime) {
  vlist::CList* list = PSection != nullptr ? PSection->Servers : nullptr;
  if (!InList(list, PCurrentServer)) return;
  PCurrentServer->NextAllowedTime = selectionTime;
  // The server entry before it (access entries between are skipped by the
  // next selection anyway).
  qk_expr::CServerListElem* before = nullptr;
  for (vlist::CListElem* l = list->first; l != PCurrentServer; l = l->next)
    if (qk_expr::CServerListElem* s = ServerEntry(l); s != nullptr) before = s;
  PCurrentServer = before;
}

qk::INT CRemoteElementLink::CurrentServerItem() {
  DWORD position = 0;
  return Owner->GetCurrentServerItem(position) ? static_cast<qk::INT>(position) - 1 : -1;
}

bool CRemoteElementLink::CurrentServer(qk_expr::TServerDescription& server) {
  const qk_expr::CServerListElem* s = Owner->PCurrentServer;
  if (s == nullptr) return false;
  server = qk_expr::TServerDescription{};
  server.Flags = s->ServerFlags;
  server.Address = s->AddressText;
  server.ModulePath = s->ModulePath;
  server.RemoteName = s->RemoteSectionName;
  // The password stays with the server list: nothing the section's
  // attributes show needs it.
  server.LoginName = s->LoginName;
  server.AllowInteractiveLogon = s->AllowInteractiveLogon != 0;
  return true;
}

DWORD CRemoteElementLink::dbGetHistoricalValue(qk_expr::CDataElement*, qk_def::TValue*, qk::INT, DWORD,
                                               const qk_def::CUTC&, qk_expr::TSequentialState*, DWORD& count,
                                               qk_expr::CHistoricalValueInfo*) {
  count = 0;
  return qk_err::ecDBNoData;
}

bool CRemoteElement::GetCurrentServerItem(DWORD& position) {
  vlist::CList* list = PSection != nullptr ? PSection->Servers : nullptr;
  if (list == nullptr || PCurrentServer == nullptr) return false;
  DWORD n = 1;
  for (vlist::CListElem* l = list->first; l != nullptr; l = l->next, ++n)
    if (l == PCurrentServer) {
      position = n;
      return true;
    }
  return false;
}

bool CRemoteElement::ServersLookedUpInScan() {
  vlist::CList* list = PSection != nullptr ? PSection->Servers : nullptr;
  if (list == nullptr) return false;
  for (vlist::CListElem* l = list->first; l != nullptr; l = l->next) {
    qk_expr::CServerListElem* s = ServerEntry(l);
    if (s == nullptr || (s->ServerFlags & qk_attr::sfScopeRemote) == 0) continue;
    // A server of any address, or of a name not resolved yet, is found by
    // the whole round.
    if (s->address == 0 || !s->AddressValid) return true;
    if (BrowserLookUpPending(s->address, s->Mask.s_addr)) return true;
  }
  return false;
}

// --- What the log tells -------------------------------------------------------------------------

void CRemoteElement::ReportServerFault(DWORD code, qk_expr::CServerListElem* server, DWORD point, bool anyServer,
                                       const std::string& detail) {
  if (code == 0) return;
  auto* pm = dynamic_cast<CMainProjectManager*>(Manager);
  if (pm == nullptr) return;
  const auto report = [&] {
    pm->ReportNetworkError(this, code, server, point, static_cast<DWORD>(detail.size()),
                           detail.empty() ? nullptr : detail.c_str());
  };
  // A compile's warnings are no part of the log: its run logs the state
  // anew.
  if ((pm->State & pmCompiling) != 0) {
    report();
    return;
  }
  if (anyServer || server == nullptr) {
    if (std::exchange(noServerLogged_, true)) return;
  } else {
    if (std::find(lossLogged_.begin(), lossLogged_.end(), server) != lossLogged_.end()) return;
    lossLogged_.push_back(server);
  }
  report();
}

void CRemoteElement::ReportServerBack() {
  qk_expr::CServerListElem* server = PCurrentServer;
  const auto logged = std::find(lossLogged_.begin(), lossLogged_.end(), server);
  bool told = std::exchange(noServerLogged_, false);
  if (logged != lossLogged_.end()) {
    lossLogged_.erase(logged);
    told = true;
  }
  if (!told) return;
  if (auto* pm = dynamic_cast<CMainProjectManager*>(Manager); pm != nullptr) pm->ReportServerBack(this, server);
}

// --- The opening automaton ---------------------------------------------------------------------

DWORD CRemoteElement::GiveUpForNow(DWORD result) {
  auto* pm = dynamic_cast<CMainProjectManager*>(Manager);
  ReportServerFault(result, PCurrentServer, kReportGiveUp, true);
  const DWORD scope = PSection != nullptr ? PSection->Scope.load() : 0;
  if (Running()) {
    if ((scope & qk_attr::sfRequiredContinuously) != 0 && !IsSynchronized()) {
      RuntimeErrorPE2(this, 0, "", result);
      lastResult_ = result;
      OpeningState = reosFailed;
      return 0;
    }
    Trace(kTracePollingA);
    if (pm != nullptr) pm->StartPolling(true, this);
    OpeningState = reosPolling;
    return 0;
  }
  if (IsSynchronized() || (scope & qk_attr::kRequiredBits) == 0) {
    Trace(kTracePollingB);
    if (pm != nullptr) pm->StartPolling(true, this);
    lastResult_ = 0;
    OpeningState = reosNoServer;
    return 0;
  }
  lastResult_ = result;
  OpeningState = reosFailed;
  return 0;
}

DWORD CRemoteElement::SelectServer(DWORD& result, DWORD selectionTime) {
  OpeningState = reosFailed;
  result = GetNextSource(selectionTime);
  auto* pm = dynamic_cast<CMainProjectManager*>(Manager);
  const DWORD state = Manager != nullptr ? Manager->State.load() : 0;
  switch (result) {
    case 0:
      KeepGivenLoginName();
      if ((PCurrentServer->ServerFlags & qk_attr::sfScopeRemote) != 0)
        OpeningState = reosQueryServer;
      else if ((PCurrentServer->ServerFlags & qk_attr::sfScopeImported) != 0)
        OpeningState = reosOpenLocalServer;
      else
        result = qk_err::ecUnknownConnectMethod;
      return 0;
    case qk_err::ecNoServerDefined:
      ReportServerFault(result, nullptr, kReportNoServer, true);
      OpeningState = reosNoServer;
      return 0;
    case qk_err::ecNoNextServerAvailable:
      if ((state & pmScanResults) != 0 && (state & pmScanChanged) == 0) return GiveUpForNow(result);
      if ((state & pmScanResults) != 0) {
        if (Manager != nullptr) Manager->State &= ~pmScanChanged;
        OpeningState = reosPolling;
        ProceedWithOpening(0, 0, 0, 0);
        return 0;
      }
      if ((state & (pmScanRunning | pmScanSkipped)) == 0) return 0;
      // The round under way looks for none of the element's servers any
      // more: what it found of them stands, whatever other servers of the
      // round still take.
      if ((state & pmScanRunning) != 0 && !ServersLookedUpInScan()) return GiveUpForNow(result);
      if (PSection != nullptr && PSection->Servers != nullptr)
        for (vlist::CListElem* l = PSection->Servers->first; l != nullptr; l = l->next)
          if (qk_expr::CServerListElem* s = ServerEntry(l); s != nullptr) s->NextAllowedTime = selectionTime;
      Trace((state & pmScanSkipped) != 0 ? kTraceScanSkipped : kTraceScanPending);
      if (pm != nullptr) {
        const DWORD scan = pm->NetworkScanStart(this, false);
        if (scan == 0 || scan == qk_err::ecCompileProjectWait) OpeningState = reosPolling;
        KeepPaceWhileLookingUp();
      }
      return 0;
    case qk_err::ecAutomaticSelectionDisabledAndNoServerIsPrepared:
      return GiveUpForNow(result);
    default:
      qk_expr::AssertionFailed("FALSE");
      return 0;
  }
}

DWORD CRemoteElement::QueryServer(DWORD selectionTime) {
  qk_expr::CServerListElem* server = PCurrentServer;
  if (server == nullptr) {
    OpeningState = reosFailed;
    lastResult_ = qk_err::ecNoNextServerAvailable;
    return 0;
  }
  char module[kIdHigh + 1] = {};
  char section[kIdHigh + 1] = {};
  server->GetModuleId(kIdHigh, module, true, false);
  server->GetSectionId(kIdHigh, section, true, false);
  if (qk_ipc::IfDebugEnabled(kSelectionDebugChannel)) {
    char hex[16];
    std::string line = std::string("QKCL Query of ") + module + "." + section + "@";
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(server->address));
    line += hex;
    if (server->Mask.s_addr != 0xFFFFFFFFu) {
      std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(server->Mask.s_addr));
      line += std::string("/") + hex;
    }
    vwthread::DbgOutSA(static_cast<DWORD>(line.size()), line.c_str());
  }
  void* remote = nullptr;
  const DWORD result = rhmQuerySection(server->address, server->Mask.s_addr, module, section, remote);
  auto* pm = dynamic_cast<CMainProjectManager*>(Manager);
  // A look-up still under way tells nothing of the server yet.
  if (result != qk_err::ecQuerySectionPending) ReportServerFault(result, server, kReportQuery, false);
  if (result == 0) {
    server->RemoteObject = remote;
    Trace(kTraceQueryFound);
    // The poll that kept the pace while the look-up waited is not needed:
    // the opening goes on.
    if (pm != nullptr) pm->StopPolling(this);
    OpeningState = reosOpenRemoteServer;
    return 0;
  }
  if (result == qk_err::ecQuerySectionPending) {
    GetBackSelectedSource(selectionTime);
    Trace(kTraceQueryPending);
    const DWORD scan = pm != nullptr ? pm->NetworkScanStart(this, false) : result;
    // The look-up under way reports its end to the element, which waits for
    // the scan, also where no scan of its own starts now (one ran already,
    // and its results stand): the element waits for it and keeps its pace.
    if (scan == 0 || scan == qk_err::ecCompileProjectWait || scan == qk_err::ecNoNextServerAvailable) {
      OpeningState = reosPolling;
      lastResult_ = 0;
      KeepPaceWhileLookingUp();
      return 0;
    }
    // The browser refused the scan: nothing reports, and the element gives
    // up for now as without a server (a run polls, and logs it once).
    return GiveUpForNow(scan);
  }
  Trace(kTraceQueryNotFound);
  const DWORD state = Manager != nullptr ? Manager->State.load() : 0;
  if (Running() && (state & pmScanSkipped) != 0) {
    Trace(kTraceQueryNextTime);
    const DWORD next = selectionTime + 1;
    const DWORD now = Now();
    server->NextAllowedTime = TickBefore(next, now) ? now : next;
  }
  server->RemoteObject = nullptr;
  OpeningState = reosSelectServer;
  return 0;
}

DWORD CRemoteElement::OpeningAutomaton(DWORD check, DWORD state) {
  TakeArrivedMarks();
  if (Manager != nullptr && (Manager->State & (kPmStopping | pmStopRunning)) != 0) return 0;
  if (state != 0 && (Running() || OpeningState != reosConnected || (StateFlags & cmOpened) != 0))
    OpeningState = static_cast<TRemoteElementOpeningState>(state);
  if (check != 0) {
    switch (OpeningState) {
      case reosReopen: return qk_err::ecCompileProjectWait;
      case reosFailed: return 0;
      // A server lost while the start connects: the opening looks for a
      // server again by its own steps (a scan, the next poll), and the
      // start waits for it as for the first one.
      case reosRestart: return qk_err::ecCompileProjectWait;
      case reosPolling:
      case reosWaitOpened:
      case reosOpened:
      case reosWaitConnected:
      case reosConnected: break;
      default: qk_expr::AssertionFailed("FALSE"); return qk_err::ecUnexpectedOpeningState;
    }
  }
  for (;;) {
    switch (OpeningState) {
      case reosStart:
      case reosRestart:
      case reosReopen:
      case reosRetry:
      case reosRetryPassive:
        if (IsSynchronized() && !IsPassive()) {
          OpeningState = reosNoServer;
          break;
        }
        if ((OpeningState == reosRetry || OpeningState == reosRetryPassive) && PSection != nullptr &&
            PSection->Servers != nullptr)
          for (vlist::CListElem* l = PSection->Servers->first; l != nullptr; l = l->next)
            if (qk_expr::CServerListElem* s = ServerEntry(l); s != nullptr) s->ServerFlags &= ~qk_expr::svFailed;
        selectionTime_ = Now();
        OpeningState = reosSelectServer;
        break;
      case reosFailed: return lastResult_;
      case reosSelectServer: {
        DWORD result = 0;
        SelectServer(result, selectionTime_);
        if (OpeningState == reosFailed) lastResult_ = result;
        break;
      }
      case reosQueryServer: QueryServer(selectionTime_); break;
      case reosOpenLocalServer: {
        if (Handler != nullptr && !HandlerIs(qk_clnt::afModule)) EndHandler();
        DWORD result = Handler == nullptr || handlerEnded_ ? rhmCreateClient(qk_clnt::afModule, Handler) : 0;
        handlerEnded_ = false;
        if (result == 0) result = rhmOpenLocalServer();
        if (result == 0) {
          OpeningState = reosWaitOpened;
          return qk_err::ecCompileProjectWait;
        }
        lastResult_ = result;
        OpeningState = reosFailed;
        break;
      }
      case reosOpenRemoteServer: {
        if (PCurrentServer == nullptr || PCurrentServer->RemoteObject == nullptr) {
          lastResult_ = qk_err::ecNoNextServerAvailable;
          OpeningState = reosFailed;
          break;
        }
        if (Handler != nullptr && !HandlerIs(qk_clnt::afNetworkClient)) EndHandler();
        DWORD result =
            Handler == nullptr || handlerEnded_ ? rhmCreateClient(qk_clnt::afNetworkClient, Handler) : 0;
        handlerEnded_ = false;
        if (result == 0) result = rhmOpenRemoteServer();
        if (result == 0 || result == kWouldBlock) {
          OpeningState = reosWaitOpened;
          WatchOpening();
          return qk_err::ecCompileProjectWait;
        }
        lastResult_ = result;
        OpeningState = reosFailed;
        break;
      }
      case reosWaitOpened: {
        if (!rhmIsOpened()) return qk_err::ecCompileProjectWait;
        openingWaits_.store(false);
        if (Running() || connectAsked_) {
          OpeningState = reosConnect;
          break;
        }
        const DWORD result = rhmOpened();
        if (result == 0) {
          OpeningState = reosOpened;
        } else {
          lastResult_ = result;
          OpeningState = reosFailed;
        }
        break;
      }
      case reosPolling:
        OpeningState = reosRestart;
        // A section the start need not wait for is waited for a moment
        // only: a look-up may hang on a service that never answers.
        if (!Running() && MayRunWithoutServer() && !startLookUpWaits_) {
          startLookUpWaits_ = true;
          startLookUpSince_ = Now();
          if (auto* pm = dynamic_cast<CMainProjectManager*>(Manager); pm != nullptr) pm->WatchOpenings();
        }
        return qk_err::ecCompileProjectWait;
      case reosOpened: return 0;
      case reosConnect: {
        const DWORD result = rhmConnect();
        if (result == 0) {
          OpeningState = reosWaitConnected;
          WatchOpening();
          return qk_err::ecCompileProjectWait;
        }
        lastResult_ = result;
        OpeningState = reosFailed;
        break;
      }
      case reosWaitConnected: {
        if (!rhmIsConnected()) return qk_err::ecCompileProjectWait;
        openingWaits_.store(false);
        const DWORD result = rhmConnected();
        if (result == 0) {
          ReportServerBack();
          refusedLogins_ = 0;
          OpeningState = reosConnected;
        } else {
          lastResult_ = result;
          OpeningState = reosFailed;
        }
        break;
      }
      case reosNoServer: {
        // A handler of a server that refused or lost the opening is let go:
        // with no usable server the section counts as connected on a bare
        // handler, whatever the reason.
        if (Handler != nullptr && !HandlerIs(qk_clnt::afSection)) RetireHandler();
        const DWORD result = Handler == nullptr ? rhmCreateClient(qk_clnt::afSection, Handler) : 0;
        if (result == 0) {
          OpeningState = reosConnected;
        } else {
          lastResult_ = result;
          OpeningState = reosFailed;
        }
        break;
      }
      case reosConnected: Trace(kTraceConnected); return 0;
      default:
        qk_expr::AssertionFailed("FALSE");
        lastResult_ = qk_ipc::stNotImplemented;
        OpeningState = reosFailed;
        break;
    }
  }
}

void CRemoteElement::ProceedWithOpening(DWORD state, DWORD rescanAll, DWORD rescanThis, DWORD error) {
  if (error != 0) {
    NotifyAsynchronousError(error);
    return;
  }
  if (auto* pm = dynamic_cast<CMainProjectManager*>(Manager); pm != nullptr) {
    if (rescanAll != 0)
      pm->NetworkScanStart(nullptr, true);
    else if (rescanThis != 0)
      pm->NetworkScanStart(this, true);
  }
  w32::HWND window = Manager != nullptr ? Manager->ElementWindow() : nullptr;
  if (window != nullptr) w32::PostMessageW(window, kMsgOpeningStep, state, reinterpret_cast<qk::LPARAM>(this));
}

// --- Phases ------------------------------------------------------------------------------------

DWORD CRemoteElement::DataCompiled() {
  const DWORD result = OpeningAutomaton(0, 0);
  if (result == 0 || result == qk_err::ecCompileProjectWait) return result;
  char id[kLongIdHigh + 1] = {};
  GetLongId(kLongIdHigh, id);
  const DWORD state = Manager != nullptr ? Manager->State.load() : 0;
  if (result == qk_err::ecNoNextServerAvailable) {
    if ((state & pmScanResults) != 0) {
      if (Manager != nullptr) Manager->AddCompileError(this, DeclarationPosition, result, 0, nullptr, kLongIdHigh, id);
      return result;
    }
    if ((state & pmScanSkipped) != 0) {
      OpeningState = reosSelectServer;
      if (auto* pm = dynamic_cast<CMainProjectManager*>(Manager); pm != nullptr) pm->SwitchToState(cpsAfterRealize);
      return qk_err::ecCompileProjectWait;
    }
  }
  std::string text = id;
  if (PCurrentServer != nullptr) {
    char display[kDisplayHigh + 1] = {};
    PCurrentServer->GetDisplayString(kDisplayHigh, display, true, GetKind() == pekRemoteSection);
    text += std::string(" (") + display + ")";
  }
  if (Manager != nullptr) {
    CProjectElement* module = OwnerModule != nullptr ? OwnerModule : this;
    Manager->AddCompileError(module, DeclarationPosition, result, 0, nullptr, static_cast<DWORD>(text.size()),
                             text.c_str());
  }
  return result;
}

DWORD CRemoteElement::RemapCode() {
  if ((ElementFlags & efConnectInRemapCode) == 0) return CProjectElement::RemapCode();
  return StartConnect();
}

DWORD CRemoteElement::CodeSatisfied() {
  if ((ElementFlags & efConnectInRemapCode) == 0) return CProjectElement::CodeSatisfied();
  return IsConnected();
}

DWORD CRemoteElement::StartConnect() {
  if (NumberOfElements() == 0) return 0;
  connectAsked_ = true;
  const DWORD result = OpeningAutomaton(0, reosConnect);
  if (result == 0 || result == qk_err::ecCompileProjectWait) return 0;
  char id[kLongIdHigh + 1] = {};
  GetLongId(kLongIdHigh, id);
  if (Manager != nullptr) Manager->AddCompileError(this, DeclarationPosition, result, 0, nullptr, kLongIdHigh, id);
  return result;
}

DWORD CRemoteElement::IsConnected() {
  const DWORD result = OpeningAutomaton(1, 0);
  if (result != 0 && result != qk_err::ecCompileProjectWait && Manager != nullptr) {
    char id[kLongIdHigh + 1] = {};
    GetLongId(kLongIdHigh, id);
    Manager->AddCompileError(this, DeclarationPosition, result, 0, nullptr, kLongIdHigh, id);
  }
  return result;
}

DWORD CRemoteElement::PrepareStop(bool afterError) {
  closeAnswered_ = false;
  clClose();
  if (IsStopPrepared() != 0)
    if (auto* pm = dynamic_cast<CMainProjectManager*>(Manager); pm != nullptr) pm->WatchStopClose();
  CProjectElement::PrepareStop(afterError);
  return 0;
}

void CRemoteElement::LeaveUnansweredClose() {
  if (IsStopPrepared() == 0) return;
  if (auto* client = dynamic_cast<qk_clnt::CNetworkClient*>(Handler); client != nullptr)
    client->DetachFromSection(true);
  closeAnswered_ = true;
}

void CRemoteElement::LeaveConnection(DWORD code) {
  if (dynamic_cast<qk_clnt::CNetworkClient*>(Handler) == nullptr) return;
  // As when the link ends: a handler still marked connected would refuse
  // to connect to the next server.
  Handler->cbClosed(0, true, code);
}

DWORD CRemoteElement::IsStopPrepared() {
  const bool open = Handler != nullptr && (Handler->state.load() & qk_clnt::asOpened) != 0;
  return open && !closeAnswered_.load() ? qk_err::ecCompileProjectWait : 0;
}

DWORD CRemoteElement::Run() {
  // Events of the opening that came before the run.
  const DWORD count = pendingCount_;
  pendingCount_ = 0;
  for (DWORD i = 0; i < count; ++i) {
    TPendingEvent& e = pending_[i];
    qk_def::TValue result{};
    if (PSection != nullptr) PSection->Invoke(PSection->EventMethodIds[e.EventIndex], e.Params, result);
  }
  return CProjectElement::Run();
}

// --- The connection ----------------------------------------------------------------------------

DWORD CRemoteElement::clClose() {
  if (Handler == nullptr || (Handler->state.load() & qk_clnt::asOpened) == 0) return 0;
  const DWORD disconnected = clDisconnect();
  return Handler->clClose(kCloseFlag, false, disconnected);
}

DWORD CRemoteElement::clDisconnect() {
  TakeArrivedMarks();
  if (Handler == nullptr || (Handler->state.load() & qk_clnt::asConnected) == 0) return 0;
  if (IsMarkedConnected()) {
    SetMarks(cmConnected, false);
    rhmDisconnected(false, false, 0);
  }
  return Handler->clDisconnect();
}

DWORD CRemoteElement::cbOpened(void*, void*) {
  HeardFromServer();
  const DWORD result = rhmServerOpened();
  if (result != 0) ProceedWithOpening(0, 0, 0, result);
  return result;
}

DWORD CRemoteElement::cbConnected(DWORD result, DWORD kind) {
  HeardFromServer();
  if (result == 0) result = rhmServerConnected(0, kind);
  if (result != 0) {
    ProceedWithOpening(0, 0, 0, result);
  } else if (kind == qk_clnt::kConnectedState) {
    MarkFromConnection(cmConnected);
    ProceedWithOpening(0, 0, 0, 0);
  }
  return result;
}

DWORD CRemoteElement::cbClosed(bool closedByServer, bool terminated, DWORD code) {
  // The connection's thread: the current server belongs to the window
  // thread, which forgets it when it handles the loss. The handler that
  // closes is a network client exactly when that server is a network one.
  if (auto* client = dynamic_cast<qk_clnt::CNetworkClient*>(Handler); client != nullptr)
    client->DetachFromSection(terminated);
  closeAnswered_ = true;
  rhmClosed(closedByServer, terminated, code);
  NotifyAsynchronousNetworkError(code, closedByServer, terminated);
  return code;
}

void CRemoteElement::ProcessAsynchronousNetworkError(DWORD code, bool closedByServer, bool terminated) {
  if (qk_ipc::IfDebugEnabled(kLossDebugChannel)) {
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%s%u %08X", kTraceLoss, closedByServer ? 1u : 0u,
                                static_cast<unsigned>(code));
    vwthread::DbgOutSA(static_cast<DWORD>(n), line);
  }
  // A connection that was made before it was lost counts as connected.
  TakeArrivedMarks();
  openingWaits_.store(false);
  // The next opening is a new connection: the server's first login
  // question gets the login the element was given again.
  loginVerdictAwaited_.store(false);
  PhaseState &= ~psLogonOffered;
  const bool wasConnected = IsMarkedConnected();
  const bool hadServer = PCurrentServer != nullptr;
  const bool flagged = closedByServer || terminated;
  if (!flagged)
    clClose();
  else
    SetMarks(cmConnected, false);
  // The element list was the lost server's: the next server's opening
  // answers for its own, and until then nothing connects.
  SetMarks(cmOpened, false);
  if (wasConnected && flagged) rhmDisconnected(closedByServer, terminated, code);
  bool keepHandler = false;
  if (PCurrentServer != nullptr) {
    const bool network = (PCurrentServer->ServerFlags & qk_attr::sfScopeRemote) != 0;
    if (network) keepHandler = Handler != nullptr && (Handler->state.load() & qk_clnt::asOpened) != 0;
    if (code != 0) PCurrentServer->ServerFlags |= qk_expr::svFailed;
    if (network && flagged) rhmClosed(closedByServer, terminated, code);
  }
  // A handler that is not kept is ended; it stays allocated (a network
  // thread may still be leaving it), and the reopening sets it up again.
  if (!keepHandler && Handler != nullptr) {
    Handler->Done(true);
    handlerEnded_ = true;
  }
  // A refused login: its server (the one the login was answered for where
  // the connection's end let it go first) is failed until the next poll,
  // which comes later at each refusal in a row, and the log names the user.
  qk_expr::CServerListElem* lost = PCurrentServer;
  std::string detail;
  if (code == qk_err::resIN_Denied) {
    ++refusedLogins_;
    vlist::CList* list = PSection != nullptr ? PSection->Servers : nullptr;
    if (lost == nullptr) {
      for (vlist::CListElem* l = list != nullptr ? list->first : nullptr; l != nullptr && lost == nullptr; l = l->next)
        if (l == answeredServer_) lost = ServerEntry(l);
      if (lost != nullptr) lost->ServerFlags |= qk_expr::svFailed;
    }
    if (lost != nullptr && lost == answeredServer_ && !answeredUser_.empty())
      detail = kRefusedUserHead + answeredUser_ + "\"";
  }
  ReportServerFault(code, lost, kReportLoss, false, detail);
  PCurrentServer = nullptr;
  const DWORD state = Manager != nullptr ? Manager->State.load() : 0;
  if ((state & (kPmStopping | pmStopRunning)) != 0) {
    if (auto* pm = dynamic_cast<CMainProjectManager*>(Manager); pm != nullptr) pm->ProceedWithAutomaton(code);
    return;
  }
  if (IsSynchronized() && !IsPassive()) return;
  if (!wasConnected && !hadServer && (state & kPmRunning) != 0) {
    // A reopening that found no server lost nothing: opening again at once
    // would make the same choice, without end. The polling tick retries.
    if (auto* pm = dynamic_cast<CMainProjectManager*>(Manager); pm != nullptr) pm->StartPolling(true, this);
    OpeningState = reosPolling;
    return;
  }
  ProceedWithOpening(reosReopen, 0, (state & kPmRunning) != 0 && flagged ? 1 : 0, 0);
}

DWORD CRemoteElement::NotifyServerAboutLogin(DWORD loginKind, DWORD userHigh, const char* user, DWORD passwordHigh,
                                             const char* password) {
  if (Handler == nullptr) return 0;
  // The kind, then the user name and the password, each a 16-bit text with
  // its final 0; the password travels only with a login.
  std::uint16_t buffer[2 + 2 * (kLoginHintNameMax + 1)] = {};
  buffer[0] = static_cast<std::uint16_t>(loginKind & 0xFFFF);
  buffer[1] = static_cast<std::uint16_t>(loginKind >> 16);
  DWORD at = 2;
  auto put = [&](DWORD high, const char* text) {
    const DWORD n = text != nullptr ? std::min(rtbase::StrLength(high, text), kLoginHintNameMax) : 0;
    for (DWORD i = 0; i < n; ++i) buffer[at++] = qk::Cp1250ToUnicode(static_cast<unsigned char>(text[i]));
    buffer[at++] = 0;
    return n;
  };
  const DWORD userLength = put(userHigh, user);
  const DWORD passwordLength = loginKind == lhLoggedIn ? put(passwordHigh, password) : put(0, nullptr);
  const DWORD length = 4 + 2 * (userLength + 1 + passwordLength);
  const DWORD result = Handler->clDataHint(kLoginHintKind, reinterpret_cast<const qk::BYTE*>(buffer), length);
  // The password does not stay in memory.
  volatile std::uint16_t* wipe = buffer;
  for (DWORD i = 0; i < at; ++i) wipe[i] = 0;
  return result;
}

// --- Default steps -----------------------------------------------------------------------------

DWORD CRemoteElement::rhmCreateClient(DWORD kind, qk_clnt::CADPHandler*& handler) {
  if (kind != qk_clnt::afSection) return qk_err::ecUnsupportedClientType;
  handler = new qk_clnt::CADPHandler;
  handler->Init(true, qk_clnt::afSection, nullptr, nullptr);
  return 0;
}

DWORD CRemoteElement::rhmQuerySection(std::uint32_t, std::uint32_t, const char*, const char*, void*& remoteObject) {
  remoteObject = nullptr;
  return 0;
}

DWORD CRemoteElement::rhmOpenLocalServer() { return qk_ipc::stNotImplemented; }

DWORD CRemoteElement::rhmOpenRemoteServer() {
  auto* client = dynamic_cast<qk_clnt::CNetworkClient*>(Handler);
  if (client == nullptr || PCurrentServer == nullptr) return qk_err::ecUnsupportedClientType;
  return client->AttachToSection(static_cast<qk_clnt::CSectionTreeElem*>(PCurrentServer->RemoteObject), true);
}

DWORD CRemoteElement::rhmServerOpened() {
  if (PCurrentServer != nullptr) {
    utilkit::DStrAssignChars(PCurrentServer->LoginName, kNoUserName, sizeof kNoUserName - 1);
  }
  return 0;
}

DWORD CRemoteElement::rhmServerConnected(DWORD, DWORD) { return 0; }

// --- Application events ------------------------------------------------------------------------

void CRemoteElement::ServerEvent(DWORD eventIndex, DWORD count, const qk_def::TValue* params) {
  if (PSection == nullptr) return;
  const DWORD method = PSection->EventMethodIds[eventIndex];
  const bool remapped = (PhaseState & psRPCRemapped) != 0;
  if (remapped && method == qk_expr::kNoHandle) return;
  if (remapped) {
    qk_def::TValue args[4] = {};
    for (DWORD i = 0; i < count; ++i) args[i] = params[i];
    qk_def::TValue result{};
    PSection->Invoke(method, args, result);
    return;
  }
  if (pendingCount_ >= 2) return;
  TPendingEvent& e = pending_[pendingCount_++];
  e.EventIndex = eventIndex;
  e.Count = count;
  for (DWORD i = 0; i < count; ++i) e.Params[i] = params[i];
}

DWORD CRemoteElement::rhmConnected() {
  DWORD item = 0;
  if (!GetCurrentServerItem(item)) return 0;
  qk_def::TValue params[1] = {};
  params[0].Type = qk_def::vtCard32;
  params[0].Card32 = item;
  ServerEvent(qk_expr::seServerConnect, 1, params);
  return 0;
}

DWORD CRemoteElement::rhmDisconnected(bool closedByServer, bool, DWORD code) {
  PhaseState &= ~psLogonOffered;
  DWORD item = 0;
  if (!GetCurrentServerItem(item)) return 0;
  qk_def::TValue params[4] = {};
  params[0].Type = qk_def::vtCard32;
  params[0].Card32 = item;
  params[1].Type = qk_def::vtBoolean;
  params[1].Boolean = closedByServer ? 1 : 0;
  params[2].Type = qk_def::vtBoolean;
  params[2].Boolean = code != 0 ? 1 : 0;
  params[3].Type = qk_def::vtCard32;
  params[3].Card32 = code;
  ServerEvent(qk_expr::seServerDisconnect, 4, params);
  return 0;
}

// --- The manager's watch of the openings -------------------------------------------------------

void CMainProjectManager::WatchOpenings() {
  w32::SetTimer(GetHWnd(), kOpeningWatchTimerId, kOpeningWatchPeriodMs, nullptr);
}

void CMainProjectManager::OpeningsWatched() {
  // A stop ends the openings by its own closes.
  if ((State & (kPmStopping | pmStopRunning)) != 0) {
    w32::KillTimer(GetHWnd(), kOpeningWatchTimerId);
    return;
  }
  bool waits = false;
  for (DWORD i = 0;; ++i) {
    CProjectElement* e = RunnableAt(i);
    if (e == nullptr) break;
    if ((e->ElementFlags & efRemote) == 0) continue;
    auto* remote = static_cast<CRemoteElement*>(e);
    if (remote->OpeningOverdue()) remote->LeaveSilentOpening();
    if (remote->StartLookUpOverdue()) remote->StartWithoutServer();
    waits = waits || remote->OpeningWaits() || remote->StartLookUpWaits();
  }
  if (!waits) w32::KillTimer(GetHWnd(), kOpeningWatchTimerId);
}

}  // namespace qk_main
