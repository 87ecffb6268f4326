// The settings' value boxes: the start-up options box (two check boxes),
// the client access box with its list view of entries, and the receivers
// box that asks for a compilation when no instruments are known yet.
#include <algorithm>
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_di/settings.h"
#include "qk_di/settings_sheet.h"
#include "qk_di/settings_texts.h"
#include "qk_di/values.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_keyw/keywords.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/expression_box.h"
#include "qk_tool/element_lists.h"
#include "rtbase/storage.h"
#include "views/vdlg.h"

namespace qk_disys {

namespace {

// Turns settings values into text and back for three boxes that edit them. In the client access
// view an entry goes from the controls to the list through StoreEntry and AccessEntryText, and
// returns through LoadEntry and AccessEntryName, so both directions have to agree on commas and
// quotes. CClientAccessBox keeps the whole value in value_ and hands it to the list view once the
// pop-up has been made. The start-up box ties check box bits to labels by their position. The
// receivers box either opens the inherited selection or offers to request a build.
constexpr char kJoin[] = ", ";
// SetText cuts the value at the semicolon and trims the blank, so a changed separator has to be
// changed there as well.
constexpr char kEntryJoin[] = "; ";
constexpr char kQuote = '\'';
constexpr DWORD kAccessConstType = 2040;
constexpr char kAnyName[] = "*";
constexpr std::int32_t kControlHeight = 22;
constexpr std::int32_t kLabelHeight = 16;
constexpr std::int32_t kButtonWidth = 80;
constexpr std::int32_t kGap = 4;
constexpr std::uint32_t kControlKind = vcore::evCommand;
constexpr std::uint32_t ncControlChanged = vcont::ncTextChanged;

// The position in this table is the bit number in the check box group: the first label is bit 0,
// the second bit 1.
const char* const kOptionLabels[] = {qk_di_::_StartupOptions_CallProcedures, qk_di_::_StartupOptions_SendExceptions};
const char* const kPermissions[] = {qk_keyw::kwALLOW, qk_keyw::kwDENY, qk_keyw::kwNARROW, qk_keyw::kwWIDEN};

using qk_sdiv::TrimText;

// Hands a text to SetPropertyString as the pop-up boxes take it.
template <typename F>
void WithDString(const std::string& text, F use) {
  // The string is lent to the callback and freed on return, so the callback must not keep the
  // pointer.
  vdstr::TDStringA* s = nullptr;
  SetDStringText(s, text);
  use(s);
  void* block = s;
  if (block != nullptr) rtbase::StorageFree(block);
}

}  // namespace

// A string without characters gives an empty text, because chars then stays null. The length is
// passed on, so the characters need no terminator.
std::string DStringText(const vdstr::TDStringA* s) {
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(s, chars, length);
  return chars != nullptr ? std::string(chars, length) : std::string();
}

// The pointer is passed by reference because the assignment may replace it. WithDString shows the
// ownership: whoever holds the pointer afterwards frees it.
void SetDStringText(vdstr::TDStringA*& s, const std::string& text) {
  utilkit::DStrAssignChars(s, text.data(), DWORD(text.size()));
}

// Builds one entry in the order LoadEntry reads it: permission, quoted name, count, access. ALLOW
// with the name PC1, the count 2 and no access gives "ALLOW, 'PC1', 2".
std::string AccessEntryText(const std::string& permission, const std::string& name, const std::string& count,
                            const std::string& access) {
  std::string entry = TrimText(permission);
  const std::string n = TrimText(name);
  if (n.empty()) {
    // The empty literal holds the second place, so that what follows is not read as the name.
    entry += ",''";
  } else {
    // The name as a literal of the language: apostrophes inside doubled,
    // one typed with its quotes not quoted twice.
    std::string literal(n.size() * 2 + 3, '\0');
    // The buffer has room for the worst case: each character doubled, two outer quotes and the
    // terminator. A name of 3 apostrophes needs 6 + 2 + 1 = 9 bytes, which is 3 * 2 + 3.
    std::memcpy(literal.data(), n.data(), n.size());
    // The first argument is the highest index, not the size, hence the minus one.
    qk_dicom::CorrectStringLiteral(DWORD(literal.size() - 1), literal.data());
    // Going through c_str drops the unused zeros at the end of the buffer.
    entry += kJoin + std::string(literal.c_str());
  }
  if (!TrimText(count).empty()) entry += kJoin + TrimText(count);
  if (!TrimText(access).empty()) entry += kJoin + TrimText(access);
  return entry;
}

// Undoes the quoting of AccessEntryText: 'O''Neil' first loses its outer quotes, then the doubled
// apostrophe becomes one, giving O'Neil.
std::string AccessEntryName(const std::string& item) {
  std::string n = TrimText(item);
  if (!n.empty() && n.front() == kQuote) n.erase(0, 1);
  // The emptiness test is repeated because an item made of a single apostrophe is empty by now,
  // and back() needs a character.
  if (!n.empty() && n.back() == kQuote) n.pop_back();
  std::string out;
  for (std::size_t i = 0; i < n.size(); ++i) {
    out += n[i];
    // Skips the second apostrophe of a pair; a single one is kept as it is.
    if (n[i] == kQuote && i + 1 < n.size() && n[i + 1] == kQuote) ++i;
  }
  return out;
}

// --- Start-up options ------------------------------------------------------------------------------

CStartupOptionsBox::~CStartupOptionsBox() {
  // The group was made with new in CreatePopUpViews and is released here, with Done before delete.
  // It stays null when the pop-up was never made.
  if (optionGroup != nullptr) {
    optionGroup->Done();
    delete optionGroup;
  }
}

// The check boxes are added in table order. OptionsText and SetPropertyString rely on this when
// they pair bit n with label n.
void CStartupOptionsBox::CreatePopUpViews() {
  optionGroup = new qk_sdiv::CButtonGroup;
  optionGroup->Init(vcore::TRect{});
  for (const char* label : kOptionLabels) optionGroup->AddCheckBox(DWORD(std::strlen(label)), label, 0);
  AddView(0, "", 0, optionGroup);
}

// Joins the labels of the set bits: the value 3 gives both labels with a comma between them, the
// value 2 the second label alone without a leading comma.
std::string CStartupOptionsBox::OptionsText() {
  std::string text;
  if (optionGroup == nullptr) return text;
  const DWORD bits = optionGroup->GetValue();
  for (DWORD bit = 0; bit < std::size(kOptionLabels); ++bit)
    if (bits & (1u << bit)) text += (text.empty() ? "" : kJoin) + std::string(kOptionLabels[bit]);
  return text;
}

void CStartupOptionsBox::GetPropertyString(vdstr::TDStringA*& value) { SetDStringText(value, OptionsText()); }

// Checks each option whose label occurs anywhere in the text, so order and separators do not
// matter and other words are ignored.
void CStartupOptionsBox::SetPropertyString(const vdstr::TDStringA* value) {
  qk_sdiv::CPropertyPopUpBox::SetPropertyString(value);
  if (optionGroup == nullptr) return;
  const std::string text = DStringText(value);
  DWORD bits = 0;
  for (DWORD bit = 0; bit < std::size(kOptionLabels); ++bit)
    if (text.find(kOptionLabels[bit]) != std::string::npos) bits |= 1u << bit;
  optionGroup->SetValue(bits);
}

// With a pane present the check boxes are made on demand, since the bits have nowhere to go
// without them. The field text is then derived from the group, not from the argument.
void CStartupOptionsBox::SetOptions(DWORD bits) {
  if (optionGroup == nullptr && Pane != nullptr) CreatePopUpViews();
  if (optionGroup != nullptr) optionGroup->SetValue(bits);
  SetText(OptionsText().c_str());
}

void CStartupOptionsBox::GetOptions(DWORD& bits, std::string& text) {
  bits = 0;
  text.clear();
  if (optionGroup == nullptr) return;
  // The field is read back through SetPropertyString, so an option typed as text counts like a
  // checked one. The copy is taken first and returned as the text belonging to the bits.
  const std::string shown = GetText();
  WithDString(shown, [&](vdstr::TDStringA* s) { SetPropertyString(s); });
  text = shown;
  bits = optionGroup->GetValue();
}

// --- Client access list view ---------------------------------------------------------------------------

CClientAccessListView::~CClientAccessListView() {
  // own_ lists the labels, buttons and controls made in Init; each gets Done before it is deleted.
  for (view::CView* v : own_) {
    v->Done();
    delete v;
  }
}

// Lays the controls out from the top, with y as the running position shared by the lambdas. For a
// width of 300 the controls get 300 - 80 - 12 = 208, and the buttons start at 216 and end at 296,
// one gap before the edge.
void CClientAccessListView::Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler,
                                 qk_expr::CStackFrame* stackFrame) {
  view::CDBNodeView::Init({rect.x, rect.y, rect.w, kMadeHeight});
  const std::int32_t w = std::max<std::int32_t>(rect.w - kButtonWidth - 3 * kGap, 40);
  std::int32_t y = kGap;
  const DWORD style = qk_dicom::kComboStyleAutocomplete;
  // Moves y by the label height without a gap, so the control stands directly below its label.
  auto label = [&](const char* text) {
    auto* l = new vcont::CStaticText;
    l->Init({kGap, y, w, kLabelHeight}, text);
    Register(l);
    Own(l);
    y += kLabelHeight;
  };
  // Leaves y alone: the button shares its row with the control placed next.
  auto button = [&](const char* text, std::uint32_t command, std::int32_t at) {
    auto* b = new vcont::CButton;
    b->Init({2 * kGap + w, at, kButtonWidth, kControlHeight}, text, command);
    Register(b);
    Own(b);
  };
  // Each control reports to the view, which owns it.
  auto place = [&](auto* control, std::int32_t height) {
    control->Receiver = this;
    Register(control);
    Own(control);
    y += height + kGap;
    return control;
  };
  label(qk_sdi_::_AAE_Permission);
  // The call has to come after the label and before place, while y is still the top of the
  // permission box.
  button(qk_sdi_::_Append, cmAppendEntry, y);
  permissionBox = new vcont::CComboBox;
  // List only, so the permission stored in an entry is one of the four keywords. The access box
  // below lacks this flag and takes typed text.
  permissionBox->Init({kGap, y, w, kControlHeight}, style | vcont::CComboBox::kListOnly);
  for (const char* p : kPermissions) permissionBox->AddString(p);
  place(permissionBox, kControlHeight);
  label(qk_sdi_::_SAE_ClientName);
  button(qk_sdi_::_Insert, cmInsertEntry, y);
  clientNameBox = new vcont::CEditBox;
  clientNameBox->Init({kGap, y, w, kControlHeight}, kValueHigh, "");
  place(clientNameBox, kControlHeight);
  label(qk_sdi_::_SAE_NoOfClients);
  button(qk_sdi_::_Remove, cmRemoveEntry, y);
  clientCountBox = new qk_sdiv::CExpressionBox;
  clientCountBox->Init({kGap, y, w, kControlHeight}, 0, "", compiler, stackFrame, false);
  place(clientCountBox, kControlHeight);
  label(qk_sdi_::_Access);
  accessBox = new vcont::CComboBox;
  accessBox->Init({kGap, y, w, kControlHeight}, style);
  qk_tool::AddConstToComboBox(accessBox, kAccessConstType, DWORD(std::strlen(kAnyName)), kAnyName, false, compiler,
                              stackFrame);
  place(accessBox, kControlHeight);
  label(qk_sdi_::_AAE_DefinedList);
  entryList = new vcont::CListBox;
  entryList->Init({kGap, y, rect.w - 2 * kGap, kListHeight});
  place(entryList, kListHeight);
  // Made high enough for every control, then shrunk to end below the list.
  NewRect({rect.x, rect.y, rect.w, y});
}

