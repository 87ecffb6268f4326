// Texts of the compiler object that the status messages do not hold: its
// own messages and its log lines (records as in qk_err/record.h).
#pragma once

#include "qk_err/record.h"

namespace qk_comp_ {

extern const char (&_Cannot_read_text)[16];
extern const char (&_Cannot_write_text)[18];
extern const char (&_Read_past_instrument_end)[39];
extern const char (&_Expected_string_with_extension_or_)[34];
extern const char (&_Expected_string_with_directory)[29];
extern const char (&_Full_path_may_not_be_found)[66];
extern const char (&_Directories_block)[18];
extern const char (&_Bad_number)[16];
extern const char (&_Bad_file_name)[24];
extern const char (&_Module_extension_TOP)[45];
extern const char (&_Module_extension_1ST)[45];
extern const char (&_Module_extension_2ND)[45];
extern const char (&_Module_extension_unknown)[31];

}  // namespace qk_comp_
