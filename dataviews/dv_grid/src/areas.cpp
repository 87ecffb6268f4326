// Cell areas, the selection list and its chunk "t029", column and cell
// names and their parsers.
#include "dv_grid/areas.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dv_grid/bfstream.h"
#include "dv_grid/gr_const.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "utilkit/codepages.h"
#include "utilkit/storage_new.h"
#include "text_util.h"

namespace sw_dlg {

using dv_grid_text::Bounded;
using dv_grid_text::Upper;

namespace {

constexpr std::uint32_t kReferenceHigh = 80;
constexpr std::uint32_t kAreaChunkHead = 12;
constexpr std::uint32_t kAreaBytes = 24;

void Spans(TTableArea& a) {
  a.colSpan = a.lastCol - a.firstCol;
  a.rowSpan = a.lastRow - a.firstRow;
}

bool Contains(const TTableArea& outer, const TTableArea& inner) {
  return outer.firstRow <= inner.firstRow && outer.lastRow >= inner.lastRow && outer.firstCol <= inner.firstCol &&
         outer.lastCol >= inner.lastCol;
}

bool Meets(const TTableArea& a, const TTableArea& b) {
  return a.firstRow <= b.lastRow && b.firstRow <= a.lastRow && a.firstCol <= b.lastCol && b.firstCol <= a.lastCol;
}

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The grammar of both reference parsers on a prepared, upper-case text.
bool ParseReference(const std::string& s, std::int32_t& row, std::int32_t& col, bool& rowAbsolute,
                    bool& colAbsolute) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '$') {
    colAbsolute = true;
    ++i;
  }
  const std::size_t letters = i;
  while (i < s.size() && IsLetter(s[i])) ++i;
  const std::size_t count = i - letters;
  if (count < 1 || count > 2) return false;
  std::string colPart = s.substr(letters, count);
  if (colPart.size() == 1) colPart = " " + colPart;
  std::string rowPart = s.substr(i);
  if (!rowPart.empty() && rowPart[0] == '$') {
    rowAbsolute = true;
    rowPart.erase(0, 1);
  }
  if (rowPart.empty()) return false;
  for (char c : rowPart)
    if (c < '0' || c > '9') return false;
  bool ok = false;
  const qk::DWORD r = rtbase::StrToCard(static_cast<qk::DWORD>(rowPart.size() - 1), rowPart.c_str(), 10, ok);
  if (!ok || r > 0x7FFFFFFF) return false;
  col = GetColNumber(colPart.c_str());
  row = static_cast<std::int32_t>(r);
  return true;
}

}  // namespace

// --- Areas ---------------------------------------------------------------------------------------

void InitTArea(TTableArea& a) { a = TTableArea{}; }

bool IsTArea(const TTableArea& a) {
  if (a.firstRow == kAreaUndefined) return false;
  return !(a.firstRow == a.lastRow && a.firstCol == a.lastCol);
}

void MakeTArea(TTableArea& a, std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2) {
  a.firstRow = std::min(row1, row2);
  a.lastRow = std::max(row1, row2);
  a.firstCol = std::min(col1, col2);
  a.lastCol = std::max(col1, col2);
  Spans(a);
}

bool AndArea(std::int32_t row1, std::int32_t col1, std::int32_t row2, std::int32_t col2, std::int32_t& firstRow,
             std::int32_t& firstCol, std::int32_t& lastRow, std::int32_t& lastCol) {
  firstRow = std::max(firstRow, row1);
  firstCol = std::max(firstCol, col1);
  lastRow = std::min(lastRow, row2);
  lastCol = std::min(lastCol, col2);
  return firstRow <= lastRow && firstCol <= lastCol;
}

bool AndTArea(const TTableArea& a, TTableArea& b) {
  const bool ok = AndArea(a.firstRow, a.firstCol, a.lastRow, a.lastCol, b.firstRow, b.firstCol, b.lastRow, b.lastCol);
  Spans(b);
  return ok;
}

