// The server end of remote-data clients: the log-in handler, the stubs of
// local modules and sections, and their in-process request interfaces
// (see qk_main/client_stubs.h).
#include "qk_main/client_stubs.h"

#include <cstring>
#include <string>

#include "ipclink/resolve.h"
#include "qk_err/codes.h"
#include "qk_expr/element.h"
#include "qk_expr/tree.h"
#include "qk_main/browser_link.h"
#include "qk_main/elements.h"
#include "qk_main/local_section.h"
#include "qk_main/remote_calls.h"
#include "rtbase/str.h"
#include "w32/winsock.h"

namespace qk_main {

namespace {

constexpr char kNoUserName[] = "none";
constexpr const char* kUnknownClient = kUnknownPeer;
// The reason text a refused read gives (not sent).
constexpr DWORD kMessageHigh = 255;

void FreeString(vdstr::TDStringA*& s) { utilkit::DStrAssignChars(s, nullptr, 0); }

}  // namespace

// --- Log-in handler ----------------------------------------------------------------------
CLogInADPHandler::~CLogInADPHandler() { ClearCredentials(); }

void CLogInADPHandler::SetCredentials(const char* name, DWORD nameCount, const char* password, DWORD passwordCount) {
  if (nameCount > kUserNameHigh) nameCount = kUserNameHigh;
  if (passwordCount > kUserNameHigh) passwordCount = kUserNameHigh;
  utilkit::DStrAssignChars(UserName, name != nullptr ? name : "", nameCount);
  utilkit::DStrAssignChars(Password, password != nullptr ? password : "", passwordCount);
  NameRefused = false;
}

void CLogInADPHandler::ClearCredentials() {
  FreeString(UserName);
  FreeString(Password);
  NameRefused = false;
}

bool CLogInADPHandler::GetPeer(TClientPeer& peer) {
  peer = TClientPeer{};
  qk_adp::CADPStream* s = stream.load();
  if (s == nullptr) return false;
  peer.kind = s->localVersion.words[vnet::kVersionStreamClass];
  peer.local = BrowserIsConnectionLocal(s);
  // The remote address and name are filled in by look-ups of the shared
  // resolver, which may still be running (the name of a server end is
  // looked up as the connection is accepted), and the connection's own
  // thread replaces and frees the name under its lock: both locks are held.
  auto read = [s, &peer] {
    peer.address = s->remoteAddress.sin_addr.s_addr;
    if (s->remoteName == nullptr) return;
    DWORD n = 0;
    char* narrow = qk_clnt::UnicodeToAnsi(qk_clnt::TTextForm{}.codePage, s->remoteName->Chars(),
                                          s->remoteName->length, n);
    rtbase::StrAssign(kPeerNameHigh, peer.name, n, narrow);
    void* p = narrow;
    rtbase::StorageFree(p);
  };
  s->Enter();
  vnet::ReadResultPlaces(read);
  s->Leave();
  return true;
}

void CLogInADPHandler::GetDisplayUserName(DWORD high, char* buf) {
  TClientPeer peer;
  if (!GetPeer(peer)) {
    rtbase::StrAssign(high, buf, sizeof kNoConnectionUser - 1, kNoConnectionUser);
    return;
  }
  char client[kPeerNameHigh + 1] = {};
  if (peer.name[0] != 0) {
    rtbase::StrAssign(kPeerNameHigh, client, kPeerNameHigh, peer.name);
  } else if (peer.address != 0) {
    w32::in_addr a{};
    a.s_addr = peer.address;
    const char* dotted = w32::inet_ntoa(a);
    rtbase::StrAssign(kPeerNameHigh, client, kPeerNameHigh, dotted != nullptr ? dotted : kUnknownClient);
  } else {
    rtbase::StrAssign(kPeerNameHigh, client, kPeerNameHigh, kUnknownClient);
  }
  char user[kUserNameHigh + 1] = {};
  if (!NameRefused) utilkit::DStrToArray(kUserNameHigh, user, UserName);
  if (user[0] == 0) rtbase::StrAssign(kUserNameHigh, user, kUserNameHigh, kNoUserName);
  rtbase::StrAssign(high, buf, kUserNameHigh, user);
  rtbase::StrAppend(high, buf, 1, "@");
  rtbase::StrAppend(high, buf, kPeerNameHigh, client);
}

void CLogInADPHandler::GetDisplayPeer(DWORD high, char* buf) {
  TClientPeer peer;
  const char* dotted = nullptr;
  if (GetPeer(peer) && peer.address != 0) {
    w32::in_addr a{};
    a.s_addr = peer.address;
    dotted = w32::inet_ntoa(a);
  }
  if (dotted == nullptr) {
    rtbase::StrAssign(high, buf, sizeof kUnknownPeer - 1, kUnknownPeer);
    return;
  }
  std::string text = dotted;
  // Every loopback copy is "localhost": the address tells them apart, the
  // name the computer where it means one.
  if (peer.name[0] != 0 && text != peer.name) text += std::string(" (") + peer.name + ")";
  rtbase::StrAssign(high, buf, static_cast<DWORD>(text.size()), text.c_str());
}

void CLogInADPHandler::LookUpPeerName() {
  qk_adp::CHeldStream s(stream);
  if (s) s->LookUpPeerName();
}

w32::CRITICAL_SECTION* CLogInADPHandler::SendLock() {
  if ((state.load() & (1u << qk_clnt::afNetworkClient)) == 0) return nullptr;
  const qk_adp::CADPStream* s = stream.load();
  return s != nullptr ? s->lock : nullptr;
}

void CLogInADPHandler::Done(bool flag) {
  ClearCredentials();
  CADPHandler::Done(flag);
}

// --- Code stubs ---------------------------------------------------------------------------
// The embedded interfaces end before the handler's own destructor runs,
// so the handler lets go of them here.
CClientCodeStub::~CClientCodeStub() {
  FreeRPCServerStackElem(PendingCall);
  if (request == &OwnRequest) request = nullptr;
  OwnRequest.Done();
}

void CClientCodeStub::Init(qk_clnt::TADPFlags kind, CLocalModule* server, qk_clnt::CADPRequestInterface* request,
                           qk_clnt::CADPCallbackInterface* callback) {
  OwningServer = server;
  OwnRequest.SetServer(server);
  CADPHandler::Init(false, kind, request != nullptr ? request : &OwnRequest, callback);
}

CLocalElement* CClientCodeStub::GetOwningServer() { return OwningServer; }

void CClientCodeStub::Done(bool flag) {
  FreeRPCServerStackElem(PendingCall);
  CLogInADPHandler::Done(flag);
}

void CNetworkClientCodeStub::Init(CLocalModule* server, qk_clnt::CADPRequestInterface* request,
                                  qk_clnt::CADPCallbackInterface* callback) {
  CClientCodeStub::Init(qk_clnt::afNetworkClient, server, request,
                        callback != nullptr ? callback : &NetworkCallback);
}

void CNetworkClientCodeStub::Done(bool flag) { CClientCodeStub::Done(flag); }

CNetworkClientCodeStub::~CNetworkClientCodeStub() {
  if (callback == &NetworkCallback) callback = nullptr;
}

// --- Data stubs ---------------------------------------------------------------------------
namespace {

void FreeDataStubParts(CClientDataStub& s) {
  s.ClientElements.Done();
  s.SecondElements.Done();
  delete s.AttributeSet;
  s.AttributeSet = nullptr;
  if (s.AttributeElements != nullptr) s.AttributeElements->Done();
  delete s.AttributeElements;
  s.AttributeElements = nullptr;
  if (s.HistoryLock != nullptr) {
    w32::DeleteCriticalSection(s.HistoryLock);
    delete s.HistoryLock;
    s.HistoryLock = nullptr;
  }
  delete s.History;
  s.History = nullptr;
  delete s.Alarms;
  s.Alarms = nullptr;
}

}  // namespace

CClientDataStub::~CClientDataStub() {
  FreeDataStubParts(*this);
  if (request == &OwnRequest) request = nullptr;
  OwnRequest.Done();
}

void CClientDataStub::Init(qk_clnt::TADPFlags kind, CLocalElement* server, qk_clnt::CADPRequestInterface* request,
                           qk_clnt::CADPCallbackInterface* callback) {
  OwningServer = server;
  OwnRequest.SetServer(server);
  CADPHandler::Init(false, kind, request != nullptr ? request : &OwnRequest, callback);
  Values.SetHandler(this);
  Confirmations.SetHandler(this);
}

DWORD CClientDataStub::StartUpdate(DWORD update, DWORD request, DWORD itemSize) {
  if (UpdateClientsDeep != 0) {
    qk_expr::AssertionFailed("UpdateClientsDeep == 0");
    return qk_err::ecGenericCompileError;
  }
  state.fetch_or(kStubUpdating);
  UpdateCounter = 0;
  PendingUpdateOf = update;
  ++UpdateClientsDeep;
  const DWORD r = Values.StartStoring(request, itemSize, AttributeSet != nullptr, false);
  if (r != 0) {
    // The update's opening did not go out: nothing is being sent, and the
    // client's next request starts its own.
    PendingUpdateOf = 0;
    --UpdateClientsDeep;
    state.fetch_and(~kStubUpdating);
  }
  return r;
}

DWORD CClientDataStub::StopUpdate(DWORD result) {
  const DWORD r = Values.Stop(result);
  if (!(PendingUpdateOf != 0 || LastVUpdateIn == 0)) qk_expr::AssertionFailed("PendingUpdateOf != 0 || LastVUpdateIn == 0");
  LastVUpdateIn = LastUpdateCopy = PendingUpdateOf;
  PendingUpdateOf = 0;
  state.fetch_and(~kStubUpdating);
  if (UpdateClientsDeep != 0) --UpdateClientsDeep;
  return r;
}

DWORD CClientDataStub::ProcessSingleElementUpdate(qk_expr::CDataElement* element, DWORD attribute, qk::INT arrayIndex) {
  if (element == nullptr) return qk_err::ecGenericCompileError;
  qk_def::TValue value{};
  char message[kMessageHigh + 1] = {};
  bool read = false;
  if (attribute == 0) {
    read = element->GetValueErrorString(kMessageHigh, message, value, arrayIndex);
  } else {
    read = element->GetAttributeErrorString(kMessageHigh, message, value, arrayIndex, attribute) == 1;
  }
  qk::INT low = 0, high = -1;
  element->GetArrayRange(low, high);
  const DWORD offset = high >= low ? static_cast<DWORD>(arrayIndex - low) : 0;
  const DWORD index = AttributeSet != nullptr ? UpdateCounter * 256 + attribute : UpdateCounter;
  const DWORD r = read ? Values.AddValue(index, value, offset) : qk_err::ecGenericCompileError;
  qk_def::DoneValue(&value);
  return r;
}

bool CClientDataStub::ElementToClientIndex(DWORD serverIndex, DWORD& clientIndex) const {
  if (!ClientElements.In(serverIndex)) return false;
  return ClientElements.GetOrderOfSetBit(serverIndex, clientIndex) != 0;
}

void CClientDataStub::PeerSilent() {
  if (auto* section = dynamic_cast<CLocalSection*>(OwningServer)) section->PassiveCopyLost(this);
}

void CClientDataStub::PeerAnswersAgain() {
  if (auto* section = dynamic_cast<CLocalSection*>(OwningServer)) section->PassiveCopyBack(this);
}

void CClientDataStub::Done(bool flag) {
  FreeDataStubParts(*this);
  CLogInADPHandler::Done(flag);
}

void CNetworkClientDataStub::Init(CLocalElement* server, qk_clnt::CADPRequestInterface* request,
                                  qk_clnt::CADPCallbackInterface* callback) {
  CClientDataStub::Init(qk_clnt::afNetworkClient, server, request, callback != nullptr ? callback : &NetworkCallback);
}

void CNetworkClientDataStub::Done(bool flag) { CClientDataStub::Done(flag); }

CNetworkClientDataStub::~CNetworkClientDataStub() {
  if (callback == &NetworkCallback) callback = nullptr;
}

// --- In-process request interfaces ----------------------------------------------------------
CClientCodeStub* CServerRequestCodeInterface::Stub() { return static_cast<CClientCodeStub*>(owner); }

DWORD CServerRequestCodeInterface::clClose(BYTE flag, bool release, DWORD reason) {
  (void)flag;
  if (reason != 0) return reason;
  if (Server == nullptr) return qk_err::ecUnknownClient;
  return Server->Close(Stub(), false, 0, false, release);
}
DWORD CServerRequestCodeInterface::clConnect(DWORD options) {
  return Server != nullptr ? Server->Connect(Stub(), options) : qk_err::ecUnknownClient;
}
DWORD CServerRequestCodeInterface::cliStartQueryAndMatchInstruments(DWORD count) {
  return Server != nullptr ? Server->StartQueryAndMatchInstruments(Stub(), count) : qk_err::ecUnknownClient;
}
DWORD CServerRequestCodeInterface::cliQueryAndMatchInstruments(qk_clnt::CChunkedStream* names) {
  return Server != nullptr ? Server->QueryAndMatchInstruments(Stub(), names) : qk_err::ecUnknownClient;
}
DWORD CServerRequestCodeInterface::cliQueryAndMatchInstrumentsDone(DWORD result) {
  return Server != nullptr ? Server->QueryAndMatchInstrumentsDone(Stub(), result) : qk_err::ecUnknownClient;
}
DWORD CServerRequestCodeInterface::cliStartQueryAndMatchMethods(DWORD more) {
  return Server != nullptr ? Server->StartQueryAndMatchMethods(Stub(), more) : qk_err::ecUnknownClient;
}
DWORD CServerRequestCodeInterface::cliQueryAndMatchMethods(qk_clnt::CChunkedStream* names) {
  return Server != nullptr ? Server->QueryAndMatchMethods(Stub(), names) : qk_err::ecUnknownClient;
}
DWORD CServerRequestCodeInterface::cliQueryAndMatchMethodsDone(DWORD result) {
  return Server != nullptr ? Server->QueryAndMatchMethodsDone(Stub(), result) : qk_err::ecUnknownClient;
}
DWORD CServerRequestCodeInterface::cliException(DWORD code, DWORD flags, DWORD detail) {
  return Server != nullptr ? Server->Exception(Stub(), code, flags, detail) : qk_err::ecUnknownClient;
}
DWORD CServerRequestCodeInterface::cliCall(DWORD callId, DWORD handle, DWORD method, BYTE wantResult) {
  return Server != nullptr ? Server->Call(Stub(), callId, handle, method, wantResult != 0) : qk_err::ecUnknownClient;
}
DWORD CServerRequestCodeInterface::cliStartCall(DWORD callId, DWORD handle, DWORD method, DWORD countWord) {
  return Server != nullptr ? Server->StartCall(Stub(), callId, handle, method, countWord) : qk_err::ecUnknownClient;
}
DWORD CServerRequestCodeInterface::cliStoreCallParameters(DWORD callId, qk_clnt::CValueArrayStream* parameters,
                                                          qk_clnt::CCommonStream* blob) {
  return Server != nullptr ? Server->StoreCallParameters(Stub(), callId, parameters, blob) : qk_err::ecUnknownClient;
}
DWORD CServerRequestCodeInterface::cliFinishCall(DWORD callId) {
  return Server != nullptr ? Server->FinishCall(Stub(), callId) : qk_err::ecUnknownClient;
}
DWORD CServerRequestCodeInterface::clDataHint(DWORD kind, const BYTE* bytes, DWORD count) {
  return Server != nullptr ? Server->DataHint(Stub(), kind, bytes, count) : qk_err::ecUnknownClient;
}
DWORD CServerRequestCodeInterface::clDisconnect() {
  return Server != nullptr ? Server->Disconnect(Stub()) : qk_err::ecUnknownClient;
}

CLogInADPHandler* CServerRequestDataInterface::Stub() { return static_cast<CLogInADPHandler*>(owner); }

DWORD CServerRequestDataInterface::clClose(BYTE flag, bool release, DWORD reason) {
  (void)flag;
  if (Server == nullptr) return qk_err::ecUnknownClient;
  return Server->Close(Stub(), false, reason, false, release);
}
DWORD CServerRequestDataInterface::clDataHint(DWORD kind, const BYTE* bytes, DWORD count) {
  return Server != nullptr ? Server->DataHint(Stub(), kind, bytes, count) : qk_err::ecUnknownClient;
}
DWORD CServerRequestDataInterface::clDisconnect() {
  return Server != nullptr ? Server->Disconnect(Stub()) : qk_err::ecUnknownClient;
}

}  // namespace qk_main
