// The multi_switch's palette page: seven variants, one a face (modes 0 to
// 6), each drawn live by a sample switch of that face with its sample
// items (its slider, lists, check boxes, radio buttons or menu included)
// under its caption, and a switch dropped from one configured as that
// variant.
//
// Ownership: the caller owns the page (the instrument manager ends it with
// DonePalette); the view owns the sample of the prepared element.
// Threads: the GUI thread. Errors: none; without a manager an element
// stays empty.
#pragma once

#include "vi_basic/palette.h"

namespace vi_msw {

using qk::DWORD;
using qk::INT;

class CMultiSwitch;

// The variants.
inline constexpr DWORD kPaletteVariants = 7;

// Makes a switch the variant i: its mode, the sample items and the face
// built at its own position in the sample size; false for another i or a
// switch that already has items.
bool ConfigurePaletteVariant(DWORD i, CMultiSwitch* instrument);

class CMultiSwitchThumbnailView : public vi_basic::CSampleThumbnailView {
 public:
  CMultiSwitchThumbnailView();

 protected:
  // The sample, or the switch dropped from an element, made that variant
  // (an instrument of another class is left as made).
  bool ConfigureSample(DWORD index, qk_vinst::CInstrument* instrument, bool sample) override;
};

class CMultiSwitchPalette : public vi_basic::CPalettePage<CMultiSwitchThumbnailView> {};

// The multi_switch's page on the given rectangle.
qk_pal::CAbstractPaletteNode* MakeMultiSwitchPalette(INT x, INT y, INT width, INT height);

}  // namespace vi_msw
