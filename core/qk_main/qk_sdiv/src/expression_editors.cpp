// The timer view, the access-levels pop-up and the data element pop-up
// (qk_sdiv/expression_editors.h).
#include "qk_sdiv/expression_editors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/source_buffer.h"
#include "qk_iex/editor.h"
#include "qk_keyw/keywords.h"
#include "qk_msg_/texts.h"
#include "qk_sdi_/sdi_.h"
#include "qk_tool/element_lists.h"
#include "qk_vinst/builtin.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/timer_info.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vtape.h"

namespace qk_sdiv {

namespace {

constexpr char kAnyName[] = "*";
// Written with a blank, but read back by searching for the comma alone and trimming, so "T1, 5"
// and "T1,5" split alike.
constexpr char kTimerSeparator[] = ", ";
constexpr char kRangeSeparator[] = "..";
constexpr char kListSeparator[] = ", ";
constexpr char kItemSeparator = ',';
constexpr char kListOpen = '[';
constexpr char kListClose = ']';
constexpr char kCaseSeparator = '.';
constexpr char kIndexOpen = '[';
constexpr char kIndexClose = ']';
constexpr char kNoneOpen = '<';
constexpr char kNoneClose = '>';
// The longest text of a timer string and of an access string.
constexpr DWORD kTimerTextHigh = 255;
// Like the other "High" values this is a last index or longest length; a character buffer needs
// one more place for the end mark.
constexpr DWORD kAccessStringHigh = 2047;
// A level: unsigned 32 bits; the lowest value a level text may give (a
// negative level wraps as a 32-bit conversion does).
constexpr double kLowestLevel = -2147483648.0;
constexpr double kHighestLevel = 4294967295.0;
// These two bounds stand in for an empty From or To, leaving that side of the range open.
constexpr std::uint32_t kNoLowerLevel = 0;
constexpr std::uint32_t kNoUpperLevel = 0xFFFFFFFF;
// The access-levels view: its height, the room of the buttons, their width
// and how far above the boxes they stand.
constexpr std::int32_t kAccessViewHeight = 150;
constexpr std::int32_t kAccessBoxRoom = 80;
constexpr std::int32_t kAccessButtonWidth = 70;
constexpr std::int32_t kAccessButtonRise = 2;
constexpr DWORD cmAppendRange = 1020;
constexpr DWORD cmRemoveRange = 1022;
// The pop-up's minimum sizes.
constexpr std::int32_t kAccessPopUpWidth = 150;
constexpr std::int32_t kAccessPaneWidth = 200;
constexpr std::int32_t kAccessPaneHeight = 150;
// The data element pop-up's view and its parts.
constexpr std::int32_t kElementViewSide = 150;
constexpr std::int32_t kElementListHeight = 110;
constexpr std::int32_t kIndexLabelY = 115;
constexpr std::int32_t kIndexBoxY = 130;
// In a filled list entry 1 is the "none" entry, entry 2 a disabled blank and the elements begin at
// 3. Init of the data element pop-up must keep this order.
constexpr std::int32_t kFirstElementEntry = 3;
// The access check's text end, type and the type of "any".
constexpr char kTextEnd[] = ";;";
constexpr DWORD kLevelType = qk_def::vtLongReal;
constexpr DWORD kAnyType = qk_def::vtUnknown;
constexpr std::uint32_t kEvaluateFailed = qk_def::vtNotAValue;
// Array data elements.
constexpr DWORD kArrayKind = qk_expr::dkArray;

std::string Cut(DWORD high, const char* text) {
  return text ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

void Put(DWORD high, char* buffer, const std::string& text) {
  if (buffer != nullptr) rtbase::StrAssign(high, buffer, DWORD(text.size()), text.c_str());
}

std::string TextOf(const vdstr::TDStringA* value) {
  const char* chars = nullptr;
  qk::DWORD length = 0;
  utilkit::DStrGet(value, chars, length);
  return std::string(chars ? chars : "", length);
}

void SetDString(vdstr::TDStringA*& value, const std::string& text) {
  utilkit::DStrAssignChars(value, text.data(), qk::DWORD(text.size()));
}

// The entry of a list with the text (from 1), 0 when none.
std::int32_t FindEntry(const vcont::CComboBox* box, const std::string& text, std::int32_t from = kFirstEntry) {
  // Entries count from 1, so Count() is itself a valid index. The comparison is exact, including
  // upper and lower case.
  for (std::int32_t i = from; i <= box->Count(); ++i)
    if (box->GetString(i) == text) return i;
  return 0;
}
std::int32_t FindEntry(const vcont::CListBox* box, const std::string& text, std::int32_t from = kFirstEntry) {
  for (std::int32_t i = from; i <= box->Count(); ++i)
    if (box->GetString(i) == text) return i;
  return 0;
}

std::int32_t LineHeight() { return qk_iex::EditLineHeight(); }
std::int32_t LabelHeight() { return vgr::GetTextD(vgr::DefaultFont()); }

// The label is owned by the list "own" and registered in "owner"; the returned pointer is only for
// access. ForgetAll undoes both.
vcont::CStaticText* Label(std::vector<std::unique_ptr<view::CView>>& own, view::CNodeView* owner,
                          const TRect& rect, const char* text) {
  auto* l = new vcont::CStaticText;
  l->Init(rect, text);
  own.emplace_back(l);
  owner->Register(l);
  return l;
}

// Takes each view out of its actual owner before destroying it. Clearing the list first would
// leave the owner with pointers to deleted children.
void ForgetAll(view::CNodeView* owner, std::vector<std::unique_ptr<view::CView>>& own) {
  for (auto& v : own)
    if (v->Owner != nullptr) v->Owner->Forget(v.get());
  (void)owner;
  own.clear();
}

}  // namespace

// --- CTimerView ----------------------------------------------------------------------------------

CTimerView::~CTimerView() { ForgetAll(this, own_); }

// Stacks the optional labels and the two boxes from the top. The height of the given rectangle is
// not used; the final size comes from the children.
void CTimerView::Init(const TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame,
                      bool withLabels) {
  CView::Init(rect);
  Compiler = compiler;
  std::int32_t y = 0;
  if (withLabels) {
    Label(own_, this, TRect{0, y, rect.w, LabelHeight()}, qk_sdi_::_TimeStep);
    y += LabelHeight();
  }
  const auto combo = [&](std::int32_t at) {
    // The box belongs to own_, while TimerBox and OffsetBox are plain pointers to it, valid until
    // ForgetAll runs.
    auto* box = new vcont::CComboBox;
    box->Init(TRect{0, at, rect.w, LineHeight()}, kTimerComboStyle, kTimerComboRows);
    box->Resize = view::rsRight;
    box->Receiver = this;
    own_.emplace_back(box);
    Register(box);
    return box;
  };
  TimerBox = combo(y);
  y += TimerBox->Rect.h + kTimerGap;
  if (withLabels) {
    Label(own_, this, TRect{0, y, rect.w, LabelHeight()}, qk_msg_::_Offset);
    y += LabelHeight();
  }
  OffsetBox = combo(y);
  // The view is the union of its children.
  std::int32_t right = 0, bottom = 0;
  // The farthest right and bottom edges win: a box at y = 40 with height 20 gives a bottom of 60.
  for (view::CView* v : Children()) {
    right = std::max(right, v->Rect.x + v->Rect.w);
    bottom = std::max(bottom, v->Rect.y + v->Rect.h);
  }
  NewRect(TRect{rect.x, rect.y, right, bottom});
  // Both boxes must exist by now, since UpdateTimers reads and refills them. The empty string then
  // selects "none" in both.
  UpdateTimers(compiler, stackFrame);
  SetTimerString(0, "");
}

// Expects the bare name: a selector's case must be cut off before the call, as SetOffsetBox does.
// Without a compiler, or for an empty name, the answer is false.
bool CTimerView::NamesTimerInstrument(const std::string& name) {
  qk_vinst::CInstrument* found = nullptr;
  return Compiler != nullptr && !name.empty() &&
         Compiler->TimerTree.SearchIdInstrument(DWORD(name.size()), name.c_str(), found) && found != nullptr;
}

std::string CTimerView::TimerString() {
  char text[kTimerTextHigh + 1] = "";
  GetTimerString(kTimerTextHigh, text);
  return text;
}

// Rebuilds both lists from the compiler's timer tree and the numeric constants, keeping what the
// user had entered. With a null compiler only the fixed entries remain.
void CTimerView::UpdateTimers(qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame) {
  Compiler = compiler;
  // The shown texts stay as they were typed.
  std::string saved = TrimText(TimerBox->GetText());
  const std::string offset = TrimText(OffsetBox->GetText());
  // The two texts are joined in the form SetTimerString splits: "T1" and "5" become "T1, 5". They
  // must be read before the lists are deleted.
  if (!offset.empty()) saved += kTimerSeparator + offset;
  TimerBox->DeleteList();
  OffsetBox->DeleteList();
  if (compiler != nullptr) {
    vtree::CAVLTreeElem* e = nullptr;
    for (bool more = compiler->TimerTree.GetFirst(e); more && e != nullptr; more = compiler->TimerTree.GetNext(e, e)) {
      qk_vinst::CInstrument* i = static_cast<qk_comp::CInstrumentIdTreeElem*>(e)->Instrument;
      // Entries without an instrument, and instruments flagged as excluded, are not offered.
      if (i == nullptr || (i->StateFlags & kExcludedFromChoice)) continue;
      const std::string name = i->Name.Text;
      if (auto* selector = dynamic_cast<qk_vinst::CSelector*>(i)) {
        // A selector is offered through its cases, not by itself: Sel with the cases A and B gives
        // "Sel.A" and "Sel.B". One without cases adds nothing.
        for (vlist::CListElem* c = selector->Cases.first; c != nullptr; c = c->next)
          TimerBox->AddString((name + kCaseSeparator + static_cast<qk_vinst::CLastListElem*>(c)->Name).c_str(),
                              qk_bmp::sicSelector);
      } else if (dynamic_cast<qk_vinst::CIterator*>(i) != nullptr) {
        TimerBox->AddString(name.c_str(), qk_bmp::sicIterator);
      } else if (dynamic_cast<qk_vinst::CSequencer*>(i) != nullptr) {
        TimerBox->AddString(name.c_str(), qk_bmp::sicSequencer);
      }
    }
    for (vcont::CComboBox* box : {TimerBox, OffsetBox})
      qk_tool::AddConstToComboBox(box, kNumericTypes, DWORD(sizeof kAnyName - 1), kAnyName, false, compiler,
                                  stackFrame);
  }
  TimerBox->SetAddMethod(vcont::amAppend);
  OffsetBox->SetAddMethod(vcont::amAppend);
  // Each insertion goes to the first place, so the last one ends on top: "none", then infinite,
  // then the timers. "None" has to be first, because kFirstEntry is selected for it elsewhere.
  TimerBox->InsertString(kFirstEntry, qk_keyw::kwINFINITE, qk_bmp::sicInfinite);
  TimerBox->InsertString(kFirstEntry, qk_msg_::_NONE);
  OffsetBox->InsertString(kFirstEntry, qk_msg_::_NONE);
  TimerBox->ListUpdated();
  OffsetBox->ListUpdated();
  // Splits the saved text again and selects its entries in the new lists; a text no longer listed
  // stays visible.
  SetTimerString(DWORD(saved.size()), saved.c_str());
}

// Splits at the first comma only: " T1 , 5 " gives the timer "T1" and the offset "5", and any
// further commas stay in the offset. An empty timer sets both boxes to "none", even if an offset
// follows the comma.
void CTimerView::SetTimerString(DWORD textHigh, const char* text) {
  const std::string all = TrimText(Cut(textHigh, text));
  const std::size_t comma = all.find(kItemSeparator);
  const std::string timer = TrimText(all.substr(0, comma));
  const std::string offset = comma == std::string::npos ? std::string() : TrimText(all.substr(comma + 1));
  if (timer.empty()) {
    TimerBox->SetSelIndex(kFirstEntry);
    TimerBox->SetTextString(qk_msg_::_NONE);
    OffsetBox->SetSelIndex(kFirstEntry);
    OffsetBox->SetTextString(qk_msg_::_NONE);
  } else {
    TimerBox->SetTextString(timer.c_str());
    // A text found in the list also moves the selection; one that is not, such as a typed number,
    // is only shown.
    if (const std::int32_t i = FindEntry(TimerBox, timer)) TimerBox->SetSelIndex(i);
    OffsetBox->SetTextString(offset.c_str());
    if (const std::int32_t i = FindEntry(OffsetBox, offset)) OffsetBox->SetSelIndex(i);
  }
  SetOffsetBox();
}

// An offset is kept only beside a timer that is neither "none" nor a timer instrument; otherwise
// the box goes back to "none". Without a compiler the instruments cannot be looked up and the box
// is left alone.
void CTimerView::SetOffsetBox() {
  if (Compiler == nullptr) return;
  const std::string timer = TrimText(TimerBox->GetText());
  // The case is cut off before the lookup, "Sel.A" becoming "Sel". A name without a dot is used
  // whole, since substr accepts npos as its length.
  if (timer == qk_msg_::_NONE || NamesTimerInstrument(timer.substr(0, timer.find(kCaseSeparator)))) {
    OffsetBox->SetSelIndex(kFirstEntry);
    OffsetBox->SetTextString(qk_msg_::_NONE);
    OffsetBox->DisplayUpdate();
  }
}

void CTimerView::GetTimerString(DWORD textHigh, char* text) {
  // Settles the offset first, so an offset left over from an earlier timer does not get into the
  // result.
  SetOffsetBox();
  const std::string timer = TrimText(TimerBox->GetText());
  std::string out;
  bool number = false;
  // Called only for its flag, which tells whether the text is a number; the converted value is
  // dropped.
  if (!timer.empty()) rtbase::StrToReal(DWORD(timer.size()), timer.c_str(), number);
  // A timer counts if it is a number or stands in the list; otherwise the result is empty. With
  // "2.5" and the offset "1" kept, it is "2.5, 1"; with the offset at "none" it is "2.5".
  if (timer != qk_msg_::_NONE && !timer.empty() && (number || FindEntry(TimerBox, timer) != 0)) {
    out = timer;
    const std::string offset = TrimText(OffsetBox->GetText());
    if (!offset.empty() && offset != qk_msg_::_NONE) out += kTimerSeparator + offset;
  }
  Put(textHigh, text, out);
}

// Goes through the text form, so the boxes are filled by the same path as in SetTimerString.
void CTimerView::SetTimerInfo(qk_vinst::CTimerInfo& timerInfo) {
  char text[kTimerTextHigh + 1] = "";
  timerInfo.ToString(kTimerTextHigh, text, Compiler, false);
  SetTimerString(kTimerTextHigh, text);
}

void CTimerView::GetTimerInfo(qk_vinst::CTimerInfo& timerInfo) {
  // The caller's Offset is saved before FromString and put back after it, so the offset typed in
  // the box does not replace that member.
  const qk::INT divider = timerInfo.Offset;
  const std::string text = TimerString();
  char err[qk_vinst::kTimerItemHigh + 1] = "";
  timerInfo.FromString(qk_vinst::kTimerItemHigh, err, text.c_str(), Compiler);
  timerInfo.Offset = divider;
}

// Tidies a box after typing: an emptied box returns to "none", another text is shown trimmed, and
// its entry is selected if there is one.
void CTimerView::SettleBox(vcont::CComboBox* box) {
  const std::string t = TrimText(box->GetText());
  if (t.empty()) {
    box->SetSelIndex(kFirstEntry);
    box->SetTextString(qk_msg_::_NONE);
  } else {
    box->SetTextString(t.c_str());
    if (const std::int32_t i = FindEntry(box, t)) box->SetSelIndex(i);
  }
}

void CTimerView::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) && event->Code == vcont::ncTextChanged) {
    for (vcont::CComboBox* box : {TimerBox, OffsetBox}) {
      // The notification may name the combo box or the edit line inside it; both count as the same
      // source.
      if (box == nullptr || (event->Data != box && event->Data != box->Edit)) continue;
      SettleBox(box);
      // A new timer can make the offset meaningless, so the offset box is settled too. A change of
      // the offset has no such effect on the timer.
      if (box == TimerBox) SetOffsetBox();
      StopEvent(event);
      return;
    }
  }
  CDBNodeView::ReceiveEvent(event);
}

