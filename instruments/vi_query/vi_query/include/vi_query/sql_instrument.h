// The sql instrument's connection work off the GUI thread and its reports:
// the job record (TSQLJob) and the worker that runs it (RunSQLJob), the
// hidden window that takes the worker's completion back to the GUI thread
// (CSQLEventHandler), the debug trace (CTraceItem, AddTrace, FlushTrace)
// and the SQL error report (ReportSQLError) of CSQLInstrument.
//
// Ownership: the instrument owns its connection (a new one replaces it
// when an asynchronous open completes), the recordsets its jobs opened,
// the trace items and the event handler. A job belongs to the procedure
// that made it, to the worker once StartJob succeeded, and to the GUI
// thread once posted; the completion frees it with what it holds.
// Threads: jobs run on a worker thread each, one at a time per instrument
// (busy bit 0); the worker touches only what its job holds (a new
// connection, a new recordset, or the instrument's connection, which the
// GUI thread leaves alone while the busy bit is set) and never traces.
// Everything else runs on the GUI thread. The trace lock guards the two
// trace lists and nothing else.
// Errors: a failed job is reported through ReportSQLError, whose events
// the application hears (OnError, then 2001 when the link is gone).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_vinst/instrument.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "views/view.h"
#include "vi_odbc/command.h"
#include "vi_odbc/odbc.h"
#include "w32/sync.h"

namespace vi_query {

using qk::DWORD;

class CSQLInstrument;

// Job kinds.
enum : std::uint32_t { jkOpenDatabase = 1, jkOpenRecordset = 2, jkExecute = 3, jkExecuteCommand = 4 };
// The worker's message to the hidden window, and the framework event the
// window turns it into.
inline constexpr qk::UINT kJobDoneMessage = 17024;
inline constexpr std::uint32_t kJobEventKind = 8192;
inline constexpr std::uint32_t kJobEventCode = 17000;
// Busy word bits.
inline constexpr DWORD bsJobRunning = 0x1;
// Codes of the SQL error report.
inline constexpr DWORD kErrOpenDatabase = 1;
inline constexpr DWORD kErrOpenRecordset = 3;
inline constexpr DWORD kErrExecute = 4;
// The events, in the order of their ids.
enum : int {
  evOpenDatabase, evCloseDatabase, evExecuteCommand, evOpenRecordset, evCloseRecordset, evRequery, evTableSelect,
  evQuerySelect, evRecordsetSelect, evRowSelect, evCellSelect, evColumnSelect, evError, kEventCount,
};
inline constexpr std::int32_t kNoEvent = -1;
inline constexpr DWORD kJobTextHigh = 255;

// A job: what the starting procedure gives, what the worker answers.
struct TSQLJob {
  CSQLInstrument* Instrument = nullptr;
  bool Result = false;
  std::uint32_t Kind = 0;
  // Kind 1: the data source path; 2: the recordset's name; 3 and 4: the
  // command's label.
  char Text1[kJobTextHigh + 1] = {};
  // Kind 1: the user name and the password (held for the connection only).
  char Text2[kJobTextHigh + 1] = {};
  char Text3[kJobTextHigh + 1] = {};
  // Kinds 2 to 4: the SQL (its marks as "?" of the driver) and the texts
  // they bind; owned.
  utilkit::TDStringA* SQL = nullptr;
  std::vector<std::string> Parameters;
  // Kind 1: the new connection; kind 2: the new recordset (both owned
  // until the completion puts them in place).
  vi_odbc::CODBC* NewConnection = nullptr;
  vi_odbc::CRecordset* NewRecordset = nullptr;
  w32::HWND Window = nullptr;
};

// Frees the job and what it still holds (wiping the password).
void FreeJob(TSQLJob* job);
// The worker's routine: runs the job, posts it to the job's window; 0.
DWORD RunSQLJob(void* job);

class CSQLEventHandler : public view::CEventHandler {
 public:
  // Keeps the instrument and creates the hidden window.
  void Attach(CSQLInstrument* instrument);
  // Hands the job to a new worker; false (the job still the caller's)
  // when no thread could be started.
  bool StartJob(TSQLJob* job);
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;

 private:
  CSQLInstrument* instrument_ = nullptr;
};

class CTraceItem : public vlist::CListElem {
 public:
  utilkit::TDStringA* Label = nullptr;
  utilkit::TDStringA* Text = nullptr;
};

class CSQLInstrument : public qk_vinst::CInstrument {
 public:
  vi_odbc::CODBC* Connection = nullptr;
  // The recordsets the application opened, in opening order.
  vlist::CBList Recordsets;
  DWORD Busy = 0;
  CSQLEventHandler EventHandler;
  w32::CRITICAL_SECTION TraceLock;
  qk::BYTE Debug = 0;
  vlist::CList TraceList;
  vlist::CList ErrorTraceList;
  std::int32_t EventIds[kEventCount];

  CSQLInstrument();
  ~CSQLInstrument() override;
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Debug messages (kind 2) go to the core's debug log.
  void AddLogMessage(DWORD kind, bool flag, DWORD high, const char* text) override;

  void AddTrace(DWORD labelHigh, const char* label, DWORD textHigh, const char* text, bool toErrorList);
  void AddTraceDString(DWORD labelHigh, const char* label, const utilkit::TDStringA* text, bool toErrorList);
  void FlushTrace();
  void ReportSQLError(DWORD code);

  void CallOnOpenDatabase();
  void CallOnOpenRecordset(DWORD high, const char* name);
  void CallOnExecuteCommand(DWORD high, const char* name);
  void CallOnError(DWORD code, DWORD high, const char* text);

 private:
  void CompleteJob(TSQLJob* job);
  void TraceJob(const char* label, const TSQLJob& job);
  // Runs the event's procedure with the arguments; a failure is the
  // run-time error with the instrument's name.
  void CallEvent(int event, qk_def::TValue* arguments, DWORD count);
  void ClearTraceList(vlist::CList& list, bool write);
};

}  // namespace vi_query
