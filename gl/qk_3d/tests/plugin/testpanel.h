// For tests only: the 3D container class of the test plug-in
// ("testpanel"), a perspective panel whose camera stands 170 units in
// front of the scene. Its section reads, beside the entries of every
// instrument and the 3D entries of every 3D instrument,
// "show = 'name' ;": a box group of that name in the panel's scene, owned
// by the 3D instrument of that name once it registers with the panel (the
// panel's own box until then, and for a name no instrument has). So a
// click on the box picks a group of that instrument. Every box counts the
// times the render thread draws it.
//
// Threads: the boxes count on the render thread; the rest runs on the
// GUI thread. The tests reach the class through the instrument manager.
#pragma once

#include <atomic>
#include <cstring>
#include <vector>

#include "qk_3d/container.h"

namespace qk3d_test {

// Half the edge of a box of the panel.
inline constexpr float kPanelBoxHalf = 10.0f;

class CPanelBox : public qk_3d::C3DInstrumentGroup {
 public:
  CPanelBox();
  void GLRender(glview::CRenderInfo* info) override;
  std::atomic<int> Drawn{0};
};

class CTestPanel : public qk_3d::C3DPerspectivePanel {
 public:
  CTestPanel();
  bool ReadSelf(qk::DWORD high, char* err) override;
  void IRegister(qk_vinst::CInstrument* subordinate) override;
  // A box of an instrument that goes is the panel's again.
  void IForget(qk_vinst::CInstrument* subordinate) override;
  void Done() override;
  // The box of a name, or null (inline: the tests do not link the
  // plug-in).
  CPanelBox* Box(const char* name) {
    for (CPanelBox* b : Boxes)
      if (std::strcmp(b->Name.data(), name) == 0) return b;
    return nullptr;
  }
  std::vector<CPanelBox*> Boxes;
};

}  // namespace qk3d_test
