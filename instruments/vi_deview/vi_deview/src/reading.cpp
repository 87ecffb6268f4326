// The data viewer's history reading (vi_deview/viewer.h): the merger calls
// and their results, the page read of the live display, the forward and
// backward steps, the first-values and last-values passes, the range
// request, the resumption of a pending read, the end of a read and the
// read initialisers of the browsing operations.
#include <algorithm>
#include <cstdint>

#include "qk_main/profiling.h"
#include "vchtool/chtool.h"
#include "vi_deview/table.h"
#include "vi_deview/viewer.h"

namespace vi_deview {

namespace {

using qk_data::ecDBNoData;
using qk_data::ecDBNoDataAndError;
using qk_data::ecDBPending;
using qk_data::ecDBPendingAndError;
using qk_data::ecDBTimeOut;
using qk_data::ecSuccess;
using qk_data::ecSuccessAndError;

// The smallest shift of a date used here: it carries a stamp without a sequence to the next
// millisecond, and keeps a search for a neighbouring sample from finding the one the cursor stands
// on.
constexpr std::int64_t kOneMs = 1;
// With no last sample to stand on, the cursor of browse reason 1 goes this far past the window's
// end.
constexpr std::int64_t kCursorPastEndMs = 1000;

// Makes the measurement key from the viewer's address, so that a start and its stop meet on the
// same key. The set low bit keeps the key from being zero: address 0x1000 gives 0x200, then 0x201.
DWORD MeasureOwner(const CViewer* v) { return DWORD(reinterpret_cast<std::uintptr_t>(v) >> 3) | 1u; }

// An answer delivered together with an error still counts as measured; pending, no data and
// timeout don't. It takes the merger's raw code, so it must run before MapReadResult folds the
// error variants away.
bool Measured(DWORD result) { return result == ecSuccess || result == ecSuccessAndError; }

// A merger call inside its step's measurement (outer, always counted) and
// its own (inner, counted when it succeeded).
template <class TCall>
DWORD TimedRead(const CViewer* v, DWORD outer, DWORD inner, TCall call) {
  const DWORD owner = MeasureOwner(v);
  qk_main::StartSingleMeasuring(outer, owner);
  qk_main::StartSingleMeasuring(inner, owner);
  const DWORD result = call();
  // The inner measurement stops first, so the outer one encloses it.
  qk_main::StopSingleMeasuring(Measured(result), inner, owner);
  qk_main::StopSingleMeasuring(true, outer, owner);
  return result;
}

// Moves a stamp just past itself, for a read that must not take its starting value again.
// (10:00:00.000, sequence 4) becomes sequence 5 of the same millisecond; without a sequence the
// stamp stands for the end of its millisecond and becomes (10:00:00.001, 0).
void Advance(qk_def::CUTC& t) {
  if (t.Sequence == qk_def::kNoSequence) {
    vchtool::JDAddInto(t.JulianDate, 0, t.JulianDate, kOneMs);
    t.Sequence = 0;
  } else {
    ++t.Sequence;
  }
}

qk_def::CUTC Stamp(double jd, DWORD sequence) {
  qk_def::CUTC t;
  t.JulianDate = jd;
  t.Sequence = sequence;
  return t;
}

}  // namespace

// --- Merger calls --------------------------------------------------------------------------

DWORD CViewer::MergerValueTime(DWORD lock, const qk_def::CUTC& time) {
  const DWORD owner = MeasureOwner(this);
  qk_main::StartSingleMeasuring(kMeasureSeek, owner);
  // The answer lands in the shared Record(), from which the next MergerStep goes on.
  DWORD result = merger->GetValueTime(lock, time, Record());
  if (result == ecDBNoData) {
    // Nothing at or before the time: the history database answers no next
    // value from there either, so the read goes on from the first data
    // time when that lies after it (the range's answer may be pending).
    const DWORD range = merger->GetRangeOfValues(lock, Record());
    if (range == ecDBPending || range == ecDBPendingAndError) {
      // Read and cleared by the next Pending(), which then records a wait for the range although
      // its caller knows nothing of one.
      pendingKind_ = prRange;
      result = range;
    } else if ((range == ecSuccess || range == ecSuccessAndError) && Record().PrevUTC.Greater(time)) {
      // A range answer carries the first data time in PrevUTC and the last in NextUTC. For a seek
      // at 08:00 with data from 09:30 the seek is repeated at 09:30; with data from 07:00 the
      // branch isn't taken and the result stays ecDBNoData.
      chart.Browse.FirstData = Record().PrevUTC;
      chart.Browse.LastData = Record().NextUTC;
      // Copied out first, since the seek writes into the same record that holds the time.
      const qk_def::CUTC first = Record().PrevUTC;
      result = merger->GetValueTime(lock, first, Record());
    }
  }
  qk_main::StopSingleMeasuring(Measured(result), kMeasureSeek, owner);
  return result;
}

// Moves one value on or back from wherever Record() stands and overwrites it with the answer.
// Whatever writes to Record() between two steps therefore changes where the second one continues.
// The result is still the raw code; callers pass it through MapReadResult.
DWORD CViewer::MergerStep(DWORD lock, bool next) {
  const DWORD owner = MeasureOwner(this);
  qk_main::StartSingleMeasuring(kMeasurePage, owner);
  // A copy, because Record() is also the output of the call.
  const qk_expr::TSequentialState state = Record().SequentialState;
  const DWORD result = next ? merger->GetNextValue(lock, state, Record()) : merger->GetPrevValue(lock, state, Record());
  qk_main::StopSingleMeasuring(Measured(result), kMeasurePage, owner);
  return result;
}

// A step forward whose result is already folded, so callers compare it with the plain codes and
// must not map it again.
DWORD CViewer::ForwardStep(DWORD lock) {
  DWORD result = MergerStep(lock, true);
  MapReadResult(false, result);
  return result;
}

// Returns the raw code and leaves the range in Record(); the caller copies PrevUTC and NextUTC
// into the browse data before another call overwrites them.
DWORD CViewer::MergerRange(DWORD lock) { return merger->GetRangeOfValues(lock, Record()); }

// Folds each "AndError" code into its plain one and turns the error part into the connection
// message: ecDBPendingAndError shows the message and goes on as ecDBPending. A plain answer hides
// the message unless keep is set. A timeout leaves the message as it is, and other codes show it;
// both keep their value and end in the callers' last else branch.
void CViewer::MapReadResult(bool keep, DWORD& result) {
  switch (result) {
    case ecSuccess:
    case ecDBNoData:
    case ecDBPending:
      if (!keep) HideLostMessage();
      return;
    case ecDBTimeOut: return;
    case ecSuccessAndError:
      ShowConnectionLost();
      result = ecSuccess;
      return;
    case ecDBNoDataAndError:
      ShowConnectionLost();
      result = ecDBNoData;
      return;
    case ecDBPendingAndError:
      ShowConnectionLost();
      result = ecDBPending;
      return;
    default: ShowConnectionLost(); return;
  }
}

// Orders by the full stamp in view mode 1 and by the date alone otherwise. (10:00, sequence 3)
// against (10:00, sequence 7) gives -1 in the first case and 0 in the second, so there two values
// of one millisecond count as equal.
INT CViewer::CompareTimes(const qk_def::CUTC& a, const qk_def::CUTC& b) const {
  if (chart.ViewMode == 1) return a.Less(b) ? -1 : a.Greater(b) ? 1 : 0;
  return a.JulianDate < b.JulianDate ? -1 : a.JulianDate > b.JulianDate ? 1 : 0;
}

// Records that a request awaits its answer. OnFinishPending resumes by readState, which this
// method leaves alone, so the caller must have it set to the step to be resumed before it returns.
void CViewer::Pending(DWORD kind) {
  browseFlags |= bfPending;
  // A read at a time that went on to the range awaits the range's answer.
  pendingRequest = pendingKind_ == prRange ? prRange : kind;
  // The override holds for one wait; left standing, it would mark later waits as range requests
  // too.
  pendingKind_ = prNone;
}

// RunState changes when the paint is posted, not when it is handled, so the viewer doesn't look
// idle in between.
void CViewer::Paint() {
  chart.RunState = cmPaintData;
  PostCommand(this, vcore::evCommand, cmPaintData);
}

// A chart's print copy still needs the values before its window and goes on with the first-values
// pass; the other reads are complete here and are painted.
void CViewer::EndForwardReading() {
  if (chart.ViewMode == 0 && IsPrintCopy()) {
    readState = rsFirstValues;
    PostCommand(this, vcore::evCommand, cmGetFirstValue);
  } else {
    Paint();
  }
}

// Moves the window forward until it covers jd, with the new end rounded up to the scroll step. A
// time inside or before the window changes nothing.
void CViewer::ScrollWindowTo(double jd) {
  vchart::CTimeAxis& axis = chart.TimeAxis;
  // Written as a negated comparison, so a date that is not a number leaves the window alone too.
  if (axis.ScrollStep <= 0 || !(jd > axis.End.JulianDate)) return;
  INT shift = 0;
  if (!axis.ScrollTo(vchtool::JDCeilToStep(jd, axis.ScrollStep), shift) || chart.Series == nullptr) return;
  // The buffered samples keep their times; their pixel columns follow the
  // window.
  chart.Series->SeekAll(axis.Start.JulianDate);
  // LastIndex is inclusive, and a series without a buffer is passed over.
  for (vlist::CListElem* e = chart.Series->first; e != nullptr; e = e->next) {
    vchart::CSeries* s = vchart::SeriesOf(e);
    for (INT i = 0; s->Buffer != nullptr && i <= s->LastIndex; ++i)
      s->At(i).X = axis.TimeToPos(s->At(i).Start.JulianDate);
  }
}

// --- The live page read ----------------------------------------------------------------------

void CViewer::OnPageRead() {
  // The live display's read of what came since the last one: it finds a start after the newest
  // sample, seeks there and lets GetNextValueRepeat take the values up to the current time.
  // Browsing has its own read, so the command is ignored there.
  if (chart.BrowseMode != 0 || !IsStarted()) return;
  // Done before the busy test, so the window keeps up with the time even while an earlier read is
  // still under way.
  if (chart.ViewMode == 0 && chart.CurrentTime > chart.TimeAxis.End.JulianDate && (chart.FlagWord & csSuspended) == 0)
    ScrollWindowTo(chart.CurrentTime);
  // One read at a time: csBusy is set below and stays until the paint or a restart clears it.
  if ((chart.FlagWord & csBusy) != 0 || merger == nullptr) return;
  chart.RunState = cmPageRead;
  // Without a sequence the end takes in the whole millisecond of the current time.
  ReadEnd = Stamp(chart.CurrentTime, qk_def::kNoSequence);
  qk_main::StartSingleMeasuring(kMeasureRead, MeasureOwner(this));
  if (chart.ViewMode == 1) {
    // A table reads again from the time of its top row; without one it goes on from the last read.
    if (!TableStart(BrowseStart)) {
      BrowseStart = LastRead;
      BrowseStart.Sequence = qk_def::kNoSequence;
    }
  } else {
    BrowseStart = LastRead;
    vchtool::JDAddInto(BrowseStart.JulianDate, 0, BrowseStart.JulianDate, kOneMs);
    double last = 0;
    const bool known = chart.Series != nullptr && chart.Series->LatestLastEnd(last);
    // The end of the newest buffered sample is preferred to the last read time.
    if (known) BrowseStart = Stamp(last, LastRead.Sequence);
    // With no sample, or with the newest one already left of the window, the window has to be
    // filled from its start.
    if (!known || BrowseStart.JulianDate < chart.TimeAxis.Start.JulianDate) {
      LastRead = BrowseStart;
      Advance(LastRead);
      BrowseStart = chart.TimeAxis.Start;
    } else {
      // The sequence is worth keeping only when the last read stopped at that very date. With the
      // newest sample ending at 10:00:00.000 and LastRead at (10:00:00.000, 2), the read starts at
      // sequence 3; with another date in LastRead the count begins from sequence 0.
      BrowseStart = LastRead.JulianDate == last ? LastRead : Stamp(last, 0);
      Advance(BrowseStart);
    }
  }
  // Applies once: the flag is dropped as soon as it has lifted a start to the first data time.
  if ((readFlags & rfNotBeforeFirst) != 0 && chart.Browse.FirstData.JulianDate > BrowseStart.JulianDate) {
    readFlags &= ~rfNotBeforeFirst;
    BrowseStart = chart.Browse.FirstData;
  }
  // A start at or past the end would leave nothing to read, so the end moves one scroll step
  // beyond the start. With a start of 10:00:05.001 and a step of 5000 ms the read runs to
  // 10:00:10.001.
  if (!BrowseStart.Less(ReadEnd)) {
    ReadEnd = BrowseStart;
    // Assigned, not bound: a stamp's date need not be 8-byte aligned.
    ReadEnd.JulianDate = vchtool::JDAdd(0, ReadEnd.JulianDate, std::int64_t(chart.TimeAxis.ScrollStep));
  }
  // Set before the seek, so that a pending answer is resumed by seeking BrowseStart again.
  readState = rsPageFromStart;
  chart.FlagWord |= csBusy;
  const DWORD owner = MeasureOwner(this);
  qk_main::StartSingleMeasuring(kMeasureSeekStep, owner);
  DWORD result = MergerValueTime(0, BrowseStart);
  qk_main::StopSingleMeasuring(true, kMeasureSeekStep, owner);
  MapReadResult(false, result);
  if (result == ecSuccess) {
    // False means that the follow-up command is already posted; posting another here would run two
    // chains of commands at once.
    if (!GetNextValueRepeat(0, result)) return;
    if (result == ecSuccess) PostCommand(this, vcore::evCommand, cmGetNextValue);
    else if (result == ecDBPending) Pending();
    else if (result == ecDBNoData) EndForwardReading();
    else EndForwardReading();
  } else if (result == ecDBPending) {
    Pending();
  } else if (result == ecDBNoData) {
    // No value at the start doesn't rule out later ones, so a step forward is still tried.
    PostCommand(this, vcore::evCommand, cmGetNextValue);
  } else {
    EndForwardReading();
  }
}

// Takes the value that already stands in Record(), then steps and repeats. With true the caller
// acts on result: success asks for another round, the other codes end or suspend the read. With
// false the method has posted the next command itself. Were kValuesPerStep 3, one call would take
// three values with two steps, and the next command would make the third step.
bool CViewer::GetNextValueRepeat(DWORD lock, DWORD& result) {
  for (INT round = 1;; ++round) {
    // A chart asked to reread drops the page half way: what is buffered belongs to the old window
    // or data, so it is cleared and the read starts over with the first-values pass.
    if (result != ecDBPending && chart.ViewMode == 0 && (browseFlags & bfReread) != 0) {
      // The queued requests run with the viewer not busy; the flag is set again below for the new
      // read.
      chart.FlagWord &= ~csBusy;
      browseFlags &= ~bfReread;
      HideReadingMessage();
      ProcessRequests();
      if (chart.Series != nullptr) {
        chart.Series->ClearBuffers();
        chart.Series->ClearLastValues();
      }
      // Null makes NextReadSeries begin with the first series.
      readSeries = nullptr;
      readState = rsFirstValues;
      chart.FlagWord |= csBusy;
      PostCommand(this, vcore::evCommand, cmGetFirstValue);
      return false;
    }
    const qk_def::CUTC time = Record().UTC;
    // The first value past the end closes the page and isn't added. One exactly at the end still
    // belongs to it.
    if (CompareTimes(time, ReadEnd) > 0) {
      EndForwardReading();
      return false;
    }
    // A seek may answer with a value before the start; it serves to step on from but isn't added.
    if (CompareTimes(time, BrowseStart) >= 0) AddValue(vkHistory, Record(), time);
    // The page is cut into portions, so other commands get their turn between them.
    if (round >= kValuesPerStep) {
      result = ecSuccess;
      return true;
    }
    // From here a pending answer is resumed with a step, not with a new seek that would deliver
    // the same values again.
    readState = rsForward;
    const DWORD owner = MeasureOwner(this);
    qk_main::StartSingleMeasuring(kMeasurePageStep, owner);
    result = ForwardStep(lock);
    qk_main::StopSingleMeasuring(true, kMeasurePageStep, owner);
    if (result != ecSuccess) return true;
  }
}

// In browse mode the command continues the read only while readState still says so; one left over
// from a read that has since changed its state is dropped.
void CViewer::OnGetNextValue() {
  if (chart.BrowseMode != 0) {
    if (readState == rsReadNext) ReadNextValues(Record());
    return;
  }
  if (merger == nullptr) return;
  readState = rsForward;
  // A print copy reads under its own lock, the live display with 0.
  const DWORD lock = IsPrintCopy() ? PrintLock : 0;
  DWORD result = ForwardStep(lock);
  if (result == ecSuccess) {
    if (!GetNextValueRepeat(lock, result)) return;
    if (result == ecSuccess) PostCommand(this, vcore::evCommand, cmGetNextValue);
    else if (result == ecDBPending) Pending();
    else if (result == ecDBNoData) EndForwardReading();
    else Paint();
  } else if (result == ecDBPending) {
    Pending();
  } else if (result == ecDBNoData) {
    EndForwardReading();
  } else {
    Paint();
  }
}

// Outside browse mode this is the backward read of a table print: one value for each command, each
// asking for the next. No data, a failure and a reached row limit alike end in the paint.
void CViewer::OnGetPrevValue() {
  if (chart.BrowseMode != 0) {
    if (readState == rsReadPrev) ReadPrevValues(Record());
    return;
  }
  if (merger == nullptr) return;
  DWORD result = MergerStep(IsPrintCopy() ? PrintLock : 0, false);
  MapReadResult(false, result);
  if (result == ecSuccess && BelowReadLimit()) {
    AddValue(vkHistory, Record(), Record().UTC);
    SendCommand(cmGetPrevValue);
  } else if (result == ecDBPending) {
    Pending();
  } else {
    chart.RunState = cmPaintData;
    SendCommand(cmPaintData);
  }
}

// A RowLimit of 0 means no limit. With a limit of 50 and 50 rows read, a value at the stamp of an
// existing row still passes, while one that would open row 51 ends the read.
bool CViewer::BelowReadLimit() {
  if (RowLimit == 0 || RowsRead < RowLimit) return true;
  // A value of a row already read (another element's at its stamp) still
  // completes that row.
  return chart.ViewMode != 0 && tablePane != nullptr && tablePane->Pane != nullptr &&
         tablePane->Pane->FindRow(Record().UTC) >= 0;
}

// True for a table print with the default interval, which OnFinishPending reads backward from its
// start time rather than forward.
bool CViewer::DefaultTablePrint() const {
  return chart.ViewMode != 0 && IsPrintCopy() && chart.PrintSetup.IntervalType == vi_dlg::kPrintIntervalDefault;
}

// --- First and last values ---------------------------------------------------------------------

bool CViewer::NextReadSeries() {
  if (chart.Series == nullptr) return false;
  readSeries = readSeries == nullptr ? vchart::SeriesOf(chart.Series->first) : vchart::SeriesOf(readSeries->next);
  return readSeries != nullptr;
}

// The cast relies on the chart's series being the viewer's own kind.
qk_expr::CDataElement* CViewer::ReadElement() const {
  return readSeries != nullptr ? static_cast<vi_deviewdl::CViewerSeries*>(readSeries)->Element : nullptr;
}

// Looks for the series' last value before the window, the one that holds when the window begins.
// For a start of 10:00 an answer of 09:58 is taken at once; one at 10:00 or later, or none, leads
// to a step back from there. A failed read leaves this series without the value and the pass goes
// on to the next.
void CViewer::ReadFirstValueOfElement() {
  readState = rsFirstOfElement;
  DWORD result = TimedRead(this, kMeasureSeekStep, kMeasureSeek, [&] {
    return merger->GetSingleElementValueTime(LockWord(), ReadElement(), chart.TimeAxis.Start, Record());
  });
  // Keeps a connection message shown earlier in place, even if this seek succeeds.
  MapReadResult(true, result);
  if (result == ecDBPending) {
    // readState still names this step, so the resumption repeats it for the same series.
    Pending();
    return;
  }
  if (result == ecDBNoData || (result == ecSuccess && !Record().UTC.Less(chart.TimeAxis.Start))) {
    ReadPrevValueOfElement();
    return;
  }
  // A date of zero is an empty stamp and isn't added.
  if (result == ecSuccess && Record().UTC.JulianDate > 0) AddValue(vkCurrent, Record(), Record().UTC);
  readState = rsFirstValues;
  PostCommand(this, vcore::evCommand, cmGetFirstValue);
}

// Steps back from the record left by the seek, so it must follow ReadFirstValueOfElement with no
// other read between. Whatever the outcome, short of pending, the pass then moves to the next
// series.
void CViewer::ReadPrevValueOfElement() {
  readState = rsPrevOfElement;
  DWORD result = TimedRead(this, kMeasurePageStep, kMeasurePage, [&] {
    return merger->GetSingleElementPrevValue(LockWord(), ReadElement(), Record());
  });
  MapReadResult(false, result);
  if (result == ecDBPending) {
    Pending();
    // Resumes through the seek at the window's start instead of through this step. It is set after
    // Pending(), which doesn't touch readState.
    readState = rsFirstValueAwaited;
    return;
  }
  if (result == ecSuccess && Record().UTC.JulianDate > 0) AddValue(vkCurrent, Record(), Record().UTC);
  readState = rsFirstValues;
  PostCommand(this, vcore::evCommand, cmGetFirstValue);
}

// The counterpart at the other edge: the first value after the window. For an end of 11:00 an
// answer of 11:03 is taken, while one at 11:00 or before leads to a step forward. A read that ran
// backward doesn't need it and finishes here.
void CViewer::ReadLastValueOfElement() {
  if (Direction == kBackward) {
    FinishBrowse();
    return;
  }
  Direction = kForward;
  readState = rsLastOfElement;
  DWORD result = TimedRead(this, kMeasureSeekStep, kMeasureSeek, [&] {
    return merger->GetSingleElementValueTime(LockWord(), ReadElement(), chart.TimeAxis.End, Record());
  });
  MapReadResult(false, result);
  if (result == ecDBPending) {
    Pending();
    return;
  }
  if (result == ecDBNoData || (result == ecSuccess && !Record().UTC.Greater(chart.TimeAxis.End))) {
    ReadNextValueOfElement();
    return;
  }
  if (result == ecSuccess) AddValue(vkHistory, Record(), Record().UTC);
  readState = rsLastValues;
  PostCommand(this, vcore::evCommand, cmGetLastValue);
}

// Goes on from the record of the preceding seek. Having no later value is no failure; the pass
// simply moves to the next series.
void CViewer::ReadNextValueOfElement() {
  readState = rsNextOfElement;
  DWORD result = TimedRead(this, kMeasurePageStep, kMeasurePage, [&] {
    return merger->GetSingleElementNextValue(LockWord(), ReadElement(), Record());
  });
  MapReadResult(false, result);
  if (result == ecSuccess) AddValue(vkHistory, Record(), Record().UTC);
  if (result == ecDBPending) {
    Pending();
    readState = rsLastValueAwaited;
    return;
  }
  readState = rsLastValues;
  PostCommand(this, vcore::evCommand, cmGetLastValue);
}

// Repeats the interrupted step with readSeries unchanged, so no series is skipped. In other states
// it does nothing.
void CViewer::ContinueSeriesStep() {
  switch (readState) {
    case rsFirstOfElement: ReadFirstValueOfElement(); break;
    case rsPrevOfElement: ReadPrevValueOfElement(); break;
    case rsLastOfElement: ReadLastValueOfElement(); break;
    case rsNextOfElement: ReadNextValueOfElement(); break;
    default: break;
  }
}

void CViewer::OnGetFirstValue() {
  if (merger == nullptr) return;
  // The live display takes one value before the window for each series and then reads the page.
  // Browsing and printing come here after their page and go on to the last-values pass.
  if (chart.BrowseMode == 0 && !IsPrintCopy()) {
    if (readState == rsFirstValues) {
      if (NextReadSeries()) {
        ReadFirstValueOfElement();
        return;
      }
      // Must be cleared before the page read is handled, as OnPageRead returns at once for a busy
      // viewer.
      chart.FlagWord &= ~csBusy;
      browseFlags &= ~bfReread;
      HideReadingMessage();
      PostCommand(this, vcore::evCommand, cmPageRead);
    } else if (readState == rsPrevOfElement || readState == rsFirstOfElement) {
      ContinueSeriesStep();
    }
    return;
  }
  switch (readState) {
    case rsFirstValues:
      if (NextReadSeries()) {
        ReadFirstValueOfElement();
      } else if (chart.TimeAxis.End.JulianDate < chart.Browse.LastData.JulianDate) {
        readState = rsPhaseStart;
        PostCommand(this, vcore::evCommand, cmGetLastValue);
      } else {
        FinishBrowse();
      }
      break;
    case rsFirstOfElement:
    case rsPrevOfElement: ContinueSeriesStep(); break;
    case rsPhaseStart: {
      // With the window starting at or before the first data there is no earlier value to find, so
      // the first-values pass is left out.
      if (chart.TimeAxis.Start.LessOrEqual(chart.Browse.FirstData)) {
        readState = rsPhaseStart;
        PostCommand(this, vcore::evCommand, cmGetLastValue);
        break;
      }
      readSeries = nullptr;
      // Its value isn't added; the seek settles whether the history answers at this time before
      // the series are asked one by one.
      DWORD result = MergerValueTime(LockWord(), chart.TimeAxis.Start);
      MapReadResult(false, result);
      if (result == ecSuccess || result == ecDBNoData) {
        readState = rsFirstValues;
        PostCommand(this, vcore::evCommand, cmGetFirstValue);
      } else if (result == ecDBPending) {
        Pending();
        // The resumption repeats the seek at the window's start and then begins the pass.
        readState = rsFirstValueAwaited;
      } else if (chart.TimeAxis.End.JulianDate < chart.Browse.LastData.JulianDate) {
        readState = rsPhaseStart;
        PostCommand(this, vcore::evCommand, cmGetLastValue);
      } else {
        FinishBrowse();
      }
      break;
    }
    default: break;
  }
}

// The last stage of a browse or chart print read, with the same states as the first-values pass.
// The live display has no such pass.
void CViewer::OnGetLastValue() {
  if (merger == nullptr || (chart.BrowseMode == 0 && !IsPrintCopy())) return;
  switch (readState) {
    case rsLastValues:
      if (NextReadSeries()) ReadLastValueOfElement();
      else FinishBrowse();
      break;
    case rsLastOfElement:
    case rsNextOfElement: ContinueSeriesStep(); break;
    case rsPhaseStart: {
      // No data lies beyond the window, so no series can have a value after it.
      if (chart.TimeAxis.End.GreaterOrEqual(chart.Browse.LastData)) {
        FinishBrowse();
        break;
      }
      readSeries = nullptr;
      DWORD result = MergerValueTime(LockWord(), chart.TimeAxis.End);
      MapReadResult(false, result);
      if (result == ecSuccess || result == ecDBNoData) {
        readState = rsLastValues;
        PostCommand(this, vcore::evCommand, cmGetLastValue);
      } else if (result == ecDBPending) {
        Pending();
        readState = rsLastValueAwaited;
      } else {
        FinishBrowse();
      }
      break;
    }
    default: break;
  }
}

// --- Resumption ----------------------------------------------------------------------------------

void CViewer::OnFinishPending() {
  // Carries on after a pending answer: readState names the interrupted step, and most branches put
  // the same request again, which may well be pending once more. OnRangeRequest also calls this
  // directly when its answer comes at once, so both ways share the rsRange branch.
  browseFlags &= ~bfPending;
  // A reread asked for during the wait outranks the awaited answer, which belongs to the old
  // window or data.
  if (chart.ViewMode == 0 && (browseFlags & bfReread) != 0) {
    browseFlags &= ~bfReread;
    chart.FlagWord &= ~csBusy;
    HideReadingMessage();
    ProcessRequests();
    if (chart.BrowseMode != 0) {
      SendCommand(cmRereadWindow);
    } else {
      if (chart.Series != nullptr) {
        chart.Series->ClearBuffers();
        chart.Series->ClearLastValues();
      }
      readSeries = nullptr;
      readState = rsFirstValues;
      chart.FlagWord |= csBusy;
      SendCommand(cmGetFirstValue);
    }
    return;
  }
  if (merger == nullptr) return;
  switch (readState) {
    case rsRange:
      if (IsPrintCopy()) {
        if (PreparePrintRange()) PostCommand(this, vcore::evCommand, cmPrintReadPage);
        else NotifyPrintEnded();
        break;
      }
      // Browsing is being entered from the live display: the window is first put on the last page
      // of the data.
      if ((chart.FlagWord & csSuspended) != 0) {
        InitBrowseWindow();
        PrepareLastPage();
      }
      // Here the samples at hand are enough: the cursor goes to the last one in the window and no
      // values are read.
      if (chart.ViewMode == 0 && (browseFlags & bfFinishAtRange) != 0) {
        browseFlags &= ~bfFinishAtRange;
        BrowseReason = 2;
        FinishBrowse();
      } else {
        ReloadAtCursor();
      }
      break;
    case rsReadAtTime: ReadAtTime(Record()); break;
    case rsReadNext: ReadNextValues(Record()); break;
    case rsReadPrev: ReadPrevValues(Record()); break;
    case rsFirstValueAwaited: {
      DWORD result = MergerValueTime(LockWord(), chart.TimeAxis.Start);
      MapReadResult(false, result);
      // No data is good enough to start the pass in the live display; while browsing it leads on
      // to the last-values stage.
      if (result == ecSuccess || (chart.BrowseMode == 0 && result == ecDBNoData)) {
        readState = rsFirstValues;
        SendCommand(cmGetFirstValue);
      } else if (chart.BrowseMode != 0) {
        if (chart.TimeAxis.End.JulianDate < chart.Browse.LastData.JulianDate) {
          readState = rsPhaseStart;
          SendCommand(cmGetLastValue);
        } else {
          FinishBrowse();
        }
      } else {
        // The live display gives up the first values and reads its page, which needs the busy flag
        // cleared first.
        readState = rsIdle;
        chart.FlagWord &= ~csBusy;
        browseFlags &= ~bfReread;
        HideReadingMessage();
        SendCommand(cmPageRead);
      }
      break;
    }
    case rsFirstOfElement:
    case rsPrevOfElement:
    case rsLastOfElement:
    case rsNextOfElement: ContinueSeriesStep(); break;
    case rsLastValueAwaited: {
      DWORD result = MergerValueTime(LockWord(), chart.TimeAxis.End);
      MapReadResult(false, result);
      if (result == ecSuccess) {
        readState = rsLastValues;
        SendCommand(cmGetLastValue);
      } else {
        FinishBrowse();
      }
      break;
    }
    case rsForward: {
      DWORD result = ForwardStep(IsPrintCopy() ? PrintLock : 0);
      if (result == ecSuccess) {
        // The end is inclusive. The value goes in before the next step is asked for, since that
        // step overwrites Record().
        if (CompareTimes(Record().UTC, ReadEnd) <= 0) {
          AddValue(vkHistory, Record(), Record().UTC);
          SendCommand(cmGetNextValue);
        } else {
          chart.RunState = cmPaintData;
          SendCommand(cmPaintData);
        }
      } else if (result == ecDBPending) {
        Pending();
      } else {
        chart.RunState = cmPaintData;
        SendCommand(cmPaintData);
      }
      break;
    }
    case rsBackward: OnGetPrevValue(); break;
    case rsPageFromStart: {
      // Seeks once more from the same start; nothing of the page was added before the wait.
      DWORD result = MergerValueTime(IsPrintCopy() ? PrintLock : 0, BrowseStart);
      MapReadResult(false, result);
      if (DefaultTablePrint() && (result == ecSuccess || result == ecDBNoData)) {
        // From the last data time backward.
        if (result == ecSuccess) AddValue(vkHistory, Record(), Record().UTC);
        readState = rsBackward;
        SendCommand(cmGetPrevValue);
      } else if (result == ecSuccess) {
        if (CompareTimes(Record().UTC, ReadEnd) <= 0) {
          AddValue(vkHistory, Record(), Record().UTC);
          readState = rsForward;
          SendCommand(cmGetNextValue);
        } else {
          chart.RunState = cmPaintData;
          SendCommand(cmPaintData);
        }
      } else if (result == ecDBPending) {
        Pending();
      } else if (result == ecDBNoData) {
        // Nothing at the start itself, but later values may follow.
        readState = rsForward;
        SendCommand(cmGetNextValue);
      } else {
        chart.RunState = cmPaintData;
        SendCommand(cmPaintData);
      }
      break;
    }
    default: break;
  }
}

// --- Range, new data, paint ------------------------------------------------------------------

void CViewer::OnRangeRequest() {
  if (merger == nullptr) return;
  // Set before the call, as both an immediate and a pending answer go on through the rsRange
  // branch of OnFinishPending.
  readState = rsRange;
  DWORD result = MergerRange(IsPrintCopy() ? PrintLock : LockWord());
  MapReadResult(false, result);
  if (result == ecSuccess) {
    chart.Browse.FirstData = Record().PrevUTC;
    chart.Browse.LastData = Record().NextUTC;
    OnFinishPending();
  } else if (result == ecDBPending) {
    Pending(prRange);
  } else {
    // Without a range neither printing nor browsing can begin: the print is reported ended, a
    // viewer about to browse goes back, and the state is made idle so that other reads can start.
    if (IsPrintCopy()) {
      NotifyPrintEnded();
    } else if ((chart.FlagWord & csSuspended) != 0) {
      LeaveBrowseMode();
    }
    chart.FlagWord &= ~csBusy;
    chart.RunState = kCommandIdle;
    readState = rsIdle;
  }
}

void CViewer::OnNewData() {
  if (!IsStarted() || (StateFlags & qk_vinst::sfRunning) == 0 || IsPrintCopy()) return;
  if (chart.ViewMode != 0) {
    // The chart's read, asked for with the viewer marked busy, comes after
    // its window went: unless the table reads already, it reads its own.
    if (readState == rsIdle && chart.RunState == kCommandIdle && (chart.FlagWord & csBusy) != 0) {
      chart.FlagWord &= ~csBusy;
      if (chart.BrowseMode == 0) PostCommand(this, vcore::evCommand, cmPageRead);
    }
    return;
  }
  // Steps already under way find this flag and start over; the flag itself starts nothing.
  browseFlags |= bfReread;
  if (chart.BrowseMode == 0) {
    chart.FlagWord |= csBusy;
    readSeries = nullptr;
    readState = rsFirstValues;
    PostCommand(this, vcore::evCommand, cmGetFirstValue);
  } else if ((chart.FlagWord & csRereadOnNewData) != 0) {
    // A browsed window stays as it is unless it was marked to follow new data.
    PostCommand(this, vcore::evCommand, cmRereadWindow);
  }
}

void CViewer::OnPaintData() {
  if (IsPrintCopy()) {
    PrintCopyPages();
    return;
  }
  // Closes the measurement opened by OnPageRead, for a chart only.
  if ((chart.FlagWord & csBusy) != 0) {
    if (chart.ViewMode == 0) qk_main::StopSingleMeasuring(true, kMeasureRead, MeasureOwner(this));
    InvalidateView();
  }
  if (tablePane != nullptr) tablePane->RefreshTable();
  // Only now may a new page read start, which is why the queued requests are looked at last.
  chart.RunState = kCommandIdle;
  chart.FlagWord &= ~csBusy;
  readState = rsIdle;
  if (requestQueue != nullptr && !requestQueue->IsEmpty()) PostCommand(this, vcore::evCommand, cmProcessRequests);
}

// Leaves time untouched when there is no top row; OnPageRead and OnRepaintMany rely on that.
bool CViewer::TableStart(qk_def::CUTC& time) const {
  qk_def::CUTC top;
  if (tablePane == nullptr || tablePane->Pane == nullptr || !tablePane->Pane->TableTopTime(top)) return false;
  time = top;
  return true;
}

void CViewer::OnRepaintMany() {
  chart.RunState = cmPaintData;
  if (chart.ViewMode == 1) TableStart(BrowseStart);
  InvalidateView();
}

void CViewer::OnRereadWindow() {
  // Returns with bfReread still set, so that OnFinishPending carries out the reread once the
  // answer is there.
  if ((browseFlags & bfPending) != 0) return;
  browseFlags &= ~bfReread;
  HideReadingMessage();
  readState = rsIdle;
  BrowseToTime(chart.TimeAxis.Start, 1, 0);
}

void CViewer::OnWindowChanged() {
  if (chart.ViewMode != 0 || !IsStarted() || (chart.ViewFlags & 1) == 0) return;
  // The answer awaited was for the old window.
  browseFlags &= ~bfPending;
  if (chart.BrowseMode != 0) {
    browseFlags |= bfReread;
    // With a read in progress the flag is enough: its next step sees it and posts the reread.
    // Posting here as well would do the work twice.
    if (readState == rsIdle) PostCommand(this, vcore::evCommand, cmRereadWindow);
  } else if ((chart.FlagWord & csBusy) != 0) {
    browseFlags |= bfReread;
  } else {
    if (chart.Series != nullptr) chart.Series->ClearBuffers();
    // Marked busy before the command is handled, so no page read slips in between for the changed
    // window.
    chart.FlagWord |= csBusy;
    PostCommand(this, vcore::evCommand, cmNewData);
  }
}

void CViewer::OnFollowTime() {
  if (chart.BrowseMode == 0 && chart.ViewMode == 0 && chart.CurrentTime > chart.TimeAxis.End.JulianDate &&
      (chart.FlagWord & csSuspended) == 0)
    ScrollWindowTo(chart.CurrentTime);
}

// --- The browse read ---------------------------------------------------------------------------

void CViewer::FinishBrowse() {
  // Closes the measurement that ReadAtTime opened for the whole read.
  qk_main::StopSingleMeasuring(true, kMeasureRead, MeasureOwner(this));
  if (IsPrintCopy()) {
    Paint();
    return;
  }
  if (chart.ViewMode == 0 && chart.Series != nullptr) {
    double t = chart.Browse.CursorDate, found = 0;
    // Reason 0 takes the first sample from the cursor on, 1 the newest sample, 2 the last one up
    // to the window's end or no cursor at all (-1). Reasons 3 and 4 go to the next and the
    // previous sample: from 10:00:00.000 reason 3 searches from 10:00:00.001 and so finds
    // 10:00:05, not its own sample. Where 0, 3 and 4 find nothing, the cursor stays.
    switch (BrowseReason) {
      case 0:
        if (chart.Series->FirstTimeFrom(t, found)) t = found;
        break;
      case 1:
        t = chart.Series->LatestLastEnd(found) ? found
                                               : vchtool::JDAdd(0, chart.TimeAxis.End.JulianDate, kCursorPastEndMs);
        break;
      case 2: t = chart.Series->LatestEndUpTo(chart.TimeAxis.End.JulianDate, found) ? found : -1.0; break;
      case 3:
        if (chart.Series->FirstTimeFrom(vchtool::JDAdd(0, t, kOneMs), found)) t = found;
        break;
      case 4:
        if (chart.Series->LatestEndUpTo(vchtool::JDAdd(0, t, -kOneMs), found)) t = found;
        break;
      default: break;
    }
    chart.Browse.CursorDate = t;
    chart.Browse.CursorPixel = t < 0 ? vchart::kNoCursorPixel : chart.TimeAxis.TimeToPos(t);
  } else if (chart.ViewMode != 0) {
    PlaceTableRows();
  }
  if ((readFlags & rfBrowseShown) != 0) {
    UpdateBrowseDisplay();
  } else {
    BeginBrowseDisplay();
    readFlags |= rfBrowseShown;
  }
  // The viewer has to be idle before the saved view is restored or requests run, because either
  // may start a new read.
  pendingRequest = prNone;
  readState = rsIdle;
  chart.RunState = kCommandIdle;
  readFlags &= ~rfReadNotice;
  browseFlags &= ~bfStepMovedWindow;
  chart.FlagWord &= ~(csBusy | csPositioning);
  HideReadingMessage();
  if ((readFlags & rfRestoreView) != 0) {
    // Dropped before the call, since the restoring read may end here again and would restore
    // without end.
    readFlags &= ~rfRestoreView;
    RestoreSavedView();
  }
  if (requestQueue != nullptr && !requestQueue->IsEmpty()) PostCommand(this, vcore::evCommand, cmProcessRequests);
}

void CViewer::RestoreSavedView() {
  const TSavedView& saved = savedView;
  qk_def::CUTC start = saved.WindowStart;
  if (chart.ViewMode == 0) {
    // The saved window for the data and the window length there are now:
    // an edge set is rounded to the scroll step and the other follows at
    // the length's distance.
    const vchart::CTimeAxis& axis = chart.TimeAxis;
    const std::int64_t step = axis.ScrollStep, length = axis.IntervalMs;
    double begin = saved.WindowStart.JulianDate, end = saved.WindowEnd.JulianDate;
    // Sets the window by its start. With a step of 10 s and a length of 60 s, 10:00:07 gives
    // 10:00:00 to 10:01:00.
    const auto startAt = [&](double t) {
      begin = vchtool::JDFloorToStep(t, step);
      end = vchtool::JDAdd(0, begin, length);
    };
    // Sets it by its end: the same 10:00:07 gives 09:59:10 to 10:00:10.
    const auto endAt = [&](double t) {
      end = vchtool::JDCeilToStep(t, step);
      begin = vchtool::JDAdd(0, end, -length);
    };
    // (The stamps are packed: their dates are taken by value.)
    const double first = chart.Browse.FirstData.JulianDate, last = chart.Browse.LastData.JulianDate;
    const double savedLast = saved.LastData.JulianDate;
    // The extreme values of either sign mark an edge of the data that isn't known yet; comparisons
    // with it are left out.
    const bool firstKnown = first < kLargestReal, lastKnown = last > -kLargestReal;
    if (chart.Series == nullptr || chart.Series->CountVisible() == 0) {
      endAt(savedLast);
    } else {
      // Keeps the saved end and counts back by the present length, which may differ from the saved
      // one.
      const double from = vchtool::JDAdd(0, end, -length);
      startAt(firstKnown ? std::max(from, first) : from);
    }
    // A cursor in the data but outside the window takes the window along.
    const double cursor = saved.CursorTime;
    // A cursor date of -1 means none was shown.
    if (cursor != -1.0 && (!firstKnown || cursor >= first) && (!lastKnown || cursor <= last)) {
      if (cursor < begin) startAt(cursor);
      else if (cursor > end) endAt(cursor);
    }
    if (lastKnown && end > last) endAt(savedLast);
    start = Stamp(begin, 0);
  }
  // Has to be in place before the read, as FinishBrowse starts its search for the cursor from this
  // date.
  chart.Browse.CursorDate = saved.CursorTime;
  BrowseToTime(start, 3, 0);
}

// The first display after browsing begins; later reads go straight to UpdateBrowseDisplay, as
// rfBrowseShown records.
void CViewer::BeginBrowseDisplay() {
  if (chart.ViewMode != 0) {
    if (tablePane != nullptr) tablePane->RefreshTable();
  } else if (chartWindow != nullptr) {
    chartWindow->UpdateToolState();
  }
  UpdateBrowseDisplay();
}

void CViewer::UpdateBrowseDisplay() {
  InvalidateView();
  if (chart.ViewMode == 0 && chartWindow != nullptr) chartWindow->UpdateValuesWindow();
}

void CViewer::InitBrowseWindow() {
  if (chart.ViewMode != 0) return;
  vchart::CTimeAxis& axis = chart.TimeAxis;
  // When no values will be read, the range is fitted to the buffered samples: the first time is
  // lowered to an earlier sample, and the last is taken from the newest.
  if ((browseFlags & bfFinishAtRange) != 0 && chart.Series != nullptr) {
    chart.Series->SeekAll(axis.Start.JulianDate);
    double t = 0;
    if (chart.Series->FirstTimeFrom(axis.Start.JulianDate, t) && t < chart.Browse.FirstData.JulianDate)
      chart.Browse.FirstData = Stamp(t, 0);
    if (chart.Series->LatestLastEnd(t)) chart.Browse.LastData = Stamp(t, qk_def::kNoSequence);
  }
  // A range that is still unknown is replaced by the window's own edges, so the rounding below
  // works on real dates.
  if (!(chart.Browse.FirstData.JulianDate < kLargestReal)) chart.Browse.FirstData = axis.Start;
  if (!(chart.Browse.LastData.JulianDate > -kLargestReal)) chart.Browse.LastData = axis.End;
  chart.Browse.CursorDate = vchtool::JDFloorToStep(chart.Browse.FirstData.JulianDate, axis.ScrollStep);
  if ((browseFlags & bfFinishAtRange) == 0) {
    // Puts the window on the last page. With data up to 10:00:07, a step of 10 s and a length of
    // 60 s it runs from 09:59:10 to 10:00:10.
    axis.End.JulianDate = vchtool::JDCeilToStep(chart.Browse.LastData.JulianDate, axis.ScrollStep);
    axis.SetStart(vchtool::JDAdd(0, axis.End.JulianDate, -axis.IntervalMs));
  }
}

void CViewer::PrepareLastPage() {
  ReadEnd = chart.Browse.LastData;
  if (chart.ViewMode == 0) ReadEnd.JulianDate = vchtool::JDCeilToStep(ReadEnd.JulianDate, chart.TimeAxis.ScrollStep);
  // The page is counted back from the rounded end by the same length as the window, so the two
  // agree.
  BrowseStart = Stamp(vchtool::JDAdd(0, ReadEnd.JulianDate, -chart.TimeAxis.IntervalMs), 0);
}

void CViewer::ReloadAtCursor() {
  browseFlags &= ~bfStepMovedWindow;
  Direction = kForward;
  readState = rsReadAtTime;
  // Cleared before the seek, so no samples of the earlier window mix with the new ones.
  if (chart.ViewMode == 0 && chart.Series != nullptr) chart.Series->ClearBuffers();
  ReloadWindow();
}

void CViewer::ReloadWindow() {
  if (chart.ViewMode != 0) {
    // The last rows, read backward from the last data time.
    SeekTarget = chart.Browse.LastData;
    // Has to be set here: SeekTimeFrom makes a chart read forward but takes a table's direction as
    // it finds it.
    Direction = kBackward;
    ResetTableRows();
    SeekTime(SeekTarget, 2, 2, TableReadRows());
    return;
  }
  // The last window of the data.
  SeekSecond = Stamp(vchtool::JDCeilToStep(chart.Browse.LastData.JulianDate, chart.TimeAxis.ScrollStep),
                     qk_def::kNoSequence);
  // One window length before the rounded end of the data, with sequence 0 to take in the whole
  // first millisecond.
  SeekTarget = Stamp(vchtool::JDAdd(0, SeekSecond.JulianDate, -chart.TimeAxis.IntervalMs), 0);
  SeekTime(SeekTarget, 2, 2, 0);
}

// --- The read initialisers and the paging steps ------------------------------------------------

bool CViewer::PositionAxis(const qk_def::CUTC& start, DWORD kind) {
  vchart::CTimeAxis& axis = chart.TimeAxis;
  switch (kind) {
    case 1: axis.MoveTo(start.JulianDate); break;
    case 2: axis.SetStartCeil(chart.CurrentTime, start.JulianDate); break;
    case 3: axis.SetStartFloor(chart.CurrentTime, start.JulianDate); break;
    default: return false;
  }
  return axis.Start.JulianDate > 0;
}

void CViewer::SeekTime(const qk_def::CUTC& time, DWORD reason, DWORD kind, DWORD rows) {
  SeekTimeFrom(time, time, reason, kind, rows);
}

// Starts a full read of the window: it sets the limits, empties the buffers and hands over to
// ReadAtTime. The search time may differ from the time the window is placed by. SeekTimeStep, by
// contrast, keeps the samples and reads only the part that is new.
void CViewer::SeekTimeFrom(const qk_def::CUTC& search, const qk_def::CUTC& time, DWORD reason, DWORD kind,
                           DWORD rows) {
  if (!IsStarted() || merger == nullptr) return;
  BrowseStart = time;
  BrowseReason = reason;
  ReadKind = kind;
  if (chart.ViewMode != 0) {
    RowLimit = rows;
    RowsRead = 0;
  }
  if (chart.ViewMode == 0) {
    chart.FlagWord |= csPositioning;
    Direction = kForward;
    if (!PositionAxis(time, kind)) {
      FinishBrowse();
      return;
    }
  }
  if (chart.ViewMode != 0) {
    // A table reads from the time itself, in the direction the caller
    // set, and its rows are placed by the reason when the read ends.
    BrowseStart = time;
    ReadEnd = chart.Browse.LastData;
    CViewerRowBuffer* table = TableRows();
    // Notes the top row while the old rows are still there, for placing the rows when the read
    // ends.
    tableAnchored_ = table != nullptr && !table->Empty() && tablePane->Pane->GetTopRowTime(tableAnchor_);
    tablePlacing_ = chart.BrowseMode != 0;
  } else {
    // Sequence 0 at the start and none at the end take in both edge milliseconds in full.
    BrowseStart = chart.TimeAxis.Start;
    BrowseStart.Sequence = 0;
    ReadEnd = chart.TimeAxis.End;
    ReadEnd.Sequence = qk_def::kNoSequence;
  }
  if (chart.Series != nullptr) {
    chart.Series->ClearBuffers();
    chart.Series->ClearLastValues();
  }
  // Narrows the read to the known data: a window of 09:00 to 10:00 with data from 09:20 to 09:50
  // is read from 09:20 to 09:50.
  if (chart.Browse.FirstData.JulianDate < kLargestReal) BrowseStart = vchtool::MaxUTC(BrowseStart, chart.Browse.FirstData);
  if (chart.Browse.LastData.JulianDate > -kLargestReal) ReadEnd = vchtool::MinUTC(ReadEnd, chart.Browse.LastData);
  // A search at the read time itself follows the narrowed start; a separate search time stays as
  // given.
  SeekSearch = search.JulianDate == time.JulianDate ? BrowseStart : search;
  ReadAtTime(Record());
}

void CViewer::SeekTimeAt(const qk_def::CUTC& search, const qk_def::CUTC& time, DWORD reason, DWORD kind, DWORD) {
  SeekTimeStep(search, time, reason, kind, kForward);
}

void CViewer::SeekTimeAtStart(const qk_def::CUTC& search, const qk_def::CUTC& time, DWORD reason, DWORD kind,
                              DWORD) {
  SeekTimeStep(search, time, reason, kind, kBackward);
}

// Reads the strip that a moved window uncovers. The window is placed by search, while the values
// are read from time in the given direction. Buffered samples stay, so only the last values are
// cleared. A table doesn't read here.
void CViewer::SeekTimeStep(const qk_def::CUTC& search, const qk_def::CUTC& time, DWORD reason, DWORD kind,
                           DWORD direction) {
  if (!IsStarted() || merger == nullptr) return;
  BrowseStart = time;
  BrowseReason = reason;
  ReadKind = kind;
  if (chart.ViewMode != 0) return;
  chart.FlagWord &= ~csPositioning;
  Direction = direction;
  if (!PositionAxis(search, kind)) {
    FinishBrowse();
    return;
  }
  if (direction == kBackward) {
    // Reading back, the end lies 1 ms before the window's start, and the start has no sequence, so
    // values of its whole millisecond count as not after it.
    ReadEnd = Stamp(vchtool::JDAdd(0, chart.TimeAxis.Start.JulianDate, -kOneMs), 0);
    BrowseStart.Sequence = qk_def::kNoSequence;
  } else {
    // A step forward reads up to the window's end.
    ReadEnd = chart.TimeAxis.End;
    ReadEnd.Sequence = qk_def::kNoSequence;
    if (chart.Browse.LastData.JulianDate > -kLargestReal) ReadEnd = vchtool::MinUTC(ReadEnd, chart.Browse.LastData);
  }
  if (chart.Series != nullptr) chart.Series->ClearLastValues();
  // The window stands at the search time; the step is read from its time.
  SeekSearch = BrowseStart;
  ReadAtTime(Record());
}

// Seeks the start, offers the value found there and goes on in the read's direction. It is also
// the resumption of its own pending seek, so everything it resets must be fit to be reset twice.
// The record passed in is the viewer's own, which the merger calls fill.
void CViewer::ReadAtTime(qk_data::CMergerValueInfo& record) {
  LastValueTime = qk_def::CUTC{};
  lastValueSources_.clear();
  readState = rsReadAtTime;
  pageRounds_ = 0;
  DWORD result = ecSuccess;
  if (chart.ViewMode == 1) {
    ShowReadingNotice();
    result = MergerValueTime(LockWord(), BrowseStart);
    MapReadResult(false, result);
    if (result == ecDBPending) {
      Pending();
      return;
    }
    // A table ends when AddValue declines the value; having no value at the start still leads on
    // to the steps.
    if (result != ecDBNoData && (result != ecSuccess || !AddValue(vkHistory, record, record.UTC))) {
      FinishBrowse();
      return;
    }
  } else {
    browseFlags &= ~bfReread;
    ShowReadingNotice();
    readFlags |= rfReadNotice;
    const DWORD owner = MeasureOwner(this);
    qk_main::StartSingleMeasuring(kMeasureRead, owner);
    qk_main::StartSingleMeasuring(kMeasureSeekStep, owner);
    // An empty search time stands for the read's start.
    result = MergerValueTime(LockWord(), SeekSearch.Empty() ? BrowseStart : SeekSearch);
    qk_main::StopSingleMeasuring(true, kMeasureSeekStep, owner);
    MapReadResult(false, result);
    if (result == ecDBPending) {
      Pending();
      return;
    }
    if (result != ecSuccess && result != ecDBNoData) {
      FinishBrowse();
      return;
    }
    if (result == ecSuccess) {
      const qk_def::CUTC& t = record.UTC;
      // The seek may answer from outside the strip. Such a value isn't added but still gives the
      // position for the next step.
      const bool inside = Direction == kBackward ? !t.Greater(BrowseStart) && !t.Less(ReadEnd) : !t.Less(BrowseStart);
      // The value counts as the first round of the page.
      if (inside && AddValue(vkHistory, record, t)) pageRounds_ = 1;
    }
  }
  if (Direction == kBackward) {
    readState = rsReadPrev;
    ReadPrevValues(record);
  } else {
    readState = rsReadNext;
    ReadNextValues(record);
  }
}

// Hands out the count once. After a seek that added a value the first portion begins at 1, and the
// portions after it at 0.
INT CViewer::TakePageRounds() {
  const INT n = pageRounds_;
  pageRounds_ = 0;
  return n;
}

// Tells whether the value in Record() moves the read onward. After 10:00:00 a forward read accepts
// 10:00:01 and refuses 09:59:59; at an equal stamp the source decides.
bool CViewer::IsInReadRange() {
  if (LastValueTime.Empty()) return true;
  const qk_def::CUTC& t = Record().UTC;
  if (Direction != kForward ? t.Less(LastValueTime) : t.Greater(LastValueTime)) return true;
  if (t.Less(LastValueTime) || t.Greater(LastValueTime)) return false;
  // A stamp equal to the last one handed on belongs to another element's
  // value of the same moment; the same element's value at that stamp is
  // the merger's answer again, which would read the same value for ever.
  const TValueSource source{Record().PDataElement, Record().Index};
  return std::find(lastValueSources_.begin(), lastValueSources_.end(), source) == lastValueSources_.end();
}

// Keeps the sources of the latest stamp only. Two elements at 10:00:00 are both listed, and a
// value at 10:00:01 empties the list and begins it with its own source. IsInReadRange depends on
// this record.
void CViewer::NoteValueHandedOn(const qk_data::CMergerValueInfo& value, const qk_def::CUTC& time) {
  const TValueSource source{value.PDataElement, value.Index};
  if (LastValueTime.Empty() || time.Less(LastValueTime) || time.Greater(LastValueTime)) lastValueSources_.clear();
  lastValueSources_.push_back(source);
  LastValueTime = time;
}

void CViewer::ReadNextValues(qk_data::CMergerValueInfo& record) {
  if ((browseFlags & bfReread) != 0 && chart.ViewMode == 0) {
    browseFlags &= ~bfReread;
    chart.FlagWord &= ~csBusy;
    readFlags &= ~rfReadNotice;
    HideReadingMessage();
    PostCommand(this, vcore::evCommand, cmRereadWindow);
    return;
  }
  // Marks the read as running, so the viewer doesn't count as idle between two portions.
  chart.RunState = cmGetNextValue;
  readState = rsReadNext;
  const DWORD owner = MeasureOwner(this);
  qk_main::StartSingleMeasuring(kMeasurePageStep, owner);
  DWORD result = MergerStep(LockWord(), true);
  MapReadResult(false, result);
  bool full = false;
  if (result == ecSuccess) {
    const qk_def::CUTC& last = chart.Browse.LastData;
    // A chart stops at the window's end and at the last data time; a table only at the latter, its
    // rows being limited through AddValue.
    bool go = chart.ViewMode == 1 ? !record.UTC.Greater(last)
                                  : !record.UTC.Greater(ReadEnd) && !record.UTC.Greater(last);
    for (INT n = TakePageRounds(); go;) {
      const qk_def::CUTC t = record.UTC;
      if (t.Greater(last) || (chart.ViewMode == 0 && t.Greater(ReadEnd))) break;
      // A value that doesn't lead onward ends a chart's page, while a table passes over it and
      // steps on.
      if (!IsInReadRange()) {
        if (chart.ViewMode == 0) break;
      } else if ((chart.ViewMode == 1 || !t.Less(chart.TimeAxis.Start)) && !AddValue(vkHistory, record, t)) {
        break;
      }
      // Passed-over values count too, so a portion stays bounded even when nothing is added.
      if (++n >= kValuesPerStep) {
        full = true;
        break;
      }
      result = MergerStep(LockWord(), true);
      MapReadResult(false, result);
      go = result == ecSuccess;
    }
  }
  qk_main::StopSingleMeasuring(true, kMeasurePageStep, owner);
  // The last value is already handed on; the next command begins with a step and so doesn't repeat
  // it.
  if (full) {
    readState = rsReadNext;
    PostCommand(this, vcore::evCommand, cmGetNextValue);
  } else if (result == ecDBPending) {
    readState = rsReadNext;
    Pending();
  } else if (chart.ViewMode == 0) {
    // However a chart's page ended, by its limit, for want of data or by a failure, the values
    // around the window are read next.
    chart.RunState = cmGetFirstValue;
    readState = rsPhaseStart;
    if (chart.Series != nullptr) chart.Series->ClearLastValues();
    PostCommand(this, vcore::evCommand, cmGetFirstValue);
  } else {
    FinishBrowse();
  }
}

void CViewer::ReadPrevValues(qk_data::CMergerValueInfo& record) {
  if ((browseFlags & bfReread) != 0 && chart.ViewMode == 0) {
    browseFlags &= ~bfReread;
    chart.FlagWord &= ~csBusy;
    readFlags &= ~rfReadNotice;
    HideReadingMessage();
    PostCommand(this, vcore::evCommand, cmRereadWindow);
    return;
  }
  chart.RunState = cmGetPrevValue;
  readState = rsReadPrev;
  const DWORD owner = MeasureOwner(this);
  qk_main::StartSingleMeasuring(kMeasurePageStep, owner);
  DWORD result = MergerStep(LockWord(), false);
  MapReadResult(false, result);
  bool full = false, ended = false;
  const qk_def::CUTC& first = chart.Browse.FirstData;
  if (result == ecSuccess && chart.ViewMode == 1) {
    for (INT n = TakePageRounds();;) {
      // A table ends once the value at the first data date has been added, when its rows are full,
      // or when the merger no longer leads backward.
      if (!IsInReadRange() || !AddValue(vkHistory, record, record.UTC) || record.UTC.JulianDate == first.JulianDate) {
        ended = true;
        break;
      }
      if (++n >= kValuesPerStep) {
        full = true;
        break;
      }
      result = MergerStep(LockWord(), false);
      MapReadResult(false, result);
      if (result != ecSuccess) break;
    }
  } else if (result == ecSuccess) {
    const vchart::CTimeAxis& axis = chart.TimeAxis;
    bool go = !record.UTC.Less(axis.Start) && !record.UTC.Less(first) && !record.UTC.Less(ReadEnd);
    for (INT n = TakePageRounds(); go;) {
      const qk_def::CUTC t = record.UTC;
      // Reading back, the strip is bounded above by BrowseStart; the window's start and the first
      // data time close it below.
      if (t.Less(axis.Start) || t.Greater(BrowseStart) || !IsInReadRange() || t.Less(first)) break;
      AddValue(vkHistory, record, t);
      if (++n >= kValuesPerStep) {
        full = true;
        break;
      }
      result = MergerStep(LockWord(), false);
      MapReadResult(false, result);
      go = result == ecSuccess;
    }
  }
  qk_main::StopSingleMeasuring(true, kMeasurePageStep, owner);
  if (full) {
    // readState still holds rsReadPrev from above, which OnGetPrevValue requires in order to
    // continue.
    PostCommand(this, vcore::evCommand, cmGetPrevValue);
  } else if (!ended && result == ecDBPending) {
    readState = rsReadPrev;
    Pending();
  } else if (chart.ViewMode == 0) {
    chart.RunState = cmGetFirstValue;
    readState = rsPhaseStart;
    if (chart.Series != nullptr) chart.Series->ClearLastValues();
    PostCommand(this, vcore::evCommand, cmGetFirstValue);
  } else {
    FinishBrowse();
  }
}

}  // namespace vi_deview
