// Statements under way: each connection's running statement, its cancel
// from another thread, and the mark that has a stop signal cancel it, so
// that a statement that holds the GUI thread or a job's worker never holds
// a stop.
#include "odbc_internal.h"
#include "running.h"

namespace vi_odbc {

CRunningStatement::CRunningStatement(CODBC& connection, void* statement) : connection_(connection) {
  {
    std::lock_guard<std::mutex> hold(connection_.runningLock_);
    connection_.running_ = statement;
  }
  // The statement is given up at once when a stop signal came before.
  stopWatch_ = std::make_unique<view::CStopSignalWatch>([this] { connection_.CancelRunning(); });
}

CRunningStatement::~CRunningStatement() {
  stopWatch_.reset();
  std::lock_guard<std::mutex> hold(connection_.runningLock_);
  connection_.running_ = nullptr;
}

void CODBC::CancelRunning() {
  std::lock_guard<std::mutex> hold(runningLock_);
  if (running_ != nullptr) SQLCancel(running_);
}

}  // namespace vi_odbc
