// The graph DataView: the view CGraphView that draws a rectangle of a
// table as a chart, its child views (plot area, axis descriptions, title
// and legend views), its DataView contract and the library's entry points;
// the data scan and the picture's extremes; the graph document (".GRW"
// written, the chunked and the older ".GRA" bodies read); clearing and
// copying a graph; the selection handles and the drag of a part, the
// menus and tool boxes, the view's commands and those of a containing
// table, the clipboard, mouse and keys, the part settings and saving the
// chart as an image.
//
// Ownership: the caller of InitDataView (or Copy) owns the view
// (vdata::DoneDataView ends it). The view owns its child views (registered
// with it; the framework ends them with the view) and its work buffers. It
// never owns the data source, the source's font list or the table's frame
// list: while attached it holds one reference on each of its seven fonts in
// the font list, and gives them back when cleared or attached anew.
// The friend menu bar and tool boxes are the view's while they exist
// (DoneFriendWinViews ends them); the help receiver of command 3500 is
// not owned. Clipboard blocks are another program's: their length word is
// checked against the block before anything is read.
// Threads: the GUI thread only. Errors: OpenDoc answers FALSE for a
// document it cannot read (the records read before the fault stay);
// SaveDoc answers FALSE when the header cannot be written; a clipboard
// block whose length word does not fit changes nothing, one whose
// document is refused keeps the view's rectangle; nothing throws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dv_chart/gr_dlg.h"
#include "dv_grid/chunkid.h"
#include "dv_grid/graph_range.h"
#include "dv_grid/items.h"
#include "views/vdata.h"
#include "views/vview.h"

namespace sw_dta {
class CLayerList;
}  // namespace sw_dta
namespace gr_dta {
class CFrameList;
class CNumberList;
}  // namespace gr_dta
namespace view {
class CMenuBar;
class CPopUpMenu;
}  // namespace view
namespace vtool {
class CToolBox;
class CToolButton;
}  // namespace vtool

