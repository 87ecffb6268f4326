// The graph view's lifecycle and DataView contract: construction, Init and
// the defaults, layout (NewRect with zoom), attaching a data source
// (SetGraph, SetGraphArea), the saved and editable states under the
// read-only setting, the document ids, clearing and copying, the child
// views, and the library's entry points.
#include "dv_chart/dv_chart.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <string>

#include "dv_chart/dv_chart_.h"
#include "dv_grid/fonts.h"
#include "dv_grid/styles.h"
#include "rtbase/path.h"
#include "rtbase/storage.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vmenu.h"
#include "w32/clipboard.h"
#include "w32/module.h"

namespace dv_chart {

namespace {

constexpr char kLibraryName[] = "dv_chart.dll";
constexpr char kReadOnlySection[] = "qk_setup";
constexpr char kReadOnlyKey[] = "dv_read_only";
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGrey = 0xBFBFBF;
constexpr std::uint32_t kDarkGrey = 0x7F7F7F;
constexpr std::uint32_t kTextJustify = 18;
constexpr std::int32_t kNewTitleXY = 10;
// The percentage at which the plot is exactly as large as the sheet; a smaller zoom percentage
// gives a larger plot to scroll over.
constexpr std::int32_t kFullZoom = 100;
// Highest index of the title text, not its length, so buffers are declared one larger and hold 81
// characters.
constexpr std::uint32_t kTitleBufferHigh = 80;

// Counts the calls of Init_, so that only the first one runs the set-up.
std::int32_t initCount = 0;

// high is the highest index of the caller's buffer. A null or too short buffer is left untouched,
// and a longer one also gets a terminating zero straight after the id.
void WriteId(std::uint32_t high, char* id, const vdata::TStr3_& value) {
  if (id == nullptr || high < vdata::kIdHigh) return;
  std::memcpy(id, value.data(), value.size());
  if (high > vdata::kIdHigh) id[vdata::kIdHigh + 1] = '\0';
}

// A buffer longer than the id must hold a zero right behind it, so a longer text that merely
// starts with the graph id is refused.
bool IsGraphId(std::uint32_t high, const char* id) {
  if (id == nullptr || high < vdata::kIdHigh) return false;
  if (std::memcmp(id, kGraphId.data(), kGraphId.size()) != 0) return false;
  return high == vdata::kIdHigh || id[vdata::kIdHigh + 1] == '\0';
}

// The next id of a walk over the one type the view opens and saves.
void NextId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  // The walk has two steps: NilId gives kGraphId, and whatever else comes in gives NilId, which
  // ends it. A caller starts with NilId and calls until NilId comes back.
  if (id == nullptr || high < vdata::kIdHigh) return;
  vdata::TStr3_ current;
  std::memcpy(current.data(), id, current.size());
  WriteId(high, id, current == vdata::NilId ? kGraphId : vdata::NilId);
  // A descHigh of 0xFFFFFFFF is -1 as an unsigned number, an array without elements, so not even
  // the terminating zero may be written then.
  if (desc != nullptr && descHigh != 0xFFFFFFFFu) desc[0] = '\0';
}

}  // namespace

// --- Child views ---------------------------------------------------------------------------------------

void CSheet::Init(const vcore::TRect& rect, CGraphView* g) {
  graph = g;
  view::CView::Init(rect);
  messageFont = -1;
}

// --- Construction and layout -------------------------------------------------------------------------

CGraphView::CGraphView() {
  // Windows returns the same number for the same format name in every process of a session, so
  // separate instances agree on the clipboard format.
  clipboardFormat = w32::RegisterClipboardFormatA(dv_chart_::idGraphClipboard);
  dataMax = std::numeric_limits<double>::max();
  // Negating the maximum gives the lowest double; numeric_limits<double>::min() would be the
  // smallest positive normal value instead.
  dataMin = -dataMax;
  for (std::uint32_t& c : userColors) c = kWhite;
}

