// The driver's window, headless: its pictures with the bars, the monitoring
// toggle, the kernel's window commands, the login guard, and the monitor
// library bound through the button and released after the monitor closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../../../core/qk_main/qk_drv/tests/driver_plugin_test.h"
#include "qk_main/core.h"
#include "testutil.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using namespace ddeclient_test;

// The driver's window with the recording client of the pump's tests.
class DriverWindow : public DriverTest {
 protected:
  // As a fixture member it is new for each test and outlives TearDown, so windows that hang on it
  // can still reach it while the base class cleans up.
  view::CBackground background;
  void SetUp() override {
    DriverTest::SetUp();
    qk_main::PBackground = &background;
  }
  // The base class cleans up while PBackground still points at the background. The pointer is
  // cleared last, before the member itself is destroyed, so it never dangles between tests.
  void TearDown() override {
    DriverTest::TearDown();
    qk_main::PBackground = nullptr;
  }
  // Text(4, true) gives "request_limit = 4" and "monitor = 1", followed by two input channels, 1
  // and 2, and one output channel, 3. The tests rely on these numbers: channel 99, for instance,
  // must not exist.
  static std::string Text(DWORD limit, bool monitor) {
    return Server("request_limit = " + std::to_string(limit) + "\nmonitor = " + (monitor ? "1" : "0") + "\n") +
           "[channels]\n1 = integer input, 'A'\n2 = integer input, 'B'\n3 = integer output, 'C'\n";
  }
  // A point of a control in the window's frame coordinates.
  void ClickOn(view::CView* control) {
    std::int32_t x = 0, y = 0;
    // A failed ASSERT here returns from ClickOn only; the calling test goes on with its next line.
    ASSERT_TRUE(control->PosInTop(x, y));
    // The point lies five units inside the control's top left corner, so a control must be larger
    // than that both ways for the click to hit it.
    vtest::Click(driver, x + 5, y + 5);
  }
  // Looks among the driver's direct children only and knows the button by its command, not by its
  // caption or position. Without such a button it gives nullptr, which ClickOn must not get, as it
  // calls through its argument.
  vcont::CButton* MonitorButton() {
    for (view::CView* v : driver->Children())
      if (auto* b = dynamic_cast<vcont::CButton*>(v); b != nullptr && b->Command == cnMonitor) return b;
    return nullptr;
  }
};

TEST_F(DriverWindow, AQuarterOfTheQueueForOneRequestOfFour) {
  ASSERT_TRUE(Start(Text(4, true), 4)) << message;
  BringUp();
  driver->InputRequest(1);
  driver->InputRequestCompleted();
  driver->Pump();
  ASSERT_EQ(1u, client->InFlight);
  // Called directly, so that the checks below need not wait for a tick. One request in flight
  // against a limit of 4 gives position 1 of 4, hence 25%.
  driver->Refresh();
  EXPECT_EQ(4u, driver->QueueBar->Max);
  EXPECT_EQ(1u, driver->QueueBar->Position);
  EXPECT_EQ("25%", driver->QueueBar->PercentText());
  EXPECT_STREQ("Ready", driver->StatusText);
  ExpectWindowGolden(vtest::WindowImage(driver), "window_quarter");
}

TEST_F(DriverWindow, MonitorOffLeavesTheToggleOffTheBarsDisabledAndNoTimer) {
  ASSERT_TRUE(Start(Text(1, false))) << message;
  EXPECT_FALSE(driver->MonitorToggle->Checked());
  EXPECT_TRUE(driver->MonitorToggle->IsDisabled());
  for (CRequestBar* b : {driver->QueueBar, driver->OkBar, driver->ErrorBar}) EXPECT_TRUE(b->IsDisabled());
  EXPECT_FALSE(driver->Flags & dflMonitoring);
  // No timer: the state changes and the window does not show it.
  driver->ShownState = dsConnecting;
  // A copy, so that the later comparison is with the text as it was and not with whatever
  // StatusText holds by then.
  const std::string shown = driver->StatusText;
  driver->State = dsDisabled;
  // The predicate never holds, so this just lets three refresh periods pass, time enough for a
  // running timer to have shown the new state.
  WaitUntil([] { return false; }, std::chrono::milliseconds(3 * kRefreshMs));
  EXPECT_EQ(shown, driver->StatusText);
  // Back to the value given to ShownState above, so the picture is taken with both in agreement.
  driver->State = dsConnecting;
  ExpectWindowGolden(vtest::WindowImage(driver), "window_monitor_off");
}

