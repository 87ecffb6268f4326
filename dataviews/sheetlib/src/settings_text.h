// The texts of the sheet's stored settings: colour names, font
// descriptions and the value of one column ("visible, mode[, width],
// alignment, icon alignment, colour, font").
//
// Fonts the readers give are the caller's (vgr::ReleaseFont).
//
// The readers take text from the user's registry store, which anyone with
// access to it can change: they read within the given length, fall back
// on unknown words and numbers (colour -1, mode kept or default, the
// default font) and never write outside the fields they fill. A font they
// give is a reference of the framework's font store.
//
// Threads: fonts are made on the GUI thread. Errors: none reported; the
// fallbacks above.
#pragma once

#include <cstddef>
#include <string>

#include "sheetlib/elements.h"
#include "views/vgr.h"

namespace sheetlib_ {

// The name of a colour ("black" ... "white", "default" for -1), else its
// decimal number.
std::string ColorName(vgr::TColor color);
// A name (any case) or a decimal number; -1 for anything else.
vgr::TColor ColorFromName(const char* text, std::size_t length);

// The description of a font: "'Face (CHARSET)', size, weight[, italic]..."
// or "default" when the font cannot be described.
std::string FontDescription(vgr::HFONT font);
// Reads a description back: null for an empty text or "default"; the
// default font when the described font cannot be made.
vgr::HFONT FontFromDescription(const char* text, std::size_t length);

// The stored value of a column.
std::string ColumnValue(const sheetlib::CColumnListElem& column);
// Applies a stored value to a column, item by item, leaving what the
// column's keep flags (20 to 25) protect. Gives the font it made for the
// column (null when none), which the caller releases when the column no
// longer needs it.
vgr::HFONT ReadColumnValue(sheetlib::CColumnListElem& column, const char* text, std::size_t length);

}  // namespace sheetlib_
