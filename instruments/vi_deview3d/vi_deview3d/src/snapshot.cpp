// What the look dialogs of the 3D data viewer share on the viewer's side:
// the chart copy a dialog edits, the choice between applying its result
// now and after the running read, and the time window taken before the
// result changes the chart and given back after it.
#include "qk_tool/instrument_views.h"
#include "vchtool/chtool.h"
#include "vi_deview3d/reading.h"
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

view::TRect CViewer::AbsoluteRect() {
  qk::INT x = 0, y = 0;
  qk_tool::IConvertToAbs(this, false, x, y);
  return view::TRect{x, y, Rect.w, Rect.h};
}

view::TRect CViewer::BeginDialogChart() {
  ReleaseDialogChart();
  dialogChart = chart.Clone();
  return AbsoluteRect();
}

void CViewer::ReleaseDialogChart() {
  if (dialogChart == nullptr) return;
  dialogChart->Done();
  delete dialogChart;
  dialogChart = nullptr;
}

bool CViewer::ApplyNowOrDefer(DWORD applyCommand) {
  if (dialogChart != nullptr) dialogChart->RunState = applyCommand;
  if (chart.RunState == kCommandIdle) return true;
  deferredCommand = applyCommand;
  chart.FlagWord |= kFlagCommandWaits;
  return false;
}

CDataViewerChart* CViewer::WaitingDialogChart(DWORD applyCommand) {
  if (dialogChart != nullptr && dialogChart->RunState == applyCommand) return dialogChart;
  // The copy it was for was dropped by a dialog opened meanwhile (which
  // works on a copy of its own): nothing waits any more.
  chart.FlagWord &= ~kFlagCommandWaits;
  return nullptr;
}

void CViewer::LayOutWindowUpToNow() {
  vchart::CTimeAxis& axis = chart.TimeAxis;
  const double now = StepJD();
  if (axis.End.JulianDate < now) {
    axis.End.JulianDate = vchtool::JDCeilToStep(now, axis.ScrollStep);
    axis.Start.JulianDate = JDPlusMs(axis.End.JulianDate, -axis.IntervalMs);
  }
  axis.Layout(kTimeAxisCells);
}

void CViewer::EndDialogApply(const TWindowSnapshot& snapshot) {
  chart.RunState = kCommandIdle;
  deferredCommand = kNoCommand;
  RestoreWindow(snapshot);
}

void CViewer::TakeWindowSnapshot(TWindowSnapshot& snapshot) {
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  snapshot.browseMode = chart.BrowseMode != 0 ? 1 : 0;
  snapshot.windowStart = axis.Start;
  snapshot.windowEnd = axis.End;
  snapshot.firstValueTime = chart.Browse.FirstData;
  snapshot.lastValueTime = chart.Browse.LastData;
  snapshot.intervalMs = axis.IntervalMs;
  snapshot.intervalSeconds = axis.Interval;
  snapshot.gridCount = axis.GridCount;
  snapshot.timeCursor = timeCursor;
}

void CViewer::RestoreWindow(const TWindowSnapshot& snapshot) {
  if (snapshot.browseMode == 0) {
    MoveToNow();
    chart.FlagWord &= ~(kFlagWindowHeld | kFlagCommandWaits | kFlagLiveRead);
    return;
  }
  vchart::CTimeAxis& axis = chart.TimeAxis;
  const std::int64_t interval = axis.IntervalMs;
  double start = snapshot.windowStart.JulianDate;
  const double end = JDPlusMs(start, interval);
  if (interval < snapshot.intervalMs) {
    // A shorter window that would lose the cursor ends at the cursor.
    if (end < snapshot.timeCursor)
      start = JDPlusMs(vchtool::JDCeilToStep(snapshot.timeCursor, axis.ScrollStep), -interval);
  } else if (interval > snapshot.intervalMs) {
    // A longer one that would reach past the last value ends there.
    if (end > snapshot.lastValueTime.JulianDate)
      start = JDPlusMs(vchtool::JDCeilToStep(snapshot.lastValueTime.JulianDate, axis.ScrollStep), -interval);
  }
  timeCursor = snapshot.timeCursor;
  reading.MoveToTime(rkKeepCursor, start);
}

}  // namespace vi_deview3d
