// The matrix functions of the first function table: MINVERSE by
// Gauss-Jordan elimination, MMULT, MTRANS and MDETERM by elimination with
// row scaling, each over the cells of area arguments.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "dv_grid/expr_engine.h"
#include "expr_tables.h"

namespace sw_expr {

namespace {

// Computes matrix results from table cells. MatrixFunction measures the area arguments with
// AreaSize, copies their cells into row-major vectors with ReadNumbers, calculates on those copies
// and wraps a matrix result with MatrixOf. Element (i, j) sits at i * cols + j throughout, so the
// column count must travel with its vector. The elimination routines take their vector by value
// because they overwrite it.
enum : std::int32_t {
  fnMInverse = 600,
  fnMMult = 601,
  fnMDeterm = 602,
  fnMTrans = 603,
};

constexpr std::int32_t kSquareSide = 90;  // each side of an inverted matrix at most

// The extent of an area argument; FALSE when it is none.
bool AreaSize(CTableExprEngine& e, TExprTreeRecord* a, std::int32_t& layer, std::int32_t& row, std::int32_t& col,
              std::int32_t& rows, std::int32_t& cols) {
  if (!a || a->code != ncArea) return false;
  std::int32_t l2, r2, c2;
  if (!e.GetTableArea(a, layer, row, col, l2, r2, c2)) return false;
  rows = r2 - row + 1;
  cols = c2 - col + 1;
  if (rows <= 0 || cols <= 0) return false;
  // The extent may be cut here to what a matrix can hold, so callers have to go by the returned
  // rows and cols, not by the corners of the area.
  CTableExprEngine::CutPMatrixSize(rows, cols);
  return true;
}

// The cells of the area from its first corner as numbers (others 0),
// row by row.
std::vector<double> ReadNumbers(CTableExprEngine& e, std::int32_t layer, std::int32_t row, std::int32_t col,
                                std::int32_t rows, std::int32_t cols) {
  // The engine matrix is a temporary and is released before the return; the numbers live on in the
  // vector.
  TMatrix* m = CTableExprEngine::AllocPMatrix(rows, cols);
  e.ReadPMatrix(m, layer, row, col);
  std::vector<double> v(std::size_t(rows) * cols);
  for (std::int32_t i = 0; i < rows; ++i)
    for (std::int32_t j = 0; j < cols; ++j) {
      const TMatrixElem x = CTableExprEngine::GetPMatrixElem(m, i, j);
      v[std::size_t(i) * cols + j] = x.status ? 0 : x.value;
    }
  CTableExprEngine::DonePMatrix(m);
  return v;
}

// The matrix allocated here belongs to the returned value. Status 0 marks its elements as valid
// numbers.
TValue MatrixOf(const std::vector<double>& v, std::int32_t rows, std::int32_t cols) {
  TValue r;
  r.type = vtMatrix;
  r.matrix = CTableExprEngine::AllocPMatrix(rows, cols);
  for (std::int32_t i = 0; i < rows; ++i)
    for (std::int32_t j = 0; j < cols; ++j)
      CTableExprEngine::SetPMatrixElem(r.matrix, i, j, TMatrixElem{0, v[std::size_t(i) * cols + j]});
  return r;
}

// r starts as the identity and undergoes the same row operations as a. Once a has become the
// identity, r holds the inverse.
TValue Inverse(std::vector<double> a, std::int32_t n) {
  std::vector<double> r(std::size_t(n) * n, 0);
  for (std::int32_t i = 0; i < n; ++i) r[std::size_t(i) * n + i] = 1;
  auto at = [n](std::vector<double>& m, std::int32_t i, std::int32_t j) -> double& {
    return m[std::size_t(i) * n + j];
  };
  for (std::int32_t b = 0; b < n; ++b) {
    // The row with the largest absolute value in column b, at or below the diagonal, becomes the
    // pivot row. This limits rounding errors, and the pivot is 0 only when the rest of the column
    // is 0 as well.
    std::int32_t p = b;
    for (std::int32_t i = b + 1; i < n; ++i)
      if (std::fabs(at(a, i, b)) > std::fabs(at(a, p, b))) p = i;
    if (p != b)
      for (std::int32_t j = 0; j < n; ++j) {
        std::swap(at(a, p, j), at(a, b, j));
        std::swap(at(r, p, j), at(r, b, j));
      }
    // A copy is needed: the loop below turns this very element into 1, and the later columns would
    // then be divided by 1.
    const double pivot = at(a, b, b);
    // Without an inverse the result is still an n by n matrix, with ecNum as the status of its
    // elements. The engine's evalError is not set, so MatrixFunction reports ok.
    if (pivot == 0) {
      TValue s;
      s.type = vtMatrix;
      s.matrix = CTableExprEngine::AllocPMatrix(n, n);
      for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j) CTableExprEngine::SetPMatrixElem(s.matrix, i, j, TMatrixElem{ecNum, 0});
      return s;
    }
    for (std::int32_t j = 0; j < n; ++j) {
      at(a, b, j) /= pivot;
      at(r, b, j) /= pivot;
    }
    // Rows above the pivot are cleared along with those below, so no back substitution is needed.
    for (std::int32_t i = 0; i < n; ++i) {
      if (i == b) continue;
      // Copied for the same reason as the pivot: the element becomes 0 at j == b while the later
      // columns still need the factor.
      const double f = at(a, i, b);
      if (f == 0) continue;
      for (std::int32_t j = 0; j < n; ++j) {
        at(a, i, j) -= f * at(a, b, j);
        at(r, i, j) -= f * at(r, b, j);
      }
    }
  }
  return MatrixOf(r, n, n);
}

// Scales the remaining rows to a largest element of 1 before choosing a pivot, and collects the
// scale factors in d. For 1 2 / 3 4 the factors 2 and 4 give d = 8, the row swap makes it -8, the
// pivot 0.75 makes it -6, and the remaining element 1/3 gives -2.
double Determinant(std::vector<double> a, std::int32_t n) {
  auto at = [&a, n](std::int32_t i, std::int32_t j) -> double& { return a[std::size_t(i) * n + j]; };
  double d = 1;
  for (std::int32_t i = 0; i + 1 < n; ++i) {
    for (std::int32_t j = i; j < n; ++j) {
      // big keeps the sign of the element, so dividing the row by it and multiplying d by it
      // cancel exactly in sign too.
      double big = 0;
      for (std::int32_t k = i; k < n; ++k)
        if (std::fabs(at(j, k)) > std::fabs(big)) big = at(j, k);
      // A row with nothing left but zeros makes the determinant 0, and dividing by big would fail.
      if (big == 0) return 0;
      for (std::int32_t k = i; k < n; ++k) at(j, k) /= big;
      d *= big;
    }
    std::int32_t p = i;
    for (std::int32_t j = i + 1; j < n; ++j)
      if (std::fabs(at(j, i)) > std::fabs(at(p, i))) p = j;
    if (at(p, i) == 0) return 0;
    if (p != i) {
      for (std::int32_t k = i; k < n; ++k) std::swap(at(p, k), at(i, k));
      // Swapping two rows reverses the sign of a determinant.
      d = -d;
    }
    for (std::int32_t j = i + 1; j < n; ++j) {
      const double f = at(j, i) / at(i, i);
      // Column i itself is not cleared below the pivot, since later steps read just the columns
      // after it.
      for (std::int32_t k = i + 1; k < n; ++k) at(j, k) -= f * at(i, k);
    }
    d *= at(i, i);
  }
  // For n = 1 the loop does not run and the single element is the determinant.
  return d * at(n - 1, n - 1);
}

}  // namespace