// Buffers already freed by Done are null by now, so this call frees nothing twice.
CGraphView::~CGraphView() { FreeBuffers(); }

// Sets the view to an empty graph. The order matters: the base Init comes before the layout, which
// reads Rect, and InitGraph comes before the margins are read from borderPar.
void CGraphView::Init() {
  options = 0;
  data = nullptr;
  fontList = nullptr;
  vdata::CDataView::Init(kInitialRect);
  // A context of the view's own, from the stock text context.
  if (PGContext == nullptr || (PGContext->Flags & vgr::gcOwned) == 0) {
    // The colours and the write mode below are changed in a context owned by this view, so other
    // users of the stock text context don't see them change.
    vgr::TGContext* gc = MakeOwnContext(view::gckText);
    gc->PaperColor = kGrey;
    gc->PaperFColor = kDarkGrey;
    gc->Pattern = vgr::GetStockPattern(vgr::spSolid);
    gc->TShadow = kGrey;
    gc->BShadow = kDarkGrey;
    gc->TextJustify = kTextJustify;
    gc->TextColor = kWhite;
    gc->InkColor = kWhite;
    // In xor mode, drawing the same thing a second time at the same place restores the pixels, so
    // a mark can be removed without repainting what lies under it.
    gc->WriteMode = vgr::wmXor;
  }
  InitGraph();
  BuildContextMenu();
  seriesCount = 0;
  for (std::uint32_t k = 0; k < gr_dlg::kMaxSeries; ++k) series[k] = gr_dlg::DefaultSerie(k);
  hScroll = vScroll = 0;
  sheetPar.fcolor = 0;
  sheetPar.color = kWhite;
  std::memset(sheetPar.pattern, 0, sizeof sheetPar.pattern);
  for (std::uint32_t& c : userColors) c = kWhite;
  const std::int32_t m[4] = {borderPar.margins[0], borderPar.margins[1], borderPar.margins[2], borderPar.margins[3]};
  // The margins are ordered left, right, top, bottom. With margins 60, 20, 30, 40 in a view of 400
  // by 300, the sheet is at 60, 30 and measures 320 by 230.
  sheetPar.rect = {m[0], m[2], Rect.w - m[0] - m[1], Rect.h - m[2] - m[3]};
  graphPar.title.rect.x = m[0];
  graphPar.title.rect.y = kChartTitleY;
  graphPar.axisX.title.rect.x = m[0];
  graphPar.axisX.title.rect.y = Rect.h - m[3] + kAxisXTitleGap;
  graphPar.axisY.title.rect.x = kAxisYTitleX;
  graphPar.axisY.title.rect.y = m[2];
  Saved = true;
  legendView = nullptr;
  titleView = axisXTitleView = axisYTitleView = nullptr;
  // Buffers from an earlier Init are returned before the pointers are overwritten below; null
  // pointers are skipped.
  FreeBuffers();
  rtbase::StorageAllocate(seriesSum, kSumBufferBytes);
  rtbase::StorageAllocate(categoryValues, kPairBufferBytes);
  rtbase::StorageAllocate(pairBuffer2, kPairBufferBytes);
  rtbase::StorageAllocate(sumBuffer1, kSumBufferBytes);
  rtbase::StorageAllocate(sumBuffer2, kSumBufferBytes);
  // The buffers are zeroed by hand over the same byte counts as they were allocated with, so the
  // first calculation doesn't start from leftover memory.
  std::memset(seriesSum, 0, kSumBufferBytes);
  std::memset(categoryValues, 0, kPairBufferBytes);
  std::memset(pairBuffer2, 0, kPairBufferBytes);
  std::memset(sumBuffer1, 0, kSumBufferBytes);
  std::memset(sumBuffer2, 0, kSumBufferBytes);
  Caption = dv_chart_::_DataViewName;
  sheet = new CSheet;
  sheet->Init(sheetPar.rect, this);
  Register(sheet);
  axisYDescript = new CDescriptView;
  axisYDescript->Init(sheetPar.rect, this, gr_dlg::kSidesY, true);
  RegisterFirst(axisYDescript);
  axisXDescript = new CDescriptView;
  axisXDescript->Init(sheetPar.rect, this, gr_dlg::kSidesX, false);
  RegisterFirst(axisXDescript);
  // This has to follow the reset of options at the top, which would otherwise wipe the read-only
  // bit again.
  ApplyReadOnlySetting();
}

