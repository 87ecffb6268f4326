// The table view's left button with real mouse input: clicks, marking
// areas past the three-pixel square, adding and stretching areas (with
// Shift held a further press stretches again),
// scrolling back across the title columns, the fill handle's series and
// copies along the longer axis with its refusals, and the pictures after
// the drags; and recalculation: one pass, iteration to the deviation or
// the maximum, formulas that never force a pass, no run during a paste,
// the cursor cell current afterwards, and the repaint of the changed
// shown cells only.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tableview_edit_fixture.h"

namespace dv_grid_edit {

namespace {

using TAreas = std::vector<std::vector<std::int32_t>>;

class TableMouse : public TableEdit {
 protected:
  // The picture as the drag left it equals a whole repaint and its golden.
  void Expect(const std::string& name) {
    const QImage left = Inner(Grab());
    EXPECT_TRUE(vtest::SameImage(left, Inner(Picture()))) << name;
    ExpectGolden("dv_grid_" + name, left, 48, 0.004);
  }
  // The corner of the block where its fill handle sits.
  TPt Handle() {
    const sw_dlg::TTableArea b = v_->CurrentBlock();
    return {v_->GetXPos(b.lastCol) + v_->ColSize.GetSize(std::uint32_t(b.lastCol)),
            v_->GetYPos(b.lastRow) + v_->RowSize.GetSize(std::uint32_t(b.lastRow))};
  }
  void FillTo(TPt to, std::uint32_t mods = 0) {
    const TPt from = Handle();
    ASSERT_TRUE(v_->OnFillHandle(from.x, from.y));
    Script(Press(from, mods), {Move({from.x + 1, from.y + 1}, mods), Move(to, mods), Release(to, mods)});
  }
};

TEST_F(TableMouse, AClickMovesTheCursorAndLeavesNoArea) {
  v_->SelectBlock(false, 0, 0, 0, 1, 1);
  const TPt p = Mid(3, 2);
  Script(Press(p), {Release(p)});
  EXPECT_EQ(v_->ActualRow, 3);
  EXPECT_EQ(v_->ActualCol, 2);
  EXPECT_TRUE(Areas().empty());
  EXPECT_EQ(v_->CurrentBlock().lastRow, 3);
}

TEST_F(TableMouse, MarkingStartsOnlyBeyondThreePixels) {
  const TPt p = Mid(2, 2);
  Script(Press(p), {Move({p.x + 3, p.y - 3}), Release({p.x + 3, p.y - 3})});
  EXPECT_TRUE(Areas().empty());
  const TPt to = Mid(4, 3);
  Script(Press(p), {Move({p.x + 4, p.y}), Move(to), Release(to)});
  EXPECT_EQ(Areas(), (TAreas{{2, 2, 4, 3}}));
  EXPECT_EQ(v_->CurrentBlock().lastCol, 3);
  EXPECT_EQ(v_->ActualRow, 2);
  Expect("mark_drag");
}

TEST_F(TableMouse, CtrlAddsAnAreaInFrontAndShiftStretchesTheNewest) {
  StatusOf(sw_dlg::skCount);
  Number(0, 0, 1), Number(5, 3, 2);
  Drag(Mid(0, 0), Mid(1, 1));
  Drag(Mid(3, 3), Mid(5, 3), vcore::kcCtrl);
  EXPECT_EQ(Areas(), (TAreas{{3, 3, 5, 3}, {0, 0, 1, 1}}));
  EXPECT_EQ(status_.ValueText(), std::string(dv_grid_::_CountPrefix) + "2");
  // While Shift stays held the view waits for a further press, which
  // stretches the area again; the first event without Shift ends it.
  const TPt p = Mid(6, 4), wide = Mid(7, 5);
  bool waited = false;
  // The steps after the first release act only while the view waits.
  auto whileWaiting = [&](std::function<void()> step) {
    return [&waited, step] {
      if (waited) step();
    };
  };
  Script(Press(wide, vcore::kcShift),
         {Release(wide, vcore::kcShift),
          [&] {
            waited = view::MouseCapture() == v_;
            EXPECT_EQ(Areas(), (TAreas{{3, 3, 7, 5}, {0, 0, 1, 1}}));
          },
          whileWaiting(Press(p, vcore::kcShift)), whileWaiting(Release(p, vcore::kcShift)),
          whileWaiting([&] { EXPECT_EQ(view::MouseCapture(), v_) << "a Shift press and release keep the wait"; }),
          whileWaiting(Move({p.x + 20, p.y + 20}))});
  EXPECT_TRUE(waited) << "the release with Shift held ended the marking";
  EXPECT_NE(view::MouseCapture(), v_);
  EXPECT_EQ(Areas(), (TAreas{{3, 3, 6, 4}, {0, 0, 1, 1}}));
  EXPECT_EQ(v_->ActualRow, 3);
  Expect("mark_areas");
  // A plain drag starts anew.
  Drag(Mid(8, 0), Mid(8, 1));
  EXPECT_EQ(Areas(), (TAreas{{8, 0, 8, 1}}));
}

TEST_F(TableMouse, DraggingOverTheTitleColumnsScrollsBack) {
  Titles(1, 0);
  v_->NewLogPos({10, 0});
  const TPt start = Mid(2, 12);
  const TPt title = {v_->TitleWidth / 2, start.y};
  Script(Press(start), {Move({start.x - 10, start.y}), Move(title), Move({title.x + 1, title.y}),
                        Move({title.x + 2, title.y}), Release(title)});
  EXPECT_LT(v_->LogPos.x, 10);
  ASSERT_EQ(Areas().size(), 1u);
  EXPECT_LT(Areas()[0][1], 10);
  EXPECT_EQ(Areas()[0][3], 12);
}

class TableFill : public TableMouse {
 protected:
  void SetUp() override {
    TableMouse::SetUp();
    Number(0, 0, 1);
    Number(1, 0, 3);
    v_->SetItem(0, 0);
    v_->SelectBlock(false, 0, 0, 0, 1, 0);
  }
  void Undo() {
    vcore::TEvent undo;
    undo.Kind = dv_grid::evCommand;
    undo.Code = dv_grid::cmUndo;
    v_->ReceiveEvent(&undo);
  }
};

TEST_F(TableFill, TheHandleFillsASeriesByTheSourceStepAsOneUndoStep) {
  FillTo(Mid(4, 0));
  for (std::int32_t r = 0; r < 5; ++r) EXPECT_DOUBLE_EQ(Value(r, 0), 1 + 2 * r) << r;
  EXPECT_EQ(v_->CurrentBlock().lastRow, 4);
  Expect("fill_series");
  Undo();
  EXPECT_DOUBLE_EQ(Value(1, 0), 3);
  for (std::int32_t r = 2; r < 5; ++r) EXPECT_EQ(Cell(r, 0).type, gr_dta::ctEmpty) << r;
  EXPECT_TRUE(v_->PDTA->UndoEmpty());
}

TEST_F(TableFill, CtrlCopiesAndADiagonalDragStretchesTheLongerAxisOnly) {
  FillTo(Mid(4, 0), vcore::kcCtrl);
  for (std::int32_t r = 0; r < 5; ++r) EXPECT_DOUBLE_EQ(Value(r, 0), 1) << r;
  v_->SetItem(0, 0);
  FillTo(Mid(2, 4));
  EXPECT_EQ(v_->CurrentBlock().lastRow, 0);
  EXPECT_EQ(v_->CurrentBlock().lastCol, 4);
  for (std::int32_t c = 1; c < 5; ++c) EXPECT_DOUBLE_EQ(Value(0, c), 1 + c) << c;
  EXPECT_EQ(Cell(2, 4).type, gr_dta::ctEmpty);
}

TEST_F(TableFill, AFillOverAnArrayOrAProtectedCellIsRefusedAndWritesNothing) {
  v_->SetItem(0, 2);
  v_->PDTA->ReadLayerElem(1, 2, 0);
  char array[dv_grid::kTextHigh + 1] = "=A1:A2*1";
  ASSERT_TRUE(v_->MakeActualItem(dv_grid::kTextHigh, array, true));
  v_->StoreActualItem();
  ASSERT_DOUBLE_EQ(Value(3, 0), 3);
  const std::int32_t undoTop = v_->PDTA->undoTop;
  v_->SetItem(0, 0);
  v_->SelectBlock(false, 0, 0, 0, 1, 0);
  testing::internal::CaptureStderr();
  FillTo(Mid(5, 0));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("QK beep"), std::string::npos) << log;
  EXPECT_NE(log.find("Nelze změnit část pole!"), std::string::npos) << log;
  EXPECT_EQ(Cell(5, 0).type, gr_dta::ctEmpty);
  EXPECT_DOUBLE_EQ(Value(1, 0), 3);
  EXPECT_EQ(v_->PDTA->undoTop, undoTop);

