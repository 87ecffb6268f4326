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
};

}  // namespace qk_expr
