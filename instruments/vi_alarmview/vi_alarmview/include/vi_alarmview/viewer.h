// The alarm viewer instrument (class alarm_viewer): its members (the
// message receiver, the trees-shown flag, the view model, the pending
// status bits, the owned views, the pending command list, the
// history-reading state and the group-change procedure's id), its life
// cycle (construction, the edit-time placement, Initialize, Run, Stop,
// Finalize, Done), the panes it builds (tool bar, splitters, table
// frames), its colours, its source section (ReadSelf), the operator's
// keys and commands, the deferred command channel, and the handling of the
// core's alarm event notifications, which turns each event into an alarm
// row of the current table.
//
// Ownership: the viewer owns its model, its views (the frames and their
// tables among them), its graphics context and its pending command list;
// the core owns the viewer. Threads: GUI thread; the core calls DENotify
// there, and the deferred commands come back there through the receiver's
// window. Errors: ReadSelf answers false with the message in the buffer;
// commands whose tool or access condition fails are consumed without
// effect; an event of an element without attributes gets an empty text
// and 0 for id and priority.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "qk/types.h"
#include "qk_data/merger.h"
#include "qk_expr/notify.h"
#include "qk_vinst/instrument.h"
#include "vi_aldlg/model.h"
#include "vi_alarmview/sheet.h"
#include "views/view.h"
#include "views/vsplit.h"
#include "w32/handle.h"

namespace vcont {
class CComboBox;
class CStaticText;
}  // namespace vcont
namespace qk_desc {
class CProcedureEnumerator;
class CPropertiesEnumerator;
}  // namespace qk_desc
namespace vchart {
class CLabelView;
class CDataGroup;
}  // namespace vchart
namespace vchtool {
class CSettingsFile;
}
namespace vtool {
class CToolBox;
class CToolButton;
}  // namespace vtool

