// The gl_fire class (vi_fire/fire.h): the class's description and its engine work.
#include "vi_fire/fire.h"

#include <new>

#include "qk_3d/managers.h"
#include "qk_3dm/light.h"
#include "vi_frame/frame.h"
#include "vi_particles/library.h"
#include "vi_particles_/vocabulary.h"

namespace vi_fire {

namespace {

int gFireInitRuns = 0;

const DWORD kFirePictures[] = {203, 204};

// The cast is unchecked, so the instrument passed in must be a CGLFire.
void SetFireLook(qk_vinst::CInstrument* instrument, DWORD index) {
  static_cast<CGLFire*>(instrument)->State.Section.Look = index;
}

} // namespace

// Filled by position, so the order must follow TEffectClass: 22 particles, 12 animations, a source
// sprite, 40 ms ticks for look_1 and 60 ms for look_2; the second true lets the output's setter
// switch the animation.
const vi_particles::TEffectClass kClass = {
    vi_particles_::kwGL_FIRE,
    vi_particles_::kwFIRE,
    vi_particles_::kwFIREc,
    22,
    12,
    true,
    {100, 100, 100},
    100,
    100,
    {40, 60},
    true,
    {vi_particles_::kwGL_FIRE, 2, kFirePictures, 100, 100, &vi_particles::HThisDLLInstance,
     vi_particles_::txJPEGBinary, SetFireLook},
};

CGLFire::CGLFire() : vi_particles::CEffectInstrument(kClass) {}

void CGLFire::SetUpEngine(glview::TRGBA color) {
  const glview::TVertex box = Space;
  if (!Look2()) {
    // With x = y = 100, size is about 66.7 and the origin's y about -33.3; look_2 gets 20 and -84.
    const float size = box.x / 1.5f;
    Engine.InitFire1(Particles(), Steps(), size, color, {0, size - box.y, 0}, Extent(),
                     renderSource, Gamma);
  } else {
    const float size = box.x / 5;
    Engine.InitFire2(Particles(), Steps(), size, color, {0, 0.8f * size - box.y, 0},
                     Extent(), Gamma);
  }
}

// Passing fadingOut on keeps new particles from showing once the output is false.
void CGLFire::StepEngine() {
  if (!Look2())
    Engine.UpdateFireParticles1(glpart::kParticleArray1, fadingOut, 0, renderSource);
  else
    Engine.UpdateFireParticles2(glpart::kParticleArray1, fadingOut);
}

void CGLFire::PreRunEngine() {
  if (!Look2()) {
    // Runs on the display buffer, leaving the simulation untouched; the defaults give 22 * 12 + 1
    // = 265 steps, look_2 only 23.
    for (DWORD k = 0, n = PreRunSteps(Particles() * Steps() + 1); k < n; ++k)
      Engine.UpdateFireParticles1(glpart::kParticleArray2, 0, 0, renderSource);
  } else {
    for (DWORD k = 0, n = PreRunSteps(Particles() + 1); k < n; ++k)
      Engine.UpdateFireParticles2(glpart::kParticleArray2, 0);
  }
}

DWORD CGLFire::FadeTickLimit() const {
  // Both factors are limited, so the product is at most 2048 * 1000 and cannot overflow; the
  // defaults give 264 ticks.
  return Particles() * Steps();
}

qk_vinst::CInstrument* MakeGLFire() {
  // Gives null instead of throwing when memory runs out.
  return new (std::nothrow) CGLFire;
}

qk_pal::CAbstractPaletteNode* MakeGLFirePalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kClass.Palette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gFireInitRuns)) return;
  vi_particles::StartClassModule();
}

} // namespace vi_fire
