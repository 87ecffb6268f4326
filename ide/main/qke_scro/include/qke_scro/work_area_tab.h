// The editor switch of the work area's tab (namespace qke_scro): every page
// change of the window's tab control is asked here first, and a change it
// lets through hands the page's editor the window's menu bar, tool box and
// status view, with the data the editor is to show.
//
// A change (pages 1 text, 2 data inspector, 3 visual editor):
//  - during the window's set-up it passes and no editor is switched;
//  - unless it is forced (the window's CheckEditorChange or a plain
//    switch) or shows the same page again: leaving page 2 needs the data
//    inspector's consent, and the window's own check (ChangeEditorMode)
//    must agree (an explicit activation of another page is checked too:
//    it must not leave the structures unconverted);
//  - the editors are switched: the old editor's stored data is taken and
//    cleared; the new editor's data is the explicit data of an explicit
//    switch, else on a page change its current data or, when that is 0,
//    its stored data, else (the same page again) the old editor's data;
//    the editor's entry shows that data (its currentKey), and the window
//    exchanges its bars (ExchangeViews).
// A page whose editor the window's table does not know is refused and
// changes nothing.
//
// Ownership: the tab control and the window are the window's; the switch
// holds no views. Threads: the GUI thread only. Errors: a refused change
// answers FALSE and leaves editors, menus and tool box as they were.
#pragma once

#include <functional>

#include "qk/types.h"

namespace vtab {
class CTab;
}
namespace qke_com {
class CcomIDE;
}

namespace qke_scro {

using qk::DWORD;

// The editor kinds of the table that a switch keeps data for (ids below
// the table's fixed entries).
inline constexpr DWORD kSwitchedEditors = 8;

class CWorkAreaTab {
 public:
  // Takes the page-change check of the window's tab control.
  void Init(vtab::CTab* tab, qke_com::CcomIDE* environment);
  // The tab control's question before a change from one page to another
  // (pages from 1); TRUE lets it happen.
  bool CheckTabChange(DWORD from, DWORD to);
  // Shows the page with its editor showing data: the page shown is
  // switched again in place; another goes through the tab's change (and
  // its checks). TRUE when the page shows with the data.
  bool ActivateWithData(DWORD page, DWORD data);
  // The data an editor kind shows next time it comes back when it has no
  // current data (the settings' "active context"); 0 for none.
  void StoreData(DWORD editor, DWORD data);
  DWORD StoredData(DWORD editor) const;
  // The data an editor kind shows now (its entry's currentKey); 0 for none
  // or an unknown kind.
  DWORD CurrentData(DWORD editor) const;

  // The editor kind of a page; 0 for none.
  static DWORD EditorOfPage(DWORD page);

  // The window's exchange of its bars for the new page's editor (from,
  // to): FALSE when it cannot, and nothing changed then.
  std::function<bool(DWORD from, DWORD to)> ExchangeViews;

  qke_com::CcomIDE* Environment = nullptr;
  vtab::CTab* Tab = nullptr;
  // Set while the window drives the tab itself (a plain switch): the
  // change passes the checks.
  bool Forced = false;
  bool Explicit = false;
  DWORD ExplicitData = 0;

 private:
  bool SwitchEditor(DWORD from, DWORD to);
  DWORD Stored[kSwitchedEditors] = {};
};

}  // namespace qke_scro
