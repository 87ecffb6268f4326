// The server end of one remote-data client: the log-in handler (a protocol
// handler that carries the client's user name, password and two user
// levels), the stubs through which a local section or module serves one
// client, and the in-process request interfaces through which a remote
// element of this process calls its local server directly.
//
// A client of this process is a stub of kind 10 (qk_clnt::afModule): the
// remote element that made it calls the stub's request interface, which
// calls the local element; answers go back through the callback interface
// the remote element gave. A client on another computer is a network stub
// (kind 11, qk_clnt::afNetworkClient) whose callback interface sends the
// answers as protocol messages. The kind is fixed by the stub's creator
// through Init; nothing a peer sends changes it.
//
// Ownership: the local element that admitted a stub owns it until it is
// closed; a network stub is then freed by the element (made with new), a
// kind-10 stub belongs to the remote element that made it. The stub owns
// its name and password strings, its pending remote call and its embedded
// interfaces. The password never leaves the stub: it is not logged, shown
// or traced.
//
// Threads: stub operations run on the thread that delivers the client's
// requests (a network thread) or on the GUI thread; the owning element's
// lock guards its client list, not the stub.
#pragma once

#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "qk_net/adphandler.h"
#include "qk_main/serializers.h"
#include "qk_main/remote_calls.h"
#include "qk_main/session.h"
#include "qk_net/bitset.h"
#include "w32/sync.h"
#include "utilkit/dstring.h"

namespace qk_expr {
class CDataElement;
}

namespace qk_main {

using qk::BYTE;
using qk::DWORD;

class CLocalElement;
class CLocalModule;
class CLocalSection;
class CRPCServerStackElem;

// A user level nobody holds: no user is logged in (the administrator's
// level, kAdministratorLevel, passes every access list).
inline constexpr DWORD kNoUserLevel = kNobodyLoggedIn;
// Longest user name and password a client gives (characters).
inline constexpr DWORD kUserNameHigh = 63;
// Longest peer name shown in a display name (characters).
inline constexpr DWORD kPeerNameHigh = 127;
// State bit of a stub that is sending an update of changed values.
inline constexpr DWORD kStubUpdating = 1u << 21;
// The display name of a handler without a connection, and its peer's.
inline constexpr char kNoConnectionUser[] = "none@<unknown client>";
inline constexpr char kUnknownPeer[] = "<unknown client>";

// What the element learns of a client's connection.
struct TClientPeer {
  std::uint32_t address = 0;  // IPv4, network order
  DWORD kind = 0;             // the connection's stream class: 10, 12 or 13
  bool local = false;         // the connection comes from this computer
  char name[kPeerNameHigh + 1] = {};  // the peer's name, "" when unknown
};

class CLogInADPHandler : public qk_clnt::CADPHandler {
 public:
  // Taken from the client's login hints or the authoriser; owned.
  vdstr::TDStringA* UserName = nullptr;
  vdstr::TDStringA* Password = nullptr;
  DWORD Reserved = 0;

  CLogInADPHandler() = default;
  ~CLogInADPHandler() override;

  // The two user levels (kept in the handler's user words): the level at
  // open, which the access check uses, and the current level.
  DWORD LevelAtOpen() const { return userWords[0]; }
  DWORD CurrentLevel() const { return userWords[1]; }
  void SetLevelAtOpen(DWORD level) { userWords[0] = level; }
  void SetCurrentLevel(DWORD level) { userWords[1] = level; }
  // A name whose validation failed: it is not the client's identity.
  bool NameRefused = false;

  // The local element that serves this client (null here).
  virtual CLocalElement* GetOwningServer() { return nullptr; }
  // The connection's peer; false without a connection. The stream's by
  // default; a client of this process has none.
  virtual bool GetPeer(TClientPeer& peer);
  // "user@client": the user name ("none" when empty or refused), "@", the
  // peer's name, else its dotted address, else "<unknown client>";
  // kNoConnectionUser without a connection.
  void GetDisplayUserName(DWORD high, char* buf);
  // The peer's computer as the log names it: its dotted address, and the
  // name the connection gives it in brackets when there is one
  // ("10.0.0.3 (station-b)"); kUnknownPeer without a connection or
  // address.
  void GetDisplayPeer(DWORD high, char* buf);
  // Starts the look-up of the peer computer's name, which the display
  // names give once it is known (a client the element admitted).
  void LookUpPeerName();
  // Replaces the name and password (count characters each, at most 63).
  void SetCredentials(const char* name, DWORD nameCount, const char* password, DWORD passwordCount);
  void ClearCredentials();
  // The lock a network client's answers are sent under (its connection's),
  // or null for a client of this process, whose answers are direct calls.
  // The connection's thread holds it while it hands the client's requests
  // to the element.
  w32::CRITICAL_SECTION* SendLock();
  // Frees the strings and ends the handler.
  void Done(bool flag) override;
};

// Requests of a client of this process to its local module, by direct
// calls with the owning stub first.
class CServerRequestCodeInterface : public qk_clnt::CADPRequestInterface {
 public:
  CLocalModule* Server = nullptr;
  void SetServer(CLocalModule* server) { Server = server; }

