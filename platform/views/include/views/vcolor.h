// The colour choice: a pop-up that edits a colour.
//
// With a display it is Qt's colour dialog; headless it takes the next
// answer of the dialog script (vdlg::ScriptedAnswer): "#RRGGBB" (hex) or
// "cancel". Threads: GUI thread only.
#pragma once

#include <cstdint>

#include "views/vgr.h"

namespace vcolor {

// Opens the choice at a screen position on a colour: cmOK (4) with the
// colour changed to the one taken; cmCancel (5), the colour untouched, when
// cancelled, when no answer is left or when the answer is no colour.
std::uint32_t DoColorBoxPopUp(std::int32_t x, std::int32_t y, vgr::TColor& color);

// A colour from its "#RRGGBB" text; FALSE for anything else.
bool ParseColorText(const char* text, vgr::TColor& color);

}  // namespace vcolor
