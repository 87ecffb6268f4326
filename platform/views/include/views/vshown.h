// What a view shows in its window now: as a picture, for a host's
// snapshot of a running application, where a repaint would lose the
// frames that other threads (the 3D render thread) presented into the
// window; as the parts of its area that nothing in its window covers; and
// a hook told after a top window on a real display painted, by which the
// native windows put over views (the 3D frames) follow the views' being
// shown and covered. GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "views/vgr.h"
#include "views/vview.h"

namespace view {

// Copies what v shows in its window (pending paints done first, nothing
// painted again) into image with v's top-left corner at (x, y); false
// when v shows in no window or image is null.
bool CopyShown(CView* v, vgr::TImage* image, std::int32_t x, std::int32_t y);

// The parts of v's area (v's coordinates, as PosInTop places them) that
// nothing of its window lies over: the area clipped by its owners' client
// areas, less every visible view painted after it (the children before it
// and before each of its owners, up to the top window), taken whole
// whether they paint all of their rectangle or not. Disjoint rectangles;
// none when v shows in no window or is covered whole. A click on a part
// is routed to v (or to what v holds there), as CNodeView::ChildAt goes by
// the same order.
std::vector<TRect> ShownParts(CView* v);

// After v's pixels in area (v's coordinates) were put into its window
// from outside the window's painting (a frame of another thread), paints
// again what lies over v there: the visible views in front of v and of its
// owners, back to front, so the window shows what its painting would.
void PaintWhatLiesOver(CView* v, const TRect& area);

// The one function called (on the GUI thread) each time a top window on a
// real display has painted what was pending or a blit into one of its
// views' window contexts; null removes it. A library that puts native
// windows over views sets it when it loads.
using TTopFlushedHook = void (*)();
void SetTopFlushedHook(TTopFlushedHook hook);

}  // namespace view
