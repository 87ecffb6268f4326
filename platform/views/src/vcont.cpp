// Controls: push buttons, check boxes, radio buttons, button groups and
// static texts, and the dialog-box node view's keys.
#include "views/vcont.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "rtbase/storage.h"
#include "utilkit/clipboard.h"
#include "view_internal.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vscreen.h"
#include "views/vtextfit.h"
#include "w32/codepage.h"

namespace vcont {

namespace {

// Paints and drives the controls, and moves the keyboard focus in dialogs. Mouse and key events
// reach a control's ReceiveEvent, which updates its state or calls Pressed; the outcome goes to
// the control's target, as an evCommand event from Notify or a broadcast from SendCommand.
// Painting draws in the current graphics context, which UseContext sets, and the text helpers
// measure with that context's font. The view part takes Return, Escape and Tab for a dialog and
// walks the view tree for the next focus stop. CutTexts walks the same kind of tree for labels
// that need more room than they have.
constexpr std::int32_t kCheckMarkSize = 12;  // the square of a check box
constexpr std::int32_t kCheckTextGap = 4;
constexpr std::int32_t kGroupTitleIndent = 8;
constexpr std::int32_t kButtonFocusInset = 3;  // a button's focus mark from its edges

void ControlText(std::int32_t x, std::int32_t y, const std::string& text) {
  vgr::OutTextXY2(x, y, static_cast<std::uint32_t>(text.size()), text.data());
}

// Measures the font of the current graphics context, so it belongs in painting, once the control's
// context is set. Elsewhere the font has to come from the control's own context, as in
// ControlFont.
std::int32_t LineHeight() { return vgr::GetTextD(vgr::GetGCFont()); }

// The font a control paints its text with (its context's, else the default).
vgr::HFONT ControlFont(view::CView* v, std::uint32_t kind) {
  const vgr::TGContext* gc = v->GetPGContext(kind);
  return gc != nullptr && gc->Font != nullptr ? gc->Font : vgr::DefaultFont();
}

}  // namespace

void CControl::SetText(const char* text) {
  text_ = text ? text : "";
  InvalidateView();
}

// An explicit receiver wins, then the top view, then the owner. The result can be null for a
// control that has none of them; SendNotification then drops the notice.
view::CEventHandler* ReportTarget(view::CView* control, view::CEventHandler* receiver) {
  if (receiver) return receiver;
  if (view::CView* top = control->GetTop()) return top;
  return control->Owner;
}

void SendNotification(view::CEventHandler* receiver, view::CView* sender, std::uint32_t code) {
  if (!receiver) return;
  // The event lives on the stack and the receiver runs before this returns, so a handler must not
  // keep the pointer. Data tells it which control sent the notice.
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = code;
  ev.Data = sender;
  ev.Target = receiver;
  receiver->ReceiveEvent(&ev);
}

view::CEventHandler* CControl::Target() { return ReportTarget(this, Receiver); }

void CControl::Notify(std::uint32_t code) { SendNotification(Target(), this, code); }

vgr::TGContext* CControl::UseContext(std::uint32_t kind) {
  // The control paints with its own copy, so the grey text of a disabled control does not spread
  // to others that share the context. The copy is a member because it stays the current context
  // after this returns; the next call overwrites it.
  look_ = *GetPGContext(kind);
  look_.Flags &= static_cast<std::uint8_t>(~vgr::gcOwned);
  // A disabled control writes its text, its marks and its hot-key line in
  // the system's grey text colour.
  if (IsDisabled()) look_.TextColor = vcore::WindowsColor[vcore::wcGrayText];
  vgr::SetGContext(&look_);
  return &look_;
}

void CControl::PaintSelect() {
  // Painted again whole: a mark painted away over the control's frame
  // would take the frame with it, and a field shows its caret inside.
  InvalidateView();
}

void CControl::SendCommand(std::uint32_t command) { view::CEventHandler::Send(Target(), vcore::evBroadcast, command); }

void CControl::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  // The right and lower edges are outside: in a control 80 wide, x = 79 is inside and x = 80 is
  // not.
  const bool inside = event->X() >= 0 && event->Y >= 0 && event->X() < Rect.w && event->Y < Rect.h;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    // The press is only remembered here. Pressed waits for the release, so moving off the control
    // before letting go calls the press off.
    down_ = true;
    if (Options & view::ofSelectable) Select();
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseUp && down_) {
    down_ = false;
    // The event is stopped before Pressed, since the handler that Pressed reaches may close the
    // dialog and end this control. For the same reason nothing of the control is touched
    // afterwards.
    StopEvent(event);
    if (inside) Pressed();
    return;
  }
  // Space acts on key down alone: held down it does not press again, as a repeat goes on to CView.
  if (event->Kind == vcore::evKeyDown && vcore::KeyVirtual(event->Code) == vcore::VK_SPACE &&
      (event->Code & (vcore::kcCtrl | vcore::kcAlt)) == 0) {
    StopEvent(event);
    Pressed();
    return;
  }
  view::CView::ReceiveEvent(event);
}

void CButton::Init(const TRect& rect, const char* text, std::uint32_t command, bool isDefault) {
  CView::Init(rect);
  text_ = text ? text : "";
  Command = command;
  IsDefault = isDefault;
}

void CButton::PaintView() {
  vgr::TGContext* gc = UseContext(GCKind);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  vgr::SetGCInkColor(gc->BShadow);
  vgr::Frame(0, 0, Rect.w, Rect.h, IsDefault ? 2 : 1);
  const std::int32_t w = vgr::GetTextW2(vgr::GetGCFont(), static_cast<std::uint32_t>(text_.size()), text_.data());
  // A text wider than the button gives a negative x and runs out on both sides. CutTexts reports
  // such a button.
  const std::int32_t x = (Rect.w - w) / 2;
  const std::int32_t y = (Rect.h - LineHeight()) / 2;
  ControlText(x, y, text_);
  view::AccessKeyLine(x, y, LineHeight(), text_, HotPos, gc->TextColor);
}

void PaintButtonSelection(std::int32_t w, std::int32_t h) {
  // In the text's dark ink, as the other controls mark their focus, not in
  // the grey of the frame: the button's edge darkened and the dotted mark
  // inside the frame, around the text (the frame would hide it).
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  // The ink belongs to the shared current context, so it is kept here and put back at the end.
  const vgr::TColor ink = gc->InkColor;
  vgr::SetGCInkColor(gc->TextColor);
  vgr::Frame(0, 0, w, h, 1);
  // With an inset of 3 a button 80 wide gets a mark 74 wide, starting at x = 3.
  view::FocusMark(TRect{kButtonFocusInset, kButtonFocusInset, w - 2 * kButtonFocusInset, h - 2 * kButtonFocusInset},
                  true);
  vgr::SetGCInkColor(ink);
}

