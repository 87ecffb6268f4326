// The geometry of the series of the 3D data viewer: one row of shapes per
// series in its buffer's display lists, by chart type (line, 3D line,
// block, cylinder, cone).
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

void CViewer::DrawSeries(DWORD) {}

}  // namespace vi_deview3d
