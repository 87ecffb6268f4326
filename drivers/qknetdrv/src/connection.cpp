// A connection's worker: its start and shut-down, the connection window's
// messages, the connect step with its asynchronous name lookup, receiving
// whole frames and sending whole messages.
#include "qknetdrv/connection.h"

#include <atomic>
#include <cstring>
#include <string>

#include "qknetdrv/net_driver.h"
#include "rtbase/str.h"
#include "w32/clock.h"
#include "w32/thread.h"
#include "w32/timer.h"

namespace qknetdrv {

namespace {


constexpr char kRequestTimerText[] = "QkNetDrv: WM_TIMER - request";
constexpr char kConnectTimerText[] = "QkNetDrv: WM_TIMER - connection";
constexpr char kDoConnectText[] = "QkNetDrv: Do connect2: ";
constexpr char kLookupErrorText[] = "QkNetDrv: Do connect2 ERR: gethostbyname: ";
constexpr char kNoAddressText[] = "QkNetDrv: Do connect2 ERR: gethostbyname";
constexpr char kSetTimerText[] = "QkNetDrv: Do connect2 - SetTimer";
constexpr char kDoConnectErrorText[] = "QkNetDrv: Do connect2 ERR: ";
constexpr char kDoConnectErrorCodeText[] = "                      err: ";
constexpr char kDoConnectedText[] = "QkNetDrv: Do connect2 OK2: ";
constexpr char kSendErrorText[] = "ERROR send";
constexpr char kBadFrameText[] = "QkNetDrv: Bad message - connection closed";

// A send the socket cannot take yet waits this long for room, then tries again.
constexpr DWORD kSendRetryMs = 1;
// The period of the request timer for a deadline that has already passed.
constexpr DWORD kPassedDeadlineMs = 1;
// The error code of a connection closed by the other side.
constexpr DWORD kClosedByPeer = ecNoAnswer;

std::atomic<std::uint64_t> gNextSerial{1};

}  // namespace

CNetConnection::CNetConnection() : serial_(gNextSerial.fetch_add(1)) {}

CNetConnection::~CNetConnection() { Done(); }

void CNetConnection::Log(DWORD threshold, const char* text) const {
  if (logLevel_.load() > threshold) WriteLogLine(text);
}

bool CNetConnection::Init(w32::SOCKET socket, w32::HWND driverWindow, bool serverSide, DWORD timeoutMs,
                          DWORD logLevel, bool secure, void* owner) {
  w32::InitializeCriticalSection(&lock_);
  lockMade_ = true;
  driverWindow_ = driverWindow;
  socket_ = socket;
  serverSide_ = serverSide;
  timeout_ = timeoutMs;
  logLevel_ = logLevel;
  secure_ = secure;
  owner_ = owner;
  sendBuffer_.assign(kSendBufferBytes, 0);
  Closing = false;
  lastHeard_ = w32::GetTickCount();
  // Messages are small and answered one by one: each goes out at once
  // rather than waiting for the acknowledgement of the one before.
  const int noDelay = 1;
  w32::setsockopt(socket_, w32::IPPROTO_TCP, w32::TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);

  stopEvent_ = w32::CreateEventW(nullptr, 1, 0, nullptr);
  readyEvent_ = w32::CreateEventW(nullptr, 1, 0, nullptr);
  if (stopEvent_ == nullptr || readyEvent_ == nullptr) return false;
  DWORD id = 0;
  thread_ = w32::CreateThread(nullptr, 0, &CNetConnection::ThreadBody, this, 0, &id);
  if (thread_ == nullptr) return false;
  // A worker that could not make its window ends at once: the wait ends with it.
  const w32::HANDLE started[] = {readyEvent_, thread_};
  if (w32::WaitForMultipleObjects(2, started, 0, kWorkerStartWaitMs) != w32::WAIT_OBJECT_0) return false;
  w32::PostMessageW(GetHWnd(), kMsgConnStart, 0, 0);
  return true;
}

DWORD CNetConnection::ThreadBody(void* self) {
  static_cast<CNetConnection*>(self)->Work();
  return 0;
}

void CNetConnection::Work() {
  w32::MSG m{};
  w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_NOREMOVE);
  if (!CreatePeerWindow()) return;
  w32::SetEvent(readyEvent_);
  for (;;) {
    const DWORD why = w32::MsgWaitForMultipleObjects(1, &stopEvent_, 0, w32::INFINITE, w32::QS_ALLINPUT);
    if (why == w32::WAIT_OBJECT_0) break;
    while (view::PeekMessageA(&m, nullptr, 0, 0, w32::PM_REMOVE)) view::DispatchMessageA(&m);
  }
  // What lives on this thread ends here: the lookup, the timers, the window.
  if (lookup_ != nullptr) w32::WSACancelAsyncRequest(lookup_);
  lookup_ = nullptr;
  StopTimer(kConnectTimer, connectTimer_);
  StopTimer(kRequestTimer, requestTimer_);
  DeletePeerWindow();
}

