// Recalculation of the table view: every formula in the engine's order
// evaluated and written into its cell with the cells' own change events
// off, the shown cells that changed repainted as they are written, and
// with iteration the passes repeated from previous values 0 until no
// number formula moves by more than the maximum deviation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dv_grid/tableview.h"

namespace dv_grid {

namespace {

constexpr std::uint32_t kRecalcMsgHigh = 79;

// The formulas by handle, in the list's order: a result written over its
// cells may remove other formulas while the pass runs.
std::vector<std::uint32_t> FormulaOrder(const sw_expr::CTableExprEngine& engine) {
  std::vector<std::uint32_t> order;
  for (vlist::CListElem* l = engine.exprList.first; l != nullptr; l = l->next)
    order.push_back(static_cast<sw_expr::CExprListElem2*>(l)->handle);
  return order;
}

// Repaints a formula's cell just written (the data table stands on it),
// or the region an array formula's result covers.
void PaintFormulaCell(CTableView& v, const sw_expr::CExprListElem2& e) {
  if (e.kind != sw_expr::vtMatrix) {
    v.PaintViewItem();
    return;
  }
  v.PaintViewRegion(e.row, e.col, e.row + std::max(e.matrixRows, 1) - 1, e.col + std::max(e.matrixCols, 1) - 1);
}

}  // namespace

bool CTableView::EvaluateListElem(sw_expr::CExprListElem2* e, bool& changed) {
  sw_expr::TValue value;
  char msg[kRecalcMsgHigh + 1] = {};
  PDTA->SeekLayer(e->layer);
  sw_expr::CExprListElem2* saved = Expression.current;
  Expression.current = e;
  Expression.EvaluateExpression(e->tree, e->kind, &value, kRecalcMsgHigh, msg);
  if (value.type != sw_expr::vtError && Calculate.iterate && !changed && e->kind == sw_expr::vtReal &&
      std::fabs(e->lastNumber - value.real) > Calculate.maxDeviation)
    changed = true;
  PDTA->ReadLayerElem(e->layer, e->row, e->col);
  const gr_dta::TItem before = PDTA->item;
  if (e->kind == sw_expr::vtMatrix && value.type == sw_expr::vtMatrix && value.matrix != nullptr) {
    e->matrixRows = value.matrix->rows;
    e->matrixCols = value.matrix->cols;
  }
  Expression.SetItemType(e, value, PDTA->item);
  Expression.current = saved;
  PDTA->item.exprRef = e->handle;
  PDTA->SeekLayerElem(e->layer, e->row, e->col);
  PDTA->PutElem();
  PDTA->SendEvent();
  if (e->kind == sw_expr::vtAny) PDTA->GetElem();
  const gr_dta::TItem& after = PDTA->item;
  return e->kind == sw_expr::vtMatrix || before.type != after.type ||
         std::memcmp(before.value, after.value, sizeof after.value) != 0;
}

void CTableView::Recalculate(bool paint) {
  if ((Options & opNoClipRecalc) || PDTA == nullptr) return;
  PDTA->sendWriteEvents = 0;
  std::int32_t pass = Calculate.iterate ? 1 : Calculate.maxIterations;
  if (Expression.exprList.first != nullptr) {
    State |= stRecalculating;
    PaintViewSelectBorder(false);
    PaintViewPrintBorder();
    for (;;) {
      bool changed = false;
      for (const std::uint32_t handle : FormulaOrder(Expression)) {
        sw_expr::CExprListElem2* e = Expression.ElemOfRef(handle);
        if (e == nullptr || e->tree == nullptr) continue;
        if (pass == 1) e->lastNumber = 0;
        const bool written = EvaluateListElem(e, changed);
        if (paint && !Calculate.iterate && written && IsVisibleItem(e->layer, e->row, e->col))
          PaintFormulaCell(*this, *e);
      }
      ++pass;
      if (pass > Calculate.maxIterations || !changed) break;
    }
    PaintRecalculated(paint);
  }
  PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
  PDTA->sendWriteEvents = 1;
}

void CTableView::PaintRecalculated(bool paint) {
  if (paint && Calculate.iterate)
    for (const std::uint32_t handle : FormulaOrder(Expression)) {
      sw_expr::CExprListElem2* e = Expression.ElemOfRef(handle);
      if (e == nullptr || e->tree == nullptr || !IsVisibleItem(e->layer, e->row, e->col)) continue;
      PDTA->ReadLayerElem(e->layer, e->row, e->col);
      PaintFormulaCell(*this, *e);
    }
  PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
  PaintViewPrintBorder();
  PaintViewSelectBorder(true);
  State &= ~stRecalculating;
}

}  // namespace dv_grid