bool InArea(std::int32_t a, std::int32_t b, std::int32_t a1, std::int32_t b1, std::int32_t a2, std::int32_t b2) {
  return a1 <= a && a <= a2 && b1 <= b && b <= b2;
}

bool IsHInside(const TTableArea& a, std::int32_t col) { return a.firstCol <= col && col < a.lastCol; }
bool IsVInside(const TTableArea& a, std::int32_t row) { return a.firstRow <= row && row < a.lastRow; }

// --- The selection list -------------------------------------------------------------------------

CTableAreaList::~CTableAreaList() { Clear(); }

void CTableAreaList::Clear() { DisposeList(); }

void CTableAreaList::MkFirstArea(const TTableArea& a) {
  auto* e = utilkit::StorageNew<CTableAreaListElem>();
  e->area = a;
  InsertFirst(e);
}

void CTableAreaList::AppendArea(const TTableArea& a) {
  auto* e = utilkit::StorageNew<CTableAreaListElem>();
  e->area = a;
  Append(e);
}

void CTableAreaList::AddArea(const TTableArea& a) {
  if (SubArea(a)) return;
  MkFirstArea(a);
}

void CTableAreaList::SetFirstArea(const TTableArea& a) {
  if (IsEmpty()) {
    AddArea(a);
    return;
  }
  TTableArea& f = Head()->area;
  f.firstCol = a.firstCol;
  f.firstRow = a.firstRow;
  f.lastCol = a.lastCol;
  f.lastRow = a.lastRow;
  Spans(f);
}

void CTableAreaList::SetFirstArea2(const TTableArea& a) {
  SetFirstArea(a);
  if (IsEmpty()) return;
  const TTableArea f = Head()->area;
  for (auto* e = Next(Head()); e; e = Next(e))
    if (Contains(e->area, f)) {
      DeleteFirstArea();
      return;
    }
}

void CTableAreaList::SetFirstHeader(std::uint8_t flag) {
  if (!IsEmpty()) Head()->header = flag;
}

void CTableAreaList::DeleteFirstArea() {
  if (IsEmpty()) return;
  vlist::CBListElem* e = first;
  current = e;
  Remove();
  rtbase::StorageFree(e);
}

bool CTableAreaList::GetFirstArea(TTableArea& a) const {
  if (IsEmpty()) return false;
  a = Head()->area;
  return true;
}

void CTableAreaList::OrArea(TTableArea& a) const {
  InitTArea(a);
  if (IsEmpty()) return;
  a = Head()->area;
  for (auto* e = Next(Head()); e; e = Next(e)) {
    a.firstRow = std::min(a.firstRow, e->area.firstRow);
    a.firstCol = std::min(a.firstCol, e->area.firstCol);
    a.lastRow = std::max(a.lastRow, e->area.lastRow);
    a.lastCol = std::max(a.lastCol, e->area.lastCol);
  }
  Spans(a);
}

bool CTableAreaList::IsAnyAndWidthFirstArea() const {
  if (count < 2) return false;
  for (auto* e = Next(Head()); e; e = Next(e))
    if (Meets(e->area, Head()->area)) return true;
  return false;
}

std::uint32_t CTableAreaList::CellsInArea() const {
  std::uint32_t n = 0;
  for (auto* e = Head(); e; e = Next(e))
    n += std::uint32_t(e->area.colSpan + 1) * std::uint32_t(e->area.rowSpan + 1);
  return n;
}

bool CTableAreaList::InArea(std::int32_t row, std::int32_t col) const {
  for (auto* e = Head(); e; e = Next(e))
    if (sw_dlg::InArea(row, col, e->area.firstRow, e->area.firstCol, e->area.lastRow, e->area.lastCol)) return true;
  return false;
}

bool CTableAreaList::RowInArea(std::int32_t row) const {
  CTableAreaListElem* e;
  return GetRowArea(row, e);
}

bool CTableAreaList::ColInArea(std::int32_t col) const {
  CTableAreaListElem* e;
  return GetColArea(col, e);
}

