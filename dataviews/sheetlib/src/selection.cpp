// The sheet's selection: selecting rows, columns and cells of a table, the
// walks of the sheet order into and out of sub-tables (selectable and
// editable cells), page moves and the hit tests that turn a point into a
// table, row or cell.
#include <algorithm>

#include "sheetlib/sheetview.h"
#include "sheet_internal.h"

namespace sheetlib {

using sheetlib_::Col;
using sheetlib_::Node;
using sheetlib_::Table;
using sheetlib_::ToViewRect;

namespace {

// Calls one walk of the sheet order may make.
constexpr std::uint32_t kWalkCalls = 4096;
// The column that makes the first advance of a forward walk wrap to
// column 1 of the next row.
constexpr qk::DWORD kBeforeFirstColumn = 0xFFFFFFFFu;

// Laid out by the last CalcSheetRect (shown).
bool Placed(const CTableTreeElem* t) { return t->FirstLine != kNoHandle; }

}  // namespace

// --- Common steps -----------------------------------------------------------------------

CTableTreeElem* CSheetView::SelectingTable(qk::DWORD handle) {
  // The current table is the usual target, so it is answered without a search of the table tree.
  // Callers test the result for null before they use it.
  if (SelTableElem && SelTableElem->Handle == handle) return SelTableElem;
  CTableTreeElem* t = nullptr;
  FindTableByHandle(handle, t);
  return t;
}

// Returns false when the data check refuses the value; the editor then stays open and the caller
// must give up before it changes rows or selection. Call it while the old selection still stands,
// because CheckCellEditorData and HideCellEditor work from SelTableElem, and the check also reads
// SelRowNumber and SelColumnNumber. The 0 is the discard argument, so the value is not thrown
// away.
bool CSheetView::LeaveCellEditor() {
  if (!CellEditor) return true;
  if (!CheckCellEditorData()) return false;
  HideCellEditor(0);
  return true;
}

// Paints whatever the selection fields hold at the moment, so a change of selection takes two
// calls: false before SetSelection, while the old place is still known, and true after it. When
// InitGCRect gives no context, only the call with true asks for a later repaint of the table, and
// DoneGC is not called.
void CSheetView::PaintSelection(bool selected) {
  if (!SelTableElem) return;
  if (InitGCRect(ToViewRect(SelTableElem->Rect))) {
    if (SelTableElem->Status & tsRow)
      PaintSelRow(SelRowNumber, selected);
    else if (SelTableElem->Status & tsColumn)
      PaintSelColumn(SelColumnNumber, selected);
    else if (SelTableElem->Status & tsCell)
      PaintSelCell(SelRowNumber, SelColumnNumber, selected);
    DoneGC();
  } else if (selected) {
    InvalidateRect(ToViewRect(SelTableElem->Rect));
  }
}

// Replaces the kind bits of the new table only. Those of the table selected before stay until the
// caller clears them, as SelTableRow does. A row selection stores column 0 and a column selection
// stores row 0.
void CSheetView::SetSelection(CTableTreeElem* table, qk::DWORD row, qk::DWORD column, qk::DWORD kind) {
  SelTableElem = table;
  SelRowNumber = row;
  SelColumnNumber = column;
  if (table) table->Status = (table->Status & ~tsSelection) | kind;
}

// Moves an unselectable column on in the direction of travel, judged against the column selected
// now. From column 2, a request for an unselectable 3 tries 4, 5 and so on; from column 5, a
// request for an unselectable 4 tries 3, 2, 1. The caller's column is written only on success.
bool CSheetView::SkipToSelectableColumn(CTableTreeElem* table, qk::DWORD& column) {
  CColumnListElem* c = nullptr;
  if (!table->FindColumnByNumber(column, c)) return false;
  const bool forward = SelColumnNumber < column;
  qk::DWORD n = column;
  while (!c->IsSelectable()) {
    n = forward ? n + 1 : n - 1;
    // n is unsigned, so the backward search has to stop at 0; the forward one stops at the first
    // number that has no column.
    if (n == 0 || !table->FindColumnByNumber(n, c)) return false;
  }
  column = n;
  return true;
}

// --- Rows, columns and cells -----------------------------------------------------------------

qk::BOOLEAN CSheetView::SelTableRow(qk::DWORD table, qk::DWORD row) {
  CTableTreeElem* t = SelectingTable(table);
  if (row == 0 || !t || row > GetTableRows(table) || IsTitleRow(t, row)) return 0;
  // Selecting the same row again succeeds without a repaint, a scroll or a notification.
  if (SelTableElem == t && SelRowNumber == row && (t->Status & tsRow)) return 1;
  // The last step that can refuse. Up to here nothing has changed, so a value that fails its check
  // leaves both the selection and the editor as they were.
  if (!LeaveCellEditor()) return 0;
  PaintSelection(false);
  if (SelTableElem) SelTableElem->Status &= ~tsSelection;
  SetSelection(t, row, 0, tsRow);
  if (Scroller) {
    vcom::CRect r;
    GetTableRowRect(table, row, r);
    // Scrolls just far enough to show the whole row. With ScrollY 100 and 200 visible, a row at y
    // 290 with height 20 gives py 190; its end at 210 is 10 too low, so the sheet scrolls by 10. A
    // row at y 80 gives py -20 and scrolls back by 20.
    const std::int32_t py = r.y - Scroller->ScrollY();
    const std::int32_t visible = Scroller->ViewRect().h;
    if (py < 0)
      ScrollBy(0, py);
    else if (py + r.height > visible)
      ScrollBy(0, py + r.height - visible);
  }
  PaintSelection(true);
  DS_Notify(nkRow, table, row, 0);
  return 1;
}

qk::BOOLEAN CSheetView::SelFirstTableRow(qk::DWORD table) {
  qk::DWORD row = 0;
  return FindNextSelectableTableRow(table, 1, row) && SelTableRow(table, row);
}

qk::BOOLEAN CSheetView::SelPrevTableRow(qk::DWORD table) {
  qk::DWORD row = 0;
  // From row 1 the start is 0. The search does not check the range, so it is SelTableRow that
  // refuses row 0, and the selection stays.
  return FindPrevSelectableTableRow(table, SelRowNumber - 1, row) && SelTableRow(table, row);
}

qk::BOOLEAN CSheetView::SelNextTableRow(qk::DWORD table) {
  qk::DWORD row = 0;
  return FindNextSelectableTableRow(table, SelRowNumber + 1, row) && SelTableRow(table, row);
}

qk::BOOLEAN CSheetView::SelLastTableRow(qk::DWORD table) {
  qk::DWORD row = 0;
  return FindPrevSelectableTableRow(table, GetTableRows(table), row) && SelTableRow(table, row);
}

qk::BOOLEAN CSheetView::SelTableColumn(qk::DWORD table, qk::DWORD column) {
  CTableTreeElem* t = SelectingTable(table);
  CColumnListElem* c = nullptr;
  if (column == 0 || !t || !t->FindColumnByNumber(column, c)) return 0;
  if (SelTableElem == t && SelColumnNumber == column && (t->Status & tsColumn)) return 1;
  // The column is settled before the editor is left, so a request that finds no selectable column
  // does not close the editor.
  if (!SkipToSelectableColumn(t, column)) return 0;
  if (!LeaveCellEditor()) return 0;
  PaintSelection(false);
  if (SelTableElem) SelTableElem->Status &= ~tsSelection;
  SetSelection(t, 0, column, tsColumn);
  PaintSelection(true);
  DS_Notify(nkColumn, table, 0, column);
  return 1;
}

qk::BOOLEAN CSheetView::SelFirstTableColumn(qk::DWORD table) { return SelTableColumn(table, 1); }

qk::BOOLEAN CSheetView::SelPrevTableColumn(qk::DWORD table) { return SelTableColumn(table, SelColumnNumber - 1); }

qk::BOOLEAN CSheetView::SelNextTableColumn(qk::DWORD table) { return SelTableColumn(table, SelColumnNumber + 1); }

qk::BOOLEAN CSheetView::SelLastTableColumn(qk::DWORD table) {
  if (!SelTableElem) return 0;
  return SelTableColumn(table, GetTableColumns(SelTableElem->Handle));
}

qk::BOOLEAN CSheetView::SelTableCell(qk::DWORD table, qk::DWORD row, qk::DWORD column) {
  CTableTreeElem* t = SelectingTable(table);
  CColumnListElem* c = nullptr;
  if (row == 0 || column == 0 || !t || row > GetTableRows(table) || !t->FindColumnByNumber(column, c) ||
      IsTitleRow(t, row))
    return 0;
  if (SelTableElem == t && SelRowNumber == row && SelColumnNumber == column && (t->Status & tsCell)) return 1;
  if (!SkipToSelectableColumn(t, column)) return 0;
  // An open editor travels with the selection: it is checked and closed here, then opened again
  // over the new cell below. The check is spelled out instead of calling LeaveCellEditor because
  // the later step needs to know that an editor was open.
  const bool hadEditor = CellEditor != nullptr;
  if (hadEditor) {
    if (!CheckCellEditorData()) return 0;
    HideCellEditor(0);
    // When the move stays in one table, the cleared kind bits make the PaintSelection(false) below
    // paint no selection.
    t->Status &= ~tsSelection;
  }
  PaintSelection(false);
  SetSelection(t, row, column, tsCell);
  UpdateScroller();
  PaintSelection(true);
  // The row and column are those of the new selection, after any skip over unselectable columns.
  // On the last row of a table with tfAppendRow, ShowCellEditor appends a row before it opens the
  // editor.
  if (hadEditor) ShowCellEditor(table, row, column);
  DS_Notify(nkCell, table, row, column);
  return 1;
}

qk::BOOLEAN CSheetView::SelFirstTableCell(qk::DWORD table, qk::BOOLEAN alongRow) {
  // alongRow keeps the row and goes to its first column; otherwise the column is kept and the
  // first row that is no title row is taken. The other three cell moves read the flag the same
  // way.
  if (alongRow) return SelTableCell(table, SelRowNumber, 1);
  qk::DWORD row = 0;
  return FindNextSelectableTableRow(table, 1, row) && SelTableCell(table, row, SelColumnNumber);
}

qk::BOOLEAN CSheetView::SelPrevTableCell(qk::DWORD table, qk::BOOLEAN alongRow) {
  // At column 1 this asks for column 0, which SelTableCell refuses. These moves stay within the
  // row or column; crossing into another row or table is left to SelPrevCell and SelNextCell.
  if (alongRow) return SelTableCell(table, SelRowNumber, SelColumnNumber - 1);
  qk::DWORD row = 0;
  return FindPrevSelectableTableRow(table, SelRowNumber - 1, row) && SelTableCell(table, row, SelColumnNumber);
}

qk::BOOLEAN CSheetView::SelNextTableCell(qk::DWORD table, qk::BOOLEAN alongRow) {
  if (alongRow) return SelTableCell(table, SelRowNumber, SelColumnNumber + 1);
  qk::DWORD row = 0;
  return FindNextSelectableTableRow(table, SelRowNumber + 1, row) && SelTableCell(table, row, SelColumnNumber);
}

qk::BOOLEAN CSheetView::SelLastTableCell(qk::DWORD table, qk::BOOLEAN alongRow) {
  if (alongRow) {
    CTableTreeElem* t = nullptr;
    if (!FindTableByHandle(table, t)) return 0;
    return SelTableCell(table, SelRowNumber, t->Columns.count);
  }
  qk::DWORD row = 0;
  return FindPrevSelectableTableRow(table, GetTableRows(table), row) && SelTableCell(table, row, SelColumnNumber);
}

// --- The sheet order ------------------------------------------------------------------------------

qk::BOOLEAN CSheetView::SelFirstCell() {
  vtree::CAVLTreeElem* e = nullptr;
  // A table without an owner is not nested in a node cell. The first one in tree order is taken,
  // and the result of its SelTableCell is final: no further table is tried.
  for (bool ok = Tables.GetFirst(e); ok; ok = Tables.GetNext(e, e))
    if (Table(e)->Owner == kNoHandle) return SelTableCell(Table(e)->Handle, 1, 1);
  return 0;
}

qk::BOOLEAN CSheetView::SelLastCell() {
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = Tables.GetFirst(e); ok; ok = Tables.GetNext(e, e)) {
    CTableTreeElem* t = Table(e);
    // Takes the last row and column of the outer table itself and does not descend into a
    // sub-table open there.
    if (t->Owner == kNoHandle) return SelTableCell(t->Handle, GetTableRows(t->Handle), t->Columns.count);
  }
  return 0;
}

