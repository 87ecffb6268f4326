// Code pages, case mapping, collation and system message texts.
//
// Narrow text is code page 1250 (the ANSI code page, CP_ACP); wide text is
// UTF-16 in char16_t. The tables are built in: nothing depends on the
// installed locales. Known code pages: 1250, 1252, 852 (the Czech and
// Western ones), 1251, 866, 20866 (KOI8-R) and 28595 (ISO 8859-5) for
// Cyrillic, 437, 28591 and 28592 (ISO 8859-1 and -2), UTF-7 and UTF-8.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "qk/types.h"
#include "w32/errors.h"

namespace w32 {

using qk::BOOL;
using qk::DWORD;
using qk::UINT;
using qk::WCHAR;

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF7 = 65000;
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD MB_PRECOMPOSED = 0x1;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;
inline constexpr DWORD WC_COMPOSITECHECK = 0x200;
inline constexpr DWORD WC_DEFAULTCHAR = 0x40;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

// The ANSI code page (always 1250) and the OEM code page (852).
UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT codePage);

// Win32 semantics: lengths are counts of bytes/char16_t; -1 means "up to and
// including the terminator"; an output length of 0 asks for the size.
// Failures answer 0 with ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER,
// ERROR_INVALID_FLAGS or ERROR_NO_UNICODE_TRANSLATION.
//
// Single-byte code pages map every byte (an unassigned byte becomes the C1
// control character of the same value, so text survives a round trip).
// For UTF-8, MB_ERR_INVALID_CHARS refuses malformed input; without it a bad
// sequence becomes U+FFFD. UTF-7 takes no flags and refuses nothing (bits
// left over at the end of a base64 run are dropped).
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, WCHAR* dst,
                        int dstLen);
// A character the code page lacks becomes its best-fit letter (the letter
// without its accent) unless WC_NO_BEST_FIT_CHARS is given, else the default
// character ('?' or *defaultChar); *usedDefaultChar reports the latter.
// defaultChar and usedDefaultChar must be null for CP_UTF7 and CP_UTF8;
// CP_UTF7 takes no flags.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLen, char* dst,
                        int dstLen, const char* defaultChar, BOOL* usedDefaultChar);

// Conversions for the layer's own use (no error reporting: bad input is
// replaced, never refused).
std::u16string Cp1250ToUtf16(std::string_view s);
std::string Utf16ToCp1250(std::u16string_view s);  // unmappable -> '?'
std::string Utf16ToUtf8(std::u16string_view s);
std::u16string Utf8ToUtf16(std::string_view s);
std::string Cp1250ToUtf8(std::string_view s);
std::string Utf8ToCp1250(std::string_view s);
// True when s is well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

// Simple case mapping of one UTF-16 character (Latin, Greek, Cyrillic).
WCHAR ToUpperW(WCHAR c);
WCHAR ToLowerW(WCHAR c);
// Case mapping of one CP1250 byte (a letter whose other case is missing
// from CP1250 stays as it is).
char ToUpper1250(char c);
char ToLower1250(char c);

// In-place case mapping of a buffer; answer the length handled.
DWORD CharUpperBuffA(char* s, DWORD len);
DWORD CharLowerBuffA(char* s, DWORD len);
DWORD CharUpperBuffW(WCHAR* s, DWORD len);
DWORD CharLowerBuffW(WCHAR* s, DWORD len);

// Locale comparison. Czech order: letters sort by their base letter, with
// č, ř, š, ž and the pair "ch" as letters of their own (c < č < d,
// h < ch < i, ...); other accents and then case decide only between texts
// that are otherwise equal. Digits sort before letters, other characters
// before digits. Answers CSTR_LESS_THAN, CSTR_EQUAL, CSTR_GREATER_THAN, or 0
// with ERROR_INVALID_PARAMETER / ERROR_INVALID_FLAGS.
using LCID = DWORD;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_INVARIANT = 0x007F;
inline constexpr DWORD NORM_IGNORECASE = 0x1;
inline constexpr DWORD NORM_IGNORENONSPACE = 0x2;
inline constexpr DWORD SORT_STRINGSORT = 0x1000;
inline constexpr int CSTR_LESS_THAN = 1;
inline constexpr int CSTR_EQUAL = 2;
inline constexpr int CSTR_GREATER_THAN = 3;

int CompareStringA(LCID locale, DWORD flags, const char* s1, int len1, const char* s2, int len2);
int CompareStringW(LCID locale, DWORD flags, const WCHAR* s1, int len1, const WCHAR* s2,
                   int len2);
// Locale comparisons of terminated texts: <0, 0, >0.
int lstrcmpA(const char* s1, const char* s2);
int lstrcmpiA(const char* s1, const char* s2);
int lstrcmpW(const WCHAR* s1, const WCHAR* s2);
int lstrcmpiW(const WCHAR* s1, const WCHAR* s2);

// --- System message texts --------------------------------------------------
inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x400;
inline constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x800;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x1000;
inline constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x2000;
inline constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0xFF;

inline constexpr DWORD LANG_NEUTRAL = 0x00;
inline constexpr DWORD LANG_CZECH = 0x05;
inline constexpr DWORD LANG_ENGLISH = 0x09;
inline constexpr DWORD SUBLANG_DEFAULT = 0x01;
constexpr DWORD MAKELANGID(DWORD primary, DWORD sub) { return (sub << 10) | primary; }
constexpr DWORD PRIMARYLANGID(DWORD lang) { return lang & 0x3FF; }

// The text of a system error number, ending in "\r\n" as Win32 gives it.
// Only FORMAT_MESSAGE_FROM_SYSTEM is supported (inserts are not expanded);
// the texts are the user's language, Czech, for LANG_NEUTRAL, LANG_CZECH
// and any other language; only LANG_ENGLISH asks for English. With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is really a char** / WCHAR**
// that receives a block to free with LocalFree. Answers the length without
// the terminator, or 0 with ERROR_MR_MID_NOT_FOUND (unknown number),
// ERROR_INSUFFICIENT_BUFFER or ERROR_INVALID_PARAMETER.
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                     char* buffer, DWORD size, va_list* args);
DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                     WCHAR* buffer, DWORD size, va_list* args);

}  // namespace w32
