// The compiler's horizontal rules (the HR attributes), numeric attribute
// values, and lengths with units.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "dv_markup/compiler.h"
#include "dv_markup/viewer.h"
#include "rtbase/convert.h"
#include "views/vfontenum.h"

namespace dv_mkupc {

using namespace dv_markupb;

namespace {
// States of ParseRule (slot 8) and ReadNumberValue (slot 7).
enum : std::uint32_t { prStart = 1, prName = 8, prNext = 16, prAlign = 24, prSize = 60, prWidth = 61 };
// nvNumber has no case of its own in ReadNumberValue; the default branch handles it.
enum : std::uint32_t { nvStart = 1, nvSkipToValue = 17, nvNumber = 19, nvBeforeQuote = 141 };

// Units of a length, in the order they are searched, with the divisor of
// the number; the font units are divided by a measure of the font.
enum TUnitKind { ukFixed, ukTextHeight, ukAverageWidth };
// Kind defaults to ukFixed, so table entries with two values are fixed units. Divisor is the count
// of units in one inch, and ParseLength yields hundredths: 72 PT, 2.54 CM and 1 IN each give 100.
struct TUnit {
  const char* Name;
  double Divisor;
  TUnitKind Kind = ukFixed;
};
// The order matters, since the first name found anywhere in the text wins. PIXELS must precede PI:
// otherwise "50PIXELS" would match PI and give 416 instead of 50.
constexpr TUnit kUnits[] = {{"PT", 72}, {"PIXELS", 100}, {"PI", 12},  {"IN", 1},
                            {"CM", 2.54}, {"MM", 25.4}, {"PX", 100}, {"EM", 100, ukTextHeight},
                            {"EN", 100, ukAverageWidth}};
constexpr double kNoUnitDivisor = 100;
constexpr double kPerCent = 100;
constexpr double kLowest = -2147483648.0;
constexpr double kHighest = 2147483647.0;

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }
// Strips blanks and tabs at both ends, no line ends; a text of nothing else comes back empty.
std::string Trimmed(const char* text) {
  std::string s(text);
  while (!s.empty() && IsBlankOrTab(s.back())) s.pop_back();
  std::size_t first = 0;
  while (first < s.size() && IsBlankOrTab(s[first])) ++first;
  return s.substr(first);
}
}  // namespace

// Changes the caller's buffer by cutting a final '%'. The sign is looked for before trimming, so
// "50% " does not count as a percentage. On failure value keeps its old content, but percent is
// set all the same.
bool ParsePercentNumber(TBuffer<kValueCapacity>& text, std::int32_t& value, bool& percent) {
  percent = text.Length > 0 && text.Chars[text.Length - 1] == '%';
  if (percent) text.Chars[--text.Length] = 0;
  const std::string trimmed = Trimmed(text.c_str());
  bool ok = false;
  const auto number = rtbase::StrToInt(static_cast<DWORD>(trimmed.size()), trimmed.c_str(), kDecimalBase, ok);
  if (ok) value = static_cast<std::int32_t>(number);
  return ok;
}

void UpperCaseInPlace(char* s) {
  for (; *s; ++s)
    if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
}

// The state lives in slot slRule, not in a local, so after an early return the next call goes on
// in the same state. prStart and prNext both run the default branch, which either finds the
// closing '>' or starts the next name.
std::uint32_t CHTMLCompiler::ParseRule(TScanFrame& f) {
  for (;;) {
    switch (GetSlotState(slRule)) {
      case prName: {
        if (ReadWord(f) == rsEnded) return rsEnded;
        if (f.Name == "ALIGN") {
          // ReadAttrValue keeps its progress in its own slot, which must be reset before each new
          // value, or it would resume where the last attribute left it.
          SetSlotState(slAttrValue, kSlotStart);
          SetSlotState(slRule, prAlign);
        } else if (f.Name == "WIDTH") {
          SetSlotState(slAttrValue, kSlotStart);
          SetSlotState(slRule, prWidth);
        } else if (f.Name == "NOSHADE") {
          // NOSHADE takes effect by its name alone, so no value state follows.
          RuleShade = 0;
          SetSlotState(slRule, prNext);
        } else if (f.Name == "SIZE") {
          SetSlotState(slNumberValue, kSlotStart);
          SetSlotState(slRule, prSize);
        } else if (f.Name.Length == 0) {
          // The tag's own '>' stays for the rule.
          if (SkipEmptyName(f) == rsEnded) SetSlotState(slRule, prNext);
        } else {
          SetSlotState(slRule, prNext);
        }
        break;
      }
      case prAlign: {
        const std::uint32_t r = ReadAttrValue(f, false);
        // The slot still holds prAlign here, so the next call goes straight back into the
        // unfinished value.
        if (r != rsDone) return r;
        if (ValueBuffer == "LEFT")
          RuleAlign = alLeft;
        else if (ValueBuffer == "CENTER")
          RuleAlign = alCenter;
        else if (ValueBuffer == "RIGHT")
          RuleAlign = alRight;
        // A value other than the three above leaves RuleAlign as it was.
        SetSlotState(slRule, prNext);
        break;
      }
      case prSize: {
        std::int32_t value = 0;
        bool isSigned = false;
        const std::uint32_t r = ReadNumberValue(f, value, isSigned);
        if (r != rsDone) return r;
        // Stored only once the number is complete; an early return leaves the former RuleSize in
        // place.
        RuleSize = value;
        SetSlotState(slRule, prNext);
        break;
      }
      case prWidth: {
        const std::uint32_t r = ReadAttrValue(f, false);
        if (r != rsDone) return r;
        // An empty value changes neither the width nor its kind.
        if (ValueBuffer.Length > 0) {
          // A width that does not convert still says whether it was meant
          // in pixels.
          bool percent = false;
          ParsePercentNumber(ValueBuffer, RuleWidth, percent);
          // "50%" gives RuleWidth 50 and false here, "200" gives 200 and true.
          RuleWidthFixed = !percent;
        }
        SetSlotState(slRule, prNext);
        break;
      }
      default: {
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        // The '>' is only peeked at, so it is still in the input when the rule has been put and
        // the caller goes on.
        if (c == '>') {
          PutRule();
          return rsDone;
        }
        SetSlotState(slRule, prName);
        break;
      }
    }
  }
}

