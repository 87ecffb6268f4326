// The notification-area icons of the headless model: add, modify, delete
// and version calls on the icon of one window and id, and a click posted
// back to the window as its callback message.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <QApplication>
#include <QSystemTrayIcon>

#include "views/vgr.h"
#include "views/view.h"
#include "views/vstock.h"
#include "views/vshell.h"
#include "w32/message.h"

namespace {

// A handler whose peer window records the messages it receives.
class CShellRecorder : public view::CEventHandler {
 public:
  std::vector<std::pair<qk::UINT, qk::LPARAM>> Received;
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM, qk::LPARAM lParam, qk::LRESULT& result) override {
    Received.emplace_back(msg, lParam);
    result = 0;
    return 1;
  }
};

vshell::NOTIFYICONDATAA ShellRecord(w32::HWND window, qk::UINT flags, const char* tip, void* icon) {
  vshell::NOTIFYICONDATAA d{};
  d.cbSize = vshell::kNotifyIconDataSize;
  d.hWnd = window;
  d.uFlags = flags;
  d.uCallbackMessage = 1280;
  d.hIcon = icon;
  std::strncpy(d.szTip, tip, sizeof d.szTip - 1);
  return d;
}

TEST(NotifyIcon, TheModelKeepsShownStateTipAndIconAndPostsClicks) {
  ASSERT_TRUE(view::Init_());
  CShellRecorder window;
  ASSERT_TRUE(window.CreatePeerWindow());
  const w32::HWND h = window.GetHWnd();
  int iconA = 0, iconB = 0;
  const qk::DWORD before = vshell::NotifyIconCount();

  vshell::NOTIFYICONDATAA d = ShellRecord(h, vshell::NIF_MESSAGE | vshell::NIF_TIP | vshell::NIF_ICON, "Tip", &iconA);
  EXPECT_FALSE(vshell::Shell_NotifyIconA(vshell::NIM_MODIFY, &d));
  EXPECT_FALSE(vshell::Shell_NotifyIconA(vshell::NIM_SETVERSION, &d));
  ASSERT_TRUE(vshell::Shell_NotifyIconA(vshell::NIM_ADD, &d));
  EXPECT_FALSE(vshell::Shell_NotifyIconA(vshell::NIM_ADD, &d));
  EXPECT_TRUE(vshell::Shell_NotifyIconA(vshell::NIM_SETVERSION, &d));
  EXPECT_EQ(vshell::NotifyIconCount(), before + 1);
  vshell::TNotifyIcon icon;
  ASSERT_TRUE(vshell::GetNotifyIcon(h, 0, icon));
  EXPECT_EQ(icon.Tip, "Tip");
  EXPECT_EQ(icon.Icon, &iconA);
  EXPECT_EQ(icon.CallbackMessage, 1280u);

  // A modify changes only the fields its flags name.
  vshell::NOTIFYICONDATAA m = ShellRecord(h, vshell::NIF_ICON, "ignored", &iconB);
  ASSERT_TRUE(vshell::Shell_NotifyIconA(vshell::NIM_MODIFY, &m));
  ASSERT_TRUE(vshell::GetNotifyIcon(h, 0, icon));
  EXPECT_EQ(icon.Tip, "Tip");
  EXPECT_EQ(icon.Icon, &iconB);

  // A click reaches the window as the callback message.
  window.Received.clear();
  ASSERT_TRUE(vshell::ClickNotifyIcon(h, 0, vshell::WM_RBUTTONDOWN));
  w32::MSG msg{};
  for (int i = 0; i < 1000 && window.Received.empty(); ++i)
    while (view::PeekMessageA(&msg, nullptr, 0, 0, w32::PM_REMOVE)) view::DispatchMessageA(&msg);
  ASSERT_EQ(window.Received.size(), 1u);
  EXPECT_EQ(window.Received[0].first, 1280u);
  EXPECT_EQ(window.Received[0].second, qk::LPARAM(vshell::WM_RBUTTONDOWN));

  ASSERT_TRUE(vshell::Shell_NotifyIconA(vshell::NIM_DELETE, &d));
  EXPECT_FALSE(vshell::Shell_NotifyIconA(vshell::NIM_DELETE, &d));
  EXPECT_FALSE(vshell::GetNotifyIcon(h, 0, icon));
  EXPECT_FALSE(vshell::ClickNotifyIcon(h, 0, vshell::WM_LBUTTONDOWN));
  EXPECT_EQ(vshell::NotifyIconCount(), before);
  window.Done();
}

// The Qt tray icon of a shown icon carries the icon's picture, and a
// modify that names an icon gives it the new one.
TEST(NotifyIcon, TheQtTrayIconHoldsTheIconsPicture) {
  ASSERT_TRUE(view::Init_());
  vstock::Init_();
  ASSERT_NE(vstock::siconSave, nullptr);
  ASSERT_NE(vstock::siconOpen, nullptr);
  CShellRecorder window;
  ASSERT_TRUE(window.CreatePeerWindow());
  const w32::HWND h = window.GetHWnd();
  const auto trayOf = [&]() -> QSystemTrayIcon* {
    const QList<QSystemTrayIcon*> trays = qApp->findChildren<QSystemTrayIcon*>();
    return trays.size() == 1 ? trays.front() : nullptr;
  };
  const auto pictureOf = [](vgr::TIcon icon) {
    vgr::TIcon made = vgr::InitIcon(icon);
    const QImage image = vgr::IconImage(made) ? vgr::IconImage(made)->convertToFormat(QImage::Format_ARGB32) : QImage();
    vgr::DoneIcon(made);
    return image;
  };
  const auto shown = [](QSystemTrayIcon* tray, const QImage& expected) {
    return tray->icon().pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32) == expected;
  };
  const QImage save = pictureOf(vstock::siconSave), open = pictureOf(vstock::siconOpen);
  ASSERT_FALSE(save.isNull());
  ASSERT_NE(save, open);
  ASSERT_EQ(trayOf(), nullptr);
  vshell::NOTIFYICONDATAA d = ShellRecord(h, vshell::NIF_MESSAGE | vshell::NIF_TIP | vshell::NIF_ICON, "Tip",
                                          vstock::siconSave);
  ASSERT_TRUE(vshell::Shell_NotifyIconA(vshell::NIM_ADD, &d));
  QSystemTrayIcon* tray = trayOf();
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->toolTip(), "Tip");
  EXPECT_TRUE(shown(tray, save));
  // The tip alone leaves the picture; a new icon replaces it.
  vshell::NOTIFYICONDATAA tip = ShellRecord(h, vshell::NIF_TIP, "Other", vstock::siconOpen);
  ASSERT_TRUE(vshell::Shell_NotifyIconA(vshell::NIM_MODIFY, &tip));
  EXPECT_TRUE(shown(tray, save));
  vshell::NOTIFYICONDATAA m = ShellRecord(h, vshell::NIF_ICON, "", vstock::siconOpen);
  ASSERT_TRUE(vshell::Shell_NotifyIconA(vshell::NIM_MODIFY, &m));
  EXPECT_TRUE(shown(tray, open));
  ASSERT_TRUE(vshell::Shell_NotifyIconA(vshell::NIM_DELETE, &d));
  EXPECT_EQ(trayOf(), nullptr);
  window.Done();
}

}  // namespace
