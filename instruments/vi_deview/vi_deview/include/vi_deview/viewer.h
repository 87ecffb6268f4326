// The data viewer instrument (class data_viewer): the history of the
// shown data group read through a history merger into the chart model,
// live (the window follows the current time and every refresh reads from
// just after the newest buffered sample up to now) or browsing (a locked
// snapshot of the merger read page by page). Each read step is one command
// event: the steps post their follow-up commands through the message
// handler, which brings them back when the GUI thread is idle, so a long
// read never blocks it; a step reads at most 100 values.
//
// In chart mode the viewer shows its chart window in its rectangle and
// hands every value to it; in table mode its table window, whose rows
// take the values. The reading and connection notices are label views
// laid over the viewer.
//
// Life: MakeInstrument constructs; ReadSelf or InitInstrument; Initialize
// (request queue), Run (merger, handler window), Stop, Finalize, Done.
// Ownership: the viewer owns its chart model, chart window, request
// queue, merger, notices and print copy, and its table window; it borrows its compiler. Threads: GUI thread
// only (kernel activations, framework events and merger notifications all
// arrive there). Errors: merger failures show the connection-lost notice
// and end the read; unknown answers count as failures.
#pragma once

#include <memory>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_data/merger.h"
#include "qk_net/utc.h"
#include "qk_vinst/instrument.h"
#include "vi_deview/chartwindow.h"
#include "vi_deview/commands.h"
#include "vi_deview/messages.h"
#include "views/vmenu.h"
#include "vi_deview/table.h"
#include "vi_deviewdl/chart.h"
#include "vi_dlg/describe.h"
#include "vi_dlg/requests.h"
#include "views/view.h"

namespace qk_clnt {
struct TAttributeSet;
}

namespace vi_deview {

using qk::ULONGLONG;

inline constexpr char kClassName[] = "data_viewer";
inline constexpr INT kDefaultWidth = 400;
inline constexpr INT kDefaultHeight = 240;
inline constexpr DWORD kSystemMethods = 0x3F85;
inline constexpr DWORD kSystemEvents = 0xFF807;
inline constexpr DWORD kNoMethod = 0xFFFFFFFF;
inline constexpr DWORD kLostMessageTimerMs = 1000;
// Levels of the viewer's property tree: the family's.
using namespace vi_dlg::levels;
// Value kinds of AddValue.
inline constexpr std::uint8_t vkHistory = 0;
inline constexpr std::uint8_t vkCurrent = 1;

// A notice laid over the viewer (the data-reading or connection-lost text).
// The connection-lost notice blinks: each tick of the viewer's timer swaps
// its paper and text colours.
class CNoticeLabel : public view::CView {
 public:
  char Text[256] = {};
  std::uint8_t Inverted = 0;
  // Swaps the paper and the text colour and repaints.
  void Toggle();
  void PaintView() override;
};

// The view saved around a group change or mode switch.
struct TSavedView {
  std::uint8_t HistoryMode = 0;
  qk_def::CUTC WindowStart;
  qk_def::CUTC WindowEnd;
  qk_def::CUTC FirstData;
  qk_def::CUTC LastData;
  std::int64_t IntervalMs = 0;
  double Interval = 0;
  INT GridCount = 0;
  double CursorTime = -1.0;
};

// A property path split into its lower-cased parts (the third unused by
// the viewer); false for an empty path, a fourth part or a part longer
// than 63 characters.
struct TPropertyPath {
  std::string First;
  std::string Second;
  std::string Third;
};
bool SplitPropertyPath(const char* path, TPropertyPath& out);

// The viewer's command of a key event (events.cpp) by the event's kind,
// its key code, the mode, history mode and a time axis beginning at the
// right (or bottom); 0 when the key is none of the viewer's.
DWORD ViewerKeyCommand(std::uint32_t kind, std::uint32_t code, bool table, bool history, bool reversed);

class CViewer : public qk_vinst::CInstrument {
 public:
  CViewerMsgReceiver receiver;
  bool viewsPlaced = false;
  DWORD browseFlags = 0;
  CDataViewerChart chart;
  // The chart mode's window (null in table mode and before the views are made).
  CViewerChartWindow* chartWindow = nullptr;
  // The table mode's window (null in chart mode and before the views are made).
  CViewerTableWindow* tablePane = nullptr;
  vi_dlg::CRequestQueue* requestQueue = nullptr;
  ULONGLONG nextRefreshTime = 0;
  qk_data::CHistoricalValueMerger* merger = nullptr;
  CNoticeLabel* lostMessage = nullptr;
  CNoticeLabel* readingMessage = nullptr;
  INT readState = rsIdle;
  DWORD readFlags = 0;
  DWORD pendingRequest = prNone;
  vchart::CSeries* readSeries = nullptr;
  TSavedView savedView;
  DWORD valueCount = 0;
  DWORD onBlinkId = kNoMethod;
  DWORD onModeChangedId = kNoMethod;
  DWORD onGroupChangedId = kNoMethod;
  CViewer* printSource = nullptr;
  CViewer* printCopy = nullptr;

