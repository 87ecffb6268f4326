// gl_flag (vi_flag/flag.h): the class's description and reset, its
// entries, the built-in flag and the scene.
#include "vi_flag/flag.h"

#include <GL/gl.h>

#include <new>

#include "glview/glstate.h"
#include "glview/group.h"
#include "glview/renderinfo.h"
#include "qk_3dm/light.h"
#include "qk_vinst/description.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "glviewext/glviewext.h"
#include "glwave/wave.h"
#include "vi_solidkit/library.h"
#include "vi_solidkit_/vocabulary.h"
#include "vi_water/water.h"

namespace vi_flag {

namespace {

int gFlagInitRuns = 0;

constexpr DWORD kFlagPictures[] = {107, 108, 109, 110};
constexpr float kFlagShininess = 10;
// The alpha-texture format the mask makes.
constexpr std::uint32_t kFlagRGBA = 1;
// The palette's variant 0 beside its mode.
constexpr float kHeavyViscosity = 0.995f;

void SetFlagVariant(qk_vinst::CInstrument* instrument, DWORD index) {
  vi_water::SetWaveVariant(*static_cast<CGLFlag*>(instrument), index, kHeavyViscosity);
}

const vi_solidkit::TSurfaceClass kFlagClass = {
    200,
    136,
    {100, 68, 15},
    (1u << qk_3d::s3SolvesMouseClicks) | (1u << qk_3d::s3AllowsMaterials),
    vi_water::kDefaultTimeStepMs,
    {vi_solidkit::kwGL_FLAG, 4, kFlagPictures, 100, 100, &vi_solidkit::HThisDLLInstance,
     vi_solidkit_::txJPEGBinary, SetFlagVariant},
};

} // namespace

qk_vinst::CInstrument* MakeGLFlag() {
  return new (std::nothrow) CGLFlag;
}

qk_pal::CAbstractPaletteNode* MakeGLFlagPalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kFlagClass.Palette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gFlagInitRuns)) return;
  vi_solidkit::StartClassModules();
  glviewext::Init_();
  glwave::Init_();
  // The water's module holds the wave grid's part the flag is built on.
  vi_water::Init_();
  vi_solidkit::Init_();
  vi_solidkit_::Init_();
}

CGLFlag::CGLFlag() : vi_water::CWaveSurface(kFlagClass, true) {
  ResetSurface();
}

void CGLFlag::ResetOwn() {
  ResetWave(kFlagShininess);
  // The built-in picture's render class goes with the picture.
  surfaceMaterial.RenderFlags &= ~(glview::rfForcedClass | glview::rfTransparent);
}

void CGLFlag::DisposeMaterials() {
  surfaceMaterial.DisposeData(0);
}

glview::CMaterial* CGLFlag::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(high, name, {&surfaceMaterial});
}

qk_3dm::CMaterialInfo* CGLFlag::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&surfaceMaterial});
}

bool CGLFlag::ReadOwnEntry(DWORD high, char* err, const char* word, bool& known) {
  return ReadGridSize(high, err, word, known);
}

void CGLFlag::DescribeOwn(qk_desc::CPropertiesEnumerator* e) {
  using vi_frame::TextHigh;
  using namespace vi_solidkit_;
  DescribeKeywordEquTimeMS(e, TextHigh(kwTIME_STEP), kwTIME_STEP, TextHigh(kwTIME_STEPc),
                           kwTIME_STEPc, timeStep != vi_water::kDefaultTimeStepMs, timeStep,
                           timeStepConst);
  DescribeGridSizes(e);
}

void CGLFlag::ReadFinalized() {
  vi_solidkit::CSurfaceInstrument::ReadFinalized();
  CreateWaveGrid();
  // A picture the section gave the surface is kept.
  if (!surfaceMaterial.IsImage()) {
    char error[vi_water::kLoaderHigh + 1] = "";
    if (surfaceMaterial.LoadMaskImageFromResource(
            vi_water::kLoaderHigh, error, kFlagRGBA, 1.0, vi_solidkit::HThisDLLInstance,
            qk_err::High(vi_solidkit_::txJPEGBinary), vi_solidkit_::txJPEGBinary, kFlagPicture,
            kFlagMask)) {
      // The cut-out flag is blended in the transparent pass only, not
      // drawn again in the alpha-tested one (until the next reset).
      surfaceMaterial.RenderFlags |= glview::rfForcedClass | glview::rfTransparent;
    }
  }
  if (!InRunMode()) Settle();
  SetGroupOptions({glview::goBoxPickPass4, glview::goBoxPickPass6, glview::goBoxPickPass5});
}

void CGLFlag::AdvanceWave() {
  Wave.UpdateFlagGrid();
}

void CGLFlag::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group != PGroupNode || PGroupNode == nullptr) return;
  const DWORD o = info->Options;
  if (!SurfaceDrawnIn(o) || !TakePassGrid()) return;
  glview::GLSetStandardRenderingParameters(o);
  glPushMatrix();
  surfaceMaterial.SetGLMaterial(o, 0, group->TexturingEnables);
  DrawShown();
  glPopMatrix();
}

} // namespace vi_flag
