// The HTML viewer's own window: its menu bar, tool box and status line,
// the Options and Document menus of its pop-up menu, and the enabling of
// the commands on all three surfaces.
#include <array>
#include <utility>

#include "dv_markup/statusline.h"
#include "dv_markup/texts.h"
#include "dv_markup/viewer.h"
#include "views/vdata.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/vtool.h"

namespace dv_markup {

namespace {

// The commands the enabling bits govern, in the order they are applied.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 8> kManaged = {{
    {cmFindNext, ceFindNext},
    {cmHistory, ceHistory},
    {cmBack, ceBack},
    {cmEditSource, ceSource},
    {cmStop, ceStop},
    {vdata::cmFilePrint, ceSource},
    {vdata::cmEditCopy, ceCopy},
    {cmReload, ceReload},
}};

// The framework's pop-up menu items the viewer has no use for.
constexpr std::array<std::uint32_t, 4> kUnusedPopUpItems = {vdata::cmFileSave, vdata::cmEditCut, vdata::cmEditPaste,
                                                            vdata::cmEditDelete};

view::CPopUpMenu* OptionsMenu() {
  auto* m = new view::CPopUpMenu;
  m->AddItem(dv_markup_::sSettings3D, nullptr, 0, nullptr, nullptr, cmSettings);
  m->AddLine();
  m->AddItem(dv_markup_::sFontUp, nullptr, 1, nullptr, nullptr, cmFontUp);
  m->AddItem(dv_markup_::sFontNormal, nullptr, 0, nullptr, nullptr, cmFontNormal);
  m->AddItem(dv_markup_::sFontDown, nullptr, 1, nullptr, nullptr, cmFontDown);
  m->InitItems();
  return m;
}

view::CPopUpMenu* DocumentMenu() {
  auto* m = new view::CPopUpMenu;
  m->AddItem(dv_markup_::sGoBack, nullptr, 0, nullptr, nullptr, cmBack);
  m->AddItem(dv_markup_::sHistory3D, nullptr, 0, nullptr, nullptr, cmHistory);
  m->AddLine();
  m->AddItem(dv_markup_::sReload, nullptr, 1, nullptr, nullptr, cmReload);
  m->AddItem(dv_markup_::sStopCompiling, nullptr, 0, nullptr, nullptr, cmStop);
  m->AddItem(dv_markup_::sSource, nullptr, 0, nullptr, nullptr, cmEditSource);
  m->InitItems();
  return m;
}

// Ends a friend view and clears the pointer that held it.
template <class T>
void DoneView(T*& view) {
  if (!view) return;
  T* v = view;
  view = nullptr;
  v->Done();
  delete v;
}

}  // namespace

void CHTMLViewer::InitPopUpMenu() {
  if (!Menu) return;
  Menu->AddLine();
  Menu->AddMenu(vmsg_::_Options, 1, nullptr, nullptr, OptionsMenu());
  Menu->AddMenu(dv_markup_::sDocument, 0, nullptr, nullptr, DocumentMenu());
  Menu->InitItems();
  for (std::uint32_t command : kUnusedPopUpItems) Menu->Disable(command);
}

view::CMenuBar* CHTMLViewer::InitFriendMenu() {
  if (MenuBar) return nullptr;
  auto* bar = new view::CMenuBar;
  auto* file = new view::CPopUpMenu;
  file->AddItem(vmsg_::_FileOpen, "Ctrl+O", 0, nullptr, nullptr, vdata::cmFileOpen);
  file->AddItem(vmsg_::_FileSaveAs, "Ctrl+Shift+S", 1, nullptr, nullptr, vdata::cmFileSaveAs);
  file->AddLine();
  file->AddItem(vmsg_::_FilePrint, "Ctrl+P", 0, nullptr, nullptr, vdata::cmFilePrint);
  file->AddItem(vmsg_::_FilePrinterSetup, nullptr, 1, nullptr, nullptr, vdata::cmFilePrinterSetup);
  file->AddItem(vmsg_::_FilePageSetup, nullptr, 10, nullptr, nullptr, vdata::cmFilePageSetup);
  file->AddLine();
  file->AddItem(vmsg_::_FileExit, nullptr, 0, nullptr, nullptr, vdata::cmFileExit);
  file->InitItems();
  bar->AddMenu(vmsg_::_File, 0, nullptr, nullptr, file);
  auto* edit = new view::CPopUpMenu;
  edit->AddItem(vmsg_::_EditCopy, "Ctrl+C", 0, nullptr, nullptr, vdata::cmEditCopy);
  edit->InitItems();
  bar->AddMenu(vmsg_::_Edit, 0, nullptr, nullptr, edit);
  auto* search = new view::CPopUpMenu;
  search->AddItem(vmsg_::_SearchFind, "Ctrl+F", 0, nullptr, nullptr, cmFind);
  search->AddItem(vmsg_::_SearchAgain, "Ctrl+G", 2, nullptr, nullptr, cmFindNext);
  search->InitItems();
  bar->AddMenu(vmsg_::_Search, 0, nullptr, nullptr, search);
  bar->AddMenu(vmsg_::_Options, 1, nullptr, nullptr, OptionsMenu());
  bar->AddMenu(dv_markup_::sDocument, 0, nullptr, nullptr, DocumentMenu());
  bar->AddItem(dv_markup_::sAbout, nullptr, 2, nullptr, nullptr, cmAbout);
  bar->InitItems();
  MenuBar = bar;
  CommandEnabling &= ~kAllCommands;
  FitBars();
  return bar;
}