  // The reading's time stamps: where the next read starts, where it stops,
  // where the previous one stopped, the last value handed on, and the seek
  // targets of the browsing operations.
  qk_def::CUTC BrowseStart;
  qk_def::CUTC ReadEnd;
  qk_def::CUTC LastRead;
  qk_def::CUTC LastValueTime;
  qk_def::CUTC SeekTarget;
  qk_def::CUTC SeekSecond;
  // Where the first merger read of a page is made (the read start unless
  // a search time was given).
  qk_def::CUTC SeekSearch;
  DWORD Direction = kForward;
  DWORD BrowseReason = 0;
  DWORD ReadKind = 1;
  // Table mode: the rows a browse read may bring (0: no limit), and the
  // rows it has brought.
  DWORD RowLimit = 0;
  DWORD RowsRead = 0;
  // The merger's lock word while browsing, and in a print copy its print lock.
  DWORD MergerLock = qk_data::kNoMergerHandle;
  DWORD PrintLock = qk_data::kNoMergerHandle;
  // The Julian date of the previous activation.
  double LastActionJD = 0;

  CViewer();
  ~CViewer() override;

  // --- The base's operations -------------------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void InitInstrument() override;
  bool NeedsTiming() override { return true; }
  void Prepare(DWORD reasons) override;
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void Run() override;
  void Stop(bool failure) override;
  void Finalize(bool failure) override;
  void StartDENotifying(DWORD kind, bool flag, void* data) override;
  bool ReadSelf(DWORD high, char* err) override;
  // The rows of one level of the property tree (describe.cpp); a level
  // not listed below gives none.
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  // Colours by name (colors.cpp): with the blink flag only
  // "background_blink_color"; a name that names nothing reads 0 and
  // changes nothing.
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  // Procedures and events (procedures.cpp): the 116 procedures, whose
  // table positions are their method ids, and the events OnBlink,
  // OnModeChanged and OnGroupChanged. Invoke answers false only for an id
  // beyond the table; while the chart is not started a procedure does
  // nothing; an argument that names nothing changes nothing.
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature, DWORD& event,
                              bool& sorted, bool& second, DWORD& form) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  // Printing (printing.cpp): the page of a print copy in chart mode, the
  // copy's end of printing, and the viewer's rectangle: a negative width
  // or height (a minimised viewer) hides the values window of a history
  // chart and the next rectangle only shows it again; any other rectangle
  // lays the chart window out (the legend a tenth of it, the time axis
  // the plot's length) and a live read under way starts over. Hiding the
  // viewer stands for minimising it, showing it for the next rectangle.
  qk::BOOL Print(vgr::TPrintParam* param) override;
  void SetPrinting(bool on) override;
  void NewRect(const view::TRect& rect) override;
  void SetVisible(bool on) override;
  void PaintView() override;

