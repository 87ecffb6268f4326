// Lock and cursor of the trend (vi_trace/trend.h): the frozen copies of
// the buffers, the archive's reading position that stands for the
// cursor's sample, the records it loads into the window, the cursor's
// moves by a sample, by a page and to a clicked column, and the cursor
// move event.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "qk_comp/compiler.h"
#include "qk_main/log.h"
#include "rtbase/str.h"
#include "vi_trace/panels.h"
#include "vi_trace/trend.h"
#include "views/vcore.h"
#include "w32/msgbox.h"

namespace vi_trace {

namespace {

// Highest index of the error text that FireCursorMove takes from Invoke. The buffer has one char
// more, for the closing zero.
constexpr DWORD kErrorHigh = 255;

const char* PathOf(vlist::CBListElem* e) { return static_cast<qk_odbc::CFileListElem*>(e)->Path; }
// The count stops at kPathHigh, so a path that fills its field with no closing zero still gives a
// usable length.
DWORD HighOf(const char* path) { return DWORD(::strnlen(path, qk_odbc::kPathHigh)); }

// The stand-in of the hourglass while a long step runs.
class CBusyMouse {
 public:
  CBusyMouse() { vgr::SetStockMouse(vgr::smBusy); }
  // Runs on each way out of the block, so the early returns of MoveCursor need no reset of their
  // own. It sets the arrow and does not restore the shape shown before.
  ~CBusyMouse() { vgr::SetStockMouse(vgr::smArrow); }
  CBusyMouse(const CBusyMouse&) = delete;
  CBusyMouse& operator=(const CBusyMouse&) = delete;
};

}  // namespace

// The state names the directions to disable: 0 leaves both buttons usable, and unlocking passes
// kAllDisabled.
void CTrend::CursorButtons(DWORD state) {
  if (ToolsPanel != nullptr && Has(cnTools)) ToolsPanel->SetCursorButtons(state);
}

// CursorPos counts from 0, while the window's samples stand at buffer positions 1 to Samples,
// hence the + 1. CursorPos = Samples - 1 thus reads position Samples, the last one.
void CTrend::ShowCursorTime() {
  if (ToolsPanel == nullptr || !Has(cnTools) || LockedStamps == nullptr) return;
  const TTimeStamp& s = LockedStamps[std::min<DWORD>(DWORD(CursorPos) + 1, Samples)];
  ToolsPanel->SetCursorTime(s.Date, s.Time);
}

// The cursor is painted in XOR mode, so a second paint at the same column removes it. Callers
// therefore paint once before CursorPos changes and once after. Without a graphics context the
// view is invalidated instead.
void CTrend::XorCursor() {
  if (Graph.InitGC()) {
    Graph.PaintCursor();
    Graph.DoneGC();
  } else {
    Graph.InvalidateView();
  }
}

// --- Locking ---------------------------------------------------------------------------------

void CTrend::SetLock(bool on) {
  CBusyMouse busy;
  Locked = on ? 1 : 0;
  // The series hold bare pointers into the buffers, so they are dropped before the trend changes
  // between live and locked data, and are registered again below.
  Graph.ClearSeries();
  // Position 0, in front of the window's first sample, is copied too, so the count is one more
  // than Samples.
  const DWORD n = Samples + 1;
  if (on) {
    if (!Items.IsEmpty() && Stamps != nullptr) {
      std::memcpy(LockedStamps, Stamps, sizeof(TTimeStamp) * n);
      vlist::CListElem* e;
      for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
        auto* item = static_cast<CTrendItem*>(e);
        if (item->Samples != nullptr && item->Locked != nullptr)
          std::memcpy(item->Locked, item->Samples, sizeof(double) * n);
      }
      RegisterSeries(true);
    }
    // The cursor starts on the window's last sample, and the archive below is set to its last
    // record to match. Later moves keep the two in step, one record for one sample.
    CursorShown = 1;
    CursorPos = INT(Samples) - 1;
    CursorButtons(0);
    ShowCursorTime();
    if (Engine != nullptr) {
      // The list is made anew at each lock. With no file in it, or one that cannot be prepared,
      // the lock still holds, but there is no archive record to start from.
      FileList.DisposeList();
      Engine->CreateFileList(FileList);
      FileList.current = FileList.last;
      if (FileList.last != nullptr) {
        const char* path = PathOf(FileList.last);
        if (Engine->PrepareForRead(HighOf(path), path)) Engine->ReadLastRecord();
      }
    }
  } else {
    RegisterSeries(false);
    if (HasPanel()) {
      vlist::CListElem* e;
      for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
        auto* item = static_cast<CTrendItem*>(e);
        // An item whose last value is kNoValue keeps the text it shows.
        if (item->LastValue != kNoValue) item->SetValueText(item->LastValue);
      }
    }
    CursorShown = 0;
    if (Engine != nullptr) Engine->FinishRead();
    FileList.DisposeList();
    CursorButtons(kAllDisabled);
  }
  if (ToolsPanel != nullptr) ToolsPanel->LockBox.SetChecked(on);
  // BuildSeries makes the registered series visible again, so the visibility has to be
  // synchronised after it, not before.
  Graph.BuildSeries();
  SyncSerieVisibility(false);
  InvalidateView();
}

