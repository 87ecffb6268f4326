// String literals of the application language: a text in apostrophes with
// every apostrophe inside doubled, as the compiler reads it back.
//
// Texts are bounded strings (highest index, characters; the text ends at
// its first zero) unless a length is given. Output is cut at the buffer's
// capacity; a literal cut that way has no closing apostrophe.
// Threads: any (no shared state). Errors: none; they only cut.
#pragma once

#include "qk/types.h"
#include "utilkit/dstring.h"

namespace qk_tool {

using qk::DWORD;

// Writes the literal of the first textLength characters of text (fewer
// when a zero comes first) into buffer of bufferSize characters: the
// closing apostrophe and a terminator when they fit. Size 0 writes
// nothing, size 1 only the terminator. written := characters written, the
// terminator not counted.
void StringToStringLiteralAdrLen(const char* text, DWORD textLength, char* buffer, DWORD bufferSize,
                                 DWORD& written);
void StringToStringLiteral(DWORD high, char* buffer, DWORD textHigh, const char* text);
void StringToStringLiteralAppendToDString(vdstr::TDStringA*& var, DWORD textHigh, const char* text);
// "''" for an empty or null string.
void DStringToStringLiteral(DWORD high, char* buffer, const vdstr::TDStringA* str);
// Doubles every apostrophe in place; characters pushed past the capacity
// fall off the end.
void DoubleApostrophes(DWORD high, char* text);
// The same, leaving the first and the last character alone.
void DoubleApostrophes2(DWORD high, char* text);
// Appends "'", the text without its first and last character with
// apostrophes doubled, and "'"; nothing for an empty text.
void DoubleApostrophes2AndAppendToDString(vdstr::TDStringA*& var, DWORD high, const char* text);
// The inverse of the literal functions: the text of a literal (outer
// blanks off, one leading and one trailing apostrophe off, every doubled
// apostrophe made single). A text without apostrophes comes back as it is,
// without its outer blanks.
void StringLiteralToString(DWORD high, char* buffer, DWORD literalHigh, const char* literal);

}  // namespace qk_tool
