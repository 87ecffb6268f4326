// The exported functions of a driver library, as the core calls them, and
// the core's callback that drivers call back through.
//
// A driver library exports plain C functions found by name. A library
// that exports "VersionW" and not "Version" is wide: its entry points carry
// the names below with "W" appended and take UTF-16 text (char16_t); any
// other library is narrow and takes CP1250 text. The instance is the
// driver's own 32-bit number from MakeDriver; the driver object is the
// core's 32-bit handle of its side of the binding, given back as the
// callback's first argument (an unknown or released handle answers
// kCallbackNotHandled). Values cross as the core's value record: numbers
// as they are, a type-11 text address or a buffer address in the data
// bytes, a type-15 length in the aux word and its characters' address in
// the data bytes.
#pragma once

#include "qk/types.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"

namespace qk_drv {

using qk::BOOL;
using qk::DWORD;

// The driver interface version the core speaks (Check's last two numbers).
inline constexpr DWORD kDriverInterfaceMajor = 4;
inline constexpr DWORD kDriverInterfaceMinor = 2;

// Callback codes and answers.
inline constexpr DWORD cbInputFinalized = 0;
inline constexpr DWORD cbOutputFinalized = 1;
inline constexpr DWORD cbDriverException = 2;
inline constexpr DWORD cbOOBData = 3;
inline constexpr DWORD cbGetCompiler = 1024;
inline constexpr DWORD cbGetView = 1025;
inline constexpr DWORD cbGetWorkerWindow = 1029;
inline constexpr DWORD cbGetRedirection = 1030;
inline constexpr DWORD cbReserved = 1031;
inline constexpr DWORD kCallbackDone = 0;
inline constexpr DWORD kCallbackFailed = 1;
inline constexpr DWORD kCallbackNoCompiler = 2;
inline constexpr DWORD kCallbackNotHandled = 0xFFFFFFFF;

using TDriverCallback = DWORD (*)(DWORD driverObject, DWORD code, void* pointer);

// Text-neutral entry points.
using TMakeDriver = DWORD (*)();
using TInstanceProc = void (*)(DWORD instance);
using TChannelProc = void (*)(DWORD instance, DWORD channel);
using TFinalized = BOOL (*)(DWORD instance, DWORD channel, DWORD* status);
using TOOBDataQuery = BOOL (*)(DWORD instance, DWORD* position, DWORD* channel);
using TEnumerateChannels = BOOL (*)(DWORD instance, DWORD* position, DWORD* type, DWORD* direction, DWORD* first,
                                    DWORD* count, DWORD* flag);
using TBufferInfo = BOOL (*)(DWORD instance, DWORD channel, qk::BYTE flag, DWORD size);
using TSetBufferAddr = void (*)(DWORD instance, DWORD channel, void* address);
using TDriverProc = void (*)(DWORD instance, DWORD a, DWORD b, DWORD c, DWORD d, DWORD e);
// The result is the status, also stored at status.
using TGetInput3 = DWORD (*)(DWORD instance, DWORD channel, qk_def::TValue* value, DWORD* aux,
                             qk_def::TUTCStamp* stamp, DWORD* status);
using TGetInput2 = void (*)(DWORD instance, DWORD channel, qk_def::TValue* value, DWORD* aux,
                            qk_def::TUTCStamp* stamp);
using TGetInput = void (*)(DWORD instance, DWORD channel, qk_def::TValue* value);
using TOutputRequest3 = void (*)(DWORD instance, DWORD channel, qk_def::TValue value, DWORD aux,
                                 const qk_def::TUTCStamp* stamp);
using TOutputRequest = void (*)(DWORD instance, DWORD channel, qk_def::TValue value);
using TQueryProc3 = void (*)(DWORD instance, qk_def::TValue input, qk_def::TValue output, qk_def::TValue* outputAddress);
using TQueryProc = void (*)(DWORD instance, qk_def::TValue input, qk_def::TValue* output);

// Entry points with text, in the character type C of the driver.
template <class C>
struct TTextEntries {
  using TInit = BOOL (*)(DWORD instance, DWORD fileHigh, const C* file, DWORD errHigh, C* error, DWORD reserved,
                         BOOL firstUse, DWORD driverObject, TDriverCallback callback);
  using TInit3 = void (*)(DWORD instance, DWORD mode, DWORD nameHigh, const C* name, DWORD driverObject,
                          TDriverCallback callback);
  using TReadParameters = BOOL (*)(DWORD instance, DWORD fileHigh, const C* file, DWORD errHigh, C* error,
                                   DWORD* line, DWORD* column, DWORD detailHigh, C* detail);
  using TQueryErrorCode = BOOL (*)(DWORD instance, DWORD code, DWORD high, C* text);
  using TGetChannelDescription = BOOL (*)(DWORD instance, DWORD channel, DWORD high, C* text, DWORD nameHigh, C* name);
  // Component information.
  using TGetDriverInfo = void (*)(DWORD high, C* buffer);
  using TVersion = DWORD (*)();
  using TCheck = BOOL (*)(DWORD errHigh, C* error, DWORD major, DWORD minor, DWORD release, DWORD interfaceMajor,
                          DWORD interfaceMinor);
};

}  // namespace qk_drv
