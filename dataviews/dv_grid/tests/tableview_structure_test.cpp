// The table view's structure, scripted on a view made through the DataView
// registry: layers made current, inserted, deleted and exchanged with
// their cells, sizes, frames and graph ranges; rows and columns inserted
// and deleted with formulas, heights, flags, frames and graph ranges, the
// array refusal and the redo replay; widths, heights, hiding and the
// locked titles. The boxes answer through the scripted dialog runner.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dv_grid/undo.h"
#include "tableview_edit_fixture.h"
#include "tableview_frames_helpers.h"

namespace {

using dv_grid::CTableView;
using dv_grid::TCellDialog;
using dv_grid::TCellDialogRequest;

// A plain function answers the view's boxes and can hold no test state, so the script and the log
// live at namespace scope; SetUp empties both. An empty script answers Cancel.
std::function<std::uint32_t(CTableView&, TCellDialogRequest&)> structAnswer;
std::vector<TCellDialogRequest> structSeen;
std::uint32_t StructScriptedDialog(CTableView& v, TCellDialogRequest& r) {
  // The request is copied before the script changes it, so structSeen holds what the view
  // proposed: in the layer box test it shows layer 1 although the script answers 3.
  structSeen.push_back(r);
  return structAnswer ? structAnswer(v, r) : dv_grid::kDialogCancel;
}

// Puts the scripted runner under the table edit fixture and adds helpers that reach any layer.
// Rows and columns in the helpers count from 0 and layers from 1, while the positions given to
// InsertRows and InsertCols count from 1.
class TableStructure : public dv_grid_edit::TableEdit {
 protected:
  void SetUp() override {
    TableEdit::SetUp();
    structSeen.clear();
    structAnswer = nullptr;
    dv_grid::SetCellDialogRunner(&StructScriptedDialog);
    setenv("QK_MSGBOX_ANSWERS", "ok", 1);
  }
  void TearDown() override {
    dv_grid::SetCellDialogRunner(nullptr);
    structAnswer = nullptr;
    unsetenv("QK_MSGBOX_ANSWERS");
    TableEdit::TearDown();
  }
  // Hands an event straight to the view. Info carries the first operand and Y the second, as in
  // the exchange 2357 of layers 2 and 3.
  void Command(std::uint32_t code, std::uint32_t info = 0, std::int32_t y = 0) {
    vcore::TEvent e;
    e.Kind = dv_grid::evCommand;
    e.Code = code;
    e.Info = info;
    e.Y = y;
    v_->ReceiveEvent(&e);
  }
  // The table holds this many layers.
  void Layers(std::int32_t n) {
    while (v_->LayerList.GetLastIndex() < n) v_->LayerList.AppendLayer(0, "");
  }
  void NumberOn(std::int32_t layer, std::int32_t row, std::int32_t col, double value) {
    sw_dta::CDataTable& t = *v_->PDTA;
    t.SeekLayerElem(layer, row, col);
    t.GetElem();
    t.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(t.item, value);
    ASSERT_TRUE(t.PutElem());
    // The data table has one current position; it goes back to the cursor's cell so that the next
    // command does not work on the cell just written.
    t.SeekLayerElem(v_->ActualLayer, v_->ActualRow, v_->ActualCol);
  }
  // Gives -1 for an empty cell and for one that is not a number. The value is taken out of t.item
  // before the position moves back.
  double ValueOn(std::int32_t layer, std::int32_t row, std::int32_t col) {
    sw_dta::CDataTable& t = *v_->PDTA;
    const bool there = t.ReadLayerElem(layer, row, col) && t.item.type == gr_dta::ctNumber;
    const double v = there ? gr_dta::ItemReal(t.item) : -1;
    t.SeekLayerElem(v_->ActualLayer, v_->ActualRow, v_->ActualCol);
    return v;
  }
  // A graph of the registry bound to a range, embedded on the current layer.
  vdata::CDataView* Graph(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2, std::int32_t layer,
                          std::int32_t x = 30, std::int32_t y = 30) {
    // The range is bound before the graph is embedded, and its layer is independent of the layer
    // the frame lands on: a graph shown on layer 3 can draw cells of layer 2.
    vdata::CDataView* g = registry_.InitDataView(".GRA");
    if (g == nullptr) return nullptr;
    g->NewRect({0, 0, 100, 60});
    gr_dta::TGraphArea area{r1, c1, r2, c2, layer};
    gr_dta::TGraphAttach attach{v_->PDTA, &area};
    gr_dta::SendGraphEvent(g, gr_dta::kEvGraphBind, &attach);
    v_->InitDV(g, x, y);
    return g;
  }
  static gr_dta::TGraphArea Range(vdata::CDataView* g) { return dv_grid_frames::GraphRange(g); }
  static std::vector<std::int32_t> Box(const gr_dta::TGraphArea& a) {
    return {a.firstRow, a.firstCol, a.lastRow, a.lastCol, a.layer};
  }
  gr_dta::CFrameListElem* FrameOf(vdata::CDataView* dv) { return dv_grid_frames::FrameHolding(*v_, dv); }
  // A picture frame (a DataView that has no size of its own).
  vdata::CDataView* Picture(std::int32_t x, std::int32_t y) {
    vdata::CDataView* p = registry_.InitDataView(".IMG");
    if (p != nullptr) v_->InitDV(p, x, y);
    return p;
  }
};

// --- Layers -----------------------------------------------------------------------------------------

TEST_F(TableStructure, DeletingTheLastLayerMakesTheNewLastCurrentAndAnEarlierOneKeepsTheSheet) {
  Layers(4);
  for (std::int32_t l = 1; l <= 4; ++l) NumberOn(l, 0, 0, 10.0 * l);
  v_->ChangedLayer(4);
  // 2354 deletes the layer named in Info. Layer 4 is both current and last, so no layer moves into
  // its number and the view has to step back to 3.
  Command(2354, 4);
  EXPECT_EQ(v_->LayerList.GetLastIndex(), 3);
  EXPECT_EQ(v_->ActualLayer, 3);
  EXPECT_EQ(ValueOn(3, 0, 0), 30.0);
  // The sheet of layer 3 stays current under number 2 when layer 1 goes.
  Command(2354, 1);
  // Of the sheets 10, 20 and 30 the first is gone: 20 is now layer 1 and 30 layer 2. The data
  // table keeps a current layer of its own, which has to follow the view's.
  EXPECT_EQ(v_->ActualLayer, 2);
  EXPECT_EQ(ValueOn(v_->ActualLayer, 0, 0), 30.0);
  EXPECT_EQ(ValueOn(1, 0, 0), 20.0);
  EXPECT_EQ(v_->PDTA->GetActualLayer(), 2);
}

TEST_F(TableStructure, InsertingAtTheCurrentNumberMakesTheEmptyLayerCurrentAndMovesTheOldOneWhole) {
  Layers(3);
  NumberOn(2, 1, 1, 7);
  v_->ChangedLayer(2);
  v_->ColSize.SetSize(1, 81);
  vdata::CDataView* pic = Picture(20, 20);
  ASSERT_NE(pic, nullptr);
  // What the layer settings box does: the view opens the layer, the box
  // names it and tells the formula engine.
  Command(2353, 2);
  v_->LayerList.InsertLayer(2, 0, "");
  v_->Expression.InsertLayer(2);
  EXPECT_EQ(v_->LayerList.GetLastIndex(), 4);
  EXPECT_EQ(v_->ActualLayer, 2);
  EXPECT_EQ(ValueOn(2, 1, 1), -1);
  EXPECT_EQ(v_->ColSize.GetSize(1), v_->ColSize.GetSize(0));
  EXPECT_EQ(ValueOn(3, 1, 1), 7.0);
  EXPECT_EQ(FrameOf(pic)->layer, 3u);
  // The old layer's sizes went with it.
  v_->ChangedLayer(3);
  EXPECT_EQ(v_->ColSize.GetSize(1), 81);
  EXPECT_FALSE(FrameOf(pic)->frameView->IsDisabled());
}

TEST_F(TableStructure, GraphRangesFollowDeletedAndExchangedLayers) {
  Layers(4);
  v_->ChangedLayer(3);
  vdata::CDataView* onThree = Graph(1, 1, 3, 2, 2);
  ASSERT_NE(onThree, nullptr);
  v_->ChangedLayer(1);
  vdata::CDataView* onOne = Graph(0, 0, 2, 2, 3);
  // Layer 2 goes: the graph of layer 3 (now 2) shows a range of its own layer.
  Command(2354, 2);
  EXPECT_EQ(FrameOf(onThree)->layer, 2u);
  // The range already named layer 2, the one deleted; its number stays 2, now that of the old
  // layer 3. The other graph's range follows its sheet from 3 to 2.
  EXPECT_EQ(Box(Range(onThree)), (std::vector<std::int32_t>{1, 1, 3, 2, 2}));
  EXPECT_EQ(Range(onOne).layer, 2);
  // Layers 2 and 3 exchanged: frames and ranges with them.
  Command(2357, 2, 3);
  EXPECT_EQ(FrameOf(onThree)->layer, 3u);
  EXPECT_EQ(Range(onThree).layer, 3);
  EXPECT_EQ(FrameOf(onOne)->layer, 1u);
  EXPECT_EQ(Range(onOne).layer, 3);
}

TEST_F(TableStructure, TheLayerBarIsAskedToStepOnlyWhereThereIsALayer) {
  // Logs each code and stops the event. The bar is a local object, so PLayerBar is set back to
  // null before the test returns.
  struct TBar : view::CView {
    std::vector<std::uint32_t> codes;
    void ReceiveEvent(vcore::TEvent* e) override {
      codes.push_back(e->Code);
      StopEvent(e);
    }
  } bar;
  Layers(3);
  v_->PLayerBar = &bar;
  Command(dv_grid::cmPrevLayer);
  v_->ChangedLayer(3);
  bar.codes.clear();
  Command(dv_grid::cmNextLayer);
  EXPECT_TRUE(bar.codes.empty());
  Command(dv_grid::cmPrevLayer);
  v_->ChangedLayer(1);
  Command(dv_grid::cmNextLayer);
  // The list spans three calls: Prev on layer 3, the change to layer 1 and Next on layer 1.
  EXPECT_EQ(bar.codes, (std::vector<std::uint32_t>{2345, 2347, 2346}));
  v_->PLayerBar = nullptr;
}

TEST_F(TableStructure, TheLayerBoxChoiceBecomesCurrentAndThe3DQuestionOnlyActsOnYes) {
  Layers(3);
  structAnswer = [](CTableView&, TCellDialogRequest& r) {
    r.layer = 3;
    return dv_grid::kDialogOK;
  };
  Command(dv_grid::cmLayerSetup);
  ASSERT_EQ(structSeen.size(), 1u);
  EXPECT_EQ(structSeen[0].which, TCellDialog::LayerNames);
  EXPECT_EQ(structSeen[0].layer, 1);
  EXPECT_EQ(v_->ActualLayer, 3);
  MenuOf({dv_grid::cmTable3D, dv_grid::cmLayerTabs, dv_grid::cmLayerSetup});
  menu_.Check(dv_grid::cmTable3D);
  setenv("QK_MSGBOX_ANSWERS", "no", 1);
  Command(dv_grid::cmTable3D);
  EXPECT_TRUE(menu_.IsChecked(dv_grid::cmTable3D));
  setenv("QK_MSGBOX_ANSWERS", "yes", 1);
  Command(dv_grid::cmTable3D);
  EXPECT_FALSE(menu_.IsChecked(dv_grid::cmTable3D));
  EXPECT_FALSE(menu_.IsEnabled(dv_grid::cmLayerSetup));
  EXPECT_EQ(v_->Table3D, 1);
}

// --- Rows and columns ---------------------------------------------------------------------------------

TEST_F(TableStructure, InsertedRowsGetTheDefaultHeightAndTheOldRowsMoveWithTheirFlags) {
  v_->RowSize.SetSize(4, 30);
  v_->RowSize.SetBit(9, sw_dlg::ebHidden);
  v_->RowSize.SetBit(12, sw_dlg::ebUserBreak);
  Number(4, 0, 5);
  Formula(20, 0, "=A5*2");
  // Mode 9 inserts whole rows. Position 5 is row 4 counted from 0, so with a count of 2 row 4
  // moves to 6, the hidden row 9 to 11, the user break 12 to 14 and the formula 20 to 22.
  EXPECT_EQ(v_->InsertRows(9, 5, 2), 0u);
  EXPECT_EQ(v_->RowSize.GetSize(4), 17);
  EXPECT_EQ(v_->RowSize.GetSize(5), 17);
  EXPECT_EQ(v_->RowSize.GetSize(6), 30);
  EXPECT_EQ(Value(6, 0), 5.0);
  EXPECT_TRUE(v_->RowSize.InBS(11, sw_dlg::ebHidden));
  EXPECT_FALSE(v_->RowSize.InBS(9, sw_dlg::ebHidden));
  EXPECT_TRUE(v_->RowSize.InBS(14, sw_dlg::ebUserBreak));
  EXPECT_FALSE(v_->RowSize.InBS(12, sw_dlg::ebUserBreak));
  // The formula moved down and still points at its number.
  EXPECT_EQ(Value(22, 0), 10.0);
  // Undo takes the rows out again.
  CommandTo(*v_, dv_grid::cmUndo);
  EXPECT_EQ(Value(4, 0), 5.0);
  EXPECT_EQ(Value(20, 0), 10.0);
}

TEST_F(TableStructure, DeletingTheLastRowsAndColumnsLeavesDefaultSizes) {
  for (std::uint32_t r = 8188; r < 8192; ++r) v_->RowSize.SetSize(r, 40);
  v_->ColSize.SetSize(255, 90);
  v_->ColSize.SetSize(254, 90);
  // Mode 8 deletes whole rows: position 8190 with count 3 takes rows 8189 to 8191 counted from 0.
  // No rows lie below to move up, so all three get the default 17.
  EXPECT_EQ(v_->InsertRows(8, 8190, 3), 0u);
  for (std::uint32_t r = 8189; r < 8192; ++r) EXPECT_EQ(v_->RowSize.GetSize(r), 17) << r;
  EXPECT_EQ(v_->RowSize.GetSize(8188), 40);
  // Position 255 is column 254 counted from 0. Column 255 slides into its place with its 90, and
  // the freed last column takes the default 56.
  EXPECT_EQ(v_->InsertCols(8, 255, 1), 0u);
  EXPECT_EQ(v_->ColSize.GetSize(255), 56);
  EXPECT_EQ(v_->ColSize.GetSize(254), 90);
}

TEST_F(TableStructure, AnInsertInsideAnArrayIsRefusedWithOrWithoutItsMessage) {
  // SetItem takes the column first, ReadLayerElem the layer, row and column: both name B3. The
  // array entered there reaches over row 3, which is confirmed before an insert is tried.
  v_->SetItem(1, 2);
  v_->PDTA->ReadLayerElem(1, 2, 1);
  char text[dv_grid::kTextHigh + 1] = "=A1:A3*1";
  ASSERT_TRUE(v_->MakeActualItem(dv_grid::kTextHigh, text, true));
  v_->StoreActualItem();
  ASSERT_TRUE(v_->Expression.RowInPMatrix(1, 3));
  struct TCase {
    std::uint32_t mode;
    std::int32_t row;
    std::uint32_t result;
    bool message;
  };
  // Bit 31 of the mode silences the message but not the refusal. Position 4 falls inside the array
  // and gives 1; mode 11, which shifts only the cursor column's cells, gives 2.
  for (const TCase& c : {TCase{9, 4, 1, true}, TCase{9u | (1u << 31), 4, 1, false}, TCase{11, 2, 2, true}}) {
    const std::size_t before = structSeen.size();
    testing::internal::CaptureStderr();
    EXPECT_EQ(v_->InsertRows(c.mode, c.row, 1), c.result) << c.mode;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("Nelze") != std::string::npos, c.message) << c.mode << log;
    EXPECT_EQ(structSeen.size(), before);
  }
  // Nothing moved.
  EXPECT_TRUE(v_->Expression.RowInPMatrix(1, 3));
}

