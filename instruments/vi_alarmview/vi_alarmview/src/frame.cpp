// The alarm table's frame and the print header lines
// (vi_alarmview/frame.h).
#include "vi_alarmview/frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "qk_data/merger.h"
#include "rtbase/str.h"
#include "vi_aldlg/model.h"
#include "vi_deview_/icons.h"

namespace vi_alarmview {

namespace {

// The navigation commands of the strip's buttons in their order: first,
// page up, row up, row down, page down, last.
constexpr DWORD kStripCommands[vi_dlg::kTableButtons] = {1212, 1214, 1216, 1217, 1215, 1213};

// The button strip's pictures: the family dialogs' icons of the library.
vgr::TIcon gButtonIcons[vi_dlg::kTableButtons] = {};
// Both arrays are shared by all frames, and each Init fills them again with the same pictures.
vgr::TIcon gGreyButtonIcons[vi_dlg::kTableButtons] = {};

// Without a model the order counts as ascending.
bool Descending(const vi_aldlg::CAlarmViewerModel* m) {
  return m != nullptr && m->SortOrder == vi_aldlg::kSortDescending;
}

}  // namespace

// Also called by ChangeDataView with the frame's own stored values, so whatever must survive a
// change of table has to be among these parameters.
void CAlarmTableFrame::Init(INT x, INT y, INT w, INT h, vi_aldlg::CAlarmViewerModel* model,
                            view::CEventHandler* receiver, std::uint8_t paneOption, std::uint8_t history) {
  PaneOption = paneOption;
  HistoryFrame = history;
  Model = model;
  Receiver = receiver;
  Table = new CAlarmSheet;
  Table->Init({0, 0, w, h}, model);
  if (history) Table->TableFlags |= kTableHistory;
  // The table is a document view embedded in its frame, with its friend
  // views (column titles, row numbers, corner).
  Table->Options |= vi_dlg::kEmbeddedDocumentOption;
  // Its columns scroll across under the pane's scroll bar.
  Table->DVFlags |= vi_dlg::kScrollableSheet;
  for (INT i = 0; i < vi_dlg::kTableButtons; ++i) {
    gButtonIcons[i] = vi_deview_::ToolIcon(vi_dlg::kTableButtonIcons[i]);
    gGreyButtonIcons[i] = vi_deview_::GreyToolIcon(vi_dlg::kTableButtonIcons[i]);
  }
  SetButtonIcons(gButtonIcons, gGreyButtonIcons);
  // The pane takes over the finished table here, so the table's flags are set above; Buttons is
  // looked at only afterwards and may be null.
  vi_dlg::CTablePane::Init({x, y, w, h}, Table, this, paneOption != 0, history != 0);
  // The strip's buttons give the viewer's navigation commands.
  if (Buttons != nullptr)
    for (INT i = 0; i < vi_dlg::kTableButtons; ++i) Buttons->Buttons[i].Command = kStripCommands[i];
  Refresh();
}

// Table and Model are cleared first, so a call that reaches the frame while the pane is ending
// finds null and returns. The table itself goes last, its friend views before it.
void CAlarmTableFrame::Done() {
  CAlarmSheet* table = Table;
  Table = nullptr;
  Model = nullptr;
  vi_dlg::CTablePane::Done();
  if (table != nullptr) {
    table->DoneFriendViews();
    table->Done();
    delete table;
  }
}

// Builds a new table in place of the old one, keeping the model, receiver and options. Rectangle
// and visibility are noted first because they are needed again once the old parts are gone.
void CAlarmTableFrame::ChangeDataView() {
  if (Table == nullptr) return;
  const view::TRect r = Rect;
  const bool shown = IsVisible();
  // The table and the pane's parts end; the frame stays where it is.
  CAlarmSheet* old = Table;
  // While Table is null, NewRect, Refresh and the cursor methods do nothing, so the parts can end
  // without touching the old table.
  Table = nullptr;
  for (view::CView* part : {static_cast<view::CView*>(ScrollBar), static_cast<view::CView*>(Buttons),
                            static_cast<view::CView*>(Filler)})
    if (part != nullptr) {
      part->Done();
      delete part;
    }
  // The deleted parts must not stay reachable: Init tests Buttons before it writes the commands.
  ScrollBar = nullptr;
  Buttons = nullptr;
  Filler = nullptr;
  // The old table is unhooked from its container, the frame's list and Sheet before it is deleted,
  // so that no pointer to it remains in use.
  old->ContainerRegister(nullptr);
  old->DoneFriendViews();
  Forget(old);
  Sheet = nullptr;
  old->Done();
  delete old;
  // A new table for the model's table type.
  Init(r.x, r.y, r.w, r.h, Model, Receiver, PaneOption, HistoryFrame);
  BuildMenu();
  SetVisible(shown);
}

void CAlarmTableFrame::Refresh() {
  if (Table == nullptr) return;
  Table->SetData();
  // No table shown: the table is shown anew.
  Table->currentHandle = dv_leaf::kNoHandle;
  Table->ShowTable(kAlarmTableHandle);
  Table->UpdateTable(kAlarmTableHandle);
}

// The mark sits on the table, not on the frame. Init does not carry it over, so after
// ChangeDataView this has to be called again.
void CAlarmTableFrame::SetPrintRows() {
  if (Table != nullptr) Table->TableFlags |= kTableFrameMark;
  Refresh();
}

void CAlarmTableFrame::Send(DWORD command) {
  if (Receiver != nullptr) view::CEventHandler::Send(Receiver, vcore::evBroadcast, command);
}

// Only gaining the selection is reported to the receiver; losing it is silent.
void CAlarmTableFrame::SetSelect(bool on) {
  vi_dlg::CTablePane::SetSelect(on);
  if (Table != nullptr) Table->SetSelect(on);
  if (on) Send(kCmdFrameSelected);
}

// A new size can change the number of rows on a page, so the capacity is read anew, and a history
// table also gets its cursor and button states worked out again.
void CAlarmTableFrame::NewRect(const view::TRect& rect) {
  vi_dlg::CTablePane::NewRect(rect);
  if (Table == nullptr) return;
  Table->SetCapacity(INT(Table->DS_ReadRowsCount(kAlarmTableHandle)), true);
  Table->UpdateTable(kAlarmTableHandle);
  if (Table->IsHistory()) UpdateCursor();
}

// Commands handled here are stopped so that they go no further; everything else is left to the
// pane, which then decides about the event itself.
void CAlarmTableFrame::ReceiveEvent(vcore::TEvent* event) {
  if (event->Kind == vcore::evKeyDown && event->Code == kKeyPrint) {
    Send(kCmdPrint);
    StopEvent(event);
    return;
  }
  if (!(event->Kind & vcore::evAnyCommand) || Table == nullptr) {
    vi_dlg::CTablePane::ReceiveEvent(event);
    return;
  }
  const DWORD code = event->Code;
  // The state is marked before the command is passed on, so the receiver already finds it in the
  // model.
  if (code == kCmdSettingsChanged) {
    if (Model != nullptr) Model->State |= vi_aldlg::kStateSettingsChanged;
    Send(kCmdSettingsChanged);
  } else if (code == kCmdPrintCopy) {
    // The logical size is set before the print command arrives. It follows the filled rows, not
    // the capacity: 5 shown columns and 40 rows give 5 by 40.
    Table->NewLogDim(vdata::TLogCoord{INT(Table->GetShownColumnCount(true)), Table->Count});
    view::CEventHandler::Send(Table, vcore::evBroadcast, kCmdPrintTable);
  } else if (code == kCmdConfirmEvent || code == kCmdConfirmElement) {
    // kCmdConfirmEvent needs a cursor row, kCmdConfirmElement does not. CursorRow counts from 1
    // within the window, so with a window start of 20 and cursor row 3 the table is told row 23.
    // Without a cursor row the event is still stopped.
    if (code == kCmdConfirmElement || CursorRow >= 1)
      Table->DS_Notify(code == kCmdConfirmEvent ? kNotifyConfirmAlarm : kNotifyConfirmAll, kAlarmTableHandle,
                       DWORD(Table->WindowStart() + CursorRow), 1);
  } else if (code >= kCmdNavigateFirst && code <= kCmdNavigateLast) {
    Send(code);
  } else {
    vi_dlg::CTablePane::ReceiveEvent(event);
    return;
  }
  StopEvent(event);
}

void CAlarmTableFrame::UpdateCursor() {
  if (Table == nullptr) return;
  if (CursorRow > 0) Table->SelRowNumber(DWORD(CursorRow));
  UpdatePaging();
}

// Switches off the buttons that lead nowhere. All are switched on first, so the tests below only
// have to take away.
void CAlarmTableFrame::UpdatePaging() {
  if (Table == nullptr || Model == nullptr) return;
  Table->GetFirstTime(Model->ShownStart);
  Table->GetLastTime(Model->ShownEnd);
  for (INT i = 0; i < vi_dlg::kTableButtons; ++i) SetButtonState(i, true);
  const INT f = Table->WindowStart(), r = Table->PageRows(), n = Table->Count, c = CursorRow;
  const bool descending = Descending(Model);
  // The window is at the bottom when no further page lies below: with 50 rows, 20 to a page and
  // window start 30, last and page down go off, and row down too once the cursor is on row 20, the
  // last record.
  const auto endAtBottom = [&] {
    if (f >= n - r) {
      SetButtonState(kPageLast, false);
      SetButtonState(kPageDown, false);
      if (c + f >= n) SetButtonState(kRowDown, false);
    }
  };
  const auto endAtTop = [&] {
    if (f == 0) {
      SetButtonState(kPageFirst, false);
      SetButtonState(kPageUp, false);
      if (c == 1) SetButtonState(kRowUp, false);
    }
  };
  // An edge closes only if the rows held also reach the limit of the range; otherwise more records
  // may still be read there. In descending order the oldest row is at the bottom, so the start of
  // the range closes the bottom edge.
  if (Model->ShownStart.LessOrEqual(Model->RangeStart)) descending ? endAtBottom() : endAtTop();
  if (Model->ShownEnd.GreaterOrEqual(Model->RangeEnd)) descending ? endAtTop() : endAtBottom();
  // An empty table keeps first and last available, whatever the range tests switched off.
  if (Table->DataEmpty()) {
    SetButtonState(kPageFirst, true);
    SetButtonState(kPageLast, true);
  }
  RepaintButtons();
}

// The row is taken by value because its flags may be changed before it is stored. False means
// there is no table to add to, or that an existing aggregate row was updated in place.
bool CAlarmTableFrame::AddEvent(TAlarmRow row) {
  CAlarmSheet* t = Table;
  if (t == nullptr || t->Rows == nullptr || Model == nullptr) return false;
  const bool aggregate = Model->TableType == vi_aldlg::kTableAggregate;
  // An aggregate table holds one row for an alarm, so an event changes that row. An alarm key not
  // found falls through and is added as a new row.
  if (aggregate && t->Count > 0) {
    if (row.EventKind == kEventConfirmGroup) {
      for (INT i = 1; i <= t->Count; ++i) {
        TAlarmRow& r = t->Row(i);
        // Rows already confirmed keep their own confirmation time.
        if (std::strcmp(r.Name, row.Name) != 0 || (r.Flags & kRowConfirmed)) continue;
        r.Confirm = row.Confirm;
        r.Flags |= kRowConfirmed | kRowGroupConfirmed;
        r.Confirmed = 1;
      }
      return true;
    }
    for (INT i = 1; i <= t->Count; ++i) {
      TAlarmRow& r = t->Row(i);
      if (!r.AlarmKey.Equal(row.AlarmKey)) continue;
      if (row.EventKind == kEventFinish) {
        r.Finish = row.Finish;
        r.Flags |= kRowFinished;
        r.Finished = 1;
      } else if (row.EventKind == kEventConfirm) {
        r.Confirm = row.Confirm;
        r.Flags |= kRowConfirmed;
        r.Confirmed = 1;
      }
      // An event of another kind with a known key changes nothing in the row, but still ends here,
      // so the alarm is not entered twice.
      t->UpdateRow(kAlarmTableHandle, DWORD(i));
      return false;
    }
  } else if (row.EventKind == kEventFinish) {
    // In a list the event marks the rows of its alarm and is then also added below as a row of its
    // own.
    row.Flags |= kRowListEvent;
    t->MarkAlarm(row, 1, true);
  } else if (row.EventKind == kEventConfirm || row.EventKind == kEventConfirmGroup) {
    row.Flags |= kRowListEvent;
    t->MarkAlarm(row, kBitConfirmed, true);
  }
  if (Descending(Model)) {
    t->OpenFirstRecords(1);
    if (t->Count == 0) t->Count = 1;  // a buffer of one row
    // The new record pushes the others down by one, so the cursor moves along to stay on its
    // record.
    if (CursorRow > 0) ++CursorRow;
    t->Row(1) = row;
  } else {
    // A full buffer gives up its first row, or the new one would lie beyond the capacity. The
    // cursor follows its record upwards; from row 1 it becomes 0, which means no cursor.
    if (t->Count >= t->Capacity) {
      t->DropFirstRecords(1);
      if (CursorRow > 0) --CursorRow;
    }
    ++t->Count;
    t->Row(t->Count) = row;
  }
  const INT before = t->WindowStart();
  t->SetWindowStart(0);
  const INT moved = t->WindowStart() - before;
  // Window start plus cursor row stays the same: if the start goes from 10 to 0, cursor row 2
  // becomes 12, still record 12.
  if (moved != 0 && CursorRow > 0) CursorRow -= moved;
  if (CursorRow > 0) t->SelRowNumber(DWORD(CursorRow));
  // A cursor row that begins below the table's visible height is given up: with rows of 20 and a
  // height of 200, row 12 begins at 220 and is dropped.
  if ((CursorRow - 1) * t->rowHeight > t->Rect.h) CursorRow = 0;
  return true;
}

// --- History records ----------------------------------------------------------------------------

THistoryItem HistoryItemOf(const qk_data::CMergerValueInfo& record) {
  THistoryItem item;
  item.EventTime = record.UTC;
  item.AlarmKey = record.SetOffUTC;
  // Confirmed is tested first, so a record with both flags counts as a confirmation; with neither,
  // Kind keeps its initial value.
  if (record.AlarmFlags & qk_data::avfConfirmed) item.Kind = kEventConfirm;
  else if (record.AlarmFlags & qk_data::avfFinished) item.Kind = kEventFinish;
  return item;
}

bool CAlarmTableFrame::FindRecord(const THistoryItem& item, INT& index) {
  if (Table == nullptr || Model == nullptr) return false;
  const bool aggregate = Model->TableType == vi_aldlg::kTableAggregate;
  for (INT i = 1; i <= Table->Count; ++i) {
    const TAlarmRow& r = Table->Row(i);
    // One alarm can have several rows in a list, so there the time and kind of the event must both
    // match; the aggregate table needs only the alarm key.
    if (aggregate ? r.AlarmKey.Equal(item.AlarmKey) : (r.First.Time.Equal(item.EventTime) && r.EventKind == item.Kind)) {
      index = i;
      return true;
    }
  }
  return false;
}

// Reading ends when enough records are in, or when this one has reached the limit of the range in
// the reading direction; a time equal to the limit counts as reached.
bool CAlarmTableFrame::IsReadComplete(const THistoryItem& item) {
  if (ReadCount >= RequestedCount) return true;
  if (Model == nullptr) return false;
  const qk_def::CUTC& t = Model->TableType == vi_aldlg::kTableAggregate ? item.AlarmKey : item.EventTime;
  return Forward ? t.GreaterOrEqual(Model->RangeEnd) : t.LessOrEqual(Model->RangeStart);
}

// True asks for further records, false ends the reading.
bool CAlarmTableFrame::AddHistoryRecord(const qk_data::CMergerValueInfo& record) {
  CAlarmSheet* t = Table;
  if (t == nullptr || Model == nullptr || t->Rows == nullptr) return false;
  const THistoryItem item = HistoryItemOf(record);
  const bool aggregate = Model->TableType == vi_aldlg::kTableAggregate;
  TAlarmRow scratch;
  if (Model->State & vi_aldlg::kStatePrintCopy) {
    t->FillRecord(&scratch, record);
    // A kind that is not shown is passed over without being counted, and reading goes on.
    if (!t->IsEventShown(scratch.EventKind)) return true;
    INT index = 0;
    // A record already in the table is overwritten where it stands and does not raise ReadCount.
    if (!FindRecord(item, index)) {
      // With an interval type set, the start of the range ends the reading and the table grows as
      // needed; with 0 the requested count ends it.
      if (Model->PrintSetup.IntervalType != 0) {
        if (item.AlarmKey.Less(Model->RangeStart)) return false;
        // Growing by doubling keeps the copies of the rows few.
        if (t->Count >= t->Capacity) t->SetCapacity(std::max(kPrintCopyFirstRows, t->Capacity * 2), true);
      } else if (ReadCount >= RequestedCount) {
        return false;
      }
      // The print copy is read back in time, so each new record is older: it goes to the end in
      // descending order and to the top in ascending order.
      if (Descending(Model)) {
        index = ++t->Count;
        if (index > t->Capacity) return false;
      } else {
        t->OpenFirstRecords(1);
        if (t->Count == 0) t->Count = 1;
        index = 1;
      }
      ++ReadCount;
    }
    t->Row(index) = scratch;
    return true;
  }
  INT found = 0;
  // Outside browsing, or when the row is already there, the record is ignored but reading may
  // continue.
  if (!Model->Browsing || FindRecord(item, found)) return true;
  if (ReadCount >= RequestedCount) return false;
  t->FillRecord(&scratch, record);
  if (aggregate || t->IsEventShown(scratch.EventKind)) {
    const bool descending = Descending(Model);
    // Reading forward in ascending order or backward in descending order adds at the bottom; the
    // other two cases add at the top. When the buffer is full, adding at the bottom drops the
    // first row, so the held rows slide along.
    if (Forward != descending) {
      if (t->Count >= t->Capacity) t->DropFirstRecords(1);
      t->Row(++t->Count) = scratch;
    } else {
      t->OpenFirstRecords(1);
      if (t->Count == 0) t->Count = 1;
      t->Row(1) = scratch;
    }
    ++ReadCount;
  }
  return !IsReadComplete(item);
}

// --- Print header lines -------------------------------------------------------------------------

bool ExpandHeaderMacros(const char* text, const vi_dlg::CPrintSetup& setup, const char* documentPath, DWORD high,
                        char* out) {
  // The output is emptied first, so it is a valid string even when there is nothing to expand; it
  // needs room for at least the closing zero.
  out[0] = 0;
  if (text == nullptr || text[0] == 0) return false;
  vi_dlg::CPrintLine line;
  rtbase::StrAssign(sizeof line.Text - 1, line.Text, DWORD(std::strlen(text)), text);
  return vi_dlg::ExpandPrintLine(setup, line, documentPath, high, out);
}

void PaintHeaderLines(INT y, const vi_dlg::CHeaderFooter& block, DWORD part, INT width,
                      const vi_dlg::CPrintSetup& setup, const char* documentPath) {
  // The colour belongs to the graphics context and PrintPart is not given one, so it is set
  // beforehand.
  vgr::SetGCTextColor(0);
  vi_dlg::PrintPart(setup, block, part, y, width, documentPath);
}

}  // namespace vi_alarmview
