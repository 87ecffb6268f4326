// Rows and the cell editor: appending, inserting and deleting rows at the
// selection (the node cells follow their rows), opening and closing the
// editor over a cell, its data check and the walk from editable cell to
// editable cell.
#include "sheetlib/sheetview.h"
#include "sheet_internal.h"
#include "views/vcont.h"

namespace sheetlib {

using sheetlib_::Col;
using sheetlib_::Node;
using sheetlib_::Table;
using sheetlib_::ToViewRect;

// The node cells of rows from `from` on move by delta rows. All of them
// move together, so their order in the tree stays and their keys may be
// changed in place.
void CSheetView::ShiftNodeCells(CTableTreeElem* table, qk::DWORD from, int delta) {
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = table->NodeCells.GetFirst(e); ok; ok = table->NodeCells.GetNext(e, e))
    if (Node(e)->Row >= from) Node(e)->Row = qk::DWORD(std::int64_t(Node(e)->Row) + delta);
}

void CSheetView::AppendRow() {
  if (!SelTableElem || !LeaveCellEditor()) return;
  if (DS_AppendRow(SelTableElem->Handle)) {
    CalcSheetRect();
    InvalidateView();
  }
}

void CSheetView::InsertRow() {
  if (!SelTableElem || !LeaveCellEditor()) return;
  CTableTreeElem* t = SelTableElem;
  const qk::DWORD s = SelRowNumber;
  ShiftNodeCells(t, s, +1);
  if (DS_InsertRowNumber(t->Handle, s)) {
    CalcSheetRect();
    InvalidateView();
  } else {
    ShiftNodeCells(t, s + 1, -1);
  }
}

void CSheetView::DeleteRow() {
  if (!SelTableElem || !LeaveCellEditor()) return;
  CTableTreeElem* t = SelTableElem;
  const qk::DWORD s = SelRowNumber;
  if (!DS_DeleteRowNumber(t->Handle, s)) return;
  vtree::CAVLTreeElem* e = nullptr;
  bool ok = t->NodeCells.GetFirst(e);
  while (ok) {
    vtree::CAVLTreeElem* next = nullptr;
    const bool more = t->NodeCells.GetNext(e, next);
    if (Node(e)->Row == s) t->NodeCells.Delete(e);
    e = next;
    ok = more;
  }
  ShiftNodeCells(t, s + 1, -1);
  CalcSheetRect();
  InvalidateView();
}

void CSheetView::ShowCellEditor(qk::DWORD table, qk::DWORD row, qk::DWORD column) {
  if (table == kNoHandle || row == 0 || column == 0) return;
  if (CellEditor && EditTable == table && EditRow == row && EditColumn == column) return;
  CTableTreeElem* t = nullptr;
  if (!FindTableByHandle(table, t) || column > t->Columns.count || row > GetTableRows(table)) return;
  if (!LeaveCellEditor()) return;
  if (row == GetTableRows(table) && (t->Flags & tfAppendRow)) {
    if (!DS_AppendRow(table)) return;
    CalcSheetRect();
    InvalidateView();
  }
  vcom::CRect cellRect, editorRect;
  GetTableCellRect(table, row, column, cellRect);
  GetTableCellEditorRect(table, row, column, editorRect);
  view::CView* editor = nullptr;
  if (!DS_CreateCellEditor(table, row, column, editor) || !editor) {
    CellEditor = nullptr;
    EditTable = kNoHandle;
    EditRow = 0;
    EditColumn = 0;
    InvalidateRect(ToViewRect(cellRect));
    return;
  }
  SetSelection(t, row, column, tsCell);
  EditTable = table;
  EditRow = row;
  EditColumn = column;
  CellEditor = editor;
  // Enter in the editor's edit boxes comes on to the sheet, which takes the
  // value and moves to the next cell.
  vcont::PassEnterToOwners(editor);
  editor->NewRect(ToViewRect(editorRect));
  Register(editor);
  UpdateScroller();
  if (!cellRect.Equals(editorRect)) InvalidateRect(ToViewRect(cellRect));
  editor->Show();
  editor->Select();
}

void CSheetView::HideCellEditor(qk::BOOLEAN discard) {
  if (!SelTableElem || !CellEditor) return;
  CellEditor->Deselect();
  DS_DoneCellEditor(SelTableElem->Handle, EditRow, EditColumn, CellEditor, discard);
  CellEditor = nullptr;
  EditTable = kNoHandle;
  EditRow = 0;
  EditColumn = 0;
}

qk::BOOLEAN CSheetView::CheckCellEditorData() {
  if (!SelTableElem || !CellEditor) return 1;
  return DS_CheckCellEditorData(SelTableElem->Handle, SelRowNumber, SelColumnNumber, CellEditor);
}

namespace {

enum class Walk { Prev, Next };

// Opens the editor on the editable cell before or after the edited one.
qk::BOOLEAN EditOtherCell(CSheetView* v, Walk walk) {
  if (v->EditTable == kNoHandle) return 0;
  qk::DWORD t = v->EditTable, r = v->EditRow, c = v->EditColumn;
  if (!(walk == Walk::Next ? v->FindNextEditableCell(t, r, c) : v->FindPrevEditableCell(t, r, c))) return 0;
  v->ShowCellEditor(t, r, c);
  if (v->GetSelTable() == t && v->SelRowNumber == r && v->SelColumnNumber == c) v->DS_Notify(nkCell, t, r, c);
  return 1;
}

}  // namespace

qk::BOOLEAN CSheetView::EditPrevCell() { return EditOtherCell(this, Walk::Prev); }

qk::BOOLEAN CSheetView::EditNextCell() { return EditOtherCell(this, Walk::Next); }

}  // namespace sheetlib
