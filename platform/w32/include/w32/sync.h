// Events, mutexes, semaphores, critical sections and the wait functions.
//
// One wait call accepts up to MAXIMUM_WAIT_HANDLES handles (more than the
// 64 of Win32, so that a thread can wait on a large table of handles in
// one call); MAXIMUM_WAIT_OBJECTS keeps its Win32 value for code that
// sizes arrays by it. Names given to the create functions make the object
// shared (a second create with the same name returns a new handle to the
// same object and sets ERROR_ALREADY_EXISTS). Named events are shared by
// all processes of the user (their state lives in a file of the user's
// folder $XDG_RUNTIME_DIR/quorvik-objects, else /tmp/quorvik-objects-UID,
// and the name lives while some process has the event open); named
// mutexes and semaphores are shared within this process only. Between
// processes, a wait for all of several handles may take an auto-reset
// event that another process takes at the same moment.
#pragma once

#include <mutex>

#include "qk/types.h"
#include "w32/handle.h"

namespace w32 {

using LPCWSTR = const qk::WCHAR*;

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_ABANDONED_0 = 0x00000080;
inline constexpr DWORD WAIT_ABANDONED = WAIT_ABANDONED_0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
inline constexpr DWORD MAXIMUM_WAIT_HANDLES = 1024;

// Flags of MsgWaitForMultipleObjectsEx.
inline constexpr DWORD MWMO_WAITALL = 0x0001;
inline constexpr DWORD MWMO_ALERTABLE = 0x0002;   // accepted; there are no APCs here
inline constexpr DWORD MWMO_INPUTAVAILABLE = 0x0004;

// --- Events, mutexes, semaphores -------------------------------------------
HANDLE CreateEventW(void* securityAttributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
// Access rights of OpenEventW (accepted; every handle has full access).
inline constexpr DWORD SYNCHRONIZE = 0x00100000;
inline constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
inline constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003;
// A handle to the event another thread or process of the user created
// under `name`; null with ERROR_FILE_NOT_FOUND when none holds it,
// ERROR_INVALID_HANDLE when the name is another kind's, and with
// ERROR_ACCESS_DENIED when the user's object folder is not usable (also
// from a named CreateEventW).
HANDLE OpenEventW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// A mutex is owned by one thread at a time and may be taken again by its
// owner (each wait must be matched by a ReleaseMutex). A mutex whose owner
// ends without releasing it is abandoned: the next wait that takes it
// reports WAIT_ABANDONED_0 + index.
HANDLE CreateMutexW(void* securityAttributes, BOOL initialOwner, LPCWSTR name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);

HANDLE CreateSemaphoreW(void* securityAttributes, qk::LONG initialCount, qk::LONG maximumCount,
                        LPCWSTR name);
// FALSE with ERROR_TOO_MANY_POSTS when the count would pass the maximum.
BOOL ReleaseSemaphore(HANDLE semaphore, qk::LONG releaseCount, qk::LONG* previousCount);

// --- Waits ----------------------------------------------------------------
// Results: WAIT_OBJECT_0 + index of the handle that satisfied the wait (the
// lowest index when several are signalled; WAIT_OBJECT_0 when all were
// asked for), WAIT_ABANDONED_0 + index for an abandoned mutex,
// WAIT_TIMEOUT, or WAIT_FAILED with ERROR_INVALID_HANDLE (a handle that is
// not open or cannot be waited on) or ERROR_INVALID_PARAMETER (count 0 or
// above MAXIMUM_WAIT_HANDLES, or the same handle twice with waitAll).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
// Also returns WAIT_OBJECT_0 + count when the calling thread's queue has
// input of a kind in wakeMask (QS_* of message.h): without
// MWMO_INPUTAVAILABLE only input that arrived since the queue was last
// read counts, with it any input in the queue does. With MWMO_WAITALL the
// wait ends, as in Win32, only when all handles are signalled and there is
// queue input as well (result WAIT_OBJECT_0). The queue is created when the
// thread has none. Messages sent from other threads are not run here: wake
// for QS_SENDMESSAGE and read the queue (PeekMessageW) to serve them.
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                  DWORD wakeMask, DWORD flags);
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);

// --- Critical sections ------------------------------------------------------
// Recursive: the owner may enter again and must leave as often.
struct CRITICAL_SECTION {
  std::recursive_mutex* impl = nullptr;
};
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);

}  // namespace w32
