// The records a sheet keeps of its data source's description: a table
// (CTableListElem) with its columns (CColumnListElem) and the way a table or
// a plain node shows in the table tree (CTreeItemAttr), with the tables'
// own operations: column lookups, column widths, the depth of a row and
// fitting the columns to a width.
//
// Numbering: rows and column positions count from 1 (a position counts
// hidden columns), 0 meaning none; a column's handle is the number under
// which the data source described it; table handles and tree item ids are
// the data source's, kNoHandle meaning none.
//
// Ownership: a sheet owns its tables and a table its columns. Both are
// allocated from the storage service (utilkit::StorageNew) and released
// without a destructor: a table's Done releases its columns, the sheet
// releases the table after Done. The lists share nothing: a table or a
// column cannot be copied (the copy would share the elements and release
// them twice); the sheet's CopyData copies their values.
//
// Measuring asks the sheet's data source (CSheetDataView's DS_ callbacks)
// for the rows on the screen only, in one read batch per measurement.
//
// Threads: the GUI thread. Errors: lookups that find nothing answer false
// (or 0) with the column pointer null.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/vcom.h"
#include "views/vgr.h"

namespace dv_leaf {

using qk::DWORD;

class CSheetDataView;

// No table, tree item or column.
inline constexpr DWORD kNoHandle = 0xFFFFFFFF;
// The colour of the enclosing element (the column's, the sheet's).
inline constexpr DWORD kDefaultColour = 0xFFFFFFFF;
// Highest index of names, titles and the table mask (buffers of 128).
inline constexpr DWORD kNameHigh = 127;
// Highest index of a cell text read for measuring and painting.
inline constexpr DWORD kCellTextHigh = 4095;
// No column is narrower.
inline constexpr std::int32_t kMinColumnWidth = 8;
// Room around a measured cell text, and between a cell's icon and its text.
inline constexpr std::int32_t kCellMargin = 16;
inline constexpr std::int32_t kIconGap = 4;
// Characters of a standard column's width (in the width of "0").
inline constexpr std::int32_t kStandardColumnChars = 15;

// Table flags (CTableListElem::flags), given by the data source.
enum : DWORD {
  tfRowNumbers = 1u << 0,     // the row number view shows numbers
  tfColumnTitles = 1u << 1,   // titles in the header, counted in measured widths
  tfCellSelect = 1u << 2,     // a click selects a cell
  tfRowSelect = 1u << 3,      // a click selects a row
  tfColumnSelect = 1u << 4,   // a click selects a column
  tfAppendRow = 1u << 5,      // the last row is the row for appending
  tfFitToWidth = 1u << 6,     // columns fitted to the sheet's width
  tfTitleRows = 1u << 7,      // the table has title rows (DS_IsTitleRow)
  tfMovableColumns = 1u << 8, // columns are reordered by dragging their headers
};
// Table state (CTableListElem::state): the selection kind and a pending
// measurement.
enum : DWORD {
  tsRowSelected = 1u << 0,
  tsColumnSelected = 1u << 1,
  tsCellSelected = 1u << 2,
  tsSelectionKinds = tsRowSelected | tsColumnSelected | tsCellSelected,
  tsMeasureAgain = 1u << 3,
};
// Column content flags (CColumnListElem::contentFlags), given by the data source.
enum : DWORD {
  cfIcon = 1u << 0,           // an icon beside the text
  cfIconOnly = 1u << 1,       // only an icon
  cfNotSelectable = 1u << 2,  // never selected
  cfHidden = 1u << 3,         // starts hidden
  cfFixedWidth = 1u << 4,     // kept when fitting; its edge cannot be dragged
  cfNoMenu = 1u << 5,         // no header pop-up menu
  cfOwnPaint = 1u << 6,       // the data source paints the cells (DS_PaintDataCell)
};
// Column state (CColumnListElem::stateFlags).
enum : DWORD {
  csHidden = 1u << 0,
  csUserWidth = 1u << 1,  // the width was set for all columns (SetColumnMode 4)
  csDropMark = 1u << 3,
};
// Column width modes.
enum : DWORD { wmStandard = 0, wmOptimal = 1, wmMinimum = 2, wmMaximal = 3, wmUser = 4 };
// Table row modes.
enum : DWORD { rmStandard = 0, rmOptimal = 1, rmUser = 2 };
// Justification of cell texts and icons (the graphics context's bits).
inline constexpr DWORD kTextJustifyDefault = vgr::tjLeft;
inline constexpr DWORD kIconJustifyDefault = vgr::tjLeft | vgr::tjBaseline;

// How a table or a plain node shows in the table tree; a plain record.
class CTreeItemAttr {
 public:
  DWORD parentId;              // kNoHandle: top level
  DWORD id;                    // for a table its handle
  char name[kNameHigh + 1];
  vgr::TIcon icon;
  vgr::TIcon secondIcon;
  vgr::HFONT font;             // null: the tree's font
  DWORD textColour;            // kDefaultColour: the tree's colour
  DWORD reserved;              // kept, not interpreted