// Replaces both records as a whole, including the title rectangles. Init and Clear therefore work
// out the sheet and title positions again afterwards.
void CGraphView::InitGraph() {
  graphPar = gr_dlg::DefaultGraphPar();
  borderPar = gr_dlg::DefaultBorderPar();
}

// Each size must match the one used for the allocation in Init. Setting the pointers to null at
// the end lets Init, Done and the destructor all call this in turn.
void CGraphView::FreeBuffers() {
  if (seriesSum) rtbase::StorageDeallocate(seriesSum, kSumBufferBytes);
  if (categoryValues) rtbase::StorageDeallocate(categoryValues, kPairBufferBytes);
  if (pairBuffer2) rtbase::StorageDeallocate(pairBuffer2, kPairBufferBytes);
  if (sumBuffer1) rtbase::StorageDeallocate(sumBuffer1, kSumBufferBytes);
  if (sumBuffer2) rtbase::StorageDeallocate(sumBuffer2, kSumBufferBytes);
  seriesSum = sumBuffer1 = sumBuffer2 = nullptr;
  categoryValues = pairBuffer2 = nullptr;
}

// The data source is only forgotten, as the view doesn't own it. The children go before the base
// class ends the view they are registered with.
void CGraphView::Done() {
  data = nullptr;
  FreeBuffers();
  // The children are the view's own: ended and deleted with it.
  RemoveChild(legendView);
  RemoveChild(titleView);
  RemoveChild(axisXTitleView);
  RemoveChild(axisYTitleView);
  RemoveChild(axisXDescript);
  RemoveChild(axisYDescript);
  RemoveChild(sheet);
  vdata::CDataView::Done();
}

void CGraphView::NewRect(const vcore::TRect& rect) {
  // The differences are taken before the base NewRect runs, since they need the old size in Rect.
  // The sheet grows by them, so its margins stay the same width.
  const std::int32_t dw = rect.w - Rect.w;
  const std::int32_t dh = rect.h - Rect.h;
  sheetPar.rect.w += dw;
  sheetPar.rect.h += dh;
  vdata::CDataView::NewRect(rect);
  if (legendView != nullptr) {
    // The legend moves with the right edge and keeps its size and height on the view. The x axis
    // title below follows both the right and the bottom edge.
    vcore::TRect r = legendView->Rect;
    r.x += dw;
    legendView->NewRect(r);
  }
  if (axisXTitleView != nullptr) {
    vcore::TRect r = axisXTitleView->Rect;
    r.x += dw;
    r.y += dh;
    axisXTitleView->NewRect(r);
  }
  // A zoom of zero would divide by zero below, so it is turned into full zoom, and stays so in the
  // record.
  if (graphPar.axisX.zoomPercent == 0) graphPar.axisX.zoomPercent = kFullZoom;
  if (graphPar.axisY.zoomPercent == 0) graphPar.axisY.zoomPercent = kFullZoom;
  // Keeps the sheet's x plus the plot width within 32 bits, so the right edge of the plot can be
  // calculated without overflow.
  const std::int64_t widthLimit = std::int64_t{0x7FFFFFFF} - sheetPar.rect.x;
  // The product is formed in 64 bits, as a width times 100 can exceed 32. A sheet 300 wide gives a
  // plot of 300 at 100 percent, 600 at 50 percent and 150 at 200 percent.
  std::int64_t pw = std::int64_t{sheetPar.rect.w} * kFullZoom / graphPar.axisX.zoomPercent;
  if (pw > widthLimit) pw = widthLimit;
  std::int64_t ph = std::int64_t{sheetPar.rect.h} * kFullZoom / graphPar.axisY.zoomPercent;
  if (ph > 0x7FFFFFFF) ph = 0x7FFFFFFF;
  sheetPar.plotWidth = static_cast<std::int32_t>(pw < INT32_MIN ? INT32_MIN : pw);
  sheetPar.plotHeight = static_cast<std::int32_t>(ph < INT32_MIN ? INT32_MIN : ph);
  hScroll = 0;
  // The vertical offset starts at the part of the plot that doesn't fit. A sheet 200 high at 50
  // percent has a plot of 400 and starts at 200; at full zoom it starts at 0.
  vScroll = static_cast<std::int32_t>(std::int64_t{sheetPar.plotHeight} - sheetPar.rect.h);
  if (sheet != nullptr) sheet->NewRect(sheetPar.rect);
  if (axisYDescript != nullptr) axisYDescript->NewRect(sheetPar.rect);
  if (axisXDescript != nullptr) axisXDescript->NewRect(sheetPar.rect);
  // The handles of a selected part follow it: those at the old place are
  // taken off the screen and made again round the part's new rectangle.
  vcore::TRect part;
  if (selectedPart != ptNone && PartRect(selectedPart, part)) {
    PaintViewPoints();
    MakePoints(part);
  }
}