namespace vi_alarmview {

using qk::BYTE;
using qk::UINT;

class CAlarmTableFrame;
class CAlarmViewer;
class CElementTreeView;

inline constexpr char kClassName[] = "alarm_viewer";
inline constexpr INT kDefaultWidth = 320;
inline constexpr INT kDefaultHeight = 200;
inline constexpr DWORD kClassMethods = 0x00001E85;
inline constexpr DWORD kClassEvents = 0x000FF807;
inline constexpr DWORD kNoProcedure = 0xFFFFFFFF;
// The view option word every pane of the viewer carries.
inline constexpr std::uint32_t kPaneOptions = 12;
inline constexpr double kTreeRatio = 0.22;
inline constexpr INT kComboWidth = 80;

// Commands of the viewer (menus, tool bar, keys, its own posts).
inline constexpr DWORD kCmdComboChanged = 70;
inline constexpr DWORD kCmdComboChosen = 74;
inline constexpr DWORD kCmdReadFailed = 1139;
inline constexpr DWORD kCmdRunPending = 1149;
inline constexpr DWORD kCmdFocusUpperTree = 1152;
inline constexpr DWORD kCmdFocusLowerTree = 1153;
inline constexpr DWORD kCmdFocusGroupBox = 1167;
inline constexpr DWORD kCmdNextGroup = 1168;
inline constexpr DWORD kCmdPreviousGroup = 1169;
inline constexpr DWORD kCmdMenu = 1171;
inline constexpr DWORD kCmdChooseGroup = 1175;
inline constexpr DWORD kCmdEditGroups = 1176;
inline constexpr DWORD kCmdEditAlarmList = 1177;
inline constexpr DWORD kCmdPrintPage = 1181;
inline constexpr DWORD kCmdShowFinish = 1190;
inline constexpr DWORD kCmdShowRise = 1191;
inline constexpr DWORD kCmdShowConfirm = 1192;
inline constexpr DWORD kCmdBrowse = 1193;
inline constexpr DWORD kCmdConfirmGroup = 1196;
inline constexpr DWORD kCmdFocusUpperFrame = 1198;
inline constexpr DWORD kCmdFocusLowerFrame = 1199;
inline constexpr DWORD kCmdFocusCombo = 1200;
inline constexpr DWORD kCmdTrees = 1204;
inline constexpr DWORD kCmdToolBar = 1205;
inline constexpr DWORD kCmdTableType = 1206;
inline constexpr DWORD kCmdSortOrder = 1207;
inline constexpr DWORD kCmdAddToGroup = 1208;
inline constexpr DWORD kCmdRemoveFromGroup = 1209;
// The navigation keys: Home, End, Page Up, Page Down, Up, Down.
inline constexpr DWORD kCmdNavFirst = 1212, kCmdNavLast = 1213, kCmdNavPageUp = 1214, kCmdNavPageDown = 1215,
                       kCmdNavRowUp = 1216, kCmdNavRowDown = 1217;
inline constexpr DWORD kCmdSaveSettings = 1235;
// An element joins the alarm list (its name and second text in the first
// data word) or leaves it (its name).
inline constexpr DWORD kCmdAddAlarmElement = 1502;
inline constexpr DWORD kCmdRemoveAlarmElement = 1503;
inline constexpr DWORD kCmdLoadSettings = 1236;
inline constexpr DWORD kCmdNothing = 2000;
// The tool that confirms every shown alarm; the command that reads the
// history again.
inline constexpr DWORD kCmdConfirmShown = 1197;
inline constexpr DWORD kCmdReadAgain = 1219;
// The history reading's commands: the range query, a page read, the
// continuation after a late answer, the next forward and backward steps,
// the end of a read.
inline constexpr DWORD kCmdRangeQuery = 1231;
inline constexpr DWORD kCmdPageRead = 1232;
inline constexpr DWORD kCmdContinueRead = 1228;
inline constexpr DWORD kCmdNextForward = 1224;
inline constexpr DWORD kCmdNextBackward = 1225;
inline constexpr DWORD kCmdFinishRead = 1230;
// The print copy's commands: the first record read, the copy closed by
// its owner, the copy's reading of its first record (history state).
inline constexpr DWORD kCmdPrintFirst = 1143;
inline constexpr DWORD kCmdClosePrintCopy = 1144;
inline constexpr DWORD kCmdPrintReading = 1223;
// Read-state bits of the history reading: the first read done (with bit
// 2), the range start reached, a read running, the last read backward.
inline constexpr DWORD kReadStateRead = 1u << 1;
inline constexpr DWORD kReadStateSecond = 1u << 2;
inline constexpr DWORD kReadStateRangeStart = 1u << 3;
inline constexpr DWORD kReadStateBusy = 1u << 26;
inline constexpr DWORD kReadStateBackward = 1u << 31;
// Pending operations.
inline constexpr DWORD poNone = 0, poRange = 1, poAtTime = 13, poForward = 14, poBackward = 15;
// Awaited notifications: none, a value, the range.
inline constexpr DWORD akNone = 0, akValue = 2, akRange = 3;
// Request kinds: oldest page, newest page, one step newer and older, half
// a page newer and older.
inline constexpr DWORD rkOldestPage = 1, rkNewestPage = 2, rkStepNewer = 3, rkStepOlder = 4, rkHalfNewer = 5,
                       rkHalfOlder = 6;
// Directions.
inline constexpr DWORD kForward = 1, kBackward = 2;
inline constexpr DWORD kNoReadHandle = 0xFFFFFFFF;

// Makes the merger of a browse (null: the core's own); a test double of
// the merger goes in here. The previous maker.
using TMergerMaker = qk_data::CHistoricalValueMerger* (*)();
TMergerMaker SetMergerMaker(TMergerMaker maker);

// The notices' texts.
extern const char* const _ConnectionLost;
extern const char* const _DataReading;

// The deferred command channel: the window message of a command that the
// viewer posts to itself (0 for a command outside the table), and back.
UINT DeferredMessageOf(DWORD command);
DWORD DeferredCommandOf(UINT message);

// The wait registration of a deferred command (ipclink's
// RegisterHandleToWait on the default dispatcher); 0 when registered.
using TAlarmIdleRegistration = DWORD (*)(w32::HANDLE idle, const void* owner, w32::HWND window, UINT message);
// Replaces the registration (null: ipclink's again); the previous one.
TAlarmIdleRegistration SetAlarmIdleRegistration(TAlarmIdleRegistration registration);
// The notification flags of the registration: post the message, once.
inline constexpr DWORD kAlarmIdleFlags = 0x10001;

// The hidden window through which the viewer's deferred commands come
// back: a message of the deferred table becomes a command event of the
// viewer, timed as instrument time, while the viewer's model runs.
class CViewerMessageReceiver : public view::CEventHandler {
 public:
  CAlarmViewer* Owner = nullptr;
  qk::BOOL ReceiveMsg(UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
};

// A splitter of the viewer: a part can be hidden, and then the other
// fills the whole pane without a bar.
class CAlarmSplitter : public vsplit::CSplitterPane {
 public:
  bool FirstShown = true;
  bool SecondShown = true;
  void SetShown(bool first, bool second);
  void NewRect(const view::TRect& rect) override;
  void PaintBar(const view::TRect& bar) override;
  void ReceiveEvent(vcore::TEvent* event) override;
};

// The commands deferred while a history read runs, by kind: 0 a group
// (to the front, replacing every queued group), 2 and 3 an element name to
// remove from or add to the active group (always appended), 4 the table
// type, 5 browsing, 6 the sort order, 7 a loaded settings model (each of
// 4-7 queued once: a later one takes the queued entry's place; a settings
// model it replaces is disposed of).
inline constexpr DWORD pkGroup = 0;
inline constexpr DWORD pkRemoveElement = 2;
inline constexpr DWORD pkAddElement = 3;
inline constexpr DWORD pkTableType = 4;
inline constexpr DWORD pkBrowse = 5;
inline constexpr DWORD pkSortOrder = 6;
inline constexpr DWORD pkSettings = 7;

struct TPendingCommand {
  DWORD Kind = pkGroup;
  DWORD Value = 0;
  std::string Name;
  std::unique_ptr<vi_aldlg::CAlarmViewerModel, void (*)(vi_aldlg::CAlarmViewerModel*)> Settings{nullptr, nullptr};
};

class CPendingCommands {
 public:
  void Queue(DWORD kind, DWORD value);
  void QueueName(DWORD kind, const char* name);
  // Takes the model over.
  void QueueSettings(vi_aldlg::CAlarmViewerModel* settings);
  bool Empty() const { return entries_.empty(); }
  std::size_t Size() const { return entries_.size(); }
  const TPendingCommand& At(std::size_t i) const { return entries_[i]; }
  // The head entry taken out (the list must not be empty).
  TPendingCommand Take();
  void Clear() { entries_.clear(); }

