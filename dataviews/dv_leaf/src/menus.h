// The sheet's menus (menus.cpp): the items of its DataView menu.
//
// Threads: the GUI thread. Errors: none.
#pragma once

#include "dv_leaf/sheet.h"

namespace dv_leaf {

class CColumnView;

// The width and height items of the context menu and of the header's
// pop-up menu, and the header's own items.
enum : DWORD {
  cmHideColumn = 1040,
  cmStandardWidth = 1041,
  cmOptimalWidth = 1042,
  cmMaximalWidth = 1043,
  cmStandardHeight = 1044,
  cmOptimalHeight = 1045,
  cmAlignLeft = 1046,
  cmAlignCenter = 1047,
  cmAlignRight = 1048,
};

// Whether two fonts are one: the same handle or the same description.
bool SameFont(vgr::HFONT a, vgr::HFONT b);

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

// The column header's pop-up menu for a column (at its position), run at
// the mouse: the data source's sub-menu first (its commands go to its
// receiver as kind 0x2000 with the column's position), then the column's
// items; the columns are measured again after a change.
void RunColumnMenu(CColumnView& header, CColumnListElem* column, DWORD position);

}  // namespace dv_leaf
