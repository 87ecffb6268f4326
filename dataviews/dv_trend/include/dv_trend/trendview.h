// The trend viewer DataView: a document view that shows archived process
// values as curves over time. Its document names an archive (dBase files
// found by a file mask, ODBC tables found by a table mask, or one SQL
// query), the series to draw and the look of the graph. The viewer reads a
// window of graphLength consecutive records across the whole sequence of
// sources, reduces it to pixel polylines, computes ten statistics per
// series and follows a cursor.
//
// The members are public: the trend_viewer instrument reads and writes them
// directly and calls the operations marked "instrument" (exported).
// Painting, layout, the document forms, commands and dialogs are added by
// their own modules of this library; this header holds the model.
//
// Ownership: the viewer owns series, plots (with their arrays), stamps,
// files (each closed and ended by the viewer), undoSeries, sqlCommand, its
// own graphics context and its child views. A viewer made by the DataView
// registry belongs to the caller (vdata::DoneDataView), or ends itself on
// message 2148.
//
// Threads: GUI thread only; nothing is locked.
// Errors: a source that does not open shows the warning box, a connection
// that cannot be made the ODBC error box; the window keeps what was read.
#pragma once

#include <cstdint>
#include <string>

#include "dv_trend/odbc.h"
#include "dv_trend/sources.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "utilkit/rect.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vscroll.h"
#include "views/vview.h"

namespace dv_trend {

using qk::DWORD;

// The document's type id.
inline constexpr vdata::TStr3_ kTrendId = {'.', 'T', 'V', 'I'};
// The message that makes a viewer end itself (result 0).
inline constexpr qk::UINT kMsgDoneViewer = 2148;
// The command the notify target gets after every cursor move.
inline constexpr std::uint32_t cmCursorMoved = 6000;
// The viewer's command that shows and hides the cursor.
inline constexpr std::uint32_t cmShowCursor = 1004;
// The longest window.
inline constexpr DWORD kMaxGraphLength = 1024000;
inline constexpr DWORD kMinGraphLength = 2;
// The rectangle of a viewer made by the registry.
inline constexpr vcore::TRect kInitialRect{0, 0, 120, 100};

// content bits.
enum : std::uint32_t {
  ctTitle = 1u << 0,
  ctLeftAxis = 1u << 1,
  ctRightAxis = 1u << 2,
  ctTimeAxis = 1u << 3,
  ctLegend = 1u << 4,
  ctValues = 1u << 5,
  ctStatistics = 1u << 6,
  ctTimeStamps = 1u << 7,
};
inline constexpr std::uint32_t kDefaultContent = ctTitle | ctLeftAxis | ctRightAxis | ctTimeAxis;

// The viewer's commands (the File commands are the base's, vdata::cmFile...).
enum : std::uint32_t {
  cmUndo = 208,
  cmClipCopy = 210,
  cmClipPaste = 211,
  cmInPlaceEdit = 591,
  cmGraphDimensions = 1001,
  cmTimeInterval = 1002,
  cmProperties = 1003,
  cmCursorLeft = 1020,
  cmCursorRight = 1021,
  cmCursorPageLeft = 1022,
  cmCursorPageRight = 1023,
  cmAboutTrend = 1030,
};
// The command of a key (character, virtual key and the modifier bits of
// vcore's key codes); 0 for a key the viewer does not take.
std::uint32_t TrendKeyCommand(std::uint32_t keyCode);

// Print units.
enum : DWORD { unInches = 1, unCentimetres = 2 };
inline constexpr double kCmPerInch = 2.54;
// The print defaults' key below the application's registry path.
inline constexpr char kPrintDefaultsKey[] = "\\TrendViewer";

// The ten statistics, index = statistic number.
enum : DWORD {
  stRange = 0, stSum, stAverage, stMinimum, stMaximum, stSpan, stDispersion, stStandardDeviation,
  stAverageDeviation, stRelativeDeviation, kStatCount
};
// A statistic without a value.
inline constexpr double kNoStatValue = 1.7976931348623157e308;

struct TStatsNameRec {
  char key[32];
  char longName[32];
  char shortLabel[32];
};
using TStatsNameArr = TStatsNameRec[kStatCount];
extern const TStatsNameArr StatsNameArr;

struct TStatColumn {
  char label[32] = {};
  DWORD width = 5;
  DWORD precision = 1;
  std::int32_t pixelWidth = 0;
};

// One sample of the window.
struct TStamp {
  std::int32_t date = kNoValue;
  std::int32_t time = kNoValue;
  CFileListElem* source = nullptr;
  DWORD position = 0;
};

struct TPoint32 {
  std::int32_t x = 0, y = 0;
};
struct TSegment32 {
  std::int32_t x = 0, y1 = 0, y2 = 0;
};

// One series' drawing and statistics data.
struct TPlot {
  double* values = nullptr;  // graphLength doubles
  TPoint32* points = nullptr;
  DWORD pointCount = 0, pointCapacity = 0;
  TSegment32* segments = nullptr;
  DWORD segmentCount = 0, segmentCapacity = 0;
  std::int32_t prevY = 0, curY = 0, minY = 0, maxY = 0;
  double offset = 0.0;
  double scale = 0.0;
  std::uint32_t color = 0;
  std::uint32_t screenLine = 0;
  std::uint32_t printLine = 0;
  bool hidden = false;
  double statValues[kStatCount] = {};
};

class CTrendViewer : public vdata::CDataView {
 public:
  CTrendViewer();
  ~CTrendViewer() override;

