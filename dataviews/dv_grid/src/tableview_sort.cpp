// The table view's sort command: the library's sort settings, the order of
// two key values, and the rows (columns) of the one marked area reordered
// by up to three keys, moving values and formulas and leaving formats
// where they are.
#include <algorithm>
#include <cstring>
#include <vector>

#include "dv_grid/cellcmd.h"
#include "dv_grid/tablesort.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "views/vdlg.h"
#include "views/vsort.h"
#include "view_input.h"

namespace dv_grid {

namespace {

constexpr std::size_t kSortTextChars = 255;
constexpr std::uint32_t kSortKeys = 3;

sw_dlg::TParamsRec sortParams{};

// The key value of a cell (empty for a missing one or another type).
TSortKey KeyOf(bool exists, const gr_dta::TItem& item) {
  TSortKey k;
  if (!exists) return k;
  switch (item.type) {
    case gr_dta::ctNumber: case gr_dta::ctFormulaNumber: case gr_dta::ctArrayNumber:
      k.kind = TSortKind::Number;
      k.number = gr_dta::ItemReal(item);
      break;
    case gr_dta::ctText: case gr_dta::ctFormulaText: {
      k.kind = TSortKind::Text;
      const char* text = gr_dta::ItemText(item);
      k.text.assign(text, strnlen(text, kSortTextChars));
      break;
    }
    case gr_dta::ctLogical: case gr_dta::ctFormulaLogical:
      k.kind = TSortKind::Logical;
      k.logical = item.value[0] != 0;
      break;
    default: break;
  }
  return k;
}

int Rank(TSortKind kind) {
  switch (kind) {
    case TSortKind::Number: return 0;
    case TSortKind::Text: return 1;
    case TSortKind::Logical: return 2;
    default: return 3;
  }
}

struct TSortLine {
  std::int32_t index = 0;  // the row (column) it came from
  TSortKey keys[kSortKeys];
};

// One cell's value as it moves: type, value and formula element.
struct TSortValue {
  bool exists = false;
  std::uint8_t type = gr_dta::ctEmpty;
  std::uint8_t value[sizeof(gr_dta::TItem::value)] = {};
  std::uint8_t textEnd = 0;
  sw_expr::CExprListElem2* formula = nullptr;
};

// The items of [left, right] in place, by the quicksort of the table's
// sort: the keys of the middle item as the pivot, both ends stepping in
// past the items on their side, a swap when they have not passed; equal
// items end in the order it gives, not the one they had.
template <typename Less>
void QuickSort(std::vector<TSortLine>& items, std::int32_t left, std::int32_t right, const Less& less) {
  const TSortLine pivot = items[std::size_t((left + right) / 2)];
  std::int32_t i = left, j = right;
  do {
    while (less(items[std::size_t(i)], pivot)) ++i;
    while (less(pivot, items[std::size_t(j)])) --j;
    if (i <= j) {
      std::swap(items[std::size_t(i)], items[std::size_t(j)]);
      ++i;
      --j;
    }
  } while (i < j);
  if (left < j) QuickSort(items, left, j, less);
  if (i < right) QuickSort(items, i, right, less);
}

}  // namespace

sw_dlg::TParamsRec& SortParams() { return sortParams; }

int CompareSortKeys(const TSortKey& a, const TSortKey& b, bool ascending) {
  int r = 0;
  const int ra = Rank(a.kind), rb = Rank(b.kind);
  if (ra != rb) {
    r = ra < rb ? -1 : 1;
  } else if (a.kind == TSortKind::Number) {
    r = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
  } else if (a.kind == TSortKind::Text) {
    if (a.text.empty() || b.text.empty()) r = a.text.empty() == b.text.empty() ? 0 : a.text.empty() ? -1 : 1;
    else r = std::clamp(vsort::CompareTexts(a.text.c_str(), b.text.c_str(), kSortTextChars), -1, 1);
  } else if (a.kind == TSortKind::Logical) {
    r = a.logical == b.logical ? 0 : a.logical ? 1 : -1;
  }
  return ascending ? r : -r;
}

void CTableView::Sort() {
  if (PDTA == nullptr) return;
  if (SelectAreas.count > 1) {
    vdlg::DoMessageBox(this, dv_grid_::_Warning, dv_grid_::_MultipleSelectErr1, dv_grid_::_MultipleSelectErr2,
                       nullptr, vdlg::mbOK, vdlg::miExclamation);
    return;
  }
  TCellDialogRequest request;
  request.which = TCellDialog::Sort;
  request.sort = sortParams;
  request.row1 = SelFrom.firstRow, request.col1 = SelFrom.firstCol;
  request.row2 = SelTo.firstRow, request.col2 = SelTo.firstCol;
  if (RunCellDialog(*this, request) != kDialogOK) return;
  sortParams = request.sort;
  sw_dlg::TTableArea a;
  if (!SelectAreas.GetFirstArea(a) || a.firstRow == sw_dlg::kAreaUndefined || sortParams.key1 < 0) return;
  const bool byRows = sortParams.byRows != 0;
  const std::int32_t first = byRows ? a.firstRow : a.firstCol, last = byRows ? a.lastRow : a.lastCol;
  const std::int32_t across1 = byRows ? a.firstCol : a.firstRow, across2 = byRows ? a.lastCol : a.lastRow;
  if (last <= first) return;
  const std::int32_t keys[kSortKeys] = {sortParams.key1, sortParams.key2, sortParams.key3};
  const bool ascending[kSortKeys] = {sortParams.ascending1 != 0, sortParams.ascending2 != 0,
                                     sortParams.ascending3 != 0};
  std::uint32_t used = 1;
  while (used < kSortKeys && keys[used] >= 0) ++used;
  vgr::SetStockMouse(kWaitMouse);

  // The lines with their keys, and every cell of the area as it is now.
  const std::int32_t lines = last - first + 1, width = across2 - across1 + 1;
  std::vector<TSortLine> order(static_cast<std::size_t>(lines));
  std::vector<TSortValue> cells(static_cast<std::size_t>(lines) * static_cast<std::size_t>(width));
  auto cellAt = [&](std::int32_t line, std::int32_t across, std::int32_t& row, std::int32_t& col) {
    row = byRows ? line : across;
    col = byRows ? across : line;
  };
  // Each cell is read once: a key inside the area comes from its cell as
  // it is taken, one outside it (a procedure's settings) is read apart.
  for (std::int32_t l = 0; l < lines; ++l) {
    TSortLine& line = order[std::size_t(l)];
    line.index = first + l;
    for (std::int32_t x = 0; x < width; ++x) {
      std::int32_t row = 0, col = 0;
      cellAt(first + l, across1 + x, row, col);
      TSortValue& v = cells[std::size_t(l) * std::size_t(width) + std::size_t(x)];
      v.exists = PDTA->ReadLayerElem(ActualLayer, row, col);
      for (std::uint32_t k = 0; k < used; ++k)
        if (keys[k] == across1 + x) line.keys[k] = KeyOf(v.exists, PDTA->item);
      if (!v.exists) continue;
      const gr_dta::TItem& item = PDTA->item;
      v.type = item.type;
      std::memcpy(v.value, item.value, sizeof v.value);
      v.textEnd = item.textEnd;
      if (gr_dta::IsExpression(item.type)) v.formula = Expression.ElemOfRef(item.exprRef);
    }
    for (std::uint32_t k = 0; k < used; ++k) {
      if (keys[k] >= across1 && keys[k] <= across2) continue;
      std::int32_t row = 0, col = 0;
      cellAt(first + l, keys[k], row, col);
      const bool exists = PDTA->ReadLayerElem(ActualLayer, row, col);
      line.keys[k] = KeyOf(exists, PDTA->item);
    }
  }
  QuickSort(order, 0, lines - 1, [&](const TSortLine& x, const TSortLine& y) {
    for (std::uint32_t k = 0; k < used; ++k) {
      const int r = CompareSortKeys(x.keys[k], y.keys[k], ascending[k]);
      if (r != 0) return r < 0;
    }
    return false;
  });

  // The sort records no undo step of its own.
  PDTA->SeekLayer(ActualLayer);
  for (std::int32_t l = 0; l < lines; ++l) {
    const std::int32_t from = order[std::size_t(l)].index - first;
    if (from == l) continue;
    for (std::int32_t x = 0; x < width; ++x) {
      const TSortValue& v = cells[std::size_t(from) * std::size_t(width) + std::size_t(x)];
      std::int32_t row = 0, col = 0;
      cellAt(first + l, across1 + x, row, col);
      const bool exists = PDTA->ReadLayerElem(ActualLayer, row, col);
      if (!exists && !v.exists) continue;
      gr_dta::TItem& item = PDTA->item;
      if (!v.exists || v.type == gr_dta::ctEmpty || v.type == gr_dta::ctFormat) {
        PDTA->ClearData();
      } else {
        item.type = v.type;
        std::memcpy(item.value, v.value, sizeof item.value);
        item.textEnd = v.textEnd;
        item.exprRef = 0;
        if (v.formula != nullptr) {
          // The formula moves with its value and keeps its neighbours.
          const std::int32_t step = l - from;
          Expression.ChangeExpressionElem(ActualLayer, row, col, byRows ? step : 0, byRows ? 0 : step, v.formula);
          item.exprRef = v.formula->handle;
          // The formula engine may have moved the table off the cell.
          PDTA->SeekLayerElem(ActualLayer, row, col);
        }
      }
      // The read above left the table on the cell.
      PDTA->PutElem();
      PDTA->SendEvent();
    }
  }
  Expression.SortExprList();
  vgr::SetStockMouse(kNormalMouse);
  Recalculate(false);
  DisplayUpdateGraph({a});
  PaintModified(true);
  PDTA->SeekLayer(ActualLayer);
  SeekActualItem(true);
  DisplayUpdate();
}

}  // namespace dv_grid