qk::BOOLEAN CSheetView::SelPrevCell() {
  if (!SelTableElem) return 0;
  // The walk overwrites its arguments, so it runs on copies and the selection changes only through
  // SelTableCell.
  qk::DWORD t = SelTableElem->Handle, r = SelRowNumber, c = SelColumnNumber;
  return FindPrevSelectableCell(t, r, c) && SelTableCell(t, r, c);
}

qk::BOOLEAN CSheetView::SelNextCell() {
  if (!SelTableElem) return 0;
  qk::DWORD t = SelTableElem->Handle, r = SelRowNumber, c = SelColumnNumber;
  return FindNextSelectableCell(t, r, c) && SelTableCell(t, r, c);
}

bool CSheetView::IsCellSelectable(CTableTreeElem* table, qk::DWORD row, qk::DWORD column) {
  CColumnListElem* c = nullptr;
  return table->FindColumnByNumber(column, c) && c->IsSelectable() && !IsTitleRow(table, row);
}

bool CSheetView::IsCellEditable(CTableTreeElem* table, qk::DWORD row, qk::DWORD column) {
  CColumnListElem* c = nullptr;
  // Unlike IsCellSelectable, this makes no title row test of its own; the answer for the cell
  // comes from DS_EditableCell.
  return table->FindColumnByNumber(column, c) && c->IsSelectable() && DS_EditableCell(table->Handle, row, column);
}

