// The procedure parameter editor: the parameter grid, the window "Nová
// procedura" and its door (qk_iprc/param_editor.h).
#include "qk_iprc/param_editor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "compiler_text.h"
#include "modal_run.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_expr/reference.h"
#include "qk_iex/editor.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/expression_box.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vmsg.h"

namespace qk_iprc {

using namespace qk::literals;

// Edits a procedure's parameters in a sheet grid and puts that grid into a modal window for a new
// procedure. The sheet keeps its own parameter list; the sheet base reads it through the DS_
// methods, and finished cell edits come back through DS_DoneCellEditor. In call mode the value
// column alone can be edited, and its texts are joined into an argument list. The window fills the
// grid from a parameter list or a decoration, and Exec writes the results to the caller's buffers
// after a confirmed run with a nonempty name. Init stores pointers to those buffers, so they must
// stay valid until Exec returns.
const TParameterType ParameterTypes[kParameterTypeCount] = {
    {"boolean", 2},
    {"string", 14},
    {"real", 10},
    {"shortint", 6},
    {"integer", 7},
    {"longint", 8},
    {"shortcard", 3},
    {"cardinal", 4},
    {"longcard", 5},
    {"shortreal", 9},
    {"array of boolean", kParamArray | 2},
    {"array of string", kParamArray | 14},
    {"array of real", kParamArray | 10},
    {"array of shortint", kParamArray | 6},
    {"array of integer", kParamArray | 7},
    {"array of longint", kParamArray | 8},
    {"array of shortcard", kParamArray | 3},
    {"array of cardinal", kParamArray | 4},
    {"array of longcard", kParamArray | 5},
    {"array of shortreal", kParamArray | 9},
};

// Shared by the window's procedure name field and the grid's parameter name cell.
const char* const kNameRefusedChars = " ()*+-./:<=>[]";

namespace {

// Texts of the grid and of headers read back.
constexpr char kVarWord[] = "var";
constexpr char kArrayOf[] = "array of ";
constexpr char kNameNumberSeparator[] = "__";
constexpr char kArgumentsOpen[] = "(";
constexpr char kArgumentsSeparator[] = ", ";
constexpr char kArgumentsClose[] = ")";
constexpr char kNumberType[] = ": number";
constexpr char kRealType[] = ": real";
constexpr char kReference = '&';
constexpr char kTextEnd[] = ";;";
// Decorations (qk_proc::ParametersToDecoration): "#", per parameter "&"
// or "[" and a letter, then "#" and the result's letter.
constexpr char kDecorationMark = '#';
constexpr char kDecorationByReference = '&';
constexpr char kDecorationArray = '[';
// Only membership in this list is tested here; the type itself comes from EncodeCharToType. One
// letter outside the list makes the whole decoration unreadable.
constexpr char kDecorationLetters[] = "??lbcCjiIrR!u*s";
constexpr char kDecorationParameterName[] = "Parameter";
constexpr DWORD kUnknownLetterType = qk_proc::kResultAny;
// Choices of the cell editors: the "var" combo's second item; combo
// indices count from 1.
constexpr std::int32_t kVarChosen = 2;
constexpr std::int32_t kFirstItem = 1;
// The cell combos show only the chosen item in their field; the type
// list shows all twenty lines, the result list eleven.
constexpr std::uint32_t kListOnlyCombo = vcont::CComboBox::kListOnly | 1;
constexpr std::uint32_t kVarComboLines = 2;
// One line more than the scalar types, for the empty item that means no result.
constexpr std::uint32_t kResultComboLines = kScalarTypeCount + 1;
// Highest indexes of the name cells and of a declaration read back.
constexpr DWORD kNameCellHigh = kNameColumnChars;
constexpr DWORD kReadErrorHigh = 255;
// The window's layout (pixels).
constexpr std::int32_t kMargin = 5;
constexpr std::int32_t kNameEditWidth = 300;
constexpr std::int32_t kResultGap = 10;
constexpr std::int32_t kResultWidth = 90;
constexpr std::int32_t kSheetWidth = 400;
constexpr std::int32_t kButtonFromRight = 85;
constexpr std::int32_t kButtonWidth = 80;
constexpr std::int32_t kButtonGap = 10;

std::string Trim(const std::string& text) { return qk_sdiv::TrimText(text); }

bool StartsWithDigit(const std::string& text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again. The searched text must not be empty: it would match at every position
  // and the loop would not end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

void CopyOut(const std::string& text, DWORD high, char* out) {
  // A null buffer is skipped, which lets a caller leave out a result it does not want.
  if (out != nullptr) rtbase::StrAssign(high, out, DWORD(text.size()), text.c_str());
}

std::string ValueText(const vdstr::TDStringA* value) {
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(value, chars, length);
  // A std::string must not be built from a null pointer, so a missing value is read as an empty
  // text.
  return std::string(chars != nullptr ? chars : "", length);
}

void FreeElement(CEditorParamListElem* element) {
  // StorageFree releases the block without running a destructor, so the separately allocated value
  // has to be freed first or it would leak.
  element->FreeValue();
  void* block = element;
  rtbase::StorageFree(block);
}

CEditorParamListElem* NewElement() { return utilkit::StorageNew<CEditorParamListElem>(); }

// The type word of a table row (1 to 20); the first row for any other.
DWORD TypeOfRow(std::int32_t row) {
  // Item 12, "array of string", gives kParamArray | 14. Items 0 and 21 are out of range and count
  // as item 1, boolean.
  if (row < kFirstItem || row > std::int32_t(kParameterTypeCount)) row = kFirstItem;
  return ParameterTypes[row - 1].TypeWord;
}

void ShowError(view::CEventHandler* owner, const char* line1, const char* line2 = nullptr) {
  vdlg::DoMessageBox(owner, vmsg::_Error, line1, line2, nullptr, vdlg::mbOK, vdlg::miExclamation);
}

// The index (from 1) of the combo item with the text; the first when none.
std::int32_t ItemOfText(vcont::CComboBox& box, const std::string& text) {
  for (std::int32_t i = kFirstItem; i <= box.Count(); ++i)
    if (box.GetString(i) == text) return i;
  return kFirstItem;
}

void DestroyEditor(view::CView*& editor) {
  if (editor == nullptr) return;
  // The view is ended before it is deleted, and the caller's pointer is cleared so that it cannot
  // be used or deleted again.
  editor->Done();
  delete editor;
  editor = nullptr;
}

// The value type of a decoration letter.
bool LetterType(char letter, DWORD& type) {
  // strchr finds the terminating zero when asked for it, so a zero character has to be excluded
  // before the search.
  const char* at = letter != '\0' ? std::strchr(kDecorationLetters, letter) : nullptr;
  if (at == nullptr) return false;
  type = kUnknownLetterType;
  qk_expr::EncodeCharToType(false, letter, kUnknownLetterType, type);
  return true;
}

}  // namespace

// Rebuilds parameters from a decoration; names are not part of it and are numbered instead.
// "#[i&r#l" gives Parameter1, an array of the type of i, then Parameter2 with the type of r, and a
// result with the type of l. "#" alone is valid and means no parameters and no result. The
// previous contents of the list are discarded even when the reading fails.
bool ParametersFromDecoration(const std::string& decoration, vlist::CList& parameters, DWORD& resultType) {
  resultType = kNoResultType;
  parameters.DisposeList();
  if (decoration.empty() || decoration[0] != kDecorationMark) return false;
  std::size_t at = 1;
  DWORD number = 0;
  bool ok = true;
  while (ok && at < decoration.size() && decoration[at] != kDecorationMark) {
    DWORD flags = 0;
    // At most one prefix is read for a parameter. In "&[i" the bracket is then taken for a type
    // letter, which it is not, and the reading fails.
    if (decoration[at] == kDecorationArray) {
      flags = kParamArray;
      ++at;
    } else if (decoration[at] == kDecorationByReference) {
      ++at;  // a reference is not marked in the new procedure's parameters
    }
    DWORD type = 0;
    ok = at < decoration.size() && LetterType(decoration[at], type);
    if (!ok) break;
    ++at;
    auto* p = utilkit::StorageNew<qk_proc::CParameterListElem>();
    p->TypeWord = flags | type;
    const std::string name = kDecorationParameterName + std::to_string(++number);
    rtbase::StrAssign(qk_proc::kParamNameHigh, p->Name.Text, DWORD(name.size()), name.c_str());
    parameters.Append(p);
  }
  if (ok && at < decoration.size()) {
    // "#" and exactly one result letter.
    ok = at + 2 == decoration.size() && LetterType(decoration[at + 1], resultType);
  }
  if (!ok) {
    // Parameters read before the error are dropped too, so the caller gets either the complete
    // list or an empty one.
    parameters.DisposeList();
    resultType = kNoResultType;
  }
  return ok;
}

// --- CEditorParamListElem ---------------------------------------------------------------------------

void CEditorParamListElem::FreeValue() {
  if (Value == nullptr) return;
  void* block = Value;
  rtbase::StorageFree(block);
  Value = nullptr;
}

// --- CParameterSheet --------------------------------------------------------------------------------

CParameterSheet::~CParameterSheet() { FreeParameters(); }

void CParameterSheet::FreeParameters() {
  while (Parameters.first != nullptr) {
    auto* p = static_cast<CEditorParamListElem*>(Parameters.first);
    // The next pointer lies inside the element, so it must be taken before the element is freed.
    // Reset afterwards brings the list's other fields in line with the empty chain.
    Parameters.first = p->next;
    FreeElement(p);
  }
  Parameters.Reset();
}

void CParameterSheet::Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame,
                           bool callMode) {
  // The mode is stored before the table is set up because the DS_ methods that describe the table
  // and its columns depend on it.
  Compiler = compiler;
  StackFrame = stackFrame;
  CallMode = callMode;
  dv_leaf::CSheetDataView::Init(rect, kParameterSheetOptions, 0, "");
  SetData();
  ShowTable(kParameterTable);
}

void CParameterSheet::Done() {
  // An open cell editor is discarded first, and the parameters are freed only after the base has
  // ended, so that the DS_ methods are not asked about freed elements. The destructor frees them
  // again, which does nothing on an empty list.
  HideCellEditor(true);
  dv_leaf::CSheetDataView::Done();
  FreeParameters();
}

void CParameterSheet::SetParameters(const vlist::CList& parameters, bool editable) {
  // An open editor belongs to a row of the old list, so its text is dropped rather than stored.
  // The new rows are copies of type and name; the given list stays the caller's, and argument
  // values are not taken over.
  HideCellEditor(true);
  Editable = editable;
  if (dv_leaf::CTableListElem* t = FindTable(kParameterTable)) {
    // Editable may change after the table was created, so the flag is changed on the existing
    // table here, by the same condition as in DS_GetTableInfo.
    if (Editable && !CallMode) t->flags |= dv_leaf::tfAppendRow;
    else t->flags &= ~dv_leaf::tfAppendRow;
  }
  FreeParameters();
  for (vlist::CListElem* e = parameters.first; e != nullptr; e = e->next) {
    const auto* from = static_cast<const qk_proc::CParameterListElem*>(e);
    CEditorParamListElem* p = NewElement();
    p->TypeWord = from->TypeWord;
    p->Name = from->Name;
    Parameters.Append(p);
  }
  UpdateTable(kParameterTable);
}

void CParameterSheet::GetParameters(vlist::CList& parameters) {
  // The open cell is closed without discarding, so a text still being typed gets into the result.
  // It must happen before the loop, since finishing an edit can also append a parameter.
  HideCellEditor(false);
  parameters.DisposeList();
  for (vlist::CListElem* e = Parameters.first; e != nullptr; e = e->next) {
    const auto* from = static_cast<const CEditorParamListElem*>(e);
    auto* p = utilkit::StorageNew<qk_proc::CParameterListElem>();
    p->TypeWord = from->TypeWord;
    p->Name = from->Name;
    parameters.Append(p);
  }
}

bool CParameterSheet::GetParameter(DWORD row, CEditorParamListElem*& element) {
  element = nullptr;
  // Rows count from 1, as the sheet numbers them; row 0 and rows past the end give false and a
  // null element.
  DWORD n = 1;
  for (vlist::CListElem* e = Parameters.first; e != nullptr; e = e->next, ++n)
    if (n == row) {
      element = static_cast<CEditorParamListElem*>(e);
      return true;
    }
  return false;
}

bool CParameterSheet::SetValue(DWORD row, const std::string& value) {
  CEditorParamListElem* p = nullptr;
  if (!GetParameter(row, p)) return false;
  p->FreeValue();
  // An empty argument is kept as a null Value, which ValueText reads back as an empty text.
  if (!value.empty()) utilkit::DStrAssignChars(p->Value, value.data(), DWORD(value.size()));
  UpdateRow(kParameterTable, row);
  return true;
}

void CParameterSheet::SetProcedureHeader(DWORD high, const char* header) {
  if (Compiler == nullptr || header == nullptr) return;
  std::string text(header, rtbase::StrLength(high, header));
  if (text.empty()) return;
  // The header's display form is rewritten into one the compiler can read: "Sum(&a: number):
  // number" becomes "Sum(a: real): real;;". The by-reference mark is lost on the way, so the rows
  // do not show it.
  text.erase(std::remove(text.begin(), text.end(), kReference), text.end());
  ReplaceAll(text, kNumberType, kRealType);
  text += kTextEnd;
  vlist::CList read;
  {
    // The inner block ends the compiler's reading before the grid is rebuilt. The first token, the
    // procedure's name, is read only to step over it. If anything fails the list is emptied, and
    // the grid then shows no rows.
    CCompilerText reader(*Compiler, text, nullptr, nullptr);
    if (reader.Started()) {
      char err[kReadErrorHigh + 1] = "";
      vtape::TToken name;
      DWORD result = 0;
      if (!Compiler->ReadToken(kReadErrorHigh, err, name, false) ||
          !qk_proc::ReadParameters(kReadErrorHigh, err, read, result, *Compiler))
        read.DisposeList();
    }
  }
  UpdateTable(kParameterTable);
  SetParameters(read, false);
  read.DisposeList();
}

std::string CParameterSheet::ArgumentsText() const {
  std::string text = kArgumentsOpen;
  for (vlist::CListElem* e = Parameters.first; e != nullptr; e = e->next) {
    // Separators depend on the position and not on the value, so an empty argument keeps its
    // place: the values "1" and "" give "(1, )", and no parameters give "()".
    if (e != Parameters.first) text += kArgumentsSeparator;
    text += ValueText(static_cast<const CEditorParamListElem*>(e)->Value);
  }
  return text + kArgumentsClose;
}

void CParameterSheet::GetArgumentsText(DWORD high, char* text) { CopyOut(ArgumentsText(), high, text); }

std::string CParameterSheet::CellText(const CEditorParamListElem& p, DWORD column) const {
  switch (column) {
    case pcVar: return (p.TypeWord & kParamByReference) != 0 ? kVarWord : "";
    case pcName: return p.Name.Text;
    case pcType: {
      char name[kNameCellHigh + 1] = "";
      char err[kReadErrorHigh + 1] = "";
      // The base type is named without its flags and the array prefix is put in front, so
      // kParamArray | 14 becomes "array of string". The text has to equal a name in
      // ParameterTypes, because ItemOfText looks it up to preselect the type combo and falls back
      // to the first item.
      if (!qk_expr::TypeToString(kReadErrorHigh, err, p.TypeWord & qk_proc::kParamTypeMask, kNameCellHigh, name))
        return "";
      if (name[0] == '\0') return "";
      return (p.TypeWord & kParamArray) != 0 ? kArrayOf + std::string(name) : std::string(name);
    }
    case pcValue: return ValueText(p.Value);
    default: return "";
  }
}

bool CParameterSheet::DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId,
                                      char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font,
                                      DWORD& textColour, DWORD& reserved, DWORD& tableFlags, DWORD& rowMode,
                                      std::int32_t& rowDepth) {
  // The base fills the outputs first; its answer is ignored and the fields that matter for the one
  // table are set afterwards.
  dv_leaf::CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon, secondIcon, font,
                                           textColour, reserved, tableFlags, rowMode, rowDepth);
  if (index != kParameterTable) return false;
  handle = kParameterTable;
  tableFlags = kParameterTableFlags;
  if (!Editable || CallMode) tableFlags &= ~dv_leaf::tfAppendRow;
  rowMode = dv_leaf::rmStandard;
  return true;
}

