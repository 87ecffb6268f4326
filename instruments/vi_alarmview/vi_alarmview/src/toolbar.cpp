// The alarm viewer's tool bar, its pop-up menu and the enabling of the
// current table's own menu (vi_alarmview/viewer.h and menu.h).
#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_serv/run_messages.h"
#include "vi_alarmview/frame.h"
#include "vi_alarmview/menu.h"
#include "vi_alarmview/viewer.h"
#include "vi_alrm_/icons.h"
#include "views/vcont.h"
#include "views/vmenu.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/vtool.h"

namespace vi_alarmview {

namespace {

using namespace vi_aldlg;

constexpr INT kGroupHeight = 32;
// Only the sign of the three gap constants matters: Gap turns 6 into one space, while -6 and -4
// add nothing, so those tools sit directly against what precedes them.
constexpr INT kToolGap = 6;
constexpr INT kComboGap = -6;
constexpr INT kBrowseGap = -4;
constexpr INT kLabelPad = 3;
constexpr std::uint32_t kToolBarOptions = 4;
// Tool icons.
constexpr DWORD kIconBrowse = 1060;
constexpr DWORD kIconRise = 1058;
constexpr DWORD kIconFinish = 1056;
constexpr DWORD kIconConfirmShow = 1065;
constexpr DWORD kIconConfirmEvent = 1055;
constexpr DWORD kIconConfirmAll = 1068;
constexpr DWORD kIconTrees = 1062;
constexpr DWORD kIconSortAscending = 1067;
constexpr DWORD kIconSortDescending = 1066;
constexpr DWORD kIconList = 1063;
constexpr DWORD kIconAggregate = 1064;
constexpr DWORD kIconSave = 1078;
constexpr DWORD kIconLoad = 1077;

const char* const _GroupLabel = "Skupina: ";

// A gap before the next tools (negative gaps draw them closer).
// The framework's tool box has one width of space: a positive gap is one
// space, a negative one (the items drawn closer) none.
void Gap(vtool::CToolBox* box, INT width) {
  if (width > 0) box->AddSpace();
}

// A null tool is accepted because the table type and sort order tools exist only when their bits
// are set in ToolContent, yet their update methods are called regardless. The view is invalidated
// so that the new pair of icons gets drawn.
void SetIcons(vtool::CToolButton* tool, DWORD id) {
  if (tool == nullptr) return;
  tool->Icon = vi_alrm_::Icon(id);
  tool->GreyIcon = vi_alrm_::GreyIcon(id);
  tool->InvalidateView();
}

}  // namespace

// --- Tool bar ---------------------------------------------------------------------------------

void CAlarmViewer::BuildToolBar() {
  const DWORD tools = Model.ToolContent;
  // 1.
  TableTypeTool = SortOrderTool = nullptr;
  if (ToolBar != nullptr || tools == 0) return;
  // 2.
  ToolBar = new vtool::CToolBox;
  ToolBar->Init(view::TRect{0, 0, Rect.w, vtool::CToolBox::kButtonH});
  // True once a group of tools has been added that the next group must be set apart from. It keeps
  // a gap from opening the bar when the earlier groups are switched off.
  bool pending = false;
  // 3. The group combo box with its label.
  if ((tools & kToolChangeGroup) != 0) {
    GroupBox = new vcont::CComboBox;
    GroupBox->Init(view::TRect{0, 0, kComboWidth, vtool::CToolBox::kButtonH});
    FillGroupBox();
    // With no groups to offer, the combo box is left without a selection.
    if (GroupBox->Count() >= 1) GroupBox->SetSelIndex(1);
    GroupLabel = new vcont::CStaticText;
    // The framework's text calls take the index of the last character rather than the length,
    // hence the - 1: the nine characters of the label are passed as 8. An empty string would wrap
    // round to the largest DWORD, so texts passed this way must not be empty.
    const INT labelWidth = vgr::GetTextW(nullptr, DWORD(std::strlen(_GroupLabel)) - 1, _GroupLabel) + kLabelPad;
    GroupLabel->Init(view::TRect{0, 0, labelWidth, vtool::CToolBox::kButtonH}, _GroupLabel);
    // No check of pending is needed, as the label and combo box are the first views in the bar.
    Gap(ToolBar, kComboGap);
    ToolBar->AddView(GroupLabel, vtool::tvCenterY);
    ToolBar->AddView(GroupBox, vtool::tvCenterY);
    pending = true;
  }
  auto gap = [&](INT width) {
    if (pending) Gap(ToolBar, width);
  };
  // 4.
  if ((tools & kToolBrowse) != 0) {
    gap(kBrowseGap);
    ToolBar->AddCheck(vi_alrm_::Icon(kIconBrowse), vi_alrm_::GreyIcon(kIconBrowse), kCmdBrowse,
                      "Zapnout/vypnout prohlížení"_cz);
    pending = true;
  }
  // 5.
  if ((tools & kToolShowEvents) != 0) {
    gap(kToolGap);
    ToolBar->AddCheck(vi_alrm_::Icon(kIconRise), vi_alrm_::GreyIcon(kIconRise), kCmdShowRise, "");
    ToolBar->AddCheck(vi_alrm_::Icon(kIconFinish), vi_alrm_::GreyIcon(kIconFinish), kCmdShowFinish, "");
    ToolBar->AddCheck(vi_alrm_::Icon(kIconConfirmShow), vi_alrm_::GreyIcon(kIconConfirmShow), kCmdShowConfirm, "");
    pending = true;
  }
  // 6.
  if ((tools & kToolConfirm) != 0) {
    gap(kToolGap);
    ToolBar->AddTool(vi_alrm_::Icon(kIconConfirmEvent), vi_alrm_::GreyIcon(kIconConfirmEvent), kCmdConfirmEvent,
                     "Potvrdit událost"_cz);
    ToolBar->AddTool(vi_alrm_::Icon(kIconConfirmAll), vi_alrm_::GreyIcon(kIconConfirmAll), kCmdConfirmShown,
                     "Potvrdit všechny zobrazované alarmy"_cz);
    pending = true;
  }
  // 7.
  if ((tools & (kToolEditAlarmList | kToolEditGroups)) != 0) {
    gap(kToolGap);
    ToolBar->AddCheck(vi_alrm_::Icon(kIconTrees), vi_alrm_::GreyIcon(kIconTrees), kCmdTrees,
                      "Zobrazit/skrýt strom datových elementů"_cz);
  }
  // 8.
  if ((tools & kToolSortOrder) != 0) {
    gap(kToolGap);
    // The icon given here is only a starting value. UpdateSortOrderTool, called once the bar is
    // laid out, replaces it with the one for Model.SortOrder; the table type tool is handled the
    // same way.
    SortOrderTool = ToolBar->AddTool(vi_alrm_::Icon(kIconSortDescending), vi_alrm_::GreyIcon(kIconSortDescending),
                                     kCmdSortOrder, "Změnit pořadí dat v tabulce"_cz);
  }
  // 9.
  if ((tools & kToolTableType) != 0) {
    gap(kToolGap);
    TableTypeTool = ToolBar->AddTool(vi_alrm_::Icon(kIconList), vi_alrm_::GreyIcon(kIconList), kCmdTableType,
                                     "Změnit mód tabulky"_cz);
  }
  // 10.
  if ((tools & (kToolEditGroups | kToolSortOrder | kToolTableType)) != 0) pending = true;
  // 11.
  if ((tools & kToolPrint) != 0) {
    gap(kToolGap);
    ToolBar->AddTool(vstock::siconPrinter, vstock::siconGPrinter, kCmdPrint, "Tisk");
    pending = true;
  }
  // 12.
  if ((tools & kToolSettings) != 0) {
    gap(kToolGap);
    ToolBar->AddTool(vi_alrm_::Icon(kIconSave), vi_alrm_::GreyIcon(kIconSave), kCmdSaveSettings,
                     "Uložit nastavení"_cz);
    ToolBar->AddTool(vi_alrm_::Icon(kIconLoad), vi_alrm_::GreyIcon(kIconLoad), kCmdLoadSettings,
                     "Načíst nastavení"_cz);
  }
  // 13. Along the top, as high as its rows; the splitter below it.
  ToolBar->Layout();
  // Layout has to run first, since the height it arrives at is read here. The bar never gets lower
  // than kGroupHeight: rows 24 high give a bar of 32, rows 50 high give 50.
  const INT height = std::max(ToolBar->Rect.h, kGroupHeight);
  ToolBar->NewRect(view::TRect{0, 0, Rect.w, height});
  ToolBar->SetVisible(true);
  Register(ToolBar);
  UpdateTableTypeTool();
  UpdateSortOrderTool();
  // The splitter takes what the bar leaves. In a viewer lower than the bar, say 20 against 32, the
  // difference is negative and the height is clamped to 0.
  if (MainSplitter != nullptr)
    MainSplitter->NewRect(view::TRect{0, ToolBar->Rect.h, Rect.w, std::max(0, Rect.h - ToolBar->Rect.h)});
}

void CAlarmViewer::RemoveToolBar() {
  // These point at tools inside the box, so they must be cleared along with it; SetIcons then
  // ignores later updates until a new bar is built.
  TableTypeTool = SortOrderTool = nullptr;
  if (ToolBar != nullptr) {
    // The members are cleared before Done and delete, so code that runs during the teardown and
    // tests ToolBar finds no bar instead of a half-destroyed one. The combo box and label were
    // added to the box as its views, so here only the pointers to them are dropped.
    vtool::CToolBox* box = ToolBar;
    ToolBar = nullptr;
    GroupBox = nullptr;
    GroupLabel = nullptr;
    box->Done();
    delete box;
  }
  // Runs even if there was no bar, giving the splitter the whole area of the viewer.
  if (MainSplitter != nullptr) MainSplitter->NewRect(view::TRect{0, 0, Rect.w, Rect.h});
}

// The icon shows the mode now in use, not the one a click would switch to. Any type other than
// kTableAggregate gets the list icon.
void CAlarmViewer::UpdateTableTypeTool() {
  SetIcons(TableTypeTool, Model.TableType == kTableAggregate ? kIconAggregate : kIconList);
}

void CAlarmViewer::UpdateSortOrderTool() {
  SetIcons(SortOrderTool, Model.SortOrder == kSortDescending ? kIconSortDescending : kIconSortAscending);
}

// Keeps the tool bar and the upper table's menu in step. Each is checked on its own, so a command
// can still be switched in one while the other does not exist.
void CAlarmViewer::EnableCommand(DWORD command, bool on) {
  if (ToolBar != nullptr) {
    if (on)
      ToolBar->Enable(command);
    else
      ToolBar->Disable(command);
  }
  if (UpperFrame != nullptr && UpperFrame->Table != nullptr && UpperFrame->Table->Menu != nullptr) {
    if (on)
      UpperFrame->Table->Menu->Enable(command);
    else
      UpperFrame->Table->Menu->Disable(command);
  }
}

// Sets the listed commands from ToolContent alone. Whatever EnableCommand set earlier for one of
// them in this menu is overwritten, so finer states have to be applied after this call.
void CAlarmViewer::EnableTableMenu() {
  if (UpperFrame == nullptr || UpperFrame->Table == nullptr || UpperFrame->Table->Menu == nullptr) return;
  view::CPopUpMenu* menu = UpperFrame->Table->Menu;
  const DWORD t = Model.ToolContent;
  // One bit may govern several commands, as kToolShowEvents does for the three event kinds. The
  // tool bar command needs only some bit to be set: with kToolPrint alone, kCmdToolBar and
  // kCmdPrint are enabled and the other entries disabled.
  const struct {
    DWORD Command;
    bool On;
  } states[] = {
      {kCmdEditGroups, (t & (kToolEditGroups | kToolChangeGroup)) != 0},
      {kCmdShowRise, (t & kToolShowEvents) != 0},
      {kCmdShowFinish, (t & kToolShowEvents) != 0},
      {kCmdShowConfirm, (t & kToolShowEvents) != 0},
      {kCmdConfirmEvent, (t & kToolConfirm) != 0},
      {kCmdConfirmShown, (t & kToolConfirm) != 0},
      {kCmdBrowse, (t & kToolBrowse) != 0},
      {kCmdTrees, (t & kToolEditGroups) != 0},
      {kCmdToolBar, t != 0},
      {kCmdSortOrder, (t & kToolSortOrder) != 0},
      {kCmdTableType, (t & kToolTableType) != 0},
      {kCmdPrintPage, (t & kToolEditPrintPage) != 0},
      {kCmdPrint, (t & kToolPrint) != 0},
      {kCmdSaveSettings, (t & kToolSettings) != 0},
      {kCmdLoadSettings, (t & kToolSettings) != 0},
  };
  for (const auto& s : states) {
    if (s.On)
      menu->Enable(s.Command);
    else
      menu->Disable(s.Command);
  }
}

// --- Pop-up menu ------------------------------------------------------------------------------

namespace {

constexpr char kMenuAlarmSection[] = "alarm_viewer";
constexpr char kMenuDataSection[] = "data_viewer";

// Hot is the position of the hot key letter in Text, counted from 0: 9 in "Potvrdit skupinu" is
// the s. A text changed here needs its Hot checked too.
struct TMenuText {
  const char* Key;
  const char* Text;
  DWORD Hot;
};

}  // namespace

// Builds the items in a fixed order, leaving out those whose bits are clear. For items that toggle
// something, the state picks the wording, so the text names what choosing the item will do.
void AddViewerMenuItems(view::CAbstractMenu& menu, const TViewerMenuState& state) {
  const DWORD t = state.ToolContent;
  bool pending = false;
  const char* section = kMenuDataSection;
  // The section is captured by reference, so assigning it before a call decides where that item's
  // texts are looked up. The hot key position has a key of its own, the text's key with a P added:
  // "_mPrint" goes with "_mPrintP".
  auto item = [&](const TMenuText& m, const char* shortcut, DWORD command) {
    qk_main::RunMsgScanner.Scanner.SetSection(DWORD(std::strlen(section)) - 1, section);
    const std::string text = qk_main::RunMsgScanner.GetKeyPMsg(DWORD(std::strlen(m.Key)) - 1, m.Key,
                                                              DWORD(std::strlen(m.Text)) - 1, m.Text);
    const std::string hotKey = std::string(m.Key) + "P";
    const DWORD hot = qk_main::RunMsgScanner.GetKeyHotPos(DWORD(hotKey.size()) - 1, hotKey.c_str(), m.Hot);
    menu.AddItem(text.c_str(), shortcut, std::int32_t(hot), nullptr, nullptr, command);
  };
  // Draws a separator only if items are waiting to be closed off, then clears the flag. Calling it
  // twice in a row therefore cannot give two lines, nor can a line open the menu.
  auto line = [&] {
    if (pending) menu.AddLine();
    pending = false;
  };
  // 2, 3.
  if ((t & kToolEditAlarmList) != 0) {
    // The alarm list text lives in the other section, so the section is switched for this one item
    // and put back for the groups item that follows.
    section = kMenuAlarmSection;
    item({"_mDoList", "Seznam alarmů..."_cz, 0}, "", kCmdEditAlarmList);
    pending = true;
    section = kMenuDataSection;
  }
  if ((t & kToolEditGroups) != 0) {
    item({"_mDoSeries", "Skupiny...", 1}, "", kCmdEditGroups);
    // Editing takes precedence over choosing: with both bits set only kCmdEditGroups is offered.
    // The two share one text and differ in the command.
    pending = true;
  } else if ((t & kToolChangeGroup) != 0) {
    item({"_mDoSeries", "Skupiny...", 1}, "", kCmdChooseGroup);
    pending = true;
  }
  // 4.
  section = kMenuAlarmSection;
  // 5.
  if ((t & kToolShowEvents) != 0) {
    line();
    const DWORD shown = state.ShowEvents;
    item((shown & kShowRise) != 0 ? TMenuText{"_mRiseOff", "Vypnout zobrazení vzniku alarmů"_cz, 1}
                                  : TMenuText{"_mRiseOn", "Zapnout zobrazení vzniku alarmů"_cz, 1},
         "Alt + 1", kCmdShowRise);
    item((shown & kShowFinish) != 0 ? TMenuText{"_mFinishOff", "Vypnout zobrazení zániku alarmů"_cz, 2}
                                    : TMenuText{"_mFinishOn", "Zapnout zobrazení zániku alarmů"_cz, 2},
         "Alt + 2", kCmdShowFinish);
    item((shown & kShowConfirm) != 0 ? TMenuText{"_mConfirmOff", "Vypnout zobrazení potvrzení alarmů"_cz, 3}
                                     : TMenuText{"_mConfirmOn", "Zapnout zobrazení potvrzení alarmů"_cz, 3},
         "Alt + 3", kCmdShowConfirm);
    pending = true;
  }
  // 6.
  if ((t & kToolConfirm) != 0) {
    line();
    item({"_mConfirmEvent", "Potvrdit událost"_cz, 9}, "Alt + C", kCmdConfirmEvent);
    item({"_mConfirmGroup", "Potvrdit skupinu", 9}, "Alt + A", kCmdConfirmShown);
    pending = true;
  }
  // 7.
  if ((t & kToolBrowse) != 0) {
    line();
    item(state.Browsing ? TMenuText{"_mBrowseOff", "Vypnout prohlížení"_cz, 0}
                        : TMenuText{"_mBrowseOn", "Zapnout prohlížení"_cz, 0},
         "Alt + B", kCmdBrowse);
    pending = true;
  }
  // 8.
  if ((t & kToolEditGroups) != 0) {
    line();
    item(state.TreesShown ? TMenuText{"_mTreeOff", "Skrýt strom datových elementů"_cz, 0}
                          : TMenuText{"_mTreeOn", "Zobrazit strom datových elementů"_cz, 1},
         "Alt + T", kCmdTrees);
  }
  // 9.
  line();
  // Added whatever the bits are. The trees item above leaves pending false, so no separator comes
  // between the two, and the sort order and table mode items below join the same block.
  item(state.ToolBarShown ? TMenuText{"_mToolBarOff", "Skrýt řádek nástrojů"_cz, 1}
                          : TMenuText{"_mToolBarOn", "Zobrazit řádek nástrojů"_cz, 15},
       "Alt + O", kCmdToolBar);
  // 10, 11.
  if ((t & kToolSortOrder) != 0) {
    line();
    item({"_mSortChange", "Změnit pořadí dat v tabulce"_cz, 7}, "Alt + S", kCmdSortOrder);
  }
  if ((t & kToolTableType) != 0) {
    line();
    item({"_mTableMode", "Změnit mód tabulky"_cz, 7}, "Alt + V", kCmdTableType);
  }
  // 12.
  pending = true;
  // With pending just set, the first print or settings item to follow is separated from the tool
  // bar block. The print page item does not set it again, so the print item stays next to it.
  section = kMenuDataSection;
  // 13, 14.
  if ((t & kToolEditPrintPage) != 0) {
    line();
    item({"_mDoTabPrint", "Tisková strana..."_cz, 8}, "", kCmdPrintPage);
  }
  if ((t & kToolPrint) != 0) {
    line();
    item({"_mPrint", "Tisknout", 1}, "Ctrl + P", kCmdPrint);
  }
  // 15, 16.
  if ((t & (kToolPrint | kToolEditPrintPage)) != 0) pending = true;
  // If there were no print items, pending is still true from step 12 and the line falls directly
  // below the tool bar block.
  if ((t & kToolSettings) != 0) {
    line();
    item({"_mSaveSettings", "Uložit nastavení"_cz, 0}, "", kCmdSaveSettings);
    item({"_mLoadSettings", "Načíst nastavení"_cz, 0}, "", kCmdLoadSettings);
  }
  // 17.
  menu.InitItems();
  // While a print copy is open the print item stays in the menu but cannot be chosen.
  if (state.PrintCopyOpen) menu.Disable(kCmdPrint);
}

// Centres the menu across the instrument at its top edge, then pushes it back onto the screen. An
// instrument at x 900, 300 wide, with a menu of 200 gives 950; on a screen 1000 wide that
// overruns, so x becomes 800. A menu larger than the screen starts at 0.
void PlaceViewerMenu(const view::TRect& instrument, INT menuWidth, INT menuHeight, INT& x, INT& y) {
  x = std::max(0, instrument.x + (instrument.w - menuWidth) / 2);
  y = instrument.y;
  if (x + menuWidth > vcore::ScreenWidth) x = std::max(0, vcore::ScreenWidth - menuWidth);
  if (y + menuHeight > vcore::ScreenDepth) y = std::max(0, vcore::ScreenDepth - menuHeight);
}

// Returns the result of DoMenu for the caller to act on and carries out nothing itself. 0 is
// returned without showing a menu when no tools are configured.
DWORD CAlarmViewer::ShowMenu() {
  if (Model.ToolContent == 0) return 0;
  view::CPopUpMenu menu;
  TViewerMenuState state;
  state.ToolContent = Model.ToolContent;
  state.ShowEvents = Model.ShowEvents;
  state.Browsing = Browsing();
  state.TreesShown = TreesShown != 0;
  // The bar is deleted when hidden, not merely made invisible, so the pointer alone tells whether
  // it is shown.
  state.ToolBarShown = ToolBar != nullptr;
  state.PrintCopyOpen = PrintCopyOpen;
  AddViewerMenuItems(menu, state);
  INT x = 0, y = 0;
  ConvertToAbs(x, y);
  // x and y are both input and output here. That works because the TRect holds copies, so writing
  // the results does not disturb the instrument's position. The menu's size is read only after its
  // items have been added.
  PlaceViewerMenu(view::TRect{x, y, Rect.w, Rect.h}, menu.Rect.w, menu.Rect.h, x, y);
  const DWORD command = menu.DoMenu(x, y);
  // The items are released only after DoMenu has returned, as the menu needs them while it is
  // open.
  menu.DeallocateItems();
  return command;
}

}  // namespace vi_alarmview