TEST_F(TableStructure, ShiftingAColumnsCellsMovesNoFrameHeightOrRange) {
  Number(3, 2, 8);
  Number(3, 3, 9);
  v_->RowSize.SetSize(3, 33);
  vdata::CDataView* g = Graph(2, 1, 6, 3, 1, 200, 100);
  ASSERT_NE(g, nullptr);
  // A pointer to the frame would show its numbers after the edit, so the values to compare are
  // copied out before it.
  const gr_dta::CFrameListElem before = [&] {
    gr_dta::CFrameListElem c;
    const auto* f = FrameOf(g);
    c.x = f->x, c.y = f->y, c.firstRow = f->firstRow, c.lastRow = f->lastRow;
    return c;
  }();
  v_->SetItem(2, 0);
  EXPECT_EQ(v_->InsertRows(11, 2, 2), 0u);
  EXPECT_EQ(Value(5, 2), 8.0);
  EXPECT_EQ(Value(3, 3), 9.0);
  EXPECT_EQ(v_->RowSize.GetSize(3), 33);
  EXPECT_EQ(FrameOf(g)->y, before.y);
  EXPECT_EQ(FrameOf(g)->firstRow, before.firstRow);
  EXPECT_EQ(Box(Range(g)), (std::vector<std::int32_t>{2, 1, 6, 3, 1}));
}

