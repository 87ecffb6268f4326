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

// Where a pop-up menu of the size opens for the mouse at (x, y): moved left
// and up so that it stays on the screen.
vcore::TRect PopUpPlace(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

// The context menu of the sheet's corner (unless soNoContextMenu), run at
// the mouse; its choice is carried out.
void RunContextMenu(CSheetDataView& sheet);

}  // namespace dv_leaf
