// The time axis view of a chart: the strip along the plot with the times
// and dates of the window's two ends, the labels and ticks of the grid
// lines, the axis line at the plot edge and the axis title; in browse mode
// it holds the cursor time box, a framed note with the date and time of the
// browse cursor. Also the time texts the chart views share (TimeText).
//
// Texts show local time: the chart's time-zone bias is taken off before
// formatting with the time axis's masks (CChart::ZoneBias).
//
// Ownership: the views point to their chart and the receiver without
// owning them; the axis view owns its cursor time box (command 2002 or
// Done ends it) and each view its graphics context. Threads: GUI thread
// only. Errors: none; a view without a chart paints nothing, texts are cut
// at their capacities.
#pragma once

#include <cstdint>

#include "vchart/chart.h"
#include "views/vview.h"

namespace vchart {

// The sample date the cursor time box is measured with (31 December 2000).
inline constexpr double kTimeBoxSampleDate = 2451909.5;
// The time axis's fourth content bit: dates at the grid lines too.
inline constexpr DWORD kTimeContentStampDate = 0x8;
// Ticks of the time axis view.
inline constexpr INT kTimeTick = 6;

// The date (date true) or the time of jd by a picture (an empty one gives
// the default form), local time by the chart's zone; an empty text when
// it does not fit.
void ChartTimeText(const CChart& chart, const char (&picture)[256], double jd, bool date, DWORD high, char* text);
// The same by the time axis's date or time mask.
void TimeText(const CChart& chart, double jd, bool date, DWORD high, char* text);

class CCursorTimeBox : public view::CView {
 public:
  CCursorTimeBox();
  // Keeps the chart and sizes the box for one line (the date, " - ", the
  // time) when two do not fit the available height, centred in the area.
  void Init(INT availableW, INT availableH, CChart* chart);
  void PaintView() override;

  CChart* Chart = nullptr;
  std::uint8_t TwoLines = 1;
};

class CTimeAxisView : public view::CNodeView {
 public:
  CTimeAxisView();

  void Init(const view::TRect& rect, CChart* chart, view::CView* receiver, std::uint8_t byte);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  virtual void TimeAxisHook1() {}
  virtual void TimeAxisHook2() {}

  void ShowCursorBox(bool on);
  void RepaintCursorBox();

  CChart* Chart = nullptr;
  view::CView* Receiver = nullptr;
  std::uint8_t Byte = 1;
  CCursorTimeBox* Box = nullptr;
  // The free ends of the last paint: after the left labels, before the right ones.
  INT LeftExtent = 0;
  INT RightExtent = 0;
  // The window the last paint showed.
  double PaintedStart = 0;
  double PaintedEnd = 0;

 private:
  void LayoutAxis();
};

}  // namespace vchart
