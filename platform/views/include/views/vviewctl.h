// The base of controls that paint themselves: a control (vcont::CControl)
// that its class draws in its own PaintView and that can be switched off
// and on as a whole.
//
// Ownership: as every view; the creator deletes it after Done.
// Threads: GUI thread only.
// Errors: none; a control that is not shown is only marked, and paints
// its new look when it is shown.
#pragma once

#include "views/vcont.h"

namespace vcont {

class CViewControl : public CControl {
 public:
  // Sets the rectangle; the control is enabled.
  void Init(const TRect& rect);
  // Enable lets the mouse and keys reach the control again, Disable stops
  // them (the router passes over a disabled view); both repaint it.
  void Enable();
  void Disable();
};

}  // namespace vcont
