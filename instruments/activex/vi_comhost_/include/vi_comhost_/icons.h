// The icons of vi_comhost (namespace vi_comhost_): resource icons of type
// 4192 of the library's own module, embedded by qk_embed_icons. The library
// hands out the resource icons of 1001 and 1002 (vgr::ResIconNum, the
// resource's own bytes) and makes framework icons of 1001 and 1003 for the
// active_x instrument's panes.
//
// Ownership: the library releases the framework icons when it is detached;
// the resource icons are the module's. Threads: the thread that loads the
// library and the GUI thread. Errors: a missing resource leaves its
// pointer null.
#pragma once

#include <cstddef>

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_comhost_ {

// Resource ids.
inline constexpr qk::DWORD idLibrary20 = 1001;
inline constexpr qk::DWORD idLibrary40 = 1002;
inline constexpr qk::DWORD idPane20 = 1003;

// The resource icons handed to the instrument manager.
extern vgr::TIcon IconLibrary20;
extern vgr::TIcon IconLibrary40;

inline constexpr std::size_t kIconCount = 2;
// The framework icons, of 1001 and 1003.
inline constexpr std::size_t iconLibrary20 = 0;
inline constexpr std::size_t iconPane20 = 1;
extern vgr::TIcon Icons[kIconCount];

// Run once (vi_frame::FirstRun): the framework's graphics.
void Init_();

// Attach: the resource icons and the framework icons.
void AttachIcons();
// Detach: releases the framework icons.
void DetachIcons();

}  // namespace vi_comhost_
