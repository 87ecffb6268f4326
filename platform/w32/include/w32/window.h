// Windows without a screen: registered classes, window procedures, user
// data and destruction. Every window belongs to the thread that created it
// (its messages and timers go to that thread's queue) and is never shown.
// When that thread ends, its remaining windows are invalidated without any
// message: destroy them before, in the thread, to run WM_DESTROY.
// HWND values come from a table of their own: a destroyed or made-up value
// is refused with ERROR_INVALID_WINDOW_HANDLE. They are below 2^31 (they
// survive a 32-bit message parameter) and never equal a kernel handle.
#pragma once

#include <cstdint>

#include "w32/message.h"

namespace w32 {

using ATOM = qk::WORD;
using LPCWSTR = const qk::WCHAR*;
using LONG_PTR = qk::INT_PTR;

struct HMENU__;
using HMENU = HMENU__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;

using WNDPROC = LRESULT (*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

// Passed in lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTW {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  qk::LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

// Class styles (kept, without effect here).
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
// Window styles (kept, without effect here).
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;

// Parent that makes a message-only window.
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(~std::uintptr_t{0} - 2);
// Target of PostMessageW that reaches every top-level window (one made with
// no parent) of every thread; message-only and child windows are left out.
inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(~std::uintptr_t{0} - 3);

// Indexes of Get/SetWindowLongPtrW.
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWLP_USERDATA = -21;

// A class name may also be given as an atom: MAKEINTATOM(atom).
inline LPCWSTR MAKEINTATOM(ATOM atom) {
  return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(atom));
}

// Registers a window class (names compare without regard to ASCII case).
// Returns its atom, or 0 with ERROR_CLASS_ALREADY_EXISTS or
// ERROR_INVALID_PARAMETER (no name or no procedure).
ATOM RegisterClassW(const WNDCLASSW* wc);
// Removes a class by name or atom. FALSE with ERROR_CLASS_DOES_NOT_EXIST, or
// ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Creates a window of a registered class, owned by the calling thread. The
// procedure receives WM_NCCREATE (FALSE cancels) and WM_CREATE (-1 cancels)
// with a CREATESTRUCTW before the call returns. Null with
// ERROR_CLASS_DOES_NOT_EXIST for an unknown class, ERROR_INVALID_PARAMETER
// for an invalid parent other than HWND_MESSAGE.
// A window made without a parent is a top-level window: it takes broadcasts,
// and when the wall clock is set (by anybody, any process) it is posted
// WM_TIMECHANGE, as the system tells windows of a changed time. The first
// top-level window starts the process's watch of the clock for that.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY and WM_NCDESTROY, removes the window's timers and the
// messages posted to it, and makes its handle invalid. Only the owning
// thread may destroy a window (else ERROR_ACCESS_DENIED).
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// GWLP_USERDATA, GWLP_WNDPROC, GWLP_ID and GWLP_HINSTANCE. Set returns the
// previous value. An invalid window gives 0 and
// ERROR_INVALID_WINDOW_HANDLE; an unknown index ERROR_INVALID_INDEX.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);

// The default handling: 0 for every message, except WM_NCCREATE (TRUE) and
// WM_CLOSE (destroys the window).
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Thread id of the window's owner (0 for an invalid window); the process id
// goes to *processId when it is not null.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

}  // namespace w32
