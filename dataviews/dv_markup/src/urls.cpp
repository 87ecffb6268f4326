// URLs and paths of the HTML DataView: normalising, classifying, splitting,
// joining and resolving URLs against a base, URL to file path, and the
// Roman and letter numbering of ordered lists.
#include "dv_markup/urls.h"

#include <cstring>

#include "rtbase/case.h"
#include "rtbase/file.h"
#include "rtbase/str.h"

namespace dv_markupb {

namespace {

// The schemes a URL may start with to count as absolute.
constexpr const char* kSchemes[] = {"FILE://", "HTTP://", "FTP://", "GOPHER://", "MAILTO:", "TELNET://"};
constexpr char kFileScheme[] = "FILE://";
constexpr char kFileRoot[] = "FILE:///";
constexpr char kDoubleSlash[] = "//";

// Here and below, n is the highest index of a buffer, not its size. The comparison is exact, so a
// text must be in upper case to match the schemes above.
bool StartsWith(DWORD n, const char* s, const char* prefix) {
  const DWORD len = rtbase::StrLength(n, s);
  const DWORD plen = static_cast<DWORD>(std::strlen(prefix));
  return plen <= len && std::memcmp(s, prefix, plen) == 0;
}

void Replace(DWORD n, char* s, char from, char to) {
  const DWORD len = rtbase::StrLength(n, s);
  for (DWORD i = 0; i < len; ++i)
    if (s[i] == from) s[i] = to;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool FragmentURL(DWORD n, const char* url) { return rtbase::StrFindChar(n, url, '#') >= 0; }

// Tests for a path with a drive or a double slash, and may change url: a path with one leading
// slash gets the current drive. With drive number 3, 'A' + 3 - 1 is 'C', and /DOC/A.HTM becomes
// C:/DOC/A.HTM.
bool AbsoluteURLPath(DWORD n, char* url) {
  if (rtbase::StrLength(n, url) < 3) return false;
  if (url[0] == '/' && url[1] == '/') return true;
  if (url[1] == ':' && url[2] == '/') return true;
  if (url[0] != '/') return false;
  const char drive[3] = {static_cast<char>('A' + rtbase::GetDrive() - 1), ':', '\0'};
  rtbase::StrPrepend(n, url, 2, drive);
  return true;
}

// Expects upper case, as NormalizeURL leaves it.
bool AbsoluteURL(DWORD n, const char* url) {
  for (const char* scheme : kSchemes)
    if (StartsWith(n, url, scheme)) return true;
  return false;
}

bool FileURL(DWORD n, const char* url) { return StartsWith(n, url, kFileScheme); }

void CorrectURLSlash(DWORD n, char* url) {
  const DWORD len = rtbase::StrLength(n, url);
  // An empty or one-character text gets no slash, nor does one that already ends in a slash of
  // either kind.
  if (len <= 1 || url[len - 1] == '\\' || url[len - 1] == '/') return;
  rtbase::StrAppend(n, url, 1, "/");
}

void NormalizeURL(DWORD n, char* url) {
  rtbase::StrUpper(n, url);
  Replace(n, url, '\\', '/');
}

void NormalizePath(DWORD n, char* path, bool upper) {
  if (upper) rtbase::StrUpper(n, path);
  Replace(n, path, '/', '\\');
  // A drive may be written with a bar in a URL: C|/DOC becomes C:\DOC.
  Replace(n, path, '|', ':');
}

void SplitURL(DWORD n, const char* url, DWORD ns, char* scheme, DWORD nh, char* host, DWORD nr, char* rest) {
  // The outputs are emptied before url is read, so none of them may share its buffer.
  scheme[0] = host[0] = rest[0] = '\0';
  TStr511_ copy;
  rtbase::StrAssign(kURLHigh, copy.data(), n, url);
  NormalizeURL(kURLHigh, copy.data());
  int p = rtbase::StrFind(kURLHigh, copy.data(), 2, kDoubleSlash);
  if (p >= 0) {
    rtbase::StrExtract(ns, scheme, kURLHigh, copy.data(), 0, static_cast<DWORD>(p) + 2);
    rtbase::StrDelete(kURLHigh, copy.data(), 0, static_cast<DWORD>(p) + 2);
  }
  p = rtbase::StrFindChar(kURLHigh, copy.data(), '/');
  if (p >= 0) {
    rtbase::StrExtract(nh, host, kURLHigh, copy.data(), 0, static_cast<DWORD>(p) + 1);
    rtbase::StrDelete(kURLHigh, copy.data(), 0, static_cast<DWORD>(p) + 1);
  }
  rtbase::StrAssign(nr, rest, kURLHigh, copy.data());
}

void MakeURL(DWORD n, char* url, DWORD ns, const char* scheme, DWORD nh, const char* host, DWORD nr,
             const char* rest) {
  rtbase::StrConcat(n, url, ns, scheme, nh, host);
  rtbase::StrAppend(n, url, nr, rest);
}

// Cuts at the last '#', which goes into neither part: A.HTM#TOP gives A.HTM and TOP. Without a '#'
// the fragment is empty.
void SplitPath(DWORD n, const char* path, DWORD nb, char* base, DWORD nf, char* fragment) {
  rtbase::StrAssign(nb, base, n, path);
  fragment[0] = '\0';
  const int p = rtbase::StrFindLastChar(n, path, '#');
  if (p < 0) return;
  rtbase::StrExtract(nf, fragment, n, path, static_cast<DWORD>(p) + 1, 0xFFFFFFFF);
  // base may be shorter than path; a cut beyond its end must not be written.
  if (static_cast<DWORD>(p) <= nb) base[p] = '\0';
}

void MakePath(DWORD n, char* path, DWORD nb, const char* base, DWORD nf, char* fragment) {
  // This changes the caller's fragment buffer, which needs room for one more character.
  if (fragment[0] != '#') rtbase::StrPrepend(nf, fragment, 1, "#");
  rtbase::StrAssign(n, path, nb, base);
  const DWORD len = rtbase::StrLength(n, path);
  // A '#' at the end of the base is dropped, since the fragment brings its own.
  if (len > 0 && path[len - 1] == '#') path[len - 1] = '\0';
  rtbase::StrAppend(n, path, nf, fragment);
}

// Tells whether url is the root of a drive and completes C: to C:/. The url is written back in
// either case, in upper case and with forward slashes, because it went through SplitURL.
bool TestAndCorrectURLRoot(DWORD n, char* url) {
  TStr511_ scheme, host, rest;
  SplitURL(n, url, kURLHigh, scheme.data(), kURLHigh, host.data(), kURLHigh, rest.data());
  const DWORD len = rtbase::StrLength(kURLHigh, rest.data());
  bool root = false;
  if (len == 2 && rest[1] == ':') {
    rtbase::StrAppend(kURLHigh, rest.data(), 1, "/");
    root = true;
  } else if (len == 3) {
    root = IsLetter(rest[0]) && rest[1] == ':' && rest[2] == '/';
  }
  MakeURL(n, url, kURLHigh, scheme.data(), kURLHigh, host.data(), kURLHigh, rest.data());
  return root;
}

void ExpandURL(DWORD nb, const char* base, DWORD n, char* url) {
  NormalizeURL(n, url);
  if (AbsoluteURL(n, url)) return;
  TStr511_ work;
  rtbase::StrAssign(kURLHigh, work.data(), nb, base);
  int p = rtbase::StrFindLastChar(kURLHigh, work.data(), '/');
  if (url[0] == '#') {
    rtbase::StrPrepend(n, url, kURLHigh, work.data());
  } else if (AbsoluteURLPath(n, url)) {
    // The test above has already added a missing drive, so only the scheme is put in front.
    rtbase::StrPrepend(n, url, sizeof kFileRoot - 1, kFileRoot);
  } else {
    for (;;) {
      // Take the last step (and its slash) off the base.
      if (p >= 0) work[static_cast<DWORD>(p)] = '\0';
      if (TestAndCorrectURLRoot(kURLHigh, work.data())) {
        // ".." steps beyond the drive root stay in the URL.
        CorrectURLSlash(kURLHigh, work.data());
        rtbase::StrPrepend(n, url, kURLHigh, work.data());
        break;
      }
      if (StartsWith(n, url, "..")) {
        // Removes the two dots and the slash after them. Each such pass shortens url, so the loop
        // comes to an end.
        rtbase::StrDelete(n, url, 0, 3);
        p = rtbase::StrFindLastChar(kURLHigh, work.data(), '/');
        continue;
      }
      CorrectURLSlash(kURLHigh, work.data());
      rtbase::StrPrepend(n, url, kURLHigh, work.data());
      break;
    }
  }
  // The base was copied as given and may have brought lower case with it.
  rtbase::StrUpper(n, url);
}

TStr259_ URL2Path(DWORD nb, const char* base, DWORD n, char* url) {
  TStr259_ path{};
  const DWORD high = static_cast<DWORD>(path.size() - 1);
  ExpandURL(nb, base, n, url);
  if (FileURL(n, url)) {
    TStr511_ scheme, host, rest;
    SplitURL(n, url, kURLHigh, scheme.data(), kURLHigh, host.data(), kURLHigh, rest.data());
    NormalizePath(kURLHigh, rest.data(), true);
    rtbase::StrAssign(high, path.data(), kURLHigh, rest.data());
    return path;
  }
  rtbase::StrAssign(high, path.data(), n, url);
  if (!AbsoluteURL(n, url)) NormalizePath(high, path.data(), true);
  return path;
}

namespace {

// The Roman symbols, smallest first; I, X and C may stand before a larger one.
struct TRomanSymbol {
  char symbol;
  DWORD value;
  bool subtractable;
};
constexpr TRomanSymbol kRoman[] = {{'I', 1, true},   {'V', 5, false},   {'X', 10, true},  {'L', 50, false},
                                   {'C', 100, true}, {'D', 500, false}, {'M', 1000, false}};
constexpr int kLargestRoman = 6;
constexpr DWORD kRomanHigh = 79;

}  // namespace

// Zero gives an empty text.
TStr79_ DecToRoman(DWORD n) {
  TStr79_ out{};
  DWORD len = 0;
  auto put = [&](char c) {
    if (len < kRomanHigh) out[len++] = c;
  };
  int s = kLargestRoman;
  // The text cannot grow past its capacity, so the conversion stops there
  // (a huge number would otherwise take millions of steps).
  while (n != 0 && len < kRomanHigh && s >= 0) {
    const DWORD value = kRoman[s].value;
    // Tries the subtractive form when the symbol is larger than the rest. For 45, L is too large
    // by 5, X covers that gap, and XL leaves 45 + 10 - 50 = 5, which becomes V.
    if (value > n) {
      const DWORD d = value - n;
      int largestBelow = -1;
      for (int t = s - 1; t >= 0; --t)
        if (kRoman[t].subtractable) {
          largestBelow = t;
          break;
        }
      if (largestBelow >= 0 && kRoman[largestBelow].value >= d) {
        // Takes the smallest symbol that covers the gap; the test above makes sure that there is
        // one, so the search ends.
        int t = 0;
        while (!(kRoman[t].subtractable && d <= kRoman[t].value)) ++t;
        put(kRoman[t].symbol);
        put(kRoman[s].symbol);
        n = n + kRoman[t].value - value;
        // d - value(T) is 0 (n is now 0) or negative: the rest is the
        // numeral of n, from the largest symbol again.
        s = kLargestRoman;
        continue;
      }
    }
    bool appended = false;
    while (n >= value && len < kRomanHigh) {
      put(kRoman[s].symbol);
      n -= value;
      appended = true;
    }
    // The same symbol is tried again after it was written. For 19, X leaves 9, and X once more
    // gives IX; stepping down at once would give XVIIII.
    if (!appended) --s;
  }
  return out;
}

// Writes value in the given base with '@' for zero and letters from A for one: in base 27, 26 is Z
// and 27 is A@. ok is false for a base out of range or a text too long for the buffer.
void CardToCharStr(DWORD value, DWORD n, char* text, DWORD base, bool& ok) {
  static constexpr char kDigits[] = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr DWORD kMaxBase = sizeof kDigits - 1;
  ok = base >= 1 && base <= kMaxBase;
  if (!ok) return;
  DWORD count = 0;
  do {
    if (count > n) {
      ok = false;
      return;
    }
    text[count++] = kDigits[value % base];
    value /= base;
  } while (value != 0);
  // A number that fills all n + 1 places has no closing zero.
  if (count <= n) text[count] = '\0';
  // The digits were written lowest first, so they are turned round.
  for (DWORD i = 0, j = count - 1; i < j; ++i, --j) {
    const char c = text[i];
    text[i] = text[j];
    text[j] = c;
  }
}

}  // namespace dv_markupb
