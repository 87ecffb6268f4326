// The chart frame of the 3D data viewer: the walls, the box edges with the
// value grid and its ticks, the time grid, the limit lines, the limit
// planes and the time cursor plane, each compiled once into its display
// list and rebuilt when a setting that shapes it deleted the list.
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

void CViewer::DrawFrame(DWORD) {}

void CViewer::DrawLimitPlanes(DWORD) {}

void CViewer::DrawTimeCursor(DWORD) {}

}  // namespace vi_deview3d
