// The PID regulator (class pid_regulator): a discrete regulator with a
// continuous output. At each activation in which regulation is active it
// evaluates the wish value w and the controlled value y, measures the time
// T since its previous step on the millisecond clock, optionally
// identifies a second-order model of the plant and retunes itself from it,
// computes the output by one of five laws, clamps it to the output
// section's range, calls the application's event procedures, writes the
// output element and activates its receivers. Without regulation it
// follows a manual expression or holds its output. On the save commands of
// the framework it writes the identified model to its parameter file,
// which a later compile of a regulator of the same type reads back.
//
// Ownership: the regulator owns its expressions and its receivers list.
// Threads: the GUI thread. Errors: section errors in the caller's buffer
// (ReadSelf false); procedure errors stop the application (RuntimeError
// with the regulator's name).
#pragma once

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "utilkit/list.h"
#include "vi_loop/pid_model.h"
#include "vi_loop/words.h"
#include "vi_loop0/regulator.h"

namespace vi_loop {

using qk::INT;

// The parameter file name's longest text.
inline constexpr DWORD kFileNameHigh = 259;
// GetInstrumentInfo: kind and index of the parameter file name.
inline constexpr DWORD kInfoFiles = 0;
inline constexpr DWORD kInfoParameterFile = 0;
inline constexpr DWORD kInfoCapacity = 260;
// The framework's command event and its save commands.
inline constexpr DWORD kCommandEvent = 0x4000;
inline constexpr DWORD cmSave = 1;
inline constexpr DWORD cmSaveAll = 800;
// The clock's milliseconds per second.
inline constexpr double kMsPerSecond = 1000.0;

// Procedures, ids 0 to 21.
enum : DWORD {
  prReset,
  prSetRegulatorType,
  prGetRegulatorType,
  prSetAdaptive,
  prGetAdaptive,
  prSetParameters2,
  prSetParameters3,
  prGetParameters2,
  prGetParameters3,
  prSetDerivationDelay,
  prGetDerivationDelay,
  prRunIdentification,
  prStopIdentification,
  prSetIdentification,
  prGetIdentification,
  prIsIdentificationRunning,
  prSetLastOutputValue,
  prSetOutputTrimming,
  prSetOutputRange,
  prSetForgetCoefficient,
  prGetForgetCoefficient,
  prDebug,
};
inline constexpr DWORD kPidProcedureCount = 22;
inline constexpr DWORD kListedPidProcedures = 19;
struct TPidProcedure {
  const char* Signature;
  const char* Parameters;
};
extern const TPidProcedure PidProcedures[kPidProcedureCount];
// The codes of SetRegulatorType (1 to 5) and of SetIdentification (1, 2).
inline constexpr DWORD kTypeCodes[kRegulatorTypeCount] = {rtClassical, rtTakahashi, rtClassicalDelay,
                                                          rtTakahashiDelay, rtVariable};
inline constexpr DWORD idLdFilter = 1;
inline constexpr DWORD idDifferenceFilter = 2;

class CPidRegulator : public vi_loop0::CRegulator {
 public:
  CPidRegulator();
  ~CPidRegulator() override;

  // --- Configuration ---------------------------------------------------------------------
  qk_expr::TExprTreeRecord* WishExpression = nullptr;
  qk_expr::TExprTreeRecord* ValueExpression = nullptr;
  qk_expr::TExprTreeRecord* ManualExpression = nullptr;
  qk_expr::TExprTreeRecord* Condition = nullptr;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputIndex = nullptr;
  BYTE Inverse = 0;
  vlist::CList Receivers;
  DWORD RegulatorType = rtClassical;
  BYTE Adaptive = 0;
  BYTE Refil = 0;
  DWORD AdaptiveConst = qk_vinst::kLiteralConst;
  DWORD RefilConst = qk_vinst::kLiteralConst;
  double Params[3] = {1.0, 1.0, 1.0};
  DWORD ParamConsts[3] = {qk_vinst::kLiteralConst, qk_vinst::kLiteralConst, qk_vinst::kLiteralConst};
  char FileName[kFileNameHigh + 1] = {};
  DWORD FileNameConst = qk_vinst::kLiteralConst;
  BYTE OutputTrimming = 1;

  // --- Working state ------------------------------------------------------------------------
  TPidModel Model;
  DWORD LastTick = 0;
  BYTE Active = 1;
  double LastOutput = 0.0;
  INT OnOutputId = -1;
  INT OnOutputChangeId = -1;

  // --- Operations --------------------------------------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void InitInstrument() override;
  bool NeedsTiming() override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;
  void RebuildDisplay(const view::TRect& rect) override;

  // Reset: the step clock restarts and the histories are cleared.
  void Reset();
  // Writes the parameter file when a name is set (false when it cannot
  // be created).
  bool SaveParameters();
  // Loads the parameter file when the name names an existing file of the
  // regulator's type.
  bool LoadParameters();

 private:
  void Clear();
  bool ReadParametersBlock(DWORD high, char* err);
  double Mirror(double v) const;
  // Calls an event procedure with v, which takes the argument's value after
  // the call; a failure is a runtime error.
  void CallOutputEvent(INT id, double& v);
};

// The class table's maker.
qk_vinst::CInstrument* MakePidRegulator();

}  // namespace vi_loop
