// The authorisation dialogue of connections (internal codes 5 to 8).
//
// Messages are built in the connection's internal buffer and sent with its
// SendInternalData, both under the connection's lock: the client side runs
// in the window's thread while the connection's own thread may be sending
// other internal messages. User names and passwords pass through here
// without being logged or kept.

#include <algorithm>
#include <cstring>
#include <string>

#include "ipclink/auth.h"
#include "ipclink/connection.h"
#include "ipclink/dbgout.h"
#include "ipclink/frame.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace vnet {

namespace {

constexpr char kModule[] = "ipclink: auth: ";

void AssertionFailed(const char* expression) {
  char line[128] = {};
  rtbase::StrConcat(sizeof line - 1, line, sizeof kModule - 1, kModule,
                    static_cast<DWORD>(std::strlen(expression)), expression);
  vwthread::DbgOutSA(sizeof line - 1, line);
}

// Builds a message with build(msg) in the connection's internal buffer and
// sends it, holding the connection's lock.
template <class Build>
DWORD SendAuthMessage(CConnection* connection, Build build) {
  if (connection == nullptr) return 87;  // ERROR_INVALID_PARAMETER
  connection->Enter();
  build(connection->internalBuffer);
  DWORD r = connection->SendInternalData();
  connection->Leave();
  return r;
}

void PutHeader(TInternalMessage& msg, DWORD code, const TAuthorizeData& data) {
  msg.Begin(code);
  msg.PutDWord(data.scope);
  msg.PutDWord(data.item);
  msg.PutDWord(data.context);
}

constexpr char16_t kUnknownRealm[] = u"<unknown>";

std::u16string UserOf(DWORD high, const char16_t* user) {
  std::u16string u;
  for (DWORD i = 0; user != nullptr && i <= high && i <= kAuthTextHigh && user[i] != 0; ++i) u += user[i];
  return u;
}

std::uint32_t PeerOf(const CConnection* c) { return c->remoteAddress.sin_addr.s_addr; }

// --- Open questions for scopes other than the connection's own ------------------------
// Kept in the connection, under its lock.

TOpenAuthQuestion* FindQuestion(CConnection* c, DWORD scope) {
  for (DWORD i = 0; i < c->openQuestionCount; ++i)
    if (c->openQuestions[i].scope == scope) return &c->openQuestions[i];
  return nullptr;
}

// Opens a question for the scope, or keeps the one already open with its
// count; false when no more questions can be kept.
bool OpenQuestion(CConnection* c, DWORD scope) {
  c->Enter();
  bool ok = FindQuestion(c, scope) != nullptr;
  if (!ok && c->openQuestionCount < kMaxOpenAuthQuestions) {
    c->openQuestions[c->openQuestionCount++] = TOpenAuthQuestion{scope, 0};
    ok = true;
  }
  c->Leave();
  return ok;
}

void CloseQuestion(CConnection* c, DWORD scope) {
  c->Enter();
  if (TOpenAuthQuestion* q = FindQuestion(c, scope)) {
    *q = c->openQuestions[--c->openQuestionCount];
  }
  c->Leave();
}

bool IsItemScope(const TAuthorizeData& data) {
  return data.scope != kScopeConnection && data.connection != nullptr;
}

}  // namespace

// --- Slowing guesses -----------------------------------------------------------------------------

DWORD CGuessBrake::Delay(std::uint32_t address, const std::u16string& user) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto now = TClock::now();
  auto it = guessers_.find({address, user});
  if (it == guessers_.end()) return 0;
  if (now - it->second.last > kMemory) {
    guessers_.erase(it);
    return 0;
  }
  const DWORD r = it->second.refusals;
  if (r < kFreeGuesses) return 0;
  const DWORD doublings = std::min<DWORD>(r - kFreeGuesses, 16);
  return std::min<DWORD>(kMostGuessDelayMs, kFirstGuessDelayMs << doublings);
}

void CGuessBrake::Refused(std::uint32_t address, const std::u16string& user) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto now = TClock::now();
  if (guessers_.size() >= kMostGuessers && guessers_.find({address, user}) == guessers_.end()) Forget(now);
  TGuesser& g = guessers_[{address, user}];
  if (now - g.last > kMemory) g.refusals = 0;
  ++g.refusals;
  g.last = now;
}

void CGuessBrake::Granted(std::uint32_t address, const std::u16string& user) {
  std::lock_guard<std::mutex> hold(lock_);
  guessers_.erase({address, user});
}

