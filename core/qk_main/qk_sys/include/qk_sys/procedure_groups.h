// Registration of the procedure bodies of the `core` and `system` groups
// of the system instrument, and the ids those bodies serve.
//
// Threads: the Register... functions run once, from the module's
// initialiser, before any application runs. The bodies themselves run on
// the GUI thread inside CSystem::Invoke.
#pragma once

#include "qk/types.h"

namespace qk_sys {

// --- Ids of the `core` group -------------------------------------------------------------
inline constexpr qk::DWORD kIdStopApplication = 53;
inline constexpr qk::DWORD kIdRefreshAll = 54;
inline constexpr qk::DWORD kIdAllTimeSteps = 55;
inline constexpr qk::DWORD kIdDriverQueryProc = 56;
inline constexpr qk::DWORD kIdDebugOutput = 57;
inline constexpr qk::DWORD kIdDebugOutputValue = 58;
inline constexpr qk::DWORD kIdDebugOutputNumBase = 59;
inline constexpr qk::DWORD kIdDebugOutputNumPlaces = 60;
inline constexpr qk::DWORD kIdDebugOutputNumFormat = 61;
inline constexpr qk::DWORD kIdDebugOutputCharacters = 62;
inline constexpr qk::DWORD kIdDebugClear = 63;
inline constexpr qk::DWORD kIdClusterNotifyFailure = 64;
inline constexpr qk::DWORD kIdSetValue = 65;
inline constexpr qk::DWORD kIdGetValueReal = 66;
inline constexpr qk::DWORD kIdGetValueBoolean = 67;
inline constexpr qk::DWORD kIdGetValueString = 68;
inline constexpr qk::DWORD kIdActivate = 69;
inline constexpr qk::DWORD kIdActivateScheduler = 70;
inline constexpr qk::DWORD kIdFirstDebugInvoke = 71;  // one "&*" slot
inline constexpr qk::DWORD kIdLastDebugInvoke = 86;   // sixteen
inline constexpr qk::DWORD kIdDebugSelect = 87;
inline constexpr qk::DWORD kIdDebugMouseClick = 88;
inline constexpr qk::DWORD kIdDebugMouseClickNamed = 89;
inline constexpr qk::DWORD kIdDebugMouseDoubleClick = 90;
inline constexpr qk::DWORD kIdDebugMouseDoubleClickNamed = 91;
inline constexpr qk::DWORD kIdDebugMouseDrag = 92;
inline constexpr qk::DWORD kIdDebugMouseDragNamed = 93;
inline constexpr qk::DWORD kIdDebugKeyboardChar = 94;
inline constexpr qk::DWORD kIdDebugKeyboardCharNamed = 95;
inline constexpr qk::DWORD kIdDebugKeyboardCode = 96;
inline constexpr qk::DWORD kIdDebugKeyboardCodeNamed = 97;
inline constexpr qk::DWORD kIdDBProfilingReset = 98;
inline constexpr qk::DWORD kIdDBProfilingGetTime = 99;
inline constexpr qk::DWORD kIdDBProfilingGetTotalTime = 100;

// The texts of the debug output.
inline constexpr qk::DWORD kDebugTextHigh = 2047;   // a whole entry
inline constexpr qk::DWORD kDebugPartHigh = 255;    // an added number or format
inline constexpr qk::DWORD kDebugValueHigh = 1023;  // an added value text
// The entry written instead when DebugOutputCharacters runs out of room
// (the name is spelled so).
inline constexpr char kCharactersOverflow[] = "DebuOutputCharacters overflow";

// Registers the bodies of the `core` group.
void RegisterCoreProcedures();

}  // namespace qk_sys
