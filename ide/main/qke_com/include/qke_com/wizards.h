// The environment's wizard manager (qke_com::CWizardManager, the main
// window's Wizards): the list of the wizard plug-ins of the run directory
// (qkw_*.so, each exporting qk_wiz::_GetWizardInfo and qk_wiz::_DoWizard),
// made once by ScanWizards, and the runs of a wizard by a command, by a
// flag mask and as the default wizard of a new application.
//
// The scan lists the plug-ins of vcore::RunPath in name order, so the list
// order, the default wizard (the first with wfDefault) and the first match
// of a flag mask do not depend on the file system. A library is loaded by
// its full path in the folder the scan looked in, for one query or one run,
// and released right after it: no wizard library stays loaded between
// calls. The icon a wizard's GetWizardInfo answers lives only while its
// library is loaded, so the element keeps copies (vgr::InitIcon,
// InitGrayIcon).
//
// After a run the environment's own progress-bar manager is current again,
// whatever the wizard set (request 5) and did not reset: the wizard's
// manager lived in the released library.
//
// Ownership: the manager owns its elements and their icons (freed by
// DisposeWizards, and by a new scan). Threads: the GUI thread; a run is a
// nested modal loop and returns when the wizard's window is closed.
// Errors: the scan leaves out silently a file that cannot be loaded or
// lacks an entry point; at run time a load failure is shown in a stop box
// captioned with the window's title, and the wizard does not run.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/vgr.h"
#include "w32/handle.h"

namespace view {
class CAbstractMenu;
class CEventHandler;
class CNodeView;
}  // namespace view

namespace qke_com {

using qk::BOOLEAN;
using qk::DWORD;

class CcomIDE;

// The wizard files of the run directory and the search's attribute mask.
inline constexpr char kWizardFilePattern[] = "qkw_*.so";
inline constexpr DWORD kWizardSearchAttributes = 0x3FF7;
// The element's command before a menu entry is made.
inline constexpr std::int32_t kNoWizardCommand = -1;
inline constexpr DWORD kWizardMenuTextHigh = 63;
inline constexpr DWORD kWizardFileHigh = 259;
// What GetWizardInfo is given as the name's highest index.
inline constexpr DWORD kWizardInfoNameHigh = 63;
// The masks of the bound commands.
inline constexpr DWORD kMaskCommand3047 = 0x40000;
inline constexpr DWORD kMaskCommand3117 = 0x80000;

class CWizardListElem : public vlist::CListElem {
 public:
  virtual ~CWizardListElem() = default;
  std::int32_t command = kNoWizardCommand;
  vgr::TIcon icon = nullptr;
  vgr::TIcon greyIcon = nullptr;
  DWORD flags = 0;
  char menuText[kWizardMenuTextHigh + 1] = {};
  char file[kWizardFileHigh + 1] = {};
};

class CWizardManager {
 public:
  CWizardManager() = default;
  ~CWizardManager();
  CWizardManager(const CWizardManager&) = delete;
  CWizardManager& operator=(const CWizardManager&) = delete;

  void ScanWizards();
  // Frees both icons of every element and the elements.
  void DisposeWizards();
  // Numbers the wizards with wfOwnMenuItem from kFirstWizardCommand and
  // gives each an item of the menu, a separator before the first.
  void AddWizardMenuItems(view::CAbstractMenu* menu);
  // Enables or disables the wizards' commands of the editor kind by the
  // enabling rule (qk_wiz::WizardEnabled).
  void UpdateWizardCommands(bool inTextEditor, DWORD editorKind, CcomIDE* window);
  // The wizard whose own command this is, in mode 0; other commands do
  // nothing.
  void RunWizardCommand(DWORD command, DWORD parameter, CcomIDE* window);
  // The first wizard sharing a bit with mask, in mode 0; FALSE when there
  // is none or it cannot be loaded.
  BOOLEAN RunWizardByFlags(DWORD mask, CcomIDE* window);
  // The same with another view as the wizard's data (the window still
  // gets its progress manager back).
  BOOLEAN RunWizardByFlags(DWORD mask, CcomIDE* window, view::CNodeView* data);
  // The default wizard in mode 2, its answer in result; FALSE when there is
  // none or it cannot be loaded.
  BOOLEAN RunDefaultWizard(CcomIDE* window, BOOLEAN& result);
  // The icons of the first wizard sharing a bit with mask (the manager's;
  // null when it has none); FALSE when there is no such wizard.
  BOOLEAN GetWizardIcons(DWORD mask, vgr::TIcon& icon, vgr::TIcon& greyIcon);

  // Loads the wizard library of the run directory and binds its DoWizard;
  // with an owner a failure is shown in a box (see above).
  BOOLEAN LoadWizard(CcomIDE* owner, DWORD high, const char* file, w32::HMODULE& library, void*& doWizard);
  // The wizard's name (highest index nameHigh), flags and copied icons,
  // the library loaded for the query and released; FALSE when the file is
  // no wizard.
  BOOLEAN QueryWizardInfo(const char* file, DWORD nameHigh, char* name, DWORD& flags, vgr::TIcon& icon,
                          vgr::TIcon& greyIcon);
  // Releases the library (null afterwards); the release's result.
  BOOLEAN FreeWizard(w32::HMODULE& library);

  CWizardListElem* defaultWizard = nullptr;
  vlist::CList wizards;
  BOOLEAN paletteMode = 0;

 private:
  // Loads, runs in the mode and releases the element's wizard; FALSE when
  // it could not be loaded.
  BOOLEAN Run(CWizardListElem* elem, CcomIDE* window, DWORD mode, BOOLEAN* result, view::CNodeView* data = nullptr);
  CWizardListElem* FirstWithFlags(DWORD mask);
};

}  // namespace qke_com
