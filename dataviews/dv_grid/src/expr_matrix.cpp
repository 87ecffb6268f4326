// Array formulas: matrices, areas and cells read as matrix operands, a
// result written over its cells and cleared again, the membership and
// collision tests, and the removal of the formulas of cells.
#include <algorithm>
#include <cstring>

#include "dv_grid/areas.h"
#include "dv_grid/expr_engine.h"
#include "rtbase/storage.h"

namespace sw_expr {

namespace {
// Both upper bounds are inclusive, so kMaxRow and kMaxCol are valid positions themselves.
bool OnSheet(std::int32_t row, std::int32_t col) {
  return row >= 0 && row <= sw_dta::kMaxRow && col >= 0 && col <= sw_dta::kMaxCol;
}
}  // namespace

// A size without cells gives null, which ReadPMatrix and SetPMatrixElem accept. The empty
// parentheses zero both arrays, so an element that is never set reads as status 0 with value 0.
// The result is released with DonePMatrix.
TMatrix* CTableExprEngine::AllocPMatrix(std::int32_t rows, std::int32_t cols) {
  if (rows <= 0 || cols <= 0) return nullptr;
  auto* m = new TMatrix;
  m->rows = rows;
  m->cols = cols;
  const std::size_t n = std::size_t(rows) * std::size_t(cols);
  m->status = new std::uint8_t[n]();
  m->values = new double[n]();
  return m;
}

// The pointer is taken by reference and nulled, so a second call on the same variable does
// nothing.
void CTableExprEngine::DonePMatrix(TMatrix*& m) {
  if (!m) return;
  delete[] m->status;
  delete[] m->values;
  delete m;
  m = nullptr;
}

TMatrixElem CTableExprEngine::GetPMatrixElem(const TMatrix* m, std::int32_t row, std::int32_t col) {
  if (!m || !m->values) return TMatrixElem{};
  // Elements lie row by row: with 4 columns, row 2 and column 1 give 2 * 4 + 1 = 9. The caller
  // must keep both indexes inside the matrix.
  const std::size_t i = std::size_t(row) * std::size_t(m->cols) + std::size_t(col);
  return TMatrixElem{m->status[i], m->values[i]};
}

void CTableExprEngine::SetPMatrixElem(TMatrix* m, std::int32_t row, std::int32_t col, const TMatrixElem& e) {
  if (!m) return;
  const std::size_t i = std::size_t(row) * std::size_t(m->cols) + std::size_t(col);
  m->status[i] = e.status;
  m->values[i] = e.value;
}

// A size within kMatrixLimit passes unchanged. Beyond it, a non-square size keeps its shorter side
// and has the longer one cut to the limit divided by the shorter, rounded down. The product is
// formed in 64 bits because two large 32-bit sides could overflow.
void CTableExprEngine::CutPMatrixSize(std::int32_t& rows, std::int32_t& cols) {
  if (std::int64_t(rows) * cols <= kMatrixLimit) return;
  if (rows == cols) {
    rows = cols = 90;
  } else if (cols == 1 || (rows != 1 && cols < rows)) {
    rows = cols == 1 ? kMatrixLimit : kMatrixLimit / cols;
  } else {
    cols = rows == 1 ? sw_dlg::kMaxColumns : kMatrixLimit / rows;
  }
}

void CTableExprEngine::ReadPMatrix(TMatrix* m, std::int32_t layer, std::int32_t row, std::int32_t col) {
  if (!m) return;
  for (std::int32_t i = 0; i < m->rows; ++i)
    for (std::int32_t j = 0; j < m->cols; ++j) {
      // Each element starts as ecValue, so a cell that yields neither a real nor an error, such as
      // a string, keeps that status. Status 0 marks a usable number.
      TMatrixElem e{ecValue, 0};
      if (!OnSheet(row + i, col + j)) {
        e.status = ecAddr;
      } else {
        TValue v = ReadValue(layer, row + i, col + j);
        if (v.type == vtReal) e = TMatrixElem{0, v.real};
        else if (v.type == vtError) e.status = v.byte;
        // The matrix keeps only a status and a number, so any string that came with the value is
        // released here, once per cell.
        FreeValueString(v);
      }
      SetPMatrixElem(m, i, j, e);
    }
}

// Failure is reported through a vtError result, not through ok, which is set to true on every
// path.
TValue CTableExprEngine::EvalPMatrixOperator(std::uint32_t, TExprTreeRecord* a, TExprTreeRecord* b, bool& ok) {
  ok = true;
  TValue v;
  v.type = vtError;
  // GetTableArea expects an area node, so a temporary one is built around the two operands. It
  // only borrows them, and both links are dropped before the node goes out of scope.
  TExprTreeRecord area;
  area.code = ncArea;
  area.op[0] = a;
  area.op[1] = b;
  std::int32_t l1, r1, c1, l2, r2, c2;
  const bool read = GetTableArea(&area, l1, r1, c1, l2, r2, c2);
  area.op[0] = area.op[1] = nullptr;
  if (!read) return v;
  // Both corners are inclusive, so rows 2 to 4 give 4 - 2 + 1 = 3. The 64-bit arithmetic also
  // keeps the later product from overflowing.
  const std::int64_t rows = std::int64_t(r2) - r1 + 1, cols = std::int64_t(c2) - c1 + 1;
  if (rows <= 0 || cols <= 0) return v;
  // An area larger than a matrix can hold is refused, never read in part.
  if (rows * cols > kMatrixLimit) {
    SetError(ecRef, a ? a->pos : 0);
    return v;
  }
  v.type = vtMatrix;
  v.matrix = AllocPMatrix(static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols));
  ReadPMatrix(v.matrix, l1, r1, c1);
  return v;
}

