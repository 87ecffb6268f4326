// The instrument's run cycle: the two halves of an activation with the
// instrument's procedures (OnActivate and suspended ones) walked before
// its own Prepare and Action, the binding of procedures at application
// start, the start and stop event procedures, and the requests an
// instrument makes of the runtime core: activations of itself and of its
// receivers, and blinking.
#include <cstdio>

#include "qk_comp/compiler.h"
#include "qk_core/core.h"
#include "qk_err/messages.h"
#include "qk_expr/element.h"
#include "qk_expr/notifier.h"
#include "qk_main/log.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/messages.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "views/vview.h"

namespace qk_vinst {

namespace {

// Events the run cycle raises itself.
constexpr DWORD kEventStartup = 1;
constexpr DWORD kEventTerminate = 2;
// The OnActivate forms.
constexpr DWORD kOnActivateReasonsWord = 1;
// Serves both as the number of this form and as the length of the flag table below, so the two
// cannot be changed separately.
constexpr DWORD kOnActivateFourFlags = 4;
// The reason bits the four-boolean OnActivate form receives, in order.
constexpr DWORD kOnActivateFlagBits[kOnActivateFourFlags] = {rsByTimer, rsByInstrument, rsByDriver, rsByData};
// The reasons that keep an activation going when the timer's condition is false.
constexpr DWORD kOtherBaseReasons = rsByInstrument | rsByDriver | rsByData;
// Activation "immediately" (no delay).
constexpr DWORD kNoDelay = 0;
// Core option: activation batches are not opened.
constexpr DWORD kCoreNoBatches = 1u << 21;
// The log flag of the run cycle's messages.
constexpr DWORD kLogCategory = 1;
// A data element whose value comes from a communication.
constexpr DWORD kCommunicated = qk_expr::dkReadableOnDemand;
// The prefix of procedure names that look like event procedures.
constexpr char kEventPrefix[] = "On";

// The downcast is unchecked, so it may only be given elements taken from the Procedures list.
qk_proc::CProcedureListElem* AsProc(vlist::CListElem* e) { return static_cast<qk_proc::CProcedureListElem*>(e); }

// Accepts null, as Unfinished does, because a list element may carry no procedure. Suspended asks
// whether a run is still in progress, Unfinished whether a stretch is prepared and still needs its
// Action.
bool Suspended(const qk_proc::CProcedure* p) { return p && p->RunState() != qk_proc::rsIdle; }
// Prepared or run stretch waiting for its Action.
bool Unfinished(const qk_proc::CProcedure* p) { return p && (p->RunFlags() & qk_proc::rfPrepared) != 0; }

// A continuation only resumes suspended procedures. Every other base reason counts as normal and
// also brings in OnActivate and the instrument's own Prepare and Action.
bool Normal(DWORD reasons) { return (reasons & kBaseReasonMask) != rsContinuation; }

// OnActivate's parameters from the reasons, set inside the procedure's frame.
void SetOnActivateParameters(CInstrument* instrument, qk_proc::CProcedureListElem* element, DWORD reasons) {
  qk_proc::CProcedure* p = element->Procedure;
  // Both early returns come before the frame is pushed, so the push and pop below stay paired.
  if (element->OnActivateForm != kOnActivateReasonsWord && element->OnActivateForm != kOnActivateFourFlags) return;
  if (!instrument->PCompiler) return;
  // The parameters' local elements are written between this push and the pop at the end, while the
  // procedure's own frame is the current one.
  instrument->PCompiler->PushStackFrame(&p->Frame, false);
  DWORD i = 0;
  for (vlist::CListElem* e = p->Parameters.first; e; e = e->next, ++i) {
    auto* local = static_cast<qk_expr::CDataElement*>(static_cast<qk_proc::CParameterListElem*>(e)->LocalElement);
    // A pointer of all ones is treated like null: the parameter has no local element to fill. The
    // counter still advances in the loop header, so later parameters keep their own flag bit.
    if (!local || local == reinterpret_cast<qk_expr::CDataElement*>(-1)) continue;
    qk_def::TValue v{};
    // In the one-number form the whole reason mask is stored as a number. In the four-flag form
    // position selects the bit: for rsByTimer | rsByData the parameters become true, false, false,
    // true.
    if (element->OnActivateForm == kOnActivateReasonsWord)
      qk_def::SetValueLongReal(&v, double(reasons));
    else if (i < kOnActivateFourFlags)
      qk_def::SetValueBoolean(&v, (reasons & kOnActivateFlagBits[i]) != 0);
    else
      break;
    local->SetValueIndex(v, 0, 0, instrument);
    qk_def::DoneValue(&v);
  }
  instrument->PCompiler->PopStackFrame();
}

void LogError(DWORD high, const char* text) { qk_main::AddLogError(kLogCategory, high, text); }

}  // namespace

// --- One activation -----------------------------------------------------------------------------

void CInstrument::PrepareActivate(DWORD reasons) {
  // Cleared first, so that an activation ended early by the timer's condition leaves the
  // instrument unprepared.
  StateFlags &= ~sfPrepared;
  const bool normal = Normal(reasons);
  if (normal && (reasons & rsByTimer) && TimerInfo.Condition) {
    // The timer's condition: false ends an activation by the timer alone
    // and only drops the timer from one with other reasons.
    qk_def::TValue v{};
    EvaluateExpression(TimerInfo.Condition, qk_def::vtBoolean, v);
    // Type and value are read before DoneValue releases the result. They are kept apart because a
    // result that is not a boolean ends the activation whatever other reasons there are.
    const bool isBool = v.Type == qk_def::vtBoolean;
    const bool on = isBool && v.Boolean != 0;
    qk_def::DoneValue(&v);
    if (!isBool) return;
    if (!on) {
      if (!(reasons & kOtherBaseReasons)) return;
      // With rsByTimer | rsByData and a false condition, the activation goes on with rsByData
      // alone, and that reduced mask is what OnActivate and Prepare receive.
      reasons &= ~rsByTimer;
    }
  }
  qk_proc::CProcedureListElem* first = AsProc(Procedures.first);
  // The argument is true only when the head of the list is an OnActivate procedure about to start
  // afresh. A suspended one, or any other procedure at the head, gives false.
  PushStackFrame(first && first->EventNumber == INT(qk_proc::kOnActivate) && !Suspended(first->Procedure));
  vlist::CListElem* current = nullptr;
  bool stopped = false;
  // Walks in list order and stops at the first procedure that leaves a stretch waiting for its
  // Action. Activate picks up the rest of the list from there.
  for (vlist::CListElem* e = Procedures.first; e; e = e->next) {
    qk_proc::CProcedureListElem* element = AsProc(e);
    qk_proc::CProcedure* p = element->Procedure;
    if (!p) continue;
    const bool suspended = Suspended(p);
    if (!((normal && element->EventNumber == INT(qk_proc::kOnActivate)) || suspended)) continue;
    // A suspended procedure is resumed where it waits and cannot take the new reasons as
    // parameters, so a driver or instrument activation arriving now is logged. If both bits are
    // set, only the driver message appears.
    if (suspended) {
      if (reasons & rsByDriver)
        LogError(qk_err::High(qk_vinst_::_Driver_exception_while_waiting), qk_vinst_::_Driver_exception_while_waiting);
      else if (reasons & rsByInstrument)
        LogError(qk_err::High(qk_vinst_::_Lost_instrument_exception), qk_vinst_::_Lost_instrument_exception);
    } else if (normal) {
      SetOnActivateParameters(this, element, reasons);
    }
    // The first argument is true for a fresh start and false when a suspended run is resumed.
    p->Prepare(!suspended, this);
    if (Unfinished(p)) {
      // The instrument's own Prepare still runs in this activation, but its Action has to wait
      // until the procedures are through; sfActionPending records that debt for Activate. With
      // sfPrepareAfterProcedures set, even Prepare is left to Activate.
      if (normal && !(StateFlags & sfPrepareAfterProcedures)) {
        Prepare(reasons);
        if (StateFlags & sfPrepared) StateFlags |= sfActionPending;
      }
      // Set here as well because a continuation, or sfPrepareAfterProcedures, skips the
      // instrument's own Prepare, yet the waiting procedure still needs Activate.
      StateFlags |= sfPrepared;
      current = e;
      stopped = true;
      break;
    }
  }
  if (!stopped && normal) Prepare(reasons);
  // This is the handover to Activate: null sends it directly to the instrument's own Action,
  // anything else is the procedure whose Action comes first.
  PCurrentProcedure = current;
  PopStackFrame();
}

void CInstrument::Activate(DWORD reasons) {
  PushStackFrame(false);
  const bool normal = Normal(reasons);
  vlist::CListElem* cur = PCurrentProcedure;
  if (cur) {
    qk_proc::CProcedure* p = AsProc(cur)->Procedure;
    p->Action(this);
    // If the procedure is still unfinished after its Action, cur is left alone and the next
    // Activate calls the same procedure again.
    if (!Unfinished(p)) {
      cur = nullptr;
      // Starts from PCurrentProcedure, which still holds the procedure just finished because cur
      // has been reset. Only suspended procedures are resumed here; fresh OnActivate starts belong
      // to PrepareActivate.
      for (vlist::CListElem* e = PCurrentProcedure->next; e; e = e->next) {
        qk_proc::CProcedure* q = AsProc(e)->Procedure;
        if (!Suspended(q)) continue;
        q->Prepare(false, this);
        if (Unfinished(q)) {
          cur = e;
          break;
        }
      }
      if (!cur) {
        StateFlags &= ~sfPrepared;
        if (normal) {
          // Prepare sets sfPrepared again and PCurrentProcedure ends up null, so the instrument's
          // own Action is left to a following Activate.
          if (StateFlags & sfPrepareAfterProcedures) {
            Prepare(reasons);
          } else if (StateFlags & sfActionPending) {
            // Restored after being cleared above, so that the hooks run with the instrument marked
            // as prepared. Action clears the flag itself.
            StateFlags |= sfPrepared;
            StateFlags &= ~sfActionPending;
            CallActionHooks(reasons);
            Action(reasons);
            if (InstrumentOptions & ioInvalidateAfterAction) InvalidatePaintData();
          }
        }
      }
    }
  } else if (normal) {
    CallActionHooks(reasons);
    Action(reasons);
  }
  // Stored last, since the search above needs the old value to know where to continue.
  PCurrentProcedure = cur;
  PopStackFrame();
}

void CInstrument::Prepare(DWORD reasons) {
  (void)reasons;
  // Marks the communicated elements this instrument reads, so that their values are requested
  // before Action. Elements flagged deNotBeforeAction are left out.
  for (vlist::CListElem* e = DataElementList.first; e; e = e->next) {
    auto* d = static_cast<CDataElementListElem*>(e);
    if (d->Flags & deNotBeforeAction) continue;
    qk_expr::CDataElement* element = d->PElement;
    if (!element || !(d->Flags & deRead) || !(element->Kind & kCommunicated)) continue;
    // An attribute is requested only from an element that tracks its
    // attributes (data flow on, known when the application runs).
    const DWORD attribute = d->Flags & deAttributeMask;
    if (attribute != 0 && (!(element->UseFlags() & qk_expr::rtfTrackAttributes) || !ReadableAttribute(attribute)))
      continue;
    // A plain element is marked as a whole. An array needs an index expression, and without one it
    // is skipped.
    INT index = qk_expr::kWholeElement;
    if (element->IsArray()) {
      if (!d->IndexExpr) continue;
      qk_def::TValue v{};
      if (PCompiler) PCompiler->EvaluateExpression(d->IndexExpr, qk_def::vtLongReal, v, this, nullptr);
      // The cast drops the fraction, so the open bounds admit exactly what fits: 2147483647.9
      // becomes 2147483647, while 2147483648.0 is refused. Casting a number outside the range
      // would be undefined behaviour.
      const bool ok = v.Type == qk_def::vtLongReal && v.LongReal > -2147483649.0 && v.LongReal < 2147483648.0;
      if (ok) index = INT(v.LongReal);
      qk_def::DoneValue(&v);
      if (!ok) continue;
    }
    element->MarkIndex(index, attribute, this);
  }
  // Set even when no element was marked, because it says that Prepare has run, not that data was
  // requested.
  StateFlags |= sfPrepared;
}

void CInstrument::Action(DWORD reasons) {
  (void)reasons;
  StateFlags &= ~sfPrepared;
  view::CView* v = qk_tool::GetViewFromInstr(this);
  // With neither a panel owner nor a view there is nothing to move, show or select, so no
  // expression is evaluated.
  if (!PVOwner && !v) return;
  // The return value says whether the expression exists and gave a boolean; the boolean itself
  // goes into result. The two are separate so that a missing or failing expression is not mistaken
  // for false.
  const auto holds = [&](qk_expr::TExprTreeRecord* tree, bool& result) {
    if (!tree) return false;
    qk_def::TValue value{};
    EvaluateExpression(tree, qk_def::vtBoolean, value);
    const bool ok = value.Type == qk_def::vtBoolean;
    result = ok && value.Boolean != 0;
    qk_def::DoneValue(&value);
    return ok;
  };
  bool on = false;
  // The owner's move is preferred to the view's. Ascend is handled before descend, so if both are
  // true the instrument ends at the bottom.
  if (holds(AscendExpr, on) && on) {
    if (PVOwner)
      PVOwner->IMoveToTop(this);
    else if (v && v->Owner)
      v->Owner->MoveToFirst(v);
  }
  if (holds(DescendExpr, on) && on) {
    if (PVOwner)
      PVOwner->IMoveToBottom(this);
    else if (v && v->Owner)
      v->Owner->MoveToLast(v);
  }
  // Unlike the others, this one also acts on false, by hiding the instrument. Without a valid
  // result the visibility stays as it is.
  if (holds(VisibilityExpr, on)) {
    if (on)
      InstrumentShow();
    else
      InstrumentHide();
  }
  if (holds(SelectExpr, on) && on && v) v->Select();
}

// --- Application start and end ------------------------------------------------------------------

void CInstrument::RemapRPC() {
  // Counted beforehand because the method table is allocated in one piece with one entry per list
  // element.
  DWORD count = 0;
  for (vlist::CListElem* e = Procedures.first; e; e = e->next) ++count;
  if (PCompiler && (PCompiler->Flags & qk_expr::efRunTime)) {
    delete[] PMethodTable;
    PMethodTable = count ? new vlist::CListElem*[count] : nullptr;
    methodCount_ = PMethodTable ? count : 0;
  }
  DWORD index = 0;
  for (vlist::CListElem* e = Procedures.first; e; e = e->next, ++index) {
    qk_proc::CProcedureListElem* element = AsProc(e);
    if (element->Procedure) element->Procedure->Initialize(this);
    const INT event = element->EventNumber;
    // Ids follow list position, and events count from 1 while slots count from 0. Event 2 at
    // position 3 puts kProcedureMethodBase + 3 into EventProcedureIds[1].
    if (event >= 1 && event <= INT(kEventProcedureSlots)) EventProcedureIds[event - 1] = INT(kProcedureMethodBase + index);
    // Event number 0 has no slot but still counts as called, which keeps
    // CheckEventProcedureRemapping from warning about it.
    if (event >= 0 && event <= INT(kEventProcedureSlots)) element->CalledFlag = 1;
    if (PMethodTable) PMethodTable[index] = e;
  }
  if (!PReadExpressions) return;
  // Takes the first element on each pass until the list is empty. Each expression is initialized,
  // checked against its expected type and then discarded, and an error does not stop the others
  // from being checked.
  while (vlist::CBListElem* e = PReadExpressions->first) {
    auto* r = static_cast<CReadExpressionElem*>(e);
    if (PCompiler && r->Expression) {
      char err[256] = "";
      DWORD at = 0;
      const DWORD type = PCompiler->InitializeExpression(sizeof err - 1, err, at, r->Expression, this);
      if (type == qk_def::vtNotAValue)
        AddCompileError(INT(at), rtbase::StrLength(sizeof err - 1, err), err);
      else if (r->Type != kAnyType && !qk_def::TypesCompatible(type, r->Type))
        AddCompileError(INT(r->Position), qk_err::High(qk_err_::_Type_mismatch), qk_err_::_Type_mismatch);
    }
    // Remove takes out the element that Locate made current. The storage is freed only after the
    // element has left the list.
    PReadExpressions->Locate(e);
    PReadExpressions->Remove();
    rtbase::StorageFree(r);
  }
  delete PReadExpressions;
  // With the pointer null, a later RemapRPC returns before this part.
  PReadExpressions = nullptr;
}

void CInstrument::CheckEventProcedureRemapping() {
  for (vlist::CListElem* e = Procedures.first; e; e = e->next) {
    qk_proc::CProcedureListElem* element = AsProc(e);
    // CalledFlag is set by RemapRPC, so this check has to come after it; before that, even
    // properly bound procedures would be reported.
    if (element->CalledFlag) continue;
    const bool named = element->Decoration[0] == kEventPrefix[0] && element->Decoration[1] == kEventPrefix[1];
    if (!element->EventFlag && !named) continue;
    if (PCompiler)
      PCompiler->AddCompileWarning(element->SourceOffset, sizeof Name.Text - 1, Name.Text,
                                   qk_err::High(qk_vinst_::_Event_procedure_not_called),
                                   qk_vinst_::_Event_procedure_not_called);
  }
}

void CInstrument::Run() {
  // Set before the startup event so that time spent in that procedure is already measured:
  // EnterInstrumentTime returns 0 until this flag is on.
  StateFlags |= sfRunning;
  InvokeEventProcedure(kEventStartup, nullptr, false);
}

void CInstrument::Stop(bool failure) {
  qk_def::TValue flag{};
  qk_def::SetValueBoolean(&flag, failure);
  InvokeEventProcedure(kEventTerminate, &flag, false);
  qk_def::DoneValue(&flag);
}

// --- Notifications and called methods ---------------------------------------------------------------

void CInstrumentDENotifyReceiver::StartDENotifying(qk_expr::TDENotifyKind kind, bool immediate, void* data) {
  // The receiver only forwards. It is the object registered with the compiler, and the work is
  // done by the instrument it points to.
  PInstrument->StartDENotifying(kind, immediate, data);
}

void CInstrumentDENotifyReceiver::DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement* element, void* data) {
  PInstrument->DENotify(kind, element, data);
}

