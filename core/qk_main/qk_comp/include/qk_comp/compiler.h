// The application compiler as the core's other modules see it: an
// expression engine that supplies tokens, constant expressions, attribute
// value readers and the compile error list. The operations that need the
// whole compiler are pure virtual here and are overridden by the compiler
// proper (and by stand-ins in tests); those that stand on the token stream
// alone are built here once.
//
// Ownership: the compiler keeps its scheduler instrument (PScheduler) and
// the trees it reads. Threads: GUI thread only. Errors: readers answer
// false with one Czech message in the caller's buffer (highest index,
// characters); compile errors and warnings go to the compiler's list.
#pragma once

#include "qk/types.h"
#include "qk_expr/engine.h"
#include "qk_net/value.h"
#include "utilkit/dstring.h"
#include "views/vtape.h"

namespace qk_sys {
class CScheduler;
}
namespace qk_vinst {
class CInstrument;
}
namespace qk_expr {
struct TExprTreeRecord;
}

namespace qk_comp {

using qk::DWORD;
using qk::INT;

// The longest token text the compiler keeps (characters, terminator apart).
inline constexpr DWORD kTokenTextHigh = 1023;

class CCompiler : public qk_expr::CExpressionEngine {
 public:
  CCompiler();
  ~CCompiler() override;

  qk_sys::CScheduler* PScheduler = nullptr;             // the scheduler instrument it keeps
  qk_vinst::CInstrument* PCompiledInstrument = nullptr;  // the instrument being compiled
  DWORD CompileErrorCount = 0;
  qk_expr::CIdTreeElem* PCurrentElement = nullptr;       // the element being read

  // --- Tokens -------------------------------------------------------------------
  // The next token (peek: not consumed). False with the reason in msg.
  virtual bool ReadToken(DWORD high, char* msg, vtape::TToken& token, bool peek) = 0;
  // Consumes the next token when it is of the kind (vtape token kinds) and
  // keeps its text (TokenText); otherwise the kind's expectation message in
  // errBuf, nothing consumed, false.
  virtual bool ReadSomeToken(DWORD high, char* errBuf, DWORD kind);
  // The text of the token ReadSomeToken took last.
  const char* TokenText() const { return tokenText_; }

  // --- Compile errors and warnings (position -1: the current one) ------------------
  virtual void AddCompileError(INT position, DWORD nameHigh, const char* name, DWORD textHigh,
                               const char* text) = 0;
  virtual void AddCompileErrorCode(INT position, DWORD code) = 0;
  virtual void AddCompileWarning(INT position, DWORD nameHigh, const char* name, DWORD msgHigh,
                                 const char* msg) = 0;
  virtual void AddCompileWarningCode(INT position, DWORD code) = 0;

  // --- Constant expressions: the tree is kept for redescription ---------------------
  virtual bool ReadConstantExpressionToValue(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                             qk_def::TValue& result) = 0;
  virtual bool ReadConstantExpressionToCardinal(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                                DWORD& result) = 0;
  virtual bool ReadConstantExpressionToInteger(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                               INT& result) = 0;
  virtual bool ReadConstantExpressionToLongReal(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                                double& result) = 0;
  virtual bool ReadConstantExpressionToDString(DWORD high, char* msg, qk_expr::TExprTreeRecord*& tree,
                                               vdstr::TDStringA*& result) = 0;

  // --- Attribute value readers -----------------------------------------------------
  // A type keyword token to its value type code; false with "Neznámý typ"
  // for other words.
  virtual bool TokenToType(DWORD high, char* msg, const vtape::TToken& token, DWORD& type);
  virtual bool ReadBoolean(DWORD high, char* msg, bool allowDefault, qk::BOOLEAN& value) = 0;
  virtual bool ReadColor(DWORD high, char* msg, DWORD& color) = 0;
  virtual bool ReadFontEx(DWORD high, char* msg, void* fontInfo, void*& font) = 0;
  // Completes a module path with the project's extension and search path.
  virtual void ExpandExtensionAndFindPath(DWORD high, char* path, bool& found) = 0;

 private:
  char tokenText_[kTokenTextHigh + 1] = {};
};

}  // namespace qk_comp
