// The icons of the 3D model instruments library (namespace vi_models_): the
// library's own 20 and 40 pixel icons (resources 1000 and 1001) and the
// pair of each class (1002 to 1027), icon resources (type 4192) of the
// library that tools/draw_icons.py draws. An icon is the framework's view
// of the resource data (vgr::ResIconNum): nothing is allocated for it.
//
// Ownership: the library's resources. Threads: the thread that loads the
// library. Errors: a missing resource leaves its icon null.
#pragma once

#include <cstddef>

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_models_ {

inline constexpr qk::DWORD kFirstIcon = 1000;
inline constexpr std::size_t kIconCount = 28;
// The ids of the 20 pixel icons (the 40 pixel one is the next id).
inline constexpr qk::DWORD idModels20 = 1000;
inline constexpr qk::DWORD idMixer20 = 1002;
inline constexpr qk::DWORD idShape20 = 1004;
inline constexpr qk::DWORD idVentilator20 = 1006;
inline constexpr qk::DWORD idTank20 = 1008;
inline constexpr qk::DWORD idBend20 = 1010;
inline constexpr qk::DWORD idFlange20 = 1012;
inline constexpr qk::DWORD idPipe20 = 1014;
inline constexpr qk::DWORD idVPipe20 = 1016;
inline constexpr qk::DWORD idElbow20 = 1018;
inline constexpr qk::DWORD idValve20 = 1020;
inline constexpr qk::DWORD idPump20 = 1022;
inline constexpr qk::DWORD idGauge20 = 1024;
inline constexpr qk::DWORD idTree20 = 1026;

// The icon addresses by id - kFirstIcon (null until InitIcons).
// The addresses are one table by id, not a variable per icon: the class
// table names each class by its first id and takes the pair from here,
// and attach and detach walk the whole table, so an icon added to the
// resources cannot be missed by either.
extern vgr::TIcon IconAddresses[kIconCount];
inline vgr::TIcon* IconAddress(qk::DWORD id) {
  return &IconAddresses[id - kFirstIcon];
}

// Attach: the 28 icons from the library's resources. Detach: all null.
void InitIcons();
void DoneIcons();

} // namespace vi_models_
