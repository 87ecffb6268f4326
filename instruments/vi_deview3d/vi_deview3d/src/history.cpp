// History reading and browse paging of the 3D data viewer: the reading
// state machine over the history merger, a bounded number of values per
// command, the answers of pending database reads and the database error
// window (vi_deview3d/reading.h).
#include <cstring>

#include "qk/cp1250.h"
#include "qk_data/merger.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "views/vgr.h"
#include "views/vstock.h"
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

namespace {

using qk_data::ecDBNoData;
using qk_data::ecDBNoDataAndError;
using qk_data::ecDBPending;
using qk_data::ecDBPendingAndError;
using qk_data::ecDBTimeOut;
using qk_data::ecSuccess;
using qk_data::ecSuccessAndError;

// In English the texts read: Error; Database error - connection lost; Browse mode will be ended.
const char* const kErrorCaption = "Chyba"_cz;
const char* const kLostConnection = "Chyba databáze - ztráta spojení."_cz;
const char* const kBrowseEnds = "Mód prohlížení bude ukončen."_cz;
// The notice box's option member the viewer sets.
constexpr std::uint32_t kNoticeOption = 1u << 4;
constexpr std::uint32_t kNoticeWindowOption = 1u << 9;
// The framework's command events and the buttons a notice closes with.
constexpr std::uint32_t kCommandKind = 0x2000;
constexpr std::uint32_t kFirstButton = 4;
constexpr std::uint32_t kLastButton = 6;
constexpr std::uint32_t kNoticeEventKind = 4096;

// The step of a merger's sequential reading, on a copy of the record's
// state: the merger writes the record it reads the state from.
DWORD MergerNext(qk_data::CHistoricalValueMerger* m, DWORD lock, qk_data::CMergerValueInfo& record) {
  const qk_expr::TSequentialState state = record.SequentialState;
  return m->GetNextValue(lock, state, record);
}

DWORD MergerPrev(qk_data::CHistoricalValueMerger* m, DWORD lock, qk_data::CMergerValueInfo& record) {
  const qk_expr::TSequentialState state = record.SequentialState;
  return m->GetPrevValue(lock, state, record);
}

}  // namespace

// A negative ms steps back. The callers use 1 and -1 to search strictly after or before a known
// time, and -IntervalMs to get from the end of a window to its start.
double JDPlusMs(double jd, std::int64_t ms) {
  double out = jd;
  vchtool::JDAddInto(out, 0, jd, ms);
  return out;
}

// --- The notice box ------------------------------------------------------------------------

void CNoticeBox::Init(const char* caption, const char* line1, const char* line2, const char* line3, bool modal,
                      view::CView* ownerView) {
  // ReceiveEvent sends its closing event to this view. Without an owner the box is not centred and
  // its buttons are handled by the base class.
  owner = ownerView;
  vstock::Init_();
  vwin::CMessageBox::Init(vcore::TRect{0, 0, 0, 0}, caption, line1, line2, line3,
                          modal ? vdlg::mbOK : vdlg::mbYesNoCancel, vstock::iconEMark);
  if (owner != nullptr) {
    // Centred on the owner, in the owner's coordinates made absolute.
    std::int32_t x = owner->Rect.x, y = owner->Rect.y;
    // Each Rect is relative to its own parent, so the offsets of the whole chain of owners are
    // added up.
    for (const view::CView* p = owner->Owner; p != nullptr; p = p->Owner) {
      x += p->Rect.x;
      y += p->Rect.y;
    }
    // Half of the width left over: an owner 400 wide and a box 300 wide give an offset of 50. A
    // box wider than its owner gets a negative offset and sticks out evenly on both sides.
    Rect.x = x + (owner->Rect.w - Rect.w) / 2;
    Rect.y = y + (owner->Rect.h - Rect.h) / 2;
  }
  Options |= kNoticeWindowOption;
}

void CNoticeBox::ReceiveEvent(vcore::TEvent* event) {
  // Only a command event with a button code from 4 to 6 closes the box; a null event and
  // everything else go to the base class.
  const bool button = event != nullptr && (event->Kind & kCommandKind) != 0 && event->Code >= kFirstButton &&
                      event->Code <= kLastButton;
  if (!button || owner == nullptr) {
    vwin::CMessageBox::ReceiveEvent(event);
    return;
  }
  StopEvent(event);
  Hide();
  // Queued: the owner frees the box, which must not happen inside the
  // box's own event handling.
  vcore::TEvent closed{};
  closed.Kind = kNoticeEventKind;
  closed.Code = cmNoticeClosed;
  closed.Data = this;
  owner->MakeEvent(closed);
}