void CButton::PaintViewSelect() {
  if (IsSelected()) PaintButtonSelection(Rect.w, Rect.h);
}

void CButton::SetHotPos(std::int32_t pos) {
  HotPos = pos;
  InvalidateView();
}

void CButton::Pressed() { SendCommand(Command); }

// A hidden or disabled button refuses its key. Otherwise the focus moves first and the command
// goes last, since the command may close the dialog; true tells the caller that the key was used.
bool CButton::TakeHotKey(std::uint32_t keyCode) {
  if (!IsVisible() || IsDisabled() || !view::IsAccessKeyOf(text_, HotPos, keyCode)) return false;
  if (Options & view::ofSelectable) Select();
  Pressed();
  return true;
}

void CToggleButton::Init(const TRect& rect, const char* text, bool checked) {
  CView::Init(rect);
  text_ = text ? text : "";
  checked_ = checked;
}

void CToggleButton::SetChecked(bool on) {
  // An undetermined button has checked_ false, so turning it off would look like no change by
  // checked_ alone. The second test lets that case through to clear the mark and repaint.
  if (checked_ == on && !undetermined_) return;
  checked_ = on;
  undetermined_ = false;
  InvalidateView();
}

// Keeps checked_ false whenever undetermined_ is true. On a button without ThreeState,
// tsUndetermined falls through to SetChecked(false), as it is not tsOn.
void CToggleButton::SetState(std::uint32_t state) {
  if (state == tsUndetermined && ThreeState) {
    if (undetermined_) return;
    checked_ = false;
    undetermined_ = true;
    InvalidateView();
    return;
  }
  SetChecked(state == tsOn);
}

void CToggleButton::PaintView() {
  UseContext(Held() ? gckCheckPressed : gckCheck);
  if (undetermined_) {
    // Half sunken: the grey of the stock pattern over the face.
    vgr::BorderFrame(0, 0, Rect.w, Rect.h, -1, vgr::bfFill);
    vgr::TGContext* gc = vgr::GetPGraphicsContext();
    vgr::TGContext half = *gc;
    half.PaperMode = vgr::pmPattern;
    half.Pattern = vgr::GetStockPattern(vgr::spGray50);
    half.PaperFColor = vcore::WindowsColor[vcore::wcBtnShadow];
    half.PaperColor = gc->PaperColor;
    half.WriteMode = vgr::wmCopy;
    // The current context is now a local copy, so the old one is set again before the block ends;
    // the text below is then written in the plain context.
    vgr::SetGContext(&half);
    vgr::Rectangle(2, 2, Rect.w - 4, Rect.h - 4);
    vgr::SetGContext(gc);
  } else {
    vgr::BorderFrame(0, 0, Rect.w, Rect.h, checked_ ? -1 : 1, vgr::bfFill);
  }
  const std::int32_t w = vgr::GetTextW2(vgr::GetGCFont(), static_cast<std::uint32_t>(text_.size()), text_.data());
  // The text of a checked button moves one point right and down, along with the sunken face.
  const std::int32_t shift = checked_ ? 1 : 0;
  ControlText((Rect.w - w) / 2 + shift, (Rect.h - LineHeight()) / 2 + shift, text_);
}

void CToggleButton::Pressed() {
  // Three states go round as off, on, undetermined, off. The state is set before the notification,
  // so the receiver reads the new one.
  if (ThreeState) SetState(undetermined_ ? tsOff : checked_ ? tsUndetermined : tsOn);
  else SetChecked(!checked_);
  Notify(ncCheckChanged);
}

void CCheckBox::Init(const TRect& rect, const char* text, bool checked) {
  CToggleButton::Init(rect, text, checked);
  // A rectangle with either side given is kept. With both zero the box sizes itself: a text 40
  // wide makes it 12 + 4 + 40 = 56 wide, and it is at least as high as the mark.
  if (rect.w != 0 || rect.h != 0) return;
  // A radio button shares this Init but has its own context, whose font may differ, so the
  // measuring must ask for the right kind.
  const bool radio = dynamic_cast<CRadioButton*>(this) != nullptr;
  const vgr::TGContext* gc = GetPGContext(radio ? gckRadio : gckCheck);
  const vgr::HFONT font = gc && gc->Font ? gc->Font : vgr::DefaultFont();
  Rect.w = kCheckMarkSize + kCheckTextGap +
           vgr::GetTextW2(font, static_cast<std::uint32_t>(text_.size()), text_.data());
  Rect.h = std::max(kCheckMarkSize, vgr::GetTextD(font));
}

void CCheckBox::PaintView() {
  vgr::TGContext* gc = UseContext(Held() ? gckCheckPressed : gckCheck);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  // The mark is centred on the height: in a box 20 high it starts at y = 4, and the cross runs
  // between 2 and 9 across and 6 and 13 down.
  const std::int32_t y = (Rect.h - kCheckMarkSize) / 2;
  vgr::SetGCInkColor(gc->TextColor);
  vgr::Frame(0, y, kCheckMarkSize, kCheckMarkSize, 1);
  if (checked_) {
    vgr::Line(2, y + 2, kCheckMarkSize - 3, y + kCheckMarkSize - 3);
    vgr::Line(kCheckMarkSize - 3, y + 2, 2, y + kCheckMarkSize - 3);
  } else if (undetermined_) {
    vgr::TGContext grey = *gc;
    grey.PaperMode = vgr::pmSolid;
    grey.PaperColor = vcore::WindowsColor[vcore::wcBtnShadow];
    // The grey filling needs its own paper. The former context comes back right after it, as the
    // text is painted next and the copy ends with the block.
    vgr::SetGContext(&grey);
    vgr::Rectangle(2, y + 2, kCheckMarkSize - 4, kCheckMarkSize - 4);
    vgr::SetGContext(gc);
  }
  const std::int32_t textX = kCheckMarkSize + kCheckTextGap;
  if (IsMultiLine()) {
    // A box of two lines or more: the text wraps in it, its lines centred
    // on the box's height as the mark is.
    const std::int32_t w = std::max(0, Rect.w - textX);
    const auto n = static_cast<std::uint32_t>(text_.size());
    // Held to the box's height, so a paragraph that is too long starts at the top edge instead of
    // above it.
    const std::int32_t h = std::min(Rect.h, vgr::GetParagraphD(vgr::GetGCFont(), w, n, text_.c_str()));
    vgr::SetGCInkColor(gc->TextColor);
    vgr::OutParagraph(textX, (Rect.h - h) / 2, w, h, n, text_.c_str());
    return;
  }
  const std::int32_t textY = (Rect.h - LineHeight()) / 2;
  ControlText(textX, textY, text_);
  view::AccessKeyLine(textX, textY, LineHeight(), text_, HotPos, gc->TextColor);
}