void CGraphView::LoadModule() {
  // The library is loaded only while Module is null, so repeated calls don't raise its load count.
  if (Module == nullptr) Module = w32::LoadLibraryA(kLibraryName);
}

vdata::TStr3_ CGraphView::GetDataId() { return kGraphId; }

// --- Read-only, saved, editable -------------------------------------------------------------------------

bool CGraphView::ReadOnlySetting() {
  std::string value;
  // Without the key in the ini file the view stays editable.
  if (!vcore::IniBase.Get(kReadOnlySection, kReadOnlyKey, value)) return false;
  // Blanks and tabs are dropped and case is ignored, so " True " counts as set while "yes" does
  // not. The cast to unsigned char is needed because toupper is undefined for negative char
  // values.
  std::string upper;
  for (char c : value)
    if (c != ' ' && c != '\t') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "1" || upper == "TRUE";
}

// Only switches the restriction on; it never lifts it. Init and Clear get rid of an old one by
// zeroing options before they call this.
void CGraphView::ApplyReadOnlySetting() {
  if (!ReadOnlySetting()) return;
  options |= kReadOnly;
  SetEditable(false);
}

// A read-only view always counts as saved, so it never reports a change. Otherwise the owner is
// notified on each call with false, even if the view was unsaved already.
void CGraphView::SetSaved(bool saved) {
  if (options & kReadOnly) saved = true;
  vdata::CDataView::SetSaved(saved);
  if (!saved && Owner != nullptr) Owner->MakeEvent(kEventNotify, kCmDocumentChanged, 0, 0, this);
}

// With the read-only bit set, a request to make the view editable is turned into its opposite, so
// callers needn't test the option.
void CGraphView::SetEditable(bool editable) {
  if (options & kReadOnly) editable = false;
  vdata::CDataView::SetEditable(editable);
}

// --- Document ids ----------------------------------------------------------------------------------------

bool CGraphView::AbleOpen(std::uint32_t high, const char* id) { return IsGraphId(high, id); }
bool CGraphView::AbleSave(std::uint32_t high, const char* id) { return IsGraphId(high, id); }

void CGraphView::GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  NextId(high, id, descHigh, desc);
}

void CGraphView::GetSaveId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) {
  NextId(high, id, descHigh, desc);
}

// The size grows linearly with the series: three of them add three times kDocSerieSize to the
// fixed part and the papers.
std::uint32_t CGraphView::DocSize() {
  const std::uint32_t n = seriesCount > 0 ? seriesCount : 0;
  return kDocSizeFixed + kDocPapers * sw_dlg::PaperSize() + kDocSerieSize * n;
}

