// The graph's settings sheets (chart, the two axes, legend) and the
// built-in settings runner: which dialog or sheet each settings request
// opens, on which copies, and what OK takes over into the view.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "dv_chart/dv_chart_.h"
#include "dv_chart/sheets.h"
#include "qk/cp1250.h"
#include "rtbase/storage.h"
#include "utilkit/rect.h"
#include "views/vgr.h"
#include "views/vwin.h"

namespace dv_chart {

namespace {

constexpr std::uint32_t kTabFlags = 0x4002;
// Size in bytes of the user colour array. The copies between a caller's colours and a working
// block use this one length, so both sides must hold gr_dlg::kUserColors entries.
constexpr std::uint32_t kColorBytes = gr_dlg::kUserColors * sizeof(std::uint32_t);
// Smallest sheet sizes before display scaling. Begin takes the larger of these and the requested
// rectangle, and scales afterwards.
constexpr std::int32_t kGraphTabW = 540, kGraphTabH = 285;
constexpr std::int32_t kAxisTabW = 470, kAxisTabWideW = 540, kAxisYTabW = 550, kAxisTabH = 285;
constexpr std::int32_t kLegendTabW = 485, kLegendTabH = 235;
constexpr std::uint32_t kDialogStyle = 0xB03;
constexpr std::uint32_t kCaptionHigh = 79;
const char* const kTitlePage = "Titulek";
const char* const kDescriptPage = "Popiska";
const char* const kSheetPage = "Kreslicí plocha"_cz;
const char* const kSeriesPage = "Série"_cz;

bool HorizontalType(std::uint32_t type) { return gr_dlg::IsHorizontalGraph(static_cast<std::int32_t>(type)); }

// Gathers the view's series records and their count into one table. The count is cut to
// kMaxSeries, while the whole array is copied, so records past the count travel along too.
gr_dlg::TSeriesTable SeriesOf(const CGraphView& v) {
  gr_dlg::TSeriesTable t{};
  t.count = std::min(v.seriesCount, gr_dlg::kMaxSeries);
  std::copy(std::begin(v.series), std::end(v.series), t.series);
  return t;
}

// The way back from SeriesOf, called once a dialog has ended with OK. The count is limited again,
// because the dialog may have changed the table and the view's array holds no more than
// kMaxSeries.
void TakeSeries(CGraphView& v, const gr_dlg::TSeriesTable& t) {
  const std::uint32_t count = t.count;
  v.seriesCount = std::min(count, gr_dlg::kMaxSeries);
  std::copy(std::begin(t.series), std::end(t.series), v.series);
}

}  // namespace

// --- Grids ----------------------------------------------------------------------------------------

namespace {

// The style lands in the member that GridsToGraph reads back as second, so the order of the braces
// matters here.
sw_dlg::TGrid GridOf(std::uint32_t color, std::uint32_t style, std::uint8_t shown) { return {color, style, shown}; }

}  // namespace

// Horizontal lines belong to the vertical axis and vertical lines to the horizontal one, so
// grMajorH comes from axisY and grMajorV from axisX. Major lines use the axis's line fields, minor
// ones its grid fields. GridsToGraph must stay the exact inverse.
void GridsOfGraph(const gr_dlg::TGraph& g, sw_dlg::TGrid (&grids)[kGrids]) {
  grids[grMajorH] = GridOf(g.axisY.lineColor, g.axisY.lineStyle, g.axisY.lineShown);
  grids[grMajorV] = GridOf(g.axisX.lineColor, g.axisX.lineStyle, g.axisX.lineShown);
  grids[grMinorH] = GridOf(g.axisY.gridColor, g.axisY.gridStyle, g.axisY.gridShown);
  grids[grMinorV] = GridOf(g.axisX.gridColor, g.axisX.gridStyle, g.axisX.gridShown);
}

// Writes back the colour, style and shown flag of the four grids and leaves the rest of the graph
// record alone. A field added to GridsOfGraph has to be added here as well, or its edit is lost.
void GridsToGraph(const sw_dlg::TGrid (&grids)[kGrids], gr_dlg::TGraph& g) {
  g.axisY.lineColor = grids[grMajorH].color, g.axisY.lineStyle = grids[grMajorH].second;
  g.axisY.lineShown = grids[grMajorH].shown;
  g.axisX.lineColor = grids[grMajorV].color, g.axisX.lineStyle = grids[grMajorV].second;
  g.axisX.lineShown = grids[grMajorV].shown;
  g.axisY.gridColor = grids[grMinorH].color, g.axisY.gridStyle = grids[grMinorH].second;
  g.axisY.gridShown = grids[grMinorH].shown;
  g.axisX.gridColor = grids[grMinorV].color, g.axisX.gridStyle = grids[grMinorV].second;
  g.axisX.gridShown = grids[grMinorV].shown;
}

// Both colours are the same white, so the sheet's pattern rows are carried over but its own
// colours are not.
vgr::TPaper GridPaper(const gr_dlg::TSheetPar& sheet) {
  vgr::TPaper paper;
  paper.Color = paper.FColor = 0xFFFFFF;
  std::memcpy(paper.Pattern.Rows, sheet.pattern, sizeof paper.Pattern.Rows);
  return paper;
}

// --- Working copies ---------------------------------------------------------------------------------

void CGraphRecords::Bind(gr_dlg::TGraph* graph, gr_dlg::TSheetPar* sheet, gr_dlg::TBorderPar* border,
                         gr_dlg::TSeriesTable* series) {
  // Keeps the addresses without copying anything. The four records must outlive this object, and
  // ReadRecords has to run before the copies hold data. Neither ReadRecords nor WriteRecords tests
  // the pointers for null.
  callerGraph = graph;
  callerSheet = sheet;
  callerBorder = border;
  callerSeries = series;
}

// Overwrites the working copies, so edits not yet passed on by WriteRecords are dropped.
void CGraphRecords::ReadRecords() {
  graphPar = *callerGraph;
  sheetPar = *callerSheet;
  borderPar = *callerBorder;
  seriesTable = *callerSeries;
}

void CGraphRecords::WriteRecords() {
  *callerSeries = seriesTable;
  *callerGraph = graphPar;
  *callerSheet = sheetPar;
  *callerBorder = borderPar;
}

// --- The sheets' base ----------------------------------------------------------------------------

void CSettingsTab::Begin(const vcore::TRect& rect, std::int32_t minW, std::int32_t minH, std::uint32_t* caller) {
  // The colours live in their own storage block, built in place here and given back by Done. The
  // pages receive pointers into it, so it has to exist before they are initialised.
  void* block = nullptr;
  rtbase::StorageAllocate(block, sizeof(sw_dlg::TUserColors));
  userColors = new (block) sw_dlg::TUserColors;
  colors = userColors->color;
  // A null caller is allowed: the block then keeps what its constructor gave it, and Reload and
  // SaveAll skip their colour copies by the same test.
  callerColors = caller;
  if (caller != nullptr) std::memcpy(colors, caller, kColorBytes);
  // An empty rectangle asks for the minimum size. With the {0, 0, 0, 0} of RunSettingsDialogs the
  // chart sheet becomes 540 by 285 units, which are scaled to the display after the comparison.
  std::int32_t w = std::max(minW, rect.w), h = std::max(minH, rect.h);
  utilkit::ScaleToDisplay(w, h);
  vtab::CTab::Init({rect.x, rect.y, w, h}, kTabFlags);
}

vcore::TRect CSettingsTab::PageArea() const { return PageRect(); }

// Three lists grow together here: the tabs, pages_ and colourPages_. The order of the calls
// therefore fixes the index by which a page is found later. The page passes into this object's
// ownership, and Done deletes it.
void CSettingsTab::AddPage(const char* title, sw_dlg::COptionPane* page, bool colourEvents) {
  AddTab(title, nullptr, nullptr, page);
  pages_.push_back(page);
  colourPages_.push_back(colourEvents);
}

// An index outside the list, such as a negative one for no selection, gives null instead of
// reading past the vector.
sw_dlg::COptionPane* CSettingsTab::Page(std::int32_t index) const {
  return index >= 0 && static_cast<std::size_t>(index) < pages_.size() ? pages_[static_cast<std::size_t>(index)]
                                                                        : nullptr;
}

// A missing page counts as saved, so an index without a page does not block a tab change or an OK.
bool CSettingsTab::SavePageOf(std::int32_t index) {
  sw_dlg::COptionPane* p = Page(index);
  return p == nullptr || p->SaveChanges();
}

void CSettingsTab::ReInitPage(std::int32_t index) {
  if (sw_dlg::COptionPane* p = Page(index)) p->ReInit();
}

// The page being left is saved before the chosen one is refreshed, because the pages share the
// working copies and the new page must show what the old one just wrote. If saving fails, the
// result is false and the chosen page is not touched.
bool CSettingsTab::CheckTabChange(std::int32_t left, std::int32_t chosen) {
  if (left == chosen) return true;
  if (!SavePage(left)) return false;
  ReInitPage(chosen);
  return true;
}

// The copies are renewed before the pages, which read from them. Every page is refreshed, not just
// the selected one, since the caller's records may have changed in any part.
void CSettingsTab::Reload() {
  ReadCopies();
  if (callerColors != nullptr) std::memcpy(colors, callerColors, kColorBytes);
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(pages_.size()); ++i) ReInitPage(i);
}