bool CCheckBox::IsMultiLine() {
  const bool radio = dynamic_cast<CRadioButton*>(this) != nullptr;
  const vgr::TGContext* gc = GetPGContext(radio ? gckRadio : gckCheck);
  const vgr::HFONT font = gc && gc->Font ? gc->Font : vgr::DefaultFont();
  // With a font 13 high, a box of 26 or more counts as multi-line and one of 25 does not. Painting
  // and CutTexts both ask here, so they agree on when a check box's text wraps.
  return Rect.h >= 2 * vgr::GetTextD(font);
}

void CCheckBox::SetHotPos(std::int32_t pos) {
  HotPos = pos;
  InvalidateView();
}

bool CCheckBox::TakeHotKey(std::uint32_t keyCode) {
  // The same order as for a push button. What Pressed then does depends on the class: a check box
  // changes its state, a radio button becomes checked.
  if (!IsVisible() || IsDisabled() || !view::IsAccessKeyOf(text_, HotPos, keyCode)) return false;
  if (Options & view::ofSelectable) Select();
  Pressed();
  return true;
}

void CRadioButton::PaintView() {
  vgr::TGContext* gc = UseContext(Held() ? gckRadioPressed : gckRadio);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  const std::int32_t y = (Rect.h - kCheckMarkSize) / 2;
  vgr::SetGCInkColor(gc->TextColor);
  vgr::Frame(0, y, kCheckMarkSize, kCheckMarkSize, 1);
  if (checked_) vgr::Frame(3, y + 3, kCheckMarkSize - 6, kCheckMarkSize - 6, (kCheckMarkSize - 6) / 2);
  const std::int32_t textX = kCheckMarkSize + kCheckTextGap, textY = (Rect.h - LineHeight()) / 2;
  ControlText(textX, textY, text_);
  view::AccessKeyLine(textX, textY, LineHeight(), text_, HotPos, gc->TextColor);
}

void CRadioButton::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && event->Kind == vcore::evKeyDown && Owner != nullptr &&
      (event->Code & (vcore::kcCtrl | vcore::kcAlt)) == 0) {
    const std::uint32_t vk = vcore::KeyVirtual(event->Code);
    const bool back = vk == vcore::VK_UP || vk == vcore::VK_LEFT;
    if (back || vk == vcore::VK_DOWN || vk == vcore::VK_RIGHT) {
      // The next (previous) usable radio button beside this one, round the
      // ends, takes the focus and is checked.
      std::vector<CRadioButton*> radios;
      for (view::CView* c : Owner->Children())
        if (auto* r = dynamic_cast<CRadioButton*>(c); r != nullptr && (r == this || (r->IsVisible() && !r->IsDisabled())))
          radios.push_back(r);
      // This button is in the list even when hidden or disabled, so its place among the usable
      // ones is known.
      const auto self = std::find(radios.begin(), radios.end(), this) - radios.begin();
      const auto n = static_cast<std::ptrdiff_t>(radios.size());
      if (n > 1) {
        StopEvent(event);
        // The remainder of a negative number is negative in C++, hence the added n: of 3 buttons,
        // going back from 0 gives -1, then 2. A lone button does not come here and its key goes on
        // to CCheckBox.
        CRadioButton* next = radios[static_cast<std::size_t>(((back ? self - 1 : self + 1) % n + n) % n)];
        next->Select();
        next->Pressed();
        return;
      }
    }
  }
  CCheckBox::ReceiveEvent(event);
}

void CRadioButton::Pressed() {
  // The other radio buttons of the same owner are turned off first, without notices, hidden and
  // disabled ones included. When the receiver hears of the change, this one is the group's checked
  // button.
  if (Owner)
    for (view::CView* c : Owner->Children())
      if (auto* r = dynamic_cast<CRadioButton*>(c); r && r != this) r->SetChecked(false);
  const bool changed = !checked_;
  SetChecked(true);
  // Pressing a button that is already checked sends nothing.
  if (changed) Notify(ncRadioChanged);
}

CButtonGroup::~CButtonGroup() {
  // The group owns the buttons its Add methods created and deletes them here. Children registered
  // by others are not in made_ and are left alone.
  for (CCheckBox* button : made_) {
    Forget(button);
    delete button;
  }
}

void CButtonGroup::Init(const TRect& rect, const char* title) {
  CView::Init(rect);
  title_ = title ? title : "";
  framed_ = true;
  Options &= ~view::ofSelectable;
  // The frame surrounds the fields beside it in its owner, registered
  // before it or after.
  Options |= view::ofBehindSiblings;
}

void CButtonGroup::Init(const TRect& rect) {
  // The titled form sets framed_ and ofBehindSiblings, so both are undone after the call and not
  // before it. What stays from it is that the group itself takes no focus.
  Init(rect, nullptr);
  framed_ = false;
  Options &= ~view::ofBehindSiblings;
}

void CButtonGroup::PaintView() {
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  if (!framed_) return;
  const std::int32_t half = LineHeight() / 2;
  vgr::Frame(0, half, Rect.w, Rect.h - half, 1);
  if (title_.empty()) return;
  // The title interrupts the frame's top line.
  const std::int32_t w = vgr::GetTextW2(vgr::GetGCFont(), static_cast<std::uint32_t>(title_.size()), title_.data());
  // Clears the line behind the title with 2 points to spare on each side. It must come after the
  // frame and before the text.
  vgr::Rectangle(kGroupTitleIndent - 2, 0, w + 4, LineHeight());
  ControlText(kGroupTitleIndent, 0, title_);
  view::AccessKeyLine(kGroupTitleIndent, 0, LineHeight(), title_, HotPos, vgr::GetPGraphicsContext()->TextColor);
}

void CButtonGroup::SetHotPos(std::int32_t pos) {
  HotPos = pos;
  InvalidateView();
}

