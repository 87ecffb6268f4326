// The sheet's operations on its tables and tree: filling them from the data
// source (SetData) or call by call, showing, hiding, removing and updating
// a table, the cell editor, the row operations, the appearance operations
// and the queries about tables, columns and cells.
#include <algorithm>
#include <cstring>

#include "dv_leaf/friends.h"
#include "dv_leaf/sheet.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "views/vcont.h"
#include "views/vmenu.h"

namespace dv_leaf {

namespace {

// Builds the tree record for the single-call operations. The constructor's Clear runs first and
// strncpy writes at most the first 127 characters, so the last element of name stays as Clear left
// it. A null name leaves the cleared name in place.
CTreeItemAttr MakeItem(DWORD id, DWORD parentId, const char* name, vgr::TIcon icon, vgr::TIcon secondIcon,
                       vgr::HFONT font, DWORD textColour, DWORD reserved) {
  CTreeItemAttr a;
  a.id = id;
  a.parentId = parentId;
  if (name != nullptr) std::strncpy(a.name, name, kNameHigh);
  a.icon = icon;
  a.secondIcon = secondIcon;
  a.font = font;
  a.textColour = textColour;
  a.reserved = reserved;
  return a;
}

}  // namespace

// Walks the list by its next links and does not move the list's current element, which is why
// callers that insert or remove call Locate first. Null when no table has the handle.
CTableListElem* CSheetDataView::FindTable(DWORD handle) {
  for (CTableListElem* t : Elems<CTableListElem>(tables))
    if (t->handle == handle) return t;
  return nullptr;
}

// Looks only in the table on show. The position counts hidden columns, so a caller that cares must
// test Hidden() itself. Null without a table or a column there.
CColumnListElem* CSheetDataView::ColumnAt(DWORD position) {
  CColumnListElem* c = nullptr;
  if (currentTable != nullptr) currentTable->FindColumnNumber(position, c);
  return c;
}

// --- Appearance -----------------------------------------------------------------------------------------------

void CSheetDataView::SetFont(vgr::HFONT font, DWORD textColour, bool allColumns) {
  bool changed = font != gc->Font || textColour != gc->TextColor;
  if (allColumns && currentTable != nullptr) {
    // Without a font and colour of their own the columns fall back to the sheet's. Dropping such a
    // setting counts as a change even when the sheet's own font and colour stay the same.
    for (CColumnListElem* c : Elems<CColumnListElem>(currentTable->columns)) {
      if (c->font != nullptr || c->colour != kDefaultColour) changed = true;
      c->font = nullptr;
      c->colour = kDefaultColour;
    }
  }
  if (changed) {
    TakeFont(font, false);
    gc->TextColor = textColour;
    // Text measurements depend on the font, so the widths are computed again before the horizontal
    // extent is derived from their sum.
    if (currentTable != nullptr) {
      currentTable->CalcColumnsWidth(this);
      SetLogDimension(currentTable->totalWidth / kLogUnit, LogDim.y);
    }
    if (dynamic_cast<vdata::CDataContainer*>(Owner) != nullptr) {
      RebuildFriends(kfTableTree);
    } else {
      NewRect(Rect);
      RepaintParts(rpSheet);
    }
  }
  RepaintParts(rpHeader | rpNumbers | rpCorner | rpStatus);
}

void CSheetDataView::SetWordWrap(bool on) {
  // The flag decides how cells are drawn; the check mark is then brought into line in both menus,
  // either of which may be absent.
  drawFlags = on ? drawFlags | dfWordWrap : drawFlags & ~dfWordWrap;
  view::CAbstractMenu* menus[] = {Menu, friendMenu};
  for (view::CAbstractMenu* menu : menus) {
    if (menu == nullptr) continue;
    if (on) menu->Check(cmWordWrap);
    else menu->Uncheck(cmWordWrap);
  }
  RepaintParts(rpSheet);
}

// Sets the row mode of the table on show; the depth counts only in user mode. The row height then
// changes how many rows fit, so the visible logical size is computed again before repainting.
void CSheetDataView::SetRowMode(DWORD mode, std::int32_t depth) {
  if (currentTable == nullptr) return;
  currentTable->rowMode = mode;
  if (mode == rmUser) {
    // The given depth is raised to the font's text depth plus 3. With a text depth of 16 and a
    // depth of 10, rowHeight becomes 19 and the table keeps 16 as its content depth.
    rowHeight = std::max(depth, vgr::GetTextD(gc->Font) + 3);
    cellHeight = rowHeight - 2 * vcore::HeightOfFrame - 1;
    currentTable->rowDepth = rowHeight - 3;
  } else {
    // A content depth of 0 drops the user's value before the height is computed again by the new
    // mode.
    currentTable->rowDepth = 0;
    RecalcRowHeight();
  }
  vdata::TLogCoord size;
  CalcLogSize(Rect.w, Rect.h, size);
  NewLogSize(size);
  RepaintParts(rpNumbers | rpSheet);
}

// Puts the mode on the shown columns only; hidden ones keep theirs. A user width is never below
// the column's minimum: 5 asked for a column with minimum 8 gives 8. Leaving user mode clears both
// the width and its csUserWidth mark, and the horizontal extent follows the new total.
void CSheetDataView::SetColumnMode(DWORD mode, std::int32_t width, bool) {
  if (currentTable == nullptr) return;
  for (CColumnListElem* c : Elems<CColumnListElem>(currentTable->columns)) {
    if (c->Hidden()) continue;
    c->widthMode = mode;
    if (mode == wmUser) {
      c->userWidth = std::max(width, c->minWidth);
      c->stateFlags |= csUserWidth;
    } else {
      c->userWidth = 0;
      c->stateFlags &= ~csUserWidth;
    }
  }
  currentTable->CalcColumnsWidth(this);
  SetLogDimension(currentTable->totalWidth / kLogUnit, LogDim.y);
  RepaintParts(rpHeader | rpSheet);
}

// --- Table tree and tables ----------------------------------------------------------------------------------

void CSheetDataView::ExpandBranch(DWORD id) {
  // The second argument is all that separates the branch form (false) from the tree form (true),
  // here and in the calls for collapsing.
  if (tableTree != nullptr) tableTree->Expand(id, false);
}
void CSheetDataView::ExpandTree(DWORD id) {
  if (tableTree != nullptr) tableTree->Expand(id, true);
}
void CSheetDataView::CollapseBranch(DWORD id) {
  if (tableTree != nullptr) tableTree->Collapse(id, false);
}
void CSheetDataView::CollapseTree(DWORD id) {
  if (tableTree != nullptr) tableTree->Collapse(id, true);
}

// Replaces everything from the data source: plain nodes first, then tables, each asked for by
// number from 1 until the source answers false. Columns are not read here; ShowTable reads them
// when a table without columns is first shown.
void CSheetDataView::SetData() {
  if (tableTree != nullptr) tableTree->EmptyTree();
  for (DWORD n = 1;; ++n) {
    CTreeItemAttr node;
    if (!DS_GetNodeTreeItemAttr(n, node.id, node.parentId, node.name, node.icon, node.secondIcon, node.font,
                                node.textColour, node.reserved))
      break;
    // The source fills the buffer, so the last element is set to zero here in case the name takes
    // up the whole length.
    node.name[kNameHigh] = '\0';
    if (tableTree != nullptr) tableTree->AddItem(node);
  }
  // The editor must go while its table and column still exist, because FreeTables comes next.
  // Discarding means the source is not asked to check the value.
  CloseCellEditor(true);
  FreeTables();
  selRow = selColumn = 0;
  for (DWORD n = 1;; ++n) {
    CTreeItemAttr item;
    DWORD tableFlags = 0, rowMode = rmStandard;
    std::int32_t rowDepth = 0;
    if (!DS_GetTableInfo(n, kTableMaskHigh, tableMask, item.id, item.parentId, item.name, item.icon,
                         item.secondIcon, item.font, item.textColour, item.reserved, tableFlags, rowMode, rowDepth))
      break;
    item.name[kNameHigh] = '\0';
    NewTableElem(nullptr, item.id, item, tableFlags, rowMode, rowDepth);
  }
  // The tree is told once, after the last item, not for each table.
  if (tableTree != nullptr) tableTree->TreeUpdated();
  RepaintParts(rpSheet | rpHeader | rpNumbers | rpStatus);
}

// Allocates the table, which the sheet owns from then on, and enters it in the list and the tree
// at matching places. An absent or unknown "before" appends it, so InsertTable with an unknown
// handle acts like AddTable.
void CSheetDataView::NewTableElem(CTableListElem* before, DWORD handle, const CTreeItemAttr& item, DWORD tableFlags,
                                  DWORD rowMode, std::int32_t rowDepth) {
  auto* t = utilkit::StorageNew<CTableListElem>();
  t->handle = handle;
  t->flags = tableFlags;
  t->rowMode = rowMode;
  t->rowDepth = rowDepth;
  t->item = item;
  // The tree item's id is forced to the table's handle, since the tree and FindTable are addressed
  // with the same number.
  t->item.id = handle;
  // Locate makes "before" the current element, and Insert works from the current element.
  if (before != nullptr && tables.Locate(before)) {
    tables.Insert(t);
    if (tableTree != nullptr) tableTree->InsertItem(t->item, before->handle);
  } else {
    tables.Append(t);
    if (tableTree != nullptr) tableTree->AddItem(t->item);
  }
}

void CSheetDataView::SetTreeTitle(DWORD high, const char* name, vgr::TIcon icon) {
  // high is the highest index of the caller's buffer, so at most high + 1 characters are looked
  // at, and the result is cut to kTreeTitleHigh. With high 4 and no zero among the five
  // characters, n is 5. A null name gives an empty title.
  const std::size_t n =
      name == nullptr ? 0 : std::min<std::size_t>(strnlen(name, std::size_t(high) + 1), kTreeTitleHigh);
  if (n > 0) std::memcpy(treeTitle, name, n);
  treeTitle[n] = '\0';
  treeTitleIcon = icon;
  if (tableTree != nullptr) tableTree->TitleChanged();
}

void CSheetDataView::AddTreeNode(DWORD id, DWORD parentId, const char* name, vgr::TIcon icon, vgr::TIcon secondIcon,
                                 vgr::HFONT font, DWORD textColour, DWORD reserved) {
  if (tableTree != nullptr)
    tableTree->AddItem(MakeItem(id, parentId, name, icon, secondIcon, font, textColour, reserved));
}

void CSheetDataView::ChangeTreeNode(DWORD id, const char* name, vgr::TIcon icon, vgr::TIcon secondIcon,
                                    vgr::HFONT font, DWORD textColour, DWORD reserved) {
  // A table has its record in the sheet too, so that record is replaced along with the tree's and
  // keeps its parent. Plain nodes live in the tree only; for them kNoHandle is passed as the
  // parent.
  if (CTableListElem* t = FindTable(id)) {
    const CTreeItemAttr a = MakeItem(id, t->item.parentId, name, icon, secondIcon, font, textColour, reserved);
    t->item = a;
    if (tableTree != nullptr) tableTree->ChangeItem(a);
    return;
  }
  if (tableTree != nullptr)
    tableTree->ChangeItem(MakeItem(id, kNoHandle, name, icon, secondIcon, font, textColour, reserved));
}

void CSheetDataView::ChangeTreeIcons(DWORD id, vgr::TIcon icon, vgr::TIcon secondIcon) {
  // Keeps the table's own record in step with the tree, also when there is no tree.
  if (CTableListElem* t = FindTable(id)) {
    t->item.icon = icon;
    t->item.secondIcon = secondIcon;
  }
  if (tableTree != nullptr) tableTree->ChangeIcons(id, icon, secondIcon);
}

void CSheetDataView::AddTable(DWORD handle, DWORD parentId, const char* name, vgr::TIcon icon, vgr::TIcon secondIcon,
                              vgr::HFONT font, DWORD textColour, DWORD reserved, DWORD tableFlags, DWORD rowMode,
                              std::int32_t rowDepth) {
  NewTableElem(nullptr, handle, MakeItem(handle, parentId, name, icon, secondIcon, font, textColour, reserved),
               tableFlags, rowMode, rowDepth);
}

void CSheetDataView::InsertTable(DWORD before, DWORD handle, DWORD parentId, const char* name, vgr::TIcon icon,
                                 vgr::TIcon secondIcon, vgr::HFONT font, DWORD textColour, DWORD reserved,
                                 DWORD tableFlags, DWORD rowMode, std::int32_t rowDepth) {
  NewTableElem(FindTable(before), handle,
               MakeItem(handle, parentId, name, icon, secondIcon, font, textColour, reserved), tableFlags, rowMode,
               rowDepth);
}

// Takes the table out of the tree and the list, releases it and, if it was on show, shows a
// neighbour. An unknown handle changes nothing.
void CSheetDataView::RemoveTable(DWORD handle) {
  CTableListElem* t = FindTable(handle);
  if (t == nullptr) return;
  // Has to precede the clearing of currentTable: HideCellEditor returns at once when no table is
  // shown.
  CloseCellEditor(false);
  const bool shown = t == currentTable;
  // ShowTable saves the scroll position and selection into currentTable, so the pointer must be
  // null before the table is released and the next one is shown.
  if (shown) {
    currentTable = nullptr;
    currentHandle = kNoHandle;
    selRow = selColumn = 0;
  }
  // The table shown next: the one after it, or else the last.
  CTableListElem* next = static_cast<CTableListElem*>(t->next);
  if (tableTree != nullptr) tableTree->RemoveItem(handle);
  // Remove takes out the current element, hence the Locate. The next pointer was read earlier
  // because the link is part of the element being released.
  tables.Locate(t);
  tables.Remove();
  // StorageFree runs no destructor, so the columns have to be released by Done beforehand.
  t->Done();
  rtbase::StorageFree(t);
  if (!shown) return;
  // Of tables A, B and C, removing B shows C, while removing C finds no next one and shows B, now
  // the last. Removing the only table leads to HideTable.
  if (next == nullptr) next = static_cast<CTableListElem*>(tables.last);
  if (next != nullptr) {
    ShowTable(next->handle);
  } else {
    HideTable();
  }
}

// Throws away the table's columns and reads them again, numbered from 1 until the source answers
// false. Pointers to the old columns are invalid afterwards. The result is true for any known
// table, even one that ends up without columns.
bool CSheetDataView::CreateTableColumnsList(DWORD handle) {
  CTableListElem* t = FindTable(handle);
  if (t == nullptr) return false;
  // Closing the editor looks up its column, so this must happen before Done releases the columns.
  if (t == currentTable) CloseCellEditor(false);
  t->Done();
  for (DWORD n = 1;; ++n) {
    char title[kNameHigh + 1] = {};
    DWORD widthMode = wmStandard, contentFlags = 0, textJustify = kTextJustifyDefault;
    DWORD iconJustify = kIconJustifyDefault, maxChars = 0, colour = kDefaultColour;
    std::int32_t width = 0, userWidth = 0;
    vcom::TPoint iconSize;
    vgr::HFONT font = nullptr;
    if (!DS_GetColumnInfo(n, handle, kNameHigh, title, widthMode, contentFlags, width, userWidth, textJustify,
                          iconJustify, maxChars, iconSize, font, colour))
      break;
    auto* c = utilkit::StorageNew<CColumnListElem>();
    // Handle and position start out equal. The handle remains the source's number for the column,
    // while the position is its place in the list.
    c->handle = c->position = n;
    // Copies 127 characters and leaves the last element at its initial zero, so the title is
    // always terminated.
    std::memcpy(c->title, title, kNameHigh);
    c->widthMode = widthMode;
    c->contentFlags = contentFlags;
    // The width from the source serves as the column's minimum, itself at least kMinColumnWidth: 0
    // becomes 8, 40 stays 40. The actual width comes from CalcColumnsWidth below.
    c->minWidth = std::max(kMinColumnWidth, width);
    c->userWidth = userWidth;
    c->textJustify = textJustify;
    c->iconJustify = iconJustify;
    c->maxChars = maxChars;
    c->iconSize = iconSize;
    c->font = font;
    c->colour = colour;
    // The content flag only sets the starting state; Hidden() reads stateFlags.
    if ((contentFlags & cfHidden) != 0) c->stateFlags |= csHidden;
    t->columns.Append(c);
  }
  t->CalcColumnsWidth(this);
  return true;
}

// Switches the sheet to another table: saves the view of the old one, measures the new one, then
// restores its scroll position and selection. Calls made while a switch is under way, for instance
// from a data source callback, return true without doing anything, as does a call for the current
// handle.
bool CSheetDataView::ShowTable(DWORD handle) {
  if ((busy & sbShowingTable) != 0 || handle == currentHandle) return true;
  CTableListElem* t = handle == kNoHandle ? nullptr : FindTable(handle);
  if (t == nullptr) return false;
  busy |= sbShowingTable;
  CloseCellEditor(false);
  // Kept in the table being left, so that returning to it brings back the same place and
  // selection.
  if (currentTable != nullptr) {
    currentTable->savedX = LogPos.x;
    currentTable->savedY = LogPos.y;
    currentTable->savedRow = selRow;
    currentTable->savedColumn = selColumn;
  }
  currentTable = t;
  const DWORD rows = DS_ReadRowsCount(handle);
  // Rows may have gone since the table was last shown: a saved row 50 with 20 rows left becomes
  // 20, and with no rows 0.
  t->savedRow = std::min(t->savedRow, rows);
  // The row count has to be in place before the columns are measured, because optimal widths are
  // taken from the rows on the screen. The width is still unknown and is filled in further down.
  SetLogDimension(0, std::int32_t(std::min<DWORD>(rows, INT32_MAX)));
  // The columns are read on first showing. That already measures them, so a pending measurement is
  // dropped; otherwise tsMeasureAgain triggers one now.
  if (t->columns.IsEmpty()) {
    CreateTableColumnsList(handle);
    t->state &= ~tsMeasureAgain;
  } else if ((t->state & tsMeasureAgain) != 0) {
    t->CalcColumnsWidth(this);
    t->state &= ~tsMeasureAgain;
  }
  // Fitting starts from the measured widths and alters the total, so it stands between the
  // measuring and the SetLogDimension that uses totalWidth.
  if ((t->flags & tfFitToWidth) != 0) t->FitToWidth(Rect.w);
  RecalcRowHeight();
  SetLogDimension(t->totalWidth / kLogUnit, LogDim.y);
  vdata::CDataView::NewLogPos({t->savedX, t->savedY});
  currentHandle = handle;
  // Remembered now because the selection bits are cleared below; it tells a table that had no
  // selection from one whose selection could not be restored. Only the former gets the Scroll
  // call.
  const bool none = (t->state & tsSelectionKinds) == 0;
  bool restored = false;
  if ((t->state & tsRowSelected) != 0) {
    restored = SelRowNumber(t->savedRow);
  } else if ((t->state & tsColumnSelected) != 0) {
    restored = SelColumnNumber(t->savedColumn);
  } else if ((t->state & tsCellSelected) != 0) {
    restored = SelCellNumber(t->savedRow, t->savedColumn);
  }
  // A saved selection that no longer exists (the table lost its rows)
  // leaves none rather than the other table's row and column.
  if (!restored) {
    selRow = selColumn = 0;
    t->state &= ~tsSelectionKinds;
    if (none) Scroll(0, 0);
  }
  if (tableTree != nullptr) tableTree->SelectTable(handle);
  NewRect(Rect);
  RepaintParts(rpSheet | rpTitle | rpHeader | rpNumbers | rpStatus);
  // Lifted before the notification, so a handler of snTableShown may itself show another table.
  busy &= ~sbShowingTable;
  DS_Notify(snTableShown, currentHandle, selRow, selColumn);
  return true;
}

void CSheetDataView::HideTable() {
  // The editor is closed while currentTable is still set; without a table HideCellEditor would do
  // nothing.
  CloseCellEditor(false);
  currentTable = nullptr;
  selRow = selColumn = 0;
  vdata::CDataView::NewLogPos({0, 0});
  SetLogDimension(0, 0);
  NewRect(Rect);
  RepaintParts(rpSheet | rpTitle | rpHeader | rpNumbers | rpStatus);
}

// Ignored unless the table is the one on show. The notification goes out even when the position
// has no column, and it carries the selection, not the updated cell.
void CSheetDataView::UpdateCell(DWORD handle, DWORD row, DWORD position) {
  if (currentTable == nullptr || handle != currentHandle) return;
  vcore::TRect r;
  GetCellRect(row, position, r);
  if (!vcore::IsEmpty(r)) InvalidateRect(r);
  DS_Notify(snCellUpdated, currentHandle, selRow, selColumn);
}

void CSheetDataView::UpdateRow(DWORD handle, DWORD row) {
  if (currentTable == nullptr || handle != currentHandle) return;
  // Rows count from 1 and LogPos.y is the number of rows scrolled past: row 5 with LogPos.y 2 and
  // rows of 20 starts at (5 - 2 - 1) * 20 = 40.
  InvalidateRect({0, (std::int32_t(row) - LogPos.y - 1) * rowHeight, Rect.w, rowHeight});
  DS_Notify(snRowUpdated, currentHandle, selRow, selColumn);
}

void CSheetDataView::UpdateTable(DWORD handle) {
  if (currentTable == nullptr || handle != currentHandle) return;
  const DWORD rows = DS_ReadRowsCount(handle);
  const std::int32_t rowsDim = std::int32_t(std::min<DWORD>(rows, INT32_MAX));
  // The new row count goes in first, with the old width, since the measuring that follows depends
  // on the rows on show. The final width is set after fitting.
  SetLogDimension(LogDim.x, rowsDim);
  currentTable->CalcColumnsWidth(this);
  if ((currentTable->flags & tfFitToWidth) != 0) currentTable->FitToWidth(Rect.w);
  const DWORD oldRow = selRow;
  // A selection beyond the new end moves to the last row: row 12 with 10 rows left becomes 10.
  // Only such a move sends snRowSelected, ahead of snTableUpdated.
  selRow = std::min(selRow, rows);
  SetLogDimension(currentTable->totalWidth / kLogUnit, rowsDim);
  RepaintParts(rpSheet | rpTitle | rpHeader | rpNumbers | rpStatus);
  if (selRow != oldRow) DS_Notify(snRowSelected, currentHandle, selRow, selColumn);
  DS_Notify(snTableUpdated, currentHandle, selRow, selColumn);
}

// --- Cell editor and rows -------------------------------------------------------------------------------------

void CSheetDataView::GetCellRect(DWORD row, DWORD position, vcore::TRect& rect) {
  rect = {};
  const CColumnListElem* c = ColumnAt(position);
  if (c == nullptr) return;
  // The column's x is in pixels from the table's left edge, while LogPos.x counts units of
  // kLogUnit. The rectangle takes in one more pixel at the left and top: unscrolled, row 3 with
  // rows of 20 gives y 39 and height 21.
  rect = {c->x - kLogUnit * LogPos.x - 1, (std::int32_t(row) - LogPos.y - 1) * rowHeight - 1, c->width + 1,
          rowHeight + 1};
}

void CSheetDataView::PlaceCellEditor() {
  const CColumnListElem* c = ColumnAt(editColumn);
  if (c == nullptr) return;
  // A column hidden during editing leaves no place for the editor, so it is closed with its value
  // offered to the source for checking.
  if (c->Hidden()) return CloseCellEditor(false);
  vcore::TRect r;
  GetCellRect(editRow, editColumn, r);
  cellEditor->NewRect(r);
}

void CSheetDataView::ShowCellEditor(DWORD row, DWORD position) {
  if (currentTable == nullptr || row == 0 || position == 0 || row > RowCount() ||
      position > currentTable->columns.count)
    return;
  // Asking for the cell already being edited keeps its editor and whatever was typed.
  if (cellEditor != nullptr && editRow == row && editColumn == position) return;
  HideCellEditor(false);
  // A refused value reopened its own cell's editor.
  if (cellEditor != nullptr) return;
  CColumnListElem* c = ColumnAt(position);
  view::CView* editor = nullptr;
  if (c != nullptr && DS_CreateCellEditor(currentHandle, row, c->handle, editor) && editor != nullptr) {
    // The cell and the editor are recorded together before the editor is registered and shown, so
    // code called from those steps finds a consistent state.
    editRow = row;
    editColumn = position;
    cellEditor = editor;
    // Enter in the editor's edit boxes comes on to the sheet (the next cell).
    vcont::PassEnterToOwners(editor);
    vcore::TRect r;
    GetCellRect(row, position, r);
    editor->NewRect(r);
    Register(editor);
    editor->Show();
    editor->Select();
    return;
  }
  cellEditor = nullptr;
  editRow = editColumn = 0;
  vcore::TRect r;
  GetCellRect(row, position, r);
  // Takes off the extra pixel at the left and top that GetCellRect adds, leaving the cell's own
  // area: y 39 and height 21 become 40 and 20.
  if (!vcore::IsEmpty(r)) InvalidateRect({r.x + 1, r.y + 1, r.w - 1, r.h - 1});
}

// Ends editing. Unless discarding, the source checks the value first, and a refusal turns into a
// discard; either way DS_DoneCellEditor receives the editor. Does nothing without an editor or a
// table.
void CSheetDataView::HideCellEditor(bool discard) {
  if (cellEditor == nullptr || currentTable == nullptr) return;
  CColumnListElem* c = ColumnAt(editColumn);
  if (c == nullptr) return;
  busy |= sbClosingEditor;
  if (!discard && !DS_CheckCellEditorData(currentHandle, editRow, c->handle, cellEditor)) discard = true;
  // The sheet lets the editor go before its source destroys it, so that a
  // source that updates the table from DS_DoneCellEditor finds no editor to
  // place.
  view::CView* editor = cellEditor;
  // Copied because the fields are reset before the source is called, while ReopenCellInError still
  // needs the cell.
  const DWORD row = editRow, position = editColumn;
  cellEditor = nullptr;
  editRow = editColumn = 0;
  // Cleared just before the call, so only a request made during DS_DoneCellEditor can reopen the
  // cell.
  keepCellInError_ = false;
  DS_DoneCellEditor(currentHandle, row, c->handle, editor, discard);
  busy &= ~sbClosingEditor;
  ReopenCellInError(row, position);
}

// Closes without letting a refused value bring the editor back, for callers about to change the
// table or its rows. A counter, not a flag, so that nested closings keep the block until the
// outermost one ends.
void CSheetDataView::CloseCellEditor(bool discard) {
  ++closingWithoutReopen_;
  HideCellEditor(discard);
  --closingWithoutReopen_;
}

void CSheetDataView::ReopenCellInError(DWORD row, DWORD position) {
  // The request is read and cleared first, so it serves for one reopening at most and does not
  // linger when reopening is blocked.
  const bool keep = keepCellInError_;
  keepCellInError_ = false;
  if (!keep || closingWithoutReopen_ != 0 || currentTable == nullptr) return;
  SelCellNumber(row, position);
  ShowCellEditor(row, position);
}

void CSheetDataView::EditNextCell() {
  if (cellEditor == nullptr || currentTable == nullptr) return;
  const DWORD r = selRow, c = selColumn;
  // If the first step fails, the selection goes to column 1 of the same row and SelNextCell(false)
  // steps from there. If that fails too, the starting cell is selected again. The old editor is
  // closed by ShowCellEditor.
  if (SelNextCell(true)) return ShowCellEditor(selRow, selColumn);
  SelCellNumber(r, 1);
  if (SelNextCell(false)) return ShowCellEditor(selRow, selColumn);
  SelCellNumber(r, c);
}

void CSheetDataView::EditPrevCell() {
  if (cellEditor == nullptr || currentTable == nullptr) return;
  const DWORD r = selRow, c = selColumn;
  if (SelPrevCell(true)) return ShowCellEditor(selRow, selColumn);
  // The mirror of EditNextCell: the second attempt starts from the row's last position, hidden
  // columns counted.
  SelCellNumber(r, currentTable->columns.count);
  if (SelPrevCell(false)) return ShowCellEditor(selRow, selColumn);
  SelCellNumber(r, c);
}

void CSheetDataView::EditRow() { EditRowNumber(selRow); }
void CSheetDataView::EditColumn() { EditColumnNumber(selColumn); }

void CSheetDataView::EditRowNumber(DWORD row) {
  if (currentTable == nullptr || row > RowCount()) return;
  // The row is repainted only when the source reports a change.
  if (DS_EditRowNumber(currentHandle, row))
    InvalidateRect({0, (std::int32_t(row) - LogPos.y - 1) * rowHeight, Rect.w, rowHeight});
}

void CSheetDataView::EditColumnNumber(DWORD position) {
  if (currentTable == nullptr || position > currentTable->columns.count) return;
  if (!DS_EditColumnNumber(currentHandle, position)) return;
  // Repaints the column over the full height. Position 0 passes the range test but has no column,
  // so then the whole view is repainted.
  if (const CColumnListElem* c = ColumnAt(position)) {
    InvalidateRect({c->x - kLogUnit * LogPos.x, 0, c->width, Rect.h});
  } else {
    InvalidateView();
  }
}

void CSheetDataView::AppendRow() {
  if (currentTable == nullptr) return;
  // Noted before closing, which clears cellEditor. Editing then resumes at the selection as it
  // stands after the update.
  const bool editing = cellEditor != nullptr;
  CloseCellEditor(false);
  if (DS_AppendRow(currentHandle)) UpdateTable(currentHandle);
  if (editing) ShowCellEditor(selRow, selColumn);
}

// The refusals of InsertRowNumber and DeleteRowNumber: no row, a row
// beyond the table, and the row for appending.
bool CSheetDataView::RowOperation(DWORD row, bool insert) {
  if (currentTable == nullptr || row == 0 || row > RowCount()) return false;
  if ((currentTable->flags & tfAppendRow) != 0 && row == RowCount()) return false;
  const bool editing = cellEditor != nullptr;
  CloseCellEditor(false);
  if (insert) {
    if (DS_InsertRowNumber(currentHandle, row)) UpdateTable(currentHandle);
    if (editing) ShowCellEditor(selRow, selColumn);
    // True says that the row was acceptable, not that the source inserted or deleted anything.
    return true;
  }
  if (DS_DeleteRowNumber(currentHandle, row)) {
    // Keeps the selection off the row for appending. With RowCount() at 5 here, deleting the
    // selected row 4 moves the selection to 3; with 2 rows, deleting row 1 leaves 0, no row.
    if (row == selRow && RowCount() == row + 1 && (currentTable->flags & tfAppendRow) != 0) --selRow;
    UpdateTable(currentHandle);
  }
  return true;
}

void CSheetDataView::InsertRow() { InsertRowNumber(selRow); }
void CSheetDataView::DeleteRow() { DeleteRowNumber(selRow); }
void CSheetDataView::InsertRowNumber(DWORD row) { RowOperation(row, true); }
void CSheetDataView::DeleteRowNumber(DWORD row) { RowOperation(row, false); }

// --- Queries ----------------------------------------------------------------------------------------------------

void CSheetDataView::GetSelTableHandle(DWORD& handle) { handle = currentTable != nullptr ? currentHandle : kNoHandle; }

void CSheetDataView::GetSelCellNumber(DWORD& row, DWORD& position) {
  row = selRow;
  position = selColumn;
}

DWORD CSheetDataView::GetSelTreeItemId() { return tableTree != nullptr ? tableTree->SelectedItemId() : kNoHandle; }

DWORD CSheetDataView::GetColumnHandleByIndex(DWORD table, DWORD position) {
  CTableListElem* t = FindTable(table);
  return t != nullptr ? t->ColumnHandle(position) : 0;
}

// The answer is the place in the list counted from 1, hidden columns included, and 0 for an
// unknown table or column.
DWORD CSheetDataView::GetColumnIndexByHandle(DWORD table, DWORD columnHandle) {
  CTableListElem* t = FindTable(table);
  if (t == nullptr) return 0;
  DWORD n = 0;
  for (CColumnListElem* c : Elems<CColumnListElem>(t->columns)) {
    ++n;
    if (c->handle == columnHandle) return n;
  }
  return 0;
}

bool CSheetDataView::GetPosCell(std::int32_t x, std::int32_t y, DWORD& row, DWORD& position) {
  row = position = 0;
  // A negative y is refused explicitly, since division rounds towards zero and -5 / 20 would count
  // as the first row shown.
  if (currentTable == nullptr || rowHeight <= 0 || y < 0) return false;
  // With LogPos.y 10 and rows of 20, y 45 gives 10 + 2 + 1 = 13.
  const DWORD r = DWORD(LogPos.y + y / rowHeight + 1);
  if (r > RowCount()) return false;
  const std::int32_t tx = x + kLogUnit * LogPos.x;
  DWORD n = 0;
  for (CColumnListElem* c : Elems<CColumnListElem>(currentTable->columns)) {
    ++n;
    // The right edge is excluded, so a point on the border of two adjoining columns belongs to the
    // right one. Hidden columns never match but still count in n.
    if (!c->Hidden() && tx >= c->x && tx < c->x + c->width) {
      row = r;
      position = n;
      return true;
    }
  }
  return false;
}

void CSheetDataView::GetTreeItemRect(DWORD id, DWORD flag, vcore::TRect& rect) {
  // Without a tree the caller gets an empty rectangle, not its old contents.
  rect = {};
  if (tableTree != nullptr) tableTree->ItemRect(id, flag, rect);
}

void CSheetDataView::SetTableTreeHeight(std::int32_t height) {
  // The value is kept in the sheet even when there is no tree to pass it to; the split bar's width
  // is handled the same way.
  treeHeight = height;
  if (tableTree != nullptr) tableTree->SetItemHeight(height);
}

void CSheetDataView::SetTableTreeSplitBarWidth(std::int32_t width) {
  splitBarWidth = width;
  if (tableTree != nullptr) tableTree->SetSplitBarWidth(width);
}

}  // namespace dv_leaf