void CGuessBrake::Forget(TClock::time_point now) {
  auto oldest = guessers_.end();
  for (auto it = guessers_.begin(); it != guessers_.end();) {
    if (now - it->second.last > kMemory) {
      it = guessers_.erase(it);
      continue;
    }
    if (oldest == guessers_.end() || it->second.last < oldest->second.last) oldest = it;
    ++it;
  }
  if (guessers_.size() >= kMostGuessers && oldest != guessers_.end()) guessers_.erase(oldest);
}

// --- Message builders ---------------------------------------------------------------
DWORD BuildAuthRequest(TInternalMessage& msg, const TAuthorizeData& data, DWORD realmHigh,
                       const char16_t* realm) {
  PutHeader(msg, imAuthRequest, data);
  msg.PutText(realm, realm == nullptr ? 0 : realmHigh + 1);
  return msg.Finish();
}

DWORD BuildAuthReply(TInternalMessage& msg, DWORD code, const TAuthorizeData& data) {
  PutHeader(msg, code, data);
  return msg.Finish();
}

DWORD BuildAuthAnswer(TInternalMessage& msg, const TAuthorizeData& data, DWORD userHigh,
                      const char16_t* user, DWORD passwordHigh, const char16_t* password) {
  PutHeader(msg, imAuthAnswer, data);
  msg.PutText(user, user == nullptr ? 0 : userHigh + 1);
  msg.PutText(password, password == nullptr ? 0 : passwordHigh + 1);
  return msg.Finish();
}

// --- Set-up ------------------------------------------------------------------------------
void CAuthorizer::Init(w32::HWND w) {
  window = w;
  pending.InitLock(nullptr);
}

void CAuthorizer::Done() {
  if (pending.lock != nullptr) {
    // Records the window has not handled yet still hold their connections;
    // let them go. A later cliGetData or cliDataProcessed on one of them
    // finds nothing.
    pending.Lock();
    vlist::CListElem* e = nullptr;
    while (pending.GetFirst(e)) {
      auto* rec = static_cast<CAuthorizeData*>(e);
      pending.Remove();
      if (rec->connection != nullptr) rec->connection->DoneBlockingMessageProcessed();
      rtbase::StorageFree(rec);
    }
    pending.Unlock();
  }
  pending.DoneLock();
}

// --- Server decisions (base) -----------------------------------------------------------
void CAuthorizer::srvGetRealm(TAuthorizeData&, DWORD n, char16_t* realm) {
  rtbase::StrAssignW(n, realm, sizeof kUnknownRealm / sizeof(char16_t) - 1, kUnknownRealm);
}

DWORD CAuthorizer::srvAuthorize(TAuthorizeData&) { return stAskAuthorization; }

DWORD CAuthorizer::srvCheckAuthorization(TAuthorizeData&, DWORD, const char16_t*, DWORD,
                                         const char16_t*) {
  return stAuthorizationRefused;
}

bool CAuthorizer::srvRepeatAuthorization(TAuthorizeData& data) {
  if (data.scope != kScopeConnection || data.connection == nullptr) return false;
  DWORD allowed = 0;
  if (!data.connection->GetParameter(piAuthorizationAttempts, sizeof allowed, &allowed)) return false;
  if (data.connection->attempts >= allowed) return false;
  ++data.connection->attempts;
  return true;
}

void CAuthorizer::srvAuthorized(TAuthorizeData&) {}

void CAuthorizer::srvAnswerNotChecked(CConnection*, DWORD, const char16_t*) {}

// --- Server side -----------------------------------------------------------------------------
void CAuthorizer::srvAuthorizeInternal(TAuthorizeData& data) {
  const bool item = IsItemScope(data);
  switch (srvAuthorize(data)) {
    case stAuthorized:
      if (item) CloseQuestion(data.connection, data.scope);
      srvAuthorizedInternal(data);
      break;
    case stAskAuthorization: {
      // A question that cannot be kept could never be answered: refuse.
      if (item && !OpenQuestion(data.connection, data.scope)) {
        KillAuthorization(data);
        break;
      }
      char16_t realm[kAuthTextHigh + 1] = {};
      srvGetRealm(data, kAuthTextHigh, realm);
      SendAuthMessage(data.connection, [&](TInternalMessage& msg) {
        BuildAuthRequest(msg, data, kAuthTextHigh, realm);
      });
      break;
    }
    case stAuthorizationRefused:
      if (item) CloseQuestion(data.connection, data.scope);
      KillAuthorization(data);
      break;
    default:
      AssertionFailed("FALSE");
      break;
  }
}

