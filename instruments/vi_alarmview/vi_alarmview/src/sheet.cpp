// The alarm table (vi_alarmview/sheet.h): its row buffer, window position,
// type conversion, marks and the sheet's data-source callbacks.
#include "vi_alarmview/sheet.h"

#include <algorithm>
#include <string>
#include <cstdio>
#include <cstring>
#include <vector>

#include "qk/cp1250.h"
#include "qk_data/merger.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_net/alarm_event.h"
#include "qk_net/valuetext.h"
#include "qk_serv/run_messages.h"
#include "views/vmenu.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "vi_aldlg/model.h"
#include "vi_alarmview/frame.h"
#include "vi_alrm_/icons.h"

namespace vi_alarmview {

namespace {

using vi_aldlg::CAlarmViewerModel;

// Titles are handed over with their highest character index, not their length: sizeof counts the
// closing zero, so "Data" gives 5 - 2 = 3.
constexpr char kSheetTitle[] = "Data";
constexpr char kTableTitle[] = "History";
// The viewer's run-state bit of a running application.
constexpr DWORD kRunStateRunning = 1u << 1;
// The history table reports a multiple of 20 rows.
constexpr INT kHistoryRowStep = 20;
constexpr INT kHistoryRowFactor = 6;

// Both fields must match exactly, with no tolerance for the date, so a key has to be copied from
// its source and not worked out a second time.
bool SameKey(const qk_def::CUTC& a, const qk_def::CUTC& b) {
  return a.JulianDate == b.JulianDate && a.Sequence == b.Sequence;
}

// Value-initialises each row. A zero or negative count does nothing.
void ZeroRows(TAlarmRow* rows, INT count) {
  for (INT i = 0; i < count; ++i) rows[i] = TAlarmRow{};
}

// Moves count rows from one place of a buffer to another (overlapping).
void MoveRows(TAlarmRow* to, const TAlarmRow* from, INT count) {
  // The ranges may overlap, hence memmove. A count of zero or less is accepted, and the callers
  // rely on it: inserting behind the last row asks for a move of 0 rows. TAlarmRow must stay a
  // plain type that may be copied byte by byte.
  if (count > 0) std::memmove(static_cast<void*>(to), from, sizeof(TAlarmRow) * std::size_t(count));
}

// The part of an aggregate row that an event kind fills.
TAlarmEventPart& PartOf(TAlarmRow& row, DWORD kind) {
  // Any kind other than finish and the two confirmations, an unset one included, lands in First.
  if (kind == kEventFinish) return row.Finish;
  if (kind == kEventConfirm || kind == kEventConfirmGroup) return row.Confirm;
  return row.First;
}

// The head of a list row built from an aggregate row.
TAlarmRow HeadOf(const TAlarmRow& row, DWORD kind, const TAlarmEventPart& part) {
  // A list row carries its one event in First whatever the kind is; EventKind tells what it was.
  // Finish and Confirm stay empty, and the time ordering in InsertInto depends on this because it
  // compares First.Time only.
  TAlarmRow out{};
  out.Flags = row.Flags;
  std::memcpy(out.Name, row.Name, sizeof out.Name);
  out.EventKind = kind;
  out.AlarmKey = row.AlarmKey;
  out.AlarmKind = row.AlarmKind;
  out.Spare = row.Spare;
  out.AlarmId = row.AlarmId;
  std::memcpy(out.Text, row.Text, sizeof out.Text);
  out.Priority = row.Priority;
  out.First = part;
  out.Finished = row.Finished;
  out.Confirmed = row.Confirmed;
  return out;
}

// Indexed by column kind. Entry 0 is the icon column, which has no title.
const char* const kListTitles[] = {"",         "Jméno"_cz,   "Typ",   "Druh", "Stav",   "Popis",
                                   "Alarm",    "Priorita", "Operátor"_cz, "Datum", "Čas"_cz, "Hodnota"};
// Indexed by kind less kColOperator: three groups of four (rise, finish, confirmation), each in
// the order operator, date, time, value. GetCellText and FormatTime compute with the same order,
// so a title cannot be moved alone.
const char* const kAggregateTitles[] = {"Operátor-vznik"_cz,      "Datum-vznik",    "Čas-vznik"_cz,
                                        "Hodnota-vznik",       "Operátor-zánik"_cz, "Datum-zánik"_cz,
                                        "Čas-zánik"_cz,           "Hodnota-zánik"_cz,  "Operátor-potvrzení"_cz,
                                        "Datum-potvrzení"_cz,     "Čas-potvrzení"_cz,  "Hodnota-potvrzení"_cz};

}  // namespace

// --- Set-up -------------------------------------------------------------------------------------

void CAlarmSheet::Init(const vcore::TRect& rect, CAlarmViewerModel* model) {
  // Set before the base Init, since the data-source callbacks below give no columns or cells
  // without a model.
  Model = model;
  dv_leaf::CSheetDataView::Init(rect, kAlarmSheetOptions, sizeof kSheetTitle - 2, kSheetTitle);
  // Follows the base Init because the row count is worked out from Rect and rowHeight. No buffer
  // exists on a first Init, so this call allocates it.
  SetCapacity(INT(DS_ReadRowsCount(kAlarmTableHandle)), false);
  if (Model != nullptr && gc != nullptr) {
    gc->PaperColor = Model->SheetColor;
    gc->TextColor = Model->TextColor;
    SetFont(Model->Font, Model->TextColor, true);
  }
  BuildLocalMenu();
}

void CAlarmSheet::Done() {
  // Clearing the pointer and the counts matters as much as the delete: DS_ReadDataString and
  // DS_ReadDataPIcon test Rows for null and then answer with empty cells, and SetCapacity takes
  // null as the sign to allocate.
  delete[] Rows;
  Rows = nullptr;
  Capacity = Count = 0;
  dv_leaf::CSheetDataView::Done();
}

// Separates real rows from the design-time preview in the cell, icon and column width callbacks.
// Without a model the sheet counts as not running.
bool CAlarmSheet::Running() const { return Model != nullptr && (Model->RunState & kRunStateRunning) != 0; }

// At least 1, so that window arithmetic such as Count - PageRows() stays meaningful for a sheet
// too low to show a row.
INT CAlarmSheet::PageRows() const { return std::max<INT>(1, LogSize.y); }

void CAlarmSheet::SetLogicalRows() {
  // Header and footer heights are 0 except while printing, so on screen the band is the whole
  // sheet. With a height of 400, a header of 40, a footer of 20 and rows of 20, the page has 340 /
  // 20 = 17 rows.
  const INT band = Rect.h - PrintHeaderHeight() - PrintFooterHeight();
  const INT h = rowHeight > 0 ? std::max<INT>(1, band / rowHeight) : 1;
  NewLogSize(vdata::TLogCoord{LogSize.x, h});
}

// --- Capacity and window ------------------------------------------------------------------------

void CAlarmSheet::SetCapacity(INT rows, bool keep) {
  // Three paths follow: the first allocation, a history table whose buffer only grows, and another
  // table whose buffer is brought to exactly r rows. A request of 0 or less becomes 1, so the
  // buffer is not empty after this call.
  const INT r = std::max<INT>(rows, 1);
  if (Rows == nullptr) {
    Capacity = r;
    Count = 0;
    Rows = new TAlarmRow[std::size_t(r)]();
    SetLogicalRows();
    NewLogDim(vdata::TLogCoord{LogDim.x, Capacity});
    NewLogPos(vdata::TLogCoord{LogPos.x, 0});
    return;
  }
  const bool descending = Model != nullptr && Model->SortOrder == vi_aldlg::kSortDescending;
  // A history buffer is not made smaller, so rows already read survive a resize. The old start and
  // page are taken before SetLogicalRows changes the page height.
  if (IsHistory()) {
    const INT oldStart = WindowStart();
    const INT oldPage = PageRows();
    SetLogicalRows();
    if (r > Capacity) {
      auto* grown = new TAlarmRow[std::size_t(r)]();
      // Without keep the old rows are abandoned and the table counts as empty; this happens only
      // when the buffer really grows.
      if (keep) MoveRows(grown, Rows, Count);
      else Count = 0;
      delete[] Rows;
      Rows = grown;
      Capacity = r;
      NewLogDim(vdata::TLogCoord{LogDim.x, Capacity});
    }
    const INT page = PageRows();
    // The selection is re-based so that start plus window row still names the same buffer row.
    // Growing: Count 100, old start 90, page 10 to 20 gives start min(90, 80) = 80, and window row
    // 5 becomes 15; both mean row 95. Shrinking: old start 10, window row 18, new page 12 gives
    // start 16, and the row becomes 12, the last of the page.
    if (page != oldPage) {
      INT start = 0;
      if (Count < page) start = 0;
      else if (page > oldPage) start = std::max<INT>(0, std::min(oldStart, Count - page));
      else start = std::max({INT(0), oldStart, oldStart + SelectedWindowRow - page});
      SelectedWindowRow += oldStart - start;
    }
    return;
  }
  SetLogicalRows();
  // With an unchanged capacity the buffer and its rows stay as they are, whatever keep says.
  if (r != Capacity) {
    auto* fresh = new TAlarmRow[std::size_t(r)]();
    if (keep) {
      // When not all rows fit, the newest survive. They are at the top of a descending table and
      // at the end of an ascending one: with 50 rows and r = 30, the ascending copy starts at
      // offset 20.
      if (r >= Count) MoveRows(fresh, Rows, Count);
      else if (descending) MoveRows(fresh, Rows, r);
      else MoveRows(fresh, Rows + (Count - r), r);
    }
    // Must come after the moves above, which still need the old Count.
    Count = keep ? std::min(Count, r) : 0;
    delete[] Rows;
    Rows = fresh;
    Capacity = r;
    NewLogDim(vdata::TLogCoord{LogDim.x, Capacity});
  }
  const INT p = PageRows();
  // For a table that is not a history and has a model, SetWindowStart works out the start itself
  // and ignores this argument.
  SetWindowStart(descending || Count <= p ? 0 : std::max<INT>(1, Count - p + 1));
}

DWORD CAlarmSheet::DS_ReadRowsCount(DWORD table) {
  (void)table;
  // While printing, the sheet is as long as its filled rows and not as long as the window.
  if (State & view::sfPrinting) return DWORD(std::max<INT>(Count, 0));
  const INT f = rowHeight > 0 ? std::max<INT>(0, Rect.h) / rowHeight : 0;
  // This may be 0 for a very low sheet; SetCapacity raises it to 1.
  if (!IsHistory()) return DWORD(f);
  const INT screen = rowHeight > 0 ? vcore::ScreenWidth / rowHeight : 0;
  // The sum lies above six pages even when six pages are already a multiple of 20: 54 rows give
  // 324, then 344 / 20 = 17 and 340 rows; 60 rows give 360, then 380 / 20 = 19 and 380 rows. Zero
  // rows still give 20.
  const INT rows = ((std::max(f, screen) * kHistoryRowFactor + kHistoryRowStep) / kHistoryRowStep) * kHistoryRowStep;
  return DWORD(std::max(kHistoryRowStep, rows));
}

// The event filter applies to list tables only, as an aggregate row joins several events. Both
// kinds of confirmation follow the same switch, and a row without a known kind is hidden.
bool CAlarmSheet::IsEventShown(DWORD kind) const {
  if (Model == nullptr || Model->TableType == vi_aldlg::kTableAggregate) return true;
  const DWORD show = Model->ShowEvents;
  switch (kind) {
    case kEventRise: return (show & vi_aldlg::kShowRise) != 0;
    case kEventFinish: return (show & vi_aldlg::kShowFinish) != 0;
    case kEventConfirm:
    case kEventConfirmGroup: return (show & vi_aldlg::kShowConfirm) != 0;
    default: return false;
  }
}

// Turns a window row n, counted from 1, into a buffer index, also counted from 1. For history and
// aggregate tables it is plain addition and the result is true even past Count, so callers must
// check the range themselves. Otherwise hidden rows are skipped: with start 2, row 4 hidden and n
// = 2, the index is 5, not 4. When there is no such row, the index is Count + 1 and the result is
// false.
bool CAlarmSheet::FindShownRecord(INT n, INT& index) {
  if (IsHistory() || (Model != nullptr && Model->TableType == vi_aldlg::kTableAggregate)) {
    index = WindowStart() + n;
    return true;
  }
  INT seen = 0;
  for (INT i = WindowStart() + 1; i <= Count; ++i)
    if (IsEventShown(Row(i).EventKind) && ++seen == n) {
      index = i;
      return true;
    }
  index = Count + 1;
  return false;
}

// The start is the number of buffer rows above the window. Only a history table, or a sheet
// without a model, takes the argument as given; any other table is pinned to its newest rows and
// the start is computed afresh.
bool CAlarmSheet::SetWindowStart(INT start) {
  const INT old = WindowStart();
  INT s = start;
  if (!IsHistory() && Model != nullptr) {
    const INT p = PageRows();
    const bool descending = Model->SortOrder == vi_aldlg::kSortDescending;
    constexpr DWORD kAll = vi_aldlg::kShowRise | vi_aldlg::kShowFinish | vi_aldlg::kShowConfirm;
    // When each row is shown, the start follows from the count alone: 25 ascending rows on a page
    // of 10 give 15, so rows 16 to 25 are seen.
    if (Model->TableType == vi_aldlg::kTableAggregate || (Model->ShowEvents & kAll) == kAll) {
      s = (descending || Count <= p) ? 0 : std::max<INT>(0, Count - p);
    } else if (descending) {
      // The window opens right before the first shown row. If the filter hides all of them, the
      // start is Count and the window is empty.
      s = Count;
      for (INT i = 1; i <= Count; ++i)
        if (IsEventShown(Row(i).EventKind)) {
          s = i - 1;
          break;
        }
    } else {
      // Walks back from the newest row until a page of shown rows is found. With 10 rows, a page
      // of 2 and rows 4, 7 and 9 shown, row 9 gives start 8 and row 7 gives start 6, where the
      // loop ends.
      s = Count;
      INT shown = 0;
      for (INT i = Count; i >= 1 && shown < p; --i)
        if (IsEventShown(Row(i).EventKind)) {
          ++shown;
          s = i - 1;
        }
    }
  }
  NewLogPos(vdata::TLogCoord{LogPos.x, s});
  // Compares the position actually in force, read back after NewLogPos, and not the one asked for.
  return WindowStart() != old;
}

void CAlarmSheet::ShowNewest() {
  // The start passed below counts for a history table; SetWindowStart derives its own for other
  // tables that have a model.
  const INT p = PageRows();
  const bool descending = Model != nullptr && Model->SortOrder == vi_aldlg::kSortDescending;
  SetWindowStart(descending || Count <= p ? 0 : std::max<INT>(1, Count - p + 1));
}

// --- Row operations -----------------------------------------------------------------------------

bool CAlarmSheet::InsertInto(TAlarmRow* buffer, INT& count, INT& index, const qk_def::CUTC& time) {
  // Opens an empty row at the place that belongs to time, and reports its index counted from 1;
  // the caller fills the row. The buffer must hold Capacity rows and already be ordered by
  // First.Time in the model's sort order. False means that the buffer is full and the time is
  // older than what it keeps; nothing has changed then.
  const bool descending = Model != nullptr && Model->SortOrder == vi_aldlg::kSortDescending;
  const bool full = count >= Capacity;
  if (!descending) {
    // Rows of equal time keep their order of arrival in an ascending table: adding 20 to 10, 20,
    // 20, 30 gives slot 4.
    INT slot = count + 1;  // before the first later row
    for (INT i = 1; i <= count; ++i)
      if (time.Less(buffer[i - 1].First.Time)) {
        slot = i;
        break;
      }
    if (!full) {
      // An insert behind the last row moves nothing, since count - slot + 1 is then 0.
      MoveRows(buffer + slot, buffer + slot - 1, count - slot + 1);
      buffer[slot - 1] = TAlarmRow{};
      ++count;
      index = slot;
      return true;
    }
    if (slot == 1) return false;  // earlier than every row of a full buffer
    // The oldest row is dropped; the rows before the slot move up.
    MoveRows(buffer, buffer + 1, slot - 2);
    // Dropping the first row shifts the slot down by one. With 10, 20, 30, 40 in a full buffer of
    // four and a new 35, slot is 4: rows 20 and 30 move up, offset 2 is cleared and the index is
    // 3, which leaves 20, 30, the new row, 40.
    buffer[slot - 2] = TAlarmRow{};
    index = slot - 1;
    return true;
  }
  // In a descending table a row of equal time goes before the existing ones, the mirror image of
  // the ascending case.
  INT slot = count + 1;  // before the first row that is not later
  for (INT i = 1; i <= count; ++i)
    if (!time.Less(buffer[i - 1].First.Time)) {
      slot = i;
      break;
    }
  // Older than each row present. A full table turns it away, because it keeps the newest rows.
  if (slot > count) {
    if (full) return false;
    buffer[count] = TAlarmRow{};
    index = ++count;
    return true;
  }
  // In a full buffer the last row is overwritten: with count 4 and slot 2, rows 2 and 3 move to 3
  // and 4, and the old row 4 is gone.
  const INT moved = full ? count - slot : count - slot + 1;
  MoveRows(buffer + slot, buffer + slot - 1, moved);
  buffer[slot - 1] = TAlarmRow{};
  if (!full) ++count;
  index = slot;
  return true;
}

bool CAlarmSheet::InsertByTime(TAlarmRow* buffer, INT& index, const qk_def::CUTC& time) {
  // The member Count is the fill level used and updated here, so the buffer given must be the one
  // that Count describes.
  if (buffer == nullptr) return false;
  return InsertInto(buffer, Count, index, time);
}

// Spreads one group confirmation over the aggregate rows built so far: those with the same name
// whose alarm began strictly before the confirmation. An alarm that began at the same instant or
// later is left alone.
void CAlarmSheet::ApplyGroupConfirmation(TAlarmRow* buffer, INT count, const TAlarmRow& confirmation) {
  for (INT i = 0; i < count; ++i) {
    TAlarmRow& r = buffer[i];
    if (std::strcmp(r.Name, confirmation.Name) != 0) continue;
    if (r.AlarmKey.Less(confirmation.First.Time) == 0) continue;
    r.Confirm = confirmation.First;
    // ConvertTableType uses this mark on the way back to fold the copies into one event again.
    r.Flags |= kRowGroupConfirmed;
  }
}

void CAlarmSheet::ConvertTableType(DWORD type) {
  // An empty table has nothing to convert. The method does not write Model->TableType, while the
  // closing ShowNewest reads it.
  if (Rows == nullptr || Count <= 0 || Model == nullptr) return;
  const bool descending = Model->SortOrder == vi_aldlg::kSortDescending;
  // The result goes to a second buffer of the same capacity, because rows are read from the old
  // one until the end.
  auto* fresh = new TAlarmRow[std::size_t(Capacity)]();
  INT n = 0;
  if (type == vi_aldlg::kTableAggregate) {
    // Events are taken from the oldest to the newest in either sort order. ApplyGroupConfirmation
    // needs this: it can only reach alarms whose rows already exist in the new buffer.
    for (INT k = 0; k < Count; ++k) {
      const TAlarmRow& row = descending ? Row(Count - k) : Row(k + 1);
      if (row.EventKind == kEventConfirmGroup) {
        ApplyGroupConfirmation(fresh, n, row);
        continue;
      }
      TAlarmRow* target = nullptr;
      // Events of one alarm share the alarm's key, so rise, finish and confirmation meet in one
      // aggregate row.
      for (INT i = 0; i < n && target == nullptr; ++i)
        if (SameKey(fresh[i].AlarmKey, row.AlarmKey)) target = &fresh[i];
      if (target != nullptr) {
        PartOf(*target, row.EventKind) = row.First;
        continue;
      }
      // First is emptied before the event is put into its own part. An alarm whose rise is no
      // longer in the buffer thus gives a row with only Finish or Confirm filled. The event is
      // read from row, not from made, so clearing First loses nothing.
      TAlarmRow made = row;
      made.First = TAlarmEventPart{};
      PartOf(made, row.EventKind) = row.First;
      if (descending) {
        // Newest first: before the first row whose key is not later.
        INT slot = n;
        for (INT i = 0; i < n; ++i)
          if (!row.AlarmKey.Less(fresh[i].AlarmKey)) {
            slot = i;
            break;
          }
        // When the buffer is full, a key older than all present is skipped; otherwise the last,
        // oldest row gives way and n stays the same.
        if (n >= Capacity) {
          if (slot >= n) continue;
          MoveRows(fresh + slot + 1, fresh + slot, n - slot - 1);
        } else {
          MoveRows(fresh + slot + 1, fresh + slot, n - slot);
          ++n;
        }
        fresh[slot] = made;
      } else {
        // Events arrive oldest first, so appending is enough in an ascending table. At full
        // capacity the first row is dropped to make room at the end.
        if (n >= Capacity) {
          MoveRows(fresh, fresh + 1, n - 1);
          fresh[n - 1] = made;
        } else {
          fresh[n++] = made;
        }
      }
    }
  } else {
    // One pass per part, while InsertInto puts the events in time order. The order of passes
    // settles ties: at equal times an ascending list shows rise, finish, confirmation, and a
    // descending one the reverse.
    for (int pass = 0; pass < 3; ++pass) {
      for (INT i = 1; i <= Count; ++i) {
        const TAlarmRow& row = Row(i);
        const TAlarmEventPart& part = pass == 0 ? row.First : pass == 1 ? row.Finish : row.Confirm;
        if (!part.Present) continue;
        DWORD kind = pass == 0 ? kEventRise : pass == 1 ? kEventFinish : kEventConfirm;
        TAlarmRow made;
        // A group confirmation was copied into several aggregate rows but was a single event. The
        // first copy makes a list row and later ones with the same time are skipped: three alarms
        // confirmed together give one row.
        if (pass == 2 && (row.Flags & kRowGroupConfirmed)) {
          bool seen = false;
          for (INT j = 0; j < n && !seen; ++j)
            seen = fresh[j].EventKind == kEventConfirmGroup && SameKey(fresh[j].First.Time, part.Time);
          if (seen) continue;
          kind = kEventConfirmGroup;
          made = HeadOf(row, kind, part);
          // The event belongs to no single alarm, so it carries no alarm key.
          made.AlarmKey = qk_def::CUTC{};
        } else {
          made = HeadOf(row, kind, part);
        }
        INT index = 0;
        // One aggregate row can yield up to three events, so the list may overflow the capacity;
        // InsertInto then keeps the newest. The index counts from 1, hence the - 1.
        if (InsertInto(fresh, n, index, part.Time)) fresh[index - 1] = made;
      }
    }
  }
  // The old buffer can go only now, as the row references in the loops point into it.
  delete[] Rows;
  Rows = fresh;
  Count = n;
  ShowNewest();
}

// Swaps the rows pairwise from both ends; with 5 rows, 1 and 5, then 2 and 4, while row 3 stays.
// Window position and selection are not adjusted.
void CAlarmSheet::Reverse() {
  for (INT i = 1; i <= Count / 2; ++i) std::swap(Row(i), Row(Count + 1 - i));
}

void CAlarmSheet::ShiftRecords(bool noScroll, bool upward) {
  (void)noScroll;
  // Moves the whole buffer by one row, empty rows included, and leaves Count alone; the caller has
  // to keep it right.
  if (Rows == nullptr || Capacity <= 0) return;
  if (upward) {
    // The first row is lost and the last place is cleared further down. In the other direction the
    // last row is lost and the first place becomes empty.
    MoveRows(Rows, Rows + 1, Capacity - 1);
  } else {
    MoveRows(Rows + 1, Rows, Capacity - 1);
    Rows[0] = TAlarmRow{};
    return;
  }
  Rows[Capacity - 1] = TAlarmRow{};
}

// Removes n rows from the top. With 10 rows and n = 3, rows 4 to 10 move to 1 to 7, places 8 to 10
// are cleared and Count becomes 7. Asking for more than there are empties the table.
void CAlarmSheet::DropFirstRecords(INT n) {
  if (Rows == nullptr || n <= 0) return;
  if (Count < n) {
    Count = 0;
    ZeroRows(Rows, Capacity);
    return;
  }
  // Only the filled rows move: the rows past the count are empty.
  MoveRows(Rows, Rows + n, Count - n);
  ZeroRows(Rows + (Count - n), n);
  Count -= n;
}

// Makes room for n rows at the top. They are empty but already included in Count, so the caller
// must fill them.
void CAlarmSheet::OpenFirstRecords(INT n) {
  if (Rows == nullptr || n <= 0) return;
  // A request for the whole capacity or more clears the table and leaves Count at 0, not at n.
  if (n >= Capacity) {
    Count = 0;
    ZeroRows(Rows, Capacity);
    return;
  }
  // Only the filled rows move (the last ones fall off a full table): a
  // page read backward opens one row at a time, and moving the whole
  // buffer each time made its cost grow with the square of the capacity.
  MoveRows(Rows + n, Rows, std::min(Count, Capacity - n));
  // With capacity 10, 9 rows and n = 3, the move above carries min(9, 7) = 7 rows to places 4 to
  // 10; the last two are lost and Count ends at 10.
  ZeroRows(Rows, n);
  Count = std::min(Capacity, Count + n);
}

// Sets a flag, given as a bit number and not as a mask, on the rows of the alarm described by
// copy. The copy also collects the flags of the rows it matched, so the caller sees their joint
// state. Rows above the window are not visited.
void CAlarmSheet::MarkAlarm(TAlarmRow& copy, DWORD bit, bool repaint) {
  // A confirmation without an alarm key concerns the whole element, so rows are then matched by
  // name.
  const bool byName = bit == kBitConfirmed && copy.AlarmKey.Empty();
  const bool firstOnly = Model != nullptr && Model->TableType == vi_aldlg::kTableAggregate;
  for (INT i = WindowStart() + 1; i <= Count; ++i) {
    TAlarmRow& r = Row(i);
    const bool match = byName ? std::strcmp(r.Name, copy.Name) == 0 : SameKey(r.AlarmKey, copy.AlarmKey);
    if (!match) continue;
    r.Flags |= 1u << bit;
    copy.Flags |= r.Flags;
    // UpdateRow is given the row counted from the window's start, not the buffer index.
    if (repaint) UpdateRow(kAlarmTableHandle, DWORD(i - WindowStart()));
    if (firstOnly) break;
  }
}

// The reverse of MarkAlarm for one bit, matched by key only.
void CAlarmSheet::UnmarkAlarm(const qk_def::CUTC& key, DWORD bit, bool repaint) {
  const bool firstOnly = Model != nullptr && Model->TableType == vi_aldlg::kTableAggregate;
  for (INT i = WindowStart() + 1; i <= Count; ++i) {
    TAlarmRow& r = Row(i);
    if (!SameKey(r.AlarmKey, key)) continue;
    r.Flags &= ~(1u << bit);
    if (repaint) UpdateRow(kAlarmTableHandle, DWORD(i - WindowStart()));
    // An aggregate table holds one row per key, so the first match ends the search; a list may
    // hold a rise, a finish and a confirmation with the same key.
    if (firstOnly) break;
  }
}

// Empties the rows but keeps the buffer and its capacity for refilling.
void CAlarmSheet::ClearRows() {
  Count = 0;
  if (Rows != nullptr) ZeroRows(Rows, Capacity);
  NewLogPos(vdata::TLogCoord{LogPos.x, 0});
}

// Also gives the buffer back. The next SetCapacity finds Rows null and allocates a new one.
void CAlarmSheet::Release() {
  ClearRows();
  delete[] Rows;
  Rows = nullptr;
  Capacity = 0;
}

// The earliest time in the table, whichever end it is at. An empty table answers with the start of
// the model's range; without a model too, time is left untouched, so the caller should set it
// beforehand.
void CAlarmSheet::GetFirstTime(qk_def::CUTC& time) {
  const bool descending = Model != nullptr && Model->SortOrder == vi_aldlg::kSortDescending;
  if (Count <= 0) {
    if (Model != nullptr) time = Model->RangeStart;
    return;
  }
  time = (descending ? Row(Count) : Row(1)).First.Time;
}

// The counterpart of GetFirstTime: the latest row, or the end of the range for an empty table.
void CAlarmSheet::GetLastTime(qk_def::CUTC& time) {
  const bool descending = Model != nullptr && Model->SortOrder == vi_aldlg::kSortDescending;
  if (Count <= 0) {
    if (Model != nullptr) time = Model->RangeEnd;
    return;
  }
  time = (descending ? Row(1) : Row(Count)).First.Time;
}

void CAlarmSheet::RestoreSelection() {
  // Looks for the window row at which the remembered buffer row SelectedRowIndex is shown now,
  // counting only shown rows.
  INT shown = 0, at = 0;
  for (INT i = WindowStart() + 1; i <= Count; ++i) {
    if (!IsEventShown(Row(i).EventKind) && !IsHistory() &&
        !(Model != nullptr && Model->TableType == vi_aldlg::kTableAggregate))
      continue;
    ++shown;
    if (i == SelectedRowIndex) at = shown;
  }
  // If the remembered row is not in the window, the old window row is kept, limited to what is
  // there: window row 8 with 5 shown rows on a page of 10 becomes 5. With no shown rows it becomes
  // 0 and nothing is selected.
  SelectedWindowRow = at != 0 ? at : std::min({SelectedWindowRow, shown, PageRows()});
  if (SelectedWindowRow > 0) SelRowNumber(DWORD(SelectedWindowRow));
}

// --- Cells --------------------------------------------------------------------------------------

INT CAlarmSheet::ColumnKind(DWORD column) const {
  // Columns count from 1, the layout array from 0. A null model also gives kNoColumn, so a caller
  // that gets a real kind may use Model without a test.
  if (Model == nullptr || column == 0 || column > vi_aldlg::kLayoutSize) return vi_aldlg::kNoColumn;
  const INT kind = Model->CurrentLayout()[column - 1];
  return kind > vi_aldlg::kColLastAggregate ? vi_aldlg::kNoColumn : kind;
}

void CAlarmSheet::FormatTime(const TAlarmEventPart& part, INT kind, DWORD high, char* text) {
  // An absent part leaves text as it was, so the caller must have emptied it.
  if (!part.Present || Model == nullptr) return;
  // Date and time columns repeat every four kinds: with kColDate at 9, kind 13 gives 4 % 4 = 0, a
  // date, and kind 14 gives 1, a time. ZoneShift is subtracted in days, the unit of a Julian date.
  const bool date = (kind - vi_aldlg::kColDate) % 4 == 0;
  vchtool::FormatDateTime(date ? Model->DateMask : Model->TimeMask, part.Time.JulianDate - Model->ZoneShift, date,
                          !date, high, text);
}

bool CAlarmSheet::GetCellText(INT index, DWORD column, DWORD high, char* text) {
  // False means that there is no such row, and text is not written. A cell with nothing to show
  // returns true with an empty text.
  if (index <= 0 || index > Count || Model == nullptr) return false;
  text[0] = 0;
  const INT kind = ColumnKind(column);
  const TAlarmRow& r = Row(index);
  const auto put = [&](const char* s) { rtbase::StrAssign(high, text, DWORD(std::strlen(s)), s); };
  const bool listType = Model->TableType == vi_aldlg::kTableList;
  switch (kind) {
    case vi_aldlg::kColName: put(r.Name); break;
    case vi_aldlg::kColAlarmKind: {
      // 0 lo_alarm, 1 lo_warning, 3 hi_warning, 4 hi_alarm; kNoAlarmKind none.
      static const int slot[5] = {0, 2, -1, 3, 1};
      static_assert(kNoAlarmKind == 2);
      // The model keeps its kind texts in another order than the kind numbers: hi_alarm, number 4,
      // takes text 1, and lo_warning, number 1, takes text 2. A row without a kind has slot -1 and
      // stays blank.
      if (r.AlarmKind < 5 && slot[r.AlarmKind] >= 0) put(Model->AlarmKindTexts[slot[r.AlarmKind]]);
      break;
    }
    case vi_aldlg::kColEventKind:
      // Event kinds start at 1 and their texts at 0; a row with kind 0 shows nothing.
      if (r.EventKind >= kEventRise && r.EventKind <= kEventConfirmGroup) put(Model->EventKindTexts[r.EventKind - 1]);
      break;
    case vi_aldlg::kColAlarmState:
      // The index is built from two bits, finished as 1 and confirmed as 2, so an alarm that is
      // both takes text 3.
      put(Model->AlarmStateTexts[((r.Flags & kRowFinished) ? 1 : 0) + ((r.Flags & kRowConfirmed) ? 2 : 0)]);
      break;
    case vi_aldlg::kColText: put(r.Text); break;
    case vi_aldlg::kColAlarmId:
    case vi_aldlg::kColPriority:
      // A row without any event stays blank here and does not show a 0.
      if (r.AnyPart()) {
        char n[16];
        std::snprintf(n, sizeof n, "%u", kind == vi_aldlg::kColAlarmId ? r.AlarmId : DWORD(r.Priority));
        put(n);
      }
      break;
    default: {
      // Splits the remaining kinds by four: with kColOperator at 8, kind 14 gives group 6 / 4 = 1
      // and field 6 % 4 = 2, the time of the finish. In a list table the kinds 8 to 11 fall into
      // group 0 and so read First, where the row's event is kept whatever its kind.
      if (kind < vi_aldlg::kColOperator) break;
      const INT group = (kind - vi_aldlg::kColOperator) / 4;  // 0 first, 1 finish, 2 confirm
      const INT field = (kind - vi_aldlg::kColOperator) % 4;  // operator, date, time, value
      const TAlarmEventPart& part = group == 0 ? r.First : group == 1 ? r.Finish : r.Confirm;
      if (!part.Present) break;
      // The value of a group confirmation is left out in both table types: by event kind for a
      // list row, and by the event kind or the group flag for an aggregate row.
      if (field == 0) put(part.Operator);
      else if (field == 1 || field == 2) FormatTime(part, kind, high, text);
      else if (group == 0 && !(listType && r.EventKind == kEventConfirmGroup)) put(part.Value);
      else if (group == 1) put(part.Value);
      else if (group == 2 && r.EventKind != kEventConfirmGroup && !(r.Flags & kRowGroupConfirmed)) put(part.Value);
      break;
    }
  }
  return true;
}

DWORD CAlarmSheet::GetShownColumnCount(bool withoutIcon) {
  if (Model == nullptr) return 0;
  const DWORD set = Model->ShownColumns();
  // The aggregate set has its kinds from 3 on moved one place up: its last
  // kind is bit 20.
  const int last =
      Model->TableType == vi_aldlg::kTableAggregate ? vi_aldlg::kColLastAggregate + 1 : vi_aldlg::kColLastList;
  DWORD n = 0;
  // Bit 0 of the set is the icon column, so starting at 1 leaves it out.
  for (int b = withoutIcon ? 1 : 0; b <= last; ++b)
    if (b != 3 && (set & (1u << b))) ++n;
  return n;
}

bool CAlarmSheet::DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId,
                                  char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font,
                                  DWORD& textColour, DWORD& reserved, DWORD& tableFlags, DWORD& rowMode,
                                  std::int32_t& rowDepth) {
  dv_leaf::CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon, secondIcon, font,
                                           textColour, reserved, tableFlags, rowMode, rowDepth);
  // The sheet offers a single table; any other index ends the listing with false. The base has
  // filled the outputs before this, and the lines below replace those that differ.
  if (index != kAlarmTableHandle) return false;
  handle = kAlarmTableHandle;
  parentId = 0xFFFFFFFF;
  rtbase::StrAssign(dv_leaf::kNameHigh, name, sizeof kTableTitle - 2, kTableTitle);
  icon = nullptr;
  tableFlags = kAlarmTableAttributes;
  return true;
}

