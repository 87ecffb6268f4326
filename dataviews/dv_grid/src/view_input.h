// The input of the table view's modal loops (the in-cell editor, marking
// with the mouse or the keys, the fill drag, the automatic sum's pick): while one runs the view holds the mouse
// and its window's mouse and key input is queued for it, so that its
// WaitForEvent hands the events over in order; events queued for other
// handlers are delivered on the way. GUI thread.
#pragma once

#include "dv_grid/tableview.h"

namespace dv_grid {

class CInputHold {
 public:
  explicit CInputHold(CTableView& v) : v_(v) {
    v_.BeginCaptureMouse();
    view::QueueCapturedInput(true);
  }
  ~CInputHold() { v_.EndCaptureMouse(); }
  CInputHold(const CInputHold&) = delete;
  CInputHold& operator=(const CInputHold&) = delete;

 private:
  CTableView& v_;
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
inline bool NextViewEvent(CTableView& v, vcore::TEvent& e) {
  for (;;) {
    if (!v.WaitForEvent(e)) return false;
    if (e.Target != nullptr && e.Target != &v) {
      e.Target->ReceiveEvent(&e);
      continue;
    }
    return true;
  }
}

}  // namespace dv_grid
