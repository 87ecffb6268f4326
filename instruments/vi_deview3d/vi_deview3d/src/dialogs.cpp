// The dialogs and the print setup of the 3D data viewer, and the preview of
// the 3D grid dialog.
#include "vi_deview3d/library.h"
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

void PaintGridPreview3D(CDataViewerChart&, INT, INT, INT, INT) {}

}  // namespace vi_deview3d
