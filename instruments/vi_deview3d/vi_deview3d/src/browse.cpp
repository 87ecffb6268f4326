// Browse navigation and the time cursor of the 3D data viewer: the steps
// of the cursor from sample to sample, the page moves, the jumps over
// gaps, the live window following the present and the browse view.
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

void CViewer::BrowseStepForward() {}

void CViewer::BrowsePageForward() {}

void CViewer::BrowseStepBack() {}

void CViewer::BrowsePageBack() {}

void CViewer::BrowseToFirst() {}

void CViewer::BrowseToLast() {}

void CViewer::BrowseToEnd() {
  pageState = 10;
  BrowseToLast();
}

void CViewer::BrowseJumpBack() {}

void CViewer::BrowseJumpForward() {}

void CViewer::FollowPresent() {}

void CViewer::BrowseLayout(bool) {}

}  // namespace vi_deview3d
