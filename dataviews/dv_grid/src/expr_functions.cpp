// The entries of the first function table's built-in functions: each code
// goes to its family's source file; a code that no number family computes
// is computed as any type and its value converted, and one that no family
// computes at all is the formula's error.
#include <cstring>

#include "dv_grid/areas.h"
#include "dv_grid/expr_engine.h"
#include "expr_tables.h"
#include "rtbase/convert.h"

namespace sw_expr {

double CTableExprEngine::EvalRealFunction(std::int32_t code, std::int32_t count, TExprTreeRecord** args, bool& ok) {
  ok = true;
  double r = 0;
  if (AggregateFunction(*this, code, count, args, r, ok) || FinancialFunction(*this, code, count, args, r, ok) ||
      DateFunction(*this, code, count, args, r, ok) || ValueFunction(*this, code, count, args, r, ok))
    return ok ? r : 0;
  // Any other code: its value of any type, as a number.
  TValue v;
  EvalUndefFunction(v, code, count, args, ok);
  r = 0;
  if (!ok) {
    Discard(v);
    return 0;
  }
  switch (v.type) {
    case vtReal: r = v.real; break;
    case vtBoolean: r = v.byte ? 1 : 0; break;
    case vtString:
      if (v.str && v.str[0]) {
        bool read = false;
        r = rtbase::StrToReal(static_cast<qk::DWORD>(std::strlen(v.str) - 1), v.str, read);
        if (!read) r = 0;
      }
      break;
    case vtMatrix:
      r = v.matrix && v.matrix->rows > 0 && v.matrix->cols > 0 ? GetPMatrixElem(v.matrix, 0, 0).value : 0;
      break;
    default: ok = false; break;
  }
  Discard(v);
  return r;
}

bool CTableExprEngine::EvalBoolFunction(std::int32_t code, std::int32_t count, TExprTreeRecord** args, bool& ok) {
  ok = true;
  bool r = false;
  if (TextTest(*this, code, count, args, r, ok) || CellTest(*this, code, count, args, r, ok)) return ok && r;
  Unanswered(ok);
  return false;
}

void CTableExprEngine::EvalStrFunction(TStr255& result, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                                       bool& ok) {
  ok = true;
  if (TextFunction(*this, code, count, args, result, ok) || AreaText(*this, code, count, args, result, ok) ||
      DateText(*this, code, count, args, result, ok))
    return;
  // Any other code: its value of any type, as a text.
  TValue v;
  EvalUndefFunction(v, code, count, args, ok);
  result = TStr255();
  if (ok && v.type == vtReal) {
    rtbase::LngRealToStr(15, false, v.real, kStringHigh, result.s, ok);
    if (!ok) result = TStr255();
  } else if (ok && v.type == vtString) {
    PutText(kStringHigh, result.s, v.str);
  } else if (ok && v.type == vtBoolean) {
    static const sw_dlg::CLogicalValue kBuiltIn;
    const sw_dlg::CLogicalValue& words = logicalValues ? *logicalValues : kBuiltIn;
    words.GetLogicalString(v.byte != 0, kStringHigh, result.s);
  } else {
    ok = false;
  }
  Discard(v);
}

void CTableExprEngine::EvalUndefFunction(TValue& result, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                                         bool& ok) {
  result = TValue();
  ok = true;
  if (MatrixFunction(*this, code, count, args, result, ok) || GeneralFunction(*this, code, count, args, result, ok))
    return;
  Unanswered(ok);
}

void CTableExprEngine::Unanswered(bool& ok) {
  ok = false;
  if (evalError == ecNone) evalError = ecValue;
}

}  // namespace sw_expr
