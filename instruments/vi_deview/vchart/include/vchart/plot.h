// The plot view of a chart: the series drawn against the time axis and one
// Y axis, over the background band, the time and value grids and the limit
// lines, with the browse cursor on top; a chart that is not running shows
// three preview curves instead. Also the line operations the other chart
// views share (DrawLine).
//
// Painting covers only the clip extent along time: the background, the
// time grid cells and the samples follow the clip, and the samples are
// found by the buffers' pixel search. ScrollPlot moves what is painted and
// lets the framework paint the uncovered strip.
//
// Ownership: the view points to its chart and its Y axis without owning
// them; a plot without an axis skips the value grid and the limits (the
// preview adopts the chart's main axis). Threads: GUI thread only. Errors:
// none; a missing chart paints nothing, drawing outside the view is
// clipped by the framework.
#pragma once

#include <cstdint>

#include "vchart/chart.h"
#include "vchart/label.h"
#include "views/vview.h"

namespace vchart {

// The marker margins of the marker chart types and of the others.
inline constexpr INT kMarkerMargin = 11;
inline constexpr INT kPlainMargin = 6;
// Chart types.
inline constexpr DWORD kChartLine = 0;
inline constexpr DWORD kChartMarker = 1;
inline constexpr DWORD kChartLineMarker = 2;
inline constexpr DWORD kChartStairs = 3;
// Gap styles and gap mark styles of the chart options.
inline constexpr DWORD kGapMarks = 1;
inline constexpr DWORD kGapJoined = 2;
inline constexpr DWORD kGapMarkCrossCircle = 1;
inline constexpr DWORD kGapMarkCircle = 2;
inline constexpr DWORD kGapMarkDisc = 3;
inline constexpr DWORD kGapMarkCross = 4;
// Axes arrangement of the Y-axis style.
inline constexpr DWORD kAxesSideBySide = 0;
inline constexpr DWORD kAxesStacked = 1;

class CPlotView;

// The working record of one paint.
struct TPlotPaintState {
  CPlotView* View = nullptr;
  INT Margin = kPlainMargin;
  INT Start = 0;
  INT End = 0;
  INT SeriesIndex = 0;
  CSeries* Series = nullptr;
  INT First = 0;
  INT Last = 0;
  INT SavedCursor = -1;
  INT Origin = 0;
  INT X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// x + 0.5 truncated toward zero: the pixel of a value offset.
inline INT RoundHalf(double x) { return INT(x + 0.5); }

// A line from (x1, y1) to (x2, y2) in write mode 4 with the ink given;
// printing converts display points to device pixels first.
void DrawLine(INT x1, INT y1, INT x2, INT y2, DWORD style, vgr::TColor colour, bool printing);

class CPlotView : public view::CNodeView {
 public:
  CPlotView(CChart* chart, CAxis* axis) : Chart(chart), Axis(axis) {}

  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // Inside a plot area only the placement; a plot view on its own applies
  // the extent rule to its size (ApplyExtentChange, as the outermost
  // container) and follows a shown cursor.
  void NewRect(const view::TRect& rect) override;

  // Seams for the viewers' own plot views; the chart's do nothing. The
  // plot area calls Hook2 of every view when the chart's appearance
  // changed (CPlotArea::NotifyViews).
  virtual void Hook1() {}
  virtual void Hook2() {}
  virtual void Hook3() {}
  virtual void Hook4() {}

  // The first Y axis of the chart (the main axis without a list), scaled
  // across the view.
  void BindAxis();
  // A label centred in the view, made, shown and given back; HideLabel
  // ends it and clears the reference.
  CLabelView* ShowLabel(DWORD length, const char* text);
  static void HideLabel(CLabelView*& label);
  // The strip of a time range, from one pixel before its start (never
  // before the window start), invalidated.
  void InvalidateTimeRange(double t1, double t2);
  void SetDataRange(double first, DWORD firstCount, double last, DWORD lastCount);
  void Repaint();
  // FALSE above stairs (3) or for the current type.
  bool SetChartType(DWORD type);
  void ToggleOrientation();

  // Shifts the painted plot by delta pixels along time (negative: the
  // curves move back) and redraws the two end borders; the framework
  // paints the uncovered strip.
  void ScrollPlot(INT delta);
  void PaintBorder();
  // Every series of the plot to its first or to its newest sample.
  void RewindSeries();
  void ForwardSeries();
  // The series of the view's axis whose cursor value lies nearest to the
  // coordinate p across time, within kNearPixels; FALSE when none.
  bool FindSeriesNear(INT p, CSeries*& series, INT& position) const;
  static constexpr INT kNearPixels = 5;

  CChart* Chart = nullptr;
  CAxis* Axis = nullptr;

 private:
  friend struct TPlotPainter;
  bool Printing() const { return (State & view::sfPrinting) != 0; }
};

}  // namespace vchart
