// The kernel's timing window with qk5run on an application whose settings
// ask for it, with and without a window manager: it opens with the
// application's file in its title, at the top right corner of the
// screen's work area; brought to the front and clicked, Ctrl+Alt+M pressed
// on the real keyboard writes the core's flags to the log.
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "screen.h"

namespace timing_window_desktop {

class TimingWindow : public desktop::CDesktopTest {};

constexpr char kApplication[] =
    "settings\n"
    "  show_timing_info = true;\n"
    "end_settings;\n"
    "var\n"
    "  n : real {init_value = 0};\n"
    "end_var;\n"
    "timer\n"
    "  sequencer count;\n"
    "    timer = 0.2;\n"
    "    procedure OnActivate();\n"
    "    begin\n"
    "      n = n + 1;\n"
    "      core.DebugOutput('timing: n = ', n)\n"
    "    end_procedure;\n"
    "  end_sequencer;\n"
    "end_timer;\n";

// How far the window's outer edges may lie from the work area's corner:
// the frame a window manager draws around it.
constexpr int kFrameSlack = 12;
constexpr int kTitleSlack = 40;

TEST_P(TimingWindow, OpensAtTheTopRightAndItsKeyLogsTheCoreFlags) {
  const desktop::fs::path app = Folder / "app" / "timing.qk";
  desktop::fs::create_directories(app.parent_path());
  std::ofstream(app, std::ios::binary) << kApplication;
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "120", app.string()});
  ASSERT_TRUE(run.WaitOutput("timing: n = ")) << run.Out() << run.Err();

  const desktop::TWindow w = X.WaitWindow(".*timing\\.qk.*", run.Pid());
  ASSERT_NE(0u, w) << X.WindowsSeen(run.Pid());
  EXPECT_NE(std::string::npos, X.WindowName(w).find("Časování")) << X.WindowName(w);
  ASSERT_TRUE(X.WaitSteady(w));
  const auto g = X.Geometry(w);
  ASSERT_TRUE(g);
  const desktop::TRect area = X.WorkArea();
  EXPECT_LE(std::abs(g->X + g->Width - (area.X + area.Width)), kFrameSlack) << g->X << "+" << g->Width;
  EXPECT_LE(std::abs(g->Y - area.Y), kTitleSlack) << g->Y;
  X.ScreenshotWindow(w, Folder / "timing_window.png");

  ASSERT_TRUE(X.Activate(w));
  ASSERT_TRUE(X.Click(g->X + g->Width / 2, g->Y + g->Height / 2));
  ASSERT_TRUE(X.Key("ctrl+alt+m"));
  EXPECT_TRUE(run.WaitOutput("Core status: ")) << run.Out() << run.Err();

  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
}

QK_DESKTOP_CASES(TimingWindow);

}  // namespace timing_window_desktop