namespace dv_chart {

class CGraphView;

inline constexpr vdata::TStr3_ kGraphId = {'.', 'G', 'R', 'A'};
// The document's version as written: major 2, minor 0x12, narrow texts.
inline constexpr std::uint32_t kDocVersion = 0x00020012;
// The one version read with its fields on 4-byte boundaries.
inline constexpr std::uint32_t kPaddedVersion = 0x10020002;
inline constexpr std::uint8_t kDocMark = 0x1A;
// A document's size: header and chunks with no series, and each series.
inline constexpr std::uint32_t kDocSizeFixed = 1125;
inline constexpr std::uint32_t kDocPapers = 5;
inline constexpr std::uint32_t kDocSerieSize = 54;
// options bit 7: the view is read only (setting "dv_read_only").
inline constexpr std::uint32_t kReadOnly = 1u << 7;
// The change notification the owner gets when the document changes.
inline constexpr std::uint32_t kEventNotify = 0x4000;
inline constexpr std::uint32_t kCmDocumentChanged = 580;
// The view right after Init, and the place of the titles.
inline constexpr vcore::TRect kInitialRect = {0, 0, 120, 90};
inline constexpr std::int32_t kChartTitleY = 10;
inline constexpr std::int32_t kAxisXTitleGap = 12;
inline constexpr std::int32_t kClearedAxisXTitleUp = 25;
inline constexpr std::int32_t kAxisYTitleX = 5;
// Placement bits of a title view made by the view (centred, right,
// bottom) and its distance from the view's edge.
enum : std::uint32_t { tpCentre = 1u << 2, tpRight = 1u << 3, tpBottom = 1u << 7 };
inline constexpr std::int32_t kTitleEdge = 5;
// Work buffers of the data scan: 65 doubles, and 65 pairs of a double and
// a byte.
inline constexpr std::uint32_t kSumBufferBytes = 520;
inline constexpr std::uint32_t kPairBufferBytes = 585;
inline constexpr std::uint32_t kUserColors = 16;

// The parts of the chart that can be selected: none, the plot area, the
// legend, the chart title and the two axis titles; PartAt also names the
// two axis descriptions and the view itself.
enum : std::uint32_t {
  ptNone = 0,
  ptSheet = 1,
  ptLegend = 2,
  ptTitle = 3,
  ptAxisXTitle = 4,
  ptAxisYTitle = 5,
  ptAxisYDescript = 6,
  ptAxisXDescript = 7,
  ptView = 8,
};
// Selection handles: eight of 8 x 8 points; their cursors (the stock
// cursors of the framework), and the cursor of the inside.
inline constexpr std::uint32_t kHandles = 8;
inline constexpr std::int32_t kHandleSize = 8;
inline constexpr std::uint32_t kMoveCursor = 21;
// The view's commands (besides the framework's File and Edit commands).
enum : std::uint32_t {
  cmSaveAsImage = 196,
  cmInPlaceEdit = 591,
  cmAbout = 3001,
  cmSettingsBox = 3050,
  cmAxisXTab = 3051,
  cmAxisYTab = 3052,
  cmLegendTab = 3053,
  cmGraphBox = 3101,
  cmLegendBox = 3102,
  cmDescriptXBox = 3103,
  cmDescriptYBox = 3104,
  cmChartTitleBox = 3105,
  cmGridBox = 3106,
  cmSheetBox = 3107,
  cmAxisXTitleBox = 3114,
  cmAxisYTitleBox = 3115,
  cmLegendTitleBox = 3116,
  cmSeriesBox = 3117,
  cmPercent = 3200,
  cmChartType0 = 3300,  // + chart type, 0 to 16
  cmHelpReceiver = 3500,
  cmHelpContents = 3501,
  cmHelpIndex = 3502,
};
// The commands of a containing table (kind 0x1000 or 0x2000): a number
// goes in Info (a second number in Y), a pointer in Data; 1013 declares
// its buffer's size in Info, 1015 and 1016 the record's.
enum : std::uint32_t {
  ccAttach = 1001,
  ccDataChanged = 1002,
  ccGetArea = 1004,
  ccSetArea = 1006,
  ccDeriveArea = 1007,
  ccSetGraph = 1008,
  ccReleaseFonts = 1009,
  ccUpdate = 1010,
  ccPaste = 1011,
  ccSetSource = 1012,
  ccGetName = 1013,
  ccSetName = 1014,
  ccSetLabels = 1015,
  ccGetLabels = 1016,
  ccSeriesShown = 1017,
  ccSeriesColor = 1018,
  ccPartShown = 1019,
  ccSetAxisY = 1020,
  ccSetAxisX = 1021,
  ccAutoAxisY = 1022,
  ccAutoAxisX = 1023,
  ccPasteSized = 1024,
  ccFirst = ccAttach,
  ccLast = ccPasteSized,
};
// Command 1008's record (Data): the data source and the data area.
struct TAttachArea {
  gr_dta::CAbstractData* source = nullptr;
  const sw_cmd::TC4* area = nullptr;
};
// The buffer command 1013 writes into: the name's 64 characters and a
// terminator; the caller declares its buffer's size in Info.
inline constexpr std::uint32_t kNameBufferBytes = gr_dlg::kNameBytes + 1;
// Title kinds of the title box (bits 0 to 3; bit 31 the exchanged axis of
// a horizontal chart).
enum : std::uint32_t {
  tkAxisX = 0x1,
  tkAxisY = 0x2,
  tkChart = 0x4,
  tkLegend = 0x8,
  tkExchanged = 0x80000000,
};

// The settings dialogs the view's handlers open, and what one is asked to
// edit. The dialogs themselves are the settings library's; RunSettings
// (below) is the one place that opens them.
enum class TSettings : std::uint32_t {
  GraphTab,      // sheet "Graf": chart, plot area, grid, series
  AxisXTab,      // sheet "Osa nezávisle proměnné": title, description
  AxisYTab,      // sheet "Osa závisle proměnné"
  LegendTab,     // sheet "Legenda": title, contents
  SettingsBox,   // window "Graf" with the four sheets and the title page
  GraphTitleBox, // title box of the chart title
  GraphBox,      // chart box
  LegendBox,     // legend box
  DescriptBox,   // axis description box
  TitleBox,      // title box of the kind
  GridBox,       // grid lines box
  SheetBox,      // plot area box
  SeriesBox,     // series box
};
// The counts the chart pages offer for a view without a data source.
inline constexpr std::int32_t kNoSourceColumns = 64;
inline constexpr std::int32_t kNoSourceRows = 64;
struct TSettingsRequest {
  TSettings which = TSettings::GraphTab;
  std::uint32_t page = 1;  // the sheet's first page (axis sheets)
  std::uint32_t kind = 0;  // title kind (tk...) or description kind
  gr_dlg::TAxis* axis = nullptr;  // DescriptBox: the axis record
  double minimum = 0;             // DescriptBox: the data along that axis
  double maximum = 0;
  std::int32_t length = 0;        // DescriptBox: the axis length in pixels
  // What the pages show of the data source (CGraphView::Request fills
  // them): its column and row counts, its layer, number and font lists;
  // without a source 64, 64 and no lists (the pages show them empty).
  std::int32_t columns = kNoSourceColumns;
  std::int32_t rows = kNoSourceRows;
  sw_dta::CLayerList* layers = nullptr;
  gr_dta::CNumberList* numbers = nullptr;
  gr_dta::CFontList* fonts = nullptr;
  gr_dta::CFrameList* frames = nullptr;  // the table's graphs (names); null: none
};
// Opens a settings dialog modally on the view and gives its closing
// command (4 OK: the dialog has written the records it edits, 5 Cancel:
// nothing changed). The built-in runner (RunSettingsDialogs) shows the
// settings dialogs, sheets and the settings window of gr_dialogs.h and
// sheets.h. A host or test may put a runner of its own in its place
// (SetSettingsRunner; null: the built-in one again).
using TSettingsRunner = std::uint32_t (*)(CGraphView& view, const TSettingsRequest& request);
TSettingsRunner SetSettingsRunner(TSettingsRunner runner);
std::uint32_t RunSettings(CGraphView& view, const TSettingsRequest& request);
std::uint32_t RunSettingsDialogs(CGraphView& view, const TSettingsRequest& request);

// --- Child views -----------------------------------------------------------------------------------
// The plot area: the sheet background, the grid and frame and the series
// of the graph's chart type, read through the graph's data source at every
// paint (the source is left on the layer it had). A logarithmic chart or a
// pie with negative values shows a two-line refusal instead.
class CSheet : public view::CView {
 public:
  void Init(const vcore::TRect& rect, CGraphView* graph);
  void PaintView() override;
  CGraphView* graph = nullptr;
  // The refusal texts' entry of the source's font list; -1 until the first
  // refusal.
  std::int32_t messageFont = -1;
};

// The description of one axis beside the plot area: the ticks at the plot
// edge and the labels (the numbers of a value scale, or the names or
// numbers of the categories). sides (gr_dlg::sd... bits) names its role and
// side; vertical is set for a strip left or right of the plot area. The
// axis record is bound in Init (axisY with the value role, else axisX) and
// stays bound when sides changes later; the role bit, not the record,
// chooses the labelling. Paints from the scales the plot area computes and
// never changes the record (a percentage display lowers the maximum to 100
// while it paints and restores it).
class CDescriptView : public view::CView {
 public:
  void Init(const vcore::TRect& rect, CGraphView* graph, std::uint32_t sides, bool vertical);
  // Places the view beside the plot area; the rectangle given is not used.
  void NewRect(const vcore::TRect& rect) override;
  void PaintView() override;
  CGraphView* graph = nullptr;
  gr_dlg::TAxis* axis = nullptr;  // inside graph->graphPar; not owned
  std::uint32_t sides = 0;
  std::uint8_t vertical = 1;
};

// One title (the chart's or an axis's) over its record; a view made with
// width 0 takes the size of its text in the title's font. Paints nothing
// while the record is hidden or empty, nor while pieMark is set and the
// chart is a pie.
class CTitleView : public view::CView {
 public:
  void Init(const vcore::TRect& rect, gr_dlg::TTitle* title, CGraphView* graph);
  // Sizes a view of width 0 to its text (4 pixels more each way) and
  // writes the view's rectangle into the record.
  void NewRect(const vcore::TRect& rect) override;
  void PaintView() override;
  gr_dlg::TTitle* title = nullptr;
  CGraphView* graph = nullptr;
  std::uint8_t pieMark = 0;    // not painted while the chart is a pie
  std::uint8_t axisTitle = 0;  // the title of an axis
};

// The legend: a framed box with its title and one entry (the series'
// marker and name) for each shown series. A series without a name gets
// "k. průběh", which is written into its record.
class CLegenda : public view::CView {
 public:
  void Init(const vcore::TRect& rect, CGraphView* graph);
  void PaintView() override;
  CGraphView* graph = nullptr;
};

// The font variant of a text orientation (2 turned by 90 degrees, 3 by
// 270; any other value upright).
std::uint32_t TurnedFontVariant(std::uint32_t orientation);

// The data source on another layer for the lifetime of the scope: the
// layer it had is sought again at the end.
class CLayerScope {
 public:
  CLayerScope(gr_dta::CAbstractData* data, std::uint32_t layer)
      : data_(data), saved_(data->GetActualLayer()) {
    data_->SeekLayer(static_cast<std::int32_t>(layer));
  }
  ~CLayerScope() { data_->SeekLayer(saved_); }
  CLayerScope(const CLayerScope&) = delete;
  CLayerScope& operator=(const CLayerScope&) = delete;

