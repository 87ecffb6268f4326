// The alarm instrument, class "alarm" of vi_store: the application's own
// alarm handling. Its section declares alarm definitions (item blocks, and
// mask_item and array_item templates that a compile for running expands
// into items, listing the expansion in the file "alarm NAME.log"), each
// with its condition, finish condition, value, delays, priority, texts and
// the actions of its rise, finish and confirmation. Every activation (and
// the procedure CheckAlarms#) evaluates the definitions; an alarm that
// rises adds one record (vi_alarm/records.h), its finish and its
// confirmation stamp that record. The operator confirms alarms, as do the
// procedures and other alarm instruments through Synchronize. The number
// of active alarms goes to the output element. When the application ends,
// the active alarms and those that still wait for confirmation are saved
// in the alarm backup file (vi_alarm/backup_file.h), restored and deleted
// at the next start when the definitions have not changed.
//
// The instrument shows its alarms in its own rectangle: a tool bar of
// three buttons and four filter check boxes, and a list box with one
// coloured line per shown record (vi_alarm/list_box.h). The operator opens
// the alarm manager window (without the list) or the alarm detail window
// beside the list (vi_alarm/windows.h); both confirm alarms.
//
// Ownership: made by the library's MakeInstrument, ended by Done and the
// core's release. It owns its definitions with their expressions and
// receivers, its records (and their values), lastRecord and its values,
// the four graphics contexts, the descriptor's data, the tool bar's
// controls, the list box and the two windows (a window that ended is kept
// until the next window opens or the instrument resets, since it ends
// from inside its own event handling). Threads: the GUI
// thread only (activation, procedures, events, painting); nothing is
// locked. Errors: ReadSelf and Initialize answer false with the message in
// the caller's buffer; a failed evaluation ends the pass; a bad backup
// file is deleted and the run starts without records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_expr/reference.h"
#include "qk_odbc/descriptor.h"
#include "qk_odbc/engine.h"
#include "qk_vinst/instrument.h"
#include "rtbase/file.h"
#include "utilkit/list.h"
#include "vi_alarm/backup_file.h"
#include "vi_alarm/records.h"
#include "views/vgr.h"

namespace vwin {
class CWindow;
}

