// The tab_switch's palette page: five variants, one a mode (0 to 4), each
// shown by its picture (resources "JPEGBinary" 401 to 405 of the library,
// the sample tab_switch as it paints itself) with its caption, in
// thumbnails of 105 x 50 points, and a tab_switch dropped from one
// configured as that variant.
//
// Ownership: the caller owns the page (the instrument manager ends it with
// DonePalette). Threads: the GUI thread. Errors: none; a picture that
// cannot be opened leaves its element empty.
#pragma once

#include "vi_basic/palette.h"

namespace vi_tab {

using qk::DWORD;
using qk::INT;

class CTabSwitch;

// The variants, the resource id of the first one's picture (variant i has
// 401 + i) and the page's thumbnail size.
inline constexpr DWORD kPaletteVariants = 5;
inline constexpr DWORD kFirstPaletteResource = 401;
inline constexpr INT kThumbnailWidth = 105;
inline constexpr INT kThumbnailHeight = 50;

// Makes a tab_switch the variant i: the variant's size at its own
// position, its mode, the tabs "item 1" and "item 2" and its control;
// false for another i or a tab_switch that already has tabs.
bool ConfigurePaletteVariant(DWORD i, CTabSwitch* instrument);

class CTabSwitchThumbnailView : public vi_basic::CPictureThumbnailView {
 public:
  CTabSwitchThumbnailView();
  // Configures the tab_switch dropped from element index as that variant
  // (a dropped instrument of another class is left as made).
  void DropCompleted(INT index, qk_vinst::CInstrument* instrument) override;
};

class CTabSwitchPalette : public vi_basic::CPicturePalette<CTabSwitchThumbnailView> {};

// The tab_switch's page on the given rectangle.
qk_pal::CAbstractPaletteNode* MakeTabSwitchPalette(INT x, INT y, INT width, INT height);

}  // namespace vi_tab
