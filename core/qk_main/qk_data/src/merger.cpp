// The historical value merger: registration of elements, the merged reads
// over a group, snapshots, the database's answers and the instrument's
// notification (see qk_data/merger.h). The ring buffers of plain elements
// are in merger_buffer.cpp.
#include "qk_data/merger.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_data/alarm.h"
#include "qk_data/value.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/section.h"

namespace qk_data {

using qk_def::CUTC;
using qk_expr::CDataElement;
using qk_expr::CHistoricalValueInfo;
using qk_expr::TSequentialState;

namespace {

// Profiling counters of the project manager that the merger moves:
// value-at-time reads, next-value reads, database answers.
constexpr DWORD kMeasureValueAt = 7;
constexpr DWORD kMeasureNext = 8;
constexpr DWORD kMeasureAnswer = qk_expr::kMeasureHistoryPending;

// Handles are unique in the process: an answer that reaches every merger
// watching an element finds its requester only.
std::atomic<DWORD> gNextHandle{1};

// A new handle must never equal one of the reserved values: GroupOf would take kLiveGroupToo for
// the live group, and a step position of kNoMergerHandle has to match no item.
bool IsHandleValue(DWORD h) { return h != kNoMergerHandle && h != kLiveGroupToo && h != kAfterNewest; }

// A failure of an item, reported to the merger itself (kinds 7 and 8).
struct TMergerFailure {
  // Both pointers are borrowed: the struct lives on the stack of Report and is read only while
  // that call runs.
  CMergerDataGroup* Group;
  CMergerItem* Item;
};

// The group a data item is, judged by its kind.
CMergerDataGroup* AsGroup(CMergerDataItem* item) {
  return item != nullptr && item->ItemKind == kMergerGroup ? static_cast<CMergerDataGroup*>(item) : nullptr;
}

// No data and a pending answer are ordinary outcomes of a read. Everything else that is not
// success counts as a failure, a time-out and a source that is not connected included.
bool IsFailure(DWORD r) { return r != ecSuccess && r != ecDBNoData && r != ecDBPending; }

// An element whose data flows from a server through a section that is not
// connected has no history to read.
bool SourceDisconnected(CDataElement* element) {
  // Elements without the data flow flag are never held to be disconnected. For the others each
  // link of the chain must be there: a missing section, a section that is not remote or a missing
  // remote section counts as disconnected, just like a lost connection.
  if (!(element->StateFlags & qk_expr::sfDataFlowOn)) return false;
  qk_expr::CDataElementSection* section = element->DataSection();
  return !(section && (section->StateFlags & qk_expr::sfRemoteSection) && section->PRemoteSection &&
           section->PRemoteSection->IsConnected());
}

// Folds "some item failed" into the result of the whole group. With one item read and another
// failed, ecSuccess becomes ecSuccessAndError; codes that have no such twin pass unchanged.
DWORD WithError(DWORD r, bool error) {
  if (!error) return r;
  switch (r) {
    case ecSuccess: return ecSuccessAndError;
    case ecDBNoData: return ecDBNoDataAndError;
    case ecDBPending: return ecDBPendingAndError;
    default: return r;
  }
}

// The cast is unchecked, so T must be the type the list really holds. A null element gives null,
// which ends the loops.
template <class T>
T* Next(vlist::CListElem* e) {
  return static_cast<T*>(e ? e->next : nullptr);
}
template <class T>
T* First(vlist::CList& list) {
  return static_cast<T*>(list.first);
}

// Takes the element out of the list without deleting it; the caller still owns it and disposes of
// it afterwards. An element that is not in the list leaves the list as it is.
void Unlink(vlist::CList& list, vlist::CListElem* elem) {
  if (list.Locate(elem)) list.Remove();
}

}  // namespace

// --- Records ------------------------------------------------------------------------------------

void CMergerValueInfo::CopyFrom(const CHistoricalValueInfo& source) {
  // Copying a record onto itself would release the value before it is read.
  if (&source == this) return;
  // The value is replaced: what this record owns goes first (a buffer
  // block too), what it shares is forgotten.
  if (dynamic_cast<const CSingleEventAlarmValueInfo*>(&source)) ReleaseValue();
  CAlarmValueInfo::CopyFrom(source);
  // The element and index exist in merger records only, so a source of another type leaves the
  // ones already here in place.
  if (const auto* m = dynamic_cast<const CMergerValueInfo*>(&source)) {
    PDataElement = m->PDataElement;
    Index = m->Index;
  }
}

// Tells whether the record holds more than a plain value with its scalar fields: shared data,
// texts, or values in the finish and confirmation stages. CopyFromRecord may take its short way
// only when this is false for both records.
bool CMergerValueInfo::HasAlarmPart() const {
  return SharesData || Message != nullptr || Operator != nullptr || Finish.Operator != nullptr ||
         Confirmation.Operator != nullptr || Finish.Value.Type != 0 || Confirmation.Value.Type != 0;
}

// The short way of copying between two merger records, used on the merged reads. As soon as either
// side has an alarm part it falls back on CopyFrom, because the field by field copy below would
// duplicate pointers without settling who owns them.
void CMergerValueInfo::CopyFromRecord(const CMergerValueInfo& source) {
  if (&source == this) return;
  if (HasAlarmPart() || source.HasAlarmPart()) {
    CopyFrom(source);
    return;
  }
  ReleaseValue();
  CHistoricalValueInfo::CopyFrom(source);
  // The value goes through CopyValue and not through assignment, since each owning record later
  // hands its own Value to DoneValue.
  qk_def::CopyValue(&Value, source.Value);
  AlarmFlags = source.AlarmFlags;
  SetOffUTC = source.SetOffUTC;
  Priority = source.Priority;
  UserId = source.UserId;
  Finish = source.Finish;  // both stages hold neither value nor text here
  Confirmation = source.Confirmation;
  PDataElement = source.PDataElement;
  Index = source.Index;
}

// Two cases: an owning record gives its value to DoneValue, while a sharing one merely drops its
// pointers, because the source still owns what they point to.
void CMergerValueInfo::ReleaseValue() {
  if (!SharesData) {
    qk_def::DoneValue(&Value);
    return;
  }
  // Shared with the source: nothing here is released.
  Value = qk_def::TValue{};
  Message = Operator = nullptr;
  for (TAlarmStage* stage : {&Finish, &Confirmation}) {
    stage->Value = qk_def::TValue{};
    stage->Operator = nullptr;
  }
  // Cleared last, once no shared pointer is left: from here on the record owns what is written
  // into it.
  SharesData = false;
}

void CMergerActionHook::Action(DWORD reasons) {
  if (Merger) Merger->Action(reasons);
}

// Only the first SampleCount entries are released; the two extra slots of the block are not
// visited. The time-out flag is kept inside the type word, so it has to be masked off before
// DoneValue judges the type. The block comes from calloc and therefore goes back through free.
CMergerBufferedItem::~CMergerBufferedItem() {
  if (Samples == nullptr) return;
  for (DWORD i = 0; i < SampleCount; ++i) {
    Samples[i].Value.Type &= ~kSampleTimedOut;
    qk_def::DoneValue(&Samples[i].Value);
  }
  std::free(Samples);
}

// --- Life ----------------------------------------------------------------------------------------

CHistoricalValueMerger::CHistoricalValueMerger() { Hook.Merger = this; }

// Done may already have been called; a second run finds the hook flag cleared and the list empty
// and changes nothing.
CHistoricalValueMerger::~CHistoricalValueMerger() { Done(); }

// Makes the live group the first entry of the data list. LiveGroup relies on that place, so
// snapshots and single requests are only ever appended behind it. Until this has run there is no
// live group, and registration refuses elements.
void CHistoricalValueMerger::Init(qk_vinst::CInstrument* instrument, THistoricalValueKind kind) {
  PInstrument = instrument;
  ValueKind = kind;
  Hook.Merger = this;
  auto* live = new CMergerDataGroup();
  NewHandle(live);
  Data.Append(live);
}

void CHistoricalValueMerger::Done() {
  // The hook goes before the items, so that the instrument holds no pointer to it while they are
  // being deleted.
  if ((MergerFlags & mfHookRegistered) && PInstrument) PInstrument->ForgetActionHook(Hook.Id);
  MergerFlags &= ~mfHookRegistered;
  Hook.Id = 0xFFFFFFFF;
  // Takes the head until the list is empty, which disposes of the live group, the snapshots and
  // the single requests still waiting for an answer.
  while (auto* item = First<CMergerDataItem>(Data)) {
    Unlink(Data, item);
    DisposeDataItem(item);
  }
}

// Draws from the process-wide counter until the number is neither reserved nor in use here. Both
// maps are checked, so within a merger no group, request or item shares a handle even after the
// counter has wrapped round.
DWORD CHistoricalValueMerger::NewHandle(CMergerDataItem* item) {
  DWORD h;
  do h = gNextHandle.fetch_add(1);
  while (!IsHandleValue(h) || dataHandles_.count(h) || itemHandles_.count(h));
  item->Handle = h;
  dataHandles_[h] = item;
  return h;
}

// The same draw for an item of a group, entered in the other map. These handles travel in
// SequentialState.Position and are resolved by ItemOf.
DWORD CHistoricalValueMerger::NewHandle(CMergerItem* item) {
  DWORD h;
  do h = gNextHandle.fetch_add(1);
  while (!IsHandleValue(h) || dataHandles_.count(h) || itemHandles_.count(h));
  item->Handle = h;
  itemHandles_[h] = item;
  return h;
}

// The item must already be out of its group's list. Its receivers are withdrawn before it is
// deleted; ReceiverEngine is set only where receivers were registered, so buffered items and the
// copies made by Lock skip that part.
void CHistoricalValueMerger::ForgetItem(CMergerItem* item) {
  if (qk_expr::CExpressionEngine* engine = item->ReceiverEngine) {
    engine->ForgetDENReceiver(item->ValueReceiverId);
    engine->ForgetDENReceiver(item->RangeReceiverId);
  }
  itemHandles_.erase(item->Handle);
  delete item;
}

// Deletes the items of a group before the group itself, and the handles with them, so that a late
// answer finds no requester. The caller has to unlink the data item first.
void CHistoricalValueMerger::DisposeDataItem(CMergerDataItem* item) {
  if (CMergerDataGroup* group = AsGroup(item)) {
    while (auto* e = First<CMergerItem>(group->PDEs)) {
      Unlink(group->PDEs, e);
      ForgetItem(e);
    }
  }
  dataHandles_.erase(item->Handle);
  delete item;
}

qk_expr::CExpressionEngine* CHistoricalValueMerger::Engine() const {
  return PInstrument ? PInstrument->PCompiler : nullptr;
}

CMergerDataGroup* CHistoricalValueMerger::LiveGroup() {
  return AsGroup(static_cast<CMergerDataItem*>(Data.first));
}

// Two reserved handles stand for the live group; other numbers are looked up. An unknown handle
// gives null, and so does the handle of a single request, because AsGroup checks the kind.
CMergerDataGroup* CHistoricalValueMerger::GroupOf(DWORD handle) {
  if (handle == kLiveGroup || handle == kLiveGroupToo) return LiveGroup();
  auto it = dataHandles_.find(handle);
  return it == dataHandles_.end() ? nullptr : AsGroup(it->second);
}

CMergerItem* CHistoricalValueMerger::ItemOf(CMergerDataGroup* group, DWORD handle) {
  auto it = itemHandles_.find(handle);
  if (it == itemHandles_.end()) return nullptr;
  // An item is valid only within its own group: a position obtained from the live group is refused
  // when it is used with a snapshot, and the other way round.
  return it->second->Group == group ? it->second : nullptr;
}

// --- Registration ------------------------------------------------------------------------------

bool CHistoricalValueMerger::RegisterDataElement(CDataElement* element, INT index, bool allowDuplicate,
                                                 DWORD bufferCount) {
  CMergerDataGroup* live = LiveGroup();
  if (element == nullptr || live == nullptr) return false;
  // The alarm kinds accept only elements that carry alarms.
  if (ValueKind != hvkValues && !(element->Kind & qk_expr::dkAlarmed)) return false;
  if (!allowDuplicate) {
    // An element already registered counts as success and keeps its one item. The index matters
    // for arrays only: index 2 and index 3 of an array are two items, while a plain element
    // matches whatever index is passed.
    for (auto* e = First<CMergerItem>(live->PDEs); e; e = Next<CMergerItem>(e))
      if (e->PElement == element && (!element->IsArray() || e->Index == index)) return true;
  }
  CMergerItem* item;
  if (ValueKind == hvkValues && !(element->Kind & qk_expr::dkArchived)) {
    // The count comes from the viewer: bounded before the block is made,
    // and a block that cannot be made refuses the element.
    if (bufferCount > kMaxMergerSamples) return false;
    // Widened before the addition, so the sum cannot wrap. A count of 100 gives 102 slots, and
    // calloc leaves them zeroed, so a slot never written has type 0.
    const qk::ULONGLONG slots = qk::ULONGLONG(bufferCount) + 2;
    auto* samples = static_cast<TMergerSample*>(std::calloc(slots, sizeof(TMergerSample)));
    if (samples == nullptr) return false;
    // The nothrow form returns null instead of throwing, which leaves the chance to free the
    // sample block that nobody owns yet.
    auto* buffered = new (std::nothrow) CMergerBufferedItem();
    if (buffered == nullptr) {
      std::free(samples);
      return false;
    }
    // From here the item owns the block and its destructor frees it.
    buffered->Samples = samples;
    buffered->SampleCount = bufferCount;
    item = buffered;
    // One hook serves all buffered items of the merger. It is registered with the first of them,
    // and Action then fills every buffer.
    if (!(MergerFlags & mfHookRegistered) && PInstrument) {
      Hook.Id = PInstrument->RegisterActionHook(&Hook);
      MergerFlags |= mfHookRegistered;
    }
  } else {
    // An archived element, or one read for its alarms, needs no buffer: its history is read on
    // request. The two receivers bring later answers to DENotify, one for values and one for
    // ranges.
    item = new CMergerItem();
    if (qk_expr::CExpressionEngine* engine = element->PExpressionEngine) {
      item->ReceiverEngine = engine;
      item->ValueReceiverId =
          engine->RegisterDENReceiver(qk_expr::denkHistory, this, false, element, nullptr, nullptr, 0, 0, 0);
      item->RangeReceiverId =
          engine->RegisterDENReceiver(qk_expr::denkHistory2, this, false, element, nullptr, nullptr, 0, 0, 0);
    }
  }
  item->PElement = element;
  item->Index = index;
  item->ValueInfo.PDataElement = element;
  item->ValueInfo.Index = index;
  // The handle is given before the item joins the list, so an item found in the live group can
  // always be resolved by ItemOf.
  NewHandle(item);
  item->Group = live;
  live->PDEs.Append(item);
  return true;
}

// Removes one item from the live group; snapshots keep their copies. If duplicates were
// registered, each call takes away the first one still there.
void CHistoricalValueMerger::ForgetDataElement(CDataElement* element, INT index) {
  CMergerDataGroup* live = LiveGroup();
  if (live == nullptr) return;
  for (auto* e = First<CMergerItem>(live->PDEs); e; e = Next<CMergerItem>(e)) {
    if (e->PElement != element || (element->IsArray() && e->Index != index)) continue;
    // The item is deleted here, so the loop must stop at once and not ask it for its successor.
    Unlink(live->PDEs, e);
    ForgetItem(e);
    break;
  }
  // The hook is given back when the live group becomes empty, and a later registration of a
  // buffered element sets it up again.
  if (live->PDEs.IsEmpty() && (MergerFlags & mfHookRegistered) && PInstrument) {
    PInstrument->ForgetActionHook(Hook.Id);
    MergerFlags &= ~mfHookRegistered;
    Hook.Id = 0xFFFFFFFF;
  }
}

// --- Reading one item ----------------------------------------------------------------------------

DWORD CHistoricalValueMerger::ReadItem(CMergerItem* item, DWORD request, const CUTC& time, TSequentialState* state,
                                       DWORD hint, CMergerValueInfo& record) {
  CDataElement* element = item->PElement;
  DWORD r;
  if (SourceDisconnected(element)) {
    // Stale stamps must not stay behind: a merged step would otherwise still treat the item's old
    // times as candidates.
    item->ValueInfo.ClearTimes();
    record.ClearTimes();
    r = ecSourceNotConnected;
  } else if (ValueKind == hvkValues && item->Buffered()) {
    auto* b = static_cast<CMergerBufferedItem*>(item);
    // The ring buffer answers at once, without the database. The default branch covers previous
    // and next, and the two flags passed carry the direction.
    switch (request) {
      case qk_expr::hrValueAt: r = GetBufferedValue(b, true, false, &time, nullptr, record); break;
      case qk_expr::hrNearest: r = GetBufferedNearestValuesTime(b, time, record); break;
      case qk_expr::hrRange: r = GetBufferedRangeOfValues(b, record); break;
      default:
        r = GetBufferedValue(b, request == qk_expr::hrPrevious, request == qk_expr::hrNext, nullptr, state, record);
    }
  } else {
    qk_expr::CProjectManagerLink* pm = nullptr;
    if (qk_expr::CExpressionEngine* engine = element->PExpressionEngine) pm = engine->Links.ProjectManager;
    // Zero stands for "not measured": nearest, range and previous reads start no measurement, and
    // the stop further down tests the same condition so that the two calls stay paired.
    const DWORD measure =
        request == qk_expr::hrValueAt ? kMeasureValueAt : request == qk_expr::hrNext ? kMeasureNext : 0;
    if (pm && measure && ValueKind == hvkValues) pm->StartSingleMeasuring(measure, element);
    // The element writes its value into the record, which must own it.
    if (record.SharesData) record.ReleaseValue();
    // The hint is the handle of the requester, a group or a single request. It comes back as Hint
    // in the answer, where DENotify looks it up in dataHandles_.
    DWORD count = hint;
    // Gives the calls below a state to refer to when the caller passed none.
    TSequentialState scratch;
    TSequentialState& st = state ? *state : scratch;
    // The element reads on from the state it is given and writes its new
    // position into the record; one that answers without moving (a read
    // of this requester still under way) leaves the record's where it was.
    if (state) record.SequentialState = *state;
    if (ValueKind == hvkValues && QuietReads) {
      const bool sequential = request == qk_expr::hrPrevious || request == qk_expr::hrNext;
      // Nearest and range reads yield times only, so they pass no place for a value.
      qk_def::TValue* value = sequential || request == qk_expr::hrValueAt ? &record.Value : nullptr;
      r = element->GetHistoricalValueInternal(value, 0, request, sequential ? CUTC{} : time,
                                              sequential ? &st : nullptr, count, &record);
    } else if (ValueKind == hvkValues) {
      switch (request) {
        case qk_expr::hrValueAt:
          r = element->GetHistoricalValueIndexTime(record.Value, 0, time, count, record, PInstrument);
          break;
        case qk_expr::hrNearest:
          r = element->GetNearestHistoricalValuesIndexTime(0, time, count, record, PInstrument);
          break;
        case qk_expr::hrRange: r = element->GetRangeOfHistoricalValuesIndex(0, count, record, PInstrument); break;
        case qk_expr::hrPrevious:
          r = element->GetPrevHistoricalValueIndex(record.Value, 0, st, count, record, PInstrument);
          break;
        default: r = element->GetNextHistoricalValueIndex(record.Value, 0, st, count, record, PInstrument);
      }
    } else if (auto* alarms = dynamic_cast<CAlarmedExpression*>(element);
               alarms && (ValueKind == hvkAlarmEvents || ValueKind == hvkAlarmEvents2)) {
      const bool second = ValueKind == hvkAlarmEvents2;
      switch (request) {
        case qk_expr::hrValueAt: r = alarms->GetAlarmEventTime(time, hint, second, &record, PInstrument); break;
        case qk_expr::hrNearest:
          r = alarms->GetNearestAlarmEventsTime(time, hint, second, &record, PInstrument);
          break;
        case qk_expr::hrRange: r = alarms->GetRangeOfAlarmEvents(hint, second, &record, PInstrument); break;
        case qk_expr::hrPrevious: r = alarms->GetPrevAlarmEvent(st, hint, second, &record, PInstrument); break;
        default: r = alarms->GetNextAlarmEvent(st, hint, second, &record, PInstrument);
      }
    } else {
      // Reached when an alarm kind meets an element that is no alarmed expression, or when the
      // value kind is none of the known ones.
      r = ecDBGeneric;
    }
    if (pm && measure && ValueKind == hvkValues) pm->StopSingleMeasuring(measure, r == ecSuccess);
  }
  if (state) *state = record.SequentialState;  // the new reading position
  record.PDataElement = element;
  record.Index = item->Index;
  return r;
}

DWORD CHistoricalValueMerger::ReadForGroup(CMergerDataGroup* group, CMergerItem* item, DWORD request,
                                           const CUTC& time, TSequentialState* state, CMergerValueInfo& record,
                                           bool& error) {
  // The group's handle goes along as the hint, which is how a late answer finds its way back to
  // this group.
  const DWORD r = ReadItem(item, request, time, state, group->Handle, record);
  // Kept per item because DENotify combines the results of all items once answers come in.
  item->Result = r;
  if (IsFailure(r)) {
    // Only ever set, never cleared, so one flag gathers the failures over a whole loop of reads.
    // The failure is reported at once and the remaining items are still read.
    error = true;
    Report(request == qk_expr::hrRange ? denkMergerRangeFailure : denkMergerValueFailure, group, item);
  }
  return r;
}

void CHistoricalValueMerger::Report(qk_expr::TDENotifyKind kind, CMergerDataGroup* group, CMergerItem* item) {
  TMergerFailure failure{group, item};
  DENotify(kind, item->PElement, &failure);
}

// --- Merged reads ---------------------------------------------------------------------------------

DWORD CHistoricalValueMerger::GetValueTime(DWORD group, const CUTC& time, CMergerValueInfo& info) {
  // Each item is read into its own ValueInfo and not into a temporary, because the merged steps
  // that follow start from these records. The item whose stamp lies closest by MoreLoose is
  // picked, an exact match beating all others.
  CMergerDataGroup* g = GroupOf(group);
  if (g == nullptr) return ecDBGeneric;
  if (g->PDEs.IsEmpty()) return ecDBNoData;
  bool error = false, pending = false, exact = false;
  CMergerItem* picked = nullptr;
  bool pickedHasData = false;
  for (auto* e = First<CMergerItem>(g->PDEs); e; e = Next<CMergerItem>(e)) {
    const DWORD r = ReadForGroup(g, e, qk_expr::hrValueAt, time, nullptr, e->ValueInfo, error);
    if (r == ecDBPending) {
      pending = true;
    } else if (r == ecSuccess && !e->ValueInfo.UTC.Empty()) {
      // After an exact match the remaining items are still read, so that their records are set for
      // later steps, but they no longer compete. Of several exact matches the first in list order
      // wins.
      if (exact) continue;
      if (e->ValueInfo.UTC.Equal(time)) {
        picked = e;
        exact = true;
      } else if (!pickedHasData || picked->ValueInfo.UTC.MoreLoose(time, e->ValueInfo.UTC)) {
        picked = e;
      }
      // Tells an item with a value from one picked merely for want of a better. The first item
      // with data therefore replaces a "no data" candidate without any comparison of times.
      pickedHasData = true;
    } else if (!IsFailure(r) && picked == nullptr) {
      picked = e;  // no data: a candidate only while there is no other
    }
  }
  // One answer still outstanding could change the choice, so nothing is picked yet and info stays
  // untouched. The caller asks again after the notification.
  if (pending) {
    WakeUp();
    return WithError(ecDBPending, error);
  }
  // Every item failed. The reserved position makes a following step end with ecDBNoDataAndError,
  // since it names no item.
  if (picked == nullptr) {
    info.SequentialState.Position = kNoMergerHandle;
    return WithError(ecDBNoData, error);
  }
  info.CopyFromRecord(picked->ValueInfo);
  // In the caller's record the position names the item the value came from. The element's own
  // reading position stays in the item's ValueInfo, so the two must not be mixed up.
  info.SequentialState.Position = picked->Handle;
  return WithError(picked->ValueInfo.UTC.Empty() ? ecDBNoData : ecSuccess, error);
}

DWORD CHistoricalValueMerger::GetNearestValuesTime(DWORD group, const CUTC& time, CMergerValueInfo& info) {
  CMergerDataGroup* g = GroupOf(group);
  if (g == nullptr) return ecDBGeneric;
  bool error = false, pending = false;
  // The tightest pair around the time is kept: the latest of the earlier stamps and the earliest
  // of the later ones. If one item answers 10:00 and 10:20 and another 10:05 and 10:12, the result
  // is 10:05 and 10:12.
  CUTC earlier, later;
  for (auto* e = First<CMergerItem>(g->PDEs); e; e = Next<CMergerItem>(e)) {
    // A temporary record, so that this query does not disturb the positions the merged steps
    // depend on.
    CMergerValueInfo record;
    const DWORD r = ReadForGroup(g, e, qk_expr::hrNearest, time, nullptr, record, error);
    if (r == ecDBPending) pending = true;
    if (r != ecSuccess) continue;
    if (!record.PrevUTC.Empty() && (earlier.Empty() || record.PrevUTC.Greater(earlier))) earlier = record.PrevUTC;
    if (!record.NextUTC.Empty() && (later.Empty() || record.NextUTC.Less(later))) later = record.NextUTC;
  }
  if (pending) {
    WakeUp();
    return WithError(ecDBPending, error);
  }
  if (earlier.Empty() && later.Empty()) return WithError(ecDBNoData, error);
  info.Done();
  info.PrevUTC = earlier;
  info.NextUTC = later;
  return WithError(ecSuccess, error);
}

DWORD CHistoricalValueMerger::GetRangeOfValues(DWORD group, CMergerValueInfo& info) {
  CMergerDataGroup* g = GroupOf(group);
  if (g == nullptr) return ecDBGeneric;
  bool error = false, pending = false;
  // The widest span is kept, the opposite of the nearest read: items reaching from 10:00 to 12:00
  // and from 11:00 to 15:00 give 10:00 to 15:00.
  CUTC from, to;
  for (auto* e = First<CMergerItem>(g->PDEs); e; e = Next<CMergerItem>(e)) {
    CMergerValueInfo record;
    const DWORD r = ReadForGroup(g, e, qk_expr::hrRange, CUTC{}, nullptr, record, error);
    if (r == ecDBPending) pending = true;
    if (r != ecSuccess) continue;
    // Remembered per item, because DENotify builds the group's range from these fields when other
    // items answer later.
    e->RangeFrom = record.PrevUTC;
    e->RangeTo = record.NextUTC;
    if (!e->RangeFrom.Empty() && (from.Empty() || e->RangeFrom.Less(from))) from = e->RangeFrom;
    if (!e->RangeTo.Empty() && (to.Empty() || e->RangeTo.Greater(to))) to = e->RangeTo;
  }
  if (pending) {
    WakeUp();
    return WithError(ecDBPending, error);
  }
  if (from.Empty() && to.Empty()) return WithError(ecDBNoData, error);
  info.Done();
  info.PrevUTC = from;
  info.NextUTC = to;
  return WithError(ecSuccess, error);
}

DWORD CHistoricalValueMerger::GetPrevValue(DWORD group, const TSequentialState& state, CMergerValueInfo& info) {
  return Step(group, state, info, TStep::Previous);
}

DWORD CHistoricalValueMerger::GetNextValue(DWORD group, const TSequentialState& state, CMergerValueInfo& info) {
  return Step(group, state, info, TStep::Next);
}

// One merged step. Later/earlier and the next/previous look-ahead swap
// with the direction; values with equal stamps in several elements come
// one after another in list order.
DWORD CHistoricalValueMerger::Step(DWORD group, const TSequentialState& state, CMergerValueInfo& info,
                                   TStep direction) {
  CMergerDataGroup* g = GroupOf(group);
  if (g == nullptr) return ecDBGeneric;
  if (g->PDEs.IsEmpty()) return ecDBNoData;
  // The position must come from an earlier read of the same group, usually GetValueTime. Without
  // such a start there is no reference time and the step is refused.
  CMergerItem* at = ItemOf(g, DWORD(state.Position));
  if (at == nullptr) return ecDBNoDataAndError;
  const bool forward = direction == TStep::Next;
  const DWORD request = forward ? qk_expr::hrNext : qk_expr::hrPrevious;
  auto beyond = [forward](const CUTC& a, const CUTC& b) { return forward ? a.Greater(b) : a.Less(b); };
  // Returns a reference into the item's record, so assigning through it stores the look-ahead time
  // for later steps as well.
  auto lookAhead = [forward](CMergerItem* e) -> CUTC& { return forward ? e->ValueInfo.NextUTC : e->ValueInfo.PrevUTC; };
  bool error = false;
  // Items that failed in this call are not read again in it.
  std::vector<CMergerItem*> failed;
  auto hasFailed = [&failed](CMergerItem* e) {
    for (CMergerItem* f : failed)
      if (f == e) return true;
    return false;
  };
  // Normally runs once. It starts over only when the chosen item fails while moving; that item is
  // then in the failed list and is not read again, so each new round has one item fewer to try.
  for (;;) {
    // A copy, not a reference: when the chosen item is the current one, its record is overwritten
    // below while the old stamp is still needed.
    const CUTC reference = at->ValueInfo.UTC;
    bool pending = false, passed = false, outright = false;
    CMergerItem* best = nullptr;
    bool bestIsLookAhead = false;
    CUTC bestTime, runnerUp;
    for (auto* e = First<CMergerItem>(g->PDEs); e; e = Next<CMergerItem>(e)) {
      if (SourceDisconnected(e->PElement)) e->ValueInfo.ClearTimes();
      CUTC candidate;
      bool isLookAhead = false;
      const CUTC& current = e->ValueInfo.UTC;
      // The item already stands past the reference, or on the same stamp but later in the list, so
      // its value has not been delivered yet. With A, B and C all at 10:00 and A delivered last, B
      // is taken now and C by the next step.
      if (!current.Empty() && (beyond(current, reference) || (current.Equal(reference) && passed))) {
        candidate = current;
      } else if (hasFailed(e)) {
        // no candidate
      } else if (lookAhead(e).Empty()) {
        // Looks one value ahead without moving the item: the value lands in a temporary record,
        // and only its stamp is kept as the look-ahead time.
        CMergerValueInfo record;
        TSequentialState position = e->ValueInfo.SequentialState;
        const DWORD r = ReadForGroup(g, e, request, CUTC{}, &position, record, error);
        if (r == ecSuccess && !record.UTC.Empty()) {
          lookAhead(e) = record.UTC;
          candidate = record.UTC;
          isLookAhead = true;
        } else if (r == ecDBPending) {
          // The state is kept for a pending read, so that the repeated call goes on from it. After
          // a successful look-ahead it is dropped, because the real move has to read from the old
          // position again.
          e->ValueInfo.SequentialState = position;
          pending = true;
        } else if (IsFailure(r)) {
          e->ValueInfo.ClearTimes();
          failed.push_back(e);
        }
      } else {
        // The stamp found by an earlier call is still valid, so no read is needed.
        candidate = lookAhead(e);
        isLookAhead = true;
      }
      // Once an equal stamp has won outright the other items no longer compete, but the loop goes
      // on and fills in their look-ahead times.
      if (!candidate.Empty() && !outright) {
        if (passed && candidate.Equal(reference)) {
          if (best) runnerUp = bestTime;
          best = e, bestTime = candidate, bestIsLookAhead = isLookAhead, outright = true;
        } else if (beyond(candidate, reference) && (best == nullptr || beyond(bestTime, candidate))) {
          // A later candidate must be strictly nearer to replace the best. Going forward from
          // 10:00, a candidate at 10:07 gives way to one at 10:03, while a second one at 10:03
          // does not displace the first and is delivered by the following step.
          if (best) runnerUp = bestTime;
          best = e, bestTime = candidate, bestIsLookAhead = isLookAhead;
        }
      }
      // Set after the current item has been looked at, so neither it nor the items before it can
      // be taken again for the same stamp.
      if (e == at) passed = true;
    }
    // The missing candidate could be the nearest, so the step is put off. Look-ahead times already
    // found stay in the items, and the repeated call reads only what is still lacking.
    if (pending) {
      WakeUp();
      return WithError(ecDBPending, error);
    }
    if (best == nullptr) {
      // The end of the data in this direction: no item has anything beyond the reference.
      info.SequentialState.Position = kNoMergerHandle;
      return WithError(ecDBNoData, error);
    }
    DWORD r = ecSuccess;
    // An item that was already standing on the chosen value needs no read; its record can be
    // handed out as it is.
    if (bestIsLookAhead) {
      // The item moves to the value it looked ahead to.
      TSequentialState position = best->ValueInfo.SequentialState;
      r = ReadForGroup(g, best, request, CUTC{}, &position, best->ValueInfo, error);
      best->ValueInfo.SequentialState = position;
      if (IsFailure(r)) {
        best->ValueInfo.ClearTimes();
        failed.push_back(best);
        continue;  // the walk starts again
      }
      if (r == ecDBPending) WakeUp();
    }
    info.CopyFromRecord(best->ValueInfo);
    // Replaces the element's own position, just copied, by the item's handle, which the next
    // merged step expects.
    info.SequentialState.Position = best->Handle;
    info.PrevUTC = reference;
    info.NextUTC = runnerUp.Empty() ? lookAhead(best) : runnerUp;
    return WithError(r, error);
  }
}

DWORD CHistoricalValueMerger::GetPrevValueCount(DWORD group, const TSequentialState& state, DWORD count,
                                                CMergerValueInfo& info) {
  return StepCount(group, state, count, info, TStep::Previous);
}

DWORD CHistoricalValueMerger::GetNextValueCount(DWORD group, const TSequentialState& state, DWORD count,
                                                CMergerValueInfo& info) {
  return StepCount(group, state, count, info, TStep::Next);
}

// Repeats the merged step, each one starting from the position the last one returned. Any code but
// plain ecSuccess, even success with an error, ends the run and leaves info untouched, though the
// items have then moved by the steps already made. A count of 0 makes no step and yields an empty
// record.
DWORD CHistoricalValueMerger::StepCount(DWORD group, const TSequentialState& state, DWORD count,
                                        CMergerValueInfo& info, TStep direction) {
  CMergerValueInfo last;
  TSequentialState position = state;
  for (DWORD i = 0; i < count; ++i) {
    const DWORD r = Step(group, position, last, direction);
    if (r != ecSuccess) return r;
    position = last.SequentialState;
  }
  info.CopyFrom(last);
  return ecSuccess;
}

// --- Single elements -----------------------------------------------------------------------------

DWORD CHistoricalValueMerger::GetSingleElementValueTime(DWORD group, CDataElement* element, const CUTC& time,
                                                        CMergerValueInfo& info) {
  // The direction has no effect when a time is given.
  return SingleElementRead(group, element, &time, TStep::Next, info);
}

DWORD CHistoricalValueMerger::GetSingleElementPrevValue(DWORD group, CDataElement* element, CMergerValueInfo& info) {
  return SingleElementRead(group, element, nullptr, TStep::Previous, info);
}

DWORD CHistoricalValueMerger::GetSingleElementNextValue(DWORD group, CDataElement* element, CMergerValueInfo& info) {
  return SingleElementRead(group, element, nullptr, TStep::Next, info);
}

DWORD CHistoricalValueMerger::SingleElementRead(DWORD group, CDataElement* element, const CUTC* time,
                                                TStep direction, CMergerValueInfo& info) {
  if (element == nullptr) return ecDBGeneric;
  if (SourceDisconnected(element)) return ecSourceNotConnected;
  if (ValueKind < hvkValues || ValueKind > hvkAlarmEvents2) return ecDBGeneric;
  CMergerDataGroup* g = GroupOf(group);
  if (g == nullptr) return ecDBGeneric;
  CMergerItem* item = nullptr;
  for (auto* e = First<CMergerItem>(g->PDEs); e && !item; e = Next<CMergerItem>(e))
    if (e->PElement == element) item = e;
  const bool plain = ValueKind == hvkValues && !(element->Kind & qk_expr::dkArchived);
  // Without an item there is no position to step from and no buffer to read. Only a read by time
  // from history can do without one.
  if (item == nullptr && (time == nullptr || plain)) return ecDBGeneric;
  if (item && plain && !item->Buffered()) return ecDBGeneric;
  const DWORD request = time ? qk_expr::hrValueAt : direction == TStep::Next ? qk_expr::hrNext : qk_expr::hrPrevious;
  // Starts the caller's record from the item's, so that the read has the item's last times and
  // position at hand.
  if (item) info.CopyFromRecord(item->ValueInfo);
  if (item && item->Buffered() && ValueKind == hvkValues) {
    auto* b = static_cast<CMergerBufferedItem*>(item);
    const DWORD r = time ? GetBufferedValue(b, true, false, time, nullptr, info)
                         : GetBufferedValue(b, direction == TStep::Previous, direction == TStep::Next, nullptr,
                                            &item->ValueInfo.SequentialState, info);
    info.PDataElement = element;
    info.Index = item->Index;
    return r;
  }
  // A database read: a pending answer is routed back through the request.
  auto* request_ = new CMergerSingleRequest();
  // Kept as the caller gave it, so that the later notification can name the group he asked about.
  request_->Group = group;
  request_->Element = element;
  // The handle must exist before the read, since it is the hint the answer will carry.
  NewHandle(request_);
  // A separate item on the stack keeps the registered one out of it: its record and result, on
  // which the merged reads rest, are not changed by this read.
  CMergerItem reader;  // the element read through an item of its own
  reader.PElement = element;
  reader.Index = item ? item->Index : 0;
  TSequentialState position = item ? item->ValueInfo.SequentialState : TSequentialState{};
  const DWORD r = ReadItem(&reader, request, time ? *time : CUTC{}, &position, request_->Handle, info);
  // With an answer to come, the request passes to the data list and lives until DENotify receives
  // the answer or Done clears the list. In any other case it is finished and is deleted at once.
  if (r == ecDBPending) {
    Data.Append(request_);
    WakeUp();
  } else {
    dataHandles_.erase(request_->Handle);
    delete request_;
  }
  return r;
}

// --- Snapshots ---------------------------------------------------------------------------------------

DWORD CHistoricalValueMerger::LockInternal(CMergerDataGroup* source) {
  // Snapshots exist for plain values only; for the alarm kinds the caller gets the handle that
  // names no group.
  if (ValueKind != hvkValues || source == nullptr) return kNoMergerHandle;
  auto* group = new CMergerDataGroup();
  for (auto* e = First<CMergerItem>(source->PDEs); e; e = Next<CMergerItem>(e)) {
    CMergerItem* copy;
    if (e->Buffered()) {
      auto* from = static_cast<CMergerBufferedItem*>(e);
      auto* b = new CMergerBufferedItem();
      b->Samples = static_cast<TMergerSample*>(std::calloc(qk::ULONGLONG(from->SampleCount) + 2, sizeof(TMergerSample)));
      // The group is not yet in the data list, so disposing of it is enough: the copies made so
      // far go with it, and the half-made item is deleted by hand.
      if (b->Samples == nullptr) {
        delete b;
        DisposeDataItem(group);
        return kNoMergerHandle;
      }
      b->SampleCount = from->SampleCount;
      b->WriteIndex = from->WriteIndex;
      b->OldestTime = from->OldestTime;
      b->NewestTime = from->NewestTime;
      for (DWORD i = 0; i < from->SampleCount; ++i) {
        // The time-out flag is taken off before CopyValue sees the type and put back on the copy
        // afterwards. The plain value in between only borrows the contents of the source slot, so
        // it is not released.
        const DWORD flag = from->Samples[i].Value.Type & kSampleTimedOut;
        qk_def::TValue plain = from->Samples[i].Value;
        plain.Type &= ~kSampleTimedOut;
        qk_def::CopyValue(&b->Samples[i].Value, plain);
        b->Samples[i].Value.Type |= flag;
        b->Samples[i].Time = from->Samples[i].Time;
      }
      copy = b;
    } else {
      copy = new CMergerItem();
    }
    copy->Result = e->Result;
    copy->PElement = e->PElement;
    copy->Index = e->Index;
    copy->ValueInfo.CopyFromRecord(e->ValueInfo);
    copy->ValueInfo.ReleaseValue();
    copy->RangeFrom = e->RangeFrom;
    copy->RangeTo = e->RangeTo;
    // The copies get handles of their own, so a position from the source group does not carry
    // over; the reader of a snapshot starts with a read by time.
    NewHandle(copy);
    copy->Group = group;
    group->PDEs.Append(copy);
  }
  NewHandle(group);
  // Appended behind the live group, which has to stay first.
  Data.Append(group);
  return group->Handle;
}

DWORD CHistoricalValueMerger::Lock() {
  CMergerDataGroup* live = LiveGroup();
  if (live == nullptr) return kLiveGroupToo;
  return LockInternal(live);
}

void CHistoricalValueMerger::Unlock(DWORD group) {
  if (group == kLiveGroup || group == kLiveGroupToo) return;
  CMergerDataGroup* g = GroupOf(group);
  // The live group is protected under its real number too, not just under the two reserved
  // handles.
  if (g == nullptr || g == LiveGroup()) return;
  Unlink(Data, g);
  DisposeDataItem(g);
}

DWORD CHistoricalValueMerger::CopyFromAndLock(CHistoricalValueMerger* other, DWORD group) {
  if (other == nullptr) return kNoMergerHandle;
  // The group handle belongs to the other merger, the one returned to this merger, and only here
  // can it be unlocked.
  const DWORD handle = LockInternal(other->GroupOf(group));
  CMergerDataGroup* copy = handle == kNoMergerHandle ? nullptr : GroupOf(handle);
  if (copy == nullptr) return handle;
  for (auto* e = First<CMergerItem>(copy->PDEs); e; e = Next<CMergerItem>(e)) {
    qk_expr::CExpressionEngine* engine = e->PElement ? e->PElement->PExpressionEngine : nullptr;
    if (engine == nullptr || !(e->PElement->Kind & qk_expr::dkArchived)) continue;
    // The source's receivers report to the other merger, so answers for this copy need receivers
    // registered for this one. Lock can do without them, as its live items already have receivers
    // that lead here. ForgetItem withdraws them through ReceiverEngine.
    e->ReceiverEngine = engine;
    e->ValueReceiverId =
        engine->RegisterDENReceiver(qk_expr::denkHistory, this, false, e->PElement, nullptr, nullptr, 0, 0, 0);
    e->RangeReceiverId =
        engine->RegisterDENReceiver(qk_expr::denkHistory2, this, false, e->PElement, nullptr, nullptr, 0, 0, 0);
  }
  return handle;
}

// --- Answers -----------------------------------------------------------------------------------------

void CHistoricalValueMerger::DENotify(qk_expr::TDENotifyKind kind, CDataElement* element, void* data) {
  if (data == nullptr) return;
  if (kind == denkMergerValueFailure || kind == denkMergerRangeFailure) {
    const auto* f = static_cast<const TMergerFailure*>(data);
    // To the instrument the live group is always named by its reserved handle, never by its
    // internal number.
    const DWORD group = f->Group == LiveGroup() ? kLiveGroupToo : f->Group->Handle;
    TellInstrument(kind == denkMergerValueFailure ? qk_expr::denkHistory : qk_expr::denkHistory2, f->Item->Result,
                   group, f->Item->RangeFrom, f->Item->RangeTo, f->Item->PElement);
    return;
  }
  if (kind != qk_expr::denkHistory && kind != qk_expr::denkHistory2) return;
  const auto* answer = static_cast<const qk_expr::THistoryNotify*>(data);
  // An element notifies every merger watching it; the hint singles out the one that asked, and the
  // others stop here.
  auto it = dataHandles_.find(answer->Hint);
  if (it == dataHandles_.end()) return;  // not one of this merger's requests
  CMergerDataItem* requester = it->second;
  if (auto* single = dynamic_cast<CMergerSingleRequest*>(requester)) {
    // Group and element are copied out first, because the request is deleted before the instrument
    // is told.
    const DWORD group = single->Group == kLiveGroup ? kLiveGroupToo : single->Group;
    CDataElement* target = single->Element;
    Unlink(Data, single);
    DisposeDataItem(single);
    TellInstrument(kind, answer->Result, group, answer->From, answer->To, target);
    return;
  }
  auto* g = static_cast<CMergerDataGroup*>(requester);
  qk_expr::CProjectManagerLink* pm =
      element && element->PExpressionEngine ? element->PExpressionEngine->Links.ProjectManager : nullptr;
  // All items of the element take the result, duplicates and array elements alike, because the
  // group's handle does not tell them apart.
  for (auto* e = First<CMergerItem>(g->PDEs); e; e = Next<CMergerItem>(e)) {
    if (e->PElement != element) continue;
    e->Result = answer->Result;
    if (kind == qk_expr::denkHistory2 && answer->Result == ecSuccess) {
      e->RangeFrom = answer->From;
      e->RangeTo = answer->To;
    }
    if (kind == qk_expr::denkHistory && pm)
      pm->StopSingleMeasuring(kMeasureAnswer, answer->Result == ecSuccess || answer->Result == ecDBNoData);
  }
  bool pending = false, success = false, noData = false, timeout = false, error = false;
  CUTC from = answer->From, to = answer->To;
  // A range is rebuilt from the stored ranges of all successful items, so the single answer's
  // limits are cleared first. For values the limits of the answer are passed on.
  if (kind == qk_expr::denkHistory2) from.Clear(), to.Clear();
  for (auto* e = First<CMergerItem>(g->PDEs); e; e = Next<CMergerItem>(e)) {
    switch (e->Result) {
      case ecDBPending: pending = true; break;
      case ecSuccess:
        success = true;
        if (kind == qk_expr::denkHistory2) {
          if (!e->RangeFrom.Empty() && (from.Empty() || e->RangeFrom.Less(from))) from = e->RangeFrom;
          if (!e->RangeTo.Empty() && (to.Empty() || e->RangeTo.Greater(to))) to = e->RangeTo;
        }
        break;
      case ecDBNoData: noData = true; break;
      default:
        if (e->Result == ecDBTimeOut) timeout = true;
        error = true;
        Report(denkMergerValueFailure, g, e);
    }
  }
  // The order of the tests sets the rank: pending, success, no data, time-out. One item with data
  // and one timed out give ecSuccessAndError. The initial value stands when no item fits a case,
  // for instance when all failed without a time-out.
  DWORD result = 0xFFFFFFFF;
  if (pending)
    result = ecDBPending;
  else if (success)
    result = WithError(ecSuccess, error);
  else if (noData)
    result = WithError(ecDBNoData, error);
  else if (timeout)
    result = ecDBTimeOut;
  const DWORD group = g == LiveGroup() ? kLiveGroupToo : g->Handle;
  TellInstrument(kind, result, group, from, to, element);
}

void CHistoricalValueMerger::TellInstrument(qk_expr::TDENotifyKind kind, DWORD result, DWORD group, const CUTC& from,
                                            const CUTC& to, CDataElement* element) {
  // A pending group stays silent, so with several items outstanding the instrument hears of the
  // result only when the last answer is in.
  if (result == ecDBPending || PInstrument == nullptr) return;
  // Lives on the stack and is valid for the instrument only between the two calls at the end.
  TMergerNotifyRecord record;
  record.ValueKind = ValueKind;
  record.Result = result;
  record.Group = group;
  record.From = from;
  record.To = to;
  record.Element = element;
  PInstrument->StartDENotifying(kind, true, &record);
  PInstrument->DENotified(kind);
}

// --- Activation and the database ------------------------------------------------------------------

void CHistoricalValueMerger::Action(DWORD) {
  // Takes one sample for each buffered element of the live group. Snapshots are not touched, which
  // is what keeps their contents fixed.
  if (!(MergerFlags & mfHookRegistered)) return;
  CMergerDataGroup* live = LiveGroup();
  if (live == nullptr) return;
  for (auto* e = First<CMergerItem>(live->PDEs); e; e = Next<CMergerItem>(e)) {
    if (!e->Buffered()) continue;
    auto* b = static_cast<CMergerBufferedItem*>(e);
    // A buffer without samples has no slot to write, and the modulo below would divide by zero.
    if (b->SampleCount == 0) continue;
    CDataElement* element = b->PElement;
    TMergerSample& slot = b->Samples[b->WriteIndex];
    // The slot still holds the sample it is about to lose. Its flag goes first, so that DoneValue
    // sees the true type, and then the old value is released before the new one is read in.
    slot.Value.Type &= ~kSampleTimedOut;
    qk_def::DoneValue(&slot.Value);
    slot.Value = qk_def::TValue{};
    element->GetValueIndex(slot.Value, b->Index, 0, PInstrument);
    // The bit is cleared in whatever type the element delivered, so that it is set only when the
    // communication really timed out.
    slot.Value.Type &= ~kSampleTimedOut;
    DWORD communication = 0;
    element->GetCommunicationInfo(b->Index, communication);
    if (communication & ciTimeout) slot.Value.Type |= kSampleTimedOut;
    qk_expr::CExpressionEngine* engine = element->PExpressionEngine;
    slot.Time = engine ? engine->GetCurrentStepUTC() : CUTC{};
    b->NewestTime = slot.Time.JulianDate;
    // With 4 samples the index runs 0, 1, 2, 3 and back to 0. After the advance it points at the
    // next slot to be overwritten, which in a full ring holds the oldest sample; before the ring
    // is full that slot is still zeroed, and so is OldestTime.
    b->WriteIndex = (b->WriteIndex + 1) % b->SampleCount;
    b->OldestTime = b->Samples[b->WriteIndex].Time.JulianDate;
  }
}

// Gets queued history reads going after a pending result. Without an instrument the engine is
// taken from the first live element, and if there is none either, nothing happens.
void CHistoricalValueMerger::WakeUp() {
  qk_expr::CExpressionEngine* engine = Engine();
  if (engine == nullptr) {
    CMergerDataGroup* live = LiveGroup();
    CMergerItem* first = live ? First<CMergerItem>(live->PDEs) : nullptr;
    engine = first && first->PElement ? first->PElement->PExpressionEngine : nullptr;
  }
  if (engine == nullptr) return;
  qk_expr::CKernelLink* kernel = engine->Links.Kernel;
  // A kernel found for this instrument takes precedence over the engine's general one.
  if (engine->Links.InstrumentKernels && PInstrument)
    if (qk_expr::CKernelLink* k = engine->Links.InstrumentKernels->KernelOf(PInstrument)) kernel = k;
  // While the kernel is in the middle of a step the requests are left queued and not executed from
  // here.
  if (kernel && kernel->StepUnderWay()) return;
  if (engine->Links.HistoryServer) engine->Links.HistoryServer->ExecuteReadRequests(false);
}

}  // namespace qk_data
