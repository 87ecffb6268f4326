// The authoriser of a connection: the dialogue of internal messages 5 to 8
// in which a server asks a client for a user name and password.
//
//   code 5  server → client  scope, item, context, realm      (ask)
//   code 6  either           scope, item, context             (refuse / give up)
//   code 7  server → client  scope, item, context             (granted)
//   code 8  client → server  scope, item, context, user name, password
//
// On the server the authoriser decides whether a client must authenticate
// (srvAuthorize), what realm it is shown (srvGetRealm) and whether the
// credentials it answers with are accepted (srvCheckAuthorization). The
// base class asks every client and accepts no credentials: an authoriser
// that grants access derives from it and checks what it is given. A client
// gets the first answer and piAuthorizationAttempts (3) more; then it is
// refused for good.
//
// On the client the authoriser hands each request to a user-interface
// window as a posted message (1198 ask, 1199 granted, 1200 refused) whose
// lParam is a pending record (CAuthorizeData); the window takes the data
// with cliGetData, answers with cliCheckAuthorization (or KillAuthorization
// to give up) and finally calls cliDataProcessed for every one of the three
// messages. A client authoriser without a window refuses every request.
//
// Credentials are never logged or kept: they go straight from the window
// to the wire, and from the wire to srvCheckAuthorization. The one wait on
// the way: guesses are slowed. Once an answer of a user name from one
// address has been refused kFreeGuesses times (each within kGuessMemoryMs
// of the one before), every further answer of that name from that address
// is held back in its connection before it is checked, kFirstGuessDelayMs
// for the first and twice as long for each refusal after it, up to
// kMostGuessDelayMs; then it is checked, so a right password is granted
// after the hold at the latest. A granted answer forgets the refusals, and
// so does kGuessMemoryMs without a refusal: the brake ends that long after
// the guessing. Other names and other addresses are not slowed, and
// nothing else on the connection's thread waits. While an answer is held,
// further answers of that connection are dropped; a dropped answer, and
// a held one whose connection ends, is never checked, and the authoriser
// is told of it (srvAnswerNotChecked).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "qk/types.h"
#include "utilkit/list.h"
#include "utilkit/locked.h"
#include "w32/message.h"

namespace vnet {

using qk::DWORD;
using qk::UINT;

class CConnection;
class TInternalMessage;
struct THeldAuthAnswer;

// Window messages to the authoriser's user-interface window; lParam is the
// pending record (CAuthorizeData*), wParam 0.
inline constexpr UINT cmAuthorizationRequested = 1198;
inline constexpr UINT cmAuthorizationGranted = 1199;
inline constexpr UINT cmAuthorizationRefused = 1200;

// Scope of the authorisation of the connection itself; the scope of a
// refusal sent when the authorisation time ran out.
inline constexpr DWORD kScopeConnection = 0;
inline constexpr DWORD kScopeTimeout = 0xFFFFFFFF;

// Most records a client keeps per connection for its window at one time:
// a server cannot make it hold more. A request beyond them is refused.
inline constexpr DWORD kMaxPendingAuthRequests = 16;

// Highest index of a realm, user name or password text (127 characters).
inline constexpr DWORD kAuthTextHigh = 127;

// The slowing of guesses (above), for each authoriser's servers.
inline constexpr DWORD kFreeGuesses = 3;
inline constexpr DWORD kFirstGuessDelayMs = 250;
inline constexpr DWORD kMostGuessDelayMs = 4000;
inline constexpr DWORD kGuessMemoryMs = 2 * kMostGuessDelayMs;
// Most name and address pairs remembered; beyond them the oldest goes.
inline constexpr DWORD kMostGuessers = 4096;

struct TAuthorizeData {
  CConnection* connection = nullptr;
  DWORD scope = 0;
  DWORD item = 0;
  DWORD context = 0;
};

// A client-side request waiting for the window's answer.
class CAuthorizeData : public vlist::CListElem {
 public:
  CConnection* connection = nullptr;
  DWORD scope = 0;
  DWORD item = 0;
  DWORD context = 0;
  UINT message = 0;    // the window message the record was posted with
  bool taken = false;  // the window has read it (cliGetData)
};

// The refusals of each user name from each address, for the slowing of
// guesses (above). Any thread; guarded by its own lock.
class CGuessBrake {
 public:
  // How long (ms) an answer of the name from the address is held back now.
  DWORD Delay(std::uint32_t address, const std::u16string& user);
  void Refused(std::uint32_t address, const std::u16string& user);
  void Granted(std::uint32_t address, const std::u16string& user);

 private:
  using TClock = std::chrono::steady_clock;
  struct TGuesser {
    DWORD refusals = 0;
    TClock::time_point last{};
  };
  static constexpr std::chrono::milliseconds kMemory{kGuessMemoryMs};
  // Room for one more: the forgotten ones go, else the oldest.
  void Forget(TClock::time_point now);
  std::mutex lock_;
  std::map<std::pair<std::uint32_t, std::u16string>, TGuesser> guessers_;
};

class CAuthorizer {
 public:
  w32::HWND window = nullptr;    // receives client-side requests; null: none
  vlist::CLockedList pending;    // CAuthorizeData, guarded by its own lock

