// Windows a person can always get back, with and without a window manager:
// the instrument inspector, dragged almost off the screen and closed,
// opens again within the screen's work area at its size; the main window,
// sized by its corner with the mouse as small as it goes, keeps every
// title of its menu bar whole and, above its page tabs, a strip of the
// page (the text page's source); the signal generator's window of the
// running plant opens beside the plant's screen it belongs to and, moved
// over it, lies above it, after a click or a double click on that screen
// too.
#include <signal.h>

#include <optional>
#include <string>

#include "screen.h"
#include "stacking.h"

namespace window_place_desktop {

class InspectorPlace : public desktop_test::CPlantTest {};

TEST_P(InspectorPlace, ReopensWithinTheScreenAfterItsPlaceLeftIt) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::TWindow inspector = InspectSetpoint();
  ASSERT_NE(0u, inspector) << Qk5->Err();
  const auto size = X.Geometry(inspector);
  ASSERT_TRUE(size);
  // Dragged down and right until only its top-left corner shows.
  const desktop::TRect area = X.WorkArea();
  const int offX = area.X + area.Width - 40, offY = area.Y + area.Height - 20;
  ASSERT_TRUE(X.MoveWindow(inspector, offX, offY));
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const auto g = X.Geometry(inspector);
    return g && g->X > area.Width - 100 && g->Y > area.Height - 100;
  })) << desktop_test::RectText(X.Geometry(inspector));
  X.Activate(inspector);
  ASSERT_TRUE(X.Key("alt+F4"));
  ASSERT_TRUE(X.WaitNoWindow("control setpoint", Qk5->Pid()));

  inspector = InspectSetpoint();
  ASSERT_NE(0u, inspector) << Qk5->Err();
  X.Screenshot(Folder / "reopened.png");
  const auto g = X.Geometry(inspector);
  ASSERT_TRUE(g);
  EXPECT_EQ(size->Width, g->Width);
  EXPECT_EQ(size->Height, g->Height);
  EXPECT_TRUE(g->X >= area.X && g->Y >= area.Y && g->X + g->Width <= area.X + area.Width &&
              g->Y + g->Height <= area.Y + area.Height)
      << "the inspector lies off the work area: " << desktop_test::RectText(g) << " (reopened.png)";
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

QK_DESKTOP_CASES(InspectorPlace);

class MainLeastSize : public desktop_test::CPlantTest {};

TEST_P(MainLeastSize, KeepsTheMenuBarsTitlesWholeAndSomeOfItsContents) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  using desktop_test::kSizingFrame;
  // The menu bar's band (points of the window), and its titles as the
  // window shows them at its first size, up to the last title's end.
  constexpr int kBandTop = kMenuBarY - 7, kBandHeight = 15;
  // Where the text page's source pane is looked at, and how many of its
  // rows show at the least.
  constexpr int kSourceX = 200, kSourceRows = 12;
  const QImage wide = desktop_test::Shot(X, Folder / "wide.png");
  ASSERT_FALSE(wide.isNull());
  int titlesEnd = 0;
  for (int x = kSizingFrame; x < At.Width - kSizingFrame; ++x)
    for (int y = kBandTop; y < kBandTop + kBandHeight; ++y)
      if (qGray(wide.pixel(At.X + x, At.Y + y)) < 100) titlesEnd = x + 1;
  ASSERT_GT(titlesEnd, 200) << "no menu bar (wide.png)";
  const QImage titles = wide.copy(At.X, At.Y + kBandTop, titlesEnd, kBandHeight);

  // The bottom-right corner dragged far up and left with the real mouse.
  X.Activate(Main);
  ASSERT_TRUE(X.Drag(At.X + At.Width - 2, At.Y + At.Height - 2, At.X + 60, At.Y + 60));
  std::optional<desktop::TRect> g;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const auto was = g;
    g = X.Geometry(Main);
    return g && g->Width < At.Width && g->Height < At.Height && was && desktop_test::SameRect(was, *g);
  })) << desktop_test::RectText(X.Geometry(Main));
  ASSERT_TRUE(X.MoveMouse(g->X + g->Width + 200, g->Y + g->Height + 200));
  // Every point of the titles as they showed.
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "least.png", [&](const QImage& p) {
    return desktop_test::Holds(p.copy(g->X, g->Y + kBandTop, titlesEnd, kBandHeight), titles);
  }, 20000)) << desktop_test::RectText(g) << ": the menu bar's titles are cut (least.png, wide.png)";
  // The text page by its tab (the tabs' row as far above the bottom as
  // before): a strip of its white source pane above the tabs.
  const int tabsFromBottom = At.Height - desktop_test::kTabRowY;
  ASSERT_GT(g->Height, tabsFromBottom + kBandTop + kBandHeight) << desktop_test::RectText(g);
  ASSERT_TRUE(X.Click(g->X + desktop_test::kTextTabX, g->Y + g->Height - tabsFromBottom));
  const auto sourceRows = [&](const QImage& p) {
    int rows = 0;
    for (int y = g->Y + kBandTop + kBandHeight; y < g->Y + g->Height - tabsFromBottom; ++y)
      rows += p.pixel(g->X + kSourceX, y) == qRgb(255, 255, 255);
    return rows;
  };
  int shown = 0;
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "least_text.png", [&](const QImage& p) {
    return (shown = sourceRows(p)) >= kSourceRows;
  }, 20000)) << shown << " rows of the source pane show (least_text.png)";
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

