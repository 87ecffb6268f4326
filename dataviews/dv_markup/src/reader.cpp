// The compiler's source reader and tag lexer: characters against the step
// budget, names, attribute values, numbers, tag ends, comments and
// declarations, skipping up to an end tag, and character references.
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string>

#include "dv_markup/compiler.h"
#include "w32/codepage.h"

namespace dv_mkupc {

namespace {
constexpr std::uint8_t kCR = 0x0D;
constexpr std::uint8_t kUnmapped = '?';
constexpr w32::UINT kCodePage1250 = 1250;
// The byte 0x80 is no word character; every byte above it is.
constexpr std::uint8_t kFirstHighWordChar = 0x81;
constexpr std::uint32_t kLastControl = 0x1F;
constexpr std::uint32_t kFirstC1 = 0x7F;
constexpr std::uint32_t kLastC1 = 0x9F;
constexpr std::uint32_t kLastBmp = 0xFFFF;
// Numbers saturate at the 32-bit range (the magnitude of its lowest value).
constexpr std::int64_t kNumberLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
constexpr int kDecimal = 10;
// A reference name that matches nothing is given up at this length.
constexpr std::uint32_t kEntityGiveUp = 7;
// States of ReadAttrValue (slot 2).
enum : std::uint32_t { avStart = 1, avOpenQuote = 15, avSkipToValue = 17, avValue = 20 };
// States of SkipDeclaration (slot 16).
enum : std::uint32_t { sdStart = 1, sdBody = 15, sdCommentDash = 139, sdOneDash = 147 };
// States of SkipUntil (slot 10).
enum : std::uint32_t { suStart = 1, suMatch = 15 };

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
// '/' and '!' count as word characters, so the name of an end tag or a declaration arrives with
// its mark, as in "/B".
bool IsWordChar(std::uint8_t c) {
  return c == '!' || c == '/' || IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         c >= kFirstHighWordChar;
}

// The named references of HTML 3.2, grouped by length in the order they
// are tried, each with its ISO 8859-1 code.
struct TEntity {
  const char* Name;
  std::uint8_t Code;
};
constexpr TEntity kEntities2[] = {{"lt", 0x3C}, {"gt", 0x3E}};
constexpr TEntity kEntities3[] = {{"amp", 0x26}, {"yen", 0xA5}, {"uml", 0xA8}, {"not", 0xAC}, {"shy", 0xAD},
                                  {"reg", 0xAE}, {"deg", 0xB0}, {"ETH", 0xD0}, {"eth", 0xF0}};
constexpr TEntity kEntities4[] = {
    {"quot", 0x22}, {"nbsp", 0xA0}, {"cent", 0xA2}, {"sect", 0xA7}, {"copy", 0xA9}, {"ordf", 0xAA},
    {"macr", 0xAF}, {"sup2", 0xB2}, {"sup3", 0xB3}, {"para", 0xB6}, {"sup1", 0xB9}, {"ordm", 0xBA},
    {"Auml", 0xC4}, {"Euml", 0xCB}, {"Iuml", 0xCF}, {"Ouml", 0xD6}, {"Uuml", 0xDC}, {"auml", 0xE4},
    {"euml", 0xEB}, {"iuml", 0xEF}, {"ouml", 0xF6}, {"uuml", 0xFC}, {"yuml", 0xFF}};
constexpr TEntity kEntities5[] = {
    {"iexcl", 0xA1}, {"pound", 0xA3}, {"laquo", 0xAB}, {"acute", 0xB4}, {"micro", 0xB5}, {"cedil", 0xB8},
    {"raquo", 0xBB}, {"Acirc", 0xC2}, {"Aring", 0xC5}, {"AElig", 0xC6}, {"Ecirc", 0xCA}, {"Icirc", 0xCE},
    {"Ocirc", 0xD4}, {"times", 0xD7}, {"Ucirc", 0xDB}, {"THORN", 0xDE}, {"szlig", 0xDF}, {"acirc", 0xE2},
    {"aring", 0xE5}, {"aelig", 0xE6}, {"ecirc", 0xEA}, {"icirc", 0xEE}, {"ocirc", 0xF4}, {"ucirc", 0xFB},
    {"thorn", 0xFE}};
constexpr TEntity kEntities6[] = {
    {"curren", 0xA4}, {"brvbar", 0xA6}, {"plusmn", 0xB1}, {"middot", 0xB7}, {"frac14", 0xBC}, {"frac12", 0xBD},
    {"frac34", 0xBE}, {"iquest", 0xBF}, {"Agrave", 0xC0}, {"Aacute", 0xC1}, {"Atilde", 0xC3}, {"Ccedil", 0xC7},
    {"Egrave", 0xC8}, {"Eacute", 0xC9}, {"Igrave", 0xCC}, {"Iacute", 0xCD}, {"Ntilde", 0xD1}, {"Ograve", 0xD2},
    {"Oacute", 0xD3}, {"Otilde", 0xD5}, {"Oslash", 0xD8}, {"Ugrave", 0xD9}, {"Uacute", 0xDA}, {"Yacute", 0xDD},
    {"agrave", 0xE0}, {"aacute", 0xE1}, {"atilde", 0xE3}, {"ccedil", 0xE7}, {"egrave", 0xE8}, {"eacute", 0xE9},
    {"igrave", 0xEC}, {"iacute", 0xED}, {"ntilde", 0xF1}, {"ograve", 0xF2}, {"oacute", 0xF3}, {"otilde", 0xF5},
    {"divide", 0xF7}, {"oslash", 0xF8}, {"ugrave", 0xF9}, {"uacute", 0xFA}, {"yacute", 0xFD}};
// One table per name length, indexed by length - kShortestEntity; the groups must therefore stay
// in order of length, without gaps.
struct TEntityGroup {
  const TEntity* First;
  std::size_t Count;
};
constexpr std::uint32_t kShortestEntity = 2;
constexpr std::array<TEntityGroup, 5> kEntityGroups = {{{kEntities2, std::size(kEntities2)},
                                                        {kEntities3, std::size(kEntities3)},
                                                        {kEntities4, std::size(kEntities4)},
                                                        {kEntities5, std::size(kEntities5)},
                                                        {kEntities6, std::size(kEntities6)}}};
// Follows from the number of groups: 2 + 5 - 1 = 6.
constexpr std::uint32_t kLongestEntity = kShortestEntity + kEntityGroups.size() - 1;

// The code of a name of 2 to 6 characters, or -1.
int FindEntity(const char* name, std::uint32_t length) {
  // The index is not checked, so the caller must keep length within 2 to 6. name needs no
  // terminator, since exactly length characters are compared.
  const TEntityGroup& g = kEntityGroups[length - kShortestEntity];
  for (std::size_t i = 0; i < g.Count; ++i)
    if (std::char_traits<char>::compare(g.First[i].Name, name, length) == 0) return g.First[i].Code;
  return -1;
}

// CP1250 bytes of the Basic Multilingual Plane, made once.
const std::array<std::uint8_t, kLastBmp + 1>& Cp1250Table() {
  // A static local is filled on the first call and kept; later calls cost one lookup. It is built
  // on the heap, so the 64 KB array does not burden the stack.
  static const auto table = [] {
    auto t = std::make_unique<std::array<std::uint8_t, kLastBmp + 1>>();
    for (std::uint32_t cp = 0; cp <= kLastBmp; ++cp) {
      const char16_t w = static_cast<char16_t>(cp);
      char out = 0;
      w32::BOOL usedDefault = 0;
      // Without best-fit mapping, a character missing from the code page is reported through
      // usedDefault instead of turning into a lookalike.
      const int n = w32::WideCharToMultiByte(kCodePage1250, w32::WC_NO_BEST_FIT_CHARS, &w, 1, &out, 1, nullptr,
                                             &usedDefault);
      (*t)[cp] = (n == 1 && !usedDefault) ? static_cast<std::uint8_t>(out) : kUnmapped;
    }
    return t;
  }();
  return *table;
}
}  // namespace

// The order matters: controls become blanks first, and the test against kLastBmp keeps the table
// index in range. 0x20AC gives 0x80, the euro sign of the code page, and 0x1F600 gives '?'.
std::uint8_t CodePointToCp1250(std::uint32_t cp) {
  if (cp <= kLastControl || (cp >= kFirstC1 && cp <= kLastC1)) return dv_markupb::kBlank;
  if (cp > kLastBmp) return kUnmapped;
  const std::uint8_t b = Cp1250Table()[cp];
  // A code point the code page maps onto a control byte is a control too.
  return (b <= kLastControl || b == kFirstC1) ? dv_markupb::kBlank : b;
}

// --- Characters ------------------------------------------------------------------------------------

std::uint32_t CHTMLCompiler::ReadChar(TScanFrame& f) {
  for (;;) {
    // The budget is tested before the end, so a caller out of budget at the end of the source
    // first gets rsBudget. Nothing has been consumed at that point and the call can be repeated.
    if (StepBudget <= 0) return rsBudget;
    if (ReadPos >= SourceLength) return rsEnded;
    // The first read primes the one-character lookahead. From then on NextChar is the character at
    // ReadPos, or 0 once the source is used up.
    if (ReadPos == 0) {
      Cursor = SourceText;
      NextChar = SourceText[0];
    }
    CurChar = NextChar;
    ++ReadPos;
    Viewer->StepProgress();
    if (ReadPos < SourceLength) {
      ++Cursor;
      NextChar = *Cursor;
    } else {
      NextChar = 0;
    }
    f.Cur = CurChar;
    f.Next = NextChar;
    --StepBudget;
    if (f.Cur == kCR) {
      if (f.Next == dv_markupb::kLineEnd) {
        // The pair is one character: the LF alone, at the cost of one.
        ++StepBudget;
        continue;
      }
      f.Cur = dv_markupb::kLineEnd;
    }
    // The lookahead shows a CR as a line end too, whether or not an LF follows, so callers test
    // for one character only.
    if (f.Next == kCR) f.Next = dv_markupb::kLineEnd;
    return rsDone;
  }
}

// Costs no budget and consumes nothing. The character is the one ReadChar left in NextChar, and
// false means that the source has ended.
bool CHTMLCompiler::PeekChar(std::uint8_t& c) const {
  if (ReadPos >= SourceLength) return false;
  c = NextChar == kCR ? dv_markupb::kLineEnd : NextChar;
  return true;
}

// Reads even when the budget is used up, by granting more until the read goes through. The answer
// is therefore rsDone or rsEnded, not rsBudget, which lets callers keep their progress in local
// variables. overdraft must be positive, or the loop would not end.
std::uint32_t CHTMLCompiler::ReadOver(TScanFrame& f, std::int32_t overdraft) {
  std::uint32_t r = ReadChar(f);
  while (r == rsBudget) {
    StepBudget += overdraft;
    r = ReadChar(f);
  }
  return r;
}

// With check, rsEnded has two meanings: the source has ended, or an attribute follows. rsDone
// means that the '>' has been consumed.
std::uint32_t CHTMLCompiler::SkipToTagEnd(TScanFrame& f, bool check) {
  for (;;) {
    // With the check, attributes follow as soon as the next character is
    // neither a blank nor '>'; it stays unread.
    std::uint8_t c = 0;
    if (check && PeekChar(c) && c != dv_markupb::kBlank && c != '>') return rsEnded;
    if (ReadOver(f, kTokenOverdraft) == rsEnded) return rsEnded;
    if (f.Cur == '>') return rsDone;
  }
}

// --- Names and values --------------------------------------------------------------------------------

std::uint32_t CHTMLCompiler::ReadWord(TScanFrame& f, std::uint32_t capacity) {
  // Name collects the upper-cased word, while Raw also records the blanks and the delimiter that
  // was peeked at. rsDone can come with an empty Name, for instance when '=' is the first
  // character.
  f.Name.Clear();
  f.Raw.Clear();
  // Characters beyond the capacity are still read, so an overlong name is cut short but its rest
  // is not taken for the next word.
  capacity = std::min(capacity, kNameCapacity);
  bool started = false;
  for (;;) {
    std::uint8_t c = 0;
    if (!PeekChar(c)) return rsEnded;
    f.Raw.Append(static_cast<char>(UpperChar(c)));
    // Blanks before the word are skipped; the first one after it is consumed and ends it.
    if (c == dv_markupb::kBlank) {
      if (ReadOver(f, kTokenOverdraft) == rsEnded) return rsEnded;
      if (started) return rsDone;
    } else if (IsWordChar(c)) {
      if (ReadOver(f, kTokenOverdraft) == rsEnded) return rsEnded;
      started = true;
      if (f.Name.Length < capacity) f.Name.Append(static_cast<char>(UpperChar(c)));
    } else if (c == '&') {
      // ReadEntity expects the '&' to be read already. Its character goes into Name as it is,
      // without upper-casing.
      if (ReadOver(f, kTokenOverdraft) == rsEnded) return rsEnded;
      std::uint8_t e = 0;
      if (ReadEntity(f, e) == rsEnded) return rsEnded;
      if (f.Name.Length < capacity) f.Name.Append(static_cast<char>(e));
    } else {
      return rsDone;
    }
    // Looking ahead leaves the delimiter unread, so that for "SIZE=5" the '=' is still there for
    // SkipToValue.
    const std::uint8_t n = f.Next;
    if (n == dv_markupb::kLineEnd || n == kQuote || n == '-' || n == '=' || n == '>') return rsDone;
    if (n == dv_markupb::kBlank && started) return rsDone;
  }
}

// Leaves the first character of the value unread. For "= 5" it reads '=' and the blank, then stops
// before '5' with rsDone. If no '=' was met, the attribute has no value and the answer is rsEnded.
std::uint32_t CHTMLCompiler::SkipToValue(TScanFrame& f) {
  bool equals = false;
  for (;;) {
    if (ReadOver(f, kTokenOverdraft) == rsEnded) return rsEnded;
    if (f.Cur == '=') equals = true;
    if (f.Next == dv_markupb::kBlank || f.Next == '=') continue;
    return equals ? rsDone : rsEnded;
  }
}

std::uint32_t CHTMLCompiler::ReadAttrValue(TScanFrame& f, bool stopAtBlank) {
  // Whether this value stops at a blank is kept in the slot's record, so
  // that it still holds when the value goes on in a later step.
  TLevelScratch* slot = GetSlotScratch(slAttrValue);
  for (;;) {
    // Each state can be entered again after rsBudget: the slot keeps the state and ValueBuffer the
    // characters gathered so far. SkipToValue needs no state of its own, since it reads with an
    // overdraft.
    switch (GetSlotState(slAttrValue)) {
      case avStart:
        ValueBuffer.Clear();
        slot->Flag = stopAtBlank;
        SetSlotState(slAttrValue, avSkipToValue);
        break;
      case avSkipToValue: {
        if (SkipToValue(f) == rsEnded) return rsEnded;
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        if (c == kQuote) {
          SetSlotState(slAttrValue, avOpenQuote);
        } else {
          // A value without quotes ends at a blank or a comma, whatever the caller asked for.
          slot->Flag = 1;
          SetSlotState(slAttrValue, avValue);
        }
        break;
      }
      case avOpenQuote: {
        const std::uint32_t r = ReadChar(f);
        if (r != rsDone) return r;
        SetSlotState(slAttrValue, avValue);
        break;
      }
      default: {
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        // A line end or '>' ends a quoted value as well, so a missing closing quote does not
        // swallow the text that follows. The character stays unread for the caller.
        if (c == dv_markupb::kLineEnd || c == '>') return rsDone;
        if (slot->Flag && (c == dv_markupb::kBlank || c == ',')) return rsDone;
        // The closing quote belongs to the value and is consumed.
        if (c == kQuote) return ReadOver(f, kTokenOverdraft) == rsEnded ? rsEnded : rsDone;
        std::uint8_t v = 0;
        if (c == '&') {
          // The whole reference is read with an overdraft, so a step cannot end in the middle of
          // it.
          if (ReadOver(f, kTokenOverdraft) == rsEnded) return rsEnded;
          if (ReadEntity(f, v) == rsEnded) return rsEnded;
        } else {
          const std::uint32_t r = ReadChar(f);
          // On rsBudget nothing has been appended, and the next step peeks at the same character
          // again.
          if (r != rsDone) return r;
          v = f.Cur;
        }
        ValueBuffer.Append(static_cast<char>(v));
        break;
      }
    }
  }
}

// Reads a sign and digits and leaves the character after them unread. For "50%", strict answers
// rsEnded and the lenient form rsDone, both with value 50. When strict refuses, value is the
// magnitude without its sign, so "-5%" gives 5 with isSigned set. If the source has ended before a
// read, value stays 0.
std::uint32_t CHTMLCompiler::ReadNumber(TScanFrame& f, bool strict, std::int32_t& value, bool& isSigned,
                                        bool& plus) {
  std::int64_t magnitude = 0;
  bool negative = false;
  isSigned = false;
  plus = false;
  value = 0;
  std::uint32_t answer = rsDone;
  for (;;) {
    if (ReadOver(f, kNumberOverdraft) == rsEnded) return rsEnded;
    const std::uint8_t c = f.Cur;
    if (c == '+') {
      isSigned = true;
      plus = true;
    } else if (c == '-') {
      negative = true;
      isSigned = true;
      plus = false;
    } else if (IsDigit(c)) {
      // Clamping after each digit keeps the product far inside 64 bits, however many digits
      // follow.
      magnitude = std::min(magnitude * kDecimal + (c - '0'), kNumberLimit);
    }
    const std::uint8_t n = f.Next;
    if (n == dv_markupb::kBlank || n == kQuote || n == '>') break;
    if (IsDigit(n)) continue;
    answer = strict ? rsEnded : rsDone;
    break;
  }
  // The limit is 2147483648, so the lowest 32-bit value can be reached with a minus; a positive
  // number stops one lower, at 2147483647.
  if (answer == rsDone)
    value = negative ? static_cast<std::int32_t>(-magnitude)
                     : static_cast<std::int32_t>(std::min(magnitude, kNumberLimit - 1));
  else
    value = static_cast<std::int32_t>(std::min(magnitude, kNumberLimit - 1));
  return answer;
}

// --- Comments, declarations and skipped elements -------------------------------------------

std::uint32_t CHTMLCompiler::SkipDeclaration(TScanFrame& f) {
  // PlainDeclaration selects the end: '>' for a plain declaration, "-->" for a comment. It takes
  // two leading dashes to make a comment. Either way the closing '>' stays unread.
  for (;;) {
    std::uint8_t c = 0;
    if (!PeekChar(c)) return rsEnded;
    if (PlainDeclaration && c == '>') return rsDone;
    const std::uint32_t state = GetSlotState(slDeclaration);
    const std::uint32_t r = ReadChar(f);
    if (r != rsDone) return r;
    switch (state) {
      case sdStart:
        if (!PlainDeclaration && f.Cur == '-') {
          SetSlotState(slDeclaration, sdOneDash);
        } else {
          PlainDeclaration = 1;
          SetSlotState(slDeclaration, sdBody);
        }
        break;
      case sdOneDash:
        // A single dash followed by something else does not open a comment, so the next '>' ends
        // the declaration.
        if (f.Cur != '-') PlainDeclaration = 1;
        SetSlotState(slDeclaration, sdBody);
        break;
      case sdBody:
        if (!PlainDeclaration && f.Cur == '-') SetSlotState(slDeclaration, sdCommentDash);
        break;
      default:
        if (f.Cur == '-' && f.Next == '>') return rsDone;
        // A run of dashes keeps this state, so "--->" closes the comment too: the second dash sees
        // another dash and stays, the third sees '>' and ends. Any other pair goes back to the
        // body.
        if (f.Cur != '-' || f.Next != '-') SetSlotState(slDeclaration, sdBody);
        break;
    }
  }
}

// Consumes characters up to and including the last one of prefix; what follows in the source stays
// unread. The source is upper-cased before the comparison, so prefix must be given in upper case.
std::uint32_t CHTMLCompiler::SkipUntil(TScanFrame& f, const char* prefix) {
  std::uint8_t c = 0;
  if (!PeekChar(c)) return rsEnded;
  for (;;) {
    const std::uint32_t r = ReadChar(f);
    if (r != rsDone) return r;
    if (GetSlotState(slSkipUntil) == suStart) {
      // The pattern and the match index are members, so a match begun in one step goes on in the
      // next.
      EndPattern.Clear();
      for (const char* p = prefix; *p; ++p) EndPattern.Append(*p);
      MatchIndex = 0;
      PatternLength = EndPattern.Length;
      SetSlotState(slSkipUntil, suMatch);
    }
    const char u = static_cast<char>(UpperChar(f.Cur));
    if (u == EndPattern.Chars[MatchIndex]) {
      if (++MatchIndex >= PatternLength) return rsDone;
    } else {
      // The character that broke the match may itself begin a new one: in "<</B" the second '<'
      // counts as index 1. Falling back no further than this is enough as long as the pattern's
      // first character does not occur in it again.
      MatchIndex = (u == EndPattern.Chars[0]) ? 1 : 0;
    }
  }
}

// --- Character references ----------------------------------------------------------------------

std::uint32_t CHTMLCompiler::ReadEntity(TScanFrame& f, std::uint8_t& c) {
  // The '&' has been read by the caller. All reads here use an overdraft, so rsBudget is not an
  // answer.
  c = 0;
  if (ReadOver(f, kTokenOverdraft) == rsEnded) return rsEnded;
  if (f.Cur == '#') {
    std::int32_t number = 0;
    bool isSigned = false, plus = false;
    // The lenient form is needed, as ';' usually follows the digits. "#228;" gives 228, which
    // becomes the byte 0xE4.
    if (ReadNumber(f, false, number, isSigned, plus) == rsEnded) return rsEnded;
    SkipSemicolon(f);
    c = number < 0 ? kUnmapped : CodePointToCp1250(static_cast<std::uint32_t>(number));
    return rsDone;
  }
  std::array<char, kEntityGiveUp> name{};
  std::uint32_t length = 0;
  for (;;) {
    name[length++] = static_cast<char>(f.Cur);
    if (length >= kShortestEntity && length <= kLongestEntity) {
      // The name is tried after each character and the first match wins, so "&amplitude" gives '&'
      // and leaves "litude" as text. A new entry that begins with an existing name would not be
      // reached.
      const int code = FindEntity(name.data(), length);
      if (code >= 0) {
        // The tables hold ISO 8859-1 codes, so they pass through the code page: "auml" stays 0xE4,
        // while "yen", which code page 1250 lacks, becomes '?'.
        c = CodePointToCp1250(static_cast<std::uint32_t>(code));
        SkipSemicolon(f);
        return rsDone;
      }
    }
    // Tested before the next read, so the index stays inside name. The characters read so far are
    // used up and c is still 0.
    if (length == kEntityGiveUp) return rsDone;
    if (ReadOver(f, kTokenOverdraft) == rsEnded) return rsEnded;
  }
}

void CHTMLCompiler::SkipSemicolon(TScanFrame& f) {
  std::uint8_t c = 0;
  // The semicolon is optional. The result can be ignored, because PeekChar has shown that there is
  // a character to read.
  if (PeekChar(c) && c == ';') ReadOver(f, kSemicolonOverdraft);
}

}  // namespace dv_mkupc
