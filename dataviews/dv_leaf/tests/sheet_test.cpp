// The sheet over a recording data source: three tables under tree nodes
// (title rows, hidden and unselectable columns, a row for appending),
// shown, removed and edited; its selection and scrolling; the order of the
// callbacks; the document operations, the entry points and the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dv_leaf/friends.h"
#include "qk/cp1250.h"
#include "sheet_double.h"
#include "views/vdata.h"
#include "views/vmenu.h"

using namespace qk::literals;

namespace dv_leaf::test {

namespace {

enum : DWORD { kMeasures = 1, kLines = 2, kSummary = 3 };

// Tables 1 and 2 under the nodes 100 and 200 (200 under 100), table 3 at
// the top. Table 1: 50 rows, rows 1 and 2 titles, the last row for
// appending, column 3 hidden and column 5 not selectable.
void Describe(CRecordingSheet& s) {
  s.nodes = {{100, kNoHandle, "Stanice"}, {200, 100, "Linky"}};
  TTestTable measures;
  measures.handle = kMeasures;
  measures.parent = 100;
  measures.name = "Měření"_cz;
  measures.flags = tfColumnTitles | tfCellSelect | tfRowSelect | tfColumnSelect | tfAppendRow | tfTitleRows;
  measures.rows = 50;
  measures.titleRows = {1, 2};
  measures.columns = {Named("A"), Named("B"), Named("C", cfHidden), Named("D"), Named("E", cfNotSelectable)};
  TTestTable lines;
  lines.handle = kLines;
  lines.parent = 200;
  lines.name = "Linky";
  lines.flags = tfRowSelect | tfAppendRow;
  lines.rows = 5;
  lines.columns = {Named("X"), Named("Y")};
  TTestTable summary;
  summary.handle = kSummary;
  summary.name = "Souhrn";
  summary.rows = 3;
  TTestColumn p = Named("P");
  p.widthMode = wmOptimal;
  summary.columns = {p};
  summary.cells = {{{1, 1}, "one"}, {{2, 1}, "two"}, {{3, 1}, "three"}};
  s.source = {measures, lines, summary};
}

}  // namespace

// An owner that notes the commands its sheet sends it.
class CRecordingOwner : public view::CNodeView {
 public:
  std::vector<std::uint32_t> commands;
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0) commands.push_back(event->Code);
  }
};

namespace {

}  // namespace

class Sheet : public SheetTest {
 protected:
  void SetUp() override {
    owner.Init({0, 0, 400, 300});
    sheet.Init({0, 0, 400, 300}, 0, 5, "Sheet");
    owner.Register(&sheet);
    Describe(sheet);
    sheet.SetData();
    sheet.Take();
  }
  void TearDown() override {
    sheet.Done();
    owner.Done();
  }
  // Shows the view's rows 11 to 30 (a page of 20 rows).
  void PageOfTwenty() { sheet.NewRect({0, 0, 400, 20 * sheet.rowHeight}); }

  CRecordingOwner owner;
  CRecordingSheet sheet;
};

TEST_F(Sheet, SetDataAsksNodesThenTablesInOrder) {
  Describe(sheet);
  sheet.SetData();
  EXPECT_EQ(sheet.Take(), (std::vector<std::string>{"Node 1", "Node 2", "Node 3", "Table 1", "Table 2", "Table 3",
                                                     "Table 4"}));
  ASSERT_EQ(sheet.tables.count, 3u);
  std::vector<DWORD> handles, parents;
  for (CTableListElem* t : Elems<CTableListElem>(sheet.tables)) {
    handles.push_back(t->handle);
    parents.push_back(t->item.parentId);
    EXPECT_TRUE(t->columns.IsEmpty());
  }
  EXPECT_EQ(handles, (std::vector<DWORD>{1, 2, 3}));
  EXPECT_EQ(parents, (std::vector<DWORD>{100, 200, kNoHandle}));
  EXPECT_STREQ(sheet.FindTable(kMeasures)->item.name, "Měření"_cz);
}

TEST_F(Sheet, ShowingATableReadsInBatches) {
  ASSERT_TRUE(sheet.ShowTable(kSummary));
  EXPECT_EQ(sheet.Take(),
            (std::vector<std::string>{"RowsCount 3", "Column 1 3", "Column 2 3", "Prepare 3", "RowData 3 1",
                                      "String 3 1 1", "RowData 3 2", "String 3 2 1", "RowData 3 3", "String 3 3 1",
                                      "Finish 3", "Notify 0 3 0 0"}));
  EXPECT_EQ(sheet.currentHandle, kSummary);
  EXPECT_EQ(sheet.LogDim.y, 3);
  EXPECT_EQ(sheet.LogDim.x, sheet.currentTable->totalWidth / 8);
  // The shown table again: true, and nothing is asked.
  EXPECT_TRUE(sheet.ShowTable(kSummary));
  EXPECT_TRUE(sheet.Take().empty());
  EXPECT_FALSE(sheet.ShowTable(99));
  EXPECT_FALSE(sheet.ShowTable(kNoHandle));
  EXPECT_EQ(sheet.currentHandle, kSummary);
  // Updating the table reads the count, measures again and tells the source.
  sheet.source[2].rows = 2;
  sheet.UpdateTable(kSummary);
  EXPECT_EQ(sheet.Take(), (std::vector<std::string>{"RowsCount 3", "Prepare 3", "RowData 3 1", "String 3 1 1",
                                                     "RowData 3 2", "String 3 2 1", "Finish 3", "Notify 1 3 0 0"}));
  sheet.UpdateTable(kMeasures);  // not the shown table
  EXPECT_TRUE(sheet.Take().empty());
}

