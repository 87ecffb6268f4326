// The notification-area icons: the model of every shown icon and a Qt tray
// icon for each, holding the icon's tip and image, shown where the desktop
// has a system tray.
#include "views/vshell.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QThread>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "qt_text.h"
#include "views/vgr.h"
#include "w32/message.h"

namespace vshell {

namespace {

using TKey = std::pair<w32::HWND, UINT>;

struct TShown {
  TNotifyIcon Model;
  std::unique_ptr<QSystemTrayIcon> Tray;  // shown only where the desktop has a tray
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

// The picture of an icon handle of the layer (a resource or made icon);
// an empty icon for anything else.
QIcon TrayImage(void* handle) {
  vgr::TIcon copy = vgr::InitIcon(static_cast<vgr::TIcon>(handle));
  QIcon image;
  if (const vgr::TImage* pixels = vgr::IconImage(copy)) image = QIcon(QPixmap::fromImage(*pixels));
  vgr::DoneIcon(copy);
  return image;
}

void Apply(TShown& shown, const NOTIFYICONDATAA& d) {
  if (d.uFlags & NIF_MESSAGE) shown.Model.CallbackMessage = d.uCallbackMessage;
  if (d.uFlags & NIF_ICON) shown.Model.Icon = d.hIcon;
  if (d.uFlags & NIF_TIP) shown.Model.Tip = TipOf(d);
  if (shown.Tray == nullptr) return;
  shown.Tray->setToolTip(view::QtText(shown.Model.Tip.c_str()));
  if (d.uFlags & NIF_ICON) shown.Tray->setIcon(TrayImage(d.hIcon));
}

// A Qt tray icon, a child of the application, whose clicks post the
// callback message; none without an application or off its thread.
std::unique_ptr<QSystemTrayIcon> MakeTray(w32::HWND window, UINT id) {
  QCoreApplication* app = QCoreApplication::instance();
  if (qobject_cast<QApplication*>(app) == nullptr || QThread::currentThread() != app->thread()) return nullptr;
  auto tray = std::make_unique<QSystemTrayIcon>(QCoreApplication::instance());
  QObject::connect(tray.get(), &QSystemTrayIcon::activated, [window, id](QSystemTrayIcon::ActivationReason r) {
    ClickNotifyIcon(window, id, r == QSystemTrayIcon::Context ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
  });
  return tray;
}

// Shows the tray icon where the desktop has a tray, once it has its image.
void ShowTray(TShown& shown) {
  if (shown.Tray == nullptr || shown.Tray->isVisible()) return;
  if (Headless() || !QSystemTrayIcon::isSystemTrayAvailable()) return;
  shown.Tray->show();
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
      ShowTray(shown);
      return 1;
    }
    case NIM_MODIFY:
      if (it == icons.end()) return 0;
      Apply(it->second, *data);
      ShowTray(it->second);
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
