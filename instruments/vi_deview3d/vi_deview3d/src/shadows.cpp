// The shadow-volume silhouettes of the series of the 3D data viewer.
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

void CViewer::GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                                    glview::CShadowVolume** volumes, glview::CGroup* group) {
  qk_3d::C3DInstrument::GLBuildSilhouetteData(info, volume, volumes, group);
}

}  // namespace vi_deview3d
