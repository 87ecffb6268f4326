// Controls: push, toggle and icon buttons, check boxes, radio buttons and
// their groups, static, bound and paragraph texts, edit, text and count
// boxes, lists, combo boxes and tab lists, icon views, bar meters, value
// bars and shaded lines, and the dialog-box node view that holds them.
//
// Controls report to their receiver (Receiver, else the top-level view
// holding them):
//  - buttons send their command as an event of kind 0x2000 (4 OK and 5
//    Cancel end a modal run of the view that gets them);
//  - the other controls send notifications, events of kind 0x1000 whose
//    code is one of the nc... codes below and whose Data is the sending
//    control.
// A control's help text is shown in a tip while the pointer rests on it.
// Colours and font come from the contexts GetPGContext answers for the
// kinds below, one kind for each part of a control, so a control whose
// class overrides GetPGContext (the panel controls of instruments) takes
// that look, and an untouched control takes the stock contexts:
//   13  list items and the field of a combo box
//   15  the frame of a combo box's drop-down list (status bars too)
//   20, 21  a radio button, and while the mouse holds it
//   22, 23  a check box or toggle button, and while the mouse holds it
//   24, 25  a tool or icon button, and while pressed or checked
//   26  the field of an edit or count box; the highlighted item of a
//       combo box's list
//   27  the selected item of a list; the selected text of a count box
//   31  raised frames: combo and count box buttons, a value bar's track
//   32  the same while pressed
//   33  a value bar's filled part and a bar meter's bar
//   34  a value bar's thumb, a count box's frame
// Push buttons, static texts and edit boxes paint with gckDefault.
//
// Ownership: as every view; a group does not own its buttons; a list box
// owns its pane and a combo box its field and its list.
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "views/vview.h"

namespace vcont {

using vcore::TRect;
using view::gckDefault;

// Notification codes (kind 0x1000, Data = the control).
enum : std::uint32_t {
  ncHBarMoved = 64,        // a horizontal value bar moved (press, keys)
  ncHBarTracked = 65,      // ... while its thumb is dragged
  ncVBarMoved = 66,        // a vertical value bar moved (press, keys)
  ncVBarTracked = 67,      // ... while its thumb is dragged
  ncRadioChanged = 68,     // a radio button changed its state
  ncCheckChanged = 69,     // a check box or toggle button changed its state
  ncTextChanged = 70,      // an edit text was confirmed or changed
  ncStepUp = 71,           // a count box stepped up
  ncStepDown = 72,         // a count box stepped down
  ncSelectionMoved = 73,   // a list's (a tab's) selection moved
  ncSelectionConfirmed = 74,  // a list's selection was confirmed (double click, Enter)
  ncColorChosen = 85,      // a colour box took a colour
  ncPatternChosen = 86,    // a pattern box took a pattern
  ncTabSelected = 90,      // a tab became the selected one
};

// Context kinds of the controls' parts (see the table above).
enum : std::uint32_t {
  gckList = 13,
  gckDropFrame = 15,
  gckRadio = 20,
  gckRadioPressed = 21,
  gckCheck = 22,
  gckCheckPressed = 23,
  gckToolButton = 24,
  gckToolButtonPressed = 25,
  gckField = 26,
  gckSelected = 27,
  gckRaised = 31,
  gckRaisedPressed = 32,
  gckBar = 33,
  gckThumb = 34,
};

// Sends a notification (kind 0x1000, Code code, Data sender) to a handler;
// nothing for a null handler.
void SendNotification(view::CEventHandler* receiver, view::CView* sender, std::uint32_t code);
// The handler a control reports to: its receiver, else the top-level view
// holding it, else its owner.
view::CEventHandler* ReportTarget(view::CView* control, view::CEventHandler* receiver);

// The base of the controls: a text, a receiver and the notifications.
class CControl : public view::CView {
 public:
  // The handler that gets the control's events (null: the top-level view).
  view::CEventHandler* Receiver = nullptr;
  // A press and release of the left button inside the control (or Space
  // while selected) calls Pressed.
  void ReceiveEvent(vcore::TEvent* event) override;
  // A change of the selection paints the control again (its focus mark,
  // a field's caret).
  void PaintSelect() override;
  const std::string& Text() const { return text_; }
  virtual void SetText(const char* text);
  // The help text (CP1250; null or "" for none) the tip shows while the
  // pointer rests on the control.
  void SetHelpText(const char* text) { help_ = text != nullptr ? text : ""; }
  const std::string& HelpText() const { return help_; }

 protected:
  // Sends a notification (kind 0x1000, Data this) to the receiver.
  void Notify(std::uint32_t code);
  // Sends a command (kind 0x2000) to the receiver.
  void SendCommand(std::uint32_t command);
  view::CEventHandler* Target();
  virtual void Pressed() {}
  // Makes a copy of the context of a kind (GetPGContext) the current one
  // while the control paints, and gives the copy: changing it changes
  // neither the stock nor an overriding context. The copy of a disabled
  // control has the system's grey text colour.
  vgr::TGContext* UseContext(std::uint32_t kind);
  // TRUE when the context of a kind is the stock one (no override).
  bool StockContext(std::uint32_t kind) { return GetPGContext(kind) == vcore::GCArray(kind); }
  // TRUE while the left button pressed inside the control is held.
  bool Held() const { return down_; }
  std::string text_;

