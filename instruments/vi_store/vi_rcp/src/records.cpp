// The recipe's records and commands (vi_rcp/recipe.h): the page keys and
// the commands of the window, moving between records, setting and getting
// the recipe, the record count published, the go-to and find commands,
// and the window's menu bar, tool box and status bar.
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_err/record.h"
#include "qk_ardt/ardt.h"
#include "qk_expr/convert.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_net/value.h"
#include "qk_serv/run_messages.h"
#include "rtbase/convert.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "vi_frame/reading.h"
#include "qk_comp/compiler.h"
#include "vi_rcp/recipe.h"
#include "vi_store_/icons.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vmsg.h"
#include "views/vstock.h"

using namespace qk::literals;

namespace vi_rcp {

namespace {

using vi_frame::TextHigh;

const char kRecipeSection[] = "recipe";
const char kCommonSection[] = "common";
constexpr DWORD kErrorTextHigh = 255;
constexpr std::uint32_t kPageUpKey = 0x2100;
constexpr std::uint32_t kPageDownKey = 0x2200;
// Repeats count too, so a held page key keeps moving through the records.
constexpr std::uint32_t kKeyKinds = vcore::evKeyDown | vcore::evKeyRepeat;
constexpr INT kToolSide = 28;

// These texts go to the message boxes as they stand, while the labels of the commands are looked
// up through Text first.
QK_RECORD(_Warning, "Upozornění");
QK_RECORD(_CannotAppend, "Nelze přidat další záznam!");
QK_RECORD(_CannotInsert, "Záznam nelze vložit!");
QK_RECORD(_DeleteRecord, "smazat záznam?");
QK_RECORD(_CannotOpen, "Nelze otevřít soubor");
QK_RECORD(_Incompatible, "Nekompatibilní struktura databázového souboru");
QK_RECORD(_CannotSave, "Soubor nelze uložit!");
QK_RECORD(_NotFound, "Žádný záznam nebyl nalezen!");

// One item of the window's menus and tool box.
struct TCommandText {
  // Key and HotKey are looked up among the runtime messages; Default and HotDefault are passed
  // along as the standard answers. Accelerator is the key text given to the menu item, and the
  // page keys themselves are handled in ReceiveEvent.
  DWORD Command;
  const char* Key;
  const char* HotKey;
  const char* Default;
  DWORD HotDefault;
  const char* Accelerator;
};

QK_RECORD(_Append, "Přidat");
QK_RECORD(_Insert, "Vložit");
QK_RECORD(_Delete, "Smazat");
QK_RECORD(_List, "Výpis");
QK_RECORD(_Next, "Další");
QK_RECORD(_Previous, "Předchozí");
QK_RECORD(_CopyData, "Kopírovat data");
QK_RECORD(_GoTo, "Jdi na...");
QK_RECORD(_Find, "Vyhledat...");
QK_RECORD(_FindNext, "Vyhledat další");
QK_RECORD(_SetRecipe, "Nastavit");
QK_RECORD(_GetRecipe, "Načíst");
QK_RECORD(_Record, "Záznam");
QK_RECORD(_Recipe, "Receptura");

const TCommandText kRecordCommands[] = {
    {cmAppend, "_Append", "_AppendP", _Append, 0, nullptr},
    {cmInsert, "_Insert", "_InsertP", _Insert, 0, nullptr},
    {cmDelete, "_Delete", "_DeleteP", _Delete, 0, nullptr},
    {cmList, "_List", "_ListP", _List, 0, nullptr},
    {cmNext, "_Next", "_NextP", _Next, 0, "PgDn"},
    {cmPrevious, "_Previous", "_PreviousP", _Previous, 0, "PgUp"},
    {cmCopyData, "_CopyData", "_CopyDataP", _CopyData, 0, nullptr},
    {cmGoTo, "_GoToDot", "_GoToDotP", _GoTo, 0, nullptr},
    {cmFind, "_FindDot", "_FindP", _Find, 0, nullptr},
    {cmFindNext, "_FindNext", "_FindNextP", _FindNext, 1, nullptr},
    {cmSetRecipe, "_SetRecipe", "_SetRecipeP", _SetRecipe, 0, nullptr},
    {cmGetRecipe, "_GetRecipe", "_GetRecipeP", _GetRecipe, 1, nullptr},
};

const TCommandText& CommandText(DWORD command) {
  for (const TCommandText& t : kRecordCommands)
    if (t.Command == command) return t;
  // An unknown command gets the first entry, so the reference is valid in any case. The commands
  // InitWinMenu passes are all in the table.
  return kRecordCommands[0];
}

// Selects the section in the scanner shared by the whole program. Text and HotPos search whatever
// section was set last, so this has to be called before them.
qk_serv::CRuntimeMessageScanner& Texts(const char* section) {
  qk_serv::CRuntimeMessageScanner& texts = qk_main::RunMsgScanner;
  texts.Scanner.SetSection(TextHigh(section), section);
  return texts;
}

std::string Text(const char* key, const char* standard) {
  return qk_main::RunMsgScanner.GetKeyPMsg(TextHigh(key), key, TextHigh(standard), standard);
}

INT HotPos(const char* key, DWORD standard) {
  return INT(qk_main::RunMsgScanner.GetKeyHotPos(TextHigh(key), key, standard));
}

void AddCommand(view::CPopUpMenu* menu, const TCommandText& t) {
  menu->AddItem(Text(t.Key, t.Default).c_str(), t.Accelerator, HotPos(t.HotKey, t.HotDefault), nullptr, nullptr,
                t.Command);
}

qk_def::TValue LongReal(double x) {
  qk_def::TValue v{};
  qk_def::SetValueLongReal(&v, x);
  return v;
}

}  // namespace

// --- Events ------------------------------------------------------------------------------------

void CRecipe::ReceiveEvent(vcore::TEvent* event) {
  CInstrument::ReceiveEvent(event);
  // The base sees the event first and may have used it up, which leaves its kind at 0.
  if (event == nullptr || event->Kind == 0) return;
  if (InOwnWindow() && (event->Kind & kKeyKinds) != 0) {
    const std::uint32_t key = event->Code & 0xFFFF;
    if (key == kPageUpKey || key == kPageDownKey) {
      // The key is rewritten as a command and falls through to the switch below, so paging and the
      // menu items run the same code. This happens only in the recipe's own window.
      event->Kind = vcore::evCommand;
      event->Code = key == kPageUpKey ? cmPrevious : cmNext;
    }
  }
  if ((event->Kind & vcore::evAnyCommand) == 0) return;
  switch (event->Code) {
    case cmNewFile: case cmOpenFile: case cmSaveFile: case cmSaveFileAs: case cmAppend: case cmInsert:
    case cmDelete: case cmList: case cmNext: case cmPrevious: case cmCopyData: case cmGoTo: case cmFind:
    case cmFindNext: case cmSetRecipe: case cmGetRecipe:
      StopEvent(event);
      RunCommand(event->Code);
      break;
    default: break;
  }
}

void CRecipe::ShowError(const char* text, const char* file) {
  (void)vdlg::DoMessageBox(this, _Warning, text, file, nullptr, vdlg::mbOK, vdlg::miExclamation, 0);
}

// Each item's value stands between its control and its field: saving goes from form to value to
// record, ShowRecord the other way. The two steps cannot be swapped, or the old values would be
// stored.
void CRecipe::SaveForm() {
  FormToValues();
  ValuesToRecord();
}

void CRecipe::ShowRecord() {
  RecordToValues();
  ValuesToForm();
}

void CRecipe::RepaintBar() {
  // There is no status bar until the window has asked for one.
  if (statusBar != nullptr) statusBar->InvalidateView();
}

// Runs a command for the window and, through SendCommand, for the procedures. Failures set the
// flag that CommandResult reads, and message boxes for them appear only while interactive is on.
void CRecipe::RunCommand(DWORD command) {
  switch (command) {
    case cmNext:
    case cmPrevious:
      // The form is stored before the table moves, since afterwards its contents would land in
      // another record.
      SaveForm();
      if (!(command == cmNext ? table.NextRecord() : table.PrevRecord())) {
        failed = true;
        vcore::MessageBeep(0);
      } else {
        ShowRecord();
        RepaintBar();
      }
      break;
    case cmAppend:
    case cmInsert: {
      const bool append = command == cmAppend;
      SaveForm();
      if (!(append ? table.AppendRecord() : table.InsertRecord())) {
        failed = true;
        if (interactive) ShowError(append ? _CannotAppend : _CannotInsert, nullptr);
        break;
      }
      MoveToRecord(append ? table.GetRecordCount() : table.GetRecordNumber());
      // With copying on, the form keeps what MoveToRecord has just shown. Otherwise values and
      // form are cleared, and the blanks reach the record with the next SaveForm.
      if (!copyData) {
        ClearValues();
        ValuesToForm();
      }
      PublishCount();
      RepaintBar();
      break;
    }
    case cmDelete: {
      // Procedures delete without asking. When the user declines, nothing changes and failed stays
      // as it was.
      if (interactive) {
        const std::string question = std::string(vmsg_::_AreYouSure) + " " + _DeleteRecord;
        if (vdlg::DoMessageBox(this, _Warning, question.c_str(), nullptr, nullptr, vdlg::mbYesNo, vdlg::miQuestion,
                               0) != vdlg::cmYes)
          break;
      }
      (void)table.DeleteRecord();
      // The form needs a record to show, so deleting the last one leaves a blank one behind.
      if (table.GetRecordCount() == 0) (void)table.AppendRecord();
      ShowRecord();
      PublishCount();
      RepaintBar();
      break;
    }
    case cmList:
      // A list opened earlier is closed, so there is one at a time.
      EndView(browser);
      browser = vi_arxb::ShowTableInBrowser(kFileHigh, dataFile, table);
      break;
    case cmCopyData: {
      // Flips the setting and shows it in both the tool box and the menu. Either may be missing,
      // hence the checked casts; InitWinMenu and InitWinToolBox read copyData when they build
      // theirs.
      copyData = !copyData;
      if (qk_vinst::CInstrumentWindow* window = OwnWindow()) {
        if (auto* box = dynamic_cast<vtool::CToolBox*>(window->ToolBox)) {
          if (vtool::CToolButton* check = box->FindTool(cmCopyData)) {
            check->SetChecked(copyData);
            check->InvalidateView();
          }
        }
        if (auto* menu = dynamic_cast<view::CAbstractMenu*>(window->MenuBar)) {
          if (copyData) menu->Check(cmCopyData);
          else menu->Uncheck(cmCopyData);
        }
      }
      break;
    }
    case cmGoTo: GoToDialog(); break;
    case cmFind: FindDialog(); break;
    case cmFindNext: FindNextCommand(); break;
    case cmSetRecipe: SetRecipe(); break;
    case cmGetRecipe: GetRecipe(); break;
    case cmNewFile:
      // The records in memory are dropped without a question, while dataFile keeps its name, so
      // the next save writes the new table there.
      DefineTable();
      (void)table.AppendRecord();
      ShowRecord();
      PublishCount();
      // The argument true disables the command: a search in the former records cannot be carried
      // on in the new table.
      EnableCommand(true, cmFindNext);
      RepaintBar();
      break;
    case cmOpenFile:
      if (!table.Open(kFileHigh, dataFile)) {
        failed = true;
        // The attempt may have changed the table's fields even though it failed, so the items are
        // bound again.
        RebindFields();
        if (interactive) ShowError(_CannotOpen, dataFile);
        break;
      }
      if (!TableMatchesItems()) {
        failed = true;
        if (interactive) ShowError(_Incompatible, dataFile);
        // The records just read do not fit the items and are dropped. The command goes on with an
        // empty table, and the caller still gets a failure.
        DefineTable();
      }
      if (!table.GoToRecord(1)) (void)table.AppendRecord();
      ShowRecord();
      PublishCount();
      RepaintBar();
      break;
    case cmSaveFile:
      SaveForm();
      if (!table.Save(kFileHigh, dataFile)) {
        failed = true;
        if (interactive) ShowError(_CannotSave, dataFile);
      }
      break;
    case cmSaveFileAs: {
      char name[kFileHigh + 1] = "";
      // The file dialog starts from the pattern, redirected to the program's directory for such
      // files if PRed can resolve it.
      if (PRed == nullptr || !PRed->Resolve(TextHigh("*.dbf"), "*.dbf", kFileHigh, name))
        rtbase::StrAssign(kFileHigh, name, TextHigh("*.dbf"), "*.dbf");
      if (vdlg::GetOutFileName(this, vmsg_::_FileSaveAs, kFileHigh, name) != vdlg::cmOK) break;
      SaveForm();
      // Saves under the chosen name only; dataFile is unchanged, so a plain save still goes to the
      // former file.
      if (!table.Save(kFileHigh, name) && interactive) ShowError(_CannotSave, name);
      break;
    }
    default: break;
  }
}

// --- Records -----------------------------------------------------------------------------------

void CRecipe::MoveToRecord(DWORD number) {
  SaveForm();
  if (!table.GoToRecord(number)) {
    failed = true;
    return;
  }
  ShowRecord();
  RepaintBar();
}

void CRecipe::RunEvent(DWORD event) {
  // Without a handler nothing is called.
  if (eventIds[event] == qk_vinst::kNoMethod) return;
  qk_def::TValue args[1] = {LongReal(double(table.GetRecordNumber()))};
  qk_def::TValue result{};
  char err[kErrorTextHigh + 1] = "";
  // The handler gets the current record number as its one argument. A failed call is reported
  // under the recipe's name, but the transfer that raised the event goes on.
  if (!Invoke(eventIds[event], args, result, kErrorTextHigh, err))
    qk_main::RuntimeError(PCompiler, rtbase::StrLength(sizeof Name.Text - 1, Name.Text), Name.Text,
                          rtbase::StrLength(kErrorTextHigh, err), err);
  qk_def::DoneValue(&result);
  qk_def::DoneValue(&args[0]);
}

void CRecipe::SetOutput(const TOutput& output, const qk_def::TValue& value) {
  // An output that was not configured is passed over, so callers need not check for it.
  if (output.reference == qk_expr::kEmptyReference) return;
  SetDataElement(output.reference, output.index, value);
}

// Comes last in a transfer, so the receivers are told only when the data is already in place.
// SetRecipe and GetRecipe have pushed the stack frame it works in.
void CRecipe::ReportRecipe() {
  qk_def::TValue v = LongReal(double(table.GetRecordNumber()));
  SetOutput(recordSetOut, v);
  qk_def::SetValueBoolean(&v, 1);
  SetOutput(dataUpdatedOut, v);
  if (!receivers.IsEmpty()) MultipleInstrumentsException(receivers, 0);
}

void CRecipe::SetRecipe() {
  // The handler runs before the form is stored and the values are sent, so if it moves to another
  // record, that record is the one sent.
  RunEvent(evOnSetRecipe);
  PushStackFrame(false);
  SaveForm();
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CRecipeItem*>(e);
    qk_def::TValue copy{};
    // The output is written from a copy, which is released right after; the item keeps its own
    // value for the form and the record.
    qk_def::CopyValue(&copy, item->value);
    SetOutput(item->output, copy);
    qk_def::DoneValue(&copy);
  }
  ReportRecipe();
  PopStackFrame();
}

