// The sql instrument's recordset procedures (vi_query/procedures.h):
// opening, requerying and closing recordsets, moving their current record,
// the columns' types, and reading and writing the current record's values.
#include <cstring>
#include <string>

#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_net/value.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "vi_odbc/odbc.h"
#include "vi_query/procedure_call.h"
#include "vi_query/procedures.h"
#include "vi_query/sql_sheet.h"
#include "vi_query_/texts.h"

namespace vi_query {

namespace {

using qk_def::TValue;

// ODBC's indicator of a column the positioned update leaves alone.
constexpr std::int64_t kColumnIgnore = -6;
// Upper bound on the names and column texts read from arguments. Names passed to the sheet are
// copied separately into buffers of kNameHigh.
constexpr DWORD kNameArgumentHigh = 255;

// The Data array (the second argument) and, with nulls, the Null array
// (the third) of a whole-record call, with their index ranges; null for
// an argument that is no array.
struct TRecordArrays {
  // Null when the argument is no array. The pointers are only borrowed from the arguments and are
  // not released here.
  qk_expr::CDataElement* Data = nullptr;
  qk_expr::CDataElement* Nulls = nullptr;
  // The high bounds start at -1, below the low ones, so an absent array has an empty range and no
  // index falls inside it.
  qk::INT DataLow = 0, DataHigh = -1, NullLow = 0, NullHigh = -1;

