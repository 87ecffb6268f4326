// The integrators (vi_arith/integrators.h): reset, reading, run
// initialisation, the derivative, both activations, the procedures and
// the description.
#include "vi_arith/integrators.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_keyw/keywords.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "views/vtape.h"

namespace vi_arith {

using namespace qk::literals;

namespace {

// Reads the two integrators' properties, runs their solver and answers their procedures. ReadSelf
// fills the references, the expressions and the step factor; Initialize then calls Restart, which
// seeds Solver from the data elements. An activation works out how many steps are due and calls
// Solver.Steps, which comes back through CInstrumentSolver::Derivative to the owner's Derivative
// for each stage; State.Y then goes to Output. The time_ flag picks the property words, the step
// size and the number of procedures.
constexpr DWORD kWordHigh = 63;
constexpr char kwDIFFERENTIAL_EQUATION[] = "differential_equation";
constexpr char kwTIME_VARIABLE_NAME[] = "time_variable_name";
constexpr char kwDX_VARIABLE_NAME[] = "dX_variable_name";
constexpr char kwTIME_MULTIPLICATOR[] = "time_multiplicator";
constexpr char kwINTEGRATION_STEP[] = "integration_step";
const char* const kHintTimeVariable = "Jméno časové proměnné použité v diferenciální rovnici"_cz;
const char* const kHintDxVariable =
    "Jméno nezávislé proměnné, použité v diferenciální rovnici, podle které se integruje"_cz;
const char* const kHintEquation = "Výraz s řešenou diferenciální rovnicí"_cz;
const char* const kHintTimeMultiplicator = "Násobící faktor času"_cz;
const char* const kHintIntegrationStep = "Přírůstek integrační proměnné"_cz;
const char* const kHintOutput = "Jméno výstupního datového elementu"_cz;
constexpr std::uint64_t kElementAttributes = 0;

struct TProcedure {
  const char* Signature;
  const char* Parameters;
};
// The row index is the method id that GetIdOfName returns and Invoke switches on, so the rows must
// keep the order of prReset and prGetIntegrationTime. The integrator uses only the first row, so a
// procedure for both classes has to stand before the time-only one.
const TProcedure kProcedures[kTimeProcedureCount] = {{"Reset#", ""}, {"GetIntegrationTime#&R", "Time"}};

DWORD High(const char* s) {
  const std::size_t n = std::strlen(s);
  return n != 0 ? DWORD(n - 1) : 0;
}

DWORD ClockNow() { return rtbase::TickCount() / kClockUnitMs; }

}  // namespace

DWORD StepsToReach(double d, double h) {
  // Adding half a step before truncating rounds to the nearest count: with h 0.25, a distance of
  // 0.9 gives trunc(4.1) = 4 and 0.8 gives trunc(3.7) = 3.
  const double n = std::trunc((h / 2.0 + d) / h);
  // The negated test catches a NaN quotient as well as a negative one. The bound below is compared
  // as a double, because converting a value outside the range of DWORD is undefined.
  if (!(n >= 0.0)) return 0;
  return n >= double(kMaxActivationSteps) ? kMaxActivationSteps : DWORD(n);
}

double CInstrumentSolver::Derivative(DWORD tag, double x, double y) {
  (void)tag;
  (void)y;
  // Owner is a void pointer, so the cast must name the very type Restart stored, CIntegratorBase.
  // y is dropped: stages two and three share the same x, so for an equation that depends on x
  // alone they agree and a step comes to Simpson's rule.
  auto* owner = static_cast<CIntegratorBase*>(Owner);
  return owner != nullptr ? owner->Derivative(x) : 0.0;
}

CIntegratorBase::CIntegratorBase(bool time) : time_(time) {
  InstrumentOptions |= kIntegratorOptions;
  SystemEvents = kIntegratorEvents;
}

CIntegratorBase::~CIntegratorBase() { Clear(); }

void CIntegratorBase::Clear() {
  for (qk_expr::TExprTreeRecord** e : {&Equation, &OutputIndex, &VariableIndex})
    if (*e != nullptr) FreeExpression(*e);
}

void CIntegratorBase::InitInstrument() {
  Clear();
  Output = Variable = qk_expr::kEmptyReference;
  StepFactor = kDefaultStepFactor;
  StepFactorConst = qk_vinst::kLiteralConst;
}

bool CIntegratorBase::NeedsTiming() { return Equation != nullptr && Output != qk_expr::kEmptyReference; }

double CIntegratorBase::ReadElement(const qk_expr::TDELongHandle& element, qk_expr::TExprTreeRecord* index) {
  // A property left out keeps the empty reference and reads as 0, which lets Restart take x0 and
  // y0 without a check of its own.
  if (element == qk_expr::kEmptyReference) return 0.0;
  qk_def::TValue v{};
  GetDataElement(element, index, &v);
  const double x = qk_expr::ValueToLongReal(v);
  qk_def::DoneValue(&v);
  return x;
}

void CIntegratorBase::WriteElement(const qk_expr::TDELongHandle& element, qk_expr::TExprTreeRecord* index, double v) {
  if (element == qk_expr::kEmptyReference) return;
  qk_def::TValue value{};
  qk_def::SetValueLongReal(&value, v);
  SetDataElement(element, index, value);
  qk_def::DoneValue(&value);
}

void CIntegratorBase::Restart() {
  const double x0 = ReadElement(Variable, VariableIndex);
  // y0 is the output element's present value, not 0, so Reset goes on from whatever the element
  // holds.
  const double y0 = ReadElement(Output, OutputIndex);
  Solver.Owner = this;
  // The time integrator's variable advances by 0.01 times the
  // multiplicator per 10 ms; a step that is not positive integrates
  // nothing.
  Solver.Initialize(vi_arithe::kRungeKutta4, time_ ? kTimeStep * StepFactor : StepFactor, x0, y0);
  if (time_) LastClock = ClockNow();
}

bool CIntegratorBase::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  Restart();
  return true;
}

