// Local elements and their clients: admission (user validation, access
// check), closing, disconnecting and login hints (see qk_main/elements.h).
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_expr/server_lists.h"
#include "qk_ipc/records.h"
#include "qk_ipc/refusals.h"
#include "qk_main/log.h"
#include "qk_main/client_stubs.h"
#include "qk_main/core.h"
#include "qk_main/elements.h"
#include "qk_main/project_manager.h"
#include "qk_net/adpstream.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "w32/sync.h"
#include "w32/thread.h"
#include "w32/winsock.h"

namespace qk_main {

namespace {

std::atomic<TUserValidator> userValidator{nullptr};

// Every bit of an IPv4 mask.
constexpr std::uint32_t kFullMask = 0xFFFFFFFFu;

bool IsNetworkClient(const CLogInADPHandler* client) {
  return (client->state.load() & (1u << qk_clnt::afNetworkClient)) != 0;
}

// Refusals of clients, each a line of the error list, folded per address.
constexpr const char* kWhyLogin = kRefusedLogin;
constexpr const char* kWhyLoginRequired = "login required";
constexpr const char* kWhyPassive = "the synchronised section is passive on this server";
constexpr const char* kWhyNotLocal = "clients from other computers are not allowed";
constexpr const char* kWhyKind = "this kind of client is not allowed";
constexpr const char* kWhyAddress = "address not allowed";
constexpr const char* kWhyLevel = "access level not allowed from this address";
constexpr const char* kWhyRevoked = "the user list no longer admits this login";
constexpr const char* kWhyLevelChanged = "the user list changed the access level of this login";

// The client's user name (never its password) and address in the log.
void LogRefusal(CLogInADPHandler* client, const char* why) {
  TClientPeer peer;
  if (!client->GetPeer(peer)) peer.address = 0;
  char name[kUserNameHigh + 1] = {};
  utilkit::DStrToArray(kUserNameHigh, name, client->UserName);
  LogClientRefusal(peer.address, name, why);
}

// Validates a name and password with the user manager: the level, or
// kNoUserLevel. The administrator's level is never given on an empty
// password (the user manager admits "root" so while no administrator
// password is stored, which a network client must not use).
DWORD ValidateText(TUserValidator validator, const char* name, const char* password) {
  const DWORD level = validator(name, password);
  if (level == kAdministratorLevel && password[0] == 0) return kNoUserLevel;
  return level;
}

DWORD Validate(TUserValidator validator, const vdstr::TDStringA* name, const vdstr::TDStringA* password) {
  char n[kUserNameHigh + 1] = {};
  char p[kUserNameHigh + 1] = {};
  utilkit::DStrToArray(kUserNameHigh, n, name);
  utilkit::DStrToArray(kUserNameHigh, p, password);
  const DWORD level = ValidateText(validator, n, p);
  std::memset(p, 0, sizeof p);
  return level;
}

// A client's name and password as it gave them, copied (the password is
// wiped when the copy goes).
struct TGivenLogin {
  char name[kUserNameHigh + 1] = {};
  char password[kUserNameHigh + 1] = {};
  explicit TGivenLogin(const CLogInADPHandler* client) {
    utilkit::DStrToArray(kUserNameHigh, name, client->UserName);
    utilkit::DStrToArray(kUserNameHigh, password, client->Password);
  }
  TGivenLogin(const TGivenLogin& other) { *this = other; }
  TGivenLogin& operator=(const TGivenLogin& other) {
    std::memcpy(name, other.name, sizeof name);
    std::memcpy(password, other.password, sizeof password);
    return *this;
  }
  ~TGivenLogin() { std::memset(password, 0, sizeof password); }
  bool operator==(const TGivenLogin& other) const {
    return std::strcmp(name, other.name) == 0 && std::strcmp(password, other.password) == 0;
  }
};

// The user name of a login hint: UTF-16 characters up to a terminator,
// within count bytes from at; at most kUserNameHigh characters. False when
// no terminator lies within the bytes or the name is longer.
bool ReadHintName(const qk::BYTE* at, DWORD count, char* name, DWORD& consumed) {
  const DWORD units = count / 2;
  DWORD n = 0;
  while (n < units && (at[2 * n] | at[2 * n + 1]) != 0) ++n;
  if (n == units || n > kUserNameHigh) return false;
  DWORD narrow = 0;
  char* text = qk_clnt::UnicodeToAnsi(qk_clnt::TTextForm{}.codePage, at, n, narrow);
  rtbase::StrAssign(kUserNameHigh, name, narrow, text);
  void* q = text;
  rtbase::StorageFree(q);
  consumed = 2 * (n + 1);
  return true;
}

}  // namespace

TUserValidator SetUserValidator(TUserValidator validator) { return userValidator.exchange(validator); }
TUserValidator GetUserValidator() { return userValidator.load(); }

void CLocalElement::Init(CProjectManager* manager, CProjectElement* module, qk_expr::CDataElementSection* section,
                         qk_comp::CCompiler* compiler) {
  CProjectElement::Init(manager, module, section);
  PCompiler = compiler;
  if (Lock == nullptr) {
    Lock = new w32::CRITICAL_SECTION;
    w32::InitializeCriticalSection(Lock);
  }
}

void CLocalElement::Done() {
  CloseAllClients(0);
  if (Lock != nullptr) {
    w32::DeleteCriticalSection(Lock);
    delete Lock;
    Lock = nullptr;
  }
  Clients.Done();
  CProjectElement::Done();
}

DWORD CLocalElement::Stop(bool) {
  CloseAllClients(0);
  return 0;
}

void CLocalElement::Enter() {
  if (Lock != nullptr) w32::EnterCriticalSection(Lock);
}
void CLocalElement::Leave() {
  if (Lock != nullptr) w32::LeaveCriticalSection(Lock);
}

bool CLocalElement::IsClientLocked(CLogInADPHandler* client) const {
  for (DWORD i = 0; i < Clients.count; ++i)
    if (Clients.items[i] == reinterpret_cast<qk_def::TLWord>(client)) return true;
  return false;
}

bool CLocalElement::LookupClient(CLogInADPHandler* client) {
  Enter();
  const bool found = IsClientLocked(client);
  Leave();
  return found;
}

namespace {

qk_ipc::CRefusalLog& ClientRefusals() {
  static qk_ipc::CRefusalLog log([](const std::string& line) {
    AddLogError(1, static_cast<DWORD>(line.size()), line.c_str());
  });
  return log;
}

}  // namespace

void LogClientRefusal(std::uint32_t address, const char* user, const char* why) {
  ClientRefusals().Refused(address, user != nullptr ? user : "", why);
}

void LogClientHeldLogin(std::uint32_t address, const char* user) {
  ClientRefusals().Held(address, user != nullptr ? user : "", kHeldLogin);
}

void FlushClientRefusals() { ClientRefusals().Flush(); }

DWORD CLocalElement::AccessFlags() { return PSection != nullptr ? PSection->Scope.load() : 0; }

DWORD CLocalElement::Open(DWORD argument, CLogInADPHandler* client) {
  if (client == nullptr) return qk_err::ecUnknownClient;
  if (LookupClient(client)) return qk_err::ecClientAlreadyExists;
  if (!IsNetworkClient(client)) {
    // A stub of this process's own remote element: no user or access check.
    Enter();
    const bool twice = IsClientLocked(client);
    if (!twice) Clients.Add(reinterpret_cast<qk_def::TLWord>(client));
    Leave();
    return twice ? qk_err::ecClientAlreadyExists : 0;
  }
  client->SetLevelAtOpen(kNoUserLevel);
  client->SetCurrentLevel(kNoUserLevel);
  const TUserValidator validator = GetUserValidator();
  bool unknownUser = false;
  if (validator != nullptr) {
    const DWORD level = Validate(validator, client->UserName, client->Password);
    if (level == kNoUserLevel) {
      unknownUser = true;
      client->NameRefused = true;
    } else {
      client->SetLevelAtOpen(level);
      client->SetCurrentLevel(level);
      client->NameRefused = false;
    }
  }
  bool needLogin = false;
  DWORD verdict = 0;
  const char* why = nullptr;
  if (!unknownUser) {
    verdict = CheckAccessToSection(client, AccessFlags(), needLogin, &why);
    if (verdict == 0) {
      Enter();
      const bool twice = IsClientLocked(client);
      if (!twice) Clients.Add(reinterpret_cast<qk_def::TLWord>(client));
      Leave();
      // The log names an admitted client's computer: its name is looked up
      // now, not for every connection a stranger opens.
      if (!twice) client->LookUpPeerName();
      return twice ? qk_err::ecClientAlreadyExists : 0;
    }
  }
  // A client that gave a name the user manager refuses has tried a login
  // (one that gave none is only asked for it).
  const bool triedLogin = unknownUser && client->UserName != nullptr && client->UserName->length != 0;
  if (validator != nullptr && (needLogin || unknownUser)) {
    const DWORD asked = client->cbAuthorize(argument, client->Handle());
    // A user whose level the lists refuse is asked for another login: that
    // refusal is logged too; a client that gave no name only when it
    // cannot log in.
    const char* reason = triedLogin                              ? kWhyLogin
                         : client->LevelAtOpen() != kNoUserLevel ? kWhyLevel
                         : asked != 0                            ? kWhyLoginRequired
                                                                 : nullptr;
    if (reason != nullptr) LogRefusal(client, reason);
    if (asked == 0) return vnet::stAskAuthorization;
    Close(client, true, asked, true, false);
    return asked;
  }
  LogRefusal(client, why != nullptr ? why : kWhyAddress);
  Close(client, true, verdict, true, false);
  return verdict;
}

DWORD CLocalElement::CheckAccessToSection(CLogInADPHandler* client, DWORD accessFlags, bool& needLogin,
                                          const char** why) {
  needLogin = false;
  const char* reason = nullptr;
  const char*& because = why != nullptr ? *why : reason;
  if ((accessFlags & afSynchronizedSection) != 0 && !SynchronizationActive()) {
    because = kWhyPassive;
    return qk_err::ecUnableToConnectPassiveSynchronizedSection;
  }
  TClientPeer peer;
  client->GetPeer(peer);
  if (qk_ipc::GetAllowedScopeInfo() != qk_ipc::kAllowedScope && !peer.local) {
    because = kWhyNotLocal;
    return kAccessDenied;
  }
  bool kindAllowed = false;
  switch (peer.kind) {
    case kConnectionProject: kindAllowed = peer.local || (accessFlags & afRemoteInProcessClients) != 0; break;
    case kConnectionBrowsing: kindAllowed = peer.local || (accessFlags & afRemoteBrowsingClients) != 0; break;
    default: kindAllowed = false; break;  // kind 13 and every kind not named
  }
  if (!kindAllowed) {
    because = kWhyKind;
    return kAccessDenied;
  }

  w32::in_addr address{};
  address.s_addr = peer.address;
  w32::in_addr mask{};
  mask.s_addr = kFullMask;
  const DWORD level = client->LevelAtOpen();
  Enter();
  const DWORD clients = Clients.count + 1;
  Leave();
  bool part = false;
  bool verdict = false;
  qk_comp::CCompiler* own = GetCompiler();
  const DWORD policy = own != nullptr ? own->SettingsRecord.DefaultAccessPolicy : qk_comp::kAccessPolicyNone;
  if (policy != qk_comp::kAccessPolicyNone) {
    verdict = policy == qk_comp::kAccessPolicyAllow;
  } else {
    qk_comp::CCompiler* top = nullptr;
    if (Manager != nullptr && Manager->GetTopCompiler(top) && top != nullptr) {
      verdict = top->SettingsRecord.DefaultAccessPolicy == qk_comp::kAccessPolicyAllow;
      verdict = qk_expr::CheckAccess(verdict, top->SettingsRecord.ClientAccess, address, mask, level, clients, part);
      needLogin = needLogin || part;
    }
  }
  if (own != nullptr) {
    verdict = qk_expr::CheckAccess(verdict, own->SettingsRecord.ClientAccess, address, mask, level, clients, part);
    needLogin = needLogin || part;
  }
  if (PSection != nullptr) {
    verdict = qk_expr::CheckAccess(verdict, PSection->Servers, address, mask, level, clients, part);
    needLogin = needLogin || part;
  }
  if (!verdict) because = level == kNoUserLevel ? kWhyAddress : kWhyLevel;
  return verdict ? 0 : kAccessDenied;
}

DWORD CLocalElement::Close(CLogInADPHandler* client, bool byServer, DWORD code, bool flag1, bool flag2) {
  if (client == nullptr) return qk_err::ecUnknownClient;
  Enter();
  const bool listed = IsClientLocked(client);
  if (!listed && !byServer) {
    Leave();
    return qk_err::ecUnknownClient;
  }
  if (listed) Clients.Remove(reinterpret_cast<qk_def::TLWord>(client), 1);
  const bool inProcess = !IsNetworkClient(client);
  client->cbClosed(flag1 ? 1 : 0, flag2, code);
  client->Done(inProcess);
  Leave();
  if (!inProcess) delete client;
  return 0;
}

DWORD CLocalElement::Disconnect(CLogInADPHandler* client) {
  Enter();
  if (client == nullptr || !IsClientLocked(client)) {
    Leave();
    return qk_err::ecUnknownClient;
  }
  const DWORD r = client->cbDisconnected(1, 0);
  bool anyConnected = false;
  for (DWORD i = 0; i < Clients.count && !anyConnected; ++i) {
    auto* other = reinterpret_cast<CLogInADPHandler*>(Clients.items[i]);
    anyConnected = other != client && (other->state.load() & qk_clnt::asConnected) != 0;
  }
  if (!anyConnected) rhmLastClientDisconnected();
  Leave();
  return r;
}

void CLocalElement::EnterHoldingClientConnections(CHeldConnections& held) {
  for (;;) {
    Enter();
    if (TryHoldClientConnections(held)) return;
    Leave();
    w32::Sleep(kBusyConnectionBackOff);
  }
}

void CLocalElement::EndClosedClients(const std::vector<CLogInADPHandler*>& closed) {
  // Ending a client waits for a call of its connection's thread that is
  // still inside it, and such a call takes this element's lock: the
  // clients, no longer listed, are ended after the lock is let go, so the
  // call always comes before the element's lock. The connections' locks
  // outlive their clients: a stream is freed by its manager, never by the
  // client that leaves it.
  for (CLogInADPHandler* client : closed) {
    const bool inProcess = !IsNetworkClient(client);
    client->Done(true);
    if (!inProcess) delete client;
  }
}

void CLocalElement::CloseAllClients(DWORD code) {
  // The clients are told under the element's lock and under every client's
  // connection lock, taken by trying only (a connection's thread holds its
  // lock while it hands a request to this element, which takes the
  // element's lock): a busy connection makes the walk start again.
  CHeldConnections held;
  EnterHoldingClientConnections(held);
  const DWORD n = Clients.count;
  for (DWORD i = 0; i < n; ++i) reinterpret_cast<CLogInADPHandler*>(Clients.items[i])->cbDisconnected(1, code);
  rhmLastClientDisconnected();
  std::vector<CLogInADPHandler*> closed;
  closed.reserve(n);
  for (DWORD i = 0; i < n; ++i) {
    auto* client = reinterpret_cast<CLogInADPHandler*>(Clients.items[i]);
    Clients.items[i] = Clients.fillValue;
    client->cbClosed(1, false, code);
    closed.push_back(client);
  }
  Clients.count = 0;
  Clients.Done();
  held.Release();
  Leave();
  EndClosedClients(closed);
}

void CLocalElement::RecheckLogins(const std::vector<std::string>& names, TUserValidator validator) {
  if (validator == nullptr || names.empty()) return;
  const auto named = [&](const char* name) {
    for (const std::string& n : names)
      if (n == name) return true;
    return false;
  };
  // The network clients that logged in as one of the names, with what they
  // gave; validated again outside the lock (a check is slow on purpose).
  // The level each login validated to: one whose level the list changed
  // is closed as a removed one, since the element's access was judged by
  // the level it had (its next opening is judged by the new one).
  struct TGiven {
    CLogInADPHandler* client;
    TGivenLogin login;
    DWORD level;
  };
  std::vector<TGiven> given;
  Enter();
  for (DWORD i = 0; i < Clients.count; ++i) {
    auto* client = reinterpret_cast<CLogInADPHandler*>(Clients.items[i]);
    if (!IsNetworkClient(client) || client->NameRefused || client->UserName == nullptr || client->UserName->length == 0)
      continue;
    TGivenLogin login(client);
    if (named(login.name)) given.push_back({client, login, client->CurrentLevel()});
  }
  Leave();
  std::vector<std::pair<TGiven, const char*>> refused;
  for (const TGiven& g : given) {
    const DWORD level = ValidateText(validator, g.login.name, g.login.password);
    if (level == kNoUserLevel)
      refused.emplace_back(g, kWhyRevoked);
    else if (level != g.level)
      refused.emplace_back(g, kWhyLevelChanged);
  }
  if (refused.empty()) return;
  // Closed as CloseAllClients closes, each only while it is still the
  // client that gave that login.
  CHeldConnections held;
  EnterHoldingClientConnections(held);
  std::vector<CLogInADPHandler*> closed;
  for (const auto& [g, why] : refused) {
    CLogInADPHandler* client = g.client;
    if (!IsClientLocked(client) || !(TGivenLogin(client) == g.login)) continue;
    // Logged while the client still has its connection, whose address the
    // line names (its lock is held already).
    LogRefusal(client, why);
    Clients.Remove(reinterpret_cast<qk_def::TLWord>(client), 1);
    client->cbClosed(1, false, qk_err::resIN_Denied);
    closed.push_back(client);
  }
  held.Release();
  Leave();
  EndClosedClients(closed);
}

void RecheckClientLogins(const std::vector<std::string>& names) {
  CMainProjectManager* manager = PProjectManager;
  const TUserValidator validator = GetUserValidator();
  if (manager == nullptr || validator == nullptr || names.empty()) return;
  for (DWORD i = 0;; ++i) {
    CProjectElement* e = manager->RunnableAt(i);
    if (e == nullptr) break;
    if (e->GetKind() == pekLocalModule || e->GetKind() == pekLocalSection)
      static_cast<CLocalElement*>(e)->RecheckLogins(names, validator);
  }
}

DWORD CLocalElement::DataHint(CLogInADPHandler* client, DWORD kind, const BYTE* data, DWORD length) {
  if (client == nullptr || kind != kLoginHintKind || data == nullptr || length < 4) return 0;
  const DWORD code = vnet::GetLE32(data);
  if (code == lhLoginFailed || code == lhLoggedOut) {
    client->ClearCredentials();
    client->SetCurrentLevel(kNoUserLevel);
    return 0;
  }
  if (code != lhLoggedIn) return 0;
  char name[kUserNameHigh + 1] = {};
  DWORD consumed = 0;
  if (!ReadHintName(data + 4, length - 4, name, consumed)) return 0;
  // The password follows the name's terminator; the hint's length counts
  // its characters but not its terminator.
  const DWORD rest = length - 4 - consumed;
  const DWORD units = rest / 2 > kUserNameHigh ? kUserNameHigh : rest / 2;
  char password[kUserNameHigh + 1] = {};
  DWORD narrow = 0;
  char* text = qk_clnt::UnicodeToAnsi(qk_clnt::TTextForm{}.codePage, data + 4 + consumed, units, narrow);
  rtbase::StrAssign(kUserNameHigh, password, narrow, text);
  std::memset(text, 0, narrow);
  void* q = text;
  rtbase::StorageFree(q);
  client->SetCredentials(name, static_cast<DWORD>(std::strlen(name)), password,
                         static_cast<DWORD>(std::strlen(password)));
  std::memset(password, 0, sizeof password);
  client->SetCurrentLevel(kNoUserLevel);
  if (const TUserValidator validator = GetUserValidator()) {
    const DWORD level = Validate(validator, client->UserName, client->Password);
    client->SetCurrentLevel(level);
    client->NameRefused = level == kNoUserLevel;
    if (client->NameRefused) LogRefusal(client, kWhyLogin);
  }
  return 0;
}

void CLocalElement::NotifyClientsAboutLogin(DWORD hintCode, CLogInADPHandler* target, const char* name) {
  // Code, then the name in UTF-16 with its terminator.
  BYTE hint[4 + 2 * (kUserNameHigh + 1)] = {};
  vnet::PutLE32(hint, hintCode);
  const DWORD length = rtbase::StrLength(kUserNameHigh, name != nullptr ? name : "");
  DWORD units = 0;
  char16_t* wide = qk_clnt::AnsiToUnicode(qk_clnt::TTextForm{}.codePage, name != nullptr ? name : "", length, units);
  if (units > kUserNameHigh) units = kUserNameHigh;
  for (DWORD i = 0; i < units; ++i) {
    hint[4 + 2 * i] = static_cast<BYTE>(wide[i]);
    hint[5 + 2 * i] = static_cast<BYTE>(wide[i] >> 8);
  }
  void* q = wide;
  rtbase::StorageFree(q);
  const DWORD bytes = 4 + 2 * (units + 1);
  if (target != nullptr) {
    // One client: its caller keeps it alive, so the list is only asked and
    // the hint goes out after the lock is let go. Sending takes the
    // connection's lock, and the connection's thread holds that lock while
    // it hands the client's requests to this element, which take the
    // element's lock: the element's lock is never held while sending here.
    if (LookupClient(target)) target->cbDataHint(kLoginHintKind, hint, bytes);
    return;
  }
  // Every client: sent under the element's lock, so that no client leaves
  // (and is freed) while its hint goes out, and under every client's
  // connection lock, taken before anything is sent.
  for (;;) {
    CHeldConnections held;
    Enter();
    const bool ready = TryHoldClientConnections(held);
    if (ready) {
      for (DWORD i = 0; i < Clients.count; ++i)
        reinterpret_cast<CLogInADPHandler*>(Clients.items[i])->cbDataHint(kLoginHintKind, hint, bytes);
      held.Release();
    }
    Leave();
    if (ready) return;
    w32::Sleep(kBusyConnectionBackOff);
  }
}

bool CLocalElement::TryHoldClientConnections(CHeldConnections& held) {
  for (DWORD i = 0; i < Clients.count; ++i) {
    w32::CRITICAL_SECTION* lock = reinterpret_cast<CLogInADPHandler*>(Clients.items[i])->SendLock();
    if (lock == nullptr) continue;
    if (!w32::TryEnterCriticalSection(lock)) {
      held.Release();
      return false;
    }
    held.locks_.push_back(lock);
  }
  return true;
}

void CHeldConnections::Release() {
  // Let go in the reverse order of taking.
  for (auto it = locks_.rbegin(); it != locks_.rend(); ++it) w32::LeaveCriticalSection(*it);
  locks_.clear();
}

}  // namespace qk_main
