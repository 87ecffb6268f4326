// The model palette at a real desktop: its page in a window of a program
// of its own (model_palette_window.cpp) on a private X display, with and
// without a window manager, on a folder of three models. Real X clicks on
// its size buttons make the thumbnails smaller and larger, the smaller
// button does nothing at the smallest size; the folder button's dialog,
// answered by typing another folder's path, lists that folder's model;
// and the size and the folder the page had when it closed are in the
// user's hive text.
#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>

#include "desktop_fixture.h"

namespace {

namespace fs = std::filesystem;

// The window's place (the program's) and the longest a step may take.
constexpr int kWindowX = 20, kWindowY = 20;
constexpr int kStepMs = 20000;

struct TPlace {
  int X = -1, Y = -1;
};

// The place named in the "ready" line.
TPlace PlaceOf(const std::string& out, const std::string& name) {
  const std::size_t line = out.find("ready");
  if (line == std::string::npos) return {};
  std::istringstream words(out.substr(line, out.find('\n', line) - line));
  std::string w;
  while (words >> w)
    if (w == name) {
      TPlace p;
      words >> p.X >> p.Y;
      return p;
    }
  return {};
}

class PaletteDesktop : public desktop::CDesktopTest {};

TEST_P(PaletteDesktop, SizeButtonsTheFolderDialogAndTheKeptSettings) {
  const fs::path models = Folder / "models";
  fs::create_directories(models);
  for (const char* name : {"house.obj", "house.mtl", "pyramid.3ds", "frame.dxf"})
    fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "models" / name, models / name);
  const fs::path home = Folder / "home";
  const std::string library = (fs::path(QK_DESKTOP_QK5RUN).parent_path() / "vi_objmodel.so").string();
  desktop::CProgram& run = Start(QK_MODEL_PALETTE_WINDOW, {"120", models.string(), library},
                                 {{"QK_HOME", home.string()}});
  ASSERT_TRUE(run.WaitOutput("ready", kStepMs)) << run.Out() << run.Err();
  EXPECT_TRUE(run.WaitOutput("files 3", kStepMs)) << run.Out();
  const desktop::TWindow w = X.WaitWindow("Modely", run.Pid());
  ASSERT_NE(0u, w) << run.Err();
  const auto g = X.Geometry(w);
  ASSERT_TRUE(g);
  const TPlace smaller = PlaceOf(run.Out(), "smaller"), larger = PlaceOf(run.Out(), "larger");
  ASSERT_GE(smaller.X, 0) << run.Out();
  ASSERT_GE(larger.X, 0) << run.Out();
  // Two steps down from the default 64: 40, then 20; a third is refused.
  for (const char* size : {"size 40", "size 20"}) {
    ASSERT_TRUE(X.Click(g->X + smaller.X, g->Y + smaller.Y));
    EXPECT_TRUE(run.WaitOutput(size, kStepMs)) << run.Out();
  }
  ASSERT_TRUE(X.Click(g->X + smaller.X, g->Y + smaller.Y));
  ASSERT_TRUE(X.Click(g->X + larger.X, g->Y + larger.Y));
  EXPECT_TRUE(run.WaitOutput("size 40\nsize 20\nsize 40", kStepMs)) << run.Out();
  // The folder button's dialog: the other folder's path typed and taken.
  const fs::path other = Folder / "other";
  fs::create_directories(other);
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "models" / "bare.obj", other / "bare.obj");
  const TPlace folder = PlaceOf(run.Out(), "folder");
  ASSERT_TRUE(X.Click(g->X + folder.X, g->Y + folder.Y));
  const desktop::TWindow dialog = X.WaitWindow("Výběr složky", run.Pid());
  ASSERT_NE(0u, dialog) << run.Err();
  X.Activate(dialog);
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == dialog; }, 10000));
  ASSERT_TRUE(X.Type(other.string()));
  ASSERT_TRUE(X.Key("Return"));
  if (!run.WaitOutput("files 1", 5000)) {
    ASSERT_TRUE(X.Key("Return"));
  }
  EXPECT_TRUE(run.WaitOutput("files 1", kStepMs)) << run.Out();
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.WaitOutput("closed", kStepMs)) << run.Out();
  EXPECT_EQ(0, run.Wait()) << run.Err();
  std::ifstream hive(home / "registry" / "HKEY_CURRENT_USER.reg", std::ios::binary);
  std::stringstream text;
  text << hive.rdbuf();
  EXPECT_NE(text.str().find("glModelThumbSize"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("other"), std::string::npos) << text.str();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(PaletteDesktop);

} // namespace
