#include "ipclink/ipserver.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "ipclink/connection.h"
#include "ipclink/netstatus.h"
#include "ipclink/sockstart.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "w32/timer.h"

namespace vnet {

namespace {
std::atomic<w32::u_long> g_listenAddress{w32::INADDR_ANY};  // network order

// Errors of accept that leave the client waiting until resources come back.
bool LackOfResources(DWORD error) { return error == w32::WSAEMFILE || error == w32::WSAENOBUFS; }

void ReleaseListenSocket(CListenSocket* ls, CIPServer* server) {
  ls->Done(server);
  void* p = ls;
  rtbase::StorageFree(p);
}
}  // namespace

void SetListenAddress(w32::in_addr address) { g_listenAddress.store(address.s_addr); }

void CListenSocket::Done(CIPServer* server) {
  if (platformTimer != 0 && server != nullptr && server->Hwnd() != nullptr) {
    w32::KillTimer(server->Hwnd(), timerId);
  }
  platformTimer = 0;
  if (socket != w32::INVALID_SOCKET) {
    w32::closesocket(socket);
    socket = w32::INVALID_SOCKET;
  }
}

CIPServer::CIPServer() { w32::InitializeCriticalSection(&listLock); }

CIPServer::~CIPServer() { w32::DeleteCriticalSection(&listLock); }

DWORD CIPServer::Init(DWORD initFlags) {
  if ((initFlags & vwthread::wfThreadClassMask) == 0) initFlags |= vwthread::wfLargeThread;
  return vwthread::CWorker::Init(nullptr, initFlags);
}

CConnectionCreator* CIPServer::DefaultCreator() {
  w32::EnterCriticalSection(&listLock);
  if (defaultCreator == nullptr) {
    CConnectionCreator* c = utilkit::StorageNew<CConnectionCreator>();
    if (c->Init(0) != 0) {
      c->DelayedDoneAndFree(true, true);
    } else {
      defaultCreator = c;
    }
  }
  CConnectionCreator* c = defaultCreator;
  w32::LeaveCriticalSection(&listLock);
  return c;
}

bool CIPServer::SearchListenSocket(w32::SOCKET socket, DWORD port, DWORD type, CListenSocket*& out) {
  for (vlist::CListElem* e = listenSockets.first; e != nullptr; e = e->next) {
    auto* ls = static_cast<CListenSocket*>(e);
    if (socket != w32::INVALID_SOCKET ? ls->socket == socket : (ls->port == port && ls->type == type)) {
      out = ls;
      return true;
    }
  }
  out = nullptr;
  return false;
}

void CIPServer::Unlink(CListenSocket* ls) {
  if (listenSockets.Locate(ls)) listenSockets.Remove();
}

DWORD CIPServer::PortOfSocket(w32::SOCKET socket) {
  w32::EnterCriticalSection(&listLock);
  CListenSocket* ls;
  DWORD port = SearchListenSocket(socket, 0, 0, ls) ? ls->port : 0;
  w32::LeaveCriticalSection(&listLock);
  return port;
}

DWORD CIPServer::RegisterPort(DWORD port, DWORD type, CConnectionCreator* creator, DWORD lifetime,
                              w32::SOCKET* socketOut) {
  if (type != lsStream && type != lsDatagram) return 10022;
  if (creator == nullptr) creator = DefaultCreator();
  if (creator == nullptr) return 87;
  w32::EnterCriticalSection(&listLock);
  CListenSocket* existing;
  if (port != 0 && SearchListenSocket(w32::INVALID_SOCKET, port, type, existing)) {
    w32::LeaveCriticalSection(&listLock);
    return 10048;
  }
  auto* ls = utilkit::StorageNew<CListenSocket>();
  ls->port = port;
  ls->type = type;
  ls->lifetime = lifetime;
  ls->creator = creator;
  // Linked at once, so that a second registration of the port sees it; the
  // server's thread starts the lifetime timer.
  listenSockets.Append(ls);

  DWORD error = 0;
  w32::SOCKET s = w32::socket(w32::AF_INET, type == lsStream ? w32::SOCK_STREAM : w32::SOCK_DGRAM, 0);
  if (s == w32::INVALID_SOCKET) error = static_cast<DWORD>(w32::WSAGetLastError());
  if (error == 0) {
    ls->socket = s;
    w32::sockaddr_in a{};
    a.sin_family = w32::AF_INET;
    a.sin_port = w32::htons(static_cast<w32::u_short>(port));
    a.sin_addr.s_addr = g_listenAddress.load();
    if (w32::bind(s, reinterpret_cast<const w32::sockaddr*>(&a), sizeof a) != 0) {
      error = static_cast<DWORD>(w32::WSAGetLastError());
    }
  }
  if (error == 0 && port == 0) {
    w32::sockaddr_in a{};
    int len = sizeof a;
    if (w32::getsockname(s, reinterpret_cast<w32::sockaddr*>(&a), &len) != 0) {
      error = static_cast<DWORD>(w32::WSAGetLastError());
    } else {
      ls->port = w32::ntohs(a.sin_port);
    }
  }
  if (error == 0 && type == lsStream && w32::listen(s, w32::SOMAXCONN) != 0) {
    error = static_cast<DWORD>(w32::WSAGetLastError());
  }
  if (error == 0 &&
      w32::WSAAsyncSelect(s, Hwnd(), cmSocket, type == lsStream ? w32::FD_ACCEPT : w32::FD_READ) != 0) {
    error = static_cast<DWORD>(w32::WSAGetLastError());
  }
  if (error != 0) {
    Unlink(ls);
    w32::LeaveCriticalSection(&listLock);
    ReleaseListenSocket(ls, this);
    return error;
  }
  w32::LeaveCriticalSection(&listLock);
  if (lifetime != 0 && lifetime != 0xFFFFFFFF) {
    PostDoneSafeMessage(cmSrvLink, 0, reinterpret_cast<qk::LPARAM>(ls));
  }
  if (socketOut != nullptr) *socketOut = s;
  return 0;
}

void CIPServer::ForgetPort(DWORD port, DWORD type) {
  PostDoneSafeMessage(cmSrvForgetPort, type, static_cast<qk::LPARAM>(port));
}

void CIPServer::ForgetSocket(w32::SOCKET socket) {
  PostDoneSafeMessage(cmSrvForgetSocket, 0, static_cast<qk::LPARAM>(socket));
}

bool CIPServer::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  if (vwthread::CWorker::ReceiveMsg(msg, wParam, lParam, result)) return true;
  result = 0;
  switch (msg) {
    case WM_TIMER_: {
      if (wParam == kAcceptRetryTimer) {
        RetryAccepts();
        return true;
      }
      w32::EnterCriticalSection(&listLock);
      CListenSocket* found = nullptr;
      for (vlist::CListElem* e = listenSockets.first; e != nullptr; e = e->next) {
        auto* ls = static_cast<CListenSocket*>(e);
        if (ls->platformTimer != 0 && ls->timerId == wParam) {
          found = ls;
          break;
        }
      }
      if (found != nullptr) Unlink(found);
      w32::LeaveCriticalSection(&listLock);
      if (found == nullptr) {
        w32::KillTimer(Hwnd(), wParam);
        return true;
      }
      SocketClosed(found);
      ReleaseListenSocket(found, this);
      return true;
    }
    case cmSocket: {
      w32::SOCKET s = static_cast<w32::SOCKET>(wParam);
      const DWORD event = w32::WSAGETSELECTEVENT(lParam);
      const DWORD error = w32::WSAGETSELECTERROR(lParam);
      w32::EnterCriticalSection(&listLock);
      CListenSocket* ls;
      bool known = SearchListenSocket(s, 0, 0, ls);
      w32::LeaveCriticalSection(&listLock);
      if (!known) return true;
      if (event != w32::FD_READ && event != w32::FD_ACCEPT) return true;
      if (error != 0) {
        if (ls->type == lsStream) {
          w32::SOCKET c = w32::accept(s, nullptr, nullptr);
          if (c != w32::INVALID_SOCKET) {
            w32::closesocket(c);
          } else if (LackOfResources(static_cast<DWORD>(w32::WSAGetLastError()))) {
            ScheduleAcceptRetry(ls);
          }
        }
        return true;
      }
      if (event == w32::FD_READ) {
        Readable(ls);
      } else {
        Accept(ls);
      }
      return true;
    }
    case cmSrvLink: {
      auto* ls = reinterpret_cast<CListenSocket*>(lParam);
      w32::EnterCriticalSection(&listLock);
      if (listenSockets.Locate(ls)) {
        ls->timerId = nextTimerId++;
        ls->platformTimer = w32::SetTimer(Hwnd(), ls->timerId, ls->lifetime, nullptr);
      }
      w32::LeaveCriticalSection(&listLock);
      return true;
    }
    case cmSrvForgetPort:
    case cmSrvForgetSocket: {
      w32::EnterCriticalSection(&listLock);
      CListenSocket* ls;
      bool found = msg == cmSrvForgetPort
                       ? SearchListenSocket(w32::INVALID_SOCKET, static_cast<DWORD>(lParam),
                                            static_cast<DWORD>(wParam), ls)
                       : SearchListenSocket(static_cast<w32::SOCKET>(lParam), 0, 0, ls);
      if (found) Unlink(ls);
      w32::LeaveCriticalSection(&listLock);
      if (found) ReleaseListenSocket(ls, this);
      return true;
    }
    default:
      return false;
  }
}

