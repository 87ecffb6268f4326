// The modal run of the procedure editors' top-level windows: a window runs
// on the root of its owner's views (the background when the owner has
// none), at a position given in the owner's coordinates.
//
// Threads: the GUI thread.
#pragma once

#include <cstdint>

#include "utilkit/rect.h"
#include "views/vwin.h"

namespace qk_iprc {

// The rectangle's position in screen coordinates (null owner: unchanged).
vcom::CRect ScreenRect(const vcom::CRect& rect, view::CView* owner);
// Runs the window modally on the owner's root and answers the command
// that ended the run; the caller ends and deletes the window afterwards.
std::uint32_t RunTopModal(view::CView* owner, vwin::CWindow* window);

}  // namespace qk_iprc
