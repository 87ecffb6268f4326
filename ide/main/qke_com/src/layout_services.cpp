// The window's services the layout editor calls: the status line's
// selection count, rectangles, pointer position and guide-line position,
// the instrument it names and its DataView boxes; the in-place editing
// question, and making and finishing the instrument of a drag; and the instrument services' check of where a dragged class
// may be made.
#include <algorithm>
#include <cstring>

#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/inplace_edit.h"
#include "qke_com/instrument_services.h"
#include "qke_com/status_line.h"
#include "rtbase/str.h"

namespace qke_com {

// Both rectangles go as null, so only the count is handed over; ShowStatusRects and
// ShowStatusPosition pass an empty rectangle instead of null. The count travels as the address of
// this parameter, which is valid only during the call.
void CcomIDE::SetStatusInstrument(DWORD count) {
  if (StatusLine != nullptr) StatusLine->ShowRects(nullptr, nullptr, &count, false);
}

void CcomIDE::ShowStatusRects(const vcom::CRect* first, const vcom::CRect* second, bool immediate) {
  if (StatusLine == nullptr) return;
  const vcom::CRect empty;
  StatusLine->ShowRects(first != nullptr ? first : &empty, second != nullptr ? second : &empty, nullptr, immediate);
}

// The position takes the place of the first rectangle, the second is empty and the update is never
// asked for at once.
void CcomIDE::ShowStatusPosition(const vcom::CRect* position) {
  if (StatusLine == nullptr) return;
  const vcom::CRect empty;
  StatusLine->ShowRects(position != nullptr ? position : &empty, &empty, nullptr, false);
}

void CcomIDE::ShowGuideLinePosition(INT position, bool vertical) {
  if (StatusLine != nullptr) StatusLine->ShowGuideLine(position, vertical);
}

void CcomIDE::ClearGuideLinePosition() {
  if (StatusLine != nullptr) StatusLine->RestoreRects();
}

// Null clears both the name and the icon. Notify calls this again with the replacement when the
// inspector exchanges the instrument the status line names.
void CcomIDE::SetStatusName(qk_vinst::CInstrument* instrument) {
  const TInstrumentClassEntry* entry = nullptr;
  if (instrument != nullptr && InstrumentServices != nullptr)
    entry = InstrumentServices->Entry(DWORD(instrument->ClassHandle));
  // EditorStatus is filled before the area is invalidated, so a repaint finds the new values, and
  // it is filled even while there is no status line.
  EditorStatus.Name = instrument != nullptr ? instrument->Name.Text : nullptr;
  EditorStatus.ClassIcon = entry != nullptr ? entry->SmallIcon : nullptr;
  if (StatusLine != nullptr) StatusLine->InvalidateNameArea();
}

// XBox stands for all four controls: XLabel, YBox and YLabel are used without a check of their
// own, so they must exist whenever it does.
void CcomIDE::SetDataViewRanges(INT x, INT y, INT xCount, INT yCount) {
  if (StatusLine == nullptr || StatusLine->XBox == nullptr) return;
  const auto set = [](vcont::CIntegerCountBox* box, vcont::CSelectableText* label, INT value, INT count) {
    if (!box->IsVisible()) box->Show();
    if (!label->IsVisible()) label->Show();
    box->SetDisable(false);
    label->SetDisable(false);
    box->Min = 0;
    // The limit never falls below 0, because the clamp needs Min <= Max. With a count of 10 and a
    // value of 12 the box runs from 0 to 9 and shows 9; with a count of 0 it runs from 0 to 0 and
    // shows 0.
    box->Max = std::max<INT>(0, count - 1);
    box->SetValue(std::clamp<INT>(value, box->Min, box->Max));
  };
  set(StatusLine->XBox, StatusLine->XLabel, x, xCount);
  set(StatusLine->YBox, StatusLine->YLabel, y, yCount);
}

void CcomIDE::HideDataViewBoxes() {
  if (StatusLine == nullptr || StatusLine->XBox == nullptr) return;
  // With both boxes hidden already nothing is touched, the labels included.
  if (!StatusLine->XBox->IsVisible() && !StatusLine->YBox->IsVisible()) return;
  for (view::CView* v : {static_cast<view::CView*>(StatusLine->XBox), static_cast<view::CView*>(StatusLine->XLabel),
                         static_cast<view::CView*>(StatusLine->YBox), static_cast<view::CView*>(StatusLine->YLabel)}) {
    if (v->IsVisible()) v->Hide();
    // Hidden controls are disabled as well; SetDataViewRanges shows and enables them again.
    v->SetDisable(true);
  }
}

bool CcomIDE::IsInPlaceEditing() const { return InPlaceEdit != nullptr && InPlaceEdit->IsActive(); }

// A creator record builds its own instrument; a class record is looked up in the class table by
// its entry's address. Null comes back for other kinds, for a record without a creator and for an
// item that is no table entry.
qk_vinst::CInstrument* CcomIDE::CreateDragInstrument(TDragRecord& record) {
  if (record.Kind == dkCreator) return record.Creator != nullptr ? record.Creator->Create(record) : nullptr;
  if (record.Kind != dkClass || InstrumentServices == nullptr) return nullptr;
  const INT index = InstrumentServices->ClassIndexOf(record.Item);
  if (index < 0) return nullptr;
  return InstrumentServices->CreateInstrument(DWORD(index), true, false);
}

// True also means there was nothing to finish, as for a class drag or a missing instrument. Only
// the creator's own Finish can answer false.
bool CcomIDE::FinishDragInstrument(DWORD high, char* message, TDragRecord& record, qk_vinst::CInstrument* instrument) {
  if (record.Kind != dkCreator || instrument == nullptr) return true;
  view::TRect r = instrument->Rect;
  // Width and height replace the instrument's own separately, and only when positive: a record of
  // 120 by 0 on an instrument of 80 by 40 gives 120 by 40. The rectangle is set before Finish, so
  // the creator meets the final size.
  if (record.Width > 0) r.w = record.Width;
  if (record.Height > 0) r.h = record.Height;
  instrument->NewRect(r);
  if (record.Creator == nullptr) return true;
  return record.Creator->Finish(high, message, record, instrument);
}

INT CInstrumentServices::ClassIndexOf(const void* entry) const {
  if (ClassTable == nullptr || entry == nullptr) return -1;
  const auto* e = static_cast<const TInstrumentClassEntry*>(entry);
  // Compared as addresses: anything outside the table is no entry.
  const auto at = reinterpret_cast<std::uintptr_t>(e), first = reinterpret_cast<std::uintptr_t>(ClassTable);
  // The end address is excluded, so the last accepted entry is ClassCount - 1.
  if (at < first || at >= first + ClassCount * sizeof(TInstrumentClassEntry)) return -1;
  // An address inside the table must also be the start of an entry. If an entry took 64 bytes,
  // first + 128 would give index 2, while first + 130 leaves a remainder of 2 and gives -1.
  if ((at - first) % sizeof(TInstrumentClassEntry) != 0) return -1;
  return INT((at - first) / sizeof(TInstrumentClassEntry));
}

bool CInstrumentServices::CheckCreateInstrument(DWORD high, char* message, const void* item, const char* timer,
                                                const char* owner) {
  INT index = ClassIndexOf(item);
  // A wizard page's query carries the instrument manager's class handle
  // itself, which is the table's index.
  if (index < 0 && reinterpret_cast<std::uintptr_t>(item) < ClassCount) index = INT(reinterpret_cast<std::uintptr_t>(item));
  // The address test comes first and the plain index second: with 40 classes, an item of value 5
  // is no table address but is below 40, so it means class 5. A null item counts as index 0 in the
  // same way.
  if (index < 0) return false;
  const DWORD timerHigh = timer != nullptr ? DWORD(std::strlen(timer)) : 0;
  const DWORD ownerHigh = owner != nullptr ? DWORD(std::strlen(owner)) : 0;
  return CheckPlacement(high, message, nullptr, DWORD(index), timerHigh, timer, ownerHigh, owner, true, true);
}

}  // namespace qke_com