namespace vi_alarm {

using qk::BYTE;

inline constexpr DWORD kTextHigh = 63;
inline constexpr DWORD kGroupHigh = 31;
inline constexpr DWORD kAlarmIdHigh = 255;
inline constexpr DWORD kSoundHigh = 259;
inline constexpr DWORD kStateTextHigh = 19;
inline constexpr DWORD kMaskHigh = 127;
inline constexpr DWORD kArrayNameHigh = 128;
inline constexpr DWORD kMessageHigh = 255;
inline constexpr DWORD kSignatureHigh = 127;
inline constexpr DWORD kArchiveFileHigh = 259;
inline constexpr DWORD kNoConst = 0xFFFFFFFF;
// The share mode of the instrument's files: others may read them.
inline constexpr DWORD kShareRead = 1;

// The record structure (7 codes) and the message content (11 codes).
inline constexpr DWORD kRecordStructureCodes = 7;
inline constexpr DWORD kMessageContentCodes = 11;
enum : DWORD { rcNone, rcClassify, rcGroup, rcAlarmId, rcText, rcValue, rcOperator, rcPriority };
enum : DWORD {
  mcNone,
  mcRiseDate,
  mcRiseTime,
  mcFinishDate,
  mcFinishTime,
  mcConfirmDate,
  mcConfirmTime,
  mcGroup,
  mcText,
  mcValue,
  mcOperator,
  mcPriority
};
// content bits; sort modes.
inline constexpr DWORD ctToolBar = 1u << 0;
inline constexpr DWORD ctListBox = 1u << 1;
enum : DWORD { smByRise, smByPriority, smByDuration };
// Bits of the action sets: their words' positions.
enum : DWORD { acWrite, acPrint, acNotify, acBeep, acSetChannel, acResetChannel, acDisplay, acSynchronize6 = 6 };
// Bits of a definition's run-time state.
inline constexpr DWORD dsActive = 1u << 0;
inline constexpr DWORD dsFinished = 1u << 1;
inline constexpr DWORD dsConfirmed = 1u << 2;
inline constexpr DWORD dsDelay = 1u << 5;
// Where a definition's values come from.
enum : DWORD { srExpressions, srMask, srArray };
// listFilter bits.
inline constexpr DWORD lfActive = 1u << 0;
inline constexpr DWORD lfActiveConfirmed = 1u << 1;
inline constexpr DWORD lfInactive = 1u << 2;
inline constexpr DWORD lfInactiveConfirmed = 1u << 3;
inline constexpr DWORD kAllKinds = 0xF;
// Confirmation modes.
enum : DWORD { cmSelected, cmAll, cmGroup, cmAlarmId, cmSynchronize };
// Event kinds of OutputAlarmEvent.
enum : DWORD { evRise, evFinish, evConfirmation };
// A value's text takes no fixed number of decimals.
inline constexpr std::int32_t kFreeDecimals = -1;
// The section of the runtime message file that holds the alarm's texts.
inline constexpr char kMessageSection[] = "alarm";
// Records kept before an automatic deletion.
inline constexpr DWORD kRecordLimit = 65000;
// The tool bar's least button side.
inline constexpr INT kButtonSide = 28;

// The procedures, by id.
enum : DWORD {
  prCheckAlarms,
  prConfirmAlarm,
  prConfirmAlarmId,
  prConfirmAllAlarms,
  prConfirmGroupAlarms,
  prDeleteAlarms,
  prDisableAlarmButtons,
  prGetLastAlarm,
  prGetNoOfActiveAlarms,
  prGetNoOfInactiveAlarms,
  prGoToLastAlarm,
  prHideAlarmManager,
  prShowAlarms,
  prShowAlarmManager,
  prSynchronizeTexts,
  prSynchronizeNumbers,
  kAlarmProcedures
};
struct TProcedureEntry {
  const char* Signature;
  const char* Parameters;
};
extern const TProcedureEntry AlarmProcedures[kAlarmProcedures];
// The events, in the order of eventIds.
inline constexpr DWORD kAlarmEvents = 3;
extern const char* const AlarmEvents[kAlarmEvents];
extern const char AlarmEventParameters[];

// User-interface commands.
enum : DWORD {
  cmListDescription = 73,
  cmListConfirm = 74,
  cmFileBox = 1001,
  cmShowManager = 1002,
  cmCloseManager = 1003,
  cmFilterActive = 1004,
  cmFilterActiveConfirmed = 1005,
  cmFilterInactive = 1006,
  cmFilterInactiveConfirmed = 1007,
  cmManagerConfirmActive = 1010,
  cmManagerConfirmFinished = 1011,
  cmManagerEnded = 1012,
  cmDetailConfirm = 1020,
  cmDetailPrevious = 1023,
  cmDetailNext = 1024,
  cmDetailEnded = 1025
};
// The tool bar's slots: three buttons, then the four filter check boxes.
inline constexpr DWORD kToolButtons = 3;
inline constexpr DWORD kFilterButtons = 4;
// The library icons of the list and the windows.
inline constexpr DWORD kConfirmedIcon = 1020;

// The colours, by keyword index.
enum : DWORD {
  clText,
  clBackground,
  clListBox,
  clTopShadow,
  clBottomShadow,
  clSelect,
  clButtonUpBackground,
  clButtonUpTopShadow,
  clButtonUpBottomShadow,
  clButtonDownBackground,
  clButtonDownTopShadow,
  clButtonDownBottomShadow,
  clActiveAlarm,
  clActiveConfirmedAlarm,
  clInactiveAlarm,
  clInactiveConfirmedAlarm,
  kAlarmColors
};
extern const char* const AlarmColorNames[kAlarmColors];
// The index of a colour name (-1: none).
INT AlarmColorIndex(DWORD nameHigh, const char* name);

// The windows and the list box the windows' parts build; declared here for
// the pointers the instrument keeps.
class CAlarmListBox;
class CAlarmManagerWindow;
class CAlarmDetailWindow;
class CAlarmToolButton;
class CAlarmToolCheckBox;

// The fields every definition kind shares, up to its values.
struct TAlarmTexts {
  char text[kTextHigh + 1] = {};
  DWORD textConst = kNoConst;
  char group[kGroupHigh + 1] = {};
  DWORD groupConst = kNoConst;
  char alarmId[kAlarmIdHigh + 1] = {};
  DWORD alarmIdConst = kNoConst;
  DWORD priority = 0;
  DWORD priorityConst = kNoConst;
};

// The actions, sounds, delays and texts every definition kind shares.
struct TAlarmActions {
  DWORD riseAction = 0;
  char riseSound[kSoundHigh + 1] = {};
  DWORD riseSoundConst = kNoConst;
  qk_expr::TExprTreeRecord* riseTime = nullptr;
  DWORD finishAction = 0;
  char finishSound[kSoundHigh + 1] = {};
  DWORD finishSoundConst = kNoConst;
  qk_expr::TExprTreeRecord* finishTime = nullptr;
  DWORD confirmAction = 0;
  char confirmSound[kSoundHigh + 1] = {};
  DWORD confirmSoundConst = kNoConst;
  char textForTrue[kStateTextHigh + 1] = {};
  DWORD textForTrueConst = kNoConst;
  char textForFalse[kStateTextHigh + 1] = {};
  DWORD textForFalseConst = kNoConst;
};

class CAlarm;

// One alarm definition.
class CAlarmItem : public vlist::CListElem, public TAlarmTexts {
 public:
  qk_expr::TExprTreeRecord* condition = nullptr;
  qk_expr::TExprTreeRecord* finishCondition = nullptr;
  qk_expr::TExprTreeRecord* valueExpression = nullptr;
  TAlarmActions actions;
  qk_expr::TDELongHandle riseOutput = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* riseOutputExpr = nullptr;
  qk_expr::TDELongHandle finishOutput = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* finishOutputExpr = nullptr;
  qk_expr::TDELongHandle confirmOutput = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* confirmOutputExpr = nullptr;
  vlist::CList receivers;
  // Run-time part.
  DWORD source = srExpressions;
  DWORD state = 0;
  DWORD delayStart = 0;       // milliseconds of the day the running delay began
  std::int32_t delayDate = 0;  // and its day
  // Its records that have not finished, and where the latest of them was
  // added (a hint: a removal may move it).
  DWORD openRecords = 0;
  DWORD openIndex = 0;
  DWORD valueType = 0;
  INT arrayIndex = 0;
  qk_expr::TDELongHandle conditionElement = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle finishConditionElement = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle valueElement = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle riseOutputElement = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle finishOutputElement = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle confirmOutputElement = qk_expr::kEmptyReference;