bool CParameterSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                       DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                       DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars,
                                       vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) {
  (void)width, (void)textJustify, (void)iconJustify, (void)iconSize, (void)font, (void)colour;
  if (table != kParameterTable || index < pcVar || index > pcValue) return false;
  // Refusing this index leaves the value column out of the grid when a declaration is being
  // edited. Column indexes count from 1, as the lookups with index - 1 below rely on.
  if (index == pcValue && !CallMode) return false;
  static const char* const titles[] = {kVarWord, qk_sdi_::_ParameterName, qk_sdi_::_ParameterType,
                                       qk_sdi_::_ParameterValue};
  static const DWORD chars[] = {0, kNameColumnChars, kTypeColumnChars, kValueColumnChars};
  if (title != nullptr) CopyOut(titles[index - 1], high, title);
  maxChars = chars[index - 1];
  widthMode = dv_leaf::wmOptimal;
  contentFlags = 0;
  if (!CallMode && (index == pcVar || index == pcName)) {
    widthMode = dv_leaf::wmUser;
    contentFlags = dv_leaf::cfFixedWidth;
    userWidth = index == pcVar ? kVarColumnWidth : kNameColumnWidth;
  }
  return true;
}

DWORD CParameterSheet::DS_ReadRowsCount(DWORD table) {
  if (table != kParameterTable) return 0;
  // The extra row is the empty one in which a new parameter is entered: an editable sheet with 3
  // parameters reports 4 rows. The other methods recognise it as row count + 1.
  return Parameters.count + (Editable && !CallMode ? 1 : 0);
}

