// The lines of the table view's cell pane that are not text: the grid
// lines with the page-break lines that replace them, per quadrant of the
// locked titles, and the four borders of a cell with their single and
// double lines and the way double lines meet at corners. On a printed
// page positions and widths are points; the lines are drawn in device
// pixels.
#include <algorithm>

#include "dv_grid/tableview.h"

namespace dv_grid {

namespace {

constexpr std::uint32_t kBreakRed = 0x0000FF;
constexpr std::uint32_t kBreakBlue = 0xFF0000;
// Border flag bits: a double line; the corner join of the right and bottom
// borders.
constexpr std::uint8_t kDouble = 0x01;
constexpr std::uint8_t kCornerJoin = 0x04;

struct TSide {
  std::int32_t width;
  bool twice;
  bool join;
};

// A negative width becomes 0, which the border methods take as no border. The two flags count only
// together with a width.
TSide Side(const gr_dta::TItem& item, std::uint32_t side) {
  const gr_dta::TItemBorder& b = item.borders.side[side];
  return {std::max<std::int32_t>(b.width, 0), (b.flags & kDouble) != 0, (b.flags & kCornerJoin) != 0};
}

// count adjacent lines, the first at `across`, the next ones in the
// direction dir (+1 right or down, -1 left or up), each from a1 to a2
// inclusive along the line; horizontal lines run in x. On a printed page
// the values are points and the lines device pixels.
void Lines(bool printing, bool horizontal, std::int32_t a1, std::int32_t a2, std::int32_t across,
           std::int32_t count, std::int32_t dir) {
  if (count <= 0 || a2 < a1) return;
  if (printing) {
    auto along = [&](std::int32_t v) { return horizontal ? vgr::PtToPxH(v) : vgr::PtToPxV(v); };
    auto cross = [&](std::int32_t v) { return horizontal ? vgr::PtToPxV(v) : vgr::PtToPxH(v); };
    // The end is converted as the start of the next point, less one pixel, so adjoining lines meet
    // without gap or overlap. At 2 pixels to the point, 10 to 19 becomes 20 to 39.
    const std::int32_t p1 = along(a1), p2 = along(a2 + 1) - 1;
    // A thin line may round down to no pixels at all, so at least one is drawn.
    const std::int32_t start = cross(across), n = std::max(cross(count), 1);
    vgr::SetDeviceUnits();
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t c = start + dir * i;
      if (horizontal) vgr::Line(p1, c, p2, c);
      else vgr::Line(c, p1, c, p2);
    }
    // Positions elsewhere are in display units, so the device units must not outlast the loop.
    vgr::SetDisplayUnits();
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    // With across 10, count 3 and dir -1 the lines lie at 10, 9 and 8.
    const std::int32_t c = across + dir * i;
    if (horizontal) vgr::Line(a1, c, a2, c);
    else vgr::Line(c, a1, c, a2);
  }
}

}  // namespace

// Breaks are red unless the vertical grid is red itself, so that they stand out. The colour of
// VGrid decides for the breaks of both directions.
std::uint32_t CTableView::PageBreakColor() const { return VGrid.color == kBreakRed ? kBreakBlue : kBreakRed; }

bool CTableView::BreakShown(const sw_dlg::CElemSize& sizes, std::int32_t index) const {
  // A user break shows regardless of PageBreaks, an automatic one only while bit 0 is set. A
  // negative index has no break.
  if (index < 0) return false;
  if (sizes.InBS(std::uint32_t(index), sw_dlg::ebUserBreak)) return true;
  return (PageBreaks & 1) != 0 && sizes.InBS(std::uint32_t(index), sw_dlg::ebAutoBreak);
}

// --- Grid lines ---------------------------------------------------------------------------------

