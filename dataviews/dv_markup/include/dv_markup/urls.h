// URLs and paths of the HTML DataView, and the two number-to-text
// conversions of ordered lists.
//
// URLs are held normalised: upper case, "/" as the separator. Every string
// crosses as (highest index, characters) and every result is cut at its
// destination's capacity, as the base library's bounded strings are.
//
// Plain functions on caller buffers: any thread, no state, no errors
// beyond the ok flag of CardToCharStr.
#pragma once

#include <array>
#include <cstdint>

#include "qk/types.h"

namespace dv_markupb {

using qk::DWORD;

// Fixed-capacity strings of the model: 80, 256, 260 and 512 characters.
using TStr79_ = std::array<char, 80>;
using TStr255_ = std::array<char, 256>;
using TStr259_ = std::array<char, 260>;
using TStr511_ = std::array<char, 512>;
inline constexpr DWORD kURLHigh = 511;

// True when the URL holds "#".
bool FragmentURL(DWORD n, const char* url);
// True for "//..." and "X:/..."; a URL starting with a single "/" gets the
// current drive ("C:") in front and is true too; false below 3 characters.
bool AbsoluteURLPath(DWORD n, char* url);
// True when the URL starts with one of the schemes the viewer knows (case
// sensitive: callers pass normalised URLs).
bool AbsoluteURL(DWORD n, const char* url);
bool FileURL(DWORD n, const char* url);
// Appends "/" to a URL of two or more characters not ending in "/" or "\".
void CorrectURLSlash(DWORD n, char* url);
// Upper case, "\" to "/".
void NormalizeURL(DWORD n, char* url);
// Upper case when upper; "/" to "\" and "|" to ":".
void NormalizePath(DWORD n, char* path, bool upper);
// Scheme up to and with the first "//", then host up to and with the next
// "/", then the rest, of the normalised URL.
void SplitURL(DWORD n, const char* url, DWORD ns, char* scheme, DWORD nh, char* host, DWORD nr, char* rest);
void MakeURL(DWORD n, char* url, DWORD ns, const char* scheme, DWORD nh, const char* host, DWORD nr,
             const char* rest);
// base = path up to its last "#", fragment = what follows it.
void SplitPath(DWORD n, const char* path, DWORD nb, char* base, DWORD nf, char* fragment);
// path = base (less a trailing "#") + "#" + fragment; the fragment gets its
// "#" in place.
void MakePath(DWORD n, char* path, DWORD nb, const char* base, DWORD nf, char* fragment);
// True when the URL's rest is a drive root ("C:" becomes "C:/").
bool TestAndCorrectURLRoot(DWORD n, char* url);
// Resolves the URL against the base in place (upper case; ".." steps taken
// off the base up to its drive root and kept beyond it).
void ExpandURL(DWORD nb, const char* base, DWORD n, char* url);
// The file path of a URL expanded against the base (the URL is expanded in
// place): the rest of a FILE URL, else the URL, as a path.
TStr259_ URL2Path(DWORD nb, const char* base, DWORD n, char* url);
// The Roman numeral of a number, with the shortest subtraction (49 is IL);
// cut at 79 characters; 0 gives "".
TStr79_ DecToRoman(DWORD number);
// The digits of a value in the base over "@A...Z" (1 is A, 26 is A@);
// ok false when they do not fit n + 1 characters or the base is below 1.
void CardToCharStr(DWORD value, DWORD n, char* text, DWORD base, bool& ok);

}  // namespace dv_markupb
