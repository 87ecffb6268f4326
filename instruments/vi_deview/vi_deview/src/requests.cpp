// The data viewer's request processing (vi_deview/viewer.h): the queued
// requests run between read steps by their codes, the handlers that post
// their request back when a read is busy, and the saved read state around
// a change of settings.
#include <cstring>

#include "vchart/axis.h"
#include "vi_deview/table.h"
#include "vi_deview/viewer.h"

namespace vi_deview {

namespace {

constexpr double kSecondsPerDay = 86400.0;

vchart::CAxis* AxisAt(CDataViewerChart& chart, DWORD position) {
  if (chart.Axes == nullptr) return nullptr;
  DWORD i = 0;
  for (vlist::CListElem* e = chart.Axes->first; e != nullptr; e = e->next, ++i)
    if (i == position) return vchart::AxisOf(e);
  return nullptr;
}

vchart::CSeries* SeriesAt(CDataViewerChart& chart, DWORD index) {
  vchart::CSeries* s = nullptr;
  return chart.Series != nullptr && chart.Series->GetAt(index, s) ? s : nullptr;
}

}  // namespace

void CViewer::SaveReadState(TSavedView& record) {
  record.HistoryMode = chart.BrowseMode;
  record.WindowStart = chart.TimeAxis.Start;
  record.WindowEnd = chart.TimeAxis.End;
  record.FirstData = chart.Browse.FirstData;
  record.LastData = chart.Browse.LastData;
  record.IntervalMs = chart.TimeAxis.IntervalMs;
  record.Interval = chart.TimeAxis.Interval;
  record.GridCount = chart.TimeAxis.GridCount;
  record.CursorTime = chart.ViewMode == 0 ? chart.Browse.CursorDate : -1.0;
}

void CViewer::ResumeReadState(const TSavedView& record) {
  if (record.HistoryMode != 0) {
    readFlags |= rfRestoreView;
    return;
  }
  if ((StateFlags & qk_vinst::sfRunning) != 0) {
    chart.FlagWord &= ~(csSuspended | csChanging | csBusy);
    FollowCurrentTime();
  }
}

void CViewer::ResumeAfterChange() {
  ResumeReadState(savedView);
  // The saved view is put back when that read ends.
  if (chart.BrowseMode != 0 && (StateFlags & qk_vinst::sfRunning) != 0 && !IsPrintCopy())
    PostCommand(this, vcore::evCommand, cmRereadWindow);
}

void CViewer::RefreshAxes() {
  // Chart mode: the series bound to their axes again, their values placed
  // on them and the plot painted anew; the axes' own views repaint with
  // the rest of the viewer.
  if (chart.ViewMode == 0 && chartWindow != nullptr) {
    chartWindow->AxesChanged();
    chartWindow->UpdateValuePositions();
    chartWindow->InvalidatePlotArea();
  }
  InvalidateView();
}

// The time axis' content, label, units, window length, grid count,
// position and direction, and the time zone, of the edited model.
void CViewer::CopyTimeAxisSettings(const CDataViewerChart& edited) {
  vchart::CTimeAxis& axis = chart.TimeAxis;
  const vchart::CTimeAxis& from = edited.TimeAxis;
  axis.Content = from.Content;
  std::memcpy(axis.Label, from.Label, sizeof axis.Label);
  std::memcpy(axis.Units, from.Units, sizeof axis.Units);
  axis.Interval = from.Interval;
  axis.GridCount = from.GridCount;
  axis.Position = from.Position;
  axis.Begin = from.Begin;
  chart.TimeZone = edited.TimeZone;
  axis.Layout(axis.Width);
}

void CViewer::ApplyTimeAxis(vchart::CChart*& copy, bool& reposted) {
  auto* edited = static_cast<CDataViewerChart*>(copy);
  if ((chart.FlagWord & csBusy) != 0) {
    if (edited->TimeAxis.Interval != chart.TimeAxis.Interval) browseFlags |= bfReread;
    requestQueue->PostObject(rqTimeAxis, copy, true);
    reposted = true;
    return;
  }
  SaveReadState(savedView);
  chart.FlagWord |= csSuspended;
  CopyTimeAxisSettings(*edited);
  if (chart.ViewMode == 0 && chartWindow != nullptr) chartWindow->ResetTimeWindow();
  copy->Done();
  delete copy;
  copy = nullptr;
  chart.FlagWord &= ~(csChanging | csSuspended);
  chart.RunState = kCommandIdle;
  ResumeReadState(savedView);
}

void CViewer::ApplyTimeWindow(double seconds, INT gridCount, bool& reposted) {
  vchart::CTimeAxis& axis = chart.TimeAxis;
  if (seconds == axis.Interval && gridCount == axis.GridCount) return;
  if ((chart.FlagWord & csBusy) != 0) {
    if (seconds != axis.Interval) browseFlags |= bfReread;
    requestQueue->PostRealPair(rqWindowAndGrid, seconds, double(gridCount), true);
    reposted = true;
    return;
  }
  SaveReadState(savedView);
  chart.FlagWord |= csSuspended;
  axis.Interval = seconds;
  axis.GridCount = gridCount;
  axis.CalcSteps();
  if (chart.ViewMode == 0 && chartWindow != nullptr) chartWindow->ResetTimeWindow();
  chart.FlagWord &= ~(csChanging | csSuspended);
  ResumeReadState(savedView);
}

void CViewer::SetTimeZone(DWORD zone) {
  chart.TimeZone = zone;
  RefreshWindow();
}

void CViewer::SetTimeAxisReversed(DWORD reversed) {
  if (chart.TimeAxis.Begin == reversed) return;
  chart.TimeAxis.Begin = reversed;
  if (chart.ViewMode == 0 && chartWindow != nullptr) chartWindow->ResetTimeWindow();
}

void CViewer::ChangeAxesArrangement() {
  if (chart.ViewMode != 0 || chartWindow == nullptr) return;
  HideLostMessage();
  HideReadingMessage();
  chartWindow->ToggleAxesArrangement();
}

void CViewer::ApplyContent(vchart::CChart*& copy, bool& reposted) {
  auto* edited = static_cast<CDataViewerChart*>(copy);
  if ((chart.FlagWord & csBusy) != 0 && edited->Options.Orientation != chart.Options.Orientation) {
    browseFlags |= bfReread;
    requestQueue->PostObject(rqContent, copy, true);
    reposted = true;
    return;
  }
  SaveReadState(savedView);
  chart.Content = edited->Content;
  chart.ToolContent = edited->ToolContent;
  chart.AxisStyle.Arrange = edited->AxisStyle.Arrange;
  if (chart.ViewMode != 0) {
    chart.Options.Orientation = edited->Options.Orientation;
    chart.Table.TextColor = edited->Table.TextColor;
    chart.Table.PaperColor = edited->Table.PaperColor;
  } else {
    edited->Options.CopyTo(chart.Options);
    chart.Browse.ValuesRect = edited->Browse.ValuesRect;
  }
  copy->Done();
  delete copy;
  copy = nullptr;
  RemakeViewsSuspended(kCommandIdle);
  ResumeAfterChange();
}

void CViewer::ApplyChartModel(vchart::CChart*& copy, bool& reposted) {
  auto* edited = static_cast<CDataViewerChart*>(copy);
  if ((chart.FlagWord & csBusy) != 0) {
    if (edited->TimeAxis.Interval != chart.TimeAxis.Interval ||
        edited->Options.Orientation != chart.Options.Orientation)
      browseFlags |= bfReread;
    requestQueue->PostObject(rqChartModel, copy, true);
    reposted = true;
    return;
  }
  SaveReadState(savedView);
  edited->FlagWord |= csSuspended;
  if (chart.ViewMode != 0 && tablePane != nullptr && tablePane->Pane != nullptr)
    tablePane->Pane->GetFirstRowTime(chart.TimeAxis.Start);
  if (chart.BrowseMode != 0) LeaveBrowseMode();
  HideLostMessage();
  DestroyViews();
  // Everything but the series and the viewer's own state. The viewer's
  // series are not replaced by the edited model's (emptied) list: the
  // group's series are loaded below over the viewer's own, and the purge
  // lets the merger forget exactly those that left the group. Replacing
  // the list would drop the old series without the merger forgetting them,
  // and it would go on reading them.
  const DWORD flags = chart.FlagWord;
  const DWORD operation = chart.RunState;
  edited->CopyTo(chart);
  edited->CopyGroupsAndAxesTo(chart);
  // The viewer takes over the fonts the edited model names (a loaded
  // model made its own).
  edited->Fonts.MoveInto(chart.Fonts);
  chart.FlagWord = flags | csSuspended;
  chart.RunState = operation;
  chart.BrowseMode = 0;
  copy->Done();
  delete copy;
  copy = nullptr;
  chart.ActivateGroup(true);
  chart.PurgeSeries(merger);
  chart.RegisterSeries(merger, false);
  // Bound to the axes once the series that went are gone: the axes chain
  // their series, and the legend and the plots walk those chains.
  chart.BindSeriesToAxes();
  RemakeViewsSuspended(kCommandIdle);
  // Browsing was left for the new model: entered again, its read ends by
  // putting the saved view back.
  ResumeReadState(savedView);
  if (savedView.HistoryMode != 0) {
    if ((StateFlags & qk_vinst::sfRunning) != 0 && !IsPrintCopy()) EnterBrowseMode(false);
    if (chart.BrowseMode == 0) readFlags &= ~rfRestoreView;
  }
}

void CViewer::ApplyYAxes(vchart::CChart*& copy, bool& reposted) {
  auto* edited = static_cast<CDataViewerChart*>(copy);
  if ((chart.FlagWord & csBusy) != 0) {
    requestQueue->PostObject(rqYAxes, copy, true);
    reposted = true;
    return;
  }
  const bool browsing = chart.BrowseMode != 0;
  if (browsing) LeaveBrowseMode();
  chart.FlagWord |= csSuspended;
  // The axis views go with the windows; the series are bound to the new axes.
  DestroyViews();
  edited->Fonts.MoveInto(chart.Fonts);
  chart.AxisStyle.Arrange = edited->AxisStyle.Arrange;
  if (edited->Axes != nullptr && chart.Axes != nullptr) edited->Axes->CopyTo(*chart.Axes);
  copy->Done();
  delete copy;
  copy = nullptr;
  chart.BindSeriesToAxes();
  RemakeViewsSuspended(kCommandIdle);
  if (browsing) EnterBrowseMode(false);
}

void CViewer::RemakeViewsSuspended(DWORD operation) {
  chart.RunState = operation;
  chart.FlagWord |= csSuspended;
  RemakeViews();
  chart.FlagWord &= ~(csChanging | csSuspended);
  chart.RunState = kCommandIdle;
}

void CViewer::ApplyLegend(vchart::CChart*& copy) {
  auto* edited = static_cast<CDataViewerChart*>(copy);
  // The viewer takes over the fonts the edited legend names.
  edited->Fonts.MoveInto(chart.Fonts);
  edited->Legend.CopyTo(chart.Legend);
  copy->Done();
  delete copy;
  copy = nullptr;
  if (chart.ViewMode == 0 && chartWindow != nullptr) RemakeViewsSuspended(kCommandLegend);
}

void CViewer::SetLegendPosition(DWORD position) {
  if (position == chart.Legend.Position) return;
  chart.Legend.Position = position;
  if (chart.ViewMode == 0 && chartWindow != nullptr) RemakeViewsSuspended(kCommandLegend);
}

void CViewer::SetOrientation(DWORD orientation) {
  if (chart.ViewMode != 0 || orientation == chart.Options.Orientation) return;
  if (chartWindow != nullptr) chartWindow->SetOrientation(orientation);
  else chart.Options.Orientation = orientation;
  chart.RunState = kCommandIdle;
}

void CViewer::ShowWindowPart(DWORD part, bool shown) {
  if (part == kPartToolBox) {
    if (chart.ViewMode != 0 && tablePane != nullptr) tablePane->ShowToolBox(shown);
    else if (chart.ViewMode == 0 && chartWindow != nullptr) chartWindow->ShowToolBar(shown);
    return;
  }
  if (chart.ViewMode != 0 || chartWindow == nullptr) return;
  if (part == kPartScrollBar) chartWindow->ShowScrollBar(shown);
  else if (part == kPartTimeAxis) chartWindow->ShowTimeAxis(shown);
  else if (part == kPartYAxes) chartWindow->ShowYAxes(shown);
}

void CViewer::RefreshWindow() {
  const bool title = (chart.Content & vchart::kContentTitle) != 0;
  if (chart.ViewMode != 0) {
    if (tablePane != nullptr) {
      tablePane->ShowTitle(title);
      tablePane->InvalidateView();
    }
    return;
  }
  if (chartWindow != nullptr) {
    chartWindow->ShowTitle(title);
    chartWindow->InvalidateView();
  }
}

bool CViewer::TitleViewCheck() const {
  if (chart.ViewMode != 0) return tablePane != nullptr && tablePane->TitleView != nullptr;
  return chartWindow != nullptr && chartWindow->Panel != nullptr && chartWindow->Panel->Title != nullptr;
}

void CViewer::ShowTitle(bool on) {
  // The bit alone does not say that the title is there: a window made
  // while it was clear has no title view. So nothing is left to do only
  // when the window of the mode holds a title view exactly when the title
  // is wanted, in both modes alike; asking in table mode for a missing
  // title view instead would leave a wanted title unshown.
  const bool shown = (chart.Content & vchart::kContentTitle) != 0;
  if (shown == on && TitleViewCheck() == on) return;
  if (on) chart.Content |= vchart::kContentTitle;
  else chart.Content &= ~vchart::kContentTitle;
  if ((chart.FlagWord & csBusy) != 0 && requestQueue != nullptr) requestQueue->PostCard(rqRefresh, 0, true);
  else RefreshWindow();
}

void CViewer::ApplyRequest(vi_dlg::CRequest& r, bool& reposted) {
  switch (r.Command) {
    case rqOption:
      // The chart window's chart type.
      chart.Options.ChartType = r.Card[0];
      if (chart.ViewMode == 0 && chartWindow != nullptr) chartWindow->InvalidatePlotArea();
      break;
    case rqWindowAndGrid: ApplyTimeWindow(r.Real[0], INT(r.Real[1]), reposted); break;
    case rqWindowLength: ApplyTimeWindow(r.Real[0], chart.TimeAxis.GridCount, reposted); break;
    case rqGridCount: ApplyTimeWindow(chart.TimeAxis.Interval, INT(r.Card[0]), reposted); break;
    case rqTimeZone: SetTimeZone(r.Card[0]); break;
    case rqAxesArrangement: ChangeAxesArrangement(); break;
    case rqChartModel:
    case rqContent:
    case rqTimeAxis:
    case rqYAxes:
    case rqLegend: {
      // The handler takes the edited copy over.
      if (r.Object == nullptr) break;
      vchart::CChart* copy = r.TakeObject();
      if (r.Command == rqChartModel) ApplyChartModel(copy, reposted);
      else if (r.Command == rqContent) ApplyContent(copy, reposted);
      else if (r.Command == rqTimeAxis) ApplyTimeAxis(copy, reposted);
      else if (r.Command == rqYAxes) ApplyYAxes(copy, reposted);
      else ApplyLegend(copy);
      break;
    }
    case rqTimeReversed: SetTimeAxisReversed(r.Card[0]); break;
    case rqRefresh: RefreshWindow(); break;
    case rqShowPart: ShowWindowPart(r.Key, r.Flag != 0); break;
    case rqLegendPosition: SetLegendPosition(r.Card[0]); break;
    case rqOrientation: SetOrientation(r.Card[0]); break;
    case rqRefreshAxes: RefreshAxes(); break;
    case rqSeriesVisible:
      if (vchart::CSeries* s = SeriesAt(chart, r.Key)) {
        s->Visible = r.Flag != 0 ? 1 : 0;
        InvalidateView();
      }
      break;
    case rqAxisRange:
    case rqAxisLow:
    case rqAxisHigh:
      // The range as the path setters apply it at once.
      if (vchart::CAxis* a = AxisAt(chart, r.Key)) {
        if (r.Command == rqAxisRange) SetAxisRange(r.Key, *a, r.Real[0], r.Real[1]);
        else if (r.Command == rqAxisLow) SetAxisRange(r.Key, *a, r.Real[0], a->RangeTo);
        else SetAxisRange(r.Key, *a, a->RangeFrom, r.Real[0]);
        RefreshAxes();
      }
      break;
    case rqSelectGroup: SelectGroup(r.Card[0], r.Card[1] != 0); break;
    case rqSwitchMode: SwitchMode(); break;
    case rqBrowseTo:
      if (chart.BrowseMode != 0) {
        qk_def::CUTC t;
        t.JulianDate = r.Real[0];
        BrowseToTime(t, 1, 1);
      }
      break;
    case rqBrowseRange:
      if (chart.BrowseMode != 0) {
        if (r.Real[0] != r.Real[1]) {
          chart.TimeAxis.Interval = (r.Real[1] - r.Real[0]) * kSecondsPerDay;
          chart.TimeAxis.AlignEnd();
        }
        qk_def::CUTC t;
        t.JulianDate = r.Real[0];
        BrowseToTime(t, 1, 1);
      }
      break;
    case rqBrowseMode: ApplyBrowseMode(r.Flag != 0); break;
    case rqAxisLogScale:
      // Applied between read steps: the axis' scale, then the axes'
      // refresh of code 1.
      if (vchart::CAxis* a = AxisAt(chart, r.Key)) {
        a->ScaleType = r.Flag != 0 ? vchart::kScaleLog : vchart::kScaleLinear;
        RefreshAxes();
      }
      break;
    default: break;  // code 23 and codes above 27
  }
}

void CViewer::ProcessRequests() {
  if (requestQueue == nullptr || requestQueue->IsEmpty()) return;
  chart.FlagWord |= csProcessing;
  const DWORD kept = chart.FlagWord & (csSuspended | csChanging);
  chart.FlagWord |= csSuspended;
  while (vi_dlg::CRequest* r = requestQueue->Take()) {
    bool reposted = false;
    ApplyRequest(*r, reposted);
    delete r;
    // A request posted back for a busy read waits, at the head, for the
    // next processing step.
    if (reposted) break;
  }
  chart.FlagWord &= ~(csSuspended | csChanging);
  chart.FlagWord |= kept;
  chart.FlagWord &= ~csProcessing;
}

}  // namespace vi_deview