TEST_F(TableStructure, ARedoReplayTakesTheCountOfItsRecord) {
  Number(6, 0, 1);
  v_->SetItem(0, 3);
  // Position 4 and count 3 move row 6 to row 9. The redo has to use the same count: with 1 the
  // number would land in row 7.
  EXPECT_EQ(v_->InsertRows(9, 4, 3), 0u);
  EXPECT_EQ(Value(9, 0), 1.0);
  CommandTo(*v_, dv_grid::cmUndo);
  EXPECT_EQ(Value(6, 0), 1.0);
  CommandTo(*v_, dv_grid::cmRedo);
  EXPECT_EQ(Value(9, 0), 1.0);
  EXPECT_NE(Cell(6, 0).type, gr_dta::ctNumber);
}

TEST_F(TableStructure, AGraphRangeFollowsRowAndColumnEdits) {
  vdata::CDataView* g = Graph(1, 1, 4, 3, 1, 250, 120);
  ASSERT_NE(g, nullptr);
  struct TEdit {
    const char* what;
    bool rows;
    std::uint32_t mode;
    std::int32_t at, count;
    std::vector<std::int32_t> range;
  };
  // Each edit starts from the range the one before left. Two rows put in at row 2 stretch rows 1-4
  // to 1-6; deleting rows 4 to 8 cuts them to 1-3; deleting rows 0 to 2 leaves the old row 3 as
  // row 0.
  const TEdit edits[] = {
      {"two rows inside", true, 9, 3, 2, {1, 1, 6, 3, 1}},
      {"a column before", false, 9, 0, 1, {1, 2, 6, 4, 1}},
      {"the tail deleted", true, 8, 5, 5, {1, 2, 3, 4, 1}},
      {"rows above deleted", true, 8, 1, 3, {0, 2, 0, 4, 1}},
      {"columns after", false, 9, 8, 2, {0, 2, 0, 4, 1}},
  };
  for (const TEdit& e : edits) {
    if (e.rows) v_->InsertRows(e.mode, e.at, e.count);
    else v_->InsertCols(e.mode, e.at, e.count);
    EXPECT_EQ(Box(Range(g)), e.range) << e.what;
  }
}

