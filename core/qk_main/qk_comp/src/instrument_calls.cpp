// The compiler's side of receiver names and procedure calls between
// instruments: receiver names resolved through the administrator, the
// procedure id looked up by signature, the arguments evaluated, and the
// call run by the receiving instrument.
#include <cmath>
#include <cstdio>

#include "qk_comp/compiler.h"
#include "qk_comp/instrument_messages.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_err/status.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "qk_expr/signature.h"
#include "qk_main/log.h"
#include "qk_main/project.h"
#include "qk_proc/procedure.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"

namespace qk_comp {

namespace {

// Carries a call between instruments from a receiver's name to its result. The handle that
// RemapInstrument yields is the instrumentId the other methods pass back to the administrator;
// RemapMethod turns it and a signature into a methodId, and Call needs both. EvalAndCall fills the
// argument slots through Eval and then goes through Call, with the caller's stack frames taken off
// in between. RemapInstrument reports success as status 0, while RemapMethod, Eval, Call and
// EvalAndCall report it as true.
constexpr char kSelfName[] = "self";
constexpr char kChildrenName[] = "children";
// Signature forms of a call; kind 13 tries them in this order.
constexpr DWORD kTryAllForms = 13;
// Order matters: the first form whose signature the target knows wins, and the first entry is the
// one RemapMethod leaves out when tryFirstForm is false.
constexpr DWORD kForms[] = {0, 2, 10, 14};
// Highest index of the text, not its size, so buffers are declared one longer for the closing
// zero.
constexpr DWORD kSignatureHigh = 255;
constexpr DWORD kLogError = 1;
// Index values an argument's index expression may give (a 32-bit index).
constexpr double kLowestIndex = -2147483648.0;
constexpr double kHighestIndex = 2147483647.0;

// The length comes from the array type, so text must be an array; a plain pointer does not compile
// here. A null buf is allowed and drops the message.
template <size_t N>
void CallPut(DWORD high, char* buf, const char (&text)[N]) {
  if (buf) rtbase::StrAssign(high, buf, N - 1, text);
}

}  // namespace

// Returns 0 with the handle in id, or the administrator's status with id left untouched.
DWORD CCompiler::RemapInstrument(DWORD ownerHandle, DWORD nameHigh, const char* name, bool flag, void* context,
                                 DWORD textHigh, const char* text, DWORD& id) {
  // A module of the import block (its handle) names the module whose
  // instrument is meant; a handle of -1 (or of no such module) is this one.
  IModuleLink* module = nullptr;
  qk_expr::CIdTreeElem* owner = nullptr;
  if (ownerHandle != qk_expr::kNoHandle && GlobalTree.CheckHandle(ownerHandle, owner))
    if (auto* section = dynamic_cast<qk_expr::CDataElementSection*>(owner); section != nullptr)
      if (qk_main::CProjectManager* pm = qk_main::GetProjectManager(); pm != nullptr) module = pm->ModuleLinkOf(section);
  auto* instrument = static_cast<qk_vinst::CInstrument*>(context);
  const char* callerName = text;
  DWORD callerHigh = textHigh;
  // The instrument being compiled stands in only when neither a context nor a caller's name is
  // given; a name alone is passed on as it is.
  if (!instrument && (!text || !text[0])) instrument = PCompiledInstrument;
  // A known instrument's own name takes precedence over the text passed in.
  if (instrument) {
    callerName = instrument->Name.Text;
    callerHigh = kInstrumentNameHigh;
  }
  // With no root source open there is no reading position, and -1 is passed instead.
  const INT offset = PRootSource ? INT(PRootSource->GetReadOutPos()) : -1;
  const bool self = rtbase::StrEqual(nameHigh, name, sizeof kSelfName - 1, kSelfName);
  const bool children = rtbase::StrEqual(nameHigh, name, sizeof kChildrenName - 1, kChildrenName);
  INT handle = rhNone;
  if (self || children) {
    // A run build answers both words with fixed handles and registers nothing with the
    // administrator.
    if (Flags & kModeRunBuild) {
      handle = self ? rhSelf : rhChildren;
      if (self && instrument) instrument->StateFlags |= qk_vinst::sfCallsItself;
      id = DWORD(handle);
      return 0;
    }
    // The editing model records the relation under the instrument's own name.
    const char* own = instrument ? instrument->Name.Text : "";
    const DWORD status = Administrator.RegisterReceiver(nullptr, instrument, callerHigh, callerName, offset, nullptr,
                                                        kInstrumentNameHigh, own, flag, false, handle);
    if (status != 0) return status;
    if (instrument) instrument->StateFlags |= qk_vinst::sfCallsItself;
    // Both words end as rhSelf on this path, whereas the run build above keeps rhChildren apart.
    id = DWORD(rhSelf);
    return 0;
  }
  const DWORD status = Administrator.RegisterReceiver(nullptr, instrument, callerHigh, callerName, offset, module,
                                                      nameHigh, name, flag, false, handle);
  if (status == 0) id = DWORD(handle);
  return status;
}

bool CCompiler::GetInstrumentName(DWORD instrumentId, qk_expr::TStr63_& name) {
  Administrator.GetReceiverName(INT(instrumentId), sizeof name.Text - 1, name.Text);
  return true;
}

bool CCompiler::IsInstrumentExternal(DWORD instrumentId) {
  return Administrator.GetReceiverKind(INT(instrumentId)) == rkRemote;
}

DWORD CCompiler::RegisterCalledMethod(DWORD instrumentId, DWORD sigHigh, const char* signature) {
  return Administrator.RegisterCalledMethod(INT(instrumentId), sigHigh, signature);
}

DWORD CCompiler::GetInstrumentReceiverKind(DWORD instrumentId) {
  return Administrator.GetReceiverKind(INT(instrumentId));
}

// callKind is read and written: 13 asks for a search and is replaced by the form that matched,
// while another value is tried alone and stays. For example, 13 with tryFirstForm false tries 2,
// 10 and 14 in turn; if the target knows the signature of form 10, callKind becomes 10 and 14 is
// not tried.
bool CCompiler::RemapMethod(DWORD instrumentId, void* context, DWORD nameHigh, const char* procedureName,
                            const DWORD* callTypes, DWORD count, DWORD& callKind, bool tryFirstForm, DWORD& methodId,
                            DWORD sigHigh, char* signature, DWORD errHigh, char* errBuf) {
  qk_vinst::CInstrument* target =
      Administrator.GetInstrument(INT(instrumentId), static_cast<qk_vinst::CInstrument*>(context), true);
  if (!target) {
    CallPut(errHigh, errBuf, qk_comp_::_Internal_error_RemapMethod);
    return false;
  }
  // Set before the first attempt, so that a form that cannot be encoded leaves no stale id behind.
  methodId = qk_expr::kNoHandle;
  bool encoded = false;
  auto tryForm = [&](DWORD form) {
    char sig[kSignatureHigh + 1] = "";
    // The form is the result's type (0: none).
    if (!qk_expr::Encode(kSignatureHigh, sig, nameHigh, procedureName, 0, callTypes, count, form,
                         (Flags & kModeRunBuild) != 0))
      return false;
    // Stays set once one form could be encoded, which lets the end of the method tell a name that
    // cannot be encoded from a procedure the target lacks.
    encoded = true;
    methodId = target->GetIdOfName(kSignatureHigh, sig, false, sigHigh, signature);
    return methodId != qk_expr::kNoHandle;
  };
  if (callKind == kTryAllForms) {
    bool found = false;
    for (DWORD form : kForms) {
      if (form == kForms[0] && !tryFirstForm) continue;
      if (tryForm(form)) {
        callKind = form;
        found = true;
        break;
      }
    }
    if (found) return true;
  } else if (tryForm(callKind)) {
    return true;
  }
  if (!encoded)
    CallPut(errHigh, errBuf, qk_err_::_Can_not_encode_method_name);
  else
    CallPut(errHigh, errBuf, qk_err_::_Unsupported_method_call);
  return false;
}

bool CCompiler::Call(DWORD instrumentId, void* context, DWORD methodId, qk_def::TValueArray arguments, DWORD count,
                     qk_def::TValue& result, DWORD errHigh, char* errBuf) {
  // Emptied first, because the generic failure below checks whether the receiver left a text of
  // its own.
  if (errBuf) errBuf[0] = '\0';
  qk_vinst::CInstrument* target =
      Administrator.GetInstrument(INT(instrumentId), static_cast<qk_vinst::CInstrument*>(context), true);
  if (!target) {
    CallPut(errHigh, errBuf, qk_err_::_QCLCallError);
    return false;
  }
  // The count travels as the receiver's call flags (an instrument's own
  // Call hands its flags in this place).
  const DWORD code = target->Invoke2(methodId, count, arguments, result, errHigh, errBuf);
  if (code == 0) return true;
  // The receiver's own text is kept here; the general one fills in only when it wrote none.
  if (code == qk_err::ecGenericInvokeFailure) {
    if (!errBuf || !errBuf[0]) CallPut(errHigh, errBuf, qk_err_::_QCLCallError);
    return false;
  }
  char text[kSignatureHigh + 1] = "";
  qk_err::GetErrorMessage(code, kSignatureHigh, text);
  // A code the platform has no text for (a remote call's status) is given
  // as the code itself: the line always says why.
  if (text[0] == '\0') std::snprintf(text, sizeof text, "0x%08X", unsigned(code));
  // Assigning the prefix replaces whatever the receiver wrote before the reason is appended. A
  // code 31 without a text ends as the prefix and 0x0000001F.
  CallPut(errHigh, errBuf, qk_err_::_QCLCallErrorPrefix);
  rtbase::StrAppend(errHigh, errBuf, kSignatureHigh, text);
  return false;
}

// Fills values[i] from parameters[i] in order and stops at the first failure, leaving the earlier
// slots filled. The indexes array may be null and is written only for data element parameters.
bool CCompiler::Eval(qk_def::TValueArray values, qk_expr::TParameterArray parameters, INT* indexes, DWORD count,
                     void* caller, void* procedure) {
  auto* instrument = static_cast<qk_vinst::CInstrument*>(caller);
  // Reports the failure and returns false, so a case can return its result directly. A runtime
  // report needs an instrument to name; without one it goes to the log.
  const auto failed = [&](bool runtime) {
    if (runtime && instrument)
      qk_main::RuntimeError(this, sizeof instrument->Name.Text - 1, instrument->Name.Text,
                            qk_err::High(qk_err_::_Error_evaluating_QCL_parameter),
                            qk_err_::_Error_evaluating_QCL_parameter);
    else
      qk_main::AddLogError(kLogError, qk_err::High(qk_err_::_Error_evaluating_QCL_parameter),
                           qk_err_::_Error_evaluating_QCL_parameter);
    return false;
  };
  for (DWORD i = 0; i < count; ++i) {
    qk_def::TValue& slot = values[i];
    qk_expr::TParameter& p = parameters[i];
    // The declared type must be in the slot before the switch, since take chooses between copying
    // and converting by it.
    qk_expr::SetValueType(&slot, p.ExpectedType, 0, nullptr);
    // A value of its own type, or converted into the declared one.
    const auto take = [&](const qk_def::TValue& v) {
      // An untyped slot takes over the type of the value; it is released and reset first so that
      // the copy starts from an empty value.
      if (slot.Type == 0 || slot.Type == qk_def::vtUnknown) {
        qk_def::DoneValue(&slot);
        slot = qk_def::TValue{};
        qk_def::CopyValue(&slot, v);
      } else {
        qk_expr::AssignValue(&slot, v);
      }
    };
    switch (p.Flag) {
      case qk_expr::pfConstant:
        take(p.Constant);
        break;
      case qk_expr::pfVarDataElement:
        qk_expr::SetValueVarDataElement(&slot, p.DataElement, p);
        break;
      case qk_expr::pfArray:
        qk_expr::SetValueArray(&slot, &p);
        break;
      case qk_expr::pfExpression: {
        qk_def::TValue v{};
        EvaluateExpression(p.Expression, qk_def::vtUnknown, v, caller, procedure);
        const bool ok = v.Type != qk_def::vtNotAValue;
        if (ok) take(v);
        // Released before the failure return, so both outcomes give up the temporary value.
        qk_def::DoneValue(&v);
        if (!ok) return failed(false);
        break;
      }
      case qk_expr::pfDataElement:
      case qk_expr::pfRefDataElement: {
        INT index = 0;
        if (p.IndexExpression) {
          qk_def::TValue v{};
          EvaluateExpression(p.IndexExpression, qk_def::vtLongReal, v, caller, procedure);
          if (v.Type != qk_def::vtLongReal) {
            qk_def::DoneValue(&v);
            return failed(true);
          }
          // An index beyond 32 bits names no element: the read refuses it.
          const double x = std::trunc(v.LongReal);
          // Limited before the cast, since converting a double outside the integer's range is
          // undefined in C++. So 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
          index = x < kLowestIndex ? INT(kLowestIndex) : x > kHighestIndex ? INT(kHighestIndex) : INT(x);
        }
        // Noted before the read, so the index is available even when the read fails.
        if (indexes) indexes[i] = index;
        qk_def::TValue v{};
        const bool read = p.DataElement && p.DataElement->GetValueIndex(v, index, p.Attribute, caller);
        const bool ok = read && v.Type != qk_def::vtNotAValue;
        if (ok) take(v);
        qk_def::DoneValue(&v);
        if (!ok) return failed(false);
        break;
      }
      // Other flags are no failure: the slot keeps just the type set above.
      default:
        break;
    }
  }
  return true;
}

bool CCompiler::EvalAndCall(DWORD instrumentId, DWORD methodId, qk_def::TValueArray values, void* parameters,
                            INT* indexes, DWORD count, qk_def::TValue& result, void* caller, void* procedure,
                            DWORD errHigh, char* errBuf) {
  if (errBuf) errBuf[0] = '\0';
  // Arguments are evaluated while the caller's frames are still on the stack; they come off only
  // afterwards.
  if (!Eval(values, static_cast<qk_expr::TParameterArray>(parameters), indexes, count, caller, procedure)) {
    CallPut(errHigh, errBuf, qk_err_::_Error_evaluating_QCL_parameter);
    return false;
  }
  // The callee runs with the caller's frames off the engine: the
  // procedure's (when it is the top one) and the caller instrument's.
  auto* instrument = static_cast<qk_vinst::CInstrument*>(caller);
  qk_expr::CStackFrame* frame = procedure ? &static_cast<qk_proc::CProcedure*>(procedure)->Frame : nullptr;
  // Popping takes off the top frame, so the procedure's is popped only when it is that one.
  const bool popFrame = frame && frame->Pushed && TopFrame() == frame;
  if (popFrame) PopStackFrame();
  const bool popCaller = instrument && instrument->StackDepth > 0;
  if (popCaller) instrument->PopStackFrame();
  const bool ok = Call(instrumentId, caller, methodId, values, count, result, errHigh, errBuf);
  // Frames return in reverse order, the instrument's below the procedure's, and also after a
  // failed call, because its result is only kept in ok until then.
  if (popCaller) instrument->PushStackFrame(false);
  if (popFrame) PushStackFrame(frame, false);
  return ok;
}

}  // namespace qk_comp