bool CButtonGroup::TakeHotKey(std::uint32_t keyCode) {
  // A plain group shows no title, so it has no access key to answer.
  if (!framed_ || !IsVisible() || IsDisabled() || !view::IsAccessKeyOf(title_, HotPos, keyCode)) return false;
  CCheckBox* target = nullptr;
  for (CCheckBox* b : Buttons()) {
    if (b->IsDisabled() || !b->IsVisible()) continue;
    // The first usable button is the fallback and a checked one replaces it. The key moves the
    // focus there without pressing, so the group's value does not change.
    if (target == nullptr || b->Checked()) target = b;
    if (b->Checked()) break;
  }
  if (target == nullptr) return false;
  target->Select();
  return true;
}

void CButtonGroup::AppendButton(CCheckBox* button, std::uint32_t high, const char* text, std::uint32_t option) {
  std::string cut = text ? text : "";
  if (cut.size() > high) cut.resize(high);
  // A plain group grows from its current height; a framed one stacks its
  // buttons from under the title line.
  std::int32_t x = 0, y = Rect.h;
  if (framed_) {
    x = kGroupTitleIndent;
    // The first button of a framed group goes one text line down, clear of the title; each later
    // one goes directly under the last one made.
    y = made_.empty() ? vgr::GetTextD(vgr::DefaultFont()) : made_.back()->Rect.y + made_.back()->Rect.h;
  }
  // The zero width and height make the button measure its own text; the real size is known only
  // after this call.
  button->Init(TRect{x, y, 0, 0}, cut.c_str(), option != 0);
  // A short button is widened to the group's width, so a click beside its text still hits it.
  if (button->Rect.w < Rect.w - x) button->Rect.w = Rect.w - x;
  // A framed group grows only when its buttons would pass the bottom, leaving 4 points under the
  // last. A plain one ends exactly at its last button: from height 0, two buttons of 14 give 14,
  // then 28.
  Rect.h = framed_ ? std::max(Rect.h, y + button->Rect.h + kGroupTitleIndent / 2) : y + button->Rect.h;
  made_.push_back(button);
  Register(button);
  InvalidateView();
}

CCheckBox* CButtonGroup::AddCheckBox(std::uint32_t high, const char* text, std::uint32_t option) {
  auto* box = new CCheckBox;
  AppendButton(box, high, text, option);
  return box;
}

CRadioButton* CButtonGroup::AddRadioButton(std::uint32_t high, const char* text, std::uint32_t option) {
  auto* radio = new CRadioButton;
  AppendButton(radio, high, text, option);
  return radio;
}

std::vector<CCheckBox*> CButtonGroup::Buttons() {
  // Children in registration order (Register puts each one at the back).
  std::vector<CCheckBox*> out;
  for (view::CView* c : Children())
    if (auto* b = dynamic_cast<CCheckBox*>(c)) out.push_back(b);
  return out;
}

std::uint32_t CButtonGroup::GetValue() {
  // Bit i stands for button i in registration order: the first and third checked give 5. Buttons
  // past the 32nd are left out, as the value has no bit for them and a shift by 32 is undefined.
  std::uint32_t value = 0;
  const std::vector<CCheckBox*> buttons = Buttons();
  for (std::size_t i = 0; i < buttons.size() && i < 32; ++i)
    if (buttons[i]->Checked()) value |= 1u << i;
  return value;
}

// Uses SetChecked and not Pressed, so nobody is notified. Radio buttons do not turn each other off
// this way either, so for them the value should hold at most one bit.
void CButtonGroup::SetValue(std::uint32_t value) {
  const std::vector<CCheckBox*> buttons = Buttons();
  for (std::size_t i = 0; i < buttons.size() && i < 32; ++i) buttons[i]->SetChecked((value >> i) & 1);
}

void CStaticText::Init(const TRect& rect, const char* text) {
  CView::Init(rect);
  text_ = text ? text : "";
  Options &= ~view::ofSelectable;
}

void CStaticText::PaintView() {
  UseContext(GCKind);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  const std::int32_t y = (Rect.h - LineHeight()) / 2;
  ControlText(0, y, text_);
  view::AccessKeyLine(0, y, LineHeight(), text_, HotPos, vgr::GetPGraphicsContext()->TextColor);
}

void CStaticText::SetHotPos(std::int32_t pos) {
  HotPos = pos;
  InvalidateView();
}

// A static text cannot take the focus, so its access key gives it to the field that the text
// names.
bool CStaticText::TakeHotKey(std::uint32_t keyCode) {
  if (!IsVisible() || IsDisabled() || Owner == nullptr || !view::IsAccessKeyOf(text_, HotPos, keyCode)) return false;
  view::CView* field = NamedField();
  if (field == nullptr) return false;
  field->Select();
  return true;
}

view::CView* CStaticText::NamedField() {
  if (Owner == nullptr) return nullptr;
  const std::vector<view::CView*>& siblings = Owner->Children();
  const auto self = std::find(siblings.begin(), siblings.end(), this);
  if (self == siblings.end()) return nullptr;
  // The named field is the next sibling in registration order that is visible, enabled and
  // selectable. A label must therefore be registered just before its field; if that field is
  // disabled, the key reaches the next usable one.
  for (auto it = std::next(self); it != siblings.end(); ++it) {
    view::CView* v = *it;
    if (v->IsVisible() && !v->IsDisabled() && (v->Options & view::ofSelectable)) return v;
  }
  return nullptr;
}

void CEditBox::Init(const TRect& rect, std::uint32_t high, const char* text) {
  CView::Init(rect);
  // The limit must be set before SetText, which cuts the text to it.
  high_ = high;
  SetText(text);
}

void CEditBox::SetText(const char* text) {
  text_ = text ? text : "";
  if (text_.size() > high_) text_.resize(high_);
  // Caret and anchor at the same place mean an empty selection. Both must stay within the text, so
  // whoever replaces the text sets them again.
  caret_ = anchor_ = static_cast<std::uint32_t>(text_.size());
  InvalidateView();
}

void CEditBox::SetCaret(std::uint32_t position) {
  caret_ = anchor_ = std::min(position, static_cast<std::uint32_t>(text_.size()));
  InvalidateView();
}