bool CParameterSheet::DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text,
                                        DWORD& textColour) {
  textColour = dv_leaf::kDefaultColour;
  if (table != kParameterTable) return false;
  CEditorParamListElem* p = nullptr;
  if (!GetParameter(row, p)) {
    // The appending row shows nothing.
    if (row != Parameters.count + 1 || column < pcVar || column > pcValue) return false;
    CopyOut("", high, text);
    return true;
  }
  CopyOut(CellText(*p, column), high, text);
  return true;
}

bool CParameterSheet::DS_InsertRowNumber(DWORD table, DWORD row) {
  CEditorParamListElem* before = nullptr;
  if (table != kParameterTable || CallMode || !Editable || !GetParameter(row, before)) return false;
  // Insert works at the list's current element, so the row has to be located first. The appending
  // row has no element and is refused here; it gets one in DS_DoneCellEditor.
  Parameters.Locate(before);
  Parameters.Insert(NewElement());
  return true;
}

bool CParameterSheet::DS_DeleteRowNumber(DWORD table, DWORD row) {
  CEditorParamListElem* p = nullptr;
  if (table != kParameterTable || CallMode || !Editable || !GetParameter(row, p)) return false;
  Parameters.Locate(p);
  // Remove only takes the located element out of the list, so it is freed separately afterwards.
  Parameters.Remove();
  FreeElement(p);
  return true;
}