void CIPServer::Accept(CListenSocket* ls) {
  w32::sockaddr_in peer{};
  int len = sizeof peer;
  w32::SOCKET s = w32::accept(ls->socket, reinterpret_cast<w32::sockaddr*>(&peer), &len);
  if (s == w32::INVALID_SOCKET) {
    // Out of descriptors or buffers the client keeps waiting: the platform
    // does not report it again, and accepting is retried on the timer.
    if (LackOfResources(static_cast<DWORD>(w32::WSAGetLastError()))) ScheduleAcceptRetry(ls);
    return;
  }
  CConnection* c = nullptr;
  DWORD set = 0, clear = 0, param = 0;
  CCipherer* cipherer = nullptr;
  CAuthorizer* authorizer = nullptr;
  DWORD r = ls->creator->CreateConnection(ls->port, w32::ntohs(peer.sin_port), peer, c, set, clear, param,
                                          cipherer, authorizer);
  if (r != 0 || c == nullptr) {
    w32::closesocket(s);
    if (c != nullptr) c->EndSetUp();  // the creator's, never initialised
    return;
  }
  c->Enter();
  c->socket = s;
  c->Leave();
  // The connection is its creator's: a failed Init ends it with its
  // termination report, and it is not touched here any more.
  c->Init(nullptr, 0, param, ifAccepted, nullptr, &peer, set, clear, cipherer, authorizer);
}

