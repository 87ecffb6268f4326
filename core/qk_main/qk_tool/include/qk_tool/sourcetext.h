// Small helpers between source text and names: splitting dotted names,
// case-sensitive wildcard matching of identifiers, a number written through
// a picture mask, the module name of a path, a backward search and the
// message about a file.
//
// Texts are bounded strings (highest index, characters; the text ends at
// its first zero). Output buffers are cut at their capacity and always
// terminated.
// Threads: any (no shared state). Errors: as documented per function.
#pragma once

#include "qk/types.h"

namespace qk_tool {

using qk::DWORD;

// Highest index of one part of a dotted name (63 characters and a zero).
inline constexpr DWORD kNamePartHigh = 63;
using TNamePart = char[kNamePartHigh + 1];

// Splits a name at its dots into up to three parts; missing parts are
// empty and every part is terminated. A fourth part, or a part of more than
// 63 characters, gives qk_err::ecInvalidIdentifier (0xE1201421); otherwise 0.
DWORD SplitByDotAndCopy(DWORD high, const char* text, TNamePart& part1, TNamePart& part2, TNamePart& part3);

// Case-sensitive wildcard match: "?" takes one character, "*" any run
// (also none). An empty pattern matches every text.
bool MatchCS(DWORD textHigh, const char* text, DWORD patternHigh, const char* pattern);

// The number x written through a picture mask ('#', '@', '*' digits, the
// first '.' the decimal point, anything else literal) into buffer.
void RealToMaskString(DWORD high, char* buffer, DWORD maskHigh, const char* mask, double x);

// The part of a path after its last '\', '/' or ':' up to its first '.',
// in lower case ("C:\\dir\\Name.Part.dll" and "/dir/Name.Part.dll" give
// "name"; both separators divide a path on this platform).
void GetModuleName(DWORD pathHigh, const char* path, DWORD high, char* buffer);

// The text searched backwards for the last place where sub ends: that
// place's index (of the last character of sub) minus 1; for an empty sub
// the text's length minus 2. -1 when sub does not occur or the text is
// empty.
qk::INT RPos(DWORD high, const char* text, DWORD subHigh, const char* sub);

// The file name part of a path (after its last '\' or '/'), " - " and
// the message.
void MakeFileNameErrorString(DWORD high, char* buffer, DWORD pathHigh, const char* path, DWORD messageHigh,
                             const char* message);

}  // namespace qk_tool