void CInstrumentDENotifyReceiver::DENotified(qk_expr::TDENotifyKind kind) { PInstrument->DENotified(kind); }

DWORD CInstrument::RegisterDENReceiver(DWORD kind, bool bySection, void* element, const char* longName,
                                       const char* text, DWORD anyMask, DWORD noneMask, DWORD allMask) {
  if (!PCompiler) return qk_expr::kNoReceiver;
  return PCompiler->RegisterDENReceiver(kind, &DENotifyReceiver, bySection, element, longName, text, anyMask,
                                        noneMask, allMask);
}

// The handle is passed by reference so that it can be reset; without a compiler that is done right
// here.
void CInstrument::ForgetDENReceiver(DWORD& handle) {
  if (PCompiler)
    PCompiler->ForgetDENReceiver(handle);
  else
    handle = qk_expr::kNoReceiver;
}

DWORD CInstrument::RegisterInternallyCalledMethod(DWORD receiver, DWORD sigHigh, const char* signature) {
  return PCompiler ? PCompiler->RegisterCalledMethod(receiver, sigHigh, signature) : 0;
}

// --- Requests of the runtime core ------------------------------------------------------------------

void CInstrument::SendSelf(DWORD delay) {
  qk_core::CCore* core = PCompiler ? PCompiler->PCore : nullptr;
  // A negative index means the instrument has no place in the core. Converted to DWORD, -1 would
  // become 4294967295 and address a wrong entry.
  if (!core || RuntimeIndex < 0) return;
  if (delay == kNoDelay)
    core->ActivateInstrument(DWORD(RuntimeIndex), rsByInstrument, false);
  else
    core->ActivateInstrumentAfter(DWORD(RuntimeIndex), delay, rsByInstrument, false);
}

