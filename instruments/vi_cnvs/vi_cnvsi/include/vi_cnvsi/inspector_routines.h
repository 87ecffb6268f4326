// Small routines of the object parameter inspector: a text fitted to a
// pixel width with "...", bit tests of 16- and 64-bit words, the common
// logarithm of a 32-bit real, and where a pop-up opened for a cell goes
// (below the cell, moved left at the screen's right edge and above the
// cell at its bottom).
//
// Threads: the GUI thread (FitTextToWidth measures with the framework's
// fonts). Errors: none.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace view {
class CView;
}

namespace vi_cnvsi {

using qk::DWORD;
using qk::INT;

// The text cut to fit width pixels in the font (null: the framework's
// default font), "..." after what was cut; at most capacity characters.
void FitTextToWidth(DWORD capacity, std::string& text, vgr::HFONT font, INT width);
// Whether the bit is set in the low 16 bits of the value.
bool TestBit16(DWORD bit, DWORD value);
bool TestBit64(DWORD bit, std::uint64_t value);
float Log10Single(float x);
// A pop-up of the size for a cell (screen coordinates): below the cell;
// past the screen's right edge it ends at the edge, past its bottom it
// goes above the cell.
vcore::TRect PlaceCellPopUp(const vcore::TRect& cell, INT width, INT height, INT screenWidth, INT screenHeight);
// A command event (kind 0x1000) with the data to the view's owners, the
// nearest first, until one stops it.
void RaiseToOwners(view::CView* view, DWORD command, void* data);

}  // namespace vi_cnvsi
