// The integrators: non-visual instruments that integrate a differential
// equation given as an expression of the application and write the
// integral to a data element. time_integrator integrates over real time
// (the independent variable advances by 0.01 times the time multiplicator
// per elapsed 10 ms, and is written to the time variable the expression
// reads); integrator integrates over an independent variable read from a
// data element, in steps of the integration step. Both solve with the
// fourth-order Runge-Kutta method of vi_arithe. One activation makes at
// most the steps of 10 s (kMaxActivationSteps) and leaves the rest to the
// next activations.
//
// Ownership: each owns its expressions and its solver. Threads: the GUI
// thread. Errors: section errors in the caller's buffer (ReadSelf false);
// an expression that gives no long real contributes 0.
#pragma once

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "qk_vinst/instrument.h"
#include "vi_arithe/runge_kutta.h"

namespace vi_arith {

using qk::DWORD;
using qk::INT;

// The clock's unit of the time integrator (ms) and its step per unit.
inline constexpr DWORD kClockUnitMs = 10;
inline constexpr double kTimeStep = 0.01;
// The most steps one activation makes: 10 s of the time integrator's
// clock.
inline constexpr DWORD kMaxActivationSteps = 1000;
inline constexpr double kDefaultStepFactor = 1.0;

// The instruments' option bits and offered events (OnActivate alone).
inline constexpr DWORD kIntegratorOptions = qk_vinst::ioSequencer | qk_vinst::ioInvisible | qk_vinst::ioNoAccess;
inline constexpr DWORD kIntegratorEvents = 1;

// Procedures.
enum : DWORD { prReset, prGetIntegrationTime };
inline constexpr DWORD kTimeProcedureCount = 2;
inline constexpr DWORD kIntegratorProcedureCount = 1;

class CIntegratorBase;

// The solver whose derivative is its instrument's.
class CInstrumentSolver : public vi_arithe::CRungeKuttaSolver {
 public:
  double Derivative(DWORD tag, double x, double y) override;
};

// What the two classes share: the entries, the run initialisation, the
// derivative and the procedures.
class CIntegratorBase : public qk_vinst::CInstrument {
 public:
  explicit CIntegratorBase(bool time);
  ~CIntegratorBase() override;

  qk_expr::TExprTreeRecord* Equation = nullptr;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputIndex = nullptr;
  qk_expr::TDELongHandle Variable = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* VariableIndex = nullptr;
  double StepFactor = kDefaultStepFactor;
  DWORD StepFactorConst = qk_vinst::kLiteralConst;
  CInstrumentSolver Solver;
  // time_integrator: the clock of the last step in units of 10 ms.
  DWORD LastClock = 0;

  void InitInstrument() override;
  bool NeedsTiming() override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;

  // The derivative at a stage: x is written to the independent variable,
  // then the equation is evaluated. The stage's y is not written: an
  // equation that reads the output element sees the value written at the
  // end of the previous activation (or the one read at Initialize).
  double Derivative(double x);
  // Takes x0 and y0 from the elements and restarts the solver.
  void Restart();

 protected:
  double ReadElement(const qk_expr::TDELongHandle& element, qk_expr::TExprTreeRecord* index);
  void WriteElement(const qk_expr::TDELongHandle& element, qk_expr::TExprTreeRecord* index, double v);
  bool time_;

 private:
  void Clear();
};

class CTimeIntegrator : public CIntegratorBase {
 public:
  CTimeIntegrator() : CIntegratorBase(true) {}
  void Action(DWORD reasons) override;
};

class CIntegrator : public CIntegratorBase {
 public:
  CIntegrator() : CIntegratorBase(false) {}
  void Action(DWORD reasons) override;
};

// The number of steps of size h that reach distance d (h/2 rounds): 0
// for a distance that is not a number, saturated at the step bound.
DWORD StepsToReach(double d, double h);

qk_vinst::CInstrument* MakeIntegrator();
qk_vinst::CInstrument* MakeTimeIntegrator();

}  // namespace vi_arith
