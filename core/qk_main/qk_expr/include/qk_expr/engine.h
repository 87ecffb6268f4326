// The expression engine: owner of the identifiers of one application and
// of everything that turns source text into values. This header declares
// its state; the parser, the trees, evaluation and memory grow on it.
//
// Ownership: the engine owns its global identifier tree and the elements in
// it. Threads: the engine lives on the GUI thread; EvaluateLock is held for
// a whole evaluation and is the one lock other threads take to reach the
// data it guards. Errors: operations that can fail answer false with one
// Czech message in the caller's buffer.
#pragma once

#include "qk/types.h"
#include "qk_expr/idtree.h"
#include "views/view.h"
#include "w32/sync.h"

namespace qk_expr {

class CSourceTextBuffer;
class CDataElement;

// Mode bits of Flags set at construction.
inline constexpr DWORD kEngineInitialFlags = 0x400000;

class CExpressionEngine : public view::CEventHandler {
 public:
  CExpressionEngine();
  ~CExpressionEngine() override;

  DWORD Flags = kEngineInitialFlags;
  CSourceTextBuffer* PSourceText = nullptr;  // set by the compiler
  DWORD EvaluateError = 0;
  CIdTree GlobalTree;                        // the application's global identifiers
  w32::CRITICAL_SECTION EvaluateLock{};
  DWORD StepSequence = 0;
  double StepJD = 0;
  DWORD StepUniqueCounter = 0;
  w32::CRITICAL_SECTION SecondLock{};
  DWORD DataError = 0;
  CDataElement* PThisElement = nullptr;      // what "this" names while an element reads its text
  void* PEvaluateException = nullptr;        // the evaluation under way, null outside one
  DWORD ExpressionExceptions = 0;
  qk::ULONGLONG EvaluateTime1 = 0;
  qk::ULONGLONG EvaluateTime2 = 0;
};

}  // namespace qk_expr
