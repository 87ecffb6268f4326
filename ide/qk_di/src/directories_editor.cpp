// The directories section editor: the rule records of the compiler's
// redirection table as the sheet's rows, inserting, deleting and writing
// back rules, the path list box, the editor with its header, menu and tool
// box, and its maker.
#include "qk_di/directories_editor.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_comp/redirection.h"
#include "qk_di/editor_makers.h"
#include "qk_di/icons.h"
#include "qk_di/kinds.h"
#include "qk_di/module.h"
#include "qk_di/settings.h"
#include "qk_di/sheet_editors.h"
#include "qk_di/texts.h"
#include "qk_di/tree_viewer.h"
#include "qk_di/values.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/module.h"
#include "rtbase/items.h"
#include "rtbase/redir.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vdlg.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "w32/registry.h"

namespace qk_dired {

using namespace qk::literals;

namespace {

// Edits the compiler's redirection rules in a two-column sheet that works straight on the linked
// list in compiler->Redirection, with no copy in between. Sheet row n is the n-th rule counted
// from 1, and one extra row at the end stands for a rule yet to be made. Bind ties the sheet to a
// compiler and rebuilds the table. Cell editors open with the text from CellText, and
// DS_DoneCellEditor writes their text back, appending a rule if the extra row was edited. The path
// list box edits the directories of one rule as a single joined text.
constexpr DWORD kEditorGroup = qk_dicom::kDataPageSaved;
constexpr DWORD kSheetFontContext = 27;
// Both columns: width kind 0, content flags 32, 260 characters.
constexpr DWORD kColumnWidthMode = 0;
constexpr DWORD kColumnFlags = 32;
constexpr DWORD kColumnLimit = FIOR::kRedPathHigh + 1;
constexpr DWORD kToolGap = 8;
// The separator of directory items as a set of one for rtbase::StrItem.
constexpr char kSeparators[] = {kDirectorySeparator, 0};

const char* MaskTitle() { return "Masky souborů"_cz; }
const char* DirectoriesTitle() { return "Pořadí cest, na kterých budou soubory postupně hledány"_cz; }
const char* NewRuleText() { return "<nová>"_cz; }
const char* HeaderText() {
  return "Zde můžete nadefinovat masky souborů a k nim odpovídající cesty. Soubory budou postupně hledány v "
         "uvedených adresářích (adresáře jsou odděleny středníkem). Nové soubory budou vytvářeny v prvním "
         "uvedeném adresáři."_cz;
}

DWORD Len(const char* s) { return DWORD(std::strlen(s)); }

// high is the highest index of the target, not its size: a buffer of kPathEditHigh + 1 characters
// is passed with kPathEditHigh. A null target is skipped.
void Assign(DWORD high, char* to, const std::string& text) {
  if (to != nullptr) rtbase::StrAssign(high, to, DWORD(text.size()), text.c_str());
}

// Empties a rule of its directories but keeps the rule. The list is detached first, and next is
// read before its node is freed.
void FreeDirectories(FIOR::TRedRule* rule) {
  FIOR::TRedDir* d = rule->dirs;
  rule->dirs = nullptr;
  while (d != nullptr) {
    FIOR::TRedDir* next = d->next;
    rtbase::StorageFree(d);
    d = next;
  }
}

// A button of the path box sends its command to the box, whichever view
// of the window holds the focus.
class CPathBoxButton : public vtool::CToolButton {
 public:
  void Fire() override { Send(Owner, vcore::evCommand, Command); }
};

// Built in a block from StorageAllocate because DS_DeleteRowNumber releases rules with
// StorageFree. The caller has to link the rule into the list.
FIOR::TRedRule* NewRule(const char* mask) {
  void* p = nullptr;
  rtbase::StorageAllocate(p, sizeof(FIOR::TRedRule));
  auto* rule = new (p) FIOR::TRedRule{};
  rtbase::StrAssign(FIOR::kRedPathHigh, rule->pattern, Len(mask), mask);
  return rule;
}

}  // namespace

// --- Texts of rules ----------------------------------------------------------------------------------

std::vector<std::string> DirectoryItems(const std::string& text) {
  // Splits the text at the separator and trims each item. The first item that is empty after
  // trimming ends the list, so an empty text gives no items.
  std::vector<std::string> items;
  // No item can be longer than the whole text, so one buffer of that size plus a terminating zero
  // serves them all.
  std::string item(text.size() + 1, '\0');
  for (DWORD index = 0;; ++index) {
    // Cleared on each pass so that nothing of the previous item can be taken for the next one.
    std::fill(item.begin(), item.end(), '\0');
    rtbase::StrItem(DWORD(item.size() - 1), item.data(), DWORD(text.size()), text.c_str(), 1, kSeparators, index);
    const std::string trimmed = qk_dicom::TrimmedText(item.c_str());
    if (trimmed.empty()) break;
    items.push_back(trimmed);
  }
  return items;
}

// The counterpart of DirectoryItems: directories A and B become A, kJoinDirectories, B. A null
// rule, or one without directories, gives an empty text.
std::string JoinedDirectories(const FIOR::TRedRule* rule) {
  std::string out;
  if (rule == nullptr) return out;
  for (const FIOR::TRedDir* d = rule->dirs; d != nullptr; d = d->next) {
    if (!out.empty()) out += kJoinDirectories;
    out.append(d->dir, rtbase::StrLength(FIOR::kRedPathHigh, d->dir));
  }
  return out;
}

// --- CPathListBox ------------------------------------------------------------------------------------

CPathListBox::~CPathListBox() {
  for (view::CView* v : {static_cast<view::CView*>(edit), static_cast<view::CView*>(browseButton),
                         static_cast<view::CView*>(addButton)}) {
    if (v == nullptr) continue;
    // Each child leaves the node before it is deleted, so the base class does not keep a pointer
    // to a deleted view.
    Forget(v);
    delete v;
  }
}

void CPathListBox::Init(const vcore::TRect& rect, DWORD textHigh, const char* text) {
  view::CNodeView::Init(rect);
  // textHigh bounds the search for the end of the text; a null text opens the box empty.
  const std::string start = text != nullptr ? std::string(text, rtbase::StrLength(textHigh, text)) : std::string();
  edit = new vcont::CEditBox;
  edit->Init({}, kPathEditHigh, start.c_str());
  edit->Receiver = this;
  Register(edit);
  browseButton = new CPathBoxButton;
  browseButton->Init({}, vstock::siconDirBrowse, vstock::siconGDirBrowse, cmBrowseDirectory, "");
  Register(browseButton);
  addButton = new CPathBoxButton;
  addButton->Init({}, qk_di_::PiconAddDir, qk_di_::GiconAddDir, cmAddDirectory, "");
  Register(addButton);
  Layout();
  // The edit box takes the keys while the box is open.
  edit->Select();
}

void CPathListBox::NewRect(const vcore::TRect& rect) {
  view::CNodeView::NewRect(rect);
  Layout();
}

void CPathListBox::Layout() {
  // Init makes all three children before it calls Layout, so a missing edit box means that there
  // is nothing to place yet.
  if (edit == nullptr) return;
  // The buttons keep their width and the edit box takes the rest. In a box narrower than two
  // buttons the edit box shrinks to 0 and the buttons start at the left edge.
  const std::int32_t editWidth = std::max(0, Rect.w - 2 * kPathButtonWidth);
  edit->NewRect({0, 0, editWidth, Rect.h});
  browseButton->NewRect({editWidth, 0, kPathButtonWidth, Rect.h});
  addButton->NewRect({editWidth + kPathButtonWidth, 0, kPathButtonWidth, Rect.h});
}

void CPathListBox::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind == vcore::evKeyDown && vcore::FoldShift(event->Code) == vcore::kcBrowseKey) {
    StopEvent(event);
    Browse();
    return;
  }
  if ((event->Kind & vcore::evAnyCommand) != 0 &&
      (event->Code == cmBrowseDirectory || event->Code == cmAddDirectory)) {
    StopEvent(event);
    if (event->Code == cmBrowseDirectory) Browse();
    else AddDirectory();
    return;
  }
  view::CNodeView::ReceiveEvent(event);
}

