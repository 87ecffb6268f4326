// The notification-area icons: the model of every shown icon and, where
// the desktop has a system tray, a Qt tray icon for each.
#include "views/vshell.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "qt_text.h"
#include "w32/message.h"

namespace vshell {

namespace {

using TKey = std::pair<w32::HWND, UINT>;

struct TShown {
  TNotifyIcon Model;
  std::unique_ptr<QSystemTrayIcon> Tray;  // null headless or without a tray
};

std::mutex& Lock() {
  static std::mutex m;
  return m;
}
std::map<TKey, TShown>& Icons() {
  static auto* icons = new std::map<TKey, TShown>;
  return *icons;
}

bool Headless() {
  const char* h = std::getenv("QK_HEADLESS");
  return (h != nullptr && h[0] == '1') || QGuiApplication::platformName() == "offscreen";
}

std::string TipOf(const NOTIFYICONDATAA& d) {
  std::size_t n = 0;
  while (n < sizeof d.szTip && d.szTip[n] != '\0') ++n;
  return std::string(d.szTip, n);
}

void Apply(TShown& shown, const NOTIFYICONDATAA& d) {
  if (d.uFlags & NIF_MESSAGE) shown.Model.CallbackMessage = d.uCallbackMessage;
  if (d.uFlags & NIF_ICON) shown.Model.Icon = d.hIcon;
  if (d.uFlags & NIF_TIP) shown.Model.Tip = TipOf(d);
  if (shown.Tray != nullptr) shown.Tray->setToolTip(view::QtText(shown.Model.Tip.c_str()));
}

// A Qt tray icon whose clicks post the callback message.
std::unique_ptr<QSystemTrayIcon> MakeTray(w32::HWND window, UINT id) {
  if (Headless() || !QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
  auto tray = std::make_unique<QSystemTrayIcon>();
  QObject::connect(tray.get(), &QSystemTrayIcon::activated, [window, id](QSystemTrayIcon::ActivationReason r) {
    ClickNotifyIcon(window, id, r == QSystemTrayIcon::Context ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
  });
  tray->show();
  return tray;
}

}  // namespace

BOOL Shell_NotifyIconA(DWORD message, const NOTIFYICONDATAA* data) {
  if (data == nullptr) return 0;
  const TKey key{data->hWnd, data->uID};
  std::lock_guard guard(Lock());
  auto& icons = Icons();
  const auto it = icons.find(key);
  switch (message) {
    case NIM_ADD: {
      if (it != icons.end()) return 0;
      TShown& shown = icons[key];
      shown.Tray = MakeTray(data->hWnd, data->uID);
      Apply(shown, *data);
      return 1;
    }
    case NIM_MODIFY:
      if (it == icons.end()) return 0;
      Apply(it->second, *data);
      return 1;
    case NIM_DELETE:
      if (it == icons.end()) return 0;
      icons.erase(it);
      return 1;
    case NIM_SETVERSION:
      // Every icon here behaves as the newest version asks.
      return it != icons.end();
    default:
      return 0;
  }
}

bool GetNotifyIcon(w32::HWND window, UINT id, TNotifyIcon& icon) {
  std::lock_guard guard(Lock());
  const auto it = Icons().find(TKey{window, id});
  if (it == Icons().end()) return false;
  icon = it->second.Model;
  return true;
}

DWORD NotifyIconCount() {
  std::lock_guard guard(Lock());
  return DWORD(Icons().size());
}

bool ClickNotifyIcon(w32::HWND window, UINT id, UINT mouseMessage) {
  UINT callback = 0;
  {
    std::lock_guard guard(Lock());
    const auto it = Icons().find(TKey{window, id});
    if (it == Icons().end()) return false;
    callback = it->second.Model.CallbackMessage;
  }
  return callback != 0 && w32::PostMessageW(window, callback, id, qk::LPARAM(mouseMessage));
}

}  // namespace vshell