namespace {

// One direction of the grid. The lines cross the elements c1 ... c2 of the
// walked axis at their leading edge; they run over the elements r1 ... r2
// (r2 not included) of the other axis.
struct TGridAxis {
  // The members are references and the braces in PaintVGrid and PaintHGrid fill them by position,
  // so the order of the fields matters and the object must not outlive the call.
  const sw_dlg::CElemSize& walked;
  const sw_dlg::CElemSize& along;
  const sw_dlg::TGrid& grid;
  std::int32_t walkedDim, alongDim;
  std::int32_t gridAlong;  // the grid width of the other axis
  bool horizontal;         // horizontal lines (rows walked)
};

void PaintGridAxis(CTableView& v, const TGridAxis& g, std::int32_t r1, std::int32_t r2, std::int32_t c1,
                   std::int32_t c2) {
  const bool printing = v.Printing();
  const bool anyUserBreak = g.walked.OpInDist(0, g.walked.Count(), sw_dlg::ebUserBreak) != 0;
  if (!g.grid.shown && (v.PageBreaks & 1) == 0 && !anyUserBreak) return;
  // Break lines are for the screen only, so a printed page without a grid has nothing to draw.
  if (printing && !g.grid.shown) return;
  if (r1 >= g.alongDim || c1 > g.walkedDim) return;
  // The line starts back by the grid width of the other axis, so that it also covers the crossing
  // at its leading end.
  const std::int32_t start = (g.horizontal ? v.GetXPos(r1) : v.GetYPos(r1)) - g.gridAlong;
  const std::int32_t alongEnd = r2 >= g.alongDim ? g.alongDim : r2;
  const std::int32_t length = g.along.GetAbsDist(std::uint32_t(r1), std::uint32_t(alongEnd));
  if (length <= 0) return;
  // The line lies one pixel before the element: for a column starting at 101 it is drawn at 100.
  std::int32_t pos = (g.horizontal ? v.GetYPos(c1) : v.GetXPos(c1)) - 1;
  v.SetWriteMode(vgr::wmPaint);
  for (std::int32_t c = c1; c <= c2 && c <= g.walkedDim; ++c) {
    // The position moves on before a line can be skipped, so an element without a line still
    // counts for the ones after it.
    if (c > c1) pos += g.walked.GetSize(std::uint32_t(c - 1));
    // A break is stored with the element before the line, hence c - 1. If an element has both
    // kinds, the dotted automatic one wins.
    const bool autoBreak = c > 0 && (v.PageBreaks & 1) && g.walked.InBS(std::uint32_t(c - 1), sw_dlg::ebAutoBreak);
    const bool userBreak = c > 0 && g.walked.InBS(std::uint32_t(c - 1), sw_dlg::ebUserBreak);
    if (!printing && autoBreak) v.SetInk(v.PageBreakColor(), vgr::isDot);
    else if (!printing && userBreak) v.SetInk(v.PageBreakColor(), vgr::isSolid);
    else if (g.grid.shown) v.SetInk(g.grid.color, g.grid.second);
    else continue;
    Lines(printing, g.horizontal, start, start + length - 1, pos, 1, 1);
  }
  // The last line may have been a break, so the ink of the grid is set again.
  if (g.grid.shown) v.SetInk(g.grid.color, g.grid.second);
}

}  // namespace

void CTableView::PaintVGrid(std::int32_t row1, std::int32_t row2, std::int32_t col1, std::int32_t col2) {
  PaintGridAxis(*this, {ColSize, RowSize, VGrid, LogDim.x, LogDim.y, HGridWidth, false}, row1, row2, col1, col2);
}

void CTableView::PaintHGrid(std::int32_t row1, std::int32_t row2, std::int32_t col1, std::int32_t col2) {
  // The rows are walked here, so the columns are passed as the extent of the lines and the rows as
  // the range of lines, the reverse of PaintVGrid.
  PaintGridAxis(*this, {RowSize, ColSize, HGrid, LogDim.y, LogDim.x, VGridWidth, true}, col1, col2, row1, row2);
}

