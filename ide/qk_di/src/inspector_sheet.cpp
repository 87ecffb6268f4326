// The current cell of the inspectors' sheets (qk_di/inspector_sheet.h).
#include "qk_di/inspector_sheet.h"

#include "dv_leaf/tables.h"
#include "views/vcont.h"
#include "views/vgr.h"

namespace qk_dicom {

namespace {

// The frame's width inside the cell, and the paper whose exclusive-or
// turns white into black and back.
constexpr std::int32_t kFrameWidth = 2;
constexpr vgr::TColor kInvertPaper = 0xFFFFFF;

}  // namespace

void CInspectorSheet::ShowCellEditor(qk::DWORD row, qk::DWORD position) {
  const view::CView* before = cellEditor;
  dv_leaf::CSheetDataView::ShowCellEditor(row, position);
  if (cellEditor == nullptr || cellEditor == before) return;
  if (vcont::CEditBox* box = vcont::FirstEditBox(cellEditor)) box->SelectText(0, std::uint32_t(box->Text().size()));
}

void CInspectorSheet::PaintSelCell(qk::DWORD row, qk::DWORD position, bool) {
  if (currentTable == nullptr) return;
  const dv_leaf::CColumnListElem* c = ColumnAt(position);
  if (c == nullptr) return;
  const std::int32_t x = c->x - dv_leaf::kLogUnit * LogPos.x, y = (std::int32_t(row) - LogPos.y - 1) * rowHeight;
  const std::int32_t w = c->width, h = rowHeight;
  if (w <= 2 * kFrameWidth || h <= 2 * kFrameWidth) return;
  // The frame in a copy of the sheet's context, set back afterwards.
  vgr::TGContext* sheet = vgr::GetPGraphicsContext();
  vgr::TGContext frame = *sheet;
  frame.WriteMode = vgr::wmXor;
  frame.PaperMode = vgr::pmSolid;
  frame.PaperColor = kInvertPaper;
  vgr::SetGContext(&frame);
  vgr::Rectangle(x, y, w, kFrameWidth);
  vgr::Rectangle(x, y + h - kFrameWidth, w, kFrameWidth);
  vgr::Rectangle(x, y + kFrameWidth, kFrameWidth, h - 2 * kFrameWidth);
  vgr::Rectangle(x + w - kFrameWidth, y + kFrameWidth, kFrameWidth, h - 2 * kFrameWidth);
  vgr::SetGContext(sheet);
}

}  // namespace qk_dicom