view::CView* CHTMLViewer::InitFriendToolBox() {
  if (ToolBox) return nullptr;
  auto* box = new vtool::CToolBox;
  box->Init(vcore::TRect{});
  box->AddTool(vstock::siconOpen, vstock::siconGOpen, vdata::cmFileOpen, vmsg_::_FileOpen);
  box->AddTool(vstock::siconPrinter, vstock::siconGPrinter, vdata::cmFilePrintTool, vmsg_::_FilePrint);
  box->AddSpace();
  box->AddTool(vstock::siconCopy, vstock::siconGCopy, vdata::cmEditCopy, vmsg_::_EditCopy);
  box->AddTool(vstock::siconFind, vstock::siconGFind, cmFind, vmsg_::_SearchFind);
  box->AddTool(vstock::siconFindNext, vstock::siconGFindNext, cmFindNext, vmsg_::_SearchAgain);
  box->AddSpace();
  box->AddTool(dv_markup_::piBack, dv_markup_::giBack, cmBack, dv_markup_::sGoBack);
  box->AddTool(dv_markup_::piHistory, dv_markup_::giHistory, cmHistory, dv_markup_::sHistory3D);
  box->AddSpace();
  box->AddTool(dv_markup_::piReload, dv_markup_::giReload, cmReload, dv_markup_::sReload);
  box->AddTool(dv_markup_::piStop, dv_markup_::giStop, cmStop, dv_markup_::sStopCompiling);
  box->AddTool(dv_markup_::piViewSource, dv_markup_::giViewSource, cmEditSource, dv_markup_::sSource);
  box->AddSpace();
  box->AddTool(dv_markup_::piFontDown, dv_markup_::giFontDown, cmFontDown, dv_markup_::sFontDown);
  box->AddTool(dv_markup_::piFontNormal, dv_markup_::giFontNormal, cmFontNormal, dv_markup_::sFontNormal);
  box->AddTool(dv_markup_::piFontUp, dv_markup_::giFontUp, cmFontUp, dv_markup_::sFontUp);
  auto* activity = new dv_markupd::CHTMLActivityView;
  activity->Init();
  box->AddView(activity, 0);
  ToolBox = box;
  ActivityView = activity;
  CommandEnabling &= ~kAllCommands;
  FitBars();
  return box;
}

view::CView* CHTMLViewer::InitFriendStatusBar() {
  if (StatusBar) return nullptr;
  auto* bar = new dv_markupd::CHTMLStatusLine;
  bar->Init();
  bar->SetText(StatusText);
  StatusBar = bar;
  return bar;
}

void CHTMLViewer::DoneFriendWinViews() {
  DoneView(MenuBar);
  // The activity view is the viewer's, registered in the tool box: it
  // leaves the box before the box ends.
  if (ActivityView) {
    if (ToolBox) ToolBox->Forget(ActivityView);
    DoneView(ActivityView);
  }
  DoneView(ToolBox);
  DoneView(StatusBar);
  vdata::CDataView::DoneFriendWinViews();
}

void CHTMLViewer::PlaceActivityView() {
  if (!ToolBox || !ActivityView) return;
  const std::int32_t f = vcore::HeightOfFrame;
  const vcore::TRect& box = ToolBox->Rect;
  ActivityView->NewRect(vcore::TRect{box.w - dv_markupd::kActivityRect.w - f,
                                     f + (box.h - 2 * f - dv_markupd::kActivityRect.h) / 2,
                                     dv_markupd::kActivityRect.w, dv_markupd::kActivityRect.h});
}

void CHTMLViewer::FitBars() {
  appliedEnabling_ = CommandEnabling;
  for (const auto& [command, bit] : kManaged) {
    const bool on = (CommandEnabling & bit) != 0;
    if (ToolBox) on ? ToolBox->Enable(command) : ToolBox->Disable(command);
    if (MenuBar) on ? MenuBar->Enable(command) : MenuBar->Disable(command);
    if (Menu) on ? Menu->Enable(command) : Menu->Disable(command);
  }
}

void CHTMLViewer::EnableXOR() {
  HasSelection = 1;
  CommandEnabling |= ceCopy;
  FitBars();
}

void CHTMLViewer::DisableXOR() {
  HasSelection = 0;
  CommandEnabling &= ~ceCopy;
  FitBars();
}

void CHTMLViewer::PaintXOR() {
  EraseBackground = 0;
  XORPainting = 1;
  InvalidateView();
  Paint();
  XORPainting = 0;
  EraseBackground = 1;
}

}  // namespace dv_markup