// Steps forward from the given cell, going down into open node cells and, at the end of a table,
// up to its owner, by calling itself for each change of table. The three references hold the start
// and are overwritten only when a cell is found. skipNode keeps the walk out of the sub-table of
// the start cell.
bool CSheetView::FindNextCell(qk::DWORD& table, qk::DWORD& row, qk::DWORD& column, bool editable, bool skipNode) {
  CTableTreeElem* t = nullptr;
  // The budget is shared by all nested calls of one walk, so the recursion ends even if tables
  // refer to each other in a circle. It counts calls, not cells: a long flat table costs one.
  if (walkBudget_ == 0 || !FindTableByHandle(table, t)) return false;
  --walkBudget_;
  const qk::DWORD rows = GetTableRows(table);
  const qk::DWORD columns = t->Columns.count;
  qk::DWORD r = row, c = column;
  for (bool testNode = !skipNode;; testNode = true) {
    CNodeCellTreeElem* cell = nullptr;
    if (testNode && t->FindNodeCell(r, c, cell) && cell->IsExpanded()) {
      // Column 0 of row 1 lies just before the first cell, so the first advance lands on column 1.
      // If the sub-table has no match, the nested call climbs to its owner and goes on there, so
      // st may come back naming another table.
      qk::DWORD st = cell->SubTable, sr = 1, sc = 0;
      if (FindNextCell(st, sr, sc, editable, false)) {
        table = st;
        row = sr;
        column = sc;
        return true;
      }
    }
    // The test also catches kBeforeFirstColumn: row 3 with that column becomes row 4, column 1. On
    // the last row the loop ends instead, and the search climbs to the owner.
    if (c >= columns) {
      c = 1;
      if (r >= rows) break;
      ++r;
    } else {
      ++c;
    }
    if (editable ? IsCellEditable(t, r, c) : IsCellSelectable(t, r, c)) {
      row = r;
      column = c;
      return true;
    }
  }
  CTableTreeElem* owner = nullptr;
  CNodeCellTreeElem* cell = nullptr;
  // The end of a table without an owner ends the walk; it does not start again at the top.
  if (t->Owner == kNoHandle || !FindTableByHandle(t->Owner, owner) || !owner->FindNodeCellByTable(table, cell))
    return false;
  // The selection goes on at the next row of the owner; the editor at the
  // node cell's right neighbour, so that the rest of the row is edited too.
  qk::DWORD ot = owner->Handle, orow = cell->Row, ocol = editable ? cell->Column : kBeforeFirstColumn;
  // The editor restarts on the node cell itself, so skipNode must be set or it would enter the
  // sub-table it has just finished. The selection starts outside the columns, where no node cell
  // is met.
  if (!FindNextCell(ot, orow, ocol, editable, editable)) return false;
  table = ot;
  row = orow;
  column = ocol;
  return true;
}