// List indexes start at 1. The result can be given back to SetText.
std::string CClientAccessListView::GetText() const {
  std::string text;
  for (std::int32_t i = 1; entryList != nullptr && i <= entryList->Count(); ++i)
    text += (i > 1 ? kEntryJoin : "") + entryList->GetString(i);
  return text;
}

// Cuts the value at semicolons and stops at the first empty entry. In "A; B" the first pass takes
// "A" and goes on at 2, the second takes "B" and sets from to 5, past the size 4, which ends the
// loop.
void CClientAccessListView::SetText(const std::string& text) {
  entryList->DeleteAll();
  std::size_t from = 0;
  while (!text.empty() && from <= text.size()) {
    const std::size_t end = std::min(text.find(';', from), text.size());
    const std::string entry = TrimText(text.substr(from, end - from));
    from = end + 1;
    if (entry.empty()) break;
    entryList->AddString(entry.c_str());
  }
  // An empty value still gets one new entry, so that index 1 exists for the selection and for
  // LoadEntry.
  if (entryList->Count() == 0) entryList->AddString(kNewAccessEntry);
  entryList->SetSelIndex(1);
  LoadEntry();
}

// Splits the selected entry and fills the four controls by position. "ALLOW, 'A,B', 2" gives three
// items, the second one 'A,B' with its comma; the missing access reads as empty.
void CClientAccessListView::LoadEntry() {
  const std::string entry = TrimText(entryList->GetString(entryList->GetSelIndex()));
  std::vector<std::string> items;
  std::size_t from = 0;
  bool quoted = false;
  std::string item;
  // Commas inside the quoted name do not cut it.
  for (char c : entry) {
    // A doubled apostrophe flips the flag twice and so leaves it as it was.
    if (c == kQuote) quoted = !quoted;
    if (c == ',' && !quoted) {
      items.push_back(item);
      item.clear();
      continue;
    }
    item += c;
  }
  (void)from;
  // The last item has no comma after it. Adding it here also means that an empty entry has one
  // item.
  items.push_back(item);
  auto at = [&](std::size_t i) { return i < items.size() ? TrimText(items[i]) : std::string(); };
  // An unknown permission falls back to the first keyword.
  std::int32_t permission = 1;
  for (std::int32_t i = 1; i <= permissionBox->Count(); ++i)
    if (permissionBox->GetString(i) == at(0)) permission = i;
  permissionBox->SetSelIndex(permission);
  clientNameBox->SetText(AccessEntryName(at(1)).c_str());
  clientCountBox->SetExpression(DWORD(at(2).size()), at(2).c_str());
  for (std::int32_t i = 1; i <= accessBox->Count(); ++i)
    if (accessBox->GetString(i) == at(3)) accessBox->SetSelIndex(i);
  // Set after the selection and in any case, so an access text that is not among the list entries
  // is shown too.
  accessBox->SetText(at(3).c_str());
}