TEST_F(TableStructure, TheDeleteBoxProposesTheMarkedBlockAndOKRunsTheChoice) {
  v_->SelectBlock(false, 0, 3, 1, 5, 1);
  Number(6, 0, 4);
  structAnswer = [](CTableView&, TCellDialogRequest&) { return dv_grid::kDialogOK; };
  Command(dv_grid::cmDeleteRow);
  ASSERT_EQ(structSeen.size(), 1u);
  EXPECT_EQ(structSeen[0].which, TCellDialog::InsertLine);
  EXPECT_FALSE(structSeen[0].add);
  // The marked rows 3 to 5 are proposed as position 4, counted from 1, and count 3. Deleting them
  // brings row 6 up to row 3.
  EXPECT_EQ(structSeen[0].position, 4);
  EXPECT_EQ(structSeen[0].count, 3);
  EXPECT_EQ(Value(3, 0), 4.0);
  // The shift choice moves the cursor column's cells only.
  Number(5, 1, 2);
  v_->SetItem(1, 0);
  structAnswer = [](CTableView&, TCellDialogRequest& r) {
    // Bit 1 of the mode is the shift choice. Position 2 is row 1 counted from 0, so with the
    // cursor in column 1 the number in row 5 goes to row 6 and column 0 stays.
    r.mode |= 2;
    r.position = 2;
    r.count = 1;
    return dv_grid::kDialogOK;
  };
  Command(dv_grid::cmInsertCol);
  EXPECT_EQ(structSeen.back().which, TCellDialog::InsertColumn);
  EXPECT_EQ(Value(3, 0), 4.0);
  Command(dv_grid::cmInsertRow);
  EXPECT_EQ(Value(6, 1), 2.0);
  EXPECT_EQ(Value(3, 0), 4.0);
  structAnswer = nullptr;
  Command(dv_grid::cmDeleteRow);
  EXPECT_EQ(Value(6, 1), 2.0);
}