// Opens the dialog at the first directory of the list and replaces the whole text with the choice.
// Any answer other than OK leaves the text as it was.
void CPathListBox::Browse() {
  const std::vector<std::string> items = DirectoryItems(Text());
  char dir[kPathEditHigh + 1] = {};
  if (!items.empty()) Assign(kPathEditHigh, dir, items.front());
  if (vdlg::GetDirName(this, qk_sdi_::_DirSelect, nullptr, kPathEditHigh, dir) != vdlg::cmOK) return;
  edit->SetText(dir);
  edit->InvalidateView();
}

// Unlike Browse, starts from no directory and adds the choice behind the present text, with a
// separator only if there is text already.
void CPathListBox::AddDirectory() {
  char dir[kPathEditHigh + 1] = {};
  if (vdlg::GetDirName(this, qk_sdi_::_DirSelect, nullptr, kPathEditHigh, dir) != vdlg::cmOK) return;
  std::string text = Text();
  if (!text.empty()) text += kJoinDirectories;
  text += dir;
  edit->SetText(text.c_str());
  edit->InvalidateView();
}

// --- CDirectoriesSheet: rows -------------------------------------------------------------------------

FIOR::TRedRule* CDirectoriesSheet::RuleAt(DWORD row) const {
  // Rows count from 1, so 0 is no rule. With two rules, row 2 gives the second, and row 3 runs off
  // the list and gives null, which callers take as the row for a new rule.
  if (compiler == nullptr || row == 0) return nullptr;
  FIOR::TRedRule* r = compiler->Redirection.rules;
  for (DWORD i = 1; r != nullptr && i < row; ++i) r = r->next;
  return r;
}