TEST_F(DriverWindow, TheToggleStartsAndStopsTheRefresh) {
  ASSERT_TRUE(Start(Text(1, true))) << message;
  EXPECT_TRUE(driver->MonitorToggle->Checked());
  EXPECT_FALSE(driver->MonitorToggle->IsDisabled());
  EXPECT_FALSE(driver->OkBar->IsDisabled());
  // Nothing calls Refresh here: only the timer can bring the new state into the text, which proves
  // that it runs.
  driver->State = dsDisabled;
  ASSERT_TRUE(WaitUntil([&] { return std::string(driver->StatusText) == "Disabled"; }));
  ClickOn(driver->MonitorToggle);
  EXPECT_FALSE(driver->MonitorToggle->Checked());
  EXPECT_FALSE(driver->Flags & dflMonitoring);
  EXPECT_TRUE(driver->OkBar->IsDisabled());
  driver->State = dsConnecting;
  WaitUntil([] { return false; }, std::chrono::milliseconds(3 * kRefreshMs));
  EXPECT_STREQ("Disabled", driver->StatusText);
  // The text is checked right after the click, without WaitUntil, so the toggle itself must
  // refresh and not leave it to the first tick.
  ClickOn(driver->MonitorToggle);
  EXPECT_STREQ("Connecting", driver->StatusText);  // refreshed at once
}

TEST_F(DriverWindow, BeforeTheFirstOperationTheShareBarsKeepTheirPositions) {
  ASSERT_TRUE(Start(Text(1, true))) << message;
  // Arbitrary positions that no share computed below would give, so an unwanted update shows.
  driver->OkBar->SetPosition(1234);
  driver->ErrorBar->SetPosition(77);
  // With nothing registered there is no total to divide by; the 5 done must then leave both bars
  // as they are.
  driver->Registered = 0;
  driver->DoneCount = 5;
  driver->Refresh();
  EXPECT_EQ(1234u, driver->OkBar->Position);
  EXPECT_EQ(77u, driver->ErrorBar->Position);
  // Of 8 requests 5 are done and 3 failed: 5/8 of 10000 is 6250 and 3/8 is 3750. The bars thus
  // count hundredths of a percent, and 6250 reads as 62.5%.
  driver->Registered = 8;
  driver->Errors = 3;
  driver->Refresh();
  EXPECT_EQ(6250u, driver->OkBar->Position);
  EXPECT_EQ(3750u, driver->ErrorBar->Position);
  EXPECT_EQ("62.5%", driver->OkBar->PercentText());
}

TEST_F(DriverWindow, BarsClipTheirPositionAndCountAZeroMaximumAsOne) {
  CRequestBar bar;
  // A maximum of 0 becomes 1, so the percentage always has a divisor. Position 5 is then clipped
  // to 1, which is 100%.
  bar.SetMax(0);
  EXPECT_EQ(1u, bar.Max);
  bar.SetPosition(5);
  EXPECT_EQ(1u, bar.Position);
  EXPECT_EQ("100%", bar.PercentText());
  bar.SetMax(3);
  bar.SetPosition(1);
  EXPECT_EQ("33.33%", bar.PercentText());
  // The same 1 of 3 loses its decimals once the bar is vertical: 33.33% becomes 33%.
  bar.Horizontal = false;
  EXPECT_EQ("33%", bar.PercentText());
}

TEST_F(DriverWindow, WindowCommandsOfTheKernel) {
  ASSERT_TRUE(Start(Text(1, true))) << message;
  // Everything the commands below can change, apart from the foreground window, gathered into one
  // value so that a single comparison shows that nothing moved.
  const auto snapshot = [&] {
    return std::make_tuple(driver->Rect.x, driver->Rect.y, driver->Rect.w, driver->Rect.h, driver->IsVisible(),
                           driver->IsDisabled(), driver->WinState(), driver->LoginLevel);
  };
  const auto before = snapshot();
  // The parameters are deliberately not zero: were they taken for a rectangle or a login level,
  // the snapshot would differ.
  driver->WindowCommand(dpNothing, 1, 2, 3, 4);
  driver->WindowCommand(77, 1, 2, 3, 4);
  EXPECT_EQ(before, snapshot());
  driver->WindowCommand(dpHide, 0, 0, 0, 0);
  EXPECT_FALSE(driver->IsVisible());
  EXPECT_TRUE(driver->IsDisabled());
  driver->WindowCommand(dpShow, 0, 0, 0, 0);
  EXPECT_TRUE(driver->IsVisible());
  EXPECT_FALSE(driver->IsDisabled());
  driver->WindowCommand(dpMinimize, 0, 0, 0, 0);
  EXPECT_EQ(vwin::wstMinimized, driver->WinState());
  // Undoes the minimising first, so that the select and rectangle checks start from a normal
  // window.
  driver->Restore();
  driver->WindowCommand(dpSelect, 0, 0, 0, 0);
  EXPECT_EQ(driver, vwin::ForegroundWindow());
  driver->WindowCommand(dpRectangle, 10, 20, 300, 220);
  EXPECT_EQ(10, driver->Rect.x);
  EXPECT_EQ(20, driver->Rect.y);
  EXPECT_EQ(300, driver->Rect.w);
  EXPECT_EQ(220, driver->Rect.h);
  driver->WindowCommand(dpLogin, 0xFFFFFFFF, 0, 0, 0);
  EXPECT_EQ(0xFFFFFFFFu, driver->LoginLevel);
}

