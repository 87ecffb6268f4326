// The icons of vi_store (namespace vi_store_): resource icons of type 4192
// of the library's own module, embedded by qk_embed_icons (the library's
// tools/draw_icons.py draws them). Two groups, one variable an icon:
//  - the description icons 1000 to 1011, resource icons handed to the
//    instrument manager (the library's and each class's 20- and 40-pixel
//    pictures);
//  - the drawing icons 1002 to 1032, icons made from the resources for the
//    instruments' painting and tool buttons (1002 to 1011 once more, in
//    variables of their own).
// LoadIcons sets both groups when the library is attached, FreeIcons
// releases the made ones and clears every variable when it is detached.
//
// Threads: the thread that loads the library and the GUI thread. Errors: a
// missing resource leaves its variable null.
#pragma once

#include <cstddef>

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_store_ {

using qk::DWORD;

inline constexpr DWORD kFirstIcon = 1000;
inline constexpr DWORD kFirstDrawingIcon = 1002;
inline constexpr DWORD kLastIcon = 1032;
inline constexpr std::size_t kDescriptionIconCount = 12;
inline constexpr std::size_t kDrawingIconCount = kLastIcon - kFirstDrawingIcon + 1;

// The library's and the classes' pictures.
inline constexpr DWORD idLibrary40 = 1000, idLibrary20 = 1001;
inline constexpr DWORD idAlarm40 = 1002, idAlarm20 = 1003;
inline constexpr DWORD idArchiver40 = 1004, idArchiver20 = 1005;
inline constexpr DWORD idRecipe40 = 1006, idRecipe20 = 1007;
inline constexpr DWORD idJournal40 = 1008, idJournal20 = 1009;
inline constexpr DWORD idBackup40 = 1010, idBackup20 = 1011;

// DescriptionIcons[id - 1000] and DrawingIcons[id - 1002].
extern vgr::TIcon DescriptionIcons[kDescriptionIconCount];
extern vgr::TIcon DrawingIcons[kDrawingIconCount];

// The variable of a description icon (1000 to 1011) and a drawing icon
// (1002 to 1032); an id outside the group is a programming error.
vgr::TIcon* DescriptionIcon(DWORD id);
vgr::TIcon DrawingIcon(DWORD id);

// Run once: the framework's graphics, and the description icons 1000 to
// 1009 set to none.
void Init_();
// Attach: the description icons one by one, then the drawing icons in
// the group's loading order.
void LoadIcons();
// Detach: releases the drawing icons and clears every variable.
void FreeIcons();

}  // namespace vi_store_
