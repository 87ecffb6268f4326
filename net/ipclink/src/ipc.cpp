// IPC channels over batch connections.

#include "ipclink/ipc.h"

#include <chrono>
#include <thread>

#include "ipclink/ipserver.h"
#include "ipclink/netstatus.h"
#include "utilkit/storage_new.h"

namespace ipclink {

using namespace vnet;

DWORD OpenIPCChannel(DWORD flags, DWORD streamClass, DWORD streamParameter,
                     const w32::sockaddr_in& address, CCipherer* cipherer, CAuthorizer* authorizer,
                     w32::HWND window, qk::UINT message, w32::HANDLE event,
                     CBatchConnection*& connection) {
  connection = nullptr;
  if ((flags & (ocServer | ocRegisterPort)) == (ocServer | ocRegisterPort)) {
    DWORD r = RunIPCServer(true, 0, nullptr);
    if (r != 0) {
      StopIPCServer();
      return r;
    }
    r = RegisterIPServerPort(w32::ntohs(address.sin_port), lsStream, nullptr, 0, nullptr);
    if (r != 0) return r;
  }

  CBatchConnection* c = utilkit::StorageNew<CBatchConnection>();
  DWORD initFlags;
  DWORD events;
  if (flags & ocAsynchronous) {
    initFlags = ifConnect | ifLargeThread;
    events = NotifyBit(neConnected) | NotifyBit(neReady) | NotifyBit(neReceived) |
             NotifyBit(neTerminated);
  } else {
    initFlags = ifConnect | ifBlockingConnect | ifLargeThread;
    events = NotifyBit(neReady) | NotifyBit(neReceived) | NotifyBit(neTerminated);
  }
  DWORD setOptions;
  if (flags & ocCopying) {
    setOptions = 0;
    events |= NotifyBit(neWritten);
  } else {
    setOptions = coZeroCopy;
    events |= NotifyBit(neSent);
  }
  if (flags & ocCipher) setOptions |= coCipher;

  // The receivers are set before the connection starts: its first events
  // may come from its own thread before Init has returned here.
  c->SetNotifyParameters(events, window, message, event);
  DWORD r = c->Init(nullptr, streamClass, streamParameter, initFlags, nullptr, &address, setOptions,
                    coSelfRelease, cipherer, authorizer);
  if (r == 0 || (r == 10035 && (flags & ocAsynchronous))) {
    connection = c;
    return r;
  }
  c->Done();
  vwthread::ReleaseStorage(c);
  return r;
}

DWORD OpenLocalIPCChannel(DWORD flags, DWORD streamClass, DWORD streamParameter, DWORD port,
                          CCipherer* cipherer, CAuthorizer* authorizer, w32::HWND window,
                          qk::UINT message, w32::HANDLE event, CBatchConnection*& connection) {
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_port = w32::htons(static_cast<w32::u_short>(port));
  a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  return OpenIPCChannel(flags, streamClass, streamParameter, a, cipherer, authorizer, window,
                        message, event, connection);
}

DWORD CloseIPCChannel(DWORD flags, CBatchConnection*& connection) {
  if (connection != nullptr) {
    CBatchConnection* c = connection;
    connection = nullptr;
    // An accepted connection may still be set up in the server's thread.
    c->WaitForSetUp();
    // The connection's thread may be handling one of its messages right
    // now, and counted messages (a deferred termination, timer requests)
    // may wait for it. End the connection first (the socket closes, so no
    // notification acts any more) and let its thread finish those; only
    // then is the connection taken apart here, after it has left its thread
    // (an end its thread has not taken down by then is taken down there).
    if (!(c->options & coSelfRelease) && !(c->flags.load() & vwthread::wfFinalized)) {
      c->Terminate(foClose, true, false);
      if (!c->InOwnThread()) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (c->CheckPendingMessage() && std::chrono::steady_clock::now() < end)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    c->Done();
    vwthread::ReleaseStorage(c);
  }
  if (flags & ccStopServer) StopIPCServer();
  return 0;
}

}  // namespace ipclink
