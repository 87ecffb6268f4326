// The data viewer's request processing (vi_deview/viewer.h): the queued
// requests run between read steps by their codes, the handlers that post
// their request back when a read is busy, and the saved read state around
// a change of settings.
#include <cstring>

#include "vchart/axis.h"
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

void CViewer::RefreshAxes() { InvalidateView(); }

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
  vchart::CTimeAxis& axis = chart.TimeAxis;
  const vchart::CTimeAxis& from = edited->TimeAxis;
  axis.Content = from.Content;
  std::memcpy(axis.Label, from.Label, sizeof axis.Label);
  std::memcpy(axis.Units, from.Units, sizeof axis.Units);
  axis.Interval = from.Interval;
  axis.GridCount = from.GridCount;
  axis.Position = from.Position;
  chart.TimeZone = edited->TimeZone;
  axis.Layout(axis.Width);
  copy->Done();
  delete copy;
  copy = nullptr;
  chart.FlagWord &= ~(csChanging | csSuspended);
  chart.RunState = kCommandIdle;
  ResumeReadState(savedView);
}

void CViewer::ApplyRequest(vi_dlg::CRequest& r, bool& reposted) {
  switch (r.Command) {
    case rqOption: break;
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
      if (vchart::CAxis* a = AxisAt(chart, r.Key)) {
        if (r.Command != rqAxisHigh) a->RangeFrom = r.Real[0];
        if (r.Command == rqAxisRange) a->RangeTo = r.Real[1];
        if (r.Command == rqAxisHigh) a->RangeTo = r.Real[0];
        RefreshAxes();
      }
      break;
    case rqSelectGroup: SelectGroup(r.Card[0], r.Card[1] != 0); break;
    case rqSwitchMode: SwitchMode(); break;
    case rqTimeAxis:
      if (r.Object != nullptr) {
        vchart::CChart* copy = r.TakeObject();
        ApplyTimeAxis(copy, reposted);
      }
      break;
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
    default: break;  // code 23 and the changes of the windows' own parts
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