void CAuthorizer::srvCheckAuthorizationInternal(TAuthorizeData& data, DWORD userHigh,
                                                const char16_t* user, DWORD passwordHigh,
                                                const char16_t* password) {
  CConnection* c = data.connection;
  if (c != nullptr) {
    if (c->heldAnswer.held) {
      srvAnswerNotChecked(c, userHigh, user);
      return;
    }
    const DWORD delay = guesses_.Delay(PeerOf(c), UserOf(userHigh, user));
    if (delay != 0) {
      THeldAuthAnswer held;
      held.scope = data.scope;
      held.item = data.item;
      held.context = data.context;
      held.userHigh = std::min(userHigh, kAuthTextHigh - 1);
      held.passwordHigh = std::min(passwordHigh, kAuthTextHigh - 1);
      if (user != nullptr) std::memcpy(held.user, user, (held.userHigh + 1) * sizeof(char16_t));
      if (password != nullptr) std::memcpy(held.password, password, (held.passwordHigh + 1) * sizeof(char16_t));
      const bool kept = c->HoldAuthAnswer(held, delay);
      std::memset(held.password, 0, sizeof held.password);
      if (kept) return;
    }
  }
  CheckAnswer(data, userHigh, user, passwordHigh, password);
}

void CAuthorizer::srvCheckHeldAnswer(CConnection* connection, const THeldAuthAnswer& answer) {
  TAuthorizeData data;
  data.connection = connection;
  data.scope = answer.scope;
  data.item = answer.item;
  data.context = answer.context;
  CheckAnswer(data, answer.userHigh, answer.user, answer.passwordHigh, answer.password);
}

DWORD CAuthorizer::CheckCounted(TAuthorizeData& data, DWORD userHigh, const char16_t* user, DWORD passwordHigh,
                                const char16_t* password) {
  const DWORD verdict = srvCheckAuthorization(data, userHigh, user, passwordHigh, password);
  if (data.connection != nullptr) {
    if (verdict == stAuthorized) guesses_.Granted(PeerOf(data.connection), UserOf(userHigh, user));
    else guesses_.Refused(PeerOf(data.connection), UserOf(userHigh, user));
  }
  return verdict;
}

void CAuthorizer::CheckAnswer(TAuthorizeData& data, DWORD userHigh, const char16_t* user, DWORD passwordHigh,
                              const char16_t* password) {
  if (data.scope != kScopeConnection) {
    CheckItemAnswer(data, userHigh, user, passwordHigh, password);
    return;
  }
  CConnection* c = data.scope == kScopeConnection ? data.connection : nullptr;
  // Once refused, a connection gets no more tries: a peer that answers on
  // instead of giving up is not let on guessing.
  if (c != nullptr && c->authorizationRefused) return;
  if (CheckCounted(data, userHigh, user, passwordHigh, password) == stAuthorized) {
    srvAuthorizedInternal(data);
  } else if (srvRepeatAuthorization(data)) {
    if (data.scope == kScopeConnection && data.connection != nullptr) {
      // A new answer time for the new question.
      data.connection->SetAuxiliaryTimer(tiNone, true);
      data.connection->SetAuxiliaryTimer(tiAuthorization, true);
    }
    srvAuthorizeInternal(data);
  } else {
    if (c != nullptr) c->authorizationRefused = true;
    KillAuthorization(data);
  }
}

// An answer for another scope is checked only while the server has a
// question open for it on this connection, and the question is repeated
// at most as often as the connection's own (piAuthorizationAttempts):
// answers that nobody asked for, or that come after a refusal, are
// ignored, so a client cannot guess credentials without bound.
void CAuthorizer::CheckItemAnswer(TAuthorizeData& data, DWORD userHigh, const char16_t* user,
                                  DWORD passwordHigh, const char16_t* password) {
  CConnection* c = data.connection;
  if (c == nullptr) return;
  c->Enter();
  bool open = FindQuestion(c, data.scope) != nullptr;
  c->Leave();
  if (!open) return;
  if (CheckCounted(data, userHigh, user, passwordHigh, password) == stAuthorized) {
    CloseQuestion(c, data.scope);
    srvAuthorizedInternal(data);
    return;
  }
  DWORD allowed = 0;
  if (!c->GetParameter(piAuthorizationAttempts, sizeof allowed, &allowed)) allowed = 0;
  bool again = false;
  c->Enter();
  if (TOpenAuthQuestion* q = FindQuestion(c, data.scope); q != nullptr && q->attempts < allowed) {
    ++q->attempts;
    again = true;
  }
  c->Leave();
  if (again && srvRepeatAuthorization(data)) {
    srvAuthorizeInternal(data);
  } else {
    CloseQuestion(c, data.scope);
    KillAuthorization(data);
  }
}

