// The ellipse symbol (vi_ell/ellipse.h).
#include "vi_ell/ellipse.h"

#include "vi_emblem/frame.h"
#include "vi_emblem/module.h"

namespace vi_ell {

CEllipse::CEllipse() = default;

// Centre and radii w / 2 - 1 and h / 2 - 1.
void CEllipse::Fill(qk::INT w, qk::INT h, bool outline) {
  // For w = 45 integer division gives 21 as both centre and radius, so the ellipse spans 0 to 42,
  // inside the rectangle.
  vi_emblem::EllipseFill(w / 2 - 1, h / 2 - 1, w / 2 - 1, h / 2 - 1, outline);
}

// Must keep the same centre and radii as Fill, or the edge leaves the filled area.
void CEllipse::Outline(qk::INT w, qk::INT h) { vi_emblem::Ellipse(w / 2 - 1, h / 2 - 1, w / 2 - 1, h / 2 - 1); }

namespace {

void SetVariant(qk_vinst::CInstrument* i, qk::DWORD index, bool) { static_cast<CEllipse*>(i)->mode = index; }

}  // namespace

const vi_emblem::TPaletteTable Palette{vi_emblem::kwELLIPSE, 3, 45, 45, 25, 25, SetVariant};

VI_EMBLEM_MODULE_BODY(CEllipse)

}  // namespace vi_ell
