// The alarm table: a sheet whose rows are alarms (one row an alarm in the
// aggregate type, one row an event in the list type), kept in a buffer of
// fixed-size rows in time order (ascending or descending by the model's
// sort order). The table answers the sheet's data-source callbacks from
// the buffer: its one table, its columns by the model's layout, the row
// count, each cell's text, colour and icon; it filters the list rows by
// the model's shown events, positions its window over the buffer,
// converts the rows between the two table types, marks the rows of an
// alarm, and asks the model to confirm an alarm.
//
// Rows are numbered from 1; rows 1 to count are in use, the others are
// zero bytes. The records live in memory only.
//
// Ownership: the table owns its row buffer; the model is the viewer's.
// Threads: GUI thread. Errors: none; a row or column outside the buffer or
// the layout gives an empty answer or false.
#pragma once

#include <cstdint>

namespace qk_expr {
class CDataElement;
}

#include "dv_leaf/friends.h"
#include "dv_leaf/sheet.h"
#include "qk/types.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "utilkit/dstring.h"

namespace qk_data {
class CMergerValueInfo;
}
namespace vi_aldlg {
class CAlarmViewerModel;
}

namespace vi_alarmview {

using qk::DWORD;
using qk::INT;

// Row flag bits.
inline constexpr DWORD kRowListEvent = 1u << 0;
inline constexpr DWORD kRowFinished = 1u << 1;
inline constexpr DWORD kRowConfirmed = 1u << 2;
inline constexpr DWORD kRowRequested = 1u << 3;
inline constexpr DWORD kRowGroupConfirmed = 1u << 4;
// The bit numbers MarkAlarm and UnmarkAlarm take.
inline constexpr DWORD kBitConfirmed = 2;
inline constexpr DWORD kBitRequested = 3;
// Event kinds of a row.
inline constexpr DWORD kEventNone = 0;
inline constexpr DWORD kEventRise = 1;
inline constexpr DWORD kEventFinish = 2;
inline constexpr DWORD kEventConfirm = 3;
inline constexpr DWORD kEventConfirmGroup = 4;
// A row's alarm kind: 0 lo_alarm, 1 lo_warning, 3 hi_warning, 4 hi_alarm,
// and kNoAlarmKind for an event that names none (a group confirmation,
// which confirms every alarm of its element): its kind column is empty.
inline constexpr DWORD kNoAlarmKind = 2;
// Table flag bits.
inline constexpr DWORD kTableHistory = 1u << 19;
inline constexpr DWORD kTableFrameMark = 1u << 22;
// The sheet's set-up.
inline constexpr DWORD kAlarmSheetOptions = 268;
inline constexpr DWORD kAlarmTableAttributes = 270;
inline constexpr DWORD kAlarmTableHandle = 1;
// Text fields.
inline constexpr DWORD kRowTextHigh = 255;
inline constexpr DWORD kValueTextHigh = 63;
// Confirmation notifications of the table's cells.
inline constexpr DWORD kNotifyConfirmAll = 20;
inline constexpr DWORD kNotifyConfirmAlarm = 21;
// Element attributes the rows take.
inline constexpr DWORD kAttrValue = 31;
inline constexpr DWORD kAttrId = 95;
inline constexpr DWORD kAttrPriority = 96;
inline constexpr DWORD kAttrText = 101;
inline constexpr DWORD kAttrWarningText = 102;
// The command that tells the viewer its settings changed.
inline constexpr DWORD kCmdSettingsChanged = 1144;

struct TAlarmEventPart {
  std::uint8_t Present = 0;
  qk_def::CUTC Time;
  DWORD Status = 0;
  char Operator[kRowTextHigh + 1] = {};
  char Value[kValueTextHigh + 1] = {};
};

struct TAlarmRow {
  DWORD Flags = 0;
  char Name[kRowTextHigh + 1] = {};
  DWORD EventKind = kEventNone;
  qk_def::CUTC AlarmKey;
  DWORD AlarmKind = 0;
  DWORD Spare = 0;
  DWORD AlarmId = 0;
  char Text[kRowTextHigh + 1] = {};
  INT Priority = 0;
  TAlarmEventPart First;
  TAlarmEventPart Finish;
  TAlarmEventPart Confirm;
  std::uint8_t Finished = 0;
  std::uint8_t Confirmed = 0;

  bool AnyPart() const { return First.Present || Finish.Present || Confirm.Present; }
};

class CAlarmSheet;

// The row numbers left of the table: a double click on a row number
// confirms that row as a double click in the table does.
class CAlarmRowNumbers : public dv_leaf::CNumberView {
 public:
  CAlarmSheet* Table = nullptr;
  void ReceiveEvent(vcore::TEvent* event) override;
};

// The corner between the row numbers and the column titles: a click sends
// its command to its target; it shows a black square while its flag is
// set (the table is selected).
class CTableCornerButton : public dv_leaf::CSheetCornerView {
 public:
  std::uint8_t FlagByte = 0;
  CTableCornerButton();
  void Init(const vcore::TRect& rect, view::CEventHandler* target, std::uint32_t command);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
};

// The header's and the footer's lines start 5 pixels into their bands.
inline constexpr INT kHeaderTop = 5;

// The corner button's command; its context and option word.
inline constexpr std::uint32_t kCmdCorner = 1080;
inline constexpr std::uint32_t kCornerContext = 18;
inline constexpr std::uint32_t kCornerOptions = 16;
inline constexpr std::int32_t kCornerInset = 5;

class CAlarmSheet : public dv_leaf::CSheetDataView {
 public:
  DWORD TableFlags = 0;
  vi_aldlg::CAlarmViewerModel* Model = nullptr;
  TAlarmRow* Rows = nullptr;
  INT Capacity = 0;
  INT Count = 0;
  INT SelectedWindowRow = 0;
  INT SelectedRowIndex = 0;
  std::uint8_t FlagByte = 0;

