// Node views bound to a chart.
#include "vchart/nodeview.h"

namespace vchart {

void InitChartNodeView(CChartNodeView* view, const view::TRect& rect, CChart* chart) {
  if (view == nullptr) return;
  view->Chart = chart;
  if (chart != nullptr) chart->ViewFlags |= kChartViewBound;
  view->view::CNodeView::Init(rect);
}

}  // namespace vchart
