// Run-time errors and the application's error log.
//
// RuntimeError registers a fatal run-time error of a running application:
// it is logged (unless it is the plain stop request "system.StopApplication")
// and the application is asked to stop; with a project manager installed
// (qk_main/project.h) it goes to the manager instead. AddLogError adds an
// entry to the error log, AddLogMessage one to the message log (its entries
// carry kLogMessage in their flag). Until the project manager takes them over, both write to the
// core's log sink, an in-memory list that its reader (a test, a host)
// empties with TakeLogEntries, and count stop requests.
//
// Threads: every operation is safe from any thread (one lock).
#pragma once

#include <string>
#include <vector>

#include "qk/types.h"

namespace qk_expr {
class CExpressionEngine;
}

namespace qk_main {

using qk::DWORD;

// Severity of an entry made by RuntimeError.
inline constexpr DWORD kLogRuntimeError = 1;
// Flag of the entries of the message log (AddLogMessage).
inline constexpr DWORD kLogMessage = 0x100;

// The text that only stops the application.
inline constexpr char kStopApplication[] = "system.StopApplication";

struct TLogEntry {
  DWORD Flag = 0;                                // severity as the caller gave it
  std::string Text;                              // CP1250
  qk_expr::CExpressionEngine* Engine = nullptr;  // for run-time errors; null otherwise
};

void RuntimeError(qk_expr::CExpressionEngine* engine, DWORD nameHigh, const char* name, DWORD textHigh,
                  const char* text);
void AddLogError(DWORD flag, DWORD high, const char* text);
void AddLogMessage(DWORD flag, DWORD high, const char* text);

// The entries logged since the last call, oldest first.
std::vector<TLogEntry> TakeLogEntries();
// Stop requests made by RuntimeError since the last call.
DWORD TakeStopRequests();

}  // namespace qk_main
