// The elements of a sheet: tables, their columns, node cells and the
// rectangles of the layout, with the flag bits, width modes and the names
// the stored settings use.
//
// A sheet (CSheetView, sheetview.h) holds its tables in a tree ordered by
// handle. A table owns its columns (a list in the order they were
// described), its node cells (a tree ordered by row, then column) and the
// two rectangle lists the layout fills: the bands drawn after an open
// sub-table and the column-header rectangles (the table's own header first,
// then one repeated after each band). Rows are not stored: the data source
// reports them each time they are needed.
//
// Ownership: every element is made with utilkit::StorageNew and ended by
// its container (the table's Done frees its columns and rectangles and
// disposes of its node cells; the sheet's tree ends the tables). No
// destructor runs, so the elements hold nothing that needs one.
//
// Numbers: rows and columns count from 1, column numbers include hidden
// columns; 0xFFFFFFFF (kNoHandle) is "no table". Colours are 0x00BBGGRR,
// 0xFFFFFFFF (kDefaultColor) takes the enclosing default.
//
// Threads: GUI thread only. Errors: lookups answer false (with a null
// element, a zero number or an empty rectangle); nothing throws.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/list.h"
#include "utilkit/rect.h"
#include "utilkit/tree.h"
#include "views/vgr.h"

namespace sheetlib {

class CSheetView;

inline constexpr qk::DWORD kNoHandle = 0xFFFFFFFFu;
inline constexpr vgr::TColor kDefaultColor = 0xFFFFFFFFu;

// The text buffer the view hands to the data source: 4096 characters,
// highest index 4095.
inline constexpr qk::DWORD kCellTextSize = 4096;
inline constexpr qk::DWORD kCellTextHigh = kCellTextSize - 1;
// Column names: 128 characters, at most 127 of them text.
inline constexpr qk::DWORD kColumnNameSize = 128;
inline constexpr qk::DWORD kColumnNameHigh = kColumnNameSize - 1;

// Table flags (Flags of CTableTreeElem).
enum : qk::DWORD {
  tfRowHeader = 1u << 0,     // a row-header column
  tfRowNumbers = 1u << 1,    // the row header shows row numbers
  tfColumnHeader = 1u << 2,  // a column-header row with the column names
  tfSelectCells = 1u << 3,   // the mouse selects cells
  tfSelectRows = 1u << 4,    // the mouse selects rows
  tfSelectColumns = 1u << 5, // the mouse selects columns
  tfTitleRows = 1u << 6,     // the data source may mark title rows
  tfAppendRow = 1u << 7,     // one spare row after the data source's rows
  tfNoAlign = 1u << 9,       // AlignColumns leaves the table
  tfDefault = tfRowHeader | tfColumnHeader | tfSelectCells | tfSelectRows,  // 29
};
// Kind of the selection a table holds (Status of CTableTreeElem).
enum : qk::DWORD {
  tsRow = 1u << 0,
  tsColumn = 1u << 1,
  tsCell = 1u << 2,
  tsSelection = tsRow | tsColumn | tsCell,
  tsLastRow = 1u << 4,  // set only while the last row is painted
};
// Row modes (RowMode) and row options (RowOptions).
enum : qk::DWORD { rmDefault = 0, rmOptimal = 1, rmUser = 2, kRowModeCount = 3 };
enum : qk::DWORD { roWordWrap = 1u << 0 };

// Column width modes.
enum TColumnMode : qk::DWORD {
  cmDefault = 0,
  cmOptimal = 1,
  cmMinimal = 2,
  cmMaximal = 3,
  cmUser = 4,
};
inline constexpr qk::DWORD kColumnModeCount = 5;

// Column flags (Flags of CColumnListElem).
enum : qk::DWORD {
  cfIcon = 1u << 0,         // an icon beside the text
  cfIconOnly = 1u << 1,     // an icon and no text
  cfNoSelect = 1u << 2,     // the cells cannot be selected
  cfFixedWidth = 1u << 4,   // FitToWidth leaves the width
  cfNoMenu = 1u << 5,       // no column menu on the header
  cfNode = 1u << 6,         // node column: cells may open sub-tables
  cfNoHide = 1u << 7,       // the column cannot be hidden
  cfWidthInc = 1u << 8,     // an optimal width gets the table's WidthInc
  cfKeepVisibility = 1u << 20,  // stored settings may not change ...
  cfKeepMode = 1u << 21,
  cfKeepAlign = 1u << 22,
  cfKeepIconAlign = 1u << 23,
  cfKeepTextColor = 1u << 24,
  cfKeepFont = 1u << 25,
};
// Column state (State of CColumnListElem).
enum : qk::DWORD {
  csHidden = 1u << 0,
  csUserSized = (1u << 1) | (1u << 2),  // the user dragged the width
  csUserSizedMode = 1u << 1,            // cleared when the mode is set for the sheet
};
// Alignment bits of texts and icons.
enum : qk::DWORD {
  alLeft = 1u << 1,
  alCenter = 1u << 2,
  alRight = 1u << 3,
  alVCenter = 1u << 5,  // single line, centred vertically
  alDefaultText = alLeft,                // 2
  alDefaultIcon = alLeft | alVCenter,    // 34
};
// Node cell flags.
enum : qk::DWORD { nfExpanded = 1u << 1 };

// Cell effects of the sheet (CellEffect).
enum : qk::DWORD { ceFlat = 0, ceRaised = 1, ceSunken = 2, kEffectCount = 3 };

// Names of the modes and effects as the stored settings write them, each in
// a record of 64 characters.
inline constexpr std::size_t kModeNameSize = 64;
using TColumnModeNames = char[kColumnModeCount][kModeNameSize];
using TRowModeNames = char[kRowModeCount][kModeNameSize];
using TEffectNames = char[kEffectCount][kModeNameSize];
extern const TColumnModeNames cColumnModeNames;  // "default" ... "user"
extern const TRowModeNames cRowModeNames;        // "default", "optimal", "user"
extern const TEffectNames cEffectNames;          // "flat", "raised", "sunken"

// One rectangle of a layout list; all zero when made.
class CRectListElem : public vlist::CListElem {
 public:
  vcom::CRect Rect;
};

class CColumnListElem : public vlist::CBListElem {
 public:
  char Name[kColumnNameSize] = {};
  std::int32_t X = 0;      // left edge from the table's DataRect x
  std::int32_t Width = 0;  // 0 while hidden
  TColumnMode Mode = cmDefault;
  qk::DWORD Flags = 0;
  qk::DWORD State = 0;
  qk::DWORD Align = alDefaultText;
  qk::DWORD IconAlign = alDefaultIcon;
  std::int32_t MinWidth = 0;
  std::int32_t OptimalWidth = 0;
  std::int32_t UserWidth = 0;
  qk::DWORD MaxChars = 0;
  std::int32_t IconWidth = 0;
  std::int32_t IconHeight = 0;
  vgr::HFONT Font = nullptr;           // null: the table's
  vgr::TColor TextColor = kDefaultColor;
  vgr::TColor PaperColor = kDefaultColor;
  // The values given when the column was described.
  TColumnMode DescribedMode = cmDefault;
  qk::DWORD DescribedState = 0;
  qk::DWORD DescribedAlign = alDefaultText;
  qk::DWORD DescribedIconAlign = alDefaultIcon;
  vgr::HFONT DescribedFont = nullptr;
  vgr::TColor DescribedTextColor = kDefaultColor;

