// Method dispatch of the instrument base: the system method table, the
// lookup of a signature (own procedures first, then the enabled system
// methods), and Invoke: the arguments bound to a procedure's parameters
// and the procedure run by the interpreter, or the system method run on
// the instrument, its view or its window.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "qk_comp/acl.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_messages.h"
#include "qk_core/core.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/link.h"
#include "qk_expr/signature.h"
#include "qk_main/log.h"
#include "qk_proc/parameters.h"
#include "qk_proc/procedure.h"
#include "qk_tool/colors.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/messages.h"
#include "qk_vinst/methods.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vwin.h"

namespace qk_vinst {

namespace {

// Each row pairs a signature with its id and the argument names. A signature reads name, "#",
// parameter types, then a second "#" with the result type if there is one: "GetName##s" takes
// nothing and returns s, "Size#II" takes two and returns nothing. Lookup runs from the top and
// stops at the first match, so the order of rows counts. An id may stand in two rows, as
// smSetBlink does for SetBlink#l and Blink#l.
constexpr TSystemMethod kSystemMethods[] = {
    {"GetName##s", smGetName, ""},
    {"Show#", smShow, ""},
    {"Hide#", smHide, ""},
    {"IsVisible##l", smIsVisible, ""},
    {"Enable#", smEnable, ""},
    {"Disable#", smDisable, ""},
    {"IsEnabled##l", smIsEnabled, ""},
    {"NewRect#IIII", smNewRect, "x y w d"},
    {"GetRect#&I&I&I&I", smGetRect, "x y w d"},
    {"Size#II", smSize, "w d"},
    {"MoveTo#II", smMoveTo, "x y"},
    {"NewRect#lIIII", smNewRectW, "WindowFlag x y w d"},
    {"GetRect#l&I&I&I&I", smGetRectW, "WindowFlag x y w d"},
    {"Size#lII", smSizeW, "WindowFlag w d"},
    {"MoveTo#lII", smMoveToW, "WindowFlag x y"},
    {"Move#II", smMove, "dx dy"},
    {"SetValue#R", smSetValueReal, "Value"},
    {"SetValue#Rl", smSetValueReal1, "Value RealizeOutputActions"},
    {"SetValue#Rlll", smSetValueReal3, "Value SetOutput CallReceivers CallProcedures"},
    {"GetValue##R", smGetValueReal, ""},
    {"SetValue#l", smSetValueBool, "Value"},
    {"SetValue#ll", smSetValueBool1, "Value RealizeOutputActions"},
    {"SetValue#llll", smSetValueBool3, "Value SetOutput CallReceivers CallProcedures"},
    {"GetValue##l", smGetValueBool, ""},
    {"SetValue#s", smSetValueString, "Value"},
    {"SetValue#sl", smSetValueString1, "Value RealizeOutputActions"},
    {"SetValue#slll", smSetValueString3, "Value SetOutput CallReceivers CallProcedures"},
    {"GetValue##s", smGetValueString, ""},
    {"Update#", smUpdate, ""},
    {"Update#l", smUpdate1, "RealizeOutputActions"},
    {"Update#lll", smUpdate3, "SetOutput CallReceivers CallProcedures"},
    {"SetColor#sC", smSetColor, "InstrumentColorName ColorRGB"},
    {"SetColor#ss", smSetColorName, "InstrumentColorName SymbolicColorName"},
    {"SetColor#sbbb", smSetColorRGB, "InstrumentColorName R G B"},
    {"GetColor#s#C", smGetColor, "InstrumentColorName"},
    {"GetColorName#s#s", smGetColorName, "InstrumentColorName"},
    {"SetBlinkColor#sC", smSetBlinkColor, "InstrumentColorName ColorRGB"},
    {"SetBlinkColor#ss", smSetBlinkColorName, "InstrumentColorName SymbolicColorName"},
    {"SetBlinkColor#sbbb", smSetBlinkColorRGB, "InstrumentColorName R G B"},
    {"GetBlinkColor#s#C", smGetBlinkColor, "InstrumentColorName"},
    {"GetBlinkColorName#s#s", smGetBlinkColorName, "InstrumentColorName"},
    {"Minimize#", smMinimize, ""},
    {"Maximize#", smMaximize, ""},
    {"Restore#", smRestore, ""},
    {"GetWinState#&l&l", smGetWinState, "Minimized Maximized"},
    {"SetWinTitle#s", smSetWinTitle, "Title"},
    {"GetWinTitle##s", smGetWinTitle, ""},
    {"Select#", smSelect, ""},
    {"IsSelected##l", smIsSelected, ""},
    {"Ascend#", smAscend, ""},
    {"Descend#", smDescend, ""},
    {"AllowAccess#CC", smAllowAccess, "From To"},
    {"DenyAccess#CC", smDenyAccess, "From To"},
    {"AccessAllowed#C#l", smAccessAllowed, "UserNumber"},
    {"SetBlink#l", smSetBlink, "BlinkingActive"},
    {"Blink#l", smSetBlink, "BlinkingActive"},
    {"SetBlink#lC", smSetBlinkRate, "BlinkingActive Rate"},
    {"IsBlinking##l", smIsBlinking, ""},
    {"GetBlinkRate##C", smGetBlinkRate, ""},
    {"ToggleBlink#", smToggleBlink, ""},
    {"SetTimer#R", smSetTimer, ""},
    {"SetTimer#RR", smSetTimerOffset, ""},
    {"GetTimer#&R&R", smGetTimer, ""},
    {"ResetTimer#", smResetTimer, ""},
};

// The longest system signature with its terminator fits here.
constexpr DWORD kSystemSignatureHigh = 63;
// A window title set by SetWinTitle keeps at most this many characters.
constexpr DWORD kWindowTitleHigh = 127;
// Seconds of the time methods against the core's milliseconds.
constexpr double kMsPerSecond = 1000.0;

// The name and timer groups are on for every instrument. Each group from kFirstOptionalGroup up to
// just below kGroupTimer owns one bit of the mask, counted from the first one: kFirstOptionalGroup
// tests bit 0, the next group bit 1. A group outside that span is refused before the shift, so the
// shift count cannot go negative.
bool GroupEnabled(DWORD group, DWORD systemMethods) {
  if (group == kGroupName || group == kGroupTimer) return true;
  if (group < kFirstOptionalGroup || group >= kGroupTimer) return false;
  return (systemMethods & (1u << (group - kFirstOptionalGroup))) != 0;
}

qk_proc::CProcedureListElem* ProcElem(vlist::CListElem* e) { return static_cast<qk_proc::CProcedureListElem*>(e); }

// The name of a procedure: its decoration up to "#".
void DecorationName(const char* decoration, DWORD high, char* name) {
  // The scan stops at "#", at the terminator or after kDecorationHigh + 1 characters, so a
  // decoration that fills its buffer without a terminator is not overrun.
  DWORD n = 0;
  while (n <= qk_proc::kDecorationHigh && decoration[n] && decoration[n] != '#') ++n;
  // The string helpers take the highest index, not the length: "Show#" gives n = 4 and passes 3. A
  // length of zero has no such index, so an empty name passes 0 with an empty string instead of n
  // - 1, which would wrap.
  rtbase::StrAssign(high, name, n ? n - 1 : 0, n ? decoration : "");
  if (!n && high) name[0] = '\0';
}

bool ArgBool(const qk_def::TValue& v, void* caller) { return qk_expr::ValueToBooleanEx(v, caller) != 0; }

// The instrument's own window (a window placed for it) or null.
vwin::CWindow* OwnWindow(CInstrument* instrument) {
  // The flag alone is not enough: the owner must also really be a CWindow, or the cast yields
  // null. Callers have to test the result.
  if (!(instrument->StateFlags & sfInWindow)) return nullptr;
  return dynamic_cast<vwin::CWindow*>(instrument->Owner);
}

}  // namespace

const TSystemMethod* SystemMethodTable(std::size_t& count) {
  count = std::size(kSystemMethods);
  return kSystemMethods;
}

// With two rows of one id the upper row is returned. Invoke reads the parameter part of that row,
// so rows sharing an id must take the same parameters.
const TSystemMethod* FindSystemMethod(DWORD id) {
  for (const TSystemMethod& m : kSystemMethods)
    if (m.Id == id) return &m;
  return nullptr;
}

// --- Lookup ---------------------------------------------------------------------------------

DWORD CInstrument::GetIdOfName(DWORD sigHigh, const char* signature, bool strict, DWORD outHigh, char* declared) {
  // A procedure's method id is its place in the list: the third one gets kProcedureMethodBase + 2.
  // Ids handed out earlier therefore stay right only while the order of the list does not change,
  // and MethodElement relies on the same counting.
  DWORD id = kProcedureMethodBase;
  for (vlist::CListElem* e = Procedures.first; e; e = e->next, ++id) {
    qk_proc::CProcedureListElem* p = ProcElem(e);
    // Own procedures are tried first, so a procedure with the signature of a system method hides
    // that method.
    if (!qk_expr::Match2(qk_proc::kDecorationHigh, p->Decoration, sigHigh, signature, strict)) continue;
    // The lookup leaves marks behind: each match sets CalledFlag, and a strict one sets EventFlag
    // as well. Calling it just to see whether a name exists therefore changes the procedure entry.
    if (strict) p->EventFlag = 1;
    p->CalledFlag = 1;
    if (declared) rtbase::StrAssign(outHigh, declared, qk_proc::kDecorationHigh, p->Decoration);
    return id;
  }
  for (const TSystemMethod& m : kSystemMethods) {
    // A method of a disabled group is passed over as if it did not exist. Invoke repeats this
    // test, because an id can reach it without a lookup.
    if (!GroupEnabled(SystemMethodGroup(m.Id), SystemMethods)) continue;
    if (!qk_expr::Match(kSystemSignatureHigh, m.Signature, sigHigh, signature)) continue;
    if (declared) rtbase::StrAssign(outHigh, declared, kSystemSignatureHigh, m.Signature);
    return m.Id;
  }
  // A failed lookup empties the caller's buffer, so no text of an earlier lookup is taken for the
  // declared signature.
  if (declared) rtbase::StrAssign(outHigh, declared, 0, "");
  return kNoMethod;
}

DWORD CInstrument::FindOwnProcedure(DWORD count, const std::function<const char*(DWORD)>& signatureAt,
                                   DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                                   char* declared) {
  // The same matching over signatures that the caller supplies by index. The result is that plain
  // index, without kProcedureMethodBase added, and no entry is marked. When nothing matches,
  // declared keeps its old content, unlike in GetIdOfName.
  for (DWORD i = 0; i < count; ++i) {
    const char* own = signatureAt(i);
    const DWORD ownHigh = DWORD(std::strlen(own));
    if (!qk_expr::Match2(ownHigh, own, nameHigh, signature, strict)) continue;
    if (declared != nullptr) rtbase::StrAssign(sigHigh, declared, ownHigh, own);
    return i;
  }
  return kNoMethod;
}

// --- Invoke ---------------------------------------------------------------------------------

bool CInstrument::InvokeAllowed() {
  // Procedures and system methods run only with a compiler that is in run-time mode. On top of
  // that one of three conditions must hold: the instrument's suCallProcedures startup flag, the
  // compiler's kModeStartupOver, or an evaluation in progress.
  if (!PCompiler) return false;
  const DWORD mode = PCompiler->Flags;
  if (!(mode & qk_expr::efRunTime)) return false;
  return (StartupFlags & suCallProcedures) || (mode & kModeStartupOver) || (mode & qk_expr::efEvaluating);
}

// Turns an id back into its list entry. Ids of system methods, ids below the procedure range and
// indexes past the last procedure give null.
vlist::CListElem* CInstrument::MethodElement(DWORD id) {
  if (id < kProcedureMethodBase || id >= kSystemMethodBase) return nullptr;
  const DWORD index = id - kProcedureMethodBase;
  if (PMethodTable) return index < methodCount_ ? PMethodTable[index] : nullptr;
  // Before the procedures were bound (no table) the list itself answers.
  vlist::CListElem* e = Procedures.first;
  // Index 0 takes no step and index 2 takes two. A list that ends earlier leaves e null, which is
  // the same answer as an index beyond the table.
  for (DWORD i = 0; e && i < index; ++i) e = e->next;
  return e;
}

// The checks come in a fixed order: first whether the id names something callable, then whether
// needed arguments are there, then whether calls are allowed now. A bad id is thus reported even
// while nothing may run.
bool CInstrument::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                         char* errText) {
  const auto refuse = [&] {
    rtbase::StrAssign(errHigh, errText, qk_err::High(qk_err_::_AbstractInvokeCall), qk_err_::_AbstractInvokeCall);
    return false;
  };
  if (methodId < kProcedureMethodBase) return refuse();
  // The id may come from a remote peer: it is checked before anything runs.
  vlist::CListElem* element = nullptr;
  bool takesArguments = false;
  if (methodId >= kSystemMethodBase) {
    const TSystemMethod* m = FindSystemMethod(methodId);
    if (!m || !GroupEnabled(SystemMethodGroup(methodId), SystemMethods)) return refuse();
    // The character after the first "#" tells whether the method reads arguments: "Show#" has the
    // terminator there and "GetName##s" a second "#", so both accept a null array, while "Size#II"
    // has "I" and does not.
    takesArguments = m->Signature[std::strcspn(m->Signature, "#") + 1] != '#' &&
                     m->Signature[std::strcspn(m->Signature, "#") + 1] != '\0';
  } else {
    element = MethodElement(methodId);
    // An entry may exist without a procedure object behind it. It is refused here because the next
    // line and InvokeProcedure dereference that object.
    if (!element || !ProcElem(element)->Procedure) return refuse();
    takesArguments = ProcElem(element)->Procedure->Parameters.first != nullptr;
  }
  // Both paths index the array without looking at the pointer again, so a null array must be
  // stopped here. The number of elements is not known at this point: the caller has to supply one
  // for each parameter.
  if (takesArguments && !arguments) {
    rtbase::StrAssign(errHigh, errText, qk_err::High(qk_err_::_ecGenericInvokeFailure),
                      qk_err_::_ecGenericInvokeFailure);
    return false;
  }
  // A call that is not allowed yet counts as done, not as failed. True therefore does not prove
  // that anything ran; result and errText are left as the caller had them.
  if (!InvokeAllowed()) return true;
  if (errText) errText[0] = '\0';
  // A null element at this point can only mean a system method, since a missing procedure was
  // refused above.
  if (!element) return InvokeSystemMethod(methodId, arguments, result);
  // The activation procedure cannot be called like the others unless the compiler settings permit
  // independent procedure execution.
  if (ProcElem(element)->EventNumber == INT(qk_proc::kOnActivate) &&
      !PCompiler->SettingsRecord.IndependentProcedureExecution) {
    rtbase::StrAssign(errHigh, errText, qk_err::High(qk_vinst_::_OnActivate_not_callable),
                      qk_vinst_::_OnActivate_not_callable);
    return false;
  }
  return InvokeProcedure(element, arguments, result, errHigh, errText);
}