// --- Results -------------------------------------------------------------------------------

DWORD CHistoryReading::Lock() const { return v->chart.BrowseMode != 0 ? mergerLock : 0; }

// The codes that carry an error beside a usable answer count as errors here too, since they differ
// from the three plain ones.
bool CHistoryReading::IsError(DWORD result) {
  return result != ecSuccess && result != ecDBNoData && result != ecDBPending;
}

// Reports an error and reduces the result to the plain success, no data or pending code, so the
// callers need not know the combined ones. A timeout or another failure keeps its code and falls
// into their last branch. With keep set, a good answer leaves dbConnectionLost as it was; the
// reads of single elements at the page edges use that.
void CHistoryReading::TranslateResult(bool keep, DWORD& result) {
  switch (result) {
    case ecSuccess:
    case ecDBNoData:
    case ecDBPending:
      if (!keep) v->dbConnectionLost = 0;
      return;
    case ecSuccessAndError:
      v->ShowDBError();
      result = ecSuccess;
      return;
    case ecDBNoDataAndError:
      v->ShowDBError();
      result = ecDBNoData;
      return;
    case ecDBPendingAndError:
      v->ShowDBError();
      result = ecDBPending;
      return;
    case ecDBTimeOut:
      // A read the database never answers is a lost connection: reported,
      // and the read ends as on any error, so that the reading goes idle
      // and the next activation reads again.
      v->ShowDBError();
      return;
    default: v->ShowDBError(); return;
  }
}

// The answer goes into HistoryValues[0], the one record shared by the reading steps. It also
// carries the sequential state that the next step goes on from, so nothing else may write to it
// between two steps.
DWORD CHistoryReading::ValueAt(const qk_def::CUTC& time) {
  return v->historyMerger->GetValueTime(Lock(), time, v->chart.HistoryValues[0]);
}

void CHistoryReading::PostPaint() {
  v->chart.RunState = cmPaintData;
  v->PostCommand(v, kCommandEvent, cmPaintData);
}

// --- Live reading --------------------------------------------------------------------------

bool CHistoryReading::GetNextValueRepeat(DWORD& result) {
  // On entry the record holds a value that has been read but not stored, so each round stores
  // first and reads afterwards. False means that readEnd was passed and the paint command is
  // already posted; true leaves the caller to act on the result.
  qk_data::CMergerValueInfo& record = v->chart.HistoryValues[0];
  int budget = kValuesPerCommand;
  while (!record.UTC.Greater(readEnd)) {
    v->StoreHistoryValue(false, record);
    // Leaves right after storing, with the result still ecSuccess, so LiveAnswer posts
    // cmGetNextValue. That command reads a new value before it stores, so the last one is not
    // stored twice.
    if (--budget == 0) return true;
    v->pageState = psLiveForwards;
    result = MergerNext(v->historyMerger, 0, record);
    TranslateResult(false, result);
    if (result != ecSuccess) return true;
  }
  PostPaint();
  return false;
}

void CHistoryReading::OnUpdate() {
  CDataViewerChart& c = v->chart;
  vchart::CTimeAxis& axis = c.TimeAxis;
  if (c.BrowseMode != 0) {
    // In browse mode an update does one thing: it asks for the range of the history after
    // BrowseOn. In any other page state it is ignored.
    if (v->pageState != psRangeAwaited || v->historyMerger == nullptr) return;
    qk_data::CMergerValueInfo& record = c.HistoryValues[0];
    DWORD r = v->historyMerger->GetRangeOfValues(Lock(), record);
    TranslateResult(false, r);
    if (r == ecSuccess) {
      // For a range query the merger returns the first time of the history in PrevUTC and the last
      // one in NextUTC.
      c.Browse.FirstData = record.PrevUTC;
      c.Browse.LastData = record.NextUTC;
      RangeFound();
    } else if (r == ecDBPending) {
      // The answer comes through StartDENotifying, which fills in the range and posts
      // cmFinishPending; OnFinishPending then calls RangeFound.
      v->pendingRead = kPendingRange;
    } else if (r == ecDBNoData) {
      // No history at all: there is nothing to browse.
      v->BrowseOff();
      c.RunState = kCommandIdle;
    } else {
      if ((c.FlagWord & kFlagWindowHeld) != 0) v->BrowseOff();
      c.RunState = kCommandIdle;
    }
    return;
  }
  // The window follows the present only while nothing holds it; browse mode sets that flag.
  if (c.CurrentTime > axis.End.JulianDate && (c.FlagWord & kFlagWindowHeld) == 0) {
    v->FollowPresent();
    v->InvalidateView();
  }
  // A live read spans several commands and uses the shared record, so a second one must not start
  // before the first has ended, nor during rendering.
  if (v->historyMerger == nullptr || (c.FlagWord & (kFlagLiveRead | kFlagRendering)) != 0) return;
  c.RunState = cmUpdate;
  readEnd.JulianDate = c.CurrentTime;
  double newest = 0;
  if (v->seriesBuffers != nullptr && v->seriesBuffers->EarliestNewestTime(newest)) {
    // One millisecond later, so that the value at that time is not read again: after 10:00:00.000
    // the read starts at 10:00:00.001.
    readStart.JulianDate = JDPlusMs(newest, 1);
    readStart.Sequence = 0;
  } else {
    readStart = axis.Start;
  }
  // When the buffers already reach the present or lie ahead of it, the span would be empty, so one
  // whole window length before the present is read.
  if (!(readStart.JulianDate < readEnd.JulianDate))
    readStart.JulianDate = JDPlusMs(readEnd.JulianDate, -axis.IntervalMs);
  v->pageState = psLiveStarted;
  c.FlagWord |= kFlagLiveRead;
  DWORD r = v->historyMerger->GetValueTime(0, readStart, c.HistoryValues[0]);
  TranslateResult(false, r);
  LiveAnswer(r, true);
}

