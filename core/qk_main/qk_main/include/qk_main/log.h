// Run-time errors and the message log, as every module reaches them.
//
// RuntimeError and its variants register a fatal run-time error of a
// running application: it is logged, reported to the administration
// service and the application is stopped, with an error box afterwards;
// the text "system.StopApplication" only stops it. The one exception is
// the error of an expression whose remote procedure call failed (the
// server is lost, silent or refused the call): it is logged, and the
// application runs on. AddLogMessage,
// AddLogError, AddLogSystem and AddLogDebug add an entry to the log
// window's informative, error, system or debug list (the first argument
// nonzero: with a time stamp). With a project manager installed
// (qk_main/project.h) all of them go to it (RegisterRuntimeError,
// RegisterLogMessage), which queues what other threads send and writes it
// on the GUI thread in call order; entries without a log window (PLog) are
// dropped there. Without a manager they go to the core's log sink, an
// in-memory list that its reader (a test, a host without a project)
// empties with TakeLogEntries, which also counts stop requests.
//
// Threads: every function here is safe from any thread.
#pragma once

#include <string>
#include <vector>

#include "qk/types.h"
#include "rtbase/str.h"

namespace qk_expr {
class CExpressionEngine;
}

namespace qk_main {

using qk::DWORD;

class CProjectElement;

// Kinds of log entries, one list of the log window each.
enum TLogKind : DWORD {
  lkMessage = 0,
  lkError = 1,
  lkSystem = 2,
  lkDebug = 3,
};
// The longest log text and run-time error name kept (highest indices);
// longer texts are cut.
inline constexpr DWORD kLogTextHigh = 511;
inline constexpr DWORD kRuntimeNameHigh = 128;

// The texts of the log and of run-time errors hold at most `chars`
// characters and always a terminator behind them (arrays of chars + 1
// places); what does not fit is cut.
inline void AssignText(DWORD chars, char* dst, DWORD high, const char* src) {
  rtbase::StrAssign(chars - 1, dst, high, src != nullptr ? src : "");
  dst[chars] = 0;
}
inline void AppendText(DWORD chars, char* dst, DWORD high, const char* src) {
  rtbase::StrAppend(chars - 1, dst, high, src != nullptr ? src : "");
  dst[chars] = 0;
}

// Severity of an entry made by RuntimeError in the sink.
inline constexpr DWORD kLogRuntimeError = 1;
// Flags of the sink's entries of the other lists (AddLogMessage,
// AddLogSystem, AddLogDebug).
inline constexpr DWORD kLogMessage = 0x100;
inline constexpr DWORD kLogSystem = 0x200;
inline constexpr DWORD kLogDebug = 0x400;

// The text that only stops the application.
inline constexpr char kStopApplication[] = "system.StopApplication";

// The message log window as the project manager writes to it (the window
// itself is the log module's). GUI thread only.
class CLogWindowLink {
 public:
  virtual ~CLogWindowLink() = default;
  // Adds a line to the list of the kind (TLogKind).
  virtual void AddEntry(DWORD kind, bool withTime, const char* text) = 0;
  // After a full stop: a hidden or disabled window is made visible and
  // enabled, and shown.
  virtual void ShowAfterRun() = 0;
  // Empties the list of the kind (TLogKind); a window without lists of
  // its own keeps nothing to empty.
  virtual void ClearEntries(DWORD kind) { (void)kind; }
  // Shows or hides the window (the application's log procedures).
  virtual void ShowWindow() {}
  virtual void HideWindow() {}
};
// The log window; null when there is none (entries are then dropped).
extern CLogWindowLink* PLog;

struct TLogEntry {
  DWORD Flag = 0;                                // severity as the caller gave it
  std::string Text;                              // CP1250
  qk_expr::CExpressionEngine* Engine = nullptr;  // for run-time errors; null otherwise
};

void RuntimeError(qk_expr::CExpressionEngine* engine, DWORD nameHigh, const char* name, DWORD textHigh,
                  const char* text);
// The same with a status code in place of the text.
void RuntimeError2(void* source, DWORD nameHigh, const char* name, DWORD code);
// The error of a project element, with a text or a status code.
void RuntimeErrorPE(CProjectElement* element, DWORD nameHigh, const char* name, DWORD textHigh, const char* text);
void RuntimeErrorPE2(CProjectElement* element, DWORD nameHigh, const char* name, DWORD code);
// The caller of a remote procedure tells how the call ended (this
// thread's latest call): the run-time error raised next on this thread
// after a failed call is that call's expression's, and does not stop the
// application. TakeFailedRemoteCall answers whether the latest call
// failed and forgets it.
void MarkRemoteCall(bool failed);
bool TakeFailedRemoteCall();
void AddLogMessage(DWORD flag, DWORD high, const char* text);
void AddLogError(DWORD flag, DWORD high, const char* text);
void AddLogSystem(DWORD flag, DWORD high, const char* text);
void AddLogDebug(DWORD flag, DWORD high, const char* text);

// With a log window: clear its informative, error, system or debug list, or
// delete that list's log file; without one they do nothing. GUI thread.
void ClearMessageList();
void ClearErrorList();
void ClearSystemList();
void ClearDebugList();
void DeleteMessageFile();
void DeleteErrorFile();
void DeleteSystemFile();
void DeleteDebugFile();

// The sink's entries logged since the last call, oldest first.
std::vector<TLogEntry> TakeLogEntries();
// Stop requests the sink counted since the last call.
DWORD TakeStopRequests();

// What the sink does: the project manager's base operations and the
// functions above without a manager use them.
void SinkLogMessage(DWORD kind, DWORD flag, DWORD high, const char* text);
void SinkRuntimeError(void* source, DWORD nameHigh, const char* name, DWORD textHigh, const char* text);

}  // namespace qk_main
