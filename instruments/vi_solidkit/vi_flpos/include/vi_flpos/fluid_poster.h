// gl_fluid_poster, a flat poster in the plane z = 0 of its space, filled
// with its "surface" material, over which eleven coloured, textured quads
// move, turn and change their size, added to the picture (additive
// blending). Three phases that the animation timer advances drive the
// motion, three fixed sine tables the colours; the quads are cut at the
// poster's edges by user clip planes unless "disable_border_clipping" is
// given. The poster receives planar shadows of the scene when its group is
// a shadow receiver and casts a stencil shadow of its rectangle. The frame
// is vi_solidkit/surface.h.
//
// Ownership: the instrument owns its materials and the array of its five
// built-in textures (per rendering context). Threads: the section and the
// timer steps on the GUI thread, the scene on the render thread; the phases
// are stepped under the instrument's lock and read under it once at the
// start of a pass. Errors: an "image" that does not load fails the
// section with the loader's words; a built-in texture that does not load
// leaves the quads untextured.
#pragma once

#include "glview/material.h"
#include "vi_solidkit/surface.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_flpos {

using qk::DWORD;
using qk::INT;

inline constexpr DWORD kPathHigh = 259;
inline constexpr DWORD kLookCount = 5;
inline constexpr DWORD kQuadCount = 11;
inline constexpr DWORD kColorSteps = 16;
// The phases' steps per timer tick and the value past which each restarts
// at 0 (single precision, as the animation draws them).
inline constexpr float kPhaseSteps[3] = {0.076624215f, 0.11423973f, 0.039766997f};
inline constexpr float kPhaseLimit = 6.2831855f;
inline constexpr double kDefaultTransparency = 0.85;
inline constexpr DWORD kDefaultTimeStepMs = 50;
// The built-in quad textures ("JPEGBINARY" 101 .. 105).
inline constexpr DWORD kFirstLookTexture = 101;

class CGLFluidPoster : public vi_solidkit::CSurfaceInstrument {
public:
  CGLFluidPoster();

  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;
  void GLSolveEffect(glview::CGroup* group, glview::CEffectInfo* effectInfo) override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;

  void ResetOwn() override;
  bool ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) override;
  void DescribeOwn(qk_desc::CPropertiesEnumerator* e) override;
  void Step() override;
  void DisposeMaterials() override;

  DWORD Look = 0;
  char imagePath[kPathHigh + 1] = {};
  DWORD imageConst = qk_vinst::kLiteralConst;
  double imageTransparency = kDefaultTransparency;
  DWORD imageTransparencyConst = qk_vinst::kLiteralConst;
  glview::CMaterial surfaceMaterial;
  glview::CMaterial imageMaterial;
  glview::TMaterialArray* lookMaterials = nullptr;  // render thread
  float quadRed[kColorSteps] = {}, quadGreen[kColorSteps] = {}, quadBlue[kColorSteps] = {};
  float Phase[3] = {0, 0, 0};  // under CS
  double clipPlanes[4][4] = {};
  double xTexRepeat = 1.0, yTexRepeat = 1.0;
  DWORD xTexRepeatConst = qk_vinst::kLiteralConst, yTexRepeatConst = qk_vinst::kLiteralConst;
  qk::BYTE disableBorderClipping = 0;
  bool ShadowBuilt = false;

private:
  void DrawRectangle();
  void DrawEffect(glview::CRenderInfo* info, glview::CGroup* group, const float (&phase)[3]);
};

// One step of the three phases: each advanced, and set back to 0 once it
// is past the limit.
inline void StepPhases(float (&phase)[3]) {
  for (int k = 0; k < 3; ++k) {
    phase[k] += kPhaseSteps[k];
    if (phase[k] > kPhaseLimit) phase[k] = 0;
  }
}
// "= real ;" with a value of exactly 0 taken as 1.
bool ReadEquRepeat(qk_3d::C3DInstrument& instrument, DWORD high, char* err, double& repeat,
                   DWORD& constRef);

qk_vinst::CInstrument* MakeGLFluidPoster();
qk_pal::CAbstractPaletteNode* MakeGLFluidPosterPalette(INT x, INT y, INT width, INT height);
void Init_();

// The palette page and its view: the five looks as pictures.
using CVariantPalette = vi_3dcommon::CPaletteContainer;
using CVariantView = vi_3dcommon::CPaletteView;

} // namespace vi_flpos
