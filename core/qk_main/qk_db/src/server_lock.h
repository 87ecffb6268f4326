// The server's lock for a scope: the one lock of the history database,
// taken only when there is a server (tests build tables without one).
#pragma once

#include "qk_db/server.h"
#include "w32/sync.h"

namespace qk_db::detail {

class CServerLock {
public:
  CServerLock() {
    if (PDBServer) w32::EnterCriticalSection(&PDBServer->Lock);
  }
  ~CServerLock() {
    if (PDBServer) w32::LeaveCriticalSection(&PDBServer->Lock);
  }
  CServerLock(const CServerLock&) = delete;
  CServerLock& operator=(const CServerLock&) = delete;
};

} // namespace qk_db::detail
