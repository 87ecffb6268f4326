// The connection object: set-up, connecting, the handshake, internal
// messages, timers and termination.
#include "ipclink/connection.h"

#include <cstring>
#include <string>

#include "ipclink/auth.h"
#include "ipclink/buffers.h"
#include "ipclink/cipherer.h"
#include "ipclink/creator.h"
#include "ipclink/foldlog.h"
#include "ipclink/linkkey.h"
#include "ipclink/resolve.h"
#include "rtbase/codepage.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "w32/errors.h"
#include "w32/timer.h"
#include "w32/window.h"

namespace vnet {

namespace {
// Termination reports the current thread is making (to any manager).
thread_local int reportsOfThisThread = 0;
}  // namespace

namespace {

// Marks a termination request passed on to the connection's thread as
// following an error.
constexpr DWORD kTerminateAfterError = 0x10000;

// Status bits cleared when a connection ends.
constexpr DWORD kEndBits =
    csConnecting | csConnected | csValidated | csForeign | csReady | csSendBlocked | csReceiveBlocked;

// The peer warnings of the process, folded per address and kind.
CFoldedLog& PeerWarnings() {
  static CFoldedLog log(
      LinkWarning,
      [](std::uint32_t, const std::string& kind, const CFoldedLog::TFolded& folded) {
        return kind + " (" + std::to_string(folded.count[0]) + " more times in the minute before)";
      },
      [](const CFoldedLog::TFolded& folded) {
        return std::to_string(folded.count[0]) + " more times in the minute before";
      });
  return log;
}

// The kind of a failure's text: the text up to its first digit or
// parenthesis (a version's number, the library's reason), without the
// blanks and marks before that.
std::string KindOfFailure(const std::string& why) {
  std::string kind = why.substr(0, why.find_first_of("0123456789("));
  while (!kind.empty() && (kind.back() == ' ' || kind.back() == ',' || kind.back() == ':' || kind.back() == ';'))
    kind.pop_back();
  return kind;
}

DWORD WideLength(const char16_t* s, DWORD max) {
  DWORD n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

}  // namespace

void ReleaseBuffer(CIOBuffer*& b) {
  if (b == nullptr) return;
  b->Done();
  void* p = b;
  rtbase::StorageFree(p);
  b = nullptr;
}

CConnection::CConnection() {
  localAddress.sin_family = w32::AF_INET;
  remoteAddress.sin_family = w32::AF_INET;
  // The lock exists from the start: a creator hands the connection out
  // before Init, and its owner may call in at once.
  lock = utilkit::StorageNew<w32::CRITICAL_SECTION>();
  w32::InitializeCriticalSection(lock);
  setUpThread.store(w32::GetCurrentThreadId());
}

CConnection::~CConnection() {
  std::memset(heldAnswer.password, 0, sizeof heldAnswer.password);
  if (lock != nullptr) {
    w32::DeleteCriticalSection(lock);
    void* p = lock;
    rtbase::StorageFree(p);
    lock = nullptr;
  }
}

bool CConnection::InOwnThread() const {
  w32::HWND h = Hwnd();
  return h != nullptr && w32::GetWindowThreadProcessId(h, nullptr) == w32::GetCurrentThreadId();
}

// --- Status ------------------------------------------------------------------------

void CConnection::CStatusChange(DWORD set, DWORD clear) {
  Enter();
  status.store((status.load() | set) & ~clear);
  Leave();
}

bool CConnection::CStatusTestAndChange(DWORD test, DWORD set, DWORD clear) {
  Enter();
  DWORD s = status.load();
  bool all = (s & test) == test;
  status.store((s | set) & ~clear);
  Leave();
  return all;
}

bool CConnection::CStatusChangeIf(DWORD test, DWORD set, DWORD clear) {
  Enter();
  DWORD s = status.load();
  bool all = (s & test) == test;
  if (all) status.store((s | set) & ~clear);
  Leave();
  return all;
}

bool CConnection::CStatusChangeIfNot(DWORD test, DWORD set, DWORD clear) {
  Enter();
  DWORD s = status.load();
  bool all = (s & test) == test;
  if (!all) status.store((s | set) & ~clear);
  Leave();
  return !all;
}

void CConnection::Enter() {
  if (lock != nullptr) w32::EnterCriticalSection(lock);
}

void CConnection::Leave() {
  if (lock != nullptr) w32::LeaveCriticalSection(lock);
}

bool CConnection::Release() {
  qk::INT before = RefCount.fetch_sub(1);
  if (before <= 0) {
    RefCount.fetch_add(1);  // "(INTEGER )RefCount > 0": a programming error; nothing changes
    return false;
  }
  return before == 1;
}

// --- Set-up ----------------------------------------------------------------------------

DWORD CConnection::Init(vwthread::CDispatcher* dispatcherArg, TStreamClass streamClass,
                        DWORD streamParameter, DWORD initFlags, const char16_t* remoteNameArg,
                        const w32::sockaddr_in* remoteAddressArg, DWORD setOptions,
                        DWORD clearOptions, CCipherer* ciphererArg, CAuthorizer* authorizer) {
  setUpThread.store(w32::GetCurrentThreadId());
  const DWORD r = SetUp(dispatcherArg, streamClass, streamParameter, initFlags, remoteNameArg,
                        remoteAddressArg, setOptions, clearOptions, ciphererArg, authorizer);
  const bool ended = r >= stTerminated && r <= stTerminatedReconnect;
  if ((initFlags & ifAccepted) && r != 0 && !IsSuccess(r) && !ended) {
    // The creator has handed the connection out already: a failed set-up
    // is one of its ends, taken down and reported like any other.
    TerminateInternal(foConnect, r, true, true);
  }
  // The connection may be released once the set-up is over: nothing of it
  // is touched after this.
  EndSetUp();
  return r;
}

void CConnection::EndSetUp() {
  for (;;) {
    Enter();
    const TEndRequest end = endAfterSetUp;
    endAfterSetUp = TEndRequest{};
    if (!end.requested) {
      const bool release = releaseAfterSetUp;
      releaseAfterSetUp = false;
      setUpThread.store(0);
      Leave();
      if (release) DelayedDone();
      return;
    }
    Leave();
    TerminateInternal(end.reason, end.error, end.afterError, false);
  }
}

bool CConnection::InSetUpElsewhere() const {
  const DWORD t = setUpThread.load();
  return t != 0 && t != w32::GetCurrentThreadId();
}

void CConnection::WaitForSetUp() const {
  // A set-up runs no blocking call for an accepted connection, and a
  // connecting one is not known to other threads before Init returns.
  while (InSetUpElsewhere()) w32::Sleep(1);
}

DWORD CConnection::SetUp(vwthread::CDispatcher* dispatcherArg, TStreamClass streamClass,
                         DWORD streamParameter, DWORD initFlags, const char16_t* remoteNameArg,
                         const w32::sockaddr_in* remoteAddressArg, DWORD setOptions,
                         DWORD clearOptions, CCipherer* ciphererArg, CAuthorizer* authorizer) {
  options = (options | setOptions) & ~clearOptions;
  localVersion.words[kVersionStreamClass] = streamClass;
  localVersion.words[kVersionStreamParameter] = streamParameter;
  if (lock == nullptr) {
    lock = utilkit::StorageNew<w32::CRITICAL_SECTION>();
    w32::InitializeCriticalSection(lock);
  }
  if (options & coCipher) {
    if (ciphererArg != nullptr) {
      cipherer = ciphererArg;
    } else if (cipherer == nullptr) {
      cipherer = NewDefaultCipherer();
      CStatusChange(csOwnCipherer, 0);
    }
  }
  PAuthorizer = authorizer != nullptr ? authorizer : DefaultAuthorizer();

  DWORD result = 0;
  if (initFlags & ifAccepted) {
    initFlags &= ~ifConnect;
    CStatusChange(csServerSide, 0);
    w32::sockaddr_in peer{};
    int len = sizeof peer;
    if (w32::getpeername(socket, reinterpret_cast<w32::sockaddr*>(&peer), &len) != 0) {
      std::memset(&remoteAddress, 0, sizeof remoteAddress);
      remoteAddress.sin_family = w32::AF_INET;
      result = static_cast<DWORD>(w32::WSAGetLastError());
    } else {
      result = Resolved(peer, false);
    }
  }
  if (result != 0) return result;

  DWORD workerFlags = (initFlags & ifLargeThread) ? vwthread::wfLargeThread : vwthread::wfSmallThread;
  result = vwthread::CWorker::Init(dispatcherArg, workerFlags);
  if (result != 0) return result;

  if (initFlags & ifConnect) {
    result = Connect(remoteNameArg, remoteAddressArg, (initFlags & ifConnectArgument) ? 1 : 0,
                     (initFlags & ifBlockingConnect) != 0, false);
    return result == 10035 ? 0 : result;
  }
  if (initFlags & ifAccepted) return Connected(false);
  return stNotConnected;
}

DWORD CConnection::Connect(const char16_t* remoteNameArg, const w32::sockaddr_in* remoteAddressArg,
                           DWORD a, bool blocking, bool sameThread) {
  if ((status.load() & (csConnecting | csConnected | csValidated | csForeign | csReady)) != 0 ||
      socket != w32::INVALID_SOCKET) {
    TerminateInternal(foReconnect, 0, false, true);
  }
  if (options & coTimeouts) {
    DWORD r = InitializeTimeout(tiConnect, sameThread);
    if (r != 0) return r;
  }
  CStatusChange(0, csServerSide | csAddressKnown);
  if (remoteAddressArg != nullptr) {
    CStatusChange(0, csResolving);
    DWORD r = Resolved(*remoteAddressArg, sameThread);
    if (r != 0) return r;
  } else if (remoteNameArg == nullptr) {
    return 10014;
  }
  if (status.load() & csAddressKnown) {
    ResolveName();
  } else {
    CStatusChange(csResolving, 0);
    return Resolve(remoteNameArg, a, sameThread);
  }
  DWORD r = CreateSocket();
  if (r != 0) return r;
  return ConnectInternal(blocking, sameThread);
}

DWORD CConnection::Resolve(const char16_t* name, DWORD, bool sameThread) {
  if (name == nullptr) return 87;  // "_PRemoteFQDN != 0"
  DWORD n = WideLength(name, 1024);
  char text[256];
  DWORD room = 255;
  DWORD cut = n > 255 ? 255 : n;
  if (cut == 0 || rtbase::BufWideToAnsi(name, cut, text, room) == 0) room = 0;
  text[room] = 0;
  w32::in_addr dotted{};
  if (ParseDottedAddress(text, room, dotted)) {
    w32::sockaddr_in a = remoteAddress;
    a.sin_family = w32::AF_INET;
    a.sin_addr = dotted;
    Enter();
    remoteAddress = a;
    Leave();
    ResolveName();
    return Resolved(a, sameThread);
  }
  Enter();
  utilkit::WDStrAssignChars(remoteName, name, n);
  Leave();
  GetAddressOfNameAsyncW(n, name, this, nullptr, Hwnd(), cmResolved, 1, &remoteAddress.sin_addr);
  return 10035;
}

DWORD CConnection::Resolved(const w32::sockaddr_in& address, bool sameThread) {
  Enter();
  remoteAddress = address;
  remoteAddress.sin_family = w32::AF_INET;
  Leave();
  if (CStatusTestAndChange(csResolving, csAddressKnown, csResolving)) {
    DWORD r = CreateSocket();
    if (r != 0) return r;
    return ConnectInternal(false, sameThread);
  }
  return 0;
}

DWORD CConnection::ResolveName() {
  GetNameOfAddressAsyncW(remoteAddress.sin_addr, this, nullptr, Hwnd(), cmResolved, 3, &remoteName);
  return 10035;
}

void CConnection::LookUpPeerName() {
  if (!nameAsked_.exchange(true)) ResolveName();
}

DWORD CConnection::CreateSocket() {
  DWORD r = 0;
  Enter();
  if (socket == w32::INVALID_SOCKET) {
    socket = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
    if (socket == w32::INVALID_SOCKET) r = static_cast<DWORD>(w32::WSAGetLastError());
  }
  Leave();
  return r;
}

DWORD CConnection::ConnectInternal(bool blocking, bool sameThread) {
  if (!blocking) {
    if (w32::WSAAsyncSelect(socket, Hwnd(), cmSocket, w32::FD_CONNECT) != 0) {
      DWORD e = static_cast<DWORD>(w32::WSAGetLastError());
      IncrementStatistics(skConnectSelectFailed, 1, 0);
      return e;
    }
  }
  CStatusChange(csConnecting, 0);
  Enter();
  w32::sockaddr_in to = remoteAddress;
  w32::SOCKET s = socket;
  Leave();
  if (w32::connect(s, reinterpret_cast<const w32::sockaddr*>(&to), sizeof to) != 0) {
    return static_cast<DWORD>(w32::WSAGetLastError());
  }
  return Connected(sameThread);
}

DWORD CConnection::Connected(bool sameThread) {
  w32::sockaddr_in local{};
  int len = sizeof local;
  if (w32::getsockname(socket, reinterpret_cast<w32::sockaddr*>(&local), &len) != 0) {
    CStatusChange(0, csConnecting);
    return static_cast<DWORD>(w32::WSAGetLastError());
  }
  Enter();
  localAddress = local;
  Leave();
  peerSpoke = false;
  // A message goes out as soon as it is queued: a request answered by one
  // small message would otherwise wait for the peer's delayed
  // acknowledgement of the previous one. A message stays whole in one
  // buffer of the send queue, and one who queues several parts that belong
  // together holds the lock across them, so each leaves in one write.
  const int noDelay = 1;
  w32::setsockopt(socket, w32::IPPROTO_TCP, w32::TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
                  sizeof noDelay);
  bool server = CStatusTestAndChange(csServerSide, csConnected, csConnecting);
  bool framed = (options & coFramed) != 0;
  if (framed && server) {
    SetAuxiliaryTimer(tiValidation, sameThread);
  } else {
    if (options & coTimeouts) {
      DWORD r = InitializeTimeout(tiWatchDog, sameThread);
      if (r != 0) return r;
    }
    if (options & coKeepAlive) {
      DWORD ms = 0;
      if (GetTimerDuration(tiKeepAlive, ms)) SetTimer(tiKeepAlive, ms, sameThread, &keepAliveTimer);
    }
  }
  DWORD r = 0;
  bool keying = false;
  if ((options & coCipher) && cipherer != nullptr) {
    cipherer->Initialize(this);
    // A cipher keyed in an exchange opens the stream with this end's hello,
    // in clear; what this end enciphers waits for the peer's.
    const std::uint8_t* hello = nullptr;
    if (const DWORD size = cipherer->OwnHello(hello); size != 0) r = SendClear(hello, size);
    keying = cipherer->AwaitsPeerHello();
    // A link that cannot start (a key too weak) carries nothing.
    if (Seals() && !cipherer->LinkFailure().empty()) return LinkFailed(foConnect);
    // A link whose keys do not come within its bound ends (a peer that
    // opened and went silent holds nothing longer).
    if (Seals()) SetTimer(tiLinkHandshake, kLinkHandshakeMs, sameThread, &handshakeTimer);
  }
  if (r != 0) return r;
  // The receive side is set up before the notifications are asked for: from
  // then on the connection's thread may be parsing already.
  if (framed) {
    if (server)
      r = ServerSidePrivateInitialize();
    else if (!keying)
      r = ClientSidePrivateInitialize();
  }
  if (w32::WSAAsyncSelect(socket, Hwnd(), cmSocket, w32::FD_READ | w32::FD_WRITE | w32::FD_CLOSE) != 0) {
    return TerminateInternal(foSelect, static_cast<DWORD>(w32::WSAGetLastError()), true, true);
  }
  // A sealing link's hello (and the client's first handshake message)
  // goes now. The connection's thread may have taken the peer's hello
  // already and changed the link it chose (an older release's peer):
  // the link is read under the connection's lock.
  Enter();
  const bool seals = Seals();
  Leave();
  if (seals) {
    r = DoSend();
    if (IsError(r) && r != 10035 && r != 10036 && r != 10055) return r;
    r = 0;
  }
  if (!framed && !keying) return InitFinished();
  return r;
}

DWORD CConnection::LinkFailed(DWORD direction, const std::string& reason, bool byBound) {
  Enter();
  const std::string why = !reason.empty() ? reason : cipherer != nullptr ? cipherer->LinkFailure() : std::string();
  // The alert for the peer, as far as the socket takes it now.
  if (Seals()) SendSealedOutput(false);
  const w32::sockaddr_in peer = remoteAddress;
  const bool server = (status.load() & csServerSide) != 0;
  if (cipherer != nullptr && cipherer->AwaitsPeerHello() && !byBound) {
    refusedPeer.store(cipherer->RefusedPeer());
    linkRefused.store(true);
  }
  Leave();
  const std::string told = why.empty() ? std::string("the link failed") : why;
  const std::string head = std::string("site key link ") + (server ? "from " : "to ") + DottedAddress(peer.sin_addr.s_addr);
  PeerWarning(head + " ended: " + KindOfFailure(told),
              head + ":" + std::to_string(w32::ntohs(peer.sin_port)) + " ended: " + told);
  TerminateInternal(direction, stLinkBroken, true, InOwnThread());
  return stLinkBroken;
}

void CConnection::PeerWarning(const std::string& kind, const std::string& line) {
  Enter();
  const std::uint32_t address = remoteAddress.sin_addr.s_addr;
  Leave();
  PeerWarnings().Note(address, kind, line);
}

void FlushPeerWarnings() { PeerWarnings().Flush(); }

void LinkNotice(std::uint32_t address, const std::string& kind, const std::string& line) {
  PeerWarnings().Note(address, kind, line);
}

DWORD CConnection::Keyed() {
  KillTimer(handshakeTimer, true);
  if (!(options & coFramed)) return InitFinished();
  if (status.load() & csServerSide) return 0;
  return ClientSidePrivateInitialize();
}

DWORD CConnection::ServerSidePrivateInitialize() {
  attempts = 0;
  authorizationRefused = false;
  Enter();
  openQuestionCount = 0;
  parseState = psDetect;
  frameRemainder = 0;
  granted = false;
  Leave();
  return 0;
}

DWORD CConnection::ClientSidePrivateInitialize() {
  Enter();
  parseState = psHeader;
  frameRemainder = 0;
  internalBuffer.Begin(imClientVersion);
  std::uint8_t rec[kVersionBytes];
  PutVersion(localVersion, rec);
  internalBuffer.PutBytes(rec, kVersionBytes);
  DWORD r = SendInternalData();
  Leave();
  return r;
}

DWORD CConnection::Validated() {
  CStatusChange(csValidated, 0);
  if (options & coTimeouts) return InitializeTimeout(tiWatchDog, true);
  return 0;
}

DWORD CConnection::InitFinished() {
  CStatusChange(csReady, 0);
  if (options & coTimeouts) {
    DWORD r = InitializeTimeout(tiWatchDog, true);
    if (r != 0) return r;
  }
  if ((options & coKeepAlive) && keepAliveTimer.load() == tiNone) {
    DWORD ms = 0;
    if (GetTimerDuration(tiKeepAlive, ms)) SetTimer(tiKeepAlive, ms, true, &keepAliveTimer);
  }
  if (status.load() & (csSendAfterReady | csSendPending)) SetFlowStatus(foSend, faKick);
  return 0;
}

// --- Internal messages ------------------------------------------------------------------

DWORD CConnection::SendInternalData() {
  Enter();
  DWORD size = internalBuffer.Finish();
  // The server's grant of the connection's own authorisation lets the
  // client's ready message through.
  if ((status.load() & csServerSide) && internalBuffer.Code() == imAuthGranted &&
      GetLE32(internalBuffer.bytes + 9) == 0) {
    granted = true;
  }
  DWORD r = SendBufferInternal(false, internalBuffer.bytes, size, size, true, true);
  Leave();
  return r;
}

DWORD CConnection::SendInternalCode(DWORD code) {
  Enter();
  internalBuffer.Begin(code);
  DWORD r = SendInternalData();
  Leave();
  return r;
}

void CConnection::KeepAliveRequest() { SendInternalCode(imKeepAlive); }
void CConnection::KeepAliveResponse() { ResetWatchDog(); }
void CConnection::KeepAliveFailure() {}
void CConnection::ResetWatchDog() { CStatusChange(0, csWatchDog); }

DWORD CConnection::InternalDataReceived(const std::uint8_t* data, DWORD length, DWORD bodyLength,
                                        DWORD& consumed) {
  consumed = 0;
  if (length < bodyLength) return stNeedMore;
  consumed = bodyLength;
  if (bodyLength < InternalBodyNeeded(GetLE32(data))) return stBadFrame;
  const DWORD code = GetLE32(data);
  const bool server = (status.load() & csServerSide) != 0;
  TAuthorizeData d;
  d.connection = this;
  if (code >= imAuthRequest && code <= imAuthAnswer) {
    d.scope = GetLE32(data + 4);
    d.item = GetLE32(data + 8);
    d.context = GetLE32(data + 12);
  }
  DWORD r = 0;
  // The authorisation dialogue follows the version exchange: earlier
  // messages of it are out of order and ignored.
  if (code >= imAuthRequest && code <= imAuthAnswer && !(status.load() & csValidated))
    return stProcessed;
  switch (code) {
    case imClientVersion: {
      if (!server || (status.load() & csValidated)) break;
      TVersion client = GetVersion(data + 4);
      r = Validated();
      SetAuxiliaryTimer(tiNone, true);
      Enter();
      localVersion.words[kVersionStreamClass] = client.words[kVersionStreamClass];
      localVersion.words[kVersionStreamParameter] = client.words[kVersionStreamParameter];
      internalBuffer.Begin(imServerVersion);
      std::uint8_t rec[kVersionBytes];
      PutVersion(localVersion, rec);
      internalBuffer.PutBytes(rec, kVersionBytes);
      DWORD s = SendInternalData();
      Leave();
      if (s != 0) return s;
      if (PAuthorizer == nullptr) break;  // "PAuthorizer != 0"
      if (localVersion.words[kVersionStreamClass] == scNoAuthorization || !(options & coAuthorization)) {
        PAuthorizer->srvAuthorizedInternal(d);
      } else {
        SetAuxiliaryTimer(tiAuthorization, true);
        PAuthorizer->srvAuthorizeInternal(d);
      }
      break;
    }
    case imServerVersion:
      if (server) break;
      Enter();
      peerVersion = GetVersion(data + 4);
      Leave();
      r = Validated();
      break;
    case imClientReady:
      // Only a client whose authorisation was granted becomes ready.
      if (!server || !granted || (status.load() & csReady)) break;
      SetAuxiliaryTimer(tiNone, true);
      r = InitFinished();
      break;
    case imKeepAlive:
      r = SendInternalCode(imKeepAliveAnswer);
      break;
    case imKeepAliveAnswer:
      CStatusChange(0, csKeepAliveOutstanding);
      KeepAliveResponse();
      break;
    case imAuthRequest: {
      if (server || PAuthorizer == nullptr) break;
      char16_t text[kTextUnits - 1];
      DWORD n = GetTextField(data + 16, text);
      Enter();
      utilkit::WDStrAssignChars(realm, text, n);
      Leave();
      PAuthorizer->cliAuthorize(d);
      break;
    }
    case imAuthKill:
      if (PAuthorizer == nullptr) break;
      if (server) {
        PAuthorizer->KillAuthorization(d);
        Terminate(foAuthorization, false);
        return stTerminated;
      }
      PAuthorizer->cliAuthorizationKilled(d);
      break;
    case imAuthGranted:
      if (server || PAuthorizer == nullptr) break;
      PAuthorizer->cliAuthorized(d);
      if (d.scope == 0 && !(status.load() & csReady)) {
        r = SendInternalCode(imClientReady);
        if (r == 0) r = InitFinished();
      }
      break;
    case imAuthAnswer: {
      if (!server || PAuthorizer == nullptr) break;
      char16_t user[kTextUnits - 1] = {};  // an empty field leaves them unwritten
      char16_t password[kTextUnits - 1] = {};
      DWORD nu = GetTextField(data + 16, user);
      DWORD np = GetTextField(data + 16 + 2 * kTextUnits, password);
      PAuthorizer->srvCheckAuthorizationInternal(d, nu == 0 ? 0 : nu - 1, user, np == 0 ? 0 : np - 1,
                                                 password);
      // The credentials do not stay in memory longer than needed.
      std::memset(password, 0, sizeof password);
      break;
    }
    default:
      break;
  }
  return (r == 0 || !IsError(r)) ? stProcessed : r;
}

DWORD CConnection::KeyedPeerWithoutKey(bool server) {
  // A server tells the client in a hello that counts no key, so that the
  // client can say why too.
  if (server) {
    std::uint8_t hello[kLinkHelloSize];
    std::memcpy(hello, kLinkHello, kLinkHelloSize);
    hello[kLinkHelloKeysByte] = 0;
    Enter();
    const w32::SOCKET s = socket;
    Leave();
    if (s != w32::INVALID_SOCKET) w32::send(s, reinterpret_cast<const char*>(hello), int(kLinkHelloSize), 0);
  }
  linkRefused.store(true);
  return LinkFailed(foReceive, std::string("the peer opens with a site key's hello, but this program has no site key (") +
                                   kSiteKeySetting + " is not set in its environment): both ends need the same one");
}

DWORD CConnection::ParseReceivedData(const std::uint8_t* data, DWORD length, DWORD& consumed) {
  consumed = 0;
  for (;;) {
    const DWORD avail = length - consumed;
    const std::uint8_t* p = data + consumed;
    switch (parseState) {
      case psDetect: {
        if (status.load() & csForeign) {
          consumed = length;
          return stProcessed;
        }
        if (avail == 0) return stProcessed;
        if (avail < kDetectBytes) return stNeedMore;
        if (LooksFramed(p)) {
          parseState = psHeader;
          continue;
        }
        CStatusChange(csForeign, 0);
        consumed = length;
        return stProcessed;
      }
      case psHeader: {
        if (avail == 0) return stProcessed;
        if (!IsFrameType(p[0])) {
          // Not the start of a frame: what came with it cannot be told
          // apart from it and is dropped; the connection goes on.
          consumed = length;
          return stProcessed;
        }
        TFrameHeader h;
        DWORD r = ParseFrameHeader(p, avail, h);
        if (r == stNeedMore) return stNeedMore;
        if (r != stProcessed) return r;  // a length no frame can have: the connection ends
        consumed += h.headerSize;
        frameRemainder = h.bodyLength;
        parseState = h.type == ftInternal ? psInternal : psUserData;
        continue;
      }
      case psUserData: {
        DWORD piece = avail < frameRemainder ? avail : frameRemainder;
        if (piece == 0 && frameRemainder != 0) return stProcessed;
        if (!(status.load() & csReady)) {
          // Before the connection is ready user data are skipped.
          consumed += piece;
          frameRemainder -= piece;
          if (frameRemainder == 0) parseState = psHeader;
          continue;
        }
        DWORD used = 0;
        DWORD r = DataReceivedInternal(p, piece, frameRemainder, used);
        if (used > piece) used = piece;
        consumed += used;
        frameRemainder -= used;
        if (frameRemainder == 0 && (r == stProcessed || r == stReceiverKeeps || r == stNeedMore)) {
          parseState = psHeader;
        }
        if (r == stReceiverKeeps) return r;
        if (r == stProcessed || r == stNeedMore) {
          // The receiver waits for more of the body unless it took some
          // (a caller's block may have filled up meanwhile).
          if (used < piece && used == 0) return stNeedMore;
          continue;
        }
        return r;
      }
      case psInternal: {
        DWORD used = 0;
        DWORD r = InternalDataReceived(p, avail, frameRemainder, used);
        if (used > avail) used = avail;
        consumed += used;
        frameRemainder -= used;
        if (r == stProcessed || r == stReceiverKeeps) parseState = psHeader;
        if (r == stProcessed) continue;
        return r;
      }
      default:
        return stBadFrame;
    }
  }
}

// --- Timers ----------------------------------------------------------------------------------

bool CConnection::GetTimerDuration(DWORD timer, DWORD& milliseconds) {
  switch (timer) {
    case tiSend: milliseconds = 100; return true;
    case tiKeepAlive: milliseconds = 30000; return true;
    case tiValidation: milliseconds = 30000; return true;
    case tiConnect: milliseconds = 30000; return true;
    case tiWatchDog: milliseconds = 60000; return true;
    case tiAuthorization: milliseconds = 60000; return true;
    default: return false;
  }
}

bool CConnection::GetParameter(DWORD id, DWORD size, void* value) {
  if (value == nullptr || size < 4) return false;
  DWORD v;
  switch (id) {
    case piAuthorizationAttempts: v = 3; break;
    case piSendQueueLimit: v = 0x100000; break;
    default: return false;
  }
  std::memcpy(value, &v, 4);
  return true;
}

void CConnection::SetTimer(DWORD timer, DWORD milliseconds, bool, std::atomic<DWORD>* PTimerId) {
  if (PTimerId == nullptr) return;  // "PTimerId != 0"
  PTimerId->store(timer);
  if (!InOwnThread()) {
    if (!PostDoneSafeMessage(cmSetTimer, milliseconds, reinterpret_cast<LPARAM>(PTimerId))) {
      PTimerId->store(tiNone);
    }
    return;
  }
  w32::HWND h = Hwnd();
  qk::UINT_PTR r = h != nullptr ? w32::SetTimer(h, timer, milliseconds, nullptr) : 0;
  PTimerId->store(r != 0 ? timer : tiNone);
}

void CConnection::KillTimer(std::atomic<DWORD>& variable, bool) {
  DWORD t = variable.exchange(tiNone);
  if (t == tiNone) return;
  if (InOwnThread()) {
    w32::KillTimer(Hwnd(), t);
  } else {
    PostDoneSafeMessage(cmKillTimer, 0, static_cast<LPARAM>(t));
  }
}

void CConnection::SetAuxiliaryTimer(DWORD TimerId, bool sameThread) {
  if (Hwnd() == nullptr) return;  // "HWND != 0 || AuxiliaryTimer == tiNone && TimerId == tiNone"
  KillTimer(AuxiliaryTimer, sameThread);
  if (TimerId == tiNone) return;
  DWORD ms = 0;
  if (GetTimerDuration(TimerId, ms)) SetTimer(TimerId, ms, sameThread, &AuxiliaryTimer);
}

bool CConnection::HoldAuthAnswer(const THeldAuthAnswer& answer, DWORD milliseconds) {
  if (Hwnd() == nullptr) return false;
  heldAnswer = answer;
  heldAnswer.held = true;
  SetTimer(tiHeldAnswer, milliseconds, true, &heldAnswerTimer);
  if (heldAnswerTimer.load() != tiNone) return true;
  ForgetHeldAuthAnswer(true);
  return false;
}

void CConnection::DropHeldAuthAnswer(bool sameThread) {
  if (heldAnswer.held && PAuthorizer != nullptr)
    PAuthorizer->srvAnswerNotChecked(this, heldAnswer.userHigh, heldAnswer.user);
  ForgetHeldAuthAnswer(sameThread);
}

void CConnection::ForgetHeldAuthAnswer(bool sameThread) {
  KillTimer(heldAnswerTimer, sameThread);
  heldAnswer.held = false;
  std::memset(heldAnswer.user, 0, sizeof heldAnswer.user);
  std::memset(heldAnswer.password, 0, sizeof heldAnswer.password);
}

DWORD CConnection::InitializeTimeout(DWORD timer, bool sameThread) {
  if (timer != tiConnect && timer != tiWatchDog) return stNotTimeoutTimer;
  KillTimer(timeoutTimer, sameThread);
  CStatusChange(0, csWatchDog);
  DWORD ms = 0;
  if (GetTimerDuration(timer, ms)) SetTimer(timer, ms, sameThread, &timeoutTimer);
  return 0;
}

DWORD CConnection::Timeout(DWORD timer) {
  DWORD reason;
  if (timer == tiConnect) {
    reason = foConnectTimeout;
  } else if (timer == tiWatchDog) {
    reason = foWatchDog;
  } else {
    return stNotTimeoutTimer;
  }
  if (timeoutTimer.load() == tiNone) return 0;
  if (CStatusChangeIfNot(csWatchDog, csWatchDog, 0)) return 0;
  return TerminateInternal(reason, stTimeout, true, true);
}

void CConnection::TimerTick(DWORD timer) {
  switch (timer) {
    case tiSend:
      DoSend();
      break;
    case tiKeepAlive:
      if (!(status.load() & csConnected)) break;
      KeepAliveRequest();
      if (!CStatusChangeIfNot(csKeepAliveOutstanding, csKeepAliveOutstanding, 0)) KeepAliveFailure();
      break;
    case tiValidation:
      if (!(status.load() & csValidated)) Terminate(foValidationTimeout, false);
      break;
    case tiLinkHandshake:
      KillTimer(handshakeTimer, true);
      if (Seals() && cipherer->AwaitsPeerHello() && InUse()) {
        Enter();
        cipherer->GiveUpLink("the handshake did not end within " + std::to_string(kLinkHandshakeMs / 1000) +
                             " s of the connection (the peer sent nothing more, or too little)");
        Leave();
        LinkFailed(foReceive, {}, true);
      }
      break;
    case tiConnect:
    case tiWatchDog:
      Timeout(timer);
      break;
    case tiHeldAnswer: {
      KillTimer(heldAnswerTimer, true);
      if (!heldAnswer.held) break;
      THeldAuthAnswer answer = heldAnswer;
      ForgetHeldAuthAnswer(true);
      if (PAuthorizer != nullptr) PAuthorizer->srvCheckHeldAnswer(this, answer);
      std::memset(answer.password, 0, sizeof answer.password);
      break;
    }
    case tiAuthorization: {
      SetAuxiliaryTimer(tiNone, true);
      if (PAuthorizer != nullptr) {
        TAuthorizeData d;
        d.connection = this;
        d.scope = kScopeTimeout;
        PAuthorizer->KillAuthorization(d);
      }
      break;
    }
    default:
      break;
  }
}

// --- Window messages -----------------------------------------------------------------------------

bool CConnection::ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (vwthread::CWorker::ReceiveMsg(msg, wParam, lParam, result)) return true;
  result = 0;
  switch (msg) {
    case WM_TIMER_:
      TimerTick(static_cast<DWORD>(wParam));
      return true;
    case cmSetTimer: {
      auto* var = reinterpret_cast<std::atomic<DWORD>*>(lParam);
      DWORD t = var->load();
      if (t != tiNone) SetTimer(t, static_cast<DWORD>(wParam), true, var);
      return true;
    }
    case cmKillTimer:
      w32::KillTimer(Hwnd(), static_cast<qk::UINT_PTR>(lParam));
      return true;
    case cmSocket: {
      Enter();
      bool current = static_cast<w32::SOCKET>(wParam) == socket && socket != w32::INVALID_SOCKET;
      Leave();
      if (!current) return true;  // a notification for a socket closed meanwhile
      const DWORD event = w32::WSAGETSELECTEVENT(lParam);
      const DWORD error = w32::WSAGETSELECTERROR(lParam);
      if (event & w32::FD_READ) {
        if (error != 0) {
          HandleFlowError(foReceive, error);
        } else if (SetFlowStatus(foReceive, faReadable)) {
          DoReceiveInternal();
        }
      } else if (event & w32::FD_WRITE) {
        if (SetFlowStatus(foSend, faWritable)) DoSend();
      } else if (event & w32::FD_CONNECT) {
        if (error != 0) {
          TerminateInternal(foConnect, error, true, true);
        } else {
          DWORD r = Connected(true);
          if (IsError(r) && r != 10035) TerminateInternal(foConnect, r, true, true);
        }
      } else if (event & w32::FD_CLOSE) {
        if (error != 0) {
          TerminateInternal(foClose, error, true, true);
        } else if (SetFlowStatus(foClose, faNone)) {
          DoClose();
        }
      }
      return true;
    }
    case cmClose:
      if (status.load() & csConnected) DoClose();
      return true;
    case cmSendDelay:
      if (CStatusTestAndChange(csSendPending, 0, csSendDelay) && sendTimer.load() == tiNone) {
        DWORD ms = 0;
        if (GetTimerDuration(tiSend, ms)) {
          SetTimer(tiSend, ms, true, &sendTimer);
        } else {
          PostMessageA(cmTimerTick, tiSend, 0);
        }
      }
      return true;
    case cmTimerTick:
      if (wParam == tiSend) kickPosted.store(false);
      TimerTick(static_cast<DWORD>(wParam));
      return true;
    case cmSendKick:
      DoSend();
      return true;
    case cmReceiveAgain:
      if (SetFlowStatus(foReceive, faReadable)) DoReceiveInternal();
      return true;
    case cmTerminate:
      TerminateInternal(static_cast<DWORD>(wParam) & ~kTerminateAfterError, static_cast<DWORD>(lParam),
                        (wParam & kTerminateAfterError) != 0, true);
      return true;
    case cmResolved:
      if (lParam == 1) {
        DWORD error = static_cast<DWORD>(wParam);
        if (error == 0) {
          Enter();
          w32::sockaddr_in a = remoteAddress;
          Leave();
          error = Resolved(a, true);
          if (error == 10035 || !IsError(error)) error = 0;
        }
        if (error != 0) TerminateInternal(foResolve, error, true, true);
      } else if (lParam == 3 && wParam != 0) {
        Enter();
        if (remoteName != nullptr) {
          void* p = remoteName;
          rtbase::StorageFree(p);
          remoteName = nullptr;
        }
        Leave();
      }
      return true;
    default:
      return false;
  }
}

// --- Termination ------------------------------------------------------------------------------------

DWORD CConnection::Terminate(DWORD reason, bool keep) {
  DWORD r = TerminateInternal(reason != 0 ? reason : foUser, 0, false, false);
  if (r == stTerminatedReconnect && !keep) {
    DelayedDone();
    return stTerminated;
  }
  return r;
}

DWORD CConnection::TerminateInternal(DWORD reason, DWORD error, bool afterError, bool sameThread) {
  if (flags.load() & vwthread::wfFinalized) return stTerminated;
  // While another thread sets the connection up, a request to end it waits
  // for the set-up's end (the first request counts).
  if (reason != foReconnect && InSetUpElsewhere() && !InOwnThread()) {
    Enter();
    const bool held = InSetUpElsewhere();
    if (held && !endAfterSetUp.requested) endAfterSetUp = TEndRequest{true, reason, error, afterError};
    Leave();
    if (held) return afterError ? stTerminatedError : stTerminated;
  }
  // The socket and the receive state belong to the connection's thread:
  // another thread's request to end the connection travels there.
  if (reason != foReconnect && Hwnd() != nullptr && !InOwnThread()) {
    // Set before the post: the thread may take the request at once.
    const bool destroys = reason == foUser || (options & coSelfRelease);
    if (destroys) destroyRequested = true;
    if (PostDoneSafeMessage(cmTerminate, reason | (afterError ? kTerminateAfterError : 0),
                            static_cast<LPARAM>(error))) {
      return afterError ? stTerminatedError : stTerminated;
    }
    if (destroys) destroyRequested = false;
  }
  DWORD r = TerminateConnection(reason, error, afterError, sameThread);
  bool destroy;
  if (r < stTerminated) {
    destroy = true;
  } else if (r <= stTerminatedError) {
    destroy = reason == foUser || (options & coSelfRelease);
  } else if (r == stTerminatedReconnect) {
    destroy = false;
  } else {
    destroy = true;
  }
  if (r == stTerminateDeferred) {
    if (SetFlowStatus(foSend, faKick)) {
      PostDoneSafeMessage(cmTerminate, reason, static_cast<LPARAM>(error));
      return r;  // retried once the queued data are sent
    }
    if (error != stTerminateDeferred) return TerminateInternal(reason, stTerminateDeferred, true, sameThread);
  }
  if (destroy) DelayedDone();
  return r;
}

bool CConnection::DestroyedByDispatcher() const {
  return vwthread::CWorker::DestroyedByDispatcher() || destroyRequested.load();
}

bool CConnection::InUse() {
  Enter();
  const bool inUse = (status.load() & (csConnecting | csConnected | csResolving)) != 0 ||
                     socket != w32::INVALID_SOCKET;
  Leave();
  return inUse;
}

void CConnection::Ended(DWORD, DWORD, bool) {}

DWORD CConnection::TerminateConnection(DWORD reason, DWORD error, bool afterError, bool sameThread) {
  // The status and the socket are claimed in one step: of two take-downs
  // of one end only the first finds the connection in use.
  Enter();
  DWORD before = status.load();
  const w32::SOCKET s = socket;
  socket = w32::INVALID_SOCKET;
  bool wasInUse = (before & (csConnecting | csConnected | csResolving)) != 0 || s != w32::INVALID_SOCKET;
  status.store(before & ~(kEndBits | csResolving | csSendDelay | csWatchDog | csKeepAliveOutstanding |
                          csClosePending | csReceiving | csInReceive | csReceiveAgain));
  const w32::sockaddr_in peer = remoteAddress;
  Leave();
  // A server that ends the connection (closes or resets it) before it said
  // anything, its hello or its version record: the client says so, not
  // only that its request found nothing.
  const bool ended = reason == foClose || (reason == foReceive && (error == w32::WSAECONNRESET ||
                                                                   error == w32::WSAECONNABORTED));
  if (ended && (before & csConnected) && !(before & csServerSide) && !peerSpoke) {
    const std::string head =
        std::string(Seals() ? "site key link to " : "link to ") + DottedAddress(peer.sin_addr.s_addr);
    const std::string why = " ended: the server closed the link before its hello";
    PeerWarning(head + why, head + ":" + std::to_string(w32::ntohs(peer.sin_port)) + why);
  }
  // Answers of this end's look-ups are not wanted any more. A reconnection
  // keeps them: its own look-up may follow at once, and a withdrawn request
  // still posts its notice, which the new attempt would take for its answer.
  if (reason != foReconnect) KillPendingRequests(this);
  KillTimer(sendTimer, sameThread);
  KillTimer(timeoutTimer, sameThread);
  KillTimer(keepAliveTimer, sameThread);
  KillTimer(AuxiliaryTimer, sameThread);
  KillTimer(handshakeTimer, sameThread);
  DropHeldAuthAnswer(sameThread);
  Enter();
  if (s != w32::INVALID_SOCKET) w32::closesocket(s);
  if (receiveBuffer != nullptr) receiveBuffer->Clear();
  frameRemainder = 0;
  parseState = psDetect;
  peerSpoke = false;
  Leave();
  // The owner hears of each end once. The manager is read and the report
  // counted in one step under the lock: a manager let go of meanwhile
  // either is not reached or waits until the report has left it.
  if (wasInUse) {
    Ended(reason, error, afterError);
    Enter();
    CConnectionCreator* m = (options & coNotifyManager) ? manager : nullptr;
    if (m != nullptr) ++m->reportsUnderWay;
    Leave();
    if (m != nullptr) {
      ++reportsOfThisThread;
      m->ConnectionTerminated(this, reason, error, afterError);
      --reportsOfThisThread;
      --m->reportsUnderWay;  // the last touch: the manager may go at once
    }
  }
  if (afterError) return stTerminatedError;
  if (reason == foReconnect) return stTerminatedReconnect;
  return stTerminated;
}

void CConnection::AssignConnectionManager(CConnectionCreator* creator) {
  // A manager is given before the connection runs (often under the
  // manager's own lock, so the connection's is not taken then); letting go
  // of it meets a report, which reads it under the connection's lock.
  if (creator != nullptr) {
    manager = creator;
    return;
  }
  Enter();
  manager = nullptr;
  Leave();
}

void CConnectionCreator::WaitForReports() {
  while (reportsUnderWay.load() > reportsOfThisThread) w32::Sleep(1);
}

void CConnection::DelayedDone() {
  Enter();
  const bool setUp = setUpThread.load() != 0;
  if (setUp) releaseAfterSetUp = true;  // the set-up's end releases it
  Leave();
  if (setUp) return;
  if (dispatcher.load() == nullptr && !(flags.load() & vwthread::wfCallerThread)) {
    // Never placed in a thread (a failed set-up), or out of it again:
    // nothing else reaches the connection, so it goes now.
    DelayedDoneAndFree(true, true);
    return;
  }
  DelayedDoneAndFree(false, false);
}

void CConnection::DoClose() {
  CStatusChange(csClosedByPeer, 0);
  TerminateInternal(foClose, 0, false, true);
}

// --- End of life --------------------------------------------------------------------------------------

void CConnection::Finalize() {
  if (flags.load() & vwthread::wfFinalized) return;
  KillPendingRequests(this);
  // Leave the thread first: from another thread this waits until the
  // connection's own thread has finished the message it is handling, so the
  // socket and the receive buffers are not taken away under it.
  vwthread::CWorker::Finalize();
  // Out of its thread now (which took down an end still open as it left).
  // A connection that never had a thread, or whose thread was stopped
  // before, is taken down here; look-ups started meanwhile are withdrawn.
  if (InUse()) TerminateConnection(foUser, 0, false, true);
  KillPendingRequests(this);
  Enter();
  if (socket != w32::INVALID_SOCKET) {
    w32::closesocket(socket);
    socket = w32::INVALID_SOCKET;
  }
  if (remoteName != nullptr) {
    void* p = remoteName;
    rtbase::StorageFree(p);
    remoteName = nullptr;
  }
  if (realm != nullptr) {
    void* p = realm;
    rtbase::StorageFree(p);
    realm = nullptr;
  }
  vlist::CListElem* e;
  for (bool ok = sendQueue.GetFirst(e); ok; ok = sendQueue.GetNext(e)) static_cast<CIOBuffer*>(e)->Done();
  if (linkBuffer != nullptr) linkBuffer->Done();
  Leave();
  if (receiveBuffer != nullptr) receiveBuffer->Done();
  if (receiveWindow != nullptr) receiveWindow->Done();
  callerReceiveBuffer = nullptr;
  CStatusChange(0, csReceiveIntoCaller);
}

void CConnection::ThreadFinalize() {
  // Leaving its thread while still in use (the library stops, or the owner
  // finalizes it at once): the end is taken down here, in its own thread.
  if (InUse()) TerminateConnection(foUser, 0, false, true);
  KillTimer(sendTimer, true);
  KillTimer(timeoutTimer, true);
  KillTimer(keepAliveTimer, true);
  KillTimer(AuxiliaryTimer, true);
  KillTimer(handshakeTimer, true);
  DropHeldAuthAnswer(true);
}

void CConnection::Done() {
  if (flags.load() & vwthread::wfDone) return;
  if (!(flags.load() & vwthread::wfFinalized)) Finalize();
  Enter();
  vlist::CListElem* e;
  while (sendQueue.GetFirst(e)) {
    sendQueue.Remove();
    CIOBuffer* b = static_cast<CIOBuffer*>(e);
    ReleaseBuffer(b);
  }
  CIOBuffer* lb = linkBuffer;
  linkBuffer = nullptr;
  ReleaseBuffer(lb);
  Leave();
  CIOBuffer* rb = receiveBuffer;
  receiveBuffer = nullptr;
  ReleaseBuffer(rb);
  CIOBuffer* rw = receiveWindow;
  receiveWindow = nullptr;
  ReleaseBuffer(rw);
  ReleaseBuffer(auxiliaryBuffer);
  options &= ~coCipher;
  if (status.load() & csOwnCipherer) {
    ReleaseCipherer(cipherer);
    cipherer = nullptr;
  }
  if (lock != nullptr) {
    w32::DeleteCriticalSection(lock);
    void* p = lock;
    rtbase::StorageFree(p);
    lock = nullptr;
  }
  statisticsLock = nullptr;
  vwthread::CWorker::Done();
}

}  // namespace vnet
