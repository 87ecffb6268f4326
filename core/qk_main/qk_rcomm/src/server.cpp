// The remote-data server: listening, authorising peers, opening local
// sections and modules.
#include "qk_rcomm/server.h"

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "ipclink/ipserver.h"
#include "ipclink/netstatus.h"
#include "ipclink/wthread.h"
#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_main/client_stubs.h"
#include "qk_main/core.h"
#include "qk_main/elements.h"
#include "qk_main/project_manager.h"
#include "qk_net/adpmsg.h"
#include "qk_net/adpstream.h"
#include "qk_serv/users.h"
#include "utilkit/storage_new.h"
#include "w32/codepage.h"
#include "w32/errors.h"

namespace qk_rcomm {

namespace {

// The IPv4 address the data servers listen on (every address without it).
constexpr const char* kDataAddressSetting = "QK_DATA_ADDRESS";

// The record of the connection itself (the connection is admitted without
// a login) and of a section's stub.
constexpr DWORD kConnectionScope = 0;
constexpr DWORD kSectionScope = 1;

DWORD ReadLE32(const std::uint8_t* p) {
  return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

// A name of the open request: at most 63 UTF-16 units, ending at a zero
// unit or at the field's end, whichever comes first.
std::u16string ReadOpenName(const std::uint8_t* field) {
  std::u16string name;
  for (DWORD i = 0; i < qk_adp::kNameUnits - 1; ++i) {
    const char16_t c = char16_t(field[2 * i] | field[2 * i + 1] << 8);
    if (c == 0) break;
    name += c;
  }
  return name;
}

void PutRealm(const std::string& text, DWORD n, char16_t* realm) {
  const std::u16string wide = w32::Cp1250ToUtf16(text);
  const std::size_t count = std::min<std::size_t>(wide.size(), n);
  std::memcpy(realm, wide.data(), count * sizeof(char16_t));
  realm[count] = 0;
}

// A wide credential as ANSI, at most kCredentialHigh characters.
std::string AnsiCredential(DWORD high, const char16_t* text) {
  std::u16string wide;
  for (DWORD i = 0; text != nullptr && i <= high && text[i] != 0; ++i) wide += text[i];
  std::string ansi = w32::Utf16ToCp1250(wide);
  if (ansi.size() > kCredentialHigh) ansi.resize(kCredentialHigh);
  std::fill(wide.begin(), wide.end(), u'\0');
  return ansi;
}

void Wipe(std::string& s) { std::fill(s.begin(), s.end(), '\0'); }

// Why an answer that names no open request is refused, in the log.
constexpr const char* kWhyNoQuestion = "login answers no open question (a late answer, or a recorded one sent again)";

// Ends a stub the server made that no element took.
void EndStub(qk_main::CLogInADPHandler* stub) {
  stub->Done(true);
  delete stub;
}

}  // namespace

// --- Authoriser -----------------------------------------------------------------------------------

void CServerAuthorizer::Done() {
  std::map<DWORD, TAdopted> kept;
  {
    std::lock_guard<std::mutex> hold(lock_);
    requests_.clear();
    kept.swap(adopted_);
  }
  // Stubs still waiting for a login when the server ends are its own.
  for (auto& [handle, entry] : kept) EndStub(entry.Stub);
  vnet::CAuthorizer::Done();
}

std::map<DWORD, CServerAuthorizer::TRequest>::iterator CServerAuthorizer::FindLocked(vnet::CConnection* connection,
                                                                                     DWORD handle) {
  for (auto it = requests_.begin(); it != requests_.end(); ++it)
    if (it->second.Connection == connection && it->second.Handle == handle) return it;
  return requests_.end();
}

bool CServerAuthorizer::RequestOpen(vnet::CConnection* connection, DWORD handle) {
  std::lock_guard<std::mutex> hold(lock_);
  return FindLocked(connection, handle) != requests_.end();
}

DWORD CServerAuthorizer::ChallengeOf(vnet::CConnection* connection, DWORD handle) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = FindLocked(connection, handle);
  return it != requests_.end() ? it->first : 0;
}

bool CServerAuthorizer::MatchesLocked(const vnet::TAuthorizeData& data) {
  auto it = requests_.find(data.context);
  return it != requests_.end() && it->second.Connection == data.connection && it->second.Item == data.item;
}

qk_main::CLogInADPHandler* CServerAuthorizer::OpenStubLocked(const vnet::TAuthorizeData& data) {
  if (!MatchesLocked(data)) return nullptr;
  auto* stub = dynamic_cast<qk_main::CLogInADPHandler*>(qk_adp::FriendOfHandle(requests_.at(data.context).Handle));
  if (stub == nullptr || static_cast<vnet::CConnection*>(stub->stream) != data.connection) return nullptr;
  return stub;
}

bool CServerAuthorizer::TakeRequest(const vnet::TAuthorizeData& data, qk_main::CLogInADPHandler*& stub,
                                    bool& adopted) {
  stub = nullptr;
  adopted = false;
  std::lock_guard<std::mutex> hold(lock_);
  // Only the request the record names exactly: a forged record closes
  // nothing.
  if (!MatchesLocked(data)) return false;
  const DWORD handle = requests_.at(data.context).Handle;
  if (auto it = adopted_.find(handle); it != adopted_.end() && it->second.Connection == data.connection) {
    stub = it->second.Stub;
    adopted = true;
    adopted_.erase(it);
  } else {
    stub = OpenStubLocked(data);
  }
  requests_.erase(data.context);
  return true;
}

bool CServerAuthorizer::AdoptStub(vnet::CConnection* connection, DWORD handle, qk_main::CLogInADPHandler* stub) {
  std::lock_guard<std::mutex> hold(lock_);
  if (stub == nullptr || FindLocked(connection, handle) == requests_.end()) return false;
  adopted_[handle] = TAdopted{connection, stub};
  return true;
}

void CServerAuthorizer::ConnectionEnded(vnet::CConnection* connection) {
  std::vector<qk_main::CLogInADPHandler*> ended;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = requests_.begin(); it != requests_.end();)
      it = it->second.Connection == connection ? requests_.erase(it) : std::next(it);
    for (auto it = adopted_.begin(); it != adopted_.end();) {
      if (it->second.Connection == connection) {
        ended.push_back(it->second.Stub);
        it = adopted_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (qk_main::CLogInADPHandler* stub : ended) EndStub(stub);
}

std::vector<DWORD> CServerAuthorizer::StubsAwaitingLogin() {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<DWORD> handles;
  for (const auto& [handle, entry] : adopted_) handles.push_back(handle);
  return handles;
}

DWORD CServerAuthorizer::srvAuthorize(vnet::TAuthorizeData& data) {
  if (data.scope == kConnectionScope) return vnet::stAuthorized;
  // The stub asks on its own connection only.
  auto* stub = dynamic_cast<qk_main::CLogInADPHandler*>(qk_adp::FriendOfHandle(data.context));
  if (stub == nullptr || static_cast<vnet::CConnection*>(stub->stream) != data.connection)
    return vnet::stAuthorizationRefused;
  std::lock_guard<std::mutex> hold(lock_);
  // Every question has a challenge of its own: the stub's earlier one (a
  // question asked again) is no longer answered; its count of repeats
  // goes on.
  DWORD repeats = 0;
  if (auto it = FindLocked(data.connection, data.context); it != requests_.end()) {
    if (it->second.Item == data.item) repeats = it->second.Repeats;
    requests_.erase(it);
  }
  static std::random_device random;
  DWORD challenge = 0;
  while (challenge == 0 || requests_.count(challenge) != 0) challenge = DWORD(random());
  requests_[challenge] = TRequest{data.connection, data.item, data.context, repeats};
  // The question carries the challenge; the answer echoes it.
  data.context = challenge;
  return vnet::stAskAuthorization;
}

void CServerAuthorizer::srvGetRealm(vnet::TAuthorizeData& data, DWORD n, char16_t* realm) {
  if (data.scope == kConnectionScope) {
    qk_main::CProjectElement* top = nullptr;
    if (qk_main::PProjectManager != nullptr && qk_main::PProjectManager->GetTopElement(top) && top != nullptr) {
      char id[kRealmHigh + 1] = {};
      top->GetId(kRealmHigh, id);
      PutRealm(std::string(id, strnlen(id, sizeof id)), n, realm);
      return;
    }
  } else if (data.scope == kSectionScope) {
    char id[kRealmHigh + 1] = {};
    bool found = false;
    {
      // The stub stays while its request is open: its connection's end
      // closes the request before it ends the stub.
      std::lock_guard<std::mutex> hold(lock_);
      qk_main::CLogInADPHandler* stub = OpenStubLocked(data);
      qk_main::CLocalElement* owner = stub != nullptr ? stub->GetOwningServer() : nullptr;
      if (owner != nullptr) {
        owner->GetLongId(kRealmHigh, id);
        found = true;
      }
    }
    if (found) {
      PutRealm(std::string(id, strnlen(id, sizeof id)), n, realm);
      return;
    }
  }
  vnet::CAuthorizer::srvGetRealm(data, n, realm);
}

DWORD CServerAuthorizer::srvCheckAuthorization(vnet::TAuthorizeData& data, DWORD userHigh, const char16_t* user,
                                               DWORD passwordHigh, const char16_t* password) {
  if (data.scope == kConnectionScope) return vnet::stAuthorized;
  std::string name = AnsiCredential(userHigh, user);
  bool open = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    open = OpenStubLocked(data) != nullptr;
  }
  if (!open) {
    qk_main::LogClientRefusal(data.connection != nullptr ? data.connection->remoteAddress.sin_addr.s_addr : 0,
                              name.c_str(), kWhyNoQuestion);
    Wipe(name);
    return vnet::stAuthorizationRefused;
  }
  std::string pass = AnsiCredential(passwordHigh, password);
  DWORD result = vnet::stAuthorized;
  qk_serv::CUserManager* users = qk_serv::GetUserManager();
  if (users != nullptr &&
      users->ValidateUser(DWORD(name.size()), name.c_str(), DWORD(pass.size()), pass.c_str()) ==
          qk_main::kNoUserLevel) {
    result = vnet::stAuthorizationRefused;
    qk_main::LogClientRefusal(data.connection != nullptr ? data.connection->remoteAddress.sin_addr.s_addr : 0,
                              name.c_str(), qk_main::kRefusedLogin);
  } else {
    // Looked up again: the connection may have ended meanwhile.
    std::lock_guard<std::mutex> hold(lock_);
    qk_main::CLogInADPHandler* stub = OpenStubLocked(data);
    if (stub != nullptr)
      stub->SetCredentials(name.c_str(), DWORD(name.size()), pass.c_str(), DWORD(pass.size()));
    else
      result = vnet::stAuthorizationRefused;
  }
  Wipe(name);
  Wipe(pass);
  return result;
}

bool CServerAuthorizer::srvRepeatAuthorization(vnet::TAuthorizeData& data) {
  if (data.scope == kConnectionScope) return vnet::CAuthorizer::srvRepeatAuthorization(data);
  qk_comp::CCompiler* compiler = nullptr;
  const bool haveLimit =
      qk_main::PProjectManager != nullptr && qk_main::PProjectManager->GetTopCompiler(compiler) && compiler != nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = requests_.find(data.context);
    if (haveLimit && MatchesLocked(data) && OpenStubLocked(data) != nullptr &&
        compiler->SettingsRecord.AuthorizationAttemptLimit >= ++it->second.Repeats) {
      // The question is asked again for the stub, with a new challenge.
      data.context = it->second.Handle;
      return true;
    }
  }
  // The request ends refused: no element took its stub, which is this
  // server's to end when it made it.
  qk_main::CLogInADPHandler* stub = nullptr;
  bool adopted = false;
  if (TakeRequest(data, stub, adopted) && adopted) EndStub(stub);
  return false;
}