  // The condition, the finish condition and the value of this pass; false
  // when there is nothing to evaluate or the value is not of its type.
  bool EvaluateCondition(CAlarm* alarm, qk_def::TValue& value);
  bool EvaluateFinishCondition(CAlarm* alarm, qk_def::TValue& value);
  bool EvaluateValue(CAlarm* alarm, qk_def::TValue& value);
};

// A mask_item template.
class CAlarmMaskItem : public vlist::CListElem, public TAlarmTexts {
 public:
  char conditionMask[kMaskHigh + 1] = {};
  DWORD conditionMaskConst = kNoConst;
  char finishConditionMask[kMaskHigh + 1] = {};
  DWORD finishConditionMaskConst = kNoConst;
  char valueMask[kMaskHigh + 1] = {};
  DWORD valueMaskConst = kNoConst;
  TAlarmActions actions;
  char riseOutputMask[kMaskHigh + 1] = {};
  DWORD riseOutputMaskConst = kNoConst;
  char finishOutputMask[kMaskHigh + 1] = {};
  DWORD finishOutputMaskConst = kNoConst;
  char confirmOutputMask[kMaskHigh + 1] = {};
  DWORD confirmOutputMaskConst = kNoConst;
  vlist::CList receivers;
};

// An array_item template.
class CAlarmArrayItem : public vlist::CListElem, public TAlarmTexts {
 public:
  INT indexFrom = 0;
  DWORD indexFromConst = kNoConst;
  INT indexTo = 0;
  DWORD indexToConst = kNoConst;
  bool rangeGiven = false;
  char conditionArray[kArrayNameHigh + 1] = {};
  char finishConditionArray[kArrayNameHigh + 1] = {};
  char valueArray[kArrayNameHigh + 1] = {};
  TAlarmActions actions;
  char riseOutputArray[kArrayNameHigh + 1] = {};
  char finishOutputArray[kArrayNameHigh + 1] = {};
  char confirmOutputArray[kArrayNameHigh + 1] = {};
  vlist::CList receivers;
  qk_expr::TDELongHandle conditionRef = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle finishConditionRef = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle valueRef = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle riseOutputRef = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle finishOutputRef = qk_expr::kEmptyReference;
  qk_expr::TDELongHandle confirmOutputRef = qk_expr::kEmptyReference;
};

// A receiver of another module: the instrument handle and the element of
// the module that holds it (-1: this module).
struct TReceiverRef {
  INT handle = -1;
  INT module = -1;
};

class CAlarm : public qk_vinst::CInstrument, public CAlarmRecordBlock {
 public:
  CAlarm();
  ~CAlarm() override;