double CIntegratorBase::Derivative(double x) {
  if (Equation == nullptr) return 0.0;
  // The equation finds x through this element, so the write has to come first. A step from x = 2
  // with h = 0.1 writes 2, 2.05, 2.05 and 2.1, and so leaves the element at the end of the step.
  WriteElement(Variable, VariableIndex, x);
  qk_def::TValue v{};
  EvaluateExpression(Equation, qk_def::vtLongReal, v);
  const double d = v.Type == qk_def::vtLongReal ? v.LongReal : 0.0;
  qk_def::DoneValue(&v);
  return d;
}

void CTimeIntegrator::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (Output == qk_expr::kEmptyReference || Variable == qk_expr::kEmptyReference) return;
  const DWORD now = ClockNow();
  const INT elapsed = INT(now - LastClock);
  if (elapsed < 1) return;
  // A long pause is made up over several activations.
  const DWORD steps = std::min(DWORD(elapsed), kMaxActivationSteps);
  Solver.Steps(steps);
  WriteElement(Output, OutputIndex, Solver.State.Y);
  // Advances by the steps made, not to now, so the rest stays due: 2500 units elapsed make 1000
  // steps and leave 1500 for later activations.
  LastClock += steps;
}

void CIntegrator::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (Output == qk_expr::kEmptyReference || Variable == qk_expr::kEmptyReference || !Solver.Usable()) return;
  // The target lies one step ahead of the element's value. Just after Restart, with the element
  // unchanged, State.X equals that value, so a step of 0.1 gives a d of about 0.1 and one step is
  // made.
  const double target = ReadElement(Variable, VariableIndex) + StepFactor;
  const double d = target - Solver.State.X;
  // The variable lies more than one step behind State.X. The output shows 0 but the solver's state
  // is kept, so integration resumes from State.X once the target passes it, with no restart.
  if (d < 0.0) {
    WriteElement(Output, OutputIndex, 0.0);
    return;
  }
  // At d = 0 no step is due and the line below writes the Y already reached. Steps moves State.X,
  // so a distance cut off at the bound is finished by later activations.
  if (d > 0.0) Solver.Steps(StepsToReach(d, Solver.H));
  WriteElement(Output, OutputIndex, Solver.State.Y);
}

// --- Reading -----------------------------------------------------------------------------------

