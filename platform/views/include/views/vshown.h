// What a view shows in its window now: as a picture, for a host's
// snapshot of a running application, where a repaint would lose the
// frames that other threads (the 3D render thread) presented into the
// window; and a hook told after a top window on a real display painted,
// by which the native windows put over views (the 3D frames) follow the
// views' being shown. GUI thread only.
#pragma once

#include <cstdint>

#include "views/vgr.h"
#include "views/vview.h"

namespace view {

// Copies what v shows in its window (pending paints done first, nothing
// painted again) into image with v's top-left corner at (x, y); false
// when v shows in no window or image is null.
bool CopyShown(CView* v, vgr::TImage* image, std::int32_t x, std::int32_t y);

// The one function called (on the GUI thread) each time a top window on a
// real display has painted what was pending; null removes it. A library
// that puts native windows over views sets it when it loads.
using TTopFlushedHook = void (*)();
void SetTopFlushedHook(TTopFlushedHook hook);

}  // namespace view
