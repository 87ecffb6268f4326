// The signal generator's window with qk5run on the plant: the kernel
// minimises it and shows it again as the run starts, which restores it,
// so that with and without a window manager it shows, not iconified; once
// the plant's screen shows it stands beside it, not over its tabs;
// brought in front, its lowest boxes are whole: the white of the first
// group's "Min" box and of the fifth group's "Perioda" box shows where
// they lie; its title names the parameter file with '/'. It has the thin
// title bar of a tool window: it moves by it and keeps its size, and a drag
// of its top edge far down leaves it its title bar and menu bar.
#include <signal.h>

#include <optional>
#include <string>

#include "frames.h"
#include "screen.h"

namespace {

using desktop_test::kSizingFrame;
using desktop_test::kThinTitleHeight;
using desktop_test::RectText;
using desktop_test::SameRect;

// The generator's menu bar, below its title bar.
constexpr int kMenuBarHeight = 18;

// Whether the window at g lies wholly beside (right of or below) the
// panel at p.
bool Beside(const std::optional<desktop::TRect>& g, const std::optional<desktop::TRect>& p) {
  return g && p && (g->X >= p->X + p->Width || g->Y >= p->Y + p->Height);
}

class GeneratorWindow : public desktop::CDesktopTest {
 protected:
  // qk5run on the plant, its generator's window shown and steady beside
  // the plant's screen.
  void StartPlant() {
    const desktop::fs::path plant = qk5_test::CopyPlant(Folder / "app");
    Run = &Start(QK_DESKTOP_QK5RUN, {"--stop-after", "120", plant.string()});
    ASSERT_TRUE(Run->WaitOutput("plant: teplota =")) << Run->Err();
    ASSERT_TRUE(desktop::WaitUntil([&] {
      Generator = desktop_test::FindGenerator(X, Run->Pid());
      return Generator != 0 && X.IsViewable(Generator);
    })) << Run->Err();
    desktop::TWindow panel = 0;
    ASSERT_TRUE(desktop::WaitUntil([&] { return (panel = Panel(*Run)) != 0; })) << X.WindowsSeen(Run->Pid());
    ASSERT_TRUE(desktop::WaitUntil([&] { return Beside(X.Geometry(Generator), X.Geometry(panel)); }))
        << RectText(X.Geometry(Generator));
    ASSERT_TRUE(X.WaitSteady(Generator));
  }
  // The plant's panel: the program's window at the top left corner of the
  // screen.
  desktop::TWindow Panel(const desktop::CProgram& run) const {
    for (const desktop::TWindow w : X.FindWindows(".*", run.Pid()))
      if (const auto g = X.Geometry(w); g && g->X < 20 && g->Y < 40 && g->Width > 400 && g->Width != 503) return w;
    return 0;
  }
  desktop::CProgram* Run = nullptr;
  desktop::TWindow Generator = 0;
};

// Whether the rectangle (x, y, w, h) of the picture is white throughout.
bool White(const QImage& p, int x, int y, int w, int h) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx)
      if (p.pixel(xx, yy) != qRgb(255, 255, 255)) return false;
  return true;
}