// Saving the selected page is enough, because CheckTabChange saved the others when they were left.
// The caller's colours and records are written after that succeeds, so a refused page leaves the
// caller's data as it was.
bool CSettingsTab::SaveAll() {
  if (!SavePage(GetSelected())) return false;
  if (callerColors != nullptr) std::memcpy(callerColors, colors, kColorBytes);
  WriteBack();
  return true;
}

// Settles the fonts the pages took into use: kept after OK, given up otherwise. Pages that are not
// a CDialogPage have no fontUses and are passed over by the cast.
void CSettingsTab::EndFontUses(bool ok) {
  for (sw_dlg::COptionPane* p : pages_)
    if (auto* page = dynamic_cast<gr_dlg::CDialogPage*>(p)) ok ? page->fontUses.Commit() : page->fontUses.Undo();
}

void CSettingsTab::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & (vcore::evCommand | vcore::evBroadcast))) {
    const std::uint32_t code = event->Code;
    // A close request becomes a cancel command: the original event is stopped and a new one made
    // in its place.
    if (code == gr_dlg::cmClose) {
      StopEvent(event);
      MakeEvent(vcore::evCommand, vcore::cmCancel);
    } else if (code == gr_dlg::ncColorChosen || code == gr_dlg::ncPatternChosen) {
      // A chosen colour or pattern concerns the page now in front, and it is passed on if that
      // page was added with colourEvents set. The null test also proves that sel is a valid index
      // for colourPages_. The event is stopped in either case.
      const std::int32_t sel = GetSelected();
      sw_dlg::COptionPane* p = Page(sel);
      if (p != nullptr && colourPages_[static_cast<std::size_t>(sel)]) p->ReceiveEvent(event);
      StopEvent(event);
    } else if (code == sw_dlg::cmPageLeave) {
      // In the settings window the caller's records are the window's own copies, so leaving a
      // sheet hands its edits to the window and not yet to the view.
      SaveAll();
    } else if (code == sw_dlg::cmPageShow) {
      // The counterpart of the leave case: a sheet being shown picks up what the other sheets have
      // written since.
      Reload();
    }
  }
  vtab::CTab::ReceiveEvent(event);
}