  void Init(const vcore::TRect& rect);

  // --- Overrides, in the base's order ---------------------------------------------------------
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetSelect(bool on) override;
  void NewRect(const vcore::TRect& rect) override;
  void PaintView() override;
  void PaintViewSelect() override;
  qk::BOOL Print(vgr::TPrintParam* param) override;
  void LoadModule() override;
  void SetDocumentPrinting(bool printing) override;
  vdata::TStr3_ GetDataId() override;
  void CopyData(vdata::CDataView* source) override;
  void Clear() override;
  bool DataEmpty() override;
  bool Open(DWORD high, const char* name, DWORD errHigh, char* err) override;
  bool Save(DWORD high, const char* name, DWORD errHigh, char* err) override;
  void SetSaved(bool saved) override;
  DWORD DocSize() override;
  bool OpenDoc(vstream::CStream* stream) override;
  bool SaveDoc(vstream::CStream* stream) override;
  void GetOpenId(DWORD high, char* id, DWORD descHigh, char* desc) override;
  void GetSaveId(DWORD high, char* id, DWORD descHigh, char* desc) override;
  view::CMenuBar* InitFriendMenu() override;
  view::CView* InitFriendToolBox() override;
  view::CView* InitFriendStatusBar() override;
  void DoneFriendWinViews() override;
  // The base's embedding switch forwards here.
  void SetEmbedded(bool embedded) override;

  // --- The viewer's own virtual operations ----------------------------------------------------
  virtual void SetEmbeded(bool embeded);
  virtual vdata::CDataView* Copy();

  // The values column at the cursor, and the cursor's stamp in the time
  // axis; both paint into the current context (PaintView calls them).
  // PaintCursorValues draws in exclusive-or: a second call removes it.
  void PaintValues();
  void PaintCursorValues();

  void CreateTitle();
  // Refreshes the items of the pop-up menu and, where they exist, of the
  // window's menu bar and tool box: the cursor, the time interval, undo and
  // paste.
  void UpdateMenu();
  // The pop-up menu of the right button (Init makes it).
  void BuildPopUpMenu();

  // --- Archive sources and the sample window ---------------------------------------------------
  void CreateFileList();                                        // instrument
  bool FindPFileElemByPath(DWORD high, const char* path, CFileListElem*& source);
  void PrepareSeries(CFileListElem* source, DWORD position);   // instrument
  void PrepareSeriesValues(CFileListElem* source, DWORD position);
  bool ReadPrevData();
  bool ReadNextData();
  void ReadIntervalData(const vdate::TDateTimeRec& from, const vdate::TDateTimeRec& to);  // instrument
  DWORD GetMaxGraphLen();                                       // instrument
  void SetGraphLen(DWORD length);                               // instrument
  void SetGraphSampleInterval(DWORD from, DWORD to);            // instrument
  bool SetSQLCommand(const utilkit::TDStringA* command);        // instrument
  bool SetFileMask(DWORD high, const char* mask);               // instrument
  // Empties undoSeries and applies the undo copy (the menu then follows).
  void DropUndo();
  // The legend row under a point of the viewer (only while the left axis
  // is shown): the series, null for none.
  CSerieDescriptor* LegendHit(std::int32_t x, std::int32_t y);
  // Selects that series alone and repaints the left axis and the status bar.
  void LegendClick(CSerieDescriptor* serie);
  // Handles one of the viewer's commands; FALSE for another.
  bool TrendCommand(std::uint32_t command);
  // The settings dialog; after OK the document is marked changed and the
  // window read again from where it started.
  void Properties();
  // The value box under the pointer at (x, y) of the graph view, when the
  // pointer lies within one pixel of the cursor line and a curve; opened
  // as a child of the viewer (null when none). CloseValueBox ends it.
  view::CView* OpenValueBox(std::int32_t x, std::int32_t y);
  void CloseValueBox();
  // The viewer's rectangle on the screen (where its dialogs open).
  vcore::TRect ScreenRect();
  // Runs a dialog of the viewer modally (on the desktop); its closing
  // command.
  std::uint32_t RunDialog(view::CView* box);
  view::CView* valueBox = nullptr;

