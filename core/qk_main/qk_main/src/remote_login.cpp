// Credentials that remote servers ask the project for. The authoriser of
// the project's streams posts every request of a server, and every grant
// and refusal, to the manager's window with a pending record; the manager
// answers for the remote element whose connection the request concerns and
// releases the record. Passwords pass through here to the authoriser only:
// they are never logged or shown, and the copies made here are wiped.
#include <algorithm>
#include <cstdio>
#include <string>

#include "ipclink/auth.h"
#include "ipclink/connection.h"
#include "ipclink/netstatus.h"
#include "qk_expr/server_lists.h"
#include "qk_main/project_manager.h"
#include "qk_net/adphandler.h"
#include "qk_net/adpstream.h"
#include "qk_rcomm/ask_login.h"
#include "utilkit/dstring.h"
#include "w32/codepage.h"
#include "w32/winsock.h"

namespace qk_main {

namespace {

void Wipe(std::string& s) { std::fill(s.begin(), s.end(), '\0'); }
void Wipe(std::u16string& s) { std::fill(s.begin(), s.end(), u'\0'); }

std::string Text(const vdstr::TDStringA* s) {
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(s, chars, length);
  return chars != nullptr ? std::string(chars, length) : std::string();
}

// Hands a name and a password (ANSI) to the server as wide text.
void GiveCredentials(vnet::CAuthorizer* auth, vnet::TAuthorizeData& data, const std::string& name,
                     const std::string& password) {
  std::u16string user = w32::Cp1250ToUtf16(name);
  std::u16string secret = w32::Cp1250ToUtf16(password);
  auth->cliCheckAuthorization(data, DWORD(user.size()), user.c_str(), DWORD(secret.size()), secret.c_str());
  Wipe(user);
  Wipe(secret);
}

// The remote login dialog for the server of a connection: the name the
// connection reports, its address (dotted), or the address written for the
// server entry when the connection reports none. 0 with the typed name and
// password, or vnet::stAuthorizationRefused.
DWORD AskServerLogin(vnet::CConnection* connection, qk_expr::CServerListElem* server, std::string& name,
                     std::string& password) {
  std::u16string serverName;
  const char16_t* chars = nullptr;
  DWORD length = 0;
  utilkit::WDStrGet(connection->remoteName, chars, length);
  if (chars != nullptr) serverName.assign(chars, length);
  std::string address;
  const std::uint32_t ip = w32::ntohl(connection->remoteAddress.sin_addr.s_addr);
  if (ip != 0) {
    char dotted[16] = {};
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
    address = dotted;
  } else if (server != nullptr) {
    address = Text(server->AddressText);
  }
  char typedName[qk_rcomm::kLoginTextHigh + 1] = {};
  char typedPassword[qk_rcomm::kLoginTextHigh + 1] = {};
  const DWORD r = qk_rcomm::AskLogin(serverName.c_str(), address.c_str(), qk_rcomm::kLoginTextHigh, typedName,
                                     qk_rcomm::kLoginTextHigh, typedPassword);
  name = typedName;
  password = typedPassword;
  std::fill(std::begin(typedPassword), std::end(typedPassword), '\0');
  return r;
}

}  // namespace

CRemoteElement* CMainProjectManager::RemoteElementOfAuthorization(const vnet::TAuthorizeData& data, bool answered) {
  auto* stream = dynamic_cast<qk_adp::CADPStream*>(data.connection);
  if (stream == nullptr) return nullptr;
  auto it = AnsweredLogins.find(data.item);
  const bool wasAnswered = answered && it != AnsweredLogins.end() && it->second == data.connection;
  for (DWORD i = 0; i < Runnable.count; ++i) {
    CProjectElement* e = RunnableAt(i);
    if (e == nullptr || (e->ElementFlags & efRemote) == 0) continue;
    if (e->GetKind() != pekRemoteModule && e->GetKind() != pekRemoteSection) continue;
    auto* remote = static_cast<CRemoteElement*>(e);
    // A server names handlers on its own connection only.
    if (remote->Handler != nullptr && remote->Handler->Handle() == data.item &&
        (wasAnswered || stream->IsFriend(remote->Handler)))
      return remote;
  }
  return nullptr;
}

void CMainProjectManager::AuthorizationMessage(qk::UINT msg, vnet::CAuthorizeData* record) {
  // The record belongs to the authoriser of the project's streams; without
  // them it went with their authoriser.
  auto currentAuthorizer = [this]() -> vnet::CAuthorizer* {
    qk_adp::CADPStreamManager* streams = ProjectStreamManagerBase(StreamManager);
    return streams != nullptr ? streams->authorizer : nullptr;
  };
  vnet::CAuthorizer* auth = currentAuthorizer();
  if (auth == nullptr) return;
  vnet::TAuthorizeData data;
  // The record holds its connection until it is released below.
  if (auth->cliGetData(record, data)) {
    if (msg == vnet::cmAuthorizationRequested && (State & pmStopRunning) == 0) {
      CRemoteElement* element = RemoteElementOfAuthorization(data);
      if (element != nullptr) AnsweredLogins[data.item] = data.connection;
      qk_expr::CServerListElem* server = element != nullptr ? element->PCurrentServer : nullptr;
      std::string name, password;
      bool answer = false;
      if (element != nullptr && (element->PhaseState & psLogonOffered) == 0) {
        // The first request: what the server entry gives.
        element->PhaseState |= psLogonOffered;
        if (server != nullptr) {
          name = element->GivenLoginName();
          password = Text(server->LoginPassword);
        }
        answer = true;
      } else if (server != nullptr && server->AllowInteractiveLogon != 0) {
        // Asked again: the user logs in. The element is not touched after
        // the dialog, which may outlive it.
        answer = AskServerLogin(data.connection, server, name, password) == 0;
        // The project may have closed its streams meanwhile, and their
        // authoriser released the record with them.
        if (currentAuthorizer() != auth || !auth->cliGetData(record, data)) {
          Wipe(name);
          Wipe(password);
          return;
        }
      }
      if (answer) {
        GiveCredentials(auth, data, name, password);
        // Looked up again: a dialog may have outlived the element.
        if (CRemoteElement* asked = RemoteElementOfAuthorization(data, true)) asked->LoginAnswered(name);
      } else {
        auth->KillAuthorization(data);
      }
      Wipe(name);
      Wipe(password);
    } else if (msg == vnet::cmAuthorizationRefused) {
      if (CRemoteElement* element = RemoteElementOfAuthorization(data, true)) {
        element->AwaitLoginVerdict(false);
        element->NotifyAsynchronousNetworkError(vnet::stAuthorizationRefused, true, false);
      }
    } else if (msg == vnet::cmAuthorizationGranted) {
      if (CRemoteElement* element = RemoteElementOfAuthorization(data, true)) element->AwaitLoginVerdict(false);
    }
    // Granted or refused, the server's question has ended.
    if (msg != vnet::cmAuthorizationRequested) {
      auto it = AnsweredLogins.find(data.item);
      if (it != AnsweredLogins.end() && it->second == data.connection) AnsweredLogins.erase(it);
    }
  }
  auth->cliDataProcessed(record);
}

}  // namespace qk_main
