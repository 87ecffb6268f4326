// Texts of the compiler's instrument side that the status messages do not
// hold: instrument sections, the administrator's structure check and the
// disposal of compiled data (records as in qk_err/record.h).
#pragma once

#include "qk_err/record.h"

namespace qk_comp_ {

extern const char (&_Cannot_create_instrument)[34];
extern const char (&_Startup_redefined)[31];
extern const char (&_Terminate_redefined)[33];
extern const char (&_Name_redefined)[19];
extern const char (&_Reserved_instrument_name)[42];
extern const char (&_Invisible_panel)[33];
extern const char (&_Unknown_timer)[16];
extern const char (&_Timer_is_not_selector)[22];
extern const char (&_Unknown_selector_case)[24];
extern const char (&_Selector_case_required)[27];
extern const char (&_Unknown_owner)[17];
extern const char (&_Instrument_not_timed)[75];
extern const char (&_Stay_on_top_only_on_background)[52];
extern const char (&_Ambiguous_called_instrument)[78];
extern const char (&_Called_instrument_missing)[27];
extern const char (&_Cannot_activate_by_exceptions)[35];
extern const char (&_Windowed_instrument_uses_tool_window)[119];
extern const char (&_Compiler_at_work)[19];
extern const char (&_Disposing_old_data)[19];
extern const char (&_Removing_drivers)[23];
extern const char (&_May_take_minutes)[36];
extern const char (&_Internal_error_RemapMethod)[30];

}  // namespace qk_comp_