TEST_F(TableStructure, AFrameDeletedWithItsRowsDoesNotComeBackSelected) {
  vdata::CDataView* pic = Picture(60, 60);
  ASSERT_NE(pic, nullptr);
  ASSERT_EQ(v_->PActFrame, FrameOf(pic));
  // The rows are read while the frame still exists; after the delete neither frame pointer may
  // still name it.
  const std::int32_t first = FrameOf(pic)->firstRow, last = FrameOf(pic)->lastRow;
  EXPECT_EQ(v_->InsertRows(8, first + 1, last - first + 1), 0u);
  EXPECT_EQ(v_->FrameList.Count(), 0u);
  EXPECT_EQ(v_->PActFrame, nullptr);
  EXPECT_EQ(v_->PHiddenFrame, nullptr);
}

// --- Sizes and titles -----------------------------------------------------------------------------------

TEST_F(TableStructure, ColumnWidthsStoreTheGridLineAndMoveFramesOnTheRight) {
  vdata::CDataView* pic = Picture(v_->GetXPos(6) + 4, 30);
  ASSERT_NE(pic, nullptr);
  const std::int32_t x0 = FrameOf(pic)->x;
  structAnswer = [](CTableView&, TCellDialogRequest& r) {
    // The columns come in reverse order, 5 before 3, and the view has to sort them. With the grid
    // line the 40 is stored as 41, so the frame moves left by 3 * 15 = 45.
    r.size = 40;
    r.col1 = 5;
    r.col2 = 3;
    return dv_grid::kDialogOK;
  };
  Command(dv_grid::cmColWidth);
  for (std::uint32_t c = 3; c <= 5; ++c) EXPECT_EQ(v_->ColSize.GetSize(c), 41) << c;
  EXPECT_EQ(FrameOf(pic)->x, x0 - 3 * (56 - 41));
  // The layer's packed widths hold them too.
  sw_dlg::CElemSize back;
  back.Init(256, 56, sw_dlg::kAxisColumns);
  ASSERT_TRUE(back.Unpack(v_->LayerParams.Layer(1).cols));
  EXPECT_EQ(back.GetSize(4), 41);
  // Cancel changes nothing.
  structAnswer = nullptr;
  Command(dv_grid::cmColWidth);
  EXPECT_EQ(v_->ColSize.GetSize(4), 41);
}