TEST_P(GeneratorWindow, ItShowsWithItsBoxesWhole) {
  const desktop::fs::path plant = qk5_test::CopyPlant(Folder / "app");
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "120", plant.string()});
  ASSERT_TRUE(run.WaitOutput("plant: teplota =")) << run.Err();
  // The generator's window is the one 503 points wide; the panel is the
  // one at the top left corner of the screen.
  desktop::TWindow generator = 0, panel = 0;
  const bool shown = desktop::WaitUntil([&] {
    generator = panel = 0;
    for (const desktop::TWindow w : X.FindWindows(".*", run.Pid())) {
      const auto g = X.Geometry(w);
      if (!g) continue;
      if (g->Width == 503) generator = w;
      else if (g->X < 20 && g->Y < 40 && g->Width > 400) panel = w;
    }
    return panel != 0 && generator != 0;
  });
  if (!shown) X.Screenshot(Folder / "not_shown.png");
  ASSERT_TRUE(shown) << "generator " << generator << ", panel " << panel << "; " << X.WindowsSeen(run.Pid())
                     << " (not_shown.png)\n"
                     << run.Err();
  // The kernel's minimise as it binds the driver is undone by its show: the
  // window is viewable, not iconified, with and without a window manager.
  ASSERT_NE(0u, generator) << "the generator's window is not shown";
  EXPECT_FALSE(X.IsIconic(generator));
  // Once the plant's screen shows, the window goes beside it (the screen
  // has room to its right), not over its tabs.
  EXPECT_TRUE(desktop::WaitUntil([&] { return Beside(X.Geometry(generator), X.Geometry(panel)); }, 20000))
      << RectText(X.Geometry(generator)) << " over the panel at " << RectText(X.Geometry(panel));
  ASSERT_TRUE(X.Activate(generator));
  const auto g = X.Geometry(generator);
  ASSERT_TRUE(g);
  EXPECT_EQ(503, g->Width);
  // Tall enough for the menu bar and the groups, which end 217 points
  // below it.
  EXPECT_GE(g->Height, 235);
  // Inside the two boxes (points of the window's client area, below the
  // frame and the title bar: the menu bar, then the groups at 10, 5 and
  // 170, 112, each box 65, 19 into its group and 25 lower a row).
  const desktop::fs::path shot = Folder / "generator.png";
  const bool whole = desktop_test::WaitScreen(X, shot, [&](const QImage& p) {
    const auto at = X.Geometry(generator);
    if (!at) return false;
    const int x = at->X + kSizingFrame, y = at->Y + kSizingFrame + kThinTitleHeight + kMenuBarHeight;
    return White(p, x + 96, y + 30, 45, 8) && White(p, x + 251, y + 187, 45, 8);
  }, 20000);
  EXPECT_TRUE(whole) << "see " << shot;
  // Its title names the parameter file as a person reads a path: with '/'.
  // (A long path is cut at the title's end.)
  const std::string title = X.WindowName(generator);
  const std::string named = "gen - " + (plant.parent_path() / "plant.par").string();
  EXPECT_EQ(std::string::npos, title.find('\\')) << title;
  EXPECT_TRUE(title.size() > 8 && named.rfind(title, 0) == 0) << title;
  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
}

// Dragged by its title bar it moves and keeps its size; dragged by its top
// edge far down it stops at its title bar and menu bar (no sliver), and
// its title bar still moves it.
TEST_P(GeneratorWindow, ItMovesByItsTitleBarAndItsTopEdgeLeavesItsBars) {
  ASSERT_NO_FATAL_FAILURE(StartPlant());
  ASSERT_TRUE(X.Activate(Generator));
  const auto g = X.Geometry(Generator);
  ASSERT_TRUE(g);
  desktop::TRect moved = *g;
  moved.X += 150;
  moved.Y += 120;
  ASSERT_TRUE(desktop_test::DragTo(X, Generator, g->X + 80, desktop_test::ThinTitleY(*g, kSizingFrame), 150, 120, moved))
      << "by the title bar";
  ASSERT_TRUE(X.Drag(moved.X + moved.Width / 2, moved.Y + 1, moved.X + moved.Width / 2, moved.Y + moved.Height + 200));
  constexpr int kLeast = 2 * kSizingFrame + kThinTitleHeight + kMenuBarHeight;
  std::optional<desktop::TRect> was;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const auto at = X.Geometry(Generator);
    const bool steady = at && was && SameRect(at, *was) && at->Height < moved.Height;
    was = at;
    return steady;
  }, 20000)) << "the top edge did not size it: " << RectText(X.Geometry(Generator));
  EXPECT_EQ(moved.Width, was->Width);
  EXPECT_GE(was->Height, kLeast) << RectText(was);
  EXPECT_EQ(moved.Y + moved.Height, was->Y + was->Height) << "the bottom edge stays";
  desktop::TRect again = *was;
  again.X -= 100;
  again.Y -= 60;
  ASSERT_TRUE(
      desktop_test::DragTo(X, Generator, was->X + 80, desktop_test::ThinTitleY(*was, kSizingFrame), -100, -60, again))
      << "by the title bar after the top edge";
  Run->Signal(SIGTERM);
  EXPECT_EQ(0, Run->Wait()) << Run->Err();
}

QK_DESKTOP_CASES(GeneratorWindow);

}  // namespace