void CServerAuthorizer::srvAuthorized(vnet::TAuthorizeData& data) {
  if (data.scope == kConnectionScope) return;
  qk_main::CLogInADPHandler* stub = nullptr;
  bool adopted = false;
  if (!TakeRequest(data, stub, adopted) || stub == nullptr) return;
  // Granted: the element takes the stub. Should it ask for a login once
  // more (the user's level is not enough), the server keeps the stub again.
  qk_main::CLocalElement* owner = stub->GetOwningServer();
  if (owner == nullptr) {
    if (adopted) EndStub(stub);
    return;
  }
  const DWORD handle = stub->Handle();
  const DWORD r = owner->Open(data.item, stub);
  if (adopted && r == vnet::stAskAuthorization) AdoptStub(data.connection, handle, stub);
}

void CServerAuthorizer::srvAnswerNotChecked(vnet::CConnection* connection, DWORD userHigh, const char16_t* user) {
  std::string name = AnsiCredential(userHigh, user);
  qk_main::LogClientHeldLogin(connection != nullptr ? connection->remoteAddress.sin_addr.s_addr : 0, name.c_str());
  Wipe(name);
}

// --- Stream manager ----------------------------------------------------------------------------------

void CServerStreamManager::Done() {
  StopListening();
  qk_main::CProjectStreamManager::Done();
  // After the connections ended: the logins they held are counted too.
  qk_main::FlushClientRefusals();
}

