// The database scheduler: the application's scheduler when the history
// database is part of the system. Beside the scheduler's work it connects
// the databases of the application's archive and alarm sections when the
// application is initialised (a failure stops the start), starts a write
// pass after every action and after every round of alarm confirmations,
// hands alarm events and confirmations of alarmed expressions to their
// alarm tables, and disconnects at the end.
//
// Ownership: nothing beyond the scheduler's. Threads: GUI thread only.
// Errors: Initialize answers the server's connection result with its text.
#pragma once

#include "qk_sys/scheduler.h"

namespace qk_db {

using qk::DWORD;

class CDBScheduler : public qk_sys::CScheduler {
 public:
  void Action(DWORD reasons) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void Finalize(bool failure) override;
  void StartDENotifying(DWORD kind, bool flag, void* data) override;
  void DENotifyData(DWORD kind, qk_expr::CDataElement* element, void* data) override;
  void DENotified(DWORD kind) override;
};

}  // namespace qk_db