bool CIntegratorBase::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  const char* variableWord = time_ ? kwTIME_VARIABLE_NAME : kwDX_VARIABLE_NAME;
  const char* factorWord = time_ ? kwTIME_MULTIPLICATOR : kwINTEGRATION_STEP;
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) {
      // A failed read ends the loop as a success only when the compiler has reached the protected
      // end; otherwise it is an error.
      if (PCompiler == nullptr || !PCompiler->ProtectedEndReached) return false;
      break;
    }
    if (t.Kind != vtape::tkIdentifier) {
      // Tokens that are no identifiers are passed over.
      if (!ReadToken(high, err, t, false)) return false;
      continue;
    }
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) return false;
    const std::string_view w(word);
    DWORD id = 0;
    bool ok = true;
    if (IsSystemKeyword(kWordHigh, word, id)) {
      ok = ReadSystemKeyword(high, err, id);
    } else if (w == variableWord) {
      // Write access is needed because Derivative stores each stage's x in this element.
      ok = ReadEquDataElement(high, err, Variable, VariableIndex, qk_def::vtLongReal, qk_vinst::kAccessWrite);
    } else if (w == kwDIFFERENTIAL_EQUATION) {
      // A repeated equation property replaces the earlier one, whose tree is owned here and must
      // be freed first.
      if (Equation != nullptr) FreeExpression(Equation);
      ok = ReadEquExpression(high, err, Equation, qk_def::vtLongReal);
    } else if (w == factorWord) {
      ok = ReadEqu(high, err) && ReadReal(high, err, true, StepFactor, StepFactorConst) && ReadSemicolon(high, err);
    } else if (w == qk_keyw::kwOUTPUT) {
      ok = ReadEquDataElement(high, err, Output, OutputIndex, qk_def::vtLongReal, qk_vinst::kAccessWrite);
    } else {
      rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
      return false;
    }
    if (!ok) return false;
  }
  return true;
}

// --- Procedures --------------------------------------------------------------------------------

DWORD CIntegratorBase::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                                   char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  // The count hides GetIntegrationTime from the integrator, and Invoke refuses the id again for a
  // caller that passes it directly.
  const DWORD count = time_ ? kTimeProcedureCount : kIntegratorProcedureCount;
  for (DWORD p = 0; p < count; ++p) {
    const char* own = kProcedures[p].Signature;
    if (!qk_expr::Match2(High(own), own, nameHigh, signature, strict)) continue;
    if (declared != nullptr) rtbase::StrAssign(sigHigh, declared, High(own), own);
    return p;
  }
  return qk_vinst::kNoMethod;
}

bool CIntegratorBase::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                             char* errText) {
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  switch (methodId & 0xFFFF) {
    case prReset:
      Restart();
      return true;
    case prGetIntegrationTime:
      // The time goes out through the first argument, not through result: with LastClock 500 and a
      // tick count of 5037 it is 37.
      if (!time_ || arguments == nullptr) return false;
      // Milliseconds since the last step.
      qk_expr::AssignValueLongRealEx(&arguments[0], double(DWORD(rtbase::TickCount() - LastClock * kClockUnitMs)),
                                     this);
      return true;
    default:
      return false;
  }
}

// --- Description -------------------------------------------------------------------------------

void CIntegratorBase::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  (void)part;
  if (e == nullptr) return;
  // These words must match the ones ReadSelf compares with, or a described property could not be
  // read back.
  const char* variableWord = time_ ? kwTIME_VARIABLE_NAME : kwDX_VARIABLE_NAME;
  const char* variableHint = time_ ? kHintTimeVariable : kHintDxVariable;
  const char* factorWord = time_ ? kwTIME_MULTIPLICATOR : kwINTEGRATION_STEP;
  const char* factorHint = time_ ? kHintTimeMultiplicator : kHintIntegrationStep;
  DescribeKeywordEquDataElement(e, High(variableWord), variableWord, High(variableHint), variableHint, Variable,
                                VariableIndex, kElementAttributes);
  DescribeKeywordEquExpression(e, High(kwDIFFERENTIAL_EQUATION), kwDIFFERENTIAL_EQUATION, High(kHintEquation),
                               kHintEquation, Equation);
  DescribeKeywordEquReal(e, High(factorWord), factorWord, High(factorHint), factorHint,
                         StepFactor != kDefaultStepFactor, StepFactor, StepFactorConst);
  DescribeKeywordEquDataElement(e, High(qk_keyw::kwOUTPUT), qk_keyw::kwOUTPUT, High(kHintOutput), kHintOutput, Output,
                                OutputIndex, kElementAttributes);
}

void CIntegratorBase::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  if (!(flags & qk_vinst::dpMethods)) return;
  const DWORD count = time_ ? kTimeProcedureCount : kIntegratorProcedureCount;
  for (DWORD p = 0; p < count; ++p)
    e->Signature(true, qk_desc::pekMethod, High(kProcedures[p].Signature), kProcedures[p].Signature,
                 High(kProcedures[p].Parameters), kProcedures[p].Parameters);
}

qk_vinst::CInstrument* MakeIntegrator() { return new CIntegrator; }
qk_vinst::CInstrument* MakeTimeIntegrator() { return new CTimeIntegrator; }

}  // namespace vi_arith
