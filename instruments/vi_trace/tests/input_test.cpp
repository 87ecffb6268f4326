// The trend's panels under input through the window's event path, on a
// running application of the test host whose trend has archived 100
// samples: a lamp hides its series and empties its value, a select button
// gives the left ruler its item's scale, the lock box freezes the graph,
// Left walks the cursor to the window's edge and on into the archive, a
// page to the left over the short rest of the archive takes what there is
// and the old window's start, the next step beeps and disables the left
// buttons, a click into the locked graph moves the cursor to the nearest
// sample, OnCursorMove logs one line a move, and the graph parameters
// dialog changes the length, refilling the graph from the archive; the
// tools panel's keys and a lamp's Enter.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "qk_ardt/ardt.h"
#include "section_compiler.h"
#include "set_ticks.h"
#include "tick_clock.h"
#include "trace_host.h"
#include "trend_run.h"
#include "vi_trace/panels.h"
#include "vi_trace/trend.h"
#include "views/vcore.h"
#include "views/vtest.h"

namespace {

namespace fs = std::filesystem;
using vi_frame_test::CTickClock;
using vi_trace::CTrend;

// Standard error caught in a file while it lives (the beep's line of a
// headless process goes there).
class CCaughtStderr {
 public:
  explicit CCaughtStderr(const fs::path& file) : file_(file) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int fd = ::open(file.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~CCaughtStderr() { Release(); }
  std::string Release() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, 2);
      ::close(saved_);
      saved_ = -1;
    }
    return vi_basic_test::ReadFile(file_);
  }

 private:
  fs::path file_;
  int saved_ = -1;
};

std::size_t Moves(const vi_basic_test::CTestHost& host) {
  std::size_t n = 0;
  for (const std::string& l : host.DebugLines) n += l == "trend: kurzor" ? 1 : 0;
  return n;
}

qk::DWORD Seconds(int s) { return qk::DWORD(21 * 3600 + s); }

