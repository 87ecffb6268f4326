// The sheet's menus (menus.cpp): the items of its DataView menu.
//
// Threads: the GUI thread. Errors: none.
#pragma once

#include "dv_leaf/sheet.h"

namespace dv_leaf {

// Fills the emptied DataView menu: the File pop-up (New, Open, Save and Save
// as only with soFileMenu; print, printer and page setup always), a line
// and the Options pop-up, its word wrap item checked by drawFlags.
void FillSheetMenu(view::CPopUpMenu* menu, DWORD options, DWORD drawFlags);

}  // namespace dv_leaf