// Decides how a live read goes on. atStart tells the positioning read from a later step: no data
// at the start time only means that the values lie after it, while no data on a step means that
// the read is complete.
void CHistoryReading::LiveAnswer(DWORD r, bool atStart) {
  if (r == ecSuccess) {
    // False means that the paint command is already posted; going on would post it a second time.
    if (!GetNextValueRepeat(r)) return;
    if (r == ecSuccess) v->PostCommand(v, kCommandEvent, cmGetNextValue);
    else if (r == ecDBPending) v->pendingRead = kPendingValue;
    else PostPaint();
  } else if (r == ecDBPending) {
    v->pendingRead = kPendingValue;
  } else if (r == ecDBNoData && atStart) {
    // Nothing at the start: the read goes on with the values after it.
    v->pageState = psLiveForwards;
    v->PostCommand(v, kCommandEvent, cmGetNextValue);
  } else {
    PostPaint();
  }
}

// The same command drives both modes. In browse mode it counts only while the page is being read
// forwards, so a command still queued from an earlier state does nothing.
void CHistoryReading::OnGetNextValue() {
  if (v->chart.BrowseMode != 0) {
    if (v->pageState == psPageForwards) v->GetNextValue(v->chart.HistoryValues[0]);
    return;
  }
  if (v->historyMerger == nullptr) return;
  v->pageState = psLiveForwards;
  DWORD r = MergerNext(v->historyMerger, 0, v->chart.HistoryValues[0]);
  TranslateResult(false, r);
  LiveAnswer(r, false);
}

void CHistoryReading::OnGetPrevValue() {
  if (v->chart.BrowseMode != 0 && v->pageState == psPageBackwards) v->GetPrevValue(v->chart.HistoryValues[0]);
}

// --- Browse pages --------------------------------------------------------------------------

void CViewer::ReadPageInit(qk_def::CUTC time, DWORD kind, DWORD direction, DWORD) {
  CHistoryReading& h = reading;
  vchart::CTimeAxis& axis = chart.TimeAxis;
  // The kind is kept until FinishBrowse, which uses it to decide where the time cursor goes once
  // the page has been read.
  h.readStart = time;
  h.readKind = kind;
  h.readDirection = direction;
  // Ceil and floor place the window start in relation to browseOrigin; any other direction moves
  // the window to the given time itself.
  if (direction == rdCeil) axis.SetStartCeil(h.browseOrigin, time.JulianDate);
  else if (direction == rdFloor) axis.SetStartFloor(h.browseOrigin, time.JulianDate);
  else axis.MoveTo(time.JulianDate);
  // The requested time gives way to the start the axis settled on, so that the page read matches
  // the window shown.
  h.readStart = axis.Start;
  h.readEnd = axis.End;
  if (seriesBuffers != nullptr) {
    const CSeriesChangeLock change;
    seriesBuffers->ClearAllLeadIns();
    seriesBuffers->ResetAll();
  }
  // Nothing exists before the first value of the history, so the read does not start earlier.
  if (h.readStart.LessOrEqual(chart.Browse.FirstData)) h.readStart = chart.Browse.FirstData;
  ReadPage(chart.HistoryValues[0]);
}