bool CTableAreaList::GetRowArea(std::int32_t row, CTableAreaListElem*& out) const {
  for (auto* e = Head(); e; e = Next(e))
    if (e->area.firstRow <= row && row <= e->area.lastRow) {
      out = e;
      return true;
    }
  return false;
}

bool CTableAreaList::GetColArea(std::int32_t col, CTableAreaListElem*& out) const {
  for (auto* e = Head(); e; e = Next(e))
    if (e->area.firstCol <= col && col <= e->area.lastCol) {
      out = e;
      return true;
    }
  return false;
}

bool CTableAreaList::SubArea(const TTableArea& a) const {
  for (auto* e = Head(); e; e = Next(e))
    if (Contains(e->area, a)) return true;
  return false;
}

bool CTableAreaList::GetRowInterval(std::int32_t row, std::int32_t& firstCol, std::int32_t& lastCol) const {
  bool found = false;
  for (auto* e = Head(); e; e = Next(e)) {
    if (row < e->area.firstRow || row > e->area.lastRow) continue;
    firstCol = found ? std::min(firstCol, e->area.firstCol) : e->area.firstCol;
    lastCol = found ? std::max(lastCol, e->area.lastCol) : e->area.lastCol;
    found = true;
  }
  if (!found) {
    firstCol = 0;
    lastCol = kMaxColumns - 1;
  }
  return found;
}

void CTableAreaList::IncArea(std::int32_t rowOffset, std::int32_t colOffset) {
  for (auto* e = Head(); e; e = Next(e)) {
    e->area.firstRow += rowOffset;
    e->area.lastRow += rowOffset;
    e->area.firstCol += colOffset;
    e->area.lastCol += colOffset;
  }
}

void CTableAreaList::Reduce() {
  if (IsEmpty()) return;
  TTableArea all;
  OrArea(all);
  for (std::int32_t r = all.lastRow; r >= all.firstRow; --r) {
    if (RowInArea(r)) continue;
    for (auto* e = Head(); e; e = Next(e))
      if (e->area.firstRow > r) {
        --e->area.firstRow;
        --e->area.lastRow;
      }
  }
  for (std::int32_t c = all.lastCol; c >= all.firstCol; --c) {
    if (ColInArea(c)) continue;
    for (auto* e = Head(); e; e = Next(e))
      if (e->area.firstCol > c) {
        --e->area.firstCol;
        --e->area.lastCol;
      }
  }
}

void CTableAreaList::CopyList(const CTableAreaList* other) {
  Clear();
  if (!other) return;
  for (auto* e = other->Head(); e; e = Next(e)) AppendArea(e->area);
}

std::uint32_t CTableAreaList::DocSize() const { return kAreaChunkHead + kAreaBytes * count; }

bool CTableAreaList::SaveDoc(vstream::CStream& s) const {
  s.WrBin(4, gr_const::cSelectListId.data(), 4);
  s.WrCard32(s.GetPos() - 4 + DocSize());
  s.WrCard32(count);
  if (s.IOresult() != 0) return false;
  for (auto* e = Head(); e; e = Next(e)) {
    const TTableArea& a = e->area;
    for (std::int32_t v : {a.firstRow, a.firstCol, a.lastRow, a.lastCol, a.rowSpan, a.colSpan}) s.WrInt32(v);
    if (s.IOresult() != 0) return false;
  }
  return true;
}

bool CTableAreaList::OpenDoc(CBMemoryStream& s, std::uint32_t) {
  const std::uint32_t start = s.GetPos();
  const std::uint32_t end = s.RdCard32();
  const std::uint32_t n = s.RdCard32();
  if (s.IOresult() != 0 || end < start + 8 || end > s.Size()) return false;
  // The count is bounded by the chunk's end.
  if (n > (end - start - 8) / kAreaBytes) return false;
  std::vector<TTableArea> areas(n);
  for (TTableArea& a : areas) {
    a.firstRow = s.RdInt32();
    a.firstCol = s.RdInt32();
    a.lastRow = s.RdInt32();
    a.lastCol = s.RdInt32();
    s.RdInt32();  // the spans are recomputed from the bounds
    s.RdInt32();
    // Only areas of the sheet, first before last.
    if (a.firstRow < 0 || a.firstRow > a.lastRow || a.lastRow >= kMaxRows || a.firstCol < 0 ||
        a.firstCol > a.lastCol || a.lastCol >= kMaxColumns)
      return false;
    Spans(a);
  }
  if (s.IOresult() != 0) return false;
  Clear();
  for (const TTableArea& a : areas) AppendArea(a);
  s.Seek(end);
  return true;
}