// The backward counterpart of FindNextCell, with the same budget and the same rule that the
// references change only on success. The two modes enter sub-tables at different moments: the
// editor before it steps off a cell, the selection after the step.
bool CSheetView::FindPrevCell(qk::DWORD& table, qk::DWORD& row, qk::DWORD& column, bool editable, bool skipNode) {
  CTableTreeElem* t = nullptr;
  if (walkBudget_ == 0 || !FindTableByHandle(table, t)) return false;
  --walkBudget_;
  const qk::DWORD columns = t->Columns.count;
  qk::DWORD r = row, c = column;
  // Searches the sub-table of an open node cell from its end.
  auto enter = [&](CNodeCellTreeElem* cell, qk::DWORD fromColumnPlus) -> bool {
    // With 1 added, the start is one past the last column: in a sub-table of 4 columns it is 5,
    // and the first step back lands on column 4 of the last row.
    qk::DWORD st = cell->SubTable, sr = GetTableRows(st), sc = GetTableColumns(st) + fromColumnPlus;
    if (!FindPrevCell(st, sr, sc, editable, false)) return false;
    table = st;
    row = sr;
    column = sc;
    return true;
  };
  for (bool testNode = !skipNode;; testNode = true) {
    CNodeCellTreeElem* cell = nullptr;
    // The editor's walk enters the sub-table of the cell it stands on, at
    // the sub-table's last cell.
    if (editable && testNode && t->FindNodeCell(r, c, cell) && cell->IsExpanded() && enter(cell, 1)) return true;
    bool wrapped = false;
    // Row and column are unsigned and count from 1, so both are tested before they are lowered.
    // From row 3, column 1 of a table with 5 columns the step leads to row 2, column 5; from row 1
    // it leaves the table.
    if (c < 2) {
      c = columns;
      if (r < 2) break;
      --r;
      wrapped = true;
    } else {
      --c;
    }
    if (!editable) {
      // A sub-table comes after its owner's row in the selection order, so stepping back into a
      // row looks for an open node cell first. With 5 columns and an open node at row 2, column 1,
      // a step back from row 3, column 1 searches columns 5 to 1 and enters that sub-table. Only
      // the nearest open node is tried. Without a wrap the search starts left of c, so c itself is
      // not entered.
      for (qk::DWORD j = wrapped ? columns : c - 1; j >= 1; --j) {
        if (t->FindNodeCell(r, j, cell) && cell->IsExpanded()) {
          if (enter(cell, 1)) return true;
          break;
        }
      }
    }
    if (editable ? IsCellEditable(t, r, c) : IsCellSelectable(t, r, c)) {
      row = r;
      column = c;
      return true;
    }
  }
  CTableTreeElem* owner = nullptr;
  CNodeCellTreeElem* cell = nullptr;
  if (t->Owner == kNoHandle || !FindTableByHandle(t->Owner, owner) || !owner->FindNodeCellByTable(table, cell))
    return false;
  // The selection lands on the node cell itself; the editor on its left
  // neighbour (it does not enter the sub-table it has just left).
  qk::DWORD ot = owner->Handle, orow = cell->Row, ocol = editable ? cell->Column : cell->Column + 1;
  // For a node cell in column 3 the selection starts at 4 and steps back onto 3; since the node
  // search begins left of that, the sub-table just left is not entered again. The editor starts at
  // 3 with skipNode set and steps to 2.
  if (!FindPrevCell(ot, orow, ocol, editable, editable)) return false;
  table = ot;
  row = orow;
  column = ocol;
  return true;
}

