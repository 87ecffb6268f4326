// The aggregates, statistics, conditional aggregates and position functions
// of the formulas, each row a formula entered into a cell of a real storage,
// and the statistics checked against sums of the test's own in long double.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formula_test.h"

namespace formulatest {
namespace {

class AggregateTest : public FormulaTest {
 protected:
  void SetUp() override {
    FormulaTest::SetUp();
    Number(0, 0, 1);         // A1
    Number(1, 0, 2);         // A2
    Text(2, 0, "x");         // A3
    Logical(4, 0, true);     // A5 (A4 empty)
    Number(0, 1, 4);         // B1
    Number(1, 1, 10);        // B2
    Number(2, 1, 6);         // B3
    Number(8191, 0, 100);    // A8192, the table's last row
  }
};

constexpr double kLargest = std::numeric_limits<double>::max();

TEST_F(AggregateTest, Aggregates) {
  Check({
      {"SUM(A1:A5)", 3, nullptr},  // text, logical and empty cells skipped
      {"COUNT(A1:A5)", 2, nullptr},
      {"AVG(A1:A5)", 1.5, nullptr},
      {"MAX(A1:B3)", 10, nullptr},
      {"MIN(A1:B3)", 1, nullptr},
      {"SUM(A1:B3, 5, B1 * 2)", 36, nullptr},
      {"AVG(C1:C9)", 0, nullptr},
      {"COUNT(C1:C9)", 0, nullptr},
      {"MAX(C1:C9)", -kLargest, nullptr},
      {"MIN(C1:C9)", kLargest, nullptr},
      {"SUM(A8192:A2)", 103, nullptr},  // wraps past the last row to row 1
      {"COUNT(A8192:B1)", 3, nullptr},
      {"SUM(A1:A3, 1/0)", 0, "#VALUE"},
      {"SUM(A3)", 0, "#VALUE"},
      {"MAX(A1:A2, 1E300 * 1E300)", 0, "#VALUE"},  // the overflow ends the argument
  });
}

// An area walked along its rows, across gaps and wrapping past column IV
// to column A, counts every number once.
TEST_F(AggregateTest, AreasAcrossGapsAndPastTheLastColumn) {
  Number(1, 255, 1000);  // IV2
  Number(1, 7, 500);     // H2, beyond the area
  Check({
      {"SUM(IV1:B2)", 1017, nullptr},
      {"COUNT(IV1:B3)", 6, nullptr},
      {"SUM(A2:IV2)", 1512, nullptr},
      {"MAX(C2:IV2)", 1000, nullptr},
  });
}

TEST_F(AggregateTest, StatisticsAgainstLongDouble) {
  Number(3, 1, -2.5);  // B4
  Number(4, 1, 1e-3);  // B5
  const long double data[] = {4, 10, 6, -2.5, 1e-3, 7};
  long double sum = 0;
  for (long double x : data) sum += x;
  const long double n = std::size(data), mean = sum / n;
  long double s = 0;
  for (long double x : data) s += (x - mean) * (x - mean);
  Check({
      {"STD(B1:B5, 7)", double(std::sqrt(s / n)), nullptr},
      {"STDEVP(B1:B5, 7)", double(std::sqrt(s / n)), nullptr},
      {"STDEV(B1:B5, 7)", double(std::sqrt(s / (n - 1))), nullptr},
      {"STDS(B1:B5, 7)", double(std::sqrt(s / (n - 1))), nullptr},
      {"VARP(B1:B5, 7)", double(s / n), nullptr},
      {"VARS(B1:B5, 7)", double(s / (n - 1)), nullptr},
      {"STDEV(B1)", 0, nullptr},
      {"STD(B1)", 0, nullptr},
      {"VARS(5)", 0, nullptr},
      {"STD(C1:C9)", 0, nullptr},
      {"STD(A3)", 0, "#VALUE"},
  });
}

TEST_F(AggregateTest, ConditionalAggregates) {
  Check({
      {"CSUM(B1:B3, CELL(0, AROW(), ACOL()) > 5)", 16, nullptr},
      {"CCOUNT(B1:B3, CELL(0, AROW(), ACOL()) > 5)", 2, nullptr},
      {"CAVG(B1:B3, CELL(0, AROW(), ACOL()) > 5)", 8, nullptr},
      {"CSUM(A1:A5, AROW() = 2)", 2, nullptr},
      {"CCOUNT(A1:B3, ACOL() = 2)", 3, nullptr},
      {"CAVG(A1:A3, AROW() > 5)", 0, nullptr},
      {"CSUM(B1:B3, 1/0 = 1)", 0, "#DIV"},
  });
}

TEST_F(AggregateTest, Positions) {
  Check({
      {"ROW(C12)", 12, nullptr},
      {"COL(C12)", 3, nullptr},
      {"ROWS(A1:A10)", 10, nullptr},
      {"COLS(A1:C10)", 3, nullptr},
      {"ROWS(5)", 0, nullptr},
  });
  EXPECT_EQ(0u, Enter(6, 1, "ROW() * 100 + COL()"));  // in B7
  EXPECT_DOUBLE_EQ(702, gr_dta::ItemReal(Cell(6, 1)));
}

TEST_F(AggregateTest, ArrayFormulaArguments) {
  // A1:B2 = 1 4 / 2 10: the product is a matrix whose every element counts.
  EXPECT_EQ(0u, Enter(40, 0, "==SUM(A1:B2*2, 5)"));
  EXPECT_DOUBLE_EQ(39, gr_dta::ItemReal(Cell(40, 0)));
  EXPECT_EQ(0u, Enter(41, 0, "==COUNT(A1:B2*2, 5)"));
  EXPECT_DOUBLE_EQ(5, gr_dta::ItemReal(Cell(41, 0)));
  EXPECT_EQ(0u, Enter(42, 0, "==MAX(A1:B2/0)"));  // statuses are not looked at
  EXPECT_DOUBLE_EQ(0, gr_dta::ItemReal(Cell(42, 0)));
  // A matrix's elements are summed first and the sum added once: element by
  // element, 1E16 + 1 + 1 stays 1E16 (the spacing of doubles there is 2).
  Number(50, 0, 1);  // A51:B51 = 1 1
  Number(50, 1, 1);
  EXPECT_EQ(0u, Enter(43, 0, "==SUM(1E16, A51:B51*1)"));
  EXPECT_EQ(1e16 + 2, gr_dta::ItemReal(Cell(43, 0)));
  EXPECT_EQ(0u, Enter(44, 0, "==AVG(1E16, A51:B51*1)"));
  EXPECT_EQ((1e16 + 2) / 3, gr_dta::ItemReal(Cell(44, 0)));
  EXPECT_EQ(0u, Enter(45, 0, "==COUNT(1E16, A51:B51*1)"));
  EXPECT_DOUBLE_EQ(3, gr_dta::ItemReal(Cell(45, 0)));
}

}  // namespace
}  // namespace formulatest
