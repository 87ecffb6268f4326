// The property views of the attribute sheets (qk_desc/property_views.h):
// the choice of an editor for an attribute, the reading of its value back,
// the literal helpers and the wild integer count box.
#include "qk_desc/property_views.h"

#include <algorithm>
#include <cstring>

#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_desc/charsets.h"
#include "qk_expr/element.h"
#include "qk_iprc/proc_browser.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/choice_boxes.h"
#include "qk_sdiv/instrument_choosers.h"
#include "qk_sdiv/path_boxes.h"
#include "qk_tool/element_lists.h"
#include "qk_tool/literals.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vdata.h"

namespace qk_desc {

namespace {

using qk_sdiv::TrimText;

// Builds the editor for one attribute of a sheet and later reads the edited text back. CreateView
// chooses by the exclusive class first and falls to the syntax token only for eaNone;
// ReadDataFromView switches on the same class and expects the box type CreateView made for it.
// Values of the quoted classes lose their quotes on the way in and regain them on the way out, so
// both calls need the same token, class and hint. The hint is a ";"-separated list that supplies
// choices, buttons, limits or a file filter.
constexpr char kQuote = '\'';
constexpr char kHintSeparator = ';';
constexpr char kWildChar = '*';
constexpr std::size_t kWildTextMax = 31;
constexpr DWORD kFilePathHigh = 259;
// The base is present in every options word and the other two are added to it: a hint with both
// words gives 4 | 1 | 2 = 7.
constexpr std::uint32_t kFontOptionsBase = 4;
constexpr std::uint32_t kFontOnlyScalable = 1;
constexpr std::uint32_t kFontEffectsPart = 2;
constexpr char kDefaultFileFilter[] = "*.*";
constexpr char kInfinite[] = "infinite";
constexpr char kNone[] = "<none>";
constexpr char kDefault[] = "default";
constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";
constexpr char kHistoryCaption[] = "history";
constexpr char kCheckBoxWord[] = "checkb";
constexpr char kRadioButtonWord[] = "radiob";
constexpr char kScalableWord[] = "only_scalable";
constexpr char kEffectsWord[] = "effect_part";
constexpr char kMinWord[] = "min";
constexpr char kMaxWord[] = "max";
constexpr char kStepWord[] = "step";
// Written as a subtraction because 2147483648 does not fit a 32-bit int, so its negation cannot be
// written directly as one.
constexpr std::int32_t kCountMin = -2147483647 - 1;
constexpr std::int32_t kCountMax = 2147483647;
constexpr std::uint32_t kDataViewIdHigh = 3;
// The type keywords of class 4, each with its attribute bit, in list order.
struct TTypeWord {
  // A bit position, not a mask: it is tested as 1ull << Bit in the 64-bit attribute word.
  int Bit;
  const char* Word;
};
// The table order is the order in the box, whatever the bit numbers: attributes 0x3010 (bits 4, 12
// and 13) list boolean, string, real.
constexpr TTypeWord kTypeWords[] = {{4, "boolean"},   {13, "string"},  {12, "real"},    {5, "shortcard"},
                                    {6, "cardinal"},  {7, "longcard"}, {8, "shortint"}, {9, "integer"},
                                    {10, "longint"},  {11, "shortreal"}, {14, "buffer"}};

// The high parameter is the last valid index, and the text may fill its buffer without a
// terminator, so the length is always taken within that bound. Null gives an empty string.
std::string Bounded(DWORD high, const char* text) {
  return text ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

// The ";"-separated items of a hint, each cut and trimmed.
std::vector<std::string> HintItems(const std::string& hint) {
  std::vector<std::string> items;
  // A blank hint gives no items at all, which callers test with empty(). Otherwise empty items are
  // kept: "a;;b" gives three, so positions stay true to the hint.
  if (TrimText(hint).empty()) return items;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = hint.find(kHintSeparator, from);
    std::string item = hint.substr(from, at == std::string::npos ? std::string::npos : at - from);
    // The cut to kHintItemHigh + 1 characters comes before the trimming, so leading blanks count
    // towards the limit.
    items.push_back(TrimText(item.substr(0, kHintItemHigh + 1)));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return items;
}

// The number in braces after a word of a hint item ("min{5}").
bool HintNumber(const std::vector<std::string>& items, const char* word, std::int32_t& value) {
  for (const std::string& item : items) {
    // The word may stand anywhere in the item. An item without a readable number is passed over
    // and the search goes on, so the first usable one wins. When none is found, value is left
    // untouched and the caller's default stands.
    if (item.find(word) == std::string::npos) continue;
    const std::size_t open = item.find('{'), close = item.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    try {
      const long long v = std::stoll(item.substr(open + 1, close - open - 1));
      // Numbers beyond 32 bits are clamped to the limits; those too large even for long long make
      // stoll throw and count as unreadable.
      value = std::int32_t(std::clamp<long long>(v, kCountMin, kCountMax));
      return true;
    } catch (...) {
      continue;
    }
  }
  return false;
}

// The keyword in braces of a button item.
std::string BraceWord(const std::string& item) {
  // The closing brace is looked for from the opening one on, so a stray "}" earlier in the item
  // does no harm. "checkb Low {lo}" gives "lo".
  const std::size_t open = item.find('{'), close = item.find('}', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) return std::string();
  return TrimText(item.substr(open + 1, close - open - 1));
}

// A button's text: the item without its kind word and keyword.
std::string ButtonText(const std::string& item) {
  std::string t = item;
  const std::size_t open = t.find('{');
  // Everything from the brace on goes first, then the kind word: "checkb Low {lo}" becomes "checkb
  // Low ", then " Low ", and is trimmed to "Low".
  if (open != std::string::npos) t = t.substr(0, open);
  for (const char* w : {kCheckBoxWord, kRadioButtonWord}) {
    const std::size_t at = t.find(w);
    if (at != std::string::npos) t.erase(at, std::strlen(w));
  }
  return TrimText(t);
}

// Words of a text separated by blanks or ",".
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string w;
  for (char c : text) {
    if (c == ' ' || c == ',' || c == '\t') {
      // Runs of separators add no empty words: "lo, hi" gives just "lo" and "hi".
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

bool QuotedClass(TSyntaxToken token, TExclusiveAttributes exclusive) {
  // The range test depends on the numeric order of the enumerators, so a class inserted between
  // eaDataViewId and eaDSN becomes quoted too. CreateView and ReadDataFromView share this test,
  // which keeps unquoting and quoting in step.
  return (token == stString && exclusive != eaFont) || (exclusive >= eaDataViewId && exclusive <= eaDSN);
}

// Selects the current value among the items, or item 1, and shows it.
void SelectCurrent(vcont::CComboBox* box, const std::string& value) {
  // The list is brought up to date before it is searched.
  box->ListUpdated();
  const std::int32_t found = box->List && box->List->Pane ? box->List->Pane->Find(value.c_str()) : -1;
  if (found >= 0) box->SetSel(found);
  else if (box->Count() > 0) box->SetSel(0);
  // The text is set last, so a value that is not in the list is still shown although the first
  // item was selected.
  box->SetTextString(value.c_str());
}

vcont::CComboBox* Combo(const vcore::TRect& rect, std::uint32_t style) {
  auto* box = new vcont::CComboBox;
  box->Init(rect, style);
  return box;
}

void AddConstants(vcont::CComboBox* box, DWORD mask, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* frame) {
  // Without a compiler there are no constants to offer and the box simply keeps its other entries.
  if (compiler) qk_tool::AddConstToComboBox(box, mask, 0, "", false, compiler, frame);
}

// The optional set lists the characters the box must not take, not those it accepts.
vcont::CEditBox* Edit(const vcore::TRect& rect, const std::string& value, const TCharSet* refused = nullptr) {
  auto* box = new vcont::CEditBox;
  box->Init(rect, kPropertyTextHigh, value.c_str());
  if (refused) box->SetRefusedChars(CharsOf(*refused).c_str());
  return box;
}

// Whether a text names a constant of the compiler (looked up with the
// stack frame on top).
bool NamesConstant(qk_comp::CCompiler* compiler, qk_expr::CStackFrame* frame, const std::string& name) {
  if (!compiler || name.empty()) return false;
  // The frame is on the stack only for the lookup. Push and pop must stay paired under the same
  // condition, with no return between them, or the compiler is left with a foreign frame.
  if (frame) compiler->PushStackFrame(frame, false);
  char err[256] = {};
  DWORD found = 0;
  qk_expr::CDataElement* element =
      compiler->IdentifyDataElement(sizeof err - 1, err, DWORD(name.size()), name.c_str(), found);
  if (frame) compiler->PopStackFrame();
  return element && (element->Kind & qk_expr::dkConst) != 0;
}

template <class Box, typename Getter>
std::string Read(view::CView* view, Getter get) {
  // A view of another type gives an empty text rather than an error, so the caller cannot tell it
  // from an empty value.
  auto* box = dynamic_cast<Box*>(view);
  if (!box) return std::string();
  // Two more than the last index, zero-filled: the getter may fill index kPropertyTextHigh and a
  // terminator still follows.
  std::vector<char> buffer(kPropertyTextHigh + 2, 0);
  (box->*get)(kPropertyTextHigh, buffer.data());
  return Bounded(kPropertyTextHigh, buffer.data());
}

}  // namespace

// --- Literals ---------------------------------------------------------------------------------

std::vector<std::string> SplitOutsideLiterals(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  bool inside = false;
  int depth = 0;  // inside brackets (the level ranges of an access line)
  for (char c : text) {
    // A doubled quote inside a literal flips the state twice and so leaves it unchanged. With ","
    // as separator, "A[1,2],'x,y',B" splits into "A[1,2]", "'x,y'" and "B".
    if (c == kQuote) inside = !inside;
    if (!inside && c == '[') ++depth;
    // A "]" without its "[" is ignored, so the depth never goes below zero and later separators
    // still split.
    if (!inside && c == ']' && depth > 0) --depth;
    if (c == sep && !inside && depth == 0) {
      parts.push_back(TrimText(part));
      part.clear();
    } else {
      part += c;
    }
  }
  // The last part is added even when empty, so an empty text gives one empty part, unlike
  // HintItems.
  parts.push_back(TrimText(part));
  return parts;
}

void AddDataViewIds(vcont::CComboBox* box) {
  if (box == nullptr) return;
  // The blank entry comes first, so it is what SelectCurrent selects for a value not found in the
  // list. It is there even when no data view base exists.
  box->AddString("");
  if (!vdata::DataViewBase) return;
  vdata::TStr3_ id{};
  char name[80] = {};
  // The loop ends at the first index the base refuses. The identifier is read within its last
  // index, 3, as it may fill its array without a terminator.
  for (std::uint32_t i = 0; vdata::DataViewBase->GetDataViewProp2(i, id, sizeof name - 1, name, nullptr); ++i)
    box->AddString(std::string(id.data(), rtbase::StrLength(kDataViewIdHigh, id.data())).c_str());
}

std::string ToLiteral(const std::string& text) {
  // Room for every character to take two places, plus two quotes and the terminator: a text of 4
  // characters gets 11.
  std::vector<char> buffer(text.size() * 2 + 3, 0);
  qk_tool::StringToStringLiteral(DWORD(buffer.size() - 1), buffer.data(), DWORD(text.size()), text.c_str());
  return buffer.data();
}

std::string FromLiteral(const std::string& text) {
  std::vector<char> buffer(text.size() + 2, 0);
  qk_tool::StringLiteralToString(DWORD(buffer.size() - 1), buffer.data(), DWORD(text.size()), text.c_str());
  return buffer.data();
}

// --- The wild count box -----------------------------------------------------------------------

void CWildIntegerCountBox::UpdateText() {
  const std::string shown = Text().substr(0, kWildTextMax);
  const bool wildAccepted = refused_.find(kWildChar) == std::string::npos;
  // Only a lone "*" is kept as typed, and only while the box does not refuse that character.
  // Anything else, "*5" included, goes to the integer box's own update.
  if (wildAccepted && shown.size() == 1 && shown[0] == kWildChar) return;
  vcont::CIntegerCountBox::UpdateText();
}

// --- CreateView ---------------------------------------------------------------------------------

bool CreateView(const vcore::TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* frame,
                qk_vinst::CInstrument* instrument, DWORD valueHigh, const char* valueText, TSyntaxToken token,
                std::uint64_t attributes, TExclusiveAttributes exclusive, DWORD hintHigh, const char* hintText,
                bool suspendRedraw, view::CView*& view, DWORD errHigh, char* err) {
  // The result is true on every path, even where no editor is made, so a caller must test view and
  // not the result. A box handed out here was made with new.
  view = nullptr;
  if (err && errHigh > 0) err[0] = 0;
  std::string value = Bounded(valueHigh, valueText);
  const std::string hint = Bounded(hintHigh, hintText);
  const std::vector<std::string> items = HintItems(hint);
  // 1. A literal shows its text.
  if (QuotedClass(token, exclusive) && !value.empty() && TrimText(value).front() == kQuote)
    value = FromLiteral(value);
  const bool noConstants = (attributes & kAttrNoConstants) != 0;
  const bool freeText = (attributes & kAttrFreeText) != 0;
  // For the two pop-up boxes that hold a property string: the value is set both as shown text and
  // as property string, after Init. The temporary string belongs to this function and is released
  // here.
  auto setPopUp = [&](qk_sdiv::CPropertyPopUpBox* box) {
    vdstr::TDStringA* s = nullptr;
    utilkit::DStrAssignChars(s, value.data(), DWORD(value.size()));
    box->SetTextString(value.c_str());
    box->SetPropertyString(s);
    void* block = s;
    rtbase::StorageFree(block);
  };
  // 2. By the exclusive class.
  switch (DWORD(exclusive)) {
    // The one class that goes on to the token switch; all others return from this one.
    case eaNone:
      break;
    case eaFont: {
      std::uint32_t options = kFontOptionsBase;
      // Both words are searched in the whole hint, not item by item, so the separators do not
      // matter here.
      if (hint.find(kScalableWord) != std::string::npos) options |= kFontOnlyScalable;
      if (hint.find(kEffectsWord) != std::string::npos) options |= kFontEffectsPart;
      auto* box = new qk_sdiv::CFontPopUpBox;
      box->Init(rect, 0, "", options);
      box->SetFontString(DWORD(value.size()), value.c_str());
      view = box;
      return true;
    }
    case eaColor: {
      auto* box = new qk_sdiv::CColorPopUpBox;
      box->Init(rect, 0, "");
      box->SetColorString(DWORD(value.size()), value.c_str());
      view = box;
      return true;
    }
    case eaTimeMS: {
      auto* box = Combo(rect, kEditableComboStyle);
      if (!noConstants) AddConstants(box, kNumericConstants, compiler, frame);
      // The word is added whether or not constants are allowed, since it is a value of its own.
      box->AddString(kInfinite, qk_bmp::sicInfinite);
      SelectCurrent(box, value);
      view = box;
      return true;
    }
    case eaTypeKeywords: {
      auto* box = Combo(rect, kListComboStyle);
      for (const TTypeWord& t : kTypeWords)
        if (attributes & (1ull << t.Bit)) box->AddString(t.Word);
      SelectCurrent(box, value);
      view = box;
      return true;
    }
    case eaTimer: {
      auto* box = new qk_sdiv::CTimerView;
      box->Init(rect, compiler, frame, false);
      box->SetTimerString(DWORD(value.size()), value.c_str());
      view = box;
      return true;
    }
    case eaOwner: {
      auto* box = new qk_sdiv::COwnerBox;
      box->Init(rect, compiler, DWORD(value.size()), value.c_str());
      view = box;
      return true;
    }
    // No editor for this class: view stays null, and ReadDataFromView answers false for a null
    // view.
    case eaAccess:
      return true;
    case eaDriver: {
      auto* box = new qk_sdiv::CDriverBox;
      box->Init(rect, compiler, nullptr);
      box->SetDriverName(DWORD(value.size()), value.c_str());
      view = box;
      return true;
    }
    case eaReceivers: {
      auto* box = new qk_sdiv::CReceiversBox;
      box->Init(rect, compiler, DWORD(value.size()), value.c_str(), DWORD(hint.size()), hint.c_str(), false);
      view = box;
      return true;
    }
    case eaInstrument: {
      auto* box = new qk_sdiv::CInstrumentBox;
      box->Init(rect, compiler, DWORD(value.size()), value.c_str(), DWORD(hint.size()), hint.c_str(), false);
      view = box;
      return true;
    }
    case eaIdentifier: {
      auto* box = Combo(rect, kListComboStyle);
      // Constants of all three kinds are offered regardless of kAttrNoConstants, ahead of the
      // hint's own items.
      AddConstants(box, kBooleanConstants | kNumericConstants | kStringConstants, compiler, frame);
      for (const std::string& item : items) box->AddString(item.c_str());
      SelectCurrent(box, value);
      view = box;
      return true;
    }
    case eaBitset: {
      auto* box = new qk_sdiv::CButtonGroup;
      box->Init(rect);
      const std::vector<std::string> words = Words(value);
      // Each item must add exactly one button, even an empty one, because the reading side takes
      // bit k of the group's value as item k. For "checkb Low {lo};checkb Mid {mid};checkb High
      // {hi}" and the value "lo, hi", buttons 0 and 2 are on.
      for (const std::string& item : items) {
        const std::string word = BraceWord(item);
        // An item without a keyword can never be on, as no word of the value could name it.
        const bool on = !word.empty() && std::find(words.begin(), words.end(), word) != words.end();
        const std::string text = ButtonText(item);
        if (item.find(kRadioButtonWord) != std::string::npos)
          box->AddRadioButton(DWORD(text.size()), text.c_str(), on ? 1 : 0);
        else
          box->AddCheckBox(DWORD(text.size()), text.c_str(), on ? 1 : 0);
      }
      view = box;
      return true;
    }
    case eaDataViewId: {
      auto* box = Combo(rect, kPlainComboStyle);
      AddDataViewIds(box);
      SelectCurrent(box, value);
      view = box;
      return true;
    }
    case eaDirectory: {
      auto* box = new qk_sdiv::CDirNameBox;
      box->Init(rect, DWORD(value.size()), value.c_str());
      view = box;
      return true;
    }
    case eaFile:
    case eaFilePlain: {
      // The whole hint serves as filter, not only its first item. A blank hint, or one whose first
      // item is blank, is replaced by "*.*".
      const std::string filter = items.empty() || items[0].empty() ? std::string(kDefaultFileFilter) : hint;
      auto* box = new qk_sdiv::CFilePathBox;
      // Only eaFile passes the compiler on; eaFilePlain shares everything else but gets null.
      box->Init(rect, kFilePathHigh, value.c_str(), DWORD(filter.size()), filter.c_str(),
                exclusive == eaFile ? compiler : nullptr);
      view = box;
      return true;
    }
    case eaIcon: {
      auto* box = new qk_sdiv::CIconBox;
      box->Init(rect, DWORD(value.size()), value.c_str(), compiler);
      view = box;
      return true;
    }
    case eaSound: {
      // The sound box's edit starts empty: the path is shown after Init,
      // or a cell opened and closed unchanged would lose its value.
      auto* box = new qk_sdiv::CSoundBox;
      box->Init(rect, DWORD(value.size()), value.c_str(), compiler);
      box->SetSoundPath(DWORD(value.size()), value.c_str());
      view = box;
      return true;
    }
    case eaDSN: {
      auto* box = new qk_sdiv::CDataSourceNameBox;
      box->Init(rect, DWORD(value.size()), value.c_str(), compiler);
      view = box;
      return true;
    }
    case eaMaxCardinal: {
      auto* box = Combo(rect, kEditableComboStyle);
      if (!noConstants) AddConstants(box, kNumericConstants, compiler, frame);
      box->AddString(kNone);
      SelectCurrent(box, value.empty() ? std::string(kNone) : value);
      view = box;
      return true;
    }
    case eaServerList: {
      auto* box = new CServerListPopUpBox;
      box->Init(rect, 0, "", false);
      setPopUp(box);
      view = box;
      return true;
    }
    case eaClientAccess: {
      auto* box = new CClientAccessPopUpBox;
      box->Init(rect, compiler, frame);
      setPopUp(box);
      view = box;
      return true;
    }
    case eaDefaultFlag: {
      auto* box = Combo(rect, kEditableComboStyle);
      for (const char* w : {kDefault, kTrue, kFalse}) box->AddString(w);
      SelectCurrent(box, value);
      view = box;
      return true;
    }
    case eaHistory: {
      auto* box = new CHistoryPeriodPopUpBox;
      // The last index of the caption: sizeof counts 7 letters and the terminator, and 8 - 2 = 6.
      box->Init(rect, DWORD(sizeof kHistoryCaption - 2), kHistoryCaption, false);
      box->SetHistory(DWORD(value.size()), value.c_str());
      view = box;
      return true;
    }
    default:
      return true;  // no editor above class 24
  }
  // 3. By the syntax token.
  switch (token) {
    case stChoice:
      // A choice without items would be an empty list, so it falls back to a plain edit that
      // refuses separators and delimiters.
      if (!freeText && !items.empty()) {
        auto* box = Combo(rect, kListComboStyle);
        for (const std::string& item : items) box->AddString(item.c_str());
        SelectCurrent(box, value);
        view = box;
      } else {
        view = Edit(rect, value, &chsSeparatorsAndDelimiters);
      }
      return true;
    case stDataElement:
    case stDataElementHead: {
      auto* box = Combo(rect, kEditableComboStyle);
      // Redrawing is off only while the many elements are added, and the same flag turns it on
      // again below, also when there is no compiler and nothing was filled in.
      if (suspendRedraw) box->SetRedraw(false);
      if (compiler) {
        // The second and third kind masks both name kinds the attribute
        // leaves out (constants or system elements; arrays for a scalar,
        // inputs or outputs): they go to the filler's "none" mask.
        DWORD types = 0, kinds = 0, kinds2 = 0, kinds3 = 0;
        GetDataElementTypeAndKindFromAttr(attributes, types, kinds, kinds2, kinds3);
        qk_tool::AddDataElementsToComboBox(box, compiler, frame, 0, "", types, kinds, kinds2 | kinds3, 0);
      }
      if (suspendRedraw) box->SetRedraw(true);
      // For a head element the hint text itself becomes an entry; otherwise the entry is blank. It
      // comes after the elements.
      box->AddString(token == stDataElementHead ? hint.c_str() : "");
      SelectCurrent(box, value);
      view = box;
      return true;
    }
    case stExpression: {
      auto* box = new qk_sdiv::CExpressionBox;
      box->Init(rect, DWORD(value.size()), value.c_str(), compiler, frame, (attributes & kAttrExpressionDefault) != 0);
      view = box;
      return true;
    }
    case stProcedure: {
      auto* box = new qk_iprc::CProcedureBrowserBox;
      box->Init(rect, compiler, frame, instrument, DWORD(value.size()), value.c_str(), DWORD(hint.size()),
                hint.c_str());
      view = box;
      return true;
    }
    case stBoolean: {
      auto* box = Combo(rect, kEditableComboStyle);
      if (!noConstants) AddConstants(box, kBooleanConstants, compiler, frame);
      box->AddString(kTrue);
      box->AddString(kFalse);
      SelectCurrent(box, value);
      view = box;
      return true;
    }
    case stNumber:
      if (attributes & kAttrCountBox) {
        // Start values for whatever the hint leaves out: "min{0};max{10}" gives the range 0 to 10
        // and keeps step 1.
        std::int32_t min = kCountMin, max = kCountMax, step = 1;
        HintNumber(items, kMinWord, min);
        HintNumber(items, kMaxWord, max);
        HintNumber(items, kStepWord, step);
        long long number = 0;
        try {
          number = std::stoll(TrimText(value));
        } catch (...) {
          // Text that is no number, such as "*" or nothing, starts the box at 0; the original text
          // is put back after Init.
          number = 0;
        }
        auto* box = new CWildIntegerCountBox;
        // The set is a complement: all characters except those of integer numbers and "*". Leaving
        // "*" out of the refused ones is also what lets UpdateText keep it.
        box->SetRefusedChars(CharsOf(Without(chsAll, [] {
                                       TCharSet s = chsIntegerNumbers;
                                       s.Add(static_cast<unsigned char>(kWildChar));
                                       return s;
                                     }()))
                                 .c_str());
        box->Init(rect, std::int32_t(std::clamp<long long>(number, kCountMin, kCountMax)), min, max, step);
        const std::string t = TrimText(value);
        // Init has filled in a number, so an empty or "*" value must be restored after it. The
        // qualified call goes straight to the edit box's SetText, past any override in the derived
        // boxes.
        if (t.empty() || t == std::string(1, kWildChar)) box->vcont::CEditBox::SetText(t.c_str());
        view = box;
      } else if (!freeText && !noConstants) {
        auto* box = Combo(rect, kEditableComboStyle);
        AddConstants(box, kNumericConstants, compiler, frame);
        SelectCurrent(box, value);
        view = box;
      } else {
        view = Edit(rect, value);
        // The cast relies on Edit having just made the view. Here only the characters of real
        // numbers are accepted, while the count box above takes integers.
        static_cast<vcont::CEditBox*>(view)->SetRefusedChars(CharsOf(Without(chsAll, chsRealNumbers)).c_str());
      }
      return true;
    case stString:
      // Either attribute, free text or no constants, is enough to get the plain edit.
      if (!freeText && !noConstants) {
        auto* box = Combo(rect, kEditableComboStyle);
        AddConstants(box, kStringConstants, compiler, frame);
        SelectCurrent(box, value);
        view = box;
      } else {
        view = Edit(rect, value);
      }
      return true;
    default:
      // Tokens without a case of their own still get an editor, so for eaNone view is never null
      // on return.
      view = Edit(rect, value);
      return true;
  }
}

// --- ReadDataFromView ---------------------------------------------------------------------------

bool ReadDataFromView(view::CView* view, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* frame,
                      qk_vinst::CInstrument*, TSyntaxToken token, std::uint64_t, TExclusiveAttributes exclusive,
                      DWORD hintHigh, const char* hintText, std::string& value, DWORD errHigh, char* err) {
  // Cleared before anything can fail, so a false result leaves an empty value and not the old one.
  value.clear();
  if (err && errHigh > 0) err[0] = 0;
  if (!view) return false;
  std::string text;
  // The classes must match those of CreateView box for box: a new editor there needs its reader
  // here, or the default branch tries it as an expression, procedure, combo or edit box.
  switch (DWORD(exclusive)) {
    case eaFont:
      // An empty font string, which also results when the view is no font box, leads to a second
      // try with the text of a combo box.
      text = Read<qk_sdiv::CFontPopUpBox>(view, &qk_sdiv::CFontPopUpBox::GetFontString);
      if (text.empty())
        if (auto* box = dynamic_cast<vcont::CComboBox*>(view)) text = TrimText(box->GetText());
      break;
    case eaColor:
      text = Read<qk_sdiv::CColorPopUpBox>(view, &qk_sdiv::CColorPopUpBox::GetColorString);
      break;
    case eaTimer:
      text = Read<qk_sdiv::CTimerView>(view, &qk_sdiv::CTimerView::GetTimerString);
      break;
    case eaOwner:
      text = Read<qk_sdiv::COwnerBox>(view, &qk_sdiv::COwnerBox::GetOwner);
      break;
    case eaDriver:
      text = Read<qk_sdiv::CDriverBox>(view, &qk_sdiv::CDriverBox::GetDriverName);
      break;
    case eaReceivers:
      text = Read<qk_sdiv::CReceiversBox>(view, &qk_sdiv::CReceiversBox::GetReceivers);
      break;
    case eaInstrument:
      text = Read<qk_sdiv::CInstrumentBox>(view, &qk_sdiv::CInstrumentBox::GetInstrument);
      break;
    case eaDirectory:
      text = Read<qk_sdiv::CDirNameBox>(view, &qk_sdiv::CDirNameBox::GetDirName);
      break;
    case eaFile:
    case eaFilePlain:
      text = Read<qk_sdiv::CFilePathBox>(view, &qk_sdiv::CFilePathBox::GetFilePath);
      break;
    case eaIcon:
      text = Read<qk_sdiv::CIconBox>(view, &qk_sdiv::CIconBox::GetIconPath);
      break;
    case eaSound:
      text = Read<qk_sdiv::CSoundBox>(view, &qk_sdiv::CSoundBox::GetSoundPath);
      break;
    case eaDSN:
      text = Read<qk_sdiv::CDataSourceNameBox>(view, &qk_sdiv::CDataSourceNameBox::GetDSNPath);
      break;
    case eaBitset:
      if (auto* group = dynamic_cast<vcont::CButtonGroup*>(view)) {
        const std::vector<std::string> items = HintItems(Bounded(hintHigh, hintText));
        const std::uint32_t on = group->GetValue();
        // The value has 32 bits, so items past the 32nd are not read, and the shift stays in
        // range.
        for (std::size_t k = 0; k < items.size() && k < 32; ++k) {
          if ((on & (1u << k)) == 0) continue;
          const std::string word = BraceWord(items[k]);
          if (word.empty()) continue;
          // The separator goes in only between words: bits 0 and 2 give "lo, hi", which Words
          // takes apart again when the next editor is made.
          if (!text.empty()) text += ", ";
          text += word;
        }
      }
      break;
    case eaServerList:
      // When the box has a View, the text is taken from it; otherwise from the box itself.
      if (auto* box = dynamic_cast<CServerListPopUpBox*>(view)) text = box->View ? box->View->GetText() : box->GetText();
      break;
    case eaClientAccess:
      if (auto* box = dynamic_cast<CClientAccessPopUpBox*>(view)) text = box->View ? box->View->GetText() : box->GetText();
      break;
    case eaHistory:
      text = Read<CHistoryPeriodPopUpBox>(view, &CHistoryPeriodPopUpBox::GetHistory);
      break;
    default:
      if (auto* box = dynamic_cast<qk_sdiv::CExpressionBox*>(view)) text = box->Text();
      else if (dynamic_cast<qk_iprc::CProcedureBrowserBox*>(view))
        text = Read<qk_iprc::CProcedureBrowserBox>(view, &qk_iprc::CProcedureBrowserBox::GetProcedure);
      else if (auto* combo = dynamic_cast<vcont::CComboBox*>(view)) text = combo->GetText();
      else if (auto* edit = dynamic_cast<vcont::CEditBox*>(view)) text = edit->Text();
      if (DWORD(exclusive) == eaMaxCardinal && TrimText(text) == kNone) text.clear();
      break;
  }
  // 3. and 4. A string's name of a constant stays bare; any other text
  // that is not empty becomes its literal.
  if (QuotedClass(token, exclusive) && !text.empty()) {
    // Only string tokens can name a constant; the other quoted classes always become literals. If
    // MaxText is a constant it stays bare, while an unknown word hello is stored as 'hello'. An
    // empty text is neither looked up nor quoted.
    const bool constant = token == stString && NamesConstant(compiler, frame, TrimText(text));
    if (!constant) text = ToLiteral(text);
    else text = TrimText(text);
  }
  value = text;
  return true;
}

// --- The data inspectors' forms -----------------------------------------------------------------

view::CView* CreateView(const vcore::TRect& rect, qk_expr::CExpressionEngine*, DWORD textHigh, const char* text,
                        TSyntaxToken, std::uint64_t, TExclusiveAttributes, DWORD, const char*, bool, DWORD errHigh,
                        char* err) {
  if (err && errHigh > 0) err[0] = 0;
  // Token, attributes, class and hint play no part in this form: every value gets a plain edit,
  // and the caller receives the new view as the result.
  return Edit(rect, Bounded(textHigh, text));
}

bool ReadDataFromView(view::CView* view, qk_expr::CExpressionEngine*, TSyntaxToken, std::uint64_t,
                      TExclusiveAttributes, DWORD, const char*, std::string& result, DWORD errHigh, char* err) {
  if (err && errHigh > 0) err[0] = 0;
  // Unlike the form above, a view of the wrong type gives false here, and result keeps what it
  // held.
  auto* box = dynamic_cast<vcont::CEditBox*>(view);
  if (!box) return false;
  result = box->Text();
  return true;
}

}  // namespace qk_desc
