// Fonts as the application language writes them: one of the five stock
// keywords ("font_text", "font_caption", "font_small", "font_monospaced",
// "font_symbol"), or 'face (charset)', points (resolution), style words.
// The writer and the reader are each other's inverse.
//
// Ownership: fonts come from the framework (vgr), shared and reference
// counted. Threads: the GUI thread. Errors: false; a font that cannot be
// made is the framework's default font.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace qk_main {
// Set by the development environment: written descriptions use generic
// face names and the resolution 96.
extern qk::BYTE FNormalizeFont;
}

namespace qk_tool {

using qk::DWORD;

// a * b / c rounded to the nearest whole number, halves away from zero, as
// font heights are computed from points and resolutions; -1 for c = 0.
qk::INT MulDiv(qk::INT a, qk::INT b, qk::INT c);

bool IsShortcuttedFont(vgr::HFONT font);
// Appends (or assigns) the description of a font record.
bool CreateFontStringInfo(const vgr::TFontInfoEx& info, qk::INT resolution, bool append, bool stockAllowed,
                          DWORD high, char* buffer);
bool CreateFontStringHandle(vgr::HFONT font, bool append, DWORD high, char* buffer);
// The font of a description; false for a text of another shape or a font
// the framework cannot make (font: the default font).
bool CreateFontEx(DWORD high, const char* text, vgr::HFONT& font);
bool CreateFontA(DWORD faceHigh, const char* face, DWORD points, qk::INT resolution, DWORD styleHigh,
                 const char* style, bool italic, vgr::HFONT& font);

// The text editors' fonts: a logical Courier of normal weight at 10 and
// at 9 points, each the framework's fixed font when it cannot be made.
void CreateDefaultTextFonts(vgr::HFONT& font10, vgr::HFONT& font9);

}  // namespace qk_tool
