// The recipe's application side (vi_rcp/recipe.h): the requests of its
// boolean and numeric elements evaluated at each activation, and its
// procedures with their ids, signatures and description.
#include <cmath>
#include <cstring>
#include <string>

#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_file/file_ops.h"
#include "qk_net/value.h"
#include "rtbase/str.h"
#include "vi_frame/reading.h"
#include "vi_rcp/recipe.h"
#include "vi_store/frame.h"
#include "views/view.h"

namespace vi_rcp {

namespace {

using qk_def::TValue;
using vi_frame::TextHigh;

// Signature holds the name, then after the first '#' the parameter codes, with '&' marking one
// passed by reference, then after a second '#' the result code if there is a result. The position
// of an entry in kProcedures serves as its id, so the table has to keep step with the pr
// constants, with the current forms ahead of the older ones.
struct TProcedureEntry {
  const char* Signature;
  const char* Parameters;
};

// The older forms answer through their by-reference parameters (marked
// "&" in the names), so their signatures declare them by reference: the
// caller's variable is then the one written (declared by value, the call
// would pass a copy and the answer would never reach the caller).
const TProcedureEntry kProcedures[kRecipeProcedures] = {
    {"NewFile#", ""},
    {"OpenFile#s#l", "Path"},
    {"SaveFile#s#l", "Path"},
    {"AppendRecord##l", ""},
    {"InsertRecord##l", ""},
    {"DeleteRecord##l", ""},
    {"DeleteAllRecords##l", ""},
    {"GetRecordNumber##C", ""},
    {"GoPrevRecord##l", ""},
    {"GoNextRecord##l", ""},
    {"GoToRecord#C#l", "RecordNumber"},
    {"FindRecord#ssll&C#l", "Item Value IgnoreCase FindSubStr RecNum"},
    {"FindNextRecord#&C#l", "RecNum"},
    {"SetRecipe#C#l", "RecordNumber"},
    {"GetRecipe#C#l", "RecordNumber"},
    {"OpenFile#s&l", "Path &Result"},
    {"SaveFile#s&l", "Path &Result"},
    {"AppendRecord#&l", "&Result"},
    {"InsertRecord#&l", "&Result"},
    {"DeleteRecord#&l", "&Result"},
    {"DeleteAllRecords#&l", "&Result"},
    {"GetRecordNumber#&n", "&RecordNumber"},
    {"GoPrevRecord#&l", "&Result"},
    {"GoNextRecord#&l", "&Result"},
    {"GoToRecord#n&l", "RecordNumber &Result"},
    {"FindRecord#ssll&l&n", "Item Value IgnoreCase FindSubStr &Result &RecNum"},
    {"FindNextRecord#&l&n", "&Result &RecNum"},
    {"SetRecipe#n&l", "RecordNumber &Result"},
    {"GetRecipe#n&l", "RecordNumber &Result"},
};

// Indexed like eventIds, so entry i describes the handler stored in eventIds[i].
const TProcedureEntry kEvents[kRecipeEvents] = {{"OnGetRecipe#R", "RecordNumber"}, {"OnSetRecipe#R", "RecordNumber"}};

// The local flags of one activation.
enum : DWORD { afInput = 1u << 0, afData = 1u << 1, afCreate = 1u << 2, afDelete = 1u << 3, afChanged = 1u << 4,
               afReload = 1u << 5 };

// Highest index, not a size: buffers take one more byte for the terminator.
constexpr DWORD kArgumentHigh = 255;

// Gives an empty string when the call brought no arguments. The callers treat empty text as a
// failed call, which also keeps them from touching a null argument list afterwards.
std::string TextOf(const TValue* arguments, DWORD i) {
  if (arguments == nullptr) return "";
  char text[kArgumentHigh + 1] = "";
  qk_expr::ValueToString(arguments[i], kArgumentHigh, text);
  return text;
}

}  // namespace

// --- Requests ----------------------------------------------------------------------------------

void CRecipe::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  // s gathers what this activation has done, so that later steps can stand back. n is the
  // requested record, where 0 means that none was asked for.
  DWORD s = 0;
  DWORD n = 0;
  // Evaluates a request; false when the evaluation failed (the base has
  // reported it) and the activation ends.
  const auto boolean = [&](qk_expr::TExprTreeRecord* tree, bool& out) {
    TValue v{};
    EvaluateExpression(tree, qk_def::vtBoolean, v);
    const bool ok = v.Type != qk_def::vtNotAValue;
    // A failed evaluation leaves the flag false, never a value from the request before.
    out = ok && qk_def::ValueToBoolean(v, 0) != 0;
    qk_def::DoneValue(&v);
    return ok;
  };
  const auto setFlag = [&](const TOutput& out, bool flag) {
    TValue v{};
    qk_def::SetValueBoolean(&v, flag ? 1 : 0);
    SetOutput(out, v);
  };
  bool flag = false;
  // Read first because it sets the direction of the two updates below. With the flag set, the file
  // is saved and the recipe is fetched from the inputs; without it, the file is opened and the
  // recipe is sent to the outputs.
  if (inputModeExpr != nullptr) {
    if (!boolean(inputModeExpr, flag)) return;
    if (flag) s |= afInput;
  }
  if (fileUpdateExpr != nullptr) {
    if (!boolean(fileUpdateExpr, flag)) return;
    // An update disarms the request, and the next activation that gets here only arms it again,
    // whatever the flag says. A flag held true therefore acts, re-arms, acts, and so on at
    // alternate activations.
    if (!flag || !fileUpdateArmed) {
      fileUpdateArmed = true;
    } else {
      bool done = false;
      if ((s & afInput) == 0) {
        // The table is not reset before the open: when the file cannot be
        // opened, the records in memory may be the only copy left, and
        // they stay for the next save (a file that opens but is damaged
        // still empties the table).
        done = table.Open(kFileHigh, dataFile);
        // A file with other fields than the items is replaced by an empty table built from the
        // items. The afReload step further down then gives it its first record.
        if (done && !TableMatchesItems()) DefineTable();
        // The open may have replaced the table's fields, so the items look theirs up again before
        // the record is shown.
        RebindFields();
        ShowRecord();
        s |= afReload;
      } else {
        // Brings edits still in the form into the current record, otherwise the saved file would
        // lack them.
        SaveForm();
        const std::string path(dataFile);
        const std::size_t cut = path.find_last_of("\\/");
        // The directory call takes the index of the last character: for C:\data\a.dbf the cut is 7
        // and the index 6, which is C:\data. A separator at position 0 leaves no directory to
        // make, and cut - 1 would wrap. A failure here is not reported on its own; the result of
        // the save is what counts.
        if (cut != std::string::npos && cut > 0) {
          DWORD error = 0;
          char message[vi_arxb::kLastErrorHigh + 1] = "";
          (void)qk_file::MakeDirectories(DWORD(cut - 1), path.c_str(), error, vi_arxb::kLastErrorHigh, message);
        }
        done = table.Save(kFileHigh, dataFile);
      }
      setFlag(fileUpdatedOut, done);
      fileUpdateArmed = false;
      s |= afChanged;
    }
  }
  if (recordNumberExpr != nullptr) {
    TValue v{};
    EvaluateExpression(recordNumberExpr, qk_def::vtLongReal, v);
    const bool ok = v.Type != qk_def::vtNotAValue;
    const double x = ok ? qk_def::ValueToLongReal(v, 0) : 0.0;
    qk_def::DoneValue(&v);
    if (!ok) return;
    // Brings the real number into the range of a DWORD before the cast, which is undefined outside
    // it. NaN and negatives give 0, 2.9 gives 2, and anything from 4294967295 up gives the highest
    // value.
    n = std::isnan(x) || x < 0 ? 0 : x >= 4294967295.0 ? 0xFFFFFFFFu : DWORD(std::trunc(x));
  }
  // Asked afresh at each use, because the steps below add and delete records.
  const auto count = [&] { return table.GetRecordCount(); };
  if (dataUpdateExpr != nullptr) {
    if (!boolean(dataUpdateExpr, flag)) return;
    if (flag) {
      // A record outside 1..count is answered with false, and neither the table nor the form
      // moves.
      if (n < 1 || n > count()) {
        setFlag(dataUpdatedOut, false);
        s |= afChanged;
      } else {
        MoveToRecord(n);
        if (s & afInput) {
          GetRecipe();
        } else {
          SetRecipe();
          // Cancels the return to record 1 after a file opened in this same activation, so the
          // table stays on the record just sent. The GetRecipe branch needs no such line, since
          // afReload is set only outside input mode.
          s &= ~afReload;
        }
        s |= afData;
      }
    }
  }
  // A data transfer in this activation takes precedence, and the create request is then not even
  // evaluated.
  if (createRecordExpr != nullptr && (s & afData) == 0 && n > 0) {
    if (!boolean(createRecordExpr, flag)) return;
    if (flag) {
      SaveForm();
      bool last = true;
      if (count() < n) {
        // Fills the gap up to n: with 3 records and n = 5 two are appended, and record 5 becomes
        // the current one. A refused append ends the loop, and GoToRecord(n) then decides whether
        // the creation worked.
        for (DWORD missing = n - count(); missing > 0 && last; --missing) last = table.AppendRecord();
        last = table.GoToRecord(n);
      } else {
        last = table.GoToRecord(n) && table.InsertRecord();
      }
      if (last) {
        RebindFields();
        ShowRecord();
        RepaintBar();
        s |= afChanged;
      }
      // Set even when the creation failed, so the same activation neither deletes nor moves to
      // record n, and the count is published in case some appends went through.
      s |= afCreate;
    }
  }
  if (deleteRecordExpr != nullptr && (s & (afData | afCreate)) == 0 && n >= 1 && n <= count()) {
    if (!boolean(deleteRecordExpr, flag)) return;
    if (flag) {
      // Edits in the form belong to the current record. They are stored only if another record is
      // to be deleted; otherwise they go with it.
      if (n != table.GetRecordNumber()) SaveForm();
      if (table.GoToRecord(n)) {
        (void)table.DeleteRecord();
        // Keeps one record in the table for the form to show after the last one was deleted.
        if (count() == 0) (void)table.AppendRecord();
        ShowRecord();
        RepaintBar();
        s |= afChanged | afDelete;
      }
    }
  }
  if (s & afReload) {
    // Record 1 is missing when the table came out empty; a blank record then takes its place.
    if (!table.GoToRecord(1)) (void)table.AppendRecord();
    ShowRecord();
    RepaintBar();
  }
  if (s & (afCreate | afDelete | afReload)) PublishCount();
  // With no transfer, creation, deletion or reload, a changed number simply moves the form. The
  // comparison with the current record spares a save and redraw at each activation.
  if ((s & (afData | afCreate | afDelete | afReload)) == 0 && n >= 1 && n <= count() && n != table.GetRecordNumber())
    MoveToRecord(n);
  if ((s & afChanged) && !receivers.IsEmpty()) MultipleInstrumentsException(receivers, 0);
}

