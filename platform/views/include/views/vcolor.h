// The colour choice: a pop-up that edits a colour, and the colour box
// control that opens it.
//
// With a display it is Qt's colour dialog; headless it takes the next
// answer of the dialog script (vdlg::ScriptedAnswer): "#RRGGBB" (hex) or
// "cancel". Threads: GUI thread only.
#pragma once

#include <cstdint>

#include "views/vcont.h"
#include "views/vgr.h"

namespace vcolor {

// Opens the choice at a screen position on a colour: cmOK (4) with the
// colour changed to the one taken; cmCancel (5), the colour untouched, when
// cancelled, when no answer is left or when the answer is no colour.
std::uint32_t DoColorBoxPopUp(std::int32_t x, std::int32_t y, vgr::TColor& color);

// A colour from its "#RRGGBB" text; FALSE for anything else.
bool ParseColorText(const char* text, vgr::TColor& color);

// A control showing a colour in a sunken frame. A press (or Space) opens
// the colour choice under it; a colour taken there becomes the box's and
// sends ncColorChosen (85).
class CColorBox : public vcont::CControl {
 public:
  void Init(const vcore::TRect& rect, vgr::TColor color);
  void PaintView() override;
  vgr::TColor Color() const { return color_; }
  // Sets the colour (no notification).
  void SetColor(vgr::TColor color);

 protected:
  void Pressed() override;

 private:
  vgr::TColor color_ = 0;
};

}  // namespace vcolor
