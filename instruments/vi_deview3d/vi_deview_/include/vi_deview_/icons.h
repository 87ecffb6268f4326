// The icons of the 3D data viewer library: the class pictures (resources
// 1000, 40 x 40, and 1001, 20 x 20, the data the exports hand out) and the
// tool pictures 1026 to 1030, 1035 to 1038, 1055 and 1099, each loaded
// into a normal and a grey handle. LoadIcons runs when the library loads
// (it first releases what an earlier call loaded), FreeIcons when it
// unloads.
//
// Ownership: the module owns the tool icons; the class pictures belong to
// the resource table and are only forgotten. Threads: the library's load
// and unload, then read on the GUI thread. Errors: a missing resource
// leaves its handles null.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_deview_ {

// The library file the icons are loaded from.
inline constexpr char kModuleName[] = "vi_deview3d.dll";
inline constexpr qk::DWORD kIconLarge = 1000;
inline constexpr qk::DWORD kIconSmall = 1001;
inline constexpr qk::DWORD kToolIcons[] = {1026, 1027, 1028, 1029, 1030, 1035, 1036, 1037, 1038, 1055, 1099};
inline constexpr qk::DWORD kToolIconCount = sizeof kToolIcons / sizeof kToolIcons[0];

extern vgr::TIcon PiconSmall;
extern vgr::TIcon PiconLarge;
// The tool picture of a resource number (null when not one of the table
// or not loaded).
vgr::TIcon ToolIcon(qk::DWORD id);
vgr::TIcon GreyToolIcon(qk::DWORD id);

// The module the icons come from (null: the library found by its name).
void SetIconModule(void* module);
void LoadIcons();
void FreeIcons();

void Init_();

}  // namespace vi_deview_