DWORD CDirectoriesSheet::RuleCount() const {
  if (compiler == nullptr) return 0;
  DWORD n = 0;
  for (const FIOR::TRedRule* r = compiler->Redirection.rules; r != nullptr; r = r->next) ++n;
  return n;
}

// The result tells whether the cell exists, not whether it has text: with two rules, rows 1 to 3
// give true, and row 3 leaves the text empty.
bool CDirectoriesSheet::CellText(DWORD row, DWORD column, std::string& text) const {
  text.clear();
  if (compiler == nullptr || row == 0 || row > RuleCount() + 1) return false;
  if (column != dcMask && column != dcDirectories) return false;
  const FIOR::TRedRule* rule = RuleAt(row);
  if (rule == nullptr) return true;
  if (column == dcMask) text.assign(rule->pattern, rtbase::StrLength(FIOR::kRedPathHigh, rule->pattern));
  else text = JoinedDirectories(rule);
  return true;
}

FIOR::TRedRule* CDirectoriesSheet::AppendRule(const char* mask) {
  // Needs a bound compiler; DS_DoneCellEditor gets here only after CellText has checked for one.
  return compiler->Redirection.AppendRule(Len(mask), mask);
}

// --- CDirectoriesSheet: binding ----------------------------------------------------------------------

void CDirectoriesSheet::Bind(qk_comp::CCompiler* newCompiler) {
  // A null compiler changes nothing: the sheet stays with the one it has.
  if (newCompiler == nullptr) return;
  compiler = newCompiler;
  Clear();
  SetFont(vcore::IGCArray[kSheetFontContext].Font, qk_dicom::SheetTextColour(settings), true);
  // The base keeps the handle of the table it showed across SetData; the
  // rebuilt table is shown anew.
  currentHandle = dv_leaf::kNoHandle;
  SetData();
  ShowTable(kDirectoriesTable);
  SelRowNumber(1);
  Layout(false);
}

void CDirectoriesSheet::Layout(bool write) { qk_dicom::SheetLayout(*this, qk_dicom::rsDirectoriesSheet, write); }

void CDirectoriesSheet::Done() {
  // Cleared ahead of the base class, so any data request made while the sheet is being ended finds
  // no rules instead of reading the compiler's list.
  compiler = nullptr;
  dv_leaf::CSheetDataView::Done();
}

void CDirectoriesSheet::SetSaved(bool saved) {
  // Only a change is passed on to the environment. Marking the sheet as saved stays local and does
  // not mark the whole group as saved.
  if (!saved && diIDE != nullptr) diIDE->SetSaved(kEditorGroup, false);
  dv_leaf::CSheetDataView::SetSaved(saved);
}

// --- CDirectoriesSheet: data source ------------------------------------------------------------------

void CDirectoriesSheet::DS_Notify(DWORD code, DWORD a, DWORD b, DWORD c) {
  dv_leaf::CSheetDataView::DS_Notify(code, a, b, c);
  if (code != dv_leaf::snCellSelected && code != dv_leaf::snRowSelected) return;
  // A sheet that is not active leaves the commands alone.
  if (!active || diIDE == nullptr || compiler == nullptr) return;
  const DWORD rules = RuleCount();
  // Insert and delete need an existing rule: with two rules they are enabled on rows 1 and 2 and
  // disabled on row 3, the extra one.
  const bool onRule = selRow != 0 && selRow != rules + 1 && rules != 0;
  for (DWORD command : {DWORD(cmInsertRule), DWORD(cmDeleteRule)}) {
    if (onRule) diIDE->Enable(kEditorGroup, kDirectoriesContext, command);
    else diIDE->Disable(kEditorGroup, kDirectoriesContext, command);
  }
}

