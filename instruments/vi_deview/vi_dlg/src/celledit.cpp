// The viewers' cell editors of the instrument inspector
// (vi_dlg/celledit.h).
#include "vi_dlg/celledit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "qk_desc/enumerators.h"
#include "qk_tool/literals.h"
#include "rtbase/str.h"
#include "vchtool/duration.h"
#include "vi_dlg/names.h"

namespace vi_dlg {

namespace {

// The edit box's resize bits: it grows with the pane's width; the button
// follows the right edge.
constexpr std::uint32_t kEditResize = view::rsRight;
constexpr std::uint32_t kButtonResize = view::rsLeft;

// The result points into the caller's characters, so it is valid just as long as they are.
std::string_view Trimmed(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// The copy gives the view a terminator and detaches it from out, so s may point into the buffer
// being written. high is the highest index, as in the readers.
void Assign(DWORD high, char* out, std::string_view s) {
  const std::string text(s);
  rtbase::StrAssign(high, out, DWORD(text.size()), text.c_str());
}

// A box of a cell editor takes the cell's height (-1: none given).
void TakeCellHeight(view::CView& box, bool built, int height) {
  if (!built || height == -1) return;
  box.NewRect(vcore::TRect{box.Rect.x, box.Rect.y, box.Rect.w, height});
  box.InvalidateView();
}

}  // namespace

// Takes at most one quote off each end, after the outer blanks: "  'a b' " becomes "a b", and a
// missing quote on one side does not matter. Blanks inside the quotes stay. A lone quote goes with
// the first test, and the second then sees an empty view.
void StripQuotes(DWORD high, char* text) {
  std::string_view t = Trimmed(std::string_view(text, rtbase::StrLength(high, text)));
  if (!t.empty() && t.front() == '\'') t.remove_prefix(1);
  if (!t.empty() && t.back() == '\'') t.remove_suffix(1);
  const std::string s(t);
  Assign(high, text, s);
}

CBrowseCellEdit::CBrowseCellEdit() { Options = 0; }

// Value must be filled and the edit box initialised before ShowValue. The pane starts with height
// 0 and gets its real height from the edit box at the end.
void CBrowseCellEdit::Init(void* context, DWORD keyHigh, const char* key, DWORD valueHigh, const char* value) {
  Context = context;
  Assign(kBrowseKeyHigh, Key, std::string_view(key, rtbase::StrLength(keyHigh, key)));
  Assign(kBrowseValueHigh, Value, Trimmed(std::string_view(value, rtbase::StrLength(valueHigh, value))));
  qk_sdi::CCellEditPane::Init(vcore::TRect{0, 0, kBrowsePaneWidth, 0}, 0, "", false);
  // The limit is two above kBrowseValueHigh, matching the two quotes that ShowValue may add.
  EditBox.Init(vcore::TRect{0, 0, kBrowsePaneWidth - kBrowseButtonWidth, kBrowseEditHeight}, kBrowseValueHigh + 2,
               "");
  ShowValue();
  EditBox.Resize = kEditResize;
  // Read back from the box instead of taken from the constant, so button and pane match the height
  // the box really has.
  const INT h = EditBox.Rect.h;
  Button.Init(vcore::TRect{kBrowsePaneWidth - kBrowseButtonWidth, 0, kBrowseButtonWidth, h}, BrowseIcon,
              BrowseGreyIcon, kBrowseCommand, "");
  Button.Resize = kButtonResize;
  RegisterFirst(&Button);
  RegisterFirst(&EditBox);
  Built = true;
  NewRect(vcore::TRect{Rect.x, Rect.y, Rect.w, h});
}

// The two boxes are members, not heap objects, so they are ended and unregistered here before the
// base class finishes. Built makes a second call skip them.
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

// Shows Value in quotes without doubling those it already has: abc becomes 'abc', and an empty
// value becomes ''. The size test is needed because a lone opening quote would otherwise pass for
// the closing one as well.
void CBrowseCellEdit::ShowValue() {
  std::string shown(Value, ::strnlen(Value, kBrowseValueHigh + 1));
  if (shown.empty() || shown.front() != '\'') shown.insert(shown.begin(), '\'');
  if (shown.size() < 2 || shown.back() != '\'') shown.push_back('\'');
  EditBox.SetText(shown.c_str());
}

// Value may hold the quotes of the box afterwards; GetCellString strips them, and ShowValue copes
// with both forms.
void CBrowseCellEdit::TakeEditText() {
  if (Built) Assign(kBrowseValueHigh, Value, EditBox.Text());
}

void CBrowseCellEdit::ReceiveEvent(vcore::TEvent* event) {
  const bool command = Built && (event->Kind & vcore::evAnyCommand) != 0;
  if (command && event->Code == kBrowseCommand) {
    StopEvent(event);
    // Browse works on an unquoted copy, so when it answers 0 the box, Value and Modified stay as
    // they were.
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

// The box is left really empty here, whereas ShowValue would show a pair of quotes for the same
// value.
void CBrowseCellEdit::Clear() {
  Value[0] = 0;
  if (Built) EditBox.SetText("");
}

void CBrowseCellEdit::CreateClone(qk_sdi::CEditPane*& pane) {
  CBrowseCellEdit* clone = NewClone();
  // The icons must be set before Init, which hands them to the button.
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
  TakeCellHeight(EditBox, Built, height);
}

// Takes the box's text first, then strips Value in place. An empty value returns without touching
// text, so the caller must have initialised it. A mask is written as a string literal, any other
// value as bare text.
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

// This default answers 0, so the browse button changes nothing unless a derived editor supplies a
// choice.
BOOLEAN CBrowseCellEdit::Browse(DWORD, char*) { return 0; }

}  // namespace vi_dlg

namespace vi_dlg {

namespace {

// The duration box grows with the pane's width and height; the list box
// too.
constexpr std::uint32_t kGrowWithPane = view::rsFill;

// Digits alone count: "90" passes, while "90s", "-5", "1.5" and an empty text do not.
bool IsWholeNumber(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// Compares the parsed fields and not the spelling. All start at 0, so a field the parser leaves
// unset counts as zero.
bool SameDuration(const char* a, const char* b) {
  INT da = 0, ha = 0, ma = 0, sa = 0, db = 0, hb = 0, mb = 0, sb = 0;
  vchtool::ParseDuration(a, da, ha, ma, sa);
  vchtool::ParseDuration(b, db, hb, mb, sb);
  return da == db && ha == hb && ma == mb && sa == sb;
}

// A null input gives an empty text.
void Cut(DWORD high, char* out, DWORD inHigh, const char* in) {
  Assign(high, out, std::string_view(in != nullptr ? in : "", in != nullptr ? rtbase::StrLength(inHigh, in) : 0));
}

}  // namespace

// --- CChoiceCellEdit -------------------------------------------------------------------------

CChoiceCellEdit::CChoiceCellEdit() { Options = 0; }

// The four texts are copied first because the combo is initialised from the members. A height
// given by SetHeight before this call is used in place of the default, and the pane finally takes
// the combo's height.
void CChoiceCellEdit::Init(DWORD keyHigh, const char* key, DWORD hintHigh, const char* hint, DWORD valueHigh,
                           const char* value, DWORD defaultHigh, const char* defaultText) {
  Cut(kChoiceTextHigh, Key, keyHigh, key);
  Cut(kChoiceTextHigh, Hint, hintHigh, hint);
  Cut(kChoiceTextHigh, Value, valueHigh, value);
  Cut(kChoiceTextHigh, DefaultText, defaultHigh, defaultText);
  qk_sdi::CCellEditPane::Init(vcore::TRect{0, 0, kChoicePaneWidth, 0}, 0, "", false);
  Combo.Init(this, vcore::TRect{0, 0, kChoicePaneWidth, Height != -1 ? Height : kChoiceComboHeight}, Hint, Value,
             DefaultText);
  RegisterFirst(&Combo);
  Combo.ShowText();
  Combo.Resize = kGrowWithPane;
  Built = true;
  NewRect(vcore::TRect{Rect.x, Rect.y, Rect.w, Combo.Rect.h});
}

void CChoiceCellEdit::Done() {
  if (Built) {
    Combo.Done();
    Forget(&Combo);
    Built = false;
  }
  qk_sdi::CCellEditPane::Done();
}

// More than a getter: it compares the box with Value and records a difference in Modified. The
// flag is not cleared when the text returns to the old duration; Activate resets it.
BOOLEAN CChoiceCellEdit::IsModified() {
  if (Built) {
    char shown[kChoiceTextHigh + 1] = {};
    Combo.GetText(kChoiceTextHigh, shown);
    if (!SameDuration(shown, Value)) Modified = true;
  }
  return Modified;
}

// The clone starts from Value, so text in the box that Deactivate has not yet taken over is not
// carried along.
void CChoiceCellEdit::CreateClone(qk_sdi::CEditPane*& pane) {
  auto* clone = new CChoiceCellEdit;
  clone->Init(kChoiceTextHigh, Key, kChoiceTextHigh, Hint, kChoiceTextHigh, Value, kChoiceTextHigh, DefaultText);
  pane = clone;
}

BOOLEAN CChoiceCellEdit::Activate(qk_vinst::CInstrument*, DWORD, char* message) {
  if (message != nullptr) message[0] = 0;
  Modified = false;
  if (Built) {
    // The size is that of the target, so Value must be at least as large as Combo.Text.
    std::memcpy(Combo.Text, Value, sizeof Combo.Text);
    Combo.ShowText();
    Combo.InvalidateView();
  }
  return 1;
}

BOOLEAN CChoiceCellEdit::Deactivate(DWORD, char*) {
  if (!Built) return 1;
  char shown[kChoiceTextHigh + 1] = {};
  Combo.GetText(kChoiceTextHigh, shown);
  // The comparison must come before the copy below, which makes Value equal to the shown text.
  if (!SameDuration(shown, Value)) Modified = true;
  std::memcpy(Value, shown, sizeof Value);
  // An emptied box falls back to the default text, in Value as well as on display. Modified was
  // decided before that, against the empty text.
  if (Value[0] == 0) {
    std::memcpy(Value, DefaultText, sizeof Value);
    std::memcpy(Combo.Text, DefaultText, sizeof Combo.Text);
    Combo.ShowText();
  }
  return 1;
}

void CChoiceCellEdit::WriteSelf(qk_desc::CPropertiesEnumerator* enumerator) {
  // An undefined entry is written just when the enumerator asks for undefined ones; a null
  // enumerator counts as not asking.
  if (!IsDefined() && (enumerator == nullptr || !enumerator->Undefined())) return;
  char text[qk_sdi::kSourceTextHigh + 1] = {};
  GetCellString(qk_sdi::kSourceTextHigh, text);
  WriteString(qk_sdi::kSourceTextHigh, text);
}

void CChoiceCellEdit::SetHeight(int height) {
  Height = height;
  TakeCellHeight(Combo, Built, height);
}

// Writes the duration as a string literal and reads the box directly, so it does not depend on an
// earlier Deactivate. Value is the source while the box is not built.
void CChoiceCellEdit::GetCellString(DWORD high, char* text) {
  std::string duration;
  if (Built) {
    // A bare number typed into the field is seconds; the box's own text
    // would carry it over into minutes.
    const std::string typed(Trimmed(Combo.vcont::CComboBox::GetText()));
    // The raw field is tested before the box's own conversion: a typed "90" becomes "90s". Other
    // texts take the converted form.
    if (IsWholeNumber(typed)) {
      duration = typed + "s";
    } else {
      char shown[kChoiceTextHigh + 1] = {};
      Combo.GetText(kChoiceTextHigh, shown);
      duration = shown;
    }
  } else {
    duration = Value;
  }
  // Catches a bare number from the box's conversion or from Value. A text that already got its "s"
  // is no longer all digits, so it does not get a second one.
  if (IsWholeNumber(duration)) duration += "s";
  qk_tool::StringToStringLiteral(high, text, DWORD(duration.size()), duration.c_str());
}

// --- CListCellEdit ---------------------------------------------------------------------------

CListCellEdit::CListCellEdit() { Options = qk_sdi::poNeedsClone; }

// Built must be set before FillList, because ShowNames does nothing without it. The value is shown
// first, so it is visible even when FillList adds no names.
void CListCellEdit::Init(void* context, DWORD keyHigh, const char* key, DWORD valueHigh, const char* value) {
  Context = context;
  Cut(kListKeyHigh, Key, keyHigh, key);
  Cut(kListValueHigh, Value, valueHigh, value);
  qk_sdi::CCellEditPane::Init(vcore::TRect{0, 0, kListPaneWidth, kListPaneHeight}, 0, "", false);
  Combo.Init(vcore::TRect{0, 0, kListPaneWidth, kListPaneHeight}, kListComboStyle, 0);
  Combo.Resize = kGrowWithPane;
  RegisterFirst(&Combo);
  Built = true;
  Combo.SetTextString(Value);
  FillList(context);
}

void CListCellEdit::Done() {
  if (Built) {
    Combo.Done();
    Forget(&Combo);
    Built = false;
  }
  qk_sdi::CCellEditPane::Done();
}

// The combo's notice updates Value and Modified but is not stopped; the base class still receives
// it, unlike the text change in the browse editor.
void CListCellEdit::ReceiveEvent(vcore::TEvent* event) {
  const bool fromCombo = Built && (event->Kind & (vcore::evCommand | vcore::evBroadcast)) != 0 &&
                         (event->Code == vcont::ncTextChanged || event->Code == vcont::ncSelectionConfirmed);
  if (fromCombo) {
    Assign(kListValueHigh, Value, Combo.GetText());
    Modified = true;
  }
  qk_sdi::CCellEditPane::ReceiveEvent(event);
}

// Empties the list along with the value, so the names are gone until FillList runs again.
void CListCellEdit::Clear() {
  Value[0] = 0;
  if (!Built) return;
  Combo.DeleteList();
  Combo.ListUpdated();
  Combo.SetTextString("");
}

void CListCellEdit::CreateClone(qk_sdi::CEditPane*& pane) {
  CListCellEdit* clone = NewClone();
  clone->Init(Context, kListKeyHigh, Key, kListValueHigh, Value);
  // Init leaves the flag alone, so it is set here: a clone counts as modified from the start.
  clone->Modified = true;
  pane = clone;
}

BOOLEAN CListCellEdit::Activate(qk_vinst::CInstrument* instrument, DWORD, char* message) {
  if (message != nullptr) message[0] = 0;
  // Refills the list for the instrument now active; with a null instrument the names from the
  // earlier fill remain. FillList thus receives the Init context at first and an instrument here,
  // both untyped.
  if (instrument != nullptr) FillList(instrument);
  return 1;
}

BOOLEAN CListCellEdit::Deactivate(DWORD, char*) {
  if (!Built) return 1;
  Assign(kListValueHigh, Value, Combo.GetText());
  return 1;
}

void CListCellEdit::SetHeight(int height) {
  Height = height;
  TakeCellHeight(Combo, Built, height);
}

// Uses Value and not the combo's text, so it relies on ReceiveEvent or Deactivate having taken the
// latest entry.
void CListCellEdit::GetCellString(DWORD high, char* text) {
  qk_tool::StringToStringLiteral(high, text, kListValueHigh, Value);
}

// Adds nothing by default; a filler is expected to hand its names to ShowNames.
void CListCellEdit::FillList(void*) {}

// Replaces the list and selects the entry equal to Value. With no names, or a value not among
// them, the value stays as free text and is not lost.
void CListCellEdit::ShowNames(const std::vector<std::string>& names) {
  if (!Built) return;
  Combo.DeleteList();
  for (const std::string& n : names) Combo.AddString(n.c_str());
  Combo.ListUpdated();
  if (names.empty()) {
    Combo.SetTextString(Value);
    return;
  }
  // Selection numbers start at 1, and 0 means not found. With names a, b and Value "b", the loop
  // stops at i = 1 with chosen 2; an empty Value keeps the first entry.
  std::int32_t chosen = 1;
  if (Value[0] != 0) {
    chosen = 0;
    for (std::size_t i = 0; i < names.size() && chosen == 0; ++i)
      if (names[i] == Value) chosen = std::int32_t(i + 1);
  }
  if (chosen == 0) {
    Combo.SetTextString(Value);
    return;
  }
  Combo.SetSelIndex(chosen);
  // Stores the preselected first name, so that GetCellString writes what the box shows. Modified
  // is not set by this. The index is in range because an empty list and chosen 0 have both
  // returned above.
  if (Value[0] == 0) Assign(kListValueHigh, Value, names[std::size_t(chosen - 1)]);
}

}  // namespace vi_dlg