// The result starts as the real 0, which is what empty and format-only cells return, as does an
// index that GetElem cannot resolve. Item types not listed raise ecValue through SetError and
// still return that 0.
TValue CTableExprEngine::EvalPMatrixValue(std::int32_t index) {
  TValue v;
  SetValueLongReal(v, 0);
  if (!GetElem(index)) return v;
  const gr_dta::TItem& item = table->item;
  switch (item.type) {
    case gr_dta::ctEmpty: case gr_dta::ctFormat: return v;
    case gr_dta::ctNumber: case gr_dta::ctFormulaNumber: v.real = gr_dta::ItemReal(item); return v;
    case gr_dta::ctLogical: case gr_dta::ctFormulaLogical: v.real = item.value[0] ? 1 : 0; return v;
    case gr_dta::ctArrayNumber: {
      // An array cell stands for a whole matrix when its expression is found and has a size.
      // Without one, it counts as the single number stored in the cell.
      const CExprListElem2* e = ElemOfRef(item.exprRef);
      if (!e || e->matrixRows <= 0 || e->matrixCols <= 0) {
        v.real = gr_dta::ItemReal(item);
        return v;
      }
      std::int32_t layer, row, col;
      bool al, ar, ac;
      values.GetValue(index, layer, row, col, al, ar, ac);
      v.type = vtMatrix;
      v.matrix = AllocPMatrix(e->matrixRows, e->matrixCols);
      ReadPMatrix(v.matrix, layer, row, col);
      return v;
    }
    default: SetError(ecValue, 0); return v;
  }
}

namespace {
void Notify(view::CEventHandler* target, CExprListElem2* e) {
  if (!target) return;
  vcore::TEvent ev;
  ev.Kind = sw_dta::kEventKindData;
  ev.Code = kEventMatrixCleared;
  ev.Data = e;
  target->ReceiveEvent(&ev);
}
}  // namespace