  Start(0, 5, gr_dta::ctText, 0).attrib |= gr_dta::caLocked;
  gr_dta::SetItemText(v_->PDTA->item, "x");
  Put();
  ASSERT_TRUE(Cell(0, 5).attrib & gr_dta::caLocked);
  v_->SetItem(0, 0);
  v_->SelectBlock(false, 0, 0, 0, 0, 1);
  ASSERT_EQ(v_->CurrentBlock().lastCol, 1);
  testing::internal::CaptureStderr();
  FillTo(Mid(0, 6));
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("V bloku jsou buňky chráněné proti zápisu!"), std::string::npos) << log;
  EXPECT_EQ(v_->CurrentBlock().lastCol, 6);
  EXPECT_EQ(Cell(0, 6).type, gr_dta::ctEmpty);
  EXPECT_EQ(v_->PDTA->undoTop, undoTop);
}

// --- Recalculation --------------------------------------------------------------------------------

// A table view that notes the cells it repaints one by one.
class CCountingView : public CTableView {
 public:
  void PaintViewItem() override {
    painted.push_back({PDTA->GetActualRow(), PDTA->GetActualCol()});
    CTableView::PaintViewItem();
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> painted;
};

class TableRecalc : public TableEdit {
 protected:
  CTableView* MakeView() override {
    auto* v = new CCountingView;
    v->Init(8192, 256, vcore::TRect{0, 0, kW, kH});
    return v;
  }
  void TearDown() override {
    v_->PMenuBar = nullptr;
    v_->PStatusBar = nullptr;
    TableWindow::TearDown();
  }
  CCountingView& View() { return *static_cast<CCountingView*>(v_); }
  // Formulas stored without recalculating the others.
  void Formulas(std::initializer_list<std::pair<std::pair<std::int32_t, std::int32_t>, const char*>> cells) {
    v_->AutoCalc = 0;
    for (const auto& c : cells) Formula(c.first.first, c.first.second, c.second);
  }
};

TEST_F(TableRecalc, WithoutIterationOnePassWhateverTheMaximum) {
  Formulas({{{0, 0}, "=A1+1"}});
  const double start = Value(0, 0);
  for (const std::int32_t maximum : {20, 1, 3}) {
    SCOPED_TRACE(maximum);
    v_->Calculate.maxIterations = maximum;
    const double before = Value(0, 0);
    v_->Recalculate(false);
    EXPECT_DOUBLE_EQ(Value(0, 0), before + 1);
  }
  EXPECT_DOUBLE_EQ(Value(0, 0), start + 3);
}

TEST_F(TableRecalc, IterationStopsAtTheDeviationOrTheMaximum) {
  // A1 halves its distance to 10 each pass (Δ 5, 2.5, ... from 0); C1
  // counts the passes by steps too small to force one.
  Formulas({{{0, 0}, "=(A1+10)/2"}, {{0, 2}, "=C1+0.001"}});
  v_->Calculate.iterate = 1;
  struct TCase {
    std::int32_t maximum;
    std::int32_t passes;
  };
  for (const TCase& c : {TCase{20, 10}, TCase{4, 4}}) {
    SCOPED_TRACE(c.maximum);
    Number(0, 0, 0);
    Number(0, 2, 0);
    v_->Calculate.maxIterations = c.maximum;
    v_->Recalculate(false);
    EXPECT_NEAR(Value(0, 2), 0.001 * c.passes, 1e-9);
    EXPECT_DOUBLE_EQ(Value(0, 0), 10 - 10.0 / (1 << c.passes));
  }
  // Formulas that never move by more than the deviation, and a logical
  // one, make a single pass.
  Formulas({{{0, 0}, "5"}, {{1, 1}, "=C1>100"}});
  Number(0, 2, 0);
  v_->Calculate.maxIterations = 20;
  v_->Recalculate(false);
  EXPECT_NEAR(Value(0, 2), 0.001, 1e-9);
}

TEST_F(TableRecalc, NothingDuringAPasteAndTheCursorCellIsCurrentAfterwards) {
  Formulas({{{0, 0}, "=A1+1"}});
  Number(4, 4, 9);
  v_->SetItem(4, 4);
  const double before = Value(0, 0);
  v_->Options |= dv_grid::opNoClipRecalc;
  v_->Recalculate(true);
  EXPECT_DOUBLE_EQ(Value(0, 0), before);
  v_->Options &= ~dv_grid::opNoClipRecalc;
  v_->PDTA->ReadLayerElem(1, 0, 0);
  v_->Recalculate(true);
  EXPECT_DOUBLE_EQ(Value(0, 0), before + 1);
  v_->PDTA->ReadLayerElem(1, 7, 7);
  v_->Recalculate(false);
  EXPECT_EQ(v_->PDTA->GetActualRow(), 4);
  EXPECT_EQ(v_->PDTA->GetActualCol(), 4);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(v_->PDTA->item), 9);
}

TEST_F(TableRecalc, OnlyTheChangedShownCellsAreRepaintedAndThePictureIsWhole) {
  Number(0, 0, 1);
  Formulas({{{300, 1}, "=A1*3"}, {{0, 1}, "=A1*2"}, {{1, 1}, "=7"}});
  v_->SetItem(0, 0);
  v_->Recalculate(false);
  Picture();
  Number(0, 0, 4);
  v_->PDTA->ReadLayerElem(1, 0, 0);
  v_->PaintViewItem();
  View().painted.clear();
  v_->Recalculate(true);
  using TCells = std::vector<std::pair<std::int32_t, std::int32_t>>;
  EXPECT_EQ(View().painted, (TCells{{0, 1}}));
  EXPECT_DOUBLE_EQ(Value(300, 1), 12);
  const QImage after = Grab();
  const QImage whole = Picture();
  EXPECT_TRUE(vtest::SameImage(after, whole, 0, 0.0));
}

}  // namespace

}  // namespace dv_grid_edit
