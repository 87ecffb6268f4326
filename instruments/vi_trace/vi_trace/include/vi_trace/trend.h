// The trend, class "trend" of vi_trace: on every activation by its timer
// it samples its items' expressions (while its condition holds), keeps the
// last N samples of each item and their shared time stamps in memory,
// writes every sample as one record through the archive data engine of
// qk_odbc, and shows the samples as a scrolling time graph (CTrendGraph,
// graph.h) with a title, a left ruler in the selected item's units, a
// right ruler in percent, an x ruler with time stamps, a value panel and a
// tools panel (panels.h). The operator can lock the graph: the display
// then stands on a copy of the buffers with a cursor that walks back and
// forth through the samples and, past the window's edges, through the
// archived records.
//
// Section entries besides the base's: condition, output, frame, font,
// content, title, title_font, graph_length, h_grid, v_grid, show_grid,
// adjust_grid, the archive sub-sections file, date_item, time_item and
// odbc (and the obsolete flat archive keywords), item ... end_item
// blocks, a colors block, and icon (read and ignored, with a log line).
//
// Buffers: N + 1 entries each (N the graph length in samples, 2 .. 65536),
// position 0 the oldest (kept only to erase the segment that scrolled
// out), N the newest; a time stamp's date 0 marks a position without a
// sample.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release. It owns its items (with their expressions and buffers),
// its condition and output index, the time stamp arrays, the graph (an
// embedded child view), the tools panel, the value panel's scroller and
// node view with the item controls, the archive file list and the engine.
// Threads: the GUI thread. Errors: ReadSelf and Initialize answer false
// with the message (the engine's text for a refused Init, AddItem,
// connection or structure); a failed evaluation abandons the activation;
// the engine reports its own write failures.
#pragma once

#include <cfloat>
#include <string>
#include <string_view>

#include "qk/types.h"
#include "qk_odbc/dataview.h"
#include "qk_odbc/descriptor.h"
#include "qk_odbc/engine.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"
#include "vi_trace/graph.h"
#include "views/vgr.h"

namespace qk_desc {
class CProcedureEnumerator;
class CPropertiesEnumerator;
}
namespace vcont {
class CStaticText;
}
namespace vscan {
class CTextScanner;
}
namespace view {
class CScroller;
class CScrollBar;
class CDBNodeView;
}  // namespace view

namespace vi_trace {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CSerieLamp;
class CSerieButton;
class CToolsPanel;

// Content bits.
enum : DWORD {
  cnXRuler = 0,
  cnLeftRuler = 1,
  cnRightRuler = 2,
  cnVPanel = 3,
  cnHPanel = 4,
  cnTools = 5,
  cnTitle = 6,
  cnTimeStamp = 7,
};
inline constexpr DWORD kDefaultContent = 111;
// Graph length units.
enum : DWORD { guSamples = 0, guSeconds = 1, guMinutes = 2, guHours = 3, guDays = 4 };
// Item status bits.
enum : DWORD { isInvisible = 0, isSelect = 1, isDisabled = 2 };

// The limits of the graph length in samples.
inline constexpr DWORD kMinSamples = 2;
inline constexpr DWORD kMaxSamples = 65536;
inline constexpr DWORD kDefaultLength = 10;
inline constexpr INT kDefaultGrid = 9;
// The default and the limits of the instrument's size.
inline constexpr INT kDefaultWidth = 250, kDefaultHeight = 200;
inline constexpr INT kMinSize = 100, kMaxSize = 30000;
// The tools panel's height.
inline constexpr INT kToolsHeight = 23;

inline constexpr DWORD kItemNameHigh = 63;
inline constexpr DWORD kTextHigh = 31;
inline constexpr DWORD kTitleHigh = 79;
// The last value of an item that has none yet.
inline constexpr double kNoValue = DBL_MAX;
// Colours of the graph.
inline constexpr DWORD kGridColor = 0x7F7F7F;
inline constexpr DWORD kItemColor = 0x00FF00;
// The event procedure a cursor move runs.
inline constexpr char kOnCursorMove[] = "OnCursorMove#";
// The property of the ODBC column types.
inline constexpr char kSqlTypeProperty[] = "sql_type";
// No named constant.
inline constexpr DWORD kNoConst = qk_odbc::kNoConst;

// Tool commands and the notifications of the value panel.
enum : DWORD {
  cmFileBox = 1001,
  cmLock = 1002,
  cmGrid = 1003,
  cmParameters = 1004,
  cmLeft = 1005,
  cmRight = 1006,
  cmPageLeft = 1007,
  cmPageRight = 1008,
  cmSelectChanged = 68,
  cmLampChanged = 69,
};

// The time stamp of one sample: the day number counted from 1 January
// 1600 (0: no sample) and the seconds since midnight.
struct TTimeStamp {
  DWORD Date = 0;
  DWORD Time = 0;
};

// One item: a sampled expression with its archive field and its buffers.
class CTrendItem : public vlist::CListElem {
 public:
  char Name[kItemNameHigh + 1] = {};
  DWORD NameConst = kNoConst;
  DWORD Length = 0;
  DWORD LengthConst = kNoConst;
  DWORD DecPlaces = 0;
  DWORD DecPlacesConst = kNoConst;
  qk_expr::TExprTreeRecord* Expression = nullptr;
  double RangeFrom = 0;
  DWORD RangeFromConst = kNoConst;
  double RangeTo = 100;
  DWORD RangeToConst = kNoConst;
  char Units[kTextHigh + 1] = {};
  DWORD UnitsConst = kNoConst;
  char Label[kTextHigh + 1] = {};
  DWORD LabelConst = kNoConst;
  DWORD Color = kItemColor;
  DWORD Status = 0;
  double DisplayFrom = 0;
  double DisplayTo = 100;
  double LastValue = kNoValue;
  char ValueText[kTextHigh + 1] = {};
  CSerieLamp* Lamp = nullptr;
  CSerieButton* SelectButton = nullptr;
  vcont::CStaticText* ValueView = nullptr;
  double* Samples = nullptr;
  double* Locked = nullptr;
  double* Scratch = nullptr;

