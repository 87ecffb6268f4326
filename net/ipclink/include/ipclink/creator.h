// Connection creators: the object registered with a listening port of the
// IP server that makes the connection of every accepted client (stream
// ports) or reads the datagrams (datagram ports). Subsystems derive their
// own creators; the base makes plain connections.
#pragma once

#include <atomic>

#include "ipclink/wthread.h"
#include "qk/types.h"
#include "w32/winsock.h"

namespace vnet {

using qk::DWORD;

class CAuthorizer;
class CCipherer;
class CConnection;

class CConnectionCreator : public vwthread::CWorker {
 public:
  // Registers the creator with the default dispatcher; the large thread
  // class when the flags name none.
  DWORD Init(DWORD initFlags);

  // Makes the connection for a client accepted on `port` (host order) from
  // peerPort (host order) and peerAddress. A non-zero result closes the
  // client's socket. The base makes a plain CConnection with no options
  // changed.
  virtual DWORD CreateConnection(DWORD port, DWORD peerPort, const w32::sockaddr_in& peerAddress,
                                 CConnection*& connection, DWORD& setOptions, DWORD& clearOptions,
                                 DWORD& streamParameter, CCipherer*& cipherer,
                                 CAuthorizer*& authorizer);
  // A datagram waits on socket; the base reads up to 4 bytes and drops them.
  virtual DWORD DatagramReceived(DWORD port, w32::SOCKET socket);
  // A listening socket's lifetime ended (the socket is about to be closed).
  virtual void SocketClosed(DWORD port, DWORD type, w32::SOCKET socket);
  // A connection with coNotifyManager whose manager this is has ended.
  virtual void ConnectionTerminated(CConnection* connection, DWORD reason, DWORD error,
                                    bool afterError);
  // Returns once no termination report is inside this creator but those
  // the calling thread is making: a creator about to go calls it after its
  // connections have let go of it (a report that let go of the creator
  // from inside still runs in it until it returns).
  void WaitForReports();

  // Termination reports inside the creator (counted by the connections).
  std::atomic<int> reportsUnderWay{0};
};

}  // namespace vnet
