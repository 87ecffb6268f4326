// The sql instrument, class "sql" of vi_query: an instrument that opens a
// data source (a file data source of the driver manager), keeps the
// predefined commands and recordsets of its section, runs SQL directly or
// on a worker, and shows the data source's tables, views and opened
// recordsets in its results sheet (CSQLSheet, vi_query/sql_sheet.h), which
// fills its rectangle inside a data container; the application hears of
// it through 13 event procedures and drives it through 79 procedures.
// Also here: the job record (TSQLJob) and the worker that runs it
// (RunSQLJob), the hidden window that takes the worker's completion back
// to the GUI thread (CSQLEventHandler), the debug trace (CTraceItem,
// AddTrace, FlushTrace) and the SQL error report (ReportSQLError).
//
// Ownership: the instrument owns its connection (a new one replaces it
// when an asynchronous open completes), the command and recordset
// definitions, the look settings, the trace items and the event handler;
// the sheet (which owns the opened recordsets) and its container belong to
// the view tree once the container is registered, the instrument keeps
// the two pointers. The password is held in the instrument and its
// connection only: it reaches no trace, log or error text. A job belongs to the procedure
// that made it, to the worker once StartJob succeeded, and to the GUI
// thread once posted; the completion frees it with what it holds. An
// instrument that ends while its job runs cancels the job's statement and
// waits for it a moment; a job still running then is left to its worker,
// which owns the instrument's connection from there on, frees both when
// its statement ends and tells nobody.
// Threads: jobs run on a worker thread each, one at a time per instrument
// (busy bit 0); the worker touches only what its job holds (a new
// connection, a new recordset, or the instrument's connection, which the
// GUI thread leaves alone while the busy bit is set) and never traces.
// Everything else runs on the GUI thread. The trace lock guards the two
// trace lists and nothing else.
// Errors: a failed job is reported through ReportSQLError, whose events
// the application hears (OnError, then 2001 when the link is gone).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_vinst/instrument.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "utilkit/textscan.h"
#include "views/vgr.h"
#include "views/view.h"
#include "vi_odbc/command.h"
#include "vi_odbc/odbc.h"
#include "w32/sync.h"

namespace vdata {
class CDataContainer;
}