// --- Procedures --------------------------------------------------------------------------------

void CRecipe::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  // In flags, element 1 asks for the events that have a handler, 4 adds those without one, and 3
  // asks for the procedures. The older forms stay callable but are left out of the description.
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  if (vi_store::SetHas32(1, flags)) {
    for (DWORD i = 0; i < kRecipeEvents; ++i) {
      const bool defined = eventIds[i] != qk_vinst::kNoMethod;
      if (defined || vi_store::SetHas32(4, flags))
        e->Signature(defined, qk_desc::pekEvent, TextHigh(kEvents[i].Signature), kEvents[i].Signature,
                     TextHigh(kEvents[i].Parameters), kEvents[i].Parameters);
    }
  }
  if (vi_store::SetHas32(3, flags))
    for (DWORD i = 0; i < kCurrentProcedures; ++i)
      e->Signature(true, qk_desc::pekMethod, TextHigh(kProcedures[i].Signature), kProcedures[i].Signature,
                   TextHigh(kProcedures[i].Parameters), kProcedures[i].Parameters);
}

DWORD CRecipe::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // The base is asked first, so its own names win over an equal one in the table. The search below
  // covers the older forms too.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return vi_frame::FindProcedure(kProcedures, kRecipeProcedures, nameHigh, signature, sigHigh, declared);
}