namespace {

// Widths of a column: characters and pixels, grown by each text it may
// show.
struct TColumnWidth {
  vgr::HFONT Font = nullptr;
  DWORD Chars = 0;
  std::int32_t Pixels = 0;
  // Characters and pixels are maximised separately, because in a proportional font the longest
  // text need not be the widest. Font must be set first.
  void Take(const char* text) {
    const DWORD n = DWORD(std::strlen(text));
    Chars = std::max(Chars, n);
    if (n > 0) Pixels = std::max(Pixels, vgr::GetTextW2(Font, n, text));
  }
};

constexpr DWORD kJustifyLeft = 2, kJustifyCentre = 4, kJustifyRight = 8, kJustifyKeep = 0x80000000u;
constexpr DWORD kIconColumnFlags = 19, kTextColumnFlags = 4, kPlainColumnFlags = 0;
constexpr std::int32_t kIconColumnWidth = 20, kTextMargin = 10;
constexpr DWORD kIconPlacement = 36, kCharsMargin = 2, kNameLeast = 10, kPriorityLeast = 6;
// Only formatted to see how wide a date or time becomes with the current masks.
constexpr double kSampleDate = 2451909.5;

}  // namespace

const char* GetColumnTitle(INT kind, bool aggregate) {
  // The titles stop at the last list kind unless the table is aggregate; anything outside gives an
  // empty title and not a null pointer.
  if (kind < 0 || kind > vi_aldlg::kColLastAggregate || (!aggregate && kind > vi_aldlg::kColLastList)) return "";
  // Kinds 8 to 11 have their own titles in the list type.
  const bool listTitle = kind <= vi_aldlg::kColPriority || (!aggregate && kind <= vi_aldlg::kColValue);
  // With kind 9 a list table gives "Datum", while an aggregate table takes entry 9 - 8 = 1 of the
  // other array, "Datum-vznik".
  return listTitle ? kListTitles[kind] : kAggregateTitles[kind - vi_aldlg::kColOperator];
}

