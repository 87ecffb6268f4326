// The calls of the httpd instrument's lists (vi_websrv/httpd.h): bound to
// their procedures after compilation and run on the GUI thread.
#include <memory>

#include "qk_comp/compiler.h"
#include "qk_comp/instrument_messages.h"
#include "qk_err/messages.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/methods.h"
#include "qk_expr/signature.h"
#include "qk_expr/tree.h"
#include "rtbase/str.h"
#include "vi_websrv/httpd.h"

namespace vi_websrv {

namespace {

// The words of a call node: receiver, method (the name block until bound),
// argument count (and the arguments' array in the fifth word), result type.
constexpr int kCallReceiver = 1;
constexpr int kCallMethod = 2;
constexpr int kCallCount = 4;
constexpr int kCallResult = 6;
// Index into W, where the slot holds a pointer. It is a separate numbering from the one
// qk_expr::Word takes: the argument count is Word 4, while W[4] is the pointer to the arguments.
constexpr std::size_t kNameSlot = 2;
constexpr std::size_t kArgumentsSlot = 4;
// The result type that lets the compiler try every form of the call.
constexpr DWORD kAnyForm = qk_def::vtUnknown;

qk_expr::TParameterArray Arguments(qk_expr::TExprTreeRecord* call) {
  return reinterpret_cast<qk_expr::TParameterArray>(call->W[kArgumentsSlot]);
}

void Say(DWORD high, char* err, const char* text, DWORD textHigh) { rtbase::StrAssign(high, err, textHigh, text); }

}  // namespace

// Binds the lists' calls after the base class has done its own remapping, and only in a run build.
// A call that fails is reported at its own source offset and the loops go on, so one compilation
// can report several bad calls.
void CHttpd::RemapRPC() {
  CInstrument::RemapRPC();
  if (PCompiler == nullptr || !(PCompiler->Flags & qk_comp::kModeRunBuild)) return;
  const auto bind = [&](qk_expr::TExprTreeRecord* call) {
    char err[qk_vinst::kErrorTextHigh + 1] = "";
    // An item without a call is skipped here, because BindCall treats a null call as an internal
    // error.
    if (call != nullptr && !BindCall(call, sizeof err - 1, err))
      AddCompileError(INT(call->SourceOffset), rtbase::StrLength(sizeof err - 1, err), err);
  };
  for (TCallItem& c : Calls) bind(c.Call);
  for (TPageItem& p : Pages) bind(p.Call);
  for (TFormCallItem& c : FormCalls) bind(c.Call);
}

// Turns the method name in the node into a method number, using the argument types to choose the
// form. Returns false with the reason in err.
bool CHttpd::BindCall(qk_expr::TExprTreeRecord* call, DWORD errHigh, char* err) {
  if (PCompiler == nullptr || call == nullptr || call->Kind != qk_expr::etCall) {
    Say(errHigh, err, qk_comp_::_Internal_error_RemapMethod, qk_err::High(qk_comp_::_Internal_error_RemapMethod));
    return false;
  }
  const auto* name = reinterpret_cast<const char*>(call->W[kNameSlot]);
  if (name == nullptr) return true;  // bound before
  const DWORD count = qk_expr::Word(call, kCallCount);
  DWORD* types = nullptr;
  if (!PCompiler->CreateCallTypesArray(errHigh, err, true, this, count, Arguments(call), types)) return false;
  // Frees the type array on every path out, including a failed RemapMethod.
  std::unique_ptr<DWORD[]> owned(types);
  DWORD form = kAnyForm;
  DWORD method = qk_vinst::kNoMethod;
  char signature[kSignatureHigh + 1] = "";
  // On failure the name stays in its slot, so the call still counts as unbound and RunCall refuses
  // it.
  if (!RemapMethod(errHigh, err, qk_expr::Word(call, kCallReceiver), rtbase::StrLength(qk_expr::kProcNameBlock - 1, name),
                   name, types, count, form, true, method, kSignatureHigh, signature))
    return false;
  delete[] name;
  // The empty slot marks the call as bound: a second BindCall returns true at once instead of
  // freeing the name again.
  call->W[kNameSlot] = 0;
  qk_expr::SetWord(call, kCallResult, form);
  qk_expr::SetWord(call, kCallMethod, method);
  INT offset = 0;
  // The arguments are matched to the signature RemapMethod filled in; with a count of 0 there is
  // nothing to match.
  return count == 0 || qk_expr::UpdateParameterArray(errHigh, err, offset, Arguments(call), count, kSignatureHigh, signature);
}

// Needs a call that BindCall has bound; one that still holds its name gives the call error.
bool CHttpd::RunCall(qk_expr::TExprTreeRecord* call, DWORD errHigh, char* err) {
  if (PCompiler == nullptr || call == nullptr || call->Kind != qk_expr::etCall || call->W[kNameSlot] != 0) {
    Say(errHigh, err, qk_err_::_QCLCallError, qk_err::High(qk_err_::_QCLCallError));
    return false;
  }
  const DWORD count = qk_expr::Word(call, kCallCount);
  // Zeroed at the start, since all count values are released below even when EvalAndCall fails
  // part way.
  std::unique_ptr<qk_def::TValue[]> values(new qk_def::TValue[count + 1]());
  std::unique_ptr<INT[]> indexes(new INT[count + 1]());
  qk_def::TValue result{};
  const bool ok = PCompiler->EvalAndCall(qk_expr::Word(call, kCallReceiver), qk_expr::Word(call, kCallMethod),
                                         values.get(), Arguments(call), indexes.get(), count, result, this, nullptr,
                                         errHigh, err);
  for (DWORD i = 0; i < count; ++i) qk_def::DoneValue(&values[i]);
  // The call's result is dropped; callers learn only whether it succeeded.
  qk_def::DoneValue(&result);
  return ok;
}

}  // namespace vi_websrv
