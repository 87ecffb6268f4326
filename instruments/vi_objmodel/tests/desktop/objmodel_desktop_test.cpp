// The model viewer at a real desktop: the runtime host runs the fixture
// objmodel_desktop.qk in a window of a private X display, with and without
// a window manager, and real X clicks go through the 3D panel's pick path
// to the model's groups: a click on the house's roof names "roof" in the
// log, a click on its walls names "walls" and the application replaces
// the house by the pyramid, and a click where the pyramid now stands names
// a group of the pyramid. The host runs from a run directory of its own:
// links to the built libraries and the 3D library's test panel, and a
// copy of the host (which finds its libraries beside itself).
#include <signal.h>

#include <QImage>

#include <fstream>
#include <sstream>
#include <string>

#include "desktop_fixture.h"
#include "pictures.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPanelW = 200, kPanelH = 100;
// In the panel's window, the house at the scene's centre: its roof above
// the middle, its walls below.
constexpr int kRoofX = 100, kRoofY = 38, kWallsX = 100, kWallsY = 62;
// The pyramid's body just below the centre.
constexpr int kPyramidX = 100, kPyramidY = 55;

// A run directory of links to the built host's, with the test panel, and
// a copy of the host; the copy's path.
fs::path MakeRunDirectory(const fs::path& folder) {
  const fs::path built = fs::path(QK_DESKTOP_QK5RUN).parent_path();
  const fs::path run = folder / "run";
  fs::create_directories(run);
  for (const fs::directory_entry& e : fs::directory_iterator(built)) {
    const std::string name = e.path().filename().string();
    if (name == "qk5run" || name == "instr.ini") continue;
    fs::create_symlink(e.path(), run / name);
  }
  fs::create_symlink(QK_3D_TEST_PLUGIN, run / fs::path(QK_3D_TEST_PLUGIN).filename());
  fs::copy_file(QK_DESKTOP_QK5RUN, run / "qk5run");
  return run / "qk5run";
}

class ObjmodelDesktop : public desktop::CDesktopTest {};

TEST_P(ObjmodelDesktop, ClicksNameTheGroupsAndReplaceTheModel) {
  const fs::path dir = Folder / "app";
  fs::create_directories(dir);
  for (const char* name : {"house.obj", "house.mtl", "pyramid.3ds"})
    fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "models" / name, dir / name);
  std::ifstream in(fs::path(QK_TEST_DATA_DIR) / "objmodel_desktop.qk", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  for (std::size_t at = source.find("@DIR@"); at != std::string::npos; at = source.find("@DIR@", at))
    source.replace(at, 5, dir.string());
  const fs::path app = dir / "objmodel_desktop.qk";
  std::ofstream(app, std::ios::binary) << source;
  const fs::path host = MakeRunDirectory(Folder);
  desktop::CProgram& run = Start(host.string(), {"--stop-after", "240", app.string()}, {{"TZ", "UTC"}});
  desktop::TRect at;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (desktop::TWindow w : X.FindWindows("^$", run.Pid())) {
      const auto g = X.Geometry(w);
      if (g && g->Width == kPanelW && g->Height == kPanelH) {
        at = *g;
        return true;
      }
    }
    return false;
  })) << run.Out()
      << run.Err();
  const auto log = [&] { return run.Out() + run.Err(); };
  const auto count = [&](const std::string& line) {
    const std::string all = log();
    std::size_t n = 0;
    for (std::size_t p = all.find(line); p != std::string::npos; p = all.find(line, p + 1))
      ++n;
    return n;
  };
  // The picks find the groups of a drawn frame: the house shows on its
  // roof and its walls (in the colour of neither the panel's corner).
  const auto drawnAt = [&](const QImage& p, int x, int y) {
    return p.valid(at.X + x, at.Y + y) && p.pixel(at.X + x, at.Y + y) != p.pixel(at.X + 2, at.Y + 2);
  };
  QImage house;
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "house.png", [&](const QImage& p) {
    house = p;
    return drawnAt(p, kRoofX, kRoofY) && drawnAt(p, kWallsX, kWallsY);
  })) << "no house drawn (house.png)\n" << log();
  ASSERT_TRUE(X.Click(at.X + kRoofX, at.Y + kRoofY));
  EXPECT_TRUE(desktop::WaitUntil([&] { return count("] clicked roof") >= 1; })) << log();
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.Click(at.X + kWallsX, at.Y + kWallsY));
  EXPECT_TRUE(desktop::WaitUntil([&] { return count("] replaced") >= 1; })) << log();
  EXPECT_EQ(count("] clicked walls"), 1u) << log();
  // The pyramid drawn in the house's place.
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "pyramid.png", [&](const QImage& p) {
    return desktop_test::DifferingPoints(house, p, at.X, at.Y, kPanelW, kPanelH) > 0 &&
           drawnAt(p, kPyramidX, kPyramidY);
  })) << "the house was not redrawn as the pyramid (pyramid.png)\n" << log();
  X.AfterDoubleClickTime();
  const std::size_t before = count("] clicked ");
  ASSERT_TRUE(X.Click(at.X + kPyramidX, at.Y + kPyramidY));
  EXPECT_TRUE(desktop::WaitUntil([&] { return count("] clicked ") > before; })) << log();
  const std::string all = log();
  const std::size_t p = all.rfind("] clicked ");
  const std::string last = all.substr(p + 10, all.find('\n', p) - p - 10);
  EXPECT_NE(last.rfind("roof", 0), 0u) << last;
  EXPECT_NE(last.rfind("walls", 0), 0u) << last;
  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(ObjmodelDesktop);

} // namespace