  DWORD content = ctToolBar | ctListBox;
  qk_odbc::CFileDescriptor fileDescriptor;
  DWORD recordStructure[kRecordStructureCodes] = {};
  DWORD messageContent[kMessageContentCodes] = {};
  DWORD sortMode = smByPriority;
  qk_expr::TExprTreeRecord* condition = nullptr;
  qk_expr::TDELongHandle output = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* outputExpr = nullptr;
  TReceiverRef journal;
  DWORD journalNotifyId = 0xFFFFFFFF;
  char journalNotifySignature[kSignatureHigh + 1] = {};
  BYTE disableBackup = 0;
  DWORD disableBackupConst = kNoConst;
  vlist::CList receivers;
  qk_expr::TDELongHandle syncOutput = qk_expr::kEmptyReference;
  qk_expr::TExprTreeRecord* syncOutputExpr = nullptr;
  vlist::CList syncReceivers;
  BYTE synchronizing = 0;
  vlist::CList items;
  vlist::CList maskItems;
  vlist::CList arrayItems;
  TAlarmRecord* lastRecord = nullptr;
  char lastMessage[kMessageHigh + 1] = {};
  DWORD activeCount = 0;
  BYTE purgeRequested = 0;
  // The archive engine (null until the section is read, and for a kind no
  // engine has) and the file of its last write (empty after a reset).
  qk_odbc::CDataEngine* dataEngine = nullptr;
  char lastArchiveFile[kArchiveFileHigh + 1] = {};
  BYTE listRefreshPending = 0;
  CAlarmListBox* listBox = nullptr;
  CAlarmManagerWindow* managerWindow = nullptr;
  CAlarmDetailWindow* confirmWindow = nullptr;
  DWORD listFilter = kAllKinds;
  DWORD disabledButtons = 0;
  CAlarmToolButton* toolButtons[kToolButtons] = {};
  CAlarmToolCheckBox* filterButtons[kFilterButtons] = {};
  vgr::TIcon confirmedIcon = nullptr;
  // The archive file the manager window names: the one of the last
  // archive write.
  char alarmFileName[kArchiveFileHigh + 1] = {};
  INT buttonWidth = kButtonSide;
  INT toolBarHeight = kButtonSide;
  // The expansion listing's file (-1: closed).
  rtbase::HFILE expansionLog = rtbase::INVALID_FILE;
  vgr::TGContext listContext{};
  vgr::TGContext buttonUpContext{};
  vgr::TGContext buttonDownContext{};
  DWORD activeAlarmColor = 0;
  DWORD activeConfirmedAlarmColor = 0;
  DWORD inactiveAlarmColor = 0;
  DWORD inactiveConfirmedAlarmColor = 0;
  INT eventIds[kAlarmEvents] = {-1, -1, -1};

