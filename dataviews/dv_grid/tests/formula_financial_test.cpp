// The financial functions of the formulas against the test's own sums in
// long double, their rate of 0, and NPV over an area holding a text.
#include <cmath>
#include <vector>

#include "formula_test.h"

namespace formulatest {
namespace {

using LD = long double;

LD FutureValue(LD r, LD n, LD payment, LD present, bool atStart) {
  const LD d = 1 + r / 100, g = std::pow(d, n);
  LD f = present * g + payment * (atStart ? d : 1) * (g - 1) / (d - 1);
  return -f;
}

TEST_F(FormulaTest, FinancialFunctions) {
  Number(0, 0, 100);  // A1:C1 = 100, "t", 300
  Text(0, 1, "t");
  Number(0, 2, 300);
  Number(0, 3, 100);  // D1:F1 = 100, 0, 300
  Number(0, 4, 0);
  Number(0, 5, 300);
  Number(1, 0, 10);   // A2: the rate
  LD book = 1000, dep = 0;
  for (int p = 1; p <= 3; ++p) {
    dep = book * 2 / 5;
    if (book - dep < 100) dep = book - 100;
    book -= dep;
  }
  const LD i = 0.05L, g = std::pow(1 + i, 10.0L);
  const LD v = 1 / (1 + 0.05L);
  const LD npv = 100 / 1.1L + 0 / (1.1L * 1.1L) + 300 / (1.1L * 1.1L * 1.1L);
  Check({
      {"DDB(1000, 100, 5, 3)", double(dep), nullptr},
      {"DDB(1000, 100, 5, 0)", 0, nullptr},
      {"DDB(1000, 100, 2, 3)", 0, nullptr},
      {"DDB(1000, 900, 5, 2)", 0, nullptr},  // the book stays at the salvage
      {"FVAL(5, 10, 100, 1000, 0)", double(FutureValue(5, 10, 100, 1000, false)), nullptr},
      {"FVAL(5, 10, 100, 1000, 1)", double(FutureValue(5, 10, 100, 1000, true)), nullptr},
      {"FVAL(5, 0.5, 100, 1000, 0)", 0, nullptr},
      {"PVAL(5, 10, 100, 1000, 0)", double(-(1000 + 100 * (g - 1) / i) / g), nullptr},
      {"PVAL(5, 10, 100, 1000, 1)", double(-(1000 + 100 * (1 + i) * (g - 1) / i) / g), nullptr},
      {"PAYMT(5, 10, 1000, 0)", double(1000 / (v * (1 - std::pow(v, 10.0L)) / (1 - v))), nullptr},
      {"NPV(A2, D1:F1, 0)", double(npv), nullptr},
      {"NPV(A2, A1:C1, 0)", double(npv), nullptr},  // the text adds 0 and advances the divisor
      {"NPV(10, A1:C1, 1)", double(100 + 0 / 1.1L + 300 / (1.1L * 1.1L)), nullptr},
      {"NPV(10, 5, 0)", 0, nullptr},
      {"FVAL(0, 10, 100, 1000, 0)", 0, "#ERROR"},
      {"PVAL(0, 10, 100, 1000, 0)", 0, "#ERROR"},
      {"PAYMT(0, 10, 1000, 0)", 0, "#ERROR"},
      {"DDB(1000, 100, 1E10, 1)", 0, "#ERROR"},
  });
}

}  // namespace
}  // namespace formulatest