void CViewer::ReadPage(qk_data::CMergerValueInfo& record) {
  if (historyMerger == nullptr) return;
  CHistoryReading& h = reading;
  // While the answer is pending this state stays, and OnFinishPending then calls ReadPage again
  // with the same readStart.
  pageState = psPageFirst;
  DWORD r = historyMerger->GetValueTime(h.Lock(), h.readStart, record);
  h.TranslateResult(false, r);
  if (r == qk_data::ecSuccess) {
    const double t = record.UTC.JulianDate;
    // The merger may answer with a value outside the page. Such a value only positions the reading
    // and is not stored.
    if (!(t < h.readStart.JulianDate) && !(t > h.readEnd.JulianDate)) StoreHistoryValue(false, record);
    pageState = psPageForwards;
    GetNextValue(record);
  } else if (r == qk_data::ecDBPending) {
    pendingRead = kPendingValue;
  } else if (r == qk_data::ecDBNoData) {
    // No value at the start is no reason to stop: the forward read goes on from the position
    // reached.
    pageState = psPageForwards;
    GetNextValue(record);
  } else {
    FinishBrowse();
  }
}

void CViewer::GetNextValue(qk_data::CMergerValueInfo& record) {
  if (historyMerger == nullptr) return;
  CHistoryReading& h = reading;
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  const double last = chart.Browse.LastData.JulianDate;
  // Ends the forward read and hands over to the edge values: the posted command reaches
  // OnEdgeCommand, which starts with the lead-in side.
  auto toEdges = [&](bool clearLeadIns) {
    pageState = psEdgesDue;
    if (clearLeadIns && seriesBuffers != nullptr) {
      const CSeriesChangeLock change;
      seriesBuffers->ClearAllLeadIns();
    }
    PostCommand(this, kCommandEvent, cmGetFirstValue);
  };
  pageState = psPageForwards;
  DWORD r = MergerNext(historyMerger, h.Lock(), record);
  h.TranslateResult(false, r);
  if (r == qk_data::ecDBPending) {
    pendingRead = kPendingValue;
    return;
  }
  if (r != qk_data::ecSuccess) {
    toEdges(false);
    return;
  }
  // The first value after the position already lies beyond the page, so there is nothing more to
  // store for it.
  if (record.UTC.JulianDate > axis.End.JulianDate || record.UTC.JulianDate > last) {
    toEdges(true);
    return;
  }
  int budget = kValuesPerCommand;
  for (;;) {
    const double t = record.UTC.JulianDate;
    // Values before the window are skipped, but they use up the budget like the others, so a long
    // run of them cannot hold up the event loop.
    if (!(t < axis.Start.JulianDate)) {
      if (t > last) {
        r = qk_data::ecDBNoData;
        break;
      }
      StoreHistoryValue(false, record);
      // Tested after storing, so the first value past the window end is kept as well. With an end
      // at 10:00 and values at 9:58, 9:59 and 10:03 within the history, all three are stored and
      // then the edges follow.
      if (t > axis.End.JulianDate || t > last) {
        r = qk_data::ecDBNoData;
        break;
      }
    }
    if (--budget == 0) {
      // From here r tells how the loop ended: success asks for another command, pending waits for
      // the database, and anything else moves on to the edges.
      r = qk_data::ecSuccess;
      break;
    }
    r = MergerNext(historyMerger, h.Lock(), record);
    h.TranslateResult(false, r);
    if (r != qk_data::ecSuccess) break;
  }
  if (r == qk_data::ecSuccess) PostCommand(this, kCommandEvent, cmGetNextValue);
  else if (r == qk_data::ecDBPending) pendingRead = kPendingValue;
  else toEdges(true);
}

void CViewer::GetPrevValue(qk_data::CMergerValueInfo& record) {
  if (historyMerger == nullptr) return;
  CHistoryReading& h = reading;
  // Copied before the merger overwrites the record. A step backwards that yields a later time than
  // this one ends the read, so the page cannot run in the wrong direction.
  const qk_def::CUTC start = record.UTC;
  pageState = psPageBackwards;
  DWORD r = MergerPrev(historyMerger, h.Lock(), record);
  h.TranslateResult(false, r);
  int budget = kValuesPerCommand;
  while (r == qk_data::ecSuccess) {
    if (record.UTC.JulianDate > start.JulianDate) {
      FinishBrowse();
      return;
    }
    // The value is stored before the comparison, so the very first value of the history is still
    // included. A refusal by StoreHistoryValue ends the page too.
    if (!StoreHistoryValue(false, record) || record.UTC.Equal(chart.Browse.FirstData)) {
      FinishBrowse();
      return;
    }
    if (--budget == 0) {
      PostCommand(this, kCommandEvent, cmGetPrevValue);
      return;
    }
    r = MergerPrev(historyMerger, h.Lock(), record);
    h.TranslateResult(false, r);
  }
  if (r == qk_data::ecDBPending) pendingRead = kPendingValue;
  else FinishBrowse();
}

