// Expressions given as text by the property editors: the text is compiled
// for an instrument, with its local names visible, and either only
// checked or kept as a tree for the caller.
//
// Ownership: the read forms hand the tree to the caller, who frees it
// through the compiler's FreeExpression. Threads: the GUI thread (the
// compiler's source stack). Errors: false with the message and its
// position in the error record; the text is outside input and only ever
// gives compile messages.
#pragma once

#include "qk/types.h"
#include "qk_vinst/error_record.h"
#include "utilkit/dstring.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
struct TExprTreeRecord;
}
namespace qk_vinst {
class CInstrument;
}

namespace qk_tool {

using qk::DWORD;

// The type code that accepts an expression of any type; the type found is
// then returned in type.
inline constexpr DWORD kAnyExpressionType = 13;
// The longest text compiled, the closing ";;" included.
inline constexpr DWORD kExpressionTextMax = 4095;

bool CheckExpressionString(DWORD high, const char* text, DWORD& type, qk_vinst::CInstrument* instrument,
                           qk_vinst::TErrorRecord& error);
bool CheckExpressionDString(const vdstr::TDStringA* text, DWORD& type, qk_vinst::CInstrument* instrument,
                            qk_vinst::TErrorRecord& error);
bool ReadExpressionString(DWORD high, const char* text, qk_vinst::CInstrument* instrument,
                          qk_comp::CCompiler* compiler, qk_expr::TExprTreeRecord*& expression, DWORD& type,
                          qk_vinst::TErrorRecord& error);
bool ReadExpressionDString(const vdstr::TDStringA* text, qk_vinst::CInstrument* instrument,
                           qk_comp::CCompiler* compiler, qk_expr::TExprTreeRecord*& expression, DWORD& type,
                           qk_vinst::TErrorRecord& error);

}  // namespace qk_tool