bool CParameterSheet::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  if (table != kParameterTable) return false;
  CEditorParamListElem* p = nullptr;
  // Existing rows start from their cell text. A row without an element is accepted only when it is
  // the appending one, directly after the last parameter, and its editor starts empty.
  const bool existing = GetParameter(row, p);
  if (!existing && (CallMode || !Editable || row != Parameters.count + 1)) return false;
  const std::string text = existing ? CellText(*p, column) : std::string();
  if (CallMode) {
    if (column != pcValue) return false;
    auto* box = new qk_sdiv::CExpressionBox;
    box->Init(vcore::TRect{}, kCellTextHigh, text.c_str(), Compiler, StackFrame, false);
    editor = box;
    return true;
  }
  switch (column) {
    case pcVar: {
      auto* box = new vcont::CComboBox;
      box->Init(vcore::TRect{}, kListOnlyCombo, kVarComboLines);
      box->AddString("");
      box->AddString(kVarWord);
      box->SetSelIndex(ItemOfText(*box, text));
      editor = box;
      return true;
    }
    case pcName: {
      auto* box = new vcont::CEditBox;
      box->Init(vcore::TRect{}, kCellTextHigh, text.c_str());
      box->SetRefusedChars(kNameRefusedChars);
      editor = box;
      return true;
    }
    case pcType: {
      // The types of a list that is not editable stay fixed.
      if (!Editable) return false;
      auto* box = new vcont::CComboBox;
      box->Init(vcore::TRect{}, kListOnlyCombo, kParameterTypeCount);
      for (const TParameterType& t : ParameterTypes) box->AddString(t.Name);
      box->SetSelIndex(ItemOfText(*box, text));
      editor = box;
      return true;
    }
    default: return false;
  }
}

