// The section editors' interface to the development environment (namespace
// qke_di): CdiIDE is the core's environment window extended by eleven
// operations through which editors report to the environment and by the
// table of registered editors, whose menus and tool boxes the environment
// switches. The environment's main window derives from it and overrides
// the eleven operations; the defaults here answer FALSE or do nothing.
//
// The table: entries 0 to 7 are the fixed entries, one for each editor id
// (ids are below 8; a larger id is refused); entries from 8 on hold keyed
// editors in the order they registered. It grows in steps of 8 and keeps
// its entries.
//
// Ownership: the table owns every entry's menu bar and tool box, and the
// views of entries 1 to 3; Done disposes them (Done, then delete). Queries
// are not owned. Threads: the GUI thread.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_main/ide.h"
#include "views/vgr.h"

namespace view {
class CMenuBar;
class CView;
}  // namespace view
namespace vtool {
class CToolBox;
}
namespace qk_data {
class CDriversTreeElem;
}

namespace qke_di {

using qk::DWORD;

// Fixed entries (one for each editor id) and the growth step of the table.
inline constexpr DWORD kFixedEntries = 8;
inline constexpr DWORD kTableStep = 8;
// Entries whose view the table owns.
inline constexpr DWORD kFirstOwnedView = 1;
inline constexpr DWORD kLastOwnedView = 3;

// What a tool box query answers for one place of the tool box.
enum : DWORD { akGap = 1, akButton = 3 };
struct TAnswer {
  DWORD kind = 0;          // akGap or akButton
  DWORD value = 0;         // the gap's width, or the button's command
  vgr::TIcon icon = nullptr;
  vgr::TIcon disabledIcon = nullptr;
  const char* text = nullptr;  // the button's hint (CP1250)
};

class CdiIDE;

// What an editor's tool box shows; editors derive their queries from it.
class CToolBoxViewQuery {
 public:
  CToolBoxViewQuery() = default;
  virtual ~CToolBoxViewQuery() = default;
  // The place index of a group of the editor of id and key; FALSE when
  // there is none (the base) or the editor is another.
  virtual bool GetView(DWORD group, DWORD id, DWORD key, DWORD index, TAnswer& answer);
  // The editor's menu or tool box (either may be null) has been set up.
  virtual void AdjustDisabledAndCheckedItems(DWORD id, DWORD key, view::CMenuBar* menu, vtool::CToolBox* toolBox);
  // The editor stops being the shown one.
  virtual void InvalidateStructures(DWORD id, DWORD key);
};

// One entry of the editor table.
struct TEditorControlRecord {
  DWORD id = 0;
  DWORD key = 0;                         // 0: the id's fixed editor
  view::CMenuBar* menuBar = nullptr;     // owned by the table
  vtool::CToolBox* toolBox = nullptr;    // owned; set by the environment
  view::CView* view = nullptr;           // owned in entries 1 to 3
  CToolBoxViewQuery* query = nullptr;    // not owned
  DWORD currentKey = 0;                  // in a fixed entry: the key shown
};

class CdiIDE : public qk_main::CIDE {
 public:
  CdiIDE();
  ~CdiIDE() override;

  // Disposes the menu bars and tool boxes of every entry and the views of
  // entries 1 to 3, frees the table, then ends the core's window.
  void Done() override;

  // Enters an editor: key 0 in the id's fixed entry, any other key in the
  // next keyed entry. An id of 8 or more enters nothing.
  void RegisterEditor(DWORD id, DWORD key, view::CMenuBar* menuBar, CToolBoxViewQuery* query, view::CView* view);
  // The fixed entry of the id (out) when key is 0 or its own; else the
  // first keyed entry of id and key (out), or FALSE with out at the fixed
  // entry. FALSE without a table or for an id of 8 or more.
  bool LookupEditor(DWORD id, DWORD key, TEditorControlRecord*& out);

  // --- The operations the environment overrides -----------------------------------------
  virtual bool CheckEditorChange(DWORD id, DWORD key);
  virtual bool BuildCodeRequest();
  // Enables (disables) the command in the editor's menu bar and tool box.
  virtual void Enable(DWORD id, DWORD key, DWORD command);
  virtual void Disable(DWORD id, DWORD key, DWORD command);
  virtual void DoLoginUserEditor();
  virtual bool DriverIsConfigurable(qk_data::CDriversTreeElem* driver);
  virtual void ConfigureDriver(qk_data::CDriversTreeElem* driver);
  virtual void DriverModified(qk_data::CDriversTreeElem* driver);
  virtual void DriverWillBeDeleted(qk_data::CDriversTreeElem* driver);
  virtual void OpenDriverDocumentation(qk_data::CDriversTreeElem* driver);
  virtual void SetSaved(DWORD editor, bool saved);

  DWORD capacity = 0;
  std::int32_t lastIndex = -1;
  TEditorControlRecord* editors = nullptr;

 private:
  void Grow();
  void SetEnabled(DWORD id, DWORD key, DWORD command, bool on);
};

}  // namespace qke_di