// Runs one procedure in five steps: push the instrument's frame and then the compiler's, bind the
// arguments to the local elements, run, copy the value parameters back, and pop both frames in
// reverse order. It counts on Invoke having checked the procedure, the arguments and PCompiler.
bool CInstrument::InvokeProcedure(vlist::CListElem* element, qk_def::TValue* arguments, qk_def::TValue& result,
                                  DWORD errHigh, char* errText) {
  qk_proc::CProcedureListElem* entry = ProcElem(element);
  qk_proc::CProcedure* proc = entry->Procedure;
  PushStackFrame(false);
  if (proc->RunState() != qk_proc::rsIdle) {
    // A procedure that runs or pauses is not entered a second time: a
    // cycle of calls ends here.
    char text[qk_proc::kDecorationHigh + 64] = "";
    char name[qk_proc::kDecorationHigh + 1] = "";
    DecorationName(entry->Decoration, qk_proc::kDecorationHigh, name);
    rtbase::StrConcat(sizeof text - 1, text, qk_err::High(qk_vinst_::_Recursive_call_prefix),
                      qk_vinst_::_Recursive_call_prefix, qk_proc::kDecorationHigh, name);
    rtbase::StrAppend(sizeof text - 1, text, qk_err::High(qk_vinst_::_Recursive_call_ignored),
                      qk_vinst_::_Recursive_call_ignored);
    AddLogMessage(lkError, true, rtbase::StrLength(sizeof text - 1, text), text);
    // Only the instrument's frame has been pushed so far, so only that one is popped; unwind,
    // defined below, would also take a compiler frame that belongs to someone else. The caller
    // gets true and an unchanged result, and the log message is the only trace of the ignored
    // call.
    PopStackFrame();
    return true;
  }
  PCompiler->PushStackFrame(&proc->Frame, true);
  // From here on each way out must go through unwind, or the two frame stacks no longer match the
  // calls that are active.
  const auto unwind = [&] {
    PCompiler->PopStackFrame();
    PopStackFrame();
  };
  // The index advances in the loop header, so a parameter skipped with continue still uses up its
  // argument and the later ones stay aligned.
  DWORD i = 0;
  for (vlist::CListElem* e = proc->Parameters.first; e; e = e->next, ++i) {
    auto* p = static_cast<qk_proc::CParameterListElem*>(e);
    auto* local = static_cast<qk_expr::CDataElement*>(p->LocalElement);
    // Null and the pointer value -1 both mean that the parameter has no local element. The -1 has
    // to be caught before any use, as it is not an address.
    if (!local || p->LocalElement == reinterpret_cast<void*>(-1)) continue;
    const qk_def::TValue& arg = arguments[i];
    // A plain value parameter gets a copy. The reference and array parameters that go on from here
    // receive no data, only a link to the caller's element.
    if (!(p->TypeWord & (qk_proc::kParamByReference | qk_proc::kParamArray))) {
      local->SetValueIndex(arg, 0, 0, this);
      continue;
    }
    // The cast is unchecked: a parameter with one of these two flags must have been given a CLink
    // as its local element.
    auto* link = static_cast<qk_expr::CLink*>(local);
    const qk_expr::TParameter* ref = qk_expr::GetValueParameter(arg);
    // An argument that carries no data element binds nothing. The call still goes on and the link
    // is not touched.
    if (!ref || !ref->DataElement) continue;
    qk_expr::CDataElement* target = ref->DataElement;
    if (!(p->TypeWord & qk_proc::kParamByReference) ||
        ((arg.Type & ~qk_expr::kByRefTypeMask) == qk_expr::kByRefArray && !ref->IndexExpression)) {
      // An array by value, or a whole array: the link names the element.
      link->SetLinkTarget(target, false, 0);
      continue;
    }
    // The argument may itself be a link, as when a procedure passes on its own reference
    // parameter. The new link takes over that link's target and fixed index, so it points at the
    // data and not at the local link of the calling procedure.
    if (auto* through = dynamic_cast<qk_expr::CLink*>(target)) {
      link->SetLinkTarget(through->Target, through->Fixed != 0, through->FixedIndex);
      continue;
    }
    if (!target->IsArray()) {
      link->SetLinkTarget(target, false, 0);
      continue;
    }
    INT index = ref->Index;
    bool valid = true;
    // The index expression is evaluated once, before the procedure runs. The link then stays on
    // that element even if the procedure changes a variable used in the expression.
    if (ref->IndexExpression) {
      qk_def::TValue v{};
      PCompiler->EvaluateExpression(ref->IndexExpression, qk_def::vtLongReal, v, this, nullptr);
      // Infinity, NaN and magnitudes from 2^31 up are rejected first, because converting them to
      // INT is undefined. What remains is cut towards zero: 2.9 becomes 2 and -0.5 becomes 0.
      valid = v.Type == qk_def::vtLongReal && std::isfinite(v.LongReal) && std::fabs(v.LongReal) < 2147483648.0;
      if (valid) index = INT(std::trunc(v.LongReal));
      qk_def::DoneValue(&v);
    }
    INT checked = index;
    // The order matters: index is meaningful only if valid holds, and CheckIndex gets only an
    // index that IsValidIndex has accepted. The link below uses checked, the value CheckIndex may
    // have replaced. On failure the procedure does not run at all, even though earlier parameters
    // are already bound.
    if (!valid || !target->IsValidIndex(index) || !target->CheckIndex(index, checked, this, proc)) {
      unwind();
      rtbase::StrAssign(errHigh, errText, qk_err::High(qk_err_::_ArrayIndexOutOfRange),
                        qk_err_::_ArrayIndexOutOfRange);
      return false;
    }
    link->SetLinkTarget(target, true, checked);
  }
  proc->DoRun(false, &result, this);
  i = 0;
  // After the run the value parameters are read back, so the caller's array holds what the
  // procedure left in its locals. References and arrays need no copy, as writes through the link
  // reached the target directly. This happens while the procedure's frame is still pushed.
  for (vlist::CListElem* e = proc->Parameters.first; e; e = e->next, ++i) {
    auto* p = static_cast<qk_proc::CParameterListElem*>(e);
    auto* local = static_cast<qk_expr::CDataElement*>(p->LocalElement);
    if (!local || p->LocalElement == reinterpret_cast<void*>(-1)) continue;
    if (!(p->TypeWord & (qk_proc::kParamByReference | qk_proc::kParamArray)))
      local->GetValueIndex(arguments[i], 0, 0, this);
  }
  unwind();
  return true;
}

