// The data viewer's browse mode and its paging (vi_deview/viewer.h):
// entering and leaving browse mode (the merger's snapshot locked and
// unlocked), the switch the procedures and commands use, the moves of
// the time window by pages to a time or to the previous existing data,
// and in table mode the moves of the shown rows by a row, a page, to the
// first and to the last rows of the data.
#include <algorithm>

#include "vchtool/chtool.h"
#include "vi_deview/table.h"
#include "vi_deview/viewer.h"

namespace vi_deview {

namespace {


// Builds a stamp from a Julian date and a sequence number. Window starts below are stamped with
// sequence 0; some targets and range ends take kNoSequence instead.
qk_def::CUTC StampAt(double jd, DWORD sequence) {
  qk_def::CUTC t;
  t.JulianDate = jd;
  t.Sequence = sequence;
  return t;
}

}  // namespace

// Browsing starts only from live mode and with a merger, so a repeated call cannot take a second
// lock over the handle in MergerLock.
void CViewer::EnterBrowseMode(bool finishAtRange) {
  if (chart.BrowseMode == 0 && merger != nullptr) StartBrowsing(finishAtRange);
  // The table's buttons follow the mode whether or not it changed.
  if (chart.ViewMode != 0 && tablePane != nullptr) tablePane->RefreshTable();
}

void CViewer::StartBrowsing(bool finishAtRange) {
  ShowReadingNotice();
  readState = rsRange;
  // The flags are assigned as a whole, so those of an earlier browse session are gone. With
  // bfStepMovedWindow set, the first page command reads the window where it stands instead of
  // paging away from it.
  browseFlags = bfStepMovedWindow | (finishAtRange ? bfFinishAtRange : 0);
  // The range starts inverted, first at the largest real and last at its negative. Until real
  // times replace them, a window neither starts after the first data nor ends before the last, so
  // the page moves find nothing to go to.
  chart.Browse.FirstData = StampAt(kLargestReal, 0);
  chart.Browse.LastData = StampAt(-kLargestReal, 0);
  chart.FlagWord |= csSuspended;
  chart.BrowseMode = 1;
  // The tools follow the mode: the start time's tool is for browsing.
  if (chartWindow != nullptr) chartWindow->UpdateToolState();
  // The handle is kept for LeaveBrowseMode, which pairs this lock with its Unlock.
  MergerLock = merger->Lock();
  readSeries = nullptr;
  if (chart.ViewMode != 0) {
    ResetTableRows();
  } else if (chart.Series != nullptr) {
    chart.Series->SeekAll(chart.TimeAxis.Start.JulianDate);
    chart.Series->DropReadSamples();
  }
  // Sent last, so that its handler finds the lock, the read state and the inverted range already
  // in place.
  SendCommand(cmRangeRequest);
}

// Returns to live reading. When the viewer is live already only the table is refreshed; otherwise
// the snapshot is released, the time window moves up to the current time and the seek stamps are
// set for the next read.
void CViewer::LeaveBrowseMode() {
  const bool table = chart.ViewMode != 0;
  if (chart.BrowseMode == 0) {
    if (table && tablePane != nullptr) tablePane->RefreshTable();
    return;
  }
  readSeries = nullptr;
  if (merger != nullptr && MergerLock != qk_data::kNoMergerHandle) merger->Unlock(MergerLock);
  // Resetting the handle keeps a later call from unlocking the same snapshot twice.
  MergerLock = qk_data::kNoMergerHandle;
  vchart::CTimeAxis& axis = chart.TimeAxis;
  if (chart.Series != nullptr) {
    chart.Series->ClearLastValues();
    chart.Series->ClearBuffers();
  }
  // The live read goes on from the window before the current time.
  axis.End.JulianDate = vchtool::JDCeilToStep(KernelJD(), axis.ScrollStep);
  vchtool::JDAddInto(axis.Start.JulianDate, 0, axis.End.JulianDate, -axis.IntervalMs);
  if (!table) axis.Relayout(axis.Width);
  chart.BrowseMode = 0;
  chart.FlagWord &= ~(csSuspended | csBusy);
  // The chart reads on from the start of the new window; LastRead takes the same stamp.
  SeekTarget = StampAt(axis.Start.JulianDate, 0);
  SeekSecond = axis.End;
  LastRead = SeekTarget;
  chart.RunState = kCommandIdle;
  readState = rsIdle;
  HideReadingMessage();
  if (!table) {
    InvalidateView();
    return;
  }
  // A table goes on from the last browsed data instead of the window's start. LastRead keeps the
  // window's start set above.
  SeekTarget = chart.Browse.LastData;
  // Comes after BrowseMode is cleared, because the rebuild inside sizes the buffer for the mode.
  ResetTableRows();
  if (tablePane != nullptr) {
    if (tablePane->Pane != nullptr) tablePane->Pane->SetButtonsState(false);
    tablePane->RefreshTable();
  }
}

// The chart's present mode decides whether browsing is left or entered; the argument only travels
// on to EnterBrowseMode as finishAtRange. Without a merger nothing happens, not even the mode
// notification.
void CViewer::ApplyBrowseMode(bool on) {
  if (merger == nullptr) return;
  valueCount = 0;
  if (chart.BrowseMode != 0) {
    LeaveBrowseMode();
    readFlags |= rfNotBeforeFirst;
    // Start is the live window LeaveBrowseMode has just set. If it begins at or after the first
    // data, the first values are fetched before the page; if it begins earlier, the page is read
    // at once. A range still inverted from StartBrowsing also leads to the page read.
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

// Looks only at the sample at each series' read position and takes the latest one strictly before
// t. With positions at 10:00, 10:05 and 10:20 and t at 10:10 the result is 10:05. When none
// qualifies, out is 0 and the result false.
bool CViewer::FindPrevValueTime(double t, double& out) {
  out = 0;
  bool found = false;
  if (chart.Series == nullptr) return false;
  for (vlist::CListElem* e = chart.Series->first; e != nullptr; e = e->next) {
    const vchart::CSeries* s = vchart::SeriesOf(e);
    // A series without a buffer, or whose read position is outside its filled part, has no sample
    // to offer; At must not be reached for it.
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

// Seeks a window starting at the given time, and only while no read is running. In chart mode b is
// passed to SeekTime before a, so the (1, 2) of BrowsePrevPage arrives as 2, 1, the same pair its
// own page back uses. Table mode uses neither.
void CViewer::BrowseToTime(const qk_def::CUTC& time, DWORD a, DWORD b) {
  if (!IsStarted() || readState != rsIdle) return;
  Direction = kForward;
  if (chart.ViewMode == 0) {
    SeekTarget = time;
    SeekSecond = StampAt(vchtool::JDAdd(0, time.JulianDate, chart.TimeAxis.IntervalMs), 0);
    SeekTime(SeekTarget, b, a, 0);
  } else {
    SeekTarget = StampAt(time.JulianDate, qk_def::kNoSequence);
    // A browsing table is limited by its row count, not by the time window, so its read may extend
    // to the last data.
    SeekSecond = chart.BrowseMode != 0 ? chart.Browse.LastData
                                       : StampAt(vchtool::JDAdd(0, time.JulianDate, chart.TimeAxis.IntervalMs), 0);
    // A table's read brings at most the rows its buffer holds.
    ResetTableRows();
    // TableReadRows is asked after the reset, so it returns the capacity the rebuild left.
    SeekTime(SeekTarget, 1, 1, TableReadRows());
  }
}

// After a step that moved the window without reading, the first call only reads that window, and
// the next one pages. Otherwise a table pages by rows and a chart by one interval, stopping at the
// first data.
void CViewer::BrowsePrevPage() {
  if ((browseFlags & bfStepMovedWindow) != 0) {
    browseFlags &= ~bfStepMovedWindow;
    BrowseToTime(chart.TimeAxis.Start, 1, 2);
    return;
  }
  if (chart.ViewMode != 0) {
    TablePageBack();
    return;
  }
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  const qk_def::CUTC& first = chart.Browse.FirstData;
  // A window starting even a fraction of a millisecond after the first
  // data pages back once more: the page below starts before the first
  // value, never at the same start again.
  if (readState != rsIdle || (chart.BrowseMode != 0 && LastRead.JulianDate == first.JulianDate) ||
      !(axis.Start.JulianDate > first.JulianDate))
    return;
  Direction = kForward;
  SeekSecond = axis.Start;
  SeekTarget = StampAt(vchtool::JDAdd(0, axis.Start.JulianDate, -axis.IntervalMs), 0);
  // The page back is cut off at the first data. With a window from 10:00 to 11:00, a 1 min step
  // and first data at 09:40:25, the target 09:00 becomes 09:40, so the new window overlaps the old
  // one.
  if (SeekTarget.JulianDate < first.JulianDate) {
    SeekTarget.JulianDate = vchtool::JDFloorToStep(first.JulianDate, axis.ScrollStep);
    // A first data time a fraction of a millisecond before a step can
    // floor onto the step: the window starts a millisecond before it, so
    // that the first value lies in the window (the axis keeps whole
    // milliseconds: the first data time itself would come back as the
    // step, after its value, and page to the same window for ever).
    if (SeekTarget.JulianDate > first.JulianDate)
      SeekTarget.JulianDate = vchtool::JDAdd(0, SeekTarget.JulianDate, -1);
  }
  // Taken from the final start, since the cut-off above may have moved it; the window keeps its
  // full interval.
  SeekSecond = StampAt(vchtool::JDAdd(0, SeekTarget.JulianDate, axis.IntervalMs), 0);
  SeekTime(SeekTarget, 2, 1, 0);
}

// The mirror of BrowsePrevPage, but without a cut-off: the next window begins at the old end as
// long as that lies before the last data. With an end at 11:00 and last data at 11:05 the target
// is still 11:00.
void CViewer::BrowseNextPage() {
  if ((browseFlags & bfStepMovedWindow) != 0) {
    browseFlags &= ~bfStepMovedWindow;
    BrowseToTime(chart.TimeAxis.Start, 1, 1);
    return;
  }
  if (chart.ViewMode != 0) {
    TablePageOn();
    return;
  }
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

// --- Table mode ------------------------------------------------------------------------

CViewerRowBuffer* CViewer::TableRows() const {
  // Null until the table pane and its inner pane both exist. Callers rely on this: with a buffer
  // in hand they use tablePane->Pane without testing it.
  return tablePane != nullptr && tablePane->Pane != nullptr ? tablePane->Buffer : nullptr;
}

// The number of rows to request from a read; without a buffer, or with a negative capacity, it is
// 0.
DWORD CViewer::TableReadRows() const {
  const CViewerRowBuffer* rows = TableRows();
  return rows != nullptr ? DWORD(std::max(0, rows->Capacity)) : 0;
}

// Empties the table and forgets the anchor, which names a row that no longer exists after the
// clear.
void CViewer::ResetTableRows() {
  CViewerRowBuffer* rows = TableRows();
  if (rows == nullptr) return;
  rows->Clear();
  rows->FirstVisible = 0;
  tableAnchored_ = false;
  // Sized for the mode: a browsing buffer holds several pages.
  tablePane->Pane->Rebuild();
}

void CViewer::ShowTableFrom(INT first) {
  CViewerRowBuffer* rows = TableRows();
  if (rows == nullptr) return;
  // Keeps the last page full. With LastRow 99 and 20 visible rows the highest first row is 80;
  // with fewer rows than a page it is 0. The inner max also keeps the upper bound from falling
  // below the lower one, which std::clamp requires.
  rows->FirstVisible = std::clamp(first, INT(0), std::max(INT(0), rows->LastRow - rows->VisibleRows + 1));
  tablePane->RefreshTable();
}

// Puts the view in place once after a table read; tablePlacing_ is cleared first, so a second call
// does nothing until it is set again. Rows added in front shift the indexes, hence the position is
// found again through the anchor.
void CViewer::PlaceTableRows() {
  if (!tablePlacing_) return;
  tablePlacing_ = false;
  CViewerRowBuffer* rows = TableRows();
  if (rows == nullptr) return;
  const INT v = rows->VisibleRows;
  // The row first shown when the read began, wherever the read moved it.
  INT at = tableAnchored_ ? rows->FindRow(tableAnchor_) : -1;
  tableAnchored_ = false;
  // Without an anchor, or when its row is no longer in the buffer, the move counts from the row
  // shown now.
  if (at < 0) at = rows->FirstVisible;
  INT top = rows->FirstVisible;
  // Reasons 3 to 6 have the numbers the table moves hand to SeekTime: a row on, a row back, a page
  // on, a page back. If a read puts 10 rows before the anchored top row 0, at is 10: reason 4
  // shows from row 9, while reason 6 with 20 visible rows gives -10, which ShowTableFrom raises to
  // 0.
  switch (BrowseReason) {
    case 1: top = 0; break;
    case 2: top = rows->LastRow - v + 1; break;
    case 3: top = at + 1; break;
    case 4: top = at - 1; break;
    case 5: top = at + v; break;
    case 6: top = at - v; break;
    default: break;
  }
  ShowTableFrom(top);
}

namespace {

// A half page of rows, the least read at the ends of the rows.
DWORD HalfPage(const CViewerRowBuffer& rows) { return DWORD(std::max(INT(1), rows.VisibleRows / 2)); }

INT LastFullPage(const CViewerRowBuffer& rows) { return std::max(INT(0), rows.LastRow - rows.VisibleRows + 1); }

}  // namespace

// Finishes a move that the loaded rows can satisfy without a read. The state names the move only
// while the table is redrawn, then goes back to idle so that the next command is accepted.
void CViewer::EndTableMove(INT state, INT first) {
  readState = state;
  ShowTableFrom(first);
  readState = rsIdle;
  chart.RunState = kCommandIdle;
}

void CViewer::BrowseRefresh() {
  // Going to the beginning replaces the window a step has moved, so the pending read of that
  // window is dropped even if the call returns below.
  browseFlags &= ~bfStepMovedWindow;
  if (readState != rsIdle) return;
  if (chart.ViewMode == 0) {
    // The first window of the data, unless the chart holds it already.
    if (!ChartAgrees(vchart::kCmdToBeginning)) return;
    const vchart::CTimeAxis& axis = chart.TimeAxis;
    Direction = kForward;
    SeekTarget = chart.Browse.FirstData;
    // The end is counted from the step at or before the first data, while the target stays at the
    // data itself. First data at 09:40:25 with a 1 min step and a 1 h window gives an end of
    // 10:40.
    SeekSecond = StampAt(
        vchtool::JDAdd(0, vchtool::JDFloorToStep(SeekTarget.JulianDate, axis.ScrollStep), axis.IntervalMs), 0);
    SeekTime(SeekTarget, 1, 3, 0);
    return;
  }
  CViewerRowBuffer* rows = TableRows();
  if (rows == nullptr) return;
  // A target already at the first data means the table was last read from there, so scrolling to
  // the top is enough.
  if (CompareTimes(SeekTarget, chart.Browse.FirstData) != 0) {
    SeekTarget = chart.Browse.FirstData;
    Direction = kForward;
    ResetTableRows();
    SeekTime(SeekTarget, 1, 2, TableReadRows());
  } else if (rows->FirstVisible != 0) {
    ShowTableFrom(0);
  }
}

// Scrolls if a full page of rows is loaded above. Otherwise it reads backward while earlier data
// exists, and only at the first data does it settle for a partial move to row 0. With FirstVisible
// 12 and 20 visible rows it therefore reads first, and PlaceTableRows moves the view.
void CViewer::TablePageBack() {
  CViewerRowBuffer* rows = TableRows();
  if (rows == nullptr || readState != rsIdle) return;
  qk_def::CUTC first;
  const bool before = tablePane->Pane->GetFirstRowTime(first) && CompareTimes(first, chart.Browse.FirstData) > 0;
  if (rows->FirstVisible >= rows->VisibleRows) {
    EndTableMove(rsTableBack, rows->FirstVisible - rows->VisibleRows);
  } else if (before) {
    SeekTarget = first;
    Direction = kBackward;
    SeekTime(SeekTarget, 6, 0, HalfPage(*rows));
  } else if (rows->FirstVisible != 0) {
    EndTableMove(rsTableBack, 0);
  }
}

void CViewer::TablePageOn() {
  CViewerRowBuffer* rows = TableRows();
  if (rows == nullptr || readState != rsIdle) return;
  qk_def::CUTC last;
  const bool after = tablePane->Pane->GetLastRowTime(last) && CompareTimes(last, chart.Browse.LastData) < 0;
  const INT lastPage = LastFullPage(*rows);
  const INT next = rows->FirstVisible + rows->VisibleRows;
  // With LastRow 99, 20 visible rows and FirstVisible 70, the next page would start at 90, beyond
  // the last full page at 80. So later data is read if there is some; if not, the view goes to 80.
  if (next <= lastPage) {
    EndTableMove(rsNextPage, next);
  } else if (after) {
    SeekTarget = last;
    Direction = kForward;
    SeekTime(SeekTarget, 5, 0, HalfPage(*rows));
  } else if (rows->FirstVisible != lastPage) {
    EndTableMove(rsNextPage, lastPage);
  }
}

// In a table, moves one row within the loaded rows and reads backward only from the top row. At
// the first data nothing happens.
void CViewer::BrowseBack() {
  if (chart.ViewMode == 0) {
    ChartStepBack();
    return;
  }
  CViewerRowBuffer* rows = TableRows();
  if (rows == nullptr || readState != rsIdle) return;
  if (rows->FirstVisible != 0) {
    EndTableMove(rsTableBackRow, rows->FirstVisible - 1);
    return;
  }
  qk_def::CUTC first;
  if (!tablePane->Pane->GetFirstRowTime(first) || CompareTimes(first, chart.Browse.FirstData) <= 0) return;
  SeekTarget = first;
  Direction = kBackward;
  SeekTime(SeekTarget, 4, 0, HalfPage(*rows));
}

void CViewer::BrowseForward() {
  if (chart.ViewMode == 0) {
    ChartStepForward();
    return;
  }
  CViewerRowBuffer* rows = TableRows();
  if (rows == nullptr || readState != rsIdle) return;
  // The last full page, not the last row, marks where the loaded rows end for scrolling; from
  // there on a further row needs a read.
  if (rows->FirstVisible < LastFullPage(*rows)) {
    EndTableMove(rsTableForward, rows->FirstVisible + 1);
    return;
  }
  qk_def::CUTC last;
  if (!tablePane->Pane->GetLastRowTime(last) || CompareTimes(last, chart.Browse.LastData) >= 0) return;
  SeekTarget = last;
  Direction = kForward;
  SeekTime(SeekTarget, 3, 0, HalfPage(*rows));
}

// --- Chart mode ------------------------------------------------------------------------

bool CViewer::ChartAgrees(DWORD command) {
  if (chartWindow == nullptr) return false;
  return chartWindow->AgreesToBrowse(command);
}

// The step commands set readState before they know whether a read follows. Each way out without a
// read has to come through here, or the later moves would find the viewer busy and return at once.
void CViewer::EndChartMove() {
  readState = rsIdle;
  chart.RunState = kCommandIdle;
}

void CViewer::ChartWindowMoved() {
  if (chartWindow != nullptr) chartWindow->TimeAxisMoved();
}

// Steps the chart back, first by its cursor and only then by the window. The distance to the
// previous loaded value decides how far the window moves; with no such value but earlier data it
// becomes a page back.
void CViewer::ChartStepBack() {
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  const double limit = chart.Browse.FirstData.JulianDate;
  if (readState != rsIdle || (LastRead.JulianDate > 0 && !(LastRead.JulianDate > limit))) return;
  // Set before the window is asked, which also makes TakesCursorMouse refuse the mouse during the
  // step.
  readState = rsTableBackRow;
  if (!ChartAgrees(vchart::kCmdStepBack)) {
    EndChartMove();
    return;
  }
  const double ws = axis.Start.JulianDate;
  double t = 0;
  if (FindPrevValueTime(ws, t)) {
    // With a window from 10:00, a 1 min step and a 1 h interval, a value at 09:59:30 gives a start
    // of 09:59, one step back. A value at 09:30:20 is before that step and gives 09:30, the step
    // at or below it.
    const double back = vchtool::JDAdd(0, ws, -axis.ScrollStep);
    double start = back;
    if (t < back) {
      start = vchtool::JDFloorToStep(t, axis.ScrollStep);
      if (!(start > vchtool::JDAdd(0, ws, -axis.IntervalMs))) {
        // Further back than a window: the window that ends at the value.
        SeekTarget = StampAt(vchtool::JDAdd(0, start, -1), 0);
        SeekSecond = StampAt(vchtool::JDAdd(0, SeekTarget.JulianDate, axis.IntervalMs), 0);
        Direction = kForward;
        SeekTime(SeekTarget, 2, 3, 0);
        return;
      }
    }
    // Back to the step before the window, the window read from there (the
    // chart takes a read's samples in time order only).
    Direction = kForward;
    SeekTarget = StampAt(start, 0);
    SeekSecond = StampAt(vchtool::JDAdd(0, start, axis.IntervalMs), 0);
    SeekTime(SeekTarget, 4, 1, 0);
  } else if (ws > limit) {
    // BrowsePrevPage refuses to run unless the state is idle, so the state set for this step is
    // taken back first.
    readState = rsIdle;
    BrowsePrevPage();
  } else {
    EndChartMove();
  }
}

void CViewer::ChartStepForward() {
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  const qk_def::CUTC& last = chart.Browse.LastData;
  if (readState != rsIdle || LastRead.JulianDate == last.JulianDate) return;
  Direction = kForward;
  readState = rsTableForward;
  if (!ChartAgrees(vchart::kCmdStepOn)) {
    EndChartMove();
    return;
  }
  const double ws = axis.Start.JulianDate, we = axis.End.JulianDate;
  double t = 0;
  // With a window from 10:00 to 11:00 and a 1 min step, a sample ending at 11:00:30 needs one
  // step. One ending at 11:30:20 rounds up to 11:31 and scrolls the start to 10:31. One ending at
  // 13:00:10 rounds to 13:01, beyond the next page's end at 12:00, and seeks a new window from
  // 12:01.
  if (chart.Series != nullptr && chart.Series->FirstEndAfter(we, t)) {
    const double next = vchtool::JDAdd(0, ws, axis.ScrollStep);
    const double nextEnd = vchtool::JDAdd(0, next, axis.IntervalMs);
    if (!(t > nextEnd) && !(t < we)) {
      BrowseForwardToData();
      return;
    }
    if (t > nextEnd) {
      const double pageEnd = vchtool::JDAdd(0, we, axis.IntervalMs);
      const double rounded = vchtool::JDCeilToStep(t, axis.ScrollStep);
      if (!(rounded < pageEnd)) {
        // Beyond the next page: the window that ends at the value.
        double start = vchtool::JDAdd(0, rounded, -axis.IntervalMs);
        vchart::CTimeAxis& moving = chart.TimeAxis;
        moving.SetStartCeil(chart.CurrentTime, start);
        // If the axis stayed where it was, the target falls back to one scroll step on, so the
        // command still makes progress.
        if (moving.Start.JulianDate == ws) start = next;
        SeekTarget = StampAt(start, 0);
        SeekSecond = StampAt(vchtool::JDAdd(0, start, axis.IntervalMs), 0);
        SeekTime(SeekTarget, 0, 2, 0);
        return;
      }
      ScrollWindowForward(vchtool::JDAdd(0, rounded, -axis.IntervalMs));
      return;
    }
    EndChartMove();
  } else if (we < last.JulianDate) {
    // No loaded sample ends after the window, yet the data goes on: one step forward brings in
    // more.
    BrowseForwardToData();
  } else {
    EndChartMove();
  }
}

void CViewer::BrowseForwardToData() {
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  ScrollWindowForward(vchtool::JDAdd(0, axis.Start.JulianDate, axis.ScrollStep));
}

void CViewer::ScrollWindowForward(double start) {
  vchart::CTimeAxis& axis = chart.TimeAxis;
  axis.MoveTo(start);
  // The samples before the new start go, and the one after the old end
  // that the old window drew its line to: the read brings it again.
  const double from = vchtool::JDAdd(0, axis.End.JulianDate, -axis.ScrollStep);
  if (chart.Series != nullptr) {
    chart.Series->SeekAll(axis.Start.JulianDate);
    chart.Series->DropReadSamples();
    chart.Series->DropAfter(from);
  }
  ChartWindowMoved();
  Direction = kForward;
  SeekTarget = StampAt(from, 0);
  SeekSecond = StampAt(axis.End.JulianDate, qk_def::kNoSequence);
  // The window start and the read start differ here: the axis keeps its new start while only the
  // part from SeekTarget on is read.
  SeekTimeAt(axis.Start, SeekTarget, 3, 1, 0);
}

void CViewer::BrowsePrevData() {
  if (chart.ViewMode != 0) return;
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  const double limit = chart.Browse.FirstData.JulianDate;
  const double ws = axis.Start.JulianDate;
  if (readState != rsIdle || (chart.BrowseMode != 0 && LastRead.JulianDate == limit) || !(ws > limit)) return;
  Direction = kForward;
  double t = 0;
  if (!FindPrevValueTime(ws, t)) {
    BrowsePrevPage();
    return;
  }
  // With a window from 10:00 and a 1 h interval, a value at 09:20 lies in the page before, so the
  // target is 09:00. A value at 07:15:30 lies further back: with a 1 min step the window ends at
  // 07:16 and starts at 06:16, skipping the empty time between.
  const double back = vchtool::JDAdd(0, ws, -axis.IntervalMs);
  if (!(t < back) && t < ws) {
    SeekTarget = StampAt(back, 0);
    SeekTime(SeekTarget, 2, 1, 0);
  } else if (!(t < ws)) {
    EndChartMove();
  } else {
    SeekSecond = StampAt(vchtool::JDCeilToStep(t, axis.ScrollStep), qk_def::kNoSequence);
    SeekTarget = StampAt(vchtool::JDAdd(0, SeekSecond.JulianDate, -axis.IntervalMs), 0);
    SeekTime(SeekTarget, 2, 3, 0);
  }
}

// Chart mode only. Skips empty time forward: with an end at 11:00 and a 1 h interval, a loaded
// sample ending at 11:40 gives the adjoining window from 11:00, and one ending at 13:10 a window
// from 13:10.
void CViewer::BrowseNextData() {
  if (chart.ViewMode != 0) return;
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  const qk_def::CUTC& last = chart.Browse.LastData;
  const double we = axis.End.JulianDate;
  if (readState != rsIdle || (chart.BrowseMode != 0 && LastRead.JulianDate == last.JulianDate) ||
      !(last.JulianDate > we))
    return;
  Direction = kForward;
  double t = 0;
  if (chart.Series != nullptr && chart.Series->FirstEndAfter(we, t)) {
    // The next data within the next window: that window; further on: the
    // window from the data.
    SeekSecond = StampAt(vchtool::JDAdd(0, we, axis.IntervalMs), 0);
    if (!(t > SeekSecond.JulianDate) && t > we) {
      SeekTarget = StampAt(we, 0);
      SeekTime(SeekTarget, 1, 1, 0);
    } else if (t > SeekSecond.JulianDate) {
      SeekTarget = StampAt(t, 0);
      SeekTime(SeekTarget, 1, 3, 0);
    } else {
      BrowseNextPage();
    }
    return;
  }
  if (!(we < last.JulianDate)) {
    EndChartMove();
    return;
  }
  // Nothing loaded lies beyond the window although the data continues, so the adjoining window is
  // read to find out what it holds.
  SeekSecond = StampAt(vchtool::JDAdd(0, we, axis.IntervalMs), qk_def::kNoSequence);
  SeekTarget = StampAt(we, 0);
  SeekTime(SeekTarget, 1, 1, 0);
}

// While browsing, this moves only the axis and reads nothing; the flag makes the next page command
// read the window reached. It returns false when the window already starts at or before the first
// data.
bool CViewer::StepBack() {
  browseFlags |= bfStepMovedWindow;
  vchart::CTimeAxis& axis = chart.TimeAxis;
  if (chart.BrowseMode == 0) {
    if (chart.BrowsePrevPage()) ChartWindowMoved();
    return true;
  }
  const double first = chart.Browse.FirstData.JulianDate;
  if (!(axis.Start.JulianDate > first)) return false;
  double q = vchtool::JDAdd(0, axis.Start.JulianDate, -axis.IntervalMs);
  if (q < first) q = vchtool::JDFloorToStep(first, axis.ScrollStep);
  const double before = axis.Start.JulianDate;
  axis.MoveTo(q);
  // The axis may settle on its old start; the chart is updated only when the start has really
  // changed.
  if (axis.Start.JulianDate != before) ChartWindowMoved();
  return true;
}

bool CViewer::StepForward() {
  browseFlags |= bfStepMovedWindow;
  vchart::CTimeAxis& axis = chart.TimeAxis;
  if (chart.BrowseMode == 0) {
    if (chart.BrowseNextPage()) ChartWindowMoved();
    return true;
  }
  // The whole next window must end before the last data. With an end at 11:00, a 1 h interval and
  // last data at 11:30 the step is refused, whereas BrowseNextPage would still go on.
  if (!(vchtool::JDAdd(0, axis.End.JulianDate, axis.IntervalMs) < chart.Browse.LastData.JulianDate)) return false;
  const double before = axis.Start.JulianDate;
  axis.MoveTo(axis.End.JulianDate);
  if (axis.Start.JulianDate != before) ChartWindowMoved();
  return true;
}

// Returns true in live mode too, where nothing is moved; the result does not tell whether a step
// took place.
bool CViewer::HistoryStepBack() {
  if (chart.BrowseMode != 0) BrowseBack();
  return true;
}

bool CViewer::HistoryStepForward() {
  if (chart.BrowseMode != 0) BrowseForward();
  return true;
}

}  // namespace vi_deview