TEST_F(Sheet, ShowTableKeepsEachTablesPositionAndSelection) {
  PageOfTwenty();
  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  ASSERT_TRUE(sheet.SelCellNumber(30, 2));
  const vdata::TLogCoord pos = sheet.LogPos;
  ASSERT_TRUE(sheet.ShowTable(kLines));
  EXPECT_EQ(sheet.selRow, 0u);
  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  EXPECT_EQ(sheet.LogPos, pos);
  EXPECT_EQ(sheet.selRow, 30u);
  EXPECT_EQ(sheet.selColumn, 2u);
  EXPECT_EQ(sheet.currentTable->state & tsSelectionKinds, tsCellSelected);
  // A table whose saved row is gone shows no selection, not the other's.
  ASSERT_TRUE(sheet.ShowTable(kLines));
  ASSERT_TRUE(sheet.SelRowNumber(4));
  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  sheet.source[1].rows = 0;
  ASSERT_TRUE(sheet.ShowTable(kLines));
  EXPECT_EQ(sheet.selRow, 0u);
  EXPECT_EQ(sheet.selColumn, 0u);
  EXPECT_EQ(sheet.currentTable->state & tsSelectionKinds, 0u);
}

TEST_F(Sheet, FittedTablesFollowTheSheetsWidth) {
  sheet.FindTable(kLines)->flags |= tfFitToWidth;
  ASSERT_TRUE(sheet.ShowTable(kLines));
  EXPECT_EQ(sheet.currentTable->totalWidth, 400);
  sheet.NewRect({0, 0, 520, 300});
  EXPECT_EQ(sheet.currentTable->totalWidth, 520);
  EXPECT_EQ(sheet.LogDim.x, 520 / 8);
  EXPECT_EQ(sheet.LogSize.x, 520 / 8);
}

TEST_F(Sheet, UpdatesOfCellsAndRowsAreTold) {
  ASSERT_TRUE(sheet.ShowTable(kLines));
  ASSERT_TRUE(sheet.SelRowNumber(2));
  sheet.Take();
  sheet.UpdateCell(kLines, 2, 1);
  sheet.UpdateRow(kLines, 2);
  sheet.UpdateRow(kMeasures, 2);  // not the shown table
  EXPECT_EQ(sheet.Take(), (std::vector<std::string>{"Notify 3 2 2 0", "Notify 6 2 2 0"}));
  // A table shrinking under the selection moves it and tells so.
  sheet.source[1].rows = 1;
  sheet.UpdateTable(kLines);
  EXPECT_EQ(sheet.selRow, 1u);
  EXPECT_EQ(sheet.Notifications(), (std::vector<std::string>{"Notify 5 2 1 0", "Notify 1 2 1 0"}));
}

TEST_F(Sheet, WordWrapIsTheDrawFlagAndTheMenuMark) {
  ASSERT_NE(sheet.Menu->FindItem(cmWordWrap), nullptr);
  sheet.SetWordWrap(true);
  EXPECT_EQ(sheet.drawFlags, DWORD(dfRowLines | dfColumnLines | dfWordWrap));
  EXPECT_TRUE(sheet.Menu->IsChecked(cmWordWrap));
  sheet.SetWordWrap(false);
  EXPECT_EQ(sheet.drawFlags, DWORD(kDrawFlagsDefault));
  EXPECT_FALSE(sheet.Menu->IsChecked(cmWordWrap));
}

TEST_F(Sheet, RemovingTables) {
  ASSERT_TRUE(sheet.ShowTable(kLines));
  sheet.RemoveTable(kLines);  // the shown second of three: the third follows
  EXPECT_EQ(sheet.currentHandle, kSummary);
  sheet.RemoveTable(kSummary);  // the shown last: the new last follows
  EXPECT_EQ(sheet.currentHandle, kMeasures);
  sheet.RemoveTable(77);
  EXPECT_EQ(sheet.tables.count, 1u);
  sheet.RemoveTable(kMeasures);  // the only one
  EXPECT_EQ(sheet.currentTable, nullptr);
  EXPECT_EQ(sheet.currentHandle, kNoHandle);
  EXPECT_TRUE(sheet.tables.IsEmpty());
  EXPECT_EQ(sheet.LogDim, (vdata::TLogCoord{0, 0}));
}

