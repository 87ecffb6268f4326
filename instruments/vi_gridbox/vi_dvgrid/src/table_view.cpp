// The embedded table view and the frame view of a table instrument
// (vi_dvgrid/table_view.h).
#include "vi_dvgrid/table_view.h"

#include <algorithm>
#include <cstring>

#include "dv_chart/dv_chart.h"
#include "dv_grid/datatable.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/gr_dta.h"
#include "dv_grid/items.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vmenu.h"
#include "views/vtool.h"

namespace vi_dvgrid {

namespace {

// The data model's cell types of the kinds a cell value has.
std::uint8_t ItemTypeOf(std::uint32_t kind) {
  switch (kind) {
    case ckNumber: return gr_dta::ctNumber;
    case ckBoolean: return gr_dta::ctLogical;
    case ckText: return gr_dta::ctText;
    // A kind outside the three known ones, ckNone included, maps to an empty cell.
    default: return gr_dta::ctEmpty;
  }
}

}  // namespace

// --- The table view ---------------------------------------------------------------------------

CInstrumentTableView::CInstrumentTableView() {
  // The import/export plug-in asks nothing of an embedded table.
  InstrumentMode = 1;
}

// The first print start that finds print parameters discards them. Later starts keep them and only
// set or clear the landscape bit.
void CInstrumentTableView::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && event->Kind == kCommandClass && event->Code == kCmPrintStart && PrintParam != nullptr) {
    if (ResetSetup) {
      DonePrintParam(PrintParam);
      delete PrintParam;
      // Cleared because the base handles the same event below and must not meet the freed
      // parameters.
      PrintParam = nullptr;
    } else if (Landscape) {
      PrintParam->Options |= kPrintLandscape;
    } else {
      PrintParam->Options &= ~kPrintLandscape;
    }
    // Reset only inside this branch, so a print start without print parameters leaves the discard
    // pending.
    ResetSetup = false;
  }
  dv_grid::CTableView::ReceiveEvent(event);
}

void CInstrumentTableView::SetDocumentPrinting(bool printing) {
  dv_grid::CTableView::SetDocumentPrinting(printing);
  // The broadcast carries only a code, so the instrument has to ask the view for the printing
  // state.
  if (PInstrument != nullptr) view::CEventHandler::Send(PInstrument, kBroadcast, kEvPrinting);
}

view::CMenuBar* CInstrumentTableView::InitFriendMenu() {
  // Null stands for a bar that is not wanted; CTableFrameView::Init and NewRect skip it.
  return (TableLook & tlMenu) ? dv_grid::CTableView::InitFriendMenu() : nullptr;
}

view::CView* CInstrumentTableView::InitFriendToolBox() {
  return (TableLook & tlToolBar) ? dv_grid::CTableView::InitFriendToolBox() : nullptr;
}

// No look bit governs this bar; the base alone decides.
view::CView* CInstrumentTableView::InitFriendVToolBox() { return dv_grid::CTableView::InitFriendVToolBox(); }

view::CView* CInstrumentTableView::InitFriendStatusBar() {
  return (TableLook & tlStatusBar) ? dv_grid::CTableView::InitFriendStatusBar() : nullptr;
}

void CInstrumentTableView::SendEvent(std::uint32_t code) {
  // Cell notifications stop here while the data model's write events are off, which WriteCell
  // relies on; other codes still pass.
  if (code == dv_grid::kEvCell && PDTA != nullptr && !PDTA->sendWriteEvents) return;
  if (PInstrument != nullptr) view::CEventHandler::Send(PInstrument, kBroadcast, code);
}

void CInstrumentTableView::SetLayerParams(std::int32_t layer) {
  dv_grid::CTableView::SetLayerParams(layer);
  if (!InstrumentEditable) SetEditable(false);
}

