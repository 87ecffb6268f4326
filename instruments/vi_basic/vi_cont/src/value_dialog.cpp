// The value dialog of the control's change_box mode (vi_cont/control.h):
// its window and controls, the confirmed text and the answer.
#include <cstring>
#include <string>

#include "qk_main/log.h"
#include "qk_serv/run_messages.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "vi_basic_/strings.h"
#include "vi_cont/control.h"
#include "views/vmsg.h"

namespace vi_cont {

namespace {

// Names the message section and the keys for the dialog's three texts. Each key is looked up
// together with a built-in string from vi_basic_ that serves as its fallback.
constexpr char kRunMsgSection[] = "vi_basic";
constexpr char kTitleKey[] = "_AnalogChangeTitle";
constexpr char kOldValueKey[] = "_OldValue";
constexpr char kNewValueKey[] = "_NewValue";
// The layout: the icon, the texts, the line and the buttons.
constexpr INT kIconAt = 10;
constexpr INT kExtraWidth = 260;
constexpr INT kLowHeight = 130;
// From a height of 111 on, the icon plus its margin exceeds the fixed height: 111 + 20 = 131
// against 130.
constexpr INT kTallIconFrom = 111;
constexpr INT kIconMargin = 20;
constexpr INT kTextX = 20;
constexpr INT kTextY = 10;
constexpr INT kTextDepth = 18;
constexpr INT kButtonWidth = 75;
constexpr INT kButtonDepth = 25;
constexpr INT kButtonRise = 38;
constexpr INT kCancelShift = 10;
constexpr INT kOkShift = 85;
constexpr INT kEditFromRight = 140;
constexpr INT kEditY = 30;
constexpr INT kEditWidth = 130;
constexpr INT kEditDepth = 20;
constexpr INT kNewLabelY = 33;
// The value's texts: 15 significant digits, at most 31 characters.
constexpr INT kDigits = 15;
constexpr DWORD kNumberHigh = 31;
constexpr char kEditMask[] = "###############";

DWORD TextLength(const char* text) { return DWORD(std::strlen(text)); }

// Sets the section before every lookup, because the scanner is a shared global and may still stand
// at a section chosen by another caller.
std::string Text(const char* key, const char* fallback) {
  qk_serv::CRuntimeMessageScanner& scanner = qk_main::RunMsgScanner;
  scanner.Scanner.SetSection(TextLength(kRunMsgSection), kRunMsgSection);
  return scanner.GetKeyPMsg(TextLength(key), key, TextLength(fallback), fallback);
}

std::string Number(double v) {
  char text[kNumberHigh + 1] = "";
  bool ok = true;
  rtbase::LngRealToStr(kDigits, false, v, kNumberHigh, text, ok);
  return text;
}

}  // namespace

CValueDialog::CValueDialog() = default;

CValueDialog::~CValueDialog() = default;

// Takes only the position from rect; the size comes from the icon. The result pointer is kept and
// written by Exec, so it must stay valid until then. With NewValue preset and Valid at 1, an OK
// without any edit returns the initial value.
void CValueDialog::Init(const view::TRect& rect, vgr::TIcon icon, double value, double* result) {
  Result = result;
  OldValue = NewValue = value;
  Valid = 1;
  vwin::CWindow::Init(view::TRect{rect.x, rect.y, kDialogWidth, kDialogHeight}, kDialogStyle,
                      Text(kTitleKey, vi_basic_::_AnalogChangeTitle).c_str());
  qk::INT iw = 0, ih = 0;
  vgr::GetIconSize(icon, iw, ih);
  icon_ = new vcont::CIconView;
  icon_->Init(view::TRect{kIconAt, kIconAt, iw, ih}, icon);
  icon_->Options &= ~view::ofSelectable;
  RegisterFirst(icon_);
  // The final size needs the icon's size, so the window is resized here, before the client area is
  // measured for placing the other controls. A 40 x 120 icon gives 300 x 140; one 32 high keeps
  // the height of 130.
  NewRect(view::TRect{Rect.x, Rect.y, iw + kExtraWidth, ih < kTallIconFrom ? kLowHeight : ih + kIconMargin});
  std::int32_t W = 0, H = 0;
  GetClientSize(W, H);

  const std::string label = Text(kOldValueKey, vi_basic_::_OldValue) + Number(value);
  rtbase::StrAssign(kLabelHigh, Label, DWORD(label.size()), label.c_str());
  label_ = new vcont::CStaticText;
  label_->Init(view::TRect{iw + kTextX, kTextY, W - iw - kTextX - kTextY, kTextDepth}, Label);
  label_->Options &= ~view::ofSelectable;
  Register(label_);

  cancel_ = new vcont::CButton;
  cancel_->Init(view::TRect{W / 2 + iw + kCancelShift, H - kButtonRise, kButtonWidth, kButtonDepth}, vmsg::_Cancel,
                vcore::cmCancel);
  Register(cancel_);
  ok_ = new vcont::CButton;
  ok_->Init(view::TRect{W / 2 + iw - kOkShift, H - kButtonRise, kButtonWidth, kButtonDepth}, vmsg::_OK, vcore::cmOK,
            true);
  Register(ok_);

  // The edit line must exist before the new-value label, which is given it as its partner. As its
  // receiver, the dialog gets the line's text notifications in ReceiveEvent.
  Edit = new CDialogLine;
  Edit->Init(view::TRect{W - kEditFromRight, kEditY, kEditWidth, kEditDepth}, kNumberHigh, Number(value).c_str());
  Edit->LineMask = kEditMask;
  Edit->Receiver = this;
  RegisterFirst(Edit);

  const std::string newLabel = Text(kNewValueKey, vi_basic_::_NewValue);
  newLabel_ = new vcont::CSelectableText;
  newLabel_->Init(view::TRect{iw + kTextX, kNewLabelY, W - kEditFromRight - iw - kTextX, kTextDepth},
                  newLabel.c_str(), Edit);
  RegisterFirst(newLabel_);
}

// Lets the window handle the event first, then acts only on a text change that comes from Edit
// while it is confirming. Plain typing therefore leaves NewValue and Valid as they were.
void CValueDialog::ReceiveEvent(vcore::TEvent* event) {
  vwin::CWindow::ReceiveEvent(event);
  if (!event || event->Kind != vcore::evCommand || event->Code != vcont::ncTextChanged || !Edit ||
      event->Data != Edit || !Edit->Confirming())
    return;
  char text[kLabelHigh + 1] = "";
  rtbase::StrAssign(kLabelHigh, text, DWORD(Edit->Text().size()), Edit->Text().c_str());
  bool ok = true;
  NewValue = rtbase::StrToReal(rtbase::StrLength(kLabelHigh, text), text, ok);
  // NewValue is overwritten even when the text is no number, so Valid must be checked before it is
  // used. After "abc" Valid is 0, and a later confirmed "12.5" sets it back to 1.
  Valid = ok ? 1 : 0;
  if (Current == Edit) Edit->NextView();
  StopEvent(event);
}

// Runs the window again until it answers OK or Cancel; any other code does not end the dialog.
// Result, if given, is written in both cases, with the old value unless a valid entry was
// accepted.
std::uint32_t CValueDialog::Exec() {
  std::uint32_t answer = 0;
  while (answer != vcore::cmOK && answer != vcore::cmCancel) answer = vwin::CWindow::Exec();
  // OK on an entry that is no number counts as Cancel, so the caller sees cmOK only together with
  // a usable value.
  const bool taken = answer == vcore::cmOK && Valid;
  if (Result) *Result = taken ? NewValue : OldValue;
  return taken ? vcore::cmOK : vcore::cmCancel;
}

// Destroys the children in the reverse order of their creation, so the label that refers to Edit
// goes before Edit. The window itself is finished last, as Forget still needs it.
void CValueDialog::Done() {
  const auto destroy = [this](auto*& child) {
    if (!child) return;
    Forget(child);
    child->Done();
    delete child;
    // The cleared pointer makes a second call skip this child.
    child = nullptr;
  };
  destroy(newLabel_);
  destroy(Edit);
  destroy(ok_);
  destroy(cancel_);
  destroy(label_);
  destroy(icon_);
  vwin::CWindow::Done();
}

}  // namespace vi_cont
