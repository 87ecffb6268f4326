// The table view's picture painted offscreen and compared with goldens:
// texts running over their neighbours, the layout modes, borders, grids
// with page breaks, the marks, formula results; and the repaint proofs:
// marks drawn twice restore the pixels, a shifted picture with its strip
// equals a full repaint, a repainted cell clears what its old text
// covered (also when a procedure writes the cell through the host), a
// text from a scrolled-out cell, the typed entry's end, the block's frame
// after the editable state changed and after a new document.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>

#include "tableview_window.h"

namespace dv_grid_picture {

namespace {

class TablePicture : public TableWindow {
 protected:
  // Texts have a little slack between font builds.
  void Expect(const std::string& name, const QImage& img) { ExpectGolden("dv_grid_" + name, img, 48, 0.004); }
};

TEST_F(TablePicture, TextsRunOverEmptyNeighboursUpToTheFirstValue) {
  // Row 0: a left text over empty cells, stopped by a number.
  Text(0, 0, "A left text that runs over its neighbours");
  Number(0, 4, 42);
  // Row 1: a centred text over both sides; row 2: a right text running left.
  Text(1, 3, "centred over both sides", jCenter);
  Text(2, 4, "a right text runs to the left", jRight);
  // Row 3: a hidden column (2) is run over.
  HideCol(2);
  Text(3, 0, "over a hidden column too");
  // Row 4: a neighbour with a value stops the run at once.
  Text(4, 0, "stopped by B5");
  Number(4, 1, 7);
  // Row 5: a number too wide shows asterisks, a logical value is cut.
  Number(5, 0, 123456789012.0);
  Logical(5, 1, true, jLeft);
  // Row 6: a leading apostrophe is not shown; a text without a
  // justification bit is laid out left.
  Text(6, 0, "'123 as text");
  Text(6, 3, "no bits", 0);
  // Row 7: the right text that cannot run shows its end.
  Number(7, 3, 1);
  Text(7, 4, "0123456789abcdefghij", jRight);
  Resize();
  Expect("overflow", Picture());
}

TEST_F(TablePicture, AScrolledTextIsCutAtTheTitleEdge) {
  Titles(1, 0);
  Text(1, 2, "a long text of column C reaching left", jRight);
  Text(2, 0, "a title text stays in the titles");
  v_->NewLogPos({2, 0});
  Expect("title_cut", Picture());
}

TEST_F(TablePicture, SeveralLinesStackedUpAndDownInEachVerticalMode) {
  for (std::int32_t r = 0; r < 3; ++r) v_->RowSize.SetSize(std::uint32_t(r), 70);
  const std::uint32_t vertical[3] = {0, jMiddle, jBottom};
  for (std::int32_t r = 0; r < 3; ++r) {
    Text(r, 0, "several lines of text wrapped", jLines | jLeft | vertical[r]);
    Text(r, 1, "ABC", jStacked | jCenter | vertical[r]);
    Text(r, 2, "upwards", jUp | vertical[r]);
    Text(r, 3, "down", jDown | vertical[r]);
    Number(r, 4, 12.5, jStacked | vertical[r]);
    Number(r, 5, 3.25, jRight | vertical[r]);
  }
  Resize();
  Expect("modes", Picture());
}

TEST_F(TablePicture, SingleAndDoubleBordersJoinAtTheirCorners) {
  for (std::int32_t r = 0; r < 8; ++r) v_->RowSize.SetSize(std::uint32_t(r), 28);
  // B2: single borders of widths 1 and 2.
  Border(1, 1, dv_grid::bsTop, 1);
  Border(1, 1, dv_grid::bsBottom, 2);
  Border(1, 1, dv_grid::bsLeft, 1);
  Border(1, 1, dv_grid::bsRight, 2, false, false, 0x0000FF);
  // D2: double top and left, single right: the second top line starts
  // two pixels in and ends one short of the right edge.
  Border(1, 3, dv_grid::bsTop, 1, true);
  Border(1, 3, dv_grid::bsLeft, 1, true);
  Border(1, 3, dv_grid::bsRight, 1);
  // B4: a double bottom with the corner join meeting a double right with
  // the join: the corner square is filled.
  Border(3, 1, dv_grid::bsBottom, 2, true, true);
  Border(3, 1, dv_grid::bsRight, 2, true, true);
  Border(3, 1, dv_grid::bsTop, 1, true);
  Border(3, 1, dv_grid::bsLeft, 1, true);
  // D4: width 0 draws nothing, double or not; the right border without
  // the join runs the cell's full height.
  Border(3, 3, dv_grid::bsTop, 0, true);
  Border(3, 3, dv_grid::bsLeft, 0, true);
  Border(3, 3, dv_grid::bsBottom, 1, true);
  Border(3, 3, dv_grid::bsRight, 1);
  // A text over B6..D6 with borders: one frame round the run.
  Text(5, 1, "a bordered text over three cells");
  for (std::uint32_t side : {dv_grid::bsTop, dv_grid::bsBottom, dv_grid::bsLeft, dv_grid::bsRight})
    for (std::int32_t c = 1; c <= 3; ++c) Border(5, c, side, 1);
  Grids(false);
  Resize();
  Expect("borders", Picture());
}

TEST_F(TablePicture, HiddenAndColouredGridsWithAutomaticAndUserBreaks) {
  v_->PageBreaks = 1;
  v_->ColSize.SetBit(1, sw_dlg::ebAutoBreak);
  v_->ColSize.SetBit(3, sw_dlg::ebUserBreak);
  v_->RowSize.SetBit(2, sw_dlg::ebAutoBreak);
  v_->RowSize.SetBit(5, sw_dlg::ebUserBreak);
  Text(2, 0, "hidden grid");
  Grids(false);
  Resize();
  const QImage hidden = Picture();
  Expect("grid_hidden", hidden);
  // Only the break lines are drawn: the automatic ones dotted, the user
  // ones solid, both red.
  const QRgb red = qRgb(255, 0, 0);
  std::int32_t userX = v_->GetXPos(4) - 1;
  const std::int32_t autoX = v_->GetXPos(2) - 1;
  int solid = 0, dotted = 0;
  for (int y = 0; y < 100; ++y) {
    solid += Px(hidden, userX, y) == red;
    dotted += Px(hidden, autoX, y) == red;
  }
  EXPECT_EQ(100, solid);
  EXPECT_GT(dotted, 20);
  EXPECT_LT(dotted, 80);
  EXPECT_EQ(Px(hidden, 30, 10), qRgb(255, 255, 255));  // no grid line
  // A vertical grid coloured red makes the breaks blue in both directions.
  Grids(true, 0x0000FF);
  Resize();
  const QImage coloured = Picture();
  userX = v_->GetXPos(4) - 1;
  Expect("grid_coloured", coloured);
  EXPECT_EQ(Px(coloured, userX, 40), qRgb(0, 0, 255));
  EXPECT_EQ(Px(coloured, 30, v_->GetYPos(6) - 1), qRgb(0, 0, 255));
  EXPECT_EQ(Px(coloured, v_->GetXPos(6) - 1, 40), red);
}

TEST_F(TablePicture, TheMarkedBlockTheInvertedCellsAndThePrintArea) {
  for (std::int32_t r = 0; r < 8; ++r) Number(r, r % 4, r + 0.5);
  // The block C3:E6 with its frame and fill handle, the cells of A8:B9
  // marked, and the print area B2:F7.
  v_->SelFrom = {2, 2, 2, 2, 0, 0};
  v_->SelTo = {4, 5, 4, 5, 0, 0};
  sw_dlg::TTableArea marked;
  sw_dlg::MakeTArea(marked, 7, 0, 8, 1);
  v_->SelectAreas.AddArea(marked);
  v_->PrintAreaSet = 1;
  sw_dlg::MakeTArea(v_->PrintArea, 1, 1, 6, 5);
  const QImage img = Picture();
  Expect("marks", img);
  // Removing the block frame and putting it back restores every pixel;
  // so does toggling the print frame twice.
  v_->PaintViewSelectBorder(false);
  const QImage without = Grab();
  EXPECT_FALSE(vtest::SameImage(img, without));
  v_->PaintViewSelectBorder(true);
  EXPECT_TRUE(vtest::SameImage(img, Grab()));
  v_->PaintViewSelectBorder(true);  // a second show does nothing
  EXPECT_TRUE(vtest::SameImage(img, Grab()));
  v_->PaintViewPrintBorder();
  EXPECT_FALSE(vtest::SameImage(img, Grab()));
  v_->PaintViewPrintBorder();
  EXPECT_TRUE(vtest::SameImage(img, Grab()));
  // A read-only view draws the frame dotted.
  v_->Editable = false;
  Expect("marks_read_only", Picture());
}

// The block's frame is solid in an editable view and dotted in a
// read-only one: changing the editable state redraws the frame at once, and
// a new document shows its empty cells with the frame on A1. Each time the
// window shows what a whole paint would.
TEST_F(TablePicture, TheBlockFrameFollowsTheEditableStateAndANewDocument) {
  for (std::int32_t r = 0; r < 8; ++r) Number(r, r % 4, r + 0.5);
  v_->SelFrom = {2, 2, 2, 2, 0, 0};
  v_->SelTo = {4, 5, 4, 5, 0, 0};
  const QImage editable = Picture();
  const struct {
    const char* step;
    std::function<void()> run;
  } steps[] = {
      {"read-only", [this] { v_->SetEditable(false); }},
      {"editable again", [this] { v_->SetEditable(true); }},
      {"new document", [this] { v_->Clear(); }},
  };
  for (const auto& k : steps) {
    SCOPED_TRACE(k.step);
    k.run();
    const QImage shown = Grab();
    EXPECT_TRUE(vtest::SameImage(shown, Picture()));
  }
  EXPECT_FALSE(vtest::SameImage(editable, Grab()));
}

TEST_F(TablePicture, PartialFillHandlesAtTheTitleEdges) {
  Titles(1, 1);
  v_->NewLogPos({4, 6});
  // The block's last corner just above the first shown row (a half disc),
  // just left of the first shown column (the other half) and both (a
  // quarter).
  struct TCase {
    std::int32_t row, col;
    const char* name;
  };
  for (const TCase& c : {TCase{5, 5, "pie_above"}, TCase{8, 3, "pie_left"}, TCase{5, 3, "pie_corner"}}) {
    v_->SelFrom = {c.col, c.row, c.col, c.row, 0, 0};
    v_->SelTo = v_->SelFrom;
    v_->SelBorderState = 2;
    EXPECT_TRUE(v_->IsBorderPie(c.row, c.col));
    Expect(c.name, Picture());
  }
  EXPECT_EQ(4u, v_->GetTypPie(5, 3));
  EXPECT_EQ(3u, v_->GetTypPie(5, 5));
  EXPECT_EQ(2u, v_->GetTypPie(8, 3));
  EXPECT_EQ(0u, v_->GetTypPie(8, 5));
}

TEST_F(TablePicture, LogicalAndTextArrayResultsArePaintedLikeFormulaResults) {
  // The results an array formula leaves in its cells exist only as the
  // current item: each is painted where it stands.
  const QImage empty = Picture();
  struct TCase {
    std::uint8_t type;
    const char* text;  // the value's text, or the error code's
    std::uint32_t code;
    const char* shown;
  };
  const TCase cases[] = {{12, nullptr, 1, nullptr},
                         {13, "array text result", 0, "array text result"},
                         {gr_dta::ctArrayError, nullptr, 6, "#DIV"},
                         {gr_dta::ctArrayError, nullptr, 40, "#ERROR"}};
  ASSERT_TRUE(v_->InitGC());
  for (std::int32_t r = 0; r < 4; ++r) {
    const TCase& c = cases[r];
    gr_dta::TItem& item = Start(r, 0, c.type, 0);
    if (c.text != nullptr) gr_dta::SetItemText(item, c.text);
    else if (c.type == gr_dta::ctArrayError) gr_dta::SetItemCode(item, c.code);
    else item.value[0] = std::uint8_t(c.code);
    char text[256];
    bool notPlain = false, numeric = false;
    v_->ItemText(text, notPlain, numeric);
    if (c.shown != nullptr) EXPECT_STREQ(c.shown, text);
    else EXPECT_STRNE("", text);  // the logical word
    v_->PaintItem();
  }
  v_->DoneGC();
  const QImage img = Grab();
  EXPECT_FALSE(vtest::SameImage(empty, img));
  Expect("array_results", img);
}

// A table of numbers, texts and borders over more rows than the view shows.
class TableRepaint : public TablePicture {
 protected:
  void Fill(std::int32_t rows) {
    for (std::int32_t r = 0; r < rows; ++r) {
      Number(r, 0, r * 1.25);
      if (r % 3 == 0) Text(r, 1, "a text running over two cells");
      if (r % 4 == 1) Border(r, 3, dv_grid::bsBottom, 1, r % 8 == 1);
      Number(r, 5, r, jCenter);
    }
  }
};

TEST_F(TableRepaint, AShiftByOneRowWithItsStripEqualsAFullRepaint) {
  Fill(40);
  v_->SetSelect(false);  // no focus mark along the edges, which the shift would move
  // A marked block that the shift moves with the cells.
  v_->SelFrom = {1, 2, 1, 2, 0, 0};
  v_->SelTo = {3, 30, 3, 30, 0, 0};
  Picture();
  // Down by one row, then back up: each time the shifted pixels and the
  // painted strip equal the whole view painted anew.
  for (const std::int32_t step : {1, -1}) {
    const std::int32_t row = step > 0 ? v_->LogPos.y + v_->LogSize.y : v_->LogPos.y - 1;
    const std::int32_t first = v_->LogPos.y;
    v_->SetLogPos(row, 0);
    ASSERT_EQ(first + step, v_->LogPos.y);
    const QImage shifted = Grab();
    EXPECT_EQ(0, v_->ShiftY);  // the strip's paint ended the shift
    const QImage full = Picture();
    std::int64_t differ = 0;
    EXPECT_TRUE(vtest::SameImage(shifted, full, 0, 0.0, &differ)) << differ << " pixels, step " << step;

  }
}

TEST_F(TableRepaint, ARepaintedCellClearsTheCellsItsOldTextCovered) {
  Text(2, 1, "a long text that covers three more cells");
  Number(2, 5, 5);
  Picture();
  const std::int32_t r = 2 - v_->LogPos.y;
  for (std::int32_t c = 1; c <= 4; ++c) EXPECT_EQ(1u, v_->Overwrite.GetValue(r, c - v_->LogPos.x)) << c;
  EXPECT_EQ(5u, v_->Overwrite.GetValue(r, 5));
  EXPECT_EQ(sw_dlg::COverwrite::kFree, v_->Overwrite.GetValue(r, 6));
  // The text becomes short; the cell alone is repainted.
  Text(2, 1, "short");
  v_->PDTA->ReadElem(2, 1);
  v_->PaintViewItem();
  const QImage repainted = Grab();
  EXPECT_EQ(1u, v_->Overwrite.GetValue(r, 1));
  for (std::int32_t c = 2; c <= 4; ++c) EXPECT_EQ(sw_dlg::COverwrite::kFree, v_->Overwrite.GetValue(r, c)) << c;
  EXPECT_EQ(5u, v_->Overwrite.GetValue(r, 5));
  std::int64_t differ = 0;
  EXPECT_TRUE(vtest::SameImage(repainted, Picture(), 0, 0.0, &differ)) << differ << " pixels";

}

// A procedure writes a short text over a text that ran over three
// columns: the view repaints on its own what the old text covered, and the
// picture as it stands equals a full repaint and its golden.
TEST_F(TableRepaint, AHostWriteThatShrinksATextClearsAllItsColumns) {
  Text(1, 0, "a text over three columns");
  Picture();
  std::int32_t first = 0, last = 0;
  ASSERT_TRUE(v_->CalcElemCols(v_->ActualLayer, 1, 0, first, last));
  ASSERT_EQ(2, last);
  sw_expr::TValue value;
  value.type = 10;
  char shortText[256] = "x";
  value.str = shortText;
  ASSERT_TRUE(v_->PutValue(v_->ActualLayer, 1, 0, value));
  const QImage after = Grab();
  // Columns B and C of the row are as empty as those of the next row.
  const std::int32_t y1 = v_->GetYPos(1), y2 = v_->GetYPos(2), h = y2 - y1;
  const std::int32_t x = v_->GetXPos(1), w = v_->GetXPos(3) - x;
  std::int64_t differ = 0;
  EXPECT_TRUE(vtest::SameImage(after.copy(x, y1, w, h), after.copy(x, y2, w, h), 0, 0.0, &differ)) << differ;
  EXPECT_TRUE(vtest::SameImage(after, Picture(), 0, 0.0, &differ)) << differ << " pixels";
  Expect("host_shrunk_text", after);
  // Emptied by a procedure: the one column it still had is cleared too.
  value.type = 1;
  ASSERT_TRUE(v_->PutValue(v_->ActualLayer, 1, 0, value));
  EXPECT_TRUE(vtest::SameImage(Grab(), Picture(), 0, 0.0, &differ)) << differ << " pixels";
}

// An array formula that wrote its cells behind the picture's back tells
// the view, which paints them anew; the event of another layer's formula
// paints nothing and both end at the view.
TEST_F(TableRepaint, AnArrayFormulasEventRepaintsItsCells) {
  Text(1, 0, "left of the array");
  Number(1, 1, 7);
  Number(1, 2, 8);
  Picture();
  Number(1, 1, 70);
  Start(1, 2, gr_dta::ctEmpty, 0);
  Put();
  const QImage stale = Grab();
  sw_expr::CExprListElem2 other, array;
  for (sw_expr::CExprListElem2* e : {&other, &array}) {
    e->layer = v_->ActualLayer + (e == &other ? 1 : 0);
    e->row = 1, e->col = 1, e->matrixRows = 1, e->matrixCols = 2;
  }
  for (sw_expr::CExprListElem2* e : {&other, &array}) {
    vcore::TEvent ev;
    ev.Kind = sw_dta::kEventKindData;
    ev.Code = sw_expr::kEventMatrixCleared;
    ev.Data = e;
    v_->ReceiveEvent(&ev);
    EXPECT_EQ(0u, ev.Kind);
    if (e == &other) {
      EXPECT_TRUE(vtest::SameImage(stale, Grab()));
    }
  }
  const QImage after = Grab();
  const QImage full = Picture();
  EXPECT_FALSE(vtest::SameImage(stale, full));
  std::int64_t differ = 0;
  EXPECT_TRUE(vtest::SameImage(after, full, 0, 0.0, &differ)) << differ << " pixels";
}

TEST_F(TableRepaint, ATextOfAScrolledOutCellIsStillPainted) {
  Text(1, 0, "a long left text from column A running far");
  v_->NewLogPos({1, 0});
  const QImage img = Picture();
  // Column A is scrolled out; the text's rest shows in B and C.
  int dark = 0;
  for (int y = v_->GetYPos(1); y < v_->GetYPos(2) - 1; ++y)
    for (int x = 1; x < 2 * 56; ++x) dark += qGray(Px(img, x, y)) < 128;
  EXPECT_GT(dark, 30);
  Expect("scrolled_out_text", img);
}

TEST_F(TableRepaint, TheTypedEntryShowsItsEnd) {
  Picture();
  v_->PDTA->ReadElem(1, 1);
  v_->EditRect = {v_->GetXPos(1), v_->GetYPos(1), 55, 16};
  const char entry[] = "the beginning of a long entry and its END";
  v_->PutEditBuffer(std::uint32_t(sizeof entry - 1), entry);
  const QImage img = Grab();
  // Nothing outside the cell changed; its right end holds text.
  const QImage cell = img.copy(v_->EditRect.x, v_->EditRect.y, 55, 16);
  int dark = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 40; x < 55; ++x) dark += qGray(cell.pixel(x, y)) < 128;
  EXPECT_GT(dark, 5);
  EXPECT_EQ(Px(img, v_->EditRect.x + 56, v_->EditRect.y + 5), qRgb(255, 255, 255));
  Expect("edit_entry", cell);
}

TEST_F(TableRepaint, AShiftByOneColumnWithItsStripEqualsAFullRepaint) {
  Fill(20);
  v_->SetSelect(false);
  Picture();
  const std::int32_t first = v_->LogPos.x;
  v_->SetLogPos(0, v_->LogPos.x + v_->LogSize.x);
  ASSERT_EQ(first + 1, v_->LogPos.x);
  const QImage shifted = Grab();
  std::int64_t differ = 0;
  EXPECT_TRUE(vtest::SameImage(shifted, Picture(), 0, 0.0, &differ)) << differ << " pixels";
}

TEST_F(TableRepaint, TheGuideLineOfADraggedSizeGoesAwayWhenDrawnAgain) {
  Fill(10);
  const QImage before = Picture();
  v_->PaintShiftLine(40, 90, true);
  const QImage line = Grab();
  EXPECT_FALSE(vtest::SameImage(before, line));
  EXPECT_NE(Px(line, 30, 90), Px(before, 30, 90));
  v_->PaintShiftLine(40, 90, true);
  EXPECT_TRUE(vtest::SameImage(before, Grab()));
  v_->PaintShiftLine(40, 150, false);
  v_->PaintShiftLine(40, 150, false);
  EXPECT_TRUE(vtest::SameImage(before, Grab()));
}

TEST_F(TableRepaint, AFrameOfABlockLargerThanTheWindowStaysOutsideIt) {
  Fill(30);
  v_->SetSelect(false);
  v_->NewLogPos({10, 100});
  const QImage plain = Picture();
  v_->SelFrom = {0, 0, 0, 0, 0, 0};
  v_->SelTo = {60, 700, 60, 700, 0, 0};
  v_->SelBorderState = 2;
  std::int64_t differ = 0;
  EXPECT_TRUE(vtest::SameImage(plain, Picture(), 0, 0.0, &differ)) << differ << " pixels";
  EXPECT_EQ(1, v_->SelBorderState);
}

}  // namespace

}  // namespace dv_grid_picture
