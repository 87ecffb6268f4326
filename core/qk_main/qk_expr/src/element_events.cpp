// Data events of data elements: binding the element's own event
// procedures, raising an event (own procedure first, then the section's),
// the parameters both receive, the wake-up of remote clients and the
// instruments activated on change.
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/notify.h"
#include "qk_expr/section.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_expr {

namespace {

using qk_def::TValue;

inline constexpr DWORD kEventNameHigh = 255;
inline constexpr char kEventPrefix[] = "On_";

// The suffixes of the own event procedures, in the order of EventProcIds.
struct TEventSuffix {
  const char* Scalar;
  const char* Array;
};
constexpr TEventSuffix kSuffixes[kEventProcCount] = {
    {"_Activate#C", "_Activate#IC"},       {"_Change#", "_Change#I"},
    {"_Timeout#", "_Timeout#I"},           {"_Communicated#C", "_Communicated#IC"},
    {"_WriteRequest#", "_WriteRequest#I"},
};

// Indexes of the scheduler's system event table.
constexpr DWORD kSysScalarActivate = 44;
constexpr DWORD kSysArrayActivate = 47;
constexpr DWORD kSysScalarDataEvents = 55;  // Change, Timeout, WriteRequest, Communicated
constexpr DWORD kSysArrayDataEvents = 67;
constexpr DWORD kSysLastEvent = 78;
constexpr DWORD kSysDataEventOrder[4] = {epChange, epTimeout, epWriteRequest, epCommunicated};

constexpr DWORD kRPCSectionEvent = 3;

// The value group of a type for the section's procedures; numerical for
// every type that is not boolean or string.
DWORD ValueGroup(DWORD type) {
  return type == qk_def::vtBoolean ? vgLogical : type == qk_def::vtString ? vgString : vgNumerical;
}

DWORD SectionId(CDataElementSection* s, bool array, DWORD scalarBase, DWORD arrayBase, DWORD group) {
  return s ? s->EventMethodIds[(array ? arrayBase : scalarBase) + group] : kNoHandle;
}

// Where the procedures of a data event are bound: the element's own slot
// (kEventProcCount: none) and the section's event table slots of a scalar
// and of an array, grouped by value group unless the event is the
// section's own (start-up, termination).
struct TEventSlots {
  DWORD Own;
  DWORD ScalarBase;
  DWORD ArrayBase;
  bool Grouped;
};
constexpr TEventSlots kEventSlots[] = {
    {epActivate, seScalarActivate, seArrayActivate, true},                    // decActivate
    {kEventProcCount, seStartup, seStartup, false},                           // decStartup
    {kEventProcCount, seTerminate, seTerminate, false},                       // decTerminate
    {epChange, seScalarDataChange, seArrayDataChange, true},                  // decChangeAfterStore
    {epChange, seScalarDataChange, seArrayDataChange, true},                  // decChangeFromKernel
    {epWriteRequest, seScalarWriteRequest, seArrayWriteRequest, true},        // decWriteRequest
    {epChange, seScalarDataChange, seArrayDataChange, true},                  // decChangeAfterWrite
    {epTimeout, seScalarDataTimeout, seArrayDataTimeout, true},               // decTimeout
    {epCommunicated, seScalarDataCommunicated, seArrayDataCommunicated, true},  // decCommunicated
};
constexpr DWORD kEventCodeCount = sizeof kEventSlots / sizeof kEventSlots[0];

// The own and the section's procedure of an event (kNoHandle: none).
void EventIds(CDataElement& e, CDataElementSection* s, DWORD code, DWORD& ownId, DWORD& sectionId) {
  const TEventSlots& slots = kEventSlots[code];
  ownId = slots.Own < kEventProcCount ? e.EventProcIds[slots.Own] : kNoHandle;
  if (!slots.Grouped)
    sectionId = s ? s->EventMethodIds[slots.ScalarBase] : kNoHandle;
  else
    sectionId = SectionId(s, e.IsArray(), slots.ScalarBase, slots.ArrayBase, ValueGroup(e.Type));
}

void SetArgument(TValue& v, DWORD type, const void* data) { SetValueType(&v, type, type, data); }

}  // namespace

