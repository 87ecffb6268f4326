// Small readers of declaration text that the value elements share: a fixed
// word, a type word, a time value, an element's initial value, one
// attribute value and the optional trailing comment. They read through the
// compiler's token stream and constant-expression readers.
//
// Threads: the compiler's (GUI) thread. Errors: false with one Czech
// message in the caller's buffer; nothing is changed on failure.
#pragma once

#include "qk/types.h"
#include "qk_expr/element.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
struct TExprTreeRecord;
}

namespace qk_data {

using qk::DWORD;

// msg := text (a terminated Czech message).
void SetMessage(DWORD high, char* msg, const char* text);
// The identifier word, else the message given.
bool ReadWord(qk_comp::CCompiler* c, DWORD high, char* msg, const char* word, const char* expected);
// A type keyword to its type code.
bool ReadTypeWord(qk_comp::CCompiler* c, DWORD high, char* msg, DWORD& type);
// A time in seconds ("infinite", "undefined" or a constant expression) as
// milliseconds or a time code; the tree is the caller's.
bool ReadTimeValue(qk_comp::CCompiler* c, DWORD high, char* msg, DWORD& ms, qk_expr::TExprTreeRecord*& tree);
// Keeps a source tree in *slot (freeing the previous one), or frees it when
// there is no slot or the slot is the shared scratch record's.
void KeepTree(qk_comp::CCompiler* c, qk_expr::TExprTreeRecord** slot, qk_expr::TExprTreeRecord* tree);
// Appends a time as declaration text: its source expression when there is
// one, else "infinite", "undefined" or the seconds (15 significant digits).
void AppendTimeText(qk_expr::CDataElement* e, DWORD ms, qk_expr::TExprTreeRecord* tree, DWORD high, char* text);
// Appends an index or number as declaration text: its source expression,
// else the number in decimal.
void AppendNumberText(qk_expr::CDataElement* e, qk::INT number, qk_expr::TExprTreeRecord* tree, DWORD high,
                      char* text);
// Sets the element's Type and gives its initial value the zero of the type.
void SetElementType(qk_expr::CDataElement* e, DWORD type);
// The initial value (a constant expression converted to the element's type).
bool ReadInitialValue(qk_expr::CDataElement* e, DWORD high, char* msg);
// One attribute through the element's ReadAttributeData; 2 (not its
// attribute) counts as a failure.
bool ReadAttributeValue(qk_expr::CDataElement* e, DWORD high, char* msg, DWORD attribute);
// An optional "," and a string: the comment.
bool ReadOptionalComment(qk_expr::CDataElement* e, DWORD high, char* msg);

}  // namespace qk_data