  // The value text of a value: empty for an invisible item, else fixed
  // point with dec_places decimals and a blank and the units, or length
  // asterisks when the number is longer than length; the value view is
  // repainted.
  void SetValueText(double value);
  // Frees the three buffers (each pointer cleared).
  void FreeBuffers();
};

class CTrend : public qk_vinst::CInstrument {
 public:
  CTrend();
  ~CTrend() override;

  char TimeFormat[qk_odbc::kFormatHigh + 1] = {};
  char DateFormat[qk_odbc::kFormatHigh + 1] = {};
  BYTE ShowTime = 1;
  BYTE ShowDate = 0;
  qk_odbc::CFileDescriptor Descriptor;
  qk_expr::TExprTreeRecord* Condition = nullptr;
  qk_expr::TDELongHandle Output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* OutputIndex = nullptr;
  DWORD Content = kDefaultContent;
  INT Frame = 1;
  DWORD FrameConst = kNoConst;
  char Title[kTitleHigh + 1] = {};
  DWORD TitleConst = kNoConst;
  vgr::HFONT TitleFont = nullptr;
  DWORD GraphLengthUnits = guSamples;
  DWORD GraphLength = kDefaultLength;
  DWORD GraphLengthConst = kNoConst;
  INT HGrid = kDefaultGrid;
  DWORD HGridConst = kNoConst;
  INT VGrid = kDefaultGrid;
  DWORD VGridConst = kNoConst;
  DWORD ShowGridConst = kNoConst;
  DWORD AdjustGridConst = kNoConst;
  BYTE BWPrint = 0;
  BYTE Landscape = 0;
  vlist::CList Items;
  vgr::TGContext MainContext{};
  vgr::TGContext ValueContext{};
  vgr::TGContext ButtonUpContext{};
  vgr::TGContext ButtonDownContext{};
  CTrendGraph Graph;
  TTimeStamp* Stamps = nullptr;
  TTimeStamp* LockedStamps = nullptr;
  TTimeStamp* ScratchStamps = nullptr;
  // The areas, in the order of the ar... indexes.
  view::TRect Areas[10];
  INT CursorX = 0;
  BYTE CursorShown = 0;
  INT CursorPos = 0;
  BYTE Locked = 0;
  DWORD Samples = kDefaultLength;
  BYTE CursorOnClick = 1;
  CToolsPanel* ToolsPanel = nullptr;
  view::CScroller* PanelScroller = nullptr;
  view::CDBNodeView* PanelView = nullptr;
  vlist::CBList FileList;
  qk_odbc::CDataEngine* Engine = nullptr;
  INT CursorMoveEvent = -1;
  // Set by the layout: the title and x ruler heights, the ruler widths
  // and the value panel's size (width of a vertical, height of a
  // horizontal one).
  INT TitleHeight = 0, XRulerHeight = 0, LeftWidth = 0, RightWidth = 0, PanelSize = 0;
  // Whether the value panel's scroll bar (the vertical one of a vertical
  // panel, the horizontal one of a horizontal panel) was shown at the
  // last layout: when that changes, the layout widens or narrows the
  // panel and its scroller by the bar's size.
  bool PanelBarShown = true;

