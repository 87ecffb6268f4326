// The cell storage: layers, the row index and its blocks, positioning,
// reading and writing one cell with its private parts, the font counts,
// the queries over rows and columns and the change events.
#include "dv_grid/datatable.h"

#include <algorithm>
#include <cstring>

#include "dv_grid/gr_const.h"
#include "element.h"
#include "rtbase/codepage.h"

namespace sw_dta {

// Size of the value part behind the header and the private parts, or -1 for a type that is not
// stored. n counts characters, so only they double when wide: a formula text of 3 characters takes
// 8 bytes narrow (reference 4, length 1, text 3) and 11 wide.
std::int32_t elem::ValueSize(std::uint8_t type, std::uint32_t n, bool wide) {
  const std::uint32_t text = wide ? 2 * n : n;
  switch (type) {
    case gr_dta::ctFormat: return 0;
    case gr_dta::ctNumber: case gr_dta::ctArrayError: return 8;
    case gr_dta::ctText: return std::int32_t(text + 1);
    case gr_dta::ctLogical: return 1;
    case gr_dta::ctFormulaNumber: case gr_dta::ctArrayNumber: return 12;
    case gr_dta::ctFormulaLogical: return 5;
    case gr_dta::ctFormulaText: return std::int32_t(text + 5);
    default: return -1;
  }
}

// Length of the element at an offset, or 0 when its header, length byte or value does not fit
// below limit or its type is unknown. Walks must stop on 0, or they would stay on the same offset
// for good.
std::uint32_t elem::Length(const std::uint8_t* data, std::uint32_t at, std::uint32_t limit, bool wideByVersion) {
  if (!data || at > limit || limit - at < kElemHeader) return 0;
  const std::uint8_t* e = data + at;
  const std::uint8_t type = e[4];
  const std::uint32_t p = CDataTable::GetPrivateLen2(e[8]);
  std::uint32_t n = 0;
  if (gr_dta::IsString(type)) {
    // The length byte follows the private parts and, in a formula text, the four bytes of the
    // expression reference as well.
    const std::uint32_t lenAt = at + kElemHeader + p + (type == gr_dta::ctFormulaText ? 4 : 0);
    if (lenAt >= limit) return 0;
    n = data[lenAt];
  }
  const std::int32_t v = ValueSize(type, n, wideByVersion || (e[7] & gr_dta::caWideText));
  if (v < 0) return 0;
  const std::uint32_t len = kElemHeader + p + std::uint32_t(v);
  return len <= limit - at ? len : 0;
}

namespace {

using gr_dta::TItem;
using elem::I16;
using elem::U16;
using elem::ValueSize;

using elem::TPrivatePart;
using elem::kParts;
constexpr std::uint32_t kPaintMask = gr_dta::ppBorders | gr_dta::ppPattern | gr_dta::ppPaper;

constexpr std::uint32_t kJustifyHorizontal = 2 | 4 | 8;
constexpr std::uint32_t kJustifyVertical = 16 | 32 | 128;
constexpr std::uint32_t kJustifyLeft = 2;
constexpr std::uint32_t kJustifyRight = 8;
constexpr std::uint32_t kJustifyTop = 16;

std::uint8_t* Bytes(TItem& item) { return reinterpret_cast<std::uint8_t*>(&item); }

// The spare bytes lie beyond the capacity the caller records. The 0xFF fill reads as row -1, which
// matches no row.
void NewArea(std::uint8_t*& data, std::uint32_t capacity) {
  data = new std::uint8_t[capacity + kSpareBytes];
  std::memset(data, 0xFF, capacity + kSpareBytes);
}

}  // namespace

// Fills only the direction that is still unset: a number with justify 4 keeps its horizontal bit
// and gains top, giving 20. Types 0 and 1 are left alone.
void SetDefaultJustify(std::uint32_t type, std::uint32_t* justify) {
  const std::uint32_t t = type & 0xFF;
  if ((*justify & kJustifyHorizontal) == 0) {
    if (gr_dta::IsString(type)) *justify |= kJustifyLeft;
    else if (t > 1) *justify |= kJustifyRight;
  }
  if ((*justify & kJustifyVertical) == 0 && t > 1) *justify |= kJustifyTop;
}

// --- Lifecycle -----------------------------------------------------------------------------------

CDataTable::CDataTable() { gr_dta::ClearItem(undoItem); }

CDataTable::~CDataTable() {
  UndoDone();
  CDataTable::Done();
}

// The limits are counts, hence one more than the highest row and column index.
void CDataTable::Init(view::CEventHandler* v, std::int32_t r, std::int32_t c) {
  Done();
  view = v;
  Start(std::clamp(r, 0, kMaxRow + 1), std::clamp(c, 0, kMaxCol + 1));
}

// Calls CAbstractData::Init rather than CDataGraph::Init, so the dense cell array is never
// allocated for a table. InitItem comes after the style list because it copies the format of style
// 0.
void CDataTable::Start(std::int32_t r, std::int32_t c) {
  gr_dta::CAbstractData::Init(r, c);
  curLayer = 1;
  SeekLayer(1);
  styleList = new CStyleList;
  styleList->Init(fontList);
  InitItem();
  version = gr_const::kDocVersion;
  ansiText = 1;
}

// Can be repeated: LayerDone leaves null pointers behind and the style list is set to null once
// deleted.
void CDataTable::Done() {
  for (std::int32_t k = 0; k < kLayerRecords; ++k) LayerDone(k);
  if (styleList) {
    styleList->Done();
    delete styleList;
    styleList = nullptr;
  }
  curLayer = 1;
  CDataGraph::Done();
}

void CDataTable::Clear() {
  const std::int32_t r = rows, c = cols;
  Done();
  Start(r, c);
}

// Copies from another CDataTable only; any other source, or the table itself, is ignored and the
// present contents stay.
void CDataTable::CopyData(gr_dta::CAbstractData& abstract) {
  auto* source = dynamic_cast<CDataTable*>(&abstract);
  if (!source || source == this) return;
  Clear();
  for (std::int32_t k = 1; k < kLayerRecords; ++k) {
    const TLayer& from = source->layers[k];
    if (!from.rowIndex) continue;
    // Clear has already given layer 1 an index and a first block, which must be freed before the
    // copies replace them.
    LayerDone(k);
    TLayer& to = layers[k];
    to.rowIndex = new TRowIndexEntry[std::size_t(from.indexCapacity)]();
    // Entries can be copied as they are because their offsets count from the start of a block, not
    // from an address.
    std::memcpy(to.rowIndex, from.rowIndex, sizeof(TRowIndexEntry) * std::size_t(from.indexCapacity));
    to.indexCapacity = from.indexCapacity;
    to.lastIndex = from.lastIndex;
    to.lastRow = from.lastRow;
    for (std::int32_t b = 0; b < kBlocks; ++b) {
      const TRowBlock& fb = from.blocks[b];
      if (!fb.data) continue;
      NewArea(to.blocks[b].data, fb.capacity);
      std::memcpy(to.blocks[b].data, fb.data, fb.used);
      to.blocks[b].capacity = fb.capacity;
      to.blocks[b].used = fb.used;
    }
    to.dataPtr = to.blocks[0].data;
  }
  curLayer = source->curLayer;
  version = source->version;
  ansiText = version < kWideFirst;
  styleList->CopyData(*source->styleList);
}

// Frees nothing, so the layer's memory must be released first. The -1 marks an empty layer, since
// 0 is a valid index and row.
void CDataTable::Reset(std::int32_t layer) {
  std::memset(static_cast<void*>(&layers[layer]), 0, sizeof(TLayer));
  layers[layer].lastIndex = layers[layer].lastRow = -1;
}

// Does nothing for a layer that already has an index, so the seek methods can call it each time.
void CDataTable::LayerInit(std::int32_t layer) {
  TLayer& l = layers[layer];
  if (l.rowIndex) return;
  Reset(layer);
  l.indexCapacity = 2;
  l.rowIndex = new TRowIndexEntry[2]();
  l.lastIndex = -1;
  l.lastRow = -1;
  l.blocks[0].capacity = 32;
  NewArea(l.blocks[0].data, 32);
  l.dataPtr = l.blocks[0].data;
}

void CDataTable::LayerDone(std::int32_t layer) {
  TLayer& l = layers[layer];
  delete[] l.rowIndex;
  for (TRowBlock& b : l.blocks) delete[] b.data;
  Reset(layer);
}

// --- Positioning ---------------------------------------------------------------------------------

void CDataTable::SetPtr() {
  TLayer& l = Cur();
  std::uint8_t* data = l.blocks[l.curBlock].data;
  l.dataPtr = data ? data + l.dataOffset : nullptr;
}

// Layer 0 means the current layer: it is created if needed and the selection stays.
bool CDataTable::SeekLayer(std::int32_t layer) {
  if (layer < 0 || layer > static_cast<std::int32_t>(kMaxLayers)) return false;
  if (layer > 0) curLayer = layer;
  LayerInit(curLayer);
  return true;
}

// True when the row has an index entry. Otherwise indexPos and dataOffset are left where its entry
// and its first element would be inserted, which PutElem and InsertRowElem build on. A negative
// row is taken as 0; curCol is not touched.
bool CDataTable::SeekRow(std::int32_t row) {
  if (row > kMaxRow) return false;
  LayerInit(curLayer);
  TLayer& l = Cur();
  l.curRow = std::max(row, 0);
  l.curBlock = l.curRow / kBlockRows;
  row = l.curRow;
  bool found = false;
  if (l.lastRow < 0) {
    l.indexPos = 0;
    l.dataOffset = 0;
  } else if (row > l.lastRow) {
    l.indexPos = l.lastIndex + 1;
    // Blocks hold their own rows only, so the place is the end of this row's block, which is 0 if
    // the block was never used.
    l.dataOffset = l.blocks[l.curBlock].used;
  } else if (row == l.lastRow) {
    l.indexPos = l.lastIndex;
    l.dataOffset = l.rowIndex[l.lastIndex].offset;
    found = true;
  } else if (row == 0) {
    l.indexPos = 0;
    l.dataOffset = 0;
    found = l.rowIndex[0].row == 0;
  } else {
    // Finds the first entry whose row is not below the wanted one; lo and hi are one more than the
    // index. With rows 2, 5, 9 and row 6 wanted, lo 1 and hi 4 become 3 and 4, then 3 and 3, so
    // indexPos is 2, the entry of row 9.
    std::int32_t lo = 1, hi = l.lastIndex + 1;
    while (lo < hi) {
      const std::int32_t mid = (lo + hi) / 2;
      if (l.rowIndex[mid - 1].row < row) lo = mid + 1;
      else hi = mid;
    }
    const TRowIndexEntry& e = l.rowIndex[hi - 1];
    l.indexPos = hi - 1;
    if (e.row == row) {
      l.dataOffset = e.offset;
      found = true;
    } else {
      // The next row's offset is usable only if that row shares the block; otherwise the new bytes
      // belong at the end of this row's block.
      l.dataOffset = e.row / kBlockRows == l.curBlock ? std::uint32_t(e.offset) : l.blocks[l.curBlock].used;
    }
  }
  SetPtr();
  return found;
}

// The row must be compared too, because after a failed SeekRow indexPos stands on the following
// row's entry.
bool CDataTable::HasEntry() {
  TLayer& l = Cur();
  return l.rowIndex && l.indexPos >= 0 && l.indexPos <= l.lastIndex && l.rowIndex[l.indexPos].row == l.curRow;
}

// Rows lie back to back in a block, so besides the bounds the element's own row number is
// compared; that is what ends a walk along one row.
bool CDataTable::RowElemAt(std::uint32_t offset) {
  TRowBlock& b = CurBlock();
  return b.data && offset + kElemHeader <= b.used && I16(b.data + offset) == Cur().curRow;
}

// Checks nothing; the offset must already be known to hold an element.
std::int32_t CDataTable::ColAt(std::uint32_t offset) { return I16(CurBlock().data + offset + 2); }

// An entry that InsertRowElem has just made, with lastCol -1, still counts as empty.
bool CDataTable::EmptyRow() {
  TLayer& l = Cur();
  if (l.curRow > l.lastRow || !CurBlock().data || !HasEntry()) return true;
  const TRowIndexEntry& e = l.rowIndex[l.indexPos];
  return e.lastCol == -1 || !RowElemAt(e.offset);
}

// Elements vary in length, so the row is walked from its start, and SeekRow must have set the row.
// On a miss the offset stays where the column would be inserted: with columns 1, 4, 7 and column 5
// wanted it rests on 7.
bool CDataTable::SeekCol(std::int32_t col) {
  if (col < 0 || col > kMaxCol) return false;
  TLayer& l = Cur();
  l.curCol = col;
  // For a row without elements the offset SeekRow found is already the insertion place.
  if (EmptyRow()) return false;
  l.dataOffset = l.rowIndex[l.indexPos].offset;
  while (RowElemAt(l.dataOffset) && ColAt(l.dataOffset) < col) {
    const std::uint32_t n = ElemLenAt(l.dataOffset);
    if (n == 0) break;
    l.dataOffset += n;
  }
  SetPtr();
  return RowElemAt(l.dataOffset) && ColAt(l.dataOffset) == col;
}

bool CDataTable::SeekElem(std::int32_t row, std::int32_t col) {
  if (!SeekRow(row)) {
    // The column is kept even if the row has no entry, so that a following PutElem writes to the
    // cell asked for.
    if (col >= 0 && col <= kMaxCol) Cur().curCol = col;
    return false;
  }
  return SeekCol(col);
}

bool CDataTable::SeekLayerElem(std::int32_t layer, std::int32_t row, std::int32_t col) {
  return SeekLayer(layer) && SeekElem(row, col);
}

// Goes to the very next row number and answers whether it has an entry; SeekNextRow skips to the
// next stored row instead.
bool CDataTable::NextRow() {
  TLayer& l = Cur();
  if (l.curRow >= kMaxRow) return false;
  const bool found = SeekRow(l.curRow + 1);
  l.curCol = 0;
  return found;
}

bool CDataTable::PrevRow() {
  TLayer& l = Cur();
  l.curCol = 0;
  if (l.lastRow < 0 || l.curRow <= 0) {
    l.dataOffset = 0;
    l.curBlock = 0;
    SetPtr();
    return false;
  }
  return SeekRow(l.curRow - 1);
}

// Advances one column whether or not a cell is stored there. With cells in 3 and 5, the step from
// 3 leaves the offset on 5 and answers false for column 4; the next step answers true without
// moving the offset.
bool CDataTable::NextCol() {
  TLayer& l = Cur();
  if (l.curCol >= kMaxCol) return false;
  if (EmptyRow() || l.rowIndex[l.indexPos].lastCol < l.curCol) {
    ++l.curCol;
    return false;
  }
  if (RowElemAt(l.dataOffset) && ColAt(l.dataOffset) == l.curCol) l.dataOffset += ElemLenAt(l.dataOffset);
  ++l.curCol;
  SetPtr();
  return RowElemAt(l.dataOffset) && ColAt(l.dataOffset) == l.curCol;
}

// Elements carry no link backwards, so the row is walked again from its first element.
bool CDataTable::PrevCol() {
  TLayer& l = Cur();
  if (l.curCol <= 0) return false;
  return SeekCol(l.curCol - 1);
}

bool CDataTable::SeekFirstRow() {
  TLayer& l = Cur();
  l.indexPos = 0;
  l.curCol = 0;
  if (l.lastRow < 0) {
    l.curRow = 0;
    l.curBlock = 0;
    l.dataOffset = 0;
    SetPtr();
    return false;
  }
  l.curRow = l.rowIndex[0].row;
  l.curBlock = l.curRow / kBlockRows;
  l.dataOffset = l.rowIndex[0].offset;
  SetPtr();
  return true;
}

// Walks the index, not the row numbers.
bool CDataTable::SeekNextRow() {
  TLayer& l = Cur();
  // Without an entry for the current row, for instance after its last cell was removed, indexPos
  // already stands on the following row, and adding 1 would skip it.
  const std::int32_t next = HasEntry() ? l.indexPos + 1 : l.indexPos;
  if (next < 0 || next > l.lastIndex) return false;
  l.indexPos = next;
  l.curRow = l.rowIndex[next].row;
  l.curBlock = l.curRow / kBlockRows;
  l.curCol = 0;
  l.dataOffset = l.rowIndex[next].offset;
  SetPtr();
  return true;
}

// Takes the column at the present offset, so it belongs directly after a row seek, which leaves
// the offset on the row's first element.
bool CDataTable::SeekFirstCol() {
  TLayer& l = Cur();
  if (EmptyRow()) {
    l.curCol = 0;
    return false;
  }
  l.curCol = ColAt(l.dataOffset);
  return true;
}

// Goes to the next stored element, whatever its column. At the end of the row it answers false,
// with the offset behind the last element and curCol still on that element's column.
bool CDataTable::SkipCol() {
  TLayer& l = Cur();
  if (!RowElemAt(l.dataOffset)) return false;
  l.dataOffset += ElemLenAt(l.dataOffset);
  SetPtr();
  if (!RowElemAt(l.dataOffset)) return false;
  l.curCol = ColAt(l.dataOffset);
  return true;
}

bool CDataTable::SeekDataCol() {
  TLayer& l = Cur();
  if (!RowElemAt(l.dataOffset)) return false;
  l.curCol = ColAt(l.dataOffset);
  return true;
}

bool CDataTable::SeekPrevCol() {
  if (!PrevCol()) return false;
  SeekDataCol();
  return true;
}

// Saves the position only, not the item; the layer is part of it, so Pop2 also returns to the
// layer that was current.
void CDataTable::Push2(TBakElem& r) {
  const TLayer& l = Cur();
  r = TBakElem{curLayer, l.curRow, l.curCol, l.curBlock, l.indexPos, l.dataOffset, l.dataPtr};
}

void CDataTable::Pop2(const TBakElem& r) {
  if (r.layer < 1 || r.layer >= kLayerRecords) return;
  curLayer = r.layer;
  TLayer& l = Cur();
  l.curRow = r.row;
  l.curCol = r.col;
  l.curBlock = r.block;
  l.indexPos = r.indexPos;
  l.dataOffset = r.dataOffset;
  // The area may have moved since.
  SetPtr();
}

// There is one slot: a second Push before Pop replaces the first position. Nested uses need Push2
// with a record of their own.
void CDataTable::Push() { Push2(savedPos); }
void CDataTable::Pop() { Pop2(savedPos); }

// --- One cell ------------------------------------------------------------------------------------

bool CDataTable::WideByVersion() const { return !ansiText && version >= kWideFirst && version <= kWideLast; }
bool CDataTable::WideText(std::uint8_t attrib) const { return (attrib & gr_dta::caWideText) || WideByVersion(); }

// Bytes the flagged parts occupy in a stored element, without regard to the style.
std::uint32_t CDataTable::GetPrivateLen2(std::uint32_t flags) {
  std::uint32_t n = 0;
  for (const TPrivatePart& p : kParts)
    if (flags & p.bit) n += p.size;
  return n;
}

// Counts only the parts the style leaves to the cell. It also makes a style it finds the current
// one, and WriteElem calls it for that effect.
std::uint32_t CDataTable::GetPrivateLen(std::uint32_t flags, std::uint32_t style) {
  if (CStyleTreeElem* e = styleList ? styleList->FindIndex(style) : nullptr) styleList->current = e->style;
  const std::uint32_t mask = styleList ? styleList->current.mask : 0;
  std::uint32_t n = 0;
  for (const TPrivatePart& p : kParts)
    if ((flags & p.bit) && !(mask & p.maskBit)) n += p.size;
  return n;
}

// Drops the flags of parts that the current style defines, so the right style must be current
// first.
void CDataTable::SetPrivate() {
  const std::uint32_t mask = styleList ? styleList->current.mask : 0;
  for (const TPrivatePart& p : kParts)
    if (mask & p.maskBit) item.privateParts &= static_cast<std::uint8_t>(~p.bit);
}

std::uint32_t CDataTable::ElemLenAt(std::uint32_t offset) {
  const TRowBlock& b = CurBlock();
  return elem::Length(b.data, offset, b.used, WideByVersion());
}

// Expands a stored element into an item: header, then the style's format, then the cell's own
// parts over it, then the value. Makes the cell's style current and returns the font number that
// StoredFont would give, which can differ from out.font when the style defines the font.
std::int32_t CDataTable::Decode(std::uint32_t offset, TItem& out) {
  const std::uint8_t* e = CurBlock().data + offset;
  std::memcpy(&out, e, kElemHeader);
  // The style's parameter block, then the parts the cell keeps itself.
  styleList->SetStyleIndex(out.style);
  const TStyle& st = styleList->current;
  std::memcpy(Bytes(out) + gr_dta::kFormatBlockOffset, reinterpret_cast<const std::uint8_t*>(&st) + kStyleBlockOffset,
              gr_dta::kFormatBlockSize);
  out.stylePaints = (st.mask & kPaintMask) != 0;
  std::int32_t font = st.font;
  const std::uint8_t* cursor = e + kElemHeader;
  for (const TPrivatePart& p : kParts) {
    if (!(out.privateParts & p.bit)) continue;
    if (p.bit == gr_dta::ppFont) font = U16(cursor);
    if (!(st.mask & p.maskBit)) std::memcpy(Bytes(out) + p.offset, cursor, p.size);
    // Advances for a part the style overrides too, because its bytes are still stored; otherwise
    // the parts and the value behind it would be read from the wrong place.
    cursor += p.size;
  }
  const bool wide = WideText(out.attrib);
  auto text = [&](const std::uint8_t* at) {
    // The length byte counts characters, at most 255, so 256 places also hold the closing zero of
    // a narrow text.
    const std::uint32_t n = at[0];
    char narrow[256];
    std::uint32_t len = n;
    if (wide) {
      char16_t units[256];
      std::memcpy(units, at + 1, 2 * n);
      qk::DWORD room = gr_dta::kTextHigh;
      len = n ? rtbase::BufWideToAnsi(units, n, narrow, room) : 0;
    } else {
      std::memcpy(narrow, at + 1, n);
    }
    narrow[len] = 0;
    gr_dta::SetItemText(out, narrow);
  };
  switch (out.type) {
    case gr_dta::ctNumber: std::memcpy(out.value, cursor, 8); break;
    case gr_dta::ctLogical: out.value[0] = cursor[0]; break;
    case gr_dta::ctFormulaNumber: case gr_dta::ctArrayNumber:
      std::memcpy(&out.exprRef, cursor, 4);
      std::memcpy(out.value, cursor + 4, 8);
      break;
    case gr_dta::ctFormulaLogical:
      std::memcpy(&out.exprRef, cursor, 4);
      out.value[0] = cursor[4];
      break;
    case gr_dta::ctArrayError:
      std::memcpy(&out.exprRef, cursor, 4);
      std::memcpy(out.value, cursor + 4, 4);
      break;
    case gr_dta::ctText: text(cursor); break;
    case gr_dta::ctFormulaText:
      std::memcpy(&out.exprRef, cursor, 4);
      text(cursor + 4);
      break;
    default: break;
  }
  return font;
}

// Row and column come from the cursor, since the item of a cell that is not stored carries no
// position.
void CDataTable::SetUndoItem() {
  undoItem = item;
  undoItem.row = static_cast<std::int16_t>(Cur().curRow);
  undoItem.col = static_cast<std::int16_t>(Cur().curCol);
}

// Gives the blank item the format of style 0, so a cell that is not stored shows the standard
// format. fontAsRead -1 says that no stored font was read.
void CDataTable::InitItem() {
  gr_dta::ClearItem(item);
  if (styleList) {
    styleList->SetStyleIndex(0);
    const TStyle& st = styleList->current;
    std::memcpy(Bytes(item) + gr_dta::kFormatBlockOffset, reinterpret_cast<const std::uint8_t*>(&st) + kStyleBlockOffset,
                gr_dta::kFormatBlockSize);
    item.stylePaints = (st.mask & kPaintMask) != 0;
  }
  fontAsRead = -1;
  SetUndoItem();
  readItem = item;
}

// Reads the cell at the present position, so a seek must come first. When it answers false, item
// is the blank one from InitItem and not the cell read before.
bool CDataTable::GetElem() {
  InitItem();
  TLayer& l = Cur();
  if (EmptyRow() || l.rowIndex[l.indexPos].lastCol < l.curCol || l.dataOffset >= CurBlock().used ||
      !RowElemAt(l.dataOffset)) {
    SetDefaultJustify(item.type, &item.justify);
    return false;
  }
  // In a gap between cells the offset rests on the next element of the row, which must not be
  // taken for this cell.
  if (ColAt(l.dataOffset) != l.curCol) {
    SetDefaultJustify(item.type, &item.justify);
    SetUndoItem();
    return false;
  }
  fontAsRead = Decode(l.dataOffset, item);
  SetDefaultJustify(item.type, &item.justify);
  SetUndoItem();
  readItem = item;
  return true;
}

bool CDataTable::ReadCol(std::int32_t col) {
  if (SeekCol(col)) return GetElem();
  // Without this a failed seek would leave the item of the previous cell in place.
  InitItem();
  return false;
}

bool CDataTable::ReadElem(std::int32_t row, std::int32_t col) {
  if (SeekElem(row, col)) return GetElem();
  InitItem();
  return false;
}

bool CDataTable::ReadLayerElem(std::int32_t layer, std::int32_t row, std::int32_t col) {
  if (SeekLayerElem(layer, row, col)) return GetElem();
  InitItem();
  return false;
}

// Removes the content and keeps the format: a cell with a style or private parts becomes ctFormat,
// any other becomes empty. Only the item changes; PutElem has to store it.
void CDataTable::ClearData() {
  item.exprRef = 0;
  item.attrib &= static_cast<std::uint8_t>(~gr_dta::caArrayMember);
  if (item.privateParts == 0 && item.style == 0) {
    item.type = gr_dta::ctEmpty;
    return;
  }
  // The value must be cleared before the type is replaced, because these tests depend on the old
  // type.
  if (gr_dta::IsString(item.type)) gr_dta::SetItemText(item, "");
  if (gr_dta::IsNumeric(item.type)) std::memset(item.value, 0, 8);
  item.type = gr_dta::ctFormat;
}

// A cell with a value keeps it; one that held format alone becomes empty, and PutElem then removes
// it.
void CDataTable::ClearFormat() {
  item.privateParts = 0;
  item.style = 0;
  if (item.type == gr_dta::ctFormat) item.type = gr_dta::ctEmpty;
}

// Unlike ClearData this gives up the format as well, since PutElem removes the whole element of an
// empty item.
bool CDataTable::ClearElem() {
  item.type = gr_dta::ctEmpty;
  item.exprRef = 0;
  item.attrib &= static_cast<std::uint8_t>(~gr_dta::caArrayMember);
  return PutElem();
}

// Adds the entry of a row that has none, at the indexPos a failed SeekRow left. lastCol stays -1
// until WriteElem stores an element.
void CDataTable::InsertRowElem(std::int32_t row) {
  TLayer& l = Cur();
  if (l.lastIndex + 1 > l.indexCapacity - 1) {
    // Gives the next multiple of kIndexStep above the old capacity.
    const std::int32_t capacity = ((l.indexCapacity + kIndexStep) / kIndexStep) * kIndexStep;
    auto* grown = new TRowIndexEntry[std::size_t(capacity)]();
    if (l.lastIndex >= 0) std::memcpy(grown, l.rowIndex, sizeof(TRowIndexEntry) * std::size_t(l.lastIndex + 1));
    delete[] l.rowIndex;
    l.rowIndex = grown;
    l.indexCapacity = capacity;
  }
  const std::int32_t block = row / kBlockRows;
  std::uint32_t offset;
  if (row > l.lastRow) {
    l.indexPos = l.lastIndex + 1;
    offset = l.blocks[block].used;
    l.lastRow = row;
  } else {
    // Opens a gap at indexPos: with lastIndex 4 and indexPos 2, three entries move up by one. The
    // sorted order that SeekRow's search needs is kept.
    std::memmove(l.rowIndex + l.indexPos + 1, l.rowIndex + l.indexPos,
                 sizeof(TRowIndexEntry) * std::size_t(l.lastIndex - l.indexPos + 1));
    const TRowIndexEntry& next = l.rowIndex[l.indexPos + 1];
    offset = next.row / kBlockRows == block ? std::uint32_t(next.offset) : l.blocks[block].used;
  }
  l.rowIndex[l.indexPos] = TRowIndexEntry{static_cast<std::uint16_t>(row), offset, -1};
  ++l.lastIndex;
  l.curRow = row;
}

// Moves the offsets of the later rows in the block after an element changed size: if it grew by 5,
// a next row at 40 goes to 45. Rows are sorted, so the loop can stop at the first one of another
// block, whose offsets are independent.
void CDataTable::RecalcRow(std::int32_t delta) {
  TLayer& l = Cur();
  for (std::int32_t k = l.indexPos + 1; k <= l.lastIndex && l.rowIndex[k].row / kBlockRows == l.curBlock; ++k)
    l.rowIndex[k].offset = std::uint32_t(std::int64_t(l.rowIndex[k].offset) + delta);
}

// Adds at least one kAreaStep, even for n 0, and also creates the area of a block that has none.
// The area moves, so pointers into it taken earlier are void.
void CDataTable::ResizeDataArea(std::uint32_t n) {
  TRowBlock& b = CurBlock();
  const std::uint32_t capacity = (b.data ? b.capacity : 0) + (n / kAreaStep) * kAreaStep + kAreaStep;
  std::uint8_t* area;
  NewArea(area, capacity);
  if (b.data) std::memcpy(area, b.data, b.used);
  delete[] b.data;
  b.data = area;
  b.capacity = capacity;
  SetPtr();
}

// Font that a stored element is counted under. It reads the font directly behind the header, which
// relies on the font being the first of the private parts.
std::int32_t CDataTable::StoredFont(std::uint32_t offset) {
  const std::uint8_t* e = CurBlock().data + offset;
  if (e[8] & gr_dta::ppFont) return U16(e + kElemHeader);
  CStyleTreeElem* st = styleList->FindIndex(U16(e + 5));
  if (!st) st = styleList->standardElem;
  const std::uint16_t font = st ? st->style.font : std::uint16_t(CDefaultStyle.font);
  return font;
}

// Uses the current style, so the item's style must have been made current, as WriteElem does.
std::int32_t CDataTable::EffectiveFont() {
  const std::uint16_t font = (item.privateParts & gr_dta::ppFont) ? std::uint16_t(item.font) : std::uint16_t(styleList->current.font);
  return font;
}

// Replaces, inserts or, for an empty item, removes the element at dataOffset. The row must have
// its entry, and the offset must be on the old element or on the insertion place.
bool CDataTable::WriteElem(bool exists, bool recalc, std::int32_t& counter) {
  if (!HasEntry() || !styleList) return false;
  TLayer& l = Cur();
  std::uint32_t size = 0;
  if (item.type != gr_dta::ctEmpty) {
    // Called to make the item's style current; SetPrivate and EffectiveFont below depend on it,
    // and the returned length is not needed.
    GetPrivateLen(item.privateParts, item.style);
    SetPrivate();
    // The text is written narrow, so the flag must go before the header is stored, or the element
    // would later be measured and read as wide.
    if (gr_dta::IsString(item.type)) item.attrib &= static_cast<std::uint8_t>(~gr_dta::caWideText);
    const std::int32_t v = ValueSize(item.type, item.value[0], false);
    if (v < 0) return false;
    size = kElemHeader + GetPrivateLen2(item.privateParts) + std::uint32_t(v);
  }
  const std::uint32_t old = exists ? ElemLenAt(l.dataOffset) : 0;
  // The counts follow the font a stored cell shows.
  const std::int32_t oldFont = exists ? StoredFont(l.dataOffset) : -1;
  const std::int32_t growth = std::int32_t(size) - std::int32_t(old);
  while (CurBlock().used + std::uint32_t(std::max(growth, 0)) >= CurBlock().capacity || !CurBlock().data)
    ResizeDataArea(0);
  TRowBlock& b = CurBlock();
  std::uint8_t* at = b.data + l.dataOffset;
  // Shifts everything behind the element. With used 100, offset 40, old length 20 and new size 25,
  // 40 bytes go from 60 to 65 and used becomes 105. A removal has size 0, so the rest closes the
  // gap.
  std::memmove(at + size, at + old, b.used - l.dataOffset - old);
  b.used = std::uint32_t(std::int64_t(b.used) + growth);
  // Without recalc the offsets of the following rows are not corrected here; the growth is added
  // to counter for the caller.
  if (growth != 0) {
    if (recalc) RecalcRow(growth);
    else counter += growth;
  }
  TRowIndexEntry& entry = l.rowIndex[l.indexPos];
  if (item.type != gr_dta::ctEmpty) {
    item.reserved = 0;
    std::memcpy(at, &item, kElemHeader);
    std::uint8_t* cursor = at + kElemHeader;
    for (const TPrivatePart& p : kParts) {
      if (!(item.privateParts & p.bit)) continue;
      std::memcpy(cursor, Bytes(item) + p.offset, p.size);
      cursor += p.size;
    }
    switch (item.type) {
      case gr_dta::ctNumber: std::memcpy(cursor, item.value, 8); break;
      case gr_dta::ctLogical: cursor[0] = item.value[0]; break;
      case gr_dta::ctText: std::memcpy(cursor, item.value, 1u + item.value[0]); break;
      case gr_dta::ctFormulaNumber: case gr_dta::ctArrayNumber:
      case gr_dta::ctFormulaLogical: case gr_dta::ctFormulaText: case gr_dta::ctArrayError:
        // Copies the reference and the value in one run, relying on value lying directly behind
        // exprRef in the item: 4 + 8 bytes for a formula number, 4 + 1 + 3 for a formula text of
        // three characters.
        std::memcpy(cursor, &item.exprRef, size - std::uint32_t(cursor - at));
        break;
      default: break;
    }
    if (entry.lastCol < l.curCol) entry.lastCol = static_cast<std::int16_t>(l.curCol);
    const std::int32_t font = EffectiveFont();
    // A changed font moves the count from the old one to the new; a new cell, with oldFont -1,
    // only adds.
    if (font != oldFont && fontList) {
      if (oldFont >= 0) fontList->DecFont(std::uint32_t(oldFont));
      fontList->IncFont(std::uint32_t(font));
    }
    fontAsRead = font;
  } else {
    // Only the removal of the last column's element can change lastCol. SetLastCol may delete the
    // entry, so entry must not be used after this.
    if (entry.lastCol == l.curCol) SetLastCol();
    if (fontList && oldFont >= 0) fontList->DecFont(std::uint32_t(oldFont));
    fontAsRead = -1;
  }
  SetPtr();
  return true;
}

bool CDataTable::ResizeElem(bool recalc, std::int32_t& counter) { return WriteElem(true, recalc, counter); }
bool CDataTable::InsertElem(bool recalc, std::int32_t& counter) { return WriteElem(false, recalc, counter); }

// Stores item at the current row and column; an empty item removes the cell. Answers false if
// there was nothing to remove or the type cannot be stored.
bool CDataTable::PutElem() {
  if (!styleList) return false;
  // Tested before InsertRowElem, so that a refused type leaves no row entry without elements.
  if (ValueSize(item.type, 0, false) < 0 && item.type != gr_dta::ctEmpty) return false;
  TLayer& l = Cur();
  const std::int32_t col = l.curCol;
  // Finds indexPos and the offset anew, since the caller may have moved them along the row.
  SeekRow(l.curRow);
  l.curCol = col;
  item.row = static_cast<std::int16_t>(l.curRow);
  item.col = static_cast<std::int16_t>(l.curCol);
  if (!HasEntry()) {
    if (item.type == gr_dta::ctEmpty) return false;
    // The new entry gets the same offset that SeekRow has just set, so the write below starts in
    // the right place.
    InsertRowElem(l.curRow);
  }
  // The column's place in the row, wherever the caller left the offset.
  const bool exists = SeekCol(l.curCol);
  if (gr_dta::IsString(item.type)) item.attrib &= static_cast<std::uint8_t>(~gr_dta::caWideText);
  std::int32_t unused = 0;
  if (!exists && item.type == gr_dta::ctEmpty) return false;
  return WriteElem(exists, true, unused);
}

// Stores the present item at the given cell. The answer is true also for a position out of range,
// where nothing is written, and whatever PutElem answers.
bool CDataTable::MakeElem(std::int32_t row, std::int32_t col) {
  if (row < 0 || row > kMaxRow || col < 0 || col > kMaxCol) return true;
  SeekRow(row);
  Cur().curCol = col;
  PutElem();
  return true;
}

// --- Queries -------------------------------------------------------------------------------------

bool CDataTable::DataEmpty() { return Cur().lastRow < 0; }

std::int32_t CDataTable::GetLastRow() {
  const TLayer& l = Cur();
  for (std::int32_t k = l.lastIndex; k >= 0; --k)
    if (l.rowIndex[k].lastCol != -1) return l.rowIndex[k].row;
  return -1;
}

// First column with content; cells that hold format alone are passed over. If the row has no
// content, the column of its last element is returned instead, so a row formatted in columns 2 and
// 6 gives 6, where GetLastCol gives -1.
std::int32_t CDataTable::GetFirstCol() {
  TLayer& l = Cur();
  if (EmptyRow()) return -1;
  const TRowIndexEntry& e = l.rowIndex[l.indexPos];
  for (std::uint32_t at = e.offset; RowElemAt(at);) {
    const std::int32_t col = ColAt(at);
    if (CurBlock().data[at + 4] > gr_dta::ctFormat || col >= e.lastCol) return col;
    const std::uint32_t n = ElemLenAt(at);
    if (n == 0) break;
    at += n;
  }
  return -1;
}

std::int32_t CDataTable::GetLastCol() {
  TLayer& l = Cur();
  if (EmptyRow()) return -1;
  std::int32_t last = -1;
  for (std::uint32_t at = l.rowIndex[l.indexPos].offset; RowElemAt(at);) {
    if (CurBlock().data[at + 4] > gr_dta::ctFormat) last = ColAt(at);
    const std::uint32_t n = ElemLenAt(at);
    if (n == 0) break;
    at += n;
  }
  return last;
}

// Tells whether a cell without a value still shows something. A border part counts only if one of
// its sides has a width; pattern and paper count by their flag alone.
bool CDataTable::IsPrintFormat(const TItem& it) {
  CStyleTreeElem* e = styleList ? styleList->FindIndex(it.style) : nullptr;
  if (e && (e->style.mask & kPaintMask)) return true;
  if (it.privateParts & (gr_dta::ppPattern | gr_dta::ppPaper)) return true;
  if (it.privateParts & gr_dta::ppBorders)
    for (const gr_dta::TItemBorder& side : it.borders.side)
      if (side.width != 0) return true;
  return false;
}

std::int32_t CDataTable::GetLastPrintCol() {
  TLayer& l = Cur();
  if (EmptyRow()) return -1;
  std::int32_t last = -1;
  // Decode makes each cell's style current, so the caller's style is remembered here and set again
  // at the end.
  const std::uint32_t keep = styleList->currentHandle;
  for (std::uint32_t at = l.rowIndex[l.indexPos].offset; RowElemAt(at);) {
    const std::uint8_t type = CurBlock().data[at + 4];
    if (type > gr_dta::ctFormat) {
      last = ColAt(at);
    } else {
      TItem cell;
      gr_dta::ClearItem(cell);
      Decode(at, cell);
      if (IsPrintFormat(cell)) last = ColAt(at);
    }
    const std::uint32_t n = ElemLenAt(at);
    if (n == 0) break;
    at += n;
  }
  styleList->SetStyleIndex(keep);
  return last;
}

// Searches upwards from the last entry. GetLastPrintCol works on the current row, so each
// candidate is sought first and the position is put back afterwards.
std::int32_t CDataTable::GetLastPrintRow() {
  TBakElem keep;
  Push2(keep);
  std::int32_t last = -1;
  const TLayer& l = Cur();
  for (std::int32_t k = l.lastIndex; k >= 0 && last == -1; --k) {
    if (l.rowIndex[k].lastCol == -1) continue;
    const std::int32_t row = l.rowIndex[k].row;
    SeekRow(row);
    if (GetLastPrintCol() != -1) last = row;
  }
  Pop2(keep);
  return last;
}

// Last column with content in the rows from to to, both included. The result starts at 0, so an
// area without content and one filled only in column 0 both give 0.
std::int32_t CDataTable::GetLastColArea(std::int32_t from, std::int32_t to) {
  TBakElem keep;
  Push2(keep);
  std::int32_t best = 0;
  const TLayer& l = Cur();
  for (std::int32_t k = 0; k <= l.lastIndex; ++k) {
    const std::int32_t row = l.rowIndex[k].row;
    if (row < from || row > to) continue;
    SeekRow(row);
    best = std::max(best, GetLastCol());
  }
  Pop2(keep);
  return best;
}

// Takes lastCol from the index, so unlike GetLastColArea it counts cells with format alone, and it
// leaves the position untouched.
std::int32_t CDataTable::GetLastColArea2(std::int32_t from, std::int32_t to) {
  const TLayer& l = Cur();
  std::int32_t best = 0;
  if (!l.rowIndex) return 0;
  for (std::int32_t k = 0; k <= l.lastIndex; ++k)
    if (l.rowIndex[k].row >= from && l.rowIndex[k].row <= to) best = std::max<std::int32_t>(best, l.rowIndex[k].lastCol);
  return best;
}

// Counts the rows of the range that have at least one stored cell, format alone included.
std::int32_t CDataTable::GetNoEmptyRowsInArea(std::int32_t from, std::int32_t to) {
  const TLayer& l = Cur();
  std::int32_t n = 0;
  for (std::int32_t k = 0; k <= l.lastIndex; ++k)
    if (l.rowIndex[k].row >= from && l.rowIndex[k].row <= to && l.rowIndex[k].lastCol != -1) ++n;
  return n;
}

// Walks the current row to find its last column again after a removal. If the entry goes, the
// following row slides into indexPos, as after a failed SeekRow.
void CDataTable::SetLastCol() {
  TLayer& l = Cur();
  if (!HasEntry()) return;
  TRowIndexEntry& e = l.rowIndex[l.indexPos];
  std::int32_t last = -1;
  for (std::uint32_t at = e.offset; RowElemAt(at);) {
    last = ColAt(at);
    const std::uint32_t n = ElemLenAt(at);
    if (n == 0) break;
    at += n;
  }
  if (last >= 0) {
    e.lastCol = static_cast<std::int16_t>(last);
    return;
  }
  // No element left: the entry goes.
  if (l.indexPos < l.lastIndex)
    std::memmove(l.rowIndex + l.indexPos, l.rowIndex + l.indexPos + 1,
                 sizeof(TRowIndexEntry) * std::size_t(l.lastIndex - l.indexPos));
  l.rowIndex[l.lastIndex] = TRowIndexEntry{};
  --l.lastIndex;
  // SeekRow relies on lastRow matching the final entry, or -1 for an empty layer.
  l.lastRow = l.lastIndex >= 0 ? l.rowIndex[l.lastIndex].row : -1;
}

// Looks only at the offset, not at the row or column; behind the used bytes it gives 0.
std::uint32_t CDataTable::GetElemType() {
  const TLayer& l = Cur();
  return l.dataPtr && l.dataOffset + kElemHeader <= l.blocks[l.curBlock].used ? l.dataPtr[4] : 0;
}

std::uint32_t CDataTable::GetElemLen() { return ElemLenAt(Cur().dataOffset); }

// A write is reported only if sendWriteEvents is set, a changed value independently of that, so
// one call can send both, the write first. Without a view nothing is sent.
void CDataTable::SendEvent() {
  if (!view) return;
  if (sendWriteEvents) {
    vcore::TEvent ev;
    ev.Kind = kEventKindData;
    ev.Code = kEventCellWritten;
    view->ReceiveEvent(&ev);
  }
  if (DataChanged()) {
    vcore::TEvent ev;
    ev.Kind = kEventKindData;
    ev.Code = kEventValueChanged;
    view->ReceiveEvent(&ev);
  }
}

// Without a layer list there is one layer. The clamp keeps loops over the layers within the
// records that exist.
std::int32_t CDataTable::LayerCount() const {
  const std::int32_t n = layerList ? layerList->GetLastIndex() : 1;
  return std::clamp(n, 1, static_cast<std::int32_t>(kMaxLayers));
}

}  // namespace sw_dta
