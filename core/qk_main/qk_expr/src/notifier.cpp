// The data element notifier: receiver tables per group, matching and kind
// conversion, bursts, and the activation of instruments on change.
#include "qk_expr/notifier.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/runtime_links.h"
#include "rtbase/str.h"

namespace qk_expr {

namespace {

// Delivers changes of data elements to registered receivers in bursts, and activates the
// instruments that depend on changed elements. Receiver records live in one pool per notify group,
// and a handle packs the group with the pool index. StartDENotifying opens a burst, DENotify
// reports an element in it and DENotified closes it; all three deliver through ParseReceivers,
// which keeps a started bit in each record. Instrument activation runs apart from this:
// RegisterDataChange queues an element in ChangeChain, and ActivateInstruments later drains the
// chain and activates the instruments listed by the elements.
constexpr DWORD kAlarmGroup = 3;  // kinds 4, 5 and 6

bool Wants(DWORD flags, TDENotifyKind kind) { return (flags & (1u << kind)) != 0; }

// The pool's blocks sit 4 bytes after their headers: records are copied in
// and out rather than used in place.
static_assert(std::is_trivially_copyable_v<CReceiverData>);

// Callers read a false result as a slot without a record and go on to the next one, which lets
// them walk the pool by plain index.
bool LoadRecord(utilkit::CBlockPoolEx& pool, DWORD index, CReceiverData& r) { return pool.Get(index, &r); }

// Writes the flags alone, not the whole record, so a copy loaded before a callback cannot
// overwrite the other fields with old values.
void StoreFlags(utilkit::CBlockPoolEx& pool, DWORD index, DWORD flags) {
  void* p = nullptr;
  if (pool.GetPtr(index, p)) std::memcpy(static_cast<char*>(p) + offsetof(CReceiverData, Flags), &flags, sizeof flags);
}

}  // namespace

// Kinds 1 to 3 have a group each, 0 to 2, and the alarm kinds share group 3. The result
// kNotifyGroupCount means an unknown kind; callers must test for it before they index Groups.
DWORD CDataElementNotifier::GroupOf(TDENotifyKind kind) {
  if (kind >= 1 && kind <= 3) return kind - 1;
  if (kind >= 4 && kind <= kLastNotifyKind) return kAlarmGroup;
  return kNotifyGroupCount;
}

// --- Receiver records ---------------------------------------------------------------------

void CReceiverData::Done() {
  // A long-name target is a string the record owns and has to release. An element target belongs
  // to someone else, so its pointer is merely dropped.
  if ((Flags & rdLongName) && Target) {
    auto* s = static_cast<vdstr::TDStringA*>(Target);
    utilkit::DStrAssign(s, nullptr);
  }
  Target = nullptr;
}

// Decides whether this receiver wants the notice and under which kind it gets it. The kind is
// settled first, then the element is compared with the registered target.
bool CReceiverData::MatchAndConvertNotifyKind(TDENotifyKind kind, CDataElement* element, TDENotifyKind& delivered) {
  if (kind >= 1 && kind <= 3) {
    if (!Wants(Flags, kind)) return false;
    delivered = kind;
  } else if (kind >= denkAlarmEvents && kind <= denkAlarmServer) {
    TDENotifyKind k = kind;
    // An alarm notice without an element concerns the group as a whole, so it is turned into
    // whichever alarm kind the receiver asked for instead of being refused.
    if (k == denkAlarm && element == nullptr) {
      if (Wants(Flags, denkAlarmEvents))
        k = denkAlarmEvents;
      else if (Wants(Flags, denkAlarmServer))
        k = denkAlarmServer;
      else if (!Wants(Flags, denkAlarm))
        return false;
    }
    // The events and server kinds stand in for each other. A receiver registered for
    // denkAlarmServer that is offered denkAlarmEvents matches and is delivered denkAlarmServer;
    // ConvertNotifyData then reduces the data to suit.
    if (k == denkAlarmEvents) {
      if (Wants(Flags, denkAlarmServer))
        k = denkAlarmServer;
      else if (!Wants(Flags, denkAlarmEvents))
        return false;
    } else if (k == denkAlarmServer) {
      if (Wants(Flags, denkAlarmEvents))
        k = denkAlarmEvents;
      else if (!Wants(Flags, denkAlarmServer))
        return false;
    } else if (!Wants(Flags, denkAlarm)) {
      return false;
    }
    delivered = k;
  } else {
    return false;
  }
  // The start and the end of a burst carry no element, so the kind alone decides here;
  // ParseReceivers uses the started bit to leave out receivers the burst did not reach.
  if (element == nullptr) return true;
  CIdTreeElem* object = element;
  if (Flags & rdBySection) {
    CIdSection* s = nullptr;
    object = element->GetSourceSection(s) ? s : nullptr;
    if (object == nullptr) return false;
  }
  // With a target given by pointer the masks are not looked at.
  if (Flags & rdIdentity) return object == Target;
  const DWORD kind2 = object->Kind;
  // Needs at least one AnyMask bit, no NoneMask bit and the full AllMask. With masks 6, 8 and 2,
  // kind 2 passes, kind 4 lacks bit 2 and kind 10 has the forbidden 8. An AnyMask of zero matches
  // nothing.
  if (!(kind2 & AnyMask) || (kind2 & NoneMask) || (kind2 & AllMask) != AllMask) return false;
  if (Flags & rdLongName) {
    char name[kLongNameHigh + 1] = "";
    object->GetLongId(kLongNameHigh, name);
    const char* chars = nullptr;
    DWORD len = 0;
    utilkit::DStrGet(static_cast<vdstr::TDStringA*>(Target), chars, len);
    return std::strlen(name) == len && std::memcmp(name, chars, len) == 0;
  }
  // Matching by text is refused at registration.
  return !(Flags & rdText);
}

// --- Notifier ---------------------------------------------------------------------------------

void CDataElementNotifier::Init(CExpressionEngine* engine) {
  Engine = engine;
  for (TNotifyGroup& g : Groups) {
    g.Flags = 0;
    g.EventTime.Clear();
    g.EngineBursts = g.OtherBursts = 0;
    g.Receivers.Create(sizeof(CReceiverData), kReceiverPoolBlocks);
  }
}

// With keepPools the records go but the pools stay, so receivers can be registered again without
// Init.
void CDataElementNotifier::Done(bool keepPools) {
  for (TNotifyGroup& g : Groups) {
    for (DWORD i = 0; i < g.Receivers.array.Capacity(); ++i) {
      CReceiverData r;
      if (!LoadRecord(g.Receivers, i, r)) continue;
      // Done works on the copy, so the slot still holds the old target and must be freed at once.
      r.Done();
      g.Receivers.Free(i);
    }
    g.Flags &= ~ngHasReceivers;
    if (!keepPools) g.Receivers.Done();
  }
}

TReceiverHandle CDataElementNotifier::RegisterReceiver(TDENotifyKind kind, CDataElementNotifyReceiver* receiver,
                                                       bool bySection, void* element, const char* longName,
                                                       const char* text, DWORD anyMask, DWORD noneMask,
                                                       DWORD allMask) {
  const DWORD group = GroupOf(kind);
  if (group == kNotifyGroupCount || receiver == nullptr) return kNoReceiver;
  // A registration by text would never match: refused.
  if (element == nullptr && longName == nullptr && text != nullptr) return kNoReceiver;
  CReceiverData r;
  r.Flags = (1u << kind) | (bySection ? rdBySection : rdByElement);
  r.Receiver = receiver;
  if (element) {
    r.Flags |= rdIdentity;
    r.Target = element;
  } else if (longName) {
    r.Flags |= rdLongName;
    vdstr::TDStringA* s = nullptr;
    utilkit::DStrAssignArray(s, kLongNameHigh, longName);
    r.Target = s;
  }
  r.AnyMask = anyMask;
  r.NoneMask = noneMask;
  r.AllMask = allMask;
  TNotifyGroup& g = Groups[group];
  DWORD index = 0;
  if (!g.Receivers.Add(&r, index)) {
    if (!g.Receivers.Grow(kReceiverPoolGrowth) || !g.Receivers.Add(&r, index) || index > kReceiverIndexMask) {
      r.Done();
      return kNoReceiver;
    }
  }
  g.Flags |= ngHasReceivers;
  // The group is stored plus one, and ForgetReceiver takes the one off again. Group 2 with index 5
  // gives a group part of 3 and an index part of 5.
  return ((group + 1) << kReceiverGroupShift) | index;
}

void CDataElementNotifier::ForgetReceiver(TReceiverHandle& handle) {
  if (handle == kNoReceiver) return;
  const DWORD group = (handle >> kReceiverGroupShift) - 1;
  const DWORD index = handle & kReceiverIndexMask;
  handle = kNoReceiver;
  // A handle with a zero group part wraps to the largest DWORD in the subtraction above and is
  // turned away here.
  if (group >= kNotifyGroupCount) return;
  TNotifyGroup& g = Groups[group];
  CReceiverData r;
  if (!LoadRecord(g.Receivers, index, r)) return;
  r.Done();
  g.Receivers.Free(index);
  if (g.Receivers.array.Count() == 0) g.Flags &= ~ngHasReceivers;
}

void CDataElementNotifier::ParseReceivers(TDENotifyKind kind, bool start, bool notify, bool finish, void* data,
                                          CDataElement* element) {
  const DWORD group = GroupOf(kind);
  if (group == kNotifyGroupCount) return;
  TNotifyGroup& g = Groups[group];
  // Capacity is read again on each pass, because a callback may register a receiver and grow the
  // pool.
  for (DWORD i = 0; i < g.Receivers.array.Capacity(); ++i) {
    CReceiverData r;
    if (!LoadRecord(g.Receivers, i, r)) continue;
    TDENotifyKind delivered = kind;
    if (!r.MatchAndConvertNotifyKind(kind, element, delivered)) continue;
    const bool started = (r.Flags & rdStarted) != 0;
    // Without start, a receiver is served just when an earlier call of this burst has started it.
    if (!start && !((notify || finish) && started)) continue;
    CDataElementNotifyReceiver* receiver = r.Receiver;
    // Must come before the conversion, which copies this time into the alarm data.
    receiver->SetEventUTC(g.EventTime);
    alignas(8) unsigned char buffer[kNotifyBufferSize];
    void* deliver = receiver->ConvertNotifyData(kind, delivered, element, data, buffer, kNotifyBufferSize) ? buffer : data;
    if ((start || notify) && !started) {
      // Marked before the call: the receiver may register or forget others.
      StoreFlags(g.Receivers, i, r.Flags | rdStarted);
      g.Flags |= ngStarted;
      receiver->StartDENotifying(delivered, (g.Flags & ngImmediate) != 0, deliver);
    }
    if (notify) receiver->DENotify(delivered, element, deliver);
    if (finish) {
      // Loaded again because the callbacks above may have changed or forgotten the record; the
      // flags in r date from before them.
      if (LoadRecord(g.Receivers, i, r)) StoreFlags(g.Receivers, i, r.Flags & ~rdStarted);
      receiver->DENotified(delivered);
    }
  }
  if (finish) g.Flags &= ~(ngImmediate | ngStarted);
}

void CDataElementNotifier::StartDENotifying(bool fromEngine, TDENotifyKind kind, bool immediate, void* data) {
  const DWORD group = GroupOf(kind);
  if (group == kNotifyGroupCount) return;
  TNotifyGroup& g = Groups[group];
  // An immediate notice is a complete burst in one call: matching receivers get the start and the
  // end with no element between, and no counter moves.
  if (immediate) {
    g.Flags |= ngImmediate | ngStarted;
    ParseReceivers(kind, true, false, true, data, nullptr);
    return;
  }
  if (!(g.Flags & ngHasReceivers)) return;
  g.Flags &= ~ngImmediate;
  // Opening a burst merely counts it. Receivers hear of it at the first DENotify that matches
  // them, so a burst without a matching change stays silent.
  ++(fromEngine ? g.EngineBursts : g.OtherBursts);
}

void CDataElementNotifier::DENotify(bool, TDENotifyKind kind, CDataElement* element, void* data) {
  const DWORD group = GroupOf(kind);
  if (group == kNotifyGroupCount) return;
  TNotifyGroup& g = Groups[group];
  if (!(g.Flags & ngHasReceivers)) return;
  if ((kind == denkHistory || kind == denkHistory2) && element && (element->Kind & (dkArchived | dkAlarmed)))
    element->StopRTTCountingInternal(20);
  if (Engine) g.EventTime = Engine->GetCurrentStepUniqueUTC();
  ParseReceivers(kind, true, true, false, data, element);
}

void CDataElementNotifier::DENotified(bool fromEngine, TDENotifyKind kind) {
  const DWORD group = GroupOf(kind);
  if (group == kNotifyGroupCount) return;
  TNotifyGroup& g = Groups[group];
  if (!(g.Flags & (ngHasReceivers | ngStarted))) return;
  DWORD& counter = fromEngine ? g.EngineBursts : g.OtherBursts;
  // Bursts nest within each counter. After two starts the counter is 2: the first end lowers it to
  // 1 and returns, the second sets it to 0 and runs the finishing pass.
  if (counter > 1) {
    --counter;
    return;
  }
  counter = 0;
  ParseReceivers(kind, false, false, true, nullptr, nullptr);
}

void CDataElementNotifier::RegisterDataChange(CDataElement* element) {
  if (element == nullptr || element->PReceivers == nullptr || element->PReceivers->Count == 0) return;
  // An element that changes several times before the chain is drained stays in it once; queueing
  // it again would cut the chain behind it.
  if (element->IsChained(dechChange)) return;
  // Tested before Queue: the first element of an empty chain schedules the activation, and later
  // ones are covered by the same run.
  if (ChangeChain.Empty() && Engine && Engine->Links.Kernel) {
    void* scheduler = nullptr;
    if (auto* compiler = dynamic_cast<qk_comp::CCompiler*>(Engine)) scheduler = compiler->PScheduler;
    Engine->Links.Kernel->ActivateInstrumentAfter(scheduler, Engine->ActivationDelay, kActivateByScheduler);
  }
  ChangeChain.Queue(element);
}

void CDataElementNotifier::ActivateInstruments() {
  CInstrumentKernels* kernels = Engine ? Engine->Links.InstrumentKernels : nullptr;
  CKernelLink* held = nullptr;
  CDataElement* element = nullptr;
  // Each element leaves the chain before its receivers are activated, so a change that comes later
  // can queue it again. Without kernels the chain is still emptied.
  while (ChangeChain.GetFirst(element, true)) {
    COnChangeActivatedReceivers* r = element->PReceivers;
    if (r == nullptr || kernels == nullptr) continue;
    const DWORD reason = (element->StateFlags & sfDataFlowOn) ? kActivateByRemoteChange : kActivateByChange;
    for (DWORD i = 0; i < r->Count; ++i) {
      void* instrument = r->Items[i];
      if (instrument == nullptr) continue;
      CKernelLink* kernel = kernels->KernelOf(instrument);
      if (kernel == nullptr) continue;
      // The entered kernel is kept over consecutive instruments and left when another one comes
      // up, so at most one is entered at a time. The one still held after the loop is left below.
      if (kernel != held) {
        if (held) {
          held->Leave();
          held->WakeUp();
        }
        held = kernel;
        held->Enter();
      }
      held->ActivateInstrument(instrument, reason);
    }
  }
  if (held) {
    held->Leave();
    held->WakeUp();
  }
}

}  // namespace qk_expr
