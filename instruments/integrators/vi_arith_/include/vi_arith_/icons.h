// The icons of vi_arith (namespace vi_arith_): resource icons of type 4192 of the
// library's own module (vgr::ResIconNum), embedded by qk_embed_icons; the
// odd ids hold the 20-pixel images, the even ones the 40-pixel images.
// The pointers are set when the library is attached and cleared when it is
// detached.
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// a missing resource leaves its pointer null.
#pragma once

#include <cstddef>

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_arith_ {

inline constexpr std::size_t kIconCount = 6;
// Resource ids and the indexes of their pointers in Icons.
inline constexpr qk::DWORD idLibrary40 = 1000;
inline constexpr qk::DWORD idLibrary20 = 1001;
inline constexpr qk::DWORD idIntegrator40 = 1010;
inline constexpr qk::DWORD idIntegrator20 = 1011;
inline constexpr qk::DWORD idTime40 = 1012;
inline constexpr qk::DWORD idTime20 = 1013;
inline constexpr std::size_t iconLibrary40 = 0;
inline constexpr std::size_t iconLibrary20 = 1;
inline constexpr std::size_t iconIntegrator40 = 2;
inline constexpr std::size_t iconIntegrator20 = 3;
inline constexpr std::size_t iconTime40 = 4;
inline constexpr std::size_t iconTime20 = 5;
inline constexpr qk::DWORD kIconIds[kIconCount] = {idLibrary40,    idLibrary20, idIntegrator40,
                                                   idIntegrator20, idTime40,    idTime20};

extern vgr::TIcon Icons[kIconCount];

// Run once (vi_frame::FirstRun): the framework's graphics.
void Init_();
// Attach: clears the pointers, then sets them from the module's resources.
void AttachIcons();
// Detach: clears the pointers.
void DetachIcons();

}  // namespace vi_arith_