// --- Edge values ---------------------------------------------------------------------------

bool CHistoryReading::GetDEListElem() {
  vi_deviewdl::CViewerSeriesList* list = v->chart.ViewerSeries();
  if (list == nullptr) {
    v->elementCursor = nullptr;
    return false;
  }
  // A null cursor stands before the first element and, after the last one, means the end. Another
  // call after that would start the list again, so the caller has to stop on false.
  v->elementCursor = v->elementCursor == nullptr ? list->first : v->elementCursor->next;
  return v->elementCursor != nullptr;
}

namespace {

qk_expr::CDataElement* CursorElement(const CViewer& v) {
  if (v.elementCursor == nullptr) return nullptr;
  return vi_deviewdl::ViewerSeriesOf(v.elementCursor)->Element;
}

// The two edges of a page: the value before the window start of each
// element (stored as its lead-in) and the value after the window end.
struct TEdge {
  // Passed to StoreHistoryValue, where it separates a lead-in from an ordinary value.
  bool leadIn;
  // The page states of one edge and the command that drives it. With them EdgeValue, EdgeStep and
  // OnEdgeCommand serve both sides with the same code; the two tables below fill them by position.
  DWORD valueState, stepState, positioningState, nextState, command;
};
constexpr TEdge kLeadInEdge = {true, psLeadInValue, psLeadInPrevious, psLeadInPositioning, psLeadInNext,
                               cmGetFirstValue};
constexpr TEdge kTrailEdge = {false, psTrailValue, psTrailNextValue, psTrailPositioning, psTrailNext,
                              cmGetLastValue};

}  // namespace

// Looks for the value of the current element just beyond the edge. It first asks for the value at
// the edge time, and if that one is not strictly outside the window, EdgeStep goes one value
// further. With a window start at 10:00 and a value at exactly 10:00, the step finds the earlier
// one, say 9:57.
void CHistoryReading::EdgeValue(bool leadIn) {
  if (v->historyMerger == nullptr) return;
  const TEdge& edge = leadIn ? kLeadInEdge : kTrailEdge;
  qk_data::CMergerValueInfo& record = v->chart.HistoryValues[0];
  const vchart::CTimeAxis& axis = v->chart.TimeAxis;
  const qk_def::CUTC& at = leadIn ? axis.Start : axis.End;
  v->pageState = edge.valueState;
  qk_expr::CDataElement* element = CursorElement(*v);
  DWORD r = ecDBNoData;
  if (element != nullptr) {
    r = v->historyMerger->GetSingleElementValueTime(Lock(), element, at, record);
    TranslateResult(true, r);
  }
  // After a failed read the record may still hold an older value, so this counts only together
  // with ecSuccess below.
  const bool outside = leadIn ? record.UTC.JulianDate < at.JulianDate : record.UTC.JulianDate > at.JulianDate;
  if (element != nullptr && r == ecSuccess && outside) {
    v->StoreHistoryValue(edge.leadIn, record);
  } else if (element != nullptr && (r == ecSuccess || r == ecDBNoData)) {
    EdgeStep(leadIn);
    return;
  } else if (r == ecDBPending) {
    // The state remains edge.valueState, so OnFinishPending repeats the whole request for the same
    // element.
    v->pendingRead = kPendingValue;
    return;
  }
  // Reached after a stored value, an error or a missing element: one element that fails does not
  // stop the others. Each element takes its own command, so other events get their turn in
  // between.
  v->pageState = edge.nextState;
  v->PostCommand(v, kCommandEvent, edge.command);
}

void CHistoryReading::EdgeStep(bool leadIn) {
  if (v->historyMerger == nullptr) return;
  const TEdge& edge = leadIn ? kLeadInEdge : kTrailEdge;
  qk_data::CMergerValueInfo& record = v->chart.HistoryValues[0];
  v->pageState = edge.stepState;
  qk_expr::CDataElement* element = CursorElement(*v);
  DWORD r = ecDBNoData;
  if (element != nullptr)
    r = leadIn ? v->historyMerger->GetSingleElementPrevValue(Lock(), element, record)
               : v->historyMerger->GetSingleElementNextValue(Lock(), element, record);
  TranslateResult(true, r);
  if (r == ecSuccess) v->StoreHistoryValue(edge.leadIn, record);
  if (r == ecDBPending) {
    v->pageState = edge.positioningState;
    v->pendingRead = kPendingValue;
    return;
  }
  v->pageState = edge.nextState;
  v->PostCommand(v, kCommandEvent, edge.command);
}