qk::BOOLEAN CSheetView::FindNextSelectableCell(qk::DWORD& table, qk::DWORD& row, qk::DWORD& column) {
  // The budget is refilled here and not in FindNextCell, whose nested calls must go on using up
  // the same one. The other three entry points do likewise.
  walkBudget_ = kWalkCalls;
  return FindNextCell(table, row, column, false, false) ? 1 : 0;
}

qk::BOOLEAN CSheetView::FindPrevSelectableCell(qk::DWORD& table, qk::DWORD& row, qk::DWORD& column) {
  walkBudget_ = kWalkCalls;
  return FindPrevCell(table, row, column, false, false) ? 1 : 0;
}

qk::BOOLEAN CSheetView::FindNextEditableCell(qk::DWORD& table, qk::DWORD& row, qk::DWORD& column) {
  walkBudget_ = kWalkCalls;
  return FindNextCell(table, row, column, true, false) ? 1 : 0;
}

qk::BOOLEAN CSheetView::FindPrevEditableCell(qk::DWORD& table, qk::DWORD& row, qk::DWORD& column) {
  walkBudget_ = kWalkCalls;
  return FindPrevCell(table, row, column, true, false) ? 1 : 0;
}

qk::BOOLEAN CSheetView::FindPrevSelectableTableRow(qk::DWORD table, qk::DWORD start, qk::DWORD& row) {
  // For an unknown table or one without tfTitleRows the start comes back unchecked with success,
  // even when it is 0 or past the end. The selecting methods test the range afterwards.
  row = start;
  CTableTreeElem* t = nullptr;
  if (!FindTableByHandle(table, t) || !(t->Flags & tfTitleRows)) return 1;
  while (DS_IsTitleRow(table, row)) {
    if (row <= 1) return 0;
    --row;
  }
  return 1;
}

