// The notification-area icon of the shell (Shell_NotifyIconA). An icon is
// known by its window and id; a mouse event on a shown icon is posted to
// that window as its callback message with the mouse message (513 left
// button, 516 right button) as lParam.
//
// With a desktop that offers a system tray the icon is shown there; without
// one, or headless, the icons live only in this layer's model, which keeps
// each icon's shown state, tip and icon handle and lets tests click it.
//
// Threads: the GUI thread (the model itself is locked, so tests may read
// it from anywhere). Errors: FALSE for an add of an icon already shown and
// for a modify, delete or version call of an icon that is not.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "w32/window.h"

namespace vshell {

using qk::BOOL;
using qk::DWORD;
using qk::UINT;

// Messages of Shell_NotifyIconA.
inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr DWORD NIM_SETVERSION = 4;
// Fields of the record that count.
inline constexpr UINT NIF_MESSAGE = 0x1;
inline constexpr UINT NIF_ICON = 0x2;
inline constexpr UINT NIF_TIP = 0x4;
// The record size of shell 5.0 that callers put into cbSize.
inline constexpr DWORD kNotifyIconDataSize = 488;
// Mouse messages a click posts as lParam.
inline constexpr UINT WM_LBUTTONDOWN = 513;
inline constexpr UINT WM_RBUTTONDOWN = 516;

// The icon record (held in memory only: its fields count, not its size).
struct NOTIFYICONDATAA {
  DWORD cbSize;
  w32::HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  void* hIcon;
  char szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  char szInfo[256];
  UINT uVersion;
  char szInfoTitle[64];
  DWORD dwInfoFlags;
};

BOOL Shell_NotifyIconA(DWORD message, const NOTIFYICONDATAA* data);

// What the model knows of an icon.
struct TNotifyIcon {
  UINT CallbackMessage = 0;
  void* Icon = nullptr;
  std::string Tip;  // code page 1250
};
// False when the icon is not shown.
bool GetNotifyIcon(w32::HWND window, UINT id, TNotifyIcon& icon);
// The number of icons shown.
DWORD NotifyIconCount();
// A click on a shown icon: posts its callback message with the mouse
// message. False when the icon is not shown or has no callback message.
bool ClickNotifyIcon(w32::HWND window, UINT id, UINT mouseMessage);

}  // namespace vshell
