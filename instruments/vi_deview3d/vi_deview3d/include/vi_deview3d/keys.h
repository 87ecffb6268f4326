// Keys and the pop-up menu of the running 3D data viewer: a key or
// accelerator event rewritten into its command, the menu's entries by the
// offered tools (texts from the runtime message file's section
// "data_viewer" over their built-in defaults) and its place on the screen.
//
// Threads: the GUI thread. Errors: none; an event that names no command
// is left alone, and no menu is made when it would offer nothing.
#pragma once

#include "qk/types.h"
#include "views/vmenu.h"

namespace vi_deview3d {

class CViewer;

// The key or accelerator event rewritten in place into its command event
// (kind kCommandEvent); other events are left alone.
void TranslateKey(CViewer& viewer, vcore::TEvent* event);
// The menu's entries; false (the menu left empty) when the offered tools
// hold none of the menu's.
bool FillPopupMenu(CViewer& viewer, view::CAbstractMenu& menu);
// Where a menu of that size opens: centred under the instrument's top edge
// (not left of the instrument), moved left and up to end on the screen.
view::TRect PopupMenuPlace(CViewer& viewer, qk::INT width, qk::INT height);

}  // namespace vi_deview3d