// --- CAccessLevelsView -----------------------------------------------------------------------------

CAccessLevelsView::~CAccessLevelsView() {
  // hooked_ is cleared by Done, so the hook is released here only if Done has not already done it.
  // A hook left behind would point at a destroyed view.
  if (hooked_) view::ForgetEventHook(this);
  ForgetAll(this, own_);
}

void CAccessLevelsView::Init(const TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame) {
  // The height is fixed; the rectangle's own is ignored, and the pop-up box passes 0 for it.
  CView::Init(TRect{rect.x, rect.y, rect.w, kAccessViewHeight});
  Compiler = compiler;
  StackFrame = stackFrame;
  const std::int32_t w = Rect.w;
  std::int32_t y = 0;
  // Captures y by reference, so each call places its label and box below the previous ones. With w
  // = 150 the box is 70 wide, and the button beside it runs from 80 to 150, leaving a gap of 10.
  const auto box = [&](const char* label) {
    Label(own_, this, TRect{0, y, w - kAccessBoxRoom, LabelHeight()}, label);
    y += LabelHeight();
    auto* b = new CExpressionBox;
    b->Init(TRect{0, y, w - kAccessBoxRoom, LineHeight()}, 0, "", compiler, stackFrame, false);
    b->Resize = view::rsRight;
    b->Receiver = this;
    own_.emplace_back(b);
    Register(b);
    y += b->Rect.h + kTimerGap;
    return b;
  };
  const auto button = [&](CExpressionBox* beside, const char* text, DWORD command) {
    auto* b = new vcont::CButton;
    // Stands 2 above and 2 below its box: beside a box at y = 15 and 18 high, the button is at 13
    // and 22 high.
    b->Init(TRect{w - kAccessButtonWidth, beside->Rect.y - kAccessButtonRise, kAccessButtonWidth,
                  beside->Rect.h + 2 * kAccessButtonRise},
            text, command);
    b->Receiver = this;
    own_.emplace_back(b);
    Register(b);
    return b;
  };
  From = box(qk_sdi_::_FromAccessLevel);
  To = box(qk_sdi_::_ToAccessLevel);
  AppendButton = button(From, qk_sdi_::_Append, cmAppendRange);
  RemoveButton = button(To, qk_sdi_::_Remove, cmRemoveRange);
  Label(own_, this, TRect{0, y, w, LabelHeight()}, qk_sdi_::_AccessLevelList);
  y += LabelHeight();
  List = new vcont::CListBox;
  // The list takes the height that is left, never less than 0.
  List->Init(TRect{0, y, w, std::max(0, Rect.h - y)});
  List->Resize = view::rsFill;
  List->Receiver = this;
  own_.emplace_back(List);
  Register(List);
  // Enter in the pop-up checks the range before the pane takes it.
  view::RegisterEventHook(this, vcore::evKeyDown);
  hooked_ = true;
  // Leaves one "none" entry selected, so Shown names an existing entry from the start.
  LoadAccessString("");
}