namespace vi_query {

using qk::BYTE;
using qk::DWORD;

class CSQLInstrument;
class CSQLSheet;
struct TSqlCall;

// The class words.
inline constexpr DWORD kSqlViewOptions = 0x40400;
inline constexpr DWORD kSqlSystemEvents = 0xFF8F1;
inline constexpr DWORD kSqlSystemMethods = 0x1E85;
// The shared contexts: the instrument's own context starts from 15, the
// colour record from 12 with the font of 27.
inline constexpr std::uint32_t kOwnContextKind = 15;
inline constexpr std::uint32_t kColorContextKind = 12;
inline constexpr std::uint32_t kFontContextKind = 27;
// The data container's mode word.
inline constexpr DWORD kContainerMode = 12;
// The default rectangle.
inline constexpr qk::INT kDefaultWidth = 150, kDefaultHeight = 100;
// Highest indexes of the section's texts.
inline constexpr DWORD kPathHigh = 259;
inline constexpr DWORD kLoginHigh = 79;
inline constexpr DWORD kSignatureHigh = 31;
inline constexpr DWORD kDeclaredHigh = 79;
inline constexpr DWORD kDatabaseNameHigh = 259;
// The message buffer the sheet's settings readers and writers get.
inline constexpr DWORD kSettingsMessageHigh = 511;
// look bits.
enum : DWORD { lkTreeView = 1u << 0, lkNumberView = 1u << 1, lkColumnView = 1u << 2 };
// options bits.
enum : DWORD {
  opShowTable = 1u << 0, opShowView = 1u << 1, opExpandTree = 1u << 2, opRButtonMenu = 1u << 3,
  opRowSelect = 1u << 4, opColumnSelect = 1u << 5, opCellSelect = 1u << 6,
};
// The settings file's own section and key.
inline constexpr char kQkSqlSection[] = "qk sql";
inline constexpr char kQkSqlNameKey[] = "name";
// A recordset's look is the section of this prefix and its name.
inline constexpr char kSheetSectionPrefix[] = "sheet ";
inline constexpr DWORD kSectionNameHigh = 511;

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
inline constexpr DWORD kErrBrowseDatabase = 2;
inline constexpr DWORD kErrOpenRecordset = 3;
inline constexpr DWORD kErrExecute = 4;
inline constexpr DWORD kErrMoveFirst = 5;
inline constexpr DWORD kErrMovePrev = 6;
inline constexpr DWORD kErrMoveNext = 7;
inline constexpr DWORD kErrMoveLast = 8;
inline constexpr DWORD kErrMoveNumber = 9;
inline constexpr DWORD kErrSetData = 10;
inline constexpr DWORD kErrRequery = 11;
inline constexpr DWORD kErrCreateMDB = 101;
inline constexpr DWORD kErrCompactMDB = 102;
inline constexpr DWORD kErrRepairMDB = 103;
// The events, in the order of their ids.
enum : int {
  evOpenDatabase, evCloseDatabase, evExecuteCommand, evOpenRecordset, evCloseRecordset, evRequery, evTableSelect,
  evQuerySelect, evRecordsetSelect, evRowSelect, evCellSelect, evColumnSelect, evError, kEventCount,
};
inline constexpr std::int32_t kNoEvent = -1;
// An event's signature and parameter names.
struct TSqlProcedureRecord {
  const char* Signature;
  const char* Names;
};
extern const TSqlProcedureRecord kEventRecords[kEventCount];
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
  // Kinds 2 to 4: the connection the statement runs on, the instrument's
  // (the job's own once the instrument left the job).
  vi_odbc::CODBC* Connection = nullptr;
  bool OwnsConnection = false;
  // Where the worker and the instrument meet, under Lock: the worker's end
  // (its completion posted) and the instrument that left the job.
  std::mutex Lock;
  std::condition_variable EndSignal;
  bool Ended = false;
  bool Left = false;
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
  char DataSourceFile[kPathHigh + 1] = {};
  DWORD DataSourceConst = qk_vinst::kLiteralConst;
  char UserName[kLoginHigh + 1] = {};
  DWORD UserNameConst = qk_vinst::kLiteralConst;
  char Password[kLoginHigh + 1] = {};
  DWORD PasswordConst = qk_vinst::kLiteralConst;
  DWORD Look = 0;
  std::int32_t CellEffect = 1;
  DWORD QueryOptions = 0;
  char SettingsFile[kPathHigh + 1] = {};
  DWORD SettingsFileConst = qk_vinst::kLiteralConst;
  // Of vi_odbc::CCommand and vi_odbc::CRecordset, in source order.
  vlist::CBList Commands;
  vlist::CBList RecordsetDefinitions;
  vgr::TGContext Colors;
  vi_odbc::CODBC* Connection = nullptr;
  CSQLSheet* Sheet = nullptr;
  vdata::CDataContainer* Container = nullptr;
  DWORD Busy = 0;
  // The job under way (busy bit 0), null when none.
  TSQLJob* RunningJob = nullptr;
  vscan::CTextScanner LookSettings;
  CSQLEventHandler EventHandler;
  w32::CRITICAL_SECTION TraceLock;
  qk::BYTE Debug = 0;
  vlist::CList TraceList;
  vlist::CList ErrorTraceList;
  std::int32_t EventIds[kEventCount];

  CSQLInstrument();
  ~CSQLInstrument() override;

  // --- The base's operations, in its order ---------------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void InitInstrument() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void Finalize(bool failure) override;
  // Rule 16: the keywords; 18, 19: the command and recordset blocks; 20:
  // the colours.
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  // Kind 0: index 0 the data source file, 1 the settings file (259
  // characters into out); everything else false.
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;
  // Debug messages (kind 2) go to the core's debug log.
  void AddLogMessage(DWORD kind, bool flag, DWORD high, const char* text) override;

