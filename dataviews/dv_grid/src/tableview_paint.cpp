// The cell pane of the table view painted: the full paint of the clip
// rectangle (on screen and on a printed page), the strip a pixel shift
// exposes, the repaints of one cell, one row and one block, the display
// text of a cell by its kind, the clearing around a cell whose old text
// ran over its neighbours, and the graphics state, which is set only where
// the current context differs.
#include <algorithm>
#include <cstring>

#include "dv_grid/tableview.h"

namespace dv_grid {

namespace {

// The style definition bits that make an empty cell or row paint.
constexpr std::uint32_t kStylePaints = gr_dta::ppBorders | gr_dta::ppPattern | gr_dta::ppPaper;
constexpr std::uint32_t kErrorValueLast = 15;
// What the engine answers for a cell without a formula element.
constexpr std::uint32_t kNoFormula = 0xFFFFFFFF;
constexpr std::uint32_t kNumberTextHigh = 255;
// Menu items the paint status checks: tool box, status bar, column names,
// row numbers, layer tabs.
constexpr std::uint32_t kStatusItems[][2] = {{1u << 1, 57}, {1u << 0, 59}, {1u << 2, 2049}, {1u << 3, 2050},
                                             {1u << 5, 2073}};

// Answers false when there is no style list. CalcPaintInterval and PaintRows ask it whether a row
// without cells still has something to show.
bool DefaultStylePaints(const sw_dta::CDataTable& t) {
  return t.styleList != nullptr && (t.styleList->current.mask & kStylePaints) != 0;
}

}  // namespace

// --- Graphics state -----------------------------------------------------------------------------

void CTableView::SetInk(std::uint32_t color, std::uint32_t style) {
  // The context is read first and a setter is called just for a value that differs. The width is
  // forced to 1, so a wider ink left by other drawing does not carry over into the lines drawn
  // next.
  const vgr::TGContext* gc = vgr::GetPGraphicsContext();
  if (gc->InkColor != color) vgr::SetGCInkColor(color);
  if (gc->InkStyle != style) vgr::SetGCInkStyle(style);
  if (gc->InkWidth != 1) vgr::SetGCInkWidth(1);
}

void CTableView::SetPaper(const gr_dta::TPaper& paper) {
  const vgr::TGContext* gc = vgr::GetPGraphicsContext();
  // A paper counts as solid when all eight pattern rows are zero; one set bit makes it a patterned
  // paper.
  bool solid = true;
  for (std::uint8_t row : paper.pattern) solid = solid && row == 0;
  if (gc->PaperColor != paper.paperColor) vgr::SetGCPaperColor(paper.paperColor);
  if (gc->PaperFColor != paper.patternColor) vgr::SetGCPaperFColor(paper.patternColor);
  // Both sides are truth values, so the mode is switched when the wanted and the current kind
  // differ, in either direction.
  if (solid != (gc->PaperMode == vgr::pmSolid)) vgr::SetGCSolidPaper(solid);
  // A solid paper leaves the old pattern in the context. That does no harm, because the next
  // patterned paper is compared with it here before use.
  if (!solid && std::memcmp(gc->Pattern.Rows, paper.pattern, 8) != 0) {
    vgr::TPattern p;
    std::memcpy(p.Rows, paper.pattern, 8);
    vgr::SetGCPaperPattern(p);
  }
}

void CTableView::SetWriteMode(std::uint32_t mode) {
  if (vgr::GetPGraphicsContext()->WriteMode != mode) vgr::SetGCWriteMode(mode);
}

void CTableView::SetTextColor(std::uint32_t color) {
  if (vgr::GetPGraphicsContext()->TextColor != color) vgr::SetGCTextColor(color);
}

void CTableView::SetPaintFont(vgr::HFONT font) {
  if (vgr::GetPGraphicsContext()->Font != font) vgr::SetGCFont(font);
}

// --- Texts and one item -------------------------------------------------------------------------

void CTableView::ItemText(char (&text)[kTextHigh + 1], bool& notPlain, bool& numeric) {
  // Works on the data table's current item, so the caller must have read the cell first. Numbers
  // set both flags, logical values and error texts set notPlain alone, and plain text sets
  // neither.
  const gr_dta::TItem& item = PDTA->item;
  text[0] = '\0';
  notPlain = numeric = false;
  auto number = [&] {
    // Without a number list the text stays empty, yet both flags are still set, so the cell is
    // laid out as a number.
    if (PDTA->numberList) PDTA->numberList->NumberToStr(gr_dta::ItemReal(item), item.numberFormat, kNumberTextHigh, text);
    text[kTextHigh] = '\0';
    notPlain = numeric = true;
  };
  auto logical = [&] {
    LogicalValue.GetLogicalString(item.value[0] != 0, kTextHigh, text);
    notPlain = true;
  };
  auto plain = [&] {
    // strncpy writes no terminator when the source fills the whole limit, hence the explicit zero
    // after it.
    std::strncpy(text, gr_dta::ItemText(item), kTextHigh);
    text[kTextHigh] = '\0';
  };
  // A formula whose evaluation failed shows its error text.
  auto error = [&] {
    if (!ItemFormulaError(kTextHigh, text)) return false;
    notPlain = true;
    return true;
  };
  switch (item.type) {
    case gr_dta::ctNumber: number(); break;
    case gr_dta::ctText: plain(); break;
    case gr_dta::ctLogical: logical(); break;
    // For a formula the error text wins; the stored result is formatted only when ItemFormulaError
    // answers false. Type 12 takes the same path as a logical formula and type 13 the same as a
    // text formula.
    case gr_dta::ctFormulaNumber:
    case gr_dta::ctArrayNumber:
      if (!error()) number();
      break;
    case gr_dta::ctFormulaLogical:
    case 12:
      if (!error()) logical();
      break;
    case gr_dta::ctFormulaText:
    case 13:
      if (!error()) plain();
      break;
    case gr_dta::ctArrayError: {
      const std::uint32_t code = gr_dta::ItemCode(item);
      // The code indexes the table of error texts up to 15; code 16 and above get the general
      // expression error text, which keeps the index inside the table.
      std::strncpy(text, code > kErrorValueLast ? dv_grid_::_ErrorExpr : dv_grid_::CError[code], kTextHigh);
      text[kTextHigh] = '\0';
      notPlain = true;
      break;
    }
    // Other types, such as a cell that has just a format, keep the empty text and both flags
    // false.
    default: break;
  }
}

bool CTableView::ItemFormulaError(std::uint32_t high, char* text) {
  const std::uint32_t code = Expression.GetError(Expression.ElemOfRef(PDTA->item.exprRef), high, text);
  // Two answers mean "no error": zero, and the value for a cell without a formula element. The
  // text is emptied then, so that the caller can fill it with the result.
  if (code == 0 || code == kNoFormula) {
    text[0] = '\0';
    return false;
  }
  return true;
}

void CTableView::BPaint(std::int32_t row, std::int32_t col) {
  char text[kTextHigh + 1];
  bool notPlain = false, numeric = false;
  ItemText(text, notPlain, numeric);
  // PaintCol and PaintLastCol are handed over along with the text, and PaintItem tests them
  // afterwards as the span of columns the text takes up. The numeric flag goes into both the
  // horizontal and the vertical layout.
  SetXWRect(col, kTextHigh, text, notPlain, numeric, EditRect, PaintCol, PaintLastCol);
  SetYDRect(row, numeric, EditRect);
}

void CTableView::PaintItem() {
  const gr_dta::TItem& item = PDTA->item;
  const std::int32_t r = PDTA->GetActualRow(), c = PDTA->GetActualCol();
  // The span starts as the cell itself, which is what remains for an item that takes the branch
  // without text.
  PaintCol = PaintLastCol = c;
  // Type 0 is painted when its style has something to show; otherwise the edit text is emptied and
  // the rectangle gets no extent.
  if ((item.type >= 1 && item.type <= 15) || (item.type == 0 && item.stylePaints)) {
    PaintFont = PDTA->fontList ? PDTA->fontList->GetPackFont(item.font, item.justify) : vgr::DefaultFont();
    SetPaintFont(PaintFont);
    BPaint(r, c);
  } else {
    EditText[0] = '\0';
    EditRect = {GetXPos(c), GetYPos(r), 0, 0};
  }
  // Skips a span that lies wholly beside the shown columns, unless it begins in the title columns.
  // With LogPos.x 10 and LogSize.x 5 the columns 10 to 15 are shown: a text over 7 to 9 is
  // skipped, one over 8 to 10 is painted.
  const bool outside = PaintCol >= TitleCols && (PaintLastCol < LogPos.x || PaintCol > LogPos.x + LogSize.x);
  if (!outside) PutBuffer();
}

// --- Rows and blocks ----------------------------------------------------------------------------

bool CTableView::CalcPaintInterval(std::int32_t from, std::int32_t to, std::int32_t min, std::int32_t max,
                                   std::int32_t& first, std::int32_t& last) {
  // Widens or narrows from ... to to the columns that need painting in the current row; false
  // means that the row needs none.
  first = from;
  last = to;
  const bool empty = PDTA->EmptyRow();
  // While a line region is repainted, or when an empty row shows the default style, each column of
  // the interval counts and nothing is narrowed.
  if ((State & stLineRegion) != 0 || (empty && DefaultStylePaints(*PDTA))) return true;
  const std::int32_t row = PDTA->GetActualRow();
  if (!IsVisibleLine(row)) return false;
  if (empty || PDTA->GetLastCol() < PDTA->GetFirstCol()) {
    std::int32_t a = 0, b = kMaxCols - 1;
    // A row without cells needs just its marked columns. With columns 3 to 6 marked and an
    // interval of 5 to 20, the result is 5 to 6. If no interval is found, the limits go back to
    // the whole row.
    if (!SelectAreas.GetRowInterval(row, a, b)) {
      a = 0;
      b = kMaxCols - 1;
    }
    first = std::max(from, a);
    last = std::min(to, b);
    return first <= last;
  }
  std::int32_t f = from, l = from;
  // The paint must start where a text that reaches into the first column begins. With from 5, an
  // empty column 4 and a text in column 3 that covers 3 to 6, first becomes 3; if that text ended
  // at column 4, first would stay 5.
  if (CalcTextCols(0, row, from, f, l)) first = std::min(first, f);
  else if (const std::int32_t k = ValueLeftOf(from); k >= 0 && CalcTextCols(0, row, k, f, l) && l >= from)
    first = std::min(first, f);
  if (to != from && CalcTextCols(0, row, to, f, l)) last = std::max(last, l);
  // Texts that run over may have moved the ends past the pane's part, so both are brought back to
  // min ... max. This keeps the title columns and the scrolled columns apart.
  first = std::clamp(first, min, max);
  last = std::clamp(last, min, max);
  return first <= last;
}

// The nearest column left of col whose cell holds a value in the current
// row (-1 for none): only its text can run into col. The position stays.
std::int32_t CTableView::ValueLeftOf(std::int32_t col) {
  sw_dta::TBakElem saved;
  // Reading the columns to the left moves the table's position and overwrites its item. Both are
  // saved here and put back below, the item after the position.
  PDTA->Push2(saved);
  const gr_dta::TItem item = PDTA->item;
  std::int32_t found = -1;
  for (std::int32_t k = col - 1; k >= 0 && found < 0; --k)
    if (PDTA->ReadCol(k) && PDTA->item.type > gr_dta::ctFormat) found = k;
  PDTA->Pop2(saved);
  PDTA->item = item;
  return found;
}

// Paints the columns first ... last of the data table's current row, each
// walk going on after the columns a text covered.
void CTableView::PaintColumns(std::int32_t first, std::int32_t last) {
  // The loop's own increment follows the jump below: a text in column 4 that covers 4 to 6 sets c
  // to 6, and the walk goes on at 7.
  for (std::int32_t c = first; c <= last && c < kMaxCols; ++c) {
    // A column of size 0 is hidden and is not painted; a text from a column before it can still
    // run across it.
    if (c < LogDim.x && ColSize.GetSize(std::uint32_t(c)) == 0) continue;
    PDTA->ReadCol(c);
    PaintItem();
    // The maximum keeps the walk from going back when the span ends left of c, which would paint
    // the same columns again without end.
    c = std::max(c, PaintLastCol);
  }
}

// Paints the data table's current row, so the caller must have sought it. The title columns come
// first, then the scrolled part, whose interval may not reach left of TitleCols.
void CTableView::PaintLine() {
  const std::int32_t row = PDTA->GetActualRow();
  if (RowSize.GetSize(std::uint32_t(row)) == 0) return;
  if (TitleCols != 0) PaintColumns(TitleCol, TitleCols - 1);
  std::int32_t first = 0, last = 0;
  if (!CalcPaintInterval(LogPos.x, LogPos.x + LogSize.x, TitleCols, kMaxCols - 1, first, last)) return;
  PaintColumns(first, last);
}

void CTableView::PaintLineArea(std::int32_t row, std::int32_t col1, std::int32_t col2) {
  PaintArea(row, col1, row, col2);
}

void CTableView::PaintArea(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2) {
  // PaintRegion passes intersections that can be empty, with the first index above the last; they
  // end here before a grid line is drawn.
  if (row1 > row2 || col1 > col2) return;
  // The grid lines go first and the cells over them, so that a text that runs over its neighbours
  // covers the lines between them. The ends are passed one further than the block.
  PaintHGrid(row1, row2 + 1, col1, col2 + 1);
  PaintVGrid(row1, row2 + 1, col1, col2 + 1);
  // A block that begins in the title columns is held inside them. With TitleCols 2 and columns 0
  // to 5, max is 1, so the scrolled columns need a call of their own.
  const bool inTitles = TitleCols != 0 && col1 < TitleCols;
  const std::int32_t min = inTitles ? 0 : TitleCols;
  const std::int32_t max = inTitles ? std::min(col2, TitleCols - 1) : kMaxCols - 1;
  for (std::int32_t r = row1; r <= row2; ++r) {
    if (RowSize.GetSize(std::uint32_t(r)) == 0) continue;
    PDTA->SeekRow(r);
    std::int32_t first = 0, last = 0;
    if (CalcPaintInterval(col1, col2, min, max, first, last)) PaintColumns(first, last);
  }
}

void CTableView::PaintRegion(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2) {
  // The block is cut with the scrolled part and with the titles, which gives up to four pieces.
  // With TitleRows 2, LogPos.y 10 and LogSize.y 20, rows 1 to 12 become title row 1 and scrolled
  // rows 10 to 12.
  const std::int32_t sr1 = std::max(row1, LogPos.y), sr2 = std::min(row2, LogPos.y + LogSize.y);
  const std::int32_t sc1 = std::max(col1, LogPos.x), sc2 = std::min(col2, LogPos.x + LogSize.x);
  const std::int32_t tr1 = std::max(row1, TitleRow), tr2 = std::min(row2, TitleRows - 1);
  const std::int32_t tc1 = std::max(col1, TitleCol), tc2 = std::min(col2, TitleCols - 1);
  if (TitleRows != 0 && TitleCols != 0) PaintArea(tr1, tc1, tr2, tc2);
  if (TitleRows != 0) PaintArea(tr1, sc1, tr2, sc2);
  if (TitleCols != 0) PaintArea(sr1, tc1, sr2, tc2);
  PaintArea(sr1, sc1, sr2, sc2);
}

void CTableView::PaintLineRegion(std::int32_t row, std::int32_t col1, std::int32_t col2) {
  // A row inside the title rows keeps its number; any other is held at or below the first scrolled
  // row.
  if (TitleRows == 0 || row >= TitleRows) row = std::max(row, LogPos.y);
  if (TitleCols != 0) PaintArea(row, std::max(col1, TitleCol), row, std::min(col2, TitleCols - 1));
  PaintArea(row, std::max(col1, LogPos.x), row, std::min(col2, LogPos.x + LogSize.x));
}

// --- Wrappers -----------------------------------------------------------------------------------

void CTableView::SeekShownLayer() {
  // The data table may stand on another layer than the one shown. The wrappers call this before
  // they paint, and it needs a data table to be present.
  if (PDTA->GetActualLayer() != ActualLayer) PDTA->SeekLayer(ActualLayer);
}

void CTableView::PaintViewLine() {
  SeekShownLayer();
  // DoneGC is owed just after a successful InitGC, so a failure leaves at once.
  if (!InitGC()) return;
  PaintLine();
  DoneGC();
}

void CTableView::PaintViewLineRegion(std::int32_t row, std::int32_t col1, std::int32_t col2) {
  SeekShownLayer();
  if (!InitGC()) return;
  PaintLineRegion(row, col1, col2);
  DoneGC();
}

void CTableView::PaintViewRegion(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2) {
  SeekShownLayer();
  if (!InitGC()) return;
  PaintRegion(row1, col1, row2, col2);
  DoneGC();
}

void CTableView::PaintViewItem() {
  // Unlike the other wrappers this one does not seek the shown layer: a change on a hidden layer
  // has nothing to repaint. InitGC stands last in the test, so an early exit leaves no context
  // open.
  if (PDTA == nullptr || PDTA->GetActualLayer() != ActualLayer || !InitGC()) return;
  // The clearing of cells that an old text covered is asked for during this one repaint, and not
  // while a recalculation runs; the option is taken away again after PaintItem.
  if ((State & stRecalculating) == 0) Options |= opClearAround;
  else Options &= ~opClearAround;
  // The selection border comes off before the cell changes beneath it and goes back on as the last
  // step.
  PaintSelectBorder(false);
  const std::int32_t row = PDTA->GetActualRow(), col = PDTA->GetActualCol();
  PDTA->ReadElem(row, col);
  PaintItem();
  Options &= ~opClearAround;
  if ((State & stRecalculating) == 0 && PrintAreaSet && !Printing() && IsVisibleItem(0, row, col)) {
    // The print area's edge drawn again through the repainted cells.
    const sw_dlg::TTableArea& a = PrintArea;
    // The walk covers the whole span that PaintItem left, since a text that ran over may have
    // painted across the edge in a neighbouring cell.
    for (std::int32_t c = PaintCol; c <= PaintLastCol; ++c) {
      std::uint32_t edges = 0;
      if (!IsBounderyItem(c, row, a.firstCol, a.firstRow, a.lastCol, a.lastRow, edges)) continue;
      const std::int32_t x = GetXPos(c) - VGridWidth, y = GetYPos(row) - HGridWidth;
      const std::int32_t w = ColSize.GetSize(std::uint32_t(c)), h = RowSize.GetSize(std::uint32_t(row));
      SetWriteMode(vgr::wmXor);
      // Three lines lie side by side going inwards, the middle one dotted. Bits 4, 8, 1 and 2
      // stand for the left, right, top and bottom edge. With x 100, w 80 and VGridWidth 1, the
      // left lines fall at 100 to 102 and the right ones at 178 down to 176.
      for (std::int32_t i = 0; i < 3; ++i) {
        SetInk(0xFFFFFF, i == 1 ? vgr::isDot : vgr::isSolid);
        if (edges & 4) vgr::Line(x + i, y, x + i, y + h - 1);
        if (edges & 8) vgr::Line(x + w - VGridWidth - 1 - i, y, x + w - VGridWidth - 1 - i, y + h - 1);
        if (edges & 1) vgr::Line(x, y + i, x + w - 1, y + i);
        if (edges & 2) vgr::Line(x, y + h - HGridWidth - 1 - i, x + w - 1, y + h - HGridWidth - 1 - i);
      }
      // The style goes back to solid with the colour as it stands, and the mode back to painting,
      // so that what follows does not draw dotted or in exclusive-or.
      SetInk(vgr::GetGCInkColor(), vgr::isSolid);
      SetWriteMode(vgr::wmPaint);
    }
  }
  PaintSelectBorder(true);
  DoneGC();
}

void CTableView::PaintViewLinesInterval() {
  // This state makes CalcPaintInterval return the full interval, so that cells without content
  // also get or lose their marking. It must be cleared at the end, or later repaints would cover
  // whole lines too.
  State |= stLineRegion;
  SeekShownLayer();
  auto rows = [&](const sw_dlg::TTableArea& a) {
    // An area can run from its end to its start, so the rows are put in order before they are cut
    // to the shown ones.
    const std::int32_t r1 = std::max(std::min(a.firstRow, a.lastRow), LogPos.y);
    const std::int32_t r2 = std::min(std::max(a.firstRow, a.lastRow), LogPos.y + LogSize.y);
    for (std::int32_t r = r1; r <= r2; ++r) {
      PDTA->SeekRow(r);
      PaintViewLine();
    }
  };
  // With no list of marked areas, the block between SelFrom and SelTo is repainted instead.
  if (SelectAreas.IsEmpty()) {
    sw_dlg::TTableArea block;
    sw_dlg::MakeTArea(block, SelFrom.firstRow, SelFrom.firstCol, SelTo.firstRow, SelTo.firstCol);
    rows(block);
  } else {
    for (vlist::CBListElem* p = SelectAreas.first; p != nullptr; p = p->next)
      rows(static_cast<sw_dlg::CTableAreaListElem*>(p)->area);
  }
  State &= ~stLineRegion;
}

// --- Clearing -----------------------------------------------------------------------------------

void CTableView::ClearBuffer(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  if (w <= 0 || h <= 0) return;
  SetWriteMode(vgr::wmPaint);
  // The paper comes from the current item, so the cell to be cleared must have been read before
  // the call.
  SetPaper(PDTA->item.paper);
  vgr::Rectangle(x, y, w, h);
}

// Clears one cell that an old text covered: its paper, the line left of
// it, its borders; it becomes free in the overwrite map.
void CTableView::ClearCoveredCell(std::int32_t row, std::int32_t col, std::int32_t height) {
  // Moves the current item to the covered cell, as ClearBuffer needs its paper. ClearAroundItem
  // restores its own item after the walks.
  PDTA->ReadCol(col);
  const std::int32_t x = GetXPos(col), y = GetYPos(row);
  ClearBuffer(x, y, CellWidth(col), height);
  // A break belongs to the column before it, so the line left of this cell is looked up under col
  // - 1.
  const bool breakLine = col > 0 && BreakShown(ColSize, col - 1);
  // A marked cell gets no line here. A page break line is drawn in any case, solid for a user
  // break and dotted otherwise, while the plain grid line needs a grid width and is left out in
  // print.
  if (!SelectAreas.InArea(row, col) && (breakLine || (VGridWidth != 0 && !Printing()))) {
    if (breakLine) SetInk(PageBreakColor(), ColSize.InBS(std::uint32_t(col - 1), sw_dlg::ebUserBreak) ? vgr::isSolid
                                                                                                    : vgr::isDot);
    else SetInk(VGrid.color, vgr::isSolid);
    vgr::Line(x - 1, y, x - 1, y + height - 1);
  }
  SetWriteMode(vgr::wmPaint);
  PutBorder(x, y, CellWidth(col) + VGridWidth, height + HGridWidth);
  // The overwrite map is indexed from the first shown row and column, so a cell outside that range
  // has no entry to free.
  if (col >= LogPos.x && col <= LogPos.x + LogSize.x && row >= LogPos.y && row <= LogPos.y + LogSize.y)
    Overwrite.SetValue(row - LogPos.y, col - LogPos.x, sw_dlg::COverwrite::kFree);
}

void CTableView::ClearAroundItem() {
  if ((Options & opClearAround) == 0) return;
  const std::int32_t c = PDTA->GetActualCol(), r = PDTA->GetActualRow();
  if (r < LogPos.y || r > LogPos.y + LogSize.y || c < LogPos.x || c > LogPos.x + LogSize.x) return;
  // The map holds the number of the column whose text covers this cell, as it was before the
  // present repaint.
  const std::uint32_t owner = Overwrite.GetValue(r - LogPos.y, c - LogPos.x);
  if (owner == sw_dlg::COverwrite::kFree) return;
  const gr_dta::TItem own = PDTA->item;
  const std::int32_t h = CellHeight(r);
  const std::int32_t lastShown = std::min(LogPos.x + LogSize.x, kMaxCols - 1);
  auto ownedBy = [&](std::int32_t k) {
    return k >= LogPos.x && k <= lastShown && Overwrite.GetValue(r - LogPos.y, k - LogPos.x) == owner;
  };
  // With title columns present, a cell is cleared when it lies right of the title area or when the
  // covering text belongs to the titles. This keeps the clearing from painting over the titles.
  auto clearable = [&](std::int32_t k) {
    if (TitleCols == 0) return true;
    return TitleWidth > 0 && (GetXPos(k) >= VGridWidth + TitleWidth || std::int32_t(owner) <= TitleCols);
  };
  auto sideBorder = [&](std::int32_t k, std::uint32_t side) {
    if (k < 0 || k >= kMaxCols) return;
    PutRowBorders(r, k, k, side);
  };
  // The cell's own old text was the owner: what it covered beyond the new span is cleared on both
  // sides. If column 4 covered 4 to 7 and the new text takes 4 to 5, columns 6 and 7 are cleared.
  if (std::int32_t(owner) == c) {
    for (std::int32_t k = PaintCol - 1; ownedBy(k); --k)
      if (clearable(k)) ClearCoveredCell(r, k, h);
    for (std::int32_t k = PaintLastCol + 1; ownedBy(k); ++k)
      if (clearable(k)) ClearCoveredCell(r, k, h);
  } else if (std::int32_t(owner) < c) {
    // Here a text from the left had run into this cell. The left neighbour's border is drawn again
    // and the rest of that text, right of this cell, is cleared; the last branch mirrors this.
    if (c > 0) sideBorder(c - 1, 3);
    for (std::int32_t k = c + 1; ownedBy(k); ++k)
      if (clearable(k)) ClearCoveredCell(r, k, h);
  } else {
    for (std::int32_t k = c - 1; ownedBy(k); --k)
      if (clearable(k)) ClearCoveredCell(r, k, h);
    if (c < kMaxCols - 1) sideBorder(c + 1, 2);
  }
  // The walks have read other columns. The position returns to the cell, and then its saved item
  // replaces what was read.
  PDTA->ReadCol(c);
  PDTA->item = own;
}

// --- The full paint -----------------------------------------------------------------------------

// The row (column) range that covers pixels a ... b of one axis.
void CTableView::PaintRange(std::int32_t a, std::int32_t b, bool rows, std::int32_t& first, std::int32_t& last) {
  auto at = [&](std::int32_t p) {
    const std::int32_t titles = rows ? TitleRows : TitleCols;
    const std::int32_t size = rows ? TitleHeight : TitleWidth;
    // Inside the titles the pixel is walked off size by size. With widths 50, 60 and 70, pixel 80
    // leaves 30 after the first column and gives column 1; the walk stops at the last title at the
    // latest.
    if (titles != 0 && p <= size) {
      const sw_dlg::CElemSize& s = rows ? RowSize : ColSize;
      std::int32_t i = rows ? TitleRow : TitleCol;
      while (i < titles - 1 && p >= s.GetSize(std::uint32_t(i))) p -= s.GetSize(std::uint32_t(i++));
      return i;
    }
    return rows ? GetRelRow(p) : GetRelCol(p);
  };
  first = at(a);
  last = at(b);
}

void CTableView::FillPaneRect(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2) {
  // The rectangle starts a grid width before the first cell, so that the lines left of and above
  // the block are painted over too.
  const std::int32_t left = GetXPos(col1) - VGridWidth, top = GetYPos(row1) - HGridWidth;
  const std::int32_t right = GetXPos(col2) - VGridWidth + ColSize.GetSize(std::uint32_t(col2));
  const std::int32_t bottom = GetYPos(row2) - HGridWidth + RowSize.GetSize(std::uint32_t(row2));
  vgr::Rectangle(left, top, right - left, bottom - top);
  // When the last column of the table is shown, the pane right of it belongs to no cell and is
  // filled as well; the next line does the same below the last row.
  if (LogPos.x + LogSize.x >= LogDim.x - 1 && right < Rect.w) vgr::Rectangle(right, 0, Rect.w - right, Rect.h);
  if (LogPos.y + LogSize.y >= LogDim.y - 1 && bottom < Rect.h) vgr::Rectangle(0, bottom, Rect.w, Rect.h - bottom);
}

void CTableView::PaintRows(std::int32_t row1, std::int32_t row2) {
  const bool marked = !SelectAreas.IsEmpty();
  for (std::int32_t r = row1; r <= row2 && r < LogDim.y; ++r) {
    // The seek comes first because PaintLine works on the current row. A row without cells is
    // still painted when the default style shows or a marked area crosses it.
    const bool exists = PDTA->SeekRow(r) && !PDTA->EmptyRow();
    if (exists || DefaultStylePaints(*PDTA) || (marked && SelectAreas.RowInArea(r))) PaintLine();
  }
}

void CTableView::PaintView() {
  // During a shift the paint is held back until ShiftView has moved both the headers and the pane.
  if ((State & (stShifting | stDisposing)) != 0 || PDTA == nullptr) return;
  // On a printed page the first call goes to PrintCurrentPage, which sets inPagePrint_ and calls
  // back for the cells; the flag ends the recursion.
  if ((State & stPrinting) != 0 && Printing() && !inPagePrint_) {
    PrintCurrentPage();
    return;
  }
  SeekShownLayer();
  if (!Printing() && SelBorderState == 1) PaintSelectBorder(false);
  const sw_dta::TStyle& style = PDTA->styleList ? PDTA->styleList->current : sw_dta::CDefaultStyle;
  auto basePaper = [&] {
    SetPaper(style.paper);
    SetWriteMode(vgr::wmPaint);
    SetInk(vgr::GetGCInkColor(), vgr::isSolid);
  };
  std::int32_t clipL = vgr::GetMinX(), clipT = vgr::GetMinY(), clipR = vgr::GetMaxX(), clipB = vgr::GetMaxY();
  if (Printing()) {
    // The page ends with the grid line after its last column and row.
    clipL = clipT = 0;
    // With a page width of 500 and a grid width of 1, the last pixel is 498. A page width of 0
    // means that no page is set, and then the view's rectangle serves for both extents.
    clipR = (PageRect.w != 0 ? PageRect.w : Rect.w) - 1 - VGridWidth;
    clipB = (PageRect.w != 0 ? PageRect.h : Rect.h) - 1 - HGridWidth;
  }
  // Without a pending shift, and in print, the clip rectangle is painted in full; otherwise only
  // the strip that the shift exposed.
  if (Printing() || (ShiftX == 0 && ShiftY == 0)) {
    basePaper();
    std::int32_t r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    PaintRange(clipT, clipB, true, r1, r2);
    PaintRange(clipL, clipR, false, c1, c2);
    if (!Printing()) {
      r2 = std::min(r2 + 1, kMaxRows - 1);
      c2 = std::min(c2 + 1, kMaxCols - 1);
    }
    FillPaneRect(r1, c1, r2, c2);
    // On screen both grid passes run before the cells. In print the second one waits until the
    // rows are painted.
    PaintGrids(r1, r2, c1, c2, true, !Printing());
    if (TitleRows != 0) PaintRows(r1, TitleRows - 1);
    PaintRows(std::max(r1, LogPos.y), LogPos.y + LogSize.y);
    if (Printing()) PaintGrids(r1, r2, c1, c2, false, true);
    else {
      PaintPrintBorder();
      if (SelBorderState > 1) PaintSelectBorder(true);
    }
  } else {
    PaintPrintBorder();
    basePaper();
    std::int32_t r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    // A sideways shift exposes columns over the full height, so the columns come from the clip
    // rectangle and the rows from the pane; a vertical shift is the reverse.
    if (ShiftX != 0) {
      c1 = GetAbsCol(clipL);
      c2 = GetAbsCol(clipR);
      r1 = GetAbsRow(0);
      r2 = std::min(GetAbsRow(Rect.h) + 1, kMaxRows - 1);
    } else {
      c1 = GetAbsCol(0);
      c2 = std::min(GetAbsCol(Rect.w) + 1, kMaxCols - 1);
      r1 = GetAbsRow(clipT);
      r2 = GetAbsRow(clipB);
    }
    FillPaneRect(r1, c1, r2, c2);
    PaintGrids(r1, r2, c1, c2, true, true);
    if (TitleRows != 0) PaintRows(r1, TitleRows - 1);
    PaintRows(std::max(r1, LogPos.y), std::min(r2, LogPos.y + LogSize.y));
    // FillPaneRect starts a grid width above the strip and so paints over the lower edge of the
    // row before it, whose borders are therefore drawn again.
    if (ShiftX == 0 && VGridWidth != 0 && r1 > 0 && std::max(r1, LogPos.y) - 1 >= 0)
      PutRowBorders(std::max(r1, LogPos.y) - 1, LogPos.x, LogPos.x + LogSize.x + 1, 1);
    PaintPrintBorder();
    if (SelBorderState > 1) PaintSelectBorder(true);
    // The shift is used up here. If the values stayed, the next paint would treat its clip
    // rectangle as a strip.
    ShiftX = ShiftY = 0;
  }
  // Painting has moved the data table across the rows, so it returns to the active cell.
  PDTA->ReadElem(ActualRow, ActualCol);
}

void CTableView::ShiftView(std::int32_t dx, std::int32_t dy) {
  if (dx == 0 && dy == 0) return;
  ShiftX = dx;
  ShiftY = dy;
  // Any PaintView that a ShiftRect sets off returns at once while this is set. ShiftX and ShiftY
  // keep their values until the strip is painted.
  State |= stShifting;
  // The headers first: a shift paints what is pending before it moves,
  // and the view's strip must wait for its own paint.
  if (dx != 0) {
    // The title columns stand still in a sideways shift, so the moved rectangle starts right of
    // them, in the column header as well as in the pane.
    const std::int32_t left = VGridWidth + TitleWidth;
    if (PColHead != nullptr)
      PColHead->ShiftRect({left, 0, PColHead->Rect.w - left, PColHead->Rect.h}, dx, 0);
    ShiftRect({left, 0, Rect.w - left, Rect.h}, dx, 0);
  }
  if (dy != 0) {
    const std::int32_t top = HGridWidth + TitleHeight;
    if (PRowHead != nullptr)
      PRowHead->ShiftRect({0, top, PRowHead->Rect.w, PRowHead->Rect.h - top}, 0, dy);
    ShiftRect({0, top, Rect.w, Rect.h - top}, 0, dy);
  }
  State &= ~stShifting;
}

// --- Constants of the view ----------------------------------------------------------------------

void CTableView::GetTableSize(std::int32_t& layers, std::int32_t& rows, std::int32_t& cols) {
  // The layers are counted from the list, while rows and columns are the fixed limits of a table,
  // not the used range.
  layers = LayerList.GetLastIndex();
  rows = kMaxRows;
  cols = kMaxCols;
}

void CTableView::CheckPaintStatus() {
  if (PMenuBar == nullptr) return;
  // Each entry pairs a bit of PaintStatus with its menu item, and the item is checked or unchecked
  // to match.
  for (const auto& [bit, item] : kStatusItems) {
    if (PaintStatus & bit) PMenuBar->Check(item);
    else PMenuBar->Uncheck(item);
  }
}

}  // namespace dv_grid