TEST_F(Sheet, RowOperationsLeaveTheAppendRowAlone) {
  ASSERT_TRUE(sheet.ShowTable(kLines));
  sheet.Take();
  sheet.InsertRowNumber(5);  // the row for appending
  sheet.InsertRowNumber(0);
  sheet.InsertRowNumber(6);
  sheet.DeleteRowNumber(5);
  EXPECT_TRUE(sheet.Take().empty());
  sheet.source[1].rows = 6;
  sheet.UpdateTable(kLines);
  sheet.Take();
  sheet.InsertRowNumber(5);
  EXPECT_EQ(sheet.Take().front(), "Insert 2 5");
  EXPECT_EQ(sheet.RowCount(), 7u);

  // Deleting the selected row 4 of 5 moves the selection up.
  sheet.source[1].rows = 5;
  sheet.UpdateTable(kLines);
  ASSERT_TRUE(sheet.SelRowNumber(4));
  sheet.Take();
  sheet.DeleteRow();
  EXPECT_EQ(sheet.Take().front(), "Delete 2 4");
  EXPECT_EQ(sheet.selRow, 3u);
  EXPECT_EQ(sheet.RowCount(), 4u);
  // A source that refuses changes nothing.
  sheet.rowAnswer = false;
  sheet.DeleteRowNumber(2);
  EXPECT_EQ(sheet.RowCount(), 4u);
}

TEST_F(Sheet, CellEditor) {
  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  // A source that answers true without a view opens no editor.
  sheet.giveEditor = false;
  sheet.Take();
  sheet.ShowCellEditor(3, 1);
  EXPECT_EQ(sheet.Take(), (std::vector<std::string>{"Create 1 3 1"}));
  EXPECT_EQ(sheet.cellEditor, nullptr);
  EXPECT_EQ(sheet.editRow, 0u);

  sheet.giveEditor = true;
  sheet.ShowCellEditor(3, 4);
  ASSERT_NE(sheet.cellEditor, nullptr);
  EXPECT_EQ(sheet.cellEditor->Owner, &sheet);
  EXPECT_EQ(sheet.editColumn, 4u);
  vcore::TRect cell;
  sheet.GetCellRect(3, 4, cell);
  EXPECT_EQ(sheet.cellEditor->Rect.x, cell.x);
  EXPECT_EQ(sheet.cellEditor->Rect.w, cell.w);
  // A refused check makes the close a discard.
  sheet.checkAnswer = false;
  sheet.Take();
  sheet.HideCellEditor(false);
  EXPECT_EQ(sheet.Take(), (std::vector<std::string>{"Check 1 3 4", "DoneEditor 1 3 4 1"}));
  EXPECT_EQ(sheet.cellEditor, nullptr);
  EXPECT_EQ(sheet.busy, 0u);
  // Accepted, moving on keeps the edit and opens the next cell.
  sheet.checkAnswer = true;
  ASSERT_TRUE(sheet.SelCellNumber(3, 1));
  sheet.ShowCellEditor(3, 1);
  sheet.Take();
  sheet.EditNextCell();
  EXPECT_EQ(sheet.selColumn, 2u);
  EXPECT_EQ(sheet.editColumn, 2u);
  const auto calls = sheet.Take();
  const auto check = std::find(calls.begin(), calls.end(), "Check 1 3 1");
  ASSERT_NE(check, calls.end());
  EXPECT_EQ(*(check + 1), "DoneEditor 1 3 1 0");
  EXPECT_NE(std::find(check, calls.end(), "Create 1 3 2"), calls.end());
  // A source that updates its table as the editor closes (a row added)
  // finds the editor already let go.
  sheet.updateOnDone = true;
  sheet.HideCellEditor(false);
  EXPECT_EQ(sheet.cellEditor, nullptr);
  EXPECT_EQ(sheet.editRow, 0u);
  sheet.updateOnDone = false;
  sheet.ShowCellEditor(3, 1);
  // Clear takes an open editor down through its source.
  sheet.Clear();
  EXPECT_EQ(sheet.cellEditor, nullptr);
  EXPECT_EQ(sheet.discards.back(), true);
}

// Keys routed as the window routes them: typing lands in the edit box
// the sheet opened, and Enter there takes the value and edits the next cell.
TEST_F(Sheet, EnterInAnEditBoxEditorMovesEditingToTheNextCell) {
  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  sheet.editBoxEditor = true;
  ASSERT_TRUE(sheet.SelCellNumber(3, 1));
  sheet.ShowCellEditor(3, 1);
  auto* box = dynamic_cast<vcont::CEditBox*>(sheet.cellEditor);
  ASSERT_NE(box, nullptr);
  const auto key = [&](std::uint32_t virtualKey, char ch) {
    vcore::TEvent e;
    e.Kind = vcore::evKeyDown;
    e.Code = vcore::MakeKeyCode(virtualKey, static_cast<std::uint8_t>(ch));
    sheet.LaunchEvent(&e);
  };
  key('A', 'a');
  EXPECT_EQ(box->Text(), "a");
  sheet.Take();
  key(vcore::VK_RETURN, '\r');
  EXPECT_EQ(sheet.editColumn, 2u);
  EXPECT_EQ(sheet.selColumn, 2u);
  const auto calls = sheet.Take();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "DoneEditor 1 3 1 0"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Create 1 3 2"), calls.end());
}

