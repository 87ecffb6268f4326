// The data viewer's input (vi_deview/viewer.h): the hot keys turned into
// the viewer's commands by mode and history mode, the run-time pop-up
// menu on a right click and on Alt+F1, the keys of table mode handed on
// to its sheet, the busy cursor while a history
// read is under way, the group steps, and the browsing commands. The time
// cursor's hover shape, its drag and the value box beside it are the
// chart library's (its plot area takes the mouse over its panes, unless
// the chart window refuses it while the viewer reads); the viewer only
// selects itself on a press.
#include <algorithm>

#include "qk_tool/instrument_views.h"
#include "vchart/commands.h"
#include "vchart/panel.h"
#include "vi_deview/chartwindow.h"
#include "vi_deview/table.h"
#include "vi_deview/viewer.h"
#include "views/vgr.h"
#include "views/vmenu.h"

namespace vi_deview {

namespace {

using vcore::kcAlt;
using vcore::kcCtrl;

// The stock mouse cursor shown while a history read is under way.
constexpr std::uint32_t kBusyMouse = 10;
constexpr std::uint8_t kRightButton = 2;
// The virtual keys of the numeric pad's plus and minus.
constexpr std::uint32_t kVkPadPlus = vcore::VK_ADD;
constexpr std::uint32_t kVkPadMinus = vcore::VK_SUBTRACT;

// A key by its virtual key and modifiers (the character byte aside).
constexpr std::uint32_t Key(std::uint32_t vk, std::uint32_t modifiers) { return (vk << 8) | modifiers; }
std::uint32_t KeyOf(std::uint32_t code) { return vcore::FoldShift(code) & 0xFFFFFF00u; }

// The hot keys of each mode and history mode (key down and key repeat).
struct THotKey {
  std::uint32_t Key;
  DWORD Command;
};
constexpr THotKey kChartBrowseKeys[] = {
    {Key('B', kcAlt), cmBrowse},  {Key('C', kcAlt), cmAxesArrangement}, {Key('D', kcAlt), cmStartTime},
    {Key('G', kcAlt), cmGroupsOnly}, {Key(vcore::VK_F1, kcAlt), cmContextMenu},
};
constexpr THotKey kChartKeys[] = {
    {Key('P', kcCtrl), cmPrint},           {Key(kVkPadPlus, kcCtrl), cmNextGroup},
    {Key(kVkPadMinus, kcCtrl), cmPrevGroup}, {Key('B', kcAlt), cmBrowse},
    {Key('C', kcAlt), cmAxesArrangement},  {Key('G', kcAlt), cmGroupsOnly},
    {Key('M', kcAlt), cmSwitchMode},       {Key('P', kcAlt), cmSettings},
    {Key(vcore::VK_F1, kcAlt), cmContextMenu},
};
constexpr THotKey kTableBrowseKeys[] = {
    {Key(vcore::VK_PRIOR, 0), vchart::kCmdPageBack}, {Key(vcore::VK_NEXT, 0), vchart::kCmdPageOn},
    {Key(vcore::VK_LEFT, 0), vchart::kCmdStepBack},  {Key(vcore::VK_UP, 0), vchart::kCmdStepBack},
    {Key(vcore::VK_RIGHT, 0), vchart::kCmdStepOn},   {Key(vcore::VK_DOWN, 0), vchart::kCmdStepOn},
    {Key(vcore::VK_HOME, 0), vchart::kCmdToBeginning}, {Key(vcore::VK_END, 0), vchart::kCmdToEnd},
    {Key('B', kcAlt), cmBrowse},                     {Key('D', kcAlt), cmStartTime},
    {Key('G', kcAlt), cmGroupsOnly},                 {Key(vcore::VK_F1, kcAlt), cmContextMenu},
};
constexpr THotKey kTableKeys[] = {
    {Key(kVkPadPlus, kcCtrl), cmNextGroup}, {Key(kVkPadMinus, kcCtrl), cmPrevGroup},
    {Key('B', kcAlt), cmBrowse},            {Key('M', kcAlt), cmSwitchMode},
    {Key('P', kcAlt), cmSettings},          {Key(vcore::VK_F1, kcAlt), cmContextMenu},
    {Key('G', kcAlt), cmGroupsOnly},
};

template <std::size_t N>
DWORD Find(const THotKey (&keys)[N], std::uint32_t key) {
  for (const THotKey& k : keys)
    if (k.Key == key) return k.Command;
  return 0;
}

// Back (-1), on (+1) or neither (0) for the arrows.
int ArrowDirection(std::uint32_t vk) {
  if (vk == vcore::VK_LEFT || vk == vcore::VK_UP) return -1;
  if (vk == vcore::VK_RIGHT || vk == vcore::VK_DOWN) return 1;
  return 0;
}

// Chart mode with history mode on: the arrows by the event's kind and
// modifiers (reversed swaps back and on), Home and End on release, the
// Alt keys on press and every other press as 2020.
DWORD ChartBrowseCommand(std::uint32_t kind, std::uint32_t code, bool reversed) {
  const std::uint32_t key = KeyOf(code);
  const std::uint32_t vk = vcore::KeyVirtual(code);
  const bool shift = (vcore::FoldShift(code) & vcore::kcShift) != 0;
  const bool ctrl = (code & kcCtrl) != 0;
  int dir = ArrowDirection(vk);
  if (reversed) dir = -dir;
  if (kind == vcore::evKeyUp) {
    if (dir != 0) {
      if (shift) return dir < 0 ? vchart::kCmdPageBack : vchart::kCmdPageOn;
      if (ctrl) return dir < 0 ? vchart::kCmdJumpBack : vchart::kCmdJumpOn;
      return dir < 0 ? vchart::kCmdStepBack : vchart::kCmdStepOn;
    }
    if (vk == vcore::VK_HOME) return vchart::kCmdToBeginning;
    if (vk == vcore::VK_END) return vchart::kCmdToEnd;
    return 0;
  }
  if (kind == vcore::evKeyRepeat) {
    if (dir == 0) return 0;
    if (shift) return dir < 0 ? vchart::kCmdPageBackHeld : vchart::kCmdPageOnHeld;
    return dir < 0 ? vchart::kCmdStepBackHeld : vchart::kCmdStepOnHeld;
  }
  const DWORD hot = Find(kChartBrowseKeys, key);
  return hot != 0 ? hot : vchart::kCmdNoRepeat;
}

}  // namespace

DWORD ViewerKeyCommand(std::uint32_t kind, std::uint32_t code, bool table, bool history, bool reversed) {
  if (kind != vcore::evKeyDown && kind != vcore::evKeyUp && kind != vcore::evKeyRepeat) return 0;
  const std::uint32_t key = KeyOf(code);
  if (!table) {
    if (history) return ChartBrowseCommand(kind, code, reversed);
    return kind == vcore::evKeyUp ? 0 : Find(kChartKeys, key);
  }
  if (kind == vcore::evKeyUp) return 0;
  if (!history) return Find(kTableKeys, key);
  if ((vcore::FoldShift(code) & vcore::kcShift) != 0) {
    const std::uint32_t vk = vcore::KeyVirtual(code);
    if (vk == vcore::VK_LEFT) return vchart::kCmdPageBack;
    if (vk == vcore::VK_RIGHT) return vchart::kCmdPageOn;
    return 0;
  }
  return Find(kTableBrowseKeys, key);
}

bool CViewer::TranslateKey(vcore::TEvent* event) {
  const bool table = chart.ViewMode != 0;
  if (table && tablePane == nullptr) return false;
  const DWORD command =
      ViewerKeyCommand(event->Kind, event->Code, table, chart.BrowseMode != 0, chart.TimeAxis.Begin == 1);
  if (command == 0) return false;
  // An unselected viewer, or one whose user lacks the access, does not act
  // on its hot keys.
  if (!IsSelected() || !AccessAllowed()) {
    StopEvent(event);
    return true;
  }
  event->Kind = vcore::evCommand;
  event->Code = command;
  return true;
}

bool CViewer::MenuAllowed() {
  return (StateFlags & qk_vinst::sfRunning) != 0 && !IsPrintCopy() && AccessAllowed();
}

DWORD CViewer::RunContextMenu() {
  view::CPopUpMenu menu;
  if (!FillContextMenu(menu)) {
    menu.DeallocateItems();
    return 0;
  }
  INT x = std::max(0, (Rect.w - menu.Rect.w) / 2), y = 0;
  qk_tool::IConvertToAbs(this, false, x, y);
  if (x + menu.Rect.w >= vcore::ScreenWidth) x = std::max(0, vcore::ScreenWidth - menu.Rect.w);
  if (y + menu.Rect.h >= vcore::ScreenDepth) y = std::max(0, vcore::ScreenDepth - menu.Rect.h);
  MenuPlace = view::TRect{x, y, menu.Rect.w, menu.Rect.h};
  const DWORD command = menu.DoMenu(x, y);
  menu.DeallocateItems();
  // The chart's plot and its Y-axis views again (the menu may have
  // disabled them), then the viewer.
  if (chart.ViewMode == 0 && chartWindow != nullptr) {
    chartWindow->InvalidatePlotArea();
    chart.ShowAxisViews();
  }
  InvalidateView();
  return command;
}

void CViewer::OfferContextMenu() {
  if (!MenuAllowed()) return;
  if (const DWORD command = RunContextMenu(); command != 0) PostCommand(this, vcore::evCommand, command);
}

void CViewer::StepGroup(int by) {
  if ((chart.ToolContent & tcChangeGroup) == 0 || !AccessAllowed() || chart.Groups == nullptr) return;
  const DWORD count = DWORD(chart.Groups->count);
  if (by > 0 && chart.ActiveGroup >= count) return;
  if (by < 0 && chart.ActiveGroup <= 1) return;
  SelectGroupOrQueue(by > 0 ? chart.ActiveGroup + 1 : chart.ActiveGroup - 1);
}

bool CViewer::RunBrowseCommand(DWORD command) {
  if (command < vchart::kCmdStepBack || command > vchart::kCmdStepOnHeld) return false;
  if (chart.ViewMode != 0) {
    // The table pane's buttons and keys; the window steps by data and
    // by scroll step are the chart's alone.
    switch (command) {
      case vchart::kCmdStepBack: BrowseBack(); break;
      case vchart::kCmdStepOn: BrowseForward(); break;
      case vchart::kCmdPageBack: BrowsePrevPage(); break;
      case vchart::kCmdPageOn: BrowseNextPage(); break;
      case vchart::kCmdToBeginning: BrowseRefresh(); break;
      case vchart::kCmdToEnd:
        // A reload while a read runs would empty the rows under it.
        if (chart.BrowseMode != 0 && readState == rsIdle) ReloadAtCursor();
        break;
      default: break;
    }
    return true;
  }
  if (chart.BrowseMode == 0) {
    // Live, the pages and held pages move the window; the chart's own
    // steps do the rest.
    switch (command) {
      case vchart::kCmdPageBack: BrowsePrevPage(); break;
      case vchart::kCmdPageOn: BrowseNextPage(); break;
      case vchart::kCmdPageBackHeld: StepBack(); break;
      case vchart::kCmdPageOnHeld: StepForward(); break;
      default:
        if (chartWindow != nullptr) vchart::RunCursorCommand(*chartWindow, command);
        break;
    }
    return true;
  }
  switch (command) {
    case vchart::kCmdStepBack: BrowseBack(); break;
    case vchart::kCmdStepOn: BrowseForward(); break;
    case vchart::kCmdPageBack: BrowsePrevPage(); break;
    case vchart::kCmdPageOn: BrowseNextPage(); break;
    case vchart::kCmdJumpBack: BrowsePrevData(); break;
    case vchart::kCmdJumpOn: BrowseNextData(); break;
    case vchart::kCmdToBeginning: BrowseRefresh(); break;
    case vchart::kCmdToEnd:
      if (readState == rsIdle && ChartAgrees(command)) ReloadAtCursor();
      break;
    case vchart::kCmdPageBackHeld: StepBack(); break;
    case vchart::kCmdStepBackHeld: HistoryStepBack(); break;
    case vchart::kCmdPageOnHeld: StepForward(); break;
    case vchart::kCmdStepOnHeld: HistoryStepForward(); break;
    default: break;
  }
  return true;
}

// In table mode a key that is none of the viewer's goes on to the sheet,
// the part that a click into the viewer gives the keyboard: the sheet's
// own keys (Ctrl+P among them) act there. The viewer keeps a key the sheet
// leaves alone; one the sheet took or made its command ends there. A
// selected sheet already had the key before its owners.
bool CViewer::PassKeyToSheet(vcore::TEvent* event) {
  if (chart.ViewMode == 0 || tablePane == nullptr || !IsSelected() || !AccessAllowed()) return false;
  CViewerTablePane* pane = tablePane->Pane;
  CViewerSheet* sheet = pane != nullptr ? pane->TableSheet : nullptr;
  if (sheet == nullptr || sheet->IsSelected() || !sheet->IsVisible()) return false;
  const std::uint32_t kind = event->Kind, code = event->Code;
  view::CEventHandler* target = event->Target;
  event->Target = sheet;
  sheet->ReceiveEvent(event);
  if (event->Kind == kind && event->Code == code) {
    event->Target = target;
    return false;
  }
  return true;
}

void CViewer::ReceiveEvent(vcore::TEvent* event) {
  if (event->Kind == vcore::evMouseDown && !IsSelected()) Select();
  if (event->Kind == vcore::evMouseMove && chart.BrowseMode != 0 && readState != rsIdle) {
    vgr::SetStockMouse(kBusyMouse);
    qk_vinst::CInstrument::ReceiveEvent(event);
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evTimer && lostMessage != nullptr) lostMessage->Toggle();
  if ((event->Kind & vcore::evKeyboard) != 0 && TranslateKey(event) && event->Kind == 0) return;
  if ((event->Kind & vcore::evKeyboard) != 0 && PassKeyToSheet(event)) return;
  if (event->Kind == vcore::evMouseUp && event->Button() == kRightButton) {
    OfferContextMenu();
    StopEvent(event);
    return;
  }
  ReceiveCommand(event);
}

}  // namespace vi_deview