qk::BOOLEAN CSheetView::FindNextSelectableTableRow(qk::DWORD table, qk::DWORD start, qk::DWORD& row) {
  row = start;
  CTableTreeElem* t = nullptr;
  if (!FindTableByHandle(table, t) || !(t->Flags & tfTitleRows)) return 1;
  while (DS_IsTitleRow(table, row)) {
    // The row is raised before the test. With 3 rows that are all title rows, a start at 2 goes to
    // 3, then to 4, and fails with row left at 4; use row only after success.
    if (++row > DS_ReadRowsCount(table)) return 0;
  }
  return 1;
}

// --- Pages ----------------------------------------------------------------------------------------

namespace {

enum class Page { Up, Down };

// Moves the selection one visible page, keeping its kind (cell or row).
qk::BOOLEAN MovePage(CSheetView* v, Page page) {
  CTableTreeElem* sel = v->SelTableElem;
  if (!sel) return 0;
  const bool cell = (sel->Status & tsCell) != 0;
  // Kept because a selection call may change SelColumnNumber, while both tries in select below
  // need the column the move began with.
  const qk::DWORD column = v->SelColumnNumber;
  vcom::CRect ref;
  if (cell)
    v->GetTableCellRect(sel->Handle, v->SelRowNumber, column, ref);
  else
    v->GetTableRowRect(sel->Handle, v->SelRowNumber, ref);
  const std::int32_t visible = v->Scroller ? v->Scroller->ViewRect().h : v->Rect.h;
  auto select = [&](qk::DWORD table, qk::DWORD row) -> qk::BOOLEAN {
    if (!cell) return v->SelTableRow(table, row);
    // The page may end in a table with fewer columns, so a refused cell is tried again in column 1
    // of the same row.
    return v->SelTableCell(table, row, column) || v->SelTableCell(table, row, 1);
  };
  vtree::CAVLTreeElem* first = nullptr;
  const bool haveFirst = v->Tables.GetFirst(first);
  std::int32_t y = 0;
  if (page == Page::Up) {
    // Both directions aim half a row below the computed height, to hit inside a row and not on its
    // edge. With the row at 500, 300 visible and RowDepth 20, up aims at 210 and down at 810, the
    // latter held inside the sheet. A page up that would pass the top goes to row 1 of the first
    // table.
    y = ref.y - visible;
    if (y < 0) {
      if (!haveFirst) return 0;
      return select(Table(first)->Handle, 1);
    }
    y += sel->RowDepth / 2;
  } else {
    y = std::min(ref.y + visible + sel->RowDepth / 2, v->Rect.h - 1);
  }
  CTableTreeElem* t = nullptr;
  qk::DWORD row = 1;
  if (!v->FindTableByYPos(y, t)) {
    // Below all tables, a page down falls back to the last row of the first table; a page up has
    // no such fallback.
    if (page == Page::Up || !haveFirst) return 0;
    t = Table(first);
    row = v->DS_ReadRowsCount(t->Handle);
  } else if (!v->FindRowByYPos(t, y, row)) {
    // FindRowByYPos sets row to 0 when it fails, for example above the data area, so row 1 has to
    // be put back.
    row = 1;
  }
  return select(t->Handle, row);
}

}  // namespace

