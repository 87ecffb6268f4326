// The viewers' own rows of the property description (vi_dlg/describe.h).
#include "vi_dlg/describe.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_desc/enumerators.h"
#include "qk_sdi/edit_panes.h"
#include "qk_tool/literals.h"
#include "qk_vinst/description.h"
#include "qk_vinst/instrument.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "vchtool/duration.h"
#include "vi_cdeview/form.h"
#include "vi_dlg/celledit.h"
#include "vi_dlg/names.h"
#include "vi_dlg/print.h"

namespace vi_dlg {

namespace {

constexpr char kEqualText[] = " = ";
constexpr char kDefaultValueName[] = "defval";
constexpr char kMinimumName[] = "min";
constexpr char kMaximumName[] = "max";
constexpr INT kRealDigits = 15;
// The choice row's exclusivity class (an identifier from the list).
constexpr qk_desc::TExclusiveAttributes kChoiceClass = qk_desc::eaIdentifier;
// As elsewhere here, a "High" is the last index, not the length: 62 allows 63 characters.
constexpr DWORD kChoiceWordHigh = 62;
constexpr DWORD kMaskTextHigh = 63;
constexpr DWORD kDurationTextHigh = 255;
// In the order of the Parts array: key i names the row of part i.
constexpr const char* kPartKeys[kPrintParts] = {"left_part", "middle_part", "righ_part"};

// The last index of the text: "min" gives 2. Null and empty text give 0, the same as a single
// character, so the text itself has to be passed along to tell them apart.
DWORD HighOf(const char* s) {
  const std::size_t n = s != nullptr ? std::strlen(s) : 0;
  return n != 0 ? DWORD(n - 1) : 0;
}
DWORD HighOf(const std::string& s) { return s.empty() ? 0 : DWORD(s.size() - 1); }
// Copies a bounded text, with its length limited by high. Null gives an empty string, so callers
// need no test of their own.
std::string Text(DWORD high, const char* s) {
  return s != nullptr ? std::string(s, rtbase::StrLength(high, s)) : std::string();
}

// Opens a statement with two rules, the key and " = ". The caller must emit the value right after
// it, with rfEndOfStatement to close the statement. The flags go to the key only.
void Keyword(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, DWORD keyHigh, const char* key,
             DWORD hintHigh, const char* hint, std::uint64_t flags) {
  in->Rule(qk_desc::stKeyword, 0, keyHigh, key, hintHigh, hint, flags, qk_desc::eaNone, 0, "", nullptr, e);
  in->Rule(qk_desc::stEqual, 0, HighOf(kEqualText), kEqualText, 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
}

// Emits the value's rule. Attributes are extra text for the value, such as "defval{0}" or a list
// of choices, and by default there are none.
void Value(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, qk_desc::TSyntaxToken token,
           const std::string& value, std::uint64_t flags, qk_desc::TExclusiveAttributes kind = qk_desc::eaNone,
           const std::string& attributes = {}) {
  in->Rule(token, 0, HighOf(value), value.c_str(), 0, "", flags, kind, HighOf(attributes), attributes.c_str(), nullptr,
           e);
}

std::string Attribute(const char* name, const std::string& value) { return std::string(name) + "{" + value + "}"; }

std::string RealText(double value, const char* fallback) {
  char text[64] = {};
  bool ok = false;
  rtbase::LngRealToStr(kRealDigits, false, value, sizeof text - 1, text, ok);
  // A number that cannot be converted is replaced by the fallback, so the row still gets a
  // readable value.
  return ok ? std::string(text) : std::string(fallback);
}

// The constant's name when constId names one.
bool ConstantName(qk_vinst::CInstrument* in, DWORD constId, std::string& name) {
  // On false the name is left as it was. Callers fill it with the plain number first and keep that
  // when there is no constant.
  if (constId == kNoConstId) return false;
  char text[256] = {};
  in->GetConstName(constId, sizeof text - 1, text);
  if (text[0] == 0) return false;
  name = text;
  return true;
}

// Done has to run before the delete. Null is accepted, so a row without an editor can be passed
// straight through.
void Dispose(qk_sdi::CCellEditPane* editor) {
  if (editor == nullptr) return;
  editor->Done();
  delete editor;
}

// The i-th word of a ";"-separated list ("" past its end).
std::string Word(const std::string& list, DWORD index) {
  // Each round moves past one separator. In "default;fixed;user" index 1 puts from at 8, the next
  // separator is at 13, and the result is "fixed".
  std::size_t from = 0;
  for (DWORD i = 0; i < index; ++i) {
    from = list.find(';', from);
    if (from == std::string::npos) return {};
    ++from;
  }
  const std::size_t to = list.find(';', from);
  return list.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// Shared by the integer, cardinal and real rows, which differ only in how they turn numbers into
// text. The value comes by copy because a constant's name may overwrite it.
void Number(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, DWORD keyHigh, const char* key,
            DWORD hintHigh, const char* hint, bool defined, std::string value, const std::string& byDefault,
            DWORD constId) {
  // A property that is not defined gets a row only if the enumerator asks for undefined ones too.
  if (!defined && !e->Undefined()) return;
  ConstantName(in, constId, value);
  Keyword(in, e, keyHigh, key, hintHigh, hint, defined ? qk_vinst::rfDefined : 0);
  // The default travels with the value as an attribute: a default of 0 is written as "defval{0}".
  Value(in, e, qk_desc::stNumber, value, qk_vinst::rfEndOfStatement, qk_desc::eaNone,
        Attribute(kDefaultValueName, byDefault));
}

}  // namespace

// Formats the seconds as a duration and then turns that into a string literal for the source text.
// The caller's buffer needs high + 1 characters.
void IntervalSourceText(double seconds, DWORD high, char* text) {
  char duration[kDurationTextHigh + 1] = {};
  vchtool::FormatDuration(seconds, kDurationTextHigh, duration);
  qk_tool::StringToStringLiteral(high, text, kDurationTextHigh, duration);
}

// Returns a new, initialized editor that the caller owns. DescribeExprProperty takes it over, so
// its result can be passed there directly. The default interval is formatted too and given to the
// editor as its second text.
qk_sdi::CCellEditPane* NewIntervalCellEdit(const char* key, const char* hint, double seconds) {
  char value[kDurationTextHigh + 1] = {}, fallback[kDurationTextHigh + 1] = {};
  vchtool::FormatDuration(seconds, kDurationTextHigh, value);
  vchtool::FormatDuration(kDefaultIntervalSeconds, kDurationTextHigh, fallback);
  auto* editor = new CChoiceCellEdit;
  editor->Init(HighOf(key), key, HighOf(hint), hint, kDurationTextHigh, value, kDurationTextHigh, fallback);
  return editor;
}

// Takes over the editor in both modes: for the inspector it is handed to the cell rule, otherwise
// it is destroyed here. The caller must not use or delete it afterwards.
void DescribeExprProperty(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, DWORD keyHigh,
                          const char* key, DWORD valueHigh, const char* value, DWORD hintHigh, const char* hint,
                          qk_sdi::CCellEditPane* editor, bool defined) {
  const std::uint64_t definedFlag = defined ? qk_vinst::rfDefined : 0;
  const std::string text = Text(valueHigh, value);
  // The inspector gets the row even when the property is undefined or its text is empty, so that
  // it can be edited. Only the defined flag differs.
  if (e->ForInspector()) {
    Keyword(in, e, keyHigh, key, hintHigh, hint, definedFlag);
    in->Rule(qk_desc::stCellPane, kCellEditorEntry, HighOf(text), text.c_str(), hintHigh, hint,
             qk_vinst::rfEndOfStatement | definedFlag, qk_desc::eaNone, 0, "", editor, e);
    return;
  }
  // The generator writes the text; an empty one would not read back.
  Dispose(editor);
  // The editor is already gone at this point, so leaving early does not leak it.
  if (text.empty() || (!defined && !e->Undefined())) return;
  Keyword(in, e, keyHigh, key, hintHigh, hint, definedFlag);
  Value(in, e, qk_desc::stValue, text, qk_vinst::rfEndOfStatement | definedFlag);
}

void DescribeIntProperty(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, DWORD keyHigh,
                         const char* key, DWORD hintHigh, const char* hint, bool defined, INT value, INT byDefault,
                         DWORD constId) {
  // Both numbers become text before the constant is looked up. Number then puts the constant's
  // name in place of the value, but not of the default.
  Number(in, e, keyHigh, key, hintHigh, hint, defined, std::to_string(value), std::to_string(byDefault), constId);
}

void DescribeCardProperty(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, DWORD keyHigh,
                          const char* key, DWORD hintHigh, const char* hint, bool defined, DWORD value,
                          DWORD byDefault, DWORD constId) {
  Number(in, e, keyHigh, key, hintHigh, hint, defined, std::to_string(value), std::to_string(byDefault), constId);
}

void DescribeRealProperty(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, DWORD keyHigh,
                          const char* key, DWORD hintHigh, const char* hint, bool defined, double value,
                          double byDefault, DWORD constId) {
  // Value and default go through the same conversion, so equal numbers give equal text.
  Number(in, e, keyHigh, key, hintHigh, hint, defined, RealText(value, "0.0"), RealText(byDefault, "0.0"), constId);
}

void DescribeRangeProperty(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, const TRangeProperty& p) {
  std::string value = std::to_string(p.Value);
  bool defined = p.Defined;
  // Unlike in Number, a named constant makes the property defined, so its row is written even when
  // p.Defined is false.
  if (ConstantName(in, p.ConstId, value)) defined = true;
  if (!defined && !e->Undefined()) return;
  // Limits in the wrong order are swapped: 100 and 1 give "min{1};max{100}". The value itself is
  // not cut to them.
  const DWORD low = std::min(p.Minimum, p.Maximum), high = std::max(p.Minimum, p.Maximum);
  Keyword(in, e, p.KeyHigh, p.Key, p.HintHigh, p.Hint, p.KeywordFlags | (defined ? qk_vinst::rfDefined : 0));
  Value(in, e, qk_desc::stNumber, value, qk_vinst::rfEndOfStatement | kRangeValueFlag, qk_desc::eaNone,
        Attribute(kMinimumName, std::to_string(low)) + ";" + Attribute(kMaximumName, std::to_string(high)));
}

void DescribeChoiceProperty(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, DWORD keyHigh,
                            const char* key, DWORD hintHigh, const char* hint, bool defined, DWORD index,
                            DWORD listHigh, const char* list) {
  if (!defined && !e->Undefined()) return;
  const std::string words = Text(listHigh, list);
  // An index past the end of the list gives an empty word, and the row is still written.
  std::string word = Word(words, index);
  // Longer words are cut to 63 characters. The full list below is not cut, so a longer word would
  // no longer match its entry there.
  if (word.size() > kChoiceWordHigh + 1) word.resize(kChoiceWordHigh + 1);
  Keyword(in, e, keyHigh, key, hintHigh, hint, kChoiceKeywordFlag | (defined ? qk_vinst::rfDefined : 0));
  // The whole list goes along as the attributes, so the row carries every permitted word beside
  // the chosen one.
  Value(in, e, qk_desc::stChoice, word, qk_vinst::rfEndOfStatement, kChoiceClass, words);
}

void DescribeTwoLineProperties(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, const CPrintPart& part) {
  // The rows of the first two lines; the description has no third.
  constexpr DWORD kDescribedLines = 2;
  static const char* const texts[kDescribedLines] = {"text", "text_2"};
  static const char* const fonts[kDescribedLines] = {"font", "font_2"};
  const char* const textHints[kDescribedLines] = {"Obsah prvního řádku"_cz, "Obsah druhého řádku"_cz};
  const char* const fontHints[kDescribedLines] = {"Font prvního řádku"_cz, "Font druhého řádku"_cz};
  for (DWORD i = 0; i < kDescribedLines; ++i) {
    const CPrintLine& line = part.Lines[i];
    // A line counts as defined when its text is not empty. The sizeof gives the last index only
    // while Text is an array; with a pointer it would measure the pointer.
    in->DescribeKeywordEquString(e, HighOf(texts[i]), texts[i], HighOf(textHints[i]), textHints[i], line.Text[0] != 0,
                                 sizeof line.Text - 1, line.Text, qk_vinst::kLiteralConst);
    // The font counts as defined when its handle differs from the default font's, whether or not
    // the line has text.
    in->DescribeKeywordEquFont(e, HighOf(fonts[i]), fonts[i], HighOf(fontHints[i]), fontHints[i],
                               line.Font != vgr::DefaultFont(), line.Font, false, true);
  }
}

void DescribePrintPartProperties(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e,
                                 const CHeaderFooter& hf, DWORD base, const char* visibleHint) {
  // Visible serves both as the value and as the defined flag, so a hidden header or footer counts
  // as having nothing set.
  in->DescribeKeywordEquBoolean(e, HighOf("visible"), "visible", HighOf(visibleHint), visibleHint, hf.Visible != 0,
                                hf.Visible != 0, qk_vinst::kLiteralConst);
  const char* const hints[kPrintParts] = {"Levý oddíl"_cz, "Prostřední oddíl"_cz, "Pravý oddíl"_cz};
  // The parts take the entries base + 1 to base + 3, so a base of 10 gives 11, 12 and 13. Bases of
  // different blocks must be far enough apart for these not to meet. An empty part still gets its
  // row, without the defined flag.
  for (DWORD i = 0; i < kPrintParts; ++i)
    in->Rule(qk_desc::stBlock, base + 1 + i, HighOf(kPartKeys[i]), kPartKeys[i], HighOf(hints[i]), hints[i],
             hf.Parts[i].IsEmpty() ? 0 : qk_vinst::rfDefined, qk_desc::eaNone, 0, "", nullptr, e);
}

void DescribePrintSetupProperties(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e,
                                  const CPrintSetup& setup) {
  // The position of a word is the stored number: 0 is default, 1 fixed, 2 user. Putting a new word
  // anywhere but at the end would change the meaning of stored setups. The same holds for the
  // zooming list.
  static const char kIntervalTypes[] = "default;fixed;user";
  static const char kZoomings[] = "proportion;maximize";
  const char* const rangeHint = "Rozsah tisknutých dat"_cz;
  in->DescribeKeywordEquIdentifier(e, HighOf("print_interval_type"), "print_interval_type", HighOf(rangeHint),
                                   rangeHint, setup.IntervalType != 0, setup.IntervalType, HighOf(kIntervalTypes),
                                   kIntervalTypes);
  char interval[kDurationTextHigh + 1] = {};
  IntervalSourceText(setup.TimeInterval, kDurationTextHigh, interval);
  // A new editor is made on each call, also when the source is being generated;
  // DescribeExprProperty then disposes of it. The interval counts as defined only if it differs
  // from the default, compared exactly.
  DescribeExprProperty(in, e, HighOf("time_interval"), "time_interval", kDurationTextHigh, interval, HighOf(rangeHint),
                       rangeHint, NewIntervalCellEdit("time_interval", "Rozsah tisku", setup.TimeInterval),
                       setup.TimeInterval != kDefaultIntervalSeconds);
  // The 3D chart is not fitted to the page: its inspector offers no
  // zooming, and the source generator writes back one that was read.
  if (!vi_cdeview::Is3DViewerForm() || (!e->ForInspector() && setup.Zooming != 0)) {
    const char* const zoomHint = "Přizpůsobení velikosti grafu tiskové stránce"_cz;
    in->DescribeKeywordEquIdentifier(e, HighOf("zooming"), "zooming", HighOf(zoomHint), zoomHint, setup.Zooming != 0,
                                     setup.Zooming, HighOf(kZoomings), kZoomings);
  }
  const char* const pageHint = "Číslo první tiskové strany."_cz;
  // Page 1 is the default, so only another number marks the row as defined.
  in->DescribeKeywordEquInteger(e, HighOf("first_page_number"), "first_page_number", HighOf(pageHint), pageHint,
                                setup.FirstPageNumber != 1, INT(setup.FirstPageNumber), qk_vinst::kLiteralConst);
  const char* const headerHint = "Hlavička tiskové strany"_cz;
  const char* const footerHint = "Patička tiskové strany"_cz;
  // Header and footer are blocks with their own entry numbers. They are listed even when empty,
  // and the defined flag tells whether there is content.
  in->Rule(qk_desc::stBlock, kHeaderEntry, HighOf("header"), "header", HighOf(headerHint), headerHint,
           CPrintSetup::IsHeaderFooterEmpty(setup.Header) ? 0 : qk_vinst::rfDefined, qk_desc::eaNone, 0, "", nullptr, e);
  in->Rule(qk_desc::stBlock, kFooterEntry, HighOf("footer"), "footer", HighOf(footerHint), footerHint,
           CPrintSetup::IsHeaderFooterEmpty(setup.Footer) ? 0 : qk_vinst::rfDefined, qk_desc::eaNone, 0, "", nullptr, e);
}

void DescribeMaskProperties(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, CMaskList& masks) {
  vlist::CListElem* current = nullptr;
  // Stands in when the list has no current item, so both rows can still be described from a new
  // item's fields. It must live as long as m, which may point to it.
  const CMaskItem fresh;
  // The cast relies on the list holding only CMaskItem elements.
  const CMaskItem* m = masks.GetCurrent(current) ? static_cast<const CMaskItem*>(current) : &fresh;
  // Tested by address, not by content: a current item counts as defined even if its masks are
  // empty.
  const bool defined = m != &fresh;
  const char* const sectionHint = "Maska sekce.";
  const char* const elementHint = "Maska datového elementu."_cz;
  // Without a current item there is no constant to name, so the row is marked as a literal.
  in->DescribeKeywordEquString(e, HighOf("section_mask"), "section_mask", HighOf(sectionHint), sectionHint, defined,
                               kMaskTextHigh, m->SectionMask, defined ? m->SectionConstant : qk_vinst::kLiteralConst);
  in->DescribeKeywordEquString(e, HighOf("element_mask"), "element_mask", HighOf(elementHint), elementHint, defined,
                               kMaskTextHigh, m->ElementMask, defined ? m->ElementConstant : qk_vinst::kLiteralConst);
}

}  // namespace vi_dlg
