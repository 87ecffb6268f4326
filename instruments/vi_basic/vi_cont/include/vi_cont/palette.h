// The control's palette page: ten variants (knob, bitmap knob, sliders,
// numeric and edit lines, the value dialog's face), each drawn live: the
// view makes a control of the variant through the instrument manager while
// the element is prepared, paints it whole (its face and its child
// controls) into the element's image, and ends it with the element.
// A control dropped from an element takes the variant's mode, content and
// size at its place.
//
// Ownership: the caller owns the page (the instrument manager ends it with
// DonePalette); the view owns the control of the prepared element.
// Threads: the GUI thread. Errors: none; without a manager an element
// stays empty.
#pragma once

#include "vi_basic/palette.h"

namespace vi_cont {

using qk::DWORD;
using qk::INT;

class CAnalogControl;

class CControlThumbnailView : public vi_basic::CSampleThumbnailView {
 public:
  CControlThumbnailView();

  // The control of the prepared element (null when none).
  CAnalogControl* Sample() const;

 protected:
  bool ConfigureSample(DWORD index, qk_vinst::CInstrument* instrument, bool sample) override;
};

class CControlPalette : public vi_basic::CPalettePage<CControlThumbnailView> {};

// The control's page on the given rectangle.
qk_pal::CAbstractPaletteNode* MakeControlPalette(INT x, INT y, INT width, INT height);

}  // namespace vi_cont
