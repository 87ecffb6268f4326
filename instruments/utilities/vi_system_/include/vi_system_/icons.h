// The icons of vi_system (namespace vi_system_): resource icons of type 4192 of the
// library's own module (vgr::ResIconNum), embedded by qk_embed_icons; the
// odd ids hold the 20-pixel images, the even ones the 40-pixel images.
// The pointers are set when the library is attached; nothing is released
// when it is detached (the resources are the module's).
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// a missing resource leaves its pointer null.
#pragma once

#include <cstddef>

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_system_ {

inline constexpr std::size_t kIconCount = 8;
// Resource ids and the indexes of their pointers in Icons.
inline constexpr qk::DWORD idLibrary40 = 1000;
inline constexpr qk::DWORD idLibrary20 = 1001;
inline constexpr qk::DWORD idKeyboard40 = 1002;
inline constexpr qk::DWORD idKeyboard20 = 1003;
inline constexpr qk::DWORD idFile40 = 1004;
inline constexpr qk::DWORD idFile20 = 1005;
inline constexpr qk::DWORD idScanner40 = 1006;
inline constexpr qk::DWORD idScanner20 = 1007;
inline constexpr std::size_t iconLibrary40 = 0;
inline constexpr std::size_t iconLibrary20 = 1;
inline constexpr std::size_t iconKeyboard40 = 2;
inline constexpr std::size_t iconKeyboard20 = 3;
inline constexpr std::size_t iconFile40 = 4;
inline constexpr std::size_t iconFile20 = 5;
inline constexpr std::size_t iconScanner40 = 6;
inline constexpr std::size_t iconScanner20 = 7;
inline constexpr qk::DWORD kIconIds[kIconCount] = {idLibrary40, idLibrary20, idKeyboard40, idKeyboard20,
                                                   idFile40,    idFile20,    idScanner40,  idScanner20};

extern vgr::TIcon Icons[kIconCount];

// Run once (vi_frame::FirstRun): the framework's graphics, then the icon
// pointers are cleared.
void Init_();
// Attach: sets the pointers from the module's resources.
void AttachIcons();

}  // namespace vi_system_
