// The icons of the particle effects library (namespace vi_particles_): the
// library's own 20 and 40 pixel icons (resources 1000 and 1001) and the
// pair of each class (1002 to 1011), icon resources (type 4192) of the
// library that tools/draw_icons.py draws. An icon is the framework's view
// of the resource data (vgr::ResIconNum): nothing is allocated for it.
//
// Ownership: the library's resources. Threads: the thread that loads the
// library. Errors: a missing resource leaves its icon null.
#pragma once

#include <cstddef>

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_particles_ {

inline constexpr qk::DWORD kFirstIcon = 1000;
inline constexpr std::size_t kIconCount = 12;
// The ids of the 20 pixel icons (the 40 pixel one is the next id).
inline constexpr qk::DWORD idGroup20 = 1000;
inline constexpr qk::DWORD idGLSmoke20 = 1002;
inline constexpr qk::DWORD idGLFire20 = 1004;
inline constexpr qk::DWORD idGLSpark20 = 1006;
inline constexpr qk::DWORD idGLBlast20 = 1008;
inline constexpr qk::DWORD idGLBillb20 = 1010;

// The icon addresses by id - kFirstIcon (null until InitIcons and after
// DoneIcons).
// The addresses are one table by id, not a variable per icon: the class
// table names each class by its first id and takes the pair from here,
// and attach and detach walk the whole table, so an icon added to the
// resources cannot be missed by either.
extern vgr::TIcon IconAddresses[kIconCount];
inline vgr::TIcon* IconAddress(qk::DWORD id) {
  return &IconAddresses[id - kFirstIcon];
}

// Attach: the twelve icons from the library's resources. Detach: all null.
void InitIcons();
void DoneIcons();

} // namespace vi_particles_