TEST(TrendInput, PanelsLockCursorAndTheParametersDialog) {
  w32_test::CHeldTicks& ticks = vi_trace_test::HeldOnASecond();
  CTickClock clock(2005, 3, 15, 21, 0, 0);
  vi_basic_test::CTestHost host;
  ASSERT_TRUE(vi_trace_test::StartTraceHost(host)) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(host, "trend",
                                     vi_basic_test::ReadFile(fs::path(QK_TEST_DATA_DIR) / "trend.qk")))
      << host.Error;
  CTrend* t = vi_trace_test::FindTrend("tr");
  ASSERT_NE(t, nullptr);
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(main, nullptr);
  for (int second = 0; second < 100; ++second) {
    t->PrepareActivate(qk_vinst::rsByTimer);
    t->Activate(qk_vinst::rsByTimer);
    ticks.Advance(1000);
  }
  ASSERT_NE(t->ToolsPanel, nullptr);
  vi_trace::CTrendItem* level = t->ItemAt(1);
  vi_trace::CTrendItem* flow = t->ItemAt(2);
  vi_trace::CTrendItem* wave = t->ItemAt(3);
  ASSERT_NE(flow->Lamp, nullptr);

  // A lamp hides its series and empties its value text.
  (void)vtest::WindowImage(main);
  EXPECT_STREQ(flow->ValueText, "0.0 l/s");
  ASSERT_TRUE(vtest::ClickOn(*main, *flow->Lamp));
  EXPECT_EQ(flow->Lamp->On, 0);
  EXPECT_TRUE((flow->Status >> vi_trace::isInvisible) & 1u);
  EXPECT_EQ(t->Graph.States[1].Hidden, 1);
  EXPECT_STREQ(flow->ValueText, "");

  // A select button gives the left ruler the scale of its item.
  const view::TRect ruler = t->Areas[vi_trace::arLeftRuler];
  const QImage before = vtest::WindowImage(main).copy(ruler.x, ruler.y, ruler.w, ruler.h);
  ASSERT_TRUE(vtest::ClickOn(*main, *wave->SelectButton));
  EXPECT_TRUE((wave->Status >> vi_trace::isSelect) & 1u);
  EXPECT_FALSE((level->Status >> vi_trace::isSelect) & 1u);
  EXPECT_NE(vtest::WindowImage(main).copy(ruler.x, ruler.y, ruler.w, ruler.h), before);

  // The lock box locks: the cursor stands on the newest sample.
  ASSERT_TRUE(vtest::ClickOn(*main, t->ToolsPanel->LockBox));
  ASSERT_EQ(t->Locked, 1);
  EXPECT_EQ(t->CursorPos, 59);
  EXPECT_EQ(t->ToolsPanel->ButtonState, 0u);
  EXPECT_STREQ(t->ToolsPanel->CursorTime, "21:01:39 15.03.2005");

  // Left walks to position 0, then scrolls archived records in.
  std::size_t moves = Moves(host);
  for (int k = 0; k < 60; ++k) ASSERT_TRUE(vtest::ClickOn(*main, t->ToolsPanel->Left)) << k;
  EXPECT_EQ(t->CursorPos, 0);
  EXPECT_EQ(t->LockedStamps[1].Time, Seconds(39));
  EXPECT_EQ(level->Locked[1], 40);
  EXPECT_EQ(level->Locked[60], 99);
  EXPECT_EQ(level->Samples[60], 100) << "the live buffers are not touched";
  ASSERT_TRUE(host.WaitForDebugLines(host.DebugLines.size()));
  EXPECT_EQ(Moves(host) - moves, 60u) << "one line a move";

  // A page to the left over the 39 records left: they, then the old
  // window's first 21 samples; the buttons are enabled again.
  ASSERT_TRUE(vtest::ClickOn(*main, t->ToolsPanel->PageLeft));
  EXPECT_EQ(t->CursorPos, 0);
  EXPECT_EQ(level->Locked[1], 1);
  EXPECT_EQ(t->LockedStamps[1].Time, Seconds(0));
  EXPECT_EQ(level->Locked[39], 39);
  EXPECT_EQ(level->Locked[40], 40);
  EXPECT_EQ(level->Locked[60], 60);
  EXPECT_EQ(t->ToolsPanel->ButtonState, 0u);
  // The next step left beeps and disables the left buttons.
  {
    CCaughtStderr caught(host.RunDir / "stderr.txt");
    ASSERT_TRUE(vtest::ClickOn(*main, t->ToolsPanel->Left));
    const std::string err = caught.Release();
    EXPECT_NE(err.find("QK beep: 0"), std::string::npos) << err;
  }
  EXPECT_EQ(t->ToolsPanel->ButtonState, vi_trace::kLeftDisabled);
  EXPECT_EQ(t->CursorPos, 0);
  EXPECT_TRUE(t->ToolsPanel->Left.IsDisabled());

  // A click into the locked graph moves the cursor to the nearest sample.
  const view::TRect frame = t->Areas[vi_trace::arGraphFrame];
  const double d = double(frame.w - 1) / 59;
  moves = Moves(host);
  vtest::Click(main, t->Rect.x + frame.x + int(std::lround(30 * d)), t->Rect.y + frame.y + frame.h / 2);
  EXPECT_EQ(t->CursorPos, 30);
  EXPECT_EQ(level->ValueText, std::string("31.00 m")) << "the value panel shows the cursor's sample";
  ASSERT_TRUE(host.WaitForDebugLines(host.DebugLines.size()));
  EXPECT_EQ(Moves(host) - moves, 1u);

  // The parameters dialog: 30 seconds, reallocated and refilled from the
  // archive (30 records in a row up to the newest); the lock is taken
  // again on the new buffers. The kernel's own timer may take a sample
  // while the dialog's modal loop runs.
  const double newest = level->Samples[t->Samples];
  const qk::DWORD newestTime = t->Stamps[t->Samples].Time;
  std::size_t steps = vtest::RunWithSteps<vi_trace::CGraphParamsDialog>(
      [&] { ASSERT_TRUE(vtest::ClickOn(*main, t->ToolsPanel->Parameters)); },
      {[&](vi_trace::CGraphParamsDialog& dialog) {
         EXPECT_EQ(dialog.LengthBox.GetValue(), 60);
         EXPECT_EQ(dialog.UnitsBox.GetSelIndex(), 2) << "seconds";
         dialog.LengthBox.SetValue(30);
         dialog.EndModal(vcore::cmOK);
       }});
  EXPECT_EQ(steps, 1u);
  EXPECT_EQ(t->GraphLength, 30u);
  EXPECT_EQ(t->Samples, 30u);
  ASSERT_GE(level->Samples[30], newest);
  const double extra = level->Samples[30] - newest;
  for (qk::DWORD k = 1; k <= 30; ++k) {
    EXPECT_EQ(level->Samples[k], newest + extra - (30 - k)) << k;
    // A sample the kernel's timer took while the dialog ran is dated by
    // the test's clock, which moves on by the held ticks alone: it carries
    // the newest one's second or one of the seconds after it.
    if (k + qk::DWORD(extra) <= 30) {
      EXPECT_EQ(t->Stamps[k].Time, newestTime - (30 - qk::DWORD(extra) - k)) << k;
    } else {
      EXPECT_GE(t->Stamps[k].Time, std::max(newestTime, t->Stamps[k - 1].Time)) << k;
      EXPECT_LE(t->Stamps[k].Time, newestTime + (k + qk::DWORD(extra) - 30)) << k;
    }
  }
  EXPECT_EQ(t->Locked, 1);
  EXPECT_EQ(level->Locked[30], level->Samples[30]);

  // The lock box again unlocks.
  ASSERT_TRUE(vtest::ClickOn(*main, t->ToolsPanel->LockBox));
  EXPECT_EQ(t->Locked, 0);
  EXPECT_EQ(t->CursorShown, 0);
  EXPECT_EQ(t->ToolsPanel->ButtonState, vi_trace::kAllDisabled);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
  ticks.Release();
}

