// Aligning and arranging the selected instruments (namespace qke_lay): the
// align dialog's choice (qke_dlg::TAlignSettings) applied to the
// rectangles of the selection inside the selection frame.
//
// ArrangeRects is the rule on its own: sizes first (narrowest, widest or
// a given width; lowest, highest or a given depth), then the positions
// relative to the frame (left, centre, right, top, middle, bottom), or
// spread over the frame's width or height (the remainder pixel going to
// the first gaps), with equal gaps, or with the given distance, taken left
// to right, top to bottom, or, with neither order chosen, by x when the
// frame is wider than high; a single rectangle is only snapped to the
// grid. The layout editor's command 3055 (CLayoutEditor::Align,
// align.cpp) gives the views their new rectangles.
//
// Threads: any (pure). Errors: none; a grid step below 1 leaves the
// values unsnapped.
#pragma once

#include <vector>

#include "qk/types.h"
#include "qke_dlg/align_settings.h"
#include "views/vview.h"

namespace qke_lay {

// The grid the snapping bits 24 and 25 use.
struct TAlignGrid {
  qk::INT StepX = 0, StepY = 0;
  qk::INT OffsetX = 0, OffsetY = 0;
};

// Arranges the rectangles (the selected views in selection order, in
// their owner's coordinates) inside the frame (the selection's rectangle
// in the same coordinates).
void ArrangeRects(std::vector<view::TRect>& rects, const view::TRect& frame, const qke_dlg::TAlignSettings& settings,
                  const TAlignGrid& grid);

}  // namespace qke_lay
