// Construction and end of the expression engine's state.
#include "qk_expr/engine.h"

#include "qk_net/utc.h"

namespace qk_expr {

CExpressionEngine::CExpressionEngine() {
  w32::InitializeCriticalSection(&EvaluateLock);
  w32::InitializeCriticalSection(&SecondLock);
  StepJD = qk_def::GetCurrentJD();
}

CExpressionEngine::~CExpressionEngine() {
  GlobalTree.DisposeTree();
  w32::DeleteCriticalSection(&SecondLock);
  w32::DeleteCriticalSection(&EvaluateLock);
}

}  // namespace qk_expr