 private:
  bool down_ = false;
  vgr::TGContext look_;
  std::string help_;
};

// The focus of a selected push button w x h: its edge darkened in the
// text's ink and the dotted mark inside its frame. Other buttons that
// show their selection as a push button does paint it with this.
void PaintButtonSelection(std::int32_t w, std::int32_t h);

class CButton : public CControl {
 public:
  // A push button: text CP1250, command sent when pressed; isDefault makes
  // it the one Enter presses in its dialog.
  void Init(const TRect& rect, const char* text, std::uint32_t command, bool isDefault = false);
  void PaintView() override;
  // The focus mark lies inside the button's frame.
  void PaintViewSelect() override;
  // The position of the character underlined as the button's hot key
  // (0 is the first character); none when outside the text.
  void SetHotPos(std::int32_t pos);
  // For Alt with the underlined letter or digit (either case, no Ctrl):
  // the button takes the focus and is pressed, TRUE. FALSE (nothing
  // changes) for any other key or a hidden or disabled button.
  bool TakeHotKey(std::uint32_t keyCode);
  std::uint32_t Command = 0;
  bool IsDefault = false;
  std::int32_t HotPos = -1;

 protected:
  void Pressed() override;
};

// A button that stays in or out: pressing it swaps its state and sends
// ncCheckChanged. It paints as a push button, sunken while in (contexts 22
// and 23).
// With ThreeState set it has a third state, undetermined (the items it
// stands for differ): a press then goes from off to on, from on to
// undetermined and from undetermined to off; it paints half sunken (a
// check box: a grey square).
enum : std::uint32_t { tsOff = 0, tsOn = 1, tsUndetermined = 2 };
class CToggleButton : public CControl {
 public:
  void Init(const TRect& rect, const char* text, bool checked = false);
  void PaintView() override;
  bool Checked() const { return checked_; }
  // Sets the state (no notification); SetChecked also ends undetermined.
  void SetChecked(bool on);
  // tsOff, tsOn or tsUndetermined (the last only with ThreeState).
  std::uint32_t GetState() const { return undetermined_ ? tsUndetermined : checked_ ? tsOn : tsOff; }
  void SetState(std::uint32_t state);
  bool ThreeState = false;

 protected:
  void Pressed() override;
  bool checked_ = false;
  bool undetermined_ = false;
};

// A check box: a square with a cross when checked and the text beside it
// (contexts 22 and 23). Made on an empty rectangle (width and height 0) it
// takes its natural size: the square, the gap and the text in the font of
// its context 22 across, the taller of the square and a text line down.
class CCheckBox : public CToggleButton {
 public:
  void Init(const TRect& rect, const char* text, bool checked = false);
  void PaintView() override;
  // A box at least two lines of its font high: its text wraps beside the
  // mark (without an underlined access key).
  bool IsMultiLine();
  // The position of the character underlined as the box's access key (0
  // is the first character); none when outside the text.
  void SetHotPos(std::int32_t pos);
  // For Alt with the underlined letter or digit (either case, no Ctrl):
  // the box takes the focus and is pressed (a check box swaps its state,
  // a radio button is checked), TRUE. FALSE (nothing changes) for any
  // other key or a hidden or disabled box.
  bool TakeHotKey(std::uint32_t keyCode);
  std::int32_t HotPos = -1;
};

// A radio button: pressing it checks it, unchecks the other radio buttons
// of its owner and sends ncRadioChanged (contexts 20 and 21; the natural
// size as a check box's, in the font of context 20). The arrow keys move
// the focus to the next (Down, Right) or previous (Up, Left) enabled radio
// button of its owner, round the ends, and press it; Tab stops only at
// the checked one of them (at each while none is checked).
class CRadioButton : public CCheckBox {
 public:
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;

 protected:
  void Pressed() override;
};

// A titled frame holding buttons; its value has one bit for each of its
// check boxes and radio buttons, in the order they were registered. The
// frame lies behind the views of its owner that it surrounds
// (ofBehindSiblings), so that those fields show and take the mouse
// whether they were registered before it or after; the focus keys keep
// the registration order. Made with Init (rect) it is frame-less: a plain
// view that fills its background, its buttons stacked from its top-left
// corner, in its owner's order.
// AddCheckBox and AddRadioButton append a button (owned by the group) at
// the left edge directly under the previous one (under the title line of a
// framed group), take the text (cut to high characters) and the initial
// state (option nonzero: checked), and grow the group by the button's
// height; they give the button.
// The title's hot key: Alt with the underlined letter, when no view of the
// window took the key, moves the focus into the group (see TakeHotKey).
class CButtonGroup : public view::CNodeView {
 public:
  ~CButtonGroup() override;
  void Init(const TRect& rect, const char* title);
  void Init(const TRect& rect);
  void PaintView() override;
  // The group holds the focus for its button: no focus frame of its own.
  void PaintViewSelect() override {}
  // The position of the title's character underlined as the group's hot
  // key (0 is the first character); none when outside the title or for a
  // frame-less group.
  void SetHotPos(std::int32_t pos);
  std::int32_t HotPos = -1;
  // For a key code with Alt (and without Ctrl) whose letter or digit is the
  // title's hot-key character (either case): selects the group's checked
  // enabled button, else its first enabled one, and answers TRUE. FALSE
  // (nothing changes) for any other key, a hidden or disabled group, or one
  // without an enabled button.
  bool TakeHotKey(std::uint32_t keyCode);
  std::uint32_t GetValue();
  void SetValue(std::uint32_t value);
  virtual CCheckBox* AddCheckBox(std::uint32_t high, const char* text, std::uint32_t option);
  virtual CRadioButton* AddRadioButton(std::uint32_t high, const char* text, std::uint32_t option);
  bool Framed() const { return framed_; }

