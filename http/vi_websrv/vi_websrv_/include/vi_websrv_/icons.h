// The icons of vi_websrv (namespace vi_websrv_): resource icons of the
// library's own module (vgr::ResIconNum), embedded by qk_embed_icons: 1000
// the 40-pixel image, 1001 the 20-pixel one. The library and its one class
// show the same pair. The pointers are set when the library is attached;
// nothing is released when it is detached (the resources are the module's).
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// a missing resource leaves its pointer null.
#pragma once

#include <cstddef>

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_websrv_ {

inline constexpr std::size_t kIconCount = 2;
inline constexpr qk::DWORD idIcon40 = 1000;
inline constexpr qk::DWORD idIcon20 = 1001;
inline constexpr std::size_t icon40 = 0;
inline constexpr std::size_t icon20 = 1;
inline constexpr qk::DWORD kIconIds[kIconCount] = {idIcon40, idIcon20};

extern vgr::TIcon Icons[kIconCount];

// Run once (vi_frame::FirstRun): the framework's graphics, then the icon
// pointers are cleared.
void Init_();
// Attach: sets the pointers from the module's resources.
void AttachIcons();

}  // namespace vi_websrv_
