// The icons of the basic 3D instruments library (namespace vi_solid_): the
// library's own 20 and 40 pixel icons (resources 1000 and 1001) and the
// pair of each class (1002 to 1023), icon resources (type 4192) of the
// library that tools/draw_icons.py draws. An icon is the framework's view
// of the resource data (vgr::ResIconNum): nothing is allocated for it.
//
// Ownership: the library's resources. Threads: the thread that loads the
// library. Errors: a missing resource leaves its icon null.
#pragma once

#include <cstddef>

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_solid_ {

inline constexpr qk::DWORD kFirstIcon = 1000;
inline constexpr std::size_t kIconCount = 24;
// The ids of the 20 pixel icons (the 40 pixel one is the next id).
inline constexpr qk::DWORD idGroup20 = 1000;
inline constexpr qk::DWORD idGLButton20 = 1002;
inline constexpr qk::DWORD idGLChart20 = 1004;
inline constexpr qk::DWORD idGLGraph20 = 1006;
inline constexpr qk::DWORD idGLKnob20 = 1008;
inline constexpr qk::DWORD idGLLED20 = 1010;
inline constexpr qk::DWORD idGLPointer20 = 1012;
inline constexpr qk::DWORD idGLSegmentDisplay20 = 1014;
inline constexpr qk::DWORD idGLStringDisplay20 = 1016;
inline constexpr qk::DWORD idGLTextDisplay20 = 1018;
inline constexpr qk::DWORD idGLTextLabel20 = 1020;
inline constexpr qk::DWORD idGLPoster20 = 1022;

// The icon addresses by id - kFirstIcon (null until InitIcons).
// The addresses are one table by id, not a variable per icon: the class
// table names each class by its first id and takes the pair from here,
// and attach and detach walk the whole table, so an icon added to the
// resources cannot be missed by either.
extern vgr::TIcon IconAddresses[kIconCount];
inline vgr::TIcon* IconAddress(qk::DWORD id) {
  return &IconAddresses[id - kFirstIcon];
}

// Attach: the 24 icons from the library's resources. Detach: all null.
void InitIcons();
void DoneIcons();

} // namespace vi_solid_
