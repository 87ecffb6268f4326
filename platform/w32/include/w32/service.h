// Services and the event log. A service runs in the foreground, as a
// systemd unit starts it: the dispatcher runs the service main function on
// a thread of its own and turns signals into controls of the handler the
// service registered, on the dispatcher's (the calling) thread:
//   SIGTERM, SIGINT  SERVICE_CONTROL_STOP
//   SIGUSR1          SERVICE_CONTROL_PAUSE
//   SIGUSR2          SERVICE_CONTROL_CONTINUE
// The dispatcher blocks these signals in the calling thread, and so in
// every thread started afterwards: call it before any thread is started.
// It returns when the service main has ended after reporting
// SERVICE_STOPPED. One service per process.
//
// The event log writes one UTF-8 line per event to stderr ("source:
// type: text"), which the journal keeps.
#pragma once

#include "qk/types.h"
#include "w32/handle.h"

namespace w32 {

using qk::BOOL;
using qk::DWORD;
using qk::WCHAR;
using qk::WORD;

inline constexpr DWORD SERVICE_WIN32_OWN_PROCESS = 0x10;
inline constexpr DWORD SERVICE_INTERACTIVE_PROCESS = 0x100;
inline constexpr DWORD SERVICE_WIN32 = 0x30;

inline constexpr DWORD SERVICE_STOPPED = 1;
inline constexpr DWORD SERVICE_START_PENDING = 2;
inline constexpr DWORD SERVICE_STOP_PENDING = 3;
inline constexpr DWORD SERVICE_RUNNING = 4;
inline constexpr DWORD SERVICE_CONTINUE_PENDING = 5;
inline constexpr DWORD SERVICE_PAUSE_PENDING = 6;
inline constexpr DWORD SERVICE_PAUSED = 7;

inline constexpr DWORD SERVICE_ACCEPT_STOP = 1;
inline constexpr DWORD SERVICE_ACCEPT_PAUSE_CONTINUE = 2;

inline constexpr DWORD SERVICE_CONTROL_STOP = 1;
inline constexpr DWORD SERVICE_CONTROL_PAUSE = 2;
inline constexpr DWORD SERVICE_CONTROL_CONTINUE = 3;
inline constexpr DWORD SERVICE_CONTROL_INTERROGATE = 4;
inline constexpr DWORD SERVICE_CONTROL_SHUTDOWN = 5;

struct SERVICE_STATUS {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  DWORD dwServiceSpecificExitCode;
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
};

using LPSERVICE_MAIN_FUNCTIONW = void (*)(DWORD argc, WCHAR** argv);
using LPHANDLER_FUNCTION = void (*)(DWORD control);
using SERVICE_STATUS_HANDLE = void*;

struct SERVICE_TABLE_ENTRYW {
  WCHAR* lpServiceName;
  LPSERVICE_MAIN_FUNCTIONW lpServiceProc;
};

// Runs the first entry of the table (ends with a null entry). Failure (0) with
// ERROR_INVALID_PARAMETER for an empty table, ERROR_BUSY while a
// dispatcher runs.
BOOL StartServiceCtrlDispatcherW(const SERVICE_TABLE_ENTRYW* table);
// Null with ERROR_INVALID_PARAMETER without a handler, or outside a
// dispatcher with ERROR_SERVICE_DOES_NOT_EXIST.
SERVICE_STATUS_HANDLE RegisterServiceCtrlHandlerW(const WCHAR* name, LPHANDLER_FUNCTION handler);
// Failure (0) with ERROR_INVALID_HANDLE for another handle.
BOOL SetServiceStatus(SERVICE_STATUS_HANDLE handle, const SERVICE_STATUS* status);

// --- Event log ------------------------------------------------------------------------
inline constexpr WORD EVENTLOG_SUCCESS = 0;
inline constexpr WORD EVENTLOG_ERROR_TYPE = 1;
inline constexpr WORD EVENTLOG_WARNING_TYPE = 2;
inline constexpr WORD EVENTLOG_INFORMATION_TYPE = 4;

// The source name is kept (UTF-16); serverName must be null.
HANDLE RegisterEventSourceW(const WCHAR* serverName, const WCHAR* sourceName);
// Writes "source: type: string1 string2 ..." as one line; sid and raw data
// are not written.
BOOL ReportEventW(HANDLE eventLog, WORD type, WORD category, DWORD eventId, void* userSid,
                  WORD numStrings, DWORD dataSize, const WCHAR** strings, void* rawData);
BOOL DeregisterEventSource(HANDLE eventLog);

}  // namespace w32
