// The table view's geometry: columns and rows to view pixels and back, the
// shown part of the table (the DataView's logical position and size), the
// scrolling with the locked titles and the hidden rows and columns, the
// scroll bars' values, the frames that move with the cells and the guide
// line of a size being dragged, and the invalidation of cells. The locked
// title columns (rows) TitleCol ... TitleCols - 1 are drawn first; the
// scrolled part starts at LogPos.
#include <algorithm>
#include <cstdlib>

#include "dv_grid/tableview.h"

namespace dv_grid {

namespace {

// The table maxima that bound the logical size.
constexpr std::int32_t kSizeRowBound = 8192;
constexpr std::int32_t kSizeColBound = 256;
// Where a frame hidden under the titles goes: this far past its own size.
constexpr std::int32_t kOffViewGap = 5;
// A scroll bar's arrow moves by one column (row).
constexpr std::int32_t kScrollStep = 1;
// The last item type that shows a text of its own.
constexpr std::uint8_t kLastShownType = 15;

// One axis: the grid line, then the locked titles or the scrolled part.
std::int32_t Position(const sw_dlg::CElemSize& sizes, std::int32_t index, std::int32_t gridWidth,
                      std::int32_t titleFirst, std::int32_t titleEnd, std::int32_t titleSize,
                      std::int32_t logPos) {
  // A titleEnd of 0 means that the axis has no titles. Locked elements are measured from the first
  // title and so stay put; the others are measured from logPos and start behind the titles. With a
  // grid line of 1 and titles of 100, the element at logPos starts at 101.
  if (titleEnd != 0 && index < titleEnd)
    return gridWidth + sizes.GetDist(std::uint32_t(titleFirst), std::uint32_t(index));
  return gridWidth + titleSize + sizes.GetDist(std::uint32_t(logPos), std::uint32_t(index));
}

std::int32_t Size(const sw_dlg::CElemSize& s, std::int32_t i) { return s.GetSize(std::uint32_t(i)); }

// The scrolled element under a pixel, as if the titles were not drawn.
// downLastShown: the downward walk answers the last element passed that is
// not hidden (the rows' rule).
std::int32_t RelIndex(const sw_dlg::CElemSize& sizes, std::int32_t p, std::int32_t titleEnd, std::int32_t titleSize,
                      std::int32_t logPos, std::int32_t count, bool downLastShown) {
  // From here on p is relative to the leading edge of the first scrolled element.
  if (titleEnd != 0) p -= titleSize;
  std::int32_t i = logPos;
  if (p > 0) {
    std::int32_t shown = i;
    // With sizes of 20, logPos 3 and p 45, the walk leaves 25 at 4 and 5 at 5, and answers 5. A
    // pixel on a boundary belongs to the next element, hidden ones of size 0 are stepped over, and
    // a pixel past the end answers the last element.
    while (i < count - 1 && p >= Size(sizes, i)) {
      p -= Size(sizes, i);
      ++i;
      if (Size(sizes, i) != 0) shown = i;
    }
    // The walk can end on a hidden element only at the end of the table. Rows then answer the last
    // visible one passed, or logPos if there was none; columns answer the hidden one.
    return downLastShown && Size(sizes, i) == 0 ? shown : i;
  }
  // A pixel before the scrolled part reaches back to elements scrolled out of view. With logPos 5,
  // sizes of 20 and p -25, the walk starts at 4 with 25, leaves 5 at 3 and answers 3. If nothing
  // is scrolled away behind the titles, logPos itself is the answer.
  if (p < 0 && logPos > titleEnd) {
    p = -p;
    i = logPos - 1;
    while (i > 0 && p >= Size(sizes, i)) {
      p -= Size(sizes, i);
      --i;
    }
  }
  return i;
}

// The locked element drawn under a pixel: from the first title on while the
// rest is at least the element's size (GetCol) or larger than it (GetAbsCol,
// a boundary stays left, bounded by the last title).
std::int32_t TitleIndex(const sw_dlg::CElemSize& sizes, std::int32_t p, std::int32_t first, std::int32_t bound,
                        bool boundaryLeft) {
  std::int32_t i = first;
  if (p <= 0) return first;
  // The two rules differ only on a boundary. With sizes 20 and 30 and p 20, boundaryLeft stops at
  // the first element, while the other rule moves on to the second.
  while (i < bound && (boundaryLeft ? Size(sizes, i) < p : p >= Size(sizes, i))) {
    p -= Size(sizes, i);
    ++i;
  }
  return i;
}

// One axis of the logical size: the elements from first whose leading edge
// lies inside extent, less one; when printing a cut last one does not count.
std::int32_t LogExtent(const sw_dlg::CElemSize& sizes, std::int32_t first, std::int32_t extent, std::int32_t bound,
                       bool printing) {
  // With sizes of 50 and an extent of 120, three elements are counted before sum reaches 150, so
  // size is 2 and the last shown index is first + 2. When printing, the cut third one is dropped
  // and size is 1. No room at all gives -1. The bound ends the walk where small or hidden elements
  // never fill the extent.
  std::int32_t sum = 0, i = first, n = 0;
  while (sum <= extent && i < bound) {
    sum += Size(sizes, i);
    ++i;
    ++n;
  }
  std::int32_t size = n - 1;
  if (printing && extent < sum && size > 0) --size;
  return size;
}

// Steps from the requested index over hidden ones in the direction of the
// move; the old index stays when the walk leaves the table.
std::int32_t SkipHidden(const sw_dlg::CElemSize& sizes, std::int32_t wanted, std::int32_t old, std::int32_t count) {
  // With old 4, wanted 6 and both 6 and 7 hidden, the answer is 8. An index past either end also
  // answers old, so a move beyond the table is refused and not cut to its edge. A wanted index
  // equal to old is not tested for being hidden.
  if (wanted > old) {
    std::int32_t i = wanted;
    while (i < count && Size(sizes, i) == 0) ++i;
    return i >= count ? old : i;
  }
  if (wanted < old) {
    std::int32_t i = wanted;
    while (i >= 0 && Size(sizes, i) == 0) --i;
    return i < 0 ? old : i;
  }
  return wanted;
}

}  // namespace

// --- Positions ----------------------------------------------------------------------------------

std::int32_t CTableView::GetXPos(std::int32_t col) {
  // Visibility is not tested: for a column outside the shown part the result lies outside the view
  // as well.
  return Position(ColSize, col, VGridWidth, TitleCol, TitleCols, TitleWidth, LogPos.x);
}

std::int32_t CTableView::GetYPos(std::int32_t row) {
  return Position(RowSize, row, HGridWidth, TitleRow, TitleRows, TitleHeight, LogPos.y);
}

std::int32_t CTableView::GetRelCol(std::int32_t x) {
  return RelIndex(ColSize, x, TitleCols, TitleWidth, LogPos.x, Cols, false);
}

std::int32_t CTableView::GetRelRow(std::int32_t y) {
  return RelIndex(RowSize, y, TitleRows, TitleHeight, LogPos.y, Rows, true);
}

std::int32_t CTableView::GetCol(std::int32_t x) {
  // Only pixels strictly inside the title strip are looked up among the titles. At 0 or less, or
  // from TitleWidth on, GetRelCol answers, which may be a column scrolled out of view.
  if (TitleCols != 0 && x > 0 && x < TitleWidth) return TitleIndex(ColSize, x, TitleCol, Cols - 1, false);
  return GetRelCol(x);
}

std::int32_t CTableView::GetRow(std::int32_t y) {
  if (TitleRows != 0 && y > 0 && y < TitleHeight) return TitleIndex(RowSize, y, TitleRow, Rows - 1, false);
  return GetRelRow(y);
}

std::int32_t CTableView::GetAbsCol(std::int32_t x) {
  // Unlike GetCol, this also takes pixels at or left of 0, for which TitleIndex answers the first
  // title column.
  if (TitleCols != 0 && x < TitleWidth) return TitleIndex(ColSize, x, TitleCol, TitleCols - 1, true);
  return GetRelCol(x);
}

std::int32_t CTableView::GetAbsRow(std::int32_t y) {
  if (TitleRows != 0 && y < TitleHeight) return TitleIndex(RowSize, y, TitleRow, TitleRows - 1, true);
  return GetRelRow(y);
}

std::int32_t CTableView::GetRelCol2(std::int32_t x) {
  // The titles answer only while the scrolled part starts right behind them, so that the columns
  // under the pixels follow one another without a gap. Once it is scrolled, a pixel over the
  // titles counts as a column before LogPos.x.
  if (LogPos.x == TitleCols && TitleCols != 0 && x < TitleWidth)
    return x < 0 ? TitleCol : TitleIndex(ColSize, x, TitleCol, TitleCols - 1, true);
  return GetRelCol(x);
}

std::int32_t CTableView::GetRelRow2(std::int32_t y) {
  // The same rule as for columns: locked rows answer only while no row is scrolled away behind
  // them.
  if (LogPos.y == TitleRows && TitleRows != 0 && y < TitleHeight)
    return y < 0 ? TitleRow : TitleIndex(RowSize, y, TitleRow, TitleRows - 1, true);
  return GetRelRow(y);
}

void CTableView::GetItemPos(std::int32_t x, std::int32_t y, std::int32_t& row, std::int32_t& col) {
  // The pixels come in as x, y but the cell goes out as row, col; this holds for all three
  // functions of this group.
  row = GetRelRow(y);
  col = GetRelCol(x);
}

void CTableView::GetItemPos2(std::int32_t x, std::int32_t y, std::int32_t& row, std::int32_t& col) {
  row = GetRelRow2(y);
  col = GetRelCol2(x);
}

void CTableView::GetAbsPos(std::int32_t x, std::int32_t y, std::int32_t& row, std::int32_t& col) {
  row = GetAbsRow(y);
  col = GetAbsCol(x);
}

// --- Visibility ---------------------------------------------------------------------------------

bool CTableView::IsVisibleLine(std::int32_t row) {
  // Both ends count, so a last row that is only partly in view is visible too.
  if (row >= LogPos.y && row <= LogPos.y + LogSize.y) return true;
  return TitleRows != 0 && row >= TitleRow && row < TitleRows;
}

bool CTableView::IsVisibleCol(std::int32_t col) {
  if (col >= LogPos.x && col <= LogPos.x + LogSize.x) return true;
  return TitleCols != 0 && col >= TitleCol && col < TitleCols;
}

bool CTableView::IsVisibleItem(std::int32_t layer, std::int32_t row, std::int32_t col) {
  // Layer 0 stands for the current layer.
  if (layer != 0 && layer != ActualLayer) return false;
  const bool scrolledRow = row >= LogPos.y && row <= LogPos.y + LogSize.y;
  const bool scrolledCol = col >= LogPos.x && col <= LogPos.x + LogSize.x;
  const bool titleRow = TitleRows != 0 && row >= TitleRow && row < TitleRows;
  const bool titleCol = TitleCols != 0 && col >= TitleCol && col < TitleCols;
  // Each axis may be satisfied by the titles or by the scrolled part, which covers the corner
  // where locked rows and columns cross.
  return (scrolledRow || titleRow) && (scrolledCol || titleCol);
}

bool CTableView::IsBounderyItem(std::int32_t col, std::int32_t row, std::int32_t left, std::int32_t top,
                                std::int32_t right, std::int32_t bottom, std::uint32_t& edges) {
  // Bit 0 is the top edge, 1 the bottom, 2 the left and 3 the right. The top left corner cell
  // gives 4 + 1 = 5, an area of a single cell gives 15, and a cell inside the area or outside it
  // gives 0 and false.
  edges = 0;
  const bool inRows = row >= top && row <= bottom;
  const bool inCols = col >= left && col <= right;
  if (col == left && inRows) edges |= 1u << 2;
  if (col == right && inRows) edges |= 1u << 3;
  if (row == top && inCols) edges |= 1u << 0;
  if (row == bottom && inCols) edges |= 1u << 1;
  return edges != 0;
}

// --- Logical coordinates ------------------------------------------------------------------------

void CTableView::CalcLogSize(std::int32_t width, std::int32_t height, vdata::TLogCoord& size) {
  // LogExtent starts at LogPos, so only the room left beside the titles may be filled.
  if (TitleCols != 0) width -= TitleWidth;
  if (TitleRows != 0) height -= TitleHeight;
  const bool printing = Printing() || (State & stPrinting) != 0;
  size.y = LogExtent(RowSize, LogPos.y, height, kSizeRowBound, printing);
  size.x = LogExtent(ColSize, LogPos.x, width, kSizeColBound, printing);
}

void CTableView::NewLogSize(vdata::TLogCoord size) {
  // The base class goes first because the scroll bars are computed from LogSize. Overwrite gets
  // one entry for each shown cell, hence the + 1 on a size that is a count less one.
  vdata::CDataView::NewLogSize(size);
  UpdateScrollBars();
  Overwrite.ReAlloc(size.y + 1, size.x + 1);
}

void CTableView::NewLogPos(vdata::TLogCoord pos) {
  // The scrolled part can't start inside the titles, or the locked columns would be drawn twice.
  if (TitleCols != 0 && pos.x < TitleCols) pos.x = TitleCols;
  if (TitleRows != 0 && pos.y < TitleRows) pos.y = TitleRows;
  pos.x = SkipHidden(ColSize, pos.x, LogPos.x, Cols);
  // A downward move that starts with LogPos.y + LogSize.y already at Rows or beyond takes the
  // wanted row as it is, without the search for a visible one.
  if (pos.y <= LogPos.y || LogPos.y + LogSize.y < Rows) pos.y = SkipHidden(RowSize, pos.y, LogPos.y, Rows);
  if (pos == LogPos) {
    // The bars are set even though nothing moved, so that they show the real position after a
    // refused move.
    UpdateScrollBars();
    return;
  }
  // Both are overwritten below but still needed to judge how far the view jumped.
  const vdata::TLogCoord oldPos = LogPos, oldSize = LogSize;
  vdata::CDataView::NewLogPos(pos);
  vdata::TLogCoord size;
  // How many elements fit depends on where the view starts, since their sizes differ, so this has
  // to follow the new position.
  CalcLogSize(Rect.w, Rect.h, size);
  NewLogSize(size);
  CalcLogDim();
  if (!Printing() && (State & stPrinting) == 0) {
    Overwrite.InitData();
    // The column head is redrawn from here only after a jump by more than the shown columns: with
    // an old size of 9, a move by 10 does it and a move by 9 does not.
    if (PColHead != nullptr && std::abs(pos.x - oldPos.x) > oldSize.x) PColHead->InvalidateView();
    if (PRowHead != nullptr && std::abs(pos.y - oldPos.y) > oldSize.y) PRowHead->InvalidateView();
  }
  RecalcFrames(FrameList, LogPos, true);
}

void CTableView::SetLogPos(std::int32_t row, std::int32_t col) {
  vdata::TLogCoord pos = LogPos;
  // The last shown row may be cut, so it does not count as in view. With LogPos.y 0 and LogSize.y
  // 9, rows 0 to 8 leave the position alone and row 9 scrolls.
  if (row > LogPos.y + LogSize.y - 1) {
    row = std::min(row, Rows - 1);
    // The row is shown whole: its bottom edge inside the view.
    while (pos.y < row && RowSize.GetAbsDist(std::uint32_t(pos.y), std::uint32_t(row) + 1) > Rect.h - TitleHeight)
      ++pos.y;
  } else if (row < LogPos.y) {
    pos.y = std::max(row, 0);
  }
  if (col > LogPos.x + LogSize.x - 1) {
    col = std::min(col, Cols - 1);
    // Moves the first column on just until the wanted one fits whole. With columns of 60, a room
    // of 200 and target 4, the distances are 300, 240 and 180, so the view starts at 2. A column
    // wider than the room stops the loop by becoming the first one itself.
    while (pos.x < col && ColSize.GetAbsDist(std::uint32_t(pos.x), std::uint32_t(col) + 1) > Rect.w - TitleWidth)
      ++pos.x;
  } else if (col < LogPos.x) {
    pos.x = std::max(col, 0);
  }
  if (pos == LogPos) return;
  const vdata::TLogCoord old = LogPos;
  NewLogPos(pos);
  std::int32_t dx = 0, dy = 0;
  // The comparison uses LogPos and not pos, because NewLogPos may have settled elsewhere, for
  // instance past hidden rows. If the old and new picture overlap, it is shifted; otherwise all is
  // redrawn.
  if (CalcPtDiff(old, LogPos, dx, dy)) {
    ShiftView(dx, dy);
    return;
  }
  InvalidateView();
  if (PColHead != nullptr) PColHead->InvalidateView();
  if (PRowHead != nullptr) PRowHead->InvalidateView();
}

bool CTableView::CalcPtDiff(const vdata::TLogCoord& from, const vdata::TLogCoord& to, std::int32_t& dx,
                            std::int32_t& dy) {
  dx = dy = 0;
  ShiftX = ShiftY = 0;
  if (from == to) return true;
  dy = RowSize.GetAbsDist(std::uint32_t(to.y), std::uint32_t(from.y));
  dx = ColSize.GetAbsDist(std::uint32_t(to.x), std::uint32_t(from.x));
  // After a move longer than the room beside the titles no part of the old picture can be reused,
  // so the caller has to redraw.
  if (dy > Rect.h - TitleHeight || dx > Rect.w - TitleWidth) {
    dx = dy = 0;
    return false;
  }
  // The picture moves against the position: going from row 2 to row 4 with rows of 20 gives dy
  // -40.
  if (from.y < to.y) dy = -dy;
  if (from.x < to.x) dx = -dx;
  return true;
}

void CTableView::CheckLogPos() {}

void CTableView::CalcLogDim() { NewLogDim({Cols, Rows}); }

void CTableView::NewRect(const vdata::TRect& rect) {
  if (Container != nullptr && !madeViews_.empty() && (State & stPrinting) == 0 &&
      (Container->Rect.w != friendsForW_ || Container->Rect.h != friendsForH_)) {
    // The new size is noted before the container lays out its views. That call comes back here,
    // and the nested call must find the size unchanged to get past this branch and set the
    // rectangle.
    friendsForW_ = Container->Rect.w;
    friendsForH_ = Container->Rect.h;
    // The container calls here again with the room the new friends leave.
    Container->LayoutFriendViews();
    return;
  }
  vdata::TRect r = rect;
  // A view printing on its own takes the page in place of the given rectangle, if a page is set;
  // an embedded one keeps the place it was given.
  if ((State & stPrinting) != 0 && (Options & opEmbedded) == 0 && PageRect.w != 0) r = PageRect;
  vdata::CDataView::NewRect(r);
  CalcLogDim();
  RecalcFrames(FrameList, LogPos, false);
}

void CTableView::UpdateScrollBars() {
  // The shown count is reduced by the hidden columns within it: 10 shown with 3 hidden give 7. The
  // lowest position is the end of the titles, the same limit NewLogPos keeps. The rows below also
  // hold this count at 1 or more.
  HScroll = {LogPos.x, TitleCols, Cols == 0 ? 0 : Cols - 1,
             LogSize.x - std::int32_t(ColSize.OpInDist(std::uint32_t(LogPos.x), std::uint32_t(LogSize.x),
                                                       sw_dlg::ebHidden)),
             kScrollStep};
  VScroll = {LogPos.y, TitleRows, Rows - 1,
             std::max(LogSize.y - std::int32_t(RowSize.OpInDist(std::uint32_t(LogPos.y), std::uint32_t(LogSize.y),
                                                               sw_dlg::ebHidden)),
                      1),
             kScrollStep};
  // Without a container the values are still kept in HScroll and VScroll.
  if (Container == nullptr) return;
  Container->SetScrollBar(true, HScroll);
  Container->SetScrollBar(false, VScroll);
  Container->DataViewChanged();
}

// --- Frames -------------------------------------------------------------------------------------

void CTableView::CalcFrameRect(const vcore::TRect& abs, vcore::TRect& screen, bool& clip, vcore::TRect& clipRect) {
  // Frames are stored in pixels of the whole table. These offsets of the first scrolled column and
  // row turn them into view pixels.
  const std::int32_t a = ColSize.GetAbsPos(std::uint32_t(LogPos.x), 0);
  const std::int32_t b = RowSize.GetAbsPos(std::uint32_t(LogPos.y), 0);
  const std::int32_t tc = TitleCols != 0 ? ColSize.GetAbsPos(std::uint32_t(TitleCol), 0) : 0;
  const std::int32_t tr = TitleRows != 0 ? RowSize.GetAbsPos(std::uint32_t(TitleRow), 0) : 0;
  const std::int32_t tce = tc + TitleWidth, tre = tr + TitleHeight;
  const std::int32_t x = abs.x, y = abs.y, w = abs.w, h = abs.h;
  // The right edge ends up 5 pixels left of the view and the bottom edge 5 above it: a frame of
  // 100 by 40 goes to -105, -45.
  const vcore::TRect offView{-w - kOffViewGap, -h - kOffViewGap, w, h};
  clip = false;
  clipRect = {};
  // A frame that touches the locked rows at all belongs to them and does not scroll along that
  // axis.
  const bool inTitleRows = TitleRows != 0 && y < tre && y + h > tr;
  const bool inTitleCols = TitleCols != 0 && x < tce && x + w > tc;
  // With titles of 100 starting at 0 and a scrolled offset of 300, a frame at 250 with width 120
  // lands at 50 and ends at 170. The part below 100 lies under the titles, so the clip runs from
  // 100 with width 70.
  std::int32_t sx = TitleCols != 0 ? (inTitleCols ? x - tc : x - a + TitleWidth) : x - a;
  std::int32_t sy = TitleRows != 0 ? (inTitleRows ? y - tr : y - b + TitleHeight) : y - b;
  screen = {sx, sy, w, h};
  if (TitleCols == 0 && TitleRows == 0) {
    if (sx + w <= 0 || sy + h <= 0 || sx >= Rect.w || sy >= Rect.h) screen = offView;
    return;
  }
  // The parts of a scrolled frame that lie under the titles are cut away.
  std::int32_t left = sx, top = sy, right = sx + w, bottom = sy + h;
  if (TitleCols != 0 && !inTitleCols) left = std::max(left, TitleWidth);
  if (TitleRows != 0 && !inTitleRows) top = std::max(top, TitleHeight);
  if (left >= right || top >= bottom) {
    screen = offView;
    return;
  }
  // The screen rectangle keeps its full size and position, so the contents are not squeezed; only
  // the clip tells which part may be drawn.
  if (left != sx || top != sy) {
    clip = true;
    clipRect = {left, top, right - left, bottom - top};
  }
}

void CTableView::RecalcFrames(sw_dlg2::CFrameList& frames, vdata::TLogCoord, bool repaint) {
  for (auto& f : frames.Elements()) {
    if (!f || !f->frameView) continue;
    view::CView* v = f->frameView.get();
    // Frames of other layers are switched off as well as hidden, so they neither draw nor take
    // part in the current layer.
    if (f->layer != std::uint32_t(ActualLayer)) {
      v->SetDisable(true);
      v->SetVisible(false);
      continue;
    }
    v->SetDisable(false);
    v->SetVisible(true);
    vcore::TRect screen, cut;
    bool clip = false;
    CalcFrameRect({f->x, f->y, f->width, f->height}, screen, clip, cut);
    // The full rectangle is set first and then cut. viewRect takes over what is left after both.
    f->frameView->NewRect(screen);
    if (clip) f->frameView->CutRect(cut);
    f->viewRect = v->Rect;
    if (repaint && (State & stPrinting) == 0) InvalidateRect(v->Rect);
  }
  // The selected frame's handles follow it.
  if (PActFrame != nullptr && FramePoints.view != nullptr) {
    FramePoints.CalcPointsRect(PActFrame->x, PActFrame->y, PActFrame->width, PActFrame->height);
    FramePoints.InitPoints();
  }
  ResizeGraphAreaView();
}

void CTableView::RecalcPrintFrames(sw_dlg2::CFrameList& frames, vdata::TLogCoord position) {
  for (auto& f : frames.Elements()) {
    if (!f || !f->frameView || f->layer != std::uint32_t(ActualLayer)) continue;
    f->frameView->SetDisable(false);
    f->frameView->SetVisible(true);
  }
  RecalcFrames(frames, position, false);
  if ((State & stPrinting) == 0) return;
  for (auto& f : frames.Elements()) {
    if (!f || !f->frameView || f->layer != std::uint32_t(ActualLayer)) continue;
    vcore::TRect r = f->frameView->Rect;
    const bool overlaps = r.x < Rect.w && r.y < Rect.h && r.x + r.w > 0 && r.y + r.h > 0;
    // Frames wholly off the page are left alone: the room computed below would be zero or negative
    // for them.
    if (!overlaps) continue;
    if (r.x + r.w <= Rect.w && r.y + r.h <= Rect.h) continue;
    // Cut at the page edge: on a page 500 wide, a frame at 450 with width 120 keeps 50.
    r.w = std::min(r.w, Rect.w - r.x);
    r.h = std::min(r.h, Rect.h - r.y);
    f->frameView->CutRect2(r);
  }
}

void CTableView::PaintShiftLine(std::int32_t, std::int32_t position, bool horizontal) {
  if (Owner != nullptr) Owner->OffXorRect(Rect);
  if (InitGC()) {
    const std::uint32_t mode = vgr::GetGCWriteMode();
    // In XOR mode drawing the same line again restores what was under it, so one function both
    // shows and removes the guide line. The former write mode is put back for other drawing.
    vgr::SetGCWriteMode(vgr::wmXor);
    SetInk(0xFFFFFF, vgr::isDot);
    if (horizontal) vgr::Line(0, position, Rect.w - 1, position);
    else vgr::Line(position, 0, position, Rect.h - 1);
    vgr::SetGCWriteMode(mode);
    DoneGC();
  }
}

// --- Invalidation -------------------------------------------------------------------------------

void CTableView::InvalidateItemsRect(std::int32_t layer, std::int32_t row1, std::int32_t col1, std::int32_t row2,
                                     std::int32_t col2) {
  if (layer != 0 && layer != ActualLayer) return;
  // Negative or reversed ranges are ignored, not put in order, so callers pass the smaller index
  // first.
  if (row1 < 0 || col1 < 0 || row2 < row1 || col2 < col1) return;
  // Distances run between leading edges, so the last index needs + 1: columns 2 to 4 are measured
  // from 2 to 5.
  const vcore::TRect rect{GetXPos(col1), GetYPos(row1), ColSize.GetAbsDist(std::uint32_t(col1), std::uint32_t(col2) + 1),
                          RowSize.GetAbsDist(std::uint32_t(row1), std::uint32_t(row2) + 1)};
  InvalidateRect(rect);
}

void CTableView::InvalidateItem(std::int32_t col1, std::int32_t col2) {
  // Works on the cell the document currently points at, and only if that is on the shown layer.
  // col1 and col2 give the columns to refresh for its former contents.
  if (PDTA == nullptr || PDTA->GetActualLayer() != ActualLayer) return;
  const std::int32_t row = PDTA->GetActualRow(), col = PDTA->GetActualCol();
  if (!PDTA->ReadElem(row, col)) {
    // Emptied: the columns of the text it had.
    InvalidateItemsRect(ActualLayer, row, col1, row, col2);
    return;
  }
  // The range starts as the cell alone. After BPaint, these two members are read as the columns
  // the new text covers.
  PaintCol = PaintLastCol = col;
  const gr_dta::TItem& item = PDTA->item;
  if (item.type >= gr_dta::ctNumber && item.type <= kLastShownType) {
    PaintFont = PDTA->fontList ? PDTA->fontList->GetPackFont(item.font, item.justify) : vgr::DefaultFont();
    BPaint(row, col);
  } else {
    EditText[0] = '\0';
  }
  const bool shown = PaintCol < TitleCols || (PaintCol <= LogPos.x + LogSize.x && PaintLastCol >= LogPos.x);
  if (!shown) return;
  // Ranges that overlap are joined: 3 to 5 with 4 to 7 gives 3 to 7. If they don't meet, only the
  // range passed in is invalidated.
  if (col1 <= PaintLastCol && PaintCol <= col2) {
    col1 = std::min(col1, PaintCol);
    col2 = std::max(col2, PaintLastCol);
  }
  InvalidateItemsRect(ActualLayer, row, col1, row, col2);
}

}  // namespace dv_grid