  CTreeItemAttr() { Clear(); }
  void Clear();
};

class CColumnListElem : public vlist::CBListElem {
 public:
  DWORD handle = 0;
  DWORD position = 0;
  char title[kNameHigh + 1] = {};
  std::int32_t x = 0;
  std::int32_t width = 0;
  DWORD widthMode = wmStandard;
  DWORD contentFlags = 0;
  DWORD stateFlags = 0;
  DWORD textJustify = kTextJustifyDefault;
  DWORD iconJustify = kIconJustifyDefault;
  std::int32_t minWidth = 0;
  std::int32_t optimalWidth = 0;
  std::int32_t userWidth = 0;
  DWORD maxChars = 0;
  vcom::TPoint iconSize;
  vgr::HFONT font = nullptr;   // null: the sheet's font
  DWORD colour = kDefaultColour;

  CColumnListElem() = default;
  CColumnListElem(const CColumnListElem&) = delete;
  CColumnListElem& operator=(const CColumnListElem&) = delete;

  bool Hidden() const { return (stateFlags & csHidden) != 0; }
  // Shown and not marked unselectable.
  bool Selectable() const { return !Hidden() && (contentFlags & cfNotSelectable) == 0; }
};

class CTableListElem : public vlist::CBListElem {
 public:
  DWORD handle = kNoHandle;
  DWORD flags = 0;
  DWORD state = 0;
  DWORD rowMode = rmStandard;
  std::int32_t rowDepth = 0;
  std::int32_t totalWidth = 0;
  vlist::CBList columns;       // of CColumnListElem, owned
  CTreeItemAttr item;
  std::int32_t savedX = 0;
  std::int32_t savedY = 0;
  DWORD savedRow = 1;
  DWORD savedColumn = 1;

  CTableListElem() = default;
  CTableListElem(const CTableListElem&) = delete;
  CTableListElem& operator=(const CTableListElem&) = delete;

  // Releases every column and empties the list.
  virtual void Done();
  // Handle of the column at a 1-based list position; 0 when there is none.
  virtual DWORD ColumnHandle(DWORD position);
  // The first column with the handle (it becomes the list's current one).
  virtual bool FindColumnHandle(DWORD columnHandle, CColumnListElem*& column);
  // The first column whose title equals the text exactly.
  virtual bool FindColumnName(DWORD high, const char* text, CColumnListElem*& column);
  // The column at a 1-based position, hidden columns counted.
  virtual bool FindColumnNumber(DWORD position, CColumnListElem*& column);
  // Widths and positions of all columns by their width modes; optimal
  // widths are measured over the rows on the sheet's screen.
  virtual void CalcColumnsWidth(CSheetDataView* sheet);
  // Content height of one row in pixels by the row mode.
  virtual std::int32_t CalcRowDepth(CSheetDataView* sheet);
  // Widens or narrows the stretchable columns towards the target width;
  // no column goes below its minimum.
  virtual void FitToWidth(std::int32_t target);

  // The number of rows whose content is measured: first shown row and count.
  static void MeasuredRows(CSheetDataView* sheet, DWORD& first, DWORD& last);

 private:
  void MeasureOptimalWidths(CSheetDataView* sheet, bool& measured);
};

// Walks a list of one element type: for (auto* c : Elems<CColumnListElem>(list)).
template <class T>
class Elems {
 public:
  explicit Elems(const vlist::CBList& list) : first_(list.first) {}
  struct It {
    vlist::CBListElem* e;
    T* operator*() const { return static_cast<T*>(e); }
    It& operator++() {
      e = e->next;
      return *this;
    }
    bool operator!=(const It& o) const { return e != o.e; }
  };
  It begin() const { return {first_}; }
  It end() const { return {nullptr}; }

 private:
  vlist::CBListElem* first_;
};

}  // namespace dv_leaf
