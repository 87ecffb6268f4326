// Per-thread message queues: posting, sending, reading and dispatching
// window and thread messages, with the numbers and rules of Win32.
//
// Every thread gets a queue the first time it calls a message or window
// function (PeekMessageW with PM_NOREMOVE is the usual way to make sure it
// has one). A queue holds, in the order they are read:
//   1. messages sent from other threads (SendMessageW): these are never
//      returned to the caller; any GetMessageW/PeekMessageW call runs them
//      first, calling the window procedure in the receiving thread,
//   2. posted messages (PostMessageW, PostThreadMessageW), in posting order,
//   3. WM_QUIT once PostQuitMessage was called and no posted message is left,
//   4. WM_TIMER for timers that are due (see timer.h): low priority and
//      coalesced, made when the queue is read.
// A queue and the windows of its thread go away when the thread ends;
// posting to it then fails with ERROR_INVALID_THREAD_ID (thread messages)
// or ERROR_INVALID_WINDOW_HANDLE (window messages), and a send to it
// returns 0.
#pragma once

#include <cstdint>
#include <functional>

#include "qk/types.h"
#include "w32/errors.h"
#include "w32/handle.h"
#include "w32/thread.h"

namespace w32 {

using qk::DWORD_PTR;
using qk::LPARAM;
using qk::LRESULT;
using qk::UINT;
using qk::WPARAM;

struct HWND__;
using HWND = HWND__*;

struct POINT {
  qk::LONG x;
  qk::LONG y;
};
// A rectangle of 32-bit edges, as Win32 records and interfaces hold them.
struct RECT {
  qk::LONG left;
  qk::LONG top;
  qk::LONG right;
  qk::LONG bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;  // GetTickCount() when the message was posted (or made)
  POINT pt;
};

// --- Message numbers ------------------------------------------------------
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
// The wall clock was set (posted to every top-level window, see window.h).
inline constexpr UINT WM_TIMECHANGE = 0x001E;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// --- PeekMessageW options -------------------------------------------------
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

// --- Queue status bits (wake masks of MsgWaitForMultipleObjects[Ex]) -------
inline constexpr UINT QS_KEY = 0x0001;
inline constexpr UINT QS_MOUSEMOVE = 0x0002;
inline constexpr UINT QS_MOUSEBUTTON = 0x0004;
inline constexpr UINT QS_POSTMESSAGE = 0x0008;
inline constexpr UINT QS_TIMER = 0x0010;
inline constexpr UINT QS_PAINT = 0x0020;
inline constexpr UINT QS_SENDMESSAGE = 0x0040;
inline constexpr UINT QS_HOTKEY = 0x0080;
inline constexpr UINT QS_ALLPOSTMESSAGE = 0x0100;
inline constexpr UINT QS_RAWINPUT = 0x0400;
inline constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
inline constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY | QS_RAWINPUT;
inline constexpr UINT QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
inline constexpr UINT QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

// Window filter of PeekMessageW/GetMessageW that selects thread messages
// (those posted with PostThreadMessageW) only.
inline HWND const HWND_THREAD_MESSAGES = reinterpret_cast<HWND>(~std::uintptr_t{0});

// A message number of the process's own for a name (CP1250, 1 to 255
// characters): the same number for every call with that name, letter case
// not counted, numbers from 0xC000 up. 0 with ERROR_INVALID_PARAMETER for
// an empty or longer name, or when the 16,384 numbers are given out.
UINT RegisterWindowMessageA(const char* name);

// Posts to the queue of the window's thread. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist (any more),
// or ERROR_NOT_ENOUGH_QUOTA when the queue already holds 10000 posted
// messages (the Win32 default limit). A null window posts a thread message
// to the calling thread, as in Win32 (callers that must not post without
// a window check for null themselves). HWND_BROADCAST (window.h) posts to
// every top-level window of the process and answers TRUE.
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Posts a message with no window to a thread's queue. FALSE with
// ERROR_INVALID_THREAD_ID when that thread has no queue.
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// Calls the window procedure and returns its result. In the window's own
// thread the procedure is called directly; from another thread the call
// waits until the window's thread reads its queue (GetMessageW,
// PeekMessageW, or after MsgWaitForMultipleObjectsEx woke it for
// QS_SENDMESSAGE) and runs the procedure there. While it waits, messages
// sent to the calling thread are served, so two threads sending to each
// other do not deadlock. Returns 0 (ERROR_INVALID_WINDOW_HANDLE) for a
// window that does not exist, and 0 when the window or its thread goes
// away before the message was served.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// --- SendMessageTimeoutW options --------------------------------------------
// Serve messages sent to the caller while it waits (as SendMessageW).
inline constexpr UINT SMTO_NORMAL = 0x0000;
// Serve none: the caller only waits.
inline constexpr UINT SMTO_BLOCK = 0x0001;
// Kept for callers written for Win32: a window that does not answer in time
// is always given up here.
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

// SendMessageW that waits at most timeoutMs for the window's thread to run
// the message. Nonzero when the procedure ran, its result then in *result
// (when given). 0 with ERROR_TIMEOUT when the time ran out: a message the
// window's thread has not taken yet is withdrawn, one it is running
// finishes and its result is dropped. 0 with ERROR_INVALID_WINDOW_HANDLE
// for a window that does not exist, or whose thread or window goes away
// before the message ran. In the window's own thread the procedure is
// called directly, without a limit.
// HWND_BROADCAST (window.h) sends to every top-level window of the process
// in turn, and then hands the message to the broadcast hook (below), all
// within the one limit: windows not reached in time miss the message, and
// the call answers nonzero (*result 0), as a broadcast tells nothing of
// single windows.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result);

// Reads the next message, waiting for one. Returns 0 for WM_QUIT, -1 for a
// bad window filter (ERROR_INVALID_WINDOW_HANDLE), else nonzero. hwnd null
// reads every message of the thread, HWND_THREAD_MESSAGES thread messages
// only, a window that window's messages only. minFilter/maxFilter (both 0:
// all) select a range of message numbers.
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT minFilter, UINT maxFilter);
// Like GetMessageW without waiting: TRUE when a message was stored into
// *msg (and, with PM_REMOVE, taken from the queue), FALSE when none.
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT minFilter, UINT maxFilter, UINT removeFlags);
// Calls the window procedure of msg->hwnd (or the TIMERPROC of a WM_TIMER
// whose lParam names one) and returns its result. A message without a
// window, or for a window of another thread, is not dispatched (0).
LRESULT DispatchMessageW(const MSG* msg);
// Present for loops written for Win32; there is no keyboard translation.
inline BOOL TranslateMessage(const MSG*) { return 0; }
// Makes the calling thread's queue return WM_QUIT (wParam = exitCode) once
// no posted message is left.
void PostQuitMessage(int exitCode);
// Waits until the calling thread's queue has new input.
BOOL WaitMessage();