bool CParameterSheet::NameAccepted(DWORD row, const std::string& name) {
  const bool existing = row >= 1 && row <= Parameters.count;
  // An existing parameter must keep a name. On the appending row an empty name passes without a
  // message, and DS_DoneCellEditor then adds nothing.
  if (existing && name.empty()) {
    ShowError(this, qk_sdi_::_ExpectedParamName);
    return false;
  }
  if (StartsWithDigit(name)) {
    ShowError(this, qk_sdi_::_InvalidParamName);
    return false;
  }
  DWORD n = 1;
  for (vlist::CListElem* e = Parameters.first; e != nullptr; e = e->next, ++n) {
    // The row being edited is not compared with itself, so confirming an unchanged name is
    // accepted. With rows "a" and "b", renaming row 2 to "a" is refused; the comparison is
    // case-sensitive.
    if (n == row || name.empty()) continue;
    if (name == static_cast<CEditorParamListElem*>(e)->Name.Text) {
      ShowError(this, name.c_str(), qk_sdi_::_ParameterRedefined);
      return false;
    }
  }
  return true;
}

// Takes a finished cell edit into the parameter list. The editor is destroyed on every path and
// the caller's pointer cleared, whether the edit is stored, refused or discarded.
void CParameterSheet::DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor, bool discard) {
  if (editor == nullptr) return;
  if (discard || table != kParameterTable) {
    DestroyEditor(editor);
    return;
  }
  // The editor's result.
  bool varChosen = false;
  DWORD typeWord = 0;
  std::string text;
  if (auto* combo = dynamic_cast<vcont::CComboBox*>(editor)) {
    if (column == pcVar) varChosen = combo->GetSelIndex() == kVarChosen;
    else typeWord = TypeOfRow(combo->GetSelIndex());
  } else if (auto* expression = dynamic_cast<qk_sdiv::CExpressionBox*>(editor)) {
    text = expression->Text();
  } else if (auto* edit = dynamic_cast<vcont::CEditBox*>(editor)) {
    text = edit->Text();
  }
  // The results have been copied out by now, so the editor can go before a refused name opens a
  // message box. After a refusal the parameter keeps its old name.
  DestroyEditor(editor);
  text = Trim(text);
  if (column == pcName && !NameAccepted(row, text)) return;
  CEditorParamListElem* p = nullptr;
  if (!GetParameter(row, p)) {
    // The appending row.
    if (CallMode || !Editable || row != Parameters.count + 1) return;
    if (column == pcName && text.empty()) return;
    // The last element must be looked up before Append makes the new one the last. The new
    // parameter takes over its whole type word, including the array and by-reference flags. Its
    // default name ends in its number, such as "__3" after two parameters; an edit of the name
    // column replaces it below.
    const auto* above = static_cast<const CEditorParamListElem*>(Parameters.last);
    p = NewElement();
    p->TypeWord = above != nullptr ? above->TypeWord : kFirstAppendedType;
    const std::string name = std::string(qk_sdi_::_AutoParamName) + kNameNumberSeparator +
                             std::to_string(Parameters.count + 1);
    rtbase::StrAssign(qk_proc::kParamNameHigh, p->Name.Text, DWORD(name.size()), name.c_str());
    Parameters.Append(p);
  }
  switch (column) {
    case pcVar:
      if (varChosen) p->TypeWord |= kParamByReference;
      else p->TypeWord &= ~kParamByReference;
      break;
    case pcName: rtbase::StrAssign(qk_proc::kParamNameHigh, p->Name.Text, DWORD(text.size()), text.c_str()); break;
    case pcType: p->TypeWord = typeWord; break;
    case pcValue:
      p->FreeValue();
      if (!text.empty()) utilkit::DStrAssignChars(p->Value, text.data(), DWORD(text.size()));
      break;
    default: break;
  }
  UpdateTable(kParameterTable);
}

