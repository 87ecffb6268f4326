// The header views of a table window, driven by real mouse input through
// the window: their layout around the cells, a border dragged to a new
// width or height (for every column of a block of whole columns, never
// narrower than one pixel, past a hidden column), whole columns and rows
// marked by a click (the tool box and edit line showing the block) and
// extended with Shift, and a view that is not
// editable taking no clicks.
#include <gtest/gtest.h>

#include <chrono>

#include "dv_grid/editline.h"
#include "dv_grid/headview.h"
#include "dv_grid/smallviews.h"
#include "dv_grid/texts.h"
#include "grid_test.h"
#include "tableview_edit_fixture.h"

namespace dv_grid_edit {

namespace {

class TableHeads : public TableEdit {
 protected:
  void SetUp() override {
    TableEdit::SetUp();
    cols_ = dynamic_cast<dv_grid::CHeadView*>(v_->PColHead);
    rows_ = dynamic_cast<dv_grid::CHeadView*>(v_->PRowHead);
    ASSERT_NE(cols_, nullptr);
    ASSERT_NE(rows_, nullptr);
  }
  // A point of a header in the window's coordinates.
  static TPt In(view::CView* head, std::int32_t x, std::int32_t y) {
    std::int32_t px = 0, py = 0;
    head->PosInTop(px, py);
    return {px + x, py + y};
  }
  // The right edge of a column in the column header.
  std::int32_t ColEdge(std::int32_t col) {
    return v_->GetXPos(col) - v_->VGridWidth + v_->ColSize.GetSize(std::uint32_t(col));
  }
  std::int32_t RowEdge(std::int32_t row) {
    return v_->GetYPos(row) - v_->HGridWidth + v_->RowSize.GetSize(std::uint32_t(row));
  }
  // A drag in a header from one point to another, through a point between.
  void HeadDrag(view::CView* head, TPt from, TPt to, std::uint32_t mods = 0) {
    const TPt a = In(head, from.x, from.y), b = In(head, to.x, to.y);
    const TPt mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    Script([this, a, mods] { vtest::MousePress(win_, a.x, a.y, vcore::mbLeft, mods); },
           {[this, mid, mods] { vtest::MouseMove(win_, mid.x, mid.y, vcore::mbLeft, mods); },
            [this, b, mods] { vtest::MouseMove(win_, b.x, b.y, vcore::mbLeft, mods); },
            [this, b, mods] { vtest::MouseRelease(win_, b.x, b.y, vcore::mbLeft, mods); }});
  }
  // A click inside a header (the press runs the marking loop).
  void HeadClick(view::CView* head, TPt at, std::uint32_t mods = 0) {
    const TPt a = In(head, at.x, at.y);
    Script([this, a, mods] { vtest::MousePress(win_, a.x, a.y, vcore::mbLeft, mods); },
           {[this, a, mods] { vtest::MouseRelease(win_, a.x, a.y, vcore::mbLeft, mods); }});
  }
  std::int32_t Width(std::int32_t col) { return v_->ColSize.GetSize(std::uint32_t(col)); }
  dv_grid::CHeadView* cols_ = nullptr;
  dv_grid::CHeadView* rows_ = nullptr;
};

TEST_F(TableHeads, TheHeadersAndCornersLieAroundTheCells) {
  const vcore::TRect& c = cols_->Rect;
  const vcore::TRect& r = rows_->Rect;
  EXPECT_TRUE(cols_->Horizontal());
  EXPECT_FALSE(rows_->Horizontal());
  EXPECT_EQ(c.h, v_->ColHeadHeight);
  EXPECT_EQ(r.w, v_->RowHeadWidth);
  EXPECT_EQ(c.x, r.x + r.w);
  EXPECT_EQ(r.y, c.y + c.h);
  // The cells start where the headers end.
  std::int32_t hx = 0, hy = 0, vx = 0, vy = 0;
  cols_->PosInTop(hx, hy);
  v_->PosInTop(vx, vy);
  EXPECT_EQ(vx, hx);
  rows_->PosInTop(hx, hy);
  EXPECT_EQ(vy, hy);
  auto* corner = dynamic_cast<sw_dlg::CCornerView*>(v_->PCornerView);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->Rect.x, r.x);
  EXPECT_EQ(corner->Rect.y, c.y);
  EXPECT_EQ(corner->Notify, v_);
  auto* right = dynamic_cast<sw_dlg::CCornerView*>(v_->PHScrollCorner);
  auto* below = dynamic_cast<sw_dlg::CCornerView*>(v_->PVScrollCorner);
  ASSERT_NE(right, nullptr);
  ASSERT_NE(below, nullptr);
  EXPECT_EQ(right->Rect.x, c.x + c.w);
  EXPECT_EQ(right->Kind, sw_dlg::ckRightOfColumns);
  EXPECT_EQ(below->Rect.y, r.y + r.h);
  EXPECT_EQ(below->Kind, sw_dlg::ckBelowRows);
  // All made: no further friend.
  vcore::TRect rest{0, 0, 100, 100};
  EXPECT_EQ(v_->InitFriendView(rest), nullptr);
  // An embedded table gets none.
  CTableView embedded;
  embedded.Init(100, 20, {0, 0, 300, 200});
  embedded.SetEmbedded(true);
  vcore::TRect room{0, 0, 300, 200};
  EXPECT_EQ(embedded.InitFriendView(room), nullptr);
  EXPECT_EQ(room.w, 300);
  embedded.SetEmbedded(false);
  EXPECT_NE(embedded.InitFriendView(room), nullptr);
  EXPECT_LT(room.h, 200);
  embedded.DoneFriendViews();
  embedded.Done();
}

TEST_F(TableHeads, ABorderDraggedGivesANewWidthAndHeightNeverBelowOnePixel) {
  const std::int32_t w1 = Width(1);
  std::int32_t edge = ColEdge(1);
  HeadDrag(cols_, {edge, 5}, {edge + 30, 5});
  EXPECT_EQ(Width(1), w1 + 30);
  EXPECT_EQ(Width(2), w1);
  EXPECT_FALSE(v_->Saved);
  // Far left of the column's own left edge: one pixel wide.
  edge = ColEdge(1);
  HeadDrag(cols_, {edge - 1, 5}, {edge - 200, 5});
  EXPECT_EQ(Width(1), 1);
  // Rows alike; a press beside the border drags the border itself.
  const std::int32_t h2 = v_->RowSize.GetSize(2);
  const std::int32_t bottom = RowEdge(2);
  HeadDrag(rows_, {5, bottom + 2}, {5, bottom + 12});
  EXPECT_EQ(v_->RowSize.GetSize(2), h2 + 12);
  // The shown layer's sizes go into the file and come back with it.
  gridtest::TFolder folder("dv_grid_heads");
  const std::string file = folder.Path("sized.tbw");
  char err[81] = {};
  ASSERT_TRUE(v_->Save(std::uint32_t(file.size()) - 1, file.c_str(), 80, err)) << err;
  CTableView back;
  back.Init(8192, 256, {0, 0, 300, 200});
  ASSERT_TRUE(back.Open(std::uint32_t(file.size()) - 1, file.c_str(), 80, err)) << err;
  EXPECT_EQ(back.ColSize.GetSize(1), 1);
  EXPECT_EQ(back.ColSize.GetSize(2), w1);
  EXPECT_EQ(back.RowSize.GetSize(2), h2 + 12);
  back.Done();
}

TEST_F(TableHeads, AHiddenColumnHandsItsBorderToTheColumnBefore) {
  HideCol(2);
  Resize();
  const std::int32_t w1 = Width(1);
  const std::int32_t edge = ColEdge(1);
  std::int32_t found = 0;
  EXPECT_EQ(cols_->HitBorder(edge, found), 1);
  HeadDrag(cols_, {edge, 5}, {edge + 8, 5});
  EXPECT_EQ(Width(1), w1 + 8);
  EXPECT_EQ(Width(2), 0);
  EXPECT_TRUE(v_->ColSize.InBS(2, sw_dlg::ebHidden));
}

TEST_F(TableHeads, WholeColumnsAndRowsAreMarkedAndABlockOfThemWidensTogether) {
  const std::int32_t w = Width(1);
  HeadClick(cols_, {v_->GetXPos(1) + w / 2, 5});
  EXPECT_TRUE(v_->State & dv_grid::stMarkCols);
  ASSERT_EQ(Areas().size(), 1u);
  EXPECT_EQ(Areas()[0], (std::vector<std::int32_t>{0, 1, v_->Rows - 1, 1}));
  // Shift extends the block to D.
  HeadClick(cols_, {v_->GetXPos(3) + w / 2, 5}, vcore::kcShift);
  ASSERT_EQ(Areas().size(), 1u);
  EXPECT_EQ(Areas()[0], (std::vector<std::int32_t>{0, 1, v_->Rows - 1, 3}));
  const std::int32_t edge = ColEdge(2);
  HeadDrag(cols_, {edge, 5}, {edge + 20, 5});
  for (std::int32_t c = 1; c <= 3; ++c) EXPECT_EQ(Width(c), w + 20) << c;
  EXPECT_EQ(Width(0), w);
  EXPECT_EQ(Width(4), w);
  // Dragging over the row header marks rows 2 to 4.
  const std::int32_t h = v_->RowSize.GetSize(2);
  HeadDrag(rows_, {5, v_->GetYPos(2) + h / 2}, {5, v_->GetYPos(4) + h / 2});
  EXPECT_TRUE(v_->State & dv_grid::stMarkRows);
  EXPECT_FALSE(v_->State & dv_grid::stMarkCols);
  ASSERT_FALSE(Areas().empty());
  EXPECT_EQ(Areas()[0], (std::vector<std::int32_t>{2, 0, 4, v_->Cols - 1}));
}

// A plain click on a header marks the whole row (column) as a block: the
// tool box's Cut and Copy come on (the table holds data) and the edit
// line's label shows the block's size while the block stays marked.
TEST_F(TableHeads, AClickOnAHeaderShowsTheBlockInTheToolBox) {
  ASSERT_NE(v_->PToolBox, nullptr);
  ASSERT_NE(v_->PEditLine, nullptr);
  Formula(0, 0, "1");
  const std::int32_t h = v_->RowSize.GetSize(2), w = Width(1);
  const struct {
    view::CView* head;
    TPt at;
    std::string label;
  } cases[] = {
      {v_->PRowHead, {5, v_->GetYPos(2) + h / 2}, "  1" + std::string(dv_grid_::_Rx) + std::to_string(v_->Cols) + "S"},
      {v_->PColHead, {v_->GetXPos(1) + w / 2, 5}, "  " + std::to_string(v_->Rows) + dv_grid_::_Rx + "1S"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    v_->PToolBox->Disable(dv_grid::cmCut);
    v_->PToolBox->Disable(dv_grid::cmCopy);
    HeadClick(c.head, c.at);
    EXPECT_TRUE(v_->PToolBox->IsEnabled(dv_grid::cmCut));
    EXPECT_TRUE(v_->PToolBox->IsEnabled(dv_grid::cmCopy));
    EXPECT_EQ(v_->PEditLine->Label(), c.label);
  }
}

// Marking whole columns (rows) with the pointer held past the header's
// end scrolls the table on, column by column, and marks up to the column
// brought in.
TEST_F(TableHeads, AMarkingDragHeldPastTheHeadersEndScrollsTheTable) {
  struct TCase {
    const char* what;
    dv_grid::CHeadView* head;
    bool columns;
  } cases[] = {{"columns", cols_, true}, {"rows", rows_, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t firstShown = c.columns ? v_->LogPos.x : v_->LogPos.y;
    const std::int32_t lastShown = firstShown + (c.columns ? v_->LogSize.x : v_->LogSize.y);
    const TPt at = c.columns ? TPt{v_->GetXPos(1) + 5, 5} : TPt{5, v_->GetYPos(1) + 5};
    const TPt past = c.columns ? TPt{c.head->Rect.w + 10, 5} : TPt{5, c.head->Rect.h + 10};
    const TPt a = In(c.head, at.x, at.y), mid = In(c.head, at.x + (c.columns ? 8 : 0), at.y + (c.columns ? 0 : 8)),
              b = In(c.head, past.x, past.y);
    auto scrolled = [&] { return (c.columns ? v_->LogPos.x : v_->LogPos.y) > firstShown + 1; };
    // The release waits, held past the end, until the table has scrolled
    // on (or a bounded time has passed).
    int moved = 0;
    bool done = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    vtest::RunWithSteps(
        [&] {
          vtest::MousePress(win_, a.x, a.y, vcore::mbLeft);
          vtest::PumpUntil([&done] { return done; }, 10000);
        },
        {[&] { vtest::MouseMove(win_, mid.x, mid.y, vcore::mbLeft), ++moved; },
         [&] { vtest::MouseMove(win_, b.x, b.y, vcore::mbLeft), ++moved; },
         [&] { vtest::MouseRelease(win_, b.x, b.y, vcore::mbLeft); },
         [&done] { done = true; }},
        [&] { return moved < 2 || scrolled() || std::chrono::steady_clock::now() > until; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(scrolled());
    ASSERT_FALSE(Areas().empty());
    const std::vector<std::int32_t> area = Areas()[0];
    // From the pressed one to one past those shown at the start.
    EXPECT_EQ(c.columns ? area[1] : area[0], 1);
    EXPECT_GT(c.columns ? area[3] : area[2], lastShown);
    EXPECT_EQ(c.columns ? area[0] : area[1], 0) << "whole columns (rows)";
    v_->SetLogPos(0, 0);
  }
}

TEST_F(TableHeads, AViewThatIsNotEditableTakesNoHeaderClicks) {
  v_->SetEditable(false);
  const std::int32_t w = Width(1);
  const std::int32_t edge = ColEdge(1);
  const TPt a = In(cols_, edge, 5), b = In(cols_, edge + 30, 5);
  vtest::MousePress(win_, a.x, a.y);
  vtest::MouseMove(win_, b.x, b.y, vcore::mbLeft);
  vtest::MouseRelease(win_, b.x, b.y);
  EXPECT_EQ(Width(1), w);
  const TPt mid = In(cols_, v_->GetXPos(3) + w / 2, 5);
  vtest::Click(win_, mid.x, mid.y);
  EXPECT_TRUE(Areas().empty());
  EXPECT_FALSE(v_->State & dv_grid::stMarkCols);
}

// A table that keeps the commands its headers hand it.
class CCommandTaker : public CTableView {
 public:
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind & dv_grid::evCommands) codes.push_back(event->Code);
  }
  std::vector<std::uint32_t> codes;
};

TEST(TableHeadCommands, TheFrameworkCommandsReachTheTableAlsoWhenItIsNotEditable) {
  ASSERT_TRUE(gridtest::StartViews("dv_grid_head_commands"));
  for (const bool editable : {false, true}) {
    SCOPED_TRACE(editable);
    CCommandTaker table;
    table.Init(100, 20, {0, 0, 300, 200});
    table.SetEditable(editable);
    dv_grid::CHeadView head;
    head.Init({0, 0, 300, 17}, &table, true);
    for (const std::uint32_t code : {dv_grid::cmTakeOutDataView, dv_grid::cmPutBackDataView, dv_grid::cmShowStatusBar,
                                     dv_grid::cmShowToolBox, dv_grid::cmUndo}) {
      vcore::TEvent e;
      e.Kind = dv_grid::evCommand;
      e.Code = code;
      head.ReceiveEvent(&e);
    }
    EXPECT_EQ(table.codes, (std::vector<std::uint32_t>{dv_grid::cmTakeOutDataView, dv_grid::cmPutBackDataView,
                                                       dv_grid::cmShowStatusBar, dv_grid::cmShowToolBox}));
    head.Done();
    table.Done();
  }
}

}  // namespace

}  // namespace dv_grid_edit
