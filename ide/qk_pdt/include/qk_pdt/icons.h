// The driver inspector's library entry and icons: the library's module
// handle, the icons of its trees and lists (resources 1001 to 1012 of type
// 4192 in the library, five of them also in a grey form) and those of the
// tools of its tool boxes (1013 to 1017, each with its grey form for a
// disabled tool).
//
// AttachLibrary and DetachLibrary are what the library does when it is
// loaded and unloaded (a static object of the plug-in calls them): attach
// stores the module and loads the icons once, detach releases them. The
// icons come from the resources of the module that holds this code, found
// from its own address.
//
// Ownership: the icons belong to this module; DetachLibrary frees them and
// clears every pointer. Threads: the thread that loads the library.
// Errors: an icon whose resource is missing stays null.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace qk_pdt {

// The library's module handle, written when the library is attached.
extern void* HThisDLLInstance;

}  // namespace qk_pdt

namespace qk_pdt_ {

// Set while the icons are loaded.
extern qk::BYTE loaded;

extern vgr::TIcon icon1001;
extern vgr::TIcon icon1002;
extern vgr::TIcon icon1002Gray;
extern vgr::TIcon icon1003;
extern vgr::TIcon icon1004;
extern vgr::TIcon icon1005;
extern vgr::TIcon icon1006;
extern vgr::TIcon icon1007;
extern vgr::TIcon icon1008;
extern vgr::TIcon icon1008Gray;
extern vgr::TIcon icon1009;
extern vgr::TIcon icon1009Gray;
extern vgr::TIcon icon1010;
extern vgr::TIcon icon1010Gray;
extern vgr::TIcon icon1011;
extern vgr::TIcon icon1011Gray;
extern vgr::TIcon icon1012;
// The tools: "Použít", "Uzavřít", "Vložit", "Přidat", "Odstranit".
extern vgr::TIcon icon1013;
extern vgr::TIcon icon1013Gray;
extern vgr::TIcon icon1014;
extern vgr::TIcon icon1014Gray;
extern vgr::TIcon icon1015;
extern vgr::TIcon icon1015Gray;
extern vgr::TIcon icon1016;
extern vgr::TIcon icon1016Gray;
extern vgr::TIcon icon1017;
extern vgr::TIcon icon1017Gray;

// One icon of the table: its resource number, the normal icon and the grey
// one (null when the number has none).
struct TIconSlot {
  qk::DWORD number;
  vgr::TIcon* normal;
  vgr::TIcon* gray;
};
// The table in resource order (seventeen slots).
const TIconSlot* IconTable(qk::DWORD& count);

// Loads every icon of the table unless they are loaded.
void LoadIcons();
// Releases every icon and clears the pointers when they are loaded.
void ReleaseIcons();

// The library is loaded: keeps its module handle and loads the icons.
void AttachLibrary(void* module);
// The library is unloaded: releases the icons.
void DetachLibrary();

// Run-once module initialiser (starts the graphics module).
void Init_();

}  // namespace qk_pdt_