// Differs from SendSelf only in its reason: rsContinuation makes the activation resume suspended
// procedures without starting OnActivate or the instrument's own Prepare.
void CInstrument::ProcedureException(DWORD delay) {
  qk_core::CCore* core = PCompiler ? PCompiler->PCore : nullptr;
  if (!core || RuntimeIndex < 0) return;
  if (delay == kNoDelay)
    core->ActivateInstrument(DWORD(RuntimeIndex), rsContinuation, false);
  else
    core->ActivateInstrumentAfter(DWORD(RuntimeIndex), delay, rsContinuation, false);
}

void CInstrument::SingleInstrumentException(std::uintptr_t module, INT receiver, DWORD reason) {
  (void)module;
  if (!PCompiler) return;
  const DWORD mode = PCompiler->Flags;
  if (!(mode & qk_expr::efRunTime)) return;
  // Until startup is over, receivers are activated only if this instrument has suActivateReceivers
  // set; other requests are dropped.
  if (!(mode & kModeStartupOver) && !(StartupFlags & suActivateReceivers)) return;
  PCompiler->Administrator.Exception(receiver, this, rsByInstrument, reason, (StateFlags & sfExceptionBatch) != 0);
}

void CInstrument::StartSendingExceptions() {
  // Batches do not nest. A second start does nothing, and the first stop closes the batch.
  if (!PCompiler || (StateFlags & sfExceptionBatch)) return;
  if (PCompiler->PCore && (PCompiler->PCore->Options.load() & kCoreNoBatches)) return;
  StateFlags |= sfExceptionBatch;
  PCompiler->Administrator.Synchronize();
}