void CHistoryReading::StartEdges() {
  v->pageState = psEdgesDue;
  v->PostCommand(v, kCommandEvent, cmGetLastValue);
}

void CHistoryReading::AfterEdge(bool leadIn) {
  const CDataViewerChart& c = v->chart;
  // The trailing side follows the lead-in side only if the history goes on after the window end;
  // otherwise the page is complete.
  if (leadIn && c.TimeAxis.End.Less(c.Browse.LastData)) StartEdges();
  else v->FinishBrowse();
}

// Runs the edge reading as a state machine: position the merger at the edge, then take the
// elements one after another. A command that arrives in a state belonging to neither step is
// ignored.
void CHistoryReading::OnEdgeCommand(bool leadIn) {
  CDataViewerChart& c = v->chart;
  const bool active = leadIn ? (c.FlagWord & kFlagWindowHeld) != 0 : c.BrowseMode != 0;
  if (!active || v->historyMerger == nullptr) return;
  const TEdge& edge = leadIn ? kLeadInEdge : kTrailEdge;
  const vchart::CTimeAxis& axis = c.TimeAxis;
  const DWORD state = v->pageState;
  if (state == psEdgesDue) {
    // Nothing lies beyond this edge of the page: the other edge, or the end.
    const bool beyond = leadIn ? axis.Start.Greater(c.Browse.FirstData) : axis.End.Less(c.Browse.LastData);
    if (!beyond) {
      // The state stays psEdgesDue, which is what the other command needs to begin with the
      // trailing edge.
      if (leadIn) v->PostCommand(v, kCommandEvent, cmGetLastValue);
      else v->FinishBrowse();
      return;
    }
    // Puts the cursor before the first element, so that GetDEListElem starts at the head of the
    // list.
    v->elementCursor = nullptr;
    // Positions the merger at the edge time. Only the result code counts here; the value itself is
    // not stored.
    DWORD r = ValueAt(leadIn ? axis.Start : axis.End);
    TranslateResult(false, r);
    if (r == ecSuccess || r == ecDBNoData) {
      v->pageState = edge.nextState;
      v->PostCommand(v, kCommandEvent, edge.command);
    } else if (r == ecDBPending) {
      v->pendingRead = kPendingValue;
      // Makes OnFinishPending call EdgePositioned, which asks for the same time again once the
      // answer has arrived.
      v->pageState = edge.positioningState;
    } else {
      AfterEdge(leadIn);
    }
  } else if (state == edge.nextState) {
    if (GetDEListElem()) EdgeValue(leadIn);
    else AfterEdge(leadIn);
  } else if (state == edge.valueState) {
    EdgeValue(leadIn);
  } else if (state == edge.stepState) {
    EdgeStep(leadIn);
  }
}

void CHistoryReading::OnGetFirstValue() { OnEdgeCommand(true); }

void CHistoryReading::OnGetLastValue() { OnEdgeCommand(false); }

void CHistoryReading::EdgePositioned(bool leadIn) {
  if (v->historyMerger == nullptr) return;
  const TEdge& edge = leadIn ? kLeadInEdge : kTrailEdge;
  const vchart::CTimeAxis& axis = v->chart.TimeAxis;
  DWORD r = ValueAt(leadIn ? axis.Start : axis.End);
  TranslateResult(false, r);
  if (r == ecSuccess) {
    v->pageState = edge.nextState;
    v->PostCommand(v, kCommandEvent, edge.command);
  } else {
    AfterEdge(leadIn);
  }
}

