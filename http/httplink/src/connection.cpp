// One client connection: its thread and window, the messages of its
// window, reading, receiving a request body, sending the answer and
// drawing a GET body from the content source, keep-alive, the idle timer
// and the abuse guard.
#include <algorithm>
#include <cstring>

#include "httplink/server.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "w32/message.h"
#include "w32/sync.h"
#include "w32/thread.h"
#include "w32/timer.h"
#include "w32/winsock.h"

namespace httplink {

namespace {

constexpr DWORD kWakeMask = 255;  // every kind of queue input
constexpr char kLastChunk[] = "\r\n0\r\n\r\n";  // the data chunk's end, then the last chunk
constexpr DWORD kChunkEndBytes = 2;
constexpr char kHackAttempt[] = "HTTPD: hack attempt from ";

w32::SOCKET Sock(TSocket s) { return static_cast<w32::SOCKET>(s); }

}  // namespace

CHTTPConnection::CHTTPConnection() : RecvBuffer{}, SendBuffer{} {}

bool CHTTPConnection::Start(TSocket listenSocket, w32::HWND serverWindow, CDataSource* source, DWORD idleMs,
                            DWORD keptAliveMs) {
  // The end is reported to the server's window: a connection without one
  // is never started.
  DataSource = source;  // owned from here on, also when the start fails
  if (!serverWindow || !source) return false;
  w32::WSADATA data{};
  SocketsHeld = w32::WSAStartup(kWinsockVersion, &data) == 0;
  if (!SocketsHeld) return false;
  CloseEvent = w32::CreateEventW(nullptr, 0, 0, nullptr);
  if (!CloseEvent) return false;
  ListenSocket = listenSocket;
  ServerWindow = serverWindow;
  IdleTimeoutMs = idleMs;
  KeptAliveTimeoutMs = keptAliveMs;
  DWORD id = 0;
  Thread = w32::CreateThread(nullptr, 0, &CHTTPConnection::ThreadBody, this, 0, &id);
  return Thread != nullptr;
}

DWORD CHTTPConnection::ThreadBody(void* self) {
  static_cast<CHTTPConnection*>(self)->Run();
  return 0;
}

void CHTTPConnection::Run() {
  w32::NameHelperThread("httplink connection");
  bool ok = CreatePeerWindow() != 0;
  w32::MSG m{};
  w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_NOREMOVE);
  if (ok) {
    w32::sockaddr_in peer{};
    int length = sizeof(peer);
    w32::SOCKET s = w32::accept(Sock(ListenSocket), reinterpret_cast<w32::sockaddr*>(&peer), &length);
    ok = s != w32::INVALID_SOCKET;
    if (ok) {
      Socket = s;
      PeerAddress = w32::ntohl(peer.sin_addr.s_addr);
    }
  }
  if (ok) {
    // Small answers go out at once instead of waiting for the client's
    // acknowledgement of the previous segment.
    const int on = 1;
    w32::setsockopt(Sock(Socket), w32::IPPROTO_TCP, w32::TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  }
  if (ok) ok = w32::WSAAsyncSelect(Sock(Socket), GetHWnd(), kMsgSocket, w32::FD_READ | w32::FD_WRITE | w32::FD_CLOSE) == 0;
  if (ok) {
    ArmTimer(IdleTimeoutMs);
    ArmDeadline(kHeaderTimeoutMs);
    for (;;) {
      const DWORD why = rtbase::MsgWait(1, &CloseEvent, w32::INFINITE, kWakeMask, w32::MWMO_INPUTAVAILABLE);
      if (why == w32::WAIT_OBJECT_0) break;
      while (view::PeekMessageA(&m, nullptr, 0, 0, w32::PM_REMOVE)) view::DispatchMessageA(&m);
    }
  }
  Finish();
}

void CHTTPConnection::Finish() {
  // A body that was still being drawn is closed first, so that the content
  // source always sees OpenGet ... CloseGet before Cleanup.
  if (BodyPending) {
    BodyPending = false;
    DataSource->CloseGet();
  }
  if (DataSource) DataSource->Cleanup();
  if (Socket != kNoSocket) w32::closesocket(Sock(Socket));
  Socket = kNoSocket;
  StopTimer();
  StopDeadline();
  // The window goes with its thread; destroyed here, its handle is never
  // taken for another connection's window.
  DeletePeerWindow();
  // The server may free this connection as soon as the message is posted.
  w32::PostMessageW(ServerWindow, kMsgEnded, 0, reinterpret_cast<LPARAM>(this));
}

bool CHTTPConnection::CloseRequested() {
  if (closing_) return true;
  if (CloseEvent && w32::WaitForSingleObject(CloseEvent, 0) == w32::WAIT_OBJECT_0) {
    closing_ = true;
    w32::SetEvent(CloseEvent);  // the look took the signal: give it back to the loop
  }
  return closing_;
}

void CHTTPConnection::RequestClose() {
  closing_ = true;
  w32::SetEvent(CloseEvent);
}

void CHTTPConnection::ArmTimer(DWORD ms) {
  w32::SetTimer(GetHWnd(), kIdleTimer, ms, nullptr);
  TimerArmed = true;
}

void CHTTPConnection::StopTimer() {
  if (!TimerArmed) return;
  w32::KillTimer(GetHWnd(), kIdleTimer);
  TimerArmed = false;
}

void CHTTPConnection::ArmDeadline(DWORD ms) {
  w32::SetTimer(GetHWnd(), kDeadlineTimer, ms, nullptr);
  deadlineArmed_ = true;
}

void CHTTPConnection::StopDeadline() {
  if (!deadlineArmed_) return;
  w32::KillTimer(GetHWnd(), kDeadlineTimer);
  deadlineArmed_ = false;
}

BOOL CHTTPConnection::ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const bool closing = CloseRequested();
  if (msg == w32::WM_TIMER && wParam == kIdleTimer) {
    StopTimer();
    RequestClose();
  } else if (msg == w32::WM_TIMER && wParam == kDeadlineTimer) {
    StopDeadline();
    RequestClose();
  } else if (msg == kMsgSocket) {
    const w32::WORD event = w32::WSAGETSELECTEVENT(lParam);
    if (event == w32::FD_READ) {
      if (!closing) {
        StopTimer();
        if (Sending) ReadDeferred = true;
        else Read();
      }
    } else if (event == w32::FD_WRITE) {
      StopTimer();
      if (Sending) SendStep();
    } else if (event == w32::FD_CLOSE) {
      RequestClose();
      result = 0;
      return 1;
    } else {
      result = 0;
      return 1;
    }
    if (!TimerArmed) ArmTimer(IdleTimeoutMs);
  } else if (msg == kMsgRead) {
    if (!closing) {
      ReadDeferred = false;
      StopTimer();
      Read();
    }
    if (!TimerArmed) ArmTimer(IdleTimeoutMs);
  } else {
    return view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result);
  }
  result = 0;
  return 1;
}