// A source that refuses the edited value keeps its cell in error: the
// editor opens there again, in place of the cell the user went to, unless
// the sheet's own closing (a table shown, a source leaving) takes it down.
TEST_F(Sheet, ARefusedValueKeepsItsCellInError) {
  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  ASSERT_TRUE(sheet.SelCellNumber(3, 1));
  sheet.ShowCellEditor(3, 1);
  sheet.refuseOnDone = true;
  sheet.Take();
  sheet.HideCellEditor(false);  // Enter
  ASSERT_NE(sheet.cellEditor, nullptr);
  EXPECT_EQ(sheet.editRow, 3u);
  EXPECT_EQ(sheet.editColumn, 1u);
  const auto calls = sheet.Take();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "Check 1 3 1");
  EXPECT_EQ(calls[1], "DoneEditor 1 3 1 0");
  EXPECT_EQ(calls.back(), "Create 1 3 1");
  sheet.EditNextCell();  // Tab
  EXPECT_EQ(sheet.selColumn, 1u);
  EXPECT_EQ(sheet.editColumn, 1u);
  sheet.ShowCellEditor(2, 2);  // a click on another cell
  EXPECT_EQ(sheet.editRow, 3u);
  EXPECT_EQ(sheet.editColumn, 1u);
  // Escape gives up the edit; leaving closes without reopening.
  sheet.HideCellEditor(true);
  EXPECT_EQ(sheet.cellEditor, nullptr);
  sheet.ShowCellEditor(3, 1);
  sheet.CloseCellEditor(false);
  EXPECT_EQ(sheet.cellEditor, nullptr);
  sheet.ShowCellEditor(3, 1);
  sheet.HideTable();
  EXPECT_EQ(sheet.cellEditor, nullptr);
  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  // Accepted again, the editor moves on.
  sheet.refuseOnDone = false;
  sheet.ShowCellEditor(3, 1);
  sheet.HideCellEditor(false);
  EXPECT_EQ(sheet.cellEditor, nullptr);
}

// A close takes the cell still being edited before it asks: the broadcast
// that vdata::TakeTypedEdits sends down a window closes the editor of a
// sheet anywhere under it as Enter does; a value the source refuses keeps
// its editor open there and stops the close, so that AskSave answers
// FALSE and asks nothing.
TEST_F(Sheet, ACloseTakesTheCellStillBeingEdited) {
  view::CNodeView window;
  window.Init({0, 0, 400, 300});
  window.Register(&sheet);
  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  ASSERT_TRUE(sheet.SelCellNumber(3, 1));
  sheet.ShowCellEditor(3, 1);
  sheet.Take();
  EXPECT_TRUE(vdata::TakeTypedEdits(&window));
  EXPECT_EQ(sheet.cellEditor, nullptr);
  EXPECT_EQ(sheet.Take(), (std::vector<std::string>{"Check 1 3 1", "DoneEditor 1 3 1 0"}));
  // Without an editor the source is asked nothing.
  EXPECT_TRUE(vdata::TakeTypedEdits(&window));
  EXPECT_TRUE(sheet.Take().empty());
  sheet.ShowCellEditor(3, 1);
  sheet.refuseOnDone = true;
  EXPECT_FALSE(vdata::TakeTypedEdits(&window));
  ASSERT_NE(sheet.cellEditor, nullptr);
  EXPECT_EQ(sheet.editRow, 3u);
  sheet.SetSaved(true);
  EXPECT_FALSE(sheet.AskSave());
  EXPECT_NE(sheet.cellEditor, nullptr);
  sheet.refuseOnDone = false;
  EXPECT_TRUE(sheet.AskSave());
  EXPECT_EQ(sheet.cellEditor, nullptr);
}

TEST_F(Sheet, RowSelection) {
  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  sheet.Take();
  EXPECT_FALSE(sheet.SelRowNumber(0));
  EXPECT_FALSE(sheet.SelRowNumber(51));
  EXPECT_FALSE(sheet.SelRowNumber(2));  // a title row
  ASSERT_TRUE(sheet.SelFirstRow());
  EXPECT_EQ(sheet.selRow, 3u);
  EXPECT_EQ(sheet.Notifications(), (std::vector<std::string>{"Notify 5 1 3 0"}));
  sheet.Take();
  EXPECT_TRUE(sheet.SelRowNumber(3));  // again: no second notification
  EXPECT_TRUE(sheet.Notifications().empty());
  EXPECT_FALSE(sheet.SelPrevRow());  // only title rows above
  EXPECT_EQ(sheet.selRow, 3u);
  ASSERT_TRUE(sheet.SelLastRow());
  EXPECT_EQ(sheet.selRow, 50u);

  // A table of title rows only has nothing to select.
  for (DWORD r = 1; r <= 50; ++r) sheet.source[0].titleRows.insert(r);
  EXPECT_FALSE(sheet.SelFirstRow());
  EXPECT_FALSE(sheet.SelLastRow());
}

TEST_F(Sheet, ColumnSelectionPassesOverHiddenAndUnselectableColumns) {
  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  ASSERT_TRUE(sheet.SelColumnNumber(2));
  ASSERT_TRUE(sheet.SelNextColumn());  // 3 is hidden
  EXPECT_EQ(sheet.selColumn, 4u);
  sheet.Take();
  EXPECT_FALSE(sheet.SelNextColumn());  // 5 is not selectable and the last
  EXPECT_EQ(sheet.selColumn, 4u);
  EXPECT_TRUE(sheet.Notifications().empty());
  ASSERT_TRUE(sheet.SelPrevColumn());  // backwards over 3
  EXPECT_EQ(sheet.selColumn, 2u);
  EXPECT_EQ(sheet.Notifications(), (std::vector<std::string>{"Notify 7 1 0 2"}));
  // A cell in the hidden column moves on in the direction of the move.
  ASSERT_TRUE(sheet.SelCellNumber(4, 3));
  EXPECT_EQ(sheet.selColumn, 4u);
  EXPECT_FALSE(sheet.SelCellNumber(1, 1));  // a title row
}

