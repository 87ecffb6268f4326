// A record of the keys that reach the windows, for the tests of views that
// track the mouse in a loop of their own: what is typed during such a loop
// must reach the active window after it, in order.
//
// Ownership: the test owns the log; it watches from its construction to its
// destruction. Threads: GUI thread only. Errors: none.
#pragma once

#include <cstdint>
#include <string>

#include "views/vcore.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vview.h"

namespace views_test {

// The characters of the key presses routed to the windows (an event hook
// sees them before the active window's views do).
class CKeyLog : public view::CEventHandler {
 public:
  CKeyLog() { view::RegisterEventHook(this, vcore::evKeyboard); }
  ~CKeyLog() override { view::ForgetEventHook(this); }
  CKeyLog(const CKeyLog&) = delete;
  CKeyLog& operator=(const CKeyLog&) = delete;
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind == vcore::evKeyDown) Keys += char(vcore::KeyChar(event->Code));
  }
  std::string Keys;
};

// Types a letter key (press and release) into a top window: the virtual
// key of the capital, the small letter as its character.
inline void TypeLetter(view::CView* top, char capital) {
  const auto small = std::uint8_t(capital - 'A' + 'a');
  vtest::KeyPress(top, std::uint32_t(capital), small);
  vtest::KeyRelease(top, std::uint32_t(capital), small);
}

}  // namespace views_test
