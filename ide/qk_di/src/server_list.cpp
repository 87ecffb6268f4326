// The server list box and its pop-up view: entries of a module's servers
// cut and joined outside literals, the fields of the selected entry, the
// buttons that add, insert and delete entries, and passwords masked
// wherever a text is shown.
#include "qk_di/server_list.h"

#include <algorithm>
#include <cstring>

#include "qk_di/editor_texts.h"
#include "qk_di/texts.h"
#include "qk_di/values.h"
#include "qk_err/record.h"
#include "qk_keyw/keywords.h"
#include "qk_msg_/texts.h"
#include "qk_tool/literals.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"

namespace qk_diimp {

namespace {

constexpr char kEntrySeparator = ';';
constexpr char kItemSeparator = ',';
constexpr char kJoinEntries[] = "; ";
constexpr char kJoinItems[] = ", ";
constexpr char kMaskChar = '*';
// The items of an entry.
constexpr std::size_t kAddressItem = 0, kPathItem = 1, kLoginItem = 2, kPasswordItem = 3, kInteractiveItem = 4;
constexpr std::uint32_t kButtonCommandKinds = 0x3000;
constexpr std::uint32_t kControlEventKind = 0x1000;
constexpr std::int32_t kButtonStep = 25;
// The height of a field under its label, within its 40-pixel step.
constexpr std::int32_t kFieldHeight = 21;

std::string Trimmed(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A field's text as a literal of the language ("" gives "''").
std::string Quoted(const std::string& text) {
  char buffer[kServerFieldHigh * 2 + 3] = "";
  rtbase::StrAssign(sizeof buffer - 1, buffer, DWORD(text.size()), Trimmed(text).c_str());
  qk_dicom::CorrectStringLiteral(sizeof buffer - 1, buffer);
  return buffer;
}

// An item's text: the literal's text, or the item itself without blanks.
std::string Unquoted(const std::string& item) {
  char buffer[kServerTextHigh + 1] = "";
  qk_tool::StringLiteralToString(kServerTextHigh, buffer, DWORD(item.size()), item.c_str());
  return buffer;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : separator) + p;
  return out;
}

std::string MaskEntry(const std::string& entry) {
  std::vector<std::string> items = SplitOutsideLiterals(entry, kItemSeparator);
  if (items.size() <= kPasswordItem) return entry;
  for (std::string& item : items) item = Trimmed(item);
  items[kPasswordItem] = "'" + std::string(Unquoted(items[kPasswordItem]).size(), kMaskChar) + "'";
  return Joined(items, kJoinItems);
}

bool IsNoneText(const std::string& text) { return text.empty() || text == qk_msg_::_NONE; }

}  // namespace

std::vector<std::string> SplitOutsideLiterals(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  bool inLiteral = false;
  for (char c : text) {
    if (c == '\'') inLiteral = !inLiteral;
    if (c == separator && !inLiteral)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

std::string MaskServerPasswords(const std::string& servers) {
  std::vector<std::string> entries = SplitOutsideLiterals(servers, kEntrySeparator);
  std::vector<std::string> shown;
  for (const std::string& e : entries) {
    const std::string t = Trimmed(e);
    if (!t.empty()) shown.push_back(MaskEntry(t));
  }
  return Joined(shown, kJoinEntries);
}

// --- CServerListView --------------------------------------------------------------------------

CServerListView::~CServerListView() { Done(); }

void CServerListView::Done() {
  for (view::CView* v : own_) {
    v->Done();
    delete v;
  }
  own_.clear();
  serverNameBox = pathBox = loginBox = passwordBox = nullptr;
  interactiveBox = nullptr;
  serverList = nullptr;
  view::CDBNodeView::Done();
}

void CServerListView::Init(const vcore::TRect& rect, bool isRemote) {
  remote = isRemote;
  view::CDBNodeView::Init(vcore::TRect{rect.x, rect.y, rect.w, kServerViewHeight});
  std::int32_t y = 0;
  auto keep = [&](view::CView* v) {
    own_.push_back(v);
    Register(v);
  };
  auto label = [&](const char* text) {
    auto* l = new vcont::CStaticText;
    l->Init(vcore::TRect{0, y, rect.w, kServerLabelHeight}, text);
    keep(l);
  };
  auto field = [&](const char* text, std::uint32_t options) {
    label(text);
    auto* box = new vcont::CEditBox;
    box->Init(vcore::TRect{0, y + kServerLabelHeight, rect.w, kFieldHeight}, kServerFieldHigh, "");
    box->SetOptions(options);
    box->Receiver = this;
    keep(box);
    y += kServerStep;
    return box;
  };
  if (remote) serverNameBox = field(qk_di_::_ServerName, 0);
  pathBox = field(qk_di_::_ModulePath, 0);
  loginBox = field(qk_di_::_LoginName, 0);
  passwordBox = field(qk_di_::_Password, vcont::eoPassword);
  label(qk_di_::_InteractiveLogin);
  interactiveBox = new vcont::CComboBox;
  interactiveBox->Init(vcore::TRect{0, y + kServerLabelHeight, rect.w, kFieldHeight}, kInteractiveBoxStyle);
  interactiveBox->AddString(qk_keyw::kwFALSE);
  interactiveBox->AddString(qk_keyw::kwTRUE);
  interactiveBox->SetSelIndex(1);
  interactiveBox->Receiver = this;
  keep(interactiveBox);
  y += kServerStep;
  label(qk_di_::_ServerList);
  const std::int32_t listY = y + kServerLabelHeight;
  serverList = new vcont::CListBox;
  serverList->Init(vcore::TRect{0, listY, std::max(0, rect.w - kServerListNarrowing), kServerListHeight});
  serverList->Receiver = this;
  keep(serverList);
  const struct {
    const char* text;
    std::uint32_t command;
  } buttons[] = {{qk_di_::_MenuAppend, cmAddServer}, {qk_di_::_MenuInsert, cmInsertServer}, {qk_di_::_MenuDelete, cmDeleteServer}};
  std::int32_t by = listY;
  for (const auto& b : buttons) {
    auto* button = new vcont::CButton;
    button->Init(vcore::TRect{std::max(0, rect.w - kServerButtonWidth), by, kServerButtonWidth, vcore::HeightOfButton},
                 b.text, b.command);
    button->Receiver = this;
    keep(button);
    by += kButtonStep;
  }
  NewRect(vcore::TRect{rect.x, rect.y, rect.w, listY + kServerListHeight});
}

std::int32_t CServerListView::Selected() const { return serverList != nullptr ? serverList->GetSelIndex() : 0; }

bool CServerListView::IsNone(std::int32_t index) const {
  return index < 1 || std::size_t(index) > entries_.size() || IsNoneText(Trimmed(entries_[index - 1]));
}

void CServerListView::Refresh(std::int32_t select) {
  if (serverList == nullptr) return;
  serverList->DeleteAll();
  for (const std::string& e : entries_) serverList->AddString(IsNoneText(e) ? qk_msg_::_NONE : MaskEntry(e).c_str());
  serverList->SetSelIndex(select);
  serverList->InvalidateView();
}

void CServerListView::ReceiveEvent(vcore::TEvent* event) {
  const std::int32_t n = std::int32_t(entries_.size());
  if ((event->Kind & kButtonCommandKinds) != 0 && event->Code >= cmAddServer && event->Code <= cmDeleteServer) {
    const std::int32_t sel = Selected();
    if (event->Code == cmAddServer) {
      if (n == 0 || !IsNone(n)) {
        entries_.push_back(qk_msg_::_NONE);
        Refresh(n + 1);
        LoadEntry();
      }
    } else if (event->Code == cmInsertServer) {
      if (sel >= 1 && !IsNone(sel)) {
        entries_.insert(entries_.begin() + (sel - 1), qk_msg_::_NONE);
        Refresh(sel);
        LoadEntry();
      }
    } else if (sel >= 1 && sel <= n) {
      entries_.erase(entries_.begin() + (sel - 1));
      if (entries_.empty()) entries_.push_back(qk_msg_::_NONE);
      Refresh(std::min(sel, std::int32_t(entries_.size())));
      LoadEntry();
    }
    view::CView::StopEvent(event);
  } else if (event->Kind == kControlEventKind) {
    auto* sender = reinterpret_cast<view::CView*>(event->Data);
    const bool field = sender != nullptr && (sender == serverNameBox || sender == pathBox || sender == loginBox ||
                                             sender == passwordBox || sender == interactiveBox);
    if (field && (event->Code == vcont::ncTextChanged ||
                  (sender == interactiveBox && event->Code == vcont::ncSelectionMoved))) {
      StoreEntry();
      view::CView::StopEvent(event);
    } else if (sender == serverList && event->Code == vcont::ncSelectionMoved) {
      LoadEntry();
      view::CView::StopEvent(event);
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

std::string CServerListView::Text() const {
  std::vector<std::string> kept;
  for (const std::string& e : entries_)
    if (!IsNoneText(Trimmed(e))) kept.push_back(e);
  return Joined(kept, kJoinEntries);
}

void CServerListView::GetText(DWORD high, char* text) {
  const std::string t = Text();
  rtbase::StrAssign(high, text, DWORD(t.size()), t.c_str());
}

void CServerListView::SetText(const char* text) {
  entries_.clear();
  const std::string t = text != nullptr ? text : "";
  if (text == nullptr || Trimmed(t) == qk_msg_::_NONE) {
    entries_.push_back(qk_msg_::_NONE);
  } else {
    for (const std::string& part : SplitOutsideLiterals(t, kEntrySeparator)) {
      const std::string entry = Trimmed(part);
      if (entry.empty()) break;
      entries_.push_back(entry);
    }
  }
  Refresh(1);
  LoadEntry();
}

void CServerListView::LoadEntry() {
  const std::int32_t sel = Selected();
  const std::string entry = IsNone(sel) ? std::string() : Trimmed(entries_[sel - 1]);
  std::vector<std::string> items = entry.empty() ? std::vector<std::string>() : SplitOutsideLiterals(entry, kItemSeparator);
  items.resize(std::max<std::size_t>(items.size(), kInteractiveItem + 1));
  for (std::string& item : items) item = Unquoted(item);
  if (serverNameBox != nullptr) serverNameBox->SetText(items[kAddressItem].c_str());
  if (pathBox != nullptr) pathBox->SetText(items[kPathItem].c_str());
  if (loginBox != nullptr) loginBox->SetText(items[kLoginItem].c_str());
  if (passwordBox != nullptr) passwordBox->SetText(items[kPasswordItem].c_str());
  if (interactiveBox != nullptr) {
    std::int32_t pick = 1;
    for (std::int32_t i = 1; i <= interactiveBox->Count(); ++i)
      if (interactiveBox->GetString(i) == items[kInteractiveItem]) pick = i;
    interactiveBox->SetSelIndex(pick);
  }
}

void CServerListView::StoreEntry() {
  auto text = [](vcont::CEditBox* box) { return box != nullptr ? box->Text() : std::string(); };
  std::vector<std::string> items{remote ? Quoted(text(serverNameBox)) : Quoted(""), Quoted(text(pathBox))};
  if (!Trimmed(text(loginBox)).empty()) {
    items.push_back(Quoted(text(loginBox)));
    items.push_back(Quoted(text(passwordBox)));
    items.push_back(interactiveBox != nullptr ? interactiveBox->GetText() : std::string(qk_keyw::kwFALSE));
  }
  const std::string entry = Joined(items, kJoinItems);
  std::int32_t sel = Selected();
  if (entries_.empty() || sel < 1 || std::size_t(sel) > entries_.size()) {
    entries_.push_back(entry);
    sel = std::int32_t(entries_.size());
  } else {
    entries_[sel - 1] = entry;
  }
  Refresh(sel);
}

// --- CServerListBox ---------------------------------------------------------------------------

CServerListBox::~CServerListBox() { Done(); }

void CServerListBox::Done() {
  // The pane holds the view; the box ends the view after the pane.
  CServerListView* v = serverView;
  serverView = nullptr;
  qk_sdiv::CPropertyPopUpBox::Done();
  if (v != nullptr) {
    v->Done();
    delete v;
  }
}

void CServerListBox::Init(const vcore::TRect& rect, bool isRemote) {
  remote = isRemote;
  qk_sdiv::CPropertyPopUpBox::Init(rect, qk_err::High(qk_di_::_Server), qk_di_::_Server, true);
}

void CServerListBox::CreatePopUpViews() {
  if (serverView != nullptr) return;
  serverView = new CServerListView;
  serverView->Init(vcore::TRect{0, 0, Rect.w, kServerViewHeight}, remote);
  serverView->Resize = view::rsFill;
  AddView(0, "", 0, serverView);
  MinPopUpWidth = std::max(MinPopUpWidth, kServerPopUpMinWidth);
}

void CServerListBox::GetPropertyString(vdstr::TDStringA*& value) {
  const std::string text = serverView != nullptr ? serverView->Text() : value_;
  utilkit::DStrAssignChars(value, text.data(), DWORD(text.size()));
}

void CServerListBox::SetPropertyString(const vdstr::TDStringA* value) {
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(value, chars, length);
  std::string text(chars != nullptr ? chars : "", length);
  // The pop-up opens with the field's text, which shows masked passwords:
  // the box's own text stands for it.
  if (text == MaskServerPasswords(value_)) text = value_;
  vdstr::TDStringA* real = nullptr;
  utilkit::DStrAssignChars(real, text.data(), DWORD(text.size()));
  qk_sdiv::CPropertyPopUpBox::SetPropertyString(real);
  void* block = real;
  rtbase::StorageFree(block);
  if (serverView != nullptr) serverView->SetText(text.c_str());
}

void CServerListBox::SetTextString(const char* text) {
  value_ = text != nullptr ? text : "";
  qk_sdiv::CPropertyPopUpBox::SetTextString(MaskServerPasswords(value_).c_str());
}

void CServerListBox::SetValueText(DWORD high, const char* text) {
  const std::string t = text != nullptr ? std::string(text, rtbase::StrLength(high, text)) : std::string();
  SetTextString(t.c_str());
  vdstr::TDStringA* value = nullptr;
  utilkit::DStrAssignChars(value, t.data(), DWORD(t.size()));
  SetPropertyString(value);
  void* block = value;
  rtbase::StorageFree(block);
}

void CServerListBox::GetValueText(DWORD high, char* text) {
  rtbase::StrAssign(high, text, DWORD(value_.size()), value_.c_str());
}

}  // namespace qk_diimp
