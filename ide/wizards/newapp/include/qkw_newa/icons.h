// The new-application wizard's icons (namespace qkw_new_): the wizard's
// own 20 x 20 icon that GetWizardInfo hands out, and the four 60 x 60
// icons of page 6 that show the switching controls on the right, left,
// top and bottom. Also the two text styles of page 1's mode options
// (qkw_newa::SetGC).
//
// Ownership: the wizard icon is the library's resource icon (valid while
// the library is loaded); the placement icons are made when the library
// is attached and freed when it is detached. Threads: the GUI thread.
#pragma once

#include <cstdint>

#include "views/vgr.h"
#include "w32/handle.h"

namespace qkw_new_ {

// The icon resources of the library.
inline constexpr std::uint32_t kWizardIconResource = 1;
inline constexpr std::uint32_t kFirstPlacementIcon = 2;  // right, left, top, bottom
inline constexpr int kPlacementIcons = 4;

// Empties the icon pointers (once; the framework's graphics first).
void Init_();
// The attach: the wizard icon and the placement icons of the module.
void InitIcons(w32::HMODULE module);
void DoneIcons();
vgr::TIcon WizardIcon();
// Placement index 0 right, 1 left, 2 top, 3 bottom; null outside.
vgr::TIcon PlacementIcon(int index);

}  // namespace qkw_new_

namespace qkw_newa {

// Copies the framework's text styles 20 and 21 with the caption font.
void SetGC();
// The two styles (20, 21) SetGC made.
vgr::TGContext* ModeStyles();

}  // namespace qkw_newa