// The status of the calling thread's queue: the high word holds the kinds of
// message (QS_*) now in the queue, the low word the kinds that arrived since
// the queue was last read or its status last asked for. Only the bits in
// `flags` are reported.
DWORD GetQueueStatus(UINT flags);

// True when the calling thread is running a message sent by another thread.
BOOL InSendMessage();

// --- Wake hook --------------------------------------------------------------
//
// Lets another event loop (the GUI framework's, on the GUI thread) drive a
// thread's queue. The hook of a thread is called whenever something is
// put into its queue that the thread should read: a posted message, a
// thread message, WM_QUIT, a message sent from another thread, or one of
// its timers becoming due. It runs in the thread that caused it (the
// posting or sending thread, or an internal timer thread for timers),
// without any lock of this layer held, possibly in several threads at
// once. It should only arrange for the owning thread to call
// PeekMessageW(PM_REMOVE)/DispatchMessageW until the queue is empty (for
// example by posting an event to the other loop); it must not block.
// After a wake the owning thread must drain the queue: the hook is called
// again only for later arrivals.
//
// SetQueueWakeHook(threadId, nullptr) removes the hook; a call already in
// flight in another thread may still finish after it returns. FALSE with
// ERROR_INVALID_THREAD_ID when the thread has no queue (create it first,
// from that thread, with PeekMessageW(PM_NOREMOVE)).
using QueueWakeHook = std::function<void()>;
BOOL SetQueueWakeHook(DWORD threadId, QueueWakeHook hook);

// --- Broadcast hook ----------------------------------------------------------
//
// Extends SendMessageTimeoutW(HWND_BROADCAST) beyond this process: after the
// process's own windows the hook is called in the sending thread with the
// message and the time left (ms); it sends the message on and returns when
// done or out of time, serving messages sent to the caller meanwhile. One
// hook per process; null removes it. Answers the previous hook.
using BroadcastSendHook = void (*)(UINT msg, WPARAM wParam, LPARAM lParam, UINT timeLeftMs);
BroadcastSendHook SetBroadcastSendHook(BroadcastSendHook hook);

}  // namespace w32