  // --- Curves, statistics and cursor ----------------------------------------------------------
  void CalcTrendLines();
  void CalcStatisticsValues();                                  // instrument
  void CalcStatisticsColumn();                                  // instrument
  void SetMaxSheetRect();                                       // instrument
  bool GetStatisticValue(DWORD nameHigh, const char* name, DWORD keyHigh, const char* key, double& value);
  bool GetStatisticValueIndex(DWORD keyHigh, const char* key, DWORD& index);
  void SetCursor(bool show);                                    // instrument
  void MoveCursorToLeft(bool page);                             // instrument
  void MoveCursorToRight(bool page);                            // instrument
  void MoveCursorToXPos(std::int32_t x);
  bool GetCursorValue(DWORD nameHigh, const char* name, std::int32_t& date, std::int32_t& time,
                      double& value);                           // instrument

  // --- Undo (one level) ---------------------------------------------------------------------------
  // Saves the series, the window length and the first stamp's source and
  // position, only while nothing is saved.
  void AddUndo();
  // Puts the saved state back and reads its window (the menu is refreshed
  // also when nothing was saved).
  void Undo();                                                  // instrument

  // --- Clipboard ----------------------------------------------------------------------------------
  // The clipboard offers data of clipFormat.
  bool ClipboardDataReady();
  // The viewer's stream form onto the clipboard as clipFormat (nothing when
  // the clipboard cannot be opened or emptied or no memory is left).
  void ClipCopy();
  // Reads the clipboard's data of clipFormat: the smaller of the stream's
  // own size field and the data's size, refused when shorter than the
  // header; FALSE leaves the viewer as it was.
  bool ClipPaste();

  // --- Series operations of the instrument ------------------------------------------------------
  // A series by item name (case-sensitive, the caller's highest index and
  // text) or by number (1 for the first). Nothing happens, and the getters
  // are FALSE with empty or zero answers, while plotCount is 0. An unknown
  // name or number changes nothing; the selection keeps the last selected.
  void SelectSerieName(DWORD high, const char* name);                                   // instrument
  void SelectSerieNumber(DWORD number);                                                 // instrument
  bool GetSelSerie(DWORD high, char* name, DWORD& number);                              // instrument
  void SetSerieName(DWORD high, const char* name, bool hide);                           // instrument
  void SetSerieNumber(DWORD number, bool hide);                                         // instrument
  void SetSerieColor(DWORD high, const char* name, std::uint32_t color);                // instrument
  void SetSerieLabel(DWORD high, const char* name, DWORD labelHigh, const char* label);  // instrument
  // Only a range with to > from is taken.
  void SetSerieRange(DWORD high, const char* name, double from, double to);             // instrument
  bool GetSerieRange(DWORD high, const char* name, double& from, double& to);           // instrument

