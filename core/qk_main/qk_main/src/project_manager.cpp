// The project manager: its window, the element tree and runnable order,
// element creation, naming, search and removal, the servers of imported
// sections, and the local servers remote clients open.
#include "qk_main/project_manager.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "ipclink/auth.h"
#include "ipclink/netstatus.h"
#include "ipclink/resolve.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_main/local_section.h"
#include "qk_main/remote_section.h"
#include "qk_main/remote_module.h"
#include "qk_main/work_queues.h"
#include "qk_err/status.h"
#include "qk_expr/server_lists.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_main/services.h"
#include "qk_main/browser_link.h"
#include "qk_sys/scheduler.h"
#include "qk_tray/icon_tray.h"
#include "views/vmsg.h"
#include "qk_tool/sourcetext.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "w32/handle.h"
#include "w32/message.h"
#include "w32/sync.h"
#include "w32/timer.h"

namespace qk_main {

namespace {

// Runs a project's elements through one window: timers and the answers of resolver, browser and
// queues arrive as messages, and ReceiveMsg passes them to elements or steps the compile
// automaton. A created element is named, put into the identifier tree and the runnable list, and
// recorded under its data section so that removal finds it again. The section's server list then
// decides which names are resolved, which hosts the browser looks for and which modules start
// here. Init has to succeed first, and Done frees the manager. Tree, runnable list and section map
// hold the same elements and must change together.
constexpr DWORD kNameHigh = qk_tool::kNamePartHigh;
// Remote elements are named by a number of at most 8 hexadecimal digits,
// unique in the process.
std::atomic<DWORD> gNextElementNumber{1};

// Masks 0 and 1 mean no restriction; any other mask must contain the bit of the element's kind.
bool InMask(CProjectElement* e, DWORD mask) {
  if (mask <= 1) return true;
  return (mask & KindMask(e->GetKind())) != 0;
}

// The project element an identifier tree entry is, or null.
CProjectElement* AsElement(qk_expr::CIdTreeElem* e) {
  // Each cast is valid only after its flag has been tested: first that the entry is a section at
  // all, then that the section is a project element.
  if (e == nullptr || (e->GetIdKind() & qk_expr::ikSection) == 0) return nullptr;
  auto* s = static_cast<qk_expr::CIdSection*>(e);
  if ((s->SectionKind & skProjectElement) == 0) return nullptr;
  return static_cast<CProjectElement*>(s);
}

// Copies by the stored length and gives callers a terminated string. A null text becomes an empty
// one.
std::string Text(const vdstr::TDStringA* s) {
  return s != nullptr ? std::string(s->Chars(), s->length) : std::string();
}

bool SameName(qk_expr::CIdTreeElem* e, DWORD length, const char* name) {
  const char* chars = nullptr;
  DWORD n = 0;
  e->GetIdAddress(chars, n);
  // The test for zero keeps memcmp away from the pointer of an empty name, which may be null.
  return n == length && (n == 0 || std::memcmp(chars, name, n) == 0);
}

}  // namespace

CMainProjectManager::~CMainProjectManager() = default;

bool CMainProjectManager::Init() {
  // The window comes first because the queues post to it, and a failure here returns before
  // anything else has been set up.
  if (!CreatePeerWindow()) return false;
  // The window handle is read at each post and not stored. The callback holds this manager's
  // address, so the queues must not post after Done has deleted it.
  Queues.Init([this](qk::UINT message, qk::WPARAM wParam, qk::LPARAM lParam) {
    return w32::PostMessageW(GetHWnd(), message, wParam, lParam) != 0;
  });
  Lock = new w32::CRITICAL_SECTION;
  w32::InitializeCriticalSection(Lock);
  // All three events are manual-reset. The first two start unsignalled, but HistoryIdleEvent
  // starts signalled, so a wait for idle history passes at once until somebody resets it.
  RunRequestEvent = w32::CreateEventW(nullptr, true, false, nullptr);
  ContinueEvent = w32::CreateEventW(nullptr, true, false, nullptr);
  HistoryIdleEvent = w32::CreateEventW(nullptr, true, true, nullptr);
  Runnable.Init(0);
  // The tray icon's client, with the product's name as the tip.
  TrayClient.Owner = this;
  IconTray.AddIcon(&TrayClient, true);
  TrayClient.SetTip(static_cast<DWORD>(std::strlen(vmsg::__CommonName)), vmsg::__CommonName);
  return true;
}

// Ends the manager and frees it, so the caller's pointer is dead on return and the object must
// have come from new.
void CMainProjectManager::Done() {
  IconTray.RemoveIcon(&TrayClient);
  Queues.DoneProcessData();
  FlushLogMessageList();
  CloseRunWindow();
  if (StreamManager != nullptr) EndProjectStreamManager(StreamManager);
  SetTaskSwitching(false);
  view::ForgetException(this);
  // The elements end with the tree. The other pointers to them, in the section nodes, the top and
  // current element, the section map and the runnable list, are cleared straight after, so that
  // later steps cannot reach a dead element.
  ElementTree.DisposeTree();
  LocalModules = RemoteModules = RemoteSections = nullptr;
  TopElement = CurrentElement = nullptr;
  sectionElements_.clear();
  Runnable.Done();
  ElementCount = 0;
  // A timer is killed through the window that set it, so this has to run before the base class's
  // Done.
  if (PollingTimer != 0 && GetHWnd() != nullptr) w32::KillTimer(GetHWnd(), PollingTimer);
  PollingTimer = 0;
  if (GetHWnd() != nullptr) StopServiceRetry();
  // Name look-ups were requested with this manager as their owner, and the same pointer cancels
  // them here, before the object goes away.
  vnet::KillPendingRequests(this);
  for (w32::HANDLE* h : {&RunRequestEvent, &ContinueEvent, &HistoryIdleEvent}) {
    if (*h != nullptr) w32::CloseHandle(*h);
    *h = nullptr;
  }
  if (Lock != nullptr) {
    w32::DeleteCriticalSection(Lock);
    delete Lock;
    Lock = nullptr;
  }
  view::CEventHandler::Done();
  // Has to stay the last statement, since no member may be touched after it.
  delete this;
}

// Returns true for a message that was dealt with, which includes one that was dropped on purpose,
// and false for one that is unknown here. The base class sees each message first, and what it
// handles never reaches the switch.
qk::BOOL CMainProjectManager::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam,
                                         qk::LRESULT& result) {
  if (view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result)) return true;
  result = 0;
  if (msg >= kMsgNetworkError && msg <= kMsgNetworkErrorClosedTerminated) {
    // Two flags are coded in the message number: offset 1 sets the last argument, offset 2 the one
    // before it, and offset 3 both.
    const DWORD offset = msg - kMsgNetworkError;
    auto* element = reinterpret_cast<CProjectElement*>(lParam);
    if (element != nullptr)
      element->ProcessAsynchronousNetworkError(static_cast<DWORD>(wParam), (offset & 2) != 0, (offset & 1) != 0);
    return true;
  }
  if (msg >= kMsgDelayedStop && msg <= kMsgDelayedStopLast) {
    DelayedStopMessage(msg, wParam, lParam);
    return true;
  }
  // Messages posted earlier can still arrive after a stop has begun. The cases that test this flag
  // drop them and still report them as handled.
  const bool stopping = (State & (kPmStopping | pmStopRunning)) != 0;
  switch (msg) {
    case w32::WM_TIMECHANGE:
      ChangeTime();
      return true;
    case w32::WM_TIMER: {
      const DWORD id = static_cast<DWORD>(wParam);
      // The fixed ids are tested before the range of element timers. In that range test the
      // comparison with kElementTimerBase must come first, because the unsigned subtraction would
      // wrap round for a smaller id.
      if (id == kKeepAliveTimerId)
        CheckSyncKeepAlive();
      else if (id == kServiceRetryTimerId)
        RenewServiceConnection();
      else if (id == kStopCloseTimerId)
        StopCloseWaited();
      else if (id == kOpeningWatchTimerId)
        OpeningsWatched();
      else if (id == kGlobalPollingTimerId || (id >= kElementTimerBase && id - kElementTimerBase < ElementCount))
        DoPolling(id);
      return true;
    }
    case kMsgOpeningStep: {
      if (stopping) return true;
      auto* element = reinterpret_cast<CProjectElement*>(lParam);
      if (element == nullptr || (element->ElementFlags & efRemote) == 0) return true;
      const DWORD code = static_cast<CRemoteElement*>(element)->OpeningAutomaton(0, static_cast<DWORD>(wParam));
      // Opened: the compile automaton goes on; pending: the element
      // reports again.
      if (code == 0) {
        w32::PostMessageW(GetHWnd(), kMsgAutomatonStep, 0, 0);
      } else if (code != qk_err::ecCompileProjectWait) {
        // Once the project runs, the element deals with its own network error; while it is still
        // starting, the manager takes the error instead.
        if ((State & kPmRunning) != 0)
          element->NotifyAsynchronousNetworkError(code, false, false);
        else
          NotifyAsynchronousError(element, code);
      }
      return true;
    }
    case vnet::cmAuthorizationRequested:
    case vnet::cmAuthorizationGranted:
    case vnet::cmAuthorizationRefused:
      AuthorizationMessage(msg, reinterpret_cast<vnet::CAuthorizeData*>(lParam));
      return true;
    case kMsgNameResolved:
      NameAnswered(reinterpret_cast<qk_expr::CFQDNServerListElem*>(lParam), wParam == 0);
      return true;
    case kMsgBrowserNotify:
      if (wParam == kBrowserScanUnchanged || wParam == kBrowserScanChanged) {
        NetworkScanned(wParam == kBrowserScanChanged);
        return true;
      }
      if (wParam == kBrowserServerFetched) {
        ServerFetched();
        return true;
      }
      // One message carries all browser news, told apart by wParam. A code outside the known ones
      // is left unhandled and returns false.
      if (wParam >= kBrowserNameFound && wParam <= kBrowserNameNotFound) {
        BrowserNameAnswered(reinterpret_cast<const void*>(lParam), wParam != kBrowserNameNotFound);
        return true;
      }
      return false;
    case kMsgStartPolling:
      if (!stopping) StartPolling(true, reinterpret_cast<CProjectElement*>(lParam));
      return true;
    case kMsgSectionRequest:
      if (!stopping) SectionRequest(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
      return true;
    case kMsgServiceLost:
      ServiceConnectionLost();
      return true;
    case kMsgSyncSetActive:
    case kMsgSyncSetPassive: {
      if (stopping) return true;
      // The section pointer serves only as a key of the map here and is not followed, so a message
      // about a section removed in the meantime finds no element and is dropped.
      CProjectElement* e = LocalElementOf(reinterpret_cast<qk_expr::CDataElementSection*>(lParam));
      if (e == nullptr || e->GetKind() != pekLocalSection) return true;
      auto* section = static_cast<CLocalSection*>(e);
      if (msg == kMsgSyncSetActive)
        section->SyncSetActive();
      else
        section->SyncSetPassive(0);
      return true;
    }
    case kMsgPassiveCopyReads: {
      auto* data = reinterpret_cast<qk_expr::CDataElementSection*>(lParam);
      CProjectElement* e = stopping ? nullptr : LocalElementOf(data);
      if (e != nullptr && e->GetKind() == pekLocalSection) IsAlive(data);
      return true;
    }
    case kMsgCloseStandbyModuleClients: {
      CProjectElement* e = LocalElementOf(reinterpret_cast<qk_expr::CDataElementSection*>(lParam));
      if (e != nullptr && e->GetKind() == pekLocalSection) static_cast<CLocalSection*>(e)->CloseModuleClients();
      return true;
    }
    case kMsgFlushRPCStack:
      if (!stopping) Queues.FlushRPCStack(kFlushNow);
      return true;
    case kMsgGetDBData:
      if (!stopping) Queues.ProcessGetDBData(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
      return true;
    case kMsgFlushAlarms:
      if (!stopping) Queues.FlushAlarmNotification();
      return true;
    case kMsgDBClientNotify: {
      // A remote section's history answer is complete (dropped while the
      // project stops). The section is one of the manager's elements
      // still, or the answer is dropped.
      if (stopping) return true;
      auto* element = reinterpret_cast<CProjectElement*>(lParam);
      // The pointer from the message is compared by address and read only after a match, so an
      // element that has left the list while its answer was queued is not touched.
      for (DWORD i = 0; element != nullptr && i < Runnable.count; ++i)
        if (RunnableAt(i) == element && element->GetKind() == pekRemoteSection) {
          static_cast<CRemoteSection*>(element)->dbClientNotify(static_cast<DWORD>(wParam));
          break;
        }
      return true;
    }
    case kMsgSchedulerAlarms:
      // A scheduler's alarm events wait for their notification (dropped
      // while the project stops).
      if (!stopping && lParam != 0)
        reinterpret_cast<qk_sys::CScheduler*>(lParam)->RealizeNotificationOfAlarmEvents(nullptr);
      return true;
    case kMsgAutomatonStep:
      AutomatonStep();
      return true;
    case kMsgAsynchronousError:
      if ((State & pmStopRunning) != 0) return true;
      // During a compile the error fails the automaton, and a posted step lets it react. Otherwise
      // it is raised as a runtime error of the element, with wParam as the code.
      if ((State & pmCompiling) != 0) {
        SwitchToState(cpsFailed);
        w32::PostMessageW(GetHWnd(), kMsgAutomatonStep, 0, 0);
      } else {
        RuntimeErrorPE2(reinterpret_cast<CProjectElement*>(lParam), 0, "", static_cast<DWORD>(wParam));
      }
      return true;
    case kMsgFlushLog:
      FlushLogMessageList();
      return true;
    default:
      return false;
  }
}

// Makes the tree's fixed sections on first use and returns early once LocalModules is set. The
// creating methods call it before they select one of these sections. Done clears the pointers,
// because the nodes go with the tree.
bool CMainProjectManager::CreateElementSections() {
  if (LocalModules != nullptr) return true;
  // The tree takes the keyword by length, and sizeof counts its terminator too, hence the 1 taken
  // off.
  LocalModules = ElementTree.AddSection(0, 0, 0, sizeof kwLocalInstrument - 1, kwLocalInstrument);
  RemoteModules = ElementTree.AddSection(0, 0, 0, sizeof kwRemoteInstrument - 1, kwRemoteInstrument);
  RemoteSections = ElementTree.AddSection(0, 0, 0, sizeof kwRemoteDataSection - 1, kwRemoteDataSection);
  return LocalModules != nullptr && RemoteModules != nullptr && RemoteSections != nullptr;
}

CProjectElement* CMainProjectManager::GetProjectElement(DWORD, DWORD, const char*, DWORD, const char*) {
  return nullptr;
}

// Adds the element to the section that is current in the tree, so the caller must have called
// SetSection. False means that the tree refused the element, and then neither the count nor the
// runnable list has changed.
bool CMainProjectManager::AddRunnableElement(CProjectElement* element) {
  const char* chars = nullptr;
  DWORD length = 0;
  element->GetIdAddress(chars, length);
  const std::string name(chars != nullptr ? chars : "", length);
  if (!ElementTree.AddElement(length, name.c_str(), element)) return false;
  // A running number and not the place in the list. Forget does not lower the count, so removing
  // an element does not shift or reuse the index of another.
  element->ElementIndex = ElementCount++;
  const auto word = reinterpret_cast<qk_def::TLWord>(element);
  if ((element->ElementFlags & efLocal) != 0) {
    // Local elements are kept ahead of remote ones. With two local elements and one remote in the
    // list, a new local one is inserted at index 2, just before the remote. Without a remote
    // element it is appended below.
    for (DWORD i = 0; i < Runnable.count; ++i) {
      CProjectElement* e = RunnableAt(i);
      if (e != nullptr && (e->ElementFlags & efRemote) != 0) {
        Runnable.InsertIndex(i, word);
        return true;
      }
    }
  }
  Runnable.Add(word);
  return true;
}

// Takes over the element: after false it has been ended and its storage released, so the caller
// must not use the pointer again.
bool CMainProjectManager::AddNamed(CProjectElement* element, DWORD high, const char* name) {
  element->SetIdAddress(name, rtbase::StrLength(high, name));
  if (AddRunnableElement(element)) return true;
  // The tree holds an equal element already: this one is ended.
  element->Done();
  void* storage = element;
  rtbase::StorageFree(storage);
  return false;
}

bool CMainProjectManager::NameByNumber(CProjectElement* element) {
  // Room for the eight hexadecimal digits of the largest DWORD and the terminator.
  char name[9];
  // fetch_add returns the value before the increment, so the first element is named 1 and the 27th
  // 1B. Being atomic, it cannot give two threads the same number.
  std::snprintf(name, sizeof name, "%X", gNextElementNumber.fetch_add(1));
  return AddNamed(element, static_cast<DWORD>(std::strlen(name)), name);
}

// An index that the list refuses gives null, so a loop over the list has to expect null as well as
// an element.
CProjectElement* CMainProjectManager::RunnableAt(DWORD index) const {
  qk_def::TLWord w = 0;
  if (!Runnable.GetIndex(index, w)) return nullptr;
  return reinterpret_cast<CProjectElement*>(w);
}

// Returns the module that already has the same name, if there is one, without comparing paths; two
// servers whose paths yield one module name therefore share one element. On an error, module stays
// null.
DWORD CMainProjectManager::CreateLocalModule(CProjectElement* owner, qk_expr::CDataElementSection* section,
                                             DWORD high, const char* path, CLocalModule*& module) {
  module = nullptr;
  // The module's name is cut to the longest identifier part (63
  // characters), so that it always ends in a terminator and can be found
  // again by its qualified name.
  char name[kNameHigh + 1] = {};
  qk_tool::GetModuleName(high, path, kNameHigh - 1, name);
  if (name[0] == 0) return qk_err::ecUnableToRunUnnamedModule;
  std::string qualified = std::string(kwDLocalInstrument) + name;
  CProjectElement* found = nullptr;
  if (IdentifyProjectElement(static_cast<DWORD>(qualified.size()), qualified.c_str(),
                             KindMask(pekLocalModule), found) == 0 &&
      found != nullptr) {
    module = static_cast<CLocalModule*>(found);
    return 0;
  }
  if (!CreateElementSections()) return qk_err::ecGenericCompileError;
  auto* m = utilkit::StorageNew<CLocalModule>();
  m->SetFilePath(high, path);
  TCompilerMaker makeCompiler = GetCompilerMaker();
  m->Init(this, owner, nullptr, makeCompiler != nullptr ? makeCompiler() : nullptr);
  (void)section;
  // AddNamed inserts into the current section, so this choice has to be made just before it.
  ElementTree.SetSection(LocalModules);
  if (!AddNamed(m, kNameHigh, name)) return qk_err::ecGenericCompileError;
  module = m;
  return 0;
}

CRemoteModule* CMainProjectManager::CreateModule(CProjectElement* owner, qk_expr::CDataElementSection* section) {
  if (!CreateElementSections()) return nullptr;
  ElementTree.SetSection(RemoteModules);
  auto* m = utilkit::StorageNew<CRemoteModule>();
  m->Init(this, owner, section);
  if (!NameByNumber(m)) return nullptr;
  // In the map's pair, second is the remote element of a data section and first the local one.
  // LocalElementOf and RemoteElementOf depend on this order.
  sectionElements_[section].second = m;
  GetFQDNsAndRunServers(owner, section, section != nullptr ? section->Servers : nullptr);
  return m;
}

// A section that is both shared and imported gets two elements, and the remote one is returned. If
// only the local one could be added, that one is returned; null means that neither was.
CProjectElement* CMainProjectManager::CreateSection(CProjectElement* owner, qk_expr::CDataElementSection* section) {
  if (section == nullptr || !CreateElementSections()) return nullptr;
  CProjectElement* last = nullptr;
  // The local element has to be made before the remote one, because the remote branch looks it up
  // in the map to set its Remote pointer.
  if ((section->Scope & (qk_attr::sfScopeShared | qk_attr::sfScopeExtra1)) != 0) {
    // A local section stands below the element that owns it, or below LocalModules without an
    // owner, so it can be found under the owner's name as qualifier.
    ElementTree.SetSection(owner != nullptr ? static_cast<qk_expr::CIdSection*>(owner) : LocalModules);
    auto* s = utilkit::StorageNew<CLocalSection>();
    s->Init(this, owner, section, owner != nullptr ? owner->GetCompiler() : nullptr);
    char id[kNameHigh + 1] = {};
    section->GetId(kNameHigh, id);
    if (AddNamed(s, static_cast<DWORD>(std::strlen(id)), id)) {
      sectionElements_[section].first = s;
      last = s;
    }
  }
  if ((section->Scope & qk_attr::sfScopeImported) != 0) {
    ElementTree.SetSection(RemoteSections);
    auto* s = utilkit::StorageNew<CRemoteSection>();
    s->Init(this, owner, section);
    if (NameByNumber(s)) {
      sectionElements_[section].second = s;
      // The section's elements reach the connection (its state, their
      // history) through it; RemoveElement unlinks it. A project that
      // ends as a whole ends the modules, and with them their sections,
      // together with their remote sections.
      section->PRemoteSection = s->SectionLink();
      // A passive synchronised section takes its data through it.
      if (auto* local = static_cast<CLocalSection*>(sectionElements_[section].first)) local->Remote = s;
      last = s;
    }
  }
  // The servers are handled once for the pair, and not at all when no element was added.
  // RemoveElement mirrors this and releases them once, only for a section that has an element.
  if (last != nullptr) GetFQDNsAndRunServers(owner, section, section->Servers);
  return last;
}

// Clears the link only while it still points into this very element, so a link set by another
// remote section survives. A remote module fails the cast and leaves the section as it is.
void CMainProjectManager::UnlinkRemoteSection(qk_expr::CDataElementSection* section, CProjectElement* remote) {
  auto* r = dynamic_cast<CRemoteSection*>(remote);
  if (section != nullptr && r != nullptr && section->PRemoteSection == r->SectionLink())
    section->PRemoteSection = nullptr;
}

CProjectElement* CMainProjectManager::LocalElementOf(qk_expr::CDataElementSection* section) {
  auto it = sectionElements_.find(section);
  return it == sectionElements_.end() ? nullptr : it->second.first;
}

CProjectElement* CMainProjectManager::RemoteElementOf(qk_expr::CDataElementSection* section) {
  auto it = sectionElements_.find(section);
  return it == sectionElements_.end() ? nullptr : it->second.second;
}

// The cast is dynamic, so a null element or one that offers no module link gives null.
qk_comp::IModuleLink* CMainProjectManager::ModuleLinkOf(qk_expr::CDataElementSection* module) {
  return dynamic_cast<qk_comp::IModuleLink*>(RemoteElementOf(module));
}

// Takes the element out of the runnable list and the top and current pointers before the tree
// deletes it, so that none of them keeps its address. The section map is left to RemoveElement.
void CMainProjectManager::Forget(CProjectElement* element) {
  Runnable.Remove(reinterpret_cast<qk_def::TLWord>(element), true);
  if (TopElement == element) TopElement = nullptr;
  if (CurrentElement == element) CurrentElement = nullptr;
  ElementTree.DeleteElement(element);
}

void CMainProjectManager::RemoveElement(CProjectElement* owner, qk_expr::CDataElementSection* section) {
  auto it = sectionElements_.find(section);
  // A repeated removal finds no entry and ends here, so the browser is not told twice to forget
  // the same hosts.
  if (it == sectionElements_.end() || (it->second.first == nullptr && it->second.second == nullptr)) return;
  ReleaseFQDNsAndStopServers(owner, section, section != nullptr ? section->Servers : nullptr);
  // Asks the remote element for its SectionLink, so it has to run before Forget.
  UnlinkRemoteSection(section, it->second.second);
  // The local element goes first, since its Remote pointer refers to the remote one.
  if (it->second.first != nullptr) Forget(it->second.first);
  if (it->second.second != nullptr) Forget(it->second.second);
  sectionElements_.erase(it);
}

void CMainProjectManager::RemoveModule(CProjectElement* owner, qk_expr::CDataElementSection* section) {
  RemoveElement(owner, section);
}

void CMainProjectManager::RemoveSection(CProjectElement* owner, qk_expr::CDataElementSection* section) {
  RemoveElement(owner, section);
}

// False means that the browser takes no name. GetFQDNsAndRunServers then marks the server as
// answered, so that the start-up does not wait for it.
bool CMainProjectManager::ScanName(DWORD high, const char* name) { return BrowserAddScannedName(high, name); }
void CMainProjectManager::ForgetScannedName(DWORD high, const char* name) { BrowserRemoveScannedName(high, name); }
void CMainProjectManager::ScanAddress(std::uint32_t address) { BrowserAddScannedAddress(address); }
void CMainProjectManager::ForgetScannedAddress(std::uint32_t address) { BrowserRemoveScannedAddress(address); }
bool CMainProjectManager::RangeIsLocal(std::uint32_t network, std::uint32_t mask) {
  return BrowserIsRangeLocal(network, mask);
}

void CMainProjectManager::ResolveAccessItemName(qk_expr::CAccessListElem* item) {
  // Only a client given by host name needs its address; the answer
  // (NameAnswered) finds the item in its module's access list.
  if (item->AddressValid || item->AddressText == nullptr || item->AddressText->length == 0) return;
  const std::string host = Text(item->AddressText);
  State |= pmResolvingNames;
  // The request holds pointers to the entry and to its address field, so the entry must stay in
  // place until the answer arrives or the pending requests are cancelled.
  vnet::GetAddressOfNameAsyncA(static_cast<DWORD>(host.size()), host.c_str(), this, nullptr, GetHWnd(),
                               kMsgNameResolved, reinterpret_cast<qk::LPARAM>(item),
                               reinterpret_cast<w32::in_addr*>(&item->address));
}

// Sends each list entry one way. Access items and servers given by name go to the resolver, a
// single remote host goes to the browser, an address range only sets state flags, and an imported
// local server becomes a module of this process. A null list is allowed and does nothing.
void CMainProjectManager::GetFQDNsAndRunServers(CProjectElement* owner, qk_expr::CDataElementSection* section,
                                                vlist::CList* servers) {
  if (servers == nullptr) return;
  for (vlist::CListElem* e = servers->first; e != nullptr; e = e->next) {
    auto* entry = static_cast<qk_expr::CFQDNServerListElem*>(e);
    if ((entry->flags & qk_expr::lfAccessItem) != 0) {
      ResolveAccessItemName(static_cast<qk_expr::CAccessListElem*>(entry));
      continue;
    }
    if ((entry->flags & qk_expr::lfServerItem) == 0) continue;
    auto* server = static_cast<qk_expr::CServerListElem*>(entry);
    const bool imported = (server->ServerFlags & qk_attr::sfScopeImported) != 0;
    const bool remote = (server->ServerFlags & qk_attr::sfScopeRemote) != 0;
    const bool noMask = server->Mask.s_addr == 0xFFFFFFFFu;
    // Texts of the list are counted, not terminated: copies are passed on.
    const std::string hostText = Text(server->AddressText);
    const char* host = hostText.c_str();
    const DWORD hostLength = static_cast<DWORD>(hostText.size());
    const bool byName = !server->AddressValid && hostLength != 0;
    // The exception is an imported single remote host: its name is left to the browser further
    // down, and the resolver is not asked.
    if (byName && !(imported && remote && noMask)) {
      // The address comes from the host name: the resolver answers the
      // window with the server as lParam.
      State |= pmResolvingNames;
      vnet::GetAddressOfNameAsyncA(hostLength, host, this, nullptr, GetHWnd(), kMsgNameResolved,
                                   reinterpret_cast<qk::LPARAM>(server),
                                   reinterpret_cast<w32::in_addr*>(&server->address));
      continue;
    }
    // A server that is not imported is finished at this point, because the address it may have
    // needed was requested above.
    if (!imported) continue;
    if (remote) {
      if (noMask) {
        State |= pmScanning;
        w32::in_addr dotted{};
        if (vnet::ParseDottedAddress(host, hostLength, dotted)) {
          // An address needs no look-up: the browser looks at it as it
          // stands, and the start-up waits for no answer.
          server->flags |= lfServerAnswered;
          ScanAddress(dotted.s_addr);
        } else if (ScanName(hostLength, host)) {
          State |= pmResolvingNames;
        } else {
          // Nothing looks for the name (no browser), so nothing answers
          // it: the server stays without an address.
          server->flags |= lfServerAnswered;
        }
      } else {
        State |= pmScanning;
        w32::in_addr parsed{};
        if ((State & pmRemoteBeyondLocal) == 0 &&
            (!vnet::ParseDottedAddress(host, hostLength, parsed) ||
             RangeIsLocal(server->address, server->Mask.s_addr)))
          State |= pmRemoteBeyondLocal;
      }
    } else if ((server->ServerFlags & qk_expr::svMadeBySection) == 0) {
      // A server module this process runs itself.
      const std::string path = Text(server->ModulePath);
      CLocalModule* module = nullptr;
      const DWORD status = CreateLocalModule(owner, section, static_cast<DWORD>(path.size()), path.c_str(), module);
      if (status == 0 && module != nullptr) {
        // A module that already existed also comes back with status 0, and then it takes the
        // position of this later declaration.
        module->DeclarationPosition = server->SourcePosition;
      } else if (qk_err::IsError(status)) {
        // The error is tied to the server's place in the owner's source, and the loop goes on, so
        // one bad server does not keep the following ones from starting.
        AddCompileError(owner, server->SourcePosition, status, 0, nullptr, 0, nullptr);
      }
    }
  }
}

// Withdraws only what was handed to the browser. Modules started for local servers and requests at
// the resolver are not touched here.
void CMainProjectManager::ReleaseFQDNsAndStopServers(CProjectElement*, qk_expr::CDataElementSection*,
                                                     vlist::CList* servers) {
  if (servers == nullptr) return;
  for (vlist::CListElem* e = servers->first; e != nullptr; e = e->next) {
    auto* server = static_cast<qk_expr::CServerListElem*>(e);
    if ((server->flags & qk_expr::lfServerItem) == 0) continue;
    const DWORD both = qk_attr::sfScopeImported | qk_attr::sfScopeRemote;
    // Picks the servers whose host went to the browser: imported, remote and without a range mask.
    // Both scope bits have to be set, so the masked value is compared with the pair and not with
    // zero.
    if ((server->ServerFlags & both) != both || server->Mask.s_addr != 0xFFFFFFFFu) continue;
    // The text is parsed again so that the host is withdrawn in the form in which it was
    // registered, as an address or as a name.
    const std::string host = Text(server->AddressText);
    w32::in_addr dotted{};
    if (vnet::ParseDottedAddress(host.c_str(), static_cast<DWORD>(host.size()), dotted))
      ForgetScannedAddress(dotted.s_addr);
    else if (!host.empty())
      ForgetScannedName(static_cast<DWORD>(host.size()), host.c_str());
  }
}

// Orders a tree node against a name pattern and, once the name fits, against the section filter.
// Zero means a match; the sign tells the search on which side to go on.
INT CMatchingSearchHelper::Compare(vtree::CAVLTreeElem* node) {
  auto* candidate = static_cast<qk_expr::CIdTreeElem*>(node);
  // The zeroed buffers are one character longer than the longest name part, so the cut copies of
  // the counted texts always end in a terminator, as strcmp needs.
  char name[qk_tool::kNamePartHigh + 1] = {};
  char pattern[qk_tool::kNamePartHigh + 1] = {};
  const DWORD nameLength =
      candidate->Id != nullptr ? std::min<DWORD>(candidate->Id->length, qk_tool::kNamePartHigh) : 0;
  if (nameLength != 0) std::memcpy(name, candidate->Id->Chars(), nameLength);
  const DWORD patternLength = std::min<DWORD>(NameLength, qk_tool::kNamePartHigh);
  if (patternLength != 0) std::memcpy(pattern, Name, patternLength);
  if (!qk_tool::MatchCS(qk_tool::kNamePartHigh, name, qk_tool::kNamePartHigh, pattern)) {
    // A node that sorts before the pattern gives 1 and one that sorts after it gives -1: node
    // "abc" against pattern "abd" gives 1. Equal texts go on to the section test even if MatchCS
    // refused them.
    const int order = std::strcmp(name, pattern);
    if (order != 0) return order < 0 ? 1 : -1;
  }
  if (patternLength == 0) return 0;
  // The filter's result is returned as it is, so a node with a fitting name in another section
  // still steers the search to one side.
  if (candidate->Section != nullptr && ModuleFilter != nullptr) return ModuleFilter->Compare(candidate->Section);
  return 0;
}

// Finds an element by "name" or "section.name" among the kinds in the mask. It returns 0 with
// element set, or an error code with element null.
DWORD CMainProjectManager::IdentifyProjectElement(DWORD high, const char* id, DWORD mask,
                                                  CProjectElement*& element) {
  element = nullptr;
  qk_tool::TNamePart p1, p2, p3;
  const DWORD split = qk_tool::SplitByDotAndCopy(high, id, p1, p2, p3);
  if (split != 0) return split;
  // One dot at most: "Main.Data" gives the qualifier Main and the name Data, while a third part is
  // refused.
  if (p3[0] != 0) return qk_err::ecInvalidIdentifier;
  const bool qualified = p2[0] != 0;
  const char* name = qualified ? p2 : p1;
  // A part that fills its buffer has no terminator.
  const DWORD length = rtbase::StrLength(qk_tool::kNamePartHigh, name);
  qk_expr::CIdSection* qualifier = nullptr;
  if (qualified) {
    qk_expr::CIdTreeElem* q = nullptr;
    if (ElementTree.SearchId(qk_tool::kNamePartHigh, p1, q) && q != nullptr &&
        (q->GetIdKind() & qk_expr::ikSection) != 0)
      qualifier = static_cast<qk_expr::CIdSection*>(q);
  }
  CProjectElement* found = nullptr;
  qk_expr::CSearchHelperIdTreeElem key;
  key.AssignId(qk_tool::kNamePartHigh, name);
  key.Section = qualifier;
  vtree::CAVLTreeElem* hit = nullptr;
  if (length != 0 && ElementTree.Find(&key, hit) && hit != nullptr) {
    // Elements of several sections can share a name; they are neighbours in the tree, and Find may
    // hit any of them. The search walks back from the hit and then forward from it, stops at the
    // first different name, and takes the first element that the mask allows.
    for (vtree::CAVLTreeElem* e = hit; e != nullptr && found == nullptr;) {
      auto* ie = static_cast<qk_expr::CIdTreeElem*>(e);
      if (!SameName(ie, length, name)) break;
      if (CProjectElement* pe = AsElement(ie); pe != nullptr && InMask(pe, mask)) found = pe;
      vtree::CAVLTreeElem* prev = nullptr;
      e = ElementTree.GetPrev(e, prev) ? prev : nullptr;
    }
    // Starts at the hit again; the first loop has already refused it, so only the entries after it
    // can add a result.
    for (vtree::CAVLTreeElem* e = hit; e != nullptr && found == nullptr;) {
      auto* ie = static_cast<qk_expr::CIdTreeElem*>(e);
      if (!SameName(ie, length, name)) break;
      if (CProjectElement* pe = AsElement(ie); pe != nullptr && InMask(pe, mask)) found = pe;
      vtree::CAVLTreeElem* next = nullptr;
      e = ElementTree.GetNext(e, next) ? next : nullptr;
    }
  }
  key.Section = nullptr;
  // The walk did not look at sections, so it may have stopped at a namesake elsewhere. For a kind
  // that needs a qualified name, the exact search inside the qualifier decides instead, and
  // without a qualifier the name is refused.
  if (found != nullptr && (found->Kind & qk_expr::kKindQualifiedName) != 0) {
    if (qualifier == nullptr) return qk_err::ecIdentifierRequiresQualification;
    qk_expr::CIdTreeElem* inSection = nullptr;
    CProjectElement* pe = nullptr;
    if (ElementTree.SearchIdSection(length, name, qualifier, inSection) &&
        (pe = AsElement(inSection)) != nullptr && InMask(pe, mask)) {
      element = pe;
      return 0;
    }
    found = nullptr;
  } else if (found != nullptr && qualifier != nullptr && found->Section != qualifier) {
    // The element found lies in another section than the qualifier names, which counts as not
    // found.
    found = nullptr;
  }
  if (found == nullptr) {
    // The mask selects the error: with a section kind in it the caller gets the unknown section,
    // otherwise the unknown module. A mask that holds both modules and sections therefore reports
    // a section.
    return (mask & (KindMask(pekLocalSection) | KindMask(pekRemoteSection))) != 0 ? qk_err::ecUnknownSection
                                                                                   : qk_err::ecUnknownModule;
  }
  element = found;
  return 0;
}

// Opens a local section or module for a remote client. Any kind other than kOpenSection is taken
// as a module.
DWORD CMainProjectManager::OpenLocalServer(DWORD kind, const qk_expr::TStr128_& name, DWORD argument,
                                           CLogInADPHandler* client, CLocalElement** out) {
  const bool section = kind == kOpenSection;
  const DWORD mask = section ? KindMask(pekLocalSection) : KindMask(pekLocalModule);
  const DWORD length = rtbase::StrLength(kOpenNameHigh, name.Text);
  if (length > kOpenNameHigh) return section ? qk_err::ecUnknownSection : qk_err::ecUnknownModule;
  CProjectElement* element = nullptr;
  const DWORD status = IdentifyProjectElement(kOpenNameHigh, name.Text, mask, element);
  if (status != 0) return status;
  const TProjectElementKind wanted = section ? pekLocalSection : pekLocalModule;
  // The cast to CLocalElement below relies on this exact kind.
  if (element == nullptr || element->GetKind() != wanted)
    return section ? qk_err::ecUnknownSection : qk_err::ecUnknownModule;
  // Tested after the name, so a call that has both an unknown name and no client reports the name.
  if (client == nullptr) return qk_err::ecUnknownClient;
  auto* local = static_cast<CLocalElement*>(element);
  // Set before Open, so the caller receives the element even if the opening fails. The earlier
  // errors leave out untouched.
  if (out != nullptr) *out = local;
  const DWORD opened = local->Open(argument, client);
  // A client that must wait for authorization is no failure, so 0 does not yet prove that it has
  // been admitted.
  return (opened == 0 || opened == vnet::stAskAuthorization) ? 0 : opened;
}

void CMainProjectManager::SetLocalModuleFilePath(CLocalModule* module, DWORD high, const char* path) {
  if (module == nullptr) return;
  // Remembered before the module leaves the tree, because it has to return to the same section.
  qk_expr::CIdSection* home = module->Section;
  const bool linked = module->LinkedTree == &ElementTree;
  // The tree is ordered by name, so the module has to leave it under the old name and come back
  // under the new one. Renaming it in place would leave it where a search no longer looks. A
  // module outside this tree only changes its name and path.
  if (linked) ElementTree.RemoveElement(module);
  char name[kNameHigh + 1] = {};
  qk_tool::GetModuleName(high, path, kNameHigh, name);
  module->SetIdAddress(name, rtbase::StrLength(kNameHigh, name));
  module->SetFilePath(high, path);
  if (linked) ElementTree.AddElementToSection(kNameHigh, name, home, module);
}

// Only a local module with a compiler has a source text. The buffer remains the compiler's, so the
// caller must not free it, and it is null whenever the result is false.
bool CMainProjectManager::GetSourceTextBuffer(CProjectElement* element, qk_expr::CSourceTextBuffer*& buffer) {
  buffer = nullptr;
  if (element == nullptr || element->GetKind() != pekLocalModule) return false;
  qk_comp::CCompiler* compiler = element->GetCompiler();
  if (compiler == nullptr) return false;
  buffer = compiler->PRootSource;
  return buffer != nullptr;
}

bool CMainProjectManager::GetTopElement(CProjectElement*& element) {
  element = TopElement;
  return element != nullptr;
}

// False covers both cases, no top element and a top element without a compiler, and compiler is
// null in each of them.
bool CMainProjectManager::GetTopCompiler(qk_comp::CCompiler*& compiler) {
  compiler = TopElement != nullptr ? TopElement->GetCompiler() : nullptr;
  return compiler != nullptr;
}

}  // namespace qk_main
