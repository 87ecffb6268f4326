// The viewers' small modal windows that end with OK or Cancel: Enter is
// OK and Escape Cancel wherever the focus is (unless a list of the window
// is down and takes the keys itself), the close request is Cancel, and
// the modal run goes on until one of the two ends it.
//
// Ownership: a window of the caller's, usually on its stack. Threads: GUI
// thread only. Errors: none.
#pragma once

#include <cstdint>

#include "views/vwin.h"

namespace vi_dlg {

class CAnswerWindow : public vwin::CWindow {
 public:
  void PreviewInput(vcore::TEvent* event) override;
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;

 protected:
  // True while a list of the window is down.
  virtual bool ListDown() const { return false; }
  // Enter or Escape ended the window with the answer.
  virtual void Answer(std::uint32_t command) { EndModal(command); }
  // Once the window is on the screen, before its loop.
  virtual void BeforeExec() {}
};

}  // namespace vi_dlg