// The pages are still needed for the font uses, so those are settled first. The colour block goes
// last, because the pages hold pointers into it until they are deleted.
void CSettingsTab::Done() {
  EndFontUses(false);
  vtab::CTab::Done();
  for (sw_dlg::COptionPane* p : pages_) {
    p->Done();
    delete p;
  }
  pages_.clear();
  void* block = userColors;
  rtbase::StorageFree(block);
  userColors = nullptr;
  // This pointed into the freed block, so it is cleared together with userColors.
  colors = nullptr;
}

// --- Chart sheet --------------------------------------------------------------------------------------

void CGraphTab::Init(const vcore::TRect& rect, gr_dlg::TGraph* graph, gr_dlg::TSheetPar* sheet,
                     gr_dlg::TBorderPar* border, gr_dlg::TSeriesTable* series, std::uint32_t* userColors,
                     CGraphView* v) {
  view = v;
  // The records must be bound and copied before the pages start, as each page is given the address
  // of a working copy.
  Bind(graph, sheet, border, series);
  ReadCopies();
  Begin(rect, kGraphTabW, kGraphTabH, userColors);
  const TSettingsRequest r = v->Request(TSettings::GraphTab);
  auto* chart = new gr_dlg::CGraphPage;
  auto* plot = new gr_dlg::CSheetPage;
  auto* grid = new sw_dlg::CGrid2Pane;
  auto* lines = new gr_dlg::CSeriesPage;
  // The order of these four calls must agree with tabSheet and tabGrid, which ReInitPage and
  // SavePageOf use as indices. The chart page is the one that gets no colour events.
  AddPage(dv_chart_::_GraphSheet, chart, false);
  AddPage(kSheetPage, plot, true);
  AddPage(dv_chart_::_GridTitle, grid, true);
  AddPage(kSeriesPage, lines, true);
  // Measured after the tabs have been added, so the pages are laid out in the area belonging to
  // the finished tab row.
  const vcore::TRect area = PageArea();
  const vcore::TRect page = {0, 0, area.w, area.h};
  chart->Init(page, &graphPar, r.columns, r.rows, r.layers, r.frames);
  plot->Init(page, &sheetPar, &borderPar, gr_dlg::MainLines(graphPar.axisX), gr_dlg::MainLines(graphPar.axisY),
             colors);
  // The grid pane does not edit the graph record but this array of four grids, so it has to be
  // filled before the pane gets the addresses.
  GridsOfGraph(graphPar, grids);
  vcom::CRect gridRect;
  gridRect.Init(0, 0, area.w, area.h);
  // The pane takes the whole colour block, where the other pages take the bare array. The member
  // needs this-> because the parameter has the same name.
  grid->Init(gridRect, GridPaper(sheetPar), &grids[grMajorH], &grids[grMajorV], &grids[grMinorH], &grids[grMinorV],
             this->userColors);
  lines->Init(page, &graphPar, &seriesTable, colors);
  Layout();
  SelectTab(0);
}

