// The sheet's geometry: row counts, the rectangles of rows, cells, the cell
// editor and column parts in sheet coordinates, and the operations that set
// column widths for the whole sheet or one column.
#include <algorithm>

#include "sheetlib/sheetview.h"
#include "sheet_internal.h"
#include "rtbase/storage.h"
#include "utilkit/helpers.h"
#include "utilkit/storage_new.h"

namespace sheetlib {

using sheetlib_::Col;
using sheetlib_::Node;
using sheetlib_::Table;
using sheetlib_::ToViewRect;

namespace {

// A key that finds a table by its handle.
class TableKey : public vtree::CAVLTreeElem {
 public:
  explicit TableKey(qk::DWORD handle) : handle_(handle) {}
  // The cast takes the other element for a table, so a key serves lookups only and must not be
  // inserted into the tree. Handles are unsigned, so they are compared rather than subtracted; a
  // difference would wrap.
  qk::INT Compare(vtree::CAVLTreeElem* other) override {
    const qk::DWORD o = static_cast<CTableTreeElem*>(other)->Handle;
    return handle_ < o ? -1 : (handle_ > o ? 1 : 0);
  }

 private:
  qk::DWORD handle_;
};

}  // namespace

qk::BOOLEAN CSheetView::FindTableByHandle(qk::DWORD handle, CTableTreeElem*& table) {
  TableKey key(handle);
  vtree::CAVLTreeElem* found = nullptr;
  Tables.Find(&key, found);
  table = Table(found);
  return table != nullptr;
}

qk::BOOLEAN CSheetView::FindTableColumnByNumber(qk::DWORD table, qk::DWORD column, CColumnListElem*& elem) {
  CTableTreeElem* t = nullptr;
  elem = nullptr;
  return FindTableByHandle(table, t) && t->FindColumnByNumber(column, elem);
}

// Adds the row for appending to the data source's count, so loops over the rows run one further:
// 10 stored rows with tfAppendRow set give 11.
qk::DWORD CSheetView::GetTableRows(qk::DWORD table) {
  const qk::DWORD rows = DS_ReadRowsCount(table);
  CTableTreeElem* t = nullptr;
  return (FindTableByHandle(table, t) && (t->Flags & tfAppendRow)) ? rows + 1 : rows;
}

qk::DWORD CSheetView::GetTableColumns(qk::DWORD table) {
  CTableTreeElem* t = nullptr;
  return FindTableByHandle(table, t) ? t->Columns.count : 0;
}

qk::DWORD CSheetView::GetTableOwner(qk::DWORD table, qk::DWORD& owner) {
  CTableTreeElem* t = nullptr;
  owner = FindTableByHandle(table, t) ? t->Owner : kNoHandle;
  return owner;
}

// Moves a rectangle computed as if no sub-table were open to its real place. Node cells come in
// row order, so the walk can stop at the given row, whose own sub-tables lie below it.
// IncreaseRect must come last: it compares the rectangle with the real positions of the bands and
// repeated headers.
void CSheetView::PassOpenSubTables(CTableTreeElem* table, qk::DWORD row, vcom::CRect& rect) {
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = table->NodeCells.GetFirst(e); ok && Node(e)->Row < row; ok = table->NodeCells.GetNext(e, e)) {
    CTableTreeElem* sub = nullptr;
    if (Node(e)->IsExpanded() && FindTableByHandle(Node(e)->SubTable, sub))
      rect.y += sub->Rect.height + BorderHeight;
  }
  table->IncreaseRect(rect);
}

void CSheetView::GetTableRowRect(qk::DWORD table, qk::DWORD row, vcom::CRect& rect) {
  CTableTreeElem* t = nullptr;
  if (!FindTableByHandle(table, t)) return;
  const vcom::CRect& d = t->DataRect;
  // Rows number from 1 and repeat every RowDepth + 1 pixels, the extra one holding the grid line.
  // With d.y = 20 and RowDepth = 16, row 3 starts at 20 + 2 * 17 = 54.
  rect.Init(d.x, d.y + std::int32_t(row - 1) * (t->RowDepth + 1), d.width, t->RowDepth);
  PassOpenSubTables(t, row, rect);
}

void CSheetView::GetTableCellRect(qk::DWORD table, qk::DWORD row, qk::DWORD column, vcom::CRect& rect) {
  CTableTreeElem* t = nullptr;
  CColumnListElem* c = nullptr;
  if (!FindTableByHandle(table, t) || !t->FindColumnByNumber(column, c)) return;
  const vcom::CRect& d = t->DataRect;
  // Width - 1 leaves out the column's last pixel, where PaintTable draws the vertical grid line.
  rect.Init(d.x + c->X, d.y + std::int32_t(row - 1) * (t->RowDepth + 1), c->Width - 1, t->RowDepth);
  PassOpenSubTables(t, row, rect);
}

void CSheetView::GetTableCellEditorRect(qk::DWORD table, qk::DWORD row, qk::DWORD column, vcom::CRect& rect) {
  GetTableCellRect(table, row, column, rect);
  CTableTreeElem* t = nullptr;
  CNodeCellTreeElem* cell = nullptr;
  if (FindTableByHandle(table, t) && t->FindNodeCell(row, column, cell)) {
    // Right of the plus/minus box, with its margin on both sides.
    const std::int32_t shift = cell->SymbolRect.width + 2 * (cell->SymbolRect.x - rect.x);
    // With the box 4 pixels inside the cell and 9 wide, the editor starts 9 + 2 * 4 = 17 pixels
    // further right, while its right edge stays put.
    rect.x += shift;
    rect.width -= shift;
  }
  if ((Options & soHorzGrid) && (Options & soEditorOverGrid)) {
    // Covers the grid lines above and below: y 54 with height 16 becomes 53 with 18, reaching the
    // lines at 53 and 70.
    rect.y -= 1;
    rect.height += 2;
  }
}

