// The gl_sparkle class (vi_spark/sparkle.h): the class's description and its engine work.
#include "vi_spark/sparkle.h"

#include <new>

#include "qk_3d/managers.h"
#include "qk_3dm/light.h"
#include "vi_frame/frame.h"
#include "vi_particles/library.h"
#include "vi_particles_/vocabulary.h"

namespace vi_spark {

namespace {

// Describes gl_sparkle to the effect frame and drives its particle engine. Both looks use the same
// engine routines; the look is handed over once, in SetUpEngine, as a constant. PreRunEngine
// advances particle array 2 and StepEngine array 1, the latter with the fading state.
int gSparkleInitRuns = 0;

const DWORD kSparklePictures[] = {205, 206};

void SetSparkleLook(qk_vinst::CInstrument* instrument, DWORD index) {
  static_cast<CGLSparkle*>(instrument)->State.Section.Look = index;
}

} // namespace

// Positional values in the order of TEffectClass; the 2 in the palette part is the number of
// entries in kSparklePictures.
const vi_particles::TEffectClass kClass = {
    vi_particles_::kwGL_SPARKLE,
    vi_particles_::kwSPARKLE,
    vi_particles_::kwSPARKLEc,
    120,
    5,
    false,
    {100, 100, 100},
    100,
    100,
    {40, 40},
    false,
    {vi_particles_::kwGL_SPARKLE, 2, kSparklePictures, 100, 100, &vi_particles::HThisDLLInstance,
     vi_particles_::txJPEGBinary, SetSparkleLook},
};

CGLSparkle::CGLSparkle() : vi_particles::CEffectInstrument(kClass) {}

void CGLSparkle::SetUpEngine(glview::TRGBA color) {
  Engine.InitSparkle(Particles(), Steps(), Space.x / 8, color, {0, 0, 0}, Extent(),
                     Look2() ? vi_particles::kEffectLook2 : vi_particles::kEffectLook1, Gamma);
}

void CGLSparkle::StepEngine() {
  Engine.UpdateSparkleParticles(glpart::kParticleArray1, fadingOut);
}

// The limit is worked out once, before the loop: 120 particles and 5 steps ask PreRunSteps for 120
// / 5 + 2 = 26.
void CGLSparkle::PreRunEngine() {
  for (DWORD k = 0, n = PreRunSteps(Particles() / Steps() + 2); k < n; ++k)
    Engine.UpdateSparkleParticles(glpart::kParticleArray2, 0);
}

// The division drops the remainder and needs Steps() above zero; 120 / 5 + 1 gives 25 ticks, one
// second at 40 ms.
DWORD CGLSparkle::FadeTickLimit() const {
  return Particles() / Steps() + 1;
}

qk_vinst::CInstrument* MakeGLSparkle() {
  return new (std::nothrow) CGLSparkle;
}

qk_pal::CAbstractPaletteNode* MakeGLSparklePalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kClass.Palette, x, y, width, height);
}

// StartClassModule leads back here through vi_particles::Init_, and the counter ends that second
// call.
void Init_() {
  if (!vi_frame::FirstRun(gSparkleInitRuns)) return;
  vi_particles::StartClassModule();
}

} // namespace vi_spark
