// Controls: buttons, check boxes, radio buttons and their groups, static
// texts, and the dialog-box node view that holds them.
//
// Controls report to their receiver (Receiver, else the top-level view
// holding them):
//  - buttons send their command as an event of kind 0x2000 (4 OK and 5
//    Cancel end a modal run of the view that gets them);
//  - the other controls send notifications, events of kind 0x1000 whose
//    code is one of the nc... codes below and whose Data is the sending
//    control.
// Colours and font come from the context GetPGContext answers for the
// control's kind (gckDefault for all of these), so a control whose class
// overrides GetPGContext takes that look.
//
// Ownership: as every view; a group does not own its buttons.
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "views/vview.h"

namespace vcont {

using vcore::TRect;

// Notification codes (kind 0x1000, Data = the control).
enum : std::uint32_t {
  ncCheckChanged = 69,     // a check box or radio button changed its state
  ncTextChanged = 70,      // an edit text was confirmed or changed
  ncStepUp = 71,           // a count box stepped up
  ncStepDown = 72,         // a count box stepped down
  ncSelectionMoved = 73,   // a list's (a tab's) selection moved
  ncSelectionConfirmed = 74,  // a list's selection was confirmed (double click, Enter)
  ncColorChosen = 85,      // a colour box took a colour
  ncTabSelected = 90,      // a tab became the selected one
};

// The base of the controls: a text, a receiver and the notifications.
class CControl : public view::CView {
 public:
  // The handler that gets the control's events (null: the top-level view).
  view::CEventHandler* Receiver = nullptr;
  // A press and release of the left button inside the control (or Space
  // while selected) calls Pressed.
  void ReceiveEvent(vcore::TEvent* event) override;
  const std::string& Text() const { return text_; }
  virtual void SetText(const char* text);

 protected:
  // Sends a notification (kind 0x1000, Data this) to the receiver.
  void Notify(std::uint32_t code);
  // Sends a command (kind 0x2000) to the receiver.
  void SendCommand(std::uint32_t command);
  view::CEventHandler* Target();
  virtual void Pressed() {}
  std::string text_;

 private:
  bool down_ = false;
};

class CButton : public CControl {
 public:
  // A push button: text CP1250, command sent when pressed; isDefault makes
  // it the one Enter presses in its dialog.
  void Init(const TRect& rect, const char* text, std::uint32_t command, bool isDefault = false);
  void PaintView() override;
  std::uint32_t Command = 0;
  bool IsDefault = false;

 protected:
  void Pressed() override;
};

class CCheckBox : public CControl {
 public:
  void Init(const TRect& rect, const char* text, bool checked = false);
  void PaintView() override;
  bool Checked() const { return checked_; }
  // Sets the state (no notification).
  void SetChecked(bool on);

 protected:
  void Pressed() override;
  bool checked_ = false;
};

// A radio button: pressing it checks it and unchecks the other radio
// buttons of its owner.
class CRadioButton : public CCheckBox {
 public:
  void PaintView() override;

 protected:
  void Pressed() override;
};

// A titled frame holding buttons; its value has one bit for each of its
// check boxes and radio buttons, in the order they were registered.
class CButtonGroup : public view::CNodeView {
 public:
  void Init(const TRect& rect, const char* title);
  void PaintView() override;
  std::uint32_t GetValue();
  void SetValue(std::uint32_t value);

 private:
  std::vector<CCheckBox*> Buttons();
  std::string title_;
};

class CStaticText : public CControl {
 public:
  void Init(const TRect& rect, const char* text);
  void PaintView() override;
};

// A one-line edit box: typed characters go in at the caret (up to high
// characters; characters of the refused set and control characters are
// left out), Backspace and Delete remove, Left, Right, Home and End move
// the caret. Each change and Enter send ncTextChanged.
class CEditBox : public CControl {
 public:
  void Init(const TRect& rect, std::uint32_t high, const char* text);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // Sets the text (cut to high characters; no notification) with the caret
  // at its end.
  void SetText(const char* text) override;
  // Characters (CP1250) the box does not take (null or "" for none).
  void SetRefusedChars(const char* chars);
  std::uint32_t Caret() const { return caret_; }

 private:
  std::uint32_t high_ = 255;
  std::uint32_t caret_ = 0;
  std::string refused_;
};

}  // namespace vcont

namespace view {

// The node view of a dialog box: Tab (Shift+Tab) moves the focus to the
// next (previous) control, Enter sends the default button's command and
// Escape Cancel (5), both to the top-level view (a button's receiver when
// it has one).
class CDBNodeView : public CNodeView {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;

 private:
  // Where Enter and Escape send their command: the top-level view.
  CEventHandler* DialogTarget();
};

}  // namespace view
