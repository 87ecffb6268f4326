// The tab_switch's palette page: five variants, one a mode (0 to 4), each
// drawn live by a sample tab_switch of that mode with the tabs "item 1"
// and "item 2" (its tab control included) under its caption, in
// thumbnails of 105 x 50 points, and a tab_switch dropped from one
// configured as that variant.
//
// Ownership: the caller owns the page (the instrument manager ends it with
// DonePalette); the view owns the sample of the prepared element.
// Threads: the GUI thread. Errors: none; without a manager an element
// stays empty.
#pragma once

#include "vi_basic/palette.h"

namespace vi_tab {

using qk::DWORD;
using qk::INT;

class CTabSwitch;

// The variants and the page's thumbnail size.
inline constexpr DWORD kPaletteVariants = 5;
inline constexpr INT kThumbnailWidth = 105;
inline constexpr INT kThumbnailHeight = 50;

// Makes a tab_switch the variant i: the variant's size at its own
// position, its mode, the tabs "item 1" and "item 2" and its control;
// false for another i or a tab_switch that already has tabs.
bool ConfigurePaletteVariant(DWORD i, CTabSwitch* instrument);

class CTabSwitchThumbnailView : public vi_basic::CSampleThumbnailView {
 public:
  CTabSwitchThumbnailView();

 protected:
  // The sample, or the tab_switch dropped from an element, made that
  // variant (an instrument of another class is left as made).
  bool ConfigureSample(DWORD index, qk_vinst::CInstrument* instrument, bool sample) override;
};

class CTabSwitchPalette : public vi_basic::CPalettePage<CTabSwitchThumbnailView> {};

// The tab_switch's page on the given rectangle.
qk_pal::CAbstractPaletteNode* MakeTabSwitchPalette(INT x, INT y, INT width, INT height);

}  // namespace vi_tab
