// The icons of the model viewer library (namespace vi_objmodel_): the
// library's 20 and 40 pixel icons, which the model instrument shows too
// (icon resources 1000 and 1001, type 4192, drawn by tools/draw_icons.py).
// An icon is the framework's view of the resource data (vgr::ResIconNum):
// nothing is allocated for it. The palette's button icons (1100 and 1101)
// are made and released by the palette itself.
//
// Ownership: the library's resources. Threads: the thread that loads the
// library. Errors: a missing resource leaves its icon null.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_objmodel_ {

inline constexpr qk::DWORD idIcon20 = 1000;
inline constexpr qk::DWORD idIcon40 = 1001;
// The palette's buttons: a magnifier with a plus, and with a minus.
inline constexpr qk::DWORD idIconLarger = 1100;
inline constexpr qk::DWORD idIconSmaller = 1101;

// Null until InitIcons and after DoneIcons.
extern vgr::TIcon adr_iconGroup20, adr_iconGroup40, adr_iconGLModel20, adr_iconGLModel40;

// Attach: the four icon addresses from the library's resources. Detach:
// all null.
void InitIcons();
void DoneIcons();

} // namespace vi_objmodel_
