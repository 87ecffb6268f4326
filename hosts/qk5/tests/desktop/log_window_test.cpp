// The message log window with the real mouse, with and without a window
// manager: qk5run on an application that writes fifty lines too long for
// the window into the debug list, then ten short ones; the list's tab is
// chosen with a click on it, the wheel scrolls the list up and
// back, the horizontal bar's arrows scroll it across and back. The list's
// part of the screen shows each move: different after it, as before once
// it is undone.
#include <signal.h>

#include <fstream>
#include <optional>

#include "screen.h"

namespace log_window_desktop {

class LogWindow : public desktop::CDesktopTest {};

constexpr char kApplication[] =
    "settings\n"
    "  messages_logging\n"
    "    log_window_enabled = true;\n"
    "  end_messages_logging;\n"
    "end_settings;\n"
    "var\n"
    "  n : real {init_value = 0};\n"
    "end_var;\n"
    "timer\n"
    "  sequencer lines;\n"
    "    timer = 0.05;\n"
    "    procedure OnActivate();\n"
    "    begin\n"
    "      if n < 60 then\n"
    "        n = n + 1;\n"
    "        if n <= 50 then\n"
    "          core.DebugOutput('a long line of the log, far too long for the window of the runtime as it "
    "opens, so that its list has to scroll across to show it whole, number ', n)\n"
    "        end;\n"
    "        if n > 50 then\n"
    "          core.DebugOutput('short, number ', n)\n"
    "        end\n"
    "      end\n"
    "    end_procedure;\n"
    "  end_sequencer;\n"
    "end_timer;\n";
constexpr char kLineText[] = ", number ";
constexpr int kLines = 60;

// Points of the window at its size as it opens (640 x 360): the debug
// list's tab, the middle of the list, the arrows of the horizontal bar,
// and a part of the window the list shows (where its last long lines and
// the short ones meet when it opens).
constexpr int kDebugTabX = 148, kDebugTabY = 34;
constexpr int kListX = 120, kListY = 130;
constexpr int kRightArrowFromRight = 28, kLeftArrowX = 10, kBarFromBottom = 12;
constexpr int kAreaX = 8, kAreaY = 200, kAreaW = 600, kAreaH = 130;

// The points of the list's part that differ between two pictures.
int Differing(const QImage& a, const QImage& b) {
  return desktop_test::DifferingPoints(a, b, kAreaX, kAreaY, kAreaW, kAreaH);
}

// Few enough for the caret, far fewer than a line of text moved.
constexpr int kSame = 80, kMoved = 400;

TEST_P(LogWindow, TheLongListScrollsByTheWheelAndTheBarsArrows) {
  const desktop::fs::path app = Folder / "app" / "long_log.qk";
  desktop::fs::create_directories(app.parent_path());
  std::ofstream(app, std::ios::binary) << kApplication;
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "300", app.string()});
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const std::string out = run.Out();
    int lines = 0;
    for (std::size_t at = out.find(kLineText); at != std::string::npos; at = out.find(kLineText, at + 1)) ++lines;
    return lines >= kLines;
  })) << run.Out() << run.Err();
  const desktop::TWindow log = X.WaitWindow("Okno zpráv", run.Pid());
  ASSERT_NE(0u, log) << run.Err();
  std::optional<desktop::TRect> g;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    g = X.Geometry(log);
    return g && g->Width == 640;
  })) << desktop_test::RectText(g);
  const desktop::TRect at = *g;
  auto picture = [&](const char* name) {
    const desktop::fs::path file = Folder / name;
    return X.ScreenshotWindow(log, file) ? QImage(QString::fromStdString(file.string())) : QImage();
  };
  const QImage errors = picture("errors.png");
  ASSERT_TRUE(X.Click(at.X + kDebugTabX, at.Y + kDebugTabY));
  QImage shown;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    shown = picture("debug.png");
    return !shown.isNull() && !errors.isNull() && Differing(shown, errors) > kMoved;
  })) << "the debug list's tab does not show; see " << (Folder / "debug.png");
  // Settled: the caret may blink, nothing else moves.
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const QImage again = picture("debug.png");
    const bool same = !again.isNull() && Differing(again, shown) < kSame;
    shown = again;
    return same;
  }));

  // A move, seen in the picture, and its undoing.
  auto moved = [&](const char* name, const std::function<bool()>& input) {
    if (!input()) return ::testing::AssertionFailure() << "xdotool failed";
    QImage p;
    if (desktop::WaitUntil([&] { p = picture(name); return !p.isNull() && Differing(p, shown) > kMoved; }, 20000))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": the list did not move";
  };
  auto back = [&](const char* name, const std::function<bool()>& input) {
    if (!input()) return ::testing::AssertionFailure() << "xdotool failed";
    QImage p;
    if (desktop::WaitUntil([&] { p = picture(name); return !p.isNull() && Differing(p, shown) < kSame; }, 20000))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << ": the list is not back where it was";
  };
  auto clicks = [&](int x, int y, int button, int times) {
    for (int i = 0; i < times; ++i)
      if (!X.Click(x, y, button)) return false;
    return true;
  };
  const int listX = at.X + kListX, listY = at.Y + kListY;
  EXPECT_TRUE(moved("wheel_up.png", [&] { return clicks(listX, listY, 4, 2); }));
  EXPECT_TRUE(back("wheel_down.png", [&] { return clicks(listX, listY, 5, 2); }));
  const int barY = at.Y + at.Height - kBarFromBottom;
  EXPECT_TRUE(moved("across.png", [&] { return clicks(at.X + at.Width - kRightArrowFromRight, barY, 1, 3); }));
  EXPECT_TRUE(back("across_back.png", [&] { return clicks(at.X + kLeftArrowX, barY, 1, 3); }));

  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
}