DWORD CServerStreamManager::AllocateAuthorizer(vnet::CAuthorizer*& auth) {
  auto* a = utilkit::StorageNew<CServerAuthorizer>();
  a->Init(qk_main::PProjectManager != nullptr ? qk_main::PProjectManager->GetHWnd() : nullptr);
  auth = a;
  return 0;
}

DWORD CServerStreamManager::StartListening(DWORD port) {
  StopListening();
  // A site that carries the data port through a tunnel keeps it off the
  // network: the setting names the one address the data servers listen on.
  if (const char* address = std::getenv(kDataAddressSetting); address != nullptr && *address != 0) {
    w32::in_addr a{};
    a.s_addr = w32::inet_addr(address);
    if (a.s_addr == w32::INADDR_NONE) return w32::WSAEADDRNOTAVAIL;
    vnet::SetListenAddress(a);
  }
  w32::SOCKET s = w32::INVALID_SOCKET;
  DWORD r = 0;
  if (port != 0) {
    r = ipclink::RegisterIPServerPort(port, vnet::lsStream, this, 0, &s);
  } else {
    r = ipclink::RegisterIPServerPort(kDefaultDataPort, vnet::lsStream, this, 0, &s);
    if (r != 0) r = ipclink::RegisterIPServerPort(0, vnet::lsStream, this, 0, &s);
  }
  if (r != 0) return r;
  ListenSocket = s;
  w32::sockaddr_in local{};
  int size = sizeof local;
  if (w32::getsockname(s, reinterpret_cast<w32::sockaddr*>(&local), &size) != 0) return w32::WSAGetLastError();
  ListenPort = w32::ntohs(local.sin_port);
  return 0;
}

