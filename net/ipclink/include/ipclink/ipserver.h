// The IP server of a process: the worker that owns the process's listening
// sockets. Each listening port is registered with a connection creator;
// accepting clients, reading datagrams and the lifetimes of listening
// sockets run in the server's thread.
//
// A connection made by a creator is the creator's from then on: the server
// initialises it and never releases it (a failed initialisation ends it
// with a termination report, connection.h). When accepting fails for lack
// of resources (descriptors, buffers, memory) the listening socket is left
// alone and accepting is tried again on a timer, while the connections the
// process has go on being served.
#pragma once

#include "ipclink/creator.h"
#include "ipclink/wthread.h"
#include "qk/types.h"
#include "utilkit/list.h"
#include "w32/sync.h"
#include "w32/winsock.h"

namespace vnet {

using qk::DWORD;

inline constexpr DWORD lsStream = 1;
inline constexpr DWORD lsDatagram = 2;

// Timer of the server's window that retries accepting, and its period. The
// identifiers of lifetime timers count up from 1 and stay below it.
inline constexpr DWORD kAcceptRetryTimer = 0x80000000;
inline constexpr DWORD kAcceptRetryMilliseconds = 200;

class CIPServer;

class CListenSocket : public vlist::CListElem {
 public:
  DWORD port = 0;  // host order; 0 until the system chose one
  CConnectionCreator* creator = nullptr;
  w32::SOCKET socket = w32::INVALID_SOCKET;
  DWORD type = lsStream;
  DWORD lifetime = 0;  // milliseconds; 0 and 0xFFFFFFFF: none
  DWORD timerId = 0;
  qk::UINT_PTR platformTimer = 0;
  bool acceptRetry = false;  // accepting failed for lack of resources (server's thread)

  // Stops its timer on the server's window and closes its socket.
  void Done(CIPServer* server);
};

class CIPServer : public vwthread::CWorker {
 public:
  vlist::CList listenSockets;  // guarded by listLock
  CConnectionCreator* defaultCreator = nullptr;
  DWORD nextTimerId = 1;
  w32::CRITICAL_SECTION listLock{};

  CIPServer();
  ~CIPServer() override;

  DWORD Init(DWORD initFlags);
  void Done() override;
  bool ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  void ThreadFinalize() override;

  // Opens a listening socket of the type (lsStream, lsDatagram) on port (0:
  // a port the system chooses). 0, 10048 when this server has that port and
  // type already, or the platform's error. Any thread.
  DWORD RegisterPort(DWORD port, DWORD type, CConnectionCreator* creator, DWORD lifetime,
                     w32::SOCKET* socketOut);
  void ForgetPort(DWORD port, DWORD type);
  void ForgetSocket(w32::SOCKET socket);
  // By socket, or (socket INVALID_SOCKET) by port and type; lock held by the caller.
  bool SearchListenSocket(w32::SOCKET socket, DWORD port, DWORD type, CListenSocket*& out);

  // Accepts one client; a failure for lack of resources arranges a retry.
  virtual void Accept(CListenSocket* ls);
  virtual void Readable(CListenSocket* ls);
  virtual void SocketClosed(CListenSocket* ls);

  // The port a listen socket of this server holds (0 when none): for
  // callers that registered port 0.
  DWORD PortOfSocket(w32::SOCKET socket);

 private:
  CConnectionCreator* DefaultCreator();
  // Notes that accepting on ls is to be tried again and starts the timer.
  void ScheduleAcceptRetry(CListenSocket* ls);
  void RetryAccepts();
  bool retryTimerRunning = false;  // server's thread
  void Unlink(CListenSocket* ls);
};

// The address listening sockets are bound to: every local address (the
// default), or one interface, such as the loopback interface for tests.
void SetListenAddress(w32::in_addr address);

}  // namespace vnet

namespace ipclink {

using qk::DWORD;

DWORD RegisterIPServerPort(DWORD port, DWORD type, vnet::CConnectionCreator* creator, DWORD lifetime,
                           w32::SOCKET* socketOut);
void ForgetIPServerPort(DWORD port, DWORD type);
void ForgetIPServerSocket(w32::SOCKET socket);
// With run true the process's server (created with the flags when there is
// none) is given out; 0.
DWORD RunIPCServer(bool run, DWORD initFlags, vnet::CIPServer** server);
// Destroys the process's server; stops the sockets when this module
// started them.
void StopIPCServer();

}  // namespace ipclink
