// The environment opens the main job's plant (examples/plant) on its
// visual page and saves it by Ctrl+S without a change: the file is byte
// for byte what it was (the old one kept as the .BAK), not the source
// generated anew from the instruments. One instrument moved by a real
// drag in the visual editor and saved: only its position statement
// differs, the rest of the file (the rest of its section too) is its own
// text, and the runtime host runs it.
//
// Where things are (points of the window): the tab switch along the top
// of the main panel in the work area (screen.h); the panel under it is
// the 3D panel, whose views take no clicks in the editor.
#include <signal.h>

#include "screen.h"
#include "testkit/example_files.h"

namespace {

namespace fs = std::filesystem;

class SaveUnchanged : public desktop::CDesktopTest {};

TEST_P(SaveUnchanged, OpenAndSaveLeaveThePlantByteForByte) {
  testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", Folder / "app");
  fs::remove(Folder / "app" / "plant.sqlite");
  const fs::path plant = Folder / "app" / "plant.qk";
  const std::string source = desktop::ReadFileText(plant);
  ASSERT_FALSE(source.empty());
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "300", plant.string()});
  desktop::TWindow main = 0;
  desktop::TRect at;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, qk5, Folder, main, at));
  const fs::path bak = Folder / "app" / "plant.BAK";
  ASSERT_TRUE(X.Key("ctrl+s"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::exists(bak) && fs::exists(plant); })) << qk5.Err();
  EXPECT_EQ(source, desktop::ReadFileText(bak));
  const std::string saved = desktop::ReadFileText(plant);
  EXPECT_EQ(source.size(), saved.size());
  EXPECT_TRUE(source == saved) << "the saved plant differs from the opened one";
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
  EXPECT_EQ(std::string::npos, qk5.Err().find("recovery")) << "nothing was unsaved";
}

// The tab switch's place in the main panel, and the drag's move.
constexpr int kTabsW = 560, kTabsH = 24;
constexpr int kMoveX = 40, kMoveY = 20;

TEST_P(SaveUnchanged, AMovedInstrumentChangesOnlyItsPosition) {
  testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", Folder / "app");
  fs::remove(Folder / "app" / "plant.sqlite");
  const fs::path plant = Folder / "app" / "plant.qk";
  const std::string source = desktop::ReadFileText(plant);
  const std::string heading = "  tab_switch tabs;\n", closing = "  end_tab_switch;\n";
  const std::size_t from = source.find(heading), to = source.find(closing, from) + closing.size();
  ASSERT_NE(std::string::npos, from);
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "300", plant.string()});
  desktop::TWindow main = 0;
  desktop::TRect at;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, qk5, Folder, main, at));
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToVisualPage(X, at, Folder)) << qk5.Err();
  // The tab switch clicked (selected), then dragged by its middle.
  const int cx = at.X + desktop_test::kAreaX + kTabsW / 2, cy = at.Y + desktop_test::kAreaY + kTabsH / 2;
  const QImage shown = desktop_test::Settled(X, Folder);
  ASSERT_TRUE(X.Click(cx, cy));
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "selected.png", [&](const QImage& p) {
    return desktop_test::DifferingPoints(p, shown, cx - kTabsW / 2 - 8, cy - kTabsH / 2 - 8, kTabsW + 16, kTabsH + 16) > 0;
  })) << "the click did not select the tab switch";
  const QImage selected = desktop_test::Settled(X, Folder);
  // The drag's press is no second click of a double click (which opens
  // the inspector).
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.Drag(cx, cy, cx + kMoveX, cy + kMoveY));
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "moved.png", [&](const QImage& p) {
    // The tabs' left end is bare.
    return desktop_test::DifferingPoints(p, selected, at.X + desktop_test::kAreaX, at.Y + desktop_test::kAreaY,
                                         kMoveX, kTabsH) > 0;
  })) << "the drag did not move the tab switch";
  const fs::path bak = Folder / "app" / "plant.BAK";
  ASSERT_TRUE(X.Key("ctrl+s"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::exists(bak) && desktop::ReadFileText(plant) != source; }))
      << qk5.Err();
  const std::string saved = desktop::ReadFileText(plant);
  // Before and after the tab switch's section: the file's own text.
  ASSERT_GE(saved.size(), from);
  EXPECT_EQ(source.substr(0, from), saved.substr(0, from));
  const std::size_t after = saved.find(closing, from);
  ASSERT_NE(std::string::npos, after);
  EXPECT_EQ(source.substr(to), saved.substr(after + closing.size()));
  // The section itself: its own text with the position alone at the new
  // place.
  const std::string section = saved.substr(from, after + closing.size() - from);
  constexpr char kWas[] = "position = 0, 0, 560, 24;";
  const std::size_t position = section.find("    position = ");
  ASSERT_NE(std::string::npos, position) << section;
  const std::size_t end = section.find('\n', position);
  const std::string now = section.substr(position + 4, end - position - 4);
  EXPECT_NE(kWas, now) << section;
  std::string want = source.substr(from, to - from);
  want.replace(want.find(kWas), sizeof kWas - 1, now);
  EXPECT_EQ(want, section);
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
  // The saved file compiles and runs: its sequencer reports.
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "120", plant.string()});
  EXPECT_TRUE(run.WaitOutput("plant: teplota =")) << run.Err();
  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
}

QK_DESKTOP_CASES(SaveUnchanged);

}  // namespace
