// The sql instrument's procedures (vi_query/procedures.h): the 79 records,
// their lookup, listing and dispatch, the frame every procedure shares
// (the busy rule, one report at most, the result or "ok", the trace), and
// the database and command procedures. The recordset procedures are in
// recordset_procedures.cpp, the sheet and look procedures in
// sheet_procedures.cpp.
#include "vi_query/procedures.h"

#include <cmath>
#include <cstring>
#include <string>

#include "qk_comp/redirection.h"
#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_net/value.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "vi_frame/reading.h"
#include "vi_odbc/odbc.h"
#include "vi_query/procedure_call.h"
#include "vi_query/sql_sheet.h"
#include "vi_query_/texts.h"
#include "w32/codepage.h"
#include "w32/path.h"

namespace vi_query {

// A row's position is its procedure id: Invoke indexes this table with the id, and the sp
// constants are compared with the same number, so a row cannot be moved or inserted on its own. A
// signature reads name#parameters#result, with & before a by-reference parameter and [ before an
// array. The first kListedProcedures rows are the ones described to callers; from
// "BrowseDatabase#&l" on come the earlier forms, which, ShowQuery aside, hand back their outcome
// in a trailing ok parameter instead of a result.
const TSqlProcedureRecord kProcedureRecords[kProcedureCount] = {
    {"BrowseDatabase##l", ""},
    {"OpenDatabase#sssl#l", "DSN UserName Password Async"},
    {"CloseDatabase#", ""},
    {"Execute#s#l", "SQLCommand"},
    {"ExecCommand#s#l", "CommandId"},
    {"ExecuteAsync#ss#l", "CommandId SQLCommand"},
    {"ExecCommandAsync#s#l", "CommandId"},
    {"GetStream#s&s#l", "SQLCommand, Data"},
    {"OpenRecordset#ss#l", "RecordsetId SQLCommand"},
    {"OpenRecordset#s#l", "RecordsetId"},
    {"OpenRecordsetAsync#ss#l", "RecordsetId SQLCommand"},
    {"OpenRecordsetAsync#s#l", "RecordsetId"},
    {"Requery#s#l", "RecordsetId"},
    {"CloseRecordset#s", "RecordsetId"},
    {"CloseRecordset#sl", "RecordsetId SaveSettings"},
    {"MoveToFirstRecord#s#l", "RecordsetId"},
    {"MoveToPrevRecord#s#l", "RecordsetId"},
    {"MoveToNextRecord#s#l", "RecordsetId"},
    {"MoveToLastRecord#s#l", "RecordsetId"},
    {"MoveToRecordNumber#sn#l", "RecordsetId Record"},
    {"GetDataType#ss&i#l", "RecordsetId ColumnName Type"},
    {"GetDataType#sn&i#l", "RecordsetId ColumnIndex Type"},
    {"GetDataTypeName#ss&s#l", "RecordsetId ColumnName TypeName"},
    {"GetDataTypeName#sn&s#l", "RecordsetId ColumnIndex TypeName"},
    {"GetData#ss&*&l#l", "RecordsetId ColumnName Data Null"},
    {"GetData#sn&*&l#l", "RecordsetId ColumnIndex Data Null"},
    {"GetData#s[s#l", "RecordsetId Data"},
    {"GetData#s[s[l#l", "RecordsetId Data Null"},
    {"SetData#ss*l#l", "RecordsetId ColumnName Data Null"},
    {"SetData#sn*l#l", "RecordsetId ColumnIndex Data Null"},
    {"SetData#s[s#l", "RecordsetId Data"},
    {"SetData#s[s[l#l", "RecordsetId Data Null"},
    {"SetParameter#sn*", "CommandId ParamNumber Value"},
    {"CreateMDB#s#l", "Path"},
    {"CompactMDB#s#l", "Path"},
    {"CompactMDB#ss#l", "SrcPath DstPath"},
    {"RepairMDB#s#l", "Path"},
    {"ShowTable#s", "Name"},
    {"ShowView#s", "Name"},
    {"ShowRecordset#s", "Name"},
    {"SelectRow#n", "Row"},
    {"SelectCell#nn", "Row Column"},
    {"SelectCell#ns", "Row Column"},
    {"SelectColumn#n", "Column"},
    {"SelectColumn#s", "Column"},
    {"GetDatabaseProperty#s&*#l", "Property Value"},
    {"GetColumnProperty#ns&*#l", "Column Property Value"},
    {"GetSheetProperty#s&*#l", "Property Value"},
    {"SetColumnProperty#ns*", "Column Property Value"},
    {"SetColumnProperty#ss*", "Column Property Value"},
    {"SetSheetProperty#s*", "Property Value"},
    {"SetColor#sn", "ColorName Color"},
    {"LoadSheetSettings#s#l", "Path"},
    {"SaveSheetSettings#s#l", "Path"},
    {"Print#", ""},
    {"SetDebug#l", "On"},
    {"BrowseDatabase#&l", "ok"},
    {"OpenDatabase#sss&l", "DSN UserName Password ok"},
    {"Execute#s&l", "SQLCommand ok"},
    {"ExecCommand#s&l", "CommandId ok"},
    {"OpenRecordset#ss&l", "RecordsetId SQLCommand ok"},
    {"OpenRecordset#s&l", "RecordsetId ok"},
    {"Requery#s&l", "RecordsetId ok"},
    {"MoveToFirstRecord#s&l", "RecordsetId ok"},
    {"MoveToPrevRecord#s&l", "RecordsetId ok"},
    {"MoveToNextRecord#s&l", "RecordsetId ok"},
    {"MoveToLastRecord#s&l", "RecordsetId ok"},
    {"MoveToRecordNumber#sn&l", "RecordsetId Record ok"},
    {"ReadData#ss&*&l", "RecordsetId ColumnName Data ok"},
    {"ReadData#sn&*&l", "RecordsetId ColumnIndex Data ok"},
    {"WriteData#ss*&l", "RecordsetId ColumnName Data ok"},
    {"WriteData#sn*&l", "RecordsetId ColumnIndex Data ok"},
    {"CreateMDB#s&l", "Path ok"},
    {"ShowQuery#s", "Name"},
    {"GetDatabaseProperty#s&*&l", "Property Value ok"},
    {"GetColumnProperty#ns&*&l", "Column Property Value ok"},
    {"GetSheetProperty#s&*&l", "Property Value ok"},
    {"LoadSheetSettings#s&l", "Path ok"},
    {"SaveSheetSettings#s&l", "Path ok"},
};

namespace {

using qk_def::TValue;

// An earlier form: the listed procedure it runs as, and its "ok" parameter.
struct TEarlierForm {
  // Id of the listed procedure whose code runs for this form.
  DWORD Listed;
  // Position of the ok parameter counted from 0, or -1 for a form that has none.
  int Ok;
};
// Runs parallel to the last 23 rows of kProcedureRecords: entry n belongs to row kListedProcedures
// + n, so the two tables must change together. For example, ReadData#ss&*&l runs as spGetDataName
// with ok at 3, after RecordsetId at 0, ColumnName at 1 and Data at 2.
const TEarlierForm kEarlierForms[kProcedureCount - kListedProcedures] = {
    {spBrowseDatabase, 0}, {spOpenDatabase, 3}, {spExecute, 1}, {spExecCommand, 1}, {spOpenRecordsetSql, 2},
    {spOpenRecordset, 1}, {spRequery, 1}, {spMoveFirst, 1}, {spMovePrev, 1}, {spMoveNext, 1}, {spMoveLast, 1},
    {spMoveNumber, 2}, {spGetDataName, 3}, {spGetDataIndex, 3}, {spSetDataName, 3}, {spSetDataIndex, 3},
    {spCreateMDB, 1}, {spShowView, -1}, {spGetDatabaseProperty, 2}, {spGetColumnProperty, 3},
    {spGetSheetProperty, 2}, {spLoadSheetSettings, 1}, {spSaveSheetSettings, 1},
};

// Upper bound on the length read from the connection's quote text.
constexpr DWORD kQuoteHigh = 31;

// A file name of the system (either separator, a drive) as the native
// path, in code page 1250 as the drivers' texts are given.
std::string NativeFileName(const std::string& name) { return w32::Utf8ToCp1250(w32::MapPathA(name)); }

}  // namespace

// Maps an earlier form to the procedure that does its work and leaves a listed id as it is. The id
// must be below kProcedureCount, which Invoke checks before a call is built, since the subtraction
// indexes kEarlierForms directly.
DWORD ListedForm(DWORD id) { return id < kListedProcedures ? id : kEarlierForms[id - kListedProcedures].Listed; }

// --- The call's frame ---------------------------------------------------------------------------

TSqlCall::TSqlCall(CSQLInstrument& instrument, DWORD id, TValue* arguments, TValue* result)
    : I(instrument), Id(id), Listed(ListedForm(id)), A(arguments), Result(result),
      OkIndex(id < kListedProcedures ? -1 : kEarlierForms[id - kListedProcedures].Ok) {}

// Converts the argument into a buffer of high + 1 bytes, the extra one for the terminating zero,
// then cuts the string at the first zero so that size() is the text's real length.
std::string TSqlCall::Text(DWORD index, DWORD high) const {
  std::string text(high + 1, '\0');
  qk_expr::ValueToStringEx(A[index], high, text.data(), &I);
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The text returned belongs to the caller, who releases it with DStrAssign(text, nullptr) or hands
// it on, as ExecuteAsync does to its job. A procedure that fetches it before asking Busy() must
// also release it when refused.
utilkit::TDStringA* TSqlCall::DText(DWORD index) const {
  utilkit::TDStringA* text = nullptr;
  qk_expr::ValueToDStringEx(A[index], text, &I);
  return text;
}

// Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. The test is written in the positive so
// that NaN fails it too; NaN and values outside the range give 0, because converting such a double
// to a 32-bit integer is undefined.
std::int32_t TSqlCall::Count(DWORD index) const {
  const double x = qk_expr::ValueToLongRealEx(A[index], &I);
  if (!(x > -2147483648.0 && x < 2147483648.0)) return 0;
  return std::int32_t(std::trunc(x));
}

DWORD TSqlCall::Card(DWORD index) const { return qk_expr::ValueToCard32Ex(A[index], &I); }

bool TSqlCall::Flag(DWORD index) const { return qk_expr::ValueToBooleanEx(A[index], &I) != 0; }

// The argument's plain type. A by-reference argument carries flag bits beside its type, which have
// to be masked off before the result can be compared with vtString or vtBoolean.
DWORD TSqlCall::TypeOf(DWORD index) const {
  const DWORD t = A[index].Type;
  return (t & (qk_expr::kByRefElement | qk_expr::kByRefArray)) != 0 ? t & qk_expr::kByRefTypeMask : t;
}

// Gives the outcome to whichever place the called form has for it: the ok parameter of an earlier
// form, otherwise the result. When ok exists the result is left untouched, so procedures can call
// this without knowing which form was used.
void TSqlCall::Answer(bool ok) {
  if (OkIndex >= 0) qk_expr::AssignValueBooleanEx(&A[OkIndex], ok, &I);
  else if (Result != nullptr) qk_def::SetValueBoolean(Result, ok);
}

void TSqlCall::Trace(const char* label, const std::string& text) {
  I.AddTrace(DWORD(std::strlen(label)), label, DWORD(text.size()), text.c_str(), false);
}

void TSqlCall::TraceResult(bool ok) { Trace("Result:", ok ? "true" : "false"); }

// Raises the error event with the instrument's own text for the code. Failures that come from the
// connection go through ReportSQLError instead; a path should use one of the two, so that a call
// is reported once.
void TSqlCall::Fail(DWORD code) {
  const char* text = vi_query_::ErrorText(code);
  I.CallOnError(code, DWORD(std::strlen(text)), text);
}

// Refuses the call while an asynchronous job runs. It has already reported the error and answered
// false when it returns true, so the caller must do neither again, and must ask only once per call
// because a second refusal would report twice.
bool TSqlCall::Busy() {
  if ((I.Busy & bsJobRunning) == 0) return false;
  Fail(vi_query_::kErrBusy);
  Answer(false);
  return true;
}

// Only writes the error's text to the trace. It raises no event, which is why procedures can use
// it after Fail or Busy has made the report.
void TSqlCall::TraceError(DWORD code) { Trace("Error:", vi_query_::ErrorText(code)); }

// --- Lookup, listing, dispatch ---------------------------------------------------------------------

DWORD CSQLInstrument::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // The base class is asked first, so its methods win over a procedure of the same name. The
  // search below covers all of kProcedureCount, so earlier forms are still found here although
  // DescribeProcedures leaves them out.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return vi_frame::FindProcedure(kProcedureRecords, kProcedureCount, nameHigh, signature, sigHigh, declared);
}

void CSQLInstrument::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  if (flags & qk_vinst::dpEvents)
    for (int i = 0; i < kEventCount; ++i) {
      // An event counts as implemented once it has an id; the others are described only when the
      // flags ask for unimplemented events as well.
      const bool implemented = EventIds[i] != kNoEvent;
      if (!implemented && (flags & qk_vinst::dpUnimplementedEvents) == 0) continue;
      e->Signature(implemented, qk_desc::pekEvent, vi_frame::TextHigh(kEventRecords[i].Signature),
                   kEventRecords[i].Signature, vi_frame::TextHigh(kEventRecords[i].Names), kEventRecords[i].Names);
    }
  // Stops at kListedProcedures, so the earlier forms can be called but are not shown.
  if (flags & qk_vinst::dpMethods)
    for (DWORD i = 0; i < kListedProcedures; ++i)
      e->Signature(true, qk_desc::pekMethod, vi_frame::TextHigh(kProcedureRecords[i].Signature),
                   kProcedureRecords[i].Signature, vi_frame::TextHigh(kProcedureRecords[i].Names),
                   kProcedureRecords[i].Names);
}