void CNetConnection::Done() {
  if (done_) return;
  done_ = true;
  Closing = true;
  if (thread_ != nullptr) {
    w32::SetEvent(stopEvent_);
    w32::WaitForSingleObject(thread_, w32::INFINITE);
    w32::CloseHandle(thread_);
    thread_ = nullptr;
  }
  if (socket_ != w32::INVALID_SOCKET) {
    w32::closesocket(socket_);
    socket_ = w32::INVALID_SOCKET;
  }
  if (stopEvent_ != nullptr) w32::CloseHandle(stopEvent_);
  if (readyEvent_ != nullptr) w32::CloseHandle(readyEvent_);
  stopEvent_ = readyEvent_ = nullptr;
  FreeList<CMessageListElem>(received_);
  FreeList<CMessageListElem>(toSend_);
  sendBuffer_.clear();
  if (lockMade_) {
    w32::DeleteCriticalSection(&lock_);
    lockMade_ = false;
  }
  view::CEventHandler::Done();
}

void CNetConnection::ConnectTo(DWORD port, const char* host) {
  port_ = port;
  rtbase::StrAssign(sizeof host_ - 1, host_, host != nullptr ? DWORD(std::strlen(host)) : 0, host ? host : "");
  w32::PostMessageW(GetHWnd(), kMsgConnConnect, 0, 0);
}

bool CNetConnection::Queue(std::vector<std::uint8_t> message, bool readRequest) {
  if (!lockMade_ || Closing.load() || GetHWnd() == nullptr) return false;
  auto* e = new CMessageListElem;
  e->Data = std::move(message);
  w32::EnterCriticalSection(&lock_);
  toSend_.Append(e);
  w32::LeaveCriticalSection(&lock_);
  w32::PostMessageW(GetHWnd(), kMsgConnSend, readRequest ? 1 : 0, 0);
  return true;
}

void CNetConnection::TakeReceived(vlist::CList& into) {
  if (!lockMade_) return;
  w32::EnterCriticalSection(&lock_);
  while (!received_.IsEmpty()) {
    vlist::CListElem* e = received_.first;
    received_.current = e;
    received_.Remove();
    into.Append(e);
  }
  w32::LeaveCriticalSection(&lock_);
}

void CNetConnection::Post(qk::UINT msg, qk::WPARAM wParam) {
  w32::PostMessageW(driverWindow_, msg, wParam, qk::LPARAM(serial_));
}

void CNetConnection::StartTimer(qk::UINT_PTR id, bool& running) {
  w32::SetTimer(GetHWnd(), id, timeout_, nullptr);
  running = true;
}

void CNetConnection::StopTimer(qk::UINT_PTR id, bool& running) {
  if (!running) return;
  w32::KillTimer(GetHWnd(), id);
  running = false;
}

BOOL CNetConnection::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  result = 0;
  switch (msg) {
    case kMsgConnStart:
      if (socket_ != w32::INVALID_SOCKET) {
        if (serverSide_)
          w32::WSAAsyncSelect(socket_, GetHWnd(), kMsgConnSocket, w32::FD_READ | w32::FD_WRITE | w32::FD_CLOSE);
        else
          w32::WSAAsyncSelect(socket_, GetHWnd(), kMsgConnConnected, w32::FD_CONNECT);
      }
      return 1;
    case kMsgConnConnect:
      ConnectStep();
      return 1;
    case kMsgConnResolved:
      if (qk::UINT_PTR(wParam) == qk::UINT_PTR(lookup_)) Resolved(lParam);
      return 1;
    case kMsgConnSocket: {
      const DWORD event = w32::WSAGETSELECTEVENT(lParam);
      const DWORD error = w32::WSAGETSELECTERROR(lParam);
      if ((event & w32::FD_CLOSE) != 0) {
        // A reset ends the connection as a close does, with its error.
        ReportError(error != 0 ? error : kClosedByPeer);
      } else if (error == 0 && (event & (w32::FD_READ | w32::FD_WRITE)) != 0 && !Closing.load()) {
        Receive();
      }
      return 1;
    }
    case kMsgConnSend: {
      TNetMessageHeader sent;
      if (SendOne(sent) && wParam != 0) ReadRequestSent(sent);
      return 1;
    }
    case kMsgConnConnected:
      StopTimer(kConnectTimer, connectTimer_);
      if (w32::WSAGETSELECTERROR(lParam) == 0) {
        connectSucceeded_ = true;
        w32::PostMessageW(driverWindow_, kMsgServerConnected, qk::WPARAM(socket_), lParam);
      } else {
        Post(kMsgConnectFailed, 0);
      }
      return 1;
    case w32::WM_TIMER:
      if (wParam == kRequestTimer && requestTimer_) {
        // The timer also fires for a deadline that a later answer moved on.
        if (!ArmRequestTimer()) return 1;
        StopTimer(kRequestTimer, requestTimer_);
        outstanding_.clear();
        Log(kLogDetails, kRequestTimerText);
        Post(kMsgReadTimeout, 0);
        return 1;
      }
      if (wParam == kConnectTimer && connectTimer_) {
        StopTimer(kConnectTimer, connectTimer_);
        if (!Connected.load()) {
          Log(kLogDetails, kConnectTimerText);
          // A lookup still under way is withdrawn: its answer would come too late.
          if (lookup_ != nullptr) w32::WSACancelAsyncRequest(lookup_);
          lookup_ = nullptr;
          Post(kMsgConnectFailed, 0);
        }
        return 1;
      }
      return 0;
    default: return 0;
  }
}

