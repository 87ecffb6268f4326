// How the user works the viewer: its pop-up menu and, in its own window,
// the menu bar, tool box and status bar; the state of their items; the key
// table; the legend click; the value box at the cursor; the commands.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dv_trend/childviews.h"
#include "dv_trend/dialogs.h"
#include "dv_trend/settingsdlg.h"
#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vtool.h"

namespace dv_trend {

namespace {

// One row of the key table. TrendKeyCommand compares modifiers by its own rules, not as an exact
// match.
struct TKeyCommand {
  std::uint32_t virtualKey;
  std::uint32_t modifiers;  // kcCtrl, kcShift
  std::uint32_t command;
};
// Shift is told apart only for Ctrl+S.
constexpr TKeyCommand kKeyTable[] = {
    {vcore::VK_BACK, 0, cmUndo},
    {vcore::VK_PRIOR, 0, cmCursorPageLeft},
    {vcore::VK_NEXT, 0, cmCursorPageRight},
    {vcore::VK_LEFT, 0, cmCursorLeft},
    {vcore::VK_RIGHT, 0, cmCursorRight},
    {'C', vcore::kcCtrl, cmClipCopy},
    {'N', vcore::kcCtrl, vdata::cmFileNew},
    {'O', vcore::kcCtrl, vdata::cmFileOpen},
    {'P', vcore::kcCtrl, vdata::cmFilePrint},
    {'S', vcore::kcCtrl | vcore::kcShift, vdata::cmFileSaveAs},
    {'S', vcore::kcCtrl, vdata::cmFileSave},
    {'V', vcore::kcCtrl, cmClipPaste},
};

// The File menu: of the pop-up menu, or of the window with New first and
// Exit last.
view::CPopUpMenu* FileMenu(bool window) {
  auto* file = new view::CPopUpMenu;
  if (window) file->AddItem(vmsg_::_FileNew, "Ctrl+N", 0, vstock::siconNew, vstock::siconGNew, vdata::cmFileNew);
  file->AddItem(vmsg_::_FileOpen, "Ctrl+O", 0, vstock::siconOpen, vstock::siconGOpen, vdata::cmFileOpen);
  file->AddItem(vmsg_::_FileSave, "Ctrl+S", 0, vstock::siconSave, vstock::siconGSave, vdata::cmFileSave);
  file->AddItem(vmsg_::_FileSaveAs, "Ctrl+Shift+S", 1, nullptr, nullptr, vdata::cmFileSaveAs);
  file->AddLine();
  file->AddItem(vmsg_::_FilePrint, "Ctrl+P", 0, vstock::siconPrinter, vstock::siconGPrinter, vdata::cmFilePrint);
  file->AddItem(vmsg_::_FilePrinterSetup, nullptr, 1, nullptr, nullptr, vdata::cmFilePrinterSetup);
  file->AddItem(vmsg_::_FilePageSetup, nullptr, 10, nullptr, nullptr, vdata::cmFilePageSetup);
  file->AddItem(dv_trend_::_GraphSize, nullptr, 0, nullptr, nullptr, cmGraphDimensions);
  if (window) {
    file->AddLine();
    file->AddItem(vmsg_::_FileExit, nullptr, 0, nullptr, nullptr, vdata::cmFileExit);
  }
  // Each builder calls InitItems once, after its last item has been added.
  file->InitItems();
  return file;
}

view::CPopUpMenu* EditMenu() {
  auto* edit = new view::CPopUpMenu;
  edit->AddItem(dv_trend_::_Undo, "BkSpace", 0, dv_trend_::PiconUndo, dv_trend_::GiconUndo, cmUndo);
  edit->AddItem(vmsg_::_EditCopy, "Ctrl+C", 0, vstock::siconCopy, vstock::siconGCopy, cmClipCopy);
  edit->AddItem(vmsg_::_EditPaste, "Ctrl+V", 0, vstock::siconPaste, vstock::siconGPaste, cmClipPaste);
  edit->InitItems();
  return edit;
}

view::CPopUpMenu* SettingsMenu() {
  auto* settings = new view::CPopUpMenu;
  settings->AddItem(dv_trend_::_Properties, nullptr, 0, dv_trend_::PiconGraphSettings, dv_trend_::GiconGraphSettings,
                    cmProperties);
  settings->AddItem(dv_trend_::_TimeInterval, nullptr, 0, dv_trend_::PiconXRangeSettings,
                    dv_trend_::GiconXRangeSettings, cmTimeInterval);
  settings->AddItem(dv_trend_::_Cursor, nullptr, 0, dv_trend_::PiconShowCursor, dv_trend_::GiconShowCursor,
                    cmShowCursor);
  settings->InitItems();
  return settings;
}

view::CPopUpMenu* HelpMenu() {
  auto* help = new view::CPopUpMenu;
  help->AddItem(vmsg_::_About, nullptr, 0, nullptr, nullptr, cmAboutTrend);
  help->InitItems();
  return help;
}

// The menus of either place, in order.
template <class Menu>
void AddTrendMenus(Menu& m, bool window) {
  // Every call builds new submenus, so the pop-up menu and the window's menu bar never share one.
  m.AddMenu(vmsg_::_File, 0, nullptr, nullptr, FileMenu(window));
  m.AddMenu(vmsg_::_Edit, 0, nullptr, nullptr, EditMenu());
  m.AddMenu(dv_trend_::_Settings, 0, nullptr, nullptr, SettingsMenu());
  m.AddMenu(vmsg_::_Help, 0, nullptr, nullptr, HelpMenu());
}

// Enables or disables a command in a menu or a tool box.
template <class Place>
void EnableIn(Place* place, std::uint32_t command, bool on) {
  if (place == nullptr) return;
  if (on) place->Enable(command);
  else place->Disable(command);
}

}  // namespace

// Returns the command of the first row that fits, or 0 when the key has none, which ReceiveEvent
// takes as "leave the event a key". Ctrl+Shift+C still copies, while Ctrl+Left gives 0.
std::uint32_t TrendKeyCommand(std::uint32_t keyCode) {
  const std::uint32_t code = vcore::FoldShift(keyCode);
  const std::uint32_t vk = vcore::KeyVirtual(code);
  const std::uint32_t held = code & (vcore::kcCtrl | vcore::kcShift);
  for (const TKeyCommand& k : kKeyTable) {
    if (vk != k.virtualKey) continue;
    // Keys without Ctrl take no Ctrl; Ctrl+S with and without Shift differ,
    // the other Ctrl keys ignore Shift.
    if ((k.modifiers & vcore::kcCtrl) == 0) {
      if ((held & vcore::kcCtrl) == 0) return k.command;
      continue;
    }
    if ((held & vcore::kcCtrl) == 0) continue;
    // For plain Ctrl+S the Save As row is skipped here and the next S row gives Save; with Shift
    // held the Save As row fits at once.
    if (vk == 'S' && (held & vcore::kcShift) != (k.modifiers & vcore::kcShift)) continue;
    return k.command;
  }
  return 0;
}

void CTrendViewer::BuildPopUpMenu() {
  // The menu object is kept and only its items are replaced, so building it again does not pile up
  // duplicates. Enabling and checking the items is left to UpdateMenu.
  if (Menu == nullptr) Menu = new view::CPopUpMenu;
  Menu->DeallocateItems();
  Menu->AddItem(vdata_::_InPlaceEdit, nullptr, 0, nullptr, nullptr, cmInPlaceEdit);
  AddTrendMenus(*Menu, false);
  Menu->InitItems();
}

view::CMenuBar* CTrendViewer::InitFriendMenu() {
  // A second call while a bar exists returns null, not the existing bar, so callers must be ready
  // for null. The tool box and status bar follow the same rule.
  if (friendMenu != nullptr) return nullptr;
  auto* bar = new view::CMenuBar;
  AddTrendMenus(*bar, true);
  bar->InitItems();
  // Stored before UpdateMenu, which reaches the bar through this field.
  friendMenu = bar;
  UpdateMenu();
  return bar;
}

view::CView* CTrendViewer::InitFriendToolBox() {
  if (friendToolBox != nullptr) return nullptr;
  auto* box = new vtool::CToolBox;
  box->Init(vcore::TRect{});
  box->AddTool(vstock::siconNew, vstock::siconGNew, vdata::cmFileNew, vmsg_::_FileNew);
  box->AddTool(vstock::siconOpen, vstock::siconGOpen, vdata::cmFileOpen, vmsg_::_FileOpen);
  box->AddTool(vstock::siconSave, vstock::siconGSave, vdata::cmFileSave, vmsg_::_FileSave);
  box->AddTool(vstock::siconPrinter, vstock::siconGPrinter, vdata::cmFilePrint, vmsg_::_FilePrint);
  box->AddSpace();
  box->AddTool(dv_trend_::PiconUndo, dv_trend_::GiconUndo, cmUndo, dv_trend_::_Undo);
  box->AddTool(vstock::siconCopy, vstock::siconGCopy, cmClipCopy, vmsg_::_EditCopy);
  box->AddTool(vstock::siconPaste, vstock::siconGPaste, cmClipPaste, vmsg_::_EditPaste);
  box->AddSpace();
  box->AddTool(dv_trend_::PiconGraphSettings, dv_trend_::GiconGraphSettings, cmProperties, dv_trend_::_Properties);
  box->AddTool(dv_trend_::PiconXRangeSettings, dv_trend_::GiconXRangeSettings, cmTimeInterval,
               dv_trend_::_TimeInterval);
  // The check starts from the bare flag; UpdateMenu below then clears it if no data is loaded.
  box->AddCheck(dv_trend_::PiconShowCursor, dv_trend_::GiconShowCursor, cmShowCursor, dv_trend_::_Cursor, showCursor);
  friendToolBox = box;
  UpdateMenu();
  return box;
}

view::CView* CTrendViewer::InitFriendStatusBar() {
  if (friendStatusBar != nullptr) return nullptr;
  auto* bar = new CTrendStatusBar;
  // Placed directly under the viewer's rectangle and as wide as it.
  bar->Init(Rect.x, Rect.y + Rect.h, Rect.w, this);
  friendStatusBar = bar;
  return bar;
}

// Brings the cursor, interval, undo and paste items into line with the viewer's state in all three
// places at once. It must not run while this code holds the clipboard open, since
// ClipboardDataReady opens and closes it.
void CTrendViewer::UpdateMenu() {
  // Gives null when there is no tool box, and update then skips it.
  auto* box = dynamic_cast<vtool::CToolBox*>(friendToolBox);
  const bool window = stamps != nullptr && samplesRead > 0 && !files.IsEmpty();
  // The same test guards cmTimeInterval in TrendCommand: an interval needs a first sample whose
  // file has both a date and a time.
  const bool interval = window && stamps[0].source != nullptr && stamps[0].source->HasDate() &&
                        stamps[0].source->HasTime();
  const bool undo = !undoSeries.IsEmpty();
  const bool paste = ClipboardDataReady();
  // Generic because the menus and the tool box are passed as different pointer types but take the
  // same four calls.
  const auto update = [&](auto* place) {
    if (place == nullptr) return;
    // showCursor can be set with no data loaded; the item then shows unchecked and disabled while
    // the flag keeps its value.
    if (window && showCursor) place->Check(cmShowCursor);
    else place->Uncheck(cmShowCursor);
    EnableIn(place, cmShowCursor, window);
    EnableIn(place, cmTimeInterval, interval);
    EnableIn(place, cmUndo, undo);
    EnableIn(place, cmClipPaste, paste);
  };
  update(static_cast<view::CAbstractMenu*>(Menu));
  update(static_cast<view::CAbstractMenu*>(friendMenu));
  update(box);
}

// Finds the series whose legend row holds the point, by walking the rows from the top. Returns
// null for a point between or beside the labels, or when the legend or left axis is not shown.
CSerieDescriptor* CTrendViewer::LegendHit(std::int32_t x, std::int32_t y) {
  if ((content & ctLeftAxis) == 0 || (content & ctLegend) == 0 || series.IsEmpty()) return nullptr;
  vgr::HFONT font = PGContext != nullptr && PGContext->Font != nullptr ? PGContext->Font : vgr::DefaultFont();
  const std::int32_t th = vgr::GetTextD(font);
  // Rows start one text height plus 4 below the legend's top. With a top of 10 and a text height
  // of 16, the first row covers y 30 to 45 and the second 46 to 61.
  std::int32_t top = legendRect.y + th + 4;
  for (vlist::CListElem* e = series.first; e != nullptr; e = e->next) {
    auto* s = static_cast<CSerieDescriptor*>(e);
    // Hidden series take no row, so top must not advance for them.
    if (s->status & ssInvisible) continue;
    const std::int32_t w = vgr::GetTextW(font, sizeof s->label - 1, s->label) + 20;
    if (y >= top && y < top + th && x >= legendRect.x && x < legendRect.x + w) return s;
    top += th;
  }
  return nullptr;
}

void CTrendViewer::LegendClick(CSerieDescriptor* serie) {
  // A click on an empty part of the legend arrives as null and keeps the current selection.
  if (serie == nullptr) return;
  for (vlist::CListElem* e = series.first; e != nullptr; e = e->next) {
    auto* s = static_cast<CSerieDescriptor*>(e);
    // Selection is exclusive: every other series loses the flag, and its remaining status bits
    // stay untouched.
    if (s == serie) s->status |= ssSelected;
    else s->status &= ~ssSelected;
  }
  // Only the left axis strip is repainted, stretched over the title above and the time axis below
  // when they are shown. An axis at y 30 and 200 high, with a title of 20 and a time axis of 25,
  // becomes y 10 and 245 high.
  vcom::CRect axis = leftAxisRect;
  if ((content & ctTitle) != 0) {
    axis.y -= titleRect.height;
    axis.height += titleRect.height;
  }
  if ((content & ctTimeAxis) != 0) axis.height += xAxisRect.height;
  InvalidateArea(axis);
  if (friendStatusBar != nullptr) friendStatusBar->InvalidateView();
}

// Opens a box for the first visible series whose curve crosses the cursor line within one pixel of
// the point, which is given relative to graphView. Returns null when no curve is close enough.
view::CView* CTrendViewer::OpenValueBox(std::int32_t x, std::int32_t y) {
  // Done before any test, so a miss also removes the earlier box.
  CloseValueBox();
  // cursorPos indexes the plots' values below, so it must lie inside the samples both read and
  // shown.
  if (!showCursor || graphView == nullptr || plots == nullptr || cursorPos >= std::min(samplesRead, windowLength_))
    return nullptr;
  if (std::abs(x - cursorX) > 1) return nullptr;
  const std::int32_t h = graphView->Rect.h;
  DWORD at = 0;
  // plots runs parallel to series, so the index advances for skipped series too.
  for (vlist::CListElem* e = series.first; e != nullptr && at < plotCount; e = e->next, ++at) {
    const TPlot& p = plots[at];
    if (p.hidden || p.values == nullptr || p.scale == 0.0) continue;
    // Turns the value into a pixel row, with larger values higher up. For h 199, scale 100, offset
    // 0 and value 50 this is 199 - 200 / 100 * 50 = 99.
    const double cy = std::floor(double(h) - (double(h) + 1.0) / p.scale * (p.values[cursorPos] - p.offset));
    // Written as a negated test so that a NaN, which fails every comparison, is skipped as well.
    if (!(std::abs(cy - y) <= 1.0)) continue;
    // Kept on the screen: moved left and up by what would reach past it.
    std::int32_t bx = graphView->Rect.x + cursorX, by = graphView->Rect.y + y;
    std::int32_t ax = bx, ay = by;
    ConvertToAbs(ax, ay);
    // On a screen 1920 wide, a box 120 wide at absolute x 1850 would reach 50 too far, so it moves
    // left by 50.
    bx -= std::max(0, ax + CTrendValueBox::kPlacedW - vgr::GetWidth());
    by -= std::max(0, ay + CTrendValueBox::kPlacedH - vgr::GetDepth());
    // Then kept inside the viewer. The inner max stops the upper bound from going negative when
    // the viewer is smaller than the box, as std::clamp needs ordered bounds.
    bx = std::clamp(bx, 0, std::max(0, Rect.w - CTrendValueBox::kPlacedW));
    by = std::clamp(by, 0, std::max(0, Rect.h - CTrendValueBox::kPlacedH));
    auto* box = new CTrendValueBox;
    box->Init(bx, by, this, static_cast<CSerieDescriptor*>(e), at);
    Register(box);
    valueBox = box;
    box->InvalidateView();
    return box;
  }
  return nullptr;
}

void CTrendViewer::CloseValueBox() {
  if (valueBox == nullptr) return;
  view::CView* box = valueBox;
  // Cleared first, so the field never points at a box that is being taken down.
  valueBox = nullptr;
  box->Done();
  delete box;
  InvalidateView();
}

// Returns true for each command it knows, even when the state leaves nothing to do, so
// ReceiveEvent stops the event. False passes the command on to the base class, as happens with the
// file commands.
bool CTrendViewer::TrendCommand(std::uint32_t command) {
  switch (command) {
    case cmUndo: Undo(); return true;
    case cmClipCopy: ClipCopy(); return true;
    case cmClipPaste: ClipPaste(); return true;
    case cmShowCursor: SetCursor(!showCursor); return true;
    case cmCursorLeft:
    case cmCursorPageLeft:
      // With the cursor hidden the key is still used up, but nothing moves.
      if (showCursor) MoveCursorToLeft(command == cmCursorPageLeft);
      return true;
    case cmCursorRight:
    case cmCursorPageRight:
      if (showCursor) MoveCursorToRight(command == cmCursorPageRight);
      return true;
    case cmGraphDimensions: {
      // The dialog works on a copy, so leaving it with anything but OK changes no field.
      TPrintSettings settings{graphWidth, graphDepth, units, bwPrint, landscape};
      CGraphDimensionsDialog box;
      box.Init(ScreenRect(), &settings);
      const std::uint32_t result = RunDialog(&box);
      box.Done();
      if (result == vcore::cmOK) {
        graphWidth = settings.graphWidth;
        graphDepth = settings.graphDepth;
        units = settings.units;
        bwPrint = settings.bwPrint;
        landscape = settings.landscape;
        SetSaved(false);
      }
      return true;
    }
    case cmTimeInterval: {
      // Only this many stamps belong to the shown window, and with none there is no interval to
      // offer.
      const DWORD shown = std::min(samplesRead, windowLength_);
      CFileListElem* source = stamps != nullptr && shown > 0 ? stamps[0].source : nullptr;
      if (source == nullptr || !source->HasDate() || !source->HasTime()) return true;
      const TStamp& last = stamps[std::min(graphLength, shown) - 1];
      TIntervalRec from{stamps[0].date, stamps[0].time}, to{last.date, last.time};
      CTimeIntervalDialog box;
      box.Init(ScreenRect(), &from, &to);
      const std::uint32_t result = RunDialog(&box);
      box.Done();
      if (result == vcore::cmOK) {
        DropUndo();
        ReadIntervalData({from.date, from.time}, {to.date, to.time});
        // Comes last so that the items reflect the dropped undo and the newly read data.
        UpdateMenu();
      }
      return true;
    }
    case cmProperties: Properties(); return true;
    case cmAboutTrend: {
      const std::string version = std::string(dv_trend_::_AboutVersion) + std::to_string(Version());
      vdlg::DoAboutBox(this, vmsg_::_About, dv_trend_::_Trend, version.c_str(), nullptr, vmsg_::_PublicCopyright,
                       dv_trend_::PiconTrendViewer);
      return true;
    }
    default: return false;
  }
}

void CTrendViewer::Properties() {
  constexpr std::int32_t kDefaultSplitTop = 100;
  // Noted before the dialog, which can change what the viewer shows. A split of -1 means there was
  // no statistics table to take a position from.
  const bool tableBefore = (content & ctStatistics) != 0 && splitBar != nullptr;
  const std::int32_t split = tableBefore ? splitBar->Rect.y : -1;
  if (ExecTrendSettings(this) != vcore::cmOK) return;
  DropUndo();
  if ((content & ctStatistics) != 0 && splitBar != nullptr) {
    SetMaxSheetRect();
    const std::int32_t top = split >= 0 ? split : kDefaultSplitTop;
    // The bar is only ever moved up. With an earlier split of 180, a bar now at 300 goes back to
    // 180, while one at 90 stays.
    if (splitBar->Rect.y > top) splitBar->Rect.y = top;
  }
  // Follows the split bar's placing, so the layout is made with its final position.
  NewRect(Rect);
  SetSaved(false);
  // The window is read again from where it started.
  std::string path;
  DWORD position = 1;
  if (stamps != nullptr && samplesRead > 0 && stamps[0].source != nullptr) {
    // Path and position are copied out because CreateFileList builds the list anew; the file is
    // then looked up by path instead of through the old pointer.
    path = stamps[0].source->path;
    position = stamps[0].position;
  }
  CreateFileList();
  CFileListElem* source = nullptr;
  // The empty test must come first, as size() - 1 would wrap around for an empty path. When the
  // file is no longer listed, reading starts at position 1.
  if (path.empty() || !FindPFileElemByPath(DWORD(path.size() - 1), path.c_str(), source)) position = 1;
  PrepareSeries(source, position);
  // Trend lines and statistics are worked out from the series, so they follow PrepareSeries.
  CalcTrendLines();
  CalcStatisticsValues();
  if (statsScroller != nullptr) statsScroller->InvalidateView();
  if (friendStatusBar != nullptr) friendStatusBar->InvalidateView();
  InvalidateView();
}

// Runs the dialog under the background view if there is one, otherwise under the viewer itself,
// and returns the closing command that callers compare with cmOK.
std::uint32_t CTrendViewer::RunDialog(view::CView* box) {
  view::CNodeView* host = view::PBackground != nullptr ? static_cast<view::CNodeView*>(view::PBackground) : this;
  return host->RunModal(box, view::rmAsIs);
}

// The viewer's own rectangle in absolute coordinates, made by converting its local origin 0, 0.
// The dialogs are given it at Init.
vcore::TRect CTrendViewer::ScreenRect() {
  std::int32_t x = 0, y = 0;
  ConvertToAbs(x, y);
  return {x, y, Rect.w, Rect.h};
}

// Handles legend hits first, then turns keys into commands and tries them; whatever is left goes
// to the base class.
void CTrendViewer::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const std::int32_t x = event->X(), y = event->Y;
  if (event->Kind == vcore::evMouseMove) {
    // Over a legend label the event ends here, so the base class cannot replace the hand pointer
    // for it.
    if (LegendHit(x, y) != nullptr) {
      vgr::SetStockMouse(vgr::smHand);
      StopEvent(event);
      return;
    }
  }
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    if (!IsSelected()) Select();
    // Any left click in the legend rectangle is used up, even when LegendHit finds no row.
    if (legendRect.ContainsPoint(x, y)) {
      LegendClick(LegendHit(x, y));
      StopEvent(event);
      return;
    }
  }
  if (event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) {
    if (const std::uint32_t command = TrendKeyCommand(event->Code)) {
      // The event is rewritten in place, so the command test below sees it at once. Ctrl+S becomes
      // cmFileSave, which TrendCommand refuses, and so reaches the base class as a command, not as
      // a key.
      event->Kind = vcore::evCommand;
      event->Code = command;
    }
  }
  if ((event->Kind & vcore::evAnyCommand) && TrendCommand(event->Code)) {
    StopEvent(event);
    return;
  }
  vdata::CDataView::ReceiveEvent(event);
}

}  // namespace dv_trend
