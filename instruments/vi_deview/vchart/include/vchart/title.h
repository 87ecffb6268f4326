// The title view of a chart: up to three lines (the title, a second line
// and the active data group's name) in their own fonts and colours, on the
// title's paper with an optional frame, or transparent; it can size itself
// from its texts (NewRect with a width of 0).
//
// Ownership: the view points to its chart without owning it and owns its
// graphics context. Threads: GUI thread only. Errors: none; texts are cut
// at their capacities.
#pragma once

#include <cstdint>

#include "vchart/chart.h"
#include "views/vview.h"

namespace vchart {

class CChartTitleView : public view::CNodeView {
 public:
  CChartTitleView();

  // Keeps the chart, gives the view a context of its own and applies the
  // rectangle (NewRect).
  void Init(const view::TRect& rect, CChart* chart);
  void ReceiveEvent(vcore::TEvent* event) override;
  // A width of 0 sizes the view from its texts.
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  // The active group's title into the title's group line.
  virtual void RefreshGroupTitle();

  // The chart exists, its content shows the title and the title has text.
  bool IsShown() const;
  // The title's extent when it is shown, else 0 by 0.
  void GetExtent(INT& width, INT& height) const;

  CChart* Chart = nullptr;
  // One character a line when set; the library's own callers leave it off.
  std::uint8_t VerticalWriting = 0;
  // 0: mouse events stop at the title.
  std::uint8_t MouseEnabled = 1;
};

}  // namespace vchart
