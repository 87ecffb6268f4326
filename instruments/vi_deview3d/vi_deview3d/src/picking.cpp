// Picking, materials and the viewer operations of the 3D data viewer: the
// time cursor's mouse picks and drags, the named materials, the scales,
// the group changes and the browse steps the commands call.
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

void CViewer::UpdateScales() {}

void CViewer::NextGroup() {}

void CViewer::PreviousGroup() {}

void CViewer::SelectGroup(DWORD, bool) {}

void CViewer::BrowseBackPage() {}

void CViewer::BrowseBackStep() {}

void CViewer::BrowseForwardPage() {}

void CViewer::BrowseForwardStep() {}

void CViewer::MoveToNow() {}

void CViewer::MoveToNowAndRepaint() {
  MoveToNow();
  InvalidateView();
}

void CViewer::GLProcessMousePick(vcore::TEvent* event, DWORD name, float depthA, float depthB) {
  qk_3d::C3DInstrument::GLProcessMousePick(event, name, depthA, depthB);
}

bool CViewer::GLIsValidName(DWORD name) { return qk_3d::C3DInstrument::GLIsValidName(name); }

glview::CMaterial* CViewer::FindMaterial(DWORD high, char* name) {
  return qk_3d::C3DInstrument::FindMaterial(high, name);
}

qk_3dm::CMaterialInfo* CViewer::GetMaterialInfo() { return qk_3d::C3DInstrument::GetMaterialInfo(); }

}  // namespace vi_deview3d
