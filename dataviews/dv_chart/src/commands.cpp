// The graph view's event dispatcher and commands: the context menu, the
// friend menu bar, tool box and chart-type tool box and the enabling of
// their data commands; the commands of a containing table (1001 to 1024);
// the clipboard (copy and paste of the graph document); the chart type,
// the percent mode, the scroll commands and the About box.
#include <algorithm>
#include <cstring>
#include <string>

#include "dv_chart/dv_chart_.h"
#include "dv_chart/dv_chart.h"
#include "dv_grid/datatable.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "w32/clipboard.h"

namespace dv_chart {

namespace {

// The clipboard block: its length word, then the document, whose header
// (id, mark, version) takes 9 bytes.
constexpr std::uint32_t kLengthWord = 4;
constexpr std::uint32_t kDocHeader = 9;
// SetClipboardData needs a block that GlobalAlloc made moveable, which is why ClipCopy locks it
// only while filling it.
constexpr std::uint32_t kClipAllocFlags = w32::GMEM_MOVEABLE | w32::GMEM_SHARE;
constexpr std::uint32_t kBusyCursor = 10;
constexpr std::uint32_t kNormalCursor = 0;
// Keys a read-only graph keeps from the framework: Ctrl+A and Ctrl+S.
constexpr std::uint32_t kCtrlA = 1, kCtrlS = 19;
constexpr std::int32_t kToolBoxHeight = 28;
constexpr std::int32_t kToolGap = 6;
// The rows of the chart-type tool box: the first type of each row.
constexpr std::uint32_t kTypeRowStarts[] = {2, 4, 6, 8, 10, 12, 13, 15};
// Two buttons side by side plus a margin of 4, matching the rows above: types 0 and 1 open the
// first row, and type 12 stands alone because 13 already starts the next one.
constexpr std::int32_t kTypeRowWidth = 2 * vtool::CToolBox::kButtonW + 4;
// The data commands enabled while the view shows data.
constexpr std::uint32_t kMenuDataCommands[] = {vdata::cmFileSave, cmSaveAsImage, vdata::cmFilePrint,
                                               vdata::cmEditCopy, cmDescriptXBox, cmDescriptYBox,
                                               cmLegendBox};
constexpr std::uint32_t kToolDataCommands[] = {vdata::cmFileSave, vdata::cmEditCopy, vdata::cmFilePrint};

// Without a view base there is nothing to ask, so the answer is FALSE and AddFileItems leaves out
// the "save as image" item.
bool ImageViewExists() { return vdata::DataViewBase != nullptr && vdata::DataViewBase->DataViewExists(vdata::kImageId); }

// Accepts null, so callers can pass Menu and menuBar without knowing whether these have been built
// yet.
void SetEnabled(view::CAbstractMenu* m, std::uint32_t command, bool on) {
  if (m != nullptr) on ? m->Enable(command) : m->Disable(command);
}

void SetEnabled(vtool::CToolBox* t, std::uint32_t command, bool on) {
  if (t != nullptr) on ? t->Enable(command) : t->Disable(command);
}

// The File pop-up of the context menu (with a line after "save as
// image") and of the menu bar (without).
void AddFileItems(view::CAbstractMenu& m, bool lineAfterImage) {
  // The separator belongs to the image item: when no image view exists, neither is added and the
  // menu starts with the print item, even with lineAfterImage set.
  if (ImageViewExists()) {
    m.AddItem(dv_chart_::_SaveAsImage, "Ctrl+Shift+S", 1, nullptr, nullptr, cmSaveAsImage);
    if (lineAfterImage) m.AddLine();
  }
  m.AddItem(vmsg_::_FilePrint, "Ctrl+P", 0, nullptr, nullptr, vdata::cmFilePrint);
  m.AddItem(vmsg_::_FilePrinterSetup, nullptr, 1, nullptr, nullptr, vdata::cmFilePrinterSetup);
  m.AddItem(vmsg_::_FilePageSetup, nullptr, 10, nullptr, nullptr, vdata::cmFilePageSetup);
  // The pop-up is completed here, so BuildContextMenu and InitFriendMenu only have to attach it.
  m.InitItems();
}

// A format of 0 counts as "nothing to paste" without asking Windows, so paste stays off when no
// clipboard format was set.
bool HasGraphOnClipboard(std::uint32_t format) { return format != 0 && w32::IsClipboardFormatAvailable(format); }

// Puts the value together byte by byte, lowest byte first, so the block needs no alignment: the
// bytes 13, 0, 0, 0 give 13. The caller must have made sure that four bytes are there.
std::uint32_t ReadU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

// --- Menus and tool boxes ------------------------------------------------------------------------------

void CGraphView::BuildContextMenu() {
  if (Menu == nullptr) return;
  // The old items go first, so the menu can be built again without doubling its entries.
  Menu->DeallocateItems();
  Menu->AddItem(vdata_::_InPlaceEdit, nullptr, 0, nullptr, nullptr, cmInPlaceEdit);
  Menu->AddLine();
  auto* file = new view::CPopUpMenu;
  AddFileItems(*file, true);
  Menu->AddMenu(vmsg_::_File, 0, nullptr, nullptr, file);
  Menu->InitItems();
}

view::CMenuBar* CGraphView::InitFriendMenu() {
  // Null here means "already built", not a failure: the caller gets the bar once, and again only
  // after DoneFriendWinViews has cleared the pointer.
  if (menuBar != nullptr) return nullptr;
  vstock::Init_();
  if (Menu != nullptr) Menu->Disable(vdata::cmFileOpen);
  menuBar = new view::CMenuBar;
  fileMenu = new view::CPopUpMenu;
  AddFileItems(*fileMenu, false);
  menuBar->AddMenu(vmsg_::_File, 0, nullptr, nullptr, fileMenu);
  auto* edit = new view::CPopUpMenu;
  edit->AddItem(vmsg_::_EditCopy, "Ctrl+C", 0, vstock::siconCopy, vstock::siconGCopy, vdata::cmEditCopy);
  edit->AddItem(vmsg_::_EditPaste, "Ctrl+V", 0, vstock::siconPaste, vstock::siconGPaste, vdata::cmEditPaste);
  edit->InitItems();
  menuBar->AddMenu(vmsg_::_Edit, 0, nullptr, nullptr, edit);
  // Sets the state for the moment of building only; SetSelect and ClipCopy bring it up to date
  // later.
  if (!HasGraphOnClipboard(clipboardFormat)) menuBar->Disable(vdata::cmEditPaste);
  menuBar->AddItem(dv_chart_::_Options, nullptr, 0, nullptr, nullptr, cmSettingsBox);
  auto* help = new view::CPopUpMenu;
  help->AddItem(dv_chart_::_Contents, nullptr, 0, nullptr, nullptr, cmHelpContents);
  help->AddItem(dv_chart_::_Register, nullptr, 0, nullptr, nullptr, cmHelpIndex);
  help->AddLine();
  help->AddItem(dv_chart_::_About, nullptr, 2, nullptr, nullptr, cmAbout);
  help->InitItems();
  menuBar->AddMenu(dv_chart_::_Help, 2, nullptr, nullptr, help);
  menuBar->InitItems();
  // Must come after the items are in place, because it switches the data commands of the finished
  // bar by whether the view shows data.
  MenuItems();
  return menuBar;
}

view::CView* CGraphView::InitFriendToolBox() {
  if (toolBox != nullptr) return nullptr;
  vstock::Init_();
  // Picons and Gicons are indexed further down, so the icons have to be loaded by then.
  dv_chart_::InitIcons();
  toolBox = new vtool::CToolBox;
  toolBox->Init({0, 0, Rect.w, kToolBoxHeight});
  toolBox->AddTool(vstock::siconPrinter, vstock::siconGPrinter, vdata::cmFilePrintTool, vmsg_::_FilePrint);
  toolBox->AddSpace();
  toolBox->AddTool(vstock::siconCopy, vstock::siconGCopy, vdata::cmEditCopy, vmsg_::_EditCopy);
  toolBox->AddTool(vstock::siconPaste, vstock::siconGPaste, vdata::cmEditPaste, vmsg_::_EditPaste);
  toolBox->AddSpace();
  if (!HasGraphOnClipboard(clipboardFormat)) toolBox->Disable(vdata::cmEditPaste);
  // The button is made by hand instead of with AddTool so that the view keeps a pointer to it: the
  // cmPercent command presses and releases it, and DoneFriendWinViews deletes it.
  percentButton = new vtool::CToolButton;
  // The icon tables start at riDataView, so a resource number becomes an index by subtracting it;
  // riDataView itself is index 0, the icon the About box shows.
  const std::uint32_t icon = dv_chart_::riPercent - dv_chart_::riDataView;
  percentButton->Init({0, 0, toolBox->ButtonW, toolBox->ButtonH}, dv_chart_::Picons[icon], dv_chart_::Gicons[icon],
                      cmPercent, nullptr);
  toolBox->AddView(percentButton, 0);
  // The button mirrors graphPar.percent only for chart types that know a percent mode. For the
  // others it is disabled and not pressed, while the stored flag stays as it is.
  if (gr_dlg::IsPercentGraph(static_cast<std::int32_t>(graphPar.chartType))) {
    percentButton->SetDisable(false);
    if (graphPar.percent) percentButton->Press();
  } else {
    percentButton->SetDisable(true);
  }
  ToolItems();
  return toolBox;
}

view::CView* CGraphView::InitFriendVToolBox() {
  if (typeToolBox != nullptr) return nullptr;
  dv_chart_::InitIcons();
  typeToolBox = new vtool::CToolBox;
  // Nine rows of at most two types down the window's left edge.
  typeToolBox->Init({0, 0, kTypeRowWidth, Rect.h});
  // Steps through the row starts alongside the types: at t = 2 a new row begins and the next start
  // becomes 4. This works only while the table is in ascending order, as a start already passed
  // would never match and would block those after it.
  const std::uint32_t* nextRow = std::begin(kTypeRowStarts);
  for (std::uint32_t t = 0; t < gr_dlg::kChartTypes; ++t) {
    if (nextRow != std::end(kTypeRowStarts) && *nextRow == t) {
      typeToolBox->NewRow();
      ++nextRow;
    }
    const std::uint32_t icon = dv_chart_::riChartType0 + t - dv_chart_::riDataView;
    // The command is cmChartType0 plus the type, and ReceiveEvent subtracts the same base to get
    // the type back, so the order of buttons, icons and names must follow the type numbers.
    typeToolBox->AddRadio(dv_chart_::Picons[icon], dv_chart_::Gicons[icon], cmChartType0 + t,
                          dv_chart_::_ChartTypeNames[t]);
  }
  // The radio state is a bit mask with one bit per type, so type 3 gives 8. A type outside the
  // known range selects no button, and the check also keeps the shift within the 64 bits.
  if (graphPar.chartType < gr_dlg::kChartTypes) typeToolBox->SetData(std::uint64_t{1} << graphPar.chartType);
  return typeToolBox;
}

void CGraphView::DoneFriendWinViews() {
  for (view::CView* v : {static_cast<view::CView*>(menuBar), static_cast<view::CView*>(toolBox),
                         static_cast<view::CView*>(typeToolBox)})
    if (v != nullptr) {
      v->Done();
      delete v;
    }
  // The tool box lays the percent button out; the button stays the view's.
  if (percentButton != nullptr) {
    percentButton->Done();
    delete percentButton;
  }
  // The pointers must become null: the InitFriend methods refuse to build while theirs is set, and
  // the enabling code takes null as "not there". The pop-up in fileMenu is only forgotten here,
  // since it was handed to the menu bar.
  menuBar = nullptr;
  fileMenu = nullptr;
  toolBox = nullptr;
  typeToolBox = nullptr;
  percentButton = nullptr;
}

void CGraphView::MenuItems() {
  const bool shown = !DataEmpty();
  for (view::CAbstractMenu* m : {static_cast<view::CAbstractMenu*>(Menu), static_cast<view::CAbstractMenu*>(menuBar)}) {
    if (m == nullptr) continue;
    for (std::uint32_t c : kMenuDataCommands) SetEnabled(m, c, shown);
    // Delete needs data, visible handles and a selected part that comes after ptSheet in the part
    // numbering; ptSheet and the parts before it leave the command disabled.
    SetEnabled(m, vdata::cmEditDelete, shown && handlesShown && selectedPart > ptSheet);
  }
}

void CGraphView::ToolItems() {
  if (toolBox == nullptr) return;
  const bool shown = !DataEmpty();
  for (std::uint32_t c : kToolDataCommands) SetEnabled(toolBox, c, shown);
  SetEnabled(toolBox, vdata::cmEditDelete, shown && handlesShown && selectedPart > ptSheet);
}

void CGraphView::SetSelect(bool on) {
  if (on) {
    // Another program may have changed the clipboard while this view was not selected, so the
    // paste commands are checked afresh each time it gains the selection. Losing the selection
    // leaves them alone.
    const bool paste = HasGraphOnClipboard(clipboardFormat);
    SetEnabled(Menu, vdata::cmEditPaste, paste);
    SetEnabled(menuBar, vdata::cmEditPaste, paste);
    SetEnabled(toolBox, vdata::cmEditPaste, paste);
  }
  view::CNodeView::SetSelect(on);
}

void CGraphView::ContainerRegister(vdata::CDataContainer* container) {
  vdata::CDataView::ContainerRegister(container);
  registered = container != nullptr;
  if (!registered) {
    // The view does not own the help receiver, so it drops the pointer when its container lets go
    // of it.
    helpReceiver = nullptr;
    ClearPoints();
  }
}

// --- Clipboard -----------------------------------------------------------------------------------------

void CGraphView::ClipCopy() {
  // The test for data comes first, so an empty view returns without having opened the clipboard.
  // From here on each way out has to close it again, or other programs could not use it.
  if (DataEmpty() || !w32::OpenClipboard(nullptr)) return;
  if (!w32::EmptyClipboard()) {
    w32::CloseClipboard();
    return;
  }
  vgr::SetStockMouse(kBusyCursor);
  // The length counts its own word: a document of 100 bytes gives 104, and 104 is also the value
  // written in front of it. PasteBlock relies on this.
  const std::uint32_t n = DocSize() + kLengthWord;
  vstream::CMemoryStream s;
  s.WrCard32(n);
  // A document that does not come out at its announced size is not offered.
  if (SaveDoc(&s) && s.Size() == n) {
    if (w32::HGLOBAL block = w32::GlobalAlloc(kClipAllocFlags, n)) {
      if (void* p = w32::GlobalLock(block)) {
        std::memcpy(p, s.Data(), n);
        w32::GlobalUnlock(block);
        // Once SetClipboardData succeeds the system owns the block and it must not be freed here;
        // only a refused block still belongs to this method.
        if (w32::SetClipboardData(clipboardFormat, block) == nullptr) w32::GlobalFree(block);
      } else {
        w32::GlobalFree(block);
      }
    }
    // Reached also when the allocation or the hand-over failed, so the clipboard is asked again
    // instead of taking success for granted.
    const bool paste = HasGraphOnClipboard(clipboardFormat);
    SetEnabled(Menu, vdata::cmEditPaste, paste);
    SetEnabled(menuBar, vdata::cmEditPaste, paste);
    SetEnabled(toolBox, vdata::cmEditPaste, paste);
  }
  s.Done();
  w32::CloseClipboard();
  vgr::SetStockMouse(kNormalCursor);
}

bool CGraphView::PasteBlock(const std::uint8_t* block, std::size_t size, bool keepPastedSize) {
  // The length word is another program's: it must lie within the block
  // and leave room for the document's header.
  if (block == nullptr || size < kLengthWord + kDocHeader) return false;
  const std::uint32_t claim = ReadU32(block);
  // The smallest valid claim is 13, the word plus the header. A claim below the block size is
  // fine, as GlobalSize may report more than was asked for: with 112 bytes and a claim of 104 the
  // last 8 are ignored, while a claim of 200 is refused.
  if (claim < kLengthWord + kDocHeader || claim > size) return false;
  vstream::CMemoryStream s;
  s.Init(block, claim);
  // Read only to move past the length word, so that OpenDoc starts at the document's header.
  s.RdCard32();
  vgr::SetStockMouse(kBusyCursor);
  // Noted before OpenDoc, which may change Rect; both the normal paste and the refusal below go
  // back to this rectangle.
  const vcore::TRect noted = Rect;
  // The fonts held are those of the records the document replaces.
  GiveBackFonts();
  const bool ok = OpenDoc(&s);
  // Runs after a refusal too, because the fonts were given back before the attempt and the view
  // still needs those of the records it now has.
  TakeFonts();
  if (ok) {
    // By default the pasted graph takes the place and size the view had; with keepPastedSize it
    // keeps the rectangle that came with the document.
    NewRect(keepPastedSize ? Rect : noted);
    DisplayUpdate();
  } else if (Rect.x != noted.x || Rect.y != noted.y || Rect.w != noted.w || Rect.h != noted.h) {
    // A refused document leaves the view where it was.
    NewRect(noted);
  }
  s.Done();
  vgr::SetStockMouse(kNormalCursor);
  return ok;
}

void CGraphView::ClipPaste(bool keepPastedSize) {
  if (!HasGraphOnClipboard(clipboardFormat) || !w32::OpenClipboard(nullptr)) return;
  if (w32::HGLOBAL block = w32::GetClipboardData(clipboardFormat)) {
    // The size of the real block is the limit against which PasteBlock checks the length word. The
    // handle belongs to the clipboard, so it is unlocked but not freed, and the clipboard stays
    // open until the reading is over.
    const std::size_t size = w32::GlobalSize(block);
    if (const void* p = w32::GlobalLock(block)) {
      PasteBlock(static_cast<const std::uint8_t*>(p), size, keepPastedSize);
      w32::GlobalUnlock(block);
    }
  }
  w32::CloseClipboard();
}

// --- Container commands ----------------------------------------------------------------------------------

bool CGraphView::ContainerCommand(vcore::TEvent* event) {
  // Returns TRUE for a command that has a case below, even if its data were unusable and nothing
  // changed, so ReceiveEvent stops the event. What Data, Info and Y mean depends on the code.
  const std::uint32_t code = event->Code;
  if (code < ccFirst || code > ccLast) return false;
  auto* area = static_cast<sw_cmd::TC4*>(event->Data);
  // The label bytes only of a caller that passes the whole record.
  const bool wholeArea = area != nullptr && event->Info >= sw_cmd::kTC4Size;
  // Info picks the axis value and also the bit in flags that marks it as automatic. Setting a
  // value clears its bit: Info 2 writes majorStep and clears the bit with value 4, leaving the
  // other three settings as they were. Null data or an Info above 3 changes no value.
  auto axisValue = [&](gr_dlg::TAxis& a) {
    const auto* value = static_cast<const double*>(event->Data);
    switch (event->Info) {
      case 0: if (value) a.minimum = *value; break;
      case 1: if (value) a.maximum = *value; break;
      case 2: if (value) a.majorStep = *value; break;
      case 3: if (value) a.minorStep = *value; break;
      default: break;
    }
    if (event->Info <= 3 && value) a.flags &= ~(1u << event->Info);
    InvalidateView();
    SetSaved(false);
  };
  // The counterpart of axisValue: it sets the bit again, so Info 1 sets the bit with value 2 for
  // the maximum. The number stored in the axis is not touched here.
  auto axisAuto = [&](gr_dlg::TAxis& a) {
    if (event->Info <= 3) a.flags |= 1u << event->Info;
    InvalidateView();
    SetSaved(false);
  };
  // The X axis takes values only in the two XY types; in other types the X axis commands count as
  // handled but do nothing.
  const bool xy = graphPar.chartType == gr_dlg::ctXY || graphPar.chartType == gr_dlg::ctXYLine;
  switch (code) {
    case ccAttach:
      // The font list follows the data, and null data detach both. Frames exist only for a
      // CDataTable; for other data, or none, the cast gives null and the frame list is cleared.
      // The extremes come last because they depend on the new data.
      data = static_cast<gr_dta::CAbstractData*>(event->Data);
      fontList = data != nullptr ? data->fontList : nullptr;
      if (auto* table = dynamic_cast<sw_dta::CDataTable*>(data)) frameList = table->frameList;
      else frameList = nullptr;
      SetDataExtremes();
      break;
    case ccDataChanged: SetDataExtremes(); break;
    case ccGetArea:
      if (area != nullptr) {
        // dataRange holds column before row, the first corner and then the last: rows 2 to 5 of
        // columns 1 to 3 are stored as 1, 2, 3, 5. ccSetArea must keep the same order.
        area->firstRow = graphPar.dataRange[1];
        area->firstColumn = graphPar.dataRange[0];
        area->lastRow = graphPar.dataRange[3];
        area->lastColumn = graphPar.dataRange[2];
        area->layer = static_cast<std::int32_t>(graphPar.layer);
      }
      break;
    case ccSetArea:
      if (area != nullptr) {
        // Only the record changes in this case; recalculating and redrawing are left to other
        // commands such as ccDataChanged and ccUpdate.
        graphPar.dataRange[0] = area->firstColumn;
        graphPar.dataRange[1] = area->firstRow;
        graphPar.dataRange[2] = area->lastColumn;
        graphPar.dataRange[3] = area->lastRow;
        graphPar.layer = static_cast<std::uint32_t>(area->layer);
      }
      break;
    case ccDeriveArea: SetGraphArea(); break;
    case ccSetGraph:
      // Both the record and the area it points to must be present; otherwise the graph stays as it
      // is.
      if (const auto* a = static_cast<const TAttachArea*>(event->Data); a != nullptr && a->area != nullptr)
        SetGraph(a->source, a->area->layer, a->area->firstRow, a->area->firstColumn, a->area->lastRow,
                 a->area->lastColumn);
      break;
    case ccReleaseFonts: GiveBackFonts(); break;
    case ccUpdate: DisplayUpdate(); break;
    case ccPaste: ClipPaste(false); break;
    case ccSetSource:
      // Changes the source without working out the extremes, which ccAttach does at once and
      // ccDataChanged does on request.
      data = static_cast<gr_dta::CAbstractData*>(event->Data);
      fontList = data != nullptr ? data->fontList : nullptr;
      break;
    case ccGetName:
      if (auto* buffer = static_cast<char*>(event->Data); buffer != nullptr && event->Info >= kNameBufferBytes) {
        // The name may fill its field without a closing zero, so its length is taken with a limit.
        // For a name of 5 characters, 6 bytes are cleared and 5 copied, which leaves the result
        // terminated.
        const std::size_t n = strnlen(graphPar.name, gr_dlg::kNameBytes);
        std::memset(buffer, 0, n + 1);
        std::memcpy(buffer, graphPar.name, n);
      }
      break;
    case ccSetName:
      if (const auto* text = static_cast<const char*>(event->Data)) {
        // Info is the index of the last character, so Info 4 takes up to 5 characters; a zero in
        // the text ends it earlier, and the field's size caps it. Clearing the field first leaves
        // nothing behind of a longer old name.
        const std::size_t wanted = std::min<std::size_t>(std::size_t{event->Info} + 1, gr_dlg::kNameBytes);
        std::memset(graphPar.name, 0, sizeof graphPar.name);
        std::memcpy(graphPar.name, text, strnlen(text, wanted));
      }
      break;
    case ccSetLabels:
      if (wholeArea) {
        // The graph stores the opposite of what the caller passes: zero category labels set
        // noCategories to 1, and other values set it to 0.
        graphPar.noCategories = area->categoryLabels == 0 ? 1 : 0;
        graphPar.seriesNames = area->seriesNames;
      }
      break;
    case ccGetLabels:
      if (wholeArea) {
        area->categoryLabels = graphPar.noCategories ? 0 : 1;
        area->seriesNames = graphPar.seriesNames;
        // Reported only, as ccSetLabels does not take it back. A seriesInColumns of 1 gives 0;
        // other values give 1.
        area->seriesInRows = graphPar.seriesInColumns != 1 ? 1 : 0;
      }
      break;
    case ccSeriesShown:
    case ccSeriesColor: {
      const std::uint32_t n = event->Info;
      // Series are numbered from 1, so n - 1 is the index. Number 0 or one beyond the series
      // present is ignored, and the second limit keeps the index inside the table whatever
      // seriesCount says.
      if (n >= 1 && n <= seriesCount && n <= gr_dlg::kMaxSeries) {
        if (code == ccSeriesShown) series[n - 1].shown = static_cast<std::uint8_t>(event->Y);
        else series[n - 1].fillColor = static_cast<std::uint32_t>(event->Y);
        InvalidateView();
        SetSaved(false);
      }
      break;
    }
    case ccPartShown:
      // Info 1 means the chart title and 0 the legend; other values change nothing.
      if (event->Info == 1) {
        graphPar.title.shown = static_cast<std::uint8_t>(event->Y);
        ShowTitle(graphPar.title, ptTitle, 0, false, titleView);
        if (titleView != nullptr) InvalidateView();
      } else if (event->Info == 0) {
        graphPar.legend.shown = static_cast<std::uint8_t>(event->Y);
        ShowLegend();
      }
      break;
    case ccSetAxisY: axisValue(graphPar.axisY); break;
    case ccSetAxisX:
      if (xy) axisValue(graphPar.axisX);
      break;
    case ccAutoAxisY: axisAuto(graphPar.axisY); break;
    case ccAutoAxisX:
      if (xy) axisAuto(graphPar.axisX);
      break;
    case ccPasteSized: ClipPaste(true); break;
    // A code inside the range but without a case goes back as unhandled, so the dispatcher can
    // still offer it to the later steps.
    default: return false;
  }
  return true;
}

// --- Chart type and the other commands --------------------------------------------------------------------

void CGraphView::ChangeChartType(std::uint32_t type) {
  // A read-only graph changes nothing, whatever sends the command.
  if ((options & kReadOnly) || type >= gr_dlg::kChartTypes) return;
  // The old type is kept because AdjustToChartType needs both. The new one is stored before the
  // area and the extremes are derived, so that they are worked out for the type now shown.
  const std::uint32_t old = graphPar.chartType;
  graphPar.chartType = type;
  SetGraphArea();
  SetDataExtremes();
  AdjustToChartType(old, type);
  InvalidateView();
  Paint();
  SetSaved(false);
}

namespace {

void AboutGraph(CGraphView& g) {
  const std::string version = std::string(dv_chart_::_Version) + " (" + dv_chart_::_Build + dv_chart_::kBuildVersion + ")";
  dv_chart_::InitIcons();
  vdlg::DoAboutBox(&g, dv_chart_::_About_Title, dv_chart_::_DataViewName, version.c_str(), "",
                   vmsg_::_PublicCopyright, dv_chart_::Picons[0]);
}

bool IsHorizontal(const CGraphView& g) { return gr_dlg::IsHorizontalGraph(static_cast<std::int32_t>(g.graphPar.chartType)); }

// The commands of an editable view (step 5 of the dispatcher); FALSE for
// another command.
bool EditCommand(CGraphView& g, vcore::TEvent* event) {
  const bool horizontal = IsHorizontal(g);
  switch (event->Code) {
    case vdata::cmScrollToX:
      g.hScroll = static_cast<std::int32_t>(event->Info);
      g.InvalidateView();
      break;
    case vdata::cmScrollToY:
      // The event gives an offset from the top, while vScroll counts from the bottom: with a plot
      // height of 500, a visible height of 300 and an Info of 100, it becomes 100, and an Info of
      // 0 gives 200. The 64-bit start keeps the subtraction from overflowing.
      g.vScroll = static_cast<std::int32_t>(std::int64_t{g.sheetPar.plotHeight} -
                                            static_cast<std::int32_t>(event->Info) - g.sheetPar.rect.h);
      g.InvalidateView();
      break;
    case vdata::cmEditCopy: g.ClipCopy(); break;
    case vdata::cmEditPaste: g.ClipPaste(false); break;
    case vdata::cmEditDelete: g.DeleteSelected(); break;
    case cmSettingsBox: g.DoSettingsBox(); break;
    case cmAxisXTab: g.DoAxisXTab(1); break;
    case cmAxisYTab: g.DoAxisYTab(1); break;
    case cmLegendTab: g.DoLegendTab(); break;
    case cmGraphBox: g.DoGraphBox(); break;
    case cmLegendBox: g.DoLegendBox(); break;
    case cmDescriptXBox:
      // In a horizontal chart the descriptions trade places: the X command edits the axis held by
      // axisYDescript and measures along the height, but still passes the X range. The Y command
      // below mirrors this with the data range and the width.
      if (horizontal) g.DoDescriptBox(g.axisYDescript->axis, g.xMin, g.xMax, g.sheetPar.rect.h, 0x201);
      else g.DoDescriptBox(g.axisXDescript->axis, g.xMin, g.xMax, g.sheetPar.rect.w, 1);
      break;
    case cmDescriptYBox:
      if (horizontal) g.DoDescriptBox(g.axisXDescript->axis, g.dataMin, g.dataMax, g.sheetPar.rect.w, 0x202);
      else g.DoDescriptBox(g.axisYDescript->axis, g.dataMin, g.dataMax, g.sheetPar.rect.h, 2);
      break;
    case cmChartTitleBox: g.DoTitleBox(tkChart); break;
    case cmGridBox: g.DoGridBox(); break;
    case cmSheetBox: g.DoSheetBox(); break;
    // The title commands swap in the same way: in a horizontal chart the X command opens the Y
    // title, with tkExchanged added to tell the box so.
    case cmAxisXTitleBox: g.DoTitleBox(horizontal ? tkExchanged | tkAxisY : tkAxisX); break;
    case cmAxisYTitleBox: g.DoTitleBox(horizontal ? tkExchanged | tkAxisX : tkAxisY); break;
    case cmLegendTitleBox: g.DoTitleBox(tkLegend); break;
    case cmSeriesBox: g.DoSeriesBox(); break;
    case cmPercent:
      g.graphPar.percent = g.graphPar.percent ? 0 : 1;
      // The button exists only once the tool box has been built; it is set from the new flag, so
      // it also follows when the command came from elsewhere.
      if (g.percentButton != nullptr) g.graphPar.percent ? g.percentButton->Press() : g.percentButton->Release();
      g.DisplayUpdate();
      break;
    default: return false;
  }
  return true;
}

}  // namespace

void CGraphView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  // Comes before the checks below, so a click selects the view even if it cannot be edited.
  if (event->Kind == vcore::evMouseDown) Select();
  if (event->Kind & vcore::evAnyCommand) {
    const std::uint32_t code = event->Code;
    // Container commands go first and do not depend on Editable, so a containing table can drive a
    // graph that the user cannot edit.
    bool handled = ContainerCommand(event);
    if (!handled) {
      handled = true;
      // These commands also work in a view that is not editable, which is why ChangeChartType
      // checks kReadOnly itself. The range test on the chart type comes before the subtraction, so
      // the difference is a valid type.
      if (code == cmSaveAsImage) SaveAsImage();
      else if (code == cmAbout) AboutGraph(*this);
      else if (code >= cmChartType0 && code < cmChartType0 + gr_dlg::kChartTypes) ChangeChartType(code - cmChartType0);
      else if (code == cmHelpReceiver) helpReceiver = static_cast<view::CEventHandler*>(event->Data);
      else if (code == cmHelpContents || code == cmHelpIndex) ForwardToContainer(code);
      else handled = false;
    }
    if (handled) {
      StopEvent(event);
      return;
    }
  }
  // From here on a view that is not editable goes its own way: EditCommand and HandleInput are not
  // reached, so copy, paste, delete and the settings boxes do not run from here.
  if (!Editable) {
    if ((event->Kind & vcore::evKeyDown) && (options & kReadOnly)) {
      const std::uint32_t c = vcore::KeyChar(event->Code);
      if (c == kCtrlA || c == kCtrlS) {
        StopEvent(event);
        return;
      }
    }
    // A drag-and-drop event ends here without being passed on or stopped; other events get the
    // base view's usual treatment.
    if (event->Kind != vcore::evDragDrop) vdata::CDataView::ReceiveEvent(event);
    return;
  }
  if (event->Kind & vcore::evAnyCommand) {
    // A command unknown to EditCommand goes to the base view and never to HandleInput, which sees
    // only events that are not commands.
    if (EditCommand(*this, event)) StopEvent(event);
    else vdata::CDataView::ReceiveEvent(event);
    return;
  }
  if (HandleInput(event)) {
    StopEvent(event);
    return;
  }
  vdata::CDataView::ReceiveEvent(event);
}

}  // namespace dv_chart
