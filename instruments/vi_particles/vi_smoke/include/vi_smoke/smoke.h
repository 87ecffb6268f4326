// gl_smoke, the animated smoke: puffs rising from the bottom of the space
// while the output is true (look_1, with an optional source sprite), or a
// plume (look_2), dying out over particles x animations ticks of 50 ms
// when the output turns false. The frame is vi_particles/effect.h.
//
// Ownership, threads and errors: those of the frame.
#pragma once

#include "vi_3dcommon/palette.h"
#include "vi_particles/effect.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_smoke {

using qk::DWORD;
using qk::INT;

class CGLSmoke : public vi_particles::CEffectInstrument {
public:
  CGLSmoke();

  void SetUpEngine(glview::TRGBA color) override;
  void StepEngine() override;
  void PreRunEngine() override;
  DWORD FadeTickLimit() const override;
};

// The palette page and its view: the two looks as pictures.
using CVariantPalette = vi_3dcommon::CPaletteContainer;
using CVariantView = vi_3dcommon::CPaletteView;

// The class's description (its defaults, timer periods and palette).
extern const vi_particles::TEffectClass kClass;

qk_vinst::CInstrument* MakeGLSmoke();
qk_pal::CAbstractPaletteNode* MakeGLSmokePalette(INT x, INT y, INT width, INT height);
void Init_();

} // namespace vi_smoke
