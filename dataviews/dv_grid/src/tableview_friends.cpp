// The friend views of a table shown in a window of its own: the menu bar
// with its first state, the three rows of the tool box, the status bar,
// and the enabling of Cut, Copy, Paste, Sort and Series as the data, the
// marked areas and the clipboard change (dv_grid/tableview.h).
#include <cstring>
#include <tuple>

#include "dv_grid/dlg2_pickers.h"
#include "dv_grid/dlg_fonts.h"
#include "dv_grid/icons.h"
#include "dv_grid/smallviews.h"
#include "dv_grid/status.h"
#include "dv_grid/styles.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "utilkit/rect.h"
#include "views/vmsg.h"
#include "views/vstock.h"

namespace dv_grid {

namespace {

// These texts go to AddItem beside the labels; an item without a shortcut passes nullptr there.
constexpr char kShortNew[] = "Ctrl+N";
constexpr char kShortOpen[] = "Ctrl+O";
constexpr char kShortSave[] = "Ctrl+S";
constexpr char kShortSaveAs[] = "Ctrl+Shift+S";
constexpr char kShortPrint[] = "Ctrl+P";
constexpr char kShortUndo[] = "Ctrl+Z";
constexpr char kShortRedo[] = "Ctrl+Shift+Z";
constexpr char kShortMark[] = "Ctrl+B";
constexpr char kShortCut[] = "Ctrl+X";
constexpr char kShortCopy[] = "Ctrl+C";
constexpr char kShortPaste[] = "Ctrl+V";
constexpr char kShortGoTo[] = "Alt+F5";
constexpr char kShortEditItem[] = "Alt+F2";
constexpr char kShortRecalc[] = "Alt+F9";
constexpr char kShortDate[] = "Ctrl+D";
constexpr char kShortTime[] = "Ctrl+T";
constexpr char kShortPicture[] = "Ctrl+I";
constexpr char kShortGraph[] = "Ctrl+G";
// The data view names come from a list at run time, so no letter position can be chosen for them
// in advance. The fixed labels pass a position from 0 on, which has to be checked again when the
// wording of a label changes.
constexpr std::int32_t kNoMnemonic = -1;
// The place of the "Rámce" title in the bar (File, Edit, Format, Data,
// Options, Insert come first).
constexpr std::int32_t kFramesTitle = 6;
// Widths of the formatting boxes (the font and size boxes scaled to the
// display) and the layout of the tool box's views.
constexpr std::int32_t kStyleComboW = 110;
constexpr std::int32_t kFontComboW = 164;
constexpr std::int32_t kSizeComboW = 46;
// The height is handed to Init as it stands; only the font and size widths go through
// ScaleToDisplay.
constexpr std::int32_t kComboH = 22;
// The combo boxes are added with this flag, while the pickers and the edit line pass 0.
constexpr std::uint32_t kComboLayout = vtool::tvCenterY;
// The status bar: one text line and its frame.
constexpr std::int32_t kStatusHeight = 20;
// The colours a new tool box's colour buttons hold (yellow and red).
constexpr vgr::TColor kFirstPaperColour = 0x00FFFF;
// Red is the lowest byte of a colour and blue the highest of the three: 0x00FFFF is full red and
// green, thus yellow, and 0x0000FF is red alone.
constexpr vgr::TColor kFirstTextColour = 0x0000FF;

// Works on any type that has Enable and Disable, so one helper serves the menu bar, the tool box
// and the table's Menu.
void SetState(auto* target, std::uint32_t command, bool on) {
  // A friend view that was not made is a null pointer here. This lets SetToolBar run with any mix
  // of friends present.
  if (target == nullptr) return;
  if (on) target->Enable(command);
  else target->Disable(command);
}

// Builds the File menu for one fixed setting. A read-only table gets none of the three save items;
// an instrument that may be written gets Save and Save As but not the save with lock. The caller
// hands the new menu to the bar.
view::CPopUpMenu* FileMenu(bool readOnly, bool instrument) {
  auto* m = new view::CPopUpMenu;
  m->AddItem(vmsg_::_FileNew, kShortNew, 0, nullptr, nullptr, vdata::cmFileNew);
  m->AddItem(vmsg_::_FileOpen, kShortOpen, 0, nullptr, nullptr, vdata::cmFileOpen);
  if (!readOnly) {
    m->AddItem(vmsg_::_FileSave, kShortSave, 0, nullptr, nullptr, vdata::cmFileSave);
    m->AddItem(vmsg_::_FileSaveAs, kShortSaveAs, 1, nullptr, nullptr, vdata::cmFileSaveAs);
    if (!instrument) m->AddItem(dv_grid_::_SaveWithLock, nullptr, 3, nullptr, nullptr, cmSaveWithLock);
  }
  m->AddLine();
  // InitFriendMenu checks one item of this pair and unchecks the other according to PrintAreaSet.
  m->AddItem(dv_grid_::_SelectPrintArea, nullptr, 0, nullptr, nullptr, cmMarkPrintArea);
  m->AddItem(dv_grid_::_DeletePrintArea, nullptr, 2, nullptr, nullptr, cmCancelPrintArea);
  m->AddLine();
  m->AddItem(vmsg_::_FilePrint, kShortPrint, 0, nullptr, nullptr, vdata::cmFilePrint);
  m->AddItem(vmsg_::_FilePrinterSetup, nullptr, 1, nullptr, nullptr, vdata::cmFilePrinterSetup);
  m->AddItem(dv_grid_::_HeaderFooter, nullptr, 0, nullptr, nullptr, cmHeaderFooter);
  m->AddItem(vmsg_::_FilePageSetup, nullptr, 10, nullptr, nullptr, vdata::cmFilePageSetup);
  m->AddLine();
  m->AddItem(vmsg_::_FileExit, nullptr, 0, nullptr, nullptr, vdata::cmFileExit);
  return m;
}

// Undo, Redo, Cut and Copy are greyed by InitFriendMenu right after this menu is in the bar, and
// Paste follows the clipboard. SetToolBar later switches Cut, Copy and Paste by their command
// codes, so those codes have to match the ones used here.
view::CPopUpMenu* EditMenu() {
  auto* m = new view::CPopUpMenu;
  m->AddItem(dv_grid_::_Undo, kShortUndo, 1, nullptr, nullptr, cmUndo);
  m->AddItem(dv_grid_::_Redo, kShortRedo, 0, nullptr, nullptr, cmRedo);
  m->AddLine();
  m->AddItem(dv_grid_::_MarkBlock, kShortMark, 0, nullptr, nullptr, cmMarkBlock);
  m->AddItem(vmsg_::_EditCut, kShortCut, 1, nullptr, nullptr, cmCut);
  m->AddItem(vmsg_::_EditCopy, kShortCopy, 0, nullptr, nullptr, cmCopy);
  m->AddItem(vmsg_::_EditPaste, kShortPaste, 0, nullptr, nullptr, cmPaste);
  m->AddLine();
  // The key's name is taken from the message texts, unlike the Ctrl and Alt shortcuts, which are
  // constants above.
  m->AddItem(vmsg_::_EditDelete, vmsg_::_Del, 0, nullptr, nullptr, cmDelete);
  m->AddLine();
  m->AddItem(dv_grid_::_InsertLine, nullptr, 10, nullptr, nullptr, cmInsertRow);
  m->AddItem(dv_grid_::_InsertColumn, nullptr, 12, nullptr, nullptr, cmInsertCol);
  m->AddItem(dv_grid_::_DeleteLine, nullptr, 1, nullptr, nullptr, cmDeleteRow);
  m->AddItem(dv_grid_::_DeleteColumn, nullptr, 2, nullptr, nullptr, cmDeleteCol);
  m->AddLine();
  m->AddItem(dv_grid_::_GoTo, kShortGoTo, 0, nullptr, nullptr, cmGoTo);
  m->AddItem(dv_grid_::_Find, nullptr, 0, nullptr, nullptr, cmFind);
  m->AddItem(dv_grid_::_FindReplace, nullptr, 4, nullptr, nullptr, cmReplace);
  m->AddItem(vmsg_::_SearchAgain, nullptr, 2, nullptr, nullptr, cmFindAgain);
  m->AddLine();
  m->AddItem(dv_grid_::_EditItem, kShortEditItem, 0, nullptr, nullptr, cmEditItem);
  return m;
}

// Serves columns and rows alike: the label of the size item and the three commands come from the
// caller, while Hide and Show read the same in both menus. The command is therefore all that tells
// hiding columns from hiding rows.
view::CPopUpMenu* HideShowMenu(std::uint32_t size, const char* sizeText, std::int32_t sizeMnemonic,
                               std::uint32_t hide, std::uint32_t show) {
  auto* m = new view::CPopUpMenu;
  m->AddItem(sizeText, nullptr, sizeMnemonic, nullptr, nullptr, size);
  m->AddItem(dv_grid_::_Hide, nullptr, 0, nullptr, nullptr, hide);
  m->AddItem(dv_grid_::_Show, nullptr, 0, nullptr, nullptr, show);
  return m;
}

view::CPopUpMenu* FormatMenu() {
  auto* m = new view::CPopUpMenu;
  m->AddItem(dv_grid_::_StyleMenu, nullptr, 0, nullptr, nullptr, cmStyleBox);
  m->AddItem(dv_grid_::_CellFormatMenu, nullptr, 1, nullptr, nullptr, cmCellFormat);
  m->AddLine();
  // The size command comes first in the arguments, then hide, then show; with hide and show
  // exchanged the labels would send the opposite commands.
  m->AddMenu(dv_grid_::_Col, 0, nullptr, nullptr, HideShowMenu(cmColWidth, dv_grid_::_WidthCol, 3, cmHideCols, cmShowCols));
  m->AddMenu(dv_grid_::_Row, 2, nullptr, nullptr, HideShowMenu(cmRowHeight, dv_grid_::_DepthRow, 0, cmHideRows, cmShowRows));
  return m;
}

// Sort and Series start disabled and are enabled by SetToolBar once an area is marked in a table
// that has data.
view::CPopUpMenu* DataMenu() {
  auto* m = new view::CPopUpMenu;
  m->AddItem(dv_grid_::_Constants, nullptr, 0, nullptr, nullptr, cmConstants);
  m->AddItem(dv_grid_::_Macro, nullptr, 0, nullptr, nullptr, cmMacros);
  m->AddLine();
  m->AddItem(dv_grid_::_Sort, nullptr, 1, nullptr, nullptr, cmSort);
  m->AddLine();
  m->AddItem(dv_grid_::_SeriesBox, nullptr, 0, nullptr, nullptr, cmSeries);
  return m;
}

// InitFriendMenu sets the first state of several items here: setting and removing a page break are
// disabled, locking a layer is enabled and unlocking is disabled.
view::CPopUpMenu* OptionsMenu() {
  auto* m = new view::CPopUpMenu;
  m->AddItem(dv_grid_::_LayerMenu, nullptr, 0, nullptr, nullptr, cmLayerSetup);
  m->AddItem(dv_grid_::_ClearAllLayers, nullptr, 0, nullptr, nullptr, cmClearAllLayers);
  m->AddLine();
  m->AddItem(dv_grid_::_Recalculate, kShortRecalc, 0, nullptr, nullptr, cmRecalculate);
  m->AddLine();
  m->AddItem(dv_grid_::_Lock, nullptr, 0, nullptr, nullptr, cmLockTitles);
  m->AddLine();
  m->AddItem(dv_grid_::_LockLayerM, nullptr, 0, nullptr, nullptr, cmLockLayer);
  m->AddItem(dv_grid_::_UnLockLayerM, nullptr, 0, nullptr, nullptr, cmUnlockLayer);
  m->AddLine();
  m->AddItem(dv_grid_::_PageBreaks, nullptr, 0, nullptr, nullptr, cmAutoBreaks);
  m->AddItem(dv_grid_::_SetPageBreak, nullptr, 0, nullptr, nullptr, cmSetPageBreak);
  m->AddItem(dv_grid_::_RemovePageBreak, nullptr, 1, nullptr, nullptr, cmRemovePageBreak);
  m->AddItem(dv_grid_::_RemoveAllPageBreaks, nullptr, 2, nullptr, nullptr, cmClearUserBreaks);
  m->AddLine();
  m->AddItem(dv_grid_::_Properties, nullptr, 0, nullptr, nullptr, cmProperties);
  return m;
}

// Builds the Insert menu and, from the list of data view kinds, a sub menu with one item per kind.
// The commands are numbered in list order from cmFirstDataViewKind, so the third kind sends
// cmFirstDataViewKind + 2. That offset is the link back to the kind, so the order of the list
// matters to whatever handles the command.
view::CPopUpMenu* InsertMenu(const vlist::CBList& kinds) {
  auto* m = new view::CPopUpMenu;
  m->AddItem(dv_grid_::_Date, kShortDate, 0, nullptr, nullptr, cmDate);
  m->AddItem(dv_grid_::_Time, kShortTime, 1, nullptr, nullptr, cmTime);
  m->AddLine();
  m->AddItem(dv_grid_::_Picture, kShortPicture, 0, nullptr, nullptr, cmPicture);
  m->AddItem(dv_grid_::_Graph, kShortGraph, 0, nullptr, nullptr, cmGraph);
  // With an empty list the sub menu is left out altogether, so no title opens onto nothing.
  if (kinds.first != nullptr) {
    auto* sub = new view::CPopUpMenu;
    std::uint32_t command = cmFirstDataViewKind;
    for (vlist::CBListElem* p = kinds.first; p != nullptr; p = p->next) {
      // The cast is unchecked: each element of the list has to be a CTextElem.
      const char* text = static_cast<CTextElem*>(p)->text;
      // The length is bounded by kTitleHigh, so a text that fills its field without an ending zero
      // is not read past it. The string then supplies the zero that AddItem's plain char pointer
      // needs.
      const std::string name(text, ::strnlen(text, kTitleHigh));
      // The number is raised after use, so the first kind gets cmFirstDataViewKind itself.
      sub->AddItem(name.c_str(), nullptr, kNoMnemonic, nullptr, nullptr, command++);
    }
    m->AddMenu(dv_grid_::_DataView, 4, nullptr, nullptr, sub);
  }
  return m;
}

// The whole menu is out of reach at first, because InitFriendMenu sets the disabled flag on its
// title in the bar.
view::CPopUpMenu* FramesMenu() {
  auto* m = new view::CPopUpMenu;
  m->AddItem(dv_grid_::_FrameBottom, nullptr, 3, nullptr, nullptr, cmFrameBottom);
  m->AddItem(dv_grid_::_FrameTop, nullptr, 3, nullptr, nullptr, cmFrameTop);
  m->AddItem(dv_grid_::_FrameDown, nullptr, 0, nullptr, nullptr, cmFrameDown);
  m->AddItem(dv_grid_::_FrameUp, nullptr, 8, nullptr, nullptr, cmFrameUp);
  m->AddLine();
  m->AddItem(dv_grid_::_FrameDelete, vmsg_::_Del, 0, nullptr, nullptr, cmFrameDelete);
  m->AddLine();
  m->AddItem(dv_grid_::_FrameMove, nullptr, 0, nullptr, nullptr, cmFrameMove);
  m->AddItem(dv_grid_::_FrameCopy, nullptr, 0, nullptr, nullptr, cmFrameCopy);
  m->AddLine();
  m->AddItem(dv_grid_::_BorderItem, nullptr, 0, nullptr, nullptr, cmFrameBorder);
  m->AddItem(dv_grid_::_FrameProperties, nullptr, 0, nullptr, nullptr, cmFrameProperties);
  return m;
}

view::CPopUpMenu* HelpMenu() {
  auto* m = new view::CPopUpMenu;
  m->AddItem(dv_grid_::_Contents, nullptr, 0, nullptr, nullptr, cmHelpContents);
  m->AddItem(dv_grid_::_Register, nullptr, 0, nullptr, nullptr, cmHelpIndex);
  m->AddLine();
  m->AddItem(dv_grid_::_AboutFile, nullptr, 2, nullptr, nullptr, cmAboutFile);
  m->AddLine();
  m->AddItem(dv_grid_::_About, nullptr, 2, nullptr, nullptr, cmAbout);
  return m;
}

}  // namespace

// Makes the menu bar once: a second call finds PMenuBar set and returns nullptr. The menus go in
// first and their state is set afterwards, since Check, Enable and Disable address items by
// command.
view::CMenuBar* CTableView::InitFriendMenu() {
  if (PMenuBar != nullptr) return nullptr;
  // Read once, when the bar is made. A later change of State does not bring the save items in or
  // take them out, because the File menu is not built again here.
  const bool readOnly = (State & stReadOnlySetting) != 0;
  auto* bar = new view::CMenuBar;
  // The member is set before anything else is done with the bar, so code called from here, such as
  // CheckPaintStatus, can reach it through PMenuBar.
  PMenuBar = bar;
  madeFriends_.push_back(bar);
  // This pop-up is also kept in a member of its own; the others are handed straight to the bar.
  PFileMenu = FileMenu(readOnly, InstrumentMode != 0);
  bar->AddMenu(vmsg_::_File, 0, nullptr, nullptr, PFileMenu);
  bar->AddMenu(vmsg_::_Edit, 0, nullptr, nullptr, EditMenu());
  bar->AddMenu(dv_grid_::_Format, 0, nullptr, nullptr, FormatMenu());
  bar->AddMenu(dv_grid_::_Data, 0, nullptr, nullptr, DataMenu());
  bar->AddMenu(dv_grid_::_Setup, 0, nullptr, nullptr, OptionsMenu());
  bar->AddMenu(dv_grid_::_Insert, 0, nullptr, nullptr, InsertMenu(DataViewKinds));
  bar->AddMenu(dv_grid_::_GraphFrames, 0, nullptr, nullptr, FramesMenu());
  bar->AddMenu(dv_grid_::_Help, 2, nullptr, nullptr, HelpMenu());
  // Titles count from 0: File 0, Edit 1, Format 2, Data 3, Options 4, Insert 5, frames 6. A menu
  // added ahead of the frames needs kFramesTitle raised too, or the wrong title is greyed below.
  PFramesMenuItem = kFramesTitle;
  // The first state.
  CheckPaintStatus();
  // Nothing is marked, undone or redone yet in a new window, so these commands start off.
  // SetToolBar takes over for the first four.
  for (std::uint32_t command : {cmCut, cmCopy, cmSort, cmSeries, cmSetPageBreak, cmRemovePageBreak, cmUndo, cmRedo})
    bar->Disable(command);
  SetState(bar, cmPaste, IsClipboardAvailable());
  // The title was added without a command, so Disable(command) cannot name it. It is found by
  // position and its flag is set directly, with the other flags kept.
  if (view::TMenuItemRec* frames = bar->MutableItem(std::size_t(PFramesMenuItem)))
    frames->Flags |= view::misDisabled;
  // The two items act as a pair with one check mark: with a print area set the mark stands at the
  // selecting item, otherwise at the deleting one.
  if (PrintAreaSet) {
    bar->Check(cmMarkPrintArea);
    bar->Uncheck(cmCancelPrintArea);
  } else {
    bar->Check(cmCancelPrintArea);
    bar->Uncheck(cmMarkPrintArea);
  }
  if (Table3D) {
    bar->Check(cmTable3D);
    bar->Check(cmLayerTabs);
  }
  // Locking and unlocking exclude each other, so the pair starts with one of them enabled.
  bar->Disable(cmUnlockLayer);
  bar->Enable(cmLockLayer);
  // The items are initialised after all checks and disabled flags are set, the pop-ups first and
  // the bar last. Sub is tested because a title may have no pop-up.
  for (const view::TMenuItemRec& item : bar->Items())
    if (item.Sub) item.Sub->InitItems();
  bar->InitItems();
  return bar;
}

// Adds the pop-up buttons to the current row of the box. ptBorder gives the frame button; any
// other value gives the paper and text colour buttons, in that order.
void CTableView::AddPickers(vtool::CToolBox& box, std::uint32_t which) {
  // The face is as wide as a normal button plus its arrow. Its position is 0, 0 because the box
  // places its views itself.
  const vcore::TRect face{0, 0, vtool::CToolBox::kButtonW + vtool::CToolPopUpButton::kArrowW, vtool::CToolBox::kButtonH};
  if (which == ptBorder) {
    auto* border = new sw_dlg2::CToolBorderPopUpButton;
    madeFriends_.push_back(border);
    border->Init(face, dv_grid_::siconFrame, dv_grid_::siconGFrame, cmBorderButton, dv_grid_::_FrameBorder);
    box.AddView(border, 0);
    return;
  }
  // A new tool box's colour buttons start yellow (paper) and red (text), so
  // that a click on a face applies a colour before any is picked.
  for (const auto& [icon, grey, command, start] :
       {std::tuple{dv_grid_::siconColor, dv_grid_::siconGColor, cmBackColorButton, kFirstPaperColour},
        std::tuple{dv_grid_::siconTxtColor, dv_grid_::siconGTxtColor, cmTextColorButton, kFirstTextColour}}) {
    auto* colour = new sw_dlg2::CToolColorPopUpButton;
    madeFriends_.push_back(colour);
    colour->Init(face, icon, grey, command, nullptr);
    // The colour is set after Init, so the start value is the one that stays.
    colour->SetColor(start);
    // Both buttons get the same UserColors of this table.
    colour->UserColors = UserColors;
    box.AddView(colour, 0);
  }
}

// Makes the tool box once, like the menu bar. The rows are filled from left to right in the order
// of the calls, NewRow ends a row, and Layout comes last, when all views and their first states
// are in.
view::CView* CTableView::InitFriendToolBox() {
  if (PToolBox != nullptr) return nullptr;
  // Has to stay ahead of the first use of a vstock icon below.
  vstock::Init_();
  auto* box = new sw_dlg::CSWToolBox;
  // The box reports to this table, and the combo boxes report to the box through Receiver. A
  // choice in a combo thus reaches the table by way of the box.
  box->Notify = this;
  PToolBox = box;
  madeFriends_.push_back(box);
  // A narrow window shows every group: a row that does not fit wraps.
  box->WrapRows = true;
  // The width is the view's; the height starts at 0 because there is no row yet.
  box->Init(vcore::TRect{0, 0, Rect.w, 0});
  // Row 1: the commands (print sends 502, the rows and columns 2056 on).
  box->AddTool(vstock::siconNew, vstock::siconGNew, vdata::cmFileNew, vmsg_::_FileNew);
  box->AddTool(vstock::siconOpen, vstock::siconGOpen, vdata::cmFileOpen, vmsg_::_FileOpen);
  // The button is left out under the same condition that removes the save items from the File
  // menu.
  if (!(State & stReadOnlySetting))
    box->AddTool(vstock::siconSave, vstock::siconGSave, vdata::cmFileSave, vmsg_::_FileSave);
  // The menu's Print sends cmFilePrint, so the receiver can tell a click on this button from the
  // menu item.
  box->AddTool(vstock::siconPrinter, vstock::siconGPrinter, vdata::cmFilePrintTool, vmsg_::_FilePrint);
  box->AddSpace();
  box->AddTool(dv_grid_::siconUndo, dv_grid_::siconGUndo, cmUndo, dv_grid_::_Undo);
  box->AddTool(dv_grid_::siconRedo, dv_grid_::siconGRedo, cmRedo, dv_grid_::_Redo);
  box->AddSpace();
  box->AddTool(vstock::siconCut, vstock::siconGCut, cmCut, vmsg_::_EditCut);
  box->AddTool(vstock::siconCopy, vstock::siconGCopy, cmCopy, vmsg_::_EditCopy);
  box->AddTool(vstock::siconPaste, vstock::siconGPaste, cmPaste, vmsg_::_EditPaste);
  box->AddTool(vstock::siconDelete, vstock::siconGDelete, cmDelete, vmsg_::_EditDelete);
  box->AddSpace();
  box->AddTool(dv_grid_::siconGraph, dv_grid_::siconGGraph, cmGraph, dv_grid_::_Graph);
  box->AddTool(dv_grid_::iconPicture, dv_grid_::iconGPicture, cmPicture, dv_grid_::_Picture);
  box->AddTool(dv_grid_::siconSum, dv_grid_::siconGSum, cmSum, dv_grid_::_Sum);
  box->AddTool(dv_grid_::siconAverage, dv_grid_::siconGAverage, cmAverage, dv_grid_::_Average);
  box->AddSpace();
  box->AddTool(vstock::siconFind, vstock::siconGFind, cmFind, dv_grid_::_Find);
  box->AddTool(vstock::siconReplace, vstock::siconGReplace, cmReplace, dv_grid_::_FindReplace);
  box->AddTool(vstock::siconFindNext, vstock::siconGFindNext, cmFindAgain, vmsg_::_SearchAgain);
  box->AddSpace();
  box->AddTool(dv_grid_::iconToTop, dv_grid_::iconGToTop, cmFrameUp, dv_grid_::_FrameUp);
  box->AddTool(dv_grid_::iconToDown, dv_grid_::iconGToDown, cmFrameDown, dv_grid_::_FrameDown);
  box->AddSpace();
  // These four commands also differ from the ones the Edit menu sends for the same actions,
  // cmDeleteRow, cmInsertRow, cmDeleteCol and cmInsertCol.
  box->AddTool(dv_grid_::siconDelLine, dv_grid_::siconGDelLine, cmToolDeleteRow, dv_grid_::_DeleteLine);
  box->AddTool(dv_grid_::siconInsLine, dv_grid_::siconGInsLine, cmToolInsertRow, dv_grid_::_InsertLine);
  box->AddTool(dv_grid_::siconDelCol, dv_grid_::siconGDelCol, cmToolDeleteCol, dv_grid_::_DeleteColumn);
  box->AddTool(dv_grid_::siconInsCol, dv_grid_::siconGInsCol, cmToolInsertCol, dv_grid_::_InsertColumn);
  box->AddSpace();
  box->AddTool(dv_grid_::siconTable, dv_grid_::siconGTable, cmMakeTable, dv_grid_::_MakeTable);
  AddPickers(*box, ptBorder);
  box->NewRow();
  // Row 2: the style, font and size boxes, the text and justification
  // buttons and the colours.
  std::int32_t fontW = kFontComboW, sizeW = kSizeComboW, scaleY = 0;
  // ScaleToDisplay changes its arguments in place and takes a pair; scaleY only fills the second
  // place and is not used afterwards.
  utilkit::ScaleToDisplay(fontW, scaleY);
  utilkit::ScaleToDisplay(sizeW, scaleY);
  // Sets up one combo box and adds it to the row. The parameter is generic because the font box
  // has a type of its own, and returning it unchanged lets each member keep its exact type.
  auto combo = [this, box](std::int32_t width, auto* c) {
    madeFriends_.push_back(c);
    c->Init(vcore::TRect{0, 0, width, kComboH});
    // The box makes their reports command 2300; a typed text counts once
    // Enter confirms it.
    c->Receiver = box;
    // A combo box without an edit field has a null Edit. The field is looked up after Init, when
    // the box has been set up.
    if (c->Edit != nullptr) c->Edit->SetOptions(vcont::eoNotifyOnEnter);
    box->AddView(c, kComboLayout);
    return c;
  };
  PStyleCombo = combo(kStyleComboW, new vcont::CComboBox);
  PFontCombo = combo(fontW, new sw_dlg::CNewComboBox);
  PSizeCombo = combo(sizeW, new vcont::CComboBox);
  // Without a document or a style list the style box simply stays empty.
  if (PDTA != nullptr && PDTA->styleList != nullptr) {
    PDTA->styleList->CopyToCombo(PStyleCombo);
    PStyleCombo->ListUpdated();
  }
  // The installed fonts and the sizes of the one selected.
  sw_dlg::FontsToCombo(PFontCombo, PFontNames);
  // Takes no arguments, so the font and size boxes must already be in their members and the font
  // list filled.
  RefillSizeCombo();
  box->AddSpace();
  // AddCheck is for attributes that are on or off in a cell, AddTool for commands that act once
  // per click, such as the larger and smaller font below.
  box->AddCheck(dv_grid_::siconBold, dv_grid_::siconGBold, cmBold, dv_grid_::_Bold);
  box->AddCheck(dv_grid_::siconItalic, dv_grid_::siconGItalic, cmItalic, dv_grid_::_Italic);
  box->AddCheck(dv_grid_::siconUnderline, dv_grid_::siconGUnderline, cmUnderline, dv_grid_::_Underline);
  box->AddCheck(dv_grid_::siconStrike, dv_grid_::siconGStrike, cmStrike, dv_grid_::_Strike);
  box->AddSpace();
  box->AddTool(dv_grid_::siconUpper, dv_grid_::siconGUpper, cmFontUp, dv_grid_::_UpperFont);
  box->AddTool(dv_grid_::siconLower, dv_grid_::siconGLower, cmFontDown, dv_grid_::_LowerFont);
  box->AddSpace();
  box->AddCheck(dv_grid_::siconLeft, dv_grid_::siconGLeft, cmJustifyLeft, dv_grid_::_Left);
  box->AddCheck(dv_grid_::siconRight, dv_grid_::siconGRight, cmJustifyRight, dv_grid_::_Right);
  box->AddCheck(dv_grid_::siconCenter, dv_grid_::siconGCenter, cmJustifyCenter, dv_grid_::_Center);
  box->AddCheck(dv_grid_::siconParagraph, dv_grid_::siconGParagraph, cmMultiLine, dv_grid_::_MultiLine);
  box->AddSpace();
  AddPickers(*box, ptColors);
  box->NewRow();
  // Row 3: the edit line, as wide as the view.
  auto* line = new CEditLine;
  madeFriends_.push_back(line);
  line->Init(vcore::TRect{0, 0, Rect.w, box->ButtonH}, this);
  // Set before the branch below, so that DisplayELine can find the new line through the member.
  PEditLine = line;
  box->AddView(line, 0);
  // With a document the current cell is fetched first and then shown in the edit line; without one
  // there is no cell to fetch, and just the font is set.
  if (PDTA != nullptr) {
    GetElem();
    DisplayELine();
  } else {
    SetFont();
  }
  // The first state.
  box->Disable(cmCut);
  box->Disable(cmCopy);
  SetState(box, cmPaste, IsClipboardAvailable());
  // The two frame buttons start off like the frames title in the menu bar. SetToolBar does not
  // touch them.
  box->Disable(cmFrameUp);
  box->Disable(cmFrameDown);
  box->Disable(cmUndo);
  box->Disable(cmRedo);
  box->Layout();
  return box;
}

// Makes the status bar once and fills it with the table's present values: layer, file name, units
// and modified state.
view::CView* CTableView::InitFriendStatusBar() {
  if (PStatusBar != nullptr) return nullptr;
  // The status bar and the tool box name these commands in one header and the table in another.
  // The build stops if the numbers drift apart, since a click would then reach the table as a
  // different command.
  static_assert(sw_dlg::cmStatusRecalc == cmCalcSelectArea && sw_dlg::cmToolBoxCombo == cmFontBox);
  auto* bar = new sw_dlg::CStatus;
  PStatusBar = bar;
  bar->Notify = this;
  madeFriends_.push_back(bar);
  bar->Init(vcore::TRect{Rect.x, Rect.y, Rect.w, kStatusHeight});
  if (Table3D) {
    bar->Set3DTable(true);
    // One byte more than the limit given to GetUsrName and filled with zeros, so a name of full
    // length still ends in a zero.
    char name[sw_dlg::CStatus::kLayerNameHigh + 1] = {};
    LayerList.GetUsrName(ActualLayer, sw_dlg::CStatus::kLayerNameHigh, name);
    bar->SetLayerName(name);
  }
  bar->SetFileName(FileName);
  bar->SetUnitsType(Units);
  // Saved and modified are opposites, hence the negation.
  bar->SetModified(!Saved);
  return bar;
}

// Brings the commands in line with the present state, after a change of the marked areas, the data
// or the clipboard. Both conditions are worked out once, so all targets show the same answer.
void CTableView::SetToolBar() {
  const bool paste = IsClipboardAvailable();
  // An area alone is not enough: in a table without data Cut, Copy, Sort and Series stay off.
  const bool marked = !DataEmpty() && SelectAreas.first != nullptr;
  for (std::uint32_t command : {cmCut, cmCopy}) {
    SetState(Menu, command, marked);
    SetState(PMenuBar, command, marked);
    SetState(PToolBox, command, marked);
  }
  // Sort and Series are switched in the menu bar alone; the tool box has no buttons for them.
  SetState(PMenuBar, cmSort, marked);
  SetState(PMenuBar, cmSeries, marked);
  // Paste depends on the clipboard alone, so it can be on while nothing is marked.
  SetState(Menu, cmPaste, paste);
  SetState(PMenuBar, cmPaste, paste);
  SetState(PToolBox, cmPaste, paste);
}

}  // namespace dv_grid
