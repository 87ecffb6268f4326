// gl_blast, the animated explosion: the first tick after the output turned
// true throws every particle out from the centre, the next ones carry the
// blast on until it has faded; the timer (10 ms) stops by itself after
// animations + 1 counted ticks. A true output while it runs starts it
// again. The frame is vi_particles/effect.h.
//
// Ownership, threads and errors: those of the frame.
#pragma once

#include "vi_3dcommon/palette.h"
#include "vi_particles/effect.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_blast {

using qk::DWORD;
using qk::INT;

class CGLBlast : public vi_particles::CEffectInstrument {
public:
  CGLBlast();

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

qk_vinst::CInstrument* MakeGLBlast();
qk_pal::CAbstractPaletteNode* MakeGLBlastPalette(INT x, INT y, INT width, INT height);
void Init_();

} // namespace vi_blast