  // --- Own operations ----------------------------------------------------------------
  virtual bool AddValue(std::uint8_t kind, const qk_data::CMergerValueInfo& value, const qk_def::CUTC& time);
  virtual void SelectGroup(DWORD number, bool rebind);
  virtual void SwitchMode();
  virtual void ReadAtTime(qk_data::CMergerValueInfo& record);
  virtual void SeekTime(const qk_def::CUTC& time, DWORD reason, DWORD kind, DWORD rows);
  virtual void SeekTimeAt(const qk_def::CUTC& search, const qk_def::CUTC& time, DWORD reason, DWORD kind, DWORD rows);
  virtual void SeekTimeAtStart(const qk_def::CUTC& search, const qk_def::CUTC& time, DWORD reason, DWORD kind,
                               DWORD rows);
  virtual void ReadNextValues(qk_data::CMergerValueInfo& record);
  virtual void ReadPrevValues(qk_data::CMergerValueInfo& record);
  virtual bool FindPrevValueTime(double t, double& out);
  virtual void BrowseToTime(const qk_def::CUTC& time, DWORD a, DWORD b);
  // Browsing moves (command 2012, 2008, 2009, 2006, 2007). In table mode
  // they move the first shown row within the rows read, and read half a
  // page more (or the first page again) at the rows' ends; moves at the
  // ends of the data, or asked while a read is under way, do nothing.
  //
  // In chart mode (commands 2006 to 2017 in history mode) the steps by one
  // scroll step (2006, 2007, held 2015, 2017) and Home and End (2012, 2013)
  // first let the chart window move its time cursor over the samples it
  // holds; only at their edge is history read: a step back reads the page
  // before the window, a step forward moves the window on by a scroll
  // step and reads that step. 2010 and 2011 move the window to the
  // previous or next existing data; held Shift moves the window by
  // lengths without reading (2014, 2016), and the next page command reads
  // the window it was moved to.
  virtual void BrowseRefresh();
  virtual void BrowsePrevData();
  virtual void BrowseNextData();
  virtual void BrowsePrevPage();
  virtual void BrowseNextPage();
  virtual void BrowseBack();
  virtual void BrowseForward();
  // False when there was no step (the window at the first or within a
  // length of the last data time in browse mode).
  virtual bool StepBack();
  virtual bool HistoryStepBack();
  virtual bool StepForward();
  virtual bool HistoryStepForward();
  virtual void CreateViews();
  virtual void ResetEventIds(bool flag);
  virtual bool ApplyRect(INT x, INT y, INT width, INT height, DWORD, DWORD);

  void DestroyViews();
  // The print copy: made off screen over a copy of the chart model and a
  // locked copy of the merger (nothing while one exists or without a
  // root view); destroyed, its lock released, print enabled again.
  void StartPrint();
  void EndPrint();
  // The print parameters of the copy's job (the caller frees them):
  // kind 2, pages 1 to 65535, one copy, the margins 2, 1.5, 1.5 and 1.5 cm,
  // landscape by the print setup's option byte.
  vgr::TPrintParam* MakePrintParam();
  // The copy's print window by the print setup's interval type (the
  // shown window, a fixed length up to the last data, an interval the
  // user chooses, or for a table the last 100 rows); the header and footer
  // measured. False ends the print.
  bool PreparePrintRange();
  // The time interval dialog over the printing viewer, offering the window
  // within the data: the chosen interval becomes the window (and a table's
  // data); false when cancelled.
  bool ChoosePrintInterval();
  // The header and footer of a printed page, painted across width from
  // the page's top (y 5) and from footerTop + 5.
  void PaintPrintFrame(INT width, INT footerTop);
  // Command 1170: the group the window's combo box shows becomes the
  // active one (queued while a read is busy).
  void ChooseShownGroup();
  void CallOnModeChanged();
  void CallOnGroupChanged(DWORD& number);
  void FollowCurrentTime();
  // Enables or disables a command wherever it stands (in chart mode the
  // chart window's tool box, in table mode the table window's tool box
  // and the sheet's menu).
  void EnableCommand(DWORD command, bool flag);
  bool HistoryReady() const;

