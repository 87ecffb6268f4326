// The control's palette page (vi_cont/palette.h): the variants' captions
// and the configuring of a sample or a dropped control as a variant.
#include "vi_cont/palette.h"

#include "qk_err/record.h"
#include "vi_basic/frame.h"
#include "vi_basic_/strings.h"
#include "vi_cont/control.h"

namespace vi_cont {

namespace {

// The captions in the order of the elements.
const qk_err::TRecordRef kCaptions[kPaletteElements] = {
    QK_RECORD_REF(vi_basic_::_ControlPalette1), QK_RECORD_REF(vi_basic_::_ControlPalette2),
    QK_RECORD_REF(vi_basic_::_ControlPalette3), QK_RECORD_REF(vi_basic_::_ControlPalette6),
    QK_RECORD_REF(vi_basic_::_ControlPalette7), QK_RECORD_REF(vi_basic_::_ControlPalette4),
    QK_RECORD_REF(vi_basic_::_ControlPalette5), QK_RECORD_REF(vi_basic_::_ControlPalette8),
    QK_RECORD_REF(vi_basic_::_ControlPalette9), QK_RECORD_REF(vi_basic_::_ControlPalette10),
};

}  // namespace

CControlThumbnailView::CControlThumbnailView()
    : CSampleThumbnailView(vi_basic::kwCONTROL, qk_err::High(vi_basic::kwCONTROL), kCaptions, kPaletteElements) {}

CAnalogControl* CControlThumbnailView::Sample() const {
  return dynamic_cast<CAnalogControl*>(CSampleThumbnailView::Sample());
}

bool CControlThumbnailView::ConfigureSample(DWORD index, qk_vinst::CInstrument* instrument, bool sample) {
  auto* control = dynamic_cast<CAnalogControl*>(instrument);
  return control && ConfigurePaletteElement(index, control, sample);
}

qk_pal::CAbstractPaletteNode* MakeControlPalette(INT x, INT y, INT width, INT height) {
  return vi_basic::MakePalettePage(new CControlPalette, x, y, width, height);
}

}  // namespace vi_cont