// Goes through ReceiveEvent to RunCommand, the path the menus use. RunProcedure reads failed right
// afterwards, so the command has to be finished when Send returns.
void CRecipe::SendCommand(DWORD command) { view::CEventHandler::Send(this, vcore::evBroadcast, command); }

bool CRecipe::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  if (errText != nullptr) rtbase::StrAssign(errHigh, errText, 0, "");
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  // The low 16 bits are the index into kProcedures. An index past the table runs nothing and makes
  // Invoke return false.
  const DWORD id = methodId & 0xFFFF;
  const bool wasInteractive = interactive;
  // Keeps RunCommand from opening its error boxes and the delete question during a call. The
  // former value is put back at the end, so a nested call does not switch them on too early.
  interactive = false;
  // RunCommand and MoveToRecord only ever set this flag, so it must be cleared before each
  // procedure.
  failed = false;
  PushStackFrame(false);
  if (id < kRecipeProcedures) RunProcedure(id, arguments, result);
  PopStackFrame();
  interactive = wasInteractive;
  return id < kRecipeProcedures;
}

// The answer of a procedure: not failed, as its result (current form) or
// into its by-reference argument (older form).
void CRecipe::CommandResult(DWORD id, TValue* arguments, TValue& result, DWORD resultArgument) {
  // resultArgument matters to the older forms alone.
  if (id < kCurrentProcedures) qk_def::SetValueBoolean(&result, failed ? 0 : 1);
  else if (arguments != nullptr) qk_expr::AssignValueBooleanEx(&arguments[resultArgument], failed ? 0 : 1, this);
}