// The window opens at the runtime's size (640 x 360) in the work area's
// bottom right corner the first time; a size given from the desktop is
// kept, and the next run of the same user opens at it.
TEST_P(LogWindow, ItOpensAtTheSizeItWasGivenLastTime) {
  constexpr int kWidth = 600, kHeight = 300;
  const desktop::fs::path app = Folder / "app" / "long_log.qk";
  desktop::fs::create_directories(app.parent_path());
  std::ofstream(app, std::ios::binary) << kApplication;
  desktop::CProgram& first = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "300", app.string()}, {}, "user");
  desktop::TWindow log = X.WaitWindow("Okno zpráv", first.Pid());
  ASSERT_NE(0u, log) << first.Err();
  // The core shows it at its own default before the runtime gives it its
  // size, as it shows it before it takes a stored place.
  std::optional<desktop::TRect> made;
  EXPECT_TRUE(desktop::WaitUntil([&] {
    made = X.Geometry(log);
    return made && made->Width == 640 && made->Height == 360;
  })) << desktop_test::RectText(made);
  ASSERT_TRUE(made);
  const desktop::TRect area = X.WorkArea();
  EXPECT_EQ(area.X + area.Width, made->X + made->Width) << "at the work area's right edge";
  EXPECT_GE(area.Y + area.Height, made->Y + made->Height) << "within the work area";
  ASSERT_TRUE(X.Resize(log, kWidth, kHeight));
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const auto g = X.Geometry(log);
    return g && g->Width == kWidth && g->Height == kHeight;
  }));
  ASSERT_TRUE(first.WaitOutput(kLineText)) << first.Err();
  first.Signal(SIGTERM);
  EXPECT_EQ(0, first.Wait()) << first.Err();

  desktop::CProgram& second = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "300", app.string()}, {}, "user");
  log = X.WaitWindow("Okno zpráv", second.Pid());
  ASSERT_NE(0u, log) << second.Err();
  EXPECT_TRUE(desktop::WaitUntil([&] {
    const auto kept = X.Geometry(log);
    return kept && kept->Width == kWidth && kept->Height == kHeight;
  })) << desktop_test::RectText(X.Geometry(log));
  ASSERT_TRUE(second.WaitOutput(kLineText)) << second.Err();
  EXPECT_TRUE(desktop::Never([&] {
    const auto kept = X.Geometry(log);
    return !kept || kept->Width != kWidth || kept->Height != kHeight;
  }, 500)) << desktop_test::RectText(X.Geometry(log));
  second.Signal(SIGTERM);
  EXPECT_EQ(0, second.Wait()) << second.Err();
}

QK_DESKTOP_CASES(LogWindow);

}  // namespace log_window_desktop