TEST_F(Sheet, SelectionScrollsTheRowIntoView) {
  PageOfTwenty();
  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  ASSERT_EQ(sheet.LogSize.y, 20);
  ASSERT_TRUE(sheet.SelRowNumber(25));
  sheet.Scroll(0, 10);  // rows 11 to 30
  ASSERT_EQ(sheet.LogPos.y, 10);
  ASSERT_TRUE(sheet.SelRowNumber(40));
  EXPECT_EQ(sheet.LogPos.y, 25);  // row 40 is the 15th shown, as row 25 was
  // Upwards past the top keeps the screen row as well, never above row 1.
  ASSERT_TRUE(sheet.SelRowNumber(3));
  EXPECT_EQ(sheet.LogPos.y, 0);
  // The position is clamped to the last page.
  sheet.Scroll(0, 45);
  EXPECT_EQ(sheet.LogPos.y, 30);
}

TEST_F(Sheet, ScrollingShiftsWithinAPageAndRepaintsBeyond) {
  PageOfTwenty();
  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  owner.commands.clear();
  const int shifts = sheet.shifts, repaints = sheet.repaints;
  sheet.Scroll(0, 5);
  EXPECT_EQ(sheet.shifts, shifts + 1);
  EXPECT_EQ(owner.commands, (std::vector<std::uint32_t>{vdata::cmUpdateScrollBars}));
  sheet.Scroll(0, 30);  // 25 rows: more than the page of 20
  EXPECT_EQ(sheet.shifts, shifts + 1);
  EXPECT_GT(sheet.repaints, repaints);
  EXPECT_EQ(owner.commands.size(), 1u);
}

TEST_F(Sheet, MarkedRows) {
  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  ASSERT_TRUE(sheet.SelRowNumber(4));
  sheet.SetRowSelection(7);
  sheet.SetRowSelection(9);
  EXPECT_TRUE(sheet.IsRowSelected(7));
  sheet.SetRowSelection(7);
  EXPECT_FALSE(sheet.IsRowSelected(7));
  EXPECT_TRUE(sheet.IsRowSelected(9));
  EXPECT_TRUE(sheet.IsRowSelected(sheet.selRow));
  sheet.CancelMultipleSelection();
  EXPECT_FALSE(sheet.IsRowSelected(9));
  EXPECT_EQ(sheet.rowSelection.count, 0u);
}

TEST_F(Sheet, QueriesAboutCells) {
  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  DWORD handle = 0, row = 0, position = 0;
  sheet.GetSelTableHandle(handle);
  EXPECT_EQ(handle, kMeasures);
  const CColumnListElem* d = sheet.ColumnAt(4);
  ASSERT_TRUE(sheet.GetPosCell(d->x + 1, 2 * sheet.rowHeight + 1, row, position));
  EXPECT_EQ(row, 3u);
  EXPECT_EQ(position, 4u);
  EXPECT_FALSE(sheet.GetPosCell(sheet.currentTable->totalWidth + 5, 0, row, position));
  EXPECT_EQ(row, 0u);
  vcore::TRect r;
  sheet.GetCellRect(3, 4, r);
  EXPECT_EQ(r.x, d->x - 1);
  EXPECT_EQ(r.y, 2 * sheet.rowHeight - 1);
  sheet.GetCellRect(3, 9, r);
  EXPECT_TRUE(vcore::IsEmpty(r));
  sheet.HideTable();
  sheet.GetSelTableHandle(handle);
  EXPECT_EQ(handle, kNoHandle);
}

TEST_F(Sheet, CopyDataCopiesTheCommonLeadingTables) {
  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  CTableListElem* measures = sheet.FindTable(kMeasures);
  measures->rowMode = rmUser;
  measures->rowDepth = 30;
  static_cast<CColumnListElem*>(measures->columns.first)->widthMode = wmUser;
  static_cast<CColumnListElem*>(measures->columns.first)->userWidth = 99;
  sheet.cellEffect = ceSunken;

  CRecordingSheet copy;
  copy.Init({0, 0, 200, 100}, 0, 5, "Sheet");
  Describe(copy);
  copy.source.pop_back();  // two tables only
  copy.CopyData(&sheet);
  ASSERT_EQ(copy.tables.count, 2u);
  EXPECT_EQ(copy.cellEffect, DWORD(ceSunken));
  CTableListElem* t = copy.FindTable(kMeasures);
  EXPECT_EQ(t->rowMode, DWORD(rmUser));
  EXPECT_EQ(t->rowDepth, 30);
  ASSERT_EQ(t->columns.count, 5u);
  EXPECT_EQ(static_cast<CColumnListElem*>(t->columns.first)->userWidth, 99);
  EXPECT_EQ(copy.currentHandle, kMeasures);
  // The copy's font is its own, made through the font's text.
  vgr::TFontInfoEx a, b;
  ASSERT_TRUE(vgr::GetFontInfoEx(sheet.SheetFont(), a));
  ASSERT_TRUE(vgr::GetFontInfoEx(copy.SheetFont(), b));
  EXPECT_STREQ(a.FaceName, b.FaceName);
  EXPECT_EQ(a.Height, b.Height);
  // Nothing comes from a DataView of another kind.
  vdata::CDataView other;
  copy.cellEffect = ceFlat;
  copy.CopyData(&other);
  copy.CopyData(nullptr);
  EXPECT_EQ(copy.cellEffect, DWORD(ceFlat));
  copy.Done();
}

