// Cell operands of formulas: how each item type reads as a number, boolean,
// string or value, the error of the evaluation in progress, CELL addresses
// and area ends, and subtrees read as a number, boolean or string.
#include <cmath>
#include <cstring>

#include "dv_grid/areas.h"
#include "dv_grid/expr_engine.h"
#include "expr_tables.h"
#include "rtbase/str.h"

namespace sw_expr {

namespace {

// How an item type reads (the table of cell operands).
enum class TRead { Empty, Number, Logical, Text, ErrorCell, Other };

// Formula and array results read like plain items of their kind, and a cell holding nothing but a
// format reads as empty. An unlisted type becomes Other, which the Eval methods below reject with
// ecValue while ReadValue leaves the result at vtAny.
TRead ReadKind(std::uint8_t type) {
  switch (type) {
    case gr_dta::ctEmpty: case gr_dta::ctFormat: return TRead::Empty;
    case gr_dta::ctNumber: case gr_dta::ctFormulaNumber: case gr_dta::ctArrayNumber: return TRead::Number;
    case gr_dta::ctLogical: case gr_dta::ctFormulaLogical: return TRead::Logical;
    case gr_dta::ctText: case gr_dta::ctFormulaText: return TRead::Text;
    case gr_dta::ctArrayError: return TRead::ErrorCell;
    default: return TRead::Other;
  }
}

// value[0] bounds the scan, so the text ends at the first zero byte or after that many bytes,
// whichever comes first.
std::string ItemString(const gr_dta::TItem& item) {
  return std::string(gr_dta::ItemText(item), strnlen(gr_dta::ItemText(item), item.value[0]));
}

}  // namespace

// Truncates toward zero, so 2.9 gives 2 and -0.5 gives 0. The upper limit is 2^63, which a 64-bit
// integer cannot hold, hence >=, while -2^63 itself still fits. On failure out keeps its old
// value.
bool CheckedTruncate(double d, std::int64_t& out) {
  if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18) return false;
  out = static_cast<std::int64_t>(d);
  return true;
}

std::int32_t CTableExprEngine::GetActualLayer() {
  if (options & kOptProcedureMode) return 0;
  return current ? current->layer : 0;
}

// A later error replaces an earlier one. In procedure mode the reader is also moved to the
// position, so callers with a node at hand pass its pos and the others pass 0.
void CTableExprEngine::SetError(std::uint8_t code, std::uint32_t position) {
  evalError = code;
  if (options & kOptProcedureMode) reader.Seek(position);
}

// Maps an index of the values list to a cell and reads it. The table's position is put back before
// returning, but the callers take the cell from table->item, so they must use it before the table
// is read again.
bool CTableExprEngine::GetElem(std::int32_t index) {
  if (!table || index < 0 || index >= values.count) return false;
  std::int32_t layer, row, col;
  bool al, ar, ac;
  values.GetValue(index, layer, row, col, al, ar, ac);
  sw_dta::TBakElem saved;
  table->Push2(saved);
  const bool found = table->ReadLayerElem(layer, row, col);
  table->Pop2(saved);
  return found;
}

// Reads a cell without touching evalError: an error cell comes back as an error value, and a
// missing table, an unread cell or an empty one comes back as vtAny.
TValue CTableExprEngine::ReadValue(std::int32_t layer, std::int32_t row, std::int32_t col) {
  TValue v;
  v.type = vtAny;
  if (!table) return v;
  sw_dta::TBakElem saved;
  table->Push2(saved);
  const bool found = table->ReadLayerElem(layer, row, col);
  table->Pop2(saved);
  if (!found) return v;
  const gr_dta::TItem& item = table->item;
  switch (ReadKind(item.type)) {
    case TRead::Number: SetValueLongReal(v, gr_dta::ItemReal(item)); break;
    case TRead::Logical: SetValueBoolean(v, item.value[0] ? 1 : 0); break;
    case TRead::Text: SetValuePString(v, kStringHigh, ItemString(item).c_str()); break;
    case TRead::ErrorCell: SetValueError(v, static_cast<std::uint8_t>(gr_dta::ItemCode(item))); break;
    default: break;
  }
  return v;
}