void CAuthorizer::srvAuthorizedInternal(TAuthorizeData& data) {
  SendAuthMessage(data.connection, [&](TInternalMessage& msg) {
    BuildAuthReply(msg, imAuthGranted, data);
  });
  srvAuthorized(data);
}

void CAuthorizer::KillAuthorization(TAuthorizeData& data) {
  SendAuthMessage(data.connection, [&](TInternalMessage& msg) {
    BuildAuthReply(msg, imAuthKill, data);
  });
}

// --- Client side ---------------------------------------------------------------------------------
// Posts a record of the data to the window. A connection keeps at most
// kMaxPendingAuthRequests records waiting, so that a peer cannot make the
// client hold an unbounded number of them; a request repeated for a scope
// whose earlier request the window has not read yet is the same question
// and adds nothing.
CAuthorizer::TTold CAuthorizer::TellWindow(TAuthorizeData& data, UINT message) {
  if (data.connection == nullptr) return TTold::kRefused;
  pending.Lock();
  DWORD held = 0;
  vlist::CListElem* e = nullptr;
  for (bool ok = pending.GetFirst(e); ok; ok = pending.GetNext(e)) {
    auto* r = static_cast<CAuthorizeData*>(e);
    if (r->connection != data.connection) continue;
    ++held;
    if (message == cmAuthorizationRequested && r->message == cmAuthorizationRequested &&
        r->scope == data.scope && !r->taken) {
      pending.Unlock();
      return TTold::kRepeated;
    }
  }
  if (held >= kMaxPendingAuthRequests) {
    pending.Unlock();
    return TTold::kRefused;
  }
  CAuthorizeData* rec = utilkit::StorageNew<CAuthorizeData>();
  rec->connection = data.connection;
  rec->scope = data.scope;
  rec->item = data.item;
  rec->context = data.context;
  rec->message = message;
  pending.Append(rec);
  // The count keeps the connection alive until the window has answered.
  bool posted = data.connection->PostDoneBlockingMessage(window, message, 0,
                                                         reinterpret_cast<qk::LPARAM>(rec));
  if (!posted && pending.Locate(rec)) {
    pending.Remove();
    rtbase::StorageFree(rec);
  }
  pending.Unlock();
  return posted ? TTold::kPosted : TTold::kRefused;
}

void CAuthorizer::cliAuthorize(TAuthorizeData& data) {
  // A request the window cannot be told of is refused as without a window.
  if (window == nullptr || TellWindow(data, cmAuthorizationRequested) == TTold::kRefused)
    KillAuthorization(data);
}

void CAuthorizer::cliAuthorized(TAuthorizeData& data) {
  if (window != nullptr) TellWindow(data, cmAuthorizationGranted);
}

void CAuthorizer::cliAuthorizationKilled(TAuthorizeData& data) {
  if (window != nullptr) TellWindow(data, cmAuthorizationRefused);
}

bool CAuthorizer::cliGetData(CAuthorizeData* record, TAuthorizeData& data) {
  if (record == nullptr) return false;
  pending.Lock();
  bool found = pending.Locate(record);
  if (found) {
    record->taken = true;
    data.connection = record->connection;
    data.scope = record->scope;
    data.item = record->item;
    data.context = record->context;
  }
  pending.Unlock();
  return found;
}

void CAuthorizer::cliDataProcessed(CAuthorizeData* record) {
  if (record == nullptr) return;
  pending.Lock();
  if (pending.Locate(record)) {
    if (record->connection != nullptr) record->connection->DoneBlockingMessageProcessed();
    pending.Remove();
    rtbase::StorageFree(record);
  }
  pending.Unlock();
}

void CAuthorizer::cliCheckAuthorization(TAuthorizeData& data, DWORD userHigh, const char16_t* user,
                                        DWORD passwordHigh, const char16_t* password) {
  CConnection* c = data.connection;
  if (c == nullptr) return;
  c->Enter();
  BuildAuthAnswer(c->internalBuffer, data, userHigh, user, passwordHigh, password);
  c->SendInternalData();
  // The message has been copied into the send queue: the credentials do
  // not stay in the internal buffer.
  std::memset(c->internalBuffer.bytes, 0, sizeof c->internalBuffer.bytes);
  c->internalBuffer.payload = 0;
  c->Leave();
}

// --- The module's default authoriser -------------------------------------------------------------
CAuthorizer* DefaultAuthorizer() {
  struct TDefault {
    CAuthorizer authorizer;
    TDefault() { authorizer.Init(nullptr); }
  };
  static TDefault instance;
  return &instance.authorizer;
}

}  // namespace vnet