// Two pages depend on values derived from graphPar. The plot page is told again which main lines
// are on, through its own ReInit, and the grid array is rebuilt before the grid pane reads it.
// Without this they would show the state from before an edit on another page.
void CGraphTab::ReInitPage(std::int32_t index) {
  if (index == tabSheet) {
    static_cast<gr_dlg::CSheetPage*>(pages_[tabSheet])->ReInit(gr_dlg::MainLines(graphPar.axisX),
                                                                gr_dlg::MainLines(graphPar.axisY));
    return;
  }
  if (index == tabGrid) GridsOfGraph(graphPar, grids);
  CSettingsTab::ReInitPage(index);
}

bool CGraphTab::SavePageOf(std::int32_t index) {
  if (!CSettingsTab::SavePageOf(index)) return false;
  // The pane has saved into grids, so its result is folded into graphPar here. Otherwise WriteBack
  // would pass on the old lines.
  if (index == tabGrid) GridsToGraph(grids, graphPar);
  return true;
}

void CGraphTab::ReadCopies() { ReadRecords(); }
void CGraphTab::WriteBack() { WriteRecords(); }

// --- Axis sheets ----------------------------------------------------------------------------------------

void CAxisTab::Init(const vcore::TRect& rect, gr_dlg::TGraph* graph, const gr_dlg::TSheetPar& sheet,
                    const gr_dlg::TBorderPar& border, std::uint32_t* userColors, CGraphView* v) {
  view = v;
  callerGraph = graph;
  ReadCopies();
  const bool horizontal = HorizontalType(graphPar.chartType);
  // The independent axis needs the wide sheet in a horizontal chart, 540 against 470 units. The
  // dependent axis takes 550 in both cases.
  const std::int32_t minW = independent_ ? (horizontal ? kAxisTabWideW : kAxisTabW) : kAxisYTabW;
  Begin(rect, minW, kAxisTabH, userColors);
  const TSettingsRequest r = v->Request(independent_ ? TSettings::AxisXTab : TSettings::AxisYTab);
  auto* title = new gr_dlg::CTitlePage;
  auto* descript = new gr_dlg::CAxisPage;
  AddPage(kTitlePage, title, true);
  AddPage(kDescriptPage, descript, true);
  const vcore::TRect area = PageArea();
  const vcore::TRect page = {0, 0, area.w, area.h};
  // In a horizontal chart the two axes change places, so the title kind names the other axis and
  // carries tkExchanged. The independent axis of a bar chart gives tkExchanged with tkAxisY, that
  // of a column chart plain tkAxisX.
  std::uint32_t titleKind = 0;
  if (independent_) titleKind = horizontal ? (gr_dlg::tkExchanged | gr_dlg::tkAxisY) : gr_dlg::tkAxisX;
  else titleKind = horizontal ? (gr_dlg::tkExchanged | gr_dlg::tkAxisX) : gr_dlg::tkAxisY;
  title->Init(page, titleKind, &graphPar, r.fonts, colors);
  // The record the description edits: the other one in a horizontal type.
  gr_dlg::TAxis* axis = (independent_ != horizontal) ? &graphPar.axisX : &graphPar.axisY;
  std::uint32_t kinds = independent_ ? gr_dlg::akIndependent : gr_dlg::akDependent;
  if (horizontal) kinds |= gr_dlg::akExchanged;
  if (graphPar.noCategories) kinds |= gr_dlg::akNoCategories;
  // The independent axis is described by the range of x values, the dependent one by the range of
  // the data.
  const double lower = independent_ ? v->xMin : v->dataMin, upper = independent_ ? v->xMax : v->dataMax;
  const bool alongX = independent_ != horizontal;
  // An axis record that runs along x is as long as the plot is wide, the other as long as it is
  // high. The condition must match the choice of the record above.
  const std::int32_t length = alongX ? sheet.rect.w : sheet.rect.h;
  // The label interval belongs to the graph and not to an axis, so its address inside the working
  // copy is passed next to the axis record.
  descript->Init(page, r.fonts, r.numbers, lower, upper, v->stackMin, v->stackMax, length, graphPar.chartType,
                 graphPar.percent != 0, axis, reinterpret_cast<std::uint8_t*>(&graphPar) + offsetof(gr_dlg::TGraph, labelInterval), border, colors, kinds);
  Layout();
  SelectTab(0);
}

