// Texts of the panel: the messages of its section entries and of its
// registration refusals (records as in qk_err/record.h).
#pragma once

#include "qk_err/record.h"

namespace qk_panel_ {

extern const char (&_Allowed_modes)[53];
extern const char (&_Minimize_only_in_window)[39];
extern const char (&_Win_icon_ignored)[30];
extern const char (&_Internal_const_bool)[44];
extern const char (&_Windowless_refuses_windows)[67];
extern const char (&_Windowless_refuses_3d)[62];

}  // namespace qk_panel_