// Writes the result of the current expression with its anchor at row and col. The order matters:
// cells of the old extent are cleared while e still holds the old size, then the new size is
// stored, then the cells are filled.
void CTableExprEngine::WritePMatrix(TMatrix* m, std::int32_t layer, std::int32_t row, std::int32_t col) {
  CExprListElem2* e = current;
  if (!m || !e || !table) return;
  if (row + m->rows > sw_dlg::kMaxRows || col + m->cols > sw_dlg::kMaxColumns) {
    // The error goes both to the running evaluation and to the expression, and no cell has been
    // touched yet.
    evalError = ecAddr;
    e->error = ecAddr;
    return;
  }
  sw_dta::TBakElem saved;
  table->Push2(saved);
  table->SeekLayer(layer);
  bool cleared = false;
  for (std::int32_t i = 0; i < e->matrixRows; ++i)
    for (std::int32_t j = 0; j < e->matrixCols; ++j) {
      // Cells that the new result will overwrite are left alone here. Shrinking from 3 x 3 to 2 x
      // 2 clears the 5 cells outside the new size.
      if (i < m->rows && j < m->cols) continue;
      if (table->ReadElem(row + i, col + j)) table->ClearElem();
      cleared = true;
    }
  // The event is sent before the size changes, so the receiver still finds the old extent in e.
  if (cleared) Notify(notifyView, e);
  e->matrixCols = m->cols;
  e->matrixRows = m->rows;
  gr_dta::TItem anchor = table->item;
  for (std::int32_t i = 0; i < m->rows; ++i)
    for (std::int32_t j = 0; j < m->cols; ++j) {
      const bool isAnchor = i == 0 && j == 0;
      if (!isAnchor) {
        // A formula anchored on a covered cell is removed first. That can run ClearPMatrix, which
        // positions the table itself, so the layer is selected again before the read.
        ClearElem(layer, row + i, col + j);
        table->SeekLayer(layer);
      }
      table->ReadElem(row + i, col + j);
      gr_dta::TItem& item = table->item;
      item.exprRef = e->handle;
      item.attrib |= gr_dta::caArrayMember;
      const TMatrixElem x = GetPMatrixElem(m, i, j);
      if (x.status) {
        item.type = gr_dta::ctArrayError;
        gr_dta::SetItemCode(item, x.status);
      } else {
        item.type = gr_dta::ctArrayNumber;
        gr_dta::SetItemReal(item, x.value);
      }
      table->PutElem();
      if (isAnchor) {
        // The copy for the caller lacks the member flag, although the stored anchor cell has it.
        // It is placed in table->item after Pop2, which would otherwise decide what the caller
        // sees there.
        anchor = table->item;
        anchor.attrib &= static_cast<std::uint8_t>(~gr_dta::caArrayMember);
      }
    }
  table->Pop2(saved);
  table->item = anchor;
}

void CTableExprEngine::ClearPMatrix(CExprListElem2* e) {
  if (!e || e->kind != vtMatrix || !table) return;
  sw_dta::TBakElem saved;
  table->Push2(saved);
  table->ReadLayerElem(e->layer, e->row, e->col);
  // The anchor's item is copied first because both passes below would change it.
  const gr_dta::TItem anchor = table->item;
  // This pass detaches every cell from the expression before the next one clears them, so no cell
  // is cleared while it still refers to e.
  for (std::int32_t i = 0; i < e->matrixRows; ++i)
    for (std::int32_t j = 0; j < e->matrixCols; ++j) {
      if (!table->ReadLayerElem(e->layer, e->row + i, e->col + j)) continue;
      table->item.exprRef = 0;
      table->item.attrib &= static_cast<std::uint8_t>(~gr_dta::caArrayMember);
      table->PutElem();
    }
  for (std::int32_t i = 0; i < e->matrixRows; ++i)
    for (std::int32_t j = 0; j < e->matrixCols; ++j)
      if (table->ReadLayerElem(e->layer, e->row + i, e->col + j)) table->ClearElem();
  // The anchor's item goes back to the anchor, wherever the caller stands.
  table->SeekLayerElem(e->layer, e->row, e->col);
  table->item = anchor;
  table->PutElem();
  table->Pop2(saved);
  table->item = anchor;
  Notify(notifyView, e);
}

namespace {
template <class F>
bool AnyMatrix(const vlist::CList& list, std::int32_t layer, F test) {
  for (vlist::CListElem* l = list.first; l; l = l->next) {
    const auto* e = static_cast<CExprListElem2*>(l);
    if (e->layer == layer && e->kind == vtMatrix && test(*e)) return true;
  }
  return false;
}
}  // namespace

