// The regulators with discrete outputs: boolean_regulator, a two-state
// regulator with a hysteresis band around the wish value driving one
// boolean output, and step_regulator, a three-state regulator that gives
// increase and decrease pulses on two boolean outputs, at most one pulse
// in inactive_hit + 1 steps. Both show wish value, controlled value and
// output in the base's sections; the output section's scale is fixed by
// the class (0 to 1, or -1 to 1).
//
// Ownership: each owns its expressions and receivers list. Threads: the
// GUI thread. Errors: section errors in the caller's buffer (ReadSelf
// false); a failing event procedure stops the application (RuntimeError
// with the regulator's name).
#pragma once

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "utilkit/list.h"
#include "vi_loop0/regulator.h"

namespace vi_loop {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The output sections' fixed scales.
inline constexpr vi_loop0::TSectionScale kBooleanScale{0.0, 1.0, 0.0, 1.0};
inline constexpr vi_loop0::TSectionScale kStepScale{-1.0, 1.0, -1.0, 1.0};
inline constexpr INT kDefaultInactiveHit = 5;

// Procedures: 0 to 3 of both classes, 4 and 5 of the step regulator.
enum : DWORD {
  prSetDivergenceMinus,
  prGetDivergenceMinus,
  prSetDivergencePlus,
  prGetDivergencePlus,
  prSetInactiveHit,
  prGetInactiveHit,
};
inline constexpr DWORD kBooleanProcedureCount = 4;
inline constexpr DWORD kStepProcedureCount = 6;

// What the two share: the section's common entries, the band, the
// inputs of a step, the event procedures and the receivers.
class CDiscreteRegulator : public vi_loop0::CRegulator {
 public:
  explicit CDiscreteRegulator(bool step);
  ~CDiscreteRegulator() override;

  qk_expr::TExprTreeRecord* WishExpression = nullptr;
  qk_expr::TExprTreeRecord* ValueExpression = nullptr;
  qk_expr::TExprTreeRecord* Condition = nullptr;
  double DivergencePlus = 0.0;
  DWORD DivergencePlusConst = qk_vinst::kLiteralConst;
  double DivergenceMinus = 0.0;
  DWORD DivergenceMinusConst = qk_vinst::kLiteralConst;
  BYTE Inverse = 0;
  vlist::CList Receivers;
  INT OnOutputId = -1;
  INT OnOutputChangeId = -1;
  double LastOutput = 0.0;

  void Done() override;
  void InitInstrument() override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  void RebuildDisplay(const view::TRect& rect) override;

 protected:
  // The class's own part of a step (condition true or false), of the
  // section (known: the word was the class's), of the description and
  // of NeedsTiming.
  virtual double Decide(bool regulating, double w, double y) = 0;
  virtual void Deliver(double o) = 0;
  virtual bool ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) = 0;
  virtual void DescribeOutputs(qk_desc::CPropertiesEnumerator* e) = 0;
  virtual bool HasOutputElement() const = 0;
  // The output after an event procedure of the class's arguments.
  double CallOutputEvent(INT id, double o);

  bool step_;

 private:
  void Clear();
  void ForceOutputScale();
};

class CBooleanRegulator : public CDiscreteRegulator {
 public:
  CBooleanRegulator();

  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputIndex = nullptr;
  // The last decision lay above the band.
  BYTE Above = 1;

  void InitInstrument() override;

 protected:
  double Decide(bool regulating, double w, double y) override;
  void Deliver(double o) override;
  bool ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) override;
  void DescribeOutputs(qk_desc::CPropertiesEnumerator* e) override;
  bool HasOutputElement() const override;
};

class CStepRegulator : public CDiscreteRegulator {
 public:
  CStepRegulator();

  qk_expr::TDELongHandle OutputPlus = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputPlusIndex = nullptr;
  qk_expr::TDELongHandle OutputMinus = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputMinusIndex = nullptr;
  INT InactiveHit = kDefaultInactiveHit;
  DWORD InactiveHitConst = qk_vinst::kLiteralConst;
  INT Counter = 0;

  void InitInstrument() override;

 protected:
  double Decide(bool regulating, double w, double y) override;
  void Deliver(double o) override;
  bool ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) override;
  void DescribeOutputs(qk_desc::CPropertiesEnumerator* e) override;
  bool HasOutputElement() const override;
};

// The class table's makers.
qk_vinst::CInstrument* MakeBooleanRegulator();
qk_vinst::CInstrument* MakeStepRegulator();

}  // namespace vi_loop