qk::BOOLEAN CSheetView::SelPrevPage() { return MovePage(this, Page::Up); }

qk::BOOLEAN CSheetView::SelNextPage() { return MovePage(this, Page::Down); }

// --- Hit tests ------------------------------------------------------------------------------------

qk::BOOLEAN CSheetView::FindTableByPos(std::int32_t x, std::int32_t y, CTableTreeElem*& table) {
  table = nullptr;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = Tables.GetFirst(e); ok; ok = Tables.GetNext(e, e)) {
    CTableTreeElem* t = Table(e);
    if (!Placed(t) || !t->Rect.ContainsPoint(x, y)) continue;
    // A sub-table lies inside its owner's rectangle, so several tables can contain the point. A
    // table replaces the one found so far only if it lies within it, which yields the innermost
    // whatever the tree order.
    if (!table || table->Rect.ContainsRect(t->Rect)) table = t;
  }
  return table != nullptr;
}

qk::BOOLEAN CSheetView::FindTableByYPos(std::int32_t y, CTableTreeElem*& table) {
  table = nullptr;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = Tables.GetFirst(e); ok; ok = Tables.GetNext(e, e)) {
    CTableTreeElem* t = Table(e);
    // Only the height counts here, and the lower edge is included. Of tables side by side, the
    // first in tree order is kept.
    if (!Placed(t) || y < t->Rect.y || y > t->Rect.y + t->Rect.height) continue;
    if (!table || table->Rect.ContainsRect(t->Rect)) table = t;
  }
  return table != nullptr;
}