TEST_F(TableStructure, HidingTheCursorColumnMovesTheCursorAndHidingATitleColumnNarrowsTheTitles) {
  v_->SetItem(3, 2);
  structAnswer = [](CTableView& v, TCellDialogRequest& r) {
    if (r.which == TCellDialog::ColSize) r.col2 = v.ActualCol == 255 ? 255 : r.col1;
    return dv_grid::kDialogOK;
  };
  Command(dv_grid::cmHideCols);
  EXPECT_EQ(v_->ActualCol, 4);
  // With every column to the right hidden the cursor goes left.
  v_->SetItem(254, 2);
  // Column 255 is hidden beforehand, so when 254 goes as well nothing shown lies to the right and
  // the cursor falls back to 253.
  v_->ColSize.SetBit(255, sw_dlg::ebHidden);
  Command(dv_grid::cmHideCols);
  EXPECT_EQ(v_->ActualCol, 253);
  // A locked title column hidden: the titles get narrower.
  v_->SetItem(0, 0);
  v_->SetItem(2, 0);
  structAnswer = [](CTableView&, TCellDialogRequest& r) {
    if (r.which == TCellDialog::LockTitle) r.mode = 1;
    if (r.which == TCellDialog::ColSize) r.col1 = r.col2 = 1;
    return dv_grid::kDialogOK;
  };
  Command(dv_grid::cmLockTitles);
  ASSERT_EQ(v_->TitleCols, 2);
  const std::int32_t width = v_->TitleWidth;
  Command(dv_grid::cmHideCols);
  EXPECT_EQ(v_->TitleWidth, width - 56);
}

