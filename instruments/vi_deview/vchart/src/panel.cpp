// The chart panel: creating and placing its parts, painting the bands
// between them, the commands it answers, the time cursor's browsing and
// the property setters.
#include "vchart/panel.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "vchart/commands.h"
#include "vchart/values.h"
#include "vchtool/chtool.h"
#include "views/vscreen.h"

namespace vchart {

namespace {

constexpr DWORD kTitleLeft = 0;
constexpr DWORD kTitleRight = 1;
constexpr DWORD kTitleCentred = 2;
constexpr DWORD kGroupTextHigh = 126;
constexpr double kPercent = 100.0;

// Only the size is raised, not the position. In a panel too small for its parts the computed sizes
// can reach zero or below, and the parts still get a rectangle of at least one by one.
view::TRect AtLeastOne(view::TRect r) {
  r.w = std::max(r.w, 1);
  r.h = std::max(r.h, 1);
  return r;
}

// Where the Y axes' strip meets the strips of the time axis and the scroll
// bar: below the Y axes in the horizontal orientation, beside them (on
// either side) in the vertical one. Empty rectangles where there is none.
std::array<view::TRect, 2> CornerRects(const view::TRect& panel, const view::TRect& y, bool vertical) {
  // With a panel 300 high and Y axes at y 20, 230 high, the corner starts at 250 and is 50 high.
  if (!vertical) return {view::TRect{y.x, y.y + y.h, y.w, panel.h - (y.y + y.h)}, view::TRect{}};
  const INT right = y.x + y.w;
  return {view::TRect{0, y.y, y.x, y.h}, view::TRect{right, y.y, panel.w - right, y.h}};
}

}  // namespace

bool CChartPanel::Vertical() const { return Chart != nullptr && Chart->Options.Orientation == kVertical; }
// Decides whether this panel runs the cursor commands itself or leaves them to the chart window
// around it; see ReceiveEvent.
bool CChartPanel::Outermost() const { return Chart != nullptr && (Chart->ViewFlags & kContainerWindow) == 0; }

// With no receiver set, the scroll bar's commands come back to the panel itself.
view::CView* CChartPanel::ScrollReceiver() {
  if (receiver_ != nullptr) return receiver_;
  return this;
}

// Takes the pointer by reference and clears it, because the null checks throughout the panel are
// what tell whether a part exists. Done has to run before the delete.
template <class V>
void CChartPanel::Dispose(V*& view) {
  if (view == nullptr) return;
  view->Done();
  delete view;
  view = nullptr;
}

// Builds the parts the content bits ask for. Their rectangles are provisional: NewRect does
// nothing useful until the plot area exists, so the real placing is the call at the end. Without a
// chart the panel stays empty, and the other methods check for that.
void CChartPanel::Init(const view::TRect& rect, CChart* chart) {
  Chart = chart;
  view::CDBNodeView::Init(rect);
  if (Chart == nullptr) return;
  Chart->ViewFlags |= kContainerPanel;
  const view::TRect r{0, 0, rect.w, rect.h};
  if ((Chart->Content & kContentTitle) != 0) {
    Title = new CChartTitleView;
    Title->Init(view::TRect{0, 0, 0, 0}, Chart);
    RegisterFirst(Title);
  }
  if ((Chart->Content & kContentYAxis) != 0) {
    YAxes = new CAxesPane;
    YAxes->Init(r, Chart, this);
    RegisterFirst(YAxes);
  }
  if ((Chart->Content & kContentXAxis) != 0) {
    TimeAxis = new CTimeAxisView;
    TimeAxis->Init(r, Chart, this, 0);
    RegisterFirst(TimeAxis);
  }
  if ((Chart->Content & kContentScrollBar) != 0) {
    ScrollBar = new CTimeScrollBar;
    ScrollBar->Init(view::TRect{0, 0, rect.w, vcore::ScrollBarSize}, Chart, ScrollReceiver());
    RegisterFirst(ScrollBar);
  }
  PlotArea = new CPlotArea;
  PlotArea->Init(r, Chart);
  RegisterFirst(PlotArea);
  NewRect(rect);
}

void CChartPanel::Done() {
  // Has to come first, while the chart can still take the window's rectangle for the next opening.
  if (Chart != nullptr && Chart->BrowseMode != 0) CloseValuesWindow();
  Dispose(Title);
  Dispose(YAxes);
  Dispose(TimeAxis);
  Dispose(ScrollBar);
  Dispose(PlotArea);
  view::CDBNodeView::Done();
}

// Kept in the panel as well as in the scroll bar, because ShowScrollBar and SetOrientation create
// new scroll bars and ask ScrollReceiver whom they answer to.
void CChartPanel::SetScrollReceiver(view::CView* view) {
  receiver_ = view;
  if (ScrollBar != nullptr) ScrollBar->Receiver = view;
}

void CChartPanel::Relayout() { NewRect(Rect); }

// Places the parts from the outside in: title, Y axes, time axis and scroll bar, and the plot area
// gets what remains. The scales follow once the plot's size is final. Most setters come through
// here by way of Relayout, which passes the current rectangle again.
void CChartPanel::NewRect(const view::TRect& rect) {
  view::CDBNodeView::NewRect(rect);
  if (Chart == nullptr || PlotArea == nullptr) return;
  if (Outermost()) Chart->DataState &= ~kNeedsData;
  // Taken before anything moves, since ApplyExtentChange at the end needs the old size next to the
  // new one.
  const INT oldW = PlotArea->Rect.w, oldH = PlotArea->Rect.h;
  const INT W = rect.w, H = rect.h;
  const INT S = ScrollBar != nullptr ? vcore::ScrollBarSize : 0;
  INT titleH = 0;
  if (Title != nullptr && Title->IsShown()) {
    INT w = 0, h = 0;
    Title->GetExtent(w, h);
    const DWORD pos = Chart->Title.Position;
    // In a panel 400 wide a title 100 wide starts at 0, 300 or 150. A position that is neither
    // left nor right is centred.
    const INT x = pos == kTitleLeft ? 0 : pos == kTitleRight ? W - w : (W - w) / 2;
    Title->NewRect(AtLeastOne(view::TRect{x, 0, w, h}));
    titleH = h;
  }
  // The gap is added only below a visible title; a hidden one leaves titleH at 0, so the parts
  // start at the top edge.
  const INT t = titleH > 0 ? titleH + kPanelTitleGap : 0;
  const bool axesFar = Chart->AxisStyle.Position == 1;
  const bool timeFar = Chart->TimeAxis.Position == 1;
  const INT ratio = INT(Chart->AxesRatio);
  view::TRect plot;
  if (!Vertical()) {
    const INT Th = TimeAxis != nullptr ? Chart->TimeAxisHeight() : 0;
    INT Yw = YAxes != nullptr ? YAxes->TotalExtent() : 0;
    // The ratio is a percentage and only an upper limit: 25 in a panel 400 wide lets the Y axes
    // have 100 at most. Zero means no limit.
    if (YAxes != nullptr && ratio != 0) Yw = std::min(Yw, INT(W * ratio / kPercent));
    const INT top = t + (timeFar ? Th : 0);
    // With H 300, t 20, a time axis of 30 and a scroll bar of 16, the band is 234 high.
    const INT bandH = H - t - Th - S;
    // The pane's own scroll bar (known once it is laid out at its width)
    // reaches into the strips below when they are thick enough, else it
    // takes its room from the plot.
    INT plotH = bandH;
    if (YAxes != nullptr) {
      const view::TRect pane{axesFar ? W - Yw : 0, top, Yw, bandH};
      YAxes->NewRect(AtLeastOne(pane));
      // Must be asked after the NewRect above, which lays the pane out at its width. With strips
      // of 30 and 16 and a scroller of 16, the pane grows from 234 to 250 and the plot keeps 234;
      // without any strips the plot shrinks to 218.
      const INT e = YAxes->ScrollerThickness();
      if (e > 0 && Th + S >= e)
        YAxes->NewRect(AtLeastOne(view::TRect{pane.x, pane.y, pane.w, bandH + e}));
      else
        plotH = bandH - e;
    }
    // Only axes on the near side push the plot, the time axis and the scroll bar to the right.
    // Axes on the far side take their width from the right end.
    const INT x = YAxes != nullptr && !axesFar ? Yw : 0;
    // On the near side the time axis sits directly above the scroll bar; on the far side it sits
    // under the title, and top has already moved the plot down by its height.
    if (TimeAxis != nullptr) TimeAxis->NewRect(AtLeastOne(view::TRect{x, timeFar ? t : H - S - Th, W - Yw, Th}));
    if (ScrollBar != nullptr) ScrollBar->NewRect(AtLeastOne(view::TRect{x, H - S, W - Yw, S}));
    plot = view::TRect{x, top, W - Yw, plotH};
  } else {
    const INT Tw = TimeAxis != nullptr ? Chart->TimeAxisWidth() : 0;
    INT Yh = YAxes != nullptr ? YAxes->TotalExtent() : 0;
    // The percentage applies to the height below the title, not to the whole panel.
    if (YAxes != nullptr && ratio != 0) Yh = std::min(Yh, INT((H - titleH) * ratio / kPercent));
    const INT strips = Tw + S;
    // Strips and plot share this start and height. With t 20, H 300 and Y axes 60 high they run
    // from 80 to 300 when the axes are on top, and from 20 to 240 when they are at the bottom.
    const INT stripY = t + (YAxes != nullptr && !axesFar ? Yh : 0);
    const INT stripH = H - t - Yh;
    INT stripsX = 0;
    // The scroll bar takes the outer edge on either side, with the time axis between it and the
    // plot.
    if (!timeFar) {
      if (ScrollBar != nullptr) ScrollBar->NewRect(AtLeastOne(view::TRect{0, stripY, S, stripH}));
      if (TimeAxis != nullptr) TimeAxis->NewRect(AtLeastOne(view::TRect{S, stripY, Tw, stripH}));
      stripsX = 0;
    } else {
      if (TimeAxis != nullptr) TimeAxis->NewRect(AtLeastOne(view::TRect{W - Tw - S, stripY, Tw, stripH}));
      if (ScrollBar != nullptr) ScrollBar->NewRect(AtLeastOne(view::TRect{W - S, stripY, S, stripH}));
      stripsX = W - strips;
    }
    const INT x = timeFar ? 0 : strips;
    // The pane's own vertical scroll bar sits at its left end: beside a
    // time axis on the left it reaches into the strips when they are wide
    // enough, else the plot starts after it.
    INT plotX = x, plotW = W - strips;
    if (YAxes != nullptr) {
      const view::TRect pane{x, axesFar ? H - Yh : t, W - strips, Yh};
      YAxes->NewRect(AtLeastOne(pane));
      const INT e = YAxes->ScrollerThickness();
      // With strips 56 wide and a scroller of 16 the pane starts at 40 instead of 56 and the plot
      // stays put. If the time axis is on the far side, or the strips are narrower than the
      // scroller, the plot gives up the 16 instead.
      if (e > 0 && !timeFar && e <= strips) {
        YAxes->NewRect(AtLeastOne(view::TRect{pane.x - e, pane.y, pane.w + e, pane.h}));
      } else if (e > 0) {
        plotX = x + e;
        plotW = W - strips - e;
      }
    }
    plot = view::TRect{plotX, stripY, plotW, stripH};
    (void)stripsX;
  }
  PlotArea->NewRect(AtLeastOne(plot));
  // Needs the plot area's new rectangle: without a Y axes pane the axes are measured by it.
  LayoutAxes();
  // Time runs along the height in the vertical orientation and along the width in the horizontal
  // one. before and after are sizes in that direction, while across tells whether the size in the
  // value direction has changed.
  const INT before = Vertical() ? oldH : oldW;
  const INT after = Vertical() ? PlotArea->Rect.h : PlotArea->Rect.w;
  const bool across = (Vertical() ? oldW : oldH) != (Vertical() ? PlotArea->Rect.w : PlotArea->Rect.h);
  ApplyExtentChange(*Chart, PlotArea, before, after, across, Outermost());
  // The same bit makes InvalidateNewData try AutoRange when values arrive.
  if ((Chart->AxisStyle.AreaFlags & 0x2) != 0)
    Chart->TimeAxis.Relayout(after);
  else
    Chart->TimeAxis.Layout(after);
  // The date has not changed, but the time axis has just been laid out anew, so the cursor is set
  // again on the new layout.
  if (Chart->BrowseMode != 0) Chart->SetCursor(Chart->Browse.CursorDate);
}

void CChartPanel::PaintView() {
  if (Chart == nullptr || PlotArea == nullptr) return;
  // ToggleBlink flips the state and invalidates the areas filled here, so both colours must come
  // through this one choice.
  const vgr::TColor paper = Chart->BlinkState != 0 ? Chart->Options.BlinkColor : Chart->Options.BackgroundColor;
  vgr::SetGCPaperColor(paper);
  // The band above the plot area, the Y axes' area when the panel paints
  // it, a transparent time axis' strip, and the corner where the Y axes'
  // strip meets the time axis' and the scroll bar's.
  if (PlotArea->Rect.y > 0) vgr::BoxFill(0, 0, Rect.w, PlotArea->Rect.y, false);
  if (YAxes != nullptr && (Chart->AxisStyle.AreaFlags & 0x1) != 0)
    vgr::BoxFill(YAxes->Rect.x, YAxes->Rect.y, YAxes->Rect.w, YAxes->Rect.h, false);
  if (TimeAxis != nullptr && Chart->TimeAxis.Transparent != 0)
    vgr::BoxFill(TimeAxis->Rect.x, TimeAxis->Rect.y, TimeAxis->Rect.w, TimeAxis->Rect.h, false);
  if (YAxes == nullptr) return;
  // Empty corners are skipped; in the horizontal orientation the second one is always empty.
  for (const view::TRect& r : CornerRects(Rect, YAxes->Rect, Vertical()))
    if (r.w > 0 && r.h > 0) vgr::BoxFill(r.x, r.y, r.w, r.h, false);
}

// Binds the series before the plots pick up their axes. It neither lays out nor repaints, which is
// left to the callers.
void CChartPanel::AxesChanged() {
  if (Chart == nullptr) return;
  Chart->BindSeriesToAxes();
  if (PlotArea != nullptr) PlotArea->AssignAxes();
}

// With a pane shown, the pane lays out its axes. Without one the scales still need a length to
// place values by, so the panel works it out from the plot area: its width in the vertical
// orientation, its height in the horizontal one.
void CChartPanel::LayoutAxes() {
  if (Chart == nullptr || PlotArea == nullptr) return;
  if (YAxes != nullptr) {
    YAxes->Layout();
    return;
  }
  const bool vertical = Vertical();
  const INT extent = vertical ? PlotArea->Rect.w : PlotArea->Rect.h;
  if (Chart->MainAxis != nullptr) Chart->MainAxis->Layout(extent, !vertical);
  if (Chart->Axes == nullptr) return;
  const INT n = INT(Chart->Axes->count);
  const bool bands = Chart->AxisStyle.Arrange == kAxesStacked && n > 1;
  // Stacked axes share the extent less the gaps between them. If the gap were 10, three axes in
  // 205 would get (205 - 30 + 10) / 3 = 61 each.
  const INT b = bands ? (extent - kPlotGap * n + kPlotGap) / n : extent;
  INT used = 0;
  for (vlist::CListElem* e = Chart->Axes->first; e != nullptr; e = e->next) {
    // The last band takes what the division left over: in that example 205 - 142 = 63, so bands
    // and gaps fill the extent exactly. Side by side, each axis gets the full extent.
    const INT length = bands && e->next == nullptr ? extent - used : b;
    static_cast<CAxis*>(e)->Layout(length, !vertical);
    used += b + kPlotGap;
  }
}

// Starts the view over after the axes or series have changed. The axes are rebound and measured
// first, because the final Relayout takes the pane's extent from them.
void CChartPanel::ResetView() {
  PendingTime = kNoPendingTime;
  AxesChanged();
  if (YAxes != nullptr) YAxes->Relayout();
  else LayoutAxes();
  if (PlotArea != nullptr) PlotArea->UpdateExtent();
  Relayout();
}

void CChartPanel::SetCursorShown(bool shown) {
  if (PlotArea != nullptr) PlotArea->SetCursorShown(shown);
  if (Chart != nullptr && YAxes != nullptr) {
    // The values are brought up to date before the Y axes are invalidated, so that the repaint
    // shows those of the cursor.
    Chart->UpdateCursorValues(true);
    InvalidateYAxes();
  }
  if (TimeAxis != nullptr) TimeAxis->InvalidateView();
}

// The browsing methods call this before they move the cursor or the window. A move that succeeds
// ends in Refresh, which shows the line again.
void CChartPanel::HideCursorLine() {
  if (PlotArea != nullptr) PlotArea->HideCursorLine();
  if (YAxes != nullptr) YAxes->InvalidateCursorMarks();
  if (TimeAxis != nullptr) TimeAxis->InvalidateView();
}

void CChartPanel::ShowCursorLine() {
  if (PlotArea != nullptr) PlotArea->ShowCursorLine();
  if (YAxes != nullptr) YAxes->InvalidateCursorMarks();
  if (TimeAxis != nullptr) TimeAxis->InvalidateView();
}

void CChartPanel::SetDataRange(double first, DWORD firstCount, double last, DWORD lastCount) {
  if (PlotArea != nullptr) PlotArea->SetDataRange(first, firstCount, last, lastCount);
}

// Remembers from where a repaint is due, and has to be called before new values are stored, as
// LatestTime would otherwise already include them. A time that is pending is kept, so several
// arrivals before one repaint count from the first.
void CChartPanel::InitPendingTime() {
  if (Chart == nullptr || PendingTime != kNoPendingTime) return;
  double t = 0;
  PendingTime = PlotArea != nullptr && PlotArea->LatestTime(t) ? t : Chart->TimeAxis.Start.JulianDate;
}

// Repaints only the stretch that has changed: with 10:00 pending and the newest value ending at
// 10:05, those five minutes. Unknown ends fall back to the edges of the time window.
void CChartPanel::InvalidateNewData() {
  if (Chart == nullptr || PlotArea == nullptr) return;
  double t = 0;
  if (Chart->Series == nullptr || !Chart->Series->LatestLastEnd(t)) t = Chart->TimeAxis.End.JulianDate;
  if (PendingTime == kNoPendingTime) PendingTime = Chart->TimeAxis.Start.JulianDate;
  // AutoRange does its own repainting, so the time range is invalidated only if automatic ranges
  // are off or found nothing to work on.
  const bool relaid = (Chart->AxisStyle.AreaFlags & 0x2) != 0 && AutoRange();
  if (!relaid) PlotArea->InvalidateTimeRange(PendingTime, t);
  // Cleared so that the next InitPendingTime takes a fresh start.
  PendingTime = kNoPendingTime;
}

// Refits the automatic axes to the values inside the time window. Returns false when nothing was
// collected, in which case there is no layout and no repaint and the caller has to see to it.
bool CChartPanel::AutoRange() {
  if (Chart == nullptr || PlotArea == nullptr) return false;
  Chart->ResetAutoRanges();
  if (!Chart->CollectAutoRanges(Chart->TimeAxis.Start.JulianDate, Chart->TimeAxis.End.JulianDate)) return false;
  // A copy, because Relayout changes the plot area's rectangle. New ranges can change the space
  // the axes take, and then every position is out of date; if the rectangle stays the same, only
  // the value positions are.
  const view::TRect before = PlotArea->Rect;
  Relayout();
  const view::TRect& after = PlotArea->Rect;
  if (before.x != after.x || before.y != after.y || before.w != after.w || before.h != after.h) {
    PlotArea->UpdateAllPositions();
    InvalidateView();
  } else {
    PlotArea->UpdateValuePositions();
    InvalidateYAxes();
    InvalidatePlotArea();
  }
  return true;
}

void CChartPanel::ShiftTime(double seconds) {
  if (PlotArea != nullptr) PlotArea->ShiftTime(seconds, false);
}

void CChartPanel::ScrollSteps(INT count) {
  if (Chart == nullptr || PlotArea == nullptr) return;
  // The scroll step is in milliseconds and ShiftTime takes seconds: -3 steps of 2000 shift by -6
  // seconds.
  PlotArea->ShiftTime(double(count) * double(Chart->TimeAxis.ScrollStep) / 1000.0, true);
  InvalidateTimeAxis();
}

void CChartPanel::InvalidateTimeAxis() {
  if (TimeAxis != nullptr) TimeAxis->InvalidateView();
}
void CChartPanel::InvalidateYAxes() {
  if (YAxes != nullptr) YAxes->InvalidateView();
}
void CChartPanel::InvalidateTitle() {
  // Covers the full width from the top edge, so the place a title has just moved away from is
  // repainted too.
  if (Title != nullptr) InvalidateRect(view::TRect{0, 0, Rect.w, Title->Rect.y + Title->Rect.h});
}
void CChartPanel::InvalidatePlotArea() {
  if (PlotArea != nullptr) PlotArea->InvalidateView();
}
void CChartPanel::InvalidatePlot(INT index) {
  if (PlotArea != nullptr) PlotArea->InvalidatePlot(index);
}

// --- Browsing ------------------------------------------------------------------------

INT CChartPanel::Request(DWORD command) {
  // Remembers the command that ran out of data, for whoever handles the answer. The pending flag
  // makes CursorPrev and CursorNext go on with the data at hand when they are called again,
  // instead of asking a second time. The chart must not be null; the callers have checked it.
  Chart->LastBrowseCommand = command;
  Chart->Browse.CursorFlags |= kBrowseRequestPending;
  return kBrowseNeedsData;
}

// Moves the time window and leaves the cursor alone. The series are sought to the new start before
// the positions are computed, and the repaint comes last. The caller must have checked the chart.
void CChartPanel::MoveWindow(double start) {
  Chart->TimeAxis.MoveTo(start);
  if (Chart->Series != nullptr) Chart->Series->SeekAll(Chart->TimeAxis.Start.JulianDate);
  if (PlotArea != nullptr) PlotArea->UpdateTimePositions();
  InvalidatePlotArea();
  InvalidateTimeAxis();
}

// The common end of a browsing move that succeeded. The series are sought to the cursor before the
// cursor values are updated, and the parts that show them are refreshed after that.
void CChartPanel::Refresh(double cursor, bool windowMoved) {
  Chart->SetCursor(cursor);
  if (Chart->Series != nullptr) Chart->Series->SeekTime(cursor, kTimeNearest);
  Chart->UpdateCursorValues(true);
  if (ScrollBar != nullptr) ScrollBar->UpdateThumb();
  if (windowMoved) {
    InvalidatePlotArea();
    InvalidateTimeAxis();
  }
  InvalidateYAxes();
  ShowCursorLine();
  // The move is complete, so the next one that runs out of data may ask again.
  Chart->Browse.CursorFlags &= ~kBrowseRequestPending;
}

// Works from the buffers if they reach back to the first data, and otherwise asks for data. With
// nothing buffered and the window already at or before the first data there is nowhere to go.
INT CChartPanel::CursorToFirst() {
  if (Chart == nullptr || PlotArea == nullptr) return kBrowseNothing;
  CTimeAxis& ta = Chart->TimeAxis;
  const double F = Chart->Browse.FirstData.JulianDate;
  double t = 0;
  const bool buffered = PlotArea->EarliestTime(t);
  if (!buffered && ta.Start.JulianDate <= F) return kBrowseNothing;
  HideCursorLine();
  if (buffered && t <= F) {
    for (CPlotView* v : PlotArea->Views) v->RewindSeries();
    bool moved = false;
    if (F < ta.Start.JulianDate) {
      // The window starts on a whole scroll step: first data at 10:00:03 and a step of 5 seconds
      // give 10:00:00.
      MoveWindow(vchtool::JDFloorToStep(F, ta.ScrollStep));
      moved = true;
    }
    Refresh(F, moved);
    return kBrowseDone;
  }
  // The buffers do not reach the first data, so no series can be sought yet. The date and the
  // window are set ahead of the request, so that they already stand where the data will be needed.
  Chart->Browse.CursorDate = F;
  ta.MoveTo(vchtool::JDFloorToStep(F, ta.ScrollStep));
  InvalidateTimeAxis();
  return Request(kCmdToBeginning);
}

INT CChartPanel::CursorToLast() {
  if (Chart == nullptr || PlotArea == nullptr) return kBrowseNothing;
  CTimeAxis& ta = Chart->TimeAxis;
  const double Z = Chart->Browse.LastData.JulianDate;
  const double I = ta.End.JulianDate - ta.Start.JulianDate;
  double t = 0;
  const bool buffered = PlotArea->LatestTime(t);
  if (!buffered && ta.End.JulianDate >= Z) return kBrowseNothing;
  HideCursorLine();
  if (buffered && t >= Z) {
    for (CPlotView* v : PlotArea->Views) v->ForwardSeries();
    bool moved = false;
    if (Z > ta.End.JulianDate) {
      // With a window of 60 seconds, a step of 5 and last data at 12:00:03, the end becomes
      // 12:00:05 and the start 11:59:05.
      MoveWindow(vchtool::JDCeilToStep(Z, ta.ScrollStep) - I);
      moved = true;
    }
    Refresh(Z, moved);
    return kBrowseDone;
  }
  Chart->Browse.CursorDate = Z;
  ta.MoveTo(vchtool::JDCeilToStep(Z, ta.ScrollStep) - I);
  InvalidateTimeAxis();
  return Request(kCmdToEnd);
}

// Steps to the previous buffered value, shifting the window if the value lies before it, and asks
// for data where the buffers end.
INT CChartPanel::CursorPrev() {
  if (Chart == nullptr || PlotArea == nullptr) return kBrowseNothing;
  CTimeAxis& ta = Chart->TimeAxis;
  TBrowseState& br = Chart->Browse;
  const double F = br.FirstData.JulianDate;
  const double c = br.CursorDate;
  const double s = ta.Start.JulianDate, e = ta.End.JulianDate;
  if (c <= F) return kBrowseNothing;
  // The window was scrolled away and the cursor is now to its right. The step brings the cursor to
  // the latest value up to the window's end, rather than taking the window back to the cursor.
  if ((br.CursorFlags & kBrowseScrolledAway) != 0 && c > e) {
    br.CursorFlags &= ~kBrowseScrolledAway;
    double t = e;
    if (Chart->Series == nullptr || !Chart->Series->LatestEndUpTo(e, t)) return kBrowseNothing;
    HideCursorLine();
    Refresh(t, false);
    return kBrowseDone;
  }
  double t = c;
  // No earlier value is buffered. A request is worthwhile only if there are data before the
  // window.
  if (!PlotArea->PrevTime(t)) return F < s ? Request(kCmdStepBack) : kBrowseNothing;
  HideCursorLine();
  bool moved = false;
  if (t < s) {
    const double start = vchtool::JDFloorToStep(t, ta.ScrollStep);
    double earliest = 0, latestFirst = 0;
    // True when the buffers fall short of the first data and at least one series starts later than
    // the new window would, so that the shifted window would show a hole.
    const bool later = Chart->Series != nullptr && Chart->Series->EarliestFirstEnd(earliest) &&
                       Chart->Series->LatestFirstStart(latestFirst) && earliest > F && latestFirst > start;
    // A request that is already pending is not repeated; the step then makes do with what is
    // buffered.
    if ((br.CursorFlags & kBrowseRequestPending) == 0 && later) return Request(kCmdStepBack);
    // Dates count in days, ShiftTime in seconds. With a step of 5 seconds, a window from 10:00:00
    // and a value at 09:59:58, the new start is 09:59:55 and the shift -5 seconds.
    PlotArea->ShiftTime(-(s - start) * vchtool::kSecondsPerDay, false);
    InvalidateTimeAxis();
    moved = true;
  }
  Refresh(t, moved);
  return kBrowseDone;
}

// The mirror of CursorPrev: the window's end is rounded up to a scroll step, and data are
// requested when a series ends before that new end although later data exist.
INT CChartPanel::CursorNext() {
  if (Chart == nullptr || PlotArea == nullptr) return kBrowseNothing;
  CTimeAxis& ta = Chart->TimeAxis;
  TBrowseState& br = Chart->Browse;
  const double Z = br.LastData.JulianDate;
  const double c = br.CursorDate;
  const double s = ta.Start.JulianDate, e = ta.End.JulianDate;
  if (c >= Z) return kBrowseNothing;
  // Here the cursor is to the left of a window that was scrolled on, and it goes to the first
  // value from the window's start.
  if ((br.CursorFlags & kBrowseScrolledAway) != 0 && c < s) {
    br.CursorFlags &= ~kBrowseScrolledAway;
    double t = s;
    if (Chart->Series == nullptr || !Chart->Series->FirstTimeFrom(s, t)) return kBrowseNothing;
    HideCursorLine();
    Refresh(t, false);
    return kBrowseDone;
  }
  double t = c;
  if (!PlotArea->NextTime(t)) return Z > e ? Request(kCmdStepOn) : kBrowseNothing;
  HideCursorLine();
  bool moved = false;
  if (t > e) {
    const double end = vchtool::JDCeilToStep(t, ta.ScrollStep);
    double latest = 0, earliestLast = 0;
    const bool earlier = Chart->Series != nullptr && Chart->Series->LatestLastEnd(latest) &&
                         Chart->Series->EarliestLastEnd(earliestLast) && latest < Z && earliestLast < end;
    if ((br.CursorFlags & kBrowseRequestPending) == 0 && earlier) return Request(kCmdStepOn);
    PlotArea->ShiftTime((end - e) * vchtool::kSecondsPerDay, false);
    InvalidateTimeAxis();
    moved = true;
  }
  Refresh(t, moved);
  return kBrowseDone;
}

// Moves the window back by its own length and puts the cursor on the latest value up to the new
// end. After free scrolling the window stays where it is and only the cursor is brought into it.
INT CChartPanel::PageBack() {
  if (Chart == nullptr || PlotArea == nullptr) return kBrowseNothing;
  CTimeAxis& ta = Chart->TimeAxis;
  TBrowseState& br = Chart->Browse;
  const double F = br.FirstData.JulianDate;
  const double s = ta.Start.JulianDate;
  const double I = ta.End.JulianDate - s;
  const bool away = (br.CursorFlags & kBrowseScrolledAway) != 0;
  if (!(F < s) && !away) return kBrowseNothing;
  double t = away ? s : s - I;
  // Does not page past the beginning: for a window of 10:00 to 10:10, first data at 09:53:20 and a
  // step of one minute, the start is 09:53:00 rather than 09:50:00.
  if (t < F) t = vchtool::JDFloorToStep(F, ta.ScrollStep);
  double latestFirst = 0, earliestFirst = 0;
  // Asks for data if a series starts later than the new window and the buffers do not go back to
  // the first data. Nothing has been changed up to here, so the command can be run again.
  if (Chart->Series != nullptr && Chart->Series->LatestFirstStart(latestFirst) &&
      Chart->Series->EarliestFirstEnd(earliestFirst) && t < latestFirst && F < earliestFirst)
    return Request(kCmdPageBack);
  HideCursorLine();
  if (away) {
    if (Chart->Series != nullptr && F <= earliestFirst) Chart->Series->ClearLastValues();
    br.CursorFlags &= ~kBrowseScrolledAway;
  } else {
    ta.MoveTo(t);
  }
  if (Chart->Series != nullptr) Chart->Series->SeekAll(ta.Start.JulianDate);
  PlotArea->UpdateTimePositions();
  double cursor = ta.End.JulianDate;
  // With no value to land on, the window may have moved all the same and is repainted, but the
  // cursor keeps its date.
  if (Chart->Series == nullptr || !Chart->Series->LatestEndUpTo(ta.End.JulianDate, cursor)) {
    InvalidatePlotArea();
    InvalidateTimeAxis();
    return kBrowseNothing;
  }
  Refresh(cursor, true);
  return kBrowseDone;
}

// The mirror of PageBack; the cursor lands on the first value from the new window's start, so that
// paging on reads from the left edge.
INT CChartPanel::PageForward() {
  if (Chart == nullptr || PlotArea == nullptr) return kBrowseNothing;
  CTimeAxis& ta = Chart->TimeAxis;
  TBrowseState& br = Chart->Browse;
  const double Z = br.LastData.JulianDate;
  const double s = ta.Start.JulianDate, e = ta.End.JulianDate;
  const double I = e - s;
  const bool away = (br.CursorFlags & kBrowseScrolledAway) != 0;
  if (!(e < Z) && !away) return kBrowseNothing;
  // After free scrolling the target is the window already shown.
  double t = away ? s : s + I;
  if (t + I > Z) t = vchtool::JDNextStep(t + I, ta.ScrollStep) - I;
  double latestLast = 0, earliestLast = 0;
  // Checked against the end of the target window: a series that stops before it while later data
  // exist calls for a request.
  if (Chart->Series != nullptr && Chart->Series->LatestLastEnd(latestLast) &&
      Chart->Series->EarliestLastEnd(earliestLast) && earliestLast < t + I && latestLast < Z)
    return Request(kCmdPageOn);
  HideCursorLine();
  if (away)
    br.CursorFlags &= ~kBrowseScrolledAway;
  else
    ta.MoveTo(t);
  if (Chart->Series != nullptr) Chart->Series->SeekAll(ta.Start.JulianDate);
  PlotArea->UpdateTimePositions();
  double cursor = ta.Start.JulianDate;
  if (Chart->Series == nullptr || !Chart->Series->FirstTimeFrom(ta.Start.JulianDate, cursor)) {
    InvalidatePlotArea();
    InvalidateTimeAxis();
    return kBrowseNothing;
  }
  Refresh(cursor, true);
  return kBrowseDone;
}

// Scrolls the window by its length and leaves the cursor where it is. The flag is set before the
// range is checked, so it stands even if the window cannot move; the next step or page then takes
// the cursor to the window. Outside browse mode the flag is all that changes.
INT CChartPanel::ScrollBack() {
  if (Chart == nullptr) return kBrowseNothing;
  CTimeAxis& ta = Chart->TimeAxis;
  Chart->Browse.CursorFlags |= kBrowseScrolledAway;
  if (Chart->BrowseMode == 0) return kBrowseDone;
  const double F = Chart->Browse.FirstData.JulianDate;
  const double s = ta.Start.JulianDate, I = ta.End.JulianDate - s;
  if (s <= F) return kBrowseNothing;
  // A window of ten minutes from 10:00, with first data at 09:55:30 and a step of one minute,
  // starts at 09:55 instead of 09:50.
  const double start = std::max(s - I, vchtool::JDFloorToStep(F, ta.ScrollStep));
  if (start != s) MoveWindow(start);
  return kBrowseDone;
}

INT CChartPanel::ScrollForward() {
  if (Chart == nullptr) return kBrowseNothing;
  CTimeAxis& ta = Chart->TimeAxis;
  Chart->Browse.CursorFlags |= kBrowseScrolledAway;
  if (Chart->BrowseMode == 0) return kBrowseDone;
  if (ta.End.JulianDate >= Chart->Browse.LastData.JulianDate) return kBrowseNothing;
  // The new window starts where the old one ended. Unlike ScrollBack it is not cut to the data, so
  // it may reach past the last value.
  MoveWindow(ta.End.JulianDate);
  return kBrowseDone;
}

// Crosses a gap in the data in one go. For a window of 10:00 to 10:10, an earlier value at 09:55
// is within one length and gives a normal page; one at 07:32 is beyond it and is reached by a
// cursor step.
INT CChartPanel::JumpBack() {
  if (Chart == nullptr || PlotArea == nullptr) return kBrowseNothing;
  CTimeAxis& ta = Chart->TimeAxis;
  const double s = ta.Start.JulianDate, I = ta.End.JulianDate - s;
  double t = s;
  if (Chart->Series != nullptr && Chart->Series->LatestEndUpTo(s, t)) {
    if (t >= s - I) return PageBack();
    // Cursor and series are put on the window's start first, so that CursorPrev steps from there
    // straight to the value before the gap and moves the window along.
    Chart->SetCursor(s);
    Chart->Series->SeekAll(s);
    return CursorPrev();
  }
  // Nothing earlier is buffered: request it, unless the window already starts at or before the
  // first data.
  return s <= Chart->Browse.FirstData.JulianDate ? kBrowseNothing : Request(kCmdJumpBack);
}

// The mirror of JumpBack, measured from the window's end.
INT CChartPanel::JumpForward() {
  if (Chart == nullptr || PlotArea == nullptr) return kBrowseNothing;
  CTimeAxis& ta = Chart->TimeAxis;
  const double e = ta.End.JulianDate, I = e - ta.Start.JulianDate;
  double t = e;
  if (Chart->Series != nullptr && Chart->Series->FirstEndAfter(e, t)) {
    if (t <= e + I) return PageForward();
    Chart->SetCursor(e);
    Chart->Series->SeekAll(e);
    return CursorNext();
  }
  return e >= Chart->Browse.LastData.JulianDate ? kBrowseNothing : Request(kCmdJumpOn);
}

// --- Parts and properties ---------------------------------------------------------------

bool CChartPanel::IsTitleShown() const { return Chart != nullptr && (Chart->Content & kContentTitle) != 0; }

DWORD CChartPanel::GetTitlePosition() const { return Chart != nullptr ? Chart->Title.Position : kTitleCentred; }

// Brings the content bit and the title view in line with each other, and then lays out the panel,
// since the title's height decides where everything below it starts.
void CChartPanel::ShowTitle(bool shown) {
  if (Chart == nullptr) return;
  // The bit may be set or cleared already (by the chart's owner): the view
  // follows it all the same.
  if (shown == IsTitleShown() && (Title != nullptr) == shown) return;
  if (shown) {
    Chart->Content |= kContentTitle;
    if (Title == nullptr) {
      Title = new CChartTitleView;
      Title->Init(view::TRect{0, 0, 0, 0}, Chart);
      RegisterFirst(Title);
    }
  } else {
    Chart->Content &= ~kContentTitle;
    Dispose(Title);
  }
  UpdateTitle();
}

void CChartPanel::ShowScrollBar(bool shown) {
  if (Chart == nullptr) return;
  const bool has = (Chart->Content & kContentScrollBar) != 0;
  // The return needs both the bit and the view: if the bit was set beforehand but there is no view
  // yet, the view is still created. ShowTimeAxis and ShowYAxes work the same way.
  if (shown && has && ScrollBar != nullptr) return;
  if (!shown && !has && ScrollBar == nullptr) return;
  if (shown) {
    Chart->Content |= kContentScrollBar;
    ScrollBar = new CTimeScrollBar;
    // A provisional size, never below 1, as the panel may have no width yet; Relayout gives the
    // final one.
    ScrollBar->Init(view::TRect{0, 0, std::max(Rect.w, 1), vcore::ScrollBarSize}, Chart, ScrollReceiver());
    RegisterFirst(ScrollBar);
  } else {
    Chart->Content &= ~kContentScrollBar;
    Dispose(ScrollBar);
  }
  Relayout();
  InvalidateView();
}

void CChartPanel::ShowTimeAxis(bool shown) {
  if (Chart == nullptr) return;
  const bool has = (Chart->Content & kContentXAxis) != 0;
  if (shown && has && TimeAxis != nullptr) return;
  if (!shown && !has && TimeAxis == nullptr) return;
  if (shown) {
    Chart->Content |= kContentXAxis;
    TimeAxis = new CTimeAxisView;
    TimeAxis->Init(view::TRect{0, 0, std::max(Rect.w, 1), 1}, Chart, this, 0);
    RegisterFirst(TimeAxis);
  } else {
    Chart->Content &= ~kContentXAxis;
    Dispose(TimeAxis);
  }
  Relayout();
  InvalidateView();
}

void CChartPanel::ShowYAxes(bool shown) {
  if (Chart == nullptr) return;
  const bool has = (Chart->Content & kContentYAxis) != 0;
  if (shown && has && YAxes != nullptr) return;
  if (!shown && !has && YAxes == nullptr) return;
  if (shown) {
    Chart->Content |= kContentYAxis;
    YAxes = new CAxesPane;
    YAxes->Init(view::TRect{0, 0, 0, std::max(Rect.h, 1)}, Chart, this);
    RegisterFirst(YAxes);
  } else {
    Chart->Content &= ~kContentYAxis;
    Dispose(YAxes);
  }
  Relayout();
  InvalidateView();
}

DWORD CChartPanel::GetAxesArrangement() const { return Chart != nullptr ? Chart->AxisStyle.Arrange : 0; }

bool CChartPanel::SetAxesArrangement(DWORD value) {
  // There are two arrangements to switch between, so a value that differs from the current one is
  // reached by toggling. The result tells whether anything changed.
  if (Chart == nullptr || value == Chart->AxisStyle.Arrange) return false;
  ToggleAxesArrangement();
  return true;
}

void CChartPanel::ToggleAxesArrangement() {
  if (Chart == nullptr) return;
  Chart->AxisStyle.Arrange = Chart->AxisStyle.Arrange == kAxesStacked ? kAxesSideBySide : kAxesStacked;
  // The plots are rebuilt before the cursor values and the layout, both of which should work on
  // the new plots.
  if (PlotArea != nullptr) PlotArea->Rebuild();
  if (Chart->BrowseMode != 0) {
    Chart->UpdateCursorValues(true);
    InvalidateYAxes();
  }
  if (YAxes != nullptr) YAxes->Relayout();
  Relayout();
  InvalidateView();
}

void CChartPanel::SetGroupText(DWORD length, const char* text) {
  if (Chart == nullptr) return;
  // At most 127 characters are taken, whatever length says.
  const DWORD n = std::min<DWORD>(length, kGroupTextHigh + 1);
  std::memset(Chart->Title.GroupText, 0, sizeof Chart->Title.GroupText);
  // strnlen stops at the terminator or at n, so a text without a terminator is not read beyond its
  // length: "Pump" with length 20 copies 4 bytes. The field was cleared before, so a null text
  // leaves it empty.
  if (text != nullptr) std::memcpy(Chart->Title.GroupText, text, strnlen(text, n));
  UpdateTitle();
}

// If the title keeps its height, the parts below stay where they are and repainting its band is
// enough. Otherwise, or without a title view, the whole panel is repainted.
void CChartPanel::UpdateTitle() {
  if (Chart == nullptr) return;
  const INT before = Title != nullptr ? Title->Rect.h : 0;
  Relayout();
  const INT after = Title != nullptr ? Title->Rect.h : 0;
  if (before == after && Title != nullptr) InvalidateTitle();
  else InvalidateView();
}

void CChartPanel::GroupChanged() {
  if (Chart == nullptr) return;
  Chart->DataState |= kNeedsData;
  // The group's series have to be in place before the plots are assigned their axes.
  Chart->ActivateGroup(false);
  if (PlotArea != nullptr) PlotArea->AssignAxes();
  UpdateTitle();
  InvalidatePlotArea();
}

// Does not compare with the current number, so setting the same group again reloads it.
void CChartPanel::SetActiveGroup(DWORD number) {
  if (Chart == nullptr) return;
  Chart->ActiveGroup = number;
  GroupChanged();
}

// Invalidates what PaintView fills, along with the axes and the gaps between plots. The plots
// themselves are not invalidated, which keeps a blink cheap.
void CChartPanel::ToggleBlink() {
  if (Chart == nullptr) return;
  Chart->BlinkState = Chart->BlinkState != 0 ? 0 : 1;
  if (PlotArea != nullptr && PlotArea->Rect.y > 0) InvalidateRect(view::TRect{0, 0, Rect.w, PlotArea->Rect.y});
  InvalidateYAxes();
  InvalidateTimeAxis();
  if (YAxes != nullptr)
    for (const view::TRect& r : CornerRects(Rect, YAxes->Rect, Vertical()))
      if (r.w > 0 && r.h > 0) InvalidateRect(r);
  if (PlotArea != nullptr) PlotArea->InvalidateGaps();
}

bool CChartPanel::SetChartType(DWORD type) {
  // Types beyond kChartStairs and the type already set are refused without a repaint.
  if (Chart == nullptr || type > kChartStairs || type == Chart->Options.ChartType) return false;
  Chart->Options.ChartType = type;
  InvalidatePlotArea();
  return true;
}

// Realigns the window's end and drops the buffered values, so the chart is empty until new data
// arrive.
void CChartPanel::ResetTimeWindow() {
  if (Chart == nullptr) return;
  Chart->TimeAxis.AlignEnd();
  if (Chart->Series != nullptr) {
    Chart->Series->ClearLastValues();
    Chart->Series->ClearBuffers();
  }
  InvalidatePlotArea();
  InvalidateTimeAxis();
}

void CChartPanel::SetTimeInterval(double seconds, INT gridCount) {
  if (Chart == nullptr) return;
  if (seconds == Chart->TimeAxis.Interval && gridCount == Chart->TimeAxis.GridCount) return;
  Chart->TimeAxis.Interval = seconds;
  Chart->TimeAxis.GridCount = gridCount;
  // Has to follow the two assignments, so that the window is aligned with the new interval.
  Chart->TimeAxis.AlignEnd();
  InvalidatePlotArea();
  InvalidateTimeAxis();
}

void CChartPanel::SetYAxesPosition(DWORD position) {
  if (Chart == nullptr || position > 1 || position == Chart->AxisStyle.Position) return;
  // Stored even without a Y axes pane, so that it applies when ShowYAxes creates one.
  // SetTimeAxisPosition does the same for the time axis.
  Chart->AxisStyle.Position = position;
  if (YAxes == nullptr) return;
  Relayout();
  InvalidateView();
}

void CChartPanel::SetTimeAxisPosition(DWORD position) {
  if (Chart == nullptr || position > 1 || position == Chart->TimeAxis.Position) return;
  Chart->TimeAxis.Position = position;
  if (TimeAxis == nullptr) return;
  Relayout();
  InvalidateView();
}

void CChartPanel::SetOrientation(DWORD orientation) {
  if (Chart == nullptr || orientation == Chart->Options.Orientation) return;
  Chart->Options.Orientation = orientation;
  if (Chart->Series != nullptr) Chart->Series->ClearBuffers();
  if (ScrollBar != nullptr) {
    Dispose(ScrollBar);
    ScrollBar = new CTimeScrollBar;
    ScrollBar->Init(view::TRect{0, 0, vcore::ScrollBarSize, std::max(Rect.h, 1)}, Chart, ScrollReceiver());
    RegisterFirst(ScrollBar);
  }
  Relayout();
  InvalidateView();
  // Set after Relayout, because NewRect clears this flag in an outermost panel. The owner is then
  // asked to fill the buffers emptied above.
  Chart->DataState |= kNeedsData;
  SendChartCommand(Chart->Owner, vcore::evCommand, kCmdNeedsData, this);
}

void CChartPanel::ToggleOrientation() {
  // Relies on the two orientations being 0 and 1.
  if (Chart != nullptr) SetOrientation(1 - Chart->Options.Orientation);
}

void CChartPanel::UpdateAppearance() {
  // The group title is refreshed before the layout, which asks the title for its extent.
  if (Title != nullptr) Title->RefreshGroupTitle();
  if (PlotArea != nullptr) PlotArea->NotifyViews();
  Relayout();
  InvalidateView();
}

CLabelView* CChartPanel::ShowLabel(DWORD length, const char* text) {
  return PlotArea != nullptr ? PlotArea->ShowLabel(length, text) : nullptr;
}

void CChartPanel::HideLabel(CLabelView*& label) { CPlotView::HideLabel(label); }

// Opens one values window at a time, and only if the chart's content includes it.
void CChartPanel::OpenValuesWindow(view::CView* owner, DWORD length, const char* text) {
  if (Chart == nullptr || (Chart->Content & kContentValues) == 0 || Chart->AuxWindow != nullptr) return;
  vcom::CRect r = Chart->Browse.ValuesRect;
  // No usable rectangle has been saved yet, so the window opens at the panel's own place on the
  // screen.
  if (r.width == 0 || r.height == 0) {
    INT x = 0, y = 0;
    ConvertToAbs(x, y);
    r.x = x;
    r.y = y;
  }
  auto* root = dynamic_cast<view::CNodeView*>(GetRoot());
  Chart->AuxWindow = CValuesWindow::Open(root, r.x, r.y, r.width, r.height, text, length, Chart, owner);
  // Gives the selection back to the owner after the new window has been opened.
  if (owner != nullptr) owner->Select();
}

void CChartPanel::UpdateValuesWindow() {
  if (Chart == nullptr || (Chart->Content & kContentValues) == 0 || Chart->AuxWindow == nullptr) return;
  auto* values = static_cast<CValuesWindow*>(Chart->AuxWindow);
  const double c = Chart->Browse.CursorDate;
  const CTimeAxis& ta = Chart->TimeAxis;
  if (c >= ta.Start.JulianDate && c <= ta.End.JulianDate) {
    values->Update(c);
    return;
  }
  // Outside the window: the time only on the calendar day of its start or
  // of its end.
  constexpr char kDayPicture[] = "dd.MM.yyyy";
  char day[16] = {}, start[16] = {}, end[16] = {};
  vchtool::FormatDate(kDayPicture, c, sizeof day - 1, day);
  vchtool::FormatDate(kDayPicture, ta.Start.JulianDate, sizeof start - 1, start);
  vchtool::FormatDate(kDayPicture, ta.End.JulianDate, sizeof end - 1, end);
  // For a window from Monday 22:00 to Tuesday 02:00, a cursor at Tuesday 15:00 still shows its
  // time, while one on Wednesday passes -1.
  const bool sameDay = std::strcmp(day, start) == 0 || std::strcmp(day, end) == 0;
  values->Update(sameDay ? c : -1.0);
}

void CChartPanel::CloseValuesWindow() {
  if (Chart == nullptr || Chart->AuxWindow == nullptr) return;
  view::CView* w = Chart->AuxWindow;
  // Saved so that the next OpenValuesWindow puts the window back in the same place and size.
  Chart->Browse.ValuesRect.Init(w->Rect.x, w->Rect.y, w->Rect.w, w->Rect.h);
  // Cleared before Done and delete, so that nothing called meanwhile finds a dying window through
  // the chart.
  Chart->AuxWindow = nullptr;
  w->Done();
  delete w;
}

void CChartPanel::ReopenValuesWindow() {
  if (Chart == nullptr || Chart->AuxWindow == nullptr) return;
  // Opened afresh, where it was, for the series shown now; it answers to
  // the view it answered to.
  view::CView* receiver = static_cast<CValuesWindow*>(Chart->AuxWindow)->Receiver;
  CloseValuesWindow();
  OpenValuesWindow(nullptr, 0, "");
  if (Chart->AuxWindow != nullptr) static_cast<CValuesWindow*>(Chart->AuxWindow)->Receiver = receiver;
}

void CChartPanel::SetAxisVisible(CAxis* axis, bool visible) {
  if (Chart == nullptr || axis == nullptr) return;
  axis->Visible = visible ? 1 : 0;
  // The axis views are rebuilt before Relayout, which takes the pane's total extent for the new
  // layout.
  SyncAxisViews();
  Relayout();
  InvalidateView();
}

void CChartPanel::RelayoutYAxes() {
  if (YAxes != nullptr) YAxes->Relayout();
}

void CChartPanel::SyncAxisViews() {
  if (YAxes == nullptr) return;
  YAxes->BuildAxisViews();
  YAxes->Layout();
}

DWORD CChartPanel::GetTimeDisplayMode() const { return Chart != nullptr ? Chart->TimeZone : 0; }

void CChartPanel::SetTimeDisplayMode(DWORD mode) {
  if (Chart == nullptr) return;
  Chart->TimeZone = mode;
  InvalidateTimeAxis();
  // The values window shows a time as well, so it has to follow the new mode.
  if (Chart->BrowseMode != 0 && (Chart->Content & kContentValues) != 0) UpdateValuesWindow();
}

// Finds the stored entry by group, name and index, whether or not the group is the one shown. The
// setters below change this entry so that the setting lasts beyond the display.
CGroupItem* CChartPanel::Item(DWORD group, const char* name, INT index) {
  if (Chart == nullptr || Chart->Groups == nullptr) return nullptr;
  CDataGroup* g = Chart->Groups->GroupAt(group);
  CGroupItem* item = nullptr;
  return g != nullptr && g->FindItem(name, index, item) ? item : nullptr;
}

CSeries* CChartPanel::ActiveSeries(DWORD group, const char* name, INT index) {
  if (Chart == nullptr || Chart->Series == nullptr) return nullptr;
  // An active group of 0 counts as group 1, so an entry of group 1 finds its series before any
  // group has been chosen. Entries of other groups have no series on display.
  const DWORD active = Chart->ActiveGroup == 0 ? 1 : Chart->ActiveGroup;
  return group == active ? Chart->Series->FindSeries(name, index) : nullptr;
}

// Reads the stored entry rather than the series. If there is none, the output argument is left as
// it was; the other getters do the same.
bool CChartPanel::GetItemColor(DWORD group, const char* name, INT index, std::int32_t& colour) {
  const CGroupItem* item = Item(group, name, index);
  if (item == nullptr) return false;
  colour = item->Color;
  return true;
}

bool CChartPanel::GetItemLineWidth(DWORD group, const char* name, INT index, INT& width) {
  const CGroupItem* item = Item(group, name, index);
  if (item == nullptr) return false;
  width = item->LineWidth;
  return true;
}

bool CChartPanel::GetItemAxisName(DWORD group, const char* name, INT index, DWORD high, char* buffer) {
  const CGroupItem* item = Item(group, name, index);
  if (item == nullptr) return false;
  const char* axis = item->AxisName;
  // An entry without an axis name belongs to the first axis, and that axis' name is reported.
  if (axis[0] == 0 && Chart->Axes != nullptr && Chart->Axes->first != nullptr)
    axis = static_cast<CAxis*>(Chart->Axes->first)->Name;
  vchtool::PutText(axis, high, buffer);
  return true;
}

// Passes the stored entry to store, together with the series that displays it, so both stay alike.
// The series is null when the group is not on display; store must allow for that, and no repaint
// is needed then.
template <class F>
bool CChartPanel::SetEntry(DWORD group, const char* name, INT index, F store) {
  CGroupItem* item = Item(group, name, index);
  if (item == nullptr) return false;
  CSeries* s = ActiveSeries(group, name, index);
  store(*item, s);
  if (s != nullptr) InvalidatePlotArea();
  return true;
}

bool CChartPanel::SetItemColor(DWORD group, const char* name, INT index, std::int32_t colour) {
  return SetEntry(group, name, index, [&](CGroupItem& item, CSeries* s) {
    item.Color = colour;
    if (s != nullptr) s->Color = colour;
  });
}

bool CChartPanel::SetItemLineWidth(DWORD group, const char* name, INT index, INT width) {
  return SetEntry(group, name, index, [&](CGroupItem& item, CSeries* s) {
    item.LineWidth = width;
    if (s != nullptr) s->LineWidth = width;
  });
}

bool CChartPanel::SetItemAxis(DWORD group, const char* name, INT index, DWORD axisIndex) {
  CGroupItem* item = Item(group, name, index);
  if (item == nullptr || Chart->Axes == nullptr) return false;
  vlist::CListElem* e = Chart->Axes->first;
  // The index counts from 0. One past the end of the list leaves e null, and the method returns
  // before anything has been written.
  for (DWORD k = 0; e != nullptr && k < axisIndex; ++k) e = e->next;
  if (e == nullptr) return false;
  vchtool::SetText(item->AxisName, static_cast<CAxis*>(e)->Name);
  if (CSeries* s = ActiveSeries(group, name, index)) {
    vchtool::SetText(s->AxisName, static_cast<CAxis*>(e)->Name);
    // The series are bound to axes again after the name has changed. Another axis may have another
    // scale, so the value positions are computed anew before the repaint.
    AxesChanged();
    if (PlotArea != nullptr) PlotArea->UpdateValuePositions();
    InvalidatePlotArea();
  }
  return true;
}

void CChartPanel::ToggleYAxesPosition() {
  // A stored position other than 0 or 1 gives a value above 1, which SetYAxesPosition ignores.
  if (Chart != nullptr) SetYAxesPosition(1 - Chart->AxisStyle.Position);
}

void CChartPanel::ToggleTimeAxisPosition() {
  if (Chart != nullptr) SetTimeAxisPosition(1 - Chart->TimeAxis.Position);
}

void CChartPanel::RelayoutWithTimeAxis() {
  if (TimeAxis == nullptr) return;
  Relayout();
  InvalidateView();
}

void CChartPanel::SetTitlePosition(DWORD position) {
  if (Chart == nullptr) return;
  Chart->Title.Position = position;
  // The position is kept in any case; without a visible text there is nothing to move.
  if (!IsTitleShown() || Title == nullptr || Chart->Title.Text[0] == 0) return;
  Relayout();
  InvalidateTitle();
}

void CChartPanel::ReceiveEvent(vcore::TEvent* event) {
  // Comes before the test of the kind, since a translated key has become a broadcast and would
  // otherwise go to the base class as a plain key. Begin equal to 1 reverses the arrow keys.
  if (Chart != nullptr) TranslateNavigationKey(Chart->BrowseMode != 0, Chart->TimeAxis.Begin == 1, event);
  if (Chart == nullptr || (event->Kind & (vcore::evCommand | vcore::evBroadcast)) == 0) {
    view::CDBNodeView::ReceiveEvent(event);
    return;
  }
  // Inside a chart window the window browses (it turns an answer of 2
  // into a data request): the cursor commands go on to it.
  const DWORD c = event->Code;
  const bool cursorCode = (c >= kCmdStepBack && c <= kCmdPageOnHeld) || c == kCmdStepOnHeld;
  // Returns without stopping the event, which is what lets it travel on.
  if (cursorCode && !Outermost()) return;
  if (RunCursorCommand(*this, event->Code)) {
    StopEvent(event);
    return;
  }
  switch (event->Code) {
    // The pane's scroll bar takes its room from the strips or from the plot, so the whole panel is
    // laid out again.
    case kCmdAxesScroller: Relayout(); break;
    case kCmdLegendToggled:
      // The group is stored first; the values window is then opened afresh, so that it lists the
      // series as they are now.
      Chart->StoreGroup();
      InvalidatePlotArea();
      if (Chart->BrowseMode != 0) {
        ReopenValuesWindow();
        Chart->UpdateCursorValues(true);
        InvalidateYAxes();
      }
      break;
    // Returns past the StopEvent below, so a command that is unknown here is left to the base
    // class.
    default: view::CDBNodeView::ReceiveEvent(event); return;
  }
  StopEvent(event);
}

}  // namespace vchart
