// The alarm viewer's history reading (vi_alarmview/viewer.h): browsing on
// and off, the merger's set-up, the range query, the record-by-record
// read loops whose every step is a posted command, paging, the merger's
// result codes and late answers, and the loading and connection-lost
// notices.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dbgcon/dbgcon.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_net/utc.h"
#include "qk_serv/run_messages.h"
#include "vchart/label.h"
#include "vchtool/chtool.h"
#include "vi_alarmview/frame.h"
#include "vi_alarmview/viewer.h"
#include "vi_dlg/names.h"
#include "views/vgr.h"
#include "views/vtool.h"

namespace vi_alarmview {

// The built-in notice texts. RunText hands them to the message scanner together with a key when a
// label is made, while the log message in ShowConnectionLost uses _ConnectionLost as it stands
// here.
const char* const _ConnectionLost = "Chyba databáze - ztráta spojení"_cz;
const char* const _DataReading = "Načítání dat ..."_cz;

namespace {

using namespace vi_aldlg;

// The section and keys under which RunText asks for the notice texts. The section must stay a char
// array, because RunText takes its length with sizeof.
constexpr char kNoticeSection[] = "data_viewer";
constexpr char kKeyConnectionLost[] = "_ConnectionLost";
constexpr char kKeyDataReading[] = "_DataReading";
constexpr DWORD kBlinkMs = 1000;
constexpr DWORD kLogKind = 1;

void DebugLine(const char* what, const char* text) {
  dbgcon::WriteStr(what);
  dbgcon::WriteStr(text);
  dbgcon::WriteLn();
}

// Prints a time with eight decimals. The value counts days, so the last decimal is 0.00000001 day,
// a little under one millisecond; fewer decimals would make neighbouring records look equal in the
// trace.
void DebugJD(const char* what, double a) {
  char text[64];
  std::snprintf(text, sizeof text, "%.8f", a);
  DebugLine(what, text);
}

void DebugRange(const char* what, double a, double b) {
  char text[96];
  std::snprintf(text, sizeof text, "%.8f, %.8f", a, b);
  DebugLine(what, text);
}

// The maker that MakeMerger calls. Null stands for the plain qk_data::CHistoricalValueMerger.
TMergerMaker gMergerMaker = nullptr;

// Asks the scanner for a text by key. The section has to be set first, since the key is looked up
// in the scanner's current one. Lengths go in as the index of the last character: "data_viewer"
// has 11 characters, sizeof gives 12 with the terminator, and 10 is passed. Neither key nor text
// may therefore be empty, or the unsigned length would wrap.
std::string RunText(const char* key, const char* text) {
  qk_main::RunMsgScanner.Scanner.SetSection(DWORD(sizeof kNoticeSection - 2), kNoticeSection);
  return qk_main::RunMsgScanner.GetKeyPMsg(DWORD(std::strlen(key)) - 1, key, DWORD(std::strlen(text)) - 1, text);
}

}  // namespace

// Returns the previous maker so that a caller can put it back afterwards. The change concerns
// mergers made from then on; one that is already open stays in use.
TMergerMaker SetMergerMaker(TMergerMaker maker) {
  TMergerMaker previous = gMergerMaker;
  gMergerMaker = maker;
  return previous;
}

// The caller owns the result. CloseHistory ends it with Done and delete, so a maker has to return
// an object created with new.
qk_data::CHistoricalValueMerger* CAlarmViewer::MakeMerger() {
  return gMergerMaker != nullptr ? gMergerMaker() : new qk_data::CHistoricalValueMerger;
}

// --- Results and notices ----------------------------------------------------------------------

double CAlarmViewer::NowJD() const {
  // Prefers the engine's step time, so that the times taken here agree with the step being run.
  // The system clock serves when there is no engine or its step time is not yet positive.
  return PCompiler != nullptr && PCompiler->StepJD > 0 ? PCompiler->StepJD : qk_def::GetCurrentJD();
}

// Shows or hides the connection notice and reduces the combined "AndError" codes to their plain
// form, in place. Callers pass every direct merger result through here first and then need to
// compare only with success, no data and pending. For example, ecDBPendingAndError shows the
// notice and comes back as ecDBPending, so the read waits as usual.
void CAlarmViewer::TranslateResult(DWORD& code) {
  switch (code) {
    case qk_data::ecSuccess:
    case qk_data::ecDBNoData:
    case qk_data::ecDBPending: HideConnectionLost(); break;
    case qk_data::ecSuccessAndError:
      ShowConnectionLost();
      code = qk_data::ecSuccess;
      break;
    case qk_data::ecDBNoDataAndError:
      ShowConnectionLost();
      code = qk_data::ecDBNoData;
      break;
    case qk_data::ecDBPendingAndError:
      ShowConnectionLost();
      code = qk_data::ecDBPending;
      break;
    // A timeout says nothing certain about the connection, so the notice stays as it was, shown or
    // hidden.
    case qk_data::ecDBTimeOut: break;
    // Other codes keep their value, and the callers treat them as a failed read.
    default: ShowConnectionLost(); break;
  }
}

// Reports a lost connection in the log and as a label at the top of the history pane. It may be
// called for each failing step: while LostNotice exists, further calls return before logging, so
// one outage gives one log line until HideConnectionLost has run.
void CAlarmViewer::ShowConnectionLost() {
  // Zero-filled, so an empty first character later means that no element name was found and the
  // message goes out without its prefix.
  char name[256] = {};
  qk_expr::CDataElement* e = Record().PDataElement;
  if (e != nullptr) e->GetLongId(sizeof name - 1, name);
  const std::string notice = RunText(kKeyConnectionLost, _ConnectionLost);
  const std::string message = name[0] != 0 ? std::string(name) + ": " + _ConnectionLost : std::string(_ConnectionLost);
  // A print copy gets no label. It logs the message, records the failed state and posts the
  // command that reports the failure.
  if (IsPrintCopy()) {
    AddLogMessage(kLogKind, true, DWORD(message.size()) - 1, message.c_str());
    Model.HistoryState[0] = kCmdReadFailed;
    PostCommand(this, vcore::evBroadcast, kCmdReadFailed);
    return;
  }
  if (!Browsing() || LostNotice != nullptr || LowerFrame == nullptr) return;
  AddLogMessage(kLogKind, true, DWORD(message.size()) - 1, message.c_str());
  HideLoading();
  // Runs for as long as the label exists; HideConnectionLost forgets it again.
  view::RegisterTimer(this, kBlinkMs);
  LostNotice = new vchart::CLabelView;
  LostNotice->SetText(DWORD(notice.size()), notice.c_str());
  LowerFrame->RegisterFirst(LostNotice);
  // The label's size is read only after its text is set and it is registered in the frame. It is
  // then centred across the frame's top: a frame 400 wide and a label 100 wide give x = 150, and a
  // label wider than the frame starts at 0.
  const view::TRect r = LostNotice->Rect;
  LostNotice->NewRect(view::TRect{std::max(0, (LowerFrame->Rect.w - r.w) / 2), 0, r.w, r.h});
  LostNotice->InvalidateView();
}

void CAlarmViewer::HideConnectionLost() {
  if (LostNotice == nullptr) return;
  view::ForgetTimer(this);
  vchart::CLabelView* n = LostNotice;
  // The member is cleared before the label is ended, so code that runs during Done already finds
  // no notice.
  LostNotice = nullptr;
  n->Done();
  delete n;
  if (LowerFrame != nullptr) LowerFrame->InvalidateView();
}

// Can be called repeatedly, since an existing label makes it return at once. The read steps rely
// on this and call it without checking. The label is centred both ways in the history frame.
void CAlarmViewer::ShowLoading() {
  if (IsPrintCopy() || LoadingNotice != nullptr || !Browsing() || LowerFrame == nullptr) return;
  const std::string text = RunText(kKeyDataReading, _DataReading);
  LoadingNotice = new vchart::CLabelView;
  LoadingNotice->SetText(DWORD(text.size()), text.c_str());
  LowerFrame->RegisterFirst(LoadingNotice);
  const view::TRect r = LoadingNotice->Rect;
  LoadingNotice->NewRect(view::TRect{std::max(0, (LowerFrame->Rect.w - r.w) / 2),
                                     std::max(0, (LowerFrame->Rect.h - r.h) / 2), r.w, r.h});
  LoadingNotice->InvalidateView();
}

void CAlarmViewer::HideLoading() {
  if (LoadingNotice == nullptr) return;
  vchart::CLabelView* n = LoadingNotice;
  // Cleared before Done for the same reason as in HideConnectionLost.
  LoadingNotice = nullptr;
  n->Done();
  delete n;
  if (LowerFrame != nullptr) LowerFrame->InvalidateView();
}

// --- Browsing ---------------------------------------------------------------------------------

void CAlarmViewer::ToggleBrowsing() {
  // Switching off closes the merger and hides the pane; switching on only prepares the state and
  // lets OpenHistory post the first query, so the records arrive after this method has returned.
  if (Browsing()) {
    HideConnectionLost();
    // Keeps the time at which this browsing was opened, with the present moment as the lower
    // limit, before the history is closed.
    Model.RequestTime = Model.BrowseStart;
    Model.LowerLimit = qk_def::CUTC{NowJD(), qk_def::kNoSequence};
    CloseHistory();
    SetViewsVisibility(true, false);
    Model.Browsing = 0;
    if (ToolBar != nullptr) ToolBar->Uncheck(kCmdBrowse);
    vgr::SetStockMouse(vgr::smArrow);
    if (UpperFrame != nullptr) FocusPane(UpperFrame);
    Model.Content &= ~kContentHistory;
    HideLoading();
  } else {
    Model.Content |= kContentHistory;
    // Set before the history opens, so that the paging methods, which require poNone, refuse to
    // run until the first page has been read.
    PendingOperation = poRange;
    if (ToolBar != nullptr) ToolBar->Check(kCmdBrowse);
    vgr::SetStockMouse(vgr::smBusy);
    OpenHistory();
  }
  UpdateToolStates();
  Model.HistoryState[0] = Model.HistoryState[1] = kHistoryIdle;
}

// Sets up the merger, resets the read state and posts the range query. The records follow through
// RangeQuery, RangeKnown and GoLast. A merger that still exists is reused after its group elements
// are forgotten; otherwise registering them again would come on top of the old ones.
bool CAlarmViewer::OpenHistory() {
  // Takes effect when browsing is already on, as in a restart. On a first opening it does nothing
  // yet, and the call after Model.Browsing is set shows the label.
  ShowLoading();
  if (Merger != nullptr)
    Model.ForgetGroupElements(Merger);
  else
    Merger = MakeMerger();
  // The table type decides which kind of alarm events the merger delivers, so a change of type
  // needs a reopened history.
  Merger->Init(this, Model.TableType == kTableAggregate ? qk_data::hvkAlarmEvents2 : qk_data::hvkAlarmEvents);
  Model.RegisterGroupElements(Merger, false);
  // The handle goes into each later merger call and is given back in CloseHistory.
  ReadHandle = Merger->Lock();
  Model.BrowseStart = qk_def::CUTC{NowJD(), 0};
  Model.Browsing = 1;
  ShowLoading();
  SetViewsVisibility(true, true);
  if (LowerSplitter != nullptr) LowerSplitter->KeepRatio = false;
  Model.ShownStart = qk_def::CUTC{0.0, 0};
  Model.ShownEnd = qk_def::CUTC{0.0, 0};
  // With no flags set, the next ReadFinished knows that it ends the first read of this opening and
  // takes the range limits from what was loaded.
  ReadState = 0;
  PostCommand(this, vcore::evBroadcast, kCmdRangeQuery);
  return true;
}

// Can be called when nothing is open, as Stop and Done do: without a merger it only clears the
// rows. The handle is unlocked before the merger is ended and deleted.
bool CAlarmViewer::CloseHistory() {
  if (Merger != nullptr) {
    Merger->Unlock(ReadHandle);
    Merger->Done();
    delete Merger;
    Merger = nullptr;
    // StartDENotifying compares with this value to drop answers that arrive after the history was
    // closed.
    ReadHandle = kNoReadHandle;
  }
  if (LowerFrame != nullptr && LowerFrame->Table != nullptr) LowerFrame->Table->ClearRows();
  return true;
}

void CAlarmViewer::SetViewsVisibility(bool alarms, bool history) {
  if (MainSplitter != nullptr) MainSplitter->SetShown(alarms, history);
}

// Resolves the name through the engine. An unknown name skips only the forgetting; the tree is
// still refreshed, and the history closed and opened again.
void CAlarmViewer::ForgetElement(const char* name) {
  qk_expr::CDataElement* element = vi_dlg::IdentifyElement(PCompiler, name);
  if (element != nullptr && Merger != nullptr) Merger->ForgetDataElement(element, 0);
  RefreshTree(LowerTree);
  CloseHistory();
  OpenHistory();
}

// Reopens the history only if a read has finished since the last opening and none is running.
// Otherwise it returns false and changes nothing.
bool CAlarmViewer::RestartHistory() {
  if (!Browsing() || (ReadState & kReadStateRead) == 0 || (ReadState & kReadStateBusy) != 0) return false;
  CloseHistory();
  return OpenHistory();
}

// --- The range and the reads ------------------------------------------------------------------

void CAlarmViewer::RangeQuery() {
  if (Merger == nullptr) {
    ToggleBrowsing();
    return;
  }
  PendingOperation = poRange;
  // On success the record carries the range itself: PrevUTC is its start and NextUTC its end.
  DWORD code = Merger->GetRangeOfValues(ReadHandle, Record());
  TranslateResult(code);
  if (code == qk_data::ecDBPending) {
    // The answer will come through StartDENotifying, which accepts it only if its kind matches
    // this one.
    AwaitedKind = akRange;
    return;
  }
  if (code == qk_data::ecSuccess) {
    Model.RangeStart = Record().PrevUTC;
    Model.RangeEnd = Record().NextUTC;
    DebugRange("#  GetRangeOfValues 1: ", Model.RangeStart.JulianDate, Model.RangeEnd.JulianDate);
    RangeKnown();
    return;
  }
  // No data or a failure. A print copy has nothing to print and asks its owner to close it; the
  // viewer goes through ReadFinished, which also takes away the loading label and the busy cursor
  // and frees the paging methods.
  if (IsPrintCopy())
    SendToOwner(kCmdClosePrintCopy);
  else
    ReadFinished();
  Model.HistoryState[0] = kHistoryIdle;
}

// Both ways to a range meet here, the immediate one from RangeQuery and the late one through
// ContinueRead. Browsing begins with the newest page, printing with the first record.
void CAlarmViewer::RangeKnown() {
  if (IsPrintCopy()) {
    if (!PreparePrintRange())
      SendToOwner(kCmdClosePrintCopy);
    else
      PostCommand(this, vcore::evBroadcast, kCmdPrintFirst);
    return;
  }
  if (Browsing()) GoLast();
}

// Only notes what is to be read and resets the frame's counter; the caller starts the read.
// ReadFinished later uses kind to place the window and the cursor, and compares ReadCount with
// RequestedCount to see whether the history ran out.
void CAlarmViewer::StartRead(const qk_def::CUTC& time, DWORD kind, DWORD direction, INT count) {
  Model.RequestTime = time;
  RequestKind = kind;
  Direction = direction;
  if (LowerFrame != nullptr) {
    LowerFrame->RequestedCount = count;
    LowerFrame->ReadCount = 0;
    LowerFrame->Forward = direction == kForward;
  }
}

// Gives 0 without a table, so read sizes derived from it are 0 as well.
INT CAlarmViewer::HistoryCapacity() const {
  return LowerFrame != nullptr && LowerFrame->Table != nullptr ? LowerFrame->Table->Capacity : 0;
}

// Shows the newest records. If they are already loaded it only scrolls; otherwise it clears the
// table and reads backward from the range's end. A check for poNone like the one in GoFirst would
// block the call from RangeKnown, which comes while poRange is still set.
void CAlarmViewer::GoLast() {
  CAlarmSheet* t = LowerFrame != nullptr ? LowerFrame->Table : nullptr;
  if (t == nullptr) return;
  qk_def::CUTC last;
  t->GetLastTime(last);
  if (t->IsEmpty() || last.Less(Model.RangeEnd)) {
    PendingOperation = poAtTime;
    t->ClearRows();
    StartRead(Model.RangeEnd, rkNewestPage, kBackward, HistoryCapacity());
    vgr::SetStockMouse(vgr::smBusy);
    ReadAtTime();
    return;
  }
  const INT f = t->WindowStart(), r = t->PageRows(), n = t->Count;
  // The newest record is the last row in ascending order and row 0 in descending order. With 120
  // rows and 20 on a page, the window goes to 100 or to 0. With fewer rows than a page, n - r is
  // negative and nothing scrolls.
  if (Model.SortOrder == kSortAscending ? f < n - r : f != 0) {
    t->SetWindowStart(Model.SortOrder == kSortAscending ? n - r : 0);
    t->InvalidateView();
  }
  SetCursorAfterScroll(2);
  LowerFrame->UpdateCursor();
}

// The counterpart of GoLast: reads forward from the range's start if the oldest record is not
// loaded, and refuses while another operation is pending.
void CAlarmViewer::GoFirst() {
  CAlarmSheet* t = LowerFrame != nullptr ? LowerFrame->Table : nullptr;
  if (t == nullptr || PendingOperation != poNone) return;
  qk_def::CUTC first;
  t->GetFirstTime(first);
  if (t->IsEmpty() || first.Greater(Model.RangeStart)) {
    t->ClearRows();
    StartRead(Model.RangeStart, rkOldestPage, kForward, HistoryCapacity());
    ReadAtTime();
    return;
  }
  const INT f = t->WindowStart(), r = t->PageRows(), n = t->Count;
  // Here the descending order needs the bottom of the table, since its oldest record is the last
  // row.
  if (Model.SortOrder == kSortDescending ? f < n - r : f != 0) {
    t->SetWindowStart(Model.SortOrder == kSortDescending ? n - r : 0);
    t->InvalidateView();
  }
  SetCursorAfterScroll(1);
  LowerFrame->UpdateCursor();
}

// The kind is 1 for a jump to the oldest end and 2 for the newest. CursorRow counts from 1 within
// the window: 120 rows with the window at 100 give row 20 for kind 2 in ascending order, and an
// empty table gives 1.
void CAlarmViewer::SetCursorAfterScroll(DWORD kind) {
  CAlarmSheet* t = LowerFrame != nullptr ? LowerFrame->Table : nullptr;
  if (t == nullptr) return;
  // End in ascending order puts the cursor on the newest record at the
  // window's bottom; every other case on the window's first row (Home in
  // descending order too, where the oldest record is at the bottom).
  if (kind == 2 && Model.SortOrder != kSortDescending)
    LowerFrame->CursorRow = std::max(1, t->Count - t->WindowStart());
  else
    LowerFrame->CursorRow = 1;
}

// Moves towards older records. While some are still unloaded it requests half a table of them, for
// example 100 with a capacity of 200; once the start of the range is loaded it moves the window
// straight to the oldest rows.
void CAlarmViewer::PageUp() {
  CAlarmSheet* t = LowerFrame != nullptr ? LowerFrame->Table : nullptr;
  if (t == nullptr || PendingOperation != poNone) return;
  qk_def::CUTC first;
  t->GetFirstTime(first);
  // Older records wait before the first one shown for as long as it is
  // after the range's start (also once a read has reached that start).
  if (!t->IsEmpty() && first.Greater(Model.RangeStart)) {
    RequestPage(first, rkHalfOlder, kBackward, HistoryCapacity() / 2);
    return;
  }
  const INT f = t->WindowStart(), r = t->PageRows(), n = t->Count;
  if (Model.SortOrder == kSortAscending ? f != 0 : f < n - r) {
    t->SetWindowStart(Model.SortOrder == kSortAscending ? 0 : n - r);
    t->InvalidateView();
  }
}

// The mirror of PageUp towards newer records, measured against the range's end.
void CAlarmViewer::PageDown() {
  CAlarmSheet* t = LowerFrame != nullptr ? LowerFrame->Table : nullptr;
  if (t == nullptr || PendingOperation != poNone) return;
  qk_def::CUTC last;
  t->GetLastTime(last);
  if (!t->IsEmpty() && last.Less(Model.RangeEnd)) {
    RequestPage(last, rkHalfNewer, kForward, HistoryCapacity() / 2);
    return;
  }
  const INT f = t->WindowStart(), r = t->PageRows(), n = t->Count;
  if (Model.SortOrder == kSortAscending ? f < n - r : f != 0) {
    t->SetWindowStart(Model.SortOrder == kSortAscending ? n - r : 0);
    t->InvalidateView();
  }
}

// Only loads older records for a step past the oldest loaded one. It differs from PageUp in the
// request kind, which makes ReadFinished place the window differently, and does nothing once the
// range's start is loaded.
void CAlarmViewer::RowUp() {
  CAlarmSheet* t = LowerFrame != nullptr ? LowerFrame->Table : nullptr;
  if (t == nullptr || PendingOperation != poNone) return;
  qk_def::CUTC first;
  t->GetFirstTime(first);
  if (!t->IsEmpty() && first.Greater(Model.RangeStart))
    RequestPage(first, rkStepOlder, kBackward, HistoryCapacity() / 2);
}

void CAlarmViewer::RowDown() {
  CAlarmSheet* t = LowerFrame != nullptr ? LowerFrame->Table : nullptr;
  if (t == nullptr || PendingOperation != poNone) return;
  qk_def::CUTC last;
  t->GetLastTime(last);
  if (!t->IsEmpty() && last.Less(Model.RangeEnd)) RequestPage(last, rkStepNewer, kForward, HistoryCapacity() / 2);
}

// Stores the request and posts kCmdPageRead. The time is only noted: PageRead continues from the
// merger position kept in the record's SequentialState, not from RequestTime.
void CAlarmViewer::RequestPage(const qk_def::CUTC& time, DWORD kind, DWORD direction, INT count) {
  if (PendingOperation != poNone) return;
  vgr::SetStockMouse(vgr::smBusy);
  StartRead(time, kind, direction, count);
  PostCommand(this, vcore::evBroadcast, kCmdPageRead);
}

// Continues reading beyond one end of the table. The merger stands where the last read stopped,
// the oldest end if kReadStateBackward is set and the newest end otherwise. Reading on in the same
// direction can start at once; for the other direction the position must first cross the loaded
// records.
void CAlarmViewer::PageRead() {
  if (Merger == nullptr) return;
  const bool atOldest = (ReadState & kReadStateBackward) != 0;
  // With a full table of 200, standing on the oldest record, 199 steps forward reach the newest
  // one, and the next read returns the first record not yet loaded.
  const DWORD skip = DWORD(std::max(0, HistoryCapacity() - 1));
  auto skipOver = [&](bool forward) {
    // Set before the merger call, so that after a pending answer ContinueRead resumes with the
    // plain reads in this direction and does not skip a second time.
    PendingOperation = forward ? poForward : poBackward;
    DWORD code = forward ? Merger->GetNextValueCount(ReadHandle, Record().SequentialState, skip, Record())
                         : Merger->GetPrevValueCount(ReadHandle, Record().SequentialState, skip, Record());
    TranslateResult(code);
    if (code == qk_data::ecDBPending)
      AwaitedKind = akValue;
    else if (code != qk_data::ecSuccess)
      ReadFinished();
    else if (forward)
      ReadForward();
    else
      ReadBackward();
  };
  ReadState |= kReadStateBusy;
  ShowLoading();
  if (atOldest) {
    if (Direction == kBackward) {
      PendingOperation = poBackward;
      ReadBackward();
    } else {
      skipOver(true);
    }
  } else if (Direction == kBackward) {
    skipOver(false);
  } else {
    PendingOperation = poForward;
    ReadForward();
  }
}

// Positions the merger at RequestTime, adds the record found there and goes on in the chosen
// direction. After a pending answer ContinueRead calls it again with the same RequestTime, so it
// must not depend on anything done in the first attempt.
void CAlarmViewer::ReadAtTime() {
  if (Merger == nullptr) return;
  PendingOperation = poAtTime;
  ShowLoading();
  ReadState |= kReadStateBusy;
  DWORD code = Merger->GetValueTime(ReadHandle, Model.RequestTime, Record());
  TranslateResult(code);
  DebugJD("### CALL GetValueTime: ", Model.RequestTime.JulianDate);
  if (code == qk_data::ecSuccess)
    DebugJD("  ecSuccess: ", Record().UTC.JulianDate);
  else
    DebugLine(code == qk_data::ecDBNoData ? "  ecDBNoData" : code == qk_data::ecDBPending ? "  ecDBPending" : "  ERROR",
              "");
  if (code == qk_data::ecDBPending) {
    AwaitedKind = akValue;
    return;
  }
  // No data at the requested time is not an end: the neighbouring records are still read below.
  // Only a real failure stops here.
  if (code != qk_data::ecSuccess && code != qk_data::ecDBNoData) {
    ReadFinished();
    return;
  }
  // A false from AddHistoryRecord ends the read.
  if (code == qk_data::ecSuccess && (LowerFrame == nullptr || !LowerFrame->AddHistoryRecord(Record()))) {
    ReadFinished();
    return;
  }
  if (Direction == kForward) {
    PendingOperation = poForward;
    ReadForward();
  } else {
    PendingOperation = poBackward;
    ReadBackward();
  }
}

// Reads a single record. The next one is requested by a posted command instead of a loop, so other
// events are handled between records and the read can be stopped. No data and errors both end it.
void CAlarmViewer::ReadForward() {
  if (Merger == nullptr) return;
  DWORD code = Merger->GetNextValue(ReadHandle, Record().SequentialState, Record());
  TranslateResult(code);
  if (code == qk_data::ecSuccess) {
    if (LowerFrame != nullptr && LowerFrame->AddHistoryRecord(Record()))
      PostCommand(this, vcore::evBroadcast, kCmdNextForward);
    else
      ReadFinished();
  } else if (code == qk_data::ecDBPending) {
    AwaitedKind = akValue;
  } else {
    ReadFinished();
  }
}

// The backward counterpart of ReadForward. It also serves the print copy, whose pages are printed
// when reading ends, and it detects the start of the history.
void CAlarmViewer::ReadBackward() {
  if (Merger == nullptr) return;
  DWORD code = Merger->GetPrevValue(ReadHandle, Record().SequentialState, Record());
  TranslateResult(code);
  DebugLine("### CALL GetPrevValue: ", code == qk_data::ecSuccess     ? "ecSuccess"
                                       : code == qk_data::ecDBNoData  ? "ecDBNoData"
                                       : code == qk_data::ecDBPending ? "ecDBPending"
                                                                      : "ERROR");
  if (code == qk_data::ecDBPending) {
    AwaitedKind = akValue;
    return;
  }
  bool reachedStart = code != qk_data::ecSuccess;
  if (code == qk_data::ecSuccess) {
    if (LowerFrame != nullptr && LowerFrame->AddHistoryRecord(Record())) {
      PendingOperation = poBackward;
      PostCommand(this, vcore::evBroadcast, kCmdNextBackward);
      return;
    }
    if (IsPrintCopy()) {
      PrintPages();
      return;
    }
    // The frame took fewer records than were asked for, so nothing older is expected.
    reachedStart = LowerFrame != nullptr && LowerFrame->ReadCount < LowerFrame->RequestedCount;
  } else if (IsPrintCopy()) {
    PrintPages();
    return;
  }
  ReadFinished();
  // Runs after ReadFinished, which may already have set the flag for a first read. The queried
  // start is replaced by the oldest loaded time, so PageUp and GoFirst stop asking for older
  // records, and the paging state is updated again for the new limit.
  if (reachedStart && (ReadState & kReadStateRangeStart) == 0) {
    ReadState |= kReadStateRangeStart;
    if (LowerFrame != nullptr && LowerFrame->Table != nullptr) LowerFrame->Table->GetFirstTime(Model.RangeStart);
    if (LowerFrame != nullptr) LowerFrame->UpdatePaging();
  }
}

// The common end of each read in the viewer: records the shown span, places window and cursor by
// request kind, adjusts the range limits after the first read, clears the busy state and finally
// runs the commands that were waiting.
void CAlarmViewer::ReadFinished() {
  CAlarmSheet* t = LowerFrame != nullptr ? LowerFrame->Table : nullptr;
  if (t != nullptr) {
    t->GetFirstTime(Model.ShownStart);
    t->GetLastTime(Model.ShownEnd);
    const bool descending = Model.SortOrder == kSortDescending;
    const INT r = t->PageRows(), f = t->WindowStart(), n = t->Count, read = LowerFrame->ReadCount;
    // Clamps at 0, so a table shorter than a page needs no special case: 5 rows with 20 on a page
    // would give -15.
    auto to = [&](INT x) { t->SetWindowStart(std::max(0, x)); };
    // The cursor on the page's end that was asked for: the oldest (or the
    // newest) record, the last row of a full window when it is at its bottom.
    const INT bottomRow = n < r ? n : r;
    switch (RequestKind) {
      case rkOldestPage:
        LowerFrame->CursorRow = descending ? bottomRow : 1;
        to(descending ? n - r : 0);
        // A read from the range's start has loaded the oldest record there is, so its time becomes
        // the exact start. The flag lets this happen once per opening.
        if ((ReadState & kReadStateRangeStart) == 0) {
          ReadState |= kReadStateRangeStart;
          Model.RangeStart = Model.ShownStart;
        }
        break;
      case rkNewestPage:
        LowerFrame->CursorRow = descending ? 1 : bottomRow;
        to(descending ? 0 : n - r);
        break;
      // In descending order new records come in at the top. After 100 of them the rows 0 to 99 are
      // new, and a window at 99 shows one new row above those seen before.
      case rkStepNewer: to(descending ? read - 1 : f - read); break;
      // In ascending order older records push the loaded rows down, so adding their number keeps
      // the same rows in view: 0 becomes 100 after 100 records.
      case rkStepOlder: to(descending ? f - read : f + read); break;
      case rkHalfNewer: to(descending ? f + read - r + 1 : f + r - read + 1); break;
      case rkHalfOlder:
        // In ascending order the former first row becomes the last of the window: f = 0, 100
        // records read and 20 rows give 81, so the window covers 81 to 100. The descending case is
        // limited to n - r so that it does not pass the last full page.
        to(descending ? std::min(f + r - read + 1, n - r) : f + read - r + 1);
        break;
      default: break;
    }
    t->InvalidateView();
    LowerFrame->UpdateCursor();
    // True only for the first finished read after opening. Its newest record becomes the range's
    // end.
    if ((ReadState & kReadStateRead) == 0) {
      ReadState |= kReadStateRead | kReadStateSecond;
      Model.RangeEnd = Model.ShownEnd;
      // Fewer records came than were asked for, for example 35 of 200, so the whole history is in
      // the table and its start is known too.
      if (read < LowerFrame->RequestedCount) {
        ReadState |= kReadStateRangeStart;
        Model.RangeStart = Model.ShownStart;
      }
      FocusPane(LowerFrame);
    }
  }
  // The wait cursor of the read's start goes with it.
  vgr::SetStockMouse(vgr::smArrow);
  // Remembers at which end the merger now stands, for the next PageRead.
  if (Direction == kBackward)
    ReadState |= kReadStateBackward;
  else
    ReadState &= ~kReadStateBackward;
  if (LowerFrame != nullptr) LowerFrame->UpdatePaging();
  HideLoading();
  // The busy flag and the pending operation must be cleared before the waiting commands run,
  // because the paging methods and RestartHistory refuse to work while they are set.
  ReadState &= ~kReadStateBusy;
  PendingOperation = poNone;
  Model.HistoryState[0] = kHistoryIdle;
  if (Pending != nullptr && !Pending->Empty()) RunPendingCommands();
}

// Resumes after a late answer, taking up the step that PendingOperation names. The value steps
// call the merger again, while a late range has already been stored in the model.
void CAlarmViewer::ContinueRead() {
  if (!Browsing()) return;
  switch (PendingOperation) {
    case poRange:
      if (Merger == nullptr)
        ToggleBrowsing();
      else
        RangeKnown();
      break;
    case poAtTime:
      if (IsPrintCopy())
        PrintFirstRecord();
      else
        ReadAtTime();
      break;
    case poForward: ReadForward(); break;
    case poBackward: ReadBackward(); break;
    default: break;
  }
}

// --- Late answers -------------------------------------------------------------------------------

void CAlarmViewer::StartDENotifying(DWORD kind, bool flag, void* data) {
  // Called with the merger's late answer. It never reads records itself: it stores a range if one
  // came and posts the command that continues the read.
  if (!flag || data == nullptr) return;
  const auto* n = static_cast<const qk_data::TMergerNotifyRecord*>(data);
  const DWORD code = n->Result;
  // Not the answer being waited for, so it must not move the read on; only an error in it is
  // shown.
  if (kind != AwaitedKind) {
    if (code != qk_data::ecSuccess && code != qk_data::ecDBNoData && code != qk_data::ecDBPending)
      ShowConnectionLost();
    return;
  }
  if (code == qk_data::ecSuccess || code == qk_data::ecSuccessAndError) {
    // The history was closed in the meantime and there is no read left to continue.
    if (ReadHandle == kNoReadHandle) return;
    if (code == qk_data::ecSuccessAndError) ShowConnectionLost(); else HideConnectionLost();
    if (kind == akRange) {
      Model.RangeStart = n->From;
      Model.RangeEnd = n->To;
      DebugRange("#  GetRangeOfValues 2: ", Model.RangeStart.JulianDate, Model.RangeEnd.JulianDate);
    }
    // Cleared before posting, so a second answer of the same kind does not start the step twice.
    AwaitedKind = akNone;
    PostCommand(this, vcore::evBroadcast, kCmdContinueRead);
  } else if (code == qk_data::ecDBNoData || code == qk_data::ecDBNoDataAndError) {
    if (ReadHandle == kNoReadHandle) return;
    if (kind == akRange) {
      if (IsPrintCopy())
        SendToOwner(kCmdClosePrintCopy);
      else if (Browsing())
        ReadFinished();
    } else {
      // The read step is repeated and meets the result in its own merger call, where the normal
      // end of a read is handled.
      PostCommand(this, vcore::evBroadcast, kCmdContinueRead);
    }
  } else {
    ShowConnectionLost();
    Model.HistoryState[0] = kCmdReadFailed;
    PostCommand(this, vcore::evBroadcast, kCmdReadFailed);
  }
}

// Returns true for the commands that belong to history reading, even if their state no longer
// allows them to act, and false for others so that the caller can look further.
bool CAlarmViewer::RunHistoryCommand(DWORD command) {
  switch (command) {
    case kCmdRangeQuery: RangeQuery(); return true;
    case kCmdPageRead: PageRead(); return true;
    case kCmdContinueRead: ContinueRead(); return true;
    case kCmdNextForward:
      // A step command may still be in the queue when browsing ends or the operation changes; it
      // is then dropped here.
      if (Browsing() && PendingOperation == poForward) ReadForward();
      return true;
    case kCmdNextBackward:
      if (Browsing() && PendingOperation == poBackward) ReadBackward();
      return true;
    case kCmdFinishRead:
      if (Browsing()) ReadFinished();
      return true;
    case kCmdReadAgain: RestartHistory(); return true;
    default: return false;
  }
}

}  // namespace vi_alarmview
