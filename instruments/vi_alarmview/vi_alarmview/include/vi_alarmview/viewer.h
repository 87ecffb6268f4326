// The alarm viewer instrument: its members (the message receiver, the
// trees-shown flag, the view model, the pending-status bits, the owned
// views, the history-reading state and the group-change procedure's id)
// and the handling of the core's alarm event notifications, which turns
// each event into an alarm row of the current table.
//
// Ownership: the viewer owns its model and its views (the frames and
// their tables among them); the core owns the viewer. Threads: GUI
// thread; the core calls DENotify there. Errors: none; an event of an
// element without attributes gets an empty text and 0 for id and
// priority.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_expr/notify.h"
#include "qk_vinst/instrument.h"
#include "vi_aldlg/model.h"
#include "vi_alarmview/sheet.h"

namespace vcont {
class CComboBox;
class CStaticText;
}  // namespace vcont
namespace vsplit {
class CSplitterPane;
}
namespace vtool {
class CToolBox;
}

namespace vi_alarmview {

class CAlarmTableFrame;

// The tool that confirms every shown alarm; the command that reads the
// history again.
inline constexpr DWORD kCmdConfirmShown = 1197;
inline constexpr DWORD kCmdReadAgain = 1219;
// Read-state bits of the history reading.
inline constexpr DWORD kReadStateRead = 1u << 1;
inline constexpr DWORD kReadStateBusy = 1u << 26;

class CAlarmViewer : public qk_vinst::CInstrument {
 public:
  view::CEventHandler* MessageReceiver = nullptr;
  std::uint8_t TreesShown = 0;
  vi_aldlg::CAlarmViewerModel Model;
  DWORD PendingStatus = 0;
  vtool::CToolBox* ToolBar = nullptr;
  vcont::CComboBox* GroupBox = nullptr;
  vcont::CStaticText* GroupLabel = nullptr;
  vsplit::CSplitterPane* MainSplitter = nullptr;
  vsplit::CSplitterPane* UpperSplitter = nullptr;
  vsplit::CSplitterPane* LowerSplitter = nullptr;
  view::CView* UpperTree = nullptr;
  view::CView* LowerTree = nullptr;
  CAlarmTableFrame* UpperFrame = nullptr;
  CAlarmTableFrame* LowerFrame = nullptr;
  void* TableTypeTool = nullptr;
  void* SortOrderTool = nullptr;
  // History reading (request kind, pending operation, read-state bits,
  // awaited notification kind).
  DWORD RequestKind = 0;
  DWORD PendingOperation = 0;
  DWORD ReadState = 0;
  DWORD AwaitedKind = 0;
  INT GroupChangedId = -1;

  CAlarmViewer();

  void DENotify(DWORD kind, qk_expr::CDataElement* element, void* data) override;
  void BuildEventRow(qk_expr::CDataElement* element, const qk_expr::TAlarmEventRecord& entry);
  void BuildConfirmRow(qk_expr::CDataElement* element, const qk_expr::TAlarmEventRecord& entry);

 private:
  // The head common to both kinds of rows: kinds, key, name, id, priority.
  TAlarmRow RowHead(qk_expr::CDataElement* element, const qk_expr::TAlarmEventRecord& entry);
  void FillPart(TAlarmEventPart& part, qk_expr::CDataElement* element, const qk_expr::TAlarmEventRecord& entry);
  void AddRow(const TAlarmRow& row);
};

}  // namespace vi_alarmview