  // The user commands of the menus, tool boxes and keys (usercommands.cpp):
  // true for a command handled there. A dialog opens at the viewer's
  // place under its root view.
  bool RunUserCommand(DWORD command);
  // Command 1167: the groups in a pop-up combo box centred over the
  // viewer; a confirmed other group is shown now or after the read.
  void ChooseGroupByPopup();
  void ChooseGroupByDialog();
  // Command 1176: the series dialog over a copy; confirmed, the copy's
  // groups replace the viewer's and its active group is shown.
  void EditGroups();
  void EditPrintPage();
  // Command 1173: the time-axis dialog over a copy; confirmed, the copy's
  // time axis is applied now or after the read under way.
  void EditTimeAxis();
  // Command 1123 in chart mode: the settings over a copy; confirmed, the
  // copy is applied now or after the read under way (request 13). Nothing
  // opens without access or without an enabled page.
  void EditSettings();
  // Command 1172: the content dialog over a copy; confirmed, the copy's
  // content and look are applied now or after the read under way.
  void EditContent();
  // Command 1174: the Y-axes dialog over a copy; confirmed, its axes are
  // applied now or after the read under way.
  void EditYAxes();
  // An edited copy handed to its apply step (which applies it now or
  // queues it while a read is busy, and takes it over).
  void HandOverCopy(std::unique_ptr<CDataViewerChart>& copy, void (CViewer::*apply)(vchart::CChart*&, bool&));
  // Commands 1178, 1179 and 1180: the grid, title and legend dialogs over
  // a copy; confirmed, the copy's part replaces the viewer's (a moved
  // legend lays the windows out anew, after the read under way).
  void EditGrid();
  void EditTitle();
  void EditLegend();
  // Command 1182: the value window's dialog over a copy; confirmed, the
  // copy's value window (with its font) replaces the viewer's.
  void EditValuesWindow();
  // Command 2023: the start time dialog; a new start is browsed to now,
  // or by the read under way when it starts over.
  void AskStartTime();
  // A group change or browse mode switch now, or queued while a read
  // runs (the read then starts over).
  void SelectGroupOrQueue(DWORD number);
  void BrowseModeOrQueue(bool fromMenu);
  bool Busy() const;
  view::TRect DialogAnchor();
  view::CNodeView* DialogOwner();

  // Deferral: sends the command at once, or posts its message to the
  // handler's window when the GUI thread is next idle.
  void PostCommand(view::CEventHandler* target, DWORD kind, DWORD command);
  void SendCommand(DWORD command) { view::CEventHandler::Send(this, vcore::evCommand, command); }

  // Browsing.
  void EnterBrowseMode(bool finishAtRange);
  void LeaveBrowseMode();
  void ApplyBrowseMode(bool on);
  void FinishBrowse();
  // The view saved before a change of the viewer, read again: in chart
  // mode its window for the data and window length found now (with no
  // visible series it ends at the saved last data time; else it keeps its
  // end, not before the first data; a saved cursor in the data but outside
  // takes it along; never past the last data), the cursor at its time.
  void RestoreSavedView();
  // The first display of a browse read: the window of the mode takes the
  // browsing form (the table's buttons, the chart's tools), then as
  // UpdateBrowseDisplay.
  void BeginBrowseDisplay();
  // Every later one: the window of the mode painted again, the chart's
  // value display at the cursor.
  void UpdateBrowseDisplay();
  // Requests.
  void ProcessRequests();
  // Results and notices.
  void MapReadResult(bool keep, DWORD& result);
  void ShowConnectionLost();
  void HideReadingMessage();
  void HideLostMessage();
  void ShowReadingNotice();
  INT CompareTimes(const qk_def::CUTC& a, const qk_def::CUTC& b) const;
  bool IsPrintCopy() const { return (chart.FlagWord & csPrintCopy) != 0; }
  bool IsStarted() const { return chart.Running != 0; }
  // The kernel's current time as a Julian date and in milliseconds.
  double KernelJD() const;
  ULONGLONG KernelTime() const;
  // The refresh period in ms: 0 with a series of current values.
  ULONGLONG RefreshPeriod() const;
  qk_data::CMergerValueInfo& Record() { return chart.HistoryValues[0]; }
  DWORD LockWord() const { return IsPrintCopy() ? PrintLock : (chart.BrowseMode ? MergerLock : 0); }