// The database answer does not carry the value to this point. The page state tells which request
// was waiting, and that request is made again.
void CHistoryReading::OnFinishPending() {
  CDataViewerChart& c = v->chart;
  qk_data::CMergerValueInfo& record = c.HistoryValues[0];
  switch (v->pageState) {
    case psRangeAwaited:
      // StartDENotifying has already stored the range. If browse mode was left in the meantime,
      // the window is no longer held and the answer is dropped.
      if ((c.FlagWord & kFlagWindowHeld) != 0) RangeFound();
      return;
    case psPageFirst: v->ReadPage(record); return;
    case psPageForwards: v->GetNextValue(record); return;
    case psPageBackwards: v->GetPrevValue(record); return;
    case psLeadInValue: EdgeValue(true); return;
    case psLeadInPrevious: EdgeStep(true); return;
    case psTrailValue: EdgeValue(false); return;
    case psTrailNextValue: EdgeStep(false); return;
    case psLeadInPositioning: EdgePositioned(true); return;
    case psTrailPositioning: EdgePositioned(false); return;
    case psLiveForwards: {
      if (v->historyMerger == nullptr) return;
      v->pageState = psLiveForwards;
      DWORD r = MergerNext(v->historyMerger, 0, record);
      TranslateResult(false, r);
      // A value later than readEnd ends the live read in the same way as no data: it is not stored
      // and the chart is painted.
      if (r == ecSuccess && !record.UTC.Greater(readEnd)) {
        v->StoreHistoryValue(false, record);
        v->PostCommand(v, kCommandEvent, cmGetNextValue);
      } else if (r == ecDBPending) {
        v->pendingRead = kPendingValue;
      } else {
        PostPaint();
      }
      return;
    }
    case psLiveStarted: {
      if (v->historyMerger == nullptr) return;
      DWORD r = v->historyMerger->GetValueTime(0, readStart, record);
      TranslateResult(false, r);
      if (r == ecSuccess) {
        v->pageState = psLiveForwards;
        if (!record.UTC.Greater(readEnd)) {
          v->StoreHistoryValue(false, record);
          v->PostCommand(v, kCommandEvent, cmGetNextValue);
        } else {
          PostPaint();
        }
      } else if (r == ecDBPending) {
        v->pendingRead = kPendingValue;
      } else if (r == ecDBNoData) {
        v->pageState = psLiveForwards;
        v->PostCommand(v, kCommandEvent, cmGetNextValue);
      } else {
        PostPaint();
      }
      return;
    }
    default: return;
  }
}

void CHistoryReading::RangeFound() {
  SetRangeWindow();
  WindowToRangeEnd();
  v->BrowseToEnd();
}

// --- Answers of the history database ------------------------------------------------------

void CViewer::StartDENotifying(DWORD kind, bool flag, void* data) {
  if (!flag || data == nullptr) return;
  const auto* n = static_cast<const qk_data::TMergerNotifyRecord*>(data);
  const DWORD result = n->Result;
  if (kind != pendingRead) {
    // The answer of a read this viewer no longer waits for.
    if (CHistoryReading::IsError(result)) ShowDBError();
    return;
  }
  if (result == qk_data::ecSuccess || result == qk_data::ecSuccessAndError) {
    // The range is copied now because the record belongs to the caller, while cmFinishPending is
    // handled later from the queue.
    if (pendingRead == kPendingRange) {
      chart.Browse.FirstData = n->From;
      chart.Browse.LastData = n->To;
    }
    // Cleared before the read resumes; the resumed step sets it again if it has to wait once more.
    pendingRead = kPendingNone;
    PostCommand(this, kCommandEvent, cmFinishPending);
  } else if (result == qk_data::ecDBNoData || result == qk_data::ecDBNoDataAndError) {
    pendingRead = kPendingNone;
    if (chart.BrowseMode == 0) {
      if (kind == kPendingRange) reading.PostPaint();
      else PostCommand(this, kCommandEvent, cmFinishPending);
    } else if (pageState == psLeadInPositioning || pageState == psTrailPositioning) {
      PostCommand(this, kCommandEvent, cmFinishPending);
    } else {
      // No data ends the page's value read, but the edges are still looked up, beginning with the
      // lead-in side.
      pageState = psEdgesDue;
      PostCommand(this, kCommandEvent, cmGetFirstValue);
    }
  } else {
    pendingRead = kPendingNone;
    ShowDBError();
    reading.PostPaint();
  }
}

// --- Browse mode ---------------------------------------------------------------------------