 protected:
  // Places a new button under the others and registers it (the group then
  // owns it).
  void AppendButton(CCheckBox* button, std::uint32_t high, const char* text, std::uint32_t option);

 private:
  std::vector<CCheckBox*> Buttons();
  std::string title_;
  bool framed_ = true;
  std::vector<CCheckBox*> made_;
};

// A label. Its access key (SetHotPos: the position of the underlined
// character, 0 the first; none when outside the text) belongs to the field
// it names: Alt with that letter, when no view of the window took the key,
// selects that field (see TakeHotKey and NamedField).
class CStaticText : public CControl {
 public:
  void Init(const TRect& rect, const char* text);
  void PaintView() override;
  void SetHotPos(std::int32_t pos);
  // TRUE when the key was the label's access key and its field took the
  // focus; FALSE (nothing changes) otherwise, also for a hidden or
  // disabled label and one without a field to select.
  bool TakeHotKey(std::uint32_t keyCode);
  std::int32_t HotPos = -1;

 protected:
  // The field the label names: the first visible, enabled, selectable
  // view registered after it in its owner; null when there is none.
  virtual view::CView* NamedField();
};

// Options of an edit box (SetOptions): eoNotifyOnEnter sends
// ncTextChanged only when Enter confirms the text, not for each change;
// eoEnterToOwners lets Enter, after the box has handled it, go on to the
// box's owners instead of ending there (a cell editor, whose sheet moves
// to the next cell on Enter); eoPassword shows every character as '*'.
enum : std::uint32_t { eoNotifyOnEnter = 1u << 0, eoEnterToOwners = 1u << 1, eoPassword = 1u << 6 };

// A one-line edit box: typed characters go in at the caret (up to high
// characters; characters of the refused set and control characters are
// left out), Backspace and Delete remove, Left, Right, Home and End move
// the caret. A double click selects the word under the pointer (a run of
// characters without blanks: all of a number), Ctrl+A the whole text; a
// typed character replaces the selection, Backspace and Delete remove it,
// a caret move or a click ends it. Each change and Enter send
// ncTextChanged (only Enter with eoNotifyOnEnter).
class CEditBox : public CControl {
 public:
  void Init(const TRect& rect, std::uint32_t high, const char* text);
  // The option bits (eo...); none after construction.
  void SetOptions(std::uint32_t options);
  std::uint32_t Options() const { return options_; }
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // Sets the text (cut to high characters; no notification) with the caret
  // at its end.
  void SetText(const char* text) override;
  // Characters (CP1250) the box does not take (null or "" for none).
  void SetRefusedChars(const char* chars);
  std::uint32_t Caret() const { return caret_; }
  // Puts the caret at a character position (the end for a position beyond
  // the text) and repaints the box.
  void SetCaret(std::uint32_t position);
  // The selected characters: from SelectionStart, SelectionLength of them
  // (0 without a selection). SelectText takes from .. to (either order, cut
  // to the text) with the caret at to, and repaints the box.
  std::uint32_t SelectionStart() const { return Anchor() < caret_ ? Anchor() : caret_; }
  std::uint32_t SelectionLength() const { return Anchor() > caret_ ? Anchor() - caret_ : caret_ - Anchor(); }
  void SelectText(std::uint32_t from, std::uint32_t to);
  // With on the selected characters show also while the box has not the
  // focus (a box whose pop-up edits its text); off: only with the focus.
  void SetPermanentSelect(bool on);
  bool PermanentSelect() const { return permanentSelect_; }
  // The context kind of the field (26 for the controls of this layer).
  std::uint32_t FieldKind = gckDefault;
  // The virtual key that selects the whole text with Ctrl.
  static constexpr std::uint32_t kSelectAllKey = 'A';
  // Where the text begins in the box.
  static constexpr std::int32_t kTextX = 4;