void CHTTPConnection::Read() {
  w32::u_long waiting = 0;
  if (w32::ioctlsocket(Sock(Socket), w32::FIONREAD, &waiting) != 0 || waiting == 0) {
    // Nothing new: what a pipelining client sent behind the last request
    // still waits in the buffer.
    if (RecvCount > 0 && !Posting && !Putting && !discarding_) Parse();
    return;
  }
  const DWORD room = kBufferFill - std::min(RecvCount, kBufferFill);
  const int n = w32::recv(Sock(Socket), RecvBuffer + RecvCount, static_cast<int>(room), 0);
  if (n == w32::SOCKET_ERROR) return;  // the next notification tries again
  if (discarding_) return;
  RecvCount += static_cast<DWORD>(n);
  if (Posting || Putting) {
    ReceiveBody();
    return;
  }
  Parse();
}

void CHTTPConnection::ReceiveBody() {
  const DWORD expected = static_cast<DWORD>(Request.ContentLength);
  if (RecvCount < expected) {
    if (RecvCount > 0) {
      Request.ContentLength -= static_cast<std::int32_t>(RecvCount);
      if (Posting) DataSource->Post(RecvBuffer, RecvCount);
      else DataSource->Put(RecvBuffer, RecvCount);
      RecvCount = 0;
    }
    return;
  }
  if (Posting) DataSource->Post(RecvBuffer, expected);
  else DataSource->Put(RecvBuffer, expected);
  // What follows the body waits for the next read notification.
  std::memmove(RecvBuffer, RecvBuffer + expected, RecvCount - expected);
  RecvCount -= expected;
  if (Posting) {
    DataSource->ClosePost(kURIHigh, Request.URI);
    Posting = false;
  } else {
    DataSource->ClosePut();
    Putting = false;
  }
  Respond();
}