bool CDirectoriesSheet::DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle,
                                        DWORD& parentId, char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon,
                                        vgr::HFONT& font, DWORD& textColour, DWORD& reserved, DWORD& tableFlags,
                                        DWORD& rowMode, std::int32_t& rowDepth) {
  // The base class fills in the other output values first; the handle and flags set below then
  // replace its own.
  dv_leaf::CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon, secondIcon, font,
                                           textColour, reserved, tableFlags, rowMode, rowDepth);
  if (index != kDirectoriesTableIndex) return false;
  handle = kDirectoriesTable;
  tableFlags = kDirectoriesTableOptions;
  return true;
}

bool CDirectoriesSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                         DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                         DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars,
                                         vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) {
  if (table != kDirectoriesTable || (index != dcMask && index != dcDirectories)) return false;
  dv_leaf::CSheetDataView::DS_GetColumnInfo(index, table, high, title, widthMode, contentFlags, width, userWidth,
                                            textJustify, iconJustify, maxChars, iconSize, font, colour);
  Assign(high, title, index == dcMask ? MaskTitle() : DirectoriesTitle());
  widthMode = kColumnWidthMode;
  contentFlags = kColumnFlags;
  maxChars = kColumnLimit;
  return true;
}

// One row more than there are rules; the last takes a new one.
DWORD CDirectoriesSheet::DS_ReadRowsCount(DWORD) { return RuleCount() + 1; }

bool CDirectoriesSheet::DS_ReadDataString(DWORD, DWORD row, DWORD column, DWORD high, char* text,
                                          DWORD& textColour) {
  textColour = dv_leaf::kDefaultColour;
  std::string cell;
  if (!CellText(row, column, cell)) return false;
  // The placeholder exists only in the display. The cell editor opens with the text from CellText,
  // which is empty here, so the placeholder is never written back as a mask.
  if (column == dcMask && RuleAt(row) == nullptr) cell = NewRuleText();
  Assign(high, text, cell);
  return true;
}

bool CDirectoriesSheet::DS_InsertRowNumber(DWORD table, DWORD row) {
  if (table != kDirectoriesTable || compiler == nullptr || row == 0 || row > RuleCount() + 1) return false;
  FIOR::TRedRule* rule = NewRule(kNoMask);
  // at points at the link that leads to the row, not at a rule, so the head of the list needs no
  // case of its own. With rules A and B and row 2 it steps once to A's next, and the order becomes
  // A, new, B.
  FIOR::TRedRule** at = &compiler->Redirection.rules;
  for (DWORD i = 1; *at != nullptr && i < row; ++i) at = &(*at)->next;
  rule->next = *at;
  *at = rule;
  Changed();
  return true;
}

bool CDirectoriesSheet::DS_DeleteRowNumber(DWORD table, DWORD row) {
  if (table != kDirectoriesTable || compiler == nullptr || row == 0) return false;
  FIOR::TRedRule** at = &compiler->Redirection.rules;
  for (DWORD i = 1; *at != nullptr && i < row; ++i) at = &(*at)->next;
  FIOR::TRedRule* rule = *at;
  // The extra last row and anything beyond it have no rule to delete.
  if (rule == nullptr) return false;
  *at = rule->next;
  // The rule is already out of the list; its directories go first, since they can be reached only
  // through it.
  FreeDirectories(rule);
  rtbase::StorageFree(rule);
  Changed();
  return true;
}

bool CDirectoriesSheet::DS_CreateCellEditor(DWORD, DWORD row, DWORD column, view::CView*& editor) {
  // Nulled first, so a false result never leaves the caller with an old pointer.
  editor = nullptr;
  std::string text;
  if (!CellText(row, column, text)) return false;
  if (column == dcMask) {
    auto* box = new vcont::CEditBox;
    box->Init({}, kPathEditHigh, text.c_str());
    editor = box;
  } else {
    auto* box = new CPathListBox;
    // The text comes from a std::string, so its size serves as the bound for finding its end.
    box->Init({}, DWORD(text.size()), text.c_str());
    editor = box;
  }
  return true;
}