TEST_F(TableStructure, LockingTitlesFreezesFromTheFirstShownColumnUpToTheCursor) {
  v_->NewLogPos({1, 0});
  ASSERT_EQ(v_->LogPos.x, 1);
  v_->SetItem(3, 0);
  structAnswer = [](CTableView&, TCellDialogRequest& r) {
    r.mode = 1;
    return dv_grid::kDialogOK;
  };
  Command(dv_grid::cmLockTitles);
  EXPECT_EQ(v_->TitleCol, 1);
  // TitleCols is the column after the titles, not their count: with B shown first and the cursor
  // on D it is 3, the width covers columns 1 and 2, and scrolling starts at 3.
  EXPECT_EQ(v_->TitleCols, 3);
  EXPECT_EQ(v_->TitleWidth, 2 * 56);
  EXPECT_EQ(v_->LogPos.x, 3);
  // Unlocked: B is the first shown column again.
  structAnswer = [](CTableView&, TCellDialogRequest& r) {
    r.mode = 0;
    return dv_grid::kDialogOK;
  };
  Command(dv_grid::cmLockTitles);
  EXPECT_EQ(v_->TitleCols, 0);
  EXPECT_EQ(v_->TitleWidth, 0);
  EXPECT_EQ(v_->LogPos.x, 1);
  // The cursor in the first column locks none.
  v_->NewLogPos({0, 0});
  v_->SetItem(0, 0);
  structAnswer = [](CTableView&, TCellDialogRequest& r) {
    r.mode = 1;
    return dv_grid::kDialogOK;
  };
  Command(dv_grid::cmLockTitles);
  EXPECT_EQ(v_->TitleCols, 0);
}

TEST_F(TableStructure, RowHeightsCountRowsFromOneAndHiddenRowsMoveTheCursorDown) {
  structAnswer = [](CTableView&, TCellDialogRequest& r) {
    r.size = 24;
    // The row box counts from 1: 3 and 4 are rows 2 and 3 counted from 0. The same answer later
    // hides and shows these rows, which sends the cursor from row 2 to 4.
    r.row1 = 3;
    r.row2 = 4;
    return dv_grid::kDialogOK;
  };
  Command(dv_grid::cmRowHeight);
  EXPECT_EQ(v_->RowSize.GetSize(2), 25);
  EXPECT_EQ(v_->RowSize.GetSize(3), 25);
  EXPECT_EQ(v_->RowSize.GetSize(1), 17);
  v_->SetItem(0, 2);
  Command(dv_grid::cmHideRows);
  EXPECT_TRUE(v_->RowSize.InBS(2, sw_dlg::ebHidden));
  EXPECT_EQ(v_->ActualRow, 4);
  Command(dv_grid::cmShowRows);
  EXPECT_FALSE(v_->RowSize.InBS(3, sw_dlg::ebHidden));
}

}  // namespace