 private:
  TPendingCommand* FindKind(DWORD kind);
  std::deque<TPendingCommand> entries_;
};

// Disposes of a settings model the list held (Clear, Done, delete).
void DisposeSettingsModel(vi_aldlg::CAlarmViewerModel* model);

class CAlarmViewer : public qk_vinst::CInstrument {
 public:
  CViewerMessageReceiver Receiver;
  std::uint8_t TreesShown = 0;
  vi_aldlg::CAlarmViewerModel Model;
  DWORD PendingStatus = 0;
  vtool::CToolBox* ToolBar = nullptr;
  vcont::CComboBox* GroupBox = nullptr;
  vcont::CStaticText* GroupLabel = nullptr;
  CAlarmSplitter* MainSplitter = nullptr;
  CAlarmSplitter* UpperSplitter = nullptr;
  CAlarmSplitter* LowerSplitter = nullptr;
  // The element trees beside the tables: the alarm list (kind 0) and the
  // active group (kind 1); owned, null unless tool_content offers them.
  CElementTreeView* UpperTree = nullptr;
  CElementTreeView* LowerTree = nullptr;
  CAlarmTableFrame* UpperFrame = nullptr;
  CAlarmTableFrame* LowerFrame = nullptr;
  CPendingCommands* Pending = nullptr;
  std::uint8_t LayoutPlaced = 0;
  vtool::CToolButton* TableTypeTool = nullptr;
  vtool::CToolButton* SortOrderTool = nullptr;
  // History reading (request kind, pending operation, read-state bits,
  // awaited notification kind).
  DWORD RequestKind = 0;
  DWORD PendingOperation = 0;
  DWORD ReadState = 0;
  DWORD AwaitedKind = 0;
  DWORD GroupChangedId = kNoProcedure;
  qk_data::CHistoricalValueMerger* Merger = nullptr;
  DWORD ReadHandle = kNoReadHandle;
  DWORD Direction = kBackward;
  vchart::CLabelView* LostNotice = nullptr;
  vchart::CLabelView* LoadingNotice = nullptr;
  // The hidden copy that prints (owned), and in a copy the viewer that
  // made it.
  CAlarmViewer* PrintCopy = nullptr;
  CAlarmViewer* PrintOwner = nullptr;
  // A print copy of this viewer exists (Print is disabled meanwhile).
  bool PrintCopyOpen = false;
  // The copy's close is posted and not yet run: a copy that reports its
  // end twice (its failed read, then its table) is closed once, and no
  // close left in the queue can end the copy made after it.
  bool PrintCopyClosing = false;

