// The screen rectangle of the start-up logo. The core's start empties it
// and nothing in the core sets it otherwise; a host may, so that progress
// windows shown during start-up stand below the logo.
//
// Threads: GUI thread only.
#pragma once

#include "views/vcore.h"

namespace qk_main {

extern vcore::TRect LogoRect;

}  // namespace qk_main