void CGraphView::CreateTitle() {
  char dir[vdata::kFileNameHigh + 1] = {};
  char name[kTitleBufferHigh + 1] = {};
  rtbase::PathSplitName(vdata::kFileNameHigh, FileName, vdata::kFileNameHigh, dir, kTitleBufferHigh, name);
  std::string title = std::string(dv_chart_::_DataViewName) + " - " + name;
  // The limit covers the whole caption, so the view name and the dash leave less room for the file
  // name, whose end is cut off.
  if (title.size() > kTitleBufferHigh + 1) title.resize(kTitleBufferHigh + 1);
  SetWinTitle(title.c_str());
}

// --- Attaching a data source ------------------------------------------------------------------------

void CGraphView::ForEachFont(void (gr_dta::CFontList::*op)(std::uint32_t)) {
  // Applies op once for each font field. Two fields with the same font number count twice, so
  // taking and giving back balance only if the font numbers and fontList are unchanged in between.
  if (fontList == nullptr) return;
  const gr_dlg::TGraph& g = graphPar;
  for (std::uint32_t f : {g.title.font, g.axisY.title.font, g.axisX.title.font, g.legend.title.font, g.axisY.font,
                          g.axisX.font, g.legend.font})
    (fontList->*op)(f);
}

// fontsHeld_ makes the call repeatable: the references are taken once, however often this runs
// before GiveBackFonts.
void CGraphView::TakeFonts() {
  if (fontsHeld_ || fontList == nullptr) return;
  ForEachFont(&gr_dta::CFontList::IncFont);
  fontsHeld_ = true;
}

// Must run while fontList and the fonts in graphPar are still those that TakeFonts saw, thus
// before either is replaced.
void CGraphView::GiveBackFonts() {
  if (!fontsHeld_) return;
  ForEachFont(&gr_dta::CFontList::DecFont);
  fontsHeld_ = false;
}

CTitleView* CGraphView::MakeTitleView(const vcore::TRect& rect, gr_dlg::TTitle& record, bool axisTitle, bool pieMark) {
  auto* v = new CTitleView;
  // Both flags are set before Init, so they already hold while the view initialises. The view is
  // given the address of the record, so the record must be one that outlives it, such as a member
  // of graphPar.
  v->axisTitle = axisTitle ? 1 : 0;
  v->pieMark = pieMark ? 1 : 0;
  v->Init(rect, &record, this);
  RegisterFirst(v);
  return v;
}

void CGraphView::PlaceTitleViews() {
  struct TPlace {
    gr_dlg::TTitle& record;
    CTitleView*& view;
    std::uint32_t placement;
    bool pieMark;
    bool axisTitle;
  };
  TPlace places[] = {
      {graphPar.axisX.title, axisXTitleView, tpRight | tpBottom, false, true},
      {graphPar.axisY.title, axisYTitleView, 0, true, true},
      {graphPar.title, titleView, tpCentre, true, false},
  };
  for (TPlace& p : places) {
    // Titles that aren't shown are skipped. One that already has a view keeps its place and is
    // just invalidated; only a new one is positioned.
    if (!p.record.shown) continue;
    if (p.view == nullptr) {
      p.record.rect = {kNewTitleXY, kNewTitleXY, 0, 0};
      p.view = MakeTitleView(p.record.rect, p.record, p.axisTitle, p.pieMark);
      // The record was passed with zero size, so the real width and height are read back from the
      // view. In a chart 400 wide, a centred title of 100 lands at x 150. Without placement flags
      // it stays at 10, 10.
      vcore::TRect r = p.view->Rect;
      if (p.placement & tpRight) r.x = Rect.w - r.w - kTitleEdge;
      else if (p.placement & tpCentre) r.x = (Rect.w - r.w) / 2;
      if (p.placement & tpBottom) r.y = Rect.h - r.h - kTitleEdge;
      p.view->NewRect(r);
      p.view->Show();
    } else {
      p.view->InvalidateView();
    }
    // The record gets the final rectangle, so it agrees with the view for later layout and
    // storing.
    p.record.rect = gr_dlg::RectOf(p.view->Rect);
  }
}

