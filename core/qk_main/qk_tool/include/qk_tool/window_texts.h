// Texts of an instrument's window as the application language writes
// them: a position (with its size) and the window operations switched off.
//
// Threads: any. Errors: none; the buffer is cut at its capacity. append
// false empties the buffer first.
#pragma once

#include "qk/types.h"

namespace qk_tool {

using qk::DWORD;

// "x, y" or, withSize, "x, y, width, height" (signed decimal numbers).
void CreatePositionString(qk::INT x, qk::INT y, qk::INT width, qk::INT height, bool withSize, bool append,
                          DWORD high, char* buffer);
// The keywords of the window operations whose option bit is clear
// ("move", "zoom", "minimize", "maximize", in that order), separated by ", ".
void CreateWinDisableString(DWORD flags, bool append, DWORD high, char* buffer);

}  // namespace qk_tool
