// The alarm viewer's view model: its settings (contents, tool contents,
// table type, column sets and layouts, shown events, sort order, colours,
// masks, fonts, kind and state texts, time zone), the data groups with the
// active group, the alarm list with its registrations with the core's
// notifications and with the history merger, the confirmation requests it
// sends the core, the history time block and the print setup.
//
// Column kinds: 0 icon, 1 name, 2 alarm_kind, 3 event_kind, 4 alarm_state,
// 5 text, 6 alarm_id, 7 priority, then in the list table 8 operator,
// 9 date, 10 time, 11 value, in the aggregate table 8-11 the four of the
// rise, 12-15 of the finish, 16-19 of the confirmation.
//
// Ownership: the model owns its groups, its alarm list and the font
// references its readers took; the engine and the viewer are the
// caller's. A clone belongs to its caller (Done, Clear, delete).
// Threads: GUI thread. Errors: none; an element the engine does not
// identify is skipped or kept unbound, ConfirmElement answers false.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_data/merger.h"
#include "qk_net/utc.h"
#include "vi_alarmview/items.h"
#include "vi_dlg/fonts.h"
#include "vi_dlg/groups.h"
#include "vi_dlg/print.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace qk_expr {
class CExpressionEngine;
}
namespace qk_vinst {
class CInstrument;
}
namespace vchtool {
class CSettingsFile;
}