  // Looks at argument 2 only when nulls is set, because the form with Data alone has just two
  // arguments. A failed lookup resets its pointer, so the later tests can rely on null alone.
  TRecordArrays(const TSqlCall& c, bool nulls) {
    if (!qk_expr::GetValueArray(c.A[1], Data, true)) Data = nullptr;
    if (!nulls || !qk_expr::GetValueArray(c.A[2], Nulls, true)) Nulls = nullptr;
    if (Data != nullptr) Data->GetArrayRange(DataLow, DataHigh);
    if (Nulls != nullptr) Nulls->GetArrayRange(NullLow, NullHigh);
  }
  // False when neither argument is an array; callers then transfer nothing and answer false.
  bool Any() const { return Data != nullptr || Nulls != nullptr; }
};

}  // namespace

// Finds a recordset that is open in the sheet, and treats a missing sheet like an unknown name. On
// failure it has already raised the error event, so callers only trace kErrUnknownRecordset. It
// does not test for a running job, so callers must ask Busy() first.
vi_odbc::CRecordset* CSQLInstrument::OpenRecordsetOf(TSqlCall& c, const std::string& name) {
  vi_odbc::CRecordset* r = nullptr;
  if (Sheet == nullptr || !Sheet->FindRecordset(DWORD(name.size()), name.c_str(), r)) {
    c.Fail(vi_query_::kErrUnknownRecordset);
    return nullptr;
  }
  return r;
}

// Returns true when the call belongs to this group, even if it was refused or failed, and false
// only for ids it does not know, which RunProcedure then offers to the next group.
bool CSQLInstrument::RunRecordsetProcedure(TSqlCall& c) {
  switch (c.Listed) {
    case spOpenRecordsetSql:
    case spOpenRecordset:
    case spOpenRecordsetAsyncSql:
    case spOpenRecordsetAsync: {
      const bool withSql = c.Listed == spOpenRecordsetSql || c.Listed == spOpenRecordsetAsyncSql;
      const bool async = c.Listed == spOpenRecordsetAsyncSql || c.Listed == spOpenRecordsetAsync;
      std::string name = c.Text(0, kNameArgumentHigh);
      // Read before the busy test, so the refusal has to release it; releasing null when there is
      // no SQL argument is harmless here.
      utilkit::TDStringA* sql = withSql ? c.DText(1) : nullptr;
      if (c.Busy()) {
        utilkit::DStrAssign(sql, nullptr);
        return true;
      }
      vi_odbc::CRecordset* definition = FindRecordsetDefinition(DWORD(name.size()), name.c_str());
      DWORD error = 0;
      // The two forms have opposite demands: with SQL the name must not be defined yet, without
      // SQL it must be. Either error skips both the job and the sheet below.
      if (withSql && definition != nullptr) error = vi_query_::kErrRecordsetExists;
      if (!withSql && definition == nullptr) error = vi_query_::kErrUnknownRecordset;
      bool ok = false;
      utilkit::TDStringA* shown = nullptr;
      char trimmed[vi_odbc::kNameHigh + 1] = {};
      // The sheet and the open event get this buffer, cut to kNameHigh, while the definition
      // lookup above used the name as read.
      rtbase::StrAssign(vi_odbc::kNameHigh, trimmed, DWORD(name.size()), name.c_str());
      if (error != 0) {
        c.Fail(error);
      } else if (withSql) {
        // Kept for the trace only: the given SQL, or the text held in the definition.
        utilkit::DStrAssign(shown, sql);
      } else {
        definition->GetCommand(shown);
      }
      if (error == 0 && async) {
        auto* job = new TSQLJob;
        job->Instrument = this;
        job->Kind = jkOpenRecordset;
        rtbase::StrAssign(kJobTextHigh, job->Text1, DWORD(name.size()), name.c_str());
        // The job builds a recordset of its own instead of using the definition, whose command is
        // copied into it. The definition can therefore stay with the instrument while the job
        // runs.
        job->NewRecordset = NewRecordset();
        rtbase::StrAssign(vi_odbc::kNameHigh, job->NewRecordset->Name, DWORD(name.size()), name.c_str());
        if (withSql) job->NewRecordset->InitCommand(sql);
        else CopyCommand(*definition, *job->NewRecordset);
        // Must follow the setting of the command, as it derives both the SQL to run and the
        // parameter values from it. Both are stored in the job, which outlives this call.
        const std::string text = job->NewRecordset->BoundText(job->Parameters);
        utilkit::DStrAssignChars(job->SQL, text.data(), DWORD(text.size()));
        ok = EventHandler.StartJob(job);
        // As with the other jobs, only a started one sets the busy flag; one that did not start is
        // freed here before the error is reported.
        if (ok) {
          Busy |= bsJobRunning;
        } else {
          FreeJob(job);
          ReportSQLError(kErrOpenRecordset);
        }
      } else if (error == 0 && Sheet != nullptr) {
        ok = Sheet->OpenRecordset(vi_odbc::kNameHigh, trimmed, sql, withSql ? nullptr : definition);
        if (ok) {
          // The settings are read before the event is raised, so a handler finds them already
          // applied to the recordset.
          ReadRecordsetSettings(vi_odbc::kNameHigh, trimmed);
          CallOnOpenRecordset(vi_odbc::kNameHigh, trimmed);
        } else {
          ReportSQLError(kErrOpenRecordset);
        }
      }
      c.Answer(ok);
      // A job that started is not traced here, since its outcome is not known yet. Synchronous
      // calls and failed starts are.
      if (!async || !ok) {
        c.Trace("OpenRecordset:", trimmed);
        // With no SQL given and no definition found there is no command to show, so the line is
        // left out.
        if (withSql || definition != nullptr)
          AddTraceDString(DWORD(std::strlen("SQL command:")), "SQL command:", shown, false);
        c.TraceResult(ok);
        if (error != 0) c.TraceError(error);
        FlushTrace();
      }
      utilkit::DStrAssign(shown, nullptr);
      utilkit::DStrAssign(sql, nullptr);
      return true;
    }
    case spRequery: {
      if (c.Busy()) return true;
      const std::string name = c.Text(0, kNameArgumentHigh);
      char buffer[vi_odbc::kNameHigh + 1] = {};
      rtbase::StrAssign(vi_odbc::kNameHigh, buffer, DWORD(name.size()), name.c_str());
      // May be null for a recordset that has no stored definition; the sheet is given the pointer
      // as it is and has to cope with that.
      const vi_odbc::CRecordset* definition = FindRecordsetDefinition(DWORD(name.size()), name.c_str());
      const bool ok = Sheet != nullptr && Sheet->Requery(vi_odbc::kNameHigh, buffer, definition);
      if (ok) CallOnRequery(DWORD(name.size()), name.c_str());
      else ReportSQLError(kErrRequery);
      c.Answer(ok);
      c.Trace("Requery:", name);
      c.TraceResult(ok);
      FlushTrace();
      return true;
    }
    case spCloseRecordset:
    case spCloseRecordsetSave: {
      if (c.Busy()) return true;
      const std::string name = c.Text(0, kNameArgumentHigh);
      // Settings are kept only when SaveSettings is given and true. The form with one argument
      // deletes them, just as passing false does. This happens before the sheet closes the
      // recordset, while its columns are still there to be read.
      if (c.Listed == spCloseRecordsetSave && c.Flag(1)) WriteRecordsetSettings(DWORD(name.size()), name.c_str());
      else DeleteRecordsetSettings(DWORD(name.size()), name.c_str());
      char buffer[vi_odbc::kNameHigh + 1] = {};
      rtbase::StrAssign(vi_odbc::kNameHigh, buffer, DWORD(name.size()), name.c_str());
      if (Sheet != nullptr) Sheet->CloseRecordset(vi_odbc::kNameHigh, buffer);
      c.Trace("CloseRecordset:", name);
      FlushTrace();
      CallOnCloseRecordset(DWORD(name.size()), name.c_str());
      return true;
    }
    case spMoveFirst:
    case spMovePrev:
    case spMoveNext:
    case spMoveLast:
    case spMoveNumber: {
      static const char* const labels[] = {"MoveToFirstRecord:", "MoveToPrevRecord:", "MoveToNextRecord:",
                                           "MoveToLastRecord:", "MoveToRecordNumber:"};
      static const DWORD codes[] = {kErrMoveFirst, kErrMovePrev, kErrMoveNext, kErrMoveLast, kErrMoveNumber};
      // Indexes labels and codes, so the five move ids must stay consecutive and in the order of
      // these tables; MoveToNextRecord, for example, is 2.
      const DWORD k = c.Listed - spMoveFirst;
      const std::string name = c.Text(0, kNameArgumentHigh);
      if (c.Busy()) return true;
      vi_odbc::CRecordset* r = OpenRecordsetOf(c, name);
      bool ok = false;
      std::int32_t number = 0;
      if (r != nullptr) {
        // Drops the old record's values before the connection fetches new ones. It happens before
        // the outcome is known, so a failed move keeps the record number but not the column data.
        r->ClearColumnData();
        // The new position is worked out here and stored only after a successful read.
        std::int32_t next = r->CurrentRecord;
        switch (c.Listed) {
          case spMoveFirst: ok = Connection->ReadFirstRecord(r->Statement), next = 1; break;
          case spMovePrev:
            ok = Connection->ReadPrevRecord(r->Statement);
            // After a move to the last record the position is the marker kLastRecord and not a
            // number, so the step back counts from RecordCount. With 10 records it gives 9, while
            // from record 5 it simply gives 4.
            next = r->CurrentRecord == vi_odbc::kLastRecord ? std::int32_t(r->RecordCount) - 1 : r->CurrentRecord - 1;
            break;
          case spMoveNext: ok = Connection->ReadNextRecord(r->Statement), next = r->CurrentRecord + 1; break;
          // Stores the marker instead of a number; code that needs the number replaces it with
          // RecordCount, as GetData does for column 0.
          case spMoveLast: ok = Connection->ReadLastRecord(r->Statement), next = vi_odbc::kLastRecord; break;
          default:
            // Read only once the recordset has been found, which is why the trace below shows the
            // number only when r is not null.
            number = c.Count(1);
            ok = Connection->ReadRecordNumber(r->Statement, number), next = number;
            break;
        }
        if (ok) {
          // Long values are fetched separately, after the cursor stands on the new record and
          // before anyone is told that the move succeeded.
          r->ReadLongData(*Connection);
          r->CurrentRecord = next;
        } else {
          // Reached only with an open recordset. An unknown one was already reported by
          // OpenRecordsetOf and is just traced below.
          ReportSQLError(codes[k]);
        }
      }
      c.Answer(ok);
      c.Trace(labels[k], name);
      if (c.Listed == spMoveNumber && r != nullptr) c.Trace("Record number:", std::to_string(number));
      c.TraceResult(ok);
      if (r == nullptr) c.TraceError(vi_query_::kErrUnknownRecordset);
      FlushTrace();
      return true;
    }
    case spGetDataTypeName:
    case spGetDataTypeIndex:
    case spGetDataTypeNameName:
    case spGetDataTypeNameIndex: {
      const bool typeName = c.Listed == spGetDataTypeNameName || c.Listed == spGetDataTypeNameIndex;
      const bool byName = c.Listed == spGetDataTypeName || c.Listed == spGetDataTypeNameName;
      const char* label = typeName ? "GetDataTypeName" : "GetDataType";
      const std::string name = c.Text(0, kNameArgumentHigh);
      const std::string column = c.Text(1, kNameArgumentHigh);
      // The request is traced before the busy test, so a refused call shows its arguments too and
      // only has to add the error.
      c.Trace(label, name);
      c.Trace(byName ? "Column name:" : "Column index:", column);
      if (c.Busy()) {
        c.TraceError(vi_query_::kErrBusy);
        FlushTrace();
        return true;
      }
      vi_odbc::CRecordset* r = nullptr;
      vi_odbc::CColumnListElem* col = nullptr;
      bool found = false;
      DWORD number = 0;
      // r stays null when the recordset is not found, which lets the code below tell an unknown
      // recordset from an unknown column.
      if (Sheet != nullptr && Sheet->FindRecordset(DWORD(name.size()), name.c_str(), r))
        found = byName ? r->FindColumnByName(DWORD(column.size()), column.c_str(), col, number)
                       : r->FindColumnByIndex(c.Card(1), col);
      if (found) {
        std::string out;
        if (typeName) {
          qk_expr::AssignValueStringEx(&c.A[2], rtbase::StrLength(vi_odbc::kNameHigh, col->TypeName), col->TypeName,
                                       this);
          out = col->TypeName;
        } else {
          qk_expr::AssignValueInt16Ex(&c.A[2], col->DataType, this);
          out = std::to_string(col->DataType);
        }
        // The value found is put in the trace line, so a column of type 4 shows as "true (4)".
        c.Trace("Result:", "true (" + out + ")");
      } else if (r == nullptr) {
        // Unknown names and numbers are only traced and answered with false here. No error event
        // is raised, unlike in GetData.
        c.TraceError(vi_query_::kErrUnknownRecordset);
      } else {
        c.TraceError(byName ? vi_query_::kErrUnknownColumn : vi_query_::kErrBadColumnNumber);
      }
      c.Answer(found);
      FlushTrace();
      return true;
    }
    case spGetDataName:
    case spGetDataIndex: {
      const bool byName = c.Listed == spGetDataName;
      // Tests the called id and not Listed: in the earlier ReadData forms argument 3 is the ok
      // parameter, and writing a null flag there would mix it with the outcome.
      const bool withNull = c.Id == spGetDataName || c.Id == spGetDataIndex;
      const std::string name = c.Text(0, kNameArgumentHigh);
      // A refused call traces as one that failed, with the busy message.
      const bool busy = c.Busy();
      std::string columnText;
      // A refused call skips the column lookup that normally sets this text, so it is filled in
      // here for the trace.
      if (busy) columnText = byName ? c.Text(1, kNameArgumentHigh) : std::to_string(c.Count(1));
      DWORD error = busy ? DWORD(vi_query_::kErrBusy) : 0;
      bool ok = false;
      // Not called when busy, because it would raise a second error after the one from Busy().
      vi_odbc::CRecordset* r = busy ? nullptr : OpenRecordsetOf(c, name);
      if (r == nullptr && !busy) error = vi_query_::kErrUnknownRecordset;
      vi_odbc::CColumnListElem* col = nullptr;
      std::int32_t index = 0;
      if (r != nullptr) {
        if (byName) {
          columnText = c.Text(1, kNameArgumentHigh);
          DWORD number = 0;
          if (!r->FindColumnByName(DWORD(columnText.size()), columnText.c_str(), col, number))
            error = vi_query_::kErrUnknownColumn;
        } else {
          index = c.Count(1);
          columnText = std::to_string(index);
          // Index 0 passes without a lookup, as it stands for the record number. Negative values
          // are refused before the cast, which would turn them into large column numbers.
          if (index != 0 && (index < 0 || !r->FindColumnByIndex(DWORD(index), col)))
            error = vi_query_::kErrBadColumnNumber;
        }
        // Inside the test for r, since an unknown recordset has been reported already and must not
        // be reported again.
        if (error != 0) c.Fail(error);
      }
      const DWORD type = c.TypeOf(2);
      if (r != nullptr && error == 0 && !byName && index == 0) {
        // The record-number column.
        const std::uint32_t current =
            r->CurrentRecord == vi_odbc::kLastRecord ? r->RecordCount : std::uint32_t(r->CurrentRecord);
        // A record number has no boolean form, so a boolean target is left unwritten and the call
        // answers false. For the others, a position of kLastRecord in a set of 12 records gives
        // 12, or "12" for a string.
        if (type != qk_def::vtBoolean) {
          if (IsNumericType(type)) qk_expr::AssignValueCard32Ex(&c.A[2], current, this);
          else if (type == qk_def::vtString) {
            const std::string text = std::to_string(current);
            qk_expr::AssignValueStringEx(&c.A[2], DWORD(text.size()), text.c_str(), this);
          }
          if (withNull) qk_expr::AssignValueBooleanEx(&c.A[3], 0, this);
          ok = true;
        }
      } else if (r != nullptr && error == 0) {
        // The recordset is open but stands on no record, so its column values mean nothing yet.
        if (r->CurrentRecord == vi_odbc::kNoRecord) {
          c.Fail(vi_query_::kErrNoData);
        } else {
          // The target's type decides how the column is read, whatever type the column has in the
          // database.
          if (type == qk_def::vtBoolean) {
            qk_expr::AssignValueBooleanEx(&c.A[2], col->Value.GetBoolean(), this);
          } else if (IsNumericType(type)) {
            qk_expr::AssignValueLongRealEx(&c.A[2], col->Value.GetLongReal(), this);
          } else if (type == qk_def::vtString) {
            utilkit::TDStringA* text = nullptr;
            col->Value.GetDString(false, text);
            qk_expr::AssignValueDStringEx(&c.A[2], text, this);
            utilkit::DStrAssign(text, nullptr);
          }
          // The null flag is separate from the value, so a caller can tell a database null from an
          // empty text or a zero.
          if (withNull) qk_expr::AssignValueBooleanEx(&c.A[3], col->Value.IsNULL(), this);
          ok = true;
        }
      }
      c.Answer(ok);
      c.Trace("GetData:", name);
      c.Trace(byName ? "Column name:" : "Column index:", columnText);
      c.TraceResult(ok);
      if (error != 0) c.TraceError(error);
      FlushTrace();
      return true;
    }
    case spGetDataArray:
    case spGetDataArrays: {
      const std::string name = c.Text(0, kNameArgumentHigh);
      const bool busy = c.Busy();
      vi_odbc::CRecordset* r = busy ? nullptr : OpenRecordsetOf(c, name);
      bool ok = false;
      if (r != nullptr) {
        if (r->CurrentRecord == vi_odbc::kNoRecord || r->Columns.IsEmpty()) {
          c.Fail(vi_query_::kErrNoData);
        } else {
          const TRecordArrays arrays(c, c.Listed == spGetDataArrays);
          qk_expr::CDataElement* data = arrays.Data;
          qk_expr::CDataElement* nulls = arrays.Nulls;
          if (arrays.Any()) {
            const qk::INT dLow = arrays.DataLow, dHigh = arrays.DataHigh, nLow = arrays.NullLow, nHigh = arrays.NullHigh;
            const bool haveData = data != nullptr, haveNulls = nulls != nullptr;
            qk::INT i = 0;
            for (vlist::CBListElem* e = r->Columns.first; e != nullptr; e = e->next, ++i) {
              // Columns are matched to elements by position from the array's own low bound, so an
              // array from 1 to 3 takes the first three columns at 1, 2 and 3.
              const bool dataRoom = haveData && dLow + i <= dHigh;
              const bool nullRoom = haveNulls && nLow + i <= nHigh;
              // Ends only when neither array has room. With Data for 3 elements and Null for 5,
              // columns 4 and 5 still get their null flags.
              if (!dataRoom && !nullRoom) break;
              auto* col = static_cast<vi_odbc::CColumnListElem*>(e);
              if (dataRoom) {
                TValue v{};
                utilkit::TDStringA* text = nullptr;
                // Every value is passed as text. The text and the value v are released separately:
                // the text once v has been set, v once the element has been written.
                col->Value.GetDString(false, text);
                qk_def::SetValueDString(&v, text);
                utilkit::DStrAssign(text, nullptr);
                data->SetValueIndex(v, dLow + i, 0, this);
                qk_def::DoneValue(&v);
              }
              if (nullRoom) {
                TValue v{};
                qk_def::SetValueBoolean(&v, col->Value.IsNULL());
                nulls->SetValueIndex(v, nLow + i, 0, this);
              }
            }
            // Success means that at least one array was given; it does not require the arrays to
            // hold every column.
            ok = true;
          }
        }
      }
      c.Answer(ok);
      c.Trace("GetData:", name);
      c.TraceResult(ok);
      if (r == nullptr) c.TraceError(busy ? vi_query_::kErrBusy : vi_query_::kErrUnknownRecordset);
      FlushTrace();
      return true;
    }
    case spSetDataName:
    case spSetDataIndex: {
      const bool byName = c.Listed == spSetDataName;
      const std::string name = c.Text(0, kNameArgumentHigh);
      const bool busy = c.Busy();
      vi_odbc::CRecordset* r = busy ? nullptr : OpenRecordsetOf(c, name);
      DWORD error = busy ? DWORD(vi_query_::kErrBusy) : r == nullptr ? DWORD(vi_query_::kErrUnknownRecordset) : 0;
      bool ok = false;
      // Read even when the call is refused or the recordset is unknown, since the trace shows it
      // on every path.
      std::string columnText = byName ? c.Text(1, kNameArgumentHigh) : std::to_string(c.Count(1));
      if (r != nullptr) {
        // The called id is tested because the earlier WriteData forms have their ok parameter at
        // 3, where the listed ones have the null flag.
        const bool isNull = (c.Id == spSetDataName || c.Id == spSetDataIndex) && c.Flag(3);
        const std::int32_t index = byName ? 0 : c.Count(1);
        vi_odbc::CColumnListElem* chosen = nullptr;
        DWORD chosenNumber = 0;
        bool stored = true;
        // Columns count from 1, so index 0, which GetData uses for the record number, matches
        // nothing here and ends as a bad column number.
        DWORD n = 1;
        // Goes on after the match, because every other column must be marked as ignored; a column
        // left with an old indicator would be written along with the chosen one.
        for (vlist::CBListElem* e = r->Columns.first; e != nullptr; e = e->next, ++n) {
          auto* col = static_cast<vi_odbc::CColumnListElem*>(e);
          // Only the first match is taken, so when two columns share a name the second is ignored.
          const bool match = chosen == nullptr && (byName ? rtbase::StrCompare(vi_odbc::kNameHigh, col->Name,
                                                                               DWORD(columnText.size()),
                                                                               columnText.c_str()) == 0
                                                          : std::int32_t(n) == index);
          if (!match) {
            col->Value.Indicator = kColumnIgnore;
            continue;
          }
          chosen = col;
          chosenNumber = n;
          const DWORD type = c.TypeOf(2);
          if (type == qk_def::vtBoolean) {
            // The same rule as in GetData: the argument's type picks the conversion, and anything
            // that is neither boolean nor string goes through a floating-point number.
            stored = col->Value.SetBoolean(c.Flag(2));
          } else if (type == qk_def::vtString) {
            utilkit::TDStringA* text = c.DText(2);
            stored = col->Value.SetDString(text);
            utilkit::DStrAssign(text, nullptr);
          } else {
            stored = col->Value.SetLongReal(qk_expr::ValueToLongRealEx(c.A[2], this));
          }
          // Set after the value, so a true null flag has the last word: the column is written as
          // null whatever data was passed with it.
          col->Value.Indicator = isNull ? vi_odbc::kNullData : vi_odbc::kNts;
        }
        if (chosen == nullptr) error = byName ? vi_query_::kErrUnknownColumn : vi_query_::kErrBadColumnNumber;
        else if (!stored) error = vi_query_::kErrBadData;
        // An unknown column or a value that could not be stored stops here, before anything is
        // sent to the database.
        if (error != 0) {
          c.Fail(error);
        } else {
          ok = Connection->UpdateRecordData(r->Statement);
          // Refreshes only the changed cell, and only after the database has accepted it. Sheet
          // cannot be null at this point, because r was found through it.
          if (ok) Sheet->UpdateCell(r->TableHandle, DWORD(r->CurrentRecord), chosenNumber);
          else ReportSQLError(kErrSetData);
        }
      }
      c.Answer(ok);
      c.Trace("SetData:", name);
      c.Trace(byName ? "Column name:" : "Column index:", columnText);
      c.TraceResult(ok);
      if (error != 0) c.TraceError(error);
      FlushTrace();
      return true;
    }
    case spSetDataArray:
    case spSetDataArrays: {
      const std::string name = c.Text(0, kNameArgumentHigh);
      const bool busy = c.Busy();
      vi_odbc::CRecordset* r = busy ? nullptr : OpenRecordsetOf(c, name);
      bool ok = false;
      if (r != nullptr) {
        if (r->CurrentRecord == vi_odbc::kNoRecord || r->Columns.IsEmpty()) {
          c.Fail(vi_query_::kErrNoData);
        } else {
          const TRecordArrays arrays(c, c.Listed == spSetDataArrays);
          qk_expr::CDataElement* data = arrays.Data;
          qk_expr::CDataElement* nulls = arrays.Nulls;
          if (arrays.Any()) {
            const qk::INT dLow = arrays.DataLow, dHigh = arrays.DataHigh, nLow = arrays.NullLow, nHigh = arrays.NullHigh;
            const bool haveData = data != nullptr, haveNulls = nulls != nullptr;
            qk::INT i = 0;
            // Walks through all columns even when both arrays have run out, unlike the reading
            // loop, because the remaining ones still have to be marked as ignored.
            for (vlist::CBListElem* e = r->Columns.first; e != nullptr; e = e->next, ++i) {
              auto* col = static_cast<vi_odbc::CColumnListElem*>(e);
              TValue v{};
              // A true element in Null wins over Data. With Data from 0 to 1 and Null holding
              // false, true, false, true for four columns, the first is written from Data, the
              // second and fourth become null, and the third is left alone because Data has no
              // element for it.
              if (haveNulls && nLow + i <= nHigh && nulls->GetValueIndex(v, nLow + i, 0, this) &&
                  qk_expr::ValueToBoolean(v)) {
                col->Value.Indicator = vi_odbc::kNullData;
              } else if (!haveData || dLow + i > dHigh) {
                col->Value.Indicator = kColumnIgnore;
              } else {
                TValue d{};
                data->GetValueIndex(d, dLow + i, 0, this);
                utilkit::TDStringA* text = nullptr;
                qk_expr::ValueToDString(d, text);
                col->Value.SetDString(text);
                col->Value.Indicator = vi_odbc::kNts;
                utilkit::DStrAssign(text, nullptr);
                qk_def::DoneValue(&d);
              }
              // v is released on each pass, whether or not an element was read into it; it starts
              // out empty for that reason.
              qk_def::DoneValue(&v);
            }
            // One update sends all columns together, after every indicator has been set.
            ok = Connection->UpdateRecordData(r->Statement);
            // Several columns may have changed, so the whole row is refreshed instead of a single
            // cell.
            if (ok) Sheet->UpdateRow(r->TableHandle, DWORD(r->CurrentRecord));
            else ReportSQLError(kErrSetData);
          }
        }
      }
      c.Answer(ok);
      c.Trace("SetData:", name);
      c.TraceResult(ok);
      if (r == nullptr) c.TraceError(busy ? vi_query_::kErrBusy : vi_query_::kErrUnknownRecordset);
      FlushTrace();
      return true;
    }
    default:
      // Tells RunProcedure to try the next group; nothing has been answered or traced by then.
      return false;
  }
}

}  // namespace vi_query
