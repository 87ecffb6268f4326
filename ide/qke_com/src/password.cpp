// The password dialog (qke_com/password.h): the asterisk box, the window
// with its entry states, and GetPassword with its headless answer.
#include "qke_com/password.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "qke_com/texts.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vview.h"

namespace qke_psw {

namespace {

// The asterisk shown for each character, and the gap from the box's left
// border.
constexpr char kAsterisk = '*';
constexpr std::int32_t kTextGap = 2;
// The natural heights of the controls: a line of text, and the box and
// buttons around one.
constexpr std::int32_t kBoxPadding = 6;
constexpr std::int32_t kButtonH = 24;

std::int32_t TextHeight() { return vgr::GetTextD(vgr::GetGCFont()); }

std::int32_t TextWidth(const char* text) {
  return vgr::GetTextW2(vgr::GetGCFont(), std::uint32_t(std::strlen(text)), text);
}

// Overwrites a string's characters before it is released.
void WipeString(std::string& s) {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

void WipeBytes(char* p, std::size_t n) {
  volatile char* v = p;
  for (std::size_t i = 0; i < n; ++i) v[i] = 0;
}

}  // namespace

// --- The password box -------------------------------------------------------------------

CPasswordBox::CPasswordBox() : filter_(this) { Receiver = &filter_; }

CPasswordBox::~CPasswordBox() { Wipe(); }

void CPasswordBox::Init(const vcore::TRect& rect, DWORD high) {
  CEditBox::Init(rect, high, "");
  Receiver = &filter_;
}

void CPasswordBox::Wipe() { WipeString(text_); caret_ = 0; }

void CPasswordBox::Clear() {
  Wipe();
  InvalidateView();
}

std::uint32_t CPasswordBox::FirstVisible() const {
  // The asterisks that fit between the borders end at the caret.
  const std::int32_t starWidth = std::max<std::int32_t>(1, vgr::GetCharW(vgr::GetGCFont(), kAsterisk));
  const std::int32_t room = std::max<std::int32_t>(1, (Rect.w - 2 * kTextGap) / starWidth);
  return caret_ > std::uint32_t(room) ? caret_ - std::uint32_t(room) : 0;
}

void CPasswordBox::PaintView() {
  vgr::TGContext* gc = UseContext(IsDisabled() ? kGcBoxDisabled : kGcBoxEnabled);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  const std::uint32_t first = FirstVisible();
  const std::string stars(text_.size() - std::min<std::size_t>(first, text_.size()), kAsterisk);
  vgr::SetGCInkColor(gc->TextColor);
  const std::int32_t y = (Rect.h - TextHeight()) / 2;
  vgr::OutTextXY2(kTextGap, y, std::uint32_t(stars.size()), stars.data());
  vgr::ShadedFrame(0, 0, Rect.w, Rect.h, 1);
}

void CPasswordBox::EnterPressed() {
  ending_ = true;
  Notify(kEntryEnded);
  ending_ = false;
}

void CPasswordBox::CEntryFilter::ReceiveEvent(vcore::TEvent* event) {
  if (!event || !box_->ending_) return;
  if (view::CEventHandler* target = vcont::ReportTarget(box_, nullptr)) target->ReceiveEvent(event);
}

// --- The window -------------------------------------------------------------------------

CPasswordWindow::CPasswordWindow(bool confirmMode) : confirm(confirmMode) {
  Init(vcore::TRect{0, 0, kWindowW, kWindowH}, kWindowFlags, qke_msg_::sQKXPassword);
  const std::int32_t line = TextHeight();
  label.Init(vcore::TRect{kLabelX, kLabelY, TextWidth(qke_msg_::sTypePassword), line}, qke_msg_::sTypePassword);
  box.Init(vcore::TRect{kBoxX, kBoxY, kBoxW, line + kBoxPadding}, kPasswordHigh);
  ok.Init(vcore::TRect{kOkX, kOkY, kButtonW, kButtonH}, vmsg_::_OK, kCmOK);
  cancel.Init(vcore::TRect{kCancelX, kCancelY, kButtonW, kButtonH}, vmsg_::_Cancel, kCmCancel);
  Register(&label);
  Register(&box);
  Register(&ok);
  Register(&cancel);
  ok.SetDisable(true);
  box.Select();
}

CPasswordWindow::~CPasswordWindow() { WipeBytes(password, sizeof password); }

void CPasswordWindow::EnableOK() {
  entryState = esDone;
  ok.SetDisable(false);
  ok.Select();
  ok.InvalidateView();
}

void CPasswordWindow::EntryEnded() {
  const std::string& typed = box.Text();
  if (entryState == esFirst) {
    rtbase::StrAssign(kPasswordHigh, password, DWORD(typed.size()), typed.c_str());
    if (!confirm) {
      EnableOK();
      return;
    }
    entryState = esRepeated;
  } else if (entryState == esRepeated) {
    if (rtbase::StrEqual(kPasswordHigh, password, DWORD(typed.size()), typed.c_str())) {
      EnableOK();
      return;
    }
    // Different entries: both are typed again.
    WipeBytes(password, sizeof password);
    entryState = esFirst;
  } else {
    return;
  }
  label.SetText(qke_msg_::sRetypePassword);
  label.Rect.w = TextWidth(qke_msg_::sRetypePassword);
  label.InvalidateView();
  box.Clear();
}

void CPasswordWindow::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if ((event->Kind & vcore::evAnyCommand) && event->Code == kCmClose) {
    // Closing the window cancels.
    event->Code = kCmCancel;
  } else if (event->Kind == vcore::evCommand && event->Code == kEntryEnded && event->Data == &box &&
             box.IsSelected()) {
    StopEvent(event);
    EntryEnded();
    return;
  } else if (event->Kind == vcore::evKeyDown && vcore::KeyVirtual(event->Code) == vcore::VK_RETURN &&
             ok.IsSelected() && !ok.IsDisabled()) {
    // Enter presses the selected OK.
    StopEvent(event);
    Send(this, vcore::evBroadcast, kCmOK);
    return;
  }
  CWindow::ReceiveEvent(event);
}

bool CPasswordWindow::Finish(std::uint32_t result, DWORD high, char* buffer) {
  const bool confirmed = result == kCmOK && entryState == esDone;
  if (buffer != nullptr) {
    // At most high characters and always a terminator: the caller's
    // buffer has high + 1 places.
    const std::size_t n = confirmed ? std::min<std::size_t>(std::strlen(password), high) : 0;
    std::memcpy(buffer, password, n);
    buffer[n] = 0;
  }
  WipeBytes(password, sizeof password);
  box.Wipe();
  return confirmed;
}

bool CPasswordWindow::Ask(view::CNodeView* owner, DWORD high, char* buffer) {
  if (owner == nullptr) {
    if (buffer != nullptr) buffer[0] = 0;
    return false;
  }
  const std::uint32_t result = owner->RunModal(this, view::rmCenterScreen);
  return Finish(result, high, buffer);
}

void CPasswordWindow::Type(const std::string& text) {
  box.Select();
  for (const char c : text) {
    vcore::TEvent key;
    key.Kind = vcore::evKeyDown;
    key.Code = vcore::MakeKeyCode(0, static_cast<unsigned char>(c));
    box.ReceiveEvent(&key);
  }
  vcore::TEvent enter;
  enter.Kind = vcore::evKeyDown;
  enter.Code = vcore::MakeKeyCode(vcore::VK_RETURN, '\r');
  box.ReceiveEvent(&enter);
}

bool CPasswordWindow::Answer(const std::string& first, const std::string& second) {
  Type(first);
  if (entryState == esRepeated) Type(second);
  return entryState == esDone;
}

bool GetPassword(bool confirm, view::CNodeView* owner, DWORD high, char* buffer) {
  if (buffer != nullptr) buffer[0] = 0;
  if (owner == nullptr) return false;
  CPasswordWindow window(confirm);
  if (!view::IsHeadless()) return window.Ask(owner, high, buffer);
  // Headless: the dialog script's lines are typed into the box.
  std::string first, second;
  bool answered = vdlg::ScriptedSecret(qke_msg_::sQKXPassword, first) && first != vdlg::kCancelAnswer;
  if (answered && confirm)
    answered = vdlg::ScriptedSecret(qke_msg_::sQKXPassword, second) && second != vdlg::kCancelAnswer;
  const bool ok = answered && window.Answer(first, second);
  WipeString(first);
  WipeString(second);
  return window.Finish(ok ? kCmOK : kCmCancel, high, buffer);
}

void Init_() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  view::Init_();
  vcont::Init_();
  vgr::Init_();
  vstock::Init_();
  qke_msg_::Init_();
}

}  // namespace qke_psw