namespace vi_aldlg {

using qk::DWORD;
using qk::INT;

// content bits.
inline constexpr DWORD kContentToolBar = 1u << 0;
inline constexpr DWORD kContentTree = 1u << 1;
inline constexpr DWORD kContentHistory = 1u << 2;
// tool_content bits.
inline constexpr DWORD kToolChangeGroup = 1u << 0;
inline constexpr DWORD kToolShowEvents = 1u << 1;
inline constexpr DWORD kToolConfirm = 1u << 2;
inline constexpr DWORD kToolBrowse = 1u << 3;
inline constexpr DWORD kToolEditAlarmList = 1u << 4;
inline constexpr DWORD kToolEditGroups = 1u << 5;
inline constexpr DWORD kToolSortOrder = 1u << 6;
inline constexpr DWORD kToolTableType = 1u << 7;
inline constexpr DWORD kToolEditPrintPage = 1u << 8;
inline constexpr DWORD kToolPrint = 1u << 9;
inline constexpr DWORD kToolSettings = 1u << 10;
// show_events bits (confirm_group goes with confirm).
inline constexpr DWORD kShowRise = 1u << 0;
inline constexpr DWORD kShowFinish = 1u << 1;
inline constexpr DWORD kShowConfirm = 1u << 2;
inline constexpr DWORD kShowConfirmGroup = 1u << 3;
// Table types and sort orders.
inline constexpr DWORD kTableList = 0;
inline constexpr DWORD kTableAggregate = 1;
inline constexpr DWORD kSortAscending = 0;
inline constexpr DWORD kSortDescending = 1;
// Column kinds.
inline constexpr INT kColIcon = 0;
inline constexpr INT kColName = 1;
inline constexpr INT kColAlarmKind = 2;
inline constexpr INT kColEventKind = 3;
inline constexpr INT kColAlarmState = 4;
inline constexpr INT kColText = 5;
inline constexpr INT kColAlarmId = 6;
inline constexpr INT kColPriority = 7;
inline constexpr INT kColOperator = 8;
inline constexpr INT kColDate = 9;
inline constexpr INT kColTime = 10;
inline constexpr INT kColValue = 11;
inline constexpr INT kColLastList = 11;
inline constexpr INT kColLastAggregate = 19;
// A layout holds 19 kinds, -1 after the last column.
inline constexpr DWORD kLayoutSize = 19;
inline constexpr INT kNoColumn = -1;
// State word bits.
inline constexpr DWORD kStateBusy = 1u << 1;
inline constexpr DWORD kStateSettingsChanged = 1u << 6;
inline constexpr DWORD kStatePrintCopy = 1u << 5;
inline constexpr DWORD kStatePrintOrientation = 1u << 29;
// History state: idle.
inline constexpr DWORD kHistoryIdle = 1100;
// The words of the model.
inline constexpr DWORD kModelWord = 1000;
// Kind, state and event texts.
inline constexpr DWORD kKindTextHigh = 63;
inline constexpr DWORD kMaskTextHigh = 255;
// Notification kind of a confirmation request.
inline constexpr DWORD kConfirmNotifyKind = 5;

// Default settings.
inline constexpr DWORD kDefaultContent = kContentToolBar;
inline constexpr DWORD kDefaultToolContent = 0x3FF;
inline constexpr DWORD kDefaultListContent = 0xFBF;
inline constexpr DWORD kDefaultAggregateContent = 0xFFFB7;
inline constexpr DWORD kDefaultShowEvents = 15;
inline constexpr DWORD kDefaultDecPlaces = 2;
inline constexpr DWORD kDefaultHistoryRatio = 50;
inline constexpr vgr::TColor kDefaultSheetColor = 0xFFFFFF;
inline constexpr vgr::TColor kDefaultTextColor = 0x000000;
inline constexpr vgr::TColor kDefaultActiveAlarm = 0x0000FF;
inline constexpr vgr::TColor kDefaultActiveConfirmedAlarm = 0xFF0000;
inline constexpr vgr::TColor kDefaultInactiveAlarm = 0x000000;
inline constexpr vgr::TColor kDefaultInactiveConfirmedAlarm = 0xFF00FF;
inline constexpr vgr::TColor kDefaultConfirmColor = 0x7F7F7F;
inline constexpr char kDefaultTimeMask[] = "HH:mm:ss,fff";
// The default kind and state texts, in the order of the model's texts.
inline constexpr const char* kAlarmKindDefaults[4] = {"LA", "HA", "LW", "HW"};
inline constexpr const char* kEventKindDefaults[4] = {"S", "F", "C", "G"};
inline constexpr const char* kAlarmStateDefaults[4] = {"S", "SF", "SC", "SFC"};

// The module-wide defaults that the model's constructor refreshes: the
// font of the runtime's shared context 16 and the paper of context 12.
struct TAlarmDefaults {
  vgr::HFONT Font = nullptr;
  vgr::TColor Paper = 0xFFFFFF;
};
const TAlarmDefaults& RefreshAlarmDefaults();

class CAlarmViewerModel {
 public:
  DWORD Running = 0;
  DWORD Browsing = 0;
  qk_def::CUTC RangeStart{0.0, 0};
  qk_def::CUTC RangeEnd{0.0, 0xFFFFFFFF};
  qk_def::CUTC ThirdStamp;
  DWORD Word = kModelWord;
  qk_expr::CExpressionEngine* Engine = nullptr;
  qk_vinst::CInstrument* Viewer = nullptr;
  DWORD TimeZone = 0;  // 0 locale, 1 utc
  vi_dlg::CPrintSetup PrintSetup;
  std::uint8_t Landscape = 0;
  char ActiveGroupName[vi_alarmview::kAlarmNameHigh + 1] = {};
  vi_dlg::CViewerGroupList Groups;
  DWORD ActiveGroup = 0;
  qk_data::CMergerValueInfo HistoryInfo[3];
  vcore::TRect PrintRect;
  DWORD RunState = 0;
  DWORD State = 0;

  // Settings.
  DWORD Content = kDefaultContent;
  DWORD ToolContent = kDefaultToolContent;
  DWORD TableType = kTableList;
  DWORD ListContent = kDefaultListContent;
  DWORD AggregateContent = kDefaultAggregateContent;
  INT ListLayout[kLayoutSize] = {};
  INT AggregateLayout[kLayoutSize] = {};
  DWORD ShowEvents = kDefaultShowEvents;
  DWORD SortOrder = kSortAscending;
  DWORD DecPlaces = kDefaultDecPlaces;
  DWORD HistoryRatio = kDefaultHistoryRatio;
  vgr::TColor SheetColor = kDefaultSheetColor;
  vgr::TColor TextColor = kDefaultTextColor;
  vgr::TColor ActiveAlarm = kDefaultActiveAlarm;
  vgr::TColor ActiveConfirmedAlarm = kDefaultActiveConfirmedAlarm;
  vgr::TColor InactiveAlarm = kDefaultInactiveAlarm;
  vgr::TColor InactiveConfirmedAlarm = kDefaultInactiveConfirmedAlarm;
  vgr::TColor ConfirmColor = kDefaultConfirmColor;
  char DateMask[kMaskTextHigh + 1] = {};
  char TimeMask[kMaskTextHigh + 1] = {};
  vgr::HFONT Font = nullptr;
  vgr::HFONT DerivedFont = nullptr;
  // lo_alarm, hi_alarm, lo_warning, hi_warning.
  char AlarmKindTexts[4][kKindTextHigh + 1] = {};
  // rise, finish, confirm, confirm_group.
  char EventKindTexts[4][kKindTextHigh + 1] = {};
  // active_alarm, inactive_alarm, active_confirmed_alarm,
  // inactive_confirmed_alarm.
  char AlarmStateTexts[4][kKindTextHigh + 1] = {};