void CGraphView::SetGraph(gr_dta::CAbstractData* source, std::int32_t layer, std::int32_t firstRow,
                          std::int32_t firstColumn, std::int32_t lastRow, std::int32_t lastColumn) {
  // The references held on the earlier list go back before new ones are taken.
  GiveBackFonts();
  data = source;
  fontList = source != nullptr ? source->fontList : nullptr;
  graphPar.layer = static_cast<std::uint32_t>(layer);
  // The range is stored column before row, first corner before last, whereas the parameters come
  // row first.
  graphPar.dataRange[0] = firstColumn;
  graphPar.dataRange[1] = firstRow;
  graphPar.dataRange[2] = lastColumn;
  graphPar.dataRange[3] = lastRow;
  // An attached graph is the table's: it opens no file of its own.
  if (Menu != nullptr) Menu->Disable(vdata::cmFileOpen);
  // The value range is derived first, because DataEmpty tests it. The fonts are taken last, from
  // the new list.
  SetGraphArea();
  SetDataExtremes();
  PlaceTitleViews();
  TakeFonts();
}

void CGraphView::ResizeGraph(std::int32_t firstRow, std::int32_t firstColumn, std::int32_t lastRow,
                             std::int32_t lastColumn) {
  graphPar.dataRange[0] = firstColumn;
  graphPar.dataRange[1] = firstRow;
  graphPar.dataRange[2] = lastColumn;
  graphPar.dataRange[3] = lastRow;
  DisplayUpdate();
}

void CGraphView::SetGraphArea() {
  std::int32_t v[4];
  std::memcpy(v, graphPar.dataRange, sizeof v);
  // Along the series: the category line; across them: the names; and 64 series.
  const bool columns = graphPar.seriesInColumns == 1;
  std::int32_t& firstAlong = columns ? v[0] : v[1];
  const std::int32_t lastAlong = columns ? v[2] : v[3];
  std::int32_t& firstAcross = columns ? v[1] : v[0];
  const std::int32_t lastAcross = columns ? v[3] : v[2];
  std::int32_t& lastSeries = columns ? v[2] : v[3];
  // The category line is left out of the values, but only if another line remains, so a range of a
  // single line isn't emptied. The names are treated alike.
  if (graphPar.noCategories == 0 && lastAlong > firstAlong) ++firstAlong;
  if (graphPar.seriesNames == 1 && lastAcross > firstAcross) ++firstAcross;
  // With series in columns, columns 0 to 99, rows 0 to 10, categories and names, the first column
  // and row become 1. As 99 - 1 exceeds 63, the last column becomes 64. The 64-bit subtraction
  // can't overflow.
  if (std::int64_t{lastSeries} - firstAlong > std::int64_t{gr_dlg::kMaxSeries} - 1)
    lastSeries = firstAlong + static_cast<std::int32_t>(gr_dlg::kMaxSeries) - 1;
  std::memcpy(graphPar.valueRange, v, sizeof v);
}

bool CGraphView::DataEmpty() {
  const gr_dlg::TGraph& g = graphPar;
  // A missing source or a reversed range counts as empty, and the source isn't touched then.
  if (data == nullptr || g.valueRange[2] < g.valueRange[0] || g.valueRange[3] < g.valueRange[1]) return true;
  // The source has one current layer, so it is moved to the graph's layer for the question and
  // then put back for its other users.
  const std::int32_t noted = data->GetActualLayer();
  data->SeekLayer(static_cast<std::int32_t>(graphPar.layer));
  const bool empty = data->DataEmpty();
  data->SeekLayer(noted);
  return empty;
}

void CGraphView::DisplayUpdate() {
  // Without data nothing is recalculated or painted, so callers such as Clear may call this at any
  // time.
  if (DataEmpty()) return;
  SetDataExtremes();
  InvalidateView();
  Paint();
}

