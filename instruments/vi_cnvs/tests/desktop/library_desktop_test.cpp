// The library browser at a real desktop: a private X display, with and
// without a window manager, real X input. Clicks on the zoom tools step
// the thumbnails' size; the thumbnail's pop-up menu renames the component
// in the rename dialog, typed, which saves the library file; Alt+F4
// closes the window, which tells its owner once and writes its settings.
// The program's log, the saved file and the settings' hive show each.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop_fixture.h"
#include "library_writer.h"

namespace {

namespace fs = std::filesystem;
using desktop::CDesktopTest;

bool PlaceOf(const std::string& out, const std::string& name, int& x, int& y) {
  const std::size_t ready = out.find("ready");
  if (ready == std::string::npos) return false;
  std::istringstream line(out.substr(ready, out.find('\n', ready) - ready));
  std::string word;
  while (line >> word)
    if (word == name) return static_cast<bool>(line >> x >> y);
  return false;
}

std::size_t CountOf(const std::string& out, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
  return n;
}

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LibraryDesktop : public CDesktopTest {};

TEST_P(LibraryDesktop, ZoomToolsRenameAndCloseThroughTheXServer) {
  const fs::path libs = Folder / "libs";
  fs::create_directories(libs);
  drawlib_test::TWriter w = drawlib_test::Header(drawlib::kLibraryVersion, drawlib_test::AnsiZ("Pumps"));
  drawlib_test::Bytes texts = drawlib_test::AnsiZ("one");
  texts.push_back(0);
  drawlib_test::Item(w, drawlib::kLibraryVersion, texts, drawlib_test::EmptyDrawing(40, 30, 0x0080FF), 1);
  ASSERT_TRUE(vi_cnvs_test::PutFile((libs / "pumps.ldr").string(), w.b));
  const fs::path home = Folder / "home";
  fs::create_directories(home);

  desktop::CProgram& p = Start(QK_LIBRARY_WINDOW, {"120", libs.string()}, {{"QK_HOME", home.string()}});
  const desktop::TWindow win = X.WaitWindow("Paleta obrázků", p.Pid());
  ASSERT_NE(0u, win) << p.Err();
  ASSERT_TRUE(p.WaitOutput("ready", 20000)) << p.Out() << p.Err();
  EXPECT_TRUE(p.WaitOutput("current Pumps")) << p.Out();
  const auto geometry = X.Geometry(win);
  ASSERT_TRUE(geometry.has_value());
  auto at = [&](const std::string& name, int& x, int& y) {
    ASSERT_TRUE(PlaceOf(p.Out(), name, x, y)) << name << " in " << p.Out();
    x += geometry->X;
    y += geometry->Y;
  };
  int x = 0, y = 0;
  at("smaller", x, y);
  ASSERT_TRUE(X.Click(x, y));
  EXPECT_TRUE(p.WaitOutput("size 40")) << p.Out();
  at("larger", x, y);
  ASSERT_TRUE(X.Click(x, y));
  EXPECT_TRUE(p.WaitOutput("size 64")) << p.Out();
  ASSERT_TRUE(X.Click(x, y));
  EXPECT_TRUE(p.WaitOutput("size 100")) << p.Out();

  // Rename through the thumbnail's menu and the dialog.
  at("thumb", x, y);
  ASSERT_TRUE(X.Click(x, y, 3));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.Key("Down") && X.Key("Return"); }, 2000));
  const desktop::TWindow d = X.WaitWindow("Přejmenovat obrázek", p.Pid());
  ASSERT_NE(0u, d) << p.Out();
  ASSERT_TRUE(X.Activate(d));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == d; }, 10000));
  ASSERT_TRUE(X.Key("End BackSpace BackSpace BackSpace"));
  ASSERT_TRUE(X.Type("Kotel"));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(X.WaitNoWindow("Přejmenovat obrázek", p.Pid()));
  EXPECT_TRUE(desktop::WaitUntil(
      [&] { return FileText(libs / "pumps.ldr").find(std::string("Kotel\0", 6)) != std::string::npos; }, 10000))
      << p.Out();

  // Alt+F4: the owner is told once, the settings are written.
  ASSERT_TRUE(X.Activate(win));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == win; }, 10000));
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_TRUE(p.WaitOutput("closed")) << p.Out();
  EXPECT_TRUE(desktop::WaitUntil([&] { return !p.Running(); }, 10000));
  EXPECT_EQ(CountOf(p.Out(), "closed"), 1u) << p.Out();
  std::string hive;
  for (const auto& f : fs::directory_iterator(home / "registry")) hive += FileText(f.path());
  EXPECT_NE(hive.find("\"Position\"=hex:"), std::string::npos) << hive;
  EXPECT_NE(hive.find("\"DropRef\"=dword:00000000"), std::string::npos) << hive;
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(LibraryDesktop);

}  // namespace