void CIPServer::ScheduleAcceptRetry(CListenSocket* ls) {
  ls->acceptRetry = true;
  if (retryTimerRunning || Hwnd() == nullptr) return;
  retryTimerRunning = w32::SetTimer(Hwnd(), kAcceptRetryTimer, kAcceptRetryMilliseconds, nullptr) != 0;
}

void CIPServer::RetryAccepts() {
  w32::KillTimer(Hwnd(), kAcceptRetryTimer);
  retryTimerRunning = false;
  // The list changes only in this thread, so the listen sockets taken stay
  // valid while they are served (Accept calls the creators, unlocked).
  std::vector<CListenSocket*> due;
  w32::EnterCriticalSection(&listLock);
  for (vlist::CListElem* e = listenSockets.first; e != nullptr; e = e->next) {
    auto* ls = static_cast<CListenSocket*>(e);
    if (!ls->acceptRetry) continue;
    ls->acceptRetry = false;
    due.push_back(ls);
  }
  w32::LeaveCriticalSection(&listLock);
  for (CListenSocket* ls : due) Accept(ls);
}

void CIPServer::Readable(CListenSocket* ls) { ls->creator->DatagramReceived(ls->port, ls->socket); }

void CIPServer::SocketClosed(CListenSocket* ls) { ls->creator->SocketClosed(ls->port, ls->type, ls->socket); }

void CIPServer::ThreadFinalize() {
  w32::EnterCriticalSection(&listLock);
  vlist::CListElem* e;
  while (listenSockets.GetFirst(e)) {
    listenSockets.Remove();
    ReleaseListenSocket(static_cast<CListenSocket*>(e), this);
  }
  w32::LeaveCriticalSection(&listLock);
  vwthread::CWorker::ThreadFinalize();
}

void CIPServer::Done() {
  if (flags.load() & vwthread::wfDone) return;
  CConnectionCreator* c = defaultCreator;
  defaultCreator = nullptr;
  if (c != nullptr) c->DelayedDoneAndFree(true, true);
  vwthread::CWorker::Done();
}

}  // namespace vnet

namespace ipclink {

namespace {
std::mutex g_serverMutex;
vnet::CIPServer* g_server = nullptr;
bool g_startedSockets = false;

vnet::CIPServer* ProcessServer(DWORD initFlags) {
  std::lock_guard<std::mutex> lock(g_serverMutex);
  if (g_server != nullptr) return g_server;
  if (!g_startedSockets) {
    if (vnet::StartupSockets() != 0) return nullptr;
    g_startedSockets = true;
  }
  auto* s = utilkit::StorageNew<vnet::CIPServer>();
  if (s->Init(initFlags) != 0) {
    s->DelayedDoneAndFree(true, true);
    return nullptr;
  }
  g_server = s;
  return s;
}
}  // namespace

DWORD RegisterIPServerPort(DWORD port, DWORD type, vnet::CConnectionCreator* creator, DWORD lifetime,
                           w32::SOCKET* socketOut) {
  vnet::CIPServer* s = ProcessServer(0);
  if (s == nullptr) return 10093;  // WSANOTINITIALISED
  return s->RegisterPort(port, type, creator, lifetime, socketOut);
}

void ForgetIPServerPort(DWORD port, DWORD type) {
  vnet::CIPServer* s = ProcessServer(0);
  if (s != nullptr) s->ForgetPort(port, type);
}

void ForgetIPServerSocket(w32::SOCKET socket) {
  vnet::CIPServer* s = ProcessServer(0);
  if (s != nullptr) s->ForgetSocket(socket);
}

DWORD RunIPCServer(bool run, DWORD initFlags, vnet::CIPServer** server) {
  if (!run) return 0;
  vnet::CIPServer* s = ProcessServer(initFlags);
  if (server != nullptr) *server = s;
  return 0;
}

void StopIPCServer() {
  std::lock_guard<std::mutex> lock(g_serverMutex);
  if (g_server != nullptr) {
    g_server->DelayedDoneAndFree(true, true);
    g_server = nullptr;
  }
  if (g_startedSockets) {
    g_startedSockets = false;
    vnet::CleanupSockets();
  }
}

}  // namespace ipclink