 protected:
  // Enter: the base sends ncTextChanged; a multi-line box breaks the line.
  virtual void EnterPressed();
  // Up and Down: the base leaves them to the owner.
  virtual bool UpDownPressed(bool up);
  // Inserts a character at the caret when there is room and Accepts takes
  // it; TRUE when it did.
  bool InsertChar(char c);
  // A typed character: it replaces the selection when it may stand in its
  // place (else the text stays as it was), else InsertChar.
  bool TypeChar(char c);
  // Removes the selected characters; FALSE when none were selected.
  bool DeleteSelection();
  // The clipboard keys (Ctrl+C and Ctrl+Insert copy, Ctrl+X and
  // Shift+Delete cut, Ctrl+V and Shift+Insert paste the clipboard's first
  // line, each of its characters as if typed); FALSE for any other key.
  // changed: whether the text changed. A password's text is never copied.
  bool ClipboardKey(std::uint32_t vk, std::uint32_t modifiers, bool& changed);
  // Selects the word at x (the box's coordinates) for a double click.
  void SelectWordAt(std::int32_t x);
  // Whether a typed character may stand at an index of the text; the base
  // takes any.
  virtual bool Accepts(char c, std::uint32_t at);
  // The text as it is painted: stars with eoPassword.
  std::string Shown() const;
  // Paints the text shown from x, y in the current context, its selected
  // characters in the paper's colour on the text's (while the box has the
  // focus, or always with SetPermanentSelect) and, while it has the focus,
  // the caret as a line of height h.
  void PaintText(std::int32_t x, std::int32_t y, std::int32_t h);
  std::uint32_t high_ = 255;
  std::uint32_t caret_ = 0;
  // The selection's other end (caret_ when nothing is selected; a text
  // that a derived box shortened cuts it).
  std::uint32_t anchor_ = 0;
  std::uint32_t Anchor() const { return anchor_ < text_.size() ? anchor_ : static_cast<std::uint32_t>(text_.size()); }
  std::string refused_;
  std::uint32_t options_ = 0;
  bool permanentSelect_ = false;
};

// A multi-line edit box: as the one-line box, but Enter breaks the line
// (the text holds "\n") and the text wraps to the box's width.
class CTextBox : public CEditBox {
 public:
  void Init(const TRect& rect, std::uint32_t high, const char* text);
  void PaintView() override;

 protected:
  void EnterPressed() override;
};

// Gives eoEnterToOwners to a view that edits in place for its owner (a
// sheet's cell editor) when it is a one-line edit box, and to every
// one-line edit box it holds, at any depth (the edit part of a combo or a
// count box, a box with buttons): Enter then reaches the owner after the
// box has taken it. Multi-line boxes keep Enter for their line breaks.
// The other options of the boxes stay. Null does nothing.
void PassEnterToOwners(view::CView* editor);
// The first edit box of a view, depth first: the view itself, the field of
// a combo or count box, a box among buttons; null when it holds none. An
// editor that opens with its text selected selects this box's text.
CEditBox* FirstEditBox(view::CView* view);

// A label bound to a control: a press on it, or its access key, selects
// the control, wherever the control stands among the owner's views (a
// label without a control names the next field as any label does).
class CSelectableText : public CStaticText {
 public:
  void Init(const TRect& rect, const char* text, view::CView* control);
  view::CView* Control = nullptr;

 protected:
  void Pressed() override;
  view::CView* NamedField() override;
};

// A text wrapped word by word to the control's width.
class CParagraphText : public CStaticText {
 public:
  void PaintView() override;
};

// An icon centred in the control (not owned; null shows nothing).
class CIconView : public CControl {
 public:
  void Init(const TRect& rect, vgr::TIcon icon);
  void SetIcon(vgr::TIcon icon);
  vgr::TIcon Icon() const { return icon_; }
  void PaintView() override;

 private:
  vgr::TIcon icon_ = nullptr;
};

// An icon that works as a link: a press on it (a left press and release
// inside) sends its command (kind 0x2000) to its receiver. Made on an
// empty rectangle (width and height 0) it takes the icon's size.
class CLinkIconView : public CIconView {
 public:
  void Init(const TRect& rect, vgr::TIcon icon, std::uint32_t command);
  std::uint32_t Command = 0;

 protected:
  void Pressed() override;
};

// A progress bar: a sunken frame filled from the left up to value /
// maximum (context 33), with a label centred over it.
class CBarMeter : public CControl {
 public:
  void Init(const TRect& rect, std::uint32_t maximum);
  // The value is kept within 0 .. maximum.
  void SetValue(std::uint32_t value);
  void SetMax(std::uint32_t maximum);
  void SetLabel(const char* label) { SetText(label); }
  std::uint32_t Value() const { return value_; }
  std::uint32_t Max() const { return max_; }
  void PaintView() override;
  // The width of the filled part for the current value.
  std::int32_t FilledWidth() const;

 private:
  std::uint32_t value_ = 0;
  std::uint32_t max_ = 100;
};

// A value bar (a slider): a track (context 31) with a thumb (34) at the
// position of the value in first .. last; horizontal bars grow to the
// right, vertical ones upwards. A press on the track or a drag of the
// thumb, and the arrow keys (one step) and Home and End move the value; each
// move sends ncHBarMoved (ncVBarMoved when vertical), a move while the thumb
// is dragged ncHBarTracked (ncVBarTracked).
class CValueBar : public CControl {
 public:
  void Init(const TRect& rect, std::int32_t first, std::int32_t last, bool vertical);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // The value is kept within first .. last (last may lie below first).
  void SetValue(std::int32_t value);
  std::int32_t Value() const { return value_; }
  void SetRange(std::int32_t first, std::int32_t last);
  std::int32_t Step = 1;