// Reads a number with or without quotes. For a quoted 4 the states run from nvStart through
// nvSkipToValue and nvBeforeQuote, which consumes the quote, to nvNumber; without quotes
// nvBeforeQuote is left out.
std::uint32_t CHTMLCompiler::ReadNumberValue(TScanFrame& f, std::int32_t& value, bool& isSigned) {
  isSigned = false;
  for (;;) {
    switch (GetSlotState(slNumberValue)) {
      case nvStart:
        value = 0;
        SetSlotState(slNumberValue, nvSkipToValue);
        break;
      case nvSkipToValue: {
        const std::uint32_t r = SkipToValue(f);
        if (r != rsDone) return r;
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        // The sign or digit is peeked at, not read, because ReadNumber needs it as its first
        // character.
        const bool numberStarts = c == '+' || c == '-' || (c >= '0' && c <= '9');
        SetSlotState(slNumberValue, numberStarts ? nvNumber : nvBeforeQuote);
        break;
      }
      case nvBeforeQuote: {
        const std::uint32_t r = ReadChar(f);
        if (r != rsDone) return r;
        // Blanks and line ends before the quote are skipped; any other character gives up on the
        // value.
        if (f.Cur == '"')
          SetSlotState(slNumberValue, nvNumber);
        else if (f.Cur != kLineEnd && f.Cur != kBlank)
          return rsEnded;
        break;
      }
      default: {
        bool plus = false;
        if (ReadNumber(f, true, value, isSigned, plus) != rsDone) return rsEnded;
        std::uint8_t c = 0;
        // A closing quote is consumed, so that it is not taken for the start of the next attribute
        // name.
        if (PeekChar(c) && c == '"') return ReadOver(f, kTokenOverdraft);
        return rsDone;
      }
    }
  }
}

// Cuts up and upper-cases the caller's text, which must be writable. On failure value is 0, though
// percent may already be true.
bool CHTMLCompiler::ParseLength(std::uint32_t font, char* text, std::int32_t& value, bool& percent) {
  value = 0;
  percent = false;
  // The unit names are upper case and strstr minds the case, so "2in" would otherwise find no
  // unit.
  UpperCaseInPlace(text);
  if (char* p = std::strchr(text, '%')) {
    percent = true;
    *p = 0;
  }
  double divisor = kNoUnitDivisor;
  for (const TUnit& u : kUnits) {
    char* at = std::strstr(text, u.Name);
    if (!at) continue;
    *at = 0;
    // The text now ends before the unit: "2IN" leaves "2", and 2 / 1 * 100 gives 200.
    divisor = u.Divisor;
    if (u.Kind != ukFixed) {
      const vgr::HFONT f = Viewer->FontOf(font);
      std::int32_t measure = 1;
      if (u.Kind == ukTextHeight) {
        measure = vgr::GetTextD(f);
      } else {
        vgr::TFontParams params;
        vgr::GetFontParams(f, params);
        measure = params.AveCharWidth;
      }
      // Replaces the table's divisor so that the result is the number times the measure: for "2EM"
      // and a height of 16 the divisor is 6.25, and 2 / 6.25 * 100 gives 32. The lower bound of 1
      // prevents a division by zero.
      divisor = kPerCent / std::max<std::int32_t>(measure, 1);
    }
    break;
  }
  const std::string trimmed = Trimmed(text);
  bool ok = false;
  const double number = rtbase::StrToReal(static_cast<DWORD>(trimmed.size()), trimmed.c_str(), ok);
  if (!ok) return false;
  // Bounded: a page may write any number.
  const double scaled = std::trunc(number / divisor * kPerCent);
  // Clamped while still a double, because converting a value outside the range of int32_t is
  // undefined.
  value = static_cast<std::int32_t>(std::clamp(scaled, kLowest, kHighest));
  return true;
}

}  // namespace dv_mkupc
