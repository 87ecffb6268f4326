// The alarm viewer's pop-up menu: its items by the tool content and the
// viewer's state (texts and hot-key positions from the runtime message
// file, sections "alarm_viewer" and "data_viewer", with their Czech
// defaults), and its place near the instrument inside the screen.
//
// Ownership: the menu is the caller's. Threads: GUI thread. Errors: none.
#pragma once

#include "qk/types.h"
#include "views/vcore.h"

namespace view {
class CAbstractMenu;
}

namespace vi_alarmview {

using qk::DWORD;
using qk::INT;

struct TViewerMenuState {
  DWORD ToolContent = 0;
  DWORD ShowEvents = 0;
  bool Browsing = false;
  bool TreesShown = false;
  bool ToolBarShown = false;
  bool PrintCopyOpen = false;
};

// Adds the items to an empty menu and finishes it (Print disabled while a
// print copy exists).
void AddViewerMenuItems(view::CAbstractMenu& menu, const TViewerMenuState& state);
// The menu's top-left corner for an instrument at the screen rectangle:
// centred across it at its top, moved left and up to end inside the screen.
void PlaceViewerMenu(const vcore::TRect& instrument, INT menuWidth, INT menuHeight, INT& x, INT& y);

}  // namespace vi_alarmview
