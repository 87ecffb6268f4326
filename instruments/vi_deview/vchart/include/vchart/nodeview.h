// Node views bound to a chart: a framework node view that keeps its chart,
// and its initialisation, which marks the chart as shown by a view.
//
// Ownership: the view points to its chart without owning it. Threads: GUI
// thread only. Errors: none; a null chart is kept as null and marks
// nothing.
#pragma once

#include "vchart/chart.h"
#include "views/vview.h"

namespace vchart {

// The chart's view flag set when a view is bound to it.
inline constexpr DWORD kChartViewBound = 0x1;

class CChartNodeView : public view::CNodeView {
 public:
  CChart* Chart = nullptr;
};

// Keeps the chart in the view, sets the chart's view flag and initialises
// the framework view with the rectangle.
void InitChartNodeView(CChartNodeView* view, const view::TRect& rect, CChart* chart);

}  // namespace vchart
