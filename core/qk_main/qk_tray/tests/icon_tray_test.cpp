// The shared tray icon on the headless model: the icon follows the active
// count, refusing and unknown clients change nothing, a click comes back
// as 1281 to the active clients that want it, a notification during a
// dispatch is not dispatched again, and Done frees what it may.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk_tray/icon_tray.h"
#include "views/view.h"
#include "views/vshell.h"
#include "w32/message.h"

namespace {

using qk::DWORD;
using qk::UINT;

struct TTrayLog {
  std::vector<std::string> Events;
  int Freed = 0;
};

class CRecordingClient : public qk_tray::CTrayIcon {
 public:
  CRecordingClient(TTrayLog& log, std::string name, bool agrees = true, bool freeable = false)
      : log_(log), name_(std::move(name)), agrees_(agrees), freeable_(freeable) {}
  ~CRecordingClient() override { ++log_.Freed; }
  bool Activate() override { return agrees_; }
  void Deactivate(bool next) override { log_.Events.push_back(name_ + (next ? " off" : " forced off")); }
  bool FREEAllowed() override { return freeable_; }
  bool QueryIfCommand(UINT message) override { return message == vshell::WM_RBUTTONDOWN; }
  void ProcessCommand(UINT message) override {
    log_.Events.push_back(name_ + " " + std::to_string(message));
    // A notification while this one is dispatched (as a menu's own loop
    // would deliver it).
    if (Nested != nullptr) {
      qk::LRESULT r = 0;
      Nested->ReceiveMsg(qk_tray::kMsgTrayCommand, 0, vshell::WM_RBUTTONDOWN, r);
    }
  }
  qk_tray::CIconTray* Nested = nullptr;

 private:
  TTrayLog& log_;
  std::string name_;
  bool agrees_;
  bool freeable_;
};

class IconTray : public ::testing::Test {
 protected:
  qk_tray::CIconTray tray;
  TTrayLog log;
  void SetUp() override {
    qk_tray::Init_();
    ASSERT_EQ(tray.Init(), 0u);
  }
  void TearDown() override { tray.Done(); }
  bool Shown() {
    vshell::TNotifyIcon icon;
    return vshell::GetNotifyIcon(tray.Hwnd(), 0, icon);
  }
  // Runs the GUI thread's messages until the log holds n events.
  void PumpUntil(std::size_t n) {
    w32::MSG msg{};
    for (int i = 0; i < 2000 && log.Events.size() < n; ++i)
      while (view::PeekMessageA(&msg, nullptr, 0, 0, w32::PM_REMOVE)) view::DispatchMessageA(&msg);
  }
};

TEST_F(IconTray, TheIconFollowsTheActiveClients) {
  auto* a = new CRecordingClient(log, "a");
  auto* b = new CRecordingClient(log, "b");
  auto* refusing = new CRecordingClient(log, "r", false, true);
  tray.AddIcon(refusing, true);
  EXPECT_FALSE(refusing->IsActive());
  EXPECT_EQ(tray.ActiveCount(), 0u);
  EXPECT_FALSE(Shown());

  tray.AddIcon(a, true);
  tray.AddIcon(b, false);
  tray.AddIcon(b, false);  // held once
  EXPECT_TRUE(Shown());
  EXPECT_EQ(tray.TrayState() & qk_tray::tsShown, qk_tray::tsShown);
  b->SetActive(false);
  EXPECT_EQ(tray.ActiveCount(), 2u);
  a->SetActive(true);
  EXPECT_TRUE(Shown());
  b->SetActive(true);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(tray.ActiveCount(), 0u);
  EXPECT_EQ(log.Events, (std::vector<std::string>{"a off", "b off"}));

  // Removing a client the tray does not hold changes nothing.
  CRecordingClient stranger(log, "s", true, false);
  tray.RemoveIcon(&stranger);
  EXPECT_TRUE(tray.Holds(a));
  EXPECT_TRUE(tray.Holds(b));
  EXPECT_EQ(log.Freed, 0);

  // Removal frees a client only when it allows it.
  tray.RemoveIcon(refusing);
  EXPECT_EQ(log.Freed, 1);
  tray.RemoveIcon(a);
  EXPECT_FALSE(tray.Holds(a));
  EXPECT_EQ(a->Tray, nullptr);
  EXPECT_EQ(log.Freed, 1);
  delete a;
  log.Freed = 0;
  tray.RemoveIcon(b);
  delete b;
}

TEST_F(IconTray, AClickComesBackAs1281ToActiveClientsOnce) {
  auto* a = new CRecordingClient(log, "a", true, true);
  auto* idle = new CRecordingClient(log, "idle", true, true);
  tray.AddIcon(idle, false);
  tray.AddIcon(a, true);
  a->Nested = &tray;
  ASSERT_TRUE(vshell::ClickNotifyIcon(tray.Hwnd(), 0, vshell::WM_RBUTTONDOWN));
  PumpUntil(1);
  EXPECT_EQ(log.Events, (std::vector<std::string>{"a 516"}));
  // The left button is wanted by no client.
  ASSERT_TRUE(vshell::ClickNotifyIcon(tray.Hwnd(), 0, vshell::WM_LBUTTONDOWN));
  a->Nested = nullptr;
  ASSERT_TRUE(vshell::ClickNotifyIcon(tray.Hwnd(), 0, vshell::WM_RBUTTONDOWN));
  PumpUntil(2);
  EXPECT_EQ(log.Events, (std::vector<std::string>{"a 516", "a 516"}));
  EXPECT_EQ(tray.TrayState() & qk_tray::tsDispatching, 0u);

  // Done deactivates with force and frees the clients that allow it.
  tray.Done();
  EXPECT_EQ(log.Freed, 2);
  EXPECT_EQ(log.Events.back(), "a forced off");
  EXPECT_FALSE(Shown());
}

TEST_F(IconTray, TheTipKeeps127CharactersAndFollowsWhileShown) {
  auto* a = new CRecordingClient(log, "a", true, true);
  const std::string name = "Quorvik Lab";
  tray.SetTip(DWORD(name.size()), name.c_str());
  tray.AddIcon(a, true);
  vshell::TNotifyIcon icon;
  ASSERT_TRUE(vshell::GetNotifyIcon(tray.Hwnd(), 0, icon));
  EXPECT_EQ(icon.Tip, name);
  EXPECT_EQ(icon.CallbackMessage, qk_tray::kMsgTrayCallback);
  const std::string running = name + " (hello)";
  a->SetTip(DWORD(running.size()), running.c_str());
  ASSERT_TRUE(vshell::GetNotifyIcon(tray.Hwnd(), 0, icon));
  EXPECT_EQ(icon.Tip, running);
  const std::string longTip(200, 't');
  a->SetTip(DWORD(longTip.size()), longTip.c_str());
  ASSERT_TRUE(vshell::GetNotifyIcon(tray.Hwnd(), 0, icon));
  EXPECT_EQ(icon.Tip, std::string(127, 't'));
  int picture = 0;
  a->SetIcon(&picture);
  ASSERT_TRUE(vshell::GetNotifyIcon(tray.Hwnd(), 0, icon));
  EXPECT_EQ(icon.Icon, &picture);
}

}  // namespace
