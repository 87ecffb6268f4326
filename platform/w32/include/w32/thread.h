// Threads with Win32 thread ids and waitable thread handles.
//
// Every thread that calls into this layer gets a thread id (nonzero,
// unique for the life of the process, a multiple of 4) the first time it
// asks; threads started with CreateThread have theirs from the start.
// A thread handle is signalled when the thread has ended.
#pragma once

#include <cstddef>

#include "qk/types.h"
#include "w32/handle.h"

namespace w32 {

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

inline constexpr DWORD CREATE_SUSPENDED = 0x4;
inline constexpr DWORD STILL_ACTIVE = 259;

// Starts a thread running start(parameter). Its id goes to *threadId when
// that is not null. The security attributes are ignored; stackSize 0 takes
// the default. CREATE_SUSPENDED is refused (ERROR_INVALID_PARAMETER).
// Returns the thread handle, or null with the error.
HANDLE CreateThread(void* securityAttributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                    void* parameter, DWORD creationFlags, DWORD* threadId);

// The exit code (the start routine's result) or STILL_ACTIVE.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// The id of a thread handle's thread (0 and ERROR_INVALID_HANDLE when the
// handle is not a thread).
DWORD GetThreadId(HANDLE thread);

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

// Sleeps for the given milliseconds; Sleep(0) yields the processor.
void Sleep(DWORD milliseconds);

// The layer's own helper threads (the socket notifier, name-lookup threads,
// message and clock watchers, process waiters) carry names that begin with
// this prefix, so that debuggers, /proc and the tests that count a
// program's threads can tell them from the program's own.
inline constexpr char kHelperThreadPrefix[] = "w32 ";
// Names the calling thread as a helper thread: the prefix, then `what`
// (the whole name cut at the system's 15 characters).
void NameHelperThread(const char* what);

// Thread priorities, mapped to the nice value of the thread (-5 for above
// normal). A thread started with CreateThread only. Where the system
// refuses a raised priority (an unprivileged process) the thread keeps its
// priority and the call fails with ERROR_ACCESS_DENIED.
inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
BOOL SetThreadPriority(HANDLE thread, int priority);
// The priority last set (THREAD_PRIORITY_NORMAL when never set).
int GetThreadPriority(HANDLE thread);

// Ends the process at once with the exit code.
[[noreturn]] void ExitProcess(qk::UINT exitCode);

}  // namespace w32