// Runs one procedure by id. The return value says whether the call could be made, not whether the
// procedure succeeded: a failed OpenDatabase still returns true here and puts false in its result
// or ok parameter.
bool CSQLInstrument::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  if (errText != nullptr) errText[0] = 0;
  // Ids from kProcedureMethodBase up belong to the base class and must leave before the id is
  // masked to 16 bits below.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  const DWORD id = methodId & 0xFFFF;
  if (id >= kProcedureCount) return false;
  // Points just past the first '#'. For "BrowseDatabase##l" that is '#' and for "Print#" the end
  // of the text, so both take no parameters and accept null arguments; for "Execute#s#l" it is
  // 's', and null arguments are refused.
  const char* parameters = std::strchr(kProcedureRecords[id].Signature, '#') + 1;
  if (arguments == nullptr && *parameters != '#' && *parameters != 0) return false;
  // The push and the pop must stay paired around the run, so no return may be added between them.
  PushStackFrame(false);
  RunProcedure(id, arguments, &result);
  PopStackFrame();
  return true;
}

// Offers the call to the groups in turn; the first that knows the id handles it, and the database
// group takes what is left. A group that returned true for an id it does not handle would hide the
// groups after it.
void CSQLInstrument::RunProcedure(DWORD id, TValue* a, TValue* result) {
  TSqlCall call(*this, id, a, result);
  if (RunRecordsetProcedure(call) || RunSheetProcedure(call)) return;
  RunDatabaseProcedure(call);
}