// A cell that cannot be read counts as 0 without an error, just like an empty one. A logical cell
// gives 1 or 0, whereas text, even text made of digits, sets ecValue.
double CTableExprEngine::EvalRealValue(std::int32_t index) {
  if (!GetElem(index)) return 0;
  const gr_dta::TItem& item = table->item;
  switch (ReadKind(item.type)) {
    case TRead::Empty: return 0;
    case TRead::Number: return gr_dta::ItemReal(item);
    case TRead::Logical: return item.value[0] ? 1 : 0;
    default: SetError(ecValue, 0); return 0;
  }
}

bool CTableExprEngine::EvalBoolValue(std::int32_t index) {
  if (!GetElem(index)) return false;
  const gr_dta::TItem& item = table->item;
  switch (ReadKind(item.type)) {
    case TRead::Empty: return false;
    case TRead::Number: return gr_dta::ItemReal(item) != 0;
    case TRead::Logical: return item.value[0] != 0;
    default: SetError(ecValue, 0); return false;
  }
}

// There is no conversion to text here: a cell with the number 5 sets ecValue and yields the empty
// string.
TStr255 CTableExprEngine::EvalStrValue(std::int32_t index) {
  TStr255 s;
  if (!GetElem(index)) return s;
  const gr_dta::TItem& item = table->item;
  switch (ReadKind(item.type)) {
    case TRead::Empty: break;
    case TRead::Text: PutText(kStringHigh, s.s, ItemString(item).c_str()); break;
    default: SetError(ecValue, 0); break;
  }
  return s;
}

double CTableExprEngine::EvalRealOperator(std::uint32_t, TExprTreeRecord* a, TExprTreeRecord*, bool& ok) {
  ok = true;
  return GetNumber(a);
}

bool CTableExprEngine::EvalBoolOperator(std::uint32_t, TExprTreeRecord* a, TExprTreeRecord*, bool& ok) {
  const bool v = GetBool(a);
  // evalError is not cleared first, so an error left by an earlier step of the evaluation also
  // makes ok false.
  ok = evalError == 0;
  return ok && v;
}

TStr255 CTableExprEngine::EvalStrOperator(std::uint32_t, TExprTreeRecord* a, TExprTreeRecord*, bool& ok) {
  TStr255 s = GetString(a);
  ok = evalError == 0;
  if (!ok) s = TStr255();
  return s;
}

void CTableExprEngine::GetAddr(TExprTreeRecord* node, std::int32_t& layer, std::int32_t& row, std::int32_t& col,
                               bool& ok) {
  // The results count rows and columns from 1 and start as the actual layer, row 1, column 1. For
  // a node that is not a CELL call, ok is left as the caller set it, so the caller has to
  // initialize it.
  layer = GetActualLayer();
  row = col = 1;
  if (!node || node->code != ncCellCall) return;
  ok = true;
  char msg[81];
  TValue v;
  std::int64_t t = 0;
  EvaluateExpression(node->op[0], vtAny, &v, 80, msg);
  const std::int32_t last = layerList ? layerList->GetLastIndex() : 1;
  if (v.type == vtReal) {
    // Layer 0 stands for the actual layer, and without a layer list the highest layer accepted is
    // 1. Fractions are cut before the range test, so 1.9 selects layer 1.
    if (!CheckedTruncate(v.real, t) || t < 0 || t > last) ok = false;
    else layer = t == 0 ? GetActualLayer() : static_cast<std::int32_t>(t);
  } else if (v.type == vtString) {
    // An empty name keeps the actual layer. The test also protects the call below, which takes the
    // highest index of the text: a length of 0 would wrap around when 1 is subtracted.
    if (v.str && v.str[0]) {
      std::int32_t index = 0;
      bool flag = false;
      if (layerList && layerList->GetPageIndex(static_cast<std::uint32_t>(std::strlen(v.str)) - 1, v.str, index, flag))
        layer = index;
      else ok = false;
    }
  }
  Discard(v);
  if (ok) {
    EvaluateExpression(node->op[1], vtAny, &v, 80, msg);
    // The range is tested after truncation, so 2.7 gives row 2 while 0.5 becomes 0 and is refused.
    if (v.type == vtReal && CheckedTruncate(v.real, t) && t >= 1 && t <= sw_dlg::kMaxRows) row = static_cast<std::int32_t>(t);
    else ok = false;
    Discard(v);
  }
  if (ok) {
    EvaluateExpression(node->op[2], vtAny, &v, 80, msg);
    if (v.type == vtReal) {
      if (CheckedTruncate(v.real, t) && t >= 1 && t <= sw_dlg::kMaxColumns) col = static_cast<std::int32_t>(t);
      else ok = false;
    } else if (v.type == vtString) {
      std::int32_t c = 0;
      if (v.str && v.str[0]) {
        // GetColNumber2 counts columns from 0, so its result 0 becomes column 1. An empty string
        // leaves column 1.
        if (sw_dlg::GetColNumber2(static_cast<std::uint32_t>(std::strlen(v.str)) - 1, v.str, c) && c >= 0 &&
            c < sw_dlg::kMaxColumns)
          col = c + 1;
        else ok = false;
      }
    } else {
      ok = false;
    }
    Discard(v);
  }
}

