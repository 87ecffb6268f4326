// The numeric functions of the second function table entered into cells:
// the signs of INT, TRUNC and FRAC, rounding halves away from zero, the
// 32-bit conversion ending ROUND2(1e6, 4), FACT's range, the domain errors
// and the argument order of ATAN2.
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

}  // namespace
}  // namespace formulatest
