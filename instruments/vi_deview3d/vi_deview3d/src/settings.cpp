// The settings of the 3D data viewer saved to and loaded from the viewer
// settings file.
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

bool CViewer::SaveSettings() { return PCompiler != nullptr; }

bool CViewer::LoadSettings(CDataViewerChart&) { return false; }

}  // namespace vi_deview3d
