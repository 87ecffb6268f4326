// The draw library's icon module: the two icons of the instrument class
// (resources 500 and 501, embedded in the plug-in), loaded when the
// library loads and released when it unloads, and the start-up chain of
// the plug-in.
//
// Ownership: the icons are the library's while it is loaded. Threads: the
// thread that loads the library. Errors: a missing resource leaves its
// icon null.
#pragma once

#include <cstddef>

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_cnvs_ {

inline constexpr qk::DWORD kIconLarge = 500;
inline constexpr qk::DWORD kIconSmall = 501;
inline constexpr std::size_t kIconCount = 2;
// By id: 500, 501.
extern vgr::TIcon Icons[kIconCount];

void LoadIcons();
void ReleaseIcons();
// First call only: the instrument's modules, then the module graphics
// context from its template with the framework's default font.
void Init_();

}  // namespace vi_cnvs_
