// The table mode's row buffer: the rows the history reading fills value
// by value and the table's sheet reads its cell texts from. One row per
// time stamp, in time order; a row is its time cell followed by one cell
// per value column (series). Every cell has one fixed size, so that rows
// move with block moves: dropping the oldest row of a full live buffer is
// one move of capacity - 1 rows.
//
// Capacity: live, the rows the caller asks for; while browsing at least
// 20 and three times the rows shown. The buffer never grows past its
// capacity (Resize alone changes it), whatever a read delivers.
//
// Ownership: the table window owns the buffer; the buffer owns its cells
// and points to the viewer's chart model without owning it. Threads: GUI
// thread only. Errors: a row or column outside the filled rows answers
// null or false; an allocation failure ends the process (the runtime's).
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_net/utc.h"

class CDataViewerChart;

namespace vi_deview {

using qk::DWORD;
using qk::INT;

// The cell text's room (without its terminator).
inline constexpr INT kCellTextHigh = 255;
// Value kinds of a cell: 0 none (the time cell), 1 a number, 2 a boolean,
// 3 a string.
inline constexpr DWORD ckNone = 0;
inline constexpr DWORD ckNumber = 1;
inline constexpr DWORD ckBoolean = 2;
inline constexpr DWORD ckString = 3;
// A browsing buffer holds at least this many rows, and this many times
// the rows shown.
inline constexpr INT kBrowseRowsLeast = 20;
inline constexpr INT kBrowseRowsFactor = 3;

// One cell; the first cell of a row keeps the row's time stamp in the
// place of the text.
struct TRowCell {
  std::uint8_t Filled = 0;
  DWORD Kind = ckNone;
  char Text[kCellTextHigh + 1] = {};

  qk_def::CUTC Time() const;
  void SetTime(const qk_def::CUTC& time);
  bool HasText() const { return Filled != 0 && Kind >= ckNumber && Kind <= ckString; }
};

class CViewerRowBuffer {
 public:
  ::CDataViewerChart* Chart = nullptr;
  INT VisibleRows = 1;
  INT FirstVisible = 0;
  INT Capacity = 0;
  INT LastRow = -1;
  INT Columns = 0;
  // Capacity rows of Columns + 1 cells, kept as a ring: row 0 is the
  // block's row Head, so that dropping the oldest rows or opening rows at
  // the front moves no cells.
  TRowCell* Cells = nullptr;
  INT Head = 0;
  INT MarkStart = 0;
  INT MarkEnd = -1;

  CViewerRowBuffer() = default;
  CViewerRowBuffer(const CViewerRowBuffer&) = delete;
  CViewerRowBuffer& operator=(const CViewerRowBuffer&) = delete;
  virtual ~CViewerRowBuffer() { FreeCells(); }

  virtual void FreeCells();
  // rows (at least 1) and columns of the buffer; keep copies the rows
  // over; height / rowHeight gives the rows shown (at least 1).
  virtual void Resize(INT rows, INT columns, bool keep, INT height, INT rowHeight);
  virtual void Clear();
  virtual void Reset(INT height, INT rowHeight);
  virtual void Drop();

  void Init(::CDataViewerChart* chart);
  // Removes the first n rows (all when fewer are filled); the end stays shown.
  void DropFront(INT n);
  // Moves every row n places towards the end (those beyond the capacity
  // are lost) and zeroes the first n.
  void ShiftBack(INT n);
  bool IsEndVisible() const { return LastRow < FirstVisible + VisibleRows; }
  bool Empty() const { return LastRow < 0; }
  bool Full() const { return LastRow >= Capacity - 1; }

  // The cell of a filled row (column 0: the time cell), or null.
  TRowCell* Cell(INT row, INT column);
  const TRowCell* Cell(INT row, INT column) const;
  // The first row with exactly the time stamp (date and sequence word), or -1.
  INT FindRow(const qk_def::CUTC& time) const;
  // The row of the time stamp in the live regime: the row that has it, or
  // a new zeroed row appended after the oldest row of a full buffer was
  // dropped; the newest row shown afterwards. -1 without cells.
  INT LiveRow(const qk_def::CUTC& time);

 private:
  TRowCell* RowAt(INT row) const {
    INT at = Head + row;
    if (at >= Capacity) at -= Capacity;
    return Cells + std::size_t(at) * std::size_t(Columns + 1);
  }
  void ZeroRows(INT from, INT count);
  // Copies the first count rows, in their order, to the start of a block
  // of the same columns.
  void CopyRowsTo(TRowCell* to, INT from, INT count) const;
  void ResetMarks() {
    MarkStart = 0;
    MarkEnd = -1;
  }
  void ShowEnd();
  bool Browsing() const;
};

}  // namespace vi_deview
