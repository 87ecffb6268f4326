// The Y axes pane of a chart: the strip beside the plot holding one axis
// view for each Y axis, side by side or stacked in bands, and, when the
// axes side by side do not fit, the axis scroller: four icon buttons (to
// the first axis, one back, one on, to the last) that move the axis views
// through the strip.
//
// Offsets along the pane are x for a horizontal chart (the axes stand side
// by side in x, each the full height) and y for a vertical one.
//
// Ownership: the pane points to its chart and its receiver without owning
// them; it creates and ends the axis views (the axes point to them) and
// owns its scroller, made anew at every layout. The scroller points to
// the chart and to the pane and owns its eight icons (Done frees them).
// Threads: GUI thread only. Errors: none; a pane without a chart shows
// nothing, a scroller without a receiver takes no input.
#pragma once

#include <cstdint>

#include "vchart/chart.h"
#include "vchart/icons.h"
#include "vchart/plot.h"
#include "views/vview.h"

namespace vchart {

class CAxesPane;

class CAxisScroller : public view::CView {
 public:
  CAxisScroller();

  void Init(const view::TRect& rect, CChart* chart, CAxesPane* receiver);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void UpdateEnabled();
  void PressButton(INT button);
  void ReleaseButton(INT button);

  using TButton = TIconButton;
  static constexpr INT kButtons = 4;

  CChart* Chart = nullptr;
  CAxesPane* Receiver = nullptr;
  // The mouse cursor shown while the mouse moves over the scroller (a
  // stock cursor number; kNoMouseCode: the cursor is left as it is).
  static constexpr std::uint32_t kNoMouseCode = 0xFFFFFFFF;
  std::uint32_t MouseCode = kNoMouseCode;
  TButton Buttons[kButtons];
  vgr::TIcon Icons[kButtons] = {};
  vgr::TIcon GrayIcons[kButtons] = {};

 private:
  void SetPressed(INT button, bool on);
  INT ButtonAt(INT x, INT y) const;
  void Send(DWORD kind, DWORD command);
  bool Vertical() const;
  INT held_ = -1;  // the button the left mouse button went down on
};

class CAxesPane : public view::CNodeView {
 public:
  void Init(const view::TRect& rect, CChart* chart, view::CView* receiver);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  virtual void Relayout();
  virtual void AxesPaneHook() {}
  virtual void InvalidateAxisStrips();

  void BuildAxisViews();
  void Layout();
  INT ScrollerThickness();
  void UpdateScroller();
  INT FirstShownAxis();
  void InvalidatePane();
  void SendCursorCommand(bool on);
  void InvalidateCursorMarks();

  // The extent of all axis strips across the axes (their sum side by
  // side, their maximum stacked).
  INT TotalExtent() const;

  CChart* Chart = nullptr;
  view::CView* Receiver = nullptr;
  CAxisScroller* Scroller = nullptr;
  INT FirstAxis = 1;

 private:
  bool Vertical() const { return Chart != nullptr && Chart->Options.Orientation == kVertical; }
  bool Stacked() const { return Chart != nullptr && Chart->AxisStyle.Arrange == kAxesStacked; }
  bool Printing() const { return (State & view::sfPrinting) != 0; }
  INT Along() const { return Vertical() ? Rect.h : Rect.w; }
  view::TRect Limited(const view::TRect& rect) const;
  void DisposeView(CAxis* axis);
  void LayoutSideBySide(INT across, INT offset);
  void LayoutStacked(INT across);
  void Scroll(DWORD command);
};

}  // namespace vchart
