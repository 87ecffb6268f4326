// Selecting rows, columns and cells, the walks of the sheet order into and
// out of sub-tables, title rows and the hit tests.
#include <array>
#include <vector>

#include "test_sheet.h"

namespace sheetlib_test {
namespace {

using namespace sheetlib;

std::array<DWORD, 3> Sel(TestSheet& s) {
  std::array<DWORD, 3> out{};
  s.GetSelInfo(out[0], out[1], out[2]);
  return out;
}

TEST(SheetSelection, SelectingAgainAndNotifications) {
  auto s = NewTreeSheet();
  EXPECT_TRUE(s->SelTableRow(kRoot, 2));
  EXPECT_TRUE(s->SelTableRow(kRoot, 2));  // the same row: no notification
  EXPECT_TRUE(s->SelTableColumn(kRoot, 1));
  EXPECT_TRUE(s->SelTableCell(kRoot, 4, 2));
  EXPECT_TRUE(s->SelTableCell(kRoot, 4, 2));
  EXPECT_EQ(s->notes, (std::vector<std::array<DWORD, 4>>{
                          {nkRow, kRoot, 2, 0}, {nkColumn, kRoot, 0, 1}, {nkCell, kRoot, 4, 2}}));
  EXPECT_EQ(s->T(kRoot)->Status & tsSelection, tsCell);
  // Refusals keep the selection.
  for (bool refused : {bool(s->SelTableRow(kRoot, 0)), bool(s->SelTableRow(kRoot, 6)), bool(s->SelTableRow(99, 1)),
                       bool(s->SelTableCell(kRoot, 1, 9)), bool(s->SelTableColumn(kRoot, 0)),
                       bool(s->SelTableCell(kRoot, 0, 1))})
    EXPECT_FALSE(refused);
  EXPECT_EQ(Sel(*s), (std::array<DWORD, 3>{kRoot, 4, 2}));
  EXPECT_EQ(s->GetSelRow(), 4u);
  EXPECT_EQ(s->GetSelColumn(), 2u);
}

TEST(SheetSelection, HiddenColumnsArePassedOverInTheDirectionOfTravel) {
  auto s = NewSheet();
  s->DescribeTable(1, kNoHandle, tfDefault, kDefaultColor);
  for (int i = 0; i < 7; ++i) s->Column(1, "c");
  for (DWORD n : {3u, 4u, 5u}) s->Hide(1, n);
  s->rows[1] = 3;
  s->PrepareSheet();
  ASSERT_TRUE(s->SelTableCell(1, 1, 2));
  EXPECT_TRUE(s->SelTableCell(1, 1, 3));
  EXPECT_EQ(s->SelColumnNumber, 6u);
  ASSERT_TRUE(s->SelTableCell(1, 1, 7));
  EXPECT_TRUE(s->SelTableCell(1, 1, 5));
  EXPECT_EQ(s->SelColumnNumber, 2u);
  EXPECT_TRUE(s->SelNextTableCell(1, 1));
  EXPECT_EQ(s->SelColumnNumber, 6u);
  EXPECT_TRUE(s->SelPrevTableCell(1, 1));
  EXPECT_EQ(s->SelColumnNumber, 2u);
  EXPECT_TRUE(s->SelNextTableCell(1, 0));  // along the column: the next row
  EXPECT_EQ(Sel(*s), (std::array<DWORD, 3>{1, 2, 2}));
  EXPECT_TRUE(s->SelTableColumn(1, 7));
  EXPECT_TRUE(s->SelTableColumn(1, 4));
  EXPECT_EQ(s->SelColumnNumber, 2u);
  s->C(1, 1)->Flags |= cfNoSelect;
  s->C(1, 2)->Flags |= cfNoSelect;
  EXPECT_FALSE(s->SelTableColumn(1, 1));  // backward past column 1: nothing
}

TEST(SheetSelection, ARefusedEditorCheckKeepsEverything) {
  auto s = NewTreeSheet();
  s->ShowCellEditor(kRoot, 2, 1);
  ASSERT_NE(s->CellEditor, nullptr);
  view::CView* editor = s->CellEditor;
  s->checks = false;
  s->notes.clear();
  for (bool refused : {bool(s->SelTableRow(kRoot, 3)), bool(s->SelTableColumn(kRoot, 2)),
                       bool(s->SelTableCell(kRoot, 3, 1)), bool(s->SelNextCell()), bool(s->SelFirstCell())})
    EXPECT_FALSE(refused);
  s->AppendRow();
  s->InsertRow();
  s->DeleteRow();
  EXPECT_EQ(s->CellEditor, editor);
  EXPECT_EQ(Sel(*s), (std::array<DWORD, 3>{kRoot, 2, 1}));
  EXPECT_TRUE(s->notes.empty());
  EXPECT_TRUE(s->doneEditors.empty());
  EXPECT_EQ(s->rows[kRoot], 5u);
  s->checks = true;
  EXPECT_TRUE(s->SelTableRow(kRoot, 3));
  EXPECT_EQ(s->CellEditor, nullptr);
  EXPECT_EQ(s->doneEditors, (std::vector<std::pair<DWORD, DWORD>>{{2, 0}}));
}

TEST(SheetSelection, TheSheetOrderWalksIntoAndOutOfSubTables) {
  auto s = NewTreeSheet();
  s->ExpandTable(kSubA);
  ASSERT_TRUE(s->SelTableCell(kRoot, 1, 1));
  struct Step {
    bool forward;
    std::array<DWORD, 3> to;
  };
  // Forward from the open node cell into the sub-table, out of it to column
  // 1 of the owner's next row; back into the sub-table at its end and out
  // onto the node cell.
  const std::vector<Step> steps = {
      {true, {kRoot, 1, 2}}, {true, {kSubA, 1, 1}}, {true, {kSubA, 1, 2}}, {true, {kSubA, 2, 1}},
      {true, {kSubA, 2, 2}}, {true, {kRoot, 2, 1}}, {false, {kSubA, 2, 2}}, {false, {kSubA, 2, 1}},
      {false, {kSubA, 1, 2}}, {false, {kSubA, 1, 1}}, {false, {kRoot, 1, 2}}, {false, {kRoot, 1, 1}},
  };
  for (const Step& st : steps) {
    EXPECT_TRUE(st.forward ? s->SelNextCell() : s->SelPrevCell());
    EXPECT_EQ(Sel(*s), st.to);
  }
  EXPECT_FALSE(s->SelPrevCell());
  // Hidden and unselectable columns are left out; the last cell is the
  // end of the walk.
  ASSERT_TRUE(s->SelTableCell(kRoot, 5, 2));
  EXPECT_FALSE(s->SelNextCell());
  // The last column cannot be selected, and the search passes over it
  // toward higher numbers: there are none.
  EXPECT_FALSE(s->SelLastCell());
  s->C(kRoot, 4)->Flags &= ~cfNoSelect;
  EXPECT_TRUE(s->SelLastCell());
  EXPECT_EQ(Sel(*s), (std::array<DWORD, 3>{kRoot, 5, 4}));
  EXPECT_TRUE(s->SelFirstCell());
  EXPECT_EQ(Sel(*s), (std::array<DWORD, 3>{kRoot, 1, 1}));
}

TEST(SheetSelection, TitleRowsAndColumnsWithoutSelection) {
  auto s = NewTreeSheet();
  s->T(kRoot)->Flags |= tfTitleRows;
  s->titles = {{kRoot, 1}, {kRoot, 2}};
  EXPECT_FALSE(s->SelLastTableColumn(kRoot));  // nothing selected
  EXPECT_FALSE(s->SelTableRow(kRoot, 1));
  EXPECT_FALSE(s->SelTableCell(kRoot, 2, 1));
  EXPECT_TRUE(s->SelFirstTableRow(kRoot));
  EXPECT_EQ(s->SelRowNumber, 3u);
  EXPECT_FALSE(s->SelPrevTableRow(kRoot));
  EXPECT_TRUE(s->SelLastTableRow(kRoot));
  EXPECT_EQ(s->SelRowNumber, 5u);
  s->titles.insert({kRoot, 5});
  s->titles.insert({kRoot, 4});
  DWORD row = 0;
  EXPECT_FALSE(s->FindNextSelectableTableRow(kRoot, 4, row));
  EXPECT_TRUE(s->FindPrevSelectableTableRow(kRoot, 5, row));
  EXPECT_EQ(row, 3u);
}

TEST(SheetSelection, HitTests) {
  auto s = NewTreeSheet();
  CTableTreeElem* root = s->T(kRoot);
  const std::int32_t D = root->DataRect.y, d = root->RowDepth;
  const std::int32_t x = root->DataRect.x + 2;
  DWORD row = 0;
  EXPECT_TRUE(s->FindRowByPos(root, x, D + d + 1, row));
  EXPECT_EQ(row, 1u);
  EXPECT_TRUE(s->FindRowByPos(root, x, D + d + 2, row));
  EXPECT_EQ(row, 2u);
  EXPECT_FALSE(s->FindRowByPos(root, x, D - 3, row));  // in the header
  EXPECT_TRUE(s->FindRowByPos(root, root->RowHeaderRect.x + 1, D + 1, row));

  s->ExpandTable(kSubA);
  CTableTreeElem* a = s->T(kSubA);
  CTableTreeElem* t = nullptr;
  EXPECT_TRUE(s->FindTableByPos(a->Rect.x + 1, a->Rect.y + 1, t));
  EXPECT_EQ(t, a);
  EXPECT_TRUE(s->FindTableByPos(1, 1, t));
  EXPECT_EQ(t, root);
  EXPECT_TRUE(s->FindTableByYPos(a->Rect.y + 2, t));
  EXPECT_EQ(t, a);
  // Rows below the sub-table are found past it, its band and the header.
  vcom::CRect r3;
  s->GetTableRowRect(kRoot, 3, r3);
  EXPECT_TRUE(s->FindRowByPos(root, x, r3.y + 2, row));
  EXPECT_EQ(row, 3u);
  DWORD n = 0;
  CColumnListElem* c = nullptr;
  EXPECT_TRUE(s->FindCellByPos(root, x, r3.y + 2, row, n, c));
  EXPECT_EQ(row, 3u);
  EXPECT_EQ(n, 1u);
  EXPECT_FALSE(s->FindCellByPos(root, x, a->Rect.y + 2, row, n, c));  // left of the open sub-table
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(c, nullptr);
}

// A root whose node column has editable neighbours on both sides.
SheetPtr NewEditSheet() {
  auto s = NewSheet();
  s->DescribeTable(1, kNoHandle, tfDefault, kDefaultColor);
  s->Column(1, "a");
  s->Column(1, "node", cmDefault, cfNode);
  s->Column(1, "b");
  s->Column(1, "c");
  s->DescribeTable(2, 1, tfDefault, kDefaultColor);
  s->Column(2, "x");
  s->Column(2, "y");
  s->rows[1] = 2;
  s->rows[2] = 2;
  s->DescribeNodeCell(1, 1, 2, 2);
  s->PrepareSheet();
  s->ExpandTable(2);
  return s;
}

TEST(SheetSelection, EditableWalksLeaveSubTablesAtTheNodeCellsNeighbours) {
  auto s = NewEditSheet();
  struct Case {
    bool forward;
    std::array<DWORD, 3> from, to;
  };
  const std::vector<Case> cases = {
      {true, {1, 1, 2}, {2, 1, 1}},   // from the open node cell into its sub-table
      {true, {2, 2, 2}, {1, 1, 3}},   // out to the right neighbour
      {false, {2, 1, 1}, {1, 1, 1}},  // out to the left neighbour
      {false, {1, 1, 2}, {2, 2, 2}},  // back into the sub-table at its last cell
      {false, {1, 1, 3}, {1, 1, 2}},
      {true, {1, 1, 4}, {1, 2, 1}},
  };
  for (const Case& k : cases) {
    std::array<DWORD, 3> at = k.from;
    SCOPED_TRACE(testing::Message() << at[0] << "." << at[1] << "." << at[2]);
    EXPECT_TRUE(k.forward ? s->FindNextEditableCell(at[0], at[1], at[2])
                          : s->FindPrevEditableCell(at[0], at[1], at[2]));
    EXPECT_EQ(at, k.to);
  }
  s->notEditable = {{1, 1, 3}};
  std::array<DWORD, 3> at{2, 2, 2};
  EXPECT_TRUE(s->FindNextEditableCell(at[0], at[1], at[2]));
  EXPECT_EQ(at, (std::array<DWORD, 3>{1, 1, 4}));
}

TEST(SheetSelection, TablesOpeningEachOtherEndTheWalk) {
  auto s = NewEditSheet();
  // Table 2 opens table 1 again from its own node cell.
  s->C(2, 1)->Flags |= cfNode;
  s->T(1)->Owner = 2;
  s->DescribeNodeCell(2, 1, 1, 1);
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = s->T(2)->NodeCells.GetFirst(e); ok; ok = s->T(2)->NodeCells.GetNext(e, e))
    static_cast<CNodeCellTreeElem*>(e)->Flags |= nfExpanded;
  s->notEditable = {{1, 1, 1}, {1, 1, 2}, {2, 1, 1}, {1, 1, 3}, {1, 1, 4}, {1, 2, 1}, {1, 2, 2}, {1, 2, 3}, {1, 2, 4},
                    {2, 1, 2}, {2, 2, 1}, {2, 2, 2}};
  s->PrepareSheet();
  std::array<DWORD, 3> at{1, 1, 2};
  EXPECT_FALSE(s->FindNextEditableCell(at[0], at[1], at[2]));
  at = {1, 1, 2};
  EXPECT_FALSE(s->FindPrevEditableCell(at[0], at[1], at[2]));
}

}  // namespace
}  // namespace sheetlib_test