void CAccessLevelsView::Done() {
  if (hooked_) view::ForgetEventHook(this);
  hooked_ = false;
  CDBNodeView::Done();
}

// Fills the two fields from an entry and records it in Shown, which tells StoreEntry where to
// write. "5..10" gives From "5" and To "10"; "5" gives From alone; "none" clears both.
void CAccessLevelsView::LoadEntry(std::int32_t index) {
  Shown = index;
  const std::string text = TrimText(List->GetString(index));
  const std::size_t dots = text.find(kRangeSeparator);
  if (text == qk_msg_::_NONE || text.empty()) {
    From->SetExpression(0, "");
    To->SetExpression(0, "");
  } else if (dots == std::string::npos) {
    From->SetExpression(DWORD(text.size()), text.c_str());
    To->SetExpression(0, "");
  } else {
    const std::string from = TrimText(text.substr(0, dots));
    const std::string to = TrimText(text.substr(dots + std::strlen(kRangeSeparator)));
    From->SetExpression(DWORD(from.size()), from.c_str());
    To->SetExpression(DWORD(to.size()), to.c_str());
  }
}

// The reverse of LoadEntry: writes the fields back to the entry in Shown. It has to run before
// Shown changes or the list is read, or the last typing is lost. A Shown outside the list is
// ignored.
void CAccessLevelsView::StoreEntry() {
  if (Shown < kFirstEntry || Shown > List->Count()) return;
  const std::string from = From->Text(), to = To->Text();
  // An entry without a From shows as "<none>", as it loads.
  std::string entry = from.empty() ? std::string(qk_msg_::_NONE) : from;
  // A To is written only behind a From; without one the entry becomes "none" and the To is
  // dropped.
  if (!from.empty() && !to.empty()) entry += kRangeSeparator + to;
  // The pane counts from 0 and the list from 1, so entry 3 is item 2.
  List->Pane->SetItemText(Shown - 1, entry.c_str());
}