void CAxisTab::ReadCopies() { graphPar = *callerGraph; }
// The whole graph record goes back, not just the axis edited. The copy must therefore be fresh
// when editing starts, or it would overwrite changes made elsewhere.
void CAxisTab::WriteBack() { *callerGraph = graphPar; }

// --- Legend sheet -----------------------------------------------------------------------------------------

void CLegendTab::Init(const vcore::TRect& rect, gr_dlg::TGraph* graph, std::uint32_t* userColors, CGraphView* v) {
  view = v;
  callerGraph = graph;
  ReadCopies();
  Begin(rect, kLegendTabW, kLegendTabH, userColors);
  const TSettingsRequest r = v->Request(TSettings::LegendTab);
  auto* title = new gr_dlg::CTitlePage;
  auto* legend = new gr_dlg::CLegendPage;
  AddPage(kTitlePage, title, true);
  AddPage(kDescriptPage, legend, true);
  const vcore::TRect area = PageArea();
  const vcore::TRect page = {0, 0, area.w, area.h};
  // The title page and the legend page work on the same graphPar, so a single copy back to the
  // caller covers both.
  title->Init(page, gr_dlg::tkLegend, &graphPar, r.fonts, colors);
  legend->Init(page, &graphPar.legend, r.fonts, colors);
  Layout();
  SelectTab(0);
}

void CLegendTab::ReadCopies() { graphPar = *callerGraph; }
void CLegendTab::WriteBack() { *callerGraph = graphPar; }

// --- Settings window ------------------------------------------------------------------------------------

namespace {

constexpr std::int32_t kBoxMinW = 570, kBoxMinH = 340, kTabGap = 32;
constexpr std::int32_t kBoxButtonW = 90, kBoxButtonY = 310;
const char* const kTitleTab = "Titulek";

}  // namespace

