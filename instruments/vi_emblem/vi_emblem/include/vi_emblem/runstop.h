// What the four run/stop symbols share (engine, knee, pipe, valve): a
// boolean output from the "expression" entry or from the element form
// (element = expression, whose boolean element then receives every new
// output), evaluated on every activation; the event procedure
// "OnOutput#l" called with each output; the base's boolean value methods
// ("SetValue#l", "SetValue#ll", "SetValue#llll", "GetValue##l"); the
// output state and the state last painted; the appearance word "mode";
// and, beside the colour procedures of the skeleton, the class's own
// procedures (the engine's turning, the pipe's direction).
//
// A class gives its reaction to a new output (React) and its painting;
// PaintStart is the common start of every PaintView.
//
// Ownership: the symbol owns its compiled expressions (ResetDefaults frees
// them). Threads: the GUI thread. Errors: a failing OnOutput stops the
// application (qk_main::RuntimeError); a result that is not boolean
// changes nothing; source errors as the skeleton's.
#pragma once

#include <cstdint>

#include "qk_expr/reference.h"
#include "vi_emblem/symbol.h"

namespace vi_emblem {

// Settings of the constructors.
inline constexpr DWORD kRunStopMethods = 0x2B95;
inline constexpr DWORD kNoOutputEvent = 0xFFFFFFFF;
// The description's attribute word of the output entry.
inline constexpr std::uint64_t kOutputAttributes = 0x170010;
// The colour of a symbol painted on an opaque background.
inline constexpr DWORD kRunStopBackground = 0x00BFBFBF;

extern const char kOutputEventSignature[];  // "OnOutput#l"
extern const char kOutputEventParameters[];  // "Output"

// The seven colours of knee and pipe, in set order.
inline constexpr DWORD rcBorderInk = 0;
inline constexpr DWORD rcRun = 1;
inline constexpr DWORD rcStop = 2;
inline constexpr DWORD rcRunTopShadow = 3;
inline constexpr DWORD rcRunBottomShadow = 4;
inline constexpr DWORD rcStopTopShadow = 5;
inline constexpr DWORD rcStopBottomShadow = 6;
inline constexpr DWORD kFittingColors = 7;
extern const TSymbolClass kFittingClass;  // knee's; the pipe adds its procedures

// A procedure of the class beyond its colour procedures.
struct TOwnProcedure {
  const char* Signature;
  const char* Parameters;
};

// The class's settings beside its colours.
struct TRunStopClass {
  const TSymbolClass& Colors;
  const TSymbolModeTable& Modes;
  const TOwnProcedure* Procedures;  // ids from Colors.ProcedureCount on
  DWORD ProcedureCount;
  INT Width, Height;      // the initial size
  bool KeepsTimer;        // keeps its timer in the visualisation mode
  bool ViewOption;        // the framework's view option of the symbols
};

class CRunStop : public CSymbol {
 public:
  explicit CRunStop(const TRunStopClass& runStopClass);

  qk_expr::TExprTreeRecord* output = nullptr;
  qk_expr::TExprTreeRecord* outputIndex = nullptr;
  qk_expr::TDELongHandle outputElement = qk_expr::kEmptyReference;
  BYTE outputState = 0;
  BYTE paintedState = 0;
  DWORD mode = 0;
  DWORD onOutputId = kNoOutputEvent;

  void ResetDefaults() override;
  bool NeedsTiming() override { return output != nullptr || blink != nullptr; }
  void Action(DWORD reasons) override;
  void InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                          bool callProcedures) override;
  void InstrumentGetValue(qk_def::TValue* out) override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* err) override;

  // Applies a new output (callReceivers is not used by these classes).
  virtual void SetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers, bool callProcedures);

 protected:
  TEntry ReadOwnEntry(DWORD high, char* err, const char* word) override;
  TEntry ReadElementEntry(DWORD high, char* err, const char* word) override;
  void EndSection(const view::TRect& rect) override;

  // The class's words beside "mode" and "expression".
  virtual TEntry ReadClassEntry(DWORD, char*, const char*) { return TEntry::NotMine; }
  // The class's entries of rule 16 after "mode".
  virtual void DescribeClassEntries(qk_desc::CPropertiesEnumerator*) {}
  // The class's own procedure index (0 for the first after the colours).
  virtual void CallOwnProcedure(DWORD, qk_def::TValue*) {}
  // What a new output does once outputState holds it.
  virtual void React() = 0;
  // Paints at once, outside the paint cycle (when the context opens).
  void PaintNow();
  // The common start of PaintView: write mode, solid paper pattern, the
  // ink, and the grey background when transparency is disabled.
  void PaintStart(DWORD ink);

  const TRunStopClass& runStop_;
};

// Degrees to radians, as the rotor's angles are turned.
inline constexpr double kDegreesToRadians = 0.017453292519943295;

}  // namespace vi_emblem