// --- Names ---------------------------------------------------------------------------------------

void GetColName(std::int32_t col, char (&name)[3]) {
  name[2] = 0;
  if (col < 0 || col >= kMaxColumns) {
    name[0] = name[1] = ' ';
  } else if (col < 26) {
    name[0] = ' ';
    name[1] = static_cast<char>('A' + col);
  } else {
    name[0] = static_cast<char>('A' + col / 26 - 1);
    name[1] = static_cast<char>('A' + col % 26);
  }
}

std::int32_t GetColNumber(const char* name) {
  char a = name[0], b = name[0] ? name[1] : 0;
  if (b == 0) {
    b = a;
    a = ' ';
  }
  a = Upper(a);
  b = Upper(b);
  if (a == ' ') return b - 65;
  return (a - 64) * 26 + b - 65;
}

bool GetColNumber2(std::uint32_t high, const char* text, std::int32_t& col) {
  const std::string s = Bounded(high, text, 3);
  col = 0;
  if (s.size() > 2) return false;
  if (s.size() == 1)
    col = Upper(s[0]) - 65;
  else if (s.size() == 2)
    col = GetColNumber(s.c_str());
  return col >= 0 && col < kMaxColumns;
}

void GetItemName(std::int32_t row, std::int32_t col, char (&name)[13]) {
  char c[3];
  GetColName(col, c);
  std::snprintf(name, sizeof name, "%s%d", c, row);
}

void GetItemName2(std::int32_t row, std::int32_t col, bool rowAbsolute, bool colAbsolute, char (&name)[13]) {
  char c[3];
  GetColName(((col % kMaxColumns) + kMaxColumns) % kMaxColumns, c);
  std::int32_t r = ((row % kMaxRows) + kMaxRows) % kMaxRows;
  if (r == 0) r = kMaxRows;
  std::snprintf(name, sizeof name, "%s%s%s%d", colAbsolute ? "$" : "", c[0] == ' ' ? c + 1 : c, rowAbsolute ? "$" : "",
                r);
}

bool IsTableItem2(std::uint32_t high, const char* text, std::int32_t& row, std::int32_t& col, bool& rowAbsolute,
                  bool& colAbsolute) {
  rowAbsolute = colAbsolute = false;
  std::string s = Bounded(high, text, kReferenceHigh);
  const std::size_t lead = s.find_first_not_of(' ');
  s.erase(0, lead == std::string::npos ? s.size() : lead);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 30) s.pop_back();
  for (char& c : s) c = Upper(c);
  return ParseReference(s, row, col, rowAbsolute, colAbsolute);
}

bool IsTableItem(std::uint32_t high, const char* text, std::int32_t, std::int32_t, std::int32_t& row,
                 std::int32_t& col) {
  std::string s = Bounded(high, text, kReferenceHigh);
  for (char& c : s) c = Upper(c);
  bool ra = false, ca = false;
  std::int32_t r = 0, c = 0;
  if (!ParseReference(s, r, c, ra, ca)) return false;
  if (r < 1 || r > kMaxRows || c < 0 || c >= kMaxColumns) return false;
  row = r;
  col = c;
  return true;
}

void ToASCII(std::uint32_t high, const char* text, char (&out)[256]) {
  const std::string s = Bounded(high, text, sizeof out - 1);
  std::memcpy(out, s.c_str(), s.size() + 1);
  utilkit::ConvertCodePageStr(sizeof out - 1, out, utilkit::cpWin1250, utilkit::cpAscii);
}

}  // namespace sw_dlg