DWORD CInstrument::Invoke2(DWORD methodId, DWORD callFlags, qk_def::TValue* arguments, qk_def::TValue& result,
                           DWORD errHigh, char* errText) {
  (void)callFlags;
  // Turns the boolean into an error code, 0 for success. All failures share one code; what went
  // wrong is told apart only by errText.
  return Invoke(methodId, arguments, result, errHigh, errText) ? 0 : qk_err::ecGenericInvokeFailure;
}

bool CInstrument::RemapMethod(DWORD errHigh, char* err, DWORD receiver, DWORD nameHigh, const char* name,
                              const DWORD* argumentTypes, DWORD argumentCount, DWORD& callKind, bool tryFirstForm,
                              DWORD& methodId, DWORD sigHigh, char* signature) {
  if (!PCompiler) {
    rtbase::StrAssign(errHigh, err, qk_err::High(qk_comp_::_Internal_error_RemapMethod),
                      qk_comp_::_Internal_error_RemapMethod);
    return false;
  }
  return PCompiler->RemapMethod(receiver, this, nameHigh, name, argumentTypes, argumentCount, callKind, tryFirstForm,
                                methodId, sigHigh, signature, errHigh, err);
}

bool CInstrument::Call(DWORD receiver, DWORD methodId, qk_def::TValue* arguments, DWORD callFlags,
                       qk_def::TValue& result, DWORD errHigh, char* err) {
  if (!PCompiler) {
    rtbase::StrAssign(errHigh, err, qk_err::High(qk_err_::_QCLCallError), qk_err_::_QCLCallError);
    return false;
  }
  // The compiler hands the call flags on to the receiver's Invoke2.
  return PCompiler->Call(receiver, this, methodId, arguments, callFlags, result, errHigh, err);
}