// --- Child views of the records ---------------------------------------------------------------------------

void CGraphView::RebuildPartViews() {
  // Each part view is dropped and made again from its record, so the records decide which exist
  // and where. StoreViewRects goes the other way and has to run before moved views can be remade
  // in place.
  RemoveChild(legendView);
  if (graphPar.legend.shown) {
    legendView = new CLegenda;
    legendView->Init(graphPar.legend.rect, this);
    RegisterFirst(legendView);
  }
  RemoveChild(titleView);
  if (graphPar.title.shown) titleView = MakeTitleView(graphPar.title.rect, graphPar.title, false, false);
  RemoveChild(axisXTitleView);
  if (graphPar.axisX.title.shown)
    axisXTitleView = MakeTitleView(graphPar.axisX.title.rect, graphPar.axisX.title, true, true);
  RemoveChild(axisYTitleView);
  if (graphPar.axisY.title.shown)
    axisYTitleView = MakeTitleView(graphPar.axisY.title.rect, graphPar.axisY.title, true, true);
}

void CGraphView::StoreViewRects() {
  if (titleView != nullptr) graphPar.title.rect = gr_dlg::RectOf(titleView->Rect);
  if (axisXTitleView != nullptr) graphPar.axisX.title.rect = gr_dlg::RectOf(axisXTitleView->Rect);
  if (axisYTitleView != nullptr) graphPar.axisY.title.rect = gr_dlg::RectOf(axisYTitleView->Rect);
  if (legendView != nullptr) graphPar.legend.rect = gr_dlg::RectOf(legendView->Rect);
}

// --- Clearing and copying ---------------------------------------------------------------------------------

void CGraphView::Clear() {
  // The fonts go back first, as this needs both fontList and the font numbers in graphPar, and
  // both are reset below.
  GiveBackFonts();
  ClearPoints();
  options = 0;
  selectedPart = 0;
  // The source is the attaching table's: forgotten, never released here.
  if (!DataEmpty()) {
    data = nullptr;
    fontList = nullptr;
  }
  RemoveChild(legendView);
  RemoveChild(titleView);
  RemoveChild(axisXTitleView);
  RemoveChild(axisYTitleView);
  InitGraph();
  const std::int32_t m[4] = {borderPar.margins[0], borderPar.margins[1], borderPar.margins[2], borderPar.margins[3]};
  sheetPar.rect = {m[0], m[2], Rect.w - m[0] - m[1], Rect.h - m[2] - m[3]};
  graphPar.title.rect.x = m[0];
  graphPar.title.rect.y = kChartTitleY;
  graphPar.axisX.title.rect.x = m[0];
  graphPar.axisX.title.rect.y = Rect.h - kClearedAxisXTitleUp;
  graphPar.axisY.title.rect.x = kAxisYTitleX;
  graphPar.axisY.title.rect.y = m[2];
  SetSaved(true);
  DisplayUpdate();
  // Zeroing options above also cleared the read-only bit, so the setting is read and applied
  // again.
  ApplyReadOnlySetting();
  for (std::uint32_t& c : userColors) c = kWhite;
  MenuItems();
  ToolItems();
}