// Fills the current record from the input expressions. If one of them fails, the transfer ends
// there: items already read keep their new values, but form and record are not updated and nothing
// is reported. Each way out has to pop the stack frame.
void CRecipe::GetRecipe() {
  RunEvent(evOnGetRecipe);
  PushStackFrame(false);
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CRecipeItem*>(e);
    // An item without an input keeps the value it has.
    if (item->inputExpr == nullptr) continue;
    // A date whose input has another type than its stored value needs a conversion between text
    // and number. It is evaluated into t, so a failure leaves the item's value alone.
    if (item->type == itDate && item->inputType != item->value.Type) {
      qk_def::TValue t{};
      EvaluateExpression(item->inputExpr, item->inputType, t);
      if (t.Type == qk_def::vtNotAValue) {
        qk_def::DoneValue(&t);
        PopStackFrame();
        return;
      }
      if (t.Type == qk_def::vtString) {
        char text[kValueHigh + 1] = "";
        (void)qk_def::GetValueString(t, kValueHigh, text);
        DWORD day = 0, month = 0, year = 0;
        ParseLocalDate(kValueHigh, text, day, month, year);
        // The number is built as year, month, day: 5 March 2024 gives 20240000 + 300 + 5 =
        // 20240305. Text that is no valid date gives 0.
        const double x = qk_ardt::ValidDate(INT(day), INT(month), INT(year))
                             ? double(year) * 10000 + double(month) * 100 + double(day)
                             : 0.0;
        qk_def::TValue n = LongReal(x);
        (void)qk_expr::ConvertNumericValue(item->value.Type, &n);
        // The old value is released before the new one takes its place.
        qk_def::DoneValue(&item->value);
        item->value = n;
      } else {
        // A zero byte past the room: a number cut to it stays terminated.
        char digits[kDateHigh + 2] = {}, local[kDateHigh + 1] = "";
        bool ok = true;
        // The opposite way: the number is written without decimals, as 20240305, and those digits
        // are turned into the local form of the date.
        rtbase::FixLngRealToStr(0, qk_def::ValueToLongReal(t, 0), kDateHigh, digits, ok);
        DateToLocal(kDateHigh, digits, local);
        qk_def::DoneValue(&item->value);
        // The call takes the index of the last character. For empty text strlen - 1 would wrap, so
        // 0 is passed.
        qk_def::SetValueString(&item->value, local[0] == '\0' ? 0 : DWORD(std::strlen(local) - 1), local);
      }
      qk_def::DoneValue(&t);
      continue;
    }
    // The evaluation overwrites the value together with its type, so the type is remembered here
    // and restored below.
    const DWORD keep = item->value.Type;
    qk_def::DoneValue(&item->value);
    EvaluateExpression(item->inputExpr, item->inputType, item->value);
    if (item->value.Type == qk_def::vtNotAValue) {
      // After a failure the item holds an empty value of its own type, never the mark of a failed
      // evaluation.
      qk_expr::SetValueType(&item->value, keep, 0, nullptr);
      PopStackFrame();
      return;
    }
    if (item->type == itNumeric && item->value.Type != keep) {
      const double x = qk_def::ValueToLongReal(item->value, 0);
      qk_def::DoneValue(&item->value);
      // The item first gets an empty value of its own type, which remains if the number cannot be
      // converted to it.
      qk_expr::SetValueType(&item->value, keep, 0, nullptr);
      qk_def::TValue n = LongReal(x);
      if (qk_expr::ConvertNumericValue(keep, &n)) item->value = n;
    }
  }
  // The values go straight to both form and record. SaveForm would be wrong here, as it reads the
  // form first and would overwrite what was just fetched.
  ValuesToForm();
  ValuesToRecord();
  ReportRecipe();
  PopStackFrame();
}