// --- The reading position ----------------------------------------------------------------------

bool CTrend::PrevRecord() {
  // The step is tried in the open file first and then in the previous one of the list, starting at
  // that file's last record. The return value is true only if a record was read.
  if (Engine == nullptr) return false;
  if (Engine->ReadPrevRecord()) return true;
  vlist::CBListElem* from = FileList.current;
  if (from != nullptr && from->prev != nullptr) {
    Engine->FinishRead();
    const char* path = PathOf(from->prev);
    if (Engine->PrepareForRead(HighOf(path), path) && Engine->ReadLastRecord()) {
      // The current file changes only after its record has been read, so a failed step leaves
      // FileList.current on the old file.
      FileList.current = from->prev;
      return true;
    }
    Engine->FinishRead();
    // The neighbour gave no record, so the old file is opened again and put on its first record,
    // the end at which the step back ran out.
    if (Engine->PrepareForRead(HighOf(PathOf(from)), PathOf(from))) Engine->ReadFirstRecord();
  }
  vcore::MessageBeep(w32::MB_OK);
  return false;
}

// Mirror of PrevRecord: the next file is entered at its first record, and after a failure the old
// file is opened again at its last.
bool CTrend::NextRecord() {
  if (Engine == nullptr) return false;
  if (Engine->ReadNextRecord()) return true;
  vlist::CBListElem* from = FileList.current;
  if (from != nullptr && from->next != nullptr) {
    Engine->FinishRead();
    const char* path = PathOf(from->next);
    if (Engine->PrepareForRead(HighOf(path), path) && Engine->ReadFirstRecord()) {
      FileList.current = from->next;
      return true;
    }
    Engine->FinishRead();
    if (Engine->PrepareForRead(HighOf(PathOf(from)), PathOf(from))) Engine->ReadLastRecord();
  }
  vcore::MessageBeep(w32::MB_OK);
  return false;
}

void CTrend::LoadRecord(DWORD position, TTimeStamp* stamps, bool scratch) {
  // Positions up to and including Samples are valid, as the buffers hold Samples + 1 entries.
  if (Engine == nullptr || position > Samples) return;
  TTimeStamp stamp;
  // A record whose stamp cannot be read gets a zeroed stamp, so the position does not keep that of
  // the sample it replaces.
  if (!ReadStamp(stamp)) stamp = TTimeStamp{};
  if (stamps != nullptr) stamps[position] = stamp;
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* item = static_cast<CTrendItem*>(e);
    double* buffer = scratch ? item->Scratch : item->Locked;
    if (buffer != nullptr) buffer[position] = ReadItemValue(*item);
  }
}

// --- Moves -------------------------------------------------------------------------------------

