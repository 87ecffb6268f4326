// The notification-area icons of the headless model: add, modify, delete
// and version calls on the icon of one window and id, and a click posted
// back to the window as its callback message.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "views/view.h"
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

}  // namespace
