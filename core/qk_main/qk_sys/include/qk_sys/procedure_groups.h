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

// --- Ids of the `system` group served here -----------------------------------------------
inline constexpr qk::DWORD kIdSetNewUserLevel = 0;
inline constexpr qk::DWORD kIdSetNewUserPassword = 1;
inline constexpr qk::DWORD kIdGetActualUser = 2;
inline constexpr qk::DWORD kIdGetUserLevel = 3;
inline constexpr qk::DWORD kIdShowLoginWindow = 4;
inline constexpr qk::DWORD kIdHideLoginWindow = 5;
inline constexpr qk::DWORD kIdDisableLogin = 6;
inline constexpr qk::DWORD kIdEnableLogin = 7;
inline constexpr qk::DWORD kIdSetMouseXY = 8;
inline constexpr qk::DWORD kIdGetMouseXY = 9;
inline constexpr qk::DWORD kIdRunProgramOk = 10;      // the older form: ok first
inline constexpr qk::DWORD kIdRunProgram = 11;
inline constexpr qk::DWORD kIdStopProgramOk = 12;
inline constexpr qk::DWORD kIdStopProgram = 13;
inline constexpr qk::DWORD kIdExecuteProgram = 14;
inline constexpr qk::DWORD kIdExecuteProgramPiped = 15;
inline constexpr qk::DWORD kIdSystemMenuEnable = 16;
inline constexpr qk::DWORD kIdShowBubble = 17;
inline constexpr qk::DWORD kIdMakeBusyInfo = 18;
inline constexpr qk::DWORD kIdMakeAutoUpdatingBusyInfo = 19;
inline constexpr qk::DWORD kIdUpdateBusyInfo = 20;
inline constexpr qk::DWORD kIdUpdateNewTextBusyInfo = 21;
inline constexpr qk::DWORD kIdSetText2BusyInfo = 22;
inline constexpr qk::DWORD kIdDoneBusyInfo = 23;
inline constexpr qk::DWORD kIdRandomize = 24;
inline constexpr qk::DWORD kIdRandOut = 25;
inline constexpr qk::DWORD kIdRand = 26;
inline constexpr qk::DWORD kIdColorRGBToColor = 29;
inline constexpr qk::DWORD kIdColorColorToRGB = 30;
inline constexpr qk::DWORD kIdColorRGBToName = 31;
inline constexpr qk::DWORD kIdColorNameToRGB = 32;
inline constexpr qk::DWORD kIdColorColorToName = 33;
inline constexpr qk::DWORD kIdColorNameToColor = 34;
inline constexpr qk::DWORD kIdShowLogWindow = 43;
inline constexpr qk::DWORD kIdHideLogWindow = 44;
inline constexpr qk::DWORD kIdBeep = 45;

// The system menu switch sent to the background view.
inline constexpr qk::DWORD kSystemMenuEventKind = 8192;
inline constexpr qk::DWORD kSystemMenuEnableCommand = 310;
inline constexpr qk::DWORD kSystemMenuDisableCommand = 311;
// ExecuteProgram: the most output text it keeps. Beyond it the rest is
// read and dropped and the call fails with ERROR_NOT_ENOUGH_MEMORY.
inline constexpr qk::DWORD kExecuteOutputLimit = 64u << 20;

// What the login procedures need of the user manager of a running
// application. The login window installs one while it is set up
// (SetLoginLink); without one, the procedures act as without a user
// manager. DisableLogin and EnableLogin switch qk_serv::LoginDisabled,
// with or without a user manager.
class ILoginLink {
 public:
  virtual ~ILoginLink() = default;
  // True while a user manager exists.
  virtual bool HasUserManager() = 0;
  // The user's level, 0xFFFFFFFF when refused.
  virtual qk::DWORD ValidateUser(const char* name, const char* password) = 0;
  virtual void GetActualUser(qk::DWORD& level, qk::DWORD nameHigh, char* name, qk::DWORD fullHigh,
                             char* fullName) = 0;
  // Shows the current user in the login window's status line.
  virtual void SetStatusText() = 0;
  // Reports a login (code 2 succeeded, 3 failed) to whoever follows logins.
  virtual void Notify(qk::DWORD code, const char* name, const char* password) = 0;
  virtual void ShowLoginWindow() = 0;
  virtual void HideLoginWindow() = 0;
};
// Installs the link (null: none); the previous one is returned. GUI thread.
ILoginLink* SetLoginLink(ILoginLink* link);

// Registers the bodies of the `core` group.
void RegisterCoreProcedures();
// Registers the bodies of the `system` group served here.
void RegisterSystemProcedures();

}  // namespace qk_sys