// --- CNewProcedureWindow ----------------------------------------------------------------------------

template <class T>
T* CNewProcedureWindow::Own(T* view) {
  // Views made through here are deleted by the destructor. Sheet is not among them, as it has to
  // outlive its container.
  own_.push_back(view);
  Register(view);
  return view;
}

CNewProcedureWindow::~CNewProcedureWindow() {
  for (view::CView* v : own_) {
    // The window drops its own reference before the view is deleted.
    Forget(v);
    delete v;
  }
  // The container ends before the sheet it holds.
  delete Sheet;
}

void CNewProcedureWindow::Init(const vcom::CRect& rect, bool userProcedure, DWORD nameHigh, char* name,
                               DWORD decorationHigh, char* decoration, DWORD declarationHigh, char* declaration,
                               vlist::CList* parameters, DWORD* resultType) {
  UserProcedure = userProcedure;
  nameHigh_ = nameHigh;
  name_ = name;
  decorationHigh_ = decorationHigh;
  decoration_ = decoration;
  declarationHigh_ = declarationHigh;
  declaration_ = declaration;
  parameters_ = parameters;
  resultType_ = resultType;
  // Only the position of the given rectangle counts; the size comes from constants.
  vwin::CWindow::Init(vcore::TRect{rect.x, rect.y, kNewProcedureWidth, kNewProcedureHeight}, kNewProcedureOptions,
                      qk_sdi_::_NewProcedure);
  SetMinMaxSize(kNewProcedureMinWidth, kNewProcedureMinHeight, 0, 0);
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  const vgr::HFONT font = vgr::DefaultFont();
  const std::int32_t textH = vgr::GetTextD(font);
  const std::int32_t lineH = qk_iex::EditLineHeight();
  const auto label = [&](std::int32_t x, std::int32_t y, const char* text) {
    auto* l = Own(new vcont::CStaticText);
    l->Init(vcore::TRect{x, y, vgr::GetTextW2(font, DWORD(std::strlen(text)), text), textH}, text);
    return l;
  };
  label(kMargin, kMargin, userProcedure ? qk_sdi_::_UserProcedureName : qk_sdi_::_SystemProcedureName);
  const std::int32_t editY = kMargin + textH + kMargin;
  NameEdit = Own(new vcont::CEditBox);
  NameEdit->Init(vcore::TRect{kMargin, editY, kNameEditWidth, lineH}, nameHigh,
                 name != nullptr ? std::string(name, rtbase::StrLength(nameHigh, name)).c_str() : "");
  NameEdit->SetRefusedChars(kNameRefusedChars);
  const std::int32_t resultX = kMargin + kNameEditWidth + kResultGap;
  vcont::CStaticText* resultLabel = label(resultX, kMargin, qk_sdi_::_ProcedureType);
  ResultBox = Own(new vcont::CComboBox);
  ResultBox->Init(vcore::TRect{resultX, editY, kResultWidth, lineH}, kListOnlyCombo, kResultComboLines);
  ResultBox->AddString("");
  for (DWORD i = 0; i < kScalarTypeCount; ++i) ResultBox->AddString(ParameterTypes[i].Name);
  const std::int32_t paramsLabelY = editY + lineH + kMargin;
  label(kMargin, paramsLabelY, qk_sdi_::_ProcedureParameters);
  const std::int32_t sheetY = paramsLabelY + textH;
  // The height is held at 0 or more for a client area too low for the grid.
  const vcore::TRect sheetRect{kMargin, sheetY, kSheetWidth, std::max(0, ch - sheetY - kMargin)};
  Sheet = new CParameterSheet;
  Sheet->Init(vcore::TRect{0, 0, sheetRect.w, sheetRect.h}, nullptr, nullptr, false);
  container_ = Own(new vdata::CDataContainer);
  container_->Init(sheetRect, Sheet);
  container_->Resize = view::rsFill;
  OK = Own(new vcont::CButton);
  OK->Init(vcore::TRect{cw - kButtonFromRight, editY, kButtonWidth, kWindowButtonHeight}, vmsg::_OK, vcore::cmOK, true);
  Cancel = Own(new vcont::CButton);
  const std::int32_t cancelY = editY + kWindowButtonHeight + kButtonGap;
  Cancel->Init(vcore::TRect{cw - kButtonFromRight, cancelY, kButtonWidth, kWindowButtonHeight},
               vmsg::_Cancel, vcore::cmCancel);
  NameEdit->Resize = view::rsRight;
  // The distances are taken against the same client width the views were laid out with; NewRect
  // later applies them to the new width.
  for (view::CView* v : {static_cast<view::CView*>(resultLabel), static_cast<view::CView*>(ResultBox),
                         static_cast<view::CView*>(OK), static_cast<view::CView*>(Cancel)})
    KeepFromRight(rightEdge_, v, cw);
  if (!userProcedure) {
    NameEdit->SetDisable(true);
    ResultBox->SetDisable(true);
  }
  // Pre-filled from the decoration, when the caller gives no parameters.
  vlist::CList prefilled;
  const vlist::CList* shown = parameters;
  std::int32_t result = kFirstItem;
  if (resultType != nullptr) {
    // Combo items count from 1 and item 1 is empty, so table index i is item i + 2: real, at index
    // 2, is item 4. A type not found among the scalars leaves the empty item chosen.
    for (DWORD i = 0; i < kScalarTypeCount; ++i)
      if (ParameterTypes[i].TypeWord == *resultType) result = std::int32_t(i) + 2;
  }
  // A nonempty parameter list takes precedence over the decoration. A decoration that can be read
  // also replaces the result type chosen above; one that cannot changes nothing.
  if ((parameters == nullptr || parameters->first == nullptr) && decoration != nullptr &&
      rtbase::StrLength(decorationHigh, decoration) > 0) {
    DWORD decorated = kNoResultType;
    const std::string text(decoration, rtbase::StrLength(decorationHigh, decoration));
    if (ParametersFromDecoration(text, prefilled, decorated)) {
      shown = &prefilled;
      result = kFirstItem;
      for (DWORD i = 0; i < kScalarTypeCount; ++i)
        if (ParameterTypes[i].TypeWord == decorated) result = std::int32_t(i) + 2;
    }
  }
  ResultBox->SetSelIndex(result);
  vlist::CList none;
  Sheet->SetParameters(shown != nullptr ? *shown : none, userProcedure);
  // The sheet has made its own copies, so the temporary list can be freed.
  prefilled.DisposeList();
  NameEdit->Select();
}