  CAlarmViewer();
  ~CAlarmViewer() override;

  // --- Own operations ----------------------------------------------------------------
  virtual void UpdateToolStates();
  virtual void BuildPanes();
  virtual void ResetViewState(bool clearId);
  virtual bool PlaceViews(INT x, INT y, INT width, INT height, DWORD errHigh, char* err);
  virtual void InvalidateCurrentTable();

  // --- The base's operations -------------------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void InitInstrument() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  bool NeedsTiming() override { return true; }
  void Prepare(DWORD reasons) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void Run() override;
  void Stop(bool failure) override;
  void Finalize(bool failure) override;
  bool ReadSelf(DWORD high, char* err) override;
  // The inspector's and the source writer's description (description.cpp):
  // the viewer's own part 16 and its blocks; other parts are ignored.
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  bool GetInstrumentInfo(DWORD, DWORD, DWORD, BYTE&) override { return false; }
  // Procedures: the base's, then the viewer's table (ids 0 to 24).
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  bool IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh, char* signature, DWORD& event,
                              bool& sorted, bool& second, DWORD& form) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  void RunProcedure(DWORD id, qk_def::TValue* arguments, qk_def::TValue& result);

  void DENotify(DWORD kind, qk_expr::CDataElement* element, void* data) override;
  void BuildEventRow(qk_expr::CDataElement* element, const qk_expr::TAlarmEventRecord& entry);
  void BuildConfirmRow(qk_expr::CDataElement* element, const qk_expr::TAlarmEventRecord& entry);

  // --- Tool bar and menus ----------------------------------------------------------
  // The pop-up menu run at the instrument: the chosen command, 0 when none.
  DWORD ShowMenu();
  void BuildToolBar();
  void RemoveToolBar();
  // The icons of the table-type and sort tools by the model's state.
  void UpdateTableTypeTool();
  void UpdateSortOrderTool();
  // The current table's own menu commands by tool_content.
  void EnableTableMenu();
  // Enables or disables a command in the tool bar and the current table's menu.
  void EnableCommand(DWORD command, bool on);

  // --- Commands ----------------------------------------------------------------------
  // Deferral: sends the command at once without a receiver window or for a
  // command outside the deferred table, else posts its message to the
  // receiver's window when the GUI thread is next idle.
  void PostCommand(view::CEventHandler* target, DWORD kind, DWORD command);
  // A keyboard event's command (kind 8192) by the key table and the focus
  // order; false when the key is not the viewer's.
  bool TranslateKey(vcore::TEvent& event);
  // The command of Tab or Shift+Tab by the focused pane (0: none).
  DWORD FocusCommand(bool backwards);
  // Runs a command of the command table; false for an id it does not handle.
  bool RunCommand(DWORD command, vcore::TEvent* event);
  bool CanRunNow() const;
  // Runs now when the history is idle and CanRunNow holds, else queues.
  bool RunsNow() const;
  void RunPendingCommands();
  void RunPendingEntry(TPendingCommand& entry);
  // The group change: OnGroupChanged first (its answer may choose
  // another group; its failure is a runtime error), then the group.
  void SetActiveGroup(DWORD number);
  void ToggleTableType();
  void ApplyTableType();
  void ToggleSortOrder();
  void ToggleShownEvent(DWORD bits, DWORD command);
  void ToggleTrees();
  void ToggleToolBar();
  void ChangeGroupElement(DWORD kind, const char* name);
  // The navigation keys in the history table while browsing (the upper
  // table without focus), else in the current table.
  void Navigate(DWORD command);
  // Where the viewer's dialogs open: over its rectangle on the screen, in
  // its root view.
  view::TRect DialogAnchor();
  // 1176 and 1177: the groups (kind 1) or the alarm list (kind 0) edited
  // in the dialog on a copy of the model, taken over on OK.
  void EditListsInDialog(DWORD kind);
  // A tree (both trees) built anew from the model, placed and repainted.
  void RefreshTree(CElementTreeView* tree);
  void RebuildTrees();
  view::CNodeView* DialogOwner();
  // --- History reading -------------------------------------------------------------
  void ToggleBrowsing();
  bool OpenHistory();
  bool CloseHistory();
  bool RestartHistory();
  void RangeQuery();
  void GoLast();
  void GoFirst();
  // The history table's cursor row after Home or End only scrolled: kind
  // 1 the oldest record's end of the window, kind 2 the newest's.
  void SetCursorAfterScroll(DWORD kind);
  // The parts of the main splitter shown: the alarms and the history.
  void SetViewsVisibility(bool alarms, bool history);
  // An element that left the active group while browsing: the merger
  // forgets it, the lower tree is built again, the history reopens.
  void ForgetElement(const char* name);
  void PageUp();
  void PageDown();
  void RowUp();
  void RowDown();
  void RequestPage(const qk_def::CUTC& time, DWORD kind, DWORD direction, INT count);
  void PageRead();
  void ReadAtTime();
  void ReadForward();
  void ReadBackward();
  void ReadFinished();
  void TranslateResult(DWORD& code);
  void ShowConnectionLost();
  void HideConnectionLost();
  void ShowLoading();
  void HideLoading();
  void StartDENotifying(DWORD kind, bool flag, void* data) override;
  // The reading's commands; false for another id.
  bool RunHistoryCommand(DWORD command);
  qk_data::CMergerValueInfo& Record() { return Model.HistoryInfo[0]; }

