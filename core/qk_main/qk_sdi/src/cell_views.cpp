// The editor views of the inspector's parameter cells
// (CSyntaxListElem::CreateView, ReadDataFromView, WriteDataToView in
// qk_sdi/syntax_cells.h): the view a cell's value kind or, without one, its
// syntax token chooses, how it is set up from the cell, and how its text
// comes back into the cell.
//
// String-like cells (token stString and the kinds of a data view id up to
// a data source name) hold the kit's enclosed form ('text', the apostrophes
// inside single): the view shows the text between the outer apostrophes and
// reads back the enclosed form; the source writer makes the literal.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_desc/charsets.h"
#include "qk_desc/property_views.h"
#include "qk_expr/element.h"
#include "qk_iprc/proc_browser.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/choice_boxes.h"
#include "qk_sdiv/expression_box.h"
#include "qk_sdiv/expression_editors.h"
#include "qk_sdiv/history_gravity.h"
#include "qk_sdiv/instrument_choosers.h"
#include "qk_sdiv/path_boxes.h"
#include "qk_tool/element_lists.h"
#include "qk_vinst/description.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "views/vdata.h"

namespace qk_sdi {

namespace {

using namespace qk_desc;

// Encloses the literal in a string-like cell's text. Unquoted takes it off for the view and
// ReadDataFromView puts it back, so the two must agree on it.
constexpr char kQuote = '\'';
constexpr char kItemSeparator = ';';
// The mark a group cell shows for differing values, allowed among the integer characters so that a
// count box can hold it.
constexpr char kWildChar = '*';
// Names splits at blanks and commas, so a text joined with this reads back as the same names;
// another separator would have to be taught to Names too.
constexpr char kBitsetJoin[] = ", ";
constexpr char kInfinite[] = "infinite";
constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";
// A stem, searched for anywhere in an item, so "checkbox{Top}" and any other item holding "checkb"
// count as check boxes.
constexpr char kCheckBoxWord[] = "checkb";
constexpr char kRadioButtonWord[] = "radiob";
constexpr char kScalableWord[] = "only_scalable";
constexpr char kEffectsWord[] = "effect_part";
constexpr char kMinWord[] = "min";
constexpr char kMaxWord[] = "max";
constexpr char kStepWord[] = "step";
constexpr char kDefaultFileFilter[] = "*.*";
// The highest indices of the texts handed to the views.
constexpr DWORD kCaptionHigh = 79;
// A highest index, as Cut takes it: 79 keeps 80 characters.
constexpr DWORD kItemHigh = 79;
constexpr DWORD kBitNameHigh = 63;
constexpr DWORD kFilterHigh = 259;
// Limits the edit boxes and sizes the buffers the getters fill, so text typed up to the limit fits
// when it is read back.
constexpr DWORD kViewTextHigh = 8191;
constexpr DWORD kCountTextHigh = 31;
// One bit an item in a std::uint32_t. The loops stop here because a shift by 32 would be
// undefined.
constexpr std::uint32_t kBitsetItems = 32;
// The view set-ups of the table.
constexpr std::uint32_t kFontOptionsBase = 4;
constexpr std::uint32_t kFontOnlyScalable = 1;
constexpr std::uint32_t kFontEffectsPart = 2;
// Given to the combo boxes whose text need not be a line of the list: times, numbers, strings and
// maximum counts.
constexpr std::uint32_t kEditComboStyle = 0x10001;
// Given to the combo boxes that offer a fixed set of lines: identifiers, data view ids, choices
// and booleans.
constexpr std::uint32_t kChoiceComboStyle = 0x30001;
constexpr std::uint32_t kListLines = 16;
// Written as a subtraction because 2147483648 does not fit an int, so the negated literal would
// have a wider type.
constexpr std::int32_t kCountMin = -2147483647 - 1;
constexpr std::int32_t kCountMax = 2147483647;
// A separator line of a combo box's list.
constexpr char kComboSeparator[] = "-";

// Takes the highest index, not a length: Cut("abcdef", 3) gives "abcd". The addition is done in
// std::size_t so that a large DWORD does not wrap before it is widened.
std::string Cut(const std::string& text, DWORD high) { return text.substr(0, std::size_t(high) + 1); }

// Strips blanks and tabs at both ends only. A text of nothing but these gives "", and the early
// return keeps npos out of the length sum below.
std::string Trim(const std::string& text) {
  const std::size_t from = text.find_first_not_of(" \t");
  if (from == std::string::npos) return std::string();
  return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// The ";"-items of a syntax text, each cut.
std::vector<std::string> Items(const std::string& syntax, DWORD high) {
  // Empty pieces are kept, so positions stay true to the syntax text: "a;;b" gives "a", "" and
  // "b", and "a;" gives "a" and "". Bit-set bits are numbered by these positions. Only a wholly
  // empty text gives no items.
  std::vector<std::string> items;
  if (syntax.empty()) return items;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = syntax.find(kItemSeparator, from);
    items.push_back(Cut(syntax.substr(from, at == std::string::npos ? std::string::npos : at - from), high));
    if (at == std::string::npos) return items;
    from = at + 1;
  }
}

// The part of an item inside "{}" (empty without braces).
std::string Braced(const std::string& item) {
  // Runs from the first "{" to the first "}" after it, so "checkbox{Top}" gives "Top". An item
  // without the closing brace counts as having none.
  const std::size_t open = item.find('{');
  const std::size_t close = open == std::string::npos ? std::string::npos : item.find('}', open);
  return close == std::string::npos ? std::string() : item.substr(open + 1, close - open - 1);
}

// The number in braces of the item that holds a word ("min{0}").
bool ItemNumber(const std::vector<std::string>& items, const char* word, std::int32_t& value) {
  // An item that holds the word but no clean number is passed over and the search goes on. The
  // value is written only on success, so callers preset their default: with "min{0};max{100}" a
  // step preset to 1 stays 1.
  for (const std::string& item : items) {
    if (item.find(word) == std::string::npos) continue;
    char* end = nullptr;
    const std::string number = Trim(Braced(item));
    const long long v = std::strtoll(number.c_str(), &end, 10);
    // Refuses an empty number and one with anything after the digits, such as "5x", which strtoll
    // alone would read as 5.
    if (number.empty() || *end != 0) continue;
    // Clamped while still 64 bits wide, so "max{3000000000}" becomes 2147483647 instead of
    // wrapping to a negative number.
    value = std::int32_t(std::clamp<long long>(v, kCountMin, kCountMax));
    return true;
  }
  return false;
}

// The names of a text separated by blanks and commas.
std::vector<std::string> Names(const std::string& text) {
  std::vector<std::string> names;
  std::string name;
  // The blank added at the end closes the last name, so no extra step is needed after the loop.
  // Runs of separators give no empty names: "a, b" yields "a" and "b".
  for (char c : text + ' ') {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else {
      name += c;
    }
  }
  return names;
}

// A decimal cardinal: digits only.
bool IsCardinal(const std::string& text) {
  // The empty text is refused explicitly, since all_of holds for an empty range. Signs, blanks and
  // "*" fail too; the size of the number is not checked.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text as a view shows it. A cell that is not string-like is returned untouched, so an
// apostrophe in an expression survives. Each end is tested by itself, so a bare constant name
// comes through whole, and 'it's' becomes it's because the inner apostrophe is not looked at.
std::string Unquoted(const CSyntaxListElem& cell) {
  std::string text = cell.Text;
  if (!cell.IsStringLike()) return text;
  // After this a text of one apostrophe is empty, which is why the next test asks for emptiness
  // again before it calls back().
  if (!text.empty() && text.front() == kQuote) text.erase(0, 1);
  if (!text.empty() && text.back() == kQuote) text.pop_back();
  return text;
}

// The caption of the pop-up boxes: the text of the property's head cell, or "" for a cell without
// a head.
std::string HeadText(const CSyntaxListElem& cell) { return cell.Head ? Cut(cell.Head->Text, kCaptionHigh) : std::string(); }

// Every combo box: the line equal to the text selected (line 1 when there
// is none), the text in the field.
void ShowInCombo(vcont::CComboBox* box, const std::string& text) {
  // Brings the list up to date before it is counted and searched; callers add or insert their
  // lines first.
  box->ListUpdated();
  std::int32_t line = 1;
  for (std::int32_t i = 1; i <= box->Count(); ++i)
    if (box->GetString(i) == text) {
      line = i;
      break;
    }
  if (box->Count() > 0) box->SetSelIndex(line);
  box->SetTextString(text.c_str());
}

// The caller takes the new box over. In CreateView it becomes PView and is ended by DoneView.
qk_sdiv::CDelComboBox* DelCombo(const vcore::TRect& rect, std::uint32_t style, std::uint32_t lines) {
  auto* box = new qk_sdiv::CDelComboBox;
  box->Init(rect, style, lines);
  return box;
}

// Adds the constants of the given types that can be seen from the inspector's compiler and local
// frame. Without an inspector or a compiler the list stays as it was, so an editor can still be
// made outside one.
void AddConstants(vcont::CComboBox* box, DWORD types, CInstrumentInspector* inspector) {
  if (inspector && inspector->PCompiler)
    qk_tool::AddConstToComboBox(box, types, 0, "*", false, inspector->PCompiler, inspector->LocalFrame);
}

// Numeric constants, a separator at line 1 when there are any, and
// "<smazat>" at line 1.
void AddDeletableConstants(vcont::CComboBox* box, DWORD types, bool constants, CInstrumentInspector* inspector) {
  if (constants) AddConstants(box, types, inspector);
  box->ListUpdated();
  if (box->Count() > 0) box->InsertString(1, kComboSeparator);
  // Choosing this line puts its text into the field; ReadDataFromView recognises it there and
  // empties the cell.
  box->InsertString(1, qk_sdi_::_CB_DELETE);
  box->ListUpdated();
}

// Makes a plain edit box holding the text. The box knows only refused characters, so an accepted
// set is turned into its complement. Both sets go through the same setter, and callers here give
// at most one of them.
vcont::CEditBox* Edit(const vcore::TRect& rect, const std::string& text, const TCharSet* accepted = nullptr,
                      const TCharSet* refused = nullptr) {
  auto* box = new vcont::CEditBox;
  box->Init(rect, kViewTextHigh, text.c_str());
  if (accepted) box->SetRefusedChars(CharsOf(Without(chsAll, *accepted)).c_str());
  if (refused) box->SetRefusedChars(CharsOf(*refused).c_str());
  return box;
}

// The integer characters: "-", the digits and the group mark "*".
TCharSet IntegerChars() {
  // Works on a copy, so the shared integer set stays without the group mark.
  TCharSet set = chsIntegerNumbers;
  set.Add(static_cast<unsigned char>(kWildChar));
  return set;
}

// Reads a view's text through a getter that fills a buffer. The member pointer lets one function
// serve all the box classes, whose getters have different names but this one shape.
template <class Box>
std::string ReadBounded(Box* box, void (Box::*get)(std::uint32_t, char*)) {
  // One character more than the indices 0 to kViewTextHigh and zeroed, so the text ends in a zero
  // and a getter that writes nothing gives "".
  std::vector<char> buffer(kViewTextHigh + 2, 0);
  (box->*get)(kViewTextHigh, buffer.data());
  return std::string(buffer.data(), rtbase::StrLength(kViewTextHigh, buffer.data()));
}

// The same for getters that answer bool. The answer is not used: what counts is the text left in
// the zeroed buffer, "" if nothing was written.
template <class Box>
std::string ReadBoundedBool(Box* box, bool (Box::*get)(std::uint32_t, char*)) {
  std::vector<char> buffer(kViewTextHigh + 2, 0);
  (box->*get)(kViewTextHigh, buffer.data());
  return std::string(buffer.data(), rtbase::StrLength(kViewTextHigh, buffer.data()));
}

// The 32-bit set of the bit-set items named in a text.
std::uint32_t CheckedItems(const std::vector<std::string>& items, const std::string& text) {
  // Whole names are compared, so "Top" in the text does not check an item named "TopLeft".
  const std::vector<std::string> names = Names(text);
  std::uint32_t set = 0;
  for (std::size_t n = 0; n < items.size() && n < kBitsetItems; ++n) {
    // Cut at the same length as the button captions and the names written back, so all three agree
    // on a long name. An item without a name is never checked.
    const std::string name = Cut(Braced(items[n]), kBitNameHigh);
    // The bit is the item's place in the syntax text, not its button's number: with the items
    // "checkbox{A};checkbox{B}" the text "B" gives 2.
    if (!name.empty() && std::find(names.begin(), names.end(), name) != names.end()) set |= 1u << n;
  }
  return set;
}

// Whether a bit-set item has a button (a check box or a radio button).
bool HasButton(const std::string& item) {
  // ButtonsOf and ItemsOf count buttons with this test, and CreateView adds buttons for the same
  // two words. If they disagreed, every later button would stand for the wrong item.
  return item.find(kCheckBoxWord) != std::string::npos || item.find(kRadioButtonWord) != std::string::npos;
}

// The group's value (bits by button) from a set by item, and back; an item
// without a button keeps its bit from the cell's text, since nothing in the
// group can change it.
std::uint32_t ButtonsOf(const std::vector<std::string>& items, std::uint32_t set) {
  std::uint32_t value = 0, button = 0;
  for (std::size_t n = 0; n < items.size() && n < kBitsetItems; ++n) {
    if (!HasButton(items[n])) continue;
    // Bits close up over items without a button. With three items of which the second has none,
    // item set 101 (binary) becomes button value 11.
    if (set & (1u << n)) value |= 1u << button;
    ++button;
  }
  return value;
}

// Undoes ButtonsOf. With three items of which the second has no button, value 11 (binary) and kept
// 010 give 111: the first and third bits come from the buttons, the second from the kept set.
std::uint32_t ItemsOf(const std::vector<std::string>& items, std::uint32_t value, std::uint32_t kept) {
  std::uint32_t set = 0, button = 0;
  for (std::size_t n = 0; n < items.size() && n < kBitsetItems; ++n) {
    if (!HasButton(items[n])) {
      set |= kept & (1u << n);
      continue;
    }
    if (value & (1u << button)) set |= 1u << n;
    ++button;
  }
  return set;
}

// Decides whether an unquoted text in a string cell names a constant and so must stay without
// apostrophes. Without a compiler nothing can be looked up and the answer is no, so the text is
// treated as a literal.
bool IsConstantName(CInstrumentInspector* inspector, const std::string& text) {
  if (!inspector || !inspector->PCompiler) return false;
  qk_comp::CCompiler* compiler = inspector->PCompiler;
  // The local frame is pushed so that the instrument's own constants are found too. The pop below
  // has the same condition, which keeps the compiler's frame stack balanced.
  if (inspector->LocalFrame) compiler->PushStackFrame(inspector->LocalFrame, false);
  // Only filled for the call. A text that names nothing is an ordinary case here, so the message
  // is dropped.
  char err[256] = {};
  DWORD found = 0;
  qk_expr::CDataElement* element = compiler->IdentifyDataElement(sizeof err - 1, err, DWORD(text.size()), text.c_str(), found);
  if (inspector->LocalFrame) compiler->PopStackFrame();
  // Naming some element is not enough: a variable's name, for instance, gives false and is
  // enclosed as a literal.
  return element && (element->Kind & qk_expr::dkConst) != 0;
}

// Null both for a cell without a pane and for a pane of another class; CreateView gives neither of
// them a view.
CEditPane* PaneOf(const CSyntaxListElem& cell) { return dynamic_cast<CEditPane*>(cell.EditPane); }

}  // namespace

// Relies on the order of the enumerators: a kind placed between eaDataViewId and eaDSN becomes
// string-like, and its cells then gain and lose apostrophes in Unquoted and ReadDataFromView.
bool CSyntaxListElem::IsStringLike() const {
  return Token == qk_desc::stString || (Kind >= qk_desc::eaDataViewId && Kind <= qk_desc::eaDSN);
}

// Looks at the cell's own attribute bit alone, whatever its token or kind. CreateView uses it to
// choose a password box over a list of constants.
bool CSyntaxListElem::IsMaskedText() const {
  return (Attributes & qk_vinst::rfMaskedText) != 0;
}

std::string MaskedText(const std::string& shown) {
  // The size test keeps a single apostrophe from counting as both ends. 'abcd' gives four stars
  // without apostrophes, '' gives "", and a constant's name comes back readable.
  if (shown.size() < 2 || shown.front() != kQuote || shown.back() != kQuote) return shown;
  return std::string(shown.size() - 2, '*');
}

// May be called at any time: it does nothing without a view, and clearing PView makes a second
// call harmless.
void CSyntaxListElem::DoneView() {
  if (!PView) return;
  // A pane put into PView by CreateView is the same object as EditPane, so deleting it here would
  // leave the cell with a dangling pane.
  if (PView != EditPane) {
    PView->Done();
    delete PView;
  }
  PView = nullptr;
}

// The kind is asked first; only a cell of kind eaNone goes on to its token. Each branch makes its
// box, fills it from the unquoted text and leaves it in made, which becomes PView at the end.
// Panes set PView themselves and return early. ReadDataFromView and WriteDataToView choose by the
// same kind and token, so a new view class here needs its counterpart in both.
bool CSyntaxListElem::CreateView(const vcore::TRect& cellRect, int height, CInstrumentInspector* inspector, DWORD high,
                                 char* message) {
  // Cleared first, so an old message is not taken for this call's when no error text is written.
  if (message && high > 0) message[0] = 0;
  if (PView) return true;  // the cell has its view already
  // Height 0 leaves the height to the view; those with an edit height are given it through
  // SetHeight. Edit panes take the full cellRect instead.
  const vcore::TRect rect{cellRect.x, cellRect.y, cellRect.w, 0};
  const std::string shown = Unquoted(*this);
  // The attribute bit forbids constants, so the sense is turned round here: true means that they
  // may be offered.
  const bool constants = (Attributes & kAttrNoConstants) == 0;
  const bool freeText = (Attributes & kAttrFreeText) != 0;
  qk_comp::CCompiler* compiler = inspector ? inspector->PCompiler : nullptr;
  qk_expr::CStackFrame* frame = inspector ? inspector->LocalFrame : nullptr;
  const std::string caption = HeadText(*this);
  view::CView* made = nullptr;
  switch (DWORD(Kind)) {
    // Leaves the switch with made still null, and the token switch below makes the view.
    case eaNone:
      break;
    case eaFont: {
      // The words in the syntax add bits to the base: "only_scalable" gives 4 + 1 = 5, and with
      // "effect_part" as well 7.
      std::uint32_t options = kFontOptionsBase;
      if (Syntax.find(kScalableWord) != std::string::npos) options |= kFontOnlyScalable;
      if (Syntax.find(kEffectsWord) != std::string::npos) options |= kFontEffectsPart;
      auto* box = new qk_sdiv::CFontPopUpBox;
      box->Init(rect, DWORD(caption.size()), caption.c_str(), options);
      box->SetFontString(DWORD(shown.size()), shown.c_str());
      made = box;
      break;
    }
    case eaColor: {
      auto* box = new qk_sdiv::CColorPopUpBox;
      box->Init(vcore::TRect{rect.x, rect.y, 0, 0}, DWORD(caption.size()), caption.c_str());
      box->SetColorString(DWORD(shown.size()), shown.c_str());
      made = box;
      break;
    }
    case eaTimeMS: {
      auto* box = DelCombo(rect, kEditComboStyle, 0);
      if (constants) AddConstants(box, kNumericConstants, inspector);
      box->ListUpdated();
      // Inserted after the constants, so "infinite" is the first line whether or not there are
      // any.
      box->InsertString(1, kInfinite, qk_bmp::sicInfinite);
      ShowInCombo(box, shown);
      made = box;
      break;
    }
    case eaTimer: {
      auto* box = new qk_sdiv::CTimerView;
      box->Init(rect, compiler, frame, true);
      box->SetTimerString(DWORD(shown.size()), shown.c_str());
      made = box;
      break;
    }
    case eaOwner: {
      auto* box = new qk_sdiv::COwnerBox;
      box->Init(rect, compiler, DWORD(shown.size()), shown.c_str());
      made = box;
      break;
    }
    case eaAccess: {
      auto* box = new qk_sdiv::CAccessPopUpBox;
      box->Init(rect, compiler, frame);
      box->SetAccessString(DWORD(shown.size()), shown.c_str());
      made = box;
      break;
    }
    case eaDriver: {
      auto* box = new qk_sdiv::CDriverBox;
      box->Init(rect, compiler, nullptr);
      box->SetDriverName(DWORD(shown.size()), shown.c_str());
      made = box;
      break;
    }
    case eaReceivers: {
      auto* box = new qk_sdiv::CReceiversPopUpBox;
      box->Init(rect, compiler, DWORD(caption.size()), caption.c_str(), DWORD(shown.size()), shown.c_str(),
                DWORD(Syntax.size()), Syntax.c_str(), false);
      made = box;
      break;
    }
    case eaInstrument: {
      auto* box = new qk_sdiv::CInstrumentPopUpBox;
      box->Init(rect, compiler, DWORD(shown.size()), shown.c_str(), DWORD(Syntax.size()), Syntax.c_str(), true);
      made = box;
      break;
    }
    case eaIdentifier: {
      auto* box = DelCombo(rect, kChoiceComboStyle, kListLines);
      if (Token == stBoolean) AddConstants(box, kBooleanConstants, inspector);
      else if (Token == stNumber) AddConstants(box, kNumericConstants, inspector);
      else if (Token == stString) AddConstants(box, kStringConstants, inspector);
      box->ListUpdated();
      std::int32_t line = 1;
      for (const std::string& item : Items(Syntax, kItemHigh)) box->InsertString(line++, item.c_str());
      ShowInCombo(box, shown);
      made = box;
      break;
    }
    case eaBitset: {
      auto* box = new qk_sdiv::CButtonGroup;
      box->Init(rect);
      const std::vector<std::string> items = Items(Syntax, kViewTextHigh);
      // Buttons are added in item order and items without a button word are skipped, exactly as
      // ButtonsOf counts them, so button n of the group is bit n of its value.
      for (std::size_t n = 0; n < items.size() && n < kBitsetItems; ++n) {
        const std::string name = Cut(Braced(items[n]), kBitNameHigh);
        if (items[n].find(kCheckBoxWord) != std::string::npos)
          box->AddCheckBox(DWORD(name.size()), name.c_str(), 0);
        else if (items[n].find(kRadioButtonWord) != std::string::npos)
          box->AddRadioButton(DWORD(name.size()), name.c_str(), 0);
      }
      // Two steps: the names in the cell's text become a set by item, then a set by button. It
      // follows the buttons' creation, so the group already has what the bits refer to.
      box->SetValue(ButtonsOf(items, CheckedItems(items, shown)));
      made = box;
      break;
    }
    case eaDataViewId: {
      auto* box = DelCombo(rect, kChoiceComboStyle, kListLines);
      qk_desc::AddDataViewIds(box);
      ShowInCombo(box, shown);
      made = box;
      break;
    }
    case eaDirectory: {
      auto* box = new qk_sdiv::CDirNameBox;
      box->Init(rect, DWORD(shown.size()), shown.c_str());
      box->SetHeight(height);
      made = box;
      break;
    }
    case eaFile:
    case eaFilePlain: {
      // A cell whose syntax names no filter lists all files.
      const std::string filter = Cut(Syntax.empty() ? std::string(kDefaultFileFilter) : Syntax, kFilterHigh);
      auto* box = new qk_sdiv::CFilePathBox;
      box->Init(rect, DWORD(shown.size()), shown.c_str(), DWORD(filter.size()), filter.c_str(),
                Kind == eaFile ? compiler : nullptr);
      box->SetHeight(height);
      made = box;
      break;
    }
    case eaIcon: {
      auto* box = new qk_sdiv::CIconBox;
      box->Init(rect, DWORD(shown.size()), shown.c_str(), compiler);
      box->SetHeight(height);
      made = box;
      break;
    }
    case eaSound: {
      auto* box = new qk_sdiv::CSoundBox;
      box->Init(rect, DWORD(shown.size()), shown.c_str(), compiler);
      // The sound box starts empty: the cell's path is shown explicitly, or
      // closing the editor unchanged would erase it.
      box->SetSoundPath(DWORD(shown.size()), shown.c_str());
      box->SetHeight(height);
      made = box;
      break;
    }
    case eaDSN: {
      auto* box = new qk_sdiv::CDataSourceNameBox;
      box->Init(rect, DWORD(shown.size()), shown.c_str(), compiler);
      box->SetHeight(height);
      made = box;
      break;
    }
    case eaMaxCardinal: {
      auto* box = DelCombo(rect, kEditComboStyle, kListLines);
      AddDeletableConstants(box, kNumericConstants, constants, inspector);
      ShowInCombo(box, IsCardinal(shown) ? shown : std::string());
      made = box;
      break;
    }
    case eaHistory: {
      auto* box = new qk_sdiv::CHistoryEditor;
      box->Init(rect, DWORD(caption.size()), caption.c_str(), false);
      box->SetHistory(DWORD(shown.size()), shown.c_str());
      made = box;
      break;
    }
    case eaGravity: {
      auto* box = new qk_sdiv::CGravityCombo;
      box->Init(rect);
      box->SetGravity(DWORD(shown.size()), shown.c_str());
      made = box;
      break;
    }
    default:
      // True with PView still null, so a caller must look at PView and not only at the answer
      // before using the view.
      return true;  // the types keyword and kinds 21 to 23 have no editor
  }
  if (Kind == eaNone) {
    switch (Token) {
      case stValue:
        made = Edit(rect, shown);
        break;
      case stChoice:
        // A choice without a hint has no items to choose from (the
        // instrument's name): its text is typed, without the characters
        // that end a name.
        if (freeText || Syntax.empty()) {
          made = Edit(rect, shown, nullptr, &chsSeparatorsAndDelimiters);
        } else {
          auto* box = DelCombo(rect, kChoiceComboStyle, 0);
          for (const std::string& item : Items(Syntax, kItemHigh)) box->AddString(item.c_str());
          ShowInCombo(box, shown);
          made = box;
        }
        break;
      case stDataElement:
      case stDataElementHead: {
        // An element head takes its title from its own syntax; any other element cell takes it
        // from the head of its property.
        const std::string title = Token == stDataElementHead ? Cut(Syntax, kCaptionHigh) : caption;
        DWORD types = 0, kinds = 0, kinds2 = 0, kinds3 = 0;
        // The element types and kinds to offer are packed into the cell's attributes and unpacked
        // here for the box.
        GetDataElementTypeAndKindFromAttr(Attributes, types, kinds, kinds2, kinds3);
        const bool sorted = inspector && (inspector->Value & ioDataElementFlag) != 0;
        auto* box = new qk_sdiv::CDataElementPopUpBox;
        box->Init(rect, DWORD(title.size()), title.c_str(), 0, "", compiler, frame, types, kinds, kinds2, kinds3, sorted);
        const std::string preset = Token == stDataElementHead ? Syntax : shown;
        box->SetDataElement(DWORD(preset.size()), preset.c_str());
        made = box;
        break;
      }
      case stExpression: {
        auto* box = new qk_sdiv::CExpressionBox;
        box->Init(rect, DWORD(shown.size()), shown.c_str(), compiler, frame, (Attributes & kAttrExpressionDefault) != 0);
        box->SetHeight(height);
        made = box;
        break;
      }
      case stProcedure: {
        auto* box = new qk_iprc::CProcedureBrowserPopUpBox;
        // The browser is given the first instrument of the inspector and that instrument's
        // procedure entries. With no inspector or an empty list both are null.
        CInstrumentSyntaxListElem* first =
            inspector ? static_cast<CInstrumentSyntaxListElem*>(inspector->Instruments.first) : nullptr;
        box->Init(rect, compiler, frame, first ? first->Instrument : nullptr, first ? &first->Procedures : nullptr,
                  DWORD(Syntax.size()), Syntax.c_str(), DWORD(shown.size()), shown.c_str());
        made = box;
        break;
      }
      case stBoolean: {
        auto* box = DelCombo(rect, kChoiceComboStyle, 0);
        if (constants) AddConstants(box, kBooleanConstants, inspector);
        box->ListUpdated();
        box->InsertString(1, kTrue);
        box->InsertString(1, kFalse);
        ShowInCombo(box, shown);
        made = box;
        break;
      }
      case stNumber:
        if (Attributes & kAttrCountBox) {
          const std::vector<std::string> items = Items(Syntax, kViewTextHigh);
          // The full 32-bit range and a step of 1 hold unless the syntax says otherwise, since
          // ItemNumber leaves a value alone when its word is missing.
          std::int32_t min = kCountMin, max = kCountMax, step = 1;
          ItemNumber(items, kMinWord, min);
          ItemNumber(items, kMaxWord, max);
          ItemNumber(items, kStepWord, step);
          // A text that is no number, such as the group mark, counts as 0 here; the field's text
          // is set separately below.
          const long long number = std::strtoll(Trim(shown).c_str(), nullptr, 10);
          auto* box = new CWildIntegerCountBox;
          box->SetRefusedChars(CharsOf(Without(chsAll, IntegerChars())).c_str());
          box->Init(rect, std::int32_t(std::clamp<long long>(number, kCountMin, kCountMax)), min, max, step);
          // The group mark of differing values stays in the box (the wild
          // box keeps it), so that closing the editor unchanged leaves the
          // instruments' own values alone.
          box->vcont::CEditBox::SetText(Cut(shown, kCountTextHigh).c_str());
          made = box;
        } else if (!freeText && constants) {
          auto* box = DelCombo(rect, kEditComboStyle, 0);
          AddDeletableConstants(box, kNumericConstants, true, inspector);
          ShowInCombo(box, shown);
          made = box;
        } else {
          made = Edit(rect, shown, &chsRealNumbers);
        }
        break;
      case stString:
        if (IsMaskedText()) {
          // No constants' list: its edit text would show the secret.
          auto* box = Edit(rect, shown);
          box->SetOptions(vcont::eoPassword);
          made = box;
        } else if (!freeText && constants) {
          auto* box = DelCombo(rect, kEditComboStyle, 0);
          AddDeletableConstants(box, kStringConstants, true, inspector);
          ShowInCombo(box, shown);
          made = box;
        } else {
          made = Edit(rect, shown);
        }
        break;
      case stCellPane:
      case stSheetPane: {
        CEditPane* pane = PaneOf(*this);
        if (!pane) return true;  // a cell without a pane gets no view
        qk_vinst::CInstrument* clone = nullptr;
        // Only panes that ask for a clone get one; the others are activated with null. A failed
        // clone ends the call with no view and nothing to dispose of.
        if (pane->Options & poNeedsClone) {
          if (!inspector || !inspector->CreateInspectorClone(true, high, message, clone)) return false;
          // Takes the clone out of its owner, so that the owner no longer refers to it when it is
          // disposed of below.
          if (clone->Owner) clone->Owner->Forget(clone);
        }
        pane->SetHeight(height);
        // The clone serves the activation only (as for a tab pane): the
        // pane takes what it needs from it while it is activated.
        const bool activated = pane->Activate(clone, high, message);
        // Done before the result is looked at, so the clone is freed on failure as well. The
        // inspector cannot be null here, because a clone exists only if it made one.
        if (clone) inspector->DisposeInspectorClone(clone);
        if (!activated) return false;
        // The whole cell rectangle with its height, unlike the zero-height one the boxes are made
        // with.
        pane->NewRect(cellRect);
        // PView now equals EditPane, which is how DoneView knows to let the view go without
        // deleting it.
        PView = pane;
        return true;
      }
      // A token without a case of its own is edited as plain text, with no limit on the
      // characters.
      default:
        made = Edit(rect, shown);
        break;
    }
  }
  // The cell holds the view from here on, until DoneView.
  PView = made;
  return true;
}

// Fetches the text by kind and then token, turns the delete line into "", encloses string literals
// again and only then compares with the cell. The kind and token must still be those the view was
// made for: when a cast does not fit, the text stays "", which would empty the cell.
void CSyntaxListElem::ReadDataFromView(CInstrumentInspector* inspector) {
  if (!PView) return;
  std::string text;
  switch (DWORD(Kind)) {
    case eaFont:
      if (auto* box = dynamic_cast<qk_sdiv::CFontPopUpBox*>(PView)) text = ReadBoundedBool(box, &qk_sdiv::CFontPopUpBox::GetFontString);
      break;
    case eaColor:
      if (auto* box = dynamic_cast<qk_sdiv::CColorPopUpBox*>(PView)) text = ReadBoundedBool(box, &qk_sdiv::CColorPopUpBox::GetColorString);
      break;
    case eaTimer:
      if (auto* box = dynamic_cast<qk_sdiv::CTimerView*>(PView)) text = ReadBounded(box, &qk_sdiv::CTimerView::GetTimerString);
      break;
    case eaOwner:
      if (auto* box = dynamic_cast<qk_sdiv::COwnerBox*>(PView)) text = ReadBounded(box, &qk_sdiv::COwnerBox::GetOwner);
      break;
    case eaAccess:
      if (auto* box = dynamic_cast<qk_sdiv::CAccessPopUpBox*>(PView)) text = ReadBoundedBool(box, &qk_sdiv::CAccessPopUpBox::GetAccessString);
      break;
    case eaDriver:
      if (auto* box = dynamic_cast<qk_sdiv::CDriverBox*>(PView)) text = ReadBounded(box, &qk_sdiv::CDriverBox::GetDriverName);
      break;
    case eaReceivers:
      if (auto* box = dynamic_cast<qk_sdiv::CReceiversPopUpBox*>(PView)) text = ReadBounded(box, &qk_sdiv::CReceiversPopUpBox::GetReceivers);
      break;
    case eaInstrument:
      if (auto* box = dynamic_cast<qk_sdiv::CInstrumentPopUpBox*>(PView)) text = ReadBounded(box, &qk_sdiv::CInstrumentPopUpBox::GetInstrument);
      break;
    case eaBitset:
      if (auto* group = dynamic_cast<vcont::CButtonGroup*>(PView)) {
        const std::vector<std::string> items = Items(Syntax, kViewTextHigh);
        // The cell's old text supplies the bits of items without a button, so a name the group
        // cannot show is not lost when the others are changed.
        const std::uint32_t set = ItemsOf(items, group->GetValue(), CheckedItems(items, Unquoted(*this)));
        for (std::size_t n = 0; n < items.size() && n < kBitsetItems; ++n) {
          if ((set & (1u << n)) == 0) continue;
          // Names are written in the order of the syntax's items: items A, B and C with set 101
          // (binary) give "A, C".
          if (!text.empty()) text += kBitsetJoin;
          text += Cut(Braced(items[n]), kBitNameHigh);
        }
      }
      break;
    case eaDirectory:
      if (auto* box = dynamic_cast<qk_sdiv::CDirNameBox*>(PView)) text = ReadBounded(box, &qk_sdiv::CDirNameBox::GetDirName);
      break;
    case eaFile:
    case eaFilePlain:
      if (auto* box = dynamic_cast<qk_sdiv::CFilePathBox*>(PView)) text = ReadBounded(box, &qk_sdiv::CFilePathBox::GetFilePath);
      break;
    case eaIcon:
      if (auto* box = dynamic_cast<qk_sdiv::CIconBox*>(PView)) text = ReadBounded(box, &qk_sdiv::CIconBox::GetIconPath);
      break;
    case eaSound:
      if (auto* box = dynamic_cast<qk_sdiv::CSoundBox*>(PView)) text = ReadBounded(box, &qk_sdiv::CSoundBox::GetSoundPath);
      break;
    case eaDSN:
      if (auto* box = dynamic_cast<qk_sdiv::CDataSourceNameBox*>(PView)) text = ReadBounded(box, &qk_sdiv::CDataSourceNameBox::GetDSNPath);
      break;
    case eaHistory:
      if (auto* box = dynamic_cast<qk_sdiv::CHistoryEditor*>(PView)) text = ReadBounded(box, &qk_sdiv::CHistoryEditor::GetHistory);
      break;
    case eaGravity:
      if (auto* box = dynamic_cast<qk_sdiv::CGravityCombo*>(PView)) text = ReadBounded(box, &qk_sdiv::CGravityCombo::GetGravity);
      break;
    case eaTimeMS:
    case eaIdentifier:
    case eaDataViewId:
    case eaMaxCardinal:
      if (auto* box = dynamic_cast<vcont::CComboBox*>(PView)) text = box->GetText();
      break;
    default:
      switch (Token) {
        case stDataElement:
          if (auto* box = dynamic_cast<qk_sdiv::CDataElementPopUpBox*>(PView)) text = ReadBounded(box, &qk_sdiv::CDataElementPopUpBox::GetDataElement);
          break;
        case stDataElementHead:
          if (auto* box = dynamic_cast<qk_sdiv::CDataElementPopUpBox*>(PView)) {
            text = Trim(ReadBounded(box, &qk_sdiv::CDataElementPopUpBox::GetDataElement));
            // An emptied box returns the head to the text of its syntax, so the cell is blank only
            // if the syntax is.
            if (text.empty()) text = Syntax;
          }
          break;
        case stExpression:
          if (auto* box = dynamic_cast<qk_sdiv::CExpressionBox*>(PView)) text = box->Text();
          break;
        case stProcedure:
          if (auto* box = dynamic_cast<qk_iprc::CProcedureBrowserPopUpBox*>(PView)) text = ReadBounded(box, &qk_iprc::CProcedureBrowserPopUpBox::GetProcedure);
          break;
        case stCellPane:
        case stSheetPane:
          // Leaves before the comparison below. The text is still "" here, and going on would
          // clear the cell's own.
          return;  // the pane keeps its own data
        default:
          // Booleans, numbers, strings, choices and plain values end here. The same token may have
          // been given a combo box or an edit box, so the view's class decides and not the token.
          if (auto* combo = dynamic_cast<vcont::CComboBox*>(PView)) text = combo->GetText();
          else if (auto* edit = dynamic_cast<vcont::CEditBox*>(PView)) text = edit->Text();
          break;
      }
      break;
  }
  // Comes before the enclosing step, or the delete line would be stored as a string literal in a
  // string cell.
  if (text == qk_sdi_::_CB_DELETE) text.clear();
  if (IsStringLike()) {
    // Several instruments are being edited together, so "*" may be the mark of differing values
    // and not a text.
    const bool group = inspector && !inspector->Single;
    // Three texts stay without apostrophes: the empty one (no value), a constant's name, and the
    // group mark, which must remain exactly "*" for StoreGroupCell to leave the instruments alone.
    // The emptiness test comes first because front() needs a character, and a text that starts
    // with an apostrophe is never looked up.
    const bool bare = text.empty() || (text.front() != kQuote && IsConstantName(inspector, text)) ||
                      (group && text == kDiffering);
    if (!bare) {
      // A lone apostrophe is the content itself, not an opening one, so it becomes three: the
      // outer pair with the apostrophe between them.
      if (text.size() == 1 && text[0] == kQuote) {
        text += "''";
      } else {
        // Only a missing end is added: abc and 'abc both become 'abc'.
        if (text.front() != kQuote) text.insert(0, 1, kQuote);
        if (text.size() < 2 || text.back() != kQuote) text += kQuote;
      }
    }
  }
  // Compared after enclosing, in the form the cell stores; the view's abc would otherwise always
  // differ from 'abc'. An unchanged text leaves the modified and defined states alone, so opening
  // and closing an editor does not count as a change.
  if (text != Text) {
    State |= csModified;
    Text = text;
    // An emptied cell becomes undefined, so clearing the field or choosing the delete line takes
    // the value away.
    SetDefined(!text.empty());
  }
}

// Refreshes an open view after the cell's text has changed from elsewhere. It chooses by kind and
// then token, as CreateView does, but changes neither the cell's text nor its state. A view of an
// unexpected class is left as it is.
void CSyntaxListElem::WriteDataToView(CInstrumentInspector* inspector) {
  (void)inspector;
  if (!PView) return;
  const std::string shown = Unquoted(*this);
  const DWORD size = DWORD(shown.size());
  switch (DWORD(Kind)) {
    case eaFont:
      if (auto* box = dynamic_cast<qk_sdiv::CFontPopUpBox*>(PView)) box->SetFontString(size, shown.c_str());
      return;
    case eaColor:
      if (auto* box = dynamic_cast<qk_sdiv::CColorPopUpBox*>(PView)) box->SetColorString(size, shown.c_str());
      return;
    case eaTimer:
      if (auto* box = dynamic_cast<qk_sdiv::CTimerView*>(PView)) box->SetTimerString(size, shown.c_str());
      return;
    case eaOwner:
      if (auto* box = dynamic_cast<qk_sdiv::COwnerBox*>(PView)) box->SetOwner(size, shown.c_str());
      return;
    case eaAccess:
      if (auto* box = dynamic_cast<qk_sdiv::CAccessPopUpBox*>(PView)) box->SetAccessString(size, shown.c_str());
      return;
    case eaDriver:
      if (auto* box = dynamic_cast<qk_sdiv::CDriverBox*>(PView)) box->SetDriverName(size, shown.c_str());
      return;
    case eaReceivers:
      if (auto* box = dynamic_cast<qk_sdiv::CReceiversPopUpBox*>(PView)) box->SetReceivers(size, shown.c_str());
      return;
    case eaInstrument:
      if (auto* box = dynamic_cast<qk_sdiv::CInstrumentPopUpBox*>(PView)) box->SetInstrument(size, shown.c_str());
      return;
    case eaBitset:
      // Maps the names to items and then to buttons, as CreateView does, so the bits match the
      // buttons made there.
      if (auto* group = dynamic_cast<vcont::CButtonGroup*>(PView))
        group->SetValue(ButtonsOf(Items(Syntax, kViewTextHigh), CheckedItems(Items(Syntax, kViewTextHigh), shown)));
      return;
    case eaDirectory:
      if (auto* box = dynamic_cast<qk_sdiv::CDirNameBox*>(PView)) box->SetDirName(size, shown.c_str());
      return;
    case eaFile:
    case eaFilePlain:
      if (auto* box = dynamic_cast<qk_sdiv::CFilePathBox*>(PView)) box->SetFilePath(size, shown.c_str());
      return;
    case eaIcon:
      if (auto* box = dynamic_cast<qk_sdiv::CIconBox*>(PView)) box->SetIconPath(size, shown.c_str());
      return;
    case eaSound:
      if (auto* box = dynamic_cast<qk_sdiv::CSoundBox*>(PView)) box->SetSoundPath(size, shown.c_str());
      return;
    case eaDSN:
      if (auto* box = dynamic_cast<qk_sdiv::CDataSourceNameBox*>(PView)) box->SetDSNPath(size, shown.c_str());
      return;
    case eaHistory:
      if (auto* box = dynamic_cast<qk_sdiv::CHistoryEditor*>(PView)) box->SetHistory(size, shown.c_str());
      return;
    case eaGravity:
      if (auto* box = dynamic_cast<qk_sdiv::CGravityCombo*>(PView)) box->SetGravity(size, shown.c_str());
      return;
    case eaMaxCardinal:
      if (auto* box = dynamic_cast<vcont::CComboBox*>(PView)) ShowInCombo(box, IsCardinal(shown) ? shown : std::string());
      return;
    default:
      // Kinds without a case above go on to the token switch, where the default fills a combo box
      // or an edit box. Times, identifiers and data view ids have combo boxes and rely on this.
      break;
  }
  switch (Token) {
    case stDataElement:
    case stDataElementHead:
      if (auto* box = dynamic_cast<qk_sdiv::CDataElementPopUpBox*>(PView)) box->SetDataElement(size, shown.c_str());
      return;
    case stExpression:
      if (auto* box = dynamic_cast<qk_sdiv::CExpressionBox*>(PView)) box->SetExpression(size, shown.c_str());
      return;
    case stProcedure:
      if (auto* box = dynamic_cast<qk_iprc::CProcedureBrowserPopUpBox*>(PView)) box->SetProcedure(size, shown.c_str());
      return;
    case stCellPane:
    case stSheetPane:
      // A pane shows its own data, so the cell's text is not pushed into it, just as
      // ReadDataFromView takes none from it.
      return;
    default:
      // ShowInCombo is used here too, so the matching line is selected again along with the text.
      if (auto* combo = dynamic_cast<vcont::CComboBox*>(PView)) ShowInCombo(combo, shown);
      else if (auto* edit = dynamic_cast<vcont::CEditBox*>(PView)) edit->SetText(shown.c_str());
      return;
  }
}

}  // namespace qk_sdi