void CRecipe::PublishCount() {
  // Has its own stack frame, since it is also reached from window commands, outside any procedure
  // call.
  PushStackFrame(false);
  const qk_def::TValue v = LongReal(double(table.GetRecordCount()));
  SetOutput(recordsCountOut, v);
  if (!receivers.IsEmpty()) MultipleInstrumentsException(receivers, 0);
  PopStackFrame();
  RepaintBar();
}

// Null when the recipe is not directly in an instrument window, or when that window belongs to
// another instrument. Page keys and menu changes then do not apply.
qk_vinst::CInstrumentWindow* CRecipe::OwnWindow() {
  auto* window = dynamic_cast<qk_vinst::CInstrumentWindow*>(Owner);
  return window != nullptr && window->PInstrument == this ? window : nullptr;
}

// Mind the sense of the flag: true disables the command and false enables it. Only the menu is
// affected.
void CRecipe::EnableCommand(bool disable, DWORD command) {
  qk_vinst::CInstrumentWindow* window = OwnWindow();
  if (window == nullptr) return;
  if (auto* menu = dynamic_cast<view::CAbstractMenu*>(window->MenuBar)) {
    if (disable) menu->Disable(command);
    else menu->Enable(command);
  }
}

// --- Go to and find ----------------------------------------------------------------------------

