// The recipe at a real desktop: the runtime host runs the fixture
// recipe_desktop.qk on a private X display, with and without a window
// manager. The recipe's window starts at record 1 of 3; real X input
// presses Page Down, which moves to record 2, and clicks the tool box's
// Append tool, which appends record 4. The fixture's sequencer logs the
// record number and the count at each change, so the program's log shows
// each step.
#include <signal.h>

#include <cctype>
#include <string>

#include "desktop_fixture.h"

namespace {

namespace fs = std::filesystem;

// The recipe's window at its position's size (320 x 160) with its bars
// and frame around it; in it, the Append tool of the tool box, below the
// menu bar.
constexpr int kMinWindowW = 320, kMinWindowH = 160;
struct TRecipeSpot {
  int X, Y;
};
constexpr TRecipeSpot kAppendTool{148, 57};

class RecipeDesktop : public desktop::CDesktopTest {
 protected:
  static std::string Log(const desktop::CProgram& run) { return run.Out() + run.Err(); }
  // Whether the fixture logged the record number with the count (as the
  // record number times 100 plus the count).
  static bool Logged(const std::string& log, int record, int count) {
    const std::string line = "recipe at " + std::to_string(record * 100 + count);
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
      const std::size_t end = at + line.size();
      if (end == log.size() || !std::isdigit(static_cast<unsigned char>(log[end]))) return true;
    }
    return false;
  }
  static bool WaitLogged(const desktop::CProgram& run, int record, int count) {
    return desktop::WaitUntil([&] { return Logged(Log(run), record, count); });
  }
};

TEST_P(RecipeDesktop, PageDownAndTheAppendToolMoveTheRecipe) {
  const fs::path app = Folder / "app" / "recipe_desktop.qk";
  fs::create_directories(app.parent_path());
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "recipe_desktop.qk", app);
  desktop::CProgram& run =
      Start(QK_DESKTOP_QK5RUN, {"--stop-after", "240", app.string()}, {{"TZ", "UTC"}, {"LC_ALL", "C"}});
  // The recipe's window, titled with the instrument's name.
  const desktop::TWindow window = X.WaitWindow("^rc$", run.Pid());
  ASSERT_NE(0u, window) << Log(run);
  std::optional<desktop::TRect> g;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    g = X.Geometry(window);
    return g && g->Width >= kMinWindowW && g->Height >= kMinWindowH;
  })) << Log(run);
  const desktop::TRect at = *g;
  ASSERT_TRUE(WaitLogged(run, 1, 3)) << "the fixture's three records\n" << Log(run);

  // The window given the focus as a desktop does (without a window
  // manager nothing else would).
  ASSERT_TRUE(X.Activate(window));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == window; })) << "the window took no focus";
  ASSERT_TRUE(X.Key("Next"));
  ASSERT_TRUE(WaitLogged(run, 2, 3)) << "Page Down did not move to the next record\n" << Log(run);

  ASSERT_TRUE(X.Click(at.X + kAppendTool.X, at.Y + kAppendTool.Y));
  ASSERT_TRUE(WaitLogged(run, 4, 4)) << "the Append tool appended nothing\n" << Log(run);

  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(RecipeDesktop);

}  // namespace
