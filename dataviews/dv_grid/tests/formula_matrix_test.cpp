// The matrix functions of the formulas written by array formulas into a
// real storage: an inverse times its matrix, a singular inverse, products,
// the refused product of unequal sides, the transpose and determinants
// against a cofactor expansion of the test's own in long double.
#include <cmath>
#include <vector>

#include "formula_test.h"

namespace formulatest {
namespace {

using LD = long double;

// The determinant by cofactors along the first row.
LD Cofactors(const std::vector<std::vector<LD>>& m) {
  const std::size_t n = m.size();
  if (n == 1) return m[0][0];
  LD d = 0;
  for (std::size_t j = 0; j < n; ++j) {
    std::vector<std::vector<LD>> minor;
    for (std::size_t i = 1; i < n; ++i) {
      std::vector<LD> row;
      for (std::size_t k = 0; k < n; ++k)
        if (k != j) row.push_back(m[i][k]);
      minor.push_back(row);
    }
    d += (j % 2 ? -1 : 1) * m[0][j] * Cofactors(minor);
  }
  return d;
}

class MatrixTest : public FormulaTest {
 protected:
  void Put(std::int32_t row, std::int32_t col, const std::vector<std::vector<LD>>& m) {
    for (std::size_t i = 0; i < m.size(); ++i)
      for (std::size_t j = 0; j < m[i].size(); ++j) Number(row + std::int32_t(i), col + std::int32_t(j), double(m[i][j]));
  }
};

TEST_F(MatrixTest, InverseAndProducts) {
  Put(0, 0, {{2, 1, 1}, {1, 3, 2}, {1, 0, 0}});  // A1:C3
  ASSERT_EQ(0u, Enter(0, 4, "==MINVERSE(A1:C3)"));  // into E1:G3
  ASSERT_EQ(0u, Enter(0, 8, "==MMULT(E1:G3, A1:C3)"));  // into I1:K3
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(gr_dta::ctArrayNumber, Cell(i, 8 + j).type);
      EXPECT_NEAR(i == j ? 1 : 0, gr_dta::ItemReal(Cell(i, 8 + j)), 1e-12) << i << " " << j;
    }
  // A zero row: every element has status 7.
  Put(4, 0, {{1, 2}, {0, 0}});  // A5:B6
  ASSERT_EQ(0u, Enter(4, 4, "==MINVERSE(A5:B6)"));
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      EXPECT_EQ(gr_dta::ctArrayError, Cell(4 + i, 4 + j).type);
      EXPECT_EQ(7u, gr_dta::ItemCode(Cell(4 + i, 4 + j)));
    }
  // 2 x 3 by 3 x 2.
  Put(7, 0, {{1, 2, 3}, {4, 5, 6}});         // A8:C9
  Put(7, 4, {{7, 8}, {9, 10}, {11, 12}});    // E8:F10
  ASSERT_EQ(0u, Enter(12, 0, "==MMULT(A8:C9, E8:F10)"));
  const double product[2][2] = {{58, 64}, {139, 154}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_DOUBLE_EQ(product[i][j], gr_dta::ItemReal(Cell(12 + i, j)));
  std::string text;
  EXPECT_EQ(5u, Enter(16, 0, "==MMULT(A8:C9, E8:F9)", &text));  // 2 x 3 by 2 x 2
  EXPECT_EQ("#REF", text);
  // The transpose of A8:C9.
  ASSERT_EQ(0u, Enter(20, 0, "==MTRANS(A8:C9)"));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_DOUBLE_EQ(1 + i + 3 * j, gr_dta::ItemReal(Cell(20 + i, j)));
  // Not an area: the number 0.
  EXPECT_EQ(0u, Enter(25, 0, "==MINVERSE(5)"));
  EXPECT_DOUBLE_EQ(0, gr_dta::ItemReal(Cell(25, 0)));
}

TEST_F(MatrixTest, DeterminantsAgainstCofactors) {
  const std::vector<std::vector<LD>> a = {{2, 1, 1}, {1, 3, 2}, {1, 0, 0}};
  const std::vector<std::vector<LD>> b = {{0, 2.5, -1, 4}, {3, 1e-3, 7, 2}, {-6, 4, 0.5, 1}, {1, 1, 1, 1}};
  const std::vector<std::vector<LD>> s = {{1, 2, 3}, {2, 4, 6}, {0, 1, 5}};  // two rows alike
  Put(0, 0, a);   // A1:C3
  Put(4, 0, b);   // A5:D8
  Put(10, 0, s);  // A11:C13
  Number(14, 0, 0);  // A15:B16: a zero row
  Number(14, 1, 0);
  Number(15, 0, 1);
  Number(15, 1, 2);
  Check({
      {"MDETERM(A1:C3)", double(Cofactors(a)), nullptr},
      {"MDETERM(A5:D8)", double(Cofactors(b)), nullptr},
      {"MDETERM(A5:E8)", double(Cofactors(b)), nullptr},  // the smaller side is taken
      {"MDETERM(A11:C13)", 0, nullptr},
      {"MDETERM(A15:B16)", 0, nullptr},
      {"MDETERM(A1:A1)", 2, nullptr},
      {"MDETERM(A1)", 0, nullptr},  // a cell is not an area
      {"MDETERM(7)", 0, nullptr},
  });
}

}  // namespace
}  // namespace formulatest
