// The plot area of a chart panel: one plot view for all series, or one
// per Y axis in bands separated by 2-pixel gaps; the positions of the
// buffered samples in pixels; the time cursor's line, its drag with the
// mouse and its jump to the nearest sample; the time shift of the window.
//
// Bands (one plot per axis, n views): b = (extent - 2n + 2) / n. A
// horizontal chart stacks them from the top, y advancing by b + 2, the
// last taking the rest; a vertical one places the first axis's band at
// the right edge and each next one b + 2 further left, the last reaching
// x = 0.
//
// The cursor line lies at the cursor pixel L along the time axis, or at
// extent - L when the axis is reversed. A left press with the cursor
// shown drags it: the area holds the mouse and takes its input in a loop
// of its own (no other chart operation runs until the release), keeping
// the line inside [0, extent); a press farther than 3 pixels from the line
// first jumps the cursor to the nearest buffered sample. While dragging,
// a value tip beside the line shows the series whose value at the cursor
// lies within 5 pixels of the pointer, kept inside the screen.
//
// Ownership: the area points to its chart without owning it and owns its
// plot views (made by Rebuild, ended by Done). Threads: GUI thread only.
// Errors: none; without a chart or plot views the operations do nothing
// and the time queries answer false.
#pragma once

#include <cstdint>
#include <vector>

#include "vchart/chart.h"
#include "vchart/plot.h"
#include "vchart/values.h"
#include "views/vcont.h"

namespace vchart {

// Bits of the chart's container set (CChart::ViewFlags): which chart
// containers exist, so that each knows whether it is the outermost.
inline constexpr DWORD kContainerPlotArea = 0x2;
inline constexpr DWORD kContainerPanel = 0x4;
inline constexpr DWORD kContainerWindow = 0x8;
// Browse bits (TBrowseState::CursorFlags) beside kCursorShown.
inline constexpr DWORD kBrowseScrolledAway = 0x2;
inline constexpr DWORD kBrowseRequestPending = 0x4;
// The command the outermost container sends the chart's owner when a new
// geometry needs the data reloaded.
inline constexpr DWORD kCmdNeedsData = 2102;
// The command a cursor drag sends the axis views first.
inline constexpr DWORD kCmdCursorDrag = 2004;
// Gap between plot bands, and the cursor line's reach for the mouse.
inline constexpr INT kPlotGap = 2;
inline constexpr INT kCursorGrip = 3;
inline constexpr INT kSeriesNear = 5;

class CPlotArea : public view::CDBNodeView {
 public:
  void Init(const view::TRect& rect, CChart* chart);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;

  void AssignAxes();
  void Rebuild();
  void UpdateExtent();
  // Hook2 of every plot view.
  void NotifyViews();
  // The first plot view's label (null without a view).
  CLabelView* ShowLabel(DWORD length, const char* text);
  void HideLabel(CLabelView*& label);
  void SetDataRange(double first, DWORD firstCount, double last, DWORD lastCount);
  void Repaint();
  void ReassignAxes() { AssignAxes(); }
  void ToggleOrientation();
  // Seams for the viewers' own plot areas; the chart's do nothing.
  virtual void Hook3() {}
  virtual void Hook4() {}
  void InvalidatePlot(INT index);
  bool EarliestTime(double& date);
  bool LatestTime(double& date);
  bool PrevTime(double& date);
  bool NextTime(double& date);
  void InvalidateTimeRange(double t1, double t2);
  // The strip of the area a time range covers, from one pixel before its
  // start (never before the window start) to one past its end; FALSE when
  // it is empty.
  bool TimeRangeRect(double t1, double t2, view::TRect& strip) const;
  void InvalidateGaps();
  bool SetChartType(DWORD type);
  void SetCursorShown(bool shown);
  void InvalidateCursorLine();
  void HideCursorLine();
  void ShowCursorLine();
  // The hover over the cursor line and the press that drags it, in the
  // area's coordinates (its plot views hand their mouse input here); TRUE
  // when taken.
  bool TakeMouse(vcore::TEvent* event);

  // Moves the window to include x seconds past its end (x >= 0) or before
  // its start; shift moves the sample positions by the pixels scrolled,
  // else they are recomputed from the times.
  void ShiftTime(double seconds, bool shift);
  // The cursor to the buffered sample nearest to coordinate p (the area's).
  void JumpCursorTo(INT p);
  // Positions of every sample of every view: all four, time only, value
  // only (nothing while the chart is not running).
  void UpdateAllPositions();
  void UpdateTimePositions();
  void UpdateValuePositions();
  // Every sample's time position moved by delta pixels (nothing while the
  // chart is not running).
  void ShiftPositions(INT delta);

  // The band rectangles of n views in an area of w x h.
  static std::vector<view::TRect> Bands(INT n, INT w, INT h, bool vertical);
  // The extent along the time axis and across it.
  INT TimeExtent() const;
  // The cursor line's coordinate in the area (mirrored for a reversed axis).
  INT CursorLine() const;
  bool Outermost() const;

  CChart* Chart = nullptr;
  std::vector<CPlotView*> Views;

 private:
  void DisposeViews();
  void PlaceViews();
  void Drag(vcore::TEvent* event);
  // The tip for the pointer of the event (the area's coordinates): made on
  // first need, hidden when no series is near; while shown it follows the
  // pointer in a loop of its own. TRUE when the event that ended that loop
  // is left in `event` for the drag; `ended` when the input ended.
  bool ShowValueTip(CCursorTip*& tip, vcore::TEvent& event, bool& ended);
  // The mouse's shape over the cursor line and during its drag.
  void ShowCursorMouse() const;
  bool PlaceValueBox(CCursorTip*& tip, CSeries* series, INT x, INT y);
  CPlotView* ViewAt(INT x, INT y) const;
  INT Unmirror(INT p) const;
};

// The next input of a view that holds the mouse in a loop of its own
// (after BeginCaptureMouse and view::QueueCapturedInput): events for other
// targets are handed to them on the way, and its keys, which such a loop
// has no use for, go back to the window once the capture ends
// (view::GiveBackKey); FALSE when the loop must end (the application
// ends).
bool NextHeldEvent(view::CView& holder, vcore::TEvent& event);

// The strip of w x h that a time range covers (see CPlotArea::TimeRangeRect).
bool TimeRangeStrip(const CChart& chart, INT w, INT h, double t1, double t2, view::TRect& strip);

// The data-state bit of a chart whose buffered samples no longer fit the
// geometry.
inline constexpr DWORD kNeedsData = 0x1;

// Applies the extent rule after a resize from extent `before` to `after`
// along time (and `acrossChanged`): sets the needs-data bit and, from the
// outermost container (sender), sends kCmdNeedsData to the owner when
// samples merge or the extent shrank; else recomputes every sample
// position when the extent grew, the value positions when only the other
// dimension changed. TRUE when data is needed.
bool ApplyExtentChange(CChart& chart, view::CView* sender, INT before, INT after, bool acrossChanged,
                       bool outermost);
// The time positions, the value positions or both of every visible
// series' samples (nothing while the chart is not running).
void UpdateSamplePositions(CChart& chart, bool time, bool values);

}  // namespace vchart
