// The frame of an alarm table: the table pane that holds one alarm table
// (the current alarms above, the history below with its paging strip),
// passes focus and commands to the viewer, confirms the selected event,
// enables the paging buttons by the position of the history, and adds the
// live alarm events to the current table. Also the print header lines of
// a table with their macros.
//
// Ownership: the frame owns its table (made by Init, ended with the
// frame); the model and the receiver are the viewer's. Threads: GUI
// thread. Errors: AddEvent answers false without a row buffer.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_data/merger.h"
#include "vi_alarmview/sheet.h"
#include "vi_dlg/print.h"
#include "vi_dlg/tablepane.h"

namespace vi_aldlg {
class CAlarmViewerModel;
}

namespace vi_alarmview {

// Commands of the frame.
inline constexpr DWORD kCmdPrintCopy = 1145;
inline constexpr DWORD kCmdConfirmEvent = 1194;
inline constexpr DWORD kCmdConfirmElement = 1195;
inline constexpr DWORD kCmdNavigateFirst = 1212;
inline constexpr DWORD kCmdNavigateLast = 1217;
inline constexpr DWORD kCmdFrameSelected = 1238;
inline constexpr DWORD kCmdPrint = 2026;
inline constexpr DWORD kCmdPrintTable = 502;
inline constexpr std::uint32_t kKeyPrint = 0x25010;  // Ctrl+P
// The history strip's buttons: first page, page up, row up, row down,
// page down, last page.
inline constexpr INT kPageFirst = 0, kPageUp = 1, kRowUp = 2, kRowDown = 3, kPageDown = 4, kPageLast = 5;
inline constexpr DWORD kFrameStyle = 12;

// An alarm event of the history as the frame compares it: its time, its
// alarm's key and its kind (1 rise, 2 finish, 3 confirm).
struct THistoryItem {
  qk_def::CUTC EventTime;
  qk_def::CUTC AlarmKey;
  DWORD Kind = kEventRise;
};
THistoryItem HistoryItemOf(const qk_data::CMergerValueInfo& record);

// A print copy's history table grows by doubling when it is full.
inline constexpr INT kPrintCopyFirstRows = 100;

class CAlarmTableFrame : public vi_dlg::CTablePane {
 public:
  vi_aldlg::CAlarmViewerModel* Model = nullptr;
  CAlarmSheet* Table = nullptr;
  view::CEventHandler* Receiver = nullptr;
  std::uint8_t PaneOption = 1;
  std::uint8_t HistoryFrame = 1;
  INT CursorRow = 0;
  // The history read that adds records: rows read so far, rows wanted, and
  // its direction (forward: towards newer records). The reader sets them.
  INT ReadCount = 0;
  INT RequestedCount = 0;
  bool Forward = true;

  void Init(INT x, INT y, INT w, INT h, vi_aldlg::CAlarmViewerModel* model, view::CEventHandler* receiver,
            std::uint8_t paneOption, std::uint8_t history);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetSelect(bool on) override;
  void NewRect(const view::TRect& rect) override;

  bool AddEvent(TAlarmRow row);
  // One alarm event of the history; false when the read should stop.
  virtual bool AddHistoryRecord(const qk_data::CMergerValueInfo& record);
  // The row of the event already in the table.
  bool FindRecord(const THistoryItem& item, INT& index);
  bool IsReadComplete(const THistoryItem& item);
  void UpdatePaging();
  void UpdateCursor();
  void Refresh();
  // A new table in place of the old one (after a table type change), at
  // the frame's place, with its menu.
  using vdata::CDataContainer::ChangeDataView;
  void ChangeDataView();
  void SetPrintRows();
  void BuildMenu() {
    if (Table != nullptr) Table->BuildLocalMenu();
  }

 private:
  void Send(DWORD command);
};

// The three lines of a part (0 left, 1 middle, 2 right) of a print header
// or footer written from y down over the page width, in black, in the
// part's justification (the family's print lines, vi_dlg/print.h).
void PaintHeaderLines(INT y, const vi_dlg::CHeaderFooter& block, DWORD part, INT width,
                      const vi_dlg::CPrintSetup& setup, const char* documentPath);
// "#" by the page number, "@D" and "@T" by the setup's date and time
// texts, "@N" by the file name of the document path, each at its first
// occurrence; the result cut at high. False for an empty text.
bool ExpandHeaderMacros(const char* text, const vi_dlg::CPrintSetup& setup, const char* documentPath, DWORD high,
                        char* out);

}  // namespace vi_alarmview
