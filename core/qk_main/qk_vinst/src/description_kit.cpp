// The description kit of the instrument base: each member describes one
// property of an instrument to a properties enumerator as rules (a keyword,
// " = " and a value), deciding the value's text, when the entry is left
// out, and the syntax token and editor number its rules carry.
#include <cassert>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_tool/colors.h"
#include "qk_tool/fonts.h"
#include "qk_vinst/description.h"
#include "qk_vinst/instrument.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"

namespace qk_vinst {

namespace {

using qk_desc::TSyntaxToken;

constexpr char kEqualSign[] = " = ";
constexpr char kComma[] = ",";
constexpr char kInfinite[] = "infinite";
constexpr char kUndefined[] = "undefined";
constexpr DWORD kUndefinedMs = 0xFFFFFFFE;
constexpr DWORD kInfiniteMs = 0xFFFFFFFF;
constexpr DWORD kNoCardinal = 0xFFFFFFFF;
constexpr DWORD kNoColor = 0xFFFFFFFF;
constexpr INT kNoReceiver = -1;
// Significant digits of a real written by the kit.
constexpr INT kRealDigits = 15;
// The value text of a file name (259 characters) and of the other values.
constexpr DWORD kFileNameHigh = 258;
constexpr DWORD kValueHigh = 8191;
// The texts of a bit set's value and choices.
constexpr DWORD kBitsetHigh = 2047;
// Engine mode bit: file names are written as they stand.
constexpr DWORD kModeWholeFileNames = 1u << 23;
// The blink rates and their words.
constexpr DWORD kBlinkSlowRate = 1;
constexpr DWORD kBlinkNormalRate = 2;
constexpr DWORD kBlinkQuickRate = 3;
constexpr char kBlinkRate[] = "blink_rate";
constexpr char kBlinkRates[] = "slow;normal;quick";
constexpr const char* kBlinkRateHint = "Frekvence blikání"_cz;
constexpr const char* kWidthCaption = "Šířka"_cz;
constexpr const char* kHeightCaption = "Výška"_cz;
constexpr char kFontOnlyScalable[] = "only_scalable";
constexpr char kFontEffectPart[] = "effect_part";
constexpr char kDefaultColorHead[] = "defval{";

DWORD High(const std::string& s) { return s.empty() ? 0 : DWORD(s.size() - 1); }
DWORD HighOf(const char* s) {
  const DWORD n = rtbase::StrLength(kValueHigh, s);
  return n ? n - 1 : 0;
}
std::string Bounded(DWORD high, const char* text) {
  return text ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

std::string RealText(double value) {
  char text[64] = "";
  bool ok = false;
  rtbase::LngRealToStr(kRealDigits, false, value, sizeof text - 1, text, ok);
  return ok ? text : "0";
}

std::string Trim(std::string s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The i-th item of a ";"-separated list ("" past its end).
std::string Item(const std::string& list, DWORD index) {
  size_t from = 0;
  for (DWORD i = 0; i < index; ++i) {
    from = list.find(';', from);
    if (from == std::string::npos) return {};
    ++from;
  }
  const size_t to = list.find(';', from);
  return list.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The rules of one keyword = value entry.
struct TKitEntry {
  CInstrument* Instrument;
  qk_desc::CPropertiesEnumerator* Enumerator;
  DWORD KwHigh;
  const char* Kw;
  DWORD HintHigh;
  const char* Hint;

  // Nothing when the property is not defined, unless the enumerator lists
  // undefined ones or the entry is always described.
  void Describe(bool defined, std::uint64_t keywordAttributes, TSyntaxToken token, const std::string& value,
                qk_desc::TExclusiveAttributes editor, const std::string& list = {}, bool always = false,
                std::uint64_t valueFlags = rfEndOfStatement) {
    if (!defined && !always && !Enumerator->Undefined()) return;
    Keyword(defined, keywordAttributes);
    Instrument->Rule(token, 0, High(value), value.c_str(), 0, "", valueFlags, editor, High(list), list.c_str(),
                     nullptr, Enumerator);
  }
  // The keyword rule and " = ".
  void Keyword(bool defined, std::uint64_t attributes = 0) {
    Instrument->Rule(qk_desc::stKeyword, 0, KwHigh, Kw, HintHigh, Hint, (defined ? rfDefined : 0) | attributes,
                     qk_desc::eaNone, 0, "", nullptr, Enumerator);
    Instrument->Rule(qk_desc::stEqual, 0, sizeof kEqualSign - 2, kEqualSign, 0, "", 0, qk_desc::eaNone, 0, "", nullptr,
                     Enumerator);
  }
  void Value(TSyntaxToken token, const std::string& text, DWORD hintHigh, const char* hint, std::uint64_t flags) {
    Instrument->Rule(token, 0, High(text), text.c_str(), hintHigh, hint, flags, qk_desc::eaNone, 0, "", nullptr, Enumerator);
  }
  void Comma() {
    Instrument->Rule(qk_desc::stSeparator, 0, sizeof kComma - 2, kComma, 0, "", 0, qk_desc::eaNone, 0, "", nullptr,
                     Enumerator);
  }
};

// The constant's display name when constRef names one.
bool ConstantName(CInstrument* instrument, DWORD constRef, std::string& name) {
  if (constRef == kLiteralConst || !instrument->PCompiler) return false;
  qk_expr::CDataElement* element = instrument->PCompiler->ConstantElement(constRef);
  if (!element) return false;
  char text[qk_expr::kSearchNameHigh * 4 + 1] = "";
  element->GetDisplayName(sizeof text - 1, text);
  name = text;
  return true;
}

// A literal file name as the kit writes it: the name part unless the
// engine keeps names as written, between apostrophes.
std::string FileNameText(CInstrument* instrument, DWORD high, const char* name) {
  std::string text = Bounded(high, name);
  const bool whole = instrument->PCompiler && (instrument->PCompiler->Flags & kModeWholeFileNames);
  if (!whole) {
    const size_t slash = text.find_last_of("\\/");
    if (slash != std::string::npos) text.erase(0, slash + 1);
  }
  if (text.size() > kFileNameHigh) text.resize(kFileNameHigh);
  return "'" + text + "'";
}

}  // namespace

void CInstrument::Rule(qk_desc::TSyntaxToken token, DWORD part, DWORD textHigh, const char* text, DWORD hintHigh,
                       const char* hint, std::uint64_t flags, qk_desc::TExclusiveAttributes editor, DWORD listHigh, const char* list,
                       view::CView* editPane, qk_desc::CPropertiesEnumerator* enumerator) {
  assert(enumerator != nullptr && "PEnumerator != 0");
  enumerator->Rule(token, part, textHigh, text, hintHigh, hint, flags, editor, listHigh, list, editPane);
}

void CInstrument::DescribeFlag(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw, DWORD hintHigh,
                               const char* hint, bool set) {
  if (!set && !e->Undefined()) return;
  Rule(qk_desc::stKeyword, 0, kwHigh, kw, hintHigh, hint, rfEndOfStatement | (set ? rfDefined : 0), qk_desc::eaNone, 0, "",
       nullptr, e);
}

void CInstrument::DescribeKeywordEquBooleanIAttr(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                                 DWORD hintHigh, const char* hint, bool defined, bool flag,
                                                 DWORD constRef, std::uint64_t attributes) {
  std::string text = flag ? "true" : "false";
  if (ConstantName(this, constRef, text)) defined = true;
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(defined, attributes, qk_desc::stBoolean, text, qk_desc::eaNone);
}

void CInstrument::DescribeKeywordEquBoolean(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                            DWORD hintHigh, const char* hint, bool defined, bool flag,
                                            DWORD constRef) {
  DescribeKeywordEquBooleanIAttr(e, kwHigh, kw, hintHigh, hint, defined, flag, constRef, 0);
}

void CInstrument::DescribeKeywordEquIntegerIAttr(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                                 DWORD hintHigh, const char* hint, bool defined, INT value,
                                                 DWORD constRef, std::uint64_t attributes) {
  std::string text = std::to_string(value);
  if (ConstantName(this, constRef, text)) defined = true;
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(defined, attributes, qk_desc::stNumber, text, qk_desc::eaNone);
}

void CInstrument::DescribeKeywordEquInteger(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                            DWORD hintHigh, const char* hint, bool defined, INT value,
                                            DWORD constRef) {
  DescribeKeywordEquIntegerIAttr(e, kwHigh, kw, hintHigh, hint, defined, value, constRef, 0);
}

void CInstrument::DescribeKeywordEquCardinalIAttr(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                                  DWORD hintHigh, const char* hint, bool defined, DWORD value,
                                                  DWORD constRef, std::uint64_t attributes) {
  std::string text = std::to_string(value);
  if (ConstantName(this, constRef, text)) defined = true;
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(defined, attributes, qk_desc::stNumber, text, qk_desc::eaNone);
}

void CInstrument::DescribeKeywordEquCardinal(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                             DWORD hintHigh, const char* hint, bool defined, DWORD value,
                                             DWORD constRef) {
  DescribeKeywordEquCardinalIAttr(e, kwHigh, kw, hintHigh, hint, defined, value, constRef, 0);
}

void CInstrument::DescribeKeywordEquMaxCardinal(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                                DWORD hintHigh, const char* hint, bool defined, DWORD value,
                                                DWORD constRef) {
  std::string text = value == kNoCardinal ? std::string() : std::to_string(value);
  if (ConstantName(this, constRef, text)) defined = true;
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(defined, 0, qk_desc::stNumber, text, qk_desc::eaMaxCardinal);
}

void CInstrument::DescribeKeywordEquCardinalIdentifier(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh,
                                                       const char* kw, DWORD hintHigh, const char* hint,
                                                       bool defined, DWORD value, DWORD constRef, DWORD listHigh,
                                                       const char* list) {
  std::string text = value == kNoCardinal ? std::string() : std::to_string(value);
  if (ConstantName(this, constRef, text)) defined = true;
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(defined, 0, qk_desc::stNumber, text, qk_desc::eaIdentifier,
                                                          Bounded(listHigh, list));
}

void CInstrument::DescribeKeywordEquRealIAttr(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                              DWORD hintHigh, const char* hint, bool defined, double value,
                                              DWORD constRef, std::uint64_t attributes) {
  std::string text = RealText(value);
  if (ConstantName(this, constRef, text)) defined = true;
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(defined, attributes, qk_desc::stNumber, text, qk_desc::eaNone);
}

void CInstrument::DescribeKeywordEquReal(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                         DWORD hintHigh, const char* hint, bool defined, double value,
                                         DWORD constRef) {
  DescribeKeywordEquRealIAttr(e, kwHigh, kw, hintHigh, hint, defined, value, constRef, 0);
}

void CInstrument::DescribeKeywordEquStringIAttr(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                                DWORD hintHigh, const char* hint, bool defined, DWORD textHigh,
                                                const char* text, DWORD constRef, std::uint64_t attributes) {
  std::string value = std::string("'") + Bounded(textHigh, text) + "'";
  if (ConstantName(this, constRef, value)) defined = true;
  // A secret's value carries the mark too: its cell is edited on its own.
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(defined, attributes, qk_desc::stString, value, qk_desc::eaNone,
                                                          {}, false, rfEndOfStatement | (attributes & rfMaskedText));
}

void CInstrument::DescribeKeywordEquString(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                           DWORD hintHigh, const char* hint, bool defined, DWORD textHigh,
                                           const char* text, DWORD constRef) {
  DescribeKeywordEquStringIAttr(e, kwHigh, kw, hintHigh, hint, defined, textHigh, text, constRef, 0);
}

void CInstrument::DescribeKeywordEquTimeMS(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                           DWORD hintHigh, const char* hint, bool defined, DWORD ms,
                                           DWORD constRef) {
  // A constant counts as defined; its name is the text unless the time is
  // infinite or undefined, which keep their words.
  std::string text;
  if (ConstantName(this, constRef, text)) defined = true;
  else text = RealText(double(ms) / 1000.0);
  if (ms == kInfiniteMs) text = kInfinite;
  else if (ms == kUndefinedMs) text = kUndefined;
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(defined, 0, qk_desc::stNumber, text, qk_desc::eaTimeMS);
}

void CInstrument::DescribeKeywordEquFont(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                         DWORD hintHigh, const char* hint, bool defined, void* font,
                                         bool onlyScalable, bool effectPart) {
  char text[kValueHigh + 1] = "";
  qk_tool::CreateFontStringHandle(static_cast<vgr::HFONT>(font), false, kValueHigh, text);
  std::string list;
  if (onlyScalable) list = kFontOnlyScalable;
  if (effectPart) list += (list.empty() ? "" : ";") + std::string(kFontEffectPart);
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(defined, 0, qk_desc::stValue, text, qk_desc::eaFont, list);
}

void CInstrument::DescribeKeywordEquColor(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                          DWORD hintHigh, const char* hint, DWORD color, DWORD defaultColor) {
  char text[kValueHigh + 1] = "";
  if (color != kNoColor) qk_tool::CreateColorString(color, false, kValueHigh, text);
  std::string list;
  if (defaultColor != kNoColor) {
    char def[kValueHigh + 1] = "";
    qk_tool::CreateColorString(defaultColor, false, kValueHigh, def);
    list = std::string(kDefaultColorHead) + def + "}";
  }
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(color != defaultColor, 0, qk_desc::stValue, text,
                                                          qk_desc::eaColor, list);
}

namespace {

void DescribeFileEntry(CInstrument* i, TKitEntry entry, bool defined, DWORD nameHigh, const char* name,
                       DWORD constRef, qk_desc::TExclusiveAttributes editor, const std::string& list) {
  std::string text;
  if (!ConstantName(i, constRef, text)) text = FileNameText(i, nameHigh, name);
  else defined = true;
  entry.Describe(defined, 0, qk_desc::stString, text, editor, list);
}

bool NotEmpty(DWORD high, const char* text) { return text && rtbase::StrLength(high, text) != 0; }

}  // namespace

void CInstrument::DescribeKeywordEquIcon(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                         DWORD hintHigh, const char* hint, DWORD nameHigh, const char* name,
                                         DWORD constRef) {
  DescribeFileEntry(this, {this, e, kwHigh, kw, hintHigh, hint}, NotEmpty(nameHigh, name), nameHigh, name, constRef,
                    qk_desc::eaIcon, {});
}

void CInstrument::DescribeKeywordEquSound(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                          DWORD hintHigh, const char* hint, DWORD nameHigh, const char* name,
                                          DWORD constRef) {
  DescribeFileEntry(this, {this, e, kwHigh, kw, hintHigh, hint}, NotEmpty(nameHigh, name), nameHigh, name, constRef,
                    qk_desc::eaSound, {});
}

void CInstrument::DescribeKeywordEquDSN(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                        DWORD hintHigh, const char* hint, DWORD nameHigh, const char* name,
                                        DWORD constRef) {
  DescribeFileEntry(this, {this, e, kwHigh, kw, hintHigh, hint}, NotEmpty(nameHigh, name), nameHigh, name, constRef,
                    qk_desc::eaDSN, {});
}

void CInstrument::DescribeKeywordEquFile(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                         DWORD hintHigh, const char* hint, DWORD nameHigh, const char* name,
                                         DWORD filterHigh, const char* filter, DWORD constRef) {
  DescribeFileEntry(this, {this, e, kwHigh, kw, hintHigh, hint}, NotEmpty(nameHigh, name), nameHigh, name, constRef,
                    qk_desc::eaFile, Bounded(filterHigh, filter));
}

void CInstrument::DescribeKeywordEquFileIAttr(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                              DWORD hintHigh, const char* hint, bool defined, DWORD nameHigh,
                                              const char* name, DWORD filterHigh, const char* filter,
                                              DWORD constRef) {
  if (!NotEmpty(nameHigh, name) && constRef == kLiteralConst && !e->Undefined()) return;
  DescribeFileEntry(this, {this, e, kwHigh, kw, hintHigh, hint}, defined, nameHigh, name, constRef, qk_desc::eaFile,
                    Bounded(filterHigh, filter));
}

void CInstrument::DescribeKeywordEquDirectory(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                              DWORD hintHigh, const char* hint, DWORD nameHigh, const char* name,
                                              DWORD constRef) {
  bool defined = NotEmpty(nameHigh, name);
  std::string text;
  if (ConstantName(this, constRef, text)) defined = true;
  else text = "'" + Bounded(nameHigh, name) + "'";
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(defined, 0, qk_desc::stString, text, qk_desc::eaDirectory);
}

void CInstrument::DescribeKeywordEquReceiver(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                             DWORD hintHigh, const char* hint, INT handle) {
  char name[kValueHigh + 1] = "";
  if (handle != kNoReceiver && PCompiler) PCompiler->Administrator.GetReceiverName(handle, kValueHigh, name);
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(handle != kNoReceiver, 0, qk_desc::stChoice, name,
                                                          qk_desc::eaInstrument, Bounded(kwHigh, kw));
}

void CInstrument::DescribeKeywordEquReceivers(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                              DWORD hintHigh, const char* hint, vlist::CList* receivers) {
  std::string text;
  for (vlist::CListElem* r = receivers ? receivers->first : nullptr; r; r = r->next) {
    char name[kValueHigh + 1] = "";
    if (PCompiler)
      PCompiler->Administrator.GetReceiverName(static_cast<CReceiverListElem*>(r)->Receiver, kValueHigh, name);
    if (!text.empty()) text += ", ";
    text += name;
  }
  const bool defined = receivers && receivers->first;
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(defined, 0, qk_desc::stChoice, text, qk_desc::eaReceivers);
}

void CInstrument::DescribeKeywordEquIdentifier(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                               DWORD hintHigh, const char* hint, bool defined, DWORD index,
                                               DWORD listHigh, const char* list) {
  const std::string items = Bounded(listHigh, list);
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(defined, 0, qk_desc::stChoice, Item(items, index),
                                                          qk_desc::eaIdentifier, items, true);
}

void CInstrument::DescribeKeywordEquBitset(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                           DWORD hintHigh, const char* hint, bool defined, DWORD bits,
                                           DWORD namesHigh, const char* names, DWORD labelsHigh,
                                           const char* labels) {
  const std::string nameList = Bounded(namesHigh, names);
  const std::string labelList = Bounded(labelsHigh, labels);
  std::string value, choices;
  for (DWORD i = 0; i < 32; ++i) {
    const std::string name = Trim(Item(nameList, i));
    if (name.empty()) break;
    if (bits & (1u << i)) value += std::string(value.empty() ? "" : ", ") + name;
    choices += std::string(i ? ";" : "") + Trim(Item(labelList, i)) + "{" + name + "}";
  }
  if (value.size() > kBitsetHigh) value.resize(kBitsetHigh);
  if (choices.size() > kBitsetHigh) choices.resize(kBitsetHigh);
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(defined, 0, qk_desc::stChoice, value, qk_desc::eaBitset, choices,
                                                          true);
}

void CInstrument::DescribeKeywordEquExpression(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                               DWORD hintHigh, const char* hint,
                                               qk_expr::TExprTreeRecord* expression) {
  char text[kValueHigh + 1] = "";
  if (expression) RebuildExpression(expression, kValueHigh, text);
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(expression != nullptr, 0, qk_desc::stExpression, text,
                                                          qk_desc::eaNone);
}

void CInstrument::DescribeKeywordEquDataElement(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                                DWORD hintHigh, const char* hint,
                                                const qk_expr::TDELongHandle& reference,
                                                qk_expr::TExprTreeRecord* index, std::uint64_t attributes) {
  const bool defined = reference != qk_expr::kEmptyReference;
  char text[kValueHigh + 1] = "";
  if (defined) qk_expr::LongHandleToStringIExpr(reference, index, kValueHigh, text);
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(defined, 0, qk_desc::stDataElement, text, qk_desc::eaNone, {}, false,
                                                          attributes | rfEndOfStatement);
}

void CInstrument::DescribeKeywordEquDataViewId(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                               DWORD hintHigh, const char* hint, bool defined, DWORD textHigh,
                                               const char* text) {
  TKitEntry{this, e, kwHigh, kw, hintHigh, hint}.Describe(defined, 0, qk_desc::stString, Bounded(textHigh, text),
                                                          qk_desc::eaDataViewId, {}, true);
}

void CInstrument::DescribeBlinkRate(qk_desc::CPropertiesEnumerator* e, DWORD hintHigh, const char* hint,
                                    DWORD rate) {
  std::string caption = Bounded(hintHigh, hint);
  if (caption.empty()) caption = kBlinkRateHint;
  const std::uint64_t flags = rate == kBlinkNormalRate ? 0 : rfDefined;
  const char* word = rate == kBlinkSlowRate ? "slow" : rate == kBlinkQuickRate ? "quick" : "normal";
  Rule(qk_desc::stKeyword, 0, sizeof kBlinkRate - 2, kBlinkRate, High(caption), caption.c_str(), flags, qk_desc::eaNone, 0, "",
       nullptr, e);
  Rule(qk_desc::stEqual, 0, sizeof kEqualSign - 2, kEqualSign, 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
  Rule(qk_desc::stChoice, 0, HighOf(word), word, 0, "", flags | rfEndOfStatement, qk_desc::eaIdentifier,
       sizeof kBlinkRates - 2, kBlinkRates, nullptr, e);
}

void CInstrument::DescribeKeywordEquPoint(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                          DWORD hintHigh, const char* hint, bool defined, DWORD xHigh,
                                          const char* xCaption, DWORD yHigh, const char* yCaption,
                                          const TPoint& point) {
  if (!defined && !e->Undefined()) return;
  TKitEntry entry{this, e, kwHigh, kw, hintHigh, hint};
  entry.Keyword(defined);
  entry.Value(qk_desc::stNumber, std::to_string(point.x), xHigh, xCaption, rfQuoted | rfCoordinate);
  entry.Comma();
  entry.Value(qk_desc::stNumber, std::to_string(point.y), yHigh, yCaption,
              rfEndOfStatement | rfQuoted | rfCoordinate);
}

void CInstrument::DescribeKeywordEquRect(qk_desc::CPropertiesEnumerator* e, DWORD kwHigh, const char* kw,
                                         DWORD hintHigh, const char* hint, bool defined, const view::TRect& rect) {
  if (!defined && !e->Undefined()) return;
  TKitEntry entry{this, e, kwHigh, kw, hintHigh, hint};
  entry.Keyword(defined);
  const INT values[] = {rect.x, rect.y, rect.w, rect.h};
  const char* captions[] = {"x :", "y :", kWidthCaption, kHeightCaption};
  for (int i = 0; i < 4; ++i) {
    if (i) entry.Comma();
    entry.Value(qk_desc::stNumber, std::to_string(values[i]), HighOf(captions[i]), captions[i],
                rfQuoted | rfCoordinate | (i == 3 ? rfEndOfStatement : 0));
  }
}

void CInstrument::DescribeKeywordDataElementEquExpression(qk_desc::CPropertiesEnumerator* e, DWORD nameHigh,
                                                          const char* elementName, DWORD hintHigh, const char* hint,
                                                          const qk_expr::TDELongHandle& reference,
                                                          qk_expr::TExprTreeRecord* index, std::uint64_t attributes,
                                                          qk_expr::TExprTreeRecord* expression) {
  const bool defined = expression != nullptr;
  if (!defined && !e->Undefined()) return;
  char left[kValueHigh + 1] = "";
  if (reference != qk_expr::kEmptyReference) qk_expr::LongHandleToStringIExpr(reference, index, kValueHigh, left);
  else rtbase::StrAssign(kValueHigh, left, nameHigh, elementName);
  const std::string name = Bounded(nameHigh, elementName);
  Rule(qk_desc::stDataElementHead, 0, HighOf(left), left, hintHigh, hint,
       attributes | (defined ? rfDefined : 0), qk_desc::eaNone, High(name), name.c_str(), nullptr, e);
  Rule(qk_desc::stEqual, 0, sizeof kEqualSign - 2, kEqualSign, 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
  char text[kValueHigh + 1] = "";
  if (expression) RebuildExpression(expression, kValueHigh, text);
  Rule(qk_desc::stExpression, 0, HighOf(text), text, 0, "", rfEndOfStatement, qk_desc::eaNone, 0, "",
       nullptr, e);
}

}  // namespace qk_vinst
