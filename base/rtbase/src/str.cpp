// Bounded strings: the narrow and wide operations share one template each.
#include "rtbase/str.h"

#include <cstring>

namespace rtbase {

namespace {

using U64 = std::uint64_t;

template <class C>
struct Unsigned;
template <>
struct Unsigned<char> {
  using type = unsigned char;
};
template <>
struct Unsigned<char16_t> {
  using type = char16_t;
};

inline U64 Cap(DWORD n) { return U64(n) + 1; }

template <class C>
DWORD Length(DWORD n, const C* s) {
  const U64 cap = Cap(n);
  if constexpr (sizeof(C) == 1) {
    return DWORD(strnlen(s, cap));  // a cap of 2^32 wraps as the 32-bit interface does
  } else {
    for (U64 i = 0; i < cap; ++i)
      if (s[i] == 0) return DWORD(i);
    return DWORD(cap);
  }
}

template <class C>
int Compare(DWORD n1, const C* s1, DWORD n2, const C* s2) {
  using UC = typename Unsigned<C>::type;
  const DWORD l1 = Length(n1, s1), l2 = Length(n2, s2);
  const DWORD m = l1 < l2 ? l1 : l2;
  for (DWORD i = 0; i < m; ++i) {
    const UC a = UC(s1[i]), b = UC(s2[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (l1 == l2) return 0;
  return l1 < l2 ? -1 : 1;
}

// Writes the terminator at index len when there is room.
template <class C>
inline void Terminate(DWORD n, C* s, U64 len) {
  if (len <= n) s[len] = 0;
}

template <class C>
void Assign(DWORD nd, C* dst, DWORD ns, const C* src) {
  U64 l = Length(ns, src);
  if (l > Cap(nd)) l = Cap(nd);
  if (l && dst != src) std::memmove(dst, src, l * sizeof(C));
  Terminate(nd, dst, l);
}

template <class C>
void Concat(DWORD nd, C* dst, DWORD n1, const C* s1, DWORD n2, const C* s2) {
  const U64 cap = Cap(nd);
  U64 l1 = Length(n1, s1);
  if (l1 > cap) l1 = cap;
  U64 l2 = Length(n2, s2);
  if (l2 > cap - l1) l2 = cap - l1;
  // The second text first, so that dst may also be the array of s2.
  if (l2) std::memmove(dst + l1, s2, l2 * sizeof(C));
  if (l1 && dst != s1) std::memmove(dst, s1, l1 * sizeof(C));
  Terminate(nd, dst, l1 + l2);
}

template <class C>
void Extract(DWORD nd, C* dst, DWORD ns, const C* src, DWORD pos, DWORD count) {
  const DWORD l = Length(ns, src);
  if (pos >= l) {
    dst[0] = 0;
    return;
  }
  U64 k = l - pos;
  if (count < k) k = count;
  if (k > Cap(nd)) k = Cap(nd);
  std::memmove(dst, src + pos, k * sizeof(C));
  Terminate(nd, dst, k);
}

template <class C>
const C* FindRun(const C* hay, U64 hl, const C* pat, U64 pl) {
  if constexpr (sizeof(C) == 1) {
    return static_cast<const C*>(memmem(hay, hl, pat, pl));
  } else {
    if (pl > hl) return nullptr;
    const C first = pat[0];
    const U64 last = hl - pl;
    for (U64 i = 0; i <= last; ++i) {
      if (hay[i] != first) continue;
      U64 j = 1;
      while (j < pl && hay[i + j] == pat[j]) ++j;
      if (j == pl) return hay + i;
    }
    return nullptr;
  }
}

template <class C>
int FindFrom(DWORD n, const C* s, DWORD np, const C* p, DWORD start) {
  const DWORD l = Length(n, s);
  if (start >= l) return -1;
  const DWORD m = Length(np, p);
  if (m == 0) return int(start);
  const C* hit = FindRun(s + start, U64(l - start), p, U64(m));
  return hit ? int(hit - s) : -1;
}

template <class C>
int FindCharFrom(DWORD n, const C* s, C ch, DWORD start) {
  if (ch == 0) return -1;
  const DWORD l = Length(n, s);
  if constexpr (sizeof(C) == 1) {
    if (start >= l) return -1;
    const void* hit = std::memchr(s + start, static_cast<unsigned char>(ch), l - start);
    return hit ? int(static_cast<const C*>(hit) - s) : -1;
  } else {
    for (DWORD i = start; i < l; ++i)
      if (s[i] == ch) return int(i);
    return -1;
  }
}

template <class C>
int FindLastChar(DWORD n, const C* s, C ch) {
  if (ch == 0) return -1;
  for (DWORD i = Length(n, s); i > 0; --i)
    if (s[i - 1] == ch) return int(i - 1);
  return -1;
}

inline bool IsBlank(char16_t c) { return c == 32 || c == 9; }

template <class C>
void TrimLeft(DWORD n, C* s) {
  const DWORD l = Length(n, s);
  DWORD k = 0;
  while (k < l && IsBlank(s[k])) ++k;
  if (k == 0) return;
  std::memmove(s, s + k, U64(l - k) * sizeof(C));
  Terminate(n, s, l - k);
}

template <class C>
void TrimRight(DWORD n, C* s) {
  DWORD l = Length(n, s);
  const DWORD l0 = l;
  while (l > 0 && IsBlank(s[l - 1])) --l;
  if (l != l0) Terminate(n, s, l);
}

template <class C>
void Delete(DWORD n, C* s, DWORD pos, DWORD count) {
  const DWORD l = Length(n, s);
  if (count == 0 || pos >= l) return;
  if (U64(pos) + count >= l) {
    s[pos] = 0;
    return;
  }
  const DWORD rest = l - pos - count;
  std::memmove(s + pos, s + pos + count, U64(rest) * sizeof(C));
  s[pos + rest] = 0;
}

template <class C>
void Insert(DWORD n, C* s, DWORD nsub, const C* sub, DWORD pos) {
  const U64 l = Length(n, s);
  const U64 m = Length(nsub, sub);
  const U64 p = pos < l ? pos : l;
  if (m == 0) return;
  // Characters p..l (the terminator too, when it exists) move up by m while
  // they stay within index n; the others are lost.
  if (p + m <= n) {
    U64 top = l;  // highest index to move
    if (top > n) top = n;  // a full string has no terminator at index l
    if (top + m > n) top = n - m;
    if (top >= p) std::memmove(s + p + m, s + p, (top - p + 1) * sizeof(C));
  }
  U64 k = m;
  if (k > Cap(n) - p) k = Cap(n) - p;
  std::memmove(s + p, sub, k * sizeof(C));
}

template <class C>
void PadLeft(DWORD n, C* s, DWORD width, C ch) {
  if (ch == 0) return;
  const DWORD l = Length(n, s);
  const DWORD target = width < n ? width : n;
  if (l >= target) return;
  const DWORD k = target - l;
  std::memmove(s + k, s, U64(l) * sizeof(C));
  for (DWORD i = 0; i < k; ++i) s[i] = ch;
  s[target] = 0;
}

template <class C>
void PadRight(DWORD n, C* s, DWORD width, C ch) {
  if (ch == 0) return;
  const DWORD l = Length(n, s);
  const DWORD target = width < n ? width : n;
  if (l >= target) return;
  for (DWORD i = l; i < target; ++i) s[i] = ch;
  s[target] = 0;
}

}  // namespace

DWORD StrLength(DWORD n, const char* s) { return Length(n, s); }
DWORD StrLengthW(DWORD n, const char16_t* s) { return Length(n, s); }

int StrCompare(DWORD n1, const char* s1, DWORD n2, const char* s2) { return Compare(n1, s1, n2, s2); }
int StrCompareW(DWORD n1, const char16_t* s1, DWORD n2, const char16_t* s2) { return Compare(n1, s1, n2, s2); }
bool StrEqual(DWORD n1, const char* s1, DWORD n2, const char* s2) { return Compare(n1, s1, n2, s2) == 0; }

void StrAssign(DWORD nd, char* dst, DWORD ns, const char* src) { Assign(nd, dst, ns, src); }
void StrAssignW(DWORD nd, char16_t* dst, DWORD ns, const char16_t* src) { Assign(nd, dst, ns, src); }

void StrConcat(DWORD nd, char* dst, DWORD n1, const char* s1, DWORD n2, const char* s2) {
  Concat(nd, dst, n1, s1, n2, s2);
}
void StrConcatW(DWORD nd, char16_t* dst, DWORD n1, const char16_t* s1, DWORD n2, const char16_t* s2) {
  Concat(nd, dst, n1, s1, n2, s2);
}
void StrAppend(DWORD nd, char* dst, DWORD ns, const char* s) { Concat(nd, dst, nd, dst, ns, s); }
void StrAppendW(DWORD nd, char16_t* dst, DWORD ns, const char16_t* s) { Concat(nd, dst, nd, dst, ns, s); }

void StrExtract(DWORD nd, char* dst, DWORD ns, const char* src, DWORD pos, DWORD count) {
  Extract(nd, dst, ns, src, pos, count);
}
void StrExtractW(DWORD nd, char16_t* dst, DWORD ns, const char16_t* src, DWORD pos, DWORD count) {
  Extract(nd, dst, ns, src, pos, count);
}

int StrFind(DWORD n, const char* s, DWORD np, const char* p) { return FindFrom(n, s, np, p, 0); }
int StrFindW(DWORD n, const char16_t* s, DWORD np, const char16_t* p) { return FindFrom(n, s, np, p, 0); }
int StrFindFrom(DWORD n, const char* s, DWORD np, const char* p, DWORD start) { return FindFrom(n, s, np, p, start); }
int StrFindFromW(DWORD n, const char16_t* s, DWORD np, const char16_t* p, DWORD start) {
  return FindFrom(n, s, np, p, start);
}

int StrFindChar(DWORD n, const char* s, char ch) { return FindCharFrom(n, s, ch, 0); }
int StrFindCharW(DWORD n, const char16_t* s, char16_t ch) { return FindCharFrom(n, s, ch, 0); }
int StrFindCharFrom(DWORD n, const char* s, char ch, DWORD start) { return FindCharFrom(n, s, ch, start); }
int StrFindCharFromW(DWORD n, const char16_t* s, char16_t ch, DWORD start) { return FindCharFrom(n, s, ch, start); }
int StrFindLastChar(DWORD n, const char* s, char ch) { return FindLastChar(n, s, ch); }
int StrFindLastCharW(DWORD n, const char16_t* s, char16_t ch) { return FindLastChar(n, s, ch); }

DWORD StrCountChar(DWORD n, const char* s, char ch) {
  const DWORD l = Length(n, s);
  DWORD c = 0;
  for (DWORD i = 0; i < l; ++i) c += s[i] == ch;
  return c;
}

void StrTrimLeft(DWORD n, char* s) { TrimLeft(n, s); }
void StrTrimLeftW(DWORD n, char16_t* s) { TrimLeft(n, s); }
void StrTrimRight(DWORD n, char* s) { TrimRight(n, s); }
void StrTrimRightW(DWORD n, char16_t* s) { TrimRight(n, s); }
void StrTrim(DWORD n, char* s) {
  TrimLeft(n, s);
  TrimRight(n, s);
}
void StrTrimW(DWORD n, char16_t* s) {
  TrimLeft(n, s);
  TrimRight(n, s);
}

void StrDelete(DWORD n, char* s, DWORD pos, DWORD count) { Delete(n, s, pos, count); }
void StrDeleteW(DWORD n, char16_t* s, DWORD pos, DWORD count) { Delete(n, s, pos, count); }

void StrInsert(DWORD n, char* s, DWORD nsub, const char* sub, DWORD pos) { Insert(n, s, nsub, sub, pos); }
void StrPrepend(DWORD n, char* s, DWORD np, const char* prefix) { Insert(n, s, np, prefix, 0); }
void StrPrependW(DWORD n, char16_t* s, DWORD np, const char16_t* prefix) { Insert(n, s, np, prefix, 0); }

void StrReplace(DWORD n, char* s, DWORD np, const char* pattern, DWORD nr, const char* replacement) {
  const int at = FindFrom(n, s, np, pattern, 0);
  if (at < 0) return;
  Delete(n, s, DWORD(at), Length(np, pattern));
  Insert(n, s, nr, replacement, DWORD(at));
}

void StrPadLeft(DWORD n, char* s, DWORD width, char ch) { PadLeft(n, s, width, ch); }
void StrPadRight(DWORD n, char* s, DWORD width, char ch) { PadRight(n, s, width, ch); }

bool StrAssignTerminated(DWORD ns, const char* src, DWORD nd, char* dst) {
  const U64 l = Length(ns, src);
  if (l <= nd) {
    std::memmove(dst, src, l);
    dst[l] = 0;
    return true;
  }
  std::memmove(dst, src, Cap(nd));
  return false;
}

bool StrCopyCut(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize) {
  const std::size_t length = src == nullptr ? 0 : strnlen(src, srcSize);
  if (dstSize == 0) return length == 0;
  const std::size_t n = length < dstSize ? length : dstSize - 1;
  if (n > 0) std::memcpy(dst, src, n);
  dst[n] = 0;
  return n == length;
}

bool StrAppendCut(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize) {
  if (dstSize == 0) return StrCopyCut(dst, 0, src, srcSize);
  std::size_t used = strnlen(dst, dstSize);
  bool whole = true;
  if (used == dstSize) {
    dst[--used] = 0;
    whole = false;
  }
  return StrCopyCut(dst + used, dstSize - used, src, srcSize) && whole;
}

bool StrToCounted(DWORD ns, const char* src, DWORD nd, qk::BYTE* dst) {
  const DWORD l = Length(ns, src);
  if (l >= nd) {
    dst[0] = 0;
    return false;
  }
  dst[0] = static_cast<qk::BYTE>(l);  // the length modulo 256
  std::memmove(dst + 1, src, l);
  return true;
}

}  // namespace rtbase