void CEditBox::SelectText(std::uint32_t from, std::uint32_t to) {
  const auto size = static_cast<std::uint32_t>(text_.size());
  // from becomes the anchor even when it lies after to, so a later Shift with a moving key extends
  // from that end.
  anchor_ = std::min(from, size);
  caret_ = std::min(to, size);
  InvalidateView();
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The character position nearest to x (the box's coordinates) in the text
// shown from textX in the font.
std::uint32_t PositionAt(vgr::HFONT font, const std::string& shown, std::int32_t textX, std::int32_t x) {
  std::uint32_t at = 0;
  for (; at < shown.size(); ++at) {
    // Widths are measured from the start of the text. The boundary is the middle of a character:
    // with textX 4 and a first character 6 wide, x = 6 gives position 0 and x = 7 gives 1.
    const std::int32_t left = textX + vgr::GetTextW2(font, at, shown.data());
    const std::int32_t right = textX + vgr::GetTextW2(font, at + 1, shown.data());
    if (x < (left + right + 1) / 2) break;
  }
  return at;
}

}  // namespace

void CEditBox::SelectWordAt(std::int32_t x) {
  // Measured on the shown text, which for a password is the row of stars; it has as many
  // characters as the text, so positions fit both.
  std::uint32_t from = PositionAt(ControlFont(this, FieldKind), Shown(), kTextX, x);
  // A click on the right half of a word's last character gives the position after it. In "ab cd"
  // such a click on b gives 2, a blank; stepping back to 1 selects "ab". Between blanks the
  // selection stays empty and only the caret is placed.
  if (from > 0 && (from == text_.size() || IsBlank(text_[from])) && !IsBlank(text_[from - 1])) --from;
  std::uint32_t to = from;
  if (from < text_.size() && !IsBlank(text_[from])) {
    while (from > 0 && !IsBlank(text_[from - 1])) --from;
    while (to < text_.size() && !IsBlank(text_[to])) ++to;
  }
  SelectText(from, to);
}

bool CEditBox::DeleteSelection() {
  // The start is read before the erase, which is where caret and anchor then meet. False tells
  // Backspace and Delete that they still have a single character to remove.
  const std::uint32_t from = SelectionStart(), n = SelectionLength();
  if (n == 0) return false;
  text_.erase(from, n);
  caret_ = anchor_ = from;
  return true;
}

void CEditBox::PaintText(std::int32_t x, std::int32_t y, std::int32_t h) {
  const std::string shown = Shown();
  ControlText(x, y, shown);
  const vgr::HFONT font = vgr::GetGCFont();
  const bool focused = IsSelected();
  // Without the focus the box shows no caret, and its selection only when permanentSelect_ is set.
  if (!focused && !permanentSelect_) return;
  if (const std::uint32_t n = SelectionLength(); n > 0) {
    const std::uint32_t from = SelectionStart();
    const std::int32_t left = x + vgr::GetTextW2(font, from, shown.data());
    // The selected part is painted over the plain text with paper and text colours exchanged. Both
    // are put back at once, because the caret takes the text colour below.
    const vgr::TColor paper = vgr::GetGCPaperColor(), ink = vgr::GetGCTextColor();
    vgr::SetGCPaperColor(ink);
    vgr::Rectangle(left, y, vgr::GetTextW2(font, n, shown.data() + from), h);
    vgr::SetGCTextColor(paper);
    ControlText(left, y, shown.substr(from, n));
    vgr::SetGCPaperColor(paper);
    vgr::SetGCTextColor(ink);
  }
  if (!focused) return;
  const std::int32_t at = x + vgr::GetTextW2(font, caret_, shown.data());
  vgr::SetGCInkColor(vgr::GetGCTextColor());
  vgr::Line(at, y, at, y + h - 1);
}

void CEditBox::SetRefusedChars(const char* chars) { refused_ = chars ? chars : ""; }

void CEditBox::SetPermanentSelect(bool on) {
  if (permanentSelect_ == on) return;
  permanentSelect_ = on;
  InvalidateView();
}

void CEditBox::SetOptions(std::uint32_t options) {
  options_ = options;
  InvalidateView();
}

std::string CEditBox::Shown() const { return (options_ & eoPassword) ? std::string(text_.size(), '*') : text_; }

void CEditBox::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    Select();
    if (event->DoubleClickButtons() & vcore::mbLeft) SelectWordAt(event->X());
    else SetCaret(caret_);
    StopEvent(event);
    return;
  }
  if (event->Kind != vcore::evKeyDown && event->Kind != vcore::evKeyRepeat) {
    view::CView::ReceiveEvent(event);
    return;
  }
  const std::uint32_t vk = vcore::KeyVirtual(event->Code);
  // Unsigned, so that characters from 0x80 up pass the test for control characters below instead
  // of counting as negative.
  const auto ch = static_cast<unsigned char>(vcore::KeyChar(event->Code));
  const std::uint32_t modifiers = event->Code & (vcore::kcCtrl | vcore::kcAlt);
  const bool command = modifiers != 0;
  if (vk == kSelectAllKey && modifiers == vcore::kcCtrl) {
    SelectText(0, static_cast<std::uint32_t>(text_.size()));
    StopEvent(event);
    return;
  }
  // Asked before the moving and deleting keys: Shift with Delete is a cut and would otherwise be
  // taken by the plain Delete case.
  if (bool pasted = false;
      ClipboardKey(vk, event->Code & (vcore::kcCtrl | vcore::kcAlt | vcore::kcShift | vcore::kcExtend), pasted)) {
    StopEvent(event);
    InvalidateView();
    // With eoNotifyOnEnter, edits are not reported one by one; Enter reports them through
    // EnterPressed.
    if (pasted && !(options_ & eoNotifyOnEnter)) Notify(ncTextChanged);
    return;
  }
  // With Shift the moving keys extend the selection from its anchor.
  const bool extend = (event->Code & (vcore::kcShift | vcore::kcExtend)) != 0;
  const auto moved = [&](std::uint32_t to) {
    // Without Shift the anchor follows the caret, so a moving key also drops the selection, even
    // at the end of the text where the caret cannot move.
    caret_ = to;
    if (!extend) anchor_ = caret_;
  };
  bool changed = false;
  switch (vk) {
    case vcore::VK_LEFT: moved(caret_ > 0 ? caret_ - 1 : 0); break;
    case vcore::VK_RIGHT: moved(caret_ < text_.size() ? caret_ + 1 : caret_); break;
    case vcore::VK_HOME: moved(0); break;
    case vcore::VK_END: moved(static_cast<std::uint32_t>(text_.size())); break;
    case vcore::VK_BACK:
      if (DeleteSelection()) changed = true;
      else if (caret_ > 0) {
        // The caret steps back first: from 3 it goes to 2, and the character at 2 is erased.
        text_.erase(--caret_, 1);
        anchor_ = caret_;
        changed = true;
      }
      break;
    case vcore::VK_DELETE:
      if (DeleteSelection()) changed = true;
      else if (caret_ < text_.size()) {
        text_.erase(caret_, 1);
        changed = true;
      }
      break;
    case vcore::VK_RETURN:
      if (options_ & eoEnterToOwners) {
        // Left unstopped for the owners; the notification may have ended
        // the box, so nothing of it is touched after.
        EnterPressed();
        return;
      }
      // Stopped before EnterPressed, whose receiver may end the box.
      StopEvent(event);
      EnterPressed();
      return;
    case vcore::VK_UP:
    case vcore::VK_DOWN:
      // A derived box may use the arrows by overriding UpDownPressed; the plain box declines and
      // the key goes on to CView.
      if (!command && UpDownPressed(vk == vcore::VK_UP)) {
        StopEvent(event);
        return;
      }
      view::CView::ReceiveEvent(event);
      return;
    default:
      // Tab, Escape and keys with Ctrl or Alt belong to the dialog.
      if (command || ch < 0x20 || ch == 0x7F) {
        view::CView::ReceiveEvent(event);
        return;
      }
      changed = TypeChar(static_cast<char>(ch));
      // A refused character is still used up, with no repaint and no notification.
      if (!changed) {
        StopEvent(event);
        return;
      }
      break;
  }
  StopEvent(event);
  InvalidateView();
  // The notification comes last, as its receiver may end the box.
  if (changed && !(options_ & eoNotifyOnEnter)) Notify(ncTextChanged);
}