void CTableView::PaintGrids(std::int32_t row1, std::int32_t row2, std::int32_t col1, std::int32_t col2, bool vertical,
                            bool horizontal) {
  struct TBand {
    std::int32_t first, last;
  };
  // The range is split into a locked and a scrolled part, leaving out what is scrolled away
  // between them. For rows 0 to 20 with TitleRow 0, TitleRows 2 and LogPos.y 10, the bands are 0
  // to 1 and 10 to 20.
  const TBand rowBands[2] = {{std::max(row1, TitleRow), std::min(row2, TitleRows - 1)},
                             {std::max(row1, LogPos.y), row2}};
  const TBand colBands[2] = {{std::max(col1, TitleCol), std::min(col2, TitleCols - 1)},
                             {std::max(col1, LogPos.x), col2}};
  for (std::int32_t rb = 0; rb < 2; ++rb) {
    if (rb == 0 && TitleRows == 0) continue;
    for (std::int32_t cb = 0; cb < 2; ++cb) {
      if (cb == 0 && TitleCols == 0) continue;
      const TBand r = rowBands[rb], c = colBands[cb];
      if (r.first > r.last || c.first > c.last) continue;
      // Adding one has two effects: the extent along the lines has an exclusive end, and the
      // walked range gains the line behind its last element.
      if (vertical) PaintVGrid(r.first, r.last + 1, c.first, c.last + 1);
      if (horizontal) PaintHGrid(r.first, r.last + 1, c.first, c.last + 1);
    }
  }
}

// --- Borders ------------------------------------------------------------------------------------

void CTableView::PutTopBorder(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t, bool joinL, bool joinR) {
  const gr_dta::TItem& item = PDTA->item;
  const TSide t = Side(item, bsTop), l = Side(item, bsLeft), r = Side(item, bsRight);
  if (t.width == 0) return;
  SetInk(item.borders.side[bsTop].color, item.borders.side[bsTop].style);
  const bool p = Printing();
  Lines(p, true, x, x + w - 1, y, t.width, 1);
  if (!t.twice) return;
  // The inner line stops at the inner line of a double side, two widths in. With double borders of
  // width 1, the outer line lies at y from x and the inner one at y + 2 from x + 2. Within a run
  // the joins are off, so the line passes on unbroken.
  const std::int32_t a = joinL ? (l.twice ? 2 * l.width : l.width) : 0;
  const std::int32_t b = joinR ? (r.twice ? 2 * r.width : r.width) : 0;
  Lines(p, true, x + a, x + w - b - 1, y + 2 * t.width, t.width, 1);
}

void CTableView::PutBottomBorder(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, bool joinL,
                                 bool joinR) {
  const gr_dta::TItem& item = PDTA->item;
  const TSide bt = Side(item, bsBottom), l = Side(item, bsLeft), r = Side(item, bsRight);
  if (bt.width == 0) return;
  SetInk(item.borders.side[bsBottom].color, item.borders.side[bsBottom].style);
  const bool p = Printing();
  const std::int32_t a = joinL ? ((bt.join && l.twice) ? 2 * l.width : l.width) : 0;
  std::int32_t b = 0;
  if (joinR && bt.join && r.twice) {
    // The outer line stops short of a double right border to leave its gap open, and a short piece
    // closes the outer corner. With w 50 and width 1 the line ends at x + 47, the piece lies at x
    // + 49 and x + 48 stays free.
    b = 2 * r.width;
    if (r.join) Lines(p, true, x + w - r.width, x + w - 1, y + h - 1, bt.width, -1);
  }
  Lines(p, true, x + a, x + w - b - 1, y + h - 1, bt.width, -1);
  if (!bt.twice) return;
  const std::int32_t a2 = joinL ? (l.twice ? 2 * l.width : l.width) : 0;
  const std::int32_t b2 = joinR ? (r.twice ? 2 * r.width : r.width) : 0;
  // Lines are stacked upward from the lower edge: with h 20 and width 1 the outer one lies at y +
  // 19 and the inner one at y + 17.
  Lines(p, true, x + a2, x + w - b2 - 1, y + h - 2 * bt.width - 1, bt.width, -1);
}