void CRecipe::GoToDialog() {
  // The dialog starts with the number of the last record and writes the answer back through the
  // pointer; it is used only after OK.
  DWORD number = table.GetRecordCount();
  auto* dialog = new CRecipeGoToDialog;
  dialog->Init(Rect.x, Rect.y, &number);
  const std::uint32_t answer = RunModal(dialog, view::rmCenterOwner);
  dialog->Done();
  delete dialog;
  if (answer == vdlg::cmOK) MoveToRecord(number);
}

void CRecipe::FoundRecord(DWORD hit, DWORD before) {
  (void)table.GoToRecord(before);
  MoveToRecord(hit);
  // Nothing follows a hit in the last record, so searching on is disabled there and enabled
  // otherwise.
  EnableCommand(hit == table.GetRecordCount(), cmFindNext);
}

void CRecipe::FindDialog() {
  char item[kLabelHigh + 1] = "", value[kValueHigh + 1] = "";
  bool ignoreCase = false, substring = false;
  auto* dialog = new CRecipeFindDialog;
  dialog->Init(Rect.x, Rect.y, items, item, value, &ignoreCase, &substring);
  const std::uint32_t answer = RunModal(dialog, view::rmCenterOwner);
  dialog->Done();
  delete dialog;
  if (answer != vdlg::cmOK) return;
  const CRecipeItem* found = nullptr;
  for (vlist::CListElem* e = items.first; e != nullptr && found == nullptr; e = e->next) {
    auto* i = static_cast<CRecipeItem*>(e);
    // The dialog may give an item's label or its name. The first item in list order that fits
    // either is taken.
    if ((i->labelText[0] != '\0' && std::strcmp(i->labelText, item) == 0) || std::strcmp(i->name, item) == 0)
      found = i;
  }
  if (found == nullptr) return;
  const DWORD before = table.GetRecordNumber();
  // The table knows its fields by item name, so the name is searched even when the user chose a
  // label.
  if (table.Find(kItemNameHigh, found->name, kValueHigh, value, ignoreCase, substring)) {
    FoundRecord(table.GetRecordNumber(), before);
    return;
  }
  EnableCommand(true, cmFindNext);
  ShowError(_NotFound, nullptr);
}