// There are two levels of copies. The window copies the caller's records, and the four sheets
// treat the window's copies as their caller. The title page has no level of its own and edits the
// window's graphPar directly. The view is reached by SaveChanges alone.
void CGraphSettingsBox::Init(const vcore::TRect& rect, gr_dlg::TGraph* graph, gr_dlg::TSheetPar* sheet,
                             gr_dlg::TBorderPar* border, gr_dlg::TSeriesTable* series, std::uint32_t* colors,
                             CGraphView* v) {
  view = v;
  Bind(graph, sheet, border, series);
  ReadRecords();
  callerColors = colors;
  void* block = nullptr;
  rtbase::StorageAllocate(block, sizeof(sw_dlg::TUserColors));
  userColors = new (block) sw_dlg::TUserColors;
  if (colors != nullptr) std::memcpy(userColors->color, colors, kColorBytes);
  validating_ = true;
  // The tab column as wide as the widest caption and a margin.
  const char* const captions[5] = {dv_chart_::_GraphSheet, dv_chart_::_AxisYSheet, dv_chart_::_AxisXSheet,
                                   dv_chart_::_LegendSheet, kTitleTab};
  std::int32_t tabW = 0;
  for (const char* c : captions) tabW = std::max(tabW, vgr::GetTextW(vgr::DefaultFont(), 0xFFFF, c));
  tabW += kTabGap;
  // The minimum applies to the page part, and the tab column is added to it. If the widest caption
  // measures 68, tabW is 100 and the window is at least 670 wide.
  const std::int32_t w = std::max(kBoxMinW, rect.w) + tabW, h = std::max(kBoxMinH, rect.h);
  vcom::CRect at;
  at.Init(rect.x, rect.y, 0, 0);
  InitBox(at, w, h, dv_chart_::_GraphSheet);
  const vcore::TRect page = gr_dlg::DesignRect(0, 0, 550, 290);
  // The sheets' order must follow both captions and the page constants, because SavePage finds a
  // sheet by its container index less one.
  sheets[0] = new CGraphTab;
  static_cast<CGraphTab*>(sheets[0])->Init(page, &graphPar, &sheetPar, &borderPar, &seriesTable, userColors->color, v);
  sheets[1] = new CAxisYTab;
  static_cast<CAxisTab*>(sheets[1])->Init(page, &graphPar, sheetPar, borderPar, userColors->color, v);
  sheets[2] = new CAxisXTab;
  static_cast<CAxisTab*>(sheets[2])->Init(page, &graphPar, sheetPar, borderPar, userColors->color, v);
  sheets[3] = new CLegendTab;
  static_cast<CLegendTab*>(sheets[3])->Init(page, &graphPar, userColors->color, v);
  title = new gr_dlg::CTitlePage;
  title->Init(page, gr_dlg::tkChart, &graphPar, v->Request(TSettings::SettingsBox).fonts, userColors->color);
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  std::int32_t margin = 5, bottom = 40;
  utilkit::ScaleToDisplay(margin, bottom);
  container = new sw_dlg::CVTabContainer;
  std::int32_t scaledTab = tabW, unused = 0;
  utilkit::ScaleToDisplay(scaledTab, unused);
  container->Init({margin, margin, cw - 2 * margin, ch - bottom}, scaledTab, 2);
  for (std::int32_t i = 0; i < 4; ++i)
    container->AddView(sheets[i], static_cast<std::uint32_t>(std::strlen(captions[i])), captions[i]);
  container->AddView(title, static_cast<std::uint32_t>(std::strlen(kTitleTab)), kTitleTab);
  container->ListUpdated();
  Register(container);
  // Both buttons are placed from the right edge. At a width of 670 they start at 470 and 570,
  // which leaves 10 units between them and after the second.
  AddButtons(this, w - 200, kBoxButtonY, w - 100, kBoxButtonY, kBoxButtonW);
}

bool CGraphSettingsBox::SavePage(std::int32_t index) {
  // The container's index runs one ahead of the array. SaveAll here writes into the window's
  // copies, not into the view.
  if (index >= pgGraph && index <= pgLegend) return sheets[index - 1]->SaveAll();
  if (index == pgTitle) return title->SaveChanges();
  return true;
}

bool CGraphSettingsBox::SaveChanges() {
  // A page that refuses to be saved stops the whole step before the caller's colours or records
  // are touched.
  if (!SavePage(container->GetSelIndex())) return false;
  if (callerColors != nullptr) std::memcpy(callerColors, userColors->color, kColorBytes);
  WriteRecords();
  return true;
}