void CDirectoriesSheet::DS_DoneCellEditor(DWORD, DWORD row, DWORD column, view::CView*& editor, bool discard) {
  if (editor == nullptr) return;
  std::string old;
  // A discarded edit, or a cell that no longer exists, still has to end its editor; only the text
  // is dropped.
  if (discard || !CellText(row, column, old)) {
    qk_dicom::EndCellEditor(editor);
    return;
  }
  std::string text;
  // The text has to be taken out here, because the editor is gone after EndCellEditor.
  if (auto* paths = dynamic_cast<CPathListBox*>(editor)) text = paths->Text();
  else if (auto* box = dynamic_cast<vcont::CEditBox*>(editor)) text = box->Text();
  qk_dicom::EndCellEditor(editor);
  text = qk_dicom::TrimmedText(text);
  // An untouched cell writes nothing, so opening the extra row and leaving it empty neither adds a
  // rule nor marks the sheet as changed.
  if (text == old) return;
  Changed();
  FIOR::TRedRule* rule = RuleAt(row);
  const bool append = rule == nullptr;
  if (column == dcMask) {
    // The new rule starts with an empty mask and gets its text from the assignment below, the same
    // one an existing rule goes through, bounded by kRedPathHigh.
    if (append) rule = AppendRule("");
    rtbase::StrAssign(FIOR::kRedPathHigh, rule->pattern, DWORD(text.size()), text.c_str());
  } else {
    // Directories entered in the extra row need a rule to belong to, so one is made with kNoMask
    // as its mask.
    if (append) rule = AppendRule(kNoMask);
    // The directories are replaced as a whole, not compared one by one. An emptied cell leaves the
    // rule in place without directories.
    FreeDirectories(rule);
    for (const std::string& dir : DirectoryItems(text))
      compiler->Redirection.AppendDirectory(rule, DWORD(dir.size()), dir.c_str());
  }
  // Only an appended rule changes the number of rows: the former extra row becomes a rule and a
  // new extra row follows it.
  if (append) UpdateTable(kDirectoriesTable);
}

// --- Tool box ----------------------------------------------------------------------------------------

bool CDirQuery::GetView(DWORD group, DWORD id, DWORD key, DWORD index, qke_di::TAnswer& answer) {
  if (group != kEditorGroup || id != kEditorGroup || key != kDirectoriesContext) return false;
  switch (index) {
    // Index 0 is a gap, 1 and 2 are the buttons; any other index is refused. The buttons carry the
    // same commands as the menu.
    case 0: answer = {qke_di::akGap, kToolGap, nullptr, nullptr, nullptr}; return true;
    case 1:
      answer = {qke_di::akButton, cmInsertRule, qk_sdi_::PiconInsertLine, qk_sdi_::GiconInsertLine,
                qk_di_::_MenuInsert};
      return true;
    case 2:
      answer = {qke_di::akButton, cmDeleteRule, qk_sdi_::PiconDeleteLine, qk_sdi_::GiconDeleteLine,
                qk_di_::_MenuDelete};
      return true;
    default: return false;
  }
}

// --- Editor ------------------------------------------------------------------------------------------

CDirectoriesEditor::~CDirectoriesEditor() {
  // A menu bar the environment never took is the editor's.
  if (menu != nullptr && diIDE == nullptr) {
    menu->Done();
    delete menu;
  }
}

vcore::TRect CDirectoriesEditor::SheetRect(const vcore::TRect& rect) const {
  // Without the header the sheet starts at the top; with it, a rect lower than the header leaves
  // the sheet height 0.
  const std::int32_t top = withHeader ? qk_dicom::kCommentViewHeight : 0;
  return {0, top, rect.w, std::max(0, rect.h - top)};
}

