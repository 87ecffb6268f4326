// The sheet's menus: its DataView menu, the context menu of its corner,
// the menu bar and the tool box of its own window. The Options items open the font, cell-effect and
// column-list dialogs and switch word wrap (the commands are handled in
// events.cpp).
#include "menus.h"

#include <cstring>

#include "dv_leaf/fonttext.h"
#include "dv_leaf/friends.h"

#include "qk/cp1250.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/vtool.h"

using namespace qk::literals;

namespace dv_leaf {

namespace {

// Builds the sheet's menus from a few shared helpers, so that the document, print, width and
// Options items carry the same commands wherever they appear. The two menus run at the mouse also
// carry out their choice here: the corner's menu changes all shown columns or the row height, the
// header's menu changes one column, and a choice they don't handle themselves goes on as an event.
// The sheet menu, menu bar and tool box are only filled here. Column changes are written into the
// list elements first and followed by ColumnsChanged.
const char* const _StandardWidthItem = "Standardní šířka"_cz;
const char* const _OptimalWidthItem = "Přizpůsobit šířku"_cz;
const char* const _MaximalWidthItem = "Maximální šířka"_cz;
const char* const _StandardHeightItem = "Standardní výška"_cz;
const char* const _OptimalHeightItem = "Přizpůsobit výšku"_cz;
const char* const _FontItem = "Písmo..."_cz;
const char* const _CellsItem = "Buňky..."_cz;
const char* const _ColumnsItem = "Sloupce..."_cz;
const char* const _WordWrapItem = "Lámat řádky"_cz;
const char* const _HideColumnItem = "Skrýt sloupec"_cz;
const char* const _AlignLeftItem = "Zarovnat vlevo"_cz;
const char* const _AlignCenterItem = "Zarovnat na střed"_cz;
const char* const _AlignRightItem = "Zarovnat vpravo"_cz;
// The text of the data source's sub-menu item.
constexpr DWORD kUserMenuTextHigh = 79;

// The document items (New, Open, Save, Save as) and a line.
void AddDocumentItems(view::CPopUpMenu* file) {
  file->AddItem(vmsg_::_FileNew, "Ctrl+N", 0, nullptr, nullptr, vdata::cmFileNew);
  file->AddItem(vmsg_::_FileOpen, "Ctrl+O", 0, nullptr, nullptr, vdata::cmFileOpen);
  file->AddItem(vmsg_::_FileSave, "Ctrl+S", 0, nullptr, nullptr, vdata::cmFileSave);
  file->AddItem(vmsg_::_FileSaveAs, "Ctrl+Shift+S", 1, nullptr, nullptr, vdata::cmFileSaveAs);
  file->AddLine();
}

// Shared by the corner's menu and both File pop-ups. It adds no closing line, so a caller that
// appends more items puts its own line first, as InitFriendMenu does before Exit.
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
  // The check mark shows the flag as it was when the menu was built; nothing here updates it
  // afterwards.
  if ((drawFlags & dfWordWrap) != 0) options->Check(cmWordWrap);
  return options;
}

// Every shown column of the shown table takes the width mode; the columns
// are measured again.
void SetShownColumnsMode(CSheetDataView& s, DWORD mode) {
  for (CColumnListElem* c : Elems<CColumnListElem>(s.currentTable->columns)) {
    // A hidden column keeps its old mode and has it again when it is shown later.
    if (c->Hidden()) continue;
    c->widthMode = mode;
    // The new mode and the clearing of csUserWidth belong together; RunColumnMenu does the same
    // pair of steps for a single column.
    c->stateFlags &= ~csUserWidth;
  }
  // Called once after the loop, so the columns are measured with all modes already set.
  s.ColumnsChanged();
}

// The font dialog for a column: preset to its font and colour (else the
// sheet's); what equals the sheet's is not kept as the column's own.
void RunColumnFontDialog(CSheetDataView& s, CColumnListElem* c) {
  // A null font or kDefaultColour in the column means "as the sheet", so the dialog is given the
  // sheet's values in their place.
  vgr::HFONT font = c->font != nullptr ? c->font : s.SheetFont();
  const vgr::TColor textColour = s.gc->TextColor;
  vgr::TColor colour = c->colour != kDefaultColour ? c->colour : textColour;
  vgr::HFONT chosen = nullptr;
  // On cancel the column's font and colour stay as they were, because the dialog writes only to
  // the locals.
  if (vdlg::GetFont(&s, 0, font, colour, false, false, false, nullptr, chosen, colour) != vcore::cmOK) return;
  // A font equal to the sheet's is dropped and null stored instead, so the column goes on
  // following the sheet's font if that changes. A null result takes the other branch and ends with
  // null as well.
  if (chosen != nullptr && SameFont(chosen, s.SheetFont())) {
    vgr::ReleaseFont(chosen);
    c->font = nullptr;
  } else {
    c->font = chosen;
    if (chosen != nullptr) s.KeepColumnFont(chosen);
  }
  // Choosing exactly the sheet's text colour stores kDefaultColour, so the column is then painted
  // in whatever text colour the sheet has at the time.
  c->colour = colour == textColour ? kDefaultColour : colour;
}

// The three width items of a column or of all columns.
void AddWidthItems(view::CPopUpMenu& menu) {
  menu.AddItem(_StandardWidthItem, nullptr, 1, nullptr, nullptr, cmStandardWidth);
  menu.AddItem(_OptimalWidthItem, nullptr, 2, nullptr, nullptr, cmOptimalWidth);
  menu.AddItem(_MaximalWidthItem, nullptr, 0, nullptr, nullptr, cmMaximalWidth);
}

// Runs a filled menu at the mouse, kept on the screen; its choice (0: none).
DWORD RunAtMouse(view::CPopUpMenu& menu) {
  // The items are initialised before Rect is read, since the menu's width and height decide where
  // it opens.
  menu.InitItems();
  std::int32_t mx = 0, my = 0;
  vcore::GetMouseXY(mx, my);
  const vcore::TRect at = PopUpPlace(mx, my, menu.Rect.w, menu.Rect.h);
  return menu.DoMenu(at.x, at.y);
}

}  // namespace

