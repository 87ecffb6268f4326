// The sheet's painting operations. The tables are not drawn yet: the view
// paints as the framework's node view does, and the selection painters
// that the selecting operations call leave the picture as it is.
#include "sheetlib/sheetview.h"

namespace sheetlib {

void CSheetView::PaintView() { view::CNodeView::PaintView(); }

void CSheetView::SetSelect(bool on) { view::CNodeView::SetSelect(on); }

void CSheetView::PaintTable(std::int32_t, std::int32_t&, CTableTreeElem*, qk::BOOLEAN) {}

void CSheetView::PaintRowHeader(CTableTreeElem*, qk::DWORD, const vcom::CRect&) {}

void CSheetView::PaintCell(qk::DWORD, qk::DWORD, qk::DWORD, const vcom::CRect&, qk::BOOLEAN) {}

void CSheetView::PaintNodeSymbol(qk::DWORD, qk::DWORD, qk::DWORD, const vcom::CRect&, qk::BOOLEAN) {}

void CSheetView::PaintSelRow(qk::DWORD, qk::BOOLEAN) {}

void CSheetView::PaintSelColumn(qk::DWORD, qk::BOOLEAN) {}

void CSheetView::PaintSelCell(qk::DWORD, qk::DWORD, qk::BOOLEAN) {}

void CNodeCellTreeElem::PaintSymbol(CSheetView*, qk::BOOLEAN) {}

}  // namespace sheetlib
