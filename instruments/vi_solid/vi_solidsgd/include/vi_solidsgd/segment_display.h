// gl_segment_display, a 3D readout of seven-segment digits: the value
// logic of the pointer gauge (range, limits, events, methods, output
// element), shown as flat digits whose material tells the limit zone of
// the value ("low_limit" at or below the low limit, "high_limit" at or
// above the high one, "center_limit" between). look_1 draws the unlit
// segments as faint shadows in the see-through pass, look_2 only the lit
// ones in the solid pass. The digits cast a shadow, rebuilt when the
// value changes.
//
// Ownership: the instrument owns its expressions, materials and shadow
// volume. Threads: the section, activation and procedures on the GUI
// thread; the scene on the render thread, which reads the value, limits
// and places under the instrument's lock. Errors: as the pointer's.
#pragma once

#include "glview/material.h"
#include "vi_solidptr/ranged.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_solidsgd {

using qk::DWORD;
using qk::INT;

inline constexpr INT kDefaultWidth = 120;
inline constexpr INT kDefaultHeight = 20;
// The alpha of the unlit segments of look_1 inside a 3D container and in
// a view of its own.
inline constexpr float kUnlitAlphaContained = 0.4f;
inline constexpr float kUnlitAlphaOwnView = 0.8f;

class CGLSegmentDisplay : public vi_solidptr::CRangedDisplay {
public:
  CGLSegmentDisplay();

  void Done() override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;

  void ResetDefaults();

  glview::CMaterial LowMaterial, CenterMaterial, HighMaterial;
  // The render thread's copies of the last drawn value and places (the
  // shadow is built from them).
  double RenderedValue = 0;
  DWORD RenderedPlaces = 0;
  bool ShadowFilled = false;
};

qk_vinst::CInstrument* MakeGLSegmentDisplay();
// The palette page: two thumbnails of 133 x 38, look_1 and look_2.
qk_pal::CAbstractPaletteNode* MakeGLSegmentDisplayPalette(INT x, INT y, INT width, INT height);
void Init_();

} // namespace vi_solidsgd