TEST_F(Sheet, LogicalSizesAndShifts) {
  sheet.rowHeight = 20;
  vdata::TLogCoord size;
  sheet.CalcLogSize(800, 300, size);
  EXPECT_EQ(size, (vdata::TLogCoord{100, 15}));
  sheet.State |= view::sfPrinting;
  sheet.CalcLogSize(800, 300, size);
  EXPECT_EQ(size, (vdata::TLogCoord{100, 14}));
  sheet.SetEmbedded(true);
  sheet.CalcLogSize(800, 300, size);
  EXPECT_EQ(size, (vdata::TLogCoord{100, 15}));
  sheet.State &= ~view::sfPrinting;

  std::int32_t dx = 1, dy = 1;
  EXPECT_TRUE(sheet.CalcPtDiff({0, 10}, {0, 12}, dx, dy));
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, -40);
  EXPECT_FALSE(sheet.CalcPtDiff({0, 0}, {0, 16}, dx, dy));
  EXPECT_EQ(dy, 0);
  EXPECT_FALSE(sheet.CalcPtDiff({0, 0}, {51, 0}, dx, dy));
}

TEST_F(Sheet, FriendViewsComeInTheirOrder) {
  struct TCase {
    DWORD options;
    std::vector<const char*> kinds;
  } cases[] = {
      {soTitleView | soColumnHeader | soRowNumbers, {"title", "numbers", "header", "corner", "right", "bottom"}},
      {soTableTree, {"tree"}},
      {0, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.options);
    CRecordingSheet s;
    s.Init({0, 0, 400, 300}, c.options, 5, "Sheet");
    vcore::TRect rect{0, 0, 400, 300};
    std::vector<std::unique_ptr<vcore::TRect>> seen;
    std::vector<const char*> kinds;
    std::int32_t numbersTop = -1;
    for (int i = 0; i < 10; ++i) {
      view::CView* v = s.InitFriendView(rect);
      if (v == nullptr) break;
      if (v == s.titleView) kinds.push_back("title");
      else if (v == s.numberView) {
        kinds.push_back("numbers");
        numbersTop = v->Rect.y;
      } else if (v == s.columnView) {
        kinds.push_back("header");
        // The row numbers moved down by the header's height.
        EXPECT_EQ(s.numberView->Rect.y, numbersTop + v->Rect.h);
      } else if (v == s.cornerView) kinds.push_back("corner");
      else if (v == s.rightCorner) kinds.push_back("right");
      else if (v == s.bottomCorner) kinds.push_back("bottom");
      else if (v == s.tableTree) {
        kinds.push_back("tree");
        EXPECT_EQ(v->Rect.w, kTableTreeWidth);
        EXPECT_EQ(rect.x, kTableTreeWidth);
      }
    }
    EXPECT_EQ(std::vector<std::string>(kinds.begin(), kinds.end()),
              std::vector<std::string>(c.kinds.begin(), c.kinds.end()));
    if (s.columnView != nullptr) {
      EXPECT_EQ(s.columnView->Rect.w, 400 - vcore::ScrollBarSize - s.numberView->Rect.w);
      // A header is its text's height and a menu frame (2 pixels) above and below it.
      EXPECT_EQ(s.columnView->Rect.h, vgr::GetTextD(s.SheetFont()) + 4);
      EXPECT_EQ(rect.y, s.titleView->Rect.h + s.columnView->Rect.h);
      EXPECT_EQ(s.numberView->Rect.w, kPlainFriendSize);  // no table numbers its rows
      EXPECT_EQ(s.cornerView->Command, DWORD(cmSheetContextMenu));
    }
    s.DoneFriendViews();
    EXPECT_EQ(s.titleView, nullptr);
    EXPECT_EQ(s.tableTree, nullptr);
    EXPECT_EQ(s.cornerView, nullptr);
    s.Done();
  }
}