bool CAlarmSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                   DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                   DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars, vcom::TPoint& iconSize,
                                   vgr::HFONT& font, DWORD& colour) {
  dv_leaf::CSheetDataView::DS_GetColumnInfo(index, table, high, title, widthMode, contentFlags, width, userWidth,
                                            textJustify, iconJustify, maxChars, iconSize, font, colour);
  const INT kind = ColumnKind(index);
  if (kind == vi_aldlg::kNoColumn) return false;
  // Model cannot be null here: ColumnKind would have returned kNoColumn.
  CAlarmViewerModel& m = *Model;
  const bool aggregate = m.TableType == vi_aldlg::kTableAggregate;
  const char* t = GetColumnTitle(kind, aggregate);
  rtbase::StrAssign(high, title, DWORD(std::strlen(t)), t);
  font = m.Font;
  widthMode = dv_leaf::wmUser;
  if (kind == vi_aldlg::kColIcon) {
    contentFlags = kIconColumnFlags;
    userWidth = kIconColumnWidth;
    iconJustify = kIconPlacement;
    iconSize = vcom::TPoint{12, 14};
    // ReceiveEvent compares clicks with this position to tell whether the icon column was hit.
    m.IconColumn = INT(index);
    return true;
  }
  colour = m.TextColor;
  // Texts are measured in the table's font (none: the default font).
  const vgr::HFONT measured = m.Font != nullptr ? m.Font : vgr::DefaultFont();
  TColumnWidth w;
  w.Font = measured;
  w.Take(t);
  // At least 1 pixel, so that a width computed from characters cannot collapse to 0.
  const std::int32_t charW = std::max(1, vgr::GetCharW(measured, 'w'));
  bool byChars = false;  // pixels from the characters, not the texts
  const INT field = kind >= vi_aldlg::kColOperator ? (kind - vi_aldlg::kColOperator) % 4 : -1;
  contentFlags = kTextColumnFlags;
  textJustify = kind >= vi_aldlg::kColOperator ? (kind <= vi_aldlg::kColValue ? kJustifyKeep | kJustifyRight
                                                                              : kJustifyRight)
                                               : kJustifyLeft;
  switch (kind) {
    case vi_aldlg::kColName:
      contentFlags = kPlainColumnFlags;
      textJustify = kJustifyRight;
      // A running viewer knows its elements and measures their long names. At design time there is
      // nothing to measure, so a least number of characters is taken: with a shorter title, 10 + 2
      // = 12 times the width of 'w'.
      if (Running()) {
        for (const CAlarmListItem* i = m.AlarmList.First(); i != nullptr; i = CAlarmItemList::Next(i))
          if (i->Element != nullptr) {
            char name[kRowTextHigh + 1] = {};
            i->Element->GetLongId(kRowTextHigh, name);
            w.Take(name);
          }
      } else {
        w.Chars = std::max(w.Chars, kNameLeast);
        byChars = true;
      }
      break;
    case vi_aldlg::kColAlarmKind:
      for (const auto& text : m.AlarmKindTexts) w.Take(text);
      break;
    case vi_aldlg::kColEventKind:
      contentFlags = kPlainColumnFlags;
      textJustify = kJustifyCentre;
      for (const auto& text : m.EventKindTexts) w.Take(text);
      break;
    case vi_aldlg::kColAlarmState:
      for (const auto& text : m.AlarmStateTexts) w.Take(text);
      break;
    case vi_aldlg::kColText:
      for (const CAlarmListItem* i = m.AlarmList.First(); i != nullptr; i = CAlarmItemList::Next(i))
        if (i->Element != nullptr)
          for (DWORD attribute : {kAttrText, kAttrWarningText}) {
            // The value is initialised and released in each round, since GetValueIndex may fill it
            // anew. An attribute that is missing or not a string leaves text empty, and Take then
            // changes nothing.
            qk_def::TValue v;
            qk_def::InitValue(&v);
            char text[kRowTextHigh + 1] = {};
            if (i->Element->GetValueIndex(v, 0, attribute, nullptr) && qk_def::IsStringType(v.Type))
              qk_def::ValueToStringA(v, 0, kRowTextHigh, text);
            qk_def::DoneValue(&v);
            w.Take(text);
          }
      break;
    case vi_aldlg::kColAlarmId: byChars = true; break;
    case vi_aldlg::kColPriority:
      w.Chars = std::max(w.Chars, kPriorityLeast);
      byChars = true;
      break;
    default:
      if (field == 0) {
        byChars = true;  // operator
      } else if (field == 1 || field == 2) {
        // Measured from a text made with the masks in use, so changing a mask changes the column
        // width too.
        char sample[64] = {};
        vchtool::FormatDateTime(field == 1 ? m.DateMask : m.TimeMask, kSampleDate, field == 1, field == 2,
                                sizeof sample - 1, sample);
        w.Take(sample);
      } else {
        // Room for the digits grows with the decimal places: 0 gives 8 characters, 2 gives 11. A
        // longer title wins. The width then takes the wider of '*' and '9', which is why this case
        // returns by itself and skips the common calculation below.
        const DWORD digits = m.DecPlaces == 0 ? 8 : m.DecPlaces + 9;
        w.Chars = std::max({w.Chars, digits, DWORD(4), DWORD(5)});
        maxChars = w.Chars + kCharsMargin;
        userWidth = std::int32_t(maxChars) * std::max(vgr::GetCharW(measured, '*'), vgr::GetCharW(measured, '9'));
        return true;
      }
      break;
  }
  maxChars = w.Chars + kCharsMargin;
  // Either characters times the width of 'w', or the widest measured text plus a margin; byChars
  // tells which of the two the case above has prepared.
  userWidth = byChars ? std::int32_t(maxChars) * charW : w.Pixels + kTextMargin;
  return true;
}