// Cuts the column at each open sub-table. A part runs from the end of one sub-table to the top of
// the next, bands and repeated header included. An unknown table or column leaves the list empty.
void CSheetView::GetTableColumnRect(qk::DWORD table, qk::DWORD column, vlist::CList& list) {
  list.DisposeList();
  CTableTreeElem* t = nullptr;
  CColumnListElem* c = nullptr;
  if (!FindTableByHandle(table, t) || !t->FindColumnByNumber(column, c)) return;
  const std::int32_t x = t->DataRect.x + c->X;
  const std::int32_t bottom = t->DataRect.y + t->DataRect.height;
  std::int32_t top = t->DataRect.y;
  auto add = [&](std::int32_t y, std::int32_t height) {
    auto* r = utilkit::StorageNew<CRectListElem>();
    r->Rect.Init(x, y, c->Width, height);
    list.Append(r);
  };
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = t->NodeCells.GetFirst(e); ok; ok = t->NodeCells.GetNext(e, e)) {
    CTableTreeElem* sub = nullptr;
    if (!Node(e)->IsExpanded() || !FindTableByHandle(Node(e)->SubTable, sub)) continue;
    add(top, sub->Rect.y - top);
    top = sub->Rect.y + sub->Rect.height;
  }
  // The last part ends at the bottom of the data area.
  add(top, bottom - top);
}

void CSheetView::AlignColumns(qk::BOOLEAN toRight) {
  // The first pass finds the common right edge, the second stretches or shrinks each column to it.
  // Tables at x 0 and 20 with first columns 80 and 90 wide have edges 80 and 110; aligned to the
  // right, the widths become 110 and 90.
  for (qk::DWORD k = 1;; ++k) {
    bool found = false;
    std::int32_t target = 0;
    vtree::CAVLTreeElem* e = nullptr;
    // Both passes use this filter, so the columns that are resized are the ones that had a say in
    // the target.
    auto columnOf = [&](CTableTreeElem* t) -> CColumnListElem* {
      CColumnListElem* c = nullptr;
      if (!IsTableExpanded(t->Handle) || (t->Flags & tfNoAlign) || !t->FindColumnByNumber(k, c) || c->IsHidden())
        return nullptr;
      return c;
    };
    for (bool ok = Tables.GetFirst(e); ok; ok = Tables.GetNext(e, e)) {
      CColumnListElem* c = columnOf(Table(e));
      if (!c) continue;
      const std::int32_t edge = Table(e)->Rect.x + c->X + c->Width;
      target = !found ? edge : (toRight ? std::max(target, edge) : std::min(target, edge));
      found = true;
    }
    if (!found) break;
    for (bool ok = Tables.GetFirst(e); ok; ok = Tables.GetNext(e, e)) {
      CColumnListElem* c = columnOf(Table(e));
      if (!c) continue;
      c->Width = target - c->X - Table(e)->Rect.x;
      c->UserWidth = c->Width;
      c->Mode = cmUser;
      c->State |= csUserSized;
      // The next column has to start at the new edge before k advances, since its own edge is
      // computed from X.
      if (c->next) Col(c->next)->X = c->X + c->Width;
    }
  }
  PrepareSheet();
  MoveCellEditor();
  InvalidateView();
}

void CSheetView::SetColumnsMode(TColumnMode mode) {
  // The user mode draws on each column's UserWidth, which this call does not supply.
  if (mode == cmUser) return;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = Tables.GetFirst(e); ok; ok = Tables.GetNext(e, e)) {
    CTableTreeElem* t = Table(e);
    if (t->Columns.IsEmpty()) continue;
    vlist::CBListElem* ce = nullptr;
    for (bool more = t->Columns.GetFirst(ce); more; more = t->Columns.GetNext(ce)) {
      if (Col(ce)->IsHidden()) continue;
      Col(ce)->Mode = mode;
      Col(ce)->State &= ~csUserSizedMode;
    }
    // A collapsed table takes the mode, but its widths are not recalculated here.
    if (IsTableExpanded(t->Handle)) t->CalcColumnsWidth(this);
  }
  CalcSheetRect();
  MoveCellEditor();
  InvalidateView();
}

qk::BOOLEAN CSheetView::GetColumnWidth(qk::DWORD table, qk::DWORD column, std::int32_t& width) {
  CColumnListElem* c = nullptr;
  width = FindTableColumnByNumber(table, column, c) ? c->Width : 0;
  return c != nullptr;
}

qk::BOOLEAN CSheetView::SetColumnWidth(qk::DWORD table, qk::DWORD column, std::int32_t width) {
  CTableTreeElem* t = nullptr;
  CColumnListElem* c = nullptr;
  if (!FindTableByHandle(table, t) || !t->FindColumnByNumber(column, c)) return 0;
  // An equal width counts as success and leaves the column's mode as it was.
  if (width == c->Width) return 1;
  const bool editorHere = CellEditor && EditTable == table;
  if (editorHere) CellEditor->Hide();
  c->Width = width;
  c->UserWidth = width;
  c->Mode = cmUser;
  c->State |= csUserSized;
  // Shifts the columns to the right of c. Hidden ones, zero wide, get a running X too, so the last
  // column's X + Width still gives the table's width.
  for (vlist::CBListElem* e = c; e->next; e = e->next) Col(e->next)->X = Col(e)->X + Col(e)->Width;
  t->Width = Col(t->Columns.last)->X + Col(t->Columns.last)->Width;
  CalcSheetRect();
  if (editorHere) {
    MoveCellEditor();
    CellEditor->Show();
  }
  return 1;
}

}  // namespace sheetlib
