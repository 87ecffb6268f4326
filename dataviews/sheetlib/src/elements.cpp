// The sheet's elements: construction, ordering, the lookups of a table and
// the names of the modes and effects.
#include <cstring>

#include "sheetlib/elements.h"
#include "sheet_internal.h"
#include "utilkit/storage_new.h"
#include "views/vscreen.h"
#include "views/vview.h"

namespace sheetlib {

using sheetlib_::Col;
using sheetlib_::Node;
using sheetlib_::Table;
using sheetlib_::ToViewRect;

const TColumnModeNames cColumnModeNames = {"default", "optimal", "minimal", "maximal", "user"};
const TRowModeNames cRowModeNames = {"default", "optimal", "user"};
const TEffectNames cEffectNames = {"flat", "raised", "sunken"};

namespace {

// A rectangle holds x when x <= px < x + width, the same for y.
bool Holds(const vcom::CRect& r, std::int32_t x, std::int32_t y) {
  return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

template <class Pred>
qk::BOOLEAN FirstNodeCell(vtree::CAVLTree& tree, CNodeCellTreeElem*& cell, Pred pred) {
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = tree.GetFirst(e); ok; ok = tree.GetNext(e, e)) {
    auto* n = static_cast<CNodeCellTreeElem*>(e);
    if (pred(n)) {
      cell = n;
      return 1;
    }
  }
  cell = nullptr;
  return 0;
}

}  // namespace

// --- Columns ---------------------------------------------------------------------------

qk::BOOLEAN CColumnListElem::Modified() const {
  return Mode != DescribedMode || State != DescribedState || Align != DescribedAlign ||
         IconAlign != DescribedIconAlign || Font != DescribedFont || TextColor != DescribedTextColor;
}

// --- Node cells -------------------------------------------------------------------------

CNodeCellTreeElem::CNodeCellTreeElem() { SymbolRect.Init(0, 0, 9, 9); }

void CNodeCellTreeElem::Init(qk::DWORD row, qk::DWORD column, qk::DWORD subTable) {
  Row = row;
  Column = column;
  SubTable = subTable;
}

qk::INT CNodeCellTreeElem::Compare(vtree::CAVLTreeElem* other) {
  const auto* o = static_cast<CNodeCellTreeElem*>(other);
  const std::uint64_t a = (std::uint64_t(Row) << 32) | Column;
  const std::uint64_t b = (std::uint64_t(o->Row) << 32) | o->Column;
  return a < b ? -1 : (a > b ? 1 : 0);
}

// --- Tables -----------------------------------------------------------------------------

CTableTreeElem::CTableTreeElem() : TextGC(*vcore::GCArray(view::gckText)) { TextGC.Flags = 0; }

qk::INT CTableTreeElem::Compare(vtree::CAVLTreeElem* other) {
  const qk::DWORD o = static_cast<CTableTreeElem*>(other)->Handle;
  return Handle < o ? -1 : (Handle > o ? 1 : 0);
}

void CTableTreeElem::Done() {
  TopBorders.DisposeList();
  HeaderRects.DisposeList();
  Columns.DisposeList();
  NodeCells.DisposeTree();
}

qk::BOOLEAN CTableTreeElem::FindNodeCell(qk::DWORD row, qk::DWORD column, CNodeCellTreeElem*& cell) {
  CNodeCellTreeElem key;
  key.Init(row, column, kNoHandle);
  vtree::CAVLTreeElem* found = nullptr;
  NodeCells.Find(&key, found);
  cell = static_cast<CNodeCellTreeElem*>(found);
  return cell != nullptr;
}

qk::BOOLEAN CTableTreeElem::FindNodeCellByPos(std::int32_t x, std::int32_t y, CNodeCellTreeElem*& cell) {
  return FirstNodeCell(NodeCells, cell, [&](CNodeCellTreeElem* n) { return Holds(n->SymbolRect, x, y); });
}

qk::BOOLEAN CTableTreeElem::FindNodeCellByTable(qk::DWORD subTable, CNodeCellTreeElem*& cell) {
  return FirstNodeCell(NodeCells, cell, [&](CNodeCellTreeElem* n) { return n->SubTable == subTable; });
}

qk::BOOLEAN CTableTreeElem::FindColumnByName(qk::DWORD high, const char* name, CColumnListElem*& column) {
  column = nullptr;
  if (!name) return 0;
  // The name as given: up to its zero byte or its highest index.
  const std::size_t n = strnlen(name, std::size_t(high) + 1);
  vlist::CBListElem* e = nullptr;
  for (bool ok = Columns.GetFirst(e); ok; ok = Columns.GetNext(e)) {
    auto* c = static_cast<CColumnListElem*>(e);
    if (std::strlen(c->Name) == n && std::memcmp(c->Name, name, n) == 0) {
      column = c;
      return 1;
    }
  }
  return 0;
}

qk::BOOLEAN CTableTreeElem::FindColumnByNumber(qk::DWORD n, CColumnListElem*& column) {
  column = nullptr;
  if (n == 0) return 0;
  vlist::CBListElem* e = nullptr;
  qk::DWORD i = 0;
  for (bool ok = Columns.GetFirst(e); ok; ok = Columns.GetNext(e)) {
    if (++i == n) {
      column = static_cast<CColumnListElem*>(e);
      return 1;
    }
  }
  return 0;
}

qk::BOOLEAN CTableTreeElem::FindColumnByPos(std::int32_t x, qk::DWORD& number, CColumnListElem*& column) {
  vlist::CBListElem* e = nullptr;
  qk::DWORD i = 0;
  for (bool ok = Columns.GetFirst(e); ok; ok = Columns.GetNext(e)) {
    ++i;
    auto* c = static_cast<CColumnListElem*>(e);
    const std::int32_t left = DataRect.x + c->X;
    if (!c->IsHidden() && left <= x && x < left + c->Width) {
      number = i;
      column = c;
      return 1;
    }
  }
  number = 0;
  column = nullptr;
  return 0;
}

void CTableTreeElem::AddTopBorder(std::int32_t y, std::int32_t height) {
  auto* r = utilkit::StorageNew<CRectListElem>();
  r->Rect.Init(0, y, 0, height);
  TopBorders.Append(r);
}

qk::BOOLEAN CTableTreeElem::GetTopBorder(qk::DWORD n, std::int32_t& y, std::int32_t& height) {
  vlist::CListElem* e = nullptr;
  qk::DWORD i = 0;
  for (bool ok = TopBorders.GetFirst(e); ok && n > 0; ok = TopBorders.GetNext(e)) {
    if (++i == n) {
      const vcom::CRect& r = static_cast<CRectListElem*>(e)->Rect;
      y = r.y;
      height = r.height;
      return 1;
    }
  }
  y = 0;
  height = 0;
  return 0;
}

void CTableTreeElem::AddColumnHeaderRect(const vcom::CRect& rect) {
  auto* r = utilkit::StorageNew<CRectListElem>();
  r->Rect = rect;
  HeaderRects.Append(r);
}

qk::BOOLEAN CTableTreeElem::GetColumnHeaderRect(qk::DWORD n, vcom::CRect& rect) {
  vlist::CListElem* e = nullptr;
  qk::DWORD i = 0;
  for (bool ok = HeaderRects.GetFirst(e); ok && n > 0; ok = HeaderRects.GetNext(e)) {
    if (++i == n) {
      rect = static_cast<CRectListElem*>(e)->Rect;
      return 1;
    }
  }
  rect.SetEmpty();
  return 0;
}

qk::BOOLEAN CTableTreeElem::FindColumnHeaderRectByPos(std::int32_t x, std::int32_t y, vcom::CRect& rect) {
  vlist::CListElem* e = nullptr;
  for (bool ok = HeaderRects.GetFirst(e); ok; ok = HeaderRects.GetNext(e)) {
    const vcom::CRect& r = static_cast<CRectListElem*>(e)->Rect;
    if (Holds(r, x, y)) {
      rect = r;
      return 1;
    }
  }
  rect.SetEmpty();
  return 0;
}

}  // namespace sheetlib