void CNewProcedureWindow::NewRect(const vcore::TRect& rect) {
  // The base must resize the window first, since the client width is read from it. Until Init has
  // recorded views, the placing moves nothing.
  vwin::CWindow::NewRect(rect);
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  PlaceFromRight(rightEdge_, cw);
}

void CNewProcedureWindow::Done() {
  if (Sheet != nullptr) Sheet->HideCellEditor(true);
  vwin::CWindow::Done();  // the container lets the sheet go
  if (Sheet != nullptr) Sheet->Done();
}

bool CNewProcedureWindow::CheckName() {
  // A pending cell edit is stored first because it may add a parameter, which changes the count
  // tested below.
  Sheet->HideCellEditor(false);
  const std::string name = Trim(NameEdit->Text().substr(0, kConfirmNameHigh + 1));
  // An empty name without parameters passes here and ends the run as confirmed, but Exec then
  // answers cmCancel and writes nothing.
  if (Sheet->ParameterCount() > 0 && name.empty()) {
    ShowError(this, qk_sdi_::_ExpectedProcedureName);
    return false;
  }
  if (StartsWithDigit(name)) {
    ShowError(this, qk_sdi_::_InvalidProcedureName);
    return false;
  }
  return true;
}

void CNewProcedureWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    const std::uint32_t code = event->Code;
    // Closing and cancelling both end the run with cmCancel. OK ends it only when the name passes
    // the check, whereas cmConfirmed ends it directly. Each handled event is stopped and not
    // passed to the base.
    if (code == vcore::cmClose || code == vcore::cmCancel) {
      StopEvent(event);
      EndModal(vcore::cmCancel);
      return;
    }
    if (code == vcore::cmOK) {
      StopEvent(event);
      if (CheckName()) EndModal(cmConfirmed);
      return;
    }
    if (code == cmConfirmed) {
      StopEvent(event);
      EndModal(cmConfirmed);
      return;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

std::uint32_t CNewProcedureWindow::Exec() {
  std::uint32_t result = vcore::cmCancel;
  do {
    // Any other command that ends the run starts it again, so the code below deals with two
    // outcomes only.
    result = vwin::CWindow::Exec();
  } while (result != cmConfirmed && result != vcore::cmCancel);
  if (result == vcore::cmCancel) return result;
  // The name is cut to the smaller of the two limits; the + 1 turns a highest index into a length.
  const std::string name = Trim(NameEdit->Text().substr(0, std::min(kProcedureNameHigh, nameHigh_) + 1));
  if (name.empty()) return vcore::cmCancel;
  CopyOut(name, nameHigh_, name_);
  const std::int32_t chosen = ResultBox->GetSelIndex();
  // Reverses the offset used in Init: item 4 becomes table row 3, real, and item 1 means no
  // result.
  const DWORD resultType = chosen <= kFirstItem ? kNoResultType : TypeOfRow(chosen - 1);
  if (resultType_ != nullptr) *resultType_ = resultType;
  vlist::CList parameters;
  // Without a list from the caller a local one collects the parameters, since the decoration and
  // the declaration are both built from it. Only the local list is freed below; a caller's list
  // keeps its contents.
  vlist::CList& out = parameters_ != nullptr ? *parameters_ : parameters;
  Sheet->GetParameters(out);
  if (decoration_ != nullptr) qk_proc::ParametersToDecoration(out, resultType, decorationHigh_, decoration_);
  if (declaration_ != nullptr) qk_proc::ParametersToString(out, resultType, declarationHigh_, declaration_);
  parameters.DisposeList();
  return cmConfirmed;
}

// --- The door ---------------------------------------------------------------------------------------

bool DoProcParamEditor(const vcom::CRect& rect, view::CNodeView* owner, bool userProcedure, DWORD nameHigh,
                       char* name, DWORD decorationHigh, char* decoration, DWORD declarationHigh, char* declaration,
                       vlist::CList& parameters, DWORD* resultType) {
  // The rectangle is given in the owner's coordinates. The window is created for this one run and
  // must be ended before it is deleted; by then Exec has already filled the caller's buffers.
  auto* window = new CNewProcedureWindow;
  window->Init(ScreenRect(rect, owner), userProcedure, nameHigh, name, decorationHigh, decoration, declarationHigh,
               declaration, &parameters, resultType);
  const std::uint32_t result = RunTopModal(owner, window);
  window->Done();
  delete window;
  // False means the buffers were left as they were, either because the user cancelled or because
  // the name was empty.
  return result != vcore::cmCancel;
}

}  // namespace qk_iprc
