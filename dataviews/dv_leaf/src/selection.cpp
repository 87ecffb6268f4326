// The selection of the shown table (one row, column or cell), moved by the
// Sel... operations, kept visible by scrolling and reported to the data
// source; the marked rows; scrolling and the sheet's logical position.
#include <algorithm>

#include "dv_leaf/sheet.h"
#include "utilkit/storage_new.h"

namespace dv_leaf {

namespace {

// The kind bits are replaced as a group, so a table holds one kind at a time; the other state bits
// stay as they were.
void SetKind(CTableListElem* t, DWORD kind) { t->state = (t->state & ~tsSelectionKinds) | kind; }

bool IsKind(const CTableListElem* t, DWORD kind) { return (t->state & tsSelectionKinds) == kind; }

// The first shown row when a row is to become visible: the screen row of
// the old selection is kept (offset rows from the top).
std::int32_t RowScroll(std::int32_t top, std::int32_t visible, DWORD row, std::int32_t offset) {
  // Rows count from 1 and top from 0: with top 10 and 5 visible rows, rows 11 to 15 are shown. If
  // row 12 was selected, offset is 2; going to row 10 gives top 8 and going to row 16 gives top
  // 14, and both times the selected row stays second on the screen.
  const std::int32_t r = std::int32_t(row);
  if (top >= r) return std::max(r - offset, 0);
  if (top + visible < r) return r - offset;
  return top;
}

}  // namespace

// The Sel... methods call this once before they change the selection fields and once after, so the
// first call works on the old place and the second on the new one.
void CSheetDataView::InvertSelection() {
  if (currentTable == nullptr || !InitGC()) return;
  PaintSelection();
  DoneGC();
}

// Column positions are in pixels and LogPos.x is in units of kLogUnit, so the view's edges are
// converted before comparing. The left edge is tested first: a column that starts left of the view
// is brought in by its start, even if its end does not fit either.
std::int32_t CSheetDataView::ColumnScrollX(const CColumnListElem* c) {
  const std::int32_t left = kLogUnit * LogPos.x;
  const std::int32_t right = left + kLogUnit * LogSize.x;
  if (c->x < left) return c->x / kLogUnit;
  if (c->x + c->width > right) return LogPos.x + (c->x + c->width - right) / kLogUnit;
  return LogPos.x;
}

// The list element and position step together, so on success position names the column found. On
// failure it has already run past the end of the list and must not be used.
bool CSheetDataView::SkipToSelectableColumn(DWORD& position, bool forward) {
  CColumnListElem* c = ColumnAt(position);
  while (c != nullptr && !c->Selectable()) {
    c = static_cast<CColumnListElem*>(forward ? c->next : c->prev);
    position = forward ? position + 1 : position - 1;
  }
  return c != nullptr;
}

// Start itself is a candidate. A start of 0, from an empty table, can come back as found;
// SelRowNumber and SelCellNumber refuse it.
bool CSheetDataView::FindPrevSelectableRow(DWORD start, DWORD& row) {
  row = start;
  if (currentTable == nullptr || (currentTable->flags & tfTitleRows) == 0) return true;
  while (DS_IsTitleRow(currentHandle, row)) {
    if (row <= 1) return false;
    --row;
  }
  return true;
}

// Without title rows the start is answered unchecked, even one past the last row; the range test
// in SelRowNumber or SelCellNumber then ends the move.
bool CSheetDataView::FindNextSelectableRow(DWORD start, DWORD& row) {
  row = start;
  if (currentTable == nullptr || (currentTable->flags & tfTitleRows) == 0) return true;
  while (DS_IsTitleRow(currentHandle, row)) {
    if (row >= RowCount()) return false;
    ++row;
  }
  return true;
}

bool CSheetDataView::SelRowNumber(DWORD row) {
  if (currentTable == nullptr || row == 0 || row > RowCount()) return false;
  if ((currentTable->flags & tfTitleRows) != 0 && DS_IsTitleRow(currentHandle, row)) return false;
  // The same row counts as done only when a row is selected: going from a cell to its whole row
  // must still repaint and notify.
  if (row == selRow && IsKind(currentTable, tsRowSelected)) return true;
  HideCellEditor(false);
  InvertSelection();
  // The screen offset has to be taken while selRow and LogPos.y still belong to the old selection.
  const std::int32_t offset = std::int32_t(selRow) - LogPos.y;
  selRow = row;
  SetKind(currentTable, tsRowSelected);
  const std::int32_t y = RowScroll(LogPos.y, LogSize.y, row, offset);
  // Scrolling comes before the second InvertSelection, so that the new selection is painted where
  // the row finally stands.
  if (y != LogPos.y) Scroll(LogPos.x, y);
  InvertSelection();
  RepaintParts(rpNumbers | rpStatus);
  // The source is told last, when selection, position and painting agree.
  DS_Notify(snRowSelected, currentHandle, selRow, selColumn);
  return true;
}

bool CSheetDataView::SelFirstRow() {
  DWORD r = 0;
  return FindNextSelectableRow(1, r) && SelRowNumber(r);
}

bool CSheetDataView::SelLastRow() {
  DWORD r = 0;
  return FindPrevSelectableRow(RowCount(), r) && SelRowNumber(r);
}

// The test for selRow above 1 also keeps the unsigned subtraction from wrapping when no row is
// selected.
bool CSheetDataView::SelPrevRow() {
  DWORD r = 0;
  return selRow > 1 && FindPrevSelectableRow(selRow - 1, r) && SelRowNumber(r);
}

bool CSheetDataView::SelNextRow() {
  DWORD r = 0;
  return FindNextSelectableRow(selRow + 1, r) && SelRowNumber(r);
}

bool CSheetDataView::SelColumnNumber(DWORD position) {
  if (currentTable == nullptr || ColumnAt(position) == nullptr) return false;
  if (position == selColumn && IsKind(currentTable, tsColumnSelected)) return true;
  // The search continues in the direction of the move: going from column 2 to an unselectable 3
  // tries 4 next, going from 4 to 3 tries 2. Nothing has been changed yet, so a failed search
  // leaves the old selection whole.
  if (!SkipToSelectableColumn(position, selColumn < position)) return false;
  HideCellEditor(false);
  InvertSelection();
  selColumn = position;
  SetKind(currentTable, tsColumnSelected);
  const std::int32_t x = ColumnScrollX(ColumnAt(position));
  if (x != LogPos.x) Scroll(x, LogPos.y);
  InvertSelection();
  RepaintParts(rpHeader | rpStatus);
  DS_Notify(snColumnSelected, currentHandle, selRow, selColumn);
  return true;
}

bool CSheetDataView::SelFirstColumn() { return SelColumnNumber(1); }
bool CSheetDataView::SelPrevColumn() { return selColumn > 1 && SelColumnNumber(selColumn - 1); }
bool CSheetDataView::SelNextColumn() { return SelColumnNumber(selColumn + 1); }
bool CSheetDataView::SelLastColumn() { return currentTable != nullptr && SelColumnNumber(currentTable->columns.count); }

// A title row is refused here, while an unselectable column is skipped; callers that move by rows
// look for a selectable row first.
bool CSheetDataView::SelCellNumber(DWORD row, DWORD position) {
  if (currentTable == nullptr || row == 0 || row > RowCount() || ColumnAt(position) == nullptr) return false;
  if ((currentTable->flags & tfTitleRows) != 0 && DS_IsTitleRow(currentHandle, row)) return false;
  if (row == selRow && position == selColumn && IsKind(currentTable, tsCellSelected)) return true;
  if (!SkipToSelectableColumn(position, selColumn < position)) return false;
  // Remembered before the editor is hidden, so that editing can go on in the new cell once the
  // view has scrolled.
  const bool editing = cellEditor != nullptr;
  HideCellEditor(false);
  InvertSelection();
  const std::int32_t offset = std::int32_t(selRow) - LogPos.y;
  selRow = row;
  selColumn = position;
  SetKind(currentTable, tsCellSelected);
  // Both directions are worked out first and scrolled in one step.
  const vdata::TLogCoord to{ColumnScrollX(ColumnAt(position)), RowScroll(LogPos.y, LogSize.y, row, offset)};
  if (!(to == LogPos)) Scroll(to.x, to.y);
  InvertSelection();
  if (editing) ShowCellEditor(selRow, selColumn);
  RepaintParts(rpNumbers | rpHeader | rpStatus);
  DS_Notify(snCellSelected, currentHandle, selRow, selColumn);
  return true;
}

// With inRow the row stays and the column changes; otherwise the column stays and the row changes.
// The other three cell moves read inRow the same way.
bool CSheetDataView::SelFirstCell(bool inRow) {
  if (inRow) return SelCellNumber(selRow, 1);
  DWORD r = 0;
  return FindNextSelectableRow(1, r) && SelCellNumber(r, selColumn);
}

bool CSheetDataView::SelPrevCell(bool inRow) {
  if (inRow) return selColumn > 1 && SelCellNumber(selRow, selColumn - 1);
  DWORD r = 0;
  return selRow > 1 && FindPrevSelectableRow(selRow - 1, r) && SelCellNumber(r, selColumn);
}

bool CSheetDataView::SelNextCell(bool inRow) {
  if (inRow) return SelCellNumber(selRow, selColumn + 1);
  DWORD r = 0;
  return FindNextSelectableRow(selRow + 1, r) && SelCellNumber(r, selColumn);
}

bool CSheetDataView::SelLastCell(bool inRow) {
  if (currentTable == nullptr) return false;
  if (inRow) return SelCellNumber(selRow, currentTable->columns.count);
  DWORD r = 0;
  return FindPrevSelectableRow(RowCount(), r) && SelCellNumber(r, selColumn);
}

// --- Marked rows ------------------------------------------------------------------------------------------------

void CSheetDataView::SetRowSelection(DWORD row) {
  // Marking is a toggle: a row found in the tree is taken out, a missing one is put in. The key on
  // the stack serves the search; the inserted element is a separate one from storage.
  CRowSelectionElem key(row);
  vtree::CAVLTreeElem* found = nullptr;
  if (rowSelection.Find(&key, found) && found != nullptr) {
    rowSelection.Delete(found);
  } else {
    rowSelection.Insert(utilkit::StorageNew<CRowSelectionElem>(row));
  }
}

// The selected row counts as marked without being in the tree, so it still does after
// CancelMultipleSelection.
bool CSheetDataView::IsRowSelected(DWORD row) {
  if (row == selRow) return true;
  CRowSelectionElem key(row);
  vtree::CAVLTreeElem* found = nullptr;
  return rowSelection.Find(&key, found) && found != nullptr;
}

void CSheetDataView::CancelMultipleSelection() {
  rowSelection.DisposeTree();
  InvalidateView();
}

// --- Scrolling ------------------------------------------------------------------------------------------------

void CSheetDataView::Scroll(std::int32_t x, std::int32_t y) {
  // NewLogPos may limit the position asked for, so the shift is computed from the old position and
  // the LogPos really reached, not from x and y.
  const vdata::TLogCoord old = LogPos;
  NewLogPos({x, y});
  std::int32_t dx = 0, dy = 0;
  if (CalcPtDiff(old, LogPos, dx, dy)) {
    ShiftView(dx, dy);
    if (Owner != nullptr) view::CEventHandler::Send(Owner, vcore::evBroadcast, vdata::cmUpdateScrollBars);
  } else {
    InvalidateView();
  }
}

void CSheetDataView::NewLogPos(vdata::TLogCoord pos) {
  // With 100 rows and 20 visible, a y of 95 becomes 80 on the screen, so that the last page is
  // full. Printing keeps 95 and limits 100 to 99, so a page may begin at any row.
  const bool printing = (State & view::sfPrinting) != 0;
  if (LogSize.y >= LogDim.y) {
    pos.y = 0;
  } else if (!printing) {
    pos.y = std::min(pos.y, LogDim.y - LogSize.y);
  } else if (pos.y >= LogDim.y) {
    pos.y = LogDim.y - 1;
  }
  // No row lies above the first.
  pos.y = std::max(pos.y, 0);
  if (!printing) {
    if (pos.x != LogPos.x) RepaintParts(rpHeader);
    if (pos.y != LogPos.y) RepaintParts(rpNumbers);
    // The open editor moves against the scrolling: three rows further down puts it three row
    // heights higher. It is hidden during the move.
    if (cellEditor != nullptr && !(pos == LogPos)) {
      cellEditor->Hide();
      cellEditor->MoveView(cellEditor->Rect.x + (LogPos.x - pos.x) * kLogUnit,
                           cellEditor->Rect.y + (LogPos.y - pos.y) * rowHeight);
      cellEditor->Show();
    }
  }
  // The base call comes last because the comparisons above need the old LogPos.
  vdata::CDataView::NewLogPos(pos);
}

}  // namespace dv_leaf