bool CTableExprEngine::GetTableArea(TExprTreeRecord* area, std::int32_t& l1, std::int32_t& r1, std::int32_t& c1,
                                    std::int32_t& l2, std::int32_t& r2, std::int32_t& c2) {
  // Resolves one end to a row and column counted from 0. A missing end, or one that is neither a
  // cell nor a CELL call, stays at zeros.
  auto end = [&](TExprTreeRecord* n, std::int32_t& l, std::int32_t& r, std::int32_t& c) {
    l = r = c = 0;
    if (!n) return;
    if (n->code == ncCell) {
      bool al, ar, ac;
      values.GetValue(n->index, l, r, c, al, ar, ac);
    } else if (n->code == ncCellCall) {
      bool ok = false;
      GetAddr(n, l, r, c, ok);
      // GetAddr counts from 1 and area ends from 0: CELL(0, 3, 2) arrives as row 3, column 2 and
      // leaves as 2 and 1.
      --r;
      --c;
      if (!ok) SetError(ecAddr, n->pos);
    }
  };
  end(area ? area->op[0] : nullptr, l1, r1, c1);
  end(area ? area->op[1] : nullptr, l2, r2, c2);
  // Layer 0 in an end means the actual layer, so it is replaced only after both ends have been
  // read.
  if (l1 == 0) l1 = GetActualLayer();
  if (l2 == 0) l2 = GetActualLayer();
  return evalError == 0;
}

double CTableExprEngine::GetNumber(TExprTreeRecord* n) {
  if (!n) {
    SetError(ecValue, 0);
    return 0;
  }
  // A plain cell is read straight from the table, where empty and logical cells count as numbers.
  // Any other subtree is evaluated and has to come back as vtReal.
  if (n->code == ncCell) return EvalRealValue(n->index);
  char msg[81];
  TValue v;
  EvaluateExpression(n, vtReal, &v, 80, msg);
  if (v.type == vtReal) return v.real;
  Discard(v);
  SetError(ecValue, n->pos);
  return 0;
}

bool CTableExprEngine::GetBool(TExprTreeRecord* n) {
  if (!n) {
    SetError(ecValue, 0);
    return false;
  }
  if (n->code == ncCell) return EvalBoolValue(n->index);
  char msg[81];
  TValue v;
  EvaluateExpression(n, vtBoolean, &v, 80, msg);
  if (v.type == vtBoolean) return v.byte != 0;
  // A numeric result is accepted as a condition, with nonzero as true, matching what EvalBoolValue
  // does for a number cell.
  if (v.type == vtReal) return v.real != 0;
  Discard(v);
  SetError(ecValue, n->pos);
  return false;
}

TStr255 CTableExprEngine::GetString(TExprTreeRecord* n) {
  TStr255 s;
  if (!n) {
    SetError(ecValue, 0);
    return s;
  }
  if (n->code == ncCell) {
    s = EvalStrValue(n->index);
    // One leading quote of a cell's text is dropped; text from evaluated subtrees keeps its
    // quotes. Moving strlen bytes from the second character carries the final zero along: for '12
    // the three bytes moved are 1, 2 and the zero.
    if (s.s[0] == '\'' || s.s[0] == '"') std::memmove(s.s, s.s + 1, std::strlen(s.s));
    return s;
  }
  char msg[81];
  TValue v;
  EvaluateExpression(n, vtString, &v, 80, msg);
  if (v.type == vtString && v.str) {
    // The text is copied out before Discard, because v.str belongs to v.
    PutText(kStringHigh, s.s, v.str);
    Discard(v);
    return s;
  }
  Discard(v);
  SetError(ecValue, n->pos);
  return s;
}

}  // namespace sw_expr
