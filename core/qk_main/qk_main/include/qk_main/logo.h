// The system's logo box: the screen rectangle of the start-up logo and the
// box of the about command.
//
// The rectangle: the core's start empties it and nothing in the core sets
// it otherwise; a host may, so that progress windows shown during start-up
// stand below the logo.
//
// The box itself belongs to the logo library, which this build does not
// have: a host that has one installs its entry with SetLogoBox, and until
// then the about command shows nothing.
//
// Threads: GUI thread only.
#pragma once

#include "views/vscreen.h"
#include "views/vview.h"

namespace qk_main {

extern vcore::TRect LogoRect;

// Shows the logo box modally over the owner view and returns when it is
// closed.
using TLogoBox = void (*)(view::CView* owner);
// Installs the logo box (null: none); the one installed before.
TLogoBox SetLogoBox(TLogoBox box);
// The about command: the installed logo box over the owner; nothing
// without an owner view or without a logo box.
void DoLogoBox(view::CView* owner);

}  // namespace qk_main
