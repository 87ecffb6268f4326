// The view of one Y axis: a strip beside the plot with the axis scale
// (ticks and number labels, linear or by decades), the limit marks, the
// axis line along the plot edge, the axis title with its units, and in
// browse mode one triangle per series at its value under the time cursor.
//
// Ownership: the view points to its chart and its axis without owning
// them; it owns its graphics context. The Y axes pane creates, places and
// ends these views. Threads: GUI thread only. Errors: none; a view without
// an axis paints nothing, labels are cut at 79 characters.
#pragma once

#include <cstdint>

#include "vchart/chart.h"
#include "views/vfontenum.h"
#include "views/vview.h"

namespace vchart {

// The view-state bit of the views of flagged axes.
inline constexpr std::uint32_t kFlaggedAxisView = 1u << 10;
// Tick lengths of the axis views.
inline constexpr INT kMajorTick = 6;
inline constexpr INT kMinorTick = 4;

class CAxisView;

// The working record of one paint of an axis view.
struct TAxisPaintState {
  CAxisView* View = nullptr;
  INT LabelWidth = 0;
  INT Low = 0;   // upper bound (vertical scale) or left bound of the free label room
  INT High = 0;  // lower or right bound
  vgr::TFontParams Font;
};

// The Y axes stand on the far side of the plot (right, or below).
bool AxesOnFarSide(const CChart* chart);

class CAxisView : public view::CView {
 public:
  CAxisView();

  void Init(const view::TRect& rect, CChart* chart, CAxis* axis);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  virtual void AxisHook1() {}
  virtual void AxisHook2() {}
  // Repaints the squares of the cursor marks of every series.
  void InvalidateCursorMarks();

  CChart* Chart = nullptr;
  CAxis* Axis = nullptr;
};

}  // namespace vchart
