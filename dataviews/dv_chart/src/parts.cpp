// The graph view's part settings: the hit tests that find the chart part
// under a point, the handlers that open a part's settings dialog and bring
// the view up to date after OK, showing and hiding the title and legend
// views, the view's answer to a new chart type, the forwarding of the help
// commands, and saving the chart as an image through the image DataView.
#include <algorithm>
#include <cstring>

#include "dv_chart/dv_chart.h"
#include "dv_grid/datatable.h"
#include "dv_grid/frames.h"
#include "rtbase/storage.h"
#include "views/vgdi.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vscreen.h"
#include "views/vtool.h"

namespace dv_chart {

namespace {

// A legend shown for the first time without a width of its own.
constexpr std::int32_t kLegendRightGap = 110, kLegendTop = 10, kLegendWidth = 100, kLegendVerticalGap = 20;
// The image handed to the image DataView: at most 24 bits a pixel, rows
// padded to 4 bytes, after a 40-byte header.
constexpr std::uint32_t kMaxImageBits = 24;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kOpenBitmap = 1000;
// These bits are added to the kind of a DescriptBox request to tell the dialog about the chart's
// state.
constexpr std::uint32_t kDescriptPercent = 1u << 10;
constexpr std::uint32_t kDescriptNoCategories = 1u << 8;
constexpr std::uint32_t kDescriptXY = 1u << 11;

// The one route to the dialogs for every view. It is never null, since SetSettingsRunner replaces
// null with the default.
TSettingsRunner settingsRunner = &RunSettingsDialogs;

bool Horizontal(std::uint32_t type) { return gr_dlg::IsHorizontalGraph(static_cast<std::int32_t>(type)); }

// The size of the colour table: 2 to the power of bits entries of 4 bytes, so 4 bits give 16 * 4 =
// 64. Higher depths have no table.
std::uint32_t PaletteBytes(std::uint32_t bits) {
  switch (bits) {
    case 1: return 8;
    case 4: return 64;
    case 8: return 1024;
    default: return 0;
  }
}

}  // namespace

// Returns the runner used so far, so a caller can put it back later; null brings back the standard
// dialogs.
TSettingsRunner SetSettingsRunner(TSettingsRunner runner) {
  const TSettingsRunner old = settingsRunner;
  settingsRunner = runner != nullptr ? runner : &RunSettingsDialogs;
  return old;
}

std::uint32_t RunSettings(CGraphView& view, const TSettingsRequest& request) { return settingsRunner(view, request); }

// --- Hit tests ----------------------------------------------------------------------------------------

bool CGraphView::SelectPartAt(std::int32_t x, std::int32_t y, vcore::TRect& rect) {
  // The first part that contains the point wins, so the legend goes before the titles where they
  // overlap, and the sheet is tried only when none of them is hit. On a miss neither rect nor
  // selectedPart changes.
  const std::pair<view::CView*, std::uint32_t> parts[] = {
      {legendView, ptLegend}, {titleView, ptTitle}, {axisXTitleView, ptAxisXTitle}, {axisYTitleView, ptAxisYTitle}};
  std::uint32_t hit = ptNone;
  for (const auto& [v, part] : parts)
    if (v != nullptr && vcore::Contains(v->Rect, x, y)) {
      rect = v->Rect;
      hit = part;
      break;
    }
  if (hit == ptNone && vcore::Contains(sheetPar.rect, x, y)) {
    rect = sheetPar.rect;
    hit = ptSheet;
  }
  if (hit == ptNone) return false;
  selectedPart = hit;
  // Deleting is enabled only for parts numbered above the sheet; DeleteSelected has no case for
  // the sheet itself.
  if (hit > ptSheet) EnableDelete(true);
  return true;
}

bool CGraphView::PartAt(std::int32_t x, std::int32_t y, std::uint32_t& part) {
  // Unlike SelectPartAt, this also finds the two axis descriptions and leaves the selection alone.
  const std::pair<view::CView*, std::uint32_t> parts[] = {
      {legendView, ptLegend},          {titleView, ptTitle},          {axisXTitleView, ptAxisXTitle},
      {axisYTitleView, ptAxisYTitle},  {axisYDescript, ptAxisYDescript}, {axisXDescript, ptAxisXDescript}};
  for (const auto& [v, p] : parts)
    if (v != nullptr && vcore::Contains(v->Rect, x, y)) {
      part = p;
      return true;
    }
  if (vcore::Contains({0, 0, Rect.w, Rect.h}, x, y)) {
    part = ptView;
    return true;
  }
  if (vcore::Contains(sheetPar.rect, x, y)) {
    part = ptSheet;
    return true;
  }
  part = ptNone;
  return false;
}

void CGraphView::OpenPartSettings(std::uint32_t part) {
  // In a horizontal chart the axes trade places, so the X parts open the Y axis dialog and the
  // other way round. The page stays with the part: 1 for a title, 2 for the descriptions.
  const bool horizontal = Horizontal(graphPar.chartType);
  switch (part) {
    case ptSheet:
    case ptView: DoGraphTab(); break;
    case ptLegend: DoLegendTab(); break;
    case ptTitle: DoGraphTitleBox(); break;
    case ptAxisXTitle: horizontal ? DoAxisYTab(1) : DoAxisXTab(1); break;
    case ptAxisYTitle: horizontal ? DoAxisXTab(1) : DoAxisYTab(1); break;
    case ptAxisYDescript: horizontal ? DoAxisXTab(2) : DoAxisYTab(2); break;
    case ptAxisXDescript: horizontal ? DoAxisYTab(2) : DoAxisXTab(2); break;
    default: break;
  }
}

// --- Titles and legend ----------------------------------------------------------------------------------

void CGraphView::HideTitle(gr_dlg::TTitle& title, CTitleView*& slot) {
  // Only the flag is cleared. The text, font and rectangle stay in the settings, so ShowTitle can
  // make the view again from them. The slot is the graph's own pointer to the view, passed by
  // reference.
  title.shown = 0;
  RemoveChild(slot);
  ClearPoints();
  InvalidateView();
}

void CGraphView::DeleteSelected() {
  // Without visible handles no part counts as selected, and the command does nothing. A part
  // without a case returns as well, before the document is marked as changed.
  if (!handlesShown) return;
  switch (selectedPart) {
    case ptLegend:
      graphPar.legend.shown = 0;
      RemoveChild(legendView);
      ClearPoints();
      InvalidateView();
      break;
    case ptTitle: HideTitle(graphPar.title, titleView); break;
    case ptAxisXTitle: HideTitle(graphPar.axisX.title, axisXTitleView); break;
    case ptAxisYTitle: HideTitle(graphPar.axisY.title, axisYTitleView); break;
    default: return;
  }
  SetSaved(false);
}

void CGraphView::ShowTitle(gr_dlg::TTitle& title, std::uint32_t part, std::uint32_t placement, bool pieMark,
                           CTitleView*& slot) {
  // Brings the view into line with title.shown in three cases: shown without a view makes one,
  // shown with a view repaints it, and hidden with a view removes it.
  if (title.shown && slot == nullptr) {
    const bool axisTitle = part == ptAxisXTitle || part == ptAxisYTitle;
    slot = MakeTitleView(title.rect, title, axisTitle, pieMark);
    // The rectangle is read from the new view, because the view may have sized itself to its text,
    // and the placement needs the real size. A title 54 wide centred in a view 400 wide gets x =
    // 173. Without placement bits the stored position stays.
    vcore::TRect r = slot->Rect;
    if (placement & tpRight) r.x = Rect.w - r.w - kTitleEdge;
    else if (placement & tpCentre) r.x = (Rect.w - r.w) / 2;
    if (placement & tpBottom) r.y = Rect.h - r.h - kTitleEdge;
    slot->NewRect(r);
    slot->Show();
    InvalidateRect(r);
  } else if (title.shown) {
    // The dialog may have changed the title's rectangle, so the handles are made anew around it.
    // selectedPart is set again after ClearPoints so that the title stays selected.
    if (handlesShown && selectedPart == part) {
      ClearPoints();
      selectedPart = part;
      MakePoints(slot->Rect);
    }
    InvalidateView();
  } else if (slot != nullptr) {
    RemoveChild(slot);
    if (selectedPart == part) ClearPoints();
    InvalidateView();
  }
  Paint();
}

void CGraphView::ShowLegend() {
  gr_dlg::TLegend& l = graphPar.legend;
  if (l.shown && legendView == nullptr) {
    // A zero width means the legend has no place yet. In a view of 500 by 300 it gets x = 390, y =
    // 10, width 100 and height 280, which leaves 10 free at the right and at the bottom.
    const vcore::TRect r = l.rect.w != 0 ? vcore::TRect(l.rect)
                                         : vcore::TRect{Rect.w - kLegendRightGap, kLegendTop, kLegendWidth,
                                                        Rect.h - kLegendVerticalGap};
    legendView = new CLegenda;
    // The legend gets its rectangle and graph before it is registered as a child and shown, since
    // its painting reads both.
    legendView->Init(r, this);
    RegisterFirst(legendView);
    legendView->Show();
  } else if (l.shown) {
    InvalidateView();
  } else if (legendView != nullptr) {
    RemoveChild(legendView);
    if (selectedPart == ptLegend) ClearPoints();
    InvalidateView();
  }
  // Marks the document as changed in every case, so callers such as DoLegendBox need not do it
  // themselves.
  SetSaved(false);
}

// --- A new chart type -------------------------------------------------------------------------------------

void CGraphView::AdjustToChartType(std::uint32_t oldType, std::uint32_t newType) {
  // The tool box takes a mask with one bit for each type, so type 3 sends 8. The range test keeps
  // an unknown type out of the shift.
  if (typeToolBox != nullptr && newType < gr_dlg::kChartTypes) typeToolBox->SetData(std::uint64_t{1} << newType);
  if (toolBox != nullptr && percentButton != nullptr) {
    // Disabling the button leaves graphPar.percent as it is, so a later change back to a type with
    // percent presses the button again.
    if (gr_dlg::IsPercentGraph(static_cast<std::int32_t>(newType))) {
      percentButton->SetDisable(false);
      if (graphPar.percent) percentButton->Press();
    } else {
      percentButton->SetDisable(true);
    }
  }
  // The axes trade places only when the direction of the chart changes; a change between two
  // vertical or two horizontal types leaves them alone.
  if (Horizontal(oldType) != Horizontal(newType)) {
    gr_dlg::TAxis& x = graphPar.axisX;
    gr_dlg::TAxis& y = graphPar.axisY;
    // What stays with its place: the stagger and each title's rectangle
    // and orientation.
    const std::uint8_t staggerX = x.staggerLabels, staggerY = y.staggerLabels;
    const gr_dlg::TRect rectX = x.title.rect, rectY = y.title.rect;
    const std::uint32_t turnX = x.title.orientation, turnY = y.title.orientation;
    // Exchanges the whole contents, so texts, fonts and scales follow their axis. The values saved
    // above are then written back to their places: a title at the bottom edge stays there but now
    // shows the other axis's text.
    std::swap(x, y);
    x.staggerLabels = staggerX, y.staggerLabels = staggerY;
    x.title.rect = rectX, y.title.rect = rectY;
    x.title.orientation = turnX, y.title.orientation = turnY;
    // After the exchange the value axis flag may sit on X. It is moved to Y, so Y keeps the flag
    // in both directions of the change.
    if (x.flags & gr_dlg::afValueAxis) {
      x.flags &= ~gr_dlg::afValueAxis;
      y.flags |= gr_dlg::afValueAxis;
    }
    if (axisYDescript != nullptr && axisXDescript != nullptr) std::swap(axisYDescript->sides, axisXDescript->sides);
  }
  // Done on every call, also when the direction stays the same.
  SetPictureExtremes();
}

void CGraphView::ForwardToContainer(std::uint32_t code) {
  // Without a receiver the command is dropped.
  if (helpReceiver != nullptr) view::CEventHandler::Send(helpReceiver, vcore::evCommand, code);
}

// --- Settings handlers -------------------------------------------------------------------------------------

TSettingsRequest CGraphView::Request(TSettings which, std::uint32_t page, std::uint32_t kind) {
  TSettingsRequest r;
  r.which = which;
  r.page = page;
  r.kind = kind;
  // Without a source the pages get the defaults, never a read through it.
  if (data != nullptr) {
    r.columns = data->cols;
    r.rows = data->rows;
    r.numbers = data->numberList;
    r.fonts = fontList;
    // Only a table source has a layer list; for any other source the cast gives null and the
    // request keeps its default layers.
    if (auto* table = dynamic_cast<sw_dta::CDataTable*>(data)) r.layers = table->layerList;
  }
  // The table view keeps its graphs in a frame list of the table dialogs.
  if (frameList != nullptr) r.frames = static_cast<sw_dlg2::CFrameList*>(frameList);
  return r;
}

bool CGraphView::RunSheet(const TSettingsRequest& request) {
  // handlesShown is cleared while the dialog runs, so a repaint in that time sees no handles, and
  // it is restored before the result is looked at. After OK the repainting is left to the caller,
  // usually through SheetAccepted; after any other result it is done here if handles were shown.
  const std::uint8_t shown = handlesShown;
  PaintViewPoints();
  handlesShown = 0;
  const std::uint32_t result = RunSettings(*this, request);
  handlesShown = shown;
  if (result == vcore::cmOK) return true;
  if (handlesShown) Paint();
  return false;
}

bool CGraphView::RunBox(const TSettingsRequest& request) {
  PaintViewPoints();
  // The boxes switch handlesEnabled instead of handlesShown. It is 0 only while the dialog runs
  // and 1 afterwards, whatever the result.
  handlesEnabled = 0;
  const bool ok = RunSettings(*this, request) == vcore::cmOK;
  handlesEnabled = 1;
  if (!ok) PaintViewPoints();
  return ok;
}

namespace {

// The steps after OK of a sheet handler: repaint, document changed.
void SheetAccepted(CGraphView& g) {
  g.InvalidateView();
  g.Paint();
  g.SetSaved(false);
}

// After the chart settings: the area, the scan and the chart type.
void ChartAccepted(CGraphView& g, std::uint32_t oldType) {
  // AdjustToChartType comes last because it ends with SetPictureExtremes, which should follow the
  // new area and the new scan of the data.
  g.SetGraphArea();
  g.SetDataExtremes();
  g.AdjustToChartType(oldType, g.graphPar.chartType);
}

}  // namespace

void CGraphView::DoGraphTab() {
  // Noted before the dialog, which can change graphPar. AdjustToChartType needs both types to see
  // whether the direction changed.
  const std::uint32_t old = graphPar.chartType;
  if (!RunSheet(Request(TSettings::GraphTab))) return;
  ChartAccepted(*this, old);
  SheetAccepted(*this);
}

void CGraphView::DoAxisXTab(std::uint32_t page) {
  if (RunSheet(Request(TSettings::AxisXTab, page))) SheetAccepted(*this);
}

void CGraphView::DoAxisYTab(std::uint32_t page) {
  if (RunSheet(Request(TSettings::AxisYTab, page))) SheetAccepted(*this);
}

void CGraphView::DoLegendTab() {
  if (!RunSheet(Request(TSettings::LegendTab))) return;
  // Makes or removes the legend's view first, so that the repaint in SheetAccepted shows the new
  // state.
  ShowLegend();
  SheetAccepted(*this);
}

void CGraphView::DoSettingsBox() {
  const std::uint32_t old = graphPar.chartType;
  if (!RunSheet(Request(TSettings::SettingsBox))) return;
  // This dialog covers the chart and the legend together, so the steps of both DoGraphTab and
  // DoLegendTab follow.
  ChartAccepted(*this, old);
  ShowLegend();
  SheetAccepted(*this);
}

void CGraphView::DoGraphTitleBox() {
  if (RunSheet(Request(TSettings::GraphTitleBox, 1, tkChart))) SheetAccepted(*this);
}

void CGraphView::DoGraphBox() {
  const std::uint32_t old = graphPar.chartType;
  if (RunBox(Request(TSettings::GraphBox))) {
    ChartAccepted(*this, old);
    SheetAccepted(*this);
  }
  PaintViewPoints();
}

void CGraphView::DoTitleBox(std::uint32_t kind) {
  if (RunBox(Request(TSettings::TitleBox, 1, kind))) {
    // The kind is a set of bits tested in this order, and only the first match is handled. The
    // placement bits matter only when ShowTitle makes a new view: the X title goes to the lower
    // right, the chart's title to the middle, and the Y title keeps its stored place.
    if (kind & tkAxisX) ShowTitle(graphPar.axisX.title, ptAxisXTitle, tpRight | tpBottom, false, axisXTitleView);
    else if (kind & tkAxisY) ShowTitle(graphPar.axisY.title, ptAxisYTitle, 0, true, axisYTitleView);
    else if (kind & tkChart) ShowTitle(graphPar.title, ptTitle, tpCentre, true, titleView);
    else if ((kind & tkLegend) && legendView != nullptr) {
      // The legend's title is painted by the legend and has no view of its own, so repainting the
      // legend is enough.
      legendView->InvalidateView();
      legendView->Paint();
    }
    SetSaved(false);
  }
  PaintViewPoints();
}

void CGraphView::DoDescriptBox(gr_dlg::TAxis* axis, double minimum, double maximum, std::int32_t length,
                               std::uint32_t kind) {
  if (axis == nullptr) return;
  const std::uint32_t t = graphPar.chartType;
  // The bits are added to those the caller passed. A percent chart adds 1024 and an XY chart 2048,
  // so both together add 3072.
  if (graphPar.percent) kind |= kDescriptPercent;
  if (graphPar.noCategories) kind |= kDescriptNoCategories;
  if (t == gr_dlg::ctXY || t == gr_dlg::ctXYLine) kind |= kDescriptXY;
  TSettingsRequest r = Request(TSettings::DescriptBox, 1, kind);
  r.axis = axis;
  r.minimum = minimum;
  r.maximum = maximum;
  r.length = length;
  RunRepaintingBox(r);
}

// Shared by the boxes that need no new scan or layout after OK: the view is invalidated and the
// document marked as changed.
void CGraphView::RunRepaintingBox(const TSettingsRequest& request) {
  if (RunBox(request)) {
    InvalidateView();
    SetSaved(false);
  }
  PaintViewPoints();
}

void CGraphView::DoGridBox() { RunRepaintingBox(Request(TSettings::GridBox)); }
void CGraphView::DoSheetBox() { RunRepaintingBox(Request(TSettings::SheetBox)); }

void CGraphView::DoLegendBox() {
  // ShowLegend both invalidates the view and marks the document as changed, so nothing more is
  // needed after OK.
  if (RunBox(Request(TSettings::LegendBox))) ShowLegend();
  PaintViewPoints();
}

void CGraphView::DoSeriesBox() {
  if (RunBox(Request(TSettings::SeriesBox))) {
    DisplayUpdate();
    SetSaved(false);
  }
  PaintViewPoints();
}

// --- Save as image --------------------------------------------------------------------------------------

void CGraphView::SaveAsImage() {
  // The chart is drawn into a memory bitmap, copied into one block of header, colour table and
  // pixels, and given to an image view that does the saving. A null block at the end means there
  // is nothing to save.
  if (DataEmpty() || vdata::DataViewBase == nullptr) return;
  vdata::CDataView* image = vdata::DataViewBase->InitDataView(vdata::kImageId);
  if (image == nullptr) return;
  const std::int32_t w = Rect.w, h = Rect.h;
  std::uint32_t bits = kMaxImageBits;
  if (w32::HDC ic = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr)) {
    const int depth = w32::GetDeviceCaps(ic, w32::BITSPIXEL) * w32::GetDeviceCaps(ic, w32::PLANES);
    w32::DeleteDC(ic);
    // A display of 32 bits is cut to 24 and one of 16 stays at 16; without a usable answer the
    // limit itself is taken.
    bits = std::min<std::uint32_t>(depth > 0 ? static_cast<std::uint32_t>(depth) : kMaxImageBits, kMaxImageBits);
  }
  w32::HDC memory = w32::CreateCompatibleDC(nullptr);
  w32::HBITMAP bitmap = w32::CreateCompatibleBitmap(memory, w, h);
  void* block = nullptr;
  if (memory != nullptr && bitmap != nullptr) {
    w32::HGDIOBJ previous = w32::SelectObject(memory, bitmap);
    if (vgr::TImage* picture = w32::GetSelectedBitmapImage(memory)) {
      // The picture of the chart, without the selection handles.
      const std::uint8_t shown = handlesShown;
      handlesShown = 0;
      Render(picture, 0, 0);
      handlesShown = shown;
    }
    // GetDIBits requires that the bitmap is not selected into a device context, so the previous
    // one is put back first. Deleting the bitmap later needs this too.
    w32::SelectObject(memory, previous);
    // Rounds the bits of a row up to whole 32-bit units: 101 pixels of 24 bits are 2424 bits,
    // which makes 76 units or 304 bytes for 303 bytes of pixels.
    const std::uint32_t row = ((static_cast<std::uint32_t>(w) * bits + 31) / 32) * 4;
    const std::uint32_t palette = PaletteBytes(bits);
    const std::size_t size = kInfoHeaderSize + palette + std::size_t{row} * static_cast<std::uint32_t>(h);
    rtbase::StorageAllocate(block, size);
    // The header fields not set below stay zero, which an uncompressed bitmap allows for its image
    // size and colour counts.
    std::memset(block, 0, size);
    auto* info = static_cast<w32::BITMAPINFO*>(block);
    w32::BITMAPINFOHEADER& head = info->bmiHeader;
    head.biSize = kInfoHeaderSize;
    head.biWidth = w;
    // A positive height means the rows are stored from the bottom up.
    head.biHeight = h;
    head.biPlanes = 1;
    head.biBitCount = static_cast<std::uint16_t>(bits);
    head.biCompression = w32::BI_RGB;
    auto* pixels = static_cast<std::uint8_t*>(block) + kInfoHeaderSize + palette;
    // The result is the number of rows copied; anything other than the full height counts as a
    // failure, and the block is freed.
    if (w32::GetDIBits(nullptr, bitmap, 0, static_cast<std::uint32_t>(h), pixels, info, w32::DIB_RGB_COLORS) !=
        h) {
      rtbase::StorageFree(block);
    }
  }
  if (bitmap != nullptr) w32::DeleteObject(bitmap);
  if (memory != nullptr) w32::DeleteDC(memory);
  if (block != nullptr) {
    // The image view is a child of the graph only while it handles the two commands; Forget takes
    // it out again before DoneDataView.
    RegisterFirst(image);
    // The image view takes the block over as its picture and frees it.
    vcore::TEvent open;
    open.Kind = vcore::evCommand;
    open.Code = kOpenBitmap;
    open.Data = block;
    // The picture has to be opened first, as the save command that follows works on what the view
    // holds.
    image->ReceiveEvent(&open);
    vcore::TEvent save;
    save.Kind = vcore::evCommand;
    save.Code = cmSaveAsImage;
    image->ReceiveEvent(&save);
    Forget(image);
  }
  vdata::DoneDataView(image);
}

}  // namespace dv_chart
