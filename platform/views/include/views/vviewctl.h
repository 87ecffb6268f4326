// The base of controls that paint themselves: a control (vcont::CControl)
// that its class draws in its own PaintView and that can be switched off
// and on as a whole; and the base of controls made of other controls
// (CNodeViewControl: an edit box with buttons beside it, a chooser).
//
// Ownership: as every view; the creator deletes it after Done.
// Threads: GUI thread only.
// Errors: none; a control that is not shown is only marked, and paints
// its new look when it is shown.
#pragma once

#include "views/vcont.h"

namespace vcont {

class CViewControl : public CControl {
 public:
  // Sets the rectangle; the control is enabled.
  void Init(const TRect& rect);
  // Enable lets the mouse and keys reach the control again, Disable stops
  // them (the router passes over a disabled view); both repaint it.
  void Enable();
  void Disable();
};

// A control made of child views: a node view that reports, as a control
// does, to its receiver (Receiver, else the top-level view holding it) with
// notifications of kind 0x1000 whose Data is the control. Its children's
// notifications reach its ReceiveEvent first (their receiver is the
// control when they are made so).
class CNodeViewControl : public view::CNodeView {
 public:
  // Sets the rectangle; the control is enabled.
  void Init(const TRect& rect);
  // Selected, it hands the selection on to its current child, or to its
  // first shown and enabled child when it has none, so that the keys reach
  // the part that edits at once (an editor a click opens in a sheet's cell
  // is selected as it shows, and takes the keys that follow the click).
  void SetSelect(bool on) override;
  // Sends a notification (kind 0x1000, Data this) to the receiver.
  void Notify(std::uint32_t code);
  view::CEventHandler* Receiver = nullptr;
};

}  // namespace vcont
