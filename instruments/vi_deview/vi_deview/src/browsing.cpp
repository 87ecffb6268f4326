// The data viewer's browse mode and its paging (vi_deview/viewer.h):
// entering and leaving browse mode (the merger's snapshot locked and
// unlocked), the switch the procedures and commands use, and the moves of
// the time window by pages to a time or to the previous existing data.
#include <algorithm>

#include "vchtool/chtool.h"
#include "vi_deview/table.h"
#include "vi_deview/viewer.h"

namespace vi_deview {

namespace {


qk_def::CUTC StampAt(double jd, DWORD sequence) {
  qk_def::CUTC t;
  t.JulianDate = jd;
  t.Sequence = sequence;
  return t;
}

}  // namespace

void CViewer::EnterBrowseMode(bool finishAtRange) {
  if (chart.BrowseMode != 0 || merger == nullptr) return;
  ShowReadingMessage();
  readState = rsRange;
  browseFlags = bfStepMovedWindow | (finishAtRange ? bfFinishAtRange : 0);
  chart.Browse.FirstData = StampAt(kLargestReal, 0);
  chart.Browse.LastData = StampAt(-kLargestReal, 0);
  chart.FlagWord |= csSuspended;
  chart.BrowseMode = 1;
  MergerLock = merger->Lock();
  readSeries = nullptr;
  if (chart.ViewMode == 0 && chart.Series != nullptr) {
    chart.Series->SeekAll(chart.TimeAxis.Start.JulianDate);
    chart.Series->DropReadSamples();
  }
  SendCommand(cmRangeRequest);
}

void CViewer::LeaveBrowseMode() {
  if (chart.BrowseMode == 0) return;
  readSeries = nullptr;
  if (merger != nullptr && MergerLock != qk_data::kNoMergerHandle) merger->Unlock(MergerLock);
  MergerLock = qk_data::kNoMergerHandle;
  vchart::CTimeAxis& axis = chart.TimeAxis;
  if (chart.Series != nullptr) {
    chart.Series->ClearLastValues();
    chart.Series->ClearBuffers();
  }
  axis.End.JulianDate = vchtool::JDCeilToStep(KernelJD(), axis.ScrollStep);
  vchtool::JDAddInto(axis.Start.JulianDate, 0, axis.End.JulianDate, -axis.IntervalMs);
  axis.Relayout(axis.Width);
  chart.BrowseMode = 0;
  chart.FlagWord &= ~(csSuspended | csBusy);
  SeekTarget = StampAt(axis.Start.JulianDate, 0);
  SeekSecond = axis.End;
  LastRead = SeekTarget;
  chart.RunState = kCommandIdle;
  readState = rsIdle;
  HideReadingMessage();
  InvalidateView();
}

void CViewer::ApplyBrowseMode(bool on) {
  if (merger == nullptr) return;
  valueCount = 0;
  if (chart.BrowseMode != 0) {
    LeaveBrowseMode();
    readFlags |= rfNotBeforeFirst;
    if (!chart.TimeAxis.Start.Less(chart.Browse.FirstData)) {
      readSeries = nullptr;
      readState = rsFirstValues;
      chart.FlagWord |= csBusy;
      PostCommand(this, vcore::evCommand, cmGetFirstValue);
    } else {
      readState = rsIdle;
      chart.FlagWord &= ~csBusy;
      PostCommand(this, vcore::evCommand, cmPageRead);
    }
  } else {
    EnterBrowseMode(on);
  }
  CallOnModeChanged();
}

bool CViewer::FindPrevValueTime(double t, double& out) {
  out = 0;
  bool found = false;
  if (chart.Series == nullptr) return false;
  for (vlist::CListElem* e = chart.Series->first; e != nullptr; e = e->next) {
    const vchart::CSeries* s = vchart::SeriesOf(e);
    if (s->Buffer == nullptr || s->ReadPos < 0 || s->ReadPos > s->LastIndex) continue;
    const vchart::TSample& sample = s->At(s->ReadPos);
    if (sample.IsEmpty()) continue;
    const double time = sample.Start.JulianDate;
    if (time < t && (!found || time > out)) {
      out = time;
      found = true;
    }
  }
  return found;
}

void CViewer::BrowseToTime(const qk_def::CUTC& time, DWORD a, DWORD b) {
  if (!IsStarted() || readState != rsIdle) return;
  Direction = kForward;
  if (chart.ViewMode == 0) {
    SeekTarget = time;
    SeekSecond = StampAt(vchtool::JDAdd(0, time.JulianDate, chart.TimeAxis.IntervalMs), 0);
    SeekTime(SeekTarget, b, a, 0);
  } else {
    SeekTarget = StampAt(time.JulianDate, qk_def::kNoSequence);
    SeekSecond = chart.BrowseMode != 0 ? chart.Browse.LastData
                                       : StampAt(vchtool::JDAdd(0, time.JulianDate, chart.TimeAxis.IntervalMs), 0);
    // A table's read brings at most the rows its buffer holds.
    const DWORD rows =
        tablePane != nullptr && tablePane->Buffer != nullptr ? DWORD(std::max(0, tablePane->Buffer->Capacity)) : 0;
    SeekTime(SeekTarget, 1, 1, rows);
  }
}

void CViewer::BrowsePrevPage() {
  if ((browseFlags & bfStepMovedWindow) != 0) {
    browseFlags &= ~bfStepMovedWindow;
    BrowseToTime(chart.TimeAxis.Start, 1, 2);
    return;
  }
  if (chart.ViewMode != 0) return;
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  const qk_def::CUTC& first = chart.Browse.FirstData;
  if (readState != rsIdle || (chart.BrowseMode != 0 && LastRead.JulianDate == first.JulianDate) ||
      !(axis.Start.JulianDate > first.JulianDate))
    return;
  Direction = kForward;
  SeekSecond = axis.Start;
  SeekTarget = StampAt(vchtool::JDAdd(0, axis.Start.JulianDate, -axis.IntervalMs), 0);
  if (SeekTarget.JulianDate < first.JulianDate)
    SeekTarget.JulianDate = vchtool::JDFloorToStep(first.JulianDate, axis.ScrollStep);
  SeekSecond = StampAt(vchtool::JDAdd(0, SeekTarget.JulianDate, axis.IntervalMs), 0);
  SeekTime(SeekTarget, 2, 1, 0);
}

void CViewer::BrowseNextPage() {
  if ((browseFlags & bfStepMovedWindow) != 0) {
    browseFlags &= ~bfStepMovedWindow;
    BrowseToTime(chart.TimeAxis.Start, 1, 1);
    return;
  }
  if (chart.ViewMode != 0) return;
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  const qk_def::CUTC& last = chart.Browse.LastData;
  if (readState != rsIdle || (chart.BrowseMode != 0 && LastRead.JulianDate == last.JulianDate) ||
      !(axis.End.JulianDate < last.JulianDate))
    return;
  Direction = kForward;
  readState = rsNextPage;
  SeekTarget = axis.End;
  SeekTime(SeekTarget, 1, 1, 0);
}

}  // namespace vi_deview