// --- Colours, texts and icons -------------------------------------------------------------------

bool CAlarmSheet::DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) {
  // Emptied first, so each early return below leaves a blank cell.
  text[0] = 0;
  if (table != kAlarmTableHandle || Model == nullptr) return false;
  if (Rows == nullptr) {
    textColour = 0xFFFFFFFF;
    return true;
  }
  const CAlarmViewerModel& m = *Model;
  const auto fontFor = [&](DWORD flags) {
    // A row whose confirmation has been requested but not yet received is drawn in the derived
    // font; DS_Notify sets that flag and removes it if the request fails. Without a derived font
    // the normal one is used.
    const bool requested = (flags & kRowRequested) && !(flags & kRowConfirmed);
    vgr::HFONT f = requested && m.DerivedFont != nullptr ? m.DerivedFont : m.Font;
    if (gc != nullptr) gc->Font = f;
  };
  if (Running()) {
    // The sheet passes rows counted from the table's start: with 15 rows above the window, row 18
    // is window row 3. FindShownRecord then skips the hidden events.
    const INT n = INT(row) - WindowStart();
    if (n > PageRows()) return false;
    INT index = 0;
    FindShownRecord(n, index);
    // A place below the last filled row is a valid, empty cell, not an error.
    if (index <= 0 || index > Count) return true;
    const TAlarmRow& r = Row(index);
    fontFor(r.Flags);
    // An aggregate row is coloured by its state, built from two flags; a list row is coloured by
    // the one event it stands for. A list row of another kind leaves textColour as the caller
    // passed it.
    if (m.TableType == vi_aldlg::kTableAggregate) {
      const bool f = r.Flags & kRowFinished, c = r.Flags & kRowConfirmed;
      textColour = c && f ? m.InactiveConfirmedAlarm : f ? m.InactiveAlarm : c ? m.ActiveConfirmedAlarm : m.ActiveAlarm;
    } else if (r.EventKind == kEventRise) {
      textColour = m.ActiveAlarm;
    } else if (r.EventKind == kEventFinish) {
      textColour = m.InactiveAlarm;
    } else if (r.EventKind == kEventConfirm || r.EventKind == kEventConfirmGroup) {
      textColour = m.ConfirmColor;
    }
    return GetCellText(index, column, high, text);
  }
  // The design-time preview: five sample rows.
  if (INT(row) > PageRows()) return false;
  const INT n = INT(row) + WindowStart();
  if (n > Capacity) return true;
  if (n <= Capacity && n >= 1) fontFor(Row(n).Flags);
  const vgr::TColor colours[5] = {m.ActiveAlarm, m.InactiveAlarm, m.ActiveConfirmedAlarm, m.InactiveConfirmedAlarm,
                                  m.ConfirmColor};
  // Each of the five sample rows demonstrates one of the model's alarm colours.
  textColour = n >= 1 && n <= 5 ? colours[n - 1] : m.ActiveAlarm;
  if (n < 1 || n > 5) return true;
  static const char* const kNames[5] = {"active_alarm", "inactive_alarm", "active_confirmed_alarm",
                                        "inactive_confirmed_alarm", "confirm_alarm"};
  static const int kKinds[5] = {0, 2, 3, 1, 1};   // lo_alarm, lo_warning, hi_warning, hi_alarm, hi_alarm
  static const int kEvents[5] = {0, 1, 0, 1, 3};  // rise, finish, rise, finish, confirm_group
  const INT kind = ColumnKind(column);
  const auto put = [&](const char* s) { rtbase::StrAssign(high, text, DWORD(std::strlen(s)), s); };
  if (kind == vi_aldlg::kColName) put(kNames[n - 1]);
  else if (kind == vi_aldlg::kColAlarmKind) put(m.AlarmKindTexts[kKinds[n - 1]]);
  else if (kind == vi_aldlg::kColEventKind) put(m.EventKindTexts[kEvents[n - 1]]);
  else if (kind >= vi_aldlg::kColDate && (kind - vi_aldlg::kColDate) % 4 <= 1 && kind != vi_aldlg::kColValue &&
           (kind - vi_aldlg::kColOperator) % 4 != 3 && (kind - vi_aldlg::kColOperator) % 4 != 0) {
    // Date and time cells of the preview show the present moment. Present has to be set, or
    // FormatTime would write nothing.
    TAlarmEventPart now;
    now.Present = 1;
    now.Time = qk_def::CUTC{qk_def::GetCurrentJD(), 0};
    FormatTime(now, kind, high, text);
  }
  return true;
}