bool CTrend::StepLeft(bool& moved) {
  // The archive moves first. If it has no earlier record, the cursor and the buffers stay as they
  // are.
  if (!PrevRecord()) return false;
  if (CursorPos > 0) {
    --CursorPos;
    return true;
  }
  CursorPos = 0;
  // At the left edge the window shifts instead of the cursor. With Samples = 4, positions 0 to 3
  // go to 1 to 4, the old position 4 drops out, and the record just read is put at 1. The ranges
  // overlap, hence memmove.
  std::memmove(LockedStamps + 1, LockedStamps, sizeof(TTimeStamp) * Samples);
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* item = static_cast<CTrendItem*>(e);
    std::memmove(item->Locked + 1, item->Locked, sizeof(double) * Samples);
  }
  LoadRecord(1, LockedStamps, false);
  moved = true;
  return true;
}

bool CTrend::StepRight(bool& moved) {
  if (!NextRecord()) return false;
  if (CursorPos < INT(Samples) - 1) {
    ++CursorPos;
    return true;
  }
  // At the right edge the window shifts down. With Samples = 4, positions 1 to 4 go to 0 to 3 and
  // the new record is put at 4, while the cursor keeps its place.
  std::memmove(LockedStamps, LockedStamps + 1, sizeof(TTimeStamp) * Samples);
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* item = static_cast<CTrendItem*>(e);
    std::memmove(item->Locked, item->Locked + 1, sizeof(double) * Samples);
  }
  LoadRecord(Samples, LockedStamps, false);
  moved = true;
  return true;
}

// Common end of a move: moved says that the buffers were shifted, so the series and the ruler need
// refreshing too. CursorPos must have its final value here, as the time, the values and the event
// follow from it.
void CTrend::AfterMove(bool moved, bool drawCursor) {
  if (moved) {
    SyncSerieVisibility(true);
    if (Has(cnXRuler)) RefreshXRuler();
  }
  if (drawCursor) XorCursor();
  CursorButtons(0);
  ShowCursorTime();
  if (HasPanel()) ShowValues(DWORD(CursorPos) + 1, true);
  FireCursorMove();
}

void CTrend::MoveCursorLeft(bool page) { MoveCursor(true, page); }

void CTrend::MoveCursorRight(bool page) { MoveCursor(false, page); }

void CTrend::KeepScratch() {
  const DWORD n = Samples + 1;
  // The scratch buffers are made at the first page move and used again by later ones. MoveCursor
  // loads records over the locked buffers and then needs the old window from here.
  if (ScratchStamps == nullptr) ScratchStamps = new TTimeStamp[n]();
  std::memcpy(ScratchStamps, LockedStamps, sizeof(TTimeStamp) * n);
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* item = static_cast<CTrendItem*>(e);
    if (item->Scratch == nullptr) item->Scratch = new double[n];
    std::memcpy(item->Scratch, item->Locked, sizeof(double) * n);
  }
}