TEST_F(DriverWindow, DriverProcReachesTheWindowOfItsInstanceOnly) {
  const DWORD instance = MakeDriver();
  ASSERT_NE(0u, instance);
  const fs::path file = FileFor(Text(1, true));
  // The constants give the highest index, not the size, hence the + 1. Init gets the buffer to
  // write to, and the assertion prints it when Init fails.
  char text[drvtest::kMessageHigh + 1] = "DDE";
  ASSERT_TRUE(Init(instance, drvtest::kFileHigh, file.c_str(), drvtest::kMessageHigh, text, 0, 1, drvtest::kContext,
                   &Callback))
      << text;
  CDDEDriver* own = Instances().Find(instance);
  ASSERT_NE(nullptr, own);
  const vcore::TRect rect = own->Rect;
  DriverProc(instance, dpNothing, 1, 2, 3, 4);
  // A hide is used because its effect would be plain to see if it reached the wrong window.
  DriverProc(instance + 1, dpHide, 0, 0, 0, 0);  // no such instance
  EXPECT_TRUE(own->IsVisible());
  EXPECT_EQ(rect.w, own->Rect.w);
  DriverProc(instance, dpRectangle, 5, 6, 320, 240);
  EXPECT_EQ(320, own->Rect.w);
  DriverProc(instance, dpHide, 0, 0, 0, 0);
  EXPECT_FALSE(own->IsVisible());
  DriverProc(instance, dpLogin, 7, 0, 0, 0);
  EXPECT_EQ(7u, own->LoginLevel);
  DisposeDriver(instance);
}

TEST_F(DriverWindow, WithoutLoginClicksDoNothingAndTheCursorSaysSo) {
  ASSERT_TRUE(Start(Text(1, true))) << message;
  driver->WindowCommand(dpLogin, 0xFFFFFFFF, 0, 0, 0);
  ClickOn(driver->MonitorToggle);
  EXPECT_TRUE(driver->MonitorToggle->Checked());
  ClickOn(MonitorButton());
  EXPECT_EQ(nullptr, driver->MonitorModule);
  // Sets a known cursor first, so that the refusal found afterwards can only come from the mouse
  // move.
  vgr::SetStockMouse(vgr::smArrow);
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(driver->MonitorToggle->PosInTop(x, y));
  vtest::MouseMove(driver, x + 5, y + 5);
  EXPECT_EQ(vgr::smRefused, vgr::GetStockMouse());
  // Logged in with the access level: the same click takes effect.
  driver->WindowCommand(dpLogin, 0, 0, 0, 0);
  ClickOn(driver->MonitorToggle);
  EXPECT_FALSE(driver->MonitorToggle->Checked());
}