// Carries on the search that table.Find began. The procedures call table.FindNext themselves, so
// the message here needs no check of interactive.
void CRecipe::FindNextCommand() {
  const DWORD before = table.GetRecordNumber();
  if (table.FindNext()) {
    FoundRecord(table.GetRecordNumber(), before);
    return;
  }
  EnableCommand(true, cmFindNext);
  ShowError(_NotFound, nullptr);
}

// --- Window parts ------------------------------------------------------------------------------

void* CRecipe::InitWinMenu() {
  Texts(kCommonSection);
  auto* file = new view::CPopUpMenu;
  const struct {
    DWORD Command;
    const char* Key;
    const char* HotKey;
    const char* Default;
    DWORD HotDefault;
  } kFileCommands[] = {{cmNewFile, "_FileNew", "_FileNewP", vmsg_::_FileNew, 0},
                       {cmOpenFile, "_FileOpen", "_FileOpenP", vmsg_::_FileOpen, 0},
                       {cmSaveFile, "_FileSave", "_FileSaveP", vmsg_::_FileSave, 0},
                       {cmSaveFileAs, "_FileSaveAs", "_FileSaveAsP", vmsg_::_FileSaveAs, 1}};
  for (const auto& c : kFileCommands)
    file->AddItem(Text(c.Key, c.Default).c_str(), nullptr, HotPos(c.HotKey, c.HotDefault), nullptr, nullptr,
                  c.Command);
  // Title and hot key of the file menu are read now, while the common section is still selected;
  // the next line but one switches to the recipe's own.
  const std::string fileTitle = Text("_File", vmsg_::_File);
  const INT fileHot = HotPos("_FileP", 0);
  Texts(kRecipeSection);
  auto* record = new view::CPopUpMenu;
  for (DWORD c : {cmNext, cmPrevious, cmGoTo, cmFind, cmFindNext}) AddCommand(record, CommandText(c));
  record->AddLine();
  for (DWORD c : {cmAppend, cmInsert, cmDelete, cmCopyData}) AddCommand(record, CommandText(c));
  record->AddLine();
  AddCommand(record, CommandText(cmList));
  auto* recipe = new view::CPopUpMenu;
  for (DWORD c : {cmSetRecipe, cmGetRecipe}) AddCommand(recipe, CommandText(c));
  // The window may ask for its menu again, so the earlier one is ended before the member is
  // replaced. The tool box and status bar do the same.
  EndView(menuBar);
  menuBar = new view::CMenuBar;
  menuBar->AddMenu(fileTitle.c_str(), fileHot, nullptr, nullptr, file);
  menuBar->AddMenu(Text("_Record", _Record).c_str(), HotPos("_RecordP", 0), nullptr, nullptr, record);
  menuBar->AddMenu(Text("_Recipe", _Recipe).c_str(), HotPos("_RecipeP", 1), nullptr, nullptr, recipe);
  // There is no search to continue yet; FoundRecord enables the command after a hit.
  menuBar->Disable(cmFindNext);
  // A rebuilt menu has to show the setting as it stands, not the default.
  if (copyData) menuBar->Check(cmCopyData);
  menuBar->InitItems();
  return menuBar;
}

