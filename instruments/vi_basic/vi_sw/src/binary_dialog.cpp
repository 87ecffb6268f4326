// The change_box's dialog (vi_sw/switch.h): the current state, a group
// with a TRUE and a FALSE radio button, OK and Cancel; its texts come
// from the runtime message file, section "vi_basic", with the built-in
// Czech texts as defaults.
#include <algorithm>
#include <cstring>
#include <string>

#include "qk_serv/run_messages.h"
#include "rtbase/str.h"
#include "vi_basic_/strings.h"
#include "vi_indic/lines.h"
#include "vi_sw/switch.h"
#include "views/view.h"
#include "views/vmsg.h"

namespace vi_sw {

namespace {

// A key the message file lacks yields the built-in text passed beside it, so a misspelt key here
// shows up only as an untranslated text.
constexpr char kRunMsgSection[] = "vi_basic";
constexpr char kOldBinValueKey[] = "_OldBinValue";
constexpr char kNewValueKey[] = "_NewValue";
constexpr char kTitleKey[] = "_BinaryChangeTitle";
// Places of the dialog's views (client coordinates).
constexpr INT kIconPlace = 10;
constexpr INT kTextGap = 20;
constexpr INT kWidthExtra = 45;
constexpr INT kGroupY = 33;
constexpr INT kGroupHeight = 62;
constexpr INT kGroupMargin = 40;
constexpr INT kRadioX = 8;
constexpr INT kTrueY = 2;
constexpr INT kFalseY = 22;
constexpr INT kRadioHeight = 18;
// Both shifts count from half the width plus the icon's width. OK starts 85 to the left and is 75
// wide, so it ends at -10; Cancel starts at +10, which leaves a gap of 20.
constexpr INT kOKShift = -85;
constexpr INT kCancelShift = 10;
constexpr INT kButtonBottom = 38;
constexpr INT kButtonHeight = 24;
constexpr INT kCurrentHeight = 18;

// A text of the runtime message file (or its default), copied.
std::string Message(const char* key, const char* defaultText) {
  // The scanner is shared by the whole program and remembers its section, so the section is
  // selected again before each key.
  qk_serv::CRuntimeMessageScanner& scanner = qk_main::RunMsgScanner;
  scanner.Scanner.SetSection(vi_indic::TextHigh(kRunMsgSection), kRunMsgSection);
  return scanner.GetKeyPMsg(vi_indic::TextHigh(key), key, vi_indic::TextHigh(defaultText), defaultText);
}

INT Width(const char* text) {
  return vgr::GetTextW2(vgr::DefaultFont(), rtbase::StrLength(kStateTextHigh, text), text);
}

}  // namespace

// Lays the window out around the icon: everything but the icon is shifted right by its width, and
// a null icon counts as 0 by 0. The result pointer is kept until Exec writes through it, so its
// target must outlive the dialog's run.
void CBinaryChangeDialog::Init(INT x, INT y, vgr::TIcon icon, bool value, bool* result, const char* trueText,
                               const char* falseText) {
  // Chosen starts at the opening value, so OK without touching a radio button returns that value
  // unchanged.
  old_ = value;
  Chosen = value;
  result_ = result;
  const std::string title = Message(kTitleKey, vi_basic_::_BinaryChangeTitle);
  const std::string oldText = Message(kOldBinValueKey, vi_basic_::_OldBinValue);
  const std::string newText = Message(kNewValueKey, vi_basic_::_NewValue);
  INT iw = 0, ih = 0;
  if (icon != nullptr) vgr::GetIconSize(icon, iw, ih);
  // An icon up to 150 high fits the standard 170; a taller one stretches the window, for example
  // 200 gives 220.
  const INT height = ih <= kTallIcon ? kHeight : ih + kTextGap;
  const INT width = std::max(kMinWidth, Width(vi_basic_::_OldBinValue) + std::max(Width(trueText), Width(falseText)) +
                                            iw + kWidthExtra);
  vwin::CWindow::Init(vcore::TRect{x, y, width, height}, kStyle, title.c_str());
  IconView.Init(vcore::TRect{kIconPlace, kIconPlace, iw, ih}, icon);
  Register(&IconView);
  const std::string current = oldText + (value ? trueText : falseText);
  Current.Init(vcore::TRect{iw + kTextGap, kIconPlace, width - iw - kGroupMargin, kCurrentHeight}, current.c_str());
  Register(&Current);
  // The group starts 20 right of the icon and is 40 narrower than the rest, so 20 remain free at
  // the right edge.
  const INT groupWidth = width - iw - kGroupMargin;
  Group.Init(vcore::TRect{iw + kTextGap, kGroupY, groupWidth, kGroupHeight}, newText.c_str());
  Register(&Group);
  // The buttons' places count from the group's inside, below its title.
  const INT inside = vgr::GetTextD(vgr::DefaultFont());
  // The two buttons get opposite start states, so exactly one is checked and it agrees with
  // Chosen.
  TrueButton.Init(vcore::TRect{kRadioX, inside + kTrueY, groupWidth - 2 * kRadioX, kRadioHeight}, trueText, value);
  FalseButton.Init(vcore::TRect{kRadioX, inside + kFalseY, groupWidth - 2 * kRadioX, kRadioHeight}, falseText,
                   !value);
  Group.Register(&TrueButton);
  Group.Register(&FalseButton);
  const INT buttonY = height - kButtonBottom;
  OK.Init(vcore::TRect{width / 2 + iw + kOKShift, buttonY, kButtonWidth, kButtonHeight}, vmsg::_OK, vcore::cmOK, true);
  Cancel.Init(vcore::TRect{width / 2 + iw + kCancelShift, buttonY, kButtonWidth, kButtonHeight}, vmsg::_Cancel,
              vcore::cmCancel);
  Register(&OK);
  Register(&Cancel);
}

void CBinaryChangeDialog::Done() {
  // The children end in the reverse order of their registration, the radio buttons before their
  // group, and the window itself last.
  for (view::CView* v : {static_cast<view::CView*>(&Cancel), static_cast<view::CView*>(&OK),
                         static_cast<view::CView*>(&FalseButton), static_cast<view::CView*>(&TrueButton),
                         static_cast<view::CView*>(&Group), static_cast<view::CView*>(&Current),
                         static_cast<view::CView*>(&IconView)})
    v->Done();
  vwin::CWindow::Done();
}

// The window handles the event first; afterwards the TRUE button alone decides, since the group
// holds just two choices.
void CBinaryChangeDialog::ReceiveEvent(vcore::TEvent* event) {
  vwin::CWindow::ReceiveEvent(event);
  if (event != nullptr && event->Kind == vcore::evCommand && event->Code == vcont::ncRadioChanged)
    Chosen = TrueButton.Checked();
}

// Repeats the modal run until it is answered with OK or Cancel, so another way of closing does not
// count as an answer. Program termination also ends the loop.
std::uint32_t CBinaryChangeDialog::Exec() {
  std::uint32_t answer = 0;
  do answer = vwin::CWindow::Exec();
  while (answer != vcore::cmOK && answer != vcore::cmCancel && !view::Terminating());
  // An end by termination without OK is treated like Cancel: the opening value goes back.
  if (result_ != nullptr) *result_ = answer == vcore::cmOK ? Chosen : old_;
  return answer;
}

}  // namespace vi_sw
