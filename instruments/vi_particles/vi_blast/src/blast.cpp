// The gl_blast class (vi_blast/blast.h): the class's description and its engine work.
#include "vi_blast/blast.h"

#include <new>

#include "qk_3d/managers.h"
#include "qk_3dm/light.h"
#include "vi_frame/frame.h"
#include "vi_particles/library.h"
#include "vi_particles_/vocabulary.h"

namespace vi_blast {

namespace {

int gBlastInitRuns = 0;

const DWORD kBlastPictures[] = {207, 208};

void SetBlastLook(qk_vinst::CInstrument* instrument, DWORD index) {
  static_cast<CGLBlast*>(instrument)->State.Section.Look = index;
}

} // namespace

const vi_particles::TEffectClass kClass = {
    vi_particles_::kwGL_BLAST,
    vi_particles_::kwBLAST,
    vi_particles_::kwBLASTc,
    6,
    12,
    false,
    {100, 100, 100},
    100,
    100,
    {10, 10},
    false,
    {vi_particles_::kwGL_BLAST, 2, kBlastPictures, 100, 100, &vi_particles::HThisDLLInstance,
     vi_particles_::txJPEGBinary, SetBlastLook},
};

CGLBlast::CGLBlast() : vi_particles::CEffectInstrument(kClass) {}

void CGLBlast::SetUpEngine(glview::TRGBA color) {
  // look_1 draws the second blast texture, look_2 the first.
  Engine.InitBlast(Particles(), Steps(), Space.x / 20, color, {0, 0, 0}, Extent(),
                   Look2() ? vi_particles::kEffectLook1 : vi_particles::kEffectLook2, Gamma);
}

void CGLBlast::StepEngine() {
  // The first tick of a run restarts the blast from the centre; from then
  // on the run counts as a fade-out that ends the timer.
  Engine.UpdateBlastParticles(glpart::kParticleArray1, fadingOut);
  fadingOut = true;
}

void CGLBlast::PreRunEngine() {
  Engine.UpdateBlastParticles(glpart::kParticleArray2, 0);
  for (DWORD k = 0, n = PreRunSteps(Steps() - Steps() / 4 + 1); k < n; ++k)
    Engine.UpdateBlastParticles(glpart::kParticleArray2, 1);
}

DWORD CGLBlast::FadeTickLimit() const {
  return Steps();
}

qk_vinst::CInstrument* MakeGLBlast() {
  return new (std::nothrow) CGLBlast;
}

qk_pal::CAbstractPaletteNode* MakeGLBlastPalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kClass.Palette, x, y, width, height);
}

void Init_() {
  if (!vi_frame::FirstRun(gBlastInitRuns)) return;
  vi_particles::StartClassModule();
}

} // namespace vi_blast