TEST_F(Sheet, TheTableTreeFollowsTheTables) {
  CRecordingSheet s;
  s.Init({0, 0, 400, 300}, soTableTree, 5, "Sheet");
  vcore::TRect rect{0, 0, 400, 300};
  ASSERT_EQ(s.InitFriendView(rect), s.tableTree);
  Describe(s);
  s.nodes.push_back({300, 999, "Sirotek"});  // its parent is not in the tree: top level
  s.SetData();
  const auto ids = [&s] {
    std::vector<DWORD> out;
    for (const vcont::CTreeViewerTreeElem* i : s.tableTree->ItemsInOrder()) out.push_back(i->Id);
    return out;
  };
  // Children in the order they came: the nodes before the tables.
  EXPECT_EQ(ids(), (std::vector<DWORD>{100, 200, kLines, kMeasures, 300, kSummary}));
  ASSERT_TRUE(s.ShowTable(kLines));
  EXPECT_EQ(s.GetSelTreeItemId(), kLines);
  s.InsertTable(kSummary, 7, kNoHandle, "Nová"_cz, nullptr, nullptr, nullptr, kDefaultColour, 0, 0, 0, 0);
  EXPECT_EQ(ids(), (std::vector<DWORD>{100, 200, kLines, kMeasures, 300, 7, kSummary}));
  s.ChangeTreeNode(7, "Jiná"_cz, nullptr, nullptr, nullptr, 0x0000FF, 5);
  EXPECT_STREQ(s.FindTable(7)->item.name, "Jiná"_cz);
  s.ChangeTreeNode(4242, "nikde", nullptr, nullptr, nullptr, 0, 0);  // not in the tree: nothing
  s.RemoveTable(kLines);
  EXPECT_EQ(ids(), (std::vector<DWORD>{100, 200, kMeasures, 300, 7, kSummary}));
  EXPECT_EQ(s.GetSelTreeItemId(), 7u);  // the table that followed is shown and chosen
  s.SetTableTreeSplitBarWidth(-1);
  EXPECT_EQ(s.tableTree->SplitBarWidth, kDefaultSplitBarWidth);
  s.DoneFriendViews();
  s.Done();
}

TEST_F(Sheet, KeptFriendViewsAreReusedByARebuild) {
  CRecordingSheet s;
  s.Init({0, 0, 400, 300}, soTableTree | soColumnHeader, 5, "Sheet");
  vdata::CDataContainer container;
  container.Init({0, 0, 400, 300}, &s);
  CTableTreePane* tree = s.tableTree;
  CColumnView* header = s.columnView;
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(header, nullptr);
  ASSERT_EQ(tree->Owner, &container);
  // A font change rebuilds the friends keeping the table tree.
  s.SetFont(vgr::FixedFont(), 0, false);
  EXPECT_EQ(s.tableTree, tree);
  EXPECT_EQ(s.tableTree->Owner, &container);
  EXPECT_NE(s.columnView, nullptr);
  EXPECT_EQ(s.columnView->Owner, &container);
  EXPECT_EQ(s.keepFriends, 0u);
  container.Done();
  s.Done();
}

TEST_F(Sheet, DocumentOperations) {
  char id[5] = {};
  char desc[80] = {};
  sheet.GetSaveId(3, id, 79, desc);
  EXPECT_EQ(std::string(id, 4), ".SHT");
  EXPECT_STREQ(desc, "Nastavení Sheet DataView (*.sht)"_cz);
  sheet.GetSaveId(3, id, 79, desc);
  EXPECT_EQ(std::memcmp(id, vdata::NilId.data(), 4), 0);
  EXPECT_STREQ(desc, "");
  EXPECT_TRUE(sheet.AbleOpen(3, ".SHT"));
  EXPECT_FALSE(sheet.AbleOpen(3, ".TXT"));
  EXPECT_FALSE(sheet.DataEmpty());

  ASSERT_TRUE(sheet.ShowTable(kMeasures));
  sheet.SetSaved(false);
  EXPECT_EQ(sheet.WinTitle, "Sheet *");
  char err[40] = "stale";
  EXPECT_FALSE(sheet.Open(259, "/data/a.sht", 39, err));
  EXPECT_STREQ(err, "");
  EXPECT_TRUE(sheet.tables.IsEmpty());
  EXPECT_EQ(sheet.currentTable, nullptr);
  EXPECT_STREQ(sheet.FileName, "/data/a.sht");
  EXPECT_STREQ(sheet.FileName2, "/data/a.sht");
  EXPECT_TRUE(sheet.DataSaved());
  EXPECT_EQ(sheet.WinTitle, "Sheet - /data/a.sht");
  EXPECT_FALSE(sheet.Save(259, "/data/b.sht", 39, err));
  EXPECT_STREQ(sheet.FileName, "/data/b.sht");
}

TEST_F(SheetTest, EntryPointsAndTheRegistry) {
  char id[4] = {0, 0, 0, 0};
  ScanOpenId(3, id);
  EXPECT_EQ(std::string(id, 4), ".SHT");
  ScanOpenId(3, id);
  EXPECT_EQ(std::memcmp(id, vdata::NilId.data(), 4), 0);
  std::memcpy(id, ".TXT", 4);
  ScanOpenId(3, id);
  EXPECT_EQ(std::string(id, 4), ".TXT");
  vdata::TStr3_ any = kSheetId;
  ScanPrependId(any);
  EXPECT_EQ(any, vdata::NilId);
  EXPECT_EQ(Version(), 1024u);
  char name[80];
  vgr::TIcon icon = nullptr;
  GetDataViewInfo(79, name, icon);
  EXPECT_STREQ(name, "Sheet");
  EXPECT_NE(icon, nullptr);

  // The registry of the run directory lists the library and makes an
  // empty sheet.
  ASSERT_NE(vdata::DataViewBase, nullptr);
  vdata::DataViewBase->Scan(QK_RUN_DIR);
  ASSERT_TRUE(vdata::DataViewBase->DataViewExists(".SHT"));
  vdata::CDataView* view = vdata::DataViewBase->InitDataView(".SHT");
  auto* s = dynamic_cast<CSheetDataView*>(view);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Rect.w, 640);
  EXPECT_EQ(s->Rect.h, 480);
  EXPECT_EQ(s->options, 0u);
  EXPECT_STREQ(s->caption, "Sheet");
  EXPECT_EQ(s->GetDataId(), kSheetId);
  s->SetData();
  EXPECT_TRUE(s->tables.IsEmpty());
  EXPECT_FALSE(s->ShowTable(1));
  EXPECT_FALSE(s->CreateTableColumnsList(1));
  EXPECT_EQ(s->currentHandle, kNoHandle);
  EXPECT_EQ(s->cellEffect, DWORD(ceFlat));
  EXPECT_EQ(s->drawFlags, 3u);
  EXPECT_STREQ(s->tableMask, "*");
  EXPECT_EQ(s->treeHeight, -1);
  EXPECT_EQ(s->gc->Font, vcore::GCArray(27)->Font);
  EXPECT_EQ(s->gc->InkColor, s->gc->TShadow);
  vdata::DoneDataView(view);
}

}  // namespace dv_leaf::test

