// The system's logo box: the screen rectangle of the start-up logo and the
// box of the about command.
//
// The rectangle: the core's start empties it and nothing in the core sets
// it otherwise; a host may, so that progress windows shown during start-up
// stand below the logo.
//
// The box itself is the logo library's (qk_logo::DoLogoBox).
//
// Threads: GUI thread only.
#pragma once

#include "views/vscreen.h"
#include "views/vview.h"

namespace qk_main {

extern vcore::TRect LogoRect;

// The about command: the logo box, without a user's name or organisation,
// modally over the owner; nothing without an owner view.
void DoLogoBox(view::CView* owner);

}  // namespace qk_main