void* CRecipe::InitWinToolBox() {
  Texts(kRecipeSection);
  EndView(toolBox);
  toolBox = new vtool::CToolBox;
  toolBox->ButtonW = toolBox->ButtonH = kToolSide;
  toolBox->Init({0, 0, Rect.w, kToolSide});
  // Looks the hint up in the section selected at the top of the method. The drawn icons come
  // without a grey variant, hence the null in those calls.
  const auto tool = [&](DWORD command, vgr::TIcon icon, vgr::TIcon grey, const char* key, const char* standard) {
    toolBox->AddTool(icon, grey, command, Text(key, standard).c_str());
  };
  tool(cmOpenFile, vstock::siconOpen, vstock::siconGOpen, "_FileOpen", vmsg_::_FileOpen);
  tool(cmSaveFile, vstock::siconSave, vstock::siconGSave, "_FileSave", vmsg_::_FileSave);
  toolBox->AddSpace();
  tool(cmPrevious, vi_store_::DrawingIcon(1029), nullptr, "_Previous", _Previous);
  tool(cmNext, vi_store_::DrawingIcon(1030), nullptr, "_Next", _Next);
  toolBox->AddSpace();
  tool(cmAppend, vi_store_::DrawingIcon(1025), nullptr, "_Append", _Append);
  tool(cmInsert, vi_store_::DrawingIcon(1026), nullptr, "_Insert", _Insert);
  toolBox->AddCheck(vstock::siconCopy, vstock::siconGCopy, cmCopyData, Text("_CopyData", _CopyData).c_str(),
                    copyData);
  toolBox->AddSpace();
  tool(cmSetRecipe, vi_store_::DrawingIcon(1031), nullptr, "_SetRecipe", _SetRecipe);
  tool(cmGetRecipe, vi_store_::DrawingIcon(1032), nullptr, "_GetRecipe", _GetRecipe);
  // Comes after the last tool, since the layout has to cover all of them.
  toolBox->Layout();
  return toolBox;
}

view::CView* CRecipe::InitWinStatusBar() {
  EndView(statusBar);
  statusBar = new CRecipeStatusBar;
  // The bar is given the table and the file name to show; RepaintBar has it redrawn after a change
  // of either record or count.
  statusBar->Init({0, 0, Rect.w, 0}, &table, dataFile);
  return statusBar;
}

}  // namespace vi_rcp