bool CAlarmSheet::DS_ReadDataPIcon(DWORD table, DWORD row, DWORD column, vgr::TIcon& icon) {
  (void)column;
  // Each early exit returns true with no icon, so the cell is simply drawn empty.
  icon = nullptr;
  if (table != kAlarmTableHandle || Rows == nullptr || Model == nullptr) return true;
  // The sheet row counts from the table's first row: inside the page when
  // it is within the window.
  if (!(Model->ShownColumns() & 1u) || INT(row) - WindowStart() > PageRows()) return true;
  DWORD id = 0;
  if (Running()) {
    INT index = 0;
    FindShownRecord(INT(row) - WindowStart(), index);
    if (index <= 0 || index > Count) return true;
    const TAlarmRow& r = Row(index);
    if (Model->TableType == vi_aldlg::kTableAggregate) {
      // The icon, like the colour, follows the finished and confirmed flags, and it also tells a
      // group confirmation from a single one. That one is recognised by the event kind or by the
      // group flag, as the row may carry either.
      const bool f = r.Flags & kRowFinished, c = r.Flags & kRowConfirmed;
      const bool group = r.EventKind == kEventConfirmGroup || (r.Flags & kRowGroupConfirmed);
      if (!f && !c) id = vi_alrm_::kRowActive;
      else if (f && !c) id = vi_alrm_::kRowFinished;
      else if (!f) id = group ? vi_alrm_::kRowGroupConfirmed : vi_alrm_::kRowConfirmed;
      else id = group ? vi_alrm_::kRowFinishedGroupConfirmed : vi_alrm_::kRowFinishedConfirmed;
    } else {
      static const DWORD kByEvent[5] = {0, vi_alrm_::kRowActive, vi_alrm_::kRowFinished, vi_alrm_::kRowConfirm,
                                        vi_alrm_::kRowConfirmGroup};
      // Guards the table lookup; kind 0 maps to id 0, which means no icon.
      if (r.EventKind <= kEventConfirmGroup) id = kByEvent[r.EventKind];
    }
  } else {
    static const DWORD kSample[5] = {vi_alrm_::kRowActive, vi_alrm_::kRowFinished, vi_alrm_::kRowFinished,
                                     vi_alrm_::kRowConfirm, vi_alrm_::kRowConfirmGroup};
    const INT n = INT(row) + WindowStart();
    if (n >= 1 && n <= 5) id = kSample[n - 1];
  }
  if (id != 0) icon = vi_alrm_::Icon(id);
  return true;
}

// --- Rows from the history ------------------------------------------------------------------------

namespace {

// A dynamic text into a field, cut at its highest index.
void TakeText(const vdstr::TDStringA* text, DWORD high, char* field) {
  // A null or empty text leaves an empty field. The field must have high + 1 bytes, as high is its
  // last index.
  field[0] = 0;
  if (text != nullptr && text->length > 0) rtbase::StrAssign(high, field, text->length - 1, text->Chars());
}

}  // namespace

void CAlarmSheet::FillEventPart(TAlarmEventPart& part, const qk_def::CUTC& time, DWORD status,
                                const qk_def::TValue& value, const vdstr::TDStringA* user,
                                qk_expr::CDataElement* element) {
  // Present is what GetCellText, FormatTime and the list conversion test before they use the part.
  part.Present = 1;
  part.Time = time;
  part.Status = status;
  TakeText(user, kRowTextHigh, part.Operator);
  // The element's mask in the data groups (its entry by long name).
  const char* mask = "";
  char name[kRowTextHigh + 1] = {};
  vchart::CGroupItem* entry = nullptr;
  if (element != nullptr && Model != nullptr) {
    element->GetLongId(kRowTextHigh, name);
    // The mask set for the element in the data groups goes first. If none is found, mask stays
    // empty and FormatAlarmValue falls back to the element's own mask, then to the number of
    // decimals.
    if (Model->Groups.FindItemInAny(name, 0, entry)) mask = entry->Mask;
  }
  FormatAlarmValue(value, mask, element, Model != nullptr ? Model->DecPlaces : vi_aldlg::kDefaultDecPlaces,
                   kValueTextHigh, part.Value);
}