  CAuthorizer() = default;
  CAuthorizer(const CAuthorizer&) = delete;
  CAuthorizer& operator=(const CAuthorizer&) = delete;
  virtual ~CAuthorizer() = default;

  // window := it; the pending list's lock is created.
  void Init(w32::HWND window);

  // Releases the pending records and deletes the pending list's lock.
  virtual void Done();
  // The realm shown to the client (highest index n); the base writes
  // "<unknown>".
  virtual void srvGetRealm(TAuthorizeData& data, DWORD n, char16_t* realm);
  // stAuthorized (grant at once), stAskAuthorization (ask the client) or
  // stAuthorizationRefused; the base asks.
  virtual DWORD srvAuthorize(TAuthorizeData& data);
  // stAuthorized accepts the credentials, every other status refuses them;
  // the base refuses.
  virtual DWORD srvCheckAuthorization(TAuthorizeData& data, DWORD userHigh, const char16_t* user,
                                      DWORD passwordHigh, const char16_t* password);
  // May the client try again? The base: only for the connection's own
  // scope, and only piAuthorizationAttempts times (counted in the
  // connection).
  virtual bool srvRepeatAuthorization(TAuthorizeData& data);
  // Told when an authorisation was granted; empty in the base.
  virtual void srvAuthorized(TAuthorizeData& data);
  // Told of an answer of the user name (highest index userHigh) that is
  // never checked: it came while another answer of its connection was
  // held, or its connection ended while it was held (the connection's
  // thread, or the thread that ends it). Empty in the base.
  virtual void srvAnswerNotChecked(CConnection* connection, DWORD userHigh, const char16_t* user);

  // --- Server side (the connection's thread) ---------------------------------
  // Starts or repeats an authorisation: grants, asks (code 5) or refuses.
  void srvAuthorizeInternal(TAuthorizeData& data);
  // Handles a client's answer (code 8): checks it now, or holds it in the
  // connection while its name and address are slowed.
  void srvCheckAuthorizationInternal(TAuthorizeData& data, DWORD userHigh, const char16_t* user,
                                     DWORD passwordHigh, const char16_t* password);
  // A held answer is due (the connection's timer): it is checked now.
  void srvCheckHeldAnswer(CConnection* connection, const THeldAuthAnswer& answer);
  // Grants: code 7, then srvAuthorized.
  void srvAuthorizedInternal(TAuthorizeData& data);
  // Refuses or abandons: code 6 (either side).
  void KillAuthorization(TAuthorizeData& data);

  // --- Client side ---------------------------------------------------------------
  // Code 5 arrived: tells the window, or refuses at once without one or
  // when the connection already has kMaxPendingAuthRequests records
  // waiting. A request for a scope whose earlier request the window has
  // not read yet adds nothing.
  void cliAuthorize(TAuthorizeData& data);
  // Code 7 / code 6 arrived: tells the window; nothing without one.
  void cliAuthorized(TAuthorizeData& data);
  void cliAuthorizationKilled(TAuthorizeData& data);
  // Under the pending list's lock: whether the record is still pending,
  // and its data.
  bool cliGetData(CAuthorizeData* record, TAuthorizeData& data);
  // The window has handled the record: releases it and lets the
  // connection go.
  void cliDataProcessed(CAuthorizeData* record);
  // Sends the user's answer (code 8).
  void cliCheckAuthorization(TAuthorizeData& data, DWORD userHigh, const char16_t* user,
                             DWORD passwordHigh, const char16_t* password);

 private:
  CGuessBrake guesses_;  // of the answers this authoriser's servers check
  void CheckAnswer(TAuthorizeData& data, DWORD userHigh, const char16_t* user, DWORD passwordHigh,
                   const char16_t* password);
  // srvCheckAuthorization, its verdict remembered for the slowing of guesses.
  DWORD CheckCounted(TAuthorizeData& data, DWORD userHigh, const char16_t* user, DWORD passwordHigh,
                     const char16_t* password);
  void CheckItemAnswer(TAuthorizeData& data, DWORD userHigh, const char16_t* user,
                       DWORD passwordHigh, const char16_t* password);
  enum class TTold { kPosted, kRepeated, kRefused };
  TTold TellWindow(TAuthorizeData& data, UINT message);
};

// The module's default authoriser (no window): it asks every client,
// accepts no credentials, and refuses every request as a client.
CAuthorizer* DefaultAuthorizer();

// --- Building the messages ---------------------------------------------------------
// Each writes the whole internal message into msg (Begin ... Finish) and
// answers the frame size. Texts end at their first 0 unit or at highest
// index + 1 characters; at most 127 characters go on the wire.
DWORD BuildAuthRequest(TInternalMessage& msg, const TAuthorizeData& data, DWORD realmHigh,
                       const char16_t* realm);
DWORD BuildAuthReply(TInternalMessage& msg, DWORD code, const TAuthorizeData& data);  // 6, 7
DWORD BuildAuthAnswer(TInternalMessage& msg, const TAuthorizeData& data, DWORD userHigh,
                      const char16_t* user, DWORD passwordHigh, const char16_t* password);

}  // namespace vnet
