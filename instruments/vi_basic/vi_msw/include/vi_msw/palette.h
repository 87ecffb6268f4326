// The multi_switch's palette page: seven variants, one a face (modes 0 to
// 6), each shown by its picture (resources "JPEGBinary" 301 to 307 of the
// library, the sample switch as it paints itself) with its caption, and a
// switch dropped from one configured as that variant.
//
// Ownership: the caller owns the page (the instrument manager ends it with
// DonePalette). Threads: the GUI thread. Errors: none; a picture that
// cannot be opened leaves its element empty.
#pragma once

#include "vi_basic/palette.h"

namespace vi_msw {

using qk::DWORD;
using qk::INT;

class CMultiSwitch;

// The variants and the resource id of the first one's picture; variant i
// has 301 + i.
inline constexpr DWORD kPaletteVariants = 7;
inline constexpr DWORD kFirstPaletteResource = 301;

// Makes a switch the variant i: its mode, the sample items and the face
// built at its own position in the sample size; false for another i or a
// switch that already has items.
bool ConfigurePaletteVariant(DWORD i, CMultiSwitch* instrument);

class CMultiSwitchThumbnailView : public vi_basic::CPictureThumbnailView {
 public:
  CMultiSwitchThumbnailView();
  // Configures the switch dropped from element index as that variant (a
  // dropped instrument of another class is left as made).
  void DropCompleted(INT index, qk_vinst::CInstrument* instrument) override;
};

class CMultiSwitchPalette : public vi_basic::CPicturePalette<CMultiSwitchThumbnailView> {};

// The multi_switch's page on the given rectangle.
qk_pal::CAbstractPaletteNode* MakeMultiSwitchPalette(INT x, INT y, INT width, INT height);

}  // namespace vi_msw