  // Every default back (the seven steps), the sheet cleared when it exists.
  void SetDefaults();
  // The instrument takes the rectangle; a new sheet in a new container
  // fills it. True.
  bool CreateSheet(const view::TRect& rect, DWORD errHigh, char* errBuf);
  bool ReadCommandBlock(DWORD high, char* err, bool recordsets);
  bool ReadColorsBlock(DWORD high, char* err);
  // A predefined command or recordset of the name (exact, 127 characters).
  vi_odbc::CCommand* FindCommand(DWORD high, const char* name);
  vi_odbc::CRecordset* FindRecordsetDefinition(DWORD high, const char* name);
  // A recordset's look in the look settings (section "sheet " + name).
  void ReadRecordsetSettings(DWORD high, const char* name);
  void WriteRecordsetSettings(DWORD high, const char* name);
  void DeleteRecordsetSettings(DWORD high, const char* name);
  // The path of a file the application names: the located file, else (new)
  // where a new one goes, else the text.
  std::string LocatePath(const char* text, bool forNewFile);

  void AddTrace(DWORD labelHigh, const char* label, DWORD textHigh, const char* text, bool toErrorList);
  void AddTraceDString(DWORD labelHigh, const char* label, const utilkit::TDStringA* text, bool toErrorList);
  void FlushTrace();
  void ReportSQLError(DWORD code);

  // The events (nothing when the application wrote no such procedure).
  void CallOnOpenDatabase();
  void CallOnCloseDatabase(DWORD high, const char* name);
  void CallOnExecuteCommand(DWORD high, const char* name);
  void CallOnOpenRecordset(DWORD high, const char* name);
  void CallOnCloseRecordset(DWORD high, const char* name);
  void CallOnRequery(DWORD high, const char* name);
  void CallOnTableSelect(DWORD high, const char* name);
  void CallOnQuerySelect(DWORD high, const char* name);
  void CallOnRecordsetSelect(DWORD high, const char* name);
  void CallOnRowSelect(DWORD high, const char* name, DWORD row);
  void CallOnCellSelect(DWORD high, const char* name, DWORD row, DWORD column);
  void CallOnColumnSelect(DWORD high, const char* name, DWORD columnHigh, const char* column, DWORD index);
  void CallOnError(DWORD code, DWORD high, const char* text);

 private:
  // The procedures (procedures.cpp, recordset_procedures.cpp,
  // sheet_procedures.cpp); the first two answer whether they ran the call.
  void RunProcedure(DWORD id, qk_def::TValue* a, qk_def::TValue* result);
  bool RunRecordsetProcedure(TSqlCall& c);
  bool RunSheetProcedure(TSqlCall& c);
  void RunDatabaseProcedure(TSqlCall& c);
  // After a connection was opened: the sheet and OnOpenDatabase, else the
  // sheet cleared and the SQL error report with the code.
  void OpenedOrReport(bool ok, DWORD code);
  void TraceSql(TSqlCall& c, const char* label, const utilkit::TDStringA* sql, bool ok);
  // The open recordset of the call's first argument, else OnError 1002
  // (null).
  vi_odbc::CRecordset* OpenRecordsetOf(TSqlCall& c, const std::string& name);
  // The sheet rebuilt from the connection and its look read, after a
  // connection opened.
  void DatabaseOpened();
  void ApplyOwnColors();
  void NameLookSettings();
  void CompleteJob(TSQLJob* job);
  // At the end: the job under way given up (above); the job whose
  // completion was posted meanwhile, for the caller to free once the
  // window is gone, else null.
  TSQLJob* LeaveJob();
  void TraceJob(const char* label, const TSQLJob& job);
  // Runs the event's procedure with the arguments; a failure is the
  // run-time error with the instrument's name.
  void CallEvent(int event, qk_def::TValue* arguments, DWORD count);
  void CallNameEvent(int event, DWORD high, const char* name);
  void ClearTraceList(vlist::CList& list, bool write);
};

}  // namespace vi_query
