// Structural edits of the cell storage: the tests whether a rectangle may
// change, clearing and moving rectangles, deleting and inserting whole rows
// and columns with their border marks and the formats carried into new
// rows and columns, and shifting the cells of one row or one column. The
// formula texts follow in the engine (expr_maintain.cpp).
#include <algorithm>
#include <cstring>

#include "dv_grid/datatable.h"
#include "element.h"

namespace sw_dta {

namespace {

using gr_dta::TItem;

// Border sides of TBorder and the mark bit the row and column deletions carry.
constexpr std::int32_t kTop = 0, kBottom = 1, kLeft = 2, kRight = 3;
constexpr std::uint8_t kBorderMark = 0x04;
// The header and format block of an item: what a format-only copy keeps.
constexpr std::size_t kFormatBytes = gr_dta::kFormatBlockOffset + gr_dta::kFormatBlockSize;

bool HasSide(const TItem& item, std::int32_t side) { return item.borders.side[side].width != 0; }

// The item as a format-only cell: header and format block, no value.
TItem FormatOnly(const TItem& item) {
  TItem f;
  gr_dta::ClearItem(f);
  std::memcpy(&f, &item, kFormatBytes);
  f.type = gr_dta::ctFormat;
  f.attrib &= static_cast<std::uint8_t>(~gr_dta::caArrayMember);
  return f;
}

// Whether the stored cell shows the side with the mark, its own or imposed
// by its style.
bool Marked(CDataTable& t, std::int32_t row, std::int32_t col, std::int32_t side) {
  if (row < 0 || col < 0 || !t.ReadElem(row, col)) return false;
  const bool own = t.item.privateParts & gr_dta::ppBorders;
  const bool imposed = t.styleList->current.mask & gr_dta::ppBorders;
  const gr_dta::TItemBorder& b = t.item.borders.side[side];
  return (own || imposed) && b.width != 0 && (b.flags & kBorderMark);
}

// The mark taken off the side: the cell's own, or its style's when the
// style imposes the borders.
void ClearMark(CDataTable& t, std::int32_t row, std::int32_t col, std::int32_t side) {
  if (!t.ReadElem(row, col)) return;
  constexpr auto kKeep = static_cast<std::uint8_t>(~kBorderMark);
  if (t.item.privateParts & gr_dta::ppBorders) {
    t.item.borders.side[side].flags &= kKeep;
    t.PutElem();
  } else if (t.styleList->current.mask & gr_dta::ppBorders) {
    t.styleList->current.borders.side[side].flags &= kKeep;
    if (CStyleTreeElem* st = t.styleList->FindIndex(t.item.style)) st->style.borders.side[side].flags &= kKeep;
  }
}

// A cell with private borders that has the side `from` and not `to` gets
// `to` as a copy of `from` without the mark.
void CarryMark(CDataTable& t, std::int32_t row, std::int32_t col, std::int32_t from, std::int32_t to) {
  if (!t.ReadElem(row, col) || !(t.item.privateParts & gr_dta::ppBorders)) return;
  if (!HasSide(t.item, from) || HasSide(t.item, to)) return;
  t.item.borders.side[to] = t.item.borders.side[from];
  t.item.borders.side[to].flags &= static_cast<std::uint8_t>(~kBorderMark);
  t.PutElem();
}

}  // namespace

bool EQ(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) { return r1 == r2 && c1 == c2; }
bool LT(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  return r1 < r2 || (r1 == r2 && c1 < c2);
}
bool GT(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  return r2 < r1 || (r1 == r2 && c2 < c1);
}

// --- Tests and clearing ---------------------------------------------------------------------------

bool CDataTable::DeleteAbleInArea(std::int32_t row, std::int32_t col, std::int32_t nRows, std::int32_t nCols,
                                  bool lockProtects) {
  if (lockProtects && (item.attrib & gr_dta::caLocked)) return false;
  if (!(item.attrib & gr_dta::caArrayMember)) return true;
  std::int32_t layer = 0, r = 0, c = 0;
  if (!arrayAnchor || !arrayAnchor(item.exprRef, layer, r, c)) return false;
  return layer == curLayer && r >= row && r < row + nRows && c >= col && c < col + nCols;
}

void CDataTable::CellsIn(std::int32_t firstRow, std::int32_t firstCol, std::int32_t lastRow, std::int32_t lastCol,
                         std::vector<TCellPos>& out) {
  out.clear();
  TLayer& l = Cur();
  if (!l.rowIndex) return;
  TBakElem keep;
  Push2(keep);
  for (std::int32_t k = 0; k <= l.lastIndex; ++k) {
    const std::int32_t row = l.rowIndex[k].row;
    if (row < firstRow || row > lastRow || l.rowIndex[k].lastCol < firstCol) continue;
    l.indexPos = k;
    l.curRow = row;
    l.curBlock = row / kBlockRows;
    for (std::uint32_t at = l.rowIndex[k].offset; RowElemAt(at);) {
      const std::int32_t c = ColAt(at);
      if (c > lastCol) break;
      if (c >= firstCol) out.push_back({row, c});
      const std::uint32_t n = ElemLenAt(at);
      if (n == 0) break;
      at += n;
    }
  }
  Pop2(keep);
}

bool CDataTable::IsRO(std::int32_t row, std::int32_t col, std::int32_t nRows, std::int32_t nCols,
                      bool lockProtects) {
  std::vector<TCellPos> cells;
  CellsIn(row, col, row + nRows - 1, col + nCols - 1, cells);
  // Rows from the last to the first, columns from left to right.
  std::stable_sort(cells.begin(), cells.end(), [](const TCellPos& a, const TCellPos& b) { return a.row > b.row; });
  for (const TCellPos& p : cells) {
    ReadElem(p.row, p.col);
    if (!DeleteAbleInArea(row, col, nRows, nCols, lockProtects)) return true;
  }
  return false;
}

void CDataTable::ClearArea(std::int32_t row, std::int32_t col, std::int32_t nRows, std::int32_t nCols,
                           std::uint32_t what) {
  if ((what & 3) == 0) return;
  std::vector<TCellPos> cells;
  CellsIn(row, col, row + nRows - 1, col + nCols - 1, cells);
  for (const TCellPos& p : cells) {
    if (!ReadElem(p.row, p.col) || !DeleteAbleInArea(row, col, nRows, nCols)) continue;
    if (what & 1) ClearData();
    if (what & 2) ClearFormat();
    PutElem();
    if (what & 1) SendEvent();
  }
}

void CDataTable::DecFontArea(std::int32_t firstRow, std::int32_t firstCol, std::int32_t lastRow,
                             std::int32_t lastCol) {
  TLayer& l = Cur();
  if (!fontList || !l.rowIndex || firstRow > l.lastRow) return;
  std::vector<TCellPos> cells;
  CellsIn(firstRow, firstCol, std::min(lastRow, l.lastRow), std::min(lastCol, kMaxCol), cells);
  for (const TCellPos& p : cells) {
    SeekElem(p.row, p.col);
    fontList->DecFont(std::uint32_t(StoredFont(l.dataOffset)));
  }
}

// --- Moving cells ---------------------------------------------------------------------------------

void CDataTable::MoveItem(std::int32_t sourceRow, std::int32_t sourceCol, std::int32_t targetRow,
                          std::int32_t targetCol, bool keepFormat) {
  if (!ReadElem(sourceRow, sourceCol)) return;
  if (!keepFormat) ClearFormat();
  MakeElem(targetRow, targetCol);
}

void CDataTable::MoveArea(std::int32_t r1, std::int32_t c1, std::int32_t nRows, std::int32_t nCols, std::int32_t r2,
                          std::int32_t c2, bool keepFormat) {
  if (EQ(r1, c1, r2, c2) || rows < 1 || cols < 1) return;
  // Rows count from 1 here: both ends stay inside 1 .. rows.
  r1 = std::clamp(r1, 1, rows);
  r2 = std::clamp(r2, 1, rows);
  c1 = std::clamp(c1, 0, cols - 1);
  c2 = std::clamp(c2, 0, cols - 1);
  nRows = std::min({nRows, rows - r1 + 1, rows - r2 + 1});
  nCols = std::min({nCols, cols - c1, cols - c2});
  if (nRows < 1 || nCols < 1) return;
  // Copy away from the target so that an overlap never overwrites a source
  // cell still to be copied.
  if (LT(r2, c2, r1, c1)) {
    for (std::int32_t i = 0; i < nRows; ++i)
      for (std::int32_t j = 0; j < nCols; ++j) MoveItem(r1 + i - 1, c1 + j, r2 + i - 1, c2 + j, keepFormat);
  } else {
    for (std::int32_t i = nRows - 1; i >= 0; --i)
      for (std::int32_t j = nCols - 1; j >= 0; --j) MoveItem(r1 + i - 1, c1 + j, r2 + i - 1, c2 + j, keepFormat);
  }
}

void CDataTable::StripInto(std::int32_t block, std::uint32_t offset, const std::uint8_t* source, std::uint32_t count) {
  TRowBlock& t = Cur().blocks[block];
  // A new area has 1024 bytes; one too small grows by whole steps past the
  // end of the bytes.
  const std::uint32_t wanted =
      offset + count <= kAreaStep ? kAreaStep : ((offset + count + kAreaStep) / kAreaStep) * kAreaStep;
  if (!t.data || t.capacity < offset + count) {
    const std::uint32_t capacity = t.data ? ((offset + count + kAreaStep) / kAreaStep) * kAreaStep : wanted;
    auto* area = new std::uint8_t[capacity + kSpareBytes];
    std::memset(area, 0xFF, capacity + kSpareBytes);
    if (t.data) std::memcpy(area, t.data, t.used);
    else t.used = 0;
    delete[] t.data;
    t.data = area;
    t.capacity = capacity;
  }
  if (count > 0) std::memmove(t.data + offset, source, count);
}

void CDataTable::MoveStrip(std::int32_t targetBlock, std::int32_t sourceBlock, std::uint32_t targetOffset,
                           std::uint32_t sourceOffset, std::int32_t count) {
  if (targetBlock < 0 || targetBlock >= kBlocks || sourceBlock < 0 || sourceBlock >= kBlocks || count < 1) return;
  const TRowBlock& s = Cur().blocks[sourceBlock];
  if (!s.data || sourceOffset + std::uint32_t(count) > s.capacity + kSpareBytes) return;
  if (targetBlock == sourceBlock) {
    // The source may move when the area grows.
    std::vector<std::uint8_t> bytes(s.data + sourceOffset, s.data + sourceOffset + count);
    StripInto(targetBlock, targetOffset, bytes.data(), std::uint32_t(count));
  } else {
    StripInto(targetBlock, targetOffset, s.data + sourceOffset, std::uint32_t(count));
  }
  SetPtr();
}

// --- Whole rows -----------------------------------------------------------------------------------

void CDataTable::RenumberRows(std::int32_t from, std::int32_t dropEnd, std::int32_t delta) {
  TLayer& l = Cur();
  if (!l.rowIndex || l.lastRow < from) return;
  std::int32_t p = 0;
  while (p <= l.lastIndex && l.rowIndex[p].row < from) ++p;
  const std::int32_t firstBlock = from / kBlockRows;
  // The affected blocks are taken off the layer and their rows copied back
  // at their new places.
  TRowBlock old[kBlocks] = {};
  for (std::int32_t b = firstBlock; b < kBlocks; ++b) {
    old[b] = l.blocks[b];
    l.blocks[b] = TRowBlock{};
  }
  auto rowEnd = [&](std::int32_t k) {
    const std::int32_t b = l.rowIndex[k].row / kBlockRows;
    return k < l.lastIndex && l.rowIndex[k + 1].row / kBlockRows == b ? std::uint32_t(l.rowIndex[k + 1].offset) : old[b].used;
  };
  // The rows before `from` in the first block stay where they are.
  const std::uint32_t kept =
      p <= l.lastIndex && l.rowIndex[p].row / kBlockRows == firstBlock ? std::uint32_t(l.rowIndex[p].offset) : old[firstBlock].used;
  // Each new area is made once, at the size its rows need.
  std::uint32_t needed[kBlocks] = {};
  needed[firstBlock] = kept;
  for (std::int32_t k = p; k <= l.lastIndex; ++k) {
    const std::int32_t row = l.rowIndex[k].row + delta;
    if (l.rowIndex[k].row < dropEnd) continue;
    if (row > kMaxRow) break;
    needed[row / kBlockRows] += rowEnd(k) - l.rowIndex[k].offset;
  }
  for (std::int32_t b = firstBlock; b < kBlocks; ++b)
    if (needed[b] > 0) StripInto(b, needed[b], nullptr, 0);
  if (kept > 0) {
    StripInto(firstBlock, 0, old[firstBlock].data, kept);
    l.blocks[firstBlock].used = kept;
  }
  const bool wide = WideByVersion();
  std::int32_t out = p;
  for (std::int32_t k = p; k <= l.lastIndex; ++k) {
    const TRowIndexEntry e = l.rowIndex[k];
    if (e.row < dropEnd) continue;
    const std::int32_t row = e.row + delta;
    if (row > kMaxRow) break;
    const TRowBlock& src = old[e.row / kBlockRows];
    const std::uint32_t start = e.offset, end = rowEnd(k);
    const std::int32_t block = row / kBlockRows;
    const std::uint32_t at = l.blocks[block].data ? l.blocks[block].used : 0;
    if (end > start) {
      StripInto(block, at, src.data + start, end - start);
      std::uint8_t* data = l.blocks[block].data;
      for (std::uint32_t x = at; x < at + (end - start);) {
        const std::int16_t r = static_cast<std::int16_t>(row);
        std::memcpy(data + x, &r, 2);
        const std::uint32_t n = elem::Length(data, x, at + (end - start), wide);
        if (n == 0) break;
        x += n;
      }
      l.blocks[block].used = at + (end - start);
    }
    l.rowIndex[out++] = TRowIndexEntry{static_cast<std::uint16_t>(row), at, e.lastCol};
  }
  for (std::int32_t k = out; k <= l.lastIndex; ++k) l.rowIndex[k] = TRowIndexEntry{};
  for (std::int32_t b = firstBlock; b < kBlocks; ++b) delete[] old[b].data;
  l.lastIndex = out - 1;
  l.lastRow = out > 0 ? l.rowIndex[out - 1].row : -1;
  // The first block keeps an area, as a new layer has.
  if (!l.blocks[0].data) {
    l.blocks[0].data = new std::uint8_t[kAreaStep + kSpareBytes];
    std::memset(l.blocks[0].data, 0xFF, kAreaStep + kSpareBytes);
    l.blocks[0].capacity = kAreaStep;
    l.blocks[0].used = 0;
  }
  SeekRow(std::min(from, kMaxRow));
}

void CDataTable::DeleteLineSeries(std::int32_t first, std::int32_t count) {
  TLayer& l = Cur();
  if (!l.rowIndex || !styleList) return;
  // Bottom borders marked with bit 2 above the deleted rows (1) and in
  // their last row (2).
  std::vector<std::int32_t> mark1, mark2;
  auto marks = [&](std::int32_t row, std::vector<std::int32_t>& out) {
    std::vector<TCellPos> cells;
    CellsIn(row, 0, row, kMaxCol, cells);
    for (const TCellPos& c : cells)
      if (Marked(*this, c.row, c.col, kBottom)) out.push_back(c.col);
  };
  if (first > 0) marks(first - 1, mark1);
  if (count > 0) marks(first + count - 1, mark2);
  if (count < 1 || first < 0 || first > l.lastRow) return;
  count = std::min(count, l.lastRow - first + 1);
  DecFontArea(first, 0, first + count - 1, kMaxCol);
  RenumberRows(first, first + count, -count);

  for (const std::int32_t col : mark1) ClearMark(*this, first - 1, col, kBottom);
  for (const std::int32_t col : mark2) CarryMark(*this, first, col, kBottom, kTop);
}

void CDataTable::InsertLineSeries(std::int32_t first, std::int32_t count) {
  TLayer& l = Cur();
  if (count < 1 || first < 0 || !l.rowIndex || l.lastRow < 0 || first > l.lastRow || !styleList) return;
  count = std::min(count, kMaxRow + 1 - first);
  DecFontArea(kMaxRow + 1 - count, 0, kMaxRow, kMaxCol);
  RenumberRows(first, first, count);

  // The formats of the row above go into the new rows, without the border
  // sides that the row below lacks.
  if (first == 0) return;
  std::vector<TCellPos> above;
  CellsIn(first - 1, 0, first - 1, kMaxCol, above);
  if (above.empty()) return;
  std::vector<TItem> kept;
  for (const TCellPos& p : above) {
    ReadElem(p.row, p.col);
    kept.push_back(FormatOnly(item));
  }
  const std::int32_t below = first + count;
  if (below <= kMaxRow && SeekRow(below)) {
    for (TItem& f : kept) {
      if (!ReadElem(below, f.col)) continue;
      bool any = false;
      for (std::int32_t side = 0; side < 4; ++side) {
        if (!HasSide(item, side)) f.borders.side[side].width = 0;
        any = any || HasSide(f, side);
      }
      if (!any) f.privateParts &= static_cast<std::uint8_t>(~gr_dta::ppBorders);
    }
  }
  for (std::int32_t row = first; row < first + count; ++row)
    for (const TItem& f : kept) {
      SeekRow(row);
      Cur().curCol = f.col;
      item = f;
      PutElem();
    }
}

// --- Whole columns --------------------------------------------------------------------------------

void CDataTable::DeleteColumnSeries(std::int32_t first, std::int32_t count) {
  TLayer& l = Cur();
  if (count < 1 || first < 0 || first > kMaxCol || !l.rowIndex || !styleList) return;
  count = std::min(count, kMaxCol + 1 - first);
  // Right borders marked with bit 2 left of the deleted columns (1) and in
  // their last column (2), per row.
  std::vector<std::int32_t> mark1, mark2;
  std::vector<std::int32_t> rowsWithEntry;
  for (std::int32_t k = 0; k <= l.lastIndex; ++k) rowsWithEntry.push_back(l.rowIndex[k].row);
  for (const std::int32_t row : rowsWithEntry) {
    if (Marked(*this, row, first - 1, kRight)) mark1.push_back(row);
    if (Marked(*this, row, first + count - 1, kRight)) mark2.push_back(row);
  }
  DecFontArea(0, first, kMaxRow, first + count - 1);
  for (bool ok = SeekFirstRow(); ok; ok = SeekNextRow()) ShiftRowLeft(first, count);

  for (const std::int32_t row : mark1) ClearMark(*this, row, first - 1, kRight);
  for (const std::int32_t row : mark2) CarryMark(*this, row, first, kRight, kLeft);
}

void CDataTable::InsertColumnSeries(std::int32_t first, std::int32_t count) {
  TLayer& l = Cur();
  if (count < 1 || first < 0 || first > kMaxCol || !l.rowIndex || !styleList) return;
  count = std::min(count, cols - first);
  if (count < 1) return;
  // Only cells at or right of the insertion point leave the row.
  DecFontArea(0, std::max(first, cols - count), kMaxRow, kMaxCol);
  for (bool ok = SeekFirstRow(); ok; ok = SeekNextRow()) ShiftRowRight(first, count);
  if (first == 0) return;

  std::vector<std::int32_t> rowsWithEntry;
  for (std::int32_t k = 0; k <= l.lastIndex; ++k) rowsWithEntry.push_back(l.rowIndex[k].row);
  for (const std::int32_t row : rowsWithEntry) {
    const bool rightBorders = first + count <= kMaxCol && ReadElem(row, first + count) &&
                              item.type != gr_dta::ctEmpty && (item.privateParts & gr_dta::ppBorders);
    if (!ReadElem(row, first - 1) || item.type == gr_dta::ctEmpty) continue;
    TItem f = FormatOnly(item);
    if (!rightBorders) {
      f.privateParts &= static_cast<std::uint8_t>(~gr_dta::ppBorders);
    } else if (f.privateParts & gr_dta::ppBorders) {
      f.borders.side[kLeft].width = 0;
      if (!HasSide(f, kTop) && !HasSide(f, kBottom) && !HasSide(f, kRight))
        f.privateParts &= static_cast<std::uint8_t>(~gr_dta::ppBorders);
    }
    for (std::int32_t col = first; col < first + count; ++col) {
      SeekRow(row);
      Cur().curCol = col;
      item = f;
      PutElem();
    }
  }
}

// --- One row, one column --------------------------------------------------------------------------

std::uint32_t CDataTable::RowOffsetOfCol(std::int32_t col) {
  std::uint32_t at = Cur().rowIndex[Cur().indexPos].offset;
  while (RowElemAt(at) && ColAt(at) < col) {
    const std::uint32_t n = ElemLenAt(at);
    if (n == 0) break;
    at += n;
  }
  return at;
}

void CDataTable::CutRowBytes(std::uint32_t from, std::uint32_t to) {
  if (to <= from) return;
  TRowBlock& b = CurBlock();
  std::memmove(b.data + from, b.data + to, b.used - to);
  b.used -= to - from;
  RecalcRow(-std::int32_t(to - from));
  std::memset(b.data + b.used, 0xFF, to - from);
}

void CDataTable::ShiftStoredCols(std::uint32_t from, std::int32_t minCol, std::int32_t delta) {
  std::uint8_t* data = CurBlock().data;
  for (std::uint32_t at = from; RowElemAt(at);) {
    const std::int32_t c = ColAt(at);
    if (c >= minCol) {
      const auto nc = static_cast<std::int16_t>(c + delta);
      std::memcpy(data + at + 2, &nc, 2);
    }
    const std::uint32_t n = ElemLenAt(at);
    if (n == 0) break;
    at += n;
  }
  SetLastCol();
  SetPtr();
}

void CDataTable::ShiftRowLeft(std::int32_t col, std::int32_t count) {
  TLayer& l = Cur();
  if (count < 1 || !HasEntry() || l.rowIndex[l.indexPos].lastCol < col) return;
  const std::uint32_t d = RowOffsetOfCol(col);
  CutRowBytes(d, RowOffsetOfCol(col + count));
  ShiftStoredCols(d, col, -count);
}

void CDataTable::ShiftRowRight(std::int32_t col, std::int32_t count) {
  TLayer& l = Cur();
  if (count < 1 || !HasEntry()) return;
  // The cells that would pass the last column go: those from the insertion
  // point on, never one left of it.
  if (l.rowIndex[l.indexPos].lastCol + count >= cols)
    CutRowBytes(RowOffsetOfCol(std::max(col, cols - count)), RowOffsetOfCol(kMaxCol + 1));
  ShiftStoredCols(l.rowIndex[l.indexPos].offset, col, count);
}

// The cells are copied through the current item, so the font counts follow
// the copies and the cleared places on their own.
void CDataTable::ShiftColUp(std::int32_t first, std::int32_t count, std::int32_t col) {
  SeekLayer(curLayer);
  const std::int32_t last = Cur().lastRow;
  if (count < 1 || first < 0 || col < 0 || col > kMaxCol || last < first) return;
  for (std::int32_t r = first + count; r <= last; ++r) {
    const bool source = ReadElem(r, col);
    const TItem moved = item;
    const bool target = SeekElem(r - count, col);
    if (!source && !target) continue;
    item = moved;
    MakeElem(r - count, col);
  }
  for (std::int32_t r = std::max(first, last - count + 1); r <= last; ++r)
    if (ReadElem(r, col)) ClearElem();
}

void CDataTable::ShiftColDown(std::int32_t first, std::int32_t count, std::int32_t col) {
  SeekLayer(curLayer);
  const std::int32_t last = Cur().lastRow;
  if (count < 1 || first < 0 || col < 0 || col > kMaxCol || last < first) return;
  for (std::int32_t r = last; r >= first; --r) {
    if (r + count >= rows) {
      if (ReadElem(r, col)) ClearElem();
      continue;
    }
    const bool source = ReadElem(r, col);
    const TItem moved = item;
    const bool target = SeekElem(r + count, col);
    if (!source && !target) continue;
    item = moved;
    MakeElem(r + count, col);
  }
  for (std::int32_t r = first; r < first + count && r <= kMaxRow; ++r)
    if (ReadElem(r, col)) ClearElem();
}

void CDataTable::IncLastCol(std::int32_t firstCol, std::int32_t delta) {
  TLayer& l = Cur();
  if (!l.rowIndex) return;
  for (std::int32_t k = 0; k <= l.lastIndex;) {
    TRowIndexEntry& e = l.rowIndex[k];
    const std::int32_t before = l.lastIndex;
    if (e.lastCol != -1 && e.lastCol >= firstCol) {
      bool recompute = false;
      if (delta > 0) {
        e.lastCol = static_cast<std::int16_t>(e.lastCol + delta);
        recompute = e.lastCol >= cols;
      } else if (delta < 0) {
        if (-delta < e.lastCol - firstCol) e.lastCol = static_cast<std::int16_t>(e.lastCol + delta);
        else recompute = true;
      }
      if (recompute) {
        SeekRow(e.row);
        SetLastCol();
        // A removed entry: the same place holds the next one.
        if (l.lastIndex < before) continue;
      }
    }
    ++k;
  }
}

}  // namespace sw_dta
