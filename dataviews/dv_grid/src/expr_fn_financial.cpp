// The financial functions of the first function table, rates in percent:
// DDB, FVAL, PVAL, PAYMT and NPV. A rate of 0 in FVAL, PVAL and PAYMT
// divides 0 by 0 and so ends the evaluation.
#include <cmath>

#include "dv_grid/expr_engine.h"
#include "expr_tables.h"

namespace sw_expr {

namespace {

enum : std::int32_t {
  fnDdb = 400,
  fnFVal = 401,
  fnNpv = 405,
  fnPaymt = 406,
  fnPVal = 408,
};

// The arguments read as numbers, in order.
template <std::size_t N>
bool Numbers(CTableExprEngine& e, std::int32_t count, TExprTreeRecord** args, double (&x)[N]) {
  for (std::size_t i = 0; i < N; ++i) x[i] = i < std::size_t(count) ? e.GetNumber(args[i]) : 0;
  return e.evalError == 0;
}

double Ddb(const double (&x)[4]) {
  const double cost = x[0], salvage = x[1];
  const std::int32_t life = Trunc32(x[2]), period = Trunc32(x[3]);
  if (period <= 0 || life < period || life == 0) return 0;
  double book = cost, dep = 0;
  for (std::int32_t p = 1; p <= period; ++p) {
    dep = book * 2 / life;
    if (book - dep < salvage) dep = book - salvage;
    book -= dep;
  }
  return dep < 0 ? 0 : dep;
}

double FVal(const double (&x)[5]) {
  const double periods = x[1], payment = x[2], present = x[3];
  if (periods < 1) return 0;
  const double d = 1 + x[0] / 100;
  const double g = std::pow(d, periods);
  double f = present == 0 ? 0 : present * g;
  if (Trunc32(x[4]) == 0) f += payment * (g - 1) / (d - 1);
  else f += payment * d * (g - 1) / (d - 1);
  return -f;
}

double PVal(const double (&x)[5]) {
  const double i = x[0] / 100, periods = x[1], payment = x[2], future = x[3], type = x[4];
  const double g = std::pow(1 + i, periods);
  return -(future + payment * (1 + i * type) * (g - 1) / i) / g;
}

double Paymt(const double (&x)[3]) {
  const double v = 1 / (1 + x[0] / 100);
  return x[2] / (v * (1 - std::pow(v, x[1])) / (1 - v));
}

// NPV(rate, values, type): the values of an area's first layer row by row,
// each position advancing the divisor (a cell that is not a number adds 0),
// or in an array formula the elements of a matrix.
double Npv(CTableExprEngine& e, std::int32_t count, TExprTreeRecord** args) {
  const double rate = count > 0 ? e.GetNumber(args[0]) : 0;
  if (e.evalError || count < 3) return 0;
  TExprTreeRecord* values = args[1];
  const double type = e.GetNumber(args[2]);
  if (e.evalError) return 0;
  const double p = 1 + rate / 100;
  double q = Trunc32(type) == 1 ? 1 : p, total = 0;
  auto add = [&](double x) {
    if (q != 0) total += x / q;
    q *= p;
  };
  if (values && values->code == ncArea) {
    std::int32_t l1, r1, c1, l2, r2, c2;
    if (!e.GetTableArea(values, l1, r1, c1, l2, r2, c2)) return 0;
    for (std::int32_t r = r1; r <= r2; ++r)
      for (std::int32_t c = c1; c <= c2; ++c) {
        TValue v = e.ReadValue(l1, r, c);
        add(v.type == vtReal ? v.real : 0);
        Discard(v);
      }
    return total;
  }
  if (!e.current || e.current->kind != vtMatrix) return 0;
  char msg[81];
  TValue v;
  e.EvaluateExpression(values, vtMatrix, &v, 80, msg);
  if (v.type == vtMatrix && v.matrix)
    for (std::int32_t k = 0; k < v.matrix->rows * v.matrix->cols; ++k) add(v.matrix->values[k]);
  Discard(v);
  return total;
}

}  // namespace

bool FinancialFunction(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                       double& result, bool& ok) {
  switch (code) {
    case fnDdb: {
      double x[4];
      ok = Numbers(e, count, args, x);
      result = ok ? Ddb(x) : 0;
      return true;
    }
    case fnFVal: case fnPVal: {
      double x[5];
      ok = Numbers(e, count, args, x);
      result = !ok ? 0 : code == fnFVal ? FVal(x) : PVal(x);
      return true;
    }
    case fnPaymt: {
      double x[3];  // the fourth argument is not used
      ok = Numbers(e, count < 3 ? count : 3, args, x);
      result = ok ? Paymt(x) : 0;
      return true;
    }
    case fnNpv:
      result = Npv(e, count, args);
      ok = e.evalError == 0;
      return true;
    default: return false;
  }
}

}  // namespace sw_expr