void CGraphView::CopyData(vdata::CDataView* sourceView) {
  auto* source = dynamic_cast<CGraphView*>(sourceView);
  // The cast gives null for a null pointer or another kind of view. Copying a view onto itself is
  // refused because Clear would destroy the settings before they are read.
  if (source == nullptr || source == this) return;
  const vcore::TRect own = Rect;
  Clear();
  graphPar = source->graphPar;
  sheetPar = source->sheetPar;
  borderPar = source->borderPar;
  std::memcpy(series, source->series, sizeof series);
  if (graphPar.legend.shown && source->legendView != nullptr) {
    legendView = new CLegenda;
    legendView->Init(source->legendView->Rect, this);
    RegisterFirst(legendView);
  }
  if (axisYDescript && source->axisYDescript) {
    axisYDescript->vertical = source->axisYDescript->vertical;
    axisYDescript->sides = source->axisYDescript->sides;
  }
  if (axisXDescript && source->axisXDescript) {
    axisXDescript->vertical = source->axisXDescript->vertical;
    axisXDescript->sides = source->axisXDescript->sides;
  }
  struct TPair {
    gr_dlg::TTitle& record;
    CTitleView*& own;
    CTitleView* theirs;
  };
  TPair pairs[] = {{graphPar.title, titleView, source->titleView},
                   {graphPar.axisX.title, axisXTitleView, source->axisXTitleView},
                   {graphPar.axisY.title, axisYTitleView, source->axisYTitleView}};
  for (TPair& p : pairs) {
    RemoveChild(p.own);
    // The place comes from the source's live view, which may have moved since its record was
    // written, while the new view is tied to this view's own record.
    if (p.record.shown && p.theirs != nullptr)
      p.own = MakeTitleView(p.theirs->Rect, p.record, p.theirs->axisTitle, p.theirs->pieMark);
  }
  SetGraphArea();
  // The copied layout fits the source's size, so Rect takes that size first and NewRect then
  // applies the difference. From a source 400 wide with a sheet of 320, a view 600 wide gets a
  // sheet of 520 and its legend moves 200 to the right.
  Rect.w = source->Rect.w;
  Rect.h = source->Rect.h;
  NewRect(own);
  if (!DataEmpty()) {
    SetDataExtremes();
    InvalidateView();
    Paint();
  }
  for (view::CView* v : {static_cast<view::CView*>(legendView), static_cast<view::CView*>(titleView),
                         static_cast<view::CView*>(axisXTitleView), static_cast<view::CView*>(axisYTitleView)})
    if (v != nullptr) v->Show();
  MenuItems();
  ToolItems();
}

vdata::CDataView* CGraphView::Copy() {
  auto* copy = new CGraphView;
  copy->Init();
  // Giving the copy this view's size beforehand makes the size difference in CopyData zero, so the
  // layout is taken over unchanged. The copy has no data source until SetGraph attaches one.
  copy->NewRect(Rect);
  copy->CopyData(this);
  return copy;
}

// --- Entry points ---------------------------------------------------------------------------------------

vdata::CDataView* InitDataView() {
  auto* v = new CGraphView;
  v->Init();
  return v;
}

void ScanDataId(vdata::TStr3_& id) { id = kGraphId; }

void ScanOpenId(std::uint32_t high, char* id) {
  if (id == nullptr || high < vdata::kIdHigh) return;
  std::memcpy(id, vdata::NilId.data(), vdata::NilId.size());
}

void ScanPrependId(vdata::TStr3_& id) { id = vdata::NilId; }

std::uint32_t Version() { return vdata::kDataViewVersion; }

void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon) {
  if (name != nullptr) {
    std::size_t n = std::strlen(dv_chart_::_DataViewName);
    // high is the highest index, so the buffer needs high + 1 bytes. With high 4, four characters
    // are copied and the zero goes to index 4.
    if (n > high) n = high;
    std::memcpy(name, dv_chart_::_DataViewName, n);
    name[n] = '\0';
  }
  // The icons are initialised before the table is read, so the result doesn't depend on _INIT_DLL
  // having run.
  dv_chart_::InitIcons();
  icon = dv_chart_::Picons[dv_chart_::riDataView - dv_chart_::riDataView];
}

void _INIT_DLL() { dv_chart_::InitIcons(); }
void _DONE_DLL() { dv_chart_::DoneIcons(); }

void Init_() {
  // Later calls only raise the count. The first one initialises the libraries used here before the
  // module's own part.
  if (initCount++ != 0) return;
  view::Init_();
  vgr::Init_();
  vdata::Init_();
  gr_dlg::Init_();
  dv_chart_::Init_();
}

}  // namespace dv_chart

QK_DATAVIEW_EXPORTS(dv_chart)
