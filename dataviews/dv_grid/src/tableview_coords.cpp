// Columns and rows to view pixels, and the invalidation of a block of cells
// by those positions. The locked title columns (rows) TitleCol ...
// TitleCols - 1 are drawn first; the scrolled part starts at LogPos.
#include "dv_grid/tableview.h"

namespace dv_grid {

namespace {

// One axis: the grid line, then the locked titles or the scrolled part.
std::int32_t Position(const sw_dlg::CElemSize& sizes, std::int32_t index, std::int32_t gridWidth,
                      std::int32_t titleFirst, std::int32_t titleEnd, std::int32_t titleSize,
                      std::int32_t logPos) {
  if (titleEnd != 0 && index < titleEnd)
    return gridWidth + sizes.GetDist(std::uint32_t(titleFirst), std::uint32_t(index));
  return gridWidth + titleSize + sizes.GetDist(std::uint32_t(logPos), std::uint32_t(index));
}

}  // namespace

std::int32_t CTableView::GetXPos(std::int32_t col) {
  return Position(ColSize, col, VGridWidth, TitleCol, TitleCols, TitleWidth, LogPos.x);
}

std::int32_t CTableView::GetYPos(std::int32_t row) {
  return Position(RowSize, row, HGridWidth, TitleRow, TitleRows, TitleHeight, LogPos.y);
}

void CTableView::InvalidateItemsRect(std::int32_t layer, std::int32_t row1, std::int32_t col1, std::int32_t row2,
                                     std::int32_t col2) {
  if (layer != 0 && layer != ActualLayer) return;
  if (row1 < 0 || col1 < 0 || row2 < row1 || col2 < col1) return;
  const vcore::TRect rect{GetXPos(col1), GetYPos(row1), ColSize.GetAbsDist(std::uint32_t(col1), std::uint32_t(col2) + 1),
                          RowSize.GetAbsDist(std::uint32_t(row1), std::uint32_t(row2) + 1)};
  InvalidateRect(rect);
}

}  // namespace dv_grid
