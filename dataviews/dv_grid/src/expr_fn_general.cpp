// The general functions of the first function table, whose value has the
// type of the chosen cell or argument: IIF, CHOOSE, INDEX, HLOOKUP and
// VLOOKUP.
#include <cstring>

#include "dv_grid/expr_engine.h"
#include "expr_tables.h"
#include "rtbase/case.h"
#include "rtbase/wildcard.h"

namespace sw_expr {

namespace {

// Evaluates functions that may return a value of any type, so results travel as TValue instead of
// a number or text. GeneralFunction picks a helper by code, and the helper reads its arguments
// through Chosen or Area and hands back the value of one cell or argument. Failures do not travel
// in the result: a helper sets the engine's error and returns a default value, and GeneralFunction
// derives ok from evalError once the helper is done. Values read merely for a decision are
// discarded by the helper that read them, while the returned one passes to the caller.
enum : std::int32_t {
  fnIif = 3,
  fnChoose = 700,
  fnHLookup = 703,
  fnIndex = 704,
  fnVLookup = 710,
};

// A cell reference's value, or any other argument evaluated as any type.
TValue Chosen(CTableExprEngine& e, TExprTreeRecord* n) {
  TValue v;
  // A plain cell reference is read straight from the table, so the result keeps whatever type the
  // cell holds. The three flags are outputs GetValue demands and play no part here.
  if (n && n->code == ncCell) {
    std::int32_t l, r, c;
    bool al, ar, ac;
    e.values.GetValue(n->index, l, r, c, al, ar, ac);
    return e.ReadValue(l, r, c);
  }
  char msg[81];
  e.EvaluateExpression(n, vtAny, &v, 80, msg);
  return v;
}

TValue Nothing() { return TValue(); }

TValue Failed(CTableExprEngine& e, std::uint8_t code, TExprTreeRecord* at) {
  e.SetError(code, at ? at->pos : 0);
  return Nothing();
}

// Just the branch that is chosen gets evaluated, so an error in the other one does not surface. A
// condition that is not boolean is an error: ecValue for a cell reference, ecNum for another
// expression.
TValue Iif(CTableExprEngine& e, std::int32_t count, TExprTreeRecord** args) {
  if (count < 3) return Failed(e, ecNum, nullptr);
  TValue cond = Chosen(e, args[0]);
  // The flags are taken out of cond before it is discarded.
  const bool boolean = cond.type == vtBoolean, yes = boolean && cond.byte;
  Discard(cond);
  if (!boolean) return Failed(e, args[0]->code == ncCell ? ecValue : ecNum, args[0]);
  return Chosen(e, args[yes ? 1 : 2]);
}

// count includes the selector, so the choices are args[1] to args[count - 1]. With three choices 0
// gives the first, 2.9 the second and 7 the third; a selector that is not a number gives the
// first.
TValue Choose(CTableExprEngine& e, std::int32_t count, TExprTreeRecord** args) {
  if (count < 2) return Failed(e, ecNum, count ? args[0] : nullptr);
  TValue v = Chosen(e, args[0]);
  std::int32_t n = 1;
  if (v.type == vtReal) {
    const double x = v.real;
    // The limits are compared as doubles first, so a number beyond them is never converted.
    n = x >= count - 1 ? count - 1 : x < 1 ? 1 : Trunc32(x);
  }
  Discard(v);
  return Chosen(e, args[n]);
}

bool Area(CTableExprEngine& e, TExprTreeRecord* a, std::int32_t& l, std::int32_t& r1, std::int32_t& c1,
          std::int32_t& rows, std::int32_t& cols) {
  if (!a || a->code != ncArea) return false;
  std::int32_t l2, r2, c2;
  if (!e.GetTableArea(a, l, r1, c1, l2, r2, c2)) return false;
  // Both corners belong to the area: rows 3 to 5 make 3 rows. The last layer is dropped, so
  // callers work on the first one.
  rows = r2 - r1 + 1;
  cols = c2 - c1 + 1;
  return true;
}

TValue Index(CTableExprEngine& e, std::int32_t count, TExprTreeRecord** args) {
  std::int32_t l, r1, c1, rows, cols;
  if (count < 3 || !Area(e, args[0], l, r1, c1, rows, cols)) return Failed(e, ecValue, count ? args[0] : nullptr);
  const std::int32_t r = Trunc32(e.GetNumber(args[1]));
  const std::int32_t c = Trunc32(e.GetNumber(args[2]));
  if (e.evalError) return Nothing();
  // Row and column count from 1 within the area; row 2 of an area that starts at table row 5 is
  // table row 6.
  if (r < 1 || r > rows || c < 1 || c > cols) return Failed(e, ecRef, args[1]);
  return e.ReadValue(l, r1 + r - 1, c1 + c - 1);
}

// The key rule of the lookups for one cell's value.
bool Matches(const TValue& key, const TValue& cell) {
  // Types must agree. A number matches at the first cell not below the key: 15 over 10, 20, 30
  // stops at 20, which presumes ascending cells.
  switch (key.type) {
    case vtBoolean: return cell.type == vtBoolean && (cell.byte != 0) == (key.byte != 0);
    case vtReal: return cell.type == vtReal && cell.real >= key.real;
    case vtString: {
      if (cell.type != vtString || !cell.str) return false;
      // Both texts are upper-cased in local copies, which makes the comparison ignore case and
      // leaves the values themselves unchanged.
      char k[kStringBlock] = {}, t[kStringBlock] = {};
      PutText(kStringHigh, k, key.str);
      PutText(kStringHigh, t, cell.str);
      rtbase::StrUpper(kStringHigh, k);
      rtbase::StrUpper(kStringHigh, t);
      return rtbase::StrMatch(kStringHigh, t, kStringHigh, k) || rtbase::StrCollate(kStringHigh, t, kStringHigh, k) >= 0;
    }
    default: return false;
  }
}

TValue Lookup(CTableExprEngine& e, bool vertical, std::int32_t count, TExprTreeRecord** args) {
  std::int32_t l, r1, c1, rows, cols;
  if (count < 3 || !Area(e, args[1], l, r1, c1, rows, cols)) return Failed(e, ecValue, count > 1 ? args[1] : nullptr);
  TValue key = Chosen(e, args[0]);
  const std::int32_t n = Trunc32(e.GetNumber(args[2]));
  // The result line is checked before the search, and the key has to be discarded on this way out
  // too.
  if (e.evalError || n < 1 || n > (vertical ? cols : rows)) {
    Discard(key);
    return e.evalError ? Nothing() : Failed(e, ecRef, args[2]);
  }
  // The last line is never tested, it is the fallback. With key 99 over 10, 20, 30 the loop tries
  // 10 and 20 and the result comes from the line of 30.
  const std::int32_t last = (vertical ? rows : cols) - 1;
  std::int32_t at = last;
  for (std::int32_t i = 0; i < last; ++i) {
    TValue cell = vertical ? e.ReadValue(l, r1 + i, c1) : e.ReadValue(l, r1, c1 + i);
    const bool found = Matches(key, cell);
    Discard(cell);
    if (found) {
      at = i;
      break;
    }
  }
  Discard(key);
  return vertical ? e.ReadValue(l, r1 + at, c1 + n - 1) : e.ReadValue(l, r1 + n - 1, c1 + at);
}

}  // namespace

bool GeneralFunction(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                     TValue& result, bool& ok) {
  switch (code) {
    case fnIif: result = Iif(e, count, args); break;
    case fnChoose: result = Choose(e, count, args); break;
    case fnIndex: result = Index(e, count, args); break;
    case fnHLookup: case fnVLookup: result = Lookup(e, code == fnVLookup, count, args); break;
    default: return false;
  }
  ok = e.evalError == 0;
  return true;
}

}  // namespace sw_expr
