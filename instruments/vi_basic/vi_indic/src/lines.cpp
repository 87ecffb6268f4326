// The text lines, reading helpers and event calls the text instruments
// share (vi_indic/lines.h).
#include "vi_indic/lines.h"

#include <algorithm>
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_main/log.h"
#include "qk/cp1250.h"
#include "qk_vinst/description.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/methods.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_basic/shared.h"
#include "views/vtape.h"

namespace vi_indic {

void CLineFonts::Keep(vgr::HFONT font) {
  if (font != nullptr) fonts_.push_back(font);
}

void CLineFonts::Release() {
  for (vgr::HFONT f : fonts_) vgr::ReleaseFont(f);
  fonts_.clear();
}

void AppendTextLine(vlist::CList& lines, vgr::HFONT font, INT constant, DWORD length, const char* text) {
  auto* line = utilkit::StorageNew<vi_basic::CTextListElem>();
  line->Font = font ? font : vgr::DefaultFont();
  line->ConstantId = constant;
  void* block = nullptr;
  rtbase::StorageAllocate(block, std::size_t(length) + 1);
  line->Text = static_cast<char*>(block);
  if (length != 0) std::memcpy(line->Text, text, length);
  line->Text[length] = '\0';
  line->TextSize = length + 1;
  lines.Append(line);
}

void FreeTextLines(vlist::CList& lines) {
  for (vlist::CListElem* e = lines.first; e != nullptr; e = e->next) {
    auto* line = static_cast<vi_basic::CTextListElem*>(e);
    void* block = line->Text;
    if (block != nullptr) rtbase::StorageFree(block);
    line->Text = nullptr;
    line->TextSize = 0;
  }
  lines.DisposeList();
}

void MeasureTextLines(vlist::CList& lines, INT& width, INT& height) {
  width = 0;
  height = 0;
  for (vlist::CListElem* e = lines.first; e != nullptr; e = e->next) {
    auto* line = static_cast<vi_basic::CTextListElem*>(e);
    const DWORD length = line->TextSize != 0 ? line->TextSize - 1 : 0;
    width = std::max(width, vgr::GetTextW2(line->Font, length, line->Text));
    height += vgr::GetTextD(line->Font);
  }
}

bool Refuse(DWORD high, char* err, DWORD textHigh, const char* text) {
  rtbase::StrAssign(high, err, textHigh, text);
  return false;
}

bool ReadWord(qk_vinst::CInstrument& instrument, DWORD high, char* err, char (&word)[kWordHigh + 1]) {
  vtape::TToken t;
  if (!instrument.ReadToken(high, err, t, true)) return false;
  if (t.Kind != vtape::tkIdentifier)
    return Refuse(high, err, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
  return instrument.ReadIdentifier(high, err, kWordHigh, word);
}

bool ReadFontEntry(qk_vinst::CInstrument& instrument, DWORD high, char* err, vgr::HFONT& font,
                   CLineFonts& fonts) {
  vgr::TFontInfoEx info;
  void* read = nullptr;
  const bool ok = instrument.ReadEquFont(high, err, info, read);
  // A faulty entry is a compile error and keeps the font in force.
  if (read != nullptr) {
    font = static_cast<vgr::HFONT>(read);
    fonts.Keep(font);
  }
  return ok;
}

bool ReadTextEntry(qk_vinst::CInstrument& instrument, DWORD high, char* err, vlist::CList& lines,
                   vgr::HFONT font) {
  char text[kLineTextHigh + 1] = "";
  DWORD constant = qk_vinst::kLiteralConst;
  if (!instrument.ReadEqu(high, err) || !instrument.ReadString(high, err, true, kLineTextHigh, text, constant) ||
      !instrument.ReadSemicolon(high, err))
    return false;
  AppendTextLine(lines, font, INT(constant), rtbase::StrLength(kLineTextHigh, text), text);
  return true;
}

bool ReadTextListBlock(qk_vinst::CInstrument& instrument, DWORD high, char* err, const char* endWord,
                       vlist::CList& lines, vgr::HFONT& font, CLineFonts& fonts) {
  if (!instrument.ReadBlockStart(high, err)) return false;
  for (;;) {
    char word[kWordHigh + 1] = "";
    if (!ReadWord(instrument, high, err, word)) return false;
    if (std::strcmp(word, endWord) == 0) return instrument.ReadSemicolon(high, err);
    if (std::strcmp(word, "font") == 0) {
      if (!ReadFontEntry(instrument, high, err, font, fonts)) return false;
    } else if (std::strcmp(word, "text") == 0) {
      if (!ReadTextEntry(instrument, high, err, lines, font)) return false;
    }
    // Any other word is passed over: reading goes on with the next token.
  }
}

INT ColorIndex(const char* const* names, DWORD count, DWORD nameHigh, const char* name) {
  if (name == nullptr) return -1;
  const DWORD length = rtbase::StrLength(nameHigh, name);
  for (DWORD i = 0; i < count; ++i)
    if (std::strlen(names[i]) == length && std::memcmp(names[i], name, length) == 0) return INT(i);
  return -1;
}

void SetNamedColor(const char* const* names, DWORD count, DWORD* colors, DWORD* blinkColors, DWORD nameHigh,
                   const char* name, bool blink, DWORD color) {
  const INT i = ColorIndex(names, count, nameHigh, name);
  if (i >= 0) (blink ? blinkColors : colors)[i] = color;
}

DWORD GetNamedColor(const char* const* names, DWORD count, const DWORD* colors, const DWORD* blinkColors,
                    DWORD nameHigh, const char* name, bool blink) {
  const INT i = ColorIndex(names, count, nameHigh, name);
  return i >= 0 ? (blink ? blinkColors : colors)[i] : kNoColor;
}

bool ReadColorBlock(qk_vinst::CInstrument& instrument, DWORD high, char* err, const char* const* names,
                    DWORD count, DWORD* colors, const char* endWord) {
  if (!instrument.ReadBlockStart(high, err)) return false;
  for (;;) {
    char word[kWordHigh + 1] = "";
    if (!ReadWord(instrument, high, err, word)) return false;
    if (std::strcmp(word, endWord) == 0) return instrument.ReadSemicolon(high, err);
    const INT i = ColorIndex(names, count, kWordHigh, word);
    if (i < 0) return Refuse(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
    if (!instrument.ReadEquColor(high, err, colors[i])) return false;
  }
}

bool ReadChoiceEntry(qk_vinst::CInstrument& instrument, DWORD high, char* err, const char* const* words,
                     DWORD count, DWORD& choice) {
  if (!instrument.ReadEqu(high, err)) return false;
  char word[kWordHigh + 1] = "";
  if (!ReadWord(instrument, high, err, word)) return false;
  const INT i = ColorIndex(words, count, kWordHigh, word);
  if (i < 0) return Refuse(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
  choice = DWORD(i);
  return instrument.ReadSemicolon(high, err);
}

INT EventId(qk_vinst::CInstrument& instrument, const char* signature) {
  char declared[kEventErrorHigh + 1] = "";
  const DWORD id = instrument.GetIdOfName(DWORD(std::strlen(signature)), signature, true, kEventErrorHigh, declared);
  return id == qk_vinst::kNoMethod ? -1 : INT(id);
}

void CallEvent(qk_vinst::CInstrument& instrument, INT id, qk_def::TValue* arguments) {
  if (id == -1) return;
  qk_def::TValue result{};
  char text[kEventErrorHigh + 1] = "";
  if (!instrument.Invoke(DWORD(id), arguments, result, kEventErrorHigh, text))
    qk_main::RuntimeError(instrument.PCompiler, sizeof instrument.Name.Text - 1, instrument.Name.Text,
                          rtbase::StrLength(kEventErrorHigh, text), text);
  qk_def::DoneValue(&result);
}

void ApplyBlinkCondition(qk_vinst::CInstrument& instrument, qk_expr::TExprTreeRecord* condition, DWORD rate) {
  if (condition == nullptr) return;
  qk_def::TValue v{};
  instrument.EvaluateExpression(condition, qk_def::vtBoolean, v);
  if (v.Type == qk_def::vtBoolean) {
    if (v.Boolean)
      instrument.RegisterBlinking(rate);
    else
      instrument.ForgetBlinking();
  }
  qk_def::DoneValue(&v);
}

void DescribeEvent(qk_desc::CProcedureEnumerator* enumerator, DWORD flags, INT id, const char* signature,
                   const char* names) {
  if (enumerator == nullptr || !(flags & qk_vinst::dpEvents)) return;
  const bool defined = id != -1;
  if (defined || (flags & qk_vinst::dpUnimplementedEvents))
    enumerator->SignatureEx(defined, qk_desc::pekEvent, TextHigh(signature), signature, TextHigh(names), names,
                            qk_desc::pekfBuiltInEvents);
}

DWORD TextHigh(const char* text) {
  const std::size_t n = std::strlen(text);
  return n != 0 ? DWORD(n - 1) : 0;
}

using namespace qk::literals;

const char* const kHintColors = "Nastavení barev"_cz;
const char* const kHintBlinkColors = "Nastavení alternativních barev"_cz;

namespace {

const char* const kwFont = "font";
const char* const kwText = "text";
const char* const kwTextItem = "text";
const char* const kHintFont = "Specifikace fontu"_cz;
const char* const kHintText = "Řádek textu"_cz;
// The first part of a line's text the inspector shows.
constexpr DWORD kDescribedTextHigh = 511;

}  // namespace

void DescribeLineItems(qk_vinst::CInstrument& instrument, qk_desc::CPropertiesEnumerator* enumerator,
                       vlist::CList& lines, DWORD itemPart, vlist::CListElem*& current) {
  if (lines.first == nullptr) {
    current = nullptr;
    instrument.Rule(kItemToken, itemPart, TextHigh(kwTextItem), kwTextItem, 0, "", kEmptyItemAttributes,
                    qk_desc::eaNone, 0, "", nullptr, enumerator);
    return;
  }
  for (vlist::CListElem* e = lines.first; e != nullptr; e = e->next) {
    current = e;
    instrument.Rule(kItemToken, itemPart, TextHigh(kwTextItem), kwTextItem, 0, "",
                    e == lines.first ? kFirstItemAttributes : kFurtherItemAttributes, qk_desc::eaNone, 0, "",
                    nullptr, enumerator);
  }
  current = nullptr;
}

void DescribeLine(qk_vinst::CInstrument& instrument, qk_desc::CPropertiesEnumerator* enumerator,
                  vlist::CListElem* line) {
  auto* l = static_cast<vi_basic::CTextListElem*>(line);
  vgr::HFONT font = l != nullptr ? l->Font : vgr::DefaultFont();
  instrument.DescribeKeywordEquFont(enumerator, TextHigh(kwFont), kwFont, TextHigh(kHintFont), kHintFont,
                                    l != nullptr && font != vgr::DefaultFont(), font, false, true);
  const char* text = l != nullptr && l->Text != nullptr ? l->Text : "";
  const DWORD length = std::min(rtbase::StrLength(kDescribedTextHigh, text), kDescribedTextHigh);
  char shown[kDescribedTextHigh + 1] = "";
  std::memcpy(shown, text, length);
  instrument.DescribeKeywordEquString(enumerator, TextHigh(kwText), kwText, TextHigh(kHintText), kHintText,
                                      length != 0, TextHigh(shown), shown,
                                      l != nullptr ? DWORD(l->ConstantId) : qk_vinst::kLiteralConst);
}

bool CopyFileNameInfo(const char* name, DWORD capacity, BYTE& out) {
  if (capacity == 0) return false;
  char* buffer = reinterpret_cast<char*>(&out);
  const DWORD length = std::min(rtbase::StrLength(kIconFileHigh, name), capacity - 1);
  std::memcpy(buffer, name, length);
  buffer[length] = '\0';
  return true;
}

}  // namespace vi_indic