// --- Database and command procedures ----------------------------------------------------------

void CSQLInstrument::OpenedOrReport(bool ok, DWORD code) {
  // The shared end of a synchronous open. Success updates the instrument's state before the event
  // is raised, so a handler already finds the database open. Failure empties the sheet and redraws
  // before the error is reported.
  if (ok) {
    DatabaseOpened();
    CallOnOpenDatabase();
    return;
  }
  if (Sheet != nullptr) Sheet->Clear();
  InvalidateView();
  ReportSQLError(code);
}

void CSQLInstrument::RunDatabaseProcedure(TSqlCall& c) {
  // Asks the connection at the moment of the call, so it must run after a successful Init and
  // before Done.
  const auto databaseName = [&] {
    char name[kDatabaseNameHigh + 1] = {};
    Connection->GetDatabaseName(kDatabaseNameHigh, name);
    return std::string(name);
  };
  switch (c.Listed) {
    case spBrowseDatabase: {
      if (c.Busy()) break;
      // The sheet gives up its lists while the old connection still stands, before Init sets up
      // the next one.
      if (Sheet != nullptr) Sheet->DoneLists();
      const bool ok = Connection->Init(true, 0, "", 0, "", 0, "", this);
      OpenedOrReport(ok, kErrBrowseDatabase);
      c.Answer(ok);
      c.Trace("BrowseDatabase:", "");
      c.TraceResult(ok);
      if (ok) c.Trace("Database name", databaseName());
      FlushTrace();
      break;
    }
    case spOpenDatabase: {
      if (c.Busy()) break;
      if (Sheet != nullptr) Sheet->DoneLists();
      const std::string given = c.Text(0, kPathHigh);
      const std::string dsn = LocatePath(given.c_str(), false);
      std::string user = c.Text(1, kJobTextHigh), password = c.Text(2, kJobTextHigh);
      // Argument 3 is Async only in the listed form. In OpenDatabase#sss&l the same position holds
      // the ok parameter, so the called id is tested here rather than Listed, which is equal for
      // both; the earlier form therefore runs synchronously.
      const bool async = c.Id == spOpenDatabase && c.Flag(3);
      if (async) {
        // The job gets its own copies of the texts and its own connection object, since the local
        // strings end with this call while the job runs on.
        auto* job = new TSQLJob;
        job->Instrument = this;
        job->Kind = jkOpenDatabase;
        rtbase::StrAssign(kJobTextHigh, job->Text1, DWORD(dsn.size()), dsn.c_str());
        rtbase::StrAssign(kJobTextHigh, job->Text2, DWORD(user.size()), user.c_str());
        rtbase::StrAssign(kJobTextHigh, job->Text3, DWORD(password.size()), password.c_str());
        job->NewConnection = new vi_odbc::CODBC;
        const bool started = EventHandler.StartJob(job);
        // The busy flag is set only for a job that really started, otherwise later calls would be
        // refused with nothing running. A job that did not start still belongs to this code and
        // has to be freed.
        if (started) Busy |= bsJobRunning;
        else FreeJob(job);
        // For an asynchronous open, true means that the job started, not that the database is
        // open.
        c.Answer(started);
      } else {
        const bool ok = Connection->Init(false, DWORD(dsn.size()), dsn.c_str(), DWORD(user.size()), user.c_str(),
                                         DWORD(password.size()), password.c_str(), this);
        OpenedOrReport(ok, kErrOpenDatabase);
        c.Answer(ok);
        c.Trace("OpenDatabase:", dsn);
        c.TraceResult(ok);
        if (ok) c.Trace("Database name", databaseName());
        FlushTrace();
      }
      std::fill(password.begin(), password.end(), '\0');
      break;
    }
    case spCloseDatabase: {
      if (c.Busy()) break;
      // Taken first, because both the trace and the close event need the name after the connection
      // has been shut down.
      const std::string name = databaseName();
      c.Trace("CloseDatabase:", name);
      FlushTrace();
      // The sheet is cleared before the connection it draws its records from goes away. The event
      // comes last, when the database is closed. The signature has no result, so nothing is
      // answered.
      if (Sheet != nullptr) Sheet->Clear();
      Connection->Done();
      InvalidateView();
      CallOnCloseDatabase(DWORD(name.size()), name.c_str());
      break;
    }
    case spGetDatabaseProperty: {
      if (c.Busy()) break;
      const std::string property = c.Text(0, kJobTextHigh);
      bool ok = false;
      // Both properties are texts, so a target of another type, like an unknown property name,
      // leaves the value unwritten and answers false.
      if (c.TypeOf(1) == qk_def::vtString) {
        if (property == "database_name") {
          const std::string name = databaseName();
          qk_expr::AssignValueStringEx(&c.A[1], DWORD(name.size()), name.c_str(), this);
          ok = true;
        } else if (property == "quote_char") {
          // Without a connection the quote character is an empty text, and the call still
          // succeeds.
          const std::string quote(Connection->IsConnected() ? Connection->Quote : "",
                                  rtbase::StrLength(kQuoteHigh, Connection->IsConnected() ? Connection->Quote : ""));
          qk_expr::AssignValueStringEx(&c.A[1], DWORD(quote.size()), quote.c_str(), this);
          ok = true;
        }
      }
      c.Answer(ok);
      break;
    }
    case spExecute: {
      // Fetched before the busy test, so the release after the if block has to serve the refused
      // call as well.
      utilkit::TDStringA* sql = c.DText(0);
      if (!c.Busy()) {
        void* statement = nullptr;
        std::uint32_t rows = 0;
        const bool ok = Connection->Execute(sql, nullptr, false, false, statement, rows);
        // A successful Execute leaves a statement open that must be finished here, as the
        // procedure keeps no records from it.
        if (ok) Connection->Finish(statement);
        else ReportSQLError(kErrExecute);
        c.Answer(ok);
        TraceSql(c, "Execute:", sql, ok);
      }
      utilkit::DStrAssign(sql, nullptr);
      break;
    }
    case spExecCommand: {
      const std::string name = c.Text(0, kJobTextHigh);
      if (c.Busy()) break;
      vi_odbc::CCommand* command = FindCommand(DWORD(name.size()), name.c_str());
      // Two texts are kept apart: shown is the command's own text, for the trace, while bound is
      // the text that BoundText prepares for execution together with its parameter values.
      utilkit::TDStringA* shown = nullptr;
      bool ok = false;
      if (command == nullptr) {
        // An unknown command is reported here and skips the execution, so ReportSQLError cannot
        // report it a second time. shown is then still null when it reaches the trace.
        c.Fail(vi_query_::kErrUnknownCommand);
      } else {
        command->GetCommand(shown);
        std::vector<std::string> values;
        const std::string text = command->BoundText(values);
        utilkit::TDStringA* bound = nullptr;
        utilkit::DStrAssignChars(bound, text.data(), DWORD(text.size()));
        void* statement = nullptr;
        std::uint32_t rows = 0;
        ok = Connection->Execute(bound, nullptr, false, false, statement, rows, values);
        utilkit::DStrAssign(bound, nullptr);
        if (ok) {
          Connection->Finish(statement);
          CallOnExecuteCommand(DWORD(name.size()), name.c_str());
        } else {
          ReportSQLError(kErrExecute);
        }
      }
      c.Answer(ok);
      c.Trace("ExecCommand:", name);
      AddTraceDString(DWORD(std::strlen("SQL command:")), "SQL command:", shown, false);
      c.TraceResult(ok);
      FlushTrace();
      utilkit::DStrAssign(shown, nullptr);
      break;
    }
    case spExecuteAsync:
    case spExecCommandAsync: {
      // Both procedures share the job code. With ExecCommandAsync the label names a stored command
      // to look up; with ExecuteAsync it only labels the job, and the SQL comes from argument 1.
      const bool named = c.Listed == spExecCommandAsync;
      const std::string label = c.Text(0, kJobTextHigh);
      if (c.Busy()) break;
      auto* job = new TSQLJob;
      job->Instrument = this;
      job->Kind = named ? jkExecuteCommand : jkExecute;
      rtbase::StrAssign(kJobTextHigh, job->Text1, DWORD(label.size()), label.c_str());
      bool started = false;
      if (named) {
        vi_odbc::CCommand* command = FindCommand(DWORD(label.size()), label.c_str());
        if (command == nullptr) {
          FreeJob(job);
          c.Fail(vi_query_::kErrUnknownCommand);
          // A null job marks a failure that has already been reported, so the start below is
          // skipped and started stays false.
          job = nullptr;
        } else {
          // The parameter values go straight into the job, because they are needed when it runs,
          // after this call has returned.
          const std::string text = command->BoundText(job->Parameters);
          utilkit::DStrAssignChars(job->SQL, text.data(), DWORD(text.size()));
        }
      } else {
        // The job takes over the text, so it is not released here; on a failed start FreeJob
        // disposes of the job.
        job->SQL = c.DText(1);
      }
      if (job != nullptr) {
        started = EventHandler.StartJob(job);
        if (started) {
          Busy |= bsJobRunning;
        } else {
          FreeJob(job);
          ReportSQLError(kErrExecute);
        }
      }
      c.Answer(started);
      // Only a call that did not start is traced here.
      if (!started) {
        c.Trace(named ? "ExecCommandAsync:" : "ExecuteAsync:", "false");
        FlushTrace();
      }
      break;
    }
    case spGetStream: {
      utilkit::TDStringA* sql = c.DText(0);
      if (!c.Busy()) {
        utilkit::TDStringA* data = nullptr;
        const bool ok = Connection->ReadStreamData(sql, data);
        // Data is written only on success, so after a failure the caller's variable keeps its old
        // value. Both texts are released on every path.
        if (ok) qk_expr::AssignValueDStringEx(&c.A[1], data, this);
        else ReportSQLError(kErrExecute);
        utilkit::DStrAssign(data, nullptr);
        c.Answer(ok);
      }
      utilkit::DStrAssign(sql, nullptr);
      break;
    }
    case spSetParameter: {
      // A refused call traces as one that failed, with the busy message.
      const bool busy = c.Busy();
      // The arguments are read even for a refused call, because the trace below shows them.
      const std::string name = c.Text(0, kJobTextHigh);
      const std::int32_t number = c.Count(1);
      DWORD error = busy ? DWORD(vi_query_::kErrBusy) : 0;
      if (!busy) {
        vi_odbc::CCommand* command = FindCommand(DWORD(name.size()), name.c_str());
        // Commands are searched first, so a command hides a recordset definition of the same name.
        if (command == nullptr) command = FindRecordsetDefinition(DWORD(name.size()), name.c_str());
        if (command == nullptr) error = vi_query_::kErrUnknownCommandOrRecordset;
        else if (number <= 0 || !command->SetParameter(DWORD(number), c.A[2]))
          error = vi_query_::kErrBadParameterNumber;
        if (error != 0) c.Fail(error);
      }
      c.Trace("SetParameter:", name);
      c.Trace("Parameter number:", std::to_string(number));
      c.TraceResult(error == 0);
      if (error != 0) c.TraceError(error);
      FlushTrace();
      break;
    }
    case spSetDebug:
      // Has no busy test, so the setting can be changed while a job runs.
      Debug = c.Flag(0) ? 1 : 0;
      break;
    case spCreateMDB:
    case spCompactMDB:
    case spCompactMDB2:
    case spRepairMDB: {
      const char* labels[] = {"CreateMDB:", "CompactMDB:", "CompactMDB:", "RepairMDB:"};
      const DWORD codes[] = {kErrCreateMDB, kErrCompactMDB, kErrCompactMDB, kErrRepairMDB};
      // Indexes both tables above, which works only while the four ids follow one another in this
      // order: CompactMDB with two paths is 2 and RepairMDB is 3.
      const DWORD k = c.Listed - spCreateMDB;
      if (c.Busy()) break;
      std::string path = c.Text(0, c.Listed == spCreateMDB ? kJobTextHigh : kPathHigh);
      bool ok = false;
      if (c.Listed == spCreateMDB) {
        char resolved[kPathHigh + 1] = {};
        // Only CreateMDB is redirected. When nothing is resolved, or the resolved path is empty,
        // the path stays as given. The trace later shows this path and not its native form.
        if (PRed != nullptr && PRed->Resolve(DWORD(path.size()), path.c_str(), kPathHigh, resolved) && resolved[0] != 0)
          path = resolved;
      }
      // The driver opens the file by its native name.
      const std::string file = NativeFileName(path);
      if (c.Listed == spCreateMDB) {
        ok = Connection->CreateMDB(DWORD(file.size()), file.c_str());
      } else if (c.Listed == spRepairMDB) {
        ok = Connection->RepairMDB(DWORD(file.size()), file.c_str());
      } else {
        // With a single path the target is the source file itself, so the database is compacted
        // onto its own name.
        const std::string target = c.Listed == spCompactMDB2 ? NativeFileName(c.Text(1, kPathHigh)) : file;
        ok = Connection->CompactMDB(DWORD(file.size()), file.c_str(), DWORD(target.size()), target.c_str());
      }
      if (!ok) ReportSQLError(codes[k]);
      c.Answer(ok);
      c.Trace(labels[k], path);
      c.TraceResult(ok);
      FlushTrace();
      break;
    }
    default:
      break;
  }
}

void CSQLInstrument::TraceSql(TSqlCall& c, const char* label, const utilkit::TDStringA* sql, bool ok) {
  AddTraceDString(DWORD(std::strlen(label)), label, sql, false);
  c.TraceResult(ok);
  FlushTrace();
}

}  // namespace vi_query
