// The dense in-memory data source: 9-byte cells row by row and a growing
// heap of texts.
#include <cstring>
#include <new>

#include "dv_grid/items.h"

namespace gr_dta {

CDataGraph::~CDataGraph() { Release(); }

// Nulls the pointers after freeing, so a second call does no harm and GetElem and PutElem answer
// false until Init runs again.
void CDataGraph::Release() {
  delete[] cells;
  delete[] textHeap;
  cells = textHeap = curCell = nullptr;
}

// Cells start as zero bytes, which GetElem reads as empty items. Negative sizes count as 0.
void CDataGraph::Init(std::int32_t r, std::int32_t c) {
  Release();
  rows = r > 0 ? r : 0;
  cols = c > 0 ? c : 0;
  cells = new std::uint8_t[std::size_t(rows) * std::size_t(cols) * kCellBytes]();
  heapSize = kHeapStep;
  heapUsed = 0;
  textHeap = new std::uint8_t[heapSize];
  curRow = curCol = 0;
  curCell = cells;
}

void CDataGraph::Done() {
  Release();
  CAbstractData::Done();
}

void CDataGraph::Clear() {
  Release();
  rows = cols = 0;
  curRow = curCol = 0;
}

bool CDataGraph::SeekRow(std::int32_t row) {
  if (row < 0 || row >= rows) return false;
  curRow = row;
  curCol = 0;
  curCell = cells + std::size_t(row) * cols * kCellBytes;
  return true;
}

// Steps by the distance from curCol, so curCell and curCol have to describe the same cell
// beforehand. SeekRow ensures that by setting both to column 0.
bool CDataGraph::SeekCol(std::int32_t col) {
  if (col < 0 || col >= cols) return false;
  curCell += (std::ptrdiff_t(col) - curCol) * std::ptrdiff_t(kCellBytes);
  curCol = col;
  return true;
}

bool CDataGraph::SeekElem(std::int32_t row, std::int32_t col) {
  if (row < 0 || row >= rows || col < 0 || col >= cols) return false;
  curRow = row;
  curCol = col;
  curCell = cells + (std::size_t(row) * cols + col) * kCellBytes;
  return true;
}

bool CDataGraph::NextCol() { return curCol + 1 < cols && SeekElem(curRow, curCol + 1); }
bool CDataGraph::PrevCol() { return curCol > 0 && SeekElem(curRow, curCol - 1); }
bool CDataGraph::NextRow() { return curRow + 1 < rows && SeekElem(curRow + 1, curCol); }
bool CDataGraph::PrevRow() { return curRow > 0 && SeekElem(curRow - 1, curCol); }

// A cell is a type byte and eight value bytes; for a text the first four of these are its offset
// in the heap. A type outside the switch gives a cleared item with its position and still answers
// true.
bool CDataGraph::GetElem() {
  ClearItem(item);
  if (!curCell) return false;
  std::uint8_t cell[kCellBytes];
  std::memcpy(cell, curCell, kCellBytes);
  item.row = static_cast<std::int16_t>(curRow);
  item.col = static_cast<std::int16_t>(curCol);
  switch (cell[0]) {
    case 2: case 5: case 6:
      item.type = cell[0];
      std::memcpy(item.value, cell + 1, 8);
      break;
    case 3: {
      std::uint32_t at;
      // The length byte and the characters must both lie in the used part: offset 10 with length 3
      // needs heapUsed of at least 14.
      std::memcpy(&at, cell + 1, 4);
      // A text of the used heap only.
      if (at >= heapUsed || at + 1u + textHeap[at] > heapUsed) {
        readItem = item;
        return false;
      }
      item.type = ctText;
      item.value[0] = textHeap[at];
      std::memcpy(item.value + 1, textHeap + at + 1, textHeap[at]);
      // The closing zero is added only while the length is below kTextHigh.
      if (textHeap[at] < kTextHigh) item.value[1 + textHeap[at]] = 0;
      break;
    }
    default: break;
  }
  readItem = item;
  return true;
}

// Keeps the value alone: types 8 and 11 are stored as plain numbers and type 10 as plain text, so
// a formula reads back as its result.
bool CDataGraph::PutElem() {
  if (!curCell) return false;
  std::uint8_t cell[kCellBytes] = {};
  switch (item.type) {
    case 2: case 5: case 6: case 8: case 11:
      cell[0] = (item.type == 8 || item.type == 11) ? std::uint8_t(ctNumber) : item.type;
      std::memcpy(cell + 1, item.value, 8);
      break;
    case 3: case 10: {
      const std::uint32_t n = item.value[0];
      if (heapUsed + n + 1 >= heapSize) {
        auto* grown = new std::uint8_t[heapSize + kHeapStep];
        std::memcpy(grown, textHeap, heapUsed);
        delete[] textHeap;
        textHeap = grown;
        heapSize += kHeapStep;
      }
      // Each write of a text appends it, and the bytes of the cell's former text stay in the heap
      // until Init or Clear. With heapUsed 10, "abc" puts its length at 10 and its characters at
      // 11 to 13, and heapUsed becomes 14.
      const std::uint32_t at = heapUsed;
      textHeap[at] = static_cast<std::uint8_t>(n);
      std::memcpy(textHeap + at + 1, item.value + 1, n);
      heapUsed += n + 1;
      cell[0] = ctText;
      std::memcpy(cell + 1, &at, 4);
      break;
    }
    default: break;
  }
  std::memcpy(curCell, cell, kCellBytes);
  return true;
}

}  // namespace gr_dta