TEST_F(DriverWindow, MonitorLoadsOnceAndIsFreedOnTheTickAfterItClosed) {
  ASSERT_TRUE(Start(Text(1, true))) << message;
  // The tests below count from here, so other windows on the background do not matter.
  const std::size_t windows = background.Children().size();
  ClickOn(MonitorButton());
  ASSERT_NE(nullptr, driver->MonitorModule);
  const w32::HMODULE module = driver->MonitorModule;
  void* handle = driver->MonitorHandle;
  ASSERT_NE(nullptr, handle);
  EXPECT_EQ(windows + 1, background.Children().size());
  // With the monitor open a second click must neither load the library again nor open another
  // window: module, handle and window count stay the same.
  ClickOn(MonitorButton());
  EXPECT_EQ(module, driver->MonitorModule);
  EXPECT_EQ(handle, driver->MonitorHandle);
  EXPECT_EQ(windows + 1, background.Children().size());

  // Closed by hand: code 4 marks the release; the library stays loaded until
  // the next tick frees it.
  auto* monitor = static_cast<view::CView*>(handle);
  vcore::TEvent close;
  close.Kind = vcore::evBroadcast;
  close.Code = vcore::cmClose;
  // The window is gone from the background when this returns, so the pointer is not used again;
  // only the module is still held.
  monitor->ReceiveEvent(&close);
  EXPECT_TRUE(driver->Flags & dflMonitorRelease);
  EXPECT_EQ(module, driver->MonitorModule);
  EXPECT_EQ(windows, background.Children().size());
  ASSERT_TRUE(WaitUntil([&] { return driver->MonitorModule == nullptr; }));
  EXPECT_FALSE(driver->Flags & dflMonitorRelease);
  EXPECT_EQ(nullptr, driver->MonitorHandle);

  ClickOn(MonitorButton());
  EXPECT_NE(nullptr, driver->MonitorModule);
  EXPECT_EQ(windows + 1, background.Children().size());
  // The driver's Done closes it through DoneDDEWatch.
}

TEST_F(DriverWindow, TheCallbackAnswersOnlyWhatItHas) {
  ASSERT_TRUE(Start(Text(1, true))) << message;
  // The callback only compares the handle, so any distinct address can stand for the monitor here.
  int marker = 0;
  driver->MonitorHandle = &marker;
  const auto call = [&](void* owner, DWORD code, std::uintptr_t p1, std::uintptr_t p2) {
    return CDDEDriver::MonitorCallback(owner, code, p1, p2);
  };
  EXPECT_EQ(0, call(nullptr, mcServe, 0, 0));
  EXPECT_EQ(0, call(driver, 99, 0, 0));
  view::CNodeView* view = nullptr;
  EXPECT_EQ(1, call(driver, mcGetView, reinterpret_cast<std::uintptr_t>(&view), 0));
  EXPECT_EQ(&background, view);
  EXPECT_EQ(0, call(driver, mcGetView, 0, 0));
  // Starts at channel 1, so that both the move to channel 2 and the reset to nullptr for the
  // unknown number 99 are visible.
  TChannel* record = &Ch(1);
  DWORD number = 2;
  EXPECT_EQ(1, call(driver, mcBindRecord, reinterpret_cast<std::uintptr_t>(&record), reinterpret_cast<std::uintptr_t>(&number)));
  EXPECT_EQ(driver->FindChannel(2), record);
  number = 99;
  EXPECT_EQ(0, call(driver, mcBindRecord, reinterpret_cast<std::uintptr_t>(&record), reinterpret_cast<std::uintptr_t>(&number)));
  EXPECT_EQ(nullptr, record);
  // Static because the lambda below must turn into a plain function pointer and therefore cannot
  // capture a local.
  static std::vector<DWORD> seen;
  seen.clear();
  const TMonitorEnumerate two = [](void*, DWORD n) -> BYTE {
    seen.push_back(n);
    // True after the first number and false after the second, so the enumeration must stop before
    // channel 3.
    return seen.size() < 2;
  };
  int stranger = 0;
  EXPECT_EQ(0, call(driver, mcEnumerate, reinterpret_cast<std::uintptr_t>(&stranger), reinterpret_cast<std::uintptr_t>(two)));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(0, call(driver, mcEnumerate, reinterpret_cast<std::uintptr_t>(&marker), 0));
  EXPECT_EQ(1, call(driver, mcEnumerate, reinterpret_cast<std::uintptr_t>(&marker), reinterpret_cast<std::uintptr_t>(two)));
  EXPECT_EQ((std::vector<DWORD>{1, 2}), seen);
  // The marker is a local and no real monitor, so it must not stay behind for the driver to close.
  driver->MonitorHandle = nullptr;
  // The values' lock, held between codes 5 and 6.
  const auto lockedElsewhere = [&] {
    bool locked = false;
    // The attempt needs a thread of its own: a try_lock by the thread that already holds the lock
    // would prove nothing. If it succeeds, the same thread unlocks again.
    std::thread([&] {
      locked = !driver->Lock.try_lock();
      if (!locked) driver->Lock.unlock();
    }).join();
    return locked;
  };
  EXPECT_EQ(1, call(driver, mcLockValues, 0, 0));
  EXPECT_TRUE(lockedElsewhere());
  EXPECT_EQ(1, call(driver, mcUnlockValues, 0, 0));
  EXPECT_FALSE(lockedElsewhere());
}

}  // namespace
