// gl_sparkle, the animated sparks: sparks thrown from the centre of the
// space in all directions and falling, in two looks that differ in their
// texture; they die out over particles / animations + 1 ticks of 40 ms
// when the output turns false. The frame is vi_particles/effect.h.
//
// Ownership, threads and errors: those of the frame.
#pragma once

#include "vi_3dcommon/palette.h"
#include "vi_particles/effect.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_spark {

using qk::DWORD;
using qk::INT;

class CGLSparkle : public vi_particles::CEffectInstrument {
public:
  CGLSparkle();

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

qk_vinst::CInstrument* MakeGLSparkle();
qk_pal::CAbstractPaletteNode* MakeGLSparklePalette(INT x, INT y, INT width, INT height);
void Init_();

} // namespace vi_spark
