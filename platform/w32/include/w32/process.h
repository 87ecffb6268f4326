// Processes, the environment and the command line.
//
// Programs are started from an argument vector with posix_spawn, never
// through a shell. The command-line forms split their command line by the
// platform's quoting rules (SplitCommandLine) and start the same way. A
// program name with a folder goes through the path mapping; a bare name is
// looked up in the run directory and then on PATH (never in the current
// directory); a trailing ".exe" is dropped when the name does not exist
// with it. An application name without a folder names a file in the
// current directory, as on the platform this stands in for.
//
// A process handle is signalled when the process ends (WaitForSingleObject
// and friends) and keeps its exit code. Handles are not inherited; the
// standard handles of STARTUPINFO (STARTF_USESTDHANDLES) may be file
// handles of this layer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qk/types.h"
#include "w32/handle.h"
#include "w32/thread.h"  // STILL_ACTIVE

namespace w32 {

using qk::BOOL;
using qk::DWORD;
using qk::UINT;
using qk::WCHAR;
using qk::WORD;

inline constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
inline constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;
inline constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x00000400;
inline constexpr DWORD CREATE_DEFAULT_ERROR_MODE = 0x04000000;
inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
inline constexpr DWORD DETACHED_PROCESS = 0x00000008;
inline constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;

inline constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
inline constexpr DWORD STARTF_USEPOSITION = 0x00000004;
inline constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;

template <class C>
struct STARTUPINFO_T {
  DWORD cb;
  C* lpReserved;
  C* lpDesktop;
  C* lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  qk::BYTE* lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using STARTUPINFOW = STARTUPINFO_T<WCHAR>;
using STARTUPINFOA = STARTUPINFO_T<char>;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;  // a second handle to the process (no thread objects)
  DWORD dwProcessId;
  DWORD dwThreadId;  // the process id
};

// Starts argv[0] with the arguments argv (UTF-8), in `currentDirectory`
// when given (else this process's), with this process's environment or
// `environment` ("NAME=value" entries) when given. Standard handles from
// `startup` when it asks for them.
BOOL CreateProcessArgv(const std::vector<std::string>& argv, const char* currentDirectory,
                       const std::vector<std::string>* environment, const STARTUPINFOW* startup,
                       PROCESS_INFORMATION* info);

// Win32 forms. With applicationName null, the program is the first word of
// the command line. The environment block, when given, is "NAME=value\0"
// entries ending in an empty one (UTF-16 with CREATE_UNICODE_ENVIRONMENT,
// else CP1250). Failures: ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_INVALID_PARAMETER.
BOOL CreateProcessW(const WCHAR* applicationName, WCHAR* commandLine, void* processAttributes,
                    void* threadAttributes, BOOL inheritHandles, DWORD creationFlags, void* environment,
                    const WCHAR* currentDirectory, STARTUPINFOW* startup, PROCESS_INFORMATION* info);
BOOL CreateProcessA(const char* applicationName, char* commandLine, void* processAttributes,
                    void* threadAttributes, BOOL inheritHandles, DWORD creationFlags, void* environment,
                    const char* currentDirectory, STARTUPINFOA* startup, PROCESS_INFORMATION* info);

// Splits a command line into words: blanks separate words, double quotes
// group, a backslash run before a quote halves (an odd run escapes it), ""
// inside quotes is a literal quote.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);
// The inverse: quotes the words that need it.
std::u16string JoinCommandLine(const std::vector<std::u16string>& words);

// STILL_ACTIVE while the process runs; a process ended by a signal other
// than TerminateProcess's gets 128 + the signal number.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
// Ends the process with exitCode. FALSE with ERROR_ACCESS_DENIED when it has
// already ended.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// Asks the process to end politely (the platform's quit request to its
// main thread: SIGTERM here). FALSE with ERROR_ACCESS_DENIED when it has
// already ended, so that a reused process id is never signalled.
BOOL RequestProcessEnd(HANDLE process);
DWORD GetProcessId(HANDLE process);
DWORD GetCurrentProcessId();  // defined with the threads (thread.h)
// Answers at once: there is no GUI input queue to wait for here. 0 for a
// process handle, WAIT_FAILED (0xFFFFFFFF) for anything else.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);

// The value's length without the terminator, or the size needed (with the
// terminator) when the buffer is too small; 0 with ERROR_ENVVAR_NOT_FOUND
// when the variable is not set. Narrow values are CP1250.
DWORD GetEnvironmentVariableW(const WCHAR* name, WCHAR* buffer, DWORD size);
DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size);
// A null value removes the variable.
BOOL SetEnvironmentVariableW(const WCHAR* name, const WCHAR* value);
BOOL SetEnvironmentVariableA(const char* name, const char* value);
// Copies source into buffer with every "%NAME%" replaced by the variable's
// value; a name that is not set, an empty one ("%%") and a lone "%" stay as
// written. Answers the characters stored with the terminator, or the size
// needed (with the terminator) when the buffer is too small, in which case
// the buffer is left alone; 0 with ERROR_INVALID_PARAMETER for a null
// source. Narrow text is CP1250.
DWORD ExpandEnvironmentStringsA(const char* source, char* buffer, DWORD size);

// --- WinExec ---------------------------------------------------------------
// Show states of a started program's window (kept; there is no screen).
inline constexpr UINT SW_HIDE = 0;
inline constexpr UINT SW_SHOWNORMAL = 1;
inline constexpr UINT SW_SHOWMINNOACTIVE = 7;
// What WinExec answers once the program runs (any value above 31 means so).
inline constexpr UINT WINEXEC_STARTED = 33;

// Starts the program of a command line (CP1250), split into an argument
// vector as CreateProcessA splits it, never through a shell, and lets it run
// on its own. Answers WINEXEC_STARTED, or a value of 31 or less:
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_BAD_FORMAT, or 0 for
// any other failure (an empty command line among them).
UINT WinExec(const char* commandLine, UINT showCommand);

// This process's command line, built from its arguments.
const WCHAR* GetCommandLineW();
const char* GetCommandLineA();

}  // namespace w32