  // --- Properties by path (properties.cpp) ---------------------------------------------------
  // The application's procedures name a part of the chart by a dotted,
  // case-insensitive path. A path, axis or element that names nothing
  // changes nothing; the getters then answer false, 0, an empty text or
  // the framework's default font. A change a read under way would disturb
  // waits in the request queue (ApplyOrQueue).
  bool Idle() const;
  // Idle with an empty queue: apply now; idle with requests queued: post
  // and process the queue, so the change takes its turn; busy: post.
  void ApplyOrQueue(const std::function<void()>& post, const std::function<void()>& apply);
  bool GetPartVisible(const char* path);
  void SetPartVisible(const char* path, bool on);
  // The title shown or hidden: nothing when the bit and the window of the
  // mode agree already; else the bit set, then the window refreshed, or
  // after a busy read (refresh request, at the front).
  void ShowTitle(bool on);
  // Whether the window of the mode holds a title view.
  bool TitleViewCheck() const;
  bool GetItemVisible(const char* path, const char* item);
  void SetItemVisible(const char* path, const char* item, bool on);
  bool IsInGroup(DWORD group, const char* element);
  // True when the group changed; the shown series are not rebuilt.
  bool SetGroupItem(DWORD group, const char* element, bool on);
  vgr::HFONT GetPartFont(const char* path);
  // Takes over the caller's reference of the font.
  void SetPartFont(const char* path, vgr::HFONT font);
  void GetPartText(const char* path, DWORD high, char* text);
  void SetPartText(const char* path, const char* text);
  void GetAxisText(const char* path, const char* axisName, DWORD high, char* text);
  void SetAxisText(const char* path, const char* axisName, const char* text);
  double GetTimeAxisValue(const char* path);
  double GetAxisValue(const char* path, const char* axisName);
  void SetAxisValue(const char* path, const char* axisName, double value);
  void GetAxisPair(const char* path, const char* axisName, double& first, double& second);
  void SetAxisPair(const char* path, const char* axisName, double first, double second);
  void SetTimeAxis(double seconds, INT sections);
  void SetAxisRange(DWORD position, vchart::CAxis& axis, double lower, double upper);
  void SetAxisLogScale(DWORD position, bool on);
  void SetToolBarVisible(bool on);
  void UpdateAxisView(DWORD position, vchart::CAxis& axis);
  // The settings file (settings.cpp): its path (the application's source
  // with "qks", redirected for saving or for an existing file); the
  // viewer's section written (false when the file cannot be made, read or
  // written: then the old file stays as it was); read into a copy (false,
  // logged, when the file or the section is missing); a copy read and
  // applied (queued while a read runs).
  std::string SettingsPath(bool saving) const;
  bool SaveSettings();
  bool LoadSettings(CDataViewerChart& copy);
  bool LoadAndApplySettings();
  // The Y axis of a name and its position in the axis list.
  vchart::CAxis* FindYAxis(const char* name, DWORD& position) const;
  // The read section checked against the application (section.cpp): a
  // chart without a Y axis gets one, reversed ranges and limits are put
  // in order, and the groups' entries are checked against the elements
  // and axes; each fault is a compile error at its source position, an
  // entry without an axis a warning. True when no error was raised.
  bool CheckDescription();
  // The time axis takes the length of the chart window's plot area: its
  // width in a horizontal chart, its height in a vertical one.
  void FitTimeAxisToPlot();
  // The attributes the viewer reads from the elements it shows; the
  // sections it may show register them after the section is read.
  static const qk_clnt::TAttributeSet& UsedAttributes();
  // The run-time pop-up menu's entries (menu.cpp) by the offered
  // commands and the mode; false, and no entry, when none of the mode's
  // menu commands is offered.
  bool FillContextMenu(view::CAbstractMenu& menu);
  // Input (events.cpp): a hot key rewritten into the viewer's command
  // (true when it was one; an unselected viewer's, or one with access
  // denied, is stopped instead).
  bool TranslateKey(vcore::TEvent* event);
  // A key left untouched in table mode, given to the sheet; true when the
  // sheet took it.
  bool PassKeyToSheet(vcore::TEvent* event);
  // The pop-up menu is offered in a running application, not in a print
  // copy, and with access allowed.
  bool MenuAllowed();
  // The pop-up menu centred at the viewer's top, kept on the screen; the
  // chosen command (0 for none).
  DWORD RunContextMenu();
  // The menu, when allowed, and its chosen command posted.
  void OfferContextMenu();
  // The next (by 1) or previous (by -1) group, when there is one.
  void StepGroup(int by);
  // The browsing commands 2006 to 2017; false for any other.
  bool RunBrowseCommand(DWORD command);
  // The commands ReceiveEvent dispatches (viewer.cpp).
  void ReceiveCommand(vcore::TEvent* event);
  // Where the last pop-up menu was shown (screen coordinates).
  view::TRect MenuPlace;

