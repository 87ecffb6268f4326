// The gl_smoke class (vi_smoke/smoke.h): the class's description and its engine work.
#include "vi_smoke/smoke.h"

#include <new>

#include "qk_3d/managers.h"
#include "qk_3dm/light.h"
#include "vi_frame/frame.h"
#include "vi_particles/library.h"
#include "vi_particles_/vocabulary.h"

namespace vi_smoke {

namespace {

// Describes gl_smoke to the effect frame and drives the particle engine for its two looks. kClass
// supplies the defaults and the palette. SetUpEngine prepares the engine, PreRunEngine advances
// particle array 2 and StepEngine advances array 1. All three choose their engine routine by
// Look2(), so a new look must be added to each of them.
int gSmokeInitRuns = 0;

const DWORD kSmokePictures[] = {201, 202};

// The cast is unchecked, so the instrument must be a CGLSmoke; this setter is named in gl_smoke's
// palette alone.
void SetSmokeLook(qk_vinst::CInstrument* instrument, DWORD index) {
  static_cast<CGLSmoke*>(instrument)->State.Section.Look = index;
}

} // namespace

// The values are positional and must keep the order of TEffectClass. The palette takes the address
// of HThisDLLInstance, so a handle set later is still seen.
const vi_particles::TEffectClass kClass = {
    vi_particles_::kwGL_SMOKE,
    vi_particles_::kwSMOKE,
    vi_particles_::kwSMOKEc,
    26,
    8,
    true,
    {100, 300, 100},
    100,
    300,
    {50, 50},
    false,
    {vi_particles_::kwGL_SMOKE, 2, kSmokePictures, 50, 150, &vi_particles::HThisDLLInstance,
     vi_particles_::txJPEGBinary, SetSmokeLook},
};

CGLSmoke::CGLSmoke() : vi_particles::CEffectInstrument(kClass) {}

void CGLSmoke::SetUpEngine(glview::TRGBA color) {
  const glview::TVertex box = Space;
  if (!Look2()) {
    // In a space 100 wide and 300 high the size is 30 and the source lies at y = -270; look_2
    // takes its size from the width, giving 50 and -250.
    const float size = box.y / 10;
    Engine.InitSmoke1(Particles(), Steps(), size, color, {0, size - box.y, 0}, Extent(),
                      Gamma);
  } else {
    const float size = box.x / 2;
    Engine.InitSmoke2(Particles(), Steps(), size, color, {0, size - box.y, 0}, Extent(),
                      Gamma);
  }
}

void CGLSmoke::StepEngine() {
  if (!Look2())
    Engine.UpdateSmokeParticles1(glpart::kParticleArray1, fadingOut, renderSource);
  else
    Engine.UpdateSmokeParticles2(glpart::kParticleArray1, fadingOut);
}

void CGLSmoke::PreRunEngine() {
  if (!Look2()) {
    for (DWORD k = 0, n = PreRunSteps(Particles() * Steps() + 1); k < n; ++k)
      Engine.UpdateSmokeParticles1(glpart::kParticleArray2, 0, 0);
  } else {
    for (DWORD k = 0, n = PreRunSteps(Particles() + 1); k < n; ++k)
      Engine.UpdateSmokeParticles2(glpart::kParticleArray2, 0);
  }
}

// With 26 particles and 8 steps the fade lasts 208 ticks, 10.4 seconds at 50 ms; the pre-run asks
// for one step more.
DWORD CGLSmoke::FadeTickLimit() const {
  return Particles() * Steps();
}

// Gives null when memory runs out, instead of throwing.
qk_vinst::CInstrument* MakeGLSmoke() {
  return new (std::nothrow) CGLSmoke;
}

qk_pal::CAbstractPaletteNode* MakeGLSmokePalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kClass.Palette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gSmokeInitRuns)) return;
  vi_particles::StartClassModule();
}

} // namespace vi_smoke
