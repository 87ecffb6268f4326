// Colour words of the application language: the sixteen palette words,
// the system colour words and the "r, g, b" form, turned into 32-bit
// colour values and back.
//
// A system colour value has the top byte 0x80 + index (index 0 to 30) and
// the colour of that system colour in its low 24 bits. Threads: any (the
// tables are constant). Errors: StringToColor answers false for a text of
// no form; output is cut at the buffer's capacity.
#pragma once

#include "qk/types.h"

namespace qk_tool {

using qk::DWORD;

// The system colour value of an index; false above 30.
bool GetWindowsColor(DWORD index, DWORD& color);
// "" gives 0xFFFFFFFF; a palette word its value; a system colour word its
// system colour value; else three decimal numbers separated by commas
// (blanks and tabs around them allowed) give r + g * 256 + b * 65536.
bool StringToColor(DWORD high, const char* text, DWORD& color);
// The word or the "r, g, b" text of a colour; 0xFFFFFFFF adds nothing.
// append false empties the buffer first.
void CreateColorString(DWORD color, bool append, DWORD high, char* buffer);

}  // namespace qk_tool