  // Any of mode, state, alignments, font or text colour differs from the
  // described copy.
  qk::BOOLEAN Modified() const;
  bool IsHidden() const { return (State & csHidden) != 0; }
  // Visible and selectable.
  bool IsSelectable() const { return !IsHidden() && (Flags & cfNoSelect) == 0; }
};

class CNodeCellTreeElem : public vtree::CAVLTreeElem {
 public:
  qk::DWORD Column = kNoHandle;
  qk::DWORD Row = 0;
  qk::DWORD Flags = 0;
  qk::DWORD SubTable = kNoHandle;
  vcom::CRect SymbolRect;  // the plus/minus box in sheet coordinates

  CNodeCellTreeElem();
  void Init(qk::DWORD row, qk::DWORD column, qk::DWORD subTable);
  // By row, then column, both unsigned.
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  qk::DWORD GetRow() const { return Row; }
  qk::DWORD GetColumn() const { return Column; }
  bool IsExpanded() const { return (Flags & nfExpanded) != 0; }
  // Draws the plus/minus box (with the sheet's look).
  void PaintSymbol(CSheetView* sheet, qk::BOOLEAN selected);
};

class CTableTreeElem : public vtree::CAVLTreeElem {
 public:
  qk::DWORD Handle = kNoHandle;
  qk::DWORD Owner = kNoHandle;
  qk::DWORD Flags = tfDefault;
  qk::DWORD Status = 0;
  qk::DWORD RowMode = rmDefault;
  qk::DWORD RowOptions = 0;
  vgr::TGContext TextGC;  // a copy of stock context 12: the table's font and colours
  std::int32_t RowDepth = 0;
  std::int32_t UserDepth = 0;
  std::int32_t Width = 0;
  std::int32_t WidthInc = 0;
  vcom::CRect Rect;
  vcom::CRect CornerRect;
  vlist::CList TopBorders;   // of CRectListElem: y and height of each band
  vlist::CList HeaderRects;  // of CRectListElem
  vcom::CRect RowHeaderRect;
  vcom::CRect DataRect;
  qk::DWORD FirstLine = kNoHandle;
  qk::DWORD LastLine = kNoHandle;
  vlist::CBList Columns;     // of CColumnListElem
  vtree::CAVLTree NodeCells; // of CNodeCellTreeElem