 protected:
  // The command steps of the reading (ReceiveEvent dispatches them).
  void OnPageRead();
  void OnGetNextValue();
  void OnGetPrevValue();
  // A backward read goes on: no row limit, fewer rows read than it, or a
  // value of a row read already.
  bool BelowReadLimit();
  // A print copy of a table with the default interval (read backward).
  bool DefaultTablePrint() const;
  void OnGetFirstValue();
  void OnGetLastValue();
  void OnFinishPending();
  void OnRangeRequest();
  void OnNewData();
  void OnPaintData();
  void OnRepaintMany();
  // Table mode: the live read's start (TableTopTime of the table pane);
  // false, the time untouched, without rows.
  bool TableStart(qk_def::CUTC& time) const;
  void OnRereadWindow();
  void OnWindowChanged();
  void OnFollowTime();
  // The print copy's steps: 1145 starts its read with the range, 1143
  // reads its page; the end of its print goes to its master, deferred.
  void OnPrintStart();
  void OnPrintReadPage();
  void NotifyPrintEnded();
  // The copy's pages once its read is done: the chart or the table.
  void PrintCopyPages();
  bool printEndNotified_ = false;
  bool GetNextValueRepeat(DWORD lock, DWORD& result);
  void EndForwardReading();
  void Paint() override;
  void Pending(DWORD kind = prValues);
  void ReadPage(qk_data::CMergerValueInfo& record);
  // A value of the read goes on when its stamp lies beyond the last one
  // handed on, or equals it for an element not handed on at that stamp.
  bool IsInReadRange();
  void NoteValueHandedOn(const qk_data::CMergerValueInfo& value, const qk_def::CUTC& time);
  struct TValueSource {
    const qk_expr::CDataElement* Element;
    INT Index;
    bool operator==(const TValueSource&) const = default;
  };
  std::vector<TValueSource> lastValueSources_;
  void InitBrowseWindow();
  void PrepareLastPage();
  // Command 2013 and the end of the range request: the last window of the
  // data read again (in table mode the last rows, backward from the last
  // data time).
  void ReloadAtCursor();
  void ReloadWindow();
  // Table mode: the pane's rows (null without a table pane), emptied for
  // a new read; the first shown row set (clamped to the rows) and shown;
  // where a finished read leaves the first shown row, by the browse
  // reason, relative to the row that was first shown when it began.
  CViewerRowBuffer* TableRows() const;
  DWORD TableReadRows() const;
  void ResetTableRows();
  void ShowTableFrom(INT first);
  void PlaceTableRows();
  // A move within the rows read: the read state of the move while the
  // rows are shown from first, then idle.
  void EndTableMove(INT state, INT first);
  void TablePageBack();
  void TablePageOn();
  // Chart mode: whether the chart window leaves a command to the viewer's
  // read (CViewerChartWindow::AgreesToBrowse); the end of a move that
  // read nothing; the chart window following a moved time axis; the
  // chart branches of BrowseBack and BrowseForward; the window moved on
  // to start at a time, the samples still inside kept and the rest of the
  // window read (BrowseForwardToData: by one scroll step).
  bool ChartAgrees(DWORD command);
  void EndChartMove();
  void ChartWindowMoved();
  void ChartStepBack();
  void ChartStepForward();
  void ScrollWindowForward(double start);
  void BrowseForwardToData();
  // EnterBrowseMode's work when browse mode was off.
  void StartBrowsing(bool finishAtRange);
  qk_def::CUTC tableAnchor_;
  bool tableAnchored_ = false;
  bool tablePlacing_ = false;
  bool PositionAxis(const qk_def::CUTC& start, DWORD kind);
  void SeekTimeFrom(const qk_def::CUTC& search, const qk_def::CUTC& time, DWORD reason, DWORD kind, DWORD rows);
  void SeekTimeStep(const qk_def::CUTC& search, const qk_def::CUTC& time, DWORD reason, DWORD kind,
                    DWORD direction);
  // The single-element steps of the first-values and last-values passes.
  bool NextReadSeries();
  qk_expr::CDataElement* ReadElement() const;
  void ReadFirstValueOfElement();
  void ReadPrevValueOfElement();
  void ReadLastValueOfElement();
  void ReadNextValueOfElement();
  void ContinueSeriesStep();
  void ScrollWindowTo(double jd);
  void ApplyRequest(vi_dlg::CRequest& request, bool& reposted);
  void ApplyTimeAxis(vchart::CChart*& copy, bool& reposted);
  void CopyTimeAxisSettings(const CDataViewerChart& edited);
  // The window length (seconds) and grid count, then the window reset.
  void ApplyTimeWindow(double seconds, INT gridCount, bool& reposted);
  void SetTimeZone(DWORD zone);
  void SetTimeAxisReversed(DWORD reversed);
  void ChangeAxesArrangement();
  void ApplyContent(vchart::CChart*& copy, bool& reposted);
  // The edited model over the viewer's (its own series kept, the group's
  // taken anew), the windows made again.
  void ApplyChartModel(vchart::CChart*& copy, bool& reposted);
  // The edited Y axes and their arrangement.
  void ApplyYAxes(vchart::CChart*& copy, bool& reposted);
  void ApplyLegend(vchart::CChart*& copy);
  void SetLegendPosition(DWORD position);
  void SetOrientation(DWORD orientation);
  void ShowWindowPart(DWORD part, bool shown);
  // The window of the mode laid out and painted again, its title view
  // following the title bit.
  void RefreshWindow();
  // Both windows destroyed and the mode's made again; a running viewer
  // reads its window again.
  void RemakeViews();
  // RemakeViews as the operation, the reading suspended meanwhile.
  void RemakeViewsSuspended(DWORD operation);
  void SaveReadState(TSavedView& record);
  void ResumeReadState(const TSavedView& record);
  // The end of a group or mode change: the read resumed from the saved
  // state, a browsed window read again for the new views and series.
  void ResumeAfterChange();
  void RefreshAxes();
  void LayOutNotice(CNoticeLabel* label);
  // Procedures: the application's event procedures found, one called (a
  // failure stops the application with the run-time error under the
  // instrument's name), a procedure run, and the group and name a series
  // procedure names (false for a group name that names no group), the
  // entry of a group, and a series' colour, width or Y axis set.
  void ResolveEventIds();
  bool CallEvent(DWORD id, qk_def::TValue* arguments);
  void CallOnBlink(bool on);
  void UpdateBlinking();
  void RunProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result);
  bool SeriesTarget(DWORD id, DWORD first, qk_def::TValue* arguments, DWORD& group, std::string& name, DWORD& next);
  bool GroupEntry(DWORD group, const std::string& name, vchart::CGroupItem*& entry);
  static constexpr DWORD kSeriesColor = 0;
  static constexpr DWORD kSeriesWidth = 1;
  static constexpr DWORD kSeriesAxis = 2;
  void SetSeriesProperty(DWORD group, const std::string& name, DWORD kind, std::int32_t value);
  // Properties by path: the font field a path names, the title of the
  // mode repainted, an axis's changed look brought to the chart window,
  // and a range or scale stored with the chart's repainting held.
  vgr::HFONT* FontField(const TPropertyPath& p);
  void RepaintTitle();
  // The colour field a colour name addresses (null for none) and the view
  // a change repaints.
  vgr::TColor* ColorField(DWORD nameHigh, const char* name, bool blink, INT& view);
  bool AxisHasView(const vchart::CAxis& axis) const;
  void RedrawAxisChange(const vchart::CAxis& axis);
  void ApplyAxisChange(DWORD position, vchart::CAxis& axis, const std::function<void()>& store);

  // Merger calls, timed.
  DWORD MergerValueTime(DWORD lock, const qk_def::CUTC& time);
  DWORD MergerStep(DWORD lock, bool next);
  DWORD MergerRange(DWORD lock);
  // The next value of a forward read, mapped.
  DWORD ForwardStep(DWORD lock);

  // The rounds of a page its first read already took (the value ReadAtTime
  // handed on), so that no step hands on more than 100 values.
  INT TakePageRounds();
  INT pageRounds_ = 0;
  // The kind of the request a read at a time left pending (the range's,
  // when it went on to the first data time).
  DWORD pendingKind_ = prNone;
  vgr::TGContext* gc_ = nullptr;
};

// The message texts and the runtime message keys of the viewer.
extern const char* const _ConnectionLost;
extern const char* const _DataReading;
extern const char* const _PrintConnectionLost;
inline constexpr char kMessageSection[] = "data_viewer";
inline constexpr char kKeyConnectionLost[] = "_ConnectionLost";
inline constexpr char kKeyDataReading[] = "_DataReading";

// The module start: its chain of module starts, once.
void Init_();

}  // namespace vi_deview
