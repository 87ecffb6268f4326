// The alarm viewer's view model (vi_aldlg/model.h).
#include "vi_aldlg/model.h"

#include <cstring>

#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_data/module.h"
#include "qk_desc/module.h"
#include "qk_err/status.h"
#include "qk_expr/element.h"
#include "qk_expr/notify.h"
#include "qk_sdi/module.h"
#include "qk_sdiv/module.h"
#include "qk_tool/instrument_views.h"
#include "qk_tool/module.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/module.h"
#include "rtbase/str.h"
#include "vchart/init.h"
#include "vchtool/chtool.h"
#include "vchtool/debug.h"
#include "vchtool/settings.h"
#include "vi_alrm_/icons.h"
#include "vi_deview_/icons.h"
#include "vi_dlg/groupchange.h"
#include "vi_dlg/names.h"
#include "views/vcont.h"
#include "views/view.h"
#include "views/vini.h"

namespace vi_aldlg {

namespace {

using vi_alarmview::CAlarmItemList;
using vi_alarmview::CAlarmListItem;
using vi_alarmview::kAlarmNameHigh;

// The shared contexts the defaults come from.
constexpr std::uint32_t kFontContext = 16;
// The number that RefreshAlarmDefaults passes to GetPQKGContext for the paper colour; the font
// comes from a different context, so either can be missing on its own.
constexpr std::uint32_t kPaperContext = 12;


// Both parameters are references to arrays of four, so a text table of another size fails to
// compile instead of being read past its end.
void SetTexts(char (&texts)[4][kKindTextHigh + 1], const char* const (&values)[4]) {
  for (int i = 0; i < 4; ++i) vchtool::SetText(texts[i], values[i]);
}

// The comparison is exact, case included, and stops at the first text that differs.
bool TextsEqual(const char (&texts)[4][kKindTextHigh + 1], const char* const (&values)[4]) {
  for (int i = 0; i < 4; ++i)
    if (std::strcmp(texts[i], values[i]) != 0) return false;
  return true;
}

// The function-local static is built on first use, so the defaults are there for whichever caller
// comes first, whatever the order of static initialization.
TAlarmDefaults& Defaults() {
  static TAlarmDefaults defaults;
  return defaults;
}

// The items of a group, or null.
vchart::CGroupItemList* ItemsOf(vchart::CDataGroup* group) { return group != nullptr ? group->Items : nullptr; }

// Sends one confirmation notification bracket over the elements that
// next() gives (null at the end): opened on the first element's engine,
// each element notified, closed on that engine.
template <class Next>
void NotifyConfirmations(const qk_expr::TAlarmConfirmationRequest& record, Next next) {
  // Stays null until an element with an engine turns up. A walk that gives no such element
  // therefore neither opens nor closes a bracket.
  qk_expr::CExpressionEngine* opened = nullptr;
  // DENotify takes a pointer to the record, so a writable copy is handed out and the caller's
  // const record stays untouched. The same copy serves the whole walk.
  auto data = record;
  for (qk_expr::CDataElement* e = next(); e != nullptr; e = next()) {
    qk_expr::CExpressionEngine* engine = e->PExpressionEngine;
    if (engine == nullptr) continue;
    if (opened == nullptr) {
      opened = engine;
      opened->StartDENotifying(kConfirmNotifyKind, false, nullptr);
    }
    engine->DENotify(kConfirmNotifyKind, e, &data);
  }
  if (opened != nullptr) opened->DENotified(kConfirmNotifyKind);
}

// Sets no confirmation time, unlike ConfirmElement; the field keeps what the record's constructor
// gives it.
qk_expr::TAlarmConfirmationRequest AllAlarmsRequest() {
  qk_expr::TAlarmConfirmationRequest record;
  record.Alarm = qk_expr::aeConfirmAll;
  return record;
}

}  // namespace

// Writes into the one shared instance and returns a reference to it, so a later call changes what
// earlier callers see. A context that comes back null leaves the former value standing.
const TAlarmDefaults& RefreshAlarmDefaults() {
  TAlarmDefaults& d = Defaults();
  if (vgr::TGContext* gc = qk_tool::GetPQKGContext(kFontContext)) d.Font = gc->Font;
  if (vgr::TGContext* gc = qk_tool::GetPQKGContext(kPaperContext)) d.Paper = gc->PaperColor;
  return d;
}

// Turns a bit set of columns into a dense list of column numbers in ascending order. With set 0xB
// and last 3, bits 0, 1 and 3 give 0, 1, 3, and the remaining places hold kNoColumn. Bits above
// last are ignored, and columns that no longer fit the array are dropped.
void BuildLayout(DWORD set, INT last, INT (&layout)[kLayoutSize]) {
  for (INT& k : layout) k = kNoColumn;
  DWORD n = 0;
  for (INT kind = 0; kind <= last && n < kLayoutSize; ++kind)
    if (set & (1u << kind)) layout[n++] = kind;
}

// --- Construction and copying ------------------------------------------------------------------

CAlarmViewerModel::CAlarmViewerModel() {
  // Refreshes the shared defaults first, so a new model starts with the font the context has now
  // and not with one read earlier.
  Font = RefreshAlarmDefaults().Font;
  vchtool::SetText(TimeMask, kDefaultTimeMask);
  SetTexts(AlarmKindTexts, kAlarmKindDefaults);
  SetTexts(EventKindTexts, kEventKindDefaults);
  SetTexts(AlarmStateTexts, kAlarmStateDefaults);
  BuildLayouts();
  // The clock is read once, so the three times set below share exactly the same date.
  const double now = qk_def::GetCurrentJD();
  RequestTime = qk_def::CUTC{now, 0};
  CurrentDate = now;
  // Same date as RequestTime, but with the second field at its 32-bit maximum instead of 0.
  LowerLimit = qk_def::CUTC{now, 0xFFFFFFFF};
  ZoneShift = 0.0;
}

// The layouts are derived from ListContent and AggregateContent. Call this after changing either
// mask, or the layouts keep describing the old columns.
void CAlarmViewerModel::BuildLayouts() {
  BuildLayout(ListContent, kColLastList, ListLayout);
  BuildLayout(AggregateContent, kColLastAggregate, AggregateLayout);
}

void CAlarmViewerModel::Done() {
  HistoryInfo[0].Done();
  HistoryInfo[1].Done();
}

// Empties the alarm list and the groups but leaves the settings alone; CopyListsTo relies on this
// to start from an empty target.
void CAlarmViewerModel::Clear() {
  AlarmList.Clear();
  Groups.Clear();
}

// Copies field by field, so a new setting must be added here or clones and other copies will miss
// it. The alarm list and the groups are left to CopyListsTo; RangeStart, RangeEnd and HistoryState
// are not carried over. The target must be a different model, because its fonts are released
// before this model's are shared into it.
void CAlarmViewerModel::CopySettingsTo(CAlarmViewerModel& o) const {
  o.Running = Running;
  o.Browsing = Browsing;
  o.PrintRect = PrintRect;
  o.RunState = RunState;
  o.State = State;
  o.TimeZone = TimeZone;
  o.Content = Content;
  o.ToolContent = ToolContent;
  o.TableType = TableType;
  o.ListContent = ListContent;
  o.AggregateContent = AggregateContent;
  std::memcpy(o.ListLayout, ListLayout, sizeof ListLayout);
  std::memcpy(o.AggregateLayout, AggregateLayout, sizeof AggregateLayout);
  o.ShowEvents = ShowEvents;
  o.SortOrder = SortOrder;
  o.DecPlaces = DecPlaces;
  o.HistoryRatio = HistoryRatio;
  o.SheetColor = SheetColor;
  o.TextColor = TextColor;
  o.ActiveAlarm = ActiveAlarm;
  o.ActiveConfirmedAlarm = ActiveConfirmedAlarm;
  o.InactiveAlarm = InactiveAlarm;
  o.InactiveConfirmedAlarm = InactiveConfirmedAlarm;
  o.ConfirmColor = ConfirmColor;
  std::memcpy(o.DateMask, DateMask, sizeof DateMask);
  std::memcpy(o.TimeMask, TimeMask, sizeof TimeMask);
  o.Font = Font;
  o.DerivedFont = DerivedFont;
  std::memcpy(o.AlarmKindTexts, AlarmKindTexts, sizeof AlarmKindTexts);
  std::memcpy(o.EventKindTexts, EventKindTexts, sizeof EventKindTexts);
  std::memcpy(o.AlarmStateTexts, AlarmStateTexts, sizeof AlarmStateTexts);
  o.ShownStart = ShownStart;
  o.ShownEnd = ShownEnd;
  o.RequestTime = RequestTime;
  o.LowerLimit = LowerLimit;
  o.CurrentDate = CurrentDate;
  o.ZoneShift = ZoneShift;
  o.BrowseStart = BrowseStart;
  o.IconColumn = IconColumn;
  o.ActiveGroup = ActiveGroup;
  std::memcpy(o.ActiveGroupName, ActiveGroupName, sizeof ActiveGroupName);
  o.PrintSetup = PrintSetup;
  o.Landscape = Landscape;
  // Engine and Viewer are copied as they stand, so both models then refer to the same ones.
  o.Engine = Engine;
  o.Viewer = Viewer;
  // The fonts copied are held by the other model as well.
  o.Fonts.Release();
  Fonts.ShareInto(o.Fonts);
}

// The target must not be this model: it is cleared before anything is read from the source. Each
// group is copied into a newly allocated CViewerGroup, which is appended to the target's list.
void CAlarmViewerModel::CopyListsTo(CAlarmViewerModel& o) const {
  o.Clear();
  vi_alarmview::CopyAlarmList(AlarmList, &o.AlarmList);
  for (vlist::CListElem* g = Groups.first; g != nullptr; g = g->next) {
    auto* copy = new vi_dlg::CViewerGroup;
    vchart::GroupOf(g)->CopyTo(*copy);
    o.Groups.Append(copy);
  }
}

// The caller gets a heap object and has to delete it. The constructor fills in defaults first,
// then the settings and lists overwrite them; Running is copied too, so the clone of a running
// model also reads as running.
CAlarmViewerModel* CAlarmViewerModel::Clone() const {
  auto* clone = new CAlarmViewerModel;
  CopySettingsTo(*clone);
  CopyListsTo(*clone);
  return clone;
}

// --- Starting and stopping ----------------------------------------------------------------------

void CAlarmViewerModel::Prepare() {
  // The order matters: masks are expanded before the alarm list is rebuilt from the group items,
  // and binding comes last because RebuildAlarmList unbinds the list.
  Groups.ExpandAllGroupMasks(Viewer, Engine);
  SelectGroupByName();
  RebuildAlarmList();
  vi_alarmview::BindAlarmList(AlarmList, Engine);
  const double now = qk_def::GetCurrentJD();
  // The bias is taken for the current moment, since a zone's shift can differ between dates, as
  // with daylight saving time.
  ZoneShift = vchtool::GetZoneBias(TimeZone, now);
  // A print copy keeps the times it was given, so it shows the period of the model it was copied
  // from; other models start afresh at the present.
  if (!(State & kStatePrintCopy)) {
    RequestTime = qk_def::CUTC{now, 0};
    CurrentDate = now;
    BrowseStart = qk_def::CUTC{now, 0};
    RangeStart = qk_def::CUTC{now, 0};
    RangeEnd = qk_def::CUTC{now, 0xFFFFFFFF};
    HistoryState[0] = HistoryState[1] = kHistoryIdle;
  }
  Running = 1;
}

// The counterpart of Prepare: the items stay in the list but lose their binding, so a later
// Prepare can bind them again.
void CAlarmViewerModel::Release() {
  Running = 0;
  vi_alarmview::UnbindAlarmList(AlarmList);
  HistoryState[0] = HistoryState[1] = kHistoryIdle;
}

// --- Alarm list ---------------------------------------------------------------------------------

bool CAlarmViewerModel::AcceptsAlarmElement(qk_expr::CExpressionEngine* engine, const char* name) {
  // A mask passes without a lookup, as it names no single element. A name that cannot be
  // identified passes as well; the one case refused is an element that is found and lacks the
  // dkAlarmed bit.
  if (vi_dlg::IsMask(name)) return true;
  qk_expr::CDataElement* e = vi_dlg::IdentifyElement(engine, name);
  return e == nullptr || (e->Kind & qk_expr::dkAlarmed) != 0;
}

void CAlarmViewerModel::RebuildAlarmList() {
  // Unbinding comes before Clear, while the items still exist. It also happens when there are no
  // groups, in which case the list keeps its items, unbound.
  vi_alarmview::UnbindAlarmList(AlarmList);
  if (Groups.first == nullptr) return;
  AlarmList.Clear();
  for (vlist::CListElem* g = Groups.first; g != nullptr; g = g->next) {
    vchart::CGroupItemList* items = ItemsOf(vchart::GroupOf(g));
    for (vlist::CListElem* e = items != nullptr ? items->first : nullptr; e != nullptr; e = e->next) {
      const vchart::CGroupItem* entry = vchart::ItemOf(e);
      CAlarmListItem* found = nullptr;
      // An element listed in several groups gets one alarm item, and its mask is the one from the
      // first group that names it.
      if (vi_alarmview::FindAlarmListItem(AlarmList, DWORD(sizeof entry->Name - 1), entry->Name, found)) continue;
      if (!AcceptsAlarmElement(Engine, entry->Name)) continue;
      auto* item = new CAlarmListItem;
      vchtool::SetText(item->Name, entry->Name);
      vchtool::SetText(item->Mask, entry->Mask);
      AlarmList.Append(item);
    }
  }
}

// Returns true only when a new item was appended. For a name already listed it returns false, yet
// still replaces the mask if a non-empty one is given. Unlike RebuildAlarmList, it does not ask
// AcceptsAlarmElement.
bool CAlarmViewerModel::AddAlarmElement(const char* name, const char* mask) {
  if (name == nullptr) return false;
  if (mask == nullptr) mask = "";
  CAlarmListItem* item = nullptr;
  if (vi_alarmview::FindAlarmListItem(AlarmList, DWORD(std::strlen(name)), name, item)) {
    if (mask[0] != 0) vchtool::SetText(item->Mask, mask);
    return false;
  }
  item = new CAlarmListItem;
  vchtool::SetText(item->Name, name);
  vchtool::SetText(item->Mask, mask);
  AlarmList.Append(item);
  // Binding has to come first, since the receiver registration and the format below both depend on
  // item->Element. An item whose element stays null remains in the list without a receiver.
  item->Bind(Engine);
  if (item->Element != nullptr) {
    item->ReceiverId = vi_alarmview::RegisterAlarmReceiver(Viewer, item->Element);
    // The element's own format, when it has one, overrides the mask passed in. The check for a
    // length above 0 also keeps length - 1 from wrapping around.
    const vdstr::TDStringA* format = item->Element->Mask;
    if (format != nullptr && format->length > 0)
      rtbase::StrAssign(kAlarmNameHigh, item->Mask, format->length - 1, format->Chars());
  }
  return true;
}

// The result does not tell whether the name was found: it is true when the active group lost an
// item, so false also covers a removal that touched other groups alone.
bool CAlarmViewerModel::RemoveAlarmElement(const char* name) {
  CAlarmListItem* item = nullptr;
  if (name == nullptr || !vi_alarmview::FindAlarmListItem(AlarmList, DWORD(std::strlen(name)), name, item))
    return false;
  // The receiver is given up before the item is deleted, because its id is stored nowhere else
  // here.
  if (item->ReceiverId != vi_alarmview::kNoAlarmReceiver) {
    vchtool::DebugMsgStr(">>>>> Forget: ", item->Name);
    if (Viewer != nullptr) Viewer->ForgetDENReceiver(item->ReceiverId);
    item->ReceiverId = vi_alarmview::kNoAlarmReceiver;
  }
  // The name is copied because the item is deleted before the groups are searched, and the
  // caller's name may itself point into that item.
  char removed[kAlarmNameHigh + 1];
  std::memcpy(removed, item->Name, sizeof removed);
  if (AlarmList.Locate(item)) AlarmList.Remove();
  delete item;
  bool active = false;
  // Group numbers count from 1, in step with the walk, so they compare directly with ActiveGroup.
  DWORD number = 1;
  for (vlist::CListElem* g = Groups.first; g != nullptr; g = g->next, ++number)
    if (Groups.RemoveItem(number, removed, 0) && number == ActiveGroup) active = true;
  return active;
}

void CAlarmViewerModel::MarkAlarmList() { vi_alarmview::MarkAlarmListElements(AlarmList, Viewer); }
void CAlarmViewerModel::RegisterAlarmList() { vi_alarmview::RegisterAlarmList(AlarmList, Viewer); }
void CAlarmViewerModel::ForgetAlarmList() { vi_alarmview::ForgetAlarmList(AlarmList, Viewer); }

// --- History merger -----------------------------------------------------------------------------

vchart::CDataGroup* CAlarmViewerModel::MergerGroup() {
  // An ActiveGroup of 0 or beyond the count falls back to group 1. With 3 groups, 4 gives 1 and 3
  // stays 3. When there are no groups 1 is still asked for, and callers pass the result through
  // ItemsOf, which accepts null.
  const DWORD number = (ActiveGroup == 0 || ActiveGroup > Groups.count) ? 1 : ActiveGroup;
  return Groups.GroupAt(number);
}

void CAlarmViewerModel::RegisterAlarmListWith(qk_data::CHistoricalValueMerger* merger, bool flag) {
  if (merger == nullptr) return;
  // Uses the elements already bound and looks up no names, so the list must be bound first;
  // unbound items are skipped.
  for (CAlarmListItem* i = AlarmList.First(); i != nullptr; i = CAlarmItemList::Next(i))
    if (i->Element != nullptr) merger->RegisterDataElement(i->Element, 0, flag, 0);
}

// Works from the names in the group instead of the alarm list, so it needs Engine but no bound
// list. Names that identify no element are passed over.
void CAlarmViewerModel::RegisterGroupElements(qk_data::CHistoricalValueMerger* merger, bool flag) {
  if (merger == nullptr || Engine == nullptr) return;
  vchart::CGroupItemList* items = ItemsOf(MergerGroup());
  for (vlist::CListElem* e = items != nullptr ? items->first : nullptr; e != nullptr; e = e->next) {
    const char* name = vchart::ItemOf(e)->Name;
    qk_expr::CDataElement* element = vi_dlg::IdentifyElement(Engine, name);
    if (element == nullptr) continue;
    merger->RegisterDataElement(element, 0, flag, 0);
    vchtool::DebugMsgStr("VI_DEVIEW Register: ", name);
  }
}

// Looks up the group and its elements anew, as nothing is remembered from the registration. To
// undo RegisterGroupElements it must run while ActiveGroup and the group's items are still the
// same.
void CAlarmViewerModel::ForgetGroupElements(qk_data::CHistoricalValueMerger* merger) {
  if (merger == nullptr || Engine == nullptr) return;
  vchart::CGroupItemList* items = ItemsOf(MergerGroup());
  for (vlist::CListElem* e = items != nullptr ? items->first : nullptr; e != nullptr; e = e->next) {
    const char* name = vchart::ItemOf(e)->Name;
    qk_expr::CDataElement* element = vi_dlg::IdentifyElement(Engine, name);
    if (element == nullptr) continue;
    merger->ForgetDataElement(element, 0);
    vchtool::DebugMsgStr("VI_DEVIEW Forget: ", name);
  }
}

// --- Confirmation -------------------------------------------------------------------------------

bool CAlarmViewerModel::ConfirmElement(const char* name, const qk_def::CUTC& stamp, DWORD kind) {
  // True means that the name was identified. An element without an engine is skipped by
  // NotifyConfirmations, and the result is still true.
  qk_expr::CDataElement* element = name != nullptr ? vi_dlg::IdentifyElement(Engine, name) : nullptr;
  if (element == nullptr) return false;
  qk_expr::TAlarmConfirmationRequest record;
  record.Alarm = qk_expr::TAlarmEvent(kind);
  record.SetConfirmationUTC(stamp);
  // Makes the lambda give the element once and then null, which ends the walk after a single
  // notification.
  bool sent = false;
  NotifyConfirmations(record, [&]() -> qk_expr::CDataElement* {
    if (sent) return nullptr;
    sent = true;
    return element;
  });
  return true;
}

// Names are resolved during the walk, one per call of the lambda. A group that is not there or has
// no item list ends the method before any notification.
void CAlarmViewerModel::ConfirmGroup(DWORD group) {
  vchart::CGroupItemList* items = ItemsOf(Groups.GroupAt(group));
  if (items == nullptr) return;
  vlist::CListElem* e = items->first;
  NotifyConfirmations(AllAlarmsRequest(), [&]() -> qk_expr::CDataElement* {
    for (; e != nullptr; e = e->next) {
      qk_expr::CDataElement* element = vi_dlg::IdentifyElement(Engine, vchart::ItemOf(e)->Name);
      if (element != nullptr) {
        // Steps on before returning, so the next call resumes behind this item; otherwise the same
        // element would be given forever.
        e = e->next;
        return element;
      }
    }
    return nullptr;
  });
}

void CAlarmViewerModel::ConfirmAlarmList() {
  CAlarmListItem* i = AlarmList.First();
  NotifyConfirmations(AllAlarmsRequest(), [&]() -> qk_expr::CDataElement* {
    for (; i != nullptr; i = CAlarmItemList::Next(i)) {
      // Prefers the bound element and falls back to a lookup by name, so the list can be confirmed
      // even when it is not bound.
      qk_expr::CDataElement* element = i->Element != nullptr ? i->Element : vi_dlg::IdentifyElement(Engine, i->Name);
      if (element != nullptr) {
        i = CAlarmItemList::Next(i);
        return element;
      }
    }
    return nullptr;
  });
}

// --- Queries ------------------------------------------------------------------------------------

DWORD CAlarmViewerModel::ShownColumns() const {
  if (TableType == kTableList) return ListContent;
  constexpr DWORD kKept = 0x7;
  // The aggregate table's bits 0 to 2 keep their places and the higher ones move up by one, which
  // leaves bit 3 clear. For example, 0xF becomes 0x7 | 0x10 = 0x17. Use the result for display and
  // not as a new AggregateContent, or the shift would be applied twice.
  return (AggregateContent & kKept) | ((AggregateContent & ~kKept) << 1);
}

// SheetColor and the five alarm colours are compared; TextColor is not part of the test.
bool CAlarmViewerModel::ColoursAreDefault() const {
  return SheetColor == kDefaultSheetColor && ActiveAlarm == kDefaultActiveAlarm &&
         ActiveConfirmedAlarm == kDefaultActiveConfirmedAlarm && InactiveAlarm == kDefaultInactiveAlarm &&
         InactiveConfirmedAlarm == kDefaultInactiveConfirmedAlarm && ConfirmColor == kDefaultConfirmColor;
}

bool CAlarmViewerModel::AlarmKindTextsAreDefault() const { return TextsEqual(AlarmKindTexts, kAlarmKindDefaults); }
bool CAlarmViewerModel::EventKindTextsAreDefault() const { return TextsEqual(EventKindTexts, kEventKindDefaults); }
bool CAlarmViewerModel::AlarmStateTextsAreDefault() const {
  return TextsEqual(AlarmStateTexts, kAlarmStateDefaults);
}

// --- Groups -------------------------------------------------------------------------------------

void CAlarmViewerModel::SelectGroupByName() {
  // A name that is not found, or a number out of range, selects group 1. ActiveGroupName is left
  // as it is, so it can differ from the group chosen.
  DWORD number = 0;
  if (!Groups.FindNumber(ActiveGroupName, number) || number == 0 || number > Groups.count) number = 1;
  ActiveGroup = number;
}

void CAlarmViewerModel::SelectGroupByNumber(DWORD number) {
  ActiveGroup = (number == 0 || number > Groups.count) ? 1 : number;
  // Emptied first, so no part of the previous name remains if GetName writes nothing. GetName is
  // given a number counted from 0, hence ActiveGroup - 1.
  ActiveGroupName[0] = 0;
  Groups.GetName(ActiveGroup - 1, kAlarmNameHigh, ActiveGroupName);
}

// Changes neither the groups nor the alarm list: it calls IdentifyElement for plain names and for
// each match of a mask, and discards the results.
void CAlarmViewerModel::ExpandGroupMasks() {
  for (vlist::CListElem* g = Groups.first; g != nullptr; g = g->next) {
    vchart::CGroupItemList* items = ItemsOf(vchart::GroupOf(g));
    for (vlist::CListElem* e = items != nullptr ? items->first : nullptr; e != nullptr; e = e->next) {
      const char* name = vchart::ItemOf(e)->Name;
      if (!vi_dlg::IsMask(name)) {
        (void)vi_dlg::IdentifyElement(Engine, name);
        continue;
      }
      vi_dlg::ForEachMaskMatch(Engine, name, [&](const char* section, const char* element) {
        char full[vi_dlg::kEntryNameHigh + 2] = {};
        // A match arrives as section and element separately, while IdentifyElement takes one name,
        // so the two are joined first.
        vchtool::MakeQualifiedName(section, element, vi_dlg::kEntryNameHigh, full);
        (void)vi_dlg::IdentifyElement(Engine, full);
        return true;
      });
    }
  }
}

// --- Print setup --------------------------------------------------------------------------------

void CAlarmViewerModel::WritePrintSetup(vchtool::CSettingsFile& file, DWORD indent) const {
  vi_dlg::WritePrintSetupSettings(PrintSetup, file, indent);
}

// Fonts is handed over along with the setup, whereas writing needs the setup alone.
void CAlarmViewerModel::ReadPrintSetup(vchtool::CSettingsFile& file) {
  vi_dlg::ReadPrintSetupSettings(PrintSetup, file, Fonts);
}

// --- Module -------------------------------------------------------------------------------------

void Init_() {
  // Counted up before the work starts, so a call that comes back here while the modules below
  // initialize returns at once, as do later calls.
  static int runs = 0;
  if (runs++ != 0) return;
  (void)vgr::Init_();
  vcont::Init_();
  vcore::Init_();
  (void)view::Init_();
  qk_data::Init_();
  qk_err::Init_();
  qk_desc::Init_();
  qk_vinst::Init_();
  qk_sdi::Init_();
  qk_comp::Init_();
  qk_attr::Init_();
  qk_tool::Init_();
  qk_sdiv::Init_();
  vchtool::Init_();
  vchart::Init_();
  vi_dlg::Init_();
  vi_deview_::Init_();
  vi_alrm_::Init_();
}

}  // namespace vi_aldlg
