// The commands of the Y-axis, title and grid dialogs (vi_deview3d/chart_edits.h).
// What a dialog's OK changes in the chart, its display lists and fonts is
// what the render thread's frames read: it is changed under the 3D lock
// (CSeriesChangeLock), never across the dialog's own modal loop.
#include "vi_deview3d/chart_edits.h"

#include "vi_deview3d/reading.h"
#include "vi_deview3d/title_grid_dialogs.h"
#include "vi_deview3d/viewer.h"
#include "vi_deview3d/yaxis_dialog.h"

namespace vi_deview3d {

void RunYAxisCommand(CViewer& v) {
  const view::TRect at = v.BeginDialogChart();
  if (!RunYAxisDialog(v.GetRoot(), v.dialogChart, at)) {
    v.ReleaseDialogChart();
    return;
  }
  if (v.ApplyNowOrDefer(cmApplyYAxis)) ApplyYAxisDialog(v);
}

void RunGridCommand(CViewer& v) {
  const view::TRect at = v.BeginDialogChart();
  if (RunGridDialog(v.GetRoot(), v.dialogChart, at)) {
    const CSeriesChangeLock change;
    v.DeleteFrameLists();
    v.DeleteLimitPlaneLists();
    v.dialogChart->Grid.CopyTo(v.chart.Grid);
  }
  v.ReleaseDialogChart();
  if (v.chart.BrowseMode != 0) v.InvalidateView();
}

void RunTitleCommand(CViewer& v) {
  const view::TRect at = v.BeginDialogChart();
  if (RunTitleDialog(v.GetRoot(), v.dialogChart, at)) {
    const CSeriesChangeLock change;
    CDataViewerChart& copy = *v.dialogChart;
    vchart::TChartTitle& title = v.chart.Title;
    // Only a line whose font changed builds its glyphs anew.
    if (copy.Title.Font != title.Font) v.ReleaseFontLists(v.fontLists[kFontTitle1], kFontTitle1);
    if (copy.Title.GroupFont != title.GroupFont) v.ReleaseFontLists(v.fontLists[kFontTitle2], kFontTitle2);
    // The fonts chosen in the dialog live on with the chart's title.
    copy.Fonts.MoveInto(v.chart.Fonts);
    copy.Title.CopyTo(title);
  }
  v.ReleaseDialogChart();
  if (v.chart.BrowseMode != 0) v.InvalidateView();
}

void ApplyYAxisDialog(CViewer& v) {
  CDataViewerChart* copy = v.WaitingDialogChart(cmApplyYAxis);
  if (copy == nullptr) return;
  TWindowSnapshot snapshot;
  v.TakeWindowSnapshot(snapshot);
  CDataViewerChart& c = v.chart;
  c.FlagWord |= kFlagWindowHeld;
  {
    // The dialog edits the Y axes and nothing else, so only they are taken
    // from the copy: what changed in the chart while the apply waited for
    // the read (a group or chart type applied from the queue, the browse
    // state, the window) stays, and the run's buffers and the merger stay
    // bound to the chart's own series.
    const CSeriesChangeLock change;
    if (copy->Axes != nullptr && c.Axes != nullptr) copy->Axes->CopyTo(*c.Axes);
    if (v.seriesBuffers != nullptr) v.seriesBuffers->RefreshAxes();
    v.DeleteFrameLists();
    v.DeleteLimitPlaneLists();
    if (v.seriesBuffers != nullptr) {
      v.seriesBuffers->ResetAll();
      v.seriesBuffers->DeleteAllLists();
    }
    v.UpdateScales();
  }
  v.ReleaseDialogChart();
  v.EndDialogApply(snapshot);
}

}  // namespace vi_deview3d