void CServerStreamManager::StopListening() {
  if (ListenSocket != w32::INVALID_SOCKET) ipclink::ForgetIPServerSocket(ListenSocket);
  ListenSocket = w32::INVALID_SOCKET;
  ListenPort = 0;
}

DWORD CServerStreamManager::OpenLocalServer(qk_adp::CADPStream* stream, const std::uint8_t* msg, DWORD&, DWORD&) {
  // The stream hands over a whole message of the open request's fixed
  // length: every field below lies inside it.
  if (msg == nullptr || ReadLE32(msg + qk_adp::kMsgCode) != kOpenRequestCode) return qk_err::ecIllegalOpenLocalServer;
  qk_main::CMainProjectManager* pm = qk_main::PProjectManager;
  const DWORD kind = ReadLE32(msg + kOpenKindOffset);
  if (pm == nullptr || (pm->State & qk_main::kPmRunning) == 0)
    return kind == qk_main::kOpenSection ? qk_err::ecUnknownSection : qk_err::ecUnknownModule;
  if ((kind != qk_main::kOpenSection && kind != qk_main::kOpenModule) || stream == nullptr)
    return qk_err::ecIllegalOpenLocalServer;

  const DWORD receiver = ReadLE32(msg + qk_adp::kMsgReceiver);
  std::string name = w32::Utf16ToCp1250(ReadOpenName(msg + kOpenFirstNameOffset));
  const std::string second = w32::Utf16ToCp1250(ReadOpenName(msg + kOpenSecondNameOffset));
  if (kind == qk_main::kOpenModule && (name.empty() || name == second)) {
    // A module has no owner: it is published with its name in both
    // fields (or the owner empty), and "m.m" would name a section "m" of
    // module "m".
    name = second;
  } else if (!name.empty()) {
    name += "." + second;
  }
  qk_expr::TStr128_ elementName{};
  const std::size_t n = std::min<std::size_t>(name.size(), qk_main::kOpenNameHigh);
  std::memcpy(elementName.Text, name.data(), n);
  elementName.Text[n] = 0;

  // The stub learns its element before the element opens it: the element
  // may ask for a login at once, and the realm is the element's.
  qk_main::CProjectElement* found = nullptr;
  const DWORD mask = qk_main::KindMask(kind == qk_main::kOpenSection ? qk_main::pekLocalSection
                                                                      : qk_main::pekLocalModule);
  if (pm->IdentifyProjectElement(qk_main::kOpenNameHigh, elementName.Text, mask, found) != 0) found = nullptr;
  auto* element = static_cast<qk_main::CLocalElement*>(found);

  qk_main::CLogInADPHandler* stub = nullptr;
  if (kind == qk_main::kOpenSection) {
    auto* s = new qk_main::CNetworkClientDataStub;
    s->Init(element, nullptr, nullptr);
    s->NetworkCallback.SetHcbReceiver(receiver);
    stub = s;
  } else {
    auto* s = new qk_main::CNetworkClientCodeStub;
    s->Init(static_cast<qk_main::CLocalModule*>(element), nullptr, nullptr);
    s->NetworkCallback.SetHcbReceiver(receiver);
    stub = s;
  }
  stream->FriendRegister(stub);
  // Read now: an element that refuses the peer ends the stub.
  const DWORD handle = stub->Handle();
  qk_main::CLocalElement* opened = nullptr;
  const DWORD r = pm->OpenLocalServer(kind, elementName, receiver, stub, &opened);
  if (r != 0 && opened == nullptr) {
    // No element took the stub: it is this server's to end.
    EndStub(stub);
  } else if (auto* auth = dynamic_cast<CServerAuthorizer*>(authorizer); auth != nullptr && r == 0) {
    // When the element asked the peer for a login first, the stub stays
    // this server's until the login is granted.
    auth->AdoptStub(stream, handle, stub);
  }
  return r;
}

void CServerStreamManager::ConnectionTerminated(vnet::CConnection* connection, DWORD reason, DWORD error,
                                                bool afterError) {
  // A peer that leaves before its login ends takes its waiting stubs with
  // it: no answer and no refusal will come for them.
  if (auto* auth = dynamic_cast<CServerAuthorizer*>(authorizer); auth != nullptr) auth->ConnectionEnded(connection);
  qk_main::CProjectStreamManager::ConnectionTerminated(connection, reason, error, afterError);
}

}  // namespace qk_rcomm
