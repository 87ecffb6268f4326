// The message records of the expression module (namespace qk_expr_).
// Records follow the rules of qk_err/record.h.
#pragma once

#include "qk_err/record.h"

namespace qk_expr_ {

extern const char (&_Unknown_type)[12];

}  // namespace qk_expr_
