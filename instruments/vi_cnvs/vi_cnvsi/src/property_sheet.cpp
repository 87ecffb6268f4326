// The property sheet of the object parameter inspector: the tree described
// to the sheet, the cells read and painted, the in-place editors of texts
// and numbers, applying, and the expand states.
#include "vi_cnvsi/property_sheet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qk_sdiv/expression_box.h"
#include "qk_tool/colors.h"
#include "rtbase/str.h"
#include "sheetlib/texts.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvsi/inspector_routines.h"
#include "vi_cnvsi/expression_toggle.h"
#include "vi_cnvsi/inspector_settings.h"
#include "vi_cnvsi/pickers.h"
#include "vi_cnvsi/popups.h"
#include "vi_cnvsi/tool_palette.h"
#include "vi_cnvso/draw_object.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmsg.h"

namespace vi_cnvsi {

namespace {

// What the sheet is told: the root's options, a sub-table's, the columns'.
constexpr DWORD kRootTableOptions = 332;
constexpr DWORD kSubTableOptions = 72;
// Added to kSubTableOptions with a plus, which works because this bit is clear there: 72 + 4 = 76.
constexpr DWORD kTitledSubTable = 4;
constexpr DWORD kFirstColumnFlag = 64;
constexpr DWORD kColumnFlag = 128;
constexpr std::int32_t kColumnMinWidth = 80;
constexpr std::int32_t kColumnUserWidth = 150;
constexpr DWORD kColumnAlign = 2;
constexpr DWORD kColumnIconAlign = 2;
constexpr DWORD kColumnMaxChars = 64;
constexpr std::int32_t kColumnIcon = 15;
// The swatch of a colour cell, and the room it leaves.
constexpr INT kSwatchWidth = 27;
// Below this width the swatch shrinks to the cell less both insets. A cell of 34 gets 27, one of
// 30 gets 24, and one of 5 gets 0.
constexpr INT kSwatchMinCell = 34;
constexpr INT kSwatchInset = 3;
// Limits of a line width and of every other number.
constexpr INT kLineWidthMax = 1023;
// The range of a signed 16-bit number.
constexpr INT kNumberMin = -32768;
constexpr INT kNumberMax = 32767;
constexpr INT kEditorWidth = 100;
// The sheet's key of Esc, and the caption of a change that did not reach
// the preview.
constexpr std::uint32_t kEscKey = 0x1B1B;
const char* const kApplyErrorTitle = "ERROR";

// Indexed by fill mode less one in SheetComboOf, so the order has to follow the mode numbers.
const char* const kFillModeTexts[] = {"obrys", "výplň"_cz, "výplň s obrysem"_cz};
// CellText indexes this with the row's Value, while SheetComboOf pairs the same texts with the
// named paper constants. A new order here must keep both in step.
const char* const kFillKindTexts[] = {"Vzorek", "Běžný"_cz, "Přechod"_cz};
const char* const kDirectionTexts[] = {"Doprava", "Doleva", "Dolů"_cz, "Nahoru"};

// The sheet numbers only the rows that pass this test. Row numbers therefore differ from positions
// in Rows as soon as a row is hidden, and FindRow translates between them.
bool SheetVisible(const CPropertyRow& r) { return !(r.State & kRowHidden); }

}  // namespace

CPropertySheet::CPropertySheet() {
  Options = (Options & ~sheetlib::soEditorOverGrid) | sheetlib::soClosingLine;
}

void CPropertySheet::Init(const vcore::TRect& rect) {
  sheetlib::CSheetView::Init(rect);
  ReadExpandStates(ExpandStates);
}

void CPropertySheet::Done() {
  // Comes before the states are written, because it gathers the current tree's expand states into
  // ExpandStates. In the other order the last object's states would be missing from what is saved.
  ClearObject();
  WriteExpandStates(ExpandStates);
  sheetlib::CSheetView::Done();
}

// The same object again is ignored, so its tree is not read anew. To reload an object, call
// ClearObject first.
void CPropertySheet::SetObject(vi_cnvso::CDrawObject* object) {
  if (object == Object) return;
  // Runs while the old tree still stands, so that its expand states are kept for the next object.
  Reset();
  Object = object;
  Changed = false;
  Instrument = object ? object->Owner : nullptr;
  if (object) Build();
}

void CPropertySheet::ClearObject() {
  SetObject(nullptr);
  // SetObject returns early when Object is already null; this call empties the sheet in that case
  // too.
  Reset();
}

// With no tree there is nothing to apply, which counts as success. On a failure the modified marks
// and Changed stay, so a later call can try again.
bool CPropertySheet::Apply() {
  if (!Root) return true;
  if (!Object || !Root->ApplyAll(Instrument, Object)) return false;
  Root->ClearModified();
  Changed = false;
  InvalidateView();
  return true;
}

// Collects the object's rows, sets up the columns and expands the rows before the sheet hears of
// the tree, since DescribeTree walks the finished rows.
void CPropertySheet::Build() {
  if (!Object) return;
  CPropertyCollector collector(Instrument);
  Root = collector.Collect(Object);
  Root->ColumnCount = 2;
  Root->SetColumn(1, "Vlastnosti", 1, 0);
  Root->ExpandRows(Instrument);
  DescribeTree();
  AlignColumns(true);
}

void CPropertySheet::DescribeTree() {
  ResetRowCache();
  const DWORD handle = NewTableHandle();
  Root->Handle = INT(handle);
  DescribeTable(handle, sheetlib::kNoHandle, kRootTableOptions, PaperColor);
  // Hands out the handles of all sub-tables, which the node cells below refer to.
  DescribeTableContent(handle, Root.get());
  DeleteNodeCells();
  DescribeNodeCells(Root.get());
  // The saved states go into the tree first; ApplySheetExpanded then carries them over to the
  // sheet.
  Root->LoadExpandStates(ExpandStates);
  ApplySheetExpanded(Root.get());
  PrepareSheet();
}

// Tells the sheet the whole tree again after rows were added or removed. The row objects stay;
// only handles, columns and node cells are made anew.
void CPropertySheet::Redescribe() {
  Pending = false;
  ResetRowCache();
  if (!Root) return;
  // The selected cell is selected again in its table's new handle.
  CPropertyTable* selected = FindTable(GetSelTable());
  const DWORD selRow = GetSelRow(), selColumn = GetSelColumn();
  // The user's expanding and collapsing is known to the sheet alone, so it is read back before
  // Clear drops it.
  ReadSheetExpanded(Root.get());
  Root->SaveExpandStates(ExpandStates);
  Clear();
  Tables.clear();
  // Handles start over, so numbers kept from before this point are no longer valid. The selected
  // table is remembered by pointer for that reason.
  NextHandle = 1;
  DescribeTree();
  // The row is held to the rows still there: if row 5 was selected and 4 are left, row 4 is
  // selected.
  if (selected && selected->Handle >= 0 && selRow > 0)
    SelTableCell(DWORD(selected->Handle), std::min<DWORD>(selRow, DS_ReadRowsCount(DWORD(selected->Handle))),
                 selColumn ? selColumn : 1);
}

void CPropertySheet::Reset() {
  if (Root) {
    ReadSheetExpanded(Root.get());
    Root->SaveExpandStates(ExpandStates);
  }
  // The sheet lets go of its tables before the rows they describe are destroyed.
  Clear();
  Root.reset();
  // Tables holds bare pointers into Root's tree, so it must not outlive that tree.
  Tables.clear();
  ResetRowCache();
  NextHandle = 1;
}

void CPropertySheet::DescribeTableContent(DWORD handle, CPropertyTable* table) {
  Tables[handle] = table;
  // At most three columns, the number that the rest of the sheet allows for in Columns and in a
  // row's Errors.
  for (DWORD c = 1; c <= table->ColumnCount && c <= 3; ++c) {
    const CPropertyTable::TColumn& col = table->Columns[c - 1];
    DescribeColumn(handle, DWORD(col.Title.size()), col.Title.c_str(), sheetlib::cmUser,
                   col.SheetFlags | (c == 1 ? kFirstColumnFlag : 0) | kColumnFlag, kColumnMinWidth, kColumnUserWidth,
                   kColumnAlign, kColumnIconAlign, kColumnMaxChars, kColumnIcon, kColumnIcon, vgr::DefaultFont(),
                   TextColor);
  }
  // Hidden rows get handles for their sub-tables as well. When such a row is shown later,
  // RedescribeNodeCells only has to add its node, not describe the tables again.
  for (auto& r : table->Rows) {
    if (!r->SubTable) continue;
    const DWORD sub = NewTableHandle();
    r->SubTable->Handle = INT(sub);
    // A sub-table is described before its content, because the tables nested in it name it as
    // their owner.
    DescribeSubTable(sub, handle, r->SubTable.get());
    DescribeTableContent(sub, r->SubTable.get());
  }
}

void CPropertySheet::DescribeSubTable(DWORD handle, DWORD owner, const CPropertyTable* table) {
  // An editable list and a titled table show a title row.
  const DWORD options = kSubTableOptions + ((table->EditableList || table->Titled) ? kTitledSubTable : 0);
  DescribeTable(handle, owner, options, PaperColor);
}

void CPropertySheet::DescribeNodeCells(CPropertyTable* table) {
  DWORD visible = 0;
  for (auto& r : table->Rows) {
    // Brought up to date before the test below, so this walk is also what shows or hides rows
    // after a fill mode or fill kind has changed.
    r->UpdateVisibility();
    if (!SheetVisible(*r)) continue;
    ++visible;
    if (!r->SubTable) continue;
    // Uses the number among visible rows, counted from 1. With the second of three rows hidden, a
    // sub-table in the third hangs on row 2.
    DescribeNodeCell(DWORD(table->Handle), visible, 1, DWORD(r->SubTable->Handle));
    DescribeNodeCells(r->SubTable.get());
  }
}

void CPropertySheet::ReadSheetExpanded(CPropertyTable* table) {
  for (auto& r : table->Rows) {
    // A hidden row has no node in the sheet to ask, so its sub-table keeps the state it last had.
    if (!r->SubTable || !SheetVisible(*r)) continue;
    r->SubTable->Expanded = IsTableExpanded(DWORD(r->SubTable->Handle)) != 0;
    ReadSheetExpanded(r->SubTable.get());
  }
}

void CPropertySheet::ApplySheetExpanded(CPropertyTable* table) {
  for (auto& r : table->Rows) {
    if (!r->SubTable || !SheetVisible(*r)) continue;
    if (r->SubTable->Expanded)
      ExpandTable(DWORD(r->SubTable->Handle));
    else
      CollapseTable(DWORD(r->SubTable->Handle));
    ApplySheetExpanded(r->SubTable.get());
  }
}

// Null for a handle that is unknown or already deleted; callers rely on this to refuse stale
// handles.
CPropertyTable* CPropertySheet::FindTable(DWORD handle) const {
  auto it = Tables.find(handle);
  return it == Tables.end() ? nullptr : it->second;
}

DWORD CPropertySheet::GetColumnOptions(DWORD handle, DWORD column) const {
  const CPropertyTable* t = FindTable(handle);
  return t && column >= 1 && column <= 3 ? t->Columns[column - 1].Options : 0;
}

// Selects the caption cell of the first row with an error and tells whether that worked. False
// also covers a tree without errors.
bool CPropertySheet::SelectFirstError() {
  if (!Root) return false;
  CPropertyTable* holder = nullptr;
  const CPropertyRow* first = nullptr;
  // Depth first: a row, then the rows of its sub-table, then the next row.
  auto find = [&](auto&& self, CPropertyTable* table) -> bool {
    for (auto& r : table->Rows) {
      if (r->HasError()) {
        holder = table;
        first = r.get();
        return true;
      }
      if (r->SubTable && self(self, r->SubTable.get())) return true;
    }
    return false;
  };
  if (!find(find, Root.get()) || holder->Handle < 0) return false;
  // Turns the row found into its number among visible rows, as SelTableCell expects.
  DWORD n = 0;
  for (auto& r : holder->Rows) {
    if (SheetVisible(*r)) ++n;
    if (r.get() == first) break;
  }
  const DWORD handle = DWORD(holder->Handle);
  if (holder != Root.get() && !IsTableExpanded(handle)) ExpandTable(handle);
  return SelTableCell(handle, n, 1) != 0;
}

// Records the text on the row and reports it to the owners; an empty text is sent as null.
void CPropertySheet::SetCellError(DWORD table, DWORD row, DWORD column, const std::string& text) {
  CPropertyRow* r = FindRow(table, row);
  if (!r) return;
  r->SetError(column, text);
  if (column >= 1 && column <= 3)
    Send(kCmdCellError, r->Errors[column - 1].empty() ? nullptr : const_cast<char*>(r->Errors[column - 1].c_str()));
}

// Finds the nth visible row of a table, counted from 1, and gives null for 0 or a number past the
// end. The last hit is cached, so whatever changes rows, visibility or handles has to call
// ResetRowCache.
CPropertyRow* CPropertySheet::FindRow(DWORD handle, DWORD n) {
  CPropertyTable* t = FindTable(handle);
  if (!t || n == 0) return nullptr;
  size_t i = 0;
  DWORD visible = 0;
  if (CacheNumber != 0 && CacheTable == handle && CacheIndex < t->Rows.size()) {
    if (n == CacheNumber) return t->Rows[CacheIndex].get();
    // Reading rows in order continues from the last hit. If row 3 was at index 5, row 4 is
    // searched from index 6 with 3 already counted.
    if (n == CacheNumber + 1) {
      i = CacheIndex + 1;
      visible = CacheNumber;
    }
  }
  for (; i < t->Rows.size(); ++i)
    if (SheetVisible(*t->Rows[i]) && ++visible == n) {
      CacheTable = handle;
      CacheNumber = n;
      CacheIndex = i;
      return t->Rows[i].get();
    }
  return nullptr;
}

// Removes the innermost tables first. The tree's own rows stay; just the sheet's tables and the
// handles go.
void CPropertySheet::DeleteSubTable(CPropertyTable* table) {
  if (!table) return;
  for (auto& r : table->Rows)
    if (r->SubTable) DeleteSubTable(r->SubTable.get());
  if (table->Handle < 0) return;
  const DWORD handle = DWORD(table->Handle);
  DeleteTable(handle, true, false);
  Tables.erase(handle);
  // Marks the table as unknown to the sheet, so that a second call stops at the test above and
  // Redescribe does not select in it.
  table->Handle = -1;
  ResetRowCache();
}

void CPropertySheet::Send(DWORD command, void* data) { RaiseToOwners(this, command, data); }

// The common end of an edit: marks the row, repaints and passes the value on to the preview. The
// new value must already be in the row, because ApplyRow reads it from there.
void CPropertySheet::RowChanged(CPropertyRow* row) {
  if (!row) return;
  Changed = true;
  row->State |= kRowModified;
  InvalidateView();
  ApplyRow(row, Preview);
}

void CPropertySheet::ApplyRow(CPropertyRow* row, vi_cnvso::CDrawObject* target) {
  // A row with an error waits until it is mended: its cell shows the
  // error, and the preview keeps the last value it could take.
  if (!target || !Root || !row || row->HasError()) return;
  bool reached = false;
  // Relies on the appearance ids lying in one unbroken range. If StoreAttribute refuses the row,
  // the branches below still get their turn.
  if (target->Attributes && row->Id >= kIdOutlineTitle && row->Id <= kIdTextColorChange &&
      row->StoreAttribute(Instrument, *target->Attributes)) {
    // An appearance value straight into the attribute record: nothing
    // else of the appearance is converted.
    reached = true;
  } else if (row->Type == pvtAppearance) {
    target->Look = row->FillMode;
    reached = true;
  } else {
    // The row, or the nearest row around it, that converts.
    CPropertyRow* r = row;
    DWORD id = 0;
    TPropertyData data;
    // Climbs from the row towards the root until one converts. A surrounding row with an error is
    // passed over as well, so its value is not sent.
    while (r && (r->HasError() || !r->ElemToPropertyData(Instrument, id, data))) {
      CPropertyRow* parent = nullptr;
      r = Root->FindRowParent(r, parent) ? parent : nullptr;
    }
    if (r) {
      reached = target->SetProperty(id, &data);
      // A refused value stays with this method and has to be released here; an accepted one is
      // left to the target.
      if (!reached) ReleasePropertyData(Instrument, data);
    } else {
      vdlg::DoMessageBox(this, kApplyErrorTitle, "ElemToPropertyData unsuccessful", nullptr, nullptr, vdlg::mbOK,
                         vdlg::miStop);
      // When no row on the way up converts, the whole tree is applied to the target instead.
      reached = Root->ApplyAll(Instrument, target);
    }
  }
  if (reached)
    Send(kCmdPreviewChanged, target);
  else
    vdlg::DoMessageBox(this, kApplyErrorTitle, "SetElemProperty unsuccessful", nullptr, nullptr, vdlg::mbOK,
                       vdlg::miStop);
}

// Searches the tree for the row that holds this table. The root table has no such row and gives
// null, which is why the list operations below refuse it.
CPropertyRow* CPropertySheet::ParentOf(const CPropertyTable* table) const {
  CPropertyRow* parent = nullptr;
  if (!Root || !table) return nullptr;
  Root->ForEach([&](const CPropertyRow& r) {
    if (!parent && r.SubTable.get() == table) parent = const_cast<CPropertyRow*>(&r);
  });
  return parent;
}

// --- List commands --------------------------------------------------------------------------------

namespace {
struct TListTool {
  DWORD Command;
  DWORD Icon;
  const char* Hint;
};
// UpdateCommands enables these by position, so its array of conditions must keep the same order
// and length.
const TListTool kListTools[] = {
    {kCmdInsertVertex, kIconInsertVertex, "Přidat vrchol"_cz},
    {kCmdDeleteVertex, kIconDeleteVertex, "Smazat vrchol"},
    {kCmdInsertColorChange, kIconInsertColorChange, "Přidat výraz změny barvy"_cz},
    {kCmdDeleteColorChange, kIconDeleteColorChange, "Smazat výraz změny barvy"_cz},
    {kCmdInsertGradientColor, kIconInsertGradientColor, "Nový přechod"_cz},
    {kCmdDeleteGradientColor, kIconDeleteGradientColor, "Smazat přechod"_cz},
};
}  // namespace

// The row's type decides first, then its kind, and the id last. A type listed in the first switch
// therefore hides any id case below.
DWORD RowIcon(const CPropertyRow& row) {
  switch (row.Type) {
    case pvtName:
      return kIconRowName;
    case pvtAppearance:
      return kIconRowPosition;
    case pvtNumber:
    case pvtVertexList:
      return kIconRowNumber;
    case pvtTextHeader:
    case pvtTextExpressions:
      return kIconRowText;
    case pvtBoolean:
      return kIconRowGeneric;
    case pvtFont:
      return kIconRowFont;
    case pvtCursor:
      return kIconRowCursor;
    default:
      break;
  }
  if (row.Kind == pkNumber) return kIconRowNumber;
  switch (row.Id) {
    case kIdOutlineTitle + 1:
    case kIdFillKind:
    case kIdGradientStyle:
    case kIdGradientDirection:
      return kIconRowPosition;
    case kIdLineWidth:
      return kIconRowLineWidth;
    case kIdLineStyle:
      return kIconRowLineStyle;
    case kIdPattern:
      return kIconRowPattern;
    case kIdOutlineColor:
    case kIdOutlineColorChange:
    case kIdFillColor:
    case kIdFillColorChange:
    case kIdPatternFore:
    case kIdPatternForeChange:
    case kIdPatternBack:
    case kIdPatternBackChange:
    case kIdGradientColors:
    case kIdGradientColor:
    case kIdGradientColorChange:
    case kIdTopShadow:
    case kIdTopShadowChange:
    case kIdBottomShadow:
    case kIdBottomShadowChange:
    case kIdTextColor:
    case kIdTextColorChange:
      return kIconRowColor;
    default:
      return kIconRowGeneric;
  }
}

// The line icons must follow one another in the order of the pen styles: style 2 gives
// kIconLineSolid + 2. A style out of range is shown as solid.
DWORD LineStyleIcon(DWORD style) { return style < vi_cnvso::kPenStyleCount ? kIconLineSolid + style : kIconLineSolid; }

void CPropertySheet::SetToolBox(vtool::CToolBox* tools) {
  Tools = tools;
  if (!tools) return;
  for (const TListTool& t : kListTools) tools->AddTool(EditorIcon(t.Icon), EditorGreyIcon(t.Icon), t.Command, t.Hint);
  tools->AddSpace();
  tools->AddCheck(EditorIcon(kIconOneSubTable), EditorGreyIcon(kIconOneSubTable), kCmdOneSubTable,
                  sheetlib_::_ExpandOnlyOneSubTable, false);
  // The list commands start disabled; UpdateCommands enables those that suit the row once a cell
  // is selected.
  for (const TListTool& t : kListTools) tools->Disable(t.Command);
}

void CPropertySheet::UpdateCommands(const CPropertyRow* row) {
  if (!Tools) return;
  CPropertyRow* parent = nullptr;
  if (row && Root) Root->FindRowParent(row, parent);
  // A vertex can be added or removed from one of its number rows, provided that the list around it
  // does not have a fixed length.
  const bool vertex = row && row->Type == pvtNumber && parent && parent->Type == pvtVertexList &&
                      !(parent->Flags & kPropFixedLength);
  const bool change = row && row->Type == pvtColorChange && !(row->State & kRowReadOnly);
  const bool gradient = row && row->Id == kIdGradientColor && !(row->State & kRowReadOnly);
  // One value for each entry of kListTools, in pairs of insert and delete.
  const bool on[] = {vertex, vertex, change, change, gradient, gradient};
  for (size_t i = 0; i < std::size(kListTools); ++i) {
    if (on[i])
      Tools->Enable(kListTools[i].Command);
    else
      Tools->Disable(kListTools[i].Command);
  }
}

void CPropertySheet::ReceiveEvent(vcore::TEvent* event) {
  // The DS_ methods that change a list only set Pending, because the sheet may still be working
  // with its tables when it calls them. The rebuild is done here, before the next event is
  // handled.
  if (Pending) Redescribe();
  // Esc leaves the row as it was: the editor closes without its content.
  if ((event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) && event->Code == kEscKey && CellEditor) {
    HideCellEditor(true);
    StopEvent(event);
    return;
  }
  // The open editor's changes that act at once (a combo moved by its
  // arrow keys tells only that its selection moved, so that counts too).
  if ((event->Kind & vcore::evAnyCommand) && CellEditor && event->Data == CellEditor) {
    switch (event->Code) {
      case vcont::ncTextChanged:
      case vcont::ncStepUp:
      case vcont::ncStepDown:
      case vcont::ncSelectionMoved:
      case vcont::ncSelectionConfirmed:
        StopEvent(event);
        EditorChangedAtOnce();
        return;
      default:
        break;
    }
  }
  if (event->Kind == vcore::evCommand) {
    const DWORD code = event->Code;
    bool handled = true;
    switch (code) {
      case kCmdInsertVertex:
      case kCmdInsertColorChange:
      case kCmdInsertGradientColor:
        // The editor closes and stores its content while its row number still fits; after the
        // insertion the number could mean another row.
        HideCellEditor(false);
        InsertRow();
        break;
      case kCmdDeleteVertex:
      case kCmdDeleteColorChange:
      case kCmdDeleteGradientColor:
        HideCellEditor(false);
        DeleteRow();
        break;
      case kCmdAppendListRow:
        HideCellEditor(false);
        DS_AppendRow(GetSelTable());
        break;
      case kCmdOneSubTable:
        if (Tools && Tools->IsChecked(kCmdOneSubTable))
          Options |= sheetlib::soOneSubTable;
        else
          Options &= ~sheetlib::soOneSubTable;
        break;
      default:
        handled = false;
        break;
    }
    if (handled) {
      // The base class has returned by now, so the rebuild need not wait for the next event.
      if (Pending) Redescribe();
      StopEvent(event);
      return;
    }
  }
  sheetlib::CSheetView::ReceiveEvent(event);
}

// Adds a row at the end of a list. The parent row is reported as changed, so the preview takes the
// list as a whole.
qk::BOOLEAN CPropertySheet::DS_AppendRow(qk::DWORD table) {
  CPropertyTable* t = FindTable(table);
  CPropertyRow* parent = ParentOf(t);
  if (!t || !parent || !t->AppendRow(parent)) return false;
  Pending = true;
  ResetRowCache();
  RowChanged(parent);
  return true;
}

qk::BOOLEAN CPropertySheet::DS_InsertRowNumber(qk::DWORD table, qk::DWORD row) {
  CPropertyTable* t = FindTable(table);
  CPropertyRow* parent = ParentOf(t);
  if (!t || !parent) return false;
  CPropertyRow* made = t->InsertRowNumber(Instrument, parent, row);
  if (!made) return false;
  Pending = true;
  ResetRowCache();
  // A new number belongs to its list and is applied through the parent; a row of another type is
  // applied as itself.
  RowChanged(made->Type == pvtNumber ? parent : made);
  return true;
}

qk::BOOLEAN CPropertySheet::DS_DeleteRowNumber(qk::DWORD table, qk::DWORD row) {
  CPropertyTable* t = FindTable(table);
  CPropertyRow* parent = ParentOf(t);
  // Keeps the removed rows alive until the sheet has dropped their sub-tables.
  std::vector<std::unique_ptr<CPropertyRow>> removed;
  if (!t || !parent || !t->DeleteRowNumber(parent, row, &removed)) return false;
  // The sheet forgets the rows' tables before the rows go.
  for (auto& r : removed)
    if (r->SubTable) DeleteSubTable(r->SubTable.get());
  removed.clear();
  Pending = true;
  ResetRowCache();
  RowChanged(parent);
  return true;
}

// --- Cells ----------------------------------------------------------------------------------------

qk::DWORD CPropertySheet::DS_ReadRowsCount(qk::DWORD table) {
  CPropertyTable* t = FindTable(table);
  if (!t) return 0;
  // Counts by the same test as FindRow, so each number from 1 to this count finds a row.
  return DWORD(std::count_if(t->Rows.begin(), t->Rows.end(), [](const auto& r) { return SheetVisible(*r); }));
}

qk::BOOLEAN CPropertySheet::DS_IsTitleRow(qk::DWORD table, qk::DWORD row) {
  CPropertyRow* r = FindRow(table, row);
  return r && (r->State & kRowTitle);
}

qk::BOOLEAN CPropertySheet::DS_ReadTitleRow(qk::DWORD table, qk::DWORD row, vgr::TIcon& icon, qk::DWORD textHigh,
                                            char* text, vgr::HFONT& font, vgr::TColor&, vgr::TColor&, vgr::TColor&) {
  CPropertyRow* r = FindRow(table, row);
  if (!r || !(r->State & kRowTitle)) return false;
  // No icon on a title row; the three colours are left as the sheet passed them.
  icon = nullptr;
  rtbase::StrAssign(textHigh, text, DWORD(r->Caption.size()), r->Caption.c_str());
  font = vgr::CaptionFont();
  return true;
}

// Gives the text of a cell and whether it is to be shown as invalid. Both results are reset first,
// so a cell without a case below comes out empty and valid.
bool CPropertySheet::CellText(const CPropertyRow& r, DWORD column, std::string& text, bool& invalid) const {
  text.clear();
  invalid = false;
  if (column == 1) {
    text = r.Caption;
    return true;
  }
  // A placeholder shows its caption and leaves the other columns empty.
  if (r.Placeholder()) return true;
  const bool second = column == 2;
  switch (r.Type) {
    case pvtName:
      if (second) text = r.Text, invalid = !r.Valid;
      break;
    case pvtAppearance:
      // A mode other than fill or both falls back to the outline text.
      if (second) text = kFillModeTexts[r.FillMode == kFillModeBoth ? 2 : r.FillMode == kFillModeFill ? 1 : 0];
      break;
    case pvtNumber:
      if (second) {
        text = std::to_string(r.Number);
      } else {
        text = r.Text;
        // The mark is added only to an expression that exists, so a relative number without one
        // shows an empty cell.
        if (r.Relative && !text.empty()) text += " (relative)";
        invalid = !r.Valid;
      }
      break;
    case pvtTextExpressions:
      text = second ? r.Text : r.Text2;
      invalid = second ? !r.Valid : !r.Valid2;
      break;
    case pvtBoolean:
      if (second) text = r.Flag ? std::string(vmsg_::_Yes) + " (true)" : std::string(vmsg_::_No) + " (false)";
      break;
    case pvtFont:
      if (second) text = r.Text;
      break;
    case pvtFillKind:
      // The range test guards the text array; a value outside it shows an empty cell.
      if (second && r.Value < 3) text = kFillKindTexts[r.Value];
      break;
    case pvtGradientStyle:
      if (second && r.Value == 0) text = "Lineární"_cz;
      break;
    case pvtGradientDirection:
      if (second && r.Value < 4) text = kDirectionTexts[r.Value];
      break;
    case pvtColorChange:
      if (second) {
        // An empty condition shows the message that an expression is expected, while the stored
        // text stays empty.
        text = r.Text.empty() ? std::string(qk_err_::_Expression_expected) : r.Text;
        invalid = !r.Valid;
      }
      break;
    case pvtCursor:
      if (second && r.Index < kCursorCount) text = kCursorTable[r.Index].Name;
      break;
    default:
      break;
  }
  return true;
}

qk::BOOLEAN CPropertySheet::DS_ReadCellData(qk::DWORD table, qk::DWORD row, qk::DWORD column, qk::DWORD textHigh,
                                            char* text, vgr::TIcon& icon, vgr::HFONT& font,
                                            vgr::TColor& textColor, vgr::TColor& paperColor) {
  CPropertyRow* r = FindRow(table, row);
  if (!r) return false;
  icon = column == 1 ? EditorIcon(RowIcon(*r)) : nullptr;
  // A modified row stands out by its font until Apply clears the mark.
  font = (r->State & kRowModified) ? vgr::CaptionFont() : vgr::DefaultFont();
  paperColor = PaperColor;
  textColor = (r->State & kRowReadOnly) ? ReadOnlyColor : TextColor;
  std::string shown;
  bool invalid = false;
  CellText(*r, column, shown, invalid);
  // Comes after the colours set above, so an invalid cell looks invalid even on a read-only row.
  if (invalid) {
    textColor = ErrorTextColor;
    paperColor = ErrorPaperColor;
  }
  rtbase::StrAssign(textHigh, text, DWORD(shown.size()), shown.c_str());
  return true;
}

void CPropertySheet::PaintCell(qk::DWORD table, qk::DWORD row, qk::DWORD column, const vcom::CRect& rect,
                               qk::BOOLEAN selected) {
  CPropertyRow* r = FindRow(table, row);
  // Both the column's option and the row's type must ask for own painting; otherwise the base
  // class paints the text.
  const bool own = (GetColumnOptions(table, column) & kColumnOwnerPainted) != 0;
  const bool painted = r && !r->Placeholder() &&
                       ((r->Type == pvtLineStyle || r->Type == pvtPattern) ||
                        (r->Type == pvtColor && column == 2 && !(r->State & kRowNoSwatch)) ||
                        (r->Type == pvtColorChange && column == 3));
  if (!own || !painted) return sheetlib::CSheetView::PaintCell(table, row, column, rect, selected);
  // The cell paints on a copy of the sheet's context, so that the colours
  // it sets do not reach what the sheet paints after it.
  vgr::TGContext* const sheetContext = vgr::GetPGraphicsContext();
  vgr::TGContext cellContext = *sheetContext;
  vgr::SetGContext(&cellContext);
  PaintOwnCell(*r, rect, selected);
  // Must run before returning, because the copy lives on this stack frame and the graphics library
  // would keep a pointer to it.
  vgr::SetGContext(sheetContext);
}

void CPropertySheet::PaintOwnCell(const CPropertyRow& row, const vcom::CRect& rect, qk::BOOLEAN selected) {
  const CPropertyRow* r = &row;
  vgr::SetGCPaperColor(selected ? GetPGContext(13)->PaperColor : PaperColor);
  vgr::SetGCSolidPaper(true);
  // Covers the whole cell first, so that the swatch and the text can be drawn on a fresh ground.
  vgr::Rectangle(rect.x, rect.y, rect.width, rect.height);
  const INT swatch = rect.width >= kSwatchMinCell ? kSwatchWidth : std::max(0, rect.width - 2 * kSwatchInset);
  const INT x = rect.x + kSwatchInset, y = rect.y + kSwatchInset, h = std::max(0, rect.height - 2 * kSwatchInset);
  if (r->Type == pvtLineStyle) {
    // Without a picture the cell stays an empty background.
    if (vgr::TIcon picture = EditorIcon(LineStyleIcon(r->Value))) {
      std::int32_t iw = 0, ih = 0;
      vgr::GetIconSize(picture, iw, ih);
      vgr::PutIcon(x, rect.y + (rect.height - ih) / 2, picture);
    }
    return;
  }
  if (r->Type == pvtPattern) {
    vgr::SetGCPaperColor(0xFFFFFF);
    vgr::SetGCPaperFColor(0);
    // The pattern shows only with solid paper off; it is switched on again after the rectangle.
    vgr::SetGCSolidPaper(false);
    vgr::SetGCPaperPattern(r->Pattern);
    vgr::Rectangle(x, y, swatch, h);
    vgr::SetGCSolidPaper(true);
    return;
  }
  vgr::SetGCInkColor(0);
  vgr::SetGCPaperColor(r->Color);
  vgr::BoxFill(x, y, swatch, h, true);
  const INT textX = x + swatch + kSwatchInset;
  // What is left for the text. In a cell at x 0 and 100 wide, the swatch covers 3 to 30, the text
  // starts at 33 and has 67; with no room, only the swatch is drawn.
  const INT room = rect.x + rect.width - textX;
  if (room < 1) return;
  char name[vi_cnvs::kColorNameHigh + 1] = "";
  std::string text;
  // The entry is looked up in the instrument before its name is read, since the pointer in the row
  // may have outlived the entry. If it is not found, the colour is written out as text.
  if (r->Type == pvtColor && r->Entry && Instrument && Instrument->IsColorEntry(r->Entry)) {
    text = r->Entry->Name;
  } else {
    qk_tool::CreateColorString(r->Color, false, vi_cnvs::kColorNameHigh, name);
    text = name;
  }
  FitTextToWidth(255, text, nullptr, room);
  vgr::SetGCFont((r->State & kRowModified) ? vgr::CaptionFont() : vgr::DefaultFont());
  vgr::SetGCTextColor((r->State & kRowReadOnly) ? ReadOnlyColor : TextColor);
  // Centred by the default font's height even when the caption font is in use, so the text does
  // not shift when a row becomes modified.
  vgr::OutTextXY2(textX, rect.y + (rect.height - vgr::GetTextD(vgr::DefaultFont())) / 2, DWORD(text.size()),
                  text.c_str());
}

void CPropertySheet::DS_Notify(qk::DWORD kind, qk::DWORD table, qk::DWORD row, qk::DWORD column) {
  // Keeps the column within the three error texts indexed below.
  if (kind != sheetlib::nkCell || column < 1 || column > 3) return;
  CPropertyRow* r = FindRow(table, row);
  if (!r) return;
  // The owners get pointers to the row's own strings, good only as long as the row keeps them.
  // Null tells them that there is no error to show.
  Send(kCmdCellError, r->Errors[column - 1].empty() ? nullptr : const_cast<char*>(r->Errors[column - 1].c_str()));
  Send(kCmdCellDescription, const_cast<char*>(r->Description.c_str()));
  UpdateCommands(r);
}

// --- Editing --------------------------------------------------------------------------------------

qk::BOOLEAN CPropertySheet::DS_EditableCell(qk::DWORD table, qk::DWORD row, qk::DWORD column) {
  CPropertyRow* r = FindRow(table, row);
  // A read-only row refuses every column, so DS_CreateCellEditor opens neither an editor nor a
  // pop-up for it.
  if (!r || (r->State & kRowReadOnly)) return false;
  switch (r->Type) {
    case pvtName:
    case pvtAppearance:
    case pvtBoolean:
    case pvtFont:
    case pvtPattern:
    case pvtLineStyle:
    case pvtFillKind:
    case pvtGradientDirection:
    case pvtCursor:
      return column == 2;
    case pvtNumber:
    case pvtTextExpressions:
    case pvtColorChange:
      return column == 2 || column == 3;
    case pvtColor:
      // The row that heads the gradient's colours cannot be edited itself.
      return column == 2 && r->Id != kIdGradientColors;
    default:
      return false;
  }
}

namespace {

// The entries of a combo editor and the position (from 1) of the row's
// value among them; empty for a row edited otherwise.
struct TComboChoice {
  std::vector<std::string> Texts;
  // Runs parallel to Texts: the entry at combo position p has its value at index p - 1.
  std::vector<DWORD> Values;
  INT Selected = 0;
};

// Used both to fill the combo and to translate the chosen position back into a value. Since both
// come from the same row, the order of the entries cannot drift apart.
TComboChoice SheetComboOf(const CPropertyRow& r) {
  TComboChoice c;
  auto add = [&](const std::string& text, DWORD value, bool current) {
    c.Texts.push_back(text);
    c.Values.push_back(value);
    // Taken after the text was added, so the size is the position counted from 1; 0 remains when
    // no entry matches.
    if (current) c.Selected = INT(c.Texts.size());
  };
  switch (r.Type) {
    case pvtAppearance:
      // Each mode has its bit in the mask at mode - 1: mode 3 is offered when the mask contains 4.
      // Positions can therefore differ from mode numbers, which is why Values is kept.
      for (DWORD mode = kFillModeOutline; mode <= kFillModeBoth; ++mode)
        if (r.AllowedFillModes & (1u << (mode - 1)))
          add(kFillModeTexts[mode - 1], mode, DWORD(r.FillMode) == mode);
      break;
    case pvtBoolean:
      add(std::string(vmsg_::_No) + " (false)", 0, !r.Flag);
      add(std::string(vmsg_::_Yes) + " (true)", 1, r.Flag);
      break;
    case pvtLineStyle:
      for (DWORD style = 0; style < vi_cnvso::kPenStyleCount; ++style)
        add(vi_cnvso::kPenStyleNames[style], style, r.Value == style);
      break;
    case pvtFillKind:
      // One entry can stand for two kinds of the mask; either bit is enough to offer it.
      if (r.Mask & (vi_cnvso::KindBit(1) | vi_cnvso::KindBit(4))) add(kFillKindTexts[1], vi_cnvso::kPaperSolid, r.Value == vi_cnvso::kPaperSolid);
      if (r.Mask & (vi_cnvso::KindBit(2) | vi_cnvso::KindBit(3))) add(kFillKindTexts[0], vi_cnvso::kPaperPattern, r.Value == vi_cnvso::kPaperPattern);
      if (r.Mask & vi_cnvso::KindBit(7)) add(kFillKindTexts[2], vi_cnvso::kPaperGradient, r.Value == vi_cnvso::kPaperGradient);
      break;
    case pvtGradientDirection:
      for (DWORD d : {vi_cnvso::kGradientRight, vi_cnvso::kGradientLeft, vi_cnvso::kGradientUp, vi_cnvso::kGradientDown})
        add(kDirectionTexts[d], d, r.Value == d);
      break;
    case pvtCursor:
      // The value is the cursor's code, while the current entry is recognised by its index in the
      // table.
      for (DWORD i = 0; i < kCursorCount; ++i) add(kCursorTable[i].Name, kCursorTable[i].Code, r.Index == i);
      break;
    default:
      break;
  }
  return c;
}

}  // namespace

// Takes a combo position into the row and tells whether the value changed. Position 0, meaning no
// selection, and the value already held both leave the row and the preview untouched.
bool CPropertySheet::StoreComboChoice(CPropertyRow* r, INT position) {
  const TComboChoice c = SheetComboOf(*r);
  if (position < 1 || position > INT(c.Values.size())) return false;
  const DWORD value = c.Values[size_t(position - 1)];
  bool visibility = false;
  bool changed = false;
  switch (r->Type) {
    case pvtAppearance:
      changed = INT(value) != r->FillMode;
      r->FillMode = INT(value);
      // The fill mode and the fill kind decide which other rows are shown, so the nodes are
      // described again below.
      visibility = changed;
      break;
    case pvtBoolean:
      changed = r->Flag != (value != 0);
      r->Flag = value != 0;
      break;
    case pvtFillKind:
      changed = r->Value != value;
      r->Value = value;
      visibility = changed;
      break;
    case pvtCursor:
      changed = r->Value != value;
      r->Value = value;
      // Value and Index must move together, because the cell text and the combo go by Index.
      r->Index = CursorIndex(value);
      break;
    default:
      changed = r->Value != value;
      r->Value = value;
      break;
  }
  if (!changed) return false;
  if (visibility) RedescribeNodeCells();
  RowChanged(r);
  return true;
}

void CPropertySheet::CommitIfPlaceholder(DWORD table, CPropertyRow* row) {
  // A filled-in placeholder becomes an item, and its list gets a new one.
  CPropertyTable* t = FindTable(table);
  if (!row || !row->Placeholder() || !t) return;
  CPropertyRow* parent = ParentOf(t);
  // Once the placeholder is a real item, a fresh one is appended, and the list's own row is
  // reported so that the whole list is applied.
  if (t->CommitPlaceholder(Instrument, parent, row)) {
    t->AppendRow(parent);
    Pending = true;
    ResetRowCache();
    RowChanged(parent);
  }
}

// Takes the answer of the colour pop-up into the row, with entry null for a plain colour. Returns
// true when the colour or the entry changed, which DS_CreateCellEditor uses to decide about a
// placeholder.
bool CPropertySheet::TakeTableColor(CPropertyRow* row, vgr::TColor color, vi_cnvs::CDrawColorEntry* entry) {
  if (!row) return false;
  vi_cnvs::CDrawColorEntry* before = row->Entry;
  if (color == row->Color && entry == before) {
    // The same named colour chosen again: its changes are shown bound.
    if (entry && row->SubTable && !row->SubTable->Bound) {
      row->SubTable->SetBoundToTable(true);
      InvalidateView();
    }
    return false;
  }
  const DWORD changeId = ColorChangeId(row->Id);
  // The row's conditional colours are rebuilt from a copy of an entry's
  // record: the new entry's (bound, read-only), or the former entry's
  // when a plain colour replaces a named one (editable copies).
  auto rebuild = [&](vi_cnvs::CDrawColorEntry* from) {
    // Besides covering null, the table check refuses an entry that the instrument no longer has,
    // so its record is not read.
    if (!row->SubTable || changeId == 0 || !Instrument || !Instrument->IsColorEntry(from)) return false;
    row->SubTable->Dispose();
    vi_cnvso::CColorRecord copy;
    // Works on a copy, so the entry's own record in the instrument's table stays unchanged; the
    // copied changes are freed once the rows are built.
    from->Record.CopyTo(Instrument, &copy);
    copy.TableEntry = from;
    row->BuildColorChanges(Instrument, &copy, changeId);
    copy.FreeChanges(Instrument);
    Pending = true;
    ResetRowCache();
    return true;
  };
  if (entry) {
    // The same entry with another colour keeps its rows and is only bound again.
    if (entry != before) rebuild(entry);
    if (row->SubTable) row->SubTable->SetBoundToTable(true);
  } else if (before) {
    rebuild(before);
    if (row->SubTable) {
      row->SubTable->Bound = true;  // the copies come in read-only ...
      row->SubTable->SetBoundToTable(false);  // ... and become editable rows
    }
  }
  // Stored after the rebuild and before RowChanged, which passes the row on to the preview as it
  // now stands.
  row->Color = color;
  row->Entry = entry;
  RowChanged(row);
  return true;
}

// A lighter step than Redescribe for rows that appear or disappear: tables and handles stay, and
// just the nodes are placed again. The expanded states are read first, because deleting the nodes
// would lose them.
void CPropertySheet::RedescribeNodeCells() {
  if (!Root) return;
  ResetRowCache();
  ReadSheetExpanded(Root.get());
  DeleteNodeCells();
  DescribeNodeCells(Root.get());
  ApplySheetExpanded(Root.get());
  PrepareSheet();
}

// Returns true with an editor for the sheet to keep. Patterns, fonts and colours are finished here
// in a modal pop-up, so they return false with a null editor even when a value was taken.
qk::BOOLEAN CPropertySheet::DS_CreateCellEditor(qk::DWORD table, qk::DWORD row, qk::DWORD column,
                                                view::CView*& editor) {
  editor = nullptr;
  if (!DS_EditableCell(table, row, column)) return false;
  CPropertyRow* r = FindRow(table, row);
  const TComboChoice choice = SheetComboOf(*r);
  // In-cell editors leave their height to the sheet.
  const vcore::TRect at{0, 0, kEditorWidth, 0};
  if (r->Type == pvtLineStyle) {
    // The styles' pictures without texts.
    auto* combo = new vcont::CComboBox;
    combo->Init(at, vcont::CComboBox::kListOnly | 1);
    // Added in the order of choice.Values, so that the position can be translated back without any
    // text.
    for (size_t i = 0; i < choice.Values.size(); ++i) combo->AddString("", EditorIcon(LineStyleIcon(choice.Values[i])));
    combo->ListUpdated();
    if (choice.Selected) combo->SetSelIndex(choice.Selected);
    combo->Receiver = this;
    editor = combo;
    return true;
  }
  if (!choice.Texts.empty()) {
    auto* combo = new vcont::CComboBox;
    combo->Init(at);
    for (const std::string& t : choice.Texts) combo->AddString(t.c_str());
    combo->ListUpdated();
    if (choice.Selected) combo->SetSelIndex(choice.Selected);
    combo->Receiver = this;
    editor = combo;
    return true;
  }
  if (r->Type == pvtPattern || r->Type == pvtFont) {
    // The pop-up runs at once under the cell and leaves no editor.
    vcom::CRect cell;
    GetTableCellRect(table, row, column, cell);
    std::int32_t x = cell.x, y = cell.y;
    // The pattern and font pop-ups run from the background and therefore need the cell in absolute
    // coordinates.
    ConvertToAbs(x, y);
    const vcore::TRect at{x, y, cell.width, cell.height};
    // Both functions write straight into the row and return true only for a different value, so no
    // comparison is needed here.
    if (r->Type == pvtPattern ? RunPatternPopUp(at, r->Pattern) : RunFontPopUp(at, r->Text)) {
      // A font picked in the pop-up replaces the text that the old error was about.
      if (r->Type == pvtFont) r->SetError(2, "");
      RowChanged(r);
    }
    return false;
  }
  if (r->Type == pvtColor && column == 2) {
    // The colour choice with the instrument's named colours runs at once
    // under the cell and leaves no editor.
    vcom::CRect cell;
    GetTableCellRect(table, row, column, cell);
    const TPopUpAnchor anchor{cell.x, cell.y + cell.height, cell.width, cell.height, cell.height};
    // Copies, so that a cancelled pop-up leaves the row as it was and TakeTableColor can compare
    // old with new.
    vgr::TColor color = r->Color;
    vi_cnvs::CDrawColorEntry* entry = r->Entry;
    if (DoTableColorPopUp(this, Instrument, anchor, color, entry) == vcore::cmOK && TakeTableColor(r, color, entry))
      CommitIfPlaceholder(table, r);
    return false;
  }
  if (r->Type == pvtColorChange && column == 3) {
    // A condition's colour: the framework's colour choice under the cell.
    vcom::CRect cell;
    GetTableCellRect(table, row, column, cell);
    std::int32_t x = cell.x, y = cell.y + cell.height;
    ConvertToAbs(x, y);
    vgr::TColor color = r->Color;
    if (vcolor::DoColorBoxPopUp(x, y, color) == vdlg::cmOK && color != r->Color) {
      r->Color = color;
      RowChanged(r);
      // Runs after the colour is in the row, since the commit turns the row's present content into
      // the new item.
      CommitIfPlaceholder(table, r);
    }
    return false;
  }
  qk_comp::CCompiler* compiler = Instrument ? Instrument->PCompiler : nullptr;
  qk_expr::CStackFrame* frame = Instrument ? Instrument->PStackFrame : nullptr;
  if (r->Type == pvtNumber && column == 2) {
    const bool width = r->Id == kIdLineWidth;
    auto* box = new vcont::CIntegerCountBox;
    // A line width runs from 0 to 1023, other numbers from -32768 to 32767, in steps of 1.
    box->Init(at, r->Number, width ? 0 : kNumberMin, width ? kLineWidthMax : kNumberMax, 1);
    // Lets the steps reach ReceiveEvent, which applies each new number at once. The expression
    // editors below get no receiver here and are read when they are checked or closed.
    box->Receiver = this;
    editor = box;
    return true;
  }
  if (r->Type == pvtNumber && column == 3) {
    // The expression and the "relative" toggle beside it.
    auto* box = new CExpressionToggleBox;
    box->Init(at, DWORD(r->Text.size()), r->Text.c_str(), r->Relative, compiler, frame);
    editor = box;
    return true;
  }
  if (r->Type == pvtTextExpressions || r->Type == pvtColorChange) {
    auto* box = new qk_sdiv::CExpressionBox;
    // The second expression of a text row is in Text2; a colour change has one, in Text.
    const std::string& text = r->Type == pvtTextExpressions && column == 3 ? r->Text2 : r->Text;
    box->Init(at, kExpressionHigh, text.c_str(), compiler, frame, false);
    editor = box;
    return true;
  }
  auto* box = new vcont::CEditBox;
  box->Init(at, kNameHigh, r->Text.c_str());
  editor = box;
  return true;
}

// Moves the editor's content into the row and reports a change. The kind of editor is found by
// dynamic_cast, so a class derived from another one tested here has to be tried before its base.
bool CPropertySheet::StoreCellEditorData(DWORD table, DWORD row, DWORD column, view::CView* editor,
                                         bool cancelled) {
  CPropertyRow* r = cancelled || !editor ? nullptr : FindRow(table, row);
  if (!r) return true;
  bool changed = false;
  bool checked = false;
  if (auto* count = dynamic_cast<vcont::CIntegerCountBox*>(editor)) {
    if (r->Type == pvtNumber && column == 2) {
      const INT value = count->GetValue();
      changed = value != r->Number;
      r->Number = value;
    }
  } else if (auto* toggle = dynamic_cast<CExpressionToggleBox*>(editor)) {
    if (r->Type == pvtNumber && column == 3) {
      const bool relative = toggle->Pressed();
      changed = relative != r->Relative;
      r->Relative = relative;
      // The call stands before the || on purpose: the other way round, a changed toggle would skip
      // it and the typed expression would be lost.
      changed = r->StoreCellText(Instrument, column, toggle->Text()) || changed;
      checked = true;
    }
  } else if (auto* expression = dynamic_cast<qk_sdiv::CExpressionBox*>(editor)) {
    changed = r->StoreCellText(Instrument, column, expression->Text());
    checked = true;
  } else if (auto* combo = dynamic_cast<vcont::CComboBox*>(editor)) {
    // The boolean and the cursor are taken when the editor closes; the
    // other combos acted at once.
    if ((r->Type == pvtBoolean || r->Type == pvtCursor) && column == 2) StoreComboChoice(r, combo->GetSelIndex());
  } else if (auto* box = dynamic_cast<vcont::CEditBox*>(editor)) {
    // Only a name row takes its text from a plain edit box.
    if (r->Type == pvtName && column == 2) {
      changed = r->StoreCellText(Instrument, column, box->Text());
      checked = true;
    }
  }
  // The check's verdict, an empty text for a valid entry.
  if (checked && column >= 1 && column <= 3) SetCellError(table, row, column, std::string(r->Errors[column - 1]));
  if (changed) RowChanged(r);
  return true;
}

qk::BOOLEAN CPropertySheet::DS_CheckCellEditorData(qk::DWORD table, qk::DWORD row, qk::DWORD column,
                                                   view::CView* editor) {
  // The answer is true even for an invalid text: the content is stored, the error is shown in the
  // cell, and the user is not held in the editor.
  return StoreCellEditorData(table, row, column, editor, false);
}

void CPropertySheet::EditorChangedAtOnce() {
  // Column 2 holds the values that act at once; an expression in column 3 waits for the editor to
  // close.
  CPropertyRow* r = EditColumn == 2 ? FindRow(EditTable, EditRow) : nullptr;
  if (!r) return;
  if (auto* count = dynamic_cast<vcont::CIntegerCountBox*>(CellEditor)) {
    if (r->Type != pvtNumber) return;
    const INT value = count->GetValue();
    // Notifications that leave the number the same do not reach the preview.
    if (value == r->Number) return;
    r->Number = value;
    RowChanged(r);
  } else if (auto* combo = dynamic_cast<vcont::CComboBox*>(CellEditor)) {
    switch (r->Type) {
      case pvtAppearance:
      case pvtLineStyle:
      case pvtFillKind:
      case pvtGradientDirection:
        StoreComboChoice(r, combo->GetSelIndex());
        break;
      default:
        break;
    }
  }
}

void CPropertySheet::DS_DoneCellEditor(qk::DWORD table, qk::DWORD row, qk::DWORD column, view::CView*& editor,
                                       qk::BOOLEAN discard) {
  if (!editor) return;
  // Reads the editor, so it has to come before Done and delete. With discard set it stores
  // nothing.
  StoreCellEditorData(table, row, column, editor, discard);
  InvalidateView();
  editor->Done();
  delete editor;
  editor = nullptr;
  // Looked up after storing, as the modified mark may have just been set. A placeholder that was
  // left untouched or cancelled stays a placeholder.
  CPropertyRow* r = discard ? nullptr : FindRow(table, row);
  if (r && r->Placeholder() && (r->State & kRowModified)) CommitIfPlaceholder(table, r);
}

}  // namespace vi_cnvsi
