// What the procedure language's sources share inside the library: the
// overflow that abandons a statement, and the small helpers of every reader.
#pragma once

#include <cstring>

#include "expr_tables.h"
#include "proc_texts.h"
#include "views/vtape.h"

namespace sw_comp {

// Thrown when an instruction does not fit into the code: the statement is
// abandoned from any depth and the compile fails with the overflow message.
struct TCodeOverflow {};

// The message into the buffer; FALSE.
inline bool Fail(std::uint32_t msgHigh, char* msg, const char* text) {
  if (msg) sw_expr::PutText(msgHigh, msg, text);
  return false;
}

// Is the token the identifier word (case counts)?
inline bool Is(const vtape::TToken& t, const char* word) {
  return t.Kind == vtape::tkIdentifier && std::strcmp(t.Text, word) == 0;
}

// The type code of a type name; "any" only with withAny (parameters and results).
bool TypeOfName(const vtape::TToken& t, bool withAny, std::uint32_t& type);

}  // namespace sw_comp
