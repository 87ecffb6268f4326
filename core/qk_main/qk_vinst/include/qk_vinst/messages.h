// Texts of the instrument base that the status messages do not hold: the
// messages of registration, timers, the system keywords, the run cycle
// and the method calls (records as in
// qk_err/record.h).
#pragma once

#include "qk_err/record.h"

namespace qk_vinst_ {

extern const char (&_Timer_in_panel)[43];
extern const char (&_Owning_panel_as_subordinate)[56];
extern const char (&_Panel_refuses_windows)[56];
extern const char (&_Owning_timer_as_subordinate)[60];
extern const char (&_Neither_timer_nor_panel)[72];
extern const char (&_Zero_time_step)[31];
extern const char (&_Timer_ignored_when_data_driven)[68];
extern const char (&_Option_lower_obsolete)[43];
extern const char (&_Unknown_driver)[16];
extern const char (&_Visibility_not_evaluated_at_start)[85];
extern const char (&_No_disabled_icon)[48];
// The run cycle and the method calls between instruments.
extern const char (&_Recursive_call_prefix)[11];
extern const char (&_Recursive_call_ignored)[39];
extern const char (&_OnActivate_not_callable)[138];
extern const char (&_Event_procedure_not_called)[179];
extern const char (&_Driver_exception_while_waiting)[123];
extern const char (&_Lost_instrument_exception)[47];
extern const char (&_Internal_SetDataElementIndex)[38];
extern const char (&_Internal_SetDataElement)[33];
extern const char (&_Internal_GetDataElementIndex)[38];
extern const char (&_Internal_GetDataElement)[33];
extern const char (&_Internal_MarkDataElementIndex)[39];
extern const char (&_Internal_MarkDataElement)[34];
extern const char (&_Internal_MarkRangeIndex)[33];
extern const char (&_Internal_MarkRange)[28];
// The selector's `case` entry.
extern const char (&_Expected_identifier_end)[28];

}  // namespace qk_vinst_