// The plain box takes any character. A derived one can refuse by character and position, and
// InsertChar asks it last, once the refused list and the length have passed.
bool CEditBox::Accepts(char, std::uint32_t) { return true; }

bool CEditBox::InsertChar(char c) {
  if (refused_.find(c) != std::string::npos || text_.size() >= high_ || !Accepts(c, caret_)) return false;
  // The character goes in at the old caret, and the caret ends up behind it.
  text_.insert(text_.begin() + caret_++, c);
  anchor_ = caret_;
  return true;
}

// True means the key was a clipboard key, even if there was nothing to copy or paste, so the
// caller does not go on to treat it as typing. changed alone tells whether the text differs.
bool CEditBox::ClipboardKey(std::uint32_t vk, std::uint32_t modifiers, bool& changed) {
  changed = false;
  const bool ctrl = modifiers == vcore::kcCtrl;
  // Shift combinations count only when no Ctrl or Alt is held with them.
  const bool shift = modifiers != 0 && (modifiers & ~(vcore::kcShift | vcore::kcExtend)) == 0;
  const bool copy = (ctrl && (vk == 'C' || vk == vcore::VK_INSERT));
  const bool cut = (ctrl && vk == 'X') || (shift && vk == vcore::VK_DELETE);
  const bool paste = (ctrl && vk == 'V') || (shift && vk == vcore::VK_INSERT);
  if (!copy && !cut && !paste) return false;
  if (copy || cut) {
    const std::uint32_t n = SelectionLength();
    // A password is not put on the clipboard, and a cut leaves it in place too, since deleting it
    // would lose the text.
    if (n == 0 || (options_ & eoPassword)) return true;
    utilkit::SetClipboardText(text_.data() + SelectionStart(), n);
    if (cut) changed = DeleteSelection();
    return true;
  }
  void* block = nullptr;
  qk::DWORD length = 0;
  if (!utilkit::GetClipboardTextAlloc(block, length) || block == nullptr) return true;
  // The text is copied by its length and the block, which is this method's to release, is freed
  // before any of it is typed.
  const std::string clip(static_cast<const char*>(block), length);
  rtbase::StorageFree(block);
  // A field holds one line: the clipboard's first.
  const std::string line = clip.substr(0, clip.find_first_of("\r\n"));
  // Each character goes through TypeChar, so the refused list, Accepts and the length limit hold
  // for a paste as for typing. The first one accepted replaces the selection; tabs and refused
  // characters are skipped and the rest goes on.
  for (const char c : line)
    if (static_cast<unsigned char>(c) >= 0x20 && TypeChar(c)) changed = true;
  return true;
}

bool CEditBox::TypeChar(char c) {
  if (SelectionLength() == 0) return InsertChar(c);
  // The selection goes only when the character takes its place.
  const std::string text = text_;
  const std::uint32_t caret = caret_, anchor = anchor_;
  // The selection must go before the insert, or a full box would refuse. With a limit of 5 and
  // "234" selected in "12345", typing 9 leaves "15" and then "195"; on a refusal the saved text,
  // caret and anchor come back.
  DeleteSelection();
  if (InsertChar(c)) return true;
  text_ = text;
  caret_ = caret;
  anchor_ = anchor;
  return false;
}

void CEditBox::EnterPressed() { Notify(ncTextChanged); }

bool CEditBox::UpDownPressed(bool) { return false; }

void PassEnterToOwners(view::CView* editor) {
  if (!editor) return;
  auto* box = dynamic_cast<CEditBox*>(editor);
  // SetOptions replaces the whole set, so the new flag is joined to the options already there. A
  // CTextBox is passed over and keeps its own use of Enter.
  if (box && !dynamic_cast<CTextBox*>(box)) box->SetOptions(box->Options() | eoEnterToOwners);
  if (auto* node = dynamic_cast<view::CNodeView*>(editor))
    for (view::CView* child : node->Children()) PassEnterToOwners(child);
}

// Searches depth first in child order and returns the view itself if it is an edit box, or null
// when there is none.
CEditBox* FirstEditBox(view::CView* view) {
  if (auto* box = dynamic_cast<CEditBox*>(view)) return box;
  if (auto* node = dynamic_cast<view::CNodeView*>(view))
    for (view::CView* child : node->Children())
      if (CEditBox* box = FirstEditBox(child)) return box;
  return nullptr;
}

void CEditBox::PaintView() {
  vgr::TGContext* gc = UseContext(FieldKind);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  vgr::SetGCInkColor(gc->TextColor);
  vgr::Frame(0, 0, Rect.w, Rect.h, 1);
  PaintText(kTextX, (Rect.h - LineHeight()) / 2, LineHeight());
}

void Init_() { view::Init_(); }

// --- Texts that do not fit ----------------------------------------------------------------------