bool CInstrument::InvokeEventProcedure(DWORD event, qk_def::TValue* arguments, bool report) {
  // Events count from 1 and their slots from 0, so event 1 uses slot 0 and the last valid event
  // equals kEventProcedureSlots. An event outside that range, or one without a procedure, is a
  // success with nothing to do.
  if (event >= kEventProcedureSlots + 1 || event == 0) return true;
  const INT id = EventProcedureIds[event - 1];
  if (id == kNoEventProcedure) return true;
  char err[256] = "";
  qk_def::TValue result{};
  const bool ok = Invoke(DWORD(id), arguments, result, sizeof err - 1, err);
  // Nobody reads the value of an event procedure, but it may hold storage such as a string, so it
  // is released on success and on failure alike.
  qk_def::DoneValue(&result);
  if (!ok && report)
    qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(sizeof err - 1, err), err);
  return ok;
}

// --- System methods -------------------------------------------------------------------------

namespace {

// Removes [from, to] from an access list (entries compared as unsigned).
void DenyAccessRange(qk_comp::TACL*& acl, DWORD& count, DWORD from, DWORD to) {
  // An empty list has nothing to take away, and a range whose end lies before its start denies
  // nothing.
  if (!acl || count == 0 || to < from) return;
  for (DWORD i = 0; i < count;) {
    qk_comp::TACL& entry = acl[i];
    const DWORD a = entry.From, b = entry.To;
    // The denied range lies strictly inside the entry, which splits: 10..20 without 13..15 becomes
    // 10..12 plus a new entry 16..20 at the end. The strict comparisons ensure that from - 1 and
    // to + 1 cannot wrap. The loop reaches the new entry later and leaves it alone, as it starts
    // after the range.
    if (a < from && to < b) {
      entry.To = from - 1;
      void* block = acl;
      // The block may move, so entry must not be used after this call; its end was shortened
      // beforehand for that reason.
      rtbase::StorageReallocate(block, sizeof(qk_comp::TACL) * (count + 1));
      acl = static_cast<qk_comp::TACL*>(block);
      acl[count] = qk_comp::TACL{to + 1, b, nullptr, nullptr};
      ++count;
      ++i;
    } else if (from <= a && b <= to) {
      // A wholly covered entry is removed by shifting the rest down. The index stays, because the
      // next entry now stands in the same place.
      std::copy(acl + i + 1, acl + count, acl + i);
      --count;
    } else {
      // What is left overlaps at one end or not at all. For 10..20, denying 15..30 leaves 10..14,
      // denying 5..12 leaves 13..20, and denying 30..40 changes nothing.
      if (a < from && from <= b)
        entry.To = from - 1;
      else if (a <= to && to < b)
        entry.From = to + 1;
      ++i;
    }
  }
  qk_comp::OptimizeACL(acl, count);
}

}  // namespace

