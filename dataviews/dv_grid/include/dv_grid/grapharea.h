// The marker of a selected graph frame's data cells: a view lying over
// the graph's cell range in the table view that outlines the line of
// series names (red), the line of category labels (green) and the data
// cells (blue), with the three grips the range is stretched by. The table
// view makes it when a graph frame of the shown layer is selected, moves
// it with Resize when the table scrolls or sizes change, and ends it when
// the frame is deselected; the table instrument calls Resize too.
//
// Ownership: the marker points at the graph DataView and at the table's
// column and row sizes, all owned by the table view that owns the marker.
// Threads: the table view's (GUI). Errors: none; without a graph Resize
// does nothing.
#pragma once

#include <cstdint>

#include "dv_grid/frames.h"
#include "dv_grid/sizes.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vview.h"

namespace sw_dlg2 {

// The outline colours (blue * 65536 + green * 256 + red).
inline constexpr std::uint32_t kAreaNamesColor = 0x0000FF;
inline constexpr std::uint32_t kAreaLabelsColor = 0x00FF00;
inline constexpr std::uint32_t kAreaDataColor = 0xFF0000;
inline constexpr std::int32_t kAreaGrip = 8;

class CGraphArea : public view::CView {
 public:
  CGraphArea();
  using view::CView::Init;
  // Keeps everything and takes the rectangle.
  void Init(vdata::CDataView* graphView, const vcore::TRect& rect, const gr_dta::TGraphArea& record,
            const sw_dlg::CElemSize* columns, const sw_dlg::CElemSize* rows, std::int32_t width,
            std::int32_t height);
  // The rectangle for the table's scroll position (first: the first shown
  // column and row, drawn at x, y); with notify the graph refreshes the
  // record first (event 1004).
  void Resize(bool notify, vdata::TLogCoord first, std::int32_t x, std::int32_t y);
  // The data cells alone (without the names and labels lines), in the
  // same coordinates.
  void CalcPointsRect(vcore::TRect& out, vdata::TLogCoord first, std::int32_t x, std::int32_t y) const;
  void PaintView() override;

  // Whether the area's first row (column) is a names or labels line.
  bool FirstRowIsLine() const;
  bool FirstColIsLine() const;

  vdata::CDataView* graph = nullptr;
  gr_dta::TGraphArea area{};
  const sw_dlg::CElemSize* colSize = nullptr;
  const sw_dlg::CElemSize* rowSize = nullptr;
  std::int32_t fullWidth = 0, fullHeight = 0;
};

}  // namespace sw_dlg2