  DWORD clClose(BYTE flag, bool release, DWORD reason) override;
  DWORD clConnect(DWORD options) override;
  DWORD cliStartQueryAndMatchInstruments(DWORD count) override;
  DWORD cliQueryAndMatchInstruments(qk_clnt::CChunkedStream* names) override;
  DWORD cliQueryAndMatchInstrumentsDone(DWORD result) override;
  DWORD cliStartQueryAndMatchMethods(DWORD more) override;
  DWORD cliQueryAndMatchMethods(qk_clnt::CChunkedStream* names) override;
  DWORD cliQueryAndMatchMethodsDone(DWORD result) override;
  DWORD cliException(DWORD code, DWORD flags, DWORD detail) override;
  DWORD cliCall(DWORD callId, DWORD handle, DWORD method, BYTE wantResult) override;
  DWORD cliStartCall(DWORD callId, DWORD handle, DWORD method, DWORD countWord) override;
  DWORD cliStoreCallParameters(DWORD callId, qk_clnt::CValueArrayStream* parameters,
                               qk_clnt::CCommonStream* blob) override;
  DWORD cliFinishCall(DWORD callId) override;
  DWORD clDataHint(DWORD kind, const BYTE* bytes, DWORD count) override;
  DWORD clDisconnect() override;

 private:
  class CClientCodeStub* Stub();
};

// Requests of a client of this process to its local section: what the
// local element serves (close, hints, disconnect) and, once the section
// has opened the client (SetSection), the section's own requests.
class CServerRequestDataInterface : public qk_clnt::CADPRequestInterface {
 public:
  CLocalElement* Server = nullptr;
  CLocalSection* Section = nullptr;
  void SetServer(CLocalElement* server) { Server = server; }
  void SetSection(CLocalSection* section) { Section = section; }

  DWORD clClose(BYTE flag, bool release, DWORD reason) override;
  DWORD clDataHint(DWORD kind, const BYTE* bytes, DWORD count) override;
  DWORD clDisconnect() override;
  // The section's requests (qk_main/local_section.h); ecUnknownClient
  // before the section has opened the client.
  DWORD clQueryElements() override;
  DWORD clStartQueryAndMatchElements(DWORD count, BYTE exact) override;
  DWORD clQueryAndMatchElements(qk_clnt::CChunkedStream* items) override;
  DWORD clQueryAndMatchElementsDone(DWORD result) override;
  DWORD clConnect(DWORD options) override;
  DWORD clStartConnectElements(DWORD options) override;
  DWORD clConnectElements(qk_clnt::CBitStream* elements) override;
  DWORD clConnectElementsDone(DWORD result) override;
  DWORD clStartConnectAttributes(const qk_clnt::TAttributeSet& attributes) override;
  DWORD clConnectAttributes(qk_clnt::CBitStream* elements) override;
  DWORD clConnectAttributesDone(DWORD result) override;
  DWORD clUpdateRequestNotify() override;
  DWORD clCheckUpdates(DWORD userId) override;
  DWORD clStartCheckUpdatesOfElements(DWORD userId) override;
  DWORD clCheckUpdatesOfElements(DWORD userId, qk_clnt::C2IndexStream* elements) override;
  DWORD clCheckUpdatesOfElementsDone(DWORD userId, DWORD result) override;
  DWORD clStartUpdatingChangedData(DWORD userId, BYTE flag) override;
  DWORD clUpdateChangedData(DWORD userId, qk_clnt::CValueStream* values, qk_clnt::CCommonStream* blob) override;
  DWORD clChangedDataUpdated(DWORD userId, DWORD result) override;
  DWORD cldbGetTableValue(DWORD userId, DWORD element, std::int32_t reserved, qk_def::CUTC first,
                          qk_def::CUTC second, qk_def::CUTC third, DWORD maxRecords, DWORD flags) override;
  DWORD clAlarmStartConfirmation(DWORD userId) override;
  DWORD clAlarmConfirm(DWORD userId, qk_clnt::CUTCStream* confirmations) override;
  DWORD clAlarmConfirmed(DWORD userId, DWORD result) override;

 private:
  CLogInADPHandler* Stub();
  class CClientDataStub* DataStub();
};

// One client of a local module.
class CClientCodeStub : public CLogInADPHandler {
 public:
  CLocalModule* OwningServer = nullptr;
  CServerRequestCodeInterface OwnRequest;
  // The call between StartCall and FinishCall (owned), null when none.
  CRPCServerStackElem* PendingCall = nullptr;
  // The deadline the caller sent for its next call (the connection's
  // thread, as the calls' requests).
  TCallDeadline NextDeadline;
  // A network caller's deadline is answered with this computer's clock in
  // the write of the call's answer, not in a write of its own: set as the
  // deadline comes, taken by the answer (both under the connection's lock,
  // SendLock).
  bool ClockAnswerHeld = false;
  // A call of this client that did not fit its procedure was logged.
  bool MismatchLogged = false;
  // Answers this client's instrument and procedure queries: one a client,
  // so that the queries of two clients never meet in one transfer.
  CRPCNameSerializer Names;