void CAlarmSheet::FillRecord(TAlarmRow* row, const qk_data::CMergerValueInfo& info) {
  // Builds a complete row from one merged event; anything the row held before is lost. Model may
  // be null, in which case a plain list row results.
  if (row == nullptr) return;
  *row = TAlarmRow{};
  // The key is the time the alarm was set off, while First gets the time of this event. All events
  // of one alarm therefore share the key, which SameKey searches depend on.
  row->AlarmKey = info.SetOffUTC;
  const DWORD f = info.AlarmFlags;
  static const DWORD kKindBits[] = {qk_expr::aeLowAlarm, qk_expr::aeLowWarning, qk_expr::aeHighWarning,
                                    qk_expr::aeHighAlarm};
  // Flags that name no kind (a group confirmation) leave the row without
  // one, not with lo_alarm's 0.
  row->AlarmKind = kNoAlarmKind;
  // The kind stored is the bit number, not the mask. If several bits are set, the first in the
  // order of kKindBits wins.
  for (DWORD kind : kKindBits)
    if (f & (1u << kind)) {
      row->AlarmKind = kind;
      break;
    }
  row->Confirmed = (f & qk_data::avfConfirmed) ? 1 : 0;
  row->Finished = (f & qk_data::avfFinished) ? 1 : 0;
  qk_expr::CDataElement* element = info.PDataElement;
  if (element != nullptr) element->GetLongId(kRowTextHigh, row->Name);
  // The first flag that matches decides. With none set the kind stays 0, and a list table does not
  // show the row.
  if (f & qk_data::avfSetOff) row->EventKind = kEventRise;
  else if (f & qk_data::avfFinish) row->EventKind = kEventFinish;
  else if (f & qk_data::avfConfirmation) row->EventKind = kEventConfirm;
  else if (f & qk_data::avfConfirmationOfAll) row->EventKind = kEventConfirmGroup;
  if (element != nullptr) {
    // The id stays 0 when the element has no numeric id. The value is released on both outcomes.
    qk_def::TValue id;
    qk_def::InitValue(&id);
    if (element->GetValueIndex(id, 0, kAttrId, nullptr) && qk_def::IsNumericValue(id))
      row->AlarmId = DWORD(qk_expr::ValueToInt32(id));
    qk_def::DoneValue(&id);
  }
  row->Priority = INT(info.Priority);
  TakeText(info.Message, kRowTextHigh, row->Text);
  // The state is kept twice, in the Confirmed and Finished fields and as flag bits; GetCellText
  // and the colours read the flags.
  if (row->Confirmed) row->Flags |= kRowConfirmed;
  if (row->Finished) row->Flags |= kRowFinished;
  // First takes the event itself, also when it is a finish or a confirmation. Only an aggregate
  // table gets the other two parts, which carry no status and a sequence of 0.
  FillEventPart(row->First, info.UTC, info.InfoFlags, info.Value, info.Operator, element);
  if (Model != nullptr && Model->TableType == vi_aldlg::kTableAggregate) {
    if (row->Finished)
      FillEventPart(row->Finish, qk_def::CUTC{info.Finish.JulianDate, 0}, 0, info.Finish.Value, info.Finish.Operator,
                    element);
    if (row->Confirmed)
      FillEventPart(row->Confirm, qk_def::CUTC{info.Confirmation.JulianDate, 0}, 0, info.Confirmation.Value,
                    info.Confirmation.Operator, element);
  }
}

// --- Events -------------------------------------------------------------------------------------

namespace {

// Commands of the table's menu that the viewer carries out.
constexpr DWORD kViewerCommands[] = {1176, 1177, 1181, 1190, 1191, 1192, 1193, 1194,
                                     1197, 1204, 1205, 1206, 1207, 1235, 1236, 2026};
constexpr DWORD kCmdGroups = 1176;
constexpr DWORD kCmdGroupChange = 1175;
// The sheet's own command that changes its settings, and what the frame
// is told then.
constexpr DWORD kCmdSheetSettings = 520;
constexpr std::uint32_t kStoppedClass = 0x400;

}  // namespace

// Finds the column, counted from 1, under a point in the sheet; 0 means none. Column places are
// relative to the whole sheet, so the horizontal scroll is taken off in units of kLogUnit. The
// left edge belongs to a column, the right edge to the next one.
DWORD CAlarmSheet::ColumnAtPoint(std::int32_t x, std::int32_t y) {
  if (y < 0 || y >= Rect.h) return 0;
  for (DWORD position = 1;; ++position) {
    dv_leaf::CColumnListElem* c = ColumnAt(position);
    if (c == nullptr) return 0;
    const std::int32_t left = c->x - dv_leaf::kLogUnit * LogPos.x;
    if (x >= left && x < left + c->width) return position;
  }
}

void CAlarmSheet::NotifyConfirm(const vcore::TEvent& event, DWORD column) {
  // Passes the row counted from the table's start, which DS_Notify turns back into a window row: Y
  // = 45 with rows of 20 and 15 rows above gives 2 + 15 + 1 = 18, window row 3. Holding Ctrl
  // confirms the whole group.
  const DWORD row = rowHeight > 0 ? DWORD(event.Y / rowHeight + WindowStart() + 1) : 0;
  DS_Notify((event.Modifiers() & vcore::kcCtrl) ? kNotifyConfirmAll : kNotifyConfirmAlarm, kAlarmTableHandle, row,
            column);
}

void CAlarmSheet::ReceiveEvent(vcore::TEvent* event) {
  // Events of this class are swallowed before anything else looks at them.
  if (event->Kind & kStoppedClass) {
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseDown && Model != nullptr && rowHeight > 0) {
    const std::int32_t x = event->X(), y = event->Y;
    const bool left = (event->Button() & vcore::mbLeft) != 0;
    // Confirming is tested before selecting: a double click on a column, or a single left click in
    // the icon column, asks for confirmation and goes no further.
    if (event->DoubleClick()) {
      if (const DWORD column = ColumnAtPoint(x, y)) {
        NotifyConfirm(*event, column);
        StopEvent(event);
        return;
      }
    } else if (left && (Model->ShownColumns() & 1u) && Model->IconColumn > 0 &&
               ColumnAtPoint(x, y) == DWORD(Model->IconColumn)) {
      NotifyConfirm(*event, DWORD(Model->IconColumn));
      StopEvent(event);
      return;
    }
    // A history table also moves its selection with the other mouse buttons. The event is stopped
    // here, so the base sheet does not see this click.
    if (left || IsHistory()) {
      SelectedWindowRow = y / rowHeight + 1;
      SelRowNumber(DWORD(SelectedWindowRow));
      INT index = 0;
      // SelectedRowIndex is the place in the buffer, SelectedWindowRow the place on screen.
      // RestoreSelection needs the first to find the row again after a shift of the window.
      if (FindShownRecord(SelectedWindowRow, index)) SelectedRowIndex = index;
      StopEvent(event);
      return;
    }
  }
  if ((event->Kind & vcore::evAnyCommand) && Model != nullptr) {
    for (DWORD c : kViewerCommands)
      if (event->Code == c) {
        DWORD code = c;
        // Without the right to edit groups, the same menu entry sends the command for merely
        // changing the group.
        if (code == kCmdGroups && !(Model->ToolContent & vi_aldlg::kToolEditGroups)) code = kCmdGroupChange;
        if (Model->Viewer != nullptr) view::CEventHandler::Send(Model->Viewer, vcore::evBroadcast, code);
        StopEvent(event);
        return;
      }
  }
  // Tested before the base call, which may alter the event, while the notice is sent after it,
  // once the base has handled the command.
  const bool settings = (event->Kind & vcore::evAnyCommand) && event->Code == kCmdSheetSettings &&
                        (event->Info & 0xFF) == 0;
  dv_leaf::CSheetDataView::ReceiveEvent(event);
  if (settings && Model != nullptr) {
    Model->State |= vi_aldlg::kStateSettingsChanged;
    if (Owner != nullptr) view::CEventHandler::Send(Owner, vcore::evBroadcast, kCmdSettingsChanged);
  }
}

// --- Printing -----------------------------------------------------------------------------------

qk::BOOL CAlarmSheet::Print(vgr::TPrintParam* param) {
  // The heights of the header and footer lines, the page counter from the
  // first page number, the date and time texts.
  if (Model != nullptr) Model->PrintSetup.MeasureHeaderFooter();
  // Comes after the measuring, because PrintHeaderHeight and PrintFooterHeight read the measured
  // heights during the layout.
  return dv_leaf::CSheetDataView::Print(param);
}

bool CAlarmSheet::FirstPrintLogPos(vdata::TLogCoord& pos) {
  dv_leaf::CSheetDataView::FirstPrintLogPos(pos);
  if (Model == nullptr) return false;
  // The rows of a page are those of the band between header and footer.
  vdata::TLogCoord size;
  // At least one pixel of height goes into the size, even if header and footer fill the page.
  CalcLogSize(Rect.w, std::max(1, Rect.h - PrintHeaderHeight() - PrintFooterHeight()), size);
  NewLogSize(size);
  SetData();
  currentHandle = dv_leaf::kNoHandle;
  ShowTable(kAlarmTableHandle);
  SetColumnMode(1, 0, true);
  UpdateTable(kAlarmTableHandle);
  // With an interval set, the table is cut to its filled rows and printed to the end. Otherwise a
  // single page height of the newest rows is printed and the capacity is kept.
  if (Model->PrintSetup.IntervalType != 0) {
    SetCapacity(Count, true);
  } else {
    SetLogicalRows();
    const INT p = PageRows();
    const bool descending = Model->SortOrder == vi_aldlg::kSortDescending;
    NewLogPos(vdata::TLogCoord{LogPos.x, descending || Count <= p ? 0 : std::max<INT>(1, Count - p + 1)});
  }
  if (Count <= 0) return false;
  // The time range of the printed rows, taken while the table is in its final state for printing.
  GetFirstTime(Model->ShownStart);
  GetLastTime(Model->ShownEnd);
  pos = LogPos;
  return true;
}

