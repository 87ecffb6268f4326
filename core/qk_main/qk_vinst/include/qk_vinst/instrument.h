// The instrument base as the core sees it: a node view of the framework
// that compiled expressions are evaluated for and whose procedures the
// engine calls. Every instrument library builds on this class; its
// operations are pure virtual until the instrument base proper overrides
// them.
//
// Ownership: instruments belong to their owner view and the compiler that
// made them. Threads: GUI thread only. Errors: operations answer false with
// a Czech text in the caller's buffer.
#pragma once

#include "qk/types.h"
#include "qk_expr/idtree.h"
#include "qk_net/value.h"
#include "views/vview.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
struct TExprTreeRecord;
}

namespace qk_vinst {

using qk::DWORD;

// Option bit: writes made by the instrument count as write source 2 (else 4).
inline constexpr DWORD kOptionWriteSource2 = 1u << 7;

class CInstrument : public view::CNodeView {
 public:
  qk_expr::TStr63_ Name{};                 // the instrument's name in the application
  qk_comp::CCompiler* PEngine = nullptr;   // the compiler (engine) it was made by
  DWORD Options = 0;

  // Evaluates a compiled expression for this instrument; a result of type 1
  // (not a value) is reported as a run-time error.
  virtual void EvaluateExpression(qk_expr::TExprTreeRecord* tree, DWORD type, qk_def::TValue& value) = 0;
  // Runs a procedure of the instrument.
  virtual bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                      char* errText) = 0;
  // The method id of a procedure or built-in method matching the call
  // signature, and its declared signature.
  virtual DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                            char* declared) = 0;
  // Brackets of a notification run (the history merger, the scheduler).
  virtual void StartDENotifying(DWORD kind, bool flag, void* data) = 0;
  virtual void DENotified(DWORD kind) = 0;
  // Driven by its own timer (view flags bit 9 with timing bit 0): data
  // changes do not activate it.
  virtual bool IsDrivenByOwnTimer() const { return false; }
  // The signature ("name#types") of one of the instrument's procedures;
  // false when the procedure is not the instrument's.
  virtual bool GetProcedureSignature(void* procedure, DWORD high, char* signature) {
    (void)procedure;
    (void)high;
    (void)signature;
    return false;
  }
};

}  // namespace qk_vinst