// Takes the space of open sub-tables that start above y out of it, so that RowOfY can count rows
// of equal height. With a sub-table at 200 of height 100, BorderHeight 2 and extra 0, y 350
// becomes 248 before DecreaseYPos adjusts it further.
std::int32_t CSheetView::CorrectedY(CTableTreeElem* table, std::int32_t y, std::int32_t extra) {
  std::int32_t corrected = y;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = table->NodeCells.GetFirst(e); ok; ok = table->NodeCells.GetNext(e, e)) {
    CTableTreeElem* sub = nullptr;
    if (!Node(e)->IsExpanded() || !FindTableByHandle(Node(e)->SubTable, sub) || !Placed(sub)) continue;
    if (sub->Rect.y < y) corrected -= sub->Rect.height + BorderHeight + extra;
  }
  table->DecreaseYPos(y, corrected);
  return corrected;
}

namespace {

// The row of a corrected y: (y' + d - D) / (d + 1); false above the first.
bool RowOfY(const CTableTreeElem* t, std::int32_t y, qk::DWORD& row) {
  // With DataRect.y 40 and RowDepth 20 a row takes 21: y 40 gives 20 / 21 = 0, no row; 41 to 61
  // give row 1 and 62 gives row 2. The result is not compared with the number of rows.
  const std::int32_t n = (y + t->RowDepth - t->DataRect.y) / (t->RowDepth + 1);
  row = n > 0 ? qk::DWORD(n) : 0;
  return n > 0;
}

}  // namespace

qk::BOOLEAN CSheetView::FindRowByPos(CTableTreeElem* table, std::int32_t x, std::int32_t y, qk::DWORD& row) {
  row = 0;
  if (!table || !(table->RowHeaderRect.ContainsPoint(x, y) || table->DataRect.ContainsPoint(x, y))) return 0;
  return RowOfY(table, CorrectedY(table, y, 0), row) ? 1 : 0;
}

qk::BOOLEAN CSheetView::FindRowByYPos(CTableTreeElem* table, std::int32_t y, qk::DWORD& row) {
  row = 0;
  if (!table || y < table->DataRect.y || y > table->DataRect.y + table->DataRect.height) return 0;
  // Passes extra 1, so each open sub-table above y takes off one more than in the tests by point.
  return RowOfY(table, CorrectedY(table, y, 1), row) ? 1 : 0;
}

qk::BOOLEAN CSheetView::FindCellByPos(CTableTreeElem* table, std::int32_t x, std::int32_t y, qk::DWORD& row,
                                      qk::DWORD& columnNumber, CColumnListElem*& column) {
  row = 0;
  columnNumber = 0;
  column = nullptr;
  if (!table || !table->DataRect.ContainsPoint(x, y) || !table->FindColumnByPos(x, columnNumber, column)) {
    // FindColumnByPos may have written its results before the test failed, so they are cleared
    // again.
    columnNumber = 0;
    column = nullptr;
    return 0;
  }
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = table->NodeCells.GetFirst(e); ok; ok = table->NodeCells.GetNext(e, e)) {
    CTableTreeElem* sub = nullptr;
    if (!Node(e)->IsExpanded() || !FindTableByHandle(Node(e)->SubTable, sub) || !Placed(sub)) continue;
    // The strip left of an open sub-table belongs to no cell, though it lies in the data area. For
    // a sub-table at y 200 with height 100 it covers 200 to 299.
    if (x < sub->Rect.x && y >= sub->Rect.y && y < sub->Rect.y + sub->Rect.height) {
      columnNumber = 0;
      column = nullptr;
      return 0;
    }
  }
  // If no row is found, the column results stay set, so the return value must be tested first.
  return RowOfY(table, CorrectedY(table, y, 0), row) ? 1 : 0;
}

}  // namespace sheetlib
