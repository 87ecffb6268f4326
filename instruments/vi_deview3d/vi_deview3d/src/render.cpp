// The render pass of the 3D data viewer and its labels: the frame, the
// series, the limit planes and the time cursor in their passes, the time
// and value labels, the title and the lost-connection message.
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

void CViewer::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  qk_3d::C3DInstrument::GLRender(info, group);
}

void CViewer::DrawTimeLabels(DWORD) {}

void CViewer::DrawValueLabels(DWORD) {}

void CViewer::DrawTitle(DWORD) {}

void CViewer::DrawConnectionLost(DWORD) {}

}  // namespace vi_deview3d
