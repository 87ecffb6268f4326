// The icons of the alarm viewer plug-in: the class pictures (resources
// 1000, 40 x 40, and 1001, 20 x 20), and the pictures 1055 to 1084 and
// 1099, each loaded into a normal and a grey form: the tool bar's, the
// alarm table's row pictures (1069 to 1076) and the column editor's
// buttons (1079 to 1084). LoadIcons runs when the library loads,
// ReleaseIcons when it unloads.
//
// Ownership: the module owns the loaded icons; the class pictures belong
// to the resource table and are only forgotten. Threads: the library's
// load and unload, then read on the GUI thread. Errors: a missing resource
// leaves its forms null.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace vi_alrm_ {

inline constexpr qk::DWORD kIconLarge = 1000;
inline constexpr qk::DWORD kIconSmall = 1001;
inline constexpr qk::DWORD kIconFirst = 1055;
inline constexpr qk::DWORD kIconLast = 1084;
inline constexpr qk::DWORD kIconExtra = 1099;
// The alarm table's row pictures.
inline constexpr qk::DWORD kRowFinished = 1069;
inline constexpr qk::DWORD kRowFinishedConfirmed = 1070;
inline constexpr qk::DWORD kRowActive = 1071;
inline constexpr qk::DWORD kRowConfirmed = 1072;
inline constexpr qk::DWORD kRowFinishedGroupConfirmed = 1073;
inline constexpr qk::DWORD kRowGroupConfirmed = 1074;
inline constexpr qk::DWORD kRowConfirm = 1075;
inline constexpr qk::DWORD kRowConfirmGroup = 1076;

// The class pictures (the data of resources 1001 and 1000).
extern vgr::TIcon PiconSmall;
extern vgr::TIcon PiconLarge;
// The pictures by resource number (null when not loaded or not listed).
vgr::TIcon Icon(qk::DWORD id);
vgr::TIcon GreyIcon(qk::DWORD id);

// The module handle the icons are loaded from (the plug-in's).
void SetIconModule(void* module);
void LoadIcons();
void ReleaseIcons();

void Init_();

}  // namespace vi_alrm_