// Leave is the counterpart of the Synchronize in StartSendingExceptions. The flag guards it, so a
// stop without an open batch has no effect.
void CInstrument::StopSendingExceptions() {
  if (!(StateFlags & sfExceptionBatch)) return;
  if (PCompiler) PCompiler->Administrator.Leave(true);
  StateFlags &= ~sfExceptionBatch;
}

void CInstrument::MultipleInstrumentsException(vlist::CList& receivers, DWORD reason) {
  // If the caller already opened a batch, it is used and left open for the caller to close.
  const bool own = !(StateFlags & sfExceptionBatch);
  bool opened = false;
  for (vlist::CListElem* e = receivers.first; e; e = e->next) {
    // Opened on the first receiver, so an empty list opens no batch. If the core option refuses
    // batches, the receivers are still activated one by one and the stop below finds nothing to
    // close.
    if (own && !opened) {
      StartSendingExceptions();
      opened = true;
    }
    SingleInstrumentException(qk_proc::kNoSendModule, static_cast<CReceiverListElem*>(e)->Receiver, reason);
  }
  if (opened) StopSendingExceptions();
}

bool CInstrument::GetEffectiveTimeStep(DWORD& step, DWORD& offset) {
  // On false, step and offset are not written here, so callers must test the result before using
  // them.
  if (!(TimerInfo.Flags & tfPresent)) return false;
  if (TimerInfo.Flags & tfTimeStep) {
    step = TimerInfo.Step;
    offset = TimerInfo.Step2;
    return true;
  }
  // A named timer without its owner is not bound yet: no step.
  return PTOwner ? PTOwner->GetEffectiveTimeStep(step, offset) : false;
}

