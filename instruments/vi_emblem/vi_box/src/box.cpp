// The box symbol (vi_box/box.h).
#include "vi_box/box.h"

#include "vi_emblem/frame.h"
#include "vi_emblem/module.h"

namespace vi_box {

CBox::CBox() = default;

void CBox::Fill(qk::INT w, qk::INT h, bool outline) { vgr::BoxFill(0, 0, w, h, outline); }

// With 0 as its last argument RoundedBox keeps square corners, matching the rectangle of Fill.
void CBox::Outline(qk::INT w, qk::INT h) { vi_emblem::RoundedBox(0, 0, w, h, 0); }

namespace {

// The index becomes the mode unchecked, and the cast needs i to be a CBox.
void SetVariant(qk_vinst::CInstrument* i, qk::DWORD index, bool) { static_cast<CBox*>(i)->mode = index; }

}  // namespace

const vi_emblem::TPaletteTable Palette{vi_emblem::kwBOX, 3, 45, 45, 25, 25, SetVariant};

VI_EMBLEM_MODULE_BODY(CBox)

}  // namespace vi_box