namespace dv_leaf::test {

// The pane's tree viewer: below the title bar when there is one, its
// commands and Tab going to the sheet, and the split bar dragged wider.
TEST_F(Sheet, TheTreePaneHandsItsTreesChoicesToTheSheetAndItsSplitBarIsDragged) {
  for (const bool title : {false, true}) {
    CRecordingSheet s;
    s.Init({0, 0, 400, 300}, soTableTree | soColumnHeader | soRowNumbers | (title ? DWORD(soTreeTitle) : 0u), 5,
           "Sheet");
    vdata::CDataContainer container;
    container.Init({0, 0, 400, 300}, &s);
    Describe(s);
    s.SetData();
    CTableTreePane* pane = s.tableTree;
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->Tree, nullptr);
    EXPECT_EQ(pane->Tree->Owner, pane);
    EXPECT_EQ(pane->Tree->Rect.y, pane->TitleHeight);
    EXPECT_EQ(pane->TitleHeight > 0, title);
    EXPECT_EQ(pane->Tree->Rect.w, pane->Rect.w - pane->SplitBarWidth);
    // The tree's lines take the line colour of its context.
    vcont::TTreeParameters p;
    pane->Tree->FillParameters(p);
    EXPECT_NE(p.Words[vcont::tpOptions] & vcont::tpoOwnLineColours, 0u);
    EXPECT_EQ(p.Words[vcont::tpLineColour], pane->Tree->GetPGContext(pane->Tree->GCKind)->InkColor);

    // A nested table chosen in the tree is shown; 74 and 93 are told.
    vcont::CTreeViewerTreeElem* lines = pane->Tree->GetElementOfId(kLines);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->Level(), 2);
    s.Take();
    pane->Tree->SelectItem(lines, true);
    EXPECT_EQ(s.currentHandle, kLines);
    pane->Tree->Report(vcont::tcSelectionConfirmed);
    pane->Tree->Report(vcont::tcContextClick);
    std::vector<std::string> notes;
    for (const std::string& c : s.Take())
      if (c.rfind("Notify", 0) == 0) notes.push_back(c);
    // (0: the table shown)
    EXPECT_EQ(notes,
              (std::vector<std::string>{"Notify 8 2 0 0", "Notify 0 2 0 0", "Notify 9 2 0 0", "Notify 10 2 0 0"}));
    vcore::TRect r;
    s.GetTreeItemRect(kLines, vcont::CTreeViewerPane::erRow, r);
    EXPECT_GE(r.y, pane->TitleHeight);
    EXPECT_GT(r.h, 0);

    // Tab from the tree makes the sheet the selected view.
    pane->Tree->Select();
    vcore::TEvent tab;
    tab.Kind = vcore::evKeyDown;
    tab.Code = vcore::MakeKeyCode(vcore::VK_TAB, '\t');
    pane->ReceiveEvent(&tab);
    EXPECT_EQ(tab.Kind, 0u);
    EXPECT_TRUE(s.IsSelected());

    // The split bar dragged 40 pixels right: the pane grows, the friends are
    // laid out again with the same tree, header and numbers.
    CColumnView* header = s.columnView;
    CNumberView* numbers = s.numberView;
    const std::int32_t width = pane->Rect.w;
    const auto mouse = [&](std::uint32_t kind, std::int32_t x) {
      vcore::TEvent e;
      e.Kind = kind;
      e.Code = std::uint32_t(x);
      e.Y = 20;
      e.Info = vcore::mbLeft;
      pane->ReceiveEvent(&e);
    };
    const std::int32_t grab = pane->SplitBarRect.x + 2;
    mouse(vcore::evMouseDown, grab);
    mouse(vcore::evMouseMove, grab + 40);
    mouse(vcore::evMouseUp, grab + 40);
    EXPECT_EQ(s.tableTree, pane);
    EXPECT_EQ(pane->Rect.w, width + 40);
    EXPECT_EQ(pane->SplitBarRect.x, width + 40 - pane->SplitBarWidth);
    EXPECT_EQ(s.columnView, header);
    EXPECT_EQ(s.numberView, numbers);
    EXPECT_EQ(pane->Owner, &container);
    EXPECT_EQ(header->Rect.x, numbers->Rect.x + numbers->Rect.w);
    EXPECT_GE(numbers->Rect.x, pane->Rect.x + pane->Rect.w);
    container.Done();
    s.Done();
  }
}

}  // namespace dv_leaf::test
