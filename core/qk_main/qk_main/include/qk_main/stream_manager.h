// The project's remote-data stream manager: the remote-data stream
// manager of the network layer with the project manager as its owner. Its
// own listening does nothing: the remote-data server of the runtime
// services derives from it and listens for remote clients. Connections it
// accepts ask remote clients to authorise themselves exactly when the
// running application defines users.
//
// The network layer's stream header and the project element header cannot
// share a translation unit (both name an alarm-event type): include this
// header only where no project element is needed.
//
// Ownership: the project manager owns it. Threads: Init on the GUI thread;
// CreateConnection on the network threads. Errors: status codes.
#pragma once

#include "qk_net/adpstream.h"

namespace qk_main {

using qk::DWORD;

class CProjectManager;

// The stream class of the project's remote-data streams.
inline constexpr vnet::TStreamClass kProjectStreamClass = 10;

class CProjectStreamManager : public qk_adp::CADPStreamManager {
 public:
  CProjectManager* Owner = nullptr;
  DWORD Reserved = 0;

  // Stores the owner and starts the base with a random unique id.
  DWORD Init(CProjectManager* owner);
  // The base's connection; then authorisation is switched on when a user
  // manager exists and off otherwise.
  DWORD CreateConnection(DWORD port, DWORD peerPort, const w32::sockaddr_in& peerAddress,
                         vnet::CConnection*& connection, DWORD& setOptions, DWORD& clearOptions,
                         DWORD& streamParameter, vnet::CCipherer*& cipherer, vnet::CAuthorizer*& auth) override;
  // Listens nowhere: WSAENOTSOCK.
  virtual DWORD StartListening(DWORD port);
  virtual void StopListening();
  // The port it listens on (0: none).
  virtual DWORD ListeningPort() const { return 0; }
};

// Made and initialised with its owner (on failure nothing is left), told
// to stop listening, ended (also declared in qk_main/project_manager.h).
DWORD NewProjectStreamManager(CProjectManager* owner, CProjectStreamManager*& out);
void StopProjectStreamListening(CProjectStreamManager* manager);
DWORD StartProjectStreamListening(CProjectStreamManager* manager, DWORD port);
DWORD ProjectStreamListenPort(CProjectStreamManager* manager);
void EndProjectStreamManager(CProjectStreamManager*& manager);

}  // namespace qk_main
