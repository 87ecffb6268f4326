// The multi_switch's palette page (vi_msw/palette.h): its variants'
// captions, and the configuring of a sample or a dropped switch.
#include "vi_msw/palette.h"

#include "qk_err/record.h"
#include "vi_basic/frame.h"
#include "vi_basic_/strings.h"
#include "vi_msw/multi_switch.h"

namespace vi_msw {

namespace {

// Entry i captions variant i, and the same i becomes the switch's Mode, so the order here must
// follow the mode numbers.
const qk_err::TRecordRef kCaptions[kPaletteVariants] = {
    QK_RECORD_REF(vi_basic_::_MSwitchPalette1), QK_RECORD_REF(vi_basic_::_MSwitchPalette2),
    QK_RECORD_REF(vi_basic_::_MSwitchPalette3), QK_RECORD_REF(vi_basic_::_MSwitchPalette4),
    QK_RECORD_REF(vi_basic_::_MSwitchPalette5), QK_RECORD_REF(vi_basic_::_MSwitchPalette6),
    QK_RECORD_REF(vi_basic_::_MSwitchPalette7),
};

}  // namespace

bool ConfigurePaletteVariant(DWORD i, CMultiSwitch* instrument) {
  // The index is unsigned, so this one comparison bounds it. A switch that already has items is
  // refused before anything is written, so a second call on it returns false and leaves its mode
  // and items alone.
  if (i >= kPaletteVariants || instrument == nullptr || instrument->Items.first != nullptr) return false;
  instrument->Mode = i;
  // Mode has to be set by now, since the items depend on it: two for the menu bar, four for the
  // other faces.
  AddSampleItems(*instrument);
  // Passing the switch's own corner keeps a dropped one where it was placed.
  BuildSample(*instrument, instrument->Rect.x, instrument->Rect.y);
  return true;
}

CMultiSwitchThumbnailView::CMultiSwitchThumbnailView()
    : CSampleThumbnailView(vi_basic::kwMULTI_SWITCH, qk_err::High(vi_basic::kwMULTI_SWITCH), kCaptions,
                           kPaletteVariants) {}

bool CMultiSwitchThumbnailView::ConfigureSample(DWORD index, qk_vinst::CInstrument* instrument, bool) {
  // The cast yields null for a null pointer or an instrument of another class, and the result is
  // then false.
  auto* s = dynamic_cast<CMultiSwitch*>(instrument);
  return s && ConfigurePaletteVariant(index, s);
}

qk_pal::CAbstractPaletteNode* MakeMultiSwitchPalette(INT x, INT y, INT width, INT height) {
  return vi_basic::MakePalettePage(new CMultiSwitchPalette, x, y, width, height);
}

}  // namespace vi_msw