bool MatrixFunction(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                    TValue& result, bool& ok) {
  // The range test relies on the four codes being consecutive; a code added outside the range
  // would not arrive here.
  if (code < fnMInverse || code > fnMTrans) return false;
  ok = true;
  // The preset stands when an argument is not an area: the result is then the number 0 with ok
  // true, not an error.
  SetValueLongReal(result, 0);
  std::int32_t l, r, c, rows, cols;
  if (!AreaSize(e, count > 0 ? args[0] : nullptr, l, r, c, rows, cols)) return true;
  switch (code) {
    case fnMInverse: case fnMDeterm: {
      // An area that is not square is reduced to its top left square: 3 rows by 5 columns are
      // treated as 3 by 3.
      const std::int32_t n = std::min({rows, cols, kSquareSide});
      const std::vector<double> a = ReadNumbers(e, l, r, c, n, n);
      if (code == fnMInverse) result = Inverse(a, n);
      else SetValueLongReal(result, Determinant(a, n));
      return true;
    }
    case fnMTrans: {
      const std::vector<double> a = ReadNumbers(e, l, r, c, rows, cols);
      // The result has rows columns, so its stride is rows. In a 2 by 3 area the element (0, 2)
      // moves from index 2 to index 2 * 2 + 0 = 4.
      std::vector<double> t(a.size());
      for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = 0; j < cols; ++j) t[std::size_t(j) * rows + i] = a[std::size_t(i) * cols + j];
      result = MatrixOf(t, cols, rows);
      return true;
    }
    default: {
      std::int32_t l2, r2, c2, rows2, cols2;
      if (!AreaSize(e, count > 1 ? args[1] : nullptr, l2, r2, c2, rows2, cols2)) return true;
      // Unequal inner sides would read outside a matrix.
      if (cols != rows2) {
        e.SetError(ecRef, args[1]->pos);
        ok = false;
        return true;
      }
      const std::vector<double> a = ReadNumbers(e, l, r, c, rows, cols);
      const std::vector<double> b = ReadNumbers(e, l2, r2, c2, rows2, cols2);
      // The product takes its rows from the first matrix and its columns from the second: 2 by 3
      // times 3 by 4 gives 2 by 4.
      std::vector<double> p(std::size_t(rows) * cols2, 0);
      for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = 0; j < cols2; ++j) {
          double s = 0;
          for (std::int32_t k = 0; k < cols; ++k) s += a[std::size_t(i) * cols + k] * b[std::size_t(k) * cols2 + j];
          p[std::size_t(i) * cols2 + j] = s;
        }
      result = MatrixOf(p, rows, cols2);
      return true;
    }
  }
}

}  // namespace sw_expr
