// Fonts as text: the short description under which sheets copy fonts and
// keep them in settings files and the registry, "default" for no font of
// its own or 'FACE (CHARSET), SIZE, WEIGHT[, italic]' with the size in
// points. Faces and sizes the framework offers as stock fonts are read
// back as those stock fonts.
//
// Points and pixels are converted with the display's vertical resolution,
// rounded as the platform's MulDiv rounds.
//
// Ownership: TextToFont gives a font the caller owns (vgr::ReleaseFont; a
// stock or null font needs nothing). Threads: the GUI thread (fonts are
// made by the framework). Errors: none are reported: a font that cannot be
// described is written as the Courier text, a text that cannot be turned
// into a font gives the framework's default font.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace dv_leaf {

// The text of a null font, and of a font that cannot be described.
extern const char* const _DefaultFontText;   // "default"
extern const char* const _UnknownFontText;   // "'COURIER, 10, normal'"
// Items are cut at this many characters.
inline constexpr qk::DWORD kFontItemHigh = 79;

// The description of a font into text (highest index high, always
// terminated).
void FontToText(vgr::HFONT font, qk::DWORD high, char* text);
// The font of a description; the text's apostrophes are removed in place.
vgr::HFONT TextToFont(qk::DWORD high, char* text);

}  // namespace dv_leaf