// As long as the first row stays the same, the base is still moving across the columns, and its
// answer stands. A move to further rows is allowed only when an interval is being printed.
bool CAlarmSheet::NextPrintLogPos(vdata::TLogCoord& pos) {
  const INT start = WindowStart();
  const bool more = dv_leaf::CSheetDataView::NextPrintLogPos(pos);
  if (WindowStart() == start) return more;
  return more && Model != nullptr && Model->PrintSetup.IntervalType != 0;
}

void CAlarmSheet::PaintView() {
  // On screen, or without a model, this is the ordinary sheet.
  if (!DocPrinting || Model == nullptr) {
    dv_leaf::CSheetDataView::PaintView();
    return;
  }
  // A printed page: the header's lines at its top, the table in the band
  // between header and footer (moved right by the layout's offset), the
  // footer's lines below it.
  vi_dlg::CPrintSetup& setup = Model->PrintSetup;
  const INT header = PrintHeaderHeight(), footer = PrintFooterHeight();
  std::int32_t cx = 0, cy = 0;
  GetClientOffset(cx, cy);
  if (setup.Header.Visible)
    for (int i = 0; i < 3; ++i)
      PaintHeaderLines(kHeaderTop, setup.Header, DWORD(i), Rect.w, setup, FileName);
  // Keeps the table out of the header and footer. Afterwards the origin is put back and the clip
  // removed, so that the footer can be painted.
  vgr::PushClipRect(0, header, Rect.w, std::max(0, Rect.h - header - footer));
  vgr::SetPrintOrigin(cx + setup.PrintOffsets[0], cy + header);
  dv_leaf::CSheetDataView::PaintView();
  vgr::SetPrintOrigin(cx, cy);
  vgr::PopClipRect();
  // The footer 5 pixels into its band (the table's band less the footer
  // and header heights, counted from the table's top).
  const INT footerTop = header + (Rect.h - footer - header) + kHeaderTop;
  if (setup.Footer.Visible)
    for (int i = 0; i < 3; ++i)
      PaintHeaderLines(footerTop, setup.Footer, DWORD(i), Rect.w, setup, FileName);
  // Counted up after header and footer are painted, so both lines of a page see the same number.
  ++setup.PageCounter;
}

// Zero outside document printing, which lets SetLogicalRows use the same formula for screen and
// paper.
INT CAlarmSheet::PrintHeaderHeight() const {
  return DocPrinting && Model != nullptr && Model->PrintSetup.Header.Visible ? Model->PrintSetup.HeaderHeight : 0;
}

INT CAlarmSheet::PrintFooterHeight() const {
  return DocPrinting && Model != nullptr && Model->PrintSetup.Footer.Visible ? Model->PrintSetup.FooterHeight : 0;
}

// --- The local menu -----------------------------------------------------------------------------

namespace {

constexpr char kAlarmSection[] = "alarm_viewer";
constexpr char kDataSection[] = "data_viewer";
constexpr DWORD kAlways = 0;

struct TLocalMenuEntry {
  // An entry is offered when at least one of its bits is among the model's tools.
  DWORD Tools;  // any of these tool_content bits; kAlways: every menu
  const char* Section;
  const char* Key;
  const char* Text;
  const char* HotKey;
  DWORD HotPosition;
  const char* Shortcut;
  DWORD Command;
};

const TLocalMenuEntry* LocalMenuEntries() {
  using namespace vi_aldlg;
  // The place of an entry matters: LineBefore and the three constants below refer to entries by
  // index, so an insertion in the middle means adjusting them. The empty entry at the end, with a
  // null Key, stops the loop.
  static const TLocalMenuEntry entries[] = {
      {kToolEditAlarmList, kAlarmSection, "_mDoList", "Seznam alarmů..."_cz, "_mDoListP", 0, "", 1177},
      {kToolEditGroups | kToolChangeGroup, kDataSection, "_mDoSeries", "Skupiny...", "_mDoSeriesP", 1, "", 1176},
      {kToolShowEvents, kAlarmSection, "_mRiseOnOff", "Zapnout/vypnout zobrazení vzniku alarmů"_cz, "_mRiseOnOffP", 1,
       "Alt + 1", 1191},
      {kToolShowEvents, kAlarmSection, "_mFinishOnOff", "Zapnout/vypnout zobrazení zániku alarmů"_cz,
       "_mFinishOnOffP", 2, "Alt + 2", 1190},
      {kToolShowEvents, kAlarmSection, "_mConfirmOnOff", "Zapnout/vypnout zobrazení potvrzení alarmů"_cz,
       "_mConfirmOnOffP", 3, "Alt + 3", 1192},
      {kToolConfirm, kAlarmSection, "_mConfirmEvent", "Potvrdit událost"_cz, "_mConfirmEventP", 9, "Alt + C", 1194},
      {kToolConfirm, kAlarmSection, "_mConfirmGroup", "Potvrdit skupinu", "_mConfirmGroupP", 9, "Alt + A", 1197},
      {kToolBrowse, kAlarmSection, "_mBrowseOnOff", "Zapnout/vypnout prohlížení"_cz, "_mBrowseOnOffP", 0, "Alt + B",
       1193},
      {kToolEditGroups, kAlarmSection, "_mTreeOnOff", "Zobrazit/skrýt strom datových elementů"_cz, "_mTreeOnOffP", 1,
       "Alt + T", 1204},
      {kAlways, kAlarmSection, "_mToolBarOnOff", "Zobrazit/skrýt řádek nástrojů"_cz, "_mToolBarOnOffP", 15, "Alt + O",
       1205},
      {kToolSortOrder, kAlarmSection, "_mSortChange", "Změnit pořadí dat v tabulce"_cz, "_mSortChangeP", 7, "Alt + S",
       1207},
      {kToolTableType, kAlarmSection, "_mTableMode", "Změnit mód tabulky"_cz, "_mTableModeP", 7, "Alt + V", 1206},
      {kToolEditPrintPage, kDataSection, "_mDoTabPrint", "Tisková strana..."_cz, "_mDoTabPrintP", 8, "", 1181},
      {kToolPrint, kDataSection, "_mPrint", "Tisknout", "_mPrintP", 1, "Ctrl + P", 2026},
      {kToolSettings, kDataSection, "_mSaveSettings", "Uložit nastavení"_cz, "_mSaveSettingsP", 0, "", 1235},
      {kToolSettings, kDataSection, "_mLoadSettings", "Načíst nastavení"_cz, "_mLoadSettingsP", 0, "", 1236},
      {},
  };
  return entries;
}

// The first entries of the show_events and confirm groups and the browse
// entry (by their place in the table): a separator line precedes each
// when an entry was added before it.
bool LineBefore(std::size_t i) { return i == 2 || i == 5 || i == 7; }
constexpr std::size_t kFirstGroupEnd = 8;   // a line after the first eight entries
constexpr std::size_t kPrintFirst = 12;     // a line before the print entries
constexpr std::size_t kSettingsFirst = 14;  // a line before the settings pair

}  // namespace

void CAlarmSheet::BuildLocalMenu() {
  if (Menu == nullptr || Model == nullptr) return;
  // The menu is built anew each time, so old items must go first or they would appear twice.
  Menu->DeallocateItems();
  const DWORD tools = Model->ToolContent;
  // With no tools at all the menu stays empty, without even the entry that is otherwise in each
  // menu.
  if (tools == 0) {
    Menu->InitItems();
    return;
  }
  const TLocalMenuEntry* entries = LocalMenuEntries();
  const auto shown = [&](std::size_t i) {
    return entries[i].Tools == kAlways || (tools & entries[i].Tools) != 0;
  };
  bool added = false, firstGroup = false;
  for (std::size_t i = 0; entries[i].Key != nullptr; ++i) {
    // The line can be added before knowing whether this entry is shown, because the toolbar entry
    // after it is present in each menu and the line cannot end up last.
    if (i == kFirstGroupEnd && firstGroup) Menu->AddLine();
    if (i == kPrintFirst && (shown(kPrintFirst) || shown(kPrintFirst + 1))) Menu->AddLine();
    // Testing the first of the pair is enough, as both need the same tool bit.
    if (i == kSettingsFirst && shown(kSettingsFirst)) Menu->AddLine();
    if (!shown(i)) continue;
    if (LineBefore(i) && added) Menu->AddLine();
    const TLocalMenuEntry& e = entries[i];
    // Names a section for the lookups that follow, and must come before them. The scanner takes
    // the highest index, hence length less 1.
    qk_main::RunMsgScanner.Scanner.SetSection(DWORD(std::strlen(e.Section)) - 1, e.Section);
    const char* text =
        qk_main::RunMsgScanner.GetKeyPMsg(DWORD(std::strlen(e.Key)) - 1, e.Key, DWORD(std::strlen(e.Text)) - 1, e.Text);
    // Copied before the scanner is used again for the hot key position, so that the caption does
    // not depend on how long the returned pointer stays valid.
    const std::string kept = text;
    const DWORD hot = qk_main::RunMsgScanner.GetKeyHotPos(DWORD(std::strlen(e.HotKey)) - 1, e.HotKey, e.HotPosition);
    Menu->AddItem(kept.c_str(), e.Shortcut, std::int32_t(hot), nullptr, nullptr, e.Command);
    added = true;
    if (i < kFirstGroupEnd) firstGroup = true;
  }
  Menu->InitItems();
}

// --- Selection and companion views ----------------------------------------------------------------

namespace {
constexpr DWORD kNotifyCellSelected = 2;
constexpr DWORD kNotifyEditCell = 4;
constexpr DWORD kNotifyRowSelected = 5;
constexpr DWORD kNotifyColumnSelected = 7;
constexpr DWORD kOptionEditableCells = 1u << 8;
}  // namespace

bool CAlarmSheet::RowSelectable(DWORD row) {
  // The row counts from the top of the window and must lie both on the page and within the filled
  // rows: with 20 rows and 15 above the window, only rows 1 to 5 pass.
  return currentTable != nullptr && row >= 1 && row <= RowCount() && INT(row) <= Count - WindowStart();
}