// --- Connecting -------------------------------------------------------------------------------

void CNetConnection::ConnectStep() {
  Log(kLogSteps, (kDoConnectText + std::string(host_)).c_str());
  peer_ = {};
  peer_.sin_family = w32::AF_INET;
  peer_.sin_port = w32::htons(w32::u_short(port_ & 0xFFFF));
  const w32::u_long dotted = w32::inet_addr(host_);
  if (dotted != w32::INADDR_NONE) {
    peer_.sin_addr.s_addr = dotted;
    Connect();
    return;
  }
  // A name: the lookup answers on this window; the connect timer bounds the
  // wait for it as it bounds the connect.
  lookup_ = w32::WSAAsyncGetHostByName(GetHWnd(), kMsgConnResolved, host_, lookupBuffer_, sizeof lookupBuffer_);
  if (lookup_ == nullptr) {
    Log(kLogDetails, (kLookupErrorText + std::to_string(w32::WSAGetLastError())).c_str());
    Post(kMsgConnectFailed, 0);
    return;
  }
  if (!connectTimer_) StartTimer(kConnectTimer, connectTimer_);
}

void CNetConnection::Resolved(qk::LPARAM reply) {
  lookup_ = nullptr;
  const DWORD error = w32::WSAGETASYNCERROR(reply);
  const auto* host = reinterpret_cast<const w32::hostent*>(lookupBuffer_);
  if (error != 0) {
    StopTimer(kConnectTimer, connectTimer_);
    Log(kLogDetails, (kLookupErrorText + std::to_string(error)).c_str());
    Post(kMsgConnectFailed, 0);
    return;
  }
  if (host->h_addr_list == nullptr || host->h_addr_list[0] == nullptr) {
    StopTimer(kConnectTimer, connectTimer_);
    Log(kLogDetails, kNoAddressText);
    Post(kMsgConnectFailed, 0);
    return;
  }
  std::memcpy(&peer_.sin_addr.s_addr, host->h_addr_list[0], sizeof peer_.sin_addr.s_addr);
  Connect();
}

void CNetConnection::Connect() {
  if (w32::connect(socket_, reinterpret_cast<const w32::sockaddr*>(&peer_), sizeof peer_) == 0) {
    Log(kLogSteps, (kDoConnectedText + AddressText(peer_)).c_str());
    StopTimer(kConnectTimer, connectTimer_);
    connectSucceeded_ = true;
    w32::PostMessageW(driverWindow_, kMsgServerConnected, qk::WPARAM(socket_),
                      w32::WSAMAKESELECTREPLY(w32::FD_CONNECT, 0));
    return;
  }
  const int error = w32::WSAGetLastError();
  if (error == w32::WSAEWOULDBLOCK) {
    if (!connectTimer_) {
      Log(kLogDetails, kSetTimerText);
      StartTimer(kConnectTimer, connectTimer_);
    }
    return;
  }
  StopTimer(kConnectTimer, connectTimer_);
  Log(kLogSteps, (kDoConnectErrorText + AddressText(peer_)).c_str());
  Log(kLogSteps, (kDoConnectErrorCodeText + std::to_string(error)).c_str());
  Post(kMsgConnectFailed, 0);
}

// --- Receiving and sending --------------------------------------------------------------------

