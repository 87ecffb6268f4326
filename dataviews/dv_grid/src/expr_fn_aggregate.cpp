// The aggregates of the first function table: SUM, AVG, COUNT, MAX and MIN
// over areas and values, the statistics in two passes, the conditional
// aggregates that evaluate their condition on each cell, and the position
// functions ROW, COL, ROWS, COLS, AROW and ACOL.
#include <cmath>
#include <limits>
#include <type_traits>

#include "dv_grid/areas.h"
#include "dv_grid/expr_engine.h"
#include "expr_tables.h"

namespace sw_expr {

namespace {

// First-table codes of this family.
enum : std::int32_t {
  fnAvg = 100,
  fnCount = 101,
  fnMax = 102,
  fnMin = 103,
  fnSum = 106,
  fnVarP = 107,
  fnVarS = 108,
  fnStdP = 109,
  fnStdS = 110,
  fnCSum = 111,
  fnCAvg = 112,
  fnCCount = 113,
  fnCol = 701,
  fnCols = 702,
  fnRow = 708,
  fnRows = 709,
  fnARow = 713,
  fnACol = 714,
};

constexpr double kLargest = std::numeric_limits<double>::max();

bool CountsAsNumber(std::uint32_t type) {
  return type == gr_dta::ctNumber || type == gr_dta::ctFormulaNumber || type == gr_dta::ctArrayNumber;
}

// The next row or column of a walk, wrapping past the table's end.
std::int32_t Next(std::int32_t i, std::int32_t size) { return i + 1 < size ? i + 1 : 0; }

// Walks the existing cells of an area: layers from the first to the second
// (error 5 when the second lies before the first), rows and columns from
// the first corner to the second, wrapping past the table's end; visit(item)
// with the storage positioned on each cell. The storage's position is kept.
// FALSE when the corners cannot be taken. A visit that may move the storage
// (a condition reading cells) has every cell sought afresh; one that only
// reads the item (kReadsOnly) lets the walk step along the row.
enum TVisit { kReadsOnly, kMayMove };

template <TVisit kVisit = kMayMove, class F>
bool WalkArea(CTableExprEngine& e, TExprTreeRecord* area, F&& visit) {
  std::int32_t l1, r1, c1, l2, r2, c2;
  if (!e.GetTableArea(area, l1, r1, c1, l2, r2, c2)) return false;
  if (l2 < l1) {
    e.SetError(ecRef, area->pos);
    return true;
  }
  sw_dta::CDataTable& t = *e.table;
  sw_dta::TBakElem saved;
  t.Push2(saved);
  for (std::int32_t l = l1; l <= l2 && !e.evalError; ++l) {
    for (std::int32_t r = r1;; r = Next(r, sw_dlg::kMaxRows)) {
      if (t.SeekLayer(l) && t.SeekRow(r)) {
        for (std::int32_t c = c1;; c = Next(c, sw_dlg::kMaxColumns)) {
          // The storage stands on the column before unless this is the
          // row's first column or the walk wrapped to column A.
          const bool step = kVisit == kReadsOnly && c != c1 && c != 0;
          const bool found = step ? t.NextCol() : t.SeekLayer(l) && t.SeekRow(r) && t.SeekCol(c);
          if (found && t.GetElem()) visit(t.item);
          if (c == c2 || e.evalError) break;
        }
      }
      if (r == r2 || e.evalError) break;
    }
  }
  t.Pop2(saved);
  return true;
}

bool InArrayFormula(const CTableExprEngine& e) { return e.current && e.current->kind == vtMatrix; }

// Hands every value of the arguments to add(value): an area's numbers; any
// other argument evaluated as a matrix in an array formula (every element)
// or as a number. An argument that gives neither sets error 4 and makes the
// result FALSE when strict; otherwise it is skipped. When addMatrix is
// given, a matrix goes to it whole instead of element by element.
template <class F, class M = std::nullptr_t>
bool EachValue(CTableExprEngine& e, std::int32_t count, TExprTreeRecord** args, bool strict, F&& add,
               M&& addMatrix = nullptr) {
  for (std::int32_t i = 0; i < count && !e.evalError; ++i) {
    TExprTreeRecord* a = args[i];
    if (a && a->code == ncArea) {
      if (!WalkArea<kReadsOnly>(e, a, [&](const gr_dta::TItem& item) {
            if (CountsAsNumber(item.type)) add(gr_dta::ItemReal(item));
          }))
        return false;
      continue;
    }
    char msg[81];
    TValue v;
    e.EvaluateExpression(a, InArrayFormula(e) ? vtMatrix : vtReal, &v, 80, msg);
    if (v.type == vtMatrix && v.matrix) {
      if constexpr (!std::is_same_v<std::decay_t<M>, std::nullptr_t>)
        addMatrix(*v.matrix);
      else
        for (std::int32_t k = 0; k < v.matrix->rows * v.matrix->cols; ++k) add(v.matrix->values[k]);
    } else if (v.type == vtReal) {
      add(v.real);
    } else if (strict || !InArrayFormula(e)) {
      Discard(v);
      e.SetError(ecValue, a ? a->pos : 0);
      return false;
    }
    Discard(v);
  }
  return true;
}

double Aggregate(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args, bool& ok) {
  double total = code == fnMax ? -kLargest : code == fnMin ? kLargest : 0;
  std::int32_t n = 0;
  const auto add = [&](double x) {
    ++n;
    if (code == fnMax) total = x > total ? x : total;
    else if (code == fnMin) total = x < total ? x : total;
    else total += x;
  };
  // A matrix's elements are summed from 0 and the sum added once.
  const auto addMatrix = [&](const TMatrix& m) {
    const std::int32_t elements = m.rows * m.cols;
    if (code == fnMax || code == fnMin) {
      for (std::int32_t k = 0; k < elements; ++k) add(m.values[k]);
      return;
    }
    double part = 0;
    for (std::int32_t k = 0; k < elements; ++k) part += m.values[k];
    total += part;
    n += elements;
  };
  ok = EachValue(e, count, args, true, add, addMatrix);
  if (!ok) return 0;
  if (code == fnCount) return n;
  if (code == fnAvg) return n ? total / n : 0;
  return total;
}

double Statistics(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args, bool& ok) {
  double sum = 0;
  std::int32_t n = 0;
  EachValue(e, count, args, false, [&](double x) {
    sum += x;
    ++n;
  });
  if (e.evalError || n == 0) return 0;
  const double mean = sum / n;
  double s = 0;
  EachValue(e, count, args, false, [&](double x) { s += (x - mean) * (x - mean); });
  if (e.evalError) return 0;
  ok = true;
  switch (code) {
    case fnStdP: return std::sqrt(s / n);
    case fnStdS: return n == 1 ? 0 : std::sqrt(s / (n - 1));
    case fnVarP: return s / n;
    default: return n == 1 ? 0 : s / (n - 1);
  }
}

double Conditional(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args) {
  TExprTreeRecord* area = count > 0 ? args[0] : nullptr;
  TExprTreeRecord* cond = count > 1 ? args[1] : nullptr;
  if (!area || area->code != ncArea) {
    e.SetError(ecExpr, area ? area->pos : 0);
    return 0;
  }
  double sum = 0;
  std::int32_t n = 0;
  const bool walked = WalkArea(e, area, [&](const gr_dta::TItem& cell) {
    const bool number = CountsAsNumber(cell.type);
    const double x = number ? gr_dta::ItemReal(cell) : 0;
    char msg[81];
    TValue v;
    e.EvaluateExpression(cond, vtBoolean, &v, 80, msg);
    const bool yes = v.type == vtBoolean && v.byte;
    Discard(v);
    if (yes && number) {
      sum += x;
      ++n;
    }
  });
  if (!walked) {
    e.SetError(ecExpr, area->pos);
    return 0;
  }
  if (code == fnCCount) return n;
  if (code == fnCAvg) return n ? sum / n : 0;
  return sum;
}

double Position(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args) {
  TExprTreeRecord* a = count > 0 ? args[0] : nullptr;
  switch (code) {
    case fnRow: case fnCol: {
      std::int32_t l = 0, r = e.current ? e.current->row : 0, c = e.current ? e.current->col : 0;
      if (a && a->code == ncCell) {
        bool al, ar, ac;
        e.values.GetValue(a->index, l, r, c, al, ar, ac);
      }
      return (code == fnRow ? r : c) + 1.0;
    }
    case fnRows: case fnCols: {
      if (!a || a->code != ncArea) return 0;
      std::int32_t l1, r1, c1, l2, r2, c2;
      if (!e.GetTableArea(a, l1, r1, c1, l2, r2, c2)) return 0;
      return code == fnRows ? r2 - r1 + 1.0 : c2 - c1 + 1.0;
    }
    case fnARow: return e.table->GetActualRow() + 1.0;
    default: return e.table->GetActualCol() + 1.0;
  }
}

}  // namespace

bool AggregateFunction(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                       double& result, bool& ok) {
  switch (code) {
    case fnAvg: case fnCount: case fnMax: case fnMin: case fnSum:
      result = Aggregate(e, code, count, args, ok);
      return true;
    case fnVarP: case fnVarS: case fnStdP: case fnStdS:
      result = Statistics(e, code, count, args, ok);
      return true;
    case fnCSum: case fnCAvg: case fnCCount:
      result = Conditional(e, code, count, args);
      return true;
    case fnCol: case fnCols: case fnRow: case fnRows: case fnARow: case fnACol:
      result = Position(e, code, count, args);
      return true;
    default: return false;
  }
}

}  // namespace sw_expr