  // --- Settings file -----------------------------------------------------------------
  // The ".qks" file beside the application through the redirection (for
  // saving where a new file goes, for loading where one is found); "" before
  // compilation.
  std::string SettingsPath(bool saving) const;
  // The viewer's section written anew; false without an expression engine
  // or when the file could not be made or written (its name is logged).
  bool SaveSettings();
  // The viewer's section read into a copy of the model; false (logged)
  // when the file or the section is missing.
  bool LoadSettings(vi_aldlg::CAlarmViewerModel& copy);
  // The section of a loaded file read into the copy; false without it.
  bool ReadSettingsSection(vchtool::CSettingsFile& file, const char* section, vi_aldlg::CAlarmViewerModel& copy);
  // Takes over the settings of a loaded copy and disposes of it.
  void ApplyModel(vi_aldlg::CAlarmViewerModel* copy);
  // A copy loaded and taken over now, or queued while a read runs; false
  // when nothing was loaded.
  bool LoadAndApplySettings();
  void WriteGroup(vchtool::CSettingsFile& file, const vchart::CDataGroup& group) const;
  void ReadGroup(vchtool::CSettingsFile& file, vi_aldlg::CAlarmViewerModel& copy, const std::string& name);

  // --- Print copy --------------------------------------------------------------------
  // Nothing while a copy exists or without a root view.
  void StartPrintCopy();
  // The copy's range by the print setup's interval type (1: its last
  // interval; otherwise the whole history); true.
  bool PreparePrintRange();
  void PrintFirstRecord();
  // The copy's history table prints.
  void PrintPages();
  void SendToOwner(DWORD command);
  void ClosePrintCopy();
  // The print commands; false for another id.
  bool RunPrintCommand(DWORD command, DWORD kind);
  // A merger of the maker (SetMergerMaker) or the core's.
  static qk_data::CHistoricalValueMerger* MakeMerger();
  bool IsPrintCopy() const { return (Model.State & vi_aldlg::kStatePrintCopy) != 0; }
  bool Browsing() const { return Model.Browsing != 0; }
  // The message texts of the notices, by message key.
  vgr::TGContext* OwnContext() const { return gc_; }

 private:
  void RangeKnown();
  void ContinueRead();
  void StartRead(const qk_def::CUTC& time, DWORD kind, DWORD direction, INT count);
  INT HistoryCapacity() const;
  double NowJD() const;
  // The head common to both kinds of rows: kinds, key, name, id, priority.
  TAlarmRow RowHead(qk_expr::CDataElement* element, const qk_expr::TAlarmEventRecord& entry);
  void FillPart(TAlarmEventPart& part, qk_expr::CDataElement* element, const qk_expr::TAlarmEventRecord& entry);
  void AddRow(const TAlarmRow& row);
  // Selects one of the focusable panes and deselects the others.
  void FocusPane(view::CView* pane);
  void FillGroupBox();
  vgr::TGContext* gc_ = nullptr;
};

// A table type from a procedure's argument: "aggregate" (trimmed, any
// case) or the number 1 give the aggregate type, anything else the list.
DWORD TableTypeFromValue(const qk_def::TValue& value);

// The module start: its chain of module starts, once.
void Init_();

}  // namespace vi_alarmview