QK_DESKTOP_CASES(MainLeastSize);

// Where the generator is moved over the plant's panel, from its top left
// corner.
constexpr int kOverPanel = 40;

class GeneratorAbovePanel : public desktop::CDesktopTest {};

TEST_P(GeneratorAbovePanel, TheGeneratorStaysAboveThePlantsScreen) {
  const desktop::fs::path plant = qk5_test::CopyPlant(Folder / "app");
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "120", plant.string()});
  ASSERT_TRUE(run.WaitOutput("plant: teplota =")) << run.Err();
  desktop::TWindow generator = 0, panel = 0;
  desktop::TRect at;
  const bool shown = desktop::WaitUntil([&] {
    generator = desktop_test::FindGenerator(X, run.Pid());
    panel = desktop_test::FindPlantPanel(X, run.Pid(), &at);
    return generator != 0 && panel != 0 && X.IsViewable(generator);
  });
  if (!shown) X.Screenshot(Folder / "not_shown.png");
  ASSERT_TRUE(shown) << "generator " << generator << ", panel " << panel << "; " << X.WindowsSeen(run.Pid())
                     << " (not_shown.png)\n"
                     << run.Err();
  ASSERT_TRUE(X.WaitSteady(generator));
  // The generator opens beside the plant's screen; moved from outside
  // over the panel's top left part, the two overlap.
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const auto g = X.Geometry(generator);
    return g && (g->X >= at.X + at.Width || g->Y >= at.Y + at.Height);
  })) << "the generator did not move beside the plant's screen";
  ASSERT_TRUE(X.MoveWindow(generator, at.X + kOverPanel, at.Y + kOverPanel));
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const auto g = X.Geometry(generator);
    return g && g->X < at.X + at.Width && g->Y < at.Y + at.Height;
  })) << "the generator did not move over the plant's screen";
  ASSERT_TRUE(X.WaitSteady(generator));
  X.Screenshot(Folder / "moved.png");
  EXPECT_TRUE(desktop::WaitUntil([&] { return desktop_test::Above(X, generator, panel); }, 10000))
      << "the generator moved under the plant's screen (moved.png)";
  // A click on the panel where the generator does not cover it.
  ASSERT_TRUE(X.Click(at.X + at.Width - 10, at.Y + at.Height - 10));
  X.Screenshot(Folder / "clicked.png");
  EXPECT_TRUE(desktop::WaitUntil([&] { return desktop_test::Above(X, generator, panel); }, 10000) &&
              desktop::Never([&] { return !desktop_test::Above(X, generator, panel); }, 1000))
      << "a click on the plant's screen covered the generator (clicked.png)";
  // A double click there too (a window manager raises the screen at each of
  // its presses).
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.DoubleClick(at.X + at.Width - 10, at.Y + at.Height - 10));
  X.Screenshot(Folder / "double_clicked.png");
  EXPECT_TRUE(desktop::WaitUntil([&] { return desktop_test::Above(X, generator, panel); }, 10000) &&
              desktop::Never([&] { return !desktop_test::Above(X, generator, panel); }, 1000))
      << "a double click on the plant's screen covered the generator (double_clicked.png)";
  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
}

QK_DESKTOP_CASES(GeneratorAbovePanel);

}  // namespace window_place_desktop
