// The main window's menus and bars: the main menu (editor kind 5) with its
// remembered "Konec" item, the main tool box, the Arrange menu of the
// visual editor, the window's menu bar of a page (the main menu with the
// page editor's menus merged in), and the command sets of a run and of a
// stopped application.
//
// Merging: the editor's menus stand after the main menu's first menu
// (File) and before "Aplikace", in their own order; the main menu's File
// stays first and its Help last. On the text page the bar reads File,
// Edit, Search, Options (the source view's), "Aplikace", "Nástroje", Help;
// on the visual page File, Edit, Search, "Uspořádání", "Aplikace",
// "Nástroje", Help.
#include <algorithm>
#include <string>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qke_com/icons.h"
#include "qke_com/texts.h"
#include "qke_com/wizards.h"
#include "qke_main/main_ide.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vtool.h"

using namespace qk::literals;

namespace qke_main {

using namespace qke_com;

namespace {

// The texts the environment's text table does not hold.
constexpr const char* kTextEditorProgram = "Textový editor"_cz;
// The developers' item that builds the instrument managers again.
constexpr const char* kReconfigureInstruments = "(*?*) DBG rekonfygni přístroje"_cz;

// No underlined character given: the first.
constexpr std::int32_t kFirst = 0;
// "Nástroje" by its t, as "Nápověda" takes the N.
constexpr std::int32_t kToolsMnemonic = 3;
// "Úpravy" by its "v" (Alt+V): its first letter has no key of its own, and
// Alt+P and Alt+R are the visual editor's and the run's.
constexpr std::int32_t kEditMnemonic = 4;

struct TItem {
  const char* Text;     // null: a separator
  const char* Shortcut;
  DWORD Command;
  std::int32_t Mnemonic;
  vgr::TIcon* Icon;
  vgr::TIcon* Grey;
};

view::CPopUpMenu* MakePopUp(const TItem* items, std::size_t count) {
  auto* m = new view::CPopUpMenu;
  for (std::size_t i = 0; i < count; ++i) {
    const TItem& it = items[i];
    if (it.Text == nullptr) {
      m->AddLine();
      continue;
    }
    m->AddItem(it.Text, it.Shortcut, it.Mnemonic, it.Icon ? *it.Icon : nullptr, it.Grey ? *it.Grey : nullptr,
               it.Command);
  }
  m->InitItems();
  return m;
}

template <std::size_t N>
view::CPopUpMenu* MakePopUp(const TItem (&items)[N]) {
  return MakePopUp(items, N);
}

constexpr TItem kLine{nullptr, nullptr, 0, -1, nullptr, nullptr};

}  // namespace

void CmainIDE::BuildMainMenu() {
  using namespace qke_bmp;
  // The icons of the wizards bound to 3047 and 3117 (the wizard manager's).
  vgr::TIcon httpIcon = nullptr, httpGrey = nullptr, rightsIcon = nullptr, rightsGrey = nullptr;
  if (Wizards != nullptr) {
    Wizards->GetWizardIcons(kMaskCommand3047, httpIcon, httpGrey);
    Wizards->GetWizardIcons(kMaskCommand3117, rightsIcon, rightsGrey);
  }
  const TItem file[] = {
      {vmsg_::_FileNew, "Ctrl+N", cmFileNew, kFirst, nullptr, nullptr},
      {vmsg_::_FileOpen, "Ctrl+O", cmFileOpen, kFirst, nullptr, nullptr},
      {vmsg_::_FileSave, "Ctrl+S", cmFileSave, kFirst, nullptr, nullptr},
      {vmsg_::_FileSaveAs, "Ctrl+Shift+S", cmFileSaveAs, 1, nullptr, nullptr},
      kLine,
      {qke_msg_::sCancelProject, nullptr, cmCancelProject, kFirst, &piNewProject, &giNewProject},
      {qke_msg_::sOpenProject, nullptr, cmOpenProject, 11, &piOpenProject, &giOpenProject},
      {qke_msg_::sMarkProject, nullptr, cmMarkProject, kFirst, &piMarkProject, &giMarkProject},
      kLine,
      {qke_msg_::sGenerateQKX, nullptr, cmGenerateQKX, 12, nullptr, nullptr},
      {qke_msg_::sGenerateApp, nullptr, cmGenerateApplication, 13, &piAppWizard, &giAppWizard},
      {qke_msg_::sGenerateHTTPD, nullptr, cmInternetWizard, 23, &httpIcon, &httpGrey},
      kLine,
      {qke_msg_::sFilePrint, "Ctrl+P", cmFilePrint, kFirst, nullptr, nullptr},
      {vmsg_::_FilePrinterSetup, nullptr, cmFilePrinterSetup, kFirst, nullptr, nullptr},
      {vmsg_::_FilePageSetup, nullptr, cmFilePageSetup, 10, nullptr, nullptr},
      kLine,
      {qke_msg_::sExit, nullptr, cmExit, kFirst, &piExit16, nullptr},
  };
  const TItem application[] = {
      {qke_msg_::sCompile, "Alt+C", cmCompile, kFirst, &piCompile, &giCompile},
      {qke_msg_::sRun, "Alt+R", cmRun, kFirst, &piRun, &giRun},
      {qke_msg_::sRunProject, nullptr, cmRunProject, 8, &piRunProject, &giRunProject},
      {qke_msg_::sStop, "Alt+R", cmStop, kFirst, &piStop, &giStop},
      kLine,
      {qke_msg_::sCrossReference, nullptr, cmCrossReference, kFirst, nullptr, nullptr},
  };
  const TItem tools[] = {
      {qke_msg_::sInstrumentsPalette3D, nullptr, cmPalette, 10, &piInstruments, &giInstruments},
      kLine,
      {qke_msg_::sLoginTool, nullptr, cmRightsWizard, kFirst, &rightsIcon, &rightsGrey},
      {qke_msg_::sDriverConfig, nullptr, cmDriverConfiguration, kFirst, nullptr, nullptr},
      {kReconfigureInstruments, nullptr, cmReconfigureInstruments, kFirst, nullptr, nullptr},
      kLine,
      {qke_msg_::sCalculator, nullptr, cmCalculator, 1, nullptr, nullptr},
      {kTextEditorProgram, nullptr, cmTextEditorProgram, kFirst, nullptr, nullptr},
      kLine,
      {qke_msg_::sSavePreferences, nullptr, cmSaveSettings, kFirst, nullptr, nullptr},
      {qke_msg_::sPreferences3D, nullptr, cmPreferences, kFirst, &piSystemOptions, nullptr},
  };
  const TItem help[] = {
      {qke_msg_::sHelpContents, "F1", cmHelpContents, kFirst, &piHelpContents, nullptr},
      {qke_msg_::sHelpIDE, nullptr, cmHelpIDE, kFirst, &piHelpIDE, nullptr},
      {qke_msg_::sHelpSearch, "Alt+F1", cmHelpSearch, kFirst, &piHelpSearch, nullptr},
      {qke_msg_::sHelpIndex, nullptr, cmHelpIndex, kFirst, &piHelpIndex, nullptr},
      kLine,
      {qke_msg_::sHelpInstruments, "Ctrl+F1", cmHelpInstruments, kFirst, &piHelpInstruments, nullptr},
      {qke_msg_::sHelpDrivers, nullptr, cmHelpDrivers, kFirst, &piHelpDrivers, nullptr},
      kLine,
      {qke_msg_::sAbout, nullptr, cmAbout, kFirst, &piHelpAbout, nullptr},
  };
  MainMenu = new view::CMenuBar;
  MainMenu->Init(vcore::TRect{});
  view::CPopUpMenu* fileMenu = MakePopUp(file);
  MainMenu->AddMenu(vmsg_::_File, kFirst, nullptr, nullptr, fileMenu);
  MainMenu->AddMenu(qke_msg_::sApplication, kFirst, nullptr, nullptr, MakePopUp(application));
  MainMenu->AddMenu(qke_msg_::sTools, kToolsMnemonic, nullptr, nullptr, MakePopUp(tools));
  MainMenu->AddMenu(qke_msg_::sHelp, kFirst, nullptr, nullptr, MakePopUp(help));
  MainMenu->InitItems();
  ExitInMain = TMenuPlace{fileMenu, fileMenu->Items().size() - 1};
}

void CmainIDE::BuildMainToolBox() {
  MainToolBox = new vtool::CToolBox;
  MainToolBox->Init(vcore::TRect{});
  MainToolBox->AddTool(qke_bmp::piRun, qke_bmp::giRun, cmToolBoxFirst, qke_msg_::sRun);
  MainToolBox->Layout();
}

view::CMenuBar* CmainIDE::BuildArrangeMenu() {
  // Undo and Redo bear the text editor's names and icons.
  vgr::TIcon undo = dv_note_::PUndoIcon(), undoGrey = dv_note_::PGUndoIcon();
  vgr::TIcon redo = dv_note_::PRedoIcon(), redoGrey = dv_note_::PGRedoIcon();
  const TItem edit[] = {
      {dv_note_::_Undo, "Ctrl+Z", cmUndoLayout, kFirst, &undo, &undoGrey},
      {dv_note_::_Redo, "Ctrl+Y", cmRedoLayout, 1, &redo, &redoGrey},
      kLine,
      {vmsg_::_EditCut, "Ctrl+X", cmCut, kFirst, nullptr, nullptr},
      {vmsg_::_EditCopy, "Ctrl+C", cmCopy, kFirst, nullptr, nullptr},
      {vmsg_::_EditPaste, "Ctrl+V", cmPaste, kFirst, nullptr, nullptr},
      {vmsg_::_EditDelete, vmsg_::_Del, cmDelete, kFirst, nullptr, nullptr},
      {qke_msg_::sDuplicate, "Ctrl+D", cmDuplicate, kFirst, nullptr, nullptr},
  };
  const TItem search[] = {
      {vmsg_::_SearchFind, nullptr, cmFind, kFirst, nullptr, nullptr},
      {vmsg_::_SearchReplace, nullptr, cmReplace, kFirst, nullptr, nullptr},
      {vmsg_::_SearchAgain, nullptr, cmFindAgain, kFirst, nullptr, nullptr},
  };
  const TItem arrange[] = {
      {qke_msg_::sToggleWindow, "Alt+W", cmToggleWindow, kFirst, nullptr, nullptr},
      kLine,
      {qke_msg_::sToFront, vmsg_::_Ins, cmRegisterToPanel, kFirst, nullptr, nullptr},
      {qke_msg_::sToBack, "Shift+Ins", cmRegisterToBackground, kFirst, nullptr, nullptr},
      kLine,
      {qke_msg_::sMoveUp, "Ctrl+PgUp", cmToTop, kFirst, nullptr, nullptr},
      {qke_msg_::sMoveDown, "Ctrl+PgDn", cmToBottom, kFirst, nullptr, nullptr},
      {qke_msg_::sOneUp, "PgUp", cmOneUp, kFirst, nullptr, nullptr},
      {qke_msg_::sOneDown, "PgDn", cmOneDown, kFirst, nullptr, nullptr},
      kLine,
      {qke_msg_::sAlign, "Alt+A", cmAlign, kFirst, nullptr, nullptr},
      {qke_msg_::sSavePanel, "Alt+M", cmTogglePanel, kFirst, nullptr, nullptr},
      kLine,
      {qke_msg_::sSelectOwner, "Alt+O", cmSelectOwner, kFirst, nullptr, nullptr},
      {qke_msg_::sDeselect, "BkSp", cmDeselect, kFirst, nullptr, nullptr},
      kLine,
      {qke_msg_::sProperties3D, "Alt+Enter", cmPropertiesArrange, kFirst, nullptr, nullptr},
  };
  auto* bar = new view::CMenuBar;
  bar->Init(vcore::TRect{});
  view::CPopUpMenu* e = MakePopUp(edit);
  // Nothing to undo or redo until the frame moves something.
  e->Disable(cmUndoLayout);
  e->Disable(cmRedoLayout);
  bar->AddMenu(vmsg_::_Edit, kEditMnemonic, nullptr, nullptr, e);
  view::CPopUpMenu* s = MakePopUp(search);
  s->Disable(cmReplace);
  bar->AddMenu(vmsg_::_Search, kFirst, nullptr, nullptr, s);
  bar->AddMenu(qke_msg_::sArrange, kFirst, nullptr, nullptr, MakePopUp(arrange));
  bar->InitItems();
  return bar;
}

view::CMenuBar* CmainIDE::BuildWindowMenu(view::CMenuBar* editorMenu) {
  view::CMenuBar* bar = nullptr;
  CreateMenuBar(MainMenu, bar);
  // The recorded states reach the main menu's items; the editor's menus
  // come with the states of the editor's own entry (the recorded list
  // holds no kind: a command the visual editor disabled, Find without
  // instruments, stays usable in the text editor's Search menu).
  ApplyCommandStates(bar);
  const std::size_t mainCount = bar->Items().size();
  if (editorMenu != nullptr && mainCount > kEditorMenusPlace) {
    RebuildMenuBar(bar, editorMenu, false);
    // The editor's menus were appended: they move in after File.
    const std::size_t total = bar->Items().size();
    view::TMenuItemRec* items = bar->MutableItem(0);
    std::rotate(items + kEditorMenusPlace, items + mainCount, items + total);
    bar->InitItems();
  }
  return bar;
}

void CmainIDE::ApplyRunningSet() {
  for (DWORD kind : {edWindowA, edWindowB}) {
    for (DWORD c : {cmRunProject, cmRun, cmCompile, cmPalette}) Disable(kind, 0, c);
    Enable(kind, 0, cmStop);
  }
  Tabs.EnableTab(pgData - 1, false);
  Tabs.EnableTab(pgVisual - 1, false);
}

void CmainIDE::ApplyStoppedSet() {
  for (DWORD kind : {edWindowA, edWindowB}) {
    for (DWORD c : {cmRun, cmCompile, cmPalette}) Enable(kind, 0, c);
    if (RunState & rsProjectMarked) Enable(kind, 0, cmRunProject);
    else Disable(kind, 0, cmRunProject);
    Disable(kind, 0, cmStop);
  }
  Tabs.EnableTab(pgData - 1, true);
  Tabs.EnableTab(pgVisual - 1, true);
}

}  // namespace qke_main
