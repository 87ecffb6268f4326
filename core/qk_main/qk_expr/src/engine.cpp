// Construction and end of the expression engine's state.
#include "qk_expr/engine.h"

#include "qk_err/codes.h"
#include "qk_err/record.h"
#include "qk_expr/messages.h"
#include "qk_net/utc.h"
#include "rtbase/random.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"

namespace qk_expr {

// ExprMemInit, ValueMemInit and both locks come before Notifier and GlobalFrame are handed the
// engine pointer, so whatever they reach through it is already set up. GlobalFrame is pushed last
// and lies under every frame pushed later.
CExpressionEngine::CExpressionEngine() {
  StepJD = qk_def::GetCurrentJD();
  rtbase::Randomize();
  ExprMemInit();
  ValueMemInit();
  w32::InitializeCriticalSection(&EvaluateLock);
  w32::InitializeCriticalSection(&SecondLock);
  Notifier.Init(this);
  GlobalFrame.Init(itkGlobal, this);
  PushStackFrame(&GlobalFrame, false);
}

// The tree is disposed while the expression and value memory still exist. The loop runs to
// StringStackSize, not StringStackDepth: lowering the depth leaves strings in their slots for
// reuse, and stopping at the depth would leak them.
CExpressionEngine::~CExpressionEngine() {
  GlobalTree.DisposeTree();
  for (DWORD i = 0; i < StringStackSize; ++i) utilkit::DStrAssign(StringStack[i], nullptr);
  delete[] StringStack;
  StringStack = nullptr;
  StringStackSize = StringStackDepth = 0;
  ExprMemDone();
  ValueMemDone();
  w32::DeleteCriticalSection(&SecondLock);
  w32::DeleteCriticalSection(&EvaluateLock);
}

// StepJD and StepUniqueCounter are left alone here, so unique stamps go on counting after a
// disposal.
void CExpressionEngine::DisposeAllData() {
  Notifier.Done(true);
  GlobalFrame.DeallocateData();
  Flags &= ~efDataMode;
  ExpressionExceptions = 0;
  StepSequence = 0;
  EvaluateTime1 = 0;
  EvaluateTime2 = 0;
}

qk_def::CUTC CExpressionEngine::GetCurrentStepUTC() const {
  qk_def::CUTC t;
  t.JulianDate = StepJD;
  t.Sequence = StepSequence;
  return t;
}

// The counter is separate from StepSequence and advances with each call: starting at 7, two calls
// in one step give sequences 7 and 8 under the same date.
qk_def::CUTC CExpressionEngine::GetCurrentStepUniqueUTC() {
  qk_def::CUTC t;
  t.JulianDate = StepJD;
  t.Sequence = StepUniqueCounter++;
  return t;
}

namespace {

// The COM code of an operation that is not implemented.
constexpr DWORD kNotImplemented = 0x80004001u;

// N counts the terminating zero, so the high index passed is the terminator's: a two-character
// record has N = 3 and high = 2.
template <std::size_t N>
void Assign(DWORD high, char* buf, const char (&record)[N]) {
  rtbase::StrAssign(high, buf, DWORD(N - 1), record);
}

}  // namespace

CDataElement* CExpressionEngine::IdentifyDataElement(DWORD errHigh, char* errBuf, DWORD, const char*, DWORD&) {
  Assign(errHigh, errBuf, qk_expr_::_Abstract_IdentifyDataElement);
  return nullptr;
}

bool CExpressionEngine::HaveBackup() { return false; }

// Without a linked kernel no step can be under way; the null test has to come first.
bool CExpressionEngine::StepUnderWay() { return Links.Kernel != nullptr && Links.Kernel->StepUnderWay(); }

DWORD CExpressionEngine::RemapInstrument(DWORD, DWORD, const char*, bool, void*, DWORD, const char*, DWORD&) {
  return qk_err::ecInternalRemapInstrument;
}

bool CExpressionEngine::GetInstrumentName(DWORD, TStr63_&) { return false; }

bool CExpressionEngine::IsInstrumentExternal(DWORD) { return false; }

DWORD CExpressionEngine::RegisterCalledMethod(DWORD, DWORD, const char*) { return kNotImplemented; }

// The output parameters stay unwritten, so a caller has only the false result and the text in
// errBuf to go by.
bool CExpressionEngine::RemapMethod(DWORD, void*, DWORD, const char*, const DWORD*, DWORD, DWORD&, bool, DWORD&,
                                    DWORD, char*, DWORD errHigh, char* errBuf) {
  Assign(errHigh, errBuf, qk_expr_::_Internal_RemapMethod);
  return false;
}

bool CExpressionEngine::Call(DWORD, void*, DWORD, qk_def::TValueArray, DWORD, qk_def::TValue&, DWORD errHigh,
                             char* errBuf) {
  Assign(errHigh, errBuf, qk_expr_::_Internal_Call);
  return false;
}

// CEvaluator::Call takes this false as a failed call: it logs errBuf and ends the evaluation.
bool CExpressionEngine::EvalAndCall(DWORD, DWORD, qk_def::TValueArray, void*, INT*, DWORD, qk_def::TValue&, void*,
                                    void*, DWORD errHigh, char* errBuf) {
  Assign(errHigh, errBuf, qk_expr_::_Internal_Call);
  return false;
}

void CExpressionEngine::AddCompileError2(INT, DWORD, DWORD, const char*, DWORD, const char*) {}

}  // namespace qk_expr