// Cases that break share the answer at the end, where the older form has its result in argument 0.
// Cases that return have answered already or, like NewFile, have no answer.
void CRecipe::RunProcedure(DWORD id, TValue* arguments, TValue& result) {
  const bool older = id >= kCurrentProcedures;
  switch (id) {
    case prNewFile: SendCommand(cmNewFile); return;
    case prOpenFile: case prOpenFileOld: case prSaveFile: case prSaveFileOld: {
      const std::string path = TextOf(arguments, 0);
      if (path.empty()) {
        failed = true;
      } else {
        // The path becomes the recipe's data file and stays so even if the open or save then
        // fails. The empty path was turned away above because size() - 1 would wrap.
        rtbase::StrAssign(kFileHigh, dataFile, DWORD(path.size() - 1), path.c_str());
        dataFile[kFileHigh] = '\0';
        AddDbfExtension(kFileHigh, dataFile);
        SendCommand(id == prOpenFile || id == prOpenFileOld ? cmOpenFile : cmSaveFile);
      }
      CommandResult(id, arguments, result, 1);
      return;
    }
    case prAppendRecord: case prAppendRecordOld: SendCommand(cmAppend); break;
    case prInsertRecord: case prInsertRecordOld: SendCommand(cmInsert); break;
    case prDeleteRecord: case prDeleteRecordOld: SendCommand(cmDelete); break;
    case prGoPrevRecord: case prGoPrevRecordOld: SendCommand(cmPrevious); break;
    case prGoNextRecord: case prGoNextRecordOld: SendCommand(cmNext); break;
    case prDeleteAllRecords: case prDeleteAllRecordsOld: {
      // Works on the table directly. The form is not saved first, as its record is going too, and
      // one blank record is added so that the published count is 1.
      bool ok = table.DeleteAllRecords();
      if (ok) {
        ok = table.AppendRecord();
        ShowRecord();
        PublishCount();
        RepaintBar();
      }
      if (!ok) failed = true;
      break;
    }
    case prGetRecordNumber: qk_def::SetValueCard32(&result, table.GetRecordNumber()); return;
    case prGetRecordNumberOld:
      // The element the argument names converts the number to its type.
      if (arguments != nullptr) qk_expr::AssignValueCard32Ex(&arguments[0], table.GetRecordNumber(), this);
      return;
    case prGoToRecord: case prGoToRecordOld:
      MoveToRecord(arguments != nullptr ? qk_expr::ValueToCard32(arguments[0]) : 0);
      CommandResult(id, arguments, result, 1);
      return;
    case prSetRecipe: case prSetRecipeOld: case prGetRecipe: case prGetRecipeOld:
      MoveToRecord(arguments != nullptr ? qk_expr::ValueToCard32(arguments[0]) : 0);
      // After a failed move the table still stands on the former record, which must not be
      // transferred in place of the one asked for.
      if (!failed) {
        if (id == prSetRecipe || id == prSetRecipeOld) SetRecipe();
        else GetRecipe();
      }
      CommandResult(id, arguments, result, 1);
      return;
    case prFindRecord: case prFindRecordOld: {
      const std::string item = TextOf(arguments, 0), value = TextOf(arguments, 1);
      if (item.empty() || value.empty()) {
        failed = true;
      } else {
        // Find moves the table while the form still shows this record; FoundRecord needs both
        // numbers.
        const DWORD before = table.GetRecordNumber();
        const bool ignoreCase = qk_def::ValueToBoolean(arguments[2], 0) != 0;
        const bool substring = qk_def::ValueToBoolean(arguments[3], 0) != 0;
        if (table.Find(DWORD(item.size() - 1), item.c_str(), DWORD(value.size() - 1), value.c_str(), ignoreCase,
                       substring)) {
          const DWORD hit = table.GetRecordNumber();
          // The record number is argument 4 in the current form and 5 in the older one, whose
          // argument 4 is the result.
          qk_expr::AssignValueCard32Ex(&arguments[older ? 5 : 4], hit, this);
          FoundRecord(hit, before);
        } else {
          EnableCommand(true, cmFindNext);
          failed = true;
        }
      }
      CommandResult(id, arguments, result, 4);
      return;
    }
    case prFindNextRecord: case prFindNextRecordOld: {
      const DWORD before = table.GetRecordNumber();
      const bool hit = table.FindNext();
      if (hit) FoundRecord(table.GetRecordNumber(), before);
      else EnableCommand(true, cmFindNext);
      if (arguments != nullptr) {
        if (older) qk_expr::AssignValueBooleanEx(&arguments[0], hit ? 1 : 0, this);
        // Written on a miss as well, with the number the table then stands on, so the caller has
        // to look at the result first.
        qk_expr::AssignValueCard32Ex(&arguments[older ? 1 : 0], table.GetRecordNumber(), this);
      }
      if (!older) qk_def::SetValueBoolean(&result, hit ? 1 : 0);
      return;
    }
    default: return;
  }
  CommandResult(id, arguments, result, 0);
}

}  // namespace vi_rcp