// Whether two fonts are one: the same handle or the same description.
bool SameFont(vgr::HFONT a, vgr::HFONT b) {
  // Equal handles, two nulls included, need no comparison of descriptions.
  if (a == b) return true;
  char ta[kFontTextHigh + 1] = {}, tb[kFontTextHigh + 1] = {};
  FontToText(a, kFontTextHigh, ta);
  FontToText(b, kFontTextHigh, tb);
  return std::strcmp(ta, tb) == 0;
}

vcore::TRect PopUpPlace(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  // With a screen 1920 wide, a menu 200 wide at x = 1800 would reach 2000, so it opens at 1720;
  // the height is treated likewise.
  if (x + w >= vcore::ScreenWidth) x = vcore::ScreenWidth - w;
  if (y + h >= vcore::ScreenDepth) y = vcore::ScreenDepth - h;
  return {x, y, w, h};
}

void RunContextMenu(CSheetDataView& s) {
  // Without a shown table there are no columns for the width items to change.
  if ((s.options & soNoContextMenu) != 0 || s.currentTable == nullptr) return;
  view::CPopUpMenu menu;
  auto* print = new view::CPopUpMenu;
  AddPrintItems(print);
  menu.AddMenu(vmsg_::_FilePrint, 0, nullptr, nullptr, print);
  menu.AddMenu(vmsg_::_Options, 1, nullptr, nullptr, OptionsMenu(s.drawFlags));
  menu.AddLine();
  AddWidthItems(menu);
  menu.AddLine();
  menu.AddItem(_StandardHeightItem, nullptr, 3, nullptr, nullptr, cmStandardHeight);
  menu.AddItem(_OptimalHeightItem, nullptr, 8, nullptr, nullptr, cmOptimalHeight);
  const DWORD choice = RunAtMouse(menu);
  // The choice is already held as a number, so the items can go before it is carried out.
  menu.DeallocateItems();
  switch (choice) {
    case cmStandardWidth: SetShownColumnsMode(s, wmStandard); break;
    case cmOptimalWidth: SetShownColumnsMode(s, wmOptimal); break;
    case cmMaximalWidth: SetShownColumnsMode(s, wmMaximal); break;
    case cmStandardHeight: s.SetRowMode(rmStandard, 0); break;
    case cmOptimalHeight: s.SetRowMode(rmOptimal, 0); break;
    case 0: break;
    // Print, setup and Options commands have no case here and are sent to the sheet as a
    // broadcast.
    default: view::CEventHandler::Send(&s, vcore::evBroadcast, choice); break;
  }
}