 private:
  std::int32_t ValueAt(std::int32_t x, std::int32_t y) const;
  TRect ThumbRect() const;
  void MoveTo(std::int32_t value);
  std::int32_t first_ = 0, last_ = 100, value_ = 0;
  bool vertical_ = false;
  bool dragging_ = false;
};

// Whether a mask (see CCountBox::SetMask) takes a typed character at an
// index; an empty mask takes any.
bool MaskAccepts(const std::string& mask, char c, std::uint32_t at);

// A count box (a spin box): an edit field with an up and a down arrow at
// its right edge. The arrows, Up and Down send ncStepUp and ncStepDown
// (after StepUp / StepDown changed the text); Enter sends ncTextChanged.
// Its text may be checked by ValidateText (the base takes any text).
class CCountBox : public CEditBox {
 public:
  void Init(const TRect& rect, std::uint32_t high, const char* text);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // TRUE when the text is a valid entry.
  virtual bool ValidateText();
  // Change the value by one step; the base leaves the text as it is.
  virtual void StepUp() {}
  virtual void StepDown() {}
  // Writes the value into the text; the base does nothing.
  virtual void UpdateText() {}
  // An edit mask: the box takes at most as many characters as the mask
  // has, and a typed character must fit the mask's character at its place:
  // '#' a digit, a sign, a decimal point or a blank; '$' a letter (A to Z,
  // a to z); '!' any character; any other character only itself. Null or
  // "" takes any text up to the box's length.
  void SetMask(const char* mask);
  const std::string& Mask() const { return mask_; }
  static constexpr std::int32_t kArrowWidth = 14;

 protected:
  bool UpDownPressed(bool up) override;
  bool Accepts(char c, std::uint32_t at) override;

 private:
  std::string mask_;
  std::uint32_t unmaskedHigh_ = 0;
};

// A count box of whole numbers within Min .. Max, stepping by Step.
class CIntegerCountBox : public CCountBox {
 public:
  void Init(const TRect& rect, std::int32_t value, std::int32_t min, std::int32_t max, std::int32_t step = 1);
  bool ValidateText() override;
  void StepUp() override;
  void StepDown() override;
  void UpdateText() override;
  // The text's value (the last valid one while the text is not a number
  // within the range).
  std::int32_t GetValue();
  void SetValue(std::int32_t value);
  std::int32_t Min = 0, Max = 0, Step = 1;

 private:
  std::int32_t value_ = 0;
};

// A count box of real numbers within Min .. Max, stepping by Step and
// written with Decimals decimals.
class CRealCountBox : public CCountBox {
 public:
  void Init(const TRect& rect, double value, double min, double max, double step, std::uint32_t decimals);
  bool ValidateText() override;
  void StepUp() override;
  void StepDown() override;
  void UpdateText() override;
  double GetValue();
  void SetValue(double value);
  double Min = 0, Max = 0, Step = 1;
  std::uint32_t Decimals = 2;

