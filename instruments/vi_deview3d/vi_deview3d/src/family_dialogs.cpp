// The viewer family's time-axis, groups and value-window dialogs run by
// the 3D data viewer's commands (vi_deview3d/family_dialogs.h).
#include "vi_deview3d/family_dialogs.h"

#include "vchart/timeaxis.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/chooser.h"
#include "vi_cdeview/timeaxis.h"
#include "vi_cdeview/values.h"
#include "vi_deview3d/buffers.h"
#include "vi_deview3d/reading.h"
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

namespace {

// The view the dialogs run modally on.
view::CNodeView* DialogOwner(CViewer& v) { return dynamic_cast<view::CNodeView*>(v.GetRoot()); }

}  // namespace

void RunTimeAxisCommand(CViewer& v) {
  const view::TRect at = v.BeginDialogChart();
  if (vi_cdeview::ExecTimeAxisDialog(DialogOwner(v), v.dialogChart, at.x, at.y, at.w, at.h)) {
    ApplyTimeAxisDialog(v);
    return;
  }
  v.ReleaseDialogChart();
}

void ApplyTimeAxisDialog(CViewer& v) {
  CDataViewerChart* copy = v.dialogChart;
  if (copy == nullptr) return;
  CDataViewerChart& c = v.chart;
  TWindowSnapshot snapshot;
  v.TakeWindowSnapshot(snapshot);
  c.FlagWord |= kFlagWindowHeld;
  copy->FlagWord |= kFlagWindowHeld;
  // The dialog edits these four; the axis' other description (its label
  // parts, side and beginning, its fonts) is the chart's already.
  vchart::CTimeAxis& axis = c.TimeAxis;
  const vchart::CTimeAxis& edited = copy->TimeAxis;
  vchtool::SetText(axis.Label, edited.Label);
  axis.Interval = edited.Interval;
  axis.GridCount = edited.GridCount;
  c.TimeZone = copy->TimeZone != 0 ? 1 : 0;
  v.DeleteFrameLists();
  {
    const CSeriesChangeLock change;
    if (v.seriesBuffers != nullptr) {
      v.seriesBuffers->ResetAll();
      v.seriesBuffers->DeleteAllLists();
    }
  }
  // The window keeps its end, unless the run's present is later.
  axis.CalcSteps();
  axis.Start.JulianDate = JDPlusMs(axis.End.JulianDate, -axis.IntervalMs);
  v.LayOutWindowUpToNow();
  v.ReleaseDialogChart();
  v.UpdateScales();
  v.InvalidateView();
  v.EndDialogApply(snapshot);
}

void RunGroupsCommand(CViewer& v) {
  if (v.chart.Groups == nullptr) return;
  const view::TRect at = v.BeginDialogChart();
  CDataViewerChart* copy = v.dialogChart;
  if (vi_cdeview::ExecSeriesDialog(DialogOwner(v), v.chart.UserRights != kRightsAll, at.x, at.y, true, copy,
                                   v.chart.Engine)) {
    copy->Groups->CopyInto(v.chart.Groups);
    // The old group's series are not stored: the edited groups replace them.
    v.SelectGroup(copy->ActiveGroup, false);
  }
  v.ReleaseDialogChart();
}

void RunValuesWindowCommand(CViewer& v) {
  const view::TRect at = v.BeginDialogChart();
  CDataViewerChart* copy = v.dialogChart;
  if (vi_cdeview::ExecValuesDialog(DialogOwner(v), copy, at.x, at.y, at.w, at.h)) {
    // A font chosen in the dialog lives in the copy's keeper: the chart
    // takes its own reference before the copy goes.
    copy->Fonts.ShareInto(v.chart.Fonts);
    copy->ValuesWindow.CopyTo(v.chart.ValuesWindow);
    if (v.chart.BrowseMode != 0) v.InvalidateView();
  }
  v.ReleaseDialogChart();
}

}  // namespace vi_deview3d
