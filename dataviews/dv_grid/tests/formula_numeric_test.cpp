// The numeric functions of the second function table entered into cells:
// the signs of INT, TRUNC and FRAC, rounding halves away from zero, the
// 32-bit conversion ending ROUND2(1e6, 4), FACT's range, the domain errors
// and the argument order of ATAN2; element by element in array formulas
// over an area of a number, a text, a zero and a negative number.
#include <string>

#include "formula_test.h"

namespace formulatest {
namespace {

TEST_F(FormulaTest, NumericFunctions) {
  struct TCase {
    const char* formula;
    const char* text;
  } cases[] = {
      {"INT(0 - 2)", "-2"},
      {"INT(0 - 2.5)", "-3"},
      {"INT(2.7)", "2"},
      {"TRUNC(0 - 2.7)", "-2"},
      {"FRAC(0 - 2.25)", "-0.25"},
      {"ROUND(2.5)", "3"},
      {"ROUND(0 - 2.5)", "-3"},
      {"ROUND2(2.125, 2)", "2.13"},
      {"ROUND2(0 - 2.125, 2)", "-2.13"},
      {"ROUND2(1234, 0 - 2)", "1200"},
      {"ROUND2(1E6, 4)", "#ERROR"},
      {"FACT(170) > 7.25E306", "T"},
      {"FACT(171)", "#NUM"},
      {"FACT(0 - 1)", "#NUM"},
      {"FACT(5.9)", "120"},
      {"SQRT(0 - 1)", "#NUM"},
      {"LN(0)", "#NUM"},
      {"LOG(0 - 1)", "#NUM"},
      {"ASIN(1.5)", "#NUM"},
      {"ACOSH(0.5)", "#NUM"},
      {"ATANH(1)", "#NUM"},
      {"ATAN2(0, 1)", "1.5707963267949"},
      {"ATAN2(1, 0)", "0"},
      {"ABS(RAND() - 0.5) >= 0", "T"},
      {"MOD(0 - 7, 3)", "-1"},
      {"DEGREES(3.141592653589793)", "180"},
  };
  std::int32_t row = 20;
  for (const TCase& c : cases) EXPECT_EQ(c.text, Shown(row++, c.formula)) << c.formula;
}

// In an array formula SQRT, ROUND and "/" work element by element: a text
// cell's element keeps status 4, a negative root gets status 7 and a
// division by zero status 6, each in its own element and without an error
// of the formula.
TEST_F(FormulaTest, ElementStatusesInArrayFormulas) {
  Number(0, 0, 6.25);  // A1:D1 = 6.25 'x' 0 -4
  Text(0, 1, "x");
  Number(0, 2, 0);
  Number(0, 3, -4);
  struct TElement {
    std::uint32_t status;  // 0: a number
    double value;
  };
  struct TCase {
    const char* formula;
    TElement elements[4];
  } cases[] = {
      {"==SQRT(A1:D1)", {{0, 2.5}, {4, 0}, {0, 0}, {7, 0}}},
      {"==ROUND(A1:D1)", {{0, 6}, {4, 0}, {0, 0}, {0, -4}}},
      {"==1/A1:D1", {{0, 0.16}, {4, 0}, {6, 0}, {0, -0.25}}},
      {"==A1:D1/0", {{6, 0}, {4, 0}, {6, 0}, {6, 0}}},
      {"==SQRT(A1:D1)/A1:D1", {{0, 0.4}, {4, 0}, {6, 0}, {7, 0}}},
  };
  std::int32_t row = 10;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.formula);
    std::string text;
    EXPECT_EQ(0u, Enter(row, 0, c.formula, &text)) << text;
    for (std::int32_t j = 0; j < 4; ++j) {
      const gr_dta::TItem it = Cell(row, j);
      const TElement& want = c.elements[j];
      if (want.status != 0) {
        EXPECT_EQ(gr_dta::ctArrayError, it.type) << j;
        EXPECT_EQ(want.status, gr_dta::ItemCode(it)) << j;
      } else {
        EXPECT_EQ(gr_dta::ctArrayNumber, it.type) << j;
        EXPECT_DOUBLE_EQ(want.value, gr_dta::ItemReal(it)) << j;
      }
    }
    row += 2;
  }
}

}  // namespace
}  // namespace formulatest
