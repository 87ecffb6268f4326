// The input of the table view's modal loops (the in-cell editor, marking
// with the mouse, the fill drag, the headers' drags): while one runs the
// view holds the mouse and its window's mouse and key input is queued for
// it, so that its WaitForEvent hands the events over in order; events
// queued for other handlers are delivered on the way. GUI thread.
#pragma once

#include "dv_grid/tableview.h"

namespace dv_grid {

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

}  // namespace dv_grid
