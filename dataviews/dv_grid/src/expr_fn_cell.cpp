// The cell tests of the first function table (ISBLANK to ISTIME), which
// examine a cell reference or a CELL call without evaluating it, and the
// text of an area reference, RANGE.
#include <cstring>

#include "dv_grid/areas.h"
#include "dv_grid/datatable.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/layers.h"
#include "expr_tables.h"
#include "rtbase/str.h"

namespace sw_expr {

namespace {

enum : std::int32_t {
  fnIsBlank = 301,
  fnIsDate = 302,
  fnIsError = 303,
  fnIsFormula = 304,
  fnIsLogical = 305,
  fnIsNumber = 306,
  fnIsText = 307,
  fnIsTime = 308,
  fnRange = 712,
};

enum class TExamined { NotCell, Invalid, Missing, Found };

// The cell a cell reference or a CELL call names, copied into item; the
// storage keeps its position.
TExamined Examine(CTableExprEngine& e, TExprTreeRecord* n, gr_dta::TItem& item) {
  std::int32_t l = 0, r = 0, c = 0;
  if (n && n->code == ncCell) {
    bool al, ar, ac;
    e.values.GetValue(n->index, l, r, c, al, ar, ac);
  } else if (n && n->code == ncCellCall) {
    bool ok = false;
    e.GetAddr(n, l, r, c, ok);
    if (!ok || e.evalError) return TExamined::Invalid;
    --r;
    --c;
  } else {
    return TExamined::NotCell;
  }
  if (!e.table) return TExamined::Missing;
  sw_dta::TBakElem saved;
  e.table->Push2(saved);
  const bool found = e.table->ReadLayerElem(l, r, c);
  item = e.table->item;
  e.table->Pop2(saved);
  return found ? TExamined::Found : TExamined::Missing;
}

bool IsNumberOf(const gr_dta::TItem& item, std::uint32_t category) {
  return item.type == gr_dta::ctNumber && (item.numberFormat >> 8) == category;
}

// An array member holding an error, or a formula whose last evaluation
// ended in an error.
bool HoldsError(CTableExprEngine& e, const gr_dta::TItem& item) {
  if (item.type == gr_dta::ctArrayError) return true;
  if (!gr_dta::IsExpression(item.type)) return false;
  const CExprListElem2* elem = e.ElemOfRef(item.exprRef);
  return elem && elem->error != 0;
}

// ISLOGICAL, ISNUMBER and ISTEXT of a cell: its type; of any other
// expression: the type the parser settled, without evaluating it.
bool TypeTest(CTableExprEngine& e, std::int32_t code, TExprTreeRecord* n, TExamined at, const gr_dta::TItem& item) {
  if (at == TExamined::NotCell) {
    switch (code) {
      case fnIsLogical: return e.TestBool(n, 0, nullptr);
      case fnIsNumber: return e.TestReal(n, 0, nullptr);
      default: return e.TestString(n, 0, nullptr);
    }
  }
  if (at != TExamined::Found) return false;
  switch (code) {
    case fnIsLogical: return item.type == gr_dta::ctLogical || item.type == gr_dta::ctFormulaLogical;
    case fnIsNumber:
      return item.type == gr_dta::ctNumber || item.type == gr_dta::ctFormulaNumber ||
             item.type == gr_dta::ctArrayNumber;
    default: return item.type == gr_dta::ctText || item.type == gr_dta::ctFormulaText;
  }
}

// One corner of RANGE: "Layer." when the layer is not 0, then the cell name.
void AppendCorner(CTableExprEngine& e, std::int32_t layer, std::int32_t row, std::int32_t col, TStr255& r) {
  if (layer != 0 && e.layerList) {
    char name[kStringBlock] = {};
    e.layerList->GetUsrName(layer, kStringHigh, name);
    rtbase::StrAppend(kStringHigh, r.s, kStringHigh, name);
    rtbase::StrAppend(kStringHigh, r.s, kStringHigh, ".");
  }
  char cell[13];
  sw_dlg::GetItemName2(row, col, false, false, cell);
  rtbase::StrAppend(kStringHigh, r.s, kStringHigh, cell);
}

}  // namespace

bool CellTest(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args, bool& result,
              bool&) {
  if (code < fnIsBlank || code > fnIsTime) return false;
  gr_dta::TItem item{};
  const TExamined at = count > 0 ? Examine(e, args[0], item) : TExamined::Invalid;
  switch (code) {
    case fnIsBlank:
      result = at == TExamined::Missing ||
               (at == TExamined::Found && (item.type == gr_dta::ctEmpty || item.type == gr_dta::ctFormat));
      break;
    case fnIsDate: result = at == TExamined::Found && IsNumberOf(item, kDateCategory); break;
    case fnIsTime: result = at == TExamined::Found && IsNumberOf(item, kTimeCategory); break;
    case fnIsFormula: result = at == TExamined::Found && gr_dta::IsExpression(item.type); break;
    case fnIsError: result = at == TExamined::Found && HoldsError(e, item); break;
    default: result = count > 0 && TypeTest(e, code, args[0], at, item); break;
  }
  result = result && !e.evalError;
  return true;
}

bool AreaText(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args, TStr255& r,
              bool&) {
  if (code != fnRange) return false;
  std::int32_t v[6] = {};
  for (std::int32_t i = 0; i < 6 && i < count; ++i) v[i] = Trunc32(e.GetNumber(args[i]));
  r = TStr255();
  if (e.evalError) return true;
  AppendCorner(e, v[0], v[1], v[2], r);
  rtbase::StrAppend(kStringHigh, r.s, kStringHigh, ":");
  AppendCorner(e, v[3], v[4], v[5], r);
  return true;
}

}  // namespace sw_expr
