// The table mode's row buffer (vi_deview/rowbuffer.h): sizing for the
// regime, the moves at the front and the back (a turn of the ring), and
// the live row of a time stamp.
#include "vi_deview/rowbuffer.h"

#include <algorithm>
#include <cstring>

#include "vi_deviewdl/chart.h"
#include "vi_dlg/duration.h"

namespace vi_deview {

// SetTime writes the date's bytes and then the sequence's, and this reads them back as three
// words, so the two must keep the same layout in Text.
qk_def::CUTC TRowCell::Time() const {
  DWORD words[3] = {};
  static_assert(sizeof words <= sizeof Text, "a time stamp fits the cell");
  std::memcpy(words, Text, sizeof words);
  qk_def::CUTC t;
  vi_dlg::SetUTCWords(t, words[0], words[1], words[2]);
  return t;
}

void TRowCell::SetTime(const qk_def::CUTC& time) {
  std::memcpy(Text, &time.JulianDate, sizeof time.JulianDate);
  std::memcpy(Text + sizeof time.JulianDate, &time.Sequence, sizeof time.Sequence);
}

namespace {

// Each row takes one cell more than columns, because cell 0 holds its time stamp: 10 rows of 3
// columns need 40 cells.
TRowCell* NewCells(INT rows, INT columns) {
  const std::size_t n = std::size_t(rows) * std::size_t(columns + 1);
  auto* cells = new TRowCell[n];
  std::memset(static_cast<void*>(cells), 0, n * sizeof(TRowCell));
  return cells;
}

}  // namespace

void CViewerRowBuffer::Init(::CDataViewerChart* chart) {
  FreeCells();
  Clear();
  Chart = chart;
  FirstVisible = 0;
  Capacity = 0;
  Columns = 0;
}

bool CViewerRowBuffer::Browsing() const { return Chart != nullptr && Chart->BrowseMode != 0; }

void CViewerRowBuffer::FreeCells() {
  delete[] Cells;
  Cells = nullptr;
  Head = 0;
}

// Only the marks and the row count go; the cells stay allocated with their old contents, which is
// why LiveRow zeroes a row before using it.
void CViewerRowBuffer::Clear() {
  LastRow = -1;
  ResetMarks();
}

void CViewerRowBuffer::Reset(INT height, INT rowHeight) {
  Clear();
  Resize(Capacity, Columns, false, height, rowHeight);
}

void CViewerRowBuffer::Drop() {
  ResetMarks();
  FreeCells();
}

void CViewerRowBuffer::ZeroRows(INT from, INT count) {
  const std::size_t rowBytes = std::size_t(Columns + 1) * sizeof(TRowCell);
  for (INT r = from; r < from + count; ++r) std::memset(static_cast<void*>(RowAt(r)), 0, rowBytes);
}

// Rows are copied one at a time in logical order because the ring may wrap between them. The
// target is therefore a straight block whose row 0 comes first, which fits the Head of 0 that
// FreeCells leaves.
void CViewerRowBuffer::CopyRowsTo(TRowCell* to, INT from, INT count) const {
  const std::size_t rowCells = std::size_t(Columns + 1);
  for (INT r = 0; r < count; ++r)
    std::memcpy(static_cast<void*>(to + std::size_t(r) * rowCells), RowAt(from + r), rowCells * sizeof(TRowCell));
}

// While browsing, the capacity only grows; otherwise it becomes exactly rows. Rows survive only if
// keep is set and the column count is unchanged, since a row's cell layout depends on it.
void CViewerRowBuffer::Resize(INT rows, INT columns, bool keep, INT height, INT rowHeight) {
  rows = std::max(rows, 1);
  columns = std::max(columns, 0);
  // Counts whole rows only and at least one: height 205 with rows of 20 gives 10.
  VisibleRows = std::max(1, rowHeight > 0 ? std::max(height, 0) / rowHeight : 1);
  const INT browseRows = std::max(kBrowseRowsFactor * rows, kBrowseRowsLeast);
  if (Cells == nullptr) {
    Capacity = Browsing() ? browseRows : rows;
    Columns = columns;
    LastRow = -1;
    FirstVisible = 0;
    Cells = NewCells(Capacity, Columns);
    Head = 0;
    return;
  }
  if (Browsing()) {
    if (browseRows > Capacity || columns != Columns) {
      const INT capacity = std::max(browseRows, Capacity);
      TRowCell* cells = NewCells(capacity, columns);
      if (keep && columns == Columns && LastRow >= 0)
        CopyRowsTo(cells, 0, LastRow + 1);
      else
        Clear();
      FreeCells();
      Cells = cells;
      Capacity = capacity;
    }
    Columns = columns;
    FirstVisible = LastRow < VisibleRows ? 0 : std::min(FirstVisible, LastRow - VisibleRows);
    return;
  }
  if (rows != Capacity || columns != Columns) {
    TRowCell* cells = NewCells(rows, columns);
    if (keep && columns == Columns && LastRow >= 0) {
      // The newest rows survive a shrink.
      const INT kept = std::min(LastRow + 1, rows);
      // With LastRow 9 and a new size of 4, rows 6 to 9 are copied to 0 to 3 and LastRow becomes
      // 3.
      CopyRowsTo(cells, LastRow + 1 - kept, kept);
      ResetMarks();
      LastRow = kept - 1;
    } else {
      Clear();
    }
    FreeCells();
    Cells = cells;
    Capacity = rows;
    Columns = columns;
  } else if (!keep) {
    Clear();
  }
  ShowEnd();
}

// With LastRow 9 and 4 visible rows the view starts at row 6; an empty or short buffer starts at
// 0.
void CViewerRowBuffer::ShowEnd() { FirstVisible = std::max(0, LastRow - VisibleRows + 1); }

void CViewerRowBuffer::DropFront(INT n) {
  if (n <= 0 || Cells == nullptr) return;
  if (LastRow + 1 <= n) {
    Clear();
  } else {
    // The ring turns by n: the dropped rows come after the others, zeroed.
    const INT rest = LastRow + 1 - n;
    // With capacity 5, all rows filled, Head 3 and n 2, Head becomes 0, old row 2 becomes row 0,
    // rows 3 and 4 are zeroed and LastRow is 2.
    Head = (Head + n) % Capacity;
    ZeroRows(Capacity - n, n);
    LastRow = rest - 1;
  }
  ShowEnd();
}

void CViewerRowBuffer::ShiftBack(INT n) {
  if (n <= 0 || Cells == nullptr) return;
  if (n >= Capacity) {
    Clear();
    return;
  }
  // The ring turns back by n: the last n rows, lost, become the first,
  // zeroed.
  Head = (Head + Capacity - n) % Capacity;
  ZeroRows(0, n);
  // The zeroed front rows count as present, so 3 rows shifted by 2 in a capacity of 5 give LastRow
  // 4. FirstVisible is left as it was.
  LastRow = std::min(Capacity - 1, LastRow + n);
}

// Column 0 is the time stamp, so column may equal Columns. Allocated rows beyond LastRow yield
// null too.
TRowCell* CViewerRowBuffer::Cell(INT row, INT column) {
  if (Cells == nullptr || row < 0 || row > LastRow || column < 0 || column > Columns) return nullptr;
  return RowAt(row) + column;
}

const TRowCell* CViewerRowBuffer::Cell(INT row, INT column) const {
  return const_cast<CViewerRowBuffer*>(this)->Cell(row, column);
}

INT CViewerRowBuffer::FindRow(const qk_def::CUTC& time) const {
  // A time stamp has one row; reads bring it mostly to the newest rows.
  for (INT r = LastRow; r >= 0; --r)
    if (RowAt(r)->Time().Equal(time)) return r;
  return -1;
}

// Returns the row already holding this stamp or appends one, dropping the oldest when full. New
// rows go last whatever their time; nothing is sorted here. The index holds only until rows are
// next dropped or shifted.
INT CViewerRowBuffer::LiveRow(const qk_def::CUTC& time) {
  if (Cells == nullptr) return -1;
  INT row = FindRow(time);
  if (row < 0) {
    if (Full()) DropFront(1);
    row = ++LastRow;
    ZeroRows(row, 1);
    RowAt(row)->SetTime(time);
  }
  ShowEnd();
  return row;
}

}  // namespace vi_deview
