// The marks drawn over the table view's cells by inversion, so that a
// second drawing removes them without repainting the cells: the frame of
// the marked block with its fill handle (whole, or cut at a title edge),
// the inverted cells of a block being marked and the frame of the print
// area; the pixel rectangle of a table area, the whole-row and
// whole-column marking, and the scrolling across the title edges while a
// block is dragged.
#include <algorithm>

#include "dv_grid/tableview.h"

namespace dv_grid {

namespace {

// Inverting with all 24 colour bits set flips each of them, so drawing the same shape twice in
// wmXor gives the pixels their old colours back.
constexpr vgr::TColor kMarkInk = 0xFFFFFF;
constexpr vgr::TColor kRestInk = 0x7F7F7F;
// How far the block frame may reach beyond the window: left and top, and
// in total beyond its width and height.
constexpr std::int32_t kFrameOutside = 5;
constexpr std::int32_t kFrameOversize = 10;
constexpr std::int32_t kSelectFrame = 2;
constexpr std::int32_t kPrintFrame = 3;
constexpr std::int32_t kHandleOuter = 3;
constexpr std::int32_t kHandleInner = 2;

// The block as a table area (first corner at the top left).
sw_dlg::TTableArea Block(const sw_dlg::TTableArea& from, const sw_dlg::TTableArea& to) {
  sw_dlg::TTableArea a;
  sw_dlg::MakeTArea(a, from.firstRow, from.firstCol, to.firstRow, to.firstCol);
  return a;
}

}  // namespace

// LogPos is the first shown cell behind the titles, and LogPos + LogSize still counts as shown.
// TitleRows and TitleCols are exclusive end indexes. With TitleRow 0, TitleRows 2 and LogPos.y 10,
// rows 4 to 6 are scrolled away and give false, while rows 1 to 6 pass because row 1 is in the
// titles.
bool CTableView::IsVisibleBorder(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  if (r1 > LogPos.y + LogSize.y || c1 > LogPos.x + LogSize.x) return false;
  if (TitleRows == 0 && r2 < LogPos.y) return false;
  const bool titleRows = TitleRows != 0, titleCols = TitleCols != 0;
  const bool inTitleRows = titleRows && ((r1 >= TitleRow && r1 < TitleRows) || (r2 >= TitleRow && r2 < TitleRows));
  const bool inTitleCols = titleCols && ((c1 >= TitleCol && c1 < TitleCols) || (c2 >= TitleCol && c2 < TitleCols));
  return (c2 >= LogPos.x || titleCols) && (!titleRows || r2 >= TitleRow) && (!titleCols || c2 >= TitleCol) &&
         (!titleRows || inTitleRows || r2 >= LogPos.y) && (!titleCols || inTitleCols || c2 >= LogPos.x);
}

namespace {

// One axis of CalcAreaSize.
void AreaAxis(const sw_dlg::CElemSize& s, std::int32_t a1, std::int32_t a2, std::int32_t titleFirst,
              std::int32_t titles, std::int32_t titleSize, std::int32_t shown, std::int32_t grid, std::int32_t& pos,
              std::int32_t& len) {
  auto dist = [&](std::int32_t a, std::int32_t b) { return s.GetAbsDist(std::uint32_t(a), std::uint32_t(b)); };
  // A span that starts in the titles may continue in the scrolled part, and the elements hidden
  // between the two add no pixels. With elements of 20 pixels, titles 0 to 1 and shown 10, the
  // span 1 to 11 gets 20 + 40 = 60 before the grid is taken off.
  if (titles != 0 && a1 >= titleFirst && a1 < titles) {
    pos = grid + dist(titleFirst, a1);
    if (a2 < titles) len = dist(a1, a2 + 1);
    else if (a2 < shown) len = dist(a1, titles);
    else len = dist(a1, titles) + dist(shown, a2 + 1);
  } else if (a1 >= shown) {
    pos = grid + titleSize + dist(shown, a1);
    len = dist(a1, a2 + 1);
  } else {
    // The span starts among the scrolled-away elements, so it is cut at the edge behind the titles
    // and only its part from shown on counts.
    pos = grid + titleSize;
    len = a2 >= shown ? dist(shown, a2 + 1) : 0;
  }
  len -= grid;
}

}  // namespace

// The rectangle is not clipped to the window: it may begin left of or above it and end far beyond,
// so callers compare it with Rect themselves. The area must have its first corner at the top left.
void CTableView::CalcAreaSize(const sw_dlg::TTableArea& area, std::int32_t& x, std::int32_t& y, std::int32_t& w,
                              std::int32_t& h) {
  AreaAxis(ColSize, area.firstCol, area.lastCol, TitleCol, TitleCols, TitleWidth, LogPos.x, VGridWidth, x, w);
  AreaAxis(RowSize, area.firstRow, area.lastRow, TitleRow, TitleRows, TitleHeight, LogPos.y, HGridWidth, y, h);
}

// --- The block frame ----------------------------------------------------------------------------

bool CTableView::IsBorderPie(std::int32_t r, std::int32_t c) {
  // The lower right corner of a cell just above or left of the scrolled part lies on that part's
  // edge, so a piece of the fill handle still shows although the block itself is out of view.
  const bool rowAbove = r == LogPos.y - 1, colLeft = c == LogPos.x - 1;
  const bool titleCol = TitleCols != 0 && c >= TitleCol && c < TitleCols;
  const bool titleRow = TitleRows != 0 && r >= TitleRow && r < TitleRows;
  if (rowAbove && (titleCol || (c >= LogPos.x - 1 && c <= LogPos.x + LogSize.x))) return true;
  return colLeft && (titleRow || (r >= LogPos.y - 1 && r <= LogPos.y + LogSize.y));
}

std::uint32_t CTableView::GetTypPie(std::int32_t r, std::int32_t c) {
  const bool rowAbove = r == LogPos.y - 1, colLeft = c == LogPos.x - 1;
  // The corner cell meets both conditions and has to be tested first, or it would get a half disc
  // instead of the quarter that Pie draws for 4.
  if (rowAbove && colLeft) return 4;
  if (rowAbove) return 3;
  if (colLeft) return 2;
  return 0;
}

void CTableView::Pie(std::int32_t x, std::int32_t y, std::uint32_t shape) {
  if (shape == 0) return;
  SetInk(kMarkInk, vgr::isSolid);
  SetWriteMode(vgr::wmXor);
  const std::int32_t radii[2] = {kHandleOuter, kHandleInner};
  for (std::int32_t r : radii) {
    switch (shape) {
      case 1: vgr::Circle(x, y, r); break;
      // Half discs split along the vertical: the right half (below to above).
      case 2: vgr::Pie(x, y, r, kHandleOuter, x, y + 1, x, y - 1); break;
      // Split along the horizontal: the lower half (right to left).
      case 3: vgr::Pie(x, y, kHandleOuter, r, x - 1, y, x + 1, y); break;
      // The quarter between below and right.
      default: vgr::Pie(x, y, r, r, x, y + 1, x + 1, y); break;
    }
  }
  SetInk(kRestInk, vgr::isSolid);
  SetWriteMode(vgr::wmPaint);
}

void CTableView::PaintSelectBorder(bool show) {
  if (Printing() || (State & stNoSelBorder) != 0) return;
  // Drawing inverts, so showing a frame that is already shown would erase it. State 1 means shown
  // and 3 hidden; a repeated request must end here.
  if (show && SelBorderState == 1) return;
  if (!show && SelBorderState == 3) return;
  // Hiding works only if the block and the scroll position are still those the frame was drawn
  // with, so hide the frame before changing SelFrom, SelTo or LogPos.
  const sw_dlg::TTableArea a = Block(SelFrom, SelTo);
  if (IsVisibleBorder(a.firstRow, a.firstCol, a.lastRow, a.lastCol)) {
    // The block starts in the titles and ends among the hidden columns, so its real corner is not
    // on screen and gets no handle. With TitleCols 2 and LogPos.x 10, columns 1 to 5 get none, but
    // 1 to 9 do, as that corner touches the first shown column.
    const bool colsHidden = TitleCols != 0 && a.firstCol < TitleCols && a.lastCol >= TitleCols &&
                            a.lastCol < LogPos.x - 1;
    const bool rowsHidden = TitleRows != 0 && a.firstRow < TitleRows && a.lastRow >= TitleRows &&
                            a.lastRow < LogPos.y - 1;
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    CalcAreaSize(a, x, y, w, h);
    if (x < Rect.w && y < Rect.h && x + w > 0 && y + h > 0) {
      // Cutting the left side keeps the right one in place: x -200 with w 300 becomes x -5 with w
      // 105, and both end at 100.
      if (x < -kFrameOutside) {
        w -= -kFrameOutside - x;
        x = -kFrameOutside;
      }
      if (y < -kFrameOutside) {
        h -= -kFrameOutside - y;
        y = -kFrameOutside;
      }
      // Even from x = -5 the cut frame still ends 5 pixels past the window, so neither a false
      // right edge nor the handle of radius 3 comes into view.
      w = std::min(w, Rect.w + kFrameOversize);
      h = std::min(h, Rect.h + kFrameOversize);
    }
    SetWriteMode(vgr::wmXor);
    SetInk(kMarkInk, Editable ? vgr::isSolid : vgr::isDot);
    Frame(x, y, w, h, kSelectFrame, a);
    if (!colsHidden && !rowsHidden) {
      SetInk(kMarkInk, vgr::isSolid);
      vgr::Circle(x + w, y + h, kHandleOuter);
      vgr::Circle(x + w, y + h, kHandleInner);
    }
    SetInk(kRestInk, vgr::isSolid);
    SetWriteMode(vgr::wmPaint);
  } else if (IsBorderPie(a.lastRow, a.lastCol)) {
    const std::int32_t x = GetXPos(a.lastCol) + ColSize.GetSize(std::uint32_t(a.lastCol)) - VGridWidth;
    const std::int32_t y = GetYPos(a.lastRow) + RowSize.GetSize(std::uint32_t(a.lastRow)) - HGridWidth;
    Pie(x, y, GetTypPie(a.lastRow, a.lastCol));
  }
  // The state changes even if nothing was in view to draw, so that the next opposite request is
  // not turned away.
  SelBorderState = show ? 1 : 3;
  SelBorderPhase = std::uint8_t(!SelBorderPhase);
}

void CTableView::PaintViewSelectBorder(bool show) {
  // PaintSelectBorder does nothing while stNoSelBorder is set, so the flag is cleared before
  // showing and set only after hiding. From then on the frame stays off until it is shown through
  // here again.
  if (show) State &= ~stNoSelBorder;
  if (InitGC()) {
    PaintSelectBorder(show);
    DoneGC();
  }
  if (!show) State |= stNoSelBorder;
}

// --- The print area frame -----------------------------------------------------------------------

void CTableView::PaintPrintBorder() {
  // No test for a frame already drawn follows, unlike for the block frame: each call inverts
  // again, so callers pair one call before their change with one after it.
  if (!PrintAreaSet || Printing() || AreaListOn) return;
  const sw_dlg::TTableArea& a = PrintArea;
  if (!IsVisibleBorder(a.firstRow, a.firstCol, a.lastRow, a.lastCol)) return;
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  CalcAreaSize(a, x, y, w, h);
  if (x >= Rect.w || y >= Rect.h || x + w <= 0 || y + h <= 0) return;
  SetInk(kMarkInk, vgr::isSolid);
  SetWriteMode(vgr::wmXor);
  Frame(x, y, w, h, kPrintFrame, a);
  const bool removing = (State & stNoPrintBorder) != 0;
  if (removing) {
    SetWriteMode(vgr::wmPaint);
    SetInk(kMarkInk, vgr::isSolid);
  } else {
    SetInk(kMarkInk, vgr::isDot);
  }
  // If the first row is scrolled away, CalcAreaSize puts y at the edge behind the titles. That is
  // not the area's real top, so the inner line is left out there; the same goes for the first
  // column.
  const bool rowAway = a.firstRow < LogPos.y && (TitleRows == 0 || a.firstRow >= TitleRows);
  const bool colAway = a.firstCol < LogPos.x && (TitleCols == 0 || a.firstCol >= TitleCols);
  if (y + 1 >= 0 && !rowAway) vgr::Line(x + 1, y + 1, x + w - 3, y + 1);
  if (y + h - 2 < Rect.h) vgr::Line(x + 1, y + h - 2, x + w - 3, y + h - 2);
  if (x + 1 >= 0 && !colAway) vgr::Line(x + 1, y + 1, x + 1, y + h - 3);
  if (x + w - 2 < Rect.w) vgr::Line(x + w - 2, y + 1, x + w - 2, y + h - 3);
  SetInk(kRestInk, vgr::isSolid);
  SetWriteMode(vgr::wmPaint);
}

void CTableView::PaintViewPrintBorder() {
  if (!InitGC()) return;
  PaintPrintBorder();
  DoneGC();
}

// --- Inverting and whole rows and columns -------------------------------------------------------

void CTableView::PaintViewSelectRegion(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  if (r1 > r2 || c1 > c2) return;
  // A start hidden behind the titles moves to the first shown row, while a start within the titles
  // stays. With TitleRows 2 and LogPos.y 10, row 5 becomes 10 and row 1 remains 1.
  r1 = (r1 >= TitleRows && r1 < LogPos.y) ? LogPos.y : std::max(r1, TitleRow);
  c1 = (c1 >= TitleCols && c1 < LogPos.x) ? LogPos.x : std::max(c1, TitleCol);
  r2 = std::min(r2, LogPos.y + LogSize.y);
  c2 = std::min(c2, LogPos.x + LogSize.x);
  // InitGC is tried last, so an empty range returns without a drawing context that DoneGC would
  // have to release.
  if (r1 > r2 || c1 > c2 || !InitGC()) return;
  const std::int32_t left = GetXPos(c1) - VGridWidth, top = GetYPos(r1) - HGridWidth;
  const std::int32_t right = std::min(GetXPos(c2) + ColSize.GetSize(std::uint32_t(c2)) - VGridWidth, Rect.w);
  const std::int32_t bottom = std::min(GetYPos(r2) + RowSize.GetSize(std::uint32_t(r2)) - HGridWidth, Rect.h);
  SetWriteMode(vgr::wmXor);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(kMarkInk);
  vgr::Rectangle(left, top, right - left, bottom - top);
  SetWriteMode(vgr::wmPaint);
  DoneGC();
}

// The whole-row and whole-column marking: the block (cursor at its first
// cell) becomes the first area, its shown part is inverted, the commands
// that act on a block are enabled.
void CTableView::MarkWhole(const sw_dlg::TTableArea& block, std::int32_t lastShownRow, std::int32_t lastShownCol) {
  HeaderButtons(false);
  // Both frames must go while SelFrom and SelTo still describe the old block; they are drawn again
  // at the end, around the new one.
  PaintViewSelectBorder(false);
  PaintViewPrintBorder();
  sw_dlg::MakeTArea(SelFrom, block.firstRow, block.firstCol, block.firstRow, block.firstCol);
  sw_dlg::MakeTArea(SelTo, block.lastRow, block.lastCol, block.lastRow, block.lastCol);
  SelectAreas.DisposeList();
  SelectAreas.AddArea(block);
  PDTA->SeekLayer(ActualLayer);
  PaintViewSelectRegion(block.firstRow, block.firstCol, lastShownRow, lastShownCol);
  ActualRow = block.firstRow;
  ActualCol = block.firstCol;
  // The data position has to follow the cursor, so that the element fetched is the one at the
  // block's first cell before the edit line is refreshed.
  PDTA->SeekElem(ActualRow, ActualCol);
  PDTA->GetElem();
  BlockCommands(true);
  if (PToolBox != nullptr && PEditLine != nullptr) {
    DisplayELine();
    PEditLine->InvalidateView();
    PEditLine->ShowAreaSize(block.lastCol - block.firstCol + 1, block.lastRow - block.firstRow + 1);
  }
  HeaderButtons(true);
  PaintViewPrintBorder();
  PaintViewSelectBorder(true);
}

void CTableView::SelectLine(std::int32_t row) {
  sw_dlg::TTableArea block;
  // The block takes in all columns, but only those up to the last shown one are inverted: with
  // Cols 100, LogPos.x 10 and LogSize.x 7 it spans 0 to 99 and the inversion ends at 17.
  sw_dlg::MakeTArea(block, row, 0, row, Cols - 1);
  MarkWhole(block, row, LogPos.x + LogSize.x);
}

void CTableView::SelectCol(std::int32_t col) {
  sw_dlg::TTableArea block;
  sw_dlg::MakeTArea(block, 0, col, Rows - 1, col);
  MarkWhole(block, LogPos.y + LogSize.y, col);
}

// --- Dragging across the title edges ------------------------------------------------------------

bool CTableView::RollLogPos(std::int32_t& row, std::int32_t& col, std::uint8_t& inTitleCols, std::uint8_t& backLeft,
                            std::uint8_t& inTitleRows, std::uint8_t& backUp, std::int32_t x, std::int32_t y) {
  // LogPos itself is not changed: row and col return the wanted position, equal to the present one
  // on an axis that need not move, and the result tells whether to scroll.
  row = LogPos.y;
  col = LogPos.x;
  // A drag that began in the titles and leaves them asks for the first cell behind them, so that
  // marking goes on without a gap. Clearing the flag makes this happen once per axis.
  const bool leaveCols = inTitleCols && x >= TitleWidth;
  const bool leaveRows = inTitleRows && y >= TitleHeight;
  if (leaveCols || leaveRows) {
    if (leaveCols) {
      col = TitleCols;
      inTitleCols = 0;
    }
    if (leaveRows) {
      row = TitleRows;
      inTitleRows = 0;
    }
    return true;
  }
  bool moved = false;
  // Over the titles, each call goes back one column. With TitleCols 2 and LogPos.x 4, successive
  // calls give 3, 2 and 1 if the caller applies each; the last one, already a title column, clears
  // backLeft and ends the stepping.
  if (backLeft && x < TitleWidth) {
    col = LogPos.x - 1;
    if (LogPos.x == TitleCols) backLeft = 0;
    moved = true;
  }
  if (backUp && y < TitleHeight) {
    row = LogPos.y - 1;
    if (LogPos.y == TitleRows) backUp = 0;
    moved = true;
  }
  return moved;
}

}  // namespace dv_grid