// Font uses can be settled only when the result is known, so this happens after the modal loop.
// The title page is not inside a sheet and needs its own call.
std::uint32_t CGraphSettingsBox::Exec() {
  const std::uint32_t result = sw_dlg::CDialogBox::Exec();
  for (CSettingsTab* s : sheets) s->EndFontUses(result == vcore::cmOK);
  result == vcore::cmOK ? title->fontUses.Commit() : title->fontUses.Undo();
  return result;
}

void CGraphSettingsBox::Done() {
  // The window and the container go before the sheets they show. Pointers are cleared as their
  // objects are deleted, so a second call skips those parts.
  sw_dlg::CDialogBox::Done();
  if (container != nullptr) {
    container->Done();
    delete container;
    container = nullptr;
  }
  for (CSettingsTab*& s : sheets) {
    if (s == nullptr) continue;
    s->Done();
    delete s;
    s = nullptr;
  }
  if (title != nullptr) {
    title->fontUses.Undo();
    title->Done();
    delete title;
    title = nullptr;
  }
  // Freed last, since the sheets and the title page were given the address of these colours.
  void* block = userColors;
  rtbase::StorageFree(block);
  userColors = nullptr;
}

// --- The built-in runner ----------------------------------------------------------------------------------

namespace {

// Runs a settings dialog window modally on the view and disposes it.
std::uint32_t RunBox(CGraphView& v, vwin::CWindow& box) {
  // The result is kept before the window is disposed. The caller's records are separate objects,
  // so they can still be read after Done.
  const std::uint32_t result = v.RunModal(&box, view::rmCenterScreen);
  box.Done();
  return result;
}

// Runs a sheet in the framework's tab dialog box on the tab of page
// (from 1).
std::uint32_t RunSheet(CGraphView& v, CSettingsTab* tab, const char* caption, std::uint32_t page) {
  // Pages count from 1 and tabs from 0, so page 2 opens the description tab. Page 0 keeps the tab
  // that Init selected.
  if (page >= 1) tab->SelectTab(static_cast<std::int32_t>(page) - 1);
  vtab::CTabDialogBox box;
  box.Init({0, 0, 0, 0}, kDialogStyle, kCaptionHigh, caption, nullptr, nullptr, nullptr, nullptr, tab,
           vtab::tbOKCancel);
  const std::uint32_t result = v.RunModal(&box, view::rmCenterScreen);
  // This must come before the tab's Done, which undoes the font uses and would otherwise drop
  // those of an accepted sheet. The box is disposed before the tab it displays.
  tab->EndFontUses(result == vcore::cmOK);
  box.Done();
  tab->Done();
  delete tab;
  return result;
}

}  // namespace

