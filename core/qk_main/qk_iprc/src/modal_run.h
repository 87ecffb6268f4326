// The modal run of the procedure editors' top-level windows: a window runs
// on the root of its owner's views (the background when the owner has
// none), at a position given in the owner's coordinates; and the views of
// such a window that keep their distance from its right edge.
//
// Threads: the GUI thread.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "utilkit/rect.h"
#include "views/vwin.h"

namespace qk_iprc {

// The height of the windows' OK and Cancel buttons.
inline constexpr std::int32_t kWindowButtonHeight = 24;

// The rectangle's position in screen coordinates (null owner: unchanged).
vcom::CRect ScreenRect(const vcom::CRect& rect, view::CView* owner);
// Runs the window modally on the owner's root and answers the command
// that ended the run; the caller ends and deletes the window afterwards.
std::uint32_t RunTopModal(view::CView* owner, vwin::CWindow* window);

// Views that move with the right edge of their window's client area, each
// with its distance from that edge.
using TRightEdgeViews = std::vector<std::pair<view::CView*, std::int32_t>>;
// The view keeps its present distance from the client width cw.
void KeepFromRight(TRightEdgeViews& views, view::CView* view, std::int32_t cw);
// Moves every view to its distance from the new client width.
void PlaceFromRight(const TRightEdgeViews& views, std::int32_t cw);

}  // namespace qk_iprc
