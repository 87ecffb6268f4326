// The alarm viewer's handling of the core's alarm event notifications
// (vi_alarmview/viewer.h).
#include "vi_alarmview/viewer.h"

#include <cstring>

#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_net/valuetext.h"
#include "rtbase/str.h"
#include "vi_alarmview/frame.h"
#include "vi_alarmview/items.h"
#include "views/vtool.h"

namespace vi_alarmview {

namespace {

constexpr DWORD kEventKindOffset = 4;  // 5 rise ... 8 confirm group -> 1 ... 4

bool IsAlarmLimit(DWORD kind) {
  return kind == qk_expr::aeLowAlarm || kind == qk_expr::aeLowWarning || kind == qk_expr::aeHighWarning ||
         kind == qk_expr::aeHighAlarm;
}

// An attribute of the element as a value (released by the caller).
bool Attribute(qk_expr::CDataElement* e, DWORD attribute, qk_def::TValue& value, void* caller) {
  // The value is initialised before the read because the callers call DoneValue on both paths,
  // also when GetValueIndex answers false.
  qk_def::InitValue(&value);
  return e->GetValueIndex(value, 0, attribute, caller);
}

// An attribute that can't be read or isn't a string leaves text as it was.
void AttributeText(qk_expr::CDataElement* e, DWORD attribute, void* caller, DWORD high, char* text) {
  qk_def::TValue v;
  if (Attribute(e, attribute, v, caller) && qk_def::IsStringType(v.Type)) qk_def::ValueToStringA(v, 0, high, text);
  qk_def::DoneValue(&v);
}

}  // namespace


// The base class gets every notification first, also those ignored here. The kind is tested before
// the cast because it decides what data points to.
void CAlarmViewer::DENotify(DWORD kind, qk_expr::CDataElement* element, void* data) {
  qk_vinst::CInstrument::DENotify(kind, element, data);
  if (kind != qk_expr::denkAlarmEvents || element == nullptr || data == nullptr) return;
  const auto* n = static_cast<const qk_expr::TAlarmEventNotify*>(data);
  // Count is cut to kAlarmEventNotifyMax, which bounds the index into Events; records beyond it
  // are dropped.
  const DWORD count = n->Count < qk_expr::kAlarmEventNotifyMax ? n->Count : qk_expr::kAlarmEventNotifyMax;
  for (DWORD i = 0; i < count; ++i) {
    const qk_expr::TAlarmEventRecord& entry = n->Events[i];
    if (entry.Event == qk_expr::aeConfirm || entry.Event == qk_expr::aeConfirmAll)
      BuildConfirmRow(element, entry);
    else
      BuildEventRow(element, entry);
  }
}

TAlarmRow CAlarmViewer::RowHead(qk_expr::CDataElement* element, const qk_expr::TAlarmEventRecord& entry) {
  TAlarmRow row;
  row.AlarmKind = entry.Limit;
  // The key is the set-off time, not the time of this event, so records with the same SetOffTime
  // give rows with the same key.
  row.AlarmKey = entry.SetOffTime;
  element->GetLongId(kRowTextHigh, row.Name);
  // Event 6 gives 6 - 4 = 2. The range test comes first because a value below 4 would wrap round
  // in the unsigned subtraction.
  row.EventKind = entry.Event >= qk_expr::aeSetOff && entry.Event <= qk_expr::aeConfirmAll
                      ? DWORD(entry.Event) - kEventKindOffset
                      : kEventNone;
  // One variable serves both reads. Attribute initialises it anew, so the first value has to be
  // released before the second read. A missing or non-numeric attribute leaves the row's field at
  // its initial value.
  qk_def::TValue v;
  if (Attribute(element, kAttrId, v, this) && qk_def::IsNumericValue(v)) row.AlarmId = DWORD(qk_expr::ValueToInt32(v));
  qk_def::DoneValue(&v);
  if (Attribute(element, kAttrPriority, v, this) && qk_def::IsNumericValue(v)) row.Priority = qk_expr::ValueToInt32(v);
  qk_def::DoneValue(&v);
  return row;
}

void CAlarmViewer::FillPart(TAlarmEventPart& part, qk_expr::CDataElement* element,
                            const qk_expr::TAlarmEventRecord& entry) {
  part.Present = 1;
  part.Time = entry.EventTime;
  // The mask of the element's alarm list entry (none when not listed).
  char name[kRowTextHigh + 1] = {};
  element->GetLongId(kRowTextHigh, name);
  CAlarmListItem* item = nullptr;
  const char* mask = FindAlarmListItem(Model.AlarmList, DWORD(std::strlen(name)), name, item) ? item->Mask : "";
  qk_def::TValue v;
  // The value is the element's attribute as it reads now, while the time above comes from the
  // record.
  if (Attribute(element, kAttrValue, v, this))
    FormatAlarmValue(v, mask, element, Model.DecPlaces, kValueTextHigh, part.Value);
  qk_def::DoneValue(&v);
  if (entry.UserName != nullptr) rtbase::StrAssign(kRowTextHigh, part.Operator, DWORD(std::strlen(entry.UserName)), entry.UserName);
}

// Without an upper frame the row is dropped. The table is updated after the row is added, so that
// the update can take it in.
void CAlarmViewer::AddRow(const TAlarmRow& row) {
  if (UpperFrame == nullptr) return;
  UpperFrame->AddEvent(row);
  if (UpperFrame->Table != nullptr) UpperFrame->Table->UpdateTable(kAlarmTableHandle);
}

void CAlarmViewer::BuildEventRow(qk_expr::CDataElement* element, const qk_expr::TAlarmEventRecord& entry) {
  TAlarmRow row = RowHead(element, entry);
  const bool aggregate = Model.TableType == vi_aldlg::kTableAggregate;
  if (entry.Limit == qk_expr::aeLowAlarm || entry.Limit == qk_expr::aeHighAlarm)
    AttributeText(element, kAttrText, this, kRowTextHigh, row.Text);
  else if (entry.Limit == qk_expr::aeLowWarning || entry.Limit == qk_expr::aeHighWarning)
    AttributeText(element, kAttrWarningText, this, kRowTextHigh, row.Text);
  // Any other limit still gives a row, but one without a filled part.
  if (IsAlarmLimit(entry.Limit)) {
    if (row.EventKind == kEventRise) {
      FillPart(row.First, element, entry);
    } else if (row.EventKind == kEventFinish) {
      row.Finished = 1;
      // An aggregate row keeps the finish apart from the rise; a list row stands for one event and
      // uses First for whichever it is.
      FillPart(aggregate ? row.Finish : row.First, element, entry);
    }
  }
  if (ToolBar != nullptr) ToolBar->Enable(kCmdConfirmShown);
  if (row.Finished) row.Flags |= kRowFinished;
  AddRow(row);
}

void CAlarmViewer::BuildConfirmRow(qk_expr::CDataElement* element, const qk_expr::TAlarmEventRecord& entry) {
  TAlarmRow row = RowHead(element, entry);
  const bool aggregate = Model.TableType == vi_aldlg::kTableAggregate;
  row.Confirmed = 1;
  // This branch replaces the kind that RowHead took from entry.Limit, and leaves Text unfilled.
  if (entry.Event == qk_expr::aeConfirmAll) {
    // It confirms every alarm of its element: it names no alarm kind.
    row.AlarmKind = kNoAlarmKind;
    row.EventKind = kEventConfirmGroup;
    row.Flags |= kRowGroupConfirmed;
  } else {
    row.EventKind = kEventConfirm;
    if (entry.Limit == qk_expr::aeLowAlarm || entry.Limit == qk_expr::aeHighAlarm)
      AttributeText(element, kAttrText, this, kRowTextHigh, row.Text);
    else if (entry.Limit == qk_expr::aeLowWarning || entry.Limit == qk_expr::aeHighWarning)
      AttributeText(element, kAttrWarningText, this, kRowTextHigh, row.Text);
  }
  // There is no limit test here, unlike in BuildEventRow, so a group confirmation gets its time,
  // value and operator too.
  FillPart(aggregate ? row.Confirm : row.First, element, entry);
  row.Flags |= kRowConfirmed;
  AddRow(row);
  // While the busy bit is set no new read is requested, and the request isn't kept for later.
  if (Model.Browsing && (ReadState & kReadStateRead) && !(ReadState & kReadStateBusy))
    MakeEvent(vcore::evBroadcast, kCmdReadAgain);
  // A single confirmation leaves the command as it is, since it says nothing about the element's
  // other alarms; BuildEventRow enables it again.
  if (row.EventKind == kEventConfirmGroup && ToolBar != nullptr) ToolBar->Disable(kCmdConfirmShown);
}

}  // namespace vi_alarmview