  // --- Instrument operations -------------------------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void InitInstrument() override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  void PaintViewSelect() override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) override;
  void Prepare(DWORD reasons) override;
  void Action(DWORD reasons) override;
  bool Initialize(DWORD& state, DWORD errHigh, char* errBuf) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  bool ReadSelf(DWORD high, char* err) override;
  bool GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) override;
  bool GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) override;

  // --- Evaluation, confirmation and deletion ---------------------------------------------
  void ConfirmAlarms(DWORD mode, DWORD textHigh, const char* text, DWORD time, std::int32_t date);
  void StampConfirmation(TAlarmRecord& record, DWORD time, std::int32_t date);
  void DeleteAlarms(bool active, bool activeConfirmed, bool inactive, bool inactiveConfirmed);
  // What an event causes beyond the record: the event procedure, the
  // archive record, the printed alarm, the journal's notification, the
  // sound, the output element and the partners' synchronisation (the list
  // and the windows are built on it where they exist).
  void OutputAlarmEvent(TAlarmRecord* record, DWORD event);
  // The archive engine with the record structure's fields, and the
  // instrument's size (clamped) and rectangle; false with the engine's
  // message.
  bool PrepareArchive(const view::TRect& rect, DWORD errHigh, char* errBuf);
  void DropArchive();
  bool RecordStructureHas(DWORD code) const;
  // The journal's receiver name (empty without a journal).
  void JournalName(DWORD high, char* name);

  // --- Records and the backup file ---------------------------------------------------------
  TAlarmRecord* FindRecordAtPosition(DWORD line);
  // A finished record of an alarm without priority, or a confirmed one.
  static bool IsRecordDisposable(const TAlarmRecord& record);
  void PurgeRecords();
  // A record that could not be added or removed, told to the log of that
  // kind: "alarm NAME (what)", cut to 79 characters.
  void RecordFailure(DWORD kind, const char* what);
  void BackupFileName(DWORD high, char* name);
  void LoadAlarmBackup();
  void SaveAlarmBackup();
  // The file's picture of each definition, in the order of items.
  std::vector<TAlarmDefinitionPrint> DefinitionPrints();
  // Whether the instrument is compiled for a running application.
  bool CompiledForRun() const { return (StateFlags & qk_vinst::sfReady) != 0; }

  // --- Expansion of the templates ---------------------------------------------------------
  void ExpandMaskItems();
  void ExpandArrayItems();
  void DisposeMaskItems();
  void DisposeArrayItems();

  // The colour of a keyword index and its default.
  DWORD Color(DWORD index) const;
  DWORD DefaultColor(DWORD index) const;
  // Back to the defaults: definitions, records, windows, contexts, colours.
  void ResetToDefaults();
  // The current operator's name.
  void OperatorName(char (&name)[kOperatorHigh + 1]);

  // --- The list, the tool bar and the windows --------------------------------------------
  // Whether the record belongs in the list after an event (ev...).
  bool IsShownAfterEvent(const TAlarmRecord& record, DWORD event) const;
  // The line where a record enters the list (the records after it move a
  // line down): one pass over the records.
  DWORD ListPositionForNewRecord(TAlarmRecord& record);
  // The record's line (shortForm false) or its alarm message (true), into
  // out of high + 1 bytes; empty without a record or a definition.
  void MessageText(bool shortForm, const TAlarmRecord* record, DWORD high, char* out);
  // Fills the list anew (one pass and a stable sort of the shown records),
  // keeping the selected line's text selected.
  void RebuildAlarmList();
  void ShowManagerWindow();
  void ShowConfirmWindow();
  void SyncFilterButtons();
  void SyncDisabledButtons();
  // (Re)creates the tool bar's controls and the list box.
  void CreateToolBar();
  // The list's part of an event: the record's line entered, changed or
  // taken out (then the list waits for a rebuild).
  void ShowEventInList(TAlarmRecord& record, DWORD event);
  // The record of the list box's selected line (null: none).
  TAlarmRecord* SelectedListRecord();
  // A record's priority for the list's order: 0 (no priority) or no
  // definition sorts after every other.
  static std::uint64_t ListOrderKey(const TAlarmRecord& record);
  // The shown records (their indexes, in record order) put in the order of
  // a sort mode: by priority a stable sort by ListOrderKey, by duration
  // reversed, by rise as they are.
  static void OrderForList(const TAlarmRecord* records, DWORD sortMode, std::vector<DWORD>& shown);

 private:
  bool ReadSynchronize(DWORD high, char* err);
  bool ReadColors(DWORD high, char* err);
  bool ReadItem(DWORD high, char* err);
  bool ReadMaskItem(DWORD high, char* err);
  bool ReadArrayItem(DWORD high, char* err);
  // One entry every definition kind shares (texts, actions, sounds, delays
  // and the two state texts); handled: the word was one of them.
  bool ReadSharedEntry(DWORD high, char* err, const char* word, TAlarmTexts& texts, TAlarmActions& actions,
                       vlist::CList& itemReceivers, bool& handled);
  bool ReadSound(DWORD high, char* err, char* sound, DWORD& soundConst);
  vgr::TGContext* ContextOf(DWORD index);
  DWORD* ColorSlot(DWORD index);
  void WriteOutput();
  // Counts every definition's records that have not finished (after a
  // removal or a restore).
  void CountOpenRecords();
  // The records of a definition that have not finished, in index order.
  void OpenRecordsOf(CAlarmItem* definition, std::vector<DWORD>& indexes);
  void DisposeItems();
  void DisposeLastRecord();
  void CopyToLastRecord(const TAlarmRecord& record);
  void FillStamp(TAlarmStamp& stamp, CAlarmItem* item, std::int32_t date, DWORD time);
  // The pass time and date; false when an expression failed.
  bool PassTime(DWORD& time, std::int32_t& date);
  // Whether a delay begun at (date, start) has run its length by (date, now).
  static bool DelayElapsed(std::int32_t startDate, DWORD start, std::int32_t date, DWORD now, double seconds);
  bool EvaluateDelay(qk_expr::TExprTreeRecord* expr, double& seconds);
  void LogExpansion(const std::string& line);
  void CreateExpansionLog(const std::string& title);
  void CloseExpansionLog();
  void ReplaceMacros(char* text, DWORD high, const std::string& name, const std::string& id,
                     const std::string& comment);
  void CopyTemplate(CAlarmItem* item, const TAlarmTexts& texts, const TAlarmActions& actions,
                    vlist::CList& templateReceivers);
  // The tool bar's controls and the list box end and are freed.
  void DropToolBar();
  // Both windows end; the one that ended is freed.
  void EndWindows();
  // Keeps a window that ended until it may be freed; frees the one kept.
  void RetireWindow(view::CView* window);
  void FreeRetiredWindow();
  // Places a new or shown window inside the screen and shows it (the steps
  // both windows share).
  void BringWindowForward(vwin::CWindow* window, bool created);
  // The point at the instrument's centre in screen coordinates.
  void CentreOnScreen(INT& x, INT& y);
  view::CView* retiredWindow_ = nullptr;
  // The font the section read (the contexts name it until the reset).
  vgr::HFONT ownedFont_ = nullptr;
};

// A bounded text (highest index high) up to its NUL.
std::string Text(const char* s, DWORD high);
// A stamp's date and time as the user's short date and time texts (empty
// for no date or time).
std::string FormatAlarmDate(std::int32_t date);
std::string FormatAlarmTime(DWORD time);

// The library's maker of the class.
qk_vinst::CInstrument* MakeAlarm();
// Run once: the modules the alarm builds on.
void Init_();

}  // namespace vi_alarm