void CViewer::FinishBrowse() {
  const vchart::CTimeAxis& axis = chart.TimeAxis;
  double t = 0;
  if (seriesBuffers != nullptr) {
    // Places the cursor according to the kind of read that has ended. If the buffers hold no
    // suitable time, it stays where it was, except for rkPrevSample, which puts it 1 ms before the
    // window start.
    switch (reading.readKind) {
      case rkEarliest:
        if (seriesBuffers->EarliestFirstTime(t)) timeCursor = t;
        break;
      case rkLatest:
        if (seriesBuffers->LatestTimeUpTo(axis.End.JulianDate, t)) timeCursor = t;
        break;
      case rkNextSample:
        // The search starts 1 ms after the cursor, as otherwise the sample under the cursor would
        // be found again.
        if (seriesBuffers->EarliestTimeFrom(JDPlusMs(timeCursor, 1), t)) timeCursor = t;
        break;
      case rkPrevSample:
        timeCursor = seriesBuffers->LatestTimeUpTo(JDPlusMs(timeCursor, -1), t) ? t
                                                                                 : JDPlusMs(axis.Start.JulianDate, -1);
        break;
      default: break;
    }
  }
  // BrowseOn clears this bit, so the first finished page builds the browse layout and later pages
  // only move the cursor.
  if ((browseSetup & kBrowseViewBuilt) != 0) {
    qk_def::CUTC stamp;
    stamp.JulianDate = timeCursor;
    if (seriesBuffers != nullptr) {
      timeCursorX = seriesBuffers->TimeToX(stamp);
      if (chart.BrowseMode != 0)
        for (INT i = 0; i < seriesBuffers->count; ++i) seriesBuffers->Seek(i, timeCursor, kSeekAtOrAfter);
    }
    // Comes after the seeks above, which move each series to the new cursor time.
    reading.UpdateCursorValues();
    InvalidateView();
  } else {
    BrowseLayout(true);
    reading.UpdateCursorValues();
    InvalidateView();
    browseSetup |= kBrowseViewBuilt;
  }
  // The busy pointer of the read goes in either case: the application's
  // pointer here stays until it is set again.
  vgr::SetStockMouse(vgr::smArrow);
  // From now on leftover page commands match no state and have no effect.
  pageState = psIdle;
  chart.RunState = kCommandIdle;
}

void CViewer::BrowseOn() {
  if (historyMerger == nullptr || chart.BrowseMode != 0) return;
  const CSeriesChangeLock change;
  // The state must be set before cmUpdate is handled, since OnUpdate asks for the range only in
  // this state.
  pageState = psRangeAwaited;
  browseSetup = 0;
  chart.Browse.FirstData.JulianDate = kUnknownFirst;
  chart.Browse.FirstData.Sequence = 0;
  chart.Browse.LastData.JulianDate = kUnknownLast;
  chart.Browse.LastData.Sequence = 0;
  chart.BrowseMode = 1;
  chart.FlagWord |= kFlagWindowHeld;
  // Reads in browse mode pass this lock to the merger, live reads pass 0. BrowseOff has to give it
  // back with Unlock.
  reading.mergerLock = historyMerger->Lock();
  if (seriesBuffers != nullptr) seriesBuffers->ClearAllLeadIns();
  PostCommand(this, kCommandEvent, cmUpdate);
}

void CViewer::BrowseOff() {
  if (historyMerger == nullptr || chart.BrowseMode == 0) return;
  const CSeriesChangeLock change;
  // The notice belongs to browse mode, so it is closed and freed with it.
  if (errorBox != nullptr) {
    errorBox->Done();
    delete errorBox;
    errorBox = nullptr;
  }
  BrowseLayout(false);
  MoveToNow();
  // Unlock needs the stored value, so it is reset only afterwards.
  historyMerger->Unlock(reading.mergerLock);
  reading.mergerLock = 0;
  // No page read goes on once the window follows the present again.
  pageState = psIdle;
  // An answer that still arrives no longer matches the awaited kind, so StartDENotifying reports
  // at most its error and resumes nothing.
  pendingRead = kPendingNone;
  chart.BrowseMode = 0;
  chart.FlagWord &= ~kFlagWindowHeld;
  vgr::SetStockMouse(vgr::smArrow);
}

void CViewer::BrowseToggle() {
  if (chart.BrowseMode != 0) BrowseOff();
  else BrowseOn();
}

void CViewer::ShowDBError() {
  // The flag is set in both modes. The box appears only while browsing, and one at a time, so
  // repeated errors do not pile up windows.
  dbConnectionLost = 1;
  if (chart.BrowseMode == 0 || errorBox != nullptr) return;
  char name[64] = {};
  rtbase::StrCopyCut(name, Name.Text, sizeof Name.Text);
  auto* box = new CNoticeBox;
  box->Init(kErrorCaption, name, kLostConnection, kBrowseEnds, true, this);
  box->Options |= kNoticeOption;
  // Keeps the pointer so that BrowseOff can free the box and further errors see that one is
  // already open.
  errorBox = box;
  if (view::PBackground != nullptr) view::PBackground->RegisterFirst(box);
  box->Show();
}

}  // namespace vi_deview3d
