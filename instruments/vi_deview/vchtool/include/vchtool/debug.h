// Debug output of the chart and viewer modules: each call writes one line
// through dbgcon (shown while debug output is enabled), the label, a blank
// and the values, ended by CR LF. A line is cut at 256 characters, a value
// part at 80.
//
// Any thread (dbgcon keeps the lines of threads apart). Nothing fails.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace vchtool {

using qk::DWORD;

void DebugMsg(const char* label);
void DebugMsgStr(const char* label, const char* text);
// Two texts separated by a blank.
void DebugMsgStr2(const char* label, const char* first, const char* second);
// Signed decimal numbers joined by ", ".
void DebugMsgInt(const char* label, std::int32_t a);
void DebugMsgInt2(const char* label, std::int32_t a, std::int32_t b);
void DebugMsgInt3(const char* label, std::int32_t a, std::int32_t b, std::int32_t c);
void DebugMsgInt4(const char* label, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
// Upper-case hexadecimal digits without prefix, joined by ", ".
void DebugMsgHex(const char* label, DWORD a);
void DebugMsgHex2(const char* label, DWORD a, DWORD b);
// Fixed point with 8 decimals, joined by a blank.
void DebugMsgReal(const char* label, double a);
void DebugMsgReal2(const char* label, double a, double b);
// A Julian date as "dd.MM.yyyy HH:mm:ss,fff"; a range joins two by " - ";
// a count follows its date after "/" in five digits.
void DebugMsgJD(const char* label, double jd);
void DebugMsgJDRange(const char* label, double from, double to);
void DebugMsgJDCount(const char* label, double jd, DWORD count);
void DebugMsgJDCountRange(const char* label, double from, DWORD fromCount, double to, DWORD toCount);
// Each byte as two hexadecimal digits and a blank.
void DebugMsgBytes(const char* label, const void* data, DWORD size);

}  // namespace vchtool
