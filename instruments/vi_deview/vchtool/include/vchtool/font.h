// Font descriptions of the viewers: one line of text in settings files
// and chart descriptions, and three parts (face, style, size) for the
// application's procedures.
//
// The line: "'Face', size, style[, italic][, underline][, strikeout]",
// items separated by ", ". The size is in points at the display's
// resolution; the style is "italic" (italic, weight 400), "bolditalic"
// (italic, weight 700) or the framework's name of the weight, and a
// fourth "italic" item follows for an italic font of another weight. On
// reading, items are separated by "," and trimmed, and a character set may
// follow the face in parentheses ("Arial (EASTEUROPE)"). A face of the
// framework's stock fonts (SWISS, TIMES, COURIER; FIXED only in 12 points
// and SYSTEM only in 9, both of weight 400) with a stock size (9, 10, 12,
// 14, 18, 24, 36), weight 400 or 700 and nothing after the style reads as
// that stock font; a character set given makes it a font of its own.
//
// Ownership: a font TextToFont or PartsToFont gives is a reference of the
// framework's font store that the caller gives back (vgr::ReleaseFont;
// stock fonts and the default font need nothing). Threads: the GUI
// thread. Errors: a font the framework does not know gives no text
// (FALSE); a text that makes no font gives the default font.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace vchtool {

using qk::DWORD;
using qk::INT;

// The line form of a font (cut at the capacity); FALSE and an empty text
// when the framework does not know the font.
bool FontToText(vgr::HFONT font, DWORD high, char* text);
// The font of a line form; never null.
vgr::HFONT TextToFont(const char* text);
// The face as stored, the style (with ", italic" for an italic font of a
// weight other than 400 and 700) and the size in points; FALSE when the
// font is unknown.
bool FontToParts(vgr::HFONT font, DWORD faceHigh, char* face, DWORD styleHigh, char* style, INT& points);
// The font of three parts: the face as given (a character set may follow
// in parentheses), a style (a weight name, or words holding "italic" and
// "bold"), the size in points; never null.
vgr::HFONT PartsToFont(const char* face, const char* style, INT points);

}  // namespace vchtool