// Replaces the whole list. "[1..3, 7]" gives the entries "1..3" and "7"; each bracket is optional
// and removed by itself.
void CAccessLevelsView::LoadAccessString(const std::string& source) {
  List->DeleteAll();
  std::string text = TrimText(source);
  if (!text.empty() && text.front() == kListOpen) text.erase(0, 1);
  if (!text.empty() && text.back() == kListClose) text.pop_back();
  std::size_t start = 0;
  // A blank source skips the loop. The "<=" lets start stand just past the end after a final
  // comma, where the item is empty and ends the loop.
  while (!TrimText(source).empty() && start <= text.size()) {
    const std::size_t comma = text.find(kItemSeparator, start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Empty and blank items differ: "1,,2" stops after "1", while "1, ,2" skips the blank item and
    // still reads "2".
    if (item.empty()) break;  // the list ends at the first empty item
    const std::string trimmed = TrimText(item);
    if (!trimmed.empty()) List->AddString(trimmed.c_str());
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The list is not left empty, since selecting and loading the first entry need one.
  if (List->Count() == 0) List->AddString(qk_msg_::_NONE);
  List->SetSelIndex(kFirstEntry);
  LoadEntry(kFirstEntry);
}

// Stores the fields first, then joins the entries, leaving out "none". "1..3" and "7" give "[1..3,
// 7]"; with nothing to join the result is empty, without brackets.
std::string CAccessLevelsView::AccessString() {
  StoreEntry();
  std::string out;
  for (std::int32_t i = kFirstEntry; i <= List->Count(); ++i) {
    const std::string t = TrimText(List->GetString(i));
    if (t.empty() || t == qk_msg_::_NONE) continue;
    if (!out.empty()) out += kListSeparator;
    out += t;
  }
  return out.empty() ? out : kListOpen + out + kListClose;
}

// Compiles the text as an expression and evaluates it to a 32-bit level. On failure it returns
// false with a message and leaves level unchanged. Without a compiler it returns true, also with
// level unchanged, so the caller must have set a default.
bool CAccessLevelsView::ConstantLevel(const std::string& text, std::uint32_t& level, std::string& message) {
  message.clear();
  if (Compiler == nullptr) return true;  // the value is not taken
  qk_comp::CCompiler& compiler = *Compiler;
  // The added semicolons give the reader a definite end: for "5" it sees "5;;", and after the
  // expression the next token must be a semicolon. Anything else left over, as in "5 6", is
  // refused.
  std::string source = text + kTextEnd;
  qk_comp::CLinkBuffer own;
  // The compiler's own link buffer is used if it has one of this type, otherwise the local one.
  qk_comp::CLinkBuffer* buffer = &own;
  qk_expr::CSourceTextBuffer* shared = nullptr;
  if (compiler.GetSourceBuffer(qk_expr::kLinkBufferId, shared))
    if (auto* link = dynamic_cast<qk_comp::CLinkBuffer*>(shared)) buffer = link;
  buffer->Init(source.data(), DWORD(source.size()));
  const DWORD status = compiler.StartCompileText(buffer, false, nullptr);
  // A failed start returns before a frame is pushed. From here down there is no further return
  // until the end, so that the tree is freed, the frame popped and StopCompileText called on each
  // path. Keep it so when adding checks.
  if (status != 0) {
    message = qk_err_::_Expression_expected;
    return false;
  }
  // The frame's names are visible while the text is read.
  bool pushed = false;
  if (StackFrame != nullptr) {
    bool held = false;
    // Looks through the whole stack, as the frame may already be there below the top; it is then
    // not pushed again.
    for (vlist::CListElem* f = compiler.Stack.first; f != nullptr; f = f->next) held = held || f == StackFrame;
    if (!held) {
      compiler.PushStackFrame(StackFrame, false);
      // Remembered only if the frame really reached the top, so the pop at the end removes this
      // frame and no other.
      pushed = compiler.TopFrame() == StackFrame;
    }
  }
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  // Read as any type: a text of another type is told as such.
  qk_expr::TExprTreeRecord* tree = compiler.ReadExpression(qk_vinst::kErrorTextHigh, err, kAnyType);
  bool ok = false;
  if (tree == nullptr) {
    message = qk_err_::_Expression_expected;
  } else {
    vtape::TToken token;
    err[0] = '\0';
    if (!compiler.ReadToken(qk_vinst::kErrorTextHigh, err, token, false) || token.Kind != vtape::tkSemicolon) {
      // The checks run in a fixed order: end of text, type, constancy, and only then the
      // evaluation, which gets null for its last two arguments. The first failure decides the
      // message.
      message = qk_err_::_Expression_expected;
    } else if (compiler.GetExpressionType(tree) != kLevelType) {
      message = qk_err_::_Type_mismatch;
    } else if (!compiler.IsConstantExpression(tree)) {
      message = qk_err_::_Expected_constant_expression;
    } else {
      qk_def::TValue value{};
      compiler.EvaluateExpression(tree, kLevelType, value, nullptr, nullptr);
      if (value.Type == kEvaluateFailed || value.Type != kLevelType) {
        message = qk_err_::_Expected_constant_expression;
      } else if (!std::isfinite(value.LongReal) || value.LongReal < kLowestLevel || value.LongReal > kHighestLevel) {
        // No 32-bit level holds it: refused rather than converted.
        message = qk_sdi_::_InvalidAccessLevelRange;
      } else {
        // The fraction is cut, so 7.9 gives 7. A negative value goes through the signed type, as
        // C++ does not define converting a negative double straight to unsigned: -1 becomes
        // 4294967295. The range test above keeps both conversions defined.
        const double t = std::trunc(value.LongReal);
        level = t < 0 ? std::uint32_t(std::int32_t(t)) : std::uint32_t(t);
        ok = true;
      }
      // Releases the value once it has been read, also when it was refused.
      qk_def::DoneValue(&value);
    }
    compiler.FreeExpression(tree);
  }
  if (pushed) compiler.PopStackFrame();
  compiler.StopCompileText();
  return ok;
}

// Checks the fields, not the list, and shows the message box itself, so callers only act on the
// result. LastError holds the message of the last check, empty after success.
bool CAccessLevelsView::Validate() {
  LastError.clear();
  const std::string from = From->Text(), to = To->Text();
  // An empty field keeps its default: From "5" with an empty To is checked as 5 to 4294967295 and
  // passes.
  std::uint32_t lo = kNoLowerLevel, hi = kNoUpperLevel;
  std::string message;
  std::string line1;
  // To is evaluated only if From was accepted, so one error is told at a time. From "10" with To
  // "3" passes both readings but fails the order test and shows "10..3". Levels are compared
  // unsigned, so From "-1" with To "5" fails too.
  if (!from.empty() && !ConstantLevel(from, lo, message)) line1 = from;
  else if (!to.empty() && !ConstantLevel(to, hi, message)) line1 = to;
  else if (lo > hi) {
    message = qk_sdi_::_InvalidAccessLevelRange;
    line1 = from + kRangeSeparator + to;
  }
  // The message doubles as the result: it stays empty only if no check failed.
  if (message.empty()) return true;
  LastError = message;
  vdlg::DoMessageBox(this, qk_sdi_::_Error, line1.c_str(), message.c_str(), nullptr, vdlg::mbOK, vdlg::miExclamation);
  return false;
}

void CAccessLevelsView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  // Hooked events come here ahead of their normal delivery, so this branch returns without the
  // base class; the event itself goes on unless stopped.
  if (view::HookedEvent()) {
    // Enter confirms the pane the view stands in: not while the range is
    // invalid.
    if (IsShown() && dynamic_cast<CPropertyPane*>(Owner) != nullptr && event->Kind == vcore::evKeyDown && vcore::KeyVirtual(event->Code) == vcore::VK_RETURN &&
        (event->Code & (vcore::kcCtrl | vcore::kcAlt)) == 0) {
      StoreEntry();
      // Stopping the event keeps Enter from the pane, which would otherwise confirm an invalid
      // range.
      if (!Validate()) StopEvent(event);
    }
    return;
  }
  if (event->Kind & vcore::evAnyCommand) {
    const std::uint32_t code = event->Code;
    if (code == vcont::ncTextChanged && (event->Data == From || event->Data == To)) {
      StopEvent(event);
      // Typing is written to the list at once but not checked, since a half-typed range would
      // fail. The check waits for append, a change of selection or the confirmation.
      StoreEntry();
      return;
    }
    if (code == cmAppendRange) {
      StopEvent(event);
      StoreEntry();
      if (!Validate()) return;
      // A new "none" entry is added only if the last entry is not one already, so repeated clicks
      // do not pile up blanks.
      if (TrimText(List->GetString(List->Count())) != qk_msg_::_NONE) {
        List->AddString(qk_msg_::_NONE);
        List->SetSelIndex(List->Count());
        LoadEntry(List->Count());
      }
      return;
    }
    if (code == cmRemoveRange) {
      StopEvent(event);
      // The fields are not stored first, as they belong to the entry being removed.
      const std::int32_t at = Shown;
      List->DeleteIndex(at);
      if (List->Count() == 0) List->AddString(qk_msg_::_NONE);
      // The selection stays at the same place, or moves to the new last entry: removing 3 of 3
      // gives min(3, 2) = 2, removing 1 of 3 gives 1.
      const std::int32_t next = std::min(std::max(at, kFirstEntry), List->Count());
      List->SetSelIndex(next);
      LoadEntry(next);
      return;
    }
    if (code == vcont::ncSelectionMoved && event->Data == List) {
      StopEvent(event);
      const std::int32_t chosen = List->GetSelIndex();
      // Nothing to do if the entry is already loaded, as when the selection is set back to Shown
      // below.
      if (chosen == Shown) return;
      StoreEntry();
      // Shown still names the old entry here, so the old range is stored and checked before the
      // new one loads. If it is invalid, the selection goes back and the fields keep their text
      // for correction.
      if (Validate()) LoadEntry(chosen);
      else List->SetSelIndex(Shown);
      return;
    }
    if (code == cmPopUpOK) {
      StoreEntry();
      // Only a refused range stops the command; a valid one runs on to the base class at the end,
      // which must see it.
      if (!Validate()) {
        StopEvent(event);
        return;
      }
    }
  }
  CDBNodeView::ReceiveEvent(event);
}

// --- CAccessPopUpBox -------------------------------------------------------------------------------

CAccessPopUpBox::~CAccessPopUpBox() {
  // The view is deleted here although it is registered elsewhere, so its owner must forget it
  // first.
  if (View != nullptr && View->Owner != nullptr) View->Owner->Forget(View);
  delete View;
  View = nullptr;
}

void CAccessPopUpBox::Init(const TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame) {
  // Set before the base Init, because CreatePopUpViews passes both on to the view.
  Compiler = compiler;
  StackFrame = stackFrame;
  CPropertyPopUpBox::Init(rect, 0, "", true);
}

void CAccessPopUpBox::CreatePopUpViews() {
  // The view is built once; a second call keeps the existing one and its contents.
  if (View != nullptr) return;
  View = new CAccessLevelsView;
  View->Init(TRect{0, 0, Rect.w, 0}, Compiler, StackFrame);
  AddView(0, "", 0, View);
  MinPopUpWidth = kAccessPopUpWidth;
  if (Pane != nullptr) Pane->SetMinSize(kAccessPaneWidth, kAccessPaneHeight);
}

// Reads the list through AccessString, which also stores pending typing. The result is limited to
// kAccessStringHigh characters, the same limit as on the way in; without a view it is empty.
void CAccessPopUpBox::GetPropertyString(vdstr::TDStringA*& value) {
  std::string text = View != nullptr ? View->AccessString() : std::string();
  if (text.size() > kAccessStringHigh) text.resize(kAccessStringHigh);
  SetDString(value, text);
}

void CAccessPopUpBox::SetPropertyString(const vdstr::TDStringA* value) {
  if (View == nullptr) return;
  std::string text = TextOf(value);
  if (text.size() > kAccessStringHigh) text.resize(kAccessStringHigh);
  View->LoadAccessString(text);
}

// Works on the text shown in the closed box; the list in the pop-up is filled separately by
// SetPropertyString.
void CAccessPopUpBox::SetAccessString(DWORD textHigh, const char* text) {
  SetTextString(Cut(textHigh, text).c_str());
  DisplayUpdate();
}

bool CAccessPopUpBox::GetAccessString(DWORD textHigh, char* text) {
  Put(textHigh, text, GetTextString());
  return true;
}

// --- CDataElementPopUpBox --------------------------------------------------------------------------

CDataElementPopUpBox::~CDataElementPopUpBox() {
  // The order matters: the children leave popUp_ and are destroyed, then popUp_ leaves its owner,
  // and only then is it freed.
  ForgetAll(popUp_.get(), own_);
  if (popUp_ != nullptr && popUp_->Owner != nullptr) popUp_->Owner->Forget(popUp_.get());
  popUp_.reset();
}

void CDataElementPopUpBox::Init(const TRect& rect, DWORD titleHigh, const char* title, DWORD noneLabelHigh,
                                const char* noneLabel, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame,
                                DWORD typeMask, DWORD filter1, DWORD filter2, DWORD filter3, bool sorted) {
  const std::string none = Cut(noneLabelHigh, noneLabel);
  // The label is limited to the size of the NoneLabel array, with one place kept for the end mark.
  rtbase::StrAssign(sizeof NoneLabel - 1, NoneLabel, DWORD(none.size()), none.c_str());
  Compiler = compiler;
  StackFrame = stackFrame;
  CPropertyPopUpBox::Init(rect, titleHigh, title, true);
  // ElementList is created by CreatePopUpViews; without it there is nothing to fill.
  if (ElementList == nullptr) return;
  // Sorting applies to the elements only. Append mode is set again before the fixed entries are
  // put on top.
  if (sorted) ElementList->SetAddMethod(vcont::amSorted);
  qk_tool::AddDataElementsToListBox(ElementList, compiler, stackFrame, DWORD(sizeof kAnyName - 1), kAnyName, typeMask,
                                    filter1, filter2, filter3);
  ElementList->SetAddMethod(vcont::amAppend);
  // The blank separator appears only if there are elements, and is disabled so that it cannot be
  // chosen. The pane counts from 0, hence the minus one.
  if (ElementList->Count() > 0) {
    ElementList->InsertString(kFirstEntry, "");
    ElementList->Pane->EnableItem(kFirstEntry - 1, false);
  }
  // A label such as "Empty" is shown as "<Empty>"; without a label the general "undefined" text is
  // used. GetPropertyString returns the label without the angle brackets.
  const std::string first = NoneLabel[0] != '\0' ? kNoneOpen + std::string(NoneLabel) + kNoneClose
                                                 : std::string(qk_sdi_::_CB_UNDEFINED);
  ElementList->InsertString(kFirstEntry, first.c_str());
  ElementList->SetSelIndex(kFirstEntry);
}

void CDataElementPopUpBox::CreatePopUpViews() {
  if (popUp_ != nullptr) return;
  popUp_ = std::make_unique<view::CDBNodeView>();
  popUp_->Init(TRect{0, 0, kElementViewSide, kElementViewSide});
  popUp_->Resize = view::rsFill;
  ElementList = new vcont::CListBox;
  ElementList->Init(TRect{0, 0, kElementViewSide, kElementListHeight});
  ElementList->Resize = view::rsRight;
  ElementList->Receiver = this;
  own_.emplace_back(ElementList);
  popUp_->Register(ElementList);
  IndexLabel = Label(own_, popUp_.get(), TRect{0, kIndexLabelY, kElementViewSide, LabelHeight()},
                     qk_sdi_::_IndexExpression);
  IndexBox = new CExpressionBox;
  IndexBox->Init(TRect{0, kIndexBoxY, kElementViewSide, LineHeight()}, 0, "", Compiler, StackFrame, false);
  IndexBox->Resize = view::rsRight;
  IndexBox->Receiver = this;
  own_.emplace_back(IndexBox);
  popUp_->Register(IndexBox);
  // The index starts disabled and is enabled by SetIndexBox once an array element is selected.
  IndexLabel->SetDisable(true);
  IndexBox->SetDisable(true);
  AddView(0, "", 0, popUp_.get());
  if (Pane != nullptr) Pane->SetMinSize(std::max(Rect.w, kElementViewSide), kElementViewSide);
}

// Asks the compiler first and the stack frame's identifiers only if that finds nothing. An unknown
// name, or one that is not a data element, counts as no array.
bool CDataElementPopUpBox::IsArrayElement(const std::string& name) {
  if (Compiler == nullptr || name.empty()) return false;
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  DWORD flags = 0;
  qk_expr::CDataElement* e =
      Compiler->IdentifyDataElement(qk_vinst::kErrorTextHigh, err, DWORD(name.size()), name.c_str(), flags);
  if (e == nullptr && StackFrame != nullptr) {
    qk_expr::CIdTreeElem* local = nullptr;
    if (StackFrame->Identifiers.SearchId(DWORD(name.size()), name.c_str(), local))
      e = dynamic_cast<qk_expr::CDataElement*>(local);
  }
  // Kind is a set of bits, so the array bit is tested by itself and may stand beside others.
  return e != nullptr && (e->Kind & kArrayKind) != 0;
}

void CDataElementPopUpBox::SetIndexBox() {
  if (ElementList == nullptr) return;
  const std::int32_t sel = ElementList->GetSelIndex();
  // The entries before kFirstElementEntry are not looked up, as they are no element names. This
  // also covers a list without a selection.
  const bool array = sel >= kFirstElementEntry && IsArrayElement(ElementList->GetString(sel));
  IndexLabel->SetDisable(!array);
  IndexBox->SetDisable(!array);
}

void CDataElementPopUpBox::GetPropertyString(vdstr::TDStringA*& value) {
  const std::int32_t sel = ElementList ? ElementList->GetSelIndex() : 0;
  // The "none" entry and a missing selection both give the bare label, which is empty if none was
  // set.
  if (sel <= kFirstEntry) {
    SetDString(value, NoneLabel);
    return;
  }
  std::string text = ElementList->GetString(sel);
  // The index is added for arrays only: A with the index "3" gives "A[3]". For other elements any
  // text still in the index box is ignored.
  if (IsArrayElement(text)) text += kIndexOpen + IndexBox->Text() + kIndexClose;
  SetDString(value, text);
}

void CDataElementPopUpBox::SetPropertyString(const vdstr::TDStringA* value) {
  if (ElementList == nullptr) return;
  // A null value selects "none"; SetIndexBox then disables the index.
  if (value == nullptr) {
    ElementList->SetSelIndex(kFirstEntry);
    SetIndexBox();
    return;
  }
  const std::string text = TextOf(value);
  const std::size_t open = text.find(kIndexOpen);
  // Splits the name from its index: "A[ i + 1 ]" gives "A" and "i + 1". Without an opening bracket
  // the whole text is the name.
  const std::string name = TrimText(text.substr(0, open));
  std::string index;
  if (open != std::string::npos) {
    const std::size_t close = text.find(kIndexClose, open + 1);
    // With the bracket at 1 and its end at 10, the index is the 8 characters between them. If the
    // closing bracket is absent, the rest of the text is taken.
    index = TrimText(text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
  }
  // The search starts at the first element, so the fixed entries cannot match. A name that is not
  // listed selects "none".
  const std::int32_t at = name.empty() ? 0 : FindEntry(ElementList, name, kFirstElementEntry);
  ElementList->SetSelIndex(at != 0 ? at : kFirstEntry);
  if (!index.empty()) IndexBox->SetExpression(DWORD(index.size()), index.c_str());
  // Runs after the selection is set, since it reads the selected entry to decide whether an index
  // applies.
  SetIndexBox();
}

// Changes only the text shown in the closed box, which GetDataElement reads back; the list
// selection is left to SetPropertyString.
void CDataElementPopUpBox::SetDataElement(DWORD textHigh, const char* text) {
  SetTextString(Cut(textHigh, text).c_str());
  DisplayUpdate();
}

void CDataElementPopUpBox::GetDataElement(DWORD textHigh, char* text) { Put(textHigh, text, GetTextString()); }

void CDataElementPopUpBox::ReceiveEvent(vcore::TEvent* event) {
  // Only commands from the element list are handled here; those of the index box go to the base
  // class.
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) && ElementList != nullptr &&
      event->Data == ElementList) {
    if (event->Code == vcont::ncSelectionMoved) {
      StopEvent(event);
      SetIndexBox();
      return;
    }
    if (event->Code == vcont::ncSelectionConfirmed) {
      StopEvent(event);
      // Confirming an entry in the list sends the pane the same command as its OK, so both ways
      // close through one path.
      if (Pane != nullptr) view::CEventHandler::Send(Pane, vcore::evCommand, cmPopUpOK);
      return;
    }
  }
  CPropertyPopUpBox::ReceiveEvent(event);
}

}  // namespace qk_sdiv