DWORD CDataElement::GetIdOfEventName(DWORD eventIndex) {
  DWORD event = kEventProcCount;
  bool array = false;
  if (eventIndex >= kSysScalarActivate && eventIndex < kSysScalarActivate + 3) {
    event = epActivate;
  } else if (eventIndex >= kSysArrayActivate && eventIndex < kSysArrayActivate + 3) {
    event = epActivate;
    array = true;
  } else if (eventIndex >= kSysScalarDataEvents && eventIndex <= kSysLastEvent) {
    array = eventIndex >= kSysArrayDataEvents;
    const DWORD base = array ? kSysArrayDataEvents : kSysScalarDataEvents;
    event = kSysDataEventOrder[(eventIndex - base) / 3];
  }
  if (event == kEventProcCount) return kNoHandle;
  char name[kEventNameHigh + 1] = "";
  char id[64] = "";
  GetId(63, id);
  rtbase::StrAssign(kEventNameHigh, name, 3, kEventPrefix);
  rtbase::StrAppend(kEventNameHigh, name, 63, id);
  const char* suffix = array ? kSuffixes[event].Array : kSuffixes[event].Scalar;
  rtbase::StrAppend(kEventNameHigh, name, DWORD(std::strlen(suffix)), suffix);
  return CIdTreeElem::GetIdOfEventName(kEventNameHigh, name);
}

void CDataElement::RemapMethods(CIdSection*) {
  char id[64] = "";
  GetId(63, id);
  for (DWORD e = 0; e < kEventProcCount; ++e) {
    char name[kEventNameHigh + 1] = "";
    rtbase::StrAssign(kEventNameHigh, name, 3, kEventPrefix);
    rtbase::StrAppend(kEventNameHigh, name, 63, id);
    const char* suffix = IsArray() ? kSuffixes[e].Array : kSuffixes[e].Scalar;
    rtbase::StrAppend(kEventNameHigh, name, DWORD(std::strlen(suffix)), suffix);
    EventProcIds[e] = CIdTreeElem::GetIdOfEventName(kEventNameHigh, name);
  }
  UpdateBoundEvents();
  if (Type != qk_def::vtBoolean && Type != qk_def::vtString && !qk_def::IsNumericType(Type)) return;
  const DWORD group = ValueGroup(Type);
  CDataElementSection* s = DataSection();
  if (EventProcIds[epChange] != kNoHandle ||
      SectionId(s, IsArray(), seScalarDataChange, seArrayDataChange, group) != kNoHandle)
    RTFlags |= rtfChangeProcs | rtfChangeOrCommProcs;
  else if (EventProcIds[epCommunicated] != kNoHandle ||
           SectionId(s, IsArray(), seScalarDataCommunicated, seArrayDataCommunicated, group) != kNoHandle)
    RTFlags |= rtfChangeOrCommProcs;
}

void CDataElement::UpdateBoundEvents() {
  // An event counts as bound when the element has its own procedure or the
  // section has one for any value group, scalar or array: the word then
  // stays right when the element's type or kind changes later, and the
  // event's own lookup picks the slot.
  CDataElementSection* s = DataSection();
  DWORD bound = 0;
  for (DWORD code = 0; code < kEventCodeCount; ++code) {
    const TEventSlots& slots = kEventSlots[code];
    bool any = slots.Own < kEventProcCount && EventProcIds[slots.Own] != kNoHandle;
    const DWORD groups = slots.Grouped ? vgString + 1 : 1;
    for (DWORD g = 0; s && g < groups && !any; ++g)
      any = s->EventMethodIds[slots.ScalarBase + g] != kNoHandle || s->EventMethodIds[slots.ArrayBase + g] != kNoHandle;
    if (any) bound |= DataEventBit(code);
  }
  BoundEvents = bound;
}

DWORD CDataElement::FillParametersWithSelf(bool own, INT index, bool asBoolean, bool boolValue, DWORD cardValue) {
  CDataElementSection* s = DataSection();
  if (s == nullptr) return 0;
  TValue* a = s->Arguments;
  auto setValueParameter = [&](TValue& v) {
    if (asBoolean) {
      const qk::BOOLEAN b = boolValue ? 1 : 0;
      SetArgument(v, qk_def::vtBoolean, &b);
    } else {
      SetArgument(v, qk_def::vtCard32, &cardValue);
    }
  };
  const std::int32_t i32 = index;
  if (own) {
    if (!IsArray()) {
      setValueParameter(a[0]);
      return 1;
    }
    SetArgument(a[0], qk_def::vtInt32, &i32);
    setValueParameter(a[1]);
    return 2;
  }
  TParameter& p = s->Parameters[0];
  PrepareVarParameter(this, p);
  if (!IsArray()) {
    setValueParameter(a[1]);
    SetValueDataElement(&a[0], &p);
    return 2;
  }
  p.Flag = pfArray;
  p.Index = index;
  SetArgument(a[1], qk_def::vtInt32, &i32);
  setValueParameter(a[2]);
  SetValueArray(&a[0], &p);
  return 3;
}

