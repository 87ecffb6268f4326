// The meter's palette page: twenty variants, each shown by its picture
// (resources "JPEGBinary" 101 to 120 of the library) with its caption, and
// a meter dropped from one configured as that variant.
//
// Ownership: the caller owns the page (the instrument manager ends it with
// DonePalette). Threads: the GUI thread. Errors: none; a picture that
// cannot be opened leaves its element empty.
#pragma once

#include "vi_basic/palette.h"

namespace vi_meter {

using qk::DWORD;
using qk::INT;

// The resource id of the first variant's picture; variant i has 101 + i.
inline constexpr DWORD kFirstPaletteResource = 101;

class CMeterThumbnailView : public vi_basic::CPictureThumbnailView {
 public:
  CMeterThumbnailView();
  // Configures the meter dropped from element index as that variant (a
  // dropped instrument of another class is left as made).
  void DropCompleted(INT index, qk_vinst::CInstrument* instrument) override;
};

class CMeterPalette : public vi_basic::CPalettePage<CMeterThumbnailView> {};

// The meter's page on the given rectangle.
qk_pal::CAbstractPaletteNode* MakeMeterPalette(INT x, INT y, INT width, INT height);

}  // namespace vi_meter
