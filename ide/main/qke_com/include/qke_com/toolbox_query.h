// The tool-box query of the environment's editors: which buttons the main
// window's tool boxes carry for the source editor (kind 1), the visual
// editor (3), the main window (5) and its main tool box (7), in parts 2
// and 3 of a tool box, and the adjustment of the commands that follow the
// environment's state whenever an editor kind's commands are adjusted.
//
// Ownership: the query is the main window's and holds nothing; the icons
// and texts it hands out are the libraries' own. Threads: the GUI thread.
#pragma once

#include "qke_com/editor_ide.h"

namespace qke_com {

class CcomIDE;

// Item kinds of the answer beyond the editor components' own: the button
// of the third style (the two mode toggles).
inline constexpr qk::DWORD akToggle = 5;
// The width of a gap.
inline constexpr qk::DWORD kToolBoxGapWidth = 8;
// The groups of a tool box: the editor's own (this query answers none),
// the edit group and the mode group.
inline constexpr qk::DWORD kToolBoxPartOwn = 1;
inline constexpr qk::DWORD kToolBoxPartEdit = 2;
inline constexpr qk::DWORD kToolBoxPartMode = 3;

class CIDEToolBoxQuery : public qke_di::CToolBoxViewQuery {
 public:
  explicit CIDEToolBoxQuery(CcomIDE* ide) : IDE(ide) {}

  bool GetView(qk::DWORD part, qk::DWORD editorKind, qk::DWORD unused, qk::DWORD index,
               qke_di::TAnswer& answer) override;
  void AdjustDisabledAndCheckedItems(qk::DWORD editorKind, qk::DWORD item, view::CMenuBar* menu,
                                     vtool::CToolBox* toolBox) override;

  CcomIDE* IDE;
};

}  // namespace qke_com