  CClientCodeStub() = default;
  ~CClientCodeStub() override;
  // Server side with the kind (afModule for a client of this process,
  // afNetworkClient over the network), the request interface given or
  // else the embedded one, and the callback interface.
  void Init(qk_clnt::TADPFlags kind, CLocalModule* server, qk_clnt::CADPRequestInterface* request,
            qk_clnt::CADPCallbackInterface* callback);
  CLocalElement* GetOwningServer() override;
  // Frees the pending call, ends the embedded interface and the handler.
  void Done(bool flag) override;
};

class CNetworkClientCodeStub : public CClientCodeStub {
 public:
  qk_clnt::CADPNetworkCallbackInterface NetworkCallback;
  ~CNetworkClientCodeStub() override;
  // Kind 11, the callback interface given or else the network one.
  void Init(CLocalModule* server, qk_clnt::CADPRequestInterface* request, qk_clnt::CADPCallbackInterface* callback);
  void Done(bool flag) override;
};

// One client of a local section.
class CClientDataStub : public CLogInADPHandler {
 public:
  CLocalElement* OwningServer = nullptr;
  CServerRequestDataInterface OwnRequest;
  // The server elements the client is connected to, and a further set the
  // section keeps for it.
  qk_def::CLongBitset ClientElements;
  qk_def::CLongBitset SecondElements;
  CConfirmationSerializer Confirmations;
  DWORD PendingUpdateOf = 0;  // the update being sent, 0 none
  DWORD LastVUpdateIn = 0;    // the last update sent completely
  DWORD LastUpdateCopy = 0;   // the same, kept for the section
  CServerValueSerializer Values;
  DWORD UpdateCounter = 0;    // client index of the element being added
  DWORD UpdateClientsDeep = 0;
  // The updates the client asked for while the server's step ran, each
  // request with its mode, answered in their order when the step ends.
  // Under the section's lock.
  struct TDeferredUpdate {
    DWORD Request, Mode;
  };
  std::vector<TDeferredUpdate> Deferred;
  // Set when the client asked for attribute updates (owned): item indexes
  // are then element × 256 + attribute.
  qk_clnt::TAttributeSet* AttributeSet = nullptr;
  // Made by the section when the client may ask for history (owned); the
  // lock guards the history serializer.
  w32::CRITICAL_SECTION* HistoryLock = nullptr;
  CDBDataSerializer* History = nullptr;
  CAlarmSerializer* Alarms = nullptr;
  // The error of a running query-and-match, answered to its later chunks.
  DWORD PendingError = 0;
  // The elements whose attributes the client connected (owned; with
  // AttributeSet, the attribute numbers it takes).
  qk_def::CLongBitset* AttributeElements = nullptr;

  CClientDataStub() = default;
  ~CClientDataStub() override;
  // Also points the value and confirmation serializers at this stub.
  void Init(qk_clnt::TADPFlags kind, CLocalElement* server, qk_clnt::CADPRequestInterface* request,
            qk_clnt::CADPCallbackInterface* callback);
  CLocalElement* GetOwningServer() override { return OwningServer; }
  // False when the server element is not among the client's; else its
  // client index (its rank among the client's elements).
  bool ElementToClientIndex(DWORD serverIndex, DWORD& clientIndex) const;

  // An update of changed values: started for the update number and the
  // request with the index width, one item per element (and attribute),
  // stopped with the result. A start while one runs is a failed assertion
  // and is refused with qk_err::ecGenericCompileError.
  DWORD StartUpdate(DWORD update, DWORD request, DWORD itemSize);
  DWORD StopUpdate(DWORD result);
  // Adds the element's value (attribute 0) or attribute value at the array
  // index (for an array the index sent is its offset from the low bound).
  DWORD ProcessSingleElementUpdate(qk_expr::CDataElement* element, DWORD attribute, qk::INT arrayIndex);
  void MoveToUpdateNextElement() { ++UpdateCounter; }
  // The connection's peer left its keep-alive unanswered, or answers
  // again (the connection's thread): the owning section hears of it.
  void PeerSilent() override;
  void PeerAnswersAgain() override;
  void Done(bool flag) override;
};

class CNetworkClientDataStub : public CClientDataStub {
 public:
  qk_clnt::CADPNetworkCallbackInterface NetworkCallback;
  ~CNetworkClientDataStub() override;
  void Init(CLocalElement* server, qk_clnt::CADPRequestInterface* request, qk_clnt::CADPCallbackInterface* callback);
  void Done(bool flag) override;
};

}  // namespace qk_main
