// The records of the cell storage's undo ring: a group a user action
// (TUndoRoot) with its saved cells, styles and row bytes (TUndoElem), the
// names of the fonts of a saved area (TFontList) and the formula snapshot
// the engine takes of it (TExprList), the undo kinds and the events the
// ring sends its view.
//
// Ownership: every record and block comes from the storage's undo budget
// (gr_dta::CHeap) and belongs to its group until the group is freed; none
// of it leaves memory. Threads: the owning view's; no locks. Errors: a
// refused block is a FALSE result, which empties the ring (UndoBreak).
#pragma once

#include <cstddef>
#include <cstdint>

namespace sw_dta {

inline constexpr std::int32_t kUndoGroups = 100;

// Undo kinds.
enum : std::uint32_t {
  ukValues = 1,
  ukFormats = 2,
  ukDeleteRows = 3,
  ukInsertRows = 4,
  ukDeleteCols = 5,
  ukInsertCols = 6,
  ukAreaValues = 7,
  ukArea = 8,
  ukInsertCellsRight = 9,
  ukDeleteCellsLeft = 10,
  ukInsertCellsDown = 11,
  ukDeleteCellsUp = 12,
  ukCut = 13,
  ukFont = 14,
  ukJustify = 15,
  ukBorders = 16,
  ukNumberFormat = 17,
  ukColour = 18,
  ukAttrib = 19,
  ukStyle = 20,
  ukFill = 21,
};
// Sub-kinds of ukColour.
enum : std::uint32_t { usAllColours = 0, usTextColour = 1, usPaperColour = 2, usPattern = 3 };

// Value types of an element.
enum : std::uint32_t {
  uvNone = 0,
  uvNumber = 2,
  uvText = 3,
  uvLogical = 4,
  uvFormula = 7,
  uvBytes = 255,
};

// Events to the view (class 4096).
inline constexpr std::uint32_t kEventRedoRows = 2121;   // + kind 3 to 6: 2124 to 2127
inline constexpr std::uint32_t kEventRedoCells = 2122;  // + kind 9 to 12: 2131 to 2134
inline constexpr std::uint32_t kEventUndoState = 2128;
inline constexpr std::uint32_t kEventUndoGoTo = 2129;   // Info: layer; Y: row << 16 | column

inline constexpr std::uint32_t kTextBlock = 256;
inline constexpr std::uint32_t kFontNameBlock = 80;
inline constexpr std::uint32_t kFontListStep = 8;
inline constexpr std::uint32_t kSnapshotRecords = 1000;

struct TUndoElem {
  std::uint32_t length = 1;  // saved bytes; a style's handle; 1 for a cell
  std::uint32_t valueType = uvNone;
  std::int16_t row = 0;
  std::uint32_t rowWord = 0;
  std::int16_t col = 0;
  TUndoElem* next = nullptr;
  void* block = nullptr;          // value types 3, 7 and 255
  // Kinds 14 to 20: the cell's type and own attributes before the change
  // (kept when bit 16 is set), so that a cell a format made is empty again.
  std::uint32_t cellKind = 0;
  std::uint8_t data[8] = {};      // an inline value; longer for borders and patterns (ElemData)
};
// The element's data bytes: 8, or as many as it was made with.
inline std::uint8_t* ElemData(TUndoElem* e) { return reinterpret_cast<std::uint8_t*>(e) + offsetof(TUndoElem, data); }

struct TFontEntry {
  std::uint32_t saved;
  std::uint32_t restored;
  char name[kFontNameBlock];
};
// The count (the capacity while it is built), then the entries.
struct TFontList {
  std::uint32_t count;
};
inline TFontEntry* FontEntries(TFontList* l) {
  return reinterpret_cast<TFontEntry*>(reinterpret_cast<std::uint8_t*>(l) + sizeof(TFontList));
}
inline std::uint32_t FontListBytes(std::uint32_t entries) {
  return std::uint32_t(sizeof(TFontList) + entries * sizeof(TFontEntry));
}

struct TExprRecord {
  std::int32_t layer, row, col;
  char formula[256];
};
// A block of a snapshot: its count and the next block, then the records.
struct TExprList {
  std::uint32_t count;
  TExprList* next;
};
inline TExprRecord* ExprRecords(TExprList* l) {
  return reinterpret_cast<TExprRecord*>(reinterpret_cast<std::uint8_t*>(l) + sizeof(TExprList));
}
inline std::uint32_t ExprListBytes(std::uint32_t records) {
  return std::uint32_t(sizeof(TExprList) + records * sizeof(TExprRecord));
}

struct TUndoRoot {
  std::uint32_t kind = 0;
  std::uint32_t subKind = 0;
  std::uint32_t restored = 0;
  std::int32_t layer = 0;
  std::int32_t cursorRow = 0, cursorCol = 0;
  std::int32_t firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
  TFontList* fonts = nullptr;
  TExprList* formulas = nullptr;
  TUndoElem* cells = nullptr;
  TUndoElem* styles = nullptr;
  // Given when the group starts, never 0; 0 in a cleared group.
  std::uint32_t serial = 0;
};

// Kinds whose data is taken in one piece: 3 to 13 and 21.
inline bool IsAreaKind(std::uint32_t kind) { return (kind >= ukDeleteRows && kind <= ukCut) || kind == ukFill; }

}  // namespace sw_dta
