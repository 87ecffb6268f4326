// The icons of vi_trace (namespace vi_trace_): resource icons of type 4192
// of the library's own module, embedded by qk_embed_icons (the library's
// tools/draw_icons.py draws them). Two groups:
//  - the class icons 1000 to 1005, resource icons handed to the instrument
//    manager (the library's, the trend's and the trend viewer's 40- and
//    20-pixel pictures);
//  - the tool icon pairs 1006 to 1014, icons made from the resources with
//    their grey twins, for the trend's tool buttons (1009 is not used by
//    the trend).
// LoadIcons sets both groups when the library is attached, FreeIcons
// releases the pairs and clears every variable when it is detached.
//
// Threads: the thread that loads the library and the GUI thread. Errors: a
// missing resource leaves its variable null.
#pragma once

#include <cstddef>

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_trace_ {

using qk::DWORD;

inline constexpr DWORD kFirstIcon = 1000;
inline constexpr std::size_t kClassIconCount = 6;
inline constexpr DWORD kFirstToolIcon = 1006;
inline constexpr DWORD kLastToolIcon = 1014;
inline constexpr std::size_t kToolIconCount = kLastToolIcon - kFirstToolIcon + 1;

inline constexpr DWORD idLibrary40 = 1000, idLibrary20 = 1001;
inline constexpr DWORD idTrend40 = 1002, idTrend20 = 1003;
inline constexpr DWORD idViewer40 = 1004, idViewer20 = 1005;
// The tool buttons' pairs.
inline constexpr DWORD idFileBox = 1006, idLock = 1007, idGrid = 1008, idParameters = 1010;
inline constexpr DWORD idLeft = 1011, idRight = 1012, idPageLeft = 1013, idPageRight = 1014;

// ClassIcons[id - 1000]; ToolIcons and ToolGrayIcons [id - 1006].
extern vgr::TIcon ClassIcons[kClassIconCount];
extern vgr::TIcon ToolIcons[kToolIconCount];
extern vgr::TIcon ToolGrayIcons[kToolIconCount];

// The variable of a class icon (1000 to 1005); the two forms of a tool
// icon (1006 to 1014). An id outside the group is a programming error.
vgr::TIcon* ClassIcon(DWORD id);
vgr::TIcon ToolIcon(DWORD id);
vgr::TIcon ToolGrayIcon(DWORD id);

// Run once: the framework's graphics, and the six class icons set to none.
void Init_();
// Attach: the class icons, then the nine pairs.
void LoadIcons();
// Detach: releases the pairs and clears every variable.
void FreeIcons();

}  // namespace vi_trace_
