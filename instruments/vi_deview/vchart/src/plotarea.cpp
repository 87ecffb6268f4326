// The plot area: its plot views and their bands, axis assignment, sample
// positions, time-range invalidation, the cursor line with its drag and
// jump, and the window's time shift.
#include "vchart/plotarea.h"

#include <algorithm>
#include <cstdlib>

#include "vchart/commands.h"
#include "vchart/measure.h"
#include "vchart/window.h"
#include "vchtool/chtool.h"
#include "views/vcore.h"
#include "views/vscreen.h"

namespace vchart {

namespace {

// Cuts the area into one band per stacked axis, or a single band otherwise, and puts a plot view
// in each. The chart object is the shared state: views, axes, series and cursor are reached
// through it, and a null chart turns most operations into no-ops. Rebuild creates the views, while
// NewRect keeps them and moves them to new bands before sample pixels are recomputed or new data
// is asked for. Pixels along the time axis exist in two forms, the axis position held in
// CursorPixel and the position on screen, and Unmirror converts between them. A mouse press enters
// through ReceiveEvent and TakeMouse and stays inside Drag until the button is released.
constexpr double kSecondsPerDayShift = 86400.0;
constexpr double kMsPerSecondShift = 1000.0;

bool Vertical(const CChart& chart) { return chart.Options.Orientation == kVertical; }
bool Reversed(const CChart& chart) { return chart.TimeAxis.Begin == 1; }
bool OnePlotPerAxis(const CChart& chart) { return chart.AxisStyle.Arrange == kAxesStacked; }

INT AxisCount(const CChart& chart) { return chart.Axes != nullptr ? INT(chart.Axes->count) : 0; }

// Walks the list from its head, so the cost grows with i. An index past the end yields null. The
// cast relies on the list holding nothing but CAxis elements.
CAxis* AxisAt(const CChart& chart, INT i) {
  if (chart.Axes == nullptr) return nullptr;
  vlist::CListElem* e = chart.Axes->first;
  for (INT k = 0; e != nullptr && k < i; ++k) e = e->next;
  return static_cast<CAxis*>(e);
}

// Hidden and empty series are skipped here, so the callbacks may read At(0) and At(LastIndex)
// without testing first.
template <class F>
void EachVisible(CChart& chart, F f) {
  if (chart.Series == nullptr) return;
  for (vlist::CListElem* e = chart.Series->first; e != nullptr; e = e->next) {
    CSeries* s = SeriesOf(e);
    if (s->Visible != 0 && !s->Empty()) f(*s);
  }
}

// A series without a value axis gets pixel 0 for each of its values.
INT Pixel(const CSeries& s, double value) { return s.YAxis != nullptr ? s.YAxis->ValueToPos(value) : 0; }

}  // namespace

// Runs a nested event loop for a view that holds the mouse. Events for other views are delivered
// to them on the way, so their handlers run while the caller waits. Keys aimed at the holder are
// given back instead of returned. False means that waiting failed or the program is terminating,
// and the caller must then leave its own loop.
bool NextHeldEvent(view::CView& holder, vcore::TEvent& event) {
  for (;;) {
    if (!holder.WaitForEvent(event) || view::Terminating()) return false;
    if (event.Target == &holder) {
      if (!(event.Kind & vcore::evKeyboard)) return true;
      view::GiveBackKey(event);
      continue;
    }
    if (event.Target != nullptr) event.Target->ReceiveEvent(&event);
  }
}

// Returns true when the present samples no longer suit the new length and data has to be fetched;
// pixel positions are then left as they are. Going from 400 to 300 pixels needs data, and so does
// a change in either direction once a series holds merged samples. Going from 300 to 400 unmerged
// just recomputes positions.
bool ApplyExtentChange(CChart& chart, view::CView* sender, INT before, INT after, bool acrossChanged,
                       bool outermost) {
  if (before != after) {
    const bool merged = chart.Series != nullptr && chart.Series->AnyMerged();
    if (merged || after < before) {
      chart.DataState |= kNeedsData;
      // The command goes out from the outermost container alone. Otherwise the flag and the return
      // value are what tells the caller.
      if (outermost) SendChartCommand(chart.Owner, vcore::evCommand, kCmdNeedsData, sender);
      return true;
    }
    UpdateSamplePositions(chart, true, true);
  } else if (acrossChanged) {
    // The length in time is unchanged here, so X stays valid and only the value pixels are
    // recomputed.
    UpdateSamplePositions(chart, false, true);
  }
  return false;
}

// Does nothing while the chart is not running. The two switches let a time scroll skip the value
// axis and a value change skip the time axis.
void UpdateSamplePositions(CChart& chart, bool time, bool values) {
  if (chart.Running == 0) return;
  const CTimeAxis& ta = chart.TimeAxis;
  EachVisible(chart, [&](CSeries& s) {
    for (INT i = 0; i <= s.LastIndex; ++i) {
      TSample& m = s.At(i);
      if (time) m.X = ta.TimeToPos(m.Start.JulianDate);
      if (values) {
        // A sample made of several values is drawn at its mean: Sum 12 with Count 4 gives 3.
        // Testing for Count below 2 also keeps a zero count out of the division.
        m.Y = Pixel(s, m.Count < 2 ? m.Value : m.Sum / m.Count);
        m.LowY = Pixel(s, m.Minimum);
        m.HighY = Pixel(s, m.Maximum);
      }
    }
  });
}

// Rebuild has to come last, because it cuts the bands from Rect and registers the new views in
// this node.
void CPlotArea::Init(const view::TRect& rect, CChart* chart) {
  Chart = chart;
  if (Chart != nullptr) Chart->ViewFlags |= kContainerPlotArea;
  view::CDBNodeView::Init(rect);
  Rebuild();
}

void CPlotArea::Done() {
  DisposeViews();
  view::CDBNodeView::Done();
}

// The area owns its views. Done runs before delete, and clearing the list keeps a later call from
// touching the freed pointers.
void CPlotArea::DisposeViews() {
  for (CPlotView* v : Views) {
    v->Done();
    delete v;
  }
  Views.clear();
}

bool CPlotArea::Outermost() const {
  return Chart != nullptr && (Chart->ViewFlags & (kContainerPanel | kContainerWindow)) == 0;
}

// Length along the time axis: the height when the chart is vertical, otherwise the width.
INT CPlotArea::TimeExtent() const { return Chart != nullptr && Vertical(*Chart) ? Rect.h : Rect.w; }

// Divides w by h into n bands with a gap between neighbours; sizes never drop below 1. The last
// band takes the rounding remainder. With a gap of 1, n 3 and h 304, the horizontal layout gives
// heights 100, 100 and 102 at y 0, 101 and 202.
std::vector<view::TRect> CPlotArea::Bands(INT n, INT w, INT h, bool vertical) {
  std::vector<view::TRect> out;
  if (n <= 1) {
    out.push_back({0, 0, std::max(w, 1), std::max(h, 1)});
    return out;
  }
  if (!vertical) {
    // n bands have n - 1 gaps between them, hence one gap is added back before dividing.
    const INT b = (h - kPlotGap * n + kPlotGap) / n;
    INT y = 0;
    for (INT i = 0; i < n; ++i) {
      const INT height = i == n - 1 ? h - y : b;
      out.push_back({0, y, std::max(w, 1), std::max(height, 1)});
      y += b + kPlotGap;
    }
    return out;
  }
  const INT b = (w - kPlotGap * n + kPlotGap) / n;
  // Vertical charts are filled from right to left, so band 0 is the rightmost. With a gap of 1, n
  // 3 and w 304, the bands start at x 204, 103 and 0, and the last is 102 wide.
  INT x = w - b;
  for (INT i = 0; i < n; ++i) {
    if (i == n - 1) {
      const INT right = i == 0 ? w : out.back().x;
      out.push_back({0, 0, std::max(right - kPlotGap * (i > 0 ? 1 : 0), 1), std::max(h, 1)});
    } else {
      out.push_back({x, 0, std::max(b, 1), std::max(h, 1)});
      x -= b + kPlotGap;
    }
  }
  return out;
}

// Moves the existing views and never changes their number. After a change in the number of stacked
// axes, Rebuild is needed instead.
void CPlotArea::PlaceViews() {
  if (Chart == nullptr) return;
  const std::vector<view::TRect> bands = Bands(INT(Views.size()), Rect.w, Rect.h, Vertical(*Chart));
  for (std::size_t i = 0; i < Views.size() && i < bands.size(); ++i) Views[i]->NewRect(bands[i]);
}

// Stacked axes are paired with views by index. In the other arrangements there is one view, and it
// takes the axis nearest to it.
void CPlotArea::AssignAxes() {
  if (Chart == nullptr || Views.empty()) return;
  const INT n = AxisCount(*Chart);
  if (n == 0) {
    Views[0]->Axis = Chart->MainAxis;
  } else if (OnePlotPerAxis(*Chart)) {
    for (std::size_t i = 0; i < Views.size(); ++i) Views[i]->Axis = AxisAt(*Chart, INT(i));
  } else {
    // The axis beside the plot: the first visible one on the right, the
    // last visible one on the left.
    const bool right = Chart->AxisStyle.Position == 1;
    CAxis* chosen = nullptr;
    // Searches outward from the plot. With axes A hidden, B and C visible, the right side picks B
    // and the left side picks C.
    for (INT i = 0; i < n; ++i) {
      CAxis* a = AxisAt(*Chart, right ? i : n - 1 - i);
      if (a->Visible != 0) {
        chosen = a;
        break;
      }
    }
    // With no visible axis the search falls back to the one it looked at first, so the plot still
    // has a scale.
    if (chosen == nullptr) chosen = AxisAt(*Chart, right ? 0 : n - 1);
    Views[0]->Axis = chosen != nullptr ? chosen : Chart->MainAxis;
  }
}

void CPlotArea::Rebuild() {
  DisposeViews();
  if (Chart == nullptr) return;
  // Stacked mode without axes still gets one view, which AssignAxes then gives the main axis.
  const INT n = OnePlotPerAxis(*Chart) ? std::max(AxisCount(*Chart), 1) : 1;
  const std::vector<view::TRect> bands = Bands(n, Rect.w, Rect.h, Vertical(*Chart));
  for (INT i = 0; i < n; ++i) {
    auto* v = new CPlotView(Chart, nullptr);
    v->Init(bands[std::size_t(i)]);
    Chart->ViewFlags |= kChartViewBound;
    Views.push_back(v);
  }
  // Registered first in reverse, so that the views keep the list's order.
  for (auto it = Views.rbegin(); it != Views.rend(); ++it) RegisterFirst(*it);
  // Axes are assigned before the cursor is set and the views are shown, so neither step meets a
  // view without its axis assignment.
  AssignAxes();
  if (Chart->BrowseMode != 0) Chart->SetCursor(Chart->Browse.CursorDate);
  for (CPlotView* v : Views) v->Show();
}

// Publishes the present length to the chart without moving views or recomputing samples.
void CPlotArea::UpdateExtent() {
  if (Chart == nullptr) return;
  Chart->PlotExtent = TimeExtent();
  AssignAxes();
}

void CPlotArea::NewRect(const view::TRect& rect) {
  if (Chart == nullptr) {
    view::CDBNodeView::NewRect(rect);
    return;
  }
  const bool outermost = Outermost();
  // Cleared at the start, since ApplyExtentChange below raises it again if the new size calls for
  // data.
  if (outermost) Chart->DataState &= ~kNeedsData;
  // Both old sizes must be read before the base class call replaces Rect.
  const INT beforeAlong = TimeExtent();
  const INT beforeAcross = Vertical(*Chart) ? Rect.w : Rect.h;
  view::CDBNodeView::NewRect(rect);
  PlaceViews();
  AssignAxes();
  // The chart gets the new length before the samples are recomputed, so code reached from there
  // sees the current size.
  Chart->PlotExtent = TimeExtent();
  if (Chart->Series != nullptr) Chart->Series->SeekAll(Chart->TimeAxis.Start.JulianDate);
  // Inside a panel this step is left out: no data is requested and no positions are recomputed
  // here.
  if ((Chart->ViewFlags & kContainerPanel) == 0) {
    const INT across = Vertical(*Chart) ? Rect.w : Rect.h;
    ApplyExtentChange(*Chart, this, beforeAlong, TimeExtent(), across != beforeAcross, outermost);
  }
  // The date stays valid across a resize while the old pixel does not, so the cursor is placed
  // again from the date.
  if (Chart->BrowseMode != 0) Chart->SetCursor(Chart->Browse.CursorDate);
}

void CPlotArea::PaintView() {
  if (Chart == nullptr || Views.size() < 2 || !OnePlotPerAxis(*Chart)) return;
  const vgr::TColor paper = Chart->BlinkState != 0 ? Chart->Options.BlinkColor : Chart->Options.BackgroundColor;
  vgr::SetGCPaperColor(paper);
  // Paints just the gaps. The loop stops before the last view because a gap follows each view but
  // that one: below it in a horizontal chart, to its left in a vertical one, where views run from
  // right to left.
  for (std::size_t i = 0; i + 1 < Views.size(); ++i) {
    const view::TRect& a = Views[i]->Rect;
    if (Vertical(*Chart))
      vgr::BoxFill(a.x - kPlotGap, 0, kPlotGap, Rect.h, false);
    else
      vgr::BoxFill(0, a.y + a.h, Rect.w, kPlotGap, false);
  }
}

// Uses the same rectangles as PaintView, so a change to the gap geometry belongs in both.
void CPlotArea::InvalidateGaps() {
  if (Chart == nullptr || Views.size() < 2 || !OnePlotPerAxis(*Chart)) return;
  for (std::size_t i = 0; i + 1 < Views.size(); ++i) {
    const view::TRect& a = Views[i]->Rect;
    InvalidateRect(Vertical(*Chart) ? view::TRect{a.x - kPlotGap, 0, kPlotGap, Rect.h}
                                    : view::TRect{0, a.y + a.h, Rect.w, kPlotGap});
  }
}

void CPlotArea::InvalidatePlot(INT index) {
  if (index >= 0 && std::size_t(index) < Views.size()) Views[std::size_t(index)]->InvalidateView();
}

// Looks at the first sample of each visible series, which relies on samples being in ascending
// time order. When false is returned, date is untouched.
bool CPlotArea::EarliestTime(double& date) {
  bool any = false;
  if (Chart == nullptr) return false;
  EachVisible(*Chart, [&](CSeries& s) {
    const double t = s.At(0).Start.JulianDate;
    if (!any || t < date) date = t;
    any = true;
  });
  return any;
}

// Counterpart of EarliestTime that reads the last sample of each series.
bool CPlotArea::LatestTime(double& date) {
  bool any = false;
  if (Chart == nullptr) return false;
  EachVisible(*Chart, [&](CSeries& s) {
    const double t = s.At(s.LastIndex).Start.JulianDate;
    if (!any || t > date) date = t;
    any = true;
  });
  return any;
}

// Takes date as input and replaces it with the closest sample time strictly before it. With series
// at 1, 4, 7 and at 2, 5, a date of 5 becomes 4. If no sample is earlier, it returns false and
// leaves date alone.
bool CPlotArea::PrevTime(double& date) {
  if (Chart == nullptr) return false;
  // The starting date is copied because date itself is overwritten while further series are still
  // being compared.
  const double limit = date;
  bool any = false;
  EachVisible(*Chart, [&](CSeries& s) {
    for (INT i = s.LastIndex; i >= 0; --i) {
      const double t = s.At(i).Start.JulianDate;
      if (t < limit) {
        if (!any || t > date) date = t;
        any = true;
        break;
      }
    }
  });
  return any;
}

// Mirror of PrevTime, searching forward: with the same two series, a date of 5 becomes 7.
bool CPlotArea::NextTime(double& date) {
  if (Chart == nullptr) return false;
  const double limit = date;
  bool any = false;
  EachVisible(*Chart, [&](CSeries& s) {
    for (INT i = 0; i <= s.LastIndex; ++i) {
      const double t = s.At(i).Start.JulianDate;
      if (t > limit) {
        if (!any || t < date) date = t;
        any = true;
        break;
      }
    }
  });
  return any;
}

// Turns a time range into a rectangle across the whole plot, widened by one pixel on both sides.
// For positions 20 to 30 in an extent of 100, the strip is 12 long and starts at 19, or at 69 when
// the axis is reversed. False means there is nothing to show.
bool TimeRangeStrip(const CChart& chart, INT w, INT h, double t1, double t2, view::TRect& strip) {
  const CTimeAxis& ta = chart.TimeAxis;
  const INT from = ta.TimeToPos(std::max(t1, ta.Start.JulianDate)) - 1;
  const INT to = ta.TimeToPos(t2) + 1;
  const INT length = to - from;
  if (length <= 0) return false;
  const bool vertical = Vertical(chart);
  const INT extent = vertical ? h : w;
  // Raising a negative start to 0 leaves the length as it was, so the strip may reach slightly too
  // far but does not fall short.
  INT start = Reversed(chart) ? std::max(extent - to, 0) : std::max(from, 0);
  start = std::min(start, extent);
  const INT len = std::min(length, extent - start);
  if (len <= 0) return false;
  strip = vertical ? view::TRect{0, start, w, len} : view::TRect{start, 0, len, h};
  return true;
}

bool CPlotArea::TimeRangeRect(double t1, double t2, view::TRect& strip) const {
  return Chart != nullptr && TimeRangeStrip(*Chart, Rect.w, Rect.h, t1, t2, strip);
}

void CPlotArea::InvalidateTimeRange(double t1, double t2) {
  view::TRect strip;
  if (TimeRangeRect(t1, t2, strip)) InvalidateRect(strip);
}

bool CPlotArea::SetChartType(DWORD type) {
  // Types beyond the last known one are refused, and setting the current type again returns false
  // without a repaint.
  if (Chart == nullptr || type > kChartStairs || type == Chart->Options.ChartType) return false;
  Chart->Options.ChartType = type;
  InvalidateView();
  return true;
}

// Its own inverse, so it serves both directions. In a reversed axis of extent 400, 30 becomes 370
// and 370 becomes 30.
INT CPlotArea::Unmirror(INT p) const { return Chart != nullptr && Reversed(*Chart) ? TimeExtent() - p : p; }

INT CPlotArea::CursorLine() const {
  if (Chart == nullptr) return 0;
  return Unmirror(Chart->Browse.CursorPixel);
}

// Marks a strip three pixels wide around the current CursorPixel in each view. To erase an old
// line, this must therefore run before the pixel is changed.
void CPlotArea::InvalidateCursorLine() {
  if (Chart == nullptr) return;
  const INT L = CursorLine();
  for (CPlotView* v : Views) {
    // The line in the view's coordinates: the views share the time axis.
    if (Vertical(*Chart))
      v->InvalidateRect(view::TRect{0, L - 1 - v->Rect.y, v->Rect.w, 3});
    else
      v->InvalidateRect(view::TRect{L - 1 - v->Rect.x, 0, 3, v->Rect.h});
  }
}

// Call this before moving CursorPixel, and ShowCursorLine after it, so that both the old and the
// new place are redrawn.
void CPlotArea::HideCursorLine() {
  if (Chart == nullptr) return;
  Chart->Browse.CursorFlags &= ~kCursorShown;
  InvalidateCursorLine();
}

void CPlotArea::ShowCursorLine() {
  if (Chart == nullptr) return;
  Chart->Browse.CursorFlags |= kCursorShown;
  InvalidateCursorLine();
}

void CPlotArea::SetCursorShown(bool shown) {
  if (Chart == nullptr) return;
  if (shown) {
    for (CPlotView* v : Views) v->ForwardSeries();
    double t = 0;
    // Showing the cursor puts it on the latest visible sample. Without data the flag is not
    // raised.
    if (LatestTime(t)) {
      Chart->SetCursor(t);
      Chart->Browse.CursorFlags |= kCursorShown;
    }
  }
  InvalidateView();
}

void CPlotArea::UpdateAllPositions() {
  if (Chart != nullptr) UpdateSamplePositions(*Chart, true, true);
}

void CPlotArea::UpdateTimePositions() {
  if (Chart != nullptr) UpdateSamplePositions(*Chart, true, false);
}

void CPlotArea::UpdateValuePositions() {
  if (Chart != nullptr) UpdateSamplePositions(*Chart, false, true);
}

void CPlotArea::ShiftPositions(INT delta) {
  if (Chart == nullptr || Chart->Running == 0 || Chart->Series == nullptr) return;
  qk_main::StartSingleMeasuring(kShiftMeasure, kPaintOwner);
  Chart->Series->ShiftPixelsAll(delta);
  qk_main::StopSingleMeasuring(true, kShiftMeasure, kPaintOwner);
}

// Forward shifts are measured from the axis end and backward ones from its start, so the target is
// the time just outside the window that has to come into view.
void CPlotArea::ShiftTime(double seconds, bool shift) {
  if (Chart == nullptr) return;
  CTimeAxis& ta = Chart->TimeAxis;
  const double magnitude = seconds < 0 ? -seconds : seconds;
  // The shift is split on its magnitude and the sign is applied to both parts afterwards. 90000
  // seconds become 1 day and 3600000 ms.
  const auto days = std::int32_t(magnitude / kSecondsPerDayShift);
  const auto ms = std::int64_t((magnitude - days * kSecondsPerDayShift) * kMsPerSecondShift);
  const double target = seconds >= 0 ? vchtool::JDAdd(days, ta.End.JulianDate, ms)
                                     : vchtool::JDAdd(-days, ta.Start.JulianDate, -ms);
  INT pixels = 0;
  if (!ta.ScrollTo(target, pixels)) return;
  // The series are sought again even when the scroll comes to zero pixels, since the start date
  // may still have moved.
  if (Chart->Series != nullptr) Chart->Series->SeekAll(ta.Start.JulianDate);
  if (pixels == 0) return;
  for (CPlotView* v : Views) v->ScrollPlot(pixels);
  if (shift) {
    // Plot content moves against the scroll direction, hence the minus sign. The other branch
    // recomputes X from the dates instead.
    ShiftPositions(-pixels);
  } else {
    UpdateTimePositions();
  }
}

void CPlotArea::NotifyViews() {
  for (CPlotView* v : Views) v->Hook2();
}

// The label lives in the first view. The result is null when there are no views; otherwise it is
// released through HideLabel.
CLabelView* CPlotArea::ShowLabel(DWORD length, const char* text) {
  return Views.empty() ? nullptr : Views[0]->ShowLabel(length, text);
}

void CPlotArea::HideLabel(CLabelView*& label) { CPlotView::HideLabel(label); }

void CPlotArea::SetDataRange(double first, DWORD firstCount, double last, DWORD lastCount) {
  // One view is enough, because the range is stored in the chart that the views share.
  if (!Views.empty()) Views[0]->SetDataRange(first, firstCount, last, lastCount);
}

void CPlotArea::Repaint() {
  InvalidateView();
  Paint();
}

void CPlotArea::ToggleOrientation() {
  if (Chart == nullptr) return;
  Chart->Options.Orientation = Vertical(*Chart) ? kHorizontal : kVertical;
  NewRect(Rect);
  Repaint();
}

// --- The plot view's own operations -----------------------------------------------------

void CPlotView::BindAxis() {
  if (Chart == nullptr) return;
  // Takes the first axis of the list whether visible or not, unlike AssignAxes.
  Axis = Chart->Axes != nullptr && Chart->Axes->first != nullptr ? static_cast<CAxis*>(Chart->Axes->first)
                                                                    : Chart->MainAxis;
  if (Axis != nullptr) Axis->Layout(Vertical(*Chart) ? Rect.w : Rect.h, !Vertical(*Chart));
}

// The caller keeps the returned pointer and must pass it to HideLabel, which destroys the label.
// The text is set before centring, which reads the label's size.
CLabelView* CPlotView::ShowLabel(DWORD length, const char* text) {
  auto* label = new CLabelView;
  label->SetText(length, text);
  RegisterFirst(label);
  label->MoveView((Rect.w - label->Rect.w) / 2, (Rect.h - label->Rect.h) / 2);
  label->Show();
  return label;
}

// Takes the pointer by reference and clears it, so a second call does nothing.
void CPlotView::HideLabel(CLabelView*& label) {
  if (label == nullptr) return;
  label->Hide();
  label->Done();
  delete label;
  label = nullptr;
}

void CPlotView::InvalidateTimeRange(double t1, double t2) {
  view::TRect strip;
  if (Chart != nullptr && TimeRangeStrip(*Chart, Rect.w, Rect.h, t1, t2, strip)) InvalidateRect(strip);
}

void CPlotView::SetDataRange(double first, DWORD firstCount, double last, DWORD lastCount) {
  if (Chart == nullptr) return;
  Chart->Browse.FirstData.JulianDate = first;
  Chart->Browse.FirstData.Sequence = firstCount;
  Chart->Browse.LastData.JulianDate = last;
  Chart->Browse.LastData.Sequence = lastCount;
}

void CPlotView::Repaint() {
  InvalidateView();
  Paint();
}

bool CPlotView::SetChartType(DWORD type) {
  if (Chart == nullptr || type > kChartStairs || type == Chart->Options.ChartType) return false;
  Chart->Options.ChartType = type;
  InvalidateView();
  return true;
}

void CPlotView::ToggleOrientation() {
  if (Chart == nullptr) return;
  Chart->Options.Orientation = Vertical(*Chart) ? kHorizontal : kVertical;
  NewRect(Rect);
  Repaint();
}

// Moves the cursor to the sample nearest to screen position p. The line is hidden first because
// its old strip is found from the old pixel.
void CPlotArea::JumpCursorTo(INT p) {
  if (Chart == nullptr) return;
  HideCursorLine();
  INT x = Unmirror(p);
  // The axis start serves as the date when no nearest sample is found.
  double date = Chart->TimeAxis.Start.JulianDate;
  if (Chart->Series != nullptr && Chart->Series->NearestAt(x)) {
    CSeries* s = SeriesOf(Chart->Series->current);
    date = s->At(s->Cursor).Start.JulianDate;
  }
  Chart->Browse.CursorDate = date;
  Chart->Browse.CursorPixel = x;
  Chart->UpdateCursorValues(true);
  ShowCursorLine();
}

void CPlotArea::ReceiveEvent(vcore::TEvent* event) {
  if (Chart == nullptr) {
    view::CDBNodeView::ReceiveEvent(event);
    return;
  }
  // Keys are translated before the kind test, so that one turned into a command leaves at that
  // test too.
  TranslateNavigationKey(Chart->BrowseMode != 0, Reversed(*Chart), event);
  // The cursor commands go on to the panel and the window, which act on
  // them.
  if ((event->Kind & (vcore::evCommand | vcore::evBroadcast)) != 0) return;
  // The cursor gets the mouse before the base class can pass the event to the views.
  if (TakeMouse(event)) {
    StopEvent(event);
    return;
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// Handles the mouse in browse mode alone, and the nearest enclosing chart window can decline it. A
// move near the line changes the pointer shape. A left press inside a plot view starts a drag
// however far from the line it is, while a press in a gap is not taken.
bool CPlotArea::TakeMouse(vcore::TEvent* event) {
  const bool shown = Chart->BrowseMode != 0;
  if (!shown) return false;
  for (view::CView* o = Owner; o != nullptr; o = o->Owner)
    if (auto* w = dynamic_cast<CChartWindow*>(o)) {
      if (!w->TakesCursorMouse()) return false;
      break;
    }
  const INT along = Vertical(*Chart) ? event->Y : event->X();
  if (event->Kind == vcore::evMouseMove && std::abs(along - CursorLine()) <= kCursorGrip) {
    ShowCursorMouse();
    return true;
  }
  if (event->Kind == vcore::evMouseDown && event->Button() == vcore::mbLeft) {
    for (CPlotView* v : Views) {
      const view::TRect& r = v->Rect;
      if (event->X() >= r.x && event->X() < r.x + r.w && event->Y >= r.y && event->Y < r.y + r.h) {
        Drag(event);
        return true;
      }
    }
  }
  return false;
}

// Returns when the left button is released or no more events can be had, so the calling handler is
// suspended for the whole drag.
void CPlotArea::Drag(vcore::TEvent* event) {
  // The axis views hear first that a drag begins.
  if (Chart->Axes != nullptr)
    for (vlist::CListElem* e = Chart->Axes->first; e != nullptr; e = e->next) {
      CAxis* a = static_cast<CAxis*>(e);
      if (a->Visible != 0 && a->View != nullptr) SendChartCommand(a->View, kAxisViewEvent, kCmdCursorDrag, this);
    }
  BeginCaptureMouse();
  view::QueueCapturedInput(true);
  ShowCursorMouse();
  const bool vertical = Vertical(*Chart);
  const INT p = vertical ? event->Y : event->X();
  // A press away from the line first brings the line over; one within the grip leaves it where it
  // is.
  if (std::abs(p - CursorLine()) > kCursorGrip) JumpCursorTo(p);
  CCursorTip* tip = nullptr;
  // The distance is measured again after a jump. If the line still lies outside the grip, the jump
  // stands but no drag follows.
  if (std::abs(p - CursorLine()) <= kCursorGrip) {
    const INT extent = TimeExtent();
    vcore::TEvent e;
    bool pending = false;
    for (;;) {
      // An event that ended the tip's own loop is this loop's next one.
      if (!pending && !NextHeldEvent(*this, e)) break;
      pending = false;
      if (e.Kind == vcore::evMouseUp && e.Button() == vcore::mbLeft) break;
      if (e.Kind != vcore::evMouseMove && e.Kind != vcore::evMouseAuto) continue;
      const INT q = vertical ? e.Y : e.X();
      // Positions outside the plot are ignored, so the line stays at its last valid place, and an
      // unchanged position causes no redraw.
      if (q != CursorLine() && q >= 0 && q < extent) {
        HideCursorLine();
        Chart->Browse.CursorPixel = Unmirror(q);
        Chart->CursorValuesAt(Chart->Browse.CursorPixel);
        ShowCursorLine();
      }
      bool ended = false;
      // This call may run a loop of its own and overwrite e. When pending is true, e holds an
      // unhandled event, such as the button release, and the next round must use it instead of
      // waiting.
      pending = ShowValueTip(tip, e, ended);
      if (ended) break;
    }
  }
  // One tip is created at first need, reused for the whole drag and destroyed here.
  if (tip != nullptr) {
    tip->Hide();
    tip->Done();
    delete tip;
  }
  EndCaptureMouse();
}

void CPlotArea::ShowCursorMouse() const {
  // Arrows across the line: left and right over the vertical line of a
  // horizontal time axis, up and down over a vertical one's.
  vgr::SetStockMouse(Vertical(*Chart) ? vgr::smSizeNS : vgr::smSizeWE);
}

// Right and bottom edges are exclusive. A point in a gap yields null.
CPlotView* CPlotArea::ViewAt(INT x, INT y) const {
  CPlotView* view = nullptr;
  for (CPlotView* v : Views) {
    const view::TRect& r = v->Rect;
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) view = v;
  }
  return view;
}

bool CPlotArea::PlaceValueBox(CCursorTip*& tip, CSeries* series, INT x, INT y) {
  // Beside the line, in the screen's coordinates.
  const bool vertical = Vertical(*Chart);
  // Along the time axis the box starts one grip width past the line; across it, it follows the
  // pointer.
  INT sx = vertical ? x : CursorLine() + kCursorGrip, sy = vertical ? CursorLine() + kCursorGrip : y;
  ConvertToAbs(sx, sy);
  if (tip == nullptr) {
    tip = new CCursorTip;
    tip->Init(view::TRect{-32, -32, 0, 0}, Chart, series, Chart->Browse.CursorDate);
    tip->Series = nullptr;  // so that the first update places it
    if (auto* root = dynamic_cast<view::CNodeView*>(GetRoot())) root->RegisterFirst(tip);
  }
  tip->Update(view::TRect{sx, sy, tip->Rect.w, tip->Rect.h}, series, Chart->Browse.CursorDate);
  // An empty first line means there is nothing to tell, so the box is hidden but kept for reuse.
  if (tip->ValueLine[0] == 0) {
    tip->Hide();
    return false;
  }
  // Keeps the box on the screen: at width 800, a box 120 wide at x 750 moves to 680. The outer
  // maximum wins for a box larger than the screen, which then starts at 0.
  const INT tx = std::max(0, std::min(tip->Rect.x, vcore::ScreenWidth - tip->Rect.w));
  const INT ty = std::max(0, std::min(tip->Rect.y, vcore::ScreenDepth - tip->Rect.h));
  if (tx != tip->Rect.x || ty != tip->Rect.y) tip->NewRect(view::TRect{tx, ty, tip->Rect.w, tip->Rect.h});
  tip->Show();
  return true;
}

// Has three outcomes. False with ended false means no tip was shown and the drag waits as usual.
// True means event holds the drag's next event. Ended true means that waiting failed and the drag
// must stop.
bool CPlotArea::ShowValueTip(CCursorTip*& tip, vcore::TEvent& event, bool& ended) {
  const bool vertical = Vertical(*Chart);
  INT x = event.X(), y = event.Y;
  CPlotView* view = ViewAt(x, y);
  CSeries* series = nullptr;
  INT at = 0;
  auto across = [&](INT px, INT py) { return vertical ? px - view->Rect.x : py - view->Rect.y; };
  // The null test must stay first, because the helper across reads the view's rectangle.
  if (view == nullptr || !view->FindSeriesNear(across(x, y), series, at)) {
    if (tip != nullptr) tip->Hide();
    return false;
  }
  if (!PlaceValueBox(tip, series, x, y)) return false;
  // The tip follows the pointer along the values while it stays near the
  // series; a release, a move across or a pointer too far ends it, and the
  // event that did is the drag's next one.
  constexpr INT kTipReach = kSeriesNear + 1;
  bool pending = false;
  while (NextHeldEvent(*this, event)) {
    if (event.Kind == vcore::evMouseUp) {
      pending = true;
      break;
    }
    if (event.Kind != vcore::evMouseMove && event.Kind != vcore::evMouseAuto) continue;
    // Movement along the time axis goes back to the drag, which moves the cursor line and then
    // tries for a tip again.
    if ((vertical ? event.Y : event.X()) != (vertical ? y : x)) {
      pending = true;
      break;
    }
    x = event.X();
    y = event.Y;
    const INT v = across(x, y);
    if (std::abs(v - at) >= kTipReach) {
      pending = true;
      break;
    }
    // The search also renews at, so the reach is measured from the latest match and the tip can
    // follow over a long distance in small steps.
    if (view->FindSeriesNear(v, series, at)) PlaceValueBox(tip, series, x, y);
  }
  ended = !pending;
  tip->Hide();
  tip->Series = nullptr;
  return pending;
}

}  // namespace vchart
