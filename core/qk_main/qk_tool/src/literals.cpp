// String literals of the application language.
#include "qk_tool/literals.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "rtbase/str.h"

namespace qk_tool {

namespace {

// Converts between plain text and literals in apostrophes, where an apostrophe inside the text is
// written twice. Literal builds the quoted form for the functions that write to a buffer or append
// to a dynamic string, while DoubleRange changes a bounded buffer in place. Parameters named high
// are highest indexes, so such a buffer holds high + 1 characters.
constexpr char kQuote = '\'';

// The literal of count characters (stopping at a zero).
std::string Literal(const char* text, DWORD count) {
  std::string s(1, kQuote);
  for (DWORD i = 0; i < count && text[i] != 0; ++i) {
    s += text[i];
    // The second apostrophe keeps the text from ending the literal early: it's becomes 'it''s'.
    if (text[i] == kQuote) s += kQuote;
  }
  s += kQuote;
  return s;
}

void AppendToDString(vdstr::TDStringA*& var, const std::string& s) {
  // The array call takes a highest index, hence size - 1; an empty string is skipped because that
  // would wrap around.
  if (!s.empty()) utilkit::DStrAppendArray(var, DWORD(s.size() - 1), s.data());
}

// Doubles the apostrophes of text[from, to) of a bounded string in place.
void DoubleRange(DWORD high, char* text, DWORD from, DWORD to) {
  const DWORD len = rtbase::StrLength(high, text);
  std::string s(text, len);
  std::string out = s.substr(0, from);
  for (DWORD i = from; i < to && i < len; ++i) {
    out += s[i];
    if (s[i] == kQuote) out += kQuote;
  }
  if (to < len) out += s.substr(to);
  // Passing the last character's index leaves the zero out of the source; an empty result needs
  // the separate case.
  rtbase::StrAssign(high, text, out.empty() ? 0 : DWORD(out.size() - 1), out.empty() ? "" : out.data());
}

}  // namespace

void StringToStringLiteralAdrLen(const char* text, DWORD textLength, char* buffer, DWORD bufferSize,
                                 DWORD& written) {
  written = 0;
  if (bufferSize == 0) return;
  if (bufferSize == 1) {
    buffer[0] = 0;
    return;
  }
  const std::string s = Literal(text, textLength);
  const DWORD n = DWORD(std::min<std::size_t>(s.size(), bufferSize));
  s.copy(buffer, n);
  // The count excludes the zero, which is added only if room is left.
  written = n;
  if (n < bufferSize) buffer[n] = 0;
}

void StringToStringLiteral(DWORD high, char* buffer, DWORD textHigh, const char* text) {
  DWORD written = 0;
  StringToStringLiteralAdrLen(text, rtbase::StrLength(textHigh, text), buffer, high + 1, written);
}

void StringToStringLiteralAppendToDString(vdstr::TDStringA*& var, DWORD textHigh, const char* text) {
  AppendToDString(var, Literal(text, rtbase::StrLength(textHigh, text)));
}

void DStringToStringLiteral(DWORD high, char* buffer, const vdstr::TDStringA* str) {
  const char* chars = nullptr;
  DWORD len = 0;
  utilkit::DStrGet(str, chars, len);
  DWORD written = 0;
  StringToStringLiteralAdrLen(chars ? chars : "", len, buffer, high + 1, written);
}

void DoubleApostrophes(DWORD high, char* text) { DoubleRange(high, text, 0, high + 1); }

void DoubleApostrophes2(DWORD high, char* text) {
  const DWORD len = rtbase::StrLength(high, text);
  if (len < 2) return;
  // The outer characters stay single: 'it's' has length 6, so indexes 1 to 4 are handled and the
  // result is 'it''s'.
  DoubleRange(high, text, 1, len - 1);
}

void DoubleApostrophes2AndAppendToDString(vdstr::TDStringA*& var, DWORD high, const char* text) {
  const DWORD len = rtbase::StrLength(high, text);
  if (len == 0) return;
  // The first and last characters are dropped unseen, as Literal adds new ones. A text of one
  // character appends an empty literal.
  const DWORD inner = len >= 2 ? len - 2 : 0;
  AppendToDString(var, Literal(len >= 2 ? text + 1 : "", inner));
}

void StringLiteralToString(DWORD high, char* buffer, DWORD literalHigh, const char* literal) {
  std::string_view t = literal != nullptr ? std::string_view(literal, rtbase::StrLength(literalHigh, literal))
                                          : std::string_view();
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  // One apostrophe is removed per end, each independently, so an unquoted text passes too. Blanks
  // inside the quotes survive, since trimming is already done.
  if (!t.empty() && t.front() == '\'') t.remove_prefix(1);
  if (!t.empty() && t.back() == '\'') t.remove_suffix(1);
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // The first of a pair is kept and the index skips the second: it''s becomes it's. A lone
    // apostrophe is copied as it is.
    out += t[i];
    if (t[i] == '\'' && i + 1 < t.size() && t[i + 1] == '\'') ++i;
  }
  rtbase::StrAssign(high, buffer, DWORD(out.size()), out.c_str());
}

}  // namespace qk_tool
