// gl_fire, the animated fire: flickering flames over a core (look_1, with
// an optional source sprite) or a plume (look_2), going out over
// particles x animations ticks when the output turns false. Unlike the
// other effects the output's setter switches the animation, so a fire
// started by a value keeps burning while the activation runs for its
// blink condition. The frame is vi_particles/effect.h.
//
// Ownership, threads and errors: those of the frame.
#pragma once

#include "vi_3dcommon/palette.h"
#include "vi_particles/effect.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_fire {

using qk::DWORD;
using qk::INT;

class CGLFire : public vi_particles::CEffectInstrument {
public:
  CGLFire();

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

qk_vinst::CInstrument* MakeGLFire();
qk_pal::CAbstractPaletteNode* MakeGLFirePalette(INT x, INT y, INT width, INT height);
void Init_();

} // namespace vi_fire