 private:
  double value_ = 0;
};

// A sunken line along the middle of the control: horizontal when wider
// than high, else vertical (it separates groups of rows).
class CShadedLine : public CControl {
 public:
  void Init(const TRect& rect);
  void PaintView() override;
};

// A push button showing an icon (its grey twin while disabled) and an
// optional text beside it; contexts 24 and 25.
class CIconButton : public CButton {
 public:
  void Init(const TRect& rect, vgr::TIcon icon, vgr::TIcon greyIcon, const char* text, std::uint32_t command);
  void PaintView() override;
  vgr::TIcon Icon = nullptr;
  vgr::TIcon GreyIcon = nullptr;
};

// One item of a list.
struct TListItem {
  std::string Text;  // CP1250
  vgr::TIcon Icon = nullptr;  // not owned
  std::uintptr_t Data = 0;
  bool Disabled = false;
  bool Marked = false;  // one of the selected items of a multiple-selection list
  // A line of its own colour (a colour line): its text paints in Color
  // unless the line is the selected one.
  bool Colored = false;
  vgr::TColor Color = 0;
};

// The add methods of lists (the framework's numbers): items appended in
// the order they come, or kept sorted by their text.
enum : std::uint32_t { amAppend = 0, amSorted = 3 };

// The scrolled column of items inside a list box. A press selects the item
// under it (ncSelectionMoved), a double click or Enter confirms it
// (ncSelectionConfirmed); Up, Down, Home, End, PgUp, PgDn and the wheel
// move the selection and keep it in view, and a typed letter or digit
// moves it to the next item that begins with it (in either case, from
// the item after the selected one round to it; a key no item begins with
// goes on to the owners). Items paint with context 13,
// the selected one with 27. Indexes count from 0; -1 is none.
// With MultipleSelection several items can be selected (marked): a press
// or a key selects its item alone, Ctrl with a press adds or removes the
// item, Shift with a press selects the items from the current one to it;
// the current item (GetSel) is the one pressed last. Marked items paint as
// the selected one.
class CListPane : public CControl {
 public:
  void Init(const TRect& rect);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // A new size shows as many items as fit, the selected one among them
  // (a list that was scrolled while it had no room, as a combo box's
  // before it drops, shows no empty rows under its last item).
  void NewRect(const TRect& rect) override;
  // Appends an item; gives its index.
  // Adds an item by the add method (appended, or with amSorted before the
  // first item whose text sorts after it, case-insensitively); gives its
  // index.
  std::int32_t AddString(const char* text, vgr::TIcon icon = nullptr, std::uintptr_t data = 0);
  // Inserts an item before index (at the end for an index beyond the
  // items); gives its index. The selection stays on its item.
  std::int32_t InsertString(std::int32_t index, const char* text, vgr::TIcon icon = nullptr, std::uintptr_t data = 0);
  // Removes an item (nothing for an index out of range); the selection
  // stays on its item, none when that was the one removed.
  void DeleteIndex(std::int32_t index);
  void DeleteAll();
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  const TListItem* Item(std::int32_t index) const;
  // The index of the first item with the text (exact), -1 when none.
  std::int32_t Find(const char* text) const;
  std::int32_t GetSel() const { return sel_; }
  // Selects an item (no notification); an index out of range selects none.
  void SetSel(std::int32_t index);
  void EnableItem(std::int32_t index, bool on);
  void SetItemText(std::int32_t index, const char* text);
  std::int32_t ItemHeight() const;
  void SetItemHeight(std::int32_t height) { itemHeight_ = height; }
  std::int32_t Top() const { return top_; }
  // How AddString places an item (amAppend after construction).
  std::uint32_t AddMethod = 0;
  // A single click confirms too (a drop-down list).
  bool ClickConfirms = false;
  // While redraw is suspended (a long list being filled) the pane's
  // changes are not repainted; resuming repaints it once.
  void InvalidateView() override;
  void SetRedraw(bool on);
  bool RedrawSuspended() const { return noRedraw_; }
  // An item height set below what the items' font needs gives the font's
  // (a tab list).
  bool FontMinimum = false;
  bool MultipleSelection = false;
  // Whether an item is selected: marked in a multiple-selection list, the
  // current item otherwise.
  bool IsItemSelected(std::int32_t index) const;
  // Marks or unmarks an item of a multiple-selection list (no notification).
  void SetItemSelected(std::int32_t index, bool on);
  // The selected items in order.
  std::vector<std::int32_t> SelectedItems() const;
  // Inserts a colour line before index (at the end for an index beyond
  // the items); gives its index. The selection stays on its item.
  std::int32_t InsertColorString(std::int32_t index, const char* text, vgr::TIcon icon, vgr::TColor color);
  void SetItemIcon(std::int32_t index, vgr::TIcon icon);
  // Makes an item a colour line of that colour.
  void SetItemColor(std::int32_t index, vgr::TColor color);
  // A horizontal scroll bar along the pane's bottom edge: Left and Right
  // move the lines by kHStep pixels, a press on the bar left or right of
  // its thumb by the pane's width; the lines scroll as far as the widest
  // one needs. Off after construction.
  void SetHScroller(bool on);
  bool HScroller() const { return hScroller_; }
  std::int32_t Left() const { return left_; }
  // The widest line (icon and text) in pixels, and the bar's height.
  std::int32_t ContentWidth();
  static constexpr std::int32_t kHBarHeight = 12;
  static constexpr std::int32_t kHStep = 16;

