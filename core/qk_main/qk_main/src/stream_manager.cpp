// The project's remote-data stream manager.
#include "qk_main/stream_manager.h"

#include "ipclink/netstatus.h"
#include "ipclink/wthread.h"
#include "utilkit/storage_new.h"
#include "qk_ipc/records.h"
#include "qk_rcomm/server.h"
#include "qk_serv/users.h"
#include "w32/errors.h"

namespace qk_main {

// Draws a new random id on each call, so the identity that ProjectStreamIdentity reports belongs
// to this initialization and not to the project.
DWORD CProjectStreamManager::Init(CProjectManager* owner) {
  Owner = owner;
  Reserved = 0;
  qk_ipc::TUniqueId id = qk_ipc::undefUniqueId;
  qk_ipc::CreateRandomUniqueId(&id);
  return qk_ipc::CStreamManager::Init(id, kProjectStreamClass);
}

// The base class makes the connection and chooses its options; this override only decides on
// authorization. The decision is taken per connection, by whether a user manager exists at that
// moment.
DWORD CProjectStreamManager::CreateConnection(DWORD port, DWORD peerPort, const w32::sockaddr_in& peerAddress,
                                              vnet::CConnection*& connection, DWORD& setOptions,
                                              DWORD& clearOptions, DWORD& streamParameter,
                                              vnet::CCipherer*& cipherer, vnet::CAuthorizer*& auth) {
  const DWORD r = qk_adp::CADPStreamManager::CreateConnection(port, peerPort, peerAddress, connection, setOptions,
                                                              clearOptions, streamParameter, cipherer, auth);
  // After a failure the options stay as the base call left them.
  if (r == 0) {
    if (qk_serv::GetUserManager() != nullptr)
      setOptions |= vnet::coAuthorization;
    else
      clearOptions |= vnet::coAuthorization;
  }
  return r;
}

// This class opens no socket of its own, so it refuses with the same code
// StartProjectStreamListening gives for a null manager.
DWORD CProjectStreamManager::StartListening(DWORD) { return w32::WSAENOTSOCK; }

void CProjectStreamManager::StopListening() {}

DWORD NewProjectStreamManager(CProjectManager* owner, CProjectStreamManager*& out) {
  // Stays null unless Init succeeds, so a caller never sees a half-made manager. On success the
  // caller owns it and ends it with EndProjectStreamManager.
  out = nullptr;
  // The remote-data server: it listens once the application's settings
  // are compiled.
  CProjectStreamManager* manager = utilkit::StorageNew<qk_rcomm::CServerStreamManager>();
  const DWORD status = manager->Init(owner);
  if (status != 0) {
    // The same Done and release pair as in EndProjectStreamManager, without StopListening because
    // nothing has begun to listen yet.
    manager->Done();
    vwthread::ReleaseStorage(manager);
    return status;
  }
  out = manager;
  return 0;
}

// The implicit conversion to the base needs the full class definition, which this file includes.
// Null stays null.
qk_adp::CADPStreamManager* ProjectStreamManagerBase(CProjectStreamManager* manager) { return manager; }

// The order matters: listening stops first, Done follows, and the storage goes last because both
// calls still use the object. The caller's pointer is cleared, so a second call does nothing.
void EndProjectStreamManager(CProjectStreamManager*& manager) {
  if (manager == nullptr) return;
  manager->StopListening();
  manager->Done();
  vwthread::ReleaseStorage(manager);
  manager = nullptr;
}

qk_ipc::TUniqueId ProjectStreamIdentity(CProjectStreamManager* manager) {
  return manager != nullptr ? manager->ownerId : qk_ipc::undefUniqueId;
}

DWORD StartProjectStreamListening(CProjectStreamManager* manager, DWORD port) {
  return manager != nullptr ? manager->StartListening(port) : w32::WSAENOTSOCK;
}

DWORD ProjectStreamListenPort(CProjectStreamManager* manager) {
  // Zero stands for no manager.
  return manager != nullptr ? manager->ListeningPort() : 0;
}

void StopProjectStreamListening(CProjectStreamManager* manager) {
  if (manager != nullptr) manager->StopListening();
}

}  // namespace qk_main
