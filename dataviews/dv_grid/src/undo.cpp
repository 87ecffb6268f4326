// Undo and redo of the cell storage: the ring of groups, recording cells,
// styles and areas into the undo budget, the fonts and formulas of saved
// areas, exchanging a group with the table, structural undo by the inverse
// edit and structural redo through the view, and emptying the ring when
// the budget runs out.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "dv_grid/datatable.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/texts.h"
#include "element.h"
#include "rtbase/str.h"
#include "views/vdlg.h"

namespace sw_dta {

namespace {

using gr_dta::TItem;

// The bytes of kind 18's sub-kind 0: paper colour, pattern and text colour.
constexpr std::uint32_t kAllColoursBytes = 24;
// The all-colours sub-kind copies 24 bytes in one go, starting at the paper colour. This check and
// the next one stop the build when a changed field in either record alters that span.
static_assert(offsetof(TItem, textColor) + 4 - offsetof(TItem, paper) - offsetof(gr_dta::TPaper, paperColor) ==
              kAllColoursBytes);
static_assert(offsetof(TStyle, textColor) + 4 - offsetof(TStyle, paper) - offsetof(gr_dta::TPaper, paperColor) ==
              kAllColoursBytes);

// The type and own attributes of a cell as an element keeps them.
constexpr std::uint32_t kCellKindKept = 1u << 16;
// The flag in bit 16 tells a kept kind from the zero of an element that kept none, because type 0
// without own attributes is a valid state too. For example, type 2 with parts 0x05 gives 0x10502.
std::uint32_t CellKindOf(const TItem& item) { return kCellKindKept | item.type | std::uint32_t(item.privateParts) << 8; }

// The cell takes the element's type and own attributes, the element the
// cell's present ones (as they were before the restore; nothing for an
// element that kept none).
void ExchangeCellKind(TUndoElem& e, TItem& item, std::uint32_t present) {
  // Value elements leave cellKind at zero, so for them nothing is exchanged.
  if ((e.cellKind & kCellKindKept) == 0) return;
  item.type = static_cast<std::uint8_t>(e.cellKind & 0xFF);
  item.privateParts = static_cast<std::uint8_t>((e.cellKind >> 8) & 0xFF);
  // The caller must compute the present kind before it sets a bit in privateParts. Taken later,
  // the next exchange would bring back the changed parts instead of the cell's earlier ones.
  e.cellKind = present;
}

// An attribute that kinds 15 to 20 save: where it lies in a cell's item and
// in a style, its size and the private part that holds it in a cell.

struct TAttribute {
  std::size_t itemOffset;
  std::size_t styleOffset;  // 0: cells only
  std::uint32_t size;
  // Zero for attributes without a private part. The restore ORs this value into privateParts, so
  // zero adds nothing there.
  std::uint8_t part;
};

// Returns false for a kind or colour sub-kind that is not a plain attribute, and then leaves the
// record unfilled. Callers must test the result before they read it.
bool AttributeOf(std::uint32_t kind, std::uint32_t subKind, TAttribute& a) {
  const std::size_t paper = offsetof(TItem, paper), stylePaper = offsetof(TStyle, paper);
  switch (kind) {
    case ukJustify: a = {offsetof(TItem, justify), offsetof(TStyle, justify), 4, gr_dta::ppJustify}; return true;
    // This is the largest attribute. The exchange buffers in UndoRestore are 56 bytes and
    // DataBytes reserves 56 for it, so a larger size has to be raised in all three places.
    case ukBorders: a = {offsetof(TItem, borders), offsetof(TStyle, borders), 56, gr_dta::ppBorders}; return true;
    case ukNumberFormat:
      a = {offsetof(TItem, numberFormat), offsetof(TStyle, numberFormat), 2, gr_dta::ppNumberFormat};
      return true;
    case ukColour:
      if (subKind == usTextColour) a = {offsetof(TItem, textColor), offsetof(TStyle, textColor), 4, gr_dta::ppTextColor};
      else if (subKind == usPaperColour)
        a = {paper + offsetof(gr_dta::TPaper, paperColor), stylePaper + offsetof(gr_dta::TPaper, paperColor), 4,
             gr_dta::ppPaper};
      else if (subKind == usPattern)
        a = {paper + offsetof(gr_dta::TPaper, patternColor), stylePaper + offsetof(gr_dta::TPaper, patternColor), 12,
             gr_dta::ppPattern};
      // All three at once: from the paper colour to the text colour, which
      // follows the paper record in a cell and in a style alike.
      else if (subKind == usAllColours)
        a = {paper + offsetof(gr_dta::TPaper, paperColor), stylePaper + offsetof(gr_dta::TPaper, paperColor),
             kAllColoursBytes, gr_dta::ppPaper | gr_dta::ppPattern | gr_dta::ppTextColor};
      else return false;
      return true;
    // Style offset 0 keeps this attribute and the next one out of the style paths, which test the
    // offset before they copy.
    case ukAttrib: a = {offsetof(TItem, attrib), 0, 1, 0}; return true;
    case ukStyle: a = {offsetof(TItem, style), 0, 2, 0}; return true;
    default: return false;
  }
}

// Size of the data an element carries inline. It must be at least the size AttributeOf gives for
// the same kind, since that many bytes are copied into it. The small attributes of 1, 2 or 4 bytes
// share the basic 8.
std::uint32_t DataBytes(std::uint32_t kind, std::uint32_t subKind) {
  if (kind == ukBorders) return 56;
  if (kind == ukColour && subKind == usPattern) return 12;
  if (kind == ukColour && subKind == usAllColours) return kAllColoursBytes;
  return 8;
}

// What an area kind saves: whole rows, or a rectangle of cells.
struct TArea {
  std::int32_t r1, c1, r2, c2;
  // Chooses the saver: SaveRows copies complete rows, SaveCellArea cuts the span between two
  // columns out of each row.
  bool wholeRows;
};

// Finds the cells that the edit destroys and its inverse cannot bring back. A deletion loses the
// area itself, an insertion loses whatever it pushes over the end of the table. Recording and
// restoring both call this, so they agree on the area as long as the group's bounds stay
// unchanged.
TArea AreaOf(const TUndoRoot& g) {
  const std::int32_t rows = g.lastRow - g.firstRow + 1, cols = g.lastCol - g.firstCol + 1;
  switch (g.kind) {
    case ukDeleteRows: return {g.firstRow, 0, g.lastRow, kMaxCol, true};
    // Inserting 3 rows pushes the last 3 off the table, so rows kMaxRow - 2 to kMaxRow are saved,
    // wherever the insertion took place.
    case ukInsertRows: return {kMaxRow + 1 - rows, 0, kMaxRow, kMaxCol, true};
    case ukDeleteCols: return {0, g.firstCol, kMaxRow, g.lastCol, false};
    case ukInsertCols: return {0, kMaxCol + 1 - cols, kMaxRow, kMaxCol, false};
    // A shift to the right concerns one row, so firstRow serves as both ends and the last columns
    // of that row are saved.
    case ukInsertCellsRight: return {g.firstRow, kMaxCol + 1 - cols, g.firstRow, kMaxCol, false};
    case ukInsertCellsDown: return {kMaxRow + 1 - rows, g.firstCol, kMaxRow, g.lastCol, false};
    default: return {g.firstRow, g.firstCol, g.lastRow, g.lastCol, false};
  }
}

// Kind-2 format blocks. A cell's: its private parts byte, then each part it
// keeps whose group its style does not impose, in stored order, the font
// as its packed name. A style's (163 bytes): the low byte of its mask, its
// font's packed name, justification, borders, pattern, paper, text colour
// and number format.
constexpr std::uint32_t kStyleBlock = 163;

std::vector<std::uint8_t> CellFormatBlock(const TItem& it, std::uint32_t mask, gr_dta::CFontList& fonts) {
  // The first byte keeps all the private bits, including those of parts skipped below because the
  // style imposes them. The block is therefore at least one byte long.
  std::vector<std::uint8_t> b{it.privateParts};
  for (const elem::TPrivatePart& p : elem::kParts) {
    // The block does not say which parts were left out. The reader repeats this test with the
    // style's mask, and both must see the same mask for the parts to be found at their offsets.
    if (!(it.privateParts & p.bit) || (mask & p.maskBit)) continue;
    if (p.bit == gr_dta::ppFont) {
      // The extra zeroed byte keeps the name terminated even when it fills the whole block.
      char name[kFontNameBlock + 1] = {};
      fonts.GetName(it.font, name);
      b.insert(b.end(), name, name + kFontNameBlock);
    } else {
      const auto* at = reinterpret_cast<const std::uint8_t*>(&it) + p.offset;
      b.insert(b.end(), at, at + p.size);
    }
  }
  return b;
}

// The parts the block holds over the cell's style for the others.
void ApplyCellFormatBlock(TItem& it, const std::uint8_t* b, std::uint32_t n, const TStyle& style,
                          gr_dta::CFontList& fonts) {
  // An empty block leaves the cell untouched; not even the style's values are laid over it.
  if (n == 0) return;
  // The style's values go in first, and the kept parts then overwrite their own fields. In the
  // opposite order the style would wipe out the parts just restored.
  std::memcpy(reinterpret_cast<std::uint8_t*>(&it) + gr_dta::kFormatBlockOffset,
              reinterpret_cast<const std::uint8_t*>(&style) + kStyleBlockOffset, gr_dta::kFormatBlockSize);
  it.privateParts = b[0];
  std::uint32_t at = 1;
  for (const elem::TPrivatePart& p : elem::kParts) {
    if (!(it.privateParts & p.bit) || (style.mask & p.maskBit)) continue;
    const std::uint32_t size = p.bit == gr_dta::ppFont ? kFontNameBlock : p.size;
    // A block that ends early stops the walk before reading past its end. The remaining parts keep
    // the style's values copied above.
    if (at + size > n) return;
    if (p.bit == gr_dta::ppFont) {
      char name[kFontNameBlock + 1] = {};
      std::memcpy(name, b + at, kFontNameBlock);
      // The block holds a name and not a handle, so the font list is asked for a handle at the
      // time of the restore.
      it.font = static_cast<std::uint16_t>(fonts.PackedFontName(name));
    } else {
      std::memcpy(reinterpret_cast<std::uint8_t*>(&it) + p.offset, b + at, size);
    }
    at += size;
  }
}

void StyleBlock(const TStyle& st, gr_dta::CFontList& fonts, std::uint8_t* b) {
  std::memset(b, 0, kStyleBlock);
  // Just the low byte of the mask travels in the block; ApplyStyleBlock leaves the higher bits of
  // the style as they are.
  b[0] = static_cast<std::uint8_t>(st.mask);
  char name[kFontNameBlock + 1] = {};
  fonts.GetName(st.font, name);
  std::memcpy(b + 1, name, kFontNameBlock);
  // The six fields that follow take 4 + 56 + 12 + 4 + 4 + 2 = 82 bytes. Together with the mask
  // byte that leaves 80 of the 163 bytes for the font name.
  std::uint32_t at = 1 + kFontNameBlock;
  // Each call moves the write position on, so the order of the calls is the layout.
  // ApplyStyleBlock must take the fields in the same order and with the same sizes.
  auto put = [&](const void* field, std::uint32_t size) {
    std::memcpy(b + at, field, size);
    at += size;
  };
  put(&st.justify, 4);
  put(&st.borders, 56);
  put(&st.paper.patternColor, 12);
  put(&st.paper.paperColor, 4);
  put(&st.textColor, 4);
  put(&st.numberFormat, 2);
}

void ApplyStyleBlock(TStyle& st, const std::uint8_t* b, gr_dta::CFontList& fonts) {
  // Replaces the low byte and keeps the rest of the mask, since the block knows nothing of the
  // higher bits.
  st.mask = (st.mask & ~0xFFu) | b[0];
  char name[kFontNameBlock + 1] = {};
  std::memcpy(name, b + 1, kFontNameBlock);
  st.font = static_cast<std::uint16_t>(fonts.PackedFontName(name));
  std::uint32_t at = 1 + kFontNameBlock;
  auto take = [&](void* field, std::uint32_t size) {
    std::memcpy(field, b + at, size);
    at += size;
  };
  take(&st.justify, 4);
  take(&st.borders, 56);
  take(&st.paper.patternColor, 12);
  take(&st.paper.paperColor, 4);
  take(&st.textColor, 4);
  take(&st.numberFormat, 2);
}

// Font sub-kinds: 0 and 10 the packed name, 1 to 4 a style bit set, 5 to 8
// the same bit cleared, 9 the size.
constexpr std::uint32_t kFontSizeKind = 9, kFontNameKind = 10;
// Setting and clearing the same style bit are four sub-kinds apart and meet here: 3 gives (3 - 1)
// % 4 = 2 and 7 gives 6 % 4 = 2, so both mean bit value 4. Callers make sure that the sub-kind
// lies between 1 and 8.
std::uint32_t FontBit(std::uint32_t subKind) { return 1u << ((subKind - 1) % 4); }

// What a font element keeps of a font: the name (a block) or one value.
bool SaveFont(gr_dta::CFontList& fonts, std::uint32_t handle, std::uint32_t subKind, TUndoElem& e,
              gr_dta::CHeap& heap) {
  if (subKind == 0 || subKind == kFontNameKind) {
    // A refusal is passed up to the recording methods, which then empty the whole ring through
    // UndoBreak.
    if (!heap.MemAlloc(e.block, kFontNameBlock)) return false;
    char name[81] = {};
    fonts.GetName(handle, name);
    // One byte less than the block is copied, so the last one can hold the terminator.
    std::memcpy(e.block, name, kFontNameBlock - 1);
    static_cast<char*>(e.block)[kFontNameBlock - 1] = 0;
    e.valueType = uvText;
    return true;
  }
  char face[81];
  std::uint32_t size = 0, style = 0;
  fonts.GetNameEx(handle, face, size, style);
  // For a style bit the element records whether the bit was set before the edit. ExchangeFont
  // needs this to leave a bit alone that the edit did not change.
  std::uint8_t* data = ElemData(&e);
  if (subKind == kFontSizeKind) std::memcpy(data, &size, 4);
  else if (subKind >= 1 && subKind <= 8) data[0] = (style & FontBit(subKind)) ? 1 : 0;
  return true;
}

// The font the element gives back for the present one, the element taking
// the present state: -1 when nothing changes.
std::int32_t ExchangeFont(gr_dta::CFontList& fonts, std::uint32_t handle, std::uint32_t subKind, std::uint32_t restored,
                          TUndoElem& e) {
  char face[81];
  std::uint32_t size = 0, style = 0;
  fonts.GetNameEx(handle, face, size, style);
  if (subKind == 0 || subKind == kFontNameKind) {
    if (!e.block) return -1;
    char name[81] = {}, saved[81] = {};
    fonts.GetName(handle, name);
    std::memcpy(saved, e.block, kFontNameBlock - 1);
    // Equal names mean that there is nothing to write back. The caller then skips the element, and
    // its block still holds the right name for the next exchange.
    if (std::strcmp(name, saved) == 0) return -1;
    // The saved name was copied out above, so the block can now take the present one, which the
    // opposite step will bring back.
    std::memcpy(e.block, name, kFontNameBlock - 1);
    return std::int32_t(fonts.PackedFontName(saved));
  }
  std::uint8_t* data = ElemData(&e);
  if (subKind == kFontSizeKind) {
    std::uint32_t saved = 0;
    std::memcpy(&saved, data, 4);
    // When the size is unchanged, the element already holds what the opposite step needs.
    if (saved == size) return -1;
    std::memcpy(data, &size, 4);
    // Face and style come from the present font and just the size from the element, so other font
    // changes to the cell survive.
    return std::int32_t(fonts.PackedFont(face, saved, style));
  }
  // FontBit is meaningful for 1 to 8 alone, so any other sub-kind ends here without a change.
  if (subKind < 1 || subKind > 8) return -1;
  const std::uint32_t bit = FontBit(subKind);
  const bool setKind = subKind <= 4;
  std::uint32_t next = style;
  // The stored byte is not exchanged, because the old bit and the sub-kind together give both
  // directions. Take sub-kind 2 on style 1 with a stored 0: the edit made 3, undo gives 3 & ~2 =
  // 1, and redo gives 1 | 2 = 3. With a stored 1 undo leaves the style alone.
  if (setKind) next = restored ? (style | bit) : (data[0] ? style : style & ~bit);
  else next = restored ? (style & ~bit) : (data[0] ? style | bit : style);
  if (next == style) return -1;
  return std::int32_t(fonts.PackedFont(face, size, next));
}

// The formula engine's half of the edit that undoes a structural group.
void InverseInEngine(sw_expr::CTableExprEngine& engine, const TUndoRoot& g) {
  // The counts include both ends: rows 4 to 6 make 3. ChangeExpression gets them positive where
  // lines come back and negative where they go.
  const std::int32_t rows = g.lastRow - g.firstRow + 1, cols = g.lastCol - g.firstCol + 1;
  const std::int32_t layer = g.layer, r = g.firstRow, c = g.firstCol;
  switch (g.kind) {
    case ukDeleteRows:
      engine.InsertRows(layer, r, rows);
      engine.ChangeExpression(layer, r, g.cursorCol, rows, 0);
      break;
    case ukInsertRows:
      engine.DeleteRows(layer, r, g.lastRow);
      engine.ChangeExpression(layer, r, g.cursorCol, -rows, 0);
      break;
    case ukDeleteCols:
      engine.InsertCols(layer, c, cols);
      engine.ChangeExpression(layer, g.cursorRow, c, 0, cols);
      break;
    case ukInsertCols:
      engine.DeleteCols(layer, c, g.lastCol);
      engine.ChangeExpression(layer, g.cursorRow, c, 0, -cols);
      break;
    case ukInsertCellsRight: engine.DeleteHArea(layer, r, c, 1, cols); break;
    case ukDeleteCellsLeft: engine.InsertXArea(layer, r, c, 1, cols, 1); break;
    case ukInsertCellsDown:
      engine.DeleteVArea(layer, r, c, rows, 1);
      engine.ChangeExpressionXArea(layer, r, c, c, -rows, 0);
      break;
    case ukDeleteCellsUp:
      engine.InsertXArea(layer, r, c, rows, 1, 0);
      engine.ChangeExpressionXArea(layer, r, c, c, rows, 0);
      break;
    default: break;
  }
}

}  // namespace

// --- The ring -------------------------------------------------------------------------------------

void CDataTable::UndoInit() {
  // A second call starts afresh: the old groups and their heap are released before the new heap
  // takes their place.
  if (undoEnabled) UndoDone();
  undoEnabled = 1;
  undoOpen = 0;
  // Equal indices mean that nothing can be undone. The slot at undoBottom is a mark and holds no
  // usable group, so the ring offers at most kUndoGroups - 1 steps.
  undoTop = undoBottom = 0;
  for (TUndoRoot& g : undoRing) g = TUndoRoot{};
  undoHeap = new gr_dta::CHeap;
  // Elements, text blocks, font lists and saved formulas are all taken from this heap, so
  // undoLimit bounds them together.
  undoHeap->MemInit(undoLimit);
}

void CDataTable::UndoDone() {
  if (!undoEnabled) return;
  // The groups must be emptied while the heap still exists, since every block goes back through
  // it.
  for (TUndoRoot& g : undoRing) ClearUndoElem(g);
  for (TUndoRoot& g : undoRing) g = TUndoRoot{};
  undoHeap->MemDone();
  delete undoHeap;
  // ClearUndoElem tests this pointer and does nothing without a heap.
  undoHeap = nullptr;
  undoEnabled = 0;
  undoOpen = 0;
}

// Opens a group for one edit. The calls of AppendElem that follow record into it until UndoFinish
// closes it, and they must come before the edit changes the cells, because they save what is there
// at that moment.
void CDataTable::UndoStart(std::int32_t layer, std::int32_t cursorRow, std::int32_t cursorCol, std::int32_t firstRow,
                           std::int32_t firstCol, std::int32_t lastRow, std::int32_t lastCol, std::uint32_t kind,
                           std::uint32_t subKind, sw_expr::CTableExprEngine*) {
  if (!undoEnabled) return;
  undoOpen = 1;
  undoTop = (undoTop + 1) % kUndoGroups;
  // In a full ring the oldest step gives way. With 4 slots, bottom 0 and top 3, the new top is 0
  // and the bottom moves to 1. The group in slot 1 can no longer be undone, and its memory is
  // freed when the top next reaches it.
  if (undoBottom == undoTop) undoBottom = (undoBottom + 1) % kUndoGroups;
  // Frees what the new slot still holds and the undone groups after it, so a new edit ends the
  // chance of a redo. This has to precede the reset of the slot, which would lose the pointers to
  // those blocks.
  ClearUndoBuffer();
  TUndoRoot& g = undoRing[undoTop];
  g = TUndoRoot{};
  g.kind = kind;
  g.subKind = subKind;
  g.layer = layer;
  g.cursorRow = cursorRow;
  g.cursorCol = cursorCol;
  g.firstRow = firstRow;
  g.lastRow = lastRow;
  g.firstCol = firstCol;
  g.lastCol = lastCol;
  // Zero stands for no group in UndoSerial, RedoSerial and UndoSerialKept, so the counter skips it
  // when it wraps round.
  if (++undoSerial == 0) ++undoSerial;
  g.serial = undoSerial;
}

// The group stays in the ring; further calls of AppendElem have no effect until the next
// UndoStart.
void CDataTable::UndoFinish() { undoOpen = 0; }

std::uint32_t CDataTable::UndoSerial() const { return UndoEmpty() ? 0 : undoRing[undoTop].serial; }

std::uint32_t CDataTable::RedoSerial() const {
  return RedoEmpty() ? 0 : undoRing[(undoTop + 1) % kUndoGroups].serial;
}

bool CDataTable::UndoSerialKept(std::uint32_t serial) const {
  if (serial == 0) return false;
  // The slot at undoBottom is no group: the done ones follow it up to
  // undoTop, the undone ones up to an empty slot or undoBottom again.
  for (std::int32_t i = (undoBottom + 1) % kUndoGroups; i != undoBottom; i = (i + 1) % kUndoGroups) {
    const TUndoRoot& g = undoRing[i];
    if (g.kind == 0) return false;
    if (g.serial == serial) return true;
  }
  return false;
}

bool CDataTable::UndoEmpty() const { return undoTop == undoBottom; }

bool CDataTable::RedoEmpty() const {
  const std::int32_t next = (undoTop + 1) % kUndoGroups;
  // Both tests are needed. An empty slot ends the undone groups, while in a full ring the next
  // slot is undoBottom, which may still hold a discarded group with a kind.
  return undoRing[next].kind == 0 || next == undoBottom;
}

void CDataTable::ClearUndoBuffer() {
  // The slot at undoTop is cleared as well, so the top must already stand on the slot to be
  // refilled. The walk ends at the first empty slot or at undoBottom.
  for (std::int32_t i = undoTop; i != undoBottom && undoRing[i].kind != 0; i = (i + 1) % kUndoGroups)
    ClearUndoElem(undoRing[i]);
}

void CDataTable::ClearUndoList(TUndoElem*& head) {
  while (head) {
    TUndoElem* e = head;
    // The link is read before the element that holds it is freed.
    head = e->next;
    if (e->block) undoHeap->MemFree(e->block);
    // The elements were built with placement new in heap memory, so the destructor is called by
    // hand and the memory returned separately.
    e->~TUndoElem();
    void* p = e;
    undoHeap->MemFree(p);
  }
}

void CDataTable::ClearUndoElem(TUndoRoot& g) {
  if (!undoHeap) return;
  ClearUndoList(g.cells);
  ClearUndoList(g.styles);
  void* fonts = g.fonts;
  undoHeap->MemFree(fonts);
  g.fonts = nullptr;
  for (TExprList* b = g.formulas; b;) {
    void* p = b;
    b = b->next;
    undoHeap->MemFree(p);
  }
  g.formulas = nullptr;
  // Kind 0 marks the slot as empty, which ends the walks through the ring and makes RedoEmpty true
  // when this slot comes next. The bounds of the area are left as they were.
  g.kind = 0;
  g.layer = g.cursorRow = g.cursorCol = 0;
  g.restored = 0;
  g.serial = 0;
}

// Discards the latest group without restoring anything. Its slot becomes empty, so the discarded
// step cannot be redone either.
void CDataTable::UndoPop() {
  if (!undoEnabled || undoTop == undoBottom) return;
  ClearUndoElem(undoRing[undoTop]);
  // Adding kUndoGroups before subtracting keeps the index from going negative: from 0 the top
  // steps back to kUndoGroups - 1.
  undoTop = (undoTop + kUndoGroups - 1) % kUndoGroups;
}

void CDataTable::SendUndoEvent(std::uint32_t code, const TUndoRoot* g) {
  if (!view) return;
  vcore::TEvent ev;
  ev.Kind = kEventKindData;
  ev.Code = code;
  // The position is passed as three 16-bit words on this stack frame. The receiver may use the
  // pointer during the call but must not keep it.
  std::uint16_t words[3] = {};
  if (g) {
    words[0] = static_cast<std::uint16_t>(g->layer);
    words[1] = static_cast<std::uint16_t>(g->cursorRow);
    words[2] = static_cast<std::uint16_t>(g->cursorCol);
    ev.Data = words;
  }
  view->ReceiveEvent(&ev);
}

void CDataTable::UndoBreak() {
  // The edit that ran out of budget usually goes on and calls AppendElem for more cells. With the
  // group closed those calls return at once and the message does not appear again for the same
  // edit.
  undoOpen = 0;
  if (undoEnabled) {
    // The groups go but the heap and undoEnabled stay, so the next UndoStart can record again.
    for (TUndoRoot& g : undoRing) ClearUndoElem(g);
    for (TUndoRoot& g : undoRing) g = TUndoRoot{};
  }
  undoTop = undoBottom = 0;
  SendUndoEvent(kEventUndoState);
  vdlg::DoMessageBox(nullptr, dv_grid_::_Warning, dv_grid_::_Undo_too_much_data, dv_grid_::_Undo_cannot_write,
                     dv_grid_::_Undo_emptied, vdlg::mbOK, vdlg::miExclamation);
}

// --- Recording ------------------------------------------------------------------------------------

bool CDataTable::MakeUndoElem(std::uint32_t kind, std::uint32_t subKind, TUndoElem*& head, TUndoElem*& out) {
  // A result of true with out still null means that there is no element to fill: either the cell
  // was just recorded or the kind saves an area. Given an enabled undo, false means that the
  // budget refused the memory.
  out = nullptr;
  if (!undoEnabled) return false;
  // The same cell twice in a row: only its first, oldest state stays.
  if ((kind == ukValues || kind == ukFormats) && &head == &undoRing[undoTop].cells && head &&
      head->row == undoItem.row && head->col == undoItem.col)
    return true;
  if (IsAreaKind(kind)) return true;
  // TUndoElem already contains 8 data bytes, so just the excess is added: borders need 56 - 8 = 48
  // bytes more, a plain value none.
  const std::uint32_t bytes = std::uint32_t(sizeof(TUndoElem)) + DataBytes(kind, subKind) - 8;
  void* p = nullptr;
  if (!undoHeap->MemAlloc(p, bytes)) return false;
  // Clears the data beyond the end of the structure too, which the constructor below does not
  // reach.
  std::memset(p, 0, bytes);
  out = new (p) TUndoElem();
  out->row = undoItem.row;
  out->col = undoItem.col;
  // New elements go in front, so a restore meets the latest first. When one cell was recorded
  // twice, with others in between, its oldest state is written last and remains.
  out->next = head;
  head = out;
  return true;
}

// Zero records the cell in undoItem; any other value records the style that the style list
// currently stands on.
void CDataTable::AppendElem(std::uint8_t which, sw_expr::CTableExprEngine* engine) {
  if (which == 0) AppendElem1(engine);
  else AppendElem2(engine);
}

void CDataTable::AppendElem1(sw_expr::CTableExprEngine* engine) {
  if (!undoEnabled || !undoOpen) return;
  TUndoRoot& g = undoRing[undoTop];
  // An area is taken once, with the first element.
  if (IsAreaKind(g.kind) && (g.cells || g.fonts || g.formulas)) return;
  TUndoElem* e = nullptr;
  if (!MakeUndoElem(g.kind, g.subKind, g.cells, e)) {
    UndoBreak();
    return;
  }
  g.restored = 0;
  // For a repeated cell the element is null and this succeeds without saving; for an area kind
  // this is the call that saves the whole area.
  if (!PutUndoElem1(g.kind, g.subKind, e, undoItem, engine)) {
    UndoBreak();
    return;
  }
  SendUndoEvent(kEventUndoState);
}

void CDataTable::AppendElem2(sw_expr::CTableExprEngine* engine) {
  if (!undoEnabled || !undoOpen || !styleList) return;
  TUndoRoot& g = undoRing[undoTop];
  g.restored = 0;
  TUndoElem* e = nullptr;
  // The second call runs when the first one succeeded, so a style element is filled only after its
  // memory was granted.
  if (!MakeUndoElem(g.kind, g.subKind, g.styles, e) || !PutUndoElem2(g.kind, g.subKind, e, engine)) {
    UndoBreak();
    return;
  }
  SendUndoEvent(kEventUndoState);
}

// Fills an element from the given cell, or saves the group's whole area when the kind is an area
// kind. UndoRestore calls it again to capture the present state for the opposite step.
bool CDataTable::PutUndoElem1(std::uint32_t kind, std::uint32_t subKind, TUndoElem* e, TItem source,
                              sw_expr::CTableExprEngine* engine) {
  if (!undoEnabled) return false;
  TUndoRoot& g = undoRing[undoTop];
  if (IsAreaKind(kind)) {
    const TArea a = AreaOf(g);
    return a.wholeRows ? SaveRows(g, engine, a.r1, a.r2) : SaveCellArea(g, engine, a.r1, a.c1, a.r2, a.c2);
  }
  if (!e) return true;
  std::uint8_t* data = ElemData(e);
  // Text is cut to kTextBlock - 1 bytes, so longer text comes back shortened. Every text takes a
  // block of the same size from the budget, however short it is.
  auto block = [&](const char* text) {
    if (!undoHeap->MemAlloc(e->block, kTextBlock)) return false;
    std::memset(e->block, 0, kTextBlock);
    rtbase::StrCopyCut(static_cast<char*>(e->block), kTextBlock, text, kTextBlock - 1);
    return true;
  };
  if (kind == ukValues) {
    const std::uint8_t type = source.type;
    if (type == gr_dta::ctNumber || type == 5 || type == 6) {
      e->valueType = type;
      std::memcpy(data, source.value, 8);
    } else if (type == gr_dta::ctText) {
      e->valueType = uvText;
      if (!block(gr_dta::ItemText(source))) return false;
    } else if (type == gr_dta::ctLogical) {
      e->valueType = uvLogical;
      data[0] = source.value[0];
    } else if (type >= 7 && type <= 13) {
      // A formula cell is saved by its formula text and not by its last result; the restore enters
      // the text anew through the engine.
      const sw_expr::CExprListElem2* x = engine && source.exprRef ? engine->ElemOfRef(source.exprRef) : nullptr;
      if (x) {
        e->valueType = uvFormula;
        if (!block(x->formula)) return false;
      }
    }
  } else if (kind == ukFont) {
    if (!SaveFont(*fontList, source.font, subKind, *e, *undoHeap)) return false;
    e->cellKind = CellKindOf(source);
  } else if (kind == ukFormats) {
    CStyleTreeElem* st = styleList ? styleList->FindIndex(source.style) : nullptr;
    // Without a known style the mask is 0, so every part that the cell owns is stored.
    const std::vector<std::uint8_t> b = CellFormatBlock(source, st ? st->style.mask : 0, *fontList);
    if (!undoHeap->MemAlloc(e->block, std::uint32_t(b.size()))) return false;
    std::memcpy(e->block, b.data(), b.size());
    e->valueType = uvBytes;
    // The size varies with the parts kept, and ApplyCellFormatBlock needs it to know where the
    // block ends.
    e->length = std::uint32_t(b.size());
    e->cellKind = CellKindOf(source);
  } else {
    TAttribute a;
    if (AttributeOf(kind, subKind, a))
      std::memcpy(data, reinterpret_cast<const std::uint8_t*>(&source) + a.itemOffset, a.size);
    e->cellKind = CellKindOf(source);
  }
  g.restored = 0;
  return true;
}

bool CDataTable::PutUndoElem2(std::uint32_t kind, std::uint32_t subKind, TUndoElem* e, sw_expr::CTableExprEngine*) {
  if (!undoEnabled) return false;
  if (!e) return true;
  // In a style element the length field holds the handle of the style. UndoRestore finds the style
  // again by it, so it must not be taken for a byte count here.
  e->length = styleList->currentHandle;
  if (kind == ukFont && !SaveFont(*fontList, styleList->current.font, subKind, *e, *undoHeap)) return false;
  if (kind == ukFormats) {
    if (!undoHeap->MemAlloc(e->block, kStyleBlock)) return false;
    StyleBlock(styleList->current, *fontList, static_cast<std::uint8_t*>(e->block));
    e->valueType = uvBytes;
  }
  TAttribute a;
  if (AttributeOf(kind, subKind, a) && a.styleOffset)
    std::memcpy(ElemData(e), reinterpret_cast<const std::uint8_t*>(&styleList->current) + a.styleOffset, a.size);
  undoRing[undoTop].restored = 0;
  return true;
}

// --- Areas ----------------------------------------------------------------------------------------

namespace {
// An element of saved bytes (value type 255) with its block of the budget:
// the count, then the bytes. Null when the budget refuses either.
TUndoElem* BytesElem(gr_dta::CHeap& heap, std::int32_t row, std::int32_t col, const std::uint8_t* bytes,
                     std::uint32_t n) {
  void* p = nullptr;
  void* block = nullptr;
  if (!heap.MemAlloc(p, sizeof(TUndoElem))) return nullptr;
  if (!heap.MemAlloc(block, n + 4)) {
    // When the second request fails, the first one is handed back, so a refusal leaves nothing
    // allocated.
    heap.MemFree(p);
    return nullptr;
  }
  std::memcpy(block, &n, 4);
  std::memcpy(static_cast<std::uint8_t*>(block) + 4, bytes, n);
  auto* e = new (p) TUndoElem();
  e->valueType = uvBytes;
  e->length = n;
  e->row = static_cast<std::int16_t>(row);
  e->col = static_cast<std::int16_t>(col);
  e->block = block;
  return e;
}
}  // namespace

// Saves formulas, fonts and the stored bytes of each row between two columns. What was linked into
// the group before a failure stays there, and on recording UndoBreak frees it with the ring.
bool CDataTable::SaveCellArea(TUndoRoot& g, sw_expr::CTableExprEngine* engine, std::int32_t r1, std::int32_t c1,
                              std::int32_t r2, std::int32_t c2) {
  TBakElem keep;
  Push2(keep);
  bool ok = true;
  if (engine && !engine->Undo(*undoHeap, g.layer, r1, c1, r2, c2, g.formulas)) ok = false;
  // The kind that saves values alone does without the font list.
  if (ok && g.kind != ukAreaValues && !UndoFont(g.layer, r1, c1, r2, c2, g.fonts)) ok = false;
  SeekLayer(g.layer);
  const TLayer& l = Cur();
  std::vector<std::int32_t> rowsIn;
  for (std::int32_t k = 0; k <= l.lastIndex; ++k)
    if (l.rowIndex[k].row >= r1 && l.rowIndex[k].row <= r2) rowsIn.push_back(l.rowIndex[k].row);
  for (std::size_t i = 0; ok && i < rowsIn.size(); ++i) {
    SeekRow(rowsIn[i]);
    // The two offsets enclose the bytes of columns c1 to c2, the second being where column c2 + 1
    // would begin. Equal offsets mean that the row stores no cell in the area.
    const std::uint32_t a = RowOffsetOfCol(c1), b = RowOffsetOfCol(c2 + 1);
    if (b <= a) continue;
    TUndoElem* e = BytesElem(*undoHeap, rowsIn[i], c1, CurBlock().data + a, b - a);
    if (!e) {
      ok = false;
      break;
    }
    e->next = g.cells;
    g.cells = e;
  }
  Pop2(keep);
  g.restored = 0;
  return ok;
}

// Works from the row index instead of seeking, because whole rows lie in one piece in their
// blocks.
bool CDataTable::SaveRows(TUndoRoot& g, sw_expr::CTableExprEngine* engine, std::int32_t r1, std::int32_t r2) {
  TBakElem keep;
  Push2(keep);
  bool ok = true;
  if (engine && !engine->Undo(*undoHeap, g.layer, r1, 0, r2, kMaxCol, g.formulas)) ok = false;
  if (ok && g.kind != ukAreaValues && !UndoFont(g.layer, r1, 0, r2, kMaxCol, g.fonts)) ok = false;
  SeekLayer(g.layer);
  const TLayer& l = Cur();
  // Rows are appended at the end, so this list runs in the order of the row index, unlike the one
  // SaveCellArea builds.
  TUndoElem** tail = &g.cells;
  while (*tail) tail = &(*tail)->next;
  for (std::int32_t k = 0; ok && k <= l.lastIndex; ++k) {
    const TRowIndexEntry& entry = l.rowIndex[k];
    if (entry.row < r1 || entry.row > r2) continue;
    // A row ends where the next one in the same block begins, or at the used size when it is the
    // last there. Entries at offsets 0 and 40 of one block give the first row 40 bytes.
    const std::int32_t b = entry.row / kBlockRows;
    const std::uint32_t end =
        k < l.lastIndex && l.rowIndex[k + 1].row / kBlockRows == b ? std::uint32_t(l.rowIndex[k + 1].offset) : l.blocks[b].used;
    if (end <= entry.offset) continue;
    TUndoElem* e = BytesElem(*undoHeap, entry.row, entry.lastCol, l.blocks[b].data + entry.offset, end - entry.offset);
    if (!e) {
      ok = false;
      break;
    }
    e->rowWord = entry.offset;
    *tail = e;
    tail = &e->next;
  }
  Pop2(keep);
  g.restored = 0;
  return ok;
}

// Works on the current layer, so SeekLayer must come first. The row numbers are gathered before
// the first cut, and the cutting does not disturb the walk through the index.
void CDataTable::DropArea(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  std::vector<std::int32_t> rowsIn;
  const TLayer& l = Cur();
  for (std::int32_t k = 0; k <= l.lastIndex; ++k)
    if (l.rowIndex[k].row >= r1 && l.rowIndex[k].row <= r2) rowsIn.push_back(l.rowIndex[k].row);
  for (const std::int32_t row : rowsIn) {
    // The fonts are counted down while the cells are still there to be read; after the cut it
    // would be unknown which fonts they used.
    DecFontArea(row, c1, row, c2);
    SeekRow(row);
    CutRowBytes(RowOffsetOfCol(c1), RowOffsetOfCol(c2 + 1));
    SetLastCol();
  }
}

void CDataTable::InsertRowBytes(std::int32_t row, const std::uint8_t* bytes, std::uint32_t n, const TFontList* fonts) {
  // Fewer bytes than one element header cannot hold a cell, and a row outside the table has no
  // place to go.
  if (n < kElemHeader || row < 0 || row > kMaxRow) return;
  SeekRow(row);
  if (!HasEntry()) InsertRowElem(row);
  // The saved bytes start with a cell whose column stands at offset 2, and they go in where that
  // column belongs. The area must be free of cells by then, which PutArea ensures through
  // DropArea.
  const std::uint32_t at = RowOffsetOfCol(elem::I16(bytes + 2));
  while (!CurBlock().data || CurBlock().used + n >= CurBlock().capacity) ResizeDataArea(n);
  // Taken after the block has grown, since growing may move its data.
  TRowBlock& b = CurBlock();
  std::memmove(b.data + at + n, b.data + at, b.used - at);
  std::memcpy(b.data + at, bytes, n);
  b.used += n;
  // The rows behind this one in the block have moved by n bytes, so their offsets must follow
  // before the row is used again.
  RecalcRow(std::int32_t(n));
  // The cells count in their fonts again, made anew by name where they
  // were dropped.
  for (std::uint32_t x = at; x < at + n;) {
    const std::int16_t r = static_cast<std::int16_t>(row);
    std::memcpy(b.data + x, &r, 2);
    if (fonts && (b.data[x + 8] & gr_dta::ppFont)) {
      const std::uint16_t saved = elem::U16(b.data + x + kElemHeader);
      // A font missing from the list becomes handle 0. The stored handle is replaced in the bytes
      // before the count is raised, so the count goes to the new font.
      std::uint16_t mapped = 0;
      const TFontEntry* entries = FontEntries(const_cast<TFontList*>(fonts));
      for (std::uint32_t i = 0; i < fonts->count; ++i)
        if (entries[i].saved == saved) mapped = static_cast<std::uint16_t>(entries[i].restored);
      std::memcpy(b.data + x + kElemHeader, &mapped, 2);
    }
    if (fontList) fontList->IncFont(std::uint32_t(StoredFont(x)));
    const std::uint32_t len = ElemLenAt(x);
    // A length of zero would keep the loop at the same cell for ever.
    if (len == 0) break;
    x += len;
  }
  SetLastCol();
  SetPtr();
}

// Puts a saved area back in a fixed order: clear the place, register the fonts, insert the rows,
// then restore the formulas for them. The group's lists are read but stay with the group.
void CDataTable::PutArea(TUndoRoot& g, sw_expr::CTableExprEngine* engine, std::int32_t r1, std::int32_t c1,
                         std::int32_t r2, std::int32_t c2) {
  SeekLayer(g.layer);
  // Whatever the edit left in the area (the formats an insertion carried
  // in) makes room for the saved cells.
  DropArea(r1, c1, r2, c2);
  if (g.fonts) {
    TFontEntry* entries = FontEntries(g.fonts);
    for (std::uint32_t i = 0; i < g.fonts->count; ++i) {
      // Handles may have changed since the save, so the font is registered by name and looked up
      // again. If saved handle 7 is now 12, InsertRowBytes writes 12 into each cell that held 7.
      fontList->AddFontName(entries[i].name);
      gr_dta::CFontTreeElem* f = fontList->FindName(entries[i].name);
      entries[i].restored = f ? f->handle : 0;
    }
  }
  for (const TUndoElem* e = g.cells; e; e = e->next) {
    if (e->valueType != uvBytes || !e->block) continue;
    std::uint32_t n = 0;
    std::memcpy(&n, e->block, 4);
    InsertRowBytes(e->row, static_cast<const std::uint8_t*>(e->block) + 4, n, g.fonts);
  }
  if (engine) engine->Redo(g.formulas);
  g.restored = 1;
}

bool CDataTable::UndoFont(std::int32_t layer, std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2,
                          TFontList*& out) {
  if (!undoEnabled) return true;
  out = nullptr;
  void* p = nullptr;
  std::uint32_t capacity = kFontListStep;
  if (!undoHeap->MemAlloc(p, FontListBytes(capacity))) return true;
  auto* list = static_cast<TFontList*>(p);
  list->count = 0;
  TBakElem keep;
  Push2(keep);
  SeekLayer(layer);
  // The font each stored cell counts in, as reading it would give.
  std::vector<std::uint32_t> handles;
  const TLayer& l = Cur();
  std::vector<std::int32_t> rowsIn;
  for (std::int32_t k = 0; k <= l.lastIndex; ++k)
    if (l.rowIndex[k].row >= r1 && l.rowIndex[k].row <= r2) rowsIn.push_back(l.rowIndex[k].row);
  // A style index has 16 bits without sign, so -1 matches none and the first cell without its own
  // font looks its font up.
  std::int32_t lastStyle = -1;
  std::uint32_t styleFont = 0;
  for (const std::int32_t row : rowsIn) {
    SeekRow(row);
    const std::uint32_t end = RowOffsetOfCol(c2 + 1);
    for (std::uint32_t x = RowOffsetOfCol(c1); x < end;) {
      // Cells without a font of their own show their style's.
      const std::uint8_t* e = CurBlock().data + x;
      std::uint32_t h;
      if (e[8] & gr_dta::ppFont) {
        h = elem::U16(e + kElemHeader);
      } else {
        // Neighbouring cells often share a style, so the font is looked up again just when the
        // style changes.
        if (elem::U16(e + 5) != lastStyle) {
          lastStyle = elem::U16(e + 5);
          styleFont = std::uint32_t(StoredFont(x));
        }
        h = styleFont;
      }
      if (std::find(handles.begin(), handles.end(), h) == handles.end()) handles.push_back(h);
      const std::uint32_t n = ElemLenAt(x);
      if (n == 0) break;
      x += n;
    }
  }
  bool ok = true;
  for (const std::uint32_t handle : handles) {
    TFontEntry* entries = FontEntries(list);
    bool known = false;
    for (std::uint32_t i = 0; i < list->count && !known; ++i) known = entries[i].saved == handle;
    if (known) continue;
    if (list->count == capacity) {
      // The list grows by copying into a larger block. Until the old one is freed below, both
      // count against the budget.
      void* q = nullptr;
      if (!undoHeap->MemAlloc(q, FontListBytes(capacity + kFontListStep))) {
        ok = false;
        break;
      }
      std::memcpy(q, list, FontListBytes(capacity));
      undoHeap->MemFree(p);
      p = q;
      list = static_cast<TFontList*>(p);
      capacity += kFontListStep;
      // The entries now lie in the new block; the old pointer would lead into freed memory.
      entries = FontEntries(list);
    }
    TFontEntry& f = entries[list->count++];
    f.saved = handle;
    f.restored = 0;
    char name[81];
    fontList->GetName(handle, name);
    std::memcpy(f.name, name, kFontNameBlock - 1);
    f.name[kFontNameBlock - 1] = 0;
  }
  Pop2(keep);
  // An area without stored cells has no fonts to keep, so its list is released and the group's
  // pointer stays null.
  if (!ok || list->count == 0) {
    undoHeap->MemFree(p);
    return ok;
  }
  out = list;
  return true;
}

// Maps the handles in cells already in the table, whereas InsertRowBytes maps them in the saved
// bytes.
void CDataTable::RedoFont(std::int32_t layer, std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2,
                          TFontList* list) {
  if (!undoEnabled || !list) return;
  TFontEntry* entries = FontEntries(list);
  for (std::uint32_t i = 0; i < list->count; ++i) {
    fontList->AddFontName(entries[i].name);
    gr_dta::CFontTreeElem* f = fontList->FindName(entries[i].name);
    entries[i].restored = f ? f->handle : 0;
  }
  TBakElem keep;
  Push2(keep);
  SeekLayer(layer);
  std::vector<TCellPos> cells;
  // Positions are collected first, because writing a cell back moves the data being searched.
  CellsIn(r1, c1, r2, c2, cells);
  for (const TCellPos& c : cells) {
    if (!ReadElem(c.row, c.col) || !(item.privateParts & gr_dta::ppFont)) continue;
    std::uint32_t mapped = 0;
    for (std::uint32_t i = 0; i < list->count; ++i)
      if (entries[i].saved == item.font) mapped = entries[i].restored;
    item.font = static_cast<std::uint16_t>(mapped);
    PutElem();
  }
  Pop2(keep);
}

// --- Undo and redo --------------------------------------------------------------------------------

void CDataTable::UndoRestore(sw_expr::CTableExprEngine* engine) {
  // Each case exchanges the saved state with the present one, so the same code serves undo and
  // redo. The flag restored is 0 before an undo and 1 before a redo. The structural kinds differ:
  // their undo runs the inverse edit, their redo is left to the view.
  if (!undoEnabled) return;
  TUndoRoot& g = undoRing[undoTop];
  if (g.kind < ukValues || g.kind > ukFill) return;
  SeekLayer(g.layer);
  const std::int32_t rows = g.lastRow - g.firstRow + 1, cols = g.lastCol - g.firstCol + 1;
  switch (g.kind) {
    case ukValues:
      for (TUndoElem* e = g.cells; e; e = e->next) {
        ReadElem(e->row, e->col);
        const TItem kept = item;
        // The element takes the cell's present state, the cell the saved one.
        const std::uint32_t type = e->valueType;
        std::uint8_t data[8];
        // The saved value and its block are taken out of the element first, because PutUndoElem1
        // below fills the same element with the cell's present value.
        std::memcpy(data, ElemData(e), 8);
        void* saved = e->block;
        e->block = nullptr;
        e->valueType = uvNone;
        undoItem = kept;
        undoItem.row = e->row;
        undoItem.col = e->col;
        PutUndoElem1(ukValues, 0, e, undoItem, engine);
        ReadElem(e->row, e->col);
        if (engine && gr_dta::IsExpression(item.type)) engine->DisposeExprList();
        // The formula link and array mark belong to the value being replaced. A restored formula
        // gets its link from the engine.
        item.exprRef = 0;
        item.attrib &= static_cast<std::uint8_t>(~gr_dta::caArrayMember);
        const char* text = static_cast<const char*>(saved);
        switch (type) {
          // No value: the cell keeps its format, or is empty without one.
          case uvNone: ClearData(); break;
          case uvText:
            item.type = gr_dta::ctText;
            gr_dta::SetItemText(item, text ? text : "");
            break;
          case uvLogical:
            item.type = gr_dta::ctLogical;
            item.value[0] = data[0];
            break;
          case uvFormula: break;
          default:
            item.type = static_cast<std::uint8_t>(type);
            std::memcpy(item.value, data, 8);
            break;
        }
        // A formula goes in through the engine, which needs the text; other values are written
        // into the cell directly.
        if (type == uvFormula && engine && text) {
          char msg[256];
          engine->AddExprList(g.layer, e->row, e->col, 255, text, 255, msg);
        } else {
          SeekElem(e->row, e->col);
          PutElem();
        }
        if (saved) undoHeap->MemFree(saved);
      }
      g.restored ^= 1;
      break;

    case ukFormats:
      // The present formats go into the group as the saved ones come back,
      // for styles as for cells, so that a redo brings both again.
      for (TUndoElem* e = g.styles; e; e = e->next) {
        CStyleTreeElem* st = styleList->FindIndex(e->length);
        if (!st || !e->block) continue;
        std::uint8_t keep[kStyleBlock];
        StyleBlock(st->style, *fontList, keep);
        // The block is applied to a copy, and ChangeStyle receives the finished style in one step.
        TStyle changed = st->style;
        ApplyStyleBlock(changed, static_cast<const std::uint8_t*>(e->block), *fontList);
        styleList->ChangeStyle(changed);
        std::memcpy(e->block, keep, kStyleBlock);
        styleList->SetStyleIndex(e->length);
      }
      for (TUndoElem* e = g.cells; e; e = e->next) {
        if (!e->block) continue;
        ReadElem(e->row, e->col);
        CStyleTreeElem* st = styleList->FindIndex(item.style);
        const TStyle& style = st ? st->style : CDefaultStyle;
        // The present format is packed before the saved one overwrites the cell, or a redo would
        // find the restored format.
        const std::vector<std::uint8_t> keep = CellFormatBlock(item, style.mask, *fontList);
        const std::uint32_t present = CellKindOf(item);
        ApplyCellFormatBlock(item, static_cast<const std::uint8_t*>(e->block), e->length, style, *fontList);
        ExchangeCellKind(*e, item, present);
        SeekElem(e->row, e->col);
        PutElem();
        // The present format may need a block of another size, so the old block is returned first.
        // Length 0 covers the case that the new request is refused.
        undoHeap->MemFree(e->block);
        e->length = 0;
        if (undoHeap->MemAlloc(e->block, std::uint32_t(keep.size()))) {
          std::memcpy(e->block, keep.data(), keep.size());
          e->length = std::uint32_t(keep.size());
        }
      }
      g.restored ^= 1;
      break;

    case ukFont:
      for (TUndoElem* e = g.styles; e; e = e->next) {
        CStyleTreeElem* st = styleList->FindIndex(e->length);
        if (!st) continue;
        const std::int32_t font = ExchangeFont(*fontList, st->style.font, g.subKind, g.restored, *e);
        if (font < 0) continue;
        TStyle changed = st->style;
        changed.font = static_cast<std::uint16_t>(font);
        styleList->ChangeStyle(changed);
        styleList->SetStyleIndex(e->length);
      }
      for (TUndoElem* e = g.cells; e; e = e->next) {
        // A cell the undone format had made is read as an empty one.
        ReadElem(e->row, e->col);
        const std::uint32_t present = CellKindOf(item);
        const std::int32_t font = ExchangeFont(*fontList, item.font, g.subKind, g.restored, *e);
        if (font < 0) continue;
        item.font = static_cast<std::uint16_t>(font);
        // This sets the font as the cell's own, and ExchangeCellKind then puts back the earlier
        // bits. A cell that had no font of its own before the edit thus follows its style again
        // after the undo.
        item.privateParts |= gr_dta::ppFont;
        ExchangeCellKind(*e, item, present);
        SeekElem(e->row, e->col);
        PutElem();
      }
      g.restored ^= 1;
      break;

    case ukDeleteRows: case ukInsertRows: case ukDeleteCols: case ukInsertCols:
    case ukInsertCellsRight: case ukDeleteCellsLeft: case ukInsertCellsDown: case ukDeleteCellsUp: {
      if (g.restored) {
        // Redo: the view performs the edit again from the group's area.
        SeekLayerElem(g.layer, g.cursorRow, g.cursorCol);
        // Cleared before the event goes out, so the group already counts as not undone when the
        // view repeats the edit.
        g.restored = 0;
        // The event code is a base plus the kind, so the numbering of the structural kinds is part
        // of what the view understands.
        SendUndoEvent(g.kind <= ukInsertCols ? kEventRedoRows + g.kind : kEventRedoCells + g.kind);
        break;
      }
      // The formulas follow the inverse edit as they follow the view's own.
      if (engine) InverseInEngine(*engine, g);
      switch (g.kind) {
        case ukDeleteRows: InsertLineSeries(g.firstRow, rows); break;
        case ukInsertRows: DeleteLineSeries(g.firstRow, rows); break;
        case ukDeleteCols: InsertColumnSeries(g.firstCol, cols); break;
        case ukInsertCols: DeleteColumnSeries(g.firstCol, cols); break;
        case ukInsertCellsRight:
          DecFontArea(g.firstRow, g.firstCol, g.firstRow, g.firstCol + cols - 1);
          SeekRow(g.firstRow);
          ShiftRowLeft(g.firstCol, cols);
          break;
        case ukDeleteCellsLeft:
          // The last columns are about to be pushed out, so their fonts are counted down first.
          // Here this->cols is the table's width and cols the group's: in a table of 100 columns a
          // shift by 3 starts at column 97, but never left of firstCol.
          DecFontArea(g.firstRow, std::max(g.firstCol, this->cols - cols), g.firstRow, kMaxCol);
          SeekRow(g.firstRow);
          ShiftRowRight(g.firstCol, cols);
          break;
        case ukInsertCellsDown: ShiftColUp(g.firstRow, rows, g.firstCol); break;
        default: ShiftColDown(g.firstRow, rows, g.firstCol); break;
      }
      const TArea a = AreaOf(g);
      // Runs after the inverse edit, when the place for the lost cells is open again. PutArea also
      // sets restored to 1, which sends the next pass to the view.
      PutArea(g, engine, a.r1, a.c1, a.r2, a.c2);
      break;
    }

    case ukAreaValues: case ukArea: case ukCut: case ukFill: {
      // The copy takes over the saved lists and the group gives up its pointers, so each block
      // keeps one owner while the group is filled again.
      TUndoRoot saved = g;
      g.fonts = nullptr;
      g.formulas = nullptr;
      g.cells = g.styles = nullptr;
      // Saves the present area into the same group for the opposite step. It must happen before
      // the area is cleared.
      PutUndoElem1(g.kind, g.subKind, nullptr, item, engine);
      ClearArea(g.firstRow, g.firstCol, rows, cols, g.kind == ukArea ? 3 : 1);
      if (engine) engine->ClearArea(g.layer, g.firstRow, g.firstCol, g.lastRow, g.lastCol);
      // PutArea sets the flag of the copy to 1, so the old state is read beforehand and turned
      // round at the end.
      const std::uint32_t restored = saved.restored;
      PutArea(saved, engine, g.firstRow, g.firstCol, g.lastRow, g.lastCol);
      // Frees the lists just written back. The group now owns the newly saved ones, which this
      // does not touch.
      ClearUndoElem(saved);
      g.restored = restored ^ 1;
      break;
    }

    default: {
      // The remaining kinds save one attribute in the element's own bytes, and cell and element
      // swap it through a small buffer.
      TAttribute a;
      if (!AttributeOf(g.kind, g.subKind, a)) break;
      for (TUndoElem* e = g.styles; e && a.styleOffset; e = e->next) {
        CStyleTreeElem* st = styleList->FindIndex(e->length);
        if (!st) continue;
        std::uint8_t* field = reinterpret_cast<std::uint8_t*>(&st->style) + a.styleOffset;
        std::uint8_t keep[56];
        std::memcpy(keep, field, a.size);
        std::memcpy(field, ElemData(e), a.size);
        std::memcpy(ElemData(e), keep, a.size);
        styleList->SetStyleIndex(e->length);
      }
      for (TUndoElem* e = g.cells; e; e = e->next) {
        ReadElem(e->row, e->col);
        std::uint8_t* field = reinterpret_cast<std::uint8_t*>(&item) + a.itemOffset;
        // A cell that already has the saved value and kind is not rewritten, and its element stays
        // as it is for the next pass.
        if (std::memcmp(field, ElemData(e), a.size) == 0 && (e->cellKind == 0 || e->cellKind == CellKindOf(item)))
          continue;
        const std::uint32_t present = CellKindOf(item);
        std::uint8_t keep[56];
        std::memcpy(keep, field, a.size);
        std::memcpy(field, ElemData(e), a.size);
        std::memcpy(ElemData(e), keep, a.size);
        item.privateParts |= a.part;
        ExchangeCellKind(*e, item, present);
        SeekElem(e->row, e->col);
        PutElem();
      }
      g.restored ^= 1;
      break;
    }
  }
}

void CDataTable::Undo(sw_expr::CTableExprEngine* engine) {
  if (!undoEnabled || undoTop == undoBottom) return;
  // UndoRestore works on the group at undoTop, so the top steps back afterwards. The group stays
  // in its slot, now holding what a redo needs.
  UndoRestore(engine);
  SendUndoEvent(kEventUndoGoTo, &undoRing[undoTop]);
  undoTop = (undoTop + kUndoGroups - 1) % kUndoGroups;
  SendUndoEvent(kEventUndoState);
}

void CDataTable::Redo(sw_expr::CTableExprEngine* engine) {
  if (!undoEnabled || RedoEmpty()) return;
  // The reverse of Undo: the top moves first, on to the group undone last. After an undo from 5 to
  // 4, this returns to slot 5 and restores it.
  undoTop = (undoTop + 1) % kUndoGroups;
  UndoRestore(engine);
  SendUndoEvent(kEventUndoGoTo, &undoRing[undoTop]);
  SendUndoEvent(kEventUndoState);
}

}  // namespace sw_dta