void CTableView::PutLeftBorder(std::int32_t x, std::int32_t y, std::int32_t, std::int32_t h) {
  const gr_dta::TItem& item = PDTA->item;
  const TSide l = Side(item, bsLeft), t = Side(item, bsTop), bt = Side(item, bsBottom);
  if (l.width == 0) return;
  SetInk(item.borders.side[bsLeft].color, item.borders.side[bsLeft].style);
  const bool p = Printing();
  // On the screen the line starts at the last pixel row of the outer top line, so a top width of 2
  // gives y + 1; on paper it starts at y.
  const std::int32_t from = p ? y : y + std::max(t.width - 1, 0);
  Lines(p, false, from, y + h - 1, x, l.width, 1);
  if (!l.twice) return;
  const std::int32_t tt = t.twice ? 2 * t.width : t.width, s = bt.twice ? 2 * bt.width : bt.width;
  Lines(p, false, y + tt, y + h - s - 1, x + 2 * l.width, l.width, 1);
}

void CTableView::PutRightBorder(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  const gr_dta::TItem& item = PDTA->item;
  const TSide r = Side(item, bsRight), t = Side(item, bsTop), bt = Side(item, bsBottom);
  if (r.width == 0) return;
  SetInk(item.borders.side[bsRight].color, item.borders.side[bsRight].style);
  const bool p = Printing();
  const std::int32_t tt = t.twice ? 2 * t.width : t.width;
  // Only a joining right border steps back from the top and bottom lines; otherwise its outer line
  // takes the full height.
  const std::int32_t top = r.join ? tt : 0, bottom = r.join && bt.twice ? 2 * bt.width : 0;
  Lines(p, false, y + top, y + h - bottom - 1, x + w - 1, r.width, -1);
  if (!r.twice) return;
  const std::int32_t s = bt.twice ? 2 * bt.width : bt.width;
  Lines(p, false, y + tt, y + h - s - 1, x + w - 1 - 2 * r.width, r.width, -1);
}

void CTableView::PutBorder(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  if (w <= 0 || h <= 0) return;
  if (Printing()) {
    // On paper the box grows over the grid line on the left and above, while its right and lower
    // edges stay where they were.
    x -= VGridWidth;
    y -= HGridWidth;
    w += VGridWidth;
    h += HGridWidth;
  }
  SetWriteMode(vgr::wmPaint);
  // The vertical sides are painted last, so they cover the horizontal ones where both take the
  // same pixels.
  PutTopBorder(x, y, w, h, true, true);
  PutBottomBorder(x, y, w, h, true, true);
  PutLeftBorder(x, y, w, h);
  PutRightBorder(x, y, w, h);
}

void CTableView::PutRowBorders(std::int32_t row, std::int32_t col1, std::int32_t col2, std::uint32_t side) {
  SetWriteMode(vgr::wmPaint);
  // The caller's item and column are kept because the loop loads the item of each cell in the row;
  // both are put back after it.
  const gr_dta::TItem own = PDTA->item;
  const std::int32_t ownCol = PDTA->GetActualCol();
  if (!PDTA->SeekRow(row)) return;
  const std::int32_t y = GetYPos(row), h = RowSize.GetSize(std::uint32_t(row));
  for (std::int32_t c = std::max(col1, 0); c <= col2 && c < kMaxCols; ++c) {
    // A column without a cell has no borders of its own and is passed over.
    if (!PDTA->ReadCol(c)) continue;
    const std::int32_t x = GetXPos(c), w = ColSize.GetSize(std::uint32_t(c)) - VGridWidth;
    switch (side) {
      case bsTop: PutTopBorder(x, y, w, h, true, true); break;
      case bsBottom: PutBottomBorder(x, y, w, h, true, true); break;
      case bsLeft: PutLeftBorder(x, y, w, h); break;
      default: PutRightBorder(x, y, w, h); break;
    }
  }
  PDTA->ReadCol(ownCol);
  PDTA->item = own;
}

}  // namespace dv_grid
