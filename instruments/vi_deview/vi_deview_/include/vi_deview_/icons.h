// The icons of the data viewer plug-in: the class pictures (resources
// 1000, 40 x 40, and 1001, 20 x 20) and the pictures of the tool bars and
// menus (resources 1002 to 1030, 1032 to 1059 and 1099, each loaded into a
// normal and a grey variable). LoadIcons runs when the library loads,
// FreeIcons when it unloads.
//
// Ownership: the module owns the loaded icons; the class pictures belong
// to the resource table and are only forgotten. Threads: the library's
// load and unload, then read on the GUI thread. Errors: a missing resource
// leaves its variables null.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_deview_ {

inline constexpr qk::DWORD kIconLarge = 1000;
inline constexpr qk::DWORD kIconSmall = 1001;
inline constexpr qk::DWORD kToolIconFirst = 1002;
inline constexpr qk::DWORD kToolIconLast = 1059;
inline constexpr qk::DWORD kToolIconSkipped = 1031;  // in the file, not loaded
inline constexpr qk::DWORD kToolIconExtra = 1099;
inline constexpr qk::DWORD kToolIconCount = kToolIconLast - kToolIconFirst + 1;

// The class pictures (the data of resources 1001 and 1000).
extern vgr::TIcon PiconSmall;
extern vgr::TIcon PiconLarge;
// The tool pictures by resource number (null when not loaded).
vgr::TIcon ToolIcon(qk::DWORD id);
vgr::TIcon GreyToolIcon(qk::DWORD id);

// The module handle the icons are loaded from (the plug-in's).
void SetIconModule(void* module);
void LoadIcons();
void FreeIcons();
// The icons of the family's shared dialogs only (print page tools and the
// table pane's buttons), for a library that holds just those: loaded into
// the same variables, freed by FreeIcons.
inline constexpr qk::DWORD kDialogIcons[] = {1035, 1036, 1037, 1038, 1039, 1040, 1041, 1042, 1043, 1044, 1054};
void LoadDialogIcons();
// The data of one icon resource of the module.
vgr::TIcon LoadIcon(qk::DWORD id);
// Counts of LoadIcons and FreeIcons runs, for the library's tests.
qk::DWORD IconLoads();
qk::DWORD IconReleases();

void Init_();

}  // namespace vi_deview_