namespace {

std::int32_t LabelWidth(vgr::HFONT font, const std::string& text) {
  return vgr::GetTextW2(font, static_cast<std::uint32_t>(text.size()), text.data());
}

// A button's text needs the frame on both sides, a default button's too.
constexpr std::int32_t kButtonFrames = 2 * 2;

// How much of a paragraph's text, as high as it needs, no shown sibling
// lies over: the lines from the top down to the first sibling that
// covers them (a frame around the whole text, a group box or a picture
// behind the page, is no cover).
std::int32_t UncoveredHeight(const view::CView* p, std::int32_t need, const std::vector<view::CView*>& siblings) {
  const TRect text{p->Rect.x, p->Rect.y, p->Rect.w, std::min(need, p->Rect.h)};
  std::int32_t free = text.h;
  for (const view::CView* s : siblings) {
    if (s == p || !s->IsVisible()) continue;
    const TRect& r = s->Rect;
    // Rectangles that merely touch do not meet, so a control placed directly under the text covers
    // nothing.
    const bool meets = r.x < text.x + text.w && text.x < r.x + r.w && r.y < text.y + text.h && text.y < r.y + r.h;
    const bool around = r.x <= text.x && r.y <= text.y && r.x + r.w >= text.x + text.w && r.y + r.h >= text.y + text.h;
    // A text at y = 10 that needs 30 and meets a sibling at y = 24 keeps 14. A sibling that starts
    // above the text leaves 0.
    if (meets && !around) free = std::min(free, std::max(0, r.y - text.y));
  }
  return free;
}

void CollectCutTexts(view::CView* v, std::vector<TCutText>& cut, const std::vector<view::CView*>& siblings) {
  // A hidden view ends the walk here, so nothing below it is reported either.
  if (v == nullptr || !v->IsVisible()) return;
  if (auto* c = dynamic_cast<CControl*>(v); c != nullptr && !c->Text().empty() &&
                                            dynamic_cast<CIconButton*>(v) == nullptr &&
                                            dynamic_cast<CEditBox*>(v) == nullptr) {
    const std::string& text = c->Text();
    // Need starts at 0, so a control of a kind not listed below is not reported. Have starts as
    // the width and is replaced where the text is measured downwards.
    TCutText t{text, false, 0, v->Rect.w};
    if (dynamic_cast<CParagraphText*>(v) != nullptr) {
      t.Down = true;
      t.Need = vgr::GetParagraphD(ControlFont(v, v->GCKind), v->Rect.w, static_cast<std::uint32_t>(text.size()),
                                  text.c_str());
      // A paragraph higher than its own box is already cut by the box; only one that fits is
      // checked against its siblings.
      t.Have = t.Need > v->Rect.h ? v->Rect.h : UncoveredHeight(v, t.Need, siblings);
    } else if (auto* box = dynamic_cast<CCheckBox*>(v); box != nullptr) {
      // The check box case must come before the toggle button case: a check box is a toggle button
      // too, and would there be measured without its mark.
      const bool radio = dynamic_cast<CRadioButton*>(v) != nullptr;
      const vgr::HFONT font = ControlFont(v, radio ? gckRadio : gckCheck);
      if (box->IsMultiLine()) {
        // A box of several lines: its text wrapped beside the mark.
        t.Down = true;
        t.Need = vgr::GetParagraphD(font, std::max(0, v->Rect.w - kCheckMarkSize - kCheckTextGap),
                                    static_cast<std::uint32_t>(text.size()), text.c_str());
        t.Have = v->Rect.h;
      } else {
        t.Need = kCheckMarkSize + kCheckTextGap + LabelWidth(font, text);
      }
    } else if (dynamic_cast<CButton*>(v) != nullptr || dynamic_cast<CToggleButton*>(v) != nullptr) {
      t.Need = LabelWidth(ControlFont(v, v->GCKind), text) + kButtonFrames;
    } else if (dynamic_cast<CStaticText*>(v) != nullptr) {
      t.Need = LabelWidth(ControlFont(v, v->GCKind), text);
    }
    if (t.Need > t.Have) cut.push_back(t);
  }
  if (auto* node = dynamic_cast<view::CNodeView*>(v))
    for (view::CView* child : node->Children()) CollectCutTexts(child, cut, node->Children());
}

}  // namespace

std::vector<TCutText> CutTexts(view::CView* root) {
  std::vector<TCutText> cut;
  CollectCutTexts(root, cut, {});
  return cut;
}

std::string Describe(const TCutText& cut) {
  // The text is held in code page 1250 and converted for the message, which reads like: "Save"
  // needs 40 points across, has 32.
  return "\"" + w32::Cp1250ToUtf8(cut.Text) + "\" needs " + std::to_string(cut.Need) +
         (cut.Down ? " points down, has " : " points across, has ") + std::to_string(cut.Have);
}

}  // namespace vcont

