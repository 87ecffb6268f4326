// Texts of source generation and of the instrument text round trip
// (records as in qk_err/record.h).
#pragma once

#include "qk_err/record.h"

namespace qk_comp_ {

extern const char (&_Generating_source_text)[28];
extern const char (&_Compiler_internal_error)[25];

}  // namespace qk_comp_