 private:
  void MoveSel(std::int32_t index, bool confirm, std::uint32_t modifiers = 0);
  // The typed character's jump; false when no item begins with it.
  bool JumpToInitial(char typed);
  void ShowSel();
  // The lines' height: the pane's without the scroll bar.
  std::int32_t LinesHeight() const;
  void ScrollH(std::int32_t to);
  void PaintHBar();
  std::vector<TListItem> items_;
  std::int32_t sel_ = -1;
  std::int32_t top_ = 0;
  std::int32_t left_ = 0;
  bool hScroller_ = false;
  std::int32_t itemHeight_ = 0;  // 0: the font's line height + 2
  bool noRedraw_ = false;
};

// A list box: a sunken frame around a list pane (Pane, owned, made by
// CreateListBox when a subclass did not make one first). The pane's
// notifications reach the box's receiver as the box's.
class CListBox : public view::CNodeView {
 public:
  ~CListBox() override;
  void Init(const TRect& rect);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void NewRect(const TRect& rect) override;
  // Makes the pane when there is none and lays it inside the frame.
  virtual void CreateListBox();
  // Selecting the box selects its pane (which takes the keys).
  void Select() override;
  std::int32_t AddString(const char* text, vgr::TIcon icon = nullptr, std::uintptr_t data = 0);
  void DeleteAll();
  std::int32_t Count() const;
  std::int32_t GetSel() const;
  void SetSel(std::int32_t index);
  const TListItem* Item(std::int32_t index) const;
  // Several items selected at once (see CListPane).
  void SetMultipleSelection(bool on);
  bool IsItemSelected(std::int32_t index) const;
  std::vector<std::int32_t> SelectedItems() const;
  // The add method of AddString (am...).
  void SetAddMethod(std::uint32_t method);
  // The framework's names, counting items from 1 (0 none), as the combo
  // box's: insert before item index (at the end outside the items; gives
  // its index from 1, 0 without a pane), remove item index, select item
  // index (none outside the items), the selected item, the text of item
  // index ("" outside the items).
  std::int32_t InsertString(std::int32_t index, const char* text, vgr::TIcon icon = nullptr, std::uintptr_t data = 0);
  void DeleteIndex(std::int32_t index);
  void SetSelIndex(std::int32_t index);
  std::int32_t GetSelIndex() const;
  std::string GetString(std::int32_t index) const;
  // Colour lines, counting from 1 as above. Texts are CP1250 of highest
  // index high (cut there; a text given shorter ends at its NUL):
  // InsertColorString puts a line before line (at the end outside the
  // lines) and gives its number (0 without a pane); AddColorString
  // appends one. GetSelString copies the selected line's text into out
  // (high + 1 bytes; "" without a selection); SetSelString, SetSelIcon
  // and SetSelColor change the selected line (nothing without one).
  // FindString gives the first line whose text is exactly the text (0:
  // none); GetLastIndex the number of the last line (0: empty).
  // DeleteList removes every line; DisplayUpdate repaints the lines.
  std::int32_t InsertColorString(std::uint32_t high, const char* text, vgr::TIcon icon, vgr::TColor color,
                                 std::int32_t line);
  std::int32_t AddColorString(std::uint32_t high, const char* text, vgr::TIcon icon, vgr::TColor color);
  void GetSelString(std::uint32_t high, char* out) const;
  void SetSelString(std::uint32_t high, const char* text);
  void SetSelIcon(vgr::TIcon icon);
  void SetSelColor(vgr::TColor color);
  std::int32_t FindString(std::uint32_t high, const char* text) const;
  std::int32_t GetLastIndex() const { return Count(); }
  void DeleteList();
  void DisplayUpdate();
  // The pane's horizontal scroll bar (see CListPane::SetHScroller).
  void SetHScroller(bool on);
  view::CEventHandler* Receiver = nullptr;
  CListPane* Pane = nullptr;
  static constexpr std::int32_t kFrame = 2;
};

// A combo box: a field (context 13, an edit field when editable) with a
// button (31, 32 while pressed) that drops a list box (List, owned) under
// it. Style word: bit 0 a drop-down list; bits 17 and 18 (0x70001 among
// others) a field that only shows the chosen item, otherwise (0x10001, 1, 0)
// the field takes typing. Choosing an item in the list (a click, Enter)
// closes it, puts the item's text into the field (SetTextString) and sends
// ncSelectionMoved and ncSelectionConfirmed; Up and Down in the field step
// through the items (ncSelectionMoved); Enter in the field sends
// ncTextChanged. dropLines is the number of items the list shows (0: 8).
// The drop-down button (a press on it, F4, Alt+Down) calls DoListBox while
// the list is up, closes it otherwise; a subclass that opens a pop-up of
// its own overrides DoListBox (and CreateComboBox, to make no list). While
// the list is down it holds the mouse: a press outside it (or Escape)
// closes it without a choice.
//
// Items are counted in two ways: GetSel, SetSel, AddString's answer and
// the list pane from 0 (-1 none); the framework's names SetSelIndex,
// GetSelIndex, GetString, InsertString and DeleteIndex from 1 (0 none).
class CComboBox : public view::CNodeView {
 public:
  ~CComboBox() override;
  void Init(const TRect& rect, std::uint32_t style = 0x10001, std::uint32_t dropLines = 0);
  void ReceiveEvent(vcore::TEvent* event) override;
  // Selecting the box selects its field (an editable one takes the keys).
  void Select() override;
  void PaintView() override;
  void NewRect(const TRect& rect) override;
  // Makes the list box when there is none.
  virtual void CreateComboBox();
  // Told after the items changed: the field shows the selected item again.
  virtual void ListUpdated();
  // Opens the drop-down: the base drops the list under the field (nothing
  // without items or without a list).
  virtual void DoListBox();
  // Sets the field's text (CP1250) and repaints it; choosing an item sets
  // the field through it, so a subclass sees every text the field gets.
  virtual void SetTextString(const char* text);
  std::int32_t AddString(const char* text, vgr::TIcon icon = nullptr, std::uintptr_t data = 0);
  // Inserts an item before item index (from 1; at the end for an index
  // outside the items); gives its index from 1, 0 without a list. The
  // selection stays on its item (call ListUpdated afterwards).
  std::int32_t InsertString(std::int32_t index, const char* text, vgr::TIcon icon = nullptr, std::uintptr_t data = 0);
  // Removes item index (from 1; nothing outside the items).
  void DeleteIndex(std::int32_t index);
  // The add method of AddString (am...).
  void SetAddMethod(std::uint32_t method);
  // Removes every item (call ListUpdated afterwards); DeleteAll does both.
  void DeleteList();
  void DeleteAll();
  std::int32_t Count() const;
  std::int32_t GetSel() const;
  // Selects item index (from 1) and shows its text; an index outside the
  // items selects none and leaves the text.
  void SetSelIndex(std::int32_t index);
  // The selected item from 1; 0 when none.
  std::int32_t GetSelIndex() const;
  // The text of item index (from 1); "" outside the items.
  std::string GetString(std::int32_t index) const;
  // The width of the button at the field's right edge (kButtonWidth; 0: a
  // box without a button, whose whole face is the field) and the width its
  // owner gives the field's text (0: none given); the box keeps the latter
  // for its owner's layout.
  void SetButtonWidth(std::int32_t width);
  std::int32_t ButtonWidth() const { return buttonWidth_; }
  void SetTextWidth(std::int32_t width);
  std::int32_t TextWidth() const { return textWidth_; }
  // The box's hint (CP1250), kept for its owner as a tool button keeps its
  // help text.
  void SetHelpText(const char* text) { help_ = text != nullptr ? text : ""; }
  const std::string& HelpText() const { return help_; }
  // Selects an item and shows its text in the field (no notification).
  void SetSel(std::int32_t index);
  // The field's text (CP1250).
  std::string GetText() const;
  std::string GetTextString() const { return GetText(); }
  void SetText(const char* text) { SetTextString(text); }
  // Repaints the field with its current text.
  void DisplayUpdate();
  // The field's selection shows also without the focus (CEditBox's; a box
  // that is not editable has none to show).
  void SetPermanentSelect(bool on);
  // Suspends (FALSE) the repainting of the list while many items are
  // added, and resumes it (TRUE), repainting the list once.
  void SetRedraw(bool on);
  // An editable field takes typing; SetEditable (FALSE) keeps the field's
  // text but refuses typed characters, Backspace and Delete, and a press
  // on the field then drops the list as on a list-only box. A box made
  // list-only stays so.
  void SetEditable(bool on);
  bool Editable() const { return Edit != nullptr && !locked_; }
  bool Dropped() const { return dropped_; }
  void Drop(bool on);
  // The drop-down list view while it is shown; null otherwise.
  CListBox* DropDownList() const { return dropped_ ? List : nullptr; }
  view::CEventHandler* Receiver = nullptr;
  CListBox* List = nullptr;
  CEditBox* Edit = nullptr;  // the field of an editable box (owned)
  static constexpr std::uint32_t kListOnly = 0x60000;
  static constexpr std::int32_t kButtonWidth = 16;

