// Bounded strings.
//
// A bounded string is an array of N + 1 characters, indices 0..N; N is its
// highest index. Every string crosses a function boundary as the pair
// (highest index, pointer). Its text is the run of characters before the
// first 0; a string whose N + 1 characters are all non-zero is full (length
// N + 1, no terminator). Every operation that writes a string writes at most
// N + 1 characters and a terminator only when there is room for it; text that
// does not fit is cut silently.
//
// Narrow strings are 8-bit characters of code page 1250, compared as unsigned
// codes; wide strings are UTF-16 code units (char16_t) and the operations end
// in W. Positions are 0-based; a search that finds nothing gives -1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qk/types.h"

namespace rtbase {

using qk::DWORD;

// Characters before the first terminator; N + 1 when the string is full.
DWORD StrLength(DWORD n, const char* s);
DWORD StrLengthW(DWORD n, const char16_t* s);

// -1, 0 or 1 by unsigned codes; a proper prefix sorts first; case counts.
int StrCompare(DWORD n1, const char* s1, DWORD n2, const char* s2);
int StrCompareW(DWORD n1, const char16_t* s1, DWORD n2, const char16_t* s2);
bool StrEqual(DWORD n1, const char* s1, DWORD n2, const char* s2);

// dst := src, cut at the capacity of dst; the arrays may overlap.
void StrAssign(DWORD nd, char* dst, DWORD ns, const char* src);
void StrAssignW(DWORD nd, char16_t* dst, DWORD ns, const char16_t* src);

// dst := s1 + s2, cut at the capacity of dst; dst may be the array of s1.
void StrConcat(DWORD nd, char* dst, DWORD n1, const char* s1, DWORD n2, const char* s2);
void StrConcatW(DWORD nd, char16_t* dst, DWORD n1, const char16_t* s1, DWORD n2, const char16_t* s2);

// Appends the text of s after the text of dst, cut at the capacity of dst.
void StrAppend(DWORD nd, char* dst, DWORD ns, const char* s);
void StrAppendW(DWORD nd, char16_t* dst, DWORD ns, const char16_t* s);

// dst := at most count characters of src from pos on (0xFFFFFFFF: the rest);
// empty when pos is at or after the end of src.
void StrExtract(DWORD nd, char* dst, DWORD ns, const char* src, DWORD pos, DWORD count);
void StrExtractW(DWORD nd, char16_t* dst, DWORD ns, const char16_t* src, DWORD pos, DWORD count);

// First occurrence of the text of pattern, or -1. An empty pattern is found
// at 0 of a non-empty s; nothing is found in an empty s.
int StrFind(DWORD n, const char* s, DWORD np, const char* pattern);
int StrFindW(DWORD n, const char16_t* s, DWORD np, const char16_t* pattern);
// As StrFind, trying positions from start on; -1 when start is at or after
// the end of s.
int StrFindFrom(DWORD n, const char* s, DWORD np, const char* pattern, DWORD start);
int StrFindFromW(DWORD n, const char16_t* s, DWORD np, const char16_t* pattern, DWORD start);

// Character searches in the text of s (a ch of 0 is never found).
int StrFindChar(DWORD n, const char* s, char ch);
int StrFindCharW(DWORD n, const char16_t* s, char16_t ch);
int StrFindCharFrom(DWORD n, const char* s, char ch, DWORD start);
int StrFindCharFromW(DWORD n, const char16_t* s, char16_t ch, DWORD start);
int StrFindLastChar(DWORD n, const char* s, char ch);
int StrFindLastCharW(DWORD n, const char16_t* s, char16_t ch);
DWORD StrCountChar(DWORD n, const char* s, char ch);

// Remove leading / trailing blanks (32) and tabs (9).
void StrTrimLeft(DWORD n, char* s);
void StrTrimLeftW(DWORD n, char16_t* s);
void StrTrimRight(DWORD n, char* s);
void StrTrimRightW(DWORD n, char16_t* s);
void StrTrim(DWORD n, char* s);
void StrTrimW(DWORD n, char16_t* s);

// Deletes count characters at pos; nothing when count is 0 or pos is at or
// after the end; a count reaching the end cuts the text at pos.
void StrDelete(DWORD n, char* s, DWORD pos, DWORD count);
void StrDeleteW(DWORD n, char16_t* s, DWORD pos, DWORD count);

// Inserts the text of sub at pos (beyond the end: at the end); characters
// pushed past the capacity are lost.
void StrInsert(DWORD n, char* s, DWORD nsub, const char* sub, DWORD pos);
// Inserts prefix at position 0 by the rules of StrInsert.
void StrPrepend(DWORD n, char* s, DWORD np, const char* prefix);
void StrPrependW(DWORD n, char16_t* s, DWORD np, const char16_t* prefix);
// Replaces the first occurrence of pattern by replacement.
void StrReplace(DWORD n, char* s, DWORD np, const char* pattern, DWORD nr, const char* replacement);

// Pad with ch at the front / back until the length reaches width or the
// highest index N (a padded string keeps room for its terminator). A ch of
// 0 adds nothing.
void StrPadLeft(DWORD n, char* s, DWORD width, char ch);
void StrPadRight(DWORD n, char* s, DWORD width, char ch);

// Copies src into dst including a terminator. TRUE when the terminator was
// written; FALSE when dst was filled first (then it has no terminator).
bool StrAssignTerminated(DWORD ns, const char* src, DWORD nd, char* dst);
// Length-prefixed copy: dst[0] = length, characters from index 1. FALSE
// (and dst[0] = 0) when the text has N or more characters, N being the
// highest index of dst.
bool StrToCounted(DWORD ns, const char* src, DWORD nd, qk::BYTE* dst);

// Fixed text buffers (names and paths in char arrays of dstSize
// characters, always kept terminated): copies the text of src - its
// characters before the first 0, at most srcSize of them, so a full source
// array needs no terminator - into dst, cut to dstSize - 1 characters, and
// terminates it. FALSE when the text was cut. A null src is the empty
// text; a dstSize of 0 writes nothing. The arrays must not overlap.
bool StrCopyCut(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize = SIZE_MAX);
template <std::size_t N>
bool StrCopyCut(char (&dst)[N], const char* src, std::size_t srcSize = SIZE_MAX) {
  return StrCopyCut(dst, N, src, srcSize);
}
// The same after the text already in dst (a dst without a terminator in
// its dstSize characters is first cut to dstSize - 1 of them).
bool StrAppendCut(char* dst, std::size_t dstSize, const char* src, std::size_t srcSize = SIZE_MAX);
template <std::size_t N>
bool StrAppendCut(char (&dst)[N], const char* src, std::size_t srcSize = SIZE_MAX) {
  return StrAppendCut(dst, N, src, srcSize);
}

}  // namespace rtbase