  // --- The base's operations, in its order ---------------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void InitInstrument() override;
  // The keys of the colors block; a set with the blink flag does nothing,
  // a get with it or of an unknown name gives 0.
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  void Action(DWORD reasons) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  // The trend's page (16: its own entries, the archive descriptor's, the
  // item and colour blocks), the current item (17), the colours (18) and
  // the archive's sub-sections; the order is the written section's.
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  // The base's list, the event OnCursorMove (flag bit 1) and the
  // procedures 0 to 36 (bit 3); 37 to 44 are callable but not listed.
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  // The base's procedures and methods first, then the trend's own table
  // (lenient matching); the id of an own procedure is its index.
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  // An own procedure runs in a stack frame of the base; false for an id
  // past the table.
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;

  // Everything back to the defaults: buffers, items, contexts, the
  // descriptor, the file list and the engine are freed.
  void SetDefaults();
  // The engine, the sizes of the areas, the value panel, the layout and
  // the buffers (without the archive's prefill); false with the engine's
  // text. An empty rectangle keeps the current one.
  bool BuildTrend(const view::TRect& rect, DWORD high, char* err);
  // The graph length in samples from the length, its units and the
  // effective time step.
  void CalcGraphSamples();
  // The buffers for the current N, registered with the graph; prefill
  // from the archive when asked and an engine is bound.
  void AllocateBuffers(bool prefill);
  // The positions of every area (the NewRect part).
  void CalcLayout();
  // The frame: title, rulers, x ruler, panel area, sunken frame.
  void PaintFrame();
  void PaintLeftRuler();
  void PaintRightRuler();
  void PaintXRuler();
  // Repaints the x ruler at once when a graphics context can be had.
  void RefreshXRuler();
  // The value panel (vertical or horizontal, by content) and its
  // controls, built anew.
  void BuildValuePanel();
  void SetShowGrid(bool on);
  void SyncSerieVisibility(bool repaint);
  void SyncSerieSelection();
  // Sets every item's value text from a buffer position of the live or
  // the locked buffers (with a value panel only).
  void ShowValues(DWORD position, bool locked);
  // The item of a name (exact, first match) or a 1-based number; null.
  CTrendItem* FindItem(DWORD nameHigh, const char* name);
  CTrendItem* ItemAt(DWORD number);
  // Lock and cursor.
  void SetLock(bool on);
  bool PrevRecord();
  bool NextRecord();
  void LoadRecord(DWORD position, TTimeStamp* stamps, bool scratch);
  void MoveCursorLeft(bool page);
  void MoveCursorRight(bool page);
  void MoveCursorToX(INT x);
  void FireCursorMove();
  // The property "sql_type" of an ODBC archive (a text of type 14): the
  // type of a column category ("varchar", "char"; "double", "float",
  // "numeric", "decimal", "real"; "datetime", "timestamp", "date",
  // "type_timestamp", exact case) as the data source names it; the
  // structure is made again. False for another property, value or text,
  // or a type the engine cannot give (always for dBase files).
  bool SetSqlType(DWORD nameHigh, const char* name, const qk_def::TValue& value);
  // The graph parameters dialog (command 1004).
  void RunParametersDialog();
  // The template of the trend viewer for an archive (its path or mask):
  // the look, the archive, the items (line styles by the item's place
  // when printing and closing), and the window's start and cursor, or
  // with withCount the dBase header's record count as the length. A new
  // temporary file (path): false, nothing left, when a key or the file
  // cannot be written.
  bool CreateTemplateFile(bool withCount, bool printClose, const std::string& archive, std::string& path);
  // The keys of the length, the time axis and done_after_print in a
  // template the application names; false when it cannot be loaded or
  // saved.
  bool UpdateTemplateFile(const std::string& path, bool print);
  // A trend viewer of the template: in a window of its own at the trend's
  // centre, or off the screen printing (its print command).
  void OpenViewer(const std::string& path, bool print);
  // The archive's temporary template in a viewer, deleted afterwards
  // (nothing without an archive engine); a named one (a bare name
  // through the redirection) updated and opened, the temporary one when
  // it cannot be.
  void CopyToTrendViewer(bool print);
  void CopyToNamedViewer(const std::string& name, bool print);
  // The archive file box's four choices, made anew (dBase and ODBC
  // browsers, the trend viewer, the spreadsheet editor).
  void FillBrowserChoices();
  // A new graph length (units as guSamples .. guDays): the samples, the
  // buffers refilled from the archive, the x ruler.
  void SetGraphLength(DWORD length, DWORD units);
  // The display range of item number (1-based): nothing for equal ends,
  // without series or when unchanged; the ends swapped when reversed.
  void SetSerieRange(DWORD number, double from, double to);
  // The first item with the select bit (null: none); the item selected,
  // its button pressed and the items before it unselected.
  CTrendItem* SelectedItem();
  void SelectItem(CTrendItem* item);
  void SetSerieInvisible(CTrendItem* item, bool invisible);
  void SetSerieColor(CTrendItem* item, DWORD color);
  // The serie properties ("units", "cursor_value", "color", "color_r",
  // "color_g", "color_b", "range" with second; "units", "disable" to
  // set): false for an unknown property or a value of an unfitting type.
  bool GetSerieProperty(CTrendItem* item, std::string_view name, qk_def::TValue& value, qk_def::TValue* second);
  bool SetSerieProperty(CTrendItem* item, std::string_view name, const qk_def::TValue& value);
  // The item an argument names (a name or a 1-based number; null: none)
  // and an item's number (0 for null).
  CTrendItem* ItemOfArgument(const qk_def::TValue& value);
  DWORD NumberOf(const CTrendItem* item);
  // The shown values again: at the cursor when it is shown, else the
  // newest live sample (with a value panel only).
  void RefreshValues();
  // The colour a key of the colors block names (null: no such key), and
  // the context it lies in (null for the graph's colours).
  vgr::TColor* NamedColor(std::string_view key, vgr::TGContext** context);
  // That colour as the defaults give it (0 for no such key).
  DWORD DefaultNamedColor(std::string_view key) const;
  // The name of graph length units (guSamples ...).
  static std::string UnitsName(DWORD units);

