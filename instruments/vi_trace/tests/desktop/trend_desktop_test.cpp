// The trend at a real desktop: the runtime host runs the fixture trend.qk
// on a private X display, with and without a window manager, and real X
// input drives its panels. A click on a lamp takes its series off the
// graph, the lock box freezes the graph and shows the cursor's time, the
// Left button steps the cursor (OnCursorMove logs one line a move), and a
// click in the locked graph brings the cursor to that column; the
// screenshots and the program's log show each, and the archive file is
// written beside the application.
#include <signal.h>

#include <QImage>

#include <fstream>
#include <string>

#include "desktop_fixture.h"
#include "pictures.h"
#include "w32/codepage.h"

namespace {

namespace fs = std::filesystem;
using desktop_test::Shot;
using desktop_test::TextOnRow;
using desktop_test::WaitScreen;

// Where the fixture's panel "main" shows the trend (points of the panel's
// window; the trend fills its top 420 x 280 and lays itself out as the
// picture tests' golden trend_run.png shows it).
struct TPlace {
  int X, Y;
};
constexpr TPlace kFlowLamp{321, 49};    // the second item's lamp in the value panel
constexpr TPlace kFlowValue{300, 63};   // the start of its value text
constexpr TPlace kLockBox{50, 268};     // the tools panel's third box
constexpr TPlace kLeftButton{253, 268};  // one sample to the left
constexpr int kGraphX0 = 70, kGraphX1 = 251, kGraphY0 = 46, kGraphY1 = 214;  // inside the graph's frame
constexpr int kTimeX0 = 80, kTimeX1 = 220;  // the tools panel's cursor time between the boxes and the arrows

// The item colours of the fixture.
constexpr QRgb kLevelColour = qRgb(0, 255, 0), kFlowColour = qRgb(255, 255, 0);

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The points of one colour inside the graph of the window at at.
int InGraph(const QImage& p, const desktop::TRect& at, QRgb colour) {
  int n = 0;
  for (int y = kGraphY0; y < kGraphY1; ++y)
    for (int x = kGraphX0; x < kGraphX1; ++x) n += p.pixel(at.X + x, at.Y + y) == colour ? 1 : 0;
  return n;
}

// The columns of the graph that hold a point of that colour.
std::vector<int> ColumnsWith(const QImage& p, const desktop::TRect& at, QRgb colour) {
  std::vector<int> columns;
  for (int x = kGraphX0; x < kGraphX1; ++x)
    for (int y = kGraphY0; y < kGraphY1; ++y)
      if (p.pixel(at.X + x, at.Y + y) == colour) {
        columns.push_back(x);
        break;
      }
  return columns;
}

// The columns of the graph in which two pictures differ.
std::vector<int> ChangedColumns(const QImage& a, const QImage& b, const desktop::TRect& at) {
  std::vector<int> columns;
  for (int x = kGraphX0; x < kGraphX1; ++x)
    for (int y = kGraphY0; y < kGraphY1; ++y)
      if (a.pixel(at.X + x, at.Y + y) != b.pixel(at.X + x, at.Y + y)) {
        columns.push_back(x);
        break;
      }
  return columns;
}

class TrendDesktop : public desktop::CDesktopTest {
 protected:
  // The fixture in the system's code page, in a folder of its own.
  fs::path CopyApplication() {
    const fs::path app = Folder / "app" / "trend.qk";
    fs::create_directories(app.parent_path());
    std::ofstream(app, std::ios::binary)
        << w32::Utf8ToCp1250(desktop::ReadFileText(fs::path(QK_TEST_DATA_DIR) / "trend.qk"));
    return app;
  }
  QImage Picture(const char* name) { return Shot(X, Folder / name); }
};

TEST_P(TrendDesktop, LampLockLeftAndAClickInTheGraph) {
  const fs::path app = CopyApplication();
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "240", app.string()}, {{"TZ", "UTC"}});
  // The panel's window has no name of its own: the first window of the
  // program that holds the trend (the message window is the other).
  desktop::TRect at;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (desktop::TWindow w : X.FindWindows("^$", run.Pid())) {
      const auto g = X.Geometry(w);
      if (g && g->Width == 420 && g->Height == 400) {
        at = *g;
        return true;
      }
    }
    return false;
  })) << run.Out() << run.Err();

  // A dozen samples drawn (three columns each): the level's and the
  // flow's lines in the graph.
  constexpr int kSamples = 12;
  const int step = (kGraphX1 - kGraphX0) / 59;
  ASSERT_TRUE(WaitScreen(X, Folder / "sampled.png", [&](const QImage& p) {
    return int(ColumnsWith(p, at, kLevelColour).size()) >= kSamples * step && InGraph(p, at, kFlowColour) > 0;
  })) << run.Out() << run.Err();

  // The flow's lamp: its line leaves the graph and its value text empties.
  ASSERT_TRUE(X.Click(at.X + kFlowLamp.X, at.Y + kFlowLamp.Y));
  ASSERT_TRUE(WaitScreen(X, Folder / "lamp_off.png", [&](const QImage& p) {
    return InGraph(p, at, kFlowColour) == 0 && InGraph(p, at, kLevelColour) > 0 &&
           !TextOnRow(p, at.Y + kFlowValue.Y, at.X + kFlowValue.X, at.X + kFlowValue.X + 60);
  })) << "the flow's series stays drawn";

  // The lock box: the cursor's time shows in the tools panel and the graph
  // stands still while the samples go on.
  ASSERT_TRUE(X.Click(at.X + kLockBox.X, at.Y + kLockBox.Y));
  ASSERT_TRUE(WaitScreen(X, Folder / "locked.png", [&](const QImage& p) {
    return TextOnRow(p, at.Y + kLockBox.Y, at.X + kTimeX0, at.X + kTimeX1);
  })) << "no cursor time after the lock";
  const QImage locked = Picture("locked_1.png");
  ASSERT_FALSE(locked.isNull());
  // Two samples of the timer go by (a negative check: scaled as the
  // waits are) and the graph stays as it was.
  QImage still;
  EXPECT_TRUE(desktop::Never([&] {
    still = Picture("locked_2.png");
    return still.isNull() || !ChangedColumns(locked, still, at).empty();
  }, 2500)) << "the locked graph moved (locked_2.png)";
  ASSERT_FALSE(still.isNull());

  // Left, clicked five times: five moves, five lines of OnCursorMove. The
  // clicks come as a person's steps, each after the double-click interval
  // of the one before.
  constexpr char kMoved[] = "trend: kurzor";
  const std::size_t before = Count(run.Out() + run.Err(), kMoved);
  for (int k = 0; k < 5; ++k) {
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.Click(at.X + kLeftButton.X, at.Y + kLeftButton.Y));
    ASSERT_TRUE(desktop::WaitUntil([&] { return Count(run.Out() + run.Err(), kMoved) >= before + k + 1; }))
        << "move " << k << ":\n" << run.Out() << run.Err();
  }
  const QImage stepped = Picture("stepped.png");
  // The cursor's lines stood at the right edge and now stand five samples
  // (of 60 over the graph's width) to its left.
  const std::vector<int> moved = ChangedColumns(locked, stepped, at);
  ASSERT_FALSE(moved.empty()) << "the cursor did not move on the screen";
  EXPECT_NEAR(moved.front(), kGraphX1 - 1 - 5 * step, 2 * step);

  // A click in the locked graph three samples right of its first one: one
  // move, the cursor there.
  const std::vector<int> drawn = ColumnsWith(locked, at, kLevelColour);
  ASSERT_FALSE(drawn.empty());
  const int target = drawn.front() + 3 * step;
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.Click(at.X + target, at.Y + (kGraphY0 + kGraphY1) / 2));
  ASSERT_TRUE(desktop::WaitUntil([&] { return Count(run.Out() + run.Err(), kMoved) == before + 6; }))
      << run.Out() << run.Err();
  const QImage clicked = Picture("clicked.png");
  const std::vector<int> jumped = ChangedColumns(stepped, clicked, at);
  ASSERT_FALSE(jumped.empty());
  EXPECT_NEAR(jumped.front(), target, 2 * step) << "the cursor's new column";
  EXPECT_TRUE(desktop::Never([&] { return Count(run.Out() + run.Err(), kMoved) != before + 6; }, 300))
      << "one line a move";

  // The archive of the run beside the application.
  bool archived = false;
  for (const auto& e : fs::directory_iterator(app.parent_path()))
    archived |= e.path().filename().string().rfind("TRD", 0) == 0 && e.path().extension() == ".DBF";
  EXPECT_TRUE(archived);

  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(TrendDesktop);

}  // namespace