// How a case ends matters: SetValue and Update leave the switch with break and reach the repaint
// at the bottom, while the others return and do their own repainting where they need it. Several
// methods quietly do nothing and still return true when the view, window or core they need is
// absent.
bool CInstrument::InvokeSystemMethod(DWORD id, qk_def::TValue* a, qk_def::TValue& result) {
  const bool paintAfter = (InstrumentOptions & ioInvalidateAfterAction) != 0;
  const bool blinking = (StateFlags & sfBlinking) != 0;
  view::CView* v = qk_tool::GetViewFromInstr(this);
  const auto colorName = [&](const qk_def::TValue& x, char* buf, DWORD high) {
    qk_expr::ValueToStringEx(x, high, buf, this);
  };
  char name[256] = "";
  switch (id) {
    case smGetName:
      qk_def::SetValueString(&result, rtbase::StrLength(sizeof Name.Text - 1, Name.Text), Name.Text);
      return true;
    case smShow:
      InstrumentShow();
      return true;
    case smHide:
      InstrumentHide();
      return true;
    case smIsVisible:
      qk_def::SetValueBoolean(&result, IsVisible());
      return true;
    case smEnable:
      InstrumentEnable();
      return true;
    case smDisable:
      InstrumentDisable();
      return true;
    case smIsEnabled:
      qk_def::SetValueBoolean(&result, InstrumentIsEnabled());
      return true;
    case smNewRect:
    case smGetRect:
    case smSize:
    case smMoveTo:
    case smNewRectW:
    case smGetRectW:
    case smSizeW:
    case smMoveToW:
    case smMove:
      return InvokeGeometry(id, a);
    case smSetValueReal:
    case smSetValueBool:
    case smSetValueString:
      InstrumentSetValue(a[0], true, true, true);
      break;
    case smSetValueReal1:
    case smSetValueBool1:
    case smSetValueString1: {
      // The single RealizeOutputActions argument stands for all three switches of the long form:
      // output, receivers and procedures.
      const bool f = ArgBool(a[1], this);
      InstrumentSetValue(a[0], f, f, f);
      break;
    }
    case smSetValueReal3:
    case smSetValueBool3:
    case smSetValueString3:
      InstrumentSetValue(a[0], ArgBool(a[1], this), ArgBool(a[2], this), ArgBool(a[3], this));
      break;
    case smGetValueReal:
    case smGetValueBool:
    case smGetValueString:
      InstrumentGetValue(&result);
      return true;
    case smUpdate:
      InstrumentUpdate(true, true, true);
      break;
    case smUpdate1: {
      const bool f = ArgBool(a[0], this);
      InstrumentUpdate(f, f, f);
      break;
    }
    case smUpdate3:
      InstrumentUpdate(ArgBool(a[0], this), ArgBool(a[1], this), ArgBool(a[2], this));
      break;
    case smSetColor:
    case smSetColorName:
    case smSetColorRGB:
    case smSetBlinkColor:
    case smSetBlinkColorName:
    case smSetBlinkColorRGB: {
      // This relies on the numbering of the ids: the blink forms lie above the plain ones, and
      // corresponding forms share their low byte. The chain below can then treat SetColor and
      // SetBlinkColor alike. Renumbering the ids must keep both properties.
      const bool blink = id >= smSetBlinkColor;
      const DWORD member = id & 0xFF;
      colorName(a[0], name, sizeof name - 1);
      DWORD color = 0;
      if (member == (smSetColor & 0xFF)) {
        color = qk_expr::ValueToCard32Ex(a[1], this);
      } else if (member == (smSetColorName & 0xFF)) {
        char text[256] = "";
        colorName(a[1], text, sizeof text - 1);
        // A colour name that cannot be resolved leaves the colour unchanged and is not reported to
        // the caller.
        if (!qk_tool::StringToColor(rtbase::StrLength(sizeof text - 1, text), text, color)) return true;
      } else {
        // Red goes into the lowest byte, then green, then blue: R 255, G 128, B 0 gives 0x0080FF.
        color = DWORD(qk_expr::ValueToCard8Ex(a[1], this)) | DWORD(qk_expr::ValueToCard8Ex(a[2], this)) << 8 |
                DWORD(qk_expr::ValueToCard8Ex(a[3], this)) << 16;
      }
      InstrumentSetColor(rtbase::StrLength(sizeof name - 1, name), name, blink, color);
      // A plain colour calls for repainting only while the instrument is not blinking, and a blink
      // colour only while it is.
      if (paintAfter && blink == blinking) InvalidatePaintData();
      return true;
    }
    case smGetColor:
    case smGetBlinkColor:
      colorName(a[0], name, sizeof name - 1);
      qk_def::SetValueCard32(&result, InstrumentGetColor(rtbase::StrLength(sizeof name - 1, name), name,
                                                         id == smGetBlinkColor));
      return true;
    case smGetColorName:
    case smGetBlinkColorName: {
      colorName(a[0], name, sizeof name - 1);
      const DWORD color =
          InstrumentGetColor(rtbase::StrLength(sizeof name - 1, name), name, id == smGetBlinkColorName);
      char text[256] = "";
      qk_tool::CreateColorString(color, false, sizeof text - 1, text);
      qk_def::SetValueString(&result, rtbase::StrLength(sizeof text - 1, text), text);
      return true;
    }
    case smMinimize:
    case smMaximize:
    case smRestore:
    case smSetWinTitle:
      if (vwin::CWindow* w = OwnWindow(this)) {
        if (Owner) Owner->OffXorRect(Owner->Rect);
        if (id == smMinimize) w->Minimize();
        if (id == smMaximize) w->Maximize();
        if (id == smRestore) w->Restore();
        if (id == smSetWinTitle) {
          char title[kWindowTitleHigh + 1] = "";
          qk_expr::ValueToStringEx(a[0], kWindowTitleHigh, title, this);
          w->SetWinTitle(title);
        }
      }
      return true;
    case smGetWinState: {
      const vwin::CWindow* w = OwnWindow(this);
      // The answers travel back through the two reference arguments, not through result. An
      // instrument without its own window reports false for both.
      qk_expr::AssignValueBooleanEx(&a[0], w && w->WinState() == vwin::wstMinimized, this);
      qk_expr::AssignValueBooleanEx(&a[1], w && w->WinState() == vwin::wstMaximized, this);
      return true;
    }
    case smGetWinTitle: {
      const vwin::CWindow* w = OwnWindow(this);
      const char* title = w ? w->WinTitle().c_str() : "";
      qk_def::SetValueString(&result, rtbase::StrLength(kWindowTitleHigh, title), title);
      return true;
    }
    case smSelect:
      if (v) {
        if (v->Owner) v->Owner->OffXorRect(v->Owner->Rect);
        v->Select();
      }
      return true;
    case smIsSelected:
      qk_def::SetValueBoolean(&result, IsSelected());
      return true;
    case smAscend:
    case smDescend:
      // Stacking is the order in the owner's list: Ascend puts the view first and Descend puts it
      // last. Without an owner there is no order to change.
      if (v && v->Owner) {
        v->Owner->OffXorRect(v->Owner->Rect);
        if (id == smAscend)
          v->Owner->MoveToFirst(v);
        else
          v->Owner->MoveToLast(v);
        v->InvalidateView();
      }
      return true;
    case smAllowAccess: {
      void* block = PACL;
      // The list grows by one entry for each call, and the count is raised only after the storage
      // is there. OptimizeACL then works on the enlarged list.
      rtbase::StorageReallocate(block, sizeof(qk_comp::TACL) * (ACLCount + 1));
      PACL = static_cast<qk_comp::TACL*>(block);
      PACL[ACLCount++] = qk_comp::TACL{qk_expr::ValueToCard32Ex(a[0], this), qk_expr::ValueToCard32Ex(a[1], this),
                                       nullptr, nullptr};
      qk_comp::OptimizeACL(PACL, ACLCount);
      return true;
    }
    case smDenyAccess:
      DenyAccessRange(PACL, ACLCount, qk_expr::ValueToCard32Ex(a[0], this), qk_expr::ValueToCard32Ex(a[1], this));
      return true;
    case smAccessAllowed:
      qk_def::SetValueBoolean(&result, qk_comp::EvaluateAccess(PACL, ACLCount, qk_expr::ValueToCard32Ex(a[0], this)));
      return true;
    case smSetBlink:
    case smSetBlinkRate: {
      const bool on = ArgBool(a[0], this);
      DWORD rate = kBlinkNormal;
      // The rate is forced into the span from kBlinkSlow to kBlinkQuick; the form without a rate
      // uses kBlinkNormal.
      if (id == smSetBlinkRate) rate = std::clamp<DWORD>(qk_expr::ValueToCard32Ex(a[1], this), kBlinkSlow, kBlinkQuick);
      if (!on) {
        ForgetBlinking();
        return true;
      }
      if (StateFlags & sfBlinking) {
        DWORD current = 0;
        qk_core::CCore* core = PCompiler ? PCompiler->PCore : nullptr;
        // An instrument already blinking at the wanted rate is left alone. For another rate it is
        // first taken out and then registered anew below. If the current rate cannot be
        // determined, nothing changes.
        if (!core || !core->GetBlinkRate(DWORD(RuntimeIndex), current) || current == rate) return true;
        ForgetBlinking();
      }
      RegisterBlinking(rate);
      return true;
    }
    case smIsBlinking:
      qk_def::SetValueBoolean(&result, blinking);
      return true;
    case smGetBlinkRate: {
      DWORD rate = kBlinkNormal;
      qk_core::CCore* core = PCompiler ? PCompiler->PCore : nullptr;
      // The normal rate is the answer whenever there is no real one. It is assigned again here in
      // case the failed query has written to rate.
      if (!blinking || !core || !core->GetBlinkRate(DWORD(RuntimeIndex), rate)) rate = kBlinkNormal;
      qk_def::SetValueCard32(&result, rate);
      return true;
    }
    case smToggleBlink:
      // This flips sfBlinkOn, the current phase, and not sfBlinking, which tells whether the
      // instrument blinks at all.
      Blink(!(StateFlags & sfBlinkOn));
      return true;
    case smSetTimer:
    case smSetTimerOffset: {
      // A named timer keeps the instrument's timing.
      if ((TimerInfo.Flags & tfPresent) && !(TimerInfo.Flags & tfTimeStep)) return true;
      qk_core::CCore* core = PCompiler ? PCompiler->PCore : nullptr;
      if (!core) return true;
      const DWORD period = qk_expr::ValueToTimeMSEx(a[0], this);
      // The short form passes kNoTimerStep to mark that no offset was given, which differs from an
      // offset of zero.
      const DWORD offset = id == smSetTimerOffset ? qk_expr::ValueToTimeMSEx(a[1], this) : kNoTimerStep;
      core->SetTimerStep(DWORD(RuntimeIndex), period, offset, false);
      return true;
    }
    case smGetTimer: {
      DWORD step = kNoTimerStep, step2 = kNoTimerStep;
      // A failed query may have set one of the two steps, so both are put back. Valid steps are
      // milliseconds and leave as seconds: 1500 becomes 1.5.
      if (!GetCurrentTimingInfo(step, step2)) step = step2 = kNoTimerStep;
      qk_expr::AssignValueLongRealEx(&a[0], step / kMsPerSecond, this);
      qk_expr::AssignValueLongRealEx(&a[1], step2 / kMsPerSecond, this);
      return true;
    }
    case smResetTimer:
      if (qk_core::CCore* core = PCompiler ? PCompiler->PCore : nullptr) core->StopTimerStep(DWORD(RuntimeIndex), false);
      return true;
    default:
      // Invoke lets only ids from the table through, so this is reached when a table row has no
      // case here. No error text is set.
      return false;
  }
  // SetValue and Update of every form.
  if (paintAfter) InvalidatePaintData();
  return true;
}