  CAlarmSheet() = default;

  void Init(const vcore::TRect& rect, vi_aldlg::CAlarmViewerModel* model);

  // Own operations.
  virtual void SetCapacity(INT rows, bool keep);
  virtual bool GetCellText(INT index, DWORD column, DWORD high, char* text);
  virtual DWORD GetShownColumnCount(bool withoutIcon);
  // The table's pop-up menu from the model's tool content.
  void BuildLocalMenu();

  // Overrides of the sheet.
  void Done() override;
  // Double clicks and icon clicks confirm, presses select; the viewer's
  // commands go to the viewer.
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetSelect(bool on) override;
  view::CView* InitFriendView(vcore::TRect& rect) override;
  bool SelRowNumber(DWORD row) override;
  bool SelColumnNumber(DWORD position) override;
  bool SelCellNumber(DWORD row, DWORD position) override;
  void ShowCellEditor(DWORD row, DWORD position) override;
  bool DataEmpty() override { return Count <= 0; }
  // Printing: the rows page by page between the print setup's header and
  // footer, the page counter counting the pages.
  void PaintView() override;
  bool FirstPrintLogPos(vdata::TLogCoord& pos) override;
  bool NextPrintLogPos(vdata::TLogCoord& pos) override;
  qk::BOOL Print(vgr::TPrintParam* param) override;
  void DS_Notify(DWORD code, DWORD table, DWORD row, DWORD column) override;
  bool DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle, DWORD& parentId, char* name,
                       vgr::TIcon& icon, vgr::TIcon& secondIcon, vgr::HFONT& font, DWORD& textColour,
                       DWORD& reserved, DWORD& tableFlags, DWORD& rowMode, std::int32_t& rowDepth) override;
  bool DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode, DWORD& contentFlags,
                        std::int32_t& width, std::int32_t& userWidth, DWORD& textJustify, DWORD& iconJustify,
                        DWORD& maxChars, vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) override;
  DWORD DS_ReadRowsCount(DWORD table) override;
  bool DS_ReadDataString(DWORD table, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) override;
  bool DS_ReadDataPIcon(DWORD table, DWORD row, DWORD column, vgr::TIcon& icon) override;

  // Row operations.
  // Zeroes the row and fills it from one alarm event of the history.
  void FillRecord(TAlarmRow* row, const qk_data::CMergerValueInfo& info);
  TAlarmRow& Row(INT index) { return Rows[index - 1]; }
  bool IsHistory() const { return (TableFlags & kTableHistory) != 0; }
  bool IsEventShown(DWORD eventKind) const;
  bool FindShownRecord(INT n, INT& index);
  bool SetWindowStart(INT start);
  void ShowNewest();
  bool InsertByTime(TAlarmRow* buffer, INT& index, const qk_def::CUTC& time);
  void ConvertTableType(DWORD type);
  void Reverse();
  void ShiftRecords(bool noScroll, bool upward);
  void DropFirstRecords(INT n);
  void OpenFirstRecords(INT n);
  void MarkAlarm(TAlarmRow& copy, DWORD bit, bool repaint);
  void UnmarkAlarm(const qk_def::CUTC& key, DWORD bit, bool repaint);
  void ClearRows();
  void Release();
  bool IsEmpty() const { return Count <= 0; }
  void GetFirstTime(qk_def::CUTC& time);
  void GetLastTime(qk_def::CUTC& time);
  void RestoreSelection();
  // The rows that fit in the window (the page height, at least 1).
  INT PageRows() const;
  INT WindowStart() const { return LogPos.y; }

 private:
  bool Running() const;
  bool RowSelectable(DWORD row);
 public:
  // Confirms the row of a window row band as a double click does.
  void ConfirmWindowRow(DWORD windowRow, bool all, DWORD column);
 private:
  // The column (from 1) under a point of the sheet, 0 when none.
  DWORD ColumnAtPoint(std::int32_t x, std::int32_t y);
  void NotifyConfirm(const vcore::TEvent& event, DWORD column);
  // The buffer's count and rows while a conversion fills a new buffer.
  bool InsertInto(TAlarmRow* buffer, INT& count, INT& index, const qk_def::CUTC& time);
  void ApplyGroupConfirmation(TAlarmRow* buffer, INT count, const TAlarmRow& confirmation);
  void SetLogicalRows();
  // The bands of the print header and footer while printing, else 0.
  INT PrintHeaderHeight() const;
  INT PrintFooterHeight() const;
  INT ColumnKind(DWORD column) const;
  void FormatTime(const TAlarmEventPart& part, INT kind, DWORD high, char* text);
  void FillEventPart(TAlarmEventPart& part, const qk_def::CUTC& time, DWORD status, const qk_def::TValue& value,
                     const vdstr::TDStringA* user, qk_expr::CDataElement* element);
};

}  // namespace vi_alarmview

namespace qk_expr {
class CDataElement;
}

namespace vi_alarmview {

// A value as an alarm row shows it: a number by the mask when it is not
// empty, else by the element's own display format, else with decPlaces
// decimals; a boolean "TRUE" or "FALSE"; a text as it is; anything else
// empty. Cut at high.
void FormatAlarmValue(const qk_def::TValue& value, const char* mask, qk_expr::CDataElement* element,
                      DWORD decPlaces, DWORD high, char* text);

// The title of a column kind in the list or aggregate table ("" for the
// icon column and for kinds the table has not).
const char* GetColumnTitle(INT kind, bool aggregate);

}  // namespace vi_alarmview