// The extent is half open: an anchor in row 2 with 3 rows covers rows 2 to 4.
bool CTableExprEngine::InPMatrix(std::int32_t layer, std::int32_t row, std::int32_t col) {
  return AnyMatrix(exprList, layer, [&](const CExprListElem2& e) {
    return e.row <= row && row < e.row + e.matrixRows && e.col <= col && col < e.col + e.matrixCols;
  });
}

bool CTableExprEngine::RowInPMatrix(std::int32_t layer, std::int32_t row) {
  // The first comparison is strict, so the anchor row does not count. With rows 2 to 4, rows 3 and
  // 4 match, while a break before row 2 leaves the matrix whole. ColInPMatrix follows the same
  // rule.
  return AnyMatrix(exprList, layer, [&](const CExprListElem2& e) { return e.row < row && row < e.row + e.matrixRows; });
}

bool CTableExprEngine::ColInPMatrix(std::int32_t layer, std::int32_t col) {
  return AnyMatrix(exprList, layer, [&](const CExprListElem2& e) { return e.col < col && col < e.col + e.matrixCols; });
}

bool CTableExprEngine::AreaInPMatrix(std::int32_t layer, std::int32_t r1, std::int32_t c1, std::int32_t r2,
                                     std::int32_t c2) {
  return AnyMatrix(exprList, layer, [&](const CExprListElem2& e) {
    // The area's corners are inclusive and must be in ascending order. For a matrix in rows 2 to
    // 4, an area of rows 4 to 9 overlaps, since 4 < 5 and 9 >= 2, but rows 5 to 9 do not.
    return r1 < e.row + e.matrixRows && r2 >= e.row && c1 < e.col + e.matrixCols && c2 >= e.col;
  });
}

bool CTableExprEngine::AndPMatrix(CExprListElem2* e) {
  for (vlist::CListElem* l = exprList.first; l; l = l->next) {
    const auto* o = static_cast<CExprListElem2*>(l);
    // The expression itself, plain formulas and other layers cannot collide with e.
    if (o == e || o->kind != vtMatrix || o->layer != e->layer) continue;
    const bool rows = e->row < o->row + o->matrixRows && e->row + e->matrixRows >= o->row;
    const bool cols = e->col < o->col + o->matrixCols && e->col + e->matrixCols >= o->col;
    if (rows && cols) return !(o->row == e->row && o->col == e->col);
  }
  return false;
}

namespace {
template <class F>
void RemoveWhere(CTableExprEngine& engine, F match) {
  vlist::CListElem* l = engine.exprList.first;
  while (l) {
    auto* e = static_cast<CExprListElem2*>(l);
    // The successor is fetched before the element can be freed.
    l = l->next;
    if (!match(*e)) continue;
    if (e->tree) {
      // The cells are cleared while e still has its extent and its place in the list. Only then is
      // it unlinked and finally freed.
      engine.ClearPMatrix(e);
      engine.DisposeExpression(e->tree);
    }
    engine.exprList.Locate(e);
    engine.exprList.Remove();
    engine.FreeElem(e);
  }
}
}  // namespace

// A formula matches by its anchor cell only, so naming another cell of a matrix does not remove
// that matrix.
void CTableExprEngine::ClearElem(std::int32_t layer, std::int32_t row, std::int32_t col) {
  RemoveWhere(*this, [&](const CExprListElem2& e) { return e.layer == layer && e.row == row && e.col == col; });
}

void CTableExprEngine::ClearArea(std::int32_t layer, std::int32_t r1, std::int32_t c1, std::int32_t r2,
                                 std::int32_t c2) {
  RemoveWhere(*this, [&](const CExprListElem2& e) {
    // Only the anchor is compared with the area. A matrix anchored in row 1 that reaches into an
    // area starting at row 2 stays.
    return e.layer == layer && e.row >= r1 && e.row <= r2 && e.col >= c1 && e.col <= c2;
  });
}

}  // namespace sw_expr
