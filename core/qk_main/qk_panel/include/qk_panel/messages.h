// Texts of the panel: the messages of its section entries, of its
// registration refusals, of its DataView background and of its palette page (records as in qk_err/record.h).
#pragma once

#include "qk_err/record.h"

namespace qk_panel_ {

extern const char (&_Allowed_modes)[53];
extern const char (&_Minimize_only_in_window)[39];
extern const char (&_Win_icon_ignored)[30];
extern const char (&_Internal_const_bool)[44];
extern const char (&_Windowless_refuses_windows)[67];
extern const char (&_Windowless_refuses_3d)[62];
// DataView problems found after reading (compile errors), and the warning
// of an image background while no image view is installed.
extern const char (&_Bad_dataview_file)[26];
extern const char (&_Cannot_create_dataview)[42];
extern const char (&_No_dataview_for_file)[47];
extern const char (&_No_image_view)[82];
// The palette's texts of the three painting modes.
extern const char (&_Palette_normal)[177];
extern const char (&_Palette_window_less)[251];
extern const char (&_Palette_off_screen)[173];

}  // namespace qk_panel_