// The keys of the tools panel stand for its cursor buttons while they are
// enabled: Left and Right step, Page Down and Page Up page; the button is
// pressed while its key is down and released with the key. A lamp with the
// focus toggles on Enter as on a click, one without it does not.
TEST(TrendInput, ThePanelsKeysMoveTheCursorAndALampTogglesOnEnter) {
  w32_test::CHeldTicks& ticks = vi_trace_test::HeldOnASecond();
  CTickClock clock(2005, 3, 15, 21, 0, 0);
  vi_basic_test::CTestHost host;
  ASSERT_TRUE(vi_trace_test::StartTraceHost(host)) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(host, "trend",
                                     vi_basic_test::ReadFile(fs::path(QK_TEST_DATA_DIR) / "trend.qk")))
      << host.Error;
  CTrend* t = vi_trace_test::FindTrend("tr");
  ASSERT_NE(t, nullptr);
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(main, nullptr);
  for (int second = 0; second < 100; ++second) {
    t->PrepareActivate(qk_vinst::rsByTimer);
    t->Activate(qk_vinst::rsByTimer);
    ticks.Advance(1000);
  }
  ASSERT_NE(t->ToolsPanel, nullptr);
  vi_trace::CToolsPanel& panel = *t->ToolsPanel;
  // Unlocked, the cursor buttons are disabled: a key moves nothing.
  panel.Select();
  vtest::KeyPress(main, vcore::VK_LEFT, 0);
  EXPECT_FALSE(panel.Left.IsPressed());
  vtest::KeyRelease(main, vcore::VK_LEFT, 0);
  EXPECT_EQ(t->Locked, 0);
  ASSERT_TRUE(vtest::ClickOn(*main, panel.LockBox));
  ASSERT_EQ(t->CursorPos, 59);
  const struct {
    std::uint32_t key;
    vi_trace::CPanelButton* button;
    qk::INT cursor;  // after the key
  } keys[] = {
      {vcore::VK_LEFT, &panel.Left, 58},
      {vcore::VK_LEFT, &panel.Left, 57},
      {vcore::VK_RIGHT, &panel.Right, 58},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.cursor);
    vtest::KeyPress(main, k.key, 0);
    EXPECT_TRUE(k.button->IsPressed()) << "pressed while the key is down";
    EXPECT_EQ(t->CursorPos, k.cursor);
    vtest::KeyRelease(main, k.key, 0);
    EXPECT_FALSE(k.button->IsPressed());
  }
  // A page to the left shows older samples, a page to the right the
  // newest ones again.
  vtest::KeyPress(main, vcore::VK_NEXT, 0);
  EXPECT_TRUE(panel.PageLeft.IsPressed());
  vtest::KeyRelease(main, vcore::VK_NEXT, 0);
  EXPECT_NE(t->ItemAt(1)->Locked[59], t->ItemAt(1)->Samples[59]) << "older samples are shown";
  vtest::KeyPress(main, vcore::VK_PRIOR, 0);
  EXPECT_TRUE(panel.PageRight.IsPressed());
  vtest::KeyRelease(main, vcore::VK_PRIOR, 0);
  EXPECT_FALSE(panel.PageRight.IsPressed());
  EXPECT_EQ(t->ItemAt(1)->Locked[t->Samples], t->ItemAt(1)->Samples[t->Samples]);

  // The lamp's Enter.
  vi_trace::CTrendItem* flow = t->ItemAt(2);
  vi_trace::CTrendItem* level = t->ItemAt(1);
  ASSERT_NE(flow->Lamp, nullptr);
  ASSERT_NE(level->Lamp, nullptr);
  flow->Lamp->Select();
  ASSERT_TRUE(flow->Lamp->IsSelected());
  ASSERT_EQ(flow->Lamp->On, 1);
  vtest::KeyPress(main, vcore::VK_RETURN, 13);
  vtest::KeyRelease(main, vcore::VK_RETURN, 13);
  EXPECT_EQ(flow->Lamp->On, 0);
  EXPECT_EQ(t->Graph.States[1].Hidden, 1);
  EXPECT_EQ(level->Lamp->On, 1) << "the lamp without the focus";
  vtest::KeyPress(main, vcore::VK_RETURN, 13);
  vtest::KeyRelease(main, vcore::VK_RETURN, 13);
  EXPECT_EQ(flow->Lamp->On, 1);
  EXPECT_EQ(t->Graph.States[1].Hidden, 0);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
  ticks.Release();
}

}  // namespace
