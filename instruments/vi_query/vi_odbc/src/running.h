// The mark of a statement under way on a connection, for the sources of
// the ODBC classes: made before the driver runs the statement, ended
// before the statement is freed or handed out. While it lives, the
// connection's CancelRunning and a stop signal cancel the statement.
// Threads: the thread that runs the statement makes and ends it.
#pragma once

#include <memory>

#include "views/vstop.h"

namespace vi_odbc {

class CODBC;

class CRunningStatement {
 public:
  CRunningStatement(CODBC& connection, void* statement);
  ~CRunningStatement();
  CRunningStatement(const CRunningStatement&) = delete;
  CRunningStatement& operator=(const CRunningStatement&) = delete;

 private:
  CODBC& connection_;
  std::unique_ptr<view::CStopSignalWatch> stopWatch_;
};

}  // namespace vi_odbc