  // Whether a content bit is set; whether a value panel is shown.
  bool Has(DWORD bit) const { return (Content >> bit) & 1u; }
  bool HasPanel() const { return Has(cnVPanel) || Has(cnHPanel); }
  // The scroll bar along the value panel (null: no panel or no scroller).
  view::CScrollBar* PanelBar() const;
  // The instrument belongs to an application compiled to run.
  bool Running() const { return (StateFlags & qk_vinst::sfReady) != 0; }
  // The instrument has a timer of its own.
  bool HasTimer() const { return (TimerInfo.Flags & qk_vinst::tfPresent) != 0; }

 private:
  bool RunProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result);
  void DescribeTrend(qk_desc::CPropertiesEnumerator* enumerator);
  // The template's section x_axis (with the window's start and cursor
  // when asked).
  void WriteTimeAxis(vscan::CTextScanner& file, bool withCursor);
  void DisposeItems();
  void DropEngine();
  // The fonts the section gave (references the trend holds; null: a stock
  // font is used): a new one replaces and releases the old.
  void TakeFont(vgr::HFONT& own, vgr::HFONT font);
  vgr::HFONT ownFont_ = nullptr;
  vgr::HFONT ownTitleFont_ = nullptr;
  void FreeStamps();
  void CopyContexts();
  bool ReadItem(DWORD high, char* err);
  bool ReadColors(DWORD high, char* err);
  bool ReadGraphLength(DWORD high, char* err, bool& given);
  bool ReadContent(DWORD high, char* err, DWORD& content);
  // The archive's records newest first into positions N, N - 1, ... 1.
  void Prefill();
  // Reads the current record of the engine: false when it has no date.
  bool ReadStamp(TTimeStamp& stamp);
  double ReadItemValue(const CTrendItem& item);
  // A new archive file started while locked joins the browsing list.
  void NoteNewFile(const char* previousName);
  // The series shown: the live or the locked buffers.
  void RegisterSeries(bool locked);
  // After a cursor move: repaints, panels and the event.
  void AfterMove(bool moved, bool drawCursor);
  bool StepLeft(bool& moved);
  bool StepRight(bool& moved);
  // A move by a sample or a page, to the left or the right.
  void MoveCursor(bool left, bool page);
  // The scratch copies of the locked arrays (made when first needed).
  void KeepScratch();
  void CursorButtons(DWORD state);
  void ShowCursorTime();
  void XorCursor();
};

// A choice of the archive file box that belongs to a trend: the trend
// viewer's choice makes its template for the chosen archive file.
class CTrendDataViewDescriptor : public qk_odbc::CDataViewDescriptor {
 public:
  // The template of the trend's look over the file, with the dBase
  // header's record count as its length; false with the message without
  // a trend or for another DataView, or when it cannot be written.
  bool PrepareTemplateFile(DWORD sourceHigh, const char* source, DWORD templateHigh, char* templateFile,
                           DWORD errorHigh, char* error) override;
  CTrend* Trend = nullptr;
};

// A time stamp's time and date in the archive engine's formats, lower case.
void StampTexts(const TTimeStamp& stamp, std::string& time, std::string& date);

// Area indexes.
enum : DWORD {
  arTitle,
  arGraphFrame,
  arLeftTop,
  arLeftRuler,
  arLeftBottom,
  arRightTop,
  arRightRuler,
  arRightBottom,
  arXRuler,
  arPanel,
};

// The library's maker of the class.
qk_vinst::CInstrument* MakeTrend();

}  // namespace vi_trace
