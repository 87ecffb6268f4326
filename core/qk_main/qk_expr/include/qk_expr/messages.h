// The message records of the expression module (namespace qk_expr_).
// Records follow the rules of qk_err/record.h.
#pragma once

#include "qk_err/record.h"

namespace qk_expr_ {

extern const char (&_Unknown_type)[12];
// Answers of the engine's operations that only the compiler supplies.
extern const char (&_Abstract_IdentifyDataElement)[53];
extern const char (&_Internal_RemapMethod)[36];
extern const char (&_Internal_Call)[29];

}  // namespace qk_expr_