  CTableTreeElem();

  // --- Virtual operations in their slot order ---------------------------------
  // By Handle, unsigned.
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  // Frees the rectangles and columns and disposes of the node cells.
  void Done() override;
  virtual qk::BOOLEAN FindNodeCell(qk::DWORD row, qk::DWORD column, CNodeCellTreeElem*& cell);
  // The first node cell (in key order) whose SymbolRect holds the point.
  virtual qk::BOOLEAN FindNodeCellByPos(std::int32_t x, std::int32_t y, CNodeCellTreeElem*& cell);
  // The first node cell (in key order) that opens subTable.
  virtual qk::BOOLEAN FindNodeCellByTable(qk::DWORD subTable, CNodeCellTreeElem*& cell);
  virtual qk::BOOLEAN FindColumnByName(qk::DWORD high, const char* name, CColumnListElem*& column);
  // The n-th column from 1, hidden ones included; leaves it as the list's
  // current element.
  virtual qk::BOOLEAN FindColumnByNumber(qk::DWORD n, CColumnListElem*& column);
  // The visible column under x (sheet coordinates) and its number.
  virtual qk::BOOLEAN FindColumnByPos(std::int32_t x, qk::DWORD& number, CColumnListElem*& column);
  virtual void AddTopBorder(std::int32_t y, std::int32_t height);
  virtual qk::BOOLEAN GetTopBorder(qk::DWORD n, std::int32_t& y, std::int32_t& height);
  virtual void AddColumnHeaderRect(const vcom::CRect& rect);
  virtual qk::BOOLEAN GetColumnHeaderRect(qk::DWORD n, vcom::CRect& rect);
  virtual qk::BOOLEAN FindColumnHeaderRectByPos(std::int32_t x, std::int32_t y, vcom::CRect& rect);
  // The point lies on the resize grip of a column of a header rectangle.
  virtual qk::BOOLEAN EndOfColumnHeader(std::int32_t x, std::int32_t y, qk::DWORD& number,
                                        CColumnListElem*& column);
  // X and Width of every column by its mode, and the table's Width; may ask
  // the sheet's data source (the optimal widths).
  virtual void CalcColumnsWidth(CSheetView* sheet);
  // The depth of one row in pixels (the line's depth + 2).
  virtual std::int32_t CalcRowDepth(CSheetView* sheet);
  // Stretches the stretchable columns so that the table is target wide.
  virtual void FitToWidth(std::int32_t target);

  // --- Band corrections -----------------------------------------------------------
  // Takes from y the bands and repeated headers that lie above limit.
  void DecreaseYPos(std::int32_t limit, std::int32_t& y);
  // Moves the rectangle down past the bands and repeated headers above its
  // bottom edge.
  void IncreaseRect(vcom::CRect& rect);

  // The font of the table (its TextGC's).
  vgr::HFONT TableFont() const { return TextGC.Font; }
  bool HasColumnHeader() const { return (Flags & tfColumnHeader) != 0; }

 private:
  // The optimal-width measurement of CalcColumnsWidth; false when the data
  // source refused the table.
  bool MeasureOptimalWidths(CSheetView* sheet);
  std::int32_t MeasureOptimalDepth(CSheetView* sheet);
};

}  // namespace sheetlib