bool CAlarmSheet::SelRowNumber(DWORD row) {
  // The frame's cursor row follows the selected window row, so that the
  // row picked by a click or moved to by a key is the one confirmed.
  auto* frame = dynamic_cast<CAlarmTableFrame*>(Owner);
  // The base class selects by rows counted from the table's start, while the frame and
  // SelectedWindowRow count from the window's top.
  const DWORD absolute = row + DWORD(std::max(0, WindowStart()));
  if (IsHistory()) {
    // A history table refuses a row outside the page or the data and keeps the present selection,
    // while the other tables drop it below.
    if (row < 1 || INT(row) > PageRows() || INT(absolute) > Count) return false;
    SelectedWindowRow = INT(row);
    SelectedRowIndex = INT(absolute);
    if (frame != nullptr) frame->CursorRow = SelectedWindowRow;
    return dv_leaf::CSheetDataView::SelRowNumber(absolute);
  }
  // A row that cannot be selected clears the selection everywhere: in the sheet, in the frame's
  // cursor and in the row numbers. The old row is repainted while selRow still names it.
  if (!RowSelectable(row)) {
    if (selRow != 0) UpdateRow(kAlarmTableHandle, selRow);
    selRow = 0;
    SelectedWindowRow = 0;
    if (frame != nullptr) frame->CursorRow = 0;
    RepaintParts(rpNumbers);
    return false;
  }
  if ((currentTable->flags & dv_leaf::tfTitleRows) && DS_IsTitleRow(currentHandle, row)) return false;
  DS_Notify(kNotifyRowSelected, currentHandle, selRow, selColumn);
  SelectedWindowRow = INT(row);
  if (frame != nullptr) frame->CursorRow = SelectedWindowRow;
  INT index = 0;
  // Goes through the event filter, so with hidden events the buffer index can be larger than
  // window start plus row.
  if (FindShownRecord(INT(row), index)) SelectedRowIndex = index;
  return dv_leaf::CSheetDataView::SelRowNumber(absolute);
}

bool CAlarmSheet::SelColumnNumber(DWORD position) {
  // Only reports the column; the sheet keeps no column selection of its own here.
  if (ColumnAt(position) == nullptr) return false;
  DS_Notify(kNotifyColumnSelected, currentHandle, selRow, position);
  return true;
}

bool CAlarmSheet::SelCellNumber(DWORD row, DWORD position) {
  if (!RowSelectable(row) || ColumnAt(position) == nullptr) return false;
  DS_Notify(kNotifyCellSelected, currentHandle, row, position);
  return true;
}

void CAlarmSheet::ShowCellEditor(DWORD row, DWORD position) {
  // Needs a filled row, an existing column and the editing option; otherwise nothing happens.
  if (RowSelectable(row) && ColumnAt(position) != nullptr && (options & kOptionEditableCells))
    DS_Notify(kNotifyEditCell, currentHandle, row, position);
}

void CAlarmSheet::SetSelect(bool on) {
  dv_leaf::CSheetDataView::SetSelect(on);
  // The cast gives null if there is no corner view or it is of another type; only this kind of
  // button has the mark that PaintView draws.
  if (auto* corner = dynamic_cast<CTableCornerButton*>(cornerView)) {
    corner->FlagByte = on ? 1 : 0;
    corner->InvalidateView();
  }
}

view::CView* CAlarmSheet::InitFriendView(vcore::TRect& rect) {
  const bool numbers = (options & dv_leaf::soRowNumbers) != 0;
  const bool header = (options & dv_leaf::soColumnHeader) != 0;
  // Makes or renews one companion view per call and returns it. The number strip comes first,
  // because it takes its width off rect for the views that follow.
  if (numbers && (numberView == nullptr || (keepFriends & dv_leaf::kfRowNumbers))) {
    if (numberView != nullptr && (keepFriends & dv_leaf::kfRowNumbers)) {
      // A strip marked to be kept is only moved to its new place; its width is retained.
      numberView->NewRect({rect.x, rect.y, numberView->Rect.w, rect.h - vcore::ScrollBarSize});
    } else {
      auto* n = new CAlarmRowNumbers;
      n->Table = this;
      // Created with width 0; the width taken off rect is read back after Init.
      n->Init({rect.x, rect.y, 0, rect.h - vcore::ScrollBarSize}, this);
      numberView = n;
    }
    rect.x += numberView->Rect.w;
    rect.w -= numberView->Rect.w;
    // Without this the next call would come back into this branch and not go on to the other
    // views.
    keepFriends &= ~dv_leaf::kfRowNumbers;
    return numberView;
  }
  // The corner sits where the two strips meet, taking its width from the row numbers and its
  // height from the column header, so both must exist already.
  if (header && numbers && columnView != nullptr && cornerView == nullptr && numberView != nullptr) {
    auto* corner = new CTableCornerButton;
    corner->Init({numberView->Rect.x, columnView->Rect.y, numberView->Rect.w, columnView->Rect.h}, this, kCmdCorner);
    cornerView = corner;
    return corner;
  }
  return dv_leaf::CSheetDataView::InitFriendView(rect);
}

void CAlarmSheet::ConfirmWindowRow(DWORD windowRow, bool all, DWORD column) {
  // Adds the window start, which DS_Notify subtracts again.
  DS_Notify(all ? kNotifyConfirmAll : kNotifyConfirmAlarm, kAlarmTableHandle,
            windowRow + DWORD(std::max(0, WindowStart())), column);
}

void CAlarmRowNumbers::ReceiveEvent(vcore::TEvent* event) {
  // A double click on a row number confirms that row, and with Ctrl its group. Y = 45 with rows of
  // 20 gives window row 3.
  if (event != nullptr && event->Kind == vcore::evMouseDown && event->DoubleClick() && Table != nullptr &&
      Table->rowHeight > 0 && event->Y >= 0) {
    Table->ConfirmWindowRow(DWORD(event->Y / Table->rowHeight + 1), (event->Modifiers() & vcore::kcCtrl) != 0, 1);
    StopEvent(event);
    return;
  }
  dv_leaf::CNumberView::ReceiveEvent(event);
}

CTableCornerButton::CTableCornerButton() {
  GCKind = kCornerContext;
  Options = kCornerOptions;
  State &= ~1u;
}

void CTableCornerButton::Init(const vcore::TRect& rect, view::CEventHandler* target, std::uint32_t command) {
  dv_leaf::CSheetCornerView::Init(rect, target, command);
  // Set again after the base Init, so that the constructor's values hold whatever the base has put
  // there.
  GCKind = kCornerContext;
  Options = kCornerOptions;
}

void CTableCornerButton::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && event->Kind == vcore::evMouseDown && Receiver != nullptr) {
    // Any mouse button triggers the command. The event is stopped before the broadcast goes out.
    StopEvent(event);
    view::CEventHandler::Send(Receiver, vcore::evBroadcast, Command);
    return;
  }
  view::CView::ReceiveEvent(event);
}

void CTableCornerButton::PaintView() {
  vgr::ShadedFrameFill(0, 0, Rect.w, Rect.h, vcore::HeightOfFrame);
  // The inset rectangle is the mark for a selected table; SetSelect switches it.
  if (FlagByte) {
    vgr::SetGCPaperColor(0);
    vgr::Rectangle(kCornerInset, kCornerInset, Rect.w - 2 * kCornerInset, Rect.h - 2 * kCornerInset);
  }
}

// --- Confirmation -------------------------------------------------------------------------------

void CAlarmSheet::DS_Notify(DWORD code, DWORD table, DWORD row, DWORD column) {
  (void)column;
  // Carries out a confirmation; any other code is ignored. The row counts from the table's start.
  if (table != kAlarmTableHandle || Model == nullptr) return;
  if (code != kNotifyConfirmAll && code != kNotifyConfirmAlarm) return;
  const INT n = INT(row) - WindowStart();
  INT index = 0;
  // The range is tested although a row was found, since history and aggregate tables get an index
  // without a check against Count.
  if (!FindShownRecord(n, index) || index <= 0 || index > Count) return;
  // Confirming needs the confirm tool and the operator's access level.
  if (!(Model->ToolContent & vi_aldlg::kToolConfirm)) return;
  if (Model->Viewer != nullptr && !Model->Viewer->AccessAllowed()) return;
  // A copy, because MarkAlarm adds flags to it and the name and key are still needed for the
  // request.
  TAlarmRow copy = Row(index);
  if (code == kNotifyConfirmAlarm) {
    // An alarm that is confirmed, or waiting for its confirmation, is not requested a second time.
    if (copy.Flags & (kRowConfirmed | kRowRequested)) return;
    // The mark is set before the request and taken back if the model refuses it. No repainting is
    // asked for here, as the row is redrawn once at the end.
    MarkAlarm(copy, kBitRequested, false);
    if (!Model->ConfirmElement(copy.Name, copy.AlarmKey, copy.AlarmKind)) UnmarkAlarm(copy.AlarmKey, kBitRequested, false);
  } else {
    MarkAlarm(copy, kBitRequested, false);
    // An empty key with aeConfirmAll stands for all alarms of the element; the mark is still set
    // and removed by the key of the chosen row.
    if (!Model->ConfirmElement(copy.Name, qk_def::CUTC{}, qk_expr::aeConfirmAll))
      UnmarkAlarm(copy.AlarmKey, kBitRequested, false);
  }
  if (IsHistory()) {
    SelectedWindowRow = n;
    SelRowNumber(DWORD(n));
  }
  UpdateRow(kAlarmTableHandle, DWORD(n));
}

}  // namespace vi_alarmview

namespace vi_alarmview {

void FormatAlarmValue(const qk_def::TValue& value, const char* mask, qk_expr::CDataElement* element,
                      DWORD decPlaces, DWORD high, char* text) {
  // Emptied first, so a value that is neither a number, a boolean nor a string shows as blank.
  text[0] = 0;
  if (qk_def::IsNumericValue(value)) {
    // For numbers the given mask goes first, then the element's own mask, then plain decimals. The
    // mask is passed with its highest index, which is why an empty one must be ruled out: length 0
    // less 1 would wrap round.
    if (mask != nullptr && mask[0] != 0)
      qk_def::ValueToStringFormat(value, DWORD(std::strlen(mask)) - 1, mask, high, text);
    else if (element != nullptr && element->Mask != nullptr && element->Mask->length > 0)
      qk_def::ValueToStringDFormat(value, element->Mask, high, text);
    else
      qk_def::ValueToStringDecPlaces(value, INT(decPlaces), high, text);
  } else if (value.Type == qk_def::vtBoolean) {
    const char* b = qk_def::ValueToBoolean(value, 0) ? "TRUE" : "FALSE";
    rtbase::StrAssign(high, text, DWORD(std::strlen(b)), b);
  } else if (qk_def::IsStringType(value.Type)) {
    qk_def::ValueToStringA(value, 0, high, text);
  }
}

}  // namespace vi_alarmview
