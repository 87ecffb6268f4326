// The viewers' browse cell editor of the instrument inspector
// (vi_dlg/celledit.h).
#include "vi_dlg/celledit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "qk_tool/literals.h"
#include "rtbase/str.h"
#include "vi_dlg/names.h"

namespace vi_dlg {

namespace {

// The edit box's resize bits: it grows with the pane's width; the button
// follows the right edge.
constexpr std::uint32_t kEditResize = view::rsRight;
constexpr std::uint32_t kButtonResize = view::rsLeft;

std::string_view Trimmed(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

void Assign(DWORD high, char* out, std::string_view s) {
  const std::string text(s);
  rtbase::StrAssign(high, out, DWORD(text.size()), text.c_str());
}

}  // namespace

void StripQuotes(DWORD high, char* text) {
  std::string_view t = Trimmed(std::string_view(text, rtbase::StrLength(high, text)));
  if (!t.empty() && t.front() == '\'') t.remove_prefix(1);
  if (!t.empty() && t.back() == '\'') t.remove_suffix(1);
  const std::string s(t);
  Assign(high, text, s);
}

CBrowseCellEdit::CBrowseCellEdit() { Options = 0; }

void CBrowseCellEdit::Init(void* context, DWORD keyHigh, const char* key, DWORD valueHigh, const char* value) {
  Context = context;
  Assign(kBrowseKeyHigh, Key, std::string_view(key, rtbase::StrLength(keyHigh, key)));
  Assign(kBrowseValueHigh, Value, Trimmed(std::string_view(value, rtbase::StrLength(valueHigh, value))));
  qk_sdi::CCellEditPane::Init(vcore::TRect{0, 0, kBrowsePaneWidth, 0}, 0, "", false);
  EditBox.Init(vcore::TRect{0, 0, kBrowsePaneWidth - kBrowseButtonWidth, kBrowseEditHeight}, kBrowseValueHigh + 2,
               "");
  ShowValue();
  EditBox.Resize = kEditResize;
  const INT h = EditBox.Rect.h;
  Button.Init(vcore::TRect{kBrowsePaneWidth - kBrowseButtonWidth, 0, kBrowseButtonWidth, h}, BrowseIcon,
              BrowseGreyIcon, kBrowseCommand, "");
  Button.Resize = kButtonResize;
  RegisterFirst(&Button);
  RegisterFirst(&EditBox);
  Built = true;
  NewRect(vcore::TRect{Rect.x, Rect.y, Rect.w, h});
}

void CBrowseCellEdit::Done() {
  if (Built) {
    for (view::CView* v : {static_cast<view::CView*>(&EditBox), static_cast<view::CView*>(&Button)}) {
      v->Done();
      Forget(v);
    }
    Built = false;
  }
  qk_sdi::CCellEditPane::Done();
}

void CBrowseCellEdit::ShowValue() {
  std::string shown(Value, ::strnlen(Value, kBrowseValueHigh + 1));
  if (shown.empty() || shown.front() != '\'') shown.insert(shown.begin(), '\'');
  if (shown.size() < 2 || shown.back() != '\'') shown.push_back('\'');
  EditBox.SetText(shown.c_str());
}

void CBrowseCellEdit::TakeEditText() {
  if (Built) Assign(kBrowseValueHigh, Value, EditBox.Text());
}

void CBrowseCellEdit::ReceiveEvent(vcore::TEvent* event) {
  const bool command = Built && (event->Kind & vcore::evAnyCommand) != 0;
  if (command && event->Code == kBrowseCommand) {
    StopEvent(event);
    char text[kBrowseValueHigh + 2] = {};
    Assign(kBrowseValueHigh, text, EditBox.Text());
    StripQuotes(kBrowseValueHigh, text);
    if (Browse(kBrowseValueHigh, text)) {
      EditBox.SetText(text);
      EditBox.InvalidateView();
      Modified = true;
    }
    return;
  }
  if (command && event->Code == vcont::ncTextChanged) {
    StopEvent(event);
    Modified = true;
    TakeEditText();
    return;
  }
  qk_sdi::CCellEditPane::ReceiveEvent(event);
}

void CBrowseCellEdit::Clear() {
  Value[0] = 0;
  if (Built) EditBox.SetText("");
}

void CBrowseCellEdit::CreateClone(qk_sdi::CEditPane*& pane) {
  CBrowseCellEdit* clone = NewClone();
  clone->BrowseIcon = BrowseIcon;
  clone->BrowseGreyIcon = BrowseGreyIcon;
  clone->Init(Context, kBrowseKeyHigh, Key, kBrowseValueHigh, Value);
  pane = clone;
}

BOOLEAN CBrowseCellEdit::Activate(qk_vinst::CInstrument*, DWORD, char* message) {
  if (message != nullptr) message[0] = 0;
  if (Built) ShowValue();
  return 1;
}

BOOLEAN CBrowseCellEdit::Deactivate(DWORD, char*) {
  TakeEditText();
  return 1;
}

void CBrowseCellEdit::SetHeight(int height) {
  Height = height;
  if (!Built || height == -1) return;
  EditBox.NewRect(vcore::TRect{EditBox.Rect.x, EditBox.Rect.y, EditBox.Rect.w, height});
  EditBox.InvalidateView();
}

void CBrowseCellEdit::GetCellString(DWORD high, char* text) {
  TakeEditText();
  StripQuotes(kBrowseValueHigh, Value);
  if (Value[0] == 0) return;
  if (IsMask(Value)) {
    qk_tool::StringToStringLiteral(high, text, kBrowseValueHigh, Value);
    return;
  }
  Assign(high, text, std::string_view(Value, ::strnlen(Value, kBrowseValueHigh + 1)));
}

BOOLEAN CBrowseCellEdit::Browse(DWORD, char*) { return 0; }

}  // namespace vi_dlg