// Returns the command that closed the dialog. Some dialogs are given a copy that is taken over on
// cmOK, while others get the address of the view's own record.
std::uint32_t RunSettingsDialogs(CGraphView& v, const TSettingsRequest& r) {
  const vcore::TRect at = {0, 0, 0, 0};
  switch (r.which) {
    case TSettings::GraphTab: {
      // The view keeps the series and their count as separate members, so a table is assembled for
      // the sheet. It outlives the tab, which RunSheet deletes, and is therefore still readable
      // when the result is tested.
      gr_dlg::TSeriesTable series = SeriesOf(v);
      auto* tab = new CGraphTab;
      tab->Init(at, &v.graphPar, &v.sheetPar, &v.borderPar, &series, v.userColors, &v);
      const std::uint32_t result = RunSheet(v, tab, dv_chart_::_GraphSheet, 1);
      if (result == vcore::cmOK) TakeSeries(v, series);
      return result;
    }
    case TSettings::AxisXTab:
    case TSettings::AxisYTab: {
      const bool x = r.which == TSettings::AxisXTab;
      CAxisTab* tab = x ? static_cast<CAxisTab*>(new CAxisXTab) : new CAxisYTab;
      tab->Init(at, &v.graphPar, v.sheetPar, v.borderPar, v.userColors, &v);
      return RunSheet(v, tab, x ? dv_chart_::_AxisXSheet : dv_chart_::_AxisYSheet, r.page);
    }
    case TSettings::LegendTab: {
      auto* tab = new CLegendTab;
      tab->Init(at, &v.graphPar, v.userColors, &v);
      return RunSheet(v, tab, dv_chart_::_LegendSheet, 1);
    }
    case TSettings::GraphTitleBox:
    case TSettings::TitleBox: {
      gr_dlg::TGraph copy = v.graphPar;
      std::uint32_t kind = r.kind;
      // The exchange concerns axis titles alone. The kind of a chart or legend title passes
      // through unchanged even in a horizontal chart.
      if (HorizontalType(copy.chartType) && (kind & (gr_dlg::tkAxisX | gr_dlg::tkAxisY))) kind |= gr_dlg::tkExchanged;
      gr_dlg::CTitleDialog box;
      box.Init(at, kind, &copy, r.fonts, v.userColors);
      const std::uint32_t result = RunBox(v, box);
      if (result == vcore::cmOK) v.graphPar = copy;
      return result;
    }
    case TSettings::GraphBox: {
      gr_dlg::TGraph copy = v.graphPar;
      gr_dlg::CGraphDialog box;
      box.Init(at, &copy, r.columns, r.rows, r.layers, r.frames);
      const std::uint32_t result = RunBox(v, box);
      if (result == vcore::cmOK) v.graphPar = copy;
      return result;
    }
    case TSettings::LegendBox: {
      gr_dlg::CLegendDialog box;
      box.Init(at, &v.graphPar.legend, r.fonts, v.userColors);
      return RunBox(v, box);
    }
    case TSettings::DescriptBox: {
      // Without an axis record there is nothing to edit, so the request ends as cancelled and no
      // window opens.
      if (r.axis == nullptr) return vcore::cmCancel;
      gr_dlg::TAxis copy = *r.axis;
      gr_dlg::CAxisDialog box;
      box.Init(at, r.fonts, r.numbers, r.minimum, r.maximum, v.stackMin, v.stackMax, r.length, v.graphPar.chartType,
               v.graphPar.percent != 0, &copy, reinterpret_cast<std::uint8_t*>(&v.graphPar) + offsetof(gr_dlg::TGraph, labelInterval), v.borderPar, v.userColors, r.kind);
      const std::uint32_t result = RunBox(v, box);
      if (result == vcore::cmOK) *r.axis = copy;
      return result;
    }
    case TSettings::SheetBox: {
      gr_dlg::CSheetDialog box;
      box.Init(at, &v.sheetPar, &v.borderPar, gr_dlg::MainLines(v.graphPar.axisX), gr_dlg::MainLines(v.graphPar.axisY),
               v.userColors);
      return RunBox(v, box);
    }
    case TSettings::SeriesBox: {
      gr_dlg::TSeriesTable series = SeriesOf(v);
      gr_dlg::CSeriesDialog box;
      box.Init(at, &v.graphPar, &series, v.userColors);
      const std::uint32_t result = RunBox(v, box);
      if (result == vcore::cmOK) TakeSeries(v, series);
      return result;
    }
    // The settings window with the vertical tabs and the grid lines box
    // need the table dialogs' tab container and grid panes.
    case TSettings::GridBox: {
      // Grids and colours are edited in local copies, so leaving the box by cancel changes nothing
      // in the view. On success both are taken over together.
      sw_dlg::TGrid grids[kGrids];
      GridsOfGraph(v.graphPar, grids);
      sw_dlg::TUserColors colors;
      std::memcpy(colors.color, v.userColors, kColorBytes);
      if (!sw_dlg::DoGrid2Box(&v, GridPaper(v.sheetPar), &grids[grMajorH], &grids[grMajorV], &grids[grMinorH],
                              &grids[grMinorV], &colors))
        return vcore::cmCancel;
      GridsToGraph(grids, v.graphPar);
      std::memcpy(v.userColors, colors.color, kColorBytes);
      return vcore::cmOK;
    }
    case TSettings::SettingsBox: {
      gr_dlg::TSeriesTable series = SeriesOf(v);
      CGraphSettingsBox box;
      box.Init(at, &v.graphPar, &v.sheetPar, &v.borderPar, &series, v.userColors, &v);
      const std::uint32_t result = RunBox(v, box);
      if (result == vcore::cmOK) TakeSeries(v, series);
      return result;
    }
  }
  // Reached by a request value that matches none of the cases.
  return vcore::cmCancel;
}

}  // namespace dv_chart
