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
#include "qk_expr/element.h"
#include "qk_expr/idtree.h"
#include "qk_expr/notifier.h"
#include "qk_expr/runtime_links.h"
#include "qk_net/value.h"
#include "views/view.h"
#include "w32/sync.h"

namespace qk_expr {

class CSourceTextBuffer;
class CDataElement;
struct TExprTreeRecord;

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

  // --- Operations the compiler supplies; these are the engine's defaults ------
  // The data element of a (possibly qualified) name; null with a message.
  virtual CDataElement* IdentifyDataElement(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name,
                                            DWORD& nameFlags);
  virtual bool HaveBackup();
  virtual DWORD RemapInstrument(DWORD instrumentId, DWORD nameHigh, const char* instrumentName, bool flag,
                                void* context, DWORD procHigh, const char* name, DWORD& id);
  virtual bool GetInstrumentName(DWORD instrumentId, TStr63_& name);
  virtual bool IsInstrumentExternal(DWORD instrumentId);
  virtual DWORD RegisterCalledMethod(DWORD instrumentId, DWORD sigHigh, const char* signature);
  virtual bool RemapMethod(DWORD instrumentId, void* context, DWORD nameHigh, const char* procedureName,
                           const DWORD* callTypes, DWORD count, DWORD& resultType, bool flag, DWORD& methodId,
                           DWORD sigHigh, char* signature, DWORD errHigh, char* errBuf);
  virtual bool Call(DWORD instrumentId, void* context, DWORD methodId, qk_def::TValueArray arguments, DWORD count,
                    qk_def::TValue& result, DWORD errHigh, char* errBuf);
  virtual bool EvalAndCall(DWORD instrumentId, DWORD methodId, qk_def::TValueArray values, void* parameters,
                           INT* indexes, DWORD count, qk_def::TValue& result, void* caller, void* procedure,
                           DWORD errHigh, char* errBuf);
  // Gives back an expression tree that a call's argument owned. The
  // engine keeps no trees of its own: the parser that makes them frees them.
  virtual void FreeExpression(TExprTreeRecord* tree);
  virtual void AddCompileError2(INT sourceOffset, DWORD code, DWORD textHigh, const char* text, DWORD msgHigh,
                                const char* msg);

  // --- What data elements, their sections and the notifier use of the engine ----
  // (bodies in engine_data.cpp)
  CDataElementNotifier Notifier;             // initialised with the engine
  TRuntimeLinks Links;                       // set by the owner of the running application
  DWORD DataFlowOptions = 0;                 // kDataFlowSource8Always
  DWORD DefaultInputTimeout = kUndefinedTime;
  DWORD DefaultOutputTimeout = kUndefinedTime;
  DWORD BackupPeriod = kUndefinedTime;       // of sections created with backup
  DWORD CurrentBackupHandle = kUndefinedTime;
  DWORD ActivationDelay = 0;                 // before the scheduler runs the change receivers

  // Makes a data element section (slot 5): Kind, RTFlags by the kind word.
  virtual bool CreateSection(DWORD rtFlags, DWORD ignored, DWORD kind, CIdSection*& section);
  // Makes a data element of a kind (slot 6); false for an unknown kind (the
  // base knows none: the element classes are the compiler's).
  virtual bool CreateElement(DWORD rtFlags, DWORD stateFlags, DWORD kind, bool array, CDataElement*& element);
  // Evaluates a compiled expression (slot 35); the base has no evaluator
  // and gives type 1 (a failed evaluation).
  virtual void EvaluateExpression(TExprTreeRecord* tree, DWORD wanted, qk_def::TValue& value, void* caller,
                                  void* procedure);
  // Writes the tree's source text (slot 34), appended when append is set;
  // the base has no trees and writes nothing.
  virtual void RebuildExpressionInternal(TExprTreeRecord* tree, bool append, DWORD high, char* text);
  qk_def::CUTC GetCurrentStepUTC() const { return {StepJD, StepSequence}; }
  qk_def::CUTC GetCurrentStepUniqueUTC() { return {StepJD, StepUniqueCounter++}; }
};

}  // namespace qk_expr