bool CInstrumentTableView::WriteCell(std::int32_t layer, std::int32_t row, std::int32_t col, const TCellValue& value) {
  if (PDTA == nullptr) return false;
  // Layers count from 1 in the store, so 0 is free to mean the current one: with ActualLayer 3,
  // layer 0 becomes 3.
  const std::int32_t l = layer == 0 ? ActualLayer : layer;
  if (l < 1 || l > dv_grid::kMaxLayerIndex || row < 0 || row >= dv_grid::kMaxRows || col < 0 ||
      col >= dv_grid::kMaxCols)
    return false;
  sw_dta::CDataTable& t = *PDTA;
  // A cell that is not stored yet is made where the position stands.
  t.SeekLayerElem(l, row, col);
  // The result is ignored because a missing cell is no error here. Item fields not set below are
  // stored as this call leaves them.
  t.GetElem();
  gr_dta::TItem& item = t.item;
  item.type = ItemTypeOf(value.Kind);
  switch (value.Kind) {
    case ckNumber:
      gr_dta::SetItemReal(item, value.Number);
      break;
    case ckBoolean:
      item.value[0] = value.Boolean != 0 ? 1 : 0;
      break;
    case ckText:
      gr_dta::SetItemText(item, value.Text);
      break;
    default:
      break;
  }
  // The old flag is saved rather than assumed to be on, so a caller that had already switched
  // events off finds them still off.
  const std::uint8_t events = t.sendWriteEvents;
  t.sendWriteEvents = 0;
  const bool stored = t.PutElem();
  // Must run before the flag is restored, or the pending notification would reach the instrument
  // as a user's entry.
  t.SendEvent();
  t.sendWriteEvents = events;
  if (stored) InvalidateItemsRect(l, row, col, row, col);
  return stored;
}

// The value is reset first, so a caller sees kind none, not stale data, on every path that finds
// nothing.
bool CInstrumentTableView::ReadCell(std::int32_t layer, std::int32_t row, std::int32_t col, TCellValue& value) {
  value = TCellValue{};
  if (PDTA == nullptr) return false;
  const std::int32_t l = layer == 0 ? ActualLayer : layer;
  if (l < 1 || l > dv_grid::kMaxLayerIndex || row < 0 || row >= dv_grid::kMaxRows || col < 0 ||
      col >= dv_grid::kMaxCols)
    return false;
  sw_dta::CDataTable& t = *PDTA;
  t.SeekLayerElem(l, row, col);
  // A cell that is not stored counts as a successful read of an empty one.
  if (!t.GetElem()) return true;
  const gr_dta::TItem& item = t.item;
  if (gr_dta::IsNumeric(item.type)) {
    value.Kind = ckNumber;
    value.Number = gr_dta::ItemReal(item);
  } else if (gr_dta::IsString(item.type)) {
    value.Kind = ckText;
    const char* text = gr_dta::ItemText(item);
    std::strncpy(value.Text, text != nullptr ? text : "", dv_grid::kTextHigh);
    // strncpy adds no terminator when the text fills the buffer, so a longer text is cut to
    // kTextHigh characters and closed here.
    value.Text[dv_grid::kTextHigh] = '\0';
  } else if (gr_dta::IsLogical(item.type)) {
    value.Kind = ckBoolean;
    value.Boolean = item.value[0] != 0 ? 1 : 0;
  }
  return true;
}

std::uint32_t CInstrumentTableView::CellType(std::int32_t layer, std::int32_t row, std::int32_t col) {
  if (PDTA == nullptr) return gr_dta::ctEmpty;
  const std::int32_t l = layer == 0 ? ActualLayer : layer;
  if (l < 1 || l > dv_grid::kMaxLayerIndex || row < 0 || row >= dv_grid::kMaxRows || col < 0 ||
      col >= dv_grid::kMaxCols)
    return gr_dta::ctEmpty;
  // Like the read and write above, this moves the data table's position and may replace its
  // current item.
  PDTA->SeekLayerElem(l, row, col);
  return PDTA->GetElem() ? std::uint32_t(PDTA->item.type) : std::uint32_t(gr_dta::ctEmpty);
}

void CInstrumentTableView::Recalculate(bool repaint) {
  Expression.EvaluateAll();
  if (!repaint) return;
  InvalidateView();
}

