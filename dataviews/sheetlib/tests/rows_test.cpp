// Appending, inserting and deleting rows with the node cells following
// them, and the cell editor: the spare row, ownership, following the
// selection and the walk from editable cell to editable cell.
#include <array>
#include <string>
#include <vector>

#include "test_sheet.h"

namespace sheetlib_test {
namespace {

using namespace sheetlib;

bool Logged(const TestSheet& s, const std::string& line) {
  for (const std::string& l : s.log)
    if (l == line) return true;
  return false;
}

// Six rows plus the spare row for appending. A node cell gets the sub-table handle 100 + its first
// row number, so a test can tell which cell it finds after rows have moved: the cell described in
// row 3 keeps 103 wherever it goes.
SheetPtr NewNodeSheet(const std::vector<DWORD>& nodeRows) {
  auto s = NewSheet();
  s->DescribeTable(1, kNoHandle, tfDefault | tfAppendRow, kDefaultColor);
  s->Column(1, "a");
  s->Column(1, "node", cmDefault, cfNode);
  s->rows[1] = 6;
  for (DWORD r : nodeRows) s->DescribeNodeCell(1, r, 2, 100 + r);
  s->PrepareSheet();
  return s;
}

TEST(SheetRows, InsertingMovesNodeCellsAndRefusalMovesThemBack) {
  auto s = NewNodeSheet({2, 3, 5});
  ASSERT_TRUE(s->SelTableRow(1, 3));
  s->inserts = false;
  s->InsertRow();
  // The log shows that the data source was asked, so the unchanged node rows below come from its
  // refusal and not from an insert that was never tried.
  EXPECT_TRUE(Logged(*s, "insert 1.3"));
  EXPECT_EQ(s->NodeRows(1), (std::vector<DWORD>{2, 3, 5}));
  s->inserts = true;
  s->InsertRow();
  // The accepted insert at row 3 shifts the node cells from that row on by one: 3 becomes 4, 5
  // becomes 6, and 2 stays. The selection keeps its number and so stands on the new row.
  EXPECT_EQ(s->NodeRows(1), (std::vector<DWORD>{2, 4, 6}));
  EXPECT_EQ(s->SelRowNumber, 3u);
  CNodeCellTreeElem* cell = nullptr;
  ASSERT_TRUE(s->T(1)->FindNodeCell(4, 2, cell));
  EXPECT_EQ(cell->SubTable, 103u);
}

TEST(SheetRows, DeletingARowDeletesItsNodeCells) {
  auto s = NewNodeSheet({2, 3, 4, 5});
  ASSERT_TRUE(s->SelTableRow(1, 3));
  s->deletes = false;
  s->DeleteRow();
  EXPECT_EQ(s->NodeRows(1), (std::vector<DWORD>{2, 3, 4, 5}));
  s->deletes = true;
  s->DeleteRow();
  // The cell of row 3 is gone, and those of rows 4 and 5 have moved up to 3 and 4; handle 104 in
  // row 3 confirms it.
  EXPECT_EQ(s->NodeRows(1), (std::vector<DWORD>{2, 3, 4}));
  CNodeCellTreeElem* cell = nullptr;
  ASSERT_TRUE(s->T(1)->FindNodeCell(3, 2, cell));
  EXPECT_EQ(cell->SubTable, 104u);
  EXPECT_EQ(s->SelRowNumber, 3u);
  s->AppendRow();
  EXPECT_EQ(s->rows[1], 6u);
}

TEST(SheetRows, TheSpareRowIsAppendedBeforeAnEditorOpens) {
  auto s = NewNodeSheet({});
  ASSERT_EQ(s->GetTableRows(1), 7u);
  s->ShowCellEditor(1, 7, 1);
  const std::vector<std::string> expected = {"append 1", "create 1.7.1"};
  // Compares the last two log entries in order: the row must be appended before an editor is
  // created for it. Entries logged earlier do not matter.
  EXPECT_EQ(std::vector<std::string>(s->log.end() - 2, s->log.end()), expected);
  ASSERT_NE(s->CellEditor, nullptr);
  EXPECT_EQ(s->CellEditor->Owner, s.get());
  EXPECT_TRUE(s->CellEditor->IsSelected() || s->Current == s->CellEditor);
  EXPECT_EQ(s->rows[1], 7u);
  EXPECT_EQ((std::array<DWORD, 3>{s->EditTable, s->EditRow, s->EditColumn}), (std::array<DWORD, 3>{1, 7, 1}));
  EXPECT_EQ(s->GetSelTable(), 1u);
  EXPECT_EQ(s->T(1)->Status & tsSelection, tsCell);
  vcom::CRect editorRect;
  s->GetTableCellEditorRect(1, 7, 1, editorRect);
  EXPECT_EQ(s->CellEditor->Rect.y, editorRect.y);
  EXPECT_EQ(s->CellEditor->Rect.w, editorRect.width);

  // The data source refuses the next spare row: the open editor is closed
  // (its data taken) and none opens.
  s->appends = false;
  s->log.clear();
  s->ShowCellEditor(1, 8, 1);
  EXPECT_EQ(s->log, (std::vector<std::string>{"append 1"}));
  EXPECT_EQ(s->CellEditor, nullptr);
  EXPECT_EQ(s->EditTable, kNoHandle);
  // The pair holds the edited row and whether the data were dropped: 0 here, where they are taken,
  // and 1 after Clear in the next test.
  EXPECT_EQ(s->doneEditors, (std::vector<std::pair<DWORD, DWORD>>{{7, 0}}));
  EXPECT_EQ(s->editorsAlive, 0);
}

TEST(SheetRows, EditorCreationAndItsWalk) {
  auto s = NewNodeSheet({});
  EXPECT_FALSE(s->EditNextCell());
  EXPECT_FALSE(s->EditPrevCell());
  s->givesEditorView = false;
  // Without a view from the data source no cell counts as edited, and the selection is left as it
  // was.
  s->ShowCellEditor(1, 2, 1);
  EXPECT_EQ(s->CellEditor, nullptr);
  EXPECT_EQ(s->EditTable, kNoHandle);
  EXPECT_EQ(s->EditRow, 0u);
  EXPECT_EQ(s->GetSelTable(), kNoHandle);  // nothing selected
  s->givesEditorView = true;

  s->ShowCellEditor(1, 2, 1);
  ASSERT_NE(s->CellEditor, nullptr);
  s->notes.clear();
  EXPECT_TRUE(s->EditNextCell());
  EXPECT_EQ((std::array<DWORD, 3>{s->EditTable, s->EditRow, s->EditColumn}), (std::array<DWORD, 3>{1, 2, 2}));
  EXPECT_EQ(s->notes, (std::vector<std::array<DWORD, 4>>{{nkCell, 1, 2, 2}}));
  EXPECT_TRUE(s->EditPrevCell());
  EXPECT_EQ(s->EditColumn, 1u);
  // The editor follows a selected cell.
  EXPECT_TRUE(s->SelTableCell(1, 4, 2));
  EXPECT_EQ((std::array<DWORD, 3>{s->EditTable, s->EditRow, s->EditColumn}), (std::array<DWORD, 3>{1, 4, 2}));
  // Still one editor alive: the one of the former cell was ended when the editor moved.
  EXPECT_EQ(s->editorsAlive, 1);
  // A selected row closes it with its data taken; Clear drops the data.
  EXPECT_TRUE(s->SelTableRow(1, 5));
  EXPECT_EQ(s->CellEditor, nullptr);
  s->ShowCellEditor(1, 1, 1);
  s->Clear();
  EXPECT_EQ(s->doneEditors.back(), (std::pair<DWORD, DWORD>{1, 1}));
  EXPECT_EQ(s->editorsAlive, 0);
  EXPECT_EQ(s->Tables.count, 0u);
}

}  // namespace
}  // namespace sheetlib_test
