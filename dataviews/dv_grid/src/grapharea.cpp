// The marker of a selected graph frame's data cells over the table view.
#include "dv_grid/grapharea.h"

#include <cstdlib>

#include "views/vgr.h"

namespace sw_dlg2 {

namespace {

// One axis of Resize: where the view starts and how long it is when the
// area's first element may have scrolled out before the first shown one.
void PlaceAxis(const sw_dlg::CElemSize& sizes, std::int32_t first, std::int32_t shown, std::int32_t origin,
               std::int32_t full, std::int32_t& at, std::int32_t& length) {
  const std::int32_t p = sizes.GetAbsPos(std::uint32_t(first), 0), q = sizes.GetAbsPos(std::uint32_t(shown), 0);
  if (first > shown) {
    at = origin + p - q;
    length = full;
  } else {
    at = origin;
    length = full - std::abs(p - q);
  }
}

// A one-pixel frame drawn one pixel inside the rectangle it marks.
void MarkFrame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t color) {
  if (w <= 2 || h <= 2) return;
  vgr::SetGCInkColor(color);
  vgr::Frame(x + 1, y + 1, w - 2, h - 2, 1);
}

}  // namespace

CGraphArea::CGraphArea() {
  view::CView::Init(vcore::TRect{});
  // The presses over the grips go to the table view under the marker.
  SetDisable(true);
  Options &= ~view::ofSelectable;
}

void CGraphArea::Init(vdata::CDataView* graphView, const vcore::TRect& rect, const gr_dta::TGraphArea& record,
                      const sw_dlg::CElemSize* columns, const sw_dlg::CElemSize* rows, std::int32_t width,
                      std::int32_t height) {
  view::CView::Init(rect);
  graph = graphView;
  area = record;
  colSize = columns;
  rowSize = rows;
  fullWidth = width;
  fullHeight = height;
}

bool CGraphArea::FirstRowIsLine() const { return area.labelsRead != 0 ? area.titleCol != 0 : area.titleRow != 0; }
bool CGraphArea::FirstColIsLine() const { return area.labelsRead != 0 ? area.titleRow != 0 : area.titleCol != 0; }

void CGraphArea::Resize(bool notify, vdata::TLogCoord first, std::int32_t x, std::int32_t y) {
  if (graph == nullptr || colSize == nullptr || rowSize == nullptr) return;
  if (notify) gr_dta::SendGraphEvent(graph, gr_dta::kEvGraphGetArea, &area, gr_dta::kGraphAreaBytes);
  fullWidth = colSize->GetAbsDist(std::uint32_t(area.firstCol), std::uint32_t(area.lastCol) + 1);
  fullHeight = rowSize->GetAbsDist(std::uint32_t(area.firstRow), std::uint32_t(area.lastRow) + 1);
  vcore::TRect r{};
  PlaceAxis(*colSize, area.firstCol, first.x, x, fullWidth, r.x, r.w);
  PlaceAxis(*rowSize, area.firstRow, first.y, y, fullHeight, r.y, r.h);
  NewRect(r);
}

void CGraphArea::CalcPointsRect(vcore::TRect& out, vdata::TLogCoord first, std::int32_t x, std::int32_t y) const {
  if (colSize == nullptr || rowSize == nullptr) return;
  out = {colSize->GetAbsPos(std::uint32_t(area.firstCol), 0) - colSize->GetAbsPos(std::uint32_t(first.x), 0) + x,
         rowSize->GetAbsPos(std::uint32_t(area.firstRow), 0) - rowSize->GetAbsPos(std::uint32_t(first.y), 0) + y,
         fullWidth, fullHeight};
  if (FirstRowIsLine()) {
    const std::int32_t t = rowSize->GetSize(std::uint32_t(area.firstRow));
    out.y += t;
    out.h -= t;
  }
  if (FirstColIsLine()) {
    const std::int32_t l = colSize->GetSize(std::uint32_t(area.firstCol));
    out.x += l;
    out.w -= l;
  }
}

void CGraphArea::PaintView() {
  if ((State & view::sfPrinting) != 0 || graph == nullptr || colSize == nullptr || rowSize == nullptr) return;
  const std::int32_t W = Rect.w, H = Rect.h;
  // The full area is anchored at the view's bottom-right corner.
  const std::int32_t fx = W - fullWidth, fy = H - fullHeight;
  const std::int32_t t = FirstRowIsLine() ? rowSize->GetSize(std::uint32_t(area.firstRow)) : 0;
  const std::int32_t l = FirstColIsLine() ? colSize->GetSize(std::uint32_t(area.firstCol)) : 0;
  const std::uint32_t mode = vgr::GetGCWriteMode();
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkWidth(1);
  vgr::SetGCSolidPaper(true);
  const bool inRows = area.labelsRead != 0;
  // The names line: the first row (series in columns) or the first column.
  if (area.titleRow != 0) {
    if (inRows) MarkFrame(fx, fy + t, l, fullHeight - t, kAreaNamesColor);
    else MarkFrame(fx + l, fy, fullWidth - l, t, kAreaNamesColor);
  }
  // The labels line: the first column (series in columns) or the first row.
  if (area.titleCol != 0) {
    if (inRows) MarkFrame(fx + l, fy, fullWidth - l, t, kAreaLabelsColor);
    else MarkFrame(fx, fy + t, l, fullHeight - t, kAreaLabelsColor);
  }
  MarkFrame(fx + l, fy + t, fullWidth - l, fullHeight - t, kAreaDataColor);
  vgr::SetGCPaperColor(kAreaDataColor);
  vgr::Rectangle(W - kAreaGrip, t + (H - t) / 2 - kAreaGrip / 2, kAreaGrip, kAreaGrip);
  vgr::Rectangle(W - kAreaGrip, H - kAreaGrip, kAreaGrip, kAreaGrip);
  vgr::Rectangle(l + (W - l) / 2 - kAreaGrip / 2, H - kAreaGrip, kAreaGrip, kAreaGrip);
  vgr::SetGCWriteMode(mode);
}

}  // namespace sw_dlg2
