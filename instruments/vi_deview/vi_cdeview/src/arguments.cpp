// The data viewer's procedure arguments and the group entries they name
// (vi_cdeview/arguments.h): the converters, the element name with its
// index, the entry operations, the group's title and the group pop-up.
#include "vi_cdeview/arguments.h"
#include "vi_cdeview/form.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_expr/convert.h"
#include "qk_expr/engine.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "utilkit/rect.h"
#include "vchart/axis.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/chooser.h"
#include "vi_deviewdl/chart.h"
#include "vi_dlg/answerwindow.h"
#include "vi_dlg/names.h"
#include "vi_dlg/readers.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace vi_cdeview {

namespace {

// One row pairs a word with its packed colour, red in the lowest byte and blue in the highest:
// "lred" is 0x0000FF and "lblue" 0xFF0000.
struct TColorWord {
  const char* Word;
  std::int32_t Color;
};

// The l words are the full-strength shades, the plain ones half strength. Black has no row:
// ColorNameToColor answers 0 for every word not found here, and "black" comes out right that way.
constexpr TColorWord kColorWords[] = {
    {"blue", 0x7F0000},   {"lblue", 0xFF0000},    {"green", 0x007F00},  {"lgreen", 0x00FF00},
    {"cyan", 0x7F7F00},   {"lcyan", 0xFFFF00},    {"red", 0x00007F},    {"lred", 0x0000FF},
    {"magenta", 0x7F007F}, {"lmagenta", 0xFF00FF}, {"yellow", 0x007F7F}, {"lyellow", 0x00FFFF},
    {"lgray", 0xBFBFBF},  {"white", 0xFFFFFF},    {"dgray", 0x7F7F7F},
};

// The procedure's line style numbers as stored: full, dot, dash,
// dash_dot, dash_dot_dot.
constexpr std::int32_t kLineStyleOfNumber[] = {0, 2, 1, 3, 4};
// An exclusive bound: the numbers 0 to 4 pass, 5 does not.
constexpr DWORD kChartTypeCount = 5;
constexpr std::int32_t kTableMode = 1;
// Reals as text: 15 significant digits.
constexpr INT kTextDigits = 15;
// The digits of a bracketed index.
constexpr std::size_t kIndexDigitsHigh = 79;
constexpr DWORD kGroupNameHigh = 63;
constexpr INT kGroupPopupHeight = 20;

// Texts arrive in two representations. The converters ask this before they treat a value as a
// number, so both kinds take the word path.
bool IsTextValue(const qk_def::TValue& v) { return v.Type == qk_def::vtDrvBuffer || v.Type == qk_def::vtString; }

// The text of a text value in a buffer of kArgumentTextHigh characters;
// false for a buffer value without its buffer.
bool ArgumentText(const qk_def::TValue& v, char (&text)[kArgumentTextHigh + 1]) {
  // Emptied first, so a false answer still leaves a valid empty string.
  text[0] = 0;
  if (v.Type == qk_def::vtDrvBuffer) {
    if (v.DrvBuffer == nullptr) return false;
    rtbase::StrAssign(kArgumentTextHigh, text, kArgumentTextHigh, v.DrvBuffer);
    return true;
  }
  qk_expr::ValueToString(v, kArgumentTextHigh, text);
  return true;
}

// Only spaces and tabs at the ends go; inner ones stay. "  Table " becomes "table".
std::string TrimmedLower(const char* text) {
  // The length is bounded because a text that fills the buffer has no terminator to stop at.
  std::string_view t(text, ::strnlen(text, kArgumentTextHigh + 1));
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  std::string s(t);
  // The cast to unsigned char matters for letters above 127: tolower on a negative char is
  // undefined.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Into a buffer of high + 1 characters, as the base library assigns
// (terminated unless it is full).
void CopyOut(DWORD high, char* out, std::string_view s) {
  // The view may be a slice of a longer name with no terminator at its end, so it is copied into a
  // string that has one.
  const std::string text(s);
  rtbase::StrAssign(high, out, DWORD(text.size()), text.c_str());
}

// The entry of a name with its bracketed index in a one-based group.
vchart::CGroupItem* FindEntry(CViewerChart* chart, DWORD group, const char* name) {
  if (chart == nullptr || chart->Groups == nullptr || name == nullptr) return nullptr;
  // One character more than the copy can fill, and zeroed, so that a name cut at the full length
  // still ends in a terminator.
  char element[vi_dlg::kEntryNameHigh + 2] = {};
  INT index = 0;
  // A malformed name, an index outside the array and a plain array name stop here, so callers
  // can't tell them from an entry the group lacks.
  if (!ParseElementName(chart->Engine, vi_dlg::kEntryNameHigh, name, vi_dlg::kEntryNameHigh, element, index))
    return nullptr;
  vchart::CGroupItem* item = nullptr;
  return chart->Groups->FindItem(group, element, index, item) ? item : nullptr;
}

// The pop-up of ChooseGroup: the group combo box alone, Enter confirming
// and Escape (or closing) cancelling.
class CGroupPopup : public vi_dlg::CAnswerWindow {
 public:
  void Build(vchart::CGroupList* groups, DWORD number, INT x, INT y) {
    INT w = kGroupPopupWidth, h = kGroupPopupHeight;
    utilkit::ScaleToDisplay(w, h);
    vwin::CWindow::Init(view::TRect{x, y, w, h}, 0, "");
    Options |= view::ofStayOnTop;
    Groups.Init(view::TRect{0, 0, w, h}, vcont::CComboBox::kListOnly | 1);
    // Groups are added in list order, one line for each, because the line's position is later read
    // back as the group number.
    char name[kGroupNameHigh + 1] = {};
    for (vlist::CListElem* e = groups != nullptr ? groups->first : nullptr; e != nullptr; e = e->next) {
      vchtool::SetText(name, vchart::GroupOf(e)->Name);
      // A group without a name still gets a line; skipping it would shift the numbers of the
      // groups after it.
      Groups.AddString(name[0] != 0 ? name : vi_dlg::kNoName);
    }
    Groups.ListUpdated();
    // The group number serves as the selection index unchanged; ChooseGroup reads it back the same
    // way and takes 0 or less as no choice.
    Groups.SetSelIndex(INT(number));
    Register(&Groups);
    Groups.Select();
  }
  void BeforeExec() override { Groups.Select(); }
  bool ListDown() const override { return Groups.Dropped(); }
  // The combo box is closed before the window that holds it.
  void Done() override {
    Groups.Done();
    vwin::CWindow::Done();
  }

  vcont::CComboBox Groups;
};

}  // namespace

std::int32_t ColorNameToColor(DWORD high, const char* word) {
  if (word == nullptr) return 0;
  const std::string_view w(word, rtbase::StrLength(high, word));
  for (const TColorWord& c : kColorWords)
    if (w == c.Word) return c.Color;
  return 0;
}

std::int32_t ValueToColor(const qk_def::TValue& value) {
  // Tested first, since the number path below would otherwise turn a missing value into some
  // colour.
  if (value.Type == qk_def::vtEmpty) return kInvalidArgument;
  if (IsTextValue(value)) {
    char text[kArgumentTextHigh + 1];
    // A buffer value without its buffer counts as an unknown word, hence black and not
    // kInvalidArgument.
    if (!ArgumentText(value, text)) return 0;
    return ColorNameToColor(kArgumentTextHigh, text);
  }
  return std::int32_t(qk_expr::ValueColorIndexToColor(value));
}

std::int32_t ValueToLineStyle(const qk_def::TValue& value) {
  if (value.Type == qk_def::vtBoolean) return kInvalidArgument;
  if (IsTextValue(value)) {
    char text[kArgumentTextHigh + 1];
    DWORD style = 0;
    // Words already yield the stored numbering and bypass kLineStyleOfNumber: "dash" gives 1, and
    // so does the number 2 through the table.
    if (!ArgumentText(value, text) || !vi_dlg::TextToLineStyle(kArgumentTextHigh, text, style)) return kInvalidArgument;
    return std::int32_t(style);
  }
  if (!qk_def::IsNumericValue(value)) return kInvalidArgument;
  const double n = qk_expr::ValueToLongReal(value);
  // Written as a negated comparison so that NaN is refused too. The check precedes the cast, which
  // keeps the table index within 0 to 4; a fraction is dropped, so 2.9 picks entry 2 and gives 1.
  if (!(n >= 0) || n >= double(std::size(kLineStyleOfNumber))) return kInvalidArgument;
  return kLineStyleOfNumber[std::size_t(n)];
}

std::int32_t ValueToChartType(const qk_def::TValue& value) {
  if (value.Type == qk_def::vtBoolean) return kInvalidArgument;
  if (IsTextValue(value)) {
    char text[kArgumentTextHigh + 1];
    if (!ArgumentText(value, text)) return 0;
    INT type = 0;
    const std::string word = TrimmedLower(text);
    // The library's own table (the 3D viewer's names its five shapes).
    const auto table = ViewerForm().TextToChartType != nullptr ? ViewerForm().TextToChartType : vi_dlg::TextToChartType;
    return table(kArgumentTextHigh, word.c_str(), type) ? type : 0;
  }
  const double n = qk_expr::ValueToLongReal(value);
  // NaN and numbers outside the range fall back to 0, not to kInvalidArgument: 3.7 gives 3, while
  // 5 and -1 give 0.
  return n >= 0 && n < double(kChartTypeCount) ? std::int32_t(n) : 0;
}

DWORD TextToChartType(const qk_def::TValue& value) { return DWORD(ValueToChartType(value)); }

std::int32_t ValueToViewerMode(const qk_def::TValue& value) {
  if (IsTextValue(value)) {
    char text[kArgumentTextHigh + 1];
    if (!ArgumentText(value, text)) return 0;
    return TrimmedLower(text) == "table" ? kTableMode : 0;
  }
  // Compared exactly, without truncation: 1.5 is not table mode. No input gives kInvalidArgument
  // here.
  return qk_expr::ValueToLongReal(value) == double(kTableMode) ? kTableMode : 0;
}

std::int32_t ValueToAxisIndex(vchart::CChart* chart, const qk_def::TValue& value) {
  if (value.Type == qk_def::vtBoolean || chart == nullptr || chart->Axes == nullptr) return kInvalidArgument;
  if (IsTextValue(value)) {
    char text[kArgumentTextHigh + 1];
    if (!ArgumentText(value, text)) return kInvalidArgument;
    // The name goes to the look-up as given, neither trimmed nor lower-cased, unlike chart types
    // and modes.
    const INT i = chart->Axes->IndexOfAxis(text);
    return i >= 0 ? i : kInvalidArgument;
  }
  const double n = qk_expr::ValueToLongReal(value);
  // With three axes the numbers 1 to 3 give 0 to 2; 2.5 gives 1, and 3.5 is refused. A chart
  // without axes refuses every number, and NaN fails the first test.
  if (!(n >= 1) || n > double(chart->Axes->count)) return kInvalidArgument;
  return std::int32_t(n) - 1;
}

// The element's type selects the conversion, not the value's own: a real value for a vtInt32
// element is written as a whole number. The two text types are the exception and convert nothing,
// so a value of another type leaves the text empty.
void ValueToText(DWORD high, char* text, DWORD type, const qk_def::TValue& value) {
  text[0] = 0;
  switch (type) {
    case qk_def::vtBoolean: CopyOut(high, text, qk_expr::ValueToBoolean(value) ? "true" : "false"); return;
    case qk_def::vtCard8:
    case qk_def::vtCard16:
    case qk_def::vtCard32: CopyOut(high, text, std::to_string(qk_expr::ValueToCard32(value))); return;
    case qk_def::vtInt8:
    case qk_def::vtInt16:
    case qk_def::vtInt32: CopyOut(high, text, std::to_string(qk_expr::ValueToInt32(value))); return;
    case qk_def::vtReal:
    case qk_def::vtLongReal: {
      bool ok = true;
      const double x = type == qk_def::vtReal ? double(qk_expr::ValueToReal(value)) : qk_expr::ValueToLongReal(value);
      rtbase::LngRealToStr(kTextDigits, false, x, high, text, ok);
      return;
    }
    case qk_def::vtDrvBuffer:
      if (value.Type == qk_def::vtDrvBuffer && value.DrvBuffer != nullptr)
        rtbase::StrAssign(high, text, kArgumentTextHigh, value.DrvBuffer);
      return;
    case qk_def::vtString:
      if (value.Type == qk_def::vtString) qk_expr::ValueToString(value, high, text);
      return;
    default: return;
  }
}

bool ParseElementName(qk_expr::CExpressionEngine* engine, DWORD nameHigh, const char* name, DWORD outHigh, char* element,
                      INT& index) {
  // Both outputs are reset before any check. On a false answer they may still hold the name, and
  // the index too if only the bounds test failed.
  index = 0;
  element[0] = 0;
  if (name == nullptr) return false;
  const std::string_view n(name, rtbase::StrLength(nameHigh, name));
  const std::size_t open = n.find('[');
  INT low = 0, high = 0;
  if (open == std::string_view::npos) {
    CopyOut(outHigh, element, n);
    // An array named without an index is refused, since the name alone doesn't say which of its
    // elements is meant.
    return !vi_dlg::GetArrayBounds(engine, std::string(n).c_str(), low, high);
  }
  const std::size_t close = n.find(']', open);
  // At least one character must stand between the brackets: in "a[]" the positions are 1 and 2,
  // and 2 < 3 refuses it.
  if (close == std::string_view::npos || close < open + 2) return false;
  const std::string base(n.substr(0, open));
  CopyOut(outHigh, element, base);
  // For "tank.level[3]" the brackets are at 10 and 12, so one digit is taken and the base is
  // "tank.level".
  const std::string digits(n.substr(open + 1, std::min(close - open - 1, kIndexDigitsHigh)));
  char* end = nullptr;
  const long value = std::strtol(digits.c_str(), &end, 10);
  // Refuses text without digits, digits followed by anything else ("3x"), and numbers that would
  // not fit INT, before the cast below could change them.
  if (end == digits.c_str() || *end != 0 || value < INT32_MIN || value > INT32_MAX) return false;
  index = INT(value);
  return vi_dlg::GetArrayBounds(engine, base.c_str(), low, high) && low <= index && index <= high;
}

bool GetItemColor(CViewerChart* chart, DWORD group, const char* name, std::int32_t& colour) {
  const vchart::CGroupItem* item = FindEntry(chart, group, name);
  // The colour is left untouched when there is no entry, whereas GetItemLineWidth sets its width
  // to 0.
  if (item == nullptr) return false;
  colour = item->Color;
  return true;
}

bool GetItemLineWidth(CViewerChart* chart, DWORD group, const char* name, INT& width) {
  const vchart::CGroupItem* item = FindEntry(chart, group, name);
  width = item != nullptr ? item->LineWidth : 0;
  return item != nullptr;
}

bool SetItemInGroup(CViewerChart* chart, DWORD group, const char* name, INT index, bool include, DWORD errHigh,
                    char* err) {
  if (chart == nullptr || name == nullptr) return false;
  qk_expr::CDataElement* e = nullptr;
  if (chart->Engine != nullptr) {
    char own[vi_dlg::kEntryNameHigh + 1] = {};
    DWORD found = 0;
    // The look-up gets a buffer for its message in either case: the caller's, or the local one
    // when none was given, whose text is then dropped.
    e = chart->Engine->IdentifyDataElement(err != nullptr ? errHigh : vi_dlg::kEntryNameHigh, err != nullptr ? err : own,
                                           DWORD(std::strlen(name)), name, found);
  }
  if (e == nullptr) return false;
  // Removal skips the array range check below, so an entry whose index lies outside the array's
  // present bounds can still be taken out.
  if (!include) return IsChartableType(e->Type) && chart->Groups != nullptr && chart->Groups->RemoveItem(group, name, index);
  if (e->IsArray()) {
    INT low = 0, high = 0;
    e->GetArrayRange(low, high);
    // Only arrays have their index checked; for other elements it is stored as given.
    if (index < low || index > high) return false;
  }
  return IsChartableType(e->Type) && AddItemToGroup(chart, group, name, index);
}

bool AddItemToGroup(CViewerChart* chart, DWORD group, const char* name, INT index) {
  if (chart == nullptr || chart->Groups == nullptr || name == nullptr) return false;
  vchart::CDataGroup* g = chart->Groups->GroupAt(group);
  if (g == nullptr) return false;
  vchart::CGroupItemList& items = g->EnsureItems();
  // Name and index together identify an entry, so "a" with index 1 and "a" with index 2 can stand
  // side by side. Tested before the allocation, so a duplicate leaves nothing to free.
  if (items.Contains(name, index)) return false;
  auto* item = new vchart::CGroupItem;
  vchtool::SetText(item->Name, name);
  item->ArrayIndex = index;
  item->Color = -1;
  item->LineWidth = 2;
  item->AxisName[0] = 0;
  items.Append(item);
  return true;
}

void SetGroupTitle(vchart::TChartTitle* title, DWORD nameHigh, const char* name) {
  if (title == nullptr || title->RefreshTitle == 0 || name == nullptr) return;
  // The name is cut to the field less one character, which keeps room for the terminator written
  // below.
  const std::size_t n = std::min<std::size_t>(rtbase::StrLength(nameHigh, name), sizeof title->GroupText - 1);
  std::memcpy(title->GroupText, name, n);
  title->GroupText[n] = 0;
}

std::uint32_t ChooseGroup(view::CNodeView* owner, vchart::CGroupList* groups, INT x, INT width, INT y, DWORD& number) {
  if (owner == nullptr) owner = view::PBackground;
  // Without a window to run in, the answer is a plain cancel and number stays as it was.
  if (owner == nullptr) return vcore::cmCancel;
  CGroupPopup popup;
  // Centred, but never left of 0: x 100 and width 400 give 240, while x 10 and width 60 give -20,
  // raised to 0.
  popup.Build(groups, number, std::max(0, x + (width - kGroupPopupWidth) / 2), y);
  std::uint32_t answer = owner->RunModal(&popup, view::rmAsIs);
  if (answer == vcore::cmOK) {
    const INT chosen = popup.Groups.GetSelIndex();
    // Confirming the current group, or having nothing selected, becomes 0, so a caller acts on
    // cmOK only when the group really changes. In every other case number is unchanged.
    if (chosen <= 0 || DWORD(chosen) == number) answer = 0;
    else number = DWORD(chosen);
  }
  // Closed only after the selection has been read, as that comes from the pop-up's own combo box.
  popup.Done();
  return answer;
}

}  // namespace vi_cdeview