  // --- Members --------------------------------------------------------------------------------
  char title[81] = {};
  char legendTitle[81] = {};
  vgr::HFONT titleFont = nullptr;
  vgr::TColor titleColor = 0;
  bool showGrid = true;
  DWORD hGrid = 9;
  DWORD vGrid = 9;
  DWORD hLinesShown = 0;
  DWORD vLinesShown = 0;
  DWORD gridLine = lsFull;
  std::uint32_t content = kDefaultContent;
  vgr::TColor borderColor = 0;
  vgr::TColor selectColor = 0;
  char fileMask[kPathHigh + 1] = {};
  utilkit::TDStringA* sqlCommand = nullptr;
  DWORD graphLength = 10;
  char dateItem[65] = {};
  char timeItem[65] = {};
  char timeMask[kTimeMaskHigh + 1] = {};
  char timeFormat[33] = {};
  char dateFormat[33] = {};
  bool showTime = true;
  bool showDate = true;
  DWORD samplesRead = 0;
  DWORD plotCount = 0;
  vlist::CList series;  // of CSerieDescriptor
  TPlot* plots = nullptr;
  TStamp* stamps = nullptr;
  view::CView* graphView = nullptr;
  view::CView* splitBar = nullptr;
  view::CView* statsSheet = nullptr;
  view::CScroller* statsScroller = nullptr;
  std::uint32_t statsVisible = 0;
  TStatColumn stats[kStatCount];
  std::int32_t statsLabelWidth = 0, statsWidth = 0, statsHeight = 0;
  bool doneAfterPrint = false;
  double graphWidth = 15.0;
  double graphDepth = 10.0;
  DWORD units = unCentimetres;
  bool bwPrint = false;
  bool landscape = false;
  vlist::CBList files;  // of CFileListElem
  CODBC odbc;
  std::int32_t cursorX = 0;
  DWORD cursorPos = 0;
  bool showCursor = false;
  DWORD undoGraphLength = 0;
  CFileListElem* undoFile = nullptr;
  DWORD undoPos = 0;
  vlist::CList undoSeries;
  bool zoomDisabled = false;
  bool embeded = false;
  vcom::CRect titleRect, leftAxisRect, rightAxisRect, xAxisRect, legendRect, valuesRect;
  view::CEventHandler* notifyTarget = nullptr;
  view::CMenuBar* friendMenu = nullptr;
  view::CView* friendToolBox = nullptr;
  view::CView* friendStatusBar = nullptr;
  qk::UINT clipFormat = 0;

  // The error box of a connection that failed or a query refused.
  void ODBCErrorBox();
  // The series at an index of the list (null past its end).
  CSerieDescriptor* SerieAt(DWORD index);

 protected:
  // Frees plots (with their arrays) and stamps; plotCount and samplesRead 0.
  void FreePlots();
  // Closes, ends and frees every source; the connection is closed.
  void FreeFiles();
  void FreeSeries(vlist::CList& list);
  // Appends copies of the descriptors of from to to.
  static void CopySeries(const vlist::CList& from, vlist::CList& to);
  void WarningBox(const char* path, const char* error);
  // Fills a stamp and reads the values of sample q from the current record.
  void ReadSample(DWORD q, CFileListElem* source, DWORD position);
  void ResetDefaults();
  // The entries of stamps and of every values array (graphLength when the
  // window was last read; the member may change before the next read).
  DWORD windowLength_ = 0;
  void ReadRegistryDefaults();
  // Gives back the title font and the context's font (the viewer's own
  // references; the statistics sheet shares the context's).
  void ReleaseFonts();
  void Repaint();
  void MoveCursor(bool page, bool right);
  // Moves the cursor within the window by drawing over the shown picture.
  void StepCursor(DWORD position);
  // The series of that item name and its index (null while plotCount is 0).
  CSerieDescriptor* SerieNamed(DWORD high, const char* name, DWORD* index = nullptr);
  // Selects match alone (null: keeps the last selected series).
  void SelectMatching(const CSerieDescriptor* match);
  void HideSerie(CSerieDescriptor* serie, DWORD index, bool hide);
  // After a document was read: the first shown series is selected when
  // none is; the window is read from the first source holding a record at
  // or after from (when given), else from the start; then the common end.
  void SelectFirstShownSerie();
  void ReadWindowFrom(bool given, const vdate::TDateTimeRec& from, bool closeFirst);
  void AfterOpen(bool withStatistics);
  // A document read with the statistics table shown: the table as large as
  // its rows need, the split bar's top at least 100 pixels down, so that
  // the graph keeps room above it.
  void FitReadStatistics();
  // The graph view, and the legend and values areas where shown.
  void RepaintCurves();
  void InvalidateArea(const vcom::CRect& area);
};

// A range value written with the series' decimal places (the axes and the
// values column).
std::string RangeText(double value, std::int32_t decimals);

// A date (day number, kNoValue for none: empty) written with the viewer's
// own date mask (DateText of settings.h), every "/" after the first
// character becoming the date separator.
std::string FormatTrendDate(const char* mask, std::int32_t date);
// A time (seconds since midnight, kNoValue for none: empty) with a mask of
// hh, mm and ss (TimeText of settings.h).
std::string FormatTrendTime(const char* mask, std::int32_t time);

// The library's DataView entry points (exported for the registry as
// dv_trend_InitDataView and so on).
vdata::CDataView* InitDataView();
void ScanDataId(vdata::TStr3_& id);
void ScanOpenId(std::uint32_t high, char* id);
void ScanPrependId(vdata::TStr3_& id);
std::uint32_t Version();
void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon);
// Runs once: the framework modules the library uses and dv_trend_.
void Init_();

}  // namespace dv_trend