void CNetConnection::Receive() {
  bool queued = false;
  for (;;) {
    w32::u_long waiting = 0;
    if (w32::ioctlsocket(socket_, w32::FIONREAD, &waiting) == w32::SOCKET_ERROR) {
      ReportError(DWORD(w32::WSAGetLastError()));
      break;
    }
    if (waiting == 0) break;
    // Parts of a frame are gathered as they arrive: every read lets the
    // socket announce the next data.
    const std::size_t wanted = receiver_.Wanted();
    const int take = int(waiting < wanted ? waiting : wanted);
    const int got = w32::recv(socket_, reinterpret_cast<char*>(receiver_.Space()), take, 0);
    if (got == w32::SOCKET_ERROR) {
      ReportError(DWORD(w32::WSAGetLastError()));
      break;
    }
    if (got == 0) break;
    lastHeard_ = w32::GetTickCount();
    const CFrameReceiver::TResult r = receiver_.Commit(std::size_t(got));
    if (r == CFrameReceiver::frBad) {
      WriteLogLine(kBadFrameText);
      ReportError(kClosedByPeer);
      break;
    }
    if (r == CFrameReceiver::frMessage) {
      auto* e = new CMessageListElem;
      e->Data = receiver_.TakeMessage();
      if (!serverSide_) AnswerArrived(e->Header());
      w32::EnterCriticalSection(&lock_);
      received_.Append(e);
      w32::LeaveCriticalSection(&lock_);
      queued = true;
    }
  }
  if (!queued) return;
  if (serverSide_) {
    Post(kMsgPeerReceived, 0);
  } else {
    ArmRequestTimer();
    Post(kMsgServerReceived, 0);
  }
}

DWORD CNetConnection::SilentFor() const { return w32::GetTickCount() - lastHeard_.load(); }

void CNetConnection::ReadRequestSent(const TNetMessageHeader& request) {
  outstanding_.push_back({request.First, request.Type, w32::GetTickCount()});
  if (!requestTimer_) ArmRequestTimer();
}

void CNetConnection::AnswerArrived(const TNetMessageHeader& answer) {
  if (answer.Kind != mkData) return;
  // The answer has the request's first channel and, from a conforming
  // server, its type; an answer of another type still ends its request.
  auto match = outstanding_.end();
  for (auto it = outstanding_.begin(); it != outstanding_.end(); ++it) {
    if (it->First != answer.First) continue;
    if (it->Type == answer.Type) {
      match = it;
      break;
    }
    if (match == outstanding_.end()) match = it;
  }
  if (match != outstanding_.end()) outstanding_.erase(match);
}

bool CNetConnection::ArmRequestTimer() {
  if (outstanding_.empty()) {
    StopTimer(kRequestTimer, requestTimer_);
    return false;
  }
  const DWORD waited = w32::GetTickCount() - outstanding_.front().SentAt;
  const bool passed = waited >= timeout_;
  // SetTimer on a running timer sets its new period; a deadline that has
  // passed fires at the timer's next turn.
  w32::SetTimer(GetHWnd(), kRequestTimer, passed ? kPassedDeadlineMs : timeout_ - waited, nullptr);
  requestTimer_ = true;
  return passed;
}

bool CNetConnection::SendOne(TNetMessageHeader& header) {
  if (Closing.load()) return false;
  w32::EnterCriticalSection(&lock_);
  auto* e = static_cast<CMessageListElem*>(toSend_.first);
  std::size_t size = 0;
  if (e != nullptr) {
    toSend_.current = e;
    toSend_.Remove();
    size = MessageSize(e->Data);
    header = e->Header();
    if (size > sendBuffer_.size()) size = sendBuffer_.size();
    std::memcpy(sendBuffer_.data(), e->Data.data(), size);
  }
  w32::LeaveCriticalSection(&lock_);
  if (e == nullptr) return false;
  delete e;
  // The whole message goes out, or the framing would be lost.
  std::size_t sent = 0;
  while (sent < size) {
    const int n = w32::send(socket_, reinterpret_cast<const char*>(sendBuffer_.data() + sent), int(size - sent), 0);
    if (n != w32::SOCKET_ERROR) {
      sent += std::size_t(n);
      continue;
    }
    const int error = w32::WSAGetLastError();
    if (error == w32::WSAEWOULDBLOCK && w32::WaitForSingleObject(stopEvent_, kSendRetryMs) == w32::WAIT_TIMEOUT)
      continue;
    if (error != w32::WSAEWOULDBLOCK) {
      WriteLogLine(kSendErrorText);
      ReportError(DWORD(error));
    }
    return false;
  }
  return true;
}

void CNetConnection::ReportError(DWORD code) {
  // One report a connection: later events of a closing socket add nothing.
  if (Closing.exchange(true)) return;
  Post(serverSide_ ? kMsgPeerClosed : kMsgServerClosed, qk::WPARAM(code));
}

}  // namespace qknetdrv