bool CInstrument::InvokeGeometry(DWORD id, qk_def::TValue* a) {
  view::CView* v = qk_tool::GetViewFromInstr(this);
  // Without a view nothing is moved, and the output arguments of GetRect keep their values.
  if (!v) return true;
  // The ids of the forms with WindowFlag must stay contiguous from smNewRectW to smMoveToW; an id
  // put between them would have its first argument taken for the flag.
  const bool withFlag = id >= smNewRectW && id <= smMoveToW;
  const qk_def::TValue* c = withFlag ? a + 1 : a;
  // With the flag FALSE the coordinates of an instrument in its own window
  // describe the instrument: they are turned into the window's.
  const bool toWindow = withFlag && v != this && !ArgBool(a[0], this);
  struct {
    INT x = 0, y = 0;
  } offset;
  if (toWindow) v->GetClientOffset(offset.x, offset.y);
  // Reading the rectangle leaves the screen alone, so only the methods that change the geometry do
  // this.
  if (id != smGetRect && id != smGetRectW && v->Owner) v->Owner->OffXorRect(v->Owner->Rect);
  switch (id) {
    case smNewRect:
    case smNewRectW: {
      view::TRect r{qk_expr::ValueToInt32Ex(c[0], this), qk_expr::ValueToInt32Ex(c[1], this),
                    qk_expr::ValueToInt32Ex(c[2], this), qk_expr::ValueToInt32Ex(c[3], this)};
      // Only the form without the flag counts from the instrument's origin.
      if (id == smNewRect) {
        r.x -= GetOriginX();
        r.y -= GetOriginY();
      }
      // Say the client offset is 4, 24, the instrument is 100 by 50 at 0, 0 and its window 108 by
      // 78. A request for 10, 40, 120, 60 then gives the window 6, 16, 128, 88: the position moves
      // back by the offset and the size grows by the frame's 8 and 28.
      if (toWindow) {
        r.x -= offset.x + Rect.x;
        r.y -= offset.y + Rect.y;
        r.w += v->Rect.w - Rect.w;
        r.h += v->Rect.h - Rect.h;
      }
      // Painting on a new rectangle is switched on for this one call only and must be switched off
      // again afterwards.
      v->SetPaintOnNewRect(true);
      v->NewRect(r);
      v->SetPaintOnNewRect(false);
      return true;
    }
    case smGetRect:
    case smGetRectW: {
      view::TRect r = v->Rect;
      // The reverse of the conversion in NewRect: a window at 6, 16 with client offset 4, 24
      // reports 10, 40, and the size is the instrument's own.
      if (toWindow) r = {v->Rect.x + offset.x + Rect.x, v->Rect.y + offset.y + Rect.y, Rect.w, Rect.h};
      qk_def::TValue* out = id == smGetRect ? a : a + 1;
      qk_expr::AssignValueInt32Ex(&out[0], r.x, this);
      qk_expr::AssignValueInt32Ex(&out[1], r.y, this);
      qk_expr::AssignValueInt32Ex(&out[2], r.w, this);
      qk_expr::AssignValueInt32Ex(&out[3], r.h, this);
      return true;
    }
    case smSize:
    case smSizeW: {
      INT w = qk_expr::ValueToInt32Ex(c[0], this), h = qk_expr::ValueToInt32Ex(c[1], this);
      if (toWindow) {
        w += v->Rect.w - Rect.w;
        h += v->Rect.h - Rect.h;
      }
      // ZoomViewBR takes the change in size, not the new size: going from 100 to 120 passes 20.
      // With toWindow set the frame's share cancels out, and the window grows by as much as the
      // instrument should.
      v->ZoomViewBR(w - v->Rect.w, h - v->Rect.h);
      return true;
    }
    case smMoveTo:
    case smMoveToW: {
      INT x = qk_expr::ValueToInt32Ex(c[0], this), y = qk_expr::ValueToInt32Ex(c[1], this);
      if (toWindow) {
        x -= offset.x + Rect.x;
        y -= offset.y + Rect.y;
      }
      v->MoveView(x, y);  // the framework moves to a place
      return true;
    }
    case smMove:
      // MoveView expects a place, so the distances are added to the current position. For an
      // instrument in its own window it is the window that moves.
      v->MoveView(v->Rect.x + qk_expr::ValueToInt32Ex(a[0], this), v->Rect.y + qk_expr::ValueToInt32Ex(a[1], this));
      return true;
    default:
      return false;
  }
}

}  // namespace qk_vinst