// Writes the controls back over the selected entry. Deleting and inserting at the same index keeps
// its place, and selecting it again lets the next change find it.
void CClientAccessListView::StoreEntry() {
  const std::string entry =
      AccessEntryText(permissionBox->GetText(), clientNameBox->Text(), clientCountBox->Text(), accessBox->GetText());
  const std::int32_t sel = entryList->GetSelIndex();
  if (entryList->Count() > 0 && sel > 0) {
    entryList->DeleteIndex(sel);
    entryList->InsertString(sel, entry.c_str());
    entryList->SetSelIndex(sel);
  } else {
    // Reached, for instance, after the last entry was removed: the text then becomes a first
    // entry.
    entryList->AddString(entry.c_str());
    entryList->SetSelIndex(1);
  }
}

// Events handled here are stopped; the others go on to the base view with their state untouched.
void CClientAccessListView::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & kControlKind) != 0) {
    const std::int32_t sel = entryList->GetSelIndex();
    bool handled = true;
    switch (event->Code) {
      case cmAppendEntry:
        entryList->AddString(kNewAccessEntry);
        entryList->SetSelIndex(entryList->Count());
        LoadEntry();
        break;
      case cmInsertEntry:
        // Without a selection the new entry goes to the top, as index 0 is not a place in the
        // list.
        entryList->InsertString(std::max(sel, 1), kNewAccessEntry);
        entryList->SetSelIndex(std::max(sel, 1));
        LoadEntry();
        break;
      case cmRemoveEntry:
        if (sel > 0) {
          entryList->DeleteIndex(sel);
          // The same index now holds the following entry. Removing the third of 3 gives min(3, 2)
          // = 2, and removing the last one left gives 0, for which LoadEntry is skipped.
          entryList->SetSelIndex(std::min(sel, entryList->Count()));
          if (entryList->Count() > 0) LoadEntry();
        }
        break;
      // The two notifications run in opposite directions: a changed control is written to the
      // list, a newly selected entry is read into the controls.
      case ncControlChanged: StoreEntry(); break;
      case ncListSelected: LoadEntry(); break;
      default: handled = false; break;
    }
    if (handled) {
      StopEvent(event);
      return;
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

// --- Client access box ---------------------------------------------------------------------------

CClientAccessBox::~CClientAccessBox() {
  // The list view belongs to this box, although AddView was given its pointer.
  if (listView != nullptr) {
    listView->Done();
    delete listView;
  }
}

void CClientAccessBox::Init(const vcore::TRect& rect, qk_comp::CCompiler* boxCompiler, qk_expr::CStackFrame* frame) {
  // Both pointers are stored before the base is initialised, because CreatePopUpViews passes them
  // to the list view.
  compiler = boxCompiler;
  stackFrame = frame;
  qk_sdiv::CPropertyPopUpBox::Init(rect, qk_err::High(qk_di_::_RAClientAccess), qk_di_::_RAClientAccess, true);
}

void CClientAccessBox::CreatePopUpViews() {
  listView = new CClientAccessListView;
  listView->Init({0, 0, std::max<std::int32_t>(Rect.w, 300), CClientAccessListView::kMadeHeight}, compiler,
                 stackFrame);
  AddView(0, "", 0, listView);
  if (Pane != nullptr) Pane->NewRect({Pane->Rect.x, Pane->Rect.y, Pane->Rect.w, kPopUpHeight});
  // The value may have been set before the pop-up existed. It is loaded last, as SetText needs the
  // controls that Init makes.
  listView->SetText(value_);
}

// While the list view exists it holds the current entries, so value_ is refreshed from it first.
void CClientAccessBox::GetPropertyString(vdstr::TDStringA*& value) {
  if (listView != nullptr) value_ = listView->GetText();
  SetDStringText(value, value_);
}

// Keeps the whole text in value_ beside what the field shows; Value compares the two later.
void CClientAccessBox::SetPropertyString(const vdstr::TDStringA* value) {
  qk_sdiv::CPropertyPopUpBox::SetPropertyString(value);
  value_ = DStringText(value);
  if (listView != nullptr) listView->SetText(value_);
}

void CClientAccessBox::SetValueText(const std::string& text) {
  WithDString(text, [&](vdstr::TDStringA* s) { SetPropertyString(s); });
}

std::string CClientAccessBox::Value() const {
  // A text typed into the field replaces the value it showed.
  const std::string shown = GetText();
  std::string whole = value_;
  // With value_ "A; B" and "A" in the field, the shorter text is an edit and wins. A field filled
  // up to kValueHigh that matches the start of value_ counts as a cut display, and value_ is kept.
  if (shown != whole.substr(0, shown.size()) || (shown.size() < whole.size() && shown.size() < kValueHigh))
    whole = shown;
  return whole;
}

// --- Receivers box -----------------------------------------------------------------------------------

void CSettingsReceiversBox::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, qk_comp::CCompiler* boxCompiler,
                                 const std::string& text) {
  diIDE = ide;
  qk_sdiv::CReceiversBox::Init(rect, boxCompiler, DWORD(text.size()), text.c_str(), 0, "", false);
}

void CSettingsReceiversBox::ReceiveEvent(vcore::TEvent* event) {
  // CSettingsSheet::ShowReceiversEditor sends exactly this kind and code to open the selection
  // from outside.
  if (event != nullptr && event->Kind == kCommandKind && event->Code == cmSelectReceivers) {
    SelectInstruments();
    StopEvent(event);
    return;
  }
  qk_sdiv::CReceiversBox::ReceiveEvent(event);
}

// With instruments known the base shows its selection. Otherwise the user is asked, and a build is
// requested from the environment, if there is one.
void CSettingsReceiversBox::SelectInstruments() {
  if (Compiler != nullptr && Compiler->Administrator.Items() != 0) {
    qk_sdiv::CReceiversBox::SelectInstruments();
    return;
  }
  if (vdlg::DoMessageBox(this, qk_err_::_Warning, qk_di_::_NotCompiled1, qk_di_::_NotCompiled2, qk_di_::_NotCompiled3,
                         vdlg::mbYesNo, vdlg::miQuestion) == vdlg::cmNo)
    return;
  if (diIDE != nullptr) diIDE->BuildCodeRequest();
}

}  // namespace qk_disys