void RunColumnMenu(CColumnView& header, CColumnListElem* c, DWORD position) {
  CSheetDataView* s = header.Sheet;
  if (s == nullptr || s->currentTable == nullptr) return;
  view::CPopUpMenu menu;
  char text[kUserMenuTextHigh + 1] = {};
  DWORD userCommand = 0;
  vgr::TIcon icon = nullptr, secondIcon = nullptr;
  view::CPopUpMenu* sub = nullptr;
  view::CEventHandler* receiver = nullptr;
  // The sub-menu counts only if the data source both answers yes and supplies one; otherwise the
  // menu starts with the column's own items.
  const bool user = s->DS_GetColumnUserMenu(s->currentHandle, c->handle, kUserMenuTextHigh, text, userCommand, icon,
                                            secondIcon, sub, receiver) &&
                    sub != nullptr;
  if (user) {
    // The buffer holds 80 characters, so index 79 is its last and ends the text even if the source
    // filled it completely.
    text[kUserMenuTextHigh] = '\0';
    menu.AddMenu(text, 0, icon, secondIcon, sub);
    menu.AddLine();
  }
  menu.AddItem(_ColumnsItem, nullptr, 0, nullptr, nullptr, cmColumnsDialog);
  menu.AddItem(_HideColumnItem, nullptr, 0, nullptr, nullptr, cmHideColumn);
  menu.AddLine();
  AddWidthItems(menu);
  menu.AddLine();
  menu.AddItem(_AlignLeftItem, nullptr, 0, nullptr, nullptr, cmAlignLeft);
  menu.AddItem(_AlignCenterItem, nullptr, 1, nullptr, nullptr, cmAlignCenter);
  menu.AddItem(_AlignRightItem, nullptr, 2, nullptr, nullptr, cmAlignRight);
  menu.AddLine();
  menu.AddItem(_FontItem, nullptr, 0, nullptr, nullptr, cmFontDialog);
  const DWORD choice = RunAtMouse(menu);
  // The data source's sub-menu stays its own.
  if (user) menu.SetSubMenu(0, nullptr);
  // The sub-menu was at index 0, being the first entry added, and has been detached by now, so
  // this call doesn't reach it.
  menu.DeallocateItems();
  switch (choice) {
    case 0: return;
    case cmColumnsDialog: {
      // Made as the sheet's own command, as the sheet's menus give it.
      vcore::TEvent e;
      e.Kind = vcore::evCommand;
      e.Code = cmColumnsDialog;
      header.MakeEvent(e);
      return;
    }
    // Only the flag is set; the column stays in the list with its width mode, font and alignment.
    case cmHideColumn: c->stateFlags |= csHidden; break;
    case cmStandardWidth:
    case cmOptimalWidth:
    case cmMaximalWidth:
      // Only the three width commands get here, so the last branch can only mean cmMaximalWidth.
      c->widthMode = choice == cmStandardWidth ? wmStandard : choice == cmOptimalWidth ? wmOptimal : wmMaximal;
      c->stateFlags &= ~csUserWidth;
      break;
    case cmAlignLeft: c->textJustify = vgr::tjLeft; break;
    case cmAlignCenter: c->textJustify = vgr::tjCenter; break;
    case cmAlignRight: c->textJustify = vgr::tjRight; break;
    case cmFontDialog: RunColumnFontDialog(*s, c); break;
    default:
      // Commands of the data source's sub-menu end up here. The cases above are tested first, so a
      // source's command with one of their numbers would be carried out as the column's item; its
      // numbers must differ from them.
      if (receiver != nullptr) {
        vcore::TEvent e;
        e.Kind = vcore::evBroadcast;
        e.Code = choice;
        e.Y = std::int32_t(position);
        receiver->ReceiveEvent(&e);
      }
      return;
  }
  // Reached by the cases that break, which are those working on the column itself; no choice, the
  // columns dialog and the source's commands return earlier.
  s->ColumnsChanged();
}

void FillSheetMenu(view::CPopUpMenu* menu, DWORD options, DWORD drawFlags) {
  if (menu == nullptr) return;
  auto* file = new view::CPopUpMenu;
  // Without soFileMenu the File pop-up starts directly with the print items.
  if ((options & soFileMenu) != 0) AddDocumentItems(file);
  AddPrintItems(file);
  menu->AddMenu(vmsg_::_File, 0, nullptr, nullptr, file);
  menu->AddLine();
  menu->AddMenu(vmsg_::_Options, 1, nullptr, nullptr, OptionsMenu(drawFlags));
  menu->InitItems();
}

view::CMenuBar* CSheetDataView::InitFriendMenu() {
  // The menu bar is made once: a later call returns null, not the existing bar, so a caller must
  // not take null for a failure.
  if (friendMenu != nullptr) return nullptr;
  auto* file = new view::CPopUpMenu;
  // Unlike in FillSheetMenu, the document items don't depend on soFileMenu here.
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
  // As with the menu bar, only the call that creates the tool box returns it.
  if (friendToolBox != nullptr) return nullptr;
  friendToolBox = new vtool::CToolBox;
  friendToolBox->Init(vcore::TRect{});
  // The tools use the same commands and texts as the File items, so a changed command must be
  // changed in both places.
  friendToolBox->AddTool(vstock::siconNew, vstock::siconGNew, vdata::cmFileNew, vmsg_::_FileNew);
  friendToolBox->AddTool(vstock::siconOpen, vstock::siconGOpen, vdata::cmFileOpen, vmsg_::_FileOpen);
  friendToolBox->AddTool(vstock::siconSave, vstock::siconGSave, vdata::cmFileSave, vmsg_::_FileSave);
  friendToolBox->AddTool(vstock::siconPrinter, vstock::siconGPrinter, vdata::cmFilePrint, vmsg_::_FilePrint);
  return friendToolBox;
}

}  // namespace dv_leaf