  // History time block.
  qk_def::CUTC ShownStart;
  qk_def::CUTC ShownEnd;
  qk_def::CUTC RequestTime;
  qk_def::CUTC LowerLimit;
  double CurrentDate = 0.0;
  double ZoneShift = 0.0;  // days
  qk_def::CUTC BrowseStart;
  DWORD HistoryState[2] = {kHistoryIdle, 0};
  INT IconColumn = 0;

  vi_alarmview::CAlarmItemList AlarmList;
  // The fonts the readers took for the model (and its print setup).
  vi_dlg::CFontKeeper Fonts;

  CAlarmViewerModel();
  virtual ~CAlarmViewerModel() = default;
  CAlarmViewerModel(const CAlarmViewerModel&) = delete;
  CAlarmViewerModel& operator=(const CAlarmViewerModel&) = delete;

  // Releases the first two history value records.
  virtual void Done();
  // Frees the alarm list and the groups (registrations are forgotten
  // before, ForgetAlarmList).
  virtual void Clear();

  // Both layouts from their sets in ascending kind order.
  void BuildLayouts();
  void CopySettingsTo(CAlarmViewerModel& other) const;
  void CopyListsTo(CAlarmViewerModel& other) const;
  CAlarmViewerModel* Clone() const;

  void Prepare();
  void Release();

  void RebuildAlarmList();
  static bool AcceptsAlarmElement(qk_expr::CExpressionEngine* engine, const char* name);
  bool AddAlarmElement(const char* name, const char* mask);
  bool RemoveAlarmElement(const char* name);
  void MarkAlarmList();
  void RegisterAlarmList();
  void ForgetAlarmList();

  void RegisterAlarmListWith(qk_data::CHistoricalValueMerger* merger, bool flag);
  void RegisterGroupElements(qk_data::CHistoricalValueMerger* merger, bool flag);
  void ForgetGroupElements(qk_data::CHistoricalValueMerger* merger);

  bool ConfirmElement(const char* name, const qk_def::CUTC& stamp, DWORD kind);
  void ConfirmGroup(DWORD group);
  void ConfirmAlarmList();

  DWORD ShownColumns() const;
  bool ColoursAreDefault() const;
  bool AlarmKindTextsAreDefault() const;
  bool EventKindTextsAreDefault() const;
  bool AlarmStateTextsAreDefault() const;

  void SelectGroupByName();
  void SelectGroupByNumber(DWORD number);
  void ExpandGroupMasks();

  // The print_setup block of the viewer's settings file.
  void WritePrintSetup(vchtool::CSettingsFile& file, DWORD indent) const;
  void ReadPrintSetup(vchtool::CSettingsFile& file);

  // The group the history merger uses: the active one, group 1 for 0 or
  // beyond the count (null when there is none).
  vchart::CDataGroup* MergerGroup();
  // The column layout of the current table type.
  const INT* CurrentLayout() const { return TableType == kTableAggregate ? AggregateLayout : ListLayout; }
};

// Fills a layout with -1 and then with the kinds of the set's bits from 0
// to last, in ascending order.
void BuildLayout(DWORD set, INT last, INT (&layout)[kLayoutSize]);

// The module's run-once initialiser.
void Init_();

}  // namespace vi_aldlg