qk::LONGLONG CInstrument::EnterInstrumentTime(DWORD kind) {
  (void)kind;
  return (StateFlags & sfRunning) ? rtbase::ReadCounter() : 0;
}

void CInstrument::LeaveInstrumentTime(DWORD kind, qk::LONGLONG stamp) {
  if (!(StateFlags & sfRunning) || RuntimeIndex < 0) return;
  if (qk_core::CCore* core = PCompiler ? PCompiler->PCore : nullptr)
    core->AccountInstrumentTime(DWORD(RuntimeIndex), kind, stamp);
}

bool CInstrument::RegisterBlinking(DWORD rate) {
  // An instrument holds at most one blink record. The flag is set only after the core has accepted
  // the record, so a refused request can be repeated.
  if ((StateFlags & sfBlinking) || !(StateFlags & sfReady)) return false;
  qk_core::CCore* core = PCompiler ? PCompiler->PCore : nullptr;
  if (!core || RuntimeIndex < 0) return false;
  if (!core->RegisterBlinkRecord(DWORD(RuntimeIndex), std::uint8_t(rate))) return false;
  StateFlags |= sfBlinking;
  return true;
}

void CInstrument::ForgetBlinking() {
  // sfBlinking is set only where RuntimeIndex was found not negative, which is why the index is
  // not tested again here.
  if (!(StateFlags & sfBlinking)) return;
  StateFlags &= ~sfBlinking;
  if (qk_core::CCore* core = PCompiler ? PCompiler->PCore : nullptr) core->ForgetBlinkRecord(DWORD(RuntimeIndex));
}

}  // namespace qk_vinst