void CDirectoriesEditor::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                              qk_dicom::CInspectorSettings* inspectorSettings, bool header_) {
  CAbstractDataEditor::Init(rect, ide, handler, inspectorSettings);
  editorContext = kDirectoriesContext;
  withHeader = header_;
  if (withHeader) {
    header.Init({0, 0, rect.w, qk_dicom::kCommentViewHeight}, qk_err::High(qk_di_::_Directories),
                qk_di_::_Directories, Len(HeaderText()), HeaderText(), qk_di_::PiconDirs40);
    Register(&header);
  }
  sheet.diIDE = ide;
  sheet.Init(SheetRect(rect), kDirectoriesSheetOptions, 0, "");
  sheet.settings = inspectorSettings;
  sheet.SetFont(vcore::IGCArray[kSheetFontContext].Font, qk_dicom::SheetTextColour(inspectorSettings), true);
  container.Init(SheetRect(rect), &sheet);
  Register(&container);
  menu = new view::CMenuBar;
  auto* items = new view::CPopUpMenu;
  items->AddItem(qk_di_::_MenuInsert, vmsg_::_Ins, 0, qk_sdi_::PiconInsertLine, qk_sdi_::GiconInsertLine,
                 cmInsertRule);
  items->AddItem(qk_di_::_MenuDelete, vmsg_::_Del, 0, qk_sdi_::PiconDeleteLine, qk_sdi_::GiconDeleteLine,
                 cmDeleteRule);
  // The pop-up is completed before it is added to the bar, and the bar after that, since InitItems
  // follows the adding of items.
  items->InitItems();
  menu->AddMenu(qk_di_::_Directories, 0, nullptr, nullptr, items);
  menu->InitItems();
  // From here the environment holds the menu bar; the destructor deletes it only when there was no
  // environment.
  if (ide != nullptr) ide->RegisterEditor(kEditorGroup, kDirectoriesContext, menu, &query, nullptr);
}

void CDirectoriesEditor::Done() {
  // An open cell editor is ended before the base class, while the sheet still has its compiler.
  sheet.HideCellEditor(true);
  CAbstractDataEditor::Done();
}

void CDirectoriesEditor::NewRect(const vcore::TRect& rect) {
  CAbstractDataEditor::NewRect(rect);
  if (withHeader) header.NewRect({0, 0, rect.w, qk_dicom::kCommentViewHeight});
  container.NewRect(SheetRect(rect));
}

void CDirectoriesEditor::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0 &&
      (event->Code == cmInsertRule || event->Code == cmDeleteRule)) {
    // The row commands of the menu and the tool box are handled here, so they act on the sheet's
    // selection whichever child has the focus.
    if (event->Code == cmInsertRule) sheet.InsertRow();
    else sheet.DeleteRow();
    StopEvent(event);
    return;
  }
  CAbstractDataEditor::ReceiveEvent(event);
}

void CDirectoriesEditor::InitData(qk_comp::CCompiler* newCompiler) {
  CAbstractDataEditor::InitData(newCompiler);
  sheet.Bind(newCompiler);
}

// The state comes from the sheet alone; accepted cell edits are already in the compiler's list.
bool CDirectoriesEditor::DataModified() { return !sheet.DataSaved(); }
void CDirectoriesEditor::SetModified(bool modified) { sheet.SetSaved(!modified); }

void CDirectoriesEditor::Activate(DWORD treeItemKind) {
  CAbstractDataEditor::Activate(treeItemKind);
  sheet.active = true;
}

bool CDirectoriesEditor::Deactivate(DWORD high, char* message, bool keepModified) {
  CAbstractDataEditor::Deactivate(high, message, keepModified);
  // An open cell editor is closed while the sheet is still active. No step copies rules here,
  // because DS_DoneCellEditor writes them straight to the compiler.
  sheet.HideCellEditor(false);
  sheet.Layout(true);
  sheet.active = false;
  return true;
}

// Binding the same compiler again rebuilds the rows from its present list; without a compiler Bind
// returns at once.
void CDirectoriesEditor::Update() { sheet.Bind(sheet.compiler); }

// --- Maker -------------------------------------------------------------------------------------------

namespace {

qk_dicom::CAbstractDataEditor* MakeEditor(const vcore::TRect& rect, qke_di::CdiIDE* ide,
                                          view::CEventHandler* handler, qk_dicom::CInspectorSettings* settings,
                                          DWORD context, bool) {
  auto* e = new CDirectoriesEditor;
  // The inspector's slot passes 1: with the header.
  e->Init(rect, ide, handler, settings, context != 0);
  return e;
}

// The maker is known as soon as the library is loaded.
struct TRegistration {
  TRegistration() { RegisterEditor(); }
} const g_registration;

}  // namespace

void RegisterEditor() { qk_di::RegisterDataEditor(qk_dicom::tikDirectories, {&MakeEditor, nullptr}); }

void Init_() {
  static bool done = false;
  if (done) return;
  // Set before the other modules are initialised, so a call that comes back here meanwhile returns
  // at once.
  done = true;
  qk_comp::Init_();
  view::Init_();
  vcont::Init_();
  vdlg::Init_();
  dv_leaf::Init_();
  qk_dicom::Init_();
  qk_di::Init_();
  qk_sdiv::Init_();
  RegisterEditor();
}

}  // namespace qk_dired
