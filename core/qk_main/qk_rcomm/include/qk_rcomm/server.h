// The remote-data server of a running application: the stream manager that
// listens on the application's data port and opens its local sections and
// modules for remote peers, and the authoriser that asks a peer for a name
// and password when an element it opens wants one.
//
// A stub's login is asked for with a fresh challenge: the context of each
// question the server sends (a 32-bit random value, new at every question)
// names the request, and the peer's answer echoes it, as the wire
// protocol's clients do. The authoriser accepts an answer only while the
// request its challenge names is open, on that connection and for that
// item; anything else (a forged record, a late answer, an answer recorded
// and sent again) is refused with vnet::stAuthorizationRefused and logged.
// Credentials go to the user manager's ValidateUser and to the stub,
// nowhere else.
//
// Ownership: the project manager owns the stream manager, the stream
// manager its authoriser (made in the base's Init). A stub the server made
// for a peer is the server's while the peer's login is asked for: it ends
// the stub when the login is refused or the peer's connection ends, and
// hands it to the element when the login is granted.
//
// Threads: StartListening and StopListening on the GUI thread; the
// authoriser and OpenLocalServer on the connection threads; a connection
// may end on any thread. Errors: status codes.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "ipclink/auth.h"
#include "qk_main/stream_manager.h"
#include "w32/winsock.h"

namespace qk_main {
class CLogInADPHandler;
}

namespace qk_rcomm {

using qk::DWORD;

// The data port peers use when the application gives none.
inline constexpr DWORD kDefaultDataPort = 9034;
// The open request of a peer: code, receiver handle, kind, two names.
inline constexpr DWORD kOpenRequestCode = 2;
inline constexpr DWORD kOpenKindOffset = 8;
inline constexpr DWORD kOpenFirstNameOffset = 12;
inline constexpr DWORD kOpenSecondNameOffset = 140;
inline constexpr DWORD kOpenRequestLength = 268;
// Longest realm and credentials (characters).
inline constexpr DWORD kRealmHigh = 127;
inline constexpr DWORD kCredentialHigh = 255;

class CServerAuthorizer : public vnet::CAuthorizer {
 public:
  void Done() override;
  void srvGetRealm(vnet::TAuthorizeData& data, DWORD n, char16_t* realm) override;
  DWORD srvAuthorize(vnet::TAuthorizeData& data) override;
  DWORD srvCheckAuthorization(vnet::TAuthorizeData& data, DWORD userHigh, const char16_t* user,
                              DWORD passwordHigh, const char16_t* password) override;
  bool srvRepeatAuthorization(vnet::TAuthorizeData& data) override;
  void srvAuthorized(vnet::TAuthorizeData& data) override;
  // A login the guess brake held and that was never checked is logged as
  // held (qk_main::LogClientHeldLogin).
  void srvAnswerNotChecked(vnet::CConnection* connection, DWORD userHigh, const char16_t* user) override;

  // Whether a request for the stub with this handle is open on the
  // connection (for tests and diagnostics).
  bool RequestOpen(vnet::CConnection* connection, DWORD handle);
  // The challenge of the open request for the stub on the connection, 0
  // when none is open (for tests and diagnostics).
  DWORD ChallengeOf(vnet::CConnection* connection, DWORD handle);
  // The stub (with this handle) was made by the server for a peer's open
  // request on the connection: while a login request for it is open there,
  // the server keeps it until the login ends. Refused, or its connection
  // ended, the server ends it; granted, the element takes it. False (not
  // kept) when no request for it is open on that connection.
  bool AdoptStub(vnet::CConnection* connection, DWORD handle, qk_main::CLogInADPHandler* stub);
  // The connection ended: its open requests are closed and the stubs kept
  // for it are ended (any thread).
  void ConnectionEnded(vnet::CConnection* connection);
  // Handles of the stubs kept while they wait for a login (for tests and
  // diagnostics).
  std::vector<DWORD> StubsAwaitingLogin();

 private:
  struct TRequest {
    vnet::CConnection* Connection;
    DWORD Item;
    DWORD Handle;  // the stub's
    DWORD Repeats;
  };
  struct TAdopted {
    vnet::CConnection* Connection;
    qk_main::CLogInADPHandler* Stub;
  };
  // Guards both tables. A stub leaves adopted_ under it exactly once: who
  // takes it out ends it or hands it on.
  std::mutex lock_;
  std::map<DWORD, TRequest> requests_;  // by the challenge of its question
  std::map<DWORD, TAdopted> adopted_;   // by the stub's handle

  // Under lock_: the open request for the stub on the connection.
  std::map<DWORD, TRequest>::iterator FindLocked(vnet::CConnection* connection, DWORD handle);
  // Under lock_: whether the record names an open request exactly.
  bool MatchesLocked(const vnet::TAuthorizeData& data);
  // Under lock_: the stub of an open request that matches the record, null
  // otherwise.
  qk_main::CLogInADPHandler* OpenStubLocked(const vnet::TAuthorizeData& data);
  // Closes the request the record names exactly and takes its stub out of
  // adopted_. False when the record names no open request (nothing
  // changed); stub: the request's stub, adopted: whether the server kept it.
  bool TakeRequest(const vnet::TAuthorizeData& data, qk_main::CLogInADPHandler*& stub, bool& adopted);
};

class CServerStreamManager : public qk_main::CProjectStreamManager {
 public:
  w32::SOCKET ListenSocket = w32::INVALID_SOCKET;
  DWORD ListenPort = 0;

  void Done() override;
  DWORD AllocateAuthorizer(vnet::CAuthorizer*& auth) override;
  DWORD OpenLocalServer(qk_adp::CADPStream* stream, const std::uint8_t* msg, DWORD& out1, DWORD& out2) override;
  // Stubs that still wait for a login on the connection are ended, then
  // the base tells the stream's friends and releases it.
  void ConnectionTerminated(vnet::CConnection* connection, DWORD reason, DWORD error, bool afterError) override;
  // Port 0: 9034, or any free port when 9034 is taken. 0 or the error.
  DWORD StartListening(DWORD port) override;
  void StopListening() override;
  DWORD ListeningPort() const override { return ListenPort; }
};

}  // namespace qk_rcomm
