// Browse navigation and the time cursor of the 3D data viewer: the steps
// of the cursor from sample to sample, the page moves, the jumps over
// gaps, the live window following the present, the browse view and the
// values of the series at the time cursor.
//
// Every move starts only while no reading runs (pageState 0); one that
// needs data ends in ReadPageInit, which reads the page and places the
// cursor by the move's read kind.
#include <cmath>

#include "vchart/values.h"
#include "vchtool/chtool.h"
#include "vi_deview3d/viewer.h"
#include "views/vgr.h"

namespace vi_deview3d {

namespace {

// A series has no value between two samples farther apart than this many
// sample periods.
constexpr double kGapPeriods = 2.2;
constexpr std::uint32_t kAxisEventKind = 4096;
constexpr std::uint32_t kBrowseBegins = 2001;

// With the sequence left out the stamp carries 0, so times worked out by arithmetic share one
// sequence number.
qk_def::CUTC StampAt(double jd, DWORD sequence = 0) {
  qk_def::CUTC t;
  t.JulianDate = jd;
  t.Sequence = sequence;
  return t;
}

}  // namespace

// Tries the buffered samples first and reads a page only when they give no new time. pageState is
// claimed before the search. A path that starts a read returns with it still set, so the next step
// is refused until the read is over.
void CViewer::BrowseStepForward() {
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  if (pageState != psIdle || chart.BrowseMode == 0 || seriesBuffers == nullptr) return;
  if (!(timeCursor < chart.Browse.LastData.JulianDate)) return;
  pageState = psStepForward;
  double t = timeCursor;
  // StepForward writes its result into t. The second test turns a step that lands on the present
  // cursor time into a search past the window's end, so a move cannot end without progress here.
  if (seriesBuffers->StepForward(t) && t != timeCursor) {
    timeCursor = t;
    timeCursorX = seriesBuffers->TimeToX(StampAt(t));
    reading.UpdateCursorValues();
    InvalidateView();
  } else if (seriesBuffers->EarliestTimeFrom(axis.End.JulianDate, t)) {
    // The window scrolls by one step, not by a page. With a window of 10:00 to 11:00 and a
    // ScrollStep of 10 minutes the candidate is 10:10 to 11:10: a sample at 11:05 is read with
    // that window, one at 12:00 lies past it and the read starts from 12:00.
    qk_def::CUTC start = axis.Start;
    start.JulianDate = JDPlusMs(axis.Start.JulianDate, axis.ScrollStep);
    const double end = JDPlusMs(start.JulianDate, axis.IntervalMs);
    reading.readEnd = StampAt(end);
    if (t > start.JulianDate && !(t > end)) {
      ReadPageInit(start, rkNextSample, rdAtTime, 0);
      return;
    }
    if (t > end) {
      ReadPageInit(StampAt(t), rkNextSample, rdFloor, 0);
      return;
    }
  }
  // Reached when the cursor moved inside the buffers or no read was started; either way the state
  // must be released here, because no page read will do it.
  pageState = psIdle;
  chart.RunState = kCommandIdle;
}

// Mirror of BrowseStepForward: the buffers first, then the lead-in time before the window. The
// strict comparison with FirstData stops the cursor at the oldest sample.
void CViewer::BrowseStepBack() {
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  if (pageState != psIdle || chart.BrowseMode == 0 || seriesBuffers == nullptr) return;
  if (!(timeCursor > chart.Browse.FirstData.JulianDate)) return;
  pageState = psStepBack;
  double t = timeCursor;
  double leadIn = 0;
  if (seriesBuffers->StepBack(t) && t != timeCursor) {
    timeCursor = t;
    timeCursorX = seriesBuffers->TimeToX(StampAt(t));
    reading.UpdateCursorValues();
    InvalidateView();
  } else if (axis.Start.JulianDate > chart.Browse.FirstData.JulianDate &&
             GetLeadInTimeBefore(axis.Start.JulianDate, leadIn)) {
    qk_def::CUTC start = axis.Start;
    start.JulianDate = JDPlusMs(axis.Start.JulianDate, -axis.ScrollStep);
    // A lead-in exactly on the scrolled start still counts as inside. With a window from 10:00 and
    // a 10-minute ScrollStep, 9:50 and 9:55 both read from 9:50, while 8:00 reads from 8:00
    // itself.
    if (!(leadIn < start.JulianDate)) ReadPageInit(start, rkPrevSample, rdAtTime, 0);
    else ReadPageInit(StampAt(leadIn), rkPrevSample, rdFloor, 0);
    return;
  }
  pageState = psIdle;
  chart.RunState = kCommandIdle;
}

void CViewer::BrowsePageForward() {
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  if (pageState != psIdle || chart.BrowseMode == 0) return;
  if (timeCursor == chart.Browse.LastData.JulianDate) return;
  if (!chart.Browse.LastData.Greater(axis.End)) return;
  pageState = psPageForward;
  // The next page begins exactly where the shown one ends, so successive pages leave no time out
  // between them.
  reading.readStart = axis.End;
  ReadPageInit(axis.End, rkEarliest, rdAtTime, 0);
}

void CViewer::BrowsePageBack() {
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  if (pageState != psIdle || chart.BrowseMode == 0) return;
  if (timeCursor == chart.Browse.FirstData.JulianDate) return;
  if (!axis.Start.Greater(chart.Browse.FirstData)) return;
  qk_def::CUTC start = axis.Start;
  start.JulianDate = JDPlusMs(axis.Start.JulianDate, -axis.IntervalMs);
  // The page is held at the start of the data, on the scroll grid. With a one-hour window from
  // 10:00, a 10-minute step and first data at 9:23, the start would be 9:00 and becomes 9:20.
  if (start.Less(chart.Browse.FirstData))
    start = StampAt(vchtool::JDFloorToStep(chart.Browse.FirstData.JulianDate, axis.ScrollStep));
  // Computed after the clamp, so the window keeps its full length: 9:20 to 10:20 in that case,
  // overlapping the page shown before.
  reading.readEnd = StampAt(JDPlusMs(start.JulianDate, axis.IntervalMs));
  ReadPageInit(start, rkLatest, rdAtTime, 0);
}

void CViewer::BrowseToFirst() {
  if (pageState != psIdle || chart.BrowseMode == 0) return;
  const qk_def::CUTC first = chart.Browse.FirstData;
  reading.readEnd = StampAt(JDPlusMs(first.JulianDate, chart.TimeAxis.IntervalMs));
  ReadPageInit(first, rkEarliest, rdFloor, 0);
}

// Works backwards from the last data: the read ends at its full stamp, sequence included, and
// starts one interval earlier. There is no test for psIdle, as BrowseToEnd has already set psToEnd
// when it calls this.
void CViewer::BrowseToLast() {
  reading.readEnd = chart.Browse.LastData;
  qk_def::CUTC start = reading.readEnd;
  start.JulianDate = JDPlusMs(start.JulianDate, -chart.TimeAxis.IntervalMs);
  ReadPageInit(start, rkLatest, rdCeil, 0);
}

void CViewer::BrowseToEnd() {
  pageState = psToEnd;
  BrowseToLast();
}

// Pages back like BrowsePageBack while the preceding page holds data, but skips an empty stretch.
// Nothing is read when the lead-in time is not before the window.
void CViewer::BrowseJumpBack() {
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  if (pageState != psIdle || chart.BrowseMode == 0) return;
  if (timeCursor == chart.Browse.FirstData.JulianDate) return;
  if (!axis.Start.Greater(chart.Browse.FirstData)) return;
  double t = 0;
  // pageState is still idle at this point, which BrowsePageBack needs, since it makes the same
  // test again. Claiming the state earlier would turn this fallback into a no-op.
  if (!GetLeadInTimeBefore(axis.Start.JulianDate, t)) {
    BrowsePageBack();
    return;
  }
  qk_def::CUTC start = axis.Start;
  start.JulianDate = JDPlusMs(axis.Start.JulianDate, -axis.IntervalMs);
  if (!(t < start.JulianDate) && t < axis.Start.JulianDate) {
    ReadPageInit(start, rkLatest, rdAtTime, 0);
  } else if (t < start.JulianDate) {
    // Over the gap: the window ends at the data before it.
    const double end = vchtool::JDCeilToStep(t, axis.ScrollStep);
    // The end is rounded up so that the sample at t stays inside the window. With t at 7:34, a
    // 10-minute step and a one-hour interval, the end is 7:40 and the read starts at 6:40.
    reading.readEnd = StampAt(end);
    ReadPageInit(StampAt(JDPlusMs(end, -axis.IntervalMs)), rkLatest, rdFloor, 0);
  }
}

// Looks for the first buffered time from the window's end and picks the page by it. pageState
// stays idle until a read is started, so the call to BrowsePageForward can pass its own guard.
void CViewer::BrowseJumpForward() {
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  if (pageState != psIdle || chart.BrowseMode == 0 || seriesBuffers == nullptr) return;
  if (timeCursor == chart.Browse.LastData.JulianDate) return;
  if (!chart.Browse.LastData.Greater(axis.End)) return;
  const double start = JDPlusMs(axis.Start.JulianDate, axis.IntervalMs);
  const double end = JDPlusMs(start, axis.IntervalMs);
  double t = 0;
  if (seriesBuffers->EarliestTimeFrom(axis.End.JulianDate, t)) {
    reading.readEnd = StampAt(end);
    // For a window of 10:00 to 11:00 the next page is 11:00 to 12:00. Data at 11:30 reads that
    // page, data at 14:05 reads from 14:05, and data exactly at 11:00 goes through
    // BrowsePageForward.
    if (t > start && !(t > end)) ReadPageInit(StampAt(start), rkEarliest, rdAtTime, 0);
    else if (t > end) ReadPageInit(StampAt(t), rkEarliest, rdFloor, 0);
    else BrowsePageForward();
    return;
  }
  if (!axis.End.Less(chart.Browse.LastData)) return;
  reading.readEnd = StampAt(end, qk_def::kNoSequence);
  ReadPageInit(StampAt(start, 0), rkEarliest, rdAtTime, 0);
}

void CViewer::FollowPresent() {
  vchart::CTimeAxis& axis = chart.TimeAxis;
  // Rounding the present down makes the window advance in whole scroll steps. With a 10-minute
  // step and a one-hour interval, any time from 10:40 up to 10:50 asks for a start of 9:40.
  const double now = vchtool::JDFloorToStep(chart.CurrentTime, axis.ScrollStep);
  const double start = JDPlusMs(now, -axis.IntervalMs);
  // axis is a reference, so the old start must be copied before MoveTo changes it; the comparison
  // below depends on it.
  const double before = axis.Start.JulianDate;
  axis.MoveTo(start);
  // The window moved (to the step at or after the start): the samples
  // that left it go.
  if (axis.Start.JulianDate != before && seriesBuffers != nullptr) seriesBuffers->DropBeforeWindow();
}

// Switching on realigns the axis, opens the values window and places the series cursors; it does
// not set BrowseMode itself. Switching off clears BrowseMode and closes the window, whose place is
// kept for the next opening.
void CViewer::BrowseLayout(bool on) {
  vchart::CTimeAxis& axis = chart.TimeAxis;
  if (on) {
    if (chart.Axes != nullptr)
      for (vlist::CListElem* e = chart.Axes->first; e != nullptr; e = e->next)
        if (view::CView* view = static_cast<vchart::CAxis*>(e)->View) view->MakeEvent(kAxisEventKind, kBrowseBegins);
    {
      // The window, the cursor and the browse state are read by the
      // frames the render thread draws; the values window opens outside
      // the lock.
      const CSeriesChangeLock change;
      axis.SetBegin(axis.Start.JulianDate);
      axis.FirstGridPixel = 0;
      // Start is derived from End after SetBegin has used the old Start, so the window is exactly
      // one interval long again.
      axis.Start.JulianDate = JDPlusMs(axis.End.JulianDate, -axis.IntervalMs);
      axis.Phase = 0;
    }
    if ((chart.Content & kContentValues) != 0 && chart.AuxWindow == nullptr) {
      vcom::CRect r = chart.Browse.ValuesRect;
      // A rectangle without width or height counts as no stored place. The corner is then the
      // viewer's own, summed up through its owners: a viewer at (10, 20) in an owner at (100, 50)
      // on the root gives (110, 70).
      if (r.width == 0 || r.height == 0) {
        std::int32_t x = Rect.x, y = Rect.y;
        for (const view::CView* p = Owner; p != nullptr; p = p->Owner) {
          x += p->Rect.x;
          y += p->Rect.y;
        }
        r.x = x;
        r.y = y;
      }
      auto* root = view::PBackground;
      if (root != nullptr)
        chart.AuxWindow = vchart::CValuesWindow::Open(root, r.x, r.y, r.width, r.height, Name.Text,
                                                      DWORD(sizeof Name.Text - 1), &chart, this);
    }
    if (seriesBuffers != nullptr && !seriesBuffers->AllEmpty()) {
      const CSeriesChangeLock change;
      // Each series starts browsing from its sample at or before the window's end, the position
      // the step and value methods go on from.
      for (INT i = 0; i < seriesBuffers->count; ++i) seriesBuffers->Seek(i, axis.End.JulianDate, kSeekAtOrBefore);
    }
  } else {
    {
      // The lock covers just the flag and is released before CloseCursorView, which hides and
      // deletes a window.
      const CSeriesChangeLock change;
      chart.BrowseMode = 0;
    }
    reading.CloseCursorView();
  }
  DeleteDisplayList(timeCursorList);
}

// --- Window placing ------------------------------------------------------------------------

void CHistoryReading::MoveToTime(DWORD kind, double jd) {
  if (v->pageState != psIdle) return;
  readStart = StampAt(jd);
  readEnd = StampAt(JDPlusMs(jd, v->chart.TimeAxis.IntervalMs));
  v->ReadPageInit(readStart, kind, rdAtTime, 0);
}

// Replaces an unknown first or last time by the edge of the present window. This must come before
// the axis is moved, because Start and End are overwritten further down.
void CHistoryReading::SetRangeWindow() {
  CDataViewerChart& c = v->chart;
  vchart::CTimeAxis& axis = c.TimeAxis;
  if (c.Browse.FirstData.JulianDate == kUnknownFirst) c.Browse.FirstData = axis.Start;
  if (c.Browse.LastData.JulianDate == kUnknownLast) c.Browse.LastData = axis.End;
  browseOrigin = vchtool::JDFloorToStep(c.Browse.FirstData.JulianDate, axis.ScrollStep);
  vgr::SetStockMouse(vgr::smBusy);
  axis.SetStartCeil(browseOrigin, axis.Start.JulianDate);
  // The end is rounded up to keep the last value inside: last data at 10:47 with a 10-minute step
  // and a one-hour interval gives 9:50 to 10:50.
  axis.End.JulianDate = vchtool::JDCeilToStep(c.Browse.LastData.JulianDate, axis.ScrollStep);
  axis.Start.JulianDate = JDPlusMs(axis.End.JulianDate, -axis.IntervalMs);
}

void CHistoryReading::WindowToRangeEnd() {
  // Busy until the read ends (FinishBrowse); the page of the last value is
  // read by BrowseToEnd after this.
  vgr::SetStockMouse(vgr::smBusy);
}

// --- The time cursor -----------------------------------------------------------------------

void CHistoryReading::CloseCursorView() {
  // The rectangle is copied into Browse.ValuesRect before the window goes, since r refers into the
  // window itself. Resetting AuxWindow to null is what lets BrowseLayout open a new one.
  CDataViewerChart& c = v->chart;
  if (c.AuxWindow == nullptr) return;
  const view::TRect& r = c.AuxWindow->Rect;
  c.Browse.ValuesRect.x = r.x;
  c.Browse.ValuesRect.y = r.y;
  c.Browse.ValuesRect.width = r.w;
  c.Browse.ValuesRect.height = r.h;
  c.AuxWindow->Hide();
  c.AuxWindow->Done();
  delete c.AuxWindow;
  c.AuxWindow = nullptr;
}

// Takes the values from where the buffers' cursors already stand, without seeking, so those must
// have been moved to match timeCursor first.
void CHistoryReading::UpdateCursorValues() {
  CSeriesBufferList* list = v->seriesBuffers;
  if (list == nullptr) return;
  const double tc = v->timeCursor;
  for (INT i = 0; i < list->count; ++i) {
    const INT cursor = list->Select(i);
    CSeriesBuffer* b = list->BufferAt(i);
    if (b == nullptr || b->series == nullptr) continue;
    vchart::CSeries& s = *b->series;
    // Cleared first, so each early continue leaves the series without a mark. CursorValue then
    // keeps its old number and means something only while the state is not kMarkNone.
    s.CursorState = kMarkNone;
    if (!b->IsVisible() || cursor < 0 || cursor > b->Last) continue;
    const TSample3D& at = b->At(cursor);
    TSample3D other;
    if (at.time.JulianDate == tc) {
      s.CursorState = kMarkExact;
      s.CursorValue = at.value;
    } else if (at.time.JulianDate > tc && list->GetPrevSample(i, other)) {
      s.CursorState = kMarkInterpolated;
      // Linear in time: 20 at 10:00 and 30 at 10:10 give 24 for a cursor at 10:04.
      s.CursorValue = other.value + (at.value - other.value) * (tc - other.time.JulianDate) /
                                        (at.time.JulianDate - other.time.JulianDate);
    } else if (at.time.JulianDate < tc && list->GetNextSample(i, other) && !(other.time.JulianDate < tc)) {
      s.CursorState = kMarkInterpolated;
      s.CursorValue = at.value + (other.value - at.value) * (tc - at.time.JulianDate) /
                                     (other.time.JulianDate - at.time.JulianDate);
    }
  }
  if (auto* values = dynamic_cast<vchart::CValuesWindow*>(v->chart.AuxWindow)) {
    const vchart::CTimeAxis& axis = v->chart.TimeAxis;
    // A cursor outside the window is passed on as -1.0 instead of its time.
    values->Update(!(tc < axis.Start.JulianDate) && !(tc > axis.End.JulianDate) ? tc : -1.0);
  }
}

// Unlike UpdateCursorValues it seeks each buffer to timeCursor itself, and so moves the buffers'
// cursors. Returns true when at least one series got a value.
bool CHistoryReading::FindCursorValues() {
  CSeriesBufferList* list = v->seriesBuffers;
  if (list == nullptr) return false;
  const vchart::CTimeAxis& axis = v->chart.TimeAxis;
  const double span = axis.End.JulianDate - axis.Start.JulianDate;
  if (!(span > 0)) return false;
  // Scale from days to model units: the window's start maps to 0 and its end to twice Box[0]. With
  // Box[0] 5 and a window of half a day k is 20, and a cursor 0.125 days in stands at 2.5.
  const double k = 2.0 * double(v->chart.View3D.Box[0]) / span;
  const double tc = v->timeCursor;
  const double cursorX = (tc - axis.Start.JulianDate) * k;
  auto modelX = [&](const TSample3D& s) { return (s.time.JulianDate - axis.Start.JulianDate) * k; };
  auto between = [&](const TSample3D& a, const TSample3D& b) {
    const double xa = modelX(a), xb = modelX(b);
    if (xa != xb) return a.value + (b.value - a.value) * (cursorX - xa) / (xb - xa);
    // Two samples at the same place would divide by zero, so their mean is taken.
    return (a.value + b.value) / 2;
  };
  bool any = false;
  for (INT i = 0; i < list->count; ++i) {
    CSeriesBuffer* b = list->BufferAt(i);
    if (b == nullptr || b->series == nullptr) continue;
    vchart::CSeries& s = *b->series;
    s.CursorState = kMarkNone;
    if (!b->SeekAfter(tc)) {
      // No later sample: the cursor stands on the newest one.
    }
    const INT cursor = list->Select(i);
    if (!b->IsVisible() || cursor < 0 || cursor > b->Last) continue;
    const TSample3D& at = b->At(cursor);
    if (at.time.JulianDate == tc) {
      s.CursorState = kMarkExact;
      s.CursorValue = at.value;
    } else if (at.time.JulianDate > tc) {
      // At index 0 the earlier neighbour is not in the buffer but in leadIn; kNoLeadIn in its y
      // says there is none, and the series stays unmarked.
      const TSample3D& before = cursor == 0 ? b->leadIn : b->At(cursor - 1);
      if (cursor == 0 && b->leadIn.y == kNoLeadIn) continue;
      // TimeStep is in milliseconds and Julian dates are in days. With a TimeStep of 1000 the
      // limit is 2.2 seconds: samples 2 seconds apart are interpolated, samples 3 seconds apart
      // leave the series without a value.
      const double period = double(b->series->TimeStep) / kMsPerDay;
      if (period * kGapPeriods < std::fabs(at.time.JulianDate - before.time.JulianDate)) continue;
      s.CursorState = kMarkInterpolated;
      s.CursorValue = between(before, at);
    } else {
      // On the newest sample both ends are the same one, so between takes its equal-place branch
      // and returns that sample's value: the last value is held, marked as interpolated.
      const TSample3D& after = cursor < b->Last ? b->At(cursor + 1) : at;
      s.CursorState = kMarkInterpolated;
      s.CursorValue = between(at, after);
    }
    any = true;
  }
  return any;
}

}  // namespace vi_deview3d
