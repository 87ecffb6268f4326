// Splitting dotted names, case-sensitive wildcard matching, masked numbers
// and module names of paths.
#include "qk_tool/sourcetext.h"

#include <string>
#include <string_view>

#include "qk_err/codes.h"
#include "qk_net/valuetext.h"
#include "rtbase/case.h"
#include "rtbase/str.h"

namespace qk_tool {

namespace {

constexpr char kDot = '.';
constexpr char kAnyOne = '?';
constexpr char kAnyRun = '*';
constexpr DWORD kMaxParts = 3;

// Matches text[t..tn) against pattern[p..pn).
bool MatchFrom(const char* text, DWORD t, DWORD tn, const char* pattern, DWORD p, DWORD pn) {
  // A question mark consumes exactly one character, while a star tries each possible length,
  // starting with none. Text and pattern must run out together: "ab" against "a" leaves t at 1
  // with tn at 2, so the result is false.
  while (p < pn) {
    const char c = pattern[p];
    if (c == kAnyRun) {
      if (p + 1 == pn) return true;
      // The bound includes tn, so the star may swallow the whole rest. For "ab" against "a**", the
      // second star is then still reached and matches nothing.
      for (DWORD k = t; k <= tn; ++k)
        if (MatchFrom(text, k, tn, pattern, p + 1, pn)) return true;
      return false;
    }
    if (t >= tn) return false;
    if (c != kAnyOne && c != text[t]) return false;
    ++t;
    ++p;
  }
  return t == tn;
}

}  // namespace

// Empty parts are accepted: "a..b" gives "a", "" and "b". In "a.b.c.d" the third dot raises index
// to 3 and ends the call with ecInvalidIdentifier, leaving the parts copied so far in place.
DWORD SplitByDotAndCopy(DWORD high, const char* text, TNamePart& part1, TNamePart& part2, TNamePart& part3) {
  char* parts[kMaxParts] = {part1, part2, part3};
  for (char* part : parts) part[0] = 0;
  const DWORD len = rtbase::StrLength(high, text);
  DWORD index = 0;
  DWORD used = 0;
  for (DWORD i = 0; i < len; ++i) {
    if (text[i] == kDot) {
      if (++index >= kMaxParts) return qk_err::ecInvalidIdentifier;
      used = 0;
      continue;
    }
    // This test comes before the write because the terminating zero goes one place further, at
    // index kNamePartHigh at most.
    if (used >= kNamePartHigh) return qk_err::ecInvalidIdentifier;
    parts[index][used++] = text[i];
    parts[index][used] = 0;
  }
  return 0;
}

bool MatchCS(DWORD textHigh, const char* text, DWORD patternHigh, const char* pattern) {
  const DWORD pn = rtbase::StrLength(patternHigh, pattern);
  // Without this line an empty pattern would match nothing but an empty text, since MatchFrom
  // needs both to end together. Here it means no restriction.
  if (pn == 0) return true;
  const DWORD tn = rtbase::StrLength(textHigh, text);
  return MatchFrom(text, 0, tn, pattern, 0, pn);
}

void RealToMaskString(DWORD high, char* buffer, DWORD maskHigh, const char* mask, double x) {
  qk_def::FormatNumber(x, maskHigh, mask, high, buffer);
}

// The name begins after the last separator and ends at the first dot behind it:
// "C:\lib\Main.Test.cpp" gives "main", and ".cfg" gives an empty name.
void GetModuleName(DWORD pathHigh, const char* path, DWORD high, char* buffer) {
  const DWORD len = rtbase::StrLength(pathHigh, path);
  DWORD start = 0;
  for (DWORD i = 0; i < len; ++i)
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') start = i + 1;
  std::string name;
  for (DWORD i = start; i < len && path[i] != kDot; ++i) name += rtbase::CharLower(path[i]);
  rtbase::StrAssign(high, buffer, name.empty() ? 0 : DWORD(name.size() - 1), name.empty() ? "" : name.data());
}

qk::INT RPos(DWORD high, const char* text, DWORD subHigh, const char* sub) {
  const std::string_view t(text, rtbase::StrLength(high, text));
  const std::string_view s(sub, rtbase::StrLength(subHigh, sub));
  if (t.empty()) return -1;
  const size_t start = t.rfind(s);
  if (start == std::string_view::npos) return -1;
  return qk::INT(start + s.size()) - 2;
}

void MakeFileNameErrorString(DWORD high, char* buffer, DWORD pathHigh, const char* path, DWORD messageHigh,
                             const char* message) {
  const std::string_view p(path, rtbase::StrLength(pathHigh, path));
  const size_t cut = p.find_last_of("\\/");
  // With no separator the whole path is the file name; otherwise cut + 1 skips the separator.
  // "C:\a\b.txt" and "not found" give "b.txt - not found".
  std::string text(cut == std::string_view::npos ? p : p.substr(cut + 1));
  text += " - ";
  text.append(message, rtbase::StrLength(messageHigh, message));
  rtbase::StrAssign(high, buffer, DWORD(text.size()), text.c_str());
}

}  // namespace qk_tool