void CDataElement::RaiseDataEvent(DWORD code, INT index, bool asBoolean, bool boolValue, DWORD cardValue,
                                  bool viaRPC) {
  if (code >= kEventCodeCount) return;
  auto registerChange = [&] {
    if ((RTFlags & rtfActivateOnChange) && PExpressionEngine) PExpressionEngine->Notifier.RegisterDataChange(this);
  };
  // Whether the event is raised at all, and its receivers.
  switch (code) {
    case decChangeAfterStore: {
      const DWORD rt = RTFlags;
      const bool raise = ((rt & rtfChangeProcs) && !(rt & rtfCommunicated)) ||
                         ((Kind & dkExpression) && (rt & rtfChangeProcs) && (StateFlags & sfFlowActive)) ||
                         ((rt & rtfMarkRefused) && !(rt & rtfCommunicated)) ||
                         ((rt & rtfMarkRefused) && (rt & rtfCommunicated) && !(StateFlags & sfDataFlowOn));
      if (!raise) return;
      registerChange();
      break;
    }
    case decChangeFromKernel:
    case decChangeAfterWrite: {
      const DWORD bidirectional = dkInput | dkOutput | dkReadableOnDemand;
      if (code == decChangeAfterWrite && (Kind & bidirectional) == bidirectional) return;
      registerChange();
      if (!(RTFlags & rtfChangeProcs)) return;
      break;
    }
    case decWriteRequest:
      if (!(RTFlags & rtfCommunicated)) return;
      break;
    default:
      break;
  }
  // No procedure is bound for the event (most stores).
  if (!(BoundEvents & DataEventBit(code))) return;
  CDataElementSection* s = DataSection();
  if (s == nullptr) return;
  DWORD ownId = kNoHandle, sectionId = kNoHandle;
  EventIds(*this, s, code, ownId, sectionId);
  const bool sectionOwnEvent = !kEventSlots[code].Grouped;
  auto run = [&](DWORD id, bool own) {
    if (id == kNoHandle) return;
    const DWORD count = FillParametersWithSelf(own, index, asBoolean, boolValue, cardValue);
    CProjectManagerLink* pm = PExpressionEngine ? PExpressionEngine->Links.ProjectManager : nullptr;
    if (code == decChangeAfterWrite && viaRPC) {
      // A remote client's write: the procedure runs from the project
      // manager's queue, never on the network thread. Without a project
      // manager there is nobody to run it.
      if (pm) pm->RegisterRPC(kRPCSectionEvent, nullptr, s, 0, id, count, s->Arguments);
      return;
    }
    TValue result{};
    s->Invoke(id, nullptr, result);
    qk_def::DoneValue(&result);
  };
  run(ownId, true);
  run(sectionId, sectionOwnEvent);
}

void CDataElement::CheckIfClientsShouldBeNotified() {
  CDataElementSection* s = DataSection();
  if (s == nullptr || !(s->Scope & scExported) || (StateFlags & sfDataFlowOn) || s->ConnectedClients == 0) return;
  if (PExpressionEngine && PExpressionEngine->Links.Kernel) PExpressionEngine->Links.Kernel->SignalClientsPending();
}

void CDataElement::RegisterInstrumentToNotify(void* instrument) {
  if ((Kind & dkSystem) || (RTFlags & rtfPassive)) return;
  if (PReceivers == nullptr) PReceivers = utilkit::StorageNew<COnChangeActivatedReceivers>();
  COnChangeActivatedReceivers& r = *PReceivers;
  ++r.Count;
  if (r.Count > r.Capacity) {
    r.Capacity = (r.Count / 16 + 1) * 16;
    void* p = r.Items;
    if (p)
      rtbase::StorageReallocate(p, std::size_t(r.Capacity) * sizeof(void*));
    else
      rtbase::StorageAllocate(p, std::size_t(r.Capacity) * sizeof(void*));
    r.Items = static_cast<void**>(p);
  }
  const bool timerDriven = instrument && static_cast<qk_vinst::CInstrument*>(instrument)->IsDrivenByOwnTimer();
  r.Items[r.Count - 1] = timerDriven ? nullptr : instrument;
}

}  // namespace qk_expr
