// The list pop-ups of the property views: a section's server list and a
// client access list, each a pop-up box whose pane holds an editing view
// of boxes over a list of lines, with buttons that add, insert and remove
// lines. The list never stands empty: "<none>" stands in for no line.
#include <algorithm>

#include "qk_desc/property_views.h"
#include "qk_sdi_/sdi_.h"
#include "rtbase/storage.h"

namespace qk_desc {

namespace {

using qk_sdiv::TrimText;
using vcore::TRect;

// Both a shown line and a marker: IsNone and JoinLines compare against it after trimming, so it
// must not be a text a real line can have.
constexpr char kNoneLine[] = "<none>";
constexpr char kListJoin[] = "; ";
constexpr char kPartJoin[] = ", ";
constexpr char kEquals[] = " = ";
constexpr char kClientsWord[] = "clients";
constexpr char kLevelWord[] = "level";
// These words are the combo box's entries and, unchanged, the first piece of each access line, so
// rewording one changes the text that is written out.
constexpr const char* kAccessKinds[] = {"allow", "deny", "narrow", "widen"};
constexpr DWORD kBoxTextHigh = 255;
constexpr std::int32_t kLabelHeight = 16;
constexpr std::int32_t kBoxHeight = 20;
constexpr std::int32_t kRowPitch = 40;
constexpr std::int32_t kBoxInset = 80;     // the boxes are this much narrower than the view
constexpr std::int32_t kServerListTop = 120;
constexpr std::int32_t kServerListDepth = 55;
constexpr std::int32_t kAccessListTop = 175;
constexpr std::int32_t kAccessButtonTops[] = {5, 35, 65};
constexpr std::int32_t kButtonHeight = 24;
constexpr std::int32_t kButtonGap = 5;
constexpr std::int32_t kMinPopUpWidth = 300;

// The length is passed along with the characters, so the copy does not stop at a NUL inside the
// text.
std::string TextOf(const vdstr::TDStringA* value) {
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(value, chars, length);
  return std::string(chars ? chars : "", length);
}

void Assign(vdstr::TDStringA*& value, const std::string& text) {
  utilkit::DStrAssignChars(value, text.data(), DWORD(text.size()));
}

bool IsNone(const std::string& line) { return TrimText(line) == kNoneLine; }

// A copy of the selected line, empty when nothing is selected; the negative index of "no
// selection" never reaches Item.
std::string SelectedLine(vcont::CListBox* list) {
  const std::int32_t sel = list->GetSel();
  const vcont::TListItem* item = sel >= 0 ? list->Item(sel) : nullptr;
  return item ? item->Text : std::string();
}

// Does nothing while the list has no pane or no selection, so an edit made then changes no line.
void SetSelectedLine(vcont::CListBox* list, const std::string& text) {
  if (list->Pane && list->GetSel() >= 0) list->Pane->SetItemText(list->GetSel(), text.c_str());
}

// Loads the lines of a list text; "<none>" for none; line 1 selected.
void LoadLines(vcont::CListBox* list, const std::string& text) {
  list->DeleteAll();
  const std::string t = TrimText(text);
  // The split keeps a semicolon inside a literal with its line, and empty pieces are dropped:
  // "'a'; ; 'b;c'" loads the two lines 'a' and 'b;c'.
  if (!t.empty() && t != kNoneLine)
    for (const std::string& line : SplitOutsideLiterals(t, ';'))
      if (!line.empty()) list->AddString(line.c_str());
  if (list->Count() == 0) list->AddString(kNoneLine);
  list->SetSel(0);
}

std::string JoinLines(vcont::CListBox* list) {
  std::string out;
  for (std::int32_t i = 0; i < list->Count(); ++i) {
    const std::string line = TrimText(list->Item(i)->Text);
    if (line.empty() || line == kNoneLine) continue;
    if (!out.empty()) out += kListJoin;
    out += line;
  }
  return out;
}

// The three buttons: add, insert and remove a line; true when the list
// changed (the boxes then show the selected line).
bool ListCommand(vcont::CListBox* list, std::uint32_t command) {
  const std::int32_t count = list->Count();
  const std::int32_t sel = list->GetSel();
  switch (command) {
    case cmAddLine:
      // Refused while the last line is still the placeholder, so repeated clicks do not pile up
      // unfilled lines at the end.
      if (count > 0 && IsNone(list->Item(count - 1)->Text)) return false;
      list->SetSel(list->AddString(kNoneLine));
      return true;
    case cmInsertLine:
      if (sel < 0 || IsNone(SelectedLine(list))) return false;
      // GetSel counts from 0, while InsertString and DeleteIndex are given that index plus one;
      // the result is taken down by one again before it goes to SetSel.
      list->SetSel(list->InsertString(sel + 1, kNoneLine) - 1);
      return true;
    case cmRemoveLine:
      if (sel < 0) return false;
      list->DeleteIndex(sel + 1);
      if (list->Count() == 0) {
        list->AddString(kNoneLine);
        list->SetSel(0);
      } else {
        // Keeps the position where it can: removing index 0 of three lines selects the line that
        // moved up to 0, removing index 2 leaves two lines and selects min(2, 1) = 1.
        list->SetSel(std::min(sel, list->Count() - 1));
      }
      return true;
    default:
      return false;
  }
}

// Records a new view for EndAll and hands the same pointer back. The vector is the owner; members
// such as List or Address are just further pointers to the same views.
template <class T>
T* Own(std::vector<view::CView*>& own, T* v) {
  own.push_back(v);
  return v;
}

vcont::CStaticText* Label(std::vector<view::CView*>& own, view::CNodeView* into, const TRect& rect, const char* text) {
  auto* label = Own(own, new vcont::CStaticText);
  label->Init(rect, text);
  into->Register(label);
  return label;
}

// The receiver gets the box's notifications; without it, typing would not reach the view's
// ReceiveEvent and the line would not follow.
vcont::CEditBox* Box(std::vector<view::CView*>& own, view::CNodeView* into, const TRect& rect,
                     view::CEventHandler* receiver) {
  auto* box = Own(own, new vcont::CEditBox);
  box->Init(rect, kBoxTextHigh, "");
  box->Receiver = receiver;
  into->Register(box);
  return box;
}

// Taking tops as a reference to an array of three makes a list of another length fail to compile,
// which keeps it in step with the three commands and texts.
void Buttons(std::vector<view::CView*>& own, view::CNodeView* into, std::int32_t x,
             const std::int32_t (&tops)[3], view::CEventHandler* receiver) {
  const std::uint32_t commands[] = {cmAddLine, cmInsertLine, cmRemoveLine};
  const char* texts[] = {qk_sdi_::_Append, qk_sdi_::_Insert, qk_sdi_::_Remove};
  for (int i = 0; i < 3; ++i) {
    auto* button = Own(own, new vcont::CButton);
    button->Init(TRect{x, tops[i], kPopUpButtonWidth, kButtonHeight}, texts[i], commands[i]);
    button->Receiver = receiver;
    into->Register(button);
  }
}

void EndAll(std::vector<view::CView*>& own) {
  // Ends the views in the reverse of their creation order, each by Done before delete. Clearing
  // the vector afterwards makes a second call harmless.
  for (auto it = own.rbegin(); it != own.rend(); ++it) {
    (*it)->Done();
    delete *it;
  }
  own.clear();
}

}  // namespace

// --- The server list -----------------------------------------------------------------------------

CServerListEditView::~CServerListEditView() { EndAll(own_); }

// The height of rect is ignored: the view takes the fixed height its rows are laid out for.
void CServerListEditView::Init(const TRect& rect) {
  view::CView::Init(TRect{rect.x, rect.y, rect.w, kServerListHeight});
  // At a width of 300 the boxes are 220 wide and the buttons begin at 230, a gap of 10; below a
  // width of 150 the boxes stay at 70.
  const std::int32_t boxW = std::max<std::int32_t>(kPopUpButtonWidth, rect.w - kBoxInset);
  const char* labels[] = {qk_sdi_::_SAE_ServerName, qk_sdi_::_SAE_Module, qk_sdi_::_SAE_Section};
  vcont::CEditBox** boxes[] = {&Address, &Module, &Section};
  for (int i = 0; i < 3; ++i) {
    Label(own_, this, TRect{0, i * kRowPitch, boxW, kLabelHeight}, labels[i]);
    *boxes[i] = Box(own_, this, TRect{0, i * kRowPitch + kLabelHeight, boxW, kBoxHeight}, this);
  }
  Label(own_, this, TRect{0, kServerListTop - kLabelHeight, boxW, kLabelHeight}, qk_sdi_::_SAE_ServerList);
  List = Own(own_, new vcont::CListBox);
  List->Init(TRect{0, kServerListTop, boxW, kServerListDepth});
  List->Receiver = this;
  Register(List);
  // Gives the tops 16, 45 and 74: each button is 24 high with 5 between.
  const std::int32_t tops[3] = {kLabelHeight, kLabelHeight + kButtonHeight + kButtonGap,
                                kLabelHeight + 2 * (kButtonHeight + kButtonGap)};
  Buttons(own_, this, rect.w - kPopUpButtonWidth, tops, this);
  // Must follow the creation of the boxes and the list, as LineToBoxes writes to all three boxes
  // without a null check.
  LoadLines(List, "");
  LineToBoxes();
}

void CServerListEditView::SetText(const std::string& text) {
  LoadLines(List, text);
  LineToBoxes();
}

std::string CServerListEditView::GetText() { return JoinLines(List); }

// The line "'srv', 'io'" shows srv and io and empties the third box; the placeholder empties all
// three. A box with no matching part is cleared so that it does not keep the text of the line
// shown before.
void CServerListEditView::LineToBoxes() {
  const std::string line = SelectedLine(List);
  std::vector<std::string> parts;
  if (!IsNone(line)) parts = SplitOutsideLiterals(line, ',');
  vcont::CEditBox* boxes[] = {Address, Module, Section};
  for (std::size_t i = 0; i < 3; ++i) boxes[i]->SetText(i < parts.size() ? FromLiteral(parts[i]).c_str() : "");
}

// The boxes' texts srv, io and main become "'srv', 'io', 'main'". Making each a literal keeps a
// comma typed in a box from splitting the line when it is read again.
void CServerListEditView::BoxesToLine() {
  std::string line;
  for (vcont::CEditBox* box : {Address, Module, Section}) {
    if (!line.empty()) line += kPartJoin;
    line += ToLiteral(TrimText(box->Text()));
  }
  SetSelectedLine(List, line);
}

// Keeps boxes and selected line in step: a move in the list fills the boxes, typing rewrites the
// line. Handled events are stopped; the rest go on to the base class.
void CServerListEditView::ReceiveEvent(vcore::TEvent* event) {
  if (event && (event->Kind & vcore::evAnyCommand)) {
    if (event->Code == vcont::ncSelectionMoved && event->Data == List) {
      LineToBoxes();
      StopEvent(event);
      return;
    }
    if (event->Code == vcont::ncTextChanged && (event->Data == Address || event->Data == Module ||
                                                event->Data == Section)) {
      BoxesToLine();
      StopEvent(event);
      return;
    }
    // Comes after the two notifications. The boxes are refilled here because the command changes
    // which line is selected; a refused command falls through to the base class.
    if (ListCommand(List, event->Code)) {
      LineToBoxes();
      StopEvent(event);
      return;
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

CServerListPopUpBox::~CServerListPopUpBox() {
  // The edit view belongs to this box even after AddView has placed it in the pane, so it is ended
  // here; it is null if the pop-up views were not created.
  if (View) {
    View->Done();
    delete View;
    View = nullptr;
  }
}

void CServerListPopUpBox::CreatePopUpViews() {
  MinPopUpWidth = kMinPopUpWidth;
  View = new CServerListEditView;
  // The larger width wins: a cell 120 wide still gets a view of 300, a cell 400 wide one of 400.
  View->Init(TRect{0, 0, std::max(Rect.w, kMinPopUpWidth), kServerListHeight});
  AddView(0, "", 0, View);
}

// Without a view, value is left untouched rather than emptied.
void CServerListPopUpBox::GetPropertyString(vdstr::TDStringA*& value) {
  if (View) Assign(value, View->GetText());
}

void CServerListPopUpBox::SetPropertyString(const vdstr::TDStringA* value) {
  if (View) View->SetText(TextOf(value));
}

// --- The client access list --------------------------------------------------------------------

CClientAccessEditView::~CClientAccessEditView() { EndAll(own_); }

void CClientAccessEditView::Init(const TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame) {
  view::CView::Init(TRect{rect.x, rect.y, rect.w, kClientAccessHeight});
  const std::int32_t boxW = std::max<std::int32_t>(kPopUpButtonWidth, rect.w - kBoxInset);
  // y is the top of the current row, label first and control 16 below it; the four rows start at
  // 0, 40, 80 and 120, which leaves room for the list's label at 159.
  std::int32_t y = 0;
  Label(own_, this, TRect{0, y, boxW, kLabelHeight}, qk_sdi_::_AAE_Permission);
  Kind = Own(own_, new vcont::CComboBox);
  Kind->Init(TRect{0, y + kLabelHeight, boxW, kBoxHeight}, kAccessKindComboStyle);
  for (const char* k : kAccessKinds) Kind->AddString(k);
  Kind->Receiver = this;
  Register(Kind);
  y += kRowPitch;
  Label(own_, this, TRect{0, y, boxW, kLabelHeight}, qk_sdi_::_SAE_ServerName);
  Address = Box(own_, this, TRect{0, y + kLabelHeight, boxW, kBoxHeight}, this);
  y += kRowPitch;
  Label(own_, this, TRect{0, y, boxW, kLabelHeight}, qk_sdi_::_SAE_NoOfClients);
  Clients = Own(own_, new qk_sdiv::CExpressionBox);
  // Compiler and stack frame are handed through to the two expression controls and are not kept by
  // this view.
  Clients->Init(TRect{0, y + kLabelHeight, boxW, kBoxHeight}, 0, "", compiler, stackFrame, false);
  Clients->Receiver = this;
  Register(Clients);
  y += kRowPitch;
  Label(own_, this, TRect{0, y, boxW, kLabelHeight}, qk_sdi_::_AAE_AccessLevel);
  Levels = Own(own_, new qk_sdiv::CAccessPopUpBox);
  Levels->Init(TRect{0, y + kLabelHeight, boxW, kBoxHeight}, compiler, stackFrame);
  Levels->Receiver = this;
  Register(Levels);
  Label(own_, this, TRect{0, kAccessListTop - kLabelHeight, boxW, kLabelHeight}, qk_sdi_::_AAE_DefinedList);
  List = Own(own_, new vcont::CListBox);
  // The list fills what is left of the fixed height: 310 - 175 = 135.
  List->Init(TRect{0, kAccessListTop, boxW, kClientAccessHeight - kAccessListTop});
  List->Receiver = this;
  Register(List);
  Buttons(own_, this, rect.w - kPopUpButtonWidth, kAccessButtonTops, this);
  LoadLines(List, "");
  LineToControls();
}

void CClientAccessEditView::SetText(const std::string& text) {
  LoadLines(List, text);
  LineToControls();
}

std::string CClientAccessEditView::GetText() { return JoinLines(List); }

// The first piece is the kind by position; later ones are told apart by how they begin, so their
// order is free. "allow, 'srv', clients = 5, level = [1, 2]" gives allow, srv, 5 and "[1, 2]", as
// the comma inside the brackets does not split.
void CClientAccessEditView::LineToControls() {
  const std::string line = SelectedLine(List);
  std::string kind, address, clients, levels;
  if (!IsNone(line)) {
    const std::vector<std::string> parts = SplitOutsideLiterals(line, ',');
    if (!parts.empty()) kind = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) {
      const std::string& p = parts[i];
      if (!p.empty() && p.front() == '\'') {
        address = FromLiteral(p);
      } else if (p.rfind(kClientsWord, 0) == 0) {
        const std::size_t eq = p.find('=');
        clients = eq == std::string::npos ? std::string() : TrimText(p.substr(eq + 1));
      } else if (p.rfind(kLevelWord, 0) == 0) {
        // From the first "[" to the last "]", brackets included, so nested brackets stay whole.
        const std::size_t open = p.find('['), close = p.rfind(']');
        if (open != std::string::npos && close != std::string::npos && close > open)
          levels = p.substr(open, close - open + 1);
      }
    }
  }
  // The four controls are set on every call, with empty texts where the line has no such piece, so
  // nothing of the previous line remains.
  Kind->SetTextString(kind.c_str());
  Address->SetText(address.c_str());
  Clients->SetExpression(DWORD(clients.size()), clients.c_str());
  Levels->SetAccessString(DWORD(levels.size()), levels.c_str());
}

void CClientAccessEditView::ControlsToLine() {
  // Written first and without a keyword, because LineToControls reads piece 0 as the kind.
  std::string line = TrimText(Kind->GetText());
  const std::string address = TrimText(Address->Text());
  // Address, clients and level are left out when empty, with their comma: deny with just the
  // address srv gives "deny, 'srv'".
  if (!address.empty()) line += kPartJoin + ToLiteral(address);
  const std::string clients = Clients->Text();
  // The std::string around the first operand is needed: two character arrays cannot be joined with
  // +.
  if (!clients.empty()) line += std::string(kPartJoin) + kClientsWord + kEquals + clients;
  std::string levels = TrimText(Levels->GetTextString());
  if (!levels.empty()) line += std::string(kPartJoin) + kLevelWord + kEquals + levels;
  SetSelectedLine(List, line);
}

void CClientAccessEditView::ReceiveEvent(vcore::TEvent* event) {
  if (event && (event->Kind & vcore::evAnyCommand)) {
    if (event->Code == vcont::ncSelectionMoved && event->Data == List) {
      LineToControls();
      StopEvent(event);
      return;
    }
    // Accepts either notification from a sender other than the list, so a newly added control
    // rewrites the line without a change here. The list's own must stay out, or a move to another
    // line would overwrite that line with the old values.
    if ((event->Code == vcont::ncTextChanged || event->Code == vcont::ncSelectionMoved) && event->Data != List &&
        event->Data != nullptr) {
      ControlsToLine();
      StopEvent(event);
      return;
    }
    if (ListCommand(List, event->Code)) {
      LineToControls();
      StopEvent(event);
      return;
    }
  }
  view::CDBNodeView::ReceiveEvent(event);
}

void CClientAccessPopUpBox::Init(const TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame) {
  // Stored before the base Init, so they are in place whenever CreatePopUpViews hands them to the
  // edit view.
  Compiler = compiler;
  StackFrame = stackFrame;
  qk_sdiv::CPropertyPopUpBox::Init(rect, 0, "", false);
}

CClientAccessPopUpBox::~CClientAccessPopUpBox() {
  // Just the view is ended; Compiler and StackFrame are borrowed and stay with the caller.
  if (View) {
    View->Done();
    delete View;
    View = nullptr;
  }
}

void CClientAccessPopUpBox::CreatePopUpViews() {
  MinPopUpWidth = kMinPopUpWidth;
  View = new CClientAccessEditView;
  View->Init(TRect{0, 0, std::max(Rect.w, kMinPopUpWidth), kClientAccessHeight}, Compiler, StackFrame);
  AddView(0, "", 0, View);
}

void CClientAccessPopUpBox::GetPropertyString(vdstr::TDStringA*& value) {
  if (View) Assign(value, View->GetText());
}

// Loading a text selects its first line and fills the controls from it; before CreatePopUpViews
// has run, the value is ignored.
void CClientAccessPopUpBox::SetPropertyString(const vdstr::TDStringA* value) {
  if (View) View->SetText(TextOf(value));
}

}  // namespace qk_desc
