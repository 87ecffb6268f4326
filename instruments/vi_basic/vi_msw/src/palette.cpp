// The multi_switch's palette page (vi_msw/palette.h): its variants'
// pictures and captions, and the configuring of a dropped switch.
#include "vi_msw/palette.h"

#include "qk_err/record.h"
#include "vi_basic/frame.h"
#include "vi_basic_/strings.h"
#include "vi_msw/multi_switch.h"

namespace vi_msw {

namespace {

#define QK_VARIANT(n, text) \
  vi_basic::TPictureVariant { kFirstPaletteResource + (n), text, qk_err::High(text) }

const vi_basic::TPictureVariant kVariants[kPaletteVariants] = {
    QK_VARIANT(0, vi_basic_::_MSwitchPalette1), QK_VARIANT(1, vi_basic_::_MSwitchPalette2),
    QK_VARIANT(2, vi_basic_::_MSwitchPalette3), QK_VARIANT(3, vi_basic_::_MSwitchPalette4),
    QK_VARIANT(4, vi_basic_::_MSwitchPalette5), QK_VARIANT(5, vi_basic_::_MSwitchPalette6),
    QK_VARIANT(6, vi_basic_::_MSwitchPalette7),
};

#undef QK_VARIANT

}  // namespace

bool ConfigurePaletteVariant(DWORD i, CMultiSwitch* instrument) {
  if (i >= kPaletteVariants || instrument == nullptr || instrument->Items.first != nullptr) return false;
  instrument->Mode = i;
  AddSampleItems(*instrument);
  BuildSample(*instrument, instrument->Rect.x, instrument->Rect.y);
  return true;
}

CMultiSwitchThumbnailView::CMultiSwitchThumbnailView()
    : CPictureThumbnailView(vi_basic::kwMULTI_SWITCH, qk_err::High(vi_basic::kwMULTI_SWITCH), kVariants,
                            kPaletteVariants) {}

void CMultiSwitchThumbnailView::DropCompleted(INT index, qk_vinst::CInstrument* instrument) {
  if (index < 0) return;
  if (auto* s = dynamic_cast<CMultiSwitch*>(instrument)) (void)ConfigurePaletteVariant(DWORD(index), s);
}

qk_pal::CAbstractPaletteNode* MakeMultiSwitchPalette(INT x, INT y, INT width, INT height) {
  return vi_basic::MakePalettePage(new CMultiSwitchPalette, x, y, width, height);
}

}  // namespace vi_msw
