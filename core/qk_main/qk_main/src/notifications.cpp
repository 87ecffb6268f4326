// What the project tells the administration service beyond its run states:
// the data server and the published sections and modules, the checks and
// state changes of synchronised sections, the keep-alive answers, the
// login changes (log, framework events, login receivers, drivers, servers
// and clients), and the two service-control reports. Records name an
// object by a 32-bit handle the manager gives it on first use and takes back
// when it is withdrawn.
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_data/channel.h"
#include "qk_drv/driver.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_expr/server_lists.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/records.h"
#include "qk_ipc/server.h"
#include "qk_main/core.h"
#include "qk_main/elements.h"
#include "qk_main/local_section.h"
#include "qk_main/log.h"
#include "qk_main/project_manager.h"
#include "qk_main/session.h"
#include "qk_serv/users.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "views/view.h"
#include "views/vview.h"
#include "w32/codepage.h"

namespace qk_main {

namespace {

// Kinds of a publishing record (aiPublishSection).
constexpr DWORD kPublishedSection = 1;
constexpr DWORD kPublishedModule = 2;

// Framework events raised on the background view by a login change.
constexpr DWORD kLoginEventKind = 0x4000;
constexpr DWORD kLoginEventLoggedIn = 829;
constexpr DWORD kLoginEventLoggedOut = 830;
constexpr DWORD kLoginEventFailed = 831;

const char* const kLogLoggedIn = "Správce uživatelů - přihlášení uživatele "_cz;
const char* const kLogLoginFailed = "Správce uživatelů - neúspěšné přihlášení uživatele "_cz;
const char* const kLogLoggedOut = "Správa uživatelů - odhlášení uživatele"_cz;

// The reason with which the instruments a module's login settings name
// (`receivers`) are activated on a login change.
constexpr DWORD kLoginReceiversReason = 0;

// The separator of a service-control warning's text and object name.
const char* const kServiceWarningSeparator = " -- ";

// An element's identifier as the records carry it (UTF-16 of CP1250).
std::u16string WideId(qk_expr::CIdTreeElem* element) {
  if (element == nullptr) return {};
  char id[kOpenNameHigh + 1] = {};
  element->GetId(kOpenNameHigh, id);
  return w32::Cp1250ToUtf16(id);
}

// Every driver entry of a module's global identifiers (at the root or in a
// section) that has its driver learns the login level.
void TellDriversTheLoginLevel(qk_comp::CCompiler& compiler, DWORD level) {
  auto tell = [level](qk_expr::CIdTreeElem* element) {
    auto* entry = dynamic_cast<qk_data::CDriversTreeElem*>(element);
    if (entry == nullptr) return false;
    if (entry->PDriver != nullptr) entry->PDriver->DriverProc(qk_drv::kDriverProcLoginLevel, level, 0, 0, 0);
    return true;
  };
  qk_expr::CIdTree& tree = compiler.GlobalTree;
  for (DWORD i = 0; i < tree.RootSection.NumberOfElements(); ++i) {
    qk_expr::CIdTreeElem* element = tree.RootSection.Slot(i);
    if (tell(element)) continue;
    auto* section = dynamic_cast<qk_expr::CIdSection*>(element);
    if (section == nullptr) continue;
    for (DWORD k = 0; k < section->NumberOfElements(); ++k) tell(section->Slot(k));
  }
}

// The instruments that a module's login settings name as receivers of the
// login change are activated, sent by the module's system instrument (the
// instrument that stands for the module) in one batch. A module without such
// a list, or without a system instrument, raises nothing.
void ActivateTheLoginReceivers(qk_comp::CCompiler& compiler) {
  vlist::CList* receivers = compiler.SettingsRecord.LoginReceivers;
  qk_vinst::CInstrument* system = compiler.Administrator.PSystem;
  if (receivers == nullptr || system == nullptr) return;
  system->MultipleInstrumentsException(*receivers, kLoginReceiversReason);
}

void LogLine(DWORD kind, const std::string& text) {
  const DWORD n = static_cast<DWORD>(text.size());
  if (kind == lkError)
    AddLogError(1, n, text.c_str());
  else
    AddLogMessage(1, n, text.c_str());
}

}  // namespace

// --- Handles of published objects ------------------------------------------------------------

DWORD CMainProjectManager::AdminHandleOf(std::uintptr_t object) {
  auto it = adminHandles_.find(object);
  if (it != adminHandles_.end()) return it->second;
  // 0 is no handle; numbers are not used twice in a process's life.
  if (++lastAdminHandle_ == 0) ++lastAdminHandle_;
  adminHandles_.emplace(object, lastAdminHandle_);
  return lastAdminHandle_;
}

std::uintptr_t CMainProjectManager::AdminObjectOf(DWORD handle) const {
  for (const auto& [object, h] : adminHandles_)
    if (h == handle) return object;
  return 0;
}

void CMainProjectManager::ReleaseAdminHandle(std::uintptr_t object) { adminHandles_.erase(object); }

// --- Administration records --------------------------------------------------------------------

void CMainProjectManager::SendAdminRecord(std::uint8_t* record) {
  if (PQK_IPC_Client != nullptr) PQK_IPC_Client->SendAdminRequest(record);
}

void CMainProjectManager::SendHandleRecord(DWORD adminId, std::uintptr_t object, bool withValue, DWORD value) {
  std::uint8_t record[qk_ipc::kMaxFixedLength] = {};
  qk_ipc::BuildHeader(record, adminId, qk_ipc::undefUniqueId);
  qk_ipc::PutU32(record, qk_srv::kSectionHandleOffset, AdminHandleOf(object));
  if (withValue) qk_ipc::PutU32(record, qk_srv::kPublishStatusOffset, value);
  SendAdminRecord(record);
}

void CMainProjectManager::SendPublishRecord(std::uintptr_t object, DWORD attributes, DWORD kind, DWORD value,
                                            const std::u16string& name, const std::u16string& owner) {
  std::uint8_t record[qk_ipc::kMaxFixedLength] = {};
  qk_ipc::BuildHeader(record, qk_ipc::aiPublishSection, qk_ipc::undefUniqueId);
  qk_ipc::PutU32(record, qk_srv::kSectionAttributesOffset, attributes);
  qk_ipc::PutU32(record, qk_srv::kSectionKindOffset, kind);
  qk_ipc::PutU32(record, qk_srv::kSectionValueOffset, value);
  qk_ipc::PutWStr(record, qk_srv::kSectionNameOffset, qk_srv::kNameUnits, name);
  qk_ipc::PutWStr(record, qk_srv::kSectionOwnerOffset, qk_srv::kNameUnits, owner);
  qk_ipc::PutU32(record, qk_srv::kPublishHandleOffset, AdminHandleOf(object));
  SendAdminRecord(record);
}

void CMainProjectManager::NotifyAdministration(DWORD event, DWORD value, std::uintptr_t object, DWORD further) {
  (void)further;
  switch (event) {
    case neServerListens: {
      std::uint8_t record[qk_ipc::kMaxFixedLength] = {};
      qk_ipc::BuildHeader(record, qk_ipc::aiApplicationInfo, qk_ipc::undefUniqueId);
      qk_ipc::PutU32(record, qk_srv::kAppKeyOffset, static_cast<DWORD>(object));
      qk_ipc::PutUniqueId(record, qk_srv::kAppIdOffset, ProjectStreamIdentity(StreamManager));
      qk_ipc::PutWStr(record, qk_srv::kAppNameOffset, qk_srv::kNameUnits, WideId(TopElement));
      SendAdminRecord(record);
      break;
    }
    case neServerStopped: {
      std::uint8_t record[qk_ipc::kMaxFixedLength] = {};
      qk_ipc::BuildHeader(record, qk_ipc::aiApplicationGone, qk_ipc::undefUniqueId);
      qk_ipc::PutU32(record, qk_srv::kAppKeyOffset, static_cast<DWORD>(object));
      SendAdminRecord(record);
      break;
    }
    case neSectionPublished: {
      auto* section = reinterpret_cast<qk_expr::CDataElementSection*>(object);
      if (section == nullptr) break;
      // The module that publishes it: the owner of the section's local element.
      CProjectElement* local = LocalElementOf(section);
      CProjectElement* module = local != nullptr && local->OwnerModule != nullptr ? local->OwnerModule : TopElement;
      SendPublishRecord(object, section->Scope, kPublishedSection, section->Kind, WideId(section), WideId(module));
      break;
    }
    case neModulePublished: {
      auto* module = reinterpret_cast<CProjectElement*>(object);
      if (module == nullptr) break;
      const std::u16string name = WideId(module);
      SendPublishRecord(object, module->ElementFlags & kModuleAccessBits, kPublishedModule, 0, name, name);
      break;
    }
    case neSectionWithdrawn:
    case neModuleWithdrawn:
      if (object == 0) break;
      SendHandleRecord(qk_ipc::aiUnpublishSection, object, false, 0);
      ReleaseAdminHandle(object);
      break;
    case neSyncCheck: CheckSynchronizedSection(reinterpret_cast<qk_expr::CDataElementSection*>(object)); break;
    case seSyncRun:
      State |= pmKeepAlive;
      SendHandleRecord(qk_ipc::aiSectionStarted, object, false, 0);
      break;
    case seSyncActive: SendHandleRecord(qk_ipc::aiActiveAcknowledged, object, false, 0); break;
    case seSyncPassive: SendHandleRecord(qk_ipc::aiPassiveAcknowledged, object, false, 0); break;
    case seSyncStop: SendHandleRecord(qk_ipc::aiSectionStopped, object, false, 0); break;
    // The section's own code comes as the value (the local section's forsake).
    case seSyncForsake: SendHandleRecord(qk_ipc::aiSyncFailure, object, true, value); break;
    // The value: whether the copy, passive, still reads a serving copy.
    case neKeepAliveAnswered: SendHandleRecord(qk_ipc::aiKeepAliveAnswer, object, true, value); break;
    default: break;
  }
}

// A synchronised section's servers: each that is not this very section goes
// to the service as the section's partner, with which of the pair is its
// primary, then the section is registered.
//
// The pair's primary is the copy that serves where the two cannot talk
// (their links refuse each other): the entry the server list marks
// primary, else one it leaves unmarked, else a backup, the first of them
// in the list's order. Both copies read it from the same list, without
// talking; a list that leaves out the copy's own entry counts the copy as
// unmarked, after the others.
void CMainProjectManager::CheckSynchronizedSection(qk_expr::CDataElementSection* section) {
  if (section == nullptr) return;
  CProjectElement* local = LocalElementOf(section);
  CProjectElement* module = local != nullptr && local->OwnerModule != nullptr ? local->OwnerModule : TopElement;
  char ownSection[kOpenNameHigh + 1] = {};
  char ownModule[kOpenNameHigh + 1] = {};
  section->GetId(kOpenNameHigh, ownSection);
  if (module != nullptr) module->GetId(kOpenNameHigh, ownModule);
  const auto rank = [](const qk_expr::CServerListElem* s) {
    return (s->ServerFlags & qk_expr::svPrimary) != 0 ? 0 : (s->ServerFlags & qk_expr::svBackup) != 0 ? 2 : 1;
  };
  std::vector<qk_expr::CServerListElem*> partners;
  // The pair's primary so far (nullptr: this copy) and its rank.
  const qk_expr::CServerListElem* primary = nullptr;
  int primaryRank = 3;
  bool ownSeen = false;
  if (section->Servers != nullptr) {
    for (vlist::CListElem* e = section->Servers->first; e != nullptr; e = e->next) {
      auto* server = static_cast<qk_expr::CServerListElem*>(e);
      if ((server->flags & qk_expr::lfServerItem) == 0) continue;
      bool own = (server->ServerFlags & qk_expr::svLocalSelf) != 0;
      if (!own) {
        char serverSection[kOpenNameHigh + 1] = {};
        char serverModule[kOpenNameHigh + 1] = {};
        server->GetSectionId(kOpenNameHigh, serverSection, false, false);
        server->GetModuleId(kOpenNameHigh, serverModule, false, false);
        own = qk_expr::IsAddressLocal(server->address) && std::strcmp(serverSection, ownSection) == 0 &&
              std::strcmp(serverModule, ownModule) == 0;
        if (own) {
          server->ServerFlags |= qk_expr::svLocalSelf;
          AddCompileWarning(local, server->SourcePosition, qk_err::ecLocalSynchronizedServerWillBeIgnored, 0,
                            nullptr, 0, nullptr);
        }
      }
      if (rank(server) < primaryRank) {
        primaryRank = rank(server);
        primary = own ? nullptr : server;
      }
      ownSeen = ownSeen || own;
      if (!own) partners.push_back(server);
    }
  }
  constexpr int kUnmarked = 1;
  if (!ownSeen && kUnmarked < primaryRank) primary = nullptr;
  for (qk_expr::CServerListElem* server : partners) {
    char serverSection[kOpenNameHigh + 1] = {};
    char serverModule[kOpenNameHigh + 1] = {};
    server->GetSectionId(kOpenNameHigh, serverSection, false, false);
    server->GetModuleId(kOpenNameHigh, serverModule, false, false);
    std::uint8_t record[qk_ipc::kMaxFixedLength] = {};
    qk_ipc::BuildHeader(record, qk_ipc::aiPublishSyncServer, qk_ipc::undefUniqueId);
    qk_ipc::PutU32(record, qk_srv::kSectionHandleOffset, AdminHandleOf(reinterpret_cast<std::uintptr_t>(section)));
    // The address travels in network order, as the address list keeps it.
    std::memcpy(record + qk_srv::kSyncAddressOffset, &server->address, sizeof server->address);
    qk_ipc::PutWStr(record, qk_srv::kSyncNameOffset, qk_srv::kNameUnits, w32::Cp1250ToUtf16(serverSection));
    qk_ipc::PutWStr(record, qk_srv::kSyncOwnerOffset, qk_srv::kNameUnits, w32::Cp1250ToUtf16(serverModule));
    qk_ipc::PutU32(record, qk_srv::kSyncRoleOffset,
                   primary == server    ? qk_srv::kSyncPartnerIsPrimary
                   : primary == nullptr ? qk_srv::kSyncCopyIsPrimary
                                        : qk_srv::kSyncOtherIsPrimary);
    SendAdminRecord(record);
  }
  SendHandleRecord(qk_ipc::aiSectionRegistered, reinterpret_cast<std::uintptr_t>(section), false, 0);
}

// --- Login changes ----------------------------------------------------------------------------

void CMainProjectManager::NotifyLogin(DWORD value, std::uintptr_t object) {
  const auto* login = reinterpret_cast<const qk_serv::TLoginEvent*>(object);
  const char* name = login != nullptr && login->Name != nullptr ? login->Name : LoginName;
  const char* password = login != nullptr && login->Password != nullptr ? login->Password : "";
  view::CEventHandler* background = PBackground;
  switch (value) {
    case lhLoggedIn:
      LogLine(lkMessage, std::string(kLogLoggedIn) + LoginName);
      if (background != nullptr) background->MakeEvent(kLoginEventKind, kLoginEventLoggedIn);
      break;
    case lhLoginFailed:
      LogLine(lkMessage, kLogLoginFailed);
      if (background != nullptr) background->MakeEvent(kLoginEventKind, kLoginEventFailed);
      break;
    case lhLoggedOut:
      LogLine(lkMessage, kLogLoggedOut);
      if (background != nullptr) background->MakeEvent(kLoginEventKind, kLoginEventLoggedOut);
      break;
    default: break;
  }
  // A client that opens a local element from now on is told this user.
  PublishLoginName(LoginName);
  // Every local module activates its login receivers, then its drivers learn
  // the level; the start of a run tells only the modules, a change goes to
  // servers and clients too.
  for (DWORD i = 0;; ++i) {
    CProjectElement* e = RunnableAt(i);
    if (e == nullptr) break;
    if (e->GetKind() == pekLocalModule && e->GetCompiler() != nullptr) {
      ActivateTheLoginReceivers(*e->GetCompiler());
      TellDriversTheLoginLevel(*e->GetCompiler(), LoginLevel);
    }
    if (value == lhCurrentUser) continue;
    switch (e->GetKind()) {
      case pekRemoteModule:
      case pekRemoteSection:
        static_cast<CRemoteElement*>(e)->NotifyServerAboutLogin(value, rtbase::StrLength(kOpenNameHigh, name), name,
                                                                rtbase::StrLength(kOpenNameHigh, password), password);
        break;
      case pekLocalModule:
      case pekLocalSection: static_cast<CLocalElement*>(e)->NotifyClientsAboutLogin(value, nullptr, name); break;
      default: break;
    }
  }
}

// --- Service-control reports -------------------------------------------------------------------

void CMainProjectManager::ServiceControlWarning(qk_expr::CDataElementSection* object, DWORD code) {
  char text[kLogTextHigh + 1] = {};
  qk_err::GetErrorMessage(code, kLogTextHigh, text);
  char name[kRuntimeNameHigh + 1] = {};
  if (object != nullptr) object->GetId(kRuntimeNameHigh, name);
  AppendText(kLogTextHigh, text, static_cast<DWORD>(std::strlen(kServiceWarningSeparator)), kServiceWarningSeparator);
  AppendText(kLogTextHigh, text, static_cast<DWORD>(std::strlen(name)), name);
  AddLogMessage(1, static_cast<DWORD>(std::strlen(text)), text);
}

void CMainProjectManager::ServiceControlError(qk_expr::CDataElementSection* object, DWORD code) {
  if (object == nullptr) return;
  if ((object->SectionKind & skProjectElement) != 0) {
    static_cast<CProjectElement*>(object)->NotifyAsynchronousError(code);
    return;
  }
  // A data section: the project element made for it answers.
  CProjectElement* owner = LocalElementOf(object);
  if (owner == nullptr) owner = RemoteElementOf(object);
  if (owner != nullptr) owner->NotifyAsynchronousError(code);
}

}  // namespace qk_main
