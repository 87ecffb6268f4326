// The sheet's menus: its DataView menu, the context menu of its corner,
// the menu bar and the tool box of its own window. The Options items open the font, cell-effect and
// column-list dialogs and switch word wrap (the commands are handled in
// events.cpp).
#include "menus.h"

#include "dv_leaf/friends.h"

#include "qk/cp1250.h"
#include "views/vdata.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/vtool.h"

using namespace qk::literals;

namespace dv_leaf {

namespace {

// The context menu's width and height items.
enum : DWORD {
  cmStandardWidth = 1041,
  cmOptimalWidth = 1042,
  cmMaximalWidth = 1043,
  cmStandardHeight = 1044,
  cmOptimalHeight = 1045,
};
const char* const _StandardWidthItem = "Standardní šířka"_cz;
const char* const _OptimalWidthItem = "Přizpůsobit šířku"_cz;
const char* const _MaximalWidthItem = "Maximální šířka"_cz;
const char* const _StandardHeightItem = "Standardní výška"_cz;
const char* const _OptimalHeightItem = "Přizpůsobit výšku"_cz;
const char* const _FontItem = "Písmo..."_cz;
const char* const _CellsItem = "Buňky..."_cz;
const char* const _ColumnsItem = "Sloupce..."_cz;
const char* const _WordWrapItem = "Lámat řádky"_cz;

// The document items (New, Open, Save, Save as) and a line.
void AddDocumentItems(view::CPopUpMenu* file) {
  file->AddItem(vmsg_::_FileNew, "Ctrl+N", 0, nullptr, nullptr, vdata::cmFileNew);
  file->AddItem(vmsg_::_FileOpen, "Ctrl+O", 0, nullptr, nullptr, vdata::cmFileOpen);
  file->AddItem(vmsg_::_FileSave, "Ctrl+S", 0, nullptr, nullptr, vdata::cmFileSave);
  file->AddItem(vmsg_::_FileSaveAs, "Ctrl+Shift+S", 1, nullptr, nullptr, vdata::cmFileSaveAs);
  file->AddLine();
}

void AddPrintItems(view::CPopUpMenu* file) {
  file->AddItem(vmsg_::_FilePrint, "Ctrl+P", 0, nullptr, nullptr, vdata::cmFilePrint);
  file->AddItem(vmsg_::_FilePrinterSetup, nullptr, 1, nullptr, nullptr, vdata::cmFilePrinterSetup);
  file->AddItem(vmsg_::_FilePageSetup, nullptr, 10, nullptr, nullptr, vdata::cmFilePageSetup);
}

view::CPopUpMenu* OptionsMenu(DWORD drawFlags) {
  auto* options = new view::CPopUpMenu;
  options->AddItem(_FontItem, nullptr, 0, nullptr, nullptr, cmFontDialog);
  options->AddItem(_CellsItem, nullptr, 0, nullptr, nullptr, cmCellsDialog);
  options->AddItem(_ColumnsItem, nullptr, 0, nullptr, nullptr, cmColumnsDialog);
  options->AddItem(_WordWrapItem, nullptr, 0, nullptr, nullptr, cmWordWrap);
  if ((drawFlags & dfWordWrap) != 0) options->Check(cmWordWrap);
  return options;
}

// Every shown column of the shown table takes the width mode; the columns
// are measured again.
void SetShownColumnsMode(CSheetDataView& s, DWORD mode) {
  for (CColumnListElem* c : Elems<CColumnListElem>(s.currentTable->columns)) {
    if (c->Hidden()) continue;
    c->widthMode = mode;
    c->stateFlags &= ~csUserWidth;
  }
  s.currentTable->CalcColumnsWidth(&s);
  s.NewLogDim({s.currentTable->totalWidth / kLogUnit, s.LogDim.y});
  if (s.columnView != nullptr) s.columnView->InvalidateView();
  s.InvalidateView();
}

}  // namespace

vcore::TRect PopUpPlace(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  if (x + w >= vcore::ScreenWidth) x = vcore::ScreenWidth - w;
  if (y + h >= vcore::ScreenDepth) y = vcore::ScreenDepth - h;
  return {x, y, w, h};
}

void RunContextMenu(CSheetDataView& s) {
  if ((s.options & soNoContextMenu) != 0 || s.currentTable == nullptr) return;
  view::CPopUpMenu menu;
  auto* print = new view::CPopUpMenu;
  AddPrintItems(print);
  menu.AddMenu(vmsg_::_FilePrint, 0, nullptr, nullptr, print);
  menu.AddMenu(vmsg_::_Options, 1, nullptr, nullptr, OptionsMenu(s.drawFlags));
  menu.AddLine();
  menu.AddItem(_StandardWidthItem, nullptr, 1, nullptr, nullptr, cmStandardWidth);
  menu.AddItem(_OptimalWidthItem, nullptr, 2, nullptr, nullptr, cmOptimalWidth);
  menu.AddItem(_MaximalWidthItem, nullptr, 0, nullptr, nullptr, cmMaximalWidth);
  menu.AddLine();
  menu.AddItem(_StandardHeightItem, nullptr, 3, nullptr, nullptr, cmStandardHeight);
  menu.AddItem(_OptimalHeightItem, nullptr, 8, nullptr, nullptr, cmOptimalHeight);
  menu.InitItems();
  std::int32_t mx = 0, my = 0;
  vcore::GetMouseXY(mx, my);
  const vcore::TRect at = PopUpPlace(mx, my, menu.Rect.w, menu.Rect.h);
  const DWORD choice = menu.DoMenu(at.x, at.y);
  menu.DeallocateItems();
  switch (choice) {
    case cmStandardWidth: SetShownColumnsMode(s, wmStandard); break;
    case cmOptimalWidth: SetShownColumnsMode(s, wmOptimal); break;
    case cmMaximalWidth: SetShownColumnsMode(s, wmMaximal); break;
    case cmStandardHeight: s.SetRowMode(rmStandard, 0); break;
    case cmOptimalHeight: s.SetRowMode(rmOptimal, 0); break;
    case 0: break;
    default: view::CEventHandler::Send(&s, vcore::evBroadcast, choice); break;
  }
}

void FillSheetMenu(view::CPopUpMenu* menu, DWORD options, DWORD drawFlags) {
  if (menu == nullptr) return;
  auto* file = new view::CPopUpMenu;
  if ((options & soFileMenu) != 0) AddDocumentItems(file);
  AddPrintItems(file);
  menu->AddMenu(vmsg_::_File, 0, nullptr, nullptr, file);
  menu->AddLine();
  menu->AddMenu(vmsg_::_Options, 1, nullptr, nullptr, OptionsMenu(drawFlags));
  menu->InitItems();
}

view::CMenuBar* CSheetDataView::InitFriendMenu() {
  if (friendMenu != nullptr) return nullptr;
  auto* file = new view::CPopUpMenu;
  AddDocumentItems(file);
  AddPrintItems(file);
  file->AddLine();
  file->AddItem(vmsg_::_FileExit, nullptr, 0, nullptr, nullptr, vdata::cmFileExit);
  friendMenu = new view::CMenuBar;
  friendMenu->AddMenu(vmsg_::_File, 0, nullptr, nullptr, file);
  friendMenu->AddMenu(vmsg_::_Options, 1, nullptr, nullptr, OptionsMenu(drawFlags));
  friendMenu->InitItems();
  return friendMenu;
}

view::CView* CSheetDataView::InitFriendToolBox() {
  if (friendToolBox != nullptr) return nullptr;
  friendToolBox = new vtool::CToolBox;
  friendToolBox->Init(vcore::TRect{});
  friendToolBox->AddTool(vstock::siconNew, vstock::siconGNew, vdata::cmFileNew, vmsg_::_FileNew);
  friendToolBox->AddTool(vstock::siconOpen, vstock::siconGOpen, vdata::cmFileOpen, vmsg_::_FileOpen);
  friendToolBox->AddTool(vstock::siconSave, vstock::siconGSave, vdata::cmFileSave, vmsg_::_FileSave);
  friendToolBox->AddTool(vstock::siconPrinter, vstock::siconGPrinter, vdata::cmFilePrint, vmsg_::_FilePrint);
  return friendToolBox;
}

}  // namespace dv_leaf