namespace view {

bool IsAccessKeyOf(const std::string& text, std::int32_t pos, std::uint32_t keyCode) {
  // Alt must be held and Ctrl must not, so Ctrl with Alt is no access key.
  if ((keyCode & (vcore::kcAlt | vcore::kcCtrl)) != vcore::kcAlt) return false;
  if (pos < 0 || static_cast<std::size_t>(pos) >= text.size()) return false;
  const auto hot = static_cast<unsigned char>(text[static_cast<std::size_t>(pos)]);
  // Virtual key codes of letters and digits equal their upper-case ASCII codes: "Save as" with pos
  // 5 answers Alt+A. Characters beyond ASCII have no such match and are refused.
  return hot < 0x80 && std::isalnum(hot) && std::uint32_t(std::toupper(hot)) == vcore::KeyVirtual(keyCode);
}

void AccessKeyLine(std::int32_t x, std::int32_t y, std::int32_t lineHeight, const std::string& text, std::int32_t pos,
                   vgr::TColor color) {
  // A position of -1, or one past the end, means no access key, and no line is drawn.
  if (pos < 0 || static_cast<std::size_t>(pos) >= text.size()) return;
  const vgr::HFONT font = vgr::GetGCFont();
  const std::int32_t from = x + vgr::GetTextW2(font, static_cast<std::uint32_t>(pos), text.data());
  const std::int32_t width = vgr::GetTextW2(font, 1, text.data() + pos);
  const std::int32_t under = y + lineHeight - 1;
  vgr::SetGCInkColor(color);
  // Both ends of the line are drawn, hence the 1 taken off: a character 6 wide at x = 10 gets a
  // line from 10 to 15. The ink colour stays changed for the caller.
  vgr::Line(from, under, from + std::max(width, 1) - 1, under);
}

namespace {

// A radio button is a stop of the focus keys when it is checked or none
// beside it is: the arrow keys move among them.
bool RadioStop(CView* v) {
  auto* radio = dynamic_cast<vcont::CRadioButton*>(v);
  // A view that is no radio button passes as well, so the walk can ask about any view.
  if (radio == nullptr || radio->Checked() || radio->Owner == nullptr) return true;
  for (CView* c : radio->Owner->Children())
    if (auto* other = dynamic_cast<vcont::CRadioButton*>(c);
        other != nullptr && other != radio && other->Checked() && other->IsVisible() && !other->IsDisabled())
      return false;
  return true;
}

// Every visible, enabled view below node, depth first in registration
// order, each marked whether it is a stop; gives the number of stops.
std::size_t WalkFocusOrder(CNodeView* node, std::vector<std::pair<CView*, bool>>& out) {
  std::size_t stops = 0;
  for (CView* c : node->Children()) {
    if (!Alive(c) || !c->IsVisible() || c->IsDisabled()) continue;
    const std::size_t at = out.size();
    // The view is entered before its children, so it precedes them in the order. Its index is kept
    // and not a reference, because the entries added below may move the vector.
    out.emplace_back(c, false);
    auto* inner = dynamic_cast<CNodeView*>(c);
    const std::size_t below = inner != nullptr ? WalkFocusOrder(inner, out) : 0;
    // A group with a stop inside is no stop itself: a node holding two edit fields gives two
    // stops, not three. A selectable node without inner stops counts as one.
    const bool stop = below == 0 && (c->Options & ofSelectable) && RadioStop(c);
    out[at].second = stop;
    stops += below + (stop ? 1 : 0);
  }
  return stops;
}

// Where Tab moves in a dialog: the whole box when the view lies in a
// window that runs modally, else the view's own views (a pane of a
// window that is no dialog).
CNodeView* FocusRoot(CNodeView* dialog) {
  auto* top = dynamic_cast<CNodeView*>(dialog->GetTop());
  return top != nullptr && (top->State & sfModal) ? top : dialog;
}

}  // namespace

namespace {

// The current views down from root.
std::vector<CView*> FocusChain(CNodeView* root) {
  std::vector<CView*> chain;
  // Goes down one level at a time and ends at a view without children, or where the current view
  // is missing or no longer alive.
  for (CNodeView* node = root; node != nullptr && node->Current != nullptr && Alive(node->Current);) {
    chain.push_back(node->Current);
    node = dynamic_cast<CNodeView*>(node->Current);
  }
  return chain;
}

}  // namespace

std::vector<CView*> FocusStops(CNodeView* root) {
  std::vector<std::pair<CView*, bool>> order;
  if (root != nullptr) WalkFocusOrder(root, order);
  std::vector<CView*> stops;
  for (const auto& [v, stop] : order)
    if (stop) stops.push_back(v);
  return stops;
}

bool MoveFocus(CNodeView* root, bool backward) {
  if (root == nullptr) return false;
  std::vector<std::pair<CView*, bool>> order;
  // Views that are no stops are in the order too, so a focus resting on one still has a place to
  // move on from.
  WalkFocusOrder(root, order);
  const auto n = static_cast<std::ptrdiff_t>(order.size());
  // The place of the focus: the deepest of the current views down from
  // root that the walk met; before the first view when none.
  std::ptrdiff_t at = -1;
  // The chain runs from the top down and later matches overwrite earlier ones, so the deepest view
  // found wins.
  for (CView* current : FocusChain(root))
    for (std::ptrdiff_t i = 0; i < n; ++i)
      if (order[static_cast<std::size_t>(i)].first == current) at = i;
  // Without a focus, going back starts past the end, so the first step lands on the last view;
  // going forward starts at -1 and lands on 0.
  if (at < 0 && backward) at = n;
  for (std::ptrdiff_t k = 1; k <= n; ++k) {
    // Wraps at both ends: of 5 views, forward from 4 gives 0 and back from 0 gives 4. With k up to
    // n the starting view is tried last, so a lone stop is selected again and the result is still
    // true.
    const std::ptrdiff_t i = ((backward ? at - k : at + k) % n + n) % n;
    if (order[static_cast<std::size_t>(i)].second) {
      CView* next = order[static_cast<std::size_t>(i)].first;
      // Taken before Select, which changes the current views. The comparison afterwards shows
      // which ones the focus left; each is checked with Alive first, as Select may have ended it.
      const std::vector<CView*> was = FocusChain(root);
      next->Select();
      // A view of another group the focus left keeps no mark: one shows.
      const std::vector<CView*> now = FocusChain(root);
      for (CView* v : was)
        if (Alive(v) && v->IsSelected() && std::find(now.begin(), now.end(), v) == now.end()) v->SetSelect(false);
      return true;
    }
  }
  return false;
}

CEventHandler* CDBNodeView::DialogTarget() {
  CView* top = GetTop();
  return top ? top : this;
}

bool TakeDialogKey(CNodeView* dialog, vcore::TEvent* event, CEventHandler* target) {
  if (event == nullptr || event->Kind != vcore::evKeyDown || (event->Code & (vcore::kcCtrl | vcore::kcAlt)) != 0)
    return false;
  const std::uint32_t vk = vcore::KeyVirtual(event->Code);
  if (vk == vcore::VK_RETURN) {
    for (CView* c : dialog->Children())
      if (auto* b = dynamic_cast<vcont::CButton*>(c); b && b->IsDefault && !b->IsDisabled()) {
        dialog->StopEvent(event);
        // The default button's command is sent for it, without moving the focus or calling its
        // Pressed. The event is already stopped, since the command may close the dialog.
        CEventHandler::Send(b->Receiver ? b->Receiver : target, vcore::evBroadcast, b->Command);
        return true;
      }
    // Without an enabled default button among the direct children, Return stays unstopped and is
    // free for other use.
    return false;
  }
  if (vk == vcore::VK_ESCAPE) {
    dialog->StopEvent(event);
    CEventHandler::Send(target, vcore::evBroadcast, vcore::cmCancel);
    return true;
  }
  if (vk == vcore::VK_TAB) {
    dialog->StopEvent(event);
    MoveFocus(FocusRoot(dialog), (vcore::FoldShift(event->Code) & vcore::kcShift) != 0);
    return true;
  }
  return false;
}

void CDBNodeView::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evKeyDown) {
    // The dialog keys are tried before CNodeView handles the event; a key that is not taken
    // continues there like any other event.
    if (TakeDialogKey(this, event, DialogTarget())) return;
  }
  CNodeView::ReceiveEvent(event);
}

}  // namespace view
