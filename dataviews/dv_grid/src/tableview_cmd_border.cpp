// The table view's border commands: the common border of an area (for
// the border and cell format dialogs), the border dialog, the sixteen
// presets of the border button, the outline and the underline of the
// current block, and the table layout with its header lines and sum row.
#include <cstring>

#include "cellcmd_walk.h"

namespace dv_grid {

namespace {

// Upper limit on a sum formula's length. The text built in MakeTable stays well below it: 6
// characters for "=SUM( ", two names of at most 12, the colon and 2 for the end make 33.
constexpr std::uint32_t kSumHigh = 80;

// The comparison is over the raw bytes, so lines of the same thickness whose flags differ count as
// different.
bool SameLine(const gr_dta::TItemBorder& a, const gr_dta::TItemBorder& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Sets bit 6 of the record's line when the side of any cell of the
// rectangle differs from it.
void SameBorderInArea(CTableView& v, gr_dta::TItemBorder& line, std::uint32_t side, std::int32_t r1, std::int32_t c1,
                   std::int32_t r2, std::int32_t c2) {
  // The search ends at the first cell that differs. Each read replaces PDTA->item, so a caller
  // that needs the cursor cell afterwards has to read it again.
  for (std::int32_t r = r1; r <= r2; ++r)
    for (std::int32_t c = c1; c <= c2; ++c) {
      v.PDTA->ReadElem(r, c);
      if (!SameLine(v.PDTA->item.borders.side[side], line)) {
        line.flags |= blDiffers;
        return;
      }
    }
}

// The border commands write their lines through this: the style's or
// the cell's four borders.
void WalkBorders(CCellWalk& walk, const std::function<void(gr_dta::TBorder&, const sw_dlg::TTableArea&, std::int32_t,
                                                           std::int32_t)>& set) {
  // The callback gets the column before the row, and the area the cell belongs to, so it can tell
  // edge cells from inner ones.
  for (const sw_dlg::TTableArea& area : walk.Areas())
    for (std::int32_t row = area.firstRow; row <= area.lastRow; ++row)
      for (std::int32_t col = area.firstCol; col <= area.lastCol; ++col)
        walk.Cell(row, col, [&] {
          // The old borders are kept to compare with what the callback leaves; FALSE reports a
          // cell whose lines came out the same.
          walk.SetAttribute(gr_dta::ppBorders, [&](TFormat& f) {
            const gr_dta::TBorder before = f.borders;
            set(f.borders, area, col, row);
            return std::memcmp(&before, &f.borders, sizeof before) != 0;
          });
        });
}

// Shared end of the border dialog and the preset button: all six lines go to SetNewBorder for each
// cell, together with the cell's place in its area.
void ApplyBorderToArea(CTableView& v, const sw_dlg::TBorder2& border) {
  std::vector<sw_dlg::TTableArea> areas;
  bool skipped = false;
  if (!WritableAreas(v, areas, skipped)) return;
  CCellWalk walk(v, std::move(areas), skipped, sw_dta::ukBorders, 0, true);
  WalkBorders(walk, [&](gr_dta::TBorder& b, const sw_dlg::TTableArea& area, std::int32_t col, std::int32_t row) {
    sw_dlg::SetNewBorder(b, border, area, col, row);
  });
  walk.Finish(false);
}

// Thick lines on the sides of the current block that the chosen edges
// name (keep: the inner-line bit stays as it was).
void ThickEdges(CTableView& v, const sw_dlg::TTableArea& block, bool outline) {
  // Only the given block is passed on, not the list of marked areas. The edges tested below are
  // those of the areas that come back from WritableAreas.
  std::vector<sw_dlg::TTableArea> areas;
  bool skipped = false;
  if (!WritableAreas(v, {block}, areas, skipped)) return;
  CCellWalk walk(v, std::move(areas), skipped, sw_dta::ukBorders, 0, false);
  WalkBorders(walk, [&](gr_dta::TBorder& b, const sw_dlg::TTableArea& a, std::int32_t col, std::int32_t row) {
    // Without outline every cell visited gets a thick bottom line, so the caller must pass a
    // single row, as UnderlineBlock does.
    if (!outline) {
      sw_dlg::SetItemBorder(b.side[bsBottom], bkThick, true);
      return;
    }
    // The four tests are independent: a corner cell gets two lines, and a block of one cell gets
    // all four.
    if (row == a.firstRow) sw_dlg::SetItemBorder(b.side[bsTop], bkThick, false);
    if (row == a.lastRow) sw_dlg::SetItemBorder(b.side[bsBottom], bkThick, false);
    if (col == a.firstCol) sw_dlg::SetItemBorder(b.side[bsLeft], bkThick, false);
    if (col == a.lastCol) sw_dlg::SetItemBorder(b.side[bsRight], bkThick, false);
  });
  walk.Finish(false);
}

}  // namespace

// Each of the six lines starts as a copy from the first or last cell and is then compared along
// its edge or through the inside; a mismatch marks it with blDiffers. Once past the null check,
// every path ends by reading the cursor cell again, so PDTA->item is the cursor's on return.
void CTableView::GetBorder(const sw_dlg::TTableArea& area, sw_dlg::TBorder2& border) {
  if (PDTA == nullptr) return;
  PDTA->SeekLayer(ActualLayer);
  PDTA->ReadElem(area.firstRow, area.firstCol);
  const gr_dta::TBorder first = PDTA->item.borders;
  border.side[b2Top] = first.side[bsTop];
  border.side[b2Left] = first.side[bsLeft];
  border.side[b2InnerV] = border.side[b2InnerH] = BorderUnchanged;
  // A single cell has no inner lines, so these stay BorderUnchanged, and its right and bottom
  // lines lose the inner mark because here they are outer ones.
  if (area.firstCol == area.lastCol && area.firstRow == area.lastRow) {
    border.side[b2Bottom] = first.side[bsBottom];
    border.side[b2Right] = first.side[bsRight];
    border.side[b2Bottom].flags &= std::uint8_t(~blInner);
    border.side[b2Right].flags &= std::uint8_t(~blInner);
    PDTA->ReadElem(ActualRow, ActualCol);
    return;
  }
  border.side[b2InnerH] = first.side[bsBottom];
  border.side[b2InnerV] = first.side[bsRight];
  const std::int32_t r1 = area.firstRow, r2 = area.lastRow, c1 = area.firstCol, c2 = area.lastCol;
  SameBorderInArea(*this, border.side[b2Left], bsLeft, r1, c1, r2, c1);
  // The bottom sides of all rows but the last are the inner horizontal lines; the last row's
  // bottom belongs to the outer edge. For rows 2 to 5 and columns 1 to 3 this compares the bottoms
  // of rows 2 to 4, and the next test the right sides of columns 1 and 2.
  if (r2 > r1) SameBorderInArea(*this, border.side[b2InnerH], bsBottom, r1, c1, r2 - 1, c2);
  if (c2 > c1) {
    SameBorderInArea(*this, border.side[b2InnerV], bsRight, r1, c1, r2, c2 - 1);
    SameBorderInArea(*this, border.side[b2Top], bsTop, r1, c1, r1, c2);
  }
  // The right and bottom lines take the last cell as their sample, since the first cell lies on
  // those edges only in a narrow or flat area.
  PDTA->ReadElem(r2, c2);
  border.side[b2Right] = PDTA->item.borders.side[bsRight];
  border.side[b2Bottom] = PDTA->item.borders.side[bsBottom];
  SameBorderInArea(*this, border.side[b2Right], bsRight, r1, c2, r2, c2);
  SameBorderInArea(*this, border.side[b2Bottom], bsBottom, r2, c1, r2, c2);
  PDTA->ReadElem(ActualRow, ActualCol);
}

// Unlike GetBorder this does not compare the cells of the block: the box is filled from the cursor
// cell and the block's last cell alone.
void CTableView::DoBorderDialog() {
  if (PDTA == nullptr) return;
  PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
  // A copy, because reading the block's last cell below overwrites PDTA->item while the cursor's
  // colours and alignment are still needed for the request.
  const gr_dta::TItem cursor = PDTA->item;
  sw_dlg::TBorder2 border{};
  border.side[b2Top] = cursor.borders.side[bsTop];
  border.side[b2Left] = cursor.borders.side[bsLeft];
  border.side[b2InnerV] = border.side[b2InnerH] = BorderUnchanged;
  const sw_dlg::TTableArea block = CurrentBlock();
  if (block.lastRow > block.firstRow || block.lastCol > block.firstCol) {
    if (block.lastRow > block.firstRow) border.side[b2InnerH] = cursor.borders.side[bsBottom];
    if (block.lastCol > block.firstCol) border.side[b2InnerV] = cursor.borders.side[bsRight];
    PDTA->ReadElem(block.lastRow, block.lastCol);
    border.side[b2Right] = PDTA->item.borders.side[bsRight];
    border.side[b2Bottom] = PDTA->item.borders.side[bsBottom];
    PDTA->ReadElem(ActualRow, ActualCol);
    // Both inner lines carry blUnchanged, including one that has just taken its sample from the
    // cursor cell.
    border.side[b2InnerV].flags |= blUnchanged;
    border.side[b2InnerH].flags |= blUnchanged;
  } else {
    border.side[b2Right] = cursor.borders.side[bsRight];
    border.side[b2Bottom] = cursor.borders.side[bsBottom];
    border.side[b2Right].flags &= std::uint8_t(~blInner);
    border.side[b2Bottom].flags &= std::uint8_t(~blInner);
  }
  TCellDialogRequest r;
  r.which = TCellDialog::Border;
  r.textColor = cursor.textColor;
  r.paper = cursor.paper;
  r.justify = cursor.justify;
  r.border = border;
  r.several = SelectAreas.CellsInArea() > 1;
  // Closing the box with OK but with the same six lines writes nothing to the cells.
  if (RunCellDialog(*this, r) != kDialogOK || std::memcmp(&r.border, &border, sizeof border) == 0) return;
  // The inner mark is set by the line's role before it is applied, whatever the sampled cells or
  // the box left in it: cleared on the four outer lines, set on the two inner ones.
  for (std::uint32_t s : {b2Top, b2Bottom, b2Left, b2Right}) r.border.side[s].flags &= std::uint8_t(~blInner);
  for (std::uint32_t s : {b2InnerV, b2InnerH}) r.border.side[s].flags |= blInner;
  ApplyBorderToArea(*this, r.border);
}

void CTableView::ApplyBorderButton(std::uint32_t preset) {
  sw_dlg::TBorder2 border{};
  // A preset number that BorderPreset does not accept leaves the cells untouched.
  if (!BorderPreset(preset, border)) return;
  ApplyBorderToArea(*this, border);
}

void CTableView::OutlineBlock() { ThickEdges(*this, CurrentBlock(), true); }

// The last row of the block becomes an area of its own: for rows 3 to 7 only row 7 is passed,
// across the block's full width.
void CTableView::UnderlineBlock() {
  const sw_dlg::TTableArea block = CurrentBlock();
  sw_dlg::TTableArea row;
  sw_dlg::MakeTArea(row, block.lastRow, block.firstCol, block.lastRow, block.lastCol);
  ThickEdges(*this, row, false);
}

void CTableView::MakeTable() {
  if (PDTA == nullptr || SelectAreas.first == nullptr) return;
  std::vector<sw_dlg::TTableArea> areas;
  bool skipped = false;
  if (!WritableAreas(*this, areas, skipped)) return;
  // The cursor is put aside because the loop over the sums moves ActualRow and ActualCol to each
  // target cell; x holds the column and y the row.
  SavedItem = {ActualCol, ActualRow};
  // One step for every area: the common rectangle as it was.
  CCellWalk walk(*this, std::move(areas), skipped, sw_dta::ukArea, 0, false, TWalkSteps::Snapshot);
  WalkBorders(walk, [](gr_dta::TBorder& b, const sw_dlg::TTableArea& a, std::int32_t col, std::int32_t row) {
    // A sum row needs at least three rows and two columns: a header, one row of values and the
    // sum, beside the first column. The formula loop below tests the same condition and must stay
    // in step with this one.
    const bool sumRow = a.lastRow - a.firstRow >= 2 && a.lastCol - a.firstCol >= 1;
    if (row == a.firstRow) {
      sw_dlg::SetItemBorder(b.side[bsTop], bkThin, false);
      sw_dlg::SetItemBorder(b.side[bsBottom], bkThick, false);
    }
    if (sumRow && row == a.lastRow - 1) sw_dlg::SetItemBorder(b.side[bsBottom], bkThick, false);
    // This has to follow the header's lines: in an area of one row it turns the thick bottom just
    // set into a thin one.
    if (row == a.lastRow) sw_dlg::SetItemBorder(b.side[bsBottom], bkThin, false);
    if (col == a.lastCol) sw_dlg::SetItemBorder(b.side[bsRight], bkThin, false);
    if (col == a.firstCol) {
      sw_dlg::SetItemBorder(b.side[bsLeft], bkThin, false);
      sw_dlg::SetItemBorder(b.side[bsRight], bkThick, false);
    }
  });
  // The sums are written before Finish closes the walk, so lines and formulas make one step.
  for (const sw_dlg::TTableArea& a : walk.Areas()) {
    if (a.lastRow - a.firstRow < 2 || a.lastCol - a.firstCol < 1) continue;
    ActualRow = a.lastRow;
    for (std::int32_t c = a.firstCol + 1; c <= a.lastCol; ++c) {
      ActualCol = c;
      char from[13] = {}, to[13] = {};
      // GetItemName counts rows from 1, the area from 0. So firstRow + 2 names the row under the
      // header and lastRow the row above the sum. With rows 0 to 4 and columns 0 to 2, column 1
      // gets =SUM( B2:B4 ) in B5.
      sw_dlg::GetItemName(a.firstRow + 2, c, from);
      sw_dlg::GetItemName(a.lastRow, c, to);
      std::string formula = std::string("=SUM( ") + from + ":" + to + " )";
      formula.resize(std::min<std::size_t>(formula.size(), kSumHigh));
      PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
      Expression.DisposeExprList();
      char error[kTextHigh + 1] = {};
      Expression.AddExprList(ActualLayer, ActualRow, ActualCol, kSumHigh, formula.c_str(), kTextHigh, error);
    }
  }
  // The cursor returns to its own cell before Finish runs.
  ActualCol = SavedItem.x;
  ActualRow = SavedItem.y;
  walk.Finish(false);
}

}  // namespace dv_grid