void CInstrumentTableView::SetViewEditable(bool editable) {
  // Recorded before the base call because SetLayerParams consults it whenever layer parameters are
  // set.
  InstrumentEditable = editable;
  const std::uint32_t options = Options;
  Options &= ~dv_grid::opSelectNewFrame;
  SetEditable(editable);
  // The whole options word is put back, not just the one bit.
  Options = options;
}

// --- The frame view ---------------------------------------------------------------------------

void CTableFrameView::Init(const vcore::TRect& rect, view::CView* menuBar, view::CView* toolBox,
                           view::CView* vToolBox, view::CView* statusBar, view::CView* client,
                           CInstrumentTableView* table) {
  Rect = rect;
  MenuBar = menuBar;
  ToolBox = toolBox;
  VToolBox = vToolBox;
  StatusBar = statusBar;
  Client = client;
  Table = table;
  for (view::CView* v : {MenuBar, ToolBox, VToolBox, StatusBar, Client})
    if (v != nullptr) Register(v);
  // Comes last because the layout reads the bars' own heights and widths from the members set
  // above.
  NewRect(rect);
}

// Children are placed from the frame's own corner. With a 600 by 280 frame, a menu 20 high, a tool
// box 30, a status bar 18 and a vertical box 24 wide, top is 50, bottom is 262 and the client gets
// {24, 50, 576, 212}.
void CTableFrameView::NewRect(const vcore::TRect& rect) {
  view::CNodeView::NewRect(rect);
  const std::int32_t w = rect.w, h = rect.h;
  std::int32_t top = 0, bottom = h;
  if (MenuBar != nullptr) {
    MenuBar->NewRect({0, top, w, MenuBar->Rect.h});
    top += MenuBar->Rect.h;
  }
  if (ToolBox != nullptr) {
    ToolBox->NewRect({0, top, w, ToolBox->Rect.h});
    top += ToolBox->Rect.h;
  }
  if (StatusBar != nullptr) {
    bottom = std::max(top, h - StatusBar->Rect.h);
    StatusBar->NewRect({0, bottom, w, h - bottom});
  }
  std::int32_t left = 0;
  if (VToolBox != nullptr) {
    VToolBox->NewRect({0, top, VToolBox->Rect.w, bottom - top});
    left = VToolBox->Rect.w;
  }
  // The client takes what is left, cut to zero when the bars use up the space.
  if (Client != nullptr) Client->NewRect({left, top, std::max(0, w - left), std::max(0, bottom - top)});
}

// Broadcasts go down to every child, the table view (or its container)
// among them: the bars' commands reach the view that way.
void CTableFrameView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  // This command ends at the frame and is not passed on to the children.
  if (event->Kind == kCommandClass && event->Code == kCmFrameStopped) {
    StopEvent(event);
    return;
  }
  view::CNodeView::ReceiveEvent(event);
}

void CTableFrameView::Done() {
  // Forgetting must precede the base's Done, which ends the children still registered.
  for (view::CView* v : {MenuBar, ToolBox, VToolBox, StatusBar})
    if (v != nullptr) Forget(v);
  MenuBar = ToolBox = VToolBox = StatusBar = nullptr;
  // A client that is not the table itself, such as a container around it, stays registered and is
  // ended by the base.
  if (Client != nullptr && Client == static_cast<view::CView*>(Table)) Forget(Client);
  Client = nullptr;
  Table = nullptr;
  view::CNodeView::Done();
}

void Init_() {
  static int calls = 0;
  // The counter rises before any module starts, so a nested call returns at once.
  if (calls++ > 0) return;
  vdata::Init_();
  (void)vgr::Init_();
  vcore::Init_();
  (void)view::Init_();
  vcont::Init_();
  vtool::Init_();
  dv_grid_::Init_();
  dv_grid::Init_();
  gr_const::Init_();
  gr_dta::Init_();
  sw_dta::Init_();
  sw_dlg::Init_();
  dv_chart::Init_();
}

}  // namespace vi_dvgrid
