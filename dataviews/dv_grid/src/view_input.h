// The input of the table view's modal loops (the in-cell editor, marking
// with the mouse or the keys, the fill drag, the automatic sum's pick, the
// headers' drags): while one runs the view holds the mouse and its
// window's mouse and key input is queued for it, so that its WaitForEvent
// hands the events over in order; events queued for other handlers are
// delivered on the way. GUI thread.
#pragma once

#include <algorithm>

#include "dv_grid/tableview.h"

namespace dv_grid {

// The framework's stock mouse cursors the view shows: the arrow, the
// hour glass of a long operation and the cross of a pick.
inline constexpr std::uint32_t kNormalMouse = 0;
inline constexpr std::uint32_t kPickMouse = 8;
inline constexpr std::uint32_t kWaitMouse = 10;

// The keys that end an entry, in the cell or in the edit line.
inline constexpr std::uint32_t kKeyEsc = vcore::MakeKeyCode(vcore::VK_ESCAPE, 0x1B);
inline constexpr std::uint32_t kKeyBack = vcore::MakeKeyCode(vcore::VK_BACK, 0x08);
inline constexpr std::uint32_t kKeyEnter = vcore::MakeKeyCode(vcore::VK_RETURN, 0x0D);
inline constexpr std::uint32_t kKeyCtrlEnter = vcore::MakeKeyCode(vcore::VK_RETURN, 0x0A, vcore::kcCtrl);
inline constexpr std::uint32_t kKeyTab = vcore::MakeKeyCode(vcore::VK_TAB, 0x09);
inline constexpr std::uint32_t kKeyShiftTab = vcore::MakeKeyCode(vcore::VK_TAB, 0x09, vcore::kcShift);
inline constexpr std::uint32_t kKeyLeft = vcore::MakeKeyCode(vcore::VK_LEFT, 0);
inline constexpr std::uint32_t kKeyUp = vcore::MakeKeyCode(vcore::VK_UP, 0);
inline constexpr std::uint32_t kKeyRight = vcore::MakeKeyCode(vcore::VK_RIGHT, 0);
inline constexpr std::uint32_t kKeyDown = vcore::MakeKeyCode(vcore::VK_DOWN, 0);

class CInputHold {
 public:
  explicit CInputHold(view::CView& v) : v_(v) {
    v_.BeginCaptureMouse();
    view::QueueCapturedInput(true);
  }
  ~CInputHold() { v_.EndCaptureMouse(); }
  CInputHold(const CInputHold&) = delete;
  CInputHold& operator=(const CInputHold&) = delete;

 private:
  view::CView& v_;
};

// After a block was marked: the commands that act on it enabled in the
// pick menu, the menu bar and the tool box, each when it exists.
inline void EnableMarkedCommands(CTableView& v) {
  if (v.Menu != nullptr)
    for (const std::uint32_t command : {cmCut, cmCopy, cmPickDelete}) v.Menu->Enable(command);
  if (v.PMenuBar != nullptr)
    for (const std::uint32_t command : {cmCut, cmCopy, cmSort, cmSeries}) v.PMenuBar->Enable(command);
  if (v.PToolBox != nullptr)
    for (const std::uint32_t command : {cmCut, cmCopy}) v.PToolBox->Enable(command);
}

// The next event for the view; FALSE when the application ends first.
inline bool NextViewEvent(view::CView& v, vcore::TEvent& e) {
  for (;;) {
    if (!v.WaitForEvent(e)) return false;
    if (e.Target != nullptr && e.Target != &v) {
      e.Target->ReceiveEvent(&e);
      continue;
    }
    return true;
  }
}

// The state of a drag across the titles and the view's edges.
struct TDrag {
  std::uint8_t inTitleCols = 0, backLeft = 0, inTitleRows = 0, backUp = 0;
  std::int32_t startRow = 0, startCol = 0;
};

// The scrolling flags of a drag that starts at the cell.
inline TDrag StartDrag(const CTableView& v, std::int32_t row, std::int32_t col) {
  TDrag d;
  d.startRow = row;
  d.startCol = col;
  if (v.TitleCols > 0 && v.LogPos.x != v.TitleCols) (col < v.TitleCols ? d.inTitleCols : d.backLeft) = 1;
  if (v.TitleRows > 0 && v.LogPos.y != v.TitleRows) (row < v.TitleRows ? d.inTitleRows : d.backUp) = 1;
  return d;
}

// The cell a pointer event of a drag names, the view scrolled where the
// pointer leaves the scrolled part; FALSE when the event names none.
// overTitles, when given, tells a cell taken over the locked titles while
// the view is scrolled past them.
inline bool DragCell(CTableView& v, const vcore::TEvent& e, TDrag& d, std::int32_t& row, std::int32_t& col,
                     bool* overTitles = nullptr) {
  const std::int32_t x = e.X(), y = e.Y;
  std::int32_t r = 0, c = 0;
  if (v.RollLogPos(r, c, d.inTitleCols, d.backLeft, d.inTitleRows, d.backUp, x, y)) v.SetLogPos(r, c);
  const bool overCols = v.TitleCols > 0 && x < v.TitleWidth && d.startCol >= v.TitleCols && v.TitleCols < v.LogPos.x;
  const bool overRows = v.TitleRows > 0 && y < v.TitleHeight && d.startRow >= v.TitleRows && v.TitleRows < v.LogPos.y;
  // A cell past the shown ones is taken one further and brought in.
  auto further = [&] {
    v.GetItemPos2(x, y, row, col);
    if (col >= v.LogPos.x + v.LogSize.x - 1) col = std::min(col + 1, v.Cols - 1);
    if (row >= v.LogPos.y + v.LogSize.y - 1) row = std::min(row + 1, v.Rows - 1);
    v.SetLogPos(row, col);
  };
  if (e.Kind == vcore::evMouseAuto) {
    if (x >= v.Rect.w || y >= v.Rect.h || overCols || overRows) further();
    else if ((v.TitleCols > 0 && x < v.TitleWidth) || (v.TitleRows > 0 && y < v.TitleHeight)) v.GetAbsPos(x, y, row, col);
    else return false;
    return true;
  }
  if (x < 0 || y < 0 || x >= v.Rect.w || y >= v.Rect.h) return false;
  if (overTitles != nullptr) *overTitles = overCols || overRows;
  if (overCols || overRows) further();
  else v.GetAbsPos(x, y, row, col);
  return true;
}

}  // namespace dv_grid