void CTrend::MoveCursor(bool left, bool page) {
  if (!Locked || !CursorShown || LockedStamps == nullptr) return;
  const INT old = CursorPos;
  const DWORD edgeButtons = left ? kLeftDisabled : kRightDisabled;
  bool moved = false;
  if (!page) {
    if (!(left ? StepLeft(moved) : StepRight(moved))) {
      CursorButtons(edgeButtons);
      return;
    }
    const INT now = CursorPos;
    // The step has already changed CursorPos, but the line on the screen is still at the old
    // column. The old value is put back for one paint, which removes the line, and AfterMove draws
    // it at the new one.
    CursorPos = old;
    XorCursor();
    CursorPos = now;
    AfterMove(moved, true);
    return;
  }
  CBusyMouse busy;
  const DWORD n = Samples;
  // The reading position walks to the window's edge first.
  const INT toEdge = left ? old : INT(n) - 1 - old;
  for (INT k = 0; k < toEdge; ++k)
    if (!(left ? PrevRecord() : NextRecord())) {
      CursorButtons(edgeButtons);
      // The k steps that succeeded have moved the archive, so the cursor follows them: from 5 to
      // the left, with the third step failing, k is 2 and the cursor stops at 3.
      CursorPos = left ? old - k : old + k;
      Graph.InvalidateView();
      return;
    }
  // Up to N - 1 records beyond the edge: to the left into N - 1, N - 2,
  // ..., to the right into 2, 3, ...; the old window, kept in the scratch
  // copies, fills the rest.
  KeepScratch();
  DWORD k = 0;
  // The limit of n - 1 records keeps at least one sample of the old window in view.
  while (k < n - 1 && (left ? PrevRecord() : NextRecord())) {
    LoadRecord(left ? n - 1 - k : 2 + k, LockedStamps, false);
    ++k;
  }
  // Joins the new records with the old window. With n = 5 and k = 2 to the left, the records at 3
  // and 4 go to 1 and 2, and the old samples 1 to 3 go to 3 to 5. To the right, the records at 2
  // and 3 go to 4 and 5, and the old samples 3 to 5 go to 1 to 3. With k = 0 the old window comes
  // back unchanged.
  const auto assemble = [&](auto* locked, const auto* scratch) {
    using T = std::remove_pointer_t<decltype(locked)>;
    if (left) {
      // The k records, then the old window's first N - k samples.
      std::memmove(locked + 1, locked + n - k, sizeof(T) * k);
      std::memcpy(locked + k + 1, scratch + 1, sizeof(T) * (n - k));
    } else {
      // The old window's last N - k samples, then the k records.
      std::memmove(locked + n - k + 1, locked + 2, sizeof(T) * k);
      std::memcpy(locked + 1, scratch + k + 1, sizeof(T) * (n - k));
    }
  };
  assemble(LockedStamps, ScratchStamps);
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* item = static_cast<CTrendItem*>(e);
    assemble(item->Locked, item->Scratch);
  }
  // The record read last now stands at the window's edge, so the cursor goes there to match the
  // archive's position.
  CursorPos = left ? 0 : INT(n) - 1;
  AfterMove(true, false);
}

void CTrend::MoveCursorToX(INT x) {
  if (!Locked || !CursorShown || !CursorOnClick || LockedStamps == nullptr) return;
  CBusyMouse busy;
  // Removes the line while CursorPos still names its column. The second call near the end draws it
  // at the new one.
  XorCursor();
  const DWORD n = Samples;
  const double d = n > 1 ? double(Areas[arGraphFrame].w - 1) / double(n - 1) : 0;
  // Half a sample's width is added to pick the nearest sample. With a width of 101 and 11 samples
  // d is 10, so x = 34 gives 3 and x = 36 gives 4. When d is 0 the cursor stays.
  INT target = d == 0 ? CursorPos : INT(std::trunc((x + d / 2) / d));
  target = std::clamp(target, 0, INT(n) - 1);
  const INT start = CursorPos;
  bool moved = false;
  // The cursor goes sample by sample, because the archive is read only record by record. If a
  // record is missing, it stays at the last sample reached.
  while (CursorPos != target)
    if (!(CursorPos > target ? StepLeft(moved) : StepRight(moved))) break;
  if (CursorPos != start) {
    CursorButtons(0);
    ShowCursorTime();
    if (HasPanel()) ShowValues(DWORD(CursorPos) + 1, true);
  }
  if (moved) {
    SyncSerieVisibility(true);
    if (Has(cnXRuler)) RefreshXRuler();
  }
  XorCursor();
  FireCursorMove();
}

void CTrend::FireCursorMove() {
  // The value -1 means that no handler is set.
  if (CursorMoveEvent == -1) return;
  qk_def::TValue result{};
  char error[kErrorHigh + 1] = "";
  const bool ran = Invoke(DWORD(CursorMoveEvent), nullptr, result, kErrorHigh, error);
  // The result is released whether or not the handler ran, and before the error is reported.
  qk_def::DoneValue(&result);
  if (!ran)
    qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(kErrorHigh, error), error);
}

}  // namespace vi_trace