void CHTTPConnection::AbuseGuard() {
  RecvCount = 0;
  RequestClose();
  char text[kLogMessageHigh + 1];
  w32::in_addr address{w32::htonl(PeerAddress)};
  rtbase::StrConcat(kLogMessageHigh, text, sizeof(kHackAttempt) - 1, kHackAttempt, 15, w32::inet_ntoa(address));
  DataSource->LogMessage(kLogMessageHigh, text);
}

void CHTTPConnection::SendStep() {
  for (;;) {
    int sent = 0;
    if (SendCount > 0) {
      sent = w32::send(Sock(Socket), SendBuffer, static_cast<int>(SendCount), 0);
      if (sent == w32::SOCKET_ERROR) {
        if (w32::WSAGetLastError() == static_cast<int>(w32::WSAEWOULDBLOCK)) {
          Sending = true;  // FD_WRITE resumes
          // A client that takes nothing more is not waited for without end.
          if (!deadlineArmed_) ArmDeadline(kSendStallTimeoutMs);
        } else {
          RequestClose();
        }
        break;
      }
      // The client takes the answer: its bound starts again.
      if (sent > 0 && deadlineArmed_) ArmDeadline(kSendStallTimeoutMs);
    }
    if (static_cast<DWORD>(sent) < SendCount) {
      // Only part was taken: the rest is offered at once. The socket then
      // takes more or refuses with WSAEWOULDBLOCK, and only that refusal
      // brings FD_WRITE back; waiting for FD_WRITE after a partial send
      // would wait for ever.
      std::memmove(SendBuffer, SendBuffer + sent, SendCount - static_cast<DWORD>(sent));
      SendCount -= static_cast<DWORD>(sent);
      Sending = true;
      continue;
    }
    SendCount = 0;
    if (BodyPending) {
      DWORD count = 0;
      const bool last = DataSource->Get(SendBuffer, kGetCapacity, &count);
      SendCount = std::min(count, kGetCapacity);
      if (last) {
        BodyPending = false;
        DataSource->CloseGet();
      }
      continue;
    }
    if (chunkedBody_) {
      // The CR LF behind the data chunk, when one went out, then the last chunk.
      const DWORD skip = chunkOpen_ ? 0 : kChunkEndBytes;
      Append(kLastChunk + skip, sizeof(kLastChunk) - 1 - skip);
      chunkedBody_ = chunkOpen_ = false;
      Request.ChunkedFlags &= ~kChunkedAccepted;
      continue;
    }
    // The answer is complete.
    StopDeadline();
    if (KeptAlive()) {
      ArmTimer(KeptAliveTimeoutMs);
      Request.Reset();
      closeAfter_ = false;
      // A pipelined request behind this one is read next.
      if (RecvCount > 0) ReadDeferred = true;
    } else {
      RequestClose();
    }
    Sending = false;
    break;
  }
  if (!Sending && ReadDeferred) w32::PostMessageW(GetHWnd(), kMsgRead, 0, 0);
}

void CHTTPConnection::Done() {
  if (Thread) {
    if (w32::WaitForSingleObject(Thread, 0) == w32::WAIT_TIMEOUT) {
      w32::SetEvent(CloseEvent);
      view::EnterDispatchLoop();
      for (;;) {
        const DWORD why = rtbase::MsgWait(1, &Thread, w32::INFINITE, kWakeMask, 0);
        if (why == w32::WAIT_OBJECT_0) break;
        w32::MSG m{};
        while (view::PeekMessageA(&m, nullptr, 0, 0, w32::PM_REMOVE)) view::DispatchMessageA(&m);
      }
      view::LeaveDispatchLoop();
    }
    w32::CloseHandle(Thread);
    Thread = nullptr;
  }
  if (CloseEvent) {
    w32::CloseHandle(CloseEvent);
    CloseEvent = nullptr;
  }
  Request.Reset();
  if (DataSource) {
    void* block = DataSource;
    rtbase::StorageFree(block);
    DataSource = nullptr;
  }
  if (SocketsHeld) {
    w32::WSACleanup();
    SocketsHeld = false;
  }
  view::CEventHandler::Done();
}

}  // namespace httplink