 private:
  gr_dta::CAbstractData* data_;
  std::int32_t saved_;
};

// --- The graph view ----------------------------------------------------------------------------------
class CGraphView : public vdata::CDataView {
 public:
  CGraphView();
  ~CGraphView() override;

  // Builds the view 120 x 90 with its children, the defaults and the
  // read-only setting.
  void Init();
  // The default graph parameters and background.
  void InitGraph();

  void Done() override;
  void NewRect(const vcore::TRect& rect) override;
  void LoadModule() override;
  vdata::TStr3_ GetDataId() override;
  void SetEditable(bool editable) override;
  void CopyData(vdata::CDataView* source) override;
  void Clear() override;
  bool DataEmpty() override;
  void SetSaved(bool saved) override;
  std::uint32_t DocSize() override;
  bool OpenDoc(vstream::CStream* stream) override;
  bool SaveDoc(vstream::CStream* stream) override;
  bool OpenStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) override;
  bool SaveStream(vstream::CStream* stream, std::uint32_t errHigh, char* err) override;
  bool AbleOpen(std::uint32_t high, const char* id) override;
  bool AbleSave(std::uint32_t high, const char* id) override;
  void GetOpenId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) override;
  void GetSaveId(std::uint32_t high, char* id, std::uint32_t descHigh, char* desc) override;

  // The graph's own operations.
  virtual void SetDataExtremes();
  virtual void SetPictureExtremes();
  virtual void DisplayUpdate();
  virtual vdata::CDataView* Copy();

  // Attaches a data source (not owned) and a data range; layer 0 is the
  // source's current layer.
  void SetGraph(gr_dta::CAbstractData* source, std::int32_t layer, std::int32_t firstRow, std::int32_t firstColumn,
                std::int32_t lastRow, std::int32_t lastColumn);
  void ResizeGraph(std::int32_t firstRow, std::int32_t firstColumn, std::int32_t lastRow, std::int32_t lastColumn);
  // valueRange from dataRange: label lines left out, cut to 64 series.
  void SetGraphArea();
  // "Vadurerer arazi - " and the document's file name.
  void CreateTitle();

  // --- Events, menus and tool boxes ---------------------------------------------------------
  // The dispatcher: container commands first, then the view's commands,
  // then (editable only) handles, mouse and keys; the rest goes to the
  // DataView base.
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetSelect(bool on) override;
  void ContainerRegister(vdata::CDataContainer* container) override;
  view::CMenuBar* InitFriendMenu() override;
  view::CView* InitFriendToolBox() override;
  view::CView* InitFriendVToolBox() override;
  void DoneFriendWinViews() override;
  // The enabling of the data commands in the menus and in the tool box.
  void MenuItems();
  void ToolItems();
  // The context menu: in-place editing and the File pop-up.
  void BuildContextMenu();

  // --- Selection handles ---------------------------------------------------------------------
  void Paint() override;
  void PaintWindow(const vcore::TRect& area) override;
  void PaintView() override;
  void MakePoints(const vcore::TRect& rect);
  void PaintPoints();
  void PaintViewPoints();
  // The handle (its cursor) or the inside (kMoveCursor) under a point.
  bool InRectPoints(std::int32_t x, std::int32_t y, std::uint32_t& cursor);
  void SetMousePoints(std::uint32_t cursor);
  // The drag loop of a press on the handles: rect follows the pointer
  // until the release (the press's event keeps the last position).
  void ZoomPoints(vcore::TEvent* event, vcore::TRect& rect, std::uint32_t cursor);
  void ClearPoints();

  // --- Clipboard -----------------------------------------------------------------------------
  void ClipCopy();
  void ClipPaste(bool keepPastedSize);
  // A clipboard block (length word and document) into the view; FALSE,
  // nothing changed, when its length word does not fit the block.
  bool PasteBlock(const std::uint8_t* block, std::size_t size, bool keepPastedSize);
  // The container commands (ccFirst to ccLast); FALSE for another code.
  bool ContainerCommand(vcore::TEvent* event);

  // --- Part settings -------------------------------------------------------------------------
  bool SelectPartAt(std::int32_t x, std::int32_t y, vcore::TRect& rect);
  bool PartAt(std::int32_t x, std::int32_t y, std::uint32_t& part);
  void DeleteSelected();
  void HideTitle(gr_dlg::TTitle& title, CTitleView*& slot);
  void ShowTitle(gr_dlg::TTitle& title, std::uint32_t part, std::uint32_t placement, bool pieMark,
                 CTitleView*& slot);
  void ShowLegend();
  void AdjustToChartType(std::uint32_t oldType, std::uint32_t newType);
  void ForwardToContainer(std::uint32_t code);
  void SaveAsImage();
  void DoGraphTab();
  void DoAxisXTab(std::uint32_t page);
  void DoAxisYTab(std::uint32_t page);
  void DoLegendTab();
  void DoSettingsBox();
  void DoGraphTitleBox();
  void DoGraphBox();
  void DoLegendBox();
  void DoDescriptBox(gr_dlg::TAxis* axis, double minimum, double maximum, std::int32_t length, std::uint32_t kind);
  void DoTitleBox(std::uint32_t kind);
  void DoGridBox();
  void DoSheetBox();
  void DoSeriesBox();
  // A settings request with what the view's data source offers.
  TSettingsRequest Request(TSettings which, std::uint32_t page = 1, std::uint32_t kind = 0);
  // The settings of the part a right press hit (PartAt's number).
  void OpenPartSettings(std::uint32_t part);
  // A chart type chosen (commands 3300 to 3316).
  void ChangeChartType(std::uint32_t type);

  // --- Fields --------------------------------------------------------------------------------------
  std::uint32_t options = 0;
  std::uint32_t docVersion = 0;
  gr_dta::CAbstractData* data = nullptr;  // not owned; null: empty
  gr_dta::CFontList* fontList = nullptr;  // the source's; not owned
  void* frameList = nullptr;              // the owning table's frame list; not owned
  gr_dlg::TGraph graphPar{};
  gr_dlg::TBorderPar borderPar{};
  gr_dlg::TSheetPar sheetPar{};
  std::uint32_t seriesCount = 0;
  gr_dlg::TSerie series[gr_dlg::kMaxSeries] = {};
  CSheet* sheet = nullptr;
  CLegenda* legendView = nullptr;
  CTitleView* titleView = nullptr;
  CTitleView* axisXTitleView = nullptr;
  CTitleView* axisYTitleView = nullptr;
  CDescriptView* axisYDescript = nullptr;
  CDescriptView* axisXDescript = nullptr;
  // Results of the data scan.
  std::uint32_t categoryCount = 0;
  double dataMax = 0;
  double dataMin = 0;
  double xMax = 0;
  double xMin = 0;
  std::uint8_t xNumeric = 1;
  double* sumBuffer1 = nullptr;
  double* sumBuffer2 = nullptr;
  double* seriesSum = nullptr;          // 64 sums, one a series
  std::uint8_t* categoryValues = nullptr;  // the plot area's per-category buffer
  std::uint8_t* pairBuffer2 = nullptr;
  double stackMax = 0;
  double stackMin = 0;
  double percentMax = 0;
  double percentMin = 0;
  std::int32_t hScroll = 0;
  std::int32_t vScroll = 0;
  std::uint32_t selectedPart = 0;
  std::uint32_t userColors[kUserColors] = {};
  bool registered = false;
  view::CMenuBar* menuBar = nullptr;       // the friend menu bar (owned)
  view::CPopUpMenu* fileMenu = nullptr;    // its File pop-up (the bar's)
  vtool::CToolBox* toolBox = nullptr;      // the friend tool box (owned)
  vtool::CToolBox* typeToolBox = nullptr;  // the chart types' tool box (owned)
  vtool::CToolButton* percentButton = nullptr;  // the tool box's
  view::CEventHandler* helpReceiver = nullptr;  // not owned
  vcore::TRect handles[kHandles] = {};
  std::uint8_t handlesShown = 0;
  std::uint8_t handlesEnabled = 1;
  std::uint32_t clipboardFormat = 0;

 private:
  // The seven fonts of the records, in the order references are taken.
  void ForEachFont(void (gr_dta::CFontList::*op)(std::uint32_t));
  void TakeFonts();
  void GiveBackFonts();
  bool ReadOnlySetting();
  void ApplyReadOnlySetting();
  // Removes a child view (Done, delete) and forgets it.
  template <class T>
  void RemoveChild(T*& view);
  // The views of the records' shown titles and legend, made anew.
  void RebuildPartViews();
  CTitleView* MakeTitleView(const vcore::TRect& rect, gr_dlg::TTitle& record, bool axisTitle, bool pieMark);
  void PlaceTitleViews();
  bool ReadChunked(vstream::CStream& s);
  bool ReadOld(vstream::CStream& s, std::uint16_t version);
  void StoreViewRects();
  void FreeBuffers();
  double CellValue(bool& numeric);
  void EnableDelete(bool on);
  // The rectangle of a selectable part (its view's, or the plot area's);
  // FALSE when the part has no view.
  bool PartRect(std::uint32_t part, vcore::TRect& rect);
  // What an editable view does with mouse and key input (selection,
  // drag, right press, Delete, Ctrl+C); FALSE when the event goes on to
  // the DataView base.
  bool HandleInput(vcore::TEvent* event);
  // The frame of the sheet handlers: handles off, the dialog, OK steps.
  bool RunSheet(const TSettingsRequest& request);
  bool RunBox(const TSettingsRequest& request);
  // A box whose OK only repaints and marks the document changed.
  void RunRepaintingBox(const TSettingsRequest& request);

  bool fontsHeld_ = false;  // one reference on each of the seven fonts in fontList
};

template <class T>
void CGraphView::RemoveChild(T*& v) {
  if (v == nullptr) return;
  v->Done();
  delete v;
  v = nullptr;
}

// --- Entry points of the library ------------------------------------------------------------------------
vdata::CDataView* InitDataView();
void ScanDataId(vdata::TStr3_& id);
void ScanOpenId(std::uint32_t high, char* id);
void ScanPrependId(vdata::TStr3_& id);
std::uint32_t Version();
void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon);
void _INIT_DLL();
void _DONE_DLL();
void Init_();

}  // namespace dv_chart