 private:
  // The mouse and Escape while the list is down (an event hook): TRUE
  // when taken.
  bool ListMouse(vcore::TEvent* event);
  // The drop-down button was used: DoListBox, or closing the list.
  void DropButton();
  std::uint32_t style_ = 0x10001;
  std::uint32_t dropLines_ = 8;
  std::int32_t buttonWidth_ = kButtonWidth;
  std::int32_t textWidth_ = 0;
  std::string help_;
  bool dropped_ = false;
  bool buttonDown_ = false;
  bool locked_ = false;
  std::string shown_;  // the text of a list-only field
};

// A vertical list of tabs: items with an icon and a title, one selected;
// a press selects (ncSelectionMoved), a double click or Enter confirms. An
// item height below what its font needs gives the font's, as a tab row's
// height does.
class CTabListBox : public CListPane {
 public:
  CTabListBox() { FontMinimum = true; }
  void PaintView() override;
};

// A tab container: a vertical tab list (List, owned) in a column at the
// left and the pages to its right, the page of the selected tab shown and
// the others hidden. Pages are numbered from 1 (0: none). A selection in
// the list (ncSelectionMoved or ncSelectionConfirmed from List) shows its
// page, unless CanChange refuses, which puts the list back on the page
// shown; the notification is stopped either way.
// Ownership: the pages stay their creators'; the container registers them
// as its children and lays them in the page area. Threads: GUI thread only.
class CTabContainer : public view::CNodeView {
 public:
  ~CTabContainer() override;
  // tabWidth: the width of the tab column; style is kept for the callers
  // (no bit is defined).
  void Init(const TRect& rect, std::int32_t tabWidth, std::uint32_t style);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const TRect& rect) override;
  // Appends a page with its tab title (CP1250, titleLength characters);
  // page may be null (a tab without a page). Gives the page's number.
  std::int32_t AddView(view::CView* page, std::uint32_t titleLength, const char* title, vgr::TIcon icon = nullptr);
  // Told after the pages were added: the list is repainted and, when no
  // page is shown yet, the first enabled one is.
  void ListUpdated();
  // Shows page index (no question asked); nothing for a bad or disabled one.
  void SelectPage(std::int32_t index);
  // The page shown (from 1; 0 none) and a page by its number (null when none).
  std::int32_t GetSelIndex() const { return shown_; }
  view::CView* Page(std::int32_t index) const;
  std::int32_t PageCount() const { return static_cast<std::int32_t>(pages_.size()); }
  void EnablePage(std::int32_t index, bool on);
  bool IsPageEnabled(std::int32_t index) const;
  // The area of the pages (this view's coordinates).
  TRect PageRect() const;
  // Asked before a choice in the list changes the page (the page shown and
  // the one chosen, from 1); FALSE keeps the page shown.
  std::function<bool(std::int32_t current, std::int32_t wanted)> CanChange;
  CTabListBox* List = nullptr;
  static constexpr std::int32_t kGap = 4;

 private:
  void PlacePages();
  std::vector<view::CView*> pages_;
  std::int32_t tabWidth_ = 0;
  std::int32_t shown_ = 0;
};

// Module initialiser: sets up the framework on the calling thread (view::Init_).
void Init_();

}  // namespace vcont

namespace view {

// The node view of a dialog box: Tab (Shift+Tab) moves the focus to the
// next (previous) control that takes it, through the whole window when
// the window runs modally (else through the node's own views), depth first
// in registration order, round the end; Enter sends the default button's command and
// Escape Cancel (5), both to the top-level view (a button's receiver when
// it has one).
class CDBNodeView : public CNodeView {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  // The body holds the focus for its controls: no focus frame of its own.
  void PaintViewSelect() override {}

 private:
  // Where Enter and Escape send their command: the top-level view.
  CEventHandler* DialogTarget();
};

}  // namespace view
