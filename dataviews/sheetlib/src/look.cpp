// The sheet's painting: the root table with its headers and rows, the
// sub-tables under their open node cells with a band and a repeated header
// after them, dotted tree lines, title rows, grid lines and cell effects,
// the cells with their icons and shortened texts, the plus/minus boxes and
// the painters of the selection.
//
// Everything is drawn at once through vgr into the device the caller
// opened (PaintView by the framework, the selection painters inside
// InitGCRect). Contents come from the data source each time a row is
// painted. The stock contexts are never changed: where a look needs other
// colours, a copy is drawn with.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sheet_internal.h"
#include "sheetlib/sheetview.h"
#include "utilkit/helpers.h"
#include "views/vscreen.h"

namespace sheetlib {

using sheetlib_::Col;
using sheetlib_::ColumnFont;
using sheetlib_::IconBeside;
using sheetlib_::Table;
using sheetlib_::Trim;

namespace {

// Dotted tree lines: drawn over the paper in the stock dotted pattern.
constexpr std::uint32_t kTreePattern = vgr::spDotted;
// Cells: the text's margins, the indent of a node column's text, the gap
// between an icon and its text.
constexpr std::int32_t kTextMarginX = 4;
constexpr std::int32_t kTextMarginY = 1;
// The same indent MeasureOptimalWidths adds for a node column; raising it here alone would eat
// into the measured room.
constexpr std::int32_t kNodeTextIndent = 11;
constexpr std::int32_t kIconTextGap = 2;
// Header names and title texts: their margins.
constexpr std::int32_t kHeaderNameMargin = 5;
constexpr std::int32_t kTitleMargin = 4;
// The cut corner of a repeated header and the tree line's tick.
constexpr std::int32_t kCornerCut = 4;
constexpr std::int32_t kTreeLineX = 8;
constexpr std::int32_t kTreeTick = 5;
// The star of the row for appending: its half size in small and in larger
// row headers.
constexpr std::int32_t kStarSmall = 3;
constexpr std::int32_t kStarLarge = 4;
constexpr std::int32_t kStarLimit = 8;
// Row numbers: centred both ways.
constexpr std::uint32_t kNumberJustify = vgr::tjCenter | vgr::tjBaseline;
// Single-line texts: bits 4 to 7 of the justification give way to
// vertical centring.
constexpr std::uint32_t kVerticalBits = 0xF0;
// A title row is plain on displays of at most this many colours.
constexpr std::uint32_t kGradientColors = 256;
constexpr char kEllipsis[] = "...";
constexpr std::int32_t kEllipsisLength = 3;

vgr::TGContext* ViewGC(CSheetView* v) { return v->GetPGContext(v->GCKind); }

// A 1-pixel-wide (or high) dotted tree line over the rectangle.
void TreeLine(CSheetView* v, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  // The context is set by address and the copy is a local, so the view's own context has to be
  // back in place before returning. Callers that were drawing with another context must set theirs
  // again.
  vgr::TGContext* own = ViewGC(v);
  vgr::TGContext dots = *own;
  dots.WriteMode = vgr::wmPaint;
  dots.PaperMode = vgr::pmPattern;
  dots.Pattern = vgr::GetStockPattern(kTreePattern);
  dots.PaperColor = own->BShadow;
  dots.PaperFColor = own->TShadow;
  vgr::SetGContext(&dots);
  vgr::Rectangle(x, y, w, h);
  vgr::SetGContext(own);
}

// Fills the rectangle with a colour on the view's context.
void Fill(CSheetView* v, vgr::TColor color, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  vgr::TGContext* own = ViewGC(v);
  // The view's context is shared by everything drawn after this, so the two changed fields are
  // saved and put back.
  const vgr::TColor paper = own->PaperColor;
  const std::uint32_t mode = own->PaperMode;
  own->PaperColor = color;
  own->PaperMode = vgr::pmSolid;
  vgr::Rectangle(x, y, w, h);
  own->PaperColor = paper;
  own->PaperMode = mode;
}

// The header context with the view's line colour.
vgr::TGContext HeaderLook(CSheetView* v) {
  // Returned by value: the caller keeps the copy alive while it is set and may change its colours
  // freely.
  vgr::TGContext gc = v->HeaderGC;
  gc.InkColor = ViewGC(v)->InkColor;
  return gc;
}

// The inside of a header cell: shaded when the sheet draws header frames.
void HeaderFill(CSheetView* v, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  if (v->HeaderFrames)
    vgr::ShadedFrameFill(x, y, w, h, vcore::HeightOfFrame);
  else
    vgr::Rectangle(x, y, w, h);
}

// The column header at y: the corner (cut for a repeated header), the
// named cells and the lines around them.
void PaintHeader(CSheetView* v, CTableTreeElem* t, std::int32_t y, bool first) {
  vcom::CRect strip;
  t->GetColumnHeaderRect(1, strip);
  const std::int32_t h = strip.height;
  const std::int32_t rx = t->Rect.x;
  const bool rowHeader = (t->Flags & tfRowHeader) != 0;
  const std::int32_t rw = rowHeader ? t->RowHeaderRect.width : 0;
  const std::int32_t right = t->DataRect.x + t->Width;
  vgr::TGContext gc = HeaderLook(v);
  vgr::SetGContext(&gc);
  if (rowHeader) {
    if (first) {
      HeaderFill(v, rx + 1, y + 1, rw - 1, h - 1);
    } else {
      // The outline of the cell without its upper left corner, closed on its first point. With rx
      // = 0, y = 100, rw = 20 and h = 18 it runs (1,104), (4,101), (19,101), (19,117), (1,117).
      const std::int32_t xs[6] = {rx + 1, rx + kCornerCut, rx + rw - 1, rx + rw - 1, rx + 1, rx + 1};
      const std::int32_t ys[6] = {y + kCornerCut, y + 1, y + 1, y + h - 1, y + h - 1, y + kCornerCut};
      vgr::PolygonFill(6, 0, xs, 0, ys, false);
      if (v->HeaderFrames) {
        const vgr::TColor ink = gc.InkColor;
        // The frame is drawn by hand because the shaded fill is rectangular: one shadow colour on
        // the top and left, the other on the right and bottom. The context is set by address, so
        // changing gc takes effect at once.
        gc.InkColor = gc.TShadow;
        vgr::Line(rx + kCornerCut, y + 1, rx + rw - 1, y + 1);
        vgr::Line(rx + 1, y + kCornerCut, rx + 1, y + h - 1);
        gc.InkColor = gc.BShadow;
        vgr::Line(rx + rw - 1, y + 1, rx + rw - 1, y + h - 1);
        vgr::Line(rx + 1, y + h - 1, rx + rw - 1, y + h - 1);
        gc.InkColor = ink;
      }
      // The cut-off triangle shows the border colour, and the slanted line drawn after it closes
      // the cell's edge.
      const std::int32_t tx[3] = {rx, rx + kCornerCut, rx};
      const std::int32_t ty[3] = {y, y, y + kCornerCut};
      const vgr::TColor paper = gc.PaperColor;
      gc.PaperColor = v->BorderColor;
      vgr::PolygonFill(3, 0, tx, 0, ty, false);
      gc.PaperColor = paper;
      vgr::Line(rx, y + kCornerCut, rx + kCornerCut, y);
    }
    vgr::Line(rx + rw, y, rx + rw, y + h);
  }
  vgr::Line(rx, first || !rowHeader ? y : y + kCornerCut, rx, y + h);
  vgr::SetGCTextJustify(0);
  vlist::CBListElem* e = nullptr;
  for (bool ok = t->Columns.GetFirst(e); ok; ok = t->Columns.GetNext(e)) {
    CColumnListElem* c = Col(e);
    if (c->IsHidden()) continue;
    const std::int32_t cx = t->DataRect.x + c->X;
    HeaderFill(v, cx, y + 1, c->Width - 1, h - 1);
    vgr::SetGCTextJustify((c->Align & ~kVerticalBits) | vgr::tjBaseline);
    vgr::OutTextXYWD(cx + kHeaderNameMargin, y + 1, c->Width - 2 * kHeaderNameMargin, h - 2, kColumnNameHigh,
                     c->Name);
    vgr::Line(cx + c->Width - 1, y, cx + c->Width - 1, y + h);
  }
  if (v->HeaderFrames && right < v->Rect.w) Fill(v, v->BorderColor, right, y, v->Rect.w - right, h + 1);
  vgr::SetGContext(&gc);
  // Starts right of the cut corner; from rx the line would run across the triangle.
  const std::int32_t top = (!first && rowHeader) ? rx + kCornerCut + 1 : rx;
  vgr::Line(top, y, right - 1, y);
  vgr::Line(rx, y + h, right - 1, y + h);
  vgr::SetGContext(ViewGC(v));
}

// Without a column header: a line over the table's width at y, the border
// colour right of it.
void PaintTopLine(CSheetView* v, CTableTreeElem* t, std::int32_t x, std::int32_t y) {
  const std::int32_t right = t->DataRect.x + t->Width;
  vgr::Line(x, y, right - 1, y);
  if (right < v->Rect.w) Fill(v, v->BorderColor, right, y, v->Rect.w - right, 1);
}

// Shortens the text in place to its longest prefix with "..." that is
// narrower than the rectangle (or, wrapped, no deeper than it); the buffer
// has room for the ellipsis.
void Shorten(char* text, vgr::HFONT font, std::int32_t w, std::int32_t h, bool wrap) {
  // A text that fits is left alone. Otherwise at least its last character goes, so the result ends
  // at most 3 characters beyond the old end, and the buffer must have that much spare room.
  const std::int32_t n = std::int32_t(std::strlen(text));
  if (n == 0) return;
  if (!wrap) {
    if (vgr::GetTextW2(font, std::uint32_t(n), text) <= w) return;
    // A text's width is the sum of its characters' widths.
    const std::int32_t ellipsis = vgr::GetTextW2(font, kEllipsisLength, kEllipsis);
    std::int32_t k = 0, width = 0;
    while (k < n - 1) {
      const std::int32_t next = width + vgr::GetCharW(font, std::uint8_t(text[k]));
      // With w = 50, "..." 9 wide and characters of 7, five characters give 35 + 9 = 44 and a
      // sixth would give 51, so five stay. If not even one fits, only the dots remain.
      if (next + ellipsis >= w) break;
      width = next;
      ++k;
    }
    std::memcpy(text + k, kEllipsis, kEllipsisLength + 1);
    return;
  }
  // GetParagraphD takes the index of the last character, GetTextW2 above the number of characters.
  auto depth = [&](std::int32_t count) { return vgr::GetParagraphD(font, w, std::uint32_t(count - 1), text); };
  if (depth(n) <= h) return;
  // The longest prefix whose wrapped form with "..." fits: a search over
  // the prefix length (a longer text never wraps into fewer lines).
  char* work = text;
  std::int32_t lo = 0, hi = n - 1;
  char saved[kEllipsisLength + 1];
  // Tries a prefix in place: the dots and their terminator overwrite four bytes, which are put
  // back after measuring, so the text is intact for the next try.
  auto fits = [&](std::int32_t k) {
    std::memcpy(saved, work + k, kEllipsisLength + 1);
    std::memcpy(work + k, kEllipsis, kEllipsisLength + 1);
    const bool ok = depth(k + kEllipsisLength) <= h;
    std::memcpy(work + k, saved, kEllipsisLength + 1);
    return ok;
  };
  while (lo < hi) {
    // Rounding up is needed for the loop to end: with lo = 3 and hi = 4, rounding down would give
    // 3 again and again. lo = 0 is never tried, so the bare dots are used even where they do not
    // fit.
    const std::int32_t mid = (lo + hi + 1) / 2;
    if (fits(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  std::memcpy(text + lo, kEllipsis, kEllipsisLength + 1);
}

}  // namespace

// --- The sheet ------------------------------------------------------------------------------

void CSheetView::PaintView() {
  vgr::TGContext* own = ViewGC(this);
  vgr::SetGContext(own);
  vtree::CAVLTreeElem* e = nullptr;
  // The first table in the tree is taken as the root; the others are reached from it through its
  // open node cells. Without a table the view is plain paper.
  if (!Tables.GetFirst(e)) {
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
    return;
  }
  CTableTreeElem* root = Table(e);
  std::int32_t y = 0;
  PaintTable(0, y, root, 1);
  vgr::SetGContext(own);
  const vcom::CRect& r = root->Rect;
  // Below the sheet the view shows its paper (the row header's column is
  // continued there by PaintTable).
  const std::int32_t below = r.y + r.height;
  const std::int32_t left = (root->Flags & tfRowHeader) ? r.x + root->RowHeaderRect.width + 1 : r.x + 1;
  if (below < Rect.h) vgr::Rectangle(left, below + 1, Rect.w - left, Rect.h - below - 1);
  // Drawn last, as the rows and the paper below would paint over these lines.
  if (Options & soClosingLine) {
    vgr::Line(r.x + r.width - 1, r.y, r.x + r.width - 1, r.y + r.height - 1);
    vgr::Line(r.x, r.y + r.height - 1, r.x + r.width - 1, r.y + r.height - 1);
  }
}

// Paints a table and, by recursion, the open sub-tables under its rows. On entry y is the top of
// the table's band, or of its header for the root; on return it is the table's bottom, from which
// the caller goes on. Positions of rows follow from y as it advances and have to agree with the
// layout's rectangles.
void CSheetView::PaintTable(std::int32_t x, std::int32_t& y, CTableTreeElem* table, qk::BOOLEAN top) {
  if (!table) return;
  vgr::TGContext* own = ViewGC(this);
  vgr::SetGContext(own);
  const qk::DWORD h = table->Handle;
  const qk::DWORD rows = GetTableRows(h);
  vcom::CRect strip;
  table->GetColumnHeaderRect(1, strip);
  const std::int32_t headerH = strip.height;
  const std::int32_t rhx = table->RowHeaderRect.x;
  const std::int32_t rhw = table->RowHeaderRect.width;
  const std::int32_t maxY = vgr::GetMaxY();
  const std::int32_t minX = vgr::GetMinX();
  const std::int32_t maxX = vgr::GetMaxX();
  // Without horizontal grid lines a cell is one pixel deeper and covers the place of the line;
  // with vertical ones it is one pixel narrower and leaves the line free.
  const std::int32_t gridH = (Options & soHorzGrid) ? 0 : 1;
  const std::int32_t gridW = (Options & soVertGrid) ? -1 : 0;
  const std::int32_t viewW = Rect.w;
  const std::int32_t d = table->RowDepth;
  const std::int32_t right = table->DataRect.x + table->Width;
  const bool rowHeader = (table->Flags & tfRowHeader) != 0;

  std::int32_t band = 0;
  if (!top) {
    Fill(this, BorderColor, x, y, viewW - x, BorderHeight);
    band = BorderHeight;
  }
  if (table->HasColumnHeader())
    PaintHeader(this, table, y + band, true);
  else
    PaintTopLine(this, table, x, y + band);

  y = table->DataRect.y;
  if (DS_PrepareTableData(h)) {
    bool under = false;  // a sub-table was painted under the previous row
    char title[kCellTextSize];
    // Stops at the first row below the clip. Rows above it are still gone through, since y is
    // built up row by row.
    for (qk::DWORD i = 1; i <= rows && y <= maxY; ++i) {
      // PaintRowHeader reads this flag to find the row for appending; it is cleared after the
      // loop.
      if (i == rows) table->Status |= tsLastRow;
      // The band and repeated header wait until another row really follows, so a sub-table under
      // the last row gets none after it.
      if (under) {
        Fill(this, BorderColor, table->Rect.x, y, viewW - table->Rect.x, BorderHeight);
        TreeLine(this, table->Rect.x + rhw / 2, y, 1, BorderHeight);
        if (top) vgr::Line(table->Rect.x, y, table->Rect.x, y + BorderHeight - 1);
        y += BorderHeight;
        if (table->HasColumnHeader()) {
          PaintHeader(this, table, y, false);
          y += headerH + 1;
        } else {
          PaintTopLine(this, table, table->Rect.x, y);
          y += 1;
        }
        under = false;
      }
      const std::int32_t rowY = y;
      if (rowHeader) {
        vcom::CRect r;
        r.Init(rhx, rowY, rhw, d);
        PaintRowHeader(table, i, r);
        vgr::SetGContext(own);
      } else {
        vgr::Line(table->Rect.x, rowY, table->Rect.x, rowY + d);
      }
      DS_PrepareRowData(h, i);
      // A title row replaces the cells with one text across the table's width. Colours and font
      // the data source leaves at their defaults are filled in from the view's contexts.
      if ((table->Flags & tfTitleRows) && DS_IsTitleRow(h, i)) {
        vgr::TIcon icon = nullptr;
        vgr::HFONT font = nullptr;
        vgr::TColor color = kDefaultColor, paper1 = kDefaultColor, paper2 = kDefaultColor;
        std::memset(title, 0, sizeof title);
        if (DS_ReadTitleRow(h, i, icon, kCellTextHigh, title, font, color, paper1, paper2)) {
          title[kCellTextHigh] = '\0';
          vgr::TGContext gc = *own;
          if (!font) font = own->Font;
          if (color == kDefaultColor) color = own->TextColor;
          if (paper1 == kDefaultColor) paper1 = vcore::GCArray(sheetlib_::kTitlePaperContext)->PaperColor;
          if (paper2 == kDefaultColor) paper2 = vcore::GCArray(sheetlib_::kViewContext)->PaperColor;
          gc.PaperColor = paper1;
          gc.PaperMode = vgr::pmSolid;
          gc.Font = font;
          gc.TextColor = color;
          gc.TextJustify = vgr::tjLeft | vgr::tjBaseline;
          vgr::SetGContext(&gc);
          if (paper1 == paper2 || vgr::GetColors() <= kGradientColors)
            vgr::Rectangle(table->DataRect.x, rowY, table->Width, d);
          else
            vgr::GradientRectangle(table->DataRect.x, rowY, table->Width, d, paper1, paper2, false);
          vgr::OutTextXYWD(table->DataRect.x + kTitleMargin, rowY + 1, table->Width - 2 * kTitleMargin, d - 2,
                           kCellTextHigh, title);
          vgr::SetGContext(own);
        }
      } else {
        CColumnListElem* c = nullptr;
        for (qk::DWORD j = 1; table->FindColumnByNumber(j, c); ++j) {
          if (c->IsHidden()) continue;
          const std::int32_t left = table->DataRect.x + c->X;
          // Skips columns outside the clip. With minX = 100, a column at 60 is painted when 50
          // wide, as it reaches 110, but not when 40 wide, as its last pixel is 99.
          if (!((left >= minX && left <= maxX) || (left < minX && left + c->Width > minX))) continue;
          bool selected = false;
          if (table == SelTableElem) {
            const qk::DWORD s = table->Status;
            // A selected row matches by row, a selected column by column and a selected cell by
            // both. Only the table that holds the selection is asked.
            selected = ((s & tsRow) && i == SelRowNumber) || ((s & tsColumn) && j == SelColumnNumber) ||
                       ((s & tsCell) && i == SelRowNumber && j == SelColumnNumber);
          }
          vcom::CRect r;
          r.Init(left, rowY, c->Width + gridW, d + gridH);
          PaintCell(h, i, j, r, selected);
          if (c->Flags & cfNode) PaintNodeSymbol(h, i, j, r, selected);
          vgr::SetGContext(own);
          // The list's cursor is shared, and painting the cell may have moved it while reading
          // data. It is set back to c before the next column is looked up.
          table->Columns.Locate(c);
          if (Options & soVertGrid) vgr::Line(left + c->Width - 1, rowY, left + c->Width - 1, rowY + d);
          if (CellEffect != ceFlat) vgr::ShadedFrame(left, rowY, c->Width - 1, d, 1);
        }
      }
      // Open sub-tables of the row.
      std::int32_t end = rowY + d;  // the bottom of what was painted under the row
      CColumnListElem* c = nullptr;
      for (qk::DWORD j = 1; table->FindColumnByNumber(j, c); ++j) {
        CNodeCellTreeElem* cell = nullptr;
        CTableTreeElem* sub = nullptr;
        if (c->IsHidden() || !(c->Flags & cfNode) || !table->FindNodeCell(i, j, cell) || !cell->IsExpanded() ||
            !FindTableByHandle(cell->SubTable, sub))
          continue;
        const std::int32_t left = table->DataRect.x + c->X;
        // The layout placed each table once; a table met again (twice
        // described, or a loop) is not painted here.
        if (sub->FirstLine == kNoHandle || sub->Rect.y != end + BorderHeight ||
            sub->Rect.x != left + kSubTableIndent)
          continue;
        vgr::SetGContext(own);
        // Closes the bottom of the cells left of the node column, under which the border strip
        // begins.
        if (j > 1) vgr::Line(table->DataRect.x, end, left, end);
        std::int32_t subY = end;
        PaintTable(left + kSubTableIndent, subY, sub, 0);
        vgr::SetGContext(own);
        table->Columns.Locate(c);
        if (subY > end) {
          const std::int32_t stripX = (j > 1) ? table->DataRect.x : left;
          // Fills the space left of the sub-table, from the data area's edge or, for the first
          // column, from the cell's. The tree line comes after the fill, which would otherwise
          // hide it.
          Fill(this, BorderColor, stripX, end, left + kSubTableIndent - stripX, subY - end);
          const std::int32_t lineX = left + kTreeLineX;
          const std::int32_t mid = sub->Rect.y + d / 2;
          TreeLine(this, lineX, end, 1, mid - end);
          TreeLine(this, lineX, mid, kTreeTick, 1);
          // The next open cell of this row continues from here, and the flag makes the following
          // row begin with a band.
          end = subY;
          under = true;
        }
      }
      vgr::SetGContext(own);
      if (!under) {
        if (!rowHeader) vgr::Line(table->Rect.x, rowY, table->Rect.x, rowY + d);
        if (Options & soHorzGrid) vgr::Line(table->DataRect.x, rowY + d, right - 1, rowY + d);
        if (right <= maxX) Fill(this, BorderColor, right, rowY, viewW - right, d + 1);
        // The step is depth plus line, the same RowDepth + 1 that GetTableRowRect counts with.
        y = rowY + d + 1;
      } else {
        const std::int32_t below = rowY + d;
        Fill(this, BorderColor, table->Rect.x, below, rhw + 1, end - below);
        // The dotted line beside the sub-table leads on to the next row, so the last row has none.
        if (i < rows) TreeLine(this, table->Rect.x + rhw / 2, below, 1, end - below);
        if (top) vgr::Line(table->Rect.x, below, table->Rect.x, end - 1);
        if (right <= maxX) Fill(this, BorderColor, right, rowY, viewW - right, d);
        y = end;
      }
      DS_CancelRowData(h, i);
    }
    table->Status &= ~tsLastRow;
    DS_CancelTableData(h);
  }
  // Rows below the clip were not painted: y ends where the layout ends.
  y = utilkit::MaxInt(y, table->DataRect.y + table->DataRect.height);

  // Only the root continues its row header, or its left line, down to the bottom of the view.
  if (top && y < Rect.h) {
    vgr::SetGContext(own);
    if (rowHeader) {
      vgr::TGContext gc = HeaderLook(this);
      vgr::SetGContext(&gc);
      HeaderFill(this, rhx + 1, y, rhw - 1, Rect.h - y);
      vgr::Line(rhx, y, rhx, Rect.h - 1);
      vgr::Line(rhx + rhw, y, rhx + rhw, Rect.h - 1);
      vgr::Line(rhx, y + d, rhx + rhw, y + d);
      vgr::SetGContext(own);
    } else {
      vgr::Line(table->Rect.x, y, table->Rect.x, Rect.h - 1);
    }
  }
}

void CSheetView::PaintRowHeader(CTableTreeElem* table, qk::DWORD row, const vcom::CRect& rect) {
  if (!table) return;
  vgr::TGContext gc = HeaderLook(this);
  vgr::SetGContext(&gc);
  const std::int32_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
  if (HeaderFrames)
    vgr::ShadedFrameFill(x + 1, y, w - 1, h, vcore::HeightOfFrame);
  else
    vgr::Rectangle(x, y, w, h);
  vgr::Line(x, y, x, y + h);
  vgr::Line(x + w, y, x + w, y + h);
  vgr::Line(x, y + h, x + w, y + h);
  // The star takes precedence over a row number, so the row for appending shows no number.
  if ((table->Status & tsLastRow) && (table->Flags & tfAppendRow)) {
    // A header 20 by 16 gives min(10, 8) = 8 and the large star; at 15 high the value is 7 and the
    // small one is used.
    const std::int32_t s = utilkit::MinInt(w / 2, h / 2) < kStarLimit ? kStarSmall : kStarLarge;
    const std::int32_t cx = x + w / 2, cy = y + h / 2;
    gc.InkColor = gc.TextColor;
    vgr::Line(cx - s, cy, cx + s, cy);
    vgr::Line(cx, cy - s, cx, cy + s);
    // The diagonals are one pixel shorter each way than the upright arms.
    vgr::Line(cx - (s - 1), cy - (s - 1), cx + (s - 1), cy + (s - 1));
    vgr::Line(cx - (s - 1), cy + (s - 1), cx + (s - 1), cy - (s - 1));
  } else if (table->Flags & tfRowNumbers) {
    // Ten digits are the most a 32-bit row number needs, so 16 bytes hold it with its terminator.
    char number[16];
    std::snprintf(number, sizeof number, "%u", row);
    gc.TextJustify = kNumberJustify;
    vgr::OutTextXYWD(x + 1, y, w - 2, h, sizeof number - 1, number);
  }
  vgr::SetGContext(ViewGC(this));
}

// The caller must have put the table's column cursor on the cell's column and prepared the row:
// the look comes from Columns.current, while the column number serves for reading the data and for
// recognising the edited cell.
void CSheetView::PaintCell(qk::DWORD table, qk::DWORD row, qk::DWORD column, const vcom::CRect& rect,
                           qk::BOOLEAN selected) {
  CTableTreeElem* t = nullptr;
  if (!FindTableByHandle(table, t) || !t->Columns.current) return;
  CColumnListElem* c = Col(t->Columns.current);
  char buffer[kCellTextSize + kEllipsisLength];
  vgr::TIcon icon = nullptr;
  vgr::HFONT font = nullptr;
  vgr::TColor textColor = kDefaultColor, paperColor = kDefaultColor;
  const bool read = ReadCell(table, row, column, buffer, icon, font, textColor, paperColor);
  // The cell under the open editor is painted as an empty, unselected one, so neither its text nor
  // the selection colour shows around the editor.
  const bool edited = CellEditor && EditTable == table && EditRow == row && EditColumn == column;
  const bool plain = !selected || edited;
  vgr::TGContext* base = ViewGC(this);
  // A selected cell wears the selected colours while the view itself is selected and the header's
  // colours otherwise.
  if (!plain) base = vcore::GCArray(IsSelected() ? sheetlib_::kSelectedContext : sheetlib_::kHeaderContext);
  vgr::TGContext gc = *base;
  gc.Flags = 0;
  gc.PaperMode = vgr::pmSolid;
  // The cell's own paper colour goes before the column's, and that before the view's. A selected
  // cell ignores both, so the selection stays visible.
  if (plain) {
    if (paperColor != kDefaultColor)
      gc.PaperColor = paperColor;
    else if (c->PaperColor != kDefaultColor)
      gc.PaperColor = c->PaperColor;
  }
  vgr::SetGContext(&gc);
  const std::int32_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
  vgr::Rectangle(x, y, w, h);
  // The background is already filled, so an unreadable cell stays blank instead of keeping old
  // pixels.
  if (!read || edited) {
    vgr::SetGContext(ViewGC(this));
    return;
  }
  const bool node = (c->Flags & cfNode) != 0;
  std::int32_t iw = 0, ih = 0;
  vgr::GetIconSize(icon, iw, ih);
  const bool withIcon = (c->Flags & cfIcon) && icon;
  std::int32_t ix = x + kTextMarginX;
  if (c->IconAlign & alRight)
    ix = x + w - iw - kTextMarginX;
  else if (c->IconAlign & alCenter)
    ix = x + (w - iw) / 2;
  const std::int32_t gap = (h - ih) / 2;
  // An odd spare pixel goes above the icon: with h = 17 and ih = 16 the gap is 0 and the icon
  // moves down by 1; with h = 20 the gap is 2 on both sides.
  const std::int32_t iy = y + gap + ((2 * gap + ih < h) ? 1 : 0);
  if (!(c->Flags & cfIconOnly)) {
    gc.Font = font ? font : ColumnFont(c, t);
    if (plain)
      gc.TextColor = textColor != kDefaultColor    ? textColor
                     : c->TextColor != kDefaultColor ? c->TextColor
                                                      : t->TextGC.TextColor;
    const bool wrap = (t->RowOptions & roWordWrap) != 0;
    gc.TextJustify = wrap ? c->Align : ((c->Align & ~kVerticalBits) | vgr::tjBaseline);
    std::int32_t tx = x + kTextMarginX, tw = w - 2 * kTextMarginX;
    const std::int32_t ty = y + kTextMarginY, th = h - 2 * kTextMarginY;
    if (withIcon && IconBeside(c)) {
      // The room follows the column's IconWidth, not the size of this icon. A right-hand icon only
      // narrows the text, another one also moves its start.
      const std::int32_t room = c->IconWidth + kIconTextGap;
      if (c->IconAlign & alRight) {
        tw -= room;
      } else {
        tx += room;
        tw -= room;
      }
    }
    if (node) {
      tx += kNodeTextIndent;
      tw -= kNodeTextIndent;
    }
    // Shorten writes into the buffer, whose extra bytes are there for the dots; that is also why
    // the output calls below get a larger last index.
    char* text = Trim(buffer);
    if (*text) {
      Shorten(text, gc.Font, tw, th, wrap);
      if (wrap)
        vgr::OutParagraph(tx, ty, tw, th, kCellTextHigh + kEllipsisLength, text);
      else
        vgr::OutTextXYWD(tx, ty, tw, th, kCellTextHigh + kEllipsisLength, text);
    }
  }
  // An icon too wide for the column is left out rather than drawn over the neighbouring cell.
  if (withIcon && iw < c->Width - 2) {
    // An icon at the left has to clear the plus/minus box; centred and right-aligned ones keep
    // their place.
    if (node && !(c->IconAlign & (alRight | alCenter))) ix += kNodeTextIndent;
    vgr::PutIcon(ix, iy, icon);
  }
  vgr::SetGContext(ViewGC(this));
}

// Does nothing for a cell without an entry among the node cells, which means there is no box to
// show. For an open cell a dotted stub leads from the box to the cell's bottom, where PaintTable's
// tree line to the sub-table takes over.
void CSheetView::PaintNodeSymbol(qk::DWORD table, qk::DWORD row, qk::DWORD column, const vcom::CRect& rect,
                                 qk::BOOLEAN selected) {
  CTableTreeElem* t = nullptr;
  CNodeCellTreeElem* cell = nullptr;
  if (!FindTableByHandle(table, t) || !t->FindNodeCell(row, column, cell)) return;
  cell->PaintSymbol(this, selected);
  if (cell->IsExpanded()) {
    const vcom::CRect& s = cell->SymbolRect;
    const std::int32_t bottom = rect.y + rect.height;
    if (bottom > s.y + s.height) TreeLine(this, s.x + kSymbolSize / 2, s.y + s.height, 1, bottom - s.y - s.height);
  }
}

void CNodeCellTreeElem::PaintSymbol(CSheetView* sheet, qk::BOOLEAN selected) {
  if (!sheet) return;
  vgr::TGContext* own = ViewGC(sheet);
  vgr::TGContext gc = *own;
  gc.Flags = 0;
  gc.PaperMode = vgr::pmSolid;
  // Over a selected cell the ink must match the selected text. With an editor open the selection
  // is not shown, so the normal text colour is used.
  gc.InkColor = (selected && !sheet->CellEditor) ? vcore::GCArray(sheetlib_::kSelectedContext)->TextColor
                                                 : own->TextColor;
  vgr::SetGContext(&gc);
  const std::int32_t x = SymbolRect.x, y = SymbolRect.y;
  const std::int32_t half = kSymbolSize / 2;
  vgr::Box(x, y, SymbolRect.width, SymbolRect.width);
  vgr::Line(x + 2, y + half, x + kSymbolSize - 3, y + half);
  // The horizontal stroke alone is a minus; the vertical one is added while the cell is closed and
  // makes it a plus.
  if (!IsExpanded()) vgr::Line(x + half, y + 2, x + half, y + kSymbolSize - 3);
  vgr::SetGContext(own);
}

// --- The selection ----------------------------------------------------------------------------

void CSheetView::PaintSelRow(qk::DWORD row, qk::BOOLEAN selected) {
  CTableTreeElem* t = SelTableElem;
  if (CellEditor || !t || row == 0) return;
  const qk::DWORD h = t->Handle;
  if (!DS_PrepareTableData(h)) return;
  DS_PrepareRowData(h, row);
  CColumnListElem* c = nullptr;
  for (qk::DWORD j = 1; t->FindColumnByNumber(j, c); ++j) {
    if (c->IsHidden()) continue;
    vcom::CRect r;
    GetTableCellRect(h, row, j, r);
    // GetTableCellRect does its own column lookup, while PaintCell works on the cursor, so the
    // cursor is set in between. It is set again at the end for the next FindColumnByNumber.
    t->Columns.Locate(c);
    PaintCell(h, row, j, r, selected);
    if (c->Flags & cfNode) PaintNodeSymbol(h, row, j, r, selected);
    t->Columns.Locate(c);
  }
  DS_CancelRowData(h, row);
  DS_CancelTableData(h);
}

void CSheetView::PaintSelColumn(qk::DWORD column, qk::BOOLEAN selected) {
  CTableTreeElem* t = SelTableElem;
  CColumnListElem* c = nullptr;
  if (CellEditor || !t || column == 0 || !t->FindColumnByNumber(column, c) || c->IsHidden()) return;
  const qk::DWORD h = t->Handle;
  qk::DWORD row = 0;
  // Begins at the row at the top of the clip, but not above the data area, so a long table costs
  // no more than its visible rows.
  if (!FindRowByYPos(t, utilkit::MaxInt(vgr::GetMinY(), t->DataRect.y), row) || row == 0) return;
  if (!DS_PrepareTableData(h)) return;
  const qk::DWORD rows = GetTableRows(h);
  const std::int32_t maxY = vgr::GetMaxY();
  for (; row <= rows; ++row) {
    vcom::CRect r;
    GetTableCellRect(h, row, column, r);
    // Leaves before the row is prepared, so no row stays prepared without its cancel call.
    if (r.y > maxY) break;
    DS_PrepareRowData(h, row);
    t->Columns.Locate(c);
    PaintCell(h, row, column, r, selected);
    if (c->Flags & cfNode) PaintNodeSymbol(h, row, column, r, selected);
    DS_CancelRowData(h, row);
  }
  DS_CancelTableData(h);
}

// One cell needs the same steps as a whole row: table and row prepared, cursor on the column, cell
// before its box, then the cancel calls in reverse order.
void CSheetView::PaintSelCell(qk::DWORD row, qk::DWORD column, qk::BOOLEAN selected) {
  CTableTreeElem* t = SelTableElem;
  CColumnListElem* c = nullptr;
  if (CellEditor || !t || row == 0 || column == 0 || !t->FindColumnByNumber(column, c) || c->IsHidden()) return;
  const qk::DWORD h = t->Handle;
  if (!DS_PrepareTableData(h)) return;
  DS_PrepareRowData(h, row);
  vcom::CRect r;
  GetTableCellRect(h, row, column, r);
  t->Columns.Locate(c);
  PaintCell(h, row, column, r, selected);
  if (c->Flags & cfNode) PaintNodeSymbol(h, row, column, r, selected);
  DS_CancelRowData(h, row);
  DS_CancelTableData(h);
}

void CSheetView::SetSelect(bool on) {
  // The base class goes first because PaintCell asks IsSelected() for the colours; the selection
  // is then repainted in the new ones.
  view::CNodeView::SetSelect(on);
  PaintSelection(true);
}

}  // namespace sheetlib
